// The table of what the system files need from the floors above, with its defaults.
#include "system/system_externals.h"

#include "system/service_tables.h"

static void DefaultSetResultText(const char *text) {}
static bool DefaultSetResultValue(ZVValueRef value) { return false; }
static void DefaultAddExecutionError(uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint) {}
static bool DefaultNoFile(ZVStringRef &r_file_name) { return false; }
static bool DefaultUrlEncode(ZVStringRef text, ZVStringRef &r_encoded) { return false; }
static bool DefaultRunAlternate(ZVStringRef language, const char *script, size_t length, bool &r_found,
                                char *&r_answer)
{
    r_found = false;
    return false;
}
static const char *DefaultLanguages() { return ""; }

static constexpr ZVSystemExternals kDefaultExternals = {
    DefaultSetResultText,
    DefaultSetResultValue,
    DefaultAddExecutionError,
    DefaultNoFile,
    DefaultUrlEncode,
    DefaultRunAlternate,
    DefaultLanguages,
};

static ZVSystemExternals s_externals = kDefaultExternals;

void ZVSystemExternalsInstall(const ZVSystemExternals *externals)
{
    ZVServicesInstallOrDefault(s_externals, externals, kDefaultExternals);
}

const ZVSystemExternals &ZVSystemExternalsGet() { return s_externals; }

void ZVSystemResultSetCString(const char *text) { s_externals.set_result_text(text); }

bool ZVSystemResultSetValue(ZVValueRef value) { return s_externals.set_result_value(value); }

void ZVSystemAddExecutionError(uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint)
{
    s_externals.add_execution_error(code, line, column, hint);
}

bool ZVSystemDefaultStackGetFileName(ZVStringRef &r_file_name)
{
    return s_externals.get_default_stack_file_name(r_file_name);
}

bool ZVSystemUrlEncode(ZVStringRef text, ZVStringRef &r_encoded) { return s_externals.url_encode(text, r_encoded); }
