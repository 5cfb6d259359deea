// The printer's settings and jobs: device results folded into the job's status, pages filtered
// by the page ranges and counted, and cards laid out rows or columns first within the margins.
#include "display/printer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "display/display.h"
#include "foundation/memory.h"
#include "system/settings.h"
#include "script/exec_context.h"

namespace
{
// Clears the pointer as well as the block, so a second call, or a finalize after a reset, finds
// none instead of a stale address.
void FreeText(char *&x_text)
{
    ZVMemoryDeallocate(x_text);
    x_text = nullptr;
}

// Copies first and releases the old text only afterwards. A failed allocation therefore leaves the
// old value in place, and the new text may even point into the old one. Null text clears the field
// and cannot fail.
bool ReplaceText(char *&x_text, const char *text)
{
    char *copy = nullptr;
    if (text != nullptr && !ZVMemoryAllocateCopy(text, strlen(text) + 1, copy))
        return false;
    ZVMemoryDeallocate(x_text);
    x_text = copy;
    return true;
}

// The result of the copy is ignored: with no memory for the message, the field keeps what it had,
// and Report has its own words for a missing one.
void SetError(ZVPrinter *printer, const char *message)
{
    ReplaceText(printer->error, message);
}

// Puts the job's status into the script result. Success writes an empty string, so text left by an
// earlier command is not taken for a printing error.
void Report(ZVPrinter *printer)
{
    if (printer->status == kZVPrinterStatusCancelled)
        ZVResultSetCString("Cancel");
    else if (printer->status == kZVPrinterStatusFailed)
        ZVResultSetCString(printer->error != nullptr ? printer->error : "printing failed");
    else
        ZVResultSetCString("");
}

// Empties the field before calling the printer, so anything that looks at the job during the call
// already sees it without a device. The device's memory is the concrete printer's to release,
// since its CreateDevice made it.
void DestroyDevice(ZVPrinter *printer)
{
    if (printer->device == nullptr)
        return;
    ZVPrinterDevice *device = printer->device;
    printer->device = nullptr;
    printer->DestroyDevice(device);
}

// The one place where a device result changes the job's status. Ok changes nothing; cancelled and
// failed both give up the device at once, and the status then stays until the outermost close, so
// the remaining calls of the job draw nothing. A code that is neither Ok nor Cancelled counts as a
// failure.
void Fold(ZVPrinter *printer, ZVPrinterDeviceResult result)
{
    if (result == kZVPrinterDeviceOk)
        return;
    if (result == kZVPrinterDeviceCancelled)
    {
        printer->status = kZVPrinterStatusCancelled;
        FreeText(printer->error);
    }
    else
    {
        printer->status = kZVPrinterStatusFailed;
        SetError(printer, "printing failed");
    }
    DestroyDevice(printer);
}

// The gate before device calls that draw or annotate. A page outside the ranges is skipped here
// without any error, while layout and page counting go on as if it were printed.
bool CanDraw(ZVPrinter *printer)
{
    return printer->open_depth > 0 && printer->status == kZVPrinterStatusOk && printer->device != nullptr &&
           ZVPrinterIsPageInRanges(printer, printer->page_number);
}

// Counts a page even when the ranges leave it out, because the ranges refer to page numbers of the
// whole job. With the range 2 to 3, page 1 ends without Show, the number becomes 2, and drawing
// starts from there.
void NewPage(ZVPrinter *printer)
{
    if (printer->open_depth == 0 || printer->status != kZVPrinterStatusOk)
        return;
    if (printer->device != nullptr && ZVPrinterIsPageInRanges(printer, printer->page_number))
        Fold(printer, printer->device->Show());
    // Must come after the range test above, which asks about the page being ended and not the one
    // that follows.
    printer->page_number += 1;
}

// Turns position and size into the four edges a device takes: x 10 with width 100 becomes left 10
// and right 110.
ZVPrinterRectangle Edges(const ZVRectangle &rect)
{
    return ZVPrinterRectangle{double(rect.x), double(rect.y), double(rect.x) + rect.width,
                              double(rect.y) + rect.height};
}

// Opens a level around a single operation. Inside a job it only raises the depth; outside one it
// starts a job that the matching CloseLevel ends, so an operation called alone becomes a job of
// its own.
void OpenLevel(ZVPrinter *printer) { ZVPrinterOpen(printer, false); }

// Leaves one level; the job ends only when the depth reaches 0. A close without an open does
// nothing and leaves the script result alone.
void CloseLevel(ZVPrinter *printer)
{
    if (printer->open_depth == 0)
        return;
    printer->open_depth -= 1;
    if (printer->open_depth == 0)
    {
        // After a cancel or failure Fold or the open has already given up the device, so only a
        // good job still has one to end here.
        if (printer->status == kZVPrinterStatusOk)
            DestroyDevice(printer);
        // Reports before the status and the error are cleared; the other way round, a failed job
        // would be reported as a success. Clearing them lets the next job start afresh.
        Report(printer);
        printer->status = kZVPrinterStatusOk;
        FreeText(printer->error);
        return;
    }
    Report(printer);
}
} // namespace

