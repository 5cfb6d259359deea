// The Network module's sockets and host names. The routines check the network permission and
// the names, keep the socket table's order, and turn the socket layer's answers into script
// values; failures are texts in the result, never execution errors (but the permission's 680
// and a datagram read without a message, 779).
//
// Secure sockets run TLS (net/tls.h). A secure listener opens only when the server certificate
// and key of the settings load, so it never answers with plain connections.
#include "modules/network.h"

#include <cmath>
#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "objects/object.h"
#include "system/settings.h"
#include "net/resolve.h"
#include "net/socket.h"
#include "net/socket_table.h"
#include "net/tls.h"
#include "script/object_hosts.h"
#include "script/object_services.h"

namespace
{
constexpr int32_t kExecDatagramReadWithoutMessage = 779;
// Thrown by ZVNetworkSetDefaultNetworkInterface when a value that isn't empty fails the
// IsDottedQuad test.
constexpr int32_t kExecBadNetworkInterface = 742;
const char kSecureRefused[] = "secure sockets are not available";

// The socket of the name, or none with "socket is not open" in the result.
ZVSocket *OpenSocketNamed(ZVNameRef name)
{
    // ZVFindSocket fills the index when it finds the name, so the index is read on success alone.
    // Callers return at once on null and leave the result as it is, since clearing it would wipe
    // the text set here.
    uint32_t index;
    if (ZVFindSocket(name, index))
        return ZVSockets[index];
    ZVResultSetCString("socket is not open");
    return nullptr;
}

// A message name that names something, else none.
ZVNameRef MessageOrNone(ZVNameRef message)
{
    // Folds an empty name into null, so the code after it needs a single null test to tell a call
    // with a message from one without.
    return message != nullptr && !ZVStringIsEmpty(ZVNameGetString(message)) ? message : nullptr;
}

} // namespace

// The checks run from the permission to the name to the kind of socket, and each returns before
// anything is created. The old result is cleared once the name is known to be unused; from then on
// an empty result means that nothing went wrong here.
void ZVNetworkOpenSocketWorker(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef message, bool datagram, bool secure,
                               bool verify, ZVNameRef host)
{
    if (!ZVExecContextEnsureNetworkAccessAllowed(ctxt))
        return;
    uint32_t index;
    if (ZVFindSocket(name, index))
    {
        ZVResultSetCString("socket is already open");
        return;
    }
    ZVExecContextClearResult(ctxt);
    // TLS is offered for stream sockets here, so a request for both datagram and secure ends
    // before ZVSocketOpen is called.
    if (datagram && secure)
    {
        ZVResultSetCString(kSecureRefused);
        return;
    }
    ZVSocket *socket =
        ZVSocketOpen(name, datagram, ZVObjectFrom(ctxt.object), MessageOrNone(message), secure, verify, host);
    // The table takes the socket over when the append succeeds. If it fails, nothing else holds
    // the new socket, so it is deleted here. A null socket adds no text of its own and the result
    // stays as the open call left it.
    if (socket != nullptr && !ZVSocketTableAppend(socket))
    {
        ZVSocketDelete(socket);
        ZVResultSetCString("can't create socket");
    }
}

