// The Files module's open and close of files and drivers. The streams
// come from the system interface, which resolves the engine path; a driver is opened as a
// device. Failures are texts in the result, as the file commands report them.

#include "modules/files_open.h"

#include <new>

#include "foundation/foundation.h"
#include "system/system.h"
#include "script/object_services.h"

namespace
{

// The system interface's open modes.
enum : uint32_t
{
    kSystemRead = 0,
    kSystemWrite = 1,
    kSystemUpdate = 2,
    kSystemAppend = 3,
};

// The byte-order mark of the file's first bytes; the four-byte marks before the two-byte ones.
uint32_t DetectEncoding(ZVStringRef path)
{
    ZVStreamHandle *stream = ZVSystemOpenFile(path, kSystemRead);
    if (stream == nullptr)
        return 1;
    uint8_t bytes[4] = {};
    uint32_t read = 0;
    ZVStreamRead(bytes, 4, stream, read);
    ZVStreamRelease(stream);
    if (read >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0)
        return 7;
    if (read >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF)
        return 8;
    if (read >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return 2;
    if (read >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return 4;
    if (read >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return 5;
    return 1;
}

void OpenFileOrDriver(ZVExecContext &ctxt, ZVNameRef name, uint32_t mode, uint32_t encoding, bool driver)
{
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    ZVStringRef path = ZVNameGetString(name);
    uint32_t index;
    if (ZVOpenFilesFind(path, index))
        ZVCloseOpenFile(index);

    if (encoding == 0)
        encoding = driver ? 1 : DetectEncoding(path);

    ZVOpenFileEntry entry = {nullptr, mode, encoding, nullptr, nullptr};
    switch (mode)
    {
    case 0: // append
        entry.write_stream = ZVSystemOpenFile(path, kSystemAppend, false, driver);
        break;
    case 3: // read
        entry.read_stream = ZVSystemOpenFile(path, kSystemRead, false, driver);
        break;
    case 4: // write
        entry.write_stream = ZVSystemOpenFile(path, kSystemWrite, false, driver);
        break;
    case 5: // update: one stream both ways
        entry.read_stream = entry.write_stream = ZVSystemOpenFile(path, kSystemUpdate, false, driver);
        break;
    default:
        break;
    }
    if (entry.read_stream == nullptr && entry.write_stream == nullptr)
    {
        ZVResultSetCString("can't open that file");
        return;
    }
    entry.name = ZVValueRetain(path);
    if (!ZVOpenFilesAppend(entry))
    {
        ZVValueRelease(entry.name);
        if (entry.read_stream != nullptr)
            ZVStreamRelease(entry.read_stream);
        if (entry.write_stream != nullptr && entry.write_stream != entry.read_stream)
            ZVStreamRelease(entry.write_stream);
        ZVResultSetCString("can't open that file");
    }
}

void CloseFileOrDriver(ZVExecContext &ctxt, ZVNameRef name)
{
    uint32_t index;
    if (!ZVOpenFilesFind(ZVNameGetString(name), index))
    {
        ZVResultSetCString("file is not open");
        return;
    }
    ZVCloseOpenFile(index);
    ZVExecContextClearResult(ctxt);
}

} // namespace

void ZVFilesExecOpenFile(ZVExecContext &ctxt, ZVNameRef name, uint32_t mode, uint32_t encoding)
{
    OpenFileOrDriver(ctxt, name, mode, encoding, false);
}

void ZVFilesExecOpenDriver(ZVExecContext &ctxt, ZVNameRef name, uint32_t mode, uint32_t encoding)
{
    OpenFileOrDriver(ctxt, name, mode, encoding, true);
}

void ZVFilesExecCloseFile(ZVExecContext &ctxt, ZVNameRef name) { CloseFileOrDriver(ctxt, name); }

void ZVFilesExecCloseDriver(ZVExecContext &ctxt, ZVNameRef name) { CloseFileOrDriver(ctxt, name); }

void ZVFilesEvalOpenFiles(ZVExecContext &ctxt, ZVStringRef &r_names)
{
    ZVListRef list;
    if (!ZVListCreateMutable('\n', list))
    {
        r_names = ZVValueRetain(ZVEmptyString);
        return;
    }
    for (uint32_t i = 0; i < ZVOpenFilesCount(); i++)
        ZVListAppend(list, reinterpret_cast<ZVValueRef>(ZVOpenFilesEntry(i)->name));
    if (!ZVListCopyAsStringAndRelease(list, r_names))
        r_names = ZVValueRetain(ZVEmptyString);
}
