// The field's property table: the whole-field rows (flags, style, margins, scrolling and
// scrollbars, lists and hilited lines, tab stops and alignments, pages, the text in every form
// it is exchanged in), the relayouts that follow a change, the object and control setters the
// field extends with a relayout, and the value types only fields use. The rows are generated
// from script/tables/properties_field.tsv; the table's parent is the control table.
#include "text/field.h"

#include <new>
#include <string>

#include "stacks/control_properties.h"
#include "stacks/control_scrollbars.h"
#include "foundation/foundation.h"
#include "objects/property_table.h"
#include "objects/startup_tables.h"
#include "script/exec_context.h"
#include "script/property_types.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "text/char_properties.h"
#include "text/html.h"
#include "text/line.h"
#include "text/paragraph_layout.h"
#include "text/rtf.h"
#include "text/styled_text.h"

// ---- Relayouts --------------------------------------------------------------------------------

void ZVFieldRefreshKeepingScroll(ZVField *field)
{
    // A closed field is left alone by the four relayout helpers here, so setters can change its
    // data first and call them without testing opened themselves.
    if (field->opened == 0)
        return;
    // The offsets are read before the view is reset because hscroll and vscroll take distances,
    // not positions (SetScroll below passds value minus the current offset). Handing back the
    // whole old offset lands on the old place only when counted from the reset view, so this order
    // must stay.
    int32_t x = field->textx, y = field->texty;
    ZVFieldRelayout(field, true);
    ZVFieldResetView(field);
    field->hscroll(x, false);
    field->vscroll(y, false);
    field->resetscrollbars(false);
    ZVFieldRedrawAll(field);
}

// The unforced variant: the view is not reset, and a distance of zero asks for no movement, so the
// text keeps its place. It suits changes that leave the line breaks as they are.
void ZVFieldRefreshLight(ZVField *field)
{
    if (field->opened == 0)
        return;
    ZVFieldRelayout(field, false);
    field->hscroll(0, false);
    field->vscroll(0, false);
    field->resetscrollbars(false);
    ZVFieldRedrawAll(field);
}

// Works like ZVFieldRefreshKeepingScroll except that the old offsets are not brought back after
// the reset. It serves changes after which the old place means little, such as another text
// direction or alignment.
void ZVFieldRefreshFull(ZVField *field)
{
    if (field->opened == 0)
        return;
    ZVFieldRelayout(field, true);
    ZVFieldResetView(field);
    field->hscroll(0, false);
    field->vscroll(0, false);
    field->resetscrollbars(false);
    ZVFieldRedrawAll(field);
}

// With force the view is reset first, so dx and dy count from the reset view; without it they
// count from the present scroll. Nothing is redrawn here, which leaves the caller to call
// ZVFieldRedrawAll.
void ZVFieldRelayoutAndScroll(ZVField *field, bool force, int32_t dx, int32_t dy)
{
    if (field->opened == 0)
        return;
    ZVFieldRelayout(field, force);
    if (force)
        ZVFieldResetView(field);
    field->hscroll(dx, false);
    field->vscroll(dy, false);
    field->resetscrollbars(false);
}

// ---- Formatted size and pages ----------------------------------------------------------------------

int32_t ZVFieldGetFormattedWidth(ZVField *field)
{
    if (field->opened == 0)
        return 0;
    // The last term is what the field's frame takes from its width. With margins of 8 and 8, a
    // formatted width of 200, a rect 300 wide and a content width of 280, the result is 8 + 8 +
    // 200 + 20 = 236.
    int32_t width = int32_t(field->leftmargin) + field->rightmargin + int32_t(field->formattedwidth) +
                    (int32_t(field->rect.width) - int32_t(ZVFieldGetContentWidth(field)));
    // Only a wrapping field with a vertical scrollbar has the bar's width taken off again: with a
    // bar 16 wide the 236 above becomes 220.
    if ((field->flags & kZVFieldFlagVScrollbar) != 0 && (field->flags & kZVFieldFlagDontWrap) == 0)
        width -= field->scrollbarwidth;
    return width;
}

int32_t ZVFieldGetFormattedHeight(ZVField *field)
{
    if (field->opened == 0)
        return 0;
    // The sum is made in 64 bits because a long text with its margins can pass the 32-bit range;
    // the return below then caps it at INT32_MAX. Margins of 8 and 8, a formatted height of 100, a
    // rect 200 high and a content height of 180 give 8 + 8 + 100 + 20 - 6 = 130.
    int64_t height = int64_t(field->topmargin) + field->bottommargin + field->formattedheight +
                     (int32_t(field->rect.height) - int32_t(ZVFieldGetContentHeight(field))) - 6;
    return int32_t(height > INT32_MAX ? INT32_MAX : height);
}

