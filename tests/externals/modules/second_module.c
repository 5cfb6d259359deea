/* A second module of the current interface: it offers a name the first one has, which the module
 * listed first keeps, and one of its own. */
#include <string.h>

#include "zovalin_external.h"

static const ZVExternalInterfaceTable *s_table;

static bool Shadowed(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    s_table->variable_store(result, kZVExternalValueUTF8CString, (void *)"second module");
    return true;
}

static const ZVExternalHandlerEntry kHandlers[] = {
    {kZVExternalHandlerFunction, "XCLIFE", Shadowed},
    {kZVExternalHandlerFunction, "xsOnly", Shadowed},
    {kZVExternalHandlerEnd, NULL, NULL},
};

static const ZVExternalDescriptor kDescriptor = {0, 0, "secondTest", kHandlers};

const ZVExternalDescriptor *ZVExternalDescribe(void) { return &kDescriptor; }

bool ZVExternalInitialize(const ZVExternalInterfaceTable *table)
{
    s_table = table;
    return true;
}
