// BSD sockets for the socket layer. Every socket is made non-blocking and close-on-exec; sends
// never raise SIGPIPE (a peer that went away is an error of the send, not the end of the engine).
#include "platform/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Wraps socket calls around an address type that holds raw sockaddr bytes and a length, so both
// families pass through the same methods. Raw views those bytes as a sockaddr for the system, and
// Take copies addresses in after checking their length. A handle is created, then either connected
// and asked for its error once writable, or bound and listened on to accept further handles.
// Transfers repeat when a signal interrupts them but hand EAGAIN back, leaving the waiting to the
// caller. Nothing is kept between calls.
sockaddr *Raw(ZVPlatformSocketAddress &address) { return reinterpret_cast<sockaddr *>(address.bytes); }
const sockaddr *Raw(const ZVPlatformSocketAddress &address)
{
    return reinterpret_cast<const sockaddr *>(address.bytes);
}

// The whole target is cleared before the copy, so bytes beyond the length are zero and no part of
// an earlier address stays. The source must therefore not lie inside r_address. On a bad length
// the target is left as it was.
bool Take(const sockaddr *from, socklen_t length, ZVPlatformSocketAddress &r_address)
{
    if (length == 0 || length > sizeof(r_address.bytes))
    {
        errno = EINVAL;
        return false;
    }
    r_address = ZVPlatformSocketAddress();
    memcpy(r_address.bytes, from, length);
    r_address.length = length;
    return true;
}

// The resolver's codes as errno values.
void SetResolverError(int code)
{
    switch (code)
    {
    // The failing system call has already set errno here, so it is left alone.
    case EAI_SYSTEM:
        break;
    case EAI_MEMORY:
        errno = ENOMEM;
        break;
    case EAI_AGAIN:
        errno = EAGAIN;
        break;
    default:
        errno = EHOSTUNREACH;
        break;
    }
}
} // namespace

// Ports are stored in network byte order and swapped here. An address of neither family gives 0,
// the same as an unset port.
uint16_t ZVPlatformSocketAddressGetPort(const ZVPlatformSocketAddress &address)
{
    const sockaddr *raw = Raw(address);
    if (raw->sa_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(raw)->sin6_port);
    if (raw->sa_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in *>(raw)->sin_port);
    return 0;
}

// The family must already be in the address, as it decides where the port lies; with neither
// family nothing is written.
void ZVPlatformSocketAddressSetPort(ZVPlatformSocketAddress &x_address, uint16_t port)
{
    sockaddr *raw = Raw(x_address);
    if (raw->sa_family == AF_INET6)
        reinterpret_cast<sockaddr_in6 *>(raw)->sin6_port = htons(port);
    else if (raw->sa_family == AF_INET)
        reinterpret_cast<sockaddr_in *>(raw)->sin_port = htons(port);
}

bool ZVPlatformSocketAddressIsIPv6(const ZVPlatformSocketAddress &address)
{
    return Raw(address)->sa_family == AF_INET6;
}

bool ZVPlatformSocketAddressToText(const ZVPlatformSocketAddress &address, char (&r_text)[64])
{
    const sockaddr *raw = Raw(address);
    r_text[0] = '\0';
    if (raw->sa_family == AF_INET6)
    {
        const in6_addr &bytes = reinterpret_cast<const sockaddr_in6 *>(raw)->sin6_addr;
        // A dual-stack socket reports IPv4 peers in mapped form. Their last four bytes, from index
        // 12, are the IPv4 address, so a peer has the same text whichever kind of socket it came
        // through.
        if (IN6_IS_ADDR_V4MAPPED(&bytes))
            return inet_ntop(AF_INET, &bytes.s6_addr[12], r_text, sizeof(r_text)) != nullptr;
        return inet_ntop(AF_INET6, &bytes, r_text, sizeof(r_text)) != nullptr;
    }
    if (raw->sa_family == AF_INET)
        return inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(raw)->sin_addr, r_text, sizeof(r_text)) !=
               nullptr;
    errno = EAFNOSUPPORT;
    return false;
}

// IPv4 is tried first, then IPv6. Host names are not looked up: they fail both parses and give
// EINVAL. A mapped address in IPv6 notation stays IPv6 here, although its text form reads back as
// IPv4.
bool ZVPlatformSocketAddressFromText(const char *text, uint16_t port, ZVPlatformSocketAddress &r_address)
{
    sockaddr_in v4 = {};
    if (inet_pton(AF_INET, text, &v4.sin_addr) == 1)
    {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        return Take(reinterpret_cast<sockaddr *>(&v4), sizeof(v4), r_address);
    }
    sockaddr_in6 v6 = {};
    if (inet_pton(AF_INET6, text, &v6.sin6_addr) == 1)
    {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        return Take(reinterpret_cast<sockaddr *>(&v6), sizeof(v6), r_address);
    }
    errno = EINVAL;
    return false;
}

