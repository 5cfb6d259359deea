// The dispatcher's side of drag and drop: a drag the engine starts from the object under the
// mouse, a drag that enters, moves over and leaves the engine's windows (from the engine itself
// or from another program), and the default drop of text into and between fields. The display
// reaches them through the window input client (modules/window_input.h) while it runs the
// platform's drag; scripts see the state through the drag properties and the functions
// "dragSource", "dragDestination" and "dropChunk".
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/object_services.h"

class ZVPasteboard;
class ZVStack;
class ZVField;

// While the engine is the source of a drag in progress; while a drag is over one of its windows.
bool ZVDispatchIsDragging();
bool ZVDispatchIsDragOver();

// A drag over a stack's window: entering with the data offered (the engine's own while it is
// the source), moving to a point in window coordinates with the modifiers (bit 0 Shift,
// 1 Control, 2 Alt) and answering "dragAction", leaving, and dropping, which answers the
// accepted action. The display's window input client calls these with the window's stack
// (modules/window_input.h).
void ZVDispatchDragEnterStack(ZVStack *stack, ZVPasteboard *pasteboard);
uint32_t ZVDispatchDragMoveStack(ZVStack *stack, ZVPoint point, uint16_t modifiers);
void ZVDispatchDragLeaveStack(ZVStack *stack);
uint32_t ZVDispatchDropStack(ZVStack *stack);
// Starts the engine's drag from the stack's object under the mouse.
void ZVDispatchDragStartStack(ZVStack *stack);

// The field that receives dropped text and its drop index, while a drop runs.
extern ZVField *ZVDispatchDropField;
extern int32_t ZVDispatchDropIndex;

