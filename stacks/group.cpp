// The group object: its children and their ownership, opening and closing them, lookups and
// counts through the children, the radio rule, the children's bounds and the group's rectangle,
// scrolling with the scrollbars' places, and the pointer and key routing into the children.
//
// Children are owned: deleting a group deletes them. A child's rectangle is where it is drawn,
// that is already scrolled; the record writes them unscrolled (group_record.cpp).
#include "stacks/group.h"

#include <algorithm>
#include <random>

#include "foundation/foundation.h"
#include "display/display.h"
#include "system/settings.h"
#include "script/support.h"
#include "stacks/control_properties.h"
#include "objects/message_path.h"
#include "objects/object_appearance.h"
#include "objects/object_names.h"
#include "script/number_format.h"
#include "objects/property_table.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/redraw.h"
#include "stacks/stack_services.h"

// Keeps a group's child controls in one ring, ordered by layer, and passes group operations on to
// them by walking that ring. Changes to the ring or to a child's size end in ZVGroupComputeRect,
// which refits the group's extents, redraws it and hands the change to an owning group. Scrolling
// moves the children's own rectangles and the content rectangle minrect together, so the scroll
// offsets can be worked out again from where minrect lies against the view. Pointer calls keep
// mfocused and mgrabbed, which the press, release and drag calls then rely on. Keyboard focus runs
// through kfocused, with oldkfocused remembering the last child and newkfocused naming the one a
// click or key is being given to.
uint16_t ZVDefaultScrollbarWidth = 20;

namespace
{

// MarginsChanged compares all four margins with this value to decide whether the margins flag is
// set.
constexpr int16_t kDefaultMargin = 4;
constexpr uint32_t kPropertyHilite = 463;
constexpr uint32_t kPropertyStyle = 453;
constexpr uint32_t kPropertyThumbPosition = 536;

// The children, bottom layer first; the walk stops when the visitor answers false.
template <typename Visit> bool EachChild(ZVGroup *group, Visit visit)
{
    // The head is taken once and marks the end of the ring, so a child appended during the walk is
    // still reached before the walk closes.
    ZVControl *head = group->controls;
    if (head == nullptr)
        return true;
    ZVControl *child = head;
    do
    {
        // The successor is read before the visit, so what the visitor does to the visited child's
        // links does not decide where the walk goes next.
        ZVControl *next = ZVDLListNext(child);
        if (!visit(child))
            return false;
        child = next;
    } while (child != head && group->controls != nullptr);
    // An empty ring and a completed walk both answer true; false means that a visitor stopped it.
    // Most callers ignore this and use a captured variable for their result.
    return true;
}

// From the top layer down.
template <typename Visit> bool EachChildFromTop(ZVGroup *group, Visit visit)
{
    ZVControl *head = group->controls;
    if (head == nullptr)
        return true;
    // The ring is circular, so the predecessor of the bottom child is the top one. With a single
    // child that is the head itself, which is visited once before the test against head ends the
    // walk.
    ZVControl *child = ZVDLListPrev(head);
    for (;;)
    {
        ZVControl *prev = ZVDLListPrev(child);
        if (!visit(child))
            return false;
        if (child == head)
            return true;
        child = prev;
    }
}

bool IsGroup(ZVObject *object) { return ZVObjectAsGroup(object) != nullptr; }
ZVGroup *AsGroup(ZVObject *object) { return ZVObjectAsGroup(object); }

ZVCard *CurrentCardOf(ZVObject *object)
{
    ZVStack *stack = object->getstack();
    return stack != nullptr ? stack->curcard : nullptr;
}

bool IsEmptyRect(const ZVRectangle &r) { return r.width == 0 || r.height == 0; }

// The edges are worked out in 32 bits and narrowed only at the end. For {10, 10, 20, 20} and {25,
// 5, 10, 10} the edges are left 10, top 5, right 35 and bottom 30, which gives {10, 5, 25, 25}. An
// empty rectangle still pulls the edges to its position, so callers test for that first.
ZVRectangle Union(const ZVRectangle &a, const ZVRectangle &b)
{
    int32_t left = a.x < b.x ? a.x : b.x, top = a.y < b.y ? a.y : b.y;
    int32_t right = a.x + a.width > b.x + b.width ? a.x + a.width : b.x + b.width;
    int32_t bottom = a.y + a.height > b.y + b.height ? a.y + a.height : b.y + b.height;
    return {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

bool SameRect(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The right and bottom edges lie outside: with x 10 and width 20 the points 10 to 29 are in and 30
// is not. A rectangle without width or height contains no point.
bool Contains(const ZVRectangle &r, int32_t x, int32_t y)
{
    return x >= r.x && x < r.x + int32_t(r.width) && y >= r.y && y < r.y + int32_t(r.height);
}

// Rectangles that only touch do not meet. One spanning x 0 to 9 and one starting at x 10 fail the
// second comparison, because 10 is not less than 0 + 10.
bool Meets(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x < b.x + int32_t(b.width) && b.x < a.x + int32_t(a.width) && a.y < b.y + int32_t(b.height) &&
           b.y < a.y + int32_t(a.height);
}

// Writes the rectangle directly instead of going through applyrect, so moving a child group this
// way does not carry its content along and sends no message. MoveChildren takes care of the
// content itself.
void MoveBy(ZVObject *object, int32_t dx, int32_t dy, bool redraw)
{
    object->rect.x = int16_t(object->rect.x + dx);
    object->rect.y = int16_t(object->rect.y + dy);
    if (redraw)
        ZVObjectRedrawIfOpen(object);
}

// Moves every child, inside child groups too (their content and scrollbar places with them);
// without redraw when the group's own layer moves their picture.
void MoveChildren(ZVGroup *group, int32_t dx, int32_t dy, bool redraw = true)
{
    // The given group's own minrect is left alone, so each caller has to shift it by the same
    // amount. Otherwise the scroll offsets taken from it would no longer match where the children
    // are.
    EachChild(group, [&](ZVControl *child) {
        MoveBy(child, dx, dy, redraw);
        if (ZVGroup *inner = AsGroup(child))
        {
            MoveChildren(inner, dx, dy, redraw);
            // The inner content rectangle has to move before setsbrects, which ends by computing
            // the scroll offsets from it. With the inner group at x 100 and its content at 60 the
            // offset is 40; after a move by 10 it is 110 - 70, still 40.
            inner->minrect.x = int16_t(inner->minrect.x + dx);
            inner->minrect.y = int16_t(inner->minrect.y + dy);
            inner->setsbrects();
        }
        return true;
    });
}

// The border the group draws (none without showBorder).
int32_t Border(ZVGroup *group)
{
    return (group->flags & kZVObjectFlagShowBorder) != 0 ? group->borderwidth : 0;
}

bool HasScrollbar(ZVGroup *group)
{
    return (group->flags & (kZVGroupFlagHScrollbar | kZVGroupFlagVScrollbar)) != 0;
}

// The card whose per-card state is meant: the given one, else the stack's current card.
ZVCard *CardFor(ZVGroup *group, ZVCard *card)
{
    // The answer can still be null when the group has no stack or the stack has no current card;
    // the hilite functions then pass card id 0.
    if (card != nullptr)
        return card;
    ZVStack *stack = group->getstack();
    return stack != nullptr ? stack->curcard : nullptr;
}

// A button's hilite on the card, read as scripts read it.
bool ReadHilite(ZVObject *button, ZVCard *card)
{
    // A failed read and a failed conversion both come out as not hilited.
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, button, nullptr, nullptr);
    ZVExecValue value = {};
    bool hilite = false;
    // The conversion consumes the value it reads (the text "true" or "false" it holds): only a
    // failed read leaves one to free.
    if (ZVObjectReadProperty(button, ctxt, card != nullptr ? card->id : 0, kPropertyHilite, nullptr, false, value))
    {
        uint8_t flag = 0;
        if (ZVExecValueConvert(ctxt, value.type, &value, kZVExecValueTagBool, &flag))
            hilite = flag != 0;
    }
    else
        ZVExecValueFree(value);
    ZVExecContextDestroy(ctxt);
    return hilite;
}
} // namespace

// Shared with the property table (hilitedButton and its forms set hilites through it).
void ZVGroupWriteHilite(ZVObject *button, ZVCard *card, bool hilite)
{
    // Goes through the property write, as a script's set would, instead of touching the button's
    // state. The outcome of the write is not reported to the caller.
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, button, nullptr, nullptr);
    ZVExecValue value = {};
    value.bool_value = hilite ? 1 : 0;
    value.type = kZVExecValueTagBool;
    ZVObjectWriteProperty(button, ctxt, card != nullptr ? card->id : 0, kPropertyHilite, nullptr, false, value);
    ZVExecContextDestroy(ctxt);
}

// The type is tested first, so the style property is read only from buttons. Null and a failed
// read both answer false, and the comparison ignores case.
bool ZVGroupIsRadioButton(ZVObject *object)
{
    if (object == nullptr || object->gettype() != kZVObjectTypeButton)
        return false;
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, object, nullptr, nullptr);
    ZVStringRef style = nullptr;
    bool radio = ZVObjectGetPropertyAs(object, ctxt, kPropertyStyle, style) &&
                 ZVStringIsEqualToCString(style, "radioButton", kZVStringOptionCompareCaseless);
    ZVValueRelease(style);
    ZVExecContextDestroy(ctxt);
    return radio;
}

