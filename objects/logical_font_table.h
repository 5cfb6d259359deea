// The logical font table of a stack file or pickled object: the distinct combinations of font
// name, text style, size and unicode mark that the objects' font blocks hold an index into. One
// process-wide table serves one load or save: read at the start of a stack's load, collected
// at the start of its save, cleared when either is done.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/stream.h"

class ZVObject;

void ZVLogicalFontTableInitialize();
// Releases every name and empties the table.
void ZVLogicalFontTableClear();
// The stored form: a count, then per entry the size, the style and the name (",unicode" after
// it for a marked entry) in the version's string form. Reading clears the table first; entries
// read before a failure stay.
uint32_t ZVLogicalFontTableRead(ZVStreamHandle *stream, uint32_t version);
uint32_t ZVLogicalFontTableWrite(ZVStreamHandle *stream, uint32_t version);
// The index of the first entry equal to the combination; appended when missing and add is
// set, else the last entry's index (0xFFFF in an empty table).
uint16_t ZVLogicalFontTableFind(ZVNameRef name, uint16_t style, uint16_t size, bool unicode, bool add);
uint16_t ZVLogicalFontTableFindExisting(ZVNameRef name, uint16_t style, uint16_t size, bool unicode);
// The index of the entry equal to the combination; false when the table has none, so that a
// saver never writes the index of another font.
bool ZVLogicalFontTableFindExistingChecked(ZVNameRef name, uint16_t style, uint16_t size, bool unicode,
                                           uint16_t &r_index);
// False when a combination could not be added since the table was last cleared (out of
// memory, or more than 65535 fonts): a save must then fail.
bool ZVLogicalFontTableIsComplete();
// The entry's fields (the name borrowed); an index outside the table gives "Helvetica", plain, 14.
void ZVLogicalFontTableLookup(uint16_t index, ZVNameRef &r_name, uint16_t &r_style, uint16_t &r_size,
                              bool &r_unicode);
// Clears the table and fills it with the fonts of the object and everything inside it (for a
// stack its cards and controls, not its substacks), each object before its contents.
void ZVLogicalFontTableCollect(ZVObject *object, uint32_t part_id);

// Whether the object's record carries a font block: it sets a font attribute, a text height or
// the unicode-font flag, or its owner has that flag.
bool ZVObjectHasFontInfo(ZVObject *object);
// Whether the object's font is a unicode one (its own flag, or the mark of the entry it was
// loaded with).
bool ZVObjectHasUnicodeFont(ZVObject *object);
// The font name (a new reference, or none), size and style the object uses: each attribute it
// sets, the rest from its owners, and at the end of the chain the engine's default font.
void ZVObjectGetInheritedFontAttrs(ZVObject *object, ZVNameRef &r_name, uint16_t &r_size, uint16_t &r_style);
// Sets the object's font attributes that its flags mark from the table's entry; a marked entry
// gives the object the unicode-table flag.
void ZVObjectApplyFontIndex(ZVObject *object, uint16_t index);