namespace
{
// Shared by the three accept commands, which differ in their flags alone. The result is cleared
// before the permission check, unlike in ZVNetworkOpenSocketWorker, so even a refused call loses
// the old result.
void Listen(ZVExecContext &ctxt, uint16_t port, ZVNameRef message, bool datagram, bool secure, bool verify)
{
    ZVExecContextClearResult(ctxt);
    if (!ZVExecContextEnsureNetworkAccessAllowed(ctxt))
        return;
    if (port == 0)
    {
        ZVResultSetCString("not a valid port");
        return;
    }
    char error[1200];
    // Runs for secure listeners alone, and before the port is opened. The reason that
    // ZVTlsServerReady writes into the buffer becomes the script's result unchanged.
    if (secure && !ZVTlsServerReady(error, sizeof error))
    {
        ZVResultSetCString(error);
        return;
    }
    ZVSocket *socket = ZVSocketListen(port, ZVObjectFrom(ctxt.object), MessageOrNone(message), datagram, secure);
    // ZVSocketListen has no parameter for verification, so the flag is set on the finished socket,
    // before the table gets it. It stays false for a listener that isn't secure, whatever the
    // caller passed.
    if (socket != nullptr)
        socket->verify = secure && verify;
    if (socket != nullptr && !ZVSocketTableAppend(socket))
    {
        ZVSocketDelete(socket);
        ZVResultSetCString("can't create socket");
    }
}

// Common end of the read commands. A read without a message puts its data into "it" before
// returning; a read with one leaves "it" alone. The caller gives either a byte count or a
// terminator with the number of times it must occur.
void ReadFromSocket(ZVExecContext &ctxt, ZVNameRef name, uint32_t count, uint32_t occurrences, const char *terminator,
                    uint32_t terminator_length, ZVNameRef message)
{
    ZVSocket *socket = OpenSocketNamed(name);
    if (socket == nullptr)
        return;
    // Must come before the datagram test, so that an empty message name counts as no message
    // there.
    message = MessageOrNone(message);
    if (socket->datagram && message == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kExecDatagramReadWithoutMessage);
        return;
    }
    // Cleared after the checks, so the text from OpenSocketNamed survives when the socket is
    // missing.
    ZVExecContextClearResult(ctxt);
    ZVDataRef data = nullptr;
    ZVSocketReadUntil(socket, ctxt, count, occurrences, terminator, terminator_length, message, data);
    if (message != nullptr)
        return;
    // No data at all still sets "it", to the empty string, so a script can't mistake the value of
    // an earlier command for this read's answer.
    if (data == nullptr)
        ZVExecContextSetIt(ctxt, ZVEmptyString);
    else
        ZVExecContextSetIt(ctxt, data);
    ZVValueRelease(data);
}

bool MakeString(const char *text, ZVStringRef &r_string) { return ZVStringCreateWithCString(text, r_string); }

// The numeric text of the first address of the host part of the text (a port may follow it).
bool FirstAddress(ZVStringRef text, ZVPlatformSocketAddress &r_address)
{
    char *host = nullptr;
    if (!ZVSocketNameGetHost(text, host))
        return false;
    ZVPlatformSocketAddress addresses[1];
    uint32_t count = 0;
    bool aborted = false;
    // An empty host fails here without a lookup. The flag is kept in a variable because the host
    // buffer has to be freed on success and failure alike.
    bool ok = host[0] != '\0' && ZVResolveHostSync(host, addresses, 1, count, aborted);
    ZVMemoryDeallocate(host);
    if (ok)
        r_address = addresses[0];
    // On failure r_address is left unset, so callers must test the return value before they use
    // it.
    return ok;
}

bool AddressList(const ZVPlatformSocketAddress *addresses, uint32_t count, ZVStringRef &r_list)
{
    ZVListRef list = nullptr;
    if (!ZVListCreateMutable('\n', list))
        return false;
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; i++)
    {
        char text[64];
        // An address that has no text form is skipped and the list goes on; a failed append ends
        // the loop and fails the whole list.
        if (ZVPlatformSocketAddressToText(addresses[i], text))
            ok = ZVListAppendNativeChars(list, reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)));
    }
    if (!ok || !ZVListCopyAsStringAndRelease(list, r_list))
    {
        ZVValueRelease(list);
        return false;
    }
    return true;
}

// A background lookup for hostNameToAddress: the message goes to the object, when it is still
// there, with the host and the addresses.
struct HostLookup
{
    // The record owns a reference to each of its three fields. Once the lookup has started,
    // HostLookupDone gives them up and deletes the record; if it doesn't start,
    // ZVNetworkEvalHostNameToAddress does so.
    ZVObjectHandle *owner;
    ZVStringRef host;
    ZVNameRef message;
};

