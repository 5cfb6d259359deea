// The Interface module's stack routines that this build has: closing a stack, closing the
// default stack and saving a stack.
#pragma once

#include "script/exec_context.h"

class ZVObject;
class ZVStack;

// The stack closes (its close messages run); closing a stack that is not open does nothing.
void ZVInterfaceExecCloseStack(ZVExecContext &ctxt, ZVStack *stack);
// The same for the default stack; nothing without one.
void ZVInterfaceExecCloseDefaultStack(ZVExecContext &ctxt);

// Asks the stack's current card with "saveStackRequest"; when no handler takes it, the main
// stack of the stack is saved under its own file name (or the file given). Disk access must be
// allowed; a failed save leaves its text in the result.
void ZVInterfaceExecSaveStack(ZVExecContext &ctxt, ZVStack *stack);
void ZVInterfaceExecSaveStackAs(ZVExecContext &ctxt, ZVStack *stack, ZVStringRef file);

// Whether the button can open the stack as its menu now (no other menu is open): it then holds
// the pointer and its menu is marked open.
bool ZVInterfaceButtonOpensMenu(ZVObject *button, ZVStack *menu);
