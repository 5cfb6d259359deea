// The EPS control's construction, copies and stack-file record (tag 19: the control record, the
// PostScript text with a 4-byte count, the prolog, the scales times 65535, the kept value, the
// bounding box and page size, the preview image's own record when one is kept, the current
// page and the page offsets from format 1301, the custom property sets).
//
// Counts come from the file: the text's count is checked by the byte-string reader and the page
// count against what the stream holds, before anything is allocated.
#include "controls/eps/eps.h"

#include <cstring>

#include "platform/window.h"
#include "foundation/foundation.h"
#include "objects/object_appearance.h"
#include "objects/property_sets.h"
#include "stacks/control_draw.h"
#include "stacks/control_tracking.h"
#include "objects/message_path.h"
#include "objects/stack_file_stream.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"

// Builds, copies, frees, draws, saves and loads the control that keeps a PostScript document, and
// answers its mouse buttons. Construction derives the rectangle from the page size and the scales,
// while a later resize derives the scales from the rectangle; both go through the shared
// points-per-pixel globals and leave the border out. The save and load methods walk the same
// fields in the same order, with two flag bits telling which optional fields are present, so a
// change to one needs the matching change in the other. The text, prolog, page offsets, preview
// and kept section are held by the object and let go in destroy.
double ZVEPSPointsPerPixelX = 1.0, ZVEPSPointsPerPixelY = 1.0;

namespace
{
constexpr uint8_t kTagEPS = 19;
constexpr uint8_t kTagImage = 14;
constexpr uint32_t kVersionPages = 1300;

constexpr double kPointsPerPixelAt96 = 72.0 / 96.0;

} // namespace

// The screen's points per pixel from its size in millimetres and in pixels, as the window
// system reports them; 96 dpi when it reports no size (as without windows).
void ZVEPSComputePointsPerPixel()
{
    int32_t width, height, width_mm, height_mm;
    ZVPlatformScreenSize(width, height, width_mm, height_mm);
    // Pixel counts are divisors below, and a zero millimetre size would make the result zero, so
    // one unusable figure among the four sends both directions to the fallback of 0.75.
    if (width <= 0 || height <= 0 || width_mm <= 0 || height_mm <= 0)
    {
        ZVEPSPointsPerPixelX = ZVEPSPointsPerPixelY = kPointsPerPixelAt96;
        return;
    }
    // Millimetres over 25.4 give inches and 72 points make an inch. A screen 508 mm and 1920
    // pixels wide is 20 inches, or 1440 points, which gives 1440 / 1920 = 0.75 points per pixel.
    ZVEPSPointsPerPixelX = width_mm * 72.0 / (width * 25.4);
    ZVEPSPointsPerPixelY = height_mm * 72.0 / (height * 25.4);
}

namespace
{

uint16_t SideFor(uint16_t points, double scale, double points_per_pixel, uint32_t border)
{
    double pixels = points_per_pixel > 0 ? points * scale / points_per_pixel : 0;
    double side = (pixels > 0 ? double(uint32_t(pixels > 65535 ? 65535 : pixels)) : 0) + border;
    return uint16_t(side > 65535 ? 65535 : side);
}

// Both edges together, so twice the border width, and zero while the border is not shown. The two
// size and scale conversions both use it, which keeps them inverse to each other.
uint32_t Border(const ZVEPS *eps) { return (eps->flags & kZVObjectFlagShowBorder) != 0 ? 2u * eps->borderwidth : 0; }

// Copies by length and not up to a NUL, so NUL bytes inside the text survive. A null source counts
// as success with a null copy, and callers that need a real buffer must test for that.
bool CopyString(const char *text, uint32_t length, char *&r_copy)
{
    r_copy = nullptr;
    if (text == nullptr)
        return true;
    if (!ZVMemoryAllocate(size_t(length) + 1, reinterpret_cast<void *&>(r_copy)))
        return false;
    memcpy(r_copy, text, length);
    r_copy[length] = 0;
    return true;
}

ZVObject *NewEPS() { return new ZVEPS(); }
ZVObject *CopyEPS(ZVObject *source)
{
    ZVEPS *eps = ZVObjectAsEPS(source);
    return eps != nullptr ? new ZVEPS(*eps) : nullptr;
}
} // namespace

// ---- Construction ------------------------------------------------------------------------------------

