// The object steps of references in scripts. The chunk evaluation walks a reference from its
// start (the default stack, a stack expression, me, the target, ...) through the stack,
// background, card, group and control steps, handing each one to a lookup here that narrows the
// object and its part id (the card in whose context per-card data is seen; 0 the current card).
// A lookup that finds nothing adds its code (87 background or group, 88 card, 89 control or
// clip, 91 stack) and leaves the object as it was.
#include "stacks/object_references.h"

#include <vector>

#include "foundation/foundation.h"
#include "foundation/string_compare.h"
#include "system/settings.h"
#include "system/stream.h"
#include "objects/dispatcher.h"
#include "script/object_services.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/card_ring.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"

namespace
{

enum : int32_t
{
    kErrorNoBackground = 87,
    kErrorNoCard = 88,
    kErrorNoControl = 89,
    kErrorNoStack = 91,
};

ZVObject *AsObject(ZVStack *stack) { return static_cast<ZVObject *>(stack); }

bool Fail(ZVExecContext &ctxt, int32_t code)
{
    ZVExecContextLegacyThrow(ctxt, code);
    return false;
}

// The stack an object belongs to (a stack is its own).
ZVStack *StackOf(ZVObject *object)
{
    if (object == nullptr)
        return ZVDefaultStack;
    return object->gettype() == kZVObjectTypeStack ? static_cast<ZVStack *>(object) : object->getstack();
}

// The objects of a ring in order.
template <typename T> std::vector<T *> RingItems(T *head)
{
    std::vector<T *> items;
    if (head == nullptr)
        return items;
    T *node = head;
    do
    {
        items.push_back(node);
        node = ZVDLListNext(node);
    } while (node != head);
    return items;
}

// The index an ordinal word picks among count items: first to tenth, last, middle, any; -1 for
// the others and past the end.
int32_t OrdinalIndex(ZVChunkType ordinal, size_t count)
{
    int64_t index = -1;
    if (ordinal >= kZVChunkTypeFirst && ordinal <= kZVChunkTypeTenth)
        index = ordinal - kZVChunkTypeFirst;
    else if (ordinal == kZVChunkTypeLast)
        index = int64_t(count) - 1;
    else if (ordinal == kZVChunkTypeMiddle)
        index = int64_t(count / 2);
    else if (ordinal == kZVChunkTypeAny && count > 0)
        index = ZVRandomInteger(int32_t(count));
    return index >= 0 && index < int64_t(count) ? int32_t(index) : -1;
}

// A name that is a whole integer: the number it gives.
bool NameIsNumber(ZVNameRef name, int32_t &r_number)
{
    return ZVStringToInteger(ZVNameGetString(name), r_number);
}

bool NameMatches(ZVObject *object, ZVNameRef name)
{
    return object->name != nullptr && ZVNameIsEqualToCaseless(object->name, name);
}

// ---- Cards ------------------------------------------------------------------------------------

// A card passes the navigation filters: only marked cards while the stack limits navigation to
// them, only cards that hold the background when one is given.
bool CardPasses(ZVStack *stack, ZVCard *card, ZVObject *background)
{
    if ((stack->state & kZVStackStateMarked) != 0 && (card->flags & kZVCardFlagMarked) == 0)
        return false;
    return background == nullptr || ZVCardReferencesId(card, background->id);
}

std::vector<ZVCard *> FilteredCards(ZVStack *stack, ZVObject *background)
{
    std::vector<ZVCard *> cards;
    for (ZVCard *card : RingItems(stack->cards))
        if (CardPasses(stack, card, background))
            cards.push_back(card);
    return cards;
}

// The card a selector names: an ordinal word, an id, or a name (an integer n is the n-th card).
ZVCard *FindCard(ZVStack *stack, ZVObject *background, ZVChunkType ordinal, const uint32_t *id, ZVNameRef name)
{
    if (stack->cards == nullptr)
        return nullptr;
    ZVCard *current = stack->curcard != nullptr ? stack->curcard : stack->cards;
    if (id != nullptr)
    {
        if (stack->editing == nullptr && (current->id == *id || current->altid == *id) &&
            CardPasses(stack, current, background))
            return current;
        for (ZVCard *card : RingItems(stack->cards))
            if ((card->id == *id || card->altid == *id) && CardPasses(stack, card, background))
                return card;
        return nullptr;
    }
    if (name != nullptr)
    {
        int32_t number;
        if (NameIsNumber(name, number))
        {
            std::vector<ZVCard *> cards = FilteredCards(stack, background);
            return number > 0 && size_t(number) <= cards.size() ? cards[size_t(number) - 1] : nullptr;
        }
        for (ZVCard *card : RingItems(stack->cards))
            if (NameMatches(card, name) && CardPasses(stack, card, background))
                return card;
        return nullptr;
    }
    switch (ordinal)
    {
    case kZVChunkTypeThis:
        return current;
    case kZVChunkTypeRecent:
        // The card one step back in the recent cards, as "go recent card" would go to.
        return ZVRecentCardsFindItem(-1);
    case kZVChunkTypeNext:
    case kZVChunkTypePrev:
        for (ZVCard *card = current;;)
        {
            card = ordinal == kZVChunkTypeNext ? ZVDLListNext(card) : ZVDLListPrev(card);
            if (card == current)
                return nullptr;
            if (CardPasses(stack, card, background))
                return card;
        }
    default: {
        std::vector<ZVCard *> cards = FilteredCards(stack, background);
        int32_t index = OrdinalIndex(ordinal, cards.size());
        return index >= 0 ? cards[size_t(index)] : nullptr;
    }
    }
}

// The card step: on a stack, or on the background a background step found (its cards only).
bool CardStep(ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &x_part, ZVChunkType ordinal, const uint32_t *id,
              ZVNameRef name, bool marked)
{
    if (ordinal == kZVChunkTypeThis && x_object != nullptr && x_object->gettype() == kZVObjectTypeCard)
        return true;
    // "window" (exactly so) is the card of the stack's window.
    if (name != nullptr && ZVStringIsEqualToCString(ZVNameGetString(name), "window", kZVStringOptionCompareExact))
    {
        name = nullptr;
        ordinal = kZVChunkTypeThis;
    }
    ZVObject *background = nullptr;
    if (x_object != nullptr && x_object->gettype() == kZVObjectTypeGroup)
        background = x_object;
    ZVStack *stack = StackOf(x_object);
    if (stack == nullptr)
        return Fail(ctxt, kErrorNoCard);
    uint32_t saved_state = stack->state;
    if (marked)
        stack->state |= kZVStackStateMarked;
    ZVCard *card = FindCard(stack, background, ordinal, id, name);
    stack->state = (stack->state & ~kZVStackStateMarked) | (saved_state & kZVStackStateMarked);
    if (card == nullptr)
        return Fail(ctxt, kErrorNoCard);
    x_object = card;
    x_part = card->id;
    return true;
}

// ---- Backgrounds and clips of a stack -------------------------------------------------------------

// While a background is edited the stack's groups are in the set-aside control ring.
std::vector<ZVObject *> StackGroups(ZVStack *stack)
{
    std::vector<ZVObject *> groups;
    for (ZVObject *object : RingItems(stack->editing != nullptr ? stack->savecontrols : stack->controls))
        if (object->gettype() == kZVObjectTypeGroup)
            groups.push_back(object);
    return groups;
}

// An object of a list by selector: ordinal, id, or name (an integer n is the n-th).
ZVObject *FindInList(const std::vector<ZVObject *> &items, ZVChunkType ordinal, const uint32_t *id, ZVNameRef name)
{
    if (id != nullptr)
    {
        for (ZVObject *object : items)
            if (object->id == *id)
                return object;
        return nullptr;
    }
    if (name != nullptr)
    {
        int32_t number;
        if (NameIsNumber(name, number))
            return number > 0 && size_t(number) <= items.size() ? items[size_t(number) - 1] : nullptr;
        for (ZVObject *object : items)
            if (NameMatches(object, name))
                return object;
        return nullptr;
    }
    int32_t index = OrdinalIndex(ordinal, items.size());
    return index >= 0 ? items[size_t(index)] : nullptr;
}

bool BackgroundStep(ZVExecContext &ctxt, ZVObject *&x_object, ZVChunkType ordinal, const uint32_t *id,
                    ZVNameRef name)
{
    ZVStack *stack = StackOf(x_object);
    if (stack == nullptr)
        return Fail(ctxt, kErrorNoBackground);
    ZVObject *found = nullptr;
    if (id == nullptr && name == nullptr && ordinal == kZVChunkTypeThis)
    {
        // The background being edited, else the first background of the current card.
        found = reinterpret_cast<ZVObject *>(stack->editing);
        if (found == nullptr)
            found = ZVCardFindObjectByNumber(stack->curcard, kZVObjectTypeGroup, 1, kZVObjectTypeBackground);
    }
    else
        found = FindInList(StackGroups(stack), ordinal, id, name);
    if (found == nullptr)
        return Fail(ctxt, kErrorNoBackground);
    x_object = found;
    return true;
}

bool ClipStep(ZVExecContext &ctxt, ZVObject *&x_object, ZVChunkType type, ZVChunkType ordinal, const uint32_t *id,
              ZVNameRef name)
{
    ZVStack *stack = StackOf(x_object);
    if (stack == nullptr)
        return Fail(ctxt, kErrorNoControl);
    ZVObject *ring = type == kZVChunkTypeAudioClip ? stack->aclips : stack->vclips;
    ZVObject *found = FindInList(RingItems(ring), ordinal, id, name);
    // By id the clips of the main stack and of its substacks count too, then those of every
    // stack the dispatcher holds and of their substacks.
    if (found == nullptr && id != nullptr)
    {
        ZVStack *main = ZVStackGetMainStack(stack);
        std::vector<ZVStack *> stacks = {main};
        for (ZVStack *substack : RingItems(main->substacks))
            stacks.push_back(substack);
        if (ZVDispatcher != nullptr)
            for (ZVStack *held : RingItems(ZVDispatcher->stacks))
                if (held != main)
                {
                    stacks.push_back(held);
                    for (ZVStack *substack : RingItems(held->substacks))
                        stacks.push_back(substack);
                }
        for (size_t i = 0; found == nullptr && i < stacks.size(); i++)
            found = FindInList(RingItems(type == kZVChunkTypeAudioClip ? stacks[i]->aclips : stacks[i]->vclips),
                               ordinal, id, name);
    }
    if (found == nullptr)
        return Fail(ctxt, kErrorNoControl);
    x_object = found;
    return true;
}

// ---- Groups and controls of a card -------------------------------------------------------------------

// The group and control steps: on a card (a stack stands for its current card), by the card's
// own lookups with the card-or-background qualifier. By id with the whole stack to search, a
// control that is not on the card is looked for among all of the stack's controls, and then the
// part id is the current card's.
bool ControlStep(ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &x_part, ZVChunkType type, int32_t qualifier,
                 ZVChunkType ordinal, const uint32_t *id, ZVNameRef name, bool whole_stack)
{
    int32_t code = type == kZVChunkTypeGroup ? kErrorNoBackground : kErrorNoControl;
    if (x_object == nullptr)
        return Fail(ctxt, code);
    ZVObjectType kind = x_object->gettype();
    ZVCard *card = nullptr;
    if (kind == kZVObjectTypeCard)
        card = static_cast<ZVCard *>(x_object);
    else if (kind == kZVObjectTypeStack)
        card = static_cast<ZVStack *>(x_object)->curcard;
    // A group's own children are looked up among its descendants.
    if (ZVGroup *group = ZVObjectAsGroup(x_object))
    {
        ZVObject *child = id != nullptr     ? ZVGroupFindChildById(group, *id, type)
                          : name != nullptr ? ZVGroupFindChildByName(group, name, type)
                                            : ZVGroupFindChildByOrdinal(group, uint32_t(ordinal), type);
        if (child == nullptr)
            return Fail(ctxt, code);
        x_object = child;
        return true;
    }
    if (card == nullptr)
        return Fail(ctxt, code);
    ZVObjectType part = qualifier == kZVChunkTypeBackground || qualifier == kZVChunkTypeCard ? qualifier : 0;
    ZVObject *found = nullptr;
    if (id != nullptr)
    {
        found = ZVCardFindObjectById(card, type, *id, part);
        if (found == nullptr && whole_stack)
        {
            found = ZVStackFindControlById(StackOf(card), type, *id);
            if (found != nullptr)
                x_part = 0;
        }
    }
    else if (name != nullptr)
        found = ZVCardFindObjectByName(card, type, ZVNameGetString(name), part);
    else
        found = ZVCardFindObjectByOrdinal(card, type, uint32_t(ordinal), part);
    if (found == nullptr)
        return Fail(ctxt, code);
    x_object = found;
    return true;
}

// ---- The table's entries ----------------------------------------------------------------------------

bool Step(ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &x_part, ZVChunkType type, int32_t qualifier,
          ZVChunkType ordinal, const uint32_t *id, ZVNameRef name, bool marked, bool whole_stack)
{
    switch (type)
    {
    case kZVChunkTypeCard:
        return CardStep(ctxt, x_object, x_part, ordinal, id, name, marked);
    case kZVChunkTypeBackground:
        return BackgroundStep(ctxt, x_object, ordinal, id, name);
    case kZVChunkTypeAudioClip:
    case kZVChunkTypeVideoClip:
        return ClipStep(ctxt, x_object, type, ordinal, id, name);
    default:
        if (type >= kZVChunkTypeGroup && type <= kZVChunkTypeField)
            return ControlStep(ctxt, x_object, x_part, type, qualifier, ordinal, id, name, whole_stack);
        return Fail(ctxt, kErrorNoControl);
    }
}

// Whether the text holds a stack file: it contains the text header's marker, or is longer than
// 8 units and begins with the binary magic (both exactly so).
bool IsStackData(ZVStringRef text)
{
    ZVStringRef marker = nullptr;
    bool contains = ZVStringCreateWithCString("# Zovalin ", marker) &&
                    ZVStringContains(text, marker, kZVStringOptionCompareExact);
    ZVValueRelease(marker);
    return contains ||
           (ZVStringGetLength(text) > 8 && ZVStringBeginsWithCString(text, "TMBR", kZVStringOptionCompareExact));
}

// The stack steps: stack data held in the value, else the current stack itself or one of its
// substacks, else a main stack of the dispatcher (or one of its substacks), else a stack file
// of that name.
bool StackByName(ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &x_part, ZVNameRef name)
{
    if (IsStackData(ZVNameGetString(name)))
    {
        ZVStack *loaded = ZVStackLoadFromText(ZVNameGetString(name));
        if (loaded == nullptr)
            return Fail(ctxt, kErrorNoStack);
        x_object = AsObject(loaded);
        x_part = 0;
        return true;
    }
    ZVStack *current = StackOf(x_object);
    ZVStack *found = current != nullptr ? ZVTheStackHost.Get().FindStackByName(current, name) : nullptr;
    if (found == nullptr)
        found = ZVDispatchFindStackByName(name);
    // The stack files the current main stack names come before a search for the file.
    if (found == nullptr && current != nullptr)
        found = ZVStackFindStackInStackFiles(current, name);
    if (found == nullptr)
        found = ZVDispatchFindStackFile(ZVNameGetString(name));
    if (found == nullptr)
        return Fail(ctxt, kErrorNoStack);
    x_object = AsObject(found);
    x_part = 0;
    return true;
}

bool StackById(ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &x_part, uint32_t id)
{
    ZVStack *found = ZVDispatchFindStackWithId(id);
    if (found == nullptr)
        return Fail(ctxt, kErrorNoStack);
    x_object = AsObject(found);
    x_part = 0;
    return true;
}

// The template objects by root kind, from "templateButton" (7) to "templateStack" (18).
ZVObject *TemplateObject(ZVChunkKind kind)
{
    switch (kind - kZVChunkKindTemplateButton)
    {
    case 0: return ZVTemplateButton;
    case 1: return ZVTemplateCard;
    case 2: return ZVTemplateField;
    case 3: return ZVTemplateGroup;
    case 4: return ZVTemplateImage;
    case 5: return ZVTemplateGraphic;
    case 6: return ZVTemplateEPS;
    case 7: return ZVTemplateScrollbar;
    case 8: return ZVTemplateAudioClip;
    case 9: return ZVTemplateVideoClip;
    case 10: return ZVTemplatePlayer;
    case 11: return ZVTemplateStack;
    default: return nullptr;
    }
}

} // namespace

