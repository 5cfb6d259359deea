// The pattern cache as objects use it: a pattern id (an image id) resolved relative to an
// object gives a counted cache entry, held while the object is open. The image layer keeps the
// cache (images/image_pattern.h).
#pragma once

#include <cstdint>

#include "foundation/wired.h"

class ZVObject;
struct ZVImagePattern;
typedef ZVImagePattern *ZVPatternRef;

class ZVPatternCache
{
public:
    // Finds or builds the pattern of the image id relative to the object and counts one use;
    // none when the id names neither an image nor a built-in pattern.
    virtual ZVPatternRef Acquire(uint32_t pattern_id, ZVObject *object) = 0;
    // Drops one use of the entry holding the pattern; the entry goes at zero.
    virtual void Drop(ZVPatternRef pattern) = 0;
    // Whether an entry holds the pattern.
    virtual bool Holds(ZVPatternRef pattern) = 0;

protected:
    ~ZVPatternCache() = default;
};
extern ZVWired<ZVPatternCache> ZVThePatternCache;

// Drops one use and clears the handle; nothing for none or a pattern no entry holds.
void ZVPatternCacheRelease(ZVPatternRef &x_pattern);
