// The window display's drag of the engine's own data. The drag leaves through the window
// system's drag: it takes the pointer, goes over every program's windows (the engine's own as
// drop targets, whose drop client below reaches the dispatcher), serves the data when a target
// asks, and shows the drag image; the display waits in its loop until it ends, keeping windows
// drawn and timed messages running while input goes to the drag alone.
//
// Where the button was let go before the window system's drag could take the pointer, the
// engine ends the drag itself: it follows the held pointer's screen position over its own
// windows, telling the dispatcher as it enters, moves over and leaves each one, and the release
// drops on the window under it; Escape ends the drag with no action.
//
// A drag from another program over a stack window comes through the platform's drop client
// to the dispatcher, with a pasteboard that names the kinds the drag offers and reads them only
// when the drop asks, while the drop is handled.
#include "display/display_gtk.h"

#include <new>
#include <string>
#include <vector>

#include "display/window_client.h"
#include "display/transfer_data.h"
#include "foundation/foundation.h"
#include "platform/clipboard.h"
#include "platform/window.h"

namespace
{
constexpr uint32_t kEscape = 0xFF1B;
constexpr uint32_t kAllowedMask = 1 | 2 | 4;

struct DragLoop
{
    ZVPasteboard *pasteboard;
    ZVStack *over; // the stack whose window the drag is over
    bool done;
    bool released; // the release came to the drag
    uint32_t action;
    int32_t x, y; // where the drag was last seen, with the modifiers
    uint32_t modifiers;
};
DragLoop *s_loop = nullptr;

// Which of the drag's two loops has the input: the window system's drag (the engine's windows
// take none of their own) or the engine's own, which follows the pointer.
enum class DragPhase
{
    kNone,
    kQuiet,
    kFollow,
};
DragPhase s_phase = DragPhase::kNone;

ZVGtkDisplay *Display() { return static_cast<ZVGtkDisplay *>(ZVDisplayCurrent); }

ZVWindowRef WindowOf(ZVStack *stack) { return ZVTheWindowClient.Get().StackWindow(stack); }

void Leave(DragLoop &loop)
{
    if (loop.over != nullptr && WindowOf(loop.over) != nullptr)
        ZVTheWindowInputClient.Get().DragLeave(WindowOf(loop.over));
    loop.over = nullptr;
}

// The drag is at the screen point (device pixels) with the modifiers.
void Follow(DragLoop &loop, int32_t x, int32_t y, uint32_t modifiers)
{
    loop.x = x;
    loop.y = y;
    loop.modifiers = modifiers;
    ZVPlatformWindow *under = ZVPlatformWindowAtPoint(x, y);
    ZVStack *stack = under != nullptr ? static_cast<ZVStack *>(ZVPlatformWindowGetOwnerData(under)) : nullptr;
    if (stack != nullptr && (WindowOf(stack) == nullptr || ZVDisplayPlatformWindow(WindowOf(stack)) != under))
        stack = nullptr;
    if (stack != loop.over)
    {
        Leave(loop);
        if (stack != nullptr)
            ZVTheWindowInputClient.Get().DragEnter(WindowOf(stack), loop.pasteboard);
        loop.over = stack;
    }
    ZVPlatformRect rect;
    if (stack == nullptr || !ZVPlatformWindowGetRect(under, rect))
        return;
    ZVPoint inside = {int16_t(x - rect.x), int16_t(y - rect.y)};
    ZVGtkDisplay *display = Display();
    if (display != nullptr)
        inside = display->ScreenToLogicalPoint(inside);
    ZVTheWindowInputClient.Get().DragMove(WindowOf(stack), inside, uint16_t(modifiers & 7));
}

void Drop(DragLoop &loop)
{
    ZVWindowRef over = loop.over != nullptr ? WindowOf(loop.over) : nullptr;
    loop.action = over != nullptr ? ZVTheWindowInputClient.Get().Drop(over) : 0;
    loop.over = nullptr;
    loop.done = true;
}

// Input goes to the drag; what keeps the windows up to date goes on to the window procedure
// (false). Once the drag is done, nothing more goes anywhere.
bool DragEvent(const ZVPlatformEvent &event)
{
    DragLoop *loop = s_loop;
    if (loop == nullptr || loop->done)
        return true;
    switch (event.kind)
    {
    case ZVPlatformEventKind::kMotion:
        Follow(*loop, event.root_x, event.root_y, event.modifiers);
        return true;
    case ZVPlatformEventKind::kButtonUp:
        if (event.button != 1)
            return true;
        Follow(*loop, event.root_x, event.root_y, event.modifiers);
        loop->released = true;
        Drop(*loop);
        return true;
    case ZVPlatformEventKind::kKeyDown:
        if (event.keyval == kEscape)
        {
            Leave(*loop);
            loop->action = 0;
            loop->done = true;
        }
        return true;
    case ZVPlatformEventKind::kButtonDown:
    case ZVPlatformEventKind::kButtonDoubleDown:
    case ZVPlatformEventKind::kKeyUp:
    case ZVPlatformEventKind::kEnter:
    case ZVPlatformEventKind::kLeave:
    case ZVPlatformEventKind::kScroll:
        return true;
    default:
        return false;
    }
}
// ---- Drops from other programs ----------------------------------------------------------------

// The data of another program's drag: its kinds from the targets, read at the first fetch.
class DropPasteboard : public ZVPasteboard
{
public:
    explicit DropPasteboard(const std::vector<std::string> &offered) : targets(offered)
    {
        ZVGtkTransferTypesOfTargets(targets, types);
    }
    bool Query(const ZVTransferType *&r_types, uint32_t &r_count) override
    {
        if (read != nullptr)
            return read->Query(r_types, r_count);
        r_types = types.data();
        r_count = uint32_t(types.size());
        return true;
    }
    bool Fetch(ZVTransferType type, ZVValueRef &r_value) override
    {
        // Only the drop can read the data; what it read serves the rest of the drop.
        if (read == nullptr)
            read = ZVGtkReadTransfer(ZVPlatformTransferSource::kDrop, targets);
        return read != nullptr && read->Fetch(type, r_value);
    }

protected:
    ~DropPasteboard() override
    {
        if (read != nullptr)
            read->Release();
    }

private:
    std::vector<std::string> targets;
    std::vector<ZVTransferType> types;
    ZVPasteboard *read = nullptr;
};

ZVWindowRef StackWindowOf(ZVPlatformWindow *window)
{
    ZVStack *stack = window != nullptr ? static_cast<ZVStack *>(ZVPlatformWindowGetOwnerData(window)) : nullptr;
    ZVWindowRef record = stack != nullptr ? WindowOf(stack) : nullptr;
    return record != nullptr && ZVDisplayPlatformWindow(record) == window ? record : nullptr;
}

ZVPoint LogicalPoint(int32_t x, int32_t y)
{
    ZVPoint point = {int16_t(x), int16_t(y)};
    ZVGtkDisplay *display = Display();
    return display != nullptr ? display->ScreenToLogicalPoint(point) : point;
}
} // namespace

