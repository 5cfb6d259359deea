// The stack layer's side of what the lower layers ask of it (the object base's stack services,
// the stacks as the script core asks them), the mode hooks' stacks, the short list of
// open stacks, the bridge to the dispatcher for main stacks, and the classes of stack children
// by record tag.
#include <cstdio>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object_script.h"
#include "stacks/stack_file.h"
#include "script/error_list.h"
#include "script/handler_list.h"
#include "script/number_format.h"
#include "script/support.h"
#include "script/display_host.h"
#include "stacks/audio_clip.h"
#include "stacks/background_editing.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/object_hosts.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_mode.h"
#include "stacks/stack_script_host.h"
#include "stacks/stack_services.h"
#include "stacks/video_clip.h"

// ---- The open stacks ----------------------------------------------------------------------------------

void ZVStacklistAdd(ZVStack *stack) { ZVStacklistAdd(ZVOpenStacks, stack); }
void ZVStacklistRemove(ZVStack *stack) { ZVStacklistRemove(ZVOpenStacks, stack); }

void ZVStacklistForget(ZVStack *stack)
{
    ZVStacklistRemove(ZVOpenStacks, stack);
    ZVStacklistRemove(ZVStacksToDelete, stack);
}

uint32_t ZVStacklistCount() { return uint32_t(ZVOpenStacks.entries.size()); }
ZVStack *ZVStacklistFront() { return ZVOpenStacks.entries.empty() ? nullptr : ZVOpenStacks.entries.front(); }

ZVStack *ZVStacklistFindByName(ZVNameRef name, ZVStack *except)
{
    if (name == nullptr)
        return nullptr;
    for (ZVStack *stack : ZVOpenStacks.entries)
        if (stack != except && ZVNameIsEqualToCaseless(stack->name, name))
            return stack;
    return nullptr;
}

// ---- The dispatcher --------------------------------------------------------------------------------------

void ZVStackJoinDispatcher(ZVStack *stack) { ZVDispatchAddStack(stack); }
void ZVStackLeaveDispatcher(ZVStack *stack) { ZVDispatchRemoveStack(stack); }

ZVExecStatus ZVStackPassToDispatcher(ZVStack *, uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    if (ZVDispatcher == nullptr)
        return kZVExecStatusNotHandled;
    return ZVDispatchHandleMessage(ZVDispatcher, kind, message, parameters);
}

// ---- Child classes ---------------------------------------------------------------------------------------

namespace
{
ZVStackChildConstructor s_constructors[256];
ZVStackChildCopier s_copiers[64];
} // namespace

void ZVStackRegisterChildConstructor(uint8_t tag, ZVStackChildConstructor constructor) { s_constructors[tag] = constructor; }

ZVObject *ZVStackCreateChild(uint8_t tag)
{
    if (tag == 4)
        return new ZVCard();
    return s_constructors[tag] != nullptr ? s_constructors[tag]() : nullptr;
}

void ZVStackRegisterChildCopier(ZVObjectType type, ZVStackChildCopier copier)
{
    if (type < 64)
        s_copiers[type] = copier;
}

ZVObject *ZVStackCloneChild(ZVObject *source)
{
    if (source == nullptr)
        return nullptr;
    ZVObjectType type = source->gettype();
    if (type == kZVObjectTypeCard)
        return new ZVCard(*static_cast<ZVCard *>(source));
    if (type < 64 && s_copiers[type] != nullptr)
    {
        ZVObject *copy = s_copiers[type](source);
        if (copy != nullptr)
            copy->id = source->id;
        return copy;
    }
    return nullptr;
}

// ---- What the object model asks ------------------------------------------------------------------------

