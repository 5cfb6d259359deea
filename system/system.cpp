// The forwarding layer over the one system object: path resolution and conversion around each
// operation, whole-file reads and writes, folder listings, the shell call and the special,
// resources and current folders.
#include "system/system.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/foundation.h"
#include "system/secure_mode.h"
#include "system/system_externals.h"
#include "system/system_files.h"
#include "system/text_files.h"

double ZVEngineInfinity = 0.0;

// ---- creation and end ----

bool ZVSystemInitialize()
{
    int saved = errno;
    ZVSystemInterface *system = ZVWindowsSystemCreate();
    if (system == nullptr)
        return false;
    ZVSystemObject = system;
    if (!system->Initialize())
        return false;
    system->SetErrno(saved);
    ZVEngineInfinity = HUGE_VAL;
    return true;
}

void ZVSystemFinalize()
{
    if (ZVSystemObject != nullptr)
        ZVSystemObject->Finalize();
}

// ---- plain forwarders ----

double ZVSystemGetCurrentTime() { return ZVSystemObject->GetCurrentTime(); }
void ZVSystemSetEnvironmentVariable(ZVStringRef name, ZVStringRef value) { ZVSystemObject->SetEnv(name, value); }
void ZVSystemUnsetEnvironmentVariable(ZVStringRef name) { ZVSystemObject->SetEnv(name, nullptr); }
bool ZVSystemGetEnvironmentVariable(ZVStringRef name, ZVStringRef &r_value) { return ZVSystemObject->GetEnv(name, r_value); }
double ZVSystemGetFreeDiskSpace() { return ZVSystemObject->GetFreeDiskSpace(); }
void ZVSystemLaunchDocument(ZVStringRef document) { ZVSystemObject->LaunchDocument(document); }
void ZVSystemLaunchUrl(ZVStringRef url) { ZVSystemObject->LaunchUrl(url); }
void ZVSystemDoAlternateLanguage(ZVStringRef script, ZVStringRef language) { ZVSystemObject->DoAlternateLanguage(script, language); }
bool ZVSystemListAlternateLanguages(ZVStringRef &r_languages) { return ZVSystemObject->ListAlternateLanguages(r_languages); }
void ZVSystemSetErrno(int32_t value) { ZVSystemObject->SetErrno(value); }
int32_t ZVSystemGetErrno() { return ZVSystemObject->GetErrno(); }
void ZVSystemSleep(double seconds) { ZVSystemObject->Sleep(seconds); }
void ZVSystemAlarm(double seconds) { ZVSystemObject->Alarm(seconds); }
uint32_t ZVSystemGetProcessId() { return ZVSystemObject->GetProcessId(); }
bool ZVSystemGetVersion(ZVStringRef &r_version) { return ZVSystemObject->GetVersion(r_version); }
ZVNameRef ZVSystemGetProcessor() { return ZVSystemObject->GetProcessor(); }
bool ZVSystemGetMachine(ZVStringRef &r_machine) { return ZVSystemObject->GetMachine(r_machine); }
bool ZVSystemGetAddress(ZVStringRef &r_address) { return ZVSystemObject->GetAddress(r_address); }
uint16_t ZVSystemSetUmask(uint16_t mask) { return ZVSystemObject->UMask(mask); }
bool ZVSystemGetDrives(ZVStringRef &r_drives) { return ZVSystemObject->GetDrives(r_drives); }
bool ZVSystemGetDriverNames(ZVStringRef &r_names) { return ZVSystemObject->GetDriverNames(r_names); }
bool ZVSystemPathToNative(ZVStringRef path, ZVStringRef &r_native) { return ZVSystemObject->PathToNative(path, r_native); }
bool ZVSystemPathFromNative(ZVStringRef native, ZVStringRef &r_path) { return ZVSystemObject->PathFromNative(native, r_path); }
bool ZVSystemGetTemporaryFileName(ZVStringRef &r_path) { return ZVSystemObject->GetTemporaryFileName(r_path); }
bool ZVSystemStartProcess(ZVNameRef name, ZVStringRef document, uint32_t mode, bool elevated)
{
    return ZVSystemObject->StartProcess(name, document, mode, elevated);
}
void ZVSystemCloseProcess(uint16_t index) { ZVSystemObject->CloseProcess(index); }
void ZVSystemCheckProcesses() { ZVSystemObject->CheckProcesses(); }
void ZVSystemKillProcess(int32_t process_id, int32_t signal) { ZVSystemObject->Kill(process_id, signal); }
void ZVSystemKillAllProcesses() { ZVSystemObject->KillAll(); }
bool ZVSystemTextToUnicode(uint32_t encoding, const void *input, uint32_t input_length, void *output,
                           uint32_t &x_output_capacity, uint32_t &r_output_length)
{
    return ZVSystemObject->TextToUnicode(encoding, input, input_length, output, x_output_capacity, r_output_length);
}
bool ZVSystemListDNSServers(ZVStringRef &r_servers) { return ZVSystemObject->ListDNSServers(r_servers); }
bool ZVSystemPoll(double seconds, int32_t extra_descriptor) { return ZVSystemObject->Poll(seconds, extra_descriptor); }
bool ZVSystemIsInteractiveConsole(int32_t descriptor) { return ZVSystemObject->IsInteractiveConsole(descriptor); }
void *ZVSystemResolveModuleSymbol(ZVSystemModuleRef module, ZVStringRef name)
{
    return ZVSystemObject->ResolveModuleSymbol(module, name);
}
void ZVSystemUnloadModule(ZVSystemModuleRef module) { ZVSystemObject->UnloadModule(module); }
uint32_t ZVSystemGetSystemError() { return ZVSystemObject->GetSystemError(); }

