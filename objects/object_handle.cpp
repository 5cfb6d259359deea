// Weak handles that outlive their objects, and the object references of cards.
#include "objects/object_handle.h"

#include <new>

#include "foundation/foundation.h"
#include "objects/script_hosts.h"
#include "objects/stack_object_services.h"

// ---- Weak handles ---------------------------------------------------------------------------------

ZVObjectHandle *ZVObject::gethandle() { return ZVObjectHandleAcquire(this); }
ZVScriptObject *ZVObjectWeakHandleHost::HandleObject(ZVObjectHandle *handle) { return ZVObjectHandleObject(handle); }
void ZVObjectWeakHandleHost::HandleRelease(ZVObjectHandle *handle) { ZVObjectHandleDrop(handle); }

ZVObjectHandle *ZVObjectHandleAcquire(ZVObject *object)
{
    if (object == nullptr)
        return nullptr;
    if (object->weakhandle == nullptr)
    {
        ZVObjectHandle *handle = new (std::nothrow) ZVObjectHandle();
        if (handle == nullptr)
            return nullptr;
        handle->object = object;
        object->weakhandle = handle;
    }
    object->weakhandle->refs++;
    return object->weakhandle;
}

void ZVObjectHandleRetain(ZVObjectHandle *handle)
{
    if (handle != nullptr)
        handle->refs++;
}

void ZVObjectHandleDrop(ZVObjectHandle *handle)
{
    if (handle == nullptr || handle->refs == 0)
        return;
    if (--handle->refs != 0)
        return;
    if (handle->object != nullptr)
        handle->object->weakhandle = nullptr;
    delete handle;
}

bool ZVObjectHandleIsValid(ZVObjectHandle *handle) { return handle != nullptr && handle->object != nullptr; }

void ZVObjectHandleDetach(ZVObject *object)
{
    if (object->weakhandle == nullptr)
        return;
    object->weakhandle->object = nullptr;
    object->weakhandle = nullptr;
}

// ---- Object references -------------------------------------------------------------------------------

void ZVObjectRefSetCard(ZVObjectRef *ref, ZVObject *card) { ref->card = card; }

void ZVObjectRefSetObject(ZVObjectRef *ref, ZVObject *object)
{
    ref->resolved = object;
    ref->objectid = object != nullptr ? object->id : 0;
}

void ZVObjectRefSetId(ZVObjectRef *ref, uint32_t id)
{
    ref->objectid = id;
    ref->resolved = nullptr;
}

void ZVObjectRefForget(ZVObjectRef *ref) { ref->resolved = nullptr; }

ZVObject *ZVObjectRefResolve(ZVObjectRef *ref)
{
    if (ref->resolved != nullptr)
        return ref->resolved;
    if (ref->card == nullptr)
        return nullptr;
    ref->resolved =
        ZVTheObjectStackHost.Get().FindObjectById(ref->card->getstack(), kZVObjectTypeControl, ref->objectid);
    return ref->resolved;
}

bool ZVObjectRefVisit(ZVObjectRef *ref, uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor)
{
    ZVObject *control = ZVObjectRefResolve(ref);
    if (control == nullptr)
        return true;
    return control->visit(order, part_id, visitor);
}

uint32_t ZVObjectRefLoad(ZVObjectRef *ref, ZVStreamHandle *stream)
{
    uint8_t bytes[4];
    ZVStreamStatus status = ZVStreamReadExact(bytes, 4, stream);
    if (status != kZVStreamStatusNormal)
        return status;
    ZVObjectRefSetId(ref, (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
                              uint32_t(bytes[3]));
    return kZVStreamStatusNormal;
}

uint32_t ZVObjectRefSave(ZVObjectRef *ref, ZVStreamHandle *stream)
{
    uint8_t tag = 7;
    ZVStreamStatus status = ZVStreamWrite(&tag, 1, 1, stream);
    if (status != kZVStreamStatusNormal)
        return status;
    uint8_t bytes[4] = {uint8_t(ref->objectid >> 24), uint8_t(ref->objectid >> 16), uint8_t(ref->objectid >> 8),
                        uint8_t(ref->objectid)};
    return ZVStreamWrite(bytes, 1, 4, stream);
}
