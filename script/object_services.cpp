// The tables through which the script core reaches the object model, the stacks, the display
// and the graphics layer, with the defaults that stand in until each layer installs its own:
// nothing has handlers or properties, messages are not handled, the display has no windows.
#include "script/object_services.h"

#include <cstring>

#include "foundation/foundation.h"
#include "platform/clock.h"
#include "script/exec_context.h"
#include "script/parameter.h"

// ---- Defaults of the object model -------------------------------------------------------------

namespace
{
ZVObjectType DefaultGetType(ZVObject *) { return kZVObjectTypeNone; }
ZVStack *DefaultGetStack(ZVObject *) { return nullptr; }
ZVRectangle DefaultGetRect(ZVObject *) { return ZVRectangle{0, 0, 0, 0}; }
void DefaultObjectNothing(ZVObject *) {}
ZVWindowRef DefaultGetStackWindow(ZVObject *) { return nullptr; }
ZVCard *DefaultGetCard(ZVObject *, uint32_t) { return nullptr; }
bool DefaultGetNameOfKind(ZVObject *, uint32_t, ZVStringRef &) { return false; }
ZVNameRef DefaultGetCurrentPropSetName(ZVObject *) { return ZVEmptyName; }
uint8_t DefaultGetParentScriptFlags(ZVObject *) { return 0; }
void DefaultNotePropertyChanged(ZVObject *, uint32_t) {}
ZVExecStatus DefaultSendEditScript(ZVObject *, ZVValueRef) { return kZVExecStatusNotHandled; }
ZVObjectHandle *DefaultGetHandle(ZVObject *) { return nullptr; }
ZVObject *DefaultHandleGetObject(ZVObjectHandle *) { return nullptr; }
void DefaultHandleRelease(ZVObjectHandle *) {}
ZVExecStatus DefaultMessage(ZVObject *, ZVNameRef, ZVParameter *, bool, bool, bool) { return kZVExecStatusNotHandled; }
ZVExecStatus DefaultMessageWithValue(ZVObject *, ZVNameRef, ZVValueRef) { return kZVExecStatusNotHandled; }
ZVExecStatus DefaultHandleMessage(ZVObject *, uint32_t, ZVNameRef, ZVParameter *, ZVObject *)
{
    return kZVExecStatusNotHandled;
}
ZVHandler *DefaultFindHandler(ZVObject *, uint32_t, ZVNameRef) { return nullptr; }
ZVExecStatus DefaultExecuteHandler(ZVObject *, ZVHandler *, ZVParameter *, ZVParentScriptUse *)
{
    return kZVExecStatusNotHandled;
}
ZVExecStatus DefaultDoMessage(ZVObject *, ZVStringRef) { return kZVExecStatusNotHandled; }

// Without an object model no handler takes getProp and there are no property sets, so a custom
// property reads as empty; a setProp has nowhere to store.
bool DefaultSendGetProp(ZVObject *, ZVExecContext &, ZVNameRef, ZVNameRef, ZVExecValue &r_value)
{
    r_value = ZVExecValue{};
    ZVExecValueSetValue(r_value, ZVValueRetain(ZVEmptyString));
    return true;
}
bool DefaultSendSetProp(ZVObject *, ZVExecContext &ctxt, ZVNameRef, ZVNameRef, ZVExecValue &)
{
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
    return false;
}
bool DefaultGetProperty(ZVObject *, ZVExecContext &ctxt, uint32_t, uint32_t, ZVNameRef, bool, ZVExecValue &)
{
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyNotFound);
    return false;
}
bool DefaultSetProperty(ZVObject *, ZVExecContext &ctxt, uint32_t, uint32_t, ZVNameRef, bool, ZVExecValue &)
{
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
    return false;
}

