// Where the field's text sits in its rectangle, its tab stops, the layout of the current
// paragraphs, scrolling with the embedded scrollbars, the caret, and drawing.
#include "text/field.h"

#include <algorithm>
#include <new>
#include <string>

#include "stacks/control_draw.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "graphics/drawing_context.h"
#include "display/theme.h"
#include "objects/object_appearance.h"
#include "script/error_list.h"
#include "text/font.h"
#include "text/line.h"
#include "text/paragraph_layout.h"

namespace
{

// The field showing the caret, whether it shows now, and where (card coordinates).
ZVField *s_caret_field = nullptr;
bool s_caret_shown = false;
ZVRectangle s_caret_rect = {};
int16_t s_caret_x = 0;
// Holds the fallback stop that ZVFieldGetTabStops hands out by pointer, so it must outlive the
// call. All fields share it, and the next call for a field without stops of its own overwrites it.
uint16_t s_default_tab = 64;

constexpr uint16_t kErrorBadTabStops = 204;

// An empty overlap comes back with both width and height 0, so a caller may test the width alone.
// Rectangles that only touch count as empty: spans 0 to 10 and 10 to 15 give left 10 and right 10.
ZVRectangle Intersect(const ZVRectangle &a, const ZVRectangle &b)
{
    int32_t left = a.x > b.x ? a.x : b.x, top = a.y > b.y ? a.y : b.y;
    int32_t right = a.x + a.width < b.x + b.width ? a.x + a.width : b.x + b.width;
    int32_t bottom = a.y + a.height < b.y + b.height ? a.y + a.height : b.y + b.height;
    if (right <= left || bottom <= top)
        return ZVRectangle{int16_t(left), int16_t(top), 0, 0};
    return ZVRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

// Out of range turns into 0, not into the nearest bound: 84 stays 84, but -3, 65535 and 70000 all
// become 0. Callers read 0 as no usable room.
uint16_t Clamp16(int32_t value) { return value < 1 || value > 65534 ? 0 : uint16_t(value); }

// Walks the circular list once from its head, and stops early when step returns false. A null ring
// runs no step at all.
template <typename F> void EachParagraph(ZVParagraph *ring, F step)
{
    for (ZVParagraph *p = ring; p != nullptr;)
    {
        // The successor is fetched before step runs, so the walk does not depend on p's link
        // afterwards. The head itself must stay in the ring, since meeting it again is what ends
        // the loop.
        ZVParagraph *next = p->next_paragraph();
        if (!step(p))
            return;
        p = next;
        if (p == ring)
            break;
    }
}

} // namespace

// ---- Geometry ---------------------------------------------------------------------------------

ZVRectangle ZVFieldGetContentRect(ZVField *field)
{
    // Works in 32-bit signed values so that a field smaller than its border gives a negative size,
    // turned into 0 at the end, and not a huge unsigned one. With width 100, border 2 and a
    // vertical bar of 16 the result is 100 - 4 - 15 = 81, which ends at offset 83, just where
    // setsbrects starts the bar.
    ZVRectangle r = field->rect;
    int32_t border = field->borderwidth;
    int32_t width = int32_t(r.width) - 2 * border, height = int32_t(r.height) - 2 * border;
    int32_t shadow = field->shadowoffset;
    // A shadow as large as the remaining area, or larger, is ignored so that it can't eat the
    // whole content.
    if ((field->flags & kZVFieldFlagShadow) != 0 && shadow < width && shadow < height && shadow > 0)
    {
        width -= shadow;
        height -= shadow;
    }
    // A bar takes one pixel less than its thickness because it lies over the last pixel of the
    // border.
    if ((field->flags & kZVFieldFlagHScrollbar) != 0 && field->scrollbarwidth < height)
        height -= field->scrollbarwidth - 1;
    if ((field->flags & kZVFieldFlagVScrollbar) != 0 && field->scrollbarwidth < width)
        width -= field->scrollbarwidth - 1;
    return ZVRectangle{int16_t(r.x + border), int16_t(r.y + border), uint16_t(width < 0 ? 0 : width),
                       uint16_t(height < 0 ? 0 : height)};
}

// Not the width of ZVFieldGetContentRect: a border gives 4 pixels back and a bar counts in full.
// Width 100 with border 2 and a bar of 16 gives 100 + 4 - 4 - 16 = 84 here, against 81 there. The
// result is 0 when nothing is left.
uint16_t ZVFieldGetContentWidth(ZVField *field)
{
    int32_t width = field->rect.width;
    if (field->borderwidth != 0)
        width += 4 - 2 * field->borderwidth;
    if ((field->flags & kZVFieldFlagShadow) != 0)
        width -= field->shadowoffset;
    if ((field->flags & kZVFieldFlagVScrollbar) != 0)
        width -= field->scrollbarwidth;
    return Clamp16(width);
}

// Unlike the width, the height gets no 4 pixels back for a border. The horizontal bar is taken off
// at its full thickness, and 0 means that nothing is left.
uint16_t ZVFieldGetContentHeight(ZVField *field)
{
    int32_t height = int32_t(field->rect.height) - 2 * field->borderwidth;
    if ((field->flags & kZVFieldFlagShadow) != 0)
        height -= field->shadowoffset;
    if ((field->flags & kZVFieldFlagHScrollbar) != 0)
        height -= field->scrollbarwidth;
    return Clamp16(height);
}

// The width between the margins, at least 1 even when the margins are wider than the content, so
// layout and drawing never get a zero or negative width.
int32_t ZVFieldGetLayoutWidth(ZVField *field)
{
    int32_t width = int32_t(ZVFieldGetContentWidth(field)) - field->leftmargin - field->rightmargin;
    return width < 1 ? 1 : width;
}

// Scrolling right raises textx and so moves the origin left. With rect.x 10, border 2, left margin
// 8 and textx 5 the text starts at 10 + 2 + 8 - 5 - 2 = 13. ShowCaret repeats this sum for the
// caret, so the two must change together.
int32_t ZVFieldGetTextOriginX(ZVField *field)
{
    return field->rect.x + field->borderwidth + field->leftmargin - field->textx - 2;
}

// Holds no scroll offset, unlike the horizontal origin: the vertical scroll is already in topy,
// which ZVFieldDrawText adds to this. Subtracting texty here as well would scroll the text twice.
int32_t ZVFieldGetTextOriginY(ZVField *field) { return field->borderwidth + field->rect.y - 6; }

// ---- Tab stops --------------------------------------------------------------------------------

void ZVFieldGetTabStops(ZVField *field, const uint16_t *&r_tabs, uint16_t &r_count, bool &r_vgrid)
{
    r_vgrid = (field->flags & kZVFieldFlagVGrid) != 0;
    // The caller gets a borrowed pointer, either to the field's own array or to the shared
    // default, and must not free it.
    if (field->ntabs > 0)
    {
        r_tabs = field->tabs;
        r_count = field->ntabs;
        return;
    }
    // A closed field, one without a font, or a failed measurement falls back to 8 pixels for a
    // blank, which makes the default stop 8 * 8 = 64.
    int32_t space = 8;
    if (field->opened > 0 && field->font != nullptr)
    {
        ZVStringRef blank = nullptr;
        if (ZVStringCreateWithCString(" ", blank))
        {
            int32_t measured = ZVFontMeasureText(field->font, blank, ZVGfxTransformMakeIdentity());
            if (measured > 0)
                space = measured;
            ZVValueRelease(blank);
        }
    }
    // One stop is enough for a whole row, as DrawGrids shows: it repeats the last interval up to
    // the right edge.
    s_default_tab = uint16_t(space * 8);
    r_tabs = &s_default_tab;
    r_count = 1;
}

// Reads a comma-separated list into an array from new[] that the caller then owns. Empty text
// succeeds with a null array and count 0; every failure returns false with the outputs still null
// and 0. With widths set each item is added to the stop before it, so "10,20,30" gives 10, 30, 60.
bool ZVFieldParseTabStops(bool widths, ZVStringRef text, uint16_t *&r_tabs, uint16_t &r_count)
{
    r_tabs = nullptr;
    r_count = 0;
    char *bytes = nullptr;
    uint32_t length = 0;
    if (!ZVStringConvertToUTF8(text, bytes, length))
        return false;
    // The bytes are copied so that the converted buffer can be released here, ahead of all the
    // early returns below.
    std::string all(bytes, length);
    ZVMemoryDeallocate(bytes);
    std::string trimmed;
    // Blanks go everywhere, inside numbers too, so "1 0,20" reads as 10 and 20. Text made only of
    // blanks counts as empty.
    for (char c : all)
        if (c != ' ' && c != '\t')
            trimmed += c;
    if (trimmed.empty())
        return true;
    // One more than the number of commas, which is the most stops the loop below can store.
    uint32_t items = 1;
    for (char c : trimmed)
        items += c == ',';
    // The count is returned in 16 bits, so items past the 65535th are dropped without an error.
    if (items > 0xFFFF)
        items = 0xFFFF;
    uint16_t *stops = new (std::nothrow) uint16_t[items];
    if (stops == nullptr)
        return false;
    uint16_t count = 0;
    size_t start = 0;
    // The test allows start to equal the size, so a trailing comma yields one more, empty item.
    // "10," is therefore rejected like "10,,20".
    while (start <= trimmed.size() && count < items)
    {
        size_t comma = trimmed.find(',', start);
        std::string item = trimmed.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // At most seven digits are accepted, which keeps std::stoi from overflowing or throwing. A
        // sign or a decimal point also fails the test.
        bool digits = !item.empty() && item.size() < 8;
        for (char c : item)
            digits &= c >= '0' && c <= '9';
        if (!digits)
        {
            // The array has not reached the caller yet, so it has to be freed here.
            delete[] stops;
            ZVErrorListAdd(ZVExecutionErrorList, kErrorBadTabStops, 0, 0, text);
            return false;
        }
        int32_t value = std::stoi(item);
        int32_t previous = count > 0 ? stops[count - 1] : 0;
        // Even in a list of positions an item smaller than the stop before it is taken as a width:
        // "50,20" becomes 50, 70. An equal item stays as it is, and DrawGrids treats such a
        // repeated stop as the end of the list.
        if (widths || (count > 0 && value < previous))
            value += previous;
        // Saturates at 65535, so a large value can't wrap round to a small stop.
        stops[count++] = uint16_t(value > 0xFFFF ? 0xFFFF : value);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    r_tabs = stops;
    r_count = count;
    return true;
}

// The reverse of ZVFieldParseTabStops: with widths set, stops 10, 30, 60 are written as
// "10,20,30", the first measured from 0. A count of 0 gives an empty string.
bool ZVFieldFormatTabStops(bool widths, const uint16_t *tabs, uint16_t count, ZVStringRef &r_text)
{
    std::string out;
    for (uint16_t i = 0; i < count; i++)
    {
        int32_t value = widths ? int32_t(tabs[i]) - (i > 0 ? tabs[i - 1] : 0) : tabs[i];
        if (i > 0)
            out += ',';
        out += std::to_string(value);
    }
    return ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(out.data()), uint32_t(out.size()),
                                   kZVStringEncodingUTF8, false, r_text);
}

// ---- Layout -----------------------------------------------------------------------------------

bool ZVFieldRelayout(ZVField *field, bool force)
{
    if (field->opened == 0 || field->paragraphs == nullptr)
        return false;
    ZVFieldUpdateSettings(field);
    int32_t line_height = ZVObjectGetLineHeight(field);
    int32_t width = 0, ascent = 0, descent = 0;
    // Layout takes two passes. This one flows the paragraphs and finds the largest width, ascent
    // and descent; the heights can only be added up once the fixed line height has been settled
    // from them.
    EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
        ZVParagraphFlow(p, force, false);
        int32_t w = 0, a = 0, d = 0;
        ZVParagraphGetMetrics(p, w, a, d);
        width = w > width ? w : width;
        ascent = a > ascent ? a : ascent;
        descent = d > descent ? d : descent;
        return true;
    });
    field->formattedwidth = uint16_t(width > 0xFFFF ? 0xFFFF : width);
    field->fixeddescent = uint16_t(descent);
    if ((field->flags & kZVFieldFlagFixedLineHeight) != 0 && line_height > 0)
    {
        field->fixedheight = int16_t(line_height);
        // The ascent is what the descent leaves of the fixed line: height 16 and descent 4 give
        // 12. A descent taller than the line gives 0, where a plain subtraction would wrap in the
        // unsigned field.
        field->fixedascent = uint16_t(line_height > descent ? line_height - descent : 0);
    }
    else
    {
        // A fixedheight of 0 tells the height and drawing code that lines keep their own heights.
        field->fixedheight = 0;
        field->fixedascent = uint16_t(ascent);
    }
    int32_t height = 0;
    EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
        height += ZVParagraphGetHeight(p, uint16_t(field->fixedheight));
        return true;
    });
    field->formattedheight = height;
    // Must follow the new totals, because the scroll offsets are clamped against formattedwidth
    // and formattedheight. Text that has shrunk may thus be scrolled back here.
    field->resetscrollbars(true);
    if (ZVMouseField == field)
        ZVMouseField = nullptr;
    // The caret rectangle is kept in card coordinates, so it goes stale when lines move and has to
    // be worked out again.
    if (s_caret_field == field)
        ZVFieldPlaceCaret(field, false, false);
    return true;
}

