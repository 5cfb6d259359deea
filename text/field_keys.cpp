// Typing into a field and moving its caret with keys, the focus, and placing the caret and
// selecting with the pointer.
#include "text/field.h"

#include <cstdio>
#include <string>

#include "display/display.h"
#include "display/transfer_data.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object_appearance.h"
#include "objects/object_events.h"
#include "objects/property_redraw.h"
#include "objects/selection.h"
#include "script/object_services.h"
#include "script/display_host.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "text/line.h"
#include "text/paragraph_caret.h"
#include "text/paragraph_layout.h"

namespace
{

// Every edit from typing, cutting, pasting or composing passes this test first. The stack's
// cannot-modify flag is not part of it; the two paste routines test that flag themselves.
bool IsEditable(ZVField *field)
{
    return field->opened > 0 && field->paragraphs != nullptr && (field->flags & kZVFieldFlagLockText) == 0;
}

// Key-binding rows: a key and its function codes for no modifier, Control, Alt and Control+Alt.
struct KeyBinding
{
    uint32_t key;
    // Indexed in ZVFieldKeyDown by two modifier bits; Shift has no column and is handled there
    // separately. A code of 0 means no binding: without modifiers the key's text is typed, with
    // them the key is refused.
    uint8_t codes[4];
};

// The lookup takes the first row whose key matches and stops at the row with key 0, so that row
// must stay last. The codes are the cases of the switch in ZVFieldKeyDown; 23 to 46 go on to
// ZVFieldMoveCaret.
const KeyBinding kStandardBindings[] = {
    {0xff50, {39, 42, 42, 17}}, {0xff51, {23, 25, 23, 20}}, {0xff52, {33, 42, 33, 20}},
    {0xff53, {28, 30, 28, 19}}, {0xff54, {34, 46, 34, 19}}, {0xff55, {35, 35, 35, 35}},
    {0xff56, {36, 36, 36, 36}}, {0xff60, {38, 18, 38, 18}}, {0xff57, {43, 46, 46, 18}},
    {0xff08, {1, 3, 11, 0}},    {0xffff, {4, 5, 11, 0}},    {0xff63, {0, 14, 0, 0}},
    {0xff09, {16, 16, 16, 16}}, {0xff0d, {21, 19, 21, 19}}, {0xff8d, {21, 19, 21, 19}},
    {0x43, {0, 14, 0, 0}},      {0x63, {0, 14, 0, 0}},      {0x56, {0, 15, 0, 0}},
    {0x76, {0, 15, 0, 0}},      {0x58, {0, 12, 0, 0}},      {0x78, {0, 12, 0, 0}},
    {0x5a, {0, 11, 0, 0}},      {0x7a, {0, 11, 0, 0}},      {0x1004ff6a, {10, 10, 10, 10}},
    {0x1004ff03, {12, 12, 12, 12}}, {0x1004ff02, {14, 14, 14, 14}}, {0x1004ff04, {15, 15, 15, 15}},
    {0x1004ff65, {11, 11, 11, 11}}, {0xff1d, {49, 0, 0, 0}}, {0xff1c, {50, 0, 0, 0}},
    {0xff1e, {51, 0, 0, 0}},    {0xff1f, {52, 0, 0, 0}},    {0, {0, 0, 0, 0}},
};

// Used instead of the standard table when ZVEmacsKeyBindings is set. Keys are compared exactly, so
// a letter needs a row for each case: 0x41 and 0x61 carry the same codes. This table also ends at
// key 0.
const KeyBinding kEmacsBindings[] = {
    {0xff50, {37, 17, 37, 17}}, {0xff51, {23, 25, 23, 20}}, {0xff52, {33, 20, 33, 20}},
    {0xff53, {28, 30, 28, 19}}, {0xff54, {34, 19, 34, 19}}, {0xff55, {35, 35, 35, 35}},
    {0xff56, {36, 36, 36, 36}}, {0xff60, {38, 18, 38, 18}}, {0xff57, {38, 18, 38, 18}},
    {0xff08, {1, 3, 11, 0}},    {0xffff, {1, 3, 11, 0}},    {0xff63, {0, 14, 0, 0}},
    {0xff09, {16, 16, 16, 16}}, {0xff89, {16, 16, 16, 16}}, {0xff0d, {21, 19, 21, 19}},
    {0xff8d, {21, 19, 21, 19}}, {0x41, {0, 39, 40, 27}},    {0x61, {0, 39, 40, 27}},
    {0x42, {0, 23, 0, 25}},     {0x62, {0, 23, 0, 25}},     {0x44, {0, 4, 5, 0}},
    {0x64, {0, 4, 5, 0}},       {0x45, {0, 43, 44, 32}},    {0x65, {0, 43, 44, 32}},
    {0x46, {0, 28, 0, 30}},     {0x66, {0, 28, 0, 30}},     {0x48, {0, 1, 0, 3}},
    {0x68, {0, 1, 0, 3}},       {0x4b, {0, 13, 0, 0}},      {0x6b, {0, 13, 0, 0}},
    {0x4c, {0, 47, 0, 0}},      {0x6c, {0, 47, 0, 0}},      {0x4e, {0, 34, 0, 34}},
    {0x6e, {0, 34, 0, 34}},     {0x50, {0, 33, 0, 33}},     {0x70, {0, 33, 0, 33}},
    {0x56, {0, 36, 35, 42}},    {0x76, {0, 36, 35, 42}},    {0x59, {0, 15, 0, 0}},
    {0x79, {0, 15, 0, 0}},      {0x5b, {0, 39, 27, 42}},    {0x5d, {0, 43, 32, 46}},
    {0x1004ff6a, {10, 10, 10, 10}}, {0x1004ff03, {12, 12, 12, 12}}, {0x1004ff02, {14, 14, 14, 14}},
    {0x1004ff04, {15, 15, 15, 15}}, {0x1004ff65, {11, 11, 11, 11}}, {0xff1d, {49, 0, 0, 0}},
    {0xff1c, {50, 0, 0, 0}},    {0xff1e, {51, 0, 0, 0}},    {0xff1f, {52, 0, 0, 0}},
    {0, {0, 0, 0, 0}},
};

// Codes the field refuses while its text is locked.
bool RefusedWhenLocked(uint32_t code) { return code <= 9 || (code >= 11 && code <= 15) || code == 21 || code == 22; }

// ---- Positions over the paragraphs ----------------------------------------------------------------

// The paragraph holding a whole-text index, with the index inside it and the paragraph's start.
ZVParagraph *Locate(ZVField *field, int32_t index, int32_t &r_local, int32_t &r_start)
{
    // ZVFieldFindParagraph rewrites the index to one inside the paragraph, and the difference is
    // the paragraph's start. Index 4 over "ab" and "cd" gives local 1 and start 3.
    int32_t s = index, e = index;
    ZVParagraph *p = ZVFieldFindParagraph(field->paragraphs, s, e, nullptr);
    r_local = s;
    r_start = index - s;
    return p;
}

bool IsBlank(ZVParagraph *p, int32_t index) { return ZVParagraphIsBlankAt(p, index); }

// Sentence boundaries from the locale's sentence break iterator; the start skips the white
// space a sentence begins with, the end the white space it ends with.
int32_t SentenceBoundary(ZVParagraph *p, int32_t i, bool forward)
{
    int32_t length = int32_t(ZVParagraphGetLength(p));
    ZVBreakIteratorRef iterator = nullptr;
    // Without text or a break iterator the answer is the paragraph's own end or start, so the
    // caret still has somewhere to go.
    int32_t found = forward ? length : 0;
    if (p->text != nullptr && ZVLocaleGetBreakIterator(ZVDefaultLocale, kZVBreakIteratorTypeSentence, iterator))
    {
        if (ZVBreakIteratorSetText(iterator, p->text))
        {
            if (forward)
            {
                int32_t next = ZVBreakIteratorFollowing(iterator, i);
                found = next < 0 || next > length ? length : next;
                // In "Hi. Yo." the boundary after index 0 is 4, and stepping back over the space
                // gives 3. The limit of i + 1 keeps the trimming from bringing the caret back to
                // where it began.
                while (found > i + 1 && IsBlank(p, found - 1))
                    found--;
                if (found <= i)
                {
                    next = ZVBreakIteratorFollowing(iterator, found);
                    found = next < 0 || next > length ? length : next;
                }
            }
            else
            {
                int32_t previous = ZVBreakIteratorPreceding(iterator, i);
                // A negative answer means there is no boundary before i, which makes the
                // paragraph's start the result.
                found = previous < 0 ? 0 : previous;
            }
        }
        ZVBreakIteratorRelease(iterator);
    }
    return found;
}

// The caret's place in card coordinates for an index.
void CaretPoint(ZVField *field, int32_t index, int32_t &r_x, int32_t &r_y, int32_t &r_height)
{
    int32_t local = 0, start = 0;
    ZVParagraph *p = Locate(field, index, local, start);
    ZVRectangle rect;
    ZVParagraphGetCaretRect(p, rect, local, uint16_t(field->fixedheight), false);
    // The caret rectangle is relative to its paragraph, so the text origin and the paragraph's own
    // y are added to reach card coordinates.
    r_x = ZVFieldGetTextOriginX(field) + rect.x;
    r_y = ZVFieldGetTextOriginY(field) + ZVFieldGetParagraphY(field, p) + rect.y;
    // The height never comes out as 0, because the vertical moves and the page size are reckoned
    // from it.
    r_height = rect.height > 0 ? rect.height : (field->fixedheight > 0 ? field->fixedheight : 12);
}

// The new caret for a movement code; the field scrolls for page moves.
int32_t MoveIndex(ZVField *field, uint32_t code, int32_t caret, int32_t last)
{
    // The result may be -1 or one past the last index when the caret leaves the text at either
    // end; callers clamp it to 0..last.
    int32_t local = 0, start = 0;
    ZVParagraph *p = Locate(field, caret, local, start);
    int32_t length = int32_t(ZVParagraphGetLength(p));
    switch (code)
    {
    case 23:
    case 24:
    case 25:
    case 26:
    case 28:
    case 29:
    case 30:
    case 31:
    {
        // A move that leaves the paragraph goes on at the end of the one before or the start
        // of the one after.
        p->caret = local;
        // ZVParagraphMoveCaret works from p->caret, which is why the local index is stored there
        // first. It answers 0 when the caret stayed in the paragraph, 24 when it left at the
        // front, and otherwise it left at the back.
        uint32_t answer = ZVParagraphMoveCaret(p, code, false);
        // One unit lies between paragraphs, so one step crosses over: with "ab" and "cd", leaving
        // "cd" at the front from index 3 gives 2, the end of "ab".
        return answer == 0 ? start + p->caret : answer == 24 ? caret - 1 : caret + 1;
    }
    case 27:
        return start;
    case 32:
        return start + length;
    case 40:
    // Sentence moves stay inside the caret's paragraph, since the boundary search sees only that
    // paragraph's text.
    case 41:
        return start + SentenceBoundary(p, local, false);
    case 44:
    case 45:
        return start + SentenceBoundary(p, local, true);
    case 42:
        return 0;
    case 46:
        return last;
    case 37:
    case 39:
    case 38:
    case 43:
    {
        // These codes work on the laid-out line rather than the paragraph. Where no line is found,
        // the paragraph's start and end stand in for the line's.
        ZVLine *line = ZVParagraphGetLineAt(p, local);
        if (line == nullptr)
            return code == 37 || code == 39 ? start : start + length;
        int32_t line_start = 0, line_length = 0;
        ZVLineGetRange(line, line_start, line_length);
        if (code == 37 || code == 39)
            return start + line_start;
        // For a line of four units "abc " with more text after it, the end becomes 3. The
        // paragraph's last line keeps a trailing blank, as its end equals the paragraph's length.
        int32_t end = line_start + line_length;
        // A wrapped line ends before the space it broke at.
        if (end < length && end > line_start && IsBlank(p, end - 1))
            end--;
        return start + end;
    }
    case 33:
    case 34:
    case 35:
    case 36:
    {
        int32_t x = 0, y = 0, height = 0;
        CaretPoint(field, caret, x, y, height);
        // The remembered x wins over the caret's own, so a run of vertical moves keeps its column
        // even after passing through a short line.
        x = field->rememberedx != kZVFieldNoIndex ? field->rememberedx : x;
        // Line moves aim at a point inside the neighbouring line: with a height of 12 and y at
        // 100, code 33 looks at 93 and code 34 at 118. Page moves scroll the field first.
        if (code == 35 || code == 36)
        {
            // A page is the content height less one caret height, so a line of the old view stays
            // visible, and it is at least one caret height.
            int32_t page = ZVFieldGetContentHeight(field) - height;
            page = page < height ? height : page;
            // The scroll may stop short at an end of the text. Only what it really moved is taken
            // off again, so after a full page the caret keeps its place on the card, while a
            // scroll of 30 out of 100 sends it 70 further down.
            int32_t before = field->texty;
            field->vscroll(code == 35 ? -page : page, true);
            y += code == 35 ? -page : page;
            y -= field->texty - before;
        }
        else
            y += code == 33 ? -height / 2 - 1 : height + height / 2;
        int32_t top = ZVFieldGetTextOriginY(field) + field->topy;
        // Moving up past the top edge goes to the start of the text, and moving down past the
        // formatted height goes to its last index, so the caret reaches both ends even from the
        // outermost lines.
        if (y < top)
            return code == 33 || code == 35 ? 0 : caret;
        if (y >= top + field->formattedheight)
            return last;
        return ZVFieldIndexAtPoint(field, int16_t(x), int16_t(y));
    }
    default:
        return caret;
    }
}

// ---- Undo records of text edits ---------------------------------------------------------------

struct TextUndo
{
    // Index and length give the range that undo takes out; the paragraphs it puts back are in the
    // record's nodes.
    int32_t index;
    int32_t length; // of the text now in place
};

// Stands in when no styled copy of the old paragraphs could be had, because ZVField::undo does
// nothing without paragraphs to put back.
ZVParagraph *PlainRing(ZVField *field, ZVStringRef text)
{
    std::u16string units;
    uint32_t count = text != nullptr ? ZVStringGetLength(text) : 0;
    units.resize(count);
    if (count > 0)
        ZVStringGetChars(text, 0, count, reinterpret_cast<unichar_t *>(units.data()));
    // The size is passed in bytes, two for each unit, so 5 units are given as 10.
    return ZVParagraphsFromText(field, units.data(), uint32_t(units.size() * 2), true);
}

// Records that [index, index + length) now holds text that replaced the old text, whose
// paragraphs (taken) the record keeps with their styles; typing just after the text of the last
// record extends it.
void RecordEdit(ZVField *field, int32_t index, int32_t length, ZVStringRef old_text, ZVParagraph *old_ring,
                bool typing)
{
    // Typing "a" at 5 records index 5 and length 1. A following "b" at 6 meets 5 + 1 and makes the
    // length 2, so one undo removes both. A replaced selection, a caret moved elsewhere or a
    // record of another kind starts a new record.
    if (typing && ZVUndolistFirstObject() == field && ZVUndolistCount() == 1)
    {
        ZVUndoData *data = ZVUndolistFirstData();
        TextUndo *undo = data != nullptr && data->kind == kZVFieldUndoTyped ? static_cast<TextUndo *>(data->extra)
                                                                           : nullptr;
        if (undo != nullptr && undo->index + undo->length == index &&
            (old_text == nullptr || ZVStringGetLength(old_text) == 0))
        {
            undo->length += length;
            // This function owns old_ring on every path: it frees it here and on failure, and
            // otherwise hands it to the record.
            ZVParagraphDeleteRing(old_ring);
            return;
        }
    }
    // Older records hold indexes into the text as it was before this edit, so they go even if no
    // new record can be made.
    ZVUndolistClear();
    ZVUndoData *data = nullptr;
    TextUndo *undo = nullptr;
    void *block = nullptr;
    // Without memory the edit itself stands and only its undo is lost.
    if (!ZVMemoryNew(data) || !ZVMemoryAllocate(sizeof(TextUndo), block))
    {
        ZVMemoryDelete(data);
        ZVParagraphDeleteRing(old_ring);
        return;
    }
    undo = static_cast<TextUndo *>(block);
    undo->index = index;
    undo->length = length;
    data->kind = kZVFieldUndoTyped;
    data->extra = undo;
    // The record owns the ring from here on; ZVField::undo deletes it when it swaps in the other
    // text.
    data->nodes = old_ring != nullptr ? old_ring : PlainRing(field, old_text);
    ZVUndolistPush(field, data);
}


// Replaces [start, end) with the text, recording the edit for undo.
bool Edit(ZVField *field, int32_t start, int32_t end, ZVStringRef text, bool typing)
{
    // The old text and the styled copy must both be taken before ZVFieldReplaceRange, which
    // removes them from the field. The record, the new caret and the message follow only when the
    // replacement worked, with the message last so that its handler finds the edit complete.
    ZVStringRef old_text = nullptr;
    if (end > start && !ZVFieldGetRangeText(field, 0, start, end, old_text))
        return false;
    ZVParagraph *old_ring = ZVFieldCopyParagraphs(field, 0, start, end);
    bool done = ZVFieldReplaceRange(field, 0, start, end, text);
    // RecordEdit has not been reached on this path, so the copy is still owned here and has to be
    // freed.
    if (!done)
        ZVParagraphDeleteRing(old_ring);
    else
    {
        RecordEdit(field, start, int32_t(ZVStringGetLength(text)), old_text, old_ring, typing);
        // The caret goes just behind the new text: three units put in at 4 leave it at 7, which is
        // where the next typed text must start to extend the record.
        int32_t caret = start + int32_t(ZVStringGetLength(text));
        ZVFieldSelectRange(field, caret, caret, true);
        ZVFieldSendTextChanged(field);
    }
    ZVValueRelease(old_text);
    return done;
}

// Used for the keys whose text is fixed: a tab, a line end, or the empty string for a deletion.
bool EditWithCString(ZVField *field, int32_t start, int32_t end, const char *text, bool typing)
{
    ZVStringRef string = nullptr;
    if (!ZVStringCreateWithCString(text, string))
        return false;
    bool done = Edit(field, start, end, string, typing);
    ZVValueRelease(string);
    return done;
}

} // namespace

