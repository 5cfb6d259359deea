// The field and the mouse: a press places the caret or clicks a list line, a drag extends the
// selection (scrolling on "internal2" while the pointer is outside), a double press selects a
// word, a press inside the selection waits for the release (or a drag of the text), a pressed
// link of a locked field hilites while the pointer stays over it and reports "linkClicked" on
// the release, and an editable field shows the I-beam, or the arrow over its selection.
#include "text/field.h"

#include "stacks/control_scrollbars.h"
#include "stacks/control_tracking.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object_events.h"
#include "objects/selection.h"
#include "script/object_services.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "text/paragraph_layout.h"

namespace
{
// Both numbers index ZVBuiltinCursors in SetSelectionCursor.
constexpr uint32_t kCursorSelection = 1;
constexpr uint32_t kCursorText = 9;

// The link under the last press on a locked field: its blocks, range and rectangle.
struct PressedLink
{
    // Null means that no link is pressed. HiliteLink tests this before it touches the block
    // pointers, so the other members count only while it is set.
    ZVField *field = nullptr;
    ZVParagraph *paragraph = nullptr;
    ZVBlock *first = nullptr, *last = nullptr;
    int32_t start = 0, end = 0; // in the paragraph
    ZVRectangle rect = {0, 0, 0, 0};
    bool hilited = false;
};
// One record serves all fields, so code acting for a field first compares s_link.field with it.
// The block and paragraph pointers are borrowed from the field's text and must be dropped before
// that text goes away.
PressedLink s_link;

uint32_t ToolOf(ZVField *field)
{
    ZVStack *stack = field->getstack();
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}

// Without engine settings the rate is 0; the selection steps at the default rate then.
uint16_t SyncRate() { return ZVSyncRate != 0 ? ZVSyncRate : 20; }

bool IsLocked(ZVField *field) { return (field->flags & kZVFieldFlagLockText) != 0; }
bool IsList(ZVField *field) { return (field->flags & kZVFieldFlagListBehavior) != 0; }
bool ControlHeld() { return (ZVDisplayQueryModifiers() & kZVModifierControl) != 0; }

void SendButton(ZVField *field, const char *message, uint16_t button)
{
    ZVControlSendWithNumbers(field, message, button, INT32_MIN);
}

// The right and bottom edges lie outside: with x 10 and width 5 the columns 10 to 14 count and 15
// does not. An empty rectangle holds no point.
bool Inside(const ZVRectangle &r, int16_t x, int16_t y)
{
    return x >= r.x && y >= r.y && x < r.x + int32_t(r.width) && y < r.y + int32_t(r.height);
}

// Paragraphs form a ring, so a paragraph that is its own next is the sole one. A field with no
// paragraphs at all counts as empty too.
bool OneEmptyParagraph(ZVField *field)
{
    ZVParagraph *p = field->paragraphs;
    return p == nullptr || (p->next_paragraph() == p && ZVParagraphGetLength(p) == 0);
}

// A list press below its last line, or a press on a field holding one empty paragraph.
bool PressOnNoText(ZVField *field, int16_t y)
{
    return OneEmptyParagraph(field) || (IsList(field) && ZVFieldLineAtPoint(field, y) == 0);
}

// Needs field, paragraph, first and last filled in beforehand. The early return spares a redraw on
// each mouse move that does not change the hilite. The walk ends at the last block of the link, or
// where the ring of blocks comes round to the paragraph's first.
void HiliteLink(bool on)
{
    if (s_link.field == nullptr || s_link.hilited == on)
        return;
    s_link.hilited = on;
    for (ZVBlock *b = s_link.first;; b = b->next_block())
    {
        ZVBlockSetLinkHilite(b, on);
        if (b == s_link.last || b->next_block() == s_link.paragraph->blocks)
            break;
    }
    ZVFieldRedrawAll(s_link.field);
}

// The hilite goes off first, since emptying the record loses the blocks that carry it.
void ForgetLink()
{
    HiliteLink(false);
    s_link = PressedLink();
}

// The caret's place in card coordinates at a paragraph index.
ZVRectangle CaretAt(ZVField *field, ZVParagraph *p, int32_t index)
{
    // The paragraph gives the caret relative to itself; the text origin and the paragraph's own
    // offset are added. With origin y 40, paragraph y 30 and caret y 2 the result is 72. A caret
    // without height gets the fixed line height, or 12, so that callers have a real extent to work
    // with.
    ZVRectangle caret;
    ZVParagraphGetCaretRect(p, caret, index, uint16_t(field->fixedheight), false);
    caret.x = int16_t(ZVFieldGetTextOriginX(field) + caret.x);
    caret.y = int16_t(ZVFieldGetTextOriginY(field) + ZVFieldGetParagraphY(field, p) + caret.y);
    if (caret.height == 0)
        caret.height = uint16_t(field->fixedheight > 0 ? field->fixedheight : 12);
    return caret;
}

// Scrolls the field so that the index is in view.
void ScrollToIndex(ZVField *field, int32_t index)
{
    // ZVFieldFindParagraph turns the field index in local into an index within the paragraph it
    // returns, which is the form CaretAt takes.
    int32_t local = index, end = index;
    ZVParagraph *p = ZVFieldFindParagraph(field->paragraphs, local, end, nullptr);
    if (p == nullptr)
        return;
    ZVRectangle caret = CaretAt(field, p, local);
    ZVRectangle content = ZVFieldGetContentRect(field);
    // The delta is the least move that shows the caret: negative when it lies above the content,
    // positive when its bottom lies below. With content from 50 to 150 and a caret at 145 of
    // height 12, the bottom is 157 and the field scrolls by 7.
    int32_t delta = 0;
    if (caret.y < content.y)
        delta = caret.y - content.y;
    else if (caret.y + caret.height > content.y + content.height)
        delta = caret.y + caret.height - (content.y + content.height);
    if (delta != 0)
        field->vscroll(delta, true);
}

// The arrow over the selection of the focused field, the I-beam elsewhere.
void SetSelectionCursor(ZVField *field)
{
    int32_t start = 0, end = 0;
    bool over = ZVFocusedField == field && ZVFieldGetSelectedRange(field, start, end) && start < end;
    if (over)
    {
        // Uses the stored mx and my, not a point from the caller. The range is half open, so an
        // index equal to the selection's end gets the I-beam.
        int32_t index = ZVFieldIndexAtPoint(field, field->mx, field->my);
        over = index >= start && index < end;
    }
    ZVStackSetCursor(field->getstack(), ZVBuiltinCursors[over ? kCursorSelection : kCursorText], false);
}

// The state bit records that this field holds one cursor hold. Testing and clearing it here gives
// back that hold once, however many paths call this.
void ReleaseIBeam(ZVField *field)
{
    if ((field->state & kZVFieldStateIBeam) == 0)
        return;
    field->state &= ~uint32_t(kZVFieldStateIBeam);
    ZVStackDecrementCursorHold(field->getstack());
}

// A press at the mouse: the caret or, with Shift, the selection from the anchor to it.
void ClickText(ZVField *field)
{
    // There are three cases: Shift extends an existing selection, a press after a double press
    // takes the paragraph, and any other press sets a caret. Each sets the selecting bit, which
    // lets mousemove and the timer carry the selection on, and each falls through to start the
    // timer.
    int32_t index = ZVFieldIndexAtPoint(field, field->mx, field->my);
    int32_t start = 0, end = 0;
    bool has_selection = ZVFocusedField == field && ZVFieldGetSelectedRange(field, start, end);
    // An anchor already at an end of the selection is kept; otherwise one end is chosen. With 5 to
    // 10 selected and the anchor at 7, a press at 3 anchors at 10 and selects 3 to 10, while a
    // press at 12 anchors at 5 and selects 5 to 12.
    if ((ZVDisplayQueryModifiers() & kZVModifierShift) != 0 && has_selection)
    {
        // The end nearer the press moves; the other one stays.
        if (field->anchor_index != start && field->anchor_index != end)
            field->anchor_index = index < start ? end : start;
        int32_t anchor = field->anchor_index;
        field->state |= kZVFieldStateSelecting;
        ZVFieldSelectRange(field, index < anchor ? index : anchor, index < anchor ? anchor : index, true);
        ScrollToIndex(field, index);
    }
    else if (ZVDisplayCurrent != nullptr && ZVDisplayCurrent->IsDoubleClick())
    {
        // A press that follows a double press selects the paragraph under it with its line end
        // (the last paragraph has none).
        ZVFieldTakeFocus(field);
        field->state |= kZVFieldStateSelecting;
        int32_t from = index, to = index;
        ZVParagraph *p = ZVFieldFindParagraph(field->paragraphs, from, to, nullptr);
        // from now holds the index inside the paragraph, so the difference is where the paragraph
        // starts. Index 25 with from at 5 gives 20; a length of 12 makes the end 32, or 33 with
        // the line end.
        int32_t paragraph_start = index - from;
        int32_t paragraph_end = paragraph_start + (p != nullptr ? int32_t(ZVParagraphGetLength(p)) : 0);
        if (p != nullptr && p->next_paragraph() != field->paragraphs)
            paragraph_end++;
        ZVFieldSelectRange(field, paragraph_start, paragraph_end, true);
        field->anchor_index = paragraph_start;
    }
    else
    {
        ZVFieldTakeFocus(field);
        field->state |= kZVFieldStateSelecting;
        ZVFieldSelectRange(field, index, index, true);
        field->anchor_index = index;
    }
    // Starts the repeating message that ZVFieldSelectTimer renews for as long as the selecting bit
    // stays set.
    ZVTheDisplayHost.Get().DelayMessage(field, ZVNameLookupCString("internal2"), SyncRate());
}

// A drag step: the selection runs from the anchor to the point, which scrolls into view.
void DragSelectTo(ZVField *field, int16_t x, int16_t y)
{
    // The range is passed in rising order while the anchor stays put, so the pointer may cross it:
    // with the anchor at 8, a point at index 3 selects 3 to 8 and a point at 11 selects 8 to 11.
    int32_t index = ZVFieldIndexAtPoint(field, x, y);
    int32_t anchor = field->anchor_index;
    ZVFieldSelectRange(field, index < anchor ? index : anchor, index < anchor ? anchor : index, true);
    ScrollToIndex(field, index);
}

// Runs on the release of any press that set the selecting bit, so a plain click that merely placed
// the caret, or a click on a list line, also clears the undo list and sends selectionChanged.
void EndDragSelection(ZVField *field)
{
    field->state &= ~uint32_t(kZVFieldStateSelecting);
    ZVUndolistClear();
    ZVControlSendMessage(field, "selectionChanged");
}
} // namespace

