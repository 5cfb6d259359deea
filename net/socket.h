// Sockets for scripts: TCP clients and listeners and UDP datagram sockets, known by their names
// in the one socket table (net/socket_table.h). Everything runs on the engine thread: handles are
// non-blocking and each one is watched by the engine's event loop for the conditions its state
// asks for (readable while a read waits or it listens, writable while a write waits or it
// connects). An operation either queues its work and reports with a message to an object when
// it is done, or waits inside the operation, letting the engine's wait run, until the work is
// done, its deadline passes, the socket fails or the user aborts.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "platform/socket.h"

class ZVObject;
struct ZVParameter;
struct ZVExecContext;

struct ZVTlsSession;

// A queued read: a count of bytes, or everything up to and including a terminator.
struct ZVSocketReadRequest
{
    ZVSocketReadRequest *next = nullptr;
    uint32_t count = 0;          // for a terminator read, the bytes to deliver once complete
    char *terminator = nullptr;  // owned; none for a count read
    uint32_t terminator_length = 0;
    uint32_t occurrences = 1;    // a terminator read ends at this occurrence of the terminator
    uint32_t seen = 0;           // occurrences found so far while the request is first
    uint32_t resume = 0;         // where the search for the next one goes on
    double deadline = 0;         // renewed whenever bytes arrive while it is first
    ZVObject *owner = nullptr;
    ZVNameRef message = nullptr; // owned; none for a waiting read
};

// A queued write: its bytes are sent from the offset on.
struct ZVSocketWriteRequest
{
    ZVSocketWriteRequest *next = nullptr;
    double deadline = 0; // renewed after each successful send
    ZVObject *owner = nullptr;
    ZVNameRef message = nullptr; // owned
    uint8_t *bytes = nullptr;    // owned
    uint32_t length = 0;
    uint32_t offset = 0;
};

enum ZVSocketResolveState : int32_t
{
    kZVSocketResolveNone = 0,
    kZVSocketResolving = 1,
    kZVSocketConnectStarted = 2,
    kZVSocketClosedWhileResolving = 3,
    kZVSocketResolveFailed = 4,
};

// The addresses a client tries in turn until one connects.
constexpr uint32_t kZVSocketMaxAddresses = 16;

struct ZVSocket
{
    ZVNameRef name = nullptr; // owned
    bool closing = false;     // the script asked for the close; never cleared
    bool busy = false;        // a waiting read or write is on this socket
    bool datagram = false;
    bool listening = false;
    bool connected = false;   // usable for writes
    bool shared = false;      // a datagram peer on its listener's handle
    bool secure = false;
    bool verify = false;
    bool tls_server = false;  // accepted by a secure listener: the server's side of the handshake
    int32_t resolve_state = kZVSocketResolveNone;
    ZVObject *owner = nullptr;    // not retained: the object closes its sockets when it goes
    ZVNameRef message = nullptr;  // owned; the socket's callback message
    ZVSocketReadRequest *reads = nullptr;   // oldest first
    ZVSocketWriteRequest *writes = nullptr; // oldest first
    uint8_t *buffer = nullptr;    // received and not yet consumed
    uint32_t capacity = 0;
    uint32_t length = 0;
    char *error = nullptr;        // owned; set just before an error closes the socket
    double connect_deadline = 0;
    ZVPlatformHandle handle = kZVPlatformNoHandle;
    ZVNameRef verification_host = nullptr; // owned
    ZVTlsSession *tls = nullptr;           // owned; a secure socket's session once started
    // The event loop's watch of the handle and the conditions it watches for.
    uint32_t watch = 0;
    uint32_t watched = 0;
    // A client's resolved addresses, tried in turn; a datagram peer's own address.
    ZVPlatformSocketAddress addresses[kZVSocketMaxAddresses];
    uint32_t address_count = 0;
    uint32_t address_next = 0;
    // A datagram peer's listener (for the peer cap); none otherwise.
    ZVSocket *listener = nullptr;
    uint32_t peer_serial = 0;
    // Names the socket for a background lookup that may answer after it is gone.
    uint32_t serial = 0;
};

// The settings the sockets read; the timeout interval is the engine's (engine/engine.h).
extern ZVStringRef ZVDefaultNetworkInterface; // owned; none when unset
extern bool ZVAllowDatagramBroadcasts;
// The most bytes a read until a terminator holds before it fails; the most datagram peers one
// listener keeps (the oldest goes first).
constexpr uint32_t kZVSocketTerminatorReadCap = 16u * 1024 * 1024;
constexpr uint32_t kZVSocketMaxDatagramPeers = 256;

// For the script layer; a failing operation puts its text in the result and returns nothing.
// A client socket: without a message the name is resolved and the connection started before it
// returns; with one the lookup runs in the background. The caller appends it to the table.
ZVSocket *ZVSocketOpen(ZVNameRef name, bool datagram, ZVObject *owner, ZVNameRef message, bool secure, bool verify,
                       ZVNameRef host);
// A listener on every interface.
ZVSocket *ZVSocketListen(uint16_t port, ZVObject *owner, ZVNameRef message, bool datagram, bool secure);
void ZVSocketRequestClose(ZVSocket *socket);
// Queues a read of the count of bytes, or up to the occurrence of the terminator; without a
// message it waits and answers the bytes (r_data none when nothing).
void ZVSocketReadUntil(ZVSocket *socket, ZVExecContext &ctxt, uint32_t count, uint32_t occurrences,
                       const char *terminator, uint32_t terminator_length, ZVNameRef message, ZVDataRef &r_data);
// Sends or queues the bytes; without a message it waits until they are sent.
void ZVSocketWrite(ZVSocket *socket, const uint8_t *bytes, uint32_t length, ZVObject *owner, ZVNameRef message);
// The same with a block of the memory allocator that the write takes over, so that a large write
// is not held twice.
void ZVSocketWriteAndRelease(ZVSocket *socket, uint8_t *bytes, uint32_t length, ZVObject *owner, ZVNameRef message);

// For the socket paths and the table.
ZVSocket *ZVSocketConstruct(ZVNameRef name, ZVObject *owner, ZVNameRef message, bool datagram,
                            ZVPlatformHandle handle, bool listening, bool shared, bool secure);
void ZVSocketAccept(ZVSocket *listener);
// Closes the handle and tells the owner ("socketError" with the error text, else "socketClosed"
// once no byte is left).
void ZVSocketClose(ZVSocket *socket);
void ZVSocketUpdateEvents(ZVSocket *socket);
void ZVSocketDropReads(ZVSocket *socket);
void ZVSocketHandleRead(ZVSocket *socket);
void ZVSocketHandleWrite(ZVSocket *socket);
void ZVSocketDeliverReads(ZVSocket *socket);
bool ZVSocketFirstReadIsComplete(ZVSocket *socket);
void ZVSocketDelete(ZVSocket *socket);
// Sets the error text (a copy) that a close reports.
void ZVSocketSetError(ZVSocket *socket, const char *text);
// A parameter chain of up to three values (the first none ends it); false when it cannot be made.
bool ZVSocketMakeParameters(ZVValueRef first, ZVValueRef second, ZVValueRef third, ZVParameter *&r_chain);
// Queues a message to the object at once, with up to three values as its parameters.
void ZVSocketPostMessage(ZVObject *target, ZVNameRef message, ZVValueRef first, ZVValueRef second = nullptr,
                         ZVValueRef third = nullptr);
