// Bytes through the sockets: receiving into a socket's buffer and handing the bytes to its read
// requests in the order they were made, datagrams in and out, queued writes, and the dispatch of
// the event loop's readiness reports. A waiting read or write marks its socket busy: meanwhile
// its completed reads are not delivered and its closing is not announced, and the waiting
// operation reports the outcome in the result itself.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "objects/object.h"
#include "system/settings.h"
#include "system/system.h"
#include "net/socket.h"
#include "net/tls.h"
#include "net/socket_table.h"
#include "platform/event_loop.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/display_host.h"

bool ZVSocketConnect(ZVSocket *socket);
bool ZVSocketMakePeerName(const ZVPlatformSocketAddress &address, uint32_t number, ZVNameRef &r_name);

namespace
{
// The longest single wait inside a waiting read or write: after each step the loop looks again at
// the outcome, the deadline and the abort key, so a silent peer cannot hold it past its deadline
// by more than about one step.
constexpr double kWaitStep = 0.25;
constexpr uint32_t kReceiveChunk = 4096;

ZVValueRef NameValue(ZVSocket *socket) { return reinterpret_cast<ZVValueRef>(ZVNameGetString(socket->name)); }

// The format must take exactly one int. The text is built in a local array, cut at 95 characters,
// and stays valid because the error setter keeps a copy.
void SetErrorNumber(ZVSocket *socket, const char *format, int number)
{
    char text[96];
    snprintf(text, sizeof(text), format, number);
    ZVSocketSetError(socket, text);
}

// A client opened with a message has no handle while its name resolves, but it is not closed.
bool HasEnded(const ZVSocket *socket)
{
    // Any other resolve state without a handle counts as ended, a failed lookup included, so
    // waiting operations stop instead of running to their deadline.
    return socket->handle == kZVPlatformNoHandle && socket->resolve_state != kZVSocketResolving;
}

// Errors that leave the socket open: the operation is simply tried again at a later report.
// ENOTCONN is among them because a handle may be read or written before its connection is up.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ENOTCONN; }

// Room for `more` bytes after those held; false (nothing changed) when it cannot be had.
bool Reserve(ZVSocket *socket, uint32_t more)
{
    // Written as a subtraction so that the sums below, including the 4096 spare bytes, cannot wrap
    // around.
    if (more > UINT32_MAX - 4096 - socket->length)
        return false;
    if (socket->length + more <= socket->capacity)
        return true;
    // The spare bytes save a reallocation on the next receive. With 1000 bytes held and 4096 more
    // wanted the capacity becomes 9192, so another 4096 fit as long as no more than 5096 are held.
    uint32_t capacity = socket->length + more + 4096;
    uint8_t *grown = nullptr;
    if (!ZVMemoryReallocate(socket->buffer, capacity, grown))
        return false;
    socket->buffer = grown;
    socket->capacity = capacity;
    return true;
}

// Moves the remaining bytes to the front, so offsets into the buffer, such as a request's resume,
// do not survive it. The count must not exceed the length held.
void Consume(ZVSocket *socket, uint32_t count)
{
    memmove(socket->buffer, socket->buffer + count, socket->length - count);
    socket->length -= count;
}

// An empty pattern finds nothing rather than matching at the start; callers handle an empty
// terminator before they search.
const uint8_t *Find(const uint8_t *bytes, uint32_t length, const char *what, uint32_t what_length)
{
    if (what_length == 0 || what_length > length)
        return nullptr;
    for (uint32_t i = 0; i + what_length <= length; i++)
        if (bytes[i] == uint8_t(what[0]) && memcmp(bytes + i, what, what_length) == 0)
            return bytes + i;
    return nullptr;
}

bool IsLineFeed(const ZVSocketReadRequest *request)
{
    return request->terminator != nullptr && request->terminator_length == 1 && request->terminator[0] == '\n';
}

// Compares pointers only and never looks inside the request, so it can be asked about one that has
// already been freed.
bool HasRead(const ZVSocket *socket, const ZVSocketReadRequest *request)
{
    for (const ZVSocketReadRequest *entry = socket->reads; entry != nullptr; entry = entry->next)
        if (entry == request)
            return true;
    return false;
}

// Unlinks and frees the request with its message and terminator. A request no longer in the queue
// is left alone, which lets a waiting read call this even after its request was dropped by an
// error.
void RemoveRead(ZVSocket *socket, ZVSocketReadRequest *request)
{
    for (ZVSocketReadRequest **link = &socket->reads; *link != nullptr; link = &(*link)->next)
        if (*link == request)
        {
            *link = request->next;
            ZVValueRelease(request->message);
            ZVMemoryDeallocate(request->terminator);
            delete request;
            return;
        }
}

// Frees the request together with its bytes, so whatever was not yet sent is discarded.
void RemoveWrite(ZVSocket *socket, ZVSocketWriteRequest *request)
{
    for (ZVSocketWriteRequest **link = &socket->writes; *link != nullptr; link = &(*link)->next)
        if (*link == request)
        {
            *link = request->next;
            ZVValueRelease(request->message);
            ZVMemoryDeallocate(request->bytes);
            delete request;
            return;
        }
}

// The data of a completed read of `count` bytes: a carriage return that ends a read until a
// line feed (cut short by the end of the stream) is left out.
bool TakeData(ZVSocket *socket, uint32_t count, bool drop_return, ZVDataRef &r_data)
{
    // "abc\r" at the end of the stream gives 3 bytes but consumes 4. With "abc\r\n" the last byte
    // is the line feed, so all 5 are delivered, carriage return included.
    uint32_t kept = drop_return && count > 0 && socket->buffer[count - 1] == '\r' ? count - 1 : count;
    // The data is made before anything is consumed: when that fails the buffer is unchanged and
    // the read can be tried again.
    if (!ZVDataCreateWithBytes(socket->buffer, kept, r_data))
        return false;
    Consume(socket, count);
    return true;
}

// A terminator read whose terminator has not come once the buffer holds the cap fails the
// socket rather than growing without bound.
bool OverCap(ZVSocket *socket)
{
    ZVSocketReadRequest *first = socket->reads;
    return first != nullptr && first->terminator != nullptr && socket->length >= kZVSocketTerminatorReadCap;
}

// Receives one datagram and posts it to the socket's owner as sender name, data and the socket's
// own name. On a listener, a sender whose name is not yet in the table first gets a peer socket of
// its own, so that the script can answer it by name.
void ReadDatagram(ZVSocket *socket)
{
    uint32_t pending = ZVPlatformSocketPending(socket->handle);
    uint8_t *bytes = nullptr;
    // The extra byte keeps the buffer from being empty when nothing is reported pending. A
    // datagram of no bytes gives a result of 0, which is not an error and is posted with empty
    // data.
    if (!ZVMemoryAllocate(size_t(pending) + 1, bytes))
        return;
    ZVPlatformSocketAddress from;
    int64_t got = ZVPlatformSocketReceiveFrom(socket->handle, bytes, pending + 1, from);
    if (got < 0)
    {
        ZVMemoryDeallocate(bytes);
        if (WouldBlock(errno))
            return;
        SetErrorNumber(socket, "Error %d on socket", errno);
        ZVSocketClose(socket);
        return;
    }
    // Nobody has asked for datagrams yet. This one has already been taken off the handle, so it is
    // lost rather than kept for a later read.
    if (socket->message == nullptr)
    {
        ZVMemoryDeallocate(bytes);
        return;
    }
    ZVNameRef sender = nullptr;
    ZVDataRef data = nullptr;
    if (!ZVSocketMakePeerName(from, ZVPlatformSocketAddressGetPort(from), sender) ||
        !ZVDataCreateWithBytes(bytes, uint32_t(got), data))
    {
        ZVValueRelease(sender);
        ZVMemoryDeallocate(bytes);
        return;
    }
    ZVMemoryDeallocate(bytes);
    if (socket->listening)
    {
        // Names are compared without regard to case across the whole table, not just among this
        // listener's peers.
        bool known = false;
        for (uint32_t i = 0; i < ZVSocketCount && !known; i++)
            known = ZVNameIsEqualToCaseless(ZVSockets[i]->name, sender);
        if (!known)
        {
            // The peers of one listener are capped: a new sender retires the oldest idle one.
            static uint32_t s_serial = 0;
            uint32_t peers = 0;
            ZVSocket *oldest = nullptr;
            for (uint32_t i = 0; i < ZVSocketCount; i++)
            {
                ZVSocket *peer = ZVSockets[i];
                if (peer->listener != socket || peer->handle == kZVPlatformNoHandle)
                    continue;
                peers += 1;
                // Busy peers count towards the cap but are never retired, since a waiting
                // operation is still using them. If every peer is busy the new one is added beyond
                // the cap.
                if (!peer->busy && (oldest == nullptr || peer->peer_serial < oldest->peer_serial))
                    oldest = peer;
            }
            if (peers >= kZVSocketMaxDatagramPeers && oldest != nullptr)
            {
                // The handle belongs to the listener, so it is only forgotten here; closing it
                // would cut off the listener and all its other peers. With serials 1 to 256
                // present, a new sender retires serial 1 and becomes 257.
                oldest->handle = kZVPlatformNoHandle;
                oldest->length = 0;
            }
            // The peer shares the listener's handle and owner and has no message of its own: its
            // datagrams arrive through the listener and are reported with the listener's message.
            ZVSocket *peer = ZVSocketConstruct(sender, socket->owner, nullptr, true, socket->handle, false, true, false);
            if (peer != nullptr)
            {
                peer->addresses[0] = from;
                peer->address_count = 1;
                peer->listener = socket;
                peer->peer_serial = ++s_serial;
                // Failing to make or list the peer does not lose the datagram; its message is
                // still posted below.
                if (!ZVSocketTableAppend(peer))
                    ZVSocketDelete(peer);
            }
        }
    }
    ZVSocketPostMessage(socket->owner, socket->message, reinterpret_cast<ZVValueRef>(ZVNameGetString(sender)),
                        reinterpret_cast<ZVValueRef>(data), NameValue(socket));
    ZVValueRelease(sender);
    ZVValueRelease(data);
}
} // namespace

