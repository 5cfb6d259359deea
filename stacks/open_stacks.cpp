// The lists of stacks in window order (see open_stacks.h). Entries are kept front first. The
// ordering rule ranks stacks by their effective mode: higher modes float above lower ones,
// except that a modal stack (5) outranks a sheet (6); a stack attached to a modal window ranks
// as modal. A stack that is restacked goes directly behind the last stack that outranks it, or
// to the front when none does.
#include "stacks/open_stacks.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "display/display.h"
#include "foundation/foundation.h"
#include "graphics/screen_lock.h"
#include "system/settings.h"
#include "objects/dispatcher.h"
#include "objects/property_table.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/variable.h"
#include "script/display_host.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"

// Holds stacks as raw pointers in front-first vectors, so a position in a list stands for window
// order, and the palette raising and window enabling below depend on it. ZVStacklistRestack is the
// central step: adding to ZVOpenStacks and ZVStacklistRemove both end there, and it refreshes
// ZVTopStack after placing a stack. ZVOpenStacks is recognised by its address, and other lists
// never change ZVTopStack. Each list also carries mnemonic and accelerator tables, whose matches
// are checked against the stacks in the list before a button is activated, except for buttons of
// the menu bar.
ZVStacklist ZVOpenStacks;
// Adding here only appends, without the restacking that ZVOpenStacks gets.
ZVStacklist ZVStacksToDelete;

namespace
{
// reinterpret_cast adjusts no pointer, so this relies on the ZVObject part lying at the very start
// of a button.
ZVObject *AsObject(ZVButton *button) { return reinterpret_cast<ZVObject *>(button); }

// Resolves the parent handle on each call. A handle that yields no object, or an object that is
// not a stack, counts as no parent.
ZVStack *ParentStack(ZVStack *stack)
{
    ZVObject *parent = ZVObjectHandleObject(stack->parentwindow);
    return parent != nullptr && parent->gettype() == kZVObjectTypeStack ? static_cast<ZVStack *>(parent) : nullptr;
}

// Looks one parent up, not along the chain: a sheet (6) whose direct parent is modal ranks as 5,
// while one whose grandparent is modal keeps 6.
int32_t EffectiveMode(ZVStack *stack)
{
    ZVStack *parent = ParentStack(stack);
    if (parent != nullptr && parent->mode == kZVStackModeModal)
        return kZVStackModeModal;
    return stack->mode;
}

// Whether a stack of the one mode stays in front of a stack of the other.
bool Outranks(int32_t mode, int32_t other)
{
    if (mode == kZVStackModeModal && other == kZVStackModeSheet)
        return true;
    if (mode == kZVStackModeSheet && other == kZVStackModeModal)
        return false;
    // The comparison is strict, so stacks of equal mode do not outrank each other and a restacked
    // stack passes in front of its peers.
    return mode > other;
}

bool IsVisible(ZVStack *stack) { return (stack->flags & kZVObjectFlagVisible) != 0; }

// Filters what scripts get to see, not what the list holds: unlisted stacks keep their entries and
// positions.
bool IsListed(ZVStack *stack)
{
    // A menu's owner is its button; the dispatcher's own stacks (the tooltip) are not the user's.
    if (stack->owner != nullptr && stack->owner->gettype() == kZVObjectTypeButton)
        return false;
    return !ZVDispatchIsInternalStack(stack);
}

// The target index counts after the removal: moving from 0 to 1 in [A, B, C] first leaves [B, C]
// and then gives [B, A, C].
void MoveTo(ZVStacklist &list, size_t from, size_t to)
{
    ZVStack *stack = list.entries[from];
    list.entries.erase(list.entries.begin() + ptrdiff_t(from));
    list.entries.insert(list.entries.begin() + ptrdiff_t(to), stack);
}

// Returns -1 for an absent stack. The result is signed, so test it before casting to size_t.
ptrdiff_t IndexOf(const ZVStacklist &list, ZVStack *stack)
{
    auto found = std::find(list.entries.begin(), list.entries.end(), stack);
    return found == list.entries.end() ? -1 : found - list.entries.begin();
}

void RecomputeTopStack(const ZVStacklist &list)
{
    if (&list != &ZVOpenStacks)
        return;
    // The lowest raw mode wins and, within a mode, the entry nearest the front. With modes [5, 1,
    // 1] the second entry becomes the top stack. EffectiveMode is not used, so a parent window has
    // no influence here.
    for (int32_t mode = 1; mode <= 15; mode++)
        for (ZVStack *stack : list.entries)
            if (stack->mode == mode)
            {
                ZVTopStack = stack;
                return;
            }
    ZVTopStack = nullptr;
}
} // namespace

