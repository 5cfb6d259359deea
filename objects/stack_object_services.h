// What the object model asks of stacks and cards, which it knows only by their forward-declared
// names: new object ids, the id cache, lookups by id, the stack's window, its parent-script mark,
// whether it is a main stack and its file, its substacks and clips, the card's layers and the
// control under the mouse, the open stacks' accelerators and the classes of a stack record's
// children. The stack layer implements it (stacks/object_hosts.h). What objects ask of a card or
// a group they hold as objects (the card's references and pickled objects, the group's bounds) are
// virtual operations of the object itself (objects/object.h).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "objects/stack_file_stream.h"
#include "script/object_services.h"

// Every operation on a stack or card also takes none, and then answers as if nothing were there
// (id 0, nothing found, no mark, an error for a record).
class ZVObjectStackHost
{
public:
    // The next object id of the stack (its id counter moves on).
    virtual uint32_t NewId(ZVStack *stack) = 0;
    // Removes the object from the stack's id cache (under the cache's lock).
    virtual void DropFromIdCache(ZVStack *stack, ZVObject *object) = 0;
    // An object of the type (48 any control, 49 button, ...) with the id in the stack.
    virtual ZVObject *FindObjectById(ZVStack *stack, ZVObjectType type, uint32_t id) = 0;
    // The card with the id (id cache first, then the ring of cards).
    virtual ZVCard *FindCardById(ZVStack *stack, uint32_t id) = 0;
    // The stack's platform window, or none.
    virtual ZVWindowRef GetWindow(ZVStack *stack) = 0;
    // The stack's parent-script mark (set while an object inside serves as a parent script).
    virtual bool HasParentScriptMark(ZVStack *stack) = 0;
    virtual void SetParentScriptMark(ZVStack *stack, bool mark) = 0;
    // Whether the stack is one of the dispatcher's main stacks.
    virtual bool IsMainStack(ZVStack *stack) = 0;
    // The file a main stack is saved in (a substack has none of its own, being saved in its main
    // stack's file), a new reference; false without one.
    virtual bool GetOwnFileName(ZVStack *stack, ZVStringRef &r_file_name) = 0;
    // The ring of a main stack's substacks (its head), or none.
    virtual ZVStack *GetSubstacks(ZVStack *stack) = 0;
    // The ring of the stack's audio (42) or video (43) clips (its head), or none.
    virtual ZVObject *GetClips(ZVStack *stack, ZVObjectType type) = 0;
    // Whether a group of the stack is being edited as a background.
    virtual bool IsEditingBackground(ZVStack *stack) = 0;
    // Every card of the stack refers to the control of the old id by the new id.
    virtual void ReplaceIdOnCards(ZVStack *stack, uint32_t old_id, uint32_t new_id) = 0;
    // Reads the stack's record (the common record, the spare word, then the body).
    virtual ZVIOStatus LoadRecord(ZVStack *stack, ZVStreamHandle *stream, uint32_t version) = 0;

    // The part a control lies in on its card: background (44) or card (45).
    virtual ZVObjectType GetCardPart(ZVObject *control) = 0;
    // Moves the control the card refers to to the layer (from 1); false when it cannot.
    virtual bool MoveToLayer(ZVCard *card, ZVObject *control, uint32_t layer) = 0;
    // The control under the mouse on the card, or none.
    virtual ZVObject *GetMouseControl(ZVCard *card) = 0;

    // The open stacks' accelerators get the key; true when a button fired.
    virtual bool HandleAccelerator(uint32_t key) = 0;
    // A new child of a stack record by its tag (4 card, 5 group, 8 button, ...), or none.
    virtual ZVObject *NewChild(uint8_t tag) = 0;

protected:
    ~ZVObjectStackHost() = default;
};
extern ZVWired<ZVObjectStackHost> ZVTheObjectStackHost;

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
