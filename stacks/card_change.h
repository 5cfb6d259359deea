// The card change: the one path by which the current card of a stack changes (go, the recent
// cards, the arrow keys, the "currentcard" property, sorting, finding, new and deleted cards).
// It sends the close messages to the card left and the open messages to the card entered, plays
// the queued visual effects between the two images and records the visit in the recent cards.
// Handlers may go elsewhere, close the stack or fail on the way: every step checks again.
//
// The change holds the screen lock (graphics/screen_lock.h) while it switches, marks the stack
// for redraw and re-applies the window's geometry. The visual effects it plays between the two
// images are the Interface module's queue, which it asks through the interface below.
#pragma once

#include <cstdint>

#include "foundation/wired.h"

class ZVStack;
class ZVCard;

// While set, "preOpenControl", "openControl", "closeControl" and "idle" are not sent to
// controls: a card change sets it while its visual effects play.
extern bool ZVControlMessagesSuppressed;

// Makes the card (of the stack; callers resolve it) the stack's current card. With record the
// card joins the recent cards (toplevel windows only, after its pre-open messages); with
// dynamic and the stack's "dynamicpaths" it becomes the dynamic-path card. False when a handler
// failed while the stack still shows the card concerned; true otherwise, also when a handler
// went elsewhere or closed the stack (the nested change did its own work).
bool ZVStackGoCard(ZVStack *stack, ZVCard *card, bool record, bool dynamic = false);

// The queue of visual effects that a card change (and an unlock of the screen) plays.
class ZVCardChangeEffects
{
public:
    // Whether the queue holds effects.
    virtual bool Queued() = 0;
    // Drops the queued effects unplayed.
    virtual void Clear() = 0;
    // Plays them from the snapshot to the stack's new card and empties the queue; true when the
    // user aborted the effect.
    virtual bool Run(ZVStack *stack) = 0;
    // Takes the image of the stack's current card for the effect to start from.
    virtual void Snapshot(ZVStack *stack) = 0;

protected:
    ~ZVCardChangeEffects() = default;
};
extern ZVWired<ZVCardChangeEffects> ZVTheCardChangeEffects;
