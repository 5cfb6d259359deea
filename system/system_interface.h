// The system interface: the one platform object through which the engine reaches files,
// folders, paths, processes, pipes, code modules, the environment, time and the registry. It is
// an abstract table of 67 operations in a fixed slot order; this platform's object implements
// every slot. The engine never calls the operations itself: the ZVSystem... forwarders
// (system/system.h) resolve and convert paths and call through the one process-wide pointer.
//
// Paths given to the operations are native paths (POSIX, UTF-8 at the platform layer) unless
// an operation says otherwise. Out strings receive a new reference that the caller releases;
// bool results report success.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/stream.h"

// One entry of a folder, as ListFolderEntries hands it to its callback.
struct ZVFolderEntry
{
    ZVStringRef name;
    uint64_t size;
    uint64_t resource_fork_size;  // 0 here
    uint32_t creation_time;       // seconds since 1970-01-01 UTC
    uint32_t modification_time;
    uint32_t access_time;
    uint32_t backup_time;         // 0 here
    uint32_t owner;
    uint32_t group;
    uint32_t permissions;         // the mode bits 0777
    uint32_t reserved_1;
    uint32_t reserved_2;
    uint8_t is_folder;
};

// Called once per entry; its answer does not stop the enumeration.
typedef bool (*ZVFolderEntryCallback)(void *context, const ZVFolderEntry &entry);

// A loaded code module (a shared object here).
struct ZVPlatformModule;
typedef ZVPlatformModule *ZVSystemModuleRef;

// Interface ids of QueryInterface.
enum : uint32_t
{
    kZVSystemInterfaceIdExtras = 0,
    kZVSystemInterfaceIdWindowsExtension = 1,
};

