// The custom printer, its device and its page context. The library is looked for once per
// process, by its absolute path in the engine's folder (never through the library search path,
// which the environment could point elsewhere). A page's marks are converted as they are
// replayed: the first conversion the library refuses marks the page failed and nothing more of
// it is drawn, so the device reports "printing failed" rather than a page with pieces missing.
#include "display/custom_printer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <strings.h>
#include <cstring>
#include <new>
#include <vector>

#include "display/glyph_runs.h"
#include "display/font_list.h"
#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "graphics/gfx/gfx.h"
#include "graphics/screen_context.h"
#include "platform/filesystem.h"
#include "platform/module.h"
#include "platform/text.h"
#include "script/exec_context.h"

namespace
{
// ---- The library ----------------------------------------------------------------------------------

char *s_folder = nullptr; // none: the engine's folder
// Tells a failed bind from one not yet made, since s_create is null in both cases. Only
// ZVCustomPrinterSetLibraryFolder clears it again.
bool s_tried = false;
ZVCustomPrinterCreateFunction s_create = nullptr;
ZVPlatformModule *s_module = nullptr; // kept loaded for the process
// Counts the real attempts, not the calls that Bind answers from s_tried, and keeps counting
// across a change of folder.
uint32_t s_attempts = 0;

// The library's folder: the one set, else the running executable's.
bool LibraryPath(char *&r_path)
{
    // Both branches below leave an owned string here, so each later way out frees it without
    // asking where it came from.
    char *folder = nullptr;
    if (s_folder != nullptr)
    {
        if (!ZVMemoryAllocateCopy(s_folder, strlen(s_folder) + 1, folder))
            return false;
    }
    else
    {
        if (!ZVPlatformExecutableGetPath(folder))
            return false;
        // Cuts the file name off at the last slash: "/opt/app/engine" becomes "/opt/app".
        char *slash = strrchr(folder, '/');
        if (slash == nullptr)
        {
            ZVMemoryDeallocate(folder);
            return false;
        }
        *slash = '\0';
    }
    // A relative folder is refused, because it would be resolved against the working directory of
    // the moment.
    if (folder[0] != '/')
    {
        ZVMemoryDeallocate(folder);
        return false;
    }
    // Folder, slash, library name and terminator. The snprintf below fills exactly this length, so
    // a change to its format has to be made here too.
    size_t length = strlen(folder) + 1 + strlen(ZV_CUSTOM_PRINTER_LIBRARY) + 1;
    bool ok = ZVMemoryAllocate(length, r_path);
    if (ok)
        snprintf(r_path, length, "%s/%s", folder, ZV_CUSTOM_PRINTER_LIBRARY);
    ZVMemoryDeallocate(folder);
    return ok;
}

// Binds the library's export, once: a failed attempt is not repeated.
ZVCustomPrinterCreateFunction Bind()
{
    if (s_tried)
        return s_create;
    // Set before anything can fail, so that the early return below counts as the one attempt as
    // well.
    s_tried = true;
    s_attempts += 1;
    char *path = nullptr;
    if (!LibraryPath(path))
        return nullptr;
    ZVPlatformModule *module = nullptr;
    void *address = nullptr;
    // Both steps have to succeed before the globals are set, so s_create and s_module are either
    // both set or both null after an attempt.
    if (ZVPlatformModuleLoad(path, module) && ZVPlatformModuleFindSymbol(module, ZV_CUSTOM_PRINTER_CREATE, address))
    {
        s_create = reinterpret_cast<ZVCustomPrinterCreateFunction>(address);
        s_module = module;
    }
    else
        ZVPlatformModuleUnload(module);
    ZVMemoryDeallocate(path);
    return s_create;
}

// Gives an owned text in either case, an empty one for a null string, so the caller frees the
// result the same way.
bool CopyUTF8(ZVStringRef string, char *&r_text)
{
    return string != nullptr ? ZVStringConvertToUTF8String(string, r_text)
                             : ZVMemoryAllocateCopy("", 1, r_text);
}

// ---- The device -------------------------------------------------------------------------------

class CustomDevice : public ZVPrinterDevice
{
public:
    // Borrows the printer and its object. Neither is released here, so the printer has to outlive
    // its devices.
    CustomDevice(ZVCustomPrinter *printer) : printer(printer), object(printer->object) {}
    const char *GetError() override { return Failed() ? "printing failed" : ""; }
    ZVPrinterDeviceResult Cancel() override;
    ZVPrinterDeviceResult Show() override;
    ZVPrinterDeviceResult Begin(const ZVPrinterRectangle &source, const ZVPrinterRectangle &destination,
                                ZVDrawingContext *&r_context) override;
    ZVPrinterDeviceResult End(ZVDrawingContext *context) override;
    ZVPrinterDeviceResult Anchor(const char *name, double x, double y) override;
    ZVPrinterDeviceResult Link(const char *target, const ZVPrinterRectangle &area, uint32_t kind) override;
    ZVPrinterDeviceResult Bookmark(const char *title, double x, double y, int32_t depth, bool closed) override;

    // Asks the library each time and keeps nothing, so an error raised by any earlier operation
    // shows up at the next call.
    bool Failed() { return object->operations->error(object) != 0; }
    // Cancelled 2, failed 3, else 0 with a page open (3 when it cannot be).
    ZVPrinterDeviceResult Ready();

