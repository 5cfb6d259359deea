// The Printing module over the printer object: the current printer runs every job and holds
// every setting; a job opened to a destination makes a custom printer current until the job is
// closed, cancelled or reset, when the default printer (the display's, made on first use) is
// current again. The printing permission is checked before anything else is done, so a denied
// script neither loads the printer library nor opens a dialog.
#include "modules/printing.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "display/custom_printer.h"
#include "display/display.h"
#include "display/printer.h"
#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "modules/dialog.h"
#include "script/exec_context.h"
#include "script/utilities.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "system/settings.h"

namespace
{
// Thrown by StackIsOpen when the stack is neither in a window nor open, and also when there is no
// stack.
const int32_t kErrorStackNotOpen = 411;
// The display's feature of system print dialogs.
const uint32_t kFeaturePrintDialogs = 3;

// Asking for the current printer can create it, so callers put this after Allowed in their
// conditions. On false r_printer is null and the status already holds the error, which leaves the
// caller nothing to do but return.
bool CurrentOrFail(ZVExecContext &ctxt, ZVPrinter *&r_printer)
{
    r_printer = ZVPrintingGetCurrentPrinter();
    if (r_printer == nullptr)
        ctxt.status = kZVExecStatusError;
    return r_printer != nullptr;
}

// False as well when no printer can be made, since both sides are then null.
bool IsCustom() { return ZVPrintingGetCurrentPrinter() != ZVPrintingGetDefaultPrinter(); }

bool Allowed(ZVExecContext &ctxt) { return ZVExecContextEnsurePrintingAllowed(ctxt); }

// The stack a card prints from must be open: in its window, or opened on a display without a
// user interface, which has no windows.
bool StackIsOpen(ZVExecContext &ctxt, ZVStack *stack)
{
    if (stack != nullptr && (ZVStackHasWindow(stack) || ZVStackIsOpen(stack)))
        return true;
    ZVExecContextLegacyThrow(ctxt, kErrorStackNotOpen);
    return false;
}

// Takes the owner to be a stack, so the object must be a card that belongs directly to one. Null
// gives null, which StackIsOpen turns into the not-open error.
ZVStack *StackOfCard(ZVObject *card) { return card != nullptr ? static_cast<ZVStack *>(card->owner) : nullptr; }

// The checks and the busy cursor around one printing of cards.
struct PrintScope
{
    // True only after both checks passed and the busy cursor was set. Callers must test it before
    // they print; the destructor tests it to undo only what was done.
    bool ok;
    explicit PrintScope(ZVExecContext &ctxt, ZVStack *stack) : ok(false)
    {
        if (!Allowed(ctxt) || !StackIsOpen(ctxt, stack))
            return;
        ZVExecContextClearResult(ctxt);
        ZVCursorSetBusy(nullptr, false);
        ok = true;
    }
    // Runs on the callers' early returns too, such as when no card is marked, so a busy cursor
    // that was set is cleared again.
    ~PrintScope()
    {
        if (ok)
            ZVCursorClearBusy(nullptr, false);
    }
};

ZVRectangle RectangleFromCorners(ZVPoint from, ZVPoint to)
{
    // The subtraction is done in 32 bits and cut at 0 so that a second corner left of or above the
    // first can't wrap round in uint16_t: from (50, 10) to (20, 40) gives width 0 and height 30,
    // not width 65506.
    int32_t width = std::max(0, int32_t(to.x) - from.x), height = std::max(0, int32_t(to.y) - from.y);
    return ZVRectangle{from.x, from.y, uint16_t(std::min(width, 65535)), uint16_t(std::min(height, 65535))};
}

// Lets the print commands name a card, a stack or nothing: a stack stands for its current card,
// nothing for the default stack's. Without a default stack the result is null. An object that
// isn't a stack is taken to be a card.
ZVCard *CardOf(ZVObject *object)
{
    if (object == nullptr && ZVDefaultStack != nullptr)
        return ZVDefaultStack->curcard;
    if (object != nullptr && object->gettype() == kZVObjectTypeStack)
        return static_cast<ZVStack *>(object)->curcard;
    return static_cast<ZVCard *>(object);
}

// On success the caller owns r_text and frees it with ZVMemoryDeallocate; a null text is copied as
// an empty one.
bool CopyCString(ZVExecContext &ctxt, ZVStringRef text, char *&r_text)
{
    if (ZVStringConvertToCString(text != nullptr ? text : ZVEmptyString, r_text))
        return true;
    ctxt.status = kZVExecStatusError;
    return false;
}

} // namespace

