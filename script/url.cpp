// Paths, code modules by name, and the loading and storing of URLs.
#include "script/url.h"

#include <cstring>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "system/system.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/utilities.h"
#include "script/variable.h"

// ---- Paths ------------------------------------------------------------------------------------

static bool UnitsMatch(const unichar_t *units, uint32_t length, uint32_t at, const char *pattern)
{
    uint32_t n = uint32_t(strlen(pattern));
    if (length - at < n)
        return false;
    for (uint32_t i = 0; i < n; i++)
        if (units[at + i] != unichar_t(pattern[i]))
            return false;
    return true;
}

bool ZVPathNormalize(ZVStringRef path, ZVStringRef &r_path)
{
    uint32_t length = ZVStringGetLength(path);
    unichar_t *units;
    if (!ZVMemoryAllocate(size_t(length) * sizeof(unichar_t) + sizeof(unichar_t), units))
        return false;
    ZVStringGetChars(path, 0, length, units);
    uint32_t p = 0;
    while (p < length)
    {
        if (UnitsMatch(units, length, p, "/../"))
        {
            if (p == 0)
            {
                memmove(units, units + 3, (length - 3) * sizeof(unichar_t));
                length -= 3;
                continue;
            }
            uint32_t q = p;
            while (q > 0 && units[q - 1] != '/')
                q--;
            if (q == 0)
            {
                // No earlier "/": everything up to and including the "/../" goes.
                memmove(units, units + p + 4, (length - p - 4) * sizeof(unichar_t));
                length -= p + 4;
                p = 0;
                continue;
            }
            // Keep the "/" before the component and drop the component with the "/../" after it:
            // taking back the first component of "/a/../b" must not leave a leading "//", which
            // would name a network path.
            q -= 1;
            memmove(units + q + 1, units + p + 4, (length - p - 4) * sizeof(unichar_t));
            length -= p + 3 - q;
            p = q;
            continue;
        }
        if (UnitsMatch(units, length, p, "/./"))
        {
            memmove(units + p, units + p + 2, (length - p - 2) * sizeof(unichar_t));
            length -= 2;
            continue;
        }
        if (p > 0 && UnitsMatch(units, length, p, "//"))
        {
            memmove(units + p, units + p + 1, (length - p - 1) * sizeof(unichar_t));
            length -= 1;
            continue;
        }
        p++;
    }
    bool made = ZVStringCreateWithChars(units, length, r_path);
    ZVMemoryDeallocate(units);
    return made;
}

// ---- Code modules -----------------------------------------------------------------------------

ZVSystemModuleRef ZVModuleLoadByName(ZVStringRef name)
{
    ZVStringRef path = nullptr;
    if (!ZVDispatchMapLibraryName(name, path))
        path = ZVValueRetain(name);
    ZVSystemModuleRef module = ZVSystemLoadModule(path);
    if (module == nullptr && ZVStringGetLength(path) > 0 && ZVStringGetCharAtIndex(path, 0) != '/' &&
        ZVEngineExecutablePath != nullptr)
    {
        uint32_t folder = ZVStringGetLength(ZVEngineExecutablePath);
        uint32_t slash = folder;
        while (slash > 0 && ZVStringGetCharAtIndex(ZVEngineExecutablePath, slash - 1) != '/')
            slash--;
        if (slash > 0)
            folder = slash - 1;
        ZVStringRef relative;
        ZVRange range = ZVRangeMake(0, folder);
        if (ZVStringFormat(relative, "%*@/%@", &range, ZVEngineExecutablePath, path))
        {
            module = ZVSystemLoadModule(relative);
            ZVValueRelease(relative);
        }
    }
    ZVValueRelease(path);
    return module;
}

ZVSystemModuleRef ZVModuleLoadByCString(const char *name)
{
    ZVStringRef text;
    if (!ZVStringCreateWithCString(name, text))
        return nullptr;
    ZVSystemModuleRef module = ZVModuleLoadByName(text);
    ZVValueRelease(text);
    return module;
}

void *ZVModuleResolveSymbolByCString(ZVSystemModuleRef module, const char *name)
{
    ZVStringRef text;
    if (!ZVStringCreateWithCString(name, text))
        return nullptr;
    void *address = ZVSystemResolveModuleSymbol(module, text);
    ZVValueRelease(text);
    return address;
}

// ---- URLs -------------------------------------------------------------------------------------

// Whether the URL starts with the lower-case prefix, ASCII letters compared without case.
static bool HasPrefix(ZVStringRef url, const char *prefix)
{
    uint32_t n = uint32_t(strlen(prefix));
    if (ZVStringGetLength(url) < n)
        return false;
    for (uint32_t i = 0; i < n; i++)
    {
        unichar_t c = ZVStringGetCharAtIndex(url, i);
        if (c >= 'A' && c <= 'Z')
            c = unichar_t(c + 32);
        if (c != unichar_t(prefix[i]))
            return false;
    }
    return true;
}

static bool IsUrl(ZVStringRef url)
{
    ZVStringRef native;
    if (!ZVStringNativeCopy(url, native))
        return false;
    uint32_t length;
    const char_t *chars = ZVStringNativizeAndGetChars(native, length);
    bool is_url = chars != nullptr && ZVOldStringIsUrl(ZVOldString{reinterpret_cast<const char *>(chars), length});
    ZVValueRelease(native);
    return is_url;
}

static void SetInvalidUrl(ZVStringRef url)
{
    ZVStringRef message;
    if (ZVStringFormat(message, "invalid URL: %@", url))
    {
        ZVResultSetValue(message);
        ZVValueRelease(message);
    }
}

// The rest of the URL after its scheme, as a path.
static bool PathAfter(ZVStringRef url, uint32_t prefix_length, ZVStringRef &r_path)
{
    return ZVStringCopySubstring(url, prefix_length, UINT32_MAX, r_path);
}

