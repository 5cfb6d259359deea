// The scrollbar's value model, thumb geometry, keys, pointer tracking with the repeat timer and
// the scroll messages.
#include "controls/scrollbar/scrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stacks/control_tracking.h"
#include "display/display.h"
#include "display/theme.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object_events.h"
#include "objects/object_appearance.h"
#include "objects/property_redraw.h"
#include "script/number_format.h"
#include "script/stack_host.h"
#include "stacks/card_focus.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"

// Turns presses, keys and drags into values that ZVScrollbarSetValue clamps, stores, redraws and
// announces to the script. For a press, mousedown picks this mode from the part under the pointer:
// on the thumb it starts a drag that mousemove follows, on an arrow or the track it calls timer,
// which steps and requeues itself until the mode goes back to none. The mode is one global shared
// by all scrollbars, so it describes whichever bar is held. Thumb geometry comes from the theme
// when it supports the widget type, otherwise it is worked out here. An owner that embeds a bar
// sets its position through setthumbpos, which sends no messages.
uint8_t ZVScrollMode = kZVScrollModeNone;

namespace
{
// The value record handed to the theme: the range as the theme reads it, then the increments.
struct ValueRecord
{
    ZVThemeRange range;
    double pageinc, lineinc;
};
// One record shared by all scrollbars. getwidgetinfo refills it and hands out its address, so a
// widget description is good only until the next scrollbar is described.
ValueRecord s_value;

// X11 keysym values for the navigation keys that keydown answers.
constexpr uint32_t kKeyHome = 0xFF50, kKeyLeft = 0xFF51, kKeyUp = 0xFF52, kKeyRight = 0xFF53, kKeyDown = 0xFF54,
                   kKeyPageUp = 0xFF55, kKeyPageDown = 0xFF56, kKeyEnd = 0xFF57;

bool Has(ZVScrollbar *s, uint32_t bits) { return (s->flags & bits) != 0; }
bool IsScale(ZVScrollbar *s) { return Has(s, kZVScrollbarFlagScale); }
bool IsProgress(ZVScrollbar *s) { return Has(s, kZVScrollbarFlagProgress); }
bool IsPlain(ZVScrollbar *s) { return !IsScale(s) && !IsProgress(s); }
// A range may run downwards, such as 100 to 0. Code that adds or subtracts the thumb's extent must
// ask this first; an empty range counts as descending.
bool Ascending(ZVScrollbar *s) { return s->endvalue > s->startvalue; }
double Span(ZVScrollbar *s) { return std::fabs(s->endvalue - s->startvalue); }

// An embedded bar acts as if the browse tool were chosen, whatever the stack's real tool, so it
// can be scrolled while its owner is being edited.
uint32_t Tool(ZVScrollbar *s)
{
    if (s->embedded)
        return kZVToolBrowse;
    ZVStack *stack = s->getstack();
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}

// Along the bar: the rectangle's start and length; across it: the thickness.
int32_t Along(const ZVRectangle &r, bool horizontal) { return horizontal ? r.x : r.y; }
int32_t Length(const ZVRectangle &r, bool horizontal) { return horizontal ? r.width : r.height; }
int32_t Across(const ZVRectangle &r, bool horizontal) { return horizontal ? r.height : r.width; }
int32_t Pointer(ZVScrollbar *s, bool horizontal) { return horizontal ? s->mx : s->my; }

// Works in signed integers and stops at zero, since the unsigned sizes would wrap: a width of 3
// inset by 2 gives 0, not a huge number.
ZVRectangle Inset(const ZVRectangle &r, int32_t by)
{
    int32_t w = int32_t(r.width) - 2 * by, h = int32_t(r.height) - 2 * by;
    return {int16_t(r.x + by), int16_t(r.y + by), uint16_t(w < 0 ? 0 : w), uint16_t(h < 0 ? 0 : h)};
}

// The thumb's extent along the bar: zero for scales and progress bars.
double Extent(ZVScrollbar *s) { return IsPlain(s) ? std::fmin(s->thumbsize, Span(s)) : 0; }

// Keeps the whole thumb inside the range, not just its leading edge. With 0 to 100 and an extent
// of 20, 95 becomes 80; with 100 to 0, 5 becomes 20. The start is checked last, so it wins if both
// limits apply.
double Clamp(ZVScrollbar *s, double x)
{
    double extent = Extent(s);
    if (Ascending(s))
    {
        if (x + extent > s->endvalue)
            x = s->endvalue - extent;
        if (x < s->startvalue)
            x = s->startvalue;
    }
    else
    {
        if (x - extent < s->endvalue)
            x = s->endvalue + extent;
        if (x > s->startvalue)
            x = s->startvalue;
    }
    return x;
}

// Decides whether a value change is redrawn and announced; a hidden bar still counts as shown
// while invisible objects are being displayed.
bool IsOpenAndShown(ZVScrollbar *s)
{
    return s->opened != 0 && ((s->flags & kZVObjectFlagVisible) != 0 || ZVShowInvisibles);
}

void SetMode(ZVScrollbar *, uint8_t mode) { ZVScrollMode = mode; }

// Makes one step of a held press, run by timer on each tick. It reads the mode and the last
// pointer position, which mousemove keeps up to date while the button is down.
void Step(ZVScrollbar *s)
{
    // Paging on a plain bar moves one line less than a page, so a line of the old view stays
    // visible: a page of 10 with a line of 1 moves by 9. The page keys in keydown use the full
    // page.
    double page = IsScale(s) ? s->pageinc : s->pageinc - s->lineinc;
    bool horizontal = ZVScrollbarIsHorizontal(s);
    switch (ZVScrollMode)
    {
    case kZVScrollModeLineDec: ZVScrollbarSetValue(s, s->thumbpos - s->lineinc, "scrollbarLineDec"); break;
    case kZVScrollModeLineInc: ZVScrollbarSetValue(s, s->thumbpos + s->lineinc, "scrollbarLineInc"); break;
    case kZVScrollModePageDec:
    {
        ZVScrollbarSetValue(s, s->thumbpos - page, "scrollbarPageDec");
        ZVRectangle t = ZVScrollbarComputeThumb(s, s->thumbpos);
        // Paging stops once the thumb has passed the pointer, here when its far edge lies before
        // it. Without this the repeat would run on to the end of the range. The thumb is measured
        // again because SetValue has just moved it.
        if (Along(t, horizontal) + Length(t, horizontal) < Pointer(s, horizontal))
            SetMode(s, kZVScrollModeNone);
        break;
    }
    case kZVScrollModePageInc:
    {
        ZVScrollbarSetValue(s, s->thumbpos + page, "scrollbarPageInc");
        ZVRectangle t = ZVScrollbarComputeThumb(s, s->thumbpos);
        // The mirror case: paging forward ends when the thumb's near edge is beyond the pointer.
        if (Along(t, horizontal) > Pointer(s, horizontal))
            SetMode(s, kZVScrollModeNone);
        break;
    }
    default: break;
    }
    // A containing control rereads its scrollbars after each step, even one that changed nothing.
    // This is separate from the notifyowner call in ZVScrollbarSetValue, which is skipped when no
    // message goes out.
    if (s->owner != nullptr && s->owner->gettype() != kZVObjectTypeCard)
        if (ZVControl *owner = ZVObjectAsControl(s->owner))
            owner->readscrollbars();
}

// The scroll mode for a press at the pointer: the theme's part under it, or without a theme
// the arrows at the ends and the track on either side of the thumb.
uint8_t ModeAtPointer(ZVScrollbar *s, bool shift)
{
    if (ZVScrollbarIsThemed(s))
    {
        switch (ZVCurrentTheme->HitTest(ZVScrollbarThemeWidget(s), s->mx, s->my, s->rect))
        {
        case kZVThemePartFirstArrow: return shift ? kZVScrollModeBeginning : kZVScrollModeLineDec;
        case kZVThemePartSecondArrow: return shift ? kZVScrollModeEnd : kZVScrollModeLineInc;
        case kZVThemePartTrackBefore: return kZVScrollModePageDec;
        case kZVThemePartTrackAfter: return kZVScrollModePageInc;
        // A hit on none of these four parts leaves the mode as it stands. A thumb press therefore
        // becomes a drag because mouseup has put the mode back to none after the previous stepping
        // press.
        default: return ZVScrollMode;
        }
    }
    bool horizontal = ZVScrollbarIsHorizontal(s);
    ZVRectangle bar = ZVScrollbarGetBarRect(s);
    // The arrows are taken as squares at the ends, as long as the bar is thick. A scale has no
    // arrows, so only a press beyond its ends counts as a line step.
    int32_t b = IsScale(s) ? 0 : Across(bar, horizontal) - 1;
    int32_t p = Pointer(s, horizontal);
    if (p < Along(bar, horizontal) + b)
        return shift ? kZVScrollModeBeginning : kZVScrollModeLineDec;
    if (p > Along(bar, horizontal) + Length(bar, horizontal) - b)
        return shift ? kZVScrollModeEnd : kZVScrollModeLineInc;
    ZVRectangle t = ZVScrollbarComputeThumb(s, s->thumbpos);
    if (p < Along(t, horizontal))
        return kZVScrollModePageDec;
    if (p >= Along(t, horizontal) + Length(t, horizontal))
        return kZVScrollModePageInc;
    // The pointer is on the thumb, which mousedown treats as the start of a drag.
    return kZVScrollModeNone;
}

// Records where the drag began. mousemove measures every move from this point and value, so the
// value must already be final when this is called.
void BeginDrag(ZVScrollbar *s)
{
    s->state |= kZVScrollbarStateDragging;
    s->dragorigin = s->thumbpos;
    s->pressx = s->mx;
    s->pressy = s->my;
}

// The right and bottom edges are outside: with x 0 and width 20, 19 is inside and 20 is not. A
// true released argument counts as outside wherever the pointer is.
bool ReleasedOutside(ZVScrollbar *s, bool released)
{
    const ZVRectangle &r = s->rect;
    return released || s->mx < r.x || s->my < r.y || s->mx >= r.x + r.width || s->my >= r.y + r.height;
}

// Whether the theme highlights the part under the pointer.
bool TracksHover(ZVScrollbar *s) { return ZVScrollbarIsThemed(s) && ZVCurrentTheme->HasFeature(0); }

bool MacintoshWithoutTheme() { return ZVLookAndFeel == kZVLookAndFeelMacintosh && ZVCurrentTheme == nullptr; }
} // namespace

