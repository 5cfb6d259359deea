// The life of a socket: opening and connecting (trying each resolved address in turn), listening
// and accepting, the conditions the event loop watches for, closing and deletion. Reads, writes
// and the readiness dispatch are in net/socket_io.cpp.
//
// A client opened with a message has no handle while its name resolves in the background: the
// handle is made for the family of the address it connects to.
#include "net/socket.h"
#include "net/tls.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "display/display.h"
#include "foundation/foundation.h"
#include "objects/object.h"
#include "system/settings.h"
#include "system/system.h"
#include "net/net_services.h"
#include "net/resolve.h"
#include "net/socket_table.h"
#include "platform/event_loop.h"
#include "script/exec_context.h"
#include "script/parameter.h"

ZVStringRef ZVDefaultNetworkInterface = nullptr;
bool ZVAllowDatagramBroadcasts = false;

bool ZVSocketDispatchReady(ZVPlatformHandle handle, uint32_t conditions, void *context);

namespace
{
void Unwatch(ZVSocket *socket)
{
    ZVEventLoopUnwatch(socket->watch);
    socket->watch = 0;
    socket->watched = 0;
}

void DeleteWrites(ZVSocket *socket)
{
    while (socket->writes != nullptr)
    {
        ZVSocketWriteRequest *request = socket->writes;
        socket->writes = request->next;
        ZVValueRelease(request->message);
        ZVMemoryDeallocate(request->bytes);
        delete request;
    }
}

void CloseHandle(ZVSocket *socket)
{
    DeleteWrites(socket);
    Unwatch(socket);
    ZVSocketTlsShutdown(socket);
    if (!socket->shared && socket->handle != kZVPlatformNoHandle)
    {
        ZVPlatformSocketClose(socket->handle);
        // The datagram peers on this handle lose it with their listener: the number may be
        // given to another descriptor next.
        for (uint32_t i = 0; i < ZVSocketCount; i++)
            if (ZVSockets[i]->shared && ZVSockets[i]->listener == socket)
                ZVSockets[i]->handle = kZVPlatformNoHandle;
    }
    socket->handle = kZVPlatformNoHandle;
}

// Binds to the default network interface when one is set (IPv4 connections only: the setting
// is a dotted IPv4 address).
bool BindDefaultInterface(ZVSocket *socket, const ZVPlatformSocketAddress &target)
{
    if (ZVDefaultNetworkInterface == nullptr || ZVPlatformSocketAddressIsIPv6(target))
        return true;
    char *text = nullptr;
    ZVPlatformSocketAddress local;
    bool resolved = ZVStringConvertToCString(ZVDefaultNetworkInterface, text) &&
                    ZVPlatformSocketAddressFromText(text, 0, local);
    ZVMemoryDeallocate(text);
    if (!resolved)
    {
        ZVSocketSetError(socket, "can't resolve network interface");
        return false;
    }
    if (!ZVPlatformSocketBind(socket->handle, local))
    {
        ZVSocketSetError(socket, "can't bind to network interface address");
        return false;
    }
    return true;
}
} // namespace

void ZVSocketSetError(ZVSocket *socket, const char *text)
{
    char *copy = nullptr;
    if (!ZVMemoryAllocateCopy(text, strlen(text) + 1, copy))
        return;
    ZVMemoryDeallocate(socket->error);
    socket->error = copy;
}

bool ZVSocketMakeParameters(ZVValueRef first, ZVValueRef second, ZVValueRef third, ZVParameter *&r_chain)
{
    ZVValueRef values[3] = {first, second, third};
    ZVParameter *chain = nullptr, *last = nullptr;
    for (ZVValueRef value : values)
    {
        if (value == nullptr)
            break;
        ZVParameter *parameter = nullptr;
        if (!ZVParameterCreate(parameter))
        {
            ZVParameterDeleteChain(chain);
            return false;
        }
        ZVParameterSetValue(parameter, value);
        if (last == nullptr)
            chain = parameter;
        else
            last->next = parameter;
        last = parameter;
    }
    r_chain = chain;
    return true;
}

