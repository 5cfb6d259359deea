// The control base's drawing: the frame around every control's content, one control drawn
// clipped, the selection handles, the focus frame and the scroll-arrow boxes.
#include "stacks/control_draw.h"

#include <utility>

#include "stacks/control_effects.h"
#include "display/theme.h"
#include "stacks/redraw.h"
#include "system/settings.h"
#include "objects/object_shapes.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "script/utilities.h"

namespace
{
// Hidden controls count as shown while ZVShowInvisibles is on, so clipped drawing honours that
// setting without touching the flag.
bool IsShown(ZVControl *control)
{
    return (control->flags & kZVObjectFlagVisible) != 0 || ZVShowInvisibles;
}

bool MacintoshLike()
{
    // Either source is enough: a Macintosh theme gives the Macintosh arrow geometry even when
    // ZVLookAndFeel holds another look.
    return ZVLookAndFeel == kZVLookAndFeelMacintosh ||
           (ZVCurrentTheme != nullptr && ZVCurrentTheme->GetLookAndFeel() == kZVLookAndFeelMacintosh);
}

ZVColor EngineColor(const ZVEngineColor &color)
{
    // The channels are 16 bits wide and pixel takes the high byte of each as 0xRRGGBB: red 0xFFFF,
    // green 0x8000 and blue 0 give 0xFF8000.
    ZVColor out = {0, color.red, color.green, color.blue, 0};
    out.pixel = uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 | uint32_t(color.blue >> 8);
    return out;
}

void SetSlot(ZVControl *control, ZVDrawingContext *context, uint32_t slot)
{
    ZVObjectSetForeground(control, context, slot, false, false);
}

void Stroke(ZVDrawingContext *context, const ZVPoint *points, uint16_t count)
{
    context->DrawLines(points, count, false);
}
} // namespace

// ---- The frame of a draw ----------------------------------------------------------------------------

bool ZVControlDrawBegin(ZVControl *control, ZVDrawingContext *context, bool isolated, bool own_layer)
{
    // An isolated draw opens no layer. ZVControlDrawEnd tests the same flag, so both calls must
    // get the same value or the layers on the context no longer pair up.
    if (isolated)
        return true;
    // With own_layer the ink and opacity already on the context stay in force; the layer is still
    // opened.
    if (!own_layer)
    {
        context->SetInk(control->ink);
        // Maps the blend level from 0..100 to 0..255 with the fraction dropped: 50 gives 127 and
        // 100 gives 255. The multiplication is done in 32 bits so that it cannot overflow a narrow
        // type.
        context->SetOpacity(uint8_t(uint32_t(control->blendlevel) * 255 / 100));
    }
    if (control->bitmapeffects != nullptr)
        return context->BeginLayerWithEffects(*control->bitmapeffects, control->rect);
    context->BeginLayer(false);
    return true;
}

void ZVControlDrawEnd(ZVControl *control, ZVDrawingContext *context, bool isolated)
{
    if (isolated)
        return;
    context->EndLayer();
    // The handles come after EndLayer, so they lie on top of the finished control, outside its
    // layer, and its effects and blend level do not apply to them.
    if ((control->state & kZVControlStateSelected) != 0)
        ZVControlDrawSelectionFrame(control, context);
}

void ZVControlDrawClipped(ZVControl *control, ZVDrawingContext *context, const ZVRectangle &dirty)
{
    if (control->opened == 0 || !IsShown(control))
        return;
    // An empty intersection returns before Save, so a control outside the dirty rectangle leaves
    // the context untouched.
    ZVRectangle area = ZVRectangleIntersect(dirty, control->geteffectiverect());
    if (area.width == 0 || area.height == 0)
        return;
    context->Save();
    // The control starts from full opacity and plain copy, whatever the caller had set. Restore
    // then brings back the caller's state and removes the clip.
    context->SetOpacity(255);
    context->SetInk(kZVInkSrcCopy);
    context->ClipToRect(area);
    control->draw(context, area, false, false);
    context->Restore();
}

