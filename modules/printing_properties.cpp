// The Printing module's state and the printer's settings as global properties: the default and
// current printers, the output and page-range texts, and one accessor per property, each on the
// current printer.
#include "modules/printing.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/printer.h"
#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "script/exec_context.h"

const ZVExecMethodInfo kZVPrintingResetPrintingMethod = {"Printing.ResetPrinting", 0};
const ZVExecMethodInfo kZVPrintingCancelPrintingMethod = {"Printing.CancelPrinting", 0};

namespace
{
// Thrown by OutputParse and RangesParse, along with the text they couldn't read.
const int32_t kErrorBadPrintText = 438;

// Made on first use and kept until ZVPrintingFinalize, even while a custom printer is current.
ZVPrinter *s_default = nullptr;
// Null before first use, otherwise the same pointer as s_default or a custom printer that this
// module must delete. The comparison of the two is what tells those cases apart.
ZVPrinter *s_current = nullptr;

bool CurrentOrFail(ZVExecContext &ctxt, ZVPrinter *&r_printer)
{
    r_printer = ZVPrintingGetCurrentPrinter();
    if (r_printer == nullptr)
        ctxt.status = kZVExecStatusError;
    return r_printer != nullptr;
}

bool Allowed(ZVExecContext &ctxt) { return ZVExecContextEnsurePrintingAllowed(ctxt); }

bool CopyCString(ZVExecContext &ctxt, ZVStringRef text, char *&r_text)
{
    if (ZVStringConvertToCString(text != nullptr ? text : ZVEmptyString, r_text))
        return true;
    ctxt.status = kZVExecStatusError;
    return false;
}

// A null text, as for a title that isn't set, reads as empty text rather than as a failure.
bool SetText(ZVExecContext &ctxt, const char *text, ZVStringRef &r_value)
{
    if (ZVStringCreateWithCString(text != nullptr ? text : "", r_value))
        return true;
    ctxt.status = kZVExecStatusError;
    return false;
}

// The value behind the printer output property. OutputParse fills the path only for a file and
// leaves it null otherwise.
struct DeviceOutput
{
    uint32_t kind;
    char *path; // UTF-8, owned
};
// The type's table entry gives 16 bytes as the size. With 8-byte pointers the record takes 4, 4 of
// padding and 8, so it is exactly full and one more field would stop the build.
static_assert(sizeof(DeviceOutput) <= 16, "the record's size is the type's");

struct PageRanges
{
    // Above 0 it is the number of entries in ranges; the words all, current and selection are
    // stored as special counts with no array.
    int32_t count;
    ZVPrinterPageRange *ranges; // owned
};
static_assert(sizeof(PageRanges) <= 16, "the record's size is the type's");

// Accepts preview, device and file:path, the words in upper or lower case, and throws for other
// text. The record is built in a local and copied to the buffer at the very end, so a failed parse
// leaves the buffer as it was.
void OutputParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    DeviceOutput output = {kZVPrinterOutputDevice, nullptr};
    uint32_t colon;
    if (ZVStringIsEqualToCString(text, "preview", kZVStringOptionCompareCaseless))
        output.kind = kZVPrinterOutputPreview;
    else if (ZVStringIsEqualToCString(text, "device", kZVStringOptionCompareCaseless))
        output.kind = kZVPrinterOutputDevice;
    else
    {
        ZVStringRef head = nullptr, path = nullptr;
        // The order of the tests matters: colon is set only when one is found, and the && stops
        // before it is read otherwise. A bare "file" without a colon is therefore refused.
        bool file = ZVStringFirstIndexOfChar(text, ':', 0, kZVStringOptionCompareExact, colon) &&
                    ZVStringCopySubstring(text, 0, colon, head) &&
                    ZVStringIsEqualToCString(head, "file", kZVStringOptionCompareCaseless);
        ZVValueRelease(head);
        if (!file)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorBadPrintText, text);
            return;
        }
        // Only the first colon divides the text, so a path may hold more of them: in file:/tmp/a:b
        // the colon is at 4 and the length 13, which takes the 8 characters from 5 on, /tmp/a:b.
        if (!ZVStringCopySubstring(text, colon + 1, ZVStringGetLength(text) - colon - 1, path) ||
            !ZVStringConvertToUTF8String(path, output.path))
        {
            ZVValueRelease(path);
            ctxt.status = kZVExecStatusError;
            return;
        }
        ZVValueRelease(path);
        output.kind = kZVPrinterOutputFile;
    }
    *static_cast<DeviceOutput *>(r_buffer) = output;
}

void OutputFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    const DeviceOutput &output = *static_cast<const DeviceOutput *>(buffer);
    bool ok = false;
    switch (output.kind)
    {
    case kZVPrinterOutputPreview:
        ok = ZVStringCreateWithCString("preview", r_text);
        break;
    case kZVPrinterOutputDevice:
        ok = ZVStringCreateWithCString("device", r_text);
        break;
    case kZVPrinterOutputSystem:
        ok = ZVStringCreateWithCString("system", r_text);
        break;
    case kZVPrinterOutputFile:
    {
        const char *path = output.path != nullptr ? output.path : "";
        ZVStringRef decoded = nullptr;
        // The stored path is UTF-8, so it is decoded as such before it goes into the text; a null
        // path gives just "file:".
        ok = ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(path), uint32_t(strlen(path)),
                                     kZVStringEncodingUTF8, false, decoded) &&
             ZVStringFormat(r_text, "file:%@", decoded);
        ZVValueRelease(decoded);
        break;
    }
    // A kind without a word leaves ok false, which ends in an error status.
    default:
        break;
    }
    if (!ok)
        ctxt.status = kZVExecStatusError;
}

void OutputFree(ZVExecContext &, void *buffer)
{
    DeviceOutput &output = *static_cast<DeviceOutput *>(buffer);
    // Frees the copy made by OutputParse or by the property's getter; the null keeps the freed
    // path from being reached through the record.
    ZVMemoryDeallocate(output.path);
    output.path = nullptr;
}

// A whole decimal number (with an optional sign) between the bounds; the pointer moves past it.
bool ReadNumber(const char *&x_text, int32_t &r_value)
{
    // The scan runs on a copy: x_text and r_value change only on success.
    const char *p = x_text;
    while (*p == ' ' || *p == '\t')
        p++;
    // strtol would answer 0 for text without digits, so a digit, or a sign with a digit right
    // behind it, is demanded first: an empty text, a lone "-" and "- 5" are refused. The cast is
    // needed because isdigit is undefined for negative char values.
    if (!(isdigit((unsigned char)*p) || ((*p == '-' || *p == '+') && isdigit((unsigned char)p[1]))))
        return false;
    char *end;
    long value = strtol(p, &end, 10);
    // Where long is wider than 32 bits, strtol can return more than an int32_t holds; this stops
    // such a value before the cast.
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    while (*end == ' ' || *end == '\t')
        end++;
    r_value = int32_t(value);
    x_text = end;
    return true;
}

// For "1-3,5" the loop stores 1 to 3, steps over the comma, stores 5 to 5 and stops at the end of
// the text, giving a count of 2. Empty text means all pages.
void RangesParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    PageRanges ranges = {kZVPrinterRangesAll, nullptr};
    if (ZVStringIsEmpty(text) || ZVStringIsEqualToCString(text, "all", kZVStringOptionCompareCaseless))
        ranges.count = kZVPrinterRangesAll;
    else if (ZVStringIsEqualToCString(text, "current", kZVStringOptionCompareCaseless))
        ranges.count = kZVPrinterRangesCurrent;
    else if (ZVStringIsEqualToCString(text, "selection", kZVStringOptionCompareCaseless))
        ranges.count = kZVPrinterRangesSelection;
    else
    {
        char *bytes = nullptr;
        if (!ZVStringConvertToCString(text, bytes))
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        std::vector<ZVPrinterPageRange> items;
        const char *p = bytes;
        bool ok = true;
        while (ok)
        {
            ZVPrinterPageRange range;
            ok = ReadNumber(p, range.from);
            range.to = range.from;
            // ReadNumber has already taken a leading sign, so a "-" found here is the separator:
            // "-3--1" reads as from -3 to -1.
            if (ok && *p == '-')
            {
                p++;
                ok = ReadNumber(p, range.to);
            }
            if (ok)
                items.push_back(range);
            if (!ok || *p == '\0')
                break;
            // Only a comma may follow, and a number must follow that: with "1," the next
            // ReadNumber fails at the end of the text.
            ok = *p++ == ',';
        }
        // p points into these bytes and is dead from here on; the throw below quotes text instead.
        ZVMemoryDeallocate(bytes);
        // The items are copied out of the vector, which dies with this block, into memory that
        // RangesFree can release.
        if (!ok || items.empty() || items.size() > INT32_MAX ||
            !ZVMemoryAllocateCopy(items.data(), items.size() * sizeof(ZVPrinterPageRange), ranges.ranges))
        {
            ZVExecContextLegacyThrow(ctxt, kErrorBadPrintText, text);
            return;
        }
        ranges.count = int32_t(items.size());
    }
    *static_cast<PageRanges *>(r_buffer) = ranges;
}

void RangesFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    const PageRanges &ranges = *static_cast<const PageRanges *>(buffer);
    const char *word = ranges.count == kZVPrinterRangesAll         ? "all"
                       : ranges.count == kZVPrinterRangesCurrent   ? "current"
                       : ranges.count == kZVPrinterRangesSelection ? "selection"
                                                                   : nullptr;
    // The words are tested before the sign, so only a negative count that has no word of its own
    // falls back to "all".
    if (word != nullptr || ranges.count < 0)
    {
        if (!ZVStringCreateWithCString(word != nullptr ? word : "all", r_text))
            ctxt.status = kZVExecStatusError;
        return;
    }
    std::vector<char> out;
    for (int32_t i = 0; i < ranges.count; i++)
    {
        // Large enough for the longest item: a comma, two numbers of 11 characters such as
        // -2147483648, the "-" between them and the final null take 25 bytes.
        char item[32];
        const ZVPrinterPageRange &range = ranges.ranges[i];
        // A range of one page is written as a single number, which RangesParse reads back to equal
        // ends.
        if (range.from == range.to)
            snprintf(item, sizeof item, "%s%d", i > 0 ? "," : "", range.from);
        else
            snprintf(item, sizeof item, "%s%d-%d", i > 0 ? "," : "", range.from, range.to);
        out.insert(out.end(), item, item + strlen(item));
    }
    out.push_back('\0');
    if (!ZVStringCreateWithCString(out.data(), r_text))
        ctxt.status = kZVExecStatusError;
}

void RangesFree(ZVExecContext &, void *buffer)
{
    PageRanges &ranges = *static_cast<PageRanges *>(buffer);
    ZVMemoryDeallocate(ranges.ranges);
    ranges.ranges = nullptr;
}
} // namespace

// The three functions parse text into a record, format a record as text and free what a record
// owns; 16 is the bound the static_assert on the record keeps.
const ZVExecCustomTypeInfo ZVPrintDeviceOutputTypeInfo = {"Printing.PrintDeviceOutput", 16, OutputParse,
                                                          OutputFormat, OutputFree};
const ZVExecCustomTypeInfo ZVPrinterPageRangeTypeInfo = {"Printing.PrinterPageRange", 16, RangesParse,
                                                         RangesFormat, RangesFree};


// ---- The printers --------------------------------------------------------------------------------

// The display's printer, made and initialised on first use.
ZVPrinter *ZVPrintingGetCurrentPrinter()
{
    if (s_current != nullptr)
        return s_current;
    if (s_default == nullptr)
    {
        // Without a display the printer comes from ZVPrinterCreateNull, so callers still get an
        // object to work on. If creation fails s_default stays null and the next call tries again.
        s_default = ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->CreatePrinter() : ZVPrinterCreateNull();
        if (s_default == nullptr)
            return nullptr;
        ZVPrinterInitialize(s_default);
    }
    s_current = s_default;
    return s_current;
}