// Runs when the background lookup ends, well or badly. The message is posted either way, and an
// empty list is how the script learns of a failure.
void HostLookupDone(void *context, bool success, const ZVPlatformSocketAddress *addresses, uint32_t count)
{
    HostLookup *lookup = static_cast<HostLookup *>(context);
    ZVStringRef list = nullptr;
    // A failed lookup counts as zero addresses, so the array isn't read in that case.
    if (!AddressList(addresses, success ? count : 0, list))
        list = ZVValueRetain(ZVEmptyString);
    ZVWeakHandleHost &handles = ZVTheWeakHandleHost.Get();
    // The object may have been deleted while the lookup ran, so it is looked up again through its
    // handle and not kept as a pointer.
    ZVObject *owner = ZVObjectFrom(handles.HandleObject(lookup->owner));
    ZVSocketPostMessage(owner, lookup->message, reinterpret_cast<ZVValueRef>(lookup->host),
                        reinterpret_cast<ZVValueRef>(list));
    // The releases follow the post, which still uses the list, the host and the message. The
    // record goes last, since its fields are read until then.
    ZVValueRelease(list);
    handles.HandleRelease(lookup->owner);
    ZVValueRelease(lookup->host);
    ZVValueRelease(lookup->message);
    delete lookup;
}

// Answers for both ends of a socket. An unknown name gives a sentence as the value, while an open
// socket whose address can't be had gives an empty string; neither sets the result.
void SocketAddress(ZVNameRef name, bool peer, ZVStringRef &r_address)
{
    uint32_t index;
    if (!ZVFindSocket(name, index))
    {
        MakeString("not an open socket", r_address);
        return;
    }
    ZVSocket *socket = ZVSockets[index];
    ZVPlatformSocketAddress address;
    char text[64];
    // The tests stop at the first failure, so text is filled only when known is true. For the peer
    // of a shared socket the address comes from the socket's own first entry and not from the
    // handle; the comma expression copies it and yields true. The local end is asked of the handle
    // in both cases.
    bool known = socket->handle != kZVPlatformNoHandle &&
                 (peer && socket->shared ? (address = socket->addresses[0], true)
                  : peer                 ? ZVPlatformSocketGetPeerAddress(socket->handle, address)
                                         : ZVPlatformSocketGetLocalAddress(socket->handle, address)) &&
                 ZVPlatformSocketAddressToText(address, text);
    MakeString(known ? text : "", r_address);
}
} // namespace

// ---- Sockets ----------------------------------------------------------------------------------------

const ZVExecMethodInfo kZVNetworkAcceptConnectionsOnPortMethod = {"Network.AcceptConnectionsOnPort", 2};
const ZVExecMethodInfo kZVNetworkAcceptDatagramConnectionsOnPortMethod = {"Network.AcceptDatagramConnectionsOnPort", 2};
const ZVExecMethodInfo kZVNetworkAcceptSecureConnectionsOnPortMethod = {"Network.AcceptSecureConnectionsOnPort", 3};

void ZVNetworkExecOpenSocket(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef message, ZVNameRef host)
{
    // The three flags are datagram, secure and verify, in that order.
    ZVNetworkOpenSocketWorker(ctxt, name, message, false, false, false, host);
}

void ZVNetworkExecOpenDatagramSocket(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef message, ZVNameRef host)
{
    ZVNetworkOpenSocketWorker(ctxt, name, message, true, false, false, host);
}

void ZVNetworkExecAcceptConnectionsOnPort(ZVExecContext &ctxt, uint16_t port, ZVNameRef message)
{
    Listen(ctxt, port, message, false, false, false);
}

void ZVNetworkExecAcceptDatagramConnectionsOnPort(ZVExecContext &ctxt, uint16_t port, ZVNameRef message)
{
    Listen(ctxt, port, message, true, false, false);
}

void ZVNetworkExecAcceptSecureConnectionsOnPort(ZVExecContext &ctxt, uint16_t port, ZVNameRef message, bool verify)
{
    // The one accept command that passes the script's verify choice on; the other two give false.
    Listen(ctxt, port, message, false, true, verify);
}