// ---- Life --------------------------------------------------------------------------------------

ZVScrollbar::ZVScrollbar()
{
    rect = {0, 0, 20, 20};
    flags |= kZVObjectFlagTraversalOn | kZVScrollbarFlagHorizontal;
}

ZVScrollbar::ZVScrollbar(const ZVScrollbar &source) : ZVControl(source)
{
    thumbpos = source.thumbpos;
    thumbsize = source.thumbsize;
    lineinc = source.lineinc;
    pageinc = source.pageinc;
    barthickness = source.barthickness;
    nfwidth = source.nfwidth;
    nfdigits = source.nfdigits;
    nfmindigits = source.nfmindigits;
    // The copy takes its own reference to each label, because both destructors release theirs.
    startstring = source.startstring != nullptr ? ZVValueRetain(source.startstring) : nullptr;
    endstring = source.endstring != nullptr ? ZVValueRetain(source.endstring) : nullptr;
    startvalue = source.startvalue;
    endvalue = source.endvalue;
    // A copy starts as a free-standing bar that nobody is dragging, even when its source is
    // embedded or held.
    state &= ~uint32_t(kZVControlStateEmbedded | kZVScrollbarStateDragging);
}

// Cuts the links that could still lead to this object: the owner's link, the global mouse control
// and queued timer messages. A repeat tick left in the queue would arrive at a deleted bar.
ZVScrollbar::~ZVScrollbar()
{
    if (notifyowner != nullptr)
        notifyowner->unlink(this);
    if (ZVMouseControl == this)
        ZVMouseControl = nullptr;
    ZVDisplayCancelMessageObject(this, nullptr);
    ZVValueRelease(startstring);
    ZVValueRelease(endstring);
}

