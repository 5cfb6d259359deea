// What the system files need from the floors above them, one interface per floor that answers:
// the script core's result variable, execution-error list and default stack file; the Filters
// module's URL encoding of file names; and the scripting host that runs other languages. The
// system floor is built before them, so it declares the interfaces and engine/wiring.cpp wires
// their implementations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"

// What the system files ask of the script core.
class ZVSystemScriptHost
{
public:
    // A native text into the result (none or "" empties it).
    virtual void SetResultText(const char *text) = 0;
    // A value into the result; false when there is no result variable.
    virtual bool SetResultValue(ZVValueRef value) = 0;
    // Adds an execution error at a position, with a hint when there is one.
    virtual void AddExecutionError(uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint) = 0;
    // The file name (engine path) of the default stack; false when there is none.
    virtual bool GetDefaultStackFileName(ZVStringRef &r_file_name) = 0;

protected:
    ~ZVSystemScriptHost() = default;
};
extern ZVWired<ZVSystemScriptHost> ZVTheSystemScriptHost;

// URL encoding of native text, as the long folder listings show names.
class ZVSystemUrlEncoder
{
public:
    virtual bool UrlEncode(ZVStringRef text, ZVStringRef &r_encoded) = 0;

protected:
    ~ZVSystemUrlEncoder() = default;
};
extern ZVWired<ZVSystemUrlEncoder> ZVTheSystemUrlEncoder;

// Script text in other languages.
class ZVSystemLanguages
{
public:
    // Runs UTF-8 script text in the language; its answer is a new UTF-8 text the caller frees
    // with ZVMemoryDeallocate. r_found is false when the language is not present; false with
    // r_found true when the script failed.
    virtual bool Run(ZVStringRef language, const char *script, size_t length, bool &r_found, char *&r_answer) = 0;
    // The languages present, one a line.
    virtual const char *List() = 0;

protected:
    ~ZVSystemLanguages() = default;
};
extern ZVWired<ZVSystemLanguages> ZVTheSystemLanguages;

// The script core's entries as the system files call them.
inline void ZVSystemResultSetCString(const char *text) { ZVTheSystemScriptHost.Get().SetResultText(text); }
inline bool ZVSystemResultSetValue(ZVValueRef value) { return ZVTheSystemScriptHost.Get().SetResultValue(value); }
template <typename T> inline bool ZVSystemResultSetValue(T *value)
{
    return ZVSystemResultSetValue(reinterpret_cast<ZVValueRef>(value));
}
inline void ZVSystemAddExecutionError(uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint)
{
    ZVTheSystemScriptHost.Get().AddExecutionError(code, line, column, hint);
}
template <typename T> inline void ZVSystemAddExecutionError(uint16_t code, uint16_t line, uint16_t column, T *hint)
{
    ZVSystemAddExecutionError(code, line, column, reinterpret_cast<ZVValueRef>(hint));
}
inline bool ZVSystemDefaultStackGetFileName(ZVStringRef &r_file_name)
{
    return ZVTheSystemScriptHost.Get().GetDefaultStackFileName(r_file_name);
}
inline bool ZVSystemUrlEncode(ZVStringRef text, ZVStringRef &r_encoded)
{
    return ZVTheSystemUrlEncoder.Get().UrlEncode(text, r_encoded);
}