// The cheap path for a change inside one paragraph: it corrects the totals by that paragraph's
// difference and doesn't visit the others. The recorded width only grows here; ZVFieldRelayout is
// what can shrink it.
void ZVFieldLayoutFocusParagraph(ZVField *field, bool relayout, bool force, bool redraw)
{
    ZVParagraph *p = field->focuspara;
    if (p == nullptr || field->opened == 0)
        return;
    ZVFieldUpdateSettings(field);
    // The old height has to be read before the flow replaces the lines. If the paragraph goes from
    // 16 to 32, a total of 200 becomes 216.
    int32_t before = ZVParagraphGetHeight(p, uint16_t(field->fixedheight));
    ZVParagraphFlow(p, force || relayout, false);
    int32_t after = ZVParagraphGetHeight(p, uint16_t(field->fixedheight));
    field->formattedheight += after - before;
    int32_t width = ZVParagraphGetWidth(p);
    if (width > field->formattedwidth)
        field->formattedwidth = uint16_t(width > 0xFFFF ? 0xFFFF : width);
    field->resetscrollbars(false);
    if (redraw)
        ZVFieldRedrawAll(field);
}

// Puts the view back at the first paragraph with no scrolling. The three y positions start at the
// top margin because vscroll keeps them equal to their unscrolled value less texty, which is 0
// here.
void ZVFieldResetView(ZVField *field)
{
    field->toppara = field->focuspara = field->paragraphs;
    field->firstpara = field->lastpara = nullptr;
    field->topy = field->focusy = field->firsty = field->topmargin;
    field->textx = field->texty = 0;
}

