// The module cache and the handler lists. Every external ever loaded stays in the cache (newest
// first, found again by its module handle) until the engine closes, so a module named by two
// stacks is loaded once; its reference count is the number of handler lists that use it, and it
// is initialised when that count leaves 0 and finalised when it comes back to 0. A handler list
// keeps its handlers sorted by the caseless key of their names, so a lookup is one binary search
// and the first external that brought a name keeps it.
#include "externals/external.h"

#include <cerrno>
#include <cstring>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/secure_mode.h"
#include "system/system.h"
#include "objects/dispatcher.h"
#include "script/exec_context.h"
#include "stacks/stack.h"

namespace
{
// Head of a singly linked list that owns its externals. Handler lists hold plain pointers into it,
// so an entry stays until the whole cache is cleared, even when no list uses it any more.
ZVExternal *s_cache = nullptr;

// Compares module handles, not paths, so two paths that lead to the same module meet in one entry.
// This relies on the system giving the same handle for a module that is already loaded.
ZVExternal *FindCached(ZVSystemModuleRef module)
{
    for (ZVExternal *external = s_cache; external != nullptr; external = external->next)
        if (external->module == module)
            return external;
    return nullptr;
}

bool IsAbsolute(ZVStringRef path) { return ZVStringGetLength(path) > 0 && ZVStringGetCharAtIndex(path, 0) == '/'; }

// Tries one candidate path; remembers that a file was there but could not be loaded.
ZVSystemModuleRef TryLoad(ZVStringRef path, bool &x_unloadable)
{
    // Cleared first so that an ENOEXEC left by an earlier call is not taken for the outcome of
    // this load.
    errno = 0;
    ZVSystemModuleRef module = ZVSystemLoadModule(path);
    // The flag is set here but not cleared, so it survives later candidates: a file that could not
    // be loaded is still reported when the next place holds nothing.
    if (module == nullptr && errno == ENOEXEC)
        x_unloadable = true;
    return module;
}

// Tries an absolute path as it stands. A relative one is tried first against the stack, or the
// default stack when none is given, then beside the engine's executable. Returns null when no
// candidate loads; r_unloadable has a meaning only then.
ZVSystemModuleRef LoadModule(ZVStack *stack, ZVStringRef path, bool &r_unloadable)
{
    r_unloadable = false;
    if (path == nullptr || ZVStringGetLength(path) == 0)
        return nullptr;
    ZVSystemModuleRef module = nullptr;
    if (!IsAbsolute(path))
    {
        ZVStack *base = stack != nullptr ? stack : ZVDefaultStack;
        ZVStringRef resolved = nullptr;
        // A resolved path that is still relative is not tried, so the system loader gets no bare
        // name to look up by its own rules.
        if (base != nullptr && ZVStackResolveRelativePath(base, path, resolved) && IsAbsolute(resolved))
            module = TryLoad(resolved, r_unloadable);
        ZVValueRelease(resolved);
    }
    else
        module = TryLoad(path, r_unloadable);
    if (module == nullptr && !IsAbsolute(path) && ZVEngineExecutablePath != nullptr)
    {
        uint32_t slash = 0;
        ZVStringRef beside = nullptr;
        ZVRange folder = {};
        // The range covers the text before the last slash. With the executable "/opt/app/engine"
        // the slash is at 8, the folder is "/opt/app", and the path "ext.so" becomes
        // "/opt/app/ext.so".
        if (ZVStringLastIndexOfChar(ZVEngineExecutablePath, '/', UINT32_MAX, kZVStringOptionCompareExact, slash) &&
            (folder = ZVRangeMake(0, slash), ZVStringFormat(beside, "%*@/%@", &folder, ZVEngineExecutablePath, path)))
            module = TryLoad(beside, r_unloadable);
        ZVValueRelease(beside);
    }
    return module;
}

// Where a handler name goes in the sorted array: its index when present, else the insertion point.
bool FindHandler(const ZVExternalHandlerList &list, ZVNameRef name, uint32_t &r_index)
{
    // The address of the key is what gets compared, so equal names must share one key. The
    // resulting order is fixed while the names live, but it is not alphabetical.
    uintptr_t key = reinterpret_cast<uintptr_t>(ZVNameGetKey(name));
    uint32_t low = 0, high = list.handler_count;
    // The answer stays within low to high. With keys 10, 20, 30, 40 and 25 wanted, middle 2 (30)
    // sets high to 2, middle 1 (20) sets low to 2, and the loop ends with insertion point 2.
    while (low < high)
    {
        uint32_t middle = low + (high - low) / 2;
        uintptr_t other = reinterpret_cast<uintptr_t>(ZVNameGetKey(list.handlers[middle].name));
        if (other == key)
        {
            r_index = middle;
            return true;
        }
        if (other < key)
            low = middle + 1;
        else
            high = middle;
    }
    r_index = low;
    return false;
}

// What AddHandler needs to know while an external lists its handlers: the list to fill, the index
// the external will get in it, and whether a handler could not be added.
struct AddContext
{
    ZVExternalHandlerList *list;
    uint16_t external;
    // Carries a failure back to ZVExternalHandlerListLoad, which does not look at what
    // ListHandlers itself returns.
    bool failed;
};

// Called back by ListHandlers once for a handler. The type is not stored; the handler listing asks
// the external for it again by index.
bool AddHandler(void *context, uint32_t type, const char *name, uint32_t index)
{
    AddContext &add = *static_cast<AddContext *>(context);
    ZVStringRef text = nullptr;
    ZVNameRef handler_name = nullptr;
    if (!ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(name), uint32_t(strlen(name)),
                                 kZVStringEncodingUTF8, false, text) ||
        !ZVNameCreateAndRelease(text, handler_name))
    {
        ZVValueRelease(text);
        add.failed = true;
        return false;
    }
    ZVExternalHandlerList &list = *add.list;
    uint32_t at = 0;
    // A name already present is no failure: the earlier slot stays and only the new reference is
    // dropped.
    if (FindHandler(list, handler_name, at))
    {
        ZVValueRelease(handler_name);
        return true;
    }
    // The resize works on a copy of the count, so list.handler_count still tells the number of
    // filled slots for the move below, and stays right if the resize fails.
    uint32_t count = list.handler_count;
    if (!ZVMemoryResizeArray(count + 1, list.handlers, count))
    {
        ZVValueRelease(handler_name);
        add.failed = true;
        return false;
    }
    // Opens a gap at the insertion point to keep the order the binary search needs. With 3
    // handlers and at = 1, slots 1 and 2 move to 2 and 3. The areas overlap, hence memmove.
    memmove(list.handlers + at + 1, list.handlers + at, (list.handler_count - at) * sizeof(ZVExternalHandlerSlot));
    // The slot takes over the reference to the name; it is released when the list is destroyed or
    // the external's entries are removed.
    list.handlers[at] = {handler_name, add.external, uint16_t(index)};
    list.handler_count += 1;
    return true;
}

