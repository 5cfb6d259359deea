// The Interface module's "create stack" (also with a copy of a group, and the script-only
// form), "create card" and "create <control>": a new main stack with one card, a new card after
// the current card of the default stack, or a copy of a control class's template placed on the
// current card or in a group (a background from the group template, a menu button from the button
// template). "it" becomes the new object's long id. "reset template..." renews
// a class's template.

#include "modules/interface_create.h"

#include "controls/button/button.h"
#include "controls/eps/eps.h"
#include "controls/graphic/graphic.h"
#include "controls/player/player.h"
#include "controls/scrollbar/scrollbar.h"
#include "stacks/control.h"
#include "stacks/control_factory.h"
#include "images/image_layer.h"
#include "stacks/group.h"
#include "text/field.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/dispatcher.h"
#include "objects/property_table.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "stacks/background_editing.h"
#include "stacks/audio_clip.h"
#include "stacks/card.h"
#include "stacks/stack_open.h"
#include "stacks/stack_services.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/video_clip.h"

const ZVExecMethodInfo kZVInterfaceCreateScriptOnlyStackMethod = {"Interface.CreateScriptOnlyStack", 1};
const ZVExecMethodInfo kZVInterfaceCreateStackMethod = {"Interface.CreateStack", 3};
const ZVExecMethodInfo kZVInterfaceCreateStackWithGroupMethod = {"Interface.CreateStackWithGroup", 3};
const ZVExecMethodInfo kZVInterfaceCreateCardMethod = {"Interface.CreateCard", 2};
const ZVExecMethodInfo kZVInterfaceCreateControlMethod = {"Interface.CreateControl", 4};
const ZVExecMethodInfo kZVInterfaceResetTemplateMethod = {"Interface.ResetTemplate", 1};

namespace
{

// Execution errors of the commands.
constexpr int32_t kErrorMainStack = 131;
constexpr int32_t kErrorCantModify = 134;
constexpr int32_t kErrorNoTemplate = 573;
constexpr uint32_t kPropertyMainStack = 329;
// The object words that make a control of another class: a background is a group that is a
// background, a menu a button that is a pulldown menu.
constexpr uint32_t kTypeMenu = 50;

// The default stack when scripts may change it; otherwise error 134 and none.
ZVStack *ModifiableDefaultStack(ZVExecContext &ctxt)
{
    ZVStack *stack = ZVDefaultStack;
    if (stack == nullptr || (stack->flags & kZVStackFlagCantModify) != 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorCantModify);
        return nullptr;
    }
    return stack;
}

ZVObject *TemplateOf(uint32_t type)
{
    switch (type)
    {
    case kZVObjectTypeButton: return ZVTemplateButton;
    case kZVObjectTypeField: return ZVTemplateField;
    case kZVObjectTypeScrollbar: return ZVTemplateScrollbar;
    case kZVObjectTypeGraphic: return ZVTemplateGraphic;
    case kZVObjectTypeImage: return ZVTemplateImage;
    case kZVObjectTypePlayer: return ZVTemplatePlayer;
    case kZVObjectTypeEPS: return ZVTemplateEPS;
    case kZVObjectTypeGroup: return ZVTemplateGroup;
    default: return nullptr;
    }
}

// Names the new object when a non-empty name is given and puts its long id into "it".
void Finish(ZVExecContext &ctxt, ZVObject *object, ZVStringRef name)
{
    if (!ZVStringIsEmpty(name))
    {
        ZVNameRef made = nullptr;
        if (ZVNameCreate(name, made))
            ZVObjectSetName(object, made);
        ZVValueRelease(made);
    }
    ZVStringRef id = nullptr;
    if (object != nullptr && object->getnameofkind(kZVObjectNameKindLongId, id))
        ZVExecContextSetIt(ctxt, id);
    ZVValueRelease(id);
}

} // namespace