ZVPrinter *ZVPrintingGetDefaultPrinter()
{
    // Called for its effect of making the default printer; while a custom printer is current it
    // makes nothing and s_default is returned as it stands.
    ZVPrintingGetCurrentPrinter();
    return s_default;
}

// Overwrites the pointer without deleting the printer it held, so ZVPrintingRestoreDefaultPrinter
// has to run first. From here on this module owns the new printer.
void ZVPrintingSetCurrentPrinter(ZVPrinter *printer) { s_current = printer; }

void ZVPrintingRestoreDefaultPrinter()
{
    // The comparison keeps the default printer from being deleted here; it must outlive the jobs.
    if (s_current != nullptr && s_current != s_default)
    {
        ZVPrinterFinalize(s_current);
        delete s_current;
    }
    s_current = s_default;
}

void ZVPrintingFinalize()
{
    // Takes care of a custom printer first, while s_default is still there to compare with. Both
    // pointers end null, so a later request for a printer would make a new one.
    ZVPrintingRestoreDefaultPrinter();
    if (s_default != nullptr)
    {
        ZVPrinterFinalize(s_default);
        delete s_default;
    }
    s_default = s_current = nullptr;
}


// ---- The printer's properties ---------------------------------------------------------------------

#define ZV_PRINTER_OR_RETURN   \
    ZVPrinter *printer;        \
    if (!CurrentOrFail(ctxt, printer)) \
        return;

// ZV_PRINTER_OR_RETURN declares the local printer that the accessor bodies use. If there is none
// it returns with an error status and a getter's r_value stays unwritten, so callers must look at
// the status first.
void ZVPrintingGetPrinterFeatures(ZVExecContext &ctxt, void *, uint32_t &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = uint32_t(ZVPrinterGetFeatures(printer));
}

void ZVPrintingGetPrinterOutput(ZVExecContext &ctxt, void *, void *r_value)
{
    ZV_PRINTER_OR_RETURN
    DeviceOutput output = {uint32_t(printer->output_type), nullptr};
    // The path is copied with its final null (the + 1) because OutputFree will free it; sharing
    // the printer's own pointer would free that too.
    if (printer->output_path != nullptr &&
        !ZVMemoryAllocateCopy(printer->output_path, strlen(printer->output_path) + 1, output.path))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    *static_cast<DeviceOutput *>(r_value) = output;
}

void ZVPrintingSetPrinterOutput(ZVExecContext &ctxt, void *, void *value)
{
    ZV_PRINTER_OR_RETURN
    const DeviceOutput &output = *static_cast<const DeviceOutput *>(value);
    if (!ZVPrinterSetOutput(printer, int32_t(output.kind), output.path))
        ctxt.status = kZVExecStatusError;
}

void ZVPrintingGetPrintPaperOrientation(ZVExecContext &ctxt, void *, int32_t &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = printer->orientation;
}

void ZVPrintingSetPrintPaperOrientation(ZVExecContext &ctxt, void *, int32_t value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetOrientation(printer, value);
}

void ZVPrintingGetPrintRanges(ZVExecContext &ctxt, void *, void *r_value)
{
    ZV_PRINTER_OR_RETURN
    PageRanges ranges = {printer->range_count, nullptr};
    // Only a real list has an array to copy; the special counts pass with a null pointer.
    if (ranges.count > 0 &&
        !ZVMemoryAllocateCopy(printer->ranges, size_t(ranges.count) * sizeof(ZVPrinterPageRange), ranges.ranges))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    *static_cast<PageRanges *>(r_value) = ranges;
}

void ZVPrintingSetPrintRanges(ZVExecContext &ctxt, void *, void *value)
{
    ZV_PRINTER_OR_RETURN
    const PageRanges &ranges = *static_cast<const PageRanges *>(value);
    if (!ZVPrinterSetPageRanges(printer, ranges.count, ranges.ranges))
        ctxt.status = kZVExecStatusError;
}

void ZVPrintingGetPrintPaperSize(ZVExecContext &ctxt, void *, int32_t *r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value[0] = printer->paper_width;
    r_value[1] = printer->paper_height;
}

