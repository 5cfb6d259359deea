// The dispatcher's window handlers over the stacks' event operations, and the rest of what the
// window display asks of the stacks.
#include "stacks/stack_window_client.h"

#include "display/display.h"
#include "display/display_hooks.h"
#include "stacks/stack_window.h"
#include "foundation/foundation.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object_handle.h"
#include "stacks/card.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"

namespace
{
ZVStack *StackOf(ZVWindowRef window)
{
    ZVStack *stack = ZVStackFindByWindow(window);
    return stack != nullptr && stack->window == window ? stack : nullptr;
}
} // namespace

void ZVDispatchWindowCloseRequest(ZVWindowRef window)
{
    ZVStack *stack = StackOf(window);
    if (stack == nullptr || stack->curcard == nullptr)
        return;
    ZVObjectHandle *handle = ZVObjectHandleAcquire(stack);
    ZVExecStatus status = ZVStackSendMessage(stack->curcard, "closeStackRequest");
    bool alive = ZVObjectHandleObject(handle) != nullptr;
    ZVObjectHandleDrop(handle);
    if (!alive || (status != kZVExecStatusNotHandled && status != kZVExecStatusPass))
        return;
    stack->focusout();
    stack->close();
    // A main stack's open substacks close with it.
    if (stack->substacks != nullptr)
    {
        ZVStack *substack = stack->substacks;
        do
        {
            if (substack->opened > 0)
                substack->close();
            substack = ZVDLListNext(substack);
        } while (substack != stack->substacks);
    }
}

void ZVDispatchWindowFocusIn(ZVWindowRef window)
{
    if (ZVStack *stack = StackOf(window))
        stack->focusin();
}

void ZVDispatchWindowFocusOut(ZVWindowRef window)
{
    if (ZVStack *stack = StackOf(window))
        stack->focusout();
}

bool ZVDispatchWindowKeyDown(ZVWindowRef window, ZVStringRef text, uint32_t key)
{
    ZVStack *stack = StackOf(window);
    return stack != nullptr && stack->keydown(text, key);
}

void ZVDispatchWindowKeyUp(ZVWindowRef window, ZVStringRef text, uint32_t key)
{
    if (ZVStack *stack = StackOf(window))
        stack->keyup(text, key);
}

void ZVDispatchWindowMouseMove(ZVWindowRef window, ZVPoint point)
{
    ZVStack *stack = StackOf(window);
    if (stack == nullptr)
        return;
    ZVPoint card = ZVStackViewWindowToStack(stack, point);
    stack->mousemove(card.x, card.y);
}

void ZVDispatchWindowMouseLeave(ZVWindowRef window)
{
    if (ZVStack *stack = StackOf(window))
        stack->mouseleave();
}

void ZVDispatchWindowMouseEnter(ZVWindowRef window)
{
    ZVStack *stack = StackOf(window);
    if (stack != nullptr && stack->opened > 0)
        ZVStackSendMouseEnter(stack);
}

void ZVDispatchWindowMouseDown(ZVWindowRef window, uint16_t button)
{
    if (ZVStack *stack = StackOf(window))
        stack->mousedown(button);
}

void ZVDispatchWindowMouseUp(ZVWindowRef window, uint16_t button)
{
    if (ZVStack *stack = StackOf(window))
        stack->mouseup(button, false);
}

void ZVDispatchWindowDoubleDown(ZVWindowRef window, uint16_t button)
{
    if (ZVStack *stack = StackOf(window))
        stack->doubledown(button);
}

void ZVDispatchWindowDoubleUp(ZVWindowRef window, uint16_t button)
{
    if (ZVStack *stack = StackOf(window))
        stack->doubleup(button);
}

void ZVDispatchWindowConfigure(ZVWindowRef window)
{
    ZVStack *stack = StackOf(window);
    if (stack != nullptr && stack->opened > 0)
        ZVStackViewUpdateWindow(stack, true);
}

