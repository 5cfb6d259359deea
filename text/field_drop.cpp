// Drag and drop of a field's text. A press inside the selection of the focused field may turn
// into a drag: the drag start puts the selected text in the drag data and allows moving and
// copying. A field the pointer brings a drag of text over becomes the drop target and shows a
// drop caret at the index under the pointer; the dispatcher's drop then moves the selection
// inside one field, or puts the text at the drop caret, through the routines here, each one
// undoable edit.
#include "text/field.h"

#include "display/display.h"
#include "display/transfer_data.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object_events.h"
#include "objects/selection.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "stacks/stack.h"
#include "script/display_host.h"

namespace
{
constexpr uint32_t kDragMove = 1;
constexpr uint32_t kDragCopy = 2;
constexpr uint32_t kStateNoDrag = 0x4000 | 0x8000;

// The record of a move: the text of the length now at index came from source.
struct DropUndo
{
    int32_t index;
    int32_t source;
    int32_t length;
};

bool IsEditable(ZVField *field)
{
    ZVStack *stack = field->getstack();
    return field->opened > 0 && field->paragraphs != nullptr && (field->flags & kZVFieldFlagLockText) == 0 &&
           (stack == nullptr || (stack->flags & kZVStackFlagCantModify) == 0);
}

ZVNameRef SyncMessage() { return ZVNameLookupCString("internal2"); }

// Takes [start, start + length) out and puts it at `to` of the text that remains.
bool MoveText(ZVField *field, int32_t start, int32_t length, int32_t to)
{
    ZVStringRef text = nullptr;
    if (!ZVFieldGetRangeText(field, 0, start, start + length, text))
        return false;
    bool moved = ZVFieldReplaceRange(field, 0, start, start + length, ZVEmptyString) &&
                 ZVFieldReplaceRange(field, 0, to, to, text);
    ZVValueRelease(text);
    return moved;
}
} // namespace

void ZVField::dragstart()
{
    if ((state & kStateNoDrag) != 0)
        return;
    bool inside = (state & kZVFieldStateSelectionPressed) != 0;
    bool taken = false;
    if ((flags & kZVFieldFlagLockText) != 0 || inside)
        taken = ZVControlSendMessage(this, "dragStart") == kZVExecStatusNormal;
    ZVDragSource = this;
    if (!inside || taken || ZVDragData == nullptr)
        return;
    ZVStringRef text = nullptr;
    if (!ZVFieldGetSelectedText(this, text))
        return;
    if (ZVStringGetLength(text) > 0)
    {
        ZVAllowableDragActions = kDragMove | kDragCopy;
        ZVDragData->BeginStore();
        ZVDragData->Store(kZVTransferTypeText, reinterpret_cast<ZVValueRef>(text));
        ZVDragData->EndStore();
    }
    ZVValueRelease(text);
}

void ZVField::dropenter(bool handled)
{
    if (handled || opened == 0 || paragraphs == nullptr || (flags & kZVFieldFlagLockText) != 0 ||
        ZVDragData == nullptr || !ZVDragData->Contains(kZVTransferTypeText, true))
        return;
    state = (state | kZVFieldStateDropCaret) & ~uint32_t(kZVControlStatePressed);
    ZVDragAction = kDragCopy;
    ZVFieldTrackDrop(this);
    ZVTheDisplayHost.Get().DelayMessage(this, SyncMessage(), ZVSyncRate);
}

void ZVField::dropleave()
{
    if ((state & kZVFieldStateDropCaret) == 0)
        return;
    ZVFieldEndDropTracking(this);
    state &= ~uint32_t(kZVFieldStateIBeam);
}