// ---- Construction ------------------------------------------------------------------------------------

ZVGroup::ZVGroup()
{
    // A new group starts without a border and not opaque, so hittest finds nothing in the gaps
    // between its children until the opaque flag is set. The radio rule is on from the start.
    flags &= ~uint32_t(kZVObjectFlagShowBorder | kZVObjectFlagOpaque);
    flags |= uint32_t(kZVObjectFlagTraversalOn) | uint32_t(kZVGroupFlagRadioBehavior) | uint32_t(kZVGroupFlagNoBackground);
    scrollbarwidth = ZVDefaultScrollbarWidth;
}

// Makes a deep copy: the children are copied bottom layer first and appended, which keeps their
// layer order. With keep_ids the copies take over the ids of the originals at every depth.
ZVGroup::ZVGroup(const ZVGroup &source, bool keep_ids) : ZVControl(source)
{
    label = source.label != nullptr ? ZVValueRetain(source.label) : nullptr;
    ZVGroup &from = const_cast<ZVGroup &>(source);
    EachChild(&from, [&](ZVControl *child) {
        ZVControl *copy = nullptr;
        // A child group is constructed directly here because its clone method copies with keep_ids
        // false, and the ids of everything inside it would then not be carried over.
        if (keep_ids && IsGroup(child))
            copy = new ZVGroup(*static_cast<ZVGroup *>(child), true);
        else
            copy = child->clone(false, kZVPlacementNone, false);
        if (copy != nullptr)
        {
            if (keep_ids)
                copy->id = child->id;
            // The copied child is linked in by hand rather than through ZVGroupAppendControl, so
            // nothing is refitted or opened during the copy. The geometry is taken from the source
            // below instead.
            copy->owner = this;
            ZVDLListAppendTo(copy, controls);
        }
        return true;
    });
    minrect = source.minrect;
    scrollx = source.scrollx;
    scrolly = source.scrolly;
    scrollbarwidth = source.scrollbarwidth;
    vscrollbarrect = source.vscrollbarrect;
    hscrollbarrect = source.hscrollbarrect;
    // Only the clipping bit is carried over. A source that has its updates locked at this moment
    // therefore does not produce a copy that ignores changes of its children.
    groupflags = uint8_t(source.groupflags & kZVGroupClipsToRect);
    ZVControl *bars[2] = {source.vscrollbar, source.hscrollbar};
    ZVControl **mine[2] = {&vscrollbar, &hscrollbar};
    // The scrollbars are not in the ring of children, so they are cloned separately. Each clone
    // gets this group as owner, is marked as embedded, and takes its disabled bit from the group
    // rather than from the bar it was copied from.
    for (int i = 0; i < 2; i++)
        if (bars[i] != nullptr && (*mine[i] = bars[i]->clone(false, kZVPlacementNone, false)) != nullptr)
        {
            (*mine[i])->owner = this;
            (*mine[i])->state |= kZVControlStateEmbedded;
            (*mine[i])->flags = ((*mine[i])->flags & ~kZVObjectFlagDisabled) | (flags & kZVObjectFlagDisabled);
        }
}

ZVGroup::~ZVGroup() {}

// Releases what the group owns, while the destructor itself does nothing. The destroyed flag makes
// a repeated call harmless.
void ZVGroup::destroy()
{
    if (destroyed)
        return;
    ZVValueRelease(label);
    label = nullptr;
    // Each child is unlinked before it is deleted, so the ring never holds a deleted control. The
    // removal moves the head on, and the loop ends when the ring is empty.
    while (controls != nullptr)
        ZVObjectDelete(ZVDLListRemove(controls, controls));
    // Both globals can point to this group and neither owns it, so they are cleared to keep them
    // from pointing to a deleted object.
    if (ZVMenubarGroup == this || ZVDefaultMenubarGroup == this)
    {
        if (ZVMenubarGroup == this)
            ZVMenubarGroup = nullptr;
        if (ZVDefaultMenubarGroup == this)
            ZVDefaultMenubarGroup = nullptr;
    }
    ZVObjectDelete(vscrollbar);
    ZVObjectDelete(hscrollbar);
    vscrollbar = hscrollbar = nullptr;
    ZVControl::destroy();
}

ZVObjectType ZVGroup::gettype() { return kZVObjectTypeGroup; }
const char *ZVGroup::gettypename() { return "group"; }

// With order 1 the visitor sees the group before its children, with any other order after them. A
// false answer from the visitor ends the walk at every level above as well.
bool ZVGroup::visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor)
{
    if (order == 1 && !visitor->OnGroup(this))
        return false;
    if (!EachChild(this, [&](ZVControl *child) { return child->visit(order, part_id, visitor); }))
        return false;
    return order == 1 || visitor->OnGroup(this);
}

// ---- Open and close ------------------------------------------------------------------------------------

void ZVGroup::open()
{
    // Opens are counted: the children and the bars are opened on every call, while the set-up at
    // the end runs only for the first one.
    ZVControl::open();
    EachChild(this, [](ZVControl *child) {
        child->open();
        return true;
    });
    if (hscrollbar != nullptr)
    {
        hscrollbar->open();
        // The width is read from the bar before setsbrects runs, because setsbrects writes the
        // bars' rectangles from scrollbarwidth. When both bars exist, the vertical one is read
        // last and decides.
        scrollbarwidth = hscrollbar->rect.height;
    }
    if (vscrollbar != nullptr)
    {
        vscrollbar->open();
        scrollbarwidth = vscrollbar->rect.width;
    }
    if (opened == 1)
    {
        // Pointer and focus state from an earlier opening is dropped, so no press or focus is
        // carried over to a child that no longer has it.
        mgrabbed = 0;
        mfocused = kfocused = oldkfocused = newkfocused = nullptr;
        ZVGroupComputeRect(this, false);
        // Needed besides ZVGroupComputeRect, because with a locked location or clipping that
        // function leaves the rectangle as it is and does not place the scrollbars.
        setsbrects();
    }
}

void ZVGroup::close()
{
    // Closing a group that is not open does nothing, which keeps its count and those of its
    // children in step.
    if (opened == 0)
        return;
    EachChild(this, [](ZVControl *child) {
        child->close();
        return true;
    });
    if (hscrollbar != nullptr)
        hscrollbar->close();
    if (vscrollbar != nullptr)
        vscrollbar->close();
    ZVControl::close();
}

// The card's walks send the open and close notices to the groups inside a group.
bool ZVGroupOpenControls(ZVGroup *given, bool pre)
{
    ZVGroup *group = AsGroup(reinterpret_cast<ZVObject *>(given));
    if (group == nullptr)
        return true;
    // Only direct child groups are handled here, and the recursion reaches the deeper ones. An
    // outer group gets its message before the groups inside it, and an error in a handler stops
    // the whole walk with false.
    return EachChild(group, [&](ZVControl *child) {
        ZVGroup *inner = AsGroup(child);
        if (inner == nullptr)
            return true;
        uint8_t mask = pre ? kZVHandledPreOpenControl : kZVHandledOpenControl;
        if (ZVObjectMessageIfHandled(inner, mask, ZVNameLookupCString(pre ? "preOpenControl" : "openControl")) ==
            kZVExecStatusError)
            return false;
        return ZVGroupOpenControls(inner, pre);
    });
}

void ZVGroupCloseControls(ZVGroup *given)
{
    ZVGroup *group = AsGroup(reinterpret_cast<ZVObject *>(given));
    if (group == nullptr)
        return;
    EachChild(group, [](ZVControl *child) {
        if (ZVGroup *inner = AsGroup(child))
        {
            // The order is the reverse of opening: the groups deeper inside are told first, then
            // this one. The result of the message is ignored, so an error does not keep the others
            // from being told.
            ZVGroupCloseControls(inner);
            ZVObjectMessageIfHandled(inner, kZVHandledCloseControl, ZVNameLookupCString("closeControl"));
        }
        return true;
    });
}

// ---- Children ------------------------------------------------------------------------------------------

ZVControl *ZVGroupGetControls(ZVGroup *group, ZVCard *card)
{
    // With a card, the group's layer on it is counted and stored in number. ZVGroupAdoptControls
    // uses that number later to put the group back at the same layer. The ring is returned without
    // being detached.
    uint32_t layer = 0;
    if (card != nullptr && ZVCardCountObjectsOfType(card, kZVObjectTypeControl, 0, group, layer, false))
        group->number = int16_t(layer);
    return group->controls;
}

void ZVGroupSetControls(ZVGroup *group, ZVControl *ring)
{
    // The former ring is only overwritten, neither freed nor unlinked, so the caller must already
    // have taken charge of it. Each new child gets this group as owner and is marked for a fresh
    // look at its layer attributes.
    group->controls = ring;
    EachChild(group, [&](ZVControl *child) {
        child->owner = group;
        child->layerattrschanged = 1;
        return true;
    });
}