void ZVGtkDisplayDrops::DragEnter(ZVPlatformWindow *window, const std::vector<std::string> &targets)
{
    ZVWindowRef record = StackWindowOf(window);
    DropPasteboard *pasteboard = record != nullptr ? new (std::nothrow) DropPasteboard(targets) : nullptr;
    if (pasteboard == nullptr)
        return;
    ZVTheWindowInputClient.Get().DragEnter(record, pasteboard);
    pasteboard->Release();
}

uint32_t ZVGtkDisplayDrops::DragMove(ZVPlatformWindow *window, int32_t x, int32_t y, uint32_t modifiers)
{
    ZVWindowRef record = StackWindowOf(window);
    if (record == nullptr)
        return 0;
    return ZVTheWindowInputClient.Get().DragMove(record, LogicalPoint(x, y), uint16_t(modifiers & 7));
}

void ZVGtkDisplayDrops::DragLeave(ZVPlatformWindow *window)
{
    ZVWindowRef record = StackWindowOf(window);
    if (record != nullptr)
        ZVTheWindowInputClient.Get().DragLeave(record);
}

uint32_t ZVGtkDisplayDrops::Drop(ZVPlatformWindow *window, int32_t x, int32_t y, uint32_t modifiers)
{
    ZVWindowRef record = StackWindowOf(window);
    if (record == nullptr)
        return 0;
    ZVTheWindowInputClient.Get().DragMove(record, LogicalPoint(x, y), uint16_t(modifiers & 7));
    return ZVTheWindowInputClient.Get().Drop(record);
}

void ZVDisplayRegisterDropTarget(ZVWindowRef window) { ZVPlatformWindowAcceptDrops(ZVDisplayPlatformWindow(window)); }

