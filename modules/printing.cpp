// The Printing module of a build without a print system: each routine answers execution error
// 573 with its descriptor's name as hint, so that a script sees which routine is missing.
#include "modules/printing.h"

#include "modules/module_table.h"
#include "script/exec_context.h"

const ZVExecMethodInfo kZVPrintingResetPrintingMethod = {"Printing.ResetPrinting", 0};
const ZVExecMethodInfo kZVPrintingCancelPrintingMethod = {"Printing.CancelPrinting", 0};

void ZVPrintingExecResetPrinting(ZVExecContext &ctxt)
{
    ZVExecRoutineNotAvailable(ctxt, kZVPrintingResetPrintingMethod);
}

void ZVPrintingExecCancelPrinting(ZVExecContext &ctxt)
{
    ZVExecRoutineNotAvailable(ctxt, kZVPrintingCancelPrintingMethod);
}

void ZVPrintingExecOpenPrinting(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Printing.OpenPrinting", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecOpenPrintingWithDialog(ZVExecContext &ctxt, bool as_sheet)
{
    static const ZVExecMethodInfo kMethod = {"Printing.OpenPrintingWithDialog", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecOpenPrintingToDestination(ZVExecContext &ctxt, ZVStringRef device, ZVStringRef destination,
                                             ZVArrayRef options)
{
    static const ZVExecMethodInfo kMethod = {"Printing.OpenPrintingToDestination", 3};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecClosePrinting(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Printing.ClosePrinting", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecAnswerPrinter(ZVExecContext &ctxt, bool as_sheet)
{
    static const ZVExecMethodInfo kMethod = {"Printing.AnswerPrinter", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecAnswerPageSetup(ZVExecContext &ctxt, bool as_sheet)
{
    static const ZVExecMethodInfo kMethod = {"Printing.AnswerPageSetup", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintAnchor(ZVExecContext &ctxt, ZVStringRef name, ZVPoint location)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintAnchor", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintLink(ZVExecContext &ctxt, uint32_t kind, ZVStringRef destination, ZVRectangle area)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintLink", 3};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintNativeBookmark(ZVExecContext &ctxt, ZVStringRef title, uint32_t level, ZVPoint location,
                                       uint32_t state)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintNativeBookmark", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintUnicodeBookmark(ZVExecContext &ctxt, ZVDataRef title, uint32_t level, ZVPoint location,
                                        uint32_t state)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintUnicodeBookmark", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintBreak(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintBreak", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintAllCards", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintRectOfAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked, ZVPoint from, ZVPoint to)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintRectOfAllCards", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintCard(ZVExecContext &ctxt, ZVObject *card)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintCard", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintRectOfCard(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintRectOfCard", 3};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVRectangle destination)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintCardIntoRect", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintRectOfCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to,
                                           ZVRectangle destination)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintRectOfCardIntoRect", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintSomeCards(ZVExecContext &ctxt, int32_t count)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintSomeCards", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVPrintingExecPrintRectOfSomeCards(ZVExecContext &ctxt, int32_t count, ZVPoint from, ZVPoint to)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintRectOfSomeCards", 3};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}