// Removes the entries of one external (after a failed append).
void RemoveHandlersOf(ZVExternalHandlerList &list, uint16_t external)
{
    // Compacts in place: kept never runs ahead of i, so no unread slot is overwritten, and the
    // remaining handlers keep their sorted order.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.handler_count; i++)
    {
        if (list.handlers[i].external == external)
            ZVValueRelease(list.handlers[i].name);
        else
            list.handlers[kept++] = list.handlers[i];
    }
    list.handler_count = kept;
}

bool AppendLine(ZVStringRef text, const char *line)
{
    if (ZVStringGetLength(text) > 0 && !ZVStringAppendNativeChar(text, '\n'))
        return false;
    ZVStringRef part = nullptr;
    bool ok = ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(line), uint32_t(strlen(line)),
                                      kZVStringEncodingUTF8, false, part) &&
              ZVStringAppend(text, part);
    ZVValueRelease(part);
    return ok;
}

// Indexed directly by ZVExternalLoadFailure, so the texts must stay in the order of its values,
// with one for each.
const char *const kFailureTexts[] = {
    "externals are not allowed", "module not found", "not a loadable module", "no external interface",
    "external could not be prepared", "external failed to initialize", "out of memory",
};

// The stack's externals, one path per line, in order; every path that fails is named in the
// result, and the others still load.
ZVExternalHandlerList *LoadStackExternals(ZVStack *stack)
{
    ZVExternalHandlerList *list = nullptr;
    if (!ZVMemoryNew(list))
        return nullptr;
    ZVExternalHandlerListInit(*list);
    ZVStringRef failures = nullptr;
    // Without this string the externals are still loaded; only the report of failures is lost.
    if (!ZVStringCreateMutable(0, failures))
        failures = nullptr;
    ZVStringRef text = stack->externals;
    uint32_t length = ZVStringGetLength(text);
    uint32_t start = 0;
    while (start < length)
    {
        uint32_t end = start;
        // Both line feed and carriage return end a line. "a\r\nb" gives "a", then an empty line
        // that is skipped, then "b".
        while (end < length && ZVStringGetCharAtIndex(text, end) != '\n' && ZVStringGetCharAtIndex(text, end) != '\r')
            end++;
        if (end > start)
        {
            ZVStringRef path = nullptr;
            ZVExternalLoadFailure failure = kZVExternalLoadNotFound;
            // The load comes before the test of failures, so it runs whether or not failures can
            // be recorded.
            if (ZVStringCopySubstring(text, start, end - start, path) &&
                !ZVExternalHandlerListLoad(*list, stack, path, failure) && failures != nullptr)
            {
                ZVStringRef line = nullptr;
                if (ZVStringFormat(line, "can't load external \"%@\": %s", path, kFailureTexts[failure]))
                {
                    if (ZVStringGetLength(failures) > 0)
                        ZVStringAppendNativeChar(failures, '\n');
                    ZVStringAppend(failures, line);
                }
                ZVValueRelease(line);
            }
            ZVValueRelease(path);
        }
        start = end + 1;
    }
    // The result is touched only when something failed; otherwise it keeps its former value.
    if (failures != nullptr && ZVStringGetLength(failures) > 0)
        ZVResultSetValue(failures);
    ZVValueRelease(failures);
    // A list without handlers has nothing to answer, so it is dropped, which also releases any
    // externals it loaded. Callers therefore get null both for this case and when memory runs out.
    if (ZVExternalHandlerListIsEmpty(*list))
    {
        ZVExternalHandlerListDestroy(*list);
        ZVMemoryDelete(list);
        return nullptr;
    }
    return list;
}

