// A stand-in for the stacks as the script core and the object model ask them, for tests whose
// stacks are not the stack layer's: no stack is found, no card is current, a rectangle stays
// where it is, the tool is 0, nothing is counted, no stack has a file and none is open. A test derives from
// it for the answers it needs and wires it for its scope.
#pragma once

#include "script/stack_host.h"
#include "support/wired_scope.h"

class StackHostDouble : public ZVStackHost
{
public:
    ZVStack *FindStackByName(ZVStack *, ZVNameRef) override { return nullptr; }
    ZVCard *GetCurrentCard(ZVStack *) override { return nullptr; }
    ZVRectangle RectToGlobal(ZVStack *, ZVRectangle rect) override { return rect; }
    uint32_t GetCurrentTool(ZVStack *) override { return 0; }
    void UpdateCursor(ZVStack *, bool) override {}
    void CountChildren(ZVStack *, uint32_t, uint32_t, ZVObject *, uint32_t &r_count) override { r_count = 0; }
    bool CardCountObjects(ZVCard *, uint32_t, uint32_t, ZVObject *, uint32_t &r_count, bool) override
    {
        r_count = 0;
        return true;
    }
    void GroupCountChildren(ZVObject *, uint32_t, ZVObject *, uint32_t &r_count) override { r_count = 0; }
    void SetMarkedFilter(ZVStack *) override {}
    void ClearMarkedFilter(ZVStack *) override {}
    bool GetFileName(ZVStack *, ZVStringRef &) override { return false; }
    bool StacklistIsEmpty() override { return true; }
};
