// The conversion and encoding functions as scripts call them, judged by Python where it can judge:
// base64, URL encoding, gzip both ways, the digests, struct for binaryEncode and binaryDecode,
// cp1252 for the character codes, and the codecs for textEncode, textDecode and uniEncode. Also
// the forms and parse errors of the functions with a parse of their own, and the order in which
// their operands are evaluated.

#include "tests/syntax/expression_fixture.h"
#include "support/python_judge.h"

#include "foundation/data.h"
#include "foundation/name.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace
{

// A Python bytes literal of the bytes.
std::string PyBytes(const std::string &s) { return "bytes.fromhex('" + Hex(s) + "')"; }
// A Python text literal of UTF-8 text.
std::string PyText(const std::string &s) { return PyBytes(s) + ".decode()"; }

class ConversionFunctionsTest : public SyntaxExpressionTest
{
protected:
    void SetData(const char *name, const std::string &bytes)
    {
        ZVDataRef data = nullptr;
        ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()), data));
        SetGlobal(name, reinterpret_cast<ZVValueRef>(data));
        ZVValueRelease(data);
    }
    void SetNative(const char *name, const std::string &bytes)
    {
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(bytes.data()), uint32_t(bytes.size()),
                                                  text));
        SetGlobal(name, reinterpret_cast<ZVValueRef>(text));
        ZVValueRelease(text);
    }
    std::string Global(const char *name) { return Eval(name); }
    std::vector<int> ExecCodes() { return SyntaxTestCodes(ZVExecutionErrorList); }
};

std::vector<std::string> SampleInputs()
{
    std::vector<std::string> inputs = {"", "a", "ab", "abc", "hello world", std::string("\0\1\2\xff\xfe", 5),
                                       "a b\nc~d*e-f.g_h/i?j=k&l%+", std::string(54, 'x'), std::string(55, 'y')};
    std::string ramp;
    for (int i = 0; i < 700; i++)
        ramp += char((i * 37) & 255);
    inputs.push_back(ramp);
    return inputs;
}

// Every encoder of the one-parameter rows, for a table of inputs, as Python computes it; and
// each decoder takes the encoder's output back to the input.
TEST_F(ConversionFunctionsTest, EncodersAgreeWithPython)
{
    std::vector<std::string> inputs = SampleInputs();
    std::string program = "import base64, gzip, hashlib, urllib.parse\ncases = [\n";
    for (const std::string &input : inputs)
    {
        SetData("$tData", input);
        SetNative("$tText", input);
        std::string b64 = Eval("base64Encode($tData)");
        std::string url = Eval("urlEncode($tText)");
        std::string gz = Eval("base64Encode(compress($tData))");
        std::string md5 = Eval("base64Encode(md5Digest($tData))");
        std::string sha1 = Eval("base64Encode(sha1Digest($tData))");
        EXPECT_EQ(Eval("base64Encode(base64Decode(base64Encode($tData)))"), b64);
        EXPECT_EQ(Eval("base64Encode(decompress(compress($tData)))"), b64);
        EXPECT_EQ(Eval("urlDecode(urlEncode($tText)) is $tText"), input.find('\r') == std::string::npos ? "true" : "false");
        program += "  (" + PyBytes(input) + ", " + PyText(b64) + ", " + PyText(url) + ", " + PyText(gz) + ", " +
                   PyText(md5) + ", " + PyText(sha1) + "),\n";
    }
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);
    program += R"(]
def wrap(text):
    return ''.join(text[i:i+72] + ('\n' if len(text[i:i+72]) == 72 else '') for i in range(0, len(text), 72))
for data, b64, url, gz, md5, sha1 in cases:
    ok_b64 = b64 == wrap(base64.b64encode(data).decode())
    ok_url = url == urllib.parse.quote_plus(data.replace(b'\n', b'\r\n'), safe='*').replace('~', '%7E')
    ok_gz = gzip.decompress(base64.b64decode(gz)) == data
    ok_md5 = base64.b64decode(md5) == hashlib.md5(data).digest()
    ok_sha1 = base64.b64decode(sha1) == hashlib.sha1(data).digest()
    print('%d%d%d%d%d' % (ok_b64, ok_url, ok_gz, ok_md5, ok_sha1))
)";
    std::vector<std::string> answers = RunPython(program);
    ASSERT_EQ(answers.size(), inputs.size()) << "python3 did not answer";
    for (size_t i = 0; i < answers.size(); i++)
        EXPECT_EQ(answers[i], "11111") << "base64, url, gzip, md5, sha1 of case " << i;
}

