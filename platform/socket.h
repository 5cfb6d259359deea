// Network sockets as the engine's socket layer uses them: non-blocking, close-on-exec BSD
// sockets over IPv4 and IPv6, name resolution through getaddrinfo and getnameinfo, and the
// machine's host name and interface addresses. A handle is a plain descriptor, so the event
// loop can watch it.
//
// Success is a bool; a failure leaves errno set (the resolver's own codes are mapped to errno
// values where they have one).
#pragma once

#include <cstdint>

#include "platform/file.h"

// One socket address of either family, copied by value.
struct ZVPlatformSocketAddress
{
    alignas(8) uint8_t bytes[128]; // a sockaddr_storage
    uint32_t length = 0;
};

// The port of an address, and a copy of it with another port.
uint16_t ZVPlatformSocketAddressGetPort(const ZVPlatformSocketAddress &address);
void ZVPlatformSocketAddressSetPort(ZVPlatformSocketAddress &x_address, uint16_t port);
bool ZVPlatformSocketAddressIsIPv6(const ZVPlatformSocketAddress &address);
// The numeric text of the address alone ("127.0.0.1", "::1"; an IPv4 address mapped into IPv6
// reads as IPv4). At most 63 characters.
bool ZVPlatformSocketAddressToText(const ZVPlatformSocketAddress &address, char (&r_text)[64]);
// A numeric address text of either family, with the port.
bool ZVPlatformSocketAddressFromText(const char *text, uint16_t port, ZVPlatformSocketAddress &r_address);

// A new socket of the address's family (IPv4 when the family is 0), stream or datagram.
bool ZVPlatformSocketCreate(bool ipv6, bool datagram, ZVPlatformHandle &r_handle);
void ZVPlatformSocketClose(ZVPlatformHandle handle);
// Starts a connection; true when it is under way or made (EINPROGRESS is not a failure).
bool ZVPlatformSocketConnect(ZVPlatformHandle handle, const ZVPlatformSocketAddress &address);
// The error of a connection attempt once the socket polls writable: 0 when it is made.
int ZVPlatformSocketTakeError(ZVPlatformHandle handle);
bool ZVPlatformSocketBind(ZVPlatformHandle handle, const ZVPlatformSocketAddress &address);
// Binds to every interface on the port and, for a stream socket, listens. An IPv6 socket takes
// IPv4 peers too.
bool ZVPlatformSocketListen(ZVPlatformHandle handle, bool ipv6, bool datagram, uint16_t port);
// One waiting connection, non-blocking; false with EAGAIN when none waits.
bool ZVPlatformSocketAccept(ZVPlatformHandle handle, ZVPlatformHandle &r_connection,
                            ZVPlatformSocketAddress &r_peer);
// The bytes waiting to be read (the size of the next datagram, for a datagram socket).
uint32_t ZVPlatformSocketPending(ZVPlatformHandle handle);
// Bytes moved, 0 at the end of a stream, -1 on failure (EAGAIN when nothing can move now).
int64_t ZVPlatformSocketReceive(ZVPlatformHandle handle, void *buffer, uint32_t length);
int64_t ZVPlatformSocketSend(ZVPlatformHandle handle, const void *bytes, uint32_t length);
int64_t ZVPlatformSocketReceiveFrom(ZVPlatformHandle handle, void *buffer, uint32_t length,
                                    ZVPlatformSocketAddress &r_from);
int64_t ZVPlatformSocketSendTo(ZVPlatformHandle handle, const void *bytes, uint32_t length,
                               const ZVPlatformSocketAddress &to);
bool ZVPlatformSocketSetBroadcast(ZVPlatformHandle handle, bool allow);
bool ZVPlatformSocketGetLocalAddress(ZVPlatformHandle handle, ZVPlatformSocketAddress &r_address);
bool ZVPlatformSocketGetPeerAddress(ZVPlatformHandle handle, ZVPlatformSocketAddress &r_address);

// Every address of the host for stream sockets, in the resolver's order, both families (at
// most `capacity`, repeats left out); false when the host does not resolve. Blocks: the socket
// layer calls it on a thread of its own.
bool ZVPlatformResolveHost(const char *host, ZVPlatformSocketAddress *r_addresses, uint32_t capacity,
                           uint32_t &r_count);
// The host name of the address by reverse lookup; false when it has none.
bool ZVPlatformResolveAddress(const ZVPlatformSocketAddress &address, char (&r_name)[1025]);
// The machine's host name (at most 64 characters).
bool ZVPlatformGetHostName(char (&r_name)[65]);
// The address of the first interface that is up, not the loopback and IPv4; false when none is.
bool ZVPlatformGetLocalInterfaceAddress(char (&r_text)[64]);
// The IPv4 addresses of the interfaces that are up, in the system's order (at most `capacity`).
bool ZVPlatformGetInterfaceAddresses(char (*r_texts)[64], uint32_t capacity, uint32_t &r_count);
