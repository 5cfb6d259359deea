// The one implementation of the stacks that the script core and the object model ask (the
// stack layer's), wired by the engine, and the default stack's file name the system interface
// asks the script core for.
#include "script/stack_host.h"

#include "script/object_services.h"

ZVWired<ZVStackHost> ZVTheStackHost("the stack host");

bool ZVDefaultStackGetFileName(ZVStringRef &r_file_name)
{
    if (ZVDefaultStack == nullptr)
        return false;
    return ZVTheStackHost.Get().GetFileName(ZVDefaultStack, r_file_name);
}