void ZVGroupAdoptControls(ZVGroup *group, ZVControl *ring, ZVObject *new_owner)
{
    // The old stack is read while the former owner is still set. Only a move to another stack
    // brings a new id; within the same stack the id stays, so cards that refer to the group by id
    // still find it.
    ZVStack *old_stack = group->owner != nullptr ? group->getstack() : nullptr;
    ZVStack *new_stack = new_owner != nullptr ? new_owner->getstack() : nullptr;
    if (new_stack != nullptr && old_stack != new_stack)
        group->id = ZVStackNextId(new_stack);
    group->owner = new_owner;
    ZVGroupSetControls(group, ring);
    ZVGroupComputeRect(group, false);
    // Relayering needs a card as the owner and a number above 0, the layer counted by
    // ZVGroupGetControls.
    if (new_owner != nullptr && new_owner->gettype() == kZVObjectTypeCard && group->number > 0)
        ZVCardRelayerObject(static_cast<ZVCard *>(new_owner), group, uint32_t(group->number));
}

void ZVGroupAppendControl(ZVGroup *group, ZVControl *control)
{
    control->owner = group;
    ZVDLListAppendTo(control, group->controls);
    ZVGroupComputeRect(group, false);
    if (group->opened > 0)
    {
        // The child is opened as many times as the group is, since each later close of the group
        // closes it once. A group opened twice opens the new child twice.
        for (uint32_t i = 0; i < group->opened; i++)
            control->open();
        control->layerattrschanged = 1;
        ZVObjectRedrawIfOpen(control);
    }
}

// Takes the control out without deleting it, so the caller has to keep or delete it. It is closed
// until its count is 0, and its owner becomes the stack.
void ZVGroupRemoveControl(ZVGroup *group, ZVControl *control, bool forget)
{
    ZVDLListRemove(control, group->controls);
    if (group->opened > 0)
    {
        while (control->opened > 0)
            control->close();
        // The focus references are dropped only if the caller asks for it and the group is open.
        // Without that, mfocused or kfocused may go on naming the removed control.
        if (forget)
            ZVGroupForgetControl(group, control);
    }
    control->owner = group->getstack();
    ZVGroupComputeRect(group, false);
}

// Climbs from the group towards the card. When a group loses its focused child it no longer holds
// the focus itself, so it becomes the thing its own owner must forget. For a field focused in B
// inside A, B drops the field, A drops B and the card drops A.
void ZVGroupForgetControl(ZVGroup *group, ZVControl *control)
{
    ZVObject *object = group;
    ZVControl *forget = control;
    while (IsGroup(object))
    {
        ZVGroup *g = static_cast<ZVGroup *>(object);
        if (g->mfocused == forget)
        {
            g->mfocused = nullptr;
            g->mgrabbed = 0;
        }
        if (g->oldkfocused == forget)
            g->oldkfocused = nullptr;
        if (g->newkfocused == forget)
            g->newkfocused = nullptr;
        // The climb ends at the first group whose keyboard focus is elsewhere, because the focus
        // chain above it does not lead to the forgotten control.
        if (g->kfocused != forget)
            return;
        g->kfocused = nullptr;
        forget = g;
        object = g->owner;
    }
    if (object != nullptr && object->gettype() == kZVObjectTypeCard)
        ZVCardDropFocusRefs(static_cast<ZVCard *>(object), forget);
}

void ZVGroupAssignIds(ZVGroup *group)
{
    ZVStack *stack = group->getstack();
    EachChild(group, [&](ZVControl *child) {
        // Ids that are already set are kept, so the function can run again over a partly numbered
        // group. Without a stack the ids stay 0.
        if (child->id == 0 && stack != nullptr)
            child->id = ZVStackNextId(stack);
        if (ZVGroup *inner = AsGroup(child))
            ZVGroupAssignIds(inner);
        return true;
    });
}

void ZVGroup::relayerchild(ZVObject *child, ZVObject *before)
{
    ZVControl *moved = static_cast<ZVControl *>(child);
    // Nothing is done when the child already lies directly below the given one. The head is
    // excepted because the ring closes on itself: the top child's successor is the bottom child,
    // yet moving it below that child is a real change.
    if (ZVDLListNext(moved) == before && before != controls)
        return;
    ZVRectangle old = rect;
    // The child is unlinked first, so the comparisons with controls below look at the ring without
    // it. A null before puts the child on the top layer.
    ZVDLListRemove(moved, controls);
    if (before == nullptr || controls == nullptr)
        ZVDLListAppendTo(moved, controls);
    else if (before == controls)
        ZVDLListInsertTo(moved, controls);
    else
        ZVDLListSplice(static_cast<ZVControl *>(before), moved);
    // If the rectangle changed, ZVGroupComputeRect has already arranged the redraw; otherwise only
    // the child that changed its layer needs one.
    if (!ZVGroupComputeRect(this, false) && SameRect(old, rect))
        ZVObjectRedrawIfOpen(moved);
}

// Only unlinks and refits. Unlike ZVGroupRemoveControl it does not close the child, clear focus
// references or change its owner, so these remain with the caller. The explicit redraw covers the
// spot the child left when the group's size did not change.
void ZVGroup::removechild(ZVObject *child)
{
    ZVDLListRemove(static_cast<ZVControl *>(child), controls);
    if (!ZVGroupComputeRect(this, false))
        ZVObjectRedrawIfOpen(this);
}

// Places the child below before, or on the top layer when before is null. It is not opened here,
// unlike in ZVGroupAppendControl.
void ZVGroup::insertchild(ZVObject *child, ZVObject *before)
{
    ZVControl *added = static_cast<ZVControl *>(child);
    added->owner = this;
    if (before == nullptr || controls == nullptr)
        ZVDLListAppendTo(added, controls);
    else if (before == controls)
        ZVDLListInsertTo(added, controls);
    else
        ZVDLListSplice(static_cast<ZVControl *>(before), added);
    if (!ZVGroupComputeRect(this, false))
        ZVObjectRedrawIfOpen(added);
}

bool ZVGroup::resolveparentscript()
{
    if (!ZVControl::resolveparentscript())
        return false;
    return EachChild(this, [](ZVControl *child) { return child->resolveparentscript(); });
}

// The group's own font changes when it shows a name or label; the children take the group's.
bool ZVGroup::setinheritedfont(ZVFont *inherited)
{
    // The group's own font has to be settled first, because it is what the children are given
    // below.
    bool changed = ZVObjectBaseSetInheritedFont(this, inherited) && (flags & kZVGroupFlagShowName) != 0 &&
                   ((name != nullptr && !ZVNameIsEmpty(name)) || (label != nullptr && !ZVStringIsEmpty(label)));
    EachChild(this, [&](ZVControl *child) {
        // The child is called before changed is looked at. With the operands the other way round,
        // the first child reporting a change would keep the rest from getting the font.
        changed = child->setinheritedfont(font) || changed;
        return true;
    });
    return changed;
}

void ZVGroup::installaccels(ZVStack *stack)
{
    EachChild(this, [&](ZVControl *child) {
        child->installaccels(stack);
        return true;
    });
}
void ZVGroup::removeaccels(ZVStack *stack)
{
    EachChild(this, [&](ZVControl *child) {
        child->removeaccels(stack);
        return true;
    });
}
void ZVGroup::compactcarddata()
{
    EachChild(this, [](ZVControl *child) {
        child->compactcarddata();
        return true;
    });
}
void ZVGroup::copycarddata(uint32_t from_card, uint32_t to_card, bool move)
{
    EachChild(this, [&](ZVControl *child) {
        child->copycarddata(from_card, to_card, move);
        return true;
    });
}
void ZVGroup::reducecarddata()
{
    EachChild(this, [](ZVControl *child) {
        child->reducecarddata();
        return true;
    });
}

// The scrollbars' thumbs, moved by the user, scroll the content to them.
void ZVGroup::readscrollbars()
{
    // A missing bar answers with the current offset, and so does a failed read, since position
    // starts from it; the comparison below then finds nothing to scroll.
    auto thumb = [](ZVControl *bar, int32_t current) {
        if (bar == nullptr)
            return current;
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, bar, nullptr, nullptr);
        int32_t position = current;
        ZVObjectGetPropertyInt32(bar, ctxt, kPropertyThumbPosition, position);
        ZVExecContextDestroy(ctxt);
        return position;
    };
    // Both thumbs are read before either scroll. A scroll of an open group sends scrollbarDrag,
    // and a handler run by that could change the other bar.
    int32_t x = thumb(hscrollbar, scrollx), y = thumb(vscrollbar, scrolly);
    if (x != scrollx)
        hscroll(x - scrollx, true);
    if (y != scrolly)
        vscroll(y - scrolly, true);
}

void ZVGroup::recompute()
{
    EachChild(this, [](ZVControl *child) {
        child->recompute();
        return true;
    });
}

// A group that cannot be deleted, or whose child runs a handler, stays.
bool ZVGroup::deleteobject()
{
    bool busy = (flags & kZVGroupFlagCantDelete) != 0;
    EachChild(this, [&](ZVControl *child) {
        // Once one child is found busy the walk stops, as a single one is enough to refuse.
        busy = busy || child->inusecount > 0;
        return !busy;
    });
    if (busy)
    {
        ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorCantDelete, 0, 0, nullptr);
        return false;
    }
    return ZVControl::deleteobject();
}

