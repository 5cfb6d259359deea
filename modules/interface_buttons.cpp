// The Interface module's commands on the menu lines of buttons: enable and disable put or take
// the "(" before a line, hilite and unhilite turn its mark letter after the "!" ("n" to "c", "u"
// to "r" and back); and select of a button's text or of a piece of it. This file declares the
// routines itself: the button's header and the statements' headers name the modifier keys apart.
#include "controls/button/button.h"
#include "foundation/foundation.h"
#include "objects/property_table.h"
#include "script/chunk_eval.h"
#include "script/exec_context.h"

void ZVInterfaceExecSelectAllTextOfField(ZVExecContext &ctxt, ZVObject *field, uint32_t part);
void ZVInterfaceExecEnableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecDisableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecHiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecUnhiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecSelectAllTextOfButton(ZVExecContext &ctxt, ZVObject *button, uint32_t part);
void ZVInterfaceExecSelectTextOfButton(ZVExecContext &ctxt, uint32_t preposition, ZVObjectChunk &chunk);

namespace
{

const uint32_t kPropertyText = 565;
const uint32_t kPropertyMenuHistory = 475;
const int32_t kErrorNotOpen = 93;

} // namespace

namespace
{

// The button's text with the menu line that holds the chunk's start changed by the edit, which
// answers false when it leaves the line alone. The line is [start, end) of the text.
template <typename Edit> void EditMenuLine(ZVExecContext &ctxt, ZVObjectChunk &chunk, Edit edit)
{
    ZVButton *button = ZVObjectAsButton(chunk.object);
    ZVStringRef text = button != nullptr ? button->text : nullptr;
    if (text == nullptr)
        return;
    uint32_t length = ZVStringGetLength(text);
    uint32_t at = chunk.mark.start < 0 ? 0 : uint32_t(chunk.mark.start);
    // A line past the last one marks the end of the text: there is no line to change.
    if (at >= length)
        return;
    uint32_t start = 0, end = length, found = 0;
    if (at > 0 && ZVStringLastIndexOfChar(text, '\n', at, kZVStringOptionCompareExact, found))
        start = found + 1;
    if (ZVStringFirstIndexOfChar(text, '\n', at, kZVStringOptionCompareExact, found))
        end = found;
    ZVStringRef edited = nullptr;
    if (!ZVStringMutableCopy(text, edited))
        return;
    if (edit(edited, start, end))
        ZVObjectSetPropertyString(button, ctxt, kPropertyText, edited);
    ZVValueRelease(edited);
}

// The position of the line's mark letter: after an optional "(" and the "!" marker.
bool MarkLetterAt(ZVStringRef text, uint32_t start, uint32_t end, uint32_t &r_at)
{
    uint32_t at = start;
    if (at < end && ZVStringGetCharAtIndex(text, at) == '(')
        at++;
    if (at + 1 >= end || ZVStringGetCharAtIndex(text, at) != '!')
        return false;
    r_at = at + 1;
    return true;
}

// Changes the mark letter from one of the pair to the other.
void SwapMarkLetter(ZVExecContext &ctxt, ZVObjectChunk &chunk, unichar_t from1, unichar_t to1, unichar_t from2,
                    unichar_t to2)
{
    EditMenuLine(ctxt, chunk, [&](ZVStringRef text, uint32_t start, uint32_t end) {
        uint32_t at = 0;
        if (!MarkLetterAt(text, start, end, at))
            return false;
        unichar_t letter = ZVStringGetCharAtIndex(text, at);
        unichar_t to = letter == from1 ? to1 : letter == from2 ? to2 : 0;
        return to != 0 && ZVStringReplaceRangeWithChars(text, at, 1, &to, 1);
    });
}

} // namespace

void ZVInterfaceExecEnableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk)
{
    EditMenuLine(ctxt, chunk, [](ZVStringRef text, uint32_t start, uint32_t end) {
        return start < end && ZVStringGetCharAtIndex(text, start) == '(' && ZVStringRemoveRange(text, start, 1);
    });
}

void ZVInterfaceExecDisableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk)
{
    EditMenuLine(ctxt, chunk, [](ZVStringRef text, uint32_t start, uint32_t end) {
        return (start == end || ZVStringGetCharAtIndex(text, start) != '(') &&
               ZVStringInsertNativeChar(text, start, '(');
    });
}

void ZVInterfaceExecHiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk)
{
    SwapMarkLetter(ctxt, chunk, 'n', 'c', 'u', 'r');
}

void ZVInterfaceExecUnhiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk)
{
    SwapMarkLetter(ctxt, chunk, 'c', 'n', 'r', 'u');
}

// ---- Selection of a button's text ---------------------------------------------------------------

void ZVInterfaceExecSelectAllTextOfButton(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    ZVButton *button = ZVObjectAsButton(object);
    if (button == nullptr)
        return;
    if (button->opened == 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNotOpen);
        return;
    }
    if (button->combofield != nullptr)
        ZVInterfaceExecSelectAllTextOfField(ctxt, button->combofield, part);
    else if (!ZVStringIsEmpty(button->text))
        ZVButtonSetMenuHistory(button, 1);
}

void ZVInterfaceExecSelectTextOfButton(ZVExecContext &ctxt, uint32_t, ZVObjectChunk &chunk)
{
    ZVButton *button = ZVObjectAsButton(chunk.object);
    if (button == nullptr)
        return;
    if (button->opened == 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNotOpen);
        return;
    }
    // The number of the line that holds the start of the range.
    ZVStringRef text = button->text != nullptr ? button->text : ZVEmptyString;
    uint32_t length = ZVStringGetLength(text);
    uint32_t at = chunk.mark.start < 0 ? 0 : uint32_t(chunk.mark.start);
    uint32_t line = 1 + ZVStringSubstringContainsChar(text, 0, at < length ? at : length, '\n', kZVStringOptionCompareExact);
    ZVObjectSetPropertyUInt32(button, ctxt, kPropertyMenuHistory, line);
}