ZVObjectType ZVScrollbar::gettype() { return kZVObjectTypeScrollbar; }
const char *ZVScrollbar::gettypename() { return "scrollbar"; }

ZVObject *ZVScrollbarNew() { return new ZVScrollbar(); }

ZVControl *ZVScrollbar::clone(bool attach, int16_t placement, bool invisible)
{
    ZVScrollbar *copy = new ZVScrollbar(*this);
    if (attach)
        ZVControlAttachToParent(copy, placement, invisible);
    return copy;
}

// On the first open a plain bar takes the current theme's usual thickness. Later opens, embedded
// bars, scales and progress bars keep their size.
void ZVScrollbar::open()
{
    // Read before the base call, which changes the open state.
    bool first = opened == 0;
    ZVControl::open();
    if (first && IsPlain(this) && !embedded)
    {
        borderwidth = 2;
        // A theme of kind 7 draws narrower bars.
        uint16_t from = 16, to = 20;
        if (ZVCurrentTheme != nullptr && ZVCurrentTheme->GetKind() == 7)
            from = 20, to = 16;
        // Only a side of exactly the other standard size is converted, 16 to 20 or, for kind 7, 20
        // to 16. A bar given any other size is left alone.
        if (rect.width == from)
            rect.width = to;
        if (rect.height == from)
            rect.height = to;
    }
    // Runs on every open, after any resize above, because the bar thickness is derived from the
    // rectangle.
    ZVScrollbarComputeThickness(this);
}

void ZVScrollbar::applyrect(const ZVRectangle &r)
{
    ZVControl::applyrect(r);
    ZVScrollbarComputeThickness(this);
}

// ---- The value model -----------------------------------------------------------------------------

bool ZVScrollbarIsHorizontal(ZVScrollbar *s) { return (s->flags & kZVScrollbarFlagOrientation) != 0; }

// Disabled, or nothing to scroll. The test for a thumb that fills the range is an exact
// comparison, which works because ZVScrollbarSetValue cuts an oversized thumb down to the span: a
// size of 80 in a span of 50 becomes 50 and then matches. Motif bars are never inactive for this
// reason.
bool ZVScrollbarIsInactive(ZVScrollbar *s)
{
    if (Has(s, kZVObjectFlagDisabled))
        return true;
    return ZVLookAndFeel != kZVLookAndFeelMotif && IsPlain(s) && Span(s) == s->thumbsize;
}

double ZVScrollbarGetThumbPos(ZVScrollbar *s) { return s->thumbpos; }

// Stores the values as given, without clamping, redrawing or sending a message. The range starts
// at 0 and a page equals the thumb size.
void ZVScrollbarConfigure(ZVScrollbar *s, double position, double size, double line, double end)
{
    s->thumbpos = position;
    s->thumbsize = size;
    s->pageinc = size;
    s->lineinc = line;
    s->endvalue = end;
    s->startvalue = 0;
}

// Moves the thumb without a message and without clamping, so the caller must pass a position
// within the range. Setting the same position again does not redraw.
void ZVScrollbarSetThumbPos(ZVScrollbar *s, double position)
{
    if (position == s->thumbpos)
        return;
    s->thumbpos = position;
    ZVScrollbarRedraw(s);
}

// As the embedded scrollbar of a field or group.
void ZVScrollbar::configurescrollbar(double position, double size, double line, double end)
{
    ZVScrollbarConfigure(this, position, size, line, end);
}
void ZVScrollbar::setthumbpos(double position) { ZVScrollbarSetThumbPos(this, position); }
double ZVScrollbar::getthumbpos() { return ZVScrollbarGetThumbPos(this); }
void ZVScrollbar::setscrollbarborder(uint8_t width) { ZVScrollbarSetBorderWidth(this, width); }

// Grows or shrinks the bar equally on both sides of its thickness, so its middle stays put: y 10
// and height 20 going from border 2 to 4 give y 8 and height 24. The height or width stops at 0.
void ZVScrollbarSetBorderWidth(ZVScrollbar *s, uint8_t width)
{
    int32_t change = int32_t(width) - int32_t(s->borderwidth);
    s->borderwidth = width;
    ZVRectangle &r = s->rect;
    // By its shape: one not yet drawn has no orientation of its own.
    if (r.height < r.width)
    {
        r.y = int16_t(r.y - change);
        r.height = uint16_t(std::max(int32_t(r.height) + 2 * change, 0));
    }
    else
    {
        r.x = int16_t(r.x - change);
        r.width = uint16_t(std::max(int32_t(r.width) + 2 * change, 0));
    }
}

