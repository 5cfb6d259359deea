// Appending to a growable array of pairs.
#include "text/pair_array.h"

#include "foundation/memory.h"

// Grows the array by one element and fills it; a count of UINT32_MAX is refused first, since
// adding one would wrap to zero.
bool ZVPairArrayAppend(ZVPairArrayElement *&x_elements, uint32_t &x_count, int32_t first, int32_t second)
{
    if (x_count == UINT32_MAX)
        return false;
    uint32_t count = x_count;
    if (!ZVMemoryResizeArray(count + 1, x_elements, count))
        return false;
    x_elements[count - 1] = ZVPairArrayElement{first, second};
    x_count = count;
    return true;
}
