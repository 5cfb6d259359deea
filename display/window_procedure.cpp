// The window procedure of the window display: the platform's window events become calls of the
// window client (display/window_client.h), which reach the stack that owns the window. Input is
// delivered only while the running wait dispatches; otherwise it is kept in the saved input
// queue, in arrival order, and the next dispatching wait replays it, one event a pass. The
// queries a running script makes of the mouse and keyboard (the abort key, a click, flushing
// events) take in what the server has sent and look at that queue.
//
// The input state lives here: modifiers and buttons, the window that has the pointer since a
// press, the double-click state, the last key and character and the dead-key flag.
#include <cstdlib>
#include <cstring>
#include <glib.h>

#include "display/display_gtk.h"
#include "display/window_client.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/services.h"
#include "system/system.h"
#include "platform/window.h"
#include "script/handler_call.h"
#include "script/object_services.h"
#include "script/utilities.h"

uint16_t ZVDisplayWaitDepth = 0;
ZVStack *ZVDisplayClickStack = nullptr;
int16_t ZVDisplayClickX = 0, ZVDisplayClickY = 0;

namespace
{
// One running platform step: whether it may deliver input, and what happened.
struct WaitContext
{
    bool dispatch;
    bool aborted;
    bool inputhandled;
    bool eventhandled;
    bool fromplatform; // false while a saved event is replayed
};

// Outside any wait (the server's events taken in by a sync while a script runs) nothing is
// delivered: it is kept for the next wait that dispatches.
WaitContext s_default_context = {false, false, false, false, true};
WaitContext *s_context = &s_default_context;

struct SavedEvent
{
    ZVPlatformEvent event;
    SavedEvent *next;
};
SavedEvent *s_saved_first = nullptr;
SavedEvent *s_saved_last = nullptr;

// Input state.
uint32_t s_buttons = 0; // bit 0 left, 1 middle, 2 right
ZVPlatformWindow *s_capture = nullptr;
uint32_t s_captured_button = 0;
bool s_dragging = false;
uint32_t s_swallowed_release = 0; // a button whose release an engine drag took
bool s_pending_double = false;
bool s_double_ended = false;
uint32_t s_double_end_time = 0;
bool s_is_double_click = false;
uint32_t s_last_key = 0;
uint32_t s_last_char = 0;
bool s_dead_key = false;
bool s_active = false;
bool s_activity_check_pending = false;
bool s_mouse_known = false;
// While an event is delivered, the modifiers are those it came with (the keys may be up by the
// time a handler asks).
uint32_t s_delivering = 0;
uint32_t s_event_modifiers = 0;
int16_t s_mouse_x = 0, s_mouse_y = 0;

ZVGtkDisplay *Display() { return static_cast<ZVGtkDisplay *>(ZVDisplayCurrent); }

ZVStack *StackOf(ZVPlatformWindow *window)
{
    return static_cast<ZVStack *>(ZVPlatformWindowGetOwnerData(window));
}

ZVPoint Logical(int32_t x, int32_t y)
{
    ZVGtkDisplay *display = Display();
    ZVPoint point = {int16_t(x), int16_t(y)};
    return display != nullptr ? display->ScreenToLogicalPoint(point) : point;
}

uint32_t ButtonBit(uint32_t button) { return button == 1 ? 1u : button == 2 ? 2u : button == 3 ? 4u : 0u; }

bool IsSaved(ZVPlatformEventKind kind)
{
    // The wheel is not kept: a turn seen while a script runs is dropped. Expose only redraws.
    return kind != ZVPlatformEventKind::kScroll && kind != ZVPlatformEventKind::kExpose;
}

void Save(const ZVPlatformEvent &event)
{
    SavedEvent *node = nullptr;
    if (!ZVMemoryNew(node))
        return; // no memory: the event is dropped
    node->event = event;
    node->next = nullptr;
    if (s_saved_last != nullptr)
        s_saved_last->next = node;
    else
        s_saved_first = node;
    s_saved_last = node;
}

// Unlinks the node after previous (none: the first).
void Unlink(SavedEvent *previous, SavedEvent *node)
{
    if (previous != nullptr)
        previous->next = node->next;
    else
        s_saved_first = node->next;
    if (s_saved_last == node)
        s_saved_last = previous;
    ZVMemoryDelete(node);
}

// The first code point of UTF-8 text, 0 for none.
uint32_t FirstCodePoint(const char *text)
{
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(text);
    if (bytes[0] < 0x80)
        return bytes[0];
    int extra = bytes[0] >= 0xF0 ? 3 : bytes[0] >= 0xE0 ? 2 : 1;
    uint32_t code = bytes[0] & (0x3F >> extra);
    for (int i = 1; i <= extra; i++)
    {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0xFFFD;
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    return code;
}

ZVStringRef TextOf(const char *utf8)
{
    ZVStringRef text = nullptr;
    if (!ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(utf8), uint32_t(strlen(utf8)),
                                 kZVStringEncodingUTF8, false, text))
        return nullptr;
    return text;
}

ZVStringRef CharacterText(uint32_t code_point)
{
    char utf8[8] = {};
    if (code_point < 0x80)
        utf8[0] = char(code_point);
    else if (code_point < 0x800)
        utf8[0] = char(0xC0 | (code_point >> 6)), utf8[1] = char(0x80 | (code_point & 0x3F));
    else if (code_point < 0x10000)
        utf8[0] = char(0xE0 | (code_point >> 12)), utf8[1] = char(0x80 | ((code_point >> 6) & 0x3F)),
        utf8[2] = char(0x80 | (code_point & 0x3F));
    else
        utf8[0] = char(0xF0 | (code_point >> 18)), utf8[1] = char(0x80 | ((code_point >> 12) & 0x3F)),
        utf8[2] = char(0x80 | ((code_point >> 6) & 0x3F)), utf8[3] = char(0x80 | (code_point & 0x3F));
    return TextOf(utf8);
}

bool IsAbortKey(const ZVPlatformEvent &event)
{
    return event.kind == ZVPlatformEventKind::kKeyDown && (event.modifiers & kZVPlatformModifierControl) != 0 &&
           (event.keyval == '.' || event.keyval == 0xFF69 /* Cancel */ || event.keyval == 0xFF6B /* Break */);
}

// The abort key stops the running script when interrupts are allowed; else it is only noted.
bool AbortAllowed()
{
    return ZVAllowInterrupts &&
           (ZVDefaultStack == nullptr || !ZVTheWindowClient.Get().CantAbort(ZVDefaultStack));
}

void KeyDown(const ZVPlatformEvent &event, ZVWindowRef window)
{
    uint32_t key = event.keyval;
    // Control alone does nothing.
    if (key == 0xFFE3 || key == 0xFFE4)
        return;
    if (event.composing)
    {
        s_dead_key = true;
        return;
    }
    bool dead = s_dead_key;
    s_dead_key = false;
    if (IsAbortKey(event))
    {
        if (AbortAllowed())
            s_context->aborted = true;
        else
            ZVInterrupt = true;
    }
    if (event.text[0] != '\0')
    {
        // A key that types a character: the character's code, or the key's own for a control
        // character; code points above 255 carry bit 24.
        uint32_t code_point = FirstCodePoint(event.text);
        bool control = code_point < 0x20 || code_point == 0x7F;
        uint32_t code = control ? key : code_point > 255 ? (0x1000000 | code_point) : code_point;
        s_last_char = control ? 0 : code_point;
        s_last_key = key;
        ZVStringRef text = TextOf(event.text);
        if (text == nullptr)
            return;
        ZVTheWindowClient.Get().KeyDown(window, text, code);
        if (dead)
            ZVTheWindowClient.Get().KeyUp(window, text, code);
        ZVValueRelease(text);
        return;
    }
    s_last_key = key;
    s_last_char = 0;
    ZVStringRef empty = ZVValueRetain(ZVEmptyString);
    ZVTheWindowClient.Get().KeyDown(window, empty, key);
    // A held key repeats as presses; each repetition is a full press and release.
    if (event.repeat || dead)
        ZVTheWindowClient.Get().KeyUp(window, empty, key);
    ZVValueRelease(empty);
}

void KeyUp(const ZVPlatformEvent &event, ZVWindowRef window)
{
    if (s_dead_key)
        return;
    uint32_t key = event.keyval;
    ZVStringRef text = nullptr;
    if (key == s_last_key && s_last_char != 0)
        text = CharacterText(s_last_char);
    else
    {
        text = ZVValueRetain(ZVEmptyString);
        s_last_key = key;
    }
    if (text == nullptr)
        return;
    ZVTheWindowClient.Get().KeyUp(window, text, key);
    ZVValueRelease(text);
}

void ButtonDown(const ZVPlatformEvent &event, ZVWindowRef window, ZVStack *stack)
{
    s_swallowed_release = 0;
    ZVGtkDisplay *display = Display();
    bool grabbed = display != nullptr && display->pointergrabbed;
    if (s_context->fromplatform && !grabbed)
    {
        s_capture = event.window;
        s_captured_button = event.button;
    }
    s_buttons |= ButtonBit(event.button);
    if (event.kind == ZVPlatformEventKind::kButtonDoubleDown)
        s_pending_double = true;
    if (s_pending_double)
    {
        ZVTheWindowClient.Get().DoubleDown(window, uint16_t(event.button));
        return;
    }
    ZVPoint point = Logical(event.x, event.y);
    s_is_double_click = s_double_ended && event.time - s_double_end_time < ZVDoubleClickInterval &&
                        abs(point.x - ZVDisplayClickX) < ZVDoubleClickDelta &&
                        abs(point.y - ZVDisplayClickY) < ZVDoubleClickDelta;
    s_double_ended = false;
    ZVDisplayClickStack = stack;
    ZVDisplayClickX = point.x;
    ZVDisplayClickY = point.y;
    s_dragging = false;
    ZVTheWindowClient.Get().MouseMove(window, point);
    // A press on a stack's window outside an engine drag starts the drag state afresh.
    ZVStack *owner = StackOf(ZVDisplayPlatformWindow(window));
    if (owner != nullptr && ZVTheWindowClient.Get().StackWindow(owner) == window)
        ZVTheWindowInputClient.Get().Press();
    ZVTheWindowClient.Get().MouseDown(window, uint16_t(event.button));
}

void ButtonUp(const ZVPlatformEvent &event, ZVWindowRef window)
{
    if (s_swallowed_release != 0 && event.button == s_swallowed_release)
    {
        s_swallowed_release = 0;
        return;
    }
    ZVGtkDisplay *display = Display();
    if (s_context->fromplatform && (display == nullptr || !display->pointergrabbed))
        s_capture = nullptr;
    s_captured_button = 0;
    s_buttons &= ~ButtonBit(event.button);
    if (s_pending_double)
    {
        s_double_ended = true;
        s_double_end_time = event.time;
        s_pending_double = false;
        ZVTheWindowClient.Get().DoubleUp(window, uint16_t(event.button));
        return;
    }
    ZVTheWindowClient.Get().MouseUp(window, uint16_t(event.button));
}

void Motion(const ZVPlatformEvent &event, ZVWindowRef window, ZVStack *stack)
{
    ZVPoint point = Logical(event.x, event.y);
    if (s_mouse_known && point.x == s_mouse_x && point.y == s_mouse_y && ZVMouseStack == stack)
        return;
    s_mouse_known = true;
    s_mouse_x = point.x;
    s_mouse_y = point.y;
    ZVStack *previous = ZVMouseStack;
    if (previous != nullptr && previous != stack && s_capture == nullptr)
        ZVTheWindowClient.Get().StackMouseLeave(previous);
    if (s_capture == nullptr || s_capture == event.window)
        ZVMouseStack = stack;
    ZVTheWindowClient.Get().MouseMove(window, point);
    if (s_buttons != 0 && s_capture != nullptr && !s_dragging &&
        (abs(point.x - ZVDisplayClickX) >= ZVDragDelta || abs(point.y - ZVDisplayClickY) >= ZVDragDelta))
    {
        s_dragging = true;
        ZVTheWindowInputClient.Get().DragStart(window);
    }
}

// The wheel is a key for the stack under the mouse.
void Scroll(const ZVPlatformEvent &event)
{
    ZVStack *stack = ZVMouseStack;
    if (stack == nullptr)
        return;
    uint32_t code = event.scroll_y != 0 ? (event.scroll_y > 0 ? 0xFF1C : 0xFF1D) : (event.scroll_x < 0 ? 0xFF1E : 0xFF1F);
    ZVTheWindowClient.Get().Scroll(stack, code);
}

// The application is active while one of its windows has the focus: "resume" when it becomes
// active, "suspend" when the focus has gone to no window of it. A focus that moves between two
// of its windows goes out of one before it comes into the other, so going inactive is decided
// once the events in between are in.
void SendActivation(bool active)
{
    if (active == s_active)
        return;
    s_active = active;
    ZVGtkDisplay *display = Display();
    if (display != nullptr && display->taskbarhidden)
        ZVDisplayClearScreens();
    if (display != nullptr)
        ZVDisplayBackdropActivation(display, active);
    ZVTheWindowClient.Get().NotifyDefaultCard(active ? "resume" : "suspend", nullptr, 0);
}

// The screens are read again; when they changed, the backdrop follows the first one and the
// default stack's current card gets "desktopChanged".
void ScreensChanged()
{
    bool changed = false;
    ZVDisplayScreensChanged(changed);
    if (!changed)
        return;
    if (ZVGtkDisplay *display = Display())
        ZVDisplayBackdropFollowScreens(display);
    ZVTheWindowClient.Get().NotifyDefaultCard("desktopChanged", nullptr, 0);
}

gboolean CheckActivity(gpointer)
{
    s_activity_check_pending = false;
    if (!ZVPlatformWindowSystemHasFocus())
        SendActivation(false);
    return G_SOURCE_REMOVE;
}

void DeliverTo(const ZVPlatformEvent &event, ZVWindowRef window, ZVStack *stack);

void Deliver(const ZVPlatformEvent &event)
{
    if (event.kind == ZVPlatformEventKind::kScreensChanged)
    {
        if (!s_context->dispatch)
            Save(event);
        else
            ScreensChanged();
        return;
    }
    ZVStack *stack = StackOf(event.window);
    if (stack == nullptr && ZVDisplayIsBackdrop(event.window))
    {
        // A click on the backdrop while a script runs waits for it like any other.
        if (s_context->dispatch)
            ZVDisplayBackdropEvent(event);
        else if (IsSaved(event.kind))
            Save(event);
        return;
    }
    ZVWindowRef window = stack != nullptr ? ZVTheWindowClient.Get().StackWindow(stack) : nullptr;
    if (window == nullptr)
        return;
    if (!s_context->dispatch && IsSaved(event.kind))
    {
        Save(event);
        return;
    }
    if (!s_context->dispatch)
        return;
    s_context->eventhandled = true;
    s_delivering++;
    uint32_t outer_modifiers = s_event_modifiers;
    s_event_modifiers = event.modifiers;
    DeliverTo(event, window, stack);
    s_event_modifiers = outer_modifiers;
    s_delivering--;
}

void DeliverTo(const ZVPlatformEvent &event, ZVWindowRef window, ZVStack *stack)
{
    switch (event.kind)
    {
    case ZVPlatformEventKind::kKeyDown:
        s_context->inputhandled = true;
        KeyDown(event, window);
        break;
    case ZVPlatformEventKind::kKeyUp:
        s_context->inputhandled = true;
        KeyUp(event, window);
        break;
    case ZVPlatformEventKind::kButtonDown:
    case ZVPlatformEventKind::kButtonDoubleDown:
        s_context->inputhandled = true;
        ButtonDown(event, window, stack);
        break;
    case ZVPlatformEventKind::kButtonUp:
        s_context->inputhandled = true;
        ButtonUp(event, window);
        break;
    case ZVPlatformEventKind::kMotion:
        Motion(event, window, stack);
        break;
    case ZVPlatformEventKind::kComposition:
        s_context->inputhandled = true;
        if (ZVStringRef text = TextOf(event.composition))
        {
            ZVTheWindowInputClient.Get().Composition(window, text, event.composition_cursor);
            ZVValueRelease(text);
        }
        break;
    case ZVPlatformEventKind::kEnter:
        if (ZVMouseStack != stack)
        {
            if (ZVMouseStack != nullptr)
                ZVTheWindowClient.Get().StackMouseLeave(ZVMouseStack);
            ZVMouseStack = stack;
            ZVTheWindowClient.Get().MouseEnter(window);
        }
        break;
    case ZVPlatformEventKind::kLeave:
        if (ZVMouseStack == stack && s_capture == nullptr)
        {
            s_mouse_known = false;
            ZVTheWindowClient.Get().MouseLeave(window);
            ZVMouseStack = nullptr;
        }
        break;
    case ZVPlatformEventKind::kScroll:
        Scroll(event);
        break;
    case ZVPlatformEventKind::kFocusIn:
        SendActivation(true);
        ZVTheWindowClient.Get().FocusIn(window);
        break;
    case ZVPlatformEventKind::kFocusOut:
        ZVTheWindowClient.Get().FocusOut(window);
        if (!s_activity_check_pending)
        {
            s_activity_check_pending = true;
            g_idle_add(CheckActivity, nullptr);
        }
        break;
    case ZVPlatformEventKind::kCloseRequest:
        ZVTheWindowClient.Get().CloseRequest(window);
        break;
    case ZVPlatformEventKind::kConfigure:
        ZVTheWindowClient.Get().Configure(window);
        break;
    case ZVPlatformEventKind::kIconified:
        ZVTheWindowClient.Get().Iconify(window, true);
        break;
    case ZVPlatformEventKind::kDeiconified:
        ZVTheWindowClient.Get().Iconify(window, false);
        break;
    case ZVPlatformEventKind::kExpose:
    {
        // What the server shows again (all of it when the window first maps) is drawn again.
        ZVRectangle area = {int16_t(event.rect.x), int16_t(event.rect.y), uint16_t(event.rect.width),
                            uint16_t(event.rect.height)};
        ZVTheWindowClient.Get().Expose(stack, area);
        break;
    }
    case ZVPlatformEventKind::kScreensChanged:
        break;
    }
}

// Takes what the server has sent into the saved queue (a step that does not dispatch).
void TakeInWaitingEvents()
{
    WaitContext context = {false, false, false, false, true};
    WaitContext *saved = s_context;
    s_context = &context;
    ZVPlatformWindowPumpEvents();
    s_context = saved;
}

bool ReplayOneSaved()
{
    SavedEvent *node = s_saved_first;
    if (node == nullptr)
        return false;
    ZVPlatformEvent event = node->event;
    Unlink(nullptr, node);
    bool was = s_context->fromplatform;
    s_context->fromplatform = false;
    Deliver(event);
    s_context->fromplatform = was;
    return true;
}

bool IsPress(const ZVPlatformEvent &event, uint16_t button)
{
    return (event.kind == ZVPlatformEventKind::kButtonDown || event.kind == ZVPlatformEventKind::kButtonDoubleDown) &&
           (button == 0 || event.button == button);
}
} // namespace

