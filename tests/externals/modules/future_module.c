/* A module built for a later interface than the engine's: it refuses to start. */
#include <stddef.h>

#include "zovalin_external.h"

static const ZVExternalHandlerEntry kHandlers[] = {{kZVExternalHandlerCommand, "xfNever", NULL}, {0, NULL, NULL}};
static const ZVExternalDescriptor kDescriptor = {0, 0, "futureTest", kHandlers};

const ZVExternalDescriptor *ZVExternalDescribe(void) { return &kDescriptor; }

bool ZVExternalInitialize(const ZVExternalInterfaceTable *table) { return table->version >= 7; }
