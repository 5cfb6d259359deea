// Sockets from scripts in the built engine without a user interface, against real peers on the
// loopback interface (Python servers and clients started by each test): opening with and without
// a message, accepting, reading by count, until a terminator and by lines, time-outs, queued and
// waiting writes, closing, datagrams, host names, and every message a script receives, in order
// and with its parameters.
#include <gtest/gtest.h>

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
    Outcome Run(std::string script, const std::string &port = "")
    {
        for (size_t at; (at = script.find("@PORT@")) != std::string::npos;)
            script.replace(at, 6, port);
        std::string program = PackScriptProject(folder_, script, "");
        return RunProgram(program, {"-ui"}, folder_, {.seconds = 20});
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
              "    for i in range(200):\n"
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

// A server for one connection that sends the bytes (a Python literal, the first argument), then
// closes ("close"), resets the connection ("reset") or reads until the engine closes ("hold") and
// reports how many bytes it got.
const char kOneShotServer[] = "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(5)\n"
                              "report(s.getsockname()[1])\n"
                              "c, _ = s.accept(); c.settimeout(10)\n"
                              "c.sendall(eval(sys.argv[1]))\n"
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
} // namespace