namespace
{
// Accepts only the empty name and empty settings. Its CreateDevice fails, so ZVPrinterOpen turns
// to the failed status at once and later drawing calls are stopped by CanDraw.
class NullPrinter : public ZVPrinter
{
public:
    void Initialize() override {}
    void Finalize() override {}
    bool SetName(const char *name) override { return name != nullptr && name[0] == '\0'; }
    bool SetSettings(const void *, uint32_t size) override { return size == 0; }
    const char *GetName() override { return ""; }
    void GetSettings(void *&r_bytes, uint32_t &r_size) override
    {
        r_bytes = nullptr;
        r_size = 0;
    }
    // Clears the flag as a Sync has to: the getters call Sync for as long as it is set and do not
    // clear it themselves.
    void Sync() override { dirty = 0; }
    int32_t ChoosePrinter(void *) override { return 2; }
    int32_t ChoosePaper(void *) override { return 2; }
    ZVPrinterDeviceResult CreateDevice(const char *, ZVPrinterDevice *&) override { return kZVPrinterDeviceError; }
    ZVPrinterDeviceResult DestroyDevice(ZVPrinterDevice *) override { return kZVPrinterDeviceError; }
};
} // namespace

// Answers null when memory runs out, as the allocation does not throw.
ZVPrinter *ZVPrinterCreateNull() { return new (std::nothrow) NullPrinter(); }

ZVWired<ZVPrinterCards> ZVThePrinterCards("the printer's cards");

// ---- Life cycle and settings --------------------------------------------------------------------

void ZVPrinterInitialize(ZVPrinter *printer)
{
    // Starts dirty so that the first read of the printable rectangle or the features asks the
    // concrete printer for them.
    printer->dirty = 1;
    printer->output_type = kZVPrinterOutputDevice;
    printer->printable = ZVRectangle{0, 0, 612, 792};
    printer->features = 0;
    printer->paper_width = 612;
    printer->paper_height = 792;
    printer->orientation = kZVPrinterOrientationPortrait;
    printer->margin_left = printer->margin_top = printer->margin_right = printer->margin_bottom = 72;
    printer->paper_scale = 1.0;
    printer->copies = 1;
    printer->collate = 0;
    printer->duplex = 0;
    printer->colors = 1;
    // Resets only the count. The range array and the text fields are not released here, so a
    // printer in use has to go through ZVPrinterFinalize first, as ZVPrinterReset does.
    printer->range_count = kZVPrinterRangesAll;
    printer->card_borders = 0;
    printer->row_gutter = printer->column_gutter = 36;
    printer->print_scale = 1.0;
    printer->rows_first = 1;
    printer->open_depth = 0;
    printer->layout_x = printer->layout_y = printer->layout_extent = 0;
    printer->status = kZVPrinterStatusOk;
    printer->page_number = 0;
    // Runs last, so a concrete printer finds the defaults in place and can replace them.
    printer->Initialize();
}

