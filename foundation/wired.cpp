// The loud failure of an interface asked before it is wired.
#include "foundation/wired.h"

#include <cstdio>
#include <cstdlib>

void ZVWiredMissing(const char *name)
{
    fprintf(stderr, "zovalin: %s is not wired\n", name);
    abort();
}
