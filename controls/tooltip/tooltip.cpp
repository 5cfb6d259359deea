// The tooltip window's timing and sizing. Pointer moves and text changes only schedule: the
// display's delayed "internal" opens the tip and "internal2" closes it, so nothing here waits.
#include "controls/tooltip/tooltip.h"

#include <new>

#include "controls/control_services.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "host/engine.h"
#include "objects/dispatcher.h"
#include "stacks/card.h"
#include "stacks/stack_services.h"

ZVTooltipWindow *ZVTooltipObject = nullptr;

namespace
{
ZVNameRef ShowMessage() { return ZVNameLookupCString("internal"); }
ZVNameRef HideMessage() { return ZVNameLookupCString("internal2"); }

bool IsEmpty(ZVStringRef text) { return text == nullptr || ZVStringIsEmpty(text); }
bool IsOpen(ZVTooltipWindow *tooltip) { return ZVStackHasWindow(tooltip) && ZVStackIsOpen(tooltip); }

// Without a text measurer of the display, a line is 7 pixels a character and 15 high.
uint32_t RoughWidth(ZVStringRef line, void *) { return 7 * ZVStringGetLength(line); }
} // namespace

ZVTooltipWindow::ZVTooltipWindow()
{
    ZVObjectSetNameFromCString(this, "Tool Tip");
    text = ZVValueRetain(ZVEmptyString);
    state |= kZVObjectStateInternal;
    ZVCard *card = new (std::nothrow) ZVCard();
    if (card != nullptr)
    {
        card->state |= kZVObjectStateInternal;
        ZVStackAppendCard(this, card);
    }
    ZVTooltipObject = this;
}

ZVTooltipWindow::~ZVTooltipWindow()
{
    if (!destroyed)
        ZVTooltipWindow::destroy();
}

void ZVTooltipWindow::destroy()
{
    if (destroyed)
        return;
    ZVDisplayCancelMessage(this, nullptr);
    ZVValueRelease(text);
    text = nullptr;
    target = nullptr;
    if (ZVTooltipObject == this)
        ZVTooltipObject = nullptr;
    // The engine keeps the tip among the dispatcher's internal stacks; it must not stay in that
    // ring once freed, whoever deletes it.
    ZVDispatchRemoveInternalStack(this);
    if (owner == ZVDispatcher)
        owner = nullptr;
    ZVStack::destroy();
}

void ZVTooltipWindow::close() { ZVStack::close(); }

void ZVTooltipWindow::timer(ZVNameRef message, ZVParameter *)
{
    if (ZVNameIsEqualToCaseless(message, ShowMessage()))
        ZVTooltipShow(this);
    else
        ZVTooltipClose(this);
}

void ZVTooltipSetTarget(ZVTooltipWindow *tooltip, int16_t x, int16_t y, ZVCard *card)
{
    ZVDisplayCancelMessage(tooltip, nullptr);
    tooltip->pointerx = x;
    tooltip->pointery = y;
    tooltip->target = card;
    if (IsEmpty(tooltip->text))
        return;
    if (IsOpen(tooltip))
        ZVDisplayDelayMessage(tooltip, HideMessage(), kZVTooltipStayTime);
    else if ((tooltip->state & kZVTooltipStateShown) == 0 && ZVTooltipDelay != 0)
        ZVDisplayDelayMessage(tooltip, ShowMessage(), ZVTooltipDelay);
}

ZVCard *ZVTooltipForgetTarget(ZVTooltipWindow *tooltip, ZVObject *object)
{
    ZVCard *old = tooltip->target;
    if (old != nullptr && static_cast<ZVObject *>(old) == object)
        tooltip->target = nullptr;
    return old;
}

