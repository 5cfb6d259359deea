// The dispatcher's window handlers: the window procedure hands each event for a window to the
// stack that owns it (a window without a stack drops it). Points arrive in window coordinates
// and reach the stack in card coordinates, through the stack's view. The handlers reach the
// window procedure through the display's stack hooks (display/display_hooks.h).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"
#include "script/object_services.h"

void ZVDispatchWindowCloseRequest(ZVWindowRef window);
void ZVDispatchWindowFocusIn(ZVWindowRef window);
void ZVDispatchWindowFocusOut(ZVWindowRef window);
// Whether the key was used.
bool ZVDispatchWindowKeyDown(ZVWindowRef window, ZVStringRef text, uint32_t key);
void ZVDispatchWindowKeyUp(ZVWindowRef window, ZVStringRef text, uint32_t key);
void ZVDispatchWindowMouseMove(ZVWindowRef window, ZVPoint point);
void ZVDispatchWindowMouseLeave(ZVWindowRef window);
void ZVDispatchWindowMouseEnter(ZVWindowRef window);
void ZVDispatchWindowMouseDown(ZVWindowRef window, uint16_t button);
void ZVDispatchWindowMouseUp(ZVWindowRef window, uint16_t button);
void ZVDispatchWindowDoubleDown(ZVWindowRef window, uint16_t button);
void ZVDispatchWindowDoubleUp(ZVWindowRef window, uint16_t button);
// The input method's composed text for the window changed (empty: the composition ended): the
// focused field of the window's stack shows it in place (modules/input_method.cpp).
void ZVDispatchWindowComposition(ZVWindowRef window, ZVStringRef text, int32_t cursor);
// The engine starts a drag from the object under the mouse (modules/drag_drop.h).
void ZVDispatchWindowDragStart(ZVWindowRef window);
// The window moved or changed size: the stack follows its window.
void ZVDispatchWindowConfigure(ZVWindowRef window);
// The window was minimised (true) or restored.
void ZVDispatchWindowIconify(ZVWindowRef window, bool iconified);

// Fills the display's stack hooks: these handlers, and what the display asks of stacks.
void ZVWindowRelayInstall();