void DestroyStackExternals(ZVExternalHandlerList *list)
{
    ZVExternalHandlerListDestroy(*list);
    ZVMemoryDelete(list);
}

// Selector 0 asks for the names of the externals; any other value is taken as a handler type.
bool ListStackExternals(ZVExternalHandlerList *list, uint32_t which, ZVStringRef &r_names)
{
    if (which == 0)
        return ZVExternalHandlerListGetPackages(*list, r_names);
    return ZVExternalHandlerListGetHandlers(*list, which, r_names);
}
} // namespace

// Uses the same search as externals do, but makes no cache entry, so unloading the module is left
// to the caller.
ZVSystemModuleRef ZVEngineLoadModule(ZVStack *stack, ZVStringRef path)
{
    bool unloadable = false;
    return LoadModule(stack, path, unloadable);
}

// On success the caller holds one reference and gives it back with ZVExternalRelease. On failure
// r_external is left as it was and r_failure tells the reason.
bool ZVExternalLoad(ZVStack *stack, ZVStringRef path, ZVExternal *&r_external, ZVExternalLoadFailure &r_failure)
{
    if (!ZVSecureModeCanLoadExternal())
    {
        r_failure = kZVExternalLoadNotAllowed;
        return false;
    }
    bool unloadable = false;
    ZVSystemModuleRef module = LoadModule(stack, path, unloadable);
    if (module == nullptr)
    {
        r_failure = unloadable ? kZVExternalLoadNotAModule : kZVExternalLoadNotFound;
        return false;
    }
    ZVExternal *external = FindCached(module);
    if (external != nullptr)
        // The system counts every load of a module; the cache holds one.
        ZVSystemUnloadModule(module);
    else
    {
        // The current interface is tried first and the legacy one only when the module does not
        // offer it.
        external = ZVExternalCreateCurrent(module);
        if (external == nullptr)
            external = ZVExternalCreateLegacy(module);
        if (external == nullptr)
        {
            ZVSystemUnloadModule(module);
            r_failure = kZVExternalLoadNoEntryPoint;
            return false;
        }
        external->module = module;
        // Entered in the cache before Prepare runs, so from here on the cache owns both the
        // external and its module, whatever the outcome.
        external->next = s_cache;
        s_cache = external;
        if (!external->Prepare())
        {
            // Kept cached with its module, so a later load finds it; it fails again.
            external->references = UINT32_MAX;
            r_failure = kZVExternalLoadPrepareFailed;
            return false;
        }
    }
    // UINT32_MAX is not a count but the mark of an external whose preparation failed. It must be
    // tested before the count is raised, which would wrap the mark to 0.
    if (external->references == UINT32_MAX)
    {
        r_failure = kZVExternalLoadPrepareFailed;
        return false;
    }
    // Runs for the first user, and again after the count has gone back to 0. If it fails the count
    // stays 0, so the next load tries again without a new Prepare.
    if (external->references == 0 && !external->Initialize())
    {
        r_failure = kZVExternalLoadInitializeFailed;
        return false;
    }
    external->references += 1;
    r_external = external;
    return true;
}

