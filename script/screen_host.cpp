// The one implementation of the screen that the script core and the display ask (the stacks'
// redraw), wired by the engine.
#include "script/screen_host.h"

ZVWired<ZVScreenHost> ZVTheScreenHost("the screen");
