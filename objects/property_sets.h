// Custom property sets: each object's list of named key/value sets (the first node is the
// current set; the default set has the empty name), the operations the property accessors use,
// and their records in stack files: from format 7000 one tagged record per set after the class
// record; below it the older layout split between the common record (the default set), the
// extended block (array-valued keys) and the end of the class record (the named sets).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/stream.h"
#include "objects/property_table.h"
#include "objects/stack_file_stream.h"

class ZVObject;
struct ZVExecContext;

struct ZVObjectPropertySet
{
    ZVObjectPropertySet *next;
    ZVNameRef name;   // owned
    ZVArrayRef value; // owned, mutable
};

// The tag byte of a set's record after a class record.
constexpr uint8_t kZVPropSetTag = 24;

// ---- Object operations ----------------------------------------------------------------------------

// The current set's name is the object's to give (getcurrentpropsetname): the first set's name,
// or the empty name (borrowed).
// With empty_is_current and an empty name, the first set (false when there is none); else the
// set of that name (compared without regard to case).
bool ZVObjectFindPropSet(ZVObject *object, ZVNameRef name, bool empty_is_current, ZVObjectPropertySet *&r_set);
// As above, creating the default set first when there is none, and a missing named set right
// after the first node (so the current set never changes).
bool ZVObjectFindOrCreatePropSet(ZVObject *object, ZVNameRef name, bool empty_is_current, ZVObjectPropertySet *&r_set);
bool ZVObjectHasArrayProps(ZVObject *object);
// The byte count of the extended block's array-property part, without its final u32 0.
uint32_t ZVObjectGetArrayPropsSize(ZVObject *object);
bool ZVObjectCopyPropSets(ZVObject *object, ZVObjectPropertySet *&r_first);
void ZVObjectDeletePropSets(ZVObject *object);
// The records after a class record: written for ZVStackFileVersion, read for the version given.
ZVIOStatus ZVObjectSavePropSets(ZVObject *object, ZVStreamHandle *stream);
ZVIOStatus ZVObjectLoadPropSets(ZVObject *object, ZVStreamHandle *stream, uint32_t version);
// Item 12 of the common record below 7000: the default set's keys whose values are not arrays.
ZVIOStatus ZVObjectSaveLegacyDefaultSet(ZVObject *object, ZVStreamHandle *stream);
ZVIOStatus ZVObjectLoadLegacyDefaultSet(ZVObject *object, ZVStreamHandle *stream);
// The extended block's part below 7000: the array-valued keys of every set.
ZVIOStatus ZVObjectSaveArrayProps(ZVObject *object, ZVStreamHandle *stream);
// Reads it from a bounded view of the base part's bytes; r_used is what it took. A position
// may create at most max_new_sets missing sets (the named sets that the rest of the file can
// still hold), so a hostile position cannot make billions of nodes.
ZVIOStatus ZVObjectLoadArrayProps(ZVObject *object, const uint8_t *bytes, uint32_t length, uint64_t max_new_sets,
                                  uint32_t &r_used);
// The most named sets the bytes after a class record can hold (each takes seven at least).
constexpr uint32_t kZVPropSetMinimumRecordSize = 7;

// ---- Set operations ---------------------------------------------------------------------------------

bool ZVPropSetCreate(ZVNameRef name, ZVObjectPropertySet *&r_set);
bool ZVPropSetCopy(ZVObjectPropertySet *set, ZVObjectPropertySet *&r_copy);
void ZVPropSetFree(ZVObjectPropertySet *set);
// The keys, one a line.
bool ZVPropSetListKeys(ZVObjectPropertySet *set, ZVStringRef &r_keys);
// The lines of the text become the keys, in order; each keeps its value or gets the empty string.
bool ZVPropSetSetKeys(ZVObjectPropertySet *set, ZVStringRef keys);
void ZVPropSetClear(ZVObjectPropertySet *set);
bool ZVPropSetGetArray(ZVObjectPropertySet *set, ZVArrayRef &r_array);
bool ZVPropSetSetArray(ZVObjectPropertySet *set, ZVArrayRef array);
// Element access under the context's caseSensitive option; a fetched value is borrowed.
bool ZVPropSetFetch(ZVObjectPropertySet *set, ZVExecContext &ctxt, ZVNameRef key, ZVValueRef &r_value);
bool ZVPropSetStore(ZVObjectPropertySet *set, ZVExecContext &ctxt, ZVNameRef key, ZVValueRef value);
// Reads a value tree and makes it the set's array (a value that is no array fails).
ZVIOStatus ZVPropSetReadValue(ZVObjectPropertySet *set, ZVStreamHandle *stream);

// The objects' property sets as the store of custom properties (objects/property_table.h).
class ZVPropertySetStore final : public ZVCustomPropertyStore
{
public:
    bool Fetch(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key,
               ZVValueRef &r_value) override;
    bool Store(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key, ZVValueRef value) override;
};
