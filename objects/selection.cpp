// The selection list and the undo list. Both are rings of small nodes: a selection node refers
// to one object (its construction selects the object, its destruction deselects it unless the
// reference was cleared first); an undo record holds an object and the data to put it back.
// Every change of the selection empties the undo list, so undo always acts on the latest edit.
#include "objects/selection.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/message_path.h"
#include "objects/object_handle.h"
#include "objects/object_names.h"
#include "objects/object_pickle.h"
#include "objects/property_redraw.h"
#include "objects/script_hosts.h"
#include "objects/stack_object_services.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/stack_host.h"

#include <algorithm>

// Redrawing a stack, snapping to the grid and moving, copying or grouping controls all go through
// this host, so this code keeps only the lists and the order of steps.
ZVWired<ZVSelectionControlHost> ZVTheSelectionControlHost("the selection control host");
ZVWired<ZVSelectionClipboardHost> ZVTheSelectionClipboardHost("the selection clipboard host");

namespace
{
// Added to the execution errors when a selected group has the shared flag.
constexpr uint16_t kExecErrorGroupShared = 723;
// Added to the execution errors when the selected objects do not all have the same owner.
constexpr uint16_t kExecErrorGroupOwners = 782;
constexpr const char kCantWriteClipboard[] = "can't write to clipboard";

// One entry of the selection ring. It refers to the object without owning it: destroying the node
// may deselect the object but does not delete it.
struct SelectionNode : public ZVDLList
{
    // Set to null before DestroyNode when the object must not be deselected there, for example
    // after it was deleted.
    ZVObject *object = nullptr;
};

// The one selection of the program. The ring has no end marker: walks start at the head and stop
// when they reach it again, so an empty ring (null head) must be tested before any do loop.
struct Sellist
{
    // The head of the ring, whose prev is the tail. The first object matters: its stack and kind
    // decide whether others may join, and drags are measured from its rectangle.
    SelectionNode *objects = nullptr;
    // Must not outlive its node, so the paths that remove nodes for good put it back to null.
    SelectionNode *current = nullptr;
    // Pointer positions, not object positions: where the drag began and where the latest move left
    // it. The two being equal means nothing was dragged.
    int16_t startx = 0, starty = 0, lastx = 0, lasty = 0;
    // While set, SellistClear does nothing, so the selection survives calls that would otherwise
    // empty it.
    bool keep = false;
    // Set while a copying drag waits for its first real move; cleared as soon as the copies are
    // made.
    bool dragmode = false;
};
Sellist s_sellist;
// The head of the undo ring, which owns its records and their data. The whole ring is one undo
// step: ZVUndolistUndo goes through all of it in one call.
ZVUndoRecord *s_undolist = nullptr;

// Relies on the order of the type values: those above the card count as controls, while stacks and
// cards do not.
bool IsControl(ZVObject *object) { return object->gettype() > kZVObjectTypeCard; }

// Accepts null, so a caller that found nothing to report on can pass its result straight on.
void Notify(ZVObject *object)
{
    if (object != nullptr)
        ZVObjectSend(object, ZVNameLookupCString("selectedObjectChanged"), nullptr, true, false, false);
}

// Destroying a node deselects its object unless its reference was cleared.
void DestroyNode(SelectionNode *node)
{
    if (node->object != nullptr)
        node->object->deselect();
    delete node;
}

// Returns the node or null by walking the whole ring, so the cost grows with the number of
// selected objects.
SelectionNode *FindNode(ZVObject *object)
{
    SelectionNode *node = s_sellist.objects;
    if (node == nullptr)
        return nullptr;
    do
    {
        if (node->object == object)
            return node;
        node = ZVDLListNext(node);
    } while (node != s_sellist.objects);
    return nullptr;
}

// The current card of the object's stack, or none.
ZVCard *CurrentCardOf(ZVObject *object)
{
    // What getstack answers is checked to be a real stack before the stack host is asked for its
    // card.
    ZVStack *stack = object->getstack();
    if (stack == nullptr || reinterpret_cast<ZVObject *>(stack)->gettype() != kZVObjectTypeStack)
        return nullptr;
    return ZVTheStackHost.Get().GetCurrentCard(stack);
}

// The layer of a control on the current card of its stack (1 the bottom), 0 when it has none.
uint32_t LayerOf(ZVObject *object)
{
    // The layer comes from counting the card's controls up to this object. The object must still
    // be on the card, so callers that delete it ask for the layer first.
    ZVCard *card = CurrentCardOf(object);
    uint32_t count = 0;
    if (card == nullptr || !ZVTheStackHost.Get().CardCountObjects(card, kZVObjectTypeControl, 0, object, count, false))
        return 0;
    return count;
}

// 0 stands for no current card.
uint32_t CurrentCardId(ZVObject *object)
{
    ZVCard *card = CurrentCardOf(object);
    return card != nullptr ? reinterpret_cast<ZVObject *>(card)->id : 0;
}

// ---- Undo records ------------------------------------------------------------------------------

void DestroyRecord(ZVUndoRecord *record)
{
    // The data is kept in a local because it is freed last: discardundo gets the record while its
    // data is still whole, and the kind is still needed afterwards to choose what else to free.
    ZVUndoData *data = record->data;
    if (record->object != nullptr)
        record->object->discardundo(record);
    if (data != nullptr)
    {
        // A deleted object lives only in its record.
        if (data->kind == kZVUndoDelete && record->object != nullptr)
            ZVObjectDelete(record->object);
        // The nodes are freed only for kinds in the ring range; for other kinds the field is not
        // touched.
        if (data->kind >= kZVUndoFirstRingKind && data->kind <= kZVUndoLastRingKind)
            while (data->nodes != nullptr)
                delete ZVDLListRemove(data->nodes, data->nodes);
        ZVMemoryDeallocate(data->extra);
        ZVMemoryDelete(data);
    }
    delete record;
}

// Each record is unlinked before it is destroyed, so the list never holds a record that is being
// freed.
void UndolistClear()
{
    while (s_undolist != nullptr)
        DestroyRecord(ZVDLListRemove(s_undolist, s_undolist));
}

// Returns data with the given kind and everything else zero or null; callers fill in what their
// kind needs. Null when memory runs out, in which case the callers carry on without an undo
// record.
ZVUndoData *NewData(uint32_t kind)
{
    ZVUndoData *data = nullptr;
    if (!ZVMemoryNew(data))
        return nullptr;
    *data = ZVUndoData{kind, 0, 0, 0, nullptr, nullptr};
    return data;
}

// ---- Selection ---------------------------------------------------------------------------------

void SellistClear(bool notify)
{
    // An early return that also leaves the undo list alone and sends no message. Callers that need
    // the undo list empty regardless must call UndolistClear themselves.
    if (s_sellist.keep)
        return;
    ZVObject *last = nullptr;
    while (s_sellist.objects != nullptr)
    {
        // Takes the tail each time, or the head once it is the only node left. The object removed
        // last is therefore the one that was first in the selection, and it gets the message.
        SelectionNode *node = ZVDLListRemove(s_sellist.objects->prev == s_sellist.objects
                                                 ? s_sellist.objects
                                                 : static_cast<SelectionNode *>(s_sellist.objects->prev),
                                             s_sellist.objects);
        last = node->object;
        DestroyNode(node);
    }
    s_sellist.current = nullptr;
    // Runs even when nothing was selected, so clearing an empty selection still discards the undo
    // records.
    UndolistClear();
    if (notify)
        Notify(last);
}

void SellistRedraw()
{
    SelectionNode *node = s_sellist.objects;
    if (node == nullptr)
        return;
    do
    {
        // A control is redrawn by itself; a selected card or stack has its whole stack redrawn.
        if (IsControl(node->object))
            ZVObjectRedrawIfOpenControl(node->object);
        else
            ZVTheSelectionControlHost.Get().RedrawStack(node->object->getstack());
        node = ZVDLListNext(node);
    } while (node != s_sellist.objects);
}

// Every selected object in ring order.
uint32_t Snapshot(ZVObject **r_objects, uint32_t capacity) { return ZVSellistList(r_objects, capacity); }

bool StoreOnClipboard(ZVObject **objects, uint32_t count)
{
    // The objects are pickled together into one piece of data, each with the id of the current
    // card of its stack (0 when there is none).
    ZVPickleContext *context = ZVPickleContextCreate(true);
    ZVDataRef pickle = nullptr;
    if (context != nullptr)
    {
        for (uint32_t i = 0; i < count; i++)
            ZVObjectPickle(context, objects[i], CurrentCardId(objects[i]));
        if (!ZVPickleContextFinish(context, pickle))
            pickle = nullptr;
    }
    ZVSelectionClipboardHost &clipboard = ZVTheSelectionClipboardHost.Get();
    // The clipboard is opened only once there is something to store. After a successful
    // BeginStore, EndStore is called on every path, even when storing failed.
    bool stored = pickle != nullptr && clipboard.BeginStore();
    if (stored)
    {
        stored = clipboard.Store(kZVClipboardTypeObjects, pickle);
        // A single image is also offered as plain image data, beside the objects type.
        if (stored && count == 1 && objects[0]->gettype() == kZVObjectTypeImage)
        {
            // A failure here is not reported: the objects type is on the clipboard.
            ZVDataRef image = nullptr;
            if (clipboard.GetImageData(objects[0], image) && image != nullptr)
                clipboard.Store(kZVClipboardTypeImage, image);
            ZVValueRelease(image);
        }
        if (!clipboard.EndStore())
            stored = false;
    }
    ZVValueRelease(pickle);
    // A failure is also reported to the script through the result.
    if (!stored)
        ZVResultSetCString(kCantWriteClipboard);
    return stored;
}
} // namespace

