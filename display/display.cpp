// The display base class: the default of every display operation (which is what the engine does
// without a user interface), the queue of pending messages, idle callbacks, signals, the screen
// cache and the wrappers the rest of the engine calls.
//
// The pending messages are one array sorted by fire time, touched only by the engine thread;
// a message another thread schedules is handed over through the notification queue and
// inserted when the engine thread runs it.
#include "display/display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "display/display_colors.h"
#include "display/window_client.h"
#include "display/net_client.h"
#include "display/printer.h"
#include "display/transfer_data.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/system.h"
#include "system/worker.h"
#include "platform/thread.h"
#include "platform/screen_capture.h"
#include "platform/window.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/name_constants.h"
#include "script/parameter.h"
#include "script/utilities.h"

// Supplies the display of an engine without windows, plus the free functions that act on whichever
// display ZVDisplayCurrent points to and fall back to a plain answer when there is none. A delayed
// script message enters through ZVDisplaySendInTime, gets an id, is placed by
// ZVDisplayInsertMessage and leaves through ZVDisplayRunDueMessages, which runs at most one per
// call. Entries with id 0 are the engine's own: they are not listed, cannot be cancelled by id and
// may run while scripts only poll. Parameter chains belong to the queue from the moment they are
// passed in, so the failing paths delete them. The screen list is cached in file statics shared by
// the lookup functions at the end.
ZVDisplay *ZVDisplayCurrent = nullptr;
// Undelivered signals: index 0 counts those reported as "1", index 1 those reported as "2".
// ZVDisplayDeliverCountedSignals drains them.
uint32_t ZVDisplaySignalCounts[2] = {0, 0};

// The constructing thread is taken as the engine thread. AddMessageFromThread compares against
// this id to choose between direct insertion and the notification queue, so a display has to be
// constructed on the thread that will run its messages.
ZVDisplay::ZVDisplay() : enginethread(ZVPlatformThreadGetCurrentId()) {}

ZVDisplay::~ZVDisplay()
{
    // Inside a destructor a virtual call resolves to this class's own version, so these two calls
    // release the private pasteboards held here and never reach a derived class's clipboard.
    SetClipboard(false, nullptr);
    SetClipboard(true, nullptr);
    ZVDisplayDeleteMoves(this);
    // Removing from the end leaves nothing to shift down. The display is passed explicitly so that
    // its own array is emptied, whatever ZVDisplayCurrent points to by now.
    while (nmessages > 0)
        ZVDisplayRemoveMessageAt(this, nmessages - 1, true);
    ZVMemoryDeallocate(messages);
    messages = nullptr;
    maxmessages = 0;
    while (idlecallbacks != nullptr)
    {
        // The head is unlinked before it is deleted, because its next pointer is needed to go on.
        ZVIdleCallbackNode *node = idlecallbacks;
        idlecallbacks = node->next;
        ZVMemoryDelete(node);
    }
    ZVValueRelease(beepsound);
    beepsound = nullptr;
}

// ---- The defaults ---------------------------------------------------------------------------------

namespace
{
ZVStringRef BeepConstant(const char *text) { return ZVStringConstant(text); }
} // namespace

// Matches without regard to case and stores the constant rather than the caller's string, so
// "INTERNAL" is kept as "internal". Null or any other name answers false and leaves the earlier
// choice in place.
bool ZVDisplay::SetBeepSound(ZVStringRef sound)
{
    static const char *const kSounds[] = {"internal", "system"};
    for (const char *candidate : kSounds)
    {
        ZVStringRef constant = BeepConstant(candidate);
        if (sound != nullptr && ZVStringIsEqualTo(sound, constant, kZVStringOptionCompareFolded))
        {
            ZVValueRelease(beepsound);
            beepsound = ZVValueRetain(constant);
            return true;
        }
    }
    return false;
}

// Fills in "system" on first use if nothing was chosen. The caller gets a reference of its own to
// release on both paths: a copy, or the retained empty string when copying fails.
ZVStringRef ZVDisplay::GetBeepSound()
{
    if (beepsound == nullptr)
        beepsound = ZVValueRetain(BeepConstant("system"));
    ZVStringRef copy = nullptr;
    if (!ZVStringCopy(beepsound, copy))
        return ZVValueRetain(ZVEmptyString);
    return copy;
}

