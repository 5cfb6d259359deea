// The engine's environment: a copy of the process environment made on first use, guarded by
// one lock, changed only here. The process environment itself is never written, because
// setenv races with every getenv of other threads (and of libraries).
#include "platform/environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

// Answers lookups, changes and snapshots from a single array of "NAME=value" strings. The calls
// that take a name check it before locking; every public call then holds the lock while it runs
// Load and works on the array. Find and Reserve take no lock themselves and rely on the caller's.
// Texts and blocks are handed out as fresh allocations, so they stay valid when another thread
// later replaces or removes an entry.
extern char **environ;

static pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;
static bool s_loaded = false;
static char **s_entries = nullptr;  // "NAME=value", each malloc'd
static size_t s_count = 0;
static size_t s_capacity = 0;

// Doubles from 32 until the need fits: a 33rd entry takes the capacity to 64. When realloc fails,
// the old array and capacity still stand, so the entries remain usable.
static bool Reserve(size_t needed)
{
    if (needed <= s_capacity)
        return true;
    size_t capacity = s_capacity < 32 ? 32 : s_capacity * 2;
    while (capacity < needed)
        capacity *= 2;
    void *grown = realloc(s_entries, capacity * sizeof(char *));
    if (grown == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    s_entries = static_cast<char **>(grown);
    s_capacity = capacity;
    return true;
}

// Called with the lock held.
static bool Load()
{
    if (s_loaded)
        return true;
    for (char **entry = environ; entry != nullptr && *entry != nullptr; entry++)
    {
        // Find recognises an entry by the "=" after its name, so a string without one could never
        // be looked up.
        if (strchr(*entry, '=') == nullptr)
            continue;
        char *copy = strdup(*entry);
        if (copy == nullptr || !Reserve(s_count + 1))
        {
            free(copy);
            errno = ENOMEM;
            return false;
        }
        s_entries[s_count++] = copy;
    }
    s_loaded = true;
    return true;
}

static bool ValidName(const char *name)
{
    // With "=" allowed, the name "A=B" and value "C" would be stored as "A=B=C" and read back as A
    // holding "B=C".
    return name != nullptr && *name != '\0' && strchr(name, '=') == nullptr;
}

// The index of the variable, or s_count when it is not set.
static size_t Find(const char *name)
{
    size_t length = strlen(name);
    // The "=" test rejects longer names: "PATH" matches the first four characters of "PATHS=x",
    // but an "S" follows. That character is read only after strncmp has matched the full length,
    // so it lies within the entry.
    for (size_t i = 0; i < s_count; i++)
        if (strncmp(s_entries[i], name, length) == 0 && s_entries[i][length] == '=')
            return i;
    return s_count;
}

bool ZVPlatformEnvironmentGet(const char *name, char *&r_value)
{
    if (!ValidName(name))
    {
        errno = EINVAL;
        return false;
    }
    pthread_mutex_lock(&s_lock);
    bool found = false;
    if (Load())
    {
        size_t index = Find(name);
        if (index == s_count)
            errno = ENOENT;
        else
        {
            // Copied under the lock, because a later Set or Unset frees the entry.
            r_value = strdup(s_entries[index] + strlen(name) + 1);
            found = r_value != nullptr;
            if (!found)
                errno = ENOMEM;
        }
    }
    pthread_mutex_unlock(&s_lock);
    return found;
}

bool ZVPlatformEnvironmentSet(const char *name, const char *value)
{
    if (!ValidName(name) || value == nullptr)
    {
        errno = EINVAL;
        return false;
    }
    size_t name_length = strlen(name), value_length = strlen(value);
    // The two extra bytes hold the "=" and the terminator.
    char *entry = static_cast<char *>(malloc(name_length + value_length + 2));
    if (entry == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    memcpy(entry, name, name_length);
    entry[name_length] = '=';
    memcpy(entry + name_length + 1, value, value_length + 1);

    pthread_mutex_lock(&s_lock);
    bool done = false;
    if (Load())
    {
        size_t index = Find(name);
        if (index < s_count)
        {
            // A replaced variable keeps its place in the order.
            free(s_entries[index]);
            s_entries[index] = entry;
            done = true;
        }
        else if (Reserve(s_count + 1))
        {
            s_entries[s_count++] = entry;
            done = true;
        }
    }
    pthread_mutex_unlock(&s_lock);
    // The array owns the entry only once it is stored.
    if (!done)
        free(entry);
    return done;
}

bool ZVPlatformEnvironmentUnset(const char *name)
{
    if (!ValidName(name))
    {
        errno = EINVAL;
        return false;
    }
    pthread_mutex_lock(&s_lock);
    bool done = Load();
    if (done)
    {
        size_t index = Find(name);
        if (index < s_count)
        {
            free(s_entries[index]);
            // Closes the gap in order: removing index 1 of 5 moves three pointers, removing the
            // last moves none.
            memmove(s_entries + index, s_entries + index + 1, (s_count - index - 1) * sizeof(char *));
            s_count--;
        }
    }
    pthread_mutex_unlock(&s_lock);
    return done;
}

bool ZVPlatformEnvironmentCreateBlock(char **&r_block)
{
    pthread_mutex_lock(&s_lock);
    bool done = false;
    if (Load())
    {
        // Pointers first, including the final null, then the texts: "A=1" and "B=22" need three
        // pointers plus 4 and 5 bytes.
        size_t size = (s_count + 1) * sizeof(char *);
        for (size_t i = 0; i < s_count; i++)
            size += strlen(s_entries[i]) + 1;
        char **block = static_cast<char **>(malloc(size));
        if (block == nullptr)
            errno = ENOMEM;
        else
        {
            char *text = reinterpret_cast<char *>(block + s_count + 1);
            for (size_t i = 0; i < s_count; i++)
            {
                size_t length = strlen(s_entries[i]) + 1;
                memcpy(text, s_entries[i], length);
                block[i] = text;
                text += length;
            }
            block[s_count] = nullptr;
            r_block = block;
            done = true;
        }
    }
    pthread_mutex_unlock(&s_lock);
    return done;
}