void ZVFieldRedrawAll(ZVField *field)
{
    if (field->opened > 0)
        ZVControlRedraw(field);
}

// ---- Scrolling ----------------------------------------------------------------------------------

namespace
{

// The visible area that scrolling is clamped against. A field with a border wider than 1 that
// isn't shown gains 2 pixels on each side, but none on a side taken by a scrollbar: there the size
// grows by 2 only, to make up for the shifted origin, and the far edge stays put.
ZVRectangle AdjustedContent(ZVField *field)
{
    ZVRectangle r = ZVFieldGetContentRect(field);
    int32_t w = r.width, h = r.height, x = r.x, y = r.y;
    if (field->borderwidth == 0)
    {
        w -= 1;
        h -= 1;
    }
    else if (field->borderwidth > 1 && (field->flags & kZVFieldFlagShowBorder) == 0)
    {
        x -= 2;
        y -= 2;
        w += (field->flags & kZVFieldFlagVScrollbar) != 0 ? 2 : 4;
        h += (field->flags & kZVFieldFlagHScrollbar) != 0 ? 2 : 4;
    }
    return ZVRectangle{int16_t(x), int16_t(y), uint16_t(w < 0 ? 0 : w), uint16_t(h < 0 ? 0 : h)};
}

// Keeps an offset between 0 and the part of the text that doesn't fit. With extent 300 and size
// 100 the limit is 200, so 250 gives 200 and -5 gives 0; text that fits gives 0 for any value.
int32_t ClampScroll(int32_t value, int32_t extent, int32_t size)
{
    int32_t largest = extent - size;
    if (value < 0 || extent < size)
        return 0;
    return value > largest ? largest : value;
}

} // namespace

