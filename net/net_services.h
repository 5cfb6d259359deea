// What the engine core needs of sockets, the security library and externals: the socket table
// (net/socket_table.h keeps it) and a table of services the security and externals layers fill
// when they start; until then there is nothing to load and nothing to unload, and every entry
// answers cleanly.
#pragma once

#include <cstdint>

#include "foundation/types.h"

struct ZVSocket; // net/socket.h

// The socket table, in opening order.
extern ZVSocket **ZVSockets;
extern uint16_t ZVSocketCount;

struct ZVNetServices
{
    void (*security_mark_unloaded)();
    void (*security_finalize)();
    bool (*security_load_library)();
    void (*externals_unload_all)();
};

// Installs a layer's table: every entry it leaves empty keeps its default. None restores all
// defaults.
void ZVNetServicesInstall(const ZVNetServices *services);

// The sweep the engine's wait runs on every pass: removes the sockets that are done with, sends
// "socketTimeout" for each passed deadline, and answers the earliest deadline still ahead (at
// most a minute from now), which the wait sleeps no longer than.
double ZVCleanupSockets(double now);
// Deletes every socket, last first, and frees the table (engine close).
void ZVSocketsDeleteAll();
void ZVSecurityMarkUnloaded();
void ZVSecurityFinalize();
// Asks the mode hook first; loads nothing when it refuses.
bool ZVSecurityLoadLibrary();
void ZVExternalsUnloadAll();