bool ZVDisplay::HasFeature(uint32_t) { return false; }
bool ZVDisplay::Open() { return true; }
bool ZVDisplay::Close(bool) { return true; }
ZVNameRef ZVDisplay::GetDisplayName() { return ZVEmptyName; }
void ZVDisplay::ResetCursors() {}
void ZVDisplay::SetCursor(ZVWindowRef, ZVCursor *) {}
void ZVDisplay::GrabPointer(ZVWindowRef) {}
void ZVDisplay::UngrabPointer() {}
uint16_t ZVDisplay::GetWidthMM() { return 1; }
uint16_t ZVDisplay::GetHeightMM() { return 1; }
uint16_t ZVDisplay::GetMaxPoints() { return 1; }
uint16_t ZVDisplay::GetVisualClass() { return 1; }
uint16_t ZVDisplay::GetDepth() { return 0; }
ZVPoint ZVDisplay::LogicalToScreenPoint(ZVPoint point) { return point; }
ZVPoint ZVDisplay::ScreenToLogicalPoint(ZVPoint point) { return point; }
ZVRectangle ZVDisplay::LogicalToScreenRect(ZVRectangle rect) { return rect; }
ZVRectangle ZVDisplay::ScreenToLogicalRect(ZVRectangle rect) { return rect; }
bool ZVDisplay::DisplayListCacheable() { return false; }
uint16_t ZVDisplay::GetWidth() { return 1; }
uint16_t ZVDisplay::GetHeight() { return 1; }
// The outputs are left untouched on false, so callers set the pointer to null and the count to 0
// beforehand, as ZVDisplayGetScreens does.
bool ZVDisplay::GetDisplays(bool, ZVDisplayInfo *&, uint32_t &) { return false; }
bool ZVDisplay::GetWindowGeometry(ZVWindowRef, ZVRectangle &r_rect)
{
    r_rect = {0, 0, 32, 32};
    return true;
}
void ZVDisplay::BoundWindowRect(ZVRectangle &, bool, int32_t) {}
// Writes nothing, so the caller's variables keep the values they came with.
void ZVDisplay::QueryMouse(int16_t &, int16_t &) {}
void ZVDisplay::SetMouse(ZVPoint) {}
ZVStack *ZVDisplay::GetStackAtPoint(ZVPoint) { return nullptr; }
bool ZVDisplay::IsFullscreenOnly() { return false; }
ZVRectangle ZVDisplay::GetFullscreenRect(const ZVDisplayInfo &display) { return display.viewport; }
void ZVDisplay::OpenWindow(ZVWindowRef, bool) {}
void ZVDisplay::CloseWindow(ZVWindowRef) {}
void ZVDisplay::DestroyWindow(ZVWindowRef &) {}
void ZVDisplay::RaiseWindow(ZVWindowRef) {}
void ZVDisplay::IconifyWindow(ZVWindowRef) {}
void ZVDisplay::UniconifyWindow(ZVWindowRef) {}
void ZVDisplay::SetWindowTitle(ZVWindowRef, ZVStringRef) {}
void ZVDisplay::SyncDisplay(ZVWindowRef) {}
void ZVDisplay::Beep() {}
void ZVDisplay::SetInputFocus(ZVWindowRef) {}
void *ZVDisplay::CreateCursor(void *, int32_t, int32_t) { return nullptr; }
uint32_t ZVDisplay::GetMaxCursorSize() { return 128; }
void ZVDisplay::FreeCursor(void *) {}
uintptr_t ZVDisplay::GetWindowHandle(ZVWindowRef) { return 1; }
// Every id maps to the same stand-alone token, the value 1 that GetRootWindow and GetWindowHandle
// also use. It is non-null, so it passes null checks, but it points to no object and must not be
// dereferenced.
bool ZVDisplay::WindowFromId(uintptr_t, ZVWindowRef &r_window)
{
    r_window = reinterpret_cast<ZVWindowRef>(uintptr_t(1));
    return true;
}
void ZVDisplay::GetBeepAttribute(uint32_t, int32_t &r_value) { r_value = 0; }
void ZVDisplay::SetBeepAttribute(uint32_t, int32_t) {}
ZVNameRef ZVDisplay::GetVendorName() { return ZVEmptyName; }
uint16_t ZVDisplay::GetPreferredImageDepth() { return 32; }
ZVWindowRef ZVDisplay::GetRootWindow() { return reinterpret_cast<ZVWindowRef>(uintptr_t(1)); }
void *ZVDisplay::Snapshot(ZVRectangle, ZVWindowRef, ZVPoint *) { return nullptr; }
void *ZVDisplay::SnapshotOfWindowId(ZVRectangle, uintptr_t, ZVPoint *) { return nullptr; }
void ZVDisplay::SetApplicationIcon(const ZVImageBitmap *) {}
void ZVDisplay::ConfigureBackdrop(const ZVColor &, ZVImagePattern *) {}
void ZVDisplay::WindowRaised(ZVWindowRef) {}
ZVColorTransformRef ZVDisplay::CreateColorTransform(const ZVColorSpaceInfo &) { return nullptr; }
void ZVDisplay::DestroyColorTransform(ZVColorTransformRef) {}
bool ZVDisplay::TransformImageColors(ZVColorTransformRef, ZVImageBitmap *) { return false; }
void ZVDisplay::EnableBackdrop(bool) {}
void ZVDisplay::DisableBackdrop(bool) {}
void ZVDisplay::HideTaskbar() {}
void ZVDisplay::ShowTaskbar() {}
const ZVColor *ZVDisplay::GetSystemColorTable() { return nullptr; }
void ZVDisplay::FlushPaints() {}
bool ZVDisplay::CheckAbortKey() { return false; }
// Answers true although GetMouseButton and GetMouseClick answer false, so the three cannot be used
// to infer one another here.
bool ZVDisplay::IsButtonHeld(uint16_t) { return true; }
void ZVDisplay::ConfigureStatusIcon(const ZVImageBitmap *, ZVStringRef, ZVStringRef) {}
uint16_t ZVDisplay::QueryModifiers() { return 0; }
bool ZVDisplay::GetMouseButton(uint16_t, bool &r_aborted)
{
    r_aborted = false;
    return false;
}
bool ZVDisplay::GetMouseClick(uint16_t, bool &r_aborted)
{
    r_aborted = false;
    return false;
}

