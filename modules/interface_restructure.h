// The Interface module's commands that change which objects exist and where they lie
// (interface_restructure.cpp): clone, delete, group and ungroup, copy or cut objects into a
// stack, card or group, relayer, place and remove a background, and undo.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/syntax_services.h"

class ZVObject;
struct ZVExecContext;
struct ZVObjectPart;

// The relations of relayer.
enum : int32_t
{
    kZVRelayerRelationNone = 0,
    kZVRelayerRelationBefore = 1,
    kZVRelayerRelationAfter = 2,
    kZVRelayerRelationFront = 3,
    kZVRelayerRelationBack = 4,
};

// The descriptors the statements name for these routines.
extern const ZVExecMethodInfo kZVInterfaceCloneMethod;                  // "Interface.Clone"
extern const ZVExecMethodInfo kZVInterfaceDeleteObjectsMethod;          // "Interface.DeleteObjects"
extern const ZVExecMethodInfo kZVInterfaceDeleteMethod;                 // "Interface.Delete"
extern const ZVExecMethodInfo kZVInterfaceGroupControlsMethod;          // "Interface.GroupControls"
extern const ZVExecMethodInfo kZVInterfaceGroupSelectionMethod;         // "Interface.GroupSelection"
extern const ZVExecMethodInfo kZVInterfaceCopyObjectsToContainerMethod; // "Interface.CopyObjectsToContainer"
extern const ZVExecMethodInfo kZVInterfaceCutObjectsToContainerMethod;  // "Interface.CutObjectsToContainer"

void ZVInterfaceExecClone(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStringRef name, bool invisible);
void ZVInterfaceExecDeleteObjects(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count);
void ZVInterfaceExecDelete(ZVExecContext &ctxt);
void ZVInterfaceExecGroupControls(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count);
void ZVInterfaceExecGroupSelection(ZVExecContext &ctxt);
void ZVInterfaceExecCopyObjectsToContainer(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count,
                                           ZVObject *container, uint32_t part);
void ZVInterfaceExecCutObjectsToContainer(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count,
                                          ZVObject *container, uint32_t part);
void ZVInterfaceExecUngroupObject(ZVExecContext &ctxt, ZVObject *group);
void ZVInterfaceExecUngroupSelection(ZVExecContext &ctxt);
void ZVInterfaceExecRelayerToLayer(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part,
                                   uint32_t layer);
void ZVInterfaceExecRelayerRelativeToControl(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part,
                                             ZVObject *target, uint32_t target_part);
void ZVInterfaceExecRelayerRelativeToOwner(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part);
void ZVInterfaceExecPlaceGroupOnCard(ZVExecContext &ctxt, ZVObject *group, ZVObject *card);
void ZVInterfaceExecRemoveGroupFromCard(ZVExecContext &ctxt, ZVObject *group, uint32_t part, ZVObject *card);
void ZVInterfaceExecUndo(ZVExecContext &ctxt);