uint16_t ZVSystemGetUmask()
{
    uint16_t mask = ZVSystemObject->UMask(0);
    ZVSystemObject->UMask(mask);
    return mask;
}

// ---- path resolution ----

bool ZVSystemResolvePath(ZVStringRef path, ZVStringRef &r_resolved)
{
    ZVStringRef native = nullptr;
    ZVStringRef resolved = nullptr;
    ZVStringRef engine = nullptr;
    bool done = ZVSystemObject->PathToNative(path, native) && ZVSystemObject->ResolvePath(native, resolved) &&
                ZVSystemObject->PathFromNative(resolved, engine) && ZVPathNormalize(engine, r_resolved);
    ZVValueRelease(native);
    ZVValueRelease(resolved);
    ZVValueRelease(engine);
    return done;
}

namespace
{

// An engine path resolved and in native form for the length of one call.
class ResolvedPath
{
public:
    explicit ResolvedPath(ZVStringRef path)
    {
        ZVStringRef resolved;
        if (path == nullptr || !ZVSystemResolvePath(path, resolved))
            return;
        if (!ZVSystemObject->PathToNative(resolved, m_native))
            m_native = nullptr;
        ZVValueRelease(resolved);
    }
    ~ResolvedPath() { ZVValueRelease(m_native); }
    bool IsValid() const { return m_native != nullptr; }
    ZVStringRef Get() const { return m_native; }

private:
    ZVStringRef m_native = nullptr;
};

}  // namespace

ZVStreamHandle *ZVSystemOpenFile(ZVStringRef path, uint32_t mode, bool map, bool device, int64_t offset)
{
    ResolvedPath native(path);
    if (!native.IsValid())
        return nullptr;
    ZVStreamHandle *stream;
    if (device)
        stream = ZVSystemObject->OpenDevice(native.Get(), mode);
    else
        stream = ZVSystemObject->OpenFileWithOptions(native.Get(), mode, map && ZVMemoryMapFiles);
    if (stream == nullptr)
        return nullptr;
    if (mode == 3)
        ZVStreamSeekFromEnd(stream, 0);
    else if (offset > 0)
        ZVStreamSeek(stream, offset);
    return stream;
}

ZVSystemModuleRef ZVSystemLoadModule(ZVStringRef path)
{
    ResolvedPath native(path);
    return native.IsValid() ? ZVSystemObject->LoadModule(native.Get()) : nullptr;
}