bool ZVStackRootObject(ZVChunkKind kind, uint32_t function, ZVObject *&r_object, uint32_t &r_part)
{
    r_part = 0;
    r_object = nullptr;
    switch (kind)
    {
    case kZVChunkKindTarget:
        r_object = ZVTarget;
        break;
    case kZVChunkKindTopStack:
        r_object = AsObject(ZVTopStack);
        break;
    case kZVChunkKindMouseStack:
        r_object = AsObject(ZVMouseStack);
        break;
    case kZVChunkKindTextFunction:
        // With no control to hold it, the focus is on the default stack's current card.
        if (function == kZVChunkFunctionFocusedObject && ZVDefaultStack != nullptr)
            r_object = ZVDefaultStack->curcard;
        break;
    default:
        if (kind >= kZVChunkKindTemplateButton && kind <= kZVChunkKindTemplateStack)
            r_object = TemplateObject(kind);
        break;
    }
    return r_object != nullptr;
}

bool ZVObjectReferenceOwner(ZVObject *object, uint32_t part, ZVScriptObject *&r_owner, uint32_t &r_part)
{
    ZVObject *owner = object->owner;
    if (object->gettype() == kZVObjectTypeStack)
    {
        ZVStack *stack = static_cast<ZVStack *>(object);
        ZVStack *main = ZVStackGetMainStack(stack);
        owner = main != stack ? AsObject(main) : nullptr;
    }
    else if (owner != nullptr && owner->gettype() == kZVObjectTypeStack && object->gettype() != kZVObjectTypeCard)
    {
        // Controls live in the stack's ring: their owner is the card they are seen on.
        ZVStack *stack = static_cast<ZVStack *>(owner);
        ZVCard *card = part != 0 ? ZVStackFindCard(stack, part) : stack->curcard;
        owner = card;
    }
    if (owner == nullptr)
        return false;
    r_owner = owner;
    r_part = part;
    return true;
}

