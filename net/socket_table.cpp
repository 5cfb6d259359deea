// The socket table and its sweep. New sockets go at the end; only the sweep takes them out, so
// an index stays good until the next sweep.
#include "net/socket_table.h"

#include <cstring>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/system.h"
#include "net/net_services.h"
#include "net/socket.h"
#include "objects/object.h"

namespace
{
constexpr double kSweepHorizon = 60.0;

// A socket is done with once nothing of it can be read or waited for any more.
bool IsFinished(const ZVSocket *socket)
{
    return !socket->busy && socket->handle == kZVPlatformNoHandle && socket->length == 0 &&
           socket->resolve_state != kZVSocketResolving;
}

void RemoveAt(uint32_t index)
{
    ZVSocket *socket = ZVSockets[index];
    memmove(&ZVSockets[index], &ZVSockets[index + 1], (ZVSocketCount - index - 1) * sizeof(ZVSocket *));
    ZVSocketCount -= 1;
    // A listener's peers forget it.
    for (uint32_t i = 0; i < ZVSocketCount; i++)
        if (ZVSockets[i]->listener == socket)
            ZVSockets[i]->listener = nullptr;
    ZVSocketDelete(socket);
}
} // namespace

bool ZVSocketTableAppend(ZVSocket *socket)
{
    // The count is 16 bits: a full table takes no more rather than wrapping.
    if (ZVSocketCount == UINT16_MAX)
        return false;
    ZVSocket **grown = nullptr;
    if (!ZVMemoryReallocate(ZVSockets, (ZVSocketCount + 1u) * sizeof(ZVSocket *), grown))
        return false;
    ZVSockets = grown;
    ZVSockets[ZVSocketCount++] = socket;
    return true;
}

bool ZVSocketTableContains(const ZVSocket *socket)
{
    for (uint32_t i = 0; i < ZVSocketCount; i++)
        if (ZVSockets[i] == socket)
            return true;
    return false;
}

double ZVCleanupSockets(double now)
{
    double next = now + kSweepHorizon;
    for (uint32_t i = 0; i < ZVSocketCount;)
    {
        ZVSocket *socket = ZVSockets[i];
        if (IsFinished(socket))
        {
            RemoveAt(i);
            continue;
        }
        if (!socket->busy && !socket->listening)
        {
            // A deadline reached is passed: the clock counts whole milliseconds, so the wait loop
            // may come back exactly at the deadline it was given.
            bool passed = (!socket->datagram && !socket->connected && socket->handle != kZVPlatformNoHandle &&
                           socket->connect_deadline <= now) ||
                          (socket->writes != nullptr && socket->writes->deadline <= now) ||
                          (socket->reads != nullptr && socket->reads->deadline <= now);
            if (passed)
            {
                double renewed = now + ZVSocketTimeoutInterval;
                if (!socket->datagram)
                    socket->connect_deadline = renewed;
                if (socket->writes != nullptr)
                    socket->writes->deadline = renewed;
                if (socket->reads != nullptr)
                    socket->reads->deadline = renewed;
                ZVSocketPostMessage(socket->owner, ZVNameLookupCString("socketTimeout"),
                                    reinterpret_cast<ZVValueRef>(ZVNameGetString(socket->name)));
            }
        }
        if (!socket->busy && !socket->listening)
        {
            if (!socket->datagram && !socket->connected && socket->handle != kZVPlatformNoHandle &&
                socket->connect_deadline < next)
                next = socket->connect_deadline;
            if (socket->writes != nullptr && socket->writes->deadline < next)
                next = socket->writes->deadline;
            if (socket->reads != nullptr && socket->reads->deadline < next)
                next = socket->reads->deadline;
        }
        i++;
    }
    return next;
}

bool ZVFindSocket(ZVNameRef name, uint32_t &r_index)
{
    ZVCleanupSockets(ZVSystemGetCurrentTime());
    for (uint32_t i = 0; i < ZVSocketCount; i++)
        if (ZVNameIsEqualToCaseless(ZVSockets[i]->name, name))
        {
            r_index = i;
            return true;
        }
    return false;
}

void ZVSocketsCloseForObject(ZVObject *object)
{
    ZVCleanupSockets(ZVSystemGetCurrentTime());
    for (uint32_t i = 0; i < ZVSocketCount; i++)
    {
        ZVSocket *socket = ZVSockets[i];
        for (ZVSocketReadRequest *read = socket->reads; read != nullptr; read = read->next)
            if (read->owner == object)
                read->owner = nullptr;
        for (ZVSocketWriteRequest *write = socket->writes; write != nullptr; write = write->next)
            if (write->owner == object)
                write->owner = nullptr;
        if (socket->owner != object)
            continue;
        // Nothing may be sent to the object any more, and a lookup still running connects nothing.
        socket->owner = nullptr;
        socket->closing = true;
        ZVSocketDropReads(socket);
        if (socket->handle != kZVPlatformNoHandle)
            ZVSocketClose(socket);
    }
}

bool ZVSocketTableListOpen(ZVStringRef &r_list)
{
    ZVCleanupSockets(ZVSystemGetCurrentTime());
    ZVStringRef list = nullptr;
    if (!ZVStringCreateMutable(0, list))
        return false;
    bool ok = true, first = true;
    for (uint32_t i = 0; ok && i < ZVSocketCount; i++)
    {
        if (ZVSockets[i]->closing)
            continue;
        ok = ZVStringAppendFormat(list, first ? "%@" : "\n%@", ZVNameGetString(ZVSockets[i]->name));
        first = false;
    }
    if (!ok)
    {
        ZVValueRelease(list);
        return false;
    }
    return ZVStringCopyAndRelease(list, r_list);
}

void ZVNetObjectSocketHost::CloseOwnedBy(ZVObject *object)
{
    // With no socket there is nothing to sweep or close, and no clock to read before the system
    // starts.
    if (ZVSocketCount != 0)
        ZVSocketsCloseForObject(object);
}

void ZVSocketsInstall()
{
    ZVValueRelease(ZVDefaultNetworkInterface);
    ZVDefaultNetworkInterface = nullptr;
    ZVAllowDatagramBroadcasts = false;
}

double ZVNetSocketSweep::Sweep(double now, double next) { return ZVSocketCount > 0 ? ZVCleanupSockets(now) : next; }