bool ZVSystemCreateFolder(ZVStringRef path)
{
    ResolvedPath native(path);
    return native.IsValid() && ZVSystemObject->CreateFolder(native.Get());
}

bool ZVSystemDeleteFolder(ZVStringRef path)
{
    ResolvedPath native(path);
    return native.IsValid() && ZVSystemObject->DeleteFolder(native.Get());
}

bool ZVSystemDeleteFile(ZVStringRef path)
{
    ResolvedPath native(path);
    return native.IsValid() && ZVSystemObject->DeleteFile(native.Get());
}

bool ZVSystemRenameFile(ZVStringRef from, ZVStringRef to)
{
    ResolvedPath native_from(from);
    ResolvedPath native_to(to);
    return native_from.IsValid() && native_to.IsValid() &&
           ZVSystemObject->RenameFile(native_from.Get(), native_to.Get());
}

bool ZVSystemBackupFile(ZVStringRef from, ZVStringRef to)
{
    ResolvedPath native_from(from);
    ResolvedPath native_to(to);
    return native_from.IsValid() && native_to.IsValid() &&
           ZVSystemObject->BackupFile(native_from.Get(), native_to.Get());
}

bool ZVSystemUnbackupFile(ZVStringRef from, ZVStringRef to)
{
    ResolvedPath native_from(from);
    ResolvedPath native_to(to);
    return native_from.IsValid() && native_to.IsValid() &&
           ZVSystemObject->UnbackupFile(native_from.Get(), native_to.Get());
}

bool ZVSystemCopyFileMetadata(ZVStringRef from, ZVStringRef to)
{
    ResolvedPath native_from(from);
    ResolvedPath native_to(to);
    return native_from.IsValid() && native_to.IsValid() &&
           ZVWindowsSystemCopyAttributes(native_from.Get(), native_to.Get());
}

bool ZVSystemCreateAlias(ZVStringRef target, ZVStringRef alias)
{
    ResolvedPath native_target(target);
    ResolvedPath native_alias(alias);
    return native_target.IsValid() && native_alias.IsValid() &&
           ZVSystemObject->CreateAlias(native_target.Get(), native_alias.Get());
}

bool ZVSystemResolveAlias(ZVStringRef alias, ZVStringRef &r_target)
{
    ResolvedPath native(alias);
    return native.IsValid() && ZVSystemObject->ResolveAlias(native.Get(), r_target);
}

// A native path from the operation, back in engine form.
static bool PathOperationToEngine(bool (ZVSystemInterface::*operation)(ZVStringRef, ZVStringRef &),
                                  ZVStringRef path, ZVStringRef &r_path)
{
    ResolvedPath native(path);
    ZVStringRef result;
    if (!native.IsValid() || !(ZVSystemObject->*operation)(native.Get(), result))
        return false;
    bool converted = ZVSystemObject->PathFromNative(result, r_path);
    ZVValueRelease(result);
    return converted;
}

bool ZVSystemLongFilePath(ZVStringRef path, ZVStringRef &r_long)
{
    return PathOperationToEngine(&ZVSystemInterface::LongFilePath, path, r_long);
}

bool ZVSystemShortFilePath(ZVStringRef path, ZVStringRef &r_short)
{
    return PathOperationToEngine(&ZVSystemInterface::ShortFilePath, path, r_short);
}

bool ZVSystemSetCurrentFolder(ZVStringRef path)
{
    ResolvedPath native(path);
    return native.IsValid() && ZVSystemObject->SetCurrentFolder(native.Get());
}

bool ZVSystemChangePermissions(ZVStringRef path, uint16_t mode)
{
    ResolvedPath native(path);
    return native.IsValid() && ZVSystemObject->ChangePermissions(native.Get(), mode);
}

bool ZVSystemPathTest(ZVStringRef path, bool file)
{
    if (path == nullptr || ZVStringIsEmpty(path))
        return false;
    ResolvedPath native(path);
    if (!native.IsValid())
        return false;
    return file ? ZVSystemObject->FileExists(native.Get()) : ZVSystemObject->FolderExists(native.Get());
}

