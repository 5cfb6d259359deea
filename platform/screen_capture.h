// Screen pixels for snapshots, over GDK and Xlib: copying an area of the screen as every window
// shows it, finding a window's content area by its X id and the top-level window under a point,
// and letting the user drag out a rectangle. Coordinates are screen pixels.
#pragma once

#include <cstdint>

#include "platform/window.h"

// The area, which must lie on the screen, scaled to width x height (nearest pixel) into the
// pixels, rows top down, 0xFFRRGGBB each; false otherwise or without an open window system.
bool ZVPlatformScreenCapture(const ZVPlatformRect &area, int32_t width, int32_t height, uint32_t *r_pixels);
// The screen area the viewable window with the X id shows; false for no such window.
bool ZVPlatformWindowIdRect(uint64_t id, ZVPlatformRect &r_rect);
// The X id of the top-level window of any program under the screen point (its client window
// under a window manager's frame); 0 for none.
uint64_t ZVPlatformTopWindowIdAtPoint(int32_t x, int32_t y);
// The user drags a rectangle over the screen with the left button (a rubber band follows the
// pointer, the cross cursor shows); a drag below 4 pixels both ways gives an empty rectangle.
// False when Escape cancels or the pointer cannot be had.
bool ZVPlatformScreenChooseRect(ZVPlatformRect &r_rect);