namespace
{

// Cuts the current text into pages. Each paragraph fits as many lines as the room left holds,
// its space above going with its first line and its space below with its last. A page that
// cannot take even the first line left of a paragraph while empty holds that rest of the
// paragraph alone, whatever its height, and is recorded with it.
template <typename Page> bool WalkPages(ZVField *field, Page page)
{
    // A closed or empty field counts as success with no pages, so page is not called and the
    // callers report a count of zero. A false answer from page stops the walk and is passed on as
    // the failure.
    if (field->opened == 0 || field->paragraphs == nullptr)
        return true;
    // Paragraphs changed since the last layout are laid out again; nothing is redrawn.
    ZVFieldUpdateSettings(field);
    // With a content height of 100 and one paragraph of seven lines, each 30 high with 10
    // characters, three lines fill 90 and the fourth does not fit. The pages cover characters 1 to
    // 30, 31 to 60 and 61 to 70.
    const int32_t full = ZVFieldGetContentHeight(field);
    // A fixed line height above zero replaces the measured height of every line; zero or less
    // means each line is measured. Both height sums below have to use the same choice.
    const uint16_t fixed = uint16_t(field->fixedheight > 0 ? field->fixedheight : 0);
    // room is what is left on the page being filled, first the number of its first character,
    // counted from 1, and counted the number of characters passed so far.
    int32_t room = full, first = 1, counted = 0, paragraphs = 0;
    for (ZVParagraph *p = field->paragraphs;;)
    {
        ZVParagraph *next = p->next_paragraph();
        // The paragraphs form a ring, so the last one is known by its link back to the head and
        // not by a null link.
        bool last_paragraph = next == field->paragraphs;
        paragraphs++;
        // The paragraph end counts as a character unless it ends the text.
        int32_t end_mark = last_paragraph ? 0 : 1;
        ZVParagraphFlow(p, false, false);
        // A hidden paragraph, or one without lines, takes no room, but its characters are still
        // counted so that the ranges of later pages stay in step with the text.
        if (ZVParagraphIsHidden(p) || p->lines == nullptr)
            counted += int32_t(ZVParagraphGetLength(p)) + end_mark;
        else
        {
            int32_t above = ZVParagraphGetSpaceAbove(p), below = ZVParagraphGetSpaceBelow(p);
            ZVLine *line = p->lines;
            bool done = false;
            // Each turn either finishes the paragraph or closes a page and goes on with an empty
            // one. A line refused by a partly filled page is tried once more on an empty page, and
            // if it fails there the rest is taken whole, so the loop ends.
            while (!done)
            {
                bool fitted = false;
                int32_t rest = 0, rest_chars = 0;
                // Adds up everything from the current line to the paragraph's end in case that
                // rest has to become a page of its own. It is done anew each turn because line has
                // moved on since the page before.
                for (ZVLine *l = line;; l = l->next_line())
                {
                    int32_t start = 0, length = 0;
                    ZVLineGetRange(l, start, length);
                    rest += (fixed != 0 ? fixed : ZVLineGetHeight(l)) + (l == p->lines ? above : 0) +
                            (ZVLineIsLast(l) ? below : 0);
                    rest_chars += length;
                    if (ZVLineIsLast(l))
                        break;
                }
                while (true)
                {
                    int32_t start = 0, length = 0;
                    ZVLineGetRange(line, start, length);
                    int32_t height = (fixed != 0 ? fixed : ZVLineGetHeight(line)) + (line == p->lines ? above : 0) +
                                     (ZVLineIsLast(line) ? below : 0);
                    // A line exactly as high as the room left still fits, and room may reach zero;
                    // the page is then closed when the next line is refused or when the text ends.
                    if (height > room)
                        break;
                    room -= height;
                    counted += length;
                    fitted = true;
                    if (ZVLineIsLast(line))
                    {
                        // The paragraph end goes to the page that holds the last line, so a range
                        // that ends with a paragraph includes its end character.
                        counted += end_mark;
                        done = true;
                        break;
                    }
                    line = line->next_line();
                }
                if (done)
                    break;
                if (!fitted && room == full)
                {
                    // Nothing of it fits on an empty page: the rest is a page of its own.
                    counted += rest_chars + end_mark;
                    if (!page(rest, first, counted))
                        return false;
                    // Ranges include both ends, so the next page starts one past the last
                    // character counted.
                    first = counted + 1;
                    room = full;
                    done = true;
                    break;
                }
                // The height reported is what the lines used, not the height available: 90 for
                // three lines of 30 on a page of 100.
                if (!page(full - room, first, counted))
                    return false;
                first = counted + 1;
                room = full;
            }
        }
        if (last_paragraph)
            break;
        p = next;
    }
    // Room equal to full means that nothing was placed since the last page was closed, so no empty
    // page is added. If the text is a single paragraph, its last page is reported with the full
    // content height; otherwise the height is what was used.
    if (room < full)
        return page(paragraphs == 1 ? full : full - room, first, counted);
    return true;
}

} // namespace

// The number of pages is known only after the walk, so the heights are gathered in a growing pair
// array whose second half stays 0 and are then copied into an array of the exact size. That array
// passes to the caller; the pair array is freed on success and failure alike.
bool ZVFieldGetPageHeights(ZVField *field, uint32_t &r_count, int32_t *&r_heights)
{
    r_count = 0;
    r_heights = nullptr;
    ZVPairArrayElement *pages = nullptr;
    uint32_t count = 0;
    bool ok = WalkPages(field, [&](int32_t height, int32_t, int32_t) {
        return ZVPairArrayAppend(pages, count, height, 0);
    });
    // With no pages the allocation is skipped and the result is a null array with a count of zero,
    // still a success. The count is handed out only after the copy, so a failed allocation leaves
    // it at zero.
    if (ok && count > 0 && (ok = ZVMemoryNewArray(count, r_heights)))
    {
        for (uint32_t i = 0; i < count; i++)
            r_heights[i] = pages[i].first;
        r_count = count;
    }
    ZVMemoryDeleteArray(pages);
    return ok;
}

// The pairs are built directly in the caller's array, each holding the first and last character of
// a page, counted from 1. If the walk fails half way, the partial array is freed and both results
// are cleared, so the caller gets either all the pages or none.
bool ZVFieldGetPageRanges(ZVField *field, uint32_t &r_count, ZVPairArrayElement *&r_pairs)
{
    r_count = 0;
    r_pairs = nullptr;
    bool ok = WalkPages(field, [&](int32_t, int32_t first, int32_t last) {
        return ZVPairArrayAppend(r_pairs, r_count, first, last);
    });
    if (!ok)
    {
        ZVMemoryDeleteArray(r_pairs);
        r_pairs = nullptr;
        r_count = 0;
    }
    return ok;
}

// ---- Value types ----------------------------------------------------------------------------------

