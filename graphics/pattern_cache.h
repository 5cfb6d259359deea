// The pattern cache as objects use it: a pattern id (an image id) resolved relative to an
// object gives a counted cache entry, held while the object is open. The image layer fills the
// table when it starts; until then no pattern can be resolved.
#pragma once

#include <cstdint>

class ZVObject;
struct ZVImagePattern;
typedef ZVImagePattern *ZVPatternRef;

struct ZVPatternCacheServices
{
    // Finds or builds the pattern of the image id relative to the object and counts one use.
    ZVPatternRef (*acquire)(uint32_t pattern_id, ZVObject *object);
    // Drops one use of the entry holding the pattern; the entry goes at zero.
    void (*release)(ZVPatternRef pattern);
    // Whether an entry holds the pattern; none: every pattern counts as held.
    bool (*holds)(ZVPatternRef pattern);
};

void ZVPatternCacheServicesInstall(const ZVPatternCacheServices *services);

ZVPatternRef ZVPatternCacheAcquire(uint32_t pattern_id, ZVObject *object);
// Drops one use and clears the handle; nothing for none or a pattern no entry holds.
void ZVPatternCacheRelease(ZVPatternRef &x_pattern);