void ZVControlDrawSelectionFrame(ZVControl *control, ZVDrawingContext *context)
{
    if (ZVSelectionHandlesHidden)
        return;
    // A control locked in place gets stippled handles, so the user can tell it from one that can
    // be moved.
    bool locked = (control->flags & kZVObjectFlagLockLocation) != 0;
    context->SetOpacity(255);
    context->SetInk(kZVInkSrcCopy);
    context->SetFillStyle(locked ? kZVFillStyleStippled : kZVFillStyleSolid, nullptr, 0, 0);
    context->SetForeground(EngineColor(ZVSelectionHandleColor));
    ZVRectangle handles[8];
    ZVControlGetHandleRects(control, handles);
    context->FillRects(handles, 8);
    // The fill style is put back to solid because later fills would otherwise come out stippled.
    // Opacity, ink and foreground keep the values set here.
    if (locked)
        context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
}

// The frame shows in the focus colour of the control (its own or inherited).
void ZVControlDrawFocusFrame(ZVControl *control, ZVDrawingContext *context, const ZVRectangle &)
{
    // No focus frame under the Windows 95 look, nor for a control that has the no-border flag.
    if (ZVLookAndFeel == kZVLookAndFeelWindows95 || (control->moreflags & kZVObjectMoreFlagNoFocusBorder) != 0)
        return;
    // A negative inset grows the rectangle: a control of 100 by 20 gets a frame of 104 by 24, two
    // pixels out on each side.
    ZVRectangle frame = ZVRectangleInset(control->rect, -2);
    // The theme goes first; when it reports that it drew the border, nothing more is done here.
    if (ZVCurrentTheme != nullptr && ZVCurrentTheme->DrawFocusBorder(context, frame))
        return;
    // In these cases the frame moves back in by one pixel and so stands one pixel outside the
    // control instead of two.
    if ((ZVCurrentTheme == nullptr && ZVLookAndFeel == kZVLookAndFeelMacintosh) ||
        (ZVCurrentTheme != nullptr && ZVCurrentTheme->GetKind() == 7))
        frame = ZVRectangleInset(frame, 1);
    // Only the line width changes for the frame. The old style is read first and set again
    // afterwards, so the caller's lines keep their width.
    uint16_t width;
    int16_t style, cap, join;
    context->GetLineStyle(width, style, cap, join);
    SetSlot(control, context, kZVColorSlotFocus);
    context->SetLineStyle(2, style, cap, join);
    context->StrokeRect(frame, true);
    context->SetLineStyle(width, style, cap, join);
}

// ---- Scroll arrows ------------------------------------------------------------------------------