// Members Python's gzip writes (with a name, a modification time, the largest compression)
// decompress to what Python put in; a truncated or corrupt member is an execution error.
TEST_F(ConversionFunctionsTest, DecompressesWhatPythonCompresses)
{
    std::vector<std::string> lines = RunPython(R"(import base64, gzip, io
for payload in [b'', b'abc', bytes(range(256)) * 9]:
    buf = io.BytesIO()
    with gzip.GzipFile(filename='n.txt', mode='wb', fileobj=buf, mtime=7, compresslevel=9) as f:
        f.write(payload)
    print(base64.b64encode(buf.getvalue()).decode() + ' ' + base64.b64encode(payload).decode())
)");
    ASSERT_EQ(lines.size(), 3u) << "python3 did not answer";
    for (const std::string &line : lines)
    {
        size_t space = line.find(' ');
        std::string member = line.substr(0, space), payload = line.substr(space + 1);
        std::string expected = Eval("base64Encode(base64Decode(\"" + payload + "\"))");
        EXPECT_EQ(Eval("base64Encode(decompress(base64Decode(\"" + member + "\")))"), expected);
        // Cut short: no trailer, and a member without its last bytes is no member.
        std::string shortened = Eval("base64Encode(byte 1 to -5 of base64Decode(\"" + member + "\"))");
        shortened.erase(std::remove(shortened.begin(), shortened.end(), '\n'), shortened.end());
        ClearErrors();
        EXPECT_EQ(Eval("decompress(base64Decode(\"" + shortened + "\"))"), "<eval>") << member;
        EXPECT_FALSE(ZVErrorListIsEmpty(ZVExecutionErrorList));
    }
    ClearErrors();
    EXPECT_EQ(Eval("decompress(\"not gzip\")"), "<eval>");
    EXPECT_FALSE(ZVErrorListIsEmpty(ZVExecutionErrorList));
}

// binaryEncode packs as struct.pack does; binaryDecode stores what struct.unpack reads into the
// variables given, and answers how many it stored.
TEST_F(ConversionFunctionsTest, BinaryEncodeAndDecodeAgreeWithStruct)
{
    struct Case
    {
        const char *call;   // binaryEncode(...)
        const char *python; // the same bytes
    };
    const Case cases[] = {
        {"binaryEncode(\"N\", 1)", "struct.pack('>i', 1)"},
        {"binaryEncode(\"n2\", -2, 300)", "struct.pack('>hh', -2, 300)"},
        {"binaryEncode(\"iI\", -5, 7)", "struct.pack('<iI', -5, 7)"},
        {"binaryEncode(\"c2C\", -1, 127, 255)", "struct.pack('<bbB', -1, 127, 255)"},
        {"binaryEncode(\"d\", 3.25)", "struct.pack('<d', 3.25)"},
        {"binaryEncode(\"a5\", \"ab\")", "struct.pack('5s', b'ab')"},
        {"binaryEncode(\"M\", 4000000000)", "struct.pack('>I', 4000000000)"},
    };
    std::string program = "import base64, struct\n";
    for (const Case &c : cases)
        program += std::string("print(base64.b64encode(") + c.python + ").decode() == '" +
                   Eval(std::string("base64Encode(") + c.call + ")") + "')\n";
    program += "print(base64.b64encode(struct.pack('>hI', -300, 70000) + b'xyz').decode())\n";
    std::vector<std::string> answers = RunPython(program);
    ASSERT_EQ(answers.size(), std::size(cases) + 1) << "python3 did not answer";
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_EQ(answers[i], "True") << cases[i].call;

    EXPECT_EQ(Eval("binaryDecode(\"nMa3\", base64Decode(\"" + answers.back() + "\"), $a, $b, $c)"), "3");
    EXPECT_EQ(Global("$a"), "-300");
    EXPECT_EQ(Global("$b"), "70000");
    EXPECT_EQ(Global("$c"), "xyz");

    // A text longer than the data is passed over: its variable keeps its value, the value after
    // it is still stored, and the result counts only what was stored.
    SetNative("$e", "kept");
    EXPECT_EQ(Eval("binaryDecode(\"a9C\", \"xy\", $e, $f)"), "1");
    EXPECT_EQ(Global("$e"), "kept");
    EXPECT_EQ(Global("$f"), "120");
    // Too little data is the data's error.
    ClearErrors();
    SetNative("$h", "kept");
    EXPECT_EQ(Eval("binaryDecode(\"N\", \"AB\", $h) & \"|\" & $h"), "0|kept");
    EXPECT_EQ(Eval("binaryDecode(\"C2\", \"A\", $h)"), "<eval>");
    std::vector<int> codes = ExecCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), 47), codes.end()) << SyntaxTestListText(ZVExecutionErrorList);
    ClearErrors();
    // A value missing from binaryEncode is error 50.
    EXPECT_EQ(Eval("binaryEncode(\"N2\", 1)"), "<eval>");
    EXPECT_EQ(ExecCodes().front(), 50) << SyntaxTestListText(ZVExecutionErrorList);
}

