// Pickles: objects as self-contained byte strings for the clipboard, copies and undo. A pickle is
// one or more units, each a magic ("TMBR7000", "TMBR5500" or "TMBR2700"), a big-endian length
// and the renditions of one object: the character-set byte, the logical font table, the
// object's record as in a stack file (tag byte first) and an end byte 0. Older-format pickles
// hold three renditions (2700, 5500, 7000) and the newest one that reads wins.
#pragma once

#include <cstdint>

#include "objects/object.h"

struct ZVPickleContext;

// None when memory runs out.
ZVPickleContext *ZVPickleContextCreate(bool older_format);
// Appends one unit; a failure marks the context, which then finishes with no data.
void ZVObjectPickle(ZVPickleContext *context, ZVObject *object, uint32_t part_id);
// The pickle (none after a failure); frees the context.
bool ZVPickleContextFinish(ZVPickleContext *context, ZVDataRef &r_data);
bool ZVObjectPickleToData(ZVObject *object, uint32_t part_id, ZVDataRef &r_data);
// The ring of new objects, or none when any unit fails (every object made is then deleted).
// Fields and buttons with per-card data are bound to the current card of the target's stack
// (0 when the object read is a card).
ZVObject *ZVObjectUnpickle(ZVDataRef data, ZVObject *target);
ZVObject *ZVObjectUnpickleBytes(const uint8_t *bytes, uint32_t length, ZVObject *target);

// Whether the object is a styled-text object (clipboard styles, record tag 25).
bool ZVPickleIsStyledText(ZVObject *object);
