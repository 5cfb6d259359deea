// A stack's window on the window system: the window's kind and decorations from the stack's
// mode and decorations, creating it with its owner, keeping its rectangle and the stack's in
// step, size limits and opacity. The window display (display_gtk.h) is the one that makes them;
// without a user interface no window is made.
#pragma once

#include "foundation/types.h"
#include "foundation/wired.h"
#include "platform/window.h"
#include "script/exec_value.h"
#include "script/object_services.h"

class ZVStack;

// Decorations word bits.
enum : uint16_t
{
    kZVStackDecorationTitle = 0x1,
    kZVStackDecorationMenu = 0x2,
    kZVStackDecorationMinimize = 0x4,
    kZVStackDecorationMaximize = 0x8,
    kZVStackDecorationClose = 0x10,
    kZVStackDecorationShape = 0x20,
    kZVStackDecorationNoShadow = 0x80,
    kZVStackDecorationSystemWindow = 0x100,
    kZVStackDecorationForceTaskbar = 0x400,
};

void ZVStackGetWindowStyle(ZVStack *stack, ZVPlatformWindowStyle &r_style);
// The stack whose window keeps this one above itself: the parent of a sheet or drawer, else the
// default stack (the top stack for the default stack itself); none for other modes.
ZVStack *ZVStackGetWindowOwner(ZVStack *stack);
// Makes the stack's window (hidden) when the current display is a window display.
bool ZVStackCreateWindow(ZVStack *stack);
// What a stack's window tells the layers above that keep child windows of their own in it (the
// players' movie windows): it was made (made true), or is about to be destroyed.
class ZVStackWindowObserver
{
public:
    virtual void StackWindowChanged(ZVStack *stack, bool made) = 0;

protected:
    ~ZVStackWindowObserver() = default;
};
extern ZVWired<ZVStackWindowObserver> ZVTheStackWindowObserver;
void ZVStackDestroyWindow(ZVStack *stack);
void ZVStackOpenWindow(ZVStack *stack, bool without_activation);
// The window's rectangle in logical coordinates, or the stack's rectangle without a window.
ZVRectangle ZVStackGetWindowRect(ZVStack *stack);
// Moves and sizes the window to the logical rectangle (when it differs) and answers where it is.
ZVRectangle ZVStackSetWindowGeometry(ZVStack *stack, const ZVRectangle &rect);
// Whether the stack's window is on the screen.
bool ZVStackWindowIsShown(ZVStack *stack);
// Gives the window the stack's rectangle now, with the window's reports of it held off
// meanwhile; nothing is left to apply after an unlock.
void ZVStackApplyWindowGeometry(ZVStack *stack);
// Applies the stack's minimum and maximum sizes to its window.
void ZVStackApplySizeLimits(ZVStack *stack);
// 0-255.
void ZVStackSetOpacity(ZVStack *stack, uint8_t alpha);
// The stack that owns a window record, or none.
ZVStack *ZVStackFindByWindow(ZVWindowRef window);
// The stack takes over the other stack's window, once the other's current card has received its
// close messages (false, with nothing handed over, when one of them fails or either stack goes):
// its own window goes; it takes the other's window, icon, style, visibility, decorations,
// rectangle, size limits, mode and effect snapshot, and the stacks attached to the other; the
// other is left open without a window or a mode.
bool ZVStackReplaceStackWindow(ZVStack *stack, ZVStack *other);
