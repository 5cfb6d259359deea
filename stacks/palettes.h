// Palette windows follow the application's activation: with "hidepalettes" on they are hidden
// while the engine is not the active application and shown again when it is.
#pragma once

// The window procedure calls it when the application is activated or deactivated. Nothing
// happens when no open stack is a normal window.
void ZVStacklistActivatePalettes(bool deactivated);
