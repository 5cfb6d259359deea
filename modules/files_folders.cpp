// The Files module's rename, delete, create-folder and create-alias routines over the system
// interface's file operations.

#include "modules/files_folders.h"

#include "foundation/foundation.h"
#include "host/system_files.h"
#include "script/object_services.h"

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