// ---- Undo list ---------------------------------------------------------------------------------

bool ZVUndolistPush(ZVObject *object, ZVUndoData *data)
{
    // Takes over the data in every case: on success the record owns it, on failure it is freed
    // here. Callers must not use it after the call.
    ZVUndoRecord *record = new (std::nothrow) ZVUndoRecord();
    if (record == nullptr)
    {
        ZVMemoryDelete(data);
        return false;
    }
    record->object = object;
    record->data = data;
    // Appended at the tail, so undo handles the records in the order they were pushed.
    ZVDLListAppendTo(record, s_undolist);
    ZVObjectSend(object, ZVNameLookupCString("undoChanged"), nullptr, true, false, false);
    return true;
}

// For an object that is going away: takes its record out so that a later undo does not reach it.
// At most one record is removed per call, and nothing happens when the object has none.
void ZVUndolistRemoveObject(ZVObject *object)
{
    ZVUndoRecord *record = s_undolist;
    if (record == nullptr)
        return;
    do
    {
        ZVUndoRecord *following = ZVDLListNext(record);
        if (record->object == object)
        {
            ZVDLListRemove(record, s_undolist);
            // The object is going: its record must not delete it again.
            record->object = nullptr;
            DestroyRecord(record);
            return;
        }
        record = following;
    } while (record != s_undolist);
}

