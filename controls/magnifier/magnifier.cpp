// The magnifier's copies and stack-file record (the tag 16 and the control record, with no
// custom property sets after it), and its window onto the image being magnified: the image
// draws into it and takes its mouse as the magnified view it is.
#include "controls/magnifier/magnifier.h"

#include "foundation/foundation.h"
#include "graphics/drawing_context.h"
#include "objects/stack_file_stream.h"
#include "script/object_services.h"
#include "script/utilities.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"

namespace
{
constexpr uint8_t kTagMagnifier = 16;

ZVObject *NewMagnifier() { return new ZVMagnifier(); }
// Answers null when the object is not a magnifier.
ZVObject *CopyMagnifier(ZVObject *source)
{
    ZVMagnifier *magnifier = ZVObjectAsMagnifier(source);
    return magnifier != nullptr ? new ZVMagnifier(*magnifier) : nullptr;
}
} // namespace

// The copy takes its own reference to the kept section, since each magnifier releases it in
// destroy. cursorset is not copied and starts at 0.
ZVMagnifier::ZVMagnifier(const ZVMagnifier &source)
    : ZVControl(source), keptsection(source.keptsection != nullptr ? ZVValueRetain(source.keptsection) : nullptr)
{
}

// Runs the teardown if destroy was not called before. The call names the class because a
// destructor cannot reach an override in a derived class.
ZVMagnifier::~ZVMagnifier()
{
    if (!destroyed)
        ZVMagnifier::destroy();
}

void ZVMagnifier::destroy()
{
    if (destroyed)
        return;
    // Clears the global so that it does not point to a magnifier that is gone.
    if (ZVMagnifierCurrent == this)
        ZVMagnifierCurrent = nullptr;
    ZVValueRelease(keptsection);
    keptsection = nullptr;
    ZVControl::destroy();
}

ZVObjectType ZVMagnifier::gettype() { return kZVObjectTypeMagnifier; }

ZVControl *ZVMagnifier::clone(bool attach, int16_t placement, bool invisible)
{
    ZVMagnifier *copy = new ZVMagnifier(*this);
    // The copy must not carry the source's id.
    copy->id = 0;
    if (attach)
        ZVControlAttachToParent(copy, placement, invisible);
    return copy;
}

// Writes the tag and then the common record. load reads only the record, so the tag must already
// have been consumed to choose this class.
uint32_t ZVMagnifier::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    ZVIOStatus status = ZVIOWriteUInt8(kTagMagnifier, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOStatus(ZVControlSave(this, stream, part_id, force_extended));
    return status;
}

// Passes on the class section that loadextended kept, so a file's data survives loading and
// saving.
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

ZVMagnifier *ZVMagnifierCurrent = nullptr;
ZVMagnifiedView *ZVMagnifiedImage = nullptr;

// The last magnifier opened becomes the current one, replacing any other.
void ZVMagnifier::open()
{
    ZVControl::open();
    ZVMagnifierCurrent = this;
    cursorset = 0;
}

void ZVMagnifier::close()
{
    ZVControl::close();
    // The image must leave its magnified state before the pointer is dropped, as it cannot be
    // reached through it afterwards.
    if (ZVMagnifiedImage != nullptr)
        ZVMagnifiedImage->EndMagnified();
    ZVMagnifiedImage = nullptr;
    // Another magnifier may have been opened since, and it stays current.
    if (ZVMagnifierCurrent == this)
        ZVMagnifierCurrent = nullptr;
}

// Answering false in both directions means the magnifier never takes the focus.
bool ZVMagnifier::focusnext(bool) { return false; }
bool ZVMagnifier::focusprevious(bool) { return false; }

// The image draws its view from the magnifier's top left, clipped to the magnifier.
void ZVMagnifier::draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool, bool)
{
    if (ZVMagnifiedImage == nullptr)
        return;
    ZVRectangle area = ZVRectangleIntersect(dirty, rect);
    if (area.width == 0 || area.height == 0)
        return;
    context->Save();
    context->ClipToRect(area);
    // The dirty area is moved into the magnifier's own coordinates while the card position is
    // passed separately. With the magnifier at 100,50, an area at 110,60 is passed as 10,10 with
    // left 100 and top 50.
    ZVMagnifiedImage->DrawMagnified(context, ZVRectangleOffset(area, int16_t(-rect.x), int16_t(-rect.y)), rect.x,
                                    rect.y);
    context->Restore();
}

bool ZVMagnifier::mousemove(int16_t x, int16_t y)
{
    if (ZVMagnifiedImage == nullptr)
        return false;
    // Sets the cursor only on the first move after the mouse enters; mouseleave and open arm it
    // again. The flag is set even when one of the stacks is missing, so there is no second try
    // during the same visit.
    if (cursorset == 0)
    {
        ZVStack *stack = getstack(), *image_stack = ZVMagnifiedImage->MagnifiedStack();
        if (stack != nullptr && image_stack != nullptr)
            ZVStackSetCursor(stack, ZVStackGetToolCursor(image_stack), false);
        cursorset = 1;
    }
    return ZVMagnifiedImage->MagnifiedMouseMove(int16_t(x - rect.x), int16_t(y - rect.y));
}

void ZVMagnifier::mouseleave() { cursorset = 0; }

// Button calls carry no position. The image is told where the mouse is only through
// MagnifiedMouseMove. Without an image the click is answered as not handled.
bool ZVMagnifier::mousedown(uint16_t button)
{
    return ZVMagnifiedImage != nullptr && ZVMagnifiedImage->MagnifiedMouseDown(button);
}

bool ZVMagnifier::mouseup(uint16_t button, bool released)
{
    return ZVMagnifiedImage != nullptr && ZVMagnifiedImage->MagnifiedMouseUp(button, released);
}

bool ZVMagnifier::doubledown(uint16_t button)
{
    return ZVMagnifiedImage != nullptr && ZVMagnifiedImage->MagnifiedDoubleDown(button);
}

bool ZVMagnifier::doubleup(uint16_t button)
{
    return ZVMagnifiedImage != nullptr && ZVMagnifiedImage->MagnifiedDoubleUp(button);
}

// The tag finds the constructor when a record is read, and the object type finds the copier.
void ZVMagnifiersInitialize()
{
    ZVStackRegisterChildConstructor(kTagMagnifier, NewMagnifier);
    ZVStackRegisterChildCopier(kZVObjectTypeMagnifier, CopyMagnifier);
}
