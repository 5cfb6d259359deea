// The stacks' window client: the window handlers over the stacks' event operations, and the rest
// of what the window display asks of the stacks.
#include "stacks/stack_window_client.h"

#include "display/display.h"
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
// Turns window events into calls on the stack found for the window, with StackOf as the common
// gate: a null result ends the handler, and KeyDown then answers false. Most handlers forward
// straight on, while Configure, Iconify and MouseEnter also require the stack to be open.
// CloseRequest lets the scripts decide before anything is closed. Other functions are handed a
// stack directly, or work on the list of open stacks or on the current card of the default stack.
// No handler keeps state in the client: what changes is held by the stacks and by globals such as
// ZVIconifiedStackCount.
ZVStack *StackOf(ZVWindowRef window)
{
    ZVStack *stack = ZVStackFindByWindow(window);
    return stack != nullptr && stack->window == window ? stack : nullptr;
}
} // namespace

void ZVStackWindowClient::CloseRequest(ZVWindowRef window)
{
    ZVStack *stack = StackOf(window);
    if (stack == nullptr || stack->curcard == nullptr)
        return;
    // The message can run script that deletes the stack, so a handle is taken beforehand and asked
    // afterwards whether the object still exists. The raw pointer could not tell, and reading
    // through it after a deletion would touch freed memory.
    ZVObjectHandle *handle = ZVObjectHandleAcquire(stack);
    ZVExecStatus status = ZVStackSendMessage(stack->curcard, "closeStackRequest");
    bool alive = ZVObjectHandleObject(handle) != nullptr;
    ZVObjectHandleDrop(handle);
    // A handler that takes closeStackRequest without passing it on keeps the stack open. With no
    // handler, or one that passes the message, the close goes ahead; an error status also leaves
    // the stack open.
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

void ZVStackWindowClient::FocusIn(ZVWindowRef window)
{
    if (ZVStack *stack = StackOf(window))
        stack->focusin();
}

void ZVStackWindowClient::FocusOut(ZVWindowRef window)
{
    if (ZVStack *stack = StackOf(window))
        stack->focusout();
}

bool ZVStackWindowClient::KeyDown(ZVWindowRef window, ZVStringRef text, uint32_t key)
{
    ZVStack *stack = StackOf(window);
    return stack != nullptr && stack->keydown(text, key);
}

void ZVStackWindowClient::KeyUp(ZVWindowRef window, ZVStringRef text, uint32_t key)
{
    if (ZVStack *stack = StackOf(window))
        stack->keyup(text, key);
}

void ZVStackWindowClient::MouseMove(ZVWindowRef window, ZVPoint point)
{
    ZVStack *stack = StackOf(window);
    if (stack == nullptr)
        return;
    ZVPoint card = ZVStackViewWindowToStack(stack, point);
    stack->mousemove(card.x, card.y);
}

void ZVStackWindowClient::MouseLeave(ZVWindowRef window)
{
    if (ZVStack *stack = StackOf(window))
        stack->mouseleave();
}

void ZVStackWindowClient::MouseEnter(ZVWindowRef window)
{
    ZVStack *stack = StackOf(window);
    // A stack that is not open gets neither the forced cursor nor the mouseEnter message.
    if (stack != nullptr && stack->opened > 0)
        ZVStackSendMouseEnter(stack);
}

void ZVStackWindowClient::MouseDown(ZVWindowRef window, uint16_t button)
{
    if (ZVStack *stack = StackOf(window))
        stack->mousedown(button);
}

void ZVStackWindowClient::MouseUp(ZVWindowRef window, uint16_t button)
{
    if (ZVStack *stack = StackOf(window))
        stack->mouseup(button, false);
}

void ZVStackWindowClient::DoubleDown(ZVWindowRef window, uint16_t button)
{
    if (ZVStack *stack = StackOf(window))
        stack->doubledown(button);
}

void ZVStackWindowClient::DoubleUp(ZVWindowRef window, uint16_t button)
{
    if (ZVStack *stack = StackOf(window))
        stack->doubleup(button);
}

void ZVStackWindowClient::Configure(ZVWindowRef window)
{
    ZVStack *stack = StackOf(window);
    if (stack != nullptr && stack->opened > 0)
        ZVStackViewUpdateWindow(stack, true);
}

void ZVStackWindowClient::Iconify(ZVWindowRef window, bool iconified)
{
    ZVStack *stack = StackOf(window);
    if (stack == nullptr || stack->opened == 0)
        return;
    // The state bit tells a real change from a repeated report. ZVStackIconify sets the bit before
    // it asks the display to iconify, so an event caused by that call ends here and neither the
    // count nor the message is doubled.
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
    // The guard keeps the count from going below zero.
    if (ZVIconifiedStackCount > 0)
        ZVIconifiedStackCount--;
    stack->state &= ~kZVStackStateIconic;
    // The bit is already cleared here, so the view update and the uniconifyStack handler both find
    // the stack no longer iconic.
    ZVStackViewUpdateWindow(stack, true);
    ZVStackSendMessage(stack->curcard, "uniconifyStack");
}

// ---- The rest of what the display asks of stacks ----------------------------------------------------

ZVWindowRef ZVStackWindowClient::StackWindow(ZVStack *stack) { return stack->window; }

void ZVStackWindowClient::StackMouseLeave(ZVStack *stack) { stack->mouseleave(); }

// The wheel goes to the control under the mouse as its key, else to the card.
void ZVStackWindowClient::Scroll(ZVStack *stack, uint32_t key)
{
    if (stack->curcard == nullptr)
        return;
    ZVObject *target = ZVCardFirstReferencedControl(stack->curcard);
    if (target == nullptr)
        target = stack->curcard;
    // The key alone carries the wheel step, so the text is empty; its reference is held for the
    // length of the call.
    ZVStringRef empty = ZVValueRetain(ZVEmptyString);
    target->keydown(empty, key);
    ZVValueRelease(empty);
}

// What the server shows again is drawn again.
void ZVStackWindowClient::Expose(ZVStack *stack, const ZVRectangle &area)
{
    // The area is in device pixels, and the inverse device transform takes it back to card
    // coordinates, in which redraws are marked. With a pixel scale of 2, no scroll and an identity
    // view, an 80 by 40 area at 200, 100 is marked as 40 by 20 at 100, 50.
    ZVStackDirtyRect(stack, ZVRectangleMapThroughTransform(area, ZVAffineTransformInvert(ZVStackGetDeviceTransform(stack))));
}

bool ZVStackWindowClient::CantAbort(ZVStack *stack) { return (stack->flags & kZVStackFlagCantAbort) != 0; }

std::vector<ZVWindowRef> ZVStackWindowClient::StackWindows()
{
    std::vector<ZVWindowRef> windows;
    // Entries of the list can be null and are passed over.
    for (ZVStack *stack : ZVOpenStacks.entries)
        if (stack != nullptr)
            windows.push_back(stack->window);
    return windows;
}

namespace
{
// Null without a default stack, and also when that stack has no current card.
ZVObject *DefaultCard() { return ZVDefaultStack != nullptr ? static_cast<ZVObject *>(ZVDefaultStack->curcard) : nullptr; }
} // namespace

void ZVStackWindowClient::NotifyDefaultCard(const char *message, const double *numbers, uint32_t count)
{
    ZVStackSendMessageWithNumbers(DefaultCard(), message, numbers, count);
}

void ZVStackWindowClient::NotifyDefaultCardWithValue(const char *message, ZVValueRef value)
{
    if (ZVObject *card = DefaultCard())
        ZVObjectSendWithValue(card, ZVNameLookupCString(message), value);
}

void ZVStackWindowClient::CursorsMade(ZVCursor *const *cursors, uint32_t count)
{
    ZVStackTakeBuiltinCursors(cursors, count);
}
