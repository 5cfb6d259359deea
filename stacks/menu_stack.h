// Menu stacks: the small one-card stacks a button's menu is shown in. The button makes the
// items (controls) and hands them over; the stack answers which item a release, a key or an
// accelerator picked. What the stack needs to know of its items (their texts, accelerators and
// submenus) each item tells itself (ZVControl::menupicktext and menuaccelerator).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

class ZVStack;
class ZVObject;

// Makes the stack a menu stack of the given size holding the ring of items on its one card, with
// the looks of the current theme (the owner, when set first, tells whose stack sets colours).
void ZVStackInitNew(ZVStack *stack, uint16_t width, uint16_t height, ZVObject *items);
bool ZVStackIsMenu(ZVStack *stack);
// The pointer moved to the point (menu coordinates): the item under it takes the focus.
void ZVStackMenuMouseMove(ZVStack *stack, int16_t x, int16_t y);
// The release: the focused item (else the one under the pointer) gives its text and its number
// among the controls; nothing for none. Texts are new references.
void ZVStackMenuMouseUp(ZVStack *stack, uint16_t button, ZVStringRef &r_text, uint16_t &r_number);
void ZVStackMenuKeyDown(ZVStack *stack, uint32_t key, uint8_t modifiers, ZVStringRef &r_text, uint16_t &r_number);
// The path ("item|subitem") of the item whose accelerator is the key with the modifiers; empty
// for none.
void ZVStackFindAcceleratorItem(ZVStack *stack, uint32_t key, uint8_t modifiers, ZVStringRef &r_text, bool &r_disabled);
// Moves the highlight (the focus) to the next or previous item that can be picked, wrapping
// round; separators and disabled items are passed over.
void ZVStackMenuMoveHighlight(ZVStack *stack, bool forward);
// The item at a 1-based number among the menu's controls; none.
ZVObject *ZVStackMenuItemAt(ZVStack *stack, uint16_t number);

// Menu texts as UTF-16 and back (a new reference; the empty string when memory runs out).
std::u16string ZVMenuTextOf(ZVStringRef string);
ZVStringRef ZVMenuStringOf(const std::u16string &text);
