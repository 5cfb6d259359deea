// The EPS control: an Encapsulated PostScript document on a card (its PostScript text, a
// prolog, a preview image kept with it, the bounding box and page size of its header, the
// offsets of its pages and the scales it is shown at). The engine does not interpret PostScript.
// The control loads, keeps and saves its record (tag 19), imports files (reading the bounding
// box and pages from the header comments), sizes itself from them and draws a placeholder frame.
#pragma once

#include <cstdint>

#include "stacks/control.h"

// The EPS control's bits of the flags word.
enum : uint32_t
{
    kZVEPSFlagPreview = 0x4000,       // a preview image is kept (and stored)
    kZVEPSFlagNew = 0x8000,           // set on every new object; nothing reads it
    kZVEPSFlagIndependent = 0x10000,  // the two scales are independent (the y scale is stored)
};

class ZVEPS : public ZVControl
{
public:
    uint32_t size = 0;           // bytes of the PostScript text
    char *postscript = nullptr;  // owned; size bytes and a NUL
    char *prolog = nullptr;      // owned NUL-terminated string; none is empty
    double xscale = 0.5;
    double yscale = 0.5;
    int16_t keptvalue = 0;       // kept through load, save and copy
    int16_t tx = 0, ty = 0;      // the bounding box's origin
    uint16_t ex = 612, ey = 792; // the page's width and height in points
    uint16_t curpage = 1;
    uint16_t pagecount = 0;
    uint32_t *pageindex = nullptr; // owned; pagecount offsets into the text
    ZVControl *image = nullptr;    // owned preview image, owned by this control; none without one
    // The class section of the extended block a file gave, written back as it came.
    ZVDataRef keptsection = nullptr;

    ZVEPS();
    ZVEPS(const ZVEPS &source);
    ~ZVEPS() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    void destroy() override;
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override;
    // The frame only (the PostScript is not interpreted): the background when opaque, dashed
    // diagonals while moved or resized, the border, the focus and selection frames.
    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer) override;
    // The press and release send the mouse messages under the browse tool (any button), the
    // help message under the help tool and select, move and resize under the pointer tool.
    bool mousedown(uint16_t button) override;
    bool mouseup(uint16_t button, bool released) override;
    bool setrect(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setwidth(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setheight(ZVExecContext &ctxt, ZVValueRef value) override;
};

inline ZVEPS *ZVObjectAsEPS(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypeEPS ? static_cast<ZVEPS *>(object) : nullptr;
}

// The screen's points per pixel, horizontal and vertical, as the last construction found them.
extern double ZVEPSPointsPerPixelX, ZVEPSPointsPerPixelY;
// Recomputes them from the screen: 96 dpi when the window system reports no size.
void ZVEPSComputePointsPerPixel();

// Reads the whole file as the PostScript text, names the object after the file and sizes it
// from the header. False when the file cannot be read, is longer than 32-bit lengths hold, or
// its binary header points outside it.
bool ZVEPSImport(ZVEPS *eps, ZVStringRef path, ZVStreamHandle *stream);
// The bounding box, page size and page offsets from the text's header comments; a binary
// header's PostScript section and a preview section are cut out of the text first. False only
// when a binary header's section does not lie within the text (which is then left as it was).
bool ZVEPSParseHeader(ZVEPS *eps);
// The width and height (less the border) from the page size and the scales.
void ZVEPSSizeFromScales(ZVEPS *eps);
// The scales from the width and height (less the border).
void ZVEPSComputeScales(ZVEPS *eps);

// A new EPS object, sized from the default page and scales.
ZVObject *ZVEPSNew();

// The class's start: its record tag and its copies.
void ZVEPSInitialize();
