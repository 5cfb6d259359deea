// This platform's system object: every slot of the system interface, each handing over to the
// code that does the work (system/system_files.cpp for files, folders and paths; the process
// and services code for the rest), plus the second interface that QueryInterface id 1 gives.
// The object holds no state; the current folder and the creation mask belong to the process.
#include "system/system_interface.h"

#include <cerrno>
#include <new>
#include <unistd.h>

#include "system/system_files.h"
#include "platform/file.h"

ZVSystemInterface *ZVSystemObject = nullptr;

namespace
{

class ZVWindowsExtension : public ZVWindowsExtensionInterface
{
public:
    bool MCISendString(ZVStringRef command, ZVStringRef &r_result, bool &r_error) override
    {
        return ZVWindowsSystemMCISendString(command, r_result, r_error);
    }
    bool QueryRegistry(ZVStringRef key, ZVValueRef &r_value, ZVStringRef &r_type, ZVStringRef &r_error) override
    {
        return ZVWindowsSystemQueryRegistry(key, r_value, r_type, r_error);
    }
    bool SetRegistry(ZVStringRef key, ZVValueRef value, uint32_t type, ZVStringRef &r_error) override
    {
        return ZVWindowsSystemSetRegistry(key, value, type, r_error);
    }
    bool DeleteRegistry(ZVStringRef key, ZVStringRef &r_error) override
    {
        return ZVWindowsSystemDeleteRegistry(key, r_error);
    }
    bool ListRegistry(ZVStringRef key, ZVListRef &r_list, ZVStringRef &r_error) override
    {
        return ZVWindowsSystemListRegistry(key, r_list, r_error);
    }
    void ResetTime() override { ZVWindowsSystemResetTime(); }
};

class ZVWindowsSystem : public ZVSystemInterface
{
public:
    void *QueryInterface(uint32_t id) override
    {
        if (id == kZVSystemInterfaceIdWindowsExtension)
            return static_cast<ZVWindowsExtensionInterface *>(&m_extension);
        return nullptr;
    }
    bool Initialize() override { return ZVWindowsSystemInitialize(); }
    void Finalize() override { ZVWindowsSystemFinalize(); }
    void Reserved(uint32_t argument) override {}
    double GetCurrentTime() override { return ZVWindowsSystemGetCurrentTime(); }
    bool GetVersion(ZVStringRef &r_version) override { return ZVWindowsSystemGetVersion(r_version); }
    bool GetMachine(ZVStringRef &r_machine) override { return ZVWindowsSystemGetMachine(r_machine); }
    ZVNameRef GetProcessor() override { return ZVWindowsSystemGetProcessor(); }
    bool GetAddress(ZVStringRef &r_address) override { return ZVWindowsSystemGetAddress(r_address); }
    uint32_t GetProcessId() override { return uint32_t(getpid()); }
    void Alarm(double seconds) override { ZVWindowsSystemAlarm(seconds); }
    void Sleep(double seconds) override { ZVWindowsSystemSleep(seconds); }
    void SetEnv(ZVStringRef name, ZVStringRef value) override { ZVWindowsSystemSetEnv(name, value); }
    bool GetEnv(ZVStringRef name, ZVStringRef &r_value) override { return ZVWindowsSystemGetEnv(name, r_value); }
    bool CreateFolder(ZVStringRef path) override { return ZVWindowsSystemCreateFolder(path); }
    bool DeleteFolder(ZVStringRef path) override { return ZVWindowsSystemDeleteFolder(path); }
    bool DeleteFile(ZVStringRef path) override { return ZVWindowsSystemDeleteFile(path); }
    bool RenameFile(ZVStringRef from, ZVStringRef to) override { return ZVWindowsSystemRenameFile(from, to); }
    bool BackupFile(ZVStringRef from, ZVStringRef to) override { return ZVWindowsSystemRenameFile(from, to); }
    bool UnbackupFile(ZVStringRef from, ZVStringRef to) override { return ZVWindowsSystemRenameFile(from, to); }
    bool CreateAlias(ZVStringRef target, ZVStringRef alias) override
    {
        return ZVWindowsSystemCreateAlias(target, alias);
    }
    bool ResolveAlias(ZVStringRef alias, ZVStringRef &r_target) override
    {
        return ZVWindowsSystemResolveAlias(alias, r_target);
    }
    bool GetCurrentFolder(ZVStringRef &r_path) override { return ZVWindowsSystemGetCurrentFolder(r_path); }
    bool SetCurrentFolder(ZVStringRef path) override { return ZVWindowsSystemSetCurrentFolder(path); }
    bool GetSpecialFolder(ZVNameRef name, ZVStringRef &r_path) override
    {
        return ZVWindowsSystemGetSpecialFolder(name, r_path);
    }
    double GetFreeDiskSpace() override { return ZVWindowsSystemGetFreeDiskSpace(); }
    bool GetDriverNames(ZVStringRef &r_names) override { return ZVWindowsSystemGetDriverNames(r_names); }
    bool GetDrives(ZVStringRef &r_drives) override { return ZVWindowsSystemGetDrives(r_drives); }
    bool FileExists(ZVStringRef path) override { return ZVWindowsSystemFileExists(path); }
    bool FolderExists(ZVStringRef path) override { return ZVWindowsSystemFolderExists(path); }
    bool IsReadOnly(ZVStringRef path) override { return ZVWindowsSystemIsReadOnly(path); }
    bool ChangePermissions(ZVStringRef path, uint16_t mode) override
    {
        return ZVWindowsSystemChangePermissions(path, mode);
    }
    uint16_t UMask(uint16_t mask) override { return ZVWindowsSystemUMask(mask); }
    ZVStreamHandle *OpenFile(ZVStringRef path, uint32_t mode) override
    {
        return ZVWindowsSystemOpenFileWithOptions(path, mode, false);
    }
    ZVStreamHandle *OpenFileWithOptions(ZVStringRef path, uint32_t mode, bool map) override
    {
        return ZVWindowsSystemOpenFileWithOptions(path, mode, map);
    }
    ZVStreamHandle *OpenStdFile(int32_t number, uint32_t mode) override
    {
        return ZVWindowsSystemOpenStdFile(number, mode);
    }
    ZVStreamHandle *OpenDevice(ZVStringRef path, uint32_t mode) override
    {
        return ZVWindowsSystemOpenFileWithOptions(path, mode, true);
    }
    bool GetTemporaryFileName(ZVStringRef &r_path) override { return ZVWindowsSystemGetTemporaryFileName(r_path); }
    ZVSystemModuleRef LoadModule(ZVStringRef path) override { return ZVWindowsSystemLoadModule(path); }
    void *ResolveModuleSymbol(ZVSystemModuleRef module, ZVStringRef name) override
    {
        return ZVWindowsSystemResolveModuleSymbol(module, name);
    }
    void UnloadModule(ZVSystemModuleRef module) override { ZVWindowsSystemUnloadModule(module); }
    bool ListFolderEntries(ZVFolderEntryCallback callback, void *context) override
    {
        return ZVWindowsSystemListFolderEntries(callback, context);
    }
    bool GetExecutablePath(ZVStringRef &r_path) override { return ZVWindowsSystemGetExecutablePath(r_path); }
    bool PathToNative(ZVStringRef path, ZVStringRef &r_native) override
    {
        return ZVWindowsSystemPathToNative(path, r_native);
    }
    bool PathFromNative(ZVStringRef native, ZVStringRef &r_path) override
    {
        return ZVWindowsSystemPathFromNative(native, r_path);
    }
    bool ResolvePath(ZVStringRef path, ZVStringRef &r_resolved) override
    {
        return ZVWindowsSystemResolveNativePath(path, r_resolved);
    }
    bool LongFilePath(ZVStringRef path, ZVStringRef &r_long) override
    {
        return ZVWindowsSystemLongFilePath(path, r_long);
    }
    bool ShortFilePath(ZVStringRef path, ZVStringRef &r_short) override
    {
        return ZVWindowsSystemShortFilePath(path, r_short);
    }
    bool Shell(ZVStringRef command, ZVDataRef &r_output, int32_t &r_exit_code) override
    {
        return ZVWindowsSystemShell(command, r_output, r_exit_code);
    }
    uint32_t TextConvert(const void *input, uint32_t input_length, void *output, uint32_t output_capacity,
                         uint8_t from_charset, uint8_t to_charset) override
    {
        return ZVWindowsSystemTextConvert(input, input_length, output, output_capacity, from_charset, to_charset);
    }
    bool TextToUnicode(uint32_t encoding, const void *input, uint32_t input_length, void *output,
                       uint32_t &x_output_capacity, uint32_t &r_output_length) override
    {
        return ZVWindowsSystemTextToUnicode(encoding, input, input_length, output, x_output_capacity,
                                            r_output_length);
    }
    void CheckProcesses() override { ZVWindowsSystemCheckProcesses(); }
    // The error number of the last failing system call.
    uint32_t GetSystemError() override { return uint32_t(errno); }
    bool StartProcess(ZVNameRef name, ZVStringRef document, uint32_t mode, bool elevated) override
    {
        return ZVWindowsSystemStartProcess(name, document, mode, elevated);
    }
    void CloseProcess(uint16_t index) override { ZVWindowsSystemCloseProcess(index); }
    void Kill(int32_t process_id, int32_t signal) override { ZVWindowsSystemKill(process_id, signal); }
    void KillAll() override { ZVWindowsSystemKillAll(); }
    bool Poll(double seconds, int32_t extra_descriptor) override
    {
        return ZVWindowsSystemPoll(seconds, extra_descriptor);
    }
    bool IsInteractiveConsole(int32_t descriptor) override { return ZVPlatformHandleIsTerminal(descriptor); }
    // The engine fibers share their thread's error number, so the thread's is the engine's.
    int32_t GetErrno() override { return errno; }
    void SetErrno(int32_t value) override { errno = value; }
    void LaunchDocument(ZVStringRef document) override { ZVWindowsSystemLaunchDocument(document); }
    void LaunchUrl(ZVStringRef url) override { ZVWindowsSystemLaunchUrl(url); }
    void DoAlternateLanguage(ZVStringRef script, ZVStringRef language) override
    {
        ZVWindowsSystemDoAlternateLanguage(script, language);
    }
    bool ListAlternateLanguages(ZVStringRef &r_languages) override
    {
        return ZVWindowsSystemListAlternateLanguages(r_languages);
    }
    bool ListDNSServers(ZVStringRef &r_servers) override { return ZVWindowsSystemListDNSServers(r_servers); }
    bool ResolveNativePath(ZVStringRef path, ZVStringRef &r_resolved) override
    {
        return ZVWindowsSystemResolveNativePath(path, r_resolved);
    }

private:
    ZVWindowsExtension m_extension;
};

}  // namespace

ZVSystemInterface *ZVWindowsSystemCreate()
{
    return new (std::nothrow) ZVWindowsSystem();
}