ZVEPS::ZVEPS()
{
    // The scales and page size used here are the member defaults of 0.5 and 612 by 792 points. At
    // 0.75 points per pixel the new object comes out 408 by 528 pixels plus the border.
    flags |= kZVEPSFlagNew;
    ZVEPSComputePointsPerPixel();
    ZVEPSSizeFromScales(this);
}

void ZVEPSSizeFromScales(ZVEPS *eps)
{
    eps->rect.width = SideFor(eps->ex, eps->xscale, ZVEPSPointsPerPixelX, Border(eps));
    eps->rect.height = SideFor(eps->ey, eps->yscale, ZVEPSPointsPerPixelY, Border(eps));
}

// The inverse of ZVEPSSizeFromScales, run after the rectangle has changed size. A page with a zero
// side leaves the scales as they are, because both sides serve as divisors.
void ZVEPSComputeScales(ZVEPS *eps)
{
    int32_t border = int32_t(Border(eps));
    double w = int32_t(eps->rect.width) - border, h = int32_t(eps->rect.height) - border;
    if (eps->ex == 0 || eps->ey == 0)
        return;
    if ((eps->flags & kZVEPSFlagIndependent) != 0)
    {
        eps->xscale = w * ZVEPSPointsPerPixelX / eps->ex;
        eps->yscale = h * ZVEPSPointsPerPixelY / eps->ey;
        return;
    }
    // One scale for both, the smaller ratio; the horizontal points per pixel serve both ways.
    if (w * eps->ey >= h * eps->ex)
        eps->xscale = h * ZVEPSPointsPerPixelX / eps->ey;
    else
        eps->xscale = w * ZVEPSPointsPerPixelX / eps->ex;
    eps->yscale = eps->xscale;
}

// A deep copy of the text, prolog, offsets and preview; the kept section is shared by taking
// another reference to it. A buffer that cannot be allocated does not stop the copy, it only
// leaves that part out.
ZVEPS::ZVEPS(const ZVEPS &source)
    : ZVControl(source), xscale(source.xscale), yscale(source.yscale), keptvalue(source.keptvalue), tx(source.tx),
      ty(source.ty), ex(source.ex), ey(source.ey), curpage(source.curpage),
      keptsection(source.keptsection != nullptr ? ZVValueRetain(source.keptsection) : nullptr)
{
    // The size is taken over only together with a real buffer. Otherwise it stays 0, so that save
    // never writes bytes from a null pointer.
    if (CopyString(source.postscript, source.size, postscript) && postscript != nullptr)
        size = source.size;
    if (source.prolog != nullptr)
        CopyString(source.prolog, uint32_t(strlen(source.prolog)), prolog);
    // The count follows the allocation for the same reason: while it is 0, nothing indexes the
    // offsets.
    if (source.pagecount > 0 && ZVMemoryNewArray(source.pagecount, pageindex))
    {
        pagecount = source.pagecount;
        memcpy(pageindex, source.pageindex, sizeof(uint32_t) * pagecount);
    }
    if (source.image != nullptr)
    {
        // The clone must be made to point at this control, since it would otherwise not have the
        // copy as its owner. A clone that is not a control cannot be held here and is deleted at
        // once.
        ZVObject *copy = ZVStackCloneChild(source.image);
        image = ZVObjectAsControl(copy);
        if (image != nullptr)
            image->owner = this;
        else
            ZVObjectDelete(copy);
    }
}

ZVEPS::~ZVEPS()
{
    // Teardown may already have run through an explicit destroy call, and the flag keeps it from
    // running twice.
    if (!destroyed)
        ZVEPS::destroy();
}

void ZVEPS::destroy()
{
    if (destroyed)
        return;
    ZVMemoryDeallocate(postscript);
    ZVMemoryDeallocate(prolog);
    ZVMemoryDeleteArray(pageindex);
    // The pointers and counts are cleared along with the memory, so the object holds no dangling
    // buffer while the base class finishes its own teardown.
    postscript = prolog = nullptr;
    pageindex = nullptr;
    size = 0;
    pagecount = 0;
    ZVObjectDelete(image);
    image = nullptr;
    ZVValueRelease(keptsection);
    keptsection = nullptr;
    ZVControl::destroy();
}

ZVObjectType ZVEPS::gettype() { return kZVObjectTypeEPS; }
const char *ZVEPS::gettypename() { return "EPS"; }

