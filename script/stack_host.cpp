// The table through which the script core and the object model reach the stacks, with the
// defaults that stand in until the stack layer installs its own.
#include "script/stack_host.h"

#include "system/service_tables.h"
#include "script/object_services.h"

namespace
{
void DefaultNothing() {}

ZVStack *DefaultFindStackByName(ZVStack *, ZVNameRef) { return nullptr; }
ZVCard *DefaultGetCurrentCard(ZVStack *) { return nullptr; }
ZVObject *DefaultCardFindFirstField(ZVCard *) { return nullptr; }
uint32_t DefaultGetMode(ZVStack *) { return 0; }
uint16_t DefaultGetDefaultStyle(ZVStack *) { return 0; }
void DefaultStackNothing(ZVStack *) {}
ZVRectangle DefaultRectToGlobal(ZVStack *, ZVRectangle rect) { return rect; }
uint32_t DefaultGetCurrentTool(ZVStack *) { return 0; }
void DefaultUpdateCursor(ZVStack *, bool) {}
void DefaultCountChildren(ZVStack *, uint32_t, uint32_t, ZVObject *, uint32_t &r_count) { r_count = 0; }
bool DefaultCardCountObjects(ZVCard *, uint32_t, uint32_t, ZVObject *, uint32_t &r_count, bool)
{
    r_count = 0;
    return true;
}
void DefaultGroupCountChildren(ZVGroup *, uint32_t, ZVObject *, uint32_t &r_count) { r_count = 0; }
bool DefaultStacklistIsEmpty() { return true; }
bool DefaultGetFileName(ZVStack *, ZVStringRef &) { return false; }

const ZVStackServices kDefaultStackServices = {
    DefaultFindStackByName,
    DefaultGetCurrentCard,
    DefaultCardFindFirstField,
    DefaultGetMode,
    DefaultGetDefaultStyle,
    DefaultStackNothing,
    DefaultRectToGlobal,
    DefaultStackNothing,
    DefaultGetCurrentTool,
    DefaultUpdateCursor,
    DefaultCountChildren,
    DefaultCardCountObjects,
    DefaultGroupCountChildren,
    DefaultStackNothing,
    DefaultStackNothing,
    DefaultStacklistIsEmpty,
    DefaultNothing,
    DefaultNothing,
    DefaultGetFileName,
};

ZVStackServices s_stack_services = kDefaultStackServices;
} // namespace

void ZVStackServicesInstall(const ZVStackServices *services)
{
    ZVServicesInstallOrDefault(s_stack_services, services, kDefaultStackServices);
}
const ZVStackServices &ZVStackServicesGet() { return s_stack_services; }

ZVStack *ZVStackFindStackByName(ZVStack *stack, ZVNameRef name)
{
    return s_stack_services.find_stack_by_name(stack, name);
}
ZVCard *ZVStackGetCurrentCard(ZVStack *stack) { return s_stack_services.get_current_card(stack); }
ZVObject *ZVCardFindFirstField(ZVCard *card) { return s_stack_services.card_find_first_field(card); }
uint32_t ZVStackGetMode(ZVStack *stack) { return s_stack_services.get_mode(stack); }
uint16_t ZVStackGetDefaultStyle(ZVStack *stack) { return s_stack_services.get_default_style(stack); }
void ZVStackRaiseWindow(ZVStack *stack) { s_stack_services.raise_window(stack); }
ZVRectangle ZVStackRectToGlobal(ZVStack *stack, ZVRectangle rect) { return s_stack_services.rect_to_global(stack, rect); }
void ZVStackApplyMenubar(ZVStack *stack) { s_stack_services.apply_menubar(stack); }
uint32_t ZVStackGetCurrentTool(ZVStack *stack) { return s_stack_services.get_current_tool(stack); }
void ZVStackUpdateCursor(ZVStack *stack, bool force) { s_stack_services.update_cursor(stack, force); }
void ZVStackCountChildren(ZVStack *stack, uint32_t chunk_type, uint32_t qualifier, ZVObject *stop,
                          uint32_t &r_count)
{
    s_stack_services.count_children(stack, chunk_type, qualifier, stop, r_count);
}
bool ZVCardCountObjects(ZVCard *card, uint32_t chunk_type, uint32_t qualifier, ZVObject *stop, uint32_t &r_count,
                        bool flag)
{
    return s_stack_services.card_count_objects(card, chunk_type, qualifier, stop, r_count, flag);
}
void ZVGroupCountChildren(ZVGroup *group, uint32_t chunk_type, ZVObject *stop, uint32_t &r_count)
{
    s_stack_services.group_count_children(group, chunk_type, stop, r_count);
}
void ZVStackSetMarkedFilter(ZVStack *stack) { s_stack_services.set_marked_filter(stack); }
void ZVStackClearMarkedFilter(ZVStack *stack) { s_stack_services.clear_marked_filter(stack); }
bool ZVStacklistIsEmpty() { return s_stack_services.stacklist_is_empty(); }
void ZVStacklistCloseAll() { s_stack_services.stacklist_close_all(); }
void ZVAudioClipStopCurrent() { s_stack_services.audio_clip_stop_current(); }
bool ZVDefaultStackGetFileName(ZVStringRef &r_file_name)
{
    if (ZVDefaultStack == nullptr)
        return false;
    return s_stack_services.get_file_name(ZVDefaultStack, r_file_name);
}
