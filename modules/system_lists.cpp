// The DNS server and alternate-language lists, as the system interface gives them; an empty list
// when the system cannot make one.

#include "modules/system_lists.h"

#include "foundation/foundation.h"
#include "system/system.h"
#include "modules/engine_names.h"

namespace
{
void ListOrEmpty(bool (*list)(ZVStringRef &), ZVStringRef &r_list)
{
    r_list = nullptr;
    if (ZVSystemObject == nullptr || !list(r_list) || r_list == nullptr)
        r_list = ZVValueRetain(ZVEmptyString);
}
} // namespace

void ZVNetworkEvalDNSServers(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    if (!ZVExecContextEnsureNetworkAccessAllowed(ctxt))
        return;
    ListOrEmpty(ZVSystemListDNSServers, r_list);
}
// Empty while secure mode denies alternate languages.
void ZVScriptingEvalAlternateLanguages(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    if (!ZVEngineSecurityAllows(kZVSecurityDoAlternate))
    {
        r_list = ZVValueRetain(ZVEmptyString);
        return;
    }
    ListOrEmpty(ZVSystemListAlternateLanguages, r_list);
}
