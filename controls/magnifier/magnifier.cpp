// The magnifier's copies and stack-file record: the tag 16 and the control record, with no
// custom property sets after it.
#include "controls/magnifier/magnifier.h"

#include "foundation/foundation.h"
#include "objects/stack_file_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"

namespace
{
constexpr uint8_t kTagMagnifier = 16;

ZVObject *NewMagnifier() { return new ZVMagnifier(); }
ZVObject *CopyMagnifier(ZVObject *source)
{
    ZVMagnifier *magnifier = ZVObjectAsMagnifier(source);
    return magnifier != nullptr ? new ZVMagnifier(*magnifier) : nullptr;
}
} // namespace

ZVMagnifier::ZVMagnifier(const ZVMagnifier &source)
    : ZVControl(source), keptsection(source.keptsection != nullptr ? ZVValueRetain(source.keptsection) : nullptr)
{
}

ZVMagnifier::~ZVMagnifier()
{
    if (!destroyed)
        ZVMagnifier::destroy();
}

void ZVMagnifier::destroy()
{
    if (destroyed)
        return;
    ZVValueRelease(keptsection);
    keptsection = nullptr;
    ZVControl::destroy();
}

ZVObjectType ZVMagnifier::gettype() { return kZVObjectTypeMagnifier; }

ZVControl *ZVMagnifier::clone(bool attach, int16_t placement, bool invisible)
{
    ZVMagnifier *copy = new ZVMagnifier(*this);
    copy->id = 0;
    if (attach)
        ZVControlAttachToParent(copy, placement, invisible);
    return copy;
}

uint32_t ZVMagnifier::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    ZVIOStatus status = ZVIOWriteUInt8(kTagMagnifier, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOStatus(ZVControlSave(this, stream, part_id, force_extended));
    return status;
}

uint32_t ZVMagnifier::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    return ZVObjectSaveExtendedKeptBlock(this, stream, part_id, keptsection);
}

uint32_t ZVMagnifier::load(ZVStreamHandle *stream, uint32_t version)
{
    return ZVControlLoad(this, stream, version);
}

uint32_t ZVMagnifier::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    return ZVObjectLoadExtendedKeepBlock(this, stream, version, length, keptsection);
}

void ZVMagnifiersInitialize()
{
    ZVStackRegisterChildConstructor(kTagMagnifier, NewMagnifier);
    ZVStackRegisterChildCopier(kZVObjectTypeMagnifier, CopyMagnifier);
}
