// What the display asks of the layers above for the windows of stacks. A platform window's
// owner is its stack; the window procedure (display/window_procedure.cpp) hands each of its
// events to the window client, which reaches the stack's own handlers (stacks/
// stack_window_client.h), and asks it the rest of what the display needs of stacks. The
// engine's own drag and the input method's composition go to the window input client
// (modules/window_input.h).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "script/exec_value.h"
#include "script/object_services.h"

class ZVStack;
struct ZVCursor;
class ZVPasteboard;

class ZVWindowClient
{
public:
    // The stack's window record; none while it has no window.
    virtual ZVWindowRef StackWindow(ZVStack *stack) = 0;
    virtual void CloseRequest(ZVWindowRef window) = 0;
    virtual void FocusIn(ZVWindowRef window) = 0;
    virtual void FocusOut(ZVWindowRef window) = 0;
    // Whether the key was used.
    virtual bool KeyDown(ZVWindowRef window, ZVStringRef text, uint32_t key) = 0;
    virtual void KeyUp(ZVWindowRef window, ZVStringRef text, uint32_t key) = 0;
    // Points are in window coordinates.
    virtual void MouseMove(ZVWindowRef window, ZVPoint point) = 0;
    virtual void MouseLeave(ZVWindowRef window) = 0;
    virtual void MouseEnter(ZVWindowRef window) = 0;
    virtual void MouseDown(ZVWindowRef window, uint16_t button) = 0;
    virtual void MouseUp(ZVWindowRef window, uint16_t button) = 0;
    virtual void DoubleDown(ZVWindowRef window, uint16_t button) = 0;
    virtual void DoubleUp(ZVWindowRef window, uint16_t button) = 0;
    // The window moved or changed size.
    virtual void Configure(ZVWindowRef window) = 0;
    // The window was minimised (true) or restored.
    virtual void Iconify(ZVWindowRef window, bool iconified) = 0;
    // The pointer left the stack (for another stack, or none).
    virtual void StackMouseLeave(ZVStack *stack) = 0;
    // A turn of the wheel over the stack as the key it stands for.
    virtual void Scroll(ZVStack *stack, uint32_t key) = 0;
    // The server shows a rectangle of the window again (device pixels).
    virtual void Expose(ZVStack *stack, const ZVRectangle &area) = 0;
    // The stack does not let the abort key stop its scripts.
    virtual bool CantAbort(ZVStack *stack) = 0;
    // Each open stack's window record, front to back.
    virtual std::vector<ZVWindowRef> StackWindows() = 0;
    // The message (the numbers its parameters) or the message with a value to the default
    // stack's current card; nothing without one.
    virtual void NotifyDefaultCard(const char *message, const double *numbers, uint32_t count) = 0;
    virtual void NotifyDefaultCardWithValue(const char *message, ZVValueRef value) = 0;
    // The display made its engine cursors anew (by number; none when it has none any more); the
    // ones it had before are freed after the call.
    virtual void CursorsMade(ZVCursor *const *cursors, uint32_t count) = 0;

protected:
    ~ZVWindowClient() = default;
};
extern ZVWired<ZVWindowClient> ZVTheWindowClient;

class ZVWindowInputClient
{
public:
    // A press in a stack's window outside an engine drag: the drag state starts afresh.
    virtual void Press() = 0;
    // The pointer moved far enough with a button down to start a drag from the window.
    virtual void DragStart(ZVWindowRef window) = 0;
    // A drag over a stack's window, the engine's own or another program's: entering with the
    // data offered, moving to a point in window coordinates with the modifiers (bit 0 Shift,
    // 1 Control, 2 Alt) and answering the action the window would take, leaving, and dropping,
    // which answers the action taken.
    virtual void DragEnter(ZVWindowRef window, ZVPasteboard *pasteboard) = 0;
    virtual uint32_t DragMove(ZVWindowRef window, ZVPoint point, uint16_t modifiers) = 0;
    virtual void DragLeave(ZVWindowRef window) = 0;
    virtual uint32_t Drop(ZVWindowRef window) = 0;
    // The input method's composed text for the window changed (empty: the composition ended).
    virtual void Composition(ZVWindowRef window, ZVStringRef text, int32_t cursor) = 0;
    // The drag image's file (PNG, GIF or JPEG); false when it has none.
    virtual bool DragImage(void *image, ZVDataRef &r_data) = 0;

protected:
    ~ZVWindowInputClient() = default;
};
extern ZVWired<ZVWindowInputClient> ZVTheWindowInputClient;