    ZVCustomPrinter *printer;
    ZVCustomPrinterObject *object;
    // Set once by Cancel and never cleared. From then on Ready, End and DestroyDevice report the
    // cancel before they look at errors.
    bool cancelled = false;
    // True between a successful begin_page in Ready and the next Show. DestroyDevice ends a page
    // that is still open.
    bool page_open = false;
    // Begin stores the two rectangles and End hands them to the context, so each Begin needs its
    // End before the next Begin replaces them.
    ZVPrinterRectangle source = {0, 0, 0, 0}, destination = {0, 0, 0, 0};
};

// Opens the page lazily: the first Begin, Anchor, Link, Bookmark or Show after a page ends starts
// the next one. A Show with nothing drawn therefore still gives a blank page, and a job that ends
// after its last Show gets no extra page.
ZVPrinterDeviceResult CustomDevice::Ready()
{
    if (cancelled)
        return kZVPrinterDeviceCancelled;
    if (Failed())
        return kZVPrinterDeviceError;
    if (page_open)
        return kZVPrinterDeviceOk;
    // The paper is swapped for both landscape orientations, so paper of 595 by 842 becomes a page
    // of 842 by 595.
    int32_t width = printer->paper_width, height = printer->paper_height;
    if (printer->orientation == kZVPrinterOrientationLandscape ||
        printer->orientation == kZVPrinterOrientationReverseLandscape)
        std::swap(width, height);
    ZVCustomPrinterPage page = {double(width), double(height), printer->paper_scale};
    if (!object->operations->begin_page(object, page))
        return kZVPrinterDeviceError;
    page_open = true;
    return kZVPrinterDeviceOk;
}

// A successful cancel also answers "cancelled", not "ok". A second call gives the same answer
// without reaching the library again, and an error that is already there wins over a first cancel.
ZVPrinterDeviceResult CustomDevice::Cancel()
{
    if (cancelled)
        return kZVPrinterDeviceCancelled;
    if (Failed())
        return kZVPrinterDeviceError;
    object->operations->cancel(object);
    cancelled = true;
    return kZVPrinterDeviceCancelled;
}

// Ends the current page. It goes through Ready first, so end_page is never called without a page
// begun.
ZVPrinterDeviceResult CustomDevice::Show()
{
    ZVPrinterDeviceResult result = Ready();
    if (result != kZVPrinterDeviceOk)
        return result;
    // Cleared before the call, so that a page the library refuses to end is not ended a second
    // time by DestroyDevice.
    page_open = false;
    return object->operations->end_page(object) ? kZVPrinterDeviceOk : kZVPrinterDeviceError;
}

// Hands out a context that collects the marks. Nothing of them reaches the library until End
// replays them. The context belongs to the caller until it is given back to End.
ZVPrinterDeviceResult CustomDevice::Begin(const ZVPrinterRectangle &from, const ZVPrinterRectangle &to,
                                          ZVDrawingContext *&r_context)
{
    ZVPrinterDeviceResult result = Ready();
    if (result != kZVPrinterDeviceOk)
        return result;
    ZVCustomPrinterContext *context = new (std::nothrow) ZVCustomPrinterContext(object, ZVPrinterPixelBounds(from));
    if (context == nullptr)
        return kZVPrinterDeviceError;
    source = from;
    destination = to;
    r_context = context;
    return kZVPrinterDeviceOk;
}

// Replays the context and deletes it whatever the result, so the caller must not touch it
// afterwards. The cast requires a context that came from this class's Begin. A null context gives
// an error.
ZVPrinterDeviceResult CustomDevice::End(ZVDrawingContext *drawing)
{
    ZVCustomPrinterContext *context = static_cast<ZVCustomPrinterContext *>(drawing);
    ZVPrinterDeviceResult result = kZVPrinterDeviceCancelled;
    // After a cancel the marks are dropped without a replay, and the result stays "cancelled".
    if (!cancelled)
    {
        result = kZVPrinterDeviceError;
        if (context != nullptr && !Failed())
        {
            ZVRectangle page = ZVPrinterGetPageSize(printer);
            // The mapping has to be set before Replay, which converts every coordinate with it.
            // The third rectangle is the whole page, and each mark's clip is cut to it.
            context->SetMapping(source, destination, {0, 0, double(page.width), double(page.height)});
            result = context->Replay() ? kZVPrinterDeviceOk : kZVPrinterDeviceError;
        }
    }
    delete context;
    return result;
}

// The point goes to the library as given. The mapping from source to destination belongs to the
// context and is not applied here, nor in Link and Bookmark.
ZVPrinterDeviceResult CustomDevice::Anchor(const char *name, double x, double y)
{
    ZVPrinterDeviceResult result = Ready();
    if (result != kZVPrinterDeviceOk)
        return result;
    return object->operations->anchor(object, {x, y}, name) ? kZVPrinterDeviceOk : kZVPrinterDeviceError;
}

ZVPrinterDeviceResult CustomDevice::Link(const char *target, const ZVPrinterRectangle &area, uint32_t kind)
{
    ZVPrinterDeviceResult result = Ready();
    if (result != kZVPrinterDeviceOk)
        return result;
    ZVCustomPrinterRectangle rect = {area.left, area.top, area.right, area.bottom};
    return object->operations->link(object, rect, target, int32_t(kind)) ? kZVPrinterDeviceOk
                                                                           : kZVPrinterDeviceError;
}

ZVPrinterDeviceResult CustomDevice::Bookmark(const char *title, double x, double y, int32_t depth, bool closed)
{
    ZVPrinterDeviceResult result = Ready();
    if (result != kZVPrinterDeviceOk)
        return result;
    return object->operations->bookmark(object, {x, y}, title, depth, closed) ? kZVPrinterDeviceOk
                                                                                : kZVPrinterDeviceError;
}

// The job's options as native texts; false when a value is neither a name nor a string.
struct JobOptions
{
    // Parallel lists of owned texts: the value at an index belongs to the name at the same index.
    std::vector<char *> names, values;
    ~JobOptions()
    {
        // The lists are freed one by one because they can differ in length: when a value fails to
        // convert, its name is already in the list.
        for (char *n : names)
            ZVMemoryDeallocate(n);
        for (char *v : values)
            ZVMemoryDeallocate(v);
    }
};

// Null options are a valid empty set. On failure the pairs made so far stay in r_options, whose
// destructor frees them.
bool MakeOptions(ZVArrayRef options, JobOptions &r_options)
{
    if (options == nullptr)
        return true;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (ZVArrayIterate(options, position, key, value))
    {
        // Borrowed from the value in both cases, so it is not released here.
        ZVStringRef text;
        ZVValueTypeCode code = ZVValueGetTypeCode(value);
        if (code == kZVValueTypeCodeName)
            text = ZVNameGetString(reinterpret_cast<ZVNameRef>(value));
        else if (code == kZVValueTypeCodeString)
            text = reinterpret_cast<ZVStringRef>(value);
        else
            return false;
        char *name = nullptr, *bytes = nullptr;
        if (!ZVStringConvertToCString(ZVNameGetString(key), name))
            return false;
        // Stored before the value is converted, so that the holder frees the name if the next
        // conversion fails.
        r_options.names.push_back(name);
        if (!ZVStringConvertToCString(text, bytes))
            return false;
        r_options.values.push_back(bytes);
    }
    return true;
}
} // namespace

// ---- The printer ------------------------------------------------------------------------------

ZVCustomPrinter::~ZVCustomPrinter()
{
    // The object was made by the library and goes back through its own destroy operation, not
    // through delete.
    if (object != nullptr)
        object->operations->destroy(object);
    ZVMemoryDeallocate(name);
    ZVValueRelease(options);
}

// The name cannot be changed. The call only succeeds when the printer already has that name,
// without regard to case: "PDF" matches "pdf", and null matches nothing.
bool ZVCustomPrinter::SetName(const char *other)
{
    return other != nullptr && name != nullptr && strcasecmp(other, name) == 0;
}

// Accepts just the empty settings that GetSettings returns, so a saved and restored state works
// while the settings of another printer are refused.
bool ZVCustomPrinter::SetSettings(const void *, uint32_t size) { return size == 0; }

const char *ZVCustomPrinter::GetName() { return name != nullptr ? name : ""; }

void ZVCustomPrinter::GetSettings(void *&r_bytes, uint32_t &r_size)
{
    r_bytes = nullptr;
    r_size = 0;
}

// The dialogs are the system printer's; here they cannot open.
int32_t ZVCustomPrinter::ChoosePrinter(void *) { return 2; }
int32_t ZVCustomPrinter::ChoosePaper(void *) { return 2; }

