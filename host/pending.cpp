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

// ---- host/services.cpp (environment, time, modules and the other services) ----

__attribute__((weak)) bool ZVWindowsSystemInitialize()
{
    return true;
}

__attribute__((weak)) void ZVWindowsSystemFinalize()
{
}

__attribute__((weak)) double ZVWindowsSystemGetCurrentTime()
{
    return ZVPlatformClockGetWallTime();
}

__attribute__((weak)) bool ZVWindowsSystemGetVersion(ZVStringRef &r_version)
{
    return false;
}

__attribute__((weak)) bool ZVWindowsSystemGetMachine(ZVStringRef &r_machine)
{
    return false;
}

__attribute__((weak)) ZVNameRef ZVWindowsSystemGetProcessor()
{
    return ZVValueRetain(ZVEmptyName);
}

__attribute__((weak)) bool ZVWindowsSystemGetAddress(ZVStringRef &r_address)
{
    return false;
}

__attribute__((weak)) void ZVWindowsSystemAlarm(double seconds)
{
}

__attribute__((weak)) void ZVWindowsSystemSleep(double seconds)
{
    if (seconds > 0)
        ZVPlatformSleep(uint64_t(seconds * 1000.0));
}

__attribute__((weak)) void ZVWindowsSystemSetEnv(ZVStringRef name, ZVStringRef value)
{
    char *name_text;
    if (!ZVSystemPathToCString(name, name_text))
        return;
    char *value_text;
    if (value == nullptr)
        ZVPlatformEnvironmentUnset(name_text);
    else if (ZVSystemPathToCString(value, value_text))
    {
        ZVPlatformEnvironmentSet(name_text, value_text);
        ZVMemoryDeallocate(value_text);
    }
    ZVMemoryDeallocate(name_text);
}

// A missing or empty variable gives false.
__attribute__((weak)) bool ZVWindowsSystemGetEnv(ZVStringRef name, ZVStringRef &r_value)
{
    char *name_text;
    if (!ZVSystemPathToCString(name, name_text))
        return false;
    char *value;
    bool found = ZVPlatformEnvironmentGet(name_text, value);
    ZVMemoryDeallocate(name_text);
    if (!found)
        return false;
    found = value[0] != '\0' && ZVSystemStringFromCString(value, r_value);
    free(value);
    return found;
}

__attribute__((weak)) ZVSystemModuleRef ZVWindowsSystemLoadModule(ZVStringRef path)
{
    char *text;
    if (!ZVSystemPathToCString(path, text))
        return nullptr;
    ZVPlatformModule *module = nullptr;
    if (!ZVPlatformModuleLoad(text, module))
        module = nullptr;
    ZVMemoryDeallocate(text);
    return module;
}

__attribute__((weak)) void *ZVWindowsSystemResolveModuleSymbol(ZVSystemModuleRef module, ZVStringRef name)
{
    char *text;
    if (module == nullptr || !ZVSystemPathToCString(name, text))
        return nullptr;
    void *address = nullptr;
    if (!ZVPlatformModuleFindSymbol(module, text, address))
        address = nullptr;
    ZVMemoryDeallocate(text);
    return address;
}

__attribute__((weak)) void ZVWindowsSystemUnloadModule(ZVSystemModuleRef module)
{
    ZVPlatformModuleUnload(module);
}

__attribute__((weak)) uint32_t ZVWindowsSystemTextConvert(const void *input, uint32_t input_length, void *output,
                                                          uint32_t output_capacity, uint8_t from_charset,
                                                          uint8_t to_charset)
{
    return 0;
}

__attribute__((weak)) bool ZVWindowsSystemTextToUnicode(uint32_t encoding, const void *input, uint32_t input_length,
                                                        void *output, uint32_t &x_output_capacity,
                                                        uint32_t &r_output_length)
{
    r_output_length = 0;
    return false;
}

__attribute__((weak)) void ZVWindowsSystemLaunchDocument(ZVStringRef document)
{
}

__attribute__((weak)) void ZVWindowsSystemLaunchUrl(ZVStringRef url)
{
}

__attribute__((weak)) void ZVWindowsSystemDoAlternateLanguage(ZVStringRef script, ZVStringRef language)
{
}

__attribute__((weak)) bool ZVWindowsSystemListAlternateLanguages(ZVStringRef &r_languages)
{
    return ZVStringCopy(ZVEmptyString, r_languages);
}

__attribute__((weak)) bool ZVWindowsSystemListDNSServers(ZVStringRef &r_servers)
{
    return ZVStringCopy(ZVEmptyString, r_servers);
}

// ---- host/registry.cpp and host/services.cpp (the extension interface) ----

__attribute__((weak)) bool ZVWindowsSystemMCISendString(ZVStringRef command, ZVStringRef &r_result, bool &r_error)
{
    r_error = true;
    return ZVStringCreateWithCString("not supported", r_result);
}

__attribute__((weak)) void ZVWindowsSystemResetTime()
{
}