namespace
{

// A stack of one card, as a template starts.
ZVStack *NewTemplateStack()
{
    ZVStack *stack = new ZVStack();
    ZVCard *card = nullptr;
    if (!ZVStackCreateCard(stack, card))
    {
        ZVObjectDelete(stack);
        return nullptr;
    }
    return stack;
}

// A new main stack of one card made from the template (hidden for an invisible stack, the
// template keeping its own visibility); none, with error 573, when it cannot be made or the
// dispatcher cannot hold it.
ZVStack *NewStack(ZVExecContext &ctxt, bool invisible)
{
    ZVStack *source = static_cast<ZVStack *>(ZVTemplateStack);
    bool own = source == nullptr;
    if (own && (source = NewTemplateStack()) == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNoTemplate);
        return nullptr;
    }
    uint32_t visible = source->flags & kZVObjectFlagVisible;
    if (invisible)
        source->flags &= ~kZVObjectFlagVisible;
    ZVStack *stack = ZVStackClone(source);
    source->flags = (source->flags & ~kZVObjectFlagVisible) | visible;
    if (own)
        ZVObjectDelete(source);
    // Without a dispatcher to hold it the stack would be lost.
    if (stack != nullptr && !ZVDispatchIsStack(stack))
    {
        ZVObjectDelete(stack);
        stack = nullptr;
    }
    if (stack == nullptr)
        ZVExecContextLegacyThrow(ctxt, kErrorNoTemplate);
    return stack;
}

} // namespace

void ZVInterfaceExecCreateStack(ZVExecContext &ctxt, ZVObject *owner, ZVStringRef name, bool invisible)
{
    ZVStack *stack = NewStack(ctxt, invisible);
    if (stack == nullptr)
        return;
    ZVStack *saved_default = ZVDefaultStack;
    ZVDefaultStack = stack;
    if (owner != nullptr)
    {
        if (!ZVObjectSetPropertyString(stack, ctxt, kPropertyMainStack, ZVNameGetString(owner->name)))
        {
            ZVDefaultStack = saved_default;
            ZVObjectDelete(stack);
            ZVExecContextLegacyThrow(ctxt, kErrorMainStack);
            return;
        }
    }
    ZVStackOpenRect(stack, stack->rect, ZVStackDefaultOpenMode(stack), nullptr, 0, 0);
    ZVDefaultStack = saved_default;
    Finish(ctxt, stack, name);
}

// The new stack takes the rectangle of the group's stack and a copy of the group on its card,
// with new ids and one set of per-card data.
void ZVInterfaceExecCreateStackWithGroup(ZVExecContext &ctxt, ZVObject *object, ZVStringRef name, bool invisible)
{
    ZVControl *group = object != nullptr && object->gettype() == kZVObjectTypeGroup ? ZVObjectAsControl(object)
                                                                                     : nullptr;
    if (group == nullptr)
        return;
    ZVStack *stack = NewStack(ctxt, invisible);
    if (stack == nullptr)
        return;
    if (group->getstack() != nullptr)
        stack->rect = group->getstack()->rect;
    ZVStack *saved_default = ZVDefaultStack;
    ZVDefaultStack = stack;
    ZVControl *copy = group->clone(false, kZVPlacementNone, false);
    if (copy != nullptr)
    {
        copy->owner = stack->curcard;
        copy->id = 0;
        copy->reducecarddata();
        ZVControlAttachToParent(copy, kZVPlacementNone, false);
    }
    ZVStackOpenRect(stack, stack->rect, ZVStackDefaultOpenMode(stack), nullptr, 0, 0);
    ZVDefaultStack = saved_default;
    Finish(ctxt, stack, name);
}

