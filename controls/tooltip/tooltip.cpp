// The tooltip window's timing and sizing. Pointer moves and text changes only schedule: the
// display's delayed "internal" opens the tip and "internal2" closes it, so nothing here waits.
#include "controls/tooltip/tooltip.h"

#include <cmath>
#include <new>

#include "stacks/control.h"
#include "stacks/control_draw.h"
#include "display/theme.h"
#include "graphics/gfx/gfx.h"
#include "stacks/redraw.h"
#include "objects/object_appearance.h"
#include "platform/text.h"

#include "display/display.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/dispatcher.h"
#include "stacks/card.h"
#include "stacks/stack_services.h"
#include "script/color_host.h"
#include "script/display_host.h"

// Runs one tip window through pointer moves, text changes and delayed messages. A pointer move
// records the target card and restarts a delay; the timer then shows the tip, or closes it after
// its stay. Showing measures the text, sizes and opens the window, and the face control calls back
// into drawtip to paint it. The text, target, font and shown flag are shared by these steps: the
// flag keeps a tip that has timed out from reopening until its text changes, and the font lives
// from one show to the next close.
ZVTooltipWindow *ZVTooltipObject = nullptr;

namespace
{
// The control that draws the tip over its whole card.
class TooltipFace : public ZVControl
{
public:
    // A plain back pointer, set by the tip's constructor; the face does not own the window, and
    // draws nothing while this is null.
    ZVTooltipWindow *tip = nullptr;
    ZVObjectType gettype() override { return kZVObjectTypeGraphic; }
    void draw(ZVDrawingContext *context, const ZVRectangle &, bool, bool) override
    {
        if (tip != nullptr)
            tip->drawtip(context);
    }
};

// The two names must differ, because the timer treats whatever is not the show message as a
// request to close.
ZVNameRef ShowMessage() { return ZVNameLookupCString("internal"); }
ZVNameRef HideMessage() { return ZVNameLookupCString("internal2"); }

bool IsEmpty(ZVStringRef text) { return text == nullptr || ZVStringIsEmpty(text); }
bool IsOpen(ZVTooltipWindow *tooltip) { return ZVStackHasWindow(tooltip) && ZVStackIsOpen(tooltip); }

// A line's width in the tip's font.
uint32_t LineWidth(ZVStringRef line, void *data)
{
    ZVPlatformTextFont *font = static_cast<ZVPlatformTextFont *>(data);
    uint32_t count = ZVStringGetLength(line);
    // An empty line or a missing font measures 0, so such a line adds just the padding to the
    // width.
    if (font == nullptr || count == 0)
        return 0;
    unichar_t *units = nullptr;
    uint32_t length = 0;
    double width = 0;
    if (ZVStringConvertToUTF16(line, units, length))
    {
        ZVPlatformTextMeasure(font, reinterpret_cast<const uint16_t *>(units), length, 1, 1, true, width);
        // The conversion allocates the UTF-16 buffer, and it is freed here once measured.
        ZVMemoryDeallocate(units);
    }
    // Rounded up, so that a fraction of a pixel does not cut off the last character.
    return uint32_t(std::ceil(width));
}

// Clearing the pointer lets this be called again without a second release, and makes LineWidth and
// drawtip skip the font.
void ReleaseFont(ZVTooltipWindow *tooltip)
{
    ZVPlatformTextFontRelease(tooltip->font);
    tooltip->font = nullptr;
}

// Calls the function with each line of the text (split at line feeds), numbered from 1.
template <typename F> void EachLine(ZVStringRef text, F function)
{
    uint32_t length = ZVStringGetLength(text), start = 0, number = 1;
    while (start <= length)
    {
        uint32_t end = start;
        while (end < length && ZVStringGetCharAtIndex(text, end) != '\n')
            end++;
        ZVStringRef line = nullptr;
        if (ZVStringCopySubstring(text, start, end - start, line))
        {
            function(line, number);
            // The line is released as soon as the function returns, so the function must retain it
            // to keep it.
            ZVValueRelease(line);
        }
        // The number advances even if the line could not be copied, which keeps the later lines at
        // their proper heights.
        number++;
        if (end == length)
            break;
        start = end + 1;
    }
}
} // namespace

uint16_t ZVTooltipExtraHeight() { return ZVCurrentTheme != nullptr ? ZVCurrentTheme->GetTooltipExtraHeight() : 0; }

