// Name resolution on threads of their own. A background lookup's record belongs to its thread
// until the thread hands it to the engine thread through the notification queue; from then on
// only the engine thread touches it. A waited lookup's record is shared by the thread and the
// waiter, and whichever is done last frees it, so a waiter that gives up (time-out, abort)
// leaves the thread to finish on its own.
#include "net/resolve.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/worker.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/display_host.h"

namespace
{
struct Lookup
{
    char *host = nullptr; // owned
    bool reverse = false;
    ZVPlatformSocketAddress address; // the address of a reverse lookup
    // Filled on the thread.
    bool success = false;
    ZVPlatformSocketAddress addresses[16];
    uint32_t count = 0;
    char name[1025] = {};
    // A waited lookup is shared by its thread and its waiter, which each drop a hold when done
    // with it; the thread sets finished once the answer is in.
    bool waited = false;
    int holds = 1;
    int finished = 0;
    // An asynchronous lookup's completion, on the engine thread.
    ZVResolveCallback callback = nullptr;
    void *context = nullptr;
};

void FreeLookup(Lookup *lookup)
{
    ZVMemoryDeallocate(lookup->host);
    delete lookup;
}

void DropHold(Lookup *lookup)
{
    if (__atomic_sub_fetch(&lookup->holds, 1, __ATOMIC_ACQ_REL) == 0)
        FreeLookup(lookup);
}

// A lookup the engine cancels (it is closing) still reaches its callback, as a failure, so that
// the callback can free what it carries.
void Complete(void *context, uint8_t cancelled)
{
    Lookup *lookup = static_cast<Lookup *>(context);
    bool success = cancelled == 0 && lookup->success;
    if (lookup->callback != nullptr)
        lookup->callback(lookup->context, success, lookup->addresses, success ? lookup->count : 0);
    FreeLookup(lookup);
}

void RunLookup(void *context)
{
    Lookup *lookup = static_cast<Lookup *>(context);
    if (lookup->reverse)
        lookup->success = ZVPlatformResolveAddress(lookup->address, lookup->name);
    else
        lookup->success = ZVPlatformResolveHost(lookup->host, lookup->addresses, 16, lookup->count);
    if (lookup->waited)
    {
        __atomic_store_n(&lookup->finished, 1, __ATOMIC_RELEASE);
        ZVNotifyWake();
        DropHold(lookup);
        return;
    }
    if (!ZVNotifyPush(reinterpret_cast<void *>(Complete), lookup, false, false, true))
        FreeLookup(lookup);
}

bool Start(Lookup *lookup)
{
    ZVPlatformThread *thread = nullptr;
    if (lookup->waited)
        lookup->holds = 2;
    if (!ZVPlatformThreadCreate(RunLookup, lookup, 256 * 1024, thread))
        return false;
    ZVPlatformThreadDetach(thread);
    return true;
}

// Lets the engine's wait run until the lookup's thread is done; false at the socket time-out
// or an abort. The waiter's hold is dropped either way once the answer has been read.
bool WaitFor(Lookup *lookup, bool &r_aborted)
{
    r_aborted = false;
    // The monotonic clock: a lookup may also wait before the engine's clock exists.
    double deadline = double(ZVPlatformClockGetMilliseconds()) / 1000.0 + ZVSocketTimeoutInterval;
    while (__atomic_load_n(&lookup->finished, __ATOMIC_ACQUIRE) == 0)
    {
        if (ZVTheDisplayHost.Get().Wait(0.05, false, true) || ZVTheDisplayHost.Get().CheckAbortKey())
        {
            r_aborted = true;
            return false;
        }
        if (double(ZVPlatformClockGetMilliseconds()) / 1000.0 >= deadline && __atomic_load_n(&lookup->finished, __ATOMIC_ACQUIRE) == 0)
            return false;
    }
    return true;
}

// The port text of a socket name: a whole number from 1 to 65535, or a service name.
bool ParsePort(const char *text, uint16_t &r_port)
{
    char *end = nullptr;
    errno = 0;
    double number = strtod(text, &end);
    if (end != text && *end == '\0' && errno == 0)
    {
        double rounded = std::floor(number + 0.5);
        if (!(rounded >= 1 && rounded <= 65535))
            return false;
        r_port = uint16_t(rounded);
        return true;
    }
    return ZVServiceNameToPort(text, r_port);
}

// Splits "host", "host:port" or "[address]:port" (the suffix already cut) in place: r_port
// points at the port text, or is none.
void Split(char *text, char *&r_host, char *&r_port)
{
    r_port = nullptr;
    r_host = text;
    if (text[0] == '[')
    {
        char *close = strchr(text, ']');
        if (close != nullptr)
        {
            *close = '\0';
            r_host = text + 1;
            if (close[1] == ':')
                r_port = close + 2;
            return;
        }
    }
    char *colon = strchr(text, ':');
    // More than one colon without brackets is an IPv6 address without a port.
    if (colon != nullptr && strchr(colon + 1, ':') == nullptr)
    {
        *colon = '\0';
        r_port = colon + 1;
    }
}

bool NameText(ZVStringRef name, char *&r_text)
{
    if (!ZVStringConvertToUTF8String(name, r_text))
        return false;
    char *bar = strchr(r_text, '|');
    if (bar != nullptr)
        *bar = '\0';
    return true;
}

bool CopyHost(const char *host, char *&r_host)
{
    return ZVMemoryAllocateCopy(host, strlen(host) + 1, r_host);
}
} // namespace