void ZVDisplayWindowProcedure(const ZVPlatformEvent &event) { Deliver(event); }

void ZVGtkDisplayEvents::WindowEvent(const ZVPlatformEvent &event)
{
    if (!ZVDisplayDragTakesEvent(event))
        Deliver(event);
}

void ZVDisplayForgetPlatformWindow(ZVPlatformWindow *window)
{
    SavedEvent *previous = nullptr;
    for (SavedEvent *node = s_saved_first; node != nullptr;)
    {
        SavedEvent *next = node->next;
        if (node->event.window == window)
            Unlink(previous, node);
        else
            previous = node;
        node = next;
    }
    if (s_capture == window)
        s_capture = nullptr;
}

void ZVDisplayFreeSavedInput()
{
    while (s_saved_first != nullptr)
        Unlink(nullptr, s_saved_first);
}

uint32_t ZVDisplaySavedInputCount()
{
    uint32_t count = 0;
    for (SavedEvent *node = s_saved_first; node != nullptr; node = node->next)
        count++;
    return count;
}

// While the display waits for another program, what arrives is kept as outside any wait.
void ZVDisplayHoldInput(bool hold)
{
    static WaitContext *s_held = nullptr;
    static uint32_t s_holds = 0;
    if (hold && s_holds++ == 0)
    {
        s_held = s_context;
        s_context = &s_default_context;
    }
    else if (!hold && s_holds > 0 && --s_holds == 0)
        s_context = s_held;
}

