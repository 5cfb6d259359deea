// The printer list, printers and jobs over CUPS. The print system's library (and the many it
// brings) is opened the first time any of them is asked for, not at start-up, so a run that
// never prints never loads it. A machine without a print server, or without the library, has no
// destinations: the list is empty, not an error, and no printer opens.
#include "platform/printers.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// The entries used, each looked up by its name in the library.
#define ZV_CUPS_FUNCTIONS(X)                                                                                          \
    X(cupsGetDests)                                                                                                    \
    X(cupsFreeDests)                                                                                                   \
    X(cupsGetNamedDest)                                                                                                \
    X(cupsCopyDestInfo)                                                                                                \
    X(cupsFreeDestInfo)                                                                                                \
    X(cupsGetDestMediaCount)                                                                                           \
    X(cupsGetDestMediaByIndex)                                                                                         \
    X(cupsGetDestMediaDefault)                                                                                         \
    X(cupsGetDestMediaBySize)                                                                                          \
    X(cupsCheckDestSupported)                                                                                          \
    X(cupsAddOption)                                                                                                   \
    X(cupsFreeOptions)                                                                                                 \
    X(cupsCreateJob)                                                                                                   \
    X(cupsStartDocument)                                                                                               \
    X(cupsWriteRequestData)                                                                                            \
    X(cupsFinishDocument)                                                                                              \
    X(cupsCancelJob)

// One function pointer for each entry in the list above. The same list drives the lookup in Cups,
// so adding a name there adds both the field and the code that fills it.
struct CupsFunctions
{
#define ZV_CUPS_FIELD(name) decltype(&::name) name;
    // decltype takes the pointer type from the declaration in cups.h without evaluating the
    // function's address, so calls stay type-checked while the program needs no link against the
    // library.
    ZV_CUPS_FUNCTIONS(ZV_CUPS_FIELD)
#undef ZV_CUPS_FIELD
};

// The entries, or false when the library or one of them is missing; tried once.
const CupsFunctions *Cups()
{
    // The three statics outlive the call. The attempt and its outcome are kept apart, so a failed
    // load is remembered and later callers get null at once instead of searching for the library
    // again.
    static bool s_tried = false;
    static bool s_loaded = false;
    static CupsFunctions s_functions = {};
    if (!s_tried)
    {
        s_tried = true;
        void *library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        bool found = library != nullptr;
// Once one lookup fails, found stays false and the remaining entries are skipped. A partly filled
// table is possible then, but s_loaded stays false and the table is not handed out.
#define ZV_CUPS_LOOKUP(name)                                                                                           \
    if (found)                                                                                                         \
    {                                                                                                                  \
        s_functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                 \
        found = s_functions.name != nullptr;                                                                           \
    }
        ZV_CUPS_FUNCTIONS(ZV_CUPS_LOOKUP)
#undef ZV_CUPS_LOOKUP
        if (found)
            s_loaded = true;
        else if (library != nullptr)
            dlclose(library);
    }
    // On success the library is left open, because the returned pointers lead into its code.
    return s_loaded ? &s_functions : nullptr;
}

// Returns a malloc'd copy that the caller frees, or null when memory runs out. The length plus one
// carries the terminator across. The text must not be null.
char *CopyText(const char *text)
{
    size_t length = strlen(text);
    char *copy = static_cast<char *>(malloc(length + 1));
    if (copy != nullptr)
        memcpy(copy, text, length + 1);
    return copy;
}

// Hundredths of a millimetre to points.
double Points(int hundredths) { return hundredths * 72.0 / 2540.0; }

// The inverse of Points, rounded to the nearest unit because CUPS takes whole numbers: 612 points
// gives 21590, and 595 points gives 20990 (from 20990.28). The result must fit an int, which
// FindPaper ensures by limiting its input.
int Hundredths(double points) { return int(std::lround(points * 2540.0 / 72.0)); }

// Converts a CUPS size to the platform's form. CUPS calls the long measure length, which becomes
// height here; 21000 by 29700 comes out as about 595.28 by 841.89 points.
ZVPlatformPaper Paper(const cups_size_t &size)
{
    ZVPlatformPaper paper = {};
    snprintf(paper.name, sizeof paper.name, "%s", size.media);
    paper.width = Points(size.width);
    paper.height = Points(size.length);
    paper.left = Points(size.left);
    paper.top = Points(size.top);
    paper.right = Points(size.right);
    paper.bottom = Points(size.bottom);
    return paper;
}
} // namespace

// Owns dest, info and papers until ZVPlatformPrinterClose. The names and options handed out by the
// getters point into dest, and paper references point into papers, so they end with the printer.
struct ZVPlatformPrinter
{
    // Not null in an opened printer, since opening fails without the library; the other printer
    // functions therefore call through it unchecked.
    const CupsFunctions *cups;
    cups_dest_t *dest;
    cups_dinfo_t *info;
    ZVPlatformPaper *papers;
    // Counts the papers actually read, which may be fewer than the array has room for.
    uint32_t paper_count;
};

