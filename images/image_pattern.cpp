// Image fill patterns and their cache. A pattern locks its representation's frame 0 at the
// density the device transform asks for; frames decoded at another density carry their own
// scale, which the transform handed back undoes. The drawing layer cannot tile a rotated or
// skewed image well, so such a pattern draws from a copy of the frame transformed once (all but
// the density scale) and kept until the density changes.
#include "images/image_pattern.h"

#include <cmath>
#include <new>

#include "foundation/foundation.h"
#include "graphics/drawing_context.h"
#include "graphics/image_bitmap.h"
#include "images/builtin_pictures.h"
#include "images/image_content.h"
#include "images/image_control.h"
#include "images/image_rep.h"
#include "objects/object_appearance.h"

// The new pattern starts with one reference, which belongs to the caller, and takes its own
// reference on the representation. r_pattern is written on success alone.
bool ZVImagePatternCreateWithRep(ZVImageRep *rep, const ZVGfxAffineTransform &transform, ZVGfxFilterQuality filter,
                                 ZVImagePattern *&r_pattern)
{
    ZVImagePattern *pattern = new (std::nothrow) ZVImagePattern();
    if (pattern == nullptr)
        return false;
    pattern->rep = ZVImageRepRetain(rep);
    pattern->transform = transform;
    pattern->filter = filter;
    r_pattern = pattern;
    return true;
}

// The image is made before the record, so a failed record allocation has to release it again. The
// scale becomes the pattern's transform: a raster 16 pixels wide at scale 0.5 tiles 8 units wide.
bool ZVImagePatternCreateWithRaster(const ZVGfxRaster &raster, float scale, ZVGfxFilterQuality filter,
                                    ZVImagePattern *&r_pattern)
{
    ZVGfxImage *image = nullptr;
    if (!ZVGfxImageCreateWithRaster(raster, image))
        return false;
    ZVImagePattern *pattern = new (std::nothrow) ZVImagePattern();
    if (pattern == nullptr)
    {
        ZVGfxImageRelease(image);
        return false;
    }
    pattern->plain = image;
    pattern->transform = ZVGfxTransformMakeScale(scale, scale);
    pattern->filter = filter;
    r_pattern = pattern;
    return true;
}

// Relaxed order is enough here, because the caller already holds a reference that keeps the
// pattern alive.
ZVImagePattern *ZVImagePatternRetain(ZVImagePattern *pattern)
{
    if (pattern != nullptr)
        pattern->references.fetch_add(1, std::memory_order_relaxed);
    return pattern;
}

