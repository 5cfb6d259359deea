// Fills the script core's object services (script/object_services.h) with the object base
// class's operations: types, stacks, rectangles, closing, weak handles, finding and running
// handlers, the "on message" wrapper and the parent-script table. Entries that belong to other
// parts of the object model (messages along the path, properties, the dispatcher) are left as
// they are, so the layers may install in any order.
#include "objects/object_services_install.h"

#include "display/display_hooks.h"
#include "objects/object.h"
#include "objects/object_appearance.h"
#include "objects/object_names.h"
#include "objects/object_handle.h"
#include "objects/object_script.h"
#include "objects/parent_scripts.h"
#include "objects/property_table.h"
#include "objects/selection.h"
#include "script/debugger.h"
#include "objects/stack_object_services.h"

namespace
{
ZVObjectType GetType(ZVObject *object) { return object != nullptr ? object->gettype() : kZVObjectTypeNone; }
ZVStack *GetStack(ZVObject *object) { return object != nullptr ? object->getstack() : nullptr; }
ZVRectangle GetRect(ZVObject *object) { return object != nullptr ? object->getrect(false) : ZVRectangle{0, 0, 0, 0}; }
void Close(ZVObject *object)
{
    if (object != nullptr)
        object->close();
}
void FocusOut(ZVObject *object)
{
    if (object != nullptr)
        object->focusout();
}
ZVWindowRef GetStackWindow(ZVObject *object)
{
    return object != nullptr ? ZVTheObjectStackHost.Get().GetWindow(object->getstack()) : nullptr;
}
ZVCard *GetCard(ZVObject *object, uint32_t card_id) { return object != nullptr ? ZVObjectFindCard(object, card_id) : nullptr; }
uint8_t GetParentScriptFlags(ZVObject *object) { return object != nullptr ? object->behaviorflags : 0; }
ZVObjectHandle *GetHandle(ZVObject *object) { return ZVObjectHandleAcquire(object); }
ZVObject *HandleGetObject(ZVObjectHandle *handle) { return ZVObjectHandleObject(handle); }
void HandleRelease(ZVObjectHandle *handle) { ZVObjectHandleDrop(handle); }
ZVExecStatus HandleMessage(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters,
                           ZVObject *pass_from)
{
    if (object == nullptr)
        return kZVExecStatusNotHandled;
    return object->handle(kind, message, parameters, pass_from);
}
ZVHandler *FindHandler(ZVObject *object, uint32_t kind, ZVNameRef name)
{
    if (object == nullptr || kind < kZVHandlerKindMessage || kind > kZVHandlerKindCount)
        return nullptr;
    return ZVObjectLookupHandler(object, ZVHandlerKind(kind), name);
}
ZVExecStatus ExecuteHandler(ZVObject *object, ZVHandler *handler, ZVParameter *parameters, ZVParentScriptUse *use)
{
    if (object == nullptr || handler == nullptr)
        return kZVExecStatusNotHandled;
    return ZVObjectRunHandler(object, handler, parameters, use);
}
ZVExecStatus DoMessage(ZVObject *object, ZVStringRef statements)
{
    if (object == nullptr)
        return kZVExecStatusNotHandled;
    return ZVObjectRunMessage(object, statements) ? kZVExecStatusNormal : kZVExecStatusError;
}
ZVParentScript *UseGetParent(ZVParentScriptUse *use) { return ZVParentScriptUseEntry(use); }
ZVObject *ParentGetObject(ZVParentScript *parent) { return ZVParentScriptObject(parent); }
ZVVariable *UseGetLocal(ZVParentScriptUse *use, uint32_t index) { return ZVParentScriptUseGetVariable(use, index); }
void RemapLocals(ZVObject *object, const int32_t *map, uint32_t map_count, ZVVariable **initial_values,
                 uint32_t new_count)
{
    ZVParentScriptRemapVariables(object, map, map_count, initial_values, new_count);
}
void ResetLocals(ZVObject *object) { ZVParentScriptDropVariables(object); }
bool ScriptParses(ZVObject *object) { return object != nullptr && ZVObjectParseScript(object, false, false); }
} // namespace

void ZVObjectModelFillServices(ZVObjectServices &x_table)
{
    x_table.get_type = GetType;
    x_table.get_stack = GetStack;
    x_table.get_rect = GetRect;
    x_table.close = Close;
    x_table.focus_out = FocusOut;
    x_table.get_stack_window = GetStackWindow;
    x_table.get_card = GetCard;
    x_table.get_parent_script_flags = GetParentScriptFlags;
    x_table.get_handle = GetHandle;
    x_table.handle_get_object = HandleGetObject;
    x_table.handle_release = HandleRelease;
    x_table.handle_message = HandleMessage;
    x_table.find_handler = FindHandler;
    x_table.execute_handler = ExecuteHandler;
    x_table.do_message = DoMessage;
    x_table.parent_script_use_get_parent = UseGetParent;
    x_table.parent_script_get_object = ParentGetObject;
    x_table.parent_script_use_get_local = UseGetLocal;
    x_table.parent_script_remap_locals = RemapLocals;
    x_table.parent_script_reset_locals = ResetLocals;
    x_table.script_lists_purge = ZVScriptRingsPurge;
    x_table.script_parses = ScriptParses;
    ZVPropertyServicesFill(x_table);
}

void ZVObjectModelInstallServices()
{
    ZVObjectServices table = ZVObjectServicesGet();
    ZVObjectModelFillServices(table);
    ZVObjectServicesInstall(&table);
    ZVSelectionInstall();
    // The debugger's breakpoint and watch texts name their objects by reference.
    ZVDebuggerServices debugger = {ZVObjectResolveReferenceText};
    ZVDebuggerServicesInstall(&debugger);
    // The display's due messages and moves reach objects through their own operations.
    const ZVDisplayObjectHooks display = {
        [](ZVObject *object, ZVNameRef message, ZVParameter *parameters) { object->timer(message, parameters); },
        [](ZVObject *object) { return object->rect; },
        [](ZVObject *object, const ZVRectangle &rect) { object->applyrect(rect); }};
    ZVDisplayObjectHooksInstall(&display);
}
