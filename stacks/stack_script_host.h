// The stacks as the script core, the object model and the engine ask them (script/stack_host.h).
// The methods are defined in stacks/stack_services.cpp, the tool and cursor in
// stacks/stack_window_services.cpp; engine/wiring.cpp wires it.
#pragma once

#include "script/stack_host.h"

class ZVStackScriptHost final : public ZVStackHost
{
public:
    ZVStack *FindStackByName(ZVStack *stack, ZVNameRef name) override;
    ZVCard *GetCurrentCard(ZVStack *stack) override;
    ZVRectangle RectToGlobal(ZVStack *stack, ZVRectangle rect) override;
    uint32_t GetCurrentTool(ZVStack *stack) override;
    void UpdateCursor(ZVStack *stack, bool force) override;
    void CountChildren(ZVStack *stack, uint32_t chunk_type, uint32_t qualifier, ZVObject *stop,
                       uint32_t &r_count) override;
    bool CardCountObjects(ZVCard *card, uint32_t chunk_type, uint32_t qualifier, ZVObject *stop, uint32_t &r_count,
                          bool flag) override;
    void GroupCountChildren(ZVObject *group, uint32_t chunk_type, ZVObject *stop, uint32_t &r_count) override;
    void SetMarkedFilter(ZVStack *stack) override;
    void ClearMarkedFilter(ZVStack *stack) override;
    bool GetFileName(ZVStack *stack, ZVStringRef &r_file_name) override;
    bool StacklistIsEmpty() override;
};
