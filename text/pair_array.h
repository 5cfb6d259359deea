// A growable array of pairs of numbers, one element appended at a time; the field's pages and
// flagged ranges are collected with it.
#pragma once

#include <cstdint>

struct ZVPairArrayElement
{
    int32_t first;
    int32_t second;
};

// Grows the array (of ZVMemoryResizeArray, count elements) by one element holding the pair;
// false, with the array and count unchanged, when memory is exhausted.
bool ZVPairArrayAppend(ZVPairArrayElement *&x_elements, uint32_t &x_count, int32_t first, int32_t second);
