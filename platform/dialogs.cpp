// The file, colour, print and page-setup choosers over GTK's own dialogs. Each runs in GTK's nested loop above its
// owner; the windows' events are not delivered meanwhile, so that input to the engine's
// windows goes to GTK, whose modal grab drops it, instead of reaching scripts.

#include "platform/dialogs.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <cmath>
#include <cstdio>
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
    // A widget has no GdkWindow until it is realized, so an owner not yet realized falls through
    // to the primary monitor, just as a missing owner does.
    GdkWindow *window = parent != nullptr ? gtk_widget_get_window(parent) : nullptr;
    GdkMonitor *monitor = window != nullptr ? gdk_display_get_monitor_at_window(display, window) : nullptr;
    if (monitor == nullptr)
        monitor = gdk_display_get_primary_monitor(display);
    // A display may have no monitor marked as primary; the first one then stands in.
    if (monitor == nullptr)
        monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr)
        return false;
    gdk_monitor_get_workarea(monitor, &r_area);
    // An empty area counts as a failure, because FitToWorkArea would otherwise turn it into a
    // maximum size of zero.
    return r_area.width > 0 && r_area.height > 0;
}

// A dialog is never larger than the work area and opens centred on its owner within it, so
// that its buttons show; GTK sizes the file chooser from the font alone, whatever the screen.
void FitToWorkArea(GtkWidget *dialog, GtkWidget *parent)
{
    GdkRectangle area;
    if (!WorkArea(parent, area))
        return;
    // The zeroed minimum and increment fields have no effect: the mask passed below names the
    // maximum size alone.
    GdkGeometry limits = {};
    limits.max_width = area.width;
    limits.max_height = area.height;
    gtk_window_set_geometry_hints(GTK_WINDOW(dialog), nullptr, &limits, GDK_HINT_MAX_SIZE);
    gtk_window_set_position(GTK_WINDOW(dialog), parent != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
}

// Runs the dialog modally with the engine's windows held off; answers GTK's response.
gint RunModal(GtkWidget *dialog, ZVPlatformWindow *owner)
{
    // The toplevel may be null, and the dialog then runs without a transient parent and is centred
    // on the screen. With one, the transient link keeps the dialog above its owner, and the
    // centring on the parent depends on it.
    GtkWidget *parent = static_cast<GtkWidget *>(ZVPlatformWindowGetToplevel(owner));
    if (parent != nullptr)
        gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(parent));
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    FitToWorkArea(dialog, parent);
    // The earlier state is saved and put back, not simply set to true, so that nested runs work:
    // an inner dialog started while delivery is off saves false and restores false, and delivery
    // resumes when the outer one restores its true.
    bool delivered = ZVPlatformWindowDeliversEvents();
    ZVPlatformWindowDeliverEvents(false);
    // gtk_dialog_run shows the dialog but does not destroy it on a response, so callers can still
    // read the chosen values from its widgets. Closing the window gives a response of its own,
    // which the callers treat as a cancel because they test for the accepting responses.
    gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    ZVPlatformWindowDeliverEvents(delivered);
    return response;
}

// Call this after the last read from the dialog, since objects borrowed from it may go with it.
// The flush sends the queued requests to the display server at once; otherwise the dialog could
// stay on screen until the main loop next runs, if the caller goes straight on to long work.
void Finish(GtkWidget *dialog)
{
    gtk_widget_destroy(dialog);
    gdk_display_flush(gdk_display_get_default());
}

// "*.*" stands for every file, also one whose name has no dot.
void AddPatterns(GtkFileFilter *filter, const char *patterns)
{
    // Null patterns become an empty string, which splits into no parts. Empty parts are skipped:
    // "*.png;;*.jpg" adds two patterns. A filter left without any pattern matches no file.
    gchar **parts = g_strsplit(patterns != nullptr ? patterns : "", ";", -1);
    for (gchar **part = parts; *part != nullptr; part++)
        if (**part != '\0')
            gtk_file_filter_add_pattern(filter, strcmp(*part, "*.*") == 0 ? "*" : *part);
    g_strfreev(parts);
}

} // namespace

