// Sockets from scripts in the built engine without a user interface, against real peers on the
// loopback interface (Python servers and clients started by each test): opening with and without
// a message, accepting, reading by count, until a terminator and by lines, time-outs, queued and
// waiting writes, closing, datagrams, host names, and every message a script receives, in order
// and with its parameters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "e2e/process.h"
#include "net/peer.h"

namespace
{
class SocketsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-net-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    // Runs the stack script with every "@PORT@" replaced by the port; the script quits itself.
    Outcome Run(std::string script, const std::string &port = "", const std::vector<std::string> &env = {})
    {
        for (size_t at; (at = script.find("@PORT@")) != std::string::npos;)
            script.replace(at, 6, port);
        std::string program = PackScriptProject(folder_, script, "");
        return RunProgram(program, {"-ui"}, folder_, {.seconds = 120, .extra_env = env});
    }

    std::string folder_;
};

// A line-echo server for one connection: each line comes back as "echo:" and the line.
const char kEchoServer[] = "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(5)\n"
                           "report(s.getsockname()[1])\n"
                           "c, _ = s.accept(); c.settimeout(10); f = c.makefile('rb')\n"
                           "for line in f:\n"
                           "    c.sendall(b'echo:' + line)\n"
                           "report('closed')\n";

TEST_F(SocketsTest, WaitingClientWritesAndReadsByLineAndCount)
{
    Peer peer(kEchoServer);
    std::string port = peer.Line();
    const char *script = "on openStack\n"
                         "  put \"127.0.0.1:@PORT@\" into s\n"
                         "  open socket to s\n"
                         "  put \"open:\" & the result & \":\" & the openSockets\n"
                         "  write \"one\" & lf & \"two\" & lf to socket s\n"
                         "  put \"wrote:\" & the result\n"
                         "  read from socket s until lf\n"
                         "  put \"line:\" & it & \"|\" & the result\n"
                         "  read from socket s for 4\n"
                         "  put \"count:\" & it\n"
                         "  read from socket s for 1 line\n"
                         "  put \"rest:\" & it\n"
                         "  put hostAddress(s) && peerAddress(s) && hostAddress(\"nosuch\")\n"
                         "  close socket s\n"
                         "  put \"closed:\" & the result & \":\" & the openSockets & \":\"\n"
                         "  close socket s\n"
                         "  put the result\n"
                         "  quit\n"
                         "end openStack\n";
    Outcome outcome = Run(script, port);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "open::127.0.0.1:" + port +
                               "\nwrote:\nline:echo:one\n|\ncount:echo\nrest::two\n127.0.0.1 127.0.0.1 not an open "
                               "socket\nclosed:::\nsocket is not open\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(peer.Rest(), "closed\n");
}

// The connect message, a queued write's message, reads with messages in the order they were
// queued, and "socketClosed" once the peer has gone and every byte is delivered.
TEST_F(SocketsTest, MessagesArriveInOrderWithTheirParameters)
{
    Peer peer("s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(5)\n"
              "report(s.getsockname()[1])\n"
              "c, _ = s.accept(); c.settimeout(10)\n"
              "data = b''\n"
              "while not data.endswith(b'go\\n'):\n"
              "    data += c.recv(100)\n"
              "c.sendall(b'first\\nsecond\\nlast')\n"
              "c.close(); report(data)\n");
    std::string port = peer.Line();
    const char *script = "on openStack\n"
                         "  open socket to \"127.0.0.1:@PORT@|tag\" with message \"connected\"\n"
                         "  put \"opened:\" & the result\n"
                         "end openStack\n"
                         "on connected s\n"
                         "  put \"connected:\" & s\n"
                         "  write \"go\" & lf to socket s with message \"written\"\n"
                         "  read from socket s until lf with message \"got\"\n"
                         "  read from socket s for 1 line with message \"got\"\n"
                         "  read from socket s for 10 with message \"got\"\n"
                         "end connected\n"
                         "on written s\n"
                         "  put \"written:\" & s\n"
                         "end written\n"
                         "on got s, d\n"
                         "  put \"got:\" & s & \":\" & d & \":\" & the result\n"
                         "end got\n"
                         "on socketClosed s\n"
                         "  put \"socketClosed:\" & s\n"
                         "  put \"left:\" & the openSockets\n"
                         "  quit\n"
                         "end socketClosed\n";
    Outcome outcome = Run(script, port);
    EXPECT_EQ(outcome.err, "");
    std::string name = "127.0.0.1:" + port + "|tag";
    EXPECT_EQ(outcome.out, "opened:\nconnected:" + name + "\nwritten:" + name + "\ngot:" + name + ":first\n:\ngot:" +
                               name + ":second\n:\ngot:" + name + ":last:eof\nsocketClosed:" + name + "\nleft:\n");
    EXPECT_EQ(peer.Rest(), "b'go\\n'\n");
}

