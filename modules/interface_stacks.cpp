// The Interface module's commands on stacks: open in a window mode (attached to a parent for a
// sheet or drawer, at the button for a menu), close (the stack's own close operation sends
// "closeCard" and "closeStack" and takes its window down), save (which a script may take over
// with a "saveStackRequest" handler) and revert to the stack's file.

#include "modules/interface_stacks.h"

#include "foundation/foundation.h"
#include "stacks/redraw.h"
#include "stacks/stack_file.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_open.h"
#include "stacks/stack_services.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "system/settings.h"
#include "script/handler_call.h"
#include "script/utilities.h"
#include "script/variable.h"
#include "script/stack_host.h"

// A main stack left closed with "destroyStack" set waits to be deleted.
void ZVInterfaceExecCloseStack(ZVExecContext &ctxt, ZVStack *stack)
{
    if (stack == nullptr)
        return;
    stack->close();
    ZVStackCloseSubstackWindows(ZVStackGetMainStack(stack));
}

void ZVInterfaceExecCloseDefaultStack(ZVExecContext &ctxt) { ZVInterfaceExecCloseStack(ctxt, ZVDefaultStack); }

void ZVInterfaceExecSaveStackAs(ZVExecContext &ctxt, ZVStack *stack, ZVStringRef file)
{
    ZVExecContextClearResult(ctxt);
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt) || stack == nullptr)
        return;
    ZVObject *asked = stack->curcard != nullptr ? static_cast<ZVObject *>(stack->curcard) : stack;
    ZVExecStatus status =
        ZVObjectSend(asked, ZVNameLookupCString("saveStackRequest"), nullptr, false, true, false);
    if (status != kZVExecStatusNotHandled && status != kZVExecStatusPass)
        return;
    // A substack is saved with its main stack, in the main stack's file.
    ZVStack *main = stack;
    if (main->owner != nullptr && main->owner->gettype() == kZVObjectTypeStack && main->owner != ZVHomeStack)
        main = static_cast<ZVStack *>(main->owner);
    ZVDispatchSaveStack(main, file != nullptr ? file : ZVEmptyString);
}

void ZVInterfaceExecSaveStack(ZVExecContext &ctxt, ZVStack *stack) { ZVInterfaceExecSaveStackAs(ctxt, stack, nullptr); }

// ---- Opening stacks in their modes ------------------------------------------------------------

// The object layer's popped-up menus (its header and the statements' name the modifier keys
// apart).
extern uint8_t ZVMenuDepth;
bool ZVObjectPopupMenu(ZVObject *object, ZVObject *menu);

bool ZVInterfaceButtonOpensMenu(ZVScriptObject *button, ZVStack *menu)
{
    return button != nullptr && button->gettype() == kZVObjectTypeButton && ZVMenuDepth == 0 &&
           ZVObjectPopupMenu(ZVObjectFrom(button), menu);
}


namespace
{

constexpr int32_t kErrorRevertHome = 512;
constexpr int32_t kErrorNoParent = 582;
constexpr int32_t kErrorMenuMode = 230;
constexpr int32_t kAlignCentre = 3;

bool ResultIsEmpty()
{
    ZVVariable *result = ZVresult != nullptr ? ZVresult : ZVVariableLookupGlobalWithCString("ZVresult");
    ZVValueRef value = result != nullptr ? ZVVariableGetValue(result) : nullptr;
    if (value == nullptr || ZVValueGetTypeCode(value) == kZVValueTypeCodeNull)
        return true;
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeString: return ZVStringIsEmpty(reinterpret_cast<ZVStringRef>(value));
    case kZVValueTypeCodeName: return ZVNameIsEmpty(reinterpret_cast<ZVNameRef>(value));
    default: return false;
    }
}

// The rectangle a stack opens against: the default stack's when it is open, else the top
// stack's (or the default stack's when there is no top stack).
ZVRectangle DefaultPosition(ZVStack *stack)
{
    ZVStack *around = ZVDefaultStack != nullptr && ZVDefaultStack->opened > 0 ? ZVDefaultStack
                      : ZVTopStack != nullptr                              ? ZVTopStack
                                                                           : ZVDefaultStack;
    return around != nullptr ? around->rect : stack->rect;
}