// More than a test: when it answers true it has set the request's count to the bytes to take, and
// it may put "eof" in the result. Call it just before taking the data. Asking again with the same
// buffer gives the same answer, because the search position and the occurrences seen stay in the
// request.
bool ZVSocketFirstReadIsComplete(ZVSocket *socket)
{
    ZVSocketReadRequest *request = socket->reads;
    if (request == nullptr)
        return false;
    uint32_t length = socket->length;
    // A socket that failed with an error does not complete its reads with the bytes left over; a
    // waiting read then reports the error text instead.
    bool ended = HasEnded(socket) && socket->error == nullptr;
    if (request->terminator != nullptr)
    {
        // An empty terminator asks for whatever is held now, even nothing, so it completes at
        // once.
        if (request->terminator_length == 0)
        {
            request->count = length;
            if (socket->handle == kZVPlatformNoHandle)
                ZVResultSetCString("eof");
            return true;
        }
        // A terminator that begins with the byte 4 is never searched for: such a read completes
        // only when the socket has ended, and takes all that is held.
        if (request->terminator[0] != 4)
        {
            // The search goes on where it stopped: only the first request is searched, and the
            // buffer keeps its bytes until that request completes.
            uint32_t start = request->resume;
            while (request->seen < request->occurrences)
            {
                const uint8_t *found =
                    Find(socket->buffer + start, length - start, request->terminator, request->terminator_length);
                if (found == nullptr)
                    break;
                // The next search starts after the whole match, so occurrences never overlap. For
                // the second "\n" in "ab\ncd\n" the positions are 3, then 6, and the count becomes
                // 6.
                start = uint32_t(found - socket->buffer) + request->terminator_length;
                request->seen += 1;
                request->resume = start;
            }
            if (request->seen == request->occurrences)
            {
                request->count = start;
                return true;
            }
            // A terminator cut by the end of what has come may still complete.
            uint32_t tail = request->terminator_length - 1;
            // With a two-byte terminator and 10 bytes searched in vain, the search resumes at 9,
            // so that a first half in the last byte is looked at again. It never moves back before
            // the end of the last match.
            if (length > tail && length - tail > request->resume)
                request->resume = length - tail;
        }
    }
    else if (length >= request->count)
    {
        if (request->count > 0)
            return true;
        // A count of 0 asks for whatever has come. With nothing held it waits for the first bytes
        // or for the end of the socket.
        if (length > 0)
        {
            request->count = length;
            if (socket->handle == kZVPlatformNoHandle)
                ZVResultSetCString("eof");
            return true;
        }
    }
    if (!ended)
        return false;
    // The socket has ended short of what was asked: the read gets the rest, which may be nothing.
    request->count = length;
    ZVResultSetCString("eof");
    return true;
}