// ---- The chunk evaluation's lookups -----------------------------------------------------------

namespace
{
// The lookups narrow the object model's objects; the chunk evaluation holds the script core's.
template <typename Lookup> bool Narrow(ZVScriptObject *&x_object, Lookup lookup)
{
    ZVObject *object = ZVObjectFrom(x_object);
    bool found = lookup(object);
    x_object = object;
    return found;
}
} // namespace

bool ZVStackChunkLookups::StackByName(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part,
                                      ZVNameRef name)
{
    return Narrow(x_object, [&](ZVObject *&object) { return ::StackByName(ctxt, object, x_part, name); });
}

bool ZVStackChunkLookups::StackById(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part, uint32_t id)
{
    return Narrow(x_object, [&](ZVObject *&object) { return ::StackById(ctxt, object, x_part, id); });
}

bool ZVStackChunkLookups::ObjectByOrdinal(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part,
                                          ZVChunkType type, int32_t qualifier, ZVChunkType ordinal, bool marked)
{
    return Narrow(x_object, [&](ZVObject *&object) {
        return Step(ctxt, object, x_part, type, qualifier, ordinal, nullptr, nullptr, marked, false);
    });
}

bool ZVStackChunkLookups::ObjectById(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part,
                                     ZVChunkType type, int32_t qualifier, uint32_t id, bool whole_stack)
{
    return Narrow(x_object, [&](ZVObject *&object) {
        return Step(ctxt, object, x_part, type, qualifier, kZVChunkTypeNone, &id, nullptr, false, whole_stack);
    });
}

