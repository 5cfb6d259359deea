// The fields of the engine's last click, the pointer and the last find, and the ranges of a
// field's text that the text functions name: the click and mouse functions read the text at the
// recorded point (a character, the word there, or its line), the found functions the found
// range, the selected functions the selection (a list's hilited lines too). A function names no
// text of a field it does not point at.
#include "text/field_function_ranges.h"

#include "script/chunk.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "text/field.h"
#include "text/field_settings.h"
#include "text/paragraph.h"

// Turns a text function's number into a start and end index in a field's text. The field finders
// pass an object recorded by the engine through one test: a field, open, with paragraphs.
// gettextrangeoffunction compares its own field with the finder its function needs, takes the
// point, find or selection, and then widens the range to a word or to whole paragraphs. A field
// that is not the one meant still gets a valid answer, the empty range 0..0; only a closed field
// gets false.
ZVField *ZVFieldIfOpen(ZVObject *object)
{
    ZVField *field = ZVObjectAsField(object);
    return field != nullptr && field->opened > 0 && field->paragraphs != nullptr ? field : nullptr;
}

ZVField *ZVFieldClicked() { return ZVFieldIfOpen(ZVClickField); }

ZVField *ZVFieldUnderMouse()
{
    ZVCard *card = ZVMouseStack != nullptr ? ZVMouseStack->curcard : nullptr;
    return card != nullptr ? ZVFieldIfOpen(ZVCardFirstReferencedControl(card)) : nullptr;
}

ZVField *ZVFieldFound() { return ZVFieldIfOpen(ZVFoundField); }

// When this answers false the two results are left untouched, so callers set them to 0 beforehand.
bool ZVFieldFoundRange(ZVField *field, int32_t &r_start, int32_t &r_end)
{
    if (field == nullptr || field->foundlength <= 0)
        return false;
    r_start = field->foundoffset;
    r_end = field->foundoffset + field->foundlength;
    return true;
}

bool ZVFieldIsList(ZVField *field) { return (field->flags & kZVFieldFlagListBehavior) != 0; }

// ZVFieldFindParagraph changes the index passed to an index inside its paragraph, so subtracting
// that gives the paragraph's start. With paragraphs "ab" and "cd", 1..4 becomes 0..5.
void ZVFieldLineRange(ZVField *field, int32_t &x_start, int32_t &x_end)
{
    int32_t first = x_start, unused = x_start;
    ZVFieldFindParagraph(field->paragraphs, first, unused, nullptr);
    // The end is exclusive, so the last unit inside the range picks the paragraph. Otherwise 1..3
    // over "ab" and "cd" would take in "cd" too.
    int32_t last = x_end > x_start ? x_end - 1 : x_start;
    int32_t local = last;
    unused = last;
    ZVParagraph *paragraph = ZVFieldFindParagraph(field->paragraphs, local, unused, nullptr);
    x_start -= first;
    x_end = last - local + (paragraph != nullptr ? int32_t(ZVParagraphGetLength(paragraph)) : 0);
}

bool ZVField::gettextrangeoffunction(uint32_t function, int32_t &r_start, int32_t &r_end)
{
    ZVField *field = ZVFieldIfOpen(this);
    if (field == nullptr)
        return false;
    int32_t length = ZVFieldGetTextLength(field, field->paragraphs);
    int32_t start = 0, end = 0;
    bool found = false, line = false;
    switch (function)
    {
    case kZVChunkFunctionClickCharChunk:
    case kZVChunkFunctionMouseCharChunk:
    case kZVChunkFunctionClickChunk:
    case kZVChunkFunctionClickText:
    case kZVChunkFunctionMouseChunk:
    case kZVChunkFunctionMouseText:
    case kZVChunkFunctionClickLine:
    case kZVChunkFunctionMouseLine: {
        bool click = function == kZVChunkFunctionClickCharChunk || function == kZVChunkFunctionClickChunk ||
                     function == kZVChunkFunctionClickText || function == kZVChunkFunctionClickLine;
        if (click ? field != ZVFieldClicked() : field != ZVFieldUnderMouse())
            break;
        int32_t index = click ? ZVFieldIndexAtPoint(field, ZVClickX, ZVClickY)
                              : ZVFieldIndexAtPoint(field, ZVMouseX, ZVMouseY);
        start = end = index;
        found = true;
        // At the end of the text there is no character to name, and the range stays empty at the
        // index.
        if (function == kZVChunkFunctionClickCharChunk || function == kZVChunkFunctionMouseCharChunk)
            end = index < length ? index + 1 : index;
        else if (function == kZVChunkFunctionClickLine || function == kZVChunkFunctionMouseLine)
            line = true;
        else
            ZVFieldWordAt(field, index, start, end);
        break;
    }
    case kZVChunkFunctionFoundChunk:
    case kZVChunkFunctionFoundText:
    case kZVChunkFunctionFoundLine:
        found = field == ZVFieldFound() && ZVFieldFoundRange(field, start, end);
        line = function == kZVChunkFunctionFoundLine;
        break;
    case kZVChunkFunctionSelectedChunk:
    case kZVChunkFunctionSelectedText:
    case kZVChunkFunctionSelectedLine:
        found = (field == ZVFocusedField || ZVFieldIsList(field)) && ZVFieldGetSelectedRange(field, start, end);
        line = function == kZVChunkFunctionSelectedLine;
        break;
    default:
        // Any other function number stands for the whole text.
        start = 0;
        end = length;
        found = true;
        break;
    }
    if (!found)
        start = end = 0;
    else if (line)
        ZVFieldLineRange(field, start, end);
    // A recorded range can outlast the text it was taken from, so both ends are brought into
    // 0..length and the end is never before the start: 8..12 in a text of 10 becomes 8..10.
    r_start = start < 0 ? 0 : start > length ? length : start;
    r_end = end < r_start ? r_start : end > length ? length : end;
    return true;
}