// Opens the stack in the mode, with the script's context recorded and the debugger's trace off
// while its open messages run; a mode other than toplevel leaves the default stack as it was.
void Open(ZVExecContext &ctxt, ZVStack *stack, ZVStack *parent, const ZVRectangle &rect, int32_t mode,
          int32_t position, int32_t alignment)
{
    ZVStack *saved_default = ZVDefaultStack;
    ZVStack *own = ctxt.object != nullptr ? ctxt.object->getstack() : nullptr;
    if (own != nullptr && (mode < kZVStackModePulldown || mode > kZVStackModeOption))
        ZVCursorClearBusy(own, false);
    bool tracing = ZVDebugTraceFlag;
    ZVDebugTraceFlag = false;
    if (mode >= kZVStackModeModeless)
        ZVRedrawResetLockScreen();
    {
        ZVContextPush push(ctxt);
        ZVStackOpenRect(stack, rect, mode, parent, position, alignment);
        // The open messages may have changed the cursor.
        ZVTheStackHost.Get().UpdateCursor(stack, false);
        if (ZVMouseStack != nullptr && ZVMouseStack != stack)
            ZVTheStackHost.Get().UpdateCursor(ZVMouseStack, false);
    }
    ZVDebugTraceFlag = tracing;
    if (mode > kZVStackModeToplevel)
        ZVDefaultStack = saved_default;
}

// The stack of the name, looked up from the stack of the running script; none puts "can't
// find stack" into an empty result.
ZVStack *StackNamed(ZVExecContext &ctxt, ZVNameRef name)
{
    ZVStack *from = ctxt.object != nullptr ? ctxt.object->getstack() : nullptr;
    ZVStack *stack = ZVTheStackHost.Get().FindStackByName(from != nullptr ? from : ZVDefaultStack, name);
    if (stack == nullptr)
    {
        if (ResultIsEmpty())
            ZVResultSetCString("can't find stack");
    }
    return stack;
}

// Opens the stack attached to a parent: the one named, the default stack for "this stack", or
// without a usable one the default stack when it is open, else the top stack.
void OpenWithParent(ZVExecContext &ctxt, ZVStack *stack, ZVNameRef parent_name, bool this_stack, int32_t position,
                    int32_t alignment, int32_t mode)
{
    if (stack == nullptr)
        return;
    ZVStack *parent = nullptr;
    if (parent_name != nullptr && !ZVNameIsEmpty(parent_name))
    {
        ZVStack *from = ctxt.object != nullptr ? ctxt.object->getstack() : nullptr;
        parent = ZVTheStackHost.Get().FindStackByName(from != nullptr ? from : ZVDefaultStack, parent_name);
        if (parent == nullptr)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorNoParent);
            return;
        }
    }
    else if (this_stack)
        parent = ZVDefaultStack;
    if (parent != nullptr && parent != stack)
    {
        if (parent->opened == 0)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorNoParent);
            return;
        }
    }
    else
        parent = ZVDefaultStack != nullptr && ZVDefaultStack->opened > 0 ? ZVDefaultStack : ZVTopStack;
    if (parent == stack)
        parent = nullptr;
    Open(ctxt, stack, parent, parent != nullptr ? parent->rect : DefaultPosition(stack), mode, position, alignment);
}

// A menu stack pops up from the button whose script runs, at the button.
void PopupStack(ZVExecContext &ctxt, ZVStack *stack, ZVPoint *at, int32_t mode)
{
    ZVScriptObject *target = ctxt.object;
    if (stack == nullptr)
        return;
    if (target == nullptr || target->getstack() == stack)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNoParent);
        return;
    }
    if (!ZVInterfaceButtonOpensMenu(target, stack))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorMenuMode);
        return;
    }
    if (mode == kZVStackModePopup && at != nullptr)
    {
        ZVMouseX = at->x;
        ZVMouseY = at->y;
    }
    ZVRectangle rect = target->getrect(false);
    ZVStack *owner = target->getstack();
    if (owner != nullptr)
        rect = ZVTheStackHost.Get().RectToGlobal(owner, rect);
    Open(ctxt, stack, nullptr, rect, mode, 0, 0);
    if (ZVExecAbort)
        ctxt.status = kZVExecStatusError;
}

} // namespace

void ZVInterfaceExecOpenStack(ZVExecContext &ctxt, ZVStack *stack, int32_t mode)
{
    if (stack != nullptr)
        Open(ctxt, stack, nullptr, DefaultPosition(stack), mode, 0, 0);
}

