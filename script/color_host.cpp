// The one implementation of the colours that the script core and the floors above ask (the
// display's colour table), wired by the engine.
#include "script/color_host.h"

ZVWired<ZVColorHost> ZVTheColorHost("the colour host");