// A listener names each connection by the peer's address and the connection's own handle
// number, so two connections from one peer differ; the listener's message gets both names.
TEST_F(SocketsTest, ListenerAcceptsConnectionsAndNamesThem)
{
    std::string port = FreePort();
    Peer peer("port = int(sys.argv[1])\n"
              "def connect():\n"
              "    for i in range(3000):\n"
              "        try:\n"
              "            return socket.create_connection(('127.0.0.1', port), timeout=10)\n"
              "        except OSError:\n"
              "            time.sleep(0.02)\n"
              "report('ready')\n"
              "a = connect(); a.sendall(b'from a\\n')\n"
              "b = connect(); b.sendall(b'from b\\n')\n"
              "report(a.makefile('rb').readline()); report(b.makefile('rb').readline())\n"
              "a.close(); b.close()\n",
              {port});
    EXPECT_EQ(peer.Line(), "ready");
    const char *script = "on openStack\n"
                         "  accept connections on port @PORT@ with message \"newConnection\"\n"
                         "  put \"listening:\" & the result & \":\" & the openSockets\n"
                         "  read from socket \"@PORT@\" for 1\n"
                         "  put \"listener read:\" & the result\n"
                         "end openStack\n"
                         "on newConnection pName, pListener\n"
                         "  global gNames\n"
                         "  set the itemDelimiter to \":\"\n"
                         "  put (item 1 of pName is \"127.0.0.1\") && (item 2 of pName is a number) && pListener\n"
                         "  put peerAddress(pName) into tPeer\n"
                         "  read from socket pName until lf\n"
                         "  write \"hello \" & it to socket pName\n"
                         "  put pName & return after gNames\n"
                         "  if the number of lines of gNames is 2 then\n"
                         "    put (line 1 of gNames is not line 2 of gNames) && tPeer\n"
                         "    send \"finish\" to me in 300 milliseconds\n"
                         "  end if\n"
                         "end newConnection\n"
                         "on socketClosed s\n"
                         "  global gClosed\n"
                         "  add 1 to gClosed\n"
                         "end socketClosed\n"
                         "on finish\n"
                         "  global gClosed\n"
                         "  close socket \"@PORT@\"\n"
                         "  put \"closed:\" & gClosed & \":\" & the number of lines of the openSockets\n"
                         "  quit\n"
                         "end finish\n";
    std::string expected = "listening::" + port + "\nlistener read:can't read from this socket\n";
    Outcome outcome = Run(script, port);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, expected + "true true " + port + "\ntrue true " + port + "\ntrue 127.0.0.1\nclosed::2\n");
    EXPECT_EQ(peer.Rest(), "b'hello from a\\n'\nb'hello from b\\n'\n");
}

// A server for one connection that sends the bytes (a Python literal, the first argument), at once
// or in two halves a moment apart ("split"), then closes ("close"), resets the connection
// ("reset") or reads until the engine closes ("hold", "split") and reports how many bytes it got.
const char kOneShotServer[] = "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(5)\n"
                              "report(s.getsockname()[1])\n"
                              "c, _ = s.accept(); c.settimeout(10)\n"
                              "data = eval(sys.argv[1])\n"
                              "if sys.argv[2] == 'split':\n"
                              "    c.sendall(data[:len(data) // 2]); time.sleep(0.2); data = data[len(data) // 2:]\n"
                              "c.sendall(data)\n"
                              "if sys.argv[2] == 'close':\n"
                              "    c.close()\n"
                              "elif sys.argv[2] == 'reset':\n"
                              "    time.sleep(0.3)\n"
                              "    import struct\n"
                              "    c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))\n"
                              "    c.close()\n"
                              "else:\n"
                              "    total = 0\n"
                              "    while True:\n"
                              "        d = c.recv(65536)\n"
                              "        if not d: break\n"
                              "        total += len(d)\n"
                              "    report(total)\n";

struct ServedCase
{
    const char *name;
    const char *payload; // a Python bytes expression
    const char *mode;
    const char *handlers; // the stack script after "on openStack" opens socket s ("127.0.0.1:port")
    const char *expected; // what the engine puts, with "NAME" for the socket's name
};

