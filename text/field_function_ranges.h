// The fields the engine's record of clicks, the mouse and finds points at, and the range of a
// field's text that the text functions name ("the clickChunk", "the foundLine", "the
// selectedText"). A field's text is its current card's, indexed in code units with one unit per
// paragraph end.
#pragma once

#include <cstdint>

class ZVObject;
class ZVField;

// The field, when the object is a field that is open.
ZVField *ZVFieldIfOpen(ZVObject *object);
// The open field pressed last, the one under the pointer on the mouse stack's current card, and
// the one of the last find; none when there is none.
ZVField *ZVFieldClicked();
ZVField *ZVFieldUnderMouse();
ZVField *ZVFieldFound();
// The found range of the field; false when it has none.
bool ZVFieldFoundRange(ZVField *field, int32_t &r_start, int32_t &r_end);
// Whether the field is a list, whose selection is its hilited lines, focused or not.
bool ZVFieldIsList(ZVField *field);
// Widens start..end to the paragraphs that hold it, without the last one's line end.
void ZVFieldLineRange(ZVField *field, int32_t &x_start, int32_t &x_end);