// Serves the queue strictly from the front: a later read that could already be satisfied waits
// behind an incomplete first one. While a waiting operation has the socket, nothing is delivered.
void ZVSocketDeliverReads(ZVSocket *socket)
{
    if (socket->busy)
        return;
    while (socket->reads != nullptr && ZVSocketFirstReadIsComplete(socket))
    {
        ZVSocketReadRequest *request = socket->reads;
        ZVDataRef data = nullptr;
        // Without memory the request stays first and its bytes stay in the buffer for a later
        // delivery.
        if (!TakeData(socket, request->count, IsLineFeed(request) && request->count > 1, data))
            return;
        socket->reads = request->next;
        ZVSocketPostMessage(request->owner, request->message, NameValue(socket), reinterpret_cast<ZVValueRef>(data));
        ZVValueRelease(data);
        ZVValueRelease(request->message);
        ZVMemoryDeallocate(request->terminator);
        delete request;
        if (socket->length == 0 && socket->handle == kZVPlatformNoHandle)
            ZVSocketPostMessage(socket->owner, ZVNameLookupCString("socketClosed"), NameValue(socket));
    }
}

void ZVSocketHandleRead(ZVSocket *socket)
{
    if (socket->datagram)
    {
        // A peer on a shared handle never receives for itself; the listener reads the handle for
        // all of them.
        if (socket->handle != kZVPlatformNoHandle && !socket->shared)
            ReadDatagram(socket);
        return;
    }
    if (socket->listening)
    {
        ZVSocketAccept(socket);
        return;
    }
    if (socket->handle != kZVPlatformNoHandle)
    {
        // What came after the count was taken is received too: a read for what has come must
        // not get the first byte of it alone.
        uint32_t chunk = ZVPlatformSocketPending(socket->handle);
        if (chunk < kReceiveChunk)
            chunk = kReceiveChunk;
        // A secure socket always offers room for at least a full TLS record.
        if (socket->secure && chunk < kZVTlsRecordSize)
            chunk = kZVTlsRecordSize;
        if (!Reserve(socket, chunk))
        {
            ZVSocketSetError(socket, "Out of memory");
            ZVSocketClose(socket);
            return;
        }
        // Cleared so that the test below cannot mistake a value left by an earlier call for the
        // outcome of this one.
        errno = 0;
        int64_t got = ZVSocketReceiveBytes(socket, socket->buffer + socket->length, chunk);
        if (got > 0)
        {
            socket->length += uint32_t(got);
            // Only the first read's deadline moves. Steady arrivals keep a long read alive, while
            // those queued behind it keep their times.
            if (socket->reads != nullptr)
                socket->reads->deadline = ZVSystemGetCurrentTime() + ZVSocketTimeoutInterval;
            if (OverCap(socket))
            {
                SetErrorNumber(socket, "no terminator within %d bytes", int(kZVSocketTerminatorReadCap));
                ZVSocketDropReads(socket);
                ZVSocketClose(socket);
                return;
            }
        }
        else if (got < 0 && WouldBlock(errno))
        {
        }
        else
        {
            // A failed receive is an error of the socket, not the end of the connection.
            if (got < 0 && socket->error == nullptr)
                SetErrorNumber(socket, "Error %d reading socket", errno);
            ZVSocketClose(socket);
        }
    }
    // What a closed socket still holds is delivered too.
    ZVSocketDeliverReads(socket);
}