namespace
{
// A message on its way from another thread to the array.
struct HandedMessage
{
    // A plain pointer: nothing here retains the target while the message waits in the notification
    // queue.
    ZVScriptObject *target;
    ZVNameRef message; // retained
    double time;
    int32_t id;
    ZVParameter *parameters;
};

// Runs as the notification's callback and takes over the HandedMessage. Insertion also takes the
// parameter chain, so the chain is deleted here only when the notification was cancelled.
void InsertHandedMessage(void *context, uint8_t cancelled)
{
    HandedMessage *handed = static_cast<HandedMessage *>(context);
    if (cancelled == 0)
        ZVDisplayInsertMessage(handed->target, handed->message, handed->time, handed->id, handed->parameters);
    else
        ZVParameterDeleteChain(handed->parameters);
    // The array retained the name for itself during insertion, so the reference taken for the
    // journey is dropped on both paths.
    ZVValueRelease(handed->message);
    delete handed;
}
} // namespace

// Atomic because threads other than the engine's take ids too. Relaxed order is enough, since the
// id only has to be distinct and publishes no other data. The value returned is the one after the
// increment.
int32_t ZVDisplayNextMessageId(ZVDisplay *display) { return __atomic_add_fetch(&display->messageid, 1, __ATOMIC_RELAXED); }

// The id is drawn before the thread check, so another thread learns it at once, while the message
// itself enters the array later. Zero means the message was not scheduled. The parameter chain is
// consumed whatever the outcome.
int32_t ZVDisplay::AddMessageFromThread(ZVScriptObject *target, ZVNameRef message, double time, ZVParameter *parameters)
{
    int32_t id = ZVDisplayNextMessageId(this);
    if (ZVPlatformThreadGetCurrentId() == enginethread)
        return ZVDisplayInsertMessage(target, message, time, id, parameters);
    // The name is retained because the caller may release its own reference before the engine
    // thread gets to the notification.
    HandedMessage *handed = new (std::nothrow) HandedMessage{target, ZVValueRetain(message), time, id, parameters};
    if (handed == nullptr ||
        !ZVNotifyPush(reinterpret_cast<void *>(InsertHandedMessage), handed, false, false, true))
    {
        // A refused push never runs InsertHandedMessage, so the name, the record and the chain
        // have to be released here.
        if (handed != nullptr)
        {
            ZVValueRelease(handed->message);
            delete handed;
        }
        ZVParameterDeleteChain(parameters);
        return 0;
    }
    return id;
}

// Schedules for the current time, so the message is due at the next run but still queues behind
// entries with the same or an earlier time. It inserts directly, without the thread check, and
// therefore belongs on the engine thread. A second value is used only together with a first; if a
// parameter cannot be created the message still goes out, without that value.
void ZVDisplay::AddMessage(ZVScriptObject *target, ZVNameRef message, ZVValueRef first, ZVValueRef second)
{
    ZVParameter *parameters = nullptr;
    if (first != nullptr && ZVParameterCreate(parameters))
    {
        ZVParameterSetValue(parameters, first);
        ZVParameter *next = nullptr;
        if (second != nullptr && ZVParameterCreate(next))
        {
            ZVParameterSetValue(next, second);
            parameters->next = next;
        }
    }
    ZVDisplayInsertMessage(target, message, ZVSystemGetCurrentTime(), ZVDisplayNextMessageId(this), parameters);
}

bool ZVDisplay::Wait(double seconds, bool dispatch, bool any_event)
{
    return ZVDisplayNoneWait(this, seconds, dispatch, any_event);
}