// A script-only stack: not made from the template, owned by the home stack, hidden, with an
// empty script and one card.
void ZVInterfaceExecCreateScriptOnlyStack(ZVExecContext &ctxt, ZVStringRef name)
{
    if (ZVDispatcher == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNoTemplate);
        return;
    }
    ZVStack *stack = new ZVStack();
    if (!ZVStackInitScriptOnly(stack, ZVEmptyString))
    {
        ZVObjectDelete(stack);
        ZVExecContextLegacyThrow(ctxt, kErrorNoTemplate);
        return;
    }
    stack->flags &= ~kZVObjectFlagVisible;
    stack->owner = ZVHomeStack;
    ZVDispatchAddStack(stack);
    ZVStackSendMessage(stack->curcard != nullptr ? stack->curcard : stack->cards, "newStack");
    Finish(ctxt, stack, name);
}

void ZVInterfaceExecCreateCard(ZVExecContext &ctxt, ZVStringRef name, bool)
{
    ZVStack *stack = ModifiableDefaultStack(ctxt);
    if (stack == nullptr)
        return;
    ZVStackStopEditingBackground(stack);
    // A copy of the template's own properties; the template holds no objects.
    ZVCard *card = ZVTemplateCard != nullptr ? new ZVCard(*static_cast<ZVCard *>(ZVTemplateCard)) : new ZVCard();
    card->owner = stack;
    card->id = ZVStackNextId(stack);
    card->rect = {0, 0, stack->rect.width, stack->rect.height};
    // The new card shares the current card's backgrounds.
    ZVCard *current = stack->curcard;
    if (current != nullptr && current->objptrs != nullptr)
    {
        ZVObjectRef *ref = current->objptrs;
        do
        {
            ZVObject *object = ZVObjectRefResolve(ref);
            if (object != nullptr && object->gettype() == kZVObjectTypeGroup &&
                (object->flags & kZVGroupFlagShared) != 0)
                ZVCardAddObject(card, object);
            ref = ZVDLListNext(ref);
        } while (ref != current->objptrs);
    }
    if (stack->cards == nullptr)
    {
        ZVStackAppendCard(stack, card);
        stack->curcard = card;
    }
    else
        ZVStackInsertCardAfterCurrent(stack, card);
    Finish(ctxt, card, name);
}

void ZVInterfaceExecCreateControl(ZVExecContext &ctxt, ZVStringRef name, uint32_t type, ZVObject *group,
                                  bool invisible)
{
    ZVStack *stack = ModifiableDefaultStack(ctxt);
    if (stack == nullptr)
        return;
    bool background = type == kZVObjectTypeBackground, menu = type == kTypeMenu;
    uint32_t kind = background ? kZVObjectTypeGroup : menu ? kZVObjectTypeButton : type;
    ZVControl *source = ZVObjectAsControl(TemplateOf(kind));
    ZVObject *container = group != nullptr ? group : static_cast<ZVObject *>(stack->curcard);
    if (source == nullptr || container == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNoTemplate);
        return;
    }
    // A background lies on cards: not inside a group, nor while a background is edited.
    if (background && (group != nullptr || stack->editing != nullptr))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorBackgroundNotAllowed);
        return;
    }
    // Groups nest no deeper than the limit.
    if (!ZVGroupCanHold(container, source))
    {
        ZVResultSetCString("groups nested too deeply");
        return;
    }
    // The copy is attached to the template's owner, which is the container for the while; a
    // background is copied from the group template given background behaviour for the while.
    ZVObject *saved_owner = source->owner;
    uint32_t saved_flags = source->flags;
    source->owner = container;
    if (background)
        source->flags = (source->flags & ~kZVGroupFlagNoBackground) | kZVGroupFlagShared;
    ZVControl *made = source->clone(true, kZVPlacementCenter, invisible);
    source->owner = saved_owner;
    source->flags = saved_flags;
    if (made == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNoTemplate);
        return;
    }
    if (ZVButton *button = menu ? ZVObjectAsButton(made) : nullptr)
    {
        uint32_t visible = made->flags & kZVObjectFlagVisible;
        ZVButtonInitAsMenuEntry(button);
        button->flags = (button->flags & ~kZVObjectFlagVisible) | visible;
        ZVButtonSetUpMenu(button);
        ZVControlRedraw(made);
    }
    Finish(ctxt, made, name);
}

