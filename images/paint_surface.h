// The paint surface: the representation of an image while it is edited with the paint tools. It
// holds the pixels premultiplied, as the graphics layer draws them, the paint selection with the
// pixels lifted off into a floating bitmap, a one-step undo copy, the copy a rubber-band drag
// restores from, and the coverage mask of the brush, eraser, spray and bucket. Straight pixels
// are made only for callers that lock a bitmap frame, in a copy of their own.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "graphics/gfx/gfx.h"
#include "images/image_rep.h"

class ZVImage;
class ZVDrawingContext;
struct ZVImageBitmap;

// State flags of a surface.
enum : uint32_t
{
    kZVPaintFloating = 0x2000,
    kZVPaintMoving = 0x8000,
    kZVPaintDragging = 0x20000,
    kZVPaintSelectionShown = 0x40000,
    kZVPaintChanged = 0x400000,
};

// Undo records of paint edits.
constexpr uint32_t kZVUndoPaint = 8;

class ZVImagePaintSurface : public ZVImageRep
{
public:
    ZVImage *image = nullptr;
    ZVImageBitmap *surface = nullptr;  // premultiplied
    ZVImageBitmap *locked = nullptr;   // straight copy lent by LockBitmapFrame
    ZVImageBitmap *floating = nullptr; // premultiplied, present exactly while floating
    ZVImageBitmap *undo_copy = nullptr;
    ZVImageBitmap *before_drag = nullptr;
    ZVGfxRaster mask = {kZVGfxRasterFormatA8, 0, 0, 0, nullptr};
    ZVRectangle origin = {0, 0, 0, 0};    // card coordinates
    ZVRectangle selection = {0, 0, 0, 0}; // surface coordinates
    uint32_t state = 0;
    int16_t px = 0, py = 0; // pointer, card coordinates
    int16_t ax = 0, ay = 0; // anchor

    ~ZVImagePaintSurface() override;
    ZVImageRepKind GetKind() override { return kZVImageRepKindPaintSurface; }
    uint32_t GetCompression() override { return 0; }
    uint32_t GetFrameCount() override { return 1; }
    bool LockBitmapFrame(uint32_t index, float scale, ZVImageFrame *&r_frame) override;
    void UnlockBitmapFrame(uint32_t index, ZVImageFrame *frame) override;
    bool LockDrawableFrame(uint32_t index, float scale, ZVImageDrawableFrame &r_frame) override;
    void UnlockDrawableFrame(uint32_t index, ZVImageDrawableFrame &frame) override;
    bool GetGeometry(uint32_t &r_width, uint32_t &r_height) override;

private:
    ZVImageFrame *m_locked_frame = nullptr;
};

// The engine's one set of paint state, shared by the surface and the tools.
struct ZVImagePaintState
{
    ZVImage *selection_image; // the image holding the paint selection
    ZVImage *pressed_image;   // the image last pressed with a paint tool
    uint16_t saved_tool;      // the tool to go back to after select all or paste; 0 for none
    ZVRectangle shape;        // the rubber band's rectangle, surface coordinates
    int16_t band_x, band_y;   // the pointer as the rubber band constrained it, card coordinates
    ZVPoint *vertices;        // curve and polygon
    uint16_t vertex_count, vertex_capacity;
    bool secondary;           // the drag began with button 3
    uint16_t polygon_button;
    uint8_t marquee_phase;    // 0-7, stepped by the image's timer
};
extern ZVImagePaintState ZVPaintState;

// The surface is the image's representation; none otherwise.
ZVImagePaintSurface *ZVImageGetPaintSurface(ZVImage *image);

// A surface over a copy of the straight bitmap, its origin the image's rectangle.
bool ZVImagePaintSurfaceCreate(ZVImage *image, const ZVImageBitmap *bitmap, ZVImagePaintSurface *&r_surface);
bool ZVImagePaintHasSelection(ZVImagePaintSurface *surface);
void ZVImagePaintSetOrigin(ZVImagePaintSurface *surface, const ZVRectangle &rect);
void ZVImagePaintSelectAll(ZVImagePaintSurface *surface);
// The bitmap's pixels are straight.
void ZVImagePaintPaste(ZVImagePaintSurface *surface, const ZVImageBitmap *bitmap);
void ZVImagePaintLiftSelection(ZVImagePaintSurface *surface, bool erase);
void ZVImagePaintBeginMove(ZVImagePaintSurface *surface);
void ZVImagePaintStampSelection(ZVImagePaintSurface *surface);
void ZVImagePaintClearSelection(ZVImagePaintSurface *surface);
void ZVImagePaintFlipSelection(ZVImagePaintSurface *surface, bool horizontal);
void ZVImagePaintRotateSelection(ZVImagePaintSurface *surface, int32_t angle);
// A new straight bitmap: the floating selection, the selected pixels, or the whole surface.
bool ZVImagePaintGetSelectionBitmap(ZVImagePaintSurface *surface, ZVImageBitmap *&r_bitmap);
void ZVImagePaintCommitSelection(ZVImagePaintSurface *surface);
void ZVImagePaintUndo(ZVImagePaintSurface *surface);
void ZVImagePaintFreeUndo(ZVImagePaintSurface *surface);
// Renews the undo copy and the one paint record of the undo list.
void ZVImagePaintRenewUndo(ZVImagePaintSurface *surface);
void ZVImagePaintDrawOverlay(ZVImagePaintSurface *surface, ZVDrawingContext *context);
ZVRectangle ZVImagePaintAlphaBounds(const ZVImageBitmap *bitmap, uint8_t threshold);
// Redraws a rectangle of the image given in surface coordinates.
void ZVImagePaintRedrawSurfaceRect(ZVImagePaintSurface *surface, const ZVRectangle &rect);
// Schedules the next step of the marching ants.
void ZVImagePaintScheduleAnts(ZVImage *image, uint16_t milliseconds);