void ZVDisplay::Ping() { ZVNotifyWake(); }
void ZVDisplay::FlushEvents(uint32_t) {}
// Without windows there is no menu bar to bring up to date.
void ZVDisplay::UpdateMenubar() {}
bool ZVDisplay::IsDoubleClick() { return false; }
bool ZVDisplay::GetKeysDown(ZVValueRef &r_list)
{
    r_list = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
    return true;
}
void ZVDisplay::ClearIME(ZVWindowRef) {}
void ZVDisplay::ActivateIME(int16_t, int16_t) {}
ZVPrinter *ZVDisplay::CreatePrinter() { return ZVPrinterCreateNull(); }
bool ZVDisplay::ListPrinters(ZVStringRef &r_list)
{
    r_list = ZVValueRetain(ZVEmptyString);
    return true;
}
bool ZVDisplay::OwnsSelection() { return false; }
bool ZVDisplay::OwnsClipboard() { return false; }
void ZVDisplay::FlushClipboard() {}
// The slot keeps one reference and the caller receives another, which it must release. Null comes
// back only when the pasteboard cannot be allocated.
ZVPasteboard *ZVDisplay::GetClipboard(bool selection)
{
    // An empty clipboard is an empty pasteboard, as the platform's always exists.
    ZVPasteboard *&slot = privateclipboard[selection ? 1 : 0];
    if (slot == nullptr)
        slot = new (std::nothrow) ZVLocalPasteboard();
    if (slot != nullptr)
        slot->Retain();
    return slot;
}
// Null empties the slot; GetClipboard then makes a new pasteboard on demand.
bool ZVDisplay::SetClipboard(bool selection, ZVPasteboard *pasteboard)
{
    ZVPasteboard *&slot = privateclipboard[selection ? 1 : 0];
    // Retained before the old one is released: if both are the same pasteboard, the opposite order
    // could drop its last reference and leave the slot pointing at freed memory.
    if (pasteboard != nullptr)
        pasteboard->Retain();
    if (slot != nullptr)
        slot->Release();
    slot = pasteboard;
    return true;
}
uint32_t ZVDisplay::PerformDragDrop(ZVWindowRef, void *, uint32_t, void *, ZVPoint *) { return 0; }
// The UTF-8 name is a temporary that lives only for the CreateEnvironment call. Null means the
// language name could not be converted or no environment was made.
static ZVScriptEnvironment *HostScriptEnvironment(ZVStringRef language)
{
    char *name = nullptr;
    if (!ZVStringConvertToUTF8String(language, name))
        return nullptr;
    ZVScriptEnvironment *environment = ZVTheScriptLanguages.Get().CreateEnvironment(name);
    ZVMemoryDeallocate(name);
    return environment;
}
ZVScriptEnvironment *ZVDisplay::CreateScriptEnvironment(ZVStringRef language) { return HostScriptEnvironment(language); }
// Goes through the display's virtual method when there is one, so a derived display can supply its
// own environments; otherwise it uses the same host lookup as the base class.
ZVScriptEnvironment *ZVDisplayCreateScriptEnvironment(ZVStringRef language)
{
    if (ZVDisplayCurrent != nullptr)
        return ZVDisplayCurrent->CreateScriptEnvironment(language);
    return HostScriptEnvironment(language);
}
bool ZVDisplay::LoadFont(ZVStringRef, bool, void *) { return false; }
uint32_t ZVDisplay::GetFontLanguage(ZVStringRef) { return 0; }
bool ZVDisplay::UnloadFont(ZVStringRef, bool, void *) { return false; }

// ---- Pending messages -------------------------------------------------------------------------------

uint32_t ZVDisplayPendingMessageCount() { return ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->nmessages : 0; }

// Takes over the parameter chain, even on failure, but retains the name for itself. Returns the id
// it was given, or 0 on failure; a message inserted with id 0 also returns 0, so the answer says
// nothing in that case.
int32_t ZVDisplayInsertMessage(ZVScriptObject *target, ZVNameRef message, double time, int32_t id,
                               ZVParameter *parameters)
{
    ZVDisplay *display = ZVDisplayCurrent;
    if (display == nullptr || target == nullptr || message == nullptr || display->nmessages == UINT32_MAX)
    {
        ZVParameterDeleteChain(parameters);
        return 0;
    }
    if (display->nmessages == display->maxmessages)
    {
        // The array doubles, so scheduling many messages costs no copy of the whole array each.
        uint32_t capacity = display->maxmessages < 16 ? 16 : display->maxmessages * 2;
        ZVPendingMessage *grown = nullptr;
        // The old array stays in place when this fails, so the messages already pending survive
        // and only the new one is dropped.
        if (!ZVMemoryReallocate(display->messages, sizeof(ZVPendingMessage) * size_t(capacity), grown))
        {
            ZVParameterDeleteChain(parameters);
            return 0;
        }
        display->messages = grown;
        display->maxmessages = capacity;
    }
    uint32_t index = display->nmessages;
    // The strict comparison stops behind entries of equal time, so messages due together run in
    // the order they were scheduled. With times 1, 3, 3, 5 and a new 3, the index goes from 4 to 3
    // and stops, since 3 is not greater than 3.
    while (index > 0 && display->messages[index - 1].time > time)
        index--;
    memmove(&display->messages[index + 1], &display->messages[index],
            sizeof(ZVPendingMessage) * (display->nmessages - index));
    display->messages[index] = {target, ZVValueRetain(message), time, parameters, id};
    display->nmessages++;
    return id;
}

