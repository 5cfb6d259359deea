// Shapes, intersection and snapshots. Intersection works in global (screen) coordinates so that
// objects of different stacks can overlap; each mask is sampled through its own origin and
// scale, one row at a time, reduced to bits at the threshold and the two bit rows compared.
// Snapshots draw into a Cairo context over the new bitmap's own pixels.
#include "objects/object_shapes.h"

#include <cmath>
#include <cstring>

#include "foundation/foundation.h"
#include "graphics/screen_context.h"
#include "script/object_services.h"
#include "script/utilities.h"
#include "script/stack_host.h"

// Tests whether two objects overlap on screen and renders a single object into a bitmap.
// ZVObjectIntersects works from cheap to costly: rectangles, then shape bounds, then masks, and it
// compares bit rows only when neither shape is a plain clipped rectangle. Masks and snapshots both
// draw through drawalone, bracketed by OpenForDrawing and Restore so that a closed object is left
// closed again. Whatever ZVObjectShapeToMask fills must go back through ZVObjectMaskRelease, and a
// shape taken with getshape must go back through releaseshape.
void ZVObject::drawalone(ZVDrawingContext *, const ZVRectangle &) {}
// With this base answer, the with_effects union in ZVObjectSnapshot adds nothing beyond the
// object's own rect.
ZVRectangle ZVObject::geteffectiverect() { return rect; }

namespace
{
bool IsEmpty(const ZVRectangle &rect) { return rect.width == 0 || rect.height == 0; }

// Moves each edge out by the amount: x 10, width 20, grown by 3 gives x 7, width 26. The sizes are
// worked out signed, so a negative amount larger than the rectangle ends at 0 instead of wrapping
// to a huge unsigned width.
ZVRectangle Grow(const ZVRectangle &rect, int32_t by)
{
    int32_t w = int32_t(rect.width) + 2 * by, h = int32_t(rect.height) + 2 * by;
    return ZVRectangle{int16_t(rect.x - by), int16_t(rect.y - by), uint16_t(w > 0 ? w : 0), uint16_t(h > 0 ? h : 0)};
}

// A scale of 0 stands for 1, so the divisions by scale in ZVObjectShapeBounds never see zero.
float ScaleOf(float scale) { return scale == 0 ? 1.0f : scale; }

// Opens a closed object for drawing: itself through its own open, its closed owners (up to the
// first open one) with the base open only. Undone by Restore.
struct Opened
{
    ZVObject *object = nullptr;
    // Nearest owner first; the owners that were opened here and must be closed again.
    ZVObject *owners[256];
    uint32_t owner_count = 0;
    // The object had no owner and was lent the current card, so its owner must become none again.
    bool borrowed_owner = false;
    // Stays false when the object was open already, which makes Restore do nothing.
    bool opened_object = false;
};

void OpenForDrawing(ZVObject *object, Opened &r_opened)
{
    r_opened.object = object;
    if (object->opened != 0)
        return;
    ZVCard *current = ZVDefaultStack != nullptr ? ZVTheStackHost.Get().GetCurrentCard(ZVDefaultStack) : nullptr;
    // An object without an owner is lent the default stack's current card, so that it has an owner
    // chain while it draws.
    if (object->owner == nullptr && current != nullptr)
    {
        object->owner = reinterpret_cast<ZVObject *>(current);
        r_opened.borrowed_owner = true;
    }
    // The chain is collected from the object outward and stops at the first open owner, or when
    // the array is full.
    for (ZVObject *o = object->owner; o != nullptr && o->opened == 0 && r_opened.owner_count < 256; o = o->owner)
        r_opened.owners[r_opened.owner_count++] = o;
    // Opened in reverse, outermost first, so that each owner opens after its own owner.
    for (uint32_t i = r_opened.owner_count; i-- > 0;)
        ZVObjectBaseOpen(r_opened.owners[i]);
    object->open();
    r_opened.opened_object = true;
}

void Restore(Opened &x_opened)
{
    if (!x_opened.opened_object)
        return;
    // Undoes OpenForDrawing backwards: the object, then its owners from the nearest outward. The
    // borrowed owner is cleared last, so close still runs with the owner that open had.
    x_opened.object->close();
    for (uint32_t i = 0; i < x_opened.owner_count; i++)
        ZVObjectBaseClose(x_opened.owners[i]);
    if (x_opened.borrowed_owner)
        x_opened.object->owner = nullptr;
}

// A context over the bitmap's own pixels.
bool ContextOver(ZVImageBitmap *bitmap, ZVGfxContext *&r_context)
{
    return ZVGfxContextCreateWithPixels(bitmap->width, bitmap->height, bitmap->stride, bitmap->pixels, true,
                                        r_context);
}

ZVGfxRectangle Intersect(const ZVGfxRectangle &a, const ZVGfxRectangle &b) { return ZVGfxRectangleIntersect(a, b); }

// The part the shape can cover, in global coordinates, so that shapes from different stacks can be
// compared directly.
ZVGfxRectangle GlobalBounds(ZVObject *object, const ZVObjectShape &shape)
{
    ZVRectangle bounds = ZVObjectShapeBounds(shape);
    return ZVRectangleToFloat(ZVTheStackHost.Get().RectToGlobal(object->getstack(), bounds));
}

// The offset that takes the object's card coordinates to global ones.
void GlobalOffset(ZVObject *object, int32_t &r_dx, int32_t &r_dy)
{
    // A unit rectangle at the card's origin is mapped, and the place where it lands is the offset.
    // Callers subtract it from global positions to get back to card coordinates.
    ZVRectangle local = {0, 0, 1, 1};
    ZVRectangle global = ZVTheStackHost.Get().RectToGlobal(object->getstack(), local);
    r_dx = global.x;
    r_dy = global.y;
}
} // namespace