// The copy's children are cloned in their turn and do not get the originals' ids from here.
// Without attach the copy has no parent and belongs to the caller; with it, the current card is
// sent newBackground after the copy is in place.
ZVControl *ZVGroup::clone(bool attach, int16_t placement, bool invisible)
{
    ZVGroup *copy = new ZVGroup(*this, false);
    if (attach)
    {
        ZVControlAttachToParent(copy, placement, invisible);
        ZVStack *stack = copy->getstack();
        if (stack != nullptr && stack->curcard != nullptr)
            ZVStackSendMessage(stack->curcard, "newBackground");
    }
    return copy;
}

// ---- Lookups ---------------------------------------------------------------------------------------------

ZVControl *ZVGroup::findnum(ZVObjectType type, uint16_t &x_counter)
{
    // Counts down over the matches, the group before its children and depth first. For controls
    // and a counter of 2, the group takes it to 1, the first child to 0, and the second child is
    // the answer. The counter is shared by reference, so what one subtree uses up is gone for the
    // next.
    if (type == kZVObjectTypeGroup || type == kZVObjectTypeControl)
        if (x_counter-- == 0)
            return this;
    ZVControl *found = nullptr;
    EachChild(this, [&](ZVControl *child) {
        found = child->findnum(type, x_counter);
        return found == nullptr;
    });
    return found;
}

ZVControl *ZVGroup::findname(ZVObjectType type, ZVNameRef name)
{
    // The group itself is tried before its children, ignoring case, and a group without a name is
    // passed over.
    if ((type == kZVObjectTypeGroup || type == kZVObjectTypeControl) && name != nullptr && this->name != nullptr && ZVNameIsEqualToCaseless(this->name, name))
        return this;
    ZVControl *found = nullptr;
    EachChild(this, [&](ZVControl *child) {
        found = child->findname(type, name);
        return found == nullptr;
    });
    return found;
}

ZVControl *ZVGroup::findid(ZVObjectType type, uint32_t wanted, bool alternate)
{
    if ((type == kZVObjectTypeGroup || type == kZVObjectTypeControl) &&
        (id == wanted || (alternate && altid == wanted)))
        return this;
    // A search by plain id does not go into the children, except for images. The full search is
    // ZVGroupFindById, which goes through child groups itself; searches by alternate id do descend
    // here.
    if (!alternate && type != kZVObjectTypeImage)
        return nullptr;
    ZVControl *found = nullptr;
    EachChild(this, [&](ZVControl *child) {
        found = child->findid(type, wanted, alternate);
        return found == nullptr;
    });
    return found;
}

bool ZVGroup::count(ZVObjectType type, ZVObject *stop, uint16_t &x_counter)
{
    // Asked for cards, the function answers something else: on how many cards of the stack the
    // group is placed.
    if (type == kZVObjectTypeCard)
    {
        // The cards of the stack that hold this group.
        ZVStack *stack = getstack();
        if (stack != nullptr && stack->cards != nullptr)
        {
            ZVCard *card = stack->cards;
            do
            {
                if (ZVCardReferencesId(card, id))
                    x_counter++;
                card = ZVDLListNext(card);
            } while (card != stack->cards);
        }
        return true;
    }
    if (type == kZVObjectTypeGroup || type == kZVObjectTypeControl)
        x_counter++;
    // The object to stop at is itself counted when it is of the type, so the counter becomes its
    // number starting from 1. True tells the callers above to stop counting; a null stop counts
    // everything and answers false.
    if (stop == this)
        return true;
    bool reached = false;
    EachChild(this, [&](ZVControl *child) {
        reached = child->count(type, stop, x_counter);
        return !reached;
    });
    return reached;
}

// The number of descendants of the type (the group itself among groups and controls).
static uint32_t CountOf(ZVGroup *group, ZVObjectType type)
{
    uint16_t n = 0;
    group->count(type, nullptr, n);
    return n;
}

namespace
{
// The descendant of the type at the index (0 first), counting down through the children.
ZVControl *FindByIndex(ZVGroup *group, uint32_t index, ZVObjectType type)
{
    // The countdown works on 16 bits. Without this test an index of 65536 would turn into 0 and
    // find the first match.
    if (index > 65535)
        return nullptr;
    uint16_t counter = uint16_t(index);
    ZVControl *found = nullptr;
    EachChild(group, [&](ZVControl *child) {
        found = child->findnum(type, counter);
        return found == nullptr;
    });
    return found;
}
} // namespace

ZVControl *ZVGroupFindChildByOrdinal(ZVGroup *group, uint32_t ordinal, ZVObjectType type)
{
    if (group->controls == nullptr)
        return nullptr;
    // The ordinals 11 to 20 stand for the index 0 to 9, so 13 gives the third match.
    if (ordinal >= 11 && ordinal <= 20)
        return FindByIndex(group, ordinal - 11, type);
    if (ordinal != 21 && ordinal != 24 && ordinal != 25)
        return nullptr;
    uint32_t n = CountOf(group, type);
    if (type == kZVObjectTypeGroup || type == kZVObjectTypeControl)
        n--; // the group counted itself
    if (n == 0)
        return nullptr;
    // The seed is fixed, so each run of the program draws the same sequence of random choices.
    static std::minstd_rand random(20261227u);
    // With 5 matches, 21 takes index 4 (the last), 24 takes index 2 (the middle) and 25 takes one
    // of 0 to 4. With an even number the middle is the later of the two: index 2 out of 4.
    uint32_t index = ordinal == 21 ? n - 1 : ordinal == 24 ? n / 2 : uint32_t(random() % n);
    return FindByIndex(group, index, type);
}

ZVControl *ZVGroupFindChildById(ZVGroup *group, uint32_t id, ZVObjectType type)
{
    ZVControl *found = nullptr;
    EachChild(group, [&](ZVControl *child) {
        // Child groups go through ZVGroupFindById because their findid does not look inside for a
        // plain id. The search is depth first from the bottom layer up.
        found = IsGroup(child) ? ZVGroupFindById(static_cast<ZVGroup *>(child), type, id) : child->findid(type, id, false);
        return found == nullptr;
    });
    return found;
}

ZVControl *ZVGroupFindChildByName(ZVGroup *group, ZVNameRef name, ZVObjectType type)
{
    int32_t number = 0;
    // A name that reads as a number is taken as a position, counted from 1: "3" looks up index 2.
    // Zero and negative numbers find nothing, and there is no second try by name, so a child
    // actually named "3" is not found by it.
    if (ZVStringToInteger(ZVNameGetString(name), number))
        return number > 0 && group->controls != nullptr ? FindByIndex(group, uint32_t(number - 1), type) : nullptr;
    ZVControl *found = nullptr;
    EachChild(group, [&](ZVControl *child) {
        found = child->findname(type, name);
        return found == nullptr;
    });
    return found;
}

ZVControl *ZVGroupFindById(ZVGroup *group, ZVObjectType type, uint32_t id)
{
    if ((type == kZVObjectTypeGroup || type == kZVObjectTypeControl) && group->id == id)
        return group;
    return ZVGroupFindChildById(group, id, type);
}

// ---- Radio buttons ---------------------------------------------------------------------------------------

void ZVGroupUpdateRadioButtons(ZVGroup *group, ZVCard *card, ZVObject *button)
{
    // Clears the hilite of the other radio buttons once the given one counts as chosen. Only
    // direct children of this group are touched; those in child groups follow their own group's
    // rule.
    if ((group->flags & kZVGroupFlagRadioBehavior) == 0 || !ZVGroupIsRadioButton(button))
        return;
    card = CardFor(group, card);
    if (!ReadHilite(button, card))
    {
        // Only a button being pressed with the pointer still on it counts as the chosen one.
        if ((button->state & kZVControlStatePressed) == 0 || !Contains(button->rect, group->mx, group->my))
            return;
    }
    EachChild(group, [&](ZVControl *child) {
        // Every other radio button is written without asking for its hilite first, so several that
        // were hilited at once are all cleared.
        if (child != button && ZVGroupIsRadioButton(child))
            ZVGroupWriteHilite(child, card, false);
        return true;
    });
}

ZVControl *ZVGroupGetHilitedButton(ZVGroup *group, ZVCard *card)
{
    card = CardFor(group, card);
    ZVControl *found = nullptr;
    EachChild(group, [&](ZVControl *child) {
        // Buttons of any style count, and the lowest layer wins if several are hilited. One that
        // is being pressed is skipped, since its hilite may only show the press.
        if (child->gettype() == kZVObjectTypeButton && (child->state & kZVControlStatePressed) == 0 &&
            ReadHilite(child, card))
            found = child;
        return found == nullptr;
    });
    return found;
}

// ---- Geometry -------------------------------------------------------------------------------------------

