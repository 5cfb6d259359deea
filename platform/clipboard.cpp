// The clipboard and the primary selection over GTK. What the engine offered is served from its
// own copies; GTK calls the clear function when another program takes ownership (or the engine
// offers again), which ends the engine's ownership. Reads run GTK's nested wait for the owner.

#include "platform/clipboard.h"

#include <gtk/gtk.h>

namespace
{

// The target every offer carries, so that an offer without other formats still takes ownership.
const char kEngineTarget[] = "application/x-zovalin-transfer";

struct Offer
{
    bool owned = false;
    std::vector<std::string> targets; // "" for text
    std::vector<std::string> bytes;
};

Offer s_offers[2];

GtkClipboard *ClipboardOf(bool selection)
{
    return gtk_clipboard_get(selection ? GDK_SELECTION_PRIMARY : GDK_SELECTION_CLIPBOARD);
}

void Serve(GtkClipboard *, GtkSelectionData *data, guint info, gpointer user)
{
    Offer *offer = static_cast<Offer *>(user);
    if (info >= offer->bytes.size())
    {
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, nullptr, 0);
        return;
    }
    const std::string &bytes = offer->bytes[info];
    if (offer->targets[info].empty())
        gtk_selection_data_set_text(data, bytes.data(), int(bytes.size()));
    else
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                               reinterpret_cast<const guchar *>(bytes.data()), int(bytes.size()));
}

void Clear(GtkClipboard *, gpointer user)
{
    Offer *offer = static_cast<Offer *>(user);
    offer->owned = false;
    offer->targets.clear();
    offer->bytes.clear();
}

} // namespace

bool ZVPlatformClipboardOffer(bool selection, const ZVPlatformClipboardFormat *formats, size_t count)
{
    Offer &offer = s_offers[selection ? 1 : 0];
    GtkClipboard *clipboard = ClipboardOf(selection);
    if (clipboard == nullptr)
        return false;
    std::vector<std::string> targets, bytes;
    GtkTargetList *list = gtk_target_list_new(nullptr, 0);
    for (size_t i = 0; i < count; i++)
    {
        const ZVPlatformClipboardFormat &format = formats[i];
        targets.emplace_back(format.target != nullptr ? format.target : "");
        bytes.emplace_back(reinterpret_cast<const char *>(format.bytes), format.length);
        if (format.target == nullptr)
            gtk_target_list_add_text_targets(list, guint(i));
        else
            gtk_target_list_add(list, gdk_atom_intern(format.target, FALSE), 0, guint(i));
    }
    gtk_target_list_add(list, gdk_atom_intern_static_string(kEngineTarget), 0, guint(count));
    int target_count = 0;
    GtkTargetEntry *entries = gtk_target_table_new_from_list(list, &target_count);
    gtk_target_list_unref(list);
    // Taking ownership again clears the previous offer first, so the new one is filled after.
    bool taken = gtk_clipboard_set_with_data(clipboard, entries, guint(target_count), Serve, Clear, &offer);
    gtk_target_table_free(entries, target_count);
    if (!taken)
        return false;
    offer.owned = true;
    offer.targets = std::move(targets);
    offer.bytes = std::move(bytes);
    return true;
}

bool ZVPlatformClipboardOwned(bool selection) { return s_offers[selection ? 1 : 0].owned; }

bool ZVPlatformClipboardTargets(bool selection, std::vector<std::string> &r_targets)
{
    r_targets.clear();
    GtkClipboard *clipboard = ClipboardOf(selection);
    GdkAtom *atoms = nullptr;
    gint count = 0;
    if (clipboard == nullptr || !gtk_clipboard_wait_for_targets(clipboard, &atoms, &count))
        return false;
    for (gint i = 0; i < count; i++)
    {
        gchar *name = gdk_atom_name(atoms[i]);
        if (name != nullptr)
            r_targets.emplace_back(name);
        g_free(name);
    }
    g_free(atoms);
    return true;
}

bool ZVPlatformClipboardTargetsHaveText(const std::vector<std::string> &targets)
{
    std::vector<GdkAtom> atoms;
    for (const std::string &target : targets)
        atoms.push_back(gdk_atom_intern(target.c_str(), FALSE));
    return !atoms.empty() && gtk_targets_include_text(atoms.data(), gint(atoms.size()));
}

bool ZVPlatformClipboardReadText(bool selection, std::string &r_utf8)
{
    GtkClipboard *clipboard = ClipboardOf(selection);
    gchar *text = clipboard != nullptr ? gtk_clipboard_wait_for_text(clipboard) : nullptr;
    if (text == nullptr)
        return false;
    r_utf8 = text;
    g_free(text);
    return true;
}

bool ZVPlatformClipboardRead(bool selection, const char *target, std::string &r_bytes)
{
    GtkClipboard *clipboard = ClipboardOf(selection);
    GtkSelectionData *data =
        clipboard != nullptr ? gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern(target, FALSE)) : nullptr;
    if (data == nullptr)
        return false;
    gint length = gtk_selection_data_get_length(data);
    const guchar *bytes = gtk_selection_data_get_data(data);
    bool got = length >= 0 && (bytes != nullptr || length == 0);
    if (got)
        r_bytes.assign(reinterpret_cast<const char *>(bytes), size_t(length));
    gtk_selection_data_free(data);
    return got;
}

bool ZVPlatformClipboardReadImageAsPNG(bool selection, std::string &r_png)
{
    GtkClipboard *clipboard = ClipboardOf(selection);
    GdkPixbuf *image = clipboard != nullptr ? gtk_clipboard_wait_for_image(clipboard) : nullptr;
    if (image == nullptr)
        return false;
    gchar *buffer = nullptr;
    gsize size = 0;
    bool made = gdk_pixbuf_save_to_buffer(image, &buffer, &size, "png", nullptr, nullptr);
    if (made)
        r_png.assign(buffer, size);
    g_free(buffer);
    g_object_unref(image);
    return made;
}

bool ZVPlatformClipboardPathsToURIList(const std::string &paths, std::string &r_list)
{
    r_list.clear();
    size_t from = 0;
    while (from < paths.size())
    {
        size_t end = paths.find('\n', from);
        std::string path = paths.substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? paths.size() : end + 1;
        if (path.empty() || path[0] != '/')
            continue;
        gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        if (uri == nullptr)
            continue;
        r_list += uri;
        r_list += "\r\n";
        g_free(uri);
    }
    return !r_list.empty();
}

bool ZVPlatformClipboardURIListToPaths(const std::string &list, std::string &r_paths)
{
    r_paths.clear();
    gchar **uris = g_uri_list_extract_uris(list.c_str());
    for (gchar **uri = uris; uri != nullptr && *uri != nullptr; uri++)
    {
        gchar *path = g_filename_from_uri(*uri, nullptr, nullptr);
        if (path == nullptr)
            continue;
        if (!r_paths.empty())
            r_paths += '\n';
        r_paths += path;
        g_free(path);
    }
    g_strfreev(uris);
    return !r_paths.empty();
}