ZVWired<ZVButtonActivator> ZVTheButtonActivator("the button activator");

void ZVStacklistActivateButton(ZVButton *button, uint32_t key)
{
    if (button != nullptr)
        ZVTheButtonActivator.Get().Activate(button, key);
}

// ---- Entries -------------------------------------------------------------------------------------

void ZVStacklistAdd(ZVStacklist &list, ZVStack *stack)
{
    if (stack == nullptr)
        return;
    // A stack already listed is not entered twice, but in ZVOpenStacks it is still restacked,
    // which brings it forward. A new one is appended first because the restack needs an index to
    // move it from.
    if (IndexOf(list, stack) < 0)
        list.entries.push_back(stack);
    if (&list == &ZVOpenStacks)
        ZVStacklistRestack(list, stack);
}

void ZVStacklistRemove(ZVStacklist &list, ZVStack *stack)
{
    ptrdiff_t index = IndexOf(list, stack);
    if (index < 0)
        return;
    list.entries.erase(list.entries.begin() + index);
    // With no stack given, the restack moves nothing and only recomputes ZVTopStack, which may
    // have been the stack just removed.
    ZVStacklistRestack(list, nullptr);
    list.changed = true;
}

bool ZVStacklistIsEmpty(const ZVStacklist &list) { return list.entries.empty(); }

void ZVStacklistRestack(ZVStacklist &list, ZVStack *stack)
{
    // While suspended, neither the order nor ZVTopStack is updated.
    if (list.restacksuspended)
        return;
    // An empty list has no top stack: the last stack to go must not stay the top one.
    if (list.entries.empty())
    {
        RecomputeTopStack(list);
        return;
    }
    ptrdiff_t index = stack != nullptr ? IndexOf(list, stack) : -1;
    if (index >= 0)
    {
        int32_t mode = EffectiveMode(stack);
        // Only entries whose raw mode reaches the floor can hold a restacked stack back. A
        // low-mode stack attached to a modal one therefore never does, although its effective mode
        // is modal.
        int32_t floor = ZVRaisePalettes ? kZVStackModePalette : kZVStackModeModal;
        ptrdiff_t anchor = -1;
        // Runs to the end without a break, so the anchor is the rearmost entry that outranks the
        // stack.
        for (size_t i = 0; i < list.entries.size(); i++)
        {
            ZVStack *entry = list.entries[i];
            if (entry != stack && entry->mode >= floor && Outranks(EffectiveMode(entry), mode))
                anchor = ptrdiff_t(i);
        }
        // Taking the stack out shifts the entries behind it by one. If M and S outrank X, then in
        // [X, M, S, T] the anchor is 2 and inserting at 2 gives [M, S, X, T]. In [M, S, T, X] the
        // anchor is 1, ahead of X, so the target is 1 + 1 = 2.
        if (anchor < 0)
            MoveTo(list, size_t(index), 0);
        else
            MoveTo(list, size_t(index), size_t(anchor < index ? anchor + 1 : anchor));
    }
    RecomputeTopStack(list);
}

void ZVStacklistCloseAll(ZVStacklist &list)
{
    while (!list.entries.empty())
    {
        // The front is read afresh each round because closing a stack can change the list.
        ZVStack *stack = list.entries.front();
        size_t before = list.entries.size();
        stack->close();
        // A stack whose close could not remove it must not hold the loop.
        if (list.entries.size() >= before && !list.entries.empty() && list.entries.front() == stack)
            ZVStacklistRemove(list, stack);
    }
}

void ZVStacklistDeleteAll(ZVStacklist &list)
{
    while (!list.entries.empty())
    {
        ZVStack *stack = list.entries.front();
        // Taken out before the destroy call, so the loop advances whatever that call does to the
        // list.
        list.entries.erase(list.entries.begin());
        ZVDispatchDestroyStackNow(stack, true);
    }
}

