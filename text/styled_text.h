// Styled text as nested arrays: one element per paragraph with its style, metadata and runs,
// each run with its text, metadata and character style. Also the text forms of the textStyle
// word and of the text alignment that those arrays use.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "text/font.h"

class ZVObject;
class ZVParagraph;
class ZVFieldText;
struct ZVExecContext;

// The array of [start, end) of the ring; the formatted form ends every wrapped line's run
// with a vertical tab, the effective form writes the values unset attributes take.
bool ZVFieldExportStyledArray(ZVFieldText *field, ZVParagraph *paragraphs, int32_t start, int32_t end, bool formatted,
                              bool effective, ZVArrayRef &r_array);
bool ZVFieldExportStyledArrayOfCard(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, bool formatted,
                                    bool effective, ZVArrayRef &r_array);
// None when the array's keys are not exactly 1 to its count (or out of memory). Entries that
// cannot be read are skipped; a textStyle that does not parse adds its error to the context
// when one is given.
ZVParagraph *ZVParagraphsFromStyledArray(ZVObject *owner, ZVArrayRef array, ZVExecContext *context = nullptr);

bool ZVTextStyleFormatList(ZVTextStyle style, ZVStringRef &r_text);
// An item that matches nothing adds execution error 346 (when a context is given) and ends the
// parse with what was built so far.
bool ZVTextStyleParseList(ZVExecContext *context, ZVStringRef text, ZVTextStyle &x_style);
const char *ZVTextAlignFormat(uint32_t alignment);