void ZVNetworkExecCloseSocket(ZVExecContext &ctxt, ZVNameRef name)
{
    ZVSocket *socket = OpenSocketNamed(name);
    if (socket == nullptr)
        return;
    // The close is a request to the socket layer, and this function doesn't touch the socket or
    // the table afterwards.
    ZVSocketRequestClose(socket);
    ZVExecContextClearResult(ctxt);
}

void ZVNetworkExecWriteToSocket(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, ZVNameRef message)
{
    ZVSocket *socket = OpenSocketNamed(name);
    if (socket == nullptr)
        return;
    ZVExecContextClearResult(ctxt);
    char_t *bytes = nullptr;
    uint32_t length = 0;
    // Null data is written as an empty string, so the conversion gets a real string in every case.
    if (!ZVStringConvertToNativeBuffer(data != nullptr ? data : ZVEmptyString, bytes, length))
    {
        ZVResultSetCString("Out of memory");
        return;
    }
    // The byte buffer is handed over with this call and must not be freed here, unlike the
    // sentinel's buffer in ZVNetworkExecReadFromSocketUntil.
    ZVSocketWriteAndRelease(socket, reinterpret_cast<uint8_t *>(bytes), length, ZVObjectFrom(ctxt.object),
                            MessageOrNone(message));
}

// Items, lines and words are read up to the count's occurrence of their delimiter; any other
// unit reads the count of bytes.
void ZVNetworkExecReadFromSocketFor(ZVExecContext &ctxt, ZVNameRef name, uint32_t count, ZVStreamUnit unit,
                                    ZVNameRef message)
{
    const char *terminator = nullptr;
    if (unit == 9)
        terminator = ",";
    else if (unit == kZVStreamUnitLine)
        terminator = "\n";
    else if (unit == 16)
        terminator = " ";
    // Reading 3 lines becomes a count of 0, 3 occurrences and the terminator "\n" of length 1.
    // Reading 3 bytes becomes a count of 3 and no terminator. A count of 0 takes the second path
    // for any unit, so zero occurrences are never asked for.
    if (terminator != nullptr && count > 0)
        ReadFromSocket(ctxt, name, 0, count, terminator, 1, message);
    else
        ReadFromSocket(ctxt, name, count, 1, nullptr, 0, message);
}

void ZVNetworkExecReadFromSocketUntil(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef sentinel, ZVNameRef message)
{
    // Without a sentinel the read gets neither a byte count nor a terminator, the same arguments
    // as a read for 0 units.
    if (sentinel == nullptr)
    {
        ReadFromSocket(ctxt, name, 0, 1, nullptr, 0, message);
        return;
    }
    char_t *bytes = nullptr;
    uint32_t length = 0;
    if (!ZVStringConvertToNativeBuffer(sentinel, bytes, length))
    {
        ZVResultSetCString("Out of memory");
        return;
    }
    // The length travels with the bytes, so a sentinel may have several characters, and the read
    // ends at its first occurrence.
    ReadFromSocket(ctxt, name, 0, 1, reinterpret_cast<const char *>(bytes), length, message);
    ZVMemoryDeallocate(bytes);
}

void ZVNetworkEvalOpenSockets(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    if (!ZVSocketTableListOpen(r_list))
        ZVExecContextLegacyThrow(ctxt, 1);
}

// ---- Host names and addresses ---------------------------------------------------------------------------

void ZVNetworkEvalHostName(ZVExecContext &ctxt, ZVStringRef &r_name)
{
    // Set first, so that a refused permission leaves the caller with null and not with an
    // undefined pointer.
    r_name = nullptr;
    if (!ZVExecContextEnsureNetworkAccessAllowed(ctxt))
        return;
    char name[65];
    MakeString(ZVPlatformGetHostName(name) ? name : "", r_name);
}

void ZVNetworkEvalHostAddress(ZVExecContext &, ZVNameRef socket, ZVStringRef &r_address)
{
    SocketAddress(socket, false, r_address);
}