ZVTooltipWindow::ZVTooltipWindow()
{
    ZVObjectSetNameFromCString(this, "Tool Tip");
    text = ZVValueRetain(ZVEmptyString);
    state |= kZVObjectStateInternal;
    // If an allocation fails, the tip is left without a face rather than stopping; ZVTooltipShow
    // tests for that before sizing it.
    ZVCard *card = new (std::nothrow) ZVCard();
    if (card != nullptr)
    {
        card->state |= kZVObjectStateInternal;
        ZVStackAppendCard(this, card);
        TooltipFace *drawer = new (std::nothrow) TooltipFace();
        if (drawer != nullptr)
        {
            drawer->tip = this;
            // A placeholder size; ZVTooltipShow gives the face its real rectangle.
            drawer->rect = {0, 0, 1, 1};
            drawer->id = ZVStackNextId(this);
            ZVStackAppendControl(this, drawer);
            // The card refers to the control by id, so the id has to be assigned before this.
            ZVCardAppendRefId(card, drawer->id);
            face = drawer;
        }
    }
    // The newest window takes over both globals, which is why destroy clears them only if they
    // still point to this one.
    ZVTooltipObject = this;
    ZVCardTooltipCurrent = this;
}

ZVTooltipWindow::~ZVTooltipWindow()
{
    // Covers a window deleted without a call to destroy. The class is named because virtual calls
    // in a destructor do not reach further derived classes.
    if (!destroyed)
        ZVTooltipWindow::destroy();
}

void ZVTooltipWindow::destroy()
{
    if (destroyed)
        return;
    // Pending messages go first, so that no timer fires on a window that is being taken apart.
    ZVTheDisplayHost.Get().CancelMessage(this, nullptr);
    ZVValueRelease(text);
    text = nullptr;
    target = nullptr;
    ReleaseFont(this);
    if (ZVTooltipObject == this)
        ZVTooltipObject = nullptr;
    if (ZVCardTooltipCurrent == this)
        ZVCardTooltipCurrent = nullptr;
    // The engine keeps the tip among the dispatcher's internal stacks; it must not stay in that
    // ring once freed, whoever deletes it.
    ZVDispatchRemoveInternalStack(this);
    if (owner == ZVDispatcher)
        owner = nullptr;
    ZVStack::destroy();
    // The face is one of the stack's controls, so the pointer is dropped once the base class has
    // torn the stack down.
    face = nullptr;
}

void ZVTooltipWindow::close() { ZVStack::close(); }

void ZVTooltipWindow::FollowPointer(ZVCard *card, int16_t x, int16_t y) { ZVTooltipSetTarget(this, x, y, card); }

void ZVTooltipWindow::CardClosing(ZVCard *card)
{
    // The old target is returned whether or not it matched, so the comparison decides: a tip that
    // belongs to another card stays open.
    if (ZVTooltipForgetTarget(this, card) == card)
        ZVTooltipClose(this);
}

void ZVTooltipWindow::TakeText(ZVStringRef text)
{
    if (text != nullptr)
        ZVTooltipSetText(this, text);
    else
        ZVTooltipClearText(this);
}

ZVObject *ZVTooltipNew() { return new (std::nothrow) ZVTooltipWindow(); }

void ZVTooltipWindow::timer(ZVNameRef message, ZVParameter *)
{
    if (ZVNameIsEqualToCaseless(message, ShowMessage()))
        ZVTooltipShow(this);
    else
        ZVTooltipClose(this);
}