// The concrete printer finalizes first, while the shared fields are still there for it to read.
void ZVPrinterFinalize(ZVPrinter *printer)
{
    printer->Finalize();
    FreeText(printer->output_path);
    FreeText(printer->print_command);
    FreeText(printer->font_table);
    FreeText(printer->title);
    FreeText(printer->error);
    ZVMemoryDeallocate(printer->ranges);
    printer->ranges = nullptr;
    // The count has to fall back together with the array: a positive count without an array would
    // make ZVPrinterIsPageInRanges read through null.
    printer->range_count = kZVPrinterRangesAll;
}

// Touches the script result only on refusal. A null name is passed on as the empty one.
void ZVPrinterSetName(ZVPrinter *printer, const char *name)
{
    if (!printer->SetName(name != nullptr ? name : ""))
        ZVResultSetCString("unknown printer");
}

void ZVPrinterSetSettings(ZVPrinter *printer, const void *bytes, uint32_t size)
{
    // Empty settings are handled as choosing the printer with the empty name, so the concrete
    // printer's SetSettings is not called with size 0 from here.
    if (size == 0)
    {
        ZVPrinterSetName(printer, "");
        return;
    }
    if (!printer->SetSettings(bytes, size))
        ZVResultSetCString("unknown printer");
}

bool ZVPrinterSetOutput(ZVPrinter *printer, int32_t type, const char *path)
{
    // The path is copied before the type is set, so when memory runs out both keep their old
    // values and still belong together.
    if (!ReplaceText(printer->output_path, path))
        return false;
    printer->output_type = type;
    return true;
}

bool ZVPrinterSetPrintCommand(ZVPrinter *printer, const char *command)
{
    return ReplaceText(printer->print_command, command);
}

bool ZVPrinterSetFontTable(ZVPrinter *printer, const char *table) { return ReplaceText(printer->font_table, table); }

bool ZVPrinterSetTitle(ZVPrinter *printer, const char *title) { return ReplaceText(printer->title, title); }

void ZVPrinterSetPrintableRectangle(ZVPrinter *printer, const ZVRectangle &rect) { printer->printable = rect; }

// The rectangle depends on settings such as paper size and orientation. Their setters only mark
// the printer dirty, and the work is done here once, however many of them changed.
ZVRectangle ZVPrinterGetPrintableRectangle(ZVPrinter *printer)
{
    if (printer->dirty)
        printer->Sync();
    return printer->printable;
}

void ZVPrinterSetFeatures(ZVPrinter *printer, int32_t features) { printer->features = features; }

int32_t ZVPrinterGetFeatures(ZVPrinter *printer)
{
    if (printer->dirty)
        printer->Sync();
    return printer->features;
}

// Marks the printer dirty only on a real change, so setting the same values again costs no Sync.
// The comparison has to come before the assignments.
void ZVPrinterSetPaperSize(ZVPrinter *printer, int32_t width, int32_t height)
{
    if (printer->paper_width != width || printer->paper_height != height)
        printer->dirty = 1;
    printer->paper_width = width;
    printer->paper_height = height;
}

void ZVPrinterSetOrientation(ZVPrinter *printer, int32_t orientation)
{
    if (printer->orientation != orientation)
        printer->dirty = 1;
    printer->orientation = orientation;
}

bool ZVPrinterSetPaperScale(ZVPrinter *printer, double scale)
{
    // Written as a negated comparison so that a NaN, for which every ordering test is false, is
    // refused too. Infinity passes that test and is caught by the second one. ZVPrinterGetPageSize
    // divides by this scale.
    if (!(scale > 0.0) || !std::isfinite(scale))
        return false;
    if (printer->paper_scale != scale)
        printer->dirty = 1;
    printer->paper_scale = scale;
    return true;
}

void ZVPrinterSetCopies(ZVPrinter *printer, int32_t copies)
{
    if (printer->copies != copies)
        printer->dirty = 1;
    printer->copies = copies;
}