// Converts the options, makes the device, then begins the document. r_device is set only when all
// three succeed, so on an error the caller has nothing to destroy.
ZVPrinterDeviceResult ZVCustomPrinter::CreateDevice(const char *job_title, ZVPrinterDevice *&r_device)
{
    if (object == nullptr)
        return kZVPrinterDeviceError;
    JobOptions job_options;
    if (!MakeOptions(options, job_options))
        return kZVPrinterDeviceError;
    CustomDevice *device = new (std::nothrow) CustomDevice(this);
    if (device == nullptr)
        return kZVPrinterDeviceError;
    // The record points into job_options, which is freed when this method returns, so its option
    // texts are valid only during begin_document. A null title or path is passed as an empty text.
    ZVCustomPrinterJob job = {job_title != nullptr ? job_title : "", output_path != nullptr ? output_path : "",
                              int32_t(job_options.names.size()), job_options.names.data(),
                              job_options.values.data()};
    if (!object->operations->begin_document(object, job))
    {
        delete device;
        return kZVPrinterDeviceError;
    }
    r_device = device;
    return kZVPrinterDeviceOk;
}

// Ends the job and deletes the device whatever the result. The first case that applies decides: a
// cancelled or failed job is not ended at the library, an open page is ended before the document,
// and a page that cannot be ended leaves the document unended too.
ZVPrinterDeviceResult ZVCustomPrinter::DestroyDevice(ZVPrinterDevice *printer_device)
{
    CustomDevice *device = static_cast<CustomDevice *>(printer_device);
    ZVPrinterDeviceResult result = kZVPrinterDeviceOk;
    if (device->cancelled)
        result = kZVPrinterDeviceCancelled;
    else if (device->Failed())
        result = kZVPrinterDeviceError;
    else if (device->page_open && !object->operations->end_page(object))
        result = kZVPrinterDeviceError;
    else if (!object->operations->end_document(object))
        result = kZVPrinterDeviceError;
    delete device;
    return result;
}

// Makes the printer and copies the current printer's setup onto it. Every failure, from an unknown
// name to a lack of memory, throws the same error and leaves r_printer as it was.
bool ZVCustomPrinterLoad(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef output_path, ZVArrayRef options,
                         ZVPrinter *current, ZVPrinter *&r_printer)
{
    ZVCustomPrinterCreateFunction create = nullptr;
    ZVCustomPrinterObject *object = nullptr;
    // Only the name "pdf", in any case, reaches Bind, so asking for another name neither loads the
    // library nor uses up the one attempt.
    if (name != nullptr && ZVStringIsEqualToCString(name, "pdf", kZVStringOptionCompareCaseless))
        create = Bind();
    if (create != nullptr)
        object = create();
    char *printer_name = nullptr, *path = nullptr;
    ZVCustomPrinter *printer = nullptr;
    // The texts are copied before the printer is made. If any step fails, printer stays null and
    // the block below releases whatever was obtained.
    if (object != nullptr && CopyUTF8(name, printer_name) && CopyUTF8(output_path, path))
        printer = new (std::nothrow) ZVCustomPrinter();
    if (printer == nullptr)
    {
        // Until a printer holds it, the object belongs to this function.
        if (object != nullptr)
            object->operations->destroy(object);
        ZVMemoryDeallocate(printer_name);
        ZVMemoryDeallocate(path);
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorNoCustomPrinter);
        return false;
    }
    ZVPrinterInitialize(printer);
    // The name and the object pass to the printer here and are freed by its destructor. They must
    // not be released below this point.
    printer->name = printer_name;
    printer->object = object;
    printer->options = options != nullptr ? ZVValueRetain(options) : nullptr;
    ZVPrinterSetOutput(printer, kZVPrinterOutputFile, path);
    ZVMemoryDeallocate(path);
    if (current != nullptr)
    {
        ZVPrinterSetPaperSize(printer, current->paper_width, current->paper_height);
        ZVPrinterSetOrientation(printer, current->orientation);
        ZVPrinterSetMargins(printer, current->margin_left, current->margin_top, current->margin_right,
                            current->margin_bottom);
        ZVPrinterSetPaperScale(printer, current->paper_scale);
        ZVPrinterSetCardBorders(printer, current->card_borders);
        ZVPrinterSetGutters(printer, current->row_gutter, current->column_gutter);
        ZVPrinterSetRowsFirst(printer, current->rows_first);
        ZVPrinterSetPrintScale(printer, current->print_scale);
        // The job prints the pages asked for, under the title given.
        ZVPrinterSetPageRanges(printer, current->range_count, current->ranges);
        ZVPrinterSetTitle(printer, current->title);
    }
    // Set after the paper size and orientation have been taken over, so that it matches the job's
    // page. The whole page counts as printable.
    ZVPrinterSetPrintableRectangle(printer, ZVPrinterGetPageSize(printer));
    r_printer = printer;
    return true;
}

// Null returns to the engine's folder. The next load tries again even if an earlier attempt
// failed. Since the old library is unloaded, no printer made by it may still exist: its operations
// would point into code that is gone.
bool ZVCustomPrinterSetLibraryFolder(const char *folder)
{
    char *copy = nullptr;
    // The copy is made before any state changes, so a lack of memory leaves the old folder and the
    // bound library in use.
    if (folder != nullptr && !ZVMemoryAllocateCopy(folder, strlen(folder) + 1, copy))
        return false;
    ZVMemoryDeallocate(s_folder);
    s_folder = copy;
    s_tried = false;
    s_create = nullptr;
    ZVPlatformModuleUnload(s_module);
    s_module = nullptr;
    return true;
}

uint32_t ZVCustomPrinterLoadAttempts() { return s_attempts; }

ZVWired<ZVCustomPrinterFonts> ZVTheCustomPrinterFonts("the custom printer's fonts");

// ---- Converting marks -------------------------------------------------------------------------

