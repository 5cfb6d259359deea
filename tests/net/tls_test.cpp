// Secure sockets from scripts in the built engine against a Python TLS server on the loopback
// interface, with a certificate authority and certificates the test makes with the openssl tool:
// a trusted chain for "localhost", a certificate for another name, a self-signed one, and
// certificates whose names try the host check. The chain and the name are checked unless the
// script turns verification off; a failure reaches the script as "socketError" with its text.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "net/peer.h"

namespace
{
// One connection: optionally a plain "starttls" exchange first, then TLS and a line echo.
const char kTlsServer[] = "import ssl\n"
                          "cert, key, mode = sys.argv[1], sys.argv[2], sys.argv[3]\n"
                          "ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); ctx.load_cert_chain(cert, key)\n"
                          "names = []\n"
                          "ctx.sni_callback = lambda sock, name, context: names.append(name)\n"
                          "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(5)\n"
                          "report(s.getsockname()[1])\n"
                          "c, _ = s.accept(); c.settimeout(10)\n"
                          "try:\n"
                          "    if mode == 'starttls':\n"
                          "        line = b''\n"
                          "        while not line.endswith(b'\\n'): line += c.recv(1)\n"
                          "        c.sendall(b'go:' + line)\n"
                          "    t = ctx.wrap_socket(c, server_side=True)\n"
                          "    report('sni:' + ','.join(str(n) for n in names))\n"
                          "    for line in t.makefile('rb'): t.sendall(b'echo:' + line)\n"
                          "    report('done')\n"
                          "except Exception as e:\n"
                          "    report('failed')\n";

// A client that trusts the test's authority and checks the name "localhost", showing its own
// certificate when given one: it sends a line and reports the line it gets back.
const char kTlsClient[] = "import ssl\n"
                          "port, ca, cert, key = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]\n"
                          "ctx = ssl.create_default_context(cafile=ca)\n"
                          "if cert != '-': ctx.load_cert_chain(cert, key)\n"
                          "deadline = time.time() + 10\n"
                          "while True:\n"
                          "    try:\n"
                          "        s = socket.create_connection(('127.0.0.1', port), timeout=10); break\n"
                          "    except OSError:\n"
                          "        if time.time() > deadline: raise\n"
                          "        time.sleep(0.05)\n"
                          "try:\n"
                          "    t = ctx.wrap_socket(s, server_hostname='localhost')\n"
                          "    t.sendall(b'hello\\n')\n"
                          "    data = b''\n"
                          "    while not data.endswith(b'\\n'):\n"
                          "        chunk = t.recv(100)\n"
                          "        if not chunk: break\n"
                          "        data += chunk\n"
                          "    report('got:' + data.decode().strip())\n"
                          "except (ssl.SSLError, OSError) as e:\n"
                          "    report('failed')\n";

// The openssl tool's client, verifying the chain and the name "localhost", tried until the
// listener is there: it sends a line and reports what came back and how it ended.
const char kToolClient[] = "import subprocess\n"
                           "port, ca = sys.argv[1], sys.argv[2]\n"
                           "for attempt in range(100):\n"
                           "    run = subprocess.run(['openssl', 's_client', '-connect', '127.0.0.1:' + port, '-CAfile', ca,\n"
                           "                          '-verify_hostname', 'localhost', '-verify_return_error', '-quiet'],\n"
                           "                         input=b'hello\\n', capture_output=True, timeout=10)\n"
                           "    if b'errno=111' not in run.stderr: break\n"
                           "    time.sleep(0.1)\n"
                           "report('got:' + run.stdout.decode().strip())\n"
                           "report('exit:%d' % run.returncode)\n";

// Certificates from the test's authority whose names the host check judges.
struct NamedCertificate
{
    const char *file;
    const char *common_name;
    const char *alternative; // the subjectAltName value, empty for none
};

const NamedCertificate kNamedCertificates[] = {
    {"wild", "wild", "DNS:*.zv.test"},
    {"short", "short", "DNS:*.test"},
    {"mixed", "localhost", "DNS:other.example"},
    {"address", "127.0.0.1", ""},
    {"wildaddress", "wildaddress", "DNS:*.0.0.1"},
    {"iponly", "iponly", "IP:127.0.0.1"},
};

class TlsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char name[] = "/tmp/zv-tls-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        s_folder = name;
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string commands =
            "cd '" + s_folder + "' && mkdir cas && echo junk > cas/readme.txt"
            " && openssl req -x509" + ec + " -keyout ca.key -out cas/ca.pem -days 2 -subj /CN=ZvTestCA"
            " && openssl req" + ec + " -keyout localhost.key -out localhost.csr -subj /CN=localhost"
            " && printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\n' > localhost.ext"
            " && openssl x509 -req -in localhost.csr -CA cas/ca.pem -CAkey ca.key -CAcreateserial -days 2"
            " -extfile localhost.ext -out localhost.pem"
            " && openssl req" + ec + " -keyout other.key -out other.csr -subj /CN=other.example"
            " && printf 'subjectAltName=DNS:other.example\\n' > other.ext"
            " && openssl x509 -req -in other.csr -CA cas/ca.pem -CAkey ca.key -CAcreateserial -days 2"
            " -extfile other.ext -out other.pem"
            " && openssl req -x509" + ec + " -keyout self.key -out self.pem -days 2 -subj /CN=localhost"
            " -addext subjectAltName=DNS:localhost 2>/dev/null"
            " && openssl req" + ec + " -keyout client.key -out client.csr -subj /CN=zv-client"
            " && openssl x509 -req -in client.csr -CA cas/ca.pem -CAkey ca.key -CAcreateserial -days 2 -out client.pem"
            " && openssl pkey -in localhost.key -aes256 -passout pass:secret -out locked.key";
        ASSERT_EQ(system(commands.c_str()), 0);
        for (const NamedCertificate &c : kNamedCertificates)
        {
            std::string make = "cd '" + s_folder + "' && openssl req" + ec + " -keyout " + c.file + ".key -out " +
                               c.file + ".csr -subj '/CN=" + c.common_name + "' 2>/dev/null"
                               " && printf '" + (c.alternative[0] != '\0' ? std::string("subjectAltName=") + c.alternative : "") +
                               "\\n' > " + c.file + ".ext && openssl x509 -req -in " + c.file +
                               ".csr -CA cas/ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile " + c.file +
                               ".ext -out " + c.file + ".pem 2>/dev/null";
            ASSERT_EQ(system(make.c_str()), 0) << c.file;
        }
    }
    static void TearDownTestSuite()
    {
        std::string command = "rm -rf '" + s_folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    // Runs the stack script against a server showing the named certificate; "@PORT@" and
    // "@DIR@" are replaced. Answers the engine's output and then the server's report.
    std::string Run(std::string script, const std::string &certificate, const char *mode = "tls")
    {
        Peer peer(kTlsServer, {s_folder + "/" + certificate + ".pem", s_folder + "/" + certificate + ".key", mode});
        std::string port = peer.Line();
        for (size_t at; (at = script.find("@PORT@")) != std::string::npos;)
            script.replace(at, 6, port);
        for (size_t at; (at = script.find("@DIR@")) != std::string::npos;)
            script.replace(at, 5, s_folder);
        std::string program = PackScriptProject(s_folder, script, "");
        Outcome outcome = RunProgram(program, {"-ui"}, s_folder, {.seconds = 20});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        return outcome.out + "--\n" + peer.Rest();
    }

    // Runs the stack script, which listens on "@PORT@", while a Python client connects to it with
    // the arguments; answers the engine's output and then the client's report.
    // A client of null is not started.
    std::string Serve(std::string script, const char *client_certificate, const char *client_program = kTlsClient)
    {
        std::string port = FreePort();
        std::string name = client_certificate != nullptr ? client_certificate : "";
        std::string certificate = name.empty() ? "-" : s_folder + "/" + name + ".pem";
        std::string key = name.empty() ? "-" : s_folder + "/" + name + ".key";
        std::unique_ptr<Peer> peer;
        if (client_certificate != nullptr)
            peer = std::make_unique<Peer>(client_program,
                                          std::vector<std::string>{port, s_folder + "/cas/ca.pem", certificate, key});
        for (size_t at; (at = script.find("@PORT@")) != std::string::npos;)
            script.replace(at, 6, port);
        for (size_t at; (at = script.find("@DIR@")) != std::string::npos;)
            script.replace(at, 5, s_folder);
        std::string program = PackScriptProject(s_folder, script, "");
        Outcome outcome = RunProgram(program, {"-ui"}, s_folder, {.seconds = 20});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        return outcome.out + "--\n" + (peer != nullptr ? peer->Rest() : "");
    }
    // A port nothing listens on now.
    static std::string FreePort()
    {
        int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length), 0);
        close(probe);
        return std::to_string(ntohs(address.sin_port));
    }

    static std::string s_folder;
};

