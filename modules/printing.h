// The Printing module: the print job (open, close, cancel and reset printing), the printer and
// page setup dialogs, the print command's cards, anchors, links, bookmarks and breaks, and the
// printer's settings as global properties, all on the current printer.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"
#include "script/module_services.h"
#include "script/syntax_services.h"

// These types are used here only through pointers and references, so declarations are enough and
// the including files needn't pull in the display and stack headers.
class ZVObject;
class ZVPrinter;
class ZVStack;
struct ZVExecContext;

// "Printing.PrinterLinkType" and "Printing.PrinterBookmarkInitialState".
enum : uint32_t
{
    // The kind goes from ZVPrintingExecPrintLink to the printer as it is, without a range check.
    kZVPrinterLinkUnspecified = 0,
    kZVPrinterLinkAnchor = 1,
    kZVPrinterLinkUrl = 2,
};
enum : uint32_t
{
    // Only the closed value is tested for, so a state other than 1 gives an open bookmark.
    kZVBookmarkOpen = 0,
    kZVBookmarkClosed = 1,
};

// A namespace-scope const is private to its file in C++ unless first declared extern, so the file
// that defines these must include this header or they won't link.
extern const ZVExecMethodInfo kZVPrintingResetPrintingMethod;  // "Printing.ResetPrinting"
extern const ZVExecMethodInfo kZVPrintingCancelPrintingMethod; // "Printing.CancelPrinting"

void ZVPrintingExecResetPrinting(ZVExecContext &ctxt);
// Closes the open levels and sets the result to Cancel only for a job to a destination; on the
// default printer it does neither.
void ZVPrintingExecCancelPrinting(ZVExecContext &ctxt);
void ZVPrintingExecOpenPrinting(ZVExecContext &ctxt);
// A dismissed dialog sets the result to Cancel and opens no job. The as_sheet value has no effect.
void ZVPrintingExecOpenPrintingWithDialog(ZVExecContext &ctxt, bool as_sheet);
// While a job to a destination is open, a second call ignores its device, destination and options
// and only opens one level deeper on the same printer.
void ZVPrintingExecOpenPrintingToDestination(ZVExecContext &ctxt, ZVStringRef device, ZVStringRef destination,
                                             ZVArrayRef options);
// Needed once for each open, since opens nest.
void ZVPrintingExecClosePrinting(ZVExecContext &ctxt);
void ZVPrintingExecAnswerPrinter(ZVExecContext &ctxt, bool as_sheet);
void ZVPrintingExecAnswerPageSetup(ZVExecContext &ctxt, bool as_sheet);

// The print command. The stack is none for the default stack.
void ZVPrintingExecPrintAnchor(ZVExecContext &ctxt, ZVStringRef name, ZVPoint location);
void ZVPrintingExecPrintLink(ZVExecContext &ctxt, uint32_t kind, ZVStringRef destination, ZVRectangle area);
void ZVPrintingExecPrintNativeBookmark(ZVExecContext &ctxt, ZVStringRef title, uint32_t level, ZVPoint location,
                                       uint32_t state);
// The title is raw UTF-16 data rather than a string.
void ZVPrintingExecPrintUnicodeBookmark(ZVExecContext &ctxt, ZVDataRef title, uint32_t level, ZVPoint location,
                                        uint32_t state);
void ZVPrintingExecPrintBreak(ZVExecContext &ctxt);
// With marked set and no marked card, nothing is printed and no error is raised.
void ZVPrintingExecPrintAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked);
void ZVPrintingExecPrintRectOfAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked, ZVPoint from, ZVPoint to);
void ZVPrintingExecPrintCard(ZVExecContext &ctxt, ZVObject *card);
void ZVPrintingExecPrintRectOfCard(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to);
void ZVPrintingExecPrintCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVRectangle destination);
void ZVPrintingExecPrintRectOfCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to,
                                           ZVRectangle destination);
// Takes no card: the count starts at the default stack's current card.
void ZVPrintingExecPrintSomeCards(ZVExecContext &ctxt, int32_t count);
void ZVPrintingExecPrintRectOfSomeCards(ZVExecContext &ctxt, int32_t count, ZVPoint from, ZVPoint to);

// The printer jobs and settings act on: the default printer unless a job to a destination is open.
ZVPrinter *ZVPrintingGetCurrentPrinter();
// Makes the printer if there is none yet. Both getters return null when none can be made, so the
// result has to be tested.
ZVPrinter *ZVPrintingGetDefaultPrinter();
// The printer a job to a destination prints on, until the default printer is restored (which
// deletes the printer that replaced it).
void ZVPrintingSetCurrentPrinter(ZVPrinter *printer);
// Pointers to a custom printer obtained earlier are dead after this call. With the default printer
// current nothing is deleted.
void ZVPrintingRestoreDefaultPrinter();
// Deletes the printers (at shut-down).
void ZVPrintingFinalize();