// On success r_paths holds the chosen paths joined by newlines, in memory from strdup that the
// caller releases with free; on a false return it is null. r_filter is the zero-based index of the
// filter shown at the end, and 0 also when there is none.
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
    // The answer is read as file names, which remote locations may not have, so the chooser is
    // kept to local files.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // GTK has no multiple selection in save mode, so the request's flag is ignored there.
    gtk_file_chooser_set_select_multiple(chooser, request.multiple && request.kind != ZVPlatformFileDialogKind::kSave);
    // GTK asks about replacing an existing file before it answers with accept, so an accepted save
    // has already been confirmed by the user.
    if (request.kind == ZVPlatformFileDialogKind::kSave)
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (request.folder != nullptr)
        gtk_file_chooser_set_current_folder(chooser, request.folder);
    // GTK takes a suggested name, which need not exist yet, in its saving modes; for the other
    // kinds the name is ignored.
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
        // The chooser takes over the new filter's floating reference, so nothing here releases it.
        gtk_file_chooser_add_filter(chooser, filter);
        if (first == nullptr)
            first = filter;
    }
    // The first filter is selected explicitly, so the dialog opens with a filter that r_filter can
    // report.
    if (first != nullptr)
        gtk_file_chooser_set_filter(chooser, first);

    bool accepted = RunModal(dialog, request.owner) == GTK_RESPONSE_ACCEPT;
    if (accepted)
    {
        // The list and its strings belong to the caller, hence the full free once they are joined.
        GSList *files = gtk_file_chooser_get_filenames(chooser);
        GString *joined = g_string_new(nullptr);
        for (GSList *node = files; node != nullptr; node = node->next)
        {
            if (joined->len > 0)
                g_string_append_c(joined, '\n');
            g_string_append(joined, static_cast<const char *>(node->data));
        }
        g_slist_free_full(files, g_free);
        // The result is copied out of GLib's string so that it outlives the string and can be
        // released with plain free. If no file name came back, the pointer stays null and the
        // accept is turned into a false return below.
        r_paths = joined->len > 0 ? strdup(joined->str) : nullptr;
        g_string_free(joined, TRUE);
        accepted = r_paths != nullptr;
        GtkFileFilter *shown = gtk_file_chooser_get_filter(chooser);
        // Indexes are stored plus one because a stored 0 would look the same as missing data,
        // which reads as null. The third filter is stored as 3 and comes back as 2.
        guint index = shown != nullptr ? GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(shown), "zv-index")) : 0;
        r_filter = index > 0 ? index - 1 : 0;
    }
    Finish(dialog);
    return accepted;
}

// Custom colours are 0xRRGGBB words, while initial and r_chosen are bytes in the order red, green,
// blue. r_chosen is written only when the user confirms, so after a cancel it keeps what the
// caller put there.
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
    // Adding a palette removes GTK's default ones, so this is skipped without custom colours and
    // the standard palette stays.
    if (custom_count > 0)
    {
        GdkRGBA colors[16];
        // Colours past the sixteenth are dropped to stay within the array; at 8 a line they fill
        // at most two rows. For example, 0xFF8000 becomes red 1.0, green about 0.502 and blue 0.0.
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
            // Rounding to nearest lets a colour that was not changed return exactly: 128 goes in
            // as 128 / 255 and comes out as 128, where truncation could give 127. The clamp keeps
            // components outside 0 to 1 from wrapping in the byte.
            double value = std::lround(parts[i] * 255.0);
            r_chosen[i] = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
    Finish(dialog);
    return chosen;
}

// ---- Print and page setup -----------------------------------------------------------------------

