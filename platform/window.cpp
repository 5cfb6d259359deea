// The window layer over GTK 3. Every window is a GtkWindow with one drawing area as its content;
// its GDK window is realized at once so that it has an X id and its type, owner and decorations
// go to the server before it is first shown. Positions use static gravity: the position given
// is that of the content area, whatever frame a window manager adds.
#include "platform/window.h"

#include "platform/clipboard.h"
#include "platform/event_loop.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

struct ZVPlatformWindow
{
    GtkWidget *widget;
    GtkWidget *content;
    void *data;
    ZVPlatformRect rect;
    bool resizable;
    cairo_region_t *shape; // none: no shape
    GtkIMContext *im;
    cairo_surface_t *pixels; // the content as last composited; none until first locked
    bool paint_pending;      // composited pixels wait for the window to draw them
};

namespace
{
bool s_open = false;

GdkWindowTypeHint TypeHint(ZVPlatformWindowKind kind)
{
    switch (kind)
    {
    case ZVPlatformWindowKind::kNormal:
        return GDK_WINDOW_TYPE_HINT_NORMAL;
    case ZVPlatformWindowKind::kDialog:
        return GDK_WINDOW_TYPE_HINT_DIALOG;
    case ZVPlatformWindowKind::kUtility:
        return GDK_WINDOW_TYPE_HINT_UTILITY;
    case ZVPlatformWindowKind::kPopupMenu:
        return GDK_WINDOW_TYPE_HINT_POPUP_MENU;
    case ZVPlatformWindowKind::kDropdownMenu:
        return GDK_WINDOW_TYPE_HINT_DROPDOWN_MENU;
    case ZVPlatformWindowKind::kCombo:
        return GDK_WINDOW_TYPE_HINT_COMBO;
    case ZVPlatformWindowKind::kTooltip:
        return GDK_WINDOW_TYPE_HINT_TOOLTIP;
    case ZVPlatformWindowKind::kDesktop:
        return GDK_WINDOW_TYPE_HINT_DESKTOP;
    }
    return GDK_WINDOW_TYPE_HINT_NORMAL;
}

bool IsPopup(ZVPlatformWindowKind kind)
{
    return kind == ZVPlatformWindowKind::kPopupMenu || kind == ZVPlatformWindowKind::kDropdownMenu ||
           kind == ZVPlatformWindowKind::kCombo || kind == ZVPlatformWindowKind::kTooltip;
}

// GTK may put its own shape back when it lays the window out; the stack's shape wins.
// The shape goes to the server directly: GDK keeps a shape of its own for the window and may
// send that one (or none) when it lays the window out.
void ReapplyShape(ZVPlatformWindow *window)
{
    GdkWindow *gdk = gtk_widget_get_window(window->widget);
    if (gdk == nullptr)
        return;
    Display *x = gdk_x11_display_get_xdisplay(gdk_window_get_display(gdk));
    if (window->shape == nullptr)
    {
        XShapeCombineMask(x, GDK_WINDOW_XID(gdk), ShapeBounding, 0, 0, None, ShapeSet);
        return;
    }
    int count = cairo_region_num_rectangles(window->shape);
    XRectangle *rects = new (std::nothrow) XRectangle[count > 0 ? count : 1];
    if (rects == nullptr)
        return;
    for (int i = 0; i < count; i++)
    {
        cairo_rectangle_int_t rect;
        cairo_region_get_rectangle(window->shape, i, &rect);
        rects[i] = {short(rect.x), short(rect.y), (unsigned short)(rect.width), (unsigned short)(rect.height)};
    }
    XShapeCombineRectangles(x, GDK_WINDOW_XID(gdk), ShapeBounding, 0, 0, rects, count, ShapeSet, YXBanded);
    delete[] rects;
}
void ShapeAfterAllocate(GtkWidget *, GdkRectangle *, gpointer data) { ReapplyShape(static_cast<ZVPlatformWindow *>(data)); }
gboolean ShapeAfterEvent(GtkWidget *, GdkEvent *, gpointer data)
{
    ReapplyShape(static_cast<ZVPlatformWindow *>(data));
    return FALSE;
}

// The window manager may not close the window itself: the engine decides (closeStackRequest).
gboolean RefuseDelete(GtkWidget *, GdkEvent *, gpointer) { return TRUE; }

void ApplySize(ZVPlatformWindow *window, int32_t width, int32_t height)
{
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    // A window that cannot be resized takes its content's requested size.
    if (!window->resizable)
        gtk_widget_set_size_request(window->content, width, height);
    gtk_window_resize(GTK_WINDOW(window->widget), width, height);
}

// ---- Events -----------------------------------------------------------------------------------------

// The events go to the event client.
bool s_delivering = false;

// What the input method committed during the filtering of one key press.
char s_commit[16];
bool s_committed = false;

// The keys that are down, so a press of one of them is known as a repeat.
constexpr int kKeysDownMax = 32;
uint32_t s_keys_down[kKeysDownMax];
int s_keys_down_count = 0;

// The last press, for telling double presses.
struct LastPress
{
    ZVPlatformWindow *window;
    uint32_t button, time;
    int32_t x, y;
    bool was_double;
    bool valid;
} s_last_press = {};

void CommitText(GtkIMContext *, const char *text, gpointer)
{
    size_t length = strlen(text);
    if (length >= sizeof s_commit)
        length = sizeof s_commit - 1;
    // Never cut a character in two.
    while (length > 0 && (uint8_t(text[length]) & 0xC0) == 0x80)
        length--;
    memcpy(s_commit, text, length);
    s_commit[length] = '\0';
    s_committed = true;
}

// The input method's composed text, as the window's event; an empty text ends it.
void PreeditChanged(GtkIMContext *im, gpointer data)
{
    if (!s_delivering)
        return;
    ZVPlatformEvent out = {};
    out.kind = ZVPlatformEventKind::kComposition;
    out.window = static_cast<ZVPlatformWindow *>(data);
    out.time = GDK_CURRENT_TIME;
    gchar *text = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(im, &text, nullptr, &cursor);
    size_t length = text != nullptr ? strlen(text) : 0;
    if (length >= sizeof out.composition)
        length = sizeof out.composition - 1;
    while (length > 0 && (uint8_t(text[length]) & 0xC0) == 0x80)
        length--;
    if (length > 0)
        memcpy(out.composition, text, length);
    out.composition[length] = '\0';
    // The cursor counts characters; the engine counts UTF-16 units. (GLib's stepping macro reads a
    // table of GLib's data, which a library opened when first called cannot give.)
    int32_t units = 0;
    for (const gchar *at = out.composition; *at != '\0' && cursor > 0;
         at = g_utf8_find_next_char(at, nullptr), cursor--)
        units += g_utf8_get_char(at) > 0xFFFF ? 2 : 1;
    out.composition_cursor = units;
    g_free(text);
    ZVThePlatformEventClient.Get().WindowEvent(out);
}

ZVPlatformWindow *WindowOfEvent(GdkEvent *event)
{
    GdkWindow *gdk = event->any.window;
    if (gdk == nullptr)
        return nullptr;
    GdkWindow *top = gdk_window_get_toplevel(gdk);
    gpointer widget = nullptr;
    gdk_window_get_user_data(top, &widget);
    if (widget == nullptr)
        return nullptr;
    return static_cast<ZVPlatformWindow *>(g_object_get_data(G_OBJECT(widget), "zv-window"));
}

uint32_t Modifiers(guint state)
{
    uint32_t bits = 0;
    if ((state & GDK_SHIFT_MASK) != 0)
        bits |= kZVPlatformModifierShift;
    if ((state & GDK_CONTROL_MASK) != 0)
        bits |= kZVPlatformModifierControl;
    if ((state & GDK_MOD1_MASK) != 0)
        bits |= kZVPlatformModifierAlt;
    if ((state & GDK_LOCK_MASK) != 0)
        bits |= kZVPlatformModifierCapsLock;
    return bits;
}

void PutText(char (&r_text)[16], uint32_t code_point)
{
    gint length = g_unichar_to_utf8(gunichar(code_point), r_text);
    r_text[length] = '\0';
}

// The text of a key the input method did not take: control characters as the key types them
// (Return, Tab, Backspace, Escape, Delete; Control with a letter gives the letter's control
// code), else the key's own character.
void KeyText(const GdkEventKey &key, char (&r_text)[16])
{
    r_text[0] = '\0';
    uint32_t code_point = key.keyval == GDK_KEY_KP_Enter       ? '\r'
                          : key.keyval == GDK_KEY_ISO_Left_Tab ? '\t'
                                                               : gdk_keyval_to_unicode(key.keyval);
    if (code_point == 0)
        return;
    if ((key.state & GDK_CONTROL_MASK) != 0 && code_point >= 0x40 && code_point < 0x80)
        code_point &= 0x1F;
    PutText(r_text, code_point);
}

bool KeyIsDown(uint32_t keycode)
{
    for (int i = 0; i < s_keys_down_count; i++)
        if (s_keys_down[i] == keycode)
            return true;
    return false;
}

void SetKeyDown(uint32_t keycode, bool down)
{
    for (int i = 0; i < s_keys_down_count; i++)
        if (s_keys_down[i] == keycode)
        {
            if (!down)
                s_keys_down[i] = s_keys_down[--s_keys_down_count];
            return;
        }
    if (down && s_keys_down_count < kKeysDownMax)
        s_keys_down[s_keys_down_count++] = keycode;
}

uint32_t DoubleClickTime()
{
    gint time = 250;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &time, nullptr);
    return uint32_t(time > 0 ? time : 250);
}

