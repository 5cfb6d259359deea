// The message box and the script-editing routines of the Ide module. The message box is an
// ordinary stack named "Message Box" whose first field shows what scripts put into "msg";
// without a user interface ("-ui") those values go to the standard output instead, each
// followed by LF.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/mode_hooks.h"
#include "script/object_services.h"
#include "script/syntax_services.h"

struct ZVExecContext;
class ZVObject;
class ZVStack;

// The window mode a value put into "msg" raises the message box in (its default style + 2 when
// set).
constexpr uint32_t kZVMessageBoxWindowMode = 3;

// The execution error of a put into the message box that the mode refuses.
constexpr uint16_t kZVExecErrorPutIntoMessage = 467;

// The message box's answer to the mode's output (system/mode_hooks.h): the installer keeps no
// "msg" of its own for the output to fill, so nothing is stored and the put into the message box
// is refused (ZVIdeExecPutIntoMessage raises error 467).
class ZVMessageBoxVariable final : public ZVModeMessageBox
{
public:
    bool StoreMessageVariable(ZVValueRef value, uint32_t mode) override { return false; }
};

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
// "Ide.HideMessageBox": closes the stack "Message Box" among the substacks of the target's stack,
// then among the open stacks; nothing happens without one.
void ZVIdeExecHideMessageBox(ZVExecContext &ctxt);
// "Ide.ShowMessageBox": does nothing, as this build opens no window for the message box.
void ZVIdeExecShowMessageBox(ZVExecContext &ctxt);