void ZVInterfaceExecOpenStackByName(ZVExecContext &ctxt, ZVNameRef name, int32_t mode)
{
    ZVInterfaceExecOpenStack(ctxt, StackNamed(ctxt, name), mode);
}

void ZVInterfaceExecSheetStack(ZVExecContext &ctxt, ZVStack *stack, ZVNameRef parent, bool this_stack)
{
    OpenWithParent(ctxt, stack, parent, this_stack, 0, kAlignCentre, kZVStackModeSheet);
}

void ZVInterfaceExecSheetStackByName(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef parent, bool this_stack)
{
    ZVInterfaceExecSheetStack(ctxt, StackNamed(ctxt, name), parent, this_stack);
}

void ZVInterfaceExecDrawerStack(ZVExecContext &ctxt, ZVStack *stack, ZVNameRef parent, bool this_stack, int32_t edge,
                                int32_t alignment)
{
    OpenWithParent(ctxt, stack, parent, this_stack, edge, alignment, kZVStackModeDrawer);
}

void ZVInterfaceExecDrawerStackByName(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef parent, bool this_stack,
                                      int32_t edge, int32_t alignment)
{
    ZVInterfaceExecDrawerStack(ctxt, StackNamed(ctxt, name), parent, this_stack, edge, alignment);
}

void ZVInterfaceExecPopupStack(ZVExecContext &ctxt, ZVStack *stack, ZVPoint *at, int32_t mode)
{
    PopupStack(ctxt, stack, at, mode);
}

void ZVInterfaceExecPopupStackByName(ZVExecContext &ctxt, ZVNameRef name, ZVPoint *at, int32_t mode)
{
    PopupStack(ctxt, StackNamed(ctxt, name), at, mode);
}

// ---- Revert ---------------------------------------------------------------------------------------

namespace
{

// Whether the file reads as a stack, read apart from the dispatcher and dropped again: the open
// stack is deleted only when its file will give it back.
bool FileLoads(ZVStringRef file)
{
    if (ZVSystemObject == nullptr || !ZVSystemObject->FileExists(file))
        return false;
    ZVStreamHandle *stream = ZVSystemOpenFile(file, 0);
    if (stream == nullptr)
        return false;
    ZVStack *fresh = nullptr;
    bool read = ZVStackFileRead(stream, file, fresh) == kZVIOStatusNormal && fresh != nullptr;
    ZVStreamRelease(stream);
    ZVObjectDelete(fresh);
    return read;
}

} // namespace

// The top stack (or its main stack) is read again from its file and opened where it was, in its
// mode. A file that is gone or no longer loads leaves the stack open and says so in the result
// (the loader's text, or "can't open file").
void ZVInterfaceExecRevert(ZVExecContext &ctxt)
{
    ZVStack *stack = ZVTopStack;
    if (stack == nullptr)
        return;
    int32_t mode = stack->mode;
    ZVRectangle rect = stack->rect;
    if (!ZVDispatchIsStack(stack) && stack->owner != nullptr && stack->owner->gettype() == kZVObjectTypeStack)
        stack = static_cast<ZVStack *>(stack->owner);
    if (stack == ZVHomeStack)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRevertHome);
        return;
    }
    ZVResultSetCString("");
    ZVStringRef file = nullptr;
    if (stack->filename == nullptr || ZVStringIsEmpty(stack->filename) || !ZVStringCopy(stack->filename, file) ||
        !FileLoads(file))
    {
        ZVValueRelease(file);
        if (ResultIsEmpty())
            ZVResultSetCString("can't open file");
        return;
    }
    bool saved_lock = ZVLockMessages;
    ZVLockMessages = true;
    ZVErrorSuppressionCount++;
    bool deleted = stack->deleteobject();
    ZVErrorSuppressionCount--;
    ZVLockMessages = saved_lock;
    // The stack's delete schedules it for deletion itself: it must not be listed to be deleted
    // once more.
    if (!deleted)
    {
        ZVValueRelease(file);
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorCantDelete);
        return;
    }
    ZVStack *reloaded = ZVDispatchFindStackFile(file);
    ZVValueRelease(file);
    if (reloaded == nullptr)
    {
        if (ResultIsEmpty())
            ZVResultSetCString("can't open file");
        return;
    }
    ZVStackOpenRect(reloaded, rect, mode, nullptr, 0, 0);
}