ZVObject *ZVUndolistFirstObject() { return s_undolist != nullptr ? s_undolist->object : nullptr; }
ZVUndoData *ZVUndolistFirstData() { return s_undolist != nullptr ? s_undolist->data : nullptr; }

uint32_t ZVUndolistCount()
{
    uint32_t count = 0;
    ZVUndoRecord *record = s_undolist;
    if (record != nullptr)
        do
        {
            count++;
            record = ZVDLListNext(record);
        } while (record != s_undolist);
    return count;
}

// Undoes every record and keeps them all for the next call, so the same list can be run again the
// other way. False only when there is nothing to undo.
bool ZVUndolistUndo()
{
    if (s_undolist == nullptr)
        return false;
    ZVUndoRecord *reversed = nullptr;
    while (s_undolist != nullptr)
    {
        ZVUndoRecord *record = ZVDLListRemove(s_undolist, s_undolist);
        if (record->object != nullptr)
            record->object->undo(record);
        // The order is turned round for the next run: records A, B, C are undone in that order and
        // kept as C, B, A.
        ZVDLListInsertTo(record, reversed);
    }
    s_undolist = reversed;
    return true;
}

// ---- Selection ---------------------------------------------------------------------------------

ZVObject *ZVSellistFirst()
{
    // Also moves the current node back to the head, so this is more than a plain query.
    s_sellist.current = s_sellist.objects;
    return s_sellist.objects != nullptr ? s_sellist.objects->object : nullptr;
}

uint32_t ZVSellistCount()
{
    uint32_t count = 0;
    SelectionNode *node = s_sellist.objects;
    if (node != nullptr)
        do
        {
            count++;
            node = ZVDLListNext(node);
        } while (node != s_sellist.objects);
    return count;
}

