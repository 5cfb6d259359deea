// The tables through which the script core reaches the object model, the stacks, the display
// and the graphics layer, with the defaults that stand in until each layer installs its own:
// nothing has handlers or properties, messages are not handled, the display has no windows.
#include "script/object_services.h"

#include <cstring>

#include "foundation/foundation.h"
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

ZVObjectServices s_object_services = kDefaultObjectServices;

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