namespace
{
// The wait's part of the passes: the saved input, and what the events of this wait did.
class WaitInput final : public ZVDisplayWaitInput
{
public:
    explicit WaitInput(const WaitContext &wait) : context(wait) {}
    bool ReplayOne() override { return ReplayOneSaved(); }
    bool Handled() override { return context.eventhandled; }
    bool Aborted() override { return context.aborted; }

private:
    const WaitContext &context;
};
} // namespace

bool ZVGtkDisplay::Wait(double seconds, bool dispatch, bool any_event)
{
    ZVDisplayWaitDepth++;
    WaitContext context = {dispatch, false, false, false, true};
    WaitContext *saved = s_context;
    s_context = &context;
    WaitInput input(context);
    bool aborted = ZVDisplayWaitPasses(seconds, dispatch, any_event, &input);
    s_context = saved;
    ZVDisplayWaitDepth--;
    return aborted;
}

bool ZVGtkDisplay::CheckAbortKey()
{
    if (ZVExecAbort)
        return true;
    // Read before it is taken: a loop checks every iteration, and between two ticks of the
    // timer the flag is clear, so the usual check writes nothing.
    if (ZVAbortKeyCheckFlag.load(std::memory_order_relaxed) == 0 || ZVAbortKeyCheckFlag.exchange(0) == 0)
        return false;
    TakeInWaitingEvents();
    bool found = false;
    SavedEvent *previous = nullptr;
    for (SavedEvent *node = s_saved_first; node != nullptr;)
    {
        SavedEvent *next = node->next;
        if (IsAbortKey(node->event))
        {
            found = true;
            Unlink(previous, node);
        }
        else
            previous = node;
        node = next;
    }
    if (!found)
        return false;
    if (AbortAllowed())
        return true;
    ZVInterrupt = true;
    return false;
}