// Both flags are set in the socket call itself, so there is no moment when a process started by
// another thread could inherit the descriptor. r_handle is written on success only.
bool ZVPlatformSocketCreate(bool ipv6, bool datagram, ZVPlatformHandle &r_handle)
{
    int handle = socket(ipv6 ? AF_INET6 : AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return false;
    r_handle = handle;
    return true;
}

void ZVPlatformSocketClose(ZVPlatformHandle handle)
{
    if (handle >= 0)
        close(handle);
}

bool ZVPlatformSocketConnect(ZVPlatformHandle handle, const ZVPlatformSocketAddress &address)
{
    if (connect(handle, Raw(address), socklen_t(address.length)) == 0)
        return true;
    // An interrupted connect goes on in the background just as one in progress does, so it is not
    // repeated; the outcome is read later with ZVPlatformSocketTakeError.
    return errno == EINPROGRESS || errno == EINTR;
}

// Reading SO_ERROR also clears it, so the result should be kept: a second call can give 0 after a
// failed attempt. When the query itself fails, its errno is returned instead.
int ZVPlatformSocketTakeError(ZVPlatformHandle handle)
{
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

bool ZVPlatformSocketBind(ZVPlatformHandle handle, const ZVPlatformSocketAddress &address)
{
    return bind(handle, Raw(address), socklen_t(address.length)) == 0;
}

bool ZVPlatformSocketListen(ZVPlatformHandle handle, bool ipv6, bool datagram, uint16_t port)
{
    int on = 1, off = 0;
    // Must precede the bind to count. It lets a restarted listener take its port again while old
    // connections on it are still in TIME_WAIT.
    if (setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0)
        return false;
    int bound;
    if (ipv6)
    {
        // Turned off before the bind, since the choice is fixed once the socket is bound. IPv4
        // peers then arrive as mapped IPv6 addresses.
        setsockopt(handle, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
        sockaddr_in6 any = {};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        // Port 0 lets the system choose a free one; ZVPlatformSocketGetLocalAddress then tells
        // which.
        any.sin6_port = htons(port);
        bound = bind(handle, reinterpret_cast<sockaddr *>(&any), sizeof(any));
    }
    else
    {
        sockaddr_in any = {};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(port);
        bound = bind(handle, reinterpret_cast<sockaddr *>(&any), sizeof(any));
    }
    if (bound != 0)
        return false;
    // Datagram sockets have no connections to queue, so being bound is enough for them.
    return datagram || listen(handle, SOMAXCONN) == 0;
}

bool ZVPlatformSocketAccept(ZVPlatformHandle handle, ZVPlatformHandle &r_connection, ZVPlatformSocketAddress &r_peer)
{
    sockaddr_storage peer;
    socklen_t length = sizeof(peer);
    // The new descriptor does not inherit the listener's non-blocking mode on Linux, so both flags
    // are asked for again.
    int connection = accept4(handle, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0)
        return false;
    if (!Take(reinterpret_cast<sockaddr *>(&peer), length, r_peer))
    {
        // The caller has not been given the connection yet, so it is closed here or it would leak.
        close(connection);
        return false;
    }
    r_connection = connection;
    return true;
}

// A failed query also gives 0, so 0 alone does not prove that the socket is empty or still open.
uint32_t ZVPlatformSocketPending(ZVPlatformHandle handle)
{
    int count = 0;
    if (ioctl(handle, FIONREAD, &count) != 0 || count < 0)
        return 0;
    return uint32_t(count);
}

int64_t ZVPlatformSocketReceive(ZVPlatformHandle handle, void *buffer, uint32_t length)
{
    ssize_t got;
    do
        got = recv(handle, buffer, length, 0);
    while (got < 0 && errno == EINTR);
    return got;
}

// A stream may take fewer bytes than offered. The count is returned as it is, and the caller must
// send the rest from there.
int64_t ZVPlatformSocketSend(ZVPlatformHandle handle, const void *bytes, uint32_t length)
{
    ssize_t sent;
    do
        sent = send(handle, bytes, length, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

int64_t ZVPlatformSocketReceiveFrom(ZVPlatformHandle handle, void *buffer, uint32_t length,
                                    ZVPlatformSocketAddress &r_from)
{
    sockaddr_storage from;
    socklen_t from_length = sizeof(from);
    ssize_t got;
    do
        got = recvfrom(handle, buffer, length, 0, reinterpret_cast<sockaddr *>(&from), &from_length);
    while (got < 0 && errno == EINTR);
    // The sender is copied only after a successful receive, so r_from keeps its old value on
    // failure, EAGAIN included.
    if (got >= 0 && !Take(reinterpret_cast<sockaddr *>(&from), from_length, r_from))
        return -1;
    return got;
}

int64_t ZVPlatformSocketSendTo(ZVPlatformHandle handle, const void *bytes, uint32_t length,
                               const ZVPlatformSocketAddress &to)
{
    ZVPlatformSocketAddress target = to;
    // A dual-stack socket reaches IPv4 peers at their mapped address.
    sockaddr_storage own;
    socklen_t own_length = sizeof(own);
    // The socket's own family is asked of the system, as the handle does not carry it. If the
    // query fails, the address is used unchanged and the send reports the error.
    if (Raw(to)->sa_family == AF_INET && getsockname(handle, reinterpret_cast<sockaddr *>(&own), &own_length) == 0 &&
        own.ss_family == AF_INET6)
    {
        const sockaddr_in *v4 = reinterpret_cast<const sockaddr_in *>(Raw(to));
        sockaddr_in6 mapped = {};
        mapped.sin6_family = AF_INET6;
        // Already in network byte order, so it is copied without htons.
        mapped.sin6_port = v4->sin_port;
        mapped.sin6_addr.s6_addr[10] = 0xff;
        mapped.sin6_addr.s6_addr[11] = 0xff;
        memcpy(&mapped.sin6_addr.s6_addr[12], &v4->sin_addr, 4);
        Take(reinterpret_cast<sockaddr *>(&mapped), sizeof(mapped), target);
    }
    ssize_t sent;
    do
        sent = sendto(handle, bytes, length, MSG_NOSIGNAL, Raw(target), socklen_t(target.length));
    while (sent < 0 && errno == EINTR);
    return sent;
}

bool ZVPlatformSocketSetBroadcast(ZVPlatformHandle handle, bool allow)
{
    int value = allow ? 1 : 0;
    return setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) == 0;
}

bool ZVPlatformSocketGetLocalAddress(ZVPlatformHandle handle, ZVPlatformSocketAddress &r_address)
{
    sockaddr_storage address;
    socklen_t length = sizeof(address);
    return getsockname(handle, reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
           Take(reinterpret_cast<sockaddr *>(&address), length, r_address);
}

bool ZVPlatformSocketGetPeerAddress(ZVPlatformHandle handle, ZVPlatformSocketAddress &r_address)
{
    sockaddr_storage address;
    socklen_t length = sizeof(address);
    return getpeername(handle, reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
           Take(reinterpret_cast<sockaddr *>(&address), length, r_address);
}

bool ZVPlatformResolveHost(const char *host, ZVPlatformSocketAddress *r_addresses, uint32_t capacity,
                           uint32_t &r_count)
{
    r_count = 0;
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the resolver would list the same address once for each type. No
    // service is passed, so the ports come back as 0 and the caller sets the one it needs.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    int code = getaddrinfo(host, nullptr, &hints, &found);
    if (code != 0)
    {
        SetResolverError(code);
        return false;
    }
    // Capacity counts stored addresses, not entries seen: with room for 4, a list of A, B, A
    // stores two. A capacity of 0 stores none and ends as EHOSTUNREACH.
    for (addrinfo *entry = found; entry != nullptr && r_count < capacity; entry = entry->ai_next)
    {
        ZVPlatformSocketAddress address;
        if ((entry->ai_family != AF_INET && entry->ai_family != AF_INET6) ||
            !Take(entry->ai_addr, entry->ai_addrlen, address))
            continue;
        bool repeat = false;
        for (uint32_t i = 0; i < r_count && !repeat; i++)
            repeat = r_addresses[i].length == address.length &&
                     memcmp(r_addresses[i].bytes, address.bytes, address.length) == 0;
        if (!repeat)
            r_addresses[r_count++] = address;
    }
    // The addresses were copied out by value, so the resolver's list can go.
    freeaddrinfo(found);
    if (r_count == 0)
    {
        errno = EHOSTUNREACH;
        return false;
    }
    return true;
}

bool ZVPlatformResolveAddress(const ZVPlatformSocketAddress &address, char (&r_name)[1025])
{
    // NI_NAMEREQD makes an address without a name fail; otherwise its numeric text would come back
    // as if it were a name.
    int code = getnameinfo(Raw(address), socklen_t(address.length), r_name, sizeof(r_name), nullptr, 0, NI_NAMEREQD);
    if (code != 0)
    {
        SetResolverError(code);
        return false;
    }
    return true;
}

bool ZVPlatformGetHostName(char (&r_name)[65])
{
    if (gethostname(r_name, sizeof(r_name) - 1) != 0)
        return false;
    // A name that was cut to fit may come without its terminator. The call is given 64 of the 65
    // bytes, so the last is free for it.
    r_name[sizeof(r_name) - 1] = '\0';
    return true;
}

bool ZVPlatformGetLocalInterfaceAddress(char (&r_text)[64])
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs *entry = list; entry != nullptr && !found; entry = entry->ifa_next)
    {
        // An interface can be listed without an address, so the null test must come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0 ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        found = inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(entry->ifa_addr)->sin_addr, r_text,
                          sizeof(r_text)) != nullptr;
    }
    freeifaddrs(list);
    if (!found)
        errno = ENOENT;
    return found;
}

// Loopback addresses are included, unlike in ZVPlatformGetLocalInterfaceAddress. Finding none is
// still a success, with r_count 0, and addresses beyond the capacity are dropped without a sign.
bool ZVPlatformGetInterfaceAddresses(char (*r_texts)[64], uint32_t capacity, uint32_t &r_count)
{
    r_count = 0;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs *entry = list; entry != nullptr && r_count < capacity; entry = entry->ifa_next)
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET && (entry->ifa_flags & IFF_UP) != 0 &&
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(entry->ifa_addr)->sin_addr, r_texts[r_count], 64) !=
                nullptr)
            r_count += 1;
    freeifaddrs(list);
    return true;
}