// Sets both the field and the state bit, since some code tests one and some the other.
void ZVScrollbarSetEmbedded(ZVScrollbar *s)
{
    s->embedded = true;
    s->state |= kZVControlStateEmbedded;
}
void ZVScrollbarSetNotifyOwner(ZVScrollbar *s, ZVControl *owner) { s->notifyowner = owner; }

// An embedded bar is redrawn through its owner, as part of the owner's own picture.
void ZVScrollbarRedraw(ZVScrollbar *s)
{
    if (s->embedded && s->owner != nullptr)
        ZVObjectRedrawIfOpenControl(s->owner);
    else
        ZVObjectRedrawIfOpenControl(s);
}

// The caller owns the result and must release it. The empty string is retained on failure so that
// this holds on both paths.
ZVStringRef ZVScrollbarFormatPosition(ZVScrollbar *s)
{
    ZVStringRef text = nullptr;
    if (!ZVStringFormatNumber(s->thumbpos, s->nfwidth, s->nfdigits, s->nfmindigits, text))
        return ZVValueRetain(ZVEmptyString);
    return text;
}

// The one route by which user input changes the value. The order matters: clamp, store, redraw,
// tell the script, then tell notifyowner, so that handlers and the owner read the new position.
void ZVScrollbarSetValue(ZVScrollbar *s, double value, const char *message)
{
    // The thumb size is lowered for good; widening the range afterwards does not bring the old
    // size back.
    if (s->thumbsize > Span(s))
        s->thumbsize = Span(s);
    double position = Clamp(s, value);
    bool changed = position != s->thumbpos;
    s->thumbpos = position;
    // An arrow held at the end of the range still sends its message although the position no
    // longer moves, so a script can go on reacting to it. Other actions are silent when nothing
    // changes.
    if (!changed && ZVScrollMode != kZVScrollModeLineDec && ZVScrollMode != kZVScrollModeLineInc)
        return;
    // A closed or hidden bar keeps the new position but sends nothing.
    if (!IsOpenAndShown(s))
        return;
    if (changed)
        ZVScrollbarRedraw(s);
    ZVStringRef text = ZVScrollbarFormatPosition(s);
    ZVExecStatus status = ZVObjectSendWithValue(s, ZVNameLookupCString(message), reinterpret_cast<ZVValueRef>(text));
    // A script that does not handle the specific message, or passes it, gets scrollbarDrag
    // instead, so one handler can cover every kind of movement. The name check keeps a drag from
    // being sent twice. Both messages carry the same text, even if the first handler moved the
    // bar.
    if ((status == kZVExecStatusPass || status == kZVExecStatusNotHandled) && strcmp(message, "scrollbarDrag") != 0)
        ZVObjectSendWithValue(s, ZVNameLookupCString("scrollbarDrag"), reinterpret_cast<ZVValueRef>(text));
    ZVValueRelease(text);
    if (s->notifyowner != nullptr)
        s->notifyowner->readscrollbars();
}

// ---- The theme ---------------------------------------------------------------------------------------

ZVThemeWidgetType ZVScrollbarWidgetType(ZVScrollbar *s)
{
    if (IsProgress(s))
        return kZVThemeWidgetProgress;
    if (IsScale(s))
        return kZVThemeWidgetSlider;
    // The least thickness for a real scrollbar; anything thinner is described to the theme as a
    // spin control.
    int32_t m = 10;
    if (ZVCurrentTheme != nullptr && ZVCurrentTheme->GetKind() == 7)
        m = 14;
    else if (ZVCurrentTheme != nullptr && ZVCurrentTheme->GetKind() == 8)
        m = std::min(10, ZVCurrentTheme->GetMetric(11) - 5);
    const ZVRectangle &r = s->rect;
    if (r.width > r.height)
        return r.height >= m ? kZVThemeWidgetScrollbar : kZVThemeWidgetSpin;
    if (r.width == r.height)
        return r.width >= m ? kZVThemeWidgetScrollbar : kZVThemeWidgetSpin;
    // A vertical bar must also be three times as tall as it is wide: with a limit of 10, 20 by 60
    // is a scrollbar but 20 by 40 is a spin control. A horizontal bar has no such length test.
    return r.width >= m && r.height >= 3 * r.width ? kZVThemeWidgetScrollbar : kZVThemeWidgetSpin;
}

bool ZVScrollbarIsThemed(ZVScrollbar *s)
{
    return ZVCurrentTheme != nullptr && ZVCurrentTheme->IsSupported(ZVScrollbarWidgetType(s));
}

