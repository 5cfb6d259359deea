// The Server module. This engine serves no pages: echo writes to the message variable, every
// other kind of output is refused by the application mode's output hook (error 467), includes
// are not available, and cookies set nothing.
#include "modules/server.h"

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "script/exec_context.h"
#include "script/handler_call.h"

// The number equals the count of arguments the routine takes after the context: 2 here for header
// and new_header, 7 for the cookie.
const ZVExecMethodInfo kZVServerPutHeaderMethod = {"Server.PutHeader", 2};
const ZVExecMethodInfo kZVServerPutContentMethod = {"Server.PutContent", 1};
const ZVExecMethodInfo kZVServerPutMarkupMethod = {"Server.PutMarkup", 1};
const ZVExecMethodInfo kZVServerPutBinaryOutputMethod = {"Server.PutBinaryOutput", 1};
const ZVExecMethodInfo kZVServerPutCookieMethod = {"Server.PutCookie", 7};
const ZVExecMethodInfo kZVServerIncludeMethod = {"Server.Include", 2};

namespace
{
enum : int32_t
{
    kErrorOutputRefused = 467,
    kErrorIncludeNotAvailable = 732,
    kErrorRequireNotAvailable = 735,
};

// The kinds passed to ZVModeOutput, which tell the mode's hook what sort of output the value is.
enum : uint32_t
{
    kOutputMessageReplace = 4,
    kOutputHeader = 6,
    kOutputNewHeader = 7,
    kOutputContent = 8,
    kOutputMarkup = 9,
};

// The common path of the header, content and markup routines: offer the value to the mode's hook
// and throw error 467 when it is refused.
void Output(ZVExecContext &ctxt, uint32_t kind, ZVValueRef value)
{
    if (!ZVModeOutput(kind, value))
        ZVExecContextLegacyThrow(ctxt, kErrorOutputRefused);
}

// The data's bytes as native characters, one a byte.
void OutputBytes(ZVExecContext &ctxt, uint32_t kind, ZVDataRef data)
{
    ZVStringRef text = nullptr;
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(ZVDataGetBytePointer(data)),
                                       ZVDataGetByteCount(data), text))
    {
        // No text could be made, so nothing is offered to the hook. The status is set directly,
        // without an error number.
        ctxt.status = kZVExecStatusError;
        return;
    }
    Output(ctxt, kind, reinterpret_cast<ZVValueRef>(text));
    // Output only lends the text to the hook; the reference made above is dropped here, refused or
    // not.
    ZVValueRelease(text);
}
} // namespace

void ZVServerExecEcho(ZVExecContext &ctxt, ZVStringRef text)
{
    // A refused echo raises the abort flag instead of throwing error 467 as the other kinds do.
    if (!ZVModeOutput(kOutputMessageReplace, reinterpret_cast<ZVValueRef>(text)))
        ZVExecAbort = true;
}

void ZVServerExecPutHeader(ZVExecContext &ctxt, ZVStringRef header, bool new_header)
{
    // new_header selects kind 7 instead of 6; the text itself goes through unchanged.
    Output(ctxt, new_header ? kOutputNewHeader : kOutputHeader, reinterpret_cast<ZVValueRef>(header));
}
void ZVServerExecPutContent(ZVExecContext &ctxt, ZVStringRef text)
{
    Output(ctxt, kOutputContent, reinterpret_cast<ZVValueRef>(text));
}
void ZVServerExecPutContentUnicode(ZVExecContext &ctxt, ZVDataRef text) { OutputBytes(ctxt, kOutputContent, text); }
void ZVServerExecPutMarkup(ZVExecContext &ctxt, ZVStringRef text)
{
    Output(ctxt, kOutputMarkup, reinterpret_cast<ZVValueRef>(text));
}
void ZVServerExecPutMarkupUnicode(ZVExecContext &ctxt, ZVDataRef text) { OutputBytes(ctxt, kOutputMarkup, text); }
void ZVServerExecPutBinaryOutput(ZVExecContext &ctxt, ZVDataRef data)
{
    // Raw data has a hook of its own and is not turned into text first, but a refusal gives the
    // same error 467.
    if (!ZVModeOutputRaw(reinterpret_cast<ZVValueRef>(data)))
        ZVExecContextLegacyThrow(ctxt, kErrorOutputRefused);
}
// Does nothing and reports no error, so a script that sets a cookie runs on.
void ZVServerExecPutCookie(ZVExecContext &, ZVStringRef, ZVStringRef, uint32_t, ZVStringRef, ZVStringRef, bool, bool) {}

void ZVServerExecInclude(ZVExecContext &ctxt, ZVStringRef, bool require)
{
    // The path is not looked at: the call always throws, 735 for require and 732 for include.
    ZVExecContextLegacyThrow(ctxt, require ? kErrorRequireNotAvailable : kErrorIncludeNotAvailable);
}