const ServedCase kServedCases[] = {
    // The peer closes with bytes left: a read that cannot be completed answers what remains, and
    // the socket leaves the table once nothing is left.
    {"BytesLeftAtTheEnd", "b'abc'", "close",
     "  read from socket s for 10\n  put it & \":\" & the result\n"
     "  read from socket s for 1\n  put it & \":\" & the result\n  quit\n",
     "abc:eof\nabc:socket is not open\n"},
    // A read until a line feed that the end cuts short after a carriage return loses it.
    {"LineCutShortOnReturn", "b'line\\r'", "close",
     "  read from socket s until lf\n  put it & \":\" & the result\n  quit\n", "line:eof\n"},
    // A count of 0 waits for bytes and answers all of them; an empty terminator answers at once.
    {"CountOfNothingTakesWhatComes", "b'xyz'", "hold",
     "  read from socket s for 0\n  put it\n  read from socket s until empty\n  put \"[\" & it & \"]\"\n"
     "  close socket s\n  quit\n",
     "xyz\n[]\n"},
    // Reading until a terminator ignores the count and keeps the terminator; for lines counts them.
    {"TerminatorsAndLines", "b'a,b,c\\nd e\\nf\\n'", "hold",
     "  read from socket s for 2 items\n  put it\n  read from socket s until \"c\" & lf\n  put it\n"
     "  read from socket s for 2 lines\n  put it\n  close socket s\n  quit\n",
     "a,b,\nc\nd e\nf\n"},
    // A terminator that arrives in two parts still ends the read.
    {"TerminatorInTwoParts", "b'one\\r\\ntwo\\r\\n'", "split",
     "  put numToChar(13) & numToChar(10) into tEnd\n"
     "  read from socket s until tEnd\n  put (char 1 to 3 of it) & length(it)\n"
     "  read from socket s until tEnd\n  put (char 1 to 3 of it) & length(it)\n  close socket s\n  quit\n",
     "one5\ntwo5\n"},
    // A waiting read gives up at the socket time-out.
    {"WaitingReadTimesOut", "b''", "hold",
     "  set the socketTimeoutInterval to 300\n  put the socketTimeoutInterval\n"
     "  read from socket s until lf\n  put \"[\" & it & \"]\" & the result\n  close socket s\n  quit\n",
     "300\n[]timeout\n"},
    // A read with a message that waits gets "socketTimeout" each interval until it is served.
    {"QueuedReadTimesOutEachInterval", "b''", "hold",
     "  set the socketTimeoutInterval to 200\n  read from socket s until lf with message \"got\"\nend openStack\n"
     "on socketTimeout pName\n  global gCount\n  add 1 to gCount\n  put \"socketTimeout:\" & pName\n"
     "  if gCount is 2 then\n    close socket pName\n    quit\n  end if\n",
     "socketTimeout:NAME\nsocketTimeout:NAME\n"},
    // A peer that resets the connection is an error, not a quiet end.
    {"ResetIsAnError", "b''", "reset",
     "  read from socket s until lf with message \"got\"\nend openStack\n"
     "on socketError pName, pError\n  put \"socketError:\" & pName & \":\" & pError\n  quit\n",
     "socketError:NAME:Error 104 reading socket\n"},
    // A read until a terminator that never comes stops at the cap.
    {"TerminatorThatNeverComes", "b'x' * (17 * 1024 * 1024)", "hold",
     "  read from socket s until lf with message \"got\"\nend openStack\n"
     "on socketError pName, pError\n  put \"socketError:\" & pName & \":\" & pError\n  quit\n",
     "socketError:NAME:no terminator within 16777216 bytes\n"},
    // Writes queued before a close are all sent first; the close sends no "socketClosed".
    {"CloseSendsQueuedWritesFirst", "b''", "hold",
     "  put \"x\" into tData\n  repeat 21\n    put tData after tData\n  end repeat\n"
     "  write tData to socket s with message \"written\"\n  close socket s\n"
     "  send \"finish\" to me in 500 milliseconds\nend openStack\n"
     "on written pName\n  put \"written:\" & pName\nend written\n"
     "on socketClosed\n  put \"socketClosed\"\nend socketClosed\n"
     "on finish\n  put \"finish:\" & the openSockets\n  quit\n",
     "written:NAME\nfinish:\n"},
};

class ServedTest : public SocketsTest, public ::testing::WithParamInterface<ServedCase>
{
};

TEST_P(ServedTest, EngineSeesWhatThePeerDoes)
{
    const ServedCase &c = GetParam();
    Peer peer(kOneShotServer, {c.payload, c.mode});
    std::string port = peer.Line();
    std::string script = std::string("on openStack\n  put \"127.0.0.1:@PORT@\" into s\n  open socket to s\n") +
                         c.handlers + "end " + (strstr(c.handlers, "end openStack") ? "" : "openStack") + "\n";
    if (strstr(c.handlers, "end openStack") != nullptr)
    {
        // The last handler the case opened ends with the case's text.
        size_t last = script.rfind("\non ");
        std::string handler = script.substr(last + 4, script.find_first_of(" \n", last + 4) - last - 4);
        script = script.substr(0, script.size() - 5) + "end " + handler + "\n";
    }
    std::string expected = c.expected;
    for (size_t at; (at = expected.find("NAME")) != std::string::npos;)
        expected.replace(at, 4, "127.0.0.1:" + port);
    Outcome outcome = Run(script, port);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.status, 0);
    if (std::string(c.name) == "CloseSendsQueuedWritesFirst")
        EXPECT_EQ(peer.Rest(), "2097152\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ServedTest, ::testing::ValuesIn(kServedCases),
                         [](const ::testing::TestParamInfo<ServedCase> &info) { return info.param.name; });

