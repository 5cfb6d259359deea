// The system floor's way to the result variable, the execution errors and the default stack.
#include "script/system_hooks.h"

#include "system/system_externals.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/object_services.h"

static void SetResultText(const char *text) { ZVResultSetCString(text); }

static void AddExecutionError(uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint)
{
    ZVErrorListAdd(ZVExecutionErrorList, code, line, column, hint);
}

void ZVScriptInstallSystemExternals()
{
    ZVSystemExternals externals = ZVSystemExternalsGet();
    externals.set_result_text = SetResultText;
    externals.set_result_value = ZVResultSetValue;
    externals.add_execution_error = AddExecutionError;
    externals.get_default_stack_file_name = ZVDefaultStackGetFileName;
    ZVSystemExternalsInstall(&externals);
}
