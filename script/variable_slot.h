// The number slot of a plain variable, inline for the loops that count and step: a handler's
// local is read from the running call's slots in place; any other reference takes the look-up
// of variable.cpp. A slot is a variable whose number may be changed in place.
#pragma once

#include "script/handler.h"
#include "script/variable.h"

// The variable itself when it holds a set double and a change has no side effect (environment,
// message box, watches); none otherwise.
inline ZVVariable *ZVVariableNumberSlotOf(ZVVariable *variable)
{
    if (variable == nullptr || variable->value.type != kZVExecValueTagDouble ||
        (variable->flags & (kZVVariableFlagUnset | kZVVariableFlagEnvironment | kZVVariableFlagMessageBox)) != 0 ||
        ZVWatchedVariableCount != 0)
        return nullptr;
    return variable;
}

// True when the reference is a handler's local without keys, with the running call's variable
// (none when the handler is not running); false for any other reference.
inline bool ZVVariableReferenceLocalOf(ZVVariableReference *reference, ZVVariable *&r_local)
{
    ZVHandler *handler = reference->handler;
    if (reference->flags != 0 || reference->key_count != 0 || reference->variable != nullptr || handler == nullptr)
        return false;
    r_local = reference->index < handler->variable_count ? handler->variables[reference->index] : nullptr;
    return true;
}

// ZVVariableReferenceNumberSlot, with the usual reference (a handler's local without keys) inline.
inline ZVVariable *ZVVariableReferenceNumberSlotInline(ZVVariableReference *reference, ZVExecContext &ctxt)
{
    ZVVariable *local;
    if (!ZVVariableReferenceLocalOf(reference, local))
        return ZVVariableReferenceNumberSlot(reference, ctxt);
    return ZVVariableNumberSlotOf(local);
}
