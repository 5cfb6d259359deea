// Local sockets: a child program connects to a listening socket and the engine side sees who
// it is; pairs carry bytes both ways.
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/local_socket.h"
#include "platform/process.h"
#include "scratch.h"

using LocalSocketTest = ScratchFolder;

TEST_F(LocalSocketTest, PeerOfAConnectionIsTheConnectingProcess)
{
    std::string path = Path("helper.sock");
    ZVPlatformHandle listener, connection;
    ASSERT_TRUE(ZVPlatformLocalSocketListen(path.c_str(), listener));
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask keeps the group and other bits, so a mode of 0755 would leave 055 and fail here;
    // only the owner may reach the socket.
    EXPECT_EQ(status.st_mode & 077, 0u);
    // The first listener still holds the path, so a second listen must be refused instead of
    // taking the name over.
    EXPECT_FALSE(ZVPlatformLocalSocketListen(path.c_str(), connection));
    EXPECT_EQ(errno, EEXIST);
    // Nobody has connected yet, so the accept has to give up after its 20 ms instead of blocking.
    EXPECT_FALSE(ZVPlatformLocalSocketAccept(listener, 20, connection));
    EXPECT_EQ(errno, ETIMEDOUT);

    // A real program on the far side: python connects and sends its own pid.
    const char *script = "import os,socket,sys\n"
                         "s=socket.socket(socket.AF_UNIX)\ns.connect(sys.argv[1])\n"
                         "s.sendall(str(os.getpid()).encode())\ns.close()\n";
    // With -c, python sets sys.argv[0] to "-c", so the socket path after the script is
    // sys.argv[1].
    const char *arguments[] = {"python3", "-c", script, path.c_str(), nullptr};
    ZVPlatformSpawnOptions options;
    ZVPlatformSpawnOptionsInit(options, arguments[0]);
    options.arguments = arguments;
    ZVPlatformProcess *process = nullptr;
    ASSERT_TRUE(ZVPlatformProcessSpawn(options, process));
    ASSERT_TRUE(ZVPlatformLocalSocketAccept(listener, 10000, connection));
    ZVPlatformPeer peer;
    // The child may already have ended by now. It is not waited for until later, so its process id
    // cannot have passed to another process.
    ASSERT_TRUE(ZVPlatformLocalSocketGetPeer(connection, peer));
    EXPECT_EQ(peer.process_id, ZVPlatformProcessGetId(process));
    EXPECT_EQ(peer.user_id, getuid());
    std::string sent;
    char buffer[32];
    uint64_t got;
    // A stream socket may deliver the digits in pieces, so reading goes on until python's close
    // gives a read of zero bytes.
    while (ZVPlatformFileRead(connection, buffer, sizeof buffer, got) && got > 0)
        sent.append(buffer, got);
    EXPECT_EQ(sent, std::to_string(peer.process_id));
    int32_t code;
    ASSERT_TRUE(ZVPlatformProcessWait(process, 10000, code));
    EXPECT_EQ(code, 0);
    ZVPlatformProcessRelease(process);
    ZVPlatformFileClose(connection);
    ZVPlatformFileClose(listener);

    EXPECT_FALSE(ZVPlatformLocalSocketConnect(Path("none.sock").c_str(), connection));
    EXPECT_EQ(errno, ENOENT);
    // The name alone has 120 characters, more than the 108 bytes that a Linux socket address has
    // for its path.
    EXPECT_FALSE(ZVPlatformLocalSocketListen(Path(std::string(120, 'x')).c_str(), listener));
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(LocalSocketPair, CarriesBytesBothWaysAndKnowsItsPeer)
{
    ZVPlatformHandle first, second;
    ASSERT_TRUE(ZVPlatformLocalSocketPairCreate(first, second));
    uint64_t moved, waiting;
    ASSERT_TRUE(ZVPlatformFileWrite(first, "ping", 4, moved));
    ASSERT_TRUE(ZVPlatformPipePeek(second, waiting));
    // Peeking counts the bytes without taking them: the read below still gets all four.
    EXPECT_EQ(waiting, 4u);
    char buffer[8];
    ASSERT_TRUE(ZVPlatformFileRead(second, buffer, sizeof buffer, moved));
    EXPECT_EQ(std::string(buffer, moved), "ping");
    ZVPlatformPeer peer;
    ASSERT_TRUE(ZVPlatformLocalSocketGetPeer(second, peer));
    // Both ends were made by this process, so the peer of either end is the process itself.
    EXPECT_EQ(peer.process_id, ZVPlatformProcessGetCurrentId());
    EXPECT_EQ(ZVPlatformProcessGetParentId(), getppid());
    ZVPlatformFileClose(first);
    // The read above emptied the socket, so with the other end closed there is nothing left to
    // deliver. The peek then reports the end as a failure, not as zero bytes waiting.
    EXPECT_FALSE(ZVPlatformPipePeek(second, waiting));
    EXPECT_EQ(errno, EPIPE);
    ZVPlatformFileClose(second);
}
