// The dispatcher's drag and drop. A drag the engine starts goes: the object under the mouse
// handles its drag start (a field puts its selected text in the drag data); when that left data
// and named a source, the display runs the platform's drag, during which the drag-over calls
// below come for the engine's own windows; then the end of the drag sends "dragEnd". A drag
// over the engine's windows gives the stack under it mouse moves, which send the drag forms of
// the mouse messages; the drop sends "dragDrop" to the destination and, when no handler takes
// it, drops text into a field that shows a drop caret, moving it inside one field.
#include "modules/drag_drop.h"

#include "display/display.h"
#include "stacks/stack_window.h"
#include "display/transfer_data.h"
#include "foundation/foundation.h"
#include "images/image_content.h"
#include "images/image_control.h"
#include "modules/interface_functions.h"
#include "modules/window_input.h"
#include "modules/pasteboard.h"
#include "platform/clipboard.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object_appearance.h"
#include "objects/object_handle.h"
#include "objects/object_events.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_view.h"
#include "text/field.h"

ZVField *ZVDispatchDropField = nullptr;
int32_t ZVDispatchDropIndex = 0;

namespace
{
// The stack under the drag, and the last point (card coordinates) and modifiers it moved with.
ZVStack *s_drag_stack = nullptr;
ZVPoint s_last_point = {0, 0};
uint16_t s_last_modifiers = 0;
bool s_moved = false;
// The dispatcher keeps the flags; before it is made (tests of the parts) these stand in.
uint8_t s_spare_flags[3] = {};

uint8_t &Dragging() { return ZVDispatcher != nullptr ? ZVDispatcher->dragging : s_spare_flags[0]; }
uint8_t &DragOver() { return ZVDispatcher != nullptr ? ZVDispatcher->dragover : s_spare_flags[1]; }

// The drag is no longer over a window of the engine: its incoming data and the over state go.
void EndDragOver()
{
    if (ZVDragData != nullptr)
        ZVDragData->ClearIncoming();
    ZVDragOverEngineWindow = false;
    DragOver() = 0;
    s_moved = false;
}
uint8_t &DragEndSent() { return ZVDispatcher != nullptr ? ZVDispatcher->dragendsent : s_spare_flags[2]; }

ZVStack *StackOf(ZVWindowRef window)
{
    ZVStack *stack = window != nullptr ? ZVStackFindByWindow(window) : nullptr;
    return stack != nullptr && stack->window == window ? stack : nullptr;
}

bool DragDataHoldsSomething()
{
    if (ZVDragData == nullptr || !ZVDragData->Lock())
        return false;
    const ZVTransferType *types = nullptr;
    uint32_t count = 0;
    bool held = ZVDragData->Query(types, count) && count > 0;
    ZVDragData->Unlock();
    return held;
}

ZVExecStatus Send(ZVObject *object, const char *message)
{
    return ZVObjectSend(object, ZVNameLookupCString(message), nullptr, true, false, false);
}

bool Handled(ZVExecStatus status) { return status == kZVExecStatusNormal; }

// The field whose selected text is being dragged, when the source is one.
ZVField *DraggedField()
{
    ZVField *field = ZVObjectAsField(ZVDragSource);
    return field != nullptr && (field->state & kZVFieldStateSelectionPressed) != 0 ? field : nullptr;
}

ZVField *DropCaretField(ZVObject *object)
{
    ZVField *field = ZVObjectAsField(object);
    return field != nullptr && (field->state & kZVFieldStateDropCaret) != 0 ? field : nullptr;
}

// Where the moved text now lies in its field: of the places that hold it, the one nearest to
// where it was. A handler may have edited the field since the drag began; then other text lies
// at the old range, which a move must not delete.
bool FindMovedText(ZVField *field, ZVStringRef moved, int32_t &x_start, int32_t &x_end)
{
    ZVStringRef text = nullptr;
    if (!ZVFieldGetRangeText(field, 0, 0, kZVFieldNoIndex, text))
        return false;
    const int64_t was = x_start, length = int64_t(x_end) - x_start;
    bool found = false;
    int64_t best = 0;
    uint32_t offset = 0;
    for (uint32_t after = 0; ZVStringFirstIndexOf(text, moved, after, kZVStringOptionCompareExact, offset);
         after = offset + 1)
    {
        int64_t distance = int64_t(offset) > was ? int64_t(offset) - was : was - int64_t(offset);
        if (found && distance >= best)
            continue;
        best = distance;
        found = true;
        x_start = int32_t(offset);
        x_end = int32_t(offset + length);
    }
    ZVValueRelease(text);
    return found;
}

// The text a field's dragged selection holds, with its range; false when there is none.
bool RememberDragged(ZVField *dragged, int32_t &r_start, int32_t &r_end, ZVStringRef &r_moved)
{
    r_start = r_end = 0;
    r_moved = nullptr;
    return dragged != nullptr && ZVFieldGetSelectedRange(dragged, r_start, r_end) && r_start < r_end &&
           ZVFieldGetRangeText(dragged, 0, r_start, r_end, r_moved);
}

// Sends "dragEnd" to the source; a move it leaves unhandled then deletes the moved text where it
// now lies, unless the dragged field went away meanwhile. Answers whether it is still there.
bool SendDragEndAndMove(ZVObject *source, ZVField *dragged, bool remembered, int32_t start, int32_t end,
                        ZVStringRef moved, ZVObjectHandle *handle)
{
    DragEndSent() = 1;
    bool handled = Handled(Send(source, "dragEnd"));
    bool alive = handle == nullptr || ZVObjectHandleObject(handle) != nullptr;
    if (remembered && alive && !handled && ZVDragAction == 1 && FindMovedText(dragged, moved, start, end))
        ZVFieldDeleteRange(dragged, start, end);
    return alive;
}

// The end of an engine-started drag (as_source) or the drop step of a drop over the engine.
void EndDrag(bool as_source)
{
    if (DragEndSent() == 0 && ZVDragSource != nullptr && (ZVDragDestination == nullptr || ZVDragAction == 0))
    {
        // Text moved to another program leaves the field, as it does for a field of the engine.
        ZVField *dragged = as_source && ZVDragAction == 1 ? DraggedField() : nullptr;
        int32_t start = 0, end = 0;
        ZVStringRef moved = nullptr;
        bool remembered = RememberDragged(dragged, start, end, moved);
        ZVObjectHandle *source_handle = remembered ? ZVObjectHandleAcquire(dragged) : nullptr;
        bool alive = SendDragEndAndMove(ZVDragSource, dragged, remembered, start, end, moved, source_handle);
        ZVValueRelease(moved);
        if (source_handle != nullptr)
            ZVObjectHandleDrop(source_handle);
        if (!alive)
            return;
        if (ZVField *field = ZVObjectAsField(ZVDragSource))
            ZVFieldEndDropTracking(field);
        return;
    }
    if (as_source)
        return;
    ZVField *receiving = ZVObjectAsField(ZVDragDestination);
    ZVDispatchDropField = DropCaretField(receiving);
    ZVDispatchDropIndex = ZVDispatchDropField != nullptr ? ZVDispatchDropField->dropindex : 0;
    ZVField *dragged = DraggedField();
    if (dragged != nullptr && ZVDragDestination == dragged && ZVDispatchDropField == dragged)
    {
        int32_t start = 0, end = 0;
        if (!ZVFieldGetSelectedRange(dragged, start, end))
            start = end = 0;
        int32_t index = ZVDispatchDropIndex;
        if (index >= start && index < end)
        {
            // Back inside the selection: nothing moves.
            Send(dragged, "dragDrop");
            DragEndSent() = 1;
            Send(dragged, "dragEnd");
        }
        else if (!Handled(Send(dragged, "dragDrop")) && ZVDragSource == dragged && ZVDragDestination == dragged)
        {
            if (ZVDragAction == 1)
                ZVFieldDropSelection(dragged, index);
            else
            {
                ZVStringRef text = nullptr;
                if (ZVPasteboardFetchText(ZVDragData, text))
                    ZVFieldPasteTextAt(dragged, text, index);
                ZVValueRelease(text);
            }
        }
        if (ZVDragSource == dragged)
            ZVFieldEndDropTracking(dragged);
        ZVDispatchDropField = nullptr;
        return;
    }
    int32_t start = 0, end = 0;
    ZVStringRef moved = nullptr;
    bool remembered = RememberDragged(dragged, start, end, moved);
    ZVObjectHandle *source_handle = dragged != nullptr ? ZVObjectHandleAcquire(dragged) : nullptr;
    if (ZVDragDestination != nullptr)
    {
        ZVObject *destination = ZVDragDestination;
        bool handled = Handled(Send(destination, "dragDrop"));
        ZVField *field = destination == ZVDragDestination ? DropCaretField(destination) : nullptr;
        if (field != nullptr && !handled)
        {
            ZVStringRef text = nullptr;
            if (ZVPasteboardFetchText(ZVDragData, text))
                ZVFieldPasteTextAt(field, text, ZVDispatchDropIndex);
            ZVValueRelease(text);
        }
        if (field != nullptr)
            ZVFieldEndDropTracking(field);
    }
    if (ZVDragSource != nullptr)
        SendDragEndAndMove(ZVDragSource, dragged, remembered, start, end, moved, source_handle);
    ZVValueRelease(moved);
    if (source_handle != nullptr)
        ZVObjectHandleDrop(source_handle);
    ZVDispatchDropField = nullptr;
}
// The drag image's own file, as the image holds it.
} // namespace