// ---- Rectangles ---------------------------------------------------------------------------------

ZVGfxRectangle ZVRectangleToFloat(const ZVRectangle &rect)
{
    return ZVGfxRectangle{float(rect.x), float(rect.y), float(rect.width), float(rect.height)};
}

ZVRectangle ZVRectangleFromFloat(const ZVGfxRectangle &rect)
{
    // Only whole units lying entirely inside the rectangle are kept: x 1.2 with width 3.5 gives
    // left 2 and right 4, so width 2. A sliver from 1.2 to 1.8 gives left 2 and right 1, which the
    // next step turns into width 0.
    float left = ZVCeil(rect.x), top = ZVCeil(rect.y);
    float right = ZVFloor(rect.x + rect.width), bottom = ZVFloor(rect.y + rect.height);
    float width = right > left ? right - left : 0, height = bottom > top ? bottom - top : 0;
    return ZVRectangle{int16_t(left), int16_t(top), uint16_t(width), uint16_t(height)};
}

ZVGfxRectangle ZVRectangleScale(const ZVGfxRectangle &rect, float sx, float sy)
{
    return ZVGfxRectangle{rect.x * sx, rect.y * sy, rect.width * sx, rect.height * sy};
}

// Rounds towards minus infinity, so -0.5 becomes -1. A plain cast would give 0 and make positions
// just before a mask look like its first row or column.
float ZVFloor(float value) { return std::floor(value); }
float ZVCeil(float value) { return std::ceil(value); }

// ---- Shapes -------------------------------------------------------------------------------------

ZVRectangle ZVObjectShapeBounds(const ZVObjectShape &shape)
{
    switch (shape.type)
    {
    case kZVObjectShapeNone:
        return ZVRectangle{0, 0, 0, 0};
    case kZVObjectShapeRectangleWithClip:
        // The clip can cut the bounds down to nothing; callers see that as an empty rectangle.
        return ZVRectangleIntersect(shape.bounds, shape.clip);
    case kZVObjectShapeMask:
    {
        if (shape.mask == nullptr)
            return ZVRectangle{0, 0, 0, 0};
        // The mask's size is in pixels and its bounds are in card units, so the size is divided by
        // the scale: 100 pixels at scale 2 cover 50 units.
        float s = ScaleOf(shape.scale);
        ZVRectangle rect = {shape.origin.x, shape.origin.y, uint16_t(ZVCeil(float(shape.mask->width) / s)),
                            uint16_t(ZVFloor(float(shape.mask->height) / s))};
        return ZVRectangleIntersect(rect, shape.bounds);
    }
    default:
        return shape.bounds;
    }
}

