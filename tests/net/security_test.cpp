// Ciphers, RSA and the cipher list from scripts, judged by the openssl command-line tool: what
// the engine encrypts the tool decrypts and the reverse, with passwords and salts, raw keys and
// IVs, and RSA keys the tool makes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "system/system.h"
#include "support/script_runner.h"

namespace
{
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SecurityTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        char name[] = "/tmp/zv-security-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ScriptTest::TearDown();
    }

    // The standard output of a shell command fed the input; an empty answer when it fails.
    std::string Tool(const std::string &command, const std::string &input = "")
    {
        std::ofstream(folder_ + "/in", std::ios::binary) << input;
        std::string line = "cd '" + folder_ + "' && " + command + " <in >out 2>err";
        if (system(line.c_str()) != 0)
        {
            ADD_FAILURE() << command << ": " << ReadFile(folder_ + "/err");
            return "";
        }
        return ReadFile(folder_ + "/out");
    }
    std::string Base64(const std::string &bytes) { return Tool("openssl base64 -A", bytes); }
    std::string Unbase64(std::string text)
    {
        std::erase(text, '\n');
        return Tool("openssl base64 -d -A", text);
    }

    // Runs the body and answers what it left in "msg"; the run must end normally.
    std::string Script(const std::string &body)
    {
        ZVExecStatus status = kZVExecStatusNormal;
        EXPECT_TRUE(Run(body, status)) << ListText(ZVParseErrorList);
        EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        return Output();
    }
    // The bytes of it after the command, given as base64 by the script.
    std::string EngineBytes(const std::string &command)
    {
        return Unbase64(Script(command + "\nput base64Encode(it) into msg"));
    }
    static std::string Decoded(const std::string &base64) { return "base64Decode(\"" + base64 + "\")"; }

    std::string folder_;
};

const char kPlain[] = "The quick brown fox jumps over the lazy dog\n\x01\xff\x80 and some more bytes";
const char *const kCiphers[] = {"aes-256-cbc", "aes-128-cbc", "des-ede3-cbc", "aes-192-ctr"};

TEST_F(SecurityTest, PasswordModeInteroperatesWithTheTool)
{
    std::string data = Decoded(Base64(kPlain));
    for (const char *cipher : kCiphers)
    {
        SCOPED_TRACE(cipher);
        std::string tool = std::string("openssl enc -") + cipher + " -md md5 -pass pass:pw9";
        // The engine's output, random salt and all, opens with the tool.
        std::string sealed = EngineBytes("encrypt " + data + " using \"" + cipher + "\" with password \"pw9\"");
        ASSERT_EQ(sealed.rfind("Salted__", 0), 0u);
        EXPECT_EQ(Tool(tool + " -d", sealed), kPlain);
        // The tool's output, with its salt in the header, opens in the engine.
        std::string theirs = Tool(tool, kPlain);
        EXPECT_EQ(EngineBytes("decrypt " + Decoded(Base64(theirs)) + " using \"" + cipher + "\" with \"pw9\""), kPlain);
        // Given a salt, the tool writes no header, and the engine's cipher text after its header
        // is the tool's; the same salt opens the bare cipher text.
        const std::string salt = "\x01\x02\x03\x04\x05\x06\x07\x08", salt_clause = " and salt " + Decoded(Base64(salt));
        std::string bare = Tool(tool + " -S 0102030405060708", kPlain);
        std::string salted = EngineBytes("encrypt " + data + " using \"" + cipher + "\" with password \"pw9\"" + salt_clause);
        EXPECT_EQ(salted, "Salted__" + salt + bare);
        EXPECT_EQ(EngineBytes("decrypt " + Decoded(Base64(bare)) + " using \"" + cipher + "\" with \"pw9\"" + salt_clause),
                  kPlain);
    }
}

