// The export of bitmaps to files and data, the new image of a snapshot import, and the metadata
// record the export routines take.
#include "modules/interface_export.h"

#include <cstdlib>
#include <sys/stat.h>

#include "platform/replacement_file.h"
#include "stacks/control.h"
#include "system/installer_services.h"
#include "system/settings.h"
#include "system/secure_mode.h"
#include "system/stream.h"
#include "system/system.h"
#include "graphics/image_bitmap.h"
#include "images/image_content.h"
#include "images/image_control.h"
#include "images/png_codec.h"
#include "modules/interface_image_palette.h"
#include "objects/dispatcher.h"
#include "script/exec_context.h"
#include "stacks/card.h"
#include "stacks/stack.h"

namespace
{
// Thrown when a target file cannot be prepared, before any encoding. Failures after that point,
// whether in encoding, writing or committing, give kErrorExportEncode.
constexpr int32_t kErrorExportOpen = 189;
constexpr int32_t kErrorExportEncode = 190;
constexpr int32_t kErrorImportCantModify = 264;
constexpr int32_t kErrorImportSnapshot = 636;
constexpr int32_t kErrorDiskAccess = 679;

// The template's dither setting, the palette and the density of the command.
bool Encode(ZVExecContext &ctxt, const ZVImageBitmap *bitmap, uint32_t format, ZVImagePaletteSettings *palette,
            ZVImageMetadata *metadata, ZVStreamHandle *stream, ZVStreamHandle *mask)
{
    ZVImage *model = ZVObjectAsImage(ZVTemplateImage);
    // Dithering is on unless the template image carries the flag against it, and also when there
    // is no template image to ask.
    bool dither = model == nullptr || (model->flags & kZVImageFlagDontDither) == 0;
    ZVImageDensity density = {0, 0};
    ZVImageParseExportMetadata(ctxt, metadata != nullptr ? metadata->array : nullptr, density);
    // Without a palette the encoder gets kind 0, count 0 and no colours.
    uint32_t kind = palette != nullptr ? palette->kind : 0;
    uint32_t count = palette != nullptr ? palette->count : 0;
    // The web-safe palette and an optimal one of no stated size offer up to 256 colours.
    if ((kind == kZVPaletteOptimized || kind == kZVPaletteStandard) && count == 0)
        count = 256;
    return ZVImageExportWithPalette(bitmap, format, kind, palette != nullptr ? palette->colors : nullptr, count,
                                    dither, &density, stream, mask);
}
} // namespace

// The error is already thrown when this returns false, so a caller only has to return.
bool ZVInterfaceDiskAllowed(ZVExecContext &ctxt)
{
    if (ZVSecureModeCanAccessDisk())
        return true;
    ZVExecContextLegacyThrow(ctxt, kErrorDiskAccess);
    return false;
}

namespace
{
// The new file that takes a path's place when the export has succeeded; none for an empty path.
struct ExportFile
{
    ZVPlatformReplacement *replacement = nullptr;
    uint32_t permissions = 0666; // a file replaced keeps its own
};

// An empty path succeeds and leaves replacement null, which the export later reads as "no mask
// wanted". Callers that require a file must test for an empty path themselves.
bool ExportFileCreate(ZVStringRef path, ExportFile &r_file)
{
    if (ZVStringIsEmpty(path))
        return true;
    // Both start as null because the chain below stops at its first failure, and the cleanup at
    // the end runs whatever was reached.
    ZVStringRef resolved = nullptr;
    char *native = nullptr;
    bool ok = ZVSystemResolvePath(path, resolved) && ZVInstallerNativePath(resolved, native);
    // A folder cannot be written as a file: refused before anything is written.
    struct stat info;
    // The info structure is filled only when stat succeeds, so the tests below look at exists
    // before reading it.
    bool exists = ok && stat(native, &info) == 0;
    ok = ok && !(exists && S_ISDIR(info.st_mode)) && ZVPlatformReplacementCreate(native, r_file.replacement);
    // The mask keeps the permission bits and drops the file type: a mode of 0100644 becomes 0644.
    // A path that does not exist yet stays at 0666.
    if (ok && exists && S_ISREG(info.st_mode))
        r_file.permissions = info.st_mode & 0777;
    ZVMemoryDeallocate(native);
    ZVValueRelease(resolved);
    return ok;
}

// The stream's bytes written to the new file (which the stream no longer needs).
bool ExportFileWrite(ExportFile &x_file, ZVStreamHandle *stream)
{
    void *buffer = nullptr;
    uint32_t length = 0;
    bool ok = ZVStreamTakeBufferAndClose(stream, buffer, length) == kZVStreamStatusNormal &&
              ZVPlatformReplacementWrite(x_file.replacement, buffer, length);
    free(buffer);
    return ok;
}

void ExportFileDiscard(ExportFile &x_file)
{
    if (x_file.replacement != nullptr)
        ZVPlatformReplacementDiscard(x_file.replacement);
    // Clearing the pointer makes a second discard do nothing.
    x_file.replacement = nullptr;
}
} // namespace