// The character and byte codes are those of Windows-1252, the native 8-bit set.
TEST_F(ConversionFunctionsTest, CharacterAndByteCodesAgreeWithCp1252)
{
    const char *characters[] = {"A", "\xc3\xa9", "\xe2\x82\xac", "\xc3\xbf", "~"};
    std::string program;
    for (const char *c : characters)
        program += "print(" + PyText(c) + ".encode('cp1252')[0])\n";
    for (int n : {65, 128, 150, 200, 255})
        program += "print(bytes([" + std::to_string(n) + "]).decode('cp1252'))\n";
    for (int n : {0, 65, 255, 256, 300, -1})
        program += "import base64; print(base64.b64encode(bytes([" + std::to_string(n) + " & 255])).decode())\n";
    std::vector<std::string> answers = RunPython(program);
    ASSERT_EQ(answers.size(), 16u) << "python3 did not answer";
    size_t a = 0;
    for (const char *c : characters)
    {
        EXPECT_EQ(Eval(std::string("charToNum(\"") + c + "\")"), answers[a]) << c;
        EXPECT_EQ(Eval(std::string("nativeCharToNum(\"") + c + "\")"), answers[a++]) << c;
    }
    for (int n : {65, 128, 150, 200, 255})
    {
        EXPECT_EQ(Eval("numToChar(" + std::to_string(n) + ")"), answers[a]) << n;
        EXPECT_EQ(Eval("numToNativeChar(" + std::to_string(n) + ")"), answers[a]) << n;
        EXPECT_EQ(Eval("charToNum(numToChar(" + std::to_string(n) + "))"), std::to_string(n));
        a++;
    }
    for (int n : {0, 65, 255, 256, 300, -1})
        EXPECT_EQ(Eval("base64Encode(numToByte(" + std::to_string(n) + "))"), answers[a++]) << n;
    EXPECT_EQ(Eval("byteToNum(\"A\")"), "65");

    // The 8-bit set conversions map Windows-1252 text to Mac Roman and back, as Python's codecs do.
    const std::string latin = "caf\xc3\xa9 \xc3\xbc\xc3\x9f \xc2\xa9 \xe2\x80\xa0"; // "café üß © †"
    std::vector<std::string> mac = RunPython("import base64\nt = " + PyText(latin) +
                                             "\nprint(base64.b64encode(t.encode('mac_roman')).decode())\n");
    ASSERT_EQ(mac.size(), 1u) << "python3 did not answer";
    EXPECT_EQ(Eval("base64Encode(isoToMac(\"" + latin + "\"))"), mac[0]);
    EXPECT_EQ(Eval("macToIso(base64Decode(\"" + mac[0] + "\"))"), latin);
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);
}

