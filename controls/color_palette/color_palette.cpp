// The colour palette's copies and stack-file record: the tag 17, the control record and the
// custom property sets.
#include "controls/color_palette/color_palette.h"

#include "foundation/foundation.h"
#include "objects/property_sets.h"
#include "objects/stack_file_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"

namespace
{
constexpr uint8_t kTagColorPalette = 17;

ZVObject *NewColorPalette() { return new ZVColorPalette(); }
ZVObject *CopyColorPalette(ZVObject *source)
{
    ZVColorPalette *palette = ZVObjectAsColorPalette(source);
    return palette != nullptr ? new ZVColorPalette(*palette) : nullptr;
}
} // namespace

ZVColorPalette::ZVColorPalette(const ZVColorPalette &source)
    : ZVControl(source), keptsection(source.keptsection != nullptr ? ZVValueRetain(source.keptsection) : nullptr)
{
}

ZVColorPalette::~ZVColorPalette()
{
    if (!destroyed)
        ZVColorPalette::destroy();
}

void ZVColorPalette::destroy()
{
    if (destroyed)
        return;
    ZVValueRelease(keptsection);
    keptsection = nullptr;
    ZVControl::destroy();
}

ZVObjectType ZVColorPalette::gettype() { return kZVObjectTypeColorPalette; }
const char *ZVColorPalette::gettypename() { return "colorPalette"; }

ZVControl *ZVColorPalette::clone(bool attach, int16_t placement, bool invisible)
{
    ZVColorPalette *copy = new ZVColorPalette(*this);
    copy->id = 0;
    if (attach)
        ZVControlAttachToParent(copy, placement, invisible);
    return copy;
}

uint32_t ZVColorPalette::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    ZVIOStatus status = ZVIOWriteUInt8(kTagColorPalette, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOStatus(ZVControlSave(this, stream, part_id, force_extended));
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    return status;
}

uint32_t ZVColorPalette::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    return ZVObjectSaveExtendedKeptBlock(this, stream, part_id, keptsection);
}

uint32_t ZVColorPalette::load(ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVIOStatus(ZVControlLoad(this, stream, version));
    if (status != kZVIOStatusNormal)
        return status;
    return ZVObjectLoadPropSets(this, stream, version);
}

uint32_t ZVColorPalette::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    return ZVObjectLoadExtendedKeepBlock(this, stream, version, length, keptsection);
}

void ZVColorPalettesInitialize()
{
    ZVStackRegisterChildConstructor(kTagColorPalette, NewColorPalette);
    ZVStackRegisterChildCopier(kZVObjectTypeColorPalette, CopyColorPalette);
}