// Bytes that come between the engine's count of what waits and its receive are taken with the
// rest. A preloaded library makes every count 0 (the count taken a moment before the bytes
// came): a read for what has come still answers the peer's bytes whole.
TEST_F(SocketsTest, BytesThatComeAfterTheCountAreReceivedWithTheRest)
{
    // The sanitizer's runtime lets a library be loaded before it.
    const char *options = getenv("ASAN_OPTIONS");
    std::string saved = options != nullptr ? options : "";
    setenv("ASAN_OPTIONS", (saved + ":verify_asan_link_order=0").c_str(), 1);
    Peer peer(kOneShotServer, {"b'xyz'", "hold"});
    std::string port = peer.Line();
    Outcome outcome = Run("on openStack\n  put \"127.0.0.1:@PORT@\" into s\n  open socket to s\n"
                          "  read from socket s for 0\n  put it\n  read from socket s until empty\n"
                          "  put \"[\" & it & \"]\"\n  close socket s\n  quit\nend openStack\n",
                          port, {"LD_PRELOAD=" ZV_NO_PENDING_COUNT});
    if (options != nullptr)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "xyz\n[]\n");
    EXPECT_EQ(outcome.status, 0);
}

// A client opened with a message exists from the open on: a waiting write or read made before
// the lookup has answered waits for the connection instead of finding the socket closed.
struct EarlyCase
{
    const char *name;
    const char *peer;    // the Python server
    const char *waits;   // the waiting operations after the open
    const char *expected;
};

const EarlyCase kEarlyCases[] = {
    {"WriteThenRead", kEchoServer,
     "  write \"hi\" & lf to socket s\n  put \"wrote:\" & the result\n"
     "  read from socket s until lf\n  put \"read:\" & it & \"|\" & the result\n",
     "wrote:\nread:echo:hi\n|\nconnected:NAME\n"},
    {"ReadFirst",
     "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(5)\n"
     "report(s.getsockname()[1])\n"
     "c, _ = s.accept(); c.sendall(b'hello\\n'); c.settimeout(10); c.recv(10)\n",
     "  read from socket s until lf\n  put \"read:\" & it & \"|\" & the result\n",
     "read:hello\n|\nconnected:NAME\n"},
};

TEST_F(SocketsTest, WaitingOperationsRightAfterAnOpenWithMessageWaitForTheConnection)
{
    for (const EarlyCase &c : kEarlyCases)
    {
        SCOPED_TRACE(c.name);
        Peer peer(c.peer);
        std::string port = peer.Line();
        std::string script = std::string("on openStack\n  put \"localhost:@PORT@\" into s\n"
                                         "  open socket to s with message \"connected\"\n") +
                             c.waits +
                             "end openStack\n"
                             "on connected s\n  put \"connected:\" & s\n  close socket s\n  quit\nend connected\n"
                             "on socketError s, e\n  put \"socketError:\" & e\n  quit\nend socketError\n";
        std::string expected = c.expected;
        for (size_t at; (at = expected.find("NAME")) != std::string::npos;)
            expected.replace(at, 4, "localhost:" + port);
        Outcome outcome = Run(script, port);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, expected);
        EXPECT_EQ(outcome.status, 0);
    }
}

// Failures of open, close, accept and read that need no peer: each leaves its text in the result
// or reaches the owner as "socketError", never an execution error (but 779 and 742).
TEST_F(SocketsTest, FailuresAreTextsInTheResultOrSocketErrors)
{
    std::string port = FreePort();
    const char *script =
        "on openStack\n"
        "  repeat for each item p in \"70000,0,-1,1.5e9,nosuchservice\"\n"
        "    open socket to \"127.0.0.1:\" & p\n"
        "    put p & \":\" & the result\n"
        "  end repeat\n"
        "  open socket to \":80\"\n"
        "  put \"no host:\" & the result\n"
        "  open socket to \"127.0.0.1:@PORT@\"\n"
        "  put \"refused open:\" & the result\n"
        "  write \"x\" to socket \"127.0.0.1:@PORT@\"\n"
        "  put \"refused write:\" & the result\n"
        "  open socket to \"127.0.0.1:@PORT@|b\" with message \"never\"\n"
        "  open socket to \"127.0.0.1:@PORT@|b\"\n"
        "  put \"again:\" & the result\n"
        "  open socket to \":80|c\" with message \"never\"\n"
        "  open socket to \"localhost:@PORT@|d\" with message \"never\"\n"
        "  close socket \"localhost:@PORT@|d\"\n"
        "  open secure socket to \"127.0.0.1:@PORT@|e\"\n"
        "  put \"secure:\" & the result\n"
        "  accept secure connections on port @PORT@ with message \"never\"\n"
        "  put \"secure listener:\" & the result\n"
        "  read from socket \"nosuch\" for 1\n"
        "  put \"unknown:\" & the result\n"
        "  write \"x\" to socket \"nosuch\"\n"
        "  put \"unknown:\" & the result\n"
        "  open datagram socket to \"127.0.0.1:@PORT@\"\n"
        "  try\n"
        "    read from socket \"127.0.0.1:@PORT@\" for 1\n"
        "  catch tError\n"
        "    put \"datagram read:\" & item 1 of tError\n"
        "  end try\n"
        "  close socket \"127.0.0.1:@PORT@\"\n"
        "  send \"finish\" to me in 500 milliseconds\n"
        "end openStack\n"
        "on socketError pName, pError\n"
        "  put \"socketError:\" & pName & \":\" & pError\n"
        "end socketError\n"
        "on never\n"
        "  put \"never\"\n"
        "end never\n"
        "on finish\n"
        "  put \"left:\" & the openSockets\n"
        "  quit\n"
        "end finish\n";
    Outcome outcome = Run(script, port);
    EXPECT_EQ(outcome.err, "");
    // The background failures come in any order; the secure one fails as a plain one would.
    for (std::string line : {"socketError:127.0.0.1:" + port + "|b:Error 111 on socket\n",
                             std::string("socketError::80|c:can't resolve hostname\n"),
                             "socketError:127.0.0.1:" + port + "|e:Error 111 on socket\n"})
    {
        size_t at = outcome.out.find(line);
        ASSERT_NE(at, std::string::npos) << outcome.out;
        outcome.out.erase(at, line.size());
    }
    size_t left = outcome.out.rfind("left:");
    ASSERT_NE(left, std::string::npos);
    outcome.out.insert(left, "<socketErrors>");
    EXPECT_EQ(outcome.out, "70000:not a valid port\n0:not a valid port\n-1:not a valid port\n"
                           "1.5e9:not a valid port\nnosuchservice:not a valid port\n"
                           "no host:can't resolve hostname\nrefused open:\nrefused write:Error 111 on socket\n"
                           "again:socket is already open\nsecure:\n"
                           "secure listener:no server certificate is set\nunknown:socket is not open\n"
                           "unknown:socket is not open\ndatagram read:779\n"
                           "<socketErrors>left:\n");
    EXPECT_EQ(outcome.status, 0);
}

