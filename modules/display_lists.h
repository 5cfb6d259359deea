// The lists the display keeps, as the functions that give them to scripts: the pending
// messages (Engine module), the moving objects and the colour names (Interface module).
#pragma once

#include "foundation/types.h"
#include "script/exec_context.h"

void ZVEngineEvalPendingMessages(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVInterfaceEvalMovingControls(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVInterfaceEvalColorNames(ZVExecContext &ctxt, ZVStringRef &r_result);