// Runs when the handle becomes writable and also directly after a write is queued. The first call
// marks the socket connected and posts its callback message, which is then released so that it is
// sent only once; after that the queued writes go out in order.
void ZVSocketHandleWrite(ZVSocket *socket)
{
    if (!socket->connected)
    {
        if (socket->message != nullptr)
        {
            ZVSocketPostMessage(socket->owner, socket->message, NameValue(socket));
            ZVValueRelease(socket->message);
            socket->message = nullptr;
        }
        socket->connected = true;
    }
    while (socket->writes != nullptr && socket->handle != kZVPlatformNoHandle)
    {
        ZVSocketWriteRequest *request = socket->writes;
        if (request->offset < request->length)
        {
            int64_t sent = ZVSocketSendBytes(socket, request->bytes + request->offset,
                                             request->length - request->offset);
            if (sent < 0)
            {
                if (WouldBlock(errno))
                    break;
                if (socket->error == nullptr)
                    SetErrorNumber(socket, "Error %d on socket", errno);
                ZVSocketClose(socket);
                return;
            }
            request->offset += uint32_t(sent);
            request->deadline = ZVSystemGetCurrentTime() + ZVSocketTimeoutInterval;
        }
        // After a partial send the rest waits for the next call. A finished write without a
        // message stays at the head, because the operation waiting on it still reads its offset
        // and removes it itself.
        if (request->offset < request->length || request->message == nullptr)
            break;
        socket->writes = request->next;
        ZVSocketPostMessage(request->owner, request->message, NameValue(socket));
        ZVValueRelease(request->message);
        ZVMemoryDeallocate(request->bytes);
        delete request;
    }
    if (socket->closing && socket->writes == nullptr && socket->handle != kZVPlatformNoHandle)
    {
        // The script closed it: it goes silently once its last write is out.
        bool busy = socket->busy;
        // Being busy is what keeps the close from being announced. The old value is put back
        // because a waiting operation may have set it.
        socket->busy = true;
        ZVSocketClose(socket);
        socket->busy = busy;
    }
}

