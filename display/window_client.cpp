// The window clients of the display.
#include "display/window_client.h"

ZVWired<ZVWindowClient> ZVTheWindowClient("the window client");
ZVWired<ZVWindowInputClient> ZVTheWindowInputClient("the window input client");