class ZVSystemInterface
{
public:
    // Slot 0: the optional interfaces; the objects returned are never released.
    virtual void *QueryInterface(uint32_t id) = 0;
    virtual bool Initialize() = 0;
    virtual void Finalize() = 0;
    // Never called; kept so that the slots after it keep their places.
    virtual void Reserved(uint32_t argument) = 0;
    virtual double GetCurrentTime() = 0;
    virtual bool GetVersion(ZVStringRef &r_version) = 0;
    virtual bool GetMachine(ZVStringRef &r_machine) = 0;
    virtual ZVNameRef GetProcessor() = 0;
    virtual bool GetAddress(ZVStringRef &r_address) = 0;
    virtual uint32_t GetProcessId() = 0;
    // Slot 10.
    virtual void Alarm(double seconds) = 0;
    virtual void Sleep(double seconds) = 0;
    // A null value deletes the variable.
    virtual void SetEnv(ZVStringRef name, ZVStringRef value) = 0;
    virtual bool GetEnv(ZVStringRef name, ZVStringRef &r_value) = 0;
    virtual bool CreateFolder(ZVStringRef path) = 0;
    virtual bool DeleteFolder(ZVStringRef path) = 0;
    virtual bool DeleteFile(ZVStringRef path) = 0;
    virtual bool RenameFile(ZVStringRef from, ZVStringRef to) = 0;
    virtual bool BackupFile(ZVStringRef from, ZVStringRef to) = 0;
    virtual bool UnbackupFile(ZVStringRef from, ZVStringRef to) = 0;
    // Slot 20.
    virtual bool CreateAlias(ZVStringRef target, ZVStringRef alias) = 0;
    // The target in engine form.
    virtual bool ResolveAlias(ZVStringRef alias, ZVStringRef &r_target) = 0;
    virtual bool GetCurrentFolder(ZVStringRef &r_path) = 0;
    virtual bool SetCurrentFolder(ZVStringRef path) = 0;
    virtual bool GetSpecialFolder(ZVNameRef name, ZVStringRef &r_path) = 0;
    // Bytes free on the file system of the current folder.
    virtual double GetFreeDiskSpace() = 0;
    virtual bool GetDriverNames(ZVStringRef &r_names) = 0;
    virtual bool GetDrives(ZVStringRef &r_drives) = 0;
    virtual bool FileExists(ZVStringRef path) = 0;
    virtual bool FolderExists(ZVStringRef path) = 0;
    // Slot 30.
    virtual bool IsReadOnly(ZVStringRef path) = 0;
    virtual bool ChangePermissions(ZVStringRef path, uint16_t mode) = 0;
    virtual uint16_t UMask(uint16_t mask) = 0;
    // Modes: 0 read, 1 write (emptied), 2 update, 3 append, 4 read and write (emptied).
    virtual ZVStreamHandle *OpenFile(ZVStringRef path, uint32_t mode) = 0;
    virtual ZVStreamHandle *OpenFileWithOptions(ZVStringRef path, uint32_t mode, bool map) = 0;
    // -10 input, -11 output, -12 error.
    virtual ZVStreamHandle *OpenStdFile(int32_t number, uint32_t mode) = 0;
    virtual ZVStreamHandle *OpenDevice(ZVStringRef path, uint32_t mode) = 0;
    // Engine form.
    virtual bool GetTemporaryFileName(ZVStringRef &r_path) = 0;
    virtual ZVSystemModuleRef LoadModule(ZVStringRef path) = 0;
    virtual void *ResolveModuleSymbol(ZVSystemModuleRef module, ZVStringRef name) = 0;
    // Slot 40.
    virtual void UnloadModule(ZVSystemModuleRef module) = 0;
    // The entries of the current folder.
    virtual bool ListFolderEntries(ZVFolderEntryCallback callback, void *context) = 0;
    // Engine form.
    virtual bool GetExecutablePath(ZVStringRef &r_path) = 0;
    virtual bool PathToNative(ZVStringRef path, ZVStringRef &r_native) = 0;
    virtual bool PathFromNative(ZVStringRef native, ZVStringRef &r_path) = 0;
    virtual bool ResolvePath(ZVStringRef path, ZVStringRef &r_resolved) = 0;
    virtual bool LongFilePath(ZVStringRef path, ZVStringRef &r_long) = 0;
    virtual bool ShortFilePath(ZVStringRef path, ZVStringRef &r_short) = 0;
    virtual bool Shell(ZVStringRef command, ZVDataRef &r_output, int32_t &r_exit_code) = 0;
    // Bytes produced.
    virtual uint32_t TextConvert(const void *input, uint32_t input_length, void *output,
                                 uint32_t output_capacity, uint8_t from_charset, uint8_t to_charset) = 0;
    // Slot 50.
    virtual bool TextToUnicode(uint32_t encoding, const void *input, uint32_t input_length, void *output,
                               uint32_t &x_output_capacity, uint32_t &r_output_length) = 0;
    virtual void CheckProcesses() = 0;
    virtual uint32_t GetSystemError() = 0;
    // The name's text is the program's command line; the document may be null.
    virtual bool StartProcess(ZVNameRef name, ZVStringRef document, uint32_t mode, bool elevated) = 0;
    virtual void CloseProcess(uint16_t index) = 0;
    virtual void Kill(int32_t process_id, int32_t signal) = 0;
    virtual void KillAll() = 0;
    virtual bool Poll(double seconds, int32_t extra_descriptor) = 0;
    virtual bool IsInteractiveConsole(int32_t descriptor) = 0;
    virtual int32_t GetErrno() = 0;
    // Slot 60.
    virtual void SetErrno(int32_t value) = 0;
    virtual void LaunchDocument(ZVStringRef document) = 0;
    virtual void LaunchUrl(ZVStringRef url) = 0;
    virtual void DoAlternateLanguage(ZVStringRef script, ZVStringRef language) = 0;
    virtual bool ListAlternateLanguages(ZVStringRef &r_languages) = 0;
    virtual bool ListDNSServers(ZVStringRef &r_servers) = 0;
    // An empty path gives the current folder; any other path is normalised.
    virtual bool ResolveNativePath(ZVStringRef path, ZVStringRef &r_resolved) = 0;

protected:
    ~ZVSystemInterface() {}
};

// The second interface of this platform's system object (QueryInterface id 1).
class ZVWindowsExtensionInterface
{
public:
    virtual bool MCISendString(ZVStringRef command, ZVStringRef &r_result, bool &r_error) = 0;
    virtual bool QueryRegistry(ZVStringRef key, ZVValueRef &r_value, ZVStringRef &r_type, ZVStringRef &r_error) = 0;
    virtual bool SetRegistry(ZVStringRef key, ZVValueRef value, uint32_t type, ZVStringRef &r_error) = 0;
    virtual bool DeleteRegistry(ZVStringRef key, ZVStringRef &r_error) = 0;
    virtual bool ListRegistry(ZVStringRef key, ZVListRef &r_list, ZVStringRef &r_error) = 0;
    virtual void ResetTime() = 0;

protected:
    ~ZVWindowsExtensionInterface() {}
};

