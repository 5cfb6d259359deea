// The dispatcher: construction and deletion, its handle operation at the end of the message path,
// the rings of main, menu and internal stacks with their lookups, and its read-only text and
// colour defaults. The stack-file folders, the start-up message, the objects it owns and its
// library names are in dispatcher_services.cpp.
#include "objects/dispatcher.h"

#include <new>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/stack_depth.h"
#include "system/mode_hooks.h"
#include "objects/message_path.h"
#include "objects/object_handle.h"
#include "objects/object_script.h"
#include "objects/stack_file_stream.h"
#include "script/debugger.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/object_services.h"
#include "script/property_types.h"
#include "objects/stack_object_services.h"

// Runs the engine's root object, which keeps three circular rings of stacks (main, menu and
// internal) behind the shared pointer ZVDispatcher. The registry functions change the rings
// through small helpers that cast between stacks and objects, and the lookups walk them with
// FindInRing, often going down into the substacks. ZVDispatchHandleMessage is where a message ends
// up: it asks the stacks in use, then the back scripts, then the externals, and stops at the first
// answer other than pass or not handled. ZVDispatchCreate must have succeeded first; without a
// dispatcher the registry functions do nothing and the lookups find nothing. Before a stack is
// deleted, it is unlinked and the engine's global stack pointers to it are cleared or moved.
ZVDispatch *ZVDispatcher = nullptr;
bool ZVStacksChanged = false;
ZVStack *ZVChosenDefaultStack = nullptr;
ZVWired<ZVDispatchExternalsHost> ZVTheDispatchExternalsHost("the dispatch externals host");
ZVWired<ZVDispatchLibraryHost> ZVTheDispatchLibraryHost("the dispatch library host");
ZVWired<ZVDispatchHost> ZVTheDispatchHost("the dispatch host");

// ---- The property table ---------------------------------------------------------------------------

