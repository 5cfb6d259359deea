// The global property table: the engine-wide properties such as the itemDelimiter or the
// lockMessages. The rows come from script/tables/properties_global.tsv (generated into
// global_property_rows.inc, included at the end): each accessor is a thin function over the
// module routine of its property or over the engine setting that holds it, and a property whose
// routine is not on this build answers "not available" (execution error 573) instead of
// pretending to work. The type records the rows name are the object model's
// (objects/startup_tables.h).
#include "modules/global_properties.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "display/display.h"
#include "graphics/screen_lock.h"
#include "modules/datetime.h"
#include "modules/engine_exec.h"
#include "modules/engine_names.h"
#include "modules/files_folders.h"
#include "modules/graphics_module.h"
#include "modules/interface_globals.h"
#include "modules/interface_queries.h"
#include "modules/legacy.h"
#include "modules/logic_math.h"
#include "modules/multimedia.h"
#include "modules/network.h"
#include "modules/property_functions.h"
#include "objects/dispatcher.h"
#include "objects/object_names.h"
#include "objects/object_script.h"
#include "script/custom_types.h"
#include "script/debugger.h"
#include "modules/debugging.h"
#include "modules/dialog.h"
#include "modules/pasteboard.h"
#include "modules/printing.h"
#include "modules/text_module.h"
#include "script/variable.h"
#include "stacks/card_ring.h"
#include "stacks/stack.h"
#include "script/exec_context.h"
#include "script/conversions.h"
#include "script/number_format.h"
#include "script/property_expression.h"
#include "script/stack_host.h"
#include "objects/startup_tables.h"

// ---- Accessors over module routines ---------------------------------------------------------

