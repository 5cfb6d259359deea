// Weak stand-ins for the routines of syntax/arrange_commands.h until the Interface and
// Pasteboard modules define them: each answers execution error 573 with its descriptor's name.

#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "syntax/arrange_commands.h"
#include "syntax/module_routines.h"

__attribute__((weak)) void ZVPasteboardExecPaste(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Pasteboard.Paste", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