// Goes through the card first and calls focusin directly if the field has still not become
// ZVFocusedField. Focus may yet be refused, so a caller that depends on it has to test afterwards,
// as mousedown does.
void ZVFieldTakeFocus(ZVField *field)
{
    if ((field->state & kZVControlStateFocused) != 0)
        return;
    ZVCard *card = ZVObjectFindCard(field, 0);
    if (card != nullptr)
        ZVCardFocusControl(card, field);
    if (ZVFocusedField != field)
        field->focusin();
}

// Looks up the link at the stored mouse position. Beyond its results it writes the paragraph and
// range into s_link; the caller sets the field and the blocks. It returns false for a closed
// field, one without paragraphs, or a point past the paragraph's last character.
bool ZVFieldFindLinkAtClick(ZVField *field, ZVRectangle &r_rect, ZVBlock *&r_first, ZVBlock *&r_last)
{
    r_first = r_last = nullptr;
    if (field->opened == 0 || field->paragraphs == nullptr)
        return false;
    int32_t local = ZVFieldIndexAtPoint(field, field->mx, field->my), end = local;
    ZVParagraph *p = ZVFieldFindParagraph(field->paragraphs, local, end, nullptr);
    if (p == nullptr || local >= int32_t(ZVParagraphGetLength(p)))
        return false;
    ZVBlock *block = ZVParagraphGetBlockAt(p, local, false, false);
    // A block counts as a link when it carries link text or when its style has the link bit; the
    // release later handles these two kinds differently.
    ZVTextStyle style = 0;
    if (block == nullptr ||
        (ZVBlockGetLink(block) == nullptr && !(ZVBlockGetTextStyle(block, style) && (style & kZVTextStyleLink) != 0)))
        return false;
    int32_t start = 0, stop = 0;
    r_first = ZVParagraphGetLinkStart(p, block, start);
    r_last = ZVParagraphGetLinkEnd(p, block, stop);
    ZVRectangle a = CaretAt(field, p, start), b = CaretAt(field, p, stop);
    // A link that ends on the line it starts on is as wide as its text: from x 40 to x 90 gives
    // 50. One that runs on to another line gets its first line, out to the right edge of the
    // content. The floor of 1 keeps a negative width from wrapping in the unsigned field.
    int32_t right = b.y == a.y && b.x > a.x ? b.x : ZVFieldGetContentRect(field).x + ZVFieldGetContentRect(field).width;
    r_rect = {a.x, a.y, uint16_t(right > a.x ? right - a.x : 1), a.height};
    s_link.paragraph = p;
    s_link.start = start;
    s_link.end = stop;
    return true;
}

