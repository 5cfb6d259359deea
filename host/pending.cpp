// Temporary weak definitions of engine functions whose owners have not defined them yet, so
// that everything links meanwhile. Each stub does the simplest sound thing; the owner's strong
// definition replaces it, and the stub is deleted in the same change.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "host/system_externals.h"
#include "host/system_files.h"
#include "host/system_interface.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/module.h"

// ---- script/url.cpp (paths) ----

__attribute__((weak)) bool ZVPathNormalize(ZVStringRef path, ZVStringRef &r_path)
{
    return ZVStringCopy(path, r_path);
}

// ---- script/support.cpp (line endings) ----

__attribute__((weak)) bool ZVTextFromNativeLineEndings(ZVStringRef string, ZVStringRef &r_string)
{
    uint32_t length = ZVStringGetLength(string);
    unichar_t *units;
    if (!ZVMemoryAllocate(size_t(length) * sizeof(unichar_t) + sizeof(unichar_t), units))
        return false;
    uint32_t count = 0;
    for (uint32_t i = 0; i < length; i++)
    {
        unichar_t unit = ZVStringGetCharAtIndex(string, i);
        if (unit == '\r' || unit == '\n')
        {
            unichar_t next = i + 1 < length ? ZVStringGetCharAtIndex(string, i + 1) : 0;
            if ((next == '\r' || next == '\n') && next != unit)
                i += 1;
            unit = '\n';
        }
        units[count++] = unit;
    }
    if (!ZVStringCreateWithChars(units, count, r_string))
    {
        ZVMemoryDeallocate(units);
        return false;
    }
    ZVMemoryDeallocate(units);
    return true;
}

// Text files here end their lines with LF, so writing changes nothing.
__attribute__((weak)) bool ZVTextToNativeLineEndings(ZVStringRef string, ZVStringRef &r_string)
{
    return ZVStringCopy(string, r_string);
}

// ---- script/module_services.cpp (the Filters module) ----

__attribute__((weak)) bool ZVFiltersUrlEncodeData(ZVStringRef text, ZVStringRef &r_encoded)
{
    char_t *bytes;
    uint32_t count;
    if (!ZVStringConvertToNativeBuffer(text, bytes, count))
        return false;
    ZVStringRef encoded;
    if (!ZVStringCreateMutable(count, encoded))
    {
        ZVMemoryDeallocate(bytes);
        return false;
    }
    static const char kHex[] = "0123456789ABCDEF";
    bool done = true;
    for (uint32_t i = 0; done && i < count; i++)
    {
        char_t byte = bytes[i];
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '*' || byte == '-' || byte == '.' || byte == '_')
            done = ZVStringAppendNativeChar(encoded, byte);
        else if (byte == ' ')
            done = ZVStringAppendNativeChar(encoded, '+');
        else if (byte == '\n')
            done = ZVStringAppendNativeChars(encoded, reinterpret_cast<const char_t *>("%0D%0A"), 6);
        else
        {
            char_t escape[3] = {'%', char_t(kHex[byte >> 4]), char_t(kHex[byte & 15])};
            done = ZVStringAppendNativeChars(encoded, escape, 3);
        }
    }
    ZVMemoryDeallocate(bytes);
    if (!done)
    {
        ZVValueRelease(encoded);
        return false;
    }
    return ZVStringCopyAndRelease(encoded, r_encoded);
}