// The position n starts at 1 and counts unlisted entries too. With [A, tooltip, B], 2 gives null
// and 3 gives B, although B is on the second line of ZVStacklistListNames.
ZVStack *ZVStacklistTopStackOf(const ZVStacklist &list, uint32_t n)
{
    if (n == 0 || n > list.entries.size())
        return nullptr;
    ZVStack *stack = list.entries[n - 1];
    return IsListed(stack) ? stack : nullptr;
}

bool ZVStacklistListNames(const ZVStacklist &list, ZVExecContext &ctxt, uint32_t property, ZVStringRef &r_names)
{
    // Built in a private string, so a failure part way releases it and leaves r_names untouched.
    ZVStringRef names = nullptr;
    if (!ZVStringCreateMutable(0, names))
        return false;
    bool first = true;
    for (ZVStack *stack : list.entries)
    {
        if (!IsListed(stack))
            continue;
        ZVExecValue value = {};
        ZVStringRef line = nullptr;
        if (!ZVObjectReadProperty(stack, ctxt, 0, property, nullptr, true, value) ||
            !ZVExecValueConvert(ctxt, value.type, &value, kZVExecValueTagStringRef, &line))
        {
            ZVValueRelease(names);
            return false;
        }
        // The flag, not the length of the string so far, decides on the separator: an empty first
        // value followed by "B" must still give a newline before "B".
        bool ok = (first || ZVStringAppendChar(names, '\n')) && ZVStringAppend(names, line);
        ZVValueRelease(line);
        if (!ok)
        {
            ZVValueRelease(names);
            return false;
        }
        first = false;
    }
    return ZVStringCopyAndRelease(names, r_names);
}

// ---- Windows ---------------------------------------------------------------------------------------

ZVWindowRef ZVStacklistRaisePalettes(ZVStacklist &list, ZVStack *stack)
{
    // No stack counts as a toplevel one. A stack that floats itself, with a mode above modeless,
    // raises nothing.
    int32_t mode = stack != nullptr ? stack->mode : kZVStackModeToplevel;
    if (list.entries.empty() || !ZVRaisePalettes || mode > kZVStackModeModeless)
        return nullptr;
    ZVStack *old_front = list.entries.front();
    ZVStack *first_moved = nullptr;
    // From the last entry to the second: each floating one goes to the front, which keeps their
    // relative order.
    std::vector<ZVStack *> behind(list.entries.rbegin(), list.entries.rend() - 1);
    // Walks a copy because MoveTo reorders the entries. With toplevels T, U and palettes P, Q, the
    // list [T, P, U, Q] becomes [Q, T, P, U] and then [P, Q, T, U]. The first one moved, Q, ends
    // rearmost of those raised, and its window is the one returned.
    for (ZVStack *entry : behind)
        if (entry->mode > kZVStackModeModeless && IsVisible(entry))
        {
            MoveTo(list, size_t(IndexOf(list, entry)), 0);
            if (first_moved == nullptr)
                first_moved = entry;
        }
    // The loop left out the old front, so a palette there may have been overtaken. [P, T, Q]
    // became [Q, P, T], and this restores P to the front.
    ptrdiff_t at = IndexOf(list, old_front);
    if (at > 0 && old_front->mode == kZVStackModePalette && IsVisible(old_front))
        MoveTo(list, size_t(at), 0);
    if (first_moved != nullptr)
        return first_moved->window;
    // Nothing had to move: the window returned is that of a visible palette already in front, or
    // null.
    ZVStack *front = list.entries.front();
    return front->mode == kZVStackModePalette && IsVisible(front) ? front->window : nullptr;
}

namespace
{
// Whether the stack is attached to the other, directly or through its chain of parent windows.
bool AttachedTo(ZVStack *stack, ZVStack *other)
{
    // The chain is short; the bound keeps a loop of parents from holding the walk.
    ZVStack *parent = ParentStack(stack);
    for (int depth = 0; parent != nullptr && depth < 64; depth++, parent = ParentStack(parent))
        if (parent == other)
            return true;
    return false;
}

bool Shown(ZVStack *stack) { return stack->window != nullptr && IsVisible(stack); }
} // namespace