// Empties the record without HiliteLink, so the blocks are not touched and nothing is redrawn. The
// cursor hold is returned even when the pressed link belongs to another field.
void ZVFieldForgetPressedLink(ZVField *field)
{
    if (s_link.field == field)
        s_link = PressedLink();
    ReleaseIBeam(field);
}

// The order of the tests decides who gets the press: an open menu, the scroll bars, other buttons,
// other tools, a link, the focus, a list, and last the editable text. The pressed bit set here
// stays until a release, and a second press before that is turned away.
bool ZVField::mousedown(uint16_t button)
{
    if ((state & kZVControlStatePressed) != 0)
        return false;
    if ((state & kZVObjectStateMenuOpen) != 0)
        return ZVControl::mousedown(button);
    state = (state | kZVControlStatePressed) & ~uint32_t(kZVFieldStateSelectionPressed);
    uint32_t tool = ToolOf(this);
    if (tool == kZVToolBrowse && ZVControlScrollbarMouseDown(this, hscrollbar, vscrollbar, button))
        return true;
    if (button != 1)
    {
        ZVClickField = this;
        ZVMouseField = this;
        // Button 2 on an unlocked field under the browse tool sends no message; mouseup applies
        // the same test, so presses and releases stay paired.
        if (button != 2 || IsLocked(this) || tool != kZVToolBrowse)
            SendButton(this, "mouseDown", button);
        return true;
    }
    if (tool == kZVToolHelp)
        return true;
    if (tool != kZVToolBrowse)
    {
        if (ZVFocusedField != nullptr)
            ZVFieldClearSelection(ZVFocusedField, true);
        if (IsList(this))
        {
            ZVFieldSetHilitedLines(this, nullptr, 0, false);
            ZVFieldRedrawAll(this);
        }
        return ZVControlBaseMouseDown(this, button);
    }
    ZVClickField = this;
    ZVMouseField = this;
    bool control_held = ControlHeld();
    // Control makes an editable field act as locked for this press, so its links can be clicked.
    // The later tests that call IsLocked directly still see the field's own flag.
    bool locked = IsLocked(this) || control_held;
    bool link = false;
    if (locked && opened > 0)
    {
        ZVRectangle rect;
        ZVBlock *first = nullptr, *last = nullptr;
        // Must come before the lookup: it empties s_link, and the lookup writes the paragraph and
        // range there.
        ForgetLink();
        if (ZVFieldFindLinkAtClick(this, rect, first, last))
        {
            s_link.field = this;
            s_link.first = first;
            s_link.last = last;
            s_link.rect = rect;
            // Comes after the members are set, since HiliteLink does nothing without a field and
            // walks from first to last.
            HiliteLink(true);
            link = true;
            // In a list the press goes on to hilite the line as well.
            if (!IsList(this))
            {
                SendButton(this, "mouseDown", 1);
                return true;
            }
        }
    }
    // A locked list goes on without traversalOn, as it can hilite lines without the keyboard
    // focus.
    if ((flags & kZVFieldFlagTraversalOn) == 0 && !(IsList(this) && locked))
    {
        SendButton(this, "mouseDown", 1);
        return true;
    }
    // A traversalOn field takes the keyboard focus first, even when it holds no text.
    if (opened > 0 && (state & kZVControlStateFocused) == 0 && (flags & kZVFieldFlagNoAutoHilite) == 0 &&
        (flags & kZVFieldFlagTraversalOn) != 0)
    {
        ZVFieldTakeFocus(this);
        if ((state & kZVControlStateFocused) == 0 && ZVFocusedField != this)
        {
            // Without this the refused press would leave the field marked as pressed, and the next
            // mousedown would return at its first test.
            state &= ~uint32_t(kZVControlStatePressed);
            return false;
        }
    }
    if (opened == 0 || PressOnNoText(this, my))
    {
        if (locked)
            SendButton(this, "mouseDown", 1);
        return true;
    }
    if ((flags & kZVFieldFlagNoAutoHilite) != 0)
    {
        if (IsLocked(this) || IsList(this))
            SendButton(this, "mouseDown", 1);
        return true;
    }
    // A list hilites the line under the pointer, locked or not; the release tells the script.
    if (IsList(this))
    {
        uint16_t modifiers = ZVDisplayQueryModifiers();
        // The selecting bit lets a drag move the hilite. It stays off when the click reports false
        // or a link was pressed.
        if (ZVFieldClickList(this, ZVFieldLineAtPoint(this, my), (modifiers & kZVModifierShift) != 0,
                             (modifiers & kZVModifierControl) != 0) &&
            !link)
            state |= kZVFieldStateSelecting;
        SendButton(this, "mouseDown", 1);
        return true;
    }
    if (IsLocked(this))
    {
        SendButton(this, "mouseDown", 1);
        return true;
    }
    // A single press inside the selection of the focused field leaves it for a drag; the
    // release places the caret when no drag came.
    int32_t index = ZVFieldIndexAtPoint(this, mx, my);
    int32_t start = 0, end = 0;
    bool multiple = ZVDisplayCurrent != nullptr && ZVDisplayCurrent->IsDoubleClick();
    // With 5 to 10 selected, a press at index 5 to 9 waits for the release, while one at 10 goes
    // to ClickText. Shift and repeated presses skip the wait because they change the selection at
    // once.
    if (!multiple && (ZVDisplayQueryModifiers() & kZVModifierShift) == 0 && ZVFocusedField == this &&
        (state & kZVControlStateFocused) != 0 && ZVFieldGetSelectedRange(this, start, end) && index >= start &&
        index < end)
    {
        state |= kZVFieldStateSelectionPressed;
        return true;
    }
    ClickText(this);
    return true;
}