namespace
{
// Rows of the table marked "na" answer through it.
[[maybe_unused]] void PropertyNotAvailable(ZVExecContext &ctxt, const char *word) { ZVPropertyNotAvailable(ctxt, word); }

// The token paste builds both names from one word: CaseSensitive gives EngineGetCaseSensitive,
// which calls ZVEngineGetCaseSensitive, and the setter likewise. The unnamed pointer is the target
// that the accessors' shared signature carries; a global property has no object, so it is dropped.
// T has to be the very type of the routine's reference parameter, since a non-const reference does
// not bind to a converted value.
#define ZV_CONTEXT_PROPERTY(Name, T)                                                                       \
    void EngineGet##Name(ZVExecContext &ctxt, void *, T &r_value) { ZVEngineGet##Name(ctxt, r_value); } \
    void EngineSet##Name(ZVExecContext &ctxt, void *, T value) { ZVEngineSet##Name(ctxt, value); }
ZV_CONTEXT_PROPERTY(CaseSensitive, bool)
ZV_CONTEXT_PROPERTY(FormSensitive, bool)
ZV_CONTEXT_PROPERTY(ConvertOctals, bool)
ZV_CONTEXT_PROPERTY(WholeMatches, bool)
ZV_CONTEXT_PROPERTY(UseSystemDate, bool)
ZV_CONTEXT_PROPERTY(UseUnicode, bool)
ZV_CONTEXT_PROPERTY(CenturyCutOff, int32_t)
ZV_CONTEXT_PROPERTY(ItemDelimiter, ZVStringRef)
ZV_CONTEXT_PROPERTY(ColumnDelimiter, ZVStringRef)
ZV_CONTEXT_PROPERTY(RowDelimiter, ZVStringRef)
ZV_CONTEXT_PROPERTY(LineDelimiter, ZVStringRef)
#undef ZV_CONTEXT_PROPERTY

void EngineGetNumberFormat(ZVExecContext &ctxt, void *, void *r_buffer)
{
    // The number format travels through an untyped buffer that belongs to the caller. The cast
    // checks nothing, so the caller must pass a ZVNumberFormatRecord here and in the setter.
    ZVEngineGetNumberFormat(ctxt, *static_cast<ZVNumberFormatRecord *>(r_buffer));
}
void EngineSetNumberFormat(ZVExecContext &ctxt, void *, void *buffer)
{
    ZVEngineSetNumberFormat(ctxt, *static_cast<const ZVNumberFormatRecord *>(buffer));
}

void DateTimeGetTwelveHourTime(ZVExecContext &ctxt, void *, bool &r_value) { ZVDateTimeGetTwelveHourTime(ctxt, r_value); }
void DateTimeSetTwelveHourTime(ZVExecContext &ctxt, void *, bool value) { ZVDateTimeSetTwelveHourTime(ctxt, value); }

// Setting the seed starts the generator over from it.
void MathGetRandomSeed(ZVExecContext &ctxt, void *, int32_t &r_value) { ZVMathGetRandomSeed(ctxt, r_value); }
void MathSetRandomSeed(ZVExecContext &ctxt, void *, int32_t value) { ZVMathSetRandomSeed(ctxt, value); }

// Thin accessors over the Engine module's routines.
#define ZV_ENGINE_GETTER(Name, T) \
    void EngineGet##Name(ZVExecContext &ctxt, void *, T &r_value) { ZVEngineGet##Name(ctxt, r_value); }
// Getter and setter are separate macros so that a property can be made read-only by leaving out
// its setter line, as EffectiveStackLimit, Address and SecurityCategories do. Both macros are
// undefined again after the list.
#define ZV_ENGINE_SETTER(Name, T) \
    void EngineSet##Name(ZVExecContext &ctxt, void *, T value) { ZVEngineSet##Name(ctxt, value); }
// A 32-bit property: its default, 400000, does not fit 16 bits.
ZV_ENGINE_GETTER(RecursionLimit, uint32_t)
ZV_ENGINE_SETTER(RecursionLimit, uint32_t)
ZV_ENGINE_GETTER(StackLimit, uint32_t)
ZV_ENGINE_SETTER(StackLimit, uint32_t)
ZV_ENGINE_GETTER(EffectiveStackLimit, uint32_t)
ZV_ENGINE_GETTER(ScriptExecutionErrors, ZVStringRef)
ZV_ENGINE_GETTER(ScriptParsingErrors, ZVStringRef)
ZV_ENGINE_GETTER(Address, ZVStringRef)
ZV_ENGINE_GETTER(AllowInterrupts, bool)
ZV_ENGINE_SETTER(AllowInterrupts, bool)
// Secure mode and the permissions only ever narrow: the module routines refuse the way back.
ZV_ENGINE_GETTER(SecureMode, bool)
ZV_ENGINE_SETTER(SecureMode, bool)
ZV_ENGINE_GETTER(SecurityCategories, uint32_t)
ZV_ENGINE_GETTER(SecurityPermissions, uint32_t)
ZV_ENGINE_SETTER(SecurityPermissions, uint32_t)
ZV_ENGINE_GETTER(ExplicitVariables, bool)
ZV_ENGINE_SETTER(ExplicitVariables, bool)
ZV_ENGINE_GETTER(PreserveVariables, bool)
ZV_ENGINE_SETTER(PreserveVariables, bool)
#undef ZV_ENGINE_GETTER
#undef ZV_ENGINE_SETTER

// The Multimedia module's recording and playback settings.
#define ZV_MULTIMEDIA_PROPERTY(Name, T)                                                                        \
    void MultimediaGet##Name(ZVExecContext &ctxt, void *, T &r_value) { ZVMultimediaGet##Name(ctxt, r_value); } \
    void MultimediaSet##Name(ZVExecContext &ctxt, void *, T value) { ZVMultimediaSet##Name(ctxt, value); }
ZV_MULTIMEDIA_PROPERTY(RecordFormat, int32_t)
ZV_MULTIMEDIA_PROPERTY(RecordCompression, ZVStringRef)
ZV_MULTIMEDIA_PROPERTY(RecordInput, ZVStringRef)
ZV_MULTIMEDIA_PROPERTY(RecordSampleSize, uint32_t)
ZV_MULTIMEDIA_PROPERTY(RecordChannels, uint32_t)
ZV_MULTIMEDIA_PROPERTY(RecordRate, double)
ZV_MULTIMEDIA_PROPERTY(PlayLoudness, uint32_t)
ZV_MULTIMEDIA_PROPERTY(PlayDestination, int32_t)
ZV_MULTIMEDIA_PROPERTY(Recording, bool)
#undef ZV_MULTIMEDIA_PROPERTY

// ---- Accessors over the server-mode settings the mode hooks keep -----------------------------

void ServerGetErrorMode(ZVExecContext &, void *, int32_t &r_value) { r_value = int32_t(ZVModeGetErrorMode()); }
// The accessors speak int32_t and the hook is handed uint32_t; the casts in the getter and the
// setter are opposite, so a mode goes in and comes back with the same value.
void ServerSetErrorMode(ZVExecContext &, void *, int32_t value) { ZVModeSetErrorMode(uint32_t(value)); }
void ServerGetOutputLineEndings(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = int32_t(ZVModeGetOutputLineEndings());
}
void ServerSetOutputLineEndings(ZVExecContext &, void *, int32_t value) { ZVModeSetOutputLineEndings(uint32_t(value)); }
void ServerGetOutputTextEncoding(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = int32_t(ZVModeGetOutputTextEncoding());
}
void ServerSetOutputTextEncoding(ZVExecContext &, void *, int32_t value)
{
    ZVModeSetOutputTextEncoding(uint32_t(value));
}
// The session properties: a text the hook could not make or store fails the access.
void SessionText(ZVExecContext &ctxt, bool made, ZVStringRef &x_value)
{
    // Three outcomes: a failed hook marks the context as failed and leaves the text alone; a hook
    // that succeeds with a null text reads as the empty string; any other text passes through as
    // it is. The empty string is retained so that the caller holds a reference of its own.
    if (!made)
        ctxt.status = kZVExecStatusError;
    else if (x_value == nullptr)
        x_value = ZVValueRetain(ZVEmptyString);
}
void ServerGetSessionSavePath(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    // The hook writes r_value while the arguments are evaluated. The last parameter is a
    // reference, so SessionText sees what the hook stored whichever argument is evaluated first.
    // Passing it by value would make the result depend on that order.
    SessionText(ctxt, ZVModeGetSessionSavePath(r_value), r_value);
}
void ServerSetSessionSavePath(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    if (!ZVModeSetSessionSavePath(value))
        ctxt.status = kZVExecStatusError;
}
void ServerGetSessionCookieName(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    SessionText(ctxt, ZVModeGetSessionCookieName(r_value), r_value);
}
void ServerSetSessionCookieName(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    if (!ZVModeSetSessionCookieName(value))
        ctxt.status = kZVExecStatusError;
}
void ServerGetSessionId(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    SessionText(ctxt, ZVModeGetSessionId(r_value), r_value);
}
void ServerSetSessionId(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    if (!ZVModeSetSessionId(value))
        ctxt.status = kZVExecStatusError;
}
void ServerGetSessionLifetime(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = uint32_t(ZVModeGetSessionLifetime());
}
void ServerSetSessionLifetime(ZVExecContext &ctxt, void *, uint32_t value)
{
    // The hook takes the lifetime as a double. A double holds any 32-bit whole number exactly, so
    // nothing is lost on the way in.
    if (!ZVModeSetSessionLifetime(double(value)))
        ctxt.status = kZVExecStatusError;
}

// ---- Accessors over the Files and Interface modules' system and display settings --------------

void FilesGetUMask(ZVExecContext &ctxt, void *, uint32_t &r_value) { ZVFilesGetUMask(ctxt, r_value); }
void FilesSetUMask(ZVExecContext &ctxt, void *, uint32_t value) { ZVFilesSetUMask(ctxt, value); }
#define ZV_BEEP_PROPERTY(Name, T)                                                                              \
    void InterfaceGet##Name(ZVExecContext &ctxt, void *, T &r_value) { ZVInterfaceGet##Name(ctxt, r_value); } \
    void InterfaceSet##Name(ZVExecContext &ctxt, void *, T value) { ZVInterfaceSet##Name(ctxt, value); }
ZV_BEEP_PROPERTY(BeepLoudness, int32_t)
ZV_BEEP_PROPERTY(BeepPitch, int32_t)
ZV_BEEP_PROPERTY(BeepDuration, int32_t)
ZV_BEEP_PROPERTY(BeepSound, ZVStringRef)
#undef ZV_BEEP_PROPERTY
// The idle rate in milliseconds; a rate below 2 ms is 1.
void InterfaceGetIdleRate(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVIdleRate; }
// Both 0 and 1 end up as 1, so no zero rate can be stored through this setter. The ticks setter
// relies on it too.
void InterfaceSetIdleRate(ZVExecContext &, void *, uint32_t value) { ZVIdleRate = value < 2 ? 1 : value; }
// The idle rate in ticks of a sixtieth of a second.
void InterfaceGetIdleTicks(ZVExecContext &, void *, uint32_t &r_value)
{
    // The product is taken in 64 bits, because a large rate times 60 would wrap in 32. The
    // division rounds down: 200 ms give 12 ticks, and 16 ms give 0.
    r_value = uint32_t(uint64_t(ZVIdleRate) * 60 / 1000);
}
void InterfaceSetIdleTicks(ZVExecContext &ctxt, void *, uint32_t value)
{
    // The inverse of the getter, again in 64 bits and rounded down: 3 ticks are 50 ms, 5 ticks are
    // 83 ms. Going through the rate setter turns 0 ticks into 1 ms instead of a zero rate.
    InterfaceSetIdleRate(ctxt, nullptr, uint32_t(uint64_t(value) * 1000 / 60));
}

// The process type through the system's extras; without them "not supported" is the result
// and the type is foreground.
void InterfaceGetProcessType(ZVExecContext &ctxt, void *, int32_t &r_value)
{
    // The default of 1 stands when there is no system object. It is put back after a failed query
    // as well, so nothing that call may have left in the variable can reach the script.
    uint32_t type = 1;
    if (ZVSystemObject != nullptr && !ZVSystemGetProcessType(type))
        type = 1;
    r_value = int32_t(type);
}
void InterfaceSetProcessType(ZVExecContext &ctxt, void *, int32_t value)
{
    // Error 699 is raised only when a system object exists and refuses the type. With no system
    // object the assignment does nothing and raises nothing.
    if (ZVSystemObject != nullptr && !ZVSystemSetProcessType(uint32_t(value)))
        ZVExecContextLegacyThrow(ctxt, 699);
}
// Moves of objects freeze while the display's lock is set.
void InterfaceGetLockMoves(ZVExecContext &, void *, bool &r_value)
{
    // Without a current display the moves read as unlocked, and the setter below drops the value.
    r_value = ZVDisplayCurrent != nullptr && ZVDisplayCurrent->lockmoves != 0;
}
void InterfaceSetLockMoves(ZVExecContext &, void *, bool value)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->lockmoves = value ? 1 : 0;
}