bool ZVStackChunkLookups::ObjectByName(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part,
                                       ZVChunkType type, int32_t qualifier, ZVNameRef name, bool marked)
{
    return Narrow(x_object, [&](ZVObject *&object) {
        return Step(ctxt, object, x_part, type, qualifier, kZVChunkTypeNone, nullptr, name, marked, false);
    });
}

ZVScriptObject *ZVStackChunkLookups::DefaultStack() { return ZVDefaultStack; }

ZVScriptObject *ZVStackChunkLookups::StackOf(ZVScriptObject *object) { return ZVObjectFrom(object)->getstack(); }

ZVScriptObject *ZVStackChunkLookups::CurrentCard(ZVScriptObject *stack)
{
    return ZVTheStackHost.Get().GetCurrentCard(static_cast<ZVStack *>(ZVObjectFrom(stack)));
}

void ZVStackChunkLookups::CountObjects(ZVScriptObject *container, ZVChunkType type, int32_t qualifier,
                                       uint32_t &r_count)
{
    ZVObject *object = ZVObjectFrom(container);
    ZVObjectType object_type = object->gettype();
    if (type == kZVChunkTypeMarked)
    {
        ZVStack *stack = object->getstack();
        if (object_type == kZVObjectTypeGroup)
            ZVTheStackHost.Get().GroupCountChildren(object, kZVChunkTypeCard, nullptr, r_count);
        else if (stack != nullptr)
        {
            ZVTheStackHost.Get().SetMarkedFilter(stack);
            ZVTheStackHost.Get().CountChildren(stack, kZVChunkTypeCard, 0, nullptr, r_count);
            ZVTheStackHost.Get().ClearMarkedFilter(stack);
        }
    }
    else if (object_type == kZVObjectTypeStack)
        ZVTheStackHost.Get().CountChildren(static_cast<ZVStack *>(object), uint32_t(type), uint32_t(qualifier),
                                           nullptr, r_count);
    else if (object_type == kZVObjectTypeCard)
        ZVTheStackHost.Get().CardCountObjects(static_cast<ZVCard *>(object), uint32_t(type), uint32_t(qualifier),
                                              nullptr, r_count, true);
    else if (object_type == kZVObjectTypeGroup)
    {
        ZVTheStackHost.Get().GroupCountChildren(object, uint32_t(type), nullptr, r_count);
        // A group does not count itself among its groups or controls.
        if ((type == kZVChunkTypeGroup || type == kZVChunkTypeControl) && r_count > 0)
            r_count--;
    }
}

