// The engine's stacks as the script core keeps them: the home, default and top stacks and the
// stack under the mouse, which the stacks and the display set.
#include "script/object_services.h"

// ---- Stacks -------------------------------------------------------------------------------------

ZVStack *ZVHomeStack = nullptr;
ZVStack *ZVDefaultStack = nullptr;
ZVStack *ZVTopStack = nullptr;
uint32_t ZVIconifiedStackCount = 0;
ZVStack *ZVMouseStack = nullptr;
int16_t ZVMouseX = 0;
int16_t ZVMouseY = 0;