bool ZVSystemIsReadOnly(ZVStringRef path)
{
    ResolvedPath native(path);
    return native.IsValid() && ZVSystemObject->IsReadOnly(native.Get());
}

// ---- current, special and resources folders ----

bool ZVSystemGetCurrentFolder(ZVStringRef &r_path)
{
    ZVStringRef native;
    if (!ZVSystemObject->GetCurrentFolder(native))
        return ZVStringCopy(ZVEmptyString, r_path);
    bool converted = ZVSystemObject->PathFromNative(native, r_path);
    ZVValueRelease(native);
    if (!converted)
        return ZVStringCopy(ZVEmptyString, r_path);
    return true;
}

bool ZVSystemGetSpecialFolder(ZVNameRef name, ZVStringRef &r_path)
{
    ZVStringRef native;
    if (!ZVSystemObject->GetSpecialFolder(name, native))
        return false;
    bool converted = ZVSystemObject->PathFromNative(native, r_path);
    ZVValueRelease(native);
    return converted;
}

bool ZVSystemGetResourcesFolder(bool resources, ZVStringRef &r_path)
{
    ZVStringRef folder = nullptr;
    bool found;
    if (resources)
    {
        ZVNameRef name;
        found = ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("resources"), 9, name);
        if (found)
        {
            found = ZVSystemGetSpecialFolder(name, folder);
            ZVValueRelease(name);
        }
    }
    else
    {
        ZVStringRef file_name;
        found = ZVSystemDefaultStackGetFileName(file_name);
        if (found)
        {
            uint32_t slash;
            if (ZVStringLastIndexOfChar(file_name, '/', UINT32_MAX, kZVStringOptionCompareExact, slash))
                found = ZVStringCopySubstringAndRelease(file_name, 0, slash, folder);
            else
                folder = file_name;
        }
    }
    if (!found)
        return ZVStringCopy(ZVEmptyString, r_path);
    r_path = folder;
    return true;
}

// ---- folder listing ----

namespace
{

struct ListFolderContext
{
    bool files;
    bool long_form;
    ZVListRef list;
    bool failed;
};

bool ListFolderEntry(void *context, const ZVFolderEntry &entry)
{
    ListFolderContext &listing = *static_cast<ListFolderContext *>(context);
    if ((entry.is_folder != 0) == listing.files || listing.failed)
        return true;
    if (!listing.long_form)
    {
        listing.failed = !ZVListAppend(listing.list, reinterpret_cast<ZVValueRef>(entry.name));
        return true;
    }
    ZVStringRef encoded;
    if (!ZVSystemUrlEncode(entry.name, encoded))
    {
        listing.failed = true;
        return true;
    }
    listing.failed = !ZVListAppendFormat(listing.list, "%@,%I64d,,%lu,%lu,%lu,,,,%03o,", encoded,
                                         int64_t(entry.size), entry.creation_time, entry.modification_time,
                                         entry.access_time, entry.permissions & 0777);
    ZVValueRelease(encoded);
    return true;
}

}  // namespace

bool ZVSystemListFolder(bool files, bool long_form, ZVStringRef &r_list)
{
    ListFolderContext listing = {files, long_form, nullptr, false};
    if (!ZVListCreateMutable('\n', listing.list))
        return false;
    if (!ZVSystemObject->ListFolderEntries(ListFolderEntry, &listing) || listing.failed)
    {
        ZVValueRelease(listing.list);
        return false;
    }
    return ZVListCopyAsStringAndRelease(listing.list, r_list);
}

// ---- the shell ----

ZVStreamStatus ZVSystemShell(ZVStringRef command, ZVStringRef &r_output)
{
    ZVDataRef output;
    int32_t exit_code = 0;
    if (!ZVSystemObject->Shell(command, output, exit_code))
        return kZVStreamStatusError;
    if (exit_code != 0)
    {
        char text[16];
        snprintf(text, sizeof text, "%d", exit_code);
        ZVSystemResultSetCString(text);
    }
    else
    {
        ZVSystemResultSetCString(nullptr);
    }
    ZVStringRef native;
    bool made = ZVStringCreateWithBytes(ZVDataGetBytePointer(output), ZVDataGetByteCount(output),
                                        kZVStringEncodingNative, false, native);
    ZVValueRelease(output);
    if (made)
    {
        made = ZVTextFromNativeLineEndings(native, r_output);
        ZVValueRelease(native);
    }
    if (!made)
        ZVStringCopy(ZVEmptyString, r_output);
    return kZVStreamStatusNormal;
}

