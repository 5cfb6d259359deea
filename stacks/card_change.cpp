// The card change (see card_change.h). The close messages go to the old card while it is still
// current, the switch happens in the middle, and the open messages go to the new card after the
// visual effects played. After every message the change looks again: a handler that closed the
// stack or moved to another card has made its own change, and this one ends quietly.
#include "stacks/card_change.h"

#include "foundation/foundation.h"
#include "script/handler_call.h"
#include "script/object_services.h"
#include "script/display_host.h"
#include "stacks/background_editing.h"
#include "stacks/card.h"
#include "stacks/card_ring.h"
#include "graphics/screen_lock.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"
#include "stacks/stack_window.h"

bool ZVControlMessagesSuppressed = false;

ZVWired<ZVCardChangeEffects> ZVTheCardChangeEffects("the card change effects");

// ---- The change --------------------------------------------------------------------------------

namespace
{
// One change in progress: the stack, the cards left and entered, and what must be put back.
struct Change
{
    ZVStack *stack;
    ZVCard *old;
    ZVCard *card;
    bool suppressed; // the suppression flag as it was
    bool focus_out = false;

    // Whether the change may go on: the stack is open and shows the expected card.
    bool Shows(ZVCard *expected) const { return stack->opened > 0 && stack->curcard == expected; }
    bool Sent(ZVExecStatus status, ZVCard *expected) const
    {
        return status != kZVExecStatusError && Shows(expected);
    }
    bool Walked(bool ok, ZVCard *expected) const { return ok && Shows(expected); }

    // Ends a change that stopped: false while the stack still shows the card concerned.
    bool Stop(ZVCard *expected)
    {
        if (old != nullptr)
            old->state &= ~kZVCardStateFocusReleased;
        ZVControlMessagesSuppressed = suppressed;
        ZVRedrawUnlockScreen();
        return !Shows(expected);
    }
};

// Leaving the old card; false when the change stopped.
bool Leave(Change &change, bool dynamic)
{
    ZVStack *stack = change.stack;
    ZVCard *old = change.old;
    if (ZVMouseStack == stack)
        old->mouseleave();
    if ((stack->state & kZVStackStateFocused) != 0)
    {
        old->focusout();
        old->state |= kZVCardStateFocusReleased;
        change.focus_out = true;
    }
    if (!change.Walked(ZVCardCloseGroups(old), old) || !change.Sent(ZVStackSendMessage(old, "closeCard"), old) ||
        !change.Walked(ZVCardCloseBackgrounds(old, change.card), old))
        return false;
    if (dynamic && (stack->flags & kZVStackFlagDynamicPaths) != 0)
        ZVDynamicPathCard = change.card;
    ZVTheDisplayHost.Get().CancelMessage(old, ZVNameLookupCString("idle"));
    stack->curcard = change.card;
    change.card->open();
    old->close();
    if (stack->vscroll != 0)
    {
        ZVStackApplyWindowGeometry(stack);
        ZVStackUpdateMenubar(stack);
    }
    ZVStackDirtyOutsideCard(stack);
    return true;
}

// The pre-open messages of the new card; false when the change stopped.
bool PreOpen(Change &change)
{
    ZVCard *card = change.card;
    return change.Walked(ZVCardOpenBackgrounds(card, true, change.old), card) &&
           change.Sent(ZVStackSendMessage(card, "preOpenCard"), card) &&
           change.Walked(ZVCardOpenGroups(card, true), card);
}

// The open messages of the new card; false when the change stopped.
bool Open(Change &change)
{
    ZVCard *card = change.card;
    return change.Walked(ZVCardOpenBackgrounds(card, false, change.old), card) &&
           change.Sent(ZVStackSendMessage(card, "openCard"), card) &&
           change.Walked(ZVCardOpenGroups(card, false), card);
}

// The pointer over the new card: its control under the mouse, else "mouseEnter" to the card.
void Enter(ZVStack *stack)
{
    if (ZVMouseStack != stack || stack->curcard == nullptr)
        return;
    if (!stack->mousemove(ZVMouseX, ZVMouseY) && stack->curcard != nullptr)
        ZVStackSendMessage(stack->curcard, "mouseEnter");
}
} // namespace

bool ZVStackGoCard(ZVStack *stack, ZVCard *card, bool record, bool dynamic)
{
    // A card of another stack (or one that left this stack) must never become its current card.
    if (stack == nullptr || card == nullptr || card->owner != stack || (card->state & kZVCardStateDetached) != 0)
        return false;
    if ((stack->state & kZVStackStateClosing) != 0)
        return true;
    // Going to another card ends the editing of a background.
    if (stack->editing != nullptr && card != stack->curcard)
        ZVStackStopEditingBackground(stack);
    if (stack->opened == 0)
    {
        stack->curcard = card;
        return true;
    }
    ZVCardChangeEffects &effects = ZVTheCardChangeEffects.Get();
    if (!ZVRedrawIsScreenLocked() && effects.Queued())
        effects.Snapshot(stack);
    ZVRedrawLockScreen();
    Change change = {stack, stack->curcard, card, ZVControlMessagesSuppressed};

    if (card != change.old)
    {
        if (change.old != nullptr && !Leave(change, dynamic))
            return change.Stop(change.old);
        if (change.old == nullptr)
        {
            stack->curcard = card;
            card->open();
        }
        if (!PreOpen(change))
        {
            if (change.Shows(card))
            {
                ZVStackDirtyAll(stack);
                ZVStackInvalidateTitle(stack);
            }
            return change.Stop(card);
        }
        ZVControlMessagesSuppressed = true;
        if (stack->mode == kZVStackModeToplevel || stack->mode == kZVStackModeToplevelLocked)
        {
            ZVStackInvalidateTitle(stack);
            if (record)
                ZVListPushUnique(card);
        }
        ZVStackDirtyAll(stack);
    }
    ZVRedrawUnlockScreen();

    if (ZVRedrawIsScreenLocked())
    {
        // A script holds the lock: the effects are dropped unplayed.
        effects.Clear();
        if (card == change.old)
            return true;
        ZVControlMessagesSuppressed = change.suppressed;
    }
    else
    {
        bool aborted = effects.Run(stack);
        ZVControlMessagesSuppressed = change.suppressed;
        if (change.old == nullptr || stack->curcard == change.old)
            return true;
        if (aborted)
            return !change.Shows(card);
    }
    if (!Open(change))
        return !change.Shows(card);
    // The focus given up by the old card goes to the new one.
    if (change.focus_out && change.Shows(card))
        card->focusin();
    Enter(stack);
    return true;
}
