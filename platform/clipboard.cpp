// The clipboard and the primary selection over GTK. What the engine offered is served from its
// own copies; GTK calls the clear function when another program takes ownership (or the engine
// offers again), which ends the engine's ownership. A read asks the owner and runs the main
// context until it answers or its time is up; an answer that comes later is dropped. A window
// that accepts drops has its content area set as a drop target with no defaults: each motion
// answers the status itself, the leave GTK sends before a drop is held back until it is clear
// that no drop follows, and the drop reads its data while it is handled.
// The engine's own drag out of a window serves its formats as the clipboard does, from copies,
// when a target asks; it runs as the main context runs and ends with "drag-end".

#include "platform/clipboard.h"
#include "platform/event_loop.h"

#include <gtk/gtk.h>

#include <new>

#include "platform/window.h"

namespace
{

// The target every offer carries, so that an offer without other formats still takes ownership.
const char kEngineTarget[] = "application/x-zovalin-transfer";

// The formats of one offer, held in three parallel vectors. The index of a format is also the info
// number GTK hands back when a target is asked for, so the vectors must keep the same length and
// order for as long as GTK may ask.
struct Offer
{
    bool owned = false;
    std::vector<std::string> targets; // "" for text
    std::vector<std::string> bytes;
    std::vector<bool (*)(const std::string &, std::string &)> renders; // none once rendered
};

// Index 0 is the clipboard and 1 the primary selection. GTK holds pointers to these elements as
// its user data, so they must stay at a fixed address.
Offer s_offers[2];

GtkClipboard *ClipboardOf(bool selection)
{
    return gtk_clipboard_get(selection ? GDK_SELECTION_PRIMARY : GDK_SELECTION_CLIPBOARD);
}

// Answers a request from the stored bytes, for the clipboard and for the engine's own drag alike.
// A format with a render function is converted at the first request, so formats nobody asks for
// cost nothing.
void ServeOffer(Offer *offer, GtkSelectionData *data, guint info)
{
    // The engine's own target is registered with the number just past the last format, so it ends
    // here and gets an empty answer.
    if (info >= offer->bytes.size())
    {
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, nullptr, 0);
        return;
    }
    if (offer->renders[info] != nullptr)
    {
        std::string made;
        // A failed render answers with empty data but stays in place, so the next request tries
        // again.
        if (!offer->renders[info](offer->bytes[info], made))
        {
            gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, nullptr, 0);
            return;
        }
        // The rendered bytes replace the source bytes and the function is cleared, so later
        // requests are served directly and the result is never rendered twice.
        offer->bytes[info] = std::move(made);
        offer->renders[info] = nullptr;
    }
    const std::string &bytes = offer->bytes[info];
    // An empty target name marks text, which was registered under several target names; GTK
    // converts the UTF-8 to the one being asked for.
    if (offer->targets[info].empty())
        gtk_selection_data_set_text(data, bytes.data(), int(bytes.size()));
    else
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                               reinterpret_cast<const guchar *>(bytes.data()), int(bytes.size()));
}

void Serve(GtkClipboard *, GtkSelectionData *data, guint info, gpointer user)
{
    ServeOffer(static_cast<Offer *>(user), data, info);
}

// Empties the offer in place. The element itself is static and is filled again by the next offer.
void Clear(GtkClipboard *, gpointer user)
{
    Offer *offer = static_cast<Offer *>(user);
    offer->owned = false;
    offer->targets.clear();
    offer->bytes.clear();
    offer->renders.clear();
}

// A request for one target of the owner. It outlives a read that gave up on it, until the
// answer comes.
struct Request
{
    // Exactly one side frees the request: Await when it has seen the answer, or Received when
    // Await has marked it abandoned.
    bool done = false;
    bool abandoned = false;
    GtkSelectionData *data = nullptr;
};

// GTK's selection data is valid only during this callback, so a waiting read gets a copy, which it
// must free. If the read has given up, nobody else knows the request any more and it is deleted
// here.
void Received(GtkClipboard *, GtkSelectionData *data, gpointer user)
{
    Request *request = static_cast<Request *>(user);
    if (request->abandoned)
    {
        delete request;
        return;
    }
    request->data = data != nullptr ? gtk_selection_data_copy(data) : nullptr;
    request->done = true;
}

