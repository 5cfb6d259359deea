// The table of what the system files need from the floors above, with its defaults.
#include "system/system_externals.h"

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

template <typename T> static void TakeEntry(T &slot, T given, T fallback) { slot = given != nullptr ? given : fallback; }

void ZVSystemExternalsInstall(const ZVSystemExternals *externals)
{
    const ZVSystemExternals &d = kDefaultExternals;
    if (externals == nullptr)
    {
        s_externals = d;
        return;
    }
    ZVSystemExternals &s = s_externals;
    TakeEntry(s.set_result_text, externals->set_result_text, d.set_result_text);
    TakeEntry(s.set_result_value, externals->set_result_value, d.set_result_value);
    TakeEntry(s.add_execution_error, externals->add_execution_error, d.add_execution_error);
    TakeEntry(s.get_default_stack_file_name, externals->get_default_stack_file_name, d.get_default_stack_file_name);
    TakeEntry(s.url_encode, externals->url_encode, d.url_encode);
    TakeEntry(s.run_alternate_language, externals->run_alternate_language, d.run_alternate_language);
    TakeEntry(s.alternate_languages, externals->alternate_languages, d.alternate_languages);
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
