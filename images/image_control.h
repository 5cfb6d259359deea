// The image control: a card control that shows a picture through one shared representation
// and adds what belongs to the control: the transform from the picture's pixels to its
// rectangle (angle, flips, scaling), hot spot, centre rectangle, resize quality, the current
// frame of a multi-frame picture, and its record in stack files (tag 14).
#pragma once

#include <cstdint>

#include "controls/magnifier/magnifier.h"
#include "stacks/control.h"
#include "graphics/gfx/gfx.h"
#include "images/image_data.h"

class ZVImageRep;
struct ZVObjectListener;
struct ZVImageBitmap;
struct ZVImageFrame;

// Image flag bits in the object's flags word.
enum : uint32_t
{
    kZVImageFlagDontDither = 0x4000,
    kZVImageFlagWordForm = 0x8000,       // the stored data is in the 32-bit run-length form
    kZVImageFlagHasFile = 0x10000,
    kZVImageFlagCompressionMask = 0x460000,
    kZVImageFlagLegacyPalette = 0x80000,
    kZVImageFlagRepeatCount = 0x100000,
    kZVImageFlagPalindrome = 0x200000,
    kZVImageFlagDataSize = 0x800000,     // the stored data's pixel size differs from the rectangle
    kZVImageFlagAlwaysBuffer = 0x1000000,
    kZVImageFlagConstantMask = 0x2000000,
    kZVImageFlagAngle = 0x4000000,
};

enum : uint8_t
{
    kZVImageResizeNormal = 0,
    kZVImageResizeGood = 1,
    kZVImageResizeBest = 2,
};

enum : uint8_t
{
    kZVImageFlipHorizontal = 1,
    kZVImageFlipVertical = 2,
};

struct ZVImageCentreRect
{
    int16_t x, y;
    uint16_t width, height;
};
constexpr ZVImageCentreRect kZVImageCentreRectNone = {-32768, -32768, 65535, 65535};

// While it is magnified with the paint tools, it is the magnifier's view (paint_magnifier.cpp).
class ZVImage : public ZVControl, public ZVMagnifiedView
{
public:
    ZVImageRep *rep = nullptr;       // one reference
    ZVImageRep *resampled = nullptr; // a view of rep at the rectangle's size, kept between draws
    uint32_t rep_open_count = 0;
    bool has_transform = false;
    ZVGfxAffineTransform transform = {1, 0, 0, 1, 0, 0};
    ZVImageCentreRect centre = kZVImageCentreRectNone;
    uint8_t flips = 0; // not stored
    int16_t hot_x = 1, hot_y = 1;
    uint16_t angle = 0;
    int16_t current_frame = 0;
    int16_t repeat_count = 0;
    int16_t remaining_repeats = 0;
    uint8_t resize_quality = kZVImageResizeNormal;
    ZVStringRef filename = nullptr; // owned; none when the image holds its own data
    bool animation_armed = false;
    bool animation_due = false;
    // The bitmap lent by ZVImageLockBitmap: rendered (owned), a representation's frame, or a
    // record over a graphics image's pixels.
    uint8_t locked_kind = 0;
    ZVImageBitmap *locked_bitmap = nullptr;
    ZVImageRep *locked_rep = nullptr; // held
    ZVImageFrame *locked_frame = nullptr;
    ZVGfxImage *locked_image = nullptr; // held
    ZVObjectListener *users = nullptr;  // objects that draw this image, most recent first
    // Colours and patterns of the object itself, kept aside while the record carries a palette.
    ZVColor *aside_colors = nullptr;
    ZVStringRef *aside_names = nullptr;
    uint16_t aside_color_count = 0, aside_slotbits = 0;
    ZVObjectPattern *aside_patterns = nullptr;
    uint16_t aside_pattern_count = 0;

    ZVImage();
    ZVImage(const ZVImage &source);
    ~ZVImage() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    // Chunks see its text as its "text" property.
    bool getchunktext(ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_text) override;
    bool putchunktext(ZVExecContext &ctxt, uint32_t part, ZVStringRef text, int32_t start, int32_t finish) override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    void open() override;
    void close() override;
    void timer(ZVNameRef message, ZVParameter *parameters) override;
    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer) override;
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override;
    bool maskrecthit(const ZVRectangle &rect) override;
    void applyrect(const ZVRectangle &rect) override;
    bool mousedown(uint16_t button) override;
    bool mouseup(uint16_t button, bool released) override;
    bool mousemove(int16_t x, int16_t y) override;
    bool doubledown(uint16_t button) override;
    bool doubleup(uint16_t button) override;
    void undo(ZVUndoRecord *record) override;
    void discardundo(ZVUndoRecord *record) override;
    bool getshape(ZVObjectShape &r_shape) override;
    void releaseshape(ZVObjectShape &shape) override;
    bool setvisible(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setinvisible(ZVExecContext &ctxt, ZVValueRef value) override;
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;

    void DrawMagnified(ZVDrawingContext *context, const ZVRectangle &dirty, int16_t left, int16_t top) override;
    bool MagnifiedMouseMove(int16_t x, int16_t y) override;
    bool MagnifiedMouseDown(uint16_t button) override;
    bool MagnifiedMouseUp(uint16_t button, bool released) override;
    bool MagnifiedDoubleDown(uint16_t button) override;
    bool MagnifiedDoubleUp(uint16_t button) override;
    void EndMagnified() override;
    ZVStack *MagnifiedStack() override;
};

