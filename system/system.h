// The forwarding layer over the system interface: small free functions that take engine values
// and engine paths, resolve and convert the paths, call the system object's operation, convert
// the results back and release every temporary. Also the operations only this layer performs:
// whole-file reads and writes, folder listings, the shell call with its output, the special,
// resources and current folders.
//
// Failures that scripts see go into the result variable as the texts "can't open file",
// "error reading file", "error writing file" and "not supported".
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/stream.h"
#include "system/system_interface.h"

// +infinity once the system is initialised: the mark the number routines compare with to
// detect overflow.
extern double ZVEngineInfinity;

// Creates the system object, initialises it and hands it the current error number. Once, at
// engine initialisation; false when the object cannot be made or initialised.
bool ZVSystemInitialize();
void ZVSystemFinalize();

// ---- plain forwarders ----

double ZVSystemGetCurrentTime();
void ZVSystemSetEnvironmentVariable(ZVStringRef name, ZVStringRef value);
void ZVSystemUnsetEnvironmentVariable(ZVStringRef name);
bool ZVSystemGetEnvironmentVariable(ZVStringRef name, ZVStringRef &r_value);
double ZVSystemGetFreeDiskSpace();
void ZVSystemLaunchDocument(ZVStringRef document);
void ZVSystemLaunchUrl(ZVStringRef url);
void ZVSystemDoAlternateLanguage(ZVStringRef script, ZVStringRef language);
bool ZVSystemListAlternateLanguages(ZVStringRef &r_languages);
void ZVSystemSetErrno(int32_t value);
int32_t ZVSystemGetErrno();
void ZVSystemSleep(double seconds);
void ZVSystemAlarm(double seconds);
uint32_t ZVSystemGetProcessId();
bool ZVSystemGetVersion(ZVStringRef &r_version);
ZVNameRef ZVSystemGetProcessor();
bool ZVSystemGetMachine(ZVStringRef &r_machine);
bool ZVSystemGetAddress(ZVStringRef &r_address);
// Both return the mask as it was.
uint16_t ZVSystemSetUmask(uint16_t mask);
uint16_t ZVSystemGetUmask();
bool ZVSystemGetDrives(ZVStringRef &r_drives);
bool ZVSystemGetDriverNames(ZVStringRef &r_names);
bool ZVSystemPathToNative(ZVStringRef path, ZVStringRef &r_native);
bool ZVSystemPathFromNative(ZVStringRef native, ZVStringRef &r_path);
bool ZVSystemGetTemporaryFileName(ZVStringRef &r_path);
bool ZVSystemStartProcess(ZVNameRef name, ZVStringRef document, uint32_t mode, bool elevated);
void ZVSystemCloseProcess(uint16_t index);
void ZVSystemCheckProcesses();
void ZVSystemKillProcess(int32_t process_id, int32_t signal);
void ZVSystemKillAllProcesses();
bool ZVSystemTextToUnicode(uint32_t encoding, const void *input, uint32_t input_length, void *output,
                           uint32_t &x_output_capacity, uint32_t &r_output_length);
bool ZVSystemListDNSServers(ZVStringRef &r_servers);
bool ZVSystemPoll(double seconds, int32_t extra_descriptor);
bool ZVSystemIsInteractiveConsole(int32_t descriptor);
void *ZVSystemResolveModuleSymbol(ZVSystemModuleRef module, ZVStringRef name);
void ZVSystemUnloadModule(ZVSystemModuleRef module);
uint32_t ZVSystemGetSystemError();

// ---- forwarders with path resolution (engine paths in) ----

// Engine path to resolved engine path; relative paths stay relative.
bool ZVSystemResolvePath(ZVStringRef path, ZVStringRef &r_resolved);
// Mode 3 (append) starts at the end; otherwise a positive offset is the start. Devices are
// opened through OpenDevice; files are mapped only when asked and the mapping setting is on.
ZVStreamHandle *ZVSystemOpenFile(ZVStringRef path, uint32_t mode, bool map = false, bool device = false,
                                 int64_t offset = 0);
