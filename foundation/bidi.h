// The bidirectional algorithm: an embedding level for every code unit of a UTF-16 paragraph,
// for the layout of mixed left-to-right and right-to-left text, and the first-strong-direction
// scan that decides a paragraph's direction. Rule L1 and the reordering of runs belong to layout.
#pragma once

#include "foundation/types.h"

// 0 left to right, 1 right to left: the first strong class from start at isolate depth 0.
uint8_t ZVStringGetFirstStrongDirection(ZVStringRef string, uint32_t start);
uint8_t ZVBidiGetFirstStrongDirection(const unichar_t *chars, uint32_t count, uint32_t start);

// Whether a left-to-right paragraph of the text could hold a level above 0: false when no unit
// is right to left, an Arabic number or an explicit embedding, override or isolate (native text
// never is), so that every unit is at level 0 without resolving.
bool ZVBidiNeedsLevels(ZVStringRef string);

// Levels of every code unit for paragraph level 0, 1 or -1 (taken from the text). The array is
// the caller's, freed with ZVMemoryDeallocate; false only when memory is exhausted.
bool ZVBidiResolveLevels(ZVStringRef string, int32_t paragraph_level, uint8_t *&r_levels, uint32_t &r_count);
bool ZVBidiResolveLevelsForChars(const unichar_t *chars, uint32_t count, int32_t paragraph_level,
                                 uint8_t *&r_levels, uint32_t &r_count);