// Sets the caller's flag and removes its own source, so the waiter must remove the timer only when
// the flag is still false.
gboolean TimeIsUp(gpointer flag)
{
    *static_cast<bool *>(flag) = true;
    return G_SOURCE_REMOVE;
}

// The drag over a drop target, while it is over one.
struct Drop
{
    GdkDragContext *context = nullptr;
    GtkWidget *widget = nullptr;
    ZVPlatformWindow *window = nullptr;
    // The time stamp of the drop event, which the request for its data has to carry.
    guint time = 0;
    // True only while the client's Drop call runs; drop data can be read only then.
    bool dropping = false;
    uint32_t modifiers = 0; // the keys held at the last motion, which the drop takes
    guint leave = 0; // the held-back leave's idle source
    // Set while Await waits for drop data. DragDataReceived finds the request through it, and it
    // blocks a second, nested read.
    Request *reading = nullptr;
};
Drop s_drop;

// The engine's drag out of one of its windows, while it runs.
struct Drag
{
    Offer offer;
    GtkWidget *widget = nullptr;
    GdkDragContext *context = nullptr;
    // Set when the drag starts and cleared by DragEnd; while it is set no second drag can begin.
    bool running = false;
    bool failed = false;
    // Outlives the rest of the record, so the result can still be read after DragForget.
    uint32_t action = 0;
    gulong handlers[3] = {};
};
Drag s_drag;

// The owner's answer for the target, or none when it gave none in time.
GtkSelectionData *Await(ZVPlatformTransferSource source, GdkAtom target)
{
    // Makes an asynchronous GTK request look synchronous. Clipboard answers arrive in Received,
    // drop answers in DragDataReceived; both fill the request that the loop below watches. The
    // caller frees the returned data with gtk_selection_data_free.
    bool drop = source == ZVPlatformTransferSource::kDrop;
    GtkClipboard *clipboard = drop ? nullptr : ClipboardOf(source == ZVPlatformTransferSource::kSelection);
    // A drop can be read only from inside the client's Drop call and one target at a time, because
    // there is a single slot for the pending request.
    if (drop ? (!s_drop.dropping || s_drop.reading != nullptr) : clipboard == nullptr)
        return nullptr;
    Request *request = new (std::nothrow) Request();
    if (request == nullptr)
        return nullptr;
    if (drop)
    {
        s_drop.reading = request;
        gtk_drag_get_data(s_drop.widget, s_drop.context, target, s_drop.time);
    }
    else
        gtk_clipboard_request_contents(clipboard, target, Received, request);
    bool late = false;
    // The loop blocks in each iteration, so the timer is also what wakes it when the owner never
    // answers.
    guint timer = g_timeout_add(kZVPlatformClipboardOwnerTimeoutMs, TimeIsUp, &late);
    {
        ZVEventLoopWakeHold hold;
        // Other events are handled in here too, so engine code may run before this returns.
        while (!request->done && !late)
            g_main_context_iteration(nullptr, TRUE);
    }
    // The timer points at a local variable and must not survive this function. Once it has fired
    // it has removed itself already.
    if (!late)
        g_source_remove(timer);
    if (drop)
        s_drop.reading = nullptr;
    if (!request->done)
    {
        // A drop's late answer finds no reading and is dropped; the clipboard's frees it.
        if (drop)
            delete request;
        else
            request->abandoned = true;
        return nullptr;
    }
    GtkSelectionData *data = request->data;
    delete request;
    // GTK marks a refused conversion with a negative length. It is turned into null, so callers
    // cannot tell a refusal from a timeout; an answer of length 0 is passed on as real data.
    if (data != nullptr && gtk_selection_data_get_length(data) < 0)
    {
        gtk_selection_data_free(data);
        data = nullptr;
    }
    return data;
}

// Packs the keys into bits: 1 Shift, 2 Control, 4 Alt (GDK's Mod1). Shift with Alt gives 5. The
// state is asked of the pointer device, and without a GDK window or a seat the result is 0.
uint32_t EngineModifiers(GtkWidget *widget)
{
    GdkWindow *gdk = gtk_widget_get_window(widget);
    GdkSeat *seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkModifierType state = GdkModifierType(0);
    if (gdk != nullptr && seat != nullptr)
        gdk_window_get_device_position(gdk, gdk_seat_get_pointer(seat), nullptr, nullptr, &state);
    return ((state & GDK_SHIFT_MASK) != 0 ? 1u : 0u) | ((state & GDK_CONTROL_MASK) != 0 ? 2u : 0u) |
           ((state & GDK_MOD1_MASK) != 0 ? 4u : 0u);
}

