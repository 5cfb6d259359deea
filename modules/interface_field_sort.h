// The Interface module's sort of a field's text (interface_field_sort.cpp): the paragraphs as
// wholes, keeping their styles, or the plain text by a smaller chunk, with the keys and order
// of the sort core (modules/sort.h).
#pragma once

#include <cstdint>

#include "script/text_chunks.h"

class ZVExpression;
class ZVField;
class ZVObject;
struct ZVExecContext;

// Sorts a card's text: by field, line or paragraph the paragraphs themselves with their styles
// (an empty last one stays last), by any other chunk the plain text. False (nothing changed)
// when the sort fails.
bool ZVFieldSort(ZVExecContext &ctxt, ZVField *field, uint32_t card_id, int32_t chunk_type, int32_t direction,
                 int32_t kind, ZVExpression *key);
// "Interface.SortField": error 551 when the object is no field or the sort fails.
void ZVInterfaceExecSortField(ZVExecContext &ctxt, ZVObject *field, uint32_t part, ZVChunkType unit, bool ascending,
                              int32_t type, ZVExpression *key);