namespace
{

// The setters store these numbers in the field as they are, so a changed number gives another
// meaning to values already stored.
const ZVExecEnumTypeElementInfo kCursorMovement[] = {{"default", 0, 0}, {"visual", 1, 0}, {"logical", 2, 0}};
// Here auto is -1, leaving 0 for ltr and 1 for rtl; a test for nonzero would therefore take auto
// for rtl.
const ZVExecEnumTypeElementInfo kTextDirection[] = {{"auto", -1, 0}, {"rtl", 1, 0}, {"ltr", 0, 0}};

} // namespace

// The 3 is the length of the element array and has to be changed together with it, here and in the
// next line.
const ZVExecEnumTypeInfo ZVFieldCursorMovementTypeInfo = {"Interface.CursorMovement", 3, kCursorMovement};
const ZVExecEnumTypeInfo ZVFieldTextDirectionTypeInfo = {"Interface.TextDirection", 3, kTextDirection};

// ---- The rows' accessors ------------------------------------------------------------------------

namespace
{

// Neither cast is checked, so these accessors may be used only with a ZVPropertyTarget whose
// object is a field.
ZVField *FieldOf(void *target) { return static_cast<ZVField *>(static_cast<ZVPropertyTarget *>(target)->object); }
// The card whose text a row means: 0 the current card (a sharedText field its shared text).
uint32_t CardOf(void *target) { return static_cast<ZVPropertyTarget *>(target)->part_id; }

// Tells whether the flags really changed, which lets the setters skip a relayout for a value
// already in force. With several bits given, true sets them all and false clears them all; one bit
// that differed is enough for the answer true.
bool ChangeFlag(ZVField *field, uint32_t bits, bool value)
{
    uint32_t old = field->flags;
    field->flags = value ? field->flags | bits : field->flags & ~bits;
    return field->flags != old;
}

// ---- Flags ----

template <uint32_t Bits> void GetFlag(ZVExecContext &, void *target, bool &r_value)
{
    // With more than one bit in Bits, any one of them set reads as true.
    r_value = (FieldOf(target)->flags & Bits) != 0;
}
// For flags that the layout does not depend on: the bit is stored and nothing is laid out or
// redrawn.
template <uint32_t Bits> void SetQuietFlag(ZVExecContext &, void *target, bool value)
{
    ChangeFlag(FieldOf(target), Bits, value);
}
// For flags that can move line breaks: a real change forces a relayout of the whole text and then
// brings the scroll back.
template <uint32_t Bits> void SetKeepingScroll(ZVExecContext &, void *target, bool value)
{
    if (ChangeFlag(FieldOf(target), Bits, value))
        ZVFieldRefreshKeepingScroll(FieldOf(target));
}
// For flags that need no forced relayout: the text keeps its breaks unless the layout itself finds
// something to do.
template <uint32_t Bits> void SetLight(ZVExecContext &, void *target, bool value)
{
    if (ChangeFlag(FieldOf(target), Bits, value))
        ZVFieldRefreshLight(FieldOf(target));
}

// Lists and vertical grids never wrap.
void SetDontWrap(ZVExecContext &, void *target, bool value)
{
    ZVField *field = FieldOf(target);
    // The request is turned into true and not refused. Asking a list for false while the bit is on
    // therefore changes nothing, and the relayout is skipped.
    if ((field->flags & (uint32_t(kZVFieldFlagListBehavior) | uint32_t(kZVFieldFlagVGrid))) != 0)
        value = true;
    if (ChangeFlag(field, kZVFieldFlagDontWrap, value))
        ZVFieldRefreshKeepingScroll(field);
}

void SetVGrid(ZVExecContext &, void *target, bool value)
{
    ZVField *field = FieldOf(target);
    bool changed = ChangeFlag(field, kZVFieldFlagVGrid, value);
    // Turning the grid on brings dontWrap with it, but turning it off leaves dontWrap set. The
    // second change is made whether or not the first one did anything, since a field may have the
    // grid bit without the other.
    if (value)
        changed |= ChangeFlag(field, kZVFieldFlagDontWrap, true);
    if (changed)
        ZVFieldRefreshKeepingScroll(field);
}

// The flag is stored negated, so a field with no bits set hilites automatically; the setter
// negates the value in the same way.
void GetAutoHilite(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (FieldOf(target)->flags & kZVFieldFlagNoAutoHilite) == 0;
}
void SetAutoHilite(ZVExecContext &, void *target, bool value)
{
    ChangeFlag(FieldOf(target), kZVFieldFlagNoAutoHilite, !value);
}

// A list goes through the whole procedure even when the lock did not change: it counts as
// locked before.
void SetLockText(ZVExecContext &, void *target, bool value)
{
    ZVField *field = FieldOf(target);
    bool list = (field->flags & kZVFieldFlagListBehavior) != 0;
    bool was_locked = list || (field->flags & kZVFieldFlagLockText) != 0;
    uint32_t flags = value ? field->flags | kZVFieldFlagLockText : field->flags & ~uint32_t(kZVFieldFlagLockText);
    // A field that is not a list returns here when the lock stays as it was, leaving its cursor
    // hold, its scrollbars and its layout untouched.
    if (!list && flags == field->flags)
        return;
    field->flags = flags;
    if ((field->state & kZVControlStateCursorHold) != 0)
    {
        // The bit stands for one hold counted by the stack. It is cleared together with the
        // decrement, so a second call cannot give the same hold back twice.
        field->state &= ~uint32_t(kZVControlStateCursorHold);
        if (ZVStack *stack = field->getstack())
            ZVStackDecrementCursorHold(stack);
    }
    (void)was_locked;
    // The scrollbars lose the traversal flag whichever way the lock goes; unlocking does not set
    // it again.
    for (ZVControl *bar : {field->hscrollbar, field->vscrollbar})
        if (bar != nullptr)
            bar->flags &= ~uint32_t(kZVObjectFlagTraversalOn);
    ZVFieldRefreshLight(field);
}

// The text on show stays on show and passes to the record the new setting names; the record
// that was shown takes the other one's former text.
void SetSharedText(ZVExecContext &, void *target, bool value)
{
    ZVField *field = FieldOf(target);
    // The flag is changed before anything else, because the card id below has to be resolved under
    // the new setting. A closed field, or one without records, has nothing on show to move, so the
    // flag is all that changes.
    if (!ChangeFlag(field, kZVFieldFlagSharedText, value) || field->opened == 0 || field->carddata == nullptr)
        return;
    uint32_t card_id = ZVFieldResolveCardId(field, 0);
    // The head of the record list is taken to be the record on show, which is why the new record
    // is moved to the head below.
    ZVCardData *shown = field->carddata;
    ZVCardData *found = ZVFieldFindCardData(field, field->carddata, card_id, true);
    if (found != nullptr && found != shown)
    {
        ZVParagraph *other = ZVCardDataGetParagraphs(found, field);
        // A record that has no paragraphs yet gets a new ring, so that the record that was on show
        // is not left with none.
        if (other == nullptr)
            other = ZVParagraphsFromText(field, "", 0, false);
        // The two records trade rings: shown takes the other text first, then found takes the ring
        // on show. After both calls each ring belongs to one record, and field->paragraphs still
        // points to the same text.
        ZVCardDataSetParagraphs(shown, other);
        ZVDLListMoveToHead(found, field->carddata);
        ZVCardDataSetParagraphs(found, field->paragraphs);
    }
    ZVFieldRefreshKeepingScroll(field);
}

// ---- Style ----

void GetStyle(ZVExecContext &, void *target, int32_t &r_value)
{
    // The order of the tests decides, because the flags overlap. A vertical scrollbar gives 0
    // whatever else is set, and a field that is opaque with both shadow and border gives 3, not 1.
    uint32_t flags = FieldOf(target)->flags;
    if ((flags & kZVFieldFlagVScrollbar) != 0)
        r_value = 0;
    else if ((flags & kZVFieldFlagOpaque) == 0)
        r_value = 2;
    else if ((flags & kZVFieldFlagShadow) != 0)
        r_value = 3;
    else if ((flags & kZVFieldFlagShowBorder) != 0)
        r_value = 1;
    else
        r_value = 4;
}

void SetStyle(ZVExecContext &, void *target, int32_t value)
{
    ZVField *field = FieldOf(target);
    // Taken before any bit is cleared, so that the comparison at the end sees the net change and a
    // style applied again, if it ends with the same bits, causes no relayout.
    uint32_t before = field->flags;
    // These three bits are what GetStyle tells the styles apart by, besides the scrollbar, so they
    // are cleared and built up afresh for the new style.
    field->flags &= ~uint32_t(kZVFieldFlagShowBorder | kZVFieldFlagOpaque | kZVFieldFlagShadow);
    if (value == 0)
    {
        // The vertical bar is asked for only when the bar or its flag is missing; a field that
        // already has both keeps its bar. A horizontal bar is left as it is in this style.
        if (field->vscrollbar == nullptr || (field->flags & kZVFieldFlagVScrollbar) == 0)
            ZVControlSetScrollbarFlag(field, field->vscrollbar, false, true);
        field->flags |= kZVFieldFlagShowBorder | kZVFieldFlagOpaque;
    }
    else
    {
        // Every other style drops both bars. The vertical one has to go, since GetStyle would
        // otherwise keep answering 0.
        ZVControlSetScrollbarFlag(field, field->hscrollbar, true, false);
        ZVControlSetScrollbarFlag(field, field->vscrollbar, false, false);
        // Each combination reads back as the value that was set: 2 leaves opaque off, 3 has the
        // shadow, 4 is opaque alone, and 1, like any value not named here, gets border and opaque.
        field->flags |= value == 2   ? uint32_t(kZVFieldFlagThreeD)
                        : value == 3 ? uint32_t(kZVFieldFlagShowBorder | kZVFieldFlagOpaque | kZVFieldFlagShadow)
                        : value == 4 ? uint32_t(kZVFieldFlagOpaque)
                                     : uint32_t(kZVFieldFlagShowBorder | kZVFieldFlagOpaque);
    }
    if (field->flags == before)
        return;
    field->layerattrschanged = 1;
    ZVFieldRefreshKeepingScroll(field);
}

// ---- Indent and margins ----

// Both change where every line breaks, so every paragraph is laid out again.
void GetFirstIndent(ZVExecContext &, void *target, int32_t &r_value) { r_value = FieldOf(target)->indent; }
void SetFirstIndent(ZVExecContext &, void *target, int32_t value)
{
    ZVField *field = FieldOf(target);
    field->indent = int16_t(value);
    // textx and texty are passed by value, so they are read before the helper resets the view and
    // the old place is found again. The helper does not redraw, hence the call that follows.
    ZVFieldRelayoutAndScroll(field, true, field->textx, field->texty);
    ZVFieldRedrawAll(field);
}

// Only the left margin is looked at: 14 or more counts as wide, so a left margin of 20 reads as
// true.
void GetWideMargins(ZVExecContext &, void *target, bool &r_value) { r_value = FieldOf(target)->leftmargin >= 14; }
void SetWideMargins(ZVExecContext &, void *target, bool value)
{
    ZVField *field = FieldOf(target);
    int16_t margin = value ? 14 : 8;
    // Again the left margin alone decides. If it already has the target value, the other three
    // stay as they are even when they differ; otherwise all four become equal.
    if (field->leftmargin == margin)
        return;
    field->leftmargin = field->rightmargin = field->topmargin = field->bottommargin = margin;
    ZVFieldRelayoutAndScroll(field, true, field->textx, field->texty);
    ZVFieldRedrawAll(field);
}

// ---- Scrolling and scrollbars ----

template <bool Horizontal> void GetScroll(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = Horizontal ? FieldOf(target)->textx : FieldOf(target)->texty;
}
// A closed field keeps its scroll.
template <bool Horizontal> void SetScroll(ZVExecContext &, void *target, int32_t value)
{
    ZVField *field = FieldOf(target);
    if (field->opened == 0)
        return;
    // hscroll and vscroll take distances, so the wanted position is turned into one: from 40 to
    // 100 passes 60, and from 100 to 40 passes -60.
    if (Horizontal)
        field->hscroll(value - field->textx, true);
    else
        field->vscroll(value - field->texty, true);
    field->resetscrollbars(true);
}

template <bool Horizontal> void SetScrollbar(ZVExecContext &, void *target, bool value)
{
    ZVField *field = FieldOf(target);
    // False means there is nothing to lay out, and the refresh is skipped.
    if (!ZVControlSetScrollbarFlag(field, Horizontal ? field->hscrollbar : field->vscrollbar, Horizontal, value))
        return;
    // A horizontal bar takes height only, so the line breaks stand and the light refresh will do.
    // A vertical bar takes width, which can change every break in a wrapping field.
    if (Horizontal)
        ZVFieldRefreshLight(field);
    else
        ZVFieldRefreshKeepingScroll(field);
}

void GetScrollbarWidth(ZVExecContext &, void *target, uint32_t &r_value) { r_value = FieldOf(target)->scrollbarwidth; }
void SetScrollbarWidth(ZVExecContext &, void *target, uint32_t value)
{
    ZVField *field = FieldOf(target);
    if (field->scrollbarwidth == value)
        return;
    field->scrollbarwidth = uint16_t(value);
    // The bars of an open field get their new rectangles before the refresh, so that the layout
    // and the redraw find them in place.
    if (field->opened != 0)
        field->setsbrects();
    ZVFieldRefreshKeepingScroll(field);
}

void GetFormattedWidth(ZVExecContext &, void *target, int32_t &r_value) { r_value = ZVFieldGetFormattedWidth(FieldOf(target)); }
void GetFormattedHeight(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = ZVFieldGetFormattedHeight(FieldOf(target));
}

// ---- Lists ----

void SetListBehavior(ZVExecContext &, void *target, bool value)
{
    ZVField *field = FieldOf(target);
    // The hilites are removed before the flag changes, and also when the value turns out to be the
    // same: setting the property to its present value clears the hilited lines of an open field.
    if (field->opened != 0)
        ZVFieldUnhiliteAll(field);
    if (!ChangeFlag(field, kZVFieldFlagListBehavior, value))
        return;
    // A list is kept unwrapped and locked. Both bits are set directly, without the steps of
    // SetLockText, and both stay on when the list behavior is turned off again.
    if (value)
        field->flags |= uint32_t(kZVFieldFlagDontWrap) | uint32_t(kZVFieldFlagLockText);
    ZVFieldRefreshKeepingScroll(field);
}

void GetHilitedLines(ZVExecContext &ctxt, void *target, uint32_t &r_count, int32_t *&r_elements)
{
    if (!ZVFieldGetHilitedLines(FieldOf(target), r_count, r_elements))
        ctxt.status = kZVExecStatusError;
}
void SetHilitedLines(ZVExecContext &, void *target, uint32_t count, int32_t *elements)
{
    ZVField *field = FieldOf(target);
    // A closed field or one that is not a list ignores the set without reporting an error.
    if (field->opened == 0 || (field->flags & kZVFieldFlagListBehavior) == 0)
        return;
    ZVFieldSetHilitedLines(field, elements, count, true);
    ZVFieldRedrawAll(field);
}

void GetCursorMovement(ZVExecContext &, void *target, int32_t &r_value) { r_value = FieldOf(target)->cursor_movement; }
void SetCursorMovement(ZVExecContext &, void *target, int32_t value)
{
    FieldOf(target)->cursor_movement = value;
    // Cursor movement does not affect where the text lies, so the settings are updated and nothing
    // is redrawn from here.
    ZVFieldUpdateSettings(FieldOf(target));
}
void GetTextDirection(ZVExecContext &, void *target, int32_t &r_value) { r_value = FieldOf(target)->text_direction; }
void SetTextDirection(ZVExecContext &, void *target, int32_t value)
{
    FieldOf(target)->text_direction = value;
    // A new direction lays out everything again, and the old scroll is not brought back.
    ZVFieldRefreshFull(FieldOf(target));
}

// ---- Text ----

void Encode(ZVExecContext &ctxt, ZVStringRef string, ZVDataRef &r_value)
{
    // A null string counts as a failure too, which is how a getter that produced nothing is
    // reported by GetUnicode.
    if (string == nullptr || !ZVStringEncodeToData(string, kZVStringEncodingUTF16, false, r_value))
        ctxt.status = kZVExecStatusError;
}
// On failure the error is already in the context, so the caller only has to return.
bool Decode(ZVExecContext &ctxt, ZVDataRef data, ZVStringRef &r_string)
{
    if (data != nullptr && ZVStringDecodeData(data, kZVStringEncodingUTF16, false, r_string))
        return true;
    ctxt.status = kZVExecStatusError;
    return false;
}
void Fail(ZVExecContext &ctxt, bool ok)
{
    // Only a failure is written; success leaves the status alone, so an error set earlier is not
    // wiped out.
    if (!ok)
        ctxt.status = kZVExecStatusError;
}

// The unicode rows: the text row's string as UTF-16 data, and data read as UTF-16 handed to it.
template <void (*Get)(ZVExecContext &, void *, ZVStringRef &)>
void GetUnicode(ZVExecContext &ctxt, void *target, ZVDataRef &r_value)
{
    // Starts as null so that Encode can tell when Get failed without filling it in.
    ZVStringRef text = nullptr;
    Get(ctxt, target, text);
    Encode(ctxt, text, r_value);
    ZVValueRelease(text);
}
template <void (*Set)(ZVExecContext &, void *, ZVStringRef)>
void SetUnicode(ZVExecContext &ctxt, void *target, ZVDataRef value)
{
    ZVStringRef text = nullptr;
    if (!Decode(ctxt, value, text))
        return;
    Set(ctxt, target, text);
    // Set does not take over the decoded string, so the reference made by Decode is given up here.
    ZVValueRelease(text);
}

void GetText(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVField *field = FieldOf(target);
    Fail(ctxt, ZVFieldExportPlainText(&field->access, CardOf(target), 0, kZVFieldNoIndex, r_value));
}
void SetText(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    Fail(ctxt, ZVFieldSetPlainTextOfCard(FieldOf(target), CardOf(target), value));
}

void GetPlainText(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVField *field = FieldOf(target);
    Fail(ctxt, ZVFieldExportListTextOfCard(&field->access, CardOf(target), 0, kZVFieldNoIndex, r_value));
}

void GetFormattedText(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVField *field = FieldOf(target);
    Fail(ctxt, ZVFieldExportFormattedText(&field->access, CardOf(target), 0, kZVFieldNoIndex, r_value));
}
// In formatted text a paragraph ends at two line feeds; a single one is a space.
void SetFormattedText(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    uint32_t length = ZVStringGetLength(value);
    std::u16string units;
    // Every unit written uses up at least one unit read, so the result cannot be longer than the
    // input and the reserved length is enough.
    units.reserve(length);
    for (uint32_t i = 0; i < length; i++)
    {
        char16_t c = char16_t(ZVStringGetCharAtIndex(value, i));
        // Line feeds are taken in pairs from the left: two lines "a" and "b", an empty line and
        // "c" become "a b", a paragraph end and "c". Three in a row give a paragraph end and a
        // space, and a single one at the very end gives a space.
        if (c != u'\n')
            units += c;
        else if (i + 1 < length && ZVStringGetCharAtIndex(value, i + 1) == u'\n')
        {
            units += u'\n';
            // Skips the second line feed of the pair, which would otherwise be read again as the
            // start of another pair or as a space.
            i++;
        }
        else
            units += u' ';
    }
    ZVField *field = FieldOf(target);
    // The length is passed in bytes, two for each UTF-16 unit, hence the doubling.
    Fail(ctxt, ZVFieldImportText(&field->access, CardOf(target), units.data(), uint32_t(units.size() * 2), true));
    ZVFieldRefreshKeepingScroll(field);
}

template <bool Effective> void GetHTMLText(ZVExecContext &ctxt, void *target, ZVValueRef &r_value)
{
    ZVField *field = FieldOf(target);
    ZVDataRef data = nullptr;
    if (!ZVFieldExportHTMLOfCard(&field->access, CardOf(target), 0, kZVFieldNoIndex, Effective, data))
    {
        // The row's value is left untouched on failure, so only the status tells the caller that
        // there is no data.
        ctxt.status = kZVExecStatusError;
        return;
    }
    r_value = reinterpret_cast<ZVValueRef>(data);
}

// The import bit is on while the text is replaced; an HTML import still loading its images
// refuses another.
template <typename F> void Import(ZVField *field, F import)
{
    // The state is a single bit and not a count, so calls to Import must not be nested: the inner
    // one would clear the bit while the outer one is still at work.
    field->state |= kZVFieldStateImporting;
    import();
    field->state &= ~kZVFieldStateImporting;
}
void SetHTMLText(ZVExecContext &ctxt, void *target, ZVValueRef value)
{
    ZVField *field = FieldOf(target);
    if ((field->state & kZVFieldStateImporting) != 0 || field->access.replacing_content)
    {
        // The refusal is reported through the result and not through the status, so the script
        // goes on and the field keeps its text.
        ZVResultSetCString("can't set HTMLtext while images are loading");
        return;
    }
    Import(field, [&] { Fail(ctxt, ZVFieldImportHTML(&field->access, CardOf(target), value)); });
}
void GetRTFText(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVField *field = FieldOf(target);
    Fail(ctxt, ZVFieldExportRTFOfCard(&field->access, CardOf(target), 0, kZVFieldNoIndex, r_value));
}
void SetRTFText(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVField *field = FieldOf(target);
    Import(field, [&] { Fail(ctxt, ZVFieldImportRTF(&field->access, CardOf(target), value)); });
}
template <bool Formatted, bool Effective> void GetStyledText(ZVExecContext &ctxt, void *target, ZVArrayRef &r_value)
{
    ZVField *field = FieldOf(target);
    Fail(ctxt, ZVFieldExportStyledArrayOfCard(&field->access, CardOf(target), 0, kZVFieldNoIndex, Formatted,
                                              Effective, r_value));
}
void SetStyledText(ZVExecContext &ctxt, void *target, ZVArrayRef value)
{
    ZVField *field = FieldOf(target);
    Import(field, [&] { Fail(ctxt, ZVFieldImportStyledArray(&field->access, CardOf(target), value)); });
}

void GetLabel(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStringRef label = FieldOf(target)->label;
    // The caller gets a reference of its own, and a field without a label hands out the shared
    // empty string instead of null.
    r_value = ZVValueRetain(label != nullptr ? label : ZVEmptyString);
}
void SetLabel(ZVExecContext &, void *target, ZVStringRef value)
{
    ZVField *field = FieldOf(target);
    ZVValueRelease(field->label);
    field->label = ZVValueRetain(value != nullptr ? value : ZVEmptyString);
}

void GetEncoding(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVField *field = FieldOf(target);
    ZVParagraph *ring = ZVFieldGetParagraphs(field, CardOf(target));
    bool native = false, unicode = false;
    for (ZVParagraph *p = ring; p != nullptr;)
    {
        // A paragraph without text counts as native, so empty paragraphs do not make a unicode
        // text look mixed by being null alone, and they never add to the unicode side.
        if (p->text == nullptr || ZVStringIsNative(p->text))
            native = true;
        else
            unicode = true;
        p = p->next_paragraph();
        // The ring is left when it comes back to its first paragraph; a card without paragraphs
        // skips the loop and reads as 0.
        if (p == ring)
            break;
    }
    // 0 is native, 1 is unicode and 2 is a text whose paragraphs are of both kinds.
    r_value = native && unicode ? 2 : unicode ? 1 : 0;
}

// ---- Tabs ----

template <bool Widths> void GetTabs(ZVExecContext &ctxt, void *target, uint32_t &r_count, int32_t *&r_elements)
{
    ZVField *field = FieldOf(target);
    r_count = 0;
    r_elements = nullptr;
    if (field->ntabs == 0)
        return;
    if (!ZVMemoryNewArray(field->ntabs, r_elements))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // The field stores positions, and widths are the differences between them: stops at 50, 120
    // and 200 read as widths 50, 70 and 80. The first width is the first stop itself.
    for (uint16_t i = 0; i < field->ntabs; i++)
        r_elements[i] = int32_t(field->tabs[i]) - (Widths && i > 0 ? int32_t(field->tabs[i - 1]) : 0);
    r_count = field->ntabs;
}

// Stops rise: a width adds to the stop before it, and so does a tab stop smaller than the one
// before. A stop that would lie above 65,535 or before 0 fails the set and keeps the stops.
template <bool Widths> void SetTabs(ZVExecContext &ctxt, void *target, uint32_t count, int32_t *elements)
{
    ZVField *field = FieldOf(target);
    uint16_t *stops = nullptr;
    // ntabs has 16 bits, so a longer list is refused before anything is allocated. An empty list
    // allocates nothing and goes on to remove the stops.
    if (count > 0xFFFF || (count > 0 && (stops = new (std::nothrow) uint16_t[count]) == nullptr))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
        ctxt.status = kZVExecStatusError;
        return;
    }
    int64_t previous = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        // Held in 64 bits so that adding the stop before cannot overflow ahead of the range test.
        int64_t value = elements[i];
        // Given 50, 30, 100 as stops, 30 lies below 50 and becomes 80, while 100 stays 100. Given
        // as widths the same numbers become 50, 80 and 180.
        if (Widths || (i > 0 && value < previous))
            value += previous;
        // The sign is tested on the element and not on the sum, since -10 after a stop at 50 would
        // otherwise pass as 40.
        if (elements[i] < 0 || value > 0xFFFF)
        {
            delete[] stops;
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
            ctxt.status = kZVExecStatusError;
            return;
        }
        stops[i] = uint16_t(value);
        previous = value;
    }
    // The old stops are freed only now that every new one has passed. The field owns the array and
    // frees it with delete[], so it has to come from new[].
    delete[] field->tabs;
    field->tabs = stops;
    field->ntabs = uint16_t(count);
    // The flag follows the count, so clearing the stops also clears the flag.
    ChangeFlag(field, kZVFieldFlagHasTabStops, count > 0);
    ZVFieldRefreshKeepingScroll(field);
}