bool ZVDispatchIsDragging() { return Dragging() != 0; }
bool ZVDispatchIsDragOver() { return DragOver() != 0; }

void ZVDispatchDragStartStack(ZVStack *stack)
{
    if (stack == nullptr || Dragging() != 0)
        return;
    ZVDragSource = nullptr;
    ZVDragOrigin = nullptr;
    stack->dragstart();
    ZVObject *pending = ZVDragSource != nullptr ? ZVDragSource : ZVDragOrigin;
    if (pending != nullptr && DragDataHoldsSomething())
    {
        Dragging() = 1;
        DragEndSent() = 0;
        ZVDragSource = pending;
        // The press turns into the drag: the source and its card let go of the mouse.
        ZVControl *control = ZVObjectAsControl(pending);
        ZVStack *source_stack = pending->getstack();
        if (control != nullptr)
        {
            control->mouseleave();
            ZVCard *card = ZVObjectFindCard(control, 0);
            if (card != nullptr)
                card->mgrabbed = 0;
        }
        if (source_stack != nullptr)
            source_stack->mouseleave();
        ZVPoint offset = ZVDragImageOffset;
        void *image = ZVDragImage != 0 ? ZVObjectResolveImageById(pending, ZVDragImage) : nullptr;
        uint32_t action = 0;
        if (ZVDisplayCurrent != nullptr && ZVDragData != nullptr)
            action = ZVDisplayCurrent->PerformDragDrop(stack->window, ZVDragData->GetOutgoing(),
                                                       ZVAllowableDragActions, image, image != nullptr ? &offset : nullptr);
        ZVDragAction = action;
        EndDrag(true);
        if (ZVField *field = ZVObjectAsField(ZVDragSource))
            field->state &= ~uint32_t(kZVFieldStateSelectionPressed);
    }
    if (ZVDragData != nullptr)
        ZVDragData->ClearOutgoing();
    ZVDragSource = nullptr;
    ZVDragDestination = nullptr;
    ZVDragOrigin = nullptr;
    ZVDispatchDropField = nullptr;
    Dragging() = 0;
}


