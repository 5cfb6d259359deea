// The dispatcher's answers to the mode hooks (system/mode_hooks.h): the default and top stacks,
// and a stack's name and handlers.
#pragma once

#include "system/mode_hooks.h"

class ZVDispatchModeDispatcher final : public ZVModeDispatcher
{
public:
    ZVStack *GetDefaultStack() override;
    ZVStack *GetTopStack() override;
    // Asks the stack's parent scripts too, each parsed first.
    bool StackHasMessageHandler(ZVStack *stack, const char *name) override;
    bool CopyStackName(ZVStack *stack, ZVStringRef &r_name) override;
};
