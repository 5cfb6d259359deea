// Weak stand-ins for the routines of syntax/transfer_commands.h until the Security, Interface,
// Legacy and Printing modules define them: each answers execution error 573 with its
// descriptor's name. The palette settings and the metadata record are plain data and are made
// here in full.

#include <new>

#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "syntax/module_routines.h"
#include "syntax/transfer_commands.h"

// Answers calls to the clip import and printing routines by handing ZVExecRoutineNotAvailable a
// static descriptor, without reading the other arguments. In these descriptors the number is the
// count of arguments after the context, as with 2 for the name and location of an anchor, and it
// has to follow the signature. The weak attribute lets a strong definition of the same function
// win at link time without a clash. The two image metadata functions at the end do real work and
// belong together: one stores a retained array in a record and the other releases it.
__attribute__((weak)) void ZVInterfaceExecImportAudioClip(ZVExecContext &ctxt, ZVStringRef file)
{
    static const ZVExecMethodInfo kMethod = {"Interface.ImportAudioClip", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecImportVideoClip(ZVExecContext &ctxt, ZVStringRef file)
{
    static const ZVExecMethodInfo kMethod = {"Interface.ImportVideoClip", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecPrintAnchor(ZVExecContext &ctxt, ZVStringRef name, ZVPoint location)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintAnchor", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

// The print statement picks kind from the word after "to": anchor, url, or unspecified when
// neither is written.
__attribute__((weak)) void ZVPrintingExecPrintLink(ZVExecContext &ctxt, uint32_t kind, ZVStringRef destination, ZVRectangle area)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintLink", 3};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecPrintNativeBookmark(ZVExecContext &ctxt, ZVStringRef title, uint32_t level, ZVPoint location, uint32_t state)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintNativeBookmark", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecPrintUnicodeBookmark(ZVExecContext &ctxt, ZVDataRef title, uint32_t level, ZVPoint location, uint32_t state)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintUnicodeBookmark", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecPrintBreak(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintBreak", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

// stack is null when the script names no stack, as in "print all cards".
__attribute__((weak)) void ZVPrintingExecPrintAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintAllCards", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecPrintRectOfAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked, ZVPoint from, ZVPoint to)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintRectOfAllCards", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

// card is the current card of the default stack when the statement names no object, and null when
// there is no default stack either.
__attribute__((weak)) void ZVPrintingExecPrintCard(ZVExecContext &ctxt, ZVObject *card)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintCard", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecPrintRectOfCard(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintRectOfCard", 3};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecPrintCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVRectangle destination)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintCardIntoRect", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecPrintRectOfCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to, ZVRectangle destination)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintRectOfCardIntoRect", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecPrintSomeCards(ZVExecContext &ctxt, int32_t count)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintSomeCards", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecPrintRectOfSomeCards(ZVExecContext &ctxt, int32_t count, ZVPoint from, ZVPoint to)
{
    static const ZVExecMethodInfo kMethod = {"Printing.PrintRectOfSomeCards", 3};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) bool ZVImageMetadataFromArray(ZVExecContext &ctxt, ZVArrayRef array, ZVImageMetadata &r_metadata)
{
    // The record takes a reference of its own, which ZVImageMetadataFree gives back; the caller
    // keeps its own.
    r_metadata.array = ZVValueRetain(array);
    return true;
}

__attribute__((weak)) void ZVImageMetadataFree(ZVImageMetadata &x_metadata)
{
    ZVValueRelease(x_metadata.array);
    // Cleared so that a second call does not release the same array again.
    x_metadata.array = nullptr;
}