void ZVScrollbar::getwidgetinfo(ZVWidgetInfo &r_info)
{
    r_info.type = uint32_t(ZVScrollbarWidgetType(this));
    ZVControl::getwidgetinfo(r_info);
    bool selected = (state & kZVControlStateSelected) != 0, pressed = (state & kZVControlStatePressed) != 0;
    uint32_t bits = ZVScrollbarIsInactive(this) ? uint32_t(kZVThemeStateDisabled) : 0;
    if (pressed && !selected)
        bits |= kZVThemeStatePressed;
    if ((state & 0x40) != 0)
        bits |= kZVThemeStateHilited;
    if ((state & kZVControlStateFocused) != 0)
        bits |= kZVThemeStateFocused;
    // The part to highlight: the thumb during a drag, else the arrow or track being held, else
    // whatever the pointer hovers over.
    uint32_t part = hover;
    if ((state & kZVScrollbarStateDragging) != 0)
        part = kZVThemePartThumb;
    else if (pressed && ZVScrollMode >= kZVScrollModeLineDec && ZVScrollMode <= kZVScrollModePageInc)
        part = ZVScrollMode - 1u;
    if (part != 0)
        bits |= kZVThemeStateHover;
    if (hover != 0 && !selected)
        bits |= kZVThemeStateSecond;
    r_info.state = bits;
    r_info.part = part;
    r_info.attributes = (Has(this, kZVScrollbarFlagShowValue) ? uint32_t(kZVThemeAttributeTabFirst) : 0u) |
                        (rect.width < rect.height ? uint32_t(kZVThemeAttributeVertical) : 0u);
    // Must be filled on every call, since another scrollbar may have used the record in between.
    s_value = {{startvalue, thumbpos, endvalue, thumbsize}, pageinc, lineinc};
    r_info.value_kind = kZVThemeDataRange;
    r_info.value = &s_value;
}

ZVThemeWidget ZVScrollbarThemeWidget(ZVScrollbar *s)
{
    ZVWidgetInfo info = {};
    s->getwidgetinfo(info);
    return {ZVThemeWidgetType(info.type), int32_t(info.state), int32_t(info.attributes), int32_t(info.part),
            int32_t(info.value_kind), info.value, 0};
}

// ---- Geometry --------------------------------------------------------------------------------------

void ZVScrollbarComputeThickness(ZVScrollbar *s)
{
    bool horizontal = s->rect.height < s->rect.width;
    if (!Has(s, kZVScrollbarFlagShowValue))
    {
        s->barthickness = int16_t(horizontal ? s->rect.height : s->rect.width);
        return;
    }
    if (horizontal)
    {
        int32_t t = s->rect.height;
        // Only Motif takes a line of text out of a horizontal bar's height; elsewhere the bar
        // keeps all of it.
        if (ZVLookAndFeel == kZVLookAndFeelMotif)
            t -= ZVObjectGetLineHeight(s);
        s->barthickness = int16_t(t < 0 ? 0 : t);
        return;
    }
    // The longest text to allow for, in characters: the number format's width or either label. A
    // missing end label counts as 5.
    int32_t n = s->nfwidth > 1 ? s->nfwidth : 1;
    if (s->startstring != nullptr && int32_t(ZVStringGetLength(s->startstring)) > n)
        n = int32_t(ZVStringGetLength(s->startstring));
    int32_t end_length = s->endstring == nullptr ? 5 : int32_t(ZVStringGetLength(s->endstring));
    if (end_length > n)
        n = end_length;
    ZVStringRef zero = nullptr;
    int32_t digit = 7;
    if (ZVStringCreateWithCString("0", zero))
        digit = ZVObjectMeasureText(s, zero).width;
    ZVValueRelease(zero);
    int32_t t = n * digit, w = s->rect.width;
    // A zero width has no room for a bar.
    s->barthickness = int16_t(w <= 0 ? 0 : w - t - ((w - t) * t) / w);
}

// The part of the rectangle the bar itself fills when the value is shown: the bottom on horizontal
// Motif bars, the left side on vertical ones. It relies on barthickness being current, which open
// and applyrect see to.
ZVRectangle ZVScrollbarGetBarRect(ZVScrollbar *s)
{
    ZVRectangle r = s->rect;
    if (!Has(s, kZVScrollbarFlagShowValue))
        return r;
    bool horizontal = ZVScrollbarIsHorizontal(s);
    int16_t t = s->barthickness < 0 ? 0 : s->barthickness;
    // The bar sits against the bottom edge, which leaves the text line above it.
    if (horizontal && ZVLookAndFeel == kZVLookAndFeelMotif)
        return {r.x, int16_t(r.y + r.height - t), r.width, uint16_t(t)};
    if (!horizontal)
        return {r.x, r.y, uint16_t(t), r.height};
    return r;
}