std::string TlsTest::s_folder;



// Opens the socket, sends a line and reads the answer; a failure's socketError is reported.
std::string EchoScript(const std::string &settings, const std::string &open)
{
    return "on openStack\n" + settings +
           "  put \"localhost:@PORT@\" into s\n"
           "  " + open + "\n"
           "  put \"open:\" & the result\n"
           "  write \"hello\" & lf to socket s\n"
           "  put \"wrote:\" & the result\n"
           "  read from socket s until lf\n"
           "  put \"read:\" & it & \"|\" & the result\n"
           "  close socket s\n"
           "  wait 50 milliseconds with messages\n"
           "  quit\n"
           "end openStack\n"
           "on socketError pSocket, pError\n"
           "  put \"socketError:\" & pSocket & \":\" & line 1 of pError & \":\" & last line of pError\n"
           "end socketError\n";
}

const char kTrusted[] = "  set the sslCertificates to \"@DIR@/cas/ca.pem\"\n";

const char kEchoed[] = "open:\nwrote:\nread:echo:hello\n|\n--\nsni:localhost\ndone\n";
// The trusted chain names another host: the handshake ends, and the check after it closes the
// connection before a byte is written.
std::string Unnamed(const std::string &sni)
{
    return "open:\nwrote:application verification failure\nread:|socket is not open\n--\nsni:" + sni + "\ndone\n";
}