void ZVMaskRowToBits(const ZVImageBitmap *mask, uint32_t threshold, uint32_t row, float start, float step,
                     uint32_t count, uint8_t *r_bits)
{
    // Every byte is cleared first, so a missing mask, a row past the end and skipped columns all
    // read as unset bits. Ten samples take two bytes.
    memset(r_bits, 0, (count + 7) / 8);
    if (mask == nullptr || row >= mask->height)
        return;
    const uint32_t *pixels = ZVImageBitmapRow(mask, row);
    for (uint32_t i = 0; i < count; i++)
    {
        // The step is the mask's scale, so at scale 2 starting from 0 the columns read are 0, 2
        // and 4.
        float column = ZVFloor(start + float(i) * step);
        // Checked while still a float, because a negative column must not reach the unsigned cast
        // below.
        if (column < 0 || column >= float(mask->width))
            continue;
        // Sample 10 lands in byte 1 as 0x80 shifted right by 2, that is 0x20.
        if (ZVPixelGetAlpha(pixels[uint32_t(column)]) >= threshold)
            r_bits[i / 8] |= uint8_t(0x80u >> (i % 8));
    }
}

bool ZVObjectShapeToMask(const ZVObjectShape &shape, ZVObject *object, const ZVRectangle &region,
                         ZVObjectMask &r_mask)
{
    // Reset before anything can fail, so the caller may release the mask whatever the answer.
    r_mask = ZVObjectMask{nullptr, false, {0, 0}, 1.0f};
    if (shape.type == kZVObjectShapeMask && shape.mask != nullptr)
    {
        // Borrowed from the shape: owned stays false, and the bitmap may be used only until the
        // shape is released.
        r_mask.bitmap = shape.mask;
        r_mask.origin = shape.origin;
        r_mask.scale = ScaleOf(shape.scale);
        return true;
    }
    // Nothing outside the object's own rect is rendered; an empty overlap gives no mask and the
    // answer false.
    ZVRectangle area = ZVRectangleIntersect(region, object->rect);
    if (IsEmpty(area) || !ZVImageBitmapCreate(area.width, area.height, r_mask.bitmap))
        return false;
    ZVImageBitmapClear(r_mask.bitmap);
    r_mask.owned = true;
    // Pixel (0, 0) of the mask is this card point. The scale stays 1, since the object is rendered
    // at one pixel per card unit.
    r_mask.origin = ZVPoint{area.x, area.y};
    ZVGfxContext *gfx = nullptr;
    if (ContextOver(r_mask.bitmap, gfx))
    {
        // Shifts card coordinates so that the area's top left corner falls on pixel (0, 0).
        ZVGfxContextTranslateCTM(gfx, -float(area.x), -float(area.y));
        {
            // The inner scope ends the snapshot context before the gfx context beneath it is
            // released.
            ZVSnapshotContext context(gfx);
            Opened opened;
            OpenForDrawing(object, opened);
            object->drawalone(&context, area);
            Restore(opened);
        }
        ZVGfxContextRelease(gfx);
    }
    return true;
}

void ZVObjectMaskRelease(ZVObjectMask &mask)
{
    // Only a rendered bitmap is freed here. The reset that follows clears owned, so releasing
    // twice does no harm.
    if (mask.owned)
        ZVImageBitmapFree(mask.bitmap);
    mask = ZVObjectMask{nullptr, false, {0, 0}, 1.0f};
}

// Any set pixel of the mask inside the rectangle (mask coordinates) at the threshold.
static bool MaskHasPixels(const ZVObjectMask &mask, uint32_t threshold, const ZVGfxRectangle &rect)
{
    // Widened outward to whole pixels, so a pixel covered only in part still counts: x 2.3 with
    // width 1.5 tests columns 2 and 3. The range is then held within the bitmap, and a rectangle
    // wholly outside leaves nothing to loop over.
    int32_t x0 = int32_t(ZVFloor(rect.x)), y0 = int32_t(ZVFloor(rect.y));
    int32_t x1 = int32_t(ZVCeil(rect.x + rect.width)), y1 = int32_t(ZVCeil(rect.y + rect.height));
    if (x0 < 0)
        x0 = 0;
    if (y0 < 0)
        y0 = 0;
    if (x1 > int32_t(mask.bitmap->width))
        x1 = int32_t(mask.bitmap->width);
    if (y1 > int32_t(mask.bitmap->height))
        y1 = int32_t(mask.bitmap->height);
    for (int32_t y = y0; y < y1; y++)
    {
        const uint32_t *row = ZVImageBitmapRow(mask.bitmap, uint32_t(y));
        for (int32_t x = x0; x < x1; x++)
            if (ZVPixelGetAlpha(row[x]) >= threshold)
                return true;
    }
    return false;
}