int32_t DoubleClickDistance()
{
    gint distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-distance", &distance, nullptr);
    return distance;
}

// Input goes to the engine only; GTK sees the changes it must track (focus, size, state).
// Returns whether GTK should also see the event.
bool Translate(GdkEvent *event, ZVPlatformWindow *window)
{
    ZVPlatformEvent out = {};
    out.window = window;
    out.time = gdk_event_get_time(event);
    bool pass_on = false;
    switch (event->type)
    {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    {
        const GdkEventButton &button = event->button;
        if (button.button < 1 || button.button > 3)
            return false;
        out.x = int32_t(button.x);
        out.y = int32_t(button.y);
        out.root_x = int32_t(button.x_root);
        out.root_y = int32_t(button.y_root);
        out.modifiers = Modifiers(button.state);
        out.button = button.button;
        if (event->type == GDK_BUTTON_RELEASE)
            out.kind = ZVPlatformEventKind::kButtonUp;
        else
        {
            // A press close to the last one in time and place is a double press; the press
            // after a double press starts again.
            int32_t distance = DoubleClickDistance();
            bool is_double = s_last_press.valid && !s_last_press.was_double && s_last_press.window == window &&
                             s_last_press.button == out.button && out.time - s_last_press.time < DoubleClickTime() &&
                             abs(out.root_x - s_last_press.x) <= distance && abs(out.root_y - s_last_press.y) <= distance;
            s_last_press = {window, out.button, out.time, out.root_x, out.root_y, is_double, true};
            out.kind = is_double ? ZVPlatformEventKind::kButtonDoubleDown : ZVPlatformEventKind::kButtonDown;
        }
        break;
    }
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
        return false;
    case GDK_MOTION_NOTIFY:
    {
        const GdkEventMotion &motion = event->motion;
        out.kind = ZVPlatformEventKind::kMotion;
        out.x = int32_t(motion.x);
        out.y = int32_t(motion.y);
        out.root_x = int32_t(motion.x_root);
        out.root_y = int32_t(motion.y_root);
        out.modifiers = Modifiers(motion.state);
        gdk_event_request_motions(&event->motion);
        break;
    }
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    {
        const GdkEventCrossing &crossing = event->crossing;
        pass_on = true;
        // Only the pointer crossing the window's own edge counts.
        if (crossing.detail == GDK_NOTIFY_INFERIOR || crossing.mode != GDK_CROSSING_NORMAL)
            return pass_on;
        out.kind = event->type == GDK_ENTER_NOTIFY ? ZVPlatformEventKind::kEnter : ZVPlatformEventKind::kLeave;
        out.x = int32_t(crossing.x);
        out.y = int32_t(crossing.y);
        out.root_x = int32_t(crossing.x_root);
        out.root_y = int32_t(crossing.y_root);
        out.modifiers = Modifiers(crossing.state);
        break;
    }
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    {
        GdkEventKey &key = event->key;
        // Shift with Tab is the Tab key with Shift held, whatever the keyboard map calls it.
        out.keyval = key.keyval == GDK_KEY_ISO_Left_Tab ? GDK_KEY_Tab : key.keyval;
        out.keycode = key.hardware_keycode;
        out.modifiers = Modifiers(key.state);
        s_committed = false;
        s_commit[0] = '\0';
        bool filtered = window->im != nullptr && gtk_im_context_filter_keypress(window->im, &key);
        if (event->type == GDK_KEY_RELEASE)
        {
            out.kind = ZVPlatformEventKind::kKeyUp;
            SetKeyDown(out.keycode, false);
            break;
        }
        out.kind = ZVPlatformEventKind::kKeyDown;
        out.repeat = KeyIsDown(out.keycode);
        SetKeyDown(out.keycode, true);
        if (s_committed)
            memcpy(out.text, s_commit, sizeof out.text);
        else if (filtered)
            out.composing = true;
        else
            KeyText(key, out.text);
        break;
    }
    case GDK_SCROLL:
    {
        const GdkEventScroll &scroll = event->scroll;
        out.kind = ZVPlatformEventKind::kScroll;
        out.x = int32_t(scroll.x);
        out.y = int32_t(scroll.y);
        out.modifiers = Modifiers(scroll.state);
        switch (scroll.direction)
        {
        case GDK_SCROLL_UP:
            out.scroll_y = -1;
            break;
        case GDK_SCROLL_DOWN:
            out.scroll_y = 1;
            break;
        case GDK_SCROLL_LEFT:
            out.scroll_x = -1;
            break;
        case GDK_SCROLL_RIGHT:
            out.scroll_x = 1;
            break;
        default:
            return false;
        }
        break;
    }
    case GDK_FOCUS_CHANGE:
        pass_on = true;
        out.kind = event->focus_change.in ? ZVPlatformEventKind::kFocusIn : ZVPlatformEventKind::kFocusOut;
        if (window->im != nullptr)
        {
            if (event->focus_change.in)
                gtk_im_context_focus_in(window->im);
            else
                gtk_im_context_focus_out(window->im);
        }
        // Keys released elsewhere never come back as releases.
        if (!event->focus_change.in)
            s_keys_down_count = 0;
        break;
    case GDK_DELETE:
        out.kind = ZVPlatformEventKind::kCloseRequest;
        break;
    case GDK_CONFIGURE:
    {
        pass_on = true;
        out.kind = ZVPlatformEventKind::kConfigure;
        // Only the top-level window's own changes count.
        if (event->any.window != gtk_widget_get_window(window->widget))
            return pass_on;
        gtk_main_do_event(event);
        pass_on = false;
        ZVPlatformWindowGetRect(window, out.rect);
        // The window system moved or resized the window: the content pixels take its new size.
        window->rect = out.rect;
        break;
    }
    case GDK_WINDOW_STATE:
    {
        pass_on = true;
        const GdkEventWindowState &change = event->window_state;
        if ((change.changed_mask & GDK_WINDOW_STATE_ICONIFIED) == 0)
            return pass_on;
        out.kind = (change.new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0 ? ZVPlatformEventKind::kIconified
                                                                                : ZVPlatformEventKind::kDeiconified;
        break;
    }
    case GDK_EXPOSE:
        // GDK paints what the engine queued as exposes too; only the server's count (ServerExpose).
        return true;
    default:
        return true;
    }
    ZVThePlatformEventClient.Get().WindowEvent(out);
    return pass_on;
}

// The offset of a GDK window within its top-level window, read from GDK's own records.
void OffsetInToplevel(GdkWindow *gdk, int32_t &r_x, int32_t &r_y)
{
    r_x = r_y = 0;
    for (; gdk != nullptr && gdk_window_get_window_type(gdk) == GDK_WINDOW_CHILD; gdk = gdk_window_get_parent(gdk))
    {
        gint x, y;
        gdk_window_get_position(gdk, &x, &y);
        r_x += x;
        r_y += y;
    }
}

// What the server shows again comes as its Expose events, before GDK turns them into a paint;
// a paint of what the engine queued itself is no exposure, or every draw would ask for the next.
GdkFilterReturn ServerExpose(GdkXEvent *native, GdkEvent *, gpointer)
{
    const XEvent *x = static_cast<const XEvent *>(native);
    if (x->type != Expose || !s_delivering)
        return GDK_FILTER_CONTINUE;
    GdkWindow *gdk = gdk_x11_window_lookup_for_display(gdk_display_get_default(), x->xexpose.window);
    gpointer widget = nullptr;
    if (gdk != nullptr)
        gdk_window_get_user_data(gdk_window_get_toplevel(gdk), &widget);
    ZVPlatformWindow *window =
        widget != nullptr ? static_cast<ZVPlatformWindow *>(g_object_get_data(G_OBJECT(widget), "zv-window")) : nullptr;
    GdkWindow *content = window != nullptr ? gtk_widget_get_window(window->content) : nullptr;
    if (content == nullptr)
        return GDK_FILTER_CONTINUE;
    int32_t exposed_x, exposed_y, content_x, content_y;
    OffsetInToplevel(gdk, exposed_x, exposed_y);
    OffsetInToplevel(content, content_x, content_y);
    ZVPlatformEvent out = {};
    out.window = window;
    out.kind = ZVPlatformEventKind::kExpose;
    out.rect = {x->xexpose.x + exposed_x - content_x, x->xexpose.y + exposed_y - content_y, x->xexpose.width,
                x->xexpose.height};
    ZVThePlatformEventClient.Get().WindowEvent(out);
    return GDK_FILTER_CONTINUE;
}

// The screen's size or its monitors changed: an event of no window.
void ScreensChanged(GdkScreen *, gpointer)
{
    if (!s_delivering)
        return;
    ZVPlatformEvent out = {};
    out.kind = ZVPlatformEventKind::kScreensChanged;
    ZVThePlatformEventClient.Get().WindowEvent(out);
}

void HandleEvent(GdkEvent *event, gpointer)
{
    ZVPlatformWindow *window = s_delivering ? WindowOfEvent(event) : nullptr;
    if (window == nullptr || Translate(event, window))
        gtk_main_do_event(event);
}
} // namespace

