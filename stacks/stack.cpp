// The stack object: construction and copy, destruction, the rings of cards, controls, clips and
// substacks, ids and the id cache, open and close, focus, the events passed to the current card,
// the message path of a stack, delete and paste. The stack and card records are in
// stack_record.cpp and card_record.cpp; the services the lower layers call through are filled in
// stack_services.cpp.
#include "stacks/stack.h"
#include "stacks/object_references.h"
#include "stacks/stack_view.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "stacks/audio_clip.h"
#include "stacks/stack_window.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/system.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object_script.h"
#include "system/system_interface.h"
#include "objects/parent_scripts.h"
#include "objects/selection.h"
#include "platform/thread.h"
#include "script/conversions.h"
#include "script/handler_call.h"
#include "script/parameter.h"
#include "script/support.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "stacks/background_editing.h"
#include "stacks/card.h"
#include "stacks/card_ring.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"
#include "objects/stack_object_services.h"

// The stack that ZVDefaultStack falls back to when the default stack goes; ZVStackForgetPointers
// moves it to the top stack, or to null, when it goes itself.
ZVStack *ZVStaticDefaultStack = nullptr;
ZVStack *ZVActiveStack = nullptr;
// Where the last mouse button went down: mousedown fills in the stack and the position and clears
// the field before the card sees the event, so the card's handling can set the field for this
// click.
ZVStack *ZVClickStack = nullptr;
int16_t ZVClickX = 0;
int16_t ZVClickY = 0;
ZVObject *ZVClickField = nullptr;

// ---- Messages -----------------------------------------------------------------------------------

// The stack's notifications make the receiver the target and its stack the default stack while
// they run, as the engine's notifications do.
ZVExecStatus ZVStackSendMessage(ZVObject *target, const char *message)
{
    // Callers pass curcard unchecked, so a stack without a current card gets "not handled" here
    // rather than a null target further down.
    if (target == nullptr)
        return kZVExecStatusNotHandled;
    return ZVObjectSend(target, ZVNameLookupCString(message), nullptr, true, false, false);
}

// Builds a linked chain of one parameter for each number, in array order, sends the message with
// it and frees the chain afterwards whatever the status was. The numbers are copied into the
// parameters, so the caller's array is not kept.
ZVExecStatus ZVStackSendMessageWithNumbers(ZVObject *target, const char *message, const double *numbers,
                                           uint32_t count)
{
    if (target == nullptr)
        return kZVExecStatusNotHandled;
    ZVParameter *first = nullptr;
    ZVParameter *last = nullptr;
    for (uint32_t i = 0; i < count; i++)
    {
        ZVParameter *parameter = nullptr;
        // A parameter that cannot be made ends the send: the part of the chain built so far is
        // freed and the message is not sent.
        if (!ZVParameterCreate(parameter))
        {
            ZVParameterDeleteChain(first);
            return kZVExecStatusError;
        }
        ZVParameterSetNumber(parameter, numbers[i]);
        // The first parameter becomes the head of the chain; later ones are hung on the tail,
        // which keeps the order without walking the chain.
        if (last == nullptr)
            first = parameter;
        else
            last->next = parameter;
        last = parameter;
    }
    ZVExecStatus status = ZVObjectSend(target, ZVNameLookupCString(message), first, true, false, false);
    ZVParameterDeleteChain(first);
    return status;
}

// ---- Construction ---------------------------------------------------------------------------------

ZVStack::ZVStack()
{
    // The starting value of the stack's id. setid refuses a value below the current one, so the id
    // of a new stack can only be raised from here.
    id = 1001;
    flags |= kZVObjectFlagVisible | kZVObjectFlagOpaque | kZVStackFlagResizable | kZVStackFlagDecorations;
    rect = {0, 0, 256, 256};
    // The text fields start as retained empty values rather than null, so readers can use them
    // directly and destroy can release them like any other value. The title is the exception: null
    // means there is none.
    label = ZVValueRetain(ZVEmptyString);
    title = nullptr;
    externals = ZVValueRetain(ZVEmptyString);
    filename = ZVValueRetain(ZVEmptyString);
    menubar = ZVValueRetain(ZVEmptyName);
    // A failed creation leaves lock null, and destroy tests for that before it deletes the mutex.
    if (!ZVPlatformMutexCreate(lock))
        lock = nullptr;
}

namespace
{
// The names of stacks copied in the same second: the second and how many were named in it.
time_t s_copy_second = 0;
// The first copy in a second sets this to 1 and gets no suffix. In second 5000 the names run
// "Stack 5000", "Stack 5000.2", "Stack 5000.3".
uint32_t s_copy_count = 0;

// Copies a ring node by node and returns the head of the new ring, in the same order. The ring is
// circular, so the walk ends when it is back at the source head. An empty ring gives null, and a
// node whose clone fails is left out while the rest are still copied.
template <typename T> T *CloneRing(T *source, ZVStack *owner, T *(*clone)(T *))
{
    T *head = nullptr;
    if (source == nullptr)
        return nullptr;
    T *node = source;
    do
    {
        T *copy = clone(node);
        if (copy != nullptr)
        {
            // The clone is given the new stack as its owner before it is linked, so it does not go
            // on pointing to the source stack.
            copy->owner = owner;
            ZVDLListAppendTo(copy, head);
        }
        node = ZVDLListNext(node);
    } while (node != source);
    return head;
}

// The copy keeps the id of its source card, so a card has the same id in both stacks.
ZVCard *CloneCard(ZVCard *card)
{
    ZVCard *copy = new ZVCard(*card);
    copy->id = card->id;
    return copy;
}

// A control's clone is its class's copy; controls outside this layer come through the child
// constructors of their tags when they register a copy.
ZVObject *CloneControl(ZVObject *control) { return ZVStackCloneChild(control); }
} // namespace