void ZVInterfaceExportToFile(ZVExecContext &ctxt, const ZVImageBitmap *bitmap, uint32_t format,
                             ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVStringRef file,
                             ZVStringRef mask)
{
    // Both files are written whole beside their targets and put in place only once the encoder
    // has succeeded, so a failed export leaves an existing file and mask as they were.
    ExportFile file_out, mask_out;
    // The mask is optional but the file is not, hence the separate test for an empty file path.
    // The mask is prepared first, so it is the only replacement that can need discarding here.
    if (!ExportFileCreate(mask, mask_out) || ZVStringIsEmpty(file) || !ExportFileCreate(file, file_out))
    {
        ExportFileDiscard(mask_out);
        ZVExecContextLegacyThrow(ctxt, kErrorExportOpen);
        return;
    }
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    ZVStreamHandle *mask_stream = mask_out.replacement != nullptr ? ZVMemoryStreamCreateEmpty() : nullptr;
    // A null bitmap is treated as an encoding failure here, unlike in ZVInterfaceExportToData,
    // where it gives empty data.
    bool ok = bitmap != nullptr && stream != nullptr && (mask_out.replacement == nullptr || mask_stream != nullptr) &&
              Encode(ctxt, bitmap, format, palette, metadata, stream, mask_stream);
    if (ok)
    {
        ok = ExportFileWrite(file_out, stream);
        // ExportFileWrite has closed the stream, so the pointer is cleared to keep the release
        // below from touching it again.
        stream = nullptr;
    }
    if (ok && mask_stream != nullptr)
    {
        ok = ExportFileWrite(mask_out, mask_stream);
        mask_stream = nullptr;
    }
    // Streams still held at this point are those that a failure kept from being written.
    ZVStreamRelease(stream);
    ZVStreamRelease(mask_stream);
    // The mask is committed first, and the file follows only if that worked, so a mask that cannot
    // be put in place leaves the existing file alone. Each replacement counts as used up by its
    // commit, successful or not, and is cleared so that the discards below skip it.
    if (ok && mask_out.replacement != nullptr)
    {
        ok = ZVPlatformReplacementCommit(mask_out.replacement, mask_out.permissions);
        mask_out.replacement = nullptr;
    }
    if (ok)
    {
        ok = ZVPlatformReplacementCommit(file_out.replacement, file_out.permissions);
        file_out.replacement = nullptr;
    }
    if (!ok)
    {
        ExportFileDiscard(file_out);
        ExportFileDiscard(mask_out);
        ZVExecContextLegacyThrow(ctxt, kErrorExportEncode);
    }
}

void ZVInterfaceExportToData(ZVExecContext &ctxt, const ZVImageBitmap *bitmap, uint32_t format,
                             ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVDataRef &r_data)
{
    // No bitmap is not an error here: the result is empty data.
    if (bitmap == nullptr)
    {
        r_data = ZVValueRetain(ZVEmptyData);
        return;
    }
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    bool ok = stream != nullptr && Encode(ctxt, bitmap, format, palette, metadata, stream, nullptr);
    void *buffer = nullptr;
    uint32_t length = 0;
    // The buffer is taken even after a failed encoding, because this call is also what closes the
    // stream.
    if (stream != nullptr && ZVStreamTakeBufferAndClose(stream, buffer, length) != kZVStreamStatusNormal)
        ok = false;
    if (ok && !ZVDataCreateWithBytes(static_cast<const uint8_t *>(buffer), length, r_data))
        ok = false;
    free(buffer);
    if (!ok)
        ZVExecContextLegacyThrow(ctxt, kErrorExportEncode);
}

// Importing needs a default stack that may be modified. Having no default stack throws the same
// error as a protected one.
bool ZVInterfaceCanImport(ZVExecContext &ctxt)
{
    if (ZVDefaultStack != nullptr && (ZVDefaultStack->flags & kZVStackFlagCantModify) == 0)
        return true;
    ZVExecContextLegacyThrow(ctxt, kErrorImportCantModify);
    return false;
}

// This routine takes over the bitmap and frees it on success and failure alike, so the caller must
// not use it afterwards.
void ZVInterfaceImportSnapshotBitmap(ZVExecContext &ctxt, ZVImageBitmap *bitmap)
{
    ZVControl *source = ZVObjectAsControl(ZVTemplateImage);
    ZVCard *card = ZVDefaultStack != nullptr ? ZVDefaultStack->curcard : nullptr;
    ZVImage *image = nullptr;
    if (source != nullptr && card != nullptr)
    {
        // The template is lent to the current card while it is cloned, then gets its own owner
        // back, since it is shared and outlives this import.
        ZVObject *saved_owner = source->owner;
        source->owner = card;
        image = ZVObjectAsImage(source->clone(false, kZVPlacementNone, false));
        source->owner = saved_owner;
    }
    ZVImageBitmapCheckTransparency(bitmap);
    if (image != nullptr)
        image->owner = card;
    if (image == nullptr || !ZVImageSetBitmap(image, bitmap, true))
    {
        // The clone has not been attached to the card yet, so on failure it is deleted here.
        // Attaching waits until the bitmap is set, so the card never receives an image without its
        // picture.
        if (image != nullptr)
            ZVObjectDelete(image);
        ZVExecContextLegacyThrow(ctxt, kErrorImportSnapshot);
    }
    else
        ZVControlAttachToParent(image, kZVPlacementCenter, false);
    ZVImageBitmapFree(bitmap);
}

// Only a reference to the array is kept. Its contents are first read in Encode, so this step
// always succeeds, and ZVImageMetadataFree must later release the reference.
bool ZVImageMetadataFromArray(ZVExecContext &ctxt, ZVArrayRef array, ZVImageMetadata &r_metadata)
{
    r_metadata.array = ZVValueRetain(array);
    return true;
}

void ZVImageMetadataFree(ZVImageMetadata &x_metadata)
{
    ZVValueRelease(x_metadata.array);
    x_metadata.array = nullptr;
}