// With free_it false the entry's name reference and parameter chain pass to the caller, who must
// have copied the entry first, because the shift below overwrites it. An index past the end is
// ignored.
void ZVDisplayRemoveMessageAt(ZVDisplay *display, uint32_t index, bool free_it)
{
    if (display == nullptr || index >= display->nmessages)
        return;
    if (free_it)
    {
        ZVParameterDeleteChain(display->messages[index].parameters);
        ZVValueRelease(display->messages[index].message);
    }
    memmove(&display->messages[index], &display->messages[index + 1],
            sizeof(ZVPendingMessage) * (display->nmessages - index - 1));
    display->nmessages--;
}

void ZVDisplayRemoveMessageAt(uint32_t index, bool free_it) { ZVDisplayRemoveMessageAt(ZVDisplayCurrent, index, free_it); }

// For messages sent by scripts: the cap on pending messages is applied here and not in
// ZVDisplayInsertMessage, so the engine's own messages are not held back by it. The id is left as
// text in the result, from where a script can later cancel the message. A refusal deletes the
// parameters and leaves the result alone.
bool ZVDisplaySendInTime(ZVScriptObject *target, ZVNameRef message, double time, ZVParameter *parameters)
{
    ZVDisplay *display = ZVDisplayCurrent;
    if (display == nullptr || display->nmessages >= kZVDisplayMaximumPendingMessages)
    {
        ZVParameterDeleteChain(parameters);
        return false;
    }
    int32_t id = display->AddMessageFromThread(target, message, time, parameters);
    char text[16];
    snprintf(text, sizeof(text), "%u", uint32_t(id));
    ZVResultSetCString(text);
    return true;
}

// A null message cancels everything pending for the target. Entries hold the target as a plain
// pointer, so this is the way to clear them before the object goes away.
void ZVDisplayCancelMessageObject(ZVScriptObject *target, ZVNameRef message)
{
    ZVDisplay *display = ZVDisplayCurrent;
    if (display == nullptr)
        return;
    // Walking backwards means a removal shifts only entries that were already looked at, so none
    // is skipped.
    for (uint32_t i = display->nmessages; i > 0; i--)
    {
        ZVPendingMessage &pending = display->messages[i - 1];
        if (pending.target != target)
            continue;
        if (message == nullptr || ZVNameIsEqualToCaseless(pending.message, message))
            ZVDisplayRemoveMessageAt(display, i - 1, true);
    }
}

// Restarts the delay: an earlier message of this name for the target is dropped first, so at most
// one stays pending. 250 milliseconds adds 0.25 to the current time in seconds. The id 0 marks it
// as the engine's own.
void ZVDisplayDelayMessageObject(ZVScriptObject *target, ZVNameRef message, uint32_t milliseconds)
{
    ZVDisplayCancelMessageObject(target, message);
    ZVDisplayInsertMessage(target, message, ZVSystemGetCurrentTime() + milliseconds / 1000.0, 0, nullptr);
}

void ZVDisplayCancelMessageById(int32_t id)
{
    ZVDisplay *display = ZVDisplayCurrent;
    // Zero is shared by the engine's own messages, so searching for it would remove an arbitrary
    // one of them.
    if (display == nullptr || id == 0)
        return;
    for (uint32_t i = 0; i < display->nmessages; i++)
        if (display->messages[i].id == id)
        {
            ZVDisplayRemoveMessageAt(display, i, true);
            return;
        }
}

namespace
{
// A fire time in the running script's number format (the default format without a script).
bool FormatTime(double time, ZVStringRef &r_text)
{
    if (ZVCurrentExecContext != nullptr)
        return ZVExecContextFormatReal(*ZVCurrentExecContext, time, r_text);
    char text[64];
    snprintf(text, sizeof(text), "%.6f", time);
    char *end = text + strlen(text);
    // The six decimals guarantee a point, which stops this loop, so zeros of the whole part are
    // kept: "12.500000" becomes "12.5", and "100.000000" becomes "100." and then "100".
    while (end > text && end[-1] == '0')
        *--end = '\0';
    if (end > text && end[-1] == '.')
        end[-1] = '\0';
    return ZVStringCreateWithCString(text, r_text);
}
} // namespace

