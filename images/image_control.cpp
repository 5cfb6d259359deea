// The image control: construction and copying, its stack-file record, the transform from the
// representation's pixels to the rectangle, drawing through the drawing context, and frames.
//
// The record: the control's record, then the file name or the stored data (planes, or the data
// block with its optional repeat count), the mask, the data's own size when it differs from the
// rectangle, the hot spot, the angle when set, and the custom properties. The palette of the
// run-length forms travels as the object's colour table; the object's own colours and patterns
// travel meanwhile in the image's extended section. Every length read is checked against what
// the stream still holds before anything is allocated for it.
#include "images/image_control.h"

#include <cmath>
#include <cstring>
#include <new>

#include "objects/object_text.h"
#include "stacks/control_draw.h"
#include "foundation/foundation.h"
#include "display/display.h"
#include "graphics/drawing_context.h"
#include "system/settings.h"
#include "graphics/image_bitmap.h"
#include "images/image_density.h"
#include "images/image_pattern.h"
#include "images/image_rep.h"
#include "images/image_layer.h"
#include "images/image_content.h"
#include "images/image_transform.h"
#include "images/paint_editing.h"
#include "images/paint_magnifier.h"
#include "images/paint_surface.h"
#include "images/paint_tools.h"
#include "objects/dispatcher.h"
#include "objects/object_events.h"
#include "objects/object_appearance.h"
#include "objects/property_sets.h"
#include "objects/selection.h"
#include "objects/stack_file_stream.h"
#include "script/object_services.h"
#include "script/support.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "stacks/stack.h"
#include "stacks/redraw.h"
#include "stacks/stack_internal.h"

