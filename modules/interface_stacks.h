// The Interface module's stack routines: opening a stack in a window mode (attached to a parent
// for a sheet or drawer, at a point for a menu), closing a stack or the default stack, saving a
// stack and reverting the top stack to its file.
#pragma once

#include "script/exec_context.h"

class ZVObject;
class ZVStack;

// Opens the stack (or the stack of the name) in the window mode; a sheet or drawer is attached
// to the parent's window (the drawer at an edge and alignment), a popup opens at the point.
void ZVInterfaceExecOpenStack(ZVExecContext &ctxt, ZVStack *stack, int32_t mode);
void ZVInterfaceExecOpenStackByName(ZVExecContext &ctxt, ZVNameRef name, int32_t mode);
void ZVInterfaceExecSheetStack(ZVExecContext &ctxt, ZVStack *stack, ZVNameRef parent, bool this_stack);
void ZVInterfaceExecSheetStackByName(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef parent, bool this_stack);
void ZVInterfaceExecDrawerStack(ZVExecContext &ctxt, ZVStack *stack, ZVNameRef parent, bool this_stack,
                                int32_t edge, int32_t alignment);
void ZVInterfaceExecDrawerStackByName(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef parent, bool this_stack,
                                      int32_t edge, int32_t alignment);
void ZVInterfaceExecPopupStack(ZVExecContext &ctxt, ZVStack *stack, ZVPoint *at, int32_t mode);
void ZVInterfaceExecPopupStackByName(ZVExecContext &ctxt, ZVNameRef name, ZVPoint *at, int32_t mode);

// The stack closes (its close messages run); closing a stack that is not open does nothing.
void ZVInterfaceExecCloseStack(ZVExecContext &ctxt, ZVStack *stack);
// The same for the default stack; nothing without one.
void ZVInterfaceExecCloseDefaultStack(ZVExecContext &ctxt);

// Asks the stack's current card with "saveStackRequest"; when no handler takes it, the main
// stack of the stack is saved under its own file name (or the file given). Disk access must be
// allowed; a failed save leaves its text in the result.
void ZVInterfaceExecSaveStack(ZVExecContext &ctxt, ZVStack *stack);
void ZVInterfaceExecSaveStackAs(ZVExecContext &ctxt, ZVStack *stack, ZVStringRef file);
// The top stack (or its main stack) is read again from its file and opened where it was.
void ZVInterfaceExecRevert(ZVExecContext &ctxt);

// Whether the button can open the stack as its menu now (no other menu is open): it then holds
// the pointer and its menu is marked open.
bool ZVInterfaceButtonOpensMenu(ZVScriptObject *button, ZVStack *menu);