TEST_F(TlsTest, VerifiedConnectionExchangesData)
{
    EXPECT_EQ(Run(EchoScript(kTrusted, "open secure socket to s"), "localhost"), kEchoed);
}

struct Case
{
    const char *name;
    const char *settings;
    const char *open;
    const char *certificate;
    const char *expected; // the engine's output, then the server's report
};

// A waiting write that runs the handshake answers its failure in the result.
const Case kCases[] = {
    {"a folder of authorities loads its .pem files", "  set the sslCertificates to \"@DIR@/cas\"\n",
     "open secure socket to s", "localhost", kEchoed},
    {"the certificate names another host", kTrusted, "open secure socket to s", "other",
     "open:\nwrote:application verification failure\nread:|socket is not open\n--\nsni:localhost\ndone\n"},
    {"the verification host replaces the socket's", kTrusted,
     "open secure socket to s with message \"\" with verification for host \"other.example\"", "other",
     "open:\nwrote:\nread:echo:hello\n|\n--\nsni:other.example\ndone\n"},
    {"the chain is not trusted", kTrusted, "open secure socket to s", "self",
     "open:\nwrote:-Error with certificate at depth: 0\n  issuer   = /CN=localhost\n  subject  = /CN=localhost\n"
     "  err 18:self-signed certificate\nread:|socket is not open\n--\nfailed\n"},
    {"verification turned off", kTrusted, "open secure socket to s without verification", "self", kEchoed},
    {"a missing authority path", "  set the sslCertificates to \"@DIR@/missing\"\n", "open secure socket to s",
     "localhost", "open:\nwrote:Error loading CA file and/or directory @DIR@/missing\nread:|socket is not open\n--\nfailed\n"},
};

TEST_F(TlsTest, VerificationFailuresAreReported)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::string expected = c.expected;
        for (size_t at; (at = expected.find("@DIR@")) != std::string::npos;)
            expected.replace(at, 5, s_folder);
        EXPECT_EQ(Run(EchoScript(c.settings, c.open), c.certificate), expected);
    }
}

