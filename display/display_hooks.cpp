// The display's hooks into the layers above and their defaults.
#include "display/display_hooks.h"

#include <cstddef>
#include <cstring>

namespace
{
void NoTimer(ZVObject *, ZVNameRef, ZVParameter *) {}
ZVRectangle NoRect(ZVObject *) { return {0, 0, 0, 0}; }
void NoApplyRect(ZVObject *, const ZVRectangle &) {}

const ZVDisplayObjectHooks kObjectDefaults = {NoTimer, NoRect, NoApplyRect};
ZVDisplayObjectHooks s_objects = kObjectDefaults;

ZVWindowRef NoStackWindow(ZVStack *) { return nullptr; }
void IgnoreWindow(ZVWindowRef) {}
bool IgnoreKeyDown(ZVWindowRef, ZVStringRef, uint32_t) { return false; }
void IgnoreKeyUp(ZVWindowRef, ZVStringRef, uint32_t) {}
void IgnoreMove(ZVWindowRef, ZVPoint) {}
void IgnoreButton(ZVWindowRef, uint16_t) {}
void IgnoreIconify(ZVWindowRef, bool) {}
void IgnoreStack(ZVStack *) {}
void IgnoreScroll(ZVStack *, uint32_t) {}
void IgnoreExpose(ZVStack *, const ZVRectangle &) {}
bool CanAbort(ZVStack *) { return false; }
void NoStackWindows(void (*)(ZVWindowRef, void *), void *) {}
void IgnoreNotify(const char *, const double *, uint32_t) {}
void IgnoreNotifyWithValue(const char *, ZVValueRef) {}
void IgnoreCursors(ZVCursor *const *, uint32_t) {}

const ZVDisplayStackHooks kStackDefaults = {
    NoStackWindow, IgnoreWindow,   IgnoreWindow,   IgnoreWindow,   IgnoreKeyDown,  IgnoreKeyUp,
    IgnoreMove,    IgnoreWindow,   IgnoreWindow,   IgnoreButton,   IgnoreButton,   IgnoreButton,
    IgnoreButton,  IgnoreWindow,   IgnoreIconify,  IgnoreStack,    IgnoreScroll,   IgnoreExpose,
    CanAbort,      NoStackWindows, IgnoreNotify,   IgnoreNotifyWithValue, IgnoreCursors,
};
ZVDisplayStackHooks s_stacks = kStackDefaults;

void NoPress() {}
void NoDragEnter(ZVWindowRef, ZVPasteboard *) {}
uint32_t NoDragMove(ZVWindowRef, ZVPoint, uint16_t) { return 0; }
uint32_t NoDrop(ZVWindowRef) { return 0; }
void NoComposition(ZVWindowRef, ZVStringRef, int32_t) {}

const ZVDisplayDragHooks kDragDefaults = {NoPress,      IgnoreWindow, NoDragEnter, NoDragMove,
                                          IgnoreWindow, NoDrop,       NoComposition};
ZVDisplayDragHooks s_drag = kDragDefaults;

// Every entry the table leaves empty takes the default's. Tables are function pointers only.
template <typename T> void Take(T &x_current, const T &defaults, const T *given)
{
    typedef void (*Entry)();
    static_assert(sizeof(T) % sizeof(Entry) == 0, "function pointers only");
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

void ZVDisplayObjectHooksInstall(const ZVDisplayObjectHooks *hooks) { Take(s_objects, kObjectDefaults, hooks); }

const ZVDisplayObjectHooks &ZVDisplayObjectHooksGet() { return s_objects; }

void ZVDisplayStackHooksInstall(const ZVDisplayStackHooks *hooks) { Take(s_stacks, kStackDefaults, hooks); }

const ZVDisplayStackHooks &ZVDisplayStackHooksGet() { return s_stacks; }

void ZVDisplayDragHooksInstall(const ZVDisplayDragHooks *hooks) { Take(s_drag, kDragDefaults, hooks); }

const ZVDisplayDragHooks &ZVDisplayDragHooksGet() { return s_drag; }