// The extras interface of other platforms (QueryInterface id 0); absent here, so only its
// order of operations matters.
class ZVPlatformExtrasInterface
{
public:
    virtual bool SetResource(ZVStringRef path, ZVStringRef type, ZVStringRef id, ZVStringRef name,
                             ZVStringRef flags, ZVStringRef value, ZVStringRef &r_error) = 0;
    virtual bool GetResource(ZVStringRef path, ZVStringRef type, ZVStringRef id, ZVStringRef &r_value,
                             ZVStringRef &r_error) = 0;
    virtual bool GetResources(ZVStringRef path, ZVStringRef type, ZVListRef &r_list, ZVStringRef &r_error) = 0;
    virtual bool CopyResource(ZVStringRef from, ZVStringRef to, ZVStringRef type, ZVStringRef id,
                              ZVStringRef new_id, ZVStringRef &r_error) = 0;
    virtual bool DeleteResource(ZVStringRef path, ZVStringRef type, ZVStringRef id, ZVStringRef &r_error) = 0;
    virtual void CopyResourceFork(ZVStringRef from, ZVStringRef to) = 0;
    virtual bool ReadResourceFork(ZVStringRef path, ZVDataRef &r_data) = 0;
    virtual bool WriteResourceFork(ZVStringRef path, ZVDataRef data) = 0;
    virtual bool GetProcessType(uint32_t &r_type) = 0;
    virtual bool SetProcessType(uint32_t type) = 0;
    virtual bool SendToProgram(ZVStringRef message, ZVStringRef program, ZVStringRef event_type,
                               bool reply, ZVStringRef &r_reply) = 0;
    virtual bool Reply(ZVStringRef message, ZVStringRef keyword, bool error) = 0;
    virtual bool RequestAppleEvent(uint32_t what, ZVStringRef &r_value) = 0;
    virtual bool RequestFromProgram(ZVStringRef message, ZVStringRef program, ZVStringRef &r_value) = 0;

protected:
    ~ZVPlatformExtrasInterface() {}
};

// The one system object, made by ZVSystemInitialize and never replaced; null before.
extern ZVSystemInterface *ZVSystemObject;

// Makes this platform's system object; the caller keeps it for the life of the process.
// Null when out of memory.
ZVSystemInterface *ZVWindowsSystemCreate();

// ---- Operations of processes, the environment, time, modules, the registry and the other
// services. The system object forwards its slots to these; the process, registry and services
// code defines them. ----

bool ZVWindowsSystemInitialize();
void ZVWindowsSystemFinalize();
double ZVWindowsSystemGetCurrentTime();
bool ZVWindowsSystemGetVersion(ZVStringRef &r_version);
bool ZVWindowsSystemGetMachine(ZVStringRef &r_machine);
ZVNameRef ZVWindowsSystemGetProcessor();
bool ZVWindowsSystemGetAddress(ZVStringRef &r_address);
void ZVWindowsSystemAlarm(double seconds);
void ZVWindowsSystemSleep(double seconds);
void ZVWindowsSystemSetEnv(ZVStringRef name, ZVStringRef value);
bool ZVWindowsSystemGetEnv(ZVStringRef name, ZVStringRef &r_value);
ZVSystemModuleRef ZVWindowsSystemLoadModule(ZVStringRef path);
void *ZVWindowsSystemResolveModuleSymbol(ZVSystemModuleRef module, ZVStringRef name);
void ZVWindowsSystemUnloadModule(ZVSystemModuleRef module);
bool ZVWindowsSystemShell(ZVStringRef command, ZVDataRef &r_output, int32_t &r_exit_code);
uint32_t ZVWindowsSystemTextConvert(const void *input, uint32_t input_length, void *output,
                                    uint32_t output_capacity, uint8_t from_charset, uint8_t to_charset);
bool ZVWindowsSystemTextToUnicode(uint32_t encoding, const void *input, uint32_t input_length, void *output,
                                  uint32_t &x_output_capacity, uint32_t &r_output_length);
void ZVWindowsSystemCheckProcesses();
bool ZVWindowsSystemStartProcess(ZVNameRef name, ZVStringRef document, uint32_t mode, bool elevated);
void ZVWindowsSystemCloseProcess(uint16_t index);
void ZVWindowsSystemKill(int32_t process_id, int32_t signal);
void ZVWindowsSystemKillAll();
bool ZVWindowsSystemPoll(double seconds, int32_t extra_descriptor);
void ZVWindowsSystemLaunchDocument(ZVStringRef document);
void ZVWindowsSystemLaunchUrl(ZVStringRef url);
void ZVWindowsSystemDoAlternateLanguage(ZVStringRef script, ZVStringRef language);
bool ZVWindowsSystemListAlternateLanguages(ZVStringRef &r_languages);
bool ZVWindowsSystemListDNSServers(ZVStringRef &r_servers);

// The extension interface's operations.
bool ZVWindowsSystemMCISendString(ZVStringRef command, ZVStringRef &r_result, bool &r_error);
bool ZVWindowsSystemQueryRegistry(ZVStringRef key, ZVValueRef &r_value, ZVStringRef &r_type, ZVStringRef &r_error);
bool ZVWindowsSystemSetRegistry(ZVStringRef key, ZVValueRef value, uint32_t type, ZVStringRef &r_error);
bool ZVWindowsSystemDeleteRegistry(ZVStringRef key, ZVStringRef &r_error);
bool ZVWindowsSystemListRegistry(ZVStringRef key, ZVListRef &r_list, ZVStringRef &r_error);
void ZVWindowsSystemResetTime();