// Returns true only if the offset really changed, which may be by less than delta. A delta of 0 is
// useful too: it pulls an offset that lies past the end back into range.
bool ZVField::hscroll(int32_t delta, bool redraw)
{
    ZVRectangle r = AdjustedContent(this);
    int32_t extent = leftmargin + rightmargin + formattedwidth - 4;
    int32_t value = ClampScroll(textx + delta, extent, r.width);
    if (value == textx)
        return false;
    // Set before the thumb and the caret are updated, since the caret position is computed from
    // textx.
    textx = value;
    if (hscrollbar != nullptr && (flags & kZVFieldFlagHScrollbar) != 0)
        hscrollbar->setthumbpos(value);
    // The scroll argument is false so that ShowCaret doesn't scroll in turn and call back into
    // this method.
    if (s_caret_field == this)
        ZVFieldPlaceCaret(this, false, false);
    if (redraw)
        ZVFieldRedrawAll(this);
    return true;
}

bool ZVField::vscroll(int32_t delta, bool redraw)
{
    ZVRectangle r = AdjustedContent(this);
    int32_t extent = topmargin + bottommargin + formattedheight - 12;
    int32_t value = ClampScroll(texty + delta, extent, r.height);
    if (value == texty)
        return false;
    int32_t change = value - texty;
    texty = value;
    // The kept paragraph positions include the scroll offset, so they move the other way:
    // scrolling from 0 to 30 takes a topy of 8 to -22. Leaving one out would put its paragraph in
    // the wrong place.
    topy -= change;
    focusy -= change;
    firsty -= change;
    if (vscrollbar != nullptr && (flags & kZVFieldFlagVScrollbar) != 0)
        vscrollbar->setthumbpos(value);
    if (s_caret_field == this)
        ZVFieldPlaceCaret(this, false, false);
    if (redraw)
        ZVFieldRedrawAll(this);
    // Sent last, when offsets, thumb and caret already agree, so a handler sees a consistent
    // field. It goes out for scrolls made by code as well as by the user, unless the field's state
    // suppresses it.
    if ((state & kZVFieldStateSuppressed) == 0)
        ZVControlSendWithNumbers(this, "scrollbarDrag", value, 0);
    return true;
}

// Each scrollbar spans the whole text: a text that fits has a thumb over the whole range at 0
// and nothing to scroll by, else the thumb is the view at the scroll offset.
void ZVField::resetscrollbars(bool redraw)
{
    if (hscrollbar == nullptr && vscrollbar == nullptr)
        return;
    // A zero delta only clamps the offsets to the current text and view. This comes first because
    // the thumbs below are set from textx and texty.
    hscroll(0, redraw);
    vscroll(0, redraw);
    int32_t line = ZVObjectGetLineHeight(this);
    if (hscrollbar != nullptr && (flags & kZVFieldFlagHScrollbar) != 0)
    {
        int32_t end = std::max(leftmargin + rightmargin + int32_t(formattedwidth) - 8, 0);
        int32_t view = ZVFieldGetContentWidth(this);
        if (view > end)
            hscrollbar->configurescrollbar(0, end, 0, end);
        else
            hscrollbar->configurescrollbar(textx, view, line, end);
    }
    if (vscrollbar != nullptr && (flags & kZVFieldFlagVScrollbar) != 0)
    {
        int32_t end = std::max(topmargin + bottommargin + formattedheight - 12, 0);
        int32_t view = ZVFieldGetContentHeight(this);
        if (view >= end)
            vscrollbar->configurescrollbar(0, end, 0, end);
        else
            vscrollbar->configurescrollbar(texty, view, line, end);
    }
}

// The horizontal bar along the bottom edge and the vertical one along the right edge, inside
// the border but its last pixel; a shadow shortens them and moves them off its side, and with
// both each leaves the corner to the other.
void ZVField::setsbrects()
{
    uint8_t bar_border = ZVLookAndFeel == kZVLookAndFeelWindows95 ? 0 : 2;
    for (ZVControl *bar : {hscrollbar, vscrollbar})
    {
        bool horizontal = bar == hscrollbar;
        if (bar == nullptr || (flags & (horizontal ? kZVFieldFlagHScrollbar : kZVFieldFlagVScrollbar)) == 0)
            continue;
        bar->setscrollbarborder(bar_border);
        int32_t thickness = horizontal ? bar->rect.height : bar->rect.width;
        // The field takes over the bar's thickness only when both values are 16 or 20. A field
        // width of 16 with a bar of 20 becomes 20, while a width of 12 is kept and imposed on the
        // bar below.
        if ((scrollbarwidth == 20 || scrollbarwidth == 16) && (thickness == 20 || thickness == 16))
            scrollbarwidth = uint16_t(thickness);
    }
    int32_t inset = borderwidth == 0 ? 0 : borderwidth - 1;
    int32_t x = rect.x + inset, y = rect.y + inset;
    int32_t w = int32_t(rect.width) - 2 * inset, h = int32_t(rect.height) - 2 * inset;
    int32_t sw = scrollbarwidth;
    int32_t shadow = (flags & kZVFieldFlagShadow) != 0 && shadowoffset > 0 ? shadowoffset : 0;
    bool both = hscrollbar != nullptr && vscrollbar != nullptr && (flags & kZVFieldFlagHScrollbar) != 0 &&
                (flags & kZVFieldFlagVScrollbar) != 0;
    // One pixel less than the bar, so the two bars share a one-pixel edge at the corner and leave
    // no gap.
    int32_t corner = both ? sw - 1 : 0;
    // The lengths are held at 0 or more before the unsigned cast, which would turn a negative one
    // into a huge bar.
    if (hscrollbar != nullptr && (flags & kZVFieldFlagHScrollbar) != 0)
        hscrollbar->applyrect({int16_t(x), int16_t(y + h - sw - shadow), uint16_t(std::max(w - shadow - corner, 0)),
                               uint16_t(sw)});
    if (vscrollbar != nullptr && (flags & kZVFieldFlagVScrollbar) != 0)
        vscrollbar->applyrect({int16_t(x + w - sw - shadow), int16_t(y), uint16_t(sw),
                               uint16_t(std::max(h - shadow - corner, 0))});
    // The view may have a new size, so offsets and thumbs are fitted to it again, without asking
    // for a redraw.
    resetscrollbars(false);
}

