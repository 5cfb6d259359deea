// Sockets from scripts in the built engine without a user interface, against real peers on the
// loopback interface (Python servers and clients started by each test): opening with and without
// a message, accepting, reading by count, until a terminator and by lines, time-outs, queued and
// waiting writes, closing, datagrams, host names, and every message a script receives, in order
// and with its parameters.
#include <gtest/gtest.h>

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
} // namespace