bool ZVPlatformPrintersList(char *&r_names)
{
    const CupsFunctions *cups = Cups();
    cups_dest_t *dests = nullptr;
    // Without the library the count is 0, so both loops are skipped and the result is an allocated
    // empty string.
    int count = cups != nullptr ? cups->cupsGetDests(&dests) : 0;
    // One byte for the terminator, then each name with one more for its newline. Names "a" and
    // "bc" reserve 6 bytes and use 5, as no newline precedes the first.
    size_t size = 1;
    for (int i = 0; i < count; i++)
        size += strlen(dests[i].name) + 1;
    char *names = static_cast<char *>(malloc(size));
    if (names == nullptr)
    {
        // A non-null dests implies that cups was not null, so the call needs no further check.
        if (dests != nullptr)
            cups->cupsFreeDests(count, dests);
        return false;
    }
    char *at = names;
    for (int i = 0; i < count; i++)
    {
        if (i > 0)
            *at++ = '\n';
        size_t length = strlen(dests[i].name);
        memcpy(at, dests[i].name, length);
        at += length;
    }
    *at = '\0';
    if (dests != nullptr)
        cups->cupsFreeDests(count, dests);
    r_names = names;
    return true;
}

bool ZVPlatformPrinterDefaultName(char *&r_name)
{
    const CupsFunctions *cups = Cups();
    if (cups == nullptr)
        return false;
    // A null name asks CUPS for the default destination.
    cups_dest_t *dest = cups->cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr)
        return false;
    // The name belongs to dest, so it is copied before dest is freed.
    char *name = CopyText(dest->name);
    cups->cupsFreeDests(1, dest);
    if (name == nullptr)
        return false;
    r_name = name;
    return true;
}

bool ZVPlatformPrinterOpen(const char *name, ZVPlatformPrinter *&r_printer)
{
    const CupsFunctions *cups = Cups();
    // An empty name would ask for the default printer; callers name the one they mean.
    if (cups == nullptr || name == nullptr || name[0] == '\0')
        return false;
    cups_dest_t *dest = cups->cupsGetNamedDest(CUPS_HTTP_DEFAULT, name, nullptr);
    if (dest == nullptr)
        return false;
    cups_dinfo_t *info = cups->cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    // Built before info is checked, so that one branch can undo either failure. dest and info pass
    // to the printer only when both are present; deleting a null printer does nothing.
    ZVPlatformPrinter *printer = new (std::nothrow) ZVPlatformPrinter{cups, dest, info, nullptr, 0};
    if (info == nullptr || printer == nullptr)
    {
        delete printer;
        if (info != nullptr)
            cups->cupsFreeDestInfo(info);
        cups->cupsFreeDests(1, dest);
        return false;
    }
    int count = cups->cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    if (count > 0)
    {
        // If this allocation fails the printer still opens, with no papers listed.
        printer->papers = new (std::nothrow) ZVPlatformPaper[size_t(count)];
        for (int i = 0; printer->papers != nullptr && i < count; i++)
        {
            cups_size_t size;
            // An entry that cannot be read is skipped without leaving a gap, so indexes from 0 to
            // paper_count - 1 are all filled.
            if (cups->cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
                printer->papers[printer->paper_count++] = Paper(size);
        }
    }
    r_printer = printer;
    return true;
}

void ZVPlatformPrinterClose(ZVPlatformPrinter *printer)
{
    if (printer == nullptr)
        return;
    // The info and the destination are released through the library; the papers came from new[],
    // and deleting them is harmless when null.
    printer->cups->cupsFreeDestInfo(printer->info);
    printer->cups->cupsFreeDests(1, printer->dest);
    delete[] printer->papers;
    delete printer;
}

const char *ZVPlatformPrinterGetName(ZVPlatformPrinter *printer) { return printer->dest->name; }

uint32_t ZVPlatformPrinterGetPaperCount(ZVPlatformPrinter *printer) { return printer->paper_count; }

// The index is not checked and must be below the paper count.
const ZVPlatformPaper &ZVPlatformPrinterGetPaper(ZVPlatformPrinter *printer, uint32_t index)
{
    return printer->papers[index];
}

bool ZVPlatformPrinterGetDefaultPaper(ZVPlatformPrinter *printer, ZVPlatformPaper &r_paper)
{
    // Filled by the call below and read only when that succeeds; on failure r_paper keeps its old
    // value.
    cups_size_t size;
    if (!printer->cups->cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, printer->dest, printer->info,
                                                CUPS_MEDIA_FLAGS_DEFAULT, &size))
        return false;
    r_paper = Paper(size);
    return true;
}

