// What the object base class needs of stacks, cards and groups before their classes exist: new
// object ids, the id cache, lookups by id, the stack's parent-script mark and the group's
// bounds, the children of a stack record, the card's layers and parts, the control under the
// mouse and the open stacks' accelerators. The stack layer fills the table when it starts; until
// then every entry answers cleanly (id 0 stays 0, nothing is cached, found or made, no mark is
// kept, no key is taken).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "objects/stack_file_stream.h"
#include "script/object_services.h"

struct ZVStackObjectServices
{
    // The next object id of the stack (its id counter moves on).
    uint32_t (*new_id)(ZVStack *stack);
    // Removes the object from the stack's id cache (under the cache's lock).
    void (*drop_from_id_cache)(ZVStack *stack, ZVObject *object);
    // An object of the type (48 any control, 49 button, ...) with the id in the stack.
    ZVObject *(*find_object_by_id)(ZVStack *stack, ZVObjectType type, uint32_t id, bool flag);
    // The card with the id (id cache first, then the ring of cards).
    ZVCard *(*find_card_by_id)(ZVStack *stack, uint32_t id);
    // The stack's platform window, or none.
    ZVWindowRef (*get_window)(ZVStack *stack);
    // The stack's parent-script mark (set while an object inside serves as a parent script).
    bool (*has_parent_script_mark)(ZVStack *stack);
    void (*set_parent_script_mark)(ZVStack *stack, bool mark);
    // Whether the stack is one of the dispatcher's main stacks.
    bool (*is_main_stack)(ZVStack *stack);
    // A group recomputes its rectangle from its children; true when it changed.
    bool (*group_compute_bounds)(ZVGroup *group, bool dragging);
    // The ring of a main stack's substacks (its head), or none.
    ZVStack *(*get_substacks)(ZVStack *stack);
    // The ring of the stack's audio (42) or video (43) clips (its head), or none.
    ZVObject *(*get_clips)(ZVStack *stack, ZVObjectType type);
    // Whether the card refers to the object of the id (only to a marked one, when asked).
    bool (*card_has_object)(ZVCard *card, uint32_t id, bool marked_only);
    // The open stacks' accelerators get the key; true when a button fired.
    bool (*handle_accelerator)(uint32_t key);
    // A new child of a stack record by its tag (4 card, 5 group, 8 button, ...), or none.
    ZVObject *(*create_child)(uint8_t tag);
    // Reads the stack's record (the common record, the spare word, then the body).
    ZVIOStatus (*load_stack)(ZVStack *stack, ZVStreamHandle *stream, uint32_t version);
    // The part a control lies in on its card: background (44) or card (45).
    ZVObjectType (*card_part_of_control)(ZVObject *control);
    // Moves the control the card refers to to the layer (from 1); false when it cannot.
    bool (*card_move_to_layer)(ZVCard *card, ZVObject *control, uint32_t layer);
    // The control under the mouse on the card, or none.
    ZVObject *(*card_get_mouse_control)(ZVCard *card);
    // Whether a group of the stack is being edited as a background.
    bool (*is_editing_background)(ZVStack *stack);
    // Every card of the stack refers to the control of the old id by the new id.
    void (*replace_id_on_cards)(ZVStack *stack, uint32_t old_id, uint32_t new_id);
    // A pickled card's objects, after its record: the record of each object placed on it, and
    // reading them back onto the card's references.
    ZVIOStatus (*card_save_objects)(ZVCard *card, ZVStreamHandle *stream, uint32_t part_id);
    ZVIOStatus (*card_load_objects)(ZVCard *card, ZVStreamHandle *stream, uint32_t version);
};

void ZVStackObjectServicesInstall(const ZVStackObjectServices *services);

uint32_t ZVStackNewId(ZVStack *stack);
void ZVStackDropFromIdCache(ZVStack *stack, ZVObject *object);
ZVObject *ZVStackFindObjectById(ZVStack *stack, ZVObjectType type, uint32_t id, bool flag);
ZVCard *ZVStackFindCardById(ZVStack *stack, uint32_t id);
ZVWindowRef ZVStackGetWindow(ZVStack *stack);
bool ZVStackHasParentScriptMark(ZVStack *stack);
void ZVStackSetParentScriptMark(ZVStack *stack, bool mark);
bool ZVStackIsMainStack(ZVStack *stack);
bool ZVGroupComputeBounds(ZVGroup *group, bool dragging);
ZVStack *ZVStackGetSubstacks(ZVStack *stack);
ZVObject *ZVStackGetClips(ZVStack *stack, ZVObjectType type);
bool ZVCardRefersToObject(ZVCard *card, uint32_t id, bool marked_only);
bool ZVStacklistHandleAccelerator(uint32_t key);
ZVObject *ZVStackNewChild(uint8_t tag);
ZVIOStatus ZVStackLoadRecord(ZVStack *stack, ZVStreamHandle *stream, uint32_t version);
ZVObjectType ZVCardPartOfControl(ZVObject *control);
bool ZVCardMoveToLayer(ZVCard *card, ZVObject *control, uint32_t layer);
ZVObject *ZVCardGetMouseControl(ZVCard *card);
bool ZVStackInBackgroundEditing(ZVStack *stack);
void ZVStackReplaceIdOnCards(ZVStack *stack, uint32_t old_id, uint32_t new_id);
ZVIOStatus ZVCardSaveObjects(ZVCard *card, ZVStreamHandle *stream, uint32_t part_id);
ZVIOStatus ZVCardLoadObjects(ZVCard *card, ZVStreamHandle *stream, uint32_t version);

// The stack's flag (in the object flags word) for addressing controls as card and background
// parts, which names and numbers of controls follow.
enum : uint32_t
{
    kZVStackFlagHCAddressing = 0x400000,
};

// Flags of groups (in the object flags word) the card's walks and the selection look at.
enum : uint32_t
{
    kZVGroupFlagDontSearch = 0x20000,
    // On a group: no background behaviour. On another control: it belongs to the background part.
    kZVGroupFlagNoBackground = 0x1000000,
    kZVGroupFlagShared = 0x40000000,
};