ZVRectangle ZVGroupComputeContentRect(ZVGroup *group)
{
    // Without a visible child the result is an empty rectangle at the inner corner: {104, 104, 0,
    // 0} for a group at 100, 100 with margins of 4.
    ZVRectangle content = {int16_t(group->rect.x + group->leftmargin), int16_t(group->rect.y + group->topmargin), 0, 0};
    EachChild(group, [&](ZVControl *child) {
        if ((child->flags & kZVObjectFlagVisible) == 0)
            return true;
        ZVRectangle r = child->geteffectiverect();
        // The first child replaces the empty start value instead of being joined to it; otherwise
        // the group's old corner would remain part of the bounds.
        content = IsEmptyRect(content) ? r : Union(content, r);
        return true;
    });
    return content;
}

// A control that is not a group gives 0, a group without inner groups 1, and a group holding a
// group 2. Anything deeper than the maximum is reported as the maximum plus one.
uint32_t ZVGroupNestingDepth(ZVControl *control)
{
    ZVGroup *group = ZVObjectAsGroup(control);
    if (group == nullptr)
        return 0;
    // Depth first without recursion: each level's position is the child it is at.
    ZVGroup *levels[kZVGroupMaximumDepth + 1];
    ZVControl *at[kZVGroupMaximumDepth + 1];
    uint32_t deepest = 1, depth = 1;
    levels[0] = group;
    at[0] = group->controls;
    while (depth > 0)
    {
        ZVGroup *level = levels[depth - 1];
        ZVControl *child = at[depth - 1];
        if (child == nullptr)
        {
            depth--;
            continue;
        }
        ZVControl *next = ZVDLListNext(child);
        // The position is moved on before going into the child, so coming back up continues with
        // the next sibling. The ring has no null end, so reaching the head again is turned into
        // null here.
        at[depth - 1] = next == level->controls ? nullptr : next;
        ZVGroup *inner = ZVObjectAsGroup(child);
        if (inner == nullptr)
            continue;
        // The check comes before the arrays are written, which bounds the writes to the levels
        // they have room for.
        if (depth == kZVGroupMaximumDepth)
            return kZVGroupMaximumDepth + 1;
        levels[depth] = inner;
        at[depth] = inner->controls;
        depth++;
        if (depth > deepest)
            deepest = depth;
    }
    return deepest;
}

bool ZVGroupCanHold(ZVObject *holder, ZVControl *control)
{
    // The control's own depth is added to the number of groups around it. A group of depth 2 put
    // into a group that lies in another group gives 2 + 2 = 4, which must not exceed the maximum.
    uint32_t depth = ZVGroupNestingDepth(control);
    for (ZVObject *up = holder; up != nullptr && up->gettype() == kZVObjectTypeGroup; up = up->owner)
        if (++depth > kZVGroupMaximumDepth)
            return false;
    return depth <= kZVGroupMaximumDepth;
}

// The ascent and the height of the group's font, measured on the empty text.
static int32_t FontAscent(ZVGroup *group) { return -ZVObjectMeasureText(group, ZVEmptyString).y; }
static int32_t FontHeight(ZVGroup *group) { return ZVObjectMeasureText(group, ZVEmptyString).height; }

// The area in which content shows: the rectangle less the name's ascent at the top, the bars at
// the bottom and right, and the border all round. {0, 0, 200, 100} with a border of 2 and a
// vertical bar of 20 leaves {2, 2, 176, 96}.
ZVRectangle ZVGroupGetViewRect(ZVGroup *group)
{
    int32_t x = group->rect.x, y = group->rect.y, w = group->rect.width, h = group->rect.height;
    if ((group->flags & kZVGroupFlagShowName) != 0)
    {
        int32_t ascent = FontAscent(group);
        y += ascent;
        h -= ascent;
    }
    if ((group->flags & kZVGroupFlagHScrollbar) != 0)
        h -= group->scrollbarwidth;
    if ((group->flags & kZVGroupFlagVScrollbar) != 0)
        w -= group->scrollbarwidth;
    int32_t border = Border(group);
    x += border;
    y += border;
    w -= 2 * border;
    h -= 2 * border;
    // The extents are unsigned, so a negative remainder in a very small group is cut to 0 instead
    // of turning into a huge number.
    return {int16_t(x), int16_t(y), uint16_t(w > 0 ? w : 0), uint16_t(h > 0 ? h : 0)};
}

// Closes a gap between the group's left or top edge and the start of the content. With the group
// at x 100 and the content at 112, the children and minrect move back by 12. Groups without a
// scrollbar, or with a bounding rectangle set, are left as they are.
void ZVGroupClampContent(ZVGroup *group)
{
    if (!HasScrollbar(group) || (group->flags & kZVGroupFlagBoundingRect) != 0)
        return;
    int32_t dx = group->minrect.x > group->rect.x ? group->minrect.x - group->rect.x : 0;
    int32_t dy = group->minrect.y > group->rect.y ? group->minrect.y - group->rect.y : 0;
    if (dx == 0 && dy == 0)
        return;
    MoveChildren(group, -dx, -dy);
    group->minrect.x = int16_t(group->minrect.x - dx);
    group->minrect.y = int16_t(group->minrect.y - dy);
}

// True means that the rectangle changed and its redraw has been arranged, here or by the owner. On
// false the caller has to redraw whatever it changed itself.
bool ZVGroupComputeRect(ZVGroup *group, bool for_script)
{
    ZVRectangle old = group->rect, old_content = group->minrect;
    int32_t border = Border(group);
    // With the flag set, minrect is taken as given and not derived from the children. Otherwise it
    // is their bounds with margins and border around them: {50, 60, 100, 40} with margins of 4 and
    // a border of 2 becomes {44, 54, 112, 52}.
    if ((group->flags & kZVGroupFlagBoundingRect) == 0)
    {
        ZVRectangle c = ZVGroupComputeContentRect(group);
        group->minrect = {int16_t(c.x - group->leftmargin - border), int16_t(c.y - group->topmargin - border),
                          uint16_t(c.width + group->leftmargin + group->rightmargin + 2 * border),
                          uint16_t(c.height + group->topmargin + group->bottommargin + 2 * border)};
    }
    // A locked or clipping group keeps its rectangle, and only its content and scrollbars are
    // adjusted. Any other group takes its size from the content.
    if ((group->flags & kZVObjectFlagLockLocation) != 0 || (group->groupflags & kZVGroupClipsToRect) != 0)
    {
        ZVGroupClampContent(group);
        if (for_script && (group->flags & kZVGroupFlagBoundingRect) != 0)
        {
            // Follow the pointer while a script drags a child beyond the view.
            ZVRectangle view = ZVGroupGetViewRect(group);
            // Each call scrolls by half the distance the pointer is beyond the view, so 30 pixels
            // outside scroll by 15. hscroll and vscroll still apply their limits.
            if (group->mx < view.x)
                group->hscroll((group->mx - view.x) / 2, true);
            else if (group->mx > view.x + int32_t(view.width))
                group->hscroll((group->mx - view.x - int32_t(view.width)) / 2, true);
            if (group->my < view.y)
                group->vscroll((group->my - view.y) / 2, true);
            else if (group->my > view.y + int32_t(view.height))
                group->vscroll((group->my - view.y - int32_t(view.height)) / 2, true);
        }
        group->resetscrollbars(false);
    }
    else
    {
        ZVRectangle r = group->minrect;
        if ((group->flags & kZVGroupFlagShowName) != 0)
        {
            // The name sits across the top border, so the border's width is not added a second
            // time: a font height of 16 with a border of 2 raises the top by 14.
            int32_t grow = FontHeight(group) - border;
            r.y = int16_t(r.y - grow);
            r.height = uint16_t(r.height + grow);
        }
        if ((group->flags & kZVGroupFlagHScrollbar) != 0)
            r.height = uint16_t(r.height + group->scrollbarwidth);
        if ((group->flags & kZVGroupFlagVScrollbar) != 0)
            r.width = uint16_t(r.width + group->scrollbarwidth);
        // A group that encloses all its content has nothing to scroll. The rectangle is stored
        // before setsbrects, which places the bars by it.
        group->scrollx = group->scrolly = 0;
        group->rect = r;
        group->setsbrects();
    }
    if (SameRect(old, group->rect))
    {
        // The frame is the same, but the thumbs show how large the content is, so a group with
        // scrollbars needs a redraw when minrect changed.
        if (HasScrollbar(group) && !SameRect(old_content, group->minrect))
            ZVObjectRedrawIfOpen(group);
        return false;
    }
    // The owner group takes the change over in its turn.
    if (for_script)
        group->state |= kZVGroupStateForScript;
    // If the owner group changed its rectangle too, its redraw covers this one. Otherwise both the
    // old and the new area of this group are redrawn.
    bool taken = IsGroup(group->owner) && ZVGroupComputeRect(static_cast<ZVGroup *>(group->owner), for_script);
    group->state &= ~uint32_t(kZVGroupStateForScript);
    if (!taken)
        ZVControlRedrawWithOldRect(group, old);
    return true;
}

// What the object layer calls when a child's rectangle changed.
bool ZVGroupRecomputeForChild(ZVGroup *given, bool dragging)
{
    ZVGroup *group = AsGroup(reinterpret_cast<ZVObject *>(given));
    // While updates are locked, changes of children do not refit the group. Whoever sets that lock
    // has to have the rectangle computed once it is lifted.
    if (group == nullptr || (group->groupflags & kZVGroupLockUpdates) != 0)
        return false;
    return ZVGroupComputeRect(group, dragging);
}

