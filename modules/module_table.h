// The method descriptors of the script modules: one row per routine, with the name scripts and
// syntax classes know it by ("Math.Abs"), its arity (which counts the result) and the routine
// itself, kept under its own signature. A syntax class looks its routine up by name once and
// asks the row for the routine under the signature it calls it with; a row of another signature
// has no routine for it, so a call never goes through a pointer of the wrong type.
#pragma once

#include <cstdint>

#include "script/syntax_services.h"

struct ZVExecContext;

// A routine's signature, told apart without RTTI by the address of its one tag (writable, so that
// no two tags are ever merged into one).
template <typename F> struct ZVModuleSignature
{
    static inline char tag = 0;
};

// What every row's routine has: the tag of its signature.
struct ZVModuleRoutineBase
{
    const char *signature;
};

// The routine under its own signature.
template <typename F> struct ZVModuleRoutineOf : ZVModuleRoutineBase
{
    F routine;
};

// One object per routine, which the rows point at.
template <auto F>
inline constexpr ZVModuleRoutineOf<decltype(F)> ZVModuleRoutineFor = {{&ZVModuleSignature<decltype(F)>::tag}, F};

struct ZVModuleMethod
{
    ZVExecMethodInfo info;
    const ZVModuleRoutineBase *routine;
};

// The row named exactly (module, dot, method, compared without regard to case), or false.
bool ZVModuleLookupMethod(const char *name, const ZVModuleMethod *&r_method);
// The rows in table order, for listings and tests.
const ZVModuleMethod *ZVModuleMethods(uint32_t &r_count);

// The error a routine that is not built yet answers, with its descriptor's name as hint.
constexpr uint16_t kZVExecErrorRoutineNotAvailable = 573;

// Records the routine's absence: error 573 with the descriptor's name as hint, status 0.
void ZVExecRoutineNotAvailable(ZVExecContext &ctxt, const ZVExecMethodInfo &method);

// The row's routine under the signature F: ZVModuleMethodRoutine<void (*)(ZVExecContext &,
// double, double &)>(row). None when the row's routine has another signature.
template <typename F> inline F ZVModuleMethodRoutine(const ZVModuleMethod &method)
{
    if (method.routine == nullptr || method.routine->signature != &ZVModuleSignature<F>::tag)
        return nullptr;
    return static_cast<const ZVModuleRoutineOf<F> *>(method.routine)->routine;
}