// Returns where the thumb would be for the value v, without touching thumbpos. mousemove uses this
// to measure the ends of the travel. If the theme cannot supply a rectangle, the built-in geometry
// below is used.
ZVRectangle ZVScrollbarComputeThumb(ZVScrollbar *s, double v)
{
    if (ZVScrollbarIsThemed(s))
    {
        ZVThemeWidget widget = ZVScrollbarThemeWidget(s);
        // Must follow the line above, which fills the shared record with the current position. The
        // widget points at that record, so the theme sees v.
        s_value.range.position = v;
        widget.part = kZVThemePartThumb;
        ZVRectangle thumb = {0, 0, 0, 0};
        if (ZVCurrentTheme->GetWidgetRect(widget, kZVThemeRectPart, s->rect, thumb))
            return thumb;
    }
    bool horizontal = ZVScrollbarIsHorizontal(s);
    ZVRectangle r = ZVScrollbarGetBarRect(s);
    if (Has(s, kZVObjectFlagShowBorder) && !(IsScale(s) && horizontal && ZVLookAndFeel != kZVLookAndFeelMotif))
        r = Inset(r, MacintoshWithoutTheme() ? 1 : s->borderwidth);
    // Keeps its sign. For a descending range v - start is negative too, so the quotients below
    // still run from 0 at the start to 1 at the end.
    double range = s->endvalue - s->startvalue;
    double start = s->startvalue;
    if (IsScale(s))
    {
        if (!horizontal)
        {
            // A scale's thumb has a fixed length, taken off the travel first. With a height of 130
            // and a range of 0 to 100, 50 lies 100 * 50 / 100 = 50 below the top. An empty range
            // puts it at the start and avoids dividing by zero.
            int32_t y = range == 0 ? r.y : r.y + int32_t((int32_t(r.height) - 30) * (v - start) / range);
            return {r.x, int16_t(y), r.width, 30};
        }
        int32_t tw, th;
        if (ZVLookAndFeel == kZVLookAndFeelMotif)
            tw = 30, th = r.height;
        else if (ZVLookAndFeel == kZVLookAndFeelMacintosh)
        {
            r.x = int16_t(r.x + 7);
            r.width = uint16_t(r.width > 11 ? r.width - 11 : 0);
            tw = 15, th = 16;
        }
        else
        {
            // The thumb is 11 by 20 from a height of 26 up and shrinks below that: a height of 13
            // gives 13 * 11 / 26 = 5 wide and 7 high.
            tw = r.height >= 26 ? 11 : r.height * 11 / 26;
            th = (r.height < 26 ? r.height : 26) - 6;
        }
        int32_t x = range == 0 ? r.x : r.x + int32_t((int32_t(r.width) - tw) * (v - start) / range);
        return {int16_t(x), r.y, uint16_t(tw < 0 ? 0 : tw), uint16_t(th < 0 ? 0 : th)};
    }
    int32_t length = Length(r, horizontal), thickness = Across(r, horizontal);
    int32_t base = Along(r, horizontal);
    auto make = [&](int32_t from, int32_t extent) {
        if (extent < 0)
            extent = 0;
        return horizontal ? ZVRectangle{int16_t(from), r.y, uint16_t(extent), r.height}
                          : ZVRectangle{r.x, int16_t(from), r.width, uint16_t(extent)};
    };
    // No thumb is drawn for a progress bar, a zero thumb size, or a bar too short to hold two
    // arrows and a useful track. The empty rectangle still has a valid start for callers that
    // measure from it.
    if (IsProgress(s) || s->thumbsize == 0 || length <= 3 * thickness)
        return make(base, 0);
    if (ZVProportionalThumbs)
    {
        int32_t track = base + thickness;
        // The track between the two square arrows, plus one. For a bar 200 long and 20 thick this
        // is 161. With range 0 to 100, size 25 and v 75, the thumb starts at 20 + 120 = 140 and is
        // 40 long, so it ends at 180, where the second arrow begins.
        int32_t l = length - 2 * thickness + 1;
        // The thumb fills the track exactly; this also keeps an empty range away from the
        // divisions below.
        if (range == 0 || std::fabs(range) == s->thumbsize)
            return make(track, l - 1);
        int32_t from = track + int32_t((v - start) * l / range);
        int32_t extent = int32_t(l * s->thumbsize / std::fabs(range));
        int32_t minimum = ZVLookAndFeel == kZVLookAndFeelMacintosh && ZVCurrentTheme == nullptr ? thickness : 8;
        if (extent < minimum)
        {
            // A thumb stretched to its minimum is pulled back in proportion to its position, so it
            // does not run into the second arrow. On that 161 track with size 2 and v 98, the
            // length 3 becomes 8 and the start moves from 177 to 172, ending at 180.
            from -= int32_t((v + s->thumbsize - start) * (minimum - extent) / std::fabs(range));
            extent = minimum;
            if (from < track)
                from = track;
        }
        return make(from, extent);
    }
    // The distance the value can really travel, with the thumb size taken off whichever way the
    // range runs. The last position thus puts the fixed thumb of 17 right against the second
    // arrow. A zero divisor leaves it at the start.
    double divisor = range > 0 ? range - s->thumbsize : range + s->thumbsize;
    int32_t from = base + thickness;
    if (divisor != 0)
        from += int32_t((v - start) * (length - 2 * thickness - 17) / divisor);
    return make(from, 17);
}

// ---- Keys -----------------------------------------------------------------------------------------

bool ZVScrollbar::keydown(ZVStringRef text, uint32_t key)
{
    // The base class, and so any script, gets the key first unless the bar is embedded.
    if (!embedded && ZVObject::keydown(text, key))
        return true;
    switch (key)
    {
    case kKeyHome: ZVScrollbarSetValue(this, 0, "scrollbarBeginning"); break;
    case kKeyLeft:
    case kKeyUp: ZVScrollbarSetValue(this, thumbpos - lineinc, "scrollbarLineDec"); break;
    case kKeyRight:
    case kKeyDown: ZVScrollbarSetValue(this, thumbpos + lineinc, "scrollbarLineInc"); break;
    case kKeyPageUp: ZVScrollbarSetValue(this, thumbpos - pageinc, "scrollbarPageDec"); break;
    case kKeyPageDown: ZVScrollbarSetValue(this, thumbpos + pageinc, "scrollbarPageInc"); break;
    // Passes the raw end value and lets Clamp take off the thumb: 0 to 100 with size 20 stops at
    // 80.
    case kKeyEnd: ZVScrollbarSetValue(this, endvalue, "scrollbarEnd"); break;
    default: return false;
    }
    // Sent after every key handled here, even when the value did not move, so a script sees the
    // end of the action as it would after a click.
    ZVControlSendWithString(this, "mouseUp", "1");
    return true;
}

// ---- The pointer ---------------------------------------------------------------------------------

