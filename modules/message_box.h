// The message box and the script-editing routines of the Ide module. The message box is an
// ordinary stack named "Message Box" whose first field shows what scripts put into "msg";
// without a user interface ("-ui") those values go to the standard output instead, each
// followed by LF.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/object_services.h"
#include "script/syntax_services.h"

struct ZVExecContext;
class ZVObject;
class ZVStack;

// Window modes the message box opens in.
enum : uint32_t
{
    kZVMessageBoxWindowMode = 3,     // shown by a value put into "msg" (default style + 2 when set)
    kZVMessageBoxShowWindowMode = 4, // the "show message box" routine
};

// The execution error of a put into the message box that the mode refuses.
constexpr uint16_t kZVExecErrorPutIntoMessage = 467;

// What the message box asks of the stacks layer. An entry left empty keeps its default.
struct ZVMessageBoxServices
{
    // Opens the stack's window in the mode at the rectangle. Default: does nothing.
    void (*open_stack)(ZVStack *stack, ZVRectangle rect, uint32_t mode);
};

void ZVMessageBoxServicesInstall(const ZVMessageBoxServices *services);

// Shows a value in the message box.
void ZVMessageBoxShow(ZVValueRef value);
// Forgets the remembered message-box stack (it is looked up again on next use).
void ZVMessageBoxForget();

// "Ide.EditScriptOfObject": sends "editScript" even while messages are locked.
void ZVIdeExecEditScriptOfObject(ZVExecContext &ctxt, ZVObject *object, ZVValueRef argument);
// The preposition codes "Ide.PutIntoMessage" takes.
enum : uint32_t
{
    kZVPutPrepositionAfter = 1,
    kZVPutPrepositionBefore = 4,
    kZVPutPrepositionInto = 7,
};
extern const ZVExecMethodInfo kZVIdePutIntoMessageMethod; // "Ide.PutIntoMessage"

// "Ide.PutIntoMessage": preposition code 7 is kind 1, 4 kind 3, any other kind 2; a refusal of
// the mode's output raises execution error 467.
void ZVIdeExecPutIntoMessage(ZVExecContext &ctxt, ZVValueRef value, ZVPutPreposition preposition);
// "Ide.HideMessageBox" and "Ide.ShowMessageBox": the stack "Message Box" among the substacks of
// the target's stack, then among the open stacks; nothing happens without one.
void ZVIdeExecHideMessageBox(ZVExecContext &ctxt);
void ZVIdeExecShowMessageBox(ZVExecContext &ctxt);