// The event loop's report for one socket's handle.
bool ZVSocketDispatchReady(ZVPlatformHandle, uint32_t conditions, void *context)
{
    ZVSocket *socket = static_cast<ZVSocket *>(context);
    // Remembered because the handlers may replace or end the watch. The answer is true only if the
    // same watch is still in place afterwards. The socket is read again at that point, so closing
    // it must not free it.
    uint32_t watch = socket->watch;
    if (socket->handle == kZVPlatformNoHandle)
        return false;
    if (socket->listening || socket->datagram)
        ZVSocketHandleRead(socket);
    else if (!socket->connected)
    {
        // A failed non-blocking connection leaves its error on the handle, so this is looked at
        // before being writable is taken for success.
        int error = ZVPlatformSocketTakeError(socket->handle);
        if (error != 0)
        {
            // The next address, when the name gave more than one.
            if (socket->address_next < socket->address_count)
                ZVSocketConnect(socket);
            else
            {
                SetErrorNumber(socket, "Error %d on socket", error);
                ZVSocketClose(socket);
            }
        }
        else if ((conditions & kZVEventLoopWritable) != 0)
        {
            // Writing comes first because it marks the socket connected and sends what was queued
            // during the connection; then anything that has already arrived is read.
            ZVSocketHandleWrite(socket);
            ZVSocketHandleRead(socket);
            ZVSocketUpdateEvents(socket);
        }
    }
    else if (ZVSocketTlsPending(socket) && !ZVSocketTlsConnect(socket))
        ZVSocketClose(socket);
    else
    {
        if ((conditions & kZVEventLoopReadable) != 0)
            ZVSocketHandleRead(socket);
        // The read just before may have closed the socket, so the handle is tested again.
        if ((conditions & kZVEventLoopWritable) != 0 && socket->handle != kZVPlatformNoHandle)
            ZVSocketHandleWrite(socket);
        ZVSocketUpdateEvents(socket);
    }
    return socket->watch == watch && watch != 0;
}

