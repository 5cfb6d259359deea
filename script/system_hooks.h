// The script core's answers to the system floor: the result variable, the execution-error list
// and the default stack's file name (system/system_externals.h), and the installer's `_internal`
// statement (system/mode_hooks.h).
#pragma once

#include "system/mode_hooks.h"
#include "system/system_externals.h"

class ZVScriptSystemHost final : public ZVSystemScriptHost
{
public:
    void SetResultText(const char *text) override;
    bool SetResultValue(ZVValueRef value) override;
    void AddExecutionError(uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint) override;
    bool GetDefaultStackFileName(ZVStringRef &r_file_name) override;
};

class ZVScriptModeLanguage final : public ZVModeLanguage
{
public:
    ZVStatement *CreateInternalStatement() override;
};
