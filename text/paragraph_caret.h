// Moving a paragraph's caret by a function code of the key bindings: by graphemes and words in
// text order, or, for the arrow keys of a field that moves its caret visually, in the display
// order of a mixed line, from one block into its visual neighbour.
#pragma once

#include <cstdint>

class ZVParagraph;

// Moves the caret by a grapheme or a word (codes 23 to 26 and 28 to 31) and answers 0, or the
// code the field goes on with in the paragraph before (24) or after (29) when the caret cannot
// move inside this one. Codes 23, 25, 28 and 30 go visually when the field says so and the move
// is not forced logical. Moves to the paragraph's ends and by sentences are the field's.
uint32_t ZVParagraphMoveCaret(ZVParagraph *paragraph, uint32_t code, bool force_logical);
uint32_t ZVParagraphMoveCaretVisual(ZVParagraph *paragraph, uint32_t code);
// A space, tab or no-break space at the index.
bool ZVParagraphIsBlankAt(ZVParagraph *paragraph, int32_t index);