bool ZVScrollbar::mousedown(uint16_t which)
{
    if ((state & kZVControlStatePressed) != 0)
        return false;
    if ((state & kZVObjectStateMenuOpen) != 0)
        return ZVObject::mousedown(which);
    uint32_t tool = Tool(this);
    // Only the browse tool ignores an inactive bar; the editing tools must still be able to pick
    // it up.
    if (tool == kZVToolBrowse && ZVScrollbarIsInactive(this))
        return false;
    state |= kZVControlStatePressed;
    // Clicking gives the bar the focus, except on Macintosh without a theme. An embedded bar
    // leaves the focus alone.
    if (!(ZVLookAndFeel == kZVLookAndFeelMacintosh && ZVCurrentTheme == nullptr) && !embedded &&
        Has(this, kZVObjectFlagTraversalOn) && (state & kZVControlStateFocused) == 0)
        if (ZVStack *stack = getstack())
            if (stack->curcard != nullptr)
                ZVCardFocusControl(stack->curcard, this);
    pressx = mx;
    pressy = my;
    if (which == 1)
    {
        if (tool == kZVToolBrowse)
        {
            ZVControlSendWithString(this, "mouseDown", "1");
            // A progress bar gets mouseDown but has nothing to drag or step. It stays pressed, so
            // mouseup still sends its message.
            if (IsProgress(this))
                return false;
            // Chosen after the mouseDown handler has run, so it reflects any change the script
            // made to the bar.
            ZVScrollMode = ModeAtPointer(this, (ZVDisplayQueryModifiers() & kZVModifierShift) != 0);
            switch (ZVScrollMode)
            {
            case kZVScrollModeBeginning: ZVScrollbarSetValue(this, 0, "scrollbarBeginning"); break;
            case kZVScrollModeEnd: ZVScrollbarSetValue(this, endvalue, "scrollbarEnd"); break;
            case kZVScrollModeNone:
                BeginDrag(this);
                // The thumb shows it is held.
                if (ZVScrollbarIsThemed(this) || ZVLookAndFeel == kZVLookAndFeelMacintosh)
                    ZVScrollbarRedraw(this);
                break;
            default:
                // Takes the first step at once and queues the repeat, by posing as the first tick.
                timer(ZVNameLookupCString("internal"), nullptr);
                ZVScrollbarRedraw(this);
                break;
            }
            return true;
        }
        if (tool == kZVToolPointer || tool == kZVToolScrollbar)
            return ZVControlBaseMouseDown(this, which);
        return tool == kZVToolHelp;
    }
    if (which == 2)
    {
        // Button 2 jumps the thumb to the pointer and drags it from there, unless a script handles
        // the message fully.
        if (ZVControlSendWithString(this, "mouseDown", "2") == kZVExecStatusNormal)
            return true;
        bool horizontal = ZVScrollbarIsHorizontal(this);
        ZVRectangle bar = ZVScrollbarGetBarRect(this);
        int32_t b = Across(bar, horizontal) - 1;
        int32_t d = IsScale(this) ? 15 : ZVProportionalThumbs ? b : 8;
        double origin = startvalue;
        // Puts the middle of the thumb, not its edge, under the pointer. For a bar at 0, 200 long
        // and 20 thick, d is 19 and the travel 162. With 0 to 100 and size 20, a press at 100
        // gives -10 + 100 * 81 / 162 = 40, a thumb covering 40 to 60.
        if (ZVProportionalThumbs && IsPlain(this))
            origin += Ascending(this) ? -thumbsize / 2 : thumbsize / 2;
        int32_t travel = Length(bar, horizontal) - 2 * d;
        if (travel != 0)
            ZVScrollbarSetValue(this, origin + (endvalue - startvalue) * (Pointer(this, horizontal) - Along(bar, horizontal) - d) / travel,
                                "scrollbarDrag");
        // After the jump, so the drag is measured from the new position.
        BeginDrag(this);
        return true;
    }
    ZVControlSendWithNumbers(this, "mouseDown", which, INT32_MIN);
    return true;
}

bool ZVScrollbar::mousemove(int16_t x, int16_t y)
{
    // Stored before anything else, since the paging steps run from timer compare the thumb with
    // this position.
    mx = x;
    my = y;
    if ((state & kZVScrollbarStateDragging) != 0)
    {
        // An empty range has nowhere to drag to, but the move is still consumed.
        if (Span(this) == 0)
            return true;
        bool horizontal = ZVScrollbarIsHorizontal(this);
        double extent = Extent(this);
        // The thumb at the press, at the start and at the end of the range. Asking for real
        // rectangles lets the drag follow the theme's layout as well as the built-in one.
        ZVRectangle t0 = ZVScrollbarComputeThumb(this, dragorigin);
        ZVRectangle ts = ZVScrollbarComputeThumb(this, startvalue);
        ZVRectangle te = ZVScrollbarComputeThumb(this, Ascending(this) ? endvalue - extent : endvalue + extent);
        int32_t l0 = Length(t0, horizontal);
        int32_t travel = (Along(te, horizontal) + Length(te, horizontal) - Along(ts, horizontal)) - l0;
        if (travel == 0)
            travel = 1;
        // Measured from the press, not from the last move, so rounding does not build up and a
        // pointer that overshoots picks the thumb up again at the same place.
        int32_t moved = horizontal ? x - pressx : y - pressy;
        int32_t low = Along(ts, horizontal) + l0 / 2;
        int32_t centre = moved + Along(t0, horizontal) + l0 / 2;
        if (centre < low)
            centre = low;
        if (centre > low + travel)
            centre = low + travel;
        // Turns pixels back into a value. With a bar 200 long and 20 thick without a border, 0 to
        // 100, size 25 and proportional thumbs, the travel is 120. Dragging 60 from the start
        // gives 75 * 60 / 120 = 37.5.
        double offset = (Span(this) - extent) * (centre - low) / travel;
        ZVScrollbarSetValue(this, Ascending(this) ? startvalue + offset : startvalue - offset, "scrollbarDrag");
        return true;
    }
    if (((flags & kZVObjectFlagVisible) == 0 && !ZVShowInvisibles) ||
        (ZVScrollbarIsInactive(this) && Tool(this) == kZVToolBrowse))
        return false;
    bool dragging_data = ZVDispatcher != nullptr && ZVDispatcher->dragging != 0;
    // Hover is followed only when no button holds the bar, it is not selected and no data is being
    // dragged. It redraws only when the part changes, not on every move.
    if (TracksHover(this) && !dragging_data && ZVRectangleContainsPoint(rect, x, y) &&
        (state & (kZVControlStatePressed | kZVControlStateSelected)) == 0)
    {
        int32_t part = ZVCurrentTheme->HitTest(ZVScrollbarThemeWidget(this), x, y, rect);
        if (part != hover)
        {
            hover = uint8_t(part);
            ZVScrollbarRedraw(this);
        }
    }
    return ZVControl::mousemove(x, y);
}