ZVWired<ZVPlatformEventClient> ZVThePlatformEventClient("the platform's event client");

void ZVPlatformWindowDeliverEvents(bool deliver)
{
    s_delivering = deliver;
    if (!s_open)
        return;
    gdk_event_handler_set(HandleEvent, nullptr, nullptr);
    static bool s_filtering = false;
    if (!s_filtering)
    {
        gdk_window_add_filter(nullptr, ServerExpose, nullptr);
        GdkScreen *screen = gdk_screen_get_default();
        g_signal_connect(screen, "size-changed", G_CALLBACK(ScreensChanged), nullptr);
        g_signal_connect(screen, "monitors-changed", G_CALLBACK(ScreensChanged), nullptr);
    }
    s_filtering = true;
}

void ZVPlatformWindowPumpEvents()
{
    // The window system's drag sees its input only as the main context dispatches it.
    if (!s_open || ZVPlatformDragRunning())
        return;
    GdkDisplay *display = gdk_display_get_default();
    XSync(gdk_x11_display_get_xdisplay(display), False);
    while (GdkEvent *event = gdk_display_get_event(display))
    {
        HandleEvent(event, nullptr);
        gdk_event_free(event);
    }
}

uint32_t ZVPlatformDoubleClickTime() { return s_open ? DoubleClickTime() : 250; }
int32_t ZVPlatformDoubleClickDistance() { return s_open ? DoubleClickDistance() : 5; }

int32_t ZVPlatformDragThreshold()
{
    gint threshold = 8;
    if (s_open)
        g_object_get(gtk_settings_get_default(), "gtk-dnd-drag-threshold", &threshold, nullptr);
    return threshold;
}