bool ZVGtkDisplay::GetMouseClick(uint16_t button, bool &r_aborted)
{
    r_aborted = false;
    TakeInWaitingEvents();
    SavedEvent *press_previous = nullptr, *press = nullptr;
    for (SavedEvent *node = s_saved_first, *previous = nullptr; node != nullptr; previous = node, node = node->next)
        if (IsPress(node->event, button) && StackOf(node->event.window) != nullptr)
        {
            press = node;
            press_previous = previous;
            break;
        }
    if (press == nullptr)
        return false;
    uint32_t pressed = press->event.button;
    s_buttons |= ButtonBit(pressed);
    SavedEvent *release_previous = press, *release = nullptr;
    for (SavedEvent *node = press->next; node != nullptr; release_previous = node, node = node->next)
        if (node->event.kind == ZVPlatformEventKind::kButtonUp && node->event.button == pressed)
        {
            release = node;
            break;
        }
    if (release == nullptr)
        return false;
    s_buttons &= ~ButtonBit(pressed);
    ZVPoint point = Logical(release->event.x, release->event.y);
    ZVDisplayClickStack = StackOf(release->event.window);
    ZVDisplayClickX = point.x;
    ZVDisplayClickY = point.y;
    Unlink(release_previous, release);
    Unlink(press_previous, press);
    return true;
}

