// What the engine core needs of sockets, the security library and externals: the socket table
// (net/socket_table.h keeps it), and the security library's life, which in this build never
// loads: the mode refuses it, so there are no ciphers and no secure sockets to set up or free.
#pragma once

#include <cstdint>

#include "foundation/types.h"

struct ZVSocket; // net/socket.h

// The socket table, in opening order.
extern ZVSocket **ZVSockets;
extern uint16_t ZVSocketCount;

// The sweep the engine's wait runs on every pass: removes the sockets that are done with, sends
// "socketTimeout" for each passed deadline, and answers the earliest deadline still ahead (at
// most a minute from now), which the wait sleeps no longer than.
double ZVCleanupSockets(double now);
// Deletes every socket, last first, and frees the table (engine close).
void ZVSocketsDeleteAll();
// The security library at engine open and close: nothing was loaded, so nothing is done.
void ZVSecurityMarkUnloaded();
void ZVSecurityFinalize();
// Asks the mode hook first; loads nothing when it refuses, and there is no library to load.
bool ZVSecurityLoadLibrary();
// Nothing to unload at engine close: an external's module stays loaded for the life of the
// process, and ZVExternalCacheClear forgets the externals.
void ZVExternalsUnloadAll();
