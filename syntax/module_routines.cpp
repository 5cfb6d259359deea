// The lookup through which the value commands and return find the module routine a descriptor
// names.

#include "syntax/module_routines.h"

bool ZVModuleRoutineResolve(ZVExecContext &ctxt, const ZVExecMethodInfo &method, const ZVModuleMethod *&x_row)
{
    if (x_row != nullptr)
        return true;
    if (ZVModuleLookupMethod(method.name, x_row))
        return true;
    ZVExecRoutineNotAvailable(ctxt, method);
    return false;
}