// Copies the stack's own settings and its cards, controls and clips. Substacks, the window and the
// file name are not taken over: the copy starts closed, with an empty filename. Texts are shared
// by taking a reference, while arrays and records are allocated anew because destroy frees them
// for each stack.
ZVStack::ZVStack(const ZVStack &source) : ZVObject(source)
{
    // A copy is named for the second it was made in, with a counter within that second.
    time_t now = time(nullptr);
    char text[64];
    if (now == s_copy_second)
    {
        s_copy_count++;
        snprintf(text, sizeof(text), "Stack %ld.%u", long(now), s_copy_count);
    }
    else
    {
        s_copy_second = now;
        s_copy_count = 1;
        snprintf(text, sizeof(text), "Stack %ld", long(now));
    }
    ZVObjectSetNameFromCString(this, text);
    id = source.id;
    label = ZVValueRetain(source.label != nullptr ? source.label : ZVEmptyString);
    title = nullptr;
    minwidth = source.minwidth;
    minheight = source.minheight;
    maxwidth = source.maxwidth;
    maxheight = source.maxheight;
    decorations = source.decorations;
    windowshapeid = source.windowshapeid;
    iconid = source.iconid;
    oldblendlevel = source.oldblendlevel;
    // The count is set only once the array exists, since destroy uses it to walk the array. If the
    // allocation fails the copy is still made, without its stack files.
    if (source.nstackfiles > 0 && ZVMemoryNewArray(source.nstackfiles, stackfiles))
    {
        nstackfiles = source.nstackfiles;
        for (uint32_t i = 0; i < nstackfiles; i++)
        {
            stackfiles[i].name = ZVValueRetain(source.stackfiles[i].name);
            stackfiles[i].file = ZVValueRetain(source.stackfiles[i].file);
        }
    }
    // The struct assignment copies the three name pointers without taking references. Each one
    // that is set is retained after it, because both stacks release their names in destroy.
    if (source.linkatts != nullptr && ZVMemoryNew(linkatts))
    {
        *linkatts = *source.linkatts;
        if (linkatts->colorname != nullptr)
            ZVValueRetain(linkatts->colorname);
        if (linkatts->hilitecolorname != nullptr)
            ZVValueRetain(linkatts->hilitecolorname);
        if (linkatts->visitedcolorname != nullptr)
            ZVValueRetain(linkatts->visitedcolorname);
    }
    externals = ZVValueRetain(source.externals != nullptr ? source.externals : ZVEmptyString);
    filename = ZVValueRetain(ZVEmptyString);
    menubar = ZVValueRetain(source.menubar != nullptr ? source.menubar : ZVEmptyName);
    // Of the source's bits only the script-only one is carried over; the others start cleared in
    // the copy.
    stackbits = source.stackbits & kZVStackByteScriptOnly;
    relayoutpending = source.relayoutpending;
    copiedbyte = source.copiedbyte;
    cursorhold = source.cursorhold;
    if (!ZVPlatformMutexCreate(lock))
        lock = nullptr;

    ZVStack *self = this;
    // The copy opens on its first card, whichever card was current in the source. Ring heads here
    // belong to the copy and share no nodes with the source.
    cards = CloneRing<ZVCard>(source.cards, self, CloneCard);
    curcard = cards;
    controls = CloneRing<ZVObject>(source.controls, self, CloneControl);
    aclips = CloneRing<ZVObject>(source.aclips, self, CloneControl);
    vclips = CloneRing<ZVObject>(source.vclips, self, CloneControl);
    // The scrolled-off part is added back to the height, since the copy does not start scrolled. A
    // height of 300 with a vscroll of 40 gives 340. The sum is taken in 32 bits and capped at
    // 65535, so 65530 plus 10 does not wrap round to 4. A negative vscroll counts as 0.
    uint32_t height = uint32_t(rect.height) + uint32_t(source.vscroll > 0 ? source.vscroll : 0);
    rect.height = uint16_t(height > 65535 ? 65535 : height);
}

ZVStack::~ZVStack()
{
    // destroy may already have been called directly; the flag keeps the teardown from running
    // twice.
    if (!destroyed)
        ZVStack::destroy();
}

namespace
{
// Each node is unlinked before it is deleted, so the ring is whole and the head is valid whenever
// the deletion of a node looks at it. The head is null at the end.
template <typename T> void DeleteRing(T *&x_head)
{
    while (x_head != nullptr)
    {
        T *node = x_head;
        ZVDLListRemove(node, x_head);
        ZVObjectDelete(node);
    }
}
} // namespace

// Tears the stack down in an order that matters: it is closed first, while its cards and window
// still exist, then substacks, window, controls, clips and cards go, then the pointers to the
// stack held elsewhere, and last its own memory. Pointers are set to null as they are freed, so
// code called later in the teardown finds nothing stale.
void ZVStack::destroy()
{
    if (destroyed)
        return;
    // The recent and pushed card rings refer to this stack's cards, so their entries go before the
    // cards are deleted.
    ZVCardRingRemoveStack(ZVRecentCards, this);
    ZVCardRingRemoveStack(ZVPushedCards, this);
    state |= kZVStackStateBeingDestroyed;
    // A stack can be open more than once and close takes back one opening at a time. A close that
    // does not lower the count, such as one made while another close is still running, ends the
    // loop, which would otherwise never finish.
    while (opened > 0)
    {
        uint32_t before = opened;
        close();
        if (opened >= before)
            break;
    }
    ZVStackViewDestroy(this);
    // Closing unloads the externals only when the count reaches 0, so they are unloaded here for
    // the stack that stayed open or never was.
    ZVStackUnloadExternals(this);
    extflags &= ~kZVStackExtSubstackColors;
    // Attachments are told last first.
    for (uint32_t i = nattachments; i > 0; i--)
        if (attachments[i - 1] != nullptr)
            ZVObjectSend(attachments[i - 1], ZVNameLookupCString("attachmentDestroyed"), nullptr, false, false, false);
    DeleteRing(substacks);
    ZVObjectHandleDrop(parentwindow);
    parentwindow = nullptr;
    // The window goes with its stack, unless it belongs to another program.
    if ((state & kZVStackStateForeign) == 0)
        ZVStackDestroyWindow(this);
    window = nullptr;
    ZVStackDeleteRemovedGroups(this);
    DeleteRing(controls);
    DeleteRing(aclips);
    DeleteRing(vclips);
    // Cleared before the cards are deleted, so nothing that runs during their deletion reaches a
    // freed card through curcard.
    curcard = nullptr;
    DeleteRing(cards);
    DeleteRing(savecards);
    DeleteRing(savecontrols);
    savecard = nullptr;
    // Done after the rings are gone and before the fields are released, so the global pointers to
    // this stack are dropped while it can still be examined.
    ZVStackForgetPointers(this);

    for (uint32_t i = 0; i < nstackfiles; i++)
    {
        ZVValueRelease(stackfiles[i].name);
        ZVValueRelease(stackfiles[i].file);
    }
    ZVMemoryDeleteArray(stackfiles);
    stackfiles = nullptr;
    nstackfiles = 0;
    if (linkatts != nullptr)
    {
        ZVValueRelease(linkatts->colorname);
        ZVValueRelease(linkatts->hilitecolorname);
        ZVValueRelease(linkatts->visitedcolorname);
        ZVMemoryDelete(linkatts);
        linkatts = nullptr;
    }
    ZVMemoryDeleteArray(mnemonics);
    mnemonics = nullptr;
    nmnemonics = 0;
    ZVMemoryDeleteArray(attachments);
    attachments = nullptr;
    nattachments = 0;
    ZVValueRelease(label);
    ZVValueRelease(title);
    ZVValueRelease(externals);
    ZVValueRelease(filename);
    ZVValueRelease(menubar);
    label = title = externals = filename = nullptr;
    menubar = nullptr;
    // The base destroy step may still ask the id cache to drop the stack itself.
    ZVObjectDestruct(this);
    ZVStackIdCacheDestroy(this);
    // The mutex goes last, after the base destruction and the id cache, and only if it could be
    // created.
    if (lock != nullptr)
        ZVPlatformMutexDelete(lock);
    lock = nullptr;
}