ZVControl *ZVEPS::clone(bool attach, int16_t placement, bool invisible)
{
    ZVEPS *copy = new ZVEPS(*this);
    // The copy must not carry the id of its source. Without attach it is returned outside any
    // parent, and placing it is left to the caller.
    copy->id = 0;
    if (attach)
        ZVControlAttachToParent(copy, placement, invisible);
    return copy;
}

// ---- The pointer ---------------------------------------------------------------------------------

namespace
{
uint32_t Tool(ZVEPS *eps)
{
    // An object without a stack has no tool to ask for and is treated as under the browse tool.
    ZVStack *stack = eps->getstack();
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}
} // namespace

bool ZVEPS::mousedown(uint16_t which)
{
    // The pressed bit pairs each press with one release: a second press before the release is
    // turned away, and mouseup ignores a release that had no press.
    if ((state & kZVControlStatePressed) != 0)
        return false;
    state |= kZVControlStatePressed;
    // Buttons other than the first send their message whatever the tool is; only the first button
    // depends on the tool.
    if (which != 1)
    {
        ZVControlSendWithNumbers(this, "mouseDown", which, INT32_MIN);
        return true;
    }
    switch (Tool(this))
    {
    case kZVToolBrowse: ZVControlSendWithString(this, "mouseDown", "1"); return true;
    case kZVToolHelp: return true;
    case kZVToolPointer: ZVControlUpdateSelection(this, true); return true;
    // The press is reported as not handled here, yet the pressed bit stays set, so the matching
    // release still passes through mouseup and clears it.
    default: return false;
    }
}

bool ZVEPS::mouseup(uint16_t which, bool released)
{
    if ((state & kZVControlStatePressed) == 0)
        return false;
    // This comes before the pressed bit is cleared. When the grab takes the release, this method
    // sends no message and leaves the bit alone.
    if (ZVControlReleaseGrab(this, which))
        return true;
    state &= ~uint32_t(kZVControlStatePressed);
    const ZVRectangle &r = rect;
    // The right and bottom edges are exclusive: with x 10 and width 100, positions 10 to 109 count
    // as inside. A release flagged by the caller counts as outside wherever the pointer is.
    bool outside = released || mx < r.x || my < r.y || mx >= r.x + r.width || my >= r.y + r.height;
    if (which != 1)
    {
        ZVControlSendWithNumbers(this, outside ? "mouseRelease" : "mouseUp", which, INT32_MIN);
        return true;
    }
    switch (Tool(this))
    {
    case kZVToolBrowse: ZVControlSendWithString(this, outside ? "mouseRelease" : "mouseUp", "1"); return true;
    case kZVToolHelp: ZVObjectHelp(this); return true;
    case kZVToolPointer: ZVControlEndEdit(this, true, released); return true;
    default: return false;
    }
}

// ---- Drawing ---------------------------------------------------------------------------------------

void ZVEPS::draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer)
{
    // When the frame was not opened, the matching ZVControlDrawEnd must not run either, hence the
    // plain return.
    if (!ZVControlDrawBegin(this, context, isolated, own_layer))
        return;
    bool border = (flags & kZVObjectFlagShowBorder) != 0;
    ZVRectangle r = rect;
    if (border)
    {
        // The content area loses the border on all four sides. The width and height stop at zero,
        // so a width of 10 with a border of 6 gives 0 and not a wrapped 16-bit number.
        int32_t b = borderwidth;
        r.x = int16_t(r.x + b);
        r.y = int16_t(r.y + b);
        r.width = uint16_t(r.width > 2 * b ? r.width - 2 * b : 0);
        r.height = uint16_t(r.height > 2 * b ? r.height - 2 * b : 0);
    }
    if ((flags & kZVObjectFlagOpaque) != 0)
    {
        ZVObjectSetForeground(this, context, kZVColorSlotBack, false, false);
        context->FillRect(r, false);
    }
    // The size test keeps the corner arithmetic below valid: the last pixel is x + width - 1,
    // which would fall before x for an empty area.
    if ((state & (kZVControlStateMoving | kZVControlStateSizing)) != 0 && r.width > 0 && r.height > 0)
    {
        static const uint8_t kDashes[] = {4, 4};
        int16_t right = int16_t(r.x + r.width - 1), bottom = int16_t(r.y + r.height - 1);
        const ZVLineSegment diagonals[2] = {{r.x, r.y, right, bottom}, {r.x, bottom, right, r.y}};
        // Dashes of 4 on and 4 off; the contexts dash with line style 1.
        context->SetLineStyle(0, kZVLineStyleDashed, kZVLineCapButt, kZVLineJoinBevel);
        context->SetForeground(context->GetBlack());
        context->SetBackground(context->GetWhite());
        context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
        context->SetDashes(0, kDashes, 2);
        context->DrawSegments(diagonals, 2);
        // Puts back the solid line and the empty background, so the border and focus frame drawn
        // next do not come out dashed.
        context->SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinBevel);
        context->SetBackground(ZVColor{});
    }
    if (border)
    {
        // The border is drawn around the full rectangle, not the reduced one, and after the fill
        // and diagonals.
        if ((flags & kZVObjectFlagThreeD) != 0)
            ZVObjectDraw3DBorder(this, context, rect, kZVBevelSunken, borderwidth);
        else
            ZVObjectDrawBorder(this, context, rect, borderwidth);
    }
    if ((state & kZVControlStateFocused) != 0)
        ZVControlDrawFocusFrame(this, context, dirty);
    // The frame's end draws the selection handles.
    ZVControlDrawEnd(this, context, isolated);
}

