// Host names to addresses and back. Each lookup runs on a thread of its own and hands its
// answer to the engine thread through the notification queue; the waiting form lets the engine's
// wait run meanwhile and gives up at the socket time-out or when the user aborts. Socket names
// are "host", "host:port" or "[IPv6 address]:port", each optionally followed by "|" and a suffix
// that only names the connection.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "platform/socket.h"

// A lookup's answer on the engine thread: every address of the host (none on failure).
typedef void (*ZVResolveCallback)(void *context, bool success, const ZVPlatformSocketAddress *addresses,
                                  uint32_t count);

// The host and port of a socket name (port 80 when none is given). A port is a number from 1 to
// 65535 or a service name of the table; any other port sets the result to "not a valid port".
bool ZVSocketNameParse(ZVStringRef name, char *&r_host, uint16_t &r_port);
// The host part alone: the text before "|", and of that the part before the port.
bool ZVSocketNameGetHost(ZVStringRef name, char *&r_host);
// The port of a service name of the table, exactly as written.
bool ZVServiceNameToPort(const char *name, uint16_t &r_port);

// Starts a background lookup; false when it could not start (the callback is then not called).
// Once started, the callback is called once (as a failure when the engine closes first), unless
// the notification queue is already gone.
bool ZVResolveHostAsync(const char *host, ZVResolveCallback callback, void *context);
// Waits for the addresses; false when the host does not resolve, the socket time-out passes or
// the user aborts (r_aborted).
bool ZVResolveHostSync(const char *host, ZVPlatformSocketAddress *r_addresses, uint32_t capacity, uint32_t &r_count,
                       bool &r_aborted);
// The host name of an address by reverse lookup, waited for in the same way.
bool ZVResolveAddressSync(const ZVPlatformSocketAddress &address, char (&r_name)[1025]);
