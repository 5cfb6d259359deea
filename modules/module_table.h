// The method descriptors of the script modules: one row per routine, with the name scripts and
// syntax classes know it by ("Math.Abs"), its arity (which counts the result) and the routine
// itself. A syntax class looks its routine up by name once and calls it through the row, cast
// back to the routine's own signature (ZVModuleMethodRoutine).
#pragma once

#include <cstdint>

#include "script/syntax_services.h"

struct ZVExecContext;

// Every routine has its own signature; the table keeps them as one pointer type.
typedef void (*ZVModuleRoutine)();

struct ZVModuleMethod
{
    ZVExecMethodInfo info;
    ZVModuleRoutine routine;
};

// The row named exactly (module, dot, method, compared without regard to case), or false.
bool ZVModuleLookupMethod(const char *name, const ZVModuleMethod *&r_method);
// The rows in table order, for listings and tests.
const ZVModuleMethod *ZVModuleMethods(uint32_t &r_count);

// The error a routine that is not built yet answers, with its descriptor's name as hint.
constexpr uint16_t kZVExecErrorRoutineNotAvailable = 573;

// Records the routine's absence: error 573 with the descriptor's name as hint, status 0.
void ZVExecRoutineNotAvailable(ZVExecContext &ctxt, const ZVExecMethodInfo &method);

// The row's routine under its own signature: ZVModuleMethodRoutine<void (*)(ZVExecContext &,
// double, double &)>(row).
template <typename F> inline F ZVModuleMethodRoutine(const ZVModuleMethod &method)
{
    return reinterpret_cast<F>(method.routine);
}