// One line per script message in firing order: id, time, message name and the target's long id,
// separated by commas. Without a display the list is empty and the call still succeeds. If one
// target cannot name itself, the whole list fails and r_list is not set.
bool ZVDisplayPendingMessagesList(ZVStringRef &r_list)
{
    ZVDisplay *display = ZVDisplayCurrent;
    ZVStringRef list = nullptr;
    if (!ZVStringCreateMutable(0, list))
        return false;
    bool first = true;
    for (uint32_t i = 0; display != nullptr && i < display->nmessages; i++)
    {
        const ZVPendingMessage &pending = display->messages[i];
        if (pending.id == 0)
            continue;
        ZVStringRef long_id = nullptr, time = nullptr;
        bool ok = pending.target != nullptr && pending.target->getnameofkind(kZVObjectNameKindLongId, long_id) &&
                  FormatTime(pending.time, time) &&
                  ZVStringAppendFormat(list, "%s%d,%@,%@,%@", first ? "" : "\n", int(pending.id), time,
                                       ZVNameGetString(pending.message), long_id);
        // Both start as null and the chain above may stop early, so they are released here whether
        // or not the line was added.
        ZVValueRelease(long_id);
        ZVValueRelease(time);
        if (!ok)
        {
            ZVValueRelease(list);
            return false;
        }
        // Cleared only after a line was added, so skipped entries with id 0 leave no blank line at
        // the start.
        first = false;
    }
    return ZVStringCopyAndRelease(list, r_list);
}

// Runs the first due message that is allowed and answers whether one ran. With dispatch false,
// messages with an id stay where they are. On return x_now is fresh if a handler ran, and x_next
// is brought forward to the next fire time so the caller knows how long it may wait.
bool ZVDisplayRunDueMessages(double &x_now, double &x_next, bool dispatch)
{
    ZVDisplay *display = ZVDisplayCurrent;
    if (display == nullptr)
        return false;
    bool ran = false;
    for (uint32_t i = 0; i < display->nmessages && display->messages[i].time <= x_now;)
    {
        ZVPendingMessage &pending = display->messages[i];
        if (!dispatch && pending.id != 0)
        {
            i++;
            continue;
        }
        if (!dispatch && ZVNameIsEqualToCaseless(pending.message, ZVNameLookupCString("idle")))
        {
            // Idle is not run while scripts only poll: it moves on by the idle rate.
            ZVPendingMessage moved = pending;
            // Taken out without freeing, since the same parameter chain goes back in. The index is
            // not advanced, because the following entry has moved into this place. The new time
            // lies after x_now, so this loop does not meet the message as due again.
            ZVDisplayRemoveMessageAt(display, i, false);
            ZVDisplayInsertMessage(moved.target, moved.message, x_now + (ZVIdleRate != 0 ? ZVIdleRate : 200) / 1000.0,
                                   moved.id, moved.parameters);
            // Insertion retained the name anew, so the old entry's reference is surplus.
            ZVValueRelease(moved.message);
            continue;
        }
        // Copied and removed before the handler runs: the handler may schedule or cancel messages,
        // which can move or reallocate the array and would leave the reference dangling.
        ZVPendingMessage taken = pending;
        ZVDisplayRemoveMessageAt(display, i, false);
        // The handler gets a fresh interpreter state, and the state of a script that was waiting
        // is put back afterwards.
        ZVInterpreterState saved;
        ZVInterpreterSaveState(saved);
        ZVInterpreterResetState(false);
        if (taken.target != nullptr)
            taken.target->timer(taken.message, taken.parameters);
        ZVInterpreterRestoreState(saved);
        ZVParameterDeleteChain(taken.parameters);
        ZVValueRelease(taken.message);
        x_now = ZVSystemGetCurrentTime();
        ran = true;
        // One message per call. The array may have changed entirely during the handler, so the
        // index is no longer meaningful.
        break;
    }
    if (display->moving != nullptr)
        ZVDisplayMoveStep(x_now, x_next);
    // The array is sorted, so its head is the earliest. With dispatch off, a head entry with an id
    // is not counted, as it would not be run.
    if (display->nmessages > 0 && (dispatch || display->messages[0].id == 0) && display->messages[0].time < x_next)
        x_next = display->messages[0].time;
    return ran;
}

// ---- Idle work and signals ----------------------------------------------------------------------------

bool ZVDisplayAddIdleCallback(void (*function)(void *), void *context, ZVIdleCallbackNode *&r_handle)
{
    ZVDisplay *display = ZVDisplayCurrent;
    ZVIdleCallbackNode *node = nullptr;
    if (display == nullptr || function == nullptr || !ZVMemoryNew(node))
        return false;
    node->function = function;
    node->context = context;
    node->next = display->idlecallbacks;
    display->idlecallbacks = node;
    r_handle = node;
    return true;
}

void ZVDisplayRemoveIdleCallback(ZVIdleCallbackNode *handle)
{
    ZVDisplay *display = ZVDisplayCurrent;
    if (display == nullptr || handle == nullptr)
        return;
    // Walks the links rather than the nodes, so unlinking the head needs no special case. A handle
    // that is not in the list is compared by address only and left alone.
    for (ZVIdleCallbackNode **link = &display->idlecallbacks; *link != nullptr; link = &(*link)->next)
        if (*link == handle)
        {
            *link = handle->next;
            ZVMemoryDelete(handle);
            return;
        }
}

void ZVDisplayIdleRun()
{
    ZVDisplay *display = ZVDisplayCurrent;
    if (display == nullptr)
        return;
    for (ZVIdleCallbackNode *node = display->idlecallbacks; node != nullptr;)
    {
        // The callback may remove itself.
        ZVIdleCallbackNode *next = node->next;
        node->function(node->context);
        node = next;
    }
}

