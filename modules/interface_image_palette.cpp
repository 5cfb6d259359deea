// The palette settings an export may carry: the web-safe palette, an optimal palette of 1 to 256
// colours, or the script's own colours.
#include "modules/interface_image_palette.h"

#include "script/exec_context.h"

namespace
{
constexpr int32_t kErrorNoPaletteColours = 705;
constexpr int32_t kErrorPaletteCount = 706;
} // namespace

void ZVInterfaceEvalWebSafeImagePaletteSettings(ZVExecContext &, ZVImagePaletteSettings &r_settings)
{
    r_settings = ZVImagePaletteSettings{};
    r_settings.kind = kZVPaletteStandard;
}

// A null count asks for the full 256 colours. A given 1 or 256 passes, while 0 or 257 throws 706
// and leaves the settings at their defaults, with kind kZVPaletteNone.
void ZVInterfaceEvalOptimalImagePaletteSettings(ZVExecContext &ctxt, const uint32_t *count,
                                                ZVImagePaletteSettings &r_settings)
{
    r_settings = ZVImagePaletteSettings{};
    uint32_t wanted = count != nullptr ? *count : 256;
    if (wanted < 1 || wanted > 256)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorPaletteCount);
        return;
    }
    r_settings.kind = kZVPaletteOptimized;
    r_settings.count = wanted;
}

void ZVInterfaceEvalCustomImagePaletteSettings(ZVExecContext &ctxt, ZVColor *colors, uint32_t count,
                                               ZVImagePaletteSettings &r_settings)
{
    r_settings = ZVImagePaletteSettings{};
    if (colors == nullptr || count == 0)
    {
        // The array is this function's from the call on, even when it is refused: colours with a
        // count of 0 are freed here. The caller must pass a new[] array and not free it
        // afterwards.
        delete[] colors;
        ZVExecContextLegacyThrow(ctxt, kErrorNoPaletteColours);
        return;
    }
    r_settings.kind = kZVPaletteCustom;
    r_settings.colors = colors;
    r_settings.count = count;
}

// Resetting after the delete clears the pointer, so freeing the same settings twice does no harm.
void ZVImagePaletteSettingsFree(ZVImagePaletteSettings &x_settings)
{
    delete[] x_settings.colors;
    x_settings = ZVImagePaletteSettings{};
}
