// The selection list and the undo list: one of each for the whole engine. Selecting drives the
// objects' select and deselect operations and tells scripts with "selectedObjectChanged";
// deleting and moving the selection leave undo records that the undo list plays back through the
// objects' undo operation ("undoChanged" tells the object a record was pushed). Copy and cut
// pickle the selection onto the clipboard. ZVSellistClear and ZVUndolistClear are the script
// core's calls (script/object_services.h); ZVSelectionInstall fills them.
#pragma once

#include <cstdint>

#include "foundation/dllist.h"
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

// The window system's clipboard, the control classes' copies and groups, redraws, the grid and
// the field with the text focus. Each entry left empty answers as if the service were missing:
// no clipboard (a store fails), no copy, no group, nothing redrawn, no grid.
struct ZVSelectionServices
{
    bool (*clipboard_begin)();
    bool (*clipboard_store)(uint32_t type, ZVDataRef data);
    bool (*clipboard_end)();
    // The compressed data of an image, for the image type.
    bool (*image_data)(ZVObject *image, ZVDataRef &r_data);
    // A copy of the control made by its class in its owner (on the current card).
    ZVObject *(*copy_control)(ZVObject *control);
    // Takes the controls (in layer order) out of their owner and makes a group of them there.
    ZVObject *(*group_controls)(ZVObject *owner, ZVObject **controls, uint32_t count);
    // Moves a control to a new rectangle and redraws it.
    void (*move_control)(ZVObject *control, const ZVRectangle &rect);
    void (*redraw_control)(ZVObject *control);
    void (*redraw_stack)(ZVStack *stack);
    // The position snapped to the grid while the grid is on.
    void (*snap_to_grid)(int16_t &x_x, int16_t &x_y);
    // Drops the text selection of the field with the text focus.
    void (*drop_text_selection)();
    // Takes a stack out of the open stacks.
    void (*close_stack)(ZVStack *stack);
    // Pastes the clipboard's objects onto the default stack's current card (the paste keys pass
    // false); the pasted object, or none.
    bool (*paste)(ZVObject *&r_pasted, bool explicit_paste);
};
void ZVSelectionServicesInstall(const ZVSelectionServices *services);
bool ZVSelectionPaste(ZVObject *&r_pasted, bool explicit_paste);
// The services in force, for an installer that changes only some of them.
ZVSelectionServices ZVSelectionServicesGet();

// Fills the script core's selection and undo calls.
void ZVSelectionInstall();
// Empties both lists (engine close).
void ZVSelectionFinalize();
