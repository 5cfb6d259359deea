// Unix-domain stream sockets with SO_PEERCRED for the peer's identity.
#include "platform/local_socket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/process.h"

// Creates, listens on, accepts and connects local stream sockets, and reads who is at the other
// end. Listening and connecting both build their address here, which refuses an empty or overlong
// path before a socket is made. Functions that make sockets open them close-on-exec and set their
// output handles only on success; the caller then owns them.
static bool AddressFor(const char *path, struct sockaddr_un &r_address)
{
    size_t length = path != nullptr ? strlen(path) : 0;
    if (length == 0)
    {
        errno = ENOENT;
        return false;
    }
    // The terminating null must fit too: with Linux's 108-byte sun_path, 107 characters pass and
    // 108 are refused.
    if (length >= sizeof r_address.sun_path)
    {
        errno = ENAMETOOLONG;
        return false;
    }
    memset(&r_address, 0, sizeof r_address);
    r_address.sun_family = AF_UNIX;
    memcpy(r_address.sun_path, path, length + 1);
    return true;
}

bool ZVPlatformLocalSocketPairCreate(ZVPlatformHandle &r_first, ZVPlatformHandle &r_second)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    r_first = ends[0];
    r_second = ends[1];
    return true;
}

bool ZVPlatformLocalSocketListen(const char *path, ZVPlatformHandle &r_listener)
{
    struct sockaddr_un address;
    if (!AddressFor(path, address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The socket file is created under a mask that leaves only this user, so that no other
    // user can connect before the permissions could be set.
    mode_t mask = umask(077);
    bool done = bind(fd, reinterpret_cast<struct sockaddr *>(&address), sizeof address) == 0;
    umask(mask);
    // Only a socket file that bind has just made is unlinked; when bind fails, whatever already
    // has the name is left alone.
    if (done && listen(fd, 8) != 0)
    {
        done = false;
        int saved = errno;
        unlink(path);
        errno = saved;
    }
    if (!done)
    {
        // close may change errno, so the cause is saved first. A name already taken is reported as
        // EEXIST.
        int saved = errno;
        close(fd);
        errno = saved == EADDRINUSE ? EEXIST : saved;
        return false;
    }
    r_listener = fd;
    return true;
}

// Waits for a pending connection before accepting, so the timeout applies to that wait; an accept
// interrupted by a signal is tried again.
bool ZVPlatformLocalSocketAccept(ZVPlatformHandle listener, int64_t timeout_ms, ZVPlatformHandle &r_connection)
{
    if (!ZVPlatformHandleWaitReadable(listener, timeout_ms))
        return false;
    int fd;
    do
        fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    r_connection = fd;
    return true;
}

bool ZVPlatformLocalSocketConnect(const char *path, ZVPlatformHandle &r_connection)
{
    struct sockaddr_un address;
    if (!AddressFor(path, address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int done;
    do
        done = connect(fd, reinterpret_cast<struct sockaddr *>(&address), sizeof address);
    while (done != 0 && errno == EINTR);
    // The socket is closed on failure, with errno still telling why connect failed.
    if (done != 0)
    {
        int saved = errno;
        close(fd);
        errno = saved;
        return false;
    }
    r_connection = fd;
    return true;
}

// The kernel recorded these credentials when the connection or pair was made, so they do not
// follow later changes in the peer, and the process id may outlive its process.
bool ZVPlatformLocalSocketGetPeer(ZVPlatformHandle connection, ZVPlatformPeer &r_peer)
{
    struct ucred credentials;
    socklen_t length = sizeof credentials;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    r_peer.process_id = credentials.pid;
    r_peer.user_id = credentials.uid;
    r_peer.group_id = credentials.gid;
    return true;
}