// Null, an unused external and one marked as failed are ignored. At 0 the external is finalised
// but stays cached with its module, ready to be initialised again.
void ZVExternalRelease(ZVExternal *external)
{
    if (external == nullptr || external->references == 0 || external->references == UINT32_MAX)
        return;
    external->references -= 1;
    if (external->references == 0)
        external->Finalize();
}

void ZVExternalHandlerListInit(ZVExternalHandlerList &list) { list = ZVExternalHandlerList{}; }

// Frees what the list holds, not the list structure itself. It is left blank, so a second call
// finds nothing to release.
void ZVExternalHandlerListDestroy(ZVExternalHandlerList &list)
{
    for (uint32_t i = 0; i < list.external_count; i++)
        ZVExternalRelease(list.externals[i]);
    for (uint32_t i = 0; i < list.handler_count; i++)
        ZVValueRelease(list.handlers[i].name);
    ZVMemoryDeallocate(list.externals);
    ZVMemoryDeallocate(list.handlers);
    list = ZVExternalHandlerList{};
}

bool ZVExternalHandlerListIsEmpty(const ZVExternalHandlerList &list) { return list.handler_count == 0; }

bool ZVExternalHandlerListLoad(ZVExternalHandlerList &list, ZVStack *stack, ZVStringRef path,
                               ZVExternalLoadFailure &r_failure)
{
    // Handler slots keep the external's index in 16 bits, so the list stops at 65535 externals and
    // the highest index is 65534.
    if (list.external_count >= UINT16_MAX)
    {
        r_failure = kZVExternalLoadNoMemory;
        return false;
    }
    ZVExternal *external = nullptr;
    if (!ZVExternalLoad(stack, path, external, r_failure))
        return false;
    // The handlers are recorded under the index the external will have once appended; until the
    // append below succeeds, that index points to nothing.
    AddContext add = {&list, uint16_t(list.external_count), false};
    external->ListHandlers(AddHandler, &add);
    void **externals = reinterpret_cast<void **>(list.externals);
    if (add.failed || !ZVExternalListAppend(externals, list.external_count, external))
    {
        // Undoes the load in full: first the slots that name the missing index, then the reference
        // taken by ZVExternalLoad. Handlers of earlier externals stay.
        RemoveHandlersOf(list, add.external);
        ZVExternalRelease(external);
        r_failure = kZVExternalLoadNoMemory;
        return false;
    }
    // The resize may have moved the array, so the pointer is stored back.
    list.externals = reinterpret_cast<ZVExternal **>(externals);
    return true;
}

ZVExecStatus ZVExternalHandlerListHandle(ZVExternalHandlerList *list, ZVObject *object, uint32_t type,
                                         ZVNameRef name, ZVParameter *parameters)
{
    uint32_t at = 0;
    // Only the name chooses the handler; the type is passed through for the external to judge. A
    // null list or name counts as not handled.
    if (list == nullptr || name == nullptr || !FindHandler(*list, name, at))
        return kZVExecStatusNotHandled;
    const ZVExternalHandlerSlot &handler = list->handlers[at];
    return list->externals[handler.external]->Handle(object, type, handler.handler, parameters);
}

