// The stacks' answers to the mode hooks (system/mode_hooks.h): new stacks and copies, a stack's
// window, and the object streams of stack files.
#pragma once

#include "system/mode_hooks.h"

class ZVStackModeStacks final : public ZVModeStacks
{
public:
    bool CreateStack(ZVStack *&r_stack) override;
    bool CopyStack(ZVStack *source, ZVStack *&r_copy) override;
    ZVWindowRef GetStackWindow(ZVStack *stack) override;
    bool CreateObjectInputStream(ZVStreamHandle *stream, ZVObjectInputStream *&r_input) override;
    bool CreateObjectOutputStream(ZVStreamHandle *stream, ZVObjectOutputStream *&r_output) override;
};