void ZVSocketPostMessage(ZVObject *target, ZVNameRef message, ZVValueRef first, ZVValueRef second, ZVValueRef third)
{
    ZVParameter *chain = nullptr;
    if (target == nullptr || message == nullptr || ZVDisplayCurrent == nullptr ||
        !ZVSocketMakeParameters(first, second, third, chain))
        return;
    ZVDisplayCurrent->AddMessageFromThread(target, message, ZVSystemGetCurrentTime(), chain);
}

ZVSocket *ZVSocketConstruct(ZVNameRef name, ZVObject *owner, ZVNameRef message, bool datagram,
                            ZVPlatformHandle handle, bool listening, bool shared, bool secure)
{
    ZVSocket *socket = new (std::nothrow) ZVSocket();
    if (socket == nullptr)
        return nullptr;
    socket->name = ZVValueRetain(name);
    socket->owner = owner;
    socket->message = message != nullptr && !ZVStringIsEmpty(ZVNameGetString(message)) ? ZVValueRetain(message)
                                                                                       : nullptr;
    socket->datagram = datagram;
    socket->connected = datagram;
    socket->handle = handle;
    socket->listening = listening;
    socket->shared = shared;
    socket->secure = secure;
    socket->connect_deadline = ZVSystemGetCurrentTime() + ZVSocketTimeoutInterval;
    socket->verification_host = ZVValueRetain(ZVEmptyName);
    static uint32_t s_serial = 0;
    socket->serial = ++s_serial;
    return socket;
}

void ZVSocketUpdateEvents(ZVSocket *socket)
{
    if (socket->handle == kZVPlatformNoHandle || socket->shared)
    {
        Unwatch(socket);
        return;
    }
    uint32_t conditions = 0;
    if (!socket->connected)
        conditions = kZVEventLoopWritable;
    else
    {
        if (!socket->closing && (socket->reads != nullptr || socket->listening || socket->datagram))
            conditions |= kZVEventLoopReadable;
        if (socket->writes != nullptr)
            conditions |= kZVEventLoopWritable;
        if (socket->handle != kZVPlatformNoHandle && !socket->closing)
            conditions |= ZVSocketTlsConditions(socket);
    }
    if (socket->watch != 0 && socket->watched == conditions)
        return;
    Unwatch(socket);
    uint32_t watch = 0;
    if (ZVEventLoopWatch(socket->handle, conditions, ZVSocketDispatchReady, socket, watch))
    {
        socket->watch = watch;
        socket->watched = conditions;
    }
}

void ZVSocketDropReads(ZVSocket *socket)
{
    while (socket->reads != nullptr)
    {
        ZVSocketReadRequest *request = socket->reads;
        socket->reads = request->next;
        ZVValueRelease(request->message);
        ZVMemoryDeallocate(request->terminator);
        delete request;
    }
    socket->length = 0;
}

void ZVSocketClose(ZVSocket *socket)
{
    CloseHandle(socket);
    if (socket->busy)
        return;
    ZVValueRef name = reinterpret_cast<ZVValueRef>(ZVNameGetString(socket->name));
    if (socket->error != nullptr)
    {
        ZVStringRef text = nullptr;
        if (ZVStringCreateWithCString(socket->error, text))
            ZVSocketPostMessage(socket->owner, ZVNameLookupCString("socketError"), name,
                                reinterpret_cast<ZVValueRef>(text));
        ZVValueRelease(text);
    }
    else if (socket->length == 0)
        ZVSocketPostMessage(socket->owner, ZVNameLookupCString("socketClosed"), name);
}

void ZVSocketRequestClose(ZVSocket *socket)
{
    ZVSocketDropReads(socket);
    if (socket->writes == nullptr)
        CloseHandle(socket);
    socket->closing = true;
    ZVSocketUpdateEvents(socket);
}

void ZVSocketDelete(ZVSocket *socket)
{
    if (socket == nullptr)
        return;
    ZVSocketDropReads(socket);
    CloseHandle(socket);
    ZVValueRelease(socket->name);
    ZVValueRelease(socket->message);
    ZVValueRelease(socket->verification_host);
    ZVMemoryDeallocate(socket->buffer);
    ZVMemoryDeallocate(socket->error);
    delete socket;
}

