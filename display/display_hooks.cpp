// The display's hooks into the objects and their defaults.
#include "display/display_hooks.h"

#include <cstddef>
#include <cstring>

namespace
{
void NoTimer(ZVObject *, ZVNameRef, ZVParameter *) {}
ZVRectangle NoRect(ZVObject *) { return {0, 0, 0, 0}; }
void NoApplyRect(ZVObject *, const ZVRectangle &) {}

const ZVDisplayObjectHooks kObjectDefaults = {NoTimer, NoRect, NoApplyRect};
// Starts as the defaults, so a call made before any install meets no null entry.
ZVDisplayObjectHooks s_objects = kObjectDefaults;

// Every entry the table leaves empty takes the default's. Tables are function pointers only.
template <typename T> void Take(T &x_current, const T &defaults, const T *given)
{
    typedef void (*Entry)();
    static_assert(sizeof(T) % sizeof(Entry) == 0, "function pointers only");
    // With 8-byte pointers, the three object hooks are copied at offsets 0, 8 and 16.
    for (size_t offset = 0; offset < sizeof(T); offset += sizeof(Entry))
    {
        Entry entry = nullptr;
        if (given != nullptr)
            memcpy(&entry, reinterpret_cast<const uint8_t *>(given) + offset, sizeof(Entry));
        if (entry == nullptr)
            memcpy(&entry, reinterpret_cast<const uint8_t *>(&defaults) + offset, sizeof(Entry));
        memcpy(reinterpret_cast<uint8_t *>(&x_current) + offset, &entry, sizeof(Entry));
    }
}
} // namespace

// Gaps fill from the defaults, not from the table in force: installing only rect resets timer and
// apply_rect.
void ZVDisplayObjectHooksInstall(const ZVDisplayObjectHooks *hooks) { Take(s_objects, kObjectDefaults, hooks); }

// Refers to the live table, so a later install shows through a reference already held.
const ZVDisplayObjectHooks &ZVDisplayObjectHooksGet() { return s_objects; }
