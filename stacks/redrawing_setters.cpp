// The card's and the stack's versions of the object setters that change how everything inside
// them looks (see redrawing_setters.h).
#include "stacks/redrawing_setters.h"

#include "stacks/card.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"

namespace
{
// A card without an owner belongs to no stack yet, so it marks nothing; getstack is asked only
// once an owner is there, and its null answer is passed over too.
void RedrawStackOf(ZVCard *card)
{
    ZVStack *stack = card->owner != nullptr ? card->getstack() : nullptr;
    if (stack != nullptr)
        ZVStackDirtyAll(stack);
}

// Walks the list of open stacks, so a change made in a closed stack still redraws the open ones.
void RedrawOpenStacks()
{
    for (ZVStack *stack : ZVOpenStacks.entries)
        ZVStackDirtyAll(stack);
}
} // namespace

// The redraw argument is pasted in as a statement after the object's setter has run, so it may
// read the local set, as the settextfont lines do. ZV_CARD_SETTER(setforecolor) runs
// ZVObject::setforecolor, then RedrawStackOf(this) even when set is false.
#define ZV_DEFINE_REDRAWING_SETTER(Class, name, redraw)                                                                \
    bool Class::name(ZVExecContext &ctxt, ZVValueRef value)                                                            \
    {                                                                                                                  \
        bool set = ZVObject::name(ctxt, value);                                                                        \
        redraw;                                                                                                        \
        return set;                                                                                                    \
    }
#define ZV_CARD_SETTER(name) ZV_DEFINE_REDRAWING_SETTER(ZVCard, name, RedrawStackOf(this))
#define ZV_STACK_SETTER(name) ZV_DEFINE_REDRAWING_SETTER(ZVStack, name, RedrawOpenStacks())
ZV_REDRAWING_SETTERS(ZV_CARD_SETTER)
ZV_REDRAWING_SETTERS(ZV_STACK_SETTER)
ZV_DEFINE_REDRAWING_SETTER(ZVCard, settextfont, if (set) RedrawStackOf(this))
ZV_DEFINE_REDRAWING_SETTER(ZVStack, settextfont, if (set) RedrawOpenStacks())
