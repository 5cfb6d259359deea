// The window system's clipboard and primary selection (GTK on X11) for the display. An offer is
// a list of formats, each served from the engine's own copy of its bytes: text (UTF-8) under the
// usual text targets, anything else under its MIME target; every offer also carries a target of
// the engine's own, so that an offer of nothing another program reads still takes ownership,
// which lasts until another program takes the clipboard. Reading asks the owner for its targets
// and for the bytes of one target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZVPlatformClipboardFormat
{
    const char *target; // a MIME type; none for text
    const uint8_t *bytes;
    size_t length;
};

// Takes the clipboard (or the selection) with copies of the formats. False when the window
// system refused.
bool ZVPlatformClipboardOffer(bool selection, const ZVPlatformClipboardFormat *formats, size_t count);
// Whether the engine still owns what it offered.
bool ZVPlatformClipboardOwned(bool selection);
// The owner's targets; false when there is no owner or it did not answer.
bool ZVPlatformClipboardTargets(bool selection, std::vector<std::string> &r_targets);
// Whether one of the targets is a text target.
bool ZVPlatformClipboardTargetsHaveText(const std::vector<std::string> &targets);
// The owner's text as UTF-8; false when there is none.
bool ZVPlatformClipboardReadText(bool selection, std::string &r_utf8);
// The owner's bytes of the target; false when it gave none.
bool ZVPlatformClipboardRead(bool selection, const char *target, std::string &r_bytes);
// The owner's image in a format of its own, decoded and encoded as a PNG file; false when it
// gave none that decodes.
bool ZVPlatformClipboardReadImageAsPNG(bool selection, std::string &r_png);
// A "text/uri-list" of file URIs for paths (UTF-8, one a line) and back; lines that are no
// file URI are left out.
bool ZVPlatformClipboardPathsToURIList(const std::string &paths, std::string &r_list);
bool ZVPlatformClipboardURIListToPaths(const std::string &list, std::string &r_paths);