// Sends a URL message to the context's target with lock messages cleared for the send; an
// error status of a handler makes the context's status an error.
static ZVExecStatus SendUrlMessage(ZVExecContext &ctxt, const char *message, ZVValueRef first, ZVValueRef second,
                                   bool change_default)
{
    ZVParameter *parameters = nullptr, *last = nullptr;
    ZVValueRef values[2] = {first, second};
    for (ZVValueRef value : values)
    {
        if (value == nullptr)
            continue;
        ZVParameter *parameter;
        if (!ZVParameterCreate(parameter))
        {
            ZVParameterDeleteChain(parameters);
            return kZVExecStatusError;
        }
        ZVParameterSetValue(parameter, value);
        if (last == nullptr)
            parameters = parameter;
        else
            last->next = parameter;
        last = parameter;
    }
    bool old_lock = ZVLockMessages;
    ZVLockMessages = false;
    ZVExecStatus status =
        ZVObjectMessage(ctxt.object, ZVNameLookupCString(message), parameters, change_default, false, false);
    ZVLockMessages = old_lock;
    ZVParameterDeleteChain(parameters);
    if (status == kZVExecStatusError)
        ctxt.status = kZVExecStatusError;
    return status;
}

void ZVUrlLoad(ZVExecContext &ctxt, ZVStringRef url, ZVValueRef &r_value)
{
    ZVValueRef result = nullptr;
    uint32_t length = ZVStringGetLength(url);
    ZVStringRef path;
    if (length > 5 && HasPrefix(url, "file:"))
    {
        ZVStringRef text;
        if (PathAfter(url, 5, path))
        {
            if (ZVSystemReadTextFile(path, text))
                result = reinterpret_cast<ZVValueRef>(text);
            ZVValueRelease(path);
        }
    }
    else if (length > 8 && (HasPrefix(url, "binfile:") || HasPrefix(url, "resfile:")))
    {
        ZVDataRef data;
        if (PathAfter(url, 8, path))
        {
            bool read = HasPrefix(url, "binfile:") ? ZVSystemReadBinaryFile(path, data)
                                                   : ZVSystemReadResourceFork(path, data);
            if (read)
                result = reinterpret_cast<ZVValueRef>(data);
            ZVValueRelease(path);
        }
    }
    else if (IsUrl(url))
    {
        ZVExecStatus status = SendUrlMessage(ctxt, "getURL", reinterpret_cast<ZVValueRef>(url), nullptr, true);
        if (status == kZVExecStatusPass || status == kZVExecStatusNotHandled)
            ZVModeUrlLoader(url);
        ZVValueRef content = nullptr;
        ZVStringRef text;
        if (ZVurlresult != nullptr && ZVVariableCopyValue(ZVurlresult, ctxt, content))
        {
            if (ZVExecContextConvertToString(ctxt, content, text))
                result = reinterpret_cast<ZVValueRef>(text);
            ZVValueRelease(content);
        }
    }
    else
        SetInvalidUrl(url);
    r_value = result != nullptr ? result : reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
}

void ZVUrlStoreLocal(ZVExecContext &ctxt, ZVStringRef url, ZVValueRef value)
{
    ZVStringRef path;
    if (HasPrefix(url, "file:"))
    {
        ZVStringRef text;
        if (!PathAfter(url, 5, path))
            return;
        if (ZVExecContextConvertToString(ctxt, value, text))
        {
            if (ZVSystemWriteTextFile(path, text))
                ZVResultSetCString(nullptr);
            ZVValueRelease(text);
        }
        else
            ZVResultSetCString("error writing file");
        ZVValueRelease(path);
    }
    else if (HasPrefix(url, "binfile:") || HasPrefix(url, "resfile:"))
    {
        ZVDataRef data;
        if (!PathAfter(url, 8, path))
            return;
        if (ZVExecContextConvertToData(ctxt, value, data))
        {
            bool written = HasPrefix(url, "binfile:") ? ZVSystemWriteBinaryFile(path, data)
                                                      : ZVSystemWriteResourceFork(path, data);
            if (written)
                ZVResultSetCString(nullptr);
            ZVValueRelease(data);
        }
        else
            ZVResultSetCString("error writing file");
        ZVValueRelease(path);
    }
    else if (IsUrl(url))
    {
        ZVExecStatus status = SendUrlMessage(ctxt, "putURL", value, reinterpret_cast<ZVValueRef>(url), false);
        if (status == kZVExecStatusPass || status == kZVExecStatusNotHandled)
        {
            ZVDataRef data;
            if (ZVExecContextConvertToData(ctxt, value, data))
            {
                ZVModeUrlStore(reinterpret_cast<ZVValueRef>(data), url);
                ZVValueRelease(data);
            }
        }
    }
    else
        SetInvalidUrl(url);
}

bool ZVUrlGetLocalFilePath(ZVStringRef url, ZVStringRef &r_path)
{
    uint32_t length = ZVStringGetLength(url);
    if (length > 5 && HasPrefix(url, "file:"))
        return PathAfter(url, 5, r_path);
    if (length > 8 && HasPrefix(url, "binfile:"))
        return PathAfter(url, 8, r_path);
    return false;
}

void ZVUrlDeleteRemote(ZVExecContext &ctxt, ZVStringRef url)
{
    if (!IsUrl(url))
    {
        SetInvalidUrl(url);
        return;
    }
    ZVExecStatus status = SendUrlMessage(ctxt, "deleteURL", reinterpret_cast<ZVValueRef>(url), nullptr, false);
    if (status == kZVExecStatusPass || status == kZVExecStatusNotHandled)
        ZVModeDeleteUrl(url);
}
