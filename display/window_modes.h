// The modes a stack's window is opened in; the display places and bounds windows by them.
#pragma once

#include <cstdint>

// Window modes (the "mode" property).
enum : int32_t
{
    kZVStackModeClosed = 0,
    kZVStackModeToplevel = 1,
    kZVStackModeToplevelLocked = 2,
    kZVStackModeModeless = 3,
    kZVStackModePalette = 4,
    kZVStackModeModal = 5,
    kZVStackModeSheet = 6,
    kZVStackModePulldown = 7,
    kZVStackModePopup = 8,
    kZVStackModeOption = 9,
    kZVStackModeCascade = 10,
    kZVStackModeCombo = 11,
    kZVStackModeIconic = 12,
    kZVStackModeDrawer = 13,
    kZVStackModeNoneGiven = 16,
};
