// The pattern cache's release, through the image layer's cache.
#include "graphics/pattern_cache.h"

ZVWired<ZVPatternCache> ZVThePatternCache("the pattern cache");

void ZVPatternCacheRelease(ZVPatternRef &x_pattern)
{
    if (x_pattern == nullptr)
        return;
    ZVPatternCache &cache = ZVThePatternCache.Get();
    if (!cache.Holds(x_pattern))
        return;
    cache.Drop(x_pattern);
    x_pattern = nullptr;
}