// ---- whole files ----

// Opens the file for a whole-file read or write, with "can't open file" when that is refused.
static ZVStreamHandle *OpenWholeFile(ZVStringRef path, uint32_t mode)
{
    ZVStreamHandle *stream = nullptr;
    if (ZVSecureModeCanAccessDisk())
    {
        ResolvedPath native(path);
        if (native.IsValid())
            stream = ZVSystemObject->OpenFileWithOptions(native.Get(), mode, false);
    }
    if (stream == nullptr)
        ZVSystemResultSetCString("can't open file");
    return stream;
}

// Reads the whole stream into a new buffer. A file too long for one value (4 GB or more) is
// refused rather than read as its low 32 bits.
static bool ReadWholeStream(ZVStreamHandle *stream, uint8_t *&r_bytes, uint32_t &r_count)
{
    int64_t length = ZVStreamGetLength(stream);
    if (length < 0 || length > int64_t(UINT32_MAX))
    {
        errno = EFBIG;
        return false;
    }
    uint8_t *bytes;
    if (!ZVMemoryAllocate(size_t(length), bytes))
        return false;
    if (length > 0 && ZVStreamReadExact(bytes, uint32_t(length), stream) != kZVStreamStatusNormal)
    {
        ZVMemoryDeallocate(bytes);
        return false;
    }
    r_bytes = bytes;
    r_count = uint32_t(length);
    return true;
}

bool ZVSystemReadTextFile(ZVStringRef path, ZVStringRef &r_text)
{
    ZVStreamHandle *stream = OpenWholeFile(path, 0);
    if (stream == nullptr)
        return false;
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    bool done = ReadWholeStream(stream, bytes, count);
    if (done)
    {
        ZVFileEncoding encoding = ZVStreamDetectTextEncoding(stream);
        uint32_t skip = 0;
        if (encoding == kZVFileEncodingUTF8)
            skip = 3;
        else if (encoding == kZVFileEncodingUTF16LE || encoding == kZVFileEncodingUTF16BE)
            skip = 2;
        if (skip > count)
            skip = count;
        ZVStringRef decoded;
        done = ZVStringCreateWithBytes(bytes + skip, count - skip, ZVFileEncodingToTextEncoding(encoding), false,
                                       decoded);
        if (done)
        {
            done = ZVTextFromNativeLineEndings(decoded, r_text);
            ZVValueRelease(decoded);
        }
    }
    ZVSystemResultSetCString(nullptr);
    ZVStreamRelease(stream);
    ZVMemoryDeallocate(bytes);
    if (!done)
        ZVSystemResultSetCString("error reading file");
    return done;
}

bool ZVSystemReadBinaryFile(ZVStringRef path, ZVDataRef &r_data)
{
    ZVStreamHandle *stream = OpenWholeFile(path, 0);
    if (stream == nullptr)
        return false;
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    bool done = ReadWholeStream(stream, bytes, count);
    ZVStreamRelease(stream);
    if (done)
    {
        done = ZVDataCreateWithBytesAndRelease(bytes, count, r_data);
        if (!done)
            ZVMemoryDeallocate(bytes);
    }
    ZVSystemResultSetCString(done ? nullptr : "error reading file");
    return done;
}

static bool WriteWholeFile(ZVStringRef path, const uint8_t *bytes, uint32_t count)
{
    ZVStreamHandle *stream = OpenWholeFile(path, 1);
    if (stream == nullptr)
        return false;
    bool done = count == 0 || ZVStreamWrite(bytes, 1, count, stream) == kZVStreamStatusNormal;
    ZVStreamRelease(stream);
    if (!done)
        ZVSystemResultSetCString("error writing file");
    return done;
}