// Recomputes the disabled flag from the list order, so the list must be restacked first. A modal
// stack disables each shown stack behind it, a sheet only those it is attached to. Hidden stacks
// neither disable others nor have their own flag changed.
void ZVStacklistUpdateWindowEnabling(ZVStacklist &list, ZVWindowRef window, bool skip)
{
    // The skipped stack stops disabling those behind it, but its own flag is still recomputed.
    ZVStack *skipped = nullptr;
    if (skip)
        for (ZVStack *stack : list.entries)
            if (stack->window == window)
                skipped = stack;
    for (size_t i = 0; i < list.entries.size(); i++)
    {
        ZVStack *stack = list.entries[i];
        if (!Shown(stack))
            continue;
        bool disabled = false;
        // The test comes before the decrement, so for i = 2 this visits 1 and 0 and the unsigned
        // index is never used after wrapping.
        for (size_t j = i; j-- > 0 && i != 0 && !disabled;)
        {
            ZVStack *front = list.entries[j];
            if (front == skipped || !Shown(front))
                continue;
            // The effective mode counts here, so a sheet attached to a modal stack disables
            // everything shown behind it, not just its parents.
            disabled = EffectiveMode(front) == kZVStackModeModal ||
                       (front->mode == kZVStackModeSheet && AttachedTo(front, stack));
        }
        if (disabled)
            stack->extflags |= kZVStackExtWindowDisabled;
        else
            stack->extflags &= ~kZVStackExtWindowDisabled;
    }
}

void ZVStacklistRelayoutAll(ZVStacklist &list)
{
    // A copy, so that a relayout which changes the list does not invalidate the loop.
    std::vector<ZVStack *> stacks = list.entries;
    for (ZVStack *stack : stacks)
    {
        ZVStackRelayout(stack);
        ZVStackDirtyAll(stack);
    }
}

void ZVStacklistRescheduleIdle(ZVStacklist &list)
{
    ZVNameRef idle = ZVNameLookupCString("idle");
    uint32_t rate = ZVIdleRate != 0 ? ZVIdleRate : 200;
    for (ZVStack *stack : list.entries)
        for (ZVObject *object : {static_cast<ZVObject *>(stack), static_cast<ZVObject *>(stack->curcard)})
        {
            if (object == nullptr)
                continue;
            // Cancelling first keeps repeated calls from queuing several idles for one object, and
            // applies a changed rate. An object that no longer handles idle, or whose stack lost
            // the focus, is left with none.
            ZVTheDisplayHost.Get().CancelMessage(object, idle);
            if ((object->handledbits & kZVHandledIdle) != 0 && (stack->state & kZVStackStateFocused) != 0)
                ZVTheDisplayHost.Get().DelayMessage(object, idle, rate);
        }
}

void ZVStacklistActivateWindow(ZVStacklist &, ZVWindowRef) {}

// ---- Mnemonics and accelerators -------------------------------------------------------------------

void ZVStacklistAddMnemonic(ZVStacklist &list, ZVButton *button, uint32_t key)
{
    list.mnemonics.push_back({key, button});
}

// Removes a single entry, the earliest for the button. A button added twice needs two calls, since
// adding does not check for duplicates.
void ZVStacklistRemoveMnemonic(ZVStacklist &list, ZVButton *button)
{
    for (auto entry = list.mnemonics.begin(); entry != list.mnemonics.end(); ++entry)
        if (entry->button == button)
        {
            list.mnemonics.erase(entry);
            return;
        }
}

// Searches the mnemonics, not the accelerator table. The outer loop over the stacks lets the
// frontmost stack win when several use the same key. The key is compared as given, without case
// folding.
ZVButton *ZVStacklistFindAccelerator(ZVStacklist &list, uint32_t key)
{
    for (ZVStack *stack : list.entries)
        for (const ZVStacklistMnemonic &mnemonic : list.mnemonics)
            if (mnemonic.key == key && AsObject(mnemonic.button)->getstack() == stack)
                return mnemonic.button;
    return nullptr;
}

uint32_t ZVStacklistAddAccelerator(ZVStacklist &list, ZVButton *button, ZVStack *stack, uint32_t key,
                                   uint8_t modifiers)
{
    // The key must already be case-folded, because ZVStacklistHandleAccelerator folds the pressed
    // key but not the stored one. The index returned holds only until an earlier entry is erased.
    list.accelerators.push_back({key, modifiers, button, stack});
    return uint32_t(list.accelerators.size() - 1);
}