namespace
{

// The defaults answer whatever target the property path passes: they are the dispatcher's own.
void GetTextFont(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    // The name arrives as a reference of its own, retained or newly made. Only a failed string
    // creation ends in the error status.
    if (!ZVDispatchCopyDefaultFontName(r_value))
        ctxt.status = kZVExecStatusError;
}
void GetTextSize(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVDispatchGetDefaultFontSize(); }
// Takes four thirds of the size in whole numbers; the added 2 makes the division by 3 round up.
// Size 12 gives (48 + 2) / 3 = 16, and size 10 gives (40 + 2) / 3 = 14. The size is widened to 32
// bits before it is multiplied.
void GetTextHeight(ZVExecContext &, void *, uint32_t &r_value)
{
    // The line height that goes with the default size (18 for 14, as text is laid out).
    r_value = (uint32_t(ZVDispatchGetDefaultFontSize()) * 4 + 2) / 3;
}

// Shared by the getters that answer a fixed word. When the string cannot be made, the context gets
// the error status and r_value is left untouched.
void SetText(ZVExecContext &ctxt, const char *text, ZVExecValue &r_value)
{
    ZVStringRef string = nullptr;
    if (!ZVStringCreateWithCString(text, string))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVExecValueSetValue(r_value, string);
}
void GetTextAlign(ZVExecContext &ctxt, void *, ZVExecValue &r_value) { SetText(ctxt, "left", r_value); }
void GetTextStyle(ZVExecContext &ctxt, void *, ZVExecValue &r_value)
{
    // 0x55 is the plain style of engine start-up; any other default style is drawn plain too.
    SetText(ctxt, "plain", r_value);
}
void GetBlackPixel(ZVExecContext &, void *, uint32_t &r_value) { r_value = 0x000000; }
void GetWhitePixel(ZVExecContext &, void *, uint32_t &r_value) { r_value = 0xFFFFFF; }
void GetBlack(ZVExecContext &ctxt, void *, ZVExecValue &r_value) { SetText(ctxt, "black", r_value); }
void GetWhite(ZVExecContext &ctxt, void *, ZVExecValue &r_value) { SetText(ctxt, "white", r_value); }
// An optional number is handed back through a pointer, so null here means that no pattern is set,
// which differs from a pattern numbered 0.
void GetNoPattern(ZVExecContext &, void *, uint32_t *&x_value) { x_value = nullptr; }

// The cast drops the getter's signature, so the compiler cannot check it against the type. The
// type in a row must match the getter's last parameter by hand: String with ZVStringRef &, UInt32
// with uint32_t &, ExecValue with ZVExecValue &, OptionalUInt32 with uint32_t *&. A mismatch would
// make the getter write through the wrong kind of reference.
#define ZV_ROW(id, type, getter) {id, false, type, nullptr, ZVPropertyAccessorCast(getter), nullptr, false, false, 0}
const ZVPropertyInfo kDispatchRows[] = {
    ZV_ROW(296, kZVPropertyTypeString, GetTextFont),
    ZV_ROW(298, kZVPropertyTypeUInt32, GetTextSize),
    ZV_ROW(295, kZVPropertyTypeExecValue, GetTextAlign),
    ZV_ROW(654, kZVPropertyTypeExecValue, GetTextStyle),
    ZV_ROW(297, kZVPropertyTypeUInt32, GetTextHeight),
    ZV_ROW(229, kZVPropertyTypeUInt32, GetBlackPixel),
    ZV_ROW(231, kZVPropertyTypeUInt32, GetBlackPixel),
    ZV_ROW(232, kZVPropertyTypeUInt32, GetBlackPixel),
    ZV_ROW(234, kZVPropertyTypeUInt32, GetBlackPixel),
    ZV_ROW(235, kZVPropertyTypeUInt32, GetBlackPixel),
    ZV_ROW(236, kZVPropertyTypeUInt32, GetBlackPixel),
    // The display without windows paints its background white.
    ZV_ROW(230, kZVPropertyTypeUInt32, GetWhitePixel),
    ZV_ROW(233, kZVPropertyTypeUInt32, GetWhitePixel),
    ZV_ROW(237, kZVPropertyTypeExecValue, GetBlack),
    ZV_ROW(240, kZVPropertyTypeExecValue, GetBlack),
    ZV_ROW(241, kZVPropertyTypeExecValue, GetBlack),
    ZV_ROW(242, kZVPropertyTypeExecValue, GetBlack),
    ZV_ROW(243, kZVPropertyTypeExecValue, GetBlack),
    ZV_ROW(244, kZVPropertyTypeExecValue, GetBlack),
    ZV_ROW(238, kZVPropertyTypeExecValue, GetWhite),
    ZV_ROW(239, kZVPropertyTypeExecValue, GetWhite),
    ZV_ROW(246, kZVPropertyTypeOptionalUInt32, GetNoPattern),
    ZV_ROW(247, kZVPropertyTypeOptionalUInt32, GetNoPattern),
    ZV_ROW(248, kZVPropertyTypeOptionalUInt32, GetNoPattern),
    ZV_ROW(249, kZVPropertyTypeOptionalUInt32, GetNoPattern),
    ZV_ROW(250, kZVPropertyTypeOptionalUInt32, GetNoPattern),
    ZV_ROW(251, kZVPropertyTypeOptionalUInt32, GetNoPattern),
    ZV_ROW(252, kZVPropertyTypeOptionalUInt32, GetNoPattern),
    ZV_ROW(253, kZVPropertyTypeOptionalUInt32, GetNoPattern),
};
#undef ZV_ROW

// The default font before engine open chose one: the same one it chooses.
const char kStartupFontName[] = "Segoe UI";
// Stands in while ZVDispatchDefaultFontSize is 0, which counts as unset; the style below works the
// same way.
constexpr uint16_t kStartupFontSize = 12;
constexpr uint16_t kStartupFontStyle = 0x55;

// The rings hold stacks, which the object base links as the objects they are.
ZVObject *AsObject(ZVStack *stack) { return reinterpret_cast<ZVObject *>(stack); }
// The cast changes the type and never the address, so it holds only while the object base lies at
// the very start of a stack. It must be applied only to objects that really are stacks.
ZVStack *AsStack(ZVObject *object) { return reinterpret_cast<ZVStack *>(object); }
// The rings are circular: the next of the last stack is the head, and a lone stack is its own next
// and previous. The links live in the object itself, so a stack can be in one ring at a time.
ZVStack *NextStack(ZVStack *stack) { return AsStack(ZVDLListNext(AsObject(stack))); }
ZVStack *PreviousStack(ZVStack *stack) { return AsStack(ZVDLListPrev(AsObject(stack))); }
void AppendStack(ZVStack *stack, ZVStack *&x_head)
{
    // The list functions take a reference to an object pointer, to which a stack pointer cannot
    // bind. The head is therefore copied into a local, and written back afterwards because the
    // operation may have changed it. The three helpers below do the same.
    ZVObject *head = AsObject(x_head);
    ZVDLListAppendTo(AsObject(stack), head);
    x_head = AsStack(head);
}
void InsertStack(ZVStack *stack, ZVStack *&x_head)
{
    ZVObject *head = AsObject(x_head);
    ZVDLListInsertTo(AsObject(stack), head);
    x_head = AsStack(head);
}
void RemoveStack(ZVStack *stack, ZVStack *&x_head)
{
    ZVObject *head = AsObject(x_head);
    ZVDLListRemove(AsObject(stack), head);
    x_head = AsStack(head);
}
void MoveStackToHead(ZVStack *stack, ZVStack *&x_head)
{
    ZVObject *head = AsObject(x_head);
    ZVDLListMoveToHead(AsObject(stack), head);
    x_head = AsStack(head);
}

// Calls the function on each stack of a ring, stopping when it answers true.
template <typename F> ZVStack *FindInRing(ZVStack *head, F matches)
{
    // An empty ring has to be caught here, since the loop looks at its first stack before it tests
    // for the end.
    if (head == nullptr)
        return nullptr;
    ZVStack *stack = head;
    do
    {
        if (matches(stack))
            return stack;
        // The link is read after the callback, so a callback must not unlink or delete the stack
        // it is given, nor take the head out of the ring; the walk ends only on meeting that same
        // head again. A callback that always answers false simply visits the whole ring.
        stack = NextStack(stack);
    } while (stack != head);
    return nullptr;
}

// Goes through main, menu and internal stacks in that order, and tests a stack before its
// substacks, so the first match in that order wins. The key is passed untyped so that plain
// functions can serve as the test.
ZVStack *FindEverywhere(bool (*matches)(ZVStack *, const void *), const void *key)
{
    if (ZVDispatcher == nullptr)
        return nullptr;
    ZVStack *rings[] = {ZVDispatcher->stacks, ZVDispatcher->menus, ZVDispatcher->internals};
    for (ZVStack *head : rings)
    {
        ZVStack *found = nullptr;
        // The outer walk's own result is ignored on purpose: for a match among substacks it would
        // be the stack that holds them. The variable found carries the stack that really matched.
        FindInRing(head, [&](ZVStack *stack) -> bool {
            if (matches(stack, key))
                found = stack;
            else
                found = FindInRing(ZVTheObjectStackHost.Get().GetSubstacks(stack),
                                   [&](ZVStack *sub) -> bool { return matches(sub, key); });
            return found != nullptr;
        });
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

} // namespace

// ---- Construction -------------------------------------------------------------------------------

ZVDispatch::ZVDispatch()
{
    ZVObjectSetNameFromCString(this, "dispatch");
    flags = 0;
    ZVArrayCreateMutable(librarypaths);
}

ZVDispatch::~ZVDispatch() { ZVObjectDestruct(this); }

const char *ZVDispatch::gettypename() { return "dispatch"; }

const ZVPropertyInfo *ZVDispatch::getpropertytable(uint32_t &r_count)
{
    r_count = sizeof(kDispatchRows) / sizeof(kDispatchRows[0]);
    return kDispatchRows;
}

// The last parameter goes unused: where a message was passed from makes no difference at the end
// of the path.
ZVExecStatus ZVDispatch::handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *)
{
    return ZVDispatchHandleMessage(this, kind, message, parameters);
}

void ZVDispatch::destroy()
{
    if (destroyed)
        return;
    ZVMemoryDeallocate(buffer);
    buffer = nullptr;
    // The last stack first, each time, until the ring is empty; messages cannot reach dying
    // stacks.
    bool saved_lock = ZVLockMessages;
    ZVLockMessages = true;
    while (stacks != nullptr)
    {
        // In a circular ring the one before the head is the last, so the first stack is deleted at
        // the very end. Each stack is unlinked and its global pointers cleared before the delete,
        // so nothing run by the delete finds it in the ring.
        ZVStack *last = PreviousStack(stacks);
        RemoveStack(last, stacks);
        if (ZVDefaultStack == last)
            ZVDefaultStack = nullptr;
        if (ZVHomeStack == last)
            ZVHomeStack = nullptr;
        if (ZVTopStack == last)
            ZVTopStack = nullptr;
        if (ZVChosenDefaultStack == last)
            ZVChosenDefaultStack = nullptr;
        ZVObjectDelete(AsObject(last));
    }
    ZVLockMessages = saved_lock;
    // Menu and internal stacks belong to the buttons and the engine that put them here.
    while (menus != nullptr)
        RemoveStack(menus, menus);
    // The head can be both arguments because the stack is taken by value while the head is a
    // reference that moves on; the loop ends when the ring is empty. These stacks are only
    // unlinked, not deleted.
    while (internals != nullptr)
        RemoveStack(internals, internals);
    ZVMemoryDeallocate(startdir);
    ZVMemoryDeallocate(enginedir);
    startdir = nullptr;
    enginedir = nullptr;
    ZVValueRelease(librarypaths);
    librarypaths = nullptr;
    ZVObjectDestruct(this);
}

// A second call keeps the existing dispatcher and answers true. A dispatcher without its library
// path array counts as a failure too, and after a failure ZVDispatcher is null again, so that a
// later call can start afresh.
bool ZVDispatchCreate()
{
    if (ZVDispatcher != nullptr)
        return true;
    ZVDispatcher = new (std::nothrow) ZVDispatch();
    if (ZVDispatcher == nullptr || ZVDispatcher->librarypaths == nullptr)
    {
        ZVObjectDelete(ZVDispatcher);
        ZVDispatcher = nullptr;
        return false;
    }
    return true;
}

void ZVDispatchDelete()
{
    ZVDispatch *dispatch = ZVDispatcher;
    if (dispatch == nullptr)
        return;
    // The pointer is cleared only after the delete, because the stacks deleted along with the
    // dispatcher may still go through registry functions that need it.
    ZVObjectDelete(dispatch);
    ZVDispatcher = nullptr;
}

// ---- The handle operation ---------------------------------------------------------------------

ZVExecStatus ZVDispatchHandleMessage(ZVDispatch *dispatch, uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    ZVExecStatus status = kZVExecStatusNotHandled;
    bool passed = false;

    if (ZVDebugRecursionGuard && !ZVEngineCheckRecursionAt(0, 0))
    {
        // Too deep a recursion ends the message before any script is asked, and the first main
        // stack, if there is one, is named as the object of the error.
        ZVErrorObject = dispatch != nullptr ? AsObject(dispatch->stacks) : nullptr;
        return kZVExecStatusError;
    }

    // The stacks in use, last started first. A handler may start or stop using stacks: each one
    // is asked only while it is still in use.
    ZVStack **in_use = nullptr;
    // The list belongs to the library module and can change under a running handler, so the loop
    // works from a copy. With A, B and C in use, C is asked first; if its handler stops A, then B
    // is asked and A is skipped. A stack started meanwhile is not asked for this message.
    uint32_t count = ZVTheDispatchLibraryHost.Get().GetStacksInUse(in_use);
    ZVStack *snapshot[kZVDispatchStacksInUseLimit];
    for (uint32_t i = 0; i < count && i < kZVDispatchStacksInUseLimit; i++)
        snapshot[i] = in_use[i];
    for (uint32_t i = count; i-- > 0;)
    {
        ZVStack *stack = snapshot[i];
        // The fresh list is searched by comparing pointers alone. The copied pointer is not
        // followed until it is found there, as the stack may have been deleted since the copy was
        // made.
        uint32_t now = ZVTheDispatchLibraryHost.Get().GetStacksInUse(in_use);
        bool still = false;
        for (uint32_t j = 0; j < now && !still; j++)
            still = in_use[j] == stack;
        if (!still || stack == nullptr)
            continue;
        ZVExecStatus answer = AsObject(stack)->handle(kind, message, parameters, nullptr);
        // A pass is remembered and the next stack is still asked. Not handled changes nothing, and
        // any other answer, an error included, ends the path at once.
        if (answer == kZVExecStatusPass)
            passed = true;
        else if (answer != kZVExecStatusNotHandled)
            return answer;
    }
    if (passed && status == kZVExecStatusNotHandled)
        status = kZVExecStatusPass;

    // The back scripts, head first; each answers for itself.
    if (ZVBackScripts != nullptr)
    {
        ZVExecStatus answer = ZVScriptRingHandle(false, kind, message, parameters);
        if (answer != kZVExecStatusPass && answer != kZVExecStatusNotHandled)
            return answer;
        if (answer == kZVExecStatusPass)
            passed = true;
        // The answer replaces the status only if the ring still lists something after its handlers
        // ran. This can turn an earlier pass into not handled, which is why passed is kept
        // separately.
        if (ZVScriptRingList(false, nullptr, 0xFFFFFFFFu) > 0)
            status = answer;
    }

    if ((status == kZVExecStatusPass || status == kZVExecStatusNotHandled) && dispatch != nullptr &&
        dispatch->externals != nullptr)
    {
        ZVExecStatus answer =
            ZVTheDispatchExternalsHost.Get().Handle(dispatch->externals, dispatch, kind, message, parameters);
        if (answer != kZVExecStatusPass && answer != kZVExecStatusNotHandled)
            return answer;
        // The externals' answer becomes the status, except that their not handled does not wipe
        // out a pass.
        if (!(status == kZVExecStatusPass && answer == kZVExecStatusNotHandled))
            status = answer;
    }

    if (ZVMessageWatchIsOn() && status != kZVExecStatusPass && ZVTarget != nullptr)
        ZVObjectNotifyMessageHandled(ZVTarget, ZVHandlerKind(kind), message, false);

    // A pass from a stack in use or a back script outranks the later status. If a stack in use
    // passed and the back scripts and externals had no handler, status may be not handled here,
    // yet the caller gets pass.
    return passed ? kZVExecStatusPass : status;
}

// ---- The stack registry -----------------------------------------------------------------------

void ZVDispatchAddStack(ZVStack *stack)
{
    // The stack must not be linked in a ring yet, since its links can serve only one. It joins at
    // the end, so it becomes the first stack only when the ring was empty.
    if (ZVDispatcher == nullptr || stack == nullptr)
        return;
    AppendStack(stack, ZVDispatcher->stacks);
    ZVStacksChanged = true;
}

void ZVDispatchRemoveStack(ZVStack *stack)
{
    // Membership is tested first because unlinking a stack that sits in another ring, such as a
    // substack, would damage that ring and this head.
    if (ZVDispatcher == nullptr || stack == nullptr || !ZVDispatchIsStack(stack))
        return;
    RemoveStack(stack, ZVDispatcher->stacks);
    ZVStacksChanged = true;
}

ZVStack *ZVDispatchGetStacks() { return ZVDispatcher != nullptr ? ZVDispatcher->stacks : nullptr; }

bool ZVDispatchIsStack(ZVStack *stack)
{
    if (ZVDispatcher == nullptr || stack == nullptr)
        return false;
    // Compares addresses without following the given pointer, and looks at main stacks only: a
    // substack answers false.
    return FindInRing(ZVDispatcher->stacks, [&](ZVStack *s) -> bool { return s == stack; }) != nullptr;
}

void ZVDispatchMakeFirstStack(ZVStack *stack)
{
    if (ZVDispatcher == nullptr || stack == nullptr)
        return;
    ZVStack *old_first = ZVDispatcher->stacks;
    // Main stacks owned by the old first stack are handed to the new one. The callback answers
    // false throughout so that the whole ring is visited.
    if (old_first != nullptr)
        FindInRing(old_first, [&](ZVStack *s) -> bool {
            if (AsObject(s)->owner == AsObject(old_first))
                AsObject(s)->owner = AsObject(stack);
            return false;
        });
    // Must come after the walk above: if the new first stack was itself owned by the old one, the
    // walk has just made it its own owner, and this line corrects that.
    AsObject(stack)->owner = ZVDispatcher;
    if (ZVDispatchIsStack(stack))
        MoveStackToHead(stack, ZVDispatcher->stacks);
    else
        InsertStack(stack, ZVDispatcher->stacks);
    ZVStacksChanged = true;
}

static bool InRing(ZVStack *head, ZVStack *stack)
{
    return FindInRing(head, [&](ZVStack *s) -> bool { return s == stack; }) != nullptr;
}

void ZVDispatchAddMenuStack(ZVStack *stack)
{
    // Adding a stack that is already in the menu ring does nothing, as linking it twice would
    // break the ring. The internal ring follows the same rule.
    if (ZVDispatcher != nullptr && stack != nullptr && !InRing(ZVDispatcher->menus, stack))
        AppendStack(stack, ZVDispatcher->menus);
}

void ZVDispatchRemoveMenuStack(ZVStack *stack)
{
    if (ZVDispatcher != nullptr && stack != nullptr && InRing(ZVDispatcher->menus, stack))
        RemoveStack(stack, ZVDispatcher->menus);
}

void ZVDispatchAddInternalStack(ZVStack *stack)
{
    if (ZVDispatcher != nullptr && stack != nullptr && !InRing(ZVDispatcher->internals, stack))
        AppendStack(stack, ZVDispatcher->internals);
}

void ZVDispatchRemoveInternalStack(ZVStack *stack)
{
    if (ZVDispatcher != nullptr && stack != nullptr && InRing(ZVDispatcher->internals, stack))
        RemoveStack(stack, ZVDispatcher->internals);
}

bool ZVDispatchIsInternalStack(ZVStack *stack)
{
    return ZVDispatcher != nullptr && stack != nullptr && InRing(ZVDispatcher->internals, stack);
}

// Clears the engine's pointers, unlinks the stack from the rings, takes it out of use and only
// then deletes it. That order keeps lookups and messages from reaching a stack that is half gone.
void ZVDispatchDestroyStackNow(ZVStack *stack, bool unlink)
{
    if (stack == nullptr)
        return;
    if (unlink)
        ZVDispatchRemoveStack(stack);
    // The engine's stack pointers never outlive the stack: the default stack falls back to the
    // chosen one, that to the first main stack other than this one.
    if (ZVChosenDefaultStack == stack)
    {
        ZVStack *first = ZVDispatchGetStacks();
        // Matters when the stack is still linked and is the head. With A and B in the ring and A
        // going, B is chosen; with A alone, its next is A itself, so none is chosen.
        if (first == stack)
            first = NextStack(first) != first ? NextStack(first) : nullptr;
        ZVChosenDefaultStack = first;
    }
    // Runs after the chosen stack has been replaced, so the default stack falls back to the new
    // choice and not to the dying stack.
    if (ZVDefaultStack == stack)
        ZVDefaultStack = ZVChosenDefaultStack != stack ? ZVChosenDefaultStack : nullptr;
    if (ZVHomeStack == stack)
        ZVHomeStack = nullptr;
    if (ZVTopStack == stack)
        ZVTopStack = nullptr;
    if (ZVDebugTraceStack == stack)
        ZVDebugTraceStack = nullptr;
    // A stack still linked in a ring would take the ring's head with it.
    if (ZVDispatchIsStack(stack))
        RemoveStack(stack, ZVDispatcher->stacks);
    // Both calls do nothing when the stack is not in that ring, so no test is needed here.
    ZVDispatchRemoveMenuStack(stack);
    ZVDispatchRemoveInternalStack(stack);
    bool saved_lock = ZVLockMessages;
    ZVLockMessages = true;
    // A stack in use (or a substack of it) leaves the stacks in use first: the end of the message
    // path must never reach a deleted stack. Messages are locked, so no "releaseStack" is sent.
    ZVStack **in_use = nullptr;
    // Runs backwards, so that taking an entry out does not shift those still to be looked at,
    // which lie before it.
    for (uint32_t i = ZVTheDispatchLibraryHost.Get().GetStacksInUse(in_use); i-- > 0;)
    {
        ZVStack *used = in_use[i];
        if (used == stack || (used != nullptr && AsObject(used)->owner == AsObject(stack)))
        {
            // Stopping the use of a stack needs a context and this function is given none, so an
            // empty one is made and destroyed around the call.
            ZVExecContext ctxt;
            ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
            ZVTheDispatchLibraryHost.Get().StopUsingStack(ctxt, used);
            ZVExecContextDestroy(ctxt);
            // The list is borrowed from the module and may have moved or shrunk with the call, so
            // the pointer is fetched again before the next entry is read.
            ZVTheDispatchLibraryHost.Get().GetStacksInUse(in_use);
        }
    }
    ZVObjectDelete(AsObject(stack));
    ZVLockMessages = saved_lock;
}

// ---- Lookups ----------------------------------------------------------------------------------

ZVStack *ZVDispatchFindStackById(uint32_t window_id)
{
    // A display without windows gives 0 as the id of every window, so searching for 0 would match
    // any stack that has a window.
    if (window_id == 0)
        return nullptr;
    return FindEverywhere(
        [](ZVStack *stack, const void *key) -> bool {
            ZVWindowRef window = ZVTheObjectStackHost.Get().GetWindow(stack);
            return window != nullptr &&
                   ZVTheDispatchHost.Get().GetWindowId(window) == *static_cast<const uint32_t *>(key);
        },
        &window_id);
}

ZVStack *ZVDispatchFindStackByWindow(ZVWindowRef window)
{
    if (window == nullptr)
        return nullptr;
    return FindEverywhere(
        [](ZVStack *stack, const void *key) -> bool { return ZVTheObjectStackHost.Get().GetWindow(stack) == key; },
        window);
}

ZVStack *ZVDispatchFindStackWithId(uint32_t id)
{
    if (id == 0 || ZVDispatcher == nullptr)
        return nullptr;
    ZVStack *found = nullptr;
    FindInRing(ZVDispatcher->stacks, [&](ZVStack *stack) -> bool {
        // Main stacks are taken in ring order, each before its own substacks, and the first match
        // wins. Menu and internal stacks are not searched.
        if (AsObject(stack)->id == id)
            found = stack;
        else
            found = FindInRing(ZVTheObjectStackHost.Get().GetSubstacks(stack),
                               [&](ZVStack *sub) -> bool { return AsObject(sub)->id == id; });
        return found != nullptr;
    });
    return found;
}

ZVStack *ZVDispatchFindStackByName(ZVNameRef name)
{
    if (name == nullptr || ZVDispatcher == nullptr)
        return nullptr;
    ZVStack *found = nullptr;
    FindInRing(ZVDispatcher->stacks, [&](ZVStack *stack) -> bool {
        if (ZVObjectHasName(AsObject(stack), name))
            found = stack;
        else
            found = FindInRing(ZVTheObjectStackHost.Get().GetSubstacks(stack),
                               [&](ZVStack *sub) -> bool { return ZVObjectHasName(AsObject(sub), name); });
        return found != nullptr;
    });
    return found;
}

ZVObject *ZVDispatchFindObjectById(ZVObjectType type, uint32_t id)
{
    if (id == 0 || ZVDispatcher == nullptr)
        return nullptr;
    ZVObject *found = nullptr;
    FindInRing(ZVDispatcher->stacks, [&](ZVStack *stack) -> bool {
        if (type == kZVObjectTypeAudioClip || type == kZVObjectTypeVideoClip)
        {
            // Clips form a circular ring of their own for each stack, so the walk starts at the
            // first and stops on meeting it again. An empty ring is null and must be skipped.
            ZVObject *clips = ZVTheObjectStackHost.Get().GetClips(stack, type);
            if (clips != nullptr)
            {
                ZVObject *clip = clips;
                do
                {
                    if (clip->id == id)
                    {
                        found = clip;
                        // Leaves only the walk over the clips; the outer walk then stops because
                        // found is set.
                        break;
                    }
                    clip = ZVDLListNext(clip);
                } while (clip != clips);
            }
        }
        else
            found = ZVTheObjectStackHost.Get().FindObjectById(stack, type, id);
        return found != nullptr;
    });
    return found;
}

bool ZVDispatchVisitSubstacks(ZVObjectVisitor *visitor)
{
    if (ZVDispatcher == nullptr || visitor == nullptr)
        return true;
    bool stopped = false;
    FindInRing(ZVDispatcher->stacks, [&](ZVStack *stack) -> bool {
        FindInRing(ZVTheObjectStackHost.Get().GetSubstacks(stack), [&](ZVStack *sub) -> bool {
            // A substack whose owner is not this stack is passed over without a call to the
            // visitor. Once the visitor answers false, stopped ends both the inner and the outer
            // walk.
            if (AsObject(sub)->owner == AsObject(stack) && !visitor->OnStack(AsObject(sub)))
                stopped = true;
            return stopped;
        });
        return stopped;
    });
    return !stopped;
}

bool ZVDispatchListMainStacks(ZVStringRef &r_list)
{
    ZVStringRef list = nullptr;
    if (!ZVStringCreateMutable(0, list))
        return false;
    bool ok = true;
    if (ZVDispatcher != nullptr)
        FindInRing(ZVDispatcher->stacks, [&](ZVStack *stack) -> bool {
            // The newline goes before each name but the first, so the list has none at its end.
            // With no main stacks the result is an empty list and still a success.
            if (ZVStringGetLength(list) > 0)
                ok = ZVStringAppendNativeChar(list, '\n');
            // One stack without a name, or one failed append, stops the walk and fails the whole
            // list; the partial text is released and r_list stays as it was.
            ok = ok && AsObject(stack)->name != nullptr && ZVStringAppend(list, ZVNameGetString(AsObject(stack)->name));
            return !ok;
        });
    if (!ok)
    {
        ZVValueRelease(list);
        return false;
    }
    return ZVStringCopyAndRelease(list, r_list);
}

// ---- Defaults ---------------------------------------------------------------------------------

bool ZVDispatchCopyDefaultFontName(ZVStringRef &r_name)
{
    // An empty font name counts as unset, like none at all. On success the caller owns a reference
    // either way and has to release it.
    if (ZVDispatchDefaultFont != nullptr && !ZVStringIsEmpty(ZVDispatchDefaultFont))
    {
        r_name = ZVValueRetain(ZVDispatchDefaultFont);
        return true;
    }
    return ZVStringCreateWithCString(kStartupFontName, r_name);
}

uint16_t ZVDispatchGetDefaultFontSize()
{
    return ZVDispatchDefaultFontSize != 0 ? ZVDispatchDefaultFontSize : kStartupFontSize;
}

uint16_t ZVDispatchGetDefaultFontStyle()
{
    return ZVDispatchDefaultFontStyle != 0 ? ZVDispatchDefaultFontStyle : kStartupFontStyle;
}