// The screen lock count: setting true locks once more, false unlocks once.
void InterfaceGetLockScreen(ZVExecContext &, void *, bool &r_value) { r_value = ZVRedrawIsScreenLocked(); }
// The getter reduces the lock to a yes or no, but the setter works on the count, so assigning the
// value the property already reads still has an effect: set to true twice, it takes two sets to
// false to undo.
void InterfaceSetLockScreen(ZVExecContext &, void *, bool value)
{
    if (value)
        ZVRedrawLockScreen();
    else
        ZVRedrawUnlockScreen();
}

// ---- Accessors over engine state other layers keep -------------------------------------------

// Old scripts set these; they read empty and what is set is ignored.
void GetNothing(ZVExecContext &, void *, ZVValueRef &r_value)
{
    // The caller receives a reference of its own even to this shared string, as it does from the
    // other getters that answer empty, and can release the result without knowing which case it
    // got.
    r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
}
void SetNothing(ZVExecContext &, void *, ZVValueRef) {}

// The debugger's state.
// The drag properties and the clipboard and drag data (which 1 the clipboard, 0 the drag data).
void GetAcceptDrop(ZVExecContext &, void *, bool &r_value) { r_value = ZVDragAction != 0; }
// This property has no storage of its own: it is a view of the drag action. True stores action 2
// over whatever action was there, and false stores 0, so the order in which a script sets the two
// properties matters.
void SetAcceptDrop(ZVExecContext &, void *, bool value) { ZVDragAction = value ? 2 : 0; }
void GetDragAction(ZVExecContext &, void *, int32_t &r_value) { r_value = int32_t(ZVDragAction); }
// The other view of the same variable: any value but 0 also makes GetAcceptDrop answer true.
void SetDragAction(ZVExecContext &, void *, int32_t value) { ZVDragAction = uint32_t(value); }
void GetAllowableDragActions(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVAllowableDragActions; }
void SetAllowableDragActions(ZVExecContext &, void *, uint32_t value) { ZVAllowableDragActions = value; }
void GetDragImage(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVDragImage; }
void SetDragImage(ZVExecContext &, void *, uint32_t value) { ZVDragImage = value; }
// None while no drag image is set, whatever was stored.
void GetDragImageOffset(ZVExecContext &, void *, void **x_value)
{
    // On entry *x_value points to a buffer of the caller for one ZVPoint. Having no value is
    // reported by setting that pointer to null; otherwise the buffer is filled and the pointer
    // stays. The stored offset survives while the image is 0 and shows again once an image is set.
    if (ZVDragImage == 0)
        *x_value = nullptr;
    else
        *static_cast<ZVPoint *>(*x_value) = ZVDragImageOffset;
}
void SetDragImageOffset(ZVExecContext &, void *, void *value)
{
    // A null pointer stands for no value and leaves the stored offset as it was; it does not reset
    // it.
    if (value != nullptr)
        ZVDragImageOffset = *static_cast<ZVPoint *>(value);
}
// For the element accessors the target is not an object but a ZVPropertyTarget, whose index is the
// key the script asked for. The name is borrowed from the target, so nothing here releases it. The
// cast is unchecked: only accessors that are given such a target may call this.
ZVNameRef PasteboardKey(void *target) { return static_cast<ZVPropertyTarget *>(target)->index; }
void GetClipboardDataElement(ZVExecContext &ctxt, void *target, ZVValueRef &r_value)
{
    ZVPasteboardGetClipboardOrDragData(ctxt, PasteboardKey(target), 1, r_value);
}
void SetClipboardDataElement(ZVExecContext &ctxt, void *target, ZVValueRef value)
{
    ZVPasteboardSetClipboardOrDragData(ctxt, PasteboardKey(target), 1, value);
}
void GetDragDataElement(ZVExecContext &ctxt, void *target, ZVValueRef &r_value)
{
    ZVPasteboardGetClipboardOrDragData(ctxt, PasteboardKey(target), 0, r_value);
}
void SetDragDataElement(ZVExecContext &ctxt, void *target, ZVValueRef value)
{
    ZVPasteboardSetClipboardOrDragData(ctxt, PasteboardKey(target), 0, value);
}
void GetClipboardTextData(ZVExecContext &ctxt, void *, ZVValueRef &r_value)
{
    // The whole-property forms ignore their target and pass a null key, where the element forms
    // above pass the name of one entry. The same two module routines serve both forms.
    ZVPasteboardGetClipboardOrDragData(ctxt, nullptr, 1, r_value);
}
void SetClipboardTextData(ZVExecContext &ctxt, void *, ZVValueRef value)
{
    ZVPasteboardSetClipboardOrDragData(ctxt, nullptr, 1, value);
}
void GetDragTextData(ZVExecContext &ctxt, void *, ZVValueRef &r_value)
{
    ZVPasteboardGetClipboardOrDragData(ctxt, nullptr, 0, r_value);
}
void SetDragTextData(ZVExecContext &ctxt, void *, ZVValueRef value)
{
    ZVPasteboardSetClipboardOrDragData(ctxt, nullptr, 0, value);
}
void GetTraceAbort(ZVExecContext &, void *, bool &r_value) { r_value = ZVDebugTraceAbort; }
void SetTraceAbort(ZVExecContext &, void *, bool value) { ZVDebugTraceAbort = value; }
void GetTraceReturn(ZVExecContext &, void *, bool &r_value) { r_value = ZVDebugTraceReturn; }
void SetTraceReturn(ZVExecContext &, void *, bool value) { ZVDebugTraceReturn = value; }
void GetTraceUntil(ZVExecContext &ctxt, void *, uint32_t &r_value) { ZVDebuggingGetTraceUntil(ctxt, r_value); }
void SetTraceUntil(ZVExecContext &ctxt, void *, uint32_t value) { ZVDebuggingSetTraceUntil(ctxt, value); }
void GetTraceDelay(ZVExecContext &ctxt, void *, uint32_t &r_value) { ZVDebuggingGetTraceDelay(ctxt, r_value); }
void SetTraceDelay(ZVExecContext &ctxt, void *, uint32_t value) { ZVDebuggingSetTraceDelay(ctxt, value); }
void GetDebugContext(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { ZVDebuggingGetDebugContext(ctxt, r_value); }
void SetDebugContext(ZVExecContext &ctxt, void *, ZVStringRef value) { ZVDebuggingSetDebugContext(ctxt, value); }
// The Text module's routine takes no target: the row's accessor drops it.
void GetFontfilesInUse(ZVExecContext &ctxt, void *, uint32_t &r_count, ZVStringRef *&r_elements)
{
    ZVEngineGetFontfilesInUse(ctxt, r_count, r_elements);
}
void GetColorDialogColors(ZVExecContext &ctxt, void *, uint32_t &r_count, ZVStringRef *&r_elements)
{
    ZVDialogGetColorDialogColors(ctxt, r_count, r_elements);
}
void SetColorDialogColors(ZVExecContext &ctxt, void *, uint32_t count, ZVStringRef *elements)
{
    ZVDialogSetColorDialogColors(ctxt, count, elements);
}
void GetExecutionContexts(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZVDebuggingGetExecutionContexts(ctxt, r_value);
}
void GetMessageMessages(ZVExecContext &, void *, bool &r_value) { r_value = ZVMessageMessages; }
void SetMessageMessages(ZVExecContext &, void *, bool value) { ZVMessageMessages = value; }
void GetBreakpoints(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    // The routine reports failure only by its return value, so the accessor has to turn that into
    // an error on the context; otherwise the script would go on with a text that was not made.
    if (!ZVDebugGetBreakpoints(r_value))
        ctxt.status = kZVExecStatusError;
}
void SetBreakpoints(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    // A null text is replaced by the empty string, so the debugger routine is given a real string
    // whatever the caller passed. The watched variables below do the same.
    ZVDebugSetBreakpoints(ctxt, value != nullptr ? value : ZVEmptyString);
}
void GetWatchedVariables(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    if (!ZVDebugGetWatches(r_value))
        ctxt.status = kZVExecStatusError;
}
void SetWatchedVariables(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    ZVDebugSetWatches(ctxt, value != nullptr ? value : ZVEmptyString);
}

// A stack by its short name; empty without one.
void StackName(ZVExecContext &ctxt, ZVStack *stack, ZVStringRef &r_value)
{
    // No stack is a normal answer, not an error; only a name that could not be built fails the
    // access. The built name is a new reference, so the empty string is retained to match and the
    // caller can treat both alike.
    if (stack == nullptr)
        r_value = ZVValueRetain(ZVEmptyString);
    else if (!ZVObjectBuildNameOfKind(stack, 216, r_value))
        ctxt.status = kZVExecStatusError;
}
void GetDefaultStack(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { StackName(ctxt, ZVDefaultStack, r_value); }
// The stack traced into in its abbreviated form ("stack \"S\""); empty without one.
void GetTraceStack(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    if (ZVDebugTraceStack == nullptr)
        r_value = ZVValueRetain(ZVEmptyString);
    else if (!ZVObjectBuildNameOfKind(ZVDebugTraceStack, kZVObjectNameKindAbbreviatedName, r_value))
        ctxt.status = kZVExecStatusError;
}
// The recent cards of every stack, newest first.
void GetRecentCards(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZVCardRingListCards(ctxt, ZVRecentCards, nullptr, kZVObjectNameKindLongId, r_value);
}
void GetRecentNames(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZVCardRingListCards(ctxt, ZVRecentCards, nullptr, kZVObjectNameKindShortName, r_value);
}
// A stack named from the default stack (its substacks, then the open and known stacks); none
// when the name finds nothing.
ZVStack *StackNamed(ZVStringRef text)
{
    // A missing text and a name that could not be created both return null, just like a stack that
    // is not found, so the setters that call this raise the same error 454 for all three.
    ZVNameRef name = nullptr;
    if (text == nullptr || !ZVNameCreate(text, name))
        return nullptr;
    // The search near the default stack comes first, so a substack there wins over a stack of the
    // same name elsewhere. With no default stack, only the dispatcher's search runs.
    ZVStack *stack = ZVDefaultStack != nullptr ? ZVTheStackHost.Get().FindStackByName(ZVDefaultStack, name) : nullptr;
    if (stack == nullptr)
        stack = ZVDispatchFindStackByName(name);
    // The name was created here, so it is released here, after the second search that may still
    // need it. The stack is returned borrowed: the caller must not release or delete it.
    ZVValueRelease(name);
    return stack;
}
void SetDefaultStack(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    ZVStack *stack = StackNamed(value);
    // When nothing is found the old default stack stays. Otherwise both variables take the new
    // stack in one assignment, which keeps them in step; a change to one of them here needs the
    // other as well.
    if (stack == nullptr)
        ZVExecContextLegacyThrow(ctxt, 454);
    else
        ZVDefaultStack = ZVStaticDefaultStack = stack;
}
// Empty clears the stack traced into.
void SetTraceStack(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    // The empty case has to be settled before the lookup. StackNamed returns null for a null text,
    // which would end in error 454 instead of clearing the trace stack.
    if (value == nullptr || ZVStringIsEmpty(value))
    {
        ZVDebugTraceStack = nullptr;
        return;
    }
    ZVStack *stack = StackNamed(value);
    if (stack == nullptr)
        ZVExecContextLegacyThrow(ctxt, 454);
    else
        ZVDebugTraceStack = stack;
}

// The variables the engine makes at open for the dialogs and URL results.
void GetDialogData(ZVExecContext &ctxt, void *, ZVValueRef &r_value)
{
    // Until the variable has been made the property reads as empty. Setting it in that state is an
    // error, because there is nowhere to keep the value.
    if (ZVdialogdata == nullptr)
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
    else if (!ZVVariableCopyValue(ZVdialogdata, r_value))
        ctxt.status = kZVExecStatusError;
}
void SetDialogData(ZVExecContext &ctxt, void *, ZVValueRef value)
{
    // A null value is stored as the empty string, so a later read has a value to copy.
    if (ZVdialogdata == nullptr)
        ZVPropertyNotAvailable(ctxt, "dialogdata");
    else if (!ZVVariableSetValue(ZVdialogdata, value != nullptr ? value
                                                                : reinterpret_cast<ZVValueRef>(ZVEmptyString)))
        ctxt.status = kZVExecStatusError;
}
void GetUrlResponse(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    // This holds a temporary copy of the variable's value, which the conversion turns into the
    // result text. It starts as null and is released at the end on each path, so the release has
    // to accept null: that is what it gets when the variable does not exist. The conversion runs
    // only if the copy was made.
    ZVValueRef value = nullptr;
    if (ZVurlresult == nullptr)
        r_value = ZVValueRetain(ZVEmptyString);
    else if (!ZVVariableCopyValue(ZVurlresult, value) || !ZVExecContextConvertToString(ctxt, value, r_value))
        ctxt.status = kZVExecStatusError;
    ZVValueRelease(value);
}

// The short names of the stacks in use, last started first, one a line.
void GetLibraries(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZVStack **stacks = nullptr; // the Engine module's own list, borrowed
    // The array belongs to the Engine module and is only read here. Nothing in the loop may change
    // which stacks are in use, since the count and the pointer are taken once.
    uint32_t count = ZVEngineGetStacksInUse(stacks);
    ZVStringRef list = nullptr;
    bool ok = ZVStringCreateMutable(0, list);
    // The index is tested and then lowered, so the body sees count - 1 down to 0, and a count of 0
    // does not enter the loop. An unsigned index could not be tested with i >= 0, which is true
    // for all its values. The first failure also ends the loop.
    for (uint32_t i = count; i-- > 0 && ok;)
    {
        ZVStringRef name = nullptr;
        // The line break goes before each name but the first one written, whose index is count -
        // 1, so the list has no break at its end. Stacks started in the order A, B, C give C, B, A
        // on three lines.
        ok = ZVObjectBuildNameOfKind(stacks[i], 216, name) && (i == count - 1 || ZVStringAppendFormat(list, "\n")) &&
             ZVStringAppendFormat(list, "%@", name);
        // Released in each round, also after a failure; the variable starts as null, so a name
        // that was not built is harmless here.
        ZVValueRelease(name);
    }
    if (!ok || !ZVStringCopyAndRelease(list, r_value))
    {
        // When ok is false the copy above was not tried, because the test stops at its first half.
        // The list, perhaps half built or still null, is then this function's to release.
        if (!ok)
            ZVValueRelease(list);
        ctxt.status = kZVExecStatusError;
    }
}

// The folders: the current one, which scripts may change, and the system's special ones.
void GetDefaultFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    if (ZVSystemObject == nullptr)
        ZVPropertyNotAvailable(ctxt, "defaultfolder");
    else if (!ZVSystemGetCurrentFolder(r_value))
        ctxt.status = kZVExecStatusError;
}
// A folder that cannot be entered leaves the current one and says so in the result.
void SetDefaultFolder(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    // The permission is checked before the system is touched. On a refusal the current folder and
    // the result stay as they were.
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    // A failed change is not an execution error: the script goes on and has to look at the result.
    // Success therefore writes the result too, so that the message of an earlier failure does not
    // remain there.
    if (ZVSystemObject == nullptr)
        ZVPropertyNotAvailable(ctxt, "defaultfolder");
    else if (ZVSystemSetCurrentFolder(value != nullptr ? value : ZVEmptyString))
        ZVResultSetCString(nullptr);
    else
        ZVResultSetCString("can't open directory");
}
// The same word is used as the lookup key for the folder and as the property named in the error. A
// folder the system does not know reads as empty, while having no system object at all is reported
// as not available.
void SpecialFolder(ZVExecContext &ctxt, const char *which, ZVStringRef &r_value)
{
    if (ZVSystemObject == nullptr)
    {
        ZVPropertyNotAvailable(ctxt, which);
        return;
    }
    if (!ZVSystemGetSpecialFolder(ZVNameLookupCString(which), r_value))
        r_value = ZVValueRetain(ZVEmptyString);
}
void GetEngineFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { SpecialFolder(ctxt, "engine", r_value); }
void GetHomeFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { SpecialFolder(ctxt, "home", r_value); }
void GetDocumentsFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    SpecialFolder(ctxt, "documents", r_value);
}
void GetDesktopFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { SpecialFolder(ctxt, "desktop", r_value); }
void GetTemporaryFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    SpecialFolder(ctxt, "temporary", r_value);
}