// The socket settings from scripts.
TEST_F(SocketsTest, SettingsReadAndSetFromScripts)
{
    const char *script = "on openStack\n"
                         "  put the socketTimeoutInterval\n"
                         "  set the socketTimeoutInterval to 0.5\n"
                         "  put the socketTimeoutInterval\n"
                         "  set the socketTimeoutInterval to 2500\n"
                         "  put the socketTimeoutInterval\n"
                         "  put \"[\" & the defaultNetworkInterface & \"]\"\n"
                         "  set the defaultNetworkInterface to \"127.0.0.1\"\n"
                         "  put the defaultNetworkInterface\n"
                         "  repeat for each item t in \"1.2.3,256.1.1.1,a.b.c.d,1.2.3.4 x\"\n"
                         "    try\n"
                         "      set the defaultNetworkInterface to t\n"
                         "    catch e\n"
                         "      put t & \":\" & item 1 of e & \":\" & the defaultNetworkInterface\n"
                         "    end try\n"
                         "  end repeat\n"
                         "  set the defaultNetworkInterface to empty\n"
                         "  put \"[\" & the defaultNetworkInterface & \"]\"\n"
                         "  put the allowDatagramBroadcasts\n"
                         "  set the allowDatagramBroadcasts to true\n"
                         "  put the allowDatagramBroadcasts\n"
                         "  put \"127.0.0.1\" is among the lines of the networkInterfaces\n"
                         "  quit\n"
                         "end openStack\n";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "10000\n1\n2500\n[]\n127.0.0.1\n1.2.3:742:127.0.0.1\n256.1.1.1:742:127.0.0.1\n"
                           "a.b.c.d:742:127.0.0.1\n1.2.3.4 x:742:127.0.0.1\n[]\nfalse\ntrue\ntrue\n");
}

// A datagram client: a read names the message for every datagram that comes, a write with a
// message reports it was sent, and the datagram's message has the sender, the bytes and the
// receiving socket.
TEST_F(SocketsTest, DatagramClientSendsAndReceives)
{
    Peer peer("s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('127.0.0.1', 0))\n"
              "report(s.getsockname()[1]); s.settimeout(10)\n"
              "data, sender = s.recvfrom(100)\n"
              "s.sendto(b're:' + data, sender); report(data)\n");
    std::string port = peer.Line();
    const char *script = "on openStack\n"
                         "  open datagram socket to \"127.0.0.1:@PORT@\"\n"
                         "  put \"open:\" & the result\n"
                         "  read from socket \"127.0.0.1:@PORT@\" with message \"gotDatagram\"\n"
                         "  write \"ping\" to socket \"127.0.0.1:@PORT@\" with message \"sent\"\n"
                         "end openStack\n"
                         "on sent pName\n"
                         "  put \"sent:\" & pName\n"
                         "end sent\n"
                         "on gotDatagram pFrom, pData, pSocket\n"
                         "  put pFrom & \"|\" & pData & \"|\" & pSocket\n"
                         "  close socket pSocket\n"
                         "  quit\n"
                         "end gotDatagram\n";
    Outcome outcome = Run(script, port);
    std::string name = "127.0.0.1:" + port;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "open:\nsent:" + name + "\n" + name + "|re:ping|" + name + "\n");
    EXPECT_EQ(peer.Rest(), "b'ping'\n");
}