// The same kind of packing for actions: 1 move, 2 copy, 4 link. A source that offers copy and move
// gives 3.
uint32_t EngineActions(GdkDragAction actions)
{
    return ((actions & GDK_ACTION_MOVE) != 0 ? 1u : 0u) | ((actions & GDK_ACTION_COPY) != 0 ? 2u : 0u) |
           ((actions & GDK_ACTION_LINK) != 0 ? 4u : 0u);
}

// A pending leave is dropped when the pointer moves on over a window or lets go.
void CancelLeave()
{
    if (s_drop.leave != 0)
    {
        g_source_remove(s_drop.leave);
        s_drop.leave = 0;
    }
}

// Returns to the state with no drag and gives back the context reference taken in DragMotion. The
// client is not told; LeaveNow does that.
void EndDrop()
{
    CancelLeave();
    if (s_drop.context != nullptr)
        g_object_unref(s_drop.context);
    s_drop = Drop();
}

void LeaveNow()
{
    // The window is saved first because EndDrop clears it. The client is called last, so whatever
    // it does already sees the drag as gone.
    ZVPlatformWindow *window = s_drop.window;
    EndDrop();
    if (window != nullptr)
        ZVThePlatformDropClient.Get().DragLeave(window);
}

gboolean LeaveLater(gpointer)
{
    // This source is the one running and ends through its return value. Zeroing the id keeps
    // EndDrop from removing it as well.
    s_drop.leave = 0;
    LeaveNow();
    return G_SOURCE_REMOVE;
}

// GTK has no separate enter signal, so the first motion with a new context or window stands for
// one: an earlier window gets its leave, then the client gets DragEnter with the target names.
// After that each motion asks the client for an action and shows it to the source.
gboolean DragMotion(GtkWidget *widget, GdkDragContext *context, gint x, gint y, guint time, gpointer data)
{
    ZVPlatformWindow *window = static_cast<ZVPlatformWindow *>(data);
    // The pointer is evidently over a window, so a leave still waiting was not a real one.
    CancelLeave();
    if (s_drop.context != context || s_drop.window != window)
    {
        if (s_drop.window != nullptr)
            LeaveNow();
        // The reference keeps the context valid between signals and makes the comparison above
        // reliable, since its address cannot be reused meanwhile.
        s_drop.context = GDK_DRAG_CONTEXT(g_object_ref(context));
        s_drop.widget = widget;
        s_drop.window = window;
        std::vector<std::string> targets;
        for (GList *item = gdk_drag_context_list_targets(context); item != nullptr; item = item->next)
        {
            gchar *name = gdk_atom_name(GDK_POINTER_TO_ATOM(item->data));
            if (name != nullptr)
                targets.emplace_back(name);
            g_free(name);
        }
        ZVThePlatformDropClient.Get().DragEnter(window, targets);
    }
    s_drop.modifiers = EngineModifiers(widget);
    uint32_t action = ZVThePlatformDropClient.Get().DragMove(window, x, y, s_drop.modifiers);
    uint32_t allowed = EngineActions(gdk_drag_context_get_actions(context));
    // The client's wish is matched against what the source offers, with copy as the fallback. If
    // the client wants a move (1) and the source offers only copy (2), copy is shown. An answer of
    // 0 leaves no action, which refuses the drop at this spot.
    GdkDragAction shown = GdkDragAction(0);
    if (action == 1)
        shown = (allowed & 1) != 0 ? GDK_ACTION_MOVE : GDK_ACTION_COPY;
    else if (action == 2)
        shown = GDK_ACTION_COPY;
    else if (action == 4)
        shown = (allowed & 4) != 0 ? GDK_ACTION_LINK : GDK_ACTION_COPY;
    gdk_drag_status(context, shown, time);
    return TRUE;
}

