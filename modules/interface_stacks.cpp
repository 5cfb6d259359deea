// The Interface module's close of a stack: the stack's own close operation sends "closeCard" and
// "closeStack" and takes its window down.

#include "modules/interface_stacks.h"

#include "script/object_services.h"
#include "stacks/stack.h"

void ZVInterfaceExecCloseStack(ZVExecContext &ctxt, ZVStack *stack)
{
    if (stack != nullptr)
        stack->close();
}

void ZVInterfaceExecCloseDefaultStack(ZVExecContext &ctxt) { ZVInterfaceExecCloseStack(ctxt, ZVDefaultStack); }