// Takes the stack out of the globals that may point to it. Both destroy and deleteobject call it,
// so a second call for the same stack must find nothing left to do.
void ZVStackForgetPointers(ZVStack *stack)
{
    ZVAudioClipForgetStack(stack);
    // The order counts: the static default takes the top stack, so it is settled before ZVTopStack
    // is cleared, and ZVDefaultStack takes the static default, so it comes after that. If the
    // stack is top, static default and default at once, all three end as null.
    if (ZVStaticDefaultStack == stack)
        ZVStaticDefaultStack = ZVTopStack != stack ? ZVTopStack : nullptr;
    if (ZVDefaultStack == stack)
        ZVDefaultStack = ZVStaticDefaultStack;
    if (ZVTopStack == stack)
        ZVTopStack = nullptr;
    if (ZVMouseStack == stack)
        ZVMouseStack = nullptr;
    if (ZVClickStack == stack)
        ZVClickStack = nullptr;
    if (ZVActiveStack == stack)
        ZVActiveStack = nullptr;
    if (ZVHomeStack == stack)
        ZVHomeStack = nullptr;
    ZVStacklistForget(stack);
    // It leaves the library stacks in use quietly: no message reaches a stack that goes.
    ZVStack **in_use = nullptr;
    uint32_t count = ZVTheDispatchLibraryHost.Get().GetStacksInUse(in_use);
    for (uint32_t i = 0; i < count; i++)
        if (in_use[i] == stack)
        {
            // The script's own setting of the message lock is put back afterwards, so the stack
            // leaves quietly without changing the lock for whoever runs now.
            bool saved_lock = ZVLockMessages;
            ZVLockMessages = true;
            ZVExecContext ctxt;
            ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
            ZVTheDispatchLibraryHost.Get().StopUsingStack(ctxt, stack);
            ZVExecContextDestroy(ctxt);
            ZVLockMessages = saved_lock;
            // The loop ends here because in_use and count were fetched before the stack was taken
            // out and may no longer match the list.
            break;
        }
}

// ---- The base virtual operations ---------------------------------------------------------------

ZVObjectType ZVStack::gettype() { return kZVObjectTypeStack; }
bool ZVStack::getowner(uint32_t part, ZVScriptObject *&r_owner, uint32_t &r_part)
{
    return ZVObjectReferenceOwner(this, part, r_owner, r_part);
}
const char *ZVStack::gettypename() { return "stack"; }
const ZVPropertyInfo *ZVStack::getpropertytable(uint32_t &r_count) { return ZVStackGetPropertyTable(r_count); }
const ZVPropertyInfo *ZVStack::getextrapropertytable(uint32_t &r_count)
{
    r_count = 0;
    return nullptr;
}

// Walks the cards and then the controls. Order 1 shows the stack to the visitor before them and
// order 0 after them. A visitor that answers false stops the whole walk at once, and false is
// passed up. Cards are given straight to OnCard, while controls are visited through their own
// visit.
bool ZVStack::visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor)
{
    if (order == 1 && !visitor->OnStack(this))
        return false;
    if (cards != nullptr)
    {
        ZVCard *card = cards;
        do
        {
            if (!visitor->OnCard(card))
                return false;
            card = ZVDLListNext(card);
        } while (card != cards);
    }
    if (controls != nullptr)
    {
        ZVObject *control = controls;
        do
        {
            if (!control->visit(order, part_id, visitor))
                return false;
            control = ZVDLListNext(control);
        } while (control != controls);
    }
    if (order == 0 && !visitor->OnStack(this))
        return false;
    return true;
}

ZVStack *ZVStack::getstack() { return this; }

void ZVStack::recompute()
{
    if (curcard != nullptr)
        curcard->recompute();
}

// The shape is in the stack's own coordinates, so it starts at 0, 0 wherever the window stands.
// There is no mask, which leaves releaseshape nothing to free.
bool ZVStack::getshape(ZVObjectShape &r_shape)
{
    r_shape.type = kZVObjectShapeRectangle;
    r_shape.bounds = {0, 0, rect.width, rect.height};
    r_shape.clip = r_shape.bounds;
    r_shape.mask = nullptr;
    return true;
}

void ZVStack::releaseshape(ZVObjectShape &) {}

// Only the current card and the open substacks are told. None of the calls is skipped once a
// change has been found, since each of them also has to receive the font; the result says whether
// something changed anywhere.
bool ZVStack::setinheritedfont(ZVFont *p_font)
{
    bool changed = ZVObject::setinheritedfont(p_font);
    if (curcard != nullptr && curcard->setinheritedfont(p_font))
        changed = true;
    if (substacks != nullptr)
    {
        ZVStack *substack = substacks;
        do
        {
            if (substack->opened > 0 && substack->setinheritedfont(p_font))
                changed = true;
            substack = ZVDLListNext(substack);
        } while (substack != substacks);
    }
    return changed;
}

// The effective rectangle is the one the display reports for the window. Without a window, or when
// the display cannot answer, the stored rect is given instead.
ZVRectangle ZVStack::getrect(bool effective)
{
    if (!effective || window == nullptr)
        return rect;
    ZVRectangle geometry = rect;
    if (ZVDisplayGetWindowGeometry(window, geometry))
        return geometry;
    return rect;
}

// ---- Property setters the stack overrides -----------------------------------------------------

bool ZVStack::setid(ZVExecContext &ctxt, ZVValueRef value)
{
    uint32_t new_id = 0;
    if (!ZVExecContextConvertToUnsignedInteger(ctxt, value, new_id))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorIdTooLow, value);
        return false;
    }
    if (new_id < id)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorIdTooLow, value);
        return false;
    }
    if (new_id == id)
        return true;
    uint32_t old_id = id;
    id = new_id;
    const double numbers[2] = {double(old_id), double(new_id)};
    ZVStackSendMessageWithNumbers(this, "idChanged", numbers, 2);
    return true;
}

