// The custom printer: a printer whose pages go to the printer library built beside the engine
// (whose one printer is "pdf") instead of the system's print service. Its device hands the
// library the job, its pages and their drawing: each page is recorded by a print context whose
// marks become the library's paths, paints, images, glyph runs, groups and links, and what the
// library cannot draw is rasterised at four times the page's resolution and sent as an image.
#pragma once

#include <cstdint>

#include "display/printer.h"
#include "foundation/types.h"
#include "foundation/wired.h"
#include "graphics/print_context.h"
#include "platform/custom_printer.h"

struct ZVExecContext;
struct ZVFont;
struct ZVPlatformFont;

// Execution error of a printer that cannot be had.
constexpr uint16_t kZVExecErrorNoCustomPrinter = 709;

// The library's file name; it is loaded from the engine's folder only.
#define ZV_CUSTOM_PRINTER_LIBRARY "libzvpdfprinter.so"

class ZVCustomPrinter : public ZVPrinter
{
public:
    ~ZVCustomPrinter() override;
    void Initialize() override {}
    void Finalize() override {}
    bool SetName(const char *name) override;
    bool SetSettings(const void *bytes, uint32_t size) override;
    const char *GetName() override;
    void GetSettings(void *&r_bytes, uint32_t &r_size) override;
    void Sync() override {}
    int32_t ChoosePrinter(void *owner) override;
    int32_t ChoosePaper(void *owner) override;
    ZVPrinterDeviceResult CreateDevice(const char *title, ZVPrinterDevice *&r_device) override;
    ZVPrinterDeviceResult DestroyDevice(ZVPrinterDevice *device) override;

    char *name = nullptr;                       // UTF-8
    ZVCustomPrinterObject *object = nullptr;    // owned
    ZVArrayRef options = nullptr;               // retained, or none
};

// Makes the named custom printer (only "pdf", without regard to case) printing to the output path,
// with the options and the page settings of the current printer. Any failure (another name, no
// library, no export, no printer object) adds execution error 709 and answers false.
bool ZVCustomPrinterLoad(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef output_path, ZVArrayRef options,
                         ZVPrinter *current, ZVPrinter *&r_printer);

// The folder the library is loaded from: the engine's own folder unless set (an absolute path;
// tests use their build's). Setting it forgets an earlier attempt and unloads the library, of
// which no printer may be left.
bool ZVCustomPrinterSetLibraryFolder(const char *folder);
// How many times the library was looked for since the process began.
uint32_t ZVCustomPrinterLoadAttempts();

// What text marks need of the text layer's fonts (text/font_drawing.h).
class ZVCustomPrinterFonts
{
public:
    // The platform font the font draws with; none fails the page.
    virtual ZVPlatformFont *PlatformFont(ZVFont *font) = 0;

protected:
    ~ZVCustomPrinterFonts() = default;
};
extern ZVWired<ZVCustomPrinterFonts> ZVTheCustomPrinterFonts;

// The drawing context of a custom printer's page: the recorded marks replayed as the library's
// operations through the page mapping from the card's rectangle to its place on the page.
class ZVCustomPrinterContext : public ZVPrintContext
{
public:
    ZVCustomPrinterContext(ZVCustomPrinterObject *object, const ZVRectangle &bounds);
    ~ZVCustomPrinterContext() override;

    // The mapping from the source rectangle to the destination, and the page's clip.
    void SetMapping(const ZVPrinterRectangle &source, const ZVPrinterRectangle &destination,
                    const ZVCustomPrinterRectangle &page);
    // Replays the page; false when a mark could not be recorded or converted.
    bool Replay();

    bool CanRenderMark(ZVPrintMark *mark) override;
    void RenderMark(ZVPrintMark *mark) override;
    bool BeginRasterFallback(const ZVRectangle &area, ZVGfxContext *&r_context) override;
    void EndRasterFallback(uintptr_t word) override;

private:
    void Fallback(ZVPrintMark *mark);

    ZVCustomPrinterObject *m_object;
    bool m_failed_conversion = false;
    double m_sx = 1, m_sy = 1, m_tx = 0, m_ty = 0;
    ZVCustomPrinterRectangle m_page = {0, 0, 0, 0};
    ZVRectangle m_raster_bounds = {0, 0, 0, 0};
    ZVGfxContext *m_raster = nullptr;
};