void ZVFieldSendTextChanged(ZVField *field)
{
    // The flag is set ahead of the message and stays until the focus changes; focusout reads it to
    // choose between closeField and exitField.
    field->state |= kZVFieldStateChanged;
    ZVControlSendMessage(field, "textChanged");
}

bool ZVFieldCopySelection(ZVField *field)
{
    int32_t start = 0, end = 0;
    // An empty selection answers false, so the clipboard is not overwritten with nothing.
    return ZVFieldGetSelectedRange(field, start, end) && start < end && ZVFieldCopyRange(field, 0, start, end, false);
}

bool ZVFieldCutSelection(ZVField *field)
{
    int32_t start = 0, end = 0;
    // The copy comes before the deletion and must succeed, otherwise the text would be gone from
    // both the field and the clipboard.
    if (!IsEditable(field) || !ZVFieldGetSelectedRange(field, start, end) || !ZVFieldCopySelection(field))
        return false;
    return Edit(field, start, end, ZVEmptyString, false);
}

bool ZVFieldPasteText(ZVField *field, ZVStringRef text)
{
    int32_t start = 0, end = 0;
    ZVStack *stack = field->getstack();
    if (!IsEditable(field) || (stack != nullptr && (stack->flags & kZVStackFlagCantModify) != 0))
        return false;
    // With no selection the text goes at the end. The length counts one unit for each paragraph
    // end, the last included, so "ab" and "cd" make 6 and the end is index 5.
    if (!ZVFieldGetSelectedRange(field, start, end))
        start = end = ZVFieldGetTextLength(field, nullptr) - 1;
    // A paste is not passed as typing, so it gets an undo record of its own instead of extending
    // typed text.
    return Edit(field, start, end, text, false);
}