// ---- Accessors over the engine settings -------------------------------------------------------

const ZVEngineSetting *FindSetting(ZVExecContext &ctxt, const char *name)
{
    const ZVEngineSetting *setting = ZVEngineSettingFind(name);
    // The error is raised here, so callers just return when they get null; raising again would
    // report the same problem twice.
    if (setting == nullptr)
        ZVPropertyNotAvailable(ctxt, name);
    return setting;
}

// The numeric and boolean kinds read as a double.
bool ReadNumber(const ZVEngineSetting *setting, double &r_number)
{
    // The kind is the only record of which C++ type the storage pointer leads to, so each case
    // must cast to the type its kind names. Text and colour settings return false and leave the
    // number unset. Each whole number these kinds hold fits a double exactly.
    switch (setting->kind)
    {
    case kZVEngineSettingBool: r_number = *static_cast<bool *>(setting->storage) ? 1 : 0; return true;
    case kZVEngineSettingUInt8: r_number = *static_cast<uint8_t *>(setting->storage); return true;
    case kZVEngineSettingUInt16: r_number = *static_cast<uint16_t *>(setting->storage); return true;
    case kZVEngineSettingUInt32: r_number = *static_cast<uint32_t *>(setting->storage); return true;
    case kZVEngineSettingDouble: r_number = *static_cast<double *>(setting->storage); return true;
    default: return false;
    }
}

