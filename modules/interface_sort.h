// The Interface module's sort of a container's text: the text is cut into lines (or items) at
// the context's delimiter, the pieces are sorted by the sort core (modules/sort.h) with a key
// expression, a direction and a kind, and joined again. A line list that ended with its
// delimiter keeps that delimiter at the end.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"

class ZVExpression;

// Sorts the text's lines (any chunk type but item) or items into a new text. The direction is
// 12 ascending or 13 descending; the kind a sort kind of modules/sort.h. False (nothing made)
// when there is no delimiter or memory runs out.
bool ZVSortText(ZVExecContext &ctxt, ZVStringRef text, int32_t chunk_type, int32_t direction, int32_t kind,
                ZVExpression *key, ZVStringRef &r_sorted);

// "Interface.SortContainer": replaces the text by its sorted form; error 551 when the sort fails.
void ZVInterfaceExecSortContainer(ZVExecContext &ctxt, ZVStringRef &x_text, int32_t chunk_type, bool ascending,
                                  int32_t kind, ZVExpression *key);