// ---- Jobs -----------------------------------------------------------------------------------------

void ZVPrintingExecResetPrinting(ZVExecContext &ctxt)
{
    ZVPrinter *printer;
    if (!Allowed(ctxt) || !CurrentOrFail(ctxt, printer))
        return;
    // The reset comes first because restoring the default printer deletes a custom one, after
    // which the pointer is dead.
    ZVPrinterReset(printer);
    ZVPrintingRestoreDefaultPrinter();
}

void ZVPrintingExecCancelPrinting(ZVExecContext &ctxt)
{
    ZVPrinter *printer;
    if (!Allowed(ctxt) || !CurrentOrFail(ctxt, printer))
        return;
    ZVPrinterCancel(printer);
    // The job's levels close with it; the custom printer goes once nothing is open.
    if (IsCustom())
    {
        // Nested opens are counted in open_depth, so a job three levels deep takes three closes
        // before its printer can be deleted.
        while (printer->open_depth > 0)
            ZVPrinterClose(printer);
        ZVResultSetCString("Cancel");
        ZVPrintingRestoreDefaultPrinter();
    }
}

void ZVPrintingExecOpenPrinting(ZVExecContext &ctxt)
{
    ZVPrinter *printer;
    if (!Allowed(ctxt) || !CurrentOrFail(ctxt, printer))
        return;
    ZVPrinterOpen(printer, false);
}

void ZVPrintingExecOpenPrintingWithDialog(ZVExecContext &ctxt, bool)
{
    ZVPrinter *printer;
    if (!Allowed(ctxt) || !CurrentOrFail(ctxt, printer))
        return;
    // The chooser reports in text: empty for a choice made, "cancel" for a dismissed dialog,
    // anything else for a failure.
    const char *answer = ZVPrinterChoosePrinter(printer, nullptr);
    if (answer[0] != '\0')
    {
        if (strcmp(answer, "cancel") != 0)
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        ZVResultSetCString("Cancel");
        return;
    }
    ZVExecContextClearResult(ctxt);
    ZVPrinterOpen(printer, false);
}

void ZVPrintingExecOpenPrintingToDestination(ZVExecContext &ctxt, ZVStringRef device, ZVStringRef destination,
                                             ZVArrayRef options)
{
    ZVPrinter *printer, *custom = nullptr;
    if (!Allowed(ctxt) || !CurrentOrFail(ctxt, printer))
        return;
    // A job already open to a destination goes on there.
    if (IsCustom() && printer->open_depth > 0)
    {
        ZVPrinterOpen(printer, false);
        return;
    }
    // A custom printer with no level open, such as one whose job failed to open, can still be
    // current. It has to go before ZVPrintingSetCurrentPrinter overwrites the pointer to it. This
    // also leaves the default printer current if the load fails.
    ZVPrintingRestoreDefaultPrinter();
    if (!ZVCustomPrinterLoad(ctxt, device, destination, options, ZVPrintingGetDefaultPrinter(), custom))
        return;
    ZVPrintingSetCurrentPrinter(custom);
    // A job that fails to open stays current, failed, until it is closed: what the script
    // prints meanwhile goes nowhere rather than to the default printer.
    ZVPrinterOpen(custom, false);
}

void ZVPrintingExecClosePrinting(ZVExecContext &ctxt)
{
    ZVPrinter *printer;
    if (!Allowed(ctxt) || !CurrentOrFail(ctxt, printer))
        return;
    ZVPrinterClose(printer);
    // Only the outermost close ends the job: at depth 2 the first close leaves 1 and the custom
    // printer stays current. The depth must be read before the restore, which may delete the
    // printer.
    if (printer->open_depth == 0)
        ZVPrintingRestoreDefaultPrinter();
}

// ---- Dialogs -------------------------------------------------------------------------------------