// ---- Lookups by selector ----------------------------------------------------------------------------

namespace
{
enum : ZVChunkType
{
    kSelectorById = 27,
    kSelectorByNameOrNumber = 28,
};

// A selector's value: an id (27, a whole number) or a name or number (28); false when an id is
// not a whole number.
bool SelectorValue(ZVChunkType selector, ZVStringRef value, uint32_t &r_id, ZVNameRef &r_name)
{
    r_name = nullptr;
    if (selector == kSelectorById)
    {
        int32_t id;
        if (value == nullptr || !ZVStringToInteger(value, id) || id < 0)
            return false;
        r_id = uint32_t(id);
        return true;
    }
    if (selector == kSelectorByNameOrNumber)
        return ZVNameCreate(value != nullptr ? value : ZVEmptyString, r_name);
    return true;
}
} // namespace

ZVCard *ZVStackFindCard(ZVStack *stack, ZVChunkType selector, ZVStringRef value, ZVObjectType type)
{
    if (stack == nullptr || type != kZVObjectTypeCard)
        return nullptr;
    if (stack->cards == nullptr)
    {
        ZVCard *card = nullptr;
        if (!ZVStackCreateCard(stack, card))
            return nullptr;
        stack->curcard = card;
    }
    uint32_t id = 0;
    ZVNameRef name = nullptr;
    if (!SelectorValue(selector, value, id, name))
        return nullptr;
    // "window", exactly so, is the current card.
    if (name != nullptr && ZVStringIsEqualToCString(ZVNameGetString(name), "window", kZVStringOptionCompareExact))
    {
        ZVValueRelease(name);
        name = nullptr;
        selector = kZVChunkTypeThis;
    }
    ZVCard *card = FindCard(stack, nullptr, selector, selector == kSelectorById ? &id : nullptr, name);
    ZVValueRelease(name);
    return card;
}