// Stores a number, refusing one the setting's storage cannot hold (453) rather than wrapping it.
bool WriteNumber(ZVExecContext &ctxt, const ZVEngineSetting *setting, double number)
{
    // Set only for the 16-bit and 32-bit kinds, which go on to the range check. The other kinds
    // are finished inside the switch and return from there.
    double maximum = 0;
    switch (setting->kind)
    {
    case kZVEngineSettingBool: *static_cast<bool *>(setting->storage) = number != 0; return true;
    // An 8-bit setting is written as a flag: 5 is stored as 1. ReadNumber gives back the byte as
    // it stands.
    case kZVEngineSettingUInt8: *static_cast<uint8_t *>(setting->storage) = number != 0 ? 1 : 0; return true;
    case kZVEngineSettingUInt16: maximum = 65535; break;
    case kZVEngineSettingUInt32: maximum = 4294967295.0; break;
    case kZVEngineSettingDouble: *static_cast<double *>(setting->storage) = number; return true;
    default: ZVPropertyNotAvailable(ctxt, setting->property); return false;
    }
    // The test is written as "not in range" on purpose of its effect on NaN: comparisons with NaN
    // are false, so it is refused too, which "below 0 or above the maximum" would let through. For
    // a 16-bit setting 65535 is stored, while 65536 and -1 raise the error and leave the old
    // value. A fraction in range is cut off: 2.7 stores 2.
    if (!(number >= 0 && number <= maximum))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
        return false;
    }
    // Only two kinds get this far, so the else branch is the 32-bit one. A new integer kind added
    // to the switch needs its own store here, or it would be written as four bytes.
    if (setting->kind == kZVEngineSettingUInt16)
        *static_cast<uint16_t *>(setting->storage) = uint16_t(number);
    else
        *static_cast<uint32_t *>(setting->storage) = uint32_t(number);
    return true;
}

