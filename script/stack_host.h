// What the script core and the object model ask of the stacks, cards and groups, which are built
// above them: a table of function pointers that the stack layer fills when it starts. Until
// then, and for every entry it leaves empty, a default answers: no stack, no card, nothing to
// count.
#pragma once

#include "foundation/types.h"
#include "script/exec_value.h"

class ZVObject;
class ZVStack;
class ZVCard;
class ZVGroup;

struct ZVStackServices
{
    ZVStack *(*find_stack_by_name)(ZVStack *stack, ZVNameRef name);
    ZVCard *(*get_current_card)(ZVStack *stack);
    ZVObject *(*card_find_first_field)(ZVCard *card);
    uint32_t (*get_mode)(ZVStack *stack);
    uint16_t (*get_default_style)(ZVStack *stack);
    void (*raise_window)(ZVStack *stack);
    ZVRectangle (*rect_to_global)(ZVStack *stack, ZVRectangle rect);
    void (*apply_menubar)(ZVStack *stack);
    uint32_t (*get_current_tool)(ZVStack *stack);
    void (*update_cursor)(ZVStack *stack, bool force);
    void (*count_children)(ZVStack *stack, uint32_t chunk_type, uint32_t qualifier, ZVObject *stop,
                           uint32_t &r_count);
    bool (*card_count_objects)(ZVCard *card, uint32_t chunk_type, uint32_t qualifier, ZVObject *stop,
                               uint32_t &r_count, bool flag);
    void (*group_count_children)(ZVGroup *group, uint32_t chunk_type, ZVObject *stop, uint32_t &r_count);
    void (*set_marked_filter)(ZVStack *stack);
    void (*clear_marked_filter)(ZVStack *stack);
    bool (*stacklist_is_empty)();
    void (*stacklist_close_all)();
    void (*audio_clip_stop_current)();
    bool (*get_file_name)(ZVStack *stack, ZVStringRef &r_file_name); // engine path; false without one
};

void ZVStackServicesInstall(const ZVStackServices *services);
const ZVStackServices &ZVStackServicesGet();

ZVStack *ZVStackFindStackByName(ZVStack *stack, ZVNameRef name);
ZVCard *ZVStackGetCurrentCard(ZVStack *stack);
ZVObject *ZVCardFindFirstField(ZVCard *card);
uint32_t ZVStackGetMode(ZVStack *stack);
uint16_t ZVStackGetDefaultStyle(ZVStack *stack);
void ZVStackRaiseWindow(ZVStack *stack);
ZVRectangle ZVStackRectToGlobal(ZVStack *stack, ZVRectangle rect);
void ZVStackApplyMenubar(ZVStack *stack);
uint32_t ZVStackGetCurrentTool(ZVStack *stack);
void ZVStackUpdateCursor(ZVStack *stack, bool force);
void ZVStackCountChildren(ZVStack *stack, uint32_t chunk_type, uint32_t qualifier, ZVObject *stop,
                          uint32_t &r_count);
bool ZVCardCountObjects(ZVCard *card, uint32_t chunk_type, uint32_t qualifier, ZVObject *stop, uint32_t &r_count,
                        bool flag);
void ZVGroupCountChildren(ZVGroup *group, uint32_t chunk_type, ZVObject *stop, uint32_t &r_count);
void ZVStackSetMarkedFilter(ZVStack *stack);
void ZVStackClearMarkedFilter(ZVStack *stack);
bool ZVStacklistIsEmpty();
void ZVStacklistCloseAll();
void ZVAudioClipStopCurrent();
// The file name (engine path) of the default stack; false when there is none.
bool ZVDefaultStackGetFileName(ZVStringRef &r_file_name);
