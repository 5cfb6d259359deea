// The Files module's rename, delete, create-folder and create-alias routines over the system
// interface's file operations.

#include "modules/files_folders.h"

#include "foundation/foundation.h"
#include "host/system_files.h"
#include "script/object_services.h"
#include "script/url.h"
#include "syntax/core_statements.h"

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
        {
            // A file the script still has open is closed before it goes.
            ZVCloseOpenFile(path);
            deleted = ZVWindowsSystemDeleteFile(path);
        }
    }
    if (deleted)
        ZVExecContextClearResult(ctxt);
    else
        ZVResultSetCString("can't delete that file");
}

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
