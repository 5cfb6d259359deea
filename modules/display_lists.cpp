// The display's lists for scripts; a list that cannot be built is out of memory.
#include "modules/display_lists.h"

#include "script/object_services.h"

namespace
{
constexpr int32_t kExecErrorNoMemory = 1;

void List(ZVExecContext &ctxt, bool (*lister)(ZVStringRef &), ZVStringRef &r_result)
{
    r_result = nullptr;
    if (!lister(r_result))
        ZVExecContextLegacyThrow(ctxt, kExecErrorNoMemory);
}
} // namespace

void ZVEngineEvalPendingMessages(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    List(ctxt, ZVDisplayListPendingMessages, r_result);
}

void ZVInterfaceEvalMovingControls(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    List(ctxt, ZVDisplayListMovingObjects, r_result);
}

void ZVInterfaceEvalColorNames(ZVExecContext &ctxt, ZVStringRef &r_result) { List(ctxt, ZVDisplayListColorNames, r_result); }
