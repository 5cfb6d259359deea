// The table of stack operations the object base class calls, with its defaults.
#include "objects/stack_object_services.h"

#include <cstring>

namespace
{
uint32_t DefaultNewId(ZVStack *) { return 0; }
void DefaultDropFromIdCache(ZVStack *, ZVObject *) {}
ZVObject *DefaultFindObjectById(ZVStack *, ZVObjectType, uint32_t, bool) { return nullptr; }
ZVCard *DefaultFindCardById(ZVStack *, uint32_t) { return nullptr; }
ZVWindowRef DefaultGetWindow(ZVStack *) { return nullptr; }
bool DefaultHasMark(ZVStack *) { return false; }
void DefaultSetMark(ZVStack *, bool) {}
bool DefaultIsMainStack(ZVStack *) { return false; }
bool DefaultComputeBounds(ZVGroup *, bool) { return false; }
ZVStack *DefaultGetSubstacks(ZVStack *) { return nullptr; }
ZVObject *DefaultGetClips(ZVStack *, ZVObjectType) { return nullptr; }
bool DefaultCardHasObject(ZVCard *, uint32_t, bool) { return false; }
bool DefaultHandleAccelerator(uint32_t) { return false; }
ZVObject *DefaultCreateChild(uint8_t) { return nullptr; }
ZVIOStatus DefaultLoadStack(ZVStack *, ZVStreamHandle *, uint32_t) { return kZVIOStatusError; }
ZVObjectType DefaultPartOfControl(ZVObject *) { return kZVObjectTypeCard; }
bool DefaultMoveToLayer(ZVCard *, ZVObject *, uint32_t) { return false; }
ZVObject *DefaultGetMouseControl(ZVCard *) { return nullptr; }
bool DefaultIsEditingBackground(ZVStack *) { return false; }
void DefaultReplaceIdOnCards(ZVStack *, uint32_t, uint32_t) {}
ZVIOStatus DefaultCardObjects(ZVCard *, ZVStreamHandle *, uint32_t) { return kZVIOStatusError; }

const ZVStackObjectServices kDefaults = {
    DefaultNewId,     DefaultDropFromIdCache, DefaultFindObjectById, DefaultFindCardById,  DefaultGetWindow,
    DefaultHasMark,   DefaultSetMark,         DefaultIsMainStack,    DefaultComputeBounds, DefaultGetSubstacks,
    DefaultGetClips,  DefaultCardHasObject,
    DefaultHandleAccelerator, DefaultCreateChild, DefaultLoadStack, DefaultPartOfControl, DefaultMoveToLayer,
    DefaultGetMouseControl, DefaultIsEditingBackground, DefaultReplaceIdOnCards, DefaultCardObjects,
    DefaultCardObjects,
};

ZVStackObjectServices s_services = kDefaults;
} // namespace

void ZVStackObjectServicesInstall(const ZVStackObjectServices *services)
{
    s_services = kDefaults;
    if (services == nullptr)
        return;
    // Every entry the layer leaves empty keeps its default.
    typedef void (*Entry)();
    static_assert(sizeof(ZVStackObjectServices) % sizeof(Entry) == 0, "function pointers only");
    const uint8_t *given = reinterpret_cast<const uint8_t *>(services);
    uint8_t *target = reinterpret_cast<uint8_t *>(&s_services);
    for (size_t offset = 0; offset < sizeof(ZVStackObjectServices); offset += sizeof(Entry))
    {
        Entry entry;
        memcpy(&entry, given + offset, sizeof(Entry));
        if (entry != nullptr)
            memcpy(target + offset, &entry, sizeof(Entry));
    }
}

uint32_t ZVStackNewId(ZVStack *stack) { return stack == nullptr ? 0 : s_services.new_id(stack); }
void ZVStackDropFromIdCache(ZVStack *stack, ZVObject *object)
{
    if (stack != nullptr)
        s_services.drop_from_id_cache(stack, object);
}
ZVObject *ZVStackFindObjectById(ZVStack *stack, ZVObjectType type, uint32_t id, bool flag)
{
    return stack == nullptr ? nullptr : s_services.find_object_by_id(stack, type, id, flag);
}
ZVCard *ZVStackFindCardById(ZVStack *stack, uint32_t id)
{
    return stack == nullptr ? nullptr : s_services.find_card_by_id(stack, id);
}
ZVWindowRef ZVStackGetWindow(ZVStack *stack) { return stack == nullptr ? nullptr : s_services.get_window(stack); }
bool ZVStackHasParentScriptMark(ZVStack *stack) { return stack != nullptr && s_services.has_parent_script_mark(stack); }
void ZVStackSetParentScriptMark(ZVStack *stack, bool mark)
{
    if (stack != nullptr)
        s_services.set_parent_script_mark(stack, mark);
}
bool ZVStackIsMainStack(ZVStack *stack) { return stack != nullptr && s_services.is_main_stack(stack); }
bool ZVGroupComputeBounds(ZVGroup *group, bool dragging)
{
    return group != nullptr && s_services.group_compute_bounds(group, dragging);
}
ZVStack *ZVStackGetSubstacks(ZVStack *stack) { return stack == nullptr ? nullptr : s_services.get_substacks(stack); }
ZVObject *ZVStackGetClips(ZVStack *stack, ZVObjectType type)
{
    return stack == nullptr ? nullptr : s_services.get_clips(stack, type);
}
bool ZVCardRefersToObject(ZVCard *card, uint32_t id, bool marked_only)
{
    return card != nullptr && s_services.card_has_object(card, id, marked_only);
}
bool ZVStacklistHandleAccelerator(uint32_t key) { return s_services.handle_accelerator(key); }
ZVObject *ZVStackNewChild(uint8_t tag) { return s_services.create_child(tag); }
ZVIOStatus ZVStackLoadRecord(ZVStack *stack, ZVStreamHandle *stream, uint32_t version)
{
    return stack == nullptr ? kZVIOStatusError : s_services.load_stack(stack, stream, version);
}
ZVObjectType ZVCardPartOfControl(ZVObject *control) { return s_services.card_part_of_control(control); }
bool ZVCardMoveToLayer(ZVCard *card, ZVObject *control, uint32_t layer)
{
    return card != nullptr && s_services.card_move_to_layer(card, control, layer);
}
ZVObject *ZVCardGetMouseControl(ZVCard *card)
{
    return card == nullptr ? nullptr : s_services.card_get_mouse_control(card);
}
bool ZVStackInBackgroundEditing(ZVStack *stack) { return stack != nullptr && s_services.is_editing_background(stack); }
void ZVStackReplaceIdOnCards(ZVStack *stack, uint32_t old_id, uint32_t new_id)
{
    if (stack != nullptr)
        s_services.replace_id_on_cards(stack, old_id, new_id);
}
ZVIOStatus ZVCardSaveObjects(ZVCard *card, ZVStreamHandle *stream, uint32_t part_id)
{
    return card == nullptr ? kZVIOStatusError : s_services.card_save_objects(card, stream, part_id);
}
ZVIOStatus ZVCardLoadObjects(ZVCard *card, ZVStreamHandle *stream, uint32_t version)
{
    return card == nullptr ? kZVIOStatusError : s_services.card_load_objects(card, stream, version);
}
