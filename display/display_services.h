// The window display's smaller services others call by name: the engine's cursors, the region
// of a mask and the status icon's menu and messages.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"

struct ZVImageBitmap;
struct ZVGfxRegion;
class ZVGtkDisplay;

// The engine's cursors: 0 none (hides the pointer), 1-5 arrow, 6 busy, 7 cross, 9 I-beam, ...
constexpr uint32_t kZVDisplayCursorCount = 29;
void ZVDisplayFreeCursors(ZVGtkDisplay *display);

// The pixels whose alpha is not 0, as a region of one-pixel-high rows of runs. False for no
// mask or no memory (nothing made).
bool ZVDisplayMaskToRegion(const ZVImageBitmap *mask, ZVGfxRegion *&r_region);

// An item of a status-icon menu text: one line each; leading tabs are its depth; the text up to
// "|" the label, the rest the tag; a label starting "(" (but not "((") is disabled.
struct ZVDisplayMenuItem
{
    ZVStringRef label; // owned
    ZVStringRef tag;   // owned, empty without "|"
    uint16_t depth;
    bool disabled;
};
bool ZVDisplayParseStatusMenu(ZVStringRef text, ZVDisplayMenuItem *&r_items, uint32_t &r_count);
void ZVDisplayFreeStatusMenu(ZVDisplayMenuItem *items, uint32_t count);
// The tags from the picked item (1 first) up to its top item, joined by "|".
bool ZVDisplayStatusMenuPath(uint32_t id, ZVStringRef &r_path);

// What the status icon reports, turned into messages to the default stack's current card:
// a release of button 1 left, 2 right, 3 middle ("statusIconClick", except the release after a
// double click), a double click ("statusIconDoubleClick"), the menu opening
// ("statusIconMenuOpening"), an item picked ("statusIconMenuPick" with its tag path).
enum : uint32_t
{
    kZVStatusIconRelease = 1,
    kZVStatusIconDoubleClick = 2,
    kZVStatusIconMenuOpening = 3,
    kZVStatusIconMenuPick = 4,
};
void ZVDisplayStatusIconCallback(uint32_t kind, uint32_t value);
void ZVDisplayStatusIconFinalize();