// Takes over the ring whatever the result: the early failures free it here, and after that
// ZVFieldInstallRing has it. The caller must not use or free it afterwards.
bool ZVFieldPasteParagraphs(ZVField *field, ZVParagraph *ring)
{
    int32_t start = 0, end = 0;
    ZVStack *stack = field->getstack();
    if (ring == nullptr)
        return false;
    if (!IsEditable(field) || (stack != nullptr && (stack->flags & kZVStackFlagCantModify) != 0))
    {
        ZVParagraphDeleteRing(ring);
        return false;
    }
    if (!ZVFieldGetSelectedRange(field, start, end))
        start = end = ZVFieldGetTextLength(field, nullptr) - 1;
    // Measured before the ring is installed, because afterwards its paragraphs belong to the
    // field. The unit of the ring's last paragraph end is left out: "ab" and "cd" add 5 units.
    int32_t length = ZVFieldGetTextLength(field, ring) - 1;
    ZVStringRef old_text = nullptr;
    if (end > start && !ZVFieldGetRangeText(field, 0, start, end, old_text))
    {
        ZVParagraphDeleteRing(ring);
        return false;
    }
    // Taken while the old paragraphs are still in the field, to give the undo record their styles.
    ZVParagraph *old_ring = ZVFieldCopyParagraphs(field, 0, start, end);
    bool done = ZVFieldInstallRing(field, 0, start, end, ring);
    if (!done)
        ZVParagraphDeleteRing(old_ring);
    else
    {
        RecordEdit(field, start, length, old_text, old_ring, false);
        ZVFieldSelectRange(field, start + length, start + length, true);
        ZVFieldSendTextChanged(field);
    }
    ZVValueRelease(old_text);
    return done;
}

