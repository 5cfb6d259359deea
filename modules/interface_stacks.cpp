// The Interface module's close of a stack: the stack's own close operation sends "closeCard" and
// "closeStack" and takes its window down; and the save of a stack, which a script may take over
// with a "saveStackRequest" handler.

#include "modules/interface_stacks.h"

#include "foundation/foundation.h"
#include "objects/stack_file.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/stack.h"

void ZVInterfaceExecCloseStack(ZVExecContext &ctxt, ZVStack *stack)
{
    if (stack != nullptr)
        stack->close();
}

void ZVInterfaceExecCloseDefaultStack(ZVExecContext &ctxt) { ZVInterfaceExecCloseStack(ctxt, ZVDefaultStack); }

void ZVInterfaceExecSaveStackAs(ZVExecContext &ctxt, ZVStack *stack, ZVStringRef file)
{
    ZVExecContextClearResult(ctxt);
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt) || stack == nullptr)
        return;
    ZVObject *asked = stack->curcard != nullptr ? static_cast<ZVObject *>(stack->curcard) : stack;
    ZVExecStatus status =
        ZVObjectMessage(asked, ZVNameLookupCString("saveStackRequest"), nullptr, false, true, false);
    if (status != kZVExecStatusNotHandled && status != kZVExecStatusPass)
        return;
    // A substack is saved with its main stack, in the main stack's file.
    ZVStack *main = stack;
    if (main->owner != nullptr && main->owner->gettype() == kZVObjectTypeStack && main->owner != ZVHomeStack)
        main = static_cast<ZVStack *>(main->owner);
    ZVDispatchSaveStack(main, file != nullptr ? file : ZVEmptyString);
}

void ZVInterfaceExecSaveStack(ZVExecContext &ctxt, ZVStack *stack) { ZVInterfaceExecSaveStackAs(ctxt, stack, nullptr); }
