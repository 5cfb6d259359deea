// The debugger as the evaluation retry asks it (script/evaluate.h): an error is offered while
// the debugger is active and no try statement runs, through ZVDebugTraceError; an abort ends
// the retries. engine/wiring.cpp wires it.
#pragma once

#include "script/evaluate.h"

class ZVDebuggerEvaluationRetry final : public ZVEvaluationRetryHost
{
public:
    bool CanOffer(ZVExecContext &ctxt) override;
    bool Offer(ZVExecContext &ctxt, uint16_t line, uint16_t column, int32_t code) override;
    bool IsAborting() override;
};
