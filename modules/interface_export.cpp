// The export of bitmaps to files and data, the new image of a snapshot import, and the metadata
// record the export routines take.
#include "modules/interface_export.h"

#include <cstdlib>

#include "stacks/control.h"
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
    bool dither = model == nullptr || (model->flags & kZVImageFlagDontDither) == 0;
    ZVImageDensity density = {0, 0};
    ZVImageParseExportMetadata(ctxt, metadata != nullptr ? metadata->array : nullptr, density);
    uint32_t kind = palette != nullptr ? palette->kind : 0;
    uint32_t count = palette != nullptr ? palette->count : 0;
    // The web-safe palette and an optimal one of no stated size offer up to 256 colours.
    if ((kind == kZVPaletteOptimized || kind == kZVPaletteStandard) && count == 0)
        count = 256;
    return ZVImageExportWithPalette(bitmap, format, kind, palette != nullptr ? palette->colors : nullptr, count,
                                    dither, &density, stream, mask);
}
} // namespace

bool ZVInterfaceDiskAllowed(ZVExecContext &ctxt)
{
    if (ZVSecureModeCanAccessDisk())
        return true;
    ZVExecContextLegacyThrow(ctxt, kErrorDiskAccess);
    return false;
}

void ZVInterfaceExportToFile(ZVExecContext &ctxt, const ZVImageBitmap *bitmap, uint32_t format,
                             ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVStringRef file,
                             ZVStringRef mask)
{
    ZVStreamHandle *mask_stream = nullptr, *stream = nullptr;
    if ((!ZVStringIsEmpty(mask) && (mask_stream = ZVSystemOpenFile(mask, 1)) == nullptr) ||
        (stream = ZVSystemOpenFile(file, 1)) == nullptr)
    {
        ZVStreamRelease(mask_stream);
        ZVExecContextLegacyThrow(ctxt, kErrorExportOpen);
        return;
    }
    bool ok = bitmap != nullptr && Encode(ctxt, bitmap, format, palette, metadata, stream, mask_stream);
    ZVStreamRelease(stream);
    ZVStreamRelease(mask_stream);
    if (!ok)
    {
        // Nothing half written is left behind.
        ZVSystemDeleteFile(file);
        ZVExecContextLegacyThrow(ctxt, kErrorExportEncode);
    }
}

void ZVInterfaceExportToData(ZVExecContext &ctxt, const ZVImageBitmap *bitmap, uint32_t format,
                             ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVDataRef &r_data)
{
    if (bitmap == nullptr)
    {
        r_data = ZVValueRetain(ZVEmptyData);
        return;
    }
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    bool ok = stream != nullptr && Encode(ctxt, bitmap, format, palette, metadata, stream, nullptr);
    void *buffer = nullptr;
    uint32_t length = 0;
    if (stream != nullptr && ZVStreamTakeBufferAndClose(stream, buffer, length) != kZVStreamStatusNormal)
        ok = false;
    if (ok && !ZVDataCreateWithBytes(static_cast<const uint8_t *>(buffer), length, r_data))
        ok = false;
    free(buffer);
    if (!ok)
        ZVExecContextLegacyThrow(ctxt, kErrorExportEncode);
}

bool ZVInterfaceCanImport(ZVExecContext &ctxt)
{
    if (ZVDefaultStack != nullptr && (ZVDefaultStack->flags & kZVStackFlagCantModify) == 0)
        return true;
    ZVExecContextLegacyThrow(ctxt, kErrorImportCantModify);
    return false;
}

void ZVInterfaceImportSnapshotBitmap(ZVExecContext &ctxt, ZVImageBitmap *bitmap)
{
    ZVControl *source = ZVObjectAsControl(ZVTemplateImage);
    ZVCard *card = ZVDefaultStack != nullptr ? ZVDefaultStack->curcard : nullptr;
    ZVImage *image = nullptr;
    if (source != nullptr && card != nullptr)
    {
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
        if (image != nullptr)
            ZVObjectDelete(image);
        ZVExecContextLegacyThrow(ctxt, kErrorImportSnapshot);
    }
    else
        ZVControlAttachToParent(image, kZVPlacementCenter, false);
    ZVImageBitmapFree(bitmap);
}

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
