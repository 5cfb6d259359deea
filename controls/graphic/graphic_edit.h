// Edit handles of a graphic, chosen by its "editmode": discs on the polygon points, or on the
// origin, primary and secondary points of one of its gradients. Dragging a handle moves the
// point; the graphic redraws and hears "mouseMove" as it goes.
#pragma once

#include <cstdint>

#include "graphics/drawing_context.h"

class ZVGraphic;

enum : uint8_t
{
    kZVGraphicEditNone = 0,
    kZVGraphicEditFillGradient = 1,
    kZVGraphicEditStrokeGradient = 2,
    kZVGraphicEditPolygon = 3,
};

class ZVGraphicEditTool
{
public:
    virtual ~ZVGraphicEditTool() = default;
    virtual bool mousedown(int16_t x, int16_t y, uint16_t button) = 0;
    virtual bool mousemove(int16_t x, int16_t y) = 0;
    virtual bool mouseup(int16_t x, int16_t y, uint16_t button) = 0;
    virtual void draw(ZVDrawingContext *context) = 0;
    virtual int32_t handleat(int16_t x, int16_t y) = 0;
    virtual ZVRectangle handlesrect() = 0;
    virtual ZVRectangle shapeextent() = 0;
    virtual uint8_t mode() = 0;
};

// A new tool for the mode (none for kZVGraphicEditNone, or a gradient mode without its gradient).
ZVGraphicEditTool *ZVGraphicEditToolCreate(ZVGraphic *graphic, uint8_t mode);
// Moves one point; with finish set the graphic is fitted to its points and redrawn.
void ZVGraphicMovePoint(ZVGraphic *graphic, uint16_t index, int16_t x, int16_t y, bool finish);