TEST_F(SecurityTest, PasswordModeSaltsDifferEachTimeAndAGivenSaltWins)
{
    std::string first = Script("encrypt \"secret text\" using \"aes-128-cbc\" with password \"p\"\nput it into msg");
    std::string second = Script("encrypt \"secret text\" using \"aes-128-cbc\" with password \"p\"\nput it into msg");
    EXPECT_NE(first, second);
    EXPECT_EQ(Script("encrypt \"secret text\" using \"aes-128-cbc\" with password \"p\"\n"
                     "decrypt it using \"aes-128-cbc\" with password \"p\"\nput it into msg"),
              "secret text");
    // An explicit salt replaces the header's salt on decryption, but the header is still skipped.
    EXPECT_EQ(Script("encrypt \"abc\" using \"aes-128-cbc\" with password \"p\" and salt \"s1\"\n"
                     "put it into tSealed\n"
                     "put \"Salted__\" & \"zzzzzzzz\" & char 17 to -1 of tSealed into tForged\n"
                     "decrypt tForged using \"aes-128-cbc\" with password \"p\" and salt \"s1\"\nput it into msg"),
              "abc");
}

TEST_F(SecurityTest, KeyModeInteroperatesWithTheTool)
{
    const std::string key_hex = "00112233445566778899aabbccddeeff", iv_hex = "0f0e0d0c0b0a09080706050403020100";
    std::string key = Tool("xxd -r -p", key_hex), iv = Tool("xxd -r -p", iv_hex);
    std::string tool = "openssl enc -aes-128-cbc -K " + key_hex + " -iv " + iv_hex;
    std::string clause = " using \"aes-128-cbc\" with key " + Decoded(Base64(key)) + " and iv " + Decoded(Base64(iv));
    std::string sealed = EngineBytes("encrypt " + Decoded(Base64(kPlain)) + clause);
    EXPECT_EQ(sealed, Tool(tool, kPlain));
    EXPECT_EQ(Tool(tool + " -d", sealed), kPlain);
    EXPECT_EQ(EngineBytes("decrypt " + Decoded(Base64(Tool(tool, kPlain))) + clause), kPlain);
    // A stream cipher at a key size of its own: 256 bits for the 128-bit default.
    std::string long_key(32, 'k');
    EXPECT_EQ(Script("encrypt \"stream\" using \"aes-256-ctr\" with key \"" + long_key + "\" at 256 bit\n"
                     "decrypt it using \"aes-256-ctr\" with key \"" + long_key + "\" at 256 bit\nput it into msg"),
              "stream");
}

TEST_F(SecurityTest, CipherFailuresAreTextsInTheResult)
{
    struct Case
    {
        const char *body;
        const char *result;
    };
    const Case kCases[] = {
        {"encrypt \"x\" using \"no-such-cipher\" with password \"p\"", "invalid cipher name"},
        {"encrypt \"x\" using \"aes-128-cbc\" with key \"short\"", "invalid keystring for specified keysize"},
        {"encrypt \"x\" using \"aes-128-cbc\" with key \"0123456789abcdef\" at 2049 bit", ""},
        // Cipher text that is not a whole number of blocks fails in the library, which says why.
        {"decrypt \"abc\" using \"aes-128-cbc\" with key \"0123456789abcdef\"", " (SSL error: wrong final block length)"},
        // Input of 10 to 15 bytes that starts with the salt marker is too short to hold a salt: it
        // is cipher text like any other.
        {"decrypt \"Salted__ab\" using \"aes-128-cbc\" with password \"p\"", " (SSL error: wrong final block length)"},
        {"decrypt \"Salted__abcdefg\" using \"aes-128-cbc\" with password \"p\"", " (SSL error: wrong final block length)"},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Script(std::string(c.body) + "\nput the result & \"|\" & it into msg"), std::string(c.result) + "|");
    }
}