bool ZVSystemWriteTextFile(ZVStringRef path, ZVStringRef text)
{
    ZVStringRef native_text;
    uint8_t *bytes;
    uint32_t count;
    if (!ZVTextToNativeLineEndings(text, native_text))
    {
        ZVSystemResultSetCString("error writing file");
        return false;
    }
    bool encoded = ZVStringEncode(native_text, kZVStringEncodingNative, false, bytes, count);
    ZVValueRelease(native_text);
    if (!encoded)
    {
        ZVSystemResultSetCString("error writing file");
        return false;
    }
    bool done = WriteWholeFile(path, bytes, count);
    ZVMemoryDeallocate(bytes);
    return done;
}

bool ZVSystemWriteBinaryFile(ZVStringRef path, ZVDataRef data)
{
    return WriteWholeFile(path, ZVDataGetBytePointer(data), ZVDataGetByteCount(data));
}

// ---- the optional interfaces ----

static ZVWindowsExtensionInterface *WindowsExtension()
{
    return static_cast<ZVWindowsExtensionInterface *>(
        ZVSystemObject->QueryInterface(kZVSystemInterfaceIdWindowsExtension));
}

static ZVPlatformExtrasInterface *Extras()
{
    return static_cast<ZVPlatformExtrasInterface *>(ZVSystemObject->QueryInterface(kZVSystemInterfaceIdExtras));
}

static bool NotSupported(ZVStringRef &r_error)
{
    return ZVStringCreateWithCString("not supported", r_error);
}

bool ZVSystemMCISendString(ZVStringRef command, ZVStringRef &r_result, bool &r_error)
{
    ZVWindowsExtensionInterface *extension = WindowsExtension();
    if (extension == nullptr)
        return NotSupported(r_result);
    return extension->MCISendString(command, r_result, r_error);
}

bool ZVSystemQueryRegistry(ZVStringRef key, ZVValueRef &r_value, ZVStringRef &r_type, ZVStringRef &r_error)
{
    ZVWindowsExtensionInterface *extension = WindowsExtension();
    if (extension == nullptr)
    {
        NotSupported(r_error);
        return false;
    }
    return extension->QueryRegistry(key, r_value, r_type, r_error);
}

bool ZVSystemSetRegistry(ZVStringRef key, ZVValueRef value, uint32_t type, ZVStringRef &r_error)
{
    ZVWindowsExtensionInterface *extension = WindowsExtension();
    if (extension == nullptr)
    {
        NotSupported(r_error);
        return false;
    }
    return extension->SetRegistry(key, value, type, r_error);
}

bool ZVSystemDeleteRegistry(ZVStringRef key, ZVStringRef &r_error)
{
    ZVWindowsExtensionInterface *extension = WindowsExtension();
    if (extension == nullptr)
    {
        NotSupported(r_error);
        return false;
    }
    return extension->DeleteRegistry(key, r_error);
}

bool ZVSystemListRegistry(ZVStringRef key, ZVListRef &r_list, ZVStringRef &r_error)
{
    ZVWindowsExtensionInterface *extension = WindowsExtension();
    if (extension == nullptr)
    {
        NotSupported(r_error);
        return false;
    }
    return extension->ListRegistry(key, r_list, r_error);
}

void ZVSystemResetTime()
{
    ZVWindowsExtensionInterface *extension = WindowsExtension();
    if (extension != nullptr)
        extension->ResetTime();
}

// A path of the extras in native form, converted only (not resolved).
class ExtrasPath
{
public:
    explicit ExtrasPath(ZVStringRef path)
    {
        if (path == nullptr || !ZVSystemObject->PathToNative(path, m_native))
            m_native = nullptr;
    }
    ~ExtrasPath() { ZVValueRelease(m_native); }
    bool IsValid() const { return m_native != nullptr; }
    ZVStringRef Get() const { return m_native; }

private:
    ZVStringRef m_native = nullptr;
};

bool ZVSystemSetResource(ZVStringRef path, ZVStringRef type, ZVStringRef id, ZVStringRef name, ZVStringRef flags,
                         ZVStringRef value, ZVStringRef &r_error)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
        return NotSupported(r_error);
    ExtrasPath native(path);
    return native.IsValid() && extras->SetResource(native.Get(), type, id, name, flags, value, r_error);
}