bool ZVObjectIntersects(ZVObject *object, ZVObject *other, uint32_t threshold)
{
    if (threshold > 255 || object == nullptr || other == nullptr)
        return false;
    ZVRectangle first = ZVTheStackHost.Get().RectToGlobal(object->getstack(), object->getrect(false));
    ZVRectangle second = ZVTheStackHost.Get().RectToGlobal(other->getstack(), other->getrect(false));
    // Cheap way out before any shape is taken, so there is nothing to release yet.
    if (IsEmpty(ZVRectangleIntersect(first, second)))
        return false;
    if (threshold == 0)
        return true;
    ZVObjectShape shapes[2];
    ZVObject *objects[2] = {object, other};
    // Both shapes are asked for even when the first one fails; the flags remember which of them
    // must be released at the end.
    bool taken[2] = {object->getshape(shapes[0]), other->getshape(shapes[1])};
    bool result = false;
    if (taken[0] && taken[1])
    {
        ZVGfxRectangle area = Intersect(GlobalBounds(object, shapes[0]), GlobalBounds(other, shapes[1]));
        // A rectangle with a clip counts as solid throughout its bounds, so it never needs a mask.
        bool clips[2] = {shapes[0].type == kZVObjectShapeRectangleWithClip,
                         shapes[1].type == kZVObjectShapeRectangleWithClip};
        if (area.width <= 0 || area.height <= 0)
            result = false;
        else if (clips[0] && clips[1])
            result = true;
        else
        {
            // Both start empty, so the release below also suits a mask that was never filled.
            ZVObjectMask masks[2] = {{nullptr, false, {0, 0}, 1.0f}, {nullptr, false, {0, 0}, 1.0f}};
            bool ok = true;
            int32_t offsets[2][2];
            for (uint32_t i = 0; i < 2; i++)
            {
                GlobalOffset(objects[i], offsets[i][0], offsets[i][1]);
                if (clips[i])
                    continue;
                // The region in the object's own card coordinates.
                ZVRectangle region = ZVRectangleFromFloat(ZVGfxRectangle{
                    ZVFloor(area.x) - float(offsets[i][0]), ZVFloor(area.y) - float(offsets[i][1]),
                    ZVCeil(area.width) + 1, ZVCeil(area.height) + 1});
                // Once one mask fails the other is not attempted, and the answer stays false.
                ok = ok && ZVObjectShapeToMask(shapes[i], objects[i], region, masks[i]);
            }
            if (ok && (clips[0] || clips[1]))
            {
                // A card against a mask: any counting pixel of the mask inside the intersection.
                uint32_t i = clips[0] ? 1 : 0;
                float s = masks[i].scale;
                // From global to mask pixels: take off the stack's offset and the mask's origin,
                // then apply the scale. A global x of 120 with offset 100, origin 5 and scale 2
                // becomes 30.
                ZVGfxRectangle inside = {(area.x - float(offsets[i][0]) - masks[i].origin.x) * s,
                                         (area.y - float(offsets[i][1]) - masks[i].origin.y) * s, area.width * s,
                                         area.height * s};
                result = MaskHasPixels(masks[i], threshold, inside);
            }
            else if (ok)
            {
                // One sample per global unit across the intersection, the same number for both
                // masks whatever their scales.
                uint32_t width = uint32_t(ZVCeil(area.width));
                uint32_t bytes = (width + 7) / 8;
                uint8_t *rows[2] = {nullptr, nullptr};
                if (ZVMemoryNewArray(bytes, rows[0]) && ZVMemoryNewArray(bytes, rows[1]))
                {
                    int32_t top = int32_t(ZVFloor(area.y)), left = int32_t(ZVFloor(area.x));
                    int32_t height = int32_t(ZVCeil(area.height));
                    // Stops at the first row where the two masks share a counting pixel.
                    for (int32_t y = 0; y < height && !result; y++)
                    {
                        bool inside = true;
                        for (uint32_t i = 0; i < 2 && inside; i++)
                        {
                            float s = masks[i].scale;
                            // With top 50, y 3, offset 40, origin 10 and scale 2, the row is (53 -
                            // 50) * 2 = 6.
                            float my = ZVFloor(float(top + y - offsets[i][1] - masks[i].origin.y) * s);
                            float mx = float(left - offsets[i][0] - masks[i].origin.x) * s;
                            // A row outside either mask cannot hit, so the comparison below is
                            // skipped for it; otherwise it could read bits left from an earlier
                            // row.
                            if (my < 0 || my >= float(masks[i].bitmap->height))
                                inside = false;
                            else
                                ZVMaskRowToBits(masks[i].bitmap, threshold, uint32_t(my), mx, s, width, rows[i]);
                        }
                        // Bit i of both rows stands for the same global column, left + i, so a
                        // common set bit is a shared point.
                        for (uint32_t b = 0; inside && b < bytes && !result; b++)
                            result = (rows[0][b] & rows[1][b]) != 0;
                    }
                }
                ZVMemoryDeleteArray(rows[0]);
                ZVMemoryDeleteArray(rows[1]);
            }
            // Done before the shapes are released, because a borrowed bitmap belongs to its shape.
            ZVObjectMaskRelease(masks[0]);
            ZVObjectMaskRelease(masks[1]);
        }
    }
    if (taken[0])
        object->releaseshape(shapes[0]);
    if (taken[1])
        other->releaseshape(shapes[1]);
    return result;
}

