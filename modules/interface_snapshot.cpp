// The Interface module's snapshots through the display: of the screen (a rectangle, the window
// under a point, or a rectangle the user chooses) and of a stack's window, imported as a new
// image or exported in an image format to a file or into a container.
#include "modules/interface_snapshot.h"

#include "display/display.h"
#include "foundation/foundation.h"
#include "system/secure_mode.h"
#include "graphics/image_bitmap.h"
#include "modules/interface_export.h"
#include "modules/interface_image_palette.h"
#include "objects/dispatcher.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/object_services.h"
#include "stacks/redraw.h"
#include "stacks/stack.h"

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

// The window of the stack (or substack) of this engine the window id names; none when none has it.
ZVWindowRef StackWindow(int32_t id)
{
    ZVStack *stack = id > 0 ? ZVDispatchFindStackById(uint32_t(id)) : nullptr;
    return stack != nullptr ? stack->window : nullptr;
}

// What the screen or the window shows, drawn up to date first; none when there is no picture.
ZVImageBitmap *Take(const ZVRectangle *area, ZVWindowRef window, const ZVPoint *size)
{
    if (ZVDisplayCurrent == nullptr)
        return nullptr;
    ZVRedrawUpdateScreen();
    ZVRectangle rect = area != nullptr ? *area : ZVRectangle{-32768, -32768, 0, 0};
    ZVPoint extent = size != nullptr ? *size : ZVPoint{0, 0};
    return static_cast<ZVImageBitmap *>(ZVDisplayCurrent->Snapshot(rect, window, &extent));
}

// The window of a stack snapshot's id text; false when the text is not an integer.
bool WindowOfId(ZVStringRef text, ZVWindowRef &r_window)
{
    int32_t id;
    if (!ZVStringToInteger(text, id))
        return false;
    r_window = StackWindow(id);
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
        Import(ctxt, Take(area, nullptr, size));
}

void ZVInterfaceExecImportSnapshotOfStack(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef, const ZVRectangle *area,
                                          const ZVPoint *size)
{
    if (!ZVInterfaceCanImport(ctxt))
        return;
    ZVWindowRef window = nullptr;
    if (!WindowOfId(stack, window))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorImportWindowId);
        return;
    }
    if (CaptureAllowed(ctxt) && window != nullptr)
        Import(ctxt, Take(area, window, size));
}

void ZVInterfaceExecExportSnapshotOfScreen(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size,
                                           uint32_t format, ZVImagePaletteSettings *palette,
                                           ZVImageMetadata *metadata, ZVDataRef &r_data)
{
    if (CaptureAllowed(ctxt))
        ExportToData(ctxt, Take(area, nullptr, size), format, palette, metadata, r_data);
}

void ZVInterfaceExecExportSnapshotOfScreenToFile(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size,
                                                 uint32_t format, ZVImagePaletteSettings *palette,
                                                 ZVImageMetadata *metadata, ZVStringRef file, ZVStringRef mask)
{
    if (ZVInterfaceDiskAllowed(ctxt) && CaptureAllowed(ctxt))
        ExportToFile(ctxt, Take(area, nullptr, size), format, palette, metadata, file, mask);
}

void ZVInterfaceExecExportSnapshotOfStack(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef,
                                          const ZVRectangle *area, const ZVPoint *size, uint32_t format,
                                          ZVImagePaletteSettings *palette, ZVImageMetadata *metadata,
                                          ZVDataRef &r_data)
{
    ZVWindowRef window = nullptr;
    if (!WindowOfId(stack, window))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorExportNoSnapshot);
        return;
    }
    if (CaptureAllowed(ctxt))
        ExportToData(ctxt, window != nullptr ? Take(area, window, size) : nullptr, format, palette, metadata, r_data);
}

void ZVInterfaceExecExportSnapshotOfStackToFile(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef,
                                                const ZVRectangle *area, const ZVPoint *size, uint32_t format,
                                                ZVImagePaletteSettings *palette, ZVImageMetadata *metadata,
                                                ZVStringRef file, ZVStringRef mask)
{
    ZVWindowRef window = nullptr;
    if (!WindowOfId(stack, window))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorExportNoSnapshot);
        return;
    }
    if (ZVInterfaceDiskAllowed(ctxt) && CaptureAllowed(ctxt))
        ExportToFile(ctxt, window != nullptr ? Take(area, window, size) : nullptr, format, palette, metadata, file,
                     mask);
}