inline ZVImage *ZVObjectAsImage(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypeImage ? static_cast<ZVImage *>(object) : nullptr;
}

// ---- Representation ----

// Replaces the representation (one more reference to the new one); the transform and the
// resampled view are dropped.
void ZVImageSetRep(ZVImage *image, ZVImageRep *rep);
void ZVImageRepOpen(ZVImage *image);
void ZVImageRepClose(ZVImage *image);
// The representation's size; the rectangle's without one or when it cannot tell.
void ZVImageGetNaturalSize(ZVImage *image, uint32_t &r_width, uint32_t &r_height);
// Holds the record's picture: run-length data as the image's own record, file bytes as encoded
// bytes. The image takes the record over, so nothing of it is copied: null on return, whatever
// the result.
bool ZVImageInstallCompressed(ZVImage *image, ZVImageData *&x_data);
// Holds the bytes of a file of the compression (GIF, JPEG, PNG or a picture) that an immutable
// data value carries, sharing the value.
bool ZVImageInstallEncodedData(ZVImage *image, uint32_t compression, ZVDataRef bytes);
// An image that references a file: the representation the name finds (shared with every image
// of that name); none when nothing is found, and the image draws its placeholder.
bool ZVImageSetFileName(ZVImage *image, ZVStringRef name);

// Moves or adds the object to the front of the users, which hear of the image's changes; users
// that no longer exist leave the list.
void ZVImageAddUser(ZVImage *image, ZVObject *object);
// Tells the users the image changed, or (deleting) that it goes, which empties the list.
void ZVImageNotifyUsers(ZVImage *image, bool deleting);

// ---- Transform ----

// A copy of the picture scaled to the image's rectangle (for the best resize quality and for the
// shape's mask) is made only up to this many pixels; a larger rectangle is drawn by scaling as
// it goes, so that only the visible area costs memory.
constexpr uint64_t kZVImageScaledCopyMaximumPixels = uint64_t(1) << 24;

void ZVImageUpdateTransform(ZVImage *image);
void ZVImageSetRotation(ZVImage *image, int32_t angle);
void ZVImageSetScaling(ZVImage *image);
void ZVImageSetFlipping(ZVImage *image);
void ZVImageFlip(ZVImage *image, bool horizontal);
// Crops to the rectangle (card coordinates): the image takes its place and size (at least 1 by
// 1); what the picture does not cover is transparent. False when memory ran out.
bool ZVImageCrop(ZVImage *image, const ZVRectangle &rect);
// After a new representation: the rectangle takes the natural size about its centre (unless
// lockLoc), animation starts for several frames; the frame count.
uint32_t ZVImageFitToRep(ZVImage *image);
// The representation to draw from and its transform: a resampled view at the rectangle's size
// (no transform) when the quality is best and the transform only scales, else the current one.
// The answer is one reference.
ZVImageRep *ZVImageGetDrawRep(ZVImage *image, bool &r_has_transform, ZVGfxAffineTransform &r_transform);

// ---- Frames ----

void ZVImageSetCurrentFrame(ZVImage *image, int32_t index);
void ZVImageAdvanceFrame(ZVImage *image);

// ---- Drawing ----

void ZVImageDrawPart(ZVImage *image, ZVDrawingContext *context, const ZVRectangle &source,
                     const ZVRectangle &destination);
void ZVImageDrawCentered(ZVImage *image, ZVDrawingContext *context, int16_t x, int16_t y, bool hilited);
// Gravities 1-12: left, top, right, bottom, topLeft, topRight, bottomLeft, bottomRight, center,
// resize, resizeAspect (fits inside, keeping the aspect ratio), resizeAspectFill (covers).
void ZVImageDrawWithGravity(ZVImage *image, ZVDrawingContext *context, const ZVRectangle &rect, uint32_t gravity);

// Registers the class with the stack-file reader, its magnifier, property rows and patterns.
void ZVImagesInitialize();
// Links the image's property rows to the control table.
void ZVImagePropertiesInitialize();