ZVImageBitmap *ZVObjectSnapshot(ZVObject *object, const ZVRectangle *region, const ZVPoint *size, float scale,
                                bool with_effects)
{
    if (object == nullptr || object->gettype() == kZVObjectTypeStack || scale <= 0)
        return nullptr;
    bool card = object->gettype() == kZVObjectTypeCard;
    ZVRectangle area = object->rect;
    // A card is pictured at its exact rect; other objects also include their focus border and, on
    // request, their effects.
    if (!card)
    {
        area = Grow(area, object->getfocusborderwidth());
        if (with_effects)
            area = ZVRectangleUnion(area, object->geteffectiverect());
    }
    if (region != nullptr)
        area = ZVRectangleIntersect(area, *region);
    if (IsEmpty(area))
        return nullptr;
    float w = size != nullptr ? float(size->x) : float(area.width);
    float h = size != nullptr ? float(size->y) : float(area.height);
    if (w <= 0 || h <= 0)
        return nullptr;
    // Rounded up so that a fraction of a pixel at the edge still has room. Sizes above 65535 are
    // refused before any memory is taken.
    float pixels_w = ZVCeil(scale * w), pixels_h = ZVCeil(scale * h);
    if (pixels_w > 65535 || pixels_h > 65535)
        return nullptr;
    ZVImageBitmap *bitmap = nullptr;
    if (!ZVImageBitmapCreate(uint32_t(pixels_w), uint32_t(pixels_h), bitmap))
        return nullptr;
    ZVImageBitmapClear(bitmap);
    ZVGfxContext *gfx = nullptr;
    if (!ContextOver(bitmap, gfx))
    {
        ZVImageBitmapFree(bitmap);
        return nullptr;
    }
    // Scaling is set before the shift, so the shift is in card units. An area 200 wide with size
    // 100 and scale 2 gives a bitmap 200 pixels wide and a factor of 2 * 100 / 200 = 1.
    ZVGfxContextScaleCTM(gfx, scale * w / float(area.width), scale * h / float(area.height));
    ZVGfxContextTranslateCTM(gfx, -float(area.x), -float(area.y));
    // Given in card coordinates, since the transforms are already in place; drawing outside the
    // area is cut off.
    ZVGfxContextClipToRect(gfx, ZVRectangleToFloat(area));
    {
        ZVSnapshotContext context(gfx);
        Opened opened;
        OpenForDrawing(object, opened);
        if (!card)
        {
            // Whole-number arithmetic first: a blend level of 50 gives 127, an opacity of about
            // 0.498, while 100 gives exactly 1.
            ZVGfxContextSetOpacity(gfx, float(object->blendlevel * 255 / 100) / 255.0f);
            ZVGfxContextSetBlendMode(gfx, kZVGfxBlendModeSourceOver);
        }
        object->drawalone(&context, area);
        Restore(opened);
    }
    ZVGfxContextRelease(gfx);
    // Nothing here keeps the bitmap; it belongs to the caller, who frees it.
    return bitmap;
}