bool ZVDisplayHasIdleCallbacks() { return ZVDisplayCurrent != nullptr && ZVDisplayCurrent->idlecallbacks != nullptr; }

// Sends one notification per counted signal, number 1 before number 2: counts of 2 and 1 give "1",
// "1", "2".
void ZVDisplayDeliverCountedSignals()
{
    static const char *const kNumbers[2] = {"1", "2"};
    for (uint32_t i = 0; i < 2; i++)
        while (ZVDisplaySignalCounts[i] > 0)
        {
            ZVDisplaySignalCounts[i]--;
            ZVTheWindowClient.Get().NotifyDefaultCardWithValue(
                "signal", reinterpret_cast<ZVValueRef>(ZVStringConstant(kNumbers[i])));
        }
}

// ---- Wrappers -------------------------------------------------------------------------------------------

bool ZVDisplayGetWindowGeometry(ZVWindowRef window, ZVRectangle &r_rect)
{
    return ZVDisplayCurrent != nullptr && ZVDisplayCurrent->GetWindowGeometry(window, r_rect);
}
// While typing is simulated with a pointer position, that position replaces the real one. Without
// a display the outputs are not written, so callers should initialise them.
void ZVDisplayQueryMousePosition(int16_t &r_x, int16_t &r_y)
{
    if (ZVDisplayCurrent == nullptr)
        return;
    if (ZVDisplayCurrent->typing != 0 && ZVDisplayCurrent->typingpointer)
    {
        r_x = ZVDisplayCurrent->typingmouse.x;
        r_y = ZVDisplayCurrent->typingmouse.y;
        return;
    }
    ZVDisplayCurrent->QueryMouse(r_x, r_y);
}
uint16_t ZVDisplayGetWidth() { return ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetWidth() : 1; }
uint16_t ZVDisplayGetHeight() { return ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetHeight() : 1; }
void ZVDisplayOpenWindow(ZVWindowRef window, bool without_activation)
{
    if (ZVDisplayCurrent != nullptr && window != nullptr)
        ZVDisplayCurrent->OpenWindow(window, without_activation);
}
void ZVDisplayCloseWindow(ZVWindowRef window)
{
    if (ZVDisplayCurrent != nullptr && window != nullptr)
        ZVDisplayCurrent->CloseWindow(window);
}
void ZVDisplayDestroyWindow(ZVWindowRef &x_window)
{
    if (ZVDisplayCurrent != nullptr && x_window != nullptr)
        ZVDisplayCurrent->DestroyWindow(x_window);
}
void ZVDisplaySyncDisplay(ZVWindowRef window)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->SyncDisplay(window);
}
namespace
{
// Negative means no override; zero is a real override meaning no modifiers held.
int32_t s_modifier_override = -1;
}

void ZVDisplayOverrideModifiers(int32_t modifiers) { s_modifier_override = modifiers; }

// The order of precedence is the override, then the modifiers of simulated typing, then the
// display's own state. The override works without a display.
uint16_t ZVDisplayQueryModifiers()
{
    if (s_modifier_override >= 0)
        return uint16_t(s_modifier_override);
    if (ZVDisplayCurrent == nullptr)
        return 0;
    return ZVDisplayCurrent->typing != 0 ? ZVDisplayCurrent->typingmodifiers : ZVDisplayCurrent->QueryModifiers();
}

// The point is relative to the window when one is given and its geometry is known, otherwise it is
// taken as a logical screen position. r_color is written only on success.
bool ZVDisplayPickColorAtPoint(ZVWindowRef window, int16_t x, int16_t y, ZVColor &r_color)
{
    if (ZVDisplayCurrent == nullptr)
        return false;
    ZVRectangle point = {x, y, 1, 1};
    ZVRectangle origin;
    if (window != nullptr && ZVDisplayCurrent->GetWindowGeometry(window, origin))
    {
        point.x = int16_t(point.x + origin.x);
        point.y = int16_t(point.y + origin.y);
    }
    // Done after the window's origin is added, because both are in logical coordinates while the
    // capture wants screen ones.
    point = ZVDisplayCurrent->LogicalToScreenRect(point);
    uint32_t pixel;
    if (!ZVPlatformWindowSystemIsOpen() ||
        !ZVPlatformScreenCapture(ZVPlatformRect{point.x, point.y, 1, 1}, 1, 1, &pixel))
        return false;
    r_color.pixel = pixel;
    r_color.flags = 0;
    ZVColorUnpack(r_color);
    return true;
}

namespace
{
ZVDisplayInfo *s_screens = nullptr;
uint32_t s_screen_count = 0;
// Which of the two kinds of list the cache holds. There is one cache for both, so alternating
// between them fetches the list anew each time.
bool s_screens_effective = false;
} // namespace