void ZVNetworkEvalPeerAddress(ZVExecContext &, ZVNameRef socket, ZVStringRef &r_address)
{
    SocketAddress(socket, true, r_address);
}

void ZVNetworkEvalHostAddressToName(ZVExecContext &ctxt, ZVStringRef address, ZVStringRef &r_name)
{
    // The permission comes before any lookup: a denied script learns nothing of the network.
    if (!ZVExecContextEnsureNetworkAccessAllowed(ctxt))
        return;
    ZVPlatformSocketAddress resolved;
    char name[1025];
    // Goes from text to address and back to a name. Both steps share one error text, so a script
    // can't tell a bad address from one that has no name.
    if (!FirstAddress(address, resolved) || !ZVResolveAddressSync(resolved, name))
    {
        ZVResultSetCString("invalid host address");
        MakeString("", r_name);
        return;
    }
    ZVExecContextClearResult(ctxt);
    MakeString(name, r_name);
}

// Has two forms. Without a message it blocks until the lookup ends and returns the addresses; with
// one it starts the lookup, returns an empty value and leaves the rest to HostLookupDone.
void ZVNetworkEvalHostNameToAddress(ZVExecContext &ctxt, ZVStringRef host, ZVNameRef message,
                                    ZVStringRef &r_addresses)
{
    if (!ZVExecContextEnsureNetworkAccessAllowed(ctxt))
        return;
    char *name = nullptr;
    if (!ZVSocketNameGetHost(host, name))
    {
        ZVExecContextLegacyThrow(ctxt, 1);
        return;
    }
    message = MessageOrNone(message);
    if (message != nullptr)
    {
        // The fields start as null, so when the host string can't be made the record holds no
        // references and the plain delete further down is enough. A failed allocation ends in the
        // same error text as a bad host.
        HostLookup *lookup = new (std::nothrow) HostLookup{nullptr, nullptr, nullptr};
        bool started = false;
        if (lookup != nullptr && ZVStringCreateWithCString(name, lookup->host))
        {
            // A handle, not the object itself, is stored, because the object may be gone by the
            // time the lookup ends.
            lookup->owner = ctxt.object != nullptr ? ctxt.object->gethandle() : nullptr;
            lookup->message = ZVValueRetain(message);
            started = name[0] != '\0' && ZVResolveHostAsync(name, HostLookupDone, lookup);
            // HostLookupDone won't clean up after a lookup that didn't start, so the references
            // taken above are given back here. After a successful start the record belongs to the
            // callback and must not be touched.
            if (!started)
            {
                ZVTheWeakHandleHost.Get().HandleRelease(lookup->owner);
                ZVValueRelease(lookup->host);
                ZVValueRelease(lookup->message);
            }
        }
        if (!started)
            delete lookup;
        // Freed whether or not the lookup started; the record carries its own copy of the host for
        // the message.
        ZVMemoryDeallocate(name);
        if (started)
            ZVExecContextClearResult(ctxt);
        else
            ZVResultSetCString("invalid host address");
        MakeString("", r_addresses);
        return;
    }
    // The blocking form returns at most 16 addresses, the size of this array.
    ZVPlatformSocketAddress addresses[16];
    uint32_t count = 0;
    bool aborted = false;
    bool found = name[0] != '\0' && ZVResolveHostSync(name, addresses, 16, count, aborted);
    ZVMemoryDeallocate(name);
    if (!found)
    {
        ZVResultSetCString("invalid host address");
        MakeString("", r_addresses);
        return;
    }
    ZVExecContextClearResult(ctxt);
    if (!AddressList(addresses, count, r_addresses))
        ZVExecContextLegacyThrow(ctxt, 1);
}

// ---- Settings ---------------------------------------------------------------------------------------------

// Read and written in milliseconds; anything below one millisecond is one millisecond.
void ZVNetworkGetSocketTimeoutInterval(ZVExecContext &, void *, double &r_value)
{
    r_value = ZVSocketTimeoutInterval * 1000.0;
}