void GetTabAlign(ZVExecContext &ctxt, void *target, void *r_buffer)
{
    ZVField *field = FieldOf(target);
    ZVFieldTabAlignments value = {nullptr, 0};
    // Without alignments the caller receives a null array and a count of 0; otherwise it receives
    // a copy that it owns, separate from the field's array. If the copy cannot be allocated, the
    // buffer is not written.
    if (field->nalignments > 0)
    {
        if (!ZVMemoryNewArray(field->nalignments, value.codes))
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        for (uint16_t i = 0; i < field->nalignments; i++)
            value.codes[i] = field->alignments[i];
        value.count = field->nalignments;
    }
    *static_cast<ZVFieldTabAlignments *>(r_buffer) = value;
}
void SetTabAlign(ZVExecContext &ctxt, void *target, void *buffer)
{
    ZVField *field = FieldOf(target);
    const ZVFieldTabAlignments &value = *static_cast<const ZVFieldTabAlignments *>(buffer);
    int32_t *codes = nullptr;
    // A longer list is cut to what the 16-bit count can hold, unlike tab stops, where it is
    // refused.
    uint32_t count = value.count > 0xFFFF ? 0xFFFF : value.count;
    if (count > 0 && (codes = new (std::nothrow) int32_t[count]) == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    for (uint32_t i = 0; i < count; i++)
        codes[i] = value.codes[i];
    // The old array goes only after the new one has been allocated, so running out of memory
    // leaves the alignments as they were. The codes are copied, so the buffer's own array remains
    // the caller's.
    delete[] field->alignments;
    field->alignments = codes;
    field->nalignments = uint16_t(count);
    ZVFieldRefreshFull(field);
}

// ---- Flagged text ----

// The whole text of the card: its flagged runs, and flags set afresh from pairs.
void GetFlaggedRanges(ZVExecContext &ctxt, void *target, void *r_buffer)
{
    ZVFieldGetFlaggedRanges(ctxt, FieldOf(target), CardOf(target), 0, kZVFieldNoIndex,
                            *static_cast<ZVFieldRanges *>(r_buffer));
}
void SetFlaggedRanges(ZVExecContext &ctxt, void *target, void *buffer)
{
    ZVFieldSetFlaggedRanges(ctxt, FieldOf(target), CardOf(target), 0, kZVFieldNoIndex,
                            *static_cast<ZVFieldRanges *>(buffer));
}

// ---- Pages ----

void GetPageHeights(ZVExecContext &ctxt, void *target, uint32_t &r_count, int32_t *&r_elements)
{
    Fail(ctxt, ZVFieldGetPageHeights(FieldOf(target), r_count, r_elements));
}
void GetPageRanges(ZVExecContext &ctxt, void *target, void *r_buffer)
{
    // Starts out empty and is written to the buffer even on failure, which is fine because
    // ZVFieldGetPageRanges clears its results when it fails.
    ZVFieldRanges value = {nullptr, 0};
    Fail(ctxt, ZVFieldGetPageRanges(FieldOf(target), value.count, value.pairs));
    *static_cast<ZVFieldRanges *>(r_buffer) = value;
}

// ---- Alignment ----

void GetTextAlign(ZVExecContext &, void *target, void **x_value)
{
    *static_cast<int32_t *>(*x_value) = int32_t(FieldOf(target)->flags & kZVFieldFlagTextAlignMask);
}
// Reads the same bits as GetTextAlign, which writes through a pointer to optional storage and does
// not report an empty value.
void GetEffectiveTextAlign(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = int32_t(FieldOf(target)->flags & kZVFieldFlagTextAlignMask);
}
// Empty is left.
void SetTextAlign(ZVExecContext &, void *target, void *value)
{
    ZVField *field = FieldOf(target);
    // The mask keeps a stray number from reaching other flags; null gives 0, the same bits as
    // left.
    uint32_t bits = value != nullptr ? uint32_t(*static_cast<int32_t *>(value)) & kZVFieldFlagTextAlignMask : 0;
    field->flags = (field->flags & ~uint32_t(kZVFieldFlagTextAlignMask)) | bits;
    ZVFieldRefreshFull(field);
}

} // namespace