namespace
{
// The Motif look without a box: a bevelled triangle.
void DrawMotifTriangle(ZVControl *control, ZVDrawingContext *context, int32_t x,
                       int32_t y, int32_t s, uint32_t direction, bool pressed)
{
    // a is the apex, b1 and b2 are the ends of the base. For an up arrow with s = 16 they lie at
    // (8, 1), (15, 14) and (1, 14) from x, y.
    ZVPoint a, b1, b2;
    switch (direction)
    {
    case kZVArrowUp:
        a = {int16_t(x + s / 2), int16_t(y + 1)};
        b1 = {int16_t(x + s - 1), int16_t(y + s - 2)};
        b2 = {int16_t(x + 1), int16_t(y + s - 2)};
        break;
    case kZVArrowDown:
        a = {int16_t(x + s / 2), int16_t(y + s - 1)};
        b1 = {int16_t(x + 1), int16_t(y + 1)};
        b2 = {int16_t(x + s - 1), int16_t(y + 1)};
        break;
    case kZVArrowLeft:
        a = {int16_t(x), int16_t(y + s / 2)};
        b1 = {int16_t(x + s - 2), int16_t(y + s - 1)};
        b2 = {int16_t(x + s - 2), int16_t(y + 1)};
        break;
    default:
        a = {int16_t(x + s - 1), int16_t(y + s / 2)};
        b1 = {int16_t(x + 1), int16_t(y + 1)};
        b2 = {int16_t(x + 1), int16_t(y + s - 1)};
        break;
    }
    ZVPoint triangle[3] = {a, b1, b2};
    SetSlot(control, context, kZVColorSlotBack);
    context->FillPolygon(triangle, 3);
    bool three_d = (control->flags & kZVObjectFlagThreeD) != 0;
    // The first pass paints the lower and right edges, the second the upper and left ones.
    // Swapping the two colours makes a pressed arrow look sunken; without the 3D flag both are the
    // border colour and a swap would change nothing.
    uint32_t first = three_d ? kZVColorSlotBottom : kZVColorSlotBorder;
    uint32_t second = three_d ? kZVColorSlotTop : kZVColorSlotBorder;
    if (pressed && three_d)
        std::swap(first, second);
    bool up_or_left = direction == kZVArrowUp || direction == kZVArrowLeft;
    for (int pass = 0; pass < 2; pass++)
    {
        SetSlot(control, context, pass == 0 ? first : second);
        // Up and left: the polyline first, the line second; down and right the other way.
        bool polyline = (pass == 0) == up_or_left;
        // Three points draw the side from a to b1 and the base; two points draw the remaining side
        // from a to b2. In the two-point case the middle entry repeats b2, so the line ends there.
        ZVPoint line[3] = {a, polyline ? b1 : b2, b2};
        Stroke(context, line, polyline ? 3 : 2);
        if (pass == 1)
            break;
        // All three corners move one pixel inwards between the passes, so the second colour runs
        // just inside the first.
        switch (direction)
        {
        case kZVArrowUp:
            a.y++, b1.x--, b1.y--, b2.x++, b2.y--;
            break;
        case kZVArrowDown:
            a.y--, b1.x++, b1.y++, b2.x--, b2.y++;
            break;
        case kZVArrowLeft:
            a.x++, b1.x--, b1.y--, b2.x--, b2.y++;
            break;
        default:
            a.x--, b1.x++, b1.y++, b2.x++, b2.y--;
            break;
        }
    }
}
} // namespace