// The thumbs, moved by the user, scroll the text to them.
void ZVField::readscrollbars()
{
    if (hscrollbar != nullptr && (flags & kZVFieldFlagHScrollbar) != 0)
    {
        // The thumb gives an absolute position and hscroll takes a difference, hence the
        // subtraction. A thumb already at the offset causes no scroll and no redraw.
        int32_t x = int32_t(hscrollbar->getthumbpos());
        if (x != textx)
            hscroll(x - textx, true);
    }
    if (vscrollbar != nullptr && (flags & kZVFieldFlagVScrollbar) != 0)
    {
        int32_t y = int32_t(vscrollbar->getthumbpos());
        if (y != texty)
            vscroll(y - texty, true);
    }
}

void ZVField::applyrect(const ZVRectangle &r)
{
    // The base class goes first because setsbrects places the bars from the field's own rect. A
    // closed field leaves its bars alone.
    ZVControl::applyrect(r);
    if (opened != 0)
        setsbrects();
}

// ---- Caret --------------------------------------------------------------------------------------

bool ZVFieldGetCaretRect(ZVField *field, ZVRectangle &r_rect)
{
    // One caret is shared by all fields, so a field that doesn't own it gets false and r_rect is
    // left untouched.
    if (s_caret_field != field || !s_caret_shown)
        return false;
    r_rect = s_caret_rect;
    return true;
}

void ZVFieldHideCaret(ZVField *field)
{
    if (s_caret_field != field)
        return;
    bool shown = s_caret_shown;
    // The shared state is cleared before the redraw, because ZVFieldDrawText asks for the caret
    // and would otherwise paint it again.
    s_caret_shown = false;
    s_caret_field = nullptr;
    if (shown && field->opened > 0)
        ZVFieldRedrawAll(field);
}

namespace
{
// Shows the caret at the index of the paragraph (-1 its own caret).
void ShowCaret(ZVField *field, ZVParagraph *p, int32_t index, bool scroll, bool remember_x)
{
    // The caret comes back in the paragraph's coordinates. The steps below move it to card
    // coordinates, scroll it into view if asked, store it in the shared state and request a
    // redraw; the painting itself is left to ZVFieldDrawText.
    ZVRectangle caret;
    ZVParagraphGetCaretRect(p, caret, index, uint16_t(field->fixedheight), false);
    int32_t y = ZVFieldGetParagraphY(field, p);
    int32_t cx = field->rect.x + field->borderwidth + caret.x + field->leftmargin - field->textx - 2;
    int32_t cy = y + field->borderwidth + field->rect.y + caret.y - 6;
    if (scroll)
    {
        ZVRectangle content = ZVFieldGetContentRect(field);
        int32_t delta = 0;
        // Scrolls by the least amount that shows the caret, leaving a pixel at the edge. With
        // content from 100 to 150, a caret 12 high at 145 ends at 157, so the delta is 157 - 149 =
        // 8.
        if (cy < content.y + 1)
            delta = cy - content.y - 1;
        else if (cy + caret.height > content.y + content.height - 1)
            delta = cy + caret.height - (content.y + content.height - 1);
        if (delta != 0 && field->vscroll(delta, true))
            cy -= delta;
        // Across: a caret past either side brings its side into view; else text that ends short of
        // the right edge after a scroll comes back by the gap.
        if ((field->flags & kZVFieldFlagListBehavior) == 0)
        {
            int32_t left = content.x + field->leftmargin - 2, right = content.x + content.width;
            // The right end of the widest line as it now lies on the card, scroll offset included.
            int32_t text_end = field->rect.x + field->borderwidth + field->leftmargin - field->textx + field->formattedwidth;
            int32_t across = 0;
            if (cx < left)
                across = cx - left;
            else if (cx + 1 > right)
                across = cx + 1 - right;
            else if (field->textx > 0 && text_end < right)
                across = -(right - text_end < field->textx ? right - text_end : field->textx);
            // hscroll may clamp the distance, so the caret is corrected by the change textx really
            // made and not by the distance asked for.
            int32_t before = field->textx;
            if (across != 0 && field->hscroll(across, true))
                cx -= field->textx - before;
        }
    }
    if (remember_x)
        s_caret_x = int16_t(caret.x);
    // Only the field with the focus (or a drop on its way) shows where typing goes.
    if ((field->state & (uint32_t(kZVControlStateFocused) | uint32_t(kZVFieldStateDropCaret))) == 0)
    {
        // The scrolling above has still taken place, so a field without the focus can bring a
        // position into view and show no caret there.
        ZVFieldHideCaret(field);
        return;
    }
    ZVRectangle shown = {int16_t(cx), int16_t(cy), 1, caret.height};
    // A list's caret is the frame of its current line across the content.
    if ((field->flags & kZVFieldFlagListBehavior) != 0)
    {
        int32_t grow = ZVLookAndFeel == kZVLookAndFeelWindows95 ? 1 : 2;
        ZVRectangle content = ZVFieldGetContentRect(field);
        int32_t width = int32_t(content.width) - 2 * grow;
        shown = {int16_t(content.x + grow), int16_t(cy - grow), uint16_t(width > 0 ? width : 0),
                 uint16_t(caret.height + 2 * grow)};
    }
    // Stored before the redraw, since drawing reads the caret back through ZVFieldGetCaretRect.
    s_caret_field = field;
    s_caret_shown = true;
    s_caret_rect = shown;
    ZVFieldRedrawAll(field);
}
} // namespace