namespace
{
void AnswerDialog(ZVExecContext &ctxt, bool as_sheet, bool paper)
{
    ZVPrinter *printer;
    if (!Allowed(ctxt) || !CurrentOrFail(ctxt, printer))
        return;
    ZVStringRef answer = nullptr;
    // The script's own dialog is used unless the system dialogs are switched on and the display
    // has them; both ways leave their outcome in answer, where empty means accepted.
    if (!ZVSystemPrintSelector || ZVDisplayCurrent == nullptr || !ZVDisplayCurrent->HasFeature(kFeaturePrintDialogs))
    {
        ZVStringRef argument = nullptr;
        if (!ZVStringCreateWithCString(paper ? "pagesetup" : "printer", argument))
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        bool shown = ZVDialogExecCustomAnswerDialog(ctxt, paper ? "Page Setup Dialog" : "Print Dialog", "answer %@",
                                                    as_sheet, &argument, 1, answer);
        ZVValueRelease(argument);
        if (!shown)
            return;
    }
    else
    {
        const char *text = paper ? ZVPrinterChoosePaper(printer, nullptr) : ZVPrinterChoosePrinter(printer, nullptr);
        if (!ZVStringCreateWithCString(text, answer))
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
    }
    ZVExecContextSetIt(ctxt, answer);
    // An answer with text in it counts as a cancel, whatever the text; the script can still read
    // the exact words, set just above.
    if (ZVStringIsEmpty(answer))
        ZVExecContextClearResult(ctxt);
    else
        ZVResultSetCString("Cancel");
    ZVValueRelease(answer);
}
} // namespace

void ZVPrintingExecAnswerPrinter(ZVExecContext &ctxt, bool as_sheet) { AnswerDialog(ctxt, as_sheet, false); }

void ZVPrintingExecAnswerPageSetup(ZVExecContext &ctxt, bool as_sheet) { AnswerDialog(ctxt, as_sheet, true); }

// ---- The print command --------------------------------------------------------------------------

void ZVPrintingExecPrintAnchor(ZVExecContext &ctxt, ZVStringRef name, ZVPoint location)
{
    ZVPrinter *printer;
    char *text = nullptr;
    // The copy is made last, so a refusal by the earlier checks leaves nothing to free.
    if (!Allowed(ctxt) || !CurrentOrFail(ctxt, printer) || !CopyCString(ctxt, name, text))
        return;
    ZVPrinterDoAnchor(printer, text, location.x, location.y);
    ZVMemoryDeallocate(text);
}

void ZVPrintingExecPrintLink(ZVExecContext &ctxt, uint32_t kind, ZVStringRef destination, ZVRectangle area)
{
    ZVPrinter *printer;
    char *text = nullptr;
    if (!Allowed(ctxt) || !CurrentOrFail(ctxt, printer) || !CopyCString(ctxt, destination, text))
        return;
    ZVPrinterDoLink(printer, text, area, kind);
    ZVMemoryDeallocate(text);
}

void ZVPrintingExecPrintNativeBookmark(ZVExecContext &ctxt, ZVStringRef title, uint32_t level, ZVPoint location,
                                       uint32_t state)
{
    ZVPrinter *printer;
    char *text = nullptr;
    if (!Allowed(ctxt) || !CurrentOrFail(ctxt, printer) || !CopyCString(ctxt, title, text))
        return;
    // The level is capped before the cast, as 3000000000 would turn negative in an int32_t; it
    // becomes 2147483647.
    ZVPrinterDoBookmark(printer, text, location.x, location.y, int32_t(std::min<uint32_t>(level, INT32_MAX)),
                        state == kZVBookmarkClosed);
    ZVMemoryDeallocate(text);
}

void ZVPrintingExecPrintUnicodeBookmark(ZVExecContext &ctxt, ZVDataRef title, uint32_t level, ZVPoint location,
                                        uint32_t state)
{
    ZVStringRef text = nullptr;
    uint32_t count = title != nullptr ? ZVDataGetByteCount(title) : 0;
    // UTF-16 takes two bytes a unit, so an odd last byte is dropped: 5 bytes are read as 4. No
    // data gives an empty title.
    if (!ZVStringCreateWithBytes(count != 0 ? ZVDataGetBytePointer(title) : nullptr, count & ~1u,
                                 kZVStringEncodingUTF16, false, text))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVPrintingExecPrintNativeBookmark(ctxt, text, level, location, state);
    ZVValueRelease(text);
}