bool ZVSocketNameParse(ZVStringRef name, char *&r_host, uint16_t &r_port)
{
    char *text = nullptr;
    if (!NameText(name, text))
        return false;
    char *host, *port;
    Split(text, host, port);
    uint16_t number = 80;
    if (port != nullptr && !ParsePort(port, number))
    {
        ZVMemoryDeallocate(text);
        ZVResultSetCString("not a valid port");
        return false;
    }
    bool ok = CopyHost(host, r_host);
    ZVMemoryDeallocate(text);
    if (ok)
        r_port = number;
    return ok;
}

bool ZVSocketNameGetHost(ZVStringRef name, char *&r_host)
{
    char *text = nullptr;
    if (!NameText(name, text))
        return false;
    char *host, *port;
    Split(text, host, port);
    bool ok = CopyHost(host, r_host);
    ZVMemoryDeallocate(text);
    return ok;
}

bool ZVResolveHostAsync(const char *host, ZVResolveCallback callback, void *context)
{
    Lookup *lookup = new (std::nothrow) Lookup();
    if (lookup == nullptr || !CopyHost(host, lookup->host))
    {
        delete lookup;
        return false;
    }
    lookup->callback = callback;
    lookup->context = context;
    if (!Start(lookup))
    {
        FreeLookup(lookup);
        return false;
    }
    return true;
}

bool ZVResolveHostSync(const char *host, ZVPlatformSocketAddress *r_addresses, uint32_t capacity, uint32_t &r_count,
                       bool &r_aborted)
{
    r_aborted = false;
    r_count = 0;
    // Numeric addresses need no lookup.
    if (capacity > 0 && ZVPlatformSocketAddressFromText(host, 0, r_addresses[0]))
    {
        r_count = 1;
        return true;
    }
    Lookup *lookup = new (std::nothrow) Lookup();
    if (lookup == nullptr || !CopyHost(host, lookup->host))
    {
        delete lookup;
        return false;
    }
    lookup->waited = true;
    if (!Start(lookup))
    {
        FreeLookup(lookup);
        return false;
    }
    bool success = WaitFor(lookup, r_aborted) && lookup->success;
    for (uint32_t i = 0; success && i < lookup->count && r_count < capacity; i++)
        r_addresses[r_count++] = lookup->addresses[i];
    DropHold(lookup);
    return success && r_count > 0;
}

bool ZVResolveAddressSync(const ZVPlatformSocketAddress &address, char (&r_name)[1025])
{
    Lookup *lookup = new (std::nothrow) Lookup();
    if (lookup == nullptr)
        return false;
    lookup->reverse = true;
    lookup->address = address;
    lookup->waited = true;
    if (!Start(lookup))
    {
        FreeLookup(lookup);
        return false;
    }
    bool aborted;
    bool success = WaitFor(lookup, aborted) && lookup->success;
    if (success)
        memcpy(r_name, lookup->name, sizeof(r_name));
    DropHold(lookup);
    return success;
}
