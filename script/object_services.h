// The script core's globals for the objects built above it: the target of the running message
// and the engine's stacks. Objects themselves are script/script_object.h; what the script core
// asks of the stacks, the display and the other layers are the hosts of script/ (stack_host.h,
// display_host.h and their kin), and what is not one object's is script/object_hosts.h.
#pragma once

#include "foundation/types.h"
#include "system/stream.h"
#include "script/error_list.h"
#include "script/exec_value.h"
#include "script/script_object.h"

class ZVObject;
class ZVStack;
class ZVCard;
class ZVGroup;
class ZVHandler;
class ZVObjectHandle;
struct ZVParameter;
struct ZVParentScriptUse;
struct ZVParentScript;
struct ZVVariable;
struct ZVExecContext;

// ---- Stacks, cards and groups ---------------------------------------------------------------

// "the target": the object the running message was sent to, or none (kept by the message path).
extern ZVObject *ZVTarget;

// The engine's stacks; none until the project loader sets them.
extern ZVStack *ZVHomeStack;
extern ZVStack *ZVDefaultStack;
extern ZVStack *ZVTopStack;
extern uint32_t ZVIconifiedStackCount;
// The stack under the mouse (the window display keeps it), borrowed; none when none is.
extern ZVStack *ZVMouseStack;
// The last pointer position over the mouse stack, in card coordinates.
extern int16_t ZVMouseX;
extern int16_t ZVMouseY;