// A datagram listener makes one peer socket per sender address and port; writing to a peer's
// name answers that sender.
TEST_F(SocketsTest, DatagramListenerAnswersEachSender)
{
    std::string port = FreePort();
    Peer peer("port = int(sys.argv[1])\n"
              "def ask(text):\n"
              "    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.settimeout(0.1)\n"
              "    for i in range(600):\n"
              "        s.sendto(text, ('127.0.0.1', port))\n"
              "        try:\n"
              "            return s.recvfrom(100)[0], s\n"
              "        except socket.timeout:\n"
              "            pass\n"
              "report('ready')\n"
              "a, sa = ask(b'hi a'); b, sb = ask(b'hi b')\n"
              "report(a); report(b)\n",
              {port});
    EXPECT_EQ(peer.Line(), "ready");
    const char *script = "on openStack\n"
                         "  accept datagram connections on port @PORT@ with message \"dgram\"\n"
                         "  put \"listening:\" & the result\n"
                         "end openStack\n"
                         "on dgram pFrom, pData, pListener\n"
                         "  global gSeen\n"
                         "  write \"re:\" & pData to socket pFrom\n"
                         "  if gSeen[pFrom] is not empty then exit dgram\n"
                         "  put true into gSeen[pFrom]\n"
                         "  put pData & \"|\" & pListener & \"|\" & peerAddress(pFrom)\n"
                         "  if the number of elements of gSeen is 2 then\n"
                         "    put \"sockets:\" & the number of lines of the openSockets\n"
                         "    send \"finish\" to me in 300 milliseconds\n"
                         "  end if\n"
                         "end dgram\n"
                         "on finish\n"
                         "  quit\n"
                         "end finish\n";
    Outcome outcome = Run(script, port);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "listening:\nhi a|" + port + "|127.0.0.1\nhi b|" + port + "|127.0.0.1\nsockets:3\n");
    EXPECT_EQ(peer.Rest(), "b're:hi a'\nb're:hi b'\n");
}

// Host names: this machine's name, a name to its addresses (waiting and in the background), an
// address back to its name, and IPv6 connections by the bracketed form of a socket name.
TEST_F(SocketsTest, HostNamesAndAddresses)
{
    Peer names("report(socket.gethostname())\n"
               "report(socket.gethostbyaddr('127.0.0.1')[0])\n");
    std::string host = names.Line(), reverse = names.Line();
    const char *script = "on openStack\n"
                         "  put the hostName\n"
                         "  put \"127.0.0.1\" is among the lines of hostNameToAddress(\"localhost\")\n"
                         "  put hostNameToAddress(\"127.0.0.1:80|x\")\n"
                         "  put \"[\" & hostNameToAddress(\"\") & \"]\" & the result\n"
                         "  put hostAddressToName(\"127.0.0.1\")\n"
                         "  put \"[\" & hostAddressToName(\"\") & \"]\" & the result\n"
                         "  put \"[\" & hostNameToAddress(\"localhost\", \"gotAddresses\") & \"]\" & the result\n"
                         "end openStack\n"
                         "on gotAddresses pHost, pList\n"
                         "  put pHost && (\"127.0.0.1\" is among the lines of pList)\n"
                         "  quit\n"
                         "end gotAddresses\n";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, host + "\ntrue\n127.0.0.1\n[]invalid host address\n" + reverse +
                               "\n[]invalid host address\n[]\nlocalhost true\n");
}

