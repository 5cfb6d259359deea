// What the object property accessors (objects/object_properties.cpp) and the base setters
// (objects/object_property_setters.cpp) share, and what other parts of the engine call of them.
#pragma once

#include <cstdint>

#include "objects/object.h"

// Stores a pattern number into the slot: a number below 136 is a built-in pattern, stored plus
// 136; any other number is an image id, stored as it is and marked as one, so that ids 137-299
// read back as given. 0 removes nothing here (the caller clears a slot). False when memory ran out.
bool ZVObjectStorePatternNumber(ZVObject *object, uint32_t slot, uint32_t number);
// The number a stored pattern reads as: an image id as stored; a built-in pattern less 136.
// Ids a file gave (not marked) between 137 and 299 are built-in patterns.
uint32_t ZVObjectPatternNumber(const ZVObjectPattern *pattern);

// Shows or hides the object (the value inverted for the invisible property): the focus leaves a
// hidden object, a group owner recomputes its bounds, an open control is redrawn, and when the
// change moves the mouse in or out of the object the mouse stack's card hears a mouse move.
void ZVObjectSetVisible(ZVObject *object, uint32_t part_id, bool value, bool invisible);

// The ids of the objects of a ring (from its first object, in ring order). With all clear, only
// the objects that hold the object of the id are listed (the cards that show a group). An empty
// ring gives an empty array; the array belongs to the caller. False when memory ran out.
bool ZVObjectListRingIds(ZVExecContext &ctxt, ZVObject *first, bool all, uint32_t object_id, uint32_t &r_count,
                         uint32_t *&r_ids);
// The same walk collecting each object's short name; a name that cannot be made fails the list.
bool ZVObjectListRingShortNames(ZVExecContext &ctxt, ZVObject *first, bool all, uint32_t object_id,
                                uint32_t &r_count, ZVStringRef *&r_names);