bool ZVSystemGetResource(ZVStringRef path, ZVStringRef type, ZVStringRef id, ZVStringRef &r_value,
                         ZVStringRef &r_error)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
        return NotSupported(r_error);
    ExtrasPath native(path);
    return native.IsValid() && extras->GetResource(native.Get(), type, id, r_value, r_error);
}

bool ZVSystemGetResources(ZVStringRef path, ZVStringRef type, ZVListRef &r_list, ZVStringRef &r_error)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
        return NotSupported(r_error);
    ExtrasPath native(path);
    return native.IsValid() && extras->GetResources(native.Get(), type, r_list, r_error);
}

bool ZVSystemCopyResource(ZVStringRef from, ZVStringRef to, ZVStringRef type, ZVStringRef id, ZVStringRef new_id,
                          ZVStringRef &r_error)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
        return NotSupported(r_error);
    ExtrasPath native_from(from);
    ExtrasPath native_to(to);
    return native_from.IsValid() && native_to.IsValid() &&
           extras->CopyResource(native_from.Get(), native_to.Get(), type, id, new_id, r_error);
}

bool ZVSystemDeleteResource(ZVStringRef path, ZVStringRef type, ZVStringRef id, ZVStringRef &r_error)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
        return NotSupported(r_error);
    ExtrasPath native(path);
    return native.IsValid() && extras->DeleteResource(native.Get(), type, id, r_error);
}

void ZVSystemCopyResourceFork(ZVStringRef from, ZVStringRef to)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
        return;
    ExtrasPath native_from(from);
    ExtrasPath native_to(to);
    if (native_from.IsValid() && native_to.IsValid())
        extras->CopyResourceFork(native_from.Get(), native_to.Get());
}

bool ZVSystemReadResourceFork(ZVStringRef path, ZVDataRef &r_data)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
    {
        ZVSystemResultSetCString("not supported");
        return false;
    }
    ResolvedPath native(path);
    return native.IsValid() && extras->ReadResourceFork(native.Get(), r_data);
}

bool ZVSystemWriteResourceFork(ZVStringRef path, ZVDataRef data)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
    {
        ZVSystemResultSetCString("not supported");
        return false;
    }
    ResolvedPath native(path);
    return native.IsValid() && extras->WriteResourceFork(native.Get(), data);
}

bool ZVSystemGetProcessType(uint32_t &r_type)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
    {
        ZVSystemResultSetCString("not supported");
        r_type = 1;
        return true;
    }
    return extras->GetProcessType(r_type);
}

bool ZVSystemSetProcessType(uint32_t type)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
    {
        ZVSystemResultSetCString("not supported");
        return true;
    }
    return extras->SetProcessType(type);
}

bool ZVSystemSendToProgram(ZVStringRef message, ZVStringRef program, ZVStringRef event_type, bool reply,
                           ZVStringRef &r_reply)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
    {
        ZVSystemResultSetCString("not supported");
        return false;
    }
    return extras->SendToProgram(message, program, event_type, reply, r_reply);
}

bool ZVSystemReply(ZVStringRef message, ZVStringRef keyword, bool error)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
    {
        ZVSystemResultSetCString("not supported");
        return false;
    }
    return extras->Reply(message, keyword, error);
}

bool ZVSystemRequestAppleEvent(uint32_t what, ZVStringRef &r_value)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
    {
        ZVSystemResultSetCString("not supported");
        return false;
    }
    return extras->RequestAppleEvent(what, r_value);
}

bool ZVSystemRequestFromProgram(ZVStringRef message, ZVStringRef program, ZVStringRef &r_value)
{
    ZVPlatformExtrasInterface *extras = Extras();
    if (extras == nullptr)
    {
        ZVSystemResultSetCString("not supported");
        return true;
    }
    return extras->RequestFromProgram(message, program, r_value);
}

bool ZVNumberIsNaN(double number)
{
    return std::isnan(number);
}