// A change of size changes the scales, never the other way round.
namespace
{
// The setters note the old size, let the base class apply the value and pass its result in here. A
// plain move leaves the size equal, so the scales are not recomputed and pick up no rounding from
// whole pixels.
bool Resized(ZVEPS *eps, uint16_t width, uint16_t height, bool ok)
{
    if (ok && (eps->rect.width != width || eps->rect.height != height))
        ZVEPSComputeScales(eps);
    return ok;
}
} // namespace

bool ZVEPS::setrect(ZVExecContext &ctxt, ZVValueRef value)
{
    uint16_t w = rect.width, h = rect.height;
    return Resized(this, w, h, ZVControl::setrect(ctxt, value));
}
bool ZVEPS::setwidth(ZVExecContext &ctxt, ZVValueRef value)
{
    uint16_t w = rect.width, h = rect.height;
    return Resized(this, w, h, ZVControl::setwidth(ctxt, value));
}
bool ZVEPS::setheight(ZVExecContext &ctxt, ZVValueRef value)
{
    uint16_t w = rect.width, h = rect.height;
    return Resized(this, w, h, ZVControl::setheight(ctxt, value));
}

// ---- The record ------------------------------------------------------------------------------------

uint32_t ZVEPS::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    // The flag says whether the image's record follows; it follows exactly when there is one.
    ZVObjectSetFlag(this, image != nullptr, kZVEPSFlagPreview);
    // From here on each step runs only while the status is normal, so the first failed write ends
    // the record and its status is what the caller gets.
    ZVIOStatus status = ZVIOWriteUInt8(kTagEPS, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOStatus(ZVControlSave(this, stream, part_id, force_extended));
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteBytes(postscript, size, stream, 4, false);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteCString(prolog, stream, 2);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteInt32(ZVRealToFixed(xscale), stream);
    // The vertical scale takes up space only when the two are independent; load then knows from
    // the same flag whether to read it, and otherwise uses the first scale for both.
    if (status == kZVIOStatusNormal && (flags & kZVEPSFlagIndependent) != 0)
        status = ZVIOWriteInt32(ZVRealToFixed(yscale), stream);
    for (int16_t field : {keptvalue, tx, ty})
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteInt16(field, stream);
    for (uint16_t field : {ex, ey})
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt16(field, stream);
    if (status == kZVIOStatusNormal && image != nullptr)
        status = ZVIOStatus(image->save(stream, part_id, force_extended));
    // The page fields are written without a version test, unlike in load, which must still accept
    // records that end before them.
    for (uint16_t field : {curpage, pagecount})
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt16(field, stream);
    for (uint32_t i = 0; status == kZVIOStatusNormal && i < pagecount; i++)
        status = ZVIOWriteUInt32(pageindex[i], stream);
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    return status;
}

uint32_t ZVEPS::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    return ZVObjectSaveExtendedKeptBlock(this, stream, part_id, keptsection);
}

