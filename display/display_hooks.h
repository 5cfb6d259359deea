// What the display asks of the objects: a due message or a move reaches the object through
// this table, which the object model fills when it starts; until then it reaches no object.
// The windows' owners are asked through display/window_client.h, the network layer through
// display/net_client.h.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"
#include "script/object_services.h"

class ZVObject;
struct ZVParameter;

// ---- The objects (objects/object_services_install.cpp) -----------------------------------------

struct ZVDisplayObjectHooks
{
    // A pending message comes due: the object's timer runs it.
    void (*timer)(ZVObject *object, ZVNameRef message, ZVParameter *parameters);
    // The object's rectangle, and a new one it takes through its own rectangle operation (a
    // move along a path).
    ZVRectangle (*rect)(ZVObject *object);
    void (*apply_rect)(ZVObject *object, const ZVRectangle &rect);
};

// Installs the objects' table: every entry it leaves empty keeps its default. None restores all
// defaults.
void ZVDisplayObjectHooksInstall(const ZVDisplayObjectHooks *hooks);
const ZVDisplayObjectHooks &ZVDisplayObjectHooksGet();