ZVParentScript *DefaultUseGetParent(ZVParentScriptUse *) { return nullptr; }
ZVObject *DefaultParentGetObject(ZVParentScript *) { return nullptr; }
ZVVariable *DefaultUseGetLocal(ZVParentScriptUse *, uint32_t) { return nullptr; }
void DefaultRemapLocals(ZVObject *, const int32_t *, uint32_t, ZVVariable **, uint32_t) {}

// A stack reader without an object model reads nothing: non-zero is failure.
int32_t DefaultReadStack(ZVStreamHandle *, ZVStack *&) { return 1; }
int32_t DefaultLoadFile(ZVStringRef, ZVStringRef, ZVStreamHandle *, ZVStack *&) { return 1; }
ZVStack *DefaultFindStackFile(ZVStringRef) { return nullptr; }
bool DefaultMapLibraryName(ZVStringRef, ZVStringRef &) { return false; }
void DefaultDestroyStack(ZVStack *, bool) {}
void DefaultFlag(bool) {}
void DefaultNothing() {}
void DefaultCloseOpenFile(ZVStringRef) {}
bool DefaultScriptParses(ZVObject *) { return true; }
ZVExecStatus DefaultFrontScriptsHandle(uint32_t, ZVNameRef, ZVParameter *) { return kZVExecStatusNotHandled; }

const ZVObjectServices kDefaultObjectServices = {
    DefaultGetType,
    DefaultGetStack,
    DefaultGetRect,
    DefaultObjectNothing,
    DefaultObjectNothing,
    DefaultGetStackWindow,
    DefaultGetCard,
    DefaultGetNameOfKind,
    DefaultGetCurrentPropSetName,
    DefaultGetParentScriptFlags,
    DefaultNotePropertyChanged,
    DefaultSendEditScript,
    DefaultGetHandle,
    DefaultHandleGetObject,
    DefaultHandleRelease,
    DefaultMessage,
    DefaultMessageWithValue,
    DefaultHandleMessage,
    DefaultFindHandler,
    DefaultExecuteHandler,
    DefaultDoMessage,
    DefaultSendGetProp,
    DefaultSendSetProp,
    DefaultGetProperty,
    DefaultSetProperty,
    DefaultUseGetParent,
    DefaultParentGetObject,
    DefaultUseGetLocal,
    DefaultRemapLocals,
    DefaultObjectNothing,
    DefaultObjectNothing,
    DefaultObjectNothing,
    DefaultReadStack,
    DefaultLoadFile,
    DefaultFindStackFile,
    DefaultMapLibraryName,
    DefaultDestroyStack,
    DefaultFlag,
    DefaultFlag,
    DefaultNothing,
    DefaultNothing,
    DefaultNothing,
    DefaultCloseOpenFile,
    DefaultScriptParses,
    DefaultFrontScriptsHandle,
};

// ---- Defaults of the stacks -------------------------------------------------------------------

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

// ---- Defaults of the display ------------------------------------------------------------------

// With no windows there is nothing to dispatch: the wait only lets the time pass.
bool DefaultWait(double seconds, bool, bool)
{
    if (seconds > 0)
        ZVPlatformSleep(seconds >= 86400.0 ? uint64_t(86400000) : uint64_t(seconds * 1000.0));
    return false;
}
bool DefaultCheckAbortKey() { return false; }
bool DefaultHasFeature(uint32_t) { return false; }
uint32_t DefaultGetPendingMessageCount() { return 0; }
void DefaultObjectMessage(ZVObject *, ZVNameRef) {}
void DefaultDelayMessage(ZVObject *, ZVNameRef, uint32_t) {}
bool DefaultSendInTime(ZVObject *, ZVNameRef, double, ZVParameter *parameters)
{
    ZVParameterDeleteChain(parameters);
    return false;
}
void DefaultCancelMessageId(uint32_t) {}
bool DefaultEmptyList(ZVStringRef &r_list)
{
    r_list = ZVValueRetain(ZVEmptyString);
    return true;
}
bool DefaultFalse() { return false; }

