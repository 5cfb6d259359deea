// The base class's answer to keyboard and mouse events and timed messages: a key press becomes
// the language's messages in a fixed order (raw key, function key, editing and arrow keys, key
// down with its modifiers, accelerators, the control-key shortcuts), a release "rawKeyUp" and
// "keyUp", and a menu the object popped up takes the keys and the mouse while it is open (through
// the menu's own operations, objects/object.h).
#pragma once

#include <cstdint>

#include "objects/object.h"

// Key codes (X keysyms) the base class knows.
enum : uint32_t
{
    kZVKeyBackSpace = 0xFF08,
    kZVKeyTab = 0xFF09,
    kZVKeyReturn = 0xFF0D,
    kZVKeyEscape = 0xFF1B,
    kZVKeyLeft = 0xFF51,
    kZVKeyUp = 0xFF52,
    kZVKeyRight = 0xFF53,
    kZVKeyDown = 0xFF54,
    kZVKeyInsert = 0xFF63,
    kZVKeyEnter = 0xFF8D,
    kZVKeyF1 = 0xFFBE,
    kZVKeyF35 = 0xFFE0,
    kZVKeyDelete = 0xFFFF,
    kZVKeyVendorCopy = 0x1004FF02,
    kZVKeyVendorCut = 0x1004FF03,
    kZVKeyVendorPaste = 0x1004FF04,
    kZVKeyVendorUndo = 0x1004FF65,
    kZVKeyVendorHelp = 0x1004FF6A,
};

// Modifier bits.
enum : uint16_t
{
    kZVModifierShift = 0x1,
    kZVModifierControl = 0x2,
    kZVModifierOption = 0x4,
};

// The popped-up menu, the object that popped it up, where the mouse was then, and the depth.
extern ZVObject *ZVPoppedUpMenu;
extern ZVObject *ZVPopupMenuOwner;
extern int16_t ZVPopupMenuX, ZVPopupMenuY;
extern uint8_t ZVMenuDepth;
// The object on which the last drag started.
extern ZVObject *ZVDragOrigin;
// Raised while a menu stack handles a release as a pick.
extern bool ZVMenuPicking;

// False when a menu is already popped up.
bool ZVObjectPopupMenu(ZVObject *object, ZVObject *menu);

// The base operations (the virtual ones of ZVObject call these).
bool ZVObjectBaseKeyDown(ZVObject *object, ZVStringRef text, uint32_t key);
bool ZVObjectBaseKeyUp(ZVObject *object, ZVStringRef text, uint32_t key);
bool ZVObjectBaseMouseMove(ZVObject *object, int16_t x, int16_t y);
bool ZVObjectBaseMouseDown(ZVObject *object, uint16_t button);
bool ZVObjectBaseMouseUp(ZVObject *object, uint16_t button, bool released);
void ZVObjectBaseCloseMenu(ZVObject *object, bool lose_focus, bool pass_on);
void ZVObjectBaseDragStart(ZVObject *object);
void ZVObjectBaseTimer(ZVObject *object, ZVNameRef message, ZVParameter *parameters);
