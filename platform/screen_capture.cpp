// Screen capture and the rubber-band choice of a rectangle.
#include "platform/screen_capture.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Null when there is no default display or when GDK runs on something other than X11, such as
// Wayland. The public functions below test this first, because the gdk_x11 and Xlib calls they
// make need an X11 display.
Display *XDisplay()
{
    GdkDisplay *display = gdk_display_get_default();
    return display != nullptr && GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

bool HasWmState(Display *x, Window window)
{
    // With True the atom is looked up but not created. None means that no client has ever named it
    // on this server, so no window can carry the property.
    Atom state = XInternAtom(x, "WM_STATE", True);
    if (state == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // A length of 0 fetches no contents; only the returned type matters, and it stays None when
    // the window lacks the property.
    if (XGetWindowProperty(x, window, state, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data) !=
        Success)
        return false;
    // Xlib can return a buffer even for a zero-length read, and the caller has to free it.
    if (data != nullptr)
        XFree(data);
    return type != None;
}

// The client window of a top-level one: itself, or a child a window manager framed.
Window ClientWindow(Display *x, Window top)
{
    if (HasWmState(x, top))
        return top;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window client = top;
    if (XQueryTree(x, top, &root, &parent, &children, &count) != 0)
    {
        // XQueryTree lists children from bottom to top, so counting down finds the uppermost match
        // first. Only direct children are looked at; without a match the top-level window itself
        // is the answer.
        for (unsigned int i = count; i-- > 0;)
            if (HasWmState(x, children[i]))
            {
                client = children[i];
                break;
            }
        if (children != nullptr)
            XFree(children);
    }
    return client;
}

// The rectangle from the anchor to the point.
ZVPlatformRect Span(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    // Works for a drag in any direction: anchor (100, 80) and point (60, 120) give x 60, y 80,
    // width 40, height 40.
    return {std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay)};
}

// The context inverts pixels, so drawing the same band a second time restores the screen. Draws
// must therefore come in pairs with an unchanged band.
void DrawBand(Display *x, Window root, GC gc, const ZVPlatformRect &band)
{
    XDrawRectangle(x, root, gc, band.x, band.y, unsigned(band.width), unsigned(band.height));
    XFlush(x);
}
} // namespace

bool ZVPlatformScreenCapture(const ZVPlatformRect &area, int32_t width, int32_t height, uint32_t *r_pixels)
{
    if (XDisplay() == nullptr || area.width <= 0 || area.height <= 0 || width <= 0 || height <= 0)
        return false;
    GdkWindow *root = gdk_screen_get_root_window(gdk_display_get_default_screen(gdk_display_get_default()));
    // The area must lie wholly on the root window: with a root 1920 wide, x 1900 and width 20
    // pass, width 21 fails.
    if (area.x < 0 || area.y < 0 || area.x + area.width > gdk_window_get_width(root) ||
        area.y + area.height > gdk_window_get_height(root))
        return false;
    GdkPixbuf *pixbuf = gdk_pixbuf_get_from_window(root, area.x, area.y, area.width, area.height);
    if (pixbuf == nullptr)
        return false;
    if (width != area.width || height != area.height)
    {
        GdkPixbuf *scaled = gdk_pixbuf_scale_simple(pixbuf, width, height, GDK_INTERP_NEAREST);
        g_object_unref(pixbuf);
        if (scaled == nullptr)
            return false;
        pixbuf = scaled;
    }
    const guchar *bytes = gdk_pixbuf_read_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
    for (int32_t y = 0; y < height; y++)
    {
        // Source rows may end in padding, so they advance by the row stride, while the output rows
        // are packed at exactly width pixels.
        const guchar *in = bytes + size_t(y) * size_t(stride);
        uint32_t *out = r_pixels + size_t(y) * size_t(width);
        // Stepping by the channel count skips an alpha byte if there is one; the result is always
        // opaque. Bytes 0x12, 0x34, 0x56 become 0xFF123456.
        for (int32_t column = 0; column < width; column++, in += channels)
            out[column] = 0xFF000000u | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | uint32_t(in[2]);
    }
    g_object_unref(pixbuf);
    return true;
}