void DragLeave(GtkWidget *, GdkDragContext *context, guint, gpointer)
{
    // The idle source runs only if no motion or drop cancels it first. While a drop is being
    // handled a leave means nothing, and a second one must not replace the stored id.
    if (context == s_drop.context && s_drop.leave == 0 && !s_drop.dropping)
        s_drop.leave = g_idle_add(LeaveLater, nullptr);
}

// Runs the client's Drop call between setting and clearing the dropping state; inside that call
// the client reads the data through the clipboard read functions with the drop as source.
gboolean DragDrop(GtkWidget *widget, GdkDragContext *context, gint x, gint y, guint time, gpointer data)
{
    ZVPlatformWindow *window = static_cast<ZVPlatformWindow *>(data);
    CancelLeave();
    // A drop with no matching motion before it is refused, but it is still finished so that the
    // source is not left waiting.
    if (s_drop.context != context || s_drop.window != window)
    {
        gtk_drag_finish(context, FALSE, FALSE, time);
        return TRUE;
    }
    s_drop.widget = widget;
    s_drop.time = time;
    s_drop.dropping = true;
    // The drop comes after the release, when the keys may be let go already: it takes those
    // of the motion it follows, where the source last showed its action.
    uint32_t action = ZVThePlatformDropClient.Get().Drop(window, x, y, s_drop.modifiers);
    EndDrop();
    // Action 0 reports failure. Only a move (1) asks the source to delete its data; a copy or a
    // link leaves it alone.
    gtk_drag_finish(context, action != 0, action == 1, time);
    return TRUE;
}

void DragDataReceived(GtkWidget *, GdkDragContext *context, gint, gint, GtkSelectionData *data, guint, guint, gpointer)
{
    Request *request = s_drop.reading;
    // Data nobody waits for is ignored: after a timeout Await has cleared the slot and deleted its
    // request, so there is nothing to fill.
    if (request == nullptr || context != s_drop.context || request->done)
        return;
    request->data = data != nullptr ? gtk_selection_data_copy(data) : nullptr;
    request->done = true;
}

bool Has(const std::vector<std::string> &targets, const char *target)
{
    for (const std::string &t : targets)
        if (t == target)
            return true;
    return false;
}