void ZVSocketReadUntil(ZVSocket *socket, ZVExecContext &ctxt, uint32_t count, uint32_t occurrences,
                       const char *terminator, uint32_t terminator_length, ZVNameRef message, ZVDataRef &r_data)
{
    r_data = nullptr;
    // Datagram sockets have no read queue. The read only records which message and object later
    // datagrams are reported to, replacing the earlier ones; count and terminator are ignored.
    if (socket->datagram)
    {
        ZVValueRelease(socket->message);
        socket->message = ZVValueRetain(message);
        socket->owner = ZVObjectFrom(ctxt.object);
        return;
    }
    ZVSocketReadRequest *request = new (std::nothrow) ZVSocketReadRequest();
    if (request == nullptr)
        return;
    // One byte beyond the length is copied, so the caller's terminator must be readable that far.
    // It also gives an empty terminator a block of its own: a pointer that is not null is what
    // marks a terminator read.
    if (terminator != nullptr &&
        !ZVMemoryAllocateCopy(terminator, terminator_length + 1, request->terminator))
    {
        delete request;
        return;
    }
    request->terminator_length = terminator_length;
    request->occurrences = occurrences > 0 ? occurrences : 1;
    request->count = count;
    request->owner = ZVObjectFrom(ctxt.object);
    request->message = message != nullptr ? ZVValueRetain(message) : nullptr;
    request->deadline = ZVSystemGetCurrentTime() + ZVSocketTimeoutInterval;
    ZVSocketReadRequest **link = &socket->reads;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = request;
    ZVSocketUpdateEvents(socket);
    if (socket->listening)
    {
        ZVResultSetCString("can't read from this socket");
        return;
    }
    if (message != nullptr)
    {
        // Bytes already held may satisfy the read at once. Completing it can leave "eof" in the
        // result, which is cleared because the outcome belongs in the message.
        ZVSocketDeliverReads(socket);
        ZVExecContextClearResult(ctxt);
        return;
    }
    // From here on, events handled during a wait fill the buffer but deliver nothing, so this loop
    // alone takes the data for its request.
    socket->busy = true;
    bool aborted = ZVTheDisplayHost.Get().Wait(0, false, true);
    const char *outcome = aborted ? "interrupted" : nullptr;
    while (outcome == nullptr)
    {
        // Another read may have been queued first; only the first is served.
        if (socket->reads == request && ZVSocketFirstReadIsComplete(socket))
        {
            ZVDataRef data = nullptr;
            if (TakeData(socket, request->count, IsLineFeed(request), data))
                r_data = data;
            break;
        }
        // The order matters: an error or a drop may have freed the request, so its deadline is
        // read only once it is known to be in the queue still.
        if (socket->error != nullptr)
            outcome = socket->error;
        else if (HasEnded(socket) || !HasRead(socket, request))
            outcome = "eof";
        else if (request->deadline < ZVSystemGetCurrentTime())
            outcome = "timeout";
        else if (ZVTheDisplayHost.Get().Wait(kWaitStep, false, true) || ZVTheDisplayHost.Get().CheckAbortKey())
            outcome = "interrupted";
    }
    if (outcome != nullptr)
        ZVResultSetCString(outcome);
    // Taking the data does not unlink the request, so every way out of the loop ends here. After a
    // timeout or an abort the bytes received so far stay in the buffer for the next read.
    RemoveRead(socket, request);
    socket->busy = false;
}

