// The project loader's entries over the object model: the stack files read its stacks, the
// dispatcher takes its folders, home stack, scripts and start-up message, and the start-up
// message offers the start to a running copy first (single-instance relaunch).
#include "engine/project.h"

#include "engine/relaunch.h"
#include "objects/dispatcher.h"
#include "objects/object_script.h"
#include "stacks/stack_file.h"
#include "script/object_services.h"
#include "stacks/stack.h"

namespace
{

void ProjectSetFolders(const char *start_folder, const char *engine_folder)
{
    ZVDispatchSetFolders(start_folder, engine_folder);
}
void ProjectSetHomeAndDefault(ZVStack *stack)
{
    ZVHomeStack = stack;
    ZVDefaultStack = stack;
}
void ProjectRunScript(ZVStack *stack, ZVStringRef statements)
{
    if (stack != nullptr)
        ZVObjectRunMessage(stack, statements);
}
// The loader made the single-instance hand-over already.
void ProjectSendStartup() { ZVDispatchSendStartUp(false); }

} // namespace

void ZVProjectInstallObjectModel()
{
    ZVProjectServices project = ZVProjectServicesGet();
    project.read_stack = ZVStackFileProjectReadStack;
    project.load_stack = ZVStackFileProjectLoadStack;
    project.set_folders = ProjectSetFolders;
    project.set_home_and_default_stack = ProjectSetHomeAndDefault;
    project.run_script = ProjectRunScript;
    project.send_startup = ProjectSendStartup;
    ZVProjectServicesInstall(&project);
    ZVDispatchHandOver = ZVRelaunchTryHandOver;
}
