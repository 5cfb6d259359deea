// The script core's answers to the system floor (system/system_externals.h): the result
// variable, the execution-error list and the default stack's file name.
#pragma once

#include "system/system_externals.h"

class ZVScriptSystemHost final : public ZVSystemScriptHost
{
public:
    void SetResultText(const char *text) override;
    bool SetResultValue(ZVValueRef value) override;
    void AddExecutionError(uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint) override;
    bool GetDefaultStackFileName(ZVStringRef &r_file_name) override;
};
