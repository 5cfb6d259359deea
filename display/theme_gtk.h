// The native theme over GTK: widgets are drawn by the current GTK theme through style contexts
// built from widget paths ("button", "checkbutton check", "scrollbar trough slider", ...), with
// the engine's widget state turned into GTK state flags. It exists only while the GTK display
// is the engine's display.
#pragma once

#include "display/theme.h"
#include "graphics/drawing_context.h"

struct ZVGfxContext;

// A new theme when the window system is open; none otherwise.
ZVTheme *ZVGtkThemeCreate();

// Paints a theme element into a graphics-layer context at device resolution (the screen
// context's theme operation): rendered offscreen with alpha and drawn over its rectangle.
bool ZVThemeDrawElementToContext(ZVGfxContext *context, uint32_t kind, const ZVThemePartInfo &part);
