// What the script core and the object model ask of the stacks, cards and groups, which are
// built above them and which they know only by name: a stack found by name, the current card,
// rectangles on the screen, the tool and its cursor, the counts of a chunk's objects, the
// stack's file name, whether any stack is open. The stacks implement it
// (stacks/stack_script_host.h); the floors above ask it the same way, so that a test's stand-in
// answers for every caller.
#pragma once

#include "foundation/types.h"
#include "foundation/wired.h"
#include "script/exec_value.h"

class ZVObject;
class ZVStack;
class ZVCard;

class ZVStackHost
{
public:
    // This stack by name, else a substack of its main stack, its main stack, or a main stack
    // the dispatcher knows; none for none.
    virtual ZVStack *FindStackByName(ZVStack *stack, ZVNameRef name) = 0;
    // None for none.
    virtual ZVCard *GetCurrentCard(ZVStack *stack) = 0;
    // A card rectangle of the stack on the screen.
    virtual ZVRectangle RectToGlobal(ZVStack *stack, ZVRectangle rect) = 0;
    // The tool in force for the stack, and its cursor shown again.
    virtual uint32_t GetCurrentTool(ZVStack *stack) = 0;
    virtual void UpdateCursor(ZVStack *stack, bool force) = 0;
    // The stack's objects of the chunk type up to and including stop (cards: the marked ones
    // while the marked filter is set).
    virtual void CountChildren(ZVStack *stack, uint32_t chunk_type, uint32_t qualifier, ZVObject *stop,
                               uint32_t &r_count) = 0;
    virtual bool CardCountObjects(ZVCard *card, uint32_t chunk_type, uint32_t qualifier, ZVObject *stop,
                                  uint32_t &r_count, bool flag) = 0;
    virtual void GroupCountChildren(ZVObject *group, uint32_t chunk_type, ZVObject *stop, uint32_t &r_count) = 0;
    virtual void SetMarkedFilter(ZVStack *stack) = 0;
    virtual void ClearMarkedFilter(ZVStack *stack) = 0;
    // The stack's file name, else its main stack's (engine path); false without one.
    virtual bool GetFileName(ZVStack *stack, ZVStringRef &r_file_name) = 0;
    // No stack is open.
    virtual bool StacklistIsEmpty() = 0;

protected:
    ~ZVStackHost() = default;
};

extern ZVWired<ZVStackHost> ZVTheStackHost;

// The file name (engine path) of the default stack; false when there is none.
bool ZVDefaultStackGetFileName(ZVStringRef &r_file_name);