bool ZVGroup::recomputerect(bool dragging) { return ZVGroupRecomputeForChild(this, dragging); }

// ---- Scrolling ------------------------------------------------------------------------------------------

namespace
{
// One axis of a scroll: the offset, the view and content extents, whether a scrollbar clamps it.
bool ScrollBy(ZVGroup *group, bool horizontal, int32_t delta, bool redraw)
{
    int32_t &offset = horizontal ? group->scrollx : group->scrolly;
    ZVRectangle view = ZVGroupGetViewRect(group);
    int32_t view_extent = horizontal ? view.width : view.height;
    int32_t content_extent = horizontal ? group->minrect.width : group->minrect.height;
    bool has_bar = (group->flags & (horizontal ? kZVGroupFlagHScrollbar : kZVGroupFlagVScrollbar)) != 0;
    bool unbounded = (group->flags & (horizontal ? kZVGroupFlagUnboundedHScroll : kZVGroupFlagUnboundedVScroll)) != 0;
    int32_t old = offset, next = offset + delta;
    // Only a group without a bar on this axis and with the unbounded flag may scroll past its
    // content. Otherwise the offset is kept from 0 to content less view: content 500, view 200,
    // offset 280 and a delta of 50 give 330, cut to 300.
    if (has_bar || !unbounded)
    {
        if (next < 0 || content_extent < view_extent)
            next = 0;
        else if (next > content_extent - view_extent)
            next = content_extent - view_extent;
    }
    // A scroll already at its limit ends here, so it moves nothing and sends no message.
    if (next == old)
        return true;
    offset = next;
    // The children move against the scroll: from 280 to 300 the shift is -20, and the content goes
    // left or up by 20.
    int32_t shift = old - next;
    int32_t dx = horizontal ? shift : 0, dy = horizontal ? 0 : shift;
    // A group with a scrolling layer moves its tiles: only what comes into view is drawn.
    bool layered = group->opened > 0 && ZVControlLayerScrollContent(group, dx, dy);
    MoveChildren(group, dx, dy, !layered);
    if (horizontal)
        group->minrect.x = int16_t(group->minrect.x + shift);
    else
        group->minrect.y = int16_t(group->minrect.y + shift);
    // applyrect relies on this test: it sets opened to 0 so that its temporary scrolls neither
    // redraw the group nor send messages.
    if (group->opened > 0)
    {
        if (layered)
            ZVControlLayerRedrawEffective(group);
        else if (redraw)
            ZVObjectRedrawIfOpen(group);
        const double numbers[1] = {double(next)};
        ZVStackSendMessageWithNumbers(group, "scrollbarDrag", numbers, 1);
    }
    return true;
}
} // namespace

bool ZVGroup::hscroll(int32_t delta, bool redraw) { return ScrollBy(this, true, delta, redraw); }
bool ZVGroup::vscroll(int32_t delta, bool redraw) { return ScrollBy(this, false, delta, redraw); }

// The places follow rect, border, name and scrollbarwidth, so this has to run after any of them
// changes. An axis without its flag gets an empty rectangle.
void ZVGroup::setsbrects()
{
    int32_t border = Border(this);
    int32_t x = rect.x + border, y = rect.y + border;
    int32_t w = int32_t(rect.width) - 2 * border, h = int32_t(rect.height) - 2 * border;
    if ((flags & kZVGroupFlagShowName) != 0)
    {
        int32_t half = FontHeight(this) / 2;
        y += half;
        h -= half;
    }
    bool both = (flags & kZVGroupFlagHScrollbar) != 0 && (flags & kZVGroupFlagVScrollbar) != 0;
    int32_t sw = scrollbarwidth;
    hscrollbarrect = vscrollbarrect = {0, 0, 0, 0};
    // With both bars each is cut short to leave the corner, overlapping the other by one pixel. In
    // a 200 by 100 group with bars of 20, the horizontal one is {0, 80, 181, 20} and the vertical
    // one {180, 0, 20, 81}.
    if ((flags & kZVGroupFlagHScrollbar) != 0)
        hscrollbarrect = {int16_t(x), int16_t(y + h - sw), uint16_t(both ? w - sw + 1 : w), uint16_t(sw)};
    if ((flags & kZVGroupFlagVScrollbar) != 0)
        vscrollbarrect = {int16_t(x + w - sw), int16_t(y), uint16_t(sw), uint16_t(both ? h - sw + 1 : h)};
    if (hscrollbar != nullptr)
        hscrollbar->rect = hscrollbarrect;
    if (vscrollbar != nullptr)
        vscrollbar->rect = vscrollbarrect;
    // New places mean a new view size, so the offsets and the thumbs are brought up to date at the
    // end.
    resetscrollbars(false);
}

// The scroll offsets follow where the content lies against the view.
// The thumbs show the view over the content: each spans the view from the scroll offset, and
// the bar ends where the content does (or a view further on).
void ZVGroup::resetscrollbars(bool thumb_only)
{
    if (!HasScrollbar(this) && IsEmptyRect(minrect))
        return;
    ZVRectangle view = ZVGroupGetViewRect(this);
    int32_t border = Border(this);
    // The border is added back to the view because minrect includes it too. With the group at x
    // 100, a border of 2 and minrect.x at 60, vx is 100 and the offset 40, not 42.
    int32_t vx = view.x - border, vy = view.y - border;
    int32_t vw = int32_t(view.width) + 2 * border, vh = int32_t(view.height) + 2 * border;
    // The offsets are taken from the geometry and overwrite what was stored. Content that starts
    // after the view's edge gives 0.
    scrollx = vx - minrect.x > 0 ? vx - minrect.x : 0;
    scrolly = vy - minrect.y > 0 ? vy - minrect.y : 0;
    // The step of one line is the text height, or 8 when that is 0.
    int32_t line = textheight != 0 ? textheight : 8;
    auto reset = [&](ZVControl *bar, int32_t scroll, int32_t size, int32_t beyond) {
        if (bar == nullptr)
            return;
        if (thumb_only)
            bar->setthumbpos(scroll);
        else
            bar->configurescrollbar(scroll, size, line, scroll + std::max(size, beyond));
    };
    // For an offset of 40 and content from 60 to 560 seen from 100, 460 lie beyond the view's
    // start, so the bar ends at 40 + 460 = 500, the content's full width.
    reset(hscrollbar, scrollx, vw, int32_t(minrect.x) + int32_t(minrect.width) - vx);
    reset(vscrollbar, scrolly, vh, int32_t(minrect.y) + int32_t(minrect.height) - vy);
}

// ---- Hit tests and pointer routing -------------------------------------------------------------------

static bool Hidden(ZVObject *object) { return (object->flags & kZVObjectFlagVisible) == 0 && !ZVShowInvisibles; }

bool ZVGroup::maskrecthit(const ZVRectangle &r)
{
    if (Hidden(this) || !Meets(r, rect))
        return false;
    // The bars are tested before the children and count as part of the group, even though they are
    // not in the ring.
    if ((hscrollbar != nullptr || (flags & kZVGroupFlagHScrollbar) != 0) && Meets(r, hscrollbarrect))
        return true;
    if ((vscrollbar != nullptr || (flags & kZVGroupFlagVScrollbar) != 0) && Meets(r, vscrollbarrect))
        return true;
    // An empty group has no child that could be hit, so under the other tools its whole rectangle
    // counts and it can still be picked. Under the browse tool it is not there.
    if (controls == nullptr)
        return ZVTool != kZVToolBrowse;
    bool hit = false;
    EachChildFromTop(this, [&](ZVControl *child) {
        hit = child->maskrecthit(r);
        return !hit;
    });
    return hit;
}

// Answers the innermost control at the point, topmost layer first. The group's own rectangle is
// tested first, so a child scrolled out of it cannot be hit. An opaque group answers for the gaps
// between its children; one that is not lets the point through.
ZVControl *ZVGroup::hittest(int16_t x, int16_t y)
{
    if (Hidden(this) || ((flags & kZVObjectFlagDisabled) != 0 && ZVTool == kZVToolBrowse) ||
        !Contains(rect, x, y))
        return nullptr;
    ZVControl *found = nullptr;
    EachChildFromTop(this, [&](ZVControl *child) {
        found = child->hittest(x, y);
        return found == nullptr;
    });
    if (found == nullptr && (flags & kZVObjectFlagOpaque) != 0)
        found = this;
    return found;
}