// ---- Input-method composition ------------------------------------------------------------------

namespace
{
// The text an input method is still working on. It already stands in the field's text at start,
// and length tells how much of it there is to replace next time.
struct Composition
{
    // Null means that nothing is being composed, which is how IsComposing tells.
    ZVField *field = nullptr;
    // The start is an index in the whole text, while the cursor counts from the start and stays
    // within 0..length.
    int32_t start = 0, length = 0, cursor = 0;
    int32_t clause_start = 0, clause_end = 0;
};
// There is one for the whole program, so at most one field composes at a time, and beginning in
// another field replaces the record.
Composition s_composition;

bool IsComposing(ZVField *field) { return field != nullptr && s_composition.field == field; }

// The composition's text takes the place of what it showed before, without an undo record.
bool Compose(ZVField *field, ZVStringRef text)
{
    int32_t start = 0, end = 0;
    // The first text of a composition takes the place of the selection. The undo list is cleared
    // because this deletion is not recorded, and the records in it would no longer match the text.
    if (s_composition.length == 0 && ZVFieldGetSelectedRange(field, start, end) && start < end)
    {
        ZVUndolistClear();
        ZVFieldReplaceRange(field, 0, start, end, ZVEmptyString);
        s_composition.start = start;
    }
    // Each update replaces the one before it: with start 5 and length 2, a new text of three units
    // replaces 5..7 and the length becomes 3.
    if (!ZVFieldReplaceRange(field, 0, s_composition.start, s_composition.start + s_composition.length, text))
        return false;
    s_composition.length = int32_t(ZVStringGetLength(text));
    // A new text puts the cursor behind it; ZVFieldSetCompositionCursor can move it afterwards.
    s_composition.cursor = s_composition.length;
    int32_t caret = s_composition.start + s_composition.length;
    ZVFieldSelectRange(field, caret, caret, true);
    // Sets the flag without sending textChanged, so leaving the field still counts as a change.
    field->state |= kZVFieldStateChanged;
    return true;
}
} // namespace

bool ZVFieldBeginComposition(ZVField *field)
{
    if (!IsEditable(field))
        return false;
    int32_t start = 0, end = 0;
    // Composing starts at the selection's start, or at the end of the text when there is none. A
    // selection is not deleted yet; Compose does that when the first text comes.
    if (!ZVFieldGetSelectedRange(field, start, end))
        start = ZVFieldGetTextLength(field, nullptr) - 1;
    // Length 0 makes the first update an insertion and lets Compose look for a selection to
    // replace.
    s_composition = Composition{field, start, 0, 0, 0, 0};
    return true;
}

void ZVFieldSetCompositionCursor(ZVField *field, int32_t offset)
{
    // An offset outside the text is brought to its nearer end, so with a length of 3 an offset of
    // 9 becomes 3.
    if (IsComposing(field))
        s_composition.cursor = offset < 0 ? 0 : offset > s_composition.length ? s_composition.length : offset;
}

void ZVFieldSetCompositionSelection(ZVField *field, int32_t start, int32_t end)
{
    if (!IsComposing(field))
        return;
    s_composition.clause_start = start;
    s_composition.clause_end = end;
}

bool ZVFieldGetCompositionRange(ZVField *field, int32_t &r_start, int32_t &r_end)
{
    if (!IsComposing(field))
        return false;
    // The range is empty between the beginning and the first text, yet the answer is still true.
    r_start = s_composition.start;
    r_end = s_composition.start + s_composition.length;
    return true;
}

bool ZVFieldGetCompositionRect(ZVField *field, ZVRectangle &r_rect, int32_t offset)
{
    if (!IsComposing(field) || field->opened == 0 || field->paragraphs == nullptr)
        return false;
    // A negative offset asks for the cursor's own place; any other counts from the composition's
    // start.
    if (offset < 0)
        offset = s_composition.cursor;
    offset = offset > s_composition.length ? s_composition.length : offset;
    int32_t x = 0, y = 0, height = 0;
    CaretPoint(field, s_composition.start + offset, x, y, height);
    // A rectangle one unit wide in card coordinates, at the caret's place and with its height.
    r_rect = ZVRectangle{int16_t(x), int16_t(y), 1, uint16_t(height)};
    return true;
}

// Removes the text but leaves the composition open. With the length back at 0, the next text goes
// in at the same start.
void ZVFieldClearComposition(ZVField *field)
{
    if (!IsComposing(field) || s_composition.length == 0)
        return;
    ZVFieldReplaceRange(field, 0, s_composition.start, s_composition.start + s_composition.length, ZVEmptyString);
    ZVFieldSelectRange(field, s_composition.start, s_composition.start, true);
    field->state |= kZVFieldStateChanged;
    s_composition.length = s_composition.cursor = 0;
}