void ZVDispatchDragEnterStack(ZVStack *stack, ZVPasteboard *pasteboard)
{
    if (stack == nullptr)
        return;
    // A drag from another program may do what its source allows.
    if (Dragging() == 0 && DragOver() == 0 && ZVPlatformDropSourceActions() != 0)
        ZVAllowableDragActions = ZVPlatformDropSourceActions();
    DragOver() = 1;
    ZVDragOverEngineWindow = true;
    if (ZVDragData != nullptr)
        ZVDragData->SetIncoming(Dragging() != 0 ? ZVDragData->GetOutgoing() : pasteboard);
    if (s_drag_stack != nullptr && s_drag_stack != stack && ZVDispatchIsStack(s_drag_stack))
        s_drag_stack->mouseleave();
    s_drag_stack = stack;
    s_moved = false;
}

uint32_t ZVDispatchDragMoveStack(ZVStack *stack, ZVPoint point, uint16_t modifiers)
{
    if (stack == nullptr)
        return ZVDragAction;
    ZVPoint card = ZVStackViewWindowToStack(stack, point);
    if (s_moved && card.x == s_last_point.x && card.y == s_last_point.y && modifiers == s_last_modifiers)
        return ZVDragAction;
    s_moved = true;
    s_last_point = card;
    s_last_modifiers = modifiers;
    ZVDisplayOverrideModifiers(modifiers);
    stack->mousemove(card.x, card.y);
    ZVDisplayOverrideModifiers(-1);
    return ZVDragAction;
}

