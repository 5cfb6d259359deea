// The GTK theme. Each widget type names a chain of CSS nodes (its widget path) and how GTK
// renders it; a style context is made for the chain and the state on every draw, so a change of
// the GTK theme shows at the next draw. Drawing goes through the drawing context as a theme
// element, which the screen context paints back through ZVThemeDrawElementToContext at device
// resolution, rendered offscreen with its alpha rebuilt. Small renderings are kept by all that
// decides their pixels, so a card of like controls renders each look once; any change of GTK's
// settings (its theme among them) drops them.
#include "display/theme_gtk.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/display_gtk.h"
#include "platform/window.h"
#include "display/render_helpers.h"
#include "graphics/gfx/gfx.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/services.h"
#include "graphics/image_bitmap.h"
#include "script/custom_types.h"
#include "script/utilities.h"

namespace
{
// The focus frame's element and the tab pane's frame: types of the GTK theme's own, beyond the
// widget types.
constexpr ZVThemeWidgetType kZVThemeFocusFrame = 1000;
// Both values lie above the highest widget type in kWidgets (61), so RowOf can't mistake them for
// one of the engine's types.
constexpr ZVThemeWidgetType kZVThemeTabPaneFrame = 1001;

// How a widget type is rendered.
enum Render : uint8_t
{
    // IsSupported, GetWidgetRect and DrawWidget treat such a row the same as no row at all.
    kRenderNone,        // no class: the engine draws its own look
    kRenderBox,         // background and frame
    kRenderFrame,       // frame only
    kRenderCheck,
    kRenderOption,
    kRenderArrowButton, // background, frame and an arrow
    kRenderArrow,       // an arrow alone
    kRenderFocus,       // the focus ring
    kRenderSlider,
    // PaintElement has no case for this, so a composite sent to the drawing context as it stands
    // paints nothing. DrawWidget has to break it into parts that have rows of their own.
    kRenderComposite,   // drawn as several parts
    // For these DrawWidget answers true without drawing, which differs from false: the widget
    // counts as handled. A menu part of this kind still goes through DrawPart, and PaintElement
    // then paints nothing for it.
    kRenderInvisible,   // has a class but no look of its own: drawn as nothing
};

// Paint keeps a pointer to a row, and kept renderings are compared by that pointer. Rows must
// therefore stay in static tables and never be built on the fly.
struct WidgetRow
{
    ZVThemeWidgetType type;
    Render render;
    const char *path;     // CSS nodes from the outermost, classes after dots
    // The angle grows clockwise: pi/2 points right, pi down and 3*pi/2 left.
    double arrow_angle;   // for arrows, radians (0 points up)
};

// A type without a row here, such as 13 or 55, is unsupported: IsSupported and DrawWidget answer
// false for it. To add a look, add a row; a composite also needs its own case in DrawWidget.
const WidgetRow kWidgets[] = {
    {2, kRenderCheck, "checkbutton check", 0},
    {3, kRenderBox, "button.text-button", 0},
    {4, kRenderBox, "button", 0},
    {5, kRenderOption, "radiobutton radio", 0},
    {6, kRenderComposite, "combobox", 0},
    {7, kRenderArrowButton, "combobox box button.combo", M_PI},
    {8, kRenderBox, "combobox box button.combo", 0},
    {9, kRenderComposite, "combobox.linked", 0},
    {10, kRenderArrowButton, "combobox box button.combo", M_PI},
    {11, kRenderFrame, "entry", 0},
    {12, kRenderBox, "entry", 0},
    {14, kRenderBox, "notebook.frame stack", 0},
    {15, kRenderBox, "notebook header.top tabs tab", 0},
    {16, kRenderBox, "entry", 0},
    {17, kRenderFrame, "entry", 0},
    {18, kRenderBox, "entry", 0},
    {19, kRenderComposite, "spinbutton.vertical", 0},
    {20, kRenderArrowButton, "spinbutton.vertical button.up", 0},
    {21, kRenderArrowButton, "spinbutton.vertical button.down", M_PI},
    {22, kRenderArrowButton, "spinbutton.horizontal button.down", 3 * M_PI / 2},
    {23, kRenderArrowButton, "spinbutton.horizontal button.up", M_PI / 2},
    {24, kRenderComposite, "scrollbar", 0},
    {25, kRenderBox, "scrollbar.vertical contents trough", 0},
    {26, kRenderBox, "scrollbar.horizontal contents trough", 0},
    {27, kRenderArrowButton, "scrollbar.vertical contents button", 0},
    {28, kRenderArrowButton, "scrollbar.vertical contents button", M_PI},
    {29, kRenderArrowButton, "scrollbar.horizontal contents button", 3 * M_PI / 2},
    {30, kRenderArrowButton, "scrollbar.horizontal contents button", M_PI / 2},
    {31, kRenderBox, "scrollbar.vertical contents trough slider", 0},
    {32, kRenderBox, "scrollbar.horizontal contents trough slider", 0},
    {33, kRenderInvisible, "scrollbar.vertical", 0},
    {34, kRenderInvisible, "scrollbar.horizontal", 0},
    {44, kRenderComposite, "progressbar", 0},
    {45, kRenderBox, "progressbar.horizontal trough", 0},
    {46, kRenderBox, "progressbar.vertical trough", 0},
    {47, kRenderBox, "progressbar.horizontal trough progress", 0},
    {48, kRenderBox, "progressbar.vertical trough progress", 0},
    {49, kRenderComposite, "scale", 0},
    {50, kRenderBox, "scale.vertical contents trough", 0},
    {51, kRenderBox, "scale.horizontal contents trough", 0},
    {52, kRenderSlider, "scale.horizontal contents trough slider", 0},
    {53, kRenderSlider, "scale.vertical contents trough slider", 0},
    {54, kRenderBox, "tooltip.background", 0},
    {56, kRenderFrame, "frame border", 0},
    {57, kRenderFrame, "frame border", 0},
    {58, kRenderFrame, "frame border", 0},
    {59, kRenderFrame, "frame border", 0},
    {60, kRenderBox, "menu", 0},
    {61, kRenderArrowButton, "spinbutton.vertical button", 0},
    // The focus frame of any control.
    {kZVThemeFocusFrame, kRenderFocus, "button", 0},
    {kZVThemeTabPaneFrame, kRenderFrame, "notebook.frame", 0},
};

// Menu parts (element kind 10); the state carried is the engine's widget state bits.
const WidgetRow kMenuParts[] = {
    {kZVThemeMenuBarBackground, kRenderBox, "menubar", 0},
    {kZVThemeMenuBarItem, kRenderBox, "menubar menuitem", 0},
    {kZVThemeMenuFrameInner, kRenderInvisible, "menu", 0},
    {kZVThemeMenuFrame, kRenderBox, "menu", 0},
    {kZVThemeMenuMark, kRenderCheck, "menu menuitem check", 0},
    {kZVThemeMenuMark + 100, kRenderOption, "menu menuitem radio", 0},
    {kZVThemeMenuMarkBackground, kRenderInvisible, "menu menuitem", 0},
    {kZVThemeMenuGutter, kRenderInvisible, "menu", 0},
    {kZVThemeMenuItemPart, kRenderBox, "menu menuitem", 0},
    {kZVThemeMenuSeparator, kRenderBox, "menu separator", 0},
    {kZVThemeMenuSubmenuArrow, kRenderArrow, "menu menuitem arrow", M_PI / 2},
};

// Finds the row by a linear scan in which the first match wins, and returns null for an unknown
// type. The result points into a static table, so it stays valid and may be stored.
const WidgetRow *RowOf(ZVThemeWidgetType type, uint32_t kind = kZVThemeElementWidget)
{
    // Menu parts are numbered apart from widget types, so the kind must pick the table before the
    // number means anything. Any kind other than the menu's is looked up among the widgets.
    if (kind == kZVThemeElementMenu)
    {
        for (const WidgetRow &row : kMenuParts)
            if (row.type == type)
                return &row;
        return nullptr;
    }
    for (const WidgetRow &row : kWidgets)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Translates the engine's state bits one by one, so they combine: pressed with hover gives ACTIVE
// | PRELIGHT. The type matters only for the hilited bit.
GtkStateFlags StateFlags(int32_t state, ZVThemeWidgetType type)
{
    int flags = GTK_STATE_FLAG_NORMAL;
    if ((state & kZVThemeStateDisabled) != 0)
        flags |= GTK_STATE_FLAG_INSENSITIVE;
    if ((state & kZVThemeStatePressed) != 0)
        flags |= GTK_STATE_FLAG_ACTIVE;
    if ((state & kZVThemeStateHover) != 0)
        flags |= GTK_STATE_FLAG_PRELIGHT;
    if ((state & kZVThemeStateFocused) != 0)
        flags |= GTK_STATE_FLAG_FOCUSED;
    // A hilited tab is the current one and gets both flags, whichever of the two the theme's tab
    // rules match on. For other types the bit means checked, as DrawMenuItem uses it for a menu
    // mark.
    if ((state & kZVThemeStateHilited) != 0)
        flags |= type == kZVThemeWidgetTabItem ? GTK_STATE_FLAG_CHECKED | GTK_STATE_FLAG_SELECTED : GTK_STATE_FLAG_CHECKED;
    return GtkStateFlags(flags);
}

// A style context for the chain of nodes, its last node in the state.
GtkStyleContext *MakeContext(const char *chain, GtkStateFlags state)
{
    GtkWidgetPath *path = gtk_widget_path_new();
    std::string text = chain;
    size_t start = 0;
    // Each space-separated word becomes one node, outermost first. "scrollbar.vertical contents
    // trough" gives three nodes: scrollbar with the class vertical, then contents, then trough.
    while (start < text.size())
    {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        std::string node = text.substr(start, end - start);
        // The nodes stand for no real widget, so they carry no type; the theme's rules match them
        // by the name and classes set below.
        int at = gtk_widget_path_append_type(path, G_TYPE_NONE);
        size_t dot = node.find('.');
        // With no dot in the word, dot is npos and substr returns the whole word as the name.
        gtk_widget_path_iter_set_object_name(path, at, node.substr(0, dot).c_str());
        while (dot != std::string::npos)
        {
            // For "button.text-button" dot is 6 and next is npos. The length next - dot - 1 is
            // then huge, substr cuts it at the end of the word, and the class is "text-button".
            // The loop ends when dot takes the npos.
            size_t next = node.find('.', dot + 1);
            gtk_widget_path_iter_add_class(path, at, node.substr(dot + 1, next - dot - 1).c_str());
            dot = next;
        }
        // After the last word end is text.size(), so start passes the size and the loop stops.
        start = end + 1;
    }
    GtkStyleContext *context = gtk_style_context_new();
    gtk_style_context_set_path(context, path);
    gtk_style_context_set_screen(context, gdk_screen_get_default());
    gtk_style_context_set_state(context, state);
    // The context keeps its own hold on the path, so this drops only the local reference.
    gtk_widget_path_unref(path);
    // The caller owns the context and must g_object_unref it, on early returns too.
    return context;
}

// Gives the least outer size of the chain's last node in the normal state, in GTK's units. CSS
// minimum sizes cover only the content, so padding and border of both sides are added; margins are
// left out.
int MinimumSize(const char *chain, bool height)
{
    GtkStyleContext *context = MakeContext(chain, GTK_STATE_FLAG_NORMAL);
    int value = 0;
    // With a min-width of 10, padding of 2 and a border of 1 on either side, the result is 10 + 4
    // + 2 = 16. A theme that sets none of these gives 0, which callers such as MinimumThumb
    // replace with a size of their own.
    gtk_style_context_get(context, GTK_STATE_FLAG_NORMAL, height ? "min-height" : "min-width", &value, nullptr);
    GtkBorder padding, border;
    gtk_style_context_get_padding(context, GTK_STATE_FLAG_NORMAL, &padding);
    gtk_style_context_get_border(context, GTK_STATE_FLAG_NORMAL, &border);
    g_object_unref(context);
    return value + (height ? padding.top + padding.bottom + border.top + border.bottom
                           : padding.left + padding.right + border.left + border.right);
}

// The opaque background colour of the chain of nodes in the state; false when it has none.
bool BackgroundOf(const char *chain, GtkStateFlags state, ZVColor &r_color)
{
    GtkStyleContext *context = MakeContext(chain, state);
    GdkRGBA *background = nullptr;
    // The colour comes back as an allocated copy, which outlives the context and is freed with
    // gdk_rgba_free below.
    gtk_style_context_get(context, gtk_style_context_get_state(context), "background-color", &background, nullptr);
    g_object_unref(context);
    if (background == nullptr)
        return false;
    // The colour is filled in even when it is translucent; only the result tells the caller not to
    // rely on it. When GTK returns no colour at all, r_color is left untouched.
    bool opaque = background->alpha > 0.99;
    r_color = {};
    // Clamping keeps a channel outside 0 to 1 from wrapping in 16 bits. A channel of 0.5 becomes
    // 32768, whose high byte, 128, goes into the pixel.
    r_color.red = uint16_t(std::lround(std::clamp(background->red, 0.0, 1.0) * 65535));
    r_color.green = uint16_t(std::lround(std::clamp(background->green, 0.0, 1.0) * 65535));
    r_color.blue = uint16_t(std::lround(std::clamp(background->blue, 0.0, 1.0) * 65535));
    // Packs the high byte of each channel below a full alpha byte, so pure red gives 0xFFFF0000.
    r_color.pixel = 0xFF000000u | (uint32_t(r_color.red >> 8) << 16) | (uint32_t(r_color.green >> 8) << 8) |
                    uint32_t(r_color.blue >> 8);
    r_color.flags = kZVColorFlagsAll;
    gdk_rgba_free(background);
    return opaque;
}

// What a painter needs: the element in element-local coordinates.
struct Paint
{
    // All that PaintElement reads must be in this struct and compared in operator==. A value that
    // changes the pixels but isn't compared would let a kept rendering be shown for a different
    // look.
    const WidgetRow *row;
    int32_t state;
    double x, y, width, height;
    // The hole is an area of the element left unpainted, in the same local coordinates. Its four
    // values mean nothing when this is false.
    bool has_hole;
    double hole_x, hole_y, hole_width, hole_height;
    // Map local coordinates to pixels of the offscreen rendering: pixel = offset + scale * local.
    // They stay at 1 and 0 when the rendering is made at the element's own size.
    double scale_x, scale_y, offset_x, offset_y;
};

// The exact comparison of doubles is intended: a different fraction of a pixel in an offset
// changes the antialiased edges, so such a rendering must not be reused.
bool operator==(const Paint &a, const Paint &b)
{
    // The hole counts only where there is one.
    return a.row == b.row && a.state == b.state && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height && a.has_hole == b.has_hole &&
           (!a.has_hole || (a.hole_x == b.hole_x && a.hole_y == b.hole_y && a.hole_width == b.hole_width &&
                            a.hole_height == b.hole_height)) &&
           a.scale_x == b.scale_x && a.scale_y == b.scale_y && a.offset_x == b.offset_x && a.offset_y == b.offset_y;
}

// The kept renderings, oldest first. Only small ones are kept, and only so many: a face or a
// frame of a control, not a window-sized pane.
struct Rendered
{
    Paint paint;
    // The size in rendered pixels, which can be less than the scaled element when part of it is
    // clipped away.
    uint32_t width, height;
    // Holds one reference, taken in KeepRendering and given back when the entry is pushed out or
    // dropped.
    ZVGfxImage *image;
};
constexpr size_t kKeptRenderings = 64;
// Counted in rendered pixels, 32768 in all: 200 by 100 is kept, 300 by 120 is not. On a display of
// scale 2 the same control takes four times as many.
constexpr uint32_t kKeptPixels = 256 * 128;
std::vector<Rendered> s_rendered;
// Stays true once the handler is connected, even after DropRenderings, so the handler is never
// connected twice.
bool s_watching_settings = false;

// Gives back the references held by the list. Runs on Unload and on any change of the settings;
// later draws simply fill the list again.
void DropRenderings()
{
    for (Rendered &kept : s_rendered)
        ZVGfxImageRelease(kept.image);
    s_rendered.clear();
}

// Connected to "notify" without a property name, so it runs for every property of the settings,
// not just the theme's name. Fonts, scale or animation settings thus also empty the list, which
// costs only new renderings.
void SettingsChanged(GObject *, GParamSpec *, gpointer) { DropRenderings(); }

// The result is borrowed from the list: use it before anything can push out or drop entries, or
// retain it. A hit doesn't move the entry, so the list stays in order of creation, not of last
// use.
ZVGfxImage *FindRendering(const Paint &paint, uint32_t width, uint32_t height)
{
    for (const Rendered &kept : s_rendered)
        if (kept.width == width && kept.height == height && kept.paint == paint)
            return kept.image;
    return nullptr;
}

// Takes its own reference to the image; the caller still has to release the one it holds. The
// image may also not be kept at all, so callers can't count on finding it later.
void KeepRendering(const Paint &paint, uint32_t width, uint32_t height, ZVGfxImage *image)
{
    // The product is taken in 64 bits because two large 32-bit sizes could wrap to a small number
    // and pass the limit.
    if (uint64_t(width) * height > kKeptPixels)
        return;
    // The watch has to be in place before the first rendering is kept. Without settings to watch
    // nothing is kept, since a change of the theme would then go unnoticed and old looks would
    // stay on screen.
    if (!s_watching_settings)
    {
        GtkSettings *settings = gtk_settings_get_default();
        if (settings == nullptr)
            return;
        g_signal_connect(settings, "notify", G_CALLBACK(SettingsChanged), nullptr);
        s_watching_settings = true;
    }
    // Makes room before adding, so the list never holds more than 64 entries. The image is
    // released first because erasing the entry doesn't do it.
    if (s_rendered.size() >= kKeptRenderings)
    {
        ZVGfxImageRelease(s_rendered.front().image);
        s_rendered.erase(s_rendered.begin());
    }
    s_rendered.push_back({paint, width, height, ZVGfxImageRetain(image)});
}

// The callback that ZVThemeDrawElementToContext passes to the offscreen renderer, with its Paint
// as data. The result must depend on nothing but the Paint and the GTK settings, because it may be
// kept and shown again.
void PaintElement(cairo_t *cr, void *data)
{
    const Paint &p = *static_cast<const Paint *>(data);
    // The translation comes first so that the offset counts in pixels and isn't scaled. With an
    // offset of -3 and a scale of 2, local 10 lands on pixel 17.
    cairo_translate(cr, p.offset_x, p.offset_y);
    cairo_scale(cr, p.scale_x, p.scale_y);
    if (p.has_hole)
    {
        // Under the even-odd rule a point inside both rectangles is crossed twice and falls
        // outside the clip. An element of 100 by 20 with a hole of 96 by 16 at (2, 2) thus paints
        // only a band 2 wide along its edges.
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_rectangle(cr, p.hole_x, p.hole_y, p.hole_width, p.hole_height);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
    }
    GtkStyleContext *context = MakeContext(p.row->path, StateFlags(p.state, p.row->type));
    switch (p.row->render)
    {
    // The frame goes over the background, as the theme's border may be translucent or overlap the
    // fill; the other order would paint over it.
    case kRenderBox:
        gtk_render_background(context, cr, p.x, p.y, p.width, p.height);
        gtk_render_frame(context, cr, p.x, p.y, p.width, p.height);
        break;
    case kRenderFrame:
        gtk_render_frame(context, cr, p.x, p.y, p.width, p.height);
        break;
    case kRenderCheck:
        gtk_render_background(context, cr, p.x, p.y, p.width, p.height);
        gtk_render_frame(context, cr, p.x, p.y, p.width, p.height);
        // The mark comes last, on top of its box. Whether it shows as checked depends on the
        // CHECKED flag already set in the context's state.
        gtk_render_check(context, cr, p.x, p.y, p.width, p.height);
        break;
    case kRenderOption:
        gtk_render_background(context, cr, p.x, p.y, p.width, p.height);
        gtk_render_frame(context, cr, p.x, p.y, p.width, p.height);
        gtk_render_option(context, cr, p.x, p.y, p.width, p.height);
        break;
    case kRenderArrowButton:
    {
        gtk_render_background(context, cr, p.x, p.y, p.width, p.height);
        gtk_render_frame(context, cr, p.x, p.y, p.width, p.height);
        // The arrow takes half of the shorter side and is centred. In a button of 16 by 20 the
        // size is 8 and the arrow starts at (4, 6).
        double size = std::min(p.width, p.height) / 2;
        gtk_render_arrow(context, cr, p.row->arrow_angle, p.x + (p.width - size) / 2, p.y + (p.height - size) / 2,
                         size);
        break;
    }
    case kRenderFocus:
        gtk_render_focus(context, cr, p.x, p.y, p.width, p.height);
        break;
    case kRenderArrow:
    {
        // With no button around it the arrow gets more of the space: in 17 by 20 it is 10.2 in
        // size and starts at (3.4, 4.9).
        double size = std::min(p.width, p.height) * 0.6;
        gtk_render_arrow(context, cr, p.row->arrow_angle, p.x + (p.width - size) / 2, p.y + (p.height - size) / 2, size);
        break;
    }
    // GTK needs the orientation beside the style context. Of the slider types, the right-hand
    // thumb is the one for a vertical scale.
    case kRenderSlider:
        gtk_render_slider(context, cr, p.x, p.y, p.width, p.height,
                          p.row->type == kZVThemeWidgetSliderThumbRight ? GTK_ORIENTATION_VERTICAL
                                                                        : GTK_ORIENTATION_HORIZONTAL);
        break;
    // Composite and invisible rows end here with nothing painted; the context is still released
    // below.
    default:
        break;
    }
    g_object_unref(context);
}

// Hands one element to the drawing context.
bool DrawPart(ZVDrawingContext *context, ZVTheme *theme, ZVThemeWidgetType type, int32_t state,
              const ZVRectangle &rect, const ZVRectangle *hole, uint32_t kind = kZVThemeElementWidget)
{
    // An empty rectangle counts as drawn, so callers may pass empty parts, such as a progress
    // chunk of width 0, without a check of their own.
    if (rect.width == 0 || rect.height == 0)
        return true;
    ZVThemePartInfo part = {};
    part.theme = theme;
    part.part = type;
    part.state = state;
    part.destination = rect;
    part.theme_clip = rect;
    if (hole != nullptr)
    {
        // Here the clip field carries the hole, the area to leave out, not the area to paint.
        // ZVThemeDrawElementToContext reads it back in that sense, so the two must change
        // together.
        part.has_clip = 1;
        part.clip = *hole;
    }
    // Nothing is painted by GTK at this point. The part only describes the element, and GTK's
    // drawing happens when ZVThemeDrawElementToContext gets it back.
    return context->DrawTheme(kind, part);
}

bool DrawMenuPart(ZVDrawingContext *context, ZVTheme *theme, int32_t part, int32_t state, const ZVRectangle &rect)
{
    return DrawPart(context, theme, part, state, rect, nullptr, kZVThemeElementMenu);
}

// Has no fields: each answer is worked out from the tables and the current GTK settings. The kept
// renderings belong to the namespace, so all instances share them.
class ZVGtkTheme : public ZVTheme
{
public:
    bool Load() override
    {
        // Must come before MakeContext, which needs a default screen.
        if (ZVNoUserInterface || gdk_screen_get_default() == nullptr)
            return false;
        // The theme can draw only what its settings resolve: a button's style context proves it.
        GtkStyleContext *context = MakeContext("button", GTK_STATE_FLAG_NORMAL);
        bool usable = context != nullptr;
        if (context != nullptr)
            g_object_unref(context);
        return usable;
    }
    void Unload() override { DropRenderings(); }
    int32_t GetKind() override { return 6; }
    uint16_t GetLookAndFeel() override { return kZVLookAndFeelWindows95; }
    int32_t GetMetric(int32_t index) override
    {
        switch (index)
        {
        case 0:
        case 5: return -1;
        case 1: return 12;
        case 2: return 11;
        case 3:
        case 4: return 2;
        case 12: return 20;
        default: return 0;
        }
    }
    // Composite and invisible types count as supported too, since DrawWidget handles both.
    bool IsSupported(ZVThemeWidgetType type) override
    {
        const WidgetRow *row = RowOf(type);
        return row != nullptr && row->render != kRenderNone;
    }
    bool GetWidgetRect(const ZVThemeWidget &widget, int32_t which, const ZVRectangle &rect, ZVRectangle &r_rect) override;
    bool DrawWidget(ZVDrawingContext *context, const ZVThemeWidget &widget, const ZVRectangle &rect) override;
    // Scrollbars, spin buttons and sliders are split by the same Geometry that places their parts
    // for drawing, so the part reported is the one shown at that point. Other types are one piece,
    // either hit or not.
    int32_t HitTest(const ZVThemeWidget &widget, int16_t x, int16_t y, const ZVRectangle &rect) override
    {
        if (widget.type == kZVThemeWidgetSpin || widget.type == kZVThemeWidgetScrollbar ||
            widget.type == kZVThemeWidgetSlider)
        {
            ZVThemeGeometry geometry;
            Geometry(widget, rect, geometry);
            return ZVThemeGeometryHitTest(geometry, x, y);
        }
        return ZVRectangleContainsPoint(rect, x, y) ? kZVThemePartInside : kZVThemePartNone;
    }
    bool HasFeature(uint32_t feature) override { return feature == 0; }
    bool GetMenuColor(const ZVThemeWidget &widget, int32_t index, ZVStringRef &r_color) override
    {
        if (widget.type != kZVThemeWidgetMenu)
            return ZVStringCreateWithCString("", r_color);
        static const char *const kColors[4] = {"0,0,0", "255,0,0", "255,255,0", "155,155,155"};
        // Must stay ahead of the two four-entry tables being indexed below.
        if (index < 0 || index > 3)
            return false;
        // The GTK theme's own colours of menu text, the selected item, the menu and its shadow.
        static const char *const kPaths[4] = {"menu menuitem label", "menu menuitem", "menu", "menu separator"};
        // The selected item's colour is the background of a hovered menu item, because that is how
        // GTK marks the chosen entry.
        GtkStyleContext *context = MakeContext(kPaths[index], index == 1 ? GTK_STATE_FLAG_PRELIGHT : GTK_STATE_FLAG_NORMAL);
        // An alpha of 0 stands for no colour found. It survives when GTK returns no background,
        // and the test below then picks the fixed colour.
        GdkRGBA rgba = {0, 0, 0, 0};
        if (index == 0)
            gtk_style_context_get_color(context, gtk_style_context_get_state(context), &rgba);
        else
        {
            GdkRGBA *background = nullptr;
            gtk_style_context_get(context, gtk_style_context_get_state(context), "background-color", &background, nullptr);
            if (background != nullptr)
            {
                rgba = *background;
                gdk_rgba_free(background);
            }
        }
        g_object_unref(context);
        // Menus and separators often have no background of their own, and a clear one would
        // otherwise read as black. The text colour, index 0, is used as GTK gives it.
        if (rgba.alpha == 0 && index != 0)
            return ZVStringCreateWithCString(kColors[index], r_color);
        // The alpha is dropped and each channel scaled to 0 to 255, so a red of 0.2 is written as
        // 51.
        return ZVStringFormat(r_color, "%d,%d,%d", int(std::lround(rgba.red * 255)), int(std::lround(rgba.green * 255)),
                              int(std::lround(rgba.blue * 255)));
    }
    int32_t GetMenuMetric(int32_t) override { return 40; }
    // The window keeps the rounded corners of the theme's tooltip: one rectangle per row, each
    // row inside the corners' arcs.
    bool ShapeTooltipWindow(ZVWindowRef window, const ZVRectangle &rect) override
    {
        ZVPlatformWindow *platform = ZVDisplayPlatformWindow(window);
        if (platform == nullptr || rect.width == 0 || rect.height == 0)
            return false;
        GtkStyleContext *context = MakeContext("tooltip.background", GTK_STATE_FLAG_NORMAL);
        gint radius = 0;
        gtk_style_context_get(context, GTK_STATE_FLAG_NORMAL, GTK_STYLE_PROPERTY_BORDER_RADIUS, &radius, nullptr);
        g_object_unref(context);
        int32_t width = rect.width, height = rect.height;
        // Held to half the shorter side so that the insets of the two sides can't cross. A tooltip
        // 6 high with a radius of 8 gets 3.
        radius = std::min<gint>(radius, std::min(width, height) / 2);
        // Square corners need no shape, so the window is left as it is and the caller is told so.
        if (radius <= 0)
            return false;
        std::vector<ZVPlatformRect> rows;
        rows.reserve(size_t(height));
        for (int32_t y = 0; y < height; y++)
        {
            // The distance to the nearer of the top and bottom edges, which gives both ends of the
            // window the same arcs.
            int32_t from_edge = std::min(y, height - 1 - y);
            int32_t inset = 0;
            if (from_edge < radius)
            {
                // Measured from the row's middle to the centre of the arc. For a radius of 6, row
                // 0 has dy = 5.5, the arc is sqrt(36 - 30.25), about 2.4, wide there, and the
                // inset is ceil(6 - 2.4 - 0.5) = 4. Rows 1 to 5 get 2, 1, 1, 0 and 0.
                double dy = radius - from_edge - 0.5;
                inset = int32_t(std::ceil(radius - std::sqrt(double(radius) * radius - dy * dy) - 0.5));
            }
            // The inset is taken off both sides: in a window 100 wide, an inset of 4 leaves a row
            // from 4 with a width of 92.
            rows.push_back({inset, y, width - 2 * inset, 1});
        }
        ZVPlatformWindowSetShape(platform, rows.data(), uint32_t(rows.size()));
        return true;
    }
    bool DrawTooltipBackground(ZVDrawingContext *context, const ZVRectangle &rect) override
    {
        return DrawPart(context, this, kZVThemeWidgetTooltip, 0, rect, nullptr);
    }
    void SetTooltipTextColor(ZVDrawingContext *context) override
    {
        // The dark grey stands when the theme names no colour, because GetTooltipTextColor leaves
        // its argument alone if it fails. The factor 257 widens a byte to 16 bits: 64 (0x40)
        // becomes 0x4040.
        ZVColor color = {0x404040, 64 * 257, 64 * 257, 64 * 257, 8};
        GetTooltipTextColor(color);
        context->SetForeground(color);
    }
    // The GTK theme's own colour of tooltip text, which its tooltip background is made for.
    bool GetTooltipTextColor(ZVColor &r_color) override
    {
        GtkStyleContext *context = MakeContext("tooltip.background label", GTK_STATE_FLAG_NORMAL);
        GdkRGBA rgba = {0, 0, 0, 0};
        gtk_style_context_get_color(context, GTK_STATE_FLAG_NORMAL, &rgba);
        g_object_unref(context);
        // The alpha starts at 0, so this covers both no colour and a fully clear one. r_color is
        // written only after this test.
        if (rgba.alpha == 0)
            return false;
        uint16_t red = uint16_t(std::lround(rgba.red * 65535)), green = uint16_t(std::lround(rgba.green * 65535)),
                 blue = uint16_t(std::lround(rgba.blue * 65535));
        r_color = {uint32_t((red >> 8) << 16 | (green >> 8) << 8 | (blue >> 8)), red, green, blue, 8};
        return true;
    }
    int32_t GetGeneration() override { return 3; }
    bool DrawFocusBorder(ZVDrawingContext *context, const ZVRectangle &rect) override
    {
        return DrawPart(context, this, kZVThemeFocusFrame, 0, rect, nullptr);
    }
    bool DrawMenuFrame(ZVDrawingContext *context, const ZVRectangle &rect, bool gutter) override
    {
        // The inner frame and the gutter have invisible rows in this theme, so the menu's look
        // comes from this part alone. The others are still sent, in order from the outside in.
        DrawMenuPart(context, this, kZVThemeMenuFrame, 0, rect);
        DrawMenuPart(context, this, kZVThemeMenuFrameInner, 0, ZVRectangleInset(rect, 3));
        // The gutter loses 3 at the top and the bottom. A height of 4 would give -2, which wraps
        // to 65534 in the 16-bit field.
        if (gutter && rect.height > 6)
            DrawMenuPart(context, this, kZVThemeMenuGutter, 0,
                         {int16_t(rect.x + 3), int16_t(rect.y + 3), 28, uint16_t(rect.height - 6)});
        return true;
    }
    bool DrawMenuBarBackground(ZVDrawingContext *context, const ZVRectangle &rect, bool active) override
    {
        // The bar of an inactive window is drawn in GTK's insensitive state.
        return DrawMenuPart(context, this, kZVThemeMenuBarBackground, active ? 0 : kZVThemeStateDisabled, rect);
    }
    bool DrawMenuBarItem(ZVDrawingContext *context, const ZVRectangle &rect, bool pressed, bool hover,
                         bool disabled) override
    {
        // A pressed item is also given hover, so a theme that marks open menus by hover shows it
        // even when the pointer has moved into the menu.
        int32_t state = (pressed ? kZVThemeStatePressed | kZVThemeStateHover : 0) | (hover ? kZVThemeStateHover : 0) |
                        (disabled ? kZVThemeStateDisabled : 0);
        return DrawMenuPart(context, this, kZVThemeMenuBarItem, state, rect);
    }
    bool DrawMenuItem(ZVDrawingContext *context, const ZVRectangle &rect, const ZVThemeMenuItem &item) override
    {
        int32_t disabled = item.disabled ? kZVThemeStateDisabled : 0;
        // A separator is a line one unit high in the middle of the entry, at 4 below the top for a
        // height of 9. It returns here because none of the parts below apply to it.
        if (item.separator)
            return DrawMenuPart(context, this, kZVThemeMenuSeparator, 0,
                                {rect.x, int16_t(rect.y + rect.height / 2), rect.width, 1});
        // The chosen entry shows as GTK's hovered item.
        DrawMenuPart(context, this, kZVThemeMenuItemPart, (item.pressed ? kZVThemeStateHover : 0) | disabled, rect);
        // The mark is drawn when the entry can have one and is switched on; an entry that is off
        // shows no empty box.
        if (item.mark != 0 && item.hilited)
        {
            ZVRectangle box = {rect.x, rect.y, 22, rect.height};
            DrawMenuPart(context, this, kZVThemeMenuMarkBackground, disabled, box);
            // A box of 16 centred in height: an entry 24 high puts it 4 below the top.
            ZVRectangle mark = {int16_t(rect.x + 3), int16_t(rect.y + (rect.height - 16) / 2), 16, 16};
            // A mark of 2 takes the radio row, which kMenuParts lists under the mark's number plus
            // 100. The two places must use the same offset.
            DrawMenuPart(context, this, item.mark == 2 ? kZVThemeMenuMark + 100 : kZVThemeMenuMark,
                         kZVThemeStateHilited | disabled, mark);
        }
        // The arrow takes the last 17 units of the entry and is left out when it would fill the
        // entry's whole width or more.
        if (item.cascade && rect.width > 17)
            DrawMenuPart(context, this, kZVThemeMenuSubmenuArrow, disabled,
                         {int16_t(rect.x + rect.width - 17), rect.y, 17, rect.height});
        return true;
    }
    uint16_t GetTooltipExtraHeight() override { return 3; }
    // The window's background and the selected rows' background.
    bool GetSystemColors(ZVColor &r_background, ZVColor &r_hilite) override
    {
        // Both colours must be opaque for the answer to be true. If the first fails the second
        // isn't looked up, so r_background may be filled and r_hilite untouched when this returns
        // false.
        return BackgroundOf("window.background", GTK_STATE_FLAG_NORMAL, r_background) &&
               BackgroundOf("treeview.view", GTK_STATE_FLAG_SELECTED, r_hilite);
    }

private:
    // The least length along the bar: the slider's height when vertical, its width when
    // horizontal. A theme that sets none gets 20, which keeps the thumb large enough to grab.
    int32_t MinimumThumb(bool vertical)
    {
        int size = MinimumSize(vertical ? "scrollbar.vertical contents trough slider"
                                        : "scrollbar.horizontal contents trough slider",
                               vertical);
        return size > 0 ? size : 20;
    }
    // The one place where a widget is divided into arrows, track and thumb. GetWidgetRect, HitTest
    // and the drawing all go through it, so a change here moves what is drawn and what is hit
    // together.
    void Geometry(const ZVThemeWidget &widget, const ZVRectangle &rect, ZVThemeGeometry &r_geometry)
    {
        bool vertical = (widget.attributes & kZVThemeAttributeVertical) != 0;
        if (widget.type == kZVThemeWidgetSlider)
        {
            const char *thumb = vertical ? "scale.vertical contents trough slider" : "scale.horizontal contents trough slider";
            ZVThemeSliderGeometry(widget, rect, MinimumSize(thumb, false), MinimumSize(thumb, true), r_geometry);
        }
        else
        {
            // As GTK does, the slider's least length gives way to a track shorter than it.
            int32_t track = vertical ? rect.height - 2 * rect.width : rect.width - 2 * rect.height;
            // The track is the bar's length less two square arrow buttons. With a least thumb of
            // 40, a vertical bar of 15 by 100 has a track of 70 and keeps 40, one of 15 by 50 has
            // 20 and gets 20, and one of 15 by 20 comes to -10 and gets 1.
            ZVThemeScrollbarGeometry(widget, rect, std::max(std::min(MinimumThumb(vertical), track), 1), r_geometry);
        }
    }
    void DrawScrollbar(ZVDrawingContext *context, const ZVThemeWidget &widget, const ZVRectangle &rect);
};

// Answers from the first of three sources that applies: fixed arithmetic for combo and text field
// parts, Geometry for parts of bars and sliders, and the GTK style for the rest. On false r_rect
// hasn't been set.
bool ZVGtkTheme::GetWidgetRect(const ZVThemeWidget &widget, int32_t which, const ZVRectangle &rect, ZVRectangle &r_rect)
{
    bool combo = widget.type == kZVThemeWidgetComboText || widget.type == kZVThemeWidgetTextField;
    if ((which == kZVThemeRectPart && combo) ||
        (which == kZVThemeRectContent && widget.type == kZVThemeWidgetTextField && widget.part == kZVThemePartTextArea))
    {
        // The drop button is a square one unit inside the right, top and bottom edges. In a field
        // of 100 by 20 the side is 18 and the button starts at x + 81, y + 1.
        int32_t side = rect.height > 2 ? rect.height - 2 : 0;
        ZVRectangle button = {int16_t(rect.x + rect.width - side - 1), int16_t(rect.y + 1), uint16_t(side),
                              uint16_t(side)};
        if (widget.part == kZVThemePartDropButton)
        {
            r_rect = button;
            return true;
        }
        if (widget.part == kZVThemePartTextArea)
        {
            // As a part the text area is the whole field; its content stops short of the button.
            // For 100 by 20 the inset leaves a width of 98, and taking off the side of 18 leaves
            // 80.
            if (which == kZVThemeRectPart)
                r_rect = rect;
            else
            {
                r_rect = ZVRectangleInset(rect, 1);
                r_rect.width = uint16_t(r_rect.width > side ? r_rect.width - side : 0);
            }
            return true;
        }
    }
    if (which == kZVThemeRectPart &&
        (widget.type == kZVThemeWidgetScrollbar || widget.type == kZVThemeWidgetProgress || widget.type == kZVThemeWidgetSlider))
    {
        ZVThemeGeometry g;
        Geometry(widget, rect, g);
        // A part that isn't one of the five pieces answers false and doesn't go on to the style
        // lookup below.
        switch (widget.part)
        {
        case kZVThemePartFirstArrow: r_rect = g.first_arrow; return true;
        case kZVThemePartSecondArrow: r_rect = g.second_arrow; return true;
        case kZVThemePartTrackBefore: r_rect = g.track_before; return true;
        case kZVThemePartTrackAfter: r_rect = g.track_after; return true;
        case kZVThemePartThumb: r_rect = g.thumb; return true;
        default: return false;
        }
    }
    const WidgetRow *row = RowOf(widget.type);
    // A composite has no single node whose padding or size would describe it.
    if (row == nullptr || row->render == kRenderNone || row->render == kRenderComposite)
        return false;
    // Padding and border are read for the widget's own state, as a theme may change them when a
    // control is pressed or disabled.
    GtkStyleContext *context = MakeContext(row->path, StateFlags(widget.state, widget.type));
    GtkStateFlags state = gtk_style_context_get_state(context);
    if (which == kZVThemeRectContent)
    {
        GtkBorder padding, border;
        gtk_style_context_get_padding(context, state, &padding);
        gtk_style_context_get_border(context, state, &border);
        int32_t left = padding.left + border.left, top = padding.top + border.top;
        int32_t width = int32_t(rect.width) - left - padding.right - border.right;
        int32_t height = int32_t(rect.height) - top - padding.bottom - border.bottom;
        // Padding wider than the widget gives an empty rectangle; without the test a negative size
        // would wrap to a huge unsigned one. With 8 of padding and 1 of border on each side, a
        // width of 80 leaves 62 starting at x + 9.
        r_rect = {int16_t(rect.x + left), int16_t(rect.y + top), uint16_t(width > 0 ? width : 0),
                  uint16_t(height > 0 ? height : 0)};
    }
    else
    {
        // Any other request gets the least size, placed at the widget's origin. MinimumSize makes
        // contexts of its own, so this one is released first.
        g_object_unref(context);
        r_rect = {rect.x, rect.y, uint16_t(MinimumSize(row->path, false)), uint16_t(MinimumSize(row->path, true))};
        return true;
    }
    g_object_unref(context);
    return true;
}

void ZVGtkTheme::DrawScrollbar(ZVDrawingContext *context, const ZVThemeWidget &widget, const ZVRectangle &rect)
{
    bool vertical = (widget.attributes & kZVThemeAttributeVertical) != 0;
    ZVThemeGeometry g;
    Geometry(widget, rect, g);
    // Hover and press belong to the one part named by the widget; the others share only being
    // disabled. With the thumb pressed, the arrows and the track are drawn in their normal state.
    int32_t base = widget.state & kZVThemeStateDisabled;
    auto state_of = [&](int32_t part) { return widget.part == part ? widget.state : base; };
    if (g.too_short)
    {
        // Two spin buttons: the half at the top or left points up or left, the other down or right.
        DrawPart(context, this, vertical ? kZVThemeWidgetSpinUp : kZVThemeWidgetSpinLeft, state_of(kZVThemePartFirstArrow),
                 g.second_arrow, nullptr);
        DrawPart(context, this, vertical ? kZVThemeWidgetSpinDown : kZVThemeWidgetSpinRight,
                 state_of(kZVThemePartSecondArrow), g.first_arrow, nullptr);
        return;
    }
    // The trough is drawn as one piece under the thumb, so that its border and rounded ends aren't
    // broken at the thumb's edges.
    ZVRectangle track = ZVRectangleUnion(ZVRectangleUnion(g.track_before, g.thumb), g.track_after);
    DrawPart(context, this, vertical ? kZVThemeWidgetTrackVertical : kZVThemeWidgetTrackHorizontal,
             state_of(kZVThemePartTrackBefore), track, nullptr);
    DrawPart(context, this, vertical ? kZVThemeWidgetArrowUp : kZVThemeWidgetArrowLeft, state_of(kZVThemePartFirstArrow),
             g.first_arrow, nullptr);
    // The thumb has to follow the track, which covers the same area. A geometry without a thumb
    // leaves it empty.
    if (g.thumb.width != 0 && g.thumb.height != 0)
        DrawPart(context, this, vertical ? kZVThemeWidgetThumbVertical : kZVThemeWidgetThumbHorizontal,
                 state_of(kZVThemePartThumb), g.thumb, nullptr);
    DrawPart(context, this, vertical ? kZVThemeWidgetArrowDown : kZVThemeWidgetArrowRight,
             state_of(kZVThemePartSecondArrow), g.second_arrow, nullptr);
}

bool ZVGtkTheme::DrawWidget(ZVDrawingContext *context, const ZVThemeWidget &widget, const ZVRectangle &rect)
{
    const WidgetRow *row = RowOf(widget.type);
    if (row == nullptr || row->render == kRenderNone)
        return false;
    // Answered before the switch, so an invisible type never reaches the drawing context. True
    // tells the caller there is nothing left to draw.
    if (row->render == kRenderInvisible)
        return true;
    bool vertical = (widget.attributes & kZVThemeAttributeVertical) != 0;
    // The data pointer's type depends on data_kind, so it may be read as a range only for that
    // kind. For others range is null, and cases that need it must test for that.
    const ZVThemeRange *range =
        widget.data_kind == kZVThemeDataRange ? static_cast<const ZVThemeRange *>(widget.data) : nullptr;
    switch (widget.type)
    {
    case kZVThemeWidgetTabPane:
        // The page's background inside the notebook's frame.
        DrawPart(context, this, kZVThemeWidgetTabPane, widget.state, rect, nullptr);
        // The frame follows the page's background so that the background doesn't cover the border.
        return DrawPart(context, this, kZVThemeTabPaneFrame, widget.state, rect, nullptr);
    case kZVThemeWidgetComboBox:
        // The face fills the whole box, and the arrow button goes over it, 15 wide and ending 2
        // short of the right edge. In a box 100 wide it covers 83 to 98.
        DrawPart(context, this, kZVThemeWidgetReadOnlyComboBox, widget.state, rect, nullptr);
        return DrawPart(context, this, kZVThemeWidgetComboBoxButton, widget.state,
                        {int16_t(rect.x + rect.width - 17), rect.y, 15, rect.height}, nullptr);
    case kZVThemeWidgetComboText:
    {
        // A copy, because GetWidgetRect takes the wanted part from the widget itself. Both
        // rectangles start as the full one in case it answers false.
        ZVThemeWidget part = widget;
        ZVRectangle text = rect, button = rect;
        part.part = kZVThemePartTextArea;
        GetWidgetRect(part, kZVThemeRectPart, rect, text);
        part.part = kZVThemePartDropButton;
        GetWidgetRect(part, kZVThemeRectPart, rect, button);
        DrawPart(context, this, kZVThemeWidgetComboDropButton, widget.state, button, nullptr);
        return DrawPart(context, this, kZVThemeWidgetTextField, widget.state, text, nullptr);
    }
    case kZVThemeWidgetTextField:
    case kZVThemeWidgetTextFieldFrame:
    {
        ZVThemeWidget content = widget;
        ZVRectangle inside = rect;
        GetWidgetRect(content, kZVThemeRectContent, rect, inside);
        // The hole reaches to one unit inside the content area, so the border and the padding are
        // painted and the middle keeps what was there before.
        ZVRectangle hole = ZVRectangleInset(inside, 1);
        return DrawPart(context, this, widget.type, widget.state, rect, &hole);
    }
    case kZVThemeWidgetSpin:
    case kZVThemeWidgetScrollbar:
        // A scrollbar can't place its thumb without a range. A spin button has no thumb and goes
        // on to the same routine without one.
        if (widget.type == kZVThemeWidgetScrollbar && range == nullptr)
            return false;
        DrawScrollbar(context, widget, rect);
        return true;
    case kZVThemeWidgetProgress:
    {
        if (range == nullptr)
            return false;
        int32_t base = widget.state & kZVThemeStateDisabled;
        DrawPart(context, this, vertical ? kZVThemeWidgetProgressBarVertical : kZVThemeWidgetProgressBar, base, rect, nullptr);
        // An empty range would divide by zero below; it shows as a bare trough.
        if (range->end == range->start)
            return true;
        // For a range of 0 to 200 and a position of 50 the fraction is 0.25, so a bar 120 wide
        // gets a chunk of 30. Positions outside the range are held to an empty or a full bar.
        double fraction = (range->position - range->start) / (range->end - range->start);
        fraction = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
        ZVRectangle chunk = rect;
        if (vertical)
        {
            chunk.height = uint16_t(rect.height * fraction);
            // A vertical bar fills from the bottom: a chunk of 30 in a height of 120 starts 90
            // below the top.
            chunk.y = int16_t(rect.y + rect.height - chunk.height);
        }
        else
            chunk.width = uint16_t(rect.width * fraction);
        return DrawPart(context, this, vertical ? kZVThemeWidgetProgressChunkVertical : kZVThemeWidgetProgressChunk, base,
                        chunk, nullptr);
    }
    case kZVThemeWidgetSlider:
    {
        ZVThemeGeometry g;
        Geometry(widget, rect, g);
        int32_t base = widget.state & kZVThemeStateDisabled;
        bool track_active = widget.part == kZVThemePartTrackBefore || widget.part == kZVThemePartTrackAfter;
        // The trough's thickness is measured across the slider's axis, hence the negated flag: the
        // width for a vertical one, the height for a horizontal one. A theme that sets none gets
        // 4.
        int32_t thickness = MinimumSize(vertical ? "scale.vertical contents trough" : "scale.horizontal contents trough",
                                        !vertical);
        thickness = thickness > 0 ? thickness : 4;
        // The trough runs the full length and is centred across it: 4 thick in a height of 20, it
        // starts at y + 8.
        ZVRectangle track = vertical ? ZVRectangle{int16_t(rect.x + (rect.width - thickness) / 2), rect.y,
                                                   uint16_t(thickness), rect.height}
                                     : ZVRectangle{rect.x, int16_t(rect.y + (rect.height - thickness) / 2), rect.width,
                                                   uint16_t(thickness)};
        // The track comes first because the thumb lies over it. As in DrawScrollbar, the full
        // state goes only to the part the widget names.
        DrawPart(context, this, vertical ? kZVThemeWidgetSliderTrackVertical : kZVThemeWidgetSliderTrackHorizontal,
                 track_active ? widget.state : base, track, nullptr);
        return DrawPart(context, this, vertical ? kZVThemeWidgetSliderThumbRight : kZVThemeWidgetSliderThumbBottom,
                        widget.part == kZVThemePartThumb ? widget.state : base, g.thumb, nullptr);
    }
    default:
        break;
    }
    // A rectangle given with the widget (a group box's label, a face the control fills itself)
    // is left unpainted.
    if (widget.data_kind == kZVThemeDataRectangle && widget.data != nullptr)
        return DrawPart(context, this, widget.type, widget.state, rect, static_cast<const ZVRectangle *>(widget.data));
    return DrawPart(context, this, widget.type, widget.state, rect, nullptr);
}
} // namespace

ZVTheme *ZVGtkThemeCreate()
{
    // The same condition as in Load. Without a screen, or when the allocation fails, the result is
    // null, so callers must test it.
    if (ZVNoUserInterface || gdk_screen_get_default() == nullptr)
        return nullptr;
    return new (std::nothrow) ZVGtkTheme();
}

// Paints one element that DrawPart recorded: it settles the pixel size and mapping, looks for a
// kept rendering, and otherwise renders offscreen and offers the result to the list. False means
// nothing was drawn because of bad input or a failed rendering.
bool ZVThemeDrawElementToContext(ZVGfxContext *context, uint32_t kind, const ZVThemePartInfo &part)
{
    const WidgetRow *row = RowOf(part.part, kind);
    if (context == nullptr || row == nullptr || part.destination.width == 0 || part.destination.height == 0)
        return false;
    ZVGfxAffineTransform device = ZVGfxContextGetDeviceTransform(context);
    ZVGfxRectangle element = {float(part.destination.x), float(part.destination.y), float(part.destination.width),
                              float(part.destination.height)};
    // The fields are filled by position, so their order must follow Paint's. Coordinates are made
    // relative to the destination, which lets equal controls at different places on a page compare
    // equal and share a rendering.
    Paint paint = {row, part.state, 0, 0, element.width, element.height, part.has_clip != 0,
                   double(part.clip.x - part.destination.x), double(part.clip.y - part.destination.y),
                   double(part.clip.width), double(part.clip.height), 1, 1, 0, 0};
    // The fallback for a turned or slanted context: the element is rendered at its own size and
    // the context transforms the image.
    ZVGfxRectangle target = element;
    uint32_t width = part.destination.width, height = part.destination.height;
    // A quarter turn is rectilinear too, but it swaps the axes through b and c, which Paint's two
    // scales can't express. Hence the extra test.
    if (ZVGfxTransformIsRectilinear(device) && device.b == 0 && device.c == 0)
    {
        // At device resolution: the element's device bounds within the device clip.
        ZVGfxIntegerRectangle bounds = ZVGfxRectangleGetIntegerBounds(ZVGfxRectangleApplyTransform(element, device));
        ZVGfxIntegerRectangle clip = ZVGfxRectangleGetIntegerBounds(ZVGfxContextGetDeviceClipBounds(context));
        // Only the pixels inside the clip are rendered, so a huge pane costs no more than its
        // visible part.
        ZVGfxIntegerRectangle shown = ZVGfxIntegerRectangleIntersect(bounds, clip);
        // Being wholly clipped away is no failure.
        if (shown.width <= 0 || shown.height <= 0)
            return true;
        ZVGfxRectangle device_element = ZVGfxRectangleApplyTransform(element, device);
        // At a scale of 2, an element at x = 10 and 50 wide covers device pixels 20 to 120. If the
        // clip starts at 30, shown.x is 30, the offset is -10 and the rendering is 90 wide, so the
        // element's left 10 pixels fall outside it.
        paint.scale_x = device.a;
        paint.scale_y = device.d;
        paint.offset_x = device_element.x - shown.x;
        paint.offset_y = device_element.y - shown.y;
        width = uint32_t(shown.width);
        height = uint32_t(shown.height);
        ZVGfxRectangle shown_float;
        ZVIntegerRectangleToFloat(shown_float, shown);
        // Taken back to user space because the context applies its transform when drawing. The
        // image then lands on exactly the device pixels it was rendered for.
        target = ZVGfxRectangleApplyTransform(shown_float, ZVGfxTransformInvert(device));
    }
    // The lookup has to wait until the scale, offsets and size are final, since they are part of
    // what is compared.
    if (ZVGfxImage *kept = FindRendering(paint, width, height))
    {
        ZVGfxContextDrawImage(context, kept, target, 2);
        return true;
    }
    ZVImageBitmap *bitmap = nullptr;
    if (!ZVRenderOffscreenWithAlpha(width, height, PaintElement, &paint, bitmap))
        return false;
    ZVGfxRaster raster = {kZVGfxRasterFormatPremultipliedARGB, bitmap->width, bitmap->height, bitmap->stride,
                          bitmap->pixels};
    ZVGfxImage *image = nullptr;
    bool drawn = ZVGfxImageCreateWithRaster(raster, image);
    if (drawn)
    {
        ZVGfxContextDrawImage(context, image, target, 2);
        // The list takes its own reference if it keeps the image, so the release below gives up
        // only the one from its creation.
        KeepRendering(paint, width, height, image);
        ZVGfxImageRelease(image);
    }
    // Reached whether or not the image could be made, so the bitmap is freed on both paths, after
    // its last use.
    ZVImageBitmapFree(bitmap);
    return drawn;
}
