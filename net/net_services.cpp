// The network layer's entries as the engine core calls them: the socket table, and a security
// library that this build never loads.
#include "net/net_services.h"

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "net/socket.h"

ZVSocket **ZVSockets = nullptr;
uint16_t ZVSocketCount = 0;

void ZVSocketsDeleteAll()
{
    while (ZVSocketCount > 0)
    {
        ZVSocketCount -= 1;
        ZVSocketDelete(ZVSockets[ZVSocketCount]);
    }
    ZVMemoryDeallocate(ZVSockets);
    ZVSockets = nullptr;
}

void ZVSecurityMarkUnloaded() {}
void ZVSecurityFinalize() {}
bool ZVSecurityLoadLibrary()
{
    if (!ZVModeCanLoadSecurityLibrary())
        return false;
    // No security library is built in.
    return false;
}
void ZVExternalsUnloadAll() {}