void ZVSocketWrite(ZVSocket *socket, const uint8_t *bytes, uint32_t length, ZVObject *owner, ZVNameRef message)
{
    if (socket->datagram)
    {
        ZVPlatformSocketSetBroadcast(socket->handle, ZVAllowDatagramBroadcasts);
        int64_t sent = -1;
        // A peer sends through its listener's handle and must name its address each time; any
        // other datagram socket sends on its own handle without one.
        if (socket->handle != kZVPlatformNoHandle)
            sent = socket->shared ? ZVPlatformSocketSendTo(socket->handle, bytes, length, socket->addresses[0])
                                  : ZVPlatformSocketSend(socket->handle, bytes, length);
        if (sent < 0)
        {
            ZVResultSetCString("error sending datagram");
            return;
        }
        if (message != nullptr)
            ZVSocketPostMessage(owner, message, NameValue(socket));
        return;
    }
    uint8_t *copy = nullptr;
    // A write of no bytes has no block. Its request is complete from the start and never reaches
    // the send call.
    if (length > 0 && !ZVMemoryAllocateCopy(bytes, length, copy))
    {
        ZVResultSetCString("Out of memory");
        return;
    }
    ZVSocketWriteAndRelease(socket, copy, length, owner, message);
}

// Takes over the block whatever happens: it is freed after a datagram is sent, when no request can
// be made, or with the request that carries it. The caller must not touch it again.
void ZVSocketWriteAndRelease(ZVSocket *socket, uint8_t *bytes, uint32_t length, ZVObject *owner, ZVNameRef message)
{
    if (socket->datagram)
    {
        ZVSocketWrite(socket, bytes, length, owner, message);
        ZVMemoryDeallocate(bytes);
        return;
    }
    ZVSocketWriteRequest *request = new (std::nothrow) ZVSocketWriteRequest();
    if (request == nullptr)
    {
        ZVMemoryDeallocate(bytes);
        ZVResultSetCString("Out of memory");
        return;
    }
    request->bytes = bytes;
    request->length = length;
    request->owner = owner;
    request->message = message != nullptr ? ZVValueRetain(message) : nullptr;
    request->deadline = ZVSystemGetCurrentTime() + ZVSocketTimeoutInterval;
    ZVSocketWriteRequest **link = &socket->writes;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = request;
    ZVSocketUpdateEvents(socket);
    if (message != nullptr)
    {
        // Before the connection is up the request just stays queued; the report that the handle is
        // writable sends it.
        if (socket->connected)
        {
            ZVSocketHandleWrite(socket);
            ZVSocketUpdateEvents(socket);
        }
        return;
    }
    socket->busy = true;
    if (socket->connected)
        ZVSocketHandleWrite(socket);
    const char *outcome = nullptr;
    for (;;)
    {
        // The error and end tests come before anything that reads the request, since a close frees
        // the queued writes.
        if (socket->error != nullptr)
            outcome = socket->error;
        else if (HasEnded(socket))
            outcome = "socket closed";
        else if (request->deadline < ZVSystemGetCurrentTime())
            outcome = "timeout";
        else if (socket->writes == request && request->offset == request->length)
            break;
        else
        {
            ZVSocketUpdateEvents(socket);
            if (ZVTheDisplayHost.Get().Wait(kWaitStep, false, true) || ZVTheDisplayHost.Get().CheckAbortKey())
                outcome = "interrupted";
        }
        if (outcome != nullptr)
            break;
    }
    if (outcome != nullptr)
        ZVResultSetCString(outcome);
    // A closed handle took its writes with it.
    if (!HasEnded(socket))
        RemoveWrite(socket, request);
    socket->busy = false;
    // A closing socket whose last write this was goes now.
    if (socket->handle != kZVPlatformNoHandle && socket->connected)
    {
        ZVSocketHandleWrite(socket);
        ZVSocketUpdateEvents(socket);
    }
}
