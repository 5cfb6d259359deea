/* Another program for the window tests' clipboard and drag and drop, written with GTK as other
 * programs are:
 *   transfer_peer offer TARGET FILE...       takes the clipboard with the files' bytes under the
 *                                            targets until another program takes it
 *   transfer_peer source X Y TARGET FILE...  a window at X,Y whose press starts a drag offering
 *                                            them to be copied or moved; prints the drag's action
 *                                            when it ends ("source-copy": to be copied only)
 *   transfer_peer target X Y TARGET...       a window at X,Y that takes a drop of the first target
 *                                            offered, prints "drop TARGET BYTES" and quits
 * Each prints "ready" once it serves, and quits after twenty seconds whatever happens. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Plays one end of a clipboard or drag and drop transfer, chosen by the first argument. The
   arguments become parallel arrays of target names, bytes and lengths. Entries gives GTK the names
   with their index as the info number, and GTK hands that number back when a receiver asks, so
   Serve can find the bytes. The receiving side fills in the names alone, asks for the data in
   Dropped and gets it later in Received. The GTK main loop runs until a callback quits it: a lost
   clipboard, an ended drag, a received drop or the timer. */
static int s_count;
static char **s_targets;
/* Filled by ReadPairs when offering; a run as the target leaves this and the lengths null, as it
   never connects Serve. */
static gchar **s_bytes;
static gsize *s_lengths;

static void Serve(GtkSelectionData *data, guint info)
{
    /* The 8 is the unit size in bits, so the length counts bytes. The length is passed apart from
       the bytes, so files holding zero bytes arrive whole. */
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, (const guchar *)s_bytes[info],
                           (gint)s_lengths[info]);
}

static void ServeClipboard(GtkClipboard *clipboard, GtkSelectionData *data, guint info, gpointer user)
{
    (void)clipboard, (void)user;
    Serve(data, info);
}

static void Lost(GtkClipboard *clipboard, gpointer user)
{
    (void)clipboard, (void)user;
    /* Another owner has the clipboard now, so there is nothing left to serve and main returns 0. */
    gtk_main_quit();
}

static GtkTargetEntry *Entries(void)
{
    /* Zeroed entries leave the flags 0, which puts no same-program or same-widget limit on the
       targets. The names are borrowed from s_targets, not copied. */
    GtkTargetEntry *entries = g_new0(GtkTargetEntry, s_count);
    for (int i = 0; i < s_count; i++)
    {
        entries[i].target = s_targets[i];
        entries[i].info = (guint)i;
    }
    return entries;
}

static void ReadPairs(int argc, char **argv, int from)
{
    /* Counts whole pairs: "offer A a.bin B b.bin" has argc 6 and from 2, giving two pairs with
       names at argv[2] and argv[4]. An odd argument at the end is ignored. */
    s_count = (argc - from) / 2;
    s_targets = g_new0(char *, s_count);
    s_bytes = g_new0(gchar *, s_count);
    s_lengths = g_new0(gsize, s_count);
    for (int i = 0; i < s_count; i++)
    {
        s_targets[i] = argv[from + 2 * i];
        /* An unreadable file ends the program before "ready" is printed, so a caller never meets a
           half-filled offer. */
        if (!g_file_get_contents(argv[from + 2 * i + 1], &s_bytes[i], &s_lengths[i], NULL))
            exit(2);
    }
}

static void ServeDrag(GtkWidget *widget, GdkDragContext *context, GtkSelectionData *data, guint info, guint time,
                      gpointer user)
{
    (void)widget, (void)context, (void)time, (void)user;
    Serve(data, info);
}

/* Set by whichever of DragEnded and DragFailed runs first. GTK can emit both signals for one drag,
   and this keeps the output to one action line and the loop to one quit from them. */
static gboolean s_told = FALSE;

static void DragEnded(GtkWidget *widget, GdkDragContext *context, gpointer user)
{
    (void)widget, (void)user;
    if (s_told)
        return;
    s_told = TRUE;
    GdkDragAction action = gdk_drag_context_get_selected_action(context);
    /* The selected action is compared as a whole, so whatever is not exactly move or copy is told
       as "none". */
    printf("action %s\n", action == GDK_ACTION_MOVE ? "move" : action == GDK_ACTION_COPY ? "copy" : "none");
    fflush(stdout);
    gtk_main_quit();
}

static gboolean DragFailed(GtkWidget *widget, GdkDragContext *context, GtkDragResult result, gpointer user)
{
    (void)widget, (void)context, (void)result, (void)user;
    if (s_told)
        return FALSE;
    s_told = TRUE;
    printf("action none\n");
    fflush(stdout);
    gtk_main_quit();
    /* FALSE leaves GTK's own handling of a failed drag in place. */
    return FALSE;
}