// Commas and line breaks become underscores, so "a,b" is stored as "a_b", and an empty name
// becomes "Untitled". The nameChanged message is sent only when the name really differs.
bool ZVStack::setname(ZVExecContext &ctxt, ZVValueRef value)
{
    ZVStringRef text = nullptr;
    if (!ZVExecContextConvertToMutableString(ctxt, value, text))
        return false;
    ZVStringReplaceChar(text, ',', '_', kZVStringOptionCompareExact);
    ZVStringReplaceChar(text, '\n', '_', kZVStringOptionCompareExact);
    bool ok = true;
    ZVNameRef new_name = nullptr;
    if (ZVStringIsEmpty(text))
        new_name = ZVValueRetain(ZVNameLookupCString("Untitled"));
    else
        ok = ZVNameCreate(text, new_name);
    ZVValueRelease(text);
    if (!ok)
        return false;
    if (!ZVNameIsIdentical(new_name, name))
    {
        // The old name is retained because ZVObjectSetName replaces it, and the message below
        // still needs its text.
        ZVNameRef old_name = ZVValueRetain(name);
        ZVObjectSetName(this, new_name);
        // The title is dropped and the stack marked for retitling, so the window does not keep a
        // title from before the change.
        ZVValueRelease(title);
        title = nullptr;
        state |= kZVStackStateRetitle;
        // Parent scripts held for this stack are released on a rename, and the flag goes with them
        // so that they are not released a second time by deleteobject.
        if ((extflags & kZVStackExtParentScriptHolder) != 0)
        {
            ZVParentScriptReleaseStack(this);
            extflags &= ~kZVStackExtParentScriptHolder;
        }
        ZVObjectMessageWithTwoValues(this, ZVNameLookupCString("nameChanged"),
                                     reinterpret_cast<ZVValueRef>(ZVNameGetString(old_name)),
                                     reinterpret_cast<ZVValueRef>(ZVNameGetString(new_name)));
        ZVValueRelease(old_name);
    }
    ZVValueRelease(new_name);
    return true;
}

// The flag is stored whether the stack is open or not. The window is touched only for an open
// stack that is not closing; a closed one takes the flag into account when it is opened.
bool ZVStack::setvisible(ZVExecContext &ctxt, ZVValueRef value)
{
    uint8_t visible = 0;
    if (!ZVExecContextConvertToBool(ctxt, value, visible))
        return false;
    ZVObjectSetFlag(this, visible != 0, kZVObjectFlagVisible);
    if (opened > 0 && (state & kZVStackStateClosing) == 0)
    {
        if (visible != 0)
        {
            state |= kZVStackStateRetitle;
            // Shown from preOpenStack, the window shows where the stack is by now, not where
            // it was made.
            if ((state & kZVStackStateOpening) != 0 && !ZVStackWindowIsShown(this))
                ZVStackApplyWindowGeometry(this);
            ZVStackOpenWindow(this, mode >= kZVStackModePulldown);
        }
        else
            ZVDisplayCloseWindow(window);
        ZVDisplaySyncDisplay(window);
    }
    return true;
}

// The script's level is stored inverted: 30 becomes 70, and 130 is first cut to 100 and becomes 0.
// The former stored value is kept in oldblendlevel before the new one replaces it.
bool ZVStack::setblendlevel(ZVExecContext &ctxt, ZVValueRef value)
{
    int32_t level = 0;
    if (!ZVExecContextConvertToInteger(ctxt, value, level))
        return false;
    oldblendlevel = blendlevel;
    if (level < 0)
        level = 0;
    if (level > 100)
        level = 100;
    blendlevel = uint8_t(100 - level);
    return true;
}

// ---- Rings ----------------------------------------------------------------------------------------

ZVStack *ZVStackGetMainStack(ZVStack *stack)
{
    if (stack == nullptr)
        return nullptr;
    if (stack->owner != nullptr && stack->owner->gettype() == kZVObjectTypeStack && stack->owner != stack &&
        !ZVDispatchIsStack(stack))
        return static_cast<ZVStack *>(stack->owner);
    return stack;
}

void ZVStackAppendCard(ZVStack *stack, ZVCard *card)
{
    card->owner = stack;
    ZVDLListAppendTo(card, stack->cards);
    // The first card of an empty stack becomes the current one; later cards leave the current card
    // as it is.
    if (stack->curcard == nullptr)
        stack->curcard = card;
}

// Links the card behind the current one without going to it. With no current card or no cards
// there is no place to insert at, so the card is appended instead.
void ZVStackInsertCardAfterCurrent(ZVStack *stack, ZVCard *card)
{
    card->owner = stack;
    if (stack->curcard == nullptr || stack->cards == nullptr)
    {
        ZVStackAppendCard(stack, card);
        return;
    }
    ZVDLListAppend(stack->curcard, card);
}

void ZVStackRemoveCard(ZVStack *stack, ZVCard *card)
{
    if (stack->cards == nullptr)
        return;
    // The current card moves on to the next one before the unlinking, while next is still valid.
    // In a ring of one, next is the card itself, so curcard becomes null. The card must be in this
    // stack's ring; that is not checked here.
    if (stack->curcard == card)
        stack->curcard = card->next != card ? ZVDLListNext(card) : nullptr;
    ZVDLListRemove(card, stack->cards);
    ZVStackIdCacheRemove(stack, card);
}

void ZVStackAppendSubstack(ZVStack *stack, ZVStack *substack)
{
    substack->owner = stack;
    ZVDLListAppendTo(substack, stack->substacks);
}

void ZVStackRemoveSubstack(ZVStack *stack, ZVStack *substack)
{
    if (stack->substacks == nullptr)
        return;
    ZVDLListRemove(substack, stack->substacks);
    // The flag about substack colours has no meaning without substacks, so it goes with the last
    // of them.
    if (stack->substacks == nullptr)
        stack->extflags &= ~kZVStackExtSubstackColors;
}

void ZVStackAppendControl(ZVStack *stack, ZVObject *control)
{
    // An owner that is already set is kept; only a control without one is given the stack.
    if (control->owner == nullptr)
        control->owner = stack;
    ZVDLListAppendTo(control, stack->controls);
}

void ZVStackRemoveControl(ZVStack *stack, ZVObject *control)
{
    if (stack->controls == nullptr)
        return;
    // The ring is searched first, so a control that is not directly in it is left alone along with
    // its id cache entry.
    ZVObject *node = stack->controls;
    do
    {
        if (node == control)
        {
            ZVDLListRemove(control, stack->controls);
            ZVStackIdCacheRemove(stack, control);
            return;
        }
        node = ZVDLListNext(node);
    } while (node != stack->controls);
}

void ZVStackAppendAudioClip(ZVStack *stack, ZVObject *clip)
{
    clip->owner = stack;
    ZVDLListAppendTo(clip, stack->aclips);
}

void ZVStackAppendVideoClip(ZVStack *stack, ZVObject *clip)
{
    clip->owner = stack;
    ZVDLListAppendTo(clip, stack->vclips);
}

// The new card takes the next free id and the stack's size, and goes to the end of the ring. It
// becomes current only in a stack that had none. The stack owns it from then on.
bool ZVStackCreateCard(ZVStack *stack, ZVCard *&r_card)
{
    ZVCard *card = new ZVCard();
    card->owner = stack;
    card->id = ZVStackNextId(stack);
    card->rect = {0, 0, stack->rect.width, stack->rect.height};
    ZVStackAppendCard(stack, card);
    r_card = card;
    return true;
}