uint32_t ZVStackLayerObjectHost::NewId(ZVStack *stack) { return stack != nullptr ? ZVStackNextId(stack) : 0; }
void ZVStackLayerObjectHost::DropFromIdCache(ZVStack *stack, ZVObject *object)
{
    if (stack != nullptr)
        ZVStackIdCacheRemove(stack, object);
}
ZVObject *ZVStackLayerObjectHost::FindObjectById(ZVStack *stack, ZVObjectType type, uint32_t id)
{
    return stack != nullptr ? ZVStackFindControlById(stack, type, id) : nullptr;
}
ZVCard *ZVStackLayerObjectHost::FindCardById(ZVStack *stack, uint32_t id)
{
    return stack != nullptr ? ZVStackFindCard(stack, id) : nullptr;
}
ZVWindowRef ZVStackLayerObjectHost::GetWindow(ZVStack *stack) { return stack != nullptr ? stack->window : nullptr; }
bool ZVStackLayerObjectHost::HasParentScriptMark(ZVStack *stack)
{
    return stack != nullptr && (stack->extflags & kZVStackExtParentScriptHolder) != 0;
}
void ZVStackLayerObjectHost::SetParentScriptMark(ZVStack *stack, bool mark)
{
    if (stack == nullptr)
        return;
    if (mark)
        stack->extflags |= kZVStackExtParentScriptHolder;
    else
        stack->extflags &= ~kZVStackExtParentScriptHolder;
}
bool ZVStackLayerObjectHost::IsMainStack(ZVStack *stack) { return stack != nullptr && ZVDispatchIsStack(stack); }
// A substack keeps no file name of its own (it is saved in its main stack's file), so only a
// main stack answers, with the file the script core's stack host knows.
bool ZVStackLayerObjectHost::GetOwnFileName(ZVStack *stack, ZVStringRef &r_file_name)
{
    ZVStringRef file = nullptr;
    if (!IsMainStack(stack) || !ZVTheStackHost.Get().GetFileName(stack, file))
        return false;
    if (file == nullptr || ZVStringIsEmpty(file))
    {
        ZVValueRelease(file);
        return false;
    }
    r_file_name = file;
    return true;
}
ZVStack *ZVStackLayerObjectHost::GetSubstacks(ZVStack *stack) { return stack != nullptr ? stack->substacks : nullptr; }
ZVObject *ZVStackLayerObjectHost::GetClips(ZVStack *stack, ZVObjectType type)
{
    if (stack == nullptr)
        return nullptr;
    return type == kZVObjectTypeAudioClip ? stack->aclips : type == kZVObjectTypeVideoClip ? stack->vclips : nullptr;
}
bool ZVStackLayerObjectHost::IsEditingBackground(ZVStack *stack)
{
    return stack != nullptr && ZVStackIsEditingBackground(stack);
}
void ZVStackLayerObjectHost::ReplaceIdOnCards(ZVStack *stack, uint32_t old_id, uint32_t new_id)
{
    if (stack == nullptr || stack->cards == nullptr)
        return;
    ZVCard *card = stack->cards;
    do
    {
        ZVCardReplaceId(card, old_id, new_id);
        card = static_cast<ZVCard *>(card->next);
    } while (card != nullptr && card != stack->cards);
}
ZVIOStatus ZVStackLayerObjectHost::LoadRecord(ZVStack *stack, ZVStreamHandle *stream, uint32_t version)
{
    return stack != nullptr ? stack->loadstack(stream, version) : kZVIOStatusError;
}
ZVObjectType ZVStackLayerObjectHost::GetCardPart(ZVObject *control) { return ZVCardPartOfObject(control); }
bool ZVStackLayerObjectHost::MoveToLayer(ZVCard *card, ZVObject *control, uint32_t layer)
{
    return card != nullptr && ZVCardRelayerObject(card, control, layer);
}
ZVObject *ZVStackLayerObjectHost::GetMouseControl(ZVCard *card)
{
    return card != nullptr && card->mfocused != nullptr ? ZVObjectRefResolve(card->mfocused) : nullptr;
}
bool ZVStackLayerObjectHost::HandleAccelerator(uint32_t key) { return ZVStacklistHandleAccelerator(ZVOpenStacks, key); }
ZVObject *ZVStackLayerObjectHost::NewChild(uint8_t tag) { return ZVStackCreateChild(tag); }

// ---- The mode hooks' stacks ----------------------------------------------------------------------

namespace
{
bool CopyStack(ZVStack *source, ZVStack *&r_copy)
{
    if (source == nullptr)
        return false;
    r_copy = new ZVStack(*source);
    return true;
}
} // namespace

bool ZVStackModeStacks::CreateStack(ZVStack *&r_stack)
{
    r_stack = new ZVStack();
    return true;
}

bool ZVStackModeStacks::CopyStack(ZVStack *source, ZVStack *&r_copy) { return ::CopyStack(source, r_copy); }

ZVWindowRef ZVStackModeStacks::GetStackWindow(ZVStack *stack) { return stack != nullptr ? stack->window : nullptr; }

void ZVStacksInstallServices()
{
    ZVGroupsInitialize();
    ZVAudioClipsInitialize();
    ZVVideoClipsInitialize();
}

// ---- What the script core and the object model ask of stacks --------------------------------------

