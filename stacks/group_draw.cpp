// Drawing a group: its background, its children clipped to the view, the embedded scrollbars,
// then the frame and the label, between the layer the drawing contract opens and closes. The
// native theme's group boxes and menu bars are the theme's; on this platform the group draws
// its own frame.
#include "stacks/group.h"

#include "foundation/foundation.h"
#include "graphics/drawing_context.h"
#include "system/settings.h"
#include "objects/object_appearance.h"
#include "stacks/control_layer.h"
#include "stacks/stack_internal.h"

namespace
{
constexpr ZVInk kInkCopy = 3;

// The edges are worked out in 32 bits, since x plus width can pass the 16-bit range. For
// {0,0,100,50} and {80,10,100,100} the result is left 80, top 10, right 100, bottom 50, so
// {80,10,20,40}.
ZVRectangle Intersect(const ZVRectangle &a, const ZVRectangle &b)
{
    int32_t left = a.x > b.x ? a.x : b.x, top = a.y > b.y ? a.y : b.y;
    int32_t right = a.x + int32_t(a.width) < b.x + int32_t(b.width) ? a.x + int32_t(a.width) : b.x + int32_t(b.width);
    int32_t bottom =
        a.y + int32_t(a.height) < b.y + int32_t(b.height) ? a.y + int32_t(a.height) : b.y + int32_t(b.height);
    // Rectangles that merely touch count as empty. Without this return a negative difference would
    // wrap in the unsigned width: -5 would become 65531.
    if (right <= left || bottom <= top)
        return {int16_t(left), int16_t(top), 0, 0};
    return {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

bool IsEmpty(const ZVRectangle &r) { return r.width == 0 || r.height == 0; }

// One control drawn on its own within the dirty area: nothing while it is closed or hidden.
void DrawClipped(ZVControl *control, ZVDrawingContext *context, const ZVRectangle &dirty)
{
    // ZVShowInvisibles lets hidden controls through, but a closed one is still skipped.
    if (control->opened == 0 || ((control->flags & kZVObjectFlagVisible) == 0 && !ZVShowInvisibles))
        return;
    ZVRectangle area = Intersect(dirty, control->geteffectiverect());
    if (IsEmpty(area))
        return;
    // The save and restore keep one child's clip, ink and opacity from reaching the next sibling.
    context->Save();
    context->SetOpacity(255);
    context->SetInk(kInkCopy);
    context->ClipToRect(area);
    control->draw(context, area, false, false);
    context->Restore();
}

void DrawSelectionFrame(ZVGroup *group, ZVDrawingContext *context)
{
    if (ZVSelectionHandlesHidden)
        return;
    ZVRectangle handles[8];
    ZVControlGetHandleRects(group, handles);
    context->SetOpacity(255);
    context->SetInk(kInkCopy);
    bool locked = (group->flags & kZVObjectFlagLockLocation) != 0;
    ZVPatternRef pattern = nullptr;
    int16_t style = 0, px = 0, py = 0;
    context->GetFillStyle(style, pattern, px, py);
    context->SetFillStyle(locked ? 2 : 0, nullptr, 0, 0);
    context->SetForeground(ZVStackColorOf(ZVSelectionHandleColor));
    context->FillRects(handles, 8);
    if (locked)
        context->SetFillStyle(0, nullptr, 0, 0);
}

// The frame, interrupted by the label when the group shows one.
void DrawFrameAndLabel(ZVGroup *group, ZVDrawingContext *context)
{
    bool bordered = (group->flags & kZVObjectFlagShowBorder) != 0;
    bool threed = (group->flags & kZVObjectFlagThreeD) != 0;
    uint32_t width = group->borderwidth;
    // An empty label counts as no label: the group's name takes its place.
    ZVStringRef text = group->label != nullptr && !ZVStringIsEmpty(group->label)
                           ? group->label
                           : group->name != nullptr ? ZVNameGetString(group->name) : ZVEmptyString;
    bool labelled = (group->flags & kZVGroupFlagShowName) != 0 && !ZVStringIsEmpty(text);
    if (!labelled)
    {
        if (!bordered)
            return;
        if (threed)
            ZVObjectDraw3DBorder(group, context, group->rect, kZVBevelSunken, width);
        else
            ZVObjectDrawBorder(group, context, group->rect, width);
        return;
    }
    ZVRectangle measured = ZVObjectMeasureText(group, text);
    // The measured rectangle is relative to the baseline, so its negative y is the ascent. With an
    // ascent of 12 the frame's top moves down 6 and its height shrinks by 6: the bottom edge stays
    // put and the top line runs through the text's height.
    int32_t ascent = -measured.y, text_width = measured.width;
    ZVRectangle frame = group->rect;
    frame.y = int16_t(frame.y + ascent / 2);
    frame.height = uint16_t(frame.height > ascent / 2 ? frame.height - ascent / 2 : 0);
    // With x 10, border width 2 and text 40 wide, the gap runs from 18 to 62. The text starts at
    // 20, which leaves two pixels free on either side.
    int32_t gap_left = group->rect.x + 6 + int32_t(width), gap_right = gap_left + text_width + 4;
    if (bordered)
    {
        // Half the border width, but at least one line: width 5 gives insets 0 and 1, width 0 or 1
        // gives inset 0 alone.
        uint32_t passes = width >= 2 ? width / 2 : 1;
        for (uint32_t pass = 0; pass < passes * (threed ? 2 : 1); pass++)
        {
            uint32_t inset = pass % passes;
            uint32_t slot = !threed ? kZVColorSlotBorder : pass < passes ? kZVColorSlotTop : kZVColorSlotBottom;
            ZVObjectSetForeground(group, context, slot, false, false);
            int16_t l = int16_t(frame.x + inset), t = int16_t(frame.y + inset);
            int16_t r = int16_t(frame.x + int32_t(frame.width) - 1 - inset);
            int16_t b = int16_t(frame.y + int32_t(frame.height) - 1 - inset);
            // The top side is drawn in two pieces that stop at the gap, so the label needs no
            // background painted over the line.
            context->DrawLine(l, t, int16_t(gap_left), t);
            context->DrawLine(int16_t(gap_right), t, r, t);
            context->DrawLine(r, t, r, b);
            context->DrawLine(r, b, l, b);
            context->DrawLine(l, b, l, t);
        }
    }
    ZVObjectSetForeground(group, context, kZVColorSlotFore, false, false);
    ZVObjectDrawText(group, context, int16_t(gap_left + 2), int16_t(group->rect.y + int32_t(width) / 2 - 2 + ascent),
                     text, group->font);
}
} // namespace

void ZVGroup::draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer)
{
    ZVRectangle area = dirty;
    if (!isolated)
    {
        // With own_layer the group's blend level and ink are not applied here. When isolated, no
        // layer is opened or closed at all and the selection handles are left out too.
        if (!own_layer)
        {
            // Scales a percentage to a byte: 100 gives 255, 50 gives 127.
            context->SetOpacity(uint8_t(uint32_t(blendlevel) * 255 / 100));
            context->SetInk(ink);
        }
        ZVObjectBitmapEffects *effects = ZVControlGetBitmapEffects(this);
        if (effects != nullptr)
        {
            // On false this leaves before EndLayer, so that result has to mean that no layer is
            // open.
            if (!context->BeginLayerWithEffects(*effects, rect))
                return;
            area = context->GetClip();
        }
        else
            context->BeginLayer(!own_layer && ink != kInkCopy);
    }
    // A scrolling layer holds the whole content, also where the group does not show it now.
    bool content_layer = own_layer && ZVControlGetLayerKind(this) == kZVLayerKindScrolling;
    if ((flags & kZVObjectFlagOpaque) != 0)
    {
        ZVObjectSetForeground(this, context, kZVColorSlotBack, false, false);
        context->FillRect(content_layer ? area : rect, false);
    }
    // The view rectangle limits the children alone; the scrollbars below are clipped to the whole
    // rectangle instead.
    ZVRectangle clip = content_layer ? area : Intersect(area, ZVGroupGetViewRect(this));
    if (!IsEmpty(clip) && controls != nullptr)
    {
        // The ring runs from the bottom layer up, so later children paint over earlier ones.
        ZVControl *child = controls;
        do
        {
            DrawClipped(child, context, clip);
            child = ZVDLListNext(child);
        } while (child != controls);
    }
    ZVRectangle bars = Intersect(area, rect);
    if (!IsEmpty(bars))
    {
        context->Save();
        context->ClipToRect(bars);
        for (ZVControl *bar : {hscrollbar, vscrollbar})
            if (bar != nullptr && !IsEmpty(Intersect(bar->rect, bars)))
                bar->draw(context, bars, false, false);
        context->Restore();
    }
    context->SetOpacity(255);
    context->SetInk(kInkCopy);
    // The frame comes after the children and scrollbars, so neither can cover it.
    DrawFrameAndLabel(this, context);
    if (!isolated)
    {
        context->EndLayer();
        // The handles are drawn once the layer is closed, outside the group's own ink, blending
        // and effects.
        if ((state & kZVControlStateSelected) != 0)
            DrawSelectionFrame(this, context);
    }
}