// Waiting lookups against a name server that takes every question and answers none (a private
// network and /etc/resolv.conf of the engine's own, where the resolver waits 30 seconds): each
// gives up at the socket time-out, long before the resolver would.
TEST_F(SocketsTest, WaitingLookupsGiveUpAtTheTimeOut)
{
    if (system("unshare -rmnpf --kill-child true 2>/dev/null") != 0)
        GTEST_SKIP() << "no user namespaces here";
    const char *setup = "set -e; d=$1; shift\n"
                        "ip link set lo up\n"
                        "printf 'nameserver 127.0.0.1\\noptions timeout:30 attempts:1\\n' > \"$d/resolv.conf\"\n"
                        "mount --bind \"$d/resolv.conf\" /etc/resolv.conf\n"
                        "python3 -c \"import socket, sys\n"
                        "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('127.0.0.1', 53))\n"
                        "open(sys.argv[1] + '/ready', 'w').close()\n"
                        "while True: s.recv(512)\" \"$d\" &\n"
                        "while [ ! -e \"$d/ready\" ]; do sleep 0.05; done\n"
                        "exec \"$@\"\n";
    std::string program = PackScriptProject(folder_,
                                            "on openStack\n"
                                            "  set the socketTimeoutInterval to 300\n"
                                            "  put the milliseconds into tStart\n"
                                            "  open socket to \"nowhere.example:80\"\n"
                                            "  put \"open:\" & the result & \":\" & the openSockets\n"
                                            "  put \"name:[\" & hostNameToAddress(\"nowhere.example\") & \"]\"\n"
                                            "  put \"address:[\" & hostAddressToName(\"192.0.2.1\") & \"]\"\n"
                                            "  put (the milliseconds - tStart) < 10000\n"
                                            "  quit\n"
                                            "end openStack\n",
                                            "");
    Outcome outcome =
        RunProgram("/usr/bin/unshare", {"-rmnpf", "--kill-child", "sh", "-c", setup, "sh", folder_, program, "-ui"},
                   folder_, {.seconds = 20});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "open:can't resolve hostname:\nname:[]\naddress:[]\ntrue\n");
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(SocketsTest, IPv6PeersConnectByTheBracketedForm)
{
    Peer peer("try:\n"
              "    s = socket.socket(socket.AF_INET6); s.bind(('::1', 0)); s.listen(5)\n"
              "except OSError:\n"
              "    report('none'); sys.exit(0)\n"
              "report(s.getsockname()[1])\n"
              "c, _ = s.accept(); c.settimeout(10)\n"
              "c.sendall(b'six\\n'); report(c.recv(100))\n");
    std::string port = peer.Line();
    if (port == "none")
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    const char *script = "on openStack\n"
                         "  open socket to \"[::1]:@PORT@\"\n"
                         "  read from socket \"[::1]:@PORT@\" until lf\n"
                         "  put it & peerAddress(\"[::1]:@PORT@\")\n"
                         "  write \"back\" to socket \"[::1]:@PORT@\"\n"
                         "  close socket \"[::1]:@PORT@\"\n"
                         "  quit\n"
                         "end openStack\n";
    Outcome outcome = Run(script, port);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "six\n::1\n");
    EXPECT_EQ(peer.Rest(), "b'back'\n");
}

// Traffic from many source ports cannot grow the table without bound: a listener keeps at most
// 256 peers, the oldest going first.
TEST_F(SocketsTest, DatagramPeersOfAListenerAreCapped)
{
    std::string port = FreePort();
    Peer peer("port = int(sys.argv[1])\n"
              "p = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); p.settimeout(0.1)\n"
              "def sync(text):\n"
              "    for i in range(600):\n"
              "        p.sendto(text, ('127.0.0.1', port))\n"
              "        try:\n"
              "            return p.recvfrom(100)[0]\n"
              "        except socket.timeout:\n"
              "            pass\n"
              "report('ready'); sync(b'sync')\n"
              "for batch in range(6):\n"
              "    for i in range(50):\n"
              "        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
              "        s.sendto(b'x', ('127.0.0.1', port)); s.close()\n"
              "    sync(b'sync')\n"
              "p.sendto(b'done', ('127.0.0.1', port))\n",
              {port});
    EXPECT_EQ(peer.Line(), "ready");
    const char *script = "on openStack\n"
                         "  accept datagram connections on port @PORT@ with message \"dgram\"\n"
                         "end openStack\n"
                         "on dgram pFrom, pData\n"
                         "  global gCount\n"
                         "  if pData is \"x\" then add 1 to gCount\n"
                         "  if pData is \"sync\" then write \"ok\" to socket pFrom\n"
                         "  if pData is \"done\" then\n"
                         "    put gCount && the number of lines of the openSockets\n"
                         "    quit\n"
                         "  end if\n"
                         "end dgram\n";
    Outcome outcome = Run(script, port);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "300 257\n");
}

// A listener's peers share its descriptor. Once the listener is closed, the next socket opened
// takes the freed number (the lowest free one); a write to a peer of the closed listener fails
// and reaches neither that new connection nor the peer's sender.
TEST_F(SocketsTest, APeerOfAClosedListenerWritesNowhere)
{
    std::string port = FreePort();
    Peer peer("port = int(sys.argv[1])\n"
              "t = socket.socket(); t.bind(('127.0.0.1', 0)); t.listen(5)\n"
              "report(t.getsockname()[1])\n"
              "u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.settimeout(0.1)\n"
              "got = None\n"
              "for i in range(600):\n"
              "    u.sendto(b'hi', ('127.0.0.1', port))\n"
              "    try:\n"
              "        got = u.recvfrom(100)[0]; break\n"
              "    except socket.timeout:\n"
              "        pass\n"
              "report(got)\n"
              "c, _ = t.accept(); c.settimeout(10); data = b''\n"
              "while True:\n"
              "    chunk = c.recv(100)\n"
              "    if not chunk: break\n"
              "    data += chunk\n"
              "report(data)\n"
              "u.settimeout(0.3)\n"
              "try:\n"
              "    report(u.recvfrom(100)[0])\n"
              "except socket.timeout:\n"
              "    report('no datagram')\n",
              {port});
    std::string stream = "127.0.0.1:" + peer.Line();
    std::string script = "on openStack\n"
                         "  accept datagram connections on port @PORT@ with message \"dgram\"\n"
                         "end openStack\n"
                         "on dgram pFrom, pData, pListener\n"
                         "  global gDone\n"
                         "  if gDone is true then exit dgram\n"
                         "  put true into gDone\n"
                         "  write \"re:\" & pData to socket pFrom\n"
                         "  close socket pListener\n"
                         "  open socket to \"" +
                         stream +
                         "\"\n"
                         "  write \"stream\" to socket \"" +
                         stream +
                         "\"\n"
                         "  write \"late\" to socket pFrom\n"
                         "  put \"peer:\" & the result\n"
                         "  close socket \"" +
                         stream +
                         "\"\n"
                         "  quit\n"
                         "end dgram\n";
    Outcome outcome = Run(script, port);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "peer:socket is not open\n");
    EXPECT_EQ(peer.Line(), "b're:hi'");
    EXPECT_EQ(peer.Line(), "b'stream'");
    EXPECT_EQ(peer.Line(), "no datagram");
}