uint32_t ZVSellistList(ZVObject **r_objects, uint32_t capacity)
{
    uint32_t count = 0;
    SelectionNode *node = s_sellist.objects;
    if (node != nullptr)
        do
        {
            // Writes stop at the capacity while the walk goes on. With five objects and a capacity
            // of 3, three are written and 3 is returned, so a caller that needs them all sizes its
            // array with ZVSellistCount.
            if (count < capacity)
                r_objects[count] = node->object;
            count++;
            node = ZVDLListNext(node);
        } while (node != s_sellist.objects);
    return std::min(count, capacity);
}

bool ZVSellistIsSelected(ZVObject *object) { return FindNode(object) != nullptr; }

void ZVSellistSelect(ZVObject *object, bool notify)
{
    // Null and objects already selected are ignored, so an object has at most one node and no
    // message is sent for a repeat.
    if (object == nullptr || FindNode(object) != nullptr)
        return;
    if (s_sellist.objects != nullptr)
    {
        // The object joins the others only when the first one is a control of the same stack. With
        // a card selected, selecting a button leaves just the button. While keep is set the clear
        // does nothing and the object is added to what is there.
        ZVObject *first = s_sellist.objects->object;
        if (first->getstack() != object->getstack() || !IsControl(first))
            SellistClear(false);
    }
    // Objects and text are not selected at the same time, so the text selection is dropped before
    // the object goes in.
    ZVTheSelectionControlHost.Get().DropTextSelection();
    SelectionNode *node = new (std::nothrow) SelectionNode();
    if (node == nullptr)
        return;
    node->object = object;
    object->select();
    ZVDLListAppendTo(node, s_sellist.objects);
    if (notify)
        Notify(object);
}

void ZVSellistSelectOnly(ZVObject *object)
{
    SellistClear(false);
    ZVSellistSelect(object, true);
}

// Unlike the clear functions this ignores keep. An object that is not selected is passed over
// without a message.
void ZVSellistRemove(ZVObject *object, bool notify)
{
    SelectionNode *node = FindNode(object);
    if (node == nullptr)
        return;
    ZVDLListRemove(node, s_sellist.objects);
    if (s_sellist.current == node)
        s_sellist.current = nullptr;
    // The node is already out of the ring here, so a handler that asks for the selection no longer
    // finds the object.
    if (notify)
        Notify(object);
    DestroyNode(node);
}

void ZVSellistMoveToFront(ZVObject *object)
{
    SelectionNode *node = FindNode(object);
    if (node != nullptr)
        ZVDLListMoveToHead(node, s_sellist.objects);
}

void ZVSellistClearSilently() { SellistClear(false); }
void ZVSellistClear(bool notify) { SellistClear(notify); }
void ZVUndolistClear() { UndolistClear(); }
void ZVSellistSetKeep(bool keep) { s_sellist.keep = keep; }

bool ZVSellistDeleteSelected()
{
    // Emptied first so that the list ends up holding just the records of this deletion, which one
    // undo then brings back together.
    UndolistClear();
    if (s_sellist.objects == nullptr)
        return false;
    // Read before the loop, because the objects are deleted by the time the message is sent.
    ZVStack *stack = s_sellist.objects->object->getstack();
    while (s_sellist.objects != nullptr)
    {
        // The node is unlinked before deleteobject runs, and the loop looks at the head afresh
        // each time, so it holds no pointer into a ring that may change meanwhile.
        SelectionNode *node = ZVDLListRemove(s_sellist.objects, s_sellist.objects);
        ZVObject *object = node->object;
        if (IsControl(object))
        {
            // Must come before deleteobject: afterwards the object is no longer counted on the
            // card and its layer would be lost to undo.
            uint32_t layer = LayerOf(object);
            if (object->deleteobject())
            {
                ZVUndoData *data = NewData(kZVUndoDelete);
                if (data != nullptr)
                {
                    data->layer = int16_t(layer);
                    ZVUndolistPush(object, data);
                }
                // The object now belongs to the undo record, so DestroyNode must leave it alone.
                // Objects that are not controls, or whose deletion was refused, keep the reference
                // and are just deselected.
                node->object = nullptr;
            }
        }
        DestroyNode(node);
    }
    s_sellist.current = nullptr;
    Notify(reinterpret_cast<ZVObject *>(stack));
    return true;
}

void ZVSellistSetStartPoint(int16_t x, int16_t y, bool drag_mode)
{
    if (s_sellist.objects == nullptr)
        return;
    s_sellist.dragmode = drag_mode;
    // Start and last begin equal, so ZVSellistEndMove reports no move until ZVSellistMoveTo has
    // run with another point.
    s_sellist.startx = s_sellist.lastx = x;
    s_sellist.starty = s_sellist.lasty = y;
}