void ZVDispatchWindowIconify(ZVWindowRef window, bool iconified)
{
    ZVStack *stack = StackOf(window);
    if (stack == nullptr || stack->opened == 0)
        return;
    bool iconic = (stack->state & kZVStackStateIconic) != 0;
    if (iconified == iconic)
        return;
    if (iconified)
    {
        ZVIconifiedStackCount++;
        stack->state |= kZVStackStateIconic;
        ZVStackSendMessage(stack->curcard, "iconifyStack");
        return;
    }
    if (ZVIconifiedStackCount > 0)
        ZVIconifiedStackCount--;
    stack->state &= ~kZVStackStateIconic;
    ZVStackViewUpdateWindow(stack, true);
    ZVStackSendMessage(stack->curcard, "uniconifyStack");
}

// ---- The display's stack hooks ----------------------------------------------------------------------

namespace
{
ZVWindowRef StackWindow(ZVStack *stack) { return stack->window; }

void StackMouseLeave(ZVStack *stack) { stack->mouseleave(); }

// The wheel goes to the control under the mouse as its key, else to the card.
void Scroll(ZVStack *stack, uint32_t key)
{
    if (stack->curcard == nullptr)
        return;
    ZVObject *target = ZVCardFirstReferencedControl(stack->curcard);
    if (target == nullptr)
        target = stack->curcard;
    ZVStringRef empty = ZVValueRetain(ZVEmptyString);
    target->keydown(empty, key);
    ZVValueRelease(empty);
}

// What the server shows again is drawn again.
void Expose(ZVStack *stack, const ZVRectangle &area)
{
    ZVStackDirtyRect(stack, ZVRectangleMapThroughTransform(area, ZVAffineTransformInvert(ZVStackGetDeviceTransform(stack))));
}

bool CantAbort(ZVStack *stack) { return (stack->flags & kZVStackFlagCantAbort) != 0; }

void EachStackWindow(void (*visit)(ZVWindowRef window, void *context), void *context)
{
    for (ZVStack *stack : ZVOpenStacks.entries)
        if (stack != nullptr)
            visit(stack->window, context);
}

ZVObject *DefaultCard() { return ZVDefaultStack != nullptr ? static_cast<ZVObject *>(ZVDefaultStack->curcard) : nullptr; }

void NotifyDefaultCard(const char *message, const double *numbers, uint32_t count)
{
    ZVStackSendMessageWithNumbers(DefaultCard(), message, numbers, count);
}

void NotifyDefaultCardWithValue(const char *message, ZVValueRef value)
{
    if (ZVObject *card = DefaultCard())
        ZVObjectMessageWithValue(card, ZVNameLookupCString(message), value);
}
} // namespace

void ZVWindowRelayInstall()
{
    ZVDisplayStackHooks hooks = {};
    hooks.stack_window = StackWindow;
    hooks.close_request = ZVDispatchWindowCloseRequest;
    hooks.focus_in = ZVDispatchWindowFocusIn;
    hooks.focus_out = ZVDispatchWindowFocusOut;
    hooks.key_down = ZVDispatchWindowKeyDown;
    hooks.key_up = ZVDispatchWindowKeyUp;
    hooks.mouse_move = ZVDispatchWindowMouseMove;
    hooks.mouse_leave = ZVDispatchWindowMouseLeave;
    hooks.mouse_enter = ZVDispatchWindowMouseEnter;
    hooks.mouse_down = ZVDispatchWindowMouseDown;
    hooks.mouse_up = ZVDispatchWindowMouseUp;
    hooks.double_down = ZVDispatchWindowDoubleDown;
    hooks.double_up = ZVDispatchWindowDoubleUp;
    hooks.configure = ZVDispatchWindowConfigure;
    hooks.iconify = ZVDispatchWindowIconify;
    hooks.stack_mouse_leave = StackMouseLeave;
    hooks.scroll = Scroll;
    hooks.expose = Expose;
    hooks.cant_abort = CantAbort;
    hooks.each_stack_window = EachStackWindow;
    hooks.notify_default_card = NotifyDefaultCard;
    hooks.notify_default_card_with_value = NotifyDefaultCardWithValue;
    hooks.cursors_made = ZVStackTakeBuiltinCursors;
    ZVDisplayStackHooksInstall(&hooks);
}
