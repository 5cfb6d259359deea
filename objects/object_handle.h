// Weak handles and object references. A ZVObjectHandle is shared by its holders and outlives
// its object: code that must survive an object's deletion while it waits holds a handle and
// asks it whether the object still exists. A ZVObjectRef is the node through which a card
// lists a control placed on it: the control's id, and the control itself once looked up.
#pragma once

#include <cstdint>

#include "system/stream.h"
#include "foundation/dllist.h"
#include "objects/object.h"

class ZVObjectHandle
{
public:
    uint32_t refs = 0;
    ZVObject *object = nullptr; // none once the object is gone
};

// The script core gets a handle from the object (ZVObject::gethandle) and reads and releases it
// through ZVObjectWeakHandleHost (objects/script_hosts.h); these are what they run.
ZVObjectHandle *ZVObjectHandleAcquire(ZVObject *object);
void ZVObjectHandleRetain(ZVObjectHandle *handle);
void ZVObjectHandleDrop(ZVObjectHandle *handle);
bool ZVObjectHandleIsValid(ZVObjectHandle *handle);
inline ZVObject *ZVObjectHandleObject(ZVObjectHandle *handle) { return handle == nullptr ? nullptr : handle->object; }
// The object is gone (queued for deletion or destroyed): its handle forgets it.
void ZVObjectHandleDetach(ZVObject *object);

class ZVObjectRef : public ZVDLList
{
public:
    uint32_t objectid = 0;
    ZVObject *resolved = nullptr;
    ZVObject *card = nullptr; // the card holding the reference; not owned
    bool owned = false;       // a detached card owns the object (it took it out of the stack)
};

void ZVObjectRefSetCard(ZVObjectRef *ref, ZVObject *card);
void ZVObjectRefSetObject(ZVObjectRef *ref, ZVObject *object);
void ZVObjectRefSetId(ZVObjectRef *ref, uint32_t id);
inline uint32_t ZVObjectRefGetId(const ZVObjectRef *ref) { return ref->objectid; }
void ZVObjectRefForget(ZVObjectRef *ref);
// The control, looked up as any control (kind 48) by id in the card's stack when not known;
// none when the stack has none of that id (looked up again on the next call).
ZVObject *ZVObjectRefResolve(ZVObjectRef *ref);
// Resolves and visits the control; a reference whose control cannot be found has nothing to
// visit and lets the walk go on.
bool ZVObjectRefVisit(ZVObjectRef *ref, uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor);
// The id as a big-endian u32; the stream status (0 normal, 2 error, 3 end).
uint32_t ZVObjectRefLoad(ZVObjectRef *ref, ZVStreamHandle *stream);
// The byte 7 then the id, big-endian.
uint32_t ZVObjectRefSave(ZVObjectRef *ref, ZVStreamHandle *stream);
