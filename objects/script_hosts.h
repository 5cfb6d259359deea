// The object model's side of the script core's hosts (script/object_hosts.h, script/debugger.h):
// one class per host, each defined beside the work it reaches; engine/wiring.cpp makes and wires
// them.
#pragma once

#include "script/debugger.h"
#include "script/object_hosts.h"

// The selection and the undo list (objects/selection.cpp).
class ZVObjectSelectionHost final : public ZVSelectionHost
{
public:
    void ClearSelection(bool send_message) override;
    void RedrawSelection() override;
    void ClearUndo() override;
};

// The front scripts of the message path (objects/message_path.cpp).
class ZVObjectMessagePathHost final : public ZVMessagePathHost
{
public:
    ZVExecStatus FrontScriptsHandle(uint32_t kind, ZVNameRef message, ZVParameter *parameters) override;
};

// The dispatcher's module path table (objects/dispatcher_services.cpp).
class ZVDispatchLibraryNames final : public ZVLibraryNameHost
{
public:
    bool MapLibraryName(ZVStringRef name, ZVStringRef &r_path) override;
};

// The parent-script table (objects/parent_scripts.cpp).
class ZVObjectParentScriptHost final : public ZVParentScriptHost
{
public:
    ZVParentScript *UseEntry(ZVParentScriptUse *use) override;
    ZVScriptObject *EntryObject(ZVParentScript *entry) override;
    ZVVariable *UseLocal(ZVParentScriptUse *use, uint32_t index) override;
};

// Weak handles (objects/object_handle.cpp).
class ZVObjectWeakHandleHost final : public ZVWeakHandleHost
{
public:
    ZVScriptObject *HandleObject(ZVObjectHandle *handle) override;
    void HandleRelease(ZVObjectHandle *handle) override;
};

// The debugger's breakpoint and watch texts name their objects by reference; the trace stack's
// window is the stack's own (objects/object_properties.cpp).
class ZVObjectDebuggerHost final : public ZVDebuggerHost
{
public:
    bool ResolveObject(ZVExecContext &ctxt, ZVStringRef text, ZVScriptObject *&r_object) override;
    ZVWindowRef StackWindow(ZVStack *stack) override;
};