bool ZVPlatformWindowIdRect(uint64_t id, ZVPlatformRect &r_rect)
{
    Display *x = XDisplay();
    if (x == nullptr || id == 0)
        return false;
    GdkDisplay *display = gdk_display_get_default();
    // The id may name a window that is already gone, and an untrapped X error would by default end
    // the program.
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes attributes;
    Window child;
    int left = 0, top = 0;
    // The attributes give a position relative to the parent, so the window's own origin is
    // translated to root coordinates instead.
    bool ok = XGetWindowAttributes(x, Window(id), &attributes) != 0 && attributes.map_state == IsViewable &&
              XTranslateCoordinates(x, Window(id), attributes.root, 0, 0, &left, &top, &child) != 0;
    // The pop stands first in the condition so that it runs even when ok is false; each push needs
    // its pop.
    if (gdk_x11_display_error_trap_pop(display) != 0 || !ok)
        return false;
    r_rect = {left, top, attributes.width, attributes.height};
    return true;
}

uint64_t ZVPlatformTopWindowIdAtPoint(int32_t px, int32_t py)
{
    Display *x = XDisplay();
    if (x == nullptr)
        return 0;
    Window root = DefaultRootWindow(x), child = None;
    int cx, cy;
    GdkDisplay *display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    uint64_t found = 0;
    // Translating from root to root leaves the point unchanged; the call is made for child, the
    // root's direct child under the point. Over the bare root it is None and the result stays 0.
    if (XTranslateCoordinates(x, root, root, px, py, &cx, &cy, &child) != 0 && child != None)
        found = ClientWindow(x, child);
    if (gdk_x11_display_error_trap_pop(display) != 0)
        return 0;
    return found;
}

// Blocks the calling thread in its own event loop until button 1 is released after a drag or
// Escape is pressed. On a false return r_rect is untouched.
bool ZVPlatformScreenChooseRect(ZVPlatformRect &r_rect)
{
    // A connection of its own, so the grab's events come here and not to GDK's loop.
    GdkDisplay *shown = gdk_display_get_default();
    if (XDisplay() == nullptr)
        return false;
    Display *x = XOpenDisplay(gdk_display_get_name(shown));
    if (x == nullptr)
        return false;
    Window root = DefaultRootWindow(x);
    Cursor cross = XCreateFontCursor(x, XC_crosshair);
    unsigned int events = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    bool grabbed = XGrabPointer(x, root, False, events, GrabModeAsync, GrabModeAsync, None, cross, CurrentTime) ==
                   GrabSuccess;
    // Both grabs are required: without the keyboard, Escape could not end the loop. If either
    // fails, the loop is skipped and only the cleanup runs.
    bool keys = grabbed && XGrabKeyboard(x, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    XGCValues values;
    values.function = GXinvert;
    // Lets the band on the root window show across the windows above it; by default drawing is
    // clipped by child windows.
    values.subwindow_mode = IncludeInferiors;
    values.foreground = WhitePixel(x, DefaultScreen(x));
    GC gc = XCreateGC(x, root, GCFunction | GCSubwindowMode | GCForeground, &values);
    bool chosen = false, dragging = false;
    int32_t ax = 0, ay = 0;
    ZVPlatformRect band = {0, 0, 0, 0};
    while (grabbed && keys)
    {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type == ButtonPress && event.xbutton.button == Button1)
        {
            ax = event.xbutton.x_root;
            ay = event.xbutton.y_root;
            band = {ax, ay, 0, 0};
            dragging = true;
            // Even the empty band is drawn, so that the first motion or the release has something
            // to undo.
            DrawBand(x, root, gc, band);
        }
        else if (event.type == MotionNotify && dragging)
        {
            // Skips to the newest queued motion, so that the band is redrawn once and does not lag
            // behind the pointer. When none is queued, event keeps its contents.
            while (XCheckTypedEvent(x, MotionNotify, &event))
                ;
            DrawBand(x, root, gc, band);
            band = Span(ax, ay, event.xmotion.x_root, event.xmotion.y_root);
            DrawBand(x, root, gc, band);
        }
        else if (event.type == ButtonRelease && event.xbutton.button == Button1 && dragging)
        {
            DrawBand(x, root, gc, band);
            r_rect = Span(ax, ay, event.xbutton.x_root, event.xbutton.y_root);
            // Small in both directions counts as a click: 3 by 2 becomes 0 by 0 at the same
            // corner, while 3 by 50 is kept. The call still returns true.
            if (r_rect.width < 4 && r_rect.height < 4)
                r_rect.width = r_rect.height = 0;
            chosen = true;
            break;
        }
        else if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == XK_Escape)
        {
            // A band is on screen only during a drag; drawing it without one would leave a mark.
            if (dragging)
                DrawBand(x, root, gc, band);
            break;
        }
    }
    XFreeGC(x, gc);
    if (keys)
        XUngrabKeyboard(x, CurrentTime);
    if (grabbed)
        XUngrabPointer(x, CurrentTime);
    XFreeCursor(x, cross);
    XCloseDisplay(x);
    return chosen;
}
