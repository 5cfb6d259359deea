// Caret movement inside a paragraph. Logical moves step over graphemes, and over a word with
// the white space before it (back) or after it (forward). A visual move goes the way the arrow
// points on the screen: inside a block that is forward or back in the text by the block's
// direction, and at the block's edge on that side one character into the block the line shows
// next to it. The affinity records which block an index between two blocks belongs to, so that
// the caret is drawn at the edge it came to.
#include "text/paragraph_caret.h"

#include "foundation/foundation.h"
#include "text/block_layout.h"
#include "text/field_settings.h"
#include "text/paragraph_layout.h"

bool ZVParagraphIsBlankAt(ZVParagraph *p, int32_t index)
{
    if (p->text == nullptr || index < 0 || uint32_t(index) >= ZVStringGetLength(p->text))
        return false;
    unichar_t c = ZVStringGetCharAtIndex(p->text, uint32_t(index));
    return c == ' ' || c == '\t' || c == 0xA0;
}

namespace
{

bool IsBlank(ZVParagraph *p, int32_t index) { return ZVParagraphIsBlankAt(p, index); }

// Back over the previous character and the white space before it, to the start of the word.
int32_t WordLeft(ZVParagraph *p, int32_t i)
{
    i = ZVParagraphPrevGrapheme(p, i);
    while (i > 0 && IsBlank(p, i))
        i = ZVParagraphPrevGrapheme(p, i);
    return IsBlank(p, i) ? i : ZVParagraphPrevWordBoundary(p, i + 1);
}

// Over the next character and the white space after it, to the end of the word.
int32_t WordRight(ZVParagraph *p, int32_t i)
{
    int32_t length = int32_t(ZVParagraphGetLength(p));
    i = ZVParagraphNextGrapheme(p, i);
    while (i < length && IsBlank(p, i))
        i = ZVParagraphNextGrapheme(p, i);
    return i < length ? ZVParagraphNextWordBoundary(p, i) : i;
}

bool CaretBlockIsRightToLeft(ZVParagraph *p)
{
    ZVBlock *block = ZVParagraphGetBlockAt(p, p->caret, false, true);
    return block != nullptr && block->right_to_left();
}

} // namespace

uint32_t ZVParagraphMoveCaret(ZVParagraph *paragraph, uint32_t code, bool force_logical)
{
    if (!force_logical && ZVParagraphGetFieldSettings(paragraph).visual_caret)
        return ZVParagraphMoveCaretVisual(paragraph, code);
    // The arrow keys go back (23, 25) or forward (28, 30) in the text.
    if (code == 23 || code == 25 || code == 28 || code == 30)
    {
        bool back = code == 23 || code == 25;
        paragraph->movement = back != CaretBlockIsRightToLeft(paragraph) ? 1 : 0;
        code++;
    }
    int32_t caret = paragraph->caret;
    int32_t length = int32_t(ZVParagraphGetLength(paragraph));
    switch (code)
    {
    case 24:
    case 26:
        if (caret <= 0)
            return 24;
        paragraph->affinity = 0;
        paragraph->caret = code == 24 ? ZVParagraphPrevGrapheme(paragraph, caret) : WordLeft(paragraph, caret);
        return 0;
    case 29:
    case 31:
        if (caret >= length)
            return 29;
        paragraph->affinity = 1;
        paragraph->caret = code == 29 ? ZVParagraphNextGrapheme(paragraph, caret) : WordRight(paragraph, caret);
        return 0;
    default:
        return 0;
    }
}

uint32_t ZVParagraphMoveCaretVisual(ZVParagraph *paragraph, uint32_t code)
{
    bool back = code == 23 || code == 25;
    if (!back && code != 28 && code != 30)
        return ZVParagraphMoveCaret(paragraph, code, true);
    paragraph->movement = back ? 1 : 0;
    ZVBlock *block = ZVParagraphGetBlockAt(paragraph, paragraph->caret, false, true);
    bool right_to_left = block != nullptr && block->right_to_left();
    if ((code == 23 || code == 28) && block != nullptr)
    {
        // The block's visual edge on the side the caret moves to: the left is a left-to-right
        // block's start and a right-to-left block's end.
        int32_t edge = back != right_to_left ? block->start : block->start + block->length;
        ZVBlock *next = nullptr;
        if (paragraph->caret == edge)
            next = back ? ZVBlockPrevVisual(block) : ZVBlockNextVisual(block);
        if (next != nullptr && next->length > 0)
        {
            // One character in from the neighbour's near edge, which is its end when it runs
            // the way the caret moves.
            bool from_end = back != next->right_to_left();
            paragraph->affinity = from_end ? 1 : 0;
            paragraph->caret = from_end ? ZVParagraphPrevGrapheme(paragraph, next->start + next->length)
                                        : ZVParagraphNextGrapheme(paragraph, next->start);
            return 0;
        }
    }
    // Inside the block the screen's direction is the text's, or its reverse in a right-to-left
    // block; word moves go by the caret's block at its edges too.
    bool forward = back == right_to_left;
    uint32_t logical = code == 23 || code == 28 ? (forward ? 29 : 24) : (forward ? 31 : 26);
    return ZVParagraphMoveCaret(paragraph, logical, true);
}
