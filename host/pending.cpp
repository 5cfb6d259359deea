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
