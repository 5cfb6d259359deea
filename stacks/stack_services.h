// What the rest of the engine asks of a stack beside opening, closing and card changes: the
// window title, redraw marking, the menu bar, the tool and its cursor, the coordinate transforms
// between card, window and screen, and the small services of menus and substacks.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class ZVStack;
class ZVGroup;

// The window title: marked for recomputing (and a screen update asked for); recomputed before
// the next redraw, or at once by the update.
void ZVStackInvalidateTitle(ZVStack *stack);
void ZVStackUpdateTitle(ZVStack *stack);

// Redraw marking of an open, visible stack with a current card: a card rectangle, the whole
// stack, the part of the window the current card does not cover.
void ZVStackDirtyRect(ZVStack *stack, const ZVRectangle &rect);
void ZVStackDirtyAll(ZVStack *stack);
void ZVStackDirtyOutsideCard(ZVStack *stack);

// Makes the stack's menu-bar group the engine's current one (a stack with a window and the
// keyboard focus, menus not locked) and has the display show it.
void ZVStackUpdateMenubar(ZVStack *stack);

// The engine's current menu-bar group (the focused stack's) and the default one; borrowed.
extern ZVGroup *ZVMenubarGroup;
extern ZVGroup *ZVDefaultMenubarGroup;