void ZVPrintingSetPrintPaperSize(ZVExecContext &ctxt, void *, int32_t *value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetPaperSize(printer, value[0], value[1]);
}

void ZVPrintingGetPrintPaperScale(ZVExecContext &ctxt, void *, double &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = printer->paper_scale;
}

// A scale of 0 or below would make an unbounded page: it is refused and the scale kept.
void ZVPrintingSetPrintPaperScale(ZVExecContext &ctxt, void *, double value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetPaperScale(printer, value);
}

void ZVPrintingGetPrintPaperRect(ZVExecContext &ctxt, void *, ZVRectangle &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = ZVPrinterGetPageSize(printer);
}

void ZVPrintingGetPrintRect(ZVExecContext &ctxt, void *, ZVRectangle &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = ZVPrinterGetPageSize(printer);
}

void ZVPrintingGetPrintTitle(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZV_PRINTER_OR_RETURN
    SetText(ctxt, printer->title, r_value);
}

void ZVPrintingSetPrintTitle(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    ZV_PRINTER_OR_RETURN
    char *text = nullptr;
    if (!CopyCString(ctxt, value, text))
        return;
    // Empty text is handed on as null, the counterpart of SetText, which reads null back as empty.
    if (!ZVPrinterSetTitle(printer, text[0] != '\0' ? text : nullptr))
        ctxt.status = kZVExecStatusError;
    ZVMemoryDeallocate(text);
}

void ZVPrintingGetPrintCopies(ZVExecContext &ctxt, void *, int32_t &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = printer->copies;
}

void ZVPrintingSetPrintCopies(ZVExecContext &ctxt, void *, int32_t value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetCopies(printer, value);
}

void ZVPrintingGetPrintCollate(ZVExecContext &ctxt, void *, bool &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = printer->collate != 0;
}

void ZVPrintingSetPrintCollate(ZVExecContext &ctxt, void *, bool value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetCollate(printer, value);
}

void ZVPrintingGetPrintColors(ZVExecContext &ctxt, void *, bool &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = printer->colors != 0;
}

void ZVPrintingSetPrintColors(ZVExecContext &ctxt, void *, bool value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetColors(printer, value);
}

void ZVPrintingGetPrintDuplex(ZVExecContext &ctxt, void *, int32_t &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = printer->duplex;
}

void ZVPrintingSetPrintDuplex(ZVExecContext &ctxt, void *, int32_t value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetDuplex(printer, value);
}

void ZVPrintingGetPrintPageNumber(ZVExecContext &ctxt, void *, void **x_value)
{
    // A number is given only while a job is open and the page number isn't negative. The property
    // is 16 bits wide, so page 40000 reads as 32767.
    ZV_PRINTER_OR_RETURN
    if (printer->open_depth == 0 || printer->page_number < 0)
        *x_value = nullptr;
    else
        *static_cast<int16_t *>(*x_value) = int16_t(std::min(printer->page_number, 32767));
}

void ZVPrintingGetPrinterSettings(ZVExecContext &ctxt, void *, ZVDataRef &r_value)
{
    ZV_PRINTER_OR_RETURN
    void *bytes = nullptr;
    uint32_t size = 0;
    printer->GetSettings(bytes, size);
    if (!ZVDataCreateWithBytes(static_cast<const uint8_t *>(bytes), size, r_value))
        ctxt.status = kZVExecStatusError;
}

void ZVPrintingSetPrinterSettings(ZVExecContext &ctxt, void *, ZVDataRef value)
{
    ZV_PRINTER_OR_RETURN
    uint32_t size = value != nullptr ? ZVDataGetByteCount(value) : 0;
    // Empty or null data reaches the printer as a null pointer with size 0.
    ZVPrinterSetSettings(printer, size != 0 ? ZVDataGetBytePointer(value) : nullptr, size);
}

void ZVPrintingGetPrinterName(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZV_PRINTER_OR_RETURN
    SetText(ctxt, printer->GetName(), r_value);
}

