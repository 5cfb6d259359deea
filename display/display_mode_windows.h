// The display's answers to the mode hooks (system/mode_hooks.h): its operations on a window,
// asked of the current display, whichever engine open chose; without one they do nothing.
#pragma once

#include "system/mode_hooks.h"

class ZVDisplayModeWindows final : public ZVModeWindows
{
public:
    bool GetWindowGeometry(ZVWindowRef window, ZVRectangle &r_rect) override;
    void SetInputFocus(ZVWindowRef window) override;
    void SetCursor(ZVWindowRef window, void *cursor) override;
    void *GetNativeWindow(ZVWindowRef window) override;
    // Nothing to place: the input method follows the focus here.
    void SetInputMethodPosition(ZVWindowRef window) override;
    void ClearComposition(ZVWindowRef window) override;
    void ResetCursors() override;
    // Nothing to do in this build.
    void InputMethodHook(ZVWindowRef window, bool activate) override;
};