uint32_t ZVStackCountCards(ZVStack *stack)
{
    uint32_t count = 0;
    if (stack->cards == nullptr)
        return 0;
    ZVCard *card = stack->cards;
    do
    {
        count++;
        card = ZVDLListNext(card);
    } while (card != stack->cards);
    return count;
}

// Card numbers start at 1. The walk stops when it comes round to the head again, so in a stack of
// three cards number 4 gives null rather than the first card.
ZVCard *ZVStackGetCardByNumber(ZVStack *stack, uint32_t number)
{
    if (stack->cards == nullptr || number == 0)
        return nullptr;
    ZVCard *card = stack->cards;
    for (uint32_t i = 1; i < number; i++)
    {
        card = ZVDLListNext(card);
        if (card == stack->cards)
            return nullptr;
    }
    return card;
}

// Compares without regard to case and returns the first match in ring order, so of two cards with
// the same name the earlier one is found.
ZVCard *ZVStackGetCardByName(ZVStack *stack, ZVNameRef p_name)
{
    if (stack->cards == nullptr || p_name == nullptr)
        return nullptr;
    ZVCard *card = stack->cards;
    do
    {
        if (ZVNameIsEqualToCaseless(card->name, p_name))
            return card;
        card = ZVDLListNext(card);
    } while (card != stack->cards);
    return nullptr;
}

ZVStack *ZVStackGetSubstackByName(ZVStack *stack, ZVNameRef p_name)
{
    if (stack->substacks == nullptr || p_name == nullptr)
        return nullptr;
    ZVStack *substack = stack->substacks;
    do
    {
        if (ZVNameIsEqualToCaseless(substack->name, p_name))
            return substack;
        substack = ZVDLListNext(substack);
    } while (substack != stack->substacks);
    return nullptr;
}

// ---- Externals --------------------------------------------------------------------------------------

ZVWired<ZVStackExternals> ZVTheStackExternals("the stack externals");

// Loads once: a stack that already has its handler list, or names no externals, is left alone.
// Calling it again is therefore harmless until ZVStackUnloadExternals clears the list.
void ZVStackLoadExternals(ZVStack *stack)
{
    if (stack->externalhandlers == nullptr && stack->externals != nullptr && ZVStringGetLength(stack->externals) > 0)
        stack->externalhandlers = ZVTheStackExternals.Get().Load(stack);
}

void ZVStackUnloadExternals(ZVStack *stack)
{
    ZVExternalHandlerList *list = stack->externalhandlers;
    // The field is cleared before the list is destroyed, so the stack never points to a list that
    // is going away.
    stack->externalhandlers = nullptr;
    if (list != nullptr)
        ZVTheStackExternals.Get().Destroy(list);
}

bool ZVStackListExternals(ZVStack *stack, uint32_t which, ZVStringRef &r_names)
{
    if (stack->externalhandlers == nullptr)
        return false;
    return ZVTheStackExternals.Get().List(stack->externalhandlers, which, r_names);
}

// ---- Open and close ---------------------------------------------------------------------------------

bool ZVStackIsOpen(ZVStack *stack) { return stack != nullptr && stack->opened > 0; }
bool ZVStackHasWindow(ZVStack *stack) { return stack != nullptr && stack->window != nullptr; }

void ZVStack::open() { openrect(rect, kZVStackModeNoneGiven); }

// openrect: stacks/stack_open.cpp.

void ZVStack::close()
{
    if (opened == 0)
        return;
    // A clipped menu keeps its full height in menuheight while its rect is shortened. The height
    // is put back here, so the next opening starts from the full size.
    if (menuheight != 0)
    {
        rect.height = menuheight;
        minheight = maxheight = menuheight;
        menuheight = 0;
        menuscroll = 0;
    }
    if ((state & kZVStackStateClosing) != 0)
    {
        // A close from inside the close messages: the outer close finishes.
        state &= ~kZVStackStateClosing;
        return;
    }
    ZVStackStopEditingBackground(this);
    state |= kZVStackStateClosing;
    // The card is held in a local so that both messages go to the card that was current when the
    // close began, even if the first handler changes the current card.
    ZVCard *card = curcard;
    if (card != nullptr)
    {
        ZVCardCloseGroups(card);
        ZVStackSendMessage(card, "closeCard");
        ZVCardCloseBackgrounds(card, nullptr);
        ZVStackSendMessage(card, "closeStack");
    }
    // A handler of the messages above may have closed the stack completely. The rest has then been
    // done already, and only the state bits are left to clear.
    if (opened == 0)
    {
        state &= ~(kZVStackStateClosing | kZVStackStateFocused | kZVStackStateEffectPlaying);
        return;
    }
    state &= ~kZVStackStateSuspended;
    // curcard is read afresh here rather than through the local, since the handlers may have
    // changed it.
    if (curcard != nullptr)
        curcard->close();
    if ((state & kZVStackStateIconic) != 0)
    {
        if (ZVIconifiedStackCount > 0)
            ZVIconifiedStackCount--;
        state &= ~kZVStackStateIconic;
    }
    // An iconic stack stays in the list of open stacks: it leaves it here too.
    ZVStacklistRemove(this);
    if (ZVMouseStack == this)
        ZVMouseStack = nullptr;
    if (ZVActiveStack == this)
        ZVActiveStack = nullptr;
    if (window != nullptr)
    {
        ZVDisplayCloseWindow(window);
        ZVDisplaySyncDisplay(window);
        // The window is usually kept for the next opening. It is destroyed only when the flag asks
        // for it, and never for the home stack; the cursor and the title go with it.
        if ((flags & kZVStackFlagDestroyWindow) != 0 && this != ZVHomeStack)
        {
            ZVStackDestroyWindow(this);
            window = nullptr;
            cursor = nullptr;
            ZVValueRelease(title);
            title = nullptr;
        }
    }
    // Only a substack is counted in its main stack's opensubstacks, and the count is not taken
    // below 0.
    ZVStack *main = ZVStackGetMainStack(this);
    if (main != this && main->opensubstacks > 0)
        main->opensubstacks--;
    ZVObjectBaseClose(this);
    // Mode and externals last as long as one opening remains; only the last close resets them.
    if (opened == 0)
    {
        mode = kZVStackModeClosed;
        ZVStackUnloadExternals(this);
    }
    snapshot = nullptr;
    state &= ~(kZVStackStateClosing | kZVStackStateFocused | kZVStackStateEffectPlaying);
}

// ---- Focus ------------------------------------------------------------------------------------------