void ZVSellistMoveTo(int16_t x, int16_t y)
{
    if (s_sellist.objects == nullptr)
        return;
    ZVObject *first = s_sellist.objects->object;
    // Where the first object was before the drag, and where it goes now (snapped).
    int32_t origin_x = first->rect.x - (s_sellist.lastx - s_sellist.startx);
    int32_t origin_y = first->rect.y - (s_sellist.lasty - s_sellist.starty);
    // Targets count from the start of the drag, not from the previous step. With startx 100, lastx
    // 110 and rect.x 60 the origin is 50; a pointer at 115 gives 65, and if snapping leaves that
    // alone every object moves by 5.
    int16_t new_x = int16_t(origin_x + (x - s_sellist.startx));
    int16_t new_y = int16_t(origin_y + (y - s_sellist.starty));
    ZVTheSelectionControlHost.Get().SnapToGrid(new_x, new_y);
    // Compared after snapping, so a click or a tiny movement that snaps back to the same place
    // makes no copies.
    if (s_sellist.dragmode && (new_x != first->rect.x || new_y != first->rect.y))
    {
        // The first move of a copying drag duplicates the selection and moves the copies.
        s_sellist.dragmode = false;
        // Afterwards the copies are the selection in place of the originals.
        ZVObject *copy = ZVSellistDuplicate(first);
        if (copy != nullptr)
        {
            // A copy of a locked object would otherwise stay put, since the loop below skips
            // locked objects.
            copy->flags &= ~kZVObjectFlagLockLocation;
            if (copy->owner != nullptr)
                copy->owner->takemousefocus(copy);
            // These two state bits move from the original to the copy, which takes over the
            // running drag together with the mouse focus.
            uint32_t drag_bits = first->state & (0x20 | 0x80);
            first->state &= ~uint32_t(0x20 | 0x80);
            copy->state |= drag_bits;
            // The copy of the first object becomes the head, so the repeated call measures from
            // it.
            ZVSellistMoveToFront(copy);
        }
        // Runs the move again on the new selection. It cannot copy twice because dragmode is
        // already off, and it returns at once if no copy could be made and nothing is selected any
        // more.
        ZVSellistMoveTo(x, y);
        return;
    }
    // One offset, taken from the first object, serves for all, so the objects keep their positions
    // relative to each other.
    int32_t dx = new_x - first->rect.x, dy = new_y - first->rect.y;
    SelectionNode *node = s_sellist.objects;
    do
    {
        ZVObject *object = node->object;
        if ((object->flags & kZVObjectFlagLockLocation) == 0)
        {
            ZVRectangle rect = object->rect;
            rect.x = int16_t(rect.x + dx);
            rect.y = int16_t(rect.y + dy);
            // A control inside a group gets its rectangle directly and its group is then updated;
            // any other control is moved by the host.
            if (object->owner != nullptr && object->owner->gettype() == kZVObjectTypeGroup)
            {
                object->applyrect(rect);
                ZVObjectUpdateParentGroup(object);
            }
            else
                ZVTheSelectionControlHost.Get().MoveControl(object, rect);
        }
        node = ZVDLListNext(node);
    } while (node != s_sellist.objects);
    s_sellist.lastx = x;
    s_sellist.lasty = y;
}

bool ZVSellistEndMove()
{
    // A drag that came back to its start point counts as no move, and the earlier undo records
    // stay.
    if (s_sellist.objects == nullptr ||
        (s_sellist.lastx == s_sellist.startx && s_sellist.lasty == s_sellist.starty))
        return false;
    UndolistClear();
    SelectionNode *node = s_sellist.objects;
    do
    {
        ZVUndoData *data = NewData(kZVUndoMove);
        if (data != nullptr)
        {
            // The distance the pointer travelled from start to last: from (10, 10) to (25, 4)
            // gives dx 15 and dy -6.
            data->dx = int16_t(s_sellist.lastx - s_sellist.startx);
            data->dy = int16_t(s_sellist.lasty - s_sellist.starty);
            ZVUndolistPush(node->object, data);
        }
        node = ZVDLListNext(node);
    } while (node != s_sellist.objects);
    return true;
}