void ZVFieldPlaceCaret(ZVField *field, bool scroll, bool remember_x)
{
    if (field->opened == 0 || field->focuspara == nullptr)
        return;
    // Locked text has no caret, but a locked list does, as its caret marks the current line.
    if ((field->flags & kZVFieldFlagLockText) != 0 && (field->flags & kZVFieldFlagListBehavior) == 0)
        return;
    ShowCaret(field, field->focuspara, -1, scroll, remember_x);
}

void ZVFieldShowCaretAt(ZVField *field, int32_t index, bool scroll)
{
    if (field->opened == 0 || field->paragraphs == nullptr)
        return;
    // The search takes both by reference and turns the field's index into one within the paragraph
    // found, which is why start and not index is passed on. The focus paragraph stays as it was.
    int32_t start = index, end = index;
    ZVParagraph *p = ZVFieldFindParagraph(field->paragraphs, start, end, nullptr);
    if (p != nullptr)
        ShowCaret(field, p, start, scroll, false);
}

// ---- Drawing ------------------------------------------------------------------------------------

namespace
{

// Below the text the horizontal grid goes on every line height; a vertical grid runs through
// the whole area at every tab stop, then at the last interval to the right edge.
void DrawGrids(ZVField *field, ZVDrawingContext *context, const ZVRectangle &area, int32_t text_end,
               int32_t origin_x, int32_t line_height)
{
    int32_t bottom = area.y + area.height, right = area.x + area.width;
    // Once the text reaches the bottom edge nothing is drawn here, vertical lines included.
    if (text_end >= bottom || (field->flags & (uint32_t(kZVFieldFlagHGrid) | uint32_t(kZVFieldFlagVGrid))) == 0)
        return;
    ZVObjectSetForeground(field, context, kZVFieldColorBorder, false, false);
    // Each line lies on the last pixel row of its text line: with the text ending at 100 and a
    // height of 16 they come at 115 and 131. The check for a positive height also keeps the loop
    // from running forever.
    if ((field->flags & kZVFieldFlagHGrid) != 0 && line_height > 0)
        for (int32_t y = text_end + line_height - 1; y < bottom; y += line_height)
            context->DrawLine(area.x, int16_t(y), int16_t(right - 1), int16_t(y));
    if ((field->flags & kZVFieldFlagVGrid) != 0)
    {
        const uint16_t *tabs = nullptr;
        uint16_t count = 0;
        bool vgrid = false;
        ZVFieldGetTabStops(field, tabs, count, vgrid);
        int32_t previous = 0, x = 0;
        for (uint16_t i = 0; i < count; i++)
        {
            // A repeated stop closes the list, and the interval before it is the one that goes on.
            if (i > 0 && tabs[i] == tabs[i - 1])
                break;
            x = tabs[i];
            if (origin_x + x >= right)
                break;
            context->DrawLine(int16_t(origin_x + x), area.y, int16_t(origin_x + x), int16_t(bottom - 1));
            previous = i > 0 ? tabs[i - 1] : 0;
        }
        // The distance between the last two stops, or from 0 for a single one. Stops 50 and 120
        // give 70, so lines follow at 190 and 260; a lone 64 goes on at 128 and 192. An interval
        // of 0 is refused below because x would never advance.
        int32_t interval = x - previous;
        for (x += interval; interval > 0 && origin_x + x < right; x += interval)
            context->DrawLine(int16_t(origin_x + x), area.y, int16_t(origin_x + x), int16_t(bottom - 1));
    }
    ZVObjectSetForeground(field, context, kZVFieldColorForeground, false, false);
}

} // namespace

