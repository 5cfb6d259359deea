// What the engine core needs of sockets, the security library and externals. The network layer
// fills the table when it starts; until then there are no sockets, nothing to load and nothing to
// unload, and every entry answers cleanly.
#pragma once

#include <cstdint>

#include "foundation/types.h"

struct ZVSocketWriteRequest;

// One open socket as the system's poll and the engine close see it.
struct ZVSocket
{
    int handle;
    bool connected;
    bool listening;
    bool datagram;
    bool closing;
    bool closed;
    bool pending_read; // set in place of a window message when there is no user interface
    bool activity;     // cleared by the poll
    ZVSocketWriteRequest *write_queue;
    ZVStringRef error; // owned; none when the socket has no error
};

// The socket table, in opening order.
extern ZVSocket **ZVSockets;
extern uint16_t ZVSocketCount;

struct ZVNetServices
{
    // Closes the handle, then sends "socketError" with the error text or "socketClosed".
    void (*socket_close)(ZVSocket *socket);
    void (*socket_handle_read)(ZVSocket *socket);
    void (*socket_handle_write)(ZVSocket *socket);
    // Closes and frees one socket.
    void (*socket_destruct)(ZVSocket *socket);
    void (*security_mark_unloaded)();
    void (*security_finalize)();
    bool (*security_load_library)();
    void (*externals_unload_all)();
};

// Installs a layer's table: every entry it leaves empty keeps its default. None restores all
// defaults.
void ZVNetServicesInstall(const ZVNetServices *services);

void ZVSocketClose(ZVSocket *socket);
void ZVSocketHandleRead(ZVSocket *socket);
void ZVSocketHandleWrite(ZVSocket *socket);
void ZVSocketDestruct(ZVSocket *socket);
// Deletes every socket, last first, and frees the table (engine close).
void ZVSocketsDeleteAll();
void ZVSecurityMarkUnloaded();
void ZVSecurityFinalize();
// Asks the mode hook first; loads nothing when it refuses.
bool ZVSecurityLoadLibrary();
void ZVExternalsUnloadAll();