void ZVTooltipSetText(ZVTooltipWindow *tooltip, ZVStringRef text)
{
    ZVStringRef current = tooltip->text != nullptr ? tooltip->text : ZVEmptyString;
    if (text == nullptr)
        text = ZVEmptyString;
    if (ZVStringIsEqualTo(current, text, kZVStringOptionCompareExact))
        return;
    if (IsEmpty(text))
    {
        ZVTooltipClearText(tooltip);
        return;
    }
    ZVValueRelease(tooltip->text);
    tooltip->text = ZVValueRetain(text);
    tooltip->state &= ~kZVTooltipStateShown;
    if (!IsOpen(tooltip) || (tooltip->state & kZVTooltipStateWaitForDelay) != 0)
    {
        if (ZVTooltipDelay != 0)
            ZVDisplayDelayMessage(tooltip, ShowMessage(), ZVTooltipDelay);
        return;
    }
    ZVTooltipClose(tooltip);
    ZVTooltipShow(tooltip);
}

void ZVTooltipClearText(ZVTooltipWindow *tooltip)
{
    if (!IsEmpty(tooltip->text))
    {
        tooltip->state &= ~kZVTooltipStateShown;
        if (IsOpen(tooltip) && (tooltip->state & kZVTooltipStateWaitForDelay) == 0)
            ZVTooltipClose(tooltip);
        ZVDisplayCancelMessage(tooltip, nullptr);
    }
    ZVValueRelease(tooltip->text);
    tooltip->text = ZVValueRetain(ZVEmptyString);
}

void ZVTooltipClose(ZVTooltipWindow *tooltip)
{
    ZVDisplayCancelMessage(tooltip, nullptr);
    if (IsOpen(tooltip))
        tooltip->close();
}

void ZVTooltipMeasure(ZVStringRef text, uint16_t line_height, uint32_t (*measure)(ZVStringRef line, void *data),
                      void *data, uint16_t extra, uint16_t &r_width, uint16_t &r_height)
{
    uint32_t width = 0, height = extra;
    uint32_t length = ZVStringGetLength(text), start = 0;
    while (start <= length)
    {
        uint32_t end = start;
        while (end < length && ZVStringGetCharAtIndex(text, end) != '\n')
            end++;
        ZVStringRef line = nullptr;
        if (ZVStringCopySubstring(text, start, end - start, line))
        {
            uint32_t w = measure(line, data) + 8;
            width = w > width ? w : width;
            ZVValueRelease(line);
        }
        height += uint32_t(line_height) + 3;
        if (end == length)
            break;
        start = end + 1;
    }
    r_width = uint16_t(width > 65535 ? 65535 : width);
    r_height = uint16_t(height > 65535 ? 65535 : height);
}

void ZVTooltipShow(ZVTooltipWindow *tooltip)
{
    if (IsEmpty(tooltip->text) || tooltip->target == nullptr)
        return;
    ZVStack *stack = tooltip->target->getstack();
    if (stack == nullptr || (ZVStackGetWindowMode(stack) != 4 && stack != ZVActiveStack))
        return;
    uint32_t packed = ZVStackCardToWindowLoc(stack, ZVPointPack(tooltip->pointerx, tooltip->pointery));
    int16_t wx, wy;
    ZVPointUnpack(packed, wx, wy);
    ZVRectangle window = {0, 0, 0, 0};
    if (stack->window != nullptr)
        ZVDisplayGetWindowGeometry(stack->window, window);
    if (ZVDispatcher != nullptr)
        tooltip->owner = ZVDispatcher;
    tooltip->lineheight = 15;
    tooltip->ascent = 12;
    ZVTooltipMeasure(tooltip->text, tooltip->lineheight, RoughWidth, nullptr, 0, tooltip->tipwidth,
                     tooltip->tipheight);
    ZVRectangle at = {int16_t(window.x + wx), int16_t(window.y + wy + 16), tooltip->tipwidth, tooltip->tipheight};
    tooltip->openrect(at, 14);
    tooltip->state |= kZVTooltipStateShown;
}

void ZVTooltipWindow::drawtip(ZVDrawingContext *) {}
