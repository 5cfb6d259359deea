// The Interface module's "create stack" (also with a copy of a group, and the script-only
// form), "create card" and "create <control>", and "reset template..." (interface_create.cpp).
// "it" becomes the new object's long id; the invisible forms make the object hidden.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/syntax_services.h"

class ZVObject;
struct ZVExecContext;

// The descriptors the statements name for these routines.
extern const ZVExecMethodInfo kZVInterfaceCreateScriptOnlyStackMethod; // "Interface.CreateScriptOnlyStack"
extern const ZVExecMethodInfo kZVInterfaceCreateStackMethod;           // "Interface.CreateStack"
extern const ZVExecMethodInfo kZVInterfaceCreateStackWithGroupMethod;  // "Interface.CreateStackWithGroup"
extern const ZVExecMethodInfo kZVInterfaceCreateCardMethod;            // "Interface.CreateCard"
extern const ZVExecMethodInfo kZVInterfaceCreateControlMethod;         // "Interface.CreateControl"
extern const ZVExecMethodInfo kZVInterfaceResetTemplateMethod;         // "Interface.ResetTemplate"

void ZVInterfaceExecCreateScriptOnlyStack(ZVExecContext &ctxt, ZVStringRef name);
void ZVInterfaceExecCreateStack(ZVExecContext &ctxt, ZVObject *owner, ZVStringRef name, bool invisible);
void ZVInterfaceExecCreateStackWithGroup(ZVExecContext &ctxt, ZVObject *group, ZVStringRef name, bool invisible);
void ZVInterfaceExecCreateCard(ZVExecContext &ctxt, ZVStringRef name, bool invisible);
void ZVInterfaceExecCreateControl(ZVExecContext &ctxt, ZVStringRef name, uint32_t type, ZVObject *group,
                                  bool invisible);
void ZVInterfaceExecResetTemplate(ZVExecContext &ctxt, int32_t which);

// The card, stack and clip templates (ZVTemplateCard, ZVTemplateStack, ZVTemplateAudioClip,
// ZVTemplateVideoClip), made at engine open and deleted at its close.
bool ZVInterfaceMakeCardStackAndClipTemplates();
void ZVInterfaceFreeCardStackAndClipTemplates();
