// The table of open sockets (ZVSockets and ZVSocketCount, net/net_services.h), in opening order,
// and its housekeeping: finding a socket by name, the sweep that removes finished sockets and
// raises time-outs, and closing an object's sockets when the object goes.
#pragma once

#include <cstdint>

#include "display/net_client.h"
#include "foundation/types.h"
#include "net/net_services.h"
#include "objects/object.h"

class ZVObject;
struct ZVSocket;

// Appends the socket; false (the socket not taken) when the table is full or cannot grow.
bool ZVSocketTableAppend(ZVSocket *socket);
// The sweep at the current time, then the first socket of the name, compared without regard to
// case.
bool ZVFindSocket(ZVNameRef name, uint32_t &r_index);
// ZVCleanupSockets (net/net_services.h): removes and deletes every socket that is done with (no
// handle, nothing buffered, not busy, not resolving); sends "socketTimeout" for every passed
// deadline and renews it.
void ZVSocketsCloseForObject(ZVObject *object);
// Whether the socket is still in the table (a pointer held across a wait may have gone).
bool ZVSocketTableContains(const ZVSocket *socket);
// The names of the sockets that are not closing, one a line, after the sweep.
bool ZVSocketTableListOpen(ZVStringRef &r_list);
// At engine open: the settings to their defaults.
void ZVSocketsInstall();
// The display's sweep of the table in its wait (display/net_client.h): a sweep while there are
// sockets.
class ZVNetSocketSweep final : public ZVSocketSweep
{
public:
    double Sweep(double now, double next) override;
};

// An object that goes closes its sockets (objects/object.h).
class ZVNetObjectSocketHost final : public ZVObjectSocketHost
{
public:
    void CloseOwnedBy(ZVObject *object) override;
};