namespace
{
// A paper GTK knows by this size in points (within a point), else a custom one.
GtkPaperSize *PaperOfSize(double width, double height)
{
    GtkPaperSize *found = nullptr;
    // Both the list and its papers are owned here. The loop therefore runs on after a match, to
    // free the remaining papers, and the match is returned as a copy that the caller frees.
    GList *papers = gtk_paper_size_get_paper_sizes(FALSE);
    for (GList *item = papers; item != nullptr; item = item->next)
    {
        GtkPaperSize *paper = static_cast<GtkPaperSize *>(item->data);
        // The tolerance absorbs sizes rounded to whole points: 595 by 842 finds A4, which is about
        // 595.28 by 841.89. The first match in GTK's order wins.
        if (found == nullptr && std::fabs(gtk_paper_size_get_width(paper, GTK_UNIT_POINTS) - width) <= 1.0 &&
            std::fabs(gtk_paper_size_get_height(paper, GTK_UNIT_POINTS) - height) <= 1.0)
            found = gtk_paper_size_copy(paper);
        gtk_paper_size_free(paper);
    }
    g_list_free(papers);
    if (found == nullptr)
        found = gtk_paper_size_new_custom("custom", "Custom", width, height, GTK_UNIT_POINTS);
    return found;
}

// The paper size goes in unrotated and the orientation is set separately, which is the form
// ReadPageSetup reads back. The setup keeps its own copy of the paper, so the local one is freed;
// the caller owns the returned reference.
GtkPageSetup *MakePageSetup(const ZVPlatformPrintChoice &choice)
{
    GtkPageSetup *setup = gtk_page_setup_new();
    GtkPaperSize *paper = PaperOfSize(choice.paper_width, choice.paper_height);
    gtk_page_setup_set_paper_size(setup, paper);
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(setup, choice.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                           : GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_left_margin(setup, choice.margin_left, GTK_UNIT_POINTS);
    gtk_page_setup_set_top_margin(setup, choice.margin_top, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(setup, choice.margin_right, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(setup, choice.margin_bottom, GTK_UNIT_POINTS);
    return setup;
}

void ReadPageSetup(GtkPageSetup *setup, ZVPlatformPrintChoice &x_choice)
{
    // The size is taken from the paper, not from the setup's own paper width and height, because
    // those swap with the orientation. A4 in landscape thus reads as about 595 by 842 with
    // landscape set, and passes through MakePageSetup again unchanged. The paper belongs to the
    // setup and is not freed.
    GtkPaperSize *paper = gtk_page_setup_get_paper_size(setup);
    x_choice.paper_width = gtk_paper_size_get_width(paper, GTK_UNIT_POINTS);
    x_choice.paper_height = gtk_paper_size_get_height(paper, GTK_UNIT_POINTS);
    GtkPageOrientation orientation = gtk_page_setup_get_orientation(setup);
    // GTK's four orientations fold into one flag, so a reversed orientation comes back as its
    // plain counterpart.
    x_choice.landscape =
        orientation == GTK_PAGE_ORIENTATION_LANDSCAPE || orientation == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE;
    x_choice.margin_left = gtk_page_setup_get_left_margin(setup, GTK_UNIT_POINTS);
    x_choice.margin_top = gtk_page_setup_get_top_margin(setup, GTK_UNIT_POINTS);
    x_choice.margin_right = gtk_page_setup_get_right_margin(setup, GTK_UNIT_POINTS);
    x_choice.margin_bottom = gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_POINTS);
}

// GTK's horizontal duplex binds on the long edge, its vertical one on the short edge.
GtkPrintDuplex Duplex(int32_t duplex)
{
    // 1 is the short edge, 2 the long edge and any other value single-sided; ReadSettings applies
    // the inverse mapping.
    return duplex == 1 ? GTK_PRINT_DUPLEX_VERTICAL : duplex == 2 ? GTK_PRINT_DUPLEX_HORIZONTAL : GTK_PRINT_DUPLEX_SIMPLEX;
}

// The caller owns the returned settings. In range_count a positive number counts page ranges, -1
// means the current page, -2 the selection, and 0 or any other negative value all pages.
GtkPrintSettings *MakeSettings(const ZVPlatformPrintChoice &choice)
{
    GtkPrintSettings *settings = gtk_print_settings_new();
    // Without a printer name the setting is left out, and the dialog makes its own initial choice.
    if (choice.printer[0] != '\0')
        gtk_print_settings_set_printer(settings, choice.printer);
    gtk_print_settings_set_n_copies(settings, choice.copies > 0 ? choice.copies : 1);
    gtk_print_settings_set_collate(settings, choice.collate);
    gtk_print_settings_set_duplex(settings, Duplex(choice.duplex));
    gtk_print_settings_set_use_color(settings, choice.colors);
    gtk_print_settings_set_orientation(settings, choice.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                                  : GTK_PAGE_ORIENTATION_PORTRAIT);
    if (choice.range_count > 0)
    {
        GtkPageRange ranges[kZVPlatformPrintMaximumRanges];
        int32_t count = choice.range_count < int32_t(kZVPlatformPrintMaximumRanges) ? choice.range_count
                                                                                   : int32_t(kZVPlatformPrintMaximumRanges);
        // The record counts pages from 1 and GTK from 0, both with inclusive ends: pages 2 to 5
        // become 1 to 4.
        for (int32_t i = 0; i < count; i++)
            ranges[i] = GtkPageRange{choice.ranges[i][0] - 1, choice.ranges[i][1] - 1};
        gtk_print_settings_set_page_ranges(settings, ranges, count);
        // The ranges take effect only together with this mode; storing them alone would not select
        // them.
        gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_RANGES);
    }
    else
        gtk_print_settings_set_print_pages(settings, choice.range_count == -1   ? GTK_PRINT_PAGES_CURRENT
                                                     : choice.range_count == -2 ? GTK_PRINT_PAGES_SELECTION
                                                                                : GTK_PRINT_PAGES_ALL);
    return settings;
}

// The inverse of MakeSettings, except for the printer name, which the print dialog takes from the
// selected printer, and the orientation, which ReadPageSetup supplies.
void ReadSettings(GtkPrintSettings *settings, ZVPlatformPrintChoice &x_choice)
{
    x_choice.copies = gtk_print_settings_get_n_copies(settings);
    if (x_choice.copies < 1)
        x_choice.copies = 1;
    x_choice.collate = gtk_print_settings_get_collate(settings);
    GtkPrintDuplex duplex = gtk_print_settings_get_duplex(settings);
    x_choice.duplex = duplex == GTK_PRINT_DUPLEX_VERTICAL ? 1 : duplex == GTK_PRINT_DUPLEX_HORIZONTAL ? 2 : 0;
    x_choice.colors = gtk_print_settings_get_use_color(settings);
    switch (gtk_print_settings_get_print_pages(settings))
    {
    case GTK_PRINT_PAGES_CURRENT:
        x_choice.range_count = -1;
        break;
    case GTK_PRINT_PAGES_SELECTION:
        x_choice.range_count = -2;
        break;
    case GTK_PRINT_PAGES_RANGES:
    {
        // Pairs that run backwards or end before the first page are left out.
        gint count = 0;
        // The array is newly allocated for the caller and freed below; g_free accepts null, so a
        // missing setting needs no separate check.
        GtkPageRange *ranges = gtk_print_settings_get_page_ranges(settings, &count);
        x_choice.range_count = 0;
        // range_count is both the result and the write position, so skipped pairs leave no gaps,
        // and the limit keeps writes inside the fixed array.
        for (gint i = 0; i < count && x_choice.range_count < int32_t(kZVPlatformPrintMaximumRanges); i++)
            if (ranges[i].end >= ranges[i].start && ranges[i].end >= 0)
            {
                // Back to pages counted from 1: GTK's 1 to 4 becomes 2 to 5, and an open start
                // such as -1 to 3 becomes 1 to 4.
                x_choice.ranges[x_choice.range_count][0] = ranges[i].start < 0 ? 1 : ranges[i].start + 1;
                x_choice.ranges[x_choice.range_count][1] = ranges[i].end + 1;
                x_choice.range_count++;
            }
        g_free(ranges);
        break;
    }
    default:
        x_choice.range_count = 0;
        break;
    }
}
} // namespace

// Answers 0 to print, 1 when nothing is to be printed (cancelled, or choices merely applied) and 2
// when no dialog could be made. x_choice supplies the initial values and changes on OK and on
// Apply, so a result of 1 does not by itself mean that it is unchanged.
int32_t ZVPlatformRunPrintDialog(ZVPlatformWindow *owner, ZVPlatformPrintChoice &x_choice)
{
    if (!ZVPlatformWindowSystemIsOpen())
        return 2;
    GtkWidget *dialog = gtk_print_unix_dialog_new(nullptr, nullptr);
    if (dialog == nullptr)
        return 2;
    GtkPrintUnixDialog *print = GTK_PRINT_UNIX_DIALOG(dialog);
    GtkPrintSettings *settings = MakeSettings(x_choice);
    GtkPageSetup *setup = MakePageSetup(x_choice);
    gtk_print_unix_dialog_set_settings(print, settings);
    gtk_print_unix_dialog_set_page_setup(print, setup);
    // The dialog holds its own references, so the ones from the two makers are dropped here.
    g_object_unref(settings);
    g_object_unref(setup);
    // Embedding puts paper size and orientation into this dialog, which is why the page setup is
    // read back after it as well.
    gtk_print_unix_dialog_set_embed_page_setup(print, TRUE);
    gtk_print_unix_dialog_set_support_selection(print, TRUE);
    gtk_print_unix_dialog_set_has_selection(print, TRUE);
    // Any page other than -1 enables the choice of the current page, which ReadSettings reports as
    // -1 in range_count.
    gtk_print_unix_dialog_set_current_page(print, 0);
    // These are the features declared as handled by the application, so the dialog can offer them
    // even where the printing system does not provide them. The PDF flag makes printers that
    // accept PDF eligible.
    gtk_print_unix_dialog_set_manual_capabilities(
        print, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                                    GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_GENERATE_PDF));
    gint response = RunModal(dialog, owner);
    int32_t result = response == GTK_RESPONSE_OK || response == GTK_RESPONSE_APPLY ? 0 : 1;
    if (result == 0)
    {
        // The printer is borrowed from the dialog, while the settings on the next line are a new
        // object that has to be released below.
        GtkPrinter *printer = gtk_print_unix_dialog_get_selected_printer(print);
        GtkPrintSettings *chosen = gtk_print_unix_dialog_get_settings(print);
        // The record may carry the file of an earlier run, so both fields are cleared before the
        // printer is examined.
        x_choice.to_file = false;
        x_choice.file[0] = '\0';
        if (printer != nullptr && gtk_printer_is_virtual(printer))
        {
            // The dialog's own printer to a file: the document goes to the file it names.
            x_choice.to_file = true;
            const char *uri = gtk_print_settings_get(chosen, GTK_PRINT_SETTINGS_OUTPUT_URI);
            // A URI that is not a local file gives no path: to_file is then set while the file
            // name stays empty. The printer name from before is kept in this branch.
            gchar *path = uri != nullptr ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
            if (path != nullptr)
                snprintf(x_choice.file, sizeof x_choice.file, "%s", path);
            g_free(path);
        }
        else if (printer != nullptr)
            snprintf(x_choice.printer, sizeof x_choice.printer, "%s", gtk_printer_get_name(printer));
        ReadSettings(chosen, x_choice);
        ReadPageSetup(gtk_print_unix_dialog_get_page_setup(print), x_choice);
        // This is set for Apply too, since its choices are kept for later use.
        x_choice.chosen = true;
        g_object_unref(chosen);
        // Apply keeps the choices but does not print.
        if (response == GTK_RESPONSE_APPLY)
            result = 1;
    }
    Finish(dialog);
    return result;
}