// Paints from back to front: background, ruled lines, paragraphs, grids, then the caret, all
// clipped to the part of the content inside clip.
void ZVFieldDrawText(ZVField *field, ZVDrawingContext *context, const ZVRectangle &clip)
{
    ZVRectangle area = ZVFieldGetContentRect(field);
    if ((field->flags & kZVFieldFlagShowBorder) == 0)
        area = ZVRectangle{int16_t(area.x - 2), int16_t(area.y - 2), uint16_t(area.width + 4),
                           uint16_t(area.height + 4)};
    area = Intersect(area, clip);
    // Leaves before Save, so the Save and Restore calls stay paired.
    if (area.width == 0 || area.height == 0)
        return;
    context->Save();
    context->ClipToRect(area);
    if ((field->flags & kZVFieldFlagOpaque) != 0)
    {
        // A bordered field is the light colour of a text box unless it or an owner says
        // otherwise; an autoArm field keeps its owner's outside the "Windows 95" look.
        bool own_level = (field->flags & kZVFieldFlagShowBorder) != 0 &&
                         ((field->flags & kZVFieldFlagAutoArm) == 0 || ZVLookAndFeel == kZVLookAndFeelWindows95);
        ZVObjectSetForeground(field, context, kZVFieldColorBackground, false, own_level);
        context->FillRect(area, false);
    }
    ZVObjectSetForeground(field, context, kZVFieldColorForeground, false, false);
    ZVFieldUpdateSettings(field);
    int32_t origin_x = ZVFieldGetTextOriginX(field), base_y = ZVFieldGetTextOriginY(field);
    int32_t layout_width = ZVFieldGetLayoutWidth(field);
    int32_t clip_bottom = area.y + area.height;
    // No index in any of the six places means that no range is marked; a paragraph holding the
    // found text gets its own copy with two of them filled in.
    ZVParagraphDrawRanges none = {kZVFieldNoIndex, kZVFieldNoIndex, kZVFieldNoIndex,
                                  kZVFieldNoIndex, kZVFieldNoIndex, kZVFieldNoIndex};
    // Ruled lines under every fixed-height line, dotted, across the wider of text and area.
    if ((field->flags & kZVFieldFlagFixedLineHeight) != 0 && (field->flags & kZVFieldFlagShowLines) != 0 &&
        field->fixedheight > 0)
    {
        static const uint8_t kDots[] = {1, 1};
        int32_t width = int32_t(field->formattedwidth) > layout_width + 4 ? int32_t(field->formattedwidth)
                                                                            : layout_width + 4;
        context->SetLineStyle(1, kZVLineStyleDashed, kZVLineCapButt, kZVLineJoinMiter);
        context->SetDashes(0, kDots, 2);
        // Starts at the first line's baseline, the fixed ascent below topy, so the rules scroll
        // with the text. The positive fixedheight tested above guarantees that the loop ends.
        for (int32_t ruled = base_y + field->topy + field->fixedascent; ruled < clip_bottom; ruled += field->fixedheight)
            context->DrawLine(int16_t(origin_x), int16_t(ruled), int16_t(origin_x + width), int16_t(ruled));
        context->SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
    }
    int32_t y = field->topy;
    int32_t offset = 0;
    int32_t last_line_height = field->fixedheight;
    if (field->toppara != nullptr)
    {
        // Character offset of the top paragraph, for the found range.
        EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
            if (p == field->toppara)
                return false;
            // The extra 1 counts the break between paragraphs: after "abc" the next paragraph
            // starts at offset 4.
            offset += int32_t(ZVParagraphGetLength(p)) + 1;
            return true;
        });
    }
    for (ZVParagraph *p = field->toppara; p != nullptr;)
    {
        int32_t height = ZVParagraphGetHeight(p, uint16_t(field->fixedheight));
        int32_t top = base_y + y;
        if (top >= clip_bottom)
            break;
        // A paragraph wholly above the area isn't drawn, but it still adds its height and length
        // below, so the later ones keep their place.
        if (top + height > area.y)
        {
            ZVParagraphDrawRanges ranges = none;
            int32_t length = int32_t(ZVParagraphGetLength(p));
            if (ZVFoundField == field && field->foundlength > 0 && field->foundoffset >= offset &&
                field->foundoffset <= offset + length)
            {
                // The range is given relative to the paragraph: a match of 3 characters at 5 in a
                // paragraph starting at 4 becomes 1 to 4.
                ranges.found_start = field->foundoffset - offset;
                ranges.found_end = ranges.found_start + field->foundlength;
            }
            ZVParagraphDraw(p, context, origin_x, top, field->fixedascent, field->fixeddescent, ranges, layout_width,
                            height, area.y, area.height, 0);
            // threeDHilite frames each hilited line of a list across the content.
            if ((field->flags & (uint32_t(kZVFieldFlagListBehavior) | uint32_t(kZVFieldFlagThreeDHilite))) ==
                    (uint32_t(kZVFieldFlagListBehavior) | uint32_t(kZVFieldFlagThreeDHilite)) &&
                ZVParagraphIsHilited(p) && field->borderwidth > 0)
            {
                ZVRectangle content = ZVFieldGetContentRect(field);
                ZVRectangle frame = {content.x, int16_t(top), content.width, uint16_t(height > 0 ? height : 0)};
                ZVObjectDraw3DBorder(field, context, frame, kZVBevelRaised, field->borderwidth);
            }
            ZVObjectSetForeground(field, context, kZVFieldColorForeground, false, false);
        }
        offset += int32_t(ZVParagraphGetLength(p)) + 1;
        y += height;
        // With lines of varying height the grid continues with the height of the last line walked.
        // The lines form a ring, so the one before the first is the last; a paragraph without
        // lines leaves the value unchanged.
        if (field->fixedheight == 0 && p->lines != nullptr)
            last_line_height = ZVLineGetHeight(p->lines->prev_line());
        p = p->next_paragraph();
        if (p == field->paragraphs)
            break;
    }
    // If the loop stopped at the bottom of the area, base_y + y is at or past that edge and
    // DrawGrids returns at once. Otherwise it is the true end of the text.
    DrawGrids(field, context, area, base_y + y, origin_x, last_line_height);
    ZVRectangle caret;
    if (ZVFieldGetCaretRect(field, caret))
    {
        ZVObjectSetForeground(field, context, kZVFieldColorForeground, false, false);
        // The end point is part of the line, hence the 1 less: a caret 12 high at 20 runs to 31. A
        // list draws a frame instead, but not as a menu list, in the Macintosh look or on an empty
        // current line.
        if ((field->flags & kZVFieldFlagListBehavior) == 0)
            context->DrawLine(caret.x, caret.y, caret.x, int16_t(caret.y + caret.height - 1));
        else if ((field->state & kZVFieldStateMenuList) == 0 && ZVLookAndFeel != kZVLookAndFeelMacintosh &&
                 field->focuspara != nullptr && ZVParagraphGetLength(field->focuspara) > 0)
        {
            // The current line's focus frame, dotted in the "Windows 95" look.
            static const uint8_t kDots[] = {1, 1};
            bool dotted = ZVLookAndFeel == kZVLookAndFeelWindows95;
            if (dotted)
                context->SetDashes(0, kDots, 2);
            context->SetLineStyle(1, dotted ? kZVLineStyleDashed : kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
            context->StrokeRect(caret, true);
            context->SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
        }
    }
    // Drops the clip and the other drawing state set since Save.
    context->Restore();
}

