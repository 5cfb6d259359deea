// Externals: code modules (shared objects) that add commands and functions to the language. An
// external is loaded once per process and kept in the module cache; each stack that lists it in
// its "externals" property holds it through a handler list, which maps handler names (caselessly)
// to the externals that handle them. The modules see the C interface of
// externals/zovalin_external.h, in its current form or the legacy one.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "objects/dispatcher.h"
#include "system/system_interface.h"
#include "script/error_list.h"
#include "stacks/stack.h"

class ZVObject;
class ZVStack;
struct ZVParameter;

// Handler types.
enum : uint32_t
{
    kZVExternalHandlerTypeCommand = 1,
    kZVExternalHandlerTypeFunction = 2,
};

// The execution error an external's failure raises, with the external's text.
constexpr int32_t kZVExecErrorExternal = 634;

// Reports one handler: its type, name and index within the external; false stops the walk.
typedef bool (*ZVExternalListHandlersCallback)(void *context, uint32_t type, const char *name, uint32_t index);

class ZVExternal
{
public:
    ZVExternal *next = nullptr;  // in the module cache
    uint32_t references = 0;     // handler lists using it
    ZVSystemModuleRef module = nullptr;

    virtual ~ZVExternal() = default;
    virtual const char *GetName() = 0;
    virtual uint32_t GetHandlerType(uint32_t index) = 0;
    virtual bool ListHandlers(ZVExternalListHandlersCallback callback, void *context) = 0;
    // 0 error, 1 done, 8 passed, 10 not handled.
    virtual ZVExecStatus Handle(ZVObject *object, uint32_t type, uint32_t index, ZVParameter *parameters) = 0;
    virtual bool Prepare() = 0;
    virtual bool Initialize() = 0;
    virtual void Finalize() = 0;
};

// The two kinds; each answers none when the module does not have its entry point.
ZVExternal *ZVExternalCreateCurrent(ZVSystemModuleRef module);
ZVExternal *ZVExternalCreateLegacy(ZVSystemModuleRef module);

struct ZVExternalHandlerSlot
{
    ZVNameRef name; // owned
    uint16_t external;
    uint16_t handler;
};

struct ZVExternalHandlerList
{
    ZVExternal **externals = nullptr;
    uint32_t external_count = 0;
    ZVExternalHandlerSlot *handlers = nullptr;
    uint32_t handler_count = 0;
};

// Why a load failed, for the text a script sees.
enum ZVExternalLoadFailure : uint32_t
{
    kZVExternalLoadNotAllowed,
    kZVExternalLoadNotFound,
    kZVExternalLoadNotAModule,
    kZVExternalLoadNoEntryPoint,
    kZVExternalLoadPrepareFailed,
    kZVExternalLoadInitializeFailed,
    kZVExternalLoadNoMemory,
};

// Loads the module at the path (resolved as ZVEngineLoadModule does), makes or finds its
// external and initialises it when no list uses it yet; counts one more user.
bool ZVExternalLoad(ZVStack *stack, ZVStringRef path, ZVExternal *&r_external, ZVExternalLoadFailure &r_failure);
// One user less; the last one finalises it (the module stays loaded).
void ZVExternalRelease(ZVExternal *external);

// Loads a module by a path from a script: against the stack's folder (or those of the open
// stacks without one), then as given when absolute, else beside the engine executable. The name
// never goes to the system's library search, so a bare name does not load a library from
// elsewhere.
ZVSystemModuleRef ZVEngineLoadModule(ZVStack *stack, ZVStringRef path);

void ZVExternalHandlerListInit(ZVExternalHandlerList &list);
void ZVExternalHandlerListDestroy(ZVExternalHandlerList &list);
bool ZVExternalHandlerListIsEmpty(const ZVExternalHandlerList &list);
bool ZVExternalHandlerListLoad(ZVExternalHandlerList &list, ZVStack *stack, ZVStringRef path,
                               ZVExternalLoadFailure &r_failure);
ZVExecStatus ZVExternalHandlerListHandle(ZVExternalHandlerList *list, ZVObject *object, uint32_t type,
                                         ZVNameRef name, ZVParameter *parameters);
bool ZVExternalHandlerListGetPackages(const ZVExternalHandlerList &list, ZVStringRef &r_names);
bool ZVExternalHandlerListGetHandlers(const ZVExternalHandlerList &list, uint32_t type, ZVStringRef &r_names);

// Appends to a growable pointer array.
bool ZVExternalListAppend(void **&x_array, uint32_t &x_count, void *pointer);
// Deletes every cached external (engine close): no finalising, no unloading.
void ZVExternalCacheClear();

// Adds one module to the dispatcher's handler list, made on first use and dropped again when it
// holds no handler.
bool ZVDispatchLoadExternal(ZVStringRef path);

// The handler lists of the stacks' externals.
class ZVExternalStackHandlers final : public ZVStackExternals
{
public:
    ZVExternalHandlerList *Load(ZVStack *stack) override;
    void Destroy(ZVExternalHandlerList *list) override;
    ZVExecStatus Handle(ZVExternalHandlerList *list, ZVObject *object, uint32_t kind, ZVNameRef message,
                        ZVParameter *parameters) override;
    bool List(ZVExternalHandlerList *list, uint32_t which, ZVStringRef &r_names) override;
};

// The dispatcher's externals answer the end of the message path (objects/dispatcher.h).
class ZVExternalsDispatchHost final : public ZVDispatchExternalsHost
{
public:
    ZVExecStatus Handle(ZVExternalHandlerList *list, ZVObject *owner, uint32_t kind, ZVNameRef message,
                        ZVParameter *parameters) override;
};
