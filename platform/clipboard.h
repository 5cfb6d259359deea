// The window system's clipboard and primary selection (GTK on X11) for the display: the engine
// offers text in UTF-8 under the usual text targets, or only its own target when it holds no
// text, and keeps ownership until another program takes it. Reading asks the owner for text.
#pragma once

#include <cstddef>

// Takes the clipboard (or the selection) with a copy of the text; none offers only the engine's
// own target. False when the window system refused.
bool ZVPlatformClipboardOffer(bool selection, const char *utf8, size_t length);
// Whether the engine still owns what it offered.
bool ZVPlatformClipboardOwned(bool selection);
// The owner's text as a malloc'd UTF-8 string; false when there is none.
bool ZVPlatformClipboardReadText(bool selection, char *&r_utf8, size_t &r_length);
