// How the syntax classes call the module routines their descriptors name: a routine is looked
// up once in the module table and called through its row, under the signature the class calls
// it with.
#pragma once

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/syntax_services.h"
#include "modules/module_table.h"

// The module table's row of the descriptor, looked up once into x_row (which starts empty and
// is kept by the caller across evaluations). A descriptor the table lacks records error 573.
bool ZVModuleRoutineResolve(ZVExecContext &ctxt, const ZVExecMethodInfo &method, const ZVModuleMethod *&x_row);

// Runs a module routine with the status made normal first, so that its failure is seen: false
// when the routine failed (it has added its own code, or none), else the saved status is back.
// A row whose routine has another signature than F has no routine to run: error 573.
template <typename F, typename... A> inline bool ZVModuleRoutineCall(ZVExecContext &ctxt, const ZVModuleMethod &row, A &&...args)
{
    F routine = ZVModuleMethodRoutine<F>(row);
    if (routine == nullptr)
    {
        ZVExecRoutineNotAvailable(ctxt, row.info);
        return false;
    }
    ZVExecStatus saved = ctxt.status;
    ctxt.status = kZVExecStatusNormal;
    routine(ctxt, static_cast<A &&>(args)...);
    if (ZVExecContextHasError(ctxt))
        return false;
    ctxt.status = saved;
    return true;
}
