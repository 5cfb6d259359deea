// Temporary weak definitions of engine functions whose owners have not defined them yet, so
// that everything links meanwhile. Each stub does the simplest sound thing; the owner's strong
// definition replaces it, and the stub is deleted in the same change.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"

// ---- expression operands ----

#include "script/expression.h"

// ---- script/chunk.cpp, the syntax trace, the debugger and the front scripts (as the statements
// and the handler call need them) ----

#include "script/handler_call.h"
#include "script/statement.h"


// ---- modules (the server module's echo of a server page's literal text) ----

#include "syntax/echo.h"

// Without a page being served the text goes to the standard output.
__attribute__((weak)) void ZVServerExecEcho(ZVExecContext &ctxt, ZVStringRef text)
{
    char *bytes = nullptr;
    uint32_t count = 0;
    if (text == nullptr || !ZVStringConvertToUTF8(text, bytes, count))
        return;
    fwrite(bytes, 1, count, stdout);
    fflush(stdout);
    ZVMemoryDeallocate(bytes);
}


// ---- stacks/stack_record.cpp (STK): the substack records after a main stack's record ----

#include "objects/stack_file_stream.h"
#include "stacks/stack.h"

// Without the stack records no substack can be read: a substack tag fails, any other byte is
// left to the next reader.
__attribute__((weak)) uint32_t ZVStackLoadSubstacks(ZVStack *stack, ZVStreamHandle *stream, uint32_t version)
{
    uint8_t tag = 0;
    if (ZVIOReadUInt8(tag, stream) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (tag == 3)
        return kZVIOStatusError;
    return ZVStreamSeekRelative(stream, -1) == kZVStreamStatusNormal ? kZVIOStatusNormal : kZVIOStatusError;
}

__attribute__((weak)) void ZVStackMarkSharedGroups(ZVStack *stack) {}
