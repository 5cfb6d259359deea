// The file and colour choosers over GTK's own dialogs. Each runs in GTK's nested loop above its
// owner; the windows' event handler is taken away meanwhile, so that input to the engine's
// windows goes to GTK, whose modal grab drops it, instead of reaching scripts.

#include "platform/dialogs.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/window.h"

namespace
{

// The work area of the monitor that shows the owner (else the primary monitor, else the first).
bool WorkArea(GtkWidget *parent, GdkRectangle &r_area)
{
    GdkDisplay *display = gdk_display_get_default();
    if (display == nullptr)
        return false;
    GdkWindow *window = parent != nullptr ? gtk_widget_get_window(parent) : nullptr;
    GdkMonitor *monitor = window != nullptr ? gdk_display_get_monitor_at_window(display, window) : nullptr;
    if (monitor == nullptr)
        monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr)
        monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr)
        return false;
    gdk_monitor_get_workarea(monitor, &r_area);
    return r_area.width > 0 && r_area.height > 0;
}

// A dialog is never larger than the work area and opens centred on its owner within it, so
// that its buttons show; GTK sizes the file chooser from the font alone, whatever the screen.
void FitToWorkArea(GtkWidget *dialog, GtkWidget *parent)
{
    GdkRectangle area;
    if (!WorkArea(parent, area))
        return;
    GdkGeometry limits = {};
    limits.max_width = area.width;
    limits.max_height = area.height;
    gtk_window_set_geometry_hints(GTK_WINDOW(dialog), nullptr, &limits, GDK_HINT_MAX_SIZE);
    gtk_window_set_position(GTK_WINDOW(dialog), parent != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
}

// Runs the dialog modally with the engine's windows held off; answers GTK's response.
gint RunModal(GtkWidget *dialog, ZVPlatformWindow *owner)
{
    GtkWidget *parent = static_cast<GtkWidget *>(ZVPlatformWindowGetToplevel(owner));
    if (parent != nullptr)
        gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(parent));
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    FitToWorkArea(dialog, parent);
    ZVPlatformEventHandler handler = ZVPlatformWindowGetEventHandler();
    ZVPlatformWindowSetEventHandler(nullptr);
    gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    ZVPlatformWindowSetEventHandler(handler);
    return response;
}

void Finish(GtkWidget *dialog)
{
    gtk_widget_destroy(dialog);
    gdk_display_flush(gdk_display_get_default());
}

// "*.*" stands for every file, also one whose name has no dot.
void AddPatterns(GtkFileFilter *filter, const char *patterns)
{
    gchar **parts = g_strsplit(patterns != nullptr ? patterns : "", ";", -1);
    for (gchar **part = parts; *part != nullptr; part++)
        if (**part != '\0')
            gtk_file_filter_add_pattern(filter, strcmp(*part, "*.*") == 0 ? "*" : *part);
    g_strfreev(parts);
}

} // namespace

bool ZVPlatformRunFileDialog(const ZVPlatformFileDialog &request, char *&r_paths, uint32_t &r_filter)
{
    r_paths = nullptr;
    r_filter = 0;
    if (!ZVPlatformWindowSystemIsOpen())
        return false;
    GtkFileChooserAction action = request.kind == ZVPlatformFileDialogKind::kSave ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : request.kind == ZVPlatformFileDialogKind::kFolder
                                      ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                      : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget *dialog = gtk_file_chooser_dialog_new(
        request.title != nullptr ? request.title : "", nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
        request.kind == ZVPlatformFileDialogKind::kSave ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    if (dialog == nullptr)
        return false;
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, request.multiple && request.kind != ZVPlatformFileDialogKind::kSave);
    if (request.kind == ZVPlatformFileDialogKind::kSave)
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (request.folder != nullptr)
        gtk_file_chooser_set_current_folder(chooser, request.folder);
    if (request.kind == ZVPlatformFileDialogKind::kSave && request.name != nullptr)
        gtk_file_chooser_set_current_name(chooser, request.name);
    GtkFileFilter *first = nullptr;
    for (uint32_t i = 0; i < request.filter_count; i++)
    {
        GtkFileFilter *filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, request.filters[i].name);
        AddPatterns(filter, request.filters[i].patterns);
        // The chooser keeps each filter's index for the answer.
        g_object_set_data(G_OBJECT(filter), "zv-index", GUINT_TO_POINTER(i + 1));
        gtk_file_chooser_add_filter(chooser, filter);
        if (first == nullptr)
            first = filter;
    }
    if (first != nullptr)
        gtk_file_chooser_set_filter(chooser, first);

    bool accepted = RunModal(dialog, request.owner) == GTK_RESPONSE_ACCEPT;
    if (accepted)
    {
        GSList *files = gtk_file_chooser_get_filenames(chooser);
        GString *joined = g_string_new(nullptr);
        for (GSList *node = files; node != nullptr; node = node->next)
        {
            if (joined->len > 0)
                g_string_append_c(joined, '\n');
            g_string_append(joined, static_cast<const char *>(node->data));
        }
        g_slist_free_full(files, g_free);
        r_paths = joined->len > 0 ? strdup(joined->str) : nullptr;
        g_string_free(joined, TRUE);
        accepted = r_paths != nullptr;
        GtkFileFilter *shown = gtk_file_chooser_get_filter(chooser);
        guint index = shown != nullptr ? GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(shown), "zv-index")) : 0;
        r_filter = index > 0 ? index - 1 : 0;
    }
    Finish(dialog);
    return accepted;
}

bool ZVPlatformRunColorDialog(ZVPlatformWindow *owner, const char *title, const uint8_t initial[3],
                              const uint32_t *custom, uint32_t custom_count, uint8_t r_chosen[3])
{
    if (!ZVPlatformWindowSystemIsOpen())
        return false;
    GtkWidget *dialog = gtk_color_chooser_dialog_new(title != nullptr && *title != '\0' ? title : nullptr, nullptr);
    if (dialog == nullptr)
        return false;
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    GtkColorChooser *chooser = GTK_COLOR_CHOOSER(dialog);
    gtk_color_chooser_set_use_alpha(chooser, FALSE);
    if (custom_count > 0)
    {
        GdkRGBA colors[16];
        uint32_t count = custom_count < 16 ? custom_count : 16;
        for (uint32_t i = 0; i < count; i++)
            colors[i] = {((custom[i] >> 16) & 0xFF) / 255.0, ((custom[i] >> 8) & 0xFF) / 255.0,
                         (custom[i] & 0xFF) / 255.0, 1.0};
        gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, int(count), colors);
    }
    GdkRGBA start = {initial[0] / 255.0, initial[1] / 255.0, initial[2] / 255.0, 1.0};
    gtk_color_chooser_set_rgba(chooser, &start);
    bool chosen = RunModal(dialog, owner) == GTK_RESPONSE_OK;
    if (chosen)
    {
        GdkRGBA rgba;
        gtk_color_chooser_get_rgba(chooser, &rgba);
        const double parts[3] = {rgba.red, rgba.green, rgba.blue};
        for (int i = 0; i < 3; i++)
        {
            double value = std::lround(parts[i] * 255.0);
            r_chosen[i] = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
    Finish(dialog);
    return chosen;
}