void ZVTooltipSetTarget(ZVTooltipWindow *tooltip, int16_t x, int16_t y, ZVCard *card)
{
    // Every move drops the waiting message and starts over, so the tip opens only after the
    // pointer has rested for the full delay.
    ZVTheDisplayHost.Get().CancelMessage(tooltip, nullptr);
    tooltip->pointerx = x;
    tooltip->pointery = y;
    tooltip->target = card;
    // The target is already recorded at this point, so a text that arrives later can still open
    // the tip for it.
    if (IsEmpty(tooltip->text))
        return;
    // An open tip gets a fresh stay time. A closed one is scheduled only if this text has not been
    // shown yet, and a delay of 0 turns that off.
    if (IsOpen(tooltip))
        ZVTheDisplayHost.Get().DelayMessage(tooltip, HideMessage(), kZVTooltipStayTime);
    else if ((tooltip->state & kZVTooltipStateShown) == 0 && ZVTooltipDelay != 0)
        ZVTheDisplayHost.Get().DelayMessage(tooltip, ShowMessage(), ZVTooltipDelay);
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
    // Setting the same text again must not clear the shown flag, or a tip that had timed out would
    // come back.
    if (ZVStringIsEqualTo(current, text, kZVStringOptionCompareExact))
        return;
    if (IsEmpty(text))
    {
        ZVTooltipClearText(tooltip);
        return;
    }
    // The new text cannot be the string being released, since equal texts have returned above, so
    // releasing before retaining works here.
    ZVValueRelease(tooltip->text);
    tooltip->text = ZVValueRetain(text);
    // New text earns a new showing, so the flag that blocks reopening is cleared.
    tooltip->state &= ~kZVTooltipStateShown;
    if (!IsOpen(tooltip) || (tooltip->state & kZVTooltipStateWaitForDelay) != 0)
    {
        if (ZVTooltipDelay != 0)
            ZVTheDisplayHost.Get().DelayMessage(tooltip, ShowMessage(), ZVTooltipDelay);
        return;
    }
    // An open tip is replaced at once without waiting for the delay, because its window must be
    // measured again for the new text. If the show is refused, for instance without a target, the
    // tip stays closed.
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
        ZVTheDisplayHost.Get().CancelMessage(tooltip, nullptr);
    }
    ZVValueRelease(tooltip->text);
    // The text goes back to the shared empty string rather than null.
    tooltip->text = ZVValueRetain(ZVEmptyString);
}

// Leaves the text, the target and the shown flag alone; the flag is what stops the next pointer
// move from opening the same tip again.
void ZVTooltipClose(ZVTooltipWindow *tooltip)
{
    ReleaseFont(tooltip);
    ZVTheDisplayHost.Get().CancelMessage(tooltip, nullptr);
    if (IsOpen(tooltip))
        tooltip->close();
}

// The width comes from the widest line, the height from the sum of all. Lines of 50 and 80 with a
// line height of 15 and an extra of 4 give 88 by 40. The measuring function is passed in, so the
// sums need no font of their own.
void ZVTooltipMeasure(ZVStringRef text, uint16_t line_height, uint32_t (*measure)(ZVStringRef line, void *data),
                      void *data, uint16_t extra, uint16_t &r_width, uint16_t &r_height)
{
    uint32_t width = 0, height = extra;
    EachLine(text, [&](ZVStringRef line, uint32_t) {
        // The 8 is room for 4 pixels on either side; drawtip starts its text at 4.
        uint32_t w = measure(line, data) + 8;
        width = w > width ? w : width;
        // The 3 is the gap between lines and must match the one in drawtip's baseline.
        height += uint32_t(line_height) + 3;
    });
    // Sizes beyond 16 bits are held at 65535 instead of wrapping round to a small window.
    r_width = uint16_t(width > 65535 ? 65535 : width);
    r_height = uint16_t(height > 65535 ? 65535 : height);
}