void ZVPrinterSetCollate(ZVPrinter *printer, bool collate)
{
    if (printer->collate != uint8_t(collate))
        printer->dirty = 1;
    printer->collate = collate;
}

void ZVPrinterSetDuplex(ZVPrinter *printer, int32_t duplex)
{
    if (printer->duplex != duplex)
        printer->dirty = 1;
    printer->duplex = duplex;
}

void ZVPrinterSetColors(ZVPrinter *printer, bool colors) { printer->colors = colors; }

// A count of 0 or below carries its meaning in the number itself and stores no array. The copy is
// made before the old ranges go, so a failure leaves the earlier choice whole.
bool ZVPrinterSetPageRanges(ZVPrinter *printer, int32_t count, const ZVPrinterPageRange *ranges)
{
    ZVPrinterPageRange *copy = nullptr;
    if (count > 0)
    {
        if (!ZVMemoryAllocateCopy(ranges, size_t(count) * sizeof(ZVPrinterPageRange), copy))
            return false;
        // ZVPrinterIsPageInRanges searches by halves and depends on this order.
        std::sort(copy, copy + count,
                  [](const ZVPrinterPageRange &a, const ZVPrinterPageRange &b) { return a.from < b.from; });
    }
    ZVMemoryDeallocate(printer->ranges);
    printer->ranges = copy;
    printer->range_count = count;
    return true;
}

// Does not mark the printer dirty. In an open job the current place stays where it is; left and
// top serve when a new row, column or page begins, right and bottom at the next placement.
void ZVPrinterSetMargins(ZVPrinter *printer, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    printer->margin_left = left;
    printer->margin_top = top;
    printer->margin_right = right;
    printer->margin_bottom = bottom;
}

void ZVPrinterSetCardBorders(ZVPrinter *printer, bool borders) { printer->card_borders = borders; }

void ZVPrinterSetRowsFirst(ZVPrinter *printer, bool rows_first) { printer->rows_first = rows_first; }

// The first value is the vertical space between rows, the second the horizontal space between
// columns.
void ZVPrinterSetGutters(ZVPrinter *printer, int32_t rows, int32_t columns)
{
    printer->row_gutter = rows;
    printer->column_gutter = columns;
}

void ZVPrinterSetPrintScale(ZVPrinter *printer, double scale)
{
    // A NaN fails this comparison as well and leaves the scale unchanged.
    if (scale >= 0.0)
        printer->print_scale = scale;
}

// Rounds outwards, so a partly covered pixel counts as covered: edges 10.2 and 20.5 become 10 and
// 21, a width of 11. The clamps keep the conversions within the 16-bit fields, and an area with
// its edges reversed gets size 0.
ZVRectangle ZVPrinterPixelBounds(const ZVPrinterRectangle &area)
{
    double left = std::floor(area.left), top = std::floor(area.top);
    double right = std::ceil(area.right), bottom = std::ceil(area.bottom);
    return {int16_t(std::clamp(left, -32768.0, 32767.0)), int16_t(std::clamp(top, -32768.0, 32767.0)),
            uint16_t(std::clamp(right - left, 0.0, 65535.0)), uint16_t(std::clamp(bottom - top, 0.0, 65535.0))};
}

ZVRectangle ZVPrinterGetPageSize(ZVPrinter *printer)
{
    int32_t width = printer->paper_width, height = printer->paper_height;
    if (printer->orientation == kZVPrinterOrientationLandscape ||
        printer->orientation == kZVPrinterOrientationReverseLandscape)
        std::swap(width, height);
    // A larger scale makes the page smaller in card units: 612 by 792 in landscape at scale 2
    // gives 396 by 306. Fractions round up.
    double w = std::ceil(width / printer->paper_scale), h = std::ceil(height / printer->paper_scale);
    return ZVRectangle{0, 0, uint16_t(std::clamp(w, 0.0, 65535.0)), uint16_t(std::clamp(h, 0.0, 65535.0))};
}