void ZVPrintingExecPrintBreak(ZVExecContext &ctxt)
{
    ZVPrinter *printer;
    if (!Allowed(ctxt) || !CurrentOrFail(ctxt, printer))
        return;
    ZVExecContextClearResult(ctxt);
    ZVPrinterDoBreak(printer);
}

namespace
{
// The cards of the stack (or the default stack) from its first, every one or only the marked.
void PrintStackCards(ZVExecContext &ctxt, ZVStack *stack, bool marked, const ZVRectangle *rect)
{
    // Settled before PrintScope, which checks the stack and refuses null, so the stack can be read
    // without a test once scope.ok holds.
    if (stack == nullptr)
        stack = ZVDefaultStack;
    ZVPrinter *printer;
    PrintScope scope(ctxt, stack);
    if (!scope.ok || !CurrentOrFail(ctxt, printer) || stack->cards == nullptr)
        return;
    ZVCard *first = stack->cards;
    if (marked && (first->flags & kZVCardFlagMarked) == 0)
    {
        first = nullptr;
        // The card list is a ring: the walk ends on coming back to its head, which was tested
        // already. With cards A, B and C and only B and C marked, first becomes B.
        for (ZVCard *card = ZVDLListNext(stack->cards); card != stack->cards; card = ZVDLListNext(card))
            if ((card->flags & kZVCardFlagMarked) != 0)
            {
                first = card;
                break;
            }
        if (first == nullptr)
            return;
    }
    // INT32_MAX leaves the number of cards open. The marked flag goes along because only the first
    // card was chosen here.
    ZVPrinterPrintCardsFrom(printer, first, INT32_MAX, rect, marked);
}

void PrintCards(ZVExecContext &ctxt, ZVObject *object, int32_t count, const ZVRectangle *rect)
{
    ZVCard *card = CardOf(object);
    ZVPrinter *printer;
    PrintScope scope(ctxt, StackOfCard(card));
    if (!scope.ok || !CurrentOrFail(ctxt, printer) || card == nullptr)
        return;
    ZVPrinterPrintCardsFrom(printer, card, count, rect, false);
}

void PrintInto(ZVExecContext &ctxt, ZVObject *object, const ZVRectangle *source, const ZVRectangle &destination)
{
    ZVCard *card = CardOf(object);
    ZVPrinter *printer;
    PrintScope scope(ctxt, StackOfCard(card));
    if (!scope.ok || !CurrentOrFail(ctxt, printer) || card == nullptr)
        return;
    ZVStack *stack = StackOfCard(card);
    // The stack can't be null once scope.ok holds. Without a source area the whole card is taken,
    // from 0, 0 whatever the window's place: a stack at 200, 100 sized 640 by 480 gives 0, 0, 640,
    // 480.
    ZVRectangle whole = {0, 0, stack->rect.width, stack->rect.height};
    ZVPrinterDoPrintRect(printer, card, source != nullptr ? *source : whole, destination);
}
} // namespace

void ZVPrintingExecPrintAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked)
{
    PrintStackCards(ctxt, stack, marked, nullptr);
}

void ZVPrintingExecPrintRectOfAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked, ZVPoint from, ZVPoint to)
{
    ZVRectangle rect = RectangleFromCorners(from, to);
    PrintStackCards(ctxt, stack, marked, &rect);
}

void ZVPrintingExecPrintCard(ZVExecContext &ctxt, ZVObject *card) { PrintCards(ctxt, card, 1, nullptr); }

void ZVPrintingExecPrintRectOfCard(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to)
{
    ZVRectangle rect = RectangleFromCorners(from, to);
    PrintCards(ctxt, card, 1, &rect);
}

void ZVPrintingExecPrintCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVRectangle destination)
{
    PrintInto(ctxt, card, nullptr, destination);
}

void ZVPrintingExecPrintRectOfCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to,
                                           ZVRectangle destination)
{
    ZVRectangle rect = RectangleFromCorners(from, to);
    PrintInto(ctxt, card, &rect, destination);
}

void ZVPrintingExecPrintSomeCards(ZVExecContext &ctxt, int32_t count)
{
    PrintCards(ctxt, nullptr, count, nullptr);
}

void ZVPrintingExecPrintRectOfSomeCards(ZVExecContext &ctxt, int32_t count, ZVPoint from, ZVPoint to)
{
    ZVRectangle rect = RectangleFromCorners(from, to);
    PrintCards(ctxt, nullptr, count, &rect);
}

