// The window system's clipboard and primary selection (GTK on X11) for the display, and the data
// of a drop on one of its windows. An offer is
// a list of formats, each served from the engine's own copy of its bytes: text (UTF-8) under the
// usual text targets, anything else under its MIME target; every offer also carries a target of
// the engine's own, so that an offer of nothing another program reads still takes ownership,
// which lasts until another program takes the clipboard. A format may be rendered from its
// bytes only when another program first asks for it. Reading asks the owner for its targets and
// for the bytes of one target, and gives up on an owner that does not answer in a few seconds.
// Windows that accept drops tell the drop client as a drag enters, moves over, leaves and
// drops on them; the data of the drop is read while the drop is handled.
// The engine's own drags leave through the window system's drag with formats as an offer has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/wired.h"

struct ZVPlatformWindow;

// Where a read asks: the clipboard, the primary selection, or the source of the drop being
// handled.
enum class ZVPlatformTransferSource
{
    kClipboard,
    kSelection,
    kDrop,
};

struct ZVPlatformClipboardFormat
{
    const char *target; // a MIME type; none for text
    const uint8_t *bytes;
    size_t length;
    // When set, the bytes served are made of these on the first request (once).
    bool (*render)(const std::string &source, std::string &r_bytes);
};

// Takes the clipboard (or the selection) with copies of the formats. False when the window
// system refused.
bool ZVPlatformClipboardOffer(bool selection, const ZVPlatformClipboardFormat *formats, size_t count);
// Whether the engine still owns what it offered.
bool ZVPlatformClipboardOwned(bool selection);
// The owner's targets; false when there is no owner or it did not answer.
bool ZVPlatformClipboardTargets(ZVPlatformTransferSource source, std::vector<std::string> &r_targets);
// Whether one of the targets is a text target.
bool ZVPlatformClipboardTargetsHaveText(const std::vector<std::string> &targets);
// The owner's text as UTF-8, from the best of its text targets; false when there is none.
bool ZVPlatformClipboardReadText(ZVPlatformTransferSource source, const std::vector<std::string> &targets, std::string &r_utf8);
// The owner's bytes of the target; false when it gave none.
bool ZVPlatformClipboardRead(ZVPlatformTransferSource source, const char *target, std::string &r_bytes);
// The owner's image in a format of its own, decoded and encoded as a PNG file; false when it
// gave none that decodes.
bool ZVPlatformClipboardReadImageAsPNG(ZVPlatformTransferSource source, const std::vector<std::string> &targets, std::string &r_png);
// A PNG, GIF or JPEG file as an uncompressed 24-bit BMP file ("image/bmp"); false when it does not
// decode.
bool ZVPlatformClipboardImageToBMP(const std::string &image, std::string &r_bmp);
// Makes the window a drop target (its content area).
void ZVPlatformWindowAcceptDrops(ZVPlatformWindow *window);
// Actions are the engine's: 0 none, 1 move, 2 copy, 4 link; points are device pixels within the
// window's content; modifiers bit 0 Shift, 1 Control, 2 Alt. A move answers the action the
// window would take (shown to the source as allowed by it, else as a copy); a drop answers the
// action taken. A drag that leaves and comes back is entered again.
class ZVPlatformDropClient
{
public:
    virtual void DragEnter(ZVPlatformWindow *window, const std::vector<std::string> &targets) = 0;
    virtual uint32_t DragMove(ZVPlatformWindow *window, int32_t x, int32_t y, uint32_t modifiers) = 0;
    virtual void DragLeave(ZVPlatformWindow *window) = 0;
    virtual uint32_t Drop(ZVPlatformWindow *window, int32_t x, int32_t y, uint32_t modifiers) = 0;

protected:
    ~ZVPlatformDropClient() = default;
};
// The display's drop targets (display/display_gtk.h).
extern ZVWired<ZVPlatformDropClient> ZVThePlatformDropClient;
// The actions the source of the drag over a window allows; 0 without one.
uint32_t ZVPlatformDropSourceActions();
// How long a read waits for the owner's answer.
constexpr unsigned kZVPlatformClipboardOwnerTimeoutMs = 4000;
// Starts the window system's drag of the formats out of the window, while button 1 is held,
// with the actions allowed (engine bits) and, given an image file (PNG, GIF or JPEG), its image
// with the pointer at the hot spot within it (a file that does not decode only loses the image). False when no drag started (the button was let go before the drag
// took the pointer). The drag runs while the main context runs; the data is rendered when a
// target asks for it. A drag that ended gives the action the target took (0 when cancelled or
// dropped on nothing) to the finish, which forgets it.
bool ZVPlatformDragBegin(ZVPlatformWindow *window, const ZVPlatformClipboardFormat *formats, size_t count,
                         uint32_t allowed, const uint8_t *image, size_t image_length, int32_t hot_x, int32_t hot_y);
bool ZVPlatformDragRunning();
uint32_t ZVPlatformDragFinish();
// A "text/uri-list" of file URIs for paths (UTF-8, one a line) and back; lines that are no
// file URI are left out.
bool ZVPlatformClipboardPathsToURIList(const std::string &paths, std::string &r_list);
bool ZVPlatformClipboardURIListToPaths(const std::string &list, std::string &r_paths);