// Sockets that report by message get "socketError" with the failure's text; an address is
// matched like any name and is not sent as the server name.
TEST_F(TlsTest, MessageSocketsGetSocketError)
{
    const std::string script = "on openStack\n"
                               "  set the sslCertificates to \"@DIR@/cas/ca.pem\"\n"
                               "  put the sslCertificates into tAuthorities\n"
                               "  set the itemDelimiter to \"/\"\n"
                               "  put \"authorities:\" & item -2 to -1 of tAuthorities\n"
                               "  open secure socket to \"@HOST@:@PORT@\" with message \"connected\"\n"
                               "end openStack\n"
                               "on connected pSocket\n"
                               "  write \"hello\" & lf to socket pSocket with message \"sent\"\n"
                               "end connected\n"
                               "on sent pSocket\n"
                               "  read from socket pSocket until lf with message \"got\"\n"
                               "end sent\n"
                               "on got pSocket, pData\n"
                               "  put \"got:\" & pData\n"
                               "  close socket pSocket\n"
                               "  quit\n"
                               "end got\n"
                               "on socketError pSocket, pError\n"
                               "  put \"socketError:\" & line 1 of pError & \":\" & line 4 of pError\n"
                               "  quit\n"
                               "end socketError\n";
    auto with_host = [&](const char *host) {
        std::string text = script;
        text.replace(text.find("@HOST@"), 6, host);
        return text;
    };
    const std::string refused = "authorities:cas/ca.pem\nsocketError:application verification failure:\n--\nsni:";
    EXPECT_EQ(Run(with_host("localhost"), "other"), refused + "localhost\ndone\n");
    EXPECT_EQ(Run(with_host("127.0.0.1"), "address"), "authorities:cas/ca.pem\ngot:echo:hello\n--\nsni:None\ndone\n");
    EXPECT_EQ(Run(with_host("127.0.0.1"), "other"), refused + "None\ndone\n");
}

// The host check: the certificate's DNS names, then its common name; labels compare exactly, and
// a "*" stands for a run of bytes only in the first label of a name with two labels after it and
// never for an address.
struct HostCase
{
    const char *certificate;
    const char *host;
    bool accepted;
};

const HostCase kHostCases[] = {
    {"wild", "a.zv.test", true},
    {"wild", "zv.test", false},
    {"wild", "a.b.zv.test", false},
    {"wild", "a.zv.test.", false},
    {"wild", "A.ZV.TEST", false},
    {"localhost", "LOCALHOST", false},
    {"short", "zv.test", false},
    {"mixed", "localhost", true},
    {"mixed", "other.example", true},
    {"mixed", "other", false},
    {"address", "127.0.0.1", true},
    {"wildaddress", "127.0.0.1", false},
    {"iponly", "127.0.0.1", false},
    {"other", "localhost", false},
};

TEST_F(TlsTest, HostCheckMatchesTheCertificatesNames)
{
    for (const HostCase &c : kHostCases)
    {
        SCOPED_TRACE(std::string(c.certificate) + " for " + c.host);
        std::string open = std::string("open secure socket to s with message \"\" with verification for host \"") + c.host + "\"";
        std::string sni = strchr(c.host, '.') != nullptr && c.host[0] == '1' ? "None" : c.host;
        EXPECT_EQ(Run(EchoScript(kTrusted, open), c.certificate),
                  c.accepted ? "open:\nwrote:\nread:echo:hello\n|\n--\nsni:" + sni + "\ndone\n" : Unnamed(sni));
    }
}

// A plain connection turned secure by the secure command, checked against the host given there
// rather than the address it was opened with.
TEST_F(TlsTest, SecureUpgradesAnOpenSocket)
{
    const char *script = "on openStack\n"
                         "  set the sslCertificates to \"@DIR@/cas/ca.pem\"\n"
                         "  put \"127.0.0.1:@PORT@\" into s\n"
                         "  open socket to s\n"
                         "  write \"starttls\" & lf to socket s\n"
                         "  read from socket s until lf\n"
                         "  put \"plain:\" & it\n"
                         "  secure socket s with verification for host \"localhost\"\n"
                         "  put \"secure:\" & the result\n"
                         "  secure socket \"nosuch\"\n"
                         "  put \"unknown:\" & the result\n"
                         "  write \"hello\" & lf to socket s\n"
                         "  read from socket s until lf\n"
                         "  put \"read:\" & it\n"
                         "  close socket s\n"
                         "  quit\n"
                         "end openStack\n";
    EXPECT_EQ(Run(script, "localhost", "starttls"),
              "plain:go:starttls\nsecure:\nunknown:socket is not open\nread:echo:hello\n--\nsni:localhost\ndone\n");
}
// A secure listener: the settings' certificate and key, each connection's handshake run as
// the server, and with verification a client certificate from a trusted authority required.
std::string ServeScript(const std::string &settings, const std::string &verification)
{
    return "on openStack\n"
           "  global gDone\n" +
           settings + "  accept secure connections on port @PORT@ with message \"connected\"" + verification +
           "\n"
           "  put \"listen:\" & the result\n"
           "  if the result is not empty then quit\n"
           "  repeat 200 times\n"
           "    if gDone is true then exit repeat\n"
           "    wait 50 milliseconds with messages\n"
           "  end repeat\n"
           "  quit\n"
           "end openStack\n"
           "on connected pSocket\n"
           "  global gDone\n"
           "  read from socket pSocket until lf\n"
           "  put \"read:\" & it & \"|\" & the result\n"
           "  write \"echo:\" & it to socket pSocket\n"
           "  close socket pSocket\n"
           "  put true into gDone\n"
           "end connected\n"
           "on socketError pSocket, pError\n"
           "  global gDone\n"
           "  put \"socketError:\" & line 1 of pError & \":\" & last line of pError\n"
           "  put true into gDone\n"
           "end socketError\n";
}