#include "objects/field_property_rows.inc"

namespace
{
// Has static storage because its address is handed to the registry below.
const ZVPropertyTable kFieldTable = {&ZVControlPropertyTable, ZVFieldPropertyRowCount, ZVFieldPropertyRows};
}

void ZVFieldRegisterPropertyTable() { ZVPropertyTableRegister(&kFieldTable); }

const ZVPropertyInfo *ZVField::getpropertytable(uint32_t &r_count)
{
    // Hands out the field's own rows alone; those of the control table are reached through the
    // parent link in kFieldTable.
    r_count = ZVFieldPropertyRowCount;
    return ZVFieldPropertyRows;
}

// ---- The object and control setters, each followed by a relayout --------------------------------

namespace
{

// The embedded scrollbars look like the field: three-D, opaque and disabled as it is.
void CopyLookToScrollbars(ZVField *field)
{
    // Only these three bits are copied. The bars' other flags, such as the traversal flag cleared
    // in SetLockText, stay as they are.
    const uint32_t bits = kZVFieldFlagThreeD | kZVFieldFlagOpaque | kZVFieldFlagDisabled;
    for (ZVControl *bar : {field->hscrollbar, field->vscrollbar})
        if (bar != nullptr)
            bar->flags = (bar->flags & ~bits) | (field->flags & bits);
}

// The inherited setter's answer, after the relayout.
bool Refreshed(ZVField *field, bool ok, bool look = false)
{
    // The look is copied before the refresh, so that the redraw already shows the bars in their
    // new state.
    if (look)
        CopyLookToScrollbars(field);
    // Runs whether or not the setter succeeded, and the setter's own answer is returned unchanged.
    ZVFieldRefreshKeepingScroll(field);
    return ok;
}

} // namespace

