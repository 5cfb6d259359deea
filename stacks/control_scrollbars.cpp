// The embedded scrollbars of fields and groups: a press on one is marked on its owner (0x4000
// horizontal, 0x8000 vertical), so that moves and the release go to that scrollbar until the
// release; turning "hScrollbar" or "vScrollbar" on makes the scrollbar from the template.
#include "stacks/control_scrollbars.h"

#include <initializer_list>

#include "stacks/control_tracking.h"
#include "display/display.h"
#include "system/settings.h"
#include "objects/property_redraw.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "stacks/stack.h"

namespace
{
// A null bar contains no point, so callers can pass both slots without checking which scrollbars
// exist.
bool Contains(ZVControl *bar, int16_t x, int16_t y)
{
    return bar != nullptr && ZVRectangleContainsPoint(bar->rect, x, y);
}

// Finds the scrollbar that holds the current press from the mark on the control, not from the
// pointer, so a drag that slides off the bar still reaches it. r_mark is the bit the caller clears
// on release, and 0 when the answer is none.
ZVControl *Marked(ZVControl *control, ZVControl *h, ZVControl *v, uint32_t &r_mark)
{
    if ((control->state & kZVControlStateHScrollbarPressed) != 0 && h != nullptr)
    {
        r_mark = kZVControlStateHScrollbarPressed;
        return h;
    }
    if ((control->state & kZVControlStateVScrollbarPressed) != 0 && v != nullptr)
    {
        r_mark = kZVControlStateVScrollbarPressed;
        return v;
    }
    r_mark = 0;
    return nullptr;
}

uint32_t ToolOf(ZVControl *control)
{
    ZVStack *stack = control->getstack();
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}
} // namespace

// Claims the press only when the control's last tracked point, mx and my, lies on a bar; the
// horizontal one is tried first. False leaves the press to the caller.
bool ZVControlScrollbarMouseDown(ZVControl *control, ZVControl *h, ZVControl *v, uint16_t button)
{
    ZVControl *bars[2] = {h, v};
    const uint32_t marks[2] = {kZVControlStateHScrollbarPressed, kZVControlStateVScrollbarPressed};
    for (int i = 0; i < 2; i++)
        if (Contains(bars[i], control->mx, control->my))
        {
            control->state |= marks[i];
            // The bar is told the point first, because mousedown carries only the button and no
            // position.
            bars[i]->mousemove(control->mx, control->my);
            bars[i]->mousedown(button);
            control->readscrollbars();
            return true;
        }
    return false;
}

bool ZVControlScrollbarMouseUp(ZVControl *control, ZVControl *h, ZVControl *v, uint16_t button)
{
    uint32_t mark = 0;
    ZVControl *bar = Marked(control, h, v, mark);
    if (bar == nullptr)
        return false;
    // The mark goes before the release is forwarded, so code run by the release no longer finds a
    // press in progress on this bar.
    control->state &= ~mark;
    bar->mouseup(button, false);
    control->readscrollbars();
    return true;
}

bool ZVControlScrollbarDoubleDown(ZVControl *control, ZVControl *h, ZVControl *v, uint16_t button)
{
    ZVControl *bars[2] = {h, v};
    const uint32_t marks[2] = {kZVControlStateHScrollbarPressed, kZVControlStateVScrollbarPressed};
    for (int i = 0; i < 2; i++)
        if (Contains(bars[i], control->mx, control->my))
        {
            control->state |= marks[i];
            bars[i]->doubledown(button);
            control->readscrollbars();
            return true;
        }
    return false;
}

bool ZVControlScrollbarDoubleUp(ZVControl *control, ZVControl *h, ZVControl *v, uint16_t button)
{
    uint32_t mark = 0;
    ZVControl *bar = Marked(control, h, v, mark);
    if (bar == nullptr)
        return false;
    control->state &= ~mark;
    bar->doubleup(button);
    control->readscrollbars();
    return true;
}