ZVSystemModuleRef ZVSystemLoadModule(ZVStringRef path);
bool ZVSystemCreateFolder(ZVStringRef path);
bool ZVSystemDeleteFolder(ZVStringRef path);
bool ZVSystemDeleteFile(ZVStringRef path);
// The renames fail when the target exists.
bool ZVSystemRenameFile(ZVStringRef from, ZVStringRef to);
bool ZVSystemBackupFile(ZVStringRef from, ZVStringRef to);
bool ZVSystemUnbackupFile(ZVStringRef from, ZVStringRef to);
// Copies the permissions and times of one file to another (a saved file keeps those of the
// file it replaces).
bool ZVSystemCopyFileMetadata(ZVStringRef from, ZVStringRef to);
bool ZVSystemCreateAlias(ZVStringRef target, ZVStringRef alias);
bool ZVSystemResolveAlias(ZVStringRef alias, ZVStringRef &r_target);
bool ZVSystemLongFilePath(ZVStringRef path, ZVStringRef &r_long);
bool ZVSystemShortFilePath(ZVStringRef path, ZVStringRef &r_short);
bool ZVSystemSetCurrentFolder(ZVStringRef path);
bool ZVSystemChangePermissions(ZVStringRef path, uint16_t mode);
// Whether the path names an existing file (file true) or folder; false for an empty path.
bool ZVSystemPathTest(ZVStringRef path, bool file);
bool ZVSystemIsReadOnly(ZVStringRef path);

// ---- the layer's own operations ----

// The current folder in engine form; the empty string on failure.
bool ZVSystemGetCurrentFolder(ZVStringRef &r_path);
bool ZVSystemGetSpecialFolder(ZVNameRef name, ZVStringRef &r_path);
// With resources true the "resources" folder (none here: empty); otherwise the folder of the
// default stack's file. The empty string on any failure.
bool ZVSystemGetResourcesFolder(bool resources, ZVStringRef &r_path);
// The files (files true) or folders of the current folder, one per line; the long form gives
// "name,size,,created,modified,accessed,,,,permissions," with the name URL-encoded.
bool ZVSystemListFolder(bool files, bool long_form, ZVStringRef &r_list);
// Runs a shell command and gives its output with engine line endings; a non-zero exit code
// goes into the result. Status 0, or 2 when the command could not be run.
ZVStreamStatus ZVSystemShell(ZVStringRef command, ZVStringRef &r_output);

bool ZVSystemReadTextFile(ZVStringRef path, ZVStringRef &r_text);
bool ZVSystemReadBinaryFile(ZVStringRef path, ZVDataRef &r_data);
bool ZVSystemWriteTextFile(ZVStringRef path, ZVStringRef text);
bool ZVSystemWriteBinaryFile(ZVStringRef path, ZVDataRef data);

// ---- the optional interfaces ----

bool ZVSystemMCISendString(ZVStringRef command, ZVStringRef &r_result, bool &r_error);
bool ZVSystemQueryRegistry(ZVStringRef key, ZVValueRef &r_value, ZVStringRef &r_type, ZVStringRef &r_error);
bool ZVSystemSetRegistry(ZVStringRef key, ZVValueRef value, uint32_t type, ZVStringRef &r_error);
bool ZVSystemDeleteRegistry(ZVStringRef key, ZVStringRef &r_error);
bool ZVSystemListRegistry(ZVStringRef key, ZVListRef &r_list, ZVStringRef &r_error);
void ZVSystemResetTime();

bool ZVSystemSetResource(ZVStringRef path, ZVStringRef type, ZVStringRef id, ZVStringRef name, ZVStringRef flags,
                         ZVStringRef value, ZVStringRef &r_error);
bool ZVSystemGetResource(ZVStringRef path, ZVStringRef type, ZVStringRef id, ZVStringRef &r_value,
                         ZVStringRef &r_error);
bool ZVSystemGetResources(ZVStringRef path, ZVStringRef type, ZVListRef &r_list, ZVStringRef &r_error);
bool ZVSystemCopyResource(ZVStringRef from, ZVStringRef to, ZVStringRef type, ZVStringRef id, ZVStringRef new_id,
                          ZVStringRef &r_error);
bool ZVSystemDeleteResource(ZVStringRef path, ZVStringRef type, ZVStringRef id, ZVStringRef &r_error);
void ZVSystemCopyResourceFork(ZVStringRef from, ZVStringRef to);
bool ZVSystemReadResourceFork(ZVStringRef path, ZVDataRef &r_data);
bool ZVSystemWriteResourceFork(ZVStringRef path, ZVDataRef data);
// On a platform without the extras the type is 1 (foreground).
bool ZVSystemGetProcessType(uint32_t &r_type);
bool ZVSystemSetProcessType(uint32_t type);
bool ZVSystemSendToProgram(ZVStringRef message, ZVStringRef program, ZVStringRef event_type, bool reply,
                           ZVStringRef &r_reply);
bool ZVSystemReply(ZVStringRef message, ZVStringRef keyword, bool error);
bool ZVSystemRequestAppleEvent(uint32_t what, ZVStringRef &r_value);
bool ZVSystemRequestFromProgram(ZVStringRef message, ZVStringRef program, ZVStringRef &r_value);

bool ZVNumberIsNaN(double number);