namespace
{
// The theme's frame of a text field (of a list box for a list) on a border of width 2; false
// when no theme draws fields.
bool ThemeDrawFrame(ZVField *field, ZVDrawingContext *context, const ZVRectangle &border)
{
    bool list = (field->flags & kZVFieldFlagListBehavior) != 0;
    ZVThemeWidgetType type = list ? kZVThemeWidgetTextFieldList : kZVThemeWidgetTextField;
    // The null test must stand before the call on the theme. Any border width other than 2 falls
    // back to the caller's own bevel.
    if (field->borderwidth != 2 || ZVCurrentTheme == nullptr || !ZVCurrentTheme->IsSupported(type))
        return false;
    int32_t state = ((field->flags & kZVFieldFlagDisabled) != 0 ? kZVThemeStateDisabled : 0) |
                    ((field->state & kZVControlStateFocused) != 0 ? kZVThemeStateFocused : 0);
    ZVThemeWidget widget = {type, state, 0, kZVThemePartNone, kZVThemeDataNone, nullptr, 0};
    // The theme's own result is passed on, so a widget it fails to draw also gets the bevel.
    return ZVCurrentTheme->DrawWidget(context, widget, border);
}
} // namespace

// A focused field with a border shows the focus border around it, unless showFocusBorder is
// off or the look has none.
uint16_t ZVField::getfocusborderwidth()
{
    bool shown = (moreflags & kZVObjectMoreFlagNoFocusBorder) == 0 && borderwidth != 0 &&
                 ZVLookAndFeel != kZVLookAndFeelWindows95;
    return (state & kZVControlStateFocused) != 0 && shown ? 2 : 0;
}

void ZVField::draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer)
{
    // When this returns false nothing more is drawn, and ZVControlDrawEnd isn't called either.
    if (!ZVControlDrawBegin(this, context, isolated, own_layer))
        return;
    ZVRectangle content = ZVFieldGetContentRect(this);
    if ((flags & kZVFieldFlagShowBorder) != 0 && borderwidth > 0)
    {
        // Rebuilds the outer frame from the content, which leaves out any shadow already taken
        // off. With a field width of 100, border 2 and a bar of 16, the content's 81 grows to 85,
        // and the 15 added below for the bar brings it back to 100.
        ZVRectangle border = {int16_t(content.x - borderwidth), int16_t(content.y - borderwidth),
                              uint16_t(content.width + 2 * borderwidth), uint16_t(content.height + 2 * borderwidth)};
        if (vscrollbar != nullptr && (flags & kZVFieldFlagVScrollbar) != 0)
            border.width = uint16_t(border.width + scrollbarwidth - 1);
        if (hscrollbar != nullptr && (flags & kZVFieldFlagHScrollbar) != 0)
            border.height = uint16_t(border.height + scrollbarwidth - 1);
        // The theme is asked first, and the sunken bevel is drawn only when it declines.
        if ((flags & kZVFieldFlagThreeD) != 0 && !ThemeDrawFrame(this, context, border))
            ZVObjectDraw3DBorder(this, context, border, kZVBevelSunken, borderwidth);
        else if ((flags & kZVFieldFlagThreeD) == 0)
            ZVObjectDrawBorder(this, context, border, borderwidth);
    }
    ZVFieldDrawText(this, context, dirty);
    if (getfocusborderwidth() > 0)
        ZVControlDrawFocusFrame(this, context, dirty);
    if ((flags & kZVFieldFlagShadow) != 0)
        ZVObjectDrawShadow(this, context, rect, shadowoffset);
    ZVControlDrawEnd(this, context, isolated);
    // The bars come after ZVControlDrawEnd, so they are drawn on top of the finished field and
    // outside its own begin and end pair. Intersect gives width 0 when there is no overlap, so
    // bars outside the dirty area are skipped.
    for (ZVControl *bar : {vscrollbar, hscrollbar})
        if (bar != nullptr && Intersect(bar->rect, dirty).width > 0)
            ZVControlDrawClipped(bar, context, dirty);
}