void ZVStack::focusin()
{
    if (opened == 0 || (state & kZVStackStateClosing) != 0)
        return;
    ZVStacklistAdd(this);
    ZVActiveStack = this;
    if ((state & kZVStackStateSuspended) != 0)
    {
        ZVStackSendMessage(curcard, "resumeStack");
        // The handler gave the focus to another stack. The suspended bit stays set, so resumeStack
        // is sent again the next time this stack gets the focus.
        if (ZVActiveStack != this)
            return;
        state &= ~kZVStackStateSuspended;
    }
    if ((state & kZVStackStateFocused) != 0)
        return;
    state |= kZVStackStateFocused;
    // The card takes the focus only under the browse tool; with another tool the stack is focused
    // but its card is not told.
    if (curcard != nullptr && ZVTheStackHost.Get().GetCurrentTool(this) == kZVToolBrowse)
        curcard->focusin();
    ZVTheDisplayHost.Get().UpdateMenubar(false);
    // The idle messages of the stack and its card run again while it has the focus.
    uint32_t rate = ZVIdleRate != 0 ? ZVIdleRate : 200;
    // Stack and card each have an idle chain of their own, started only if their script handles
    // idle. The rate is ZVIdleRate, or 200 when that is 0.
    if ((handledbits & kZVHandledIdle) != 0)
        ZVTheDisplayHost.Get().DelayMessage(this, ZVNameLookupCString("idle"), rate);
    if (curcard != nullptr && (curcard->handledbits & kZVHandledIdle) != 0)
        ZVTheDisplayHost.Get().DelayMessage(curcard, ZVNameLookupCString("idle"), rate);
}

void ZVStack::focusout()
{
    if ((state & kZVStackStateFocused) == 0)
        return;
    // The active stack is cleared before suspendStack is sent. If the handler makes this stack
    // active again, the check below sees it, and the stack is not marked suspended nor its card
    // told.
    if (ZVActiveStack == this)
        ZVActiveStack = nullptr;
    state &= ~kZVStackStateFocused;
    if (opened > 0)
        ZVStackSendMessage(curcard, "suspendStack");
    if (ZVActiveStack != this)
    {
        state |= kZVStackStateSuspended;
        if (curcard != nullptr)
            curcard->focusout();
    }
}

bool ZVStack::focusnext(bool top)
{
    if (opened == 0 || (flags & kZVStackFlagCantModify) != 0 || curcard == nullptr)
        return false;
    return curcard->focusnext(top);
}

bool ZVStack::focusprevious(bool bottom)
{
    if (opened == 0 || (flags & kZVStackFlagCantModify) != 0 || curcard == nullptr)
        return false;
    return curcard->focusprevious(bottom);
}

// ---- Events ---------------------------------------------------------------------------------------

namespace
{
// The gate for the input events passed to the card: the stack is open, is not closing and has a
// current card. Callers use curcard without a further check once this has answered true.
bool Receives(ZVStack *stack) { return stack->opened > 0 && (stack->state & kZVStackStateClosing) == 0 && stack->curcard != nullptr; }

// The engine key codes the stack itself acts on.
enum : uint32_t
{
    kKeyBackspace = 0xff08,
    kKeyDelete = 0xffff,
    kKeyInsert = 0xff63,
    kKeyUndo = 0xff65,
    kKeyCopy = 0x1008ff57,
    kKeyCut = 0x1008ff58,
    kKeyPaste = 0x1008ff6d,
    kKeyReturn = 0xff0d,
    kKeyEnter = 0xff8d,
    kKeyLeft = 0xff51,
    kKeyUp = 0xff52,
    kKeyRight = 0xff53,
    kKeyDown = 0xff54,
};
} // namespace

namespace
{
// The paste keys paste onto the top stack.
void PasteKey()
{
    // Paste works on the default stack, so that is pointed at the top stack first, and it stays
    // there after the paste. Without a top stack the default is left as it was.
    if (ZVTopStack != nullptr)
        ZVDefaultStack = ZVTopStack;
    ZVObject *pasted = nullptr;
    ZVTheSelectionClipboardHost.Get().Paste(pasted, false);
}
} // namespace

// The card has the first say on a key. What it does not take is tried as an editing key, then as
// Return or Enter for the default button, then as a control-key shortcut, and last as an arrow
// that goes to another card. True means that the key was used.
bool ZVStack::keydown(ZVStringRef text, uint32_t key)
{
    if (!Receives(this))
        return false;
    if (curcard->keydown(text, key))
        return true;
    // Modifier bits: shift 1, control 2, alt 4.
    uint32_t modifiers = ZVDisplayQueryModifiers();
    // The bits add up, so a value of 5 means shift and alt together without control.
    bool shift = (modifiers & 1) != 0, control = (modifiers & 2) != 0, alt = (modifiers & 4) != 0;
    switch (key)
    {
    case kKeyBackspace:
        if (alt)
            ZVUndolistUndo();
        else
            ZVSellistDeleteSelected();
        return true;
    case kKeyUndo:
        ZVUndolistUndo();
        return true;
    case kKeyDelete:
        if (alt)
            ZVUndolistUndo();
        else if (shift)
            ZVSellistCut();
        else
            ZVSellistDeleteSelected();
        return true;
    case kKeyInsert:
        if (shift)
            PasteKey();
        else
            ZVSellistCopy();
        return true;
    case kKeyCopy:
        ZVSellistCopy();
        return true;
    case kKeyCut:
        ZVSellistCut();
        return true;
    case kKeyPaste:
        PasteKey();
        return true;
    case kKeyReturn:
    case kKeyEnter:
        // The button showing the default ring now, else the one that had it when the card opened.
        if (!control && !alt && (curcard->emphasized != nullptr || curcard->defbutton != nullptr))
        {
            ZVStacklistActivateButton(curcard->emphasized != nullptr ? curcard->emphasized : curcard->defbutton, key);
            return true;
        }
        break;
    default:
        break;
    }
    if (control && ZVLookAndFeel != 2)
        switch (key | 0x20) // letters in either case
        {
        case 'c':
            ZVSellistCopy();
            return true;
        case 'v':
            PasteKey();
            return true;
        case 'x':
            ZVSellistCut();
            return true;
        case 'z':
            ZVUndolistUndo();
            return true;
        default:
            break;
        }
    // Stacks in the pulldown mode or a higher one do not navigate by arrows, nor does any stack
    // while ZVNavigationArrows is off.
    if (mode >= kZVStackModePulldown || !ZVNavigationArrows)
        return false;
    ZVCard *target = nullptr;
    switch (key)
    {
    case kKeyLeft:
        // The card ring is circular: left from the first card goes to the last. With control, left
        // goes to the head of the ring.
        target = control ? cards : (curcard != nullptr ? ZVDLListPrev(curcard) : nullptr);
        break;
    case kKeyRight:
        // The last card is the one before the head, so control with right finds it without walking
        // the ring. Without control, right from the last card goes to the first.
        target = control ? (cards != nullptr ? ZVDLListPrev(cards) : nullptr)
                         : (curcard != nullptr ? ZVDLListNext(curcard) : nullptr);
        break;
    // Up and down go back and forth through the recent cards; with control to the first or last.
    case kKeyUp:
        return control ? ZVRecentCardsGoEnd(true) : ZVRecentCardsStep(-1);
    case kKeyDown:
        return control ? ZVRecentCardsGoEnd(false) : ZVRecentCardsStep(1);
    default:
        return false;
    }
    // Already being on the target card, as in a stack with one card, counts as handled without
    // going anywhere. Only a missing target leaves the key unhandled.
    if (target == nullptr || target == curcard)
        return target != nullptr;
    return ZVStackGoCard(this, target, true);
}