// "Printing.PrintDeviceOutput" and "Printing.PrinterPageRange".
extern const ZVExecCustomTypeInfo ZVPrintDeviceOutputTypeInfo;
// Values of these two types pass through the void pointers of the accessors below as 16-byte
// records, laid out in printing_properties.cpp.
extern const ZVExecCustomTypeInfo ZVPrinterPageRangeTypeInfo;

// The global properties' accessors.
void ZVPrintingGetPrinterFeatures(ZVExecContext &ctxt, void *, uint32_t &r_value);
// The record filled in owns its copy of the path, which has to be freed through the type's free
// function.
void ZVPrintingGetPrinterOutput(ZVExecContext &ctxt, void *, void *r_value);
void ZVPrintingSetPrinterOutput(ZVExecContext &ctxt, void *, void *value);
void ZVPrintingGetPrintPaperOrientation(ZVExecContext &ctxt, void *, int32_t &r_value);
void ZVPrintingSetPrintPaperOrientation(ZVExecContext &ctxt, void *, int32_t value);
void ZVPrintingGetPrintRanges(ZVExecContext &ctxt, void *, void *r_value);
void ZVPrintingSetPrintRanges(ZVExecContext &ctxt, void *, void *value);
// Two elements, width then height.
void ZVPrintingGetPrintPaperSize(ZVExecContext &ctxt, void *, int32_t *r_value);
void ZVPrintingSetPrintPaperSize(ZVExecContext &ctxt, void *, int32_t *value);
void ZVPrintingGetPrintPaperScale(ZVExecContext &ctxt, void *, double &r_value);
void ZVPrintingSetPrintPaperScale(ZVExecContext &ctxt, void *, double value);
void ZVPrintingGetPrintPaperRect(ZVExecContext &ctxt, void *, ZVRectangle &r_value);
void ZVPrintingGetPrintRect(ZVExecContext &ctxt, void *, ZVRectangle &r_value);
void ZVPrintingGetPrintTitle(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVPrintingSetPrintTitle(ZVExecContext &ctxt, void *, ZVStringRef value);
void ZVPrintingGetPrintCopies(ZVExecContext &ctxt, void *, int32_t &r_value);
void ZVPrintingSetPrintCopies(ZVExecContext &ctxt, void *, int32_t value);
void ZVPrintingGetPrintCollate(ZVExecContext &ctxt, void *, bool &r_value);
void ZVPrintingSetPrintCollate(ZVExecContext &ctxt, void *, bool value);
void ZVPrintingGetPrintColors(ZVExecContext &ctxt, void *, bool &r_value);
void ZVPrintingSetPrintColors(ZVExecContext &ctxt, void *, bool value);
void ZVPrintingGetPrintDuplex(ZVExecContext &ctxt, void *, int32_t &r_value);
void ZVPrintingSetPrintDuplex(ZVExecContext &ctxt, void *, int32_t value);
// On entry *x_value points at an int16_t to fill; it is set to null when there is no page number
// to give.
void ZVPrintingGetPrintPageNumber(ZVExecContext &ctxt, void *, void **x_value);
void ZVPrintingGetPrinterSettings(ZVExecContext &ctxt, void *, ZVDataRef &r_value);
void ZVPrintingSetPrinterSettings(ZVExecContext &ctxt, void *, ZVDataRef value);
void ZVPrintingGetPrinterName(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVPrintingSetPrinterName(ZVExecContext &ctxt, void *, ZVStringRef value);
void ZVPrintingGetPrintCardBorders(ZVExecContext &ctxt, void *, bool &r_value);
void ZVPrintingSetPrintCardBorders(ZVExecContext &ctxt, void *, bool value);
// Two elements: the row gutter, then the column gutter.
void ZVPrintingGetPrintGutters(ZVExecContext &ctxt, void *, int32_t *r_value);
void ZVPrintingSetPrintGutters(ZVExecContext &ctxt, void *, int32_t *value);
// Four elements in the order left, top, right, bottom.
void ZVPrintingGetPrintMargins(ZVExecContext &ctxt, void *, int32_t *r_value);
void ZVPrintingSetPrintMargins(ZVExecContext &ctxt, void *, int32_t *value);
void ZVPrintingGetPrintRowsFirst(ZVExecContext &ctxt, void *, bool &r_value);
void ZVPrintingSetPrintRowsFirst(ZVExecContext &ctxt, void *, bool value);
void ZVPrintingGetPrintScale(ZVExecContext &ctxt, void *, double &r_value);
void ZVPrintingSetPrintScale(ZVExecContext &ctxt, void *, double value);
void ZVPrintingGetPrintRotated(ZVExecContext &ctxt, void *, bool &r_value);
void ZVPrintingSetPrintRotated(ZVExecContext &ctxt, void *, bool value);
void ZVPrintingGetPrintCommand(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVPrintingSetPrintCommand(ZVExecContext &ctxt, void *, ZVStringRef value);
void ZVPrintingGetPrintFontTable(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVPrintingSetPrintFontTable(ZVExecContext &ctxt, void *, ZVStringRef value);
// The printing check, then the display's printers one a line.
void ZVPrintingGetAvailablePrinters(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