// Reads one decimal channel 0-255 at the position, after optional blanks.
bool ReadChannel(ZVStringRef text, uint32_t &x_index, uint16_t &r_channel)
{
    uint32_t length = ZVStringGetLength(text);
    while (x_index < length && (ZVStringGetCharAtIndex(text, x_index) == ' ' ||
                                ZVStringGetCharAtIndex(text, x_index) == '\t'))
        x_index++;
    uint32_t value = 0, digits = 0;
    while (x_index < length)
    {
        unichar_t unit = ZVStringGetCharAtIndex(text, x_index);
        if (unit < '0' || unit > '9')
            break;
        value = value * 10 + (unit - '0');
        if (value > 255)
            return false;
        digits++;
        x_index++;
    }
    while (x_index < length && (ZVStringGetCharAtIndex(text, x_index) == ' ' ||
                                ZVStringGetCharAtIndex(text, x_index) == '\t'))
        x_index++;
    if (digits == 0)
        return false;
    r_channel = uint16_t(value * 257);
    return true;
}

// The three-integer form; the colour table and the colour names are the display's own.
bool DefaultParseColor(ZVStringRef text, ZVColor &r_color)
{
    uint32_t index = 0, length = ZVStringGetLength(text);
    uint16_t channels[3];
    for (int i = 0; i < 3; i++)
    {
        if (i > 0)
        {
            if (index >= length || ZVStringGetCharAtIndex(text, index) != ',')
                return false;
            index++;
        }
        if (!ReadChannel(text, index, channels[i]))
            return false;
    }
    if (index != length)
        return false;
    r_color.red = channels[0];
    r_color.green = channels[1];
    r_color.blue = channels[2];
    return true;
}
bool DefaultParseColorWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name)
{
    if (!DefaultParseColor(text, r_color))
        return false;
    r_name = nullptr;
    return true;
}

const ZVDisplayServices kDefaultDisplayServices = {
    DefaultWait,
    DefaultNothing,
    DefaultCheckAbortKey,
    DefaultHasFeature,
    DefaultFlag,
    DefaultGetPendingMessageCount,
    DefaultObjectMessage,
    DefaultDelayMessage,
    DefaultFlag,
    DefaultFalse,
    DefaultNothing,
    DefaultParseColor,
    DefaultParseColorWithName,
    DefaultSendInTime,
    DefaultCancelMessageId,
    DefaultEmptyList,
    DefaultEmptyList,
    DefaultEmptyList,
};

// ---- Defaults of the graphics layer -----------------------------------------------------------

bool DefaultTrue() { return true; }
void DefaultSaveLockScreen(uint32_t &r_record) { r_record = 0; }
void DefaultRestoreLockScreen(uint32_t) {}

const ZVGraphicsServices kDefaultGraphicsServices = {
    DefaultTrue, DefaultNothing, DefaultNothing, DefaultSaveLockScreen, DefaultRestoreLockScreen, DefaultNothing,
};

ZVObjectServices s_object_services = kDefaultObjectServices;
ZVStackServices s_stack_services = kDefaultStackServices;
ZVDisplayServices s_display_services = kDefaultDisplayServices;
ZVGraphicsServices s_graphics_services = kDefaultGraphicsServices;

// Copies a layer's table over the defaults, entry by entry, keeping the default of every entry
// the layer leaves empty. Each table is a record of function pointers only.
template <typename Table> void InstallTable(Table &r_table, const Table &defaults, const Table *services)
{
    r_table = defaults;
    if (services == nullptr)
        return;
    typedef void (*Entry)();
    static_assert(sizeof(Table) % sizeof(Entry) == 0, "a services table holds function pointers only");
    const uint8_t *given = reinterpret_cast<const uint8_t *>(services);
    uint8_t *target = reinterpret_cast<uint8_t *>(&r_table);
    for (size_t offset = 0; offset < sizeof(Table); offset += sizeof(Entry))
    {
        Entry entry;
        memcpy(&entry, given + offset, sizeof(Entry));
        if (entry != nullptr)
            memcpy(target + offset, &entry, sizeof(Entry));
    }
}
} // namespace