void ZVPrintingSetPrinterName(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    ZV_PRINTER_OR_RETURN
    char *text = nullptr;
    if (!CopyCString(ctxt, value, text))
        return;
    // Unlike the title, an empty name is passed on as empty text, not as null.
    ZVPrinterSetName(printer, text);
    ZVMemoryDeallocate(text);
}

void ZVPrintingGetPrintCardBorders(ZVExecContext &ctxt, void *, bool &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = printer->card_borders != 0;
}

void ZVPrintingSetPrintCardBorders(ZVExecContext &ctxt, void *, bool value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetCardBorders(printer, value);
}

void ZVPrintingGetPrintGutters(ZVExecContext &ctxt, void *, int32_t *r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value[0] = printer->row_gutter;
    r_value[1] = printer->column_gutter;
}

void ZVPrintingSetPrintGutters(ZVExecContext &ctxt, void *, int32_t *value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetGutters(printer, value[0], value[1]);
}

void ZVPrintingGetPrintMargins(ZVExecContext &ctxt, void *, int32_t *r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value[0] = printer->margin_left;
    r_value[1] = printer->margin_top;
    r_value[2] = printer->margin_right;
    r_value[3] = printer->margin_bottom;
}

void ZVPrintingSetPrintMargins(ZVExecContext &ctxt, void *, int32_t *value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetMargins(printer, value[0], value[1], value[2], value[3]);
}

void ZVPrintingGetPrintRowsFirst(ZVExecContext &ctxt, void *, bool &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = printer->rows_first != 0;
}

void ZVPrintingSetPrintRowsFirst(ZVExecContext &ctxt, void *, bool value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetRowsFirst(printer, value);
}

void ZVPrintingGetPrintScale(ZVExecContext &ctxt, void *, double &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = printer->print_scale;
}

void ZVPrintingSetPrintScale(ZVExecContext &ctxt, void *, double value)
{
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetPrintScale(printer, value);
}

void ZVPrintingGetPrintRotated(ZVExecContext &ctxt, void *, bool &r_value)
{
    ZV_PRINTER_OR_RETURN
    r_value = printer->orientation == kZVPrinterOrientationLandscape ||
              printer->orientation == kZVPrinterOrientationReverseLandscape;
}

void ZVPrintingSetPrintRotated(ZVExecContext &ctxt, void *, bool value)
{
    // Writes one of two orientations only: true gives plain landscape, even on a printer in
    // reverse landscape, which also reads as rotated.
    ZV_PRINTER_OR_RETURN
    ZVPrinterSetOrientation(printer, value ? kZVPrinterOrientationLandscape : kZVPrinterOrientationPortrait);
}

void ZVPrintingGetPrintCommand(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZV_PRINTER_OR_RETURN
    SetText(ctxt, printer->print_command, r_value);
}

void ZVPrintingSetPrintCommand(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    ZV_PRINTER_OR_RETURN
    char *text = nullptr;
    if (!CopyCString(ctxt, value, text))
        return;
    if (!ZVPrinterSetPrintCommand(printer, text[0] != '\0' ? text : nullptr))
        ctxt.status = kZVExecStatusError;
    ZVMemoryDeallocate(text);
}

void ZVPrintingGetPrintFontTable(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZV_PRINTER_OR_RETURN
    SetText(ctxt, printer->font_table, r_value);
}

void ZVPrintingSetPrintFontTable(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    ZV_PRINTER_OR_RETURN
    char *text = nullptr;
    if (!CopyCString(ctxt, value, text))
        return;
    if (!ZVPrinterSetFontTable(printer, text[0] != '\0' ? text : nullptr))
        ctxt.status = kZVExecStatusError;
    ZVMemoryDeallocate(text);
}

void ZVPrintingGetAvailablePrinters(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    if (!Allowed(ctxt))
        return;
    // Having no display counts as having no printers: an empty list and not an error. No printer
    // is created to answer this.
    if (ZVDisplayCurrent == nullptr)
    {
        SetText(ctxt, "", r_value);
        return;
    }
    if (!ZVDisplayCurrent->ListPrinters(r_value))
        ctxt.status = kZVExecStatusError;
}

#undef ZV_PRINTER_OR_RETURN