// textEncode and uniEncode agree with Python's codecs; the decoders go back.
TEST_F(ConversionFunctionsTest, TextCodecsAgreeWithPython)
{
    const std::string text = "A\xc3\xa9\xe2\x82\xac\xe3\x81\xab";             // "Aé€に"
    const std::string japanese = "\xe3\x81\xab\xe3\x81\xbb\xe3\x82\x93";        // "にほん"
    std::vector<std::string> answers = RunPython(
        "import base64\n"
        "b = lambda x: print(base64.b64encode(x).decode())\n"
        "b(" + PyText(text) + ".encode('utf-8'))\n"
        "b(" + PyText(text) + ".encode('utf-16-le'))\n"
        "b(" + PyText(japanese) + ".encode('shift_jis'))\n"
        "b(" + PyText(japanese) + ".encode('utf-16-le'))\n");
    ASSERT_EQ(answers.size(), 4u) << "python3 did not answer";
    std::string literal = "\"" + text + "\"";
    EXPECT_EQ(Eval("base64Encode(textEncode(" + literal + ", \"UTF-8\"))"), answers[0]);
    EXPECT_EQ(Eval("base64Encode(textEncode(" + literal + ", \"utf_16le\"))"), answers[1]);
    EXPECT_EQ(Eval("textDecode(textEncode(" + literal + ", \"UTF-8\"), \"UTF-8\")"), text);
    EXPECT_EQ(Eval("the textDecode of \"abc\""), "abc");
    // Without a language the text goes to UTF-16 and back to text.
    EXPECT_EQ(Eval("base64Encode(uniEncode(" + literal + "))"), answers[1]);
    EXPECT_EQ(Eval("uniDecode(uniEncode(" + literal + "))"), text);
    // With one, the bytes of that language's set go to UTF-16 and back to bytes.
    std::string sjis = "base64Decode(\"" + answers[2] + "\")";
    EXPECT_EQ(Eval("base64Encode(uniEncode(" + sjis + ", \"Japanese\"))"), answers[3]);
    EXPECT_EQ(Eval("base64Encode(uniDecode(uniEncode(" + sjis + ", \"Japanese\"), \"Japanese\"))"), answers[2]);
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);

    EXPECT_EQ(Eval("normalizeText(\"e\xcc\x81\", \"NFC\") is \"\xc3\xa9\""), "true");
    EXPECT_EQ(Eval("the number of codepoints of normalizeText(\"\xc3\xa9\", \"NFD\")"), "2");
    EXPECT_EQ(Eval("codepointProperty(\"A\", \"Name\")"), "LATIN CAPITAL LETTER A");
    EXPECT_EQ(Eval("format(\"%d-%s\", 12, \"x\")"), "12-x");
    EXPECT_EQ(Eval("format(\"a\\tb\\\"c\")"), "a\tb\"c");
    EXPECT_EQ(Eval("baseConvert(255, 10, 16)"), "FF");
    EXPECT_EQ(Eval("baseConvert(\"ff\", 16, 2)"), "11111111");
    EXPECT_EQ(Eval("len(arrayEncode(\"x\")) > 0"), "true");
}

// The parse errors of the forms, after the argument parser's own codes.
TEST_F(ConversionFunctionsTest, ParseErrorsOfTheForms)
{
    struct Case
    {
        const char *expression;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"baseConvert(10, 10)", {27}},
        {"baseConvert(10, 10, 2, 3)", {27}},
        {"binaryDecode()", {28}},
        {"binaryEncode()", {29}},
        {"format()", {140}},
        {"normalizeText(\"t\")", {544}},
        {"codepointProperty(\"t\")", {545}},
        {"textDecode()", {542}},
        {"textEncode(1, 2, 3)", {543}},
        {"uniDecode()", {432}},
        {"arrayEncode(1, 2, 3)", {477}},
        {"binaryEncode(\"N\" 1)", {126, 29}},
    };
    for (const Case &c : cases)
    {
        ClearErrors();
        ZVExpression *root = Parse(c.expression);
        delete root;
        std::vector<int> codes = SyntaxTestCodes(ZVParseErrorList);
        ASSERT_GE(codes.size(), c.codes.size()) << c.expression << ": " << SyntaxTestListText(ZVParseErrorList);
        EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + c.codes.size()), c.codes)
            << c.expression << ": " << SyntaxTestListText(ZVParseErrorList);
    }
}

// baseConvert evaluates the destination base first, then the source base, then the number: a
// destination that is no number fails with 39 before the others are looked at.
TEST_F(ConversionFunctionsTest, OperandOrderAndCodes)
{
    struct Case
    {
        const char *expression;
        int code;
    };
    const Case cases[] = {
        {"baseConvert(1 + \"x\", 1 + \"y\", \"z\")", 39},
        {"baseConvert(1 + \"x\", 1 + \"y\", 10)", 41},
        {"baseConvert(1 + \"x\", 10, 10)", 40},
        {"textDecode(\"d\", 1 + \"x\")", 822},
        {"textEncode(1 + \"x\", \"UTF-8\")", 824},
        {"normalizeText(1 + \"x\", 1 + \"y\")", 828},
        {"uniDecode(1 + \"x\", 1 + \"y\")", 608},
        {"format(1 + \"x\")", 218},
        {"binaryEncode(1 + \"x\")", 51},
        {"binaryDecode(\"C\", 1 + \"x\", $v)", 47},
    };
    for (const Case &c : cases)
    {
        ClearErrors();
        EXPECT_EQ(Eval(c.expression), "<eval>") << c.expression;
        std::vector<int> codes = ExecCodes();
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.code), codes.end())
            << c.expression << ": " << SyntaxTestListText(ZVExecutionErrorList);
        // The first operand's code is the function's; a later operand's code is never there.
        if (c.code == 39)
        {
            EXPECT_EQ(std::find(codes.begin(), codes.end(), 41), codes.end());
            EXPECT_EQ(std::find(codes.begin(), codes.end(), 40), codes.end());
        }
    }
}

} // namespace
