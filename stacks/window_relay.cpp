// The dispatcher's window handlers over the stacks' event operations.
#include "stacks/window_relay.h"

#include "display/display.h"
#include "stacks/stack_window.h"
#include "foundation/foundation.h"
#include "modules/drag_drop.h"
#include "modules/pasteboard.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object_handle.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_view.h"

namespace
{
// The stack that the lookup answers is used only when its own window field is this same window;
// otherwise the result is null, which the handlers below take as nothing to do.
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
    // The message runs script, and script may delete the stack. The handle is taken before sending
    // and asked afterwards, so the bare pointer is not touched again until the object is known to
    // exist.
    ZVObjectHandle *handle = ZVObjectHandleAcquire(stack);
    ZVExecStatus status = ZVStackSendMessage(stack->curcard, "closeStackRequest");
    bool alive = ZVObjectHandleObject(handle) != nullptr;
    ZVObjectHandleDrop(handle);
    // Closing goes on only when no handler took the message or one passed it on. A handler that
    // ends normally keeps the window open, and so does an error.
    if (!alive || (status != kZVExecStatusNotHandled && status != kZVExecStatusPass))
        return;
    // Focus is given up while the stack is still open.
    stack->focusout();
    stack->close();
    // A main stack's open substacks close with it.
    if (stack->substacks != nullptr)
    {
        ZVStack *substack = stack->substacks;
        do
        {
            // Substacks that are not open are passed over.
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
    // Without a stack the answer is false; otherwise it is the stack's own.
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
    // The point arrives in window coordinates, but mousemove works in those of the stack, so the
    // view converts it first.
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
    if (stack != nullptr && stack->opened > 0 && stack->curcard != nullptr)
        ZVStackSendMessage(stack->curcard, "mouseEnter");
}

void ZVDispatchWindowMouseDown(ZVWindowRef window, uint16_t button)
{
    ZVStack *stack = StackOf(window);
    if (stack == nullptr)
        return;
    // A press outside an engine drag starts the drag state afresh.
    if (!ZVDispatchIsDragging())
        ZVPasteboardResetDragState();
    // The press comes after the reset, so drag state that it sets up is kept.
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
    // Only a change counts. Two iconify reports in a row raise the count by one and send one
    // message.
    if (iconified == iconic)
        return;
    if (iconified)
    {
        ZVIconifiedStackCount++;
        // The bit is set before the message goes out, so a handler already finds the stack iconic.
        stack->state |= kZVStackStateIconic;
        ZVStackSendMessage(stack->curcard, "iconifyStack");
        return;
    }
    // The test keeps the count from going below zero.
    if (ZVIconifiedStackCount > 0)
        ZVIconifiedStackCount--;
    // The bit is cleared first and the message sent last: the window update and the handler both
    // see a stack that is no longer iconic.
    stack->state &= ~kZVStackStateIconic;
    ZVStackViewUpdateWindow(stack, true);
    ZVStackSendMessage(stack->curcard, "uniconifyStack");
}