// The array belongs to the cache: callers must not free it, nor keep it across another call here,
// ZVDisplayClearScreens or ZVDisplayScreensChanged, each of which may free it. A failed query
// gives null and 0.
uint32_t ZVDisplayGetScreens(const ZVDisplayInfo *&r_displays, bool effective)
{
    ZVDisplay *display = ZVDisplayCurrent;
    if (display == nullptr)
    {
        r_displays = nullptr;
        return 0;
    }
    if (s_screens != nullptr && s_screens_effective == effective && display->DisplayListCacheable())
    {
        r_displays = s_screens;
        return s_screen_count;
    }
    ZVMemoryDeallocate(s_screens);
    s_screens = nullptr;
    s_screen_count = 0;
    ZVDisplayInfo *screens = nullptr;
    uint32_t count = 0;
    if (display->GetDisplays(effective, screens, count))
    {
        s_screens = screens;
        s_screen_count = count;
        s_screens_effective = effective;
    }
    r_displays = s_screens;
    return s_screen_count;
}

void ZVDisplayClearScreens()
{
    ZVMemoryDeallocate(s_screens);
    s_screens = nullptr;
    s_screen_count = 0;
}

// Fetches the same kind of list as the cached one and compares it byte by byte. The cache is
// replaced even when nothing changed, so earlier pointers into it become invalid. A failed query
// reports no change and keeps the old list.
void ZVDisplayScreensChanged(bool &r_changed)
{
    r_changed = false;
    ZVDisplay *display = ZVDisplayCurrent;
    ZVDisplayInfo *screens = nullptr;
    uint32_t count = 0;
    if (display == nullptr || !display->GetDisplays(s_screens_effective, screens, count))
        return;
    r_changed = count != s_screen_count ||
                (count > 0 && memcmp(screens, s_screens, sizeof(ZVDisplayInfo) * size_t(count)) != 0);
    ZVMemoryDeallocate(s_screens);
    s_screens = screens;
    s_screen_count = count;
}

// Picks the screen whose working area shares the largest area with the rectangle; a tie goes to
// the earlier screen. Null means no screens are listed. The result points into the screen cache.
const ZVDisplayInfo *ZVDisplayFindScreenForRect(const ZVRectangle &rect)
{
    const ZVDisplayInfo *screens = nullptr;
    uint32_t count = ZVDisplayGetScreens(screens, false);
    if (count == 0)
        return nullptr;
    const ZVDisplayInfo *best = nullptr;
    int64_t best_area = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        const ZVRectangle &area = screens[i].workarea;
        int64_t left = std::max<int64_t>(area.x, rect.x), top = std::max<int64_t>(area.y, rect.y);
        int64_t right = std::min<int64_t>(int64_t(area.x) + area.width, int64_t(rect.x) + rect.width);
        int64_t bottom = std::min<int64_t>(int64_t(area.y) + area.height, int64_t(rect.y) + rect.height);
        // Areas from (0,0) and (1000,0), both 1000 by 800, with a rectangle at (900,100) of 300 by
        // 200, give 100 * 200 = 20000 and 200 * 200 = 40000, so the second wins. Both sides must
        // be positive, or two negative extents would multiply to a false overlap.
        int64_t overlap = right > left && bottom > top ? (right - left) * (bottom - top) : 0;
        if (overlap > best_area)
        {
            best = &screens[i];
            best_area = overlap;
        }
    }
    if (best != nullptr)
        return best;
    // No overlap: the screen whose working area's centre is nearest to the rectangle's. Twice
    // the centres, so the arithmetic stays in whole numbers.
    int64_t cx = 2 * int64_t(rect.x) + rect.width, cy = 2 * int64_t(rect.y) + rect.height;
    int64_t best_distance = INT64_MAX;
    for (uint32_t i = 0; i < count; i++)
    {
        const ZVRectangle &area = screens[i].workarea;
        int64_t dx = 2 * int64_t(area.x) + area.width - cx, dy = 2 * int64_t(area.y) + area.height - cy;
        // Squared distances suffice for comparing, and doubled centres multiply each by the same
        // four. For the same two screens and a 100 by 100 rectangle at (2500,100), dx is -4100 and
        // -2100 with dy 500 for both, so the second is nearer.
        if (dx * dx + dy * dy < best_distance)
        {
            best = &screens[i];
            best_distance = dx * dx + dy * dy;
        }
    }
    return best;
}

bool ZVDisplayGetMaxPixelScale(double &r_scale)
{
    const ZVDisplayInfo *screens = nullptr;
    uint32_t count = ZVDisplayGetScreens(screens, false);
    r_scale = 1.0;
    // The first screen's scale replaces the default even when smaller, so a single screen at 0.5
    // gives 0.5. The 1.0 stands only when no screens are listed, and the answer is true in that
    // case too.
    for (uint32_t i = 0; i < count; i++)
        if (i == 0 || screens[i].scale > r_scale)
            r_scale = screens[i].scale;
    return true;
}
