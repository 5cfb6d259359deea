// What the script core asks of the object model beyond a single object (script/script_object.h):
// the selection and the undo list, the front scripts, the library names, the records of parent
// scripts and the weak handles. The object model implements each once; engine/wiring.cpp wires
// them.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "script/error_list.h"

class ZVScriptObject;
class ZVObjectHandle;
struct ZVParameter;
struct ZVParentScript;
struct ZVParentScriptUse;
struct ZVVariable;

// The selected objects and the undo list.
class ZVSelectionHost
{
public:
    // With the message, the objects that leave the selection are told.
    virtual void ClearSelection(bool send_message) = 0;
    virtual void RedrawSelection() = 0;
    virtual void ClearUndo() = 0;

protected:
    ~ZVSelectionHost() = default;
};
extern ZVWired<ZVSelectionHost> ZVTheSelectionHost;

// The message path's front scripts, offered every message before its target.
class ZVMessagePathHost
{
public:
    // 10 when none takes it, 8 when one passed it.
    virtual ZVExecStatus FrontScriptsHandle(uint32_t kind, ZVNameRef message, ZVParameter *parameters) = 0;

protected:
    ~ZVMessagePathHost() = default;
};
extern ZVWired<ZVMessagePathHost> ZVTheMessagePathHost;
// The ring of front scripts, which the objects keep: none while no object was ever inserted, and
// a handler call then asks no host.
class ZVScriptRingEntry;
extern ZVScriptRingEntry *ZVFrontScripts;

// The names under which libraries of external code are known.
class ZVLibraryNameHost
{
public:
    // The path of the library the name stands for; false when it stands for none.
    virtual bool MapLibraryName(ZVStringRef name, ZVStringRef &r_path) = 0;

protected:
    ~ZVLibraryNameHost() = default;
};
extern ZVWired<ZVLibraryNameHost> ZVTheLibraryNameHost;

// The engine-wide table of parent scripts: a use is one object's reference to a parent script.
class ZVParentScriptHost
{
public:
    // The parent script a use refers to, and the object it resolved to; none for none.
    virtual ZVParentScript *UseEntry(ZVParentScriptUse *use) = 0;
    virtual ZVScriptObject *EntryObject(ZVParentScript *entry) = 0;
    // The index-th script local the use keeps for its referrer; none beyond the parent
    // script's locals.
    virtual ZVVariable *UseLocal(ZVParentScriptUse *use, uint32_t index) = 0;

protected:
    ~ZVParentScriptHost() = default;
};
extern ZVWired<ZVParentScriptHost> ZVTheParentScriptHost;

// Weak handles (ZVScriptObject::gethandle): a retained handle outlives its object.
class ZVWeakHandleHost
{
public:
    // The object, or none once it is gone (or for no handle).
    virtual ZVScriptObject *HandleObject(ZVObjectHandle *handle) = 0;
    // Releases the reference; none is allowed.
    virtual void HandleRelease(ZVObjectHandle *handle) = 0;

protected:
    ~ZVWeakHandleHost() = default;
};
extern ZVWired<ZVWeakHandleHost> ZVTheWeakHandleHost;
