// The open-files table and the housekeeping of the processes table. Entries stay in opening
// order; removing one moves the later ones down, so the newest of a name is always the last.
#include "objects/open_tables.h"

#include <new>

#include "foundation/foundation.h"
#include "system/process.h"
#include "system/system_interface.h"

namespace
{
// Holds the array of open files and prunes the process table that the system layer fills.
// Appending may move the array and closing shifts its entries, so an index or entry pointer holds
// only until the next append or close. Process lookups prune first, so their indexes refer to the
// compacted table.
ZVOpenFileEntry *s_entries = nullptr;
uint32_t s_count = 0;
uint32_t s_capacity = 0;

// The table holds at most this many entries: its count is 16 bits wide.
constexpr uint32_t kMaxEntries = 65535;

// All three must be gone; a reader still present means the entry is in use.
bool ProcessHasEnded(const ZVProcessEntry &entry)
{
    return entry.process == nullptr && entry.process_fd < 0 && entry.reader == nullptr;
}

// The child's output has been read to its end (or there is none).
bool OutputIsRead(const ZVProcessEntry &entry) { return entry.input == nullptr || ZVStreamIsAtEnd(entry.input); }
} // namespace

uint32_t ZVOpenFilesCount() { return s_count; }

ZVOpenFileEntry *ZVOpenFilesEntry(uint32_t index) { return index < s_count ? &s_entries[index] : nullptr; }

bool ZVOpenFilesAppend(const ZVOpenFileEntry &entry)
{
    if (s_count == s_capacity)
    {
        if (s_capacity >= kMaxEntries)
            return false;
        // Doubles from 8 up to 32768; the next step would be 65536 and is cut to 65535.
        uint32_t capacity = s_capacity == 0 ? 8 : s_capacity * 2;
        if (capacity > kMaxEntries)
            capacity = kMaxEntries;
        ZVOpenFileEntry *grown = new (std::nothrow) ZVOpenFileEntry[capacity];
        if (grown == nullptr)
            return false;
        // The copies carry over the names and streams, so only the old array is deleted, not what
        // it refers to.
        for (uint32_t i = 0; i < s_count; i++)
            grown[i] = s_entries[i];
        delete[] s_entries;
        s_entries = grown;
        s_capacity = capacity;
    }
    s_entries[s_count++] = entry;
    return true;
}

bool ZVOpenFilesFind(ZVStringRef name, uint32_t &r_index)
{
    return ZVIOTableFindByName(
        s_entries, s_count,
        [name](const ZVOpenFileEntry &entry) { return ZVStringIsEqualTo(entry.name, name, kZVStringOptionCompareExact); },
        r_index);
}

void ZVCloseOpenFile(uint32_t index)
{
    if (index >= s_count)
        return;
    // Refers to the slot itself, so its streams and name must be released before the shift
    // overwrites it.
    ZVOpenFileEntry &entry = s_entries[index];
    if (entry.read_stream != nullptr)
        ZVStreamRelease(entry.read_stream);
    // An entry open for update holds one stream twice; it is released once.
    if (entry.write_stream != nullptr && entry.write_stream != entry.read_stream)
        ZVStreamRelease(entry.write_stream);
    ZVValueRelease(entry.name);
    for (uint32_t i = index + 1; i < s_count; i++)
        s_entries[i - 1] = s_entries[i];
    s_count--;
}

bool ZVCloseOpenFileNamed(ZVStringRef name)
{
    uint32_t index;
    if (!ZVOpenFilesFind(name, index))
        return false;
    ZVCloseOpenFile(index);
    return true;
}

void ZVOpenFilesCloseAll()
{
    // Closing from the end means nothing has to be shifted.
    while (s_count > 0)
        ZVCloseOpenFile(s_count - 1);
    delete[] s_entries;
    s_entries = nullptr;
    s_capacity = 0;
}

void ZVCheckProcesses()
{
    // Polled first, so children that have just ended can be removed in this same pass.
    ZVWindowsSystemCheckProcesses();
    uint16_t kept = 0;
    // Compacts in place: kept never passes i, so no unread entry is overwritten.
    for (uint16_t i = 0; i < ZVProcessCount; i++)
    {
        ZVProcessEntry &entry = ZVProcessTable[i];
        // An ended process with unread output stays, so the rest can still be read.
        if (ProcessHasEnded(entry) && OutputIsRead(entry))
        {
            if (entry.input != nullptr)
                ZVStreamRelease(entry.input);
            if (entry.output != nullptr && entry.output != entry.input)
                ZVStreamRelease(entry.output);
            ZVValueRelease(entry.name);
            continue;
        }
        ZVProcessTable[kept++] = entry;
    }
    ZVProcessCount = kept;
}

bool ZVProcessesFind(ZVNameRef name, uint32_t &r_index)
{
    ZVCheckProcesses();
    // Names are compared by reference, not character by character.
    return ZVIOTableFindByName(
        ZVProcessTable, ZVProcessCount, [name](const ZVProcessEntry &entry) { return entry.name == name; }, r_index);
}
