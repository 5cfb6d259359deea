// The system floor's way to the result variable, the execution errors and the default stack.
#include "script/system_hooks.h"

#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/object_services.h"

void ZVScriptSystemHost::SetResultText(const char *text) { ZVResultSetCString(text); }

bool ZVScriptSystemHost::SetResultValue(ZVValueRef value) { return ZVResultSetValue(value); }

void ZVScriptSystemHost::AddExecutionError(uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint)
{
    ZVErrorListAdd(ZVExecutionErrorList, code, line, column, hint);
}

bool ZVScriptSystemHost::GetDefaultStackFileName(ZVStringRef &r_file_name)
{
    return ZVDefaultStackGetFileName(r_file_name);
}
