// Field text as the engine's HTML dialect: the writer over the export walk, and the reader, a
// single forward scan that takes the dialect back along with a small set of common tags.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class ZVObject;
class ZVParagraph;
class ZVFieldText;

// The HTML of [start, end) of the ring as native 8-bit bytes; the effective form writes every
// attribute the field would give unset ones. The field may be none.
bool ZVFieldExportHTML(ZVFieldText *field, ZVParagraph *paragraphs, int32_t start, int32_t end, bool effective,
                       ZVDataRef &r_data);
bool ZVFieldExportHTMLOfCard(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, bool effective,
                             ZVDataRef &r_data);
// A new paragraph list, never empty; none only when out of memory. Data is read as bytes, a
// native string as its characters, other strings as UTF-8, names as their string.
ZVParagraph *ZVHTMLImport(ZVObject *owner, ZVValueRef html);
