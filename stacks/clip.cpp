// The operations the audio and video clips share.
#include "stacks/clip.h"

#include "foundation/foundation.h"
#include "objects/object_text.h"
#include "objects/stack_file_stream.h"
#include "stacks/object_references.h"

// The copy takes its own reference to the section, so the source and the copy can be destroyed in
// either order; a source without a section leaves the field null.
ZVClip::ZVClip(const ZVClip &source)
    : ZVObject(source), keptsection(source.keptsection != nullptr ? ZVValueRetain(source.keptsection) : nullptr)
{
}

ZVClip::~ZVClip()
{
    // Runs only when no destroy step came before, so the section's reference is given up once.
    if (!destroyed)
        ZVClip::destroy();
}

void ZVClip::destroy()
{
    if (destroyed)
        return;
    ZVValueRelease(keptsection);
    // Cleared after the release so that nothing run by the base's destroy can reach the released
    // section.
    keptsection = nullptr;
    ZVObject::destroy();
}

bool ZVClip::getowner(uint32_t part, ZVScriptObject *&r_owner, uint32_t &r_part)
{
    return ZVObjectReferenceOwner(this, part, r_owner, r_part);
}

bool ZVClip::getchunktext(ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_text)
{
    return ZVObjectGetTextProperty(this, ctxt, part, r_text);
}

bool ZVClip::putchunktext(ZVExecContext &ctxt, uint32_t part, ZVStringRef text, int32_t start, int32_t finish)
{
    return ZVObjectPutTextProperty(this, ctxt, part, text, start, finish);
}

uint32_t ZVClip::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    return ZVObjectSaveExtendedKeptBlock(this, stream, part_id, keptsection);
}

uint32_t ZVClip::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    // Fills the same field that saveextended writes back and destroy releases.
    return ZVObjectLoadExtendedKeepBlock(this, stream, version, length, keptsection);
}
