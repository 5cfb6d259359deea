// Temporary weak definitions of the module routines the statements call, until the script
// modules (modules/) and the installer mode (host/) define them. Each does the simplest sound
// thing: the few the value commands cannot do without are built in their small form; a
// service this build does not have answers error 573 naming its descriptor. The owner's strong
// definition replaces a stub, and the stub is deleted in the same change.
#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/property_expression.h"
#include "script/variable.h"
#include "syntax/media_commands.h"
#include "syntax/module_routines.h"
#include "syntax/window_commands.h"

// ---- modules: services this build does not have yet ----

// ---- The routines of syntax/core_statements.h (owners: the Engine, Debugging, Interface,
// Graphics, Printing, Legacy, Server, Files and Network modules) ----

#include "script/chunk_eval.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "syntax/core_statements.h"

__attribute__((weak)) void ZVPrintingExecResetPrinting(ZVExecContext &ctxt)
{
    ZVExecRoutineNotAvailable(ctxt, kZVPrintingResetPrintingMethod);
}

// ---- syntax/event_commands.cpp: Interface, Debugging, Printing, Scripting and Network routines ----

#include "syntax/event_commands.h"

__attribute__((weak)) void ZVPrintingExecCancelPrinting(ZVExecContext &ctxt)
{
    ZVExecRoutineNotAvailable(ctxt, kZVPrintingCancelPrintingMethod);
}

// ---- The routines of syntax/window_commands.h (stack, window, open and close commands) ----
// Each answers execution error 573 with its descriptor's name; a module's own definition of the
// routine replaces it.

__attribute__((weak)) void ZVPrintingExecClosePrinting(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Printing.ClosePrinting", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecOpenPrinting(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Printing.OpenPrinting", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecOpenPrintingWithDialog(ZVExecContext &ctxt, bool as_sheet)
{
    static const ZVExecMethodInfo kMethod = {"Printing.OpenPrintingWithDialog", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPrintingExecOpenPrintingToDestination(ZVExecContext &ctxt, ZVStringRef device, ZVStringRef destination, ZVArrayRef options)
{
    static const ZVExecMethodInfo kMethod = {"Printing.OpenPrintingToDestination", 3};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

// ---- The routines of syntax/media_commands.h (Graphics, Multimedia, Text and Interface) ----
// Weak, so that the modules' own definitions replace them when those modules are built.

#define ZV_MEDIA_STAND_IN(descriptor, arity, signature)                                            \
    __attribute__((weak)) void signature                                                           \
    {                                                                                              \
        static const ZVExecMethodInfo method = {descriptor, arity};                                \
        ZVExecRoutineNotAvailable(ctxt, method);                                                   \
    }

ZV_MEDIA_STAND_IN("Multimedia.PlayPlayerOperation", 5,
                  ZVMultimediaExecPlayPlayerOperation(ZVExecContext &ctxt, ZVStack *, uint32_t, ZVStringRef, uint32_t,
                                                      uint32_t))
ZV_MEDIA_STAND_IN("Multimedia.PlayVideoOperation", 4,
                  ZVMultimediaExecPlayVideoOperation(ZVExecContext &ctxt, ZVStack *, uint32_t, ZVStringRef, uint32_t))
ZV_MEDIA_STAND_IN("Multimedia.PlayVideoClip", 6,
                  ZVMultimediaExecPlayVideoClip(ZVExecContext &ctxt, ZVStack *, uint32_t, ZVStringRef, bool,
                                                const ZVPoint *, ZVStringRef))
ZV_MEDIA_STAND_IN("Multimedia.PrepareVideoClip", 6,
                  ZVMultimediaExecPrepareVideoClip(ZVExecContext &ctxt, ZVStack *, uint32_t, ZVStringRef, bool,
                                                   const ZVPoint *, ZVStringRef))
ZV_MEDIA_STAND_IN("Multimedia.PlayAudioClip", 4,
                  ZVMultimediaExecPlayAudioClip(ZVExecContext &ctxt, ZVStack *, uint32_t, ZVStringRef, bool))
ZV_MEDIA_STAND_IN("Multimedia.PlayLastVideoOperation", 1,
                  ZVMultimediaExecPlayLastVideoOperation(ZVExecContext &ctxt, uint32_t))
ZV_MEDIA_STAND_IN("Multimedia.Record", 1, ZVMultimediaExecRecord(ZVExecContext &ctxt, ZVStringRef))
ZV_MEDIA_STAND_IN("Multimedia.RecordPause", 0, ZVMultimediaExecRecordPause(ZVExecContext &ctxt))
ZV_MEDIA_STAND_IN("Multimedia.RecordResume", 0, ZVMultimediaExecRecordResume(ZVExecContext &ctxt))
ZV_MEDIA_STAND_IN("Multimedia.StartPlayer", 1, ZVMultimediaExecStartPlayer(ZVExecContext &ctxt, ZVObject *))
ZV_MEDIA_STAND_IN("Multimedia.StopRecording", 0, ZVMultimediaExecStopRecording(ZVExecContext &ctxt))

#undef ZV_MEDIA_STAND_IN

// syntax/dialog_commands.h: the answer forms of the Multimedia and Printing modules.
__attribute__((weak)) void ZVMultimediaExecAnswerEffect(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.AnswerEffect", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}
__attribute__((weak)) void ZVMultimediaExecAnswerRecord(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.AnswerRecord", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}
__attribute__((weak)) void ZVPrintingExecAnswerPrinter(ZVExecContext &ctxt, bool as_sheet)
{
    static const ZVExecMethodInfo kMethod = {"Printing.AnswerPrinter", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}
__attribute__((weak)) void ZVPrintingExecAnswerPageSetup(ZVExecContext &ctxt, bool as_sheet)
{
    static const ZVExecMethodInfo kMethod = {"Printing.AnswerPageSetup", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

// ---- The routines of syntax/read_write_commands.h (socket reads and writes) ----
// Each answers execution error 573 with its descriptor's name; a module's own definition of the
// routine replaces it.

#include "syntax/read_write_commands.h"