namespace
{

// Counts from 1 round the ring: the third paragraph gives 3. Without a focused paragraph, or with
// one that is not in the ring, the result is 0, which matches no line under the pointer.
uint32_t FocusLineNumber(ZVField *field)
{
    uint32_t number = 1;
    for (ZVParagraph *p = field->paragraphs; p != nullptr && p != field->focuspara; number++)
    {
        p = p->next_paragraph();
        if (p == field->paragraphs)
            return 0;
    }
    return field->focuspara != nullptr ? number : 0;
}

// A drag over a list moves the hilite, or with multipleHilites stretches the run from the line
// pressed; a locked autoArm list hilites the line under the pointer as it moves.
void TrackList(ZVField *field, int16_t y)
{
    uint32_t line = ZVFieldLineAtPoint(field, y);
    if (line == 0)
        return;
    bool pressed = (field->state & kZVControlStatePressed) != 0 && ZVMouseField == field;
    if (pressed && (field->state & kZVFieldStateSelecting) != 0 && (field->flags & kZVFieldFlagToggleHilites) == 0)
    {
        // With multipleHilites the step is passed on as a Shift click, which stretches the run.
        // Otherwise a move within the focused line is skipped, so the list is not clicked again
        // for each pixel.
        bool multiple = (field->flags & kZVFieldFlagMultipleHilites) != 0;
        if (multiple || line != FocusLineNumber(field))
            ZVFieldClickList(field, line, multiple, false);
    }
    else if (!pressed && (field->flags & kZVFieldFlagAutoArm) != 0 && (field->flags & kZVFieldFlagLockText) != 0 &&
             line != FocusLineNumber(field))
    {
        int32_t only = int32_t(line);
        ZVFieldSetHilitedLines(field, &only, 1, false);
        ZVFieldRedrawAll(field);
    }
}

} // namespace