bool ZVPlatformWindowSystemHasFocus()
{
    if (!s_open)
        return false;
    bool focused = false;
    GList *windows = gtk_window_list_toplevels();
    for (GList *item = windows; item != nullptr && !focused; item = item->next)
        focused = g_object_get_data(G_OBJECT(item->data), "zv-window") != nullptr &&
                  gtk_window_has_toplevel_focus(GTK_WINDOW(item->data));
    g_list_free(windows);
    return focused;
}

void ZVPlatformWindowResetInputMethod(ZVPlatformWindow *window)
{
    if (window != nullptr && window->im != nullptr)
        gtk_im_context_reset(window->im);
}

void ZVPlatformWindowSetInputMethodPosition(ZVPlatformWindow *window, int32_t x, int32_t y, int32_t height)
{
    if (window == nullptr || window->im == nullptr)
        return;
    GdkRectangle area = {x, y, 1, height};
    gtk_im_context_set_cursor_location(window->im, &area);
}

bool ZVPlatformWindowSystemOpen()
{
    if (s_open)
        return true;
    // No X display named: nothing to open, and no GTK call is made.
    const char *name = getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0')
        return false;
    setenv("GDK_BACKEND", "x11", 1);
    if (!gtk_init_check(nullptr, nullptr) || gdk_display_get_default() == nullptr)
        return false;
    s_open = true;
    return true;
}

bool ZVPlatformWindowSystemIsOpen() { return s_open; }

const char *ZVPlatformWindowSystemName()
{
    return s_open ? gdk_display_get_name(gdk_display_get_default()) : "";
}

void ZVPlatformWindowSystemSync()
{
    if (!s_open)
        return;
    GdkDisplay *display = gdk_display_get_default();
    gdk_display_sync(display);
    // Let GDK take in what the server answered (map and configure events).
    ZVEventLoopWakeHold hold;
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
    // What those iterations drew (a window's first expose) goes to the server now, not when
    // the loop next waits.
    gdk_display_flush(display);
}

bool ZVPlatformScreensGet(ZVPlatformScreen *&r_screens, uint32_t &r_count)
{
    if (!s_open)
        return false;
    GdkDisplay *display = gdk_display_get_default();
    int count = gdk_display_get_n_monitors(display);
    if (count < 1)
        return false;
    ZVPlatformScreen *screens = new (std::nothrow) ZVPlatformScreen[count];
    if (screens == nullptr)
        return false;
    uint32_t next = 1;
    bool primary_seen = false;
    for (int i = 0; i < count; i++)
    {
        GdkMonitor *monitor = gdk_display_get_monitor(display, i);
        bool primary = gdk_monitor_is_primary(monitor) && !primary_seen;
        // The primary screen comes first; without one, the first screen is taken as primary.
        if (!primary && i == count - 1 && !primary_seen)
            primary = true;
        uint32_t slot = primary ? 0 : next++;
        if (slot >= uint32_t(count))
            slot = uint32_t(count) - 1;
        primary_seen |= primary;
        GdkRectangle bounds, work;
        gdk_monitor_get_geometry(monitor, &bounds);
        gdk_monitor_get_workarea(monitor, &work);
        int scale = gdk_monitor_get_scale_factor(monitor);
        screens[slot] = {{bounds.x * scale, bounds.y * scale, bounds.width * scale, bounds.height * scale},
                         {work.x * scale, work.y * scale, work.width * scale, work.height * scale},
                         double(scale),
                         slot == 0};
    }
    r_screens = screens;
    r_count = uint32_t(count);
    return true;
}

void ZVPlatformScreenSize(int32_t &r_width, int32_t &r_height, int32_t &r_width_mm, int32_t &r_height_mm)
{
    r_width = r_height = r_width_mm = r_height_mm = 0;
    if (!s_open)
        return;
    GdkDisplay *display = gdk_display_get_default();
    for (int i = 0; i < gdk_display_get_n_monitors(display); i++)
    {
        GdkMonitor *monitor = gdk_display_get_monitor(display, i);
        GdkRectangle bounds;
        gdk_monitor_get_geometry(monitor, &bounds);
        int scale = gdk_monitor_get_scale_factor(monitor);
        if ((bounds.x + bounds.width) * scale > r_width)
            r_width = (bounds.x + bounds.width) * scale;
        if ((bounds.y + bounds.height) * scale > r_height)
            r_height = (bounds.y + bounds.height) * scale;
    }
    // The physical size is the X screen's, as the server reports it.
    Display *x = gdk_x11_display_get_xdisplay(display);
    r_width_mm = DisplayWidthMM(x, DefaultScreen(x));
    r_height_mm = DisplayHeightMM(x, DefaultScreen(x));
}

namespace
{
// The content area shows the pixels the engine composited; what they do not cover stays white.
uint32_t s_pending_paints = 0;

void ClearPendingPaint(ZVPlatformWindow *window)
{
    if (window->paint_pending)
    {
        window->paint_pending = false;
        s_pending_paints--;
    }
}

gboolean DrawContent(GtkWidget *, cairo_t *cr, gpointer data)
{
    ZVPlatformWindow *window = static_cast<ZVPlatformWindow *>(data);
    ClearPendingPaint(window);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (window->pixels != nullptr)
    {
        cairo_set_source_surface(cr, window->pixels, 0, 0);
        cairo_paint(cr);
    }
    return TRUE;
}
} // namespace

