// What the display asks of the layers above it. Each layer fills its own table when it starts
// (the stacks with their services, the modules and the network layer from the engine's start);
// until then every entry answers as if nothing were above: no stack owns a window and events for
// windows are dropped, no engine drag or composition is under way, no language is present and
// there are no sockets; a due message or a move reaches no object.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"
#include "script/object_services.h"

class ZVObject;
class ZVStack;
struct ZVCursor;
class ZVPasteboard;
struct ZVParameter;
class ZVScriptEnvironment;

// ---- The objects (objects/object_services_install.cpp) -----------------------------------------

struct ZVDisplayObjectHooks
{
    // A pending message comes due: the object's timer runs it.
    void (*timer)(ZVObject *object, ZVNameRef message, ZVParameter *parameters);
    // The object's rectangle, and a new one it takes through its own rectangle operation (a
    // move along a path).
    ZVRectangle (*rect)(ZVObject *object);
    void (*apply_rect)(ZVObject *object, const ZVRectangle &rect);
};

// Installs the objects' table: every entry it leaves empty keeps its default. None restores all
// defaults.
void ZVDisplayObjectHooksInstall(const ZVDisplayObjectHooks *hooks);
const ZVDisplayObjectHooks &ZVDisplayObjectHooksGet();

// ---- The stacks (stacks/stack_window_client.cpp) ----------------------------------------------------------

// A platform window's owner is its stack; its events go to the stack's window handlers.
struct ZVDisplayStackHooks
{
    // The stack's window record; none while it has no window.
    ZVWindowRef (*stack_window)(ZVStack *stack);
    void (*close_request)(ZVWindowRef window);
    void (*focus_in)(ZVWindowRef window);
    void (*focus_out)(ZVWindowRef window);
    // Whether the key was used.
    bool (*key_down)(ZVWindowRef window, ZVStringRef text, uint32_t key);
    void (*key_up)(ZVWindowRef window, ZVStringRef text, uint32_t key);
    void (*mouse_move)(ZVWindowRef window, ZVPoint point);
    void (*mouse_leave)(ZVWindowRef window);
    void (*mouse_enter)(ZVWindowRef window);
    void (*mouse_down)(ZVWindowRef window, uint16_t button);
    void (*mouse_up)(ZVWindowRef window, uint16_t button);
    void (*double_down)(ZVWindowRef window, uint16_t button);
    void (*double_up)(ZVWindowRef window, uint16_t button);
    void (*configure)(ZVWindowRef window);
    void (*iconify)(ZVWindowRef window, bool iconified);
    // The pointer left the stack (for another stack, or none).
    void (*stack_mouse_leave)(ZVStack *stack);
    // A turn of the wheel over the stack as the key it stands for.
    void (*scroll)(ZVStack *stack, uint32_t key);
    // The server shows a rectangle of the window again (device pixels).
    void (*expose)(ZVStack *stack, const ZVRectangle &area);
    // The stack does not let the abort key stop its scripts.
    bool (*cant_abort)(ZVStack *stack);
    // Visits each open stack's window record, front to back.
    void (*each_stack_window)(void (*visit)(ZVWindowRef window, void *context), void *context);
    // The message (the numbers its parameters) or the message with a value to the default
    // stack's current card; nothing without one.
    void (*notify_default_card)(const char *message, const double *numbers, uint32_t count);
    void (*notify_default_card_with_value)(const char *message, ZVValueRef value);
    // The display made its engine cursors anew (by number; none when it has none any more); the
    // ones it had before are freed after the call.
    void (*cursors_made)(ZVCursor *const *cursors, uint32_t count);
};

// Installs the stacks' table: every entry it leaves empty keeps its default. None restores all
// defaults.
void ZVDisplayStackHooksInstall(const ZVDisplayStackHooks *hooks);
const ZVDisplayStackHooks &ZVDisplayStackHooksGet();

// ---- The engine's drag and the input method (modules/drag_drop.h, modules/input_method.cpp) -----

struct ZVDisplayDragHooks
{
    // A press in a stack's window outside an engine drag: the drag state starts afresh.
    void (*press)();
    // The pointer moved far enough with a button down to start a drag from the window.
    void (*drag_start)(ZVWindowRef window);
    // The engine's own drag over its windows.
    void (*drag_enter)(ZVWindowRef window, ZVPasteboard *pasteboard);
    uint32_t (*drag_move)(ZVWindowRef window, ZVPoint point, uint16_t modifiers);
    void (*drag_leave)(ZVWindowRef window);
    uint32_t (*drop)(ZVWindowRef window);
    // The input method's composed text for the window changed (empty: the composition ended).
    void (*composition)(ZVWindowRef window, ZVStringRef text, int32_t cursor);
    // The drag image's file (PNG, GIF or JPEG); false when it has none.
    bool (*drag_image)(void *image, ZVDataRef &r_data);
};

void ZVDisplayDragHooksInstall(const ZVDisplayDragHooks *hooks);
const ZVDisplayDragHooks &ZVDisplayDragHooksGet();
