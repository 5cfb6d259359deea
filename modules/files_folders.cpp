// The Files module's rename, delete, create-folder and create-alias routines over the system
// interface's file operations, and its queries of the system: folder listings, free space,
// drives, temporary names, the process table and the file-creation mask; and the registry's
// listing and deleting.

#include "modules/files_folders.h"

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "system/process.h"
#include "system/secure_mode.h"
#include "system/system.h"
#include "system/system_files.h"
#include "system/system_interface.h"
#include "script/object_services.h"
#include "script/url.h"

void ZVFilesExecRename(ZVExecContext &ctxt, ZVStringRef from, ZVStringRef to)
{
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    if (ZVWindowsSystemRenameFile(from, to))
        ZVExecContextClearResult(ctxt);
    else
        ZVResultSetCString("can't rename file");
}

void ZVFilesExecDeleteFile(ZVExecContext &ctxt, ZVStringRef path, bool folders)
{
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    bool deleted = false;
    if (!ZVStringIsEmpty(path))
    {
        if (ZVWindowsSystemFolderExists(path))
            deleted = folders && ZVWindowsSystemDeleteFolder(path);
        else if (ZVWindowsSystemFileExists(path))
            deleted = ZVWindowsSystemDeleteFile(path);
    }
    if (deleted)
        ZVExecContextClearResult(ctxt);
    else
        ZVResultSetCString("can't delete that file");
}

const ZVExecMethodInfo kZVNetworkDeleteUrlMethod = {"Network.DeleteUrl", 1};

// "delete url": a local file URL deletes the file; resource data of "resfile:" is not kept on
// this platform; anything else goes to the URL's own deleting.
void ZVNetworkExecDeleteUrl(ZVExecContext &ctxt, ZVStringRef url)
{
    ZVStringRef path;
    if (ZVUrlGetLocalFilePath(url, path))
    {
        ZVFilesExecDeleteFile(ctxt, path, false);
        ZVValueRelease(path);
    }
    else if (ZVStringGetLength(url) > 8 && ZVStringBeginsWithCString(url, "resfile:", kZVStringOptionCompareCaseless))
        ZVResultSetCString("can't delete that file");
    else
        ZVUrlDeleteRemote(ctxt, url);
}

void ZVFilesExecCreateFolder(ZVExecContext &ctxt, ZVStringRef path)
{
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    if (!ZVStringIsEmpty(path) && ZVWindowsSystemCreateFolder(path))
        ZVExecContextClearResult(ctxt);
    else
        ZVResultSetCString("can't create that directory");
}

void ZVFilesExecCreateAlias(ZVExecContext &ctxt, ZVStringRef alias, ZVStringRef target)
{
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    if (!ZVStringIsEmpty(alias) && !ZVStringIsEmpty(target) && ZVWindowsSystemCreateAlias(target, alias))
        ZVExecContextClearResult(ctxt);
    else
        ZVResultSetCString("can't create that alias");
}

// ---- paths ----

namespace
{

// A path the system made from another, or empty with the failure's result text (an empty answer
// is a failure too). The value is none after a denied disk check, which has raised its error.
void PathQuery(ZVExecContext &ctxt, bool (*query)(ZVStringRef, ZVStringRef &), ZVStringRef path,
               const char *failure, ZVStringRef &r_path)
{
    r_path = nullptr;
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    ZVStringRef made = nullptr;
    if (ZVSystemObject != nullptr && !ZVStringIsEmpty(path) && query(path, made) && !ZVStringIsEmpty(made))
    {
        r_path = made;
        if (failure != nullptr)
            ZVExecContextClearResult(ctxt);
        return;
    }
    ZVValueRelease(made);
    r_path = ZVValueRetain(ZVEmptyString);
    if (failure != nullptr)
        ZVResultSetCString(failure);
}

bool SpecialFolder(ZVStringRef name, ZVStringRef &r_path)
{
    if (ZVStringIsEqualToCString(name, "resources", kZVStringOptionCompareCaseless))
        return ZVModeGetResourcesFolder(r_path);
    ZVNameRef key = nullptr;
    if (!ZVNameCreate(name, key))
        return false;
    bool found = ZVSystemGetSpecialFolder(key, r_path);
    ZVValueRelease(key);
    return found;
}

} // namespace

void ZVFilesEvalSpecialFolderPath(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef &r_path)
{
    PathQuery(ctxt, SpecialFolder, name, "folder not found", r_path);
}

void ZVFilesEvalLongFilePath(ZVExecContext &ctxt, ZVStringRef path, ZVStringRef &r_path)
{
    PathQuery(ctxt, ZVSystemLongFilePath, path, "can't get", r_path);
}

void ZVFilesEvalShortFilePath(ZVExecContext &ctxt, ZVStringRef path, ZVStringRef &r_path)
{
    PathQuery(ctxt, ZVSystemShortFilePath, path, "can't get", r_path);
}

// The target of an alias, with the result cleared; empty when the path is no alias.
void ZVFilesEvalAliasReference(ZVExecContext &ctxt, ZVStringRef alias, ZVStringRef &r_path)
{
    PathQuery(ctxt, ZVSystemResolveAlias, alias, nullptr, r_path);
    if (r_path != nullptr)
        ZVExecContextClearResult(ctxt);
}

// ---- system queries ----