bool ZVExternalHandlerListGetPackages(const ZVExternalHandlerList &list, ZVStringRef &r_names)
{
    ZVStringRef names = nullptr;
    if (!ZVStringCreateMutable(0, names))
        return false;
    for (uint32_t i = 0; i < list.external_count; i++)
    {
        const char *name = list.externals[i]->GetName();
        if (!AppendLine(names, name != nullptr ? name : ""))
        {
            ZVValueRelease(names);
            return false;
        }
    }
    return ZVStringCopyAndRelease(names, r_names);
}

bool ZVExternalHandlerListGetHandlers(const ZVExternalHandlerList &list, uint32_t type, ZVStringRef &r_names)
{
    ZVStringRef names = nullptr;
    if (!ZVStringCreateMutable(0, names))
        return false;
    // Names come out in the order of their keys, not in the order the externals listed them. If
    // none has the type, the result is empty.
    for (uint32_t i = 0; i < list.handler_count; i++)
    {
        const ZVExternalHandlerSlot &handler = list.handlers[i];
        if (list.externals[handler.external]->GetHandlerType(handler.handler) != type)
            continue;
        if ((ZVStringGetLength(names) > 0 && !ZVStringAppendNativeChar(names, '\n')) ||
            !ZVStringAppend(names, ZVNameGetString(handler.name)))
        {
            ZVValueRelease(names);
            return false;
        }
    }
    return ZVStringCopyAndRelease(names, r_names);
}

// The array and count change only when the resize succeeds, so a caller can go on using the old
// ones after a failure.
bool ZVExternalListAppend(void **&x_array, uint32_t &x_count, void *pointer)
{
    uint32_t count = x_count;
    if (!ZVMemoryResizeArray(count + 1, x_array, count))
        return false;
    x_array[x_count] = pointer;
    x_count = count;
    return true;
}

// Deletes the externals whatever their reference counts, so every handler list must be destroyed
// earlier: its release would otherwise reach a deleted external.
void ZVExternalCacheClear()
{
    while (s_cache != nullptr)
    {
        ZVExternal *external = s_cache;
        // The next pointer lives inside the external, so it is read before the delete.
        s_cache = external->next;
        delete external;
    }
}

// Adds an external to the dispatcher's own list, which is made on first use. With no stack given,
// a relative path is resolved against the default stack.
bool ZVDispatchLoadExternal(ZVStringRef path)
{
    if (ZVDispatcher == nullptr)
        return false;
    ZVExternalHandlerList *list = ZVDispatcher->externals;
    if (list == nullptr)
    {
        if (!ZVMemoryNew(list))
            return false;
        ZVExternalHandlerListInit(*list);
    }
    ZVExternalLoadFailure failure;
    bool loaded = ZVExternalHandlerListLoad(*list, nullptr, path, failure);
    if (ZVExternalHandlerListIsEmpty(*list))
    {
        DestroyStackExternals(list);
        list = nullptr;
    }
    // Stored back in each case, since the list may be new, unchanged, or just destroyed and now
    // null.
    ZVDispatcher->externals = list;
    return loaded;
}

ZVExternalHandlerList *ZVExternalStackHandlers::Load(ZVStack *stack) { return LoadStackExternals(stack); }

void ZVExternalStackHandlers::Destroy(ZVExternalHandlerList *list) { DestroyStackExternals(list); }

ZVExecStatus ZVExternalStackHandlers::Handle(ZVExternalHandlerList *list, ZVObject *object, uint32_t kind,
                                             ZVNameRef message, ZVParameter *parameters)
{
    return ZVExternalHandlerListHandle(list, object, kind, message, parameters);
}

bool ZVExternalStackHandlers::List(ZVExternalHandlerList *list, uint32_t which, ZVStringRef &r_names)
{
    return ListStackExternals(list, which, r_names);
}

// The dispatcher's list and the stacks' lists are answered by the same lookup; only the object
// handed to the external differs.
ZVExecStatus ZVExternalsDispatchHost::Handle(ZVExternalHandlerList *list, ZVObject *owner, uint32_t kind,
                                             ZVNameRef message, ZVParameter *parameters)
{
    return ZVExternalHandlerListHandle(list, owner, kind, message, parameters);
}