void ZVControlDrawArrow(ZVControl *control, ZVDrawingContext *context, int16_t x, int16_t y, uint16_t size,
                        uint32_t direction, bool draw_box, bool pressed)
{
    // A theme that answers yes here suppresses the whole arrow, box and border included.
    if (ZVCurrentTheme != nullptr && ZVCurrentTheme->IsSupported(1))
        return;
    int32_t s = size;
    bool mac = MacintoshLike();
    bool opaque = (control->flags & kZVObjectFlagOpaque) != 0;
    if (ZVLookAndFeel == kZVLookAndFeelMotif && !draw_box)
    {
        DrawMotifTriangle(control, context, x, y, s, direction, pressed);
        return;
    }
    ZVRectangle box = {x, y, size, size};
    if (draw_box)
    {
        // A field's scrollbar takes the field's background.
        ZVObject *colours = control;
        // Only the fill below uses this object. The glyph and the border keep taking their colours
        // from the control itself.
        if (control->gettype() == kZVObjectTypeScrollbar && control->owner != nullptr &&
            control->owner->gettype() == kZVObjectTypeField)
            colours = control->owner;
        // The hilite colour needs all three conditions: opaque, pressed and Macintosh. Any other
        // box is filled with the background colour.
        ZVObjectSetForeground(colours, context, opaque && pressed && mac ? kZVColorSlotHilite : kZVColorSlotBack,
                              false, false);
        context->FillRect(box, false);
    }
    // The glyph.
    int32_t sp = s + (mac ? 2 : 0);
    // t is the width of the glyph's base and h, half of it, the height. Size 16 gives t = 6 and h
    // = 3, or t = 8 and h = 4 in the Macintosh style. Outside that style a size below 6 leaves t
    // at zero or less, and no glyph is drawn.
    int32_t t = sp / 2 - (mac ? 1 : 2);
    if (t > 0)
    {
        int32_t h = t / 2;
        int32_t across = (sp - t) / 2, along = (sp - t / 2) / 2;
        // The glyph sits one pixel up and left of its computed place, except when pressed under
        // Windows 95. There it takes the computed place, so pressing moves it down and right by
        // one pixel.
        int32_t shift = pressed && ZVLookAndFeel == kZVLookAndFeelWindows95 ? 0 : -1;
        // With an odd t the middle of the base falls between two pixels, so the apex becomes two
        // points wide to stay symmetric: t = 7 puts them at u = 3 and u = 4.
        bool wide_apex = (t & 1) != 0;
        // In arrow space: u across the axis, v along it with the apex at v = 0.
        ZVPoint points[4];
        uint16_t count = 0;
        // Turns arrow space into context coordinates. Down and right mirror v as h - v, which puts
        // the apex on the far side; left and right exchange the axes.
        auto put = [&](int32_t u, int32_t v) {
            int32_t px, py;
            switch (direction)
            {
            case kZVArrowUp: px = x + across + u, py = y + along + v; break;
            case kZVArrowDown: px = x + across + u, py = y + along + h - v; break;
            case kZVArrowLeft: px = x + along + v, py = y + across + u; break;
            default: px = x + along + h - v, py = y + across + u; break;
            }
            points[count++] = {int16_t(px + shift), int16_t(py + shift)};
        };
        put(0, h);
        put(t / 2, 0);
        if (wide_apex)
            put(t / 2 + 1, 0);
        put(t, h);
        // A control that is not opaque uses its own foreground. An opaque one uses black, or gray
        // when disabled outside Motif, save that a pressed Macintosh arrow without a box takes the
        // background colour.
        if (!opaque)
            SetSlot(control, context, kZVColorSlotFore);
        else if (pressed && !draw_box && mac)
            SetSlot(control, context, kZVColorSlotBack);
        else
            context->SetForeground((control->flags & kZVObjectFlagDisabled) != 0 && ZVLookAndFeel != kZVLookAndFeelMotif
                                      ? context->GetGray()
                                      : context->GetBlack());
        context->FillPolygon(points, count);
        context->DrawLines(points, count, true);
    }
    if (!draw_box)
        return;
    // The border is drawn last so that neither fill nor glyph covers it. Pressing replaces the
    // raised two-pixel bevel with a plain one-pixel border; the Macintosh style drops its sunken
    // bevel instead.
    if (mac)
        ZVObjectDraw3DBorder(control, context, box, pressed ? 0u : uint32_t(kZVBevelSunken), 1);
    else if (!pressed)
        ZVObjectDraw3DBorder(control, context, box, kZVBevelRaised, 2);
    else
        ZVObjectDrawBorder(control, context, box, 1);
}

uint32_t *ZVControlRedrawing::LayerId(ZVObject *object)
{
    // Returns the address of the control's own field, so the redraw can change the id in place.
    // The pointer is valid only as long as the control lives.
    ZVControl *control = ZVObjectAsControl(object);
    return control != nullptr ? &control->layerid : nullptr;
}

ZVRectangle ZVControlRedrawing::EffectiveRect(ZVObject *object)
{
    ZVControl *control = ZVObjectAsControl(object);
    // An object that is no control falls back to its plain rectangle.
    return control != nullptr ? control->geteffectiverect() : object->rect;
}

void ZVControlRedrawing::Draw(ZVObject *object, ZVDrawingContext *context, const ZVRectangle &dirty)
{
    if (ZVControl *control = ZVObjectAsControl(object))
        ZVControlDrawClipped(control, context, dirty);
}

// A control drawn alone for a snapshot or a mask, in the blend the snapshot set up; a card when it
// is the one its stack shows.
void ZVControl::drawalone(ZVDrawingContext *context, const ZVRectangle &dirty) { draw(context, dirty, false, true); }
void ZVCard::drawalone(ZVDrawingContext *context, const ZVRectangle &dirty)
{
    ZVStack *stack = getstack();
    // A card that is not its stack's current one, or that has no stack, draws nothing.
    if (stack != nullptr && stack->curcard == this)
        ZVCardRenderDirect(stack, context, dirty);
}