bool ZVPlatformPrinterFindPaper(ZVPlatformPrinter *printer, double width, double height, ZVPlatformPaper &r_paper)
{
    // The listed papers first, so that a size a point away from a named one keeps its name.
    for (uint32_t i = 0; i < printer->paper_count; i++)
    {
        const ZVPlatformPaper &paper = printer->papers[i];
        // Width and height must each be within a point, and the first match in list order wins. A
        // request for 595 by 842 finds a paper of 595.28 by 841.89. Orientation counts: 842 by 595
        // does not match it.
        if (std::fabs(paper.width - width) <= 1.0 && std::fabs(paper.height - height) <= 1.0)
        {
            r_paper = paper;
            return true;
        }
    }
    cups_size_t size;
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    // The upper limit keeps the conversion within an int: 1e6 points is about 35.3 million
    // hundredths.
    if (!(width > 0) || !(height > 0) || width > 1e6 || height > 1e6 ||
        !printer->cups->cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, printer->dest, printer->info, Hundredths(width),
                                               Hundredths(height), CUPS_MEDIA_FLAGS_EXACT, &size))
        return false;
    r_paper = Paper(size);
    return true;
}

bool ZVPlatformPrinterSupports(ZVPlatformPrinter *printer, const char *option, const char *value)
{
    return printer->cups->cupsCheckDestSupported(CUPS_HTTP_DEFAULT, printer->dest, printer->info, option, value) !=
           0;
}

uint32_t ZVPlatformPrinterGetDefaultOptionCount(ZVPlatformPrinter *printer)
{
    // A negative count is reported as 0 rather than wrapping to a huge unsigned number.
    return printer->dest->num_options > 0 ? uint32_t(printer->dest->num_options) : 0;
}

void ZVPlatformPrinterGetDefaultOption(ZVPlatformPrinter *printer, uint32_t index, const char *&r_name,
                                       const char *&r_value)
{
    // Both strings stay owned by the printer, and the index must be below the default option
    // count.
    r_name = printer->dest->options[index].name;
    r_value = printer->dest->options[index].value;
}

bool ZVPlatformPrintJobCreate(const char *printer, const char *title, uint32_t option_count,
                              const char *const *option_names, const char *const *option_values, int32_t &r_job)
{
    const CupsFunctions *cups = Cups();
    if (cups == nullptr)
        return false;
    // cupsAddOption grows the array and returns its new length, so count has to be fed back each
    // time. A repeated name replaces the earlier value, so count can end below option_count.
    int count = 0;
    cups_option_t *options = nullptr;
    for (uint32_t i = 0; i < option_count; i++)
        count = cups->cupsAddOption(option_names[i], option_values[i], count, &options);
    int job = cups->cupsCreateJob(CUPS_HTTP_DEFAULT, printer, title, count, options);
    // Freed before the result is tested, so success and failure both release the list.
    cups->cupsFreeOptions(count, options);
    // CUPS job numbers are positive; 0 signals failure, and r_job is then left alone.
    if (job <= 0)
        return false;
    r_job = job;
    return true;
}

bool ZVPlatformPrintJobSend(const char *printer, int32_t job, const char *document_name, const void *pdf,
                            size_t size)
{
    const CupsFunctions *cups = Cups();
    if (cups == nullptr)
        return false;
    // The final 1 marks this as the job's last document. The start, the writes and the finish form
    // a single request on the default connection, so they must stay in this order with no other
    // request between them.
    if (cups->cupsStartDocument(CUPS_HTTP_DEFAULT, printer, job, document_name, CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        return false;
    const char *at = static_cast<const char *>(pdf);
    bool written = true;
    while (size > 0 && written)
    {
        // Sends at most 64 KiB at a time: 150000 bytes go as 65536, 65536 and 18928. A size of 0
        // writes nothing and leaves the outcome to the finish. The first refused chunk ends the
        // loop.
        size_t chunk = size < 65536 ? size : 65536;
        written = cups->cupsWriteRequestData(CUPS_HTTP_DEFAULT, at, chunk) == HTTP_STATUS_CONTINUE;
        at += chunk;
        size -= chunk;
    }
    // The request is finished either way, so that the connection is free for the next one.
    bool finished = cups->cupsFinishDocument(CUPS_HTTP_DEFAULT, printer) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    // Both parts must succeed. A failure does not cancel the job here; that is left to the caller
    // through ZVPlatformPrintJobCancel.
    return written && finished;
}

bool ZVPlatformPrintJobCancel(const char *printer, int32_t job)
{
    const CupsFunctions *cups = Cups();
    // Without the library this is false before any call is made.
    return cups != nullptr && cups->cupsCancelJob(printer, job) != 0;
}