const char kServerIdentity[] = "  set the sslServerCertificate to \"@DIR@/localhost.pem\"\n"
                               "  set the sslServerKey to \"@DIR@/localhost.key\"\n"
                               "  set the sslCertificates to \"@DIR@/cas/ca.pem\"\n";

TEST_F(TlsTest, SecureListenerServesAVerifyingClient)
{
    EXPECT_EQ(Serve(ServeScript(kServerIdentity, " without verification"), ""),
              "listen:\nread:hello\n|\n--\ngot:echo:hello\n");
    EXPECT_EQ(Serve(ServeScript(kServerIdentity, " without verification"), "", kToolClient),
              "listen:\nread:hello\n|\n--\ngot:echo:hello\nexit:0\n");
}

struct ServerCase
{
    const char *name;
    const char *settings;
    const char *verification; // after the port
    const char *client;       // the certificate the client shows, "" for none, null: no client
    const char *expected;     // the engine's output, then the client's report
};

const ServerCase kServerCases[] = {
    {"a client certificate from the trusted authority", kServerIdentity, "", "client",
     "listen:\nread:hello\n|\n--\ngot:echo:hello\n"},
    {"said with verification", kServerIdentity, " with verification", "client",
     "listen:\nread:hello\n|\n--\ngot:echo:hello\n"},
    {"no client certificate", kServerIdentity, "", "",
     "listen:\nread:|error:0A0000C7:SSL routines::peer did not return a certificate\n--\nfailed\n"},
    {"a client certificate nobody vouches for", kServerIdentity, "", "self",
     "listen:\nread:|-Error with certificate at depth: 0\n  issuer   = /CN=localhost\n  subject  = /CN=localhost\n"
     "  err 18:self-signed certificate\n--\nfailed\n"},
    // The listener does not open when what it would show does not load.
    {"no server certificate", "", "", nullptr, "listen:no server certificate is set\n--\n"},
    {"a missing certificate file", "  set the sslServerCertificate to \"@DIR@/missing.pem\"\n", "", nullptr,
     "listen:Error loading server certificate @DIR@/missing.pem\n--\n"},
    {"the key of another certificate",
     "  set the sslServerCertificate to \"@DIR@/localhost.pem\"\n  set the sslServerKey to \"@DIR@/other.key\"\n", "",
     nullptr, "listen:Error loading server key @DIR@/other.key (SSL error: key values mismatch)\n--\n"},
    // A locked key is refused at once, never asked for on the terminal. The library's reason is
    // left out: the empty passphrase passes the padding check about once in 256 keys, and the
    // library then reports the garbled key instead of the decryption.
    {"a key locked with a passphrase",
     "  set the sslServerCertificate to \"@DIR@/localhost.pem\"\n  set the sslServerKey to \"@DIR@/locked.key\"\n", "",
     nullptr, "listen:Error loading server key @DIR@/locked.key (SSL error: *)\n--\n"},
};

TEST_F(TlsTest, SecureListenerChecksItsClientsAndItsSettings)
{
    for (const ServerCase &c : kServerCases)
    {
        SCOPED_TRACE(c.name);
        std::string expected = c.expected;
        for (size_t at; (at = expected.find("@DIR@")) != std::string::npos;)
            expected.replace(at, 5, s_folder);
        std::string got = Serve(ServeScript(c.settings, c.verification), c.client);
        // "*" in the expectation stands for the library's own reason, up to its parenthesis.
        if (size_t star = expected.find("*)"); star != std::string::npos && got.compare(0, star, expected, 0, star) == 0)
            if (size_t close = got.find(')', star); close != std::string::npos)
                got.replace(star, close - star, "*");
        EXPECT_EQ(got, expected);
    }
}
} // namespace
