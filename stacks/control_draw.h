// How a control draws: the frame every control's draw follows (ink and blend level, a group
// with its bitmap effects, the content, the selection handles), drawing one control clipped to
// an area, the selection handles, the focus frame and the scroll-arrow boxes of scrollbars and
// buttons.
#pragma once

#include <cstdint>

#include "stacks/control.h"
#include "graphics/drawing_context.h"
#include "objects/object_appearance.h"
#include "stacks/redraw.h"

// Opens the frame of a control's draw; false when nothing is to be drawn (the context refused
// the effects group). The content follows within the dirty rectangle, then ZVControlDrawEnd.
bool ZVControlDrawBegin(ZVControl *control, ZVDrawingContext *context, bool isolated, bool own_layer);
void ZVControlDrawEnd(ZVControl *control, ZVDrawingContext *context, bool isolated);

// Draws one control (cards and groups): nothing when closed, or invisible with "showinvisibles"
// off, or outside the dirty rectangle.
void ZVControlDrawClipped(ZVControl *control, ZVDrawingContext *context, const ZVRectangle &dirty);
void ZVControlDrawSelectionFrame(ZVControl *control, ZVDrawingContext *context);
// The controls as the redraw draws them: their layer ids, effective rectangles and clipped
// drawing; an object that is no control keeps no layer id and draws nothing.
class ZVControlRedrawing final : public ZVRedrawControls
{
public:
    uint32_t *LayerId(ZVObject *object) override;
    ZVRectangle EffectiveRect(ZVObject *object) override;
    void Draw(ZVObject *object, ZVDrawingContext *context, const ZVRectangle &dirty) override;
};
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
