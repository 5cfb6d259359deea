// The Interface module's snapshots through the display: of the screen (a rectangle, the window
// under a point, or a rectangle the user chooses) and of a window by its id (a stack's or another
// program's), imported as a new image or exported in an image format to a file or into a
// container.
#include "modules/interface_snapshot.h"

#include "display/display.h"
#include "foundation/foundation.h"
#include "system/secure_mode.h"
#include "graphics/image_bitmap.h"
#include "modules/interface_export.h"
#include "modules/interface_image_palette.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/object_services.h"
#include "stacks/redraw.h"

namespace
{
constexpr int32_t kErrorExportNoSnapshot = 191;
constexpr int32_t kErrorImportWindowId = 261;
constexpr int32_t kErrorCaptureAccess = 685;

bool CaptureAllowed(ZVExecContext &ctxt)
{
    if ((ZVSecureModeFlags & kZVSecureModePrivacy) == 0)
        return true;
    ZVExecContextLegacyThrow(ctxt, kErrorCaptureAccess);
    return false;
}

// What the screen shows, or the window of the id (of a stack or of another program), drawn up to
// date first; none when there is no picture.
ZVImageBitmap *Take(const ZVRectangle *area, int32_t window_id, const ZVPoint *size)
{
    if (ZVDisplayCurrent == nullptr)
        return nullptr;
    ZVRedrawUpdateScreen();
    ZVRectangle rect = area != nullptr ? *area : ZVRectangle{-32768, -32768, 0, 0};
    ZVPoint extent = size != nullptr ? *size : ZVPoint{0, 0};
    if (window_id == 0)
        return static_cast<ZVImageBitmap *>(ZVDisplayCurrent->Snapshot(rect, nullptr, &extent));
    return static_cast<ZVImageBitmap *>(ZVDisplayCurrent->SnapshotOfWindowId(rect, uintptr_t(window_id), &extent));
}

// The window id of a window snapshot's text, 0 when it names none; false when the text is not an
// integer.
bool WindowOfId(ZVStringRef text, int32_t &r_id)
{
    int32_t id;
    if (!ZVStringToInteger(text, id))
        return false;
    r_id = id > 0 ? id : 0;
    return true;
}

void Import(ZVExecContext &ctxt, ZVImageBitmap *bitmap)
{
    if (bitmap != nullptr)
        ZVInterfaceImportSnapshotBitmap(ctxt, bitmap);
}

// The container form: no picture is error 191.
void ExportToData(ZVExecContext &ctxt, ZVImageBitmap *bitmap, uint32_t format, ZVImagePaletteSettings *palette,
                  ZVImageMetadata *metadata, ZVDataRef &r_data)
{
    if (bitmap == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorExportNoSnapshot);
        return;
    }
    ZVInterfaceExportToData(ctxt, bitmap, format, palette, metadata, r_data);
    ZVImageBitmapFree(bitmap);
}

void ExportToFile(ZVExecContext &ctxt, ZVImageBitmap *bitmap, uint32_t format, ZVImagePaletteSettings *palette,
                  ZVImageMetadata *metadata, ZVStringRef file, ZVStringRef mask)
{
    if (bitmap == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorExportNoSnapshot);
        return;
    }
    ZVInterfaceExportToFile(ctxt, bitmap, format, palette, metadata, file, mask);
    ZVImageBitmapFree(bitmap);
}
} // namespace

// The display operand names the X display; this engine has one, so it is not looked at.

void ZVInterfaceExecImportSnapshotOfScreen(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size)
{
    if (ZVInterfaceCanImport(ctxt) && CaptureAllowed(ctxt))
        Import(ctxt, Take(area, 0, size));
}

void ZVInterfaceExecImportSnapshotOfStack(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef, const ZVRectangle *area,
                                          const ZVPoint *size)
{
    if (!ZVInterfaceCanImport(ctxt))
        return;
    int32_t window = 0;
    if (!WindowOfId(stack, window))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorImportWindowId);
        return;
    }
    if (CaptureAllowed(ctxt) && window != 0)
        Import(ctxt, Take(area, window, size));
}

void ZVInterfaceExecExportSnapshotOfScreen(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size,
                                           uint32_t format, ZVImagePaletteSettings *palette,
                                           ZVImageMetadata *metadata, ZVDataRef &r_data)
{
    if (CaptureAllowed(ctxt))
        ExportToData(ctxt, Take(area, 0, size), format, palette, metadata, r_data);
}

void ZVInterfaceExecExportSnapshotOfScreenToFile(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size,
                                                 uint32_t format, ZVImagePaletteSettings *palette,
                                                 ZVImageMetadata *metadata, ZVStringRef file, ZVStringRef mask)
{
    if (ZVInterfaceDiskAllowed(ctxt) && CaptureAllowed(ctxt))
        ExportToFile(ctxt, Take(area, 0, size), format, palette, metadata, file, mask);
}

void ZVInterfaceExecExportSnapshotOfStack(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef,
                                          const ZVRectangle *area, const ZVPoint *size, uint32_t format,
                                          ZVImagePaletteSettings *palette, ZVImageMetadata *metadata,
                                          ZVDataRef &r_data)
{
    int32_t window = 0;
    if (!WindowOfId(stack, window))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorExportNoSnapshot);
        return;
    }
    if (CaptureAllowed(ctxt))
        ExportToData(ctxt, window != 0 ? Take(area, window, size) : nullptr, format, palette, metadata, r_data);
}

void ZVInterfaceExecExportSnapshotOfStackToFile(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef,
                                                const ZVRectangle *area, const ZVPoint *size, uint32_t format,
                                                ZVImagePaletteSettings *palette, ZVImageMetadata *metadata,
                                                ZVStringRef file, ZVStringRef mask)
{
    int32_t window = 0;
    if (!WindowOfId(stack, window))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorExportNoSnapshot);
        return;
    }
    if (ZVInterfaceDiskAllowed(ctxt) && CaptureAllowed(ctxt))
        ExportToFile(ctxt, window != 0 ? Take(area, window, size) : nullptr, format, palette, metadata, file,
                     mask);
}
