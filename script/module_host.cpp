// The one implementation of each module concern the script core asks (the Pasteboard module's
// transfer keys, the message box), wired by the engine.
#include "script/module_host.h"

ZVWired<ZVTransferKeysHost> ZVTheTransferKeysHost("the transfer keys host");
ZVWired<ZVMessageBoxHost> ZVTheMessageBoxHost("the message box host");