bool ZVField::mousemove(int16_t x, int16_t y)
{
    bool handled = ZVControl::mousemove(x, y);
    if (opened == 0)
        return handled;
    // Lists leave here, so a link pressed in a list keeps its hilite as the pointer moves, and the
    // I-beam code below does not apply to them.
    if (IsList(this))
    {
        TrackList(this, y);
        return handled;
    }
    bool pressed = (state & kZVControlStatePressed) != 0 && ZVMouseField == this;
    if ((state & kZVFieldStateDropCaret) != 0)
        ZVFieldTrackDrop(this);
    else if (pressed && (state & kZVFieldStateSelecting) != 0 && !IsLocked(this))
        DragSelectTo(this, x, y);
    // A locked field's pressed link shows whether the release would click it.
    if (s_link.field == this && pressed)
        HiliteLink(Inside(s_link.rect, x, y));
    // An editable field holds the text cursor while the pointer is over its content.
    if (!IsLocked(this) && ToolOf(this) == kZVToolBrowse && (state & kZVFieldStateDropCaret) == 0)
    {
        bool over = Inside(ZVFieldGetContentRect(this), x, y);
        // The hold is taken once on entering the content and given back on leaving it, with the
        // state bit as the record. The cursor itself is set again on each move, because the
        // pointer may cross the edge of the selection.
        if (over && (state & kZVFieldStateIBeam) == 0)
        {
            state |= kZVFieldStateIBeam;
            ZVStackIncrementCursorHold(getstack());
        }
        else if (!over)
            ReleaseIBeam(this);
        if (over)
            ZVFieldSetSelectionCursor(this);
    }
    return handled;
}

