// Engine utilities: numbers, random numbers and geometry.
#pragma once

#include "foundation/types.h"
#include "script/exec_value.h"

// Reads "x,y" pairs from the text into the points (grown one at a time with ZVMemoryResizeArray;
// on entry the count is the capacity, on return the number of points). A pair that fails, and
// a blank line between pairs, add the separator point (-32768, -32768) and make the answer false.
bool ZVPointsParse(ZVPoint *&x_points, uint32_t &x_count, ZVStringRef text);
