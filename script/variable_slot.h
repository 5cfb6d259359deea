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

// ZVVariableReferenceFetchDouble (a reference's evalnumber) with the usual references inline: a
// local, a parameter or a fixed variable without keys answers only when it holds a set double.
inline bool ZVVariableReferenceReadDoubleInline(ZVVariableReference *reference, ZVExecContext &ctxt, double &r_number)
{
    ZVHandler *handler = reference->handler;
    ZVVariable *variable = nullptr;
    if (reference->key_count != 0)
        return false;
    if (reference->flags == 0)
        variable = reference->variable != nullptr ? reference->variable
                   : handler != nullptr && reference->index < handler->variable_count
                       ? handler->variables[reference->index]
                       : nullptr;
    else if (reference->flags == kZVVariableReferenceParameter && handler != nullptr &&
             reference->index < handler->parameter_container_count)
    {
        ZVContainer *container = handler->parameter_containers[reference->index];
        if (container == nullptr || container->key_count != 0)
            return false;
        variable = container->variable;
    }
    else
        return ZVVariableReferenceFetchDouble(reference, ctxt, r_number);
    if (variable == nullptr || variable->value.type != kZVExecValueTagDouble || ZVVariableIsUnset(variable))
        return false;
    r_number = variable->value.double_value;
    return true;
}