namespace
{
// A path in the library's form.
struct Path
{
    std::vector<int32_t> commands;
    // Coordinates as a flat run of x, y. A move or line adds one pair, a cubic three and a close
    // none, and the library reads them in step with the commands.
    std::vector<double> points;
    void Move(double x, double y) { Add(kZVCustomPrinterPathMoveTo, {x, y}); }
    void Line(double x, double y) { Add(kZVCustomPrinterPathLineTo, {x, y}); }
    void Cubic(double x1, double y1, double x2, double y2, double x3, double y3)
    {
        Add(kZVCustomPrinterPathCubicTo, {x1, y1, x2, y2, x3, y3});
    }
    void Close() { commands.push_back(kZVCustomPrinterPathClose); }
    void Add(int32_t command, std::initializer_list<double> xy)
    {
        commands.push_back(command);
        points.insert(points.end(), xy);
    }
    // Points into the vectors, so it has to be taken after the last command is added, and the path
    // has to outlive the draw call.
    ZVCustomPrinterPath Record()
    {
        return ZVCustomPrinterPath{int32_t(commands.size()), commands.data(), points.data()};
    }
    void Rectangle(double x, double y, double w, double h)
    {
        Move(x, y);
        Line(x + w, y);
        Line(x + w, y + h);
        Line(x, y + h);
        Close();
    }
    // An elliptical arc of the box from the start angle through the span (degrees, counter-
    // clockwise with y down as on screen), in quarter-turn cubics; with move the path starts there.
    void Arc(double x, double y, double w, double h, double start, double span, bool move)
    {
        double cx = x + w / 2, cy = y + h / 2, rx = w / 2, ry = h / 2;
        // One cubic for each quarter turn begun: a span of 270 gives 3 pieces of 90 degrees, a
        // span of 100 gives 2 of 50. The minimum of 1 keeps a zero span from dividing by zero.
        int pieces = std::max(1, int(std::ceil(std::fabs(span) / 90.0)));
        double step = span / pieces * M_PI / 180.0, a = start * M_PI / 180.0;
        // The length of the control arms for a unit circle, about 0.5523 for a quarter turn. A
        // negative span makes step and k negative together, so the same formulas draw the arc the
        // other way round.
        double k = 4.0 / 3.0 * std::tan(step / 4);
        auto px = [&](double t) { return cx + rx * std::cos(t); };
        // The sine is subtracted because y grows downwards: 90 degrees is the top of the box.
        auto py = [&](double t) { return cy - ry * std::sin(t); };
        // Without the move, a line joins the current point to the arc's start. That line makes the
        // straight edges of a round rectangle and the first radius of a sector.
        if (move)
            Move(px(a), py(a));
        else
            Line(px(a), py(a));
        for (int i = 0; i < pieces; i++, a += step)
        {
            double b = a + step;
            // Each control point lies on the tangent at its end of the piece, forwards from a and
            // backwards from b, so neighbouring pieces meet without a corner.
            Cubic(px(a) - k * rx * std::sin(a), py(a) - k * ry * std::cos(a), px(b) + k * rx * std::sin(b),
                  py(b) + k * ry * std::cos(b), px(b), py(b));
        }
    }
    void RoundRectangle(double x, double y, double w, double h, double radius)
    {
        // Held to half the shorter side so that the corner arcs cannot overlap: a box of 100 by 20
        // with radius 15 gets radius 10.
        double r = std::min({radius, w / 2, h / 2});
        if (r <= 0)
        {
            Rectangle(x, y, w, h);
            return;
        }
        // The corners run counter-clockwise from the top right, each starting where the previous
        // straight edge ends. Changing the order would draw the edges across the box.
        Arc(x + w - 2 * r, y, 2 * r, 2 * r, 0, 90, true);
        Arc(x, y, 2 * r, 2 * r, 90, 90, false);
        Arc(x, y + h - 2 * r, 2 * r, 2 * r, 180, 90, false);
        Arc(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, 270, 90, false);
        Close();
    }
};

// Blend modes of groups: engine inks to the library's modes, -1 for none.
int32_t BlendMode(uint8_t ink)
{
    if (ink == 27)
        return 0;
    if (ink == 28)
        return 1;
    // RenderMark relies on this value: a group of mode 2 at full opacity is drawn without opening
    // a group at all.
    if (ink == kZVInkSrcCopy || ink == 29)
        return 2;
    // Continues the numbering above: 30 gives 3 and 49 gives 22.
    if (ink >= 30 && ink <= 49)
        return ink - 27;
    return -1;
}

// Gradient kinds 3 to 9 become 1 to 7; 0 for none.
int32_t GradientKind(const ZVGradientFill *gradient)
{
    uint32_t kind = gradient->flags & kZVGradientFillKindMask;
    return kind >= 3 && kind <= 9 ? int32_t(kind) - 2 : 0;
}

// Relies on the order of the mark kinds: a new kind placed between line and arc would count as a
// shape. Text is excluded because RenderMark converts it in a branch of its own.
bool IsShape(ZVPrintMarkKind kind)
{
    return (kind >= kZVPrintMarkLine && kind <= kZVPrintMarkArc && kind != kZVPrintMarkText) || kind == kZVPrintMarkPath;
}

// The line width made odd, as screen drawing does.
int32_t OddWidth(int32_t width) { return width != 0 && width % 2 == 0 ? width + 1 : width; }

// Copies the raster with its rows packed. A raster 3 pixels wide with a stride of 16 bytes gives
// rows of 12. It reads 4 bytes for each pixel, so a raster with a smaller pixel must not come
// here.
std::vector<uint8_t> PixelsOf(const ZVGfxRaster &raster)
{
    size_t stride = size_t(raster.width) * 4;
    std::vector<uint8_t> bytes(stride * raster.height);
    for (uint32_t y = 0; y < raster.height; y++)
        memcpy(bytes.data() + y * stride, static_cast<const uint8_t *>(raster.pixels) + size_t(y) * raster.stride,
               stride);
    return bytes;
}

// What DrawRun needs from RenderMark, passed through the layout's untyped context. The pointers
// are to locals of RenderMark and hold only while the layout call runs.
struct TextRun
{
    ZVCustomPrinterContext *context;
    ZVCustomPrinterObject *object;
    const ZVCustomPrinterPaint *paint;
    const ZVCustomPrinterTransform *transform;
    const ZVCustomPrinterRectangle *clip;
    double size;
};

// One glyph run: its characters as UTF-8 with each byte mapped to its character's cluster.
bool DrawRun(void *context, const ZVGlyphRun &run)
{
    TextRun &text = *static_cast<TextRun *>(context);
    std::vector<char> utf8;
    std::vector<uint16_t> clusters;
    for (uint32_t i = 0; i < run.character_count; i++)
    {
        uint32_t c = run.characters[i];
        uint16_t cluster = run.clusters[i];
        // Joins a surrogate pair into one character: D83D DE00 becomes 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The second half is skipped, and the pair keeps the cluster of its first
        // half. A half without its partner becomes U+FFFD, since UTF-8 cannot hold surrogates.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < run.character_count && run.characters[i + 1] >= 0xDC00 &&
            run.characters[i + 1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (run.characters[i + 1] - 0xDC00);
            i += 1;
        }
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        // UTF-8 by hand, one to four bytes: U+00E9 gives C3 A9.
        char bytes[4];
        int count;
        if (c < 0x80)
            bytes[0] = char(c), count = 1;
        else if (c < 0x800)
            bytes[0] = char(0xC0 | c >> 6), bytes[1] = char(0x80 | (c & 0x3F)), count = 2;
        else if (c < 0x10000)
            bytes[0] = char(0xE0 | c >> 12), bytes[1] = char(0x80 | ((c >> 6) & 0x3F)),
            bytes[2] = char(0x80 | (c & 0x3F)), count = 3;
        else
            bytes[0] = char(0xF0 | c >> 18), bytes[1] = char(0x80 | ((c >> 12) & 0x3F)),
            bytes[2] = char(0x80 | ((c >> 6) & 0x3F)), bytes[3] = char(0x80 | (c & 0x3F)), count = 4;
        // The cluster is repeated for each byte, so the two arrays stay equally long and the
        // library can index the clusters by byte.
        for (int b = 0; b < count; b++)
        {
            utf8.push_back(bytes[b]);
            clusters.push_back(cluster);
        }
    }
    std::vector<ZVCustomPrinterGlyph> glyphs(run.glyph_count);
    for (uint32_t i = 0; i < run.glyph_count; i++)
        glyphs[i] = {run.positions[i].glyph, run.positions[i].x, run.positions[i].y};
    // The reference is this function's own and is dropped after the draw, on success and on
    // refusal alike.
    cairo_font_face_t *face = nullptr;
    if (!ZVPlatformTextFontCopyCairoFace(run.font, face))
        return false;
    ZVCustomPrinterFont font = {text.size, face};
    bool ok = text.object->operations->draw_glyphs(text.object, glyphs.data(), run.glyph_count, utf8.data(),
                                                   uint32_t(utf8.size()), clusters.data(), font, *text.paint,
                                                   *text.transform, *text.clip);
    cairo_font_face_destroy(face);
    return ok;
}
} // namespace

