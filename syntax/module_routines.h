// How the statements of the value commands and of return call their module routines: a
// routine named by its descriptor is looked up once in the module table and called through its
// row. The routines and their descriptors are declared by the modules that define them
// (modules/engine_exec.h, modules/message_box.h ...).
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
template <typename F, typename... A> inline bool ZVModuleRoutineCall(ZVExecContext &ctxt, const ZVModuleMethod &row, A &&...args)
{
    ZVExecStatus saved = ctxt.status;
    ctxt.status = kZVExecStatusNormal;
    ZVModuleMethodRoutine<F>(row)(ctxt, static_cast<A &&>(args)...);
    if (ZVExecContextHasError(ctxt))
        return false;
    ctxt.status = saved;
    return true;
}