void ZVFieldEndComposition(ZVField *field, bool delete_text, bool tell_display)
{
    if (!IsComposing(field))
        return;
    // This has to come before the record is reset, because clearing needs its start and length.
    // Without delete_text the composed text stays in the field as ordinary text.
    if (delete_text)
        ZVFieldClearComposition(field);
    s_composition = Composition{};
    // The input method drops what it was composing too.
    ZVStack *stack = tell_display ? field->getstack() : nullptr;
    if (stack != nullptr && stack->window != nullptr && ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->ClearIME(stack->window);
}

bool ZVFieldTypeText(ZVField *field, ZVStringRef text)
{
    if (!IsEditable(field))
        return false;
    // While the field composes, incoming text updates the composition and is not recorded for
    // undo. Otherwise it replaces the selection as typing, which may extend the last record.
    if (IsComposing(field))
        return Compose(field, text);
    int32_t start = 0, end = 0;
    if (!ZVFieldGetSelectedRange(field, start, end))
        start = end = ZVFieldGetTextLength(field, nullptr) - 1;
    return Edit(field, start, end, text, true);
}

void ZVField::undo(ZVUndoRecord *record)
{
    ZVUndoData *data = record != nullptr ? record->data : nullptr;
    // A dropped record keeps its data in another layout, so it must be sorted out before extra is
    // read as a TextUndo.
    if (data != nullptr && data->kind == kZVFieldUndoDropped && opened > 0 && paragraphs != nullptr)
    {
        ZVFieldUndoDrop(this, data);
        return;
    }
    if (data == nullptr || data->kind != kZVFieldUndoTyped || opened == 0 || paragraphs == nullptr)
    {
        ZVControl::undo(record);
        return;
    }
    // Undo and redo are the same exchange. If "abc" replaced "xy" at 5, the record has length 3
    // and holds "xy"; after this the field shows "xy", the length is 2 and the record holds "abc",
    // ready to be exchanged again.
    TextUndo *undo = static_cast<TextUndo *>(data->extra);
    // The text put back is the record's, with its styles; what it replaces becomes the record's
    // for a redo.
    ZVParagraph *before = static_cast<ZVParagraph *>(static_cast<void *>(data->nodes));
    ZVParagraph *copy = nullptr;
    // The ring is copied because installing it gives the paragraphs to the field, while the record
    // must keep its own until the exchange has worked. The loop ends when the next paragraph is
    // the first again.
    for (ZVParagraph *p = before; p != nullptr; p = p->next_paragraph() != before ? p->next_paragraph() : nullptr)
    {
        ZVParagraph *made = ZVParagraphCopy(p);
        if (made == nullptr)
        {
            ZVParagraphDeleteRing(copy);
            return;
        }
        ZVDLListAppendTo(made, copy);
    }
    // What the field shows now is saved before it is replaced.
    ZVParagraph *now = ZVFieldCopyParagraphs(this, 0, undo->index, undo->index + undo->length);
    // The length is read from the copy while it is still separate, leaving out the last
    // paragraph's end unit.
    int32_t length = copy != nullptr ? ZVFieldGetTextLength(this, copy) - 1 : 0;
    if (now == nullptr || copy == nullptr || !ZVFieldInstallRing(this, 0, undo->index, undo->index + undo->length, copy))
    {
        // With no saved text the test above stopped before ZVFieldInstallRing, so the copy is
        // still owned here. The record is unchanged on this path.
        if (copy != nullptr && now == nullptr)
            ZVParagraphDeleteRing(copy);
        ZVParagraphDeleteRing(now);
        return;
    }
    // The old paragraphs are deleted only now that the exchange has succeeded, and the saved ones
    // take their place.
    while (data->nodes != nullptr)
        delete ZVDLListRemove(data->nodes, data->nodes);
    data->nodes = now;
    ZVFieldSelectRange(this, undo->index, undo->index + length, true);
    undo->length = length;
    ZVFieldSendTextChanged(this);
}

// In a list the caret keys click a line: the one above or below the focus line, a page up or
// down, the first or the last.
static bool MoveListFocus(ZVField *field, uint32_t code, bool extend)
{
    // Lines are numbered from 1, as ZVFieldClickList expects, so a focus of 0 means that no line
    // has the focus.
    uint32_t count = 0, focus = 0;
    for (ZVParagraph *p = field->paragraphs;;)
    {
        count++;
        if (p == field->focuspara)
            focus = count;
        p = p->next_paragraph();
        if (p == field->paragraphs)
            break;
    }
    int32_t line_height = field->fixedheight > 0 ? field->fixedheight : ZVObjectGetLineHeight(field);
    // One line less than fits, so a line of the old view stays in sight: a height of 100 with
    // lines of 20 gives a page of 4.
    int32_t page = line_height > 0 ? (int32_t(ZVFieldGetContentHeight(field)) - line_height) / line_height : 1;
    int32_t target = int32_t(focus == 0 ? 1 : focus);
    switch (code)
    {
    case 23:
    case 33:
        target -= focus == 0 ? 0 : 1;
        break;
    case 28:
    case 34:
        target += focus == 0 ? 0 : 1;
        break;
    case 35:
        target -= page < 1 ? 1 : page;
        break;
    case 36:
        target += page < 1 ? 1 : page;
        break;
    case 37:
        target = 1;
        break;
    case 38:
        target = int32_t(count);
        break;
    // Codes with no meaning in a list change nothing.
    default:
        return false;
    }
    // Steps past either end stop at the first or last line rather than wrapping round.
    target = target < 1 ? 1 : target > int32_t(count) ? int32_t(count) : target;
    // The message goes out only when the click was accepted; a list that does not hilite by itself
    // refuses it. The key counts as used either way.
    if (ZVFieldClickList(field, uint32_t(target), extend, false))
        ZVControlSendMessage(field, "selectionChanged");
    return true;
}

bool ZVFieldMoveCaret(ZVField *field, uint32_t code, bool extend)
{
    if (field->opened == 0 || field->paragraphs == nullptr)
        return false;
    // Lists are dealt with first because their keys move a hilited line, not an insertion point.
    if ((field->flags & kZVFieldFlagListBehavior) != 0)
        return MoveListFocus(field, code, extend);
    ZVFieldEndComposition(field, false);
    int32_t start = 0, end = 0;
    if (!ZVFieldGetSelectedRange(field, start, end))
        start = end = 0;
    // The last place the caret can take, in front of the final paragraph's end unit.
    int32_t last = ZVFieldGetTextLength(field, nullptr) - 1;
    int32_t caret = end;
    bool shift = extend;
    bool vertical = code >= 33 && code <= 36;
    // The column is noted at the first vertical move of a run and forgotten at any other move, so
    // going down through a short line and on to a long one returns to the same column.
    if (!vertical)
        field->rememberedx = kZVFieldNoIndex;
    else if (field->rememberedx == kZVFieldNoIndex)
    {
        int32_t x = 0, y = 0, height = 0;
        CaretPoint(field, caret, x, y, height);
        field->rememberedx = x;
    }
    // Without Shift a selection collapses to its near end for character moves.
    int32_t from = caret;
    if (!shift && start != end && (code == 23 || code == 28))
    {
        int32_t to = code == 23 ? start : end;
        // The anchor can be left alone here, because extending from an empty selection takes the
        // caret as its new anchor.
        ZVFieldSelectRange(field, to, to, true);
        return true;
    }
    // Extending moves the end opposite the anchor: with 3..8 selected and the anchor at 8, the
    // move begins at 3.
    if (shift && start != end)
        from = field->anchor_index == start ? end : start;
    int32_t moved = MoveIndex(field, code, from, last);
    // MoveIndex can step one outside the text, so this keeps the caret in place at either end.
    moved = moved < 0 ? 0 : moved > last ? last : moved;
    if (shift)
    {
        // The anchor stays while the other end moves, even across it. From a caret at 5, moving to
        // 2 selects 2..5, and a later move to 7 selects 5..7.
        int32_t anchor = start == end ? caret : field->anchor_index;
        field->anchor_index = anchor;
        ZVFieldSelectRange(field, moved < anchor ? moved : anchor, moved < anchor ? anchor : moved, true);
    }
    else
    {
        field->anchor_index = moved;
        ZVFieldSelectRange(field, moved, moved, true);
    }
    return true;
}

bool ZVFieldTabKey(ZVField *field, int32_t start, int32_t end, bool shift)
{
    // A script that handles tabKey has dealt with the key, so neither a tab nor a focus change
    // follows.
    if (ZVControlSendMessage(field, "tabKey") == kZVExecStatusNormal)
        return true;
    // Only a field with tab stops of its own takes the tab as text; elsewhere it moves the focus.
    if ((field->flags & kZVFieldFlagHasTabStops) != 0 && (field->flags & kZVFieldFlagLockText) == 0)
    {
        EditWithCString(field, start, end, "\t", true);
        return true;
    }
    ZVCard *card = ZVObjectFindCard(field, 0);
    if (card != nullptr)
    {
        if (shift)
            card->focusprevious(false);
        else
            card->focusnext(false);
    }
    return true;
}

bool ZVFieldKeyDown(ZVField *field, ZVStringRef text, uint32_t key)
{
    if (field->opened == 0 || field->paragraphs == nullptr)
        return false;
    // These keys scroll the field and need no focus; any other key needs it, unless the field is a
    // list or a menu's list.
    bool wheel = key >= 0xff1c && key <= 0xff1f;
    if (!wheel && (field->focuspara == nullptr || ZVFocusedField != field) &&
        (field->state & kZVFieldStateMenuList) == 0 && (field->flags & kZVFieldFlagListBehavior) == 0)
        return false;
    uint16_t modifiers = ZVDisplayQueryModifiers();
    // Picks the column of the table: 0 for no modifier, 1 for Control, 2 for Alt and 3 for both.
    uint32_t index = (modifiers >> 1) & 3;
    bool shift = (modifiers & kZVModifierShift) != 0;
    uint32_t code = 0;
    // The tables have no column for Shift, so this combination is given the paste code directly.
    if (key == kZVKeyInsert && shift)
        code = 15;
    else
        for (const KeyBinding *row = ZVEmacsKeyBindings ? kEmacsBindings : kStandardBindings; row->key != 0; row++)
            if (row->key == key)
            {
                code = row->codes[index];
                break;
            }
    // A modifier combination without a binding is left to others, as its text must not be typed.
    if (code == 0 && index != 0)
        return false;
    if (key == kZVKeyEscape)
        return false;
    // Without a code only real text is of use here; keys from 0xFF00 up are function keys and are
    // not typed.
    if (code == 0 && (text == nullptr || ZVStringGetLength(text) == 0 || key >= 0xFF00))
        return false;
    // Answers true so that the key goes no further. Code 0 is among the refused ones, which stops
    // plain typing as well.
    if ((field->flags & kZVFieldFlagLockText) != 0 && RefusedWhenLocked(code))
        return true;
    ZVFieldEndComposition(field, false);
    int32_t start = 0, end = 0;
    if (!ZVFieldGetSelectedRange(field, start, end))
        start = end = 0;
    int32_t last = ZVFieldGetTextLength(field, nullptr) - 1;
    int32_t caret = end;
    switch (code)
    {
    case 0:
        return ZVFieldTypeText(field, text);
    case 1:
    case 3:
    case 4:
    case 5:
    {
        // With a selection, all four deletion codes remove just that; the move is worked out only
        // for a lone caret.
        if (start == end)
        {
            // Deleting goes by the text's order, also where the caret moves visually.
            int32_t moved = MoveIndex(field, code == 1 ? 24 : code == 3 ? 26 : code == 4 ? 29 : 31, caret, last);
            // At the start of the text a backward move gives -1, which becomes 0, so the range is
            // empty and no edit or undo record is made.
            moved = moved < 0 ? 0 : moved > last ? last : moved;
            // The move may go either way, so the lower index becomes the start: a caret at 5 moved
            // to 4 deletes 4..5.
            start = moved < caret ? moved : caret;
            end = moved < caret ? caret : moved;
        }
        if (start != end)
            EditWithCString(field, start, end, "", false);
        return true;
    }
    case 10:
        ZVControlSendMessage(field, "help");
        return true;
    case 11:
        ZVUndolistUndo();
        return true;
    case 16:
        return ZVFieldTabKey(field, start, end, shift);
    case 17:
    case 18:
    case 19:
    case 20:
    {
        ZVCard *card = ZVObjectFindCard(field, 0);
        if (card != nullptr)
        {
            if (code == 17 || code == 19)
                card->focusnext(code == 17);
            else
                card->focusprevious(code == 18);
        }
        return true;
    }
    case 21:
    case 22:
        // A line end is typed text, so it may extend the current typing record.
        EditWithCString(field, start, end, "\n", true);
        return true;
    case 49:
    case 50:
    case 51:
    case 52:
    {
        // 50 and 51 scroll forward, 49 and 52 back, by 15% of the content; 49 and 50 go up and
        // down, Shift turns them across (and 51 and 52 down); each needs its scrollbar.
        bool vertical = (code <= 50) != shift;
        bool forward = code == 50 || code == 51;
        // Without the scrollbar the key is reported as unused.
        if ((field->flags & (vertical ? kZVFieldFlagVScrollbar : kZVFieldFlagHScrollbar)) == 0)
            return false;
        ZVRectangle content = ZVFieldGetContentRect(field);
        // A content height of 200 gives a step of 30. Very small fields would round down to 0 and
        // not move, hence the minimum of 1.
        int32_t step = int32_t(vertical ? content.height : content.width) * 15 / 100;
        if (step < 1)
            step = 1;
        if (vertical)
            field->vscroll(forward ? step : -step, true);
        else
            field->hscroll(forward ? step : -step, true);
        field->resetscrollbars(true);
        return true;
    }
    case 12:
        ZVFieldCutSelection(field);
        return true;
    case 14:
        ZVFieldCopySelection(field);
        return true;
    case 15:
    {
        // The dispatcher's paste puts text into this field first; without one the field reads
        // the clipboard itself.
        ZVObject *pasted = nullptr;
        if (!ZVTheSelectionClipboardHost.Get().Paste(pasted, false))
            ZVFieldPasteFromClipboard(field);
        return true;
    }
    case 13:
    case 47:
        return true;
    default:
        break;
    }
    // The range of codes that move the caret or a list's focus line. Others that get here count as
    // used and do nothing.
    if (code >= 23 && code <= 46)
        ZVFieldMoveCaret(field, code, shift);
    return true;
}

bool ZVField::keydown(ZVStringRef text, uint32_t key)
{
    if ((state & kZVControlStateBusy) != 0)
        return false;
    // These three skip ZVObject::keydown further down, so their rawKeyDown message is sent here.
    // The key goes as a decimal number: 0xff09 is sent as "65289".
    if (key == kZVKeyTab || key == kZVKeyReturn || key == kZVKeyEnter)
    {
        char code[16];
        snprintf(code, sizeof code, "%d", int(key));
        if (ZVControlSendWithString(this, "rawKeyDown", code) == kZVExecStatusNormal)
            return true;
    }
    // The key's own message comes after rawKeyDown, and a script that handles it keeps the line
    // end out of the text.
    if (key == kZVKeyReturn && ZVControlSendMessage(this, "returnInField") == kZVExecStatusNormal)
        return true;
    if (key == kZVKeyEnter && ZVControlSendMessage(this, "enterInField") == kZVExecStatusNormal)
        return true;
    bool arrow = key >= kZVKeyLeft && key <= kZVKeyDown;
    if (key != kZVKeyTab && key != kZVKeyReturn && key != kZVKeyEnter)
    {
        // Other keys are offered to the general handling first, and the field acts only on what
        // that leaves.
        if (ZVObject::keydown(text, key))
            return true;
        // With ZVTextArrows off the arrow keys are not used by the field at all.
        if (arrow && !ZVTextArrows)
            return false;
    }
    return ZVFieldKeyDown(this, text, key);
}

void ZVField::focusin()
{
    state |= kZVControlStateFocused;
    ZVFocusedField = this;
    // ZVFieldKeyDown refuses keys to an ordinary field without a focus paragraph, so one has to be
    // set here.
    if (focuspara == nullptr)
        focuspara = paragraphs;
    // A list shows the focus on its focus line, hilited unless it toggles; it is not edited.
    if ((flags & kZVFieldFlagListBehavior) != 0)
    {
        // A list of a single paragraph without text has no line worth hiliting.
        bool empty = paragraphs == nullptr ||
                     (paragraphs->next_paragraph() == paragraphs && ZVParagraphGetLength(paragraphs) == 0);
        if ((flags & kZVFieldFlagToggleHilites) == 0 && !empty && focuspara != nullptr &&
            !ZVParagraphIsHilited(focuspara))
        {
            ZVParagraphSetHilited(focuspara, true);
            ZVFieldRedrawAll(this);
        }
        ZVFieldPlaceCaret(this, true, false);
        ZVObjectRedrawBorderIfOpenControl(this, getfocusborderwidth());
        ZVControlSendMessage(this, "focusIn");
        return;
    }
    // The caret is placed where it was, without scrolling: a click that brings the focus finds its
    // place in the text as the field shows it.
    if ((flags & kZVFieldFlagAutoTab) != 0)
        ZVFieldSelectRange(this, 0, ZVFieldGetTextLength(this, nullptr) - 1, true);
    else
        ZVFieldPlaceCaret(this, false, true);
    // Only changes made from now on decide between closeField and exitField when the focus leaves.
    state &= ~kZVFieldStateChanged;
    ZVObjectRedrawBorderIfOpenControl(this, getfocusborderwidth());
    // A rate of 0 (no engine settings) keeps the caret still.
    if (ZVBlinkRate > 0)
        ZVTheDisplayHost.Get().DelayMessage(this, ZVNameLookupCString("internal"), ZVBlinkRate);
    ZVControlSendMessage(this, "openField");
}

void ZVField::timer(ZVNameRef message, ZVParameter *parameters)
{
    // This message serves the tracking of a drop or a pointer selection; the other one,
    // "internal", blinks the caret.
    if (ZVNameIsEqualToCaseless(message, ZVNameLookupCString("internal2")))
    {
        ZVFieldTrackTimer(this);
        return;
    }
    if (!ZVNameIsEqualToCaseless(message, ZVNameLookupCString("internal")))
    {
        ZVControl::timer(message, parameters);
        return;
    }
    // The blinking ends by not asking for the next message, so a late one arriving after the focus
    // has gone does no harm.
    if (opened == 0 || ZVFocusedField != this || (state & kZVControlStateFocused) == 0 || ZVBlinkRate == 0)
        return;
    // While a drop is tracked the caret on show marks the drop place, so it is not toggled; only
    // the next blink is arranged.
    if ((state & kZVFieldStateDropCaret) != 0)
    {
        ZVTheDisplayHost.Get().DelayMessage(this, ZVNameLookupCString("internal"), ZVBlinkRate);
        return;
    }
    // Whether a caret is on show decides the half of the blink: a visible one is hidden, a hidden
    // one is placed again.
    ZVRectangle shown;
    if (ZVFieldGetCaretRect(this, shown))
        ZVFieldHideCaret(this);
    else
        ZVFieldPlaceCaret(this, false, false);
    ZVTheDisplayHost.Get().DelayMessage(this, ZVNameLookupCString("internal"), ZVBlinkRate);
}

void ZVField::focusout()
{
    // Read while the field still has the focus, then used to redraw the border once the focus is
    // gone.
    uint16_t border = getfocusborderwidth();
    // Composed text stays in the field as ordinary text.
    ZVFieldEndComposition(this, false);
    state &= ~kZVControlStateFocused;
    // A list never started the blinking, so it has none to cancel.
    if ((flags & kZVFieldFlagListBehavior) == 0)
        ZVTheDisplayHost.Get().CancelMessage(this, ZVNameLookupCString("internal"));
    ZVFieldHideCaret(this);
    // Another field may already have taken the focus, and its claim must not be wiped out.
    if (ZVFocusedField == this)
        ZVFocusedField = nullptr;
    ZVObjectRedrawBorderIfOpenControl(this, border);
    if ((flags & kZVFieldFlagListBehavior) != 0)
    {
        ZVControlSendMessage(this, "focusOut");
        return;
    }
    // A script learns here whether the text changed since the focus came; the flag is cleared only
    // after the message has been chosen and sent.
    ZVControlSendMessage(this, (state & kZVFieldStateChanged) != 0 ? "closeField" : "exitField");
    state &= ~kZVFieldStateChanged;
}

int32_t ZVFieldIndexAtPoint(ZVField *field, int16_t x, int16_t y)
{
    if (field->opened == 0 || field->paragraphs == nullptr)
        return 0;
    // From here on y is measured from the top of toppara, where the walk begins, or from the first
    // paragraph when there is no toppara.
    int32_t local_y = y - ZVFieldGetTextOriginY(field) - field->topy;
    int32_t local_x = x - ZVFieldGetTextOriginX(field);
    int32_t offset = 0;
    for (ZVParagraph *p = field->toppara != nullptr ? field->toppara : field->paragraphs; p != nullptr;)
    {
        int32_t height = ZVParagraphGetHeight(p, uint16_t(field->fixedheight));
        bool last = p->next_paragraph() == field->paragraphs;
        // The last paragraph takes points below the text as well, so a click under the text still
        // finds an index.
        if (local_y < height || last)
        {
            // The walk may begin further down, so the units of all earlier paragraphs are counted
            // from the first, each with one for its end: after "ab" the next paragraph starts at
            // 3.
            int32_t before = 0;
            for (ZVParagraph *q = field->paragraphs; q != p; q = q->next_paragraph())
                before += int32_t(ZVParagraphGetLength(q)) + 1;
            // Points above or below the paragraph are moved to its first or last row of pixels.
            int32_t inside = local_y < 0 ? 0 : local_y >= height ? height - 1 : local_y;
            return before + ZVParagraphGetIndexAtPoint(p, local_x, inside, uint16_t(field->fixedheight), false);
        }
        local_y -= height;
        offset++;
        p = p->next_paragraph();
    }
    return 0;
}

// ---- Lists --------------------------------------------------------------------------------------

uint32_t ZVFieldLineAtPoint(ZVField *field, int16_t y)
{
    if (field->opened == 0 || field->paragraphs == nullptr)
        return 0;
    int32_t local_y = y - ZVFieldGetTextOriginY(field) - field->topy;
    uint32_t number = 1;
    // Counts the lines in front of toppara, which the walk below skips. Coming round to the first
    // paragraph again means toppara is not in this ring, and the answer is 0 instead of an endless
    // loop.
    for (ZVParagraph *p = field->paragraphs; p != field->toppara && field->toppara != nullptr; p = p->next_paragraph())
    {
        number++;
        if (p->next_paragraph() == field->paragraphs)
            return 0;
    }
    // Unlike ZVFieldIndexAtPoint, a point off the lines is not moved to the nearest one. It gives
    // 0, which ZVFieldClickList refuses.
    if (local_y < 0)
        return 0;
    for (ZVParagraph *p = field->toppara != nullptr ? field->toppara : field->paragraphs;;)
    {
        int32_t height = ZVParagraphGetHeight(p, uint16_t(field->fixedheight));
        if (local_y < height)
            return number;
        local_y -= height;
        p = p->next_paragraph();
        if (p == field->paragraphs)
            return 0;
        number++;
    }
}

bool ZVFieldClickList(ZVField *field, uint32_t line, bool shift, bool control)
{
    if ((field->flags & kZVFieldFlagListBehavior) == 0 || (field->flags & kZVFieldFlagNoAutoHilite) != 0 ||
        field->paragraphs == nullptr || line == 0)
        return false;
    bool multiple = (field->flags & kZVFieldFlagMultipleHilites) != 0;
    // Control toggles a line only where separate hilites are allowed; a field with the toggle flag
    // does so on every click.
    bool toggle = (field->flags & kZVFieldFlagToggleHilites) != 0 ||
                  (control && (field->flags & kZVFieldFlagNoncontiguousHilites) != 0);
    ZVParagraph *clicked = nullptr, *anchor = nullptr;
    uint32_t number = 1, anchor_number = 0;
    // One pass finds both the clicked line and the focus line, along with the number of the
    // latter.
    for (ZVParagraph *p = field->paragraphs;; number++)
    {
        if (number == line)
            clicked = p;
        if (p == field->focuspara)
        {
            anchor = p;
            anchor_number = number;
        }
        p = p->next_paragraph();
        if (p == field->paragraphs)
            break;
    }
    if (clicked == nullptr)
        return false;
    if (shift && multiple && anchor != nullptr && ZVParagraphIsHilited(anchor))
    {
        // Extending: the fixed end is the far end of the hilited run the focus line ends, and
        // the run goes from there to the clicked line, which takes the focus.
        uint32_t run_start = 1, run_end = anchor_number;
        number = 1;
        for (ZVParagraph *p = field->paragraphs;; number++)
        {
            if (ZVParagraphIsHilited(p))
            {
                if (number == run_end + 1)
                    run_end = number;
            }
            else if (number < anchor_number)
                run_start = number + 1;
            p = p->next_paragraph();
            if (p == field->paragraphs)
                break;
        }
        uint32_t fixed = anchor_number == run_start ? run_end : run_start;
        uint32_t low = fixed < line ? fixed : line, high = fixed < line ? line : fixed;
        number = 1;
        for (ZVParagraph *p = field->paragraphs;; number++)
        {
            // Lines outside the new run lose their hilite unless the field allows separate
            // hilites, in which case they are left as they are.
            bool inside = number >= low && number <= high;
            if (inside || !(field->flags & kZVFieldFlagNoncontiguousHilites))
                ZVParagraphSetHilited(p, inside);
            p = p->next_paragraph();
            if (p == field->paragraphs)
                break;
        }
        field->focuspara = clicked;
        // The stored y belongs to the focus line, so it changes whenever focuspara does.
        field->focusy = ZVFieldGetParagraphY(field, clicked);
    }
    else if (toggle && ZVParagraphIsHilited(clicked))
        ZVParagraphSetHilited(clicked, false);
    else
    {
        // Other hilites survive only when the click toggles and several lines may be hilited at
        // once.
        if (!toggle || !multiple)
            ZVFieldUnhiliteAll(field);
        ZVParagraphSetHilited(clicked, true);
        field->focuspara = clicked;
        field->focusy = ZVFieldGetParagraphY(field, clicked);
    }
    ZVFieldRedrawAll(field);
    // The focus frame goes to the line the user is on.
    ZVFieldPlaceCaret(field, true, false);
    return true;
}

void ZVFieldWordAt(ZVField *field, int32_t index, int32_t &r_start, int32_t &r_end)
{
    r_start = r_end = index;
    if (field->paragraphs == nullptr)
        return;
    int32_t local = 0, start = 0;
    ZVParagraph *p = Locate(field, index, local, start);
    int32_t length = int32_t(ZVParagraphGetLength(p));
    // A blank or the paragraph's end belongs to no word, and the range stays empty at the index.
    if (local >= length || IsBlank(p, local))
        return;
    // Searching back from one unit further finds the word's own start even when the index is on
    // its first unit. In "one two", index 4 gives 4..7.
    r_start = start + ZVParagraphPrevWordBoundary(p, local + 1);
    r_end = start + ZVParagraphNextWordBoundary(p, local);
}

ZVStringRef ZVFieldLinkAt(ZVField *field, int32_t index)
{
    if (field->paragraphs == nullptr)
        return nullptr;
    int32_t local = 0, start = 0;
    ZVParagraph *p = Locate(field, index, local, start);
    // The paragraph's end has no character and so no link.
    if (local >= int32_t(ZVParagraphGetLength(p)))
        return nullptr;
    ZVBlock *block = ZVParagraphGetBlockAt(p, local, false, false);
    return block != nullptr ? ZVBlockGetLink(block) : nullptr;
}