void ZVNetworkSetSocketTimeoutInterval(ZVExecContext &, void *, double value)
{
    // The setting is stored in seconds: 2500 becomes 2.5, and 0, a negative value or 0.5 becomes
    // 0.001. NaN needs its own test because it compares false with everything and would otherwise
    // be stored.
    ZVSocketTimeoutInterval = value < 1 || std::isnan(value) ? 0.001 : value / 1000.0;
}

void ZVNetworkGetDefaultNetworkInterface(ZVExecContext &, void *, ZVStringRef &r_value)
{
    // Null stands for no chosen interface and reads back as an empty string, which the setter
    // turns into null again.
    r_value = ZVValueRetain(ZVDefaultNetworkInterface != nullptr ? ZVDefaultNetworkInterface : ZVEmptyString);
}

namespace
{
// Four numbers from 0 to 255 joined by dots, and nothing else.
bool IsDottedQuad(const char *text)
{
    for (int part = 0; part < 4; part++)
    {
        if (part > 0 && *text++ != '.')
            return false;
        int digits = 0, value = 0;
        // Stopping after three digits keeps value at 999 or less, so a long run of digits can't
        // overflow. In "1234.0.0.1" the 4 is left over and fails the dot test of the next part.
        while (*text >= '0' && *text <= '9' && digits < 3)
        {
            value = value * 10 + (*text++ - '0');
            digits += 1;
        }
        // Refuses an empty part, as in "1..2.3", and one such as 256. Leading zeros pass: "010"
        // counts as 10.
        if (digits == 0 || value > 255)
            return false;
    }
    // Anything left after the fourth part, such as a port or a space, makes the text invalid.
    return *text == '\0';
}
} // namespace

void ZVNetworkSetDefaultNetworkInterface(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    // An empty value removes the setting and skips the address check, which would refuse it.
    if (value == nullptr || ZVStringIsEmpty(value))
    {
        ZVValueRelease(ZVDefaultNetworkInterface);
        ZVDefaultNetworkInterface = nullptr;
        return;
    }
    char *text = nullptr;
    // The form alone is checked, not whether this machine has an interface with that address. A
    // refused value leaves the old setting in place.
    bool valid = ZVStringConvertToCString(value, text) && IsDottedQuad(text);
    ZVMemoryDeallocate(text);
    if (!valid)
    {
        ZVExecContextLegacyThrow(ctxt, kExecBadNetworkInterface);
        return;
    }
    ZVStringRef copy = nullptr;
    // The copy is made before the old value is released, so if it fails the setting still holds a
    // valid string.
    if (!ZVStringCopy(value, copy))
        return;
    ZVValueRelease(ZVDefaultNetworkInterface);
    ZVDefaultNetworkInterface = copy;
}

void ZVNetworkGetAllowDatagramBroadcasts(ZVExecContext &, void *, bool &r_value) { r_value = ZVAllowDatagramBroadcasts; }
void ZVNetworkSetAllowDatagramBroadcasts(ZVExecContext &, void *, bool value) { ZVAllowDatagramBroadcasts = value; }

void ZVNetworkGetNetworkInterfaces(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    // Room for 32 addresses of up to 63 characters and the closing zero.
    char texts[32][64];
    uint32_t count = 0;
    ZVListRef list = nullptr;
    bool ok = ZVListCreateMutable('\n', list);
    // When the platform can't list the interfaces, the loop is skipped and the script gets an
    // empty list; the error below is for a list that can't be built.
    if (ok && ZVPlatformGetInterfaceAddresses(texts, 32, count))
        for (uint32_t i = 0; ok && i < count; i++)
            ok = ZVListAppendNativeChars(list, reinterpret_cast<const char_t *>(texts[i]), uint32_t(strlen(texts[i])));
    if (!ok || !ZVListCopyAsStringAndRelease(list, r_value))
    {
        ZVValueRelease(list);
        ZVExecContextLegacyThrow(ctxt, 1);
    }
}