void ZVDispatchDragLeaveStack(ZVStack *stack)
{
    if (stack != nullptr && stack == s_drag_stack)
    {
        stack->mouseleave();
        s_drag_stack = nullptr;
    }
    EndDragOver();
}

uint32_t ZVDispatchDropStack(ZVStack *stack)
{
    (void)stack;
    uint32_t action = ZVDragAction;
    if (action != 0)
        EndDrag(false);
    s_drag_stack = nullptr;
    EndDragOver();
    return action;
}


void ZVPasteboardEvalDropChunk(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    if (ZVDispatchDropField == nullptr)
    {
        r_result = ZVValueRetain(ZVEmptyString);
        return;
    }
    ZVInterfaceDescribeFieldChunk(ctxt, ZVDispatchDropField, ZVDispatchDropIndex, ZVDispatchDropIndex, r_result);
}

// ---- The window input client -------------------------------------------------------------------------

// A press outside an engine drag starts the drag state afresh.
void ZVModuleWindowInput::Press()
{
    if (!ZVDispatchIsDragging())
        ZVPasteboardResetDragState();
}

void ZVModuleWindowInput::DragStart(ZVWindowRef window) { ZVDispatchDragStartStack(StackOf(window)); }

void ZVModuleWindowInput::DragEnter(ZVWindowRef window, ZVPasteboard *pasteboard)
{
    ZVDispatchDragEnterStack(StackOf(window), pasteboard);
}

uint32_t ZVModuleWindowInput::DragMove(ZVWindowRef window, ZVPoint point, uint16_t modifiers)
{
    return ZVDispatchDragMoveStack(StackOf(window), point, modifiers);
}

void ZVModuleWindowInput::DragLeave(ZVWindowRef window) { ZVDispatchDragLeaveStack(StackOf(window)); }

uint32_t ZVModuleWindowInput::Drop(ZVWindowRef window) { return ZVDispatchDropStack(StackOf(window)); }

bool ZVModuleWindowInput::DragImage(void *image, ZVDataRef &r_data)
{
    ZVObject *object = static_cast<ZVObject *>(image);
    return object != nullptr && object->gettype() == kZVObjectTypeImage &&
           ZVImageGetCompressedData(static_cast<ZVImage *>(object), r_data) && r_data != nullptr;
}
