// Child processes from scripts: open and close go through the system interface, which appends
// the table entry and its pipes; launching starts a program with no pipes or hands a document or
// URL to the desktop; the shell function runs a command and waits for its output.

#include "modules/files_processes.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/foundation.h"
#include "system/process.h"
#include "system/secure_mode.h"
#include "system/system.h"

namespace
{

constexpr uint32_t kEncodingNative = 1;
constexpr uint32_t kModeNeither = 1;

// Without the system interface (before engine open) nothing can start.
bool SystemReady()
{
    if (ZVSystemObject != nullptr)
        return true;
    ZVResultSetCString("not opened");
    return false;
}

// The index of the live entry of the name, after ended entries are removed; -1 without one.
int32_t FindProcess(ZVNameRef name)
{
    ZVProcessTableReap();
    return ZVProcessTableFind(name);
}

void OpenProcess(ZVExecContext &ctxt, ZVNameRef name, uint32_t mode, uint32_t encoding, bool elevated)
{
    if (!ZVExecContextEnsureProcessAllowed(ctxt))
        return;
    if (FindProcess(name) >= 0)
    {
        ZVResultSetCString("process is already open");
        return;
    }
    ZVExecContextClearResult(ctxt);
    if (!SystemReady() || !ZVSystemStartProcess(name, nullptr, mode, elevated))
        return;
    int32_t index = ZVProcessTableFind(name);
    if (index >= 0)
        ZVProcessTable[index].encoding = encoding != 0 ? encoding : kEncodingNative;
}

// The characters a URL keeps as they are; every other byte (and any from 128) is %XX.
bool KeepsInUrl(uint8_t byte) { return byte < 128 && (isalnum(byte) || strchr("$-_.+!*'%(),;/?:@&=#", byte) != nullptr); }

} // namespace

const ZVExecMethodInfo kZVFilesLaunchAppMethod = {"Files.LaunchApp", 2};
const ZVExecMethodInfo kZVFilesLaunchDocumentMethod = {"Files.LaunchDocument", 1};
const ZVExecMethodInfo kZVFilesLaunchUrlMethod = {"Files.LaunchUrl", 1};

void ZVFilesExecOpenProcess(ZVExecContext &ctxt, ZVNameRef name, uint32_t mode, uint32_t encoding)
{
    OpenProcess(ctxt, name, mode, encoding, false);
}

void ZVFilesExecOpenElevatedProcess(ZVExecContext &ctxt, ZVNameRef name, uint32_t mode, uint32_t encoding)
{
    OpenProcess(ctxt, name, mode, encoding, true);
}

void ZVFilesExecCloseProcess(ZVExecContext &ctxt, ZVNameRef name)
{
    int32_t index = FindProcess(name);
    if (index < 0 || ZVSystemObject == nullptr)
    {
        ZVResultSetCString("process is not open");
        return;
    }
    ZVExecContextClearResult(ctxt);
    ZVSystemCloseProcess(uint16_t(index));
}

void ZVFilesExecLaunchApp(ZVExecContext &ctxt, ZVNameRef application, ZVStringRef document)
{
    if (!ZVExecContextEnsureProcessAllowed(ctxt))
        return;
    if (FindProcess(application) >= 0)
    {
        ZVResultSetCString("process is already open");
        return;
    }
    ZVExecContextClearResult(ctxt);
    if (SystemReady())
        ZVSystemStartProcess(application, document != nullptr ? document : ZVEmptyString, kModeNeither, false);
}

void ZVFilesExecLaunchDocument(ZVExecContext &ctxt, ZVStringRef document)
{
    if (!ZVExecContextEnsureProcessAllowed(ctxt) || !SystemReady())
        return;
    ZVSystemLaunchDocument(document != nullptr ? document : ZVEmptyString);
}

void ZVFilesLaunchUrl(ZVExecContext &ctxt, ZVStringRef url)
{
    char *text = nullptr;
    if (!ZVStringConvertToCString(url != nullptr ? url : ZVEmptyString, text))
    {
        ZVExecContextLegacyThrow(ctxt, 1);
        return;
    }
    ZVStringRef encoded = nullptr;
    bool ok = ZVStringCreateMutable(0, encoded);
    bool keep_all = strncmp(text, "file:", 5) == 0;
    for (const char *p = text; ok && *p != '\0'; p++)
    {
        uint8_t byte = uint8_t(*p);
        ok = keep_all || KeepsInUrl(byte) ? ZVStringAppendNativeChar(encoded, char_t(byte))
                                          : ZVStringAppendFormat(encoded, "%%%02X", unsigned(byte));
    }
    ZVMemoryDeallocate(text);
    if (!ok)
    {
        ZVValueRelease(encoded);
        ZVExecContextLegacyThrow(ctxt, 1);
        return;
    }
    if (ZVExecContextEnsureProcessAllowed(ctxt) && SystemReady())
        ZVSystemLaunchUrl(encoded);
    ZVValueRelease(encoded);
}

void ZVFilesEvalShell(ZVExecContext &ctxt, ZVStringRef command, ZVStringRef &r_output)
{
    constexpr int32_t kShellFailed = 539, kShellDenied = 541;
    r_output = nullptr;
    if ((ZVSecureModeFlags & kZVSecureModeProcess) != 0)
    {
        ZVExecContextLegacyThrow(ctxt, kShellDenied);
        return;
    }
    if (ZVSystemObject == nullptr || ZVSystemShell(command, r_output) != kZVStreamStatusNormal)
    {
        ZVValueRelease(r_output);
        r_output = nullptr;
        ZVExecContextLegacyThrow(ctxt, kShellFailed);
    }
}