namespace
{
// Stands first in every image record: save writes it before the control's record, and load starts
// after it. ZVImagesInitialize registers the same value with NewImage, so the two uses must stay
// equal or written images cannot be read back.
constexpr uint8_t kTagImage = 14;
// LoadStoredData reads separate planes only when none of these bits is set and the colour count is
// 8 or less. The load method also tests them, so that data is read even when the record's colour
// table is empty.
constexpr uint32_t kStoredDataBits = uint32_t(kZVImageFlagWordForm) | uint32_t(kZVImageCompressionGIF) |
                                     uint32_t(kZVImageCompressionJPEG) | uint32_t(kZVImageCompressionPicture);
// Extended block bits.
constexpr uint32_t kExtendedColors = 0x10;
// The centre rectangle takes 8 bytes in the block: x, y, width and height at 16 bits each.
constexpr uint32_t kExtendedCentre = 0x100;
// Records older than version 2700 have no separate blend level, so save folds it into the ink byte
// as 228 minus the level, and load unfolds it. Level 30 is written as 198, which is 0x80 plus 70;
// load takes 100 - 70 and gets 30 again. Level 50 is written as the plain ink 18 instead.
constexpr uint8_t kInkBlend = 29;
constexpr uint8_t kInkBlendHalf = 18;
constexpr uint32_t kVersionBlendInk = 2700;
constexpr uint32_t kVersionCompact = 7000;
constexpr uint32_t kVersionLegacyPalette = 1400;
// Indexed by the number of palette colours, giving one low bit for each colour present: 3 colours
// give 7. PaletteAsColors caps the index at 7, so 7 colours or more all give 127.
constexpr uint16_t kPresenceBits[8] = {0, 1, 3, 7, 15, 31, 63, 127};
// The flag bits that say where the picture comes from; a new content clears them.
constexpr uint32_t kContentBits = uint32_t(kZVImageFlagWordForm) | uint32_t(kZVImageFlagHasFile) |
                                  uint32_t(kZVImageCompressionGIF) | uint32_t(kZVImageCompressionJPEG) |
                                  uint32_t(kZVImageFlagLegacyPalette) | uint32_t(kZVImageCompressionPicture);

// An x of -32768, the lowest 16-bit value, marks that no centre rectangle is set; the other three
// fields are not consulted.
bool HasCentre(const ZVImage *image) { return image->centre.x != -32768; }

// The transform built so far, then e.
ZVGfxAffineTransform Then(const ZVGfxAffineTransform &t, const ZVGfxAffineTransform &e)
{
    // The later step goes first in the concatenation. Swapping the arguments would apply e before
    // t and break every chain built with this helper.
    return ZVGfxTransformConcat(e, t);
}

// Mirrors about the middle of a w by h picture by moving the middle to the origin, scaling by -1
// on the chosen axes and moving back. With w = 10, x = 2 goes to -3, then 3, then 8, so the
// mirrored picture still covers 0 to 10.
ZVGfxAffineTransform FlipAbout(ZVGfxAffineTransform t, uint8_t flips, float w, float h)
{
    t = Then(t, ZVGfxTransformMakeTranslation(-w * 0.5f, -h * 0.5f));
    t = Then(t, ZVGfxTransformMakeScale((flips & kZVImageFlipHorizontal) ? -1.0f : 1.0f,
                                        (flips & kZVImageFlipVertical) ? -1.0f : 1.0f));
    return Then(t, ZVGfxTransformMakeTranslation(w * 0.5f, h * 0.5f));
}

// The lock is the one ZVImageGetDrawRep holds while it creates and retains the resampled view. A
// drawing that already retained the view keeps its own reference; the null makes the next suitable
// draw build a new one.
void DropResampled(ZVImage *image)
{
    ZVImageRepLock();
    ZVImageRepRelease(image->resampled);
    image->resampled = nullptr;
    ZVImageRepUnlock();
}

// ---- Colour table kept aside ----

void SetColorsAside(ZVImage *image)
{
    // The arrays are moved, not copied, so the object's own fields must be emptied here. Otherwise
    // the palette put in their place would overwrite the only pointers, or the same arrays would
    // be freed twice. The saveextended method writes the object's colours from the aside fields
    // while they are parked.
    image->aside_colors = image->colors;
    image->aside_names = image->colornames;
    image->aside_color_count = image->colorcount;
    image->aside_slotbits = image->slotbits;
    image->aside_patterns = image->patterns;
    image->aside_pattern_count = image->patterncount;
    image->colors = nullptr;
    image->colornames = nullptr;
    image->colorcount = image->slotbits = 0;
    image->patterns = nullptr;
    image->patterncount = 0;
}

// The names are released one by one before their array goes, and a table without names is
// accepted. The pointers and counts are cleared at the end, so calling this twice does no harm.
void FreeObjectColors(ZVObject *object)
{
    for (uint32_t i = 0; object->colornames != nullptr && i < object->colorcount; i++)
        ZVValueRelease(object->colornames[i]);
    ZVMemoryDeleteArray(object->colornames);
    ZVMemoryDeleteArray(object->colors);
    object->colors = nullptr;
    object->colornames = nullptr;
    object->colorcount = object->slotbits = 0;
}

// Undoes SetColorsAside. Whatever stands in the object's table meanwhile, normally the palette of
// the record, is freed first, and then the parked arrays move back. Clearing the aside fields
// keeps the destructor from restoring them a second time.
void RestoreColorsAside(ZVImage *image)
{
    FreeObjectColors(image);
    // The pattern array is freed only when it is not the very one about to be put back.
    if (image->patterns != image->aside_patterns)
        ZVMemoryDeleteArray(image->patterns);
    image->colors = image->aside_colors;
    image->colornames = image->aside_names;
    image->colorcount = image->aside_color_count;
    image->slotbits = image->aside_slotbits;
    image->patterns = image->aside_patterns;
    image->patterncount = image->aside_pattern_count;
    image->aside_colors = nullptr;
    image->aside_names = nullptr;
    image->aside_patterns = nullptr;
    image->aside_color_count = image->aside_slotbits = image->aside_pattern_count = 0;
}

// The record's palette as the object's colour table while the record is written.
bool PaletteAsColors(ZVImage *image, const ZVImageData *data)
{
    // SetColorsAside must have run before this, since the table's pointers are overwritten here.
    // Data without a palette, such as the word form, leaves the table empty and still succeeds.
    // After a failure the arrays made so far stay on the image, and RestoreColorsAside frees them.
    uint32_t count = data->colour_count;
    if (count == 0 || data->palette == nullptr)
        return true;
    if (!ZVMemoryNewArray(count, image->colors) || !ZVMemoryNewArray(count, image->colornames))
        return false;
    memcpy(image->colors, data->palette, size_t(count) * sizeof(ZVColor));
    image->colorcount = uint16_t(count);
    image->slotbits = kPresenceBits[count < 8 ? count : 7];
    return true;
}

// Returns the run-length record still owned by the representation, so it is valid only while that
// representation lives. The kind is tested before the cast; an image with no representation, or
// one of another kind, gives null.
ZVImageData *StoredRecord(ZVImage *image)
{
    if (image->rep == nullptr || image->rep->GetKind() != kZVImageRepKindCompressed)
        return nullptr;
    return static_cast<ZVCompressedImageRep *>(image->rep)->data;
}

// The counterpart of StoredRecord for pictures kept as the bytes of a file format. At most one of
// the two returns a pointer, because a representation has a single kind.
ZVEncodedImageRep *StoredBytes(ZVImage *image)
{
    if (image->rep == nullptr || image->rep->GetKind() != kZVImageRepKindEncoded)
        return nullptr;
    return static_cast<ZVEncodedImageRep *>(image->rep);
}

// ---- Reading helpers ----

// A length-prefixed block that must lie within what the stream still holds.
ZVIOStatus ReadBlock(ZVStreamHandle *stream, uint8_t *&r_bytes, uint32_t &r_length)
{
    // Cleared before anything can fail, so the caller can free the block's owner on any path
    // without touching an unset pointer.
    r_bytes = nullptr;
    ZVIOStatus status = ZVIOReadUInt32(r_length, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // An empty block is valid and leaves the pointer null. Planes without content and absent masks
    // are stored this way.
    if (r_length == 0)
        return kZVIOStatusNormal;
    uint64_t remaining;
    // A damaged length is refused before memory is asked for: a block claiming 4000000000 bytes
    // with 200 left ends here. When the stream cannot tell what remains, the read below has to
    // find the shortfall.
    if (ZVIOGetRemaining(stream, remaining) && r_length > remaining)
        return kZVIOStatusEOF;
    if (!ZVMemoryAllocate(r_length, r_bytes))
        return kZVIOStatusError;
    status = ZVIORead(r_bytes, r_length, stream);
    if (status != kZVIOStatusNormal)
    {
        // A short read gives no partial block. The length keeps the value that was read, so
        // callers must look at the status before they use it.
        ZVMemoryDeallocate(r_bytes);
        r_bytes = nullptr;
    }
    return status;
}

// Writes what ReadBlock reads. With length 0 only the count goes out, which is why a null pointer
// is accepted then.
ZVIOStatus WriteBlock(const uint8_t *bytes, uint32_t length, ZVStreamHandle *stream)
{
    ZVIOStatus status = ZVIOWriteUInt32(length, stream);
    if (status == kZVIOStatusNormal && length != 0)
        status = ZVIOWrite(bytes, 1, length, stream);
    return status;
}

// Builds a data record from the stream and installs it as the image's representation.
// ZVControlLoad must have run already: the flags choose the layout, the colour table gives the
// palette and the plane count, and the rectangle gives the default size.
ZVIOStatus LoadStoredData(ZVImage *image, ZVStreamHandle *stream, uint32_t version)
{
    uint32_t compression = image->flags & kZVImageFlagCompressionMask;
    ZVImageData *data;
    if (!ZVImageDataCreate(compression, data))
        return kZVIOStatusError;
    ZVIOStatus status = kZVIOStatusNormal;
    uint32_t count = image->colorcount;
    // With 8 colours or fewer and no data bit, each colour has its own block, so 4 colours mean
    // four blocks in a row. Everything else is a single block.
    bool planes = count <= 8 && (image->flags & kStoredDataBits) == 0;
    if (planes)
    {
        data->colour_count = count;
        if (!ZVMemoryNewArray(count, data->planes) || !ZVMemoryNewArray(count, data->plane_lengths))
            status = kZVIOStatusError;
        for (uint32_t i = 0; status == kZVIOStatusNormal && i < count; i++)
            status = ReadBlock(stream, data->planes[i], data->plane_lengths[i]);
    }
    else
    {
        // A repeat count of -1 means without end, since ZVImageAdvanceFrame counts down only
        // positive values. It stays in force unless the record carries its own count.
        image->repeat_count = -1;
        if ((image->flags & kZVImageFlagRepeatCount) != 0)
            status = ZVIOReadInt16(image->repeat_count, stream);
        if (status == kZVIOStatusNormal)
            status = ReadBlock(stream, data->data, data->data_length);
        // A 16- or 256-entry table of this version that holds no black entry marks the image with
        // the legacy palette flag. This happens before the flags are saved below, so the mark
        // outlives the installation, which clears that bit.
        if (version == kVersionLegacyPalette && (count == 16 || count == 256))
        {
            bool black = false;
            for (uint32_t i = 0; i < count; i++)
                black |= image->colors[i].red == 0 && image->colors[i].green == 0 && image->colors[i].blue == 0;
            if (!black)
                image->flags |= kZVImageFlagLegacyPalette;
        }
        // Left at 0, the colour count tells ZVImageInstallCompressed that the run-length data is
        // in word form. It is therefore set only when the record's flags say otherwise.
        if (compression == kZVImageCompressionRLE && count != 0 && (image->flags & kZVImageFlagWordForm) == 0)
            data->colour_count = count;
    }
    if (status == kZVIOStatusNormal && compression == kZVImageCompressionRLE && data->colour_count != 0)
    {
        // The palette has to be a copy, because load frees the object's colour table as soon as
        // this function returns.
        if (!ZVMemoryAllocateCopy(image->colors, size_t(count) * sizeof(ZVColor), data->palette))
            status = kZVIOStatusError;
    }
    // The mask block is present in both layouts and has length 0 when there is no mask, so it is
    // read without testing a flag.
    if (status == kZVIOStatusNormal)
        status = ReadBlock(stream, data->mask, data->mask_length);
    // The data is taken to have the rectangle's size unless the size bit is set, in which case two
    // 16-bit numbers follow. SaveStoredData leaves them out when the bit is clear.
    data->width = image->rect.width;
    data->height = image->rect.height;
    if (status == kZVIOStatusNormal && (image->flags & kZVImageFlagDataSize) != 0)
    {
        uint16_t w = 0, h = 0;
        status = ZVIOReadUInt16(w, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOReadUInt16(h, stream);
        data->width = w, data->height = h;
    }
    // The record's flags stay as they were read.
    uint32_t read_flags = image->flags;
    // Installing takes the record over and leaves the pointer null, even when it fails. The free
    // below therefore has work only when reading stopped before this point.
    if (status == kZVIOStatusNormal && !ZVImageInstallCompressed(image, data))
        status = kZVIOStatusError;
    // ZVImageInstallCompressed replaces the content bits with those it derives from the data,
    // which would lose the legacy palette mark.
    image->flags = read_flags;
    ZVImageDataFree(data);
    return status;
}

// Writes the parts in the order LoadStoredData reads them: planes or one block, mask, size. The
// image's flags must already hold the result of StoredDataFlags, because the repeat count and the
// size are written by those bits and the reader looks for them by the same bits.
ZVIOStatus SaveStoredData(ZVImage *image, ZVStreamHandle *stream)
{
    ZVIOStatus status = kZVIOStatusNormal;
    const ZVImageData *data = StoredRecord(image);
    ZVEncodedImageRep *encoded = StoredBytes(image);
    uint32_t width = image->rect.width, height = image->rect.height;
    // Word form (0 colours) and tables of more than 8 colours go to the single block below,
    // matching the reader's choice of layout.
    if (data != nullptr && data->colour_count >= 1 && data->colour_count <= 8)
    {
        // Without planes an empty block is still written for each colour, because the reader
        // expects as many blocks as the table has entries.
        for (uint32_t i = 0; status == kZVIOStatusNormal && i < data->colour_count; i++)
            status = WriteBlock(data->planes != nullptr ? data->planes[i] : nullptr,
                                data->planes != nullptr ? data->plane_lengths[i] : 0, stream);
    }
    else if (data != nullptr || encoded != nullptr)
    {
        if ((image->flags & kZVImageFlagRepeatCount) != 0)
            status = ZVIOWriteInt16(image->repeat_count, stream);
        if (status == kZVIOStatusNormal)
            status = data != nullptr ? WriteBlock(data->data, data->data_length, stream)
                                     : WriteBlock(encoded->bytes, encoded->length, stream);
    }
    // Encoded bytes have no separate mask, but the empty block must be written or the reader would
    // take the next field for its length.
    if (status == kZVIOStatusNormal)
        status = data != nullptr ? WriteBlock(data->mask, data->mask_length, stream) : WriteBlock(nullptr, 0, stream);
    if (data != nullptr)
        width = data->width, height = data->height;
    else if (encoded != nullptr)
        encoded->GetGeometry(width, height);
    if (status == kZVIOStatusNormal && (image->flags & kZVImageFlagDataSize) != 0)
    {
        status = ZVIOWriteUInt16(uint16_t(width), stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt16(uint16_t(height), stream);
    }
    return status;
}

// The flag bits that say what stored data the record carries.
uint32_t StoredDataFlags(ZVImage *image)
{
    // Derives the bits from the representation the image has now, so stale flags cannot describe
    // data of another kind. An image with neither sort of stored data gets 0.
    const ZVImageData *data = StoredRecord(image);
    uint32_t width = 0, height = 0;
    uint32_t bits = 0;
    if (data != nullptr)
    {
        bits = data->colour_count == 0 ? uint32_t(kZVImageFlagWordForm) : 0u;
        width = data->width, height = data->height;
    }
    else if (ZVEncodedImageRep *encoded = StoredBytes(image))
    {
        bits = encoded->GetCompression();
        // Bytes of a format with no flag of its own are kept as PNG would be named; the reader
        // identifies the format from the bytes, not from the flag.
        if (bits == 0)
            bits = kZVImageCompressionPNG;
        encoded->GetGeometry(width, height);
    }
    else
        return 0;
    // The data's own size is recorded only when it differs. A 100 by 80 picture shown at 200 by
    // 160 gets the bit, and four more bytes in the record; shown at 100 by 80 it gets neither, and
    // the reader takes the rectangle.
    if (width != image->rect.width || height != image->rect.height)
        bits |= kZVImageFlagDataSize;
    return bits;
}
} // namespace

// ---- Construction ----

ZVImage::ZVImage()
{
    // An image starts with the border and traversal bits off, whatever ZVControl's constructor
    // set.
    flags &= ~uint32_t(kZVObjectFlagShowBorder | kZVObjectFlagTraversalOn);
}

// The copy shares the source's representation by a retained reference, so no pixels are
// duplicated, unless the source is being painted. The resampled view and the transform are not
// taken over; the copy works them out when it is drawn.
ZVImage::ZVImage(const ZVImage &source) : ZVControl(source)
{
    hot_x = source.hot_x, hot_y = source.hot_y;
    // A copy of an image being painted holds the selection, or the whole surface, as data.
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(const_cast<ZVImage *>(&source));
    ZVImageBitmap *painted = nullptr;
    if (surface == nullptr)
        rep = ZVImageRepRetain(source.rep);
    else if (ZVImagePaintGetSelectionBitmap(surface, painted))
    {
        ZVImageData *data = nullptr;
        if (ZVImageCompressBitmap(painted, (source.flags & kZVImageFlagDontDither) == 0, data))
        {
            // This clears the content bits and the file name, so it has to come before the name is
            // taken from the source below.
            ZVImageInstallCompressed(this, data);
            ZVImageDataFree(data);
        }
        // When only a selection was copied, the source's hot spot would refer to a larger picture,
        // so the middle of the selection is used: 40 by 30 pixels give 20, 15.
        if (ZVImagePaintHasSelection(surface))
            hot_x = int16_t(painted->width / 2), hot_y = int16_t(painted->height / 2);
        ZVImageBitmapFree(painted);
    }
    filename = source.filename != nullptr ? ZVValueRetain(source.filename) : nullptr;
    angle = source.angle;
    repeat_count = source.repeat_count;
    resize_quality = source.resize_quality;
    centre = source.centre;
}

ZVImage::~ZVImage()
{
    // The paint surface and the global paint state hold bare pointers to the image. Each is
    // cleared first, so that none of them is followed after the image is gone.
    if (ZVImagePaintSurface *surface = ZVImageGetPaintSurface(this))
        surface->image = nullptr;
    if (ZVPaintState.selection_image == this)
        ZVPaintState.selection_image = nullptr;
    if (ZVPaintState.pressed_image == this)
        ZVPaintState.pressed_image = nullptr;
    ZVImageForgetMagnifier(this);
    // Closes every open still counted, which also cancels the pending animation message and ends
    // painting. The loop ends because each close lowers the count by one.
    while (rep_open_count > 0)
        ZVImageRepClose(this);
    // Users are told of the deletion while the representation is still there, before the
    // references below are given up.
    ZVImageNotifyUsers(this, true);
    ZVImageRepRelease(resampled);
    ZVImageRepRelease(rep);
    ZVValueRelease(filename);
    if (aside_colors != nullptr || aside_patterns != nullptr)
    {
        // A record that failed after its extended block leaves its colours aside. Once the image
        // was destroyed, the object's part frees nothing more: they go here.
        RestoreColorsAside(this);
        if (destroyed)
        {
            FreeObjectColors(this);
            ZVMemoryDeleteArray(patterns);
            patterns = nullptr;
            patterncount = 0;
        }
    }
}

ZVObjectType ZVImage::gettype() { return kZVObjectTypeImage; }
bool ZVImage::getchunktext(ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_text)
{
    // The text is binary: it goes out as the data the image shares, which text would copy.
    return ZVObjectGetTextPropertyValue(this, ctxt, part, r_text);
}
bool ZVImage::putchunktext(ZVExecContext &ctxt, uint32_t part, ZVStringRef text, int32_t start, int32_t finish)
{
    return ZVObjectPutTextProperty(this, ctxt, part, text, start, finish);
}
const char *ZVImage::gettypename() { return "image"; }

ZVControl *ZVImage::clone(bool attach, int16_t placement, bool invisible)
{
    // Pending paint has to reach the image before the copy is made, or the copy would show the
    // older picture.
    ZVImageFlushPainting(this);
    ZVImage *copy = new ZVImage(*this);
    // The copy must not carry the source's id. Without attach it is returned with no parent given
    // to it here.
    copy->id = 0;
    if (attach)
        ZVControlAttachToParent(copy, placement, invisible);
    return copy;
}

// ---- Record ----

uint32_t ZVImage::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    // Painting ends first, so that the representation written below contains the painted pixels.
    ZVImageEndPainting(this);
    uint32_t version = ZVStackFileVersion;
    uint32_t saved_flags = flags;
    uint8_t saved_ink = ink;
    bool has_file = !ZVStringIsEmpty(filename);
    // The bits that describe the content are cleared and worked out again from the current state,
    // since the reader chooses the record's layout by them. A bit left over from an earlier
    // picture would make it look for fields that are not written.
    flags &= ~uint32_t(kZVImageFlagHasFile | kStoredDataBits | kZVImageFlagCompressionMask | kZVImageFlagDataSize |
                       kZVImageFlagAngle);
    // A file image writes no data and none of the stored data's bits.
    if (has_file)
        flags = (flags & ~kZVImageFlagLegacyPalette) | kZVImageFlagHasFile;
    else
        flags |= StoredDataFlags(this);
    if (angle != 0)
        flags |= kZVImageFlagAngle;
    uint32_t written_flags = flags;
    if (version < kVersionBlendInk && ink == kInkBlend)
        ink = blendlevel == 50 ? kInkBlendHalf : uint8_t(228 - blendlevel);
    // The palette of run-length data is the record's colour table; the object's own colours
    // and patterns go to the extended section meanwhile.
    ZVImageData *data = has_file ? nullptr : StoredRecord(this);
    bool has_data = !has_file && (data != nullptr || StoredBytes(this) != nullptr);
    bool aside = colorcount != 0 || patterncount != 0 || data != nullptr;
    // Needed even when the object has no colours of its own, if there is run-length data: its
    // palette is about to take the place of the colour table.
    if (aside)
        SetColorsAside(this);
    ZVIOStatus status = kZVIOStatusNormal;
    if (data != nullptr && !PaletteAsColors(this, data))
        status = kZVIOStatusError;
    // The extended section is asked for as soon as one of its values differs from the default. The
    // parked colours and patterns count as well, because that section is their only place in the
    // record.
    bool extended = force_extended || resize_quality != 0 || aside_color_count != 0 || aside_pattern_count != 0 ||
                    HasCentre(this);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt8(kTagImage, stream);
    // The colour table written here is the palette, while saveextended reads the aside fields.
    // Both must therefore stay as they are until this call returns.
    if (status == kZVIOStatusNormal)
        status = ZVControlSave(this, stream, part_id, extended);
    // The steps above record a failure in the status instead of returning, so the object's colours
    // and the ink come back on every path.
    if (aside)
        RestoreColorsAside(this);
    ink = saved_ink;
    if (status == kZVIOStatusNormal && has_file)
        status = ZVIOWriteStringRefNew(filename, stream, version >= kVersionCompact);
    else if (status == kZVIOStatusNormal && has_data)
        status = SaveStoredData(this, stream);
    // The file image's cleared bits come back; the data's size bit stays as written.
    flags = has_file ? written_flags | (saved_flags & kZVImageFlagLegacyPalette) : written_flags;
    // The hot spot is signed but written as its 16-bit pattern: -1 goes out as 65535, and load
    // turns it back into -1.
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(uint16_t(hot_x), stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(uint16_t(hot_y), stream);
    if (status == kZVIOStatusNormal && angle != 0)
        status = ZVIOWriteUInt16(angle, stream);
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    return status;
}

// Writes the resize quality, a tagged block with the parked colours and the centre rectangle, and
// then the object's own extended data. The tag holds the block's length, so that length has to be
// known before the first field goes out.
uint32_t ZVImage::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    ZVObjectOutputStream *output = static_cast<ZVObjectOutputStream *>(stream);
    bool compact = ZVStackFileVersion >= kVersionCompact;
    uint32_t block_flags = 0, length = 0;
    if (aside_color_count != 0 || aside_pattern_count != 0)
    {
        block_flags |= kExtendedColors;
        // Must equal exactly what the writes below produce, because loadextended cuts the block
        // out by this number. Two colours and one pattern take 2 + 2 + 12 + 2 + 4 = 22 bytes, and
        // the names are added one by one.
        length += 2 + 2 + 6 * aside_color_count + 2 + 4 * aside_pattern_count;
        for (uint32_t i = 0; i < aside_color_count; i++)
            length += ZVObjectStreamStringSize(aside_names != nullptr ? aside_names[i] : nullptr, compact);
    }
    if (HasCentre(this))
        block_flags |= kExtendedCentre, length += 8;
    ZVIOStatus status = ZVObjectOutputStreamWriteU8(output, resize_quality);
    if (status == kZVIOStatusNormal)
        status = ZVObjectOutputStreamWriteTag(output, block_flags, length);
    if ((block_flags & kExtendedColors) != 0)
    {
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteU16(output, aside_color_count);
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteU16(output, aside_slotbits);
        for (uint32_t i = 0; status == kZVIOStatusNormal && i < aside_color_count; i++)
        {
            status = ZVObjectOutputStreamWriteU16(output, aside_colors[i].red);
            if (status == kZVIOStatusNormal)
                status = ZVObjectOutputStreamWriteU16(output, aside_colors[i].green);
            if (status == kZVIOStatusNormal)
                status = ZVObjectOutputStreamWriteU16(output, aside_colors[i].blue);
        }
        // All colours come first and all names after them, in two passes; the reader has the same
        // two loops. A slot without a name still writes a string, so the number of names equals
        // the number of colours.
        for (uint32_t i = 0; status == kZVIOStatusNormal && i < aside_color_count; i++)
            status = ZVObjectOutputStreamWriteStringRef(output, aside_names != nullptr ? aside_names[i] : nullptr,
                                                        compact);
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteU16(output, aside_pattern_count);
        // Of a pattern only the id is stored.
        for (uint32_t i = 0; status == kZVIOStatusNormal && i < aside_pattern_count; i++)
            status = ZVObjectOutputStreamWriteU32(output, aside_patterns[i].id);
    }
    if (status == kZVIOStatusNormal && (block_flags & kExtendedCentre) != 0)
    {
        status = ZVObjectOutputStreamWriteU16(output, uint16_t(centre.x));
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteU16(output, uint16_t(centre.y));
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteU16(output, centre.width);
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteU16(output, centre.height);
    }
    if (status == kZVIOStatusNormal)
        status = ZVObjectSaveExtended(this, stream, part_id);
    return status;
}

namespace
{
// The set-aside colours and patterns of the extended block.
ZVIOStatus ReadAsideColors(ZVImage *image, ZVObjectInputStream *input, bool compact)
{
    // Reads what saveextended wrote into the aside fields; load later moves them to the object.
    // After a failure the arrays stay there, where load or the destructor frees them.
    uint16_t count = 0, bits = 0, patterns = 0;
    ZVIOStatus status = ZVObjectInputStreamReadU16(input, count);
    if (status == kZVIOStatusNormal)
        status = ZVObjectInputStreamReadU16(input, bits);
    if (status != kZVIOStatusNormal)
        return status;
    // The counts come from the file, so they are held to the number of colour slots before they
    // size an allocation. The pattern count below gets the same test.
    if (count > kZVColorSlotCount)
        return kZVIOStatusError;
    image->aside_slotbits = bits;
    if (count != 0)
    {
        if (!ZVMemoryNewArray(count, image->aside_colors) || !ZVMemoryNewArray(count, image->aside_names))
            return kZVIOStatusError;
        // Set only once both arrays exist, because FreeObjectColors later walks the names by this
        // count.
        image->aside_color_count = count;
    }
    for (uint32_t i = 0; status == kZVIOStatusNormal && i < count; i++)
    {
        status = ZVObjectInputStreamReadU16(input, image->aside_colors[i].red);
        if (status == kZVIOStatusNormal)
            status = ZVObjectInputStreamReadU16(input, image->aside_colors[i].green);
        if (status == kZVIOStatusNormal)
            status = ZVObjectInputStreamReadU16(input, image->aside_colors[i].blue);
    }
    for (uint32_t i = 0; status == kZVIOStatusNormal && i < count; i++)
    {
        ZVStringRef name = nullptr;
        status = ZVObjectInputStreamReadStringRef(input, name, compact);
        // An empty name is kept as null, the same as a slot that has no name.
        if (name != nullptr && ZVStringIsEmpty(name))
            ZVValueRelease(name), name = nullptr;
        image->aside_names[i] = name;
    }
    if (status == kZVIOStatusNormal)
        status = ZVObjectInputStreamReadU16(input, patterns);
    if (status != kZVIOStatusNormal)
        return status;
    if (patterns > kZVColorSlotCount)
        return kZVIOStatusError;
    if (patterns != 0)
    {
        if (!ZVMemoryNewArray(patterns, image->aside_patterns))
            return kZVIOStatusError;
        image->aside_pattern_count = patterns;
    }
    for (uint32_t i = 0; status == kZVIOStatusNormal && i < patterns; i++)
        status = ZVObjectInputStreamReadU32(input, image->aside_patterns[i].id);
    return status;
}
} // namespace

// The length is what the record says its extended section holds, and the section may end after any
// part: nothing at all, the quality byte alone, or the block without object data behind it. What
// is absent keeps its current value.
uint32_t ZVImage::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    ZVObjectInputStream *input = static_cast<ZVObjectInputStream *>(stream);
    if (length == 0)
        return kZVIOStatusNormal;
    ZVIOStatus status = ZVObjectInputStreamReadU8(input, resize_quality);
    if (status != kZVIOStatusNormal)
        return status;
    // An unknown quality is no reason to refuse the stack; it becomes the normal one.
    if (resize_quality > kZVImageResizeBest)
        resize_quality = kZVImageResizeNormal;
    length -= 1;
    if (length == 0)
        return kZVIOStatusNormal;
    uint32_t block_flags = 0, section = 0, header = 0;
    status = ZVObjectInputStreamReadTag(input, block_flags, section, header);
    if (status != kZVIOStatusNormal)
        return status;
    // The sum is taken in 64 bits because both numbers come from the file. A section of 0xFFFFFFFF
    // with a header of 8 would wrap to 7 in 32 bits and pass the test.
    if (uint64_t(section) + header > length)
        return kZVIOStatusEOF;
    // The block is parsed from its own bytes, so no field reads past its length.
    uint8_t *bytes = nullptr;
    if (!ZVMemoryAllocate(section > 0 ? section : 1, bytes))
        return kZVIOStatusError;
    // The whole block is consumed at once, so block content that no flag bit below accounts for is
    // passed over, and the stream stands at the object's data whatever the fields hold.
    status = ZVObjectInputStreamRead(input, bytes, section);
    ZVStreamHandle *block = status == kZVIOStatusNormal ? ZVMemoryStreamCreate(bytes, section) : nullptr;
    ZVObjectInputStream *fields = nullptr;
    if (status == kZVIOStatusNormal && (block == nullptr || !ZVObjectInputStreamConstruct(block, section, fields)))
        status = kZVIOStatusError;
    if (status == kZVIOStatusNormal && (block_flags & kExtendedColors) != 0)
        status = ReadAsideColors(this, fields, version >= kVersionCompact);
    if (status == kZVIOStatusNormal && (block_flags & kExtendedCentre) != 0)
    {
        uint16_t w = 0, h = 0;
        status = ZVObjectInputStreamReadS16(fields, centre.x);
        if (status == kZVIOStatusNormal)
            status = ZVObjectInputStreamReadS16(fields, centre.y);
        if (status == kZVIOStatusNormal)
            status = ZVObjectInputStreamReadU16(fields, w);
        if (status == kZVIOStatusNormal)
            status = ZVObjectInputStreamReadU16(fields, h);
        centre.width = w, centre.height = h;
    }
    // Taken down from the top: the field reader uses the stream, and the stream reads the bytes,
    // so the bytes go last.
    delete fields;
    if (block != nullptr)
        ZVStreamRelease(block);
    ZVMemoryDeallocate(bytes);
    // Running out inside the block means that its fields disagree with its length. That is a
    // damaged record, so it is reported as an error and not as the end of the file.
    if (status != kZVIOStatusNormal)
        return status == kZVIOStatusEOF ? kZVIOStatusError : status;
    // What is left belongs to the object. With 100 bytes in all, the quality byte leaves 99; a
    // header of 4 and a section of 30 leave 65 for ZVObjectLoadExtended.
    uint32_t rest = length - header - section;
    return rest == 0 ? kZVIOStatusNormal : ZVObjectLoadExtended(this, stream, version, rest);
}

// Reads the parts in the order save writes them. The status is carried along and not acted on at
// once after the stored data, so that the parked colours are put in place even when the data could
// not be read.
uint32_t ZVImage::load(ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVControlLoad(this, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    // In the older records a set high bit marks a folded blend level; other inks keep their value.
    // The numbers are worked through at kInkBlend.
    if (version < kVersionBlendInk && (ink & 0x80) != 0)
    {
        blendlevel = uint8_t(100 - (ink & 0x7f));
        ink = kInkBlend;
    }
    if ((flags & kZVImageFlagHasFile) != 0)
    {
        ZVStringRef name = nullptr;
        status = ZVIOReadStringRefNew(name, stream, version >= kVersionCompact);
        if (status != kZVIOStatusNormal)
            return status;
        // A file that is not there is no error: the image keeps the name and its flags.
        uint32_t read_flags = flags;
        // ZVImageSetFileName looks the file up, takes its own reference to the name and rewrites
        // the content bits. That is why the flags are saved around it and the name is released
        // after it.
        ZVImageSetFileName(this, name);
        flags = read_flags;
        ZVValueRelease(name);
    }
    else if (colorcount != 0 || (flags & kStoredDataBits) != 0)
        status = LoadStoredData(this, stream, version);
    // The colour table was the palette (or empty); the object's own colours and patterns came in
    // the extended block.
    FreeObjectColors(this);
    ZVMemoryDeleteArray(patterns);
    // The arrays move from the aside fields to the object. Clearing the aside pointers afterwards
    // leaves them with one owner.
    colors = aside_colors, colornames = aside_names;
    colorcount = aside_color_count, slotbits = aside_slotbits;
    patterns = aside_patterns, patterncount = aside_pattern_count;
    aside_colors = nullptr, aside_names = nullptr, aside_patterns = nullptr;
    aside_color_count = aside_slotbits = aside_pattern_count = 0;
    if (status != kZVIOStatusNormal)
        return status;
    uint16_t x = 0, y = 0;
    status = ZVIOReadUInt16(x, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt16(y, stream);
    hot_x = int16_t(x), hot_y = int16_t(y);
    if (status == kZVIOStatusNormal && (flags & kZVImageFlagAngle) != 0)
    {
        status = ZVIOReadUInt16(angle, stream);
        // Keeps the angle from 0 to 359 whatever the file says: 450 becomes 90.
        angle %= 360;
    }
    if (status == kZVIOStatusNormal)
        status = ZVObjectLoadPropSets(this, stream, version);
    return status;
}

// ---- Open and close ----

void ZVImage::open()
{
    ZVControl::open();
    // Only the first open counts, and only for images that are to be buffered.
    if (opened == 1 && (ZVBufferHiddenImages || (flags & kZVImageFlagAlwaysBuffer) != 0))
        ZVImageRepOpen(this);
}

void ZVImage::close()
{
    // The editing steps come before the representation is closed and before ZVControl::close,
    // since they still write into an open image: first the floating selection, then the magnifier,
    // then the paint not yet stored.
    if (ZVImagePaintHasSelection(ZVImageGetPaintSurface(this)))
        ZVImageFinishEditing(this);
    if (ZVImageIsMagnified(this))
        ZVImageCloseMagnifier(this, true);
    ZVImageFlushPainting(this);
    if (opened == 1 && rep_open_count != 0)
        ZVImageRepClose(this);
    ZVControl::close();
}

void ZVImageRepOpen(ZVImage *image)
{
    // The first open fits the rectangle to the picture and works out the transform; later ones
    // only raise the count. A representation whose size cannot be read leaves the rectangle as it
    // was.
    if (image->rep_open_count == 0 && image->rep != nullptr)
    {
        uint32_t w, h;
        if (image->rep->GetGeometry(w, h))
        {
            ZVImageFitToRep(image);
            ZVImageUpdateTransform(image);
        }
    }
    image->rep_open_count++;
}

void ZVImageRepClose(ZVImage *image)
{
    // A close without an open is accepted, and VisibilityChanged relies on it: it closes a hidden
    // image without asking whether it was open.
    if (image->rep_open_count == 0)
        return;
    // The pending animation message is cancelled on each close of an open image, not just on the
    // last one.
    if (image->opened != 0)
        ZVTheDisplayHost.Get().CancelMessage(image, ZVNameLookupCString("internal"));
    if (image->opened != 0 && ZVImageIsEditing(image))
    {
        ZVImageEndPainting(image);
        image->state &= ~uint32_t(0x400000);
    }
    image->rep_open_count--;
}

// ---- Representation ----

void ZVImageSetRep(ZVImage *image, ZVImageRep *rep)
{
    // Setting the same representation again changes nothing and notifies nobody. Otherwise the new
    // one is retained before the old one is released, and the caller still has its own reference
    // to give up.
    if (rep == image->rep)
        return;
    ZVImageRepRetain(rep);
    ZVImageRepRelease(image->rep);
    image->rep = rep;
    // The transform was made for the old picture's size, so it is dropped until
    // ZVImageUpdateTransform runs again.
    image->has_transform = false;
    DropResampled(image);
    // Passing the current index back through the setter fits it to the new picture: frame 9
    // becomes 3 when there are 4 frames, and 0 when there is one.
    if (image->current_frame != 0)
        ZVImageSetCurrentFrame(image, image->current_frame);
    ZVImageNotifyUsers(image, false);
}

// Registers an object to be told of changes, once. The walk also removes listeners whose object is
// gone, and a listener the object already has is unlinked and put at the front instead of being
// doubled.
void ZVImageAddUser(ZVImage *image, ZVObject *object)
{
    ZVObjectListener *node = image->users, *found = nullptr;
    while (node != nullptr)
    {
        // Taken before the node can be unlinked and deleted.
        ZVObjectListener *following = ZVObjectListenerGetNext(node);
        ZVObject *user = ZVObjectListenerGetObject(node);
        if (user == nullptr || user == object)
        {
            ZVObjectListenerUnlink(node, image->users);
            if (user == nullptr)
            {
                ZVObjectListenerRelease(node);
                delete node;
            }
            else
                found = node;
        }
        node = following;
    }
    if (found == nullptr)
    {
        found = new (std::nothrow) ZVObjectListener;
        // Without memory for a listener the object is simply not registered, and the caller is not
        // told.
        if (found == nullptr)
            return;
        ZVObjectListenerInit(found, object);
    }
    ZVObjectListenerPush(found, image->users);
}

void ZVImageNotifyUsers(ZVImage *image, bool deleting)
{
    if (image->users != nullptr)
        ZVObjectListenersNotify(image, image->users, deleting);
}

// Falls back to the rectangle when there is no representation or its size cannot be read. Callers
// that compare the two sizes then find them equal and apply no scaling.
void ZVImageGetNaturalSize(ZVImage *image, uint32_t &r_width, uint32_t &r_height)
{
    if (image->rep == nullptr || !image->rep->GetGeometry(r_width, r_height))
    {
        r_width = image->rect.width;
        r_height = image->rect.height;
    }
}

namespace
{
// The image shows the representation of stored data of the compression bits.
void InstallStored(ZVImage *image, ZVImageRep *rep, uint32_t compression, bool word_form)
{
    // ZVImageSetRep takes its own reference, so the one handed in is released here; callers must
    // not use it afterwards. The file name goes too, because an image shows either a file or
    // stored data.
    ZVImageSetRep(image, rep);
    ZVImageRepRelease(rep);
    image->flags &= ~kContentBits;
    image->flags |= compression;
    if (word_form)
        image->flags |= kZVImageFlagWordForm;
    ZVValueRelease(image->filename);
    image->filename = nullptr;
}
} // namespace

// Takes the record over in every case: the caller's pointer is null on return, even after a
// failure. A null record or an unknown compression returns false and leaves the image as it was.
bool ZVImageInstallCompressed(ZVImage *image, ZVImageData *&x_data)
{
    ZVImageData *data = x_data;
    x_data = nullptr;
    if (data == nullptr)
        return false;
    uint32_t compression = data->compression;
    // Worked out before the representation is made, since the record may no longer be there
    // afterwards.
    bool word_form = compression == kZVImageCompressionRLE && data->colour_count == 0;
    ZVImageRep *rep = nullptr;
    bool made;
    switch (compression)
    {
    case kZVImageCompressionRLE: made = ZVImageRepCreateCompressed(data, rep); break;
    case kZVImageCompressionGIF:
    case kZVImageCompressionJPEG:
    case kZVImageCompressionPNG:
    case kZVImageCompressionPicture: made = ZVImageRepCreateEncodedTaking(data->data, data->data_length, rep); break;
    default: made = false; break;
    }
    // Frees whatever of the record the representation did not take over.
    ZVImageDataFree(data);
    if (!made)
        return false;
    InstallStored(image, rep, compression, word_form);
    return true;
}

// The bytes are shared with the caller's data value. When no representation can be made, the image
// stays unchanged.
bool ZVImageInstallEncodedData(ZVImage *image, uint32_t compression, ZVDataRef bytes)
{
    ZVImageRep *rep = nullptr;
    if (!ZVImageRepCreateEncodedSharing(bytes, rep))
        return false;
    InstallStored(image, rep, compression, false);
    return true;
}

bool ZVImageSetFileName(ZVImage *image, ZVStringRef name)
{
    // A name that finds no picture is kept: the image draws its placeholder.
    ZVImageRep *rep = nullptr;
    bool found = true;
    // The stack is passed along for the lookup when the image has an owner; an image without one
    // is looked up with no stack.
    if (!ZVStringIsEmpty(name))
        found = ZVImageRepFindForName(name, image->owner != nullptr ? image->getstack() : nullptr, rep) &&
                rep != nullptr;
    ZVValueRelease(image->filename);
    image->filename = ZVStringIsEmpty(name) ? nullptr : ZVValueRetain(name);
    image->flags &= ~kContentBits;
    if (image->filename != nullptr)
        image->flags |= kZVImageFlagHasFile;
    // A null representation is set as well, so a name that is not found removes the old picture.
    // The result tells the caller about it, but the name and the file flag are already in place.
    ZVImageSetRep(image, rep);
    ZVImageRepRelease(rep);
    return found;
}

// ---- Transform ----

void ZVImageSetRotation(ZVImage *image, int32_t angle)
{
    // Builds the transform from the picture's pixels to the rectangle: the middle to the origin,
    // then the turn, the flips, and the middle of the turned bounds. With lockLoc the result is
    // scaled into the rectangle; without it the rectangle takes the turned size.
    uint32_t w, h;
    ZVImageGetNaturalSize(image, w, h);
    bool lockloc = (image->flags & kZVObjectFlagLockLocation) != 0;
    uint32_t new_width = w, new_height = h;
    if (angle != 0 || (lockloc && (w != image->rect.width || h != image->rect.height)) || image->flips != 0)
    {
        int32_t rotated_w, rotated_h;
        ZVImageRotatedSize(w, h, angle, rotated_w, rotated_h);
        ZVGfxAffineTransform t = ZVGfxTransformMakeTranslation(-float(w) * 0.5f, -float(h) * 0.5f);
        // The angle is negated because y grows downwards: 90 gives c = 0 and s = -1, which turns
        // the picture counter-clockwise on the screen.
        double r = double(float(-angle * 3.141592653589793 / 180.0));
        float c = float(cos(r)), s = float(sin(r));
        t = Then(t, ZVGfxAffineTransform{c, s, -s, c, 0, 0});
        if (image->flips != 0)
            t = Then(t, ZVGfxTransformMakeScale((image->flips & kZVImageFlipHorizontal) ? -1.0f : 1.0f,
                                                (image->flips & kZVImageFlipVertical) ? -1.0f : 1.0f));
        t = Then(t, ZVGfxTransformMakeTranslation(float(rotated_w) * 0.5f, float(rotated_h) * 0.5f));
        new_width = uint32_t(rotated_w), new_height = uint32_t(rotated_h);
        // With lockLoc the new size is the rectangle's own, so the resizing step below finds
        // nothing to do.
        if (lockloc)
        {
            t = Then(t, ZVGfxTransformMakeScale(float(image->rect.width) / float(rotated_w),
                                                float(image->rect.height) / float(rotated_h)));
            new_width = image->rect.width, new_height = image->rect.height;
        }
        image->transform = t;
        image->has_transform = true;
    }
    else
        image->has_transform = false;
    if (new_width != image->rect.width || new_height != image->rect.height)
    {
        // The middle stays where it was. A rectangle at x = 10 that goes from 100 wide to 50 moves
        // to 10 + 50 - 25 = 35, and both have their middle at 60.
        ZVRectangle r = image->rect;
        r.x = int16_t(r.x + int32_t((r.width + 1) / 2) - int32_t((new_width + 1) / 2));
        r.y = int16_t(r.y + int32_t((r.height + 1) / 2) - int32_t((new_height + 1) / 2));
        r.width = uint16_t(new_width), r.height = uint16_t(new_height);
        // An open image changes its rectangle through the layer, a closed one just takes the new
        // value.
        if (image->opened != 0)
            ZVControlLayerSetRect(image, r, false);
        else
            image->rect = r;
    }
}

void ZVImageSetScaling(ZVImage *image)
{
    // The flips are applied in the picture's own pixels, before the scaling. The picture's width
    // and height must not be 0, since both are divided by here; ZVImageUpdateTransform makes sure
    // of that. A 100 by 50 picture in a 200 by 50 rectangle is scaled by 2 and 1.
    uint32_t w, h;
    ZVImageGetNaturalSize(image, w, h);
    ZVGfxAffineTransform t = ZVGfxTransformMakeIdentity();
    if (image->flips != 0)
        t = FlipAbout(t, image->flips, float(w), float(h));
    image->transform = Then(t, ZVGfxTransformMakeScale(float(image->rect.width) / float(w),
                                                        float(image->rect.height) / float(h)));
    image->has_transform = true;
}

void ZVImageSetFlipping(ZVImage *image)
{
    uint32_t w, h;
    ZVImageGetNaturalSize(image, w, h);
    image->transform = FlipAbout(ZVGfxTransformMakeIdentity(), image->flips, float(w), float(h));
    image->has_transform = image->flips != 0;
}

// Exactly one case applies, and the order matters: rotation handles the scaling and the flips too,
// and scaling handles the flips too, so each later case is simpler than the one before.
void ZVImageUpdateTransform(ZVImage *image)
{
    uint32_t w, h;
    ZVImageGetNaturalSize(image, w, h);
    if (image->angle != 0)
        ZVImageSetRotation(image, image->angle);
    else if ((w != image->rect.width || h != image->rect.height) && w != 0 && h != 0)
        ZVImageSetScaling(image);
    else if (image->flips != 0)
        ZVImageSetFlipping(image);
    else
        image->has_transform = false;
    ZVImageRepLock();
    ZVResampledImageRep *view = static_cast<ZVResampledImageRep *>(image->resampled);
    const ZVGfxAffineTransform &t = image->transform;
    // The resampled view has the target size and the flips worked into its pixels, so it is kept
    // only while all of them, and its source, still match. The sign of a and d tells the flips; a
    // turned picture has b or c set and cannot use the view.
    if (view != nullptr &&
        (!image->has_transform || t.b != 0 || t.c != 0 || view->target_width != image->rect.width ||
         view->target_height != image->rect.height || view->flip_horizontally != (t.a < 0) ||
         view->flip_vertically != (t.d < 0) || view->source != image->rep))
    {
        ZVImageRepRelease(image->resampled);
        image->resampled = nullptr;
    }
    ZVImageRepUnlock();
}

void ZVImageFlip(ZVImage *image, bool horizontal)
{
    // Each flip toggles its bit, so the same flip twice restores the picture.
    image->flips ^= horizontal ? kZVImageFlipHorizontal : kZVImageFlipVertical;
    ZVImageUpdateTransform(image);
    if (image->opened != 0)
        ZVControlRedraw(image);
}

// The picture as displayed is copied into a bitmap of the rectangle's size at the same card
// place, so what lies outside the picture becomes transparent; a floating selection is put down
// first so that its pixels are kept.
bool ZVImageCrop(ZVImage *image, const ZVRectangle &rect)
{
    if (image == nullptr)
        return false;
    if (ZVImageIsEditing(image))
        ZVImageEndPainting(image);
    ZVRectangle old = image->rect;
    // A crop of zero width or height becomes one pixel, because a bitmap is made in that size.
    uint32_t width = rect.width > 0 ? rect.width : 1, height = rect.height > 0 ? rect.height : 1;
    // Without pixels of its own to copy, only the size changes.
    if (image->rep == nullptr || image->rep->GetKind() == kZVImageRepKindPicture)
    {
        image->rect.width = uint16_t(width), image->rect.height = uint16_t(height);
        return true;
    }
    // The old picture is taken at its old size, not scaled to the new one.
    uint32_t old_size[2] = {old.width > 0 ? old.width : 1u, old.height > 0 ? old.height : 1u};
    ZVImageBitmap *source = nullptr, *cropped = nullptr;
    if (!ZVImageLockBitmapAt(image, false, true, old_size, source))
        return false;
    bool made = ZVImageBitmapCreate(width, height, cropped);
    if (made)
    {
        ZVImageBitmapClear(cropped);
        // On each axis one of the two offsets is 0. With the old left edge at 100, a crop from 120
        // skips 20 source pixels (sx = 20, dx = 0), while a crop from 80 starts 20 pixels into the
        // new bitmap (sx = 0, dx = 20).
        int32_t sx = rect.x > old.x ? rect.x - old.x : 0, dx = rect.x > old.x ? 0 : old.x - rect.x;
        int32_t sy = rect.y > old.y ? rect.y - old.y : 0, dy = rect.y > old.y ? 0 : old.y - rect.y;
        ZVImageBitmapCopyRect(source, cropped, sx, sy, dx, dy, int32_t(width), int32_t(height));
    }
    // The bitmap is the image's own until unlocked, so it is given back before the new picture
    // replaces the representation.
    ZVImageUnlockBitmap(image, source);
    made = made && ZVImageSetBitmapConsumed(image, cropped, false);
    // Storing uses the bitmap up and leaves the pointer null, so this frees it only when that step
    // was not reached.
    ZVImageBitmapFree(cropped);
    if (!made)
        return false;
    // A hot spot at the old centre stays at the centre, each axis on its own.
    if (image->hot_x == old.width / 2)
        image->hot_x = int16_t(width / 2);
    if (image->hot_y == old.height / 2)
        image->hot_y = int16_t(height / 2);
    image->rect = {rect.x, rect.y, uint16_t(width), uint16_t(height)};
    ZVImageUpdateTransform(image);
    // The old rectangle is passed because the crop changed the field directly, and the area it
    // covered before needs drawing too.
    ZVControlLayerRedrawExtent(image, old);
    return true;
}

// Gives the rectangle the picture's size around the same middle, unless lockLoc holds it, and
// prepares the animation. Returns the number of frames, or 0 without a representation.
uint32_t ZVImageFitToRep(ZVImage *image)
{
    if (image->rep == nullptr)
        return 0;
    uint32_t w, h;
    ZVImageGetNaturalSize(image, w, h);
    if ((w != image->rect.width || h != image->rect.height) && (image->flags & kZVObjectFlagLockLocation) == 0)
    {
        ZVRectangle r = image->rect;
        // Half the difference moves the edge: a 60 wide picture in a 100 wide rectangle at x = 10
        // goes to x = 30. The shift rounds down, so a difference of -5 moves it by -3.
        r.x = int16_t(r.x + int16_t((int32_t(r.width) - int32_t(w)) >> 1));
        r.y = int16_t(r.y + int16_t((int32_t(r.height) - int32_t(h)) >> 1));
        r.width = uint16_t(w), r.height = uint16_t(h);
        if (image->opened != 0)
            ZVControlLayerSetRect(image, r, false);
        else
            image->rect = r;
    }
    uint32_t count = image->rep->GetFrameCount();
    if (count > 1)
    {
        if ((image->flags & kZVImageFlagRepeatCount) == 0)
            image->repeat_count = -1;
        // No message is sent here. The next ZVImageDrawPart sees this mark, starts the timer with
        // the duration of the frame it has drawn, and clears the mark.
        image->animation_due = true;
        image->remaining_repeats = image->repeat_count;
    }
    if (image->opened != 0)
        ZVControlRedraw(image);
    return count;
}

// Chooses what to draw. At best quality, an unturned picture without a centre rectangle and within
// the pixel limit is replaced by a view already scaled and flipped, which needs no transform.
// Otherwise the representation itself is returned with the image's transform. The caller releases
// the result in both cases.
ZVImageRep *ZVImageGetDrawRep(ZVImage *image, bool &r_has_transform, ZVGfxAffineTransform &r_transform)
{
    const ZVGfxAffineTransform &t = image->transform;
    if (image->rep != nullptr && image->has_transform && t.b == 0 && t.c == 0 &&
        image->resize_quality == kZVImageResizeBest && !HasCentre(image) &&
        uint64_t(image->rect.width) * image->rect.height <= kZVImageScaledCopyMaximumPixels)
    {
        ZVImageRepLock();
        if (image->resampled == nullptr)
            ZVImageRepCreateResampled(image->rect.width, image->rect.height, t.a < 0, t.d < 0, image->rep,
                                      image->resampled);
        // Retained while the lock is held, or another caller could drop the view between its
        // creation and its use.
        ZVImageRep *view = ZVImageRepRetain(image->resampled);
        ZVImageRepUnlock();
        // When no view could be made, the ordinary path below draws the picture with its
        // transform.
        if (view != nullptr)
        {
            r_has_transform = false;
            return view;
        }
    }
    r_has_transform = image->has_transform;
    r_transform = image->transform;
    return ZVImageRepRetain(image->rep);
}

// ---- Frames ----

void ZVImageSetCurrentFrame(ZVImage *image, int32_t index)
{
    // Keeps the index within the picture: of 5 frames, 12 selects the last (4) and -3 the first. A
    // picture with fewer than 2 frames has index 0, and an unchanged index causes no redraw.
    uint32_t count = image->rep != nullptr ? image->rep->GetFrameCount() : 0;
    if (count <= 1)
    {
        image->current_frame = 0;
        return;
    }
    if (index < 0)
        index = 0;
    if (uint32_t(index) >= count)
        index = int32_t(count - 1);
    if (index == image->current_frame)
        return;
    image->current_frame = int16_t(index);
    if (image->owner != nullptr && image->opened != 0)
        ZVControlRedraw(image);
}

// Moves one frame on and handles the ends. Each time an end is reached, a positive repeat count
// drops by one; at 0 the picture stays on its last frame. A count of -1 is never lowered, so the
// animation runs on.
void ZVImageAdvanceFrame(ZVImage *image)
{
    int32_t count = image->rep != nullptr ? int32_t(image->rep->GetFrameCount()) : 0;
    if (count < 2)
        return;
    bool backwards = (image->state & 0x1000000) != 0;
    int32_t next = image->current_frame + (backwards ? -1 : 1);
    if (next < 0 || next >= count)
    {
        if (image->remaining_repeats > 0)
            image->remaining_repeats--;
        if (image->remaining_repeats == 0)
            return;
        if ((image->flags & kZVImageFlagPalindrome) != 0)
        {
            // At an end a palindrome turns round and does not show the end frame twice: of 5
            // frames, 4 is followed by 3, and on the way back 0 is followed by 1. Since both ends
            // count, one run there and back uses two repeats.
            image->state ^= 0x1000000;
            next = backwards ? 1 : count - 2;
        }
        else
            next = backwards ? count - 1 : 0;
    }
    ZVImageSetCurrentFrame(image, next);
}

// Takes the image's two private messages and leaves the others to ZVControl. The message
// "internal" serves both the moving outline of a selection and the frame animation, and the
// outline comes first.
void ZVImage::timer(ZVNameRef message, ZVParameter *parameters)
{
    if (message == ZVNameLookupCString("internal2"))
    {
        ZVImageMagnifierTimer(this);
        return;
    }
    if (message != ZVNameLookupCString("internal"))
    {
        ZVControl::timer(message, parameters);
        return;
    }
    if (ZVImagePaintAntsStep(this))
        return;
    // Returning without a new message stops the animation. For a hidden image VisibilityChanged
    // starts it again.
    if (!ZVObjectIsVisibleInGroups(this) || remaining_repeats == 0 || rep == nullptr || rep->GetFrameCount() < 2)
        return;
    animation_armed = false;
    ZVImageAdvanceFrame(this);
    if (remaining_repeats == 0)
        return;
    // Locked only to learn how long the frame now showing is to stay. This has to follow the
    // advance, because the duration belongs to each frame.
    ZVImageDrawableFrame frame = {};
    if (rep->LockDrawableFrame(uint32_t(current_frame), 1.0f, frame))
    {
        ZVTheDisplayHost.Get().DelayMessage(this, ZVNameLookupCString("internal"), frame.duration);
        rep->UnlockDrawableFrame(uint32_t(current_frame), frame);
    }
}

// ---- Drawing ----

namespace
{
void DrawPlaceholder(ZVImage *image, ZVDrawingContext *context, const ZVRectangle &rect)
{
    ZVObjectSetForeground(image, context, 1, false, false);
    context->SetBackground(context->GetGray());
    context->SetFillStyle(3, nullptr, 0, 0);
    context->FillRect(rect, false);
    context->SetBackground(context->GetWhite());
    context->SetFillStyle(0, nullptr, 0, 0);
}

ZVGfxFilterQuality FilterOf(uint8_t quality)
{
    switch (quality)
    {
    case kZVImageResizeGood: return ZVGfxFilterQuality(2);
    case kZVImageResizeBest: return ZVGfxFilterQuality(3);
    default: return ZVGfxFilterQuality(0);
    }
}
} // namespace

// Draws the source part of the picture, given relative to the image's top left corner, into the
// destination. An image without a representation draws the placeholder if it has a file name, and
// nothing otherwise.
void ZVImageDrawPart(ZVImage *image, ZVDrawingContext *context, const ZVRectangle &source,
                     const ZVRectangle &destination)
{
    if (image->rep == nullptr)
    {
        if (!ZVStringIsEmpty(image->filename))
            DrawPlaceholder(image, context, destination);
        return;
    }
    ZVImageUpdateTransform(image);
    bool has_transform = false;
    ZVGfxAffineTransform transform = ZVGfxTransformMakeIdentity();
    ZVImageRep *rep;
    // Printing uses the representation itself and not the resampled view, so that its encoded
    // bytes can be passed on below.
    if (context->GetKind() == kZVDrawingContextKindPrint)
    {
        rep = ZVImageRepRetain(image->rep);
        has_transform = image->has_transform;
        transform = image->transform;
    }
    else
        rep = ZVImageGetDrawRep(image, has_transform, transform);
    if (destination.width != source.width || destination.height != source.height)
    {
        // The transform may hold a stale value when the flag says there is none, because
        // ZVImageGetDrawRep copies it without looking at the flag.
        if (!has_transform)
            transform = ZVGfxTransformMakeIdentity();
        // The stretch comes after the image's own transform: a 100 wide source in a 200 wide
        // destination adds a factor of 2.
        transform = Then(transform, ZVGfxTransformMakeScale(float(destination.width) / float(source.width),
                                                            float(destination.height) / float(source.height)));
        has_transform = true;
    }
    float scale = 1.0f;
    ZVGfxContext *gfx = nullptr;
    if (context->GetKind() != kZVDrawingContextKindPrint && context->LockGraphics(gfx))
    {
        ZVGfxAffineTransform m = ZVGfxContextGetDeviceTransform(gfx);
        context->UnlockGraphics(gfx);
        if (has_transform)
            m = ZVGfxTransformConcat(m, transform);
        // Bounds how far one picture pixel grows across and down, and the larger value asks the
        // representation for a frame of that density. A device scale of 2 with an image scale of
        // 1.5 gives 3. For printing the scale stays 1.
        float p = fabsf(m.a) + fabsf(m.c), q = fabsf(m.b) + fabsf(m.d);
        scale = p > q ? p : q;
    }
    // Zeroed so that a frame that cannot be locked has duration 0 and starts no timer below.
    ZVImageDrawableFrame frame = {};
    if (!rep->LockDrawableFrame(uint32_t(image->current_frame), scale, frame))
        DrawPlaceholder(image, context, destination);
    else
    {
        ZVImageDescriptor descriptor;
        memset(&descriptor, 0, sizeof descriptor);
        if (has_transform)
        {
            descriptor.flags |= kZVImageDescriptorHasTransform;
            descriptor.transform = transform;
        }
        descriptor.filter = FilterOf(image->resize_quality);
        descriptor.x_scale = frame.x_scale;
        descriptor.y_scale = frame.y_scale;
        descriptor.image = frame.image;
        // For printing, the file's own bytes go along with the decoded frame when they are GIF,
        // JPEG or PNG. They are lent by the representation, which stays retained until after the
        // drawing.
        if (context->GetKind() == kZVDrawingContextKindPrint && rep->GetKind() == kZVImageRepKindEncoded)
        {
            ZVEncodedImageRep *encoded = static_cast<ZVEncodedImageRep *>(rep);
            uint32_t compression = rep->GetCompression();
            descriptor.data_type = compression == kZVImageCompressionGIF    ? kZVImageDataGIF
                                   : compression == kZVImageCompressionJPEG ? kZVImageDataJPEG
                                   : compression == kZVImageCompressionPNG  ? kZVImageDataPNG
                                                                            : kZVImageDataNone;
            if (descriptor.data_type != kZVImageDataNone)
            {
                descriptor.data_bits = encoded->bytes;
                descriptor.data_size = encoded->length;
            }
        }
        if (HasCentre(image))
        {
            descriptor.flags |= kZVImageDescriptorHasCenter;
            descriptor.center = {float(image->centre.x), float(image->centre.y), float(image->centre.width),
                                 float(image->centre.height)};
        }
        context->DrawImage(descriptor, source.x, source.y, source.width, source.height, destination.x,
                           destination.y);
        rep->UnlockDrawableFrame(uint32_t(image->current_frame), frame);
    }
    // Arms the timer at most once: the due mark is cleared here in any case, and the armed mark
    // keeps a second message from being sent while one is waiting.
    if (image->animation_due)
    {
        if (!image->animation_armed && frame.duration != 0)
        {
            image->animation_armed = true;
            ZVTheDisplayHost.Get().DelayMessage(image, ZVNameLookupCString("internal"), frame.duration);
        }
        image->animation_due = false;
    }
    ZVImageRepRelease(rep);
}

void ZVImage::draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer)
{
    if (!ZVControlDrawBegin(this, context, isolated, own_layer))
        return;
    // Only the part of the rectangle that needs drawing is passed on, shifted into the image's own
    // coordinates. With the rectangle at x = 100 and the dirty area at 120, the source starts at
    // 20.
    ZVRectangle area = ZVRectangleIntersect(dirty, rect);
    if (area.width != 0 && area.height != 0)
    {
        ZVRectangle source = {int16_t(area.x - rect.x), int16_t(area.y - rect.y), area.width, area.height};
        ZVImageDrawPart(this, context, source, area);
    }
    if ((flags & kZVObjectFlagShowBorder) != 0)
    {
        if ((flags & kZVObjectFlagThreeD) != 0)
            ZVObjectDraw3DBorder(this, context, rect, 0, borderwidth);
        else
            ZVObjectDrawBorder(this, context, rect, borderwidth);
    }
    // The paint overlay and the magnifier frame are editing aids, so an isolated drawing leaves
    // them out.
    if (!isolated)
    {
        if (ZVImagePaintSurface *surface = ZVImageGetPaintSurface(this))
            ZVImagePaintDrawOverlay(surface, context);
        ZVImageDrawMagnifierFrame(this, context);
    }
    ZVControlDrawEnd(this, context, isolated);
}

namespace
{
// Draws the whole image at the rectangle with the image's ink and opacity, its border off.
void DrawWhole(ZVImage *image, ZVDrawingContext *context, const ZVRectangle &placed, bool hilited)
{
    // The flags and the state are changed for the time of the drawing and then put back, as are
    // the context's ink and opacity; an early return added between would leave both altered.
    uint32_t saved_flags = image->flags, saved_state = image->state;
    image->flags &= ~kZVObjectFlagShowBorder;
    image->state &= ~uint32_t(0x1 | 0x8 | 0x4000 | 0x40000);
    if (hilited)
        image->state |= 0x80000;
    ZVInk ink = context->GetInk();
    uint8_t opacity = context->GetOpacity();
    context->SetInk(image->ink);
    // The blend level runs from 0 to 100 and the opacity from 0 to 255: level 50 gives 127.
    context->SetOpacity(uint8_t(image->blendlevel * 255 / 100));
    uint32_t w, h;
    ZVImageGetNaturalSize(image, w, h);
    ZVImageDrawPart(image, context, ZVRectangle{0, 0, uint16_t(w), uint16_t(h)}, placed);
    context->SetOpacity(opacity);
    context->SetInk(ink);
    image->flags = saved_flags;
    image->state = saved_state;
}
} // namespace

void ZVImageDrawCentered(ZVImage *image, ZVDrawingContext *context, int16_t x, int16_t y, bool hilited)
{
    // The point is the middle of the drawn picture: 32 by 32 pixels at 100, 100 start at 84, 84.
    uint32_t w, h;
    ZVImageGetNaturalSize(image, w, h);
    DrawWhole(image, context,
              ZVRectangle{int16_t(x - int32_t(w / 2)), int16_t(y - int32_t(h / 2)), uint16_t(w), uint16_t(h)},
              hilited);
}

// Codes 1 to 9 place the picture at its natural size against a side, a corner or the middle. Code
// 11 fits it inside the rectangle, 12 covers the rectangle, and the remaining codes stretch it to
// fill.
void ZVImageDrawWithGravity(ZVImage *image, ZVDrawingContext *context, const ZVRectangle &r, uint32_t gravity)
{
    uint32_t natural_w, natural_h;
    ZVImageGetNaturalSize(image, natural_w, natural_h);
    int32_t w = int32_t(uint16_t(natural_w)), h = int32_t(uint16_t(natural_h));
    int32_t left = r.x, centre_x = r.x + r.width / 2 - w / 2, right = r.x + r.width - w;
    int32_t top = r.y, middle_y = r.y + r.height / 2 - h / 2, bottom = r.y + r.height - h;
    int32_t x = r.x, y = r.y, dw = w, dh = h;
    bool clip = false;
    switch (gravity)
    {
    case 1: x = left, y = middle_y; break;
    case 2: x = centre_x, y = top; break;
    case 3: x = right, y = middle_y; break;
    case 4: x = centre_x, y = bottom; break;
    case 5: x = left, y = top; break;
    case 6: x = right, y = top; break;
    case 7: x = left, y = bottom; break;
    case 8: x = right, y = bottom; break;
    case 9: x = centre_x, y = middle_y; break;
    case 11:
    case 12:
        if (w != 0 && h != 0)
        {
            // Keep the aspect ratio: fit inside (11) or cover (12), centred.
            double sx = double(r.width) / w, sy = double(r.height) / h;
            // A 100 by 50 picture in a 200 by 200 rectangle has ratios 2 and 4. Fitting takes 2
            // and gives 200 by 100, placed 50 down; covering takes 4 and gives 400 by 200,
            // starting 100 to the left and clipped.
            double s = gravity == 11 ? (sx < sy ? sx : sy) : (sx > sy ? sx : sy);
            dw = int32_t(lround(w * s)), dh = int32_t(lround(h * s));
            x = r.x + (int32_t(r.width) - dw) / 2, y = r.y + (int32_t(r.height) - dh) / 2;
            clip = gravity == 12;
            break;
        }
        // A picture without width or height has no aspect ratio, so it is treated like the
        // stretching codes.
        [[fallthrough]];
    default: x = r.x, y = r.y, dw = r.width, dh = r.height; break;
    }
    // Only covering is clipped. A picture placed at its natural size may extend past the
    // rectangle.
    if (clip)
    {
        context->Save();
        context->ClipToRect(r);
    }
    DrawWhole(image, context, ZVRectangle{int16_t(x), int16_t(y), uint16_t(dw), uint16_t(dh)}, false);
    if (clip)
        context->Restore();
}

// ---- Hit test ----

bool ZVImage::maskrecthit(const ZVRectangle &r)
{
    // After the control's own test, a single point must also lie on a pixel that is not fully
    // transparent. Larger areas, selected images and images whose frame cannot be read count as
    // hit by the rectangle alone.
    if (!ZVControl::maskrecthit(r))
        return false;
    if (r.width > 1 || r.height > 1 || (state & kZVObjectStateSelected) != 0 || rep == nullptr)
        return true;
    ZVImageFrame *frame = nullptr;
    if (!rep->LockBitmapFrame(uint32_t(current_frame), 1.0f, frame))
        return true;
    ZVGfxPoint point = {float(r.x - rect.x), float(r.y - rect.y)};
    // The point is taken back through the inverse transform to the pixels of the representation,
    // which undoes scaling, flips and rotation.
    if (has_transform)
        point = ZVGfxTransformMapPoint(point, ZVGfxTransformInvert(transform));
    // The frame may hold more than one pixel for each picture unit: at scale 2, position 10 is
    // pixel 20. A scale of 0 counts as 1.
    float xs = frame->x_scale == 0 ? 1 : frame->x_scale, ys = frame->y_scale == 0 ? 1 : frame->y_scale;
    int32_t px = int32_t(int32_t(point.x) * xs), py = int32_t(int32_t(point.y) * ys);
    // The bounds are tested before the pixel is read, because a corner of a turned image's
    // rectangle maps to a place outside the picture.
    bool hit = px >= 0 && py >= 0 && uint32_t(px) < frame->bitmap->width && uint32_t(py) < frame->bitmap->height &&
               ZVPixelGetAlpha(ZVImageBitmapGetPixel(frame->bitmap, uint32_t(px), uint32_t(py))) != 0;
    rep->UnlockBitmapFrame(uint32_t(current_frame), frame);
    return hit;
}

// ---- Rectangle ----

// A turned image keeps the bounds of its turned picture unless lockLoc holds the rectangle, in
// which case the picture is scaled into the new rectangle.
void ZVImage::applyrect(const ZVRectangle &r)
{
    // The base class sets the rectangle first, and the paint surface then follows its origin. Only
    // a turned image needs its transform here; scaling is brought up to date by ZVImageDrawPart.
    ZVControl::applyrect(r);
    if (ZVImagePaintSurface *surface = ZVImageGetPaintSurface(this))
        ZVImagePaintSetOrigin(surface, rect);
    if (angle != 0)
        ZVImageUpdateTransform(this);
}

// ---- Mouse ----

namespace
{
// Set by mousedown and cleared by mouseup. It makes a second press, or a release without a press,
// return false.
constexpr uint32_t kStateButtonDown = 0x20;
constexpr uint32_t kStatePressed = 0x40000000;

// An image without an owner has no stack to ask and counts as being under the browse tool.
uint32_t CurrentTool(ZVImage *image)
{
    ZVStack *stack = image->owner != nullptr ? image->getstack() : nullptr;
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}

bool IsEditTool(uint32_t tool) { return tool == kZVToolImage || tool == kZVToolPointer; }

// Brush, eraser, pencil and spray with the Control key.
bool MagnifierToggles(uint32_t tool)
{
    return (tool == 2 || tool == 7 || tool == 15 || tool == 25) && (ZVDisplayQueryModifiers() & kZVModifierControl) != 0;
}
} // namespace

// The browse, help, image and pointer tools; painting is the paint tools' own.
bool ZVImage::mousedown(uint16_t button)
{
    if ((state & kStateButtonDown) != 0)
        return false;
    if ((state & kZVObjectStateMenuOpen) != 0)
        return ZVControl::mousedown(button);
    state |= kStateButtonDown;
    uint32_t tool = CurrentTool(this);
    // Button 2 sends its message under every tool and the browse tool sends it for every button,
    // while the image and pointer tools send it only for button 3.
    if (button == 2 || tool == kZVToolBrowse || (IsEditTool(tool) && button == 3))
        ZVControlSendWithNumbers(this, "mouseDown", button, INT32_MIN);
    else if (MagnifierToggles(tool))
    {
        // The Control key with a stroke tool opens the magnifier at the point, or closes it.
        if (ZVImageIsMagnified(this))
            ZVImageCloseMagnifier(this, true);
        else
            ZVImageOpenMagnifier(this, int16_t(mx - rect.x), int16_t(my - rect.y));
    }
    else if (ZVImagePaintToolEdits(tool) && (button == 1 || button == 3))
    {
        // A surface already open gets the press first; painting is started only when the surface
        // does not take it.
        if (!ZVImagePaintMouseDown(ZVImageGetPaintSurface(this), button))
            ZVImageStartPainting(this, button);
    }
    return true;
}

bool ZVImage::mousemove(int16_t x, int16_t y)
{
    if ((state & kZVObjectStateMenuOpen) == 0 && ((flags & kZVObjectFlagVisible) != 0 || ZVShowInvisibles))
    {
        // The last position is kept because mousedown places the magnifier by it and mouseup uses
        // it for the hit test on transparent pixels.
        mx = x, my = y;
        if (ZVImagePaintMouseMove(ZVImageGetPaintSurface(this), x, y))
            return true;
    }
    // The paint tools take the pointer over an image holding its own pixels.
    uint32_t tool = CurrentTool(this);
    if ((state & kZVObjectStateMenuOpen) != 0 || !ZVImagePaintToolEdits(tool))
        return ZVControl::mousemove(x, y);
    // An image that shows a file does not take the pointer, nor does an invisible one unless
    // invisible objects are shown.
    if (((flags & kZVObjectFlagVisible) == 0 && !ZVShowInvisibles) || filename != nullptr ||
        !ZVRectangleContainsPoint(rect, x, y))
        return false;
    ZVControlSendWithNumbers(this, "mouseMove", x, y);
    return true;
}

bool ZVImage::doubledown(uint16_t button)
{
    if (ZVImagePaintPolygonActive(ZVImageGetPaintSurface(this), button))
        return true;
    return ZVControl::doubledown(button);
}

bool ZVImage::doubleup(uint16_t button)
{
    if (ZVImagePaintDoubleClick(ZVImageGetPaintSurface(this), button))
        return true;
    return ZVControl::doubleup(button);
}

// Paint records belong to the surface, and the others go to ZVControl. When the surface is already
// gone, a paint record changes nothing.
void ZVImage::undo(ZVUndoRecord *record)
{
    if (record == nullptr || record->data == nullptr || record->data->kind != kZVUndoPaint)
    {
        ZVControl::undo(record);
        return;
    }
    if (ZVImagePaintSurface *surface = ZVImageGetPaintSurface(this))
        ZVImagePaintUndo(surface);
}

void ZVImage::discardundo(ZVUndoRecord *record)
{
    // A paint record is not passed to ZVControl even when there is no surface left to free it.
    if (record != nullptr && record->data != nullptr && record->data->kind == kZVUndoPaint)
    {
        if (ZVImagePaintSurface *surface = ZVImageGetPaintSurface(this))
            ZVImagePaintFreeUndo(surface);
        return;
    }
    ZVControl::discardundo(record);
}

bool ZVImage::mouseup(uint16_t button, bool released)
{
    if ((state & kStateButtonDown) == 0)
        return false;
    if ((state & kZVObjectStateMenuOpen) != 0)
        return ZVControl::mouseup(button, released);
    state &= ~kStateButtonDown;
    // This path sends its message without the test for a clear pixel made below.
    if ((state & kStatePressed) != 0)
    {
        state &= ~kStatePressed;
        ZVControlRedraw(this);
        ZVControlSendWithNumbers(this, "mouseUp", button, INT32_MIN);
        return true;
    }
    if (ZVImagePaintMouseRelease(ZVImageGetPaintSurface(this), button))
        return true;
    uint32_t tool = CurrentTool(this);
    // A release over a clear pixel is a release outside the image.
    if (tool == kZVToolBrowse || IsEditTool(tool))
    {
        // Only the browse tool looks at the pixel; under the image and pointer tools the release
        // counts as outside only when the caller says so.
        bool outside = released || (tool == kZVToolBrowse && !maskrecthit(ZVRectangle{mx, my, 1, 1}));
        ZVControlSendWithNumbers(this, outside ? "mouseRelease" : "mouseUp", button, INT32_MIN);
    }
    return true;
}

// ---- Shape ----

bool ZVImage::getshape(ZVObjectShape &r_shape)
{
    // Starts from the plain rectangle and turns to a mask only when there is transparency to
    // describe. Failures on the way keep the rectangle, so the result is usable and the function
    // returns true in every case.
    r_shape = ZVObjectShape();
    r_shape.type = kZVObjectShapeRectangle;
    r_shape.bounds = rect;
    // A border or focus ring follows the rectangle, so the shape of the picture does not matter
    // then.
    bool focus_border = (state & kZVObjectStateFocused) != 0 && (moreflags & kZVObjectMoreFlagNoFocusBorder) == 0;
    if ((flags & kZVObjectFlagShowBorder) != 0 || focus_border || rep == nullptr ||
        rep->GetCompression() == kZVImageCompressionPicture || rect.width == 0 || rect.height == 0)
        return true;
    ZVImageFrame *frame = nullptr;
    if (!rep->LockBitmapFrame(uint32_t(current_frame), 1.0f, frame))
        return true;
    // The mask is the frame at the rectangle's size; an opaque frame is just the rectangle.
    ZVImageBitmap *mask = nullptr;
    if (frame->bitmap->has_transparency &&
        uint64_t(rect.width) * rect.height <= kZVImageScaledCopyMaximumPixels)
    {
        // The mask must outlive the frame, which is unlocked before returning, so even a frame of
        // the right size is copied. Others are scaled by nearest pixel to the rectangle.
        bool same = frame->bitmap->width == rect.width && frame->bitmap->height == rect.height;
        bool made = same ? ZVImageBitmapDuplicate(frame->bitmap, mask)
                         : ZVImageBitmapScale(frame->bitmap, rect.width, rect.height, kZVImageScaleNearest, mask);
        if (!made)
            mask = nullptr;
    }
    rep->UnlockBitmapFrame(uint32_t(current_frame), frame);
    if (mask != nullptr)
    {
        // The mask now belongs to the shape, and the caller has to pass the shape to releaseshape
        // to free it.
        r_shape.type = kZVObjectShapeMask;
        r_shape.origin = {rect.x, rect.y};
        r_shape.mask = mask;
        r_shape.scale = 1.0f;
    }
    return true;
}

void ZVImage::releaseshape(ZVObjectShape &shape)
{
    // Only a shape of the mask type has a bitmap to free. The pointer is cleared for every type,
    // so nothing keeps pointing at a freed mask.
    if (shape.type == kZVObjectShapeMask)
        ZVImageBitmapFree(shape.mask);
    shape.mask = nullptr;
}

// ---- Visibility ----

namespace
{
// After the object's setter: an image hidden lets go of its representation unless it buffers;
// one shown again restarts its animation.
void VisibilityChanged(ZVImage *image, bool was_visible)
{
    bool visible = ZVObjectIsVisibleInGroups(image);
    if (!visible && (image->flags & kZVImageFlagAlwaysBuffer) == 0 && image->rep != nullptr)
        ZVImageRepClose(image);
    // Restarts only on the change from hidden to visible. Setting a visible image visible again
    // would otherwise send a second message beside the one already waiting, and the frames would
    // run too fast.
    if (visible && !was_visible && image->rep != nullptr && image->rep->GetFrameCount() > 1)
    {
        ZVImageDrawableFrame frame = {};
        if (image->rep->LockDrawableFrame(uint32_t(image->current_frame), 1.0f, frame))
        {
            ZVTheDisplayHost.Get().DelayMessage(image, ZVNameLookupCString("internal"), frame.duration);
            image->rep->UnlockDrawableFrame(uint32_t(image->current_frame), frame);
        }
    }
}
} // namespace

bool ZVImage::setvisible(ZVExecContext &ctxt, ZVValueRef value)
{
    // Has to be read before the setter changes it, since VisibilityChanged compares the two
    // states. Visibility includes the groups around the image, so the flag alone would not do.
    bool was_visible = ZVObjectIsVisibleInGroups(this);
    bool ok = ZVControl::setvisible(ctxt, value);
    if (ok)
        VisibilityChanged(this, was_visible);
    return ok;
}

bool ZVImage::setinvisible(ZVExecContext &ctxt, ZVValueRef value)
{
    bool was_visible = ZVObjectIsVisibleInGroups(this);
    bool ok = ZVControl::setinvisible(ctxt, value);
    if (ok)
        VisibilityChanged(this, was_visible);
    return ok;
}

// ---- Start ----

namespace
{
ZVObject *NewImage() { return new ZVImage(); }
ZVObject *CopyImage(ZVObject *source)
{
    // An object that is not an image gives null instead of a copy.
    ZVImage *image = ZVObjectAsImage(source);
    return image != nullptr ? new ZVImage(*image) : nullptr;
}
} // namespace

// Ties images to the stack code: the record tag to a constructor, used when a stack is read, and
// the object type to a copier. Both have to be registered before a stack with images is read or
// copied.
void ZVImagesInitialize()
{
    ZVStackRegisterChildConstructor(kTagImage, NewImage);
    ZVStackRegisterChildCopier(kZVObjectTypeImage, CopyImage);
    ZVImagePropertiesInitialize();
}
