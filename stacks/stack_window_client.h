// The stacks' window client (display/window_client.h): the window procedure hands each event
// for a window to the stack that owns it (a window without a stack drops it), and asks the
// stacks the rest of what the display needs of them. Points arrive in window coordinates and
// reach the stack in card coordinates, through the stack's view.
#pragma once

#include "display/window_client.h"

class ZVStackWindowClient final : public ZVWindowClient
{
public:
    ZVWindowRef StackWindow(ZVStack *stack) override;
    void CloseRequest(ZVWindowRef window) override;
    void FocusIn(ZVWindowRef window) override;
    void FocusOut(ZVWindowRef window) override;
    bool KeyDown(ZVWindowRef window, ZVStringRef text, uint32_t key) override;
    void KeyUp(ZVWindowRef window, ZVStringRef text, uint32_t key) override;
    void MouseMove(ZVWindowRef window, ZVPoint point) override;
    void MouseLeave(ZVWindowRef window) override;
    void MouseEnter(ZVWindowRef window) override;
    void MouseDown(ZVWindowRef window, uint16_t button) override;
    void MouseUp(ZVWindowRef window, uint16_t button) override;
    void DoubleDown(ZVWindowRef window, uint16_t button) override;
    void DoubleUp(ZVWindowRef window, uint16_t button) override;
    // The stack follows its window.
    void Configure(ZVWindowRef window) override;
    void Iconify(ZVWindowRef window, bool iconified) override;
    void StackMouseLeave(ZVStack *stack) override;
    void Scroll(ZVStack *stack, uint32_t key) override;
    void Expose(ZVStack *stack, const ZVRectangle &area) override;
    bool CantAbort(ZVStack *stack) override;
    std::vector<ZVWindowRef> StackWindows() override;
    void NotifyDefaultCard(const char *message, const double *numbers, uint32_t count) override;
    void NotifyDefaultCardWithValue(const char *message, ZVValueRef value) override;
    void CursorsMade(ZVCursor *const *cursors, uint32_t count) override;
};