// Any numeric setting can be read as any numeric type by way of a double. On failure the error is
// raised and r_value is left as the caller had it, so a caller that needs a defined value must set
// it beforehand.
template <typename T> void SettingGetNumber(ZVExecContext &ctxt, const char *name, T &r_value)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    double number;
    if (setting == nullptr)
        return;
    if (!ReadNumber(setting, number))
    {
        ZVPropertyNotAvailable(ctxt, name);
        return;
    }
    r_value = T(number);
}

// The SettingGet overloads are told apart by the type of the result alone. The two unnamed
// parameters are unused here; they keep the call the same for all overloads, and only the one for
// custom types reads the type record.
void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, bool &r_value)
{
    // The number is compared with 0 here, so any other value reads as true. Starting at 0 makes a
    // failed read answer false.
    double number = 0;
    SettingGetNumber(ctxt, name, number);
    r_value = number != 0;
}
void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, int32_t &r_value)
{
    SettingGetNumber(ctxt, name, r_value);
}
void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, uint32_t &r_value)
{
    SettingGetNumber(ctxt, name, r_value);
}
void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, double &r_value)
{
    SettingGetNumber(ctxt, name, r_value);
}
void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, ZVStringRef &r_value)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    if (setting == nullptr)
        return;
    if (setting->kind != kZVEngineSettingText)
    {
        ZVPropertyNotAvailable(ctxt, name);
        return;
    }
    // The text is shared, not copied: the caller gets one more reference to the stored string. A
    // later set puts a new string in its place, so a text already handed out does not change. A
    // setting not yet given a text reads as empty.
    ZVStringRef text = *static_cast<ZVStringRef *>(setting->storage);
    r_value = ZVValueRetain(text != nullptr ? text : ZVEmptyString);
}
// The custom kinds: a colour with its name, or the stack-file version held in 16 bits.
void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *info, void *r_buffer)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    if (setting == nullptr)
        return;
    // Two facts must agree before the casts: the setting's kind says what the storage holds, and
    // the type record says what the caller's buffer is. The records are compared by address, so it
    // must be that very object and not an equal copy.
    if (setting->kind == kZVEngineSettingColor && info == &ZVNamedColorTypeInfo)
    {
        const ZVEngineColor &stored = *static_cast<ZVEngineColor *>(setting->storage);
        ZVNamedColor &color = *static_cast<ZVNamedColor *>(r_buffer);
        // The buffer receives its own reference to the name, or null when the colour has none and
        // only its components count.
        color.name = stored.name != nullptr ? ZVValueRetain(stored.name) : nullptr;
        color.color = ZVColor{0, stored.red, stored.green, stored.blue, kZVColorFlagsAll};
        return;
    }
    if (setting->kind == kZVEngineSettingUInt16 && info == &ZVStackFileVersionTypeInfo)
    {
        *static_cast<uint32_t *>(r_buffer) = *static_cast<uint16_t *>(setting->storage);
        return;
    }
    ZVPropertyNotAvailable(ctxt, name);
}