void ZVObjectServicesInstall(const ZVObjectServices *services)
{
    InstallTable(s_object_services, kDefaultObjectServices, services);
}
const ZVObjectServices &ZVObjectServicesGet() { return s_object_services; }

void ZVStackServicesInstall(const ZVStackServices *services)
{
    InstallTable(s_stack_services, kDefaultStackServices, services);
}
const ZVStackServices &ZVStackServicesGet() { return s_stack_services; }

void ZVDisplayServicesInstall(const ZVDisplayServices *services)
{
    InstallTable(s_display_services, kDefaultDisplayServices, services);
}
const ZVDisplayServices &ZVDisplayServicesGet() { return s_display_services; }

void ZVGraphicsServicesInstall(const ZVGraphicsServices *services)
{
    InstallTable(s_graphics_services, kDefaultGraphicsServices, services);
}
const ZVGraphicsServices &ZVGraphicsServicesGet() { return s_graphics_services; }

// ---- Object model -------------------------------------------------------------------------------

ZVObjectType ZVObjectGetType(ZVObject *object) { return s_object_services.get_type(object); }
ZVStack *ZVObjectGetStack(ZVObject *object) { return s_object_services.get_stack(object); }
ZVRectangle ZVObjectGetRect(ZVObject *object) { return s_object_services.get_rect(object); }
void ZVObjectClose(ZVObject *object) { s_object_services.close(object); }
void ZVObjectFocusOut(ZVObject *object) { s_object_services.focus_out(object); }
ZVWindowRef ZVObjectGetStackWindow(ZVObject *object) { return s_object_services.get_stack_window(object); }
ZVCard *ZVObjectGetCard(ZVObject *object, uint32_t card_id) { return s_object_services.get_card(object, card_id); }
bool ZVObjectGetNameOfKind(ZVObject *object, uint32_t kind, ZVStringRef &r_name)
{
    return s_object_services.get_name_of_kind(object, kind, r_name);
}
bool ZVObjectGetLongId(ZVObject *object, ZVStringRef &r_long_id)
{
    return s_object_services.get_name_of_kind(object, kZVObjectNameKindLongId, r_long_id);
}
ZVNameRef ZVObjectGetCurrentPropSetName(ZVObject *object)
{
    return s_object_services.get_current_prop_set_name(object);
}
uint8_t ZVObjectParentScriptFlags(ZVObject *object) { return s_object_services.get_parent_script_flags(object); }
void ZVObjectNotePropertyChanged(ZVObject *object, uint32_t property_id)
{
    s_object_services.note_property_changed(object, property_id);
}
bool ZVObjectScriptParses(ZVObject *object) { return s_object_services.script_parses(object); }
ZVExecStatus ZVObjectFrontScriptsHandle(uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    return s_object_services.front_scripts_handle(kind, message, parameters);
}

ZVExecStatus ZVObjectSendEditScript(ZVObject *object, ZVValueRef argument)
{
    return s_object_services.send_edit_script(object, argument);
}

ZVObjectHandle *ZVObjectGetHandle(ZVObject *object) { return s_object_services.get_handle(object); }
ZVObject *ZVObjectHandleGetObject(ZVObjectHandle *handle)
{
    return handle == nullptr ? nullptr : s_object_services.handle_get_object(handle);
}
void ZVObjectHandleRelease(ZVObjectHandle *handle)
{
    if (handle != nullptr)
        s_object_services.handle_release(handle);
}