bool ZVGroup::mousemove(int16_t x, int16_t y)
{
    if (Hidden(this) || ((flags & kZVObjectFlagDisabled) != 0 && ZVTool == kZVToolBrowse))
        return false;
    // The position is stored even if no child takes the move, because the radio rule and the
    // scrolling in ZVGroupComputeRect read it.
    mx = x;
    my = y;
    // While a button is held, the pressed child goes on getting the moves, even outside the group.
    // Once it declines one, the grab ends and the move is routed like any other.
    if (mgrabbed != 0 && mfocused != nullptr && mfocused->mousemove(x, y))
        return true;
    mgrabbed = 0;
    if (!Contains(rect, x, y))
    {
        if (mfocused != nullptr)
        {
            mfocused->mouseleave();
            mfocused = nullptr;
        }
        return false;
    }
    ZVControl *claimer = nullptr;
    EachChildFromTop(this, [&](ZVControl *child) {
        if (child->mousemove(x, y))
        {
            claimer = child;
            return false;
        }
        // The child that had the pointer has declined this move, so it is told of the leaving at
        // once. If a higher child claims the move before the walk gets this far, the code after
        // the walk does it.
        if (child == mfocused)
        {
            mfocused->mouseleave();
            mfocused = nullptr;
        }
        return true;
    });
    if (claimer == nullptr)
        return (state & kZVControlStateSelected) != 0;
    if (claimer != mfocused)
    {
        if (mfocused != nullptr)
            mfocused->mouseleave();
        mfocused = claimer;
    }
    return true;
}

void ZVGroup::mouseleave()
{
    mgrabbed = 0;
    ZVControl *child = mfocused;
    // The reference is cleared before the child is told, so anything its handling sets off finds
    // the group already without a child under the pointer. The child's grab bit is removed first
    // as well.
    mfocused = nullptr;
    if (child != nullptr)
    {
        child->state &= ~uint32_t(kZVControlStateGrabbed);
        child->mouseleave();
    }
    else
        ZVControl::mouseleave();
    state &= ~uint32_t(kZVControlStatePressed | kZVControlStateHScrollbarPressed | kZVControlStateVScrollbarPressed);
}

bool ZVGroup::mousedown(uint16_t button)
{
    if (mfocused == nullptr)
        return false;
    // The pressed state and the grab are in place before the child handles the press, and are
    // taken back if it declines. dragstart does nothing unless the grab is set.
    state |= kZVControlStatePressed;
    mgrabbed = 1;
    if (!mfocused->mousedown(button))
    {
        state &= ~uint32_t(kZVControlStatePressed);
        mgrabbed = 0;
        return false;
    }
    return true;
}

// The click goes to the child under the pointer, with the radio rule before and after it.
bool ZVGroup::mouseup(uint16_t button, bool released)
{
    state &= ~uint32_t(kZVControlStatePressed);
    // The child is kept in a local variable, as mfocused may be changed by what the release sets
    // off.
    ZVControl *child = mfocused;
    if (child == nullptr)
        return false;
    // While this is set, MoveFocus gives the focus straight to the clicked child instead of
    // walking from the start of the ring. It is cleared on both outcomes, so later focus moves
    // walk normally again.
    newkfocused = child;
    bool browse = ZVTool != kZVToolPointer;
    // At this point the child still counts as pressed, so with the pointer on it the other buttons
    // are cleared before its own handling of the release. The second call covers a button whose
    // hilite was set only by that handling.
    if (browse)
        ZVGroupUpdateRadioButtons(this, nullptr, child);
    mgrabbed = 0;
    bool handled = child->mouseup(button, released);
    newkfocused = nullptr;
    if (!handled)
        return false;
    if (browse)
        ZVGroupUpdateRadioButtons(this, nullptr, child);
    return true;
}

bool ZVGroup::doubledown(uint16_t button)
{
    if (mfocused == nullptr)
        return ZVControl::doubledown(button);
    state |= kZVControlStatePressed;
    mgrabbed = 1;
    if (mfocused->doubledown(button))
        return true;
    state &= ~uint32_t(kZVControlStatePressed);
    mgrabbed = 0;
    return false;
}

bool ZVGroup::doubleup(uint16_t button)
{
    if (mfocused == nullptr)
        return ZVControl::doubleup(button);
    state &= ~uint32_t(kZVControlStatePressed);
    mgrabbed = 0;
    return mfocused->doubleup(button);
}

// A drag starts from the child the button went down on, else from the group itself.
void ZVGroup::dragstart()
{
    // Without a grab from an accepted press there is nothing to drag, and a press on one of the
    // scrollbars scrolls instead.
    if (mgrabbed == 0 || (state & (kZVControlStateHScrollbarPressed | kZVControlStateVScrollbarPressed)) != 0 ||
        ZVTool != kZVToolBrowse)
        return;
    if (mfocused != nullptr)
        mfocused->dragstart();
    else
        ZVControl::dragstart();
}

// Keys go to the focused child; with tab-group behaviour the arrows move the focus among the
// children (wrapping round) and Tab leaves the group.
bool ZVGroup::keydown(ZVStringRef text, uint32_t key)
{
    // With no focused child, the one that last had the focus gets the key; if there is none
    // either, the key is not handled.
    ZVControl *child = kfocused != nullptr ? kfocused : oldkfocused;
    if (child == nullptr)
        return false;
    if ((flags & kZVGroupFlagTabGroupBehavior) != 0)
    {
        if (key == 0xFF09)
        {
            // Tab leaves the group as a whole, backwards with Shift.
            ZVCard *card = CurrentCardOf(this);
            if (card != nullptr)
            {
                // The card moves the focus on from this group. The group does not take it back,
                // because MoveFocus refuses while the focus is inside a group with this behaviour.
                if ((ZVDisplayQueryModifiers() & 1) != 0)
                    card->focusprevious(false);
                else
                    card->focusnext(false);
            }
            return true;
        }
        bool forward = key == 0xFF53 || key == 0xFF54;
        bool backward = key == 0xFF51 || key == 0xFF52;
        if (forward || backward)
        {
            // The bit has to be off for the move, since MoveFocus refuses with it set. Its absence
            // also makes a walk that reaches the end return without taking the focus from the
            // child, and the second call then starts from the other end, which gives the wrapping.
            state &= ~uint32_t(kZVGroupStateFocusInside);
            bool moved = forward ? focusnext(false) || focusnext(true) : focusprevious(false) || focusprevious(true);
            (void)moved;
            state |= kZVGroupStateFocusInside;
            return true;
        }
    }
    newkfocused = child;
    bool handled = child->keydown(text, key);
    // A key can choose a radio button as a click does, so the rule is applied once the key has
    // been handled.
    if (handled)
        ZVGroupUpdateRadioButtons(this, nullptr, child);
    newkfocused = nullptr;
    return handled;
}

// ---- Focus ----------------------------------------------------------------------------------------------

namespace
{

// The walk of focus next (forward) or focus previous (backward) through the children.
bool MoveFocus(ZVGroup *group, bool forward, bool from_end)
{
    // With tab-group behaviour a group that has the focus is a single stop: refusing here lets the
    // card go on to the next control.
    if ((group->state & kZVGroupStateFocusInside) != 0 && (group->flags & kZVGroupFlagTabGroupBehavior) != 0)
        return false;
    if ((group->flags & kZVObjectFlagTraversalOn) == 0 || Hidden(group))
        return false;
    if (group->newkfocused != nullptr)
    {
        // A click or key has already named the child, so it is taken without a walk and without a
        // focusin call from here.
        group->kfocused = group->newkfocused;
        return true;
    }
    if (group->controls == nullptr)
        return false;
    ZVControl *last = ZVDLListPrev(group->controls);
    // The walk starts at the focused child, not after it, because that child may be a group with
    // further stops inside.
    ZVControl *start = from_end || group->kfocused == nullptr ? (forward ? group->controls : last) : group->kfocused;
    ZVControl *child = start;
    for (;;)
    {
        // The focused child continues its own walk; the others are entered from their end.
        bool inside = child == group->kfocused && !from_end;
        if (forward ? child->focusnext(!inside) : child->focusprevious(!inside))
        {
            if (group->kfocused == nullptr)
            {
                // The group itself is being entered: the card's focus in follows.
                group->oldkfocused = child;
                return true;
            }
            if (child != group->kfocused)
            {
                ZVControl *previous = group->kfocused;
                // The field is cleared before focusout runs, so a focus set by a handler in the
                // meantime can be seen. If there is one it stands, and the child found by the walk
                // does not take it over.
                group->kfocused = nullptr;
                previous->focusout();
                if (group->kfocused == nullptr)
                {
                    group->kfocused = child;
                    child->focusin();
                }
            }
            group->state |= kZVGroupStateFocusInside;
            return true;
        }
        // The walk ends at the last child in its direction and does not wrap.
        if (child == (forward ? last : group->controls))
            break;
        child = forward ? ZVDLListNext(child) : ZVDLListPrev(child);
    }
    if ((group->state & kZVGroupStateFocusInside) == 0 || group->kfocused == nullptr)
        return false;
    // Nothing after the focused child: it gives the focus up, and unless something else took
    // it the group lets the card move on.
    ZVControl *previous = group->kfocused;
    group->kfocused = nullptr;
    previous->focusout();
    if (group->kfocused != nullptr)
        return true;
    // The child is put back after its focusout, so that the group's own focusout still finds it
    // and remembers it in oldkfocused.
    group->kfocused = previous;
    return false;
}
} // namespace