void ZVFieldSetSelectionCursor(ZVField *field) { SetSelectionCursor(field); }

// Clearing the selecting bit makes the timer stop at its next message, and a later release then
// sends no selectionChanged.
void ZVField::mouseleave()
{
    ReleaseIBeam(this);
    state &= ~uint32_t(kZVFieldStateSelecting);
    if (s_link.field == this)
        ForgetLink();
    ZVControl::mouseleave();
}

// Posts itself again until the field closes, is locked, becomes a list or loses the selecting bit.
// A pointer resting outside sends no moves, so this step keeps the selection and the scrolling
// going. While the pointer is inside it just renews the message, ready for the next time it
// leaves.
void ZVFieldSelectTimer(ZVField *field)
{
    if (field->opened == 0 || (field->state & kZVFieldStateSelecting) == 0 || IsLocked(field) || IsList(field))
        return;
    if (!Inside(ZVFieldGetContentRect(field), field->mx, field->my))
        DragSelectTo(field, field->mx, field->my);
    ZVTheDisplayHost.Get().DelayMessage(field, ZVNameLookupCString("internal2"), SyncRate());
}

bool ZVField::doubledown(uint16_t button)
{
    // A toggling list takes the second press as another click.
    if (button == 1 && IsList(this) && (flags & kZVFieldFlagToggleHilites) != 0)
        return mousedown(button);
    if (button == 1 && opened > 0 && paragraphs != nullptr && !IsLocked(this) && !ControlHeld())
    {
        // The selecting bit is not set, so moving the mouse after a double press does not stretch
        // the word. The anchor at the word's start serves a later Shift press.
        state |= kZVControlStatePressed;
        int32_t start = 0, end = 0;
        ZVFieldWordAt(this, ZVFieldIndexAtPoint(this, mx, my), start, end);
        anchor_index = start;
        ZVFieldSelectRange(this, start, end, true);
    }
    return ZVControl::doubledown(button);
}

bool ZVField::doubleup(uint16_t button)
{
    if (button == 1 && IsList(this) && (flags & kZVFieldFlagToggleHilites) != 0)
        return mouseup(button, false);
    // The second press set the pressed bit without going through mousedown, so it is cleared here;
    // left set, it would block the next press.
    if (button == 1)
        state &= ~(uint32_t(kZVControlStatePressed) | uint32_t(kZVFieldStateSelecting));
    return ZVControl::doubleup(button);
}