// Connects to the next address not yet tried, making a handle of its family. False (the error
// text set, the socket closed) when no address is left or the attempt fails at once.
bool ZVSocketConnect(ZVSocket *socket)
{
    socket->resolve_state = kZVSocketConnectStarted;
    while (socket->address_next < socket->address_count)
    {
        const ZVPlatformSocketAddress &address = socket->addresses[socket->address_next++];
        if (socket->handle != kZVPlatformNoHandle)
            CloseHandle(socket);
        ZVPlatformHandle handle;
        if (!ZVPlatformSocketCreate(ZVPlatformSocketAddressIsIPv6(address), socket->datagram, handle))
            continue;
        socket->handle = handle;
        if (!BindDefaultInterface(socket, address))
        {
            ZVSocketClose(socket);
            return false;
        }
        ZVSocketUpdateEvents(socket);
        if (ZVPlatformSocketConnect(handle, address))
            return true;
    }
    if (socket->error == nullptr)
        ZVSocketSetError(socket, "can't connect to host");
    ZVSocketClose(socket);
    return false;
}

namespace
{
// The background lookup of a client opened with a message names its socket by the socket's
// serial number: the socket may be gone by the time the lookup answers.
struct PendingLookup
{
    uint32_t serial;
};

ZVSocket *SocketWithSerial(uint32_t serial)
{
    for (uint32_t i = 0; i < ZVSocketCount; i++)
        if (ZVSockets[i]->serial == serial)
            return ZVSockets[i];
    return nullptr;
}

void ResolveDone(void *context, bool success, const ZVPlatformSocketAddress *addresses, uint32_t count)
{
    PendingLookup *pending = static_cast<PendingLookup *>(context);
    ZVSocket *socket = SocketWithSerial(pending->serial);
    delete pending;
    if (socket == nullptr || socket->resolve_state != kZVSocketResolving)
        return;
    if (socket->closing)
    {
        socket->resolve_state = kZVSocketClosedWhileResolving;
        return;
    }
    if (!success || count == 0)
    {
        socket->resolve_state = kZVSocketResolveFailed;
        ZVSocketSetError(socket, "can't resolve hostname");
        ZVSocketClose(socket);
        return;
    }
    uint16_t port = ZVPlatformSocketAddressGetPort(socket->addresses[0]);
    socket->address_count = 0;
    for (uint32_t i = 0; i < count && i < kZVSocketMaxAddresses; i++)
    {
        socket->addresses[i] = addresses[i];
        ZVPlatformSocketAddressSetPort(socket->addresses[i], port);
        socket->address_count += 1;
    }
    socket->address_next = 0;
    ZVSocketConnect(socket);
}

// Fills the socket's addresses with the port; the host resolved now (waiting) or in the
// background. A failure puts its text in the result.
bool ResolveName(ZVSocket *socket, ZVNameRef name, bool background)
{
    char *host = nullptr;
    uint16_t port = 0;
    if (!ZVSocketNameParse(ZVNameGetString(name), host, port))
        return false; // "not a valid port" is in the result
    bool ok;
    if (background)
    {
        // The port waits in the first address until the lookup answers.
        socket->addresses[0] = ZVPlatformSocketAddress();
        ZVPlatformSocketAddressFromText("0.0.0.0", port, socket->addresses[0]);
        socket->resolve_state = kZVSocketResolving;
        PendingLookup *pending = new (std::nothrow) PendingLookup{socket->serial};
        ok = pending != nullptr && ZVResolveHostAsync(host, ResolveDone, pending);
        if (!ok)
        {
            delete pending;
            socket->resolve_state = kZVSocketResolveNone;
            ZVResultSetCString("can't resolve hostname");
        }
    }
    else
    {
        bool aborted = false;
        uint32_t count = 0;
        ok = ZVResolveHostSync(host, socket->addresses, kZVSocketMaxAddresses, count, aborted);
        ZVResultSetCString(ok ? "" : aborted ? "interrupted" : "can't resolve hostname");
        for (uint32_t i = 0; ok && i < count; i++)
            ZVPlatformSocketAddressSetPort(socket->addresses[i], port);
        socket->address_count = ok ? count : 0;
    }
    ZVMemoryDeallocate(host);
    return ok;
}
} // namespace

