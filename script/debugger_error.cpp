// The statement loop's offer of an execution error to the debugger. It stands alone so that a
// test program of the statement loop can give its own offer and still link the rest of the
// debugger.
#include "script/debugger.h"

bool ZVDebugTraceError(ZVExecContext &ctxt, uint16_t line, uint16_t column, uint16_t code)
{
    return ZVDebugOfferError(ctxt, line, column, code);
}
