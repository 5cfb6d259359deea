// The clipboard and the primary selection over GTK. What the engine offered is served from its
// own copy of the text; GTK calls the clear function when another program takes ownership (or
// the engine offers again), which ends the engine's ownership.

#include "platform/clipboard.h"

#include <cstdlib>
#include <cstring>

#include <gtk/gtk.h>

namespace
{

// The target every offer carries, so that an offer without text still takes ownership.
const char kEngineTarget[] = "application/x-zovalin-transfer";

struct Offer
{
    bool owned = false;
    char *text = nullptr; // none without text
    size_t length = 0;
};

Offer s_offers[2];

GtkClipboard *ClipboardOf(bool selection)
{
    return gtk_clipboard_get(selection ? GDK_SELECTION_PRIMARY : GDK_SELECTION_CLIPBOARD);
}

void Serve(GtkClipboard *, GtkSelectionData *data, guint info, gpointer user)
{
    Offer *offer = static_cast<Offer *>(user);
    if (info == 0 && offer->text != nullptr)
        gtk_selection_data_set_text(data, offer->text, int(offer->length));
    else
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, nullptr, 0);
}

void Clear(GtkClipboard *, gpointer user)
{
    Offer *offer = static_cast<Offer *>(user);
    offer->owned = false;
    free(offer->text);
    offer->text = nullptr;
    offer->length = 0;
}

} // namespace

bool ZVPlatformClipboardOffer(bool selection, const char *utf8, size_t length)
{
    Offer &offer = s_offers[selection ? 1 : 0];
    GtkClipboard *clipboard = ClipboardOf(selection);
    if (clipboard == nullptr)
        return false;
    char *copy = nullptr;
    if (utf8 != nullptr)
    {
        copy = static_cast<char *>(malloc(length + 1));
        if (copy == nullptr)
            return false;
        memcpy(copy, utf8, length);
        copy[length] = 0;
    }
    GtkTargetList *list = gtk_target_list_new(nullptr, 0);
    if (copy != nullptr)
        gtk_target_list_add_text_targets(list, 0);
    gtk_target_list_add(list, gdk_atom_intern_static_string(kEngineTarget), 0, 1);
    int count = 0;
    GtkTargetEntry *targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    // Taking ownership again clears the previous offer first.
    bool taken = gtk_clipboard_set_with_data(clipboard, targets, guint(count), Serve, Clear, &offer);
    gtk_target_table_free(targets, count);
    if (!taken)
    {
        free(copy);
        return false;
    }
    offer.owned = true;
    offer.text = copy;
    offer.length = length;
    return true;
}

bool ZVPlatformClipboardOwned(bool selection) { return s_offers[selection ? 1 : 0].owned; }

bool ZVPlatformClipboardReadText(bool selection, char *&r_utf8, size_t &r_length)
{
    r_utf8 = nullptr;
    r_length = 0;
    GtkClipboard *clipboard = ClipboardOf(selection);
    gchar *text = clipboard != nullptr ? gtk_clipboard_wait_for_text(clipboard) : nullptr;
    if (text == nullptr)
        return false;
    size_t length = strlen(text);
    r_utf8 = static_cast<char *>(malloc(length + 1));
    if (r_utf8 != nullptr)
    {
        memcpy(r_utf8, text, length + 1);
        r_length = length;
    }
    g_free(text);
    return r_utf8 != nullptr;
}
