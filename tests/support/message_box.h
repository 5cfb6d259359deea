// The message box of the test programs: "msg", which a "put" without a container fills.
#pragma once

#include "system/mode_hooks.h"
#include "script/exec_context.h"
#include "script/variable.h"

// The mode's message box, as the object model will fill it: "msg" itself, replaced (0) or
// appended to (1).
inline bool StoreMessageVariable(ZVValueRef value, uint32_t mode)
{
    ZVVariable *msg = ZVVariableLookupGlobalWithCString("msg");
    if (msg == nullptr || ZVCurrentExecContext == nullptr)
        return false;
    return ZVVariableStoreValueWithMode(msg, *ZVCurrentExecContext, value,
                                        mode == 1 ? kZVVariableStoreAfter : kZVVariableStoreInto);
}

// StoreMessageVariable as the mode's message box, for a test to wire over the engine's (which
// stores nothing).
class TestMessageBox final : public ZVModeMessageBox
{
public:
    bool StoreMessageVariable(ZVValueRef value, uint32_t mode) override { return ::StoreMessageVariable(value, mode); }
};