// Answers 0 when confirmed, 1 when cancelled and 2 when no dialog could be made. Only the paper,
// orientation, margins and the chosen flag are written back; printer, copies and page ranges stay
// as they were.
int32_t ZVPlatformRunPageSetupDialog(ZVPlatformWindow *owner, ZVPlatformPrintChoice &x_choice)
{
    if (!ZVPlatformWindowSystemIsOpen())
        return 2;
    GtkWidget *dialog = gtk_page_setup_unix_dialog_new(nullptr, nullptr);
    if (dialog == nullptr)
        return 2;
    GtkPageSetupUnixDialog *page = GTK_PAGE_SETUP_UNIX_DIALOG(dialog);
    GtkPrintSettings *settings = MakeSettings(x_choice);
    GtkPageSetup *setup = MakePageSetup(x_choice);
    // The settings are passed in to give the dialog its starting printer and are not read back.
    gtk_page_setup_unix_dialog_set_print_settings(page, settings);
    gtk_page_setup_unix_dialog_set_page_setup(page, setup);
    g_object_unref(settings);
    g_object_unref(setup);
    int32_t result = RunModal(dialog, owner) == GTK_RESPONSE_OK ? 0 : 1;
    if (result == 0)
    {
        // The setup is borrowed from the dialog, so it is read before Finish destroys the dialog
        // and is not released here.
        ReadPageSetup(gtk_page_setup_unix_dialog_get_page_setup(page), x_choice);
        x_choice.chosen = true;
    }
    Finish(dialog);
    return result;
}