ZVExecStatus ZVObjectMessage(ZVObject *object, ZVNameRef message, ZVParameter *parameters, bool change_default,
                             bool sent_by_script, bool force)
{
    return s_object_services.message(object, message, parameters, change_default, sent_by_script, force);
}
ZVExecStatus ZVObjectMessageWithValue(ZVObject *object, ZVNameRef message, ZVValueRef value)
{
    return s_object_services.message_with_value(object, message, value);
}
ZVExecStatus ZVObjectHandleMessage(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters,
                                   ZVObject *pass_from)
{
    return s_object_services.handle_message(object, kind, message, parameters, pass_from);
}
ZVHandler *ZVObjectFindHandler(ZVObject *object, uint32_t kind, ZVNameRef name)
{
    return s_object_services.find_handler(object, kind, name);
}
bool ZVObjectHasHandler(ZVObject *object, uint32_t kind, ZVNameRef name)
{
    return s_object_services.find_handler(object, kind, name) != nullptr;
}
ZVExecStatus ZVObjectExecuteHandler(ZVObject *object, ZVHandler *handler, ZVParameter *parameters,
                                    ZVParentScriptUse *use)
{
    return s_object_services.execute_handler(object, handler, parameters, use);
}
ZVExecStatus ZVObjectDoMessage(ZVObject *object, ZVStringRef statements)
{
    return s_object_services.do_message(object, statements);
}

bool ZVObjectSendGetProp(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key,
                         ZVExecValue &r_value)
{
    return s_object_services.send_get_prop(object, ctxt, set_name, key, r_value);
}
bool ZVObjectSendSetProp(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key,
                         ZVExecValue &value)
{
    return s_object_services.send_set_prop(object, ctxt, set_name, key, value);
}
bool ZVObjectGetProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id,
                         ZVNameRef index, bool effective, ZVExecValue &r_value)
{
    return s_object_services.get_property(object, ctxt, part_id, property_id, index, effective, r_value);
}
bool ZVObjectSetProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id,
                         ZVNameRef index, bool effective, ZVExecValue &value)
{
    return s_object_services.set_property(object, ctxt, part_id, property_id, index, effective, value);
}

ZVParentScript *ZVParentScriptUseGetParent(ZVParentScriptUse *use)
{
    return s_object_services.parent_script_use_get_parent(use);
}
ZVObject *ZVParentScriptGetObject(ZVParentScript *parent) { return s_object_services.parent_script_get_object(parent); }
ZVVariable *ZVParentScriptUseGetLocal(ZVParentScriptUse *use, uint32_t index)
{
    return s_object_services.parent_script_use_get_local(use, index);
}
void ZVParentScriptRemapLocals(ZVObject *object, const int32_t *map, uint32_t map_count, ZVVariable **initial_values,
                               uint32_t new_count)
{
    s_object_services.parent_script_remap_locals(object, map, map_count, initial_values, new_count);
}
void ZVParentScriptResetLocals(ZVObject *object) { s_object_services.parent_script_reset_locals(object); }

void ZVDispatchAddOwnedObject(ZVObject *object) { s_object_services.dispatch_add_owned_object(object); }
void ZVDispatchRemoveOwnedObject(ZVObject *object) { s_object_services.dispatch_remove_owned_object(object); }
int32_t ZVDispatchReadStack(ZVStreamHandle *stream, ZVStack *&r_stack)
{
    return s_object_services.dispatch_read_stack(stream, r_stack);
}
int32_t ZVDispatchLoadFile(ZVStringRef file_name, ZVStringRef path, ZVStreamHandle *stream, ZVStack *&r_stack)
{
    return s_object_services.dispatch_load_file(file_name, path, stream, r_stack);
}
ZVStack *ZVDispatchFindStackFile(ZVStringRef name) { return s_object_services.dispatch_find_stack_file(name); }
bool ZVDispatchMapLibraryName(ZVStringRef name, ZVStringRef &r_path)
{
    return s_object_services.dispatch_map_library_name(name, r_path);
}
void ZVDispatchDestroyStack(ZVStack *stack, bool unlink) { s_object_services.dispatch_destroy_stack(stack, unlink); }
void ZVDispatchSendStartup(bool check_relaunch) { s_object_services.dispatch_send_startup(check_relaunch); }
void ZVSellistClear(bool send_message) { s_object_services.sellist_clear(send_message); }
void ZVSellistRedraw() { s_object_services.sellist_redraw(); }
void ZVUndolistClear() { s_object_services.undolist_clear(); }
void ZVScriptListsPurge() { s_object_services.script_lists_purge(); }
void ZVCloseOpenFile(ZVStringRef name) { s_object_services.close_open_file(name); }

