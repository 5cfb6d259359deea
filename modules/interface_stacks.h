// The Interface module's stack routines that this build has: closing a stack and closing the
// default stack.
#pragma once

#include "script/exec_context.h"

class ZVStack;

// The stack closes (its close messages run); closing a stack that is not open does nothing.
void ZVInterfaceExecCloseStack(ZVExecContext &ctxt, ZVStack *stack);
// The same for the default stack; nothing without one.
void ZVInterfaceExecCloseDefaultStack(ZVExecContext &ctxt);