// A release is taken when the field was pressed or shows a drop caret. The waiting press and the
// drag are finished first, and messages are chosen after that.
bool ZVField::mouseup(uint16_t button, bool released)
{
    if ((state & (uint32_t(kZVControlStatePressed) | uint32_t(kZVFieldStateDropCaret))) == 0)
        return false;
    if ((state & kZVObjectStateMenuOpen) != 0)
        return ZVControl::mouseup(button, released);
    if (ZVControlReleaseGrab(this, button))
        return true;
    state &= ~kZVControlStatePressed;
    uint32_t tool = ToolOf(this);
    if (tool == kZVToolBrowse && ZVControlScrollbarMouseUp(this, hscrollbar, vscrollbar, button))
        return true;
    bool outside = released || !Inside(rect, mx, my);
    if (button != 1)
    {
        if (button != 2 || IsLocked(this) || tool != kZVToolBrowse)
            SendButton(this, outside ? "mouseRelease" : "mouseUp", button);
        return true;
    }
    if (tool == kZVToolHelp)
        return true;
    if (tool != kZVToolBrowse)
        return ZVControlBaseMouseUp(this, button, released);
    // The press inside the selection did not turn into a drag of the text, so the caret goes to
    // the release point now.
    if ((state & kZVFieldStateSelectionPressed) != 0)
    {
        state &= ~uint32_t(kZVFieldStateSelectionPressed);
        anchor_index = ZVFieldIndexAtPoint(this, mx, my);
        ZVFieldSelectRange(this, anchor_index, anchor_index, true);
    }
    if ((state & kZVFieldStateSelecting) != 0)
    {
        EndDragSelection(this);
        if (!IsLocked(this) && !IsList(this) && Inside(ZVFieldGetContentRect(this), mx, my))
            SetSelectionCursor(this);
    }
    // Editable text sends no mouseUp for a plain click. With Control held the release goes on, to
    // match the link handling of the press.
    if ((state & kZVFieldStateDropCaret) != 0 || (!IsLocked(this) && !IsList(this) && !ControlHeld()))
        return true;
    // A release below the last line of a list counts as outside, even though it is within the
    // field's rectangle.
    if (outside || PressOnNoText(this, my))
    {
        if (s_link.field == this)
            ForgetLink();
        SendButton(this, "mouseRelease", 1);
        return true;
    }
    // mousemove keeps hilited in step with the pointer, so a link that is still hilited here is
    // one the release clicks.
    if (s_link.field == this && s_link.hilited)
    {
        HiliteLink(false);
        ZVStringRef link = ZVBlockGetLink(s_link.first);
        ZVStringRef text = nullptr;
        // Both branches leave a reference that belongs to this method and is released after the
        // message.
        if (link != nullptr)
            text = ZVValueRetain(link);
        else
        {
            int32_t offset = 0, end = 0;
            // Each earlier paragraph adds its length and one for its line end. After paragraphs of
            // 10 and 4 the offset is 16, so a link at 3 to 8 in the third covers 19 to 24 in the
            // field.
            for (ZVParagraph *p = paragraphs; p != s_link.paragraph; p = p->next_paragraph())
                offset += int32_t(ZVParagraphGetLength(p)) + 1;
            end = offset + s_link.end;
            if (!ZVFieldGetRangeText(this, 0, offset + s_link.start, end, text))
                text = nullptr;
        }
        for (ZVBlock *b = s_link.first;; b = b->next_block())
        {
            b->flags |= kZVBlockFlagVisited;
            if (b == s_link.last || b->next_block() == s_link.paragraph->blocks)
                break;
        }
        ZVFieldRedrawAll(this);
        // Emptied before the script runs, since a linkClicked handler may change the text these
        // pointers refer to. The link text is already held separately.
        s_link = PressedLink();
        char *utf8 = nullptr;
        uint32_t count = 0;
        bool taken = false;
        if (text != nullptr && ZVStringConvertToUTF8(text, utf8, count))
        {
            // A handler that completes normally replaces mouseUp. Any other result falls through,
            // and the click is sent as an ordinary mouseUp.
            taken = ZVControlSendWithString(this, "linkClicked", utf8) == kZVExecStatusNormal;
            ZVMemoryDeallocate(utf8);
        }
        ZVValueRelease(text);
        if (taken)
            return true;
    }
    else if (s_link.field == this)
        ForgetLink();
    SendButton(this, "mouseUp", 1);
    return true;
}
