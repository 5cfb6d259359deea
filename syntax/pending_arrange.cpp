// Weak stand-ins for the routines of syntax/arrange_commands.h until the Interface and
// Pasteboard modules define them: each answers execution error 573 with its descriptor's name.

#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "syntax/arrange_commands.h"
#include "syntax/module_routines.h"

__attribute__((weak)) void ZVInterfaceExecEnableObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    static const ZVExecMethodInfo kMethod = {"Interface.EnableObject", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecDisableObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    static const ZVExecMethodInfo kMethod = {"Interface.DisableObject", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecHiliteObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    static const ZVExecMethodInfo kMethod = {"Interface.HiliteObject", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecUnhiliteObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    static const ZVExecMethodInfo kMethod = {"Interface.UnhiliteObject", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecUngroupObject(ZVExecContext &ctxt, ZVObject *group)
{
    static const ZVExecMethodInfo kMethod = {"Interface.UngroupObject", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecUngroupSelection(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Interface.UngroupSelection", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecRelayerToLayer(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part, uint32_t layer)
{
    static const ZVExecMethodInfo kMethod = {"Interface.Relayer", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecRelayerRelativeToControl(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part, ZVObject *target, uint32_t target_part)
{
    static const ZVExecMethodInfo kMethod = {"Interface.RelayerRelativeToControl", 5};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecRelayerRelativeToOwner(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part)
{
    static const ZVExecMethodInfo kMethod = {"Interface.RelayerRelativeToOwner", 3};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecSelectEmpty(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Interface.SelectEmpty", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecSelectAllTextOfButton(ZVExecContext &ctxt, ZVObject *button, uint32_t part)
{
    static const ZVExecMethodInfo kMethod = {"Interface.SelectAllTextOfButton", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecSelectTextOfButton(ZVExecContext &ctxt, uint32_t preposition, ZVObjectChunk &chunk)
{
    static const ZVExecMethodInfo kMethod = {"Interface.SelectTextOfButton", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecSelectObjects(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count)
{
    static const ZVExecMethodInfo kMethod = {"Interface.SelectObjects", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecPlaceGroupOnCard(ZVExecContext &ctxt, ZVObject *group, ZVObject *card)
{
    static const ZVExecMethodInfo kMethod = {"Interface.PlaceGroupOnCard", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecRemoveGroupFromCard(ZVExecContext &ctxt, ZVObject *group, uint32_t part, ZVObject *card)
{
    static const ZVExecMethodInfo kMethod = {"Interface.RemoveGroupFromCard", 3};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecGrab(ZVExecContext &ctxt, ZVObject *control, uint32_t part)
{
    static const ZVExecMethodInfo kMethod = {"Interface.Grab", 2};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVPasteboardExecPaste(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Pasteboard.Paste", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecUndo(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Interface.Undo", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

__attribute__((weak)) void ZVInterfaceExecRevert(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Interface.Revert", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}