// The inherited setter is called as an argument and has therefore finished before Refreshed
// starts, so the relayout sees the new value. The setters below rely on the same order.
bool ZVField::settextheight(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::settextheight(c, v)); }
bool ZVField::settextfont(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::settextfont(c, v)); }
bool ZVField::settextsize(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::settextsize(c, v)); }
bool ZVField::settextstyle(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::settextstyle(c, v)); }
bool ZVField::setshowborder(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::setshowborder(c, v)); }
bool ZVField::setborderwidth(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::setborderwidth(c, v)); }
bool ZVField::setopaque(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::setopaque(c, v)); }
bool ZVField::setshadow(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::setshadow(c, v)); }
// This setter and the two after it change bits that the embedded scrollbars share, so they also
// pass true to have the look copied.
bool ZVField::setthreed(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::setthreed(c, v), true); }
bool ZVField::setenabled(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::setenabled(c, v), true); }
bool ZVField::setdisabled(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::setdisabled(c, v), true); }
bool ZVField::setwidth(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::setwidth(c, v)); }
bool ZVField::seteffectivewidth(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::seteffectivewidth(c, v)); }
bool ZVField::setheight(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::setheight(c, v)); }
bool ZVField::seteffectiveheight(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::seteffectiveheight(c, v)); }
bool ZVField::setrect(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::setrect(c, v)); }
bool ZVField::seteffectiverect(ZVExecContext &c, ZVValueRef v) { return Refreshed(this, ZVControl::seteffectiverect(c, v)); }

// The margin is stored first and the text laid out after it. Each of the four single setters does
// its own forced relayout, so four calls on an open field lay the text out four times.
void ZVField::setleftmargin(int16_t margin)
{
    ZVControl::setleftmargin(margin);
    ZVFieldRefreshKeepingScroll(this);
}
void ZVField::setrightmargin(int16_t margin)
{
    ZVControl::setrightmargin(margin);
    ZVFieldRefreshKeepingScroll(this);
}
void ZVField::settopmargin(int16_t margin)
{
    ZVControl::settopmargin(margin);
    ZVFieldRefreshKeepingScroll(this);
}
void ZVField::setbottommargin(int16_t margin)
{
    ZVControl::setbottommargin(margin);
    ZVFieldRefreshKeepingScroll(this);
}
// Takes all four margins together and asks for one relayout after them.
void ZVField::setmargins(const ZVMargins &margins)
{
    ZVControl::setmargins(margins);
    ZVFieldRefreshKeepingScroll(this);
}
