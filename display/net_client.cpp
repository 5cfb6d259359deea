// The network layer's interfaces of the display.
#include "display/net_client.h"

ZVWired<ZVScriptLanguages> ZVTheScriptLanguages("the script languages");
ZVWired<ZVSocketSweep> ZVTheSocketSweep("the socket sweep");
