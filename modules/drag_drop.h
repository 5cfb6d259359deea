// The dispatcher's side of drag and drop: a drag the engine starts from the object under the
// mouse, a drag that enters, moves over and leaves the engine's windows (from the engine itself
// or from another program), and the default drop of text into and between fields. The display
// calls the window forms while it runs the platform's drag; scripts see the state through the
// drag properties and the functions "dragSource", "dragDestination" and "dropChunk".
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

// A drag over a window: entering with the data offered (the engine's own while it is the
// source), moving to a point in window coordinates with the modifiers (bit 0 Shift, 1 Control,
// 2 Alt) and answering "dragAction", leaving, and dropping, which answers the accepted action.
void ZVDispatchDragEnter(ZVWindowRef window, ZVPasteboard *pasteboard);
uint32_t ZVDispatchDragMove(ZVWindowRef window, ZVPoint point, uint16_t modifiers);
void ZVDispatchDragLeave(ZVWindowRef window);
uint32_t ZVDispatchDrop(ZVWindowRef window);

// The same for a stack, for callers that hold the stack rather than its window.
void ZVDispatchDragEnterStack(ZVStack *stack, ZVPasteboard *pasteboard);
uint32_t ZVDispatchDragMoveStack(ZVStack *stack, ZVPoint point, uint16_t modifiers);
void ZVDispatchDragLeaveStack(ZVStack *stack);
uint32_t ZVDispatchDropStack(ZVStack *stack);
// Starts the engine's drag from the stack's object under the mouse (the window form is
// ZVDispatchWindowDragStart).
void ZVDispatchDragStartStack(ZVStack *stack);

// The field that receives dropped text and its drop index, while a drop runs.
extern ZVField *ZVDispatchDropField;
extern int32_t ZVDispatchDropIndex;

// Fills the display's drag hooks (display/display_hooks.h): the window forms above, a press
// that starts the drag state afresh, and the input method's composition.
void ZVDragDropInstall();
