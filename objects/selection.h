// The selection list and the undo list: one of each for the whole engine. Selecting drives the
// objects' select and deselect operations and tells scripts with "selectedObjectChanged";
// deleting and moving the selection leave undo records that the undo list plays back through the
// objects' undo operation ("undoChanged" tells the object a record was pushed). Copy and cut
// pickle the selection onto the clipboard. The script core reaches them through
// ZVObjectSelectionHost (objects/script_hosts.h).
#pragma once

#include <cstdint>

#include "foundation/dllist.h"
#include "foundation/wired.h"
#include "objects/object.h"

// ---- Undo records -------------------------------------------------------------------------------

enum : uint32_t
{
    kZVUndoMove = 0,
    kZVUndoDelete = 2,
    // Kinds 4-7 carry a ring of nodes, freed with the record.
    kZVUndoFirstRingKind = 4,
    kZVUndoLastRingKind = 7,
};

// The data of a record, owned by it; other kinds are the editing classes' (they may use extra).
struct ZVUndoData
{
    uint32_t kind;
    int16_t dx, dy;  // move
    int16_t layer;   // delete
    void *extra;     // the pushing class's own, freed with ZVMemoryDeallocate
    ZVDLList *nodes; // kinds 4-7
};

struct ZVUndoRecord : public ZVDLList
{
    ZVObject *object;
    ZVUndoData *data;
};

// Appends a record that takes the data (made with ZVMemoryNew) and sends "undoChanged" to the
// object. False, with the data freed, when memory runs out.
bool ZVUndolistPush(ZVObject *object, ZVUndoData *data);
void ZVUndolistRemoveObject(ZVObject *object);
ZVObject *ZVUndolistFirstObject();
ZVUndoData *ZVUndolistFirstData();
uint32_t ZVUndolistCount();
// Plays every record back and keeps them in reverse order; false when the list is empty.
bool ZVUndolistUndo();
void ZVUndolistClear();

// ---- The selection ------------------------------------------------------------------------------

ZVObject *ZVSellistFirst();
uint32_t ZVSellistCount();
// The selected objects in ring order (at most capacity); the count written.
uint32_t ZVSellistList(ZVObject **r_objects, uint32_t capacity);
bool ZVSellistIsSelected(ZVObject *object);
void ZVSellistSelect(ZVObject *object, bool notify);
void ZVSellistSelectOnly(ZVObject *object);
void ZVSellistRemove(ZVObject *object, bool notify);
void ZVSellistMoveToFront(ZVObject *object);
void ZVSellistClearSilently();
// With notify, the objects that leave the selection are told ("selectedObjectChanged").
void ZVSellistClear(bool notify);
// While kept, clearing the selection does nothing.
void ZVSellistSetKeep(bool keep);
bool ZVSellistDeleteSelected();
void ZVSellistSetStartPoint(int16_t x, int16_t y, bool drag_mode);
void ZVSellistMoveTo(int16_t x, int16_t y);
bool ZVSellistEndMove();
void ZVSellistSortByLayer();
ZVObject *ZVSellistDuplicate(ZVObject *object);
// Errors 723 (a shared group) and 782 (another owner) go to the execution-error list.
bool ZVSellistGroup(uint16_t line, uint16_t column);
// False with nothing selected, and when the clipboard could not be written (then the result is
// "can't write to clipboard" and a cut deletes nothing), so that the script hears of it.
bool ZVSellistCopy();
bool ZVSellistCut();
// The long id of every selected object, one a line.
bool ZVSellistGetLongIds(ZVStringRef &r_text);

// ---- What other layers give ---------------------------------------------------------------------

// Clipboard types.
enum : uint32_t
{
    kZVClipboardTypeImage = 7,
    kZVClipboardTypeObjects = 10,
};

// What the selection asks of the stack layer: copies and groups of controls made by their
// classes, a control's move, a stack's redraw, the grid, the text selection of the field with the
// text focus and taking a stack out of the open stacks.
class ZVSelectionControlHost
{
public:
    // A copy of the control made by its class in its owner (on the current card), or none.
    virtual ZVObject *CopyControl(ZVObject *control) = 0;
    // Takes the controls (in layer order) out of their owner and makes a group of them there; the
    // group, or none.
    virtual ZVObject *GroupControls(ZVObject *owner, ZVObject **controls, uint32_t count) = 0;
    // Moves a control to a new rectangle and redraws it.
    virtual void MoveControl(ZVObject *control, const ZVRectangle &rect) = 0;
    virtual void RedrawStack(ZVStack *stack) = 0;
    // The position snapped to the grid while the grid is on.
    virtual void SnapToGrid(int16_t &x_x, int16_t &x_y) = 0;
    // Drops the text selection of the field with the text focus.
    virtual void DropTextSelection() = 0;
    // Takes a stack out of the open stacks.
    virtual void CloseStack(ZVStack *stack) = 0;

protected:
    ~ZVSelectionControlHost() = default;
};
extern ZVWired<ZVSelectionControlHost> ZVTheSelectionControlHost;

// What the selection asks of the clipboard: copy and cut store the objects (and an image's
// compressed data) between a begin and an end; the paste keys and commands take them back.
class ZVSelectionClipboardHost
{
public:
    virtual bool BeginStore() = 0;
    virtual bool Store(uint32_t type, ZVDataRef data) = 0;
    virtual bool EndStore() = 0;
    // The compressed data of an image, for the image type.
    virtual bool GetImageData(ZVObject *image, ZVDataRef &r_data) = 0;
    // Pastes the clipboard's objects onto the default stack's current card (the paste keys pass
    // false); the pasted object, or none.
    virtual bool Paste(ZVObject *&r_pasted, bool explicit_paste) = 0;

protected:
    ~ZVSelectionClipboardHost() = default;
};
extern ZVWired<ZVSelectionClipboardHost> ZVTheSelectionClipboardHost;

// Empties both lists (engine close).
void ZVSelectionFinalize();