void ZVFieldTrackDrop(ZVField *field)
{
    if ((field->state & kZVFieldStateDropCaret) == 0 || field->opened == 0 || field->paragraphs == nullptr)
        return;
    ZVFieldHideCaret(field);
    field->dropindex = ZVFieldIndexAtPoint(field, field->mx, field->my);
    ZVFieldShowCaretAt(field, field->dropindex, true);
    // A drag from this engine moves unless Control is held; one from elsewhere copies unless
    // Alt is held; moving only where the source allows it.
    uint16_t modifiers = ZVDisplayQueryModifiers();
    bool may_move = (ZVAllowableDragActions & kDragMove) != 0;
    bool wants_move = ZVDragSource != nullptr ? (modifiers & kZVModifierControl) == 0
                                              : (modifiers & kZVModifierOption) != 0;
    ZVDragAction = wants_move && may_move ? kDragMove : kDragCopy;
}

void ZVFieldTrackTimer(ZVField *field)
{
    if ((field->state & kZVFieldStateDropCaret) == 0)
    {
        ZVFieldSelectTimer(field);
        return;
    }
    if (field->opened == 0)
        return;
    ZVRectangle content = ZVFieldGetContentRect(field);
    bool outside = field->mx < content.x || field->my < content.y || field->mx >= content.x + content.width ||
                   field->my >= content.y + content.height;
    if (outside)
        ZVFieldTrackDrop(field);
    ZVTheDisplayHost.Get().DelayMessage(field, SyncMessage(), ZVSyncRate);
}

void ZVFieldEndDropTracking(ZVField *field)
{
    bool tracking = (field->state & kZVFieldStateDropCaret) != 0;
    field->state &= ~uint32_t(kZVFieldStateDropCaret);
    ZVTheDisplayHost.Get().CancelMessage(field, SyncMessage());
    if (!tracking)
        return;
    ZVFieldHideCaret(field);
    int32_t start = 0, end = 0;
    if (ZVFocusedField == field && ZVFieldGetSelectedRange(field, start, end) && start == end)
        ZVFieldPlaceCaret(field, false, false);
}

bool ZVFieldDropSelection(ZVField *field, int32_t index)
{
    int32_t start = 0, end = 0;
    if (!IsEditable(field) || !ZVFieldGetSelectedRange(field, start, end) || start >= end)
        return false;
    int32_t length = end - start;
    int32_t to = index >= end ? index - length : index < start ? index : start;
    if (!MoveText(field, start, length, to))
        return false;
    ZVUndolistClear();
    ZVUndoData *data = nullptr;
    void *block = nullptr;
    if (ZVMemoryNew(data))
    {
        if (ZVMemoryAllocate(sizeof(DropUndo), block))
        {
            *static_cast<DropUndo *>(block) = DropUndo{to, start, length};
            data->kind = kZVFieldUndoDropped;
            data->extra = block;
            ZVUndolistPush(field, data);
        }
        else
            ZVMemoryDelete(data);
    }
    ZVFieldSelectRange(field, to, to + length, true);
    ZVFieldSendTextChanged(field);
    return true;
}

void ZVFieldUndoDrop(ZVField *field, ZVUndoData *data)
{
    DropUndo *undo = static_cast<DropUndo *>(data->extra);
    if (undo == nullptr || !MoveText(field, undo->index, undo->length, undo->source))
        return;
    // The move back is the record's redo: the ends change places.
    int32_t back = undo->source;
    undo->source = undo->index;
    undo->index = back;
    ZVFieldSelectRange(field, back, back + undo->length, true);
    ZVFieldSendTextChanged(field);
}

bool ZVFieldPasteTextAt(ZVField *field, ZVStringRef text, int32_t index)
{
    if (!IsEditable(field))
        return false;
    ZVFieldTakeFocus(field);
    ZVFieldSelectRange(field, index, index, true);
    if (!ZVFieldPasteText(field, text))
        return false;
    ZVFieldSelectRange(field, index, index + int32_t(ZVStringGetLength(text)), true);
    return true;
}

bool ZVFieldDeleteRange(ZVField *field, int32_t start, int32_t end)
{
    if (!IsEditable(field) || start >= end || !ZVFieldReplaceRange(field, 0, start, end, ZVEmptyString))
        return false;
    if (ZVFocusedField == field)
        ZVFieldSelectRange(field, start, start, false);
    else
        ZVFieldClearSelection(field, false);
    ZVFieldSendTextChanged(field);
    return true;
}
