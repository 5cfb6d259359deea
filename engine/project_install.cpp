// The project loader's host over the object model: the stack files read its stacks, the
// dispatcher takes its folders, home stack, scripts and start-up message, and the stack opens its
// own window; also the installer's main stack as the mode hooks ask for it, and the single-
// instance hand-over the dispatcher's start-up message offers first.
#include "engine/project.h"

#include "display/display.h"
#include "engine/engine.h"
#include "engine/relaunch.h"
#include "objects/dispatcher.h"
#include "objects/object_script.h"
#include "stacks/stack_file.h"
#include "script/object_services.h"
#include "stacks/stack.h"

int32_t ZVProjectObjectModel::ReadStack(ZVStreamHandle *stream, ZVStack *&r_stack)
{
    return ZVStackFileProjectReadStack(stream, r_stack);
}

int32_t ZVProjectObjectModel::LoadStack(ZVStreamHandle *stream, ZVStack *&r_stack)
{
    return ZVStackFileProjectLoadStack(stream, r_stack);
}

void ZVProjectObjectModel::RunScript(ZVStack *stack, ZVStringRef statements)
{
    if (stack != nullptr)
        ZVObjectRunMessage(stack, statements);
}

void ZVProjectObjectModel::SetHomeAndDefaultStack(ZVStack *stack)
{
    ZVHomeStack = stack;
    ZVDefaultStack = stack;
}

void ZVProjectObjectModel::SetFolders(const char *start_folder, const char *engine_folder)
{
    ZVDispatchSetFolders(start_folder, engine_folder);
}

void ZVProjectObjectModel::ResetImageCache() {}

void ZVProjectObjectModel::RealizeColors(ZVStack *stack) {}

void ZVProjectObjectModel::ResetCursors()
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->ResetCursors();
}

// The loader made the single-instance hand-over already.
void ZVProjectObjectModel::SendStartup() { ZVDispatchSendStartUp(false); }

bool ZVProjectObjectModel::GetQuitFlag() { return ZVEngineQuitFlag != 0; }

void ZVProjectObjectModel::OpenStack(ZVStack *stack)
{
    if (stack != nullptr)
        stack->open();
}

// Until the loader's main stack joins the dispatcher's ring, the one it read answers.
ZVStack *ZVProjectMainStack::GetMainStack()
{
    ZVStack *first = ZVDispatchGetStacks();
    return first != nullptr ? first : ZVProjectGetMainStack();
}