// Low byte first, as BMP headers need it whatever the machine's byte order. Put32 builds on this,
// so 54 is written as 36 00 00 00 in hex.
void Put16(std::string &out, uint32_t value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void Put32(std::string &out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The most pixels a picture from another program may have, as many as a bitmap may hold.
constexpr uint64_t kLargestPicture = uint64_t(1) << 27;

// Runs when the loader has read the size but not the pixels. The product is taken in 64 bits;
// 16384 by 8192 is exactly the limit and still passes.
void RefuseLargePicture(GdkPixbufLoader *loader, gint width, gint height, gpointer)
{
    // A size of 0 stops the loader before it allocates the pixels.
    if (uint64_t(width) * uint64_t(height) > kLargestPicture)
        gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// The picture in the bytes (a new reference), or none when they hold none or it is too large.
GdkPixbuf *LoadPicture(const guchar *bytes, size_t length)
{
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
    g_signal_connect(loader, "size-prepared", G_CALLBACK(RefuseLargePicture), nullptr);
    bool loaded = gdk_pixbuf_loader_write(loader, bytes, length, nullptr);
    // Close comes first in the expression so that it runs even after a failed write. It also
    // reports data that was cut short.
    loaded = gdk_pixbuf_loader_close(loader, nullptr) && loaded;
    GdkPixbuf *pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns the picture it returns, so a reference is taken before the loader goes.
    if (pixbuf != nullptr)
        g_object_ref(pixbuf);
    g_object_unref(loader);
    return pixbuf;
}

} // namespace

// Copies the formats, registers their targets with GTK and becomes the owner. GTK then calls Serve
// for each request and Clear when ownership ends. With a count of 0 only the engine's own target
// is offered.
bool ZVPlatformClipboardOffer(bool selection, const ZVPlatformClipboardFormat *formats, size_t count)
{
    Offer &offer = s_offers[selection ? 1 : 0];
    GtkClipboard *clipboard = ClipboardOf(selection);
    if (clipboard == nullptr)
        return false;
    std::vector<std::string> targets, bytes;
    std::vector<bool (*)(const std::string &, std::string &)> renders;
    GtkTargetList *list = gtk_target_list_new(nullptr, 0);
    for (size_t i = 0; i < count; i++)
    {
        const ZVPlatformClipboardFormat &format = formats[i];
        targets.emplace_back(format.target != nullptr ? format.target : "");
        bytes.emplace_back(reinterpret_cast<const char *>(format.bytes), format.length);
        renders.push_back(format.render);
        // A null target means text, which expands to several target names that all carry the same
        // number.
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
    // The offer record is filled only after success; on failure the local copies are simply
    // dropped.
    if (!taken)
        return false;
    offer.owned = true;
    offer.targets = std::move(targets);
    offer.bytes = std::move(bytes);
    offer.renders = std::move(renders);
    return true;
}

bool ZVPlatformClipboardOwned(bool selection) { return s_offers[selection ? 1 : 0].owned; }

// Asks the owner for its list of targets by the standard TARGETS request, which can wait as long
// as any other read. A drop returns false, as its targets were already given to the client by
// DragEnter.
bool ZVPlatformClipboardTargets(ZVPlatformTransferSource source, std::vector<std::string> &r_targets)
{
    r_targets.clear();
    if (source == ZVPlatformTransferSource::kDrop)
        return false;
    GtkSelectionData *data = Await(source, gdk_atom_intern_static_string("TARGETS"));
    GdkAtom *atoms = nullptr;
    gint count = 0;
    bool got = data != nullptr && gtk_selection_data_get_targets(data, &atoms, &count);
    // GTK returns the atoms in an array of their own, so the data can go before they are used.
    if (data != nullptr)
        gtk_selection_data_free(data);
    if (!got)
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

// Tries the text targets in the table's order and skips those the caller's list lacks, so the list
// should come from the owner being read. The result string is untouched on failure.
bool ZVPlatformClipboardReadText(ZVPlatformTransferSource source, const std::vector<std::string> &targets, std::string &r_utf8)
{
    // UTF-8 first; "STRING" is Latin-1, which GTK converts.
    static const char *const kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "COMPOUND_TEXT",
                                               "TEXT", "STRING", "text/plain"};
    for (const char *target : kTextTargets)
    {
        if (!Has(targets, target))
            continue;
        GtkSelectionData *data = Await(source, gdk_atom_intern(target, FALSE));
        // No answer ends the search, so an owner that hangs costs one timeout and not one for
        // every target. Data that arrives but cannot be converted to text moves on to the next
        // target.
        if (data == nullptr)
            return false;
        guchar *text = gtk_selection_data_get_text(data);
        gtk_selection_data_free(data);
        if (text == nullptr)
            continue;
        r_utf8 = reinterpret_cast<const char *>(text);
        g_free(text);
        return true;
    }
    return false;
}

bool ZVPlatformClipboardRead(ZVPlatformTransferSource source, const char *target, std::string &r_bytes)
{
    GtkSelectionData *data = Await(source, gdk_atom_intern(target, FALSE));
    if (data == nullptr)
        return false;
    gint length = gtk_selection_data_get_length(data);
    const guchar *bytes = gtk_selection_data_get_data(data);
    // Empty data counts as a successful read; the result is then an empty string.
    bool got = length >= 0 && (bytes != nullptr || length == 0);
    if (got)
        r_bytes.assign(reinterpret_cast<const char *>(bytes), size_t(length));
    gtk_selection_data_free(data);
    return got;
}

// Takes the first target starting with "image/" whose data decodes, in the order of the list, and
// encodes the pixels again as PNG, even when they came as PNG. Empty or undecodable data moves on
// to the next target, while no answer ends the search.
bool ZVPlatformClipboardReadImageAsPNG(ZVPlatformTransferSource source, const std::vector<std::string> &targets, std::string &r_png)
{
    for (const std::string &target : targets)
    {
        if (target.rfind("image/", 0) != 0)
            continue;
        GtkSelectionData *data = Await(source, gdk_atom_intern(target.c_str(), FALSE));
        if (data == nullptr)
            return false;
        gint length = gtk_selection_data_get_length(data);
        GdkPixbuf *image = length > 0 ? LoadPicture(gtk_selection_data_get_data(data), size_t(length)) : nullptr;
        gtk_selection_data_free(data);
        if (image == nullptr)
            continue;
        gchar *buffer = nullptr;
        gsize size = 0;
        bool made = gdk_pixbuf_save_to_buffer(image, &buffer, &size, "png", nullptr, nullptr);
        if (made)
            r_png.assign(buffer, size);
        g_free(buffer);
        g_object_unref(image);
        return made;
    }
    return false;
}

// Writes a 24-bit BMP by hand: a 14-byte file header, a 40-byte info header, then the rows. The
// result is changed only once the picture has decoded and its size fits.
bool ZVPlatformClipboardImageToBMP(const std::string &image, std::string &r_bmp)
{
    GdkPixbuf *pixbuf = LoadPicture(reinterpret_cast<const guchar *>(image.data()), image.size());
    bool made = false;
    if (pixbuf != nullptr && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
        gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB)
    {
        // Bottom-up rows of blue, green and red, each padded to four bytes; alpha is dropped.
        uint64_t width = uint64_t(gdk_pixbuf_get_width(pixbuf)), height = uint64_t(gdk_pixbuf_get_height(pixbuf));
        // Rounds the row up to a multiple of four. A width of 5 gives 15 bytes and a row of 16, so
        // two such rows make a file of 54 + 32 = 86 bytes.
        uint64_t row = (width * 3 + 3) & ~uint64_t(3);
        uint64_t size = 54 + row * height;
        // The header stores the file size in 32 bits, so a larger picture is refused.
        if (size <= UINT32_MAX)
        {
            int channels = gdk_pixbuf_get_n_channels(pixbuf);
            int stride = gdk_pixbuf_get_rowstride(pixbuf);
            const guchar *pixels = gdk_pixbuf_read_pixels(pixbuf);
            r_bmp.clear();
            r_bmp.reserve(size_t(size));
            r_bmp += "BM";
            Put32(r_bmp, uint32_t(size));
            Put32(r_bmp, 0);
            Put32(r_bmp, 54);
            Put32(r_bmp, 40);
            Put32(r_bmp, uint32_t(width));
            Put32(r_bmp, uint32_t(height));
            Put16(r_bmp, 1);
            Put16(r_bmp, 24);
            Put32(r_bmp, 0); // uncompressed
            Put32(r_bmp, uint32_t(row * height));
            Put32(r_bmp, 2835); // 72 dots an inch
            Put32(r_bmp, 2835);
            Put32(r_bmp, 0);
            Put32(r_bmp, 0);
            // The positive height in the header means the bottom row comes first. The test
            // decrements after comparing, so the unsigned counter stops cleanly after row 0.
            for (uint64_t y = height; y-- > 0;)
            {
                const guchar *line = pixels + y * uint64_t(stride);
                for (uint64_t x = 0; x < width; x++)
                {
                    // Steps by the picture's own channel count, three or four, and reads only the
                    // first three.
                    const guchar *pixel = line + x * uint64_t(channels);
                    r_bmp += char(pixel[2]);
                    r_bmp += char(pixel[1]);
                    r_bmp += char(pixel[0]);
                }
                r_bmp.append(size_t(row - width * 3), '\0');
            }
            made = true;
        }
    }
    if (pixbuf != nullptr)
        g_object_unref(pixbuf);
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

// The reverse of the function above. Entries that are not local file URIs are skipped, and the
// paths are joined by a newline with none at the end.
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

// The signals go on the toplevel's child, so that child must exist before this is called. Each
// call connects the handlers again, so call it once for a window.
void ZVPlatformWindowAcceptDrops(ZVPlatformWindow *window)
{
    GtkWidget *toplevel = window != nullptr ? static_cast<GtkWidget *>(ZVPlatformWindowGetToplevel(window)) : nullptr;
    GtkWidget *content = toplevel != nullptr ? gtk_bin_get_child(GTK_BIN(toplevel)) : nullptr;
    if (content == nullptr)
        return;
    // With no defaults GTK neither answers motions nor fetches data nor finishes the drop by
    // itself; DragMotion and DragDrop must do all of it.
    gtk_drag_dest_set(content, GtkDestDefaults(0), nullptr, 0,
                      GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    g_signal_connect(content, "drag-motion", G_CALLBACK(DragMotion), window);
    g_signal_connect(content, "drag-leave", G_CALLBACK(DragLeave), window);
    g_signal_connect(content, "drag-drop", G_CALLBACK(DragDrop), window);
    g_signal_connect(content, "drag-data-received", G_CALLBACK(DragDataReceived), window);
    // A window that goes while a drag is over it leaves no drag behind.
    g_signal_connect(content, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer data) {
                         // EndDrop also cancels a waiting leave, which would otherwise reach the
                         // client with a window that is gone. The client itself gets no DragLeave
                         // here.
                         if (s_drop.window == data)
                             EndDrop();
                     }),
                     window);
}

ZVWired<ZVPlatformDropClient> ZVThePlatformDropClient("the platform's drop client");

// Gives the source's actions in the bits of EngineActions while a drag is over a window, and 0
// otherwise.
uint32_t ZVPlatformDropSourceActions()
{
    return s_drop.context != nullptr ? EngineActions(gdk_drag_context_get_actions(s_drop.context)) : 0;
}

namespace
{
// The context is compared because these handlers sit on a widget, not on one particular drag.
void DragDataGet(GtkWidget *, GdkDragContext *context, GtkSelectionData *data, guint info, guint, gpointer)
{
    if (s_drag.running && context == s_drag.context)
        ServeOffer(&s_drag.offer, data, info);
}

// Only notes the failure, which DragEnd reads afterwards. Returning FALSE lets GTK go on with its
// own handling of a failed drag.
gboolean DragFailed(GtkWidget *, GdkDragContext *context, GtkDragResult, gpointer)
{
    if (context == s_drag.context)
        s_drag.failed = true;
    return FALSE;
}

void DragEnd(GtkWidget *, GdkDragContext *context, gpointer)
{
    if (!s_drag.running || context != s_drag.context)
        return;
    // After a failure the context may still name an action, so the flag overrides it and the
    // result is 0.
    GdkDragAction taken = s_drag.failed ? GdkDragAction(0) : gdk_drag_context_get_selected_action(context);
    s_drag.action = (taken & GDK_ACTION_MOVE) != 0   ? 1u
                    : (taken & GDK_ACTION_COPY) != 0 ? 2u
                    : (taken & GDK_ACTION_LINK) != 0 ? 4u
                                                     : 0u;
    // This is what ZVPlatformDragRunning and the wait in ZVPlatformDragBegin look at. The rest of
    // the record stays until DragForget.
    s_drag.running = false;
}

// Disconnects the handlers, drops the context reference and frees the offered bytes by resetting
// the record. The action is carried over the reset because ZVPlatformDragFinish reads it
// afterwards.
void DragForget()
{
    for (gulong &handler : s_drag.handlers)
        if (handler != 0 && s_drag.widget != nullptr)
            g_signal_handler_disconnect(s_drag.widget, handler);
    if (s_drag.context != nullptr)
        g_object_unref(s_drag.context);
    uint32_t action = s_drag.action;
    s_drag = Drag();
    s_drag.action = action;
}

// Asks for the pointer's state now and does not rely on the last event, which may be older than a
// release.
bool ButtonOneHeld(GtkWidget *widget)
{
    GdkWindow *gdk = gtk_widget_get_window(widget);
    GdkSeat *seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkModifierType state = GdkModifierType(0);
    if (gdk != nullptr && seat != nullptr)
        gdk_window_get_device_position(gdk, gdk_seat_get_pointer(seat), nullptr, nullptr, &state);
    return (state & GDK_BUTTON1_MASK) != 0;
}
} // namespace

// Starts a drag of the given formats and returns while it is still running. The caller keeps the
// main context going until ZVPlatformDragRunning is false and then calls ZVPlatformDragFinish. A
// false return means no new drag was started or it was called off.
bool ZVPlatformDragBegin(ZVPlatformWindow *window, const ZVPlatformClipboardFormat *formats, size_t count,
                         uint32_t allowed, const uint8_t *image, size_t image_length, int32_t hot_x, int32_t hot_y)
{
    GtkWidget *toplevel = window != nullptr ? static_cast<GtkWidget *>(ZVPlatformWindowGetToplevel(window)) : nullptr;
    GtkWidget *content = toplevel != nullptr ? gtk_bin_get_child(GTK_BIN(toplevel)) : nullptr;
    GdkDragAction actions = GdkDragAction(((allowed & 1) != 0 ? GDK_ACTION_MOVE : 0) |
                                          ((allowed & 2) != 0 ? GDK_ACTION_COPY : 0) |
                                          ((allowed & 4) != 0 ? GDK_ACTION_LINK : 0));
    s_drag.action = 0;
    // A drag needs a widget, at least one allowed action and button one still down; otherwise
    // nothing has been stored yet and there is nothing to undo.
    if (s_drag.running || content == nullptr || actions == 0 || !ButtonOneHeld(content))
        return false;
    GtkTargetList *list = gtk_target_list_new(nullptr, 0);
    for (size_t i = 0; i < count; i++)
    {
        const ZVPlatformClipboardFormat &format = formats[i];
        // These are copies, so the caller's buffers may go once this returns, although targets ask
        // for the bytes later.
        s_drag.offer.targets.emplace_back(format.target != nullptr ? format.target : "");
        s_drag.offer.bytes.emplace_back(reinterpret_cast<const char *>(format.bytes), format.length);
        s_drag.offer.renders.push_back(format.render);
        if (format.target == nullptr)
            gtk_target_list_add_text_targets(list, guint(i));
        else
            gtk_target_list_add(list, gdk_atom_intern(format.target, FALSE), 0, guint(i));
    }
    gtk_target_list_add(list, gdk_atom_intern_static_string(kEngineTarget), 0, guint(count));
    s_drag.widget = content;
    s_drag.handlers[0] = g_signal_connect(content, "drag-data-get", G_CALLBACK(DragDataGet), nullptr);
    s_drag.handlers[1] = g_signal_connect(content, "drag-failed", G_CALLBACK(DragFailed), nullptr);
    s_drag.handlers[2] = g_signal_connect(content, "drag-end", G_CALLBACK(DragEnd), nullptr);
    s_drag.running = true;
    GdkEvent *trigger = gtk_get_current_event();
    GdkDragContext *context = gtk_drag_begin_with_coordinates(content, list, actions, 1, trigger, -1, -1);
    if (trigger != nullptr)
        gdk_event_free(trigger);
    gtk_target_list_unref(list);
    if (context == nullptr)
    {
        // The handlers and the copied formats are already in place at this point and have to be
        // taken back.
        DragForget();
        return false;
    }
    s_drag.context = GDK_DRAG_CONTEXT(g_object_ref(context));
    if (image != nullptr && image_length > 0)
    {
        GdkPixbuf *pixbuf = LoadPicture(image, image_length);
        if (pixbuf != nullptr)
        {
            gtk_drag_set_icon_pixbuf(context, pixbuf, hot_x, hot_y);
            g_object_unref(pixbuf);
        }
    }
    // A release that came before the drag took the pointer never reaches it: the drag is
    // called off, and the caller ends it where the pointer was let go.
    gdk_display_sync(gdk_display_get_default());
    if (!ButtonOneHeld(content))
    {
        // Cancelling ends in the drag-end signal, so the main context is run until DragEnd has
        // cleared the running flag, for at most one second. The iterations do not block, so the
        // deadline holds even when no event comes.
        gtk_drag_cancel(context);
        gint64 deadline = g_get_monotonic_time() + G_USEC_PER_SEC;
        ZVEventLoopWakeHold hold;
        while (s_drag.running && g_get_monotonic_time() < deadline)
            if (!g_main_context_iteration(nullptr, FALSE))
                g_usleep(1000);
        DragForget();
        // DragForget keeps the action, but a drag that was called off must report none.
        s_drag.action = 0;
        return false;
    }
    return true;
}

bool ZVPlatformDragRunning() { return s_drag.running; }

// Call this once the drag has stopped running. While it runs the result is 0 and nothing is
// cleaned up, which looks the same as a drag nobody took, so ask ZVPlatformDragRunning first.
// Otherwise it returns 1 for a move, 2 for a copy and 4 for a link.
uint32_t ZVPlatformDragFinish()
{
    if (s_drag.running)
        return 0;
    // A leave held back for a drop that did not come is sent before the drag's end.
    if (s_drop.leave != 0)
    {
        g_source_remove(s_drop.leave);
        s_drop.leave = 0;
        LeaveNow();
    }
    DragForget();
    return s_drag.action;
}