void ZVStacklistRemoveAccelerators(ZVStacklist &list, ZVButton *button, uint32_t key)
{
    for (auto entry = list.accelerators.begin(); entry != list.accelerators.end();)
    {
        // Key 0 removes all entries of the button, another key only its first match. The iterator
        // is not advanced after an erase, which already returns the next entry.
        if (entry->button == button && (key == 0 || entry->key == key))
        {
            entry = list.accelerators.erase(entry);
            if (key != 0)
                return;
        }
        else
            ++entry;
    }
}

void ZVStacklistSetAccelerator(ZVStacklist &list, ZVButton *button, ZVStack *stack, uint32_t key,
                               uint8_t modifiers)
{
    // Changes the button's first entry in place. The stack argument is used only when a new entry
    // has to be added.
    for (ZVStacklistAccelerator &entry : list.accelerators)
        if (entry.button == button)
        {
            entry.key = key;
            entry.modifiers = modifiers;
            return;
        }
    ZVStacklistAddAccelerator(list, button, stack, key, modifiers);
}

namespace
{
// Modifier bits: Shift 1, Control 2, Alt 4. Shift counts only for letters (and keys that are
// not characters): a digit or punctuation key comes shifted or not as the keyboard has it.
uint8_t ModifierMask(uint32_t folded)
{
    // UINT32_MAX marks a key that is not a character. Keys from 0x1000000 carry the character in
    // their low 24 bits: 0x10000E9 gives U+00E9.
    uint32_t character = UINT32_MAX;
    if (folded <= 126)
        character = folded;
    else if ((folded & 0xff000000u) == 0x1000000u)
        character = folded - 0x1000000u;
    // The key is already folded, so testing for lower case finds the cased letters: "a" gives 7,
    // "1" gives 6 and so ignores Shift.
    return character == UINT32_MAX || u_islower(UChar32(character)) ? 7 : 6;
}

bool Matches(const ZVStacklistAccelerator &entry, uint32_t key, uint8_t modifiers, uint8_t mask)
{
    // The mask applies to both sides. With mask 6, an entry stored with Shift and Control (3)
    // matches Control alone (2), as both reduce to 2; with mask 7 they differ.
    return entry.key == key && (entry.modifiers & mask) == (modifiers & mask);
}

bool Activate(ZVButton *button, uint32_t key)
{
    ZVTheButtonActivator.Get().Activate(button, key);
    return true;
}
} // namespace

// Tries the menu bar's own buttons first, then the remaining accelerators whose stack is in the
// list. False means that no entry matched, or that the list is empty.
bool ZVStacklistHandleAccelerator(ZVStacklist &list, uint32_t key)
{
    if (list.entries.empty())
        return false;
    uint32_t folded = ZVCharFoldCase(key);
    uint8_t mask = ModifierMask(folded);
    uint8_t modifiers = uint8_t(ZVDisplayQueryModifiers() & 7);
    ZVGroup *menubar = ZVMenubarGroup != nullptr ? ZVMenubarGroup : ZVDefaultMenubarGroup;
    if (menubar != nullptr)
    {
        ZVObject *group = reinterpret_cast<ZVObject *>(menubar);
        // The button must be owned directly by the menu bar group; one nested in a further group
        // is left to the second pass.
        auto owned = [&](const ZVStacklistAccelerator &entry) {
            return Matches(entry, folded, modifiers, mask) && AsObject(entry.button)->owner == group;
        };
        // Each way out of this block has to unlock once: before the activation when a button is
        // found, else at its end.
        ZVRedrawLockScreen();
        // The menu bar hears of the key first, as a click on it would tell it; its handler may
        // change the table.
        for (const ZVStacklistAccelerator &entry : list.accelerators)
            if (owned(entry))
            {
                ZVStackSendMessage(group, "mouseDown");
                break;
            }
        // Searches again from the start, since the mouseDown handler may have invalidated the
        // earlier iterator or removed the entry.
        for (const ZVStacklistAccelerator &entry : list.accelerators)
            if (owned(entry))
            {
                // The button is copied out because the entry may not outlive what runs from here
                // on.
                ZVButton *button = entry.button;
                ZVRedrawUnlockScreen();
                return Activate(button, folded);
            }
        ZVRedrawUnlockScreen();
    }
    // Among several matches the earliest in the table wins, not the one whose stack is frontmost.
    for (const ZVStacklistAccelerator &entry : list.accelerators)
        if (Matches(entry, folded, modifiers, mask) && IndexOf(list, entry.stack) >= 0)
            return Activate(entry.button, folded);
    return false;
}
