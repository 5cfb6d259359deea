// The Printing module: the print job (open, close, cancel and reset printing), the printer and
// page setup dialogs, and the print command's cards, anchors, links, bookmarks and breaks. This
// build prints nothing: every routine answers execution error 573 naming its descriptor
// (modules/printing.cpp).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"
#include "script/syntax_services.h"

class ZVObject;
class ZVStack;
struct ZVExecContext;

// "Printing.PrinterLinkType" and "Printing.PrinterBookmarkInitialState".
enum : uint32_t
{
    kZVPrinterLinkUnspecified = 0,
    kZVPrinterLinkAnchor = 1,
    kZVPrinterLinkUrl = 2,
};
enum : uint32_t
{
    kZVBookmarkOpen = 0,
    kZVBookmarkClosed = 1,
};

extern const ZVExecMethodInfo kZVPrintingResetPrintingMethod;  // "Printing.ResetPrinting"
extern const ZVExecMethodInfo kZVPrintingCancelPrintingMethod; // "Printing.CancelPrinting"

void ZVPrintingExecResetPrinting(ZVExecContext &ctxt);
void ZVPrintingExecCancelPrinting(ZVExecContext &ctxt);
void ZVPrintingExecOpenPrinting(ZVExecContext &ctxt);
void ZVPrintingExecOpenPrintingWithDialog(ZVExecContext &ctxt, bool as_sheet);
void ZVPrintingExecOpenPrintingToDestination(ZVExecContext &ctxt, ZVStringRef device, ZVStringRef destination,
                                             ZVArrayRef options);
void ZVPrintingExecClosePrinting(ZVExecContext &ctxt);
void ZVPrintingExecAnswerPrinter(ZVExecContext &ctxt, bool as_sheet);
void ZVPrintingExecAnswerPageSetup(ZVExecContext &ctxt, bool as_sheet);

// The print command. The stack is none for the default stack.
void ZVPrintingExecPrintAnchor(ZVExecContext &ctxt, ZVStringRef name, ZVPoint location);
void ZVPrintingExecPrintLink(ZVExecContext &ctxt, uint32_t kind, ZVStringRef destination, ZVRectangle area);
void ZVPrintingExecPrintNativeBookmark(ZVExecContext &ctxt, ZVStringRef title, uint32_t level, ZVPoint location,
                                       uint32_t state);
void ZVPrintingExecPrintUnicodeBookmark(ZVExecContext &ctxt, ZVDataRef title, uint32_t level, ZVPoint location,
                                        uint32_t state);
void ZVPrintingExecPrintBreak(ZVExecContext &ctxt);
void ZVPrintingExecPrintAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked);
void ZVPrintingExecPrintRectOfAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked, ZVPoint from, ZVPoint to);
void ZVPrintingExecPrintCard(ZVExecContext &ctxt, ZVObject *card);
void ZVPrintingExecPrintRectOfCard(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to);
void ZVPrintingExecPrintCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVRectangle destination);
void ZVPrintingExecPrintRectOfCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to,
                                           ZVRectangle destination);
void ZVPrintingExecPrintSomeCards(ZVExecContext &ctxt, int32_t count);
void ZVPrintingExecPrintRectOfSomeCards(ZVExecContext &ctxt, int32_t count, ZVPoint from, ZVPoint to);