namespace
{
// Whether the saved input already ends the drag (a release of the button or Escape).
bool EndsDrag(const std::vector<ZVPlatformEvent> &events)
{
    for (const ZVPlatformEvent &event : events)
        if ((event.kind == ZVPlatformEventKind::kButtonUp && event.button == 1) ||
            (event.kind == ZVPlatformEventKind::kKeyDown && event.keyval == kEscape))
            return true;
    return false;
}

// While the window system's drag runs, the engine's windows take no input of their own.
bool QuietEvent(const ZVPlatformEvent &event)
{
    switch (event.kind)
    {
    case ZVPlatformEventKind::kMotion:
    case ZVPlatformEventKind::kButtonUp:
    case ZVPlatformEventKind::kButtonDown:
    case ZVPlatformEventKind::kButtonDoubleDown:
    case ZVPlatformEventKind::kKeyDown:
    case ZVPlatformEventKind::kKeyUp:
    case ZVPlatformEventKind::kEnter:
    case ZVPlatformEventKind::kLeave:
    case ZVPlatformEventKind::kScroll:
        return true;
    default:
        return false;
    }
}
} // namespace

bool ZVDisplayDragTakesEvent(const ZVPlatformEvent &event)
{
    switch (s_phase)
    {
    case DragPhase::kQuiet:
        return QuietEvent(event);
    case DragPhase::kFollow:
        return DragEvent(event);
    case DragPhase::kNone:
        break;
    }
    return false;
}

uint32_t ZVGtkDisplay::PerformDragDrop(ZVWindowRef window, void *pasteboard, uint32_t allowed, void *image,
                                       ZVPoint *offset)
{
    if (s_loop != nullptr || pasteboard == nullptr || (allowed & kAllowedMask) == 0 ||
        ZVDisplayPlatformWindow(window) == nullptr)
        return 0;
    DragLoop loop = {};
    loop.pasteboard = static_cast<ZVPasteboard *>(pasteboard);
    s_loop = &loop;
    int32_t x = 0, y = 0;
    uint32_t held_keys = 0, buttons = 0;
    if (ZVPlatformPointerQuery(x, y, loop.modifiers, buttons))
    {
        loop.x = x;
        loop.y = y;
    }
    // Input that came while a script ran waits in the display's queue: it is the drag's now,
    // held until it is clear which loop runs the drag.
    std::vector<ZVPlatformEvent> early;
    ZVDisplayTakeSavedInput(early);
    // The window system's drag takes the pointer and goes over every program's windows, the
    // engine's own as drop targets too; a drag the saved input already ended, or that finds
    // the button let go, ends in the engine.
    if (!EndsDrag(early) && (buttons & 1) != 0)
    {
        s_phase = DragPhase::kQuiet;
        // The image, if it reads, shows under the pointer at the offset; one that does not is
        // left out and the drag goes on without it.
        std::string file;
        ZVDataRef data = nullptr;
        if (image != nullptr && ZVTheWindowInputClient.Get().DragImage(image, data))
            file.assign(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
        ZVValueRelease(data);
        ZVPoint hot_spot = offset != nullptr ? *offset : ZVPoint{0, 0};
        if (ZVGtkDragBegin(ZVDisplayPlatformWindow(window), loop.pasteboard, allowed & kAllowedMask, file, hot_spot))
        {
            // Every pass looks at the event loop (a wait for any event may not, while timed
            // messages keep coming): the drag's input comes only from there.
            while (ZVPlatformDragRunning())
                Wait(0.01, true, false);
            loop.action = ZVPlatformDragFinish();
            loop.done = true;
            // A drag called off with the button held leaves its release to come.
            loop.released = !ZVPlatformPointerQuery(x, y, held_keys, buttons) || (buttons & 1) == 0;
        }
    }
    s_phase = DragPhase::kFollow;
    for (const ZVPlatformEvent &event : early)
        if (!DragEvent(event))
            ZVDisplayWindowProcedure(event);
    while (!loop.done)
    {
        Wait(0.01, true, true);
        // The server may have the button up before its release reaches the engine (the event
        // that started the drag is still being handled): the drag ends where it was last seen.
        if (!loop.done && ZVPlatformPointerQuery(x, y, held_keys, buttons) && (buttons & 1) == 0)
        {
            Follow(loop, loop.x, loop.y, loop.modifiers);
            Drop(loop);
        }
    }
    s_phase = DragPhase::kNone;
    s_loop = nullptr;
    // The release belongs to the drag: the press is over, and a release still to come is dropped.
    ZVDisplayEndPress(1, !loop.released);
    return loop.action;
}