ZVObject *ZVStackFindClip(ZVStack *stack, ZVChunkType selector, ZVStringRef value, ZVObjectType type)
{
    if (stack == nullptr || (type != kZVObjectTypeAudioClip && type != kZVObjectTypeVideoClip) ||
        selector == kZVChunkTypeNext || selector == kZVChunkTypePrev)
        return nullptr;
    uint32_t id = 0;
    ZVNameRef name = nullptr;
    if (!SelectorValue(selector, value, id, name))
        return nullptr;
    ZVObject *ring = type == kZVObjectTypeAudioClip ? stack->aclips : stack->vclips;
    ZVObject *clip = FindInList(RingItems(ring), selector, selector == kSelectorById ? &id : nullptr, name);
    ZVValueRelease(name);
    return clip;
}

ZVStack *ZVStackLoadFromText(ZVStringRef text)
{
    char_t *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToNativeBuffer(text, bytes, count))
        return nullptr;
    ZVStack *loaded = nullptr;
    ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes, count);
    if (stream == nullptr || ZVDispatchLoadFile(nullptr, nullptr, stream, loaded) != 0)
        loaded = nullptr;
    if (stream != nullptr)
        ZVStreamRelease(stream);
    ZVMemoryDeallocate(bytes);
    return loaded;
}

