// The card change: the one path by which the current card of a stack changes (go, the recent
// cards, the arrow keys, the "currentcard" property, sorting, finding, new and deleted cards).
// It sends the close messages to the card left and the open messages to the card entered, plays
// the queued visual effects between the two images and records the visit in the recent cards.
// Handlers may go elsewhere, close the stack or fail on the way: every step checks again.
//
// The drawing side of a change (the screen lock, the effect queue, the snapshot the effect starts
// from, the found-text mark, the window geometry) belongs to the layers above; they fill the
// table below. Until then the screen lock is a plain count and no effect is ever queued, so a
// change without a window still sends every message in order.
#pragma once

#include <cstdint>

class ZVStack;
class ZVCard;
struct ZVRectangle;

// While set, "preOpenControl", "openControl", "closeControl" and "idle" are not sent to
// controls: a card change sets it while its visual effects play.
extern bool ZVControlMessagesSuppressed;

// Makes the card (of the stack; callers resolve it) the stack's current card. With record the
// card joins the recent cards (toplevel windows only, after its pre-open messages); with
// dynamic and the stack's "dynamicpaths" it becomes the dynamic-path card. False when a handler
// failed while the stack still shows the card concerned; true otherwise, also when a handler
// went elsewhere or closed the stack (the nested change did its own work).
bool ZVStackGoCard(ZVStack *stack, ZVCard *card, bool record, bool dynamic = false);

struct ZVCardChangeServices
{
    // The screen lock count: raised and lowered around the change; locked while above zero.
    void (*lock_screen)();
    void (*unlock_screen)();
    bool (*screen_locked)();
    // The visual-effect queue: whether it holds effects, dropping them unplayed, and playing
    // them from the snapshot to the stack's new card (it empties the queue; true when the user
    // aborted the effect).
    bool (*effects_queued)();
    void (*clear_effects)();
    bool (*run_effects)(ZVStack *stack);
    // Takes the image of the stack's current card for the effect to start from.
    void (*snapshot_for_effect)(ZVStack *stack);
    // Drops the mark of the field that shows found text, when one does.
    void (*clear_found)();
    // Re-applies the stack window's geometry (after a card change with a vertical scroll).
    void (*apply_window_geometry)(ZVStack *stack);
    // Marks a card rectangle of a drawn stack for redraw; marks the whole window anew.
    void (*dirty_rect)(ZVStack *stack, const ZVRectangle &rect);
    void (*dirty_all)(ZVStack *stack);
};

// Fills the entries given (none for an entry keeps the default); none restores every default.
void ZVCardChangeServicesInstall(const ZVCardChangeServices *services);
const ZVCardChangeServices &ZVCardChangeServicesGet();