template <typename T> void SettingSetNumber(ZVExecContext &ctxt, const char *name, T value)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    // WriteNumber's answer can be ignored because it has already raised the error when it refuses
    // a value.
    if (setting != nullptr)
        WriteNumber(ctxt, setting, double(value));
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, bool value)
{
    SettingSetNumber(ctxt, name, value ? 1 : 0);
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, int32_t value)
{
    // The value is still signed when it becomes a double, so -1 arrives as -1.0 and an integer
    // setting refuses it. A cast to unsigned on the way would turn it into 4294967295, which a
    // 32-bit setting accepts.
    SettingSetNumber(ctxt, name, value);
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, uint32_t value)
{
    SettingSetNumber(ctxt, name, value);
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, double value)
{
    SettingSetNumber(ctxt, name, value);
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, ZVStringRef value)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    if (setting == nullptr)
        return;
    if (setting->kind != kZVEngineSettingText)
    {
        ZVPropertyNotAvailable(ctxt, name);
        return;
    }
    ZVStringRef copy;
    // The copy is made before the old text is released. If it fails the setting keeps its old
    // value, and if the caller passes the stored string itself, the copy does not depend on the
    // reference given up below.
    if (!ZVStringCopy(value != nullptr ? value : ZVEmptyString, copy))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVStringRef &stored = *static_cast<ZVStringRef *>(setting->storage);
    ZVValueRelease(stored);
    stored = copy;
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *info, void *buffer)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    if (setting == nullptr)
        return;
    if (setting->kind == kZVEngineSettingColor && info == &ZVNamedColorTypeInfo)
    {
        const ZVNamedColor &color = *static_cast<const ZVNamedColor *>(buffer);
        ZVEngineColor &stored = *static_cast<ZVEngineColor *>(setting->storage);
        ZVValueRelease(stored.name);
        // An empty name is stored as null, the same as no name, so the getter has one case to test
        // and hands back null for both.
        stored.name = color.name != nullptr && !ZVStringIsEmpty(color.name) ? ZVValueRetain(color.name) : nullptr;
        stored.red = color.color.red;
        stored.green = color.color.green;
        stored.blue = color.color.blue;
        return;
    }
    if (setting->kind == kZVEngineSettingUInt16 && info == &ZVStackFileVersionTypeInfo)
    {
        // The buffer holds 32 bits and the setting 16. Storing through WriteNumber makes a version
        // above 65535 raise the range error instead of losing its upper bits.
        WriteNumber(ctxt, setting, *static_cast<const uint32_t *>(buffer));
        return;
    }
    ZVPropertyNotAvailable(ctxt, name);
}

} // namespace