namespace
{

// Stores a list the system made, or the empty string when it made none.
void ListOrEmpty(bool made, ZVStringRef list, ZVStringRef &r_list)
{
    r_list = made && list != nullptr ? list : ZVValueRetain(ZVEmptyString);
}

void Listing(ZVExecContext &ctxt, bool files, ZVStringRef &r_list)
{
    r_list = nullptr;
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    ZVStringRef list = nullptr;
    bool made = ZVSystemObject != nullptr && ZVSystemListFolder(files, false, list);
    ListOrEmpty(made, list, r_list);
}

// The process table after ended entries are removed, one line per entry.
void ProcessList(ZVExecContext &ctxt, bool ids, ZVStringRef &r_list)
{
    ZVProcessTableReap();
    ZVListRef list = nullptr;
    bool ok = ZVListCreateMutable('\n', list);
    for (uint16_t i = 0; ok && i < ZVProcessCount; i++)
        ok = ids ? ZVListAppendFormat(list, "%u", ZVProcessTable[i].process_id)
                 : ZVListAppend(list, reinterpret_cast<ZVValueRef>(ZVProcessTable[i].name));
    if (!ok || !ZVListCopyAsStringAndRelease(list, r_list))
    {
        if (!ok)
            ZVValueRelease(list);
        r_list = nullptr;
        ZVExecContextLegacyThrow(ctxt, 1);
    }
}

} // namespace

void ZVFilesEvalDirectories(ZVExecContext &ctxt, ZVStringRef &r_list) { Listing(ctxt, false, r_list); }
void ZVFilesEvalFiles(ZVExecContext &ctxt, ZVStringRef &r_list) { Listing(ctxt, true, r_list); }

void ZVFilesEvalDiskSpace(ZVExecContext &ctxt, double &r_bytes)
{
    r_bytes = ZVSystemObject != nullptr ? ZVSystemGetFreeDiskSpace() : 0;
}

void ZVFilesEvalDrives(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    r_list = nullptr;
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    if (ZVSystemObject == nullptr || !ZVSystemGetDrives(r_list))
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
}

void ZVFilesEvalDriverNames(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    r_list = nullptr;
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    if (ZVSystemObject == nullptr || !ZVSystemGetDriverNames(r_list))
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
}

void ZVFilesEvalTempName(ZVExecContext &ctxt, ZVStringRef &r_path)
{
    // The name is of a file made on the disk.
    r_path = nullptr;
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    ZVStringRef path = nullptr;
    bool made = ZVSystemObject != nullptr && ZVSystemGetTemporaryFileName(path);
    ListOrEmpty(made, path, r_path);
}

void ZVFilesEvalOpenProcesses(ZVExecContext &ctxt, ZVStringRef &r_list) { ProcessList(ctxt, false, r_list); }
void ZVFilesEvalOpenProcessesIds(ZVExecContext &ctxt, ZVStringRef &r_list) { ProcessList(ctxt, true, r_list); }

void ZVFilesGetUMask(ZVExecContext &ctxt, uint32_t &r_mask) { r_mask = ZVSystemObject != nullptr ? ZVSystemGetUmask() : 0; }
void ZVFilesSetUMask(ZVExecContext &ctxt, uint32_t mask)
{
    if (ZVSystemObject != nullptr)
        ZVSystemSetUmask(uint16_t(mask & 0777));
}

// ---- the registry ----

namespace
{
constexpr int32_t kRegistryDenied = 682;

// A failure of the registry is its text in the result; success clears the result.
void RegistryResult(ZVExecContext &ctxt, ZVStringRef error, bool &r_failed)
{
    r_failed = error != nullptr && !ZVStringIsEmpty(error);
    if (r_failed)
        ZVResultSetValue(error);
    else
        ZVExecContextClearResult(ctxt);
    ZVValueRelease(error);
}
} // namespace

void ZVFilesEvalListRegistry(ZVExecContext &ctxt, ZVStringRef key, ZVStringRef &r_list)
{
    r_list = nullptr;
    if ((ZVSecureModeFlags & kZVSecureModeRegistryRead) != 0)
    {
        ZVExecContextLegacyThrow(ctxt, kRegistryDenied);
        return;
    }
    ZVListRef list = nullptr;
    ZVStringRef error = nullptr;
    if (!ZVWindowsSystemListRegistry(key, list, error))
    {
        ZVValueRelease(list);
        ZVValueRelease(error);
        ctxt.status = kZVExecStatusError;
        return;
    }
    bool failed;
    RegistryResult(ctxt, error, failed);
    ZVStringRef text = nullptr;
    if (failed || list == nullptr)
        ZVValueRelease(list);
    else if (!ZVListCopyAsStringAndRelease(list, text))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    r_list = text != nullptr ? text : ZVValueRetain(ZVEmptyString);
}

void ZVFilesEvalDeleteRegistry(ZVExecContext &ctxt, ZVStringRef key, bool &r_deleted)
{
    r_deleted = false;
    if ((ZVSecureModeFlags & kZVSecureModeRegistryWrite) != 0)
    {
        ZVExecContextLegacyThrow(ctxt, kRegistryDenied);
        return;
    }
    ZVStringRef error = nullptr;
    if (!ZVWindowsSystemDeleteRegistry(key, error))
    {
        ZVValueRelease(error);
        ctxt.status = kZVExecStatusError;
        return;
    }
    bool failed;
    RegistryResult(ctxt, error, failed);
    r_deleted = !failed;
}
