// The printers the print system (CUPS) knows: local queues and those of connected servers, what
// each one supports (papers, copies, sides, colour, collation, the values of its options), and
// jobs sent to them.
#pragma once

#include <cstddef>
#include <cstdint>

// The printers' names, one line each (newline between them), NUL-terminated; the caller frees
// it with free(). False when the list cannot be read; no print system gives an empty list.
bool ZVPlatformPrintersList(char *&r_names);

// The default printer's name (free() it); false when there is none.
bool ZVPlatformPrinterDefaultName(char *&r_name);

// A paper the printer lists, under the print system's own name for it; sizes and the margins
// it cannot print in are in points.
struct ZVPlatformPaper
{
    char name[128];
    double width, height;
    double left, top, right, bottom;
};

// One printer and what it supports, read when opened.
struct ZVPlatformPrinter;

// False when the print system does not know the name.
bool ZVPlatformPrinterOpen(const char *name, ZVPlatformPrinter *&r_printer);
void ZVPlatformPrinterClose(ZVPlatformPrinter *printer);
const char *ZVPlatformPrinterGetName(ZVPlatformPrinter *printer);
uint32_t ZVPlatformPrinterGetPaperCount(ZVPlatformPrinter *printer);
const ZVPlatformPaper &ZVPlatformPrinterGetPaper(ZVPlatformPrinter *printer, uint32_t index);
// The paper used when none is asked for; false when the printer names none.
bool ZVPlatformPrinterGetDefaultPaper(ZVPlatformPrinter *printer, ZVPlatformPaper &r_paper);
// The printer's paper of this size in points (within a point), its own name kept; false when it
// lists none.
bool ZVPlatformPrinterFindPaper(ZVPlatformPrinter *printer, double width, double height, ZVPlatformPaper &r_paper);
// Whether the printer lists the value for the option (names and values as the print system's).
bool ZVPlatformPrinterSupports(ZVPlatformPrinter *printer, const char *option, const char *value);
// The options the printer is set up with by default (its own and the user's), as pairs
// borrowed from the printer.
uint32_t ZVPlatformPrinterGetDefaultOptionCount(ZVPlatformPrinter *printer);
void ZVPlatformPrinterGetDefaultOption(ZVPlatformPrinter *printer, uint32_t index, const char *&r_name,
                                       const char *&r_value);

// Jobs: made with the options (each already checked against the printer), then sent one PDF
// document, or cancelled. A job that is cancelled before its document is sent prints nothing.
bool ZVPlatformPrintJobCreate(const char *printer, const char *title, uint32_t option_count,
                              const char *const *option_names, const char *const *option_values, int32_t &r_job);
bool ZVPlatformPrintJobSend(const char *printer, int32_t job, const char *document_name, const void *pdf,
                            size_t size);
bool ZVPlatformPrintJobCancel(const char *printer, int32_t job);