bool ZVPrinterIsPageInRanges(ZVPrinter *printer, int32_t page)
{
    // The current-page and selection markers are negative and so let every page through here, just
    // as the choice of all pages does.
    if (printer->range_count <= 0)
        return true;
    // Binary search over the sorted ranges, both ends included. For 2-4 and 7-9, page 5 lies above
    // the first range, then below the second, which leaves low above high, and the answer is
    // false.
    int32_t low = 0, high = printer->range_count - 1;
    while (low <= high)
    {
        int32_t middle = low + (high - low) / 2;
        const ZVPrinterPageRange &range = printer->ranges[middle];
        if (page < range.from)
            high = middle - 1;
        else if (page > range.to)
            low = middle + 1;
        else
            return true;
    }
    return false;
}

namespace
{
const char *DialogAnswer(int32_t result)
{
    return result == 0 ? "" : result == 1 ? "cancel" : "unable to open dialog";
}

// Both the script setting and the display have to agree; without a current display there are no
// dialogs.
bool SystemDialogs()
{
    // The display's feature of system print dialogs.
    return ZVSystemPrintSelector && ZVDisplayCurrent != nullptr && ZVDisplayCurrent->HasFeature(3);
}
} // namespace

const char *ZVPrinterChoosePrinter(ZVPrinter *printer, void *owner)
{
    if (!SystemDialogs())
        return "non-system page setup dialogs not supported";
    return DialogAnswer(printer->ChoosePrinter(owner));
}

const char *ZVPrinterChoosePaper(ZVPrinter *printer, void *owner)
{
    if (!SystemDialogs())
        return "non-system page setup dialogs not supported";
    return DialogAnswer(printer->ChoosePaper(owner));
}

// ---- Jobs ---------------------------------------------------------------------------------------

void ZVPrinterOpen(ZVPrinter *printer, bool cancelled)
{
    // Only the outermost open makes a device and resets the layout. Inner levels share the running
    // job, its page number and its place on the page.
    if (printer->open_depth == 0)
    {
        if (cancelled)
        {
            // A job opened as cancelled still counts as a level, so it needs its close like any
            // other; until then CanDraw refuses everything.
            printer->status = kZVPrinterStatusCancelled;
            DestroyDevice(printer);
        }
        else if (printer->status == kZVPrinterStatusOk)
        {
            // The default stack's title is asked for only when no title was set, and an empty
            // string stands in when that is missing too.
            const char *title =
                printer->title != nullptr ? printer->title : ZVThePrinterCards.Get().DefaultStackTitle();
            ZVPrinterDevice *device = nullptr;
            ZVPrinterDeviceResult result = printer->CreateDevice(title != nullptr ? title : "", device);
            if (result == kZVPrinterDeviceOk)
                printer->device = device;
            else
                Fold(printer, result);
        }
        printer->layout_x = printer->margin_left;
        printer->layout_y = printer->margin_top;
        printer->layout_extent = 0;
        printer->page_number = 1;
    }
    // The depth rises even when no device could be made, so callers pair open and close without
    // looking at the outcome.
    printer->open_depth += 1;
    Report(printer);
}

void ZVPrinterClose(ZVPrinter *printer) { CloseLevel(printer); }

void ZVPrinterCancel(ZVPrinter *printer)
{
    // The device decides the outcome: the job becomes cancelled only if Cancel answers with the
    // cancelled code. If it answers Ok, the status and the device stay as they are.
    if (printer->open_depth > 0 && printer->status == kZVPrinterStatusOk && printer->device != nullptr)
        Fold(printer, printer->device->Cancel());
    Report(printer);
}

