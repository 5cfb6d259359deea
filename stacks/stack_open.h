// Opening a stack in a window mode at a place: the mode chosen, the window reused or made
// again, the stack placed by its mode (dialogs centred on the rectangle, menus at their
// button and kept on the screen, drawers beside their parent), the open messages sent, the
// window shown, and for modal dialogs and sheets the modal loop run until the stack closes.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"

class ZVStack;

// Drawer sides of the position argument (any other value: left).
enum : int32_t
{
    kZVDrawerRight = 5,
    kZVDrawerTop = 7,
    kZVDrawerBottom = 8,
};

// The rectangle placement refers to (the button's for menus, the stack's own for a plain
// open), the mode (16: the open mode or the style's), the parent of a sheet or drawer (or none),
// the position (drawer side; 1 puts a popup menu exactly at the rectangle) and the alignment.
// False when an open message failed while the stack still shows the card it opened with.
bool ZVStackOpenRect(ZVStack *stack, const ZVRectangle &rect, int32_t mode, ZVStack *parent, int32_t position,
                     int32_t alignment);
// The mode a stack opens in when none is given.
int32_t ZVStackDefaultOpenMode(ZVStack *stack);
// Where a stack of the mode goes for the rectangle on a screen with the working area, before it
// is fitted to the screen (the placement of the modes that have one; others keep the stack's
// rectangle).
ZVRectangle ZVStackPlaceForMode(ZVStack *stack, const ZVRectangle &rect, int32_t mode, int32_t position,
                                const ZVRectangle &screen);
// A menu kept inside the screen, 8 pixels from its edges, and clipped to it when taller.
ZVRectangle ZVStackFitMenu(const ZVRectangle &menu, const ZVRectangle &button, int32_t mode, const ZVRectangle &screen);