bool ZVStack::keyup(ZVStringRef text, uint32_t key) { return Receives(this) && curcard->keyup(text, key); }

bool ZVStack::mousemove(int16_t x, int16_t y)
{
    if (!Receives(this))
        return false;
    // The position is stored before the card is told, so handlers run by the move read the new
    // one, and mousedown later takes the click position from it.
    ZVMouseX = x;
    ZVMouseY = y;
    return curcard->mousemove(x, y);
}

void ZVStack::takemousefocus(ZVObject *child)
{
    if (Receives(this))
        curcard->takemousefocus(child);
}

// Unlike the other mouse events this one is not held back by Receives, so a stack that is closing
// still lets go of the mouse and tells its card.
void ZVStack::mouseleave()
{
    if (ZVMouseStack == this)
        ZVMouseStack = nullptr;
    if (curcard != nullptr)
        curcard->mouseleave();
}

void ZVStack::dragstart()
{
    if (Receives(this))
        curcard->dragstart();
}

bool ZVStack::mousedown(uint16_t button)
{
    if (!Receives(this))
        return false;
    ZVClickStack = this;
    ZVClickX = ZVMouseX;
    ZVClickY = ZVMouseY;
    ZVClickField = nullptr;
    return curcard->mousedown(button);
}

bool ZVStack::mouseup(uint16_t button, bool released)
{
    if (!Receives(this))
        return false;
    bool handled = curcard->mouseup(button, released);
    // The card gets a move at the current position once the button is up. The state is checked
    // again first, because the handlers of mouseup may have closed the stack, changed the card or
    // moved the mouse to another stack.
    if (mode < kZVStackModePulldown && opened > 0 && ZVMouseStack == this && curcard != nullptr)
        curcard->mousemove(ZVMouseX, ZVMouseY);
    return handled;
}

bool ZVStack::doubledown(uint16_t button) { return Receives(this) && curcard->doubledown(button); }
bool ZVStack::doubleup(uint16_t button) { return Receives(this) && curcard->doubleup(button); }

void ZVStack::timer(ZVNameRef message, ZVParameter *parameters)
{
    if (ZVNameIsEqualToCaseless(message, ZVNameLookupCString("idle")))
    {
        // The idle message keeps itself going by asking for the next one after each run. The chain
        // ends when the stack loses the focus, closes, no longer handles idle, or its handler
        // fails with an error; focusin starts it again.
        if (opened > 0 && (state & kZVStackStateFocused) != 0 && (handledbits & kZVHandledIdle) != 0)
        {
            if (idlefunc != nullptr)
                idlefunc();
            if (ZVStackSendMessage(this, "idle") != kZVExecStatusError)
                ZVTheDisplayHost.Get().DelayMessage(this, message, ZVIdleRate != 0 ? ZVIdleRate : 200);
        }
        return;
    }
    // The scroll of a clipped menu while the pointer rests over one of its ends.
    if (ZVNameIsEqualToCaseless(message, ZVNameLookupCString("internal")))
    {
        ZVStackMenuScrollTimer(this);
        return;
    }
    ZVObject::timer(message, parameters);
}

// ---- The message path -------------------------------------------------------------------------------

ZVExecStatus ZVStack::handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from)
{
    // A pending dynamic path: a message passed on from below goes on at the dynamic-path card.
    if (ZVDynamicPathFlag && pass_from != nullptr && pass_from != this && ZVDynamicPathCard != nullptr &&
        pass_from != ZVDynamicPathCard && ZVObjectFrom(ZVDynamicPathCard)->owner == this)
    {
        // The flag is cleared before the card is called, so the detour is taken once and the
        // message does not come back to it when the card passes it on to this stack.
        ZVDynamicPathFlag = false;
        return ZVDynamicPathCard->handle(kind, message, parameters, this);
    }
    ZVExecStatus status = ZVObjectRunHandlers(this, kind, message, parameters);
    // After the stack's own script come its externals; a pass by the script stays a pass when
    // none of them has the handler.
    if ((status == kZVExecStatusPass || status == kZVExecStatusNotHandled) && externalhandlers != nullptr)
    {
        ZVExecStatus answer = ZVTheStackExternals.Get().Handle(externalhandlers, this, kind, message, parameters);
        if (!(status == kZVExecStatusPass && answer == kZVExecStatusNotHandled))
            status = answer;
    }
    // A message goes on upwards only when it was itself passed to this stack. With a null
    // pass_from it ends here. A substack hands it to its main stack with itself as pass_from, so
    // that the main stack in turn goes on to the dispatcher.
    if (pass_from != nullptr && (status == kZVExecStatusPass || status == kZVExecStatusNotHandled))
    {
        ZVExecStatus owner_status;
        ZVStack *main = ZVStackGetMainStack(this);
        if (main != this)
            owner_status = main->handle(kind, message, parameters, this);
        else
            owner_status = ZVStackPassToDispatcher(this, kind, message, parameters);
        // The answer from above replaces the status except in one case: when the script passed the
        // message and nobody above handled it, the result stays a pass. A plain "not handled"
        // takes over whatever the owner answered.
        if (!(status == kZVExecStatusPass && owner_status == kZVExecStatusNotHandled))
            status = owner_status;
    }
    // An error object that is already set is kept, so the object nearest to the error is the one
    // reported.
    if (status == kZVExecStatusError && ZVErrorObject == nullptr)
        ZVErrorObject = this;
    return status;
}

// ---- Delete and paste -------------------------------------------------------------------------------