// Puts the ring in order from the bottom layer up. The nodes are relinked, not made anew, so no
// object is deselected or selected on the way. When memory runs out the order stays as it was.
void ZVSellistSortByLayer()
{
    uint32_t count = ZVSellistCount();
    if (count < 2)
        return;
    struct Entry
    {
        SelectionNode *node;
        uint32_t layer;
    };
    Entry *entries = nullptr;
    if (!ZVMemoryNewArray(count, entries))
        return;
    SelectionNode *node = s_sellist.objects;
    for (uint32_t i = 0; i < count; i++, node = ZVDLListNext(node))
        entries[i] = Entry{node, LayerOf(node->object)};
    // Stable, so objects of equal layer keep their selection order: layers 5, 2, 0, 2 become 0, 2,
    // 2, 5, and those without a layer come first.
    std::stable_sort(entries, entries + count, [](const Entry &a, const Entry &b) { return a.layer < b.layer; });
    // All nodes are taken out before any goes back, so appending them one by one gives exactly the
    // sorted order.
    for (uint32_t i = 0; i < count; i++)
        ZVDLListRemove(entries[i].node, s_sellist.objects);
    for (uint32_t i = 0; i < count; i++)
        ZVDLListAppendTo(entries[i].node, s_sellist.objects);
    ZVMemoryDeleteArray(entries);
}

// Replaces the selection with copies of its objects, made from the bottom layer up, and returns
// the copy of the given object. Null when that object was not selected or could not be copied,
// even if others were.
ZVObject *ZVSellistDuplicate(ZVObject *object)
{
    ZVSellistSortByLayer();
    uint32_t count = ZVSellistCount();
    ZVObject **objects = nullptr;
    ZVObjectHandle **handles = nullptr;
    if (count == 0 || !ZVMemoryNewArray(count, objects) || !ZVMemoryNewArray(count, handles))
    {
        ZVMemoryDeleteArray(objects);
        return nullptr;
    }
    Snapshot(objects, count);
    // Handles rather than plain pointers, because an object may disappear while the others are
    // being copied; its handle then gives null and it is skipped.
    for (uint32_t i = 0; i < count; i++)
        handles[i] = ZVObjectHandleAcquire(objects[i]);
    SellistClear(false);
    // Needed besides the clear above, which returns early and leaves the undo records while keep
    // is set.
    UndolistClear();
    ZVObjectHandle *wanted = nullptr;
    for (uint32_t i = 0; i < count; i++)
    {
        ZVObject *source = ZVObjectHandleObject(handles[i]);
        if (source == nullptr)
            continue;
        ZVObject *copy = ZVTheSelectionControlHost.Get().CopyControl(source);
        if (copy == nullptr)
            continue;
        copy->select();
        source->deselect();
        ZVSellistSelect(copy, false);
        // Held by handle as well, since later copies are still to be made before this one is
        // returned.
        if (source == object && wanted == nullptr)
            wanted = ZVObjectHandleAcquire(copy);
    }
    for (uint32_t i = 0; i < count; i++)
        ZVObjectHandleDrop(handles[i]);
    ZVMemoryDeleteArray(handles);
    ZVMemoryDeleteArray(objects);
    ZVObject *copy = wanted != nullptr ? ZVObjectHandleObject(wanted) : nullptr;
    ZVObjectHandleDrop(wanted);
    if (copy != nullptr)
        Notify(copy);
    return copy;
}

