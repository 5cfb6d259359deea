// The debugger's side of the evaluation retry. See debugger_evaluation_retry.h.
#include "script/debugger_evaluation_retry.h"

#include "script/debugger.h"
#include "script/handler_call.h"

bool ZVDebuggerEvaluationRetry::CanOffer(ZVExecContext &) { return ZVDebugIsActive() && ZVExecTryDepth == 0; }

bool ZVDebuggerEvaluationRetry::Offer(ZVExecContext &ctxt, uint16_t line, uint16_t column, int32_t code)
{
    // True means the failed step is to run again. The retry interface carries a 32-bit code,
    // narrowed here to the 16 bits the debugger and the error lists use.
    return ZVDebugTraceError(ctxt, line, column, uint16_t(code));
}

bool ZVDebuggerEvaluationRetry::IsAborting() { return ZVExecAbort; }
