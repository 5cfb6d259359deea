// The parts of the Network module that need no peer: how socket names split into host and port
// (numbers, service names, IPv6 brackets, the "|" suffix) and the network permission, which every
// socket and host routine checks before it touches the network; the sweep's time-outs.
#include <sys/socket.h>
#include <unistd.h>

#include "engine/engine.h"
#include "system/secure_mode.h"
#include "system/system.h"
#include "net/resolve.h"
#include "net/socket.h"
#include "net/socket_table.h"
#include "support/script_runner.h"

namespace
{
struct NameCase
{
    const char *name;
    const char *host; // none when the port is refused
    uint16_t port;
};

const NameCase kNames[] = {
    {"example.org", "example.org", 80},
    {"example.org:8081", "example.org", 8081},
    {"example.org:http", "example.org", 80},
    {"example.org:webcache", "example.org", 8080},
    {"example.org:echo", "example.org", 7},
    {"example.org:swat", "example.org", 901},
    {"example.org:25|mail", "example.org", 25},
    {"a|b:99", "a", 80},
    {"[::1]:8080", "::1", 8080},
    {"[fe80::1]", "fe80::1", 80},
    {"::1", "::1", 80},
    {"h:1", "h", 1},
    {"h:65535", "h", 65535},
    {"h:80.4", "h", 80},
    {"h:65536", nullptr, 0},
    {"h:70000", nullptr, 0},
    {"h:0", nullptr, 0},
    {"h:-80", nullptr, 0},
    {"h:ECHO", nullptr, 0},
    {"h:", nullptr, 0},
};

class NetworkModuleTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
    }
    void TearDown() override
    {
        ZVSecureModeFlags = 0;
        ScriptTest::TearDown();
    }
};

TEST_F(NetworkModuleTest, SocketNamesGiveHostAndPort)
{
    for (const NameCase &c : kNames)
    {
        SCOPED_TRACE(c.name);
        ZVResultSetCString("");
        ZVStringRef name = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(c.name, name));
        char *host = nullptr;
        uint16_t port = 0;
        bool parsed = ZVSocketNameParse(name, host, port);
        ZVValueRelease(name);
        if (c.host == nullptr)
        {
            EXPECT_FALSE(parsed);
            EXPECT_EQ(GlobalText("ZVresult"), "not a valid port");
            continue;
        }
        ASSERT_TRUE(parsed);
        EXPECT_STREQ(host, c.host);
        EXPECT_EQ(port, c.port);
        ZVMemoryDeallocate(host);
    }
}

// With the network denied, nothing resolves, connects or listens: each form stops with 680.
TEST_F(NetworkModuleTest, DeniedNetworkStopsEveryFormBeforeItActs)
{
    const char *forms[] = {
        "get hostAddressToName(\"127.0.0.1\")",
        "get hostNameToAddress(\"localhost\")",
        "get hostNameToAddress(\"localhost\", \"m\")",
        "open socket to \"127.0.0.1:9\"",
        "open datagram socket to \"127.0.0.1:9\"",
        "accept connections on port 9 with message \"m\"",
        "get the DNSServers",
    };
    ZVSecureModeFlags = 2u; // network
    for (const char *form : forms)
    {
        SCOPED_TRACE(form);
        ExpectScript(form, "", ScriptOutcome::kExecError, "680");
    }
}

// The clock counts whole milliseconds, so the wait may come back exactly at a read's deadline:
// that deadline is passed, and the sweep's next time is later than now (an equal one kept the
// wait loop from ever sleeping or reading the clock again).
TEST_F(NetworkModuleTest, SweepTimesOutAReadWhoseDeadlineIsNow)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    double interval = ZVSocketTimeoutInterval;
    ZVSocketTimeoutInterval = 0.2;
    ZVNameRef name = ZVNameLookupCString("sweep");
    ZVSocket *socket = ZVSocketConstruct(name, nullptr, nullptr, false, pair[0], false, false, false);
    ASSERT_NE(socket, nullptr);
    socket->connected = true;
    socket->reads = new ZVSocketReadRequest();
    ASSERT_TRUE(ZVSocketTableAppend(socket));
    double now = ZVSystemGetCurrentTime();
    socket->reads->deadline = now;
    EXPECT_GT(ZVCleanupSockets(now), now);
    EXPECT_EQ(socket->reads->deadline, now + 0.2);
    ZVSocketRequestClose(socket);
    ZVCleanupSockets(now);
    EXPECT_FALSE(ZVSocketTableContains(socket));
    close(pair[1]);
    ZVSocketTimeoutInterval = interval;
}
} // namespace