namespace
{
// Counts along a ring up to and including the stop object.
template <typename T> void CountRing(T *head, ZVObject *stop, bool (*counts)(T *), uint32_t &r_count)
{
    if (head == nullptr)
        return;
    T *node = head;
    do
    {
        if (counts == nullptr || counts(node))
            r_count++;
        if (node == stop)
            return;
        node = ZVDLListNext(node);
    } while (node != head);
}
bool IsGroupNode(ZVObject *object) { return object->gettype() == kZVObjectTypeGroup; }
} // namespace

ZVStack *ZVStackScriptHost::FindStackByName(ZVStack *stack, ZVNameRef name)
{
    if (stack == nullptr || name == nullptr)
        return nullptr;
    if (ZVNameIsEqualToCaseless(stack->name, name))
        return stack;
    ZVStack *substack = ZVStackGetSubstackByName(ZVStackGetMainStack(stack), name);
    if (substack != nullptr)
        return substack;
    ZVStack *main = ZVStackGetMainStack(stack);
    if (main != stack && ZVNameIsEqualToCaseless(main->name, name))
        return main;
    return ZVDispatcher != nullptr ? ZVDispatchFindStackByName(name) : nullptr;
}

void ZVStackScriptHost::CountChildren(ZVStack *stack, uint32_t type, uint32_t qualifier, ZVObject *stop,
                                      uint32_t &r_count)
{
    r_count = 0;
    if (stack == nullptr)
        return;
    switch (type)
    {
    case kZVObjectTypeStack:
        CountRing<ZVStack>(ZVStackGetMainStack(stack)->substacks, stop, nullptr, r_count);
        break;
    case kZVObjectTypeAudioClip:
        CountRing<ZVObject>(stack->aclips, stop, nullptr, r_count);
        break;
    case kZVObjectTypeVideoClip:
        CountRing<ZVObject>(stack->vclips, stop, nullptr, r_count);
        break;
    case kZVObjectTypeCard:
        // Navigation limited to marked cards counts only those.
        if ((stack->state & kZVStackStateMarked) != 0)
            CountRing<ZVCard>(stack->cards, stop, [](ZVCard *card) { return (card->flags & kZVCardFlagMarked) != 0; },
                              r_count);
        else
            CountRing<ZVCard>(stack->cards, stop, nullptr, r_count);
        break;
    case kZVObjectTypeBackground:
        CountRing<ZVObject>(stack->controls, stop, IsGroupNode, r_count);
        break;
    default:
        ZVCardCountObjectsOfType(stack->curcard, type, qualifier, stop, r_count, true);
        break;
    }
}
ZVCard *ZVStackScriptHost::GetCurrentCard(ZVStack *stack) { return stack != nullptr ? stack->curcard : nullptr; }
ZVObject *ZVCardFindFirstField(ZVCard *card) { return ZVCardFindObjectByNumber(card, kZVObjectTypeField, 1, 0); }
uint32_t ZVStackGetMode(ZVStack *stack) { return uint32_t(ZVStackGetWindowMode(stack)); }
uint16_t ZVStackGetDefaultStyle(ZVStack *stack)
{
    return stack != nullptr ? uint16_t(stack->flags & kZVStackFlagStyleMask) : 0;
}
void ZVStackRaiseWindow(ZVStack *stack)
{
    if (stack != nullptr && stack->window != nullptr && ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->RaiseWindow(stack->window);
}
ZVRectangle ZVStackScriptHost::RectToGlobal(ZVStack *stack, ZVRectangle rect)
{
    if (stack == nullptr)
        return rect;
    ZVRectangle window_rect = stack->getrect(true);
    rect.x = int16_t(rect.x + window_rect.x);
    rect.y = int16_t(rect.y + window_rect.y - stack->vscroll);
    return rect;
}

bool ZVStackScriptHost::StacklistIsEmpty() { return ZVStacklistIsEmpty(ZVOpenStacks); }
bool ZVStackScriptHost::CardCountObjects(ZVCard *card, uint32_t chunk_type, uint32_t qualifier, ZVObject *stop,
                                         uint32_t &r_count, bool flag)
{
    return ZVCardCountObjectsOfType(card, chunk_type, qualifier, stop, r_count, flag);
}
// The descendants of a group of the chunk's type (the group itself among groups and controls),
// up to and including stop; the cards that hold the group for the card type.
void ZVStackScriptHost::GroupCountChildren(ZVObject *group, uint32_t chunk_type, ZVObject *stop, uint32_t &r_count)
{
    uint16_t count = 0;
    if (ZVGroup *real = ZVObjectAsGroup(group))
        real->count(ZVObjectType(chunk_type), stop, count);
    r_count = count;
}
void ZVStackScriptHost::SetMarkedFilter(ZVStack *stack)
{
    if (stack != nullptr)
        stack->state |= kZVStackStateMarked;
}
void ZVStackScriptHost::ClearMarkedFilter(ZVStack *stack)
{
    if (stack != nullptr)
        stack->state &= ~kZVStackStateMarked;
}
bool ZVStackScriptHost::GetFileName(ZVStack *stack, ZVStringRef &r_file_name)
{
    if (stack == nullptr)
        return false;
    ZVStack *main = ZVStackGetMainStack(stack);
    ZVStringRef file = !ZVStringIsEmpty(stack->filename) ? stack->filename : main->filename;
    if (ZVStringIsEmpty(file))
        return false;
    r_file_name = ZVValueRetain(file);
    return true;
}

// ---- Substacks, cards and names -------------------------------------------------------------------------

namespace
{
template <typename Test> ZVStack *FindSubstack(ZVStack *stack, Test test)
{
    ZVStack *head = ZVStackGetMainStack(stack)->substacks;
    if (head == nullptr)
        return nullptr;
    ZVStack *node = head;
    uint32_t number = 1;
    do
    {
        if (test(node, number))
            return node;
        number++;
        node = ZVDLListNext(node);
    } while (node != head);
    return nullptr;
}
} // namespace

ZVStack *ZVStackFindSubstackByName(ZVStack *stack, ZVNameRef name)
{
    if (stack == nullptr || name == nullptr)
        return nullptr;
    if (stack->name != nullptr && ZVNameIsEqualToCaseless(stack->name, name))
        return stack;
    int32_t number;
    if (ZVStringToInteger(ZVNameGetString(name), number))
        return FindSubstack(stack, [&](ZVStack *, uint32_t n) { return number > 0 && n == uint32_t(number); });
    return FindSubstack(stack, [&](ZVStack *node, uint32_t) {
        return node->name != nullptr && ZVNameIsEqualToCaseless(node->name, name);
    });
}

ZVStack *ZVStackFindSubstackById(ZVStack *stack, uint32_t id)
{
    if (stack == nullptr || id == 0)
        return nullptr;
    if (stack->altid == id)
        return stack;
    return FindSubstack(stack, [&](ZVStack *node, uint32_t) { return node->altid == id; });
}

ZVStack *ZVStackMatchName(ZVStack *stack, ZVObjectType type, ZVNameRef name)
{
    if (stack == nullptr || type != kZVObjectTypeStack || name == nullptr)
        return nullptr;
    if (stack->name != nullptr && ZVNameIsEqualToCaseless(stack->name, name))
        return stack;
    if (!ZVStringIsEmpty(stack->filename) &&
        ZVStringIsEqualTo(stack->filename, ZVNameGetString(name), kZVStringOptionCompareCaseless))
        return stack;
    return nullptr;
}

ZVStack *ZVStackMatchId(ZVStack *stack, ZVObjectType type, uint32_t id, bool alternate)
{
    if (stack == nullptr || type != kZVObjectTypeStack)
        return nullptr;
    return (alternate ? uint32_t(stack->altid) : stack->id) == id ? stack : nullptr;
}

void ZVStackSetCardNumber(ZVStack *stack, ZVCard *card, uint32_t n)
{
    if (stack == nullptr || card == nullptr || card->owner != stack || stack->cards == nullptr)
        return;
    // Out of the ring, then in before the card now at position n (or at the end).
    ZVDLListRemove(card, stack->cards);
    ZVCard *before = n > 1 ? ZVStackGetCardByNumber(stack, n) : stack->cards;
    if (n <= 1 || stack->cards == nullptr)
        ZVDLListInsertTo(card, stack->cards);
    else if (before != nullptr)
        ZVDLListSplice(before, card);
    else
        ZVDLListAppendTo(card, stack->cards);
    ZVStackInvalidateTitle(stack);
}

void ZVStackAddCard(ZVStack *stack, ZVCard *card)
{
    if (stack == nullptr || card == nullptr)
        return;
    if (stack->cards == nullptr)
    {
        ZVStackAppendCard(stack, card);
        stack->curcard = card;
    }
    else
    {
        ZVStackInsertCardAfterCurrent(stack, card);
        ZVStackGoCard(stack, card, true);
    }
    ZVStackSendMessage(card, "newCard");
}

void ZVStackCloseSubstackWindows(ZVStack *stack)
{
    if (stack == nullptr || ZVStackGetMainStack(stack) != stack || stack->opened != 0 || stack == ZVHomeStack ||
        (stack->flags & kZVStackFlagDestroyStack) == 0 || stack->opensubstacks != 0)
        return;
    ZVStacklistRemove(ZVStacksToDelete, stack);
    ZVStacklistAdd(ZVStacksToDelete, stack);
}

bool ZVStackSetScriptFromText(ZVStack *stack, ZVStringRef text)
{
    if (stack == nullptr || !ZVObjectSetScriptText(stack, text))
        return false;
    const char *command = ZVEngineProgramName != nullptr ? ZVEngineProgramName : "";
    ZVErrorListClear(ZVParseErrorList);
    if (!ZVObjectParseScript(stack, false, true))
    {
        fprintf(stderr, "%s: Script parsing error at line %d, column %d\n", command,
                int(ZVParseErrorList != nullptr ? ZVParseErrorList->first_line : 0),
                int(ZVParseErrorList != nullptr ? ZVParseErrorList->first_column : 0));
        return false;
    }
    ZVStringRef handlers = nullptr;
    bool none = stack->handlerlist == nullptr ||
                (ZVHandlerlistGetHandlerDescriptions(stack->handlerlist, false, handlers) && ZVStringIsEmpty(handlers));
    ZVValueRelease(handlers);
    if (none)
    {
        fprintf(stderr, "%s: Script has no handlers\n", command);
        return false;
    }
    return true;
}

void ZVStackSaveRequest(ZVStack *stack)
{
    if (stack == nullptr || stack->curcard == nullptr)
        return;
    ZVExecStatus status = ZVStackSendMessage(stack->curcard, "saveStackRequest");
    if (status == kZVExecStatusPass || status == kZVExecStatusNotHandled)
        ZVDispatchSaveStack(ZVStackGetMainStack(stack), nullptr);
}

void ZVStackSetIdleCallback(ZVStack *stack, ZVStackIdleCallback callback)
{
    if (stack == nullptr)
        return;
    stack->idlefunc = callback;
    stack->handledbits |= kZVHandledIdle;
    ZVTheDisplayHost.Get().DelayMessage(stack, ZVNameLookupCString("idle"), ZVIdleRate != 0 ? ZVIdleRate : 200);
}

// ---- Copies and windows ---------------------------------------------------------------------------------

ZVStack *ZVStackClone(ZVStack *stack)
{
    if (stack == nullptr)
        return nullptr;
    ZVStack *copy = nullptr;
    if (!CopyStack(stack, copy))
        return nullptr;
    copy->owner = ZVHomeStack != nullptr ? static_cast<ZVObject *>(ZVHomeStack) : nullptr;
    ZVStackJoinDispatcher(copy);
    // Centred on the default stack, then moved on so that the copy does not hide its source; the
    // engine's template stack at the origin is copied where it is.
    if (ZVDefaultStack != nullptr && ZVDefaultStack != copy)
    {
        const ZVRectangle &around = ZVDefaultStack->rect;
        copy->rect.x = int16_t(around.x + (int32_t(around.width) - int32_t(copy->rect.width)) / 2);
        copy->rect.y = int16_t(around.y + (int32_t(around.height) - int32_t(copy->rect.height)) / 2);
    }
    if (stack->rect.x != 0 || stack->rect.y != 0)
    {
        copy->rect.x = int16_t(copy->rect.x + 32);
        copy->rect.y = int16_t(copy->rect.y + 32);
    }
    ZVStackSendMessage(copy->curcard != nullptr ? copy->curcard : copy->cards, "newStack");
    return copy;
}

void ZVStackStoreFileName(ZVStack *stack, ZVStringRef path)
{
    if (stack == nullptr)
        return;
    // Engine paths and native paths are the same here.
    ZVStringRef copy = nullptr;
    if (path != nullptr && !ZVStringCopy(path, copy))
        return;
    ZVValueRelease(stack->filename);
    stack->filename = copy;
}

bool ZVStackCardHasObject(ZVStack *stack, uint32_t card_id, ZVObject *object)
{
    if (stack == nullptr || object == nullptr)
        return false;
    ZVCard *card = card_id != 0 ? ZVStackFindCard(stack, card_id) : nullptr;
    if (card == nullptr)
        card = stack->curcard;
    return card != nullptr && ZVCardReferencesId(card, object->id);
}

void ZVStackTakeOverWindow(ZVStack *stack, ZVWindowRef window)
{
    if (stack == nullptr || window == nullptr)
        return;
    stack->window = window;
    stack->state |= kZVStackStateForeign;
    ZVRectangle rect;
    if (ZVDisplayCurrent != nullptr && ZVDisplayCurrent->GetWindowGeometry(window, rect))
        stack->rect = rect;
}