ZVPlatformWindow *ZVPlatformWindowCreate(const ZVPlatformWindowStyle &style, const char *title,
                                         const ZVPlatformRect &rect, ZVPlatformWindow *owner)
{
    if (!s_open)
        return nullptr;
    ZVPlatformWindow *window = new (std::nothrow) ZVPlatformWindow{};
    if (window == nullptr)
        return nullptr;
    bool popup = IsPopup(style.kind);
    window->widget = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    window->content = gtk_drawing_area_new();
    window->resizable = style.resizable;
    gtk_container_add(GTK_CONTAINER(window->widget), window->content);
    GtkWindow *gtk = GTK_WINDOW(window->widget);
    gtk_window_set_title(gtk, title != nullptr ? title : "");
    gtk_window_set_type_hint(gtk, TypeHint(style.kind));
    gtk_window_set_decorated(gtk, style.decorated);
    gtk_window_set_resizable(gtk, style.resizable);
    gtk_window_set_modal(gtk, style.modal);
    gtk_window_set_keep_above(gtk, style.keep_above);
    gtk_window_set_skip_taskbar_hint(gtk, style.skip_taskbar);
    gtk_window_set_skip_pager_hint(gtk, style.skip_taskbar);
    gtk_window_set_deletable(gtk, style.closable);
    gtk_window_set_gravity(gtk, GDK_GRAVITY_STATIC);
    if (owner != nullptr)
        gtk_window_set_transient_for(gtk, GTK_WINDOW(owner->widget));
    g_signal_connect(window->widget, "delete-event", G_CALLBACK(RefuseDelete), nullptr);
    g_signal_connect_after(window->widget, "size-allocate", G_CALLBACK(ShapeAfterAllocate), window);
    g_signal_connect_after(window->widget, "map-event", G_CALLBACK(ShapeAfterEvent), window);
    g_signal_connect_after(window->widget, "configure-event", G_CALLBACK(ShapeAfterEvent), window);
    window->rect = rect;
    ApplySize(window, rect.width, rect.height);
    if (!style.system_placed)
        gtk_window_move(gtk, rect.x, rect.y);
    gtk_widget_show(window->content);
    gtk_widget_realize(window->widget);
    GdkWindow *gdk = gtk_widget_get_window(window->widget);
    if (gdk != nullptr)
    {
        GdkWMFunction functions = GdkWMFunction(GDK_FUNC_MOVE | (style.resizable ? GDK_FUNC_RESIZE : 0) |
                                                (style.minimizable ? GDK_FUNC_MINIMIZE : 0) |
                                                (style.maximizable ? GDK_FUNC_MAXIMIZE : 0) |
                                                (style.closable ? GDK_FUNC_CLOSE : 0));
        gdk_window_set_functions(gdk, functions);
    }
    gtk_widget_add_events(window->widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                              GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                              GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_FOCUS_CHANGE_MASK |
                                              GDK_STRUCTURE_MASK);
    gtk_widget_add_events(window->content, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                               GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK);
    window->im = gtk_im_context_simple_new();
    gtk_im_context_set_client_window(window->im, gdk);
    g_signal_connect(window->im, "commit", G_CALLBACK(CommitText), nullptr);
    g_signal_connect(window->im, "preedit-changed", G_CALLBACK(PreeditChanged), window);
    g_object_set_data(G_OBJECT(window->widget), "zv-window", window);
    g_signal_connect(window->content, "draw", G_CALLBACK(DrawContent), window);
    return window;
}

void ZVPlatformWindowDestroy(ZVPlatformWindow *window)
{
    if (window == nullptr)
        return;
    if (s_last_press.window == window)
        s_last_press.valid = false;
    if (window->im != nullptr)
    {
        gtk_im_context_set_client_window(window->im, nullptr);
        g_object_unref(window->im);
    }
    gtk_widget_destroy(window->widget);
    if (window->shape != nullptr)
        cairo_region_destroy(window->shape);
    if (window->pixels != nullptr)
        cairo_surface_destroy(window->pixels);
    ClearPendingPaint(window);
    delete window;
}

void ZVPlatformWindowShow(ZVPlatformWindow *window, bool activate)
{
    if (window == nullptr)
        return;
    GtkWindow *gtk = GTK_WINDOW(window->widget);
    gtk_window_set_focus_on_map(gtk, activate);
    gtk_window_set_accept_focus(gtk, activate || gtk_window_get_window_type(gtk) == GTK_WINDOW_TOPLEVEL);
    gtk_window_move(gtk, window->rect.x, window->rect.y);
    gtk_widget_show(window->widget);
    if (activate)
        gtk_window_present(gtk);
}

void ZVPlatformWindowHide(ZVPlatformWindow *window)
{
    if (window != nullptr)
        gtk_widget_hide(window->widget);
}

bool ZVPlatformWindowIsVisible(ZVPlatformWindow *window)
{
    return window != nullptr && gtk_widget_get_visible(window->widget);
}

void ZVPlatformWindowSetTitle(ZVPlatformWindow *window, const char *title)
{
    if (window != nullptr)
        gtk_window_set_title(GTK_WINDOW(window->widget), title != nullptr ? title : "");
}

void ZVPlatformWindowSetOwner(ZVPlatformWindow *window, ZVPlatformWindow *owner)
{
    if (window != nullptr)
        gtk_window_set_transient_for(GTK_WINDOW(window->widget),
                                     owner != nullptr ? GTK_WINDOW(owner->widget) : nullptr);
}

void ZVPlatformWindowSetRect(ZVPlatformWindow *window, const ZVPlatformRect &rect)
{
    if (window == nullptr)
        return;
    window->rect = rect;
    ApplySize(window, rect.width, rect.height);
    gtk_window_move(GTK_WINDOW(window->widget), rect.x, rect.y);
    // GTK applies its requests at its next layout; the server is told now as well.
    GdkWindow *gdk = gtk_widget_get_window(window->widget);
    if (gdk != nullptr && gtk_widget_get_mapped(window->widget))
        gdk_window_move_resize(gdk, rect.x, rect.y, rect.width < 1 ? 1 : rect.width, rect.height < 1 ? 1 : rect.height);
}

bool ZVPlatformWindowGetRect(ZVPlatformWindow *window, ZVPlatformRect &r_rect)
{
    if (window == nullptr)
        return false;
    r_rect = window->rect;
    GdkWindow *gdk = gtk_widget_get_window(window->widget);
    if (gdk == nullptr || !gtk_widget_get_mapped(window->widget))
        return true;
    Display *x = gdk_x11_display_get_xdisplay(gdk_window_get_display(gdk));
    Window id = GDK_WINDOW_XID(gdk), root, child;
    int left, top, screen_x, screen_y;
    unsigned width, height, border, depth;
    if (XGetGeometry(x, id, &root, &left, &top, &width, &height, &border, &depth) &&
        XTranslateCoordinates(x, id, root, 0, 0, &screen_x, &screen_y, &child))
        r_rect = {screen_x, screen_y, int32_t(width), int32_t(height)};
    return true;
}

void ZVPlatformWindowRaise(ZVPlatformWindow *window)
{
    GdkWindow *gdk = window != nullptr ? gtk_widget_get_window(window->widget) : nullptr;
    if (gdk != nullptr)
        gdk_window_raise(gdk);
}

void ZVPlatformWindowLower(ZVPlatformWindow *window)
{
    GdkWindow *gdk = window != nullptr ? gtk_widget_get_window(window->widget) : nullptr;
    if (gdk != nullptr)
        gdk_window_lower(gdk);
}

void ZVPlatformWindowIconify(ZVPlatformWindow *window)
{
    if (window != nullptr)
        gtk_window_iconify(GTK_WINDOW(window->widget));
}

void ZVPlatformWindowDeiconify(ZVPlatformWindow *window)
{
    if (window != nullptr)
        gtk_window_deiconify(GTK_WINDOW(window->widget));
}

void ZVPlatformWindowFocus(ZVPlatformWindow *window)
{
    GdkWindow *gdk = window != nullptr ? gtk_widget_get_window(window->widget) : nullptr;
    if (gdk != nullptr)
        gdk_window_focus(gdk, GDK_CURRENT_TIME);
}

void ZVPlatformWindowSetSizeLimits(ZVPlatformWindow *window, int32_t min_width, int32_t min_height,
                                   int32_t max_width, int32_t max_height)
{
    if (window == nullptr)
        return;
    GdkGeometry geometry = {};
    geometry.min_width = min_width;
    geometry.min_height = min_height;
    geometry.max_width = max_width;
    geometry.max_height = max_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window->widget), nullptr, &geometry,
                                  GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void ZVPlatformWindowSetOpacity(ZVPlatformWindow *window, double opacity)
{
    if (window != nullptr)
        gtk_widget_set_opacity(window->widget, opacity < 0 ? 0 : opacity > 1 ? 1 : opacity);
}

