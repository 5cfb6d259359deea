// The Interface module's snapshots of objects: the object drawn into an image bitmap (with or
// without its effects), imported as a new image or exported in an image format.
#include "modules/interface_snapshot.h"

#include "foundation/foundation.h"
#include "graphics/image_bitmap.h"
#include "modules/interface_export.h"
#include "modules/interface_image_palette.h"
#include "objects/object_shapes.h"
#include "script/exec_context.h"

namespace
{
// Screen and window exports in interface_snapshot.cpp use the same constant name for 191. Both
// constants sit in unnamed namespaces, so the values stay apart and a failed object export reports
// 635.
constexpr int32_t kErrorExportNoSnapshot = 635;
constexpr int32_t kErrorImportNoSnapshot = 636;

// Gives null when no bitmap could be made, so callers test the result before using it. Absent area
// or size operands are passed on as null.
ZVImageBitmap *Take(ZVObject *object, const ZVRectangle *area, bool effects, const ZVPoint *size)
{
    return ZVObjectSnapshot(object, area, size, 1.0f, effects);
}
} // namespace

void ZVInterfaceExecImportSnapshotOfObject(ZVExecContext &ctxt, ZVObject *object, const ZVRectangle *area,
                                           bool effects, const ZVPoint *size)
{
    if (!ZVInterfaceCanImport(ctxt))
        return;
    ZVImageBitmap *bitmap = Take(object, area, effects, size);
    // A missing bitmap raises 636 here, whereas the screen import skips it silently. After a
    // successful snapshot this function does not free the bitmap it passes on, unlike the two
    // exports.
    if (bitmap == nullptr)
        ZVExecContextLegacyThrow(ctxt, kErrorImportNoSnapshot);
    else
        ZVInterfaceImportSnapshotBitmap(ctxt, bitmap);
}

void ZVInterfaceExecExportSnapshotOfObject(ZVExecContext &ctxt, ZVObject *object, const ZVRectangle *area,
                                           bool effects, const ZVPoint *size, uint32_t format,
                                           ZVImagePaletteSettings *palette, ZVImageMetadata *metadata,
                                           ZVDataRef &r_data)
{
    ZVImageBitmap *bitmap = Take(object, area, effects, size);
    if (bitmap == nullptr)
    {
        // r_data is left as the caller set it on this path.
        ZVExecContextLegacyThrow(ctxt, kErrorExportNoSnapshot);
        return;
    }
    ZVInterfaceExportToData(ctxt, bitmap, format, palette, metadata, r_data);
    // Reached whether or not the encoding succeeded, so an export error does not leak the bitmap.
    ZVImageBitmapFree(bitmap);
}

void ZVInterfaceExecExportSnapshotOfObjectToFile(ZVExecContext &ctxt, ZVObject *object, const ZVRectangle *area,
                                                 bool effects, const ZVPoint *size, uint32_t format,
                                                 ZVImagePaletteSettings *palette, ZVImageMetadata *metadata,
                                                 ZVStringRef file, ZVStringRef mask)
{
    // Checked before the object is drawn, so a refusal costs no snapshot.
    if (!ZVInterfaceDiskAllowed(ctxt))
        return;
    ZVImageBitmap *bitmap = Take(object, area, effects, size);
    if (bitmap == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorExportNoSnapshot);
        // Leaving here means neither the file nor the mask is written.
        return;
    }
    ZVInterfaceExportToFile(ctxt, bitmap, format, palette, metadata, file, mask);
    ZVImageBitmapFree(bitmap);
}
