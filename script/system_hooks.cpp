// The system floor's way to the result variable, the execution errors, the default stack and the
// installer's `_internal` statement.
#include "script/system_hooks.h"

#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/internal_command.h"
#include "script/object_services.h"
#include "script/stack_host.h"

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

// The installer's `_internal` commands are part of the language in this build.
ZVStatement *ZVScriptModeLanguage::CreateInternalStatement() { return ZVInternalCommandCreate(); }