ZVCustomPrinterContext::ZVCustomPrinterContext(ZVCustomPrinterObject *object, const ZVRectangle &bounds)
    : ZVPrintContext(bounds), m_object(object)
{
}

// A raster is still here only when a fallback was begun and not ended.
ZVCustomPrinterContext::~ZVCustomPrinterContext()
{
    if (m_raster != nullptr)
        ZVGfxContextRelease(m_raster);
}

// A straight scale and offset for each axis. A source from 0 to 200 onto a destination from 50 to
// 150 gives a scale of 0.5 and an offset of 50, so x = 40 lands at 70.
void ZVCustomPrinterContext::SetMapping(const ZVPrinterRectangle &source, const ZVPrinterRectangle &destination,
                                        const ZVCustomPrinterRectangle &page)
{
    double sw = source.right - source.left, sh = source.bottom - source.top;
    // An empty source has no scale. 1 is used so that nothing is divided by zero.
    m_sx = sw != 0 ? (destination.right - destination.left) / sw : 1;
    m_sy = sh != 0 ? (destination.bottom - destination.top) / sh : 1;
    m_tx = destination.left - m_sx * source.left;
    m_ty = destination.top - m_sy * source.top;
    m_page = page;
}

// Needs SetMapping first. The result covers both a failure while the marks were collected and one
// while they were converted. The conversion flag is not reset here, so a context that failed once
// keeps failing.
bool ZVCustomPrinterContext::Replay()
{
    if (HasFailed())
        return false;
    RenderPage();
    return !m_failed_conversion;
}

namespace
{
// The context's mapping and page as a plain value, so that the helpers outside the class can
// convert coordinates too.
struct Converter
{
    ZVCustomPrinterObject *object;
    double sx, sy, tx, ty;
    ZVCustomPrinterRectangle page;

    const ZVCustomPrinterOperations &Ops() const { return *object->operations; }

