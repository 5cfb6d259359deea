// The engine-wide parent-script (behavior) table: one entry per distinct reference (the id of
// a button, 0 for a stack's own script, and the name of its stack, compared without case),
// each with the uses of the objects that refer to it. A use holds the referrer's own copy of
// the parent script's script-local variables and, through its super-use, the chain to the
// parent script's own parent script. Entries are resolved to objects when first needed and
// forget them again when those objects go.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/variable.h"

class ZVObject;
class ZVStack;

struct ZVParentScriptUse;

struct ZVParentScript
{
    ZVParentScript *next; // in the bucket
    uint32_t hash;
    uint32_t object_id;
    ZVNameRef stack_name; // owned
    ZVObject *object;
    bool blocked;
    ZVParentScriptUse *first_use;
    ZVParentScriptUse *last_use;
};

struct ZVParentScriptUse
{
    ZVParentScriptUse *next;
    ZVParentScriptUse *previous;
    ZVParentScriptUse *super_use; // owned
    ZVParentScript *entry;
    ZVObject *referrer;
    uint32_t variable_count;
    ZVVariable **variables; // owned; none until first asked for
};

// The execution error of a behavior chain that leads back to the object.
constexpr uint16_t kZVExecErrorParentScriptCycle = 678;

ZVParentScriptUse *ZVParentScriptBind(ZVObject *referrer, uint32_t object_id, ZVNameRef stack_name);
void ZVParentScriptSetObject(ZVParentScript *entry, ZVObject *object);
void ZVParentScriptMarkBlocked(ZVParentScript *entry);
bool ZVParentScriptIsBlocked(ZVParentScript *entry);
uint32_t ZVParentScriptGetObjectId(ZVParentScript *entry);
ZVNameRef ZVParentScriptGetStackName(ZVParentScript *entry);
// What the script core asks through ZVObjectParentScriptHost (objects/script_hosts.h).
ZVParentScript *ZVParentScriptUseEntry(ZVParentScriptUse *use);
ZVObject *ZVParentScriptObject(ZVParentScript *entry);
ZVParentScriptUse *ZVParentScriptUseGetSuperUse(ZVParentScriptUse *use);
ZVObject *ZVParentScriptUseGetReferrer(ZVParentScriptUse *use);
// Rebuilds the super-use chain from the resolved objects; false when memory runs out or the
// chain leads back to an object already in it (the chain then ends before the repeat).
bool ZVParentScriptUseRebind(ZVParentScriptUse *use);
bool ZVParentScriptRebindUses(ZVParentScript *entry);
ZVParentScriptUse *ZVParentScriptUseClone(ZVParentScriptUse *use, ZVObject *referrer);
void ZVParentScriptUseFree(ZVParentScriptUse *use);
ZVParentScript *ZVParentScriptFindByObject(ZVObject *object);
void ZVParentScriptReleaseObject(ZVObject *object);
void ZVParentScriptReleaseStack(ZVStack *stack);
void ZVParentScriptDropVariables(ZVObject *object);
// map[i] is the new index of old script-local i, or -1; new_count variables result, the new
// ones holding copies of the initial values (none: empty).
void ZVParentScriptRemapVariables(ZVObject *object, const int32_t *map, uint32_t map_count,
                                  ZVVariable **initial_values, uint32_t new_count);
// The index-th script local for this referrer; none beyond the parent script's locals.
ZVVariable *ZVParentScriptUseGetVariable(ZVParentScriptUse *use, uint32_t index);
void ZVParentScriptTableFree();

// Whether following parent scripts from start (its own use first) reaches target; unresolved
// entries are looked up by name on the way without binding anything.
bool ZVParentScriptChainReaches(ZVObject *start, ZVObject *target);

// The table's size, for tests.
uint32_t ZVParentScriptTableGetCapacity();
uint32_t ZVParentScriptTableGetCount();
// The hash of a pair: one-at-a-time over the id (little-endian) and the name's group key.
uint32_t ZVParentScriptHash(uint32_t object_id, ZVNameRef stack_name);