ZVSocket *ZVSocketOpen(ZVNameRef name, bool datagram, ZVObject *owner, ZVNameRef message, bool secure, bool verify,
                       ZVNameRef host)
{
    ZVSocket *socket = ZVSocketConstruct(name, owner, message, datagram, kZVPlatformNoHandle, false, false, secure);
    if (socket == nullptr)
        return nullptr;
    socket->verify = verify;
    if (verify && host != nullptr)
    {
        ZVValueRelease(socket->verification_host);
        socket->verification_host = ZVValueRetain(host);
    }
    if (socket->message != nullptr)
    {
        if (!ResolveName(socket, name, true))
        {
            ZVSocketDelete(socket);
            return nullptr;
        }
        return socket;
    }
    if (!ResolveName(socket, name, false))
    {
        ZVSocketDelete(socket);
        return nullptr;
    }
    // Nothing is announced for a socket that was never opened.
    socket->busy = true;
    bool connected = ZVSocketConnect(socket);
    socket->busy = false;
    if (!connected)
    {
        ZVResultSetCString(socket->error != nullptr ? socket->error : "can't connect to host");
        ZVSocketDelete(socket);
        return nullptr;
    }
    return socket;
}

ZVSocket *ZVSocketListen(uint16_t port, ZVObject *owner, ZVNameRef message, bool datagram, bool secure)
{
    // Both families where the system has IPv6, IPv4 alone where it has not.
    bool ipv6 = true;
    ZVPlatformHandle handle = kZVPlatformNoHandle;
    if (!ZVPlatformSocketCreate(true, datagram, handle))
    {
        ipv6 = false;
        if (!ZVPlatformSocketCreate(false, datagram, handle))
        {
            ZVResultSetCString("can't create socket");
            return nullptr;
        }
    }
    if (!ZVPlatformSocketListen(handle, ipv6, datagram, port))
    {
        char text[64];
        snprintf(text, sizeof(text), "Error %d on socket", errno);
        ZVPlatformSocketClose(handle);
        ZVResultSetCString(text);
        return nullptr;
    }
    char digits[8];
    snprintf(digits, sizeof(digits), "%u", unsigned(port));
    ZVNameRef name = nullptr;
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(digits), uint32_t(strlen(digits)), name))
    {
        ZVPlatformSocketClose(handle);
        return nullptr;
    }
    ZVSocket *socket = ZVSocketConstruct(name, owner, message, datagram, handle, true, false, secure);
    ZVValueRelease(name);
    if (socket == nullptr)
    {
        ZVPlatformSocketClose(handle);
        return nullptr;
    }
    socket->connected = true;
    ZVSocketUpdateEvents(socket);
    return socket;
}

// The name of a peer: its address (bracketed when IPv6) and a number.
bool ZVSocketMakePeerName(const ZVPlatformSocketAddress &address, uint32_t number, ZVNameRef &r_name)
{
    char text[64];
    if (!ZVPlatformSocketAddressToText(address, text))
        return false;
    char name[96];
    snprintf(name, sizeof(name), strchr(text, ':') != nullptr ? "[%s]:%u" : "%s:%u", text, number);
    return ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(name), uint32_t(strlen(name)), r_name);
}

void ZVSocketAccept(ZVSocket *listener)
{
    ZVPlatformHandle connection;
    ZVPlatformSocketAddress peer;
    if (!ZVPlatformSocketAccept(listener->handle, connection, peer))
        return;
    ZVNameRef name = nullptr;
    if (!ZVSocketMakePeerName(peer, uint32_t(connection), name))
    {
        ZVPlatformSocketClose(connection);
        return;
    }
    ZVSocket *socket = ZVSocketConstruct(name, listener->owner, nullptr, false, connection, false, false, listener->secure);
    if (socket != nullptr)
    {
        socket->tls_server = listener->secure;
        socket->verify = listener->verify;
    }
    if (socket == nullptr || !ZVSocketTableAppend(socket))
    {
        if (socket != nullptr)
            ZVSocketDelete(socket);
        else
            ZVPlatformSocketClose(connection);
        ZVValueRelease(name);
        return;
    }
    socket->connected = true;
    ZVSocketUpdateEvents(socket);
    ZVSocketPostMessage(listener->owner, listener->message, reinterpret_cast<ZVValueRef>(ZVNameGetString(name)),
                        reinterpret_cast<ZVValueRef>(ZVNameGetString(listener->name)));
    ZVValueRelease(name);
}