static gboolean Dropped(GtkWidget *widget, GdkDragContext *context, gint x, gint y, guint time, gpointer user)
{
    (void)x, (void)y, (void)user;
    /* The outer loop walks this program's own targets, so its order of preference wins over the
       source's. With "A B" on the command line and B, A offered, A is asked for. */
    for (int i = 0; i < s_count; i++)
        for (GList *item = gdk_drag_context_list_targets(context); item != NULL; item = item->next)
        {
            gchar *name = gdk_atom_name(GDK_POINTER_TO_ATOM(item->data));
            gboolean same = strcmp(name, s_targets[i]) == 0;
            g_free(name);
            if (same)
            {
                /* The data does not come back from this call; it arrives through
                   "drag-data-received", and Received then finishes the drop. */
                gtk_drag_get_data(widget, context, GDK_POINTER_TO_ATOM(item->data), time);
                return TRUE;
            }
        }
    /* No common target: the drop must still be finished, here as failed, or the source would go on
       waiting for its end. */
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
}

static void Received(GtkWidget *widget, GdkDragContext *context, gint x, gint y, GtkSelectionData *data, guint info,
                     guint time, gpointer user)
{
    (void)widget, (void)x, (void)y, (void)info, (void)user;
    gchar *name = gdk_atom_name(gtk_selection_data_get_target(data));
    gint length = gtk_selection_data_get_length(data);
    printf("drop %s ", name);
    /* A negative length means the data could not be had and zero means empty data. Both print no
       bytes, but the finish below reports success for zero and failure for a negative length. */
    if (length > 0)
        fwrite(gtk_selection_data_get_data(data), 1, (size_t)length, stdout);
    printf("\n");
    fflush(stdout);
    g_free(name);
    /* The third argument stays FALSE, so the source is not asked to delete its data even when the
       action was a move. */
    gtk_drag_finish(context, length >= 0, FALSE, time);
    gtk_main_quit();
}

static gboolean Ready(gpointer user)
{
    (void)user;
    printf("ready\n");
    /* Output to a pipe is buffered in blocks, so without the flush a caller waiting for "ready"
       would not see it in time. */
    fflush(stdout);
    return G_SOURCE_REMOVE;
}

/* Serves once the window is on the screen, so that a press there reaches it. */
static gboolean Mapped(GtkWidget *widget, GdkEvent *event, gpointer user)
{
    (void)event, (void)user;
    gdk_display_sync(gtk_widget_get_display(widget));
    Ready(NULL);
    return FALSE;
}

static gboolean TimeUp(gpointer user)
{
    (void)user;
    /* Leads to the same exit status 0 as a normal end, so a caller tells the two apart by the
       printed lines. */
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

int main(int argc, char **argv)
{
    if (argc < 2 || !gtk_init_check(&argc, &argv))
        return 2;
    /* Started before the mode is chosen, so it bounds the main loop of every mode. */
    g_timeout_add_seconds(20, TimeUp, NULL);
    if (strcmp(argv[1], "offer") == 0)
    {
        ReadPairs(argc, argv, 2);
        GtkTargetEntry *entries = Entries();
        if (!gtk_clipboard_set_with_data(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), entries, (guint)s_count,
                                         ServeClipboard, Lost, NULL))
            return 1;
        /* Makes the display server handle the requests sent so far, so the clipboard is already
           owned when "ready" is printed. */
        gdk_display_sync(gdk_display_get_default());
        Ready(NULL);
        gtk_main();
        return 0;
    }
    if (argc < 4)
        return 2;
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 60, 60);
    gtk_window_set_title(GTK_WINDOW(window), "transfer peer");
    gtk_window_move(GTK_WINDOW(window), atoi(argv[2]), atoi(argv[3]));
    if (strcmp(argv[1], "source") == 0 || strcmp(argv[1], "source-copy") == 0)
    {
        ReadPairs(argc, argv, 4);
        GtkTargetEntry *entries = Entries();
        /* "source" lets the receiver pick copy or move; "source-copy" leaves it no move to pick. */
        GdkDragAction actions = strcmp(argv[1], "source") == 0 ? GDK_ACTION_COPY | GDK_ACTION_MOVE : GDK_ACTION_COPY;
        gtk_drag_source_set(window, GDK_BUTTON1_MASK, entries, s_count, actions);
        g_signal_connect(window, "drag-data-get", G_CALLBACK(ServeDrag), NULL);
        g_signal_connect(window, "drag-end", G_CALLBACK(DragEnded), NULL);
        g_signal_connect(window, "drag-failed", G_CALLBACK(DragFailed), NULL);
    }
    else if (strcmp(argv[1], "target") == 0)
    {
        s_count = argc - 4;
        /* Here the arguments from the fifth on are all names without files, so the array points
           straight into argv. */
        s_targets = argv + 4;
        GtkTargetEntry *entries = Entries();
        /* GTK_DEST_DEFAULT_DROP is left out, so GTK answers the motion and draws the highlight
           while Dropped and Received must request the data and finish the drop themselves. */
        gtk_drag_dest_set(window, GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_HIGHLIGHT, entries, s_count,
                          GDK_ACTION_COPY | GDK_ACTION_MOVE);
        g_signal_connect(window, "drag-drop", G_CALLBACK(Dropped), NULL);
        g_signal_connect(window, "drag-data-received", G_CALLBACK(Received), NULL);
    }
    else
        return 2;
    /* With a window "ready" has to wait for the map event, unlike the clipboard mode, which shows
       none and prints it directly. */
    g_signal_connect(window, "map-event", G_CALLBACK(Mapped), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