void ZVPlatformWindowSetShape(ZVPlatformWindow *window, const ZVPlatformRect *rects, uint32_t count)
{
    if (window == nullptr)
        return;
    if (window->shape != nullptr)
        cairo_region_destroy(window->shape);
    window->shape = nullptr;
    if (rects != nullptr && count > 0)
    {
        window->shape = cairo_region_create();
        for (uint32_t i = 0; i < count; i++)
        {
            cairo_rectangle_int_t rect = {rects[i].x, rects[i].y, rects[i].width, rects[i].height};
            cairo_region_union_rectangle(window->shape, &rect);
        }
    }
    ReapplyShape(window);
}

void *ZVPlatformWindowGetToplevel(ZVPlatformWindow *window) { return window != nullptr ? window->widget : nullptr; }

bool ZVPlatformWindowDeliversEvents() { return s_delivering; }

uint64_t ZVPlatformWindowGetId(ZVPlatformWindow *window)
{
    GdkWindow *gdk = window != nullptr ? gtk_widget_get_window(window->widget) : nullptr;
    return gdk != nullptr ? uint64_t(GDK_WINDOW_XID(gdk)) : 0;
}

ZVPlatformWindow *ZVPlatformWindowFromId(uint64_t id)
{
    if (!s_open || id == 0)
        return nullptr;
    ZVPlatformWindow *found = nullptr;
    GList *windows = gtk_window_list_toplevels();
    for (GList *item = windows; item != nullptr && found == nullptr; item = item->next)
    {
        ZVPlatformWindow *window =
            static_cast<ZVPlatformWindow *>(g_object_get_data(G_OBJECT(item->data), "zv-window"));
        if (window != nullptr && ZVPlatformWindowGetId(window) == id)
            found = window;
    }
    g_list_free(windows);
    return found;
}

void ZVPlatformWindowSetOwnerData(ZVPlatformWindow *window, void *data)
{
    if (window != nullptr)
        window->data = data;
}

void *ZVPlatformWindowGetOwnerData(ZVPlatformWindow *window) { return window != nullptr ? window->data : nullptr; }

ZVPlatformWindow *ZVPlatformWindowAtPoint(int32_t x, int32_t y)
{
    if (!s_open)
        return nullptr;
    GdkWindow *under = gdk_device_get_window_at_position(
        gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())), nullptr, nullptr);
    ZVPlatformWindow *found = nullptr;
    GList *windows = gtk_window_list_toplevels();
    for (GList *item = windows; item != nullptr && found == nullptr; item = item->next)
    {
        ZVPlatformWindow *window =
            static_cast<ZVPlatformWindow *>(g_object_get_data(G_OBJECT(item->data), "zv-window"));
        if (window == nullptr || !gtk_widget_get_mapped(window->widget))
            continue;
        GdkWindow *gdk = gtk_widget_get_window(window->widget);
        if (under != nullptr && gdk_window_get_toplevel(under) == gdk)
        {
            found = window;
            break;
        }
        ZVPlatformRect rect;
        if (under == nullptr && ZVPlatformWindowGetRect(window, rect) && x >= rect.x && y >= rect.y &&
            x < rect.x + rect.width && y < rect.y + rect.height)
            found = window;
    }
    g_list_free(windows);
    return found;
}

bool ZVPlatformPointerQuery(int32_t &r_x, int32_t &r_y, uint32_t &r_modifiers, uint32_t &r_buttons)
{
    if (!s_open)
        return false;
    GdkDisplay *display = gdk_display_get_default();
    GdkDevice *pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkWindow *root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    int x = 0, y = 0;
    GdkModifierType mask = GdkModifierType(0);
    gdk_window_get_device_position(root, pointer, &x, &y, &mask);
    r_x = x;
    r_y = y;
    r_modifiers = ((mask & GDK_SHIFT_MASK) ? 1u : 0) | ((mask & GDK_CONTROL_MASK) ? 2u : 0) |
                  ((mask & GDK_MOD1_MASK) ? 4u : 0) | ((mask & GDK_LOCK_MASK) ? 0x80u : 0);
    r_buttons = ((mask & GDK_BUTTON1_MASK) ? 1u : 0) | ((mask & GDK_BUTTON2_MASK) ? 2u : 0) |
                ((mask & GDK_BUTTON3_MASK) ? 4u : 0);
    return true;
}

void ZVPlatformPointerWarp(int32_t x, int32_t y)
{
    if (!s_open)
        return;
    GdkDisplay *display = gdk_display_get_default();
    gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), gdk_display_get_default_screen(display),
                    x, y);
}

bool ZVPlatformPointerGrab(ZVPlatformWindow *window)
{
    GdkWindow *gdk = s_open && window != nullptr ? gtk_widget_get_window(window->widget) : nullptr;
    if (gdk == nullptr)
        return false;
    // Events over the process's own windows still reach them, as menus and the magnifier need.
    GdkSeat *seat = gdk_display_get_default_seat(gdk_display_get_default());
    return gdk_seat_grab(seat, gdk, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr) ==
           GDK_GRAB_SUCCESS;
}

void ZVPlatformPointerUngrab()
{
    if (s_open)
        gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
}

void ZVPlatformBeep()
{
    if (s_open)
        gdk_display_beep(gdk_display_get_default());
}

// ---- Cursors, icons and the status icon --------------------------------------------------------------

namespace
{
// A pixbuf of the 0xAARRGGBB pixels (straight alpha).
GdkPixbuf *PixbufFromPixels(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return nullptr;
    GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (pixbuf == nullptr)
        return nullptr;
    guchar *bytes = gdk_pixbuf_get_pixels(pixbuf);
    int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int32_t y = 0; y < height; y++)
    {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(pixels) + size_t(y) * stride);
        guchar *out = bytes + size_t(y) * rowstride;
        for (int32_t x = 0; x < width; x++)
        {
            uint32_t pixel = row[x];
            out[x * 4 + 0] = guchar(pixel >> 16);
            out[x * 4 + 1] = guchar(pixel >> 8);
            out[x * 4 + 2] = guchar(pixel);
            out[x * 4 + 3] = guchar(pixel >> 24);
        }
    }
    return pixbuf;
}

GtkStatusIcon *s_status_icon = nullptr;
GtkWidget *s_status_menu = nullptr;
char *s_status_tooltip = nullptr;

void StatusPicked(GtkMenuItem *item, gpointer)
{
    uint32_t id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "zv-id"));
    ZVThePlatformEventClient.Get().StatusIconEvent(ZVPlatformStatusEventKind::kMenuPick, id);
}

