// The message box of the test programs: "msg", which a "put" without a container fills.
#pragma once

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
