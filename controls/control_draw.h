// How a control draws: the frame every control's draw follows (ink and blend level, a group
// with its bitmap effects, the content, the selection handles), drawing one control clipped to
// an area, the selection handles, the focus frame and the scroll-arrow boxes of scrollbars and
// buttons. Object borders (the bevel and plain border) are drawn through ZVControlDrawAdapter.
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "graphics/drawing_context.h"
#include "objects/object_appearance.h"

// Opens the frame of a control's draw; false when nothing is to be drawn (the context refused
// the effects group). The content follows within the dirty rectangle, then ZVControlDrawEnd.
bool ZVControlDrawBegin(ZVControl *control, ZVDrawingContext *context, bool isolated, bool own_layer);
void ZVControlDrawEnd(ZVControl *control, ZVDrawingContext *context, bool isolated);

// Draws one control (cards and groups): nothing when closed, or invisible with "showinvisibles"
// off, or outside the dirty rectangle.
void ZVControlDrawClipped(ZVControl *control, ZVDrawingContext *context, const ZVRectangle &dirty);
void ZVControlDrawSelectionFrame(ZVControl *control, ZVDrawingContext *context);
void ZVControlDrawFocusFrame(ZVControl *control, ZVDrawingContext *context, const ZVRectangle &dirty);

enum : uint32_t
{
    kZVArrowUp = 0,
    kZVArrowDown = 1,
    kZVArrowLeft = 2,
    kZVArrowRight = 3,
};
void ZVControlDrawArrow(ZVControl *control, ZVDrawingContext *context, int16_t x, int16_t y, uint16_t size,
                        uint32_t direction, bool draw_box, bool pressed);

// The object drawing interface over a drawing context, for the object's borders and fills.
class ZVControlDrawAdapter : public ZVObjectDrawContext
{
public:
    explicit ZVControlDrawAdapter(ZVDrawingContext *context) : m_context(context) {}
    uint16_t getdepth() override;
    void getstandardcolor(uint32_t which, ZVColor &r_color) override;
    void setforeground(const ZVColor &color) override;
    void setfillstyle(uint32_t style, ZVPatternRef pattern, int16_t origin_x, int16_t origin_y) override;
    void fillrect(const ZVRectangle &rect) override;
    void fillpolygon(const ZVPoint *points, uint32_t count) override;
    void getlinestyle(uint16_t &r_width, float &r_miter_limit) override;
    void setlinestyle(uint16_t width, float miter_limit) override;
    void drawrect(const ZVRectangle &rect) override;
    void drawtext(int16_t x, int16_t y, ZVStringRef text, ZVFontRecord *font, bool right_to_left) override;

private:
    ZVDrawingContext *m_context;
};
