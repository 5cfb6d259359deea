// What the system files need from the floors above them: the result variable and the
// execution-error list (the script core's), the default stack's file name, URL encoding of
// file names, and the scripting host that runs other languages. The system floor is built
// before them, so they are a table of function pointers declared here and filled at start-up
// (the script core fills its entries, the engine the rest). Until then, and for every entry
// left empty, a default answers cleanly: the result is not stored, no error is recorded, there
// is no default stack file, no name can be encoded and no other language is present.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/types.h"

struct ZVSystemExternals
{
    // A native text into the result (none or "" empties it). Default: nothing.
    void (*set_result_text)(const char *text);
    // A value into the result; false when there is no result variable. Default: false.
    bool (*set_result_value)(ZVValueRef value);
    // Adds an execution error at a position, with a hint when there is one. Default: nothing.
    void (*add_execution_error)(uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint);
    // The file name (engine path) of the default stack; false when there is none. Default: false.
    bool (*get_default_stack_file_name)(ZVStringRef &r_file_name);
    // URL encoding of native text, as the long folder listings show names. Default: false.
    bool (*url_encode)(ZVStringRef text, ZVStringRef &r_encoded);
    // Runs UTF-8 script text in another language; its answer is a new UTF-8 text the caller
    // frees with ZVMemoryDeallocate. r_found is false when the language is not present; false
    // with r_found true when the script failed. Default: not present.
    bool (*run_alternate_language)(ZVStringRef language, const char *script, size_t length, bool &r_found,
                                   char *&r_answer);
    // The languages present, one a line. Default: none ("").
    const char *(*alternate_languages)();
};

// Installs a table: every entry it leaves empty keeps its default. None restores all defaults.
void ZVSystemExternalsInstall(const ZVSystemExternals *externals);
// The table in force (every entry filled).
const ZVSystemExternals &ZVSystemExternalsGet();

// The forwarders the system files call.
void ZVSystemResultSetCString(const char *text);
bool ZVSystemResultSetValue(ZVValueRef value);
template <typename T> inline bool ZVSystemResultSetValue(T *value)
{
    return ZVSystemResultSetValue(reinterpret_cast<ZVValueRef>(value));
}
void ZVSystemAddExecutionError(uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint);
template <typename T> inline void ZVSystemAddExecutionError(uint16_t code, uint16_t line, uint16_t column, T *hint)
{
    ZVSystemAddExecutionError(code, line, column, reinterpret_cast<ZVValueRef>(hint));
}
bool ZVSystemDefaultStackGetFileName(ZVStringRef &r_file_name);
bool ZVSystemUrlEncode(ZVStringRef text, ZVStringRef &r_encoded);