// While a bar is marked, moves go to it wherever the pointer is. Otherwise a move is claimed only
// over a bar, and the message goes to the control or, for a group that has an owner, to that
// owner.
bool ZVControlScrollbarMouseMove(ZVControl *control, ZVControl *h, ZVControl *v, int16_t x, int16_t y)
{
    uint32_t mark = 0;
    if (ZVControl *bar = Marked(control, h, v, mark))
    {
        bar->mousemove(x, y);
        control->readscrollbars();
        ZVStack *stack = control->getstack();
        // The window is brought up to date before the mouseMove handler runs, so the drag shows
        // without waiting for the script.
        if (stack != nullptr)
            ZVDisplaySyncDisplay(stack->window);
        control->mx = x;
        control->my = y;
        ZVControlSendWithNumbers(control, "mouseMove", x, y);
        return true;
    }
    bool group = control->gettype() == kZVObjectTypeGroup;
    bool over = Contains(h, x, y) || Contains(v, x, y);
    // A selected control never claims the move for its bars. A group skips the tool test, so its
    // bars claim the point under the other tools too.
    if ((control->state & kZVControlStateSelected) != 0 || !over || (!group && ToolOf(control) != kZVToolBrowse))
    {
        for (ZVControl *bar : {h, v})
            if (bar != nullptr)
                bar->mouseleave();
        return false;
    }
    control->mx = x;
    control->my = y;
    ZVObject *target = group && control->owner != nullptr ? control->owner : control;
    ZVControlSendWithNumbers(target, ZVDragDestination != nullptr ? "dragMove" : "mouseMove", x, y);
    return true;
}

bool ZVControlSetScrollbarFlag(ZVControl *control, ZVControl *&x_scrollbar, bool horizontal, bool value)
{
    uint32_t flag = horizontal ? kZVControlFlagHScrollbar : kZVControlFlagVScrollbar;
    // An unchanged flag ends here, so switching on twice does not make a second scrollbar over the
    // one in the slot.
    if (((control->flags & flag) != 0) == value)
        return false;
    control->flags = value ? control->flags | flag : control->flags & ~flag;
    control->layerattrschanged = 1;
    if (!value)
    {
        if (x_scrollbar != nullptr)
        {
            ZVObjectDelete(x_scrollbar);
            x_scrollbar = nullptr;
        }
        if (control->opened != 0)
            control->setsbrects();
        return true;
    }
    ZVControl *made = ZVControlMakeEmbeddedScrollbar(control, horizontal);
    // With nothing to copy, the flag stays on and the slot stays as it was; the answer is still
    // true because the flag changed.
    if (made == nullptr)
        return true;
    x_scrollbar = made;
    if (control->opened != 0)
    {
        if (horizontal)
            control->hscroll(0, true);
        else
            control->vscroll(0, true);
        made->open();
        if (horizontal)
        {
            // The copy arrives with the template's shape. A width one more than the height, 17 for
            // a height of 16, leaves it wider than tall before setsbrects places it.
            ZVRectangle r = made->rect;
            r.width = uint16_t(r.height + 1);
            made->applyrect(r);
        }
        control->setsbrects();
    }
    return true;
}

ZVControl *ZVControlMakeEmbeddedScrollbar(ZVControl *control, bool horizontal)
{
    ZVControl *base = ZVObjectAsControl(ZVTemplateScrollbar);
    if (base == nullptr)
        return nullptr;
    ZVControl *made = base->clone(false, kZVPlacementNone, false);
    if (made == nullptr)
        return nullptr;
    (void)horizontal;
    made->owner = control;
    // The bits are cleared first because the OR below can only add: a disabled template would
    // otherwise give a disabled bar to an enabled control.
    made->flags &= ~(kZVObjectFlagTraversalOn | kZVObjectFlagThreeD | kZVObjectFlagDisabled);
    made->flags |= control->flags & (kZVObjectFlagThreeD | kZVObjectFlagDisabled);
    made->state |= kZVControlStateEmbedded;
    return made;
}