TEST_F(SecurityTest, RsaInteroperatesWithTheTool)
{
    Tool("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out key.pem");
    Tool("openssl pkey -in key.pem -pubout -out public.pem");
    Tool("openssl pkey -in key.pem -aes128 -passout pass:phrase7 -out locked.pem");
    std::string priv = Decoded(Base64(ReadFile(folder_ + "/key.pem")));
    std::string pub = Decoded(Base64(ReadFile(folder_ + "/public.pem")));
    std::string locked = Decoded(Base64(ReadFile(folder_ + "/locked.pem")));
    std::string message = "short message";
    const std::string pkcs1 = " -pkeyopt rsa_padding_mode:pkcs1";

    std::string sealed = EngineBytes("encrypt \"" + message + "\" using rsa with public key " + pub);
    EXPECT_EQ(sealed.size(), 128u);
    EXPECT_EQ(Tool("openssl pkeyutl -decrypt -inkey key.pem" + pkcs1, sealed), message);
    std::string theirs = Tool("openssl pkeyutl -encrypt -pubin -inkey public.pem" + pkcs1, message);
    EXPECT_EQ(EngineBytes("decrypt " + Decoded(Base64(theirs)) + " using rsa with private key " + priv), message);
    EXPECT_EQ(EngineBytes("decrypt " + Decoded(Base64(theirs)) + " using rsa with private key " + locked +
                          " and passphrase \"phrase7\""),
              message);
    // Private-key encryption is the tool's raw signature, recovered with the public key.
    std::string signed_ = EngineBytes("encrypt \"" + message + "\" using rsa with private key " + priv);
    EXPECT_EQ(Tool("openssl pkeyutl -verifyrecover -pubin -inkey public.pem" + pkcs1, signed_), message);
    EXPECT_EQ(EngineBytes("decrypt " + Decoded(Base64(signed_)) + " using rsa with public key " + pub), message);

    // A message must be shorter than the key size less the 11 bytes of padding, with either key.
    std::string largest(116, 'm');
    EXPECT_EQ(Tool("openssl pkeyutl -decrypt -inkey key.pem" + pkcs1,
                   EngineBytes("encrypt \"" + largest + "\" using rsa with public key " + pub)),
              largest);
    EXPECT_EQ(Tool("openssl pkeyutl -verifyrecover -pubin -inkey public.pem" + pkcs1,
                   EngineBytes("encrypt \"" + largest + "\" using rsa with private key " + priv)),
              largest);
    struct Case
    {
        std::string body;
        const char *result;
    };
    const Case kCases[] = {
        {"encrypt \"" + largest + "m\" using rsa with public key " + pub, "error: message too large"},
        {"encrypt \"" + largest + "m\" using rsa with private key " + priv, "error: message too large"},
        {"encrypt \"" + largest + "mm\" using rsa with public key " + pub, "error: message too large"},
        {"decrypt \"abc\" using rsa with private key " + priv, "error: invalid message size"},
        {"encrypt \"m\" using rsa with public key \"not a key\"", "error: invalid key"},
        {"decrypt " + Decoded(Base64(theirs)) + " using rsa with private key " + locked + " and passphrase \"wrong\"",
         "error: invalid key"},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        std::string result = Script(c.body + "\nput the result & \"|\" & it into msg");
        EXPECT_EQ(result.substr(0, strlen(c.result)), c.result);
        EXPECT_EQ(result.back(), '|');
    }
}

TEST_F(SecurityTest, CipherNamesListTheLibrarysCiphers)
{
    std::string names = "\n" + Script("put the cipherNames into msg") + "\n";
    EXPECT_NE(names.find("\naes-256-cbc,256\n"), std::string::npos);
    EXPECT_NE(names.find("\ndes-ede3-cbc,192\n"), std::string::npos);
    EXPECT_EQ(names.find("\nAES"), std::string::npos);
}
} // namespace

namespace
{
TEST_F(SecurityTest, RandomBytesComeFromTheSystemsSource)
{
    EXPECT_EQ(Script("put the number of bytes of randomBytes(16) & \"|\" & the result into msg"),
              "16|");
    EXPECT_EQ(Script("put the number of bytes of randomBytes(0) into msg"), "0");
    EXPECT_EQ(Script("put randomBytes(32) is randomBytes(32) into msg"), "false");
}
} // namespace