void ZVPrinterReset(ZVPrinter *printer)
{
    if (printer->open_depth > 0 && printer->status == kZVPrinterStatusOk && printer->device != nullptr)
        Fold(printer, printer->device->Cancel());
    if (printer->open_depth > 0)
    {
        // Brings all nested levels down to one, so that a single close ends the job however deep
        // it was.
        printer->open_depth = 1;
        CloseLevel(printer);
    }
    DestroyDevice(printer);
    // Finalize has to come before Initialize, which sets defaults without releasing the texts and
    // ranges held. The report that follows sees a fresh status and leaves an empty result,
    // whatever the close above reported.
    ZVPrinterFinalize(printer);
    ZVPrinterInitialize(printer);
    Report(printer);
}

void ZVPrinterDoBreak(ZVPrinter *printer)
{
    OpenLevel(printer);
    NewPage(printer);
    // The place returns to the top left corner even when NewPage did nothing because the job had
    // failed; the next card then counts as the first on its page.
    printer->layout_x = printer->margin_left;
    printer->layout_y = printer->margin_top;
    printer->layout_extent = 0;
    CloseLevel(printer);
}

void ZVPrinterDoAnchor(ZVPrinter *printer, const char *name, int32_t x, int32_t y)
{
    OpenLevel(printer);
    if (CanDraw(printer))
        Fold(printer, printer->device->Anchor(name != nullptr ? name : "", x, y));
    CloseLevel(printer);
}

void ZVPrinterDoLink(ZVPrinter *printer, const char *target, const ZVRectangle &area, uint32_t kind)
{
    OpenLevel(printer);
    if (CanDraw(printer))
        Fold(printer, printer->device->Link(target != nullptr ? target : "", Edges(area), kind));
    CloseLevel(printer);
}

void ZVPrinterDoBookmark(ZVPrinter *printer, const char *title, int32_t x, int32_t y, int32_t depth, bool closed)
{
    OpenLevel(printer);
    if (CanDraw(printer))
        Fold(printer, printer->device->Bookmark(title != nullptr ? title : "", x, y, depth, closed));
    CloseLevel(printer);
}