void ZVGtkDisplay::FlushEvents(uint32_t kind)
{
    TakeInWaitingEvents();
    auto matches = [kind](const ZVPlatformEvent &event) {
        switch (kind)
        {
        case 0:
            return true;
        case 1:
            return event.kind == ZVPlatformEventKind::kButtonDown || event.kind == ZVPlatformEventKind::kButtonDoubleDown;
        case 2:
            return event.kind == ZVPlatformEventKind::kButtonUp;
        case 3:
            return event.kind == ZVPlatformEventKind::kKeyDown;
        case 4:
            return event.kind == ZVPlatformEventKind::kKeyUp;
        default:
            return false;
        }
    };
    SavedEvent *previous = nullptr;
    for (SavedEvent *node = s_saved_first; node != nullptr;)
    {
        SavedEvent *next = node->next;
        if (matches(node->event))
            Unlink(previous, node);
        else
            previous = node;
        node = next;
    }
}

bool ZVGtkDisplay::IsDoubleClick() { return s_is_double_click; }

void ZVDisplayTakeSavedInput(std::vector<ZVPlatformEvent> &r_events)
{
    while (SavedEvent *node = s_saved_first)
    {
        r_events.push_back(node->event);
        Unlink(nullptr, node);
    }
}

void ZVDisplayEndPress(uint32_t button, bool release_pending)
{
    s_swallowed_release = release_pending ? button : 0;
    s_buttons &= ~ButtonBit(button);
    if (s_buttons == 0)
        s_capture = nullptr;
    s_captured_button = 0;
    s_dragging = false;
    s_pending_double = false;
}

bool ZVDisplayEventModifiers(uint16_t &r_modifiers)
{
    if (s_delivering == 0)
        return false;
    r_modifiers = uint16_t(s_event_modifiers);
    return true;
}

bool ZVGtkDisplay::IsButtonHeld(uint16_t button)
{
    return button == 0 ? s_buttons != 0 : (s_buttons & ButtonBit(button)) != 0;
}

void ZVGtkDisplay::ClearIME(ZVWindowRef window) { ZVPlatformWindowResetInputMethod(ZVDisplayPlatformWindow(window)); }
