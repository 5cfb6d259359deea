// The network layer's entries as the engine core calls them, with defaults for a build that has
// no security layer yet: the security library cannot be loaded.
#include "net/net_services.h"

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "net/socket.h"

ZVSocket **ZVSockets = nullptr;
uint16_t ZVSocketCount = 0;

namespace
{
void DefaultNothing() {}
bool DefaultLoadLibrary() { return false; }

const ZVNetServices kDefaults = {DefaultNothing, DefaultNothing, DefaultLoadLibrary, DefaultNothing};
ZVNetServices s_services = kDefaults;
} // namespace

void ZVNetServicesInstall(const ZVNetServices *services)
{
    s_services = kDefaults;
    if (services == nullptr)
        return;
#define ZV_TAKE(field) if (services->field != nullptr) s_services.field = services->field
    ZV_TAKE(security_mark_unloaded);
    ZV_TAKE(security_finalize);
    ZV_TAKE(security_load_library);
    ZV_TAKE(externals_unload_all);
#undef ZV_TAKE
}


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

void ZVSecurityMarkUnloaded() { s_services.security_mark_unloaded(); }
void ZVSecurityFinalize() { s_services.security_finalize(); }
bool ZVSecurityLoadLibrary()
{
    if (!ZVModeCanLoadSecurityLibrary())
        return false;
    return s_services.security_load_library();
}
void ZVExternalsUnloadAll() { s_services.externals_unload_all(); }
