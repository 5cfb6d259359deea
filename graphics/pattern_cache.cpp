// The pattern cache's table and its defaults (no pattern is resolved).
#include "graphics/pattern_cache.h"

namespace
{
ZVPatternRef DefaultAcquire(uint32_t, ZVObject *) { return nullptr; }
void DefaultRelease(ZVPatternRef) {}
bool DefaultHolds(ZVPatternRef) { return true; }
ZVPatternCacheServices s_services = {DefaultAcquire, DefaultRelease, DefaultHolds};
} // namespace

void ZVPatternCacheServicesInstall(const ZVPatternCacheServices *services)
{
    s_services.acquire = services != nullptr && services->acquire != nullptr ? services->acquire : DefaultAcquire;
    s_services.release = services != nullptr && services->release != nullptr ? services->release : DefaultRelease;
    s_services.holds = services != nullptr && services->holds != nullptr ? services->holds : DefaultHolds;
}

ZVPatternRef ZVPatternCacheAcquire(uint32_t pattern_id, ZVObject *object)
{
    return s_services.acquire(pattern_id, object);
}

void ZVPatternCacheRelease(ZVPatternRef &x_pattern)
{
    if (x_pattern == nullptr || !s_services.holds(x_pattern))
        return;
    s_services.release(x_pattern);
    x_pattern = nullptr;
}