namespace
{
void PrintRect(ZVPrinter *printer, ZVCard *card, const ZVRectangle &source, const ZVRectangle &destination)
{
    if (!CanDraw(printer))
        return;
    ZVPrinterCards &cards = ZVThePrinterCards.Get();
    // Answers none if the card was already showing, so the step at the end moves back only when
    // this call moved away.
    ZVCard *previous = cards.GoToCard(card);
    ZVDrawingContext *context = nullptr;
    ZVPrinterDeviceResult result = printer->device->Begin(Edges(source), Edges(destination), context);
    Fold(printer, result);
    // Fold has already dealt with a bad result and given up the device; nothing may be drawn then,
    // but the way back to the previous card below still has to run.
    if (result == kZVPrinterDeviceOk && context != nullptr)
    {
        cards.DrawCard(card, context, source);
        if (printer->card_borders)
        {
            // Ink, opacity, colour and line are set anew because drawing the card may have left
            // its own values in the context.
            context->SetInk(kZVInkSrcCopy);
            context->SetOpacity(255);
            context->SetForeground(context->GetBlack());
            context->SetLineStyle(2, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
            context->StrokeRect(source, true);
        }
        // Looks at the device again, since drawing the card runs code outside this function and
        // the job may have lost its device meanwhile.
        if (printer->device != nullptr)
            Fold(printer, printer->device->End(context));
    }
    if (previous != nullptr)
        cards.GoToCard(previous);
}
} // namespace

void ZVPrinterDoPrintRect(ZVPrinter *printer, ZVCard *card, const ZVRectangle &source,
                          const ZVRectangle &destination)
{
    OpenLevel(printer);
    PrintRect(printer, card, source, destination);
    CloseLevel(printer);
}

// Decides where the next card goes and moves the layout on past it, so each call uses up a place.
// It draws nothing and ends no page: when it answers true, the caller has to start the page before
// drawing.
bool ZVPrinterChooseNextPlace(ZVPrinter *printer, int32_t width, int32_t height, ZVRectangle &r_place)
{
    int32_t w = int32_t(std::ceil(width * printer->print_scale));
    int32_t h = int32_t(std::ceil(height * printer->print_scale));
    int32_t right = printer->paper_width - printer->margin_right;
    int32_t bottom = printer->paper_height - printer->margin_bottom;
    bool new_page = false;
    // The first card of a page is placed even if it is too large. Without this test it would ask
    // for a new page and leave an empty one behind.
    bool at_start = printer->layout_x == printer->margin_left && printer->layout_y == printer->margin_top;
    if (!at_start && printer->rows_first)
    {
        // With the default paper, margins and gutters, cards of 200 by 100 go to x 72 and 308. The
        // third would reach 744, past 540, so it starts a row at y 72 + 36 + 100 = 208. The fifth
        // row, at 616, ends at 716 within 720; the next one would not fit and asks for a page.
        if (printer->layout_x + w > right)
        {
            printer->layout_x = printer->margin_left;
            printer->layout_y += printer->row_gutter + printer->layout_extent;
            // The new row starts with this card's height; keeping the old row's height would push
            // the following row too far down if that row was taller.
            printer->layout_extent = h;
            if (printer->layout_y + h > bottom)
            {
                new_page = true;
                printer->layout_x = printer->margin_left;
                printer->layout_y = printer->margin_top;
            }
        }
    }
    else if (!at_start && printer->layout_y + h > bottom)
    {
        // The same steps with the axes exchanged: a full column goes back to the top and moves
        // right by the widest card so far plus the column gutter.
        printer->layout_y = printer->margin_top;
        printer->layout_x += printer->layout_extent + printer->column_gutter;
        printer->layout_extent = w;
        if (printer->layout_x + w > right)
        {
            new_page = true;
            printer->layout_x = printer->margin_left;
            printer->layout_y = printer->margin_top;
        }
    }
    r_place = ZVRectangle{int16_t(printer->layout_x), int16_t(printer->layout_y), uint16_t(std::max(w, 0)),
                          uint16_t(std::max(h, 0))};
    if (printer->rows_first)
    {
        printer->layout_x += w + printer->column_gutter;
        // The tallest card decides how far down the next row starts, so cards of mixed heights do
        // not overlap it.
        printer->layout_extent = std::max(printer->layout_extent, h);
    }
    else
    {
        printer->layout_extent = std::max(printer->layout_extent, w);
        printer->layout_y += h + printer->row_gutter;
    }
    return new_page;
}

void ZVPrinterPrintCardsFrom(ZVPrinter *printer, ZVCard *first, int32_t count, const ZVRectangle *rect,
                             bool marked_only)
{
    OpenLevel(printer);
    ZVPrinterCards &cards = ZVThePrinterCards.Get();
    // The old flag is kept and put back at the end, so a call made while printing is already on
    // does not turn it off.
    bool was_printing = cards.SetPrinting(true);
    ZVCard *shown = nullptr;
    bool moved = false;
    ZVCard *card = first;
    // Stops at the count, at the end of the stack, or as soon as the job is cancelled or has
    // failed.
    for (int32_t i = 0; i < count && card != nullptr && printer->status == kZVPrinterStatusOk; i++)
    {
        // Going to the card here means PrintRect finds it already showing and does not switch back
        // and forth for each card.
        ZVCard *previous = cards.GoToCard(card);
        // Remembers only the first card that was left. If the first card to print was already
        // showing, that happens on the second pass, and the card left is then still the one to
        // return to.
        if (!moved && previous != nullptr)
        {
            shown = previous;
            moved = true;
        }
        ZVRectangle source = rect != nullptr ? *rect : cards.CardRectangle(card);
        ZVRectangle place;
        // The place is chosen even for pages outside the ranges, so cards fall on the same pages
        // as in a full print and only the drawing is skipped.
        if (ZVPrinterChooseNextPlace(printer, source.width, source.height, place))
            NewPage(printer);
        PrintRect(printer, card, source, place);
        card = cards.NextCard(card, marked_only);
    }
    if (moved)
        cards.GoToCard(shown);
    cards.SetPrinting(was_printing);
    CloseLevel(printer);
}