uint32_t StatusButton(guint button) { return button == 1 ? 1 : button == 3 ? 2 : 3; }

gboolean StatusPress(GtkStatusIcon *, GdkEventButton *event, gpointer)
{
    ZVPlatformEventClient &client = ZVThePlatformEventClient.Get();
    if (event->type == GDK_2BUTTON_PRESS)
        client.StatusIconEvent(ZVPlatformStatusEventKind::kDoublePress, StatusButton(event->button));
    else if (event->type == GDK_BUTTON_PRESS && event->button == 3 && s_status_menu != nullptr)
    {
        client.StatusIconEvent(ZVPlatformStatusEventKind::kMenuOpening, 0);
        gtk_menu_popup_at_pointer(GTK_MENU(s_status_menu), reinterpret_cast<GdkEvent *>(event));
    }
    return FALSE;
}

gboolean StatusRelease(GtkStatusIcon *, GdkEventButton *event, gpointer)
{
    ZVThePlatformEventClient.Get().StatusIconEvent(ZVPlatformStatusEventKind::kRelease, StatusButton(event->button));
    return FALSE;
}
} // namespace

// A cursor of the theme is only a name until a window first shows it: the engine names its whole
// set of cursors as the display opens, and reading each from the theme's files then would hold
// up the first window.
struct ZVPlatformCursor
{
    GdkCursor *cursor;
    char name[32];
};

namespace
{
ZVPlatformCursor *CursorWith(GdkCursor *made, const char *name)
{
    ZVPlatformCursor *cursor = new (std::nothrow) ZVPlatformCursor{made, {}};
    if (cursor == nullptr)
    {
        if (made != nullptr)
            g_object_unref(made);
        return nullptr;
    }
    if (name != nullptr)
        g_strlcpy(cursor->name, name, sizeof cursor->name);
    return cursor;
}

GdkCursor *CursorOf(ZVPlatformCursor *cursor)
{
    if (cursor == nullptr)
        return nullptr;
    if (cursor->cursor == nullptr)
    {
        GdkDisplay *display = gdk_display_get_default();
        cursor->cursor = strcmp(cursor->name, "none") == 0 ? gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR)
                                                           : gdk_cursor_new_from_name(display, cursor->name);
        if (cursor->cursor == nullptr)
            cursor->cursor = gdk_cursor_new_for_display(display, GDK_LEFT_PTR);
    }
    return cursor->cursor;
}
} // namespace

ZVPlatformCursor *ZVPlatformCursorCreateNamed(const char *name)
{
    if (!s_open || name == nullptr || strlen(name) >= sizeof ZVPlatformCursor::name)
        return nullptr;
    return CursorWith(nullptr, name);
}

ZVPlatformCursor *ZVPlatformCursorCreateFromPixels(const uint32_t *pixels, int32_t width, int32_t height,
                                                   int32_t stride, int32_t hot_x, int32_t hot_y)
{
    if (!s_open)
        return nullptr;
    if (pixels == nullptr || width <= 0 || height <= 0)
        return nullptr;
    // The surface holds the straight pixels premultiplied, as Cairo's ARGB32 does.
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    uint8_t *data = cairo_image_surface_get_data(surface);
    int32_t surface_stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < height; y++)
    {
        const uint32_t *in = reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(pixels) +
                                                                size_t(y) * size_t(stride));
        uint32_t *out = reinterpret_cast<uint32_t *>(data + size_t(y) * size_t(surface_stride));
        for (int32_t x = 0; x < width; x++)
        {
            uint32_t p = in[x], a = p >> 24;
            auto channel = [&](int shift) { return ((p >> shift & 0xFF) * a + 127) / 255 << shift; };
            out[x] = a << 24 | channel(16) | channel(8) | channel(0);
        }
    }
    cairo_surface_mark_dirty(surface);
    // The hot spot lies inside the image.
    hot_x = hot_x < 0 ? 0 : hot_x >= width ? width - 1 : hot_x;
    hot_y = hot_y < 0 ? 0 : hot_y >= height ? height - 1 : hot_y;
    GdkCursor *cursor = gdk_cursor_new_from_surface(gdk_display_get_default(), surface, hot_x, hot_y);
    cairo_surface_destroy(surface);
    return cursor != nullptr ? CursorWith(cursor, nullptr) : nullptr;
}

uint32_t ZVPlatformCursorGetMaximumSize()
{
    if (!s_open)
        return 0;
    guint width = 0, height = 0;
    gdk_display_get_maximal_cursor_size(gdk_display_get_default(), &width, &height);
    return uint32_t(width < height ? width : height);
}

void ZVPlatformCursorDestroy(ZVPlatformCursor *cursor)
{
    if (cursor == nullptr)
        return;
    if (cursor->cursor != nullptr)
        g_object_unref(cursor->cursor);
    delete cursor;
}

void ZVPlatformWindowSetCursor(ZVPlatformWindow *window, ZVPlatformCursor *cursor)
{
    GdkWindow *gdk = window != nullptr ? gtk_widget_get_window(window->widget) : nullptr;
    GdkWindow *content = window != nullptr ? gtk_widget_get_window(window->content) : nullptr;
    if (gdk == nullptr && content == nullptr)
        return;
    GdkCursor *made = CursorOf(cursor);
    if (gdk != nullptr)
        gdk_window_set_cursor(gdk, made);
    if (content != nullptr && content != gdk)
        gdk_window_set_cursor(content, made);
}

void ZVPlatformSetDefaultIcon(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride)
{
    if (!s_open)
        return;
    GdkPixbuf *pixbuf = pixels != nullptr ? PixbufFromPixels(pixels, width, height, stride) : nullptr;
    // The default reaches the windows made later; those open now are given it themselves.
    GList *list = pixbuf != nullptr ? g_list_append(nullptr, pixbuf) : nullptr;
    gtk_window_set_default_icon_list(list);
    g_list_free(list);
    GList *toplevels = gtk_window_list_toplevels();
    for (GList *item = toplevels; item != nullptr; item = item->next)
        gtk_window_set_icon(GTK_WINDOW(item->data), pixbuf);
    g_list_free(toplevels);
    if (pixbuf != nullptr)
        g_object_unref(pixbuf);
}

void ZVPlatformWindowSetIcon(ZVPlatformWindow *window, const uint32_t *pixels, int32_t width, int32_t height,
                             int32_t stride)
{
    if (window == nullptr)
        return;
    GdkPixbuf *pixbuf = PixbufFromPixels(pixels, width, height, stride);
    gtk_window_set_icon(GTK_WINDOW(window->widget), pixbuf);
    if (pixbuf != nullptr)
        g_object_unref(pixbuf);
}

