// The one implementation of the fields that the script core and the modules ask (the text
// layer's), wired by the engine.
#include "script/field_host.h"

ZVWired<ZVFieldHost> ZVTheFieldHost("the field host");