void ZVScrollbar::mouseleave()
{
    if (TracksHover(this) && hover != 0)
    {
        hover = 0;
        ZVScrollbarRedraw(this);
    }
    ZVControl::mouseleave();
}

// Ends a press. A bar that is not pressed ignores it, so a second release, such as one after timer
// has already let go, sends no extra message.
bool ZVScrollbar::mouseup(uint16_t which, bool released)
{
    if ((state & kZVControlStatePressed) == 0)
        return false;
    if ((state & kZVObjectStateMenuOpen) != 0)
        return ZVObject::mouseup(which, released);
    state &= ~uint32_t(kZVControlStatePressed);
    // Removes the queued repeat tick, so the bar cannot step again after the release.
    ZVDisplayCancelMessageObject(this, ZVNameLookupCString("internal2"));
    if ((state & kZVControlStateGrabbed) != 0)
        ZVControlEndGrab(this, which);
    uint32_t tool = Tool(this);
    bool outside = ReleasedOutside(this, released);
    if (which == 1 && tool == kZVToolBrowse)
    {
        bool themed = ZVScrollbarIsThemed(this);
        if ((state & kZVScrollbarStateDragging) != 0)
        {
            state &= ~kZVScrollbarStateDragging;
            if (themed || ZVLookAndFeel == kZVLookAndFeelMacintosh)
                ZVScrollbarRedraw(this);
        }
        else
        {
            // Kept before the reset, because it decides whether a pressed arrow has to be redrawn
            // as released.
            uint8_t mode = ZVScrollMode;
            ZVScrollMode = kZVScrollModeNone;
            if (themed || mode == kZVScrollModeLineDec || mode == kZVScrollModeLineInc)
                ZVScrollbarRedraw(this);
        }
        ZVControlSendWithString(this, outside ? "mouseRelease" : "mouseUp", "1");
        return true;
    }
    if (which == 1)
    {
        if (tool == kZVToolPointer || tool == kZVToolScrollbar)
        {
            ZVControlEndEdit(this, true, outside);
            return true;
        }
        return tool == kZVToolHelp;
    }
    // Ends a drag begun with button 2, which does not pass through the branches above.
    state &= ~kZVScrollbarStateDragging;
    ZVControlSendWithNumbers(this, outside ? "mouseRelease" : "mouseUp", which, INT32_MIN);
    return true;
}

bool ZVScrollbar::doubledown(uint16_t which)
{
    // The second press of a double click counts as an ordinary press, so quick clicks on an arrow
    // each make a step. doubleup does the same for the release.
    if (which == 1 && Tool(this) == kZVToolBrowse)
        return mousedown(1);
    return ZVControl::doubledown(which);
}

bool ZVScrollbar::doubleup(uint16_t which)
{
    if (which == 1 && Tool(this) == kZVToolBrowse)
        return mouseup(1, false);
    return ZVControl::doubleup(which);
}

// Drives the repeat while an arrow or the track is held. "internal" is the first tick, called
// directly from mousedown; "internal2" is each queued one. "internal3" is swallowed, and other
// messages go to the base class.
void ZVScrollbar::timer(ZVNameRef message, ZVParameter *parameters)
{
    bool first = message == ZVNameLookupCString("internal");
    if (!first && message != ZVNameLookupCString("internal2"))
    {
        if (message != ZVNameLookupCString("internal3"))
            ZVControl::timer(message, parameters);
        return;
    }
    // The release may have gone elsewhere: a held scrollbar whose button is up lets go.
    if ((state & kZVControlStatePressed) != 0 && ZVDisplayCurrent != nullptr && !ZVDisplayCurrent->IsButtonHeld(0))
    {
        mouseup(1, false);
        return;
    }
    if (ZVScrollMode == kZVScrollModeNone)
        return;
    // The first repeat waits for the longer start delay, later ones for the repeat rate. The tick
    // is queued before the step; if Step then turns the mode off, that tick still arrives and ends
    // at the check above.
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayDelayMessageObject(this, ZVNameLookupCString("internal2"), first ? ZVRepeatDelay : ZVRepeatRate);
    Step(this);
}

// Gives null for a null object or another type, so callers can test the result instead of checking
// the type first.
ZVScrollbar *ZVObjectAsScrollbar(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypeScrollbar ? static_cast<ZVScrollbar *>(object) : nullptr;
}
