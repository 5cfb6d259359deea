// The lists of stacks in window order, front first: the open stacks, ordered by window mode
// (floating stacks above documents), with the key tables of buttons (Alt mnemonics and
// accelerators); and the stacks waiting to be deleted, which the main loop empties. The window
// layer restacks, raises palettes and enables windows through the functions below; the
// functions "openstacks", "stacks" and "topstack" read the open list.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "system/mode_hooks.h"

class ZVStack;
class ZVButton;
struct ZVExecContext;

struct ZVStacklistMnemonic
{
    uint32_t key;
    ZVButton *button; // borrowed
};

struct ZVStacklistAccelerator
{
    uint32_t key;
    uint8_t modifiers;
    ZVButton *button; // borrowed
    ZVStack *stack;   // the stack that registered it; borrowed
};

struct ZVStacklist
{
    std::vector<ZVStack *> entries; // front first; borrowed
    std::vector<ZVStacklistMnemonic> mnemonics;
    std::vector<ZVStacklistAccelerator> accelerators;
    bool restacksuspended = false;
    bool changed = false; // set when an entry is removed
};

extern ZVStacklist ZVOpenStacks;
extern ZVStacklist ZVStacksToDelete;

// A window whose stack is disabled while a modal or attached stack is in front of it
// (a bit of the stack's second flags word).
constexpr uint32_t kZVStackExtWindowDisabled = 0x100000;

// Appends the stack (the open list then restacks it); nothing when it is listed already except
// that the open list restacks it.
void ZVStacklistAdd(ZVStacklist &list, ZVStack *stack);
// Unlinks the stack's entry (nothing without one), recomputes the top stack and marks the list
// changed.
void ZVStacklistRemove(ZVStacklist &list, ZVStack *stack);
bool ZVStacklistIsEmpty(const ZVStacklist &list);
// Moves the stack (none: only the top stack is recomputed) to its place by window mode.
void ZVStacklistRestack(ZVStacklist &list, ZVStack *stack);
// Closes the front stack while stacks remain (each close removes its stack).
void ZVStacklistCloseAll(ZVStacklist &list);
// Hands every stack to the dispatcher for deletion, with re-entrancy locked out.
void ZVStacklistDeleteAll(ZVStacklist &list);
// The stack of the n-th entry (1 first); none past the end, for a menu or an engine stack.
ZVStack *ZVStacklistTopStackOf(const ZVStacklist &list, uint32_t n);
// One line per stack in window order (menus and engine stacks left out): the effective value of
// the property (the short name for "openstacks", the file name for "stacks").
bool ZVStacklistListNames(const ZVStacklist &list, ZVExecContext &ctxt, uint32_t property, ZVStringRef &r_names);
// Brings the visible floating stacks in front as the stack (none: a document) is activated;
// the window of the first one moved (or of a front palette), else none.
ZVWindowRef ZVStacklistRaisePalettes(ZVStacklist &list, ZVStack *stack);
// Enables or disables each visible stack window below a modal stack or an attached sheet (the
// window's own stack ignored when skip is set).
void ZVStacklistUpdateWindowEnabling(ZVStacklist &list, ZVWindowRef window, bool skip);
void ZVStacklistRelayoutAll(ZVStacklist &list);
void ZVStacklistRescheduleIdle(ZVStacklist &list);
void ZVStacklistActivateWindow(ZVStacklist &list, ZVWindowRef window);

// The key tables.
void ZVStacklistAddMnemonic(ZVStacklist &list, ZVButton *button, uint32_t key);
void ZVStacklistRemoveMnemonic(ZVStacklist &list, ZVButton *button);
ZVButton *ZVStacklistFindAccelerator(ZVStacklist &list, uint32_t key);
uint32_t ZVStacklistAddAccelerator(ZVStacklist &list, ZVButton *button, ZVStack *stack, uint32_t key,
                                   uint8_t modifiers);
// The button's accelerator with the key, or every one of the button's for key 0.
void ZVStacklistRemoveAccelerators(ZVStacklist &list, ZVButton *button, uint32_t key);
void ZVStacklistSetAccelerator(ZVStacklist &list, ZVButton *button, ZVStack *stack, uint32_t key,
                               uint8_t modifiers);
// Activates the button of the first accelerator matching the key and the engine's modifiers;
// false when none does.
bool ZVStacklistHandleAccelerator(ZVStacklist &list, uint32_t key);

// What the key tables ask of the button class above: a button's activation by its key.
class ZVButtonActivator
{
public:
    virtual void Activate(ZVButton *button, uint32_t key) = 0;

protected:
    ~ZVButtonActivator() = default;
};
extern ZVWired<ZVButtonActivator> ZVTheButtonActivator;
// Activates the button as its key does (Return for a card's default button).
void ZVStacklistActivateButton(ZVButton *button, uint32_t key);
