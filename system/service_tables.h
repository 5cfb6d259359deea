// The merging of services tables that several layers fill in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies the layer's entries into a services table, but only where the table still holds its
// default: an entry another layer (or a test) installed first stays. Tables are function
// pointers only.
template <typename T> void ZVServicesTakeFreeEntries(T &x_current, const T &defaults, const T &mine)
{
    typedef void (*Entry)();
    static_assert(sizeof(T) % sizeof(Entry) == 0, "function pointers only");
    uint8_t *current = reinterpret_cast<uint8_t *>(&x_current);
    const uint8_t *fallback = reinterpret_cast<const uint8_t *>(&defaults);
    const uint8_t *given = reinterpret_cast<const uint8_t *>(&mine);
    for (size_t offset = 0; offset < sizeof(T); offset += sizeof(Entry))
    {
        Entry now, old, entry;
        memcpy(&now, current + offset, sizeof(Entry));
        memcpy(&old, fallback + offset, sizeof(Entry));
        memcpy(&entry, given + offset, sizeof(Entry));
        if (entry != nullptr && now == old)
            memcpy(current + offset, &entry, sizeof(Entry));
    }
}

// Installs a layer's services table over the current one: each entry the layer gives replaces
// the current entry, each it leaves null takes the default back; no table at all restores the
// defaults. Tables are function pointers only.
template <typename T> void ZVServicesInstallOrDefault(T &x_current, const T *given, const T &defaults)
{
    typedef void (*Entry)();
    static_assert(sizeof(T) % sizeof(Entry) == 0, "function pointers only");
    x_current = defaults;
    if (given == nullptr)
        return;
    uint8_t *current = reinterpret_cast<uint8_t *>(&x_current);
    const uint8_t *mine = reinterpret_cast<const uint8_t *>(given);
    for (size_t offset = 0; offset < sizeof(T); offset += sizeof(Entry))
    {
        Entry entry;
        memcpy(&entry, mine + offset, sizeof(Entry));
        if (entry != nullptr)
            memcpy(current + offset, &entry, sizeof(Entry));
    }
}
