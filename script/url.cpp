// Code modules by name, and the loading and storing of URLs.
#include "script/url.h"

#include <cstring>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "system/system.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/object_hosts.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/utilities.h"
#include "script/variable.h"

// ---- Code modules -----------------------------------------------------------------------------

ZVSystemModuleRef ZVModuleLoadByName(ZVStringRef name)
{
    // The host's name mapping is tried first. When it has no entry, the name itself is retained,
    // so path holds a reference of its own either way and the single release at the end is right
    // for both cases.
    ZVStringRef path = nullptr;
    if (!ZVTheLibraryNameHost.Get().MapLibraryName(name, path))
        path = ZVValueRetain(name);
    ZVSystemModuleRef module = ZVSystemLoadModule(path);
    // The second attempt is made only after the first has failed, and only for a non-empty path
    // that does not begin with a slash, because an absolute path gains nothing from being joined
    // to another folder.
    if (module == nullptr && ZVStringGetLength(path) > 0 && ZVStringGetCharAtIndex(path, 0) != '/' &&
        ZVEngineExecutablePath != nullptr)
    {
        uint32_t folder = ZVStringGetLength(ZVEngineExecutablePath);
        uint32_t slash = folder;
        // Scans back to just after the last slash of the executable's path. For "/opt/app/engine"
        // (15 characters) slash stops at 9 and folder becomes 8, so the range covers "/opt/app"
        // and a path of "x.so" is tried as "/opt/app/x.so".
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

// Null stands both for a name that could not be made into a string and for a module that did not
// load; callers cannot tell the two apart.
ZVSystemModuleRef ZVModuleLoadByCString(const char *name)
{
    ZVStringRef text;
    if (!ZVStringCreateWithCString(name, text))
        return nullptr;
    ZVSystemModuleRef module = ZVModuleLoadByName(text);
    ZVValueRelease(text);
    return module;
}

// The temporary string lives only for the look-up. Null is also returned when that string cannot
// be created.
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
        // Only the URL's side is folded, 'F' (70) becoming 'f' (102), so a prefix containing a
        // capital would never match.
        unichar_t c = ZVStringGetCharAtIndex(url, i);
        if (c >= 'A' && c <= 'Z')
            c = unichar_t(c + 32);
        if (c != unichar_t(prefix[i]))
            return false;
    }
    return true;
}

// The test needs native characters, so it runs on a native copy that must outlive chars and is
// released only after the answer is known. A failed copy counts as not being a URL.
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

// Reports through the result and leaves the context's status alone, so the script carries on. If
// the message cannot be built, the result stays as it was.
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
    // The maximum count means "to the end". "file:/tmp/a.txt" with a prefix length of 5 gives
    // "/tmp/a.txt"; nothing in the path is decoded. On success the caller owns r_path.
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
        // A null value adds no parameter, which is how getURL and deleteURL go out with one
        // parameter and putURL with two, in the order given.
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
    // The previous lock state is saved and put back after the send, so a script that had locked
    // messages still has them locked afterwards.
    bool old_lock = ZVLockMessages;
    ZVLockMessages = false;
    ZVExecStatus status =
        ctxt.object != nullptr
            ? ctxt.object->sendmessage(ZVNameLookupCString(message), parameters, change_default, false, false)
            : kZVExecStatusNotHandled;
    ZVLockMessages = old_lock;
    ZVParameterDeleteChain(parameters);
    if (status == kZVExecStatusError)
        ctxt.status = kZVExecStatusError;
    return status;
}

// r_value is always set, to a reference the caller must release. A read that fails gives the empty
// string, not an error status.
void ZVUrlLoad(ZVExecContext &ctxt, ZVStringRef url, ZVValueRef &r_value)
{
    ZVValueRef result = nullptr;
    uint32_t length = ZVStringGetLength(url);
    ZVStringRef path;
    // The length must exceed the prefix, so a bare "file:" is not read as an empty path but falls
    // through to the URL test below.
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
            // Both prefixes are 8 characters long, so they share the path extraction and differ
            // only in which reader is called.
            bool read = HasPrefix(url, "binfile:") ? ZVSystemReadBinaryFile(path, data)
                                                   : ZVSystemReadResourceFork(path, data);
            if (read)
                result = reinterpret_cast<ZVValueRef>(data);
            ZVValueRelease(path);
        }
    }
    else if (IsUrl(url))
    {
        // A handler may answer without the network; only the mode's own loader needs it.
        ZVExecStatus status = SendUrlMessage(ctxt, "getURL", reinterpret_cast<ZVValueRef>(url), nullptr, true);
        // The status is tested first, so network permission is asked for only when no handler has
        // dealt with the message.
        if ((status == kZVExecStatusPass || status == kZVExecStatusNotHandled) &&
            ZVExecContextEnsureNetworkAccessAllowed(ctxt))
            ZVModeUrlLoader(url);
        ZVValueRef content = nullptr;
        ZVStringRef text;
        // Whatever ZVurlresult holds after the send and any load becomes the value, converted to
        // text. The copied content is released whether or not the conversion succeeds.
        if (ZVurlresult != nullptr && ZVVariableCopyValue(ZVurlresult, ctxt, content))
        {
            if (ZVExecContextConvertToString(ctxt, content, text))
                result = reinterpret_cast<ZVValueRef>(text);
            ZVValueRelease(content);
        }
    }
    else
        SetInvalidUrl(url);
    // The shared empty string is retained so that the caller can release it like any other value.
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
        // The value is converted before the file is touched, so one that has no text form leaves
        // the file unwritten. A successful write clears the result.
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
        // These two schemes store bytes, so the value is converted to data rather than text.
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
        // The value goes first and the URL second, the order in which a putURL handler receives
        // them.
        ZVExecStatus status = SendUrlMessage(ctxt, "putURL", value, reinterpret_cast<ZVValueRef>(url), false);
        if ((status == kZVExecStatusPass || status == kZVExecStatusNotHandled) &&
            ZVExecContextEnsureNetworkAccessAllowed(ctxt))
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

// Only file and binfile URLs with something after the prefix yield a path; resfile does not. On
// true the caller owns r_path.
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
    // A handler that takes the message without passing it replaces the remote deletion entirely.
    ZVExecStatus status = SendUrlMessage(ctxt, "deleteURL", reinterpret_cast<ZVValueRef>(url), nullptr, false);
    if ((status == kZVExecStatusPass || status == kZVExecStatusNotHandled) &&
        ZVExecContextEnsureNetworkAccessAllowed(ctxt))
        ZVModeDeleteUrl(url);
}