// Starts after the record's tag byte, which the caller has consumed, just as this method does for
// the nested preview. On a failure the object keeps what was read so far, in a state destroy can
// free.
uint32_t ZVEPS::load(ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVIOStatus(ZVControlLoad(this, stream, version));
    if (status != kZVIOStatusNormal)
        return status;
    char *text = nullptr;
    uint32_t length = 0;
    if ((status = ZVIOReadBytes(text, length, stream, 4, false, false)) != kZVIOStatusNormal)
        return status;
    // The text is kept with a NUL after it.
    char *terminated = nullptr;
    // An empty string stands in for a null result, so that even an empty text leaves a real
    // one-byte buffer. The raw read is freed before the check, so neither outcome leaks it.
    bool copied = CopyString(text != nullptr ? text : "", length, terminated);
    ZVMemoryDeallocate(text);
    if (!copied)
        return kZVIOStatusError;
    ZVMemoryDeallocate(postscript);
    postscript = terminated;
    size = length;
    char *read_prolog = nullptr;
    if ((status = ZVIOReadCString(read_prolog, stream, 2)) != kZVIOStatusNormal)
        return status;
    ZVMemoryDeallocate(prolog);
    prolog = read_prolog;
    int32_t fixed = 0;
    if ((status = ZVIOReadInt32(fixed, stream)) != kZVIOStatusNormal)
        return status;
    xscale = yscale = ZVFixedToReal(fixed);
    if ((flags & kZVEPSFlagIndependent) != 0)
    {
        if ((status = ZVIOReadInt32(fixed, stream)) != kZVIOStatusNormal)
            return status;
        yscale = ZVFixedToReal(fixed);
    }
    for (int16_t *field : {&keptvalue, &tx, &ty})
        if ((status = ZVIOReadInt16(*field, stream)) != kZVIOStatusNormal)
            return status;
    for (uint16_t *field : {&ex, &ey})
        if ((status = ZVIOReadUInt16(*field, stream)) != kZVIOStatusNormal)
            return status;
    if ((flags & kZVEPSFlagPreview) != 0)
    {
        uint8_t tag = 0;
        if ((status = ZVIOReadUInt8(tag, stream)) != kZVIOStatusNormal)
            return status;
        // Only an image record may be nested here; another tag means the stream is not at the
        // place the flag promised.
        if (tag != kTagImage)
            return kZVIOStatusError;
        ZVObject *made = ZVStackCreateChild(kTagImage);
        ZVControl *preview = ZVObjectAsControl(made);
        if (preview == nullptr)
        {
            ZVObjectDelete(made);
            return kZVIOStatusError;
        }
        preview->owner = this;
        status = ZVIOStatus(preview->load(stream, version));
        // The new preview replaces the old one before its status is looked at. A partly loaded
        // preview thus belongs to this control and is freed with it.
        ZVObjectDelete(image);
        image = preview;
        if (status != kZVIOStatusNormal)
            return status;
    }
    // Version 1300 is the last without page fields. For it and older ones the current page and the
    // offsets keep the values they had, for a new object page 1 and no offsets.
    if (version > kVersionPages)
    {
        uint16_t count = 0;
        if ((status = ZVIOReadUInt16(curpage, stream)) != kZVIOStatusNormal ||
            (status = ZVIOReadUInt16(count, stream)) != kZVIOStatusNormal)
            return status;
        uint64_t remaining;
        // Each offset takes 4 bytes, so a count of 1000 needs 4000 bytes left in the stream. The
        // product is formed in 64 bits, and the test is passed over when the stream cannot tell
        // what remains.
        if (ZVIOGetRemaining(stream, remaining) && uint64_t(count) * 4 > remaining)
            return kZVIOStatusError;
        uint32_t *offsets = nullptr;
        if (count > 0 && !ZVMemoryNewArray(count, offsets))
            return kZVIOStatusError;
        ZVMemoryDeleteArray(pageindex);
        pageindex = offsets;
        pagecount = count;
        for (uint32_t i = 0; i < count; i++)
            if ((status = ZVIOReadUInt32(pageindex[i], stream)) != kZVIOStatusNormal)
                return status;
    }
    return ZVObjectLoadPropSets(this, stream, version);
}

uint32_t ZVEPS::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    return ZVObjectLoadExtendedKeepBlock(this, stream, version, length, keptsection);
}

ZVObject *ZVEPSNew() { return new ZVEPS(); }

// ---- Start-up --------------------------------------------------------------------------------------

void ZVEPSInitialize()
{
    // Must run before a stack holding such a record is loaded or such an object is copied through
    // the stack's cloning, as both find this class through these two registrations.
    ZVStackRegisterChildConstructor(kTagEPS, NewEPS);
    ZVStackRegisterChildCopier(kZVObjectTypeEPS, CopyEPS);
}
