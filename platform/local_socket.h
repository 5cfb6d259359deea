// Local (Unix-domain) stream sockets between processes of this machine, with the peer's
// credentials as the kernel saw them when it connected. A helper process that must talk only
// to the process that started it checks the peer, which no pipe can tell. Connections are
// handles like files: ZVPlatformFileRead, ZVPlatformFileWrite, ZVPlatformPipePeek and
// ZVPlatformFileClose work on them.
//
// Success is a bool; a failure leaves errno set.
#pragma once

#include <cstdint>

#include "platform/file.h"

struct ZVPlatformPeer
{
    int32_t process_id;
    uint32_t user_id;
    uint32_t group_id;
};

// Two connected sockets, both close-on-exec.
bool ZVPlatformLocalSocketPairCreate(ZVPlatformHandle &r_first, ZVPlatformHandle &r_second);
// Listens on a new socket file at the path (EEXIST when the name is taken; ENAMETOOLONG past
// the system's limit of 107 bytes). The file is made accessible to this user only.
bool ZVPlatformLocalSocketListen(const char *path, ZVPlatformHandle &r_listener);
// Waits at most timeout_ms (negative: without limit) for the next connection; ETIMEDOUT.
bool ZVPlatformLocalSocketAccept(ZVPlatformHandle listener, int64_t timeout_ms, ZVPlatformHandle &r_connection);
bool ZVPlatformLocalSocketConnect(const char *path, ZVPlatformHandle &r_connection);
// Who is at the other end of a connection.
bool ZVPlatformLocalSocketGetPeer(ZVPlatformHandle connection, ZVPlatformPeer &r_peer);