bool ZVSellistGroup(uint16_t line, uint16_t column)
{
    // The result is emptied first, so an old message is not taken for the outcome of this call.
    ZVResultSetCString("");
    if (s_sellist.objects == nullptr)
        return true;
    ZVObject *first = s_sellist.objects->object;
    ZVObjectType type = first->gettype();
    // Nothing selected, or a first object of a kind that is not grouped, counts as success with
    // nothing done; false is kept for real failures.
    if (type < kZVObjectTypeGroup || type > kZVObjectTypeField)
        return true;
    SelectionNode *node = s_sellist.objects;
    do
    {
        ZVObject *object = node->object;
        // The whole selection is checked before anything changes, so an error leaves the controls
        // and the selection as they were.
        if (object->gettype() == kZVObjectTypeGroup && (object->flags & kZVGroupFlagShared) != 0)
        {
            ZVErrorListAddCode(ZVExecutionErrorList, kExecErrorGroupShared, line, column);
            return false;
        }
        if (object->owner != first->owner)
        {
            ZVErrorListAddCode(ZVExecutionErrorList, kExecErrorGroupOwners, line, column);
            return false;
        }
        node = ZVDLListNext(node);
    } while (node != s_sellist.objects);
    // The controls are handed to the host in layer order, bottom first.
    ZVSellistSortByLayer();
    uint32_t count = ZVSellistCount();
    ZVObject **controls = nullptr;
    if (!ZVMemoryNewArray(count, controls))
        return false;
    Snapshot(controls, count);
    ZVObject *owner = first->owner;
    ZVObject *group = ZVTheSelectionControlHost.Get().GroupControls(owner, controls, count);
    ZVMemoryDeleteArray(controls);
    if (group == nullptr)
        return false;
    // The controls left their owner for the group: their nodes go without deselecting.
    while (s_sellist.objects != nullptr)
    {
        // The ring is emptied by hand because SellistClear would do nothing while keep is set.
        // Each object is deselected here and its reference cleared, so DestroyNode does not
        // deselect it a second time.
        SelectionNode *taken = ZVDLListRemove(s_sellist.objects, s_sellist.objects);
        taken->object->deselect();
        taken->object = nullptr;
        DestroyNode(taken);
    }
    ZVSellistSelectOnly(group);
    return true;
}

// False when nothing is selected or nothing could be stored; the selection itself is not changed.
bool ZVSellistCopy()
{
    uint32_t count = ZVSellistCount();
    if (count == 0)
        return false;
    ZVObject **objects = nullptr;
    if (!ZVMemoryNewArray(count, objects))
        return false;
    Snapshot(objects, count);
    bool stored = StoreOnClipboard(objects, count);
    ZVMemoryDeleteArray(objects);
    return stored;
}

bool ZVSellistCut()
{
    // Nothing is deleted unless the copy reached the clipboard.
    if (!ZVSellistCopy())
        return false;
    ZVStack *stack = s_sellist.objects->object->getstack();
    while (s_sellist.objects != nullptr)
    {
        SelectionNode *node = ZVDLListRemove(s_sellist.objects, s_sellist.objects);
        ZVObject *object = node->object;
        // An object that refuses deletion stays where it is and is only deselected by DestroyNode.
        // No undo record is made for the others.
        if (object->deleteobject())
        {
            node->object = nullptr;
            object->deselect();
            if (object->gettype() == kZVObjectTypeStack)
                ZVTheSelectionControlHost.Get().CloseStack(object->getstack());
            // The deletion is scheduled rather than done here.
            ZVObjectScheduleDelete(object);
        }
        DestroyNode(node);
    }
    s_sellist.current = nullptr;
    Notify(reinterpret_cast<ZVObject *>(stack));
    return true;
}

bool ZVSellistGetLongIds(ZVStringRef &r_text)
{
    ZVStringRef text = nullptr;
    if (!ZVStringCreateMutable(0, text))
        return false;
    SelectionNode *node = s_sellist.objects;
    bool ok = true;
    if (node != nullptr)
        do
        {
            ZVStringRef id = nullptr;
            if (!ZVObjectBuildNameOfKind(node->object, kZVObjectNameKindLongId, id))
            {
                ok = false;
                break;
            }
            // The line break goes before each id but the first, so two ids give one line break and
            // none at the end.
            ok = (node == s_sellist.objects || ZVStringAppendNativeChar(text, '\n')) && ZVStringAppend(text, id);
            ZVValueRelease(id);
            node = ZVDLListNext(node);
        } while (ok && node != s_sellist.objects);
    // An empty selection gives an empty string and true. On success the text is handed over; on
    // failure it is still held here and must be released.
    if (!ok || !ZVStringCopyAndRelease(text, r_text))
    {
        ZVValueRelease(text);
        return false;
    }
    return true;
}

// ---- The script core's selection host ----------------------------------------------------------

void ZVObjectSelectionHost::ClearSelection(bool send_message) { SellistClear(send_message); }
void ZVObjectSelectionHost::RedrawSelection() { SellistRedraw(); }
void ZVObjectSelectionHost::ClearUndo() { UndolistClear(); }

void ZVSelectionFinalize()
{
    // Released first, otherwise SellistClear would return early and leave the nodes in place. No
    // message is sent.
    s_sellist.keep = false;
    SellistClear(false);
    UndolistClear();
}