#include "modules/global_property_rows.inc"

// The security categories' words are the Engine module's own names, in bit order.
static ZVExecSetTypeElementInfo s_security_categories[32];
// The count is 0 until a ZVModuleGlobalProperties has been made, so before that the set type has
// no words. The elements pointer is already the final one; the constructor only fills the array
// behind it.
ZVExecSetTypeInfo ZVSecurityCategoriesTypeInfo = {"Engine.SecurityCategories", 0, s_security_categories};

ZVModuleGlobalProperties::ZVModuleGlobalProperties()
{
    uint32_t count = 0;
    const char *const *names = ZVEngineSecurityCategoryNames(count);
    // The cap guards the fixed array of 32, which is also as many categories as the uint32_t of
    // the SecurityCategories accessors has bits. Further names would be left out.
    if (count > 32)
        count = 32;
    for (uint32_t i = 0; i < count; i++)
        s_security_categories[i] = ZVExecSetTypeElementInfo{names[i], i};
    // Written once the entries are filled and from the capped count, so the type does not announce
    // a word that has no entry. Making a second object writes the same table again.
    ZVSecurityCategoriesTypeInfo.element_count = count;
}

// The rows are a constant table shared by all callers: the pointer stays valid for the whole run
// and must not be freed.
const ZVPropertyInfo *ZVModuleGlobalProperties::GetRows(uint32_t &r_count)
{
    r_count = ZVGlobalPropertyRowCount;
    return ZVGlobalPropertyRows;
}

// The object keeps no state for this call; the property functions do the work and set r_value, and
// their answer is returned unchanged.
bool ZVModuleGlobalProperties::EvalFunction(ZVExecContext &ctxt, uint32_t function, uint32_t modifier, bool effective,
                                            ZVExecValue &r_value)
{
    return ZVPropertyFunctionEval(ctxt, function, modifier, effective, r_value);
}