// The status icon of GTK 3 is the one the notification areas of X11 still take.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
bool ZVPlatformStatusIconShow(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride,
                              const char *tooltip)
{
    if (!s_open)
        return false;
    GdkPixbuf *pixbuf = PixbufFromPixels(pixels, width, height, stride);
    if (pixbuf == nullptr)
        return false;
    if (s_status_icon == nullptr)
    {
        s_status_icon = gtk_status_icon_new();
        g_signal_connect(s_status_icon, "button-press-event", G_CALLBACK(StatusPress), nullptr);
        g_signal_connect(s_status_icon, "button-release-event", G_CALLBACK(StatusRelease), nullptr);
    }
    gtk_status_icon_set_from_pixbuf(s_status_icon, pixbuf);
    g_object_unref(pixbuf);
    g_free(s_status_tooltip);
    s_status_tooltip = g_strdup(tooltip != nullptr ? tooltip : "");
    gtk_status_icon_set_tooltip_text(s_status_icon, s_status_tooltip);
    gtk_status_icon_set_visible(s_status_icon, TRUE);
    return true;
}

void ZVPlatformStatusIconRemove()
{
    if (s_status_icon != nullptr)
    {
        gtk_status_icon_set_visible(s_status_icon, FALSE);
        g_object_unref(s_status_icon);
        s_status_icon = nullptr;
    }
    g_free(s_status_tooltip);
    s_status_tooltip = nullptr;
    ZVPlatformStatusIconSetMenu(nullptr, 0);
}
G_GNUC_END_IGNORE_DEPRECATIONS

bool ZVPlatformStatusIconIsShown() { return s_status_icon != nullptr; }
const char *ZVPlatformStatusIconGetTooltip() { return s_status_tooltip != nullptr ? s_status_tooltip : ""; }

void ZVPlatformStatusIconSetMenu(const ZVPlatformMenuItem *items, uint32_t count)
{
    if (s_status_menu != nullptr)
    {
        gtk_widget_destroy(s_status_menu);
        g_object_unref(s_status_menu);
        s_status_menu = nullptr;
    }
    if (!s_open || items == nullptr || count == 0)
        return;
    s_status_menu = gtk_menu_new();
    g_object_ref_sink(s_status_menu);
    // The menus open at each depth: an item deeper than the one before goes into its submenu.
    constexpr uint32_t kMaxDepth = 32;
    GtkWidget *menus[kMaxDepth] = {s_status_menu};
    GtkWidget *last[kMaxDepth] = {};
    uint32_t depth = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t wanted = items[i].depth < kMaxDepth ? items[i].depth : kMaxDepth - 1;
        while (depth < wanted && last[depth] != nullptr)
        {
            GtkWidget *submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(last[depth]));
            if (submenu == nullptr)
            {
                submenu = gtk_menu_new();
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(last[depth]), submenu);
            }
            menus[++depth] = submenu;
            last[depth] = nullptr;
        }
        if (depth > wanted)
            depth = wanted;
        GtkWidget *item = strcmp(items[i].label, "-") == 0 ? gtk_separator_menu_item_new()
                                                          : gtk_menu_item_new_with_label(items[i].label);
        gtk_widget_set_sensitive(item, !items[i].disabled);
        g_object_set_data(G_OBJECT(item), "zv-id", GUINT_TO_POINTER(i + 1));
        g_signal_connect(item, "activate", G_CALLBACK(StatusPicked), nullptr);
        gtk_menu_shell_append(GTK_MENU_SHELL(menus[depth]), item);
        gtk_widget_show(item);
        last[depth] = item;
    }
}

uint32_t ZVPlatformKeysDown(uint32_t *r_keys, uint32_t max)
{
    if (!s_open)
        return 0;
    Display *x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    char map[32];
    XQueryKeymap(x, map);
    int32_t px, py;
    uint32_t modifiers = 0, buttons = 0;
    ZVPlatformPointerQuery(px, py, modifiers, buttons);
    bool shifted = (modifiers & (kZVPlatformModifierShift | kZVPlatformModifierCapsLock)) != 0;
    uint32_t count = 0;
    for (int code = 8; code < 256 && count < max; code++)
        if ((map[code / 8] & (1 << (code % 8))) != 0)
        {
            KeySym symbol = XkbKeycodeToKeysym(x, KeyCode(code), 0, shifted ? 1 : 0);
            if (symbol == NoSymbol)
                symbol = XkbKeycodeToKeysym(x, KeyCode(code), 0, 0);
            if (symbol != NoSymbol)
                r_keys[count++] = uint32_t(symbol);
        }
    return count;
}

// ---- Content pixels ------------------------------------------------------------------------------

bool ZVPlatformWindowLockPixels(ZVPlatformWindow *window, const ZVPlatformRect &area, void *&r_pixels,
                                int32_t &r_stride, ZVPlatformRect &r_locked)
{
    if (window == nullptr)
        return false;
    int width = std::max(window->rect.width, 1), height = std::max(window->rect.height, 1);
    if (window->pixels == nullptr || cairo_image_surface_get_width(window->pixels) != width ||
        cairo_image_surface_get_height(window->pixels) != height)
    {
        cairo_surface_t *made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(made);
            return false;
        }
        if (window->pixels != nullptr)
        {
            // What was shown stays until it is composited again.
            cairo_t *cr = cairo_create(made);
            cairo_set_source_surface(cr, window->pixels, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_destroy(window->pixels);
        }
        window->pixels = made;
    }
    int left = std::max(area.x, 0), top = std::max(area.y, 0);
    int right = std::min(area.x + area.width, width), bottom = std::min(area.y + area.height, height);
    if (right <= left || bottom <= top)
        return false;
    cairo_surface_flush(window->pixels);
    int stride = cairo_image_surface_get_stride(window->pixels);
    r_pixels = cairo_image_surface_get_data(window->pixels) + size_t(top) * stride + size_t(left) * 4;
    r_stride = stride;
    r_locked = {left, top, right - left, bottom - top};
    return true;
}

void ZVPlatformWindowUnlockPixels(ZVPlatformWindow *window, const ZVPlatformRect &locked)
{
    if (window == nullptr || window->pixels == nullptr)
        return;
    cairo_surface_mark_dirty_rectangle(window->pixels, locked.x, locked.y, locked.width, locked.height);
    if (!gtk_widget_is_drawable(window->content))
        return;
    gtk_widget_queue_draw_area(window->content, locked.x, locked.y, locked.width, locked.height);
    if (!window->paint_pending)
    {
        window->paint_pending = true;
        s_pending_paints++;
    }
}

void ZVPlatformWindowFlushDrawing()
{
    if (!s_open)
        return;
    // The drawing areas paint in the frame clock's paint phase of the main loop; a window that
    // never draws (unmapped meanwhile) is not waited for beyond two seconds.
    gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
    ZVEventLoopWakeHold hold;
    while (g_main_context_iteration(nullptr, FALSE))
    {
    }
    while (s_pending_paints > 0 && g_get_monotonic_time() < deadline)
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(2000);
    gdk_display_flush(gdk_display_get_default());
}