// The URL commands and functions send their messages to the object whose handler runs, where a
// library script does the work and answers in the result and the URL result.
TEST_F(SocketsTest, UrlCommandsSendTheirMessages)
{
    const char *script = "on openStack\n"
                         "  load url \"http://example.org/a\" with message \"done\"\n"
                         "  unload url \"http://example.org/a\"\n"
                         "  post \"data\" to url \"http://example.org/p\"\n"
                         "  put \"post:\" & it & \":\" & the result\n"
                         "  post \"by variable\" to url \"http://example.org/v\"\n"
                         "  put \"post:\" & it & \":\" & the result\n"
                         "  post \"x\" to url \"nonsense\"\n"
                         "  put the result\n"
                         "  put urlStatus(\"http://example.org/a\")\n"
                         "  put the cachedUrls\n"
                         "  set the itemDelimiter to \"|\"\n"
                         "  repeat for each item t in \"proxy.example|proxy.example:2121|other:70000|x:21\"\n"
                         "    set the ftpProxy to t\n"
                         "    put \"[\" & the ftpProxy & \"]\"\n"
                         "  end repeat\n"
                         "  set the ftpProxy to empty\n"
                         "  put \"[\" & the ftpProxy & \"]\"\n"
                         "  quit\n"
                         "end openStack\n"
                         "on loadURL pUrl, pMessage\n"
                         "  put \"loadURL:\" & pUrl & \":\" & pMessage\n"
                         "end loadURL\n"
                         "on unloadURL pUrl\n"
                         "  put \"unloadURL:\" & pUrl\n"
                         "end unloadURL\n"
                         "on postURL pData, pUrl\n"
                         "  put \"postURL:\" & pData & \":\" & pUrl\n"
                         "  put \"answer of\" && pData into tAnswer\n"
                         "  if pData is \"by variable\" then return \"posted too\" with url tAnswer\n"
                         "  return \"posted\" with url \"the answer\"\n"
                         "end postURL\n"
                         "on getURLStatus pUrl\n"
                         "  return \"cached\"\n"
                         "end getURLStatus\n"
                         "on getCachedURLs\n"
                         "  return \"http://example.org/a\"\n"
                         "end getCachedURLs\n";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "loadURL:http://example.org/a:done\nunloadURL:http://example.org/a\n"
                           "postURL:data:http://example.org/p\npost:the answer:posted\n"
                           "postURL:by variable:http://example.org/v\npost:answer of by variable:posted too\n"
                           "invalid URL: nonsense\n"
                           "cached\nhttp://example.org/a\n[proxy.example:80]\n[proxy.example:2121]\n"
                           "[other:2121]\n[x:21]\n[]\n");
}

// A write to a peer that never reads times out, holding the written text about once beside the
// script's own: what the write costs is measured against a run that builds the same text and
// writes nothing.
TEST_F(SocketsTest, WriteToAPeerThatNeverReadsHoldsItOnce)
{
    const char kSilentServer[] = "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(5)\n"
                                 "s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)\n"
                                 "report(s.getsockname()[1])\n"
                                 "c, _ = s.accept(); time.sleep(14)\n";
    const long kTextKb = 64 * 1024;
    auto script = [](const char *write) {
        return std::string("on openStack\n  set the socketTimeoutInterval to 500\n"
                           "  put \"127.0.0.1:@PORT@\" into s\n  open socket to s\n"
                           "  put \"x\" into tData\n  repeat 26\n    put tData after tData\n  end repeat\n") +
               write + "  put length(tData) && the result\n  close socket s\n  quit\nend openStack\n";
    };
    Peer quiet(kSilentServer);
    Outcome base = Run(script(""), quiet.Line());
    Peer silent(kSilentServer);
    Outcome written = Run(script("  write tData to socket s\n"), silent.Line());
    EXPECT_EQ(base.out, "67108864 \n");
    EXPECT_EQ(written.out, "67108864 timeout\n");
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_LT(written.max_resident_kb, base.max_resident_kb + kTextKb + kTextKb / 4) << base.max_resident_kb;
}

} // namespace