void ZVTooltipShow(ZVTooltipWindow *tooltip)
{
    if (IsEmpty(tooltip->text) || tooltip->target == nullptr)
        return;
    ZVStack *stack = tooltip->target->getstack();
    // A stack in window mode 4 may show a tip without being the active stack; others must be
    // active. Returning here leaves the shown flag clear, so a later move can try again.
    if (stack == nullptr || (ZVStackGetWindowMode(stack) != 4 && stack != ZVActiveStack))
        return;
    // The pointer is kept in card coordinates. It is turned into window coordinates here, and the
    // window's origin is added below to place it on the screen.
    uint32_t packed = ZVStackCardToWindowLoc(stack, ZVPointPack(tooltip->pointerx, tooltip->pointery));
    int16_t wx, wy;
    ZVPointUnpack(packed, wx, wy);
    ZVRectangle window = {0, 0, 0, 0};
    if (stack->window != nullptr)
        ZVDisplayGetWindowGeometry(stack->window, window);
    if (ZVDispatcher != nullptr)
        tooltip->owner = ZVDispatcher;
    tooltip->minwidth = 1;
    tooltip->minheight = 1;
    ZVColor back;
    ZVStringRef colour = nullptr;
    // If the colour cannot be parsed, the background slot keeps what it had.
    if (ZVStringCreateWithCString(kZVTooltipBackground, colour) && ZVTheColorHost.Get().ParseColor(colour, back))
        ZVObjectSetColorSlot(tooltip, kZVColorSlotBack, &back, nullptr);
    ZVValueRelease(colour);
    // The tip may be shown again without a close in between, so the previous font is released
    // before its pointer is overwritten.
    ReleaseFont(tooltip);
    ZVPlatformTextFontCreate(kZVTooltipFont, kZVTooltipFontSize, 0, kZVPlatformTextSlantNone, tooltip->font);
    // These stand in when no font could be created and give a line height of 15.
    double ascent = 12, descent = 3;
    if (tooltip->font != nullptr)
        ZVPlatformTextFontGetMetrics(tooltip->font, ascent, descent);
    tooltip->ascent = uint16_t(std::ceil(ascent));
    tooltip->lineheight = uint16_t(std::ceil(ascent) + std::ceil(descent));
    ZVTooltipMeasure(tooltip->text, tooltip->lineheight, LineWidth, tooltip->font, ZVTooltipExtraHeight(),
                     tooltip->tipwidth, tooltip->tipheight);
    if (tooltip->face != nullptr)
        tooltip->face->rect = {0, 0, tooltip->tipwidth, tooltip->tipheight};
    // The window takes the tip's size; it opens just below the 16-pixel square at the pointer, so
    // that it never lies under the pointer itself.
    ZVRectangle at = {int16_t(window.x + wx), int16_t(window.y + wy), 16, 16};
    // With the window at 100,200 and the pointer at 30,40 in it, the square starts at 130,240 and
    // the tip at 130,256.
    tooltip->rect = {at.x, int16_t(at.y + 16), tooltip->tipwidth, tooltip->tipheight};
    tooltip->openrect(at, kZVTooltipWindowMode);
    tooltip->state |= kZVTooltipStateShown;
    // Shaping needs a real window, so it has to follow the opening.
    if (ZVCurrentTheme != nullptr && tooltip->window != nullptr)
        ZVCurrentTheme->ShapeTooltipWindow(tooltip->window, {0, 0, tooltip->tipwidth, tooltip->tipheight});
    // The tip draws at once, whether or not the window system asks for it.
    ZVRedrawStackDirtyAll(tooltip);
    ZVStackUpdateWindow(tooltip);
}

void ZVTooltipWindow::drawtip(ZVDrawingContext *context)
{
    ZVRectangle area = {0, 0, tipwidth, tipheight};
    // A theme that does not draw the background leaves the whole look to the fallback: a filled
    // rectangle, black text and, at the end, a border.
    bool themed = ZVCurrentTheme != nullptr && ZVCurrentTheme->DrawTooltipBackground(context, area);
    if (themed)
        ZVCurrentTheme->SetTooltipTextColor(context);
    else
    {
        ZVObjectSetForeground(this, context, kZVColorSlotBack, false, false);
        context->FillRect(area, false);
        context->SetForeground(context->GetBlack());
    }
    ZVGfxContext *gfx = nullptr;
    if (font != nullptr && text != nullptr && context->LockGraphics(gfx))
    {
        // The theme's text colour goes with its background; the dark grey stands in when it has none.
        ZVColor colour = context->GetBlack();
        // The dark grey applies only to a themed background without a text colour of its own; an
        // unthemed tip keeps black.
        if (themed && !ZVCurrentTheme->GetTooltipTextColor(colour))
            colour = ZVColor{0x404040, 64 * 257, 64 * 257, 64 * 257, 8};
        // Colour parts run from 0 to 65535 and the graphics call takes fractions, so 64 * 257, or
        // 16448, becomes about 0.25.
        ZVGfxContextSetFillRGBAColor(gfx, colour.red / 65535.0f, colour.green / 65535.0f, colour.blue / 65535.0f, 1);
        ZVGfxFont gfx_font = {font, kZVTooltipFontSize, 0, 0};
        uint16_t step = lineheight;
        EachLine(text, [&](ZVStringRef line, uint32_t number) {
            unichar_t *units = nullptr;
            uint32_t length = 0;
            // An empty line draws nothing, but it still has a number, so the line after it keeps
            // its place.
            if (ZVStringGetLength(line) == 0 || !ZVStringConvertToUTF16(line, units, length))
                return;
            // With a step of 15 the baselines fall at 15, 33 and 51.
            float baseline = float(number * step + (number - 1) * 3);
            // The length is passed in bytes, two for each UTF-16 unit.
            ZVGfxContextDrawPlatformText(gfx, reinterpret_cast<const uint16_t *>(units), length * 2, 4, baseline,
                                         gfx_font, false);
            ZVMemoryDeallocate(units);
        });
        context->UnlockGraphics(gfx);
    }
    // The border comes last so that neither the fill nor the text covers it.
    if (!themed)
        ZVObjectDrawBorder(this, context, area, 1);
}