    // Turns position and size into edges, as the library's rectangles are given by left, top,
    // right and bottom.
    ZVCustomPrinterRectangle Map(const ZVRectangle &r) const
    {
        double left = r.x * sx + tx, top = r.y * sy + ty;
        return {left, top, left + r.width * sx, top + r.height * sy};
    }
    ZVCustomPrinterRectangle Clip(const ZVRectangle &r) const
    {
        ZVCustomPrinterRectangle m = Map(r);
        m.left = std::max(m.left, page.left);
        m.top = std::max(m.top, page.top);
        // The right edge is never left of the left one, so a mark off the page gives an empty clip
        // and not an inverted one: on a page 600 wide, a mark from 650 to 700 gives 650 to 650.
        // The bottom edge is held the same way.
        m.right = std::max(m.left, std::min(m.right, page.right));
        m.bottom = std::max(m.top, std::min(m.bottom, page.bottom));
        return m;
    }
    // Paths are handed over in source coordinates together with this transform, so the library
    // scales line widths along with the points.
    ZVCustomPrinterTransform Mapping() const { return {sx, 0, 0, sy, tx, ty}; }
};

ZVCustomPrinterPaint SolidPaint(const ZVColor &color)
{
    ZVCustomPrinterPaint paint = {};
    paint.type = kZVCustomPrinterPaintSolid;
    // Channels are 16 bits wide, so 65535 becomes 1.0.
    paint.red = color.red / 65535.0;
    paint.green = color.green / 65535.0;
    paint.blue = color.blue / 65535.0;
    return paint;
}

// The paint of a fill state, with what it points to kept alive in the holder.
struct PaintHolder
{
    // The paint record points into these vectors, so the holder has to stay alive and unchanged
    // until the draw call returns.
    std::vector<ZVCustomPrinterGradientStop> stops;
    std::vector<uint8_t> pixels;
};

// Tries a gradient, then a pattern, then falls back to the solid colour, which is black without a
// fill state. Only a pattern that cannot be locked or read makes it fail.
bool MakePaint(const Converter &c, const ZVPrintFillState *fill, PaintHolder &holder, ZVCustomPrinterPaint &r_paint)
{
    static const ZVColor kBlack = {0, 0, 0, 0, 0};
    r_paint = SolidPaint(fill != nullptr ? fill->color : kBlack);
    if (fill == nullptr)
        return true;
    if (fill->gradient != nullptr && GradientKind(fill->gradient) != 0)
    {
        const ZVGradientFill *g = fill->gradient;
        ZVCustomPrinterPaint paint = {};
        paint.type = kZVCustomPrinterPaintGradient;
        paint.mirror = (g->flags & kZVGradientFillMirror) != 0;
        paint.wrap = (g->flags & kZVGradientFillWrap) != 0;
        paint.repeat = g->repeat;
        paint.kind = GradientKind(g);
        for (uint32_t i = 0; i < g->stop_count && g->ramp != nullptr; i++)
        {
            // Alpha is the top byte, then red, green and blue: 0x80FF0000 gives red 1.0 with an
            // alpha of about 0.5. An offset of 65535 is the end of the ramp, 1.0.
            uint32_t color = g->ramp[i].color;
            holder.stops.push_back({((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                                    (color & 0xFF) / 255.0, (color >> 24) / 255.0, g->ramp[i].offset / 65535.0});
        }
        // Taken after the loop, because adding stops can move the vector's storage.
        paint.stop_count = int32_t(holder.stops.size());
        paint.stops = holder.stops.data();
        // The unit square onto (origin, primary, secondary), then the page mapping.
        double ox = g->origin_x * c.sx + c.tx, oy = g->origin_y * c.sy + c.ty;
        // The first two entries make x and the next two make y. With the origin at x = 10, the
        // primary point at x = 110 and a scale of 2, the first entry is 200.
        paint.transform = {(g->primary_x - g->origin_x) * c.sx, (g->secondary_x - g->origin_x) * c.sx,
                           (g->primary_y - g->origin_y) * c.sy, (g->secondary_y - g->origin_y) * c.sy, ox, oy};
        r_paint = paint;
        return true;
    }
    if (fill->style == kZVFillStylePattern && fill->pattern != nullptr)
    {
        ZVDrawingPatterns &patterns = ZVTheDrawingPatterns.Get();
        ZVGfxImage *image = nullptr;
        ZVGfxAffineTransform own;
        ZVGfxFilterQuality filter;
        ZVGfxAffineTransform identity = {1, 0, 0, 1, 0, 0};
        // Locked with the identity, as the page mapping is multiplied into the transform below and
        // must not be applied twice.
        if (!patterns.Lock(fill->pattern, identity, image, own, filter))
            return false;
        ZVGfxRaster raster;
        // An A8 raster is refused because PixelsOf copies 4 bytes for each pixel. The lock is
        // still given back below.
        bool ok = ZVGfxImageLockRaster(image, raster) && raster.format != kZVGfxRasterFormatA8;
        if (ok)
        {
            // A copy, so that the pattern can be unlocked before the library draws with it.
            holder.pixels = PixelsOf(raster);
            ZVCustomPrinterPaint paint = {};
            paint.type = kZVCustomPrinterPaintPattern;
            paint.format = raster.format == kZVGfxRasterFormatXRGB ? kZVCustomPrinterPixelsOpaque
                           : raster.format == kZVGfxRasterFormatPremultipliedARGB
                               ? kZVCustomPrinterPixelsPremultiplied
                               : kZVCustomPrinterPixelsUnpremultiplied;
            paint.identity = fill->pattern;
            paint.width = int32_t(raster.width);
            paint.height = int32_t(raster.height);
            paint.pixels = holder.pixels.data();
            paint.byte_count = holder.pixels.size();
            // The pattern's own transform at its origin, then the page mapping.
            double a = own.a, b = own.b, cc = own.c, d = own.d;
            double x0 = own.tx + fill->pattern_x, y0 = own.ty + fill->pattern_y;
            paint.transform = {a * c.sx, cc * c.sx, b * c.sy, d * c.sy, x0 * c.sx + c.tx, y0 * c.sy + c.ty};
            r_paint = paint;
        }
        patterns.Unlock(fill->pattern, image);
        return ok;
    }
    return true;
}

// The record borrows r_dashes, which the caller has to keep until the stroke is drawn. A null
// stroke state gives the plain line of width 1 set up here.
ZVCustomPrinterStroke MakeStroke(const ZVPrintStrokeState *stroke, std::vector<double> &r_dashes)
{
    ZVCustomPrinterStroke out = {1, 0, 2, 10, 0, 0, nullptr};
    if (stroke == nullptr)
        return out;
    int32_t cap = stroke->cap & 3;
    out.cap = cap == kZVLineCapButt ? 0 : cap == kZVLineCapRound ? 1 : 2;
    out.join = stroke->join == kZVLineJoinBevel ? 0 : stroke->join == kZVLineJoinRound ? 1 : 2;
    out.width = stroke->width;
    out.miter_limit = stroke->miter_limit;
    // A width of 0 means the thinnest line. It is drawn 1 unit wide with fixed ends and joins,
    // whatever the state says about them.
    if (stroke->width == 0)
    {
        out.width = 1;
        out.cap = 0;
        out.join = 2;
        out.miter_limit = 10;
    }
    if (stroke->style != kZVLineStyleSolid && stroke->dash_count > 0 && stroke->dashes != nullptr)
    {
        for (uint16_t i = 0; i < stroke->dash_count; i++)
            r_dashes.push_back(stroke->dashes[i]);
        out.dash_count = int32_t(r_dashes.size());
        out.dash_phase = stroke->dash_phase;
        out.dashes = r_dashes.data();
    }
    return out;
}
} // namespace

// Decides whether a mark goes to the library as it is, according to what the library says it can
// draw. A false answer sends the mark to the raster instead, and is not an error.
bool ZVCustomPrinterContext::CanRenderMark(ZVPrintMark *mark)
{
    // Once the page has failed, every mark is claimed, so that no raster is made for it.
    // RenderMark then returns at once.
    if (m_failed_conversion)
        return true;
    const ZVCustomPrinterOperations &ops = *m_object->operations;
    if (IsShape(mark->kind) || mark->kind == kZVPrintMarkText)
    {
        const ZVPrintFillState *fill = mark->fill;
        if (fill != nullptr && fill->gradient != nullptr &&
            (fill->gradient->flags & kZVGradientFillKindMask) != kZVGradientFillKindNone)
        {
            // A gradient whose kind has no counterpart in the library is refused here without
            // asking it.
            int32_t kind = GradientKind(fill->gradient);
            return kind != 0 && ops.can_draw_paint(m_object, kZVCustomPrinterPaintGradient, kind);
        }
        if (fill != nullptr && fill->style == kZVFillStylePattern && fill->pattern != nullptr)
            return ops.can_draw_paint(m_object, kZVCustomPrinterPaintPattern, 0);
        return true;
    }
    switch (mark->kind)
    {
    case kZVPrintMarkImage:
    {
        ZVPrintImageMark *image = reinterpret_cast<ZVPrintImageMark *>(mark);
        if (image->descriptor.image == nullptr)
            return false;
        // An opaque image is taken for granted. Only one with transparency depends on the
        // library's answer.
        if (ZVGfxImageIsOpaque(image->descriptor.image))
            return true;
        return ops.can_draw_image(m_object, kZVCustomPrinterImageAlpha);
    }
    case kZVPrintMarkGroup:
    {
        ZVPrintGroupMark *group = reinterpret_cast<ZVPrintGroupMark *>(mark);
        int32_t mode = BlendMode(group->ink);
        // A group with effects, or with an ink that has no blend mode, cannot be expressed as a
        // library group, so the whole group is refused.
        if (group->effects != nullptr || mode < 0)
            return false;
        return ops.can_draw_group(m_object, mode, group->opacity / 255.0);
    }
    case kZVPrintMarkLink:
        return true;
    default:
        return false;
    }
}

// Converts one mark with a single library call, or for text and groups a series of them. Any
// refusal sets the failure flag, which makes every later call return at once.
void ZVCustomPrinterContext::RenderMark(ZVPrintMark *mark)
{
    if (m_failed_conversion)
        return;
    Converter c = {m_object, m_sx, m_sy, m_tx, m_ty, m_page};
    const ZVCustomPrinterOperations &ops = c.Ops();
    ZVCustomPrinterRectangle clip = c.Clip(mark->clip);
    PaintHolder holder;
    ZVCustomPrinterPaint paint;
    bool ok = true;
    if (IsShape(mark->kind))
    {
        if (!MakePaint(c, mark->fill, holder, paint))
        {
            m_failed_conversion = true;
            return;
        }
        Path path;
        bool even_odd = false;
        // Even widths go up by one: 2 becomes 3, while 0 stays 0 and is treated below as the
        // thinnest line.
        int32_t width = mark->stroke != nullptr ? OddWidth(mark->stroke->width) : 0;
        // A stroke's centre line lies half its width inside the rectangle it edges.
        double inset = mark->stroke != nullptr ? std::max(1, width) / 2.0 : 0;
        switch (mark->kind)
        {
        case kZVPrintMarkLine:
        {
            ZVPrintLineMark *line = reinterpret_cast<ZVPrintLineMark *>(mark);
            // Half a unit moves the line to the middle of its pixels: at y = 10 with width 1 it
            // runs along 10.5 and covers 10 to 11.
            path.Move(line->x1 + 0.5, line->y1 + 0.5);
            path.Line(line->x2 + 0.5, line->y2 + 0.5);
            break;
        }
        case kZVPrintMarkPoints:
        {
            ZVPrintPointsMark *points = reinterpret_cast<ZVPrintPointsMark *>(mark);
            // Only outlines are moved to the pixel centres. A filled polygon keeps its corners as
            // given.
            double half = mark->stroke != nullptr ? 0.5 : 0;
            for (uint16_t i = 0; i < points->count; i++)
                if (i == 0)
                    path.Move(points->points[i].x + half, points->points[i].y + half);
                else
                    path.Line(points->points[i].x + half, points->points[i].y + half);
            if (points->closed)
                path.Close();
            break;
        }
        case kZVPrintMarkRectangle:
        {
            ZVPrintRectangleMark *r = reinterpret_cast<ZVPrintRectangleMark *>(mark);
            // For a rectangle 10 wide at x = 0 with a width of 2, the stroke is 3 and the inset
            // 1.5: the path runs from 1.5 to 8.5 and the ink covers exactly 0 to 10. A fill has no
            // inset.
            const ZVRectangle &rect = r->rect;
            // A rectangle one unit high or wide would shrink to nothing or turn inside out under
            // the inset, so it is stroked as a single line through its middle.
            if (mark->stroke != nullptr && rect.height == 1)
            {
                path.Move(rect.x + 0.5, rect.y + 0.5);
                path.Line(rect.x + rect.width - 1 + 0.5, rect.y + 0.5);
            }
            else if (mark->stroke != nullptr && rect.width == 1)
            {
                path.Move(rect.x + 0.5, rect.y + 0.5);
                path.Line(rect.x + 0.5, rect.y + rect.height - 1 + 0.5);
            }
            else
                path.Rectangle(rect.x + inset, rect.y + inset, rect.width - 2 * inset, rect.height - 2 * inset);
            break;
        }
        case kZVPrintMarkRoundRectangle:
        {
            ZVPrintRoundRectangleMark *r = reinterpret_cast<ZVPrintRoundRectangleMark *>(mark);
            // The corner is a diameter, so 20 gives a radius of 10.
            path.RoundRectangle(r->rect.x + inset, r->rect.y + inset, r->rect.width - 2 * inset,
                                r->rect.height - 2 * inset, r->corner / 2.0);
            break;
        }
        case kZVPrintMarkArc:
        {
            ZVPrintArcMark *a = reinterpret_cast<ZVPrintArcMark *>(mark);
            double x = a->rect.x + inset, y = a->rect.y + inset, w = a->rect.width - 2 * inset,
                   h = a->rect.height - 2 * inset;
            // A fill needs a closed area, so an arc without a stroke is taken as a sector even
            // when its flag is clear.
            bool sector = (a->is_sector & 1) != 0 || mark->stroke == nullptr;
            if (sector)
            {
                // Starts at the centre. The arc then draws the first radius as its joining line,
                // and the close draws the second.
                path.Move(x + w / 2, y + h / 2);
                path.Arc(x, y, w, h, a->start, a->span, false);
                path.Close();
            }
            else
                path.Arc(x, y, w, h, a->start, a->span, true);
            break;
        }
        case kZVPrintMarkPath:
        {
            ZVPrintPathMark *p = reinterpret_cast<ZVPrintPathMark *>(mark);
            static const int32_t kCommands[] = {kZVCustomPrinterPathEnd, kZVCustomPrinterPathMoveTo,
                                                kZVCustomPrinterPathLineTo, kZVCustomPrinterPathCubicTo,
                                                kZVCustomPrinterPathQuadraticTo, kZVCustomPrinterPathClose};
            // The number of points each command uses, indexed by the same command codes as the
            // table above. The two have to change together.
            static const uint32_t kPoints[] = {0, 1, 1, 3, 2, 0};
            uint32_t at = 0;
            for (uint32_t i = 0; i < p->command_count; i++)
            {
                uint8_t command = p->commands[i];
                // The range check comes first because the command indexes the table. An unknown
                // command or too few points ends the path, and what was converted up to there is
                // still drawn.
                if (command > 5 || at + kPoints[command] > p->point_count)
                    break;
                path.commands.push_back(kCommands[command]);
                for (uint32_t k = 0; k < kPoints[command]; k++, at++)
                {
                    // Path points are fixed-point with 8 fractional bits: 384 is 1.5.
                    path.points.push_back(p->points[2 * at] / 256.0);
                    path.points.push_back(p->points[2 * at + 1] / 256.0);
                }
                if (command == 0)
                    break;
            }
            even_odd = p->even_odd != 0;
            break;
        }
        default:
            break;
        }
        ZVCustomPrinterPath record = path.Record();
        // A mark is either stroked or filled, never both. The paint comes from the fill state in
        // either case, so that state also colours the outline.
        if (mark->stroke != nullptr)
        {
            std::vector<double> dashes;
            ZVCustomPrinterStroke stroke = MakeStroke(mark->stroke, dashes);
            // Replaces the state's width by the odd one used for the inset. A width of 0 keeps the
            // 1 that MakeStroke chose.
            if (mark->stroke->width != 0)
                stroke.width = width;
            ok = ops.stroke_path(m_object, record, stroke, paint, c.Mapping(), clip);
        }
        else
            ok = ops.fill_path(m_object, record, even_odd, paint, c.Mapping(), clip);
    }
    else if (mark->kind == kZVPrintMarkText)
    {
        ZVPrintTextMark *text = reinterpret_cast<ZVPrintTextMark *>(mark);
        ZVPlatformFont *font =
            text->font != nullptr ? ZVTheCustomPrinterFonts.Get().PlatformFont(text->font) : nullptr;
        std::vector<uint16_t> chars(text->length);
        if (text->is_unicode)
            memcpy(chars.data(), text->text, size_t(text->length) * 2);
        else
        {
            // Native text is Windows-1252; its 8-bit characters map through the system's table.
            ZVStringRef string = nullptr;
            ok = ZVStringCreateWithNativeChars(static_cast<const char_t *>(text->text), text->length, string);
            // Bounded by both lengths, so a string that comes out shorter leaves zeros at the end
            // and is not read past its end.
            for (uint32_t i = 0; ok && i < text->length && i < ZVStringGetLength(string); i++)
                chars[i] = ZVStringGetCharAtIndex(string, i);
            ZVValueRelease(string);
        }
        ok = ok && font != nullptr && font->handle != nullptr;
        if (ok)
        {
            paint = SolidPaint(mark->fill != nullptr ? mark->fill->color : ZVColor{0, 0, 0, 0, 0});
            // Carries the text's position, so the glyph positions go over as the layout gives
            // them. With x = 10, a scale of 2 and an offset of 5, the text starts at 25.
            ZVCustomPrinterTransform transform = {m_sx, 0, 0, m_sy, text->x * m_sx + m_tx, text->y * m_sy + m_ty};
            TextRun run = {this, m_object, &paint, &transform, &clip, double(font->size)};
            ok = ZVTextLayoutGlyphRuns(chars.data(), text->length, *font, DrawRun, &run);
        }
    }
    else if (mark->kind == kZVPrintMarkImage)
    {
        ZVPrintImageMark *image = reinterpret_cast<ZVPrintImageMark *>(mark);
        const ZVImageDescriptor &d = image->descriptor;
        ZVGfxRaster raster;
        ok = ZVGfxImageLockRaster(d.image, raster);
        std::vector<uint8_t> pixels;
        ZVCustomPrinterImage record = {};
        if (ok)
        {
            record.width = int32_t(raster.width);
            record.height = int32_t(raster.height);
            record.identity = d.image;
            static const int32_t kStored[] = {0, kZVCustomPrinterImagePNG, kZVCustomPrinterImageGIF,
                                              kZVCustomPrinterImageJPEG};
            int32_t stored = d.data_type <= kZVImageDataJPEG ? kStored[d.data_type] : 0;
            // The image file itself is passed on when the library takes its format, which avoids
            // handing over the decoded pixels. The size limit is there because the record's byte
            // count is a signed 32-bit number.
            if (stored != 0 && d.data_bits != nullptr && d.data_size > 0 && d.data_size <= INT32_MAX &&
                ops.can_draw_image(m_object, stored))
            {
                record.type = stored;
                // The identity follows the data: the stored file's bytes here, the image object
                // when decoded pixels are sent.
                record.identity = d.data_bits;
                record.data = d.data_bits;
                record.byte_count = int32_t(d.data_size);
            }
            else
            {
                pixels = PixelsOf(raster);
                record.type = ZVGfxImageIsOpaque(d.image) ? kZVCustomPrinterImageOpaque : kZVCustomPrinterImageAlpha;
                record.data = pixels.data();
                record.byte_count = int32_t(pixels.size());
            }
        }
        if (ok)
        {
            // Image pixels at the drawn size, placed at the destination (the image's own
            // transform about it), then the page mapping.
            double xs = d.x_scale != 0 ? d.x_scale : 1, ys = d.y_scale != 0 ? d.y_scale : 1;
            // The scale counts image pixels for each drawn unit: 200 pixels at a scale of 2 are
            // drawn 100 wide. The negative offset brings the source point (sx, sy) to zero, so
            // that it lands on the destination point.
            double a = 1 / xs, b = 0, cc = 0, dd = 1 / ys, ex = -image->sx, ey = -image->sy;
            if ((d.flags & kZVImageDescriptorHasTransform) != 0)
            {
                const ZVGfxAffineTransform &t = d.transform;
                // The new values are all worked out before any is assigned, as each needs the old
                // ones. The image's transform applies after the scaling.
                double na = t.a * a + t.c * b, nb = t.b * a + t.d * b;
                double nc = t.a * cc + t.c * dd, nd = t.b * cc + t.d * dd;
                double nx = t.a * ex + t.c * ey + t.tx, ny = t.b * ex + t.d * ey + t.ty;
                a = na, b = nb, cc = nc, dd = nd, ex = nx, ey = ny;
            }
            // Added last, so that the image's own transform turns it about the destination point
            // and not about the page's corner.
            ex += image->dx;
            ey += image->dy;
            // Engine {a, b, c, d, tx, ty} as the library's {a, c, b, d, tx, ty}, after the mapping.
            ZVCustomPrinterTransform transform = {a * m_sx, cc * m_sx, b * m_sy, dd * m_sy, ex * m_sx + m_tx,
                                                  ey * m_sy + m_ty};
            ok = ops.draw_image(m_object, record, transform, clip);
        }
    }
    else if (mark->kind == kZVPrintMarkGroup)
    {
        ZVPrintGroupMark *group = reinterpret_cast<ZVPrintGroupMark *>(mark);
        int32_t mode = BlendMode(group->ink);
        // At full opacity with mode 2 the children are drawn straight onto the page, which spares
        // the library a group.
        bool in_place = group->opacity == 255 && mode == 2;
        if (!in_place)
            ok = ops.begin_group(m_object, {mode, group->opacity / 255.0, clip});
        for (ZVPrintMark *child = group->first_child; ok && child != nullptr && !m_failed_conversion;
             child = child->next)
        {
            // Each child is judged on its own, so one that the library cannot draw becomes a
            // raster while its neighbours stay as they are. Nested groups come back through
            // RenderMark.
            if (CanRenderMark(child))
                RenderMark(child);
            else
                Fallback(child);
        }
        // A child's failure sets only the shared flag and leaves ok true, so a group that was
        // opened is still closed. A group the library refused to begin is not ended.
        if (ok && !in_place)
            ok = ops.end_group(m_object);
    }
    else if (mark->kind == kZVPrintMarkLink)
    {
        ZVPrintLinkMark *link = reinterpret_cast<ZVPrintLinkMark *>(mark);
        // The area is mapped and cut to the page, unlike in the device's Link, which passes its
        // rectangle as given.
        ok = ops.link(m_object, c.Clip(link->rect), link->link != nullptr ? link->link : "", 0);
    }
    if (!ok)
        m_failed_conversion = true;
}

// A mark inside a group that only the raster can hold: drawn alone into its own raster.
void ZVCustomPrinterContext::Fallback(ZVPrintMark *mark)
{
    ZVRectangle area = mark->clip;
    // Nothing of an empty area can be seen, and a raster for it would have no pixels.
    if (area.width == 0 || area.height == 0)
        return;
    ZVGfxContext *raster = nullptr;
    uintptr_t word = 0;
    if (BeginRasterFallback(area, raster))
    {
        // Lives only in this block, so the drawing context is gone before EndRasterFallback
        // releases the raster beneath it.
        ZVGraphicsContext screen(raster);
        RenderMarkOnto(screen, mark, nullptr, area);
        word = screen.Reserved4();
    }
    EndRasterFallback(word);
}

// Makes a raster at four times the size of the area, so 100 by 50 units become 400 by 200 pixels.
// The context lent out stays owned here and ends with EndRasterFallback.
bool ZVCustomPrinterContext::BeginRasterFallback(const ZVRectangle &area, ZVGfxContext *&r_context)
{
    if (m_raster != nullptr)
        ZVGfxContextRelease(m_raster);
    m_raster = nullptr;
    m_raster_bounds = area;
    if (m_failed_conversion || !ZVGfxContextCreate(uint32_t(area.width) * 4, uint32_t(area.height) * 4, true, m_raster))
    {
        m_raster = nullptr;
        return false;
    }
    // Scaling comes before the translation, so that the offset counts in units and not in pixels:
    // the area's corner falls on pixel 0, and one unit further on is pixel 4.
    ZVGfxContextScaleCTM(m_raster, 4, 4);
    ZVGfxContextTranslateCTM(m_raster, -float(area.x), -float(area.y));
    r_context = m_raster;
    return true;
}

// Draws the raster as a masked image over the area it was begun for. Without a raster it does
// nothing, so it can follow a BeginRasterFallback that returned false.
void ZVCustomPrinterContext::EndRasterFallback(uintptr_t)
{
    if (m_raster == nullptr)
        return;
    ZVGfxImage *image = nullptr;
    ZVGfxContextCopyImage(m_raster, image);
    ZVGfxContextRelease(m_raster);
    m_raster = nullptr;
    ZVGfxRaster raster;
    // The page may have failed while the raster was being drawn. The image is then dropped without
    // a call to the library.
    if (m_failed_conversion)
    {
        ZVGfxImageRelease(image);
        return;
    }
    if (image == nullptr || !ZVGfxImageLockRaster(image, raster))
    {
        ZVGfxImageRelease(image);
        m_failed_conversion = true;
        return;
    }
    std::vector<uint8_t> pixels = PixelsOf(raster);
    ZVCustomPrinterImage record = {kZVCustomPrinterImageMasked, nullptr, int32_t(raster.width),
                                   int32_t(raster.height), pixels.data(), int32_t(pixels.size())};
    const ZVRectangle &b = m_raster_bounds;
    // A quarter of the scale undoes the enlargement: 400 pixels cover the 100 units they were made
    // from, at the area's mapped position.
    ZVCustomPrinterTransform transform = {m_sx / 4, 0, 0, m_sy / 4, b.x * m_sx + m_tx, b.y * m_sy + m_ty};
    Converter c = {m_object, m_sx, m_sy, m_tx, m_ty, m_page};
    if (!m_object->operations->draw_image(m_object, record, transform, c.Clip(b)))
        m_failed_conversion = true;
    ZVGfxImageRelease(image);
}