// ---- Stacks -------------------------------------------------------------------------------------

ZVStack *ZVHomeStack = nullptr;
ZVStack *ZVDefaultStack = nullptr;
ZVStack *ZVTopStack = nullptr;
uint32_t ZVIconifiedStackCount = 0;
ZVStack *ZVMouseStack = nullptr;
int16_t ZVMouseX = 0;
int16_t ZVMouseY = 0;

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

// ---- Display ------------------------------------------------------------------------------------

bool ZVDisplayWait(double seconds, bool dispatch, bool any_event)
{
    return s_display_services.wait(seconds, dispatch, any_event);
}
void ZVDisplayPing() { s_display_services.ping(); }
bool ZVDisplayCheckAbortKey() { return s_display_services.check_abort_key(); }
bool ZVDisplayHasFeature(uint32_t feature) { return s_display_services.has_feature(feature); }
void ZVDisplayUpdateMenubar(bool force) { s_display_services.update_menubar(force); }
uint32_t ZVDisplayGetPendingMessageCount() { return s_display_services.get_pending_message_count(); }
void ZVDisplayCancelMessage(ZVObject *object, ZVNameRef message) { s_display_services.cancel_message(object, message); }
void ZVDisplayDelayMessage(ZVObject *object, ZVNameRef message, uint32_t milliseconds)
{
    s_display_services.delay_message(object, message, milliseconds);
}
void ZVDisplayFreezeMessages(bool frozen) { s_display_services.freeze_messages(frozen); }
bool ZVDisplayMessagesFrozen() { return s_display_services.messages_frozen(); }
void ZVDisplayDeliverSignals() { s_display_services.deliver_signals(); }
bool ZVDisplaySendMessageInTime(ZVObject *object, ZVNameRef message, double seconds, ZVParameter *parameters)
{
    return s_display_services.send_in_time(object, message, seconds, parameters);
}
void ZVDisplayCancelMessageId(uint32_t id) { s_display_services.cancel_message_id(id); }
bool ZVDisplayListPendingMessages(ZVStringRef &r_list) { return s_display_services.list_pending_messages(r_list); }
bool ZVDisplayListMovingObjects(ZVStringRef &r_list) { return s_display_services.list_moving_objects(r_list); }
bool ZVDisplayListColorNames(ZVStringRef &r_list) { return s_display_services.list_color_names(r_list); }
bool ZVDisplayParseColor(ZVStringRef text, ZVColor &r_color) { return s_display_services.parse_color(text, r_color); }
bool ZVDisplayParseColorWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name)
{
    return s_display_services.parse_color_with_name(text, r_color, r_name);
}

// ---- Graphics -----------------------------------------------------------------------------------

bool ZVGfxInitialize() { return s_graphics_services.initialize(); }
void ZVGfxFinalize() { s_graphics_services.finalize(); }
void ZVRedrawUpdateScreen() { s_graphics_services.update_screen(); }
void ZVRedrawSaveLockScreen(uint32_t &r_record) { s_graphics_services.save_lock_screen(r_record); }
void ZVRedrawRestoreLockScreen(uint32_t counter) { s_graphics_services.restore_lock_screen(counter); }
void ZVRedrawResetLockScreen() { s_graphics_services.reset_lock_screen(); }