bool ZVStack::deleteobject()
{
    if (owner == nullptr || (state & kZVStackStateBeingDestroyed) != 0 || (flags & kZVStackFlagCantDelete) != 0)
    {
        if (ZVCurrentExecContext != nullptr)
            ZVExecContextLegacyThrow(*ZVCurrentExecContext, kZVExecErrorCantDelete);
        return false;
    }
    // The home stack is refused too, but without an execution error.
    if (this == ZVHomeStack)
        return false;
    if (opened > 0)
    {
        // Set before the closing, so that the window is destroyed with it rather than kept for
        // another opening.
        flags |= kZVStackFlagDestroyWindow;
        while (opened > 0)
        {
            uint32_t before = opened;
            close();
            if (opened >= before)
                break;
        }
    }
    // Sent after the closing but before the stack is unlinked, so its message path to the main
    // stack or the dispatcher still works in the handler. Without a current card the first card
    // receives it.
    ZVStackSendMessage(curcard != nullptr ? curcard : cards, "deleteStack");
    ZVStack *main = ZVStackGetMainStack(this);
    if (main == this)
        ZVStackLeaveDispatcher(this);
    else
        ZVStackRemoveSubstack(main, this);
    ZVStackForgetPointers(this);
    if ((extflags & kZVStackExtParentScriptHolder) != 0)
    {
        ZVParentScriptReleaseStack(this);
        extflags &= ~kZVStackExtParentScriptHolder;
    }
    ZVObject::deleteobject();
    // The object is only scheduled for deletion, as this method is still running on it.
    ZVObjectScheduleDelete(this);
    return true;
}

void ZVStack::paste() { ZVStackPaste(this); }

namespace
{
bool OpenStackHasName(ZVNameRef p_name, ZVStack *except) { return ZVStacklistFindByName(p_name, except) != nullptr; }
} // namespace

// Gives the stack a name no other listed stack has, makes it a main stack, centres it over the
// default stack and opens it. The opening comes last, so the window appears with the final name
// and place.
void ZVStackPaste(ZVStack *stack)
{
    if (OpenStackHasName(stack->name, stack))
    {
        ZVStringRef base = ZVNameIsEmpty(stack->name) ? ZVStringConstant("Unnamed") : ZVNameGetString(stack->name);
        ZVStringRef candidate = nullptr;
        ZVNameRef candidate_name = nullptr;
        // For a stack called Tools the names tried are "Copy of Tools", "Copy (2) of Tools", "Copy
        // (3) of Tools" and so on, until one is not in use. If a name cannot be made, the stack
        // keeps the one it has.
        for (uint32_t n = 1; n < 65536; n++)
        {
            bool made = n == 1 ? ZVStringFormat(candidate, "Copy of %@", base)
                               : ZVStringFormat(candidate, "Copy (%d) of %@", int(n), base);
            if (!made || !ZVNameCreateAndRelease(candidate, candidate_name))
                break;
            // ZVNameCreateAndRelease has consumed the string, so the pointer is cleared before the
            // next round makes a new one.
            candidate = nullptr;
            if (!OpenStackHasName(candidate_name, stack))
            {
                ZVObjectSetName(stack, candidate_name);
                break;
            }
            ZVValueRelease(candidate_name);
            candidate_name = nullptr;
        }
        ZVValueRelease(candidate_name);
    }
    stack->owner = ZVHomeStack != nullptr ? static_cast<ZVObject *>(ZVHomeStack) : nullptr;
    ZVStackJoinDispatcher(stack);
    if (ZVDefaultStack != nullptr && ZVDefaultStack != stack)
    {
        const ZVRectangle &around = ZVDefaultStack->rect;
        // Half the difference in size is added to the corner. Around x 100 and width 800, a stack
        // 300 wide gets 100 + 250 = 350. The difference is signed, so one 1000 wide gets 100 - 100
        // = 0 and sticks out evenly on both sides.
        stack->rect.x = int16_t(around.x + (int32_t(around.width) - int32_t(stack->rect.width)) / 2);
        stack->rect.y = int16_t(around.y + (int32_t(around.height) - int32_t(stack->rect.height)) / 2);
    }
    stack->open();
}

// ---- Script-only stacks and paths -----------------------------------------------------------------

bool ZVStackInitScriptOnly(ZVStack *stack, ZVStringRef p_script)
{
    // The script is copied before the old one is released, so a failed copy leaves the stack as it
    // was.
    ZVStringRef copy = nullptr;
    if (!ZVStringCopy(p_script != nullptr ? p_script : ZVEmptyString, copy))
        return false;
    ZVValueRelease(stack->script);
    stack->script = copy;
    stack->stackbits |= kZVStackByteScriptOnly;
    // A script-only stack still gets a card, since the events and messages of a stack go through
    // its current card. Cards that exist already are kept.
    if (stack->cards == nullptr)
    {
        ZVCard *card = nullptr;
        return ZVStackCreateCard(stack, card);
    }
    return true;
}

// Puts the path behind the folder of the stack's file. With the file "/a/b/main" and the path
// "./c/d" the result is "/a/b/c/d". A substack without a file of its own uses its main stack's.
// False when neither has a file or the file name has no slash.
bool ZVStackResolveRelativePath(ZVStack *stack, ZVStringRef path, ZVStringRef &r_resolved)
{
    if (stack == nullptr || path == nullptr)
        return false;
    ZVStringRef file = stack->filename;
    if (ZVStringIsEmpty(file))
        file = ZVStackGetMainStack(stack)->filename;
    if (ZVStringIsEmpty(file))
        return false;
    uint32_t slash = 0;
    // The last slash ends the folder part. In "/a/b/main" it is at index 4, so slash + 1 copies
    // five characters and keeps the slash itself.
    if (!ZVStringLastIndexOfChar(file, '/', UINT32_MAX, kZVStringOptionCompareExact, slash))
        return false;
    // A leading "./" or ".\" is skipped. A path beginning with ".." is not changed, as its second
    // character is a dot.
    uint32_t skip = 0;
    uint32_t length = ZVStringGetLength(path);
    if (length >= 2 && ZVStringGetCharAtIndex(path, 0) == '.' &&
        (ZVStringGetCharAtIndex(path, 1) == '/' || ZVStringGetCharAtIndex(path, 1) == '\\'))
        skip = 2;
    ZVStringRef folder = nullptr;
    ZVStringRef rest = nullptr;
    bool ok = ZVStringCopySubstring(file, 0, slash + 1, folder) &&
              ZVStringCopySubstring(path, skip, length - skip, rest) && ZVStringFormat(r_resolved, "%@%@", folder, rest);
    // The two parts are released on success and on failure alike; the caller owns only the joined
    // result.
    ZVValueRelease(folder);
    ZVValueRelease(rest);
    return ok;
}

// Always answers true with a string the caller must release: the resolved path when a file is
// there, otherwise the path as given, or the empty string for a null path.
bool ZVStackResolveRelativePathIfExists(ZVStack *stack, ZVStringRef path, ZVStringRef &r_resolved)
{
    ZVStringRef resolved = nullptr;
    if (ZVStackResolveRelativePath(stack, path, resolved))
    {
        if (ZVSystemObject != nullptr && ZVSystemObject->FileExists(resolved))
        {
            r_resolved = resolved;
            return true;
        }
        ZVValueRelease(resolved);
    }
    r_resolved = ZVValueRetain(path != nullptr ? path : ZVEmptyString);
    return true;
}

void ZVStackRelayout(ZVStack *stack)
{
    if (stack != nullptr)
        stack->relayoutpending = 0;
}