// ---- Resetting the templates ---------------------------------------------------------------------

namespace
{

ZVObject *NewField() { return new ZVField(); }
ZVObject *NewGroup() { return new ZVGroup(); }

// The template codes of "reset template..." and the engine's templates they renew. The card
// and stack templates (6, 14) and the clip templates (4, 15) are renewed apart.
constexpr int32_t kTemplateCodeAudioClip = 4;
constexpr int32_t kTemplateCodeCard = 6;
constexpr int32_t kTemplateCodeStack = 14;
constexpr int32_t kTemplateCodeVideoClip = 15;
struct TemplateRow
{
    int32_t code;
    ZVObject **slot;
    ZVObject *(*make)();
};
const TemplateRow kTemplateRows[] = {
    {5, &ZVTemplateButton, ZVButtonNew},   {7, &ZVTemplateEPS, ZVEPSNew},
    {8, &ZVTemplateField, NewField},       {9, &ZVTemplateGraphic, ZVGraphicNew},
    {10, &ZVTemplateGroup, NewGroup},      {11, &ZVTemplateImage, ZVImageConstruct},
    {12, &ZVTemplatePlayer, ZVPlayerNew},  {13, &ZVTemplateScrollbar, ZVScrollbarNew},
};

} // namespace

// A template that exists is replaced by a new default object of its class, and deleted.
void ZVInterfaceExecResetTemplate(ZVExecContext &, int32_t which)
{
    if ((which == kTemplateCodeAudioClip && ZVTemplateAudioClip != nullptr) ||
        (which == kTemplateCodeVideoClip && ZVTemplateVideoClip != nullptr))
    {
        bool audio = which == kTemplateCodeAudioClip;
        ZVObject *made = audio ? ZVAudioClipConstruct() : ZVVideoClipConstruct();
        if (made == nullptr)
            return;
        ZVObject *&slot = audio ? ZVTemplateAudioClip : ZVTemplateVideoClip;
        ZVObjectDelete(slot);
        slot = made;
        return;
    }
    if ((which == kTemplateCodeCard && ZVTemplateCard != nullptr) ||
        (which == kTemplateCodeStack && ZVTemplateStack != nullptr))
    {
        ZVObject *made = which == kTemplateCodeCard ? static_cast<ZVObject *>(new ZVCard())
                                                    : static_cast<ZVObject *>(NewTemplateStack());
        if (made == nullptr)
            return;
        ZVObject *&slot = which == kTemplateCodeCard ? ZVTemplateCard : ZVTemplateStack;
        ZVObjectDelete(slot);
        slot = made;
        return;
    }
    for (const TemplateRow &row : kTemplateRows)
        if (row.code == which && *row.slot != nullptr)
        {
            ZVObject *made = row.make();
            if (made == nullptr)
                return;
            ZVControlDelete(*row.slot);
            *row.slot = made;
            return;
        }
}

bool ZVInterfaceMakeCardStackAndClipTemplates()
{
    ZVTemplateCard = new ZVCard();
    ZVTemplateStack = NewTemplateStack();
    ZVTemplateAudioClip = ZVAudioClipConstruct();
    ZVTemplateVideoClip = ZVVideoClipConstruct();
    return ZVTemplateStack != nullptr;
}

void ZVInterfaceFreeCardStackAndClipTemplates()
{
    ZVObject **templates[] = {&ZVTemplateCard, &ZVTemplateStack, &ZVTemplateAudioClip, &ZVTemplateVideoClip};
    for (ZVObject **slot : templates)
    {
        if (*slot != nullptr)
            ZVObjectDelete(*slot);
        *slot = nullptr;
    }
}