void ZVGroup::focusin()
{
    // A group that already has the focus inside ignores the call, so its child is not told a
    // second time.
    if ((state & kZVGroupStateFocusInside) != 0)
        return;
    if (oldkfocused != nullptr)
    {
        // The child that had the focus last gets it back. The field and the state bit are set
        // before its focusin, so anything that runs during it sees the focus already in place.
        kfocused = oldkfocused;
        state |= kZVGroupStateFocusInside;
        kfocused->focusin();
        return;
    }
    // Nothing inside can take the focus, so the card is asked to move on. On success MoveFocus has
    // left its candidate in oldkfocused, and the repeated call takes the branch above.
    if (!focusnext(true))
    {
        ZVCard *card = CurrentCardOf(this);
        if (card != nullptr)
            card->focusnext(false);
    }
    else if (kfocused == nullptr && oldkfocused != nullptr)
        focusin();
}

bool ZVGroup::focusnext(bool top) { return MoveFocus(this, true, top); }
bool ZVGroup::focusprevious(bool bottom) { return MoveFocus(this, false, bottom); }

void ZVGroup::focusout()
{
    // The field is cleared before the child is told. If that puts the focus back into the group,
    // the group keeps its state; otherwise it drops it and remembers the child for the next
    // focusin.
    ZVControl *previous = kfocused;
    kfocused = nullptr;
    if (previous != nullptr)
        previous->focusout();
    if (kfocused == nullptr)
    {
        state &= ~uint32_t(kZVGroupStateFocusInside);
        if (previous != nullptr)
            oldkfocused = previous;
    }
}

// ---- Moving and resizing ------------------------------------------------------------------------------

// A move of the whole group carries the children along; a resize (or a move of only the left
// and top edges) leaves them where they are and the scroll follows the edge, so that it keeps
// saying how far the content starts before the view.
void ZVGroup::applyrect(const ZVRectangle &r)
{
    ZVRectangle old = rect;
    if (controls == nullptr)
    {
        ZVControl::applyrect(r);
        return;
    }
    // Unchanged right and bottom edges mean that only the left or top edge was dragged, which is a
    // resize and leaves the children in place.
    bool same_far_edges = r.x + int32_t(r.width) == old.x + int32_t(old.width) &&
                          r.y + int32_t(r.height) == old.y + int32_t(old.height);
    if ((state & kZVControlStateSizing) != 0 || same_far_edges)
    {
        if (HasScrollbar(this))
        {
            // The left edge going from 100 to 110 hides 10 more pixels, so the offset grows by 10
            // while the content stays where it is.
            scrollx += r.x - old.x;
            scrolly += r.y - old.y;
        }
        ZVControl::applyrect(r);
        setsbrects();
        ZVGroupClampContent(this);
    }
    else
    {
        int32_t saved_x = scrollx, saved_y = scrolly;
        uint32_t saved_open = opened;
        // The order matters: the content is unscrolled, moved with the group, and scrolled again
        // only after the new rectangle is set, so the old offset is checked against the new view
        // size.
        opened = 0; // no redraw and no messages while the content is put back and forth
        hscroll(-scrollx, false);
        vscroll(-scrolly, false);
        int32_t dx = r.x - old.x, dy = r.y - old.y;
        MoveChildren(this, dx, dy);
        minrect.x = int16_t(minrect.x + dx);
        minrect.y = int16_t(minrect.y + dy);
        ZVControl::applyrect(r);
        setsbrects();
        hscroll(saved_x, false);
        vscroll(saved_y, false);
        // The open count has to be back before resizeControl is sent below, so that its handler
        // finds the group open.
        opened = saved_open;
    }
    if ((r.width != old.width || r.height != old.height) && (state & kZVGroupStateResizing) == 0)
    {
        // The state bit keeps a resizeControl handler that resizes the group again from setting
        // off another message.
        state |= kZVGroupStateResizing;
        ZVObjectMessageIfHandled(this, kZVHandledResizeControl, ZVNameLookupCString("resizeControl"));
        state &= ~uint32_t(kZVGroupStateResizing);
    }
}

// ---- Setters the group takes over ---------------------------------------------------------------------

// After a change of what its frame needs, the group fits its children again.
static bool RecomputeAfter(ZVGroup *group, bool set)
{
    // A setter that failed changed nothing, so the group is refitted only after a successful one.
    if (set && ZVGroupComputeRect(group, false))
        ZVObjectRedrawIfOpen(group);
    return set;
}

bool ZVGroup::settextheight(ZVExecContext &ctxt, ZVValueRef value)
{
    bool set = ZVControl::settextheight(ctxt, value);
    // The text height is the line step of the scrollbars, so they are configured again; the
    // children's bounds do not depend on it here.
    resetscrollbars(false);
    return set;
}
bool ZVGroup::settextsize(ZVExecContext &ctxt, ZVValueRef value)
{
    return RecomputeAfter(this, ZVControl::settextsize(ctxt, value));
}
bool ZVGroup::setshowborder(ZVExecContext &ctxt, ZVValueRef value)
{
    return RecomputeAfter(this, ZVControl::setshowborder(ctxt, value));
}
bool ZVGroup::setborderwidth(ZVExecContext &ctxt, ZVValueRef value)
{
    return RecomputeAfter(this, ZVControl::setborderwidth(ctxt, value));
}

// The children and the scrollbars follow a change of the group's disabled state.
static void DisabledChanged(ZVGroup *group, uint32_t before, ZVExecContext &ctxt, ZVValueRef value, bool enabled)
{
    // The caller passes the bit as it was before its base setter ran. If it is the same now, the
    // children are left alone, so one that was disabled on its own is not overwritten.
    if ((group->flags & kZVObjectFlagDisabled) == before)
        return;
    EachChild(group, [&](ZVControl *child) {
        // The value is handed on as the script gave it, so it has to go to the setter it was meant
        // for: true enables through one and disables through the other.
        if (enabled)
            child->setenabled(ctxt, value);
        else
            child->setdisabled(ctxt, value);
        ZVObjectRedrawIfOpen(child);
        return true;
    });
    const uint32_t kept = kZVObjectFlagThreeD | kZVObjectFlagOpaque | kZVObjectFlagDisabled;
    // The bars are not in the ring, so they copy the three bits that they share with the group's
    // look directly.
    for (ZVControl *bar : {group->hscrollbar, group->vscrollbar})
        if (bar != nullptr)
            bar->flags = (bar->flags & ~kept) | (group->flags & kept);
    ZVObjectRedrawIfOpen(group);
}

bool ZVGroup::setenabled(ZVExecContext &ctxt, ZVValueRef value)
{
    uint32_t before = flags & kZVObjectFlagDisabled;
    bool set = ZVControl::setenabled(ctxt, value);
    if (set)
        DisabledChanged(this, before, ctxt, value, true);
    return set;
}

bool ZVGroup::setdisabled(ZVExecContext &ctxt, ZVValueRef value)
{
    uint32_t before = flags & kZVObjectFlagDisabled;
    bool set = ZVControl::setdisabled(ctxt, value);
    if (set)
        DisabledChanged(this, before, ctxt, value, false);
    return set;
}

// The margins flag says whether the record carries margins; the children are fitted again.
static void MarginsChanged(ZVGroup *group)
{
    // The flag is cleared only when all four margins are 4; a single different one sets it.
    bool plain = group->leftmargin == kDefaultMargin && group->rightmargin == kDefaultMargin &&
                 group->topmargin == kDefaultMargin && group->bottommargin == kDefaultMargin;
    group->flags = plain ? group->flags & ~kZVGroupFlagMargins : group->flags | kZVGroupFlagMargins;
    bool changed = ZVGroupComputeRect(group, false);
    group->resetscrollbars(false);
    if (changed)
        ZVObjectRedrawIfOpen(group);
}
void ZVGroup::setleftmargin(int16_t margin)
{
    ZVControl::setleftmargin(margin);
    MarginsChanged(this);
}
void ZVGroup::setrightmargin(int16_t margin)
{
    ZVControl::setrightmargin(margin);
    MarginsChanged(this);
}
void ZVGroup::settopmargin(int16_t margin)
{
    ZVControl::settopmargin(margin);
    MarginsChanged(this);
}
void ZVGroup::setbottommargin(int16_t margin)
{
    ZVControl::setbottommargin(margin);
    MarginsChanged(this);
}
void ZVGroup::setmargins(const ZVMargins &margins)
{
    ZVControl::setmargins(margins);
    MarginsChanged(this);
}

// ---- Start-up ------------------------------------------------------------------------------------------

namespace
{
ZVObject *NewGroup() { return new ZVGroup(); }
ZVObject *CopyGroup(ZVObject *source)
{
    // The source is checked to be a group, and anything else gives null. The copy is made without
    // keep_ids.
    ZVGroup *group = ZVObjectAsGroup(source);
    return group != nullptr ? new ZVGroup(*group, false) : nullptr;
}
} // namespace

void ZVGroupRegisterPropertyTable();

// Has to run before groups are made or copied through the stack's registered constructors, and
// before their properties are looked up in the table.
void ZVGroupsInitialize()
{
    ZVStackRegisterChildConstructor(5, NewGroup);
    ZVStackRegisterChildCopier(kZVObjectTypeGroup, CopyGroup);
    ZVGroupRegisterPropertyTable();
}
