// The one implementation of the display that the script core and the floors above ask (the
// display's own), wired by the engine.
#include "script/display_host.h"

ZVWired<ZVDisplayHost> ZVTheDisplayHost("the display host");