// fetch_sub yields the count before the decrement, so 1 marks the last holder, who frees what the
// pattern holds. Acquire-release order makes the other holders' earlier writes visible before the
// delete.
void ZVImagePatternRelease(ZVImagePattern *pattern)
{
    if (pattern == nullptr || pattern->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    ZVGfxImageRelease(pattern->plain);
    ZVGfxImageRelease(pattern->cached);
    ZVImageRepRelease(pattern->rep);
    delete pattern;
}

// Takes the bounds of the transformed picture, so a rotated pattern reports its bounding box. A 10
// by 10 picture scaled by 1.25 maps to 12.5 and gives 13 by 13. Without a plain image or a
// geometry it fails and leaves the outputs alone.
bool ZVImagePatternGetSize(ZVImagePattern *pattern, uint32_t &r_width, uint32_t &r_height)
{
    uint32_t w = 0, h = 0;
    if (pattern->plain != nullptr)
        w = ZVGfxImageGetWidth(pattern->plain), h = ZVGfxImageGetHeight(pattern->plain);
    else if (pattern->rep == nullptr || !pattern->rep->GetGeometry(w, h))
        return false;
    ZVGfxRectangle mapped = ZVGfxRectangleApplyTransform({0, 0, float(w), float(h)}, pattern->transform);
    r_width = uint32_t(ceilf(mapped.width));
    r_height = uint32_t(ceilf(mapped.height));
    return true;
}

// A pattern with a representation counts as not opaque whatever its pixels are, since no frame is
// looked at here.
bool ZVImagePatternIsOpaque(ZVImagePattern *pattern)
{
    return pattern->plain != nullptr && ZVGfxImageIsOpaque(pattern->plain);
}

ZVGfxFilterQuality ZVImagePatternGetFilterQuality(ZVImagePattern *pattern) { return pattern->filter; }

// The frame lock lasts for this call alone; the caller gets its own reference on an image, to be
// given back through ZVImagePatternUnlock. After a failure there is no image to give back.
bool ZVImagePatternLockForDrawing(ZVImagePattern *pattern, const ZVGfxAffineTransform &device, ZVGfxImage *&r_image,
                                  ZVGfxAffineTransform &r_transform)
{
    if (pattern->plain != nullptr)
    {
        r_image = ZVGfxImageRetain(pattern->plain);
        r_transform = pattern->transform;
        return true;
    }
    if (pattern->rep == nullptr)
        return false;
    const ZVGfxAffineTransform &t = pattern->transform;
    ZVGfxAffineTransform m = ZVGfxTransformConcat(device, t);
    // The larger sum serves as the density for both directions. A device scale of 2 with an
    // identity pattern transform makes both sums 2, so the frame is asked for at 2.
    float p = fabsf(m.a) + fabsf(m.c), q = fabsf(m.b) + fabsf(m.d);
    ZVImageDrawableFrame frame = {};
    if (!pattern->rep->LockDrawableFrame(0, p > q ? p : q, frame))
        return false;
    // A frame that reports no scale counts as scale 1, which also keeps the division below from
    // dividing by zero.
    float x_scale = frame.x_scale != 0 ? frame.x_scale : 1.0f, y_scale = frame.y_scale != 0 ? frame.y_scale : 1.0f;
    // A frame of scale 2 has twice the pixels each way, so r shrinks by 0.5 and 200 pixels cover
    // 100 units.
    ZVGfxAffineTransform r = ZVGfxTransformMakeScale(1.0f / x_scale, 1.0f / y_scale);
    bool ok = true;
    if (t.b == 0 && t.c == 0)
    {
        r_image = ZVGfxImageRetain(frame.image);
        r_transform = ZVGfxTransformConcat(t, r);
    }
    else
    {
        // The test, the rebuild and the retain below happen under one lock, so that another thread
        // drawing with the same pattern cannot release the cached image between them.
        ZVImageRepLock();
        // One copy is kept at a time. The scales come straight from the frame, so an exact
        // comparison is enough to tell whether the density changed.
        if (pattern->cached != nullptr && (pattern->cached_x_scale != x_scale || pattern->cached_y_scale != y_scale))
        {
            ZVGfxImageRelease(pattern->cached);
            pattern->cached = nullptr;
        }
        if (pattern->cached == nullptr)
        {
            // R⁻¹ × T × R into a bitmap of its bounds; drawn through R (after the bounds' origin).
            ZVGfxAffineTransform inner =
                ZVGfxTransformConcat(ZVGfxTransformInvert(r), ZVGfxTransformConcat(t, r));
            float fw = float(ZVGfxImageGetWidth(frame.image)), fh = float(ZVGfxImageGetHeight(frame.image));
            ZVGfxRectangle bounds = ZVGfxRectangleApplyTransform({0, 0, fw, fh}, inner);
            // The bounds may start at a negative or fractional place, while a bitmap starts at 0.
            // Bounds from -35.4 give an origin of -36, and the picture then begins 0.6 pixels
            // inside the bitmap.
            float ox = floorf(bounds.x), oy = floorf(bounds.y);
            inner = ZVGfxTransformConcat(ZVGfxTransformMakeTranslation(-ox, -oy), inner);
            ZVImageBitmap *bitmap = nullptr;
            ZVGfxImage *made = nullptr;
            ok = ZVImageRenderFrame(frame.image, inner, pattern->filter, nullptr, bitmap) &&
                 ZVImageBitmapToGfxImage(bitmap, true, made);
            ZVImageBitmapFree(bitmap);
            if (ok)
            {
                pattern->cached = made;
                // Putting the origin back before r cancels the move made above, so the whole chain
                // comes to t × r, the same mapping as in the branch without rotation.
                pattern->cached_transform = ZVGfxTransformConcat(r, ZVGfxTransformMakeTranslation(ox, oy));
                pattern->cached_x_scale = x_scale;
                pattern->cached_y_scale = y_scale;
                pattern->cached_builds++;
            }
        }
        if (ok)
        {
            r_image = ZVGfxImageRetain(pattern->cached);
            r_transform = pattern->cached_transform;
        }
        ZVImageRepUnlock();
    }
    // Reached on failure too, so the frame lock is always paired. The image handed out stays alive
    // through its own reference.
    pattern->rep->UnlockDrawableFrame(0, frame);
    return ok;
}

void ZVImagePatternUnlock(ZVImagePattern *, ZVGfxImage *image) { ZVGfxImageRelease(image); }

// Opens the image for the duration of the call and closes it on both outcomes. The transform is
// brought up to date before it is read, and the pattern keeps a copy, so later changes to the
// image's transform need a new pattern.
bool ZVImageMakePattern(ZVImage *image, ZVImagePattern *&r_pattern)
{
    image->open();
    ZVImageUpdateTransform(image);
    ZVGfxFilterQuality filter = image->resize_quality == kZVImageResizeGood   ? 2
                                : image->resize_quality == kZVImageResizeBest ? 3
                                                                              : 0;
    bool ok;
    if (image->rep != nullptr)
        ok = ZVImagePatternCreateWithRep(image->rep,
                                         image->has_transform ? image->transform : ZVGfxTransformMakeIdentity(),
                                         filter, r_pattern);
    else
    {
        ZVImageBitmap *bitmap = nullptr;
        ok = ZVImageBitmapCreate(image->rect.width, image->rect.height, bitmap);
        if (ok)
        {
            ZVImageBitmapClear(bitmap);
            ZVGfxRaster raster = {kZVGfxRasterFormatPremultipliedARGB, bitmap->width, bitmap->height, bitmap->stride,
                                  bitmap->pixels};
            ok = ZVImagePatternCreateWithRaster(raster, 1.0f, filter, r_pattern);
            ZVImageBitmapFree(bitmap);
        }
    }
    image->close();
    return ok;
}

// ---- The cache ----

namespace
{
// Either image or builtin is set, and the pair is the key of the entry. The entry owns the
// pattern's first reference; uses counts the Acquire calls not yet matched by a Drop, apart from
// the pattern's own reference count.
struct Entry
{
    Entry *next;
    ZVObject *image;  // none for a built-in pattern
    uint32_t builtin; // the built-in pattern's id, else 0
    ZVImagePattern *pattern;
    uint32_t uses;
};

// The raster may refer to the local pixels, which works because the pattern is given a copy before
// they go out of scope.
bool MakeBuiltinPattern(uint32_t id, ZVImagePattern *&r_pattern)
{
    uint32_t pixels[kZVBuiltinPictureSide * kZVBuiltinPictureSide];
    ZVGfxRaster raster;
    return ZVBuiltinPatternDraw(id, pixels, raster) && ZVImagePatternCreateWithRaster(raster, 1.0f, 0, r_pattern);
}
Entry *s_entries = nullptr;
} // namespace

// Returns none when the id names neither an image nor a built-in pattern, or when the pattern
// cannot be made. Two objects filling with the same image get the same pattern. The result carries
// no extra reference, but a use that the caller ends with Drop.
ZVPatternRef ZVImagePatternCache::Acquire(uint32_t id, ZVObject *object)
{
    // An image of the stacks wins over the built-in pattern of its id.
    ZVImage *image = object != nullptr ? ZVObjectAsImage(ZVObjectResolveImageById(object, id)) : nullptr;
    uint32_t builtin = image == nullptr && id >= kZVBuiltinPatternFirst && id <= kZVBuiltinPatternLast ? id : 0;
    if (image == nullptr && builtin == 0)
        return nullptr;
    Entry *entry = s_entries;
    while (entry != nullptr && (entry->image != image || entry->builtin != builtin))
        entry = entry->next;
    if (entry == nullptr)
    {
        entry = new (std::nothrow) Entry{nullptr, image, builtin, nullptr, 0};
        if (entry == nullptr)
            return nullptr;
        // Appended, so that the ring keeps the order of first use.
        Entry **end = &s_entries;
        while (*end != nullptr)
            end = &(*end)->next;
        *end = entry;
    }
    if (entry->pattern == nullptr &&
        !(image != nullptr ? ZVImageMakePattern(image, entry->pattern) : MakeBuiltinPattern(builtin, entry->pattern)))
    {
        // No pattern, no use: the entry goes again.
        entry->pattern = nullptr;
        Entry **link = &s_entries;
        while (*link != entry)
            link = &(*link)->next;
        *link = entry->next;
        delete entry;
        return nullptr;
    }
    entry->uses++;
    return entry->pattern;
}

// Ends one use; the last one unlinks the entry and releases the cache's reference. A drawing
// context that retained the pattern can go on using it after that. A pattern the cache does not
// hold is ignored.
void ZVImagePatternCache::Drop(ZVPatternRef pattern)
{
    Entry **link = &s_entries;
    while (*link != nullptr && (*link)->pattern != pattern)
        link = &(*link)->next;
    Entry *entry = *link;
    if (entry == nullptr || --entry->uses != 0)
        return;
    *link = entry->next;
    ZVImagePatternRelease(entry->pattern);
    delete entry;
}

bool ZVImagePatternCache::Holds(ZVPatternRef pattern)
{
    for (Entry *entry = s_entries; entry != nullptr; entry = entry->next)
        if (entry->pattern == pattern)
            return true;
    return false;
}

ZVPatternRef ZVImageDrawingPatterns::Retain(ZVPatternRef pattern) { return ZVImagePatternRetain(pattern); }
void ZVImageDrawingPatterns::Release(ZVPatternRef pattern) { ZVImagePatternRelease(pattern); }
// Accepts none as a pattern and fails for it. The filter is reported after a successful lock
// alone.
bool ZVImageDrawingPatterns::Lock(ZVPatternRef pattern, const ZVGfxAffineTransform &device, ZVGfxImage *&r_image,
                                  ZVGfxAffineTransform &r_transform, ZVGfxFilterQuality &r_filter)
{
    if (pattern == nullptr || !ZVImagePatternLockForDrawing(pattern, device, r_image, r_transform))
        return false;
    r_filter = pattern->filter;
    return true;
}
void ZVImageDrawingPatterns::Unlock(ZVPatternRef pattern, ZVGfxImage *image) { ZVImagePatternUnlock(pattern, image); }

uint32_t ZVPatternCacheGetEntryCount()
{
    uint32_t count = 0;
    for (Entry *entry = s_entries; entry != nullptr; entry = entry->next)
        count++;
    return count;
}

// Drops the entries whatever their use counts are. A pattern retained elsewhere lives on until
// that reference goes, and a later Drop for it finds no entry and does nothing.
void ZVPatternCacheEmpty()
{
    while (s_entries != nullptr)
    {
        Entry *entry = s_entries;
        s_entries = entry->next;
        ZVImagePatternRelease(entry->pattern);
        delete entry;
    }
}
