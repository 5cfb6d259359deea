// Custom property sets: the list of named sets each object carries, the set operations of the
// property accessors, and the sets' records in stack files in the layouts of every format.
//
// A set's position read from an old file names a node of the list; missing nodes between are
// made on the way, so a position is bounded by what the file could still describe.
#include "objects/property_sets.h"

#include <cstring>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object.h"
#include "script/array_encoding.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/support.h"

// ---- Sets -----------------------------------------------------------------------------------------

bool ZVPropSetCreate(ZVNameRef name, ZVObjectPropertySet *&r_set)
{
    // The out parameter is cleared first, so it is null on both failure paths. A set owns one
    // reference to its name and one to a mutable array; when the array cannot be made, only the
    // bare node has to be deleted.
    r_set = nullptr;
    ZVObjectPropertySet *set = nullptr;
    if (!ZVMemoryNew(set))
        return false;
    if (!ZVArrayCreateMutable(set->value))
    {
        ZVMemoryDelete(set);
        return false;
    }
    set->next = nullptr;
    // A null name is stored as the empty name, so code that compares or saves the name never meets
    // a null. The set takes its own reference here, and a caller that made the name must still
    // release its own.
    set->name = ZVValueRetain(name != nullptr ? name : ZVEmptyName);
    r_set = set;
    return true;
}

// Frees one node and not the rest of its list: whoever frees a linked set must read next
// beforehand, as the loops in ZVObjectDeletePropSets and ZVObjectCopyPropSets do.
void ZVPropSetFree(ZVObjectPropertySet *set)
{
    if (set == nullptr)
        return;
    ZVValueRelease(set->name);
    ZVValueRelease(set->value);
    ZVMemoryDelete(set);
}

bool ZVPropSetCopy(ZVObjectPropertySet *set, ZVObjectPropertySet *&r_copy)
{
    r_copy = nullptr;
    ZVObjectPropertySet *copy = nullptr;
    if (!ZVMemoryNew(copy))
        return false;
    if (!ZVArrayMutableCopy(set->value, copy->value))
    {
        ZVMemoryDelete(copy);
        return false;
    }
    // The copy starts unlinked, because the source's next belongs to another list;
    // ZVObjectCopyPropSets does the linking.
    copy->next = nullptr;
    copy->name = ZVValueRetain(set->name);
    r_copy = copy;
    return true;
}

bool ZVPropSetListKeys(ZVObjectPropertySet *set, ZVStringRef &r_keys)
{
    return ZVArrayListKeys(set->value, '\n', r_keys);
}

// Makes the set hold exactly the keys listed one per line. Values of keys that were already there
// are kept, new keys get the empty string, and keys not listed disappear. The new array is built
// apart and swapped in at the end, so a failure leaves the set as it was.
bool ZVPropSetSetKeys(ZVObjectPropertySet *set, ZVStringRef keys)
{
    ZVArrayRef array = nullptr;
    if (!ZVArrayCreateMutable(array))
        return false;
    uint32_t length = ZVStringGetLength(keys);
    uint32_t start = 0;
    bool ok = true;
    while (ok && start < length)
    {
        uint32_t end = length;
        uint32_t found = 0;
        // Without a further newline, end stays at the length and the last line is taken whole. For
        // "a\n\nb" the ranges are 0-1, 2-2 and 3-4: the middle one gives an empty key, which is
        // skipped, so the keys are a and b.
        if (ZVStringFirstIndexOfChar(keys, '\n', start, kZVStringOptionCompareExact, found))
            end = found;
        ZVStringRef text = nullptr;
        ZVNameRef key = nullptr;
        ok = ZVStringCopySubstring(keys, start, end - start, text) && ZVNameCreateAndRelease(text, key);
        if (ok && !ZVNameIsEmpty(key))
        {
            ZVValueRef value = nullptr;
            // The value found is only borrowed from the old array, which is why that array is
            // released after the loop and not earlier.
            if (!ZVArrayFetchElement(set->value, false, key, value))
                value = reinterpret_cast<ZVValueRef>(ZVEmptyString);
            ok = ZVArrayStoreElement(array, false, key, value);
        }
        ZVValueRelease(key);
        start = end + 1;
    }
    if (!ok)
    {
        ZVValueRelease(array);
        return false;
    }
    ZVValueRelease(set->value);
    set->value = array;
    return true;
}

// Swaps in a fresh array instead of deleting keys one by one. If the array cannot be made, the set
// keeps its contents and the caller is not told.
void ZVPropSetClear(ZVObjectPropertySet *set)
{
    ZVArrayRef array = nullptr;
    if (!ZVArrayCreateMutable(array))
        return;
    ZVValueRelease(set->value);
    set->value = array;
}

bool ZVPropSetGetArray(ZVObjectPropertySet *set, ZVArrayRef &r_array) { return ZVArrayCopy(set->value, r_array); }

bool ZVPropSetSetArray(ZVObjectPropertySet *set, ZVArrayRef array)
{
    ZVArrayRef copy = nullptr;
    // The copy is made before the old value is released, so an array that is the set's own value
    // is still valid while it is read, and a failed copy changes nothing.
    if (!ZVArrayMutableCopy(array, copy))
        return false;
    ZVValueRelease(set->value);
    set->value = copy;
    return true;
}

bool ZVPropSetFetch(ZVObjectPropertySet *set, ZVExecContext &ctxt, ZVNameRef key, ZVValueRef &r_value)
{
    // Whether keys differ by case follows the running script's setting, unlike ZVPropSetSetKeys
    // and the flat reader, which pass false. The value handed back is borrowed from the set.
    return ZVArrayFetchElement(set->value, ZVExecContextIsCaseSensitive(ctxt), key, r_value);
}

bool ZVPropSetStore(ZVObjectPropertySet *set, ZVExecContext &ctxt, ZVNameRef key, ZVValueRef value)
{
    return ZVArrayStoreElement(set->value, ZVExecContextIsCaseSensitive(ctxt), key, value);
}

ZVIOStatus ZVPropSetReadValue(ZVObjectPropertySet *set, ZVStreamHandle *stream)
{
    ZVValueRef value = nullptr;
    ZVIOStatus status = ZVIOReadValue(value, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // The stream may hold a value of another type, so the type is checked before the cast to an
    // array; anything else fails the load.
    if (ZVValueGetTypeCode(value) != kZVValueTypeCodeArray)
    {
        ZVValueRelease(value);
        return kZVIOStatusError;
    }
    ZVArrayRef copy = nullptr;
    bool made = ZVArrayMutableCopyAndRelease(reinterpret_cast<ZVArrayRef>(value), copy);
    if (!made)
        return kZVIOStatusError;
    ZVValueRelease(set->value);
    set->value = copy;
    return kZVIOStatusNormal;
}

// ---- The object's list ------------------------------------------------------------------------------

ZVNameRef ZVObject::getcurrentpropsetname() { return propsets != nullptr ? propsets->name : ZVEmptyName; }

// The first node of the list is the current set. With empty_is_current, a null or empty name means
// that node, whatever it is called; without it, the empty name means the set actually named empty.
// For a list of "A" then "", the first form gives "A" and the second gives the unnamed set.
bool ZVObjectFindPropSet(ZVObject *object, ZVNameRef name, bool empty_is_current, ZVObjectPropertySet *&r_set)
{
    r_set = nullptr;
    if (empty_is_current && (name == nullptr || ZVNameIsEmpty(name)))
    {
        r_set = object->propsets;
        return r_set != nullptr;
    }
    for (ZVObjectPropertySet *set = object->propsets; set != nullptr; set = set->next)
        if (ZVNameIsEqualToCaseless(set->name, name != nullptr ? name : ZVEmptyName))
        {
            r_set = set;
            return true;
        }
    return false;
}

bool ZVObjectFindOrCreatePropSet(ZVObject *object, ZVNameRef name, bool empty_is_current, ZVObjectPropertySet *&r_set)
{
    // An object without sets first gets an unnamed one, so the list has a first node to insert
    // behind. Asking such an object for "x" therefore leaves two sets, the unnamed one (current)
    // and "x". The unnamed set stays even if making "x" then fails.
    if (object->propsets == nullptr && !ZVPropSetCreate(ZVEmptyName, object->propsets))
        return false;
    if (ZVObjectFindPropSet(object, name, empty_is_current, r_set))
        return true;
    ZVObjectPropertySet *set = nullptr;
    if (!ZVPropSetCreate(name, set))
        return false;
    // New sets go after the first node: the current set stays current.
    set->next = object->propsets->next;
    // Each new set goes directly behind the first node, so sets made one after another stand in
    // reverse order of creation: adding "x" and then "y" gives first, "y", "x".
    object->propsets->next = set;
    r_set = set;
    return true;
}

bool ZVObjectHasArrayProps(ZVObject *object)
{
    for (ZVObjectPropertySet *set = object->propsets; set != nullptr; set = set->next)
        if (ZVArrayHasArrayElement(set->value))
            return true;
    return false;
}

// Measures the records that ZVObjectSaveArrayProps writes: four bytes of position plus the encoded
// array for each set that holds an array. A single set encoded in 100 bytes gives 104. The zero
// position that closes the block is not counted.
uint32_t ZVObjectGetArrayPropsSize(ZVObject *object)
{
    uint64_t size = 0;
    for (ZVObjectPropertySet *set = object->propsets; set != nullptr; set = set->next)
        if (ZVArrayHasArrayElement(set->value))
            size += 4 + uint64_t(ZVArrayEncodedSize(set->value, true));
    // The sum is kept in 64 bits so that it cannot wrap, then capped 8 below the 32-bit limit,
    // which leaves a caller room to add up to 8 bytes without overflow.
    return size > UINT32_MAX - 8 ? UINT32_MAX - 8 : uint32_t(size);
}

bool ZVObjectCopyPropSets(ZVObject *object, ZVObjectPropertySet *&r_first)
{
    r_first = nullptr;
    // The tail points at the link to fill next, so copies keep the order of the originals and the
    // current set stays first.
    ZVObjectPropertySet **tail = &r_first;
    for (ZVObjectPropertySet *set = object->propsets; set != nullptr; set = set->next)
    {
        ZVObjectPropertySet *copy = nullptr;
        if (!ZVPropSetCopy(set, copy))
        {
            // A failed copy frees the ones already linked and leaves r_first null, so the caller
            // has nothing to clean up.
            while (r_first != nullptr)
            {
                ZVObjectPropertySet *next = r_first->next;
                ZVPropSetFree(r_first);
                r_first = next;
            }
            return false;
        }
        *tail = copy;
        tail = &copy->next;
    }
    return true;
}

void ZVObjectDeletePropSets(ZVObject *object)
{
    while (object->propsets != nullptr)
    {
        ZVObjectPropertySet *next = object->propsets->next;
        ZVPropSetFree(object->propsets);
        object->propsets = next;
    }
}

// The empty name is the current set; reading never makes a set.
bool ZVPropertySetStore::Fetch(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key,
                               ZVValueRef &r_value)
{
    ZVObjectPropertySet *set = nullptr;
    ZVValueRef borrowed = nullptr;
    if (!ZVObjectFindPropSet(object, set_name, true, set) || !ZVPropSetFetch(set, ctxt, key, borrowed) ||
        borrowed == nullptr)
        return false;
    // The set may drop the value at any later store, so the caller gets a reference of its own to
    // release. On failure r_value is left untouched.
    r_value = ZVValueRetain(borrowed);
    return true;
}

// A missing set is made after the current one, so the current set stays.
bool ZVPropertySetStore::Store(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key,
                               ZVValueRef value)
{
    ZVObjectPropertySet *set = nullptr;
    bool done = ZVObjectFindOrCreatePropSet(object, set_name, true, set) && ZVPropSetStore(set, ctxt, key, value);
    // An error already recorded in the context is kept; the plain error status is set only when
    // none is there, for instance when memory ran out.
    if (!done && !ZVExecContextHasError(ctxt))
        ctxt.status = kZVExecStatusError;
    return done;
}

// ---- The legacy file-stream array form ----------------------------------------------------------

// The keys whose values are not arrays, their values as text.
static ZVIOStatus WriteFlatArray(ZVArrayRef array, ZVStreamHandle *stream)
{
    // The array is encoded in memory before anything is written, so an encoding error leaves the
    // stream without a partial array. The buffer is destroyed on either outcome.
    ZVArrayOutputStream output;
    int32_t error = ZVArrayWriteFlat(array, output);
    ZVIOStatus status = error == kZVArrayEncodingOk ? ZVIOWrite(output.bytes, 1, output.length, stream) : kZVIOStatusError;
    ZVArrayOutputStreamDestroy(output);
    return status;
}

// Reads the keys into the array; values are native strings, never translated.
static ZVIOStatus ReadFlatArray(ZVArrayRef array, ZVStreamHandle *stream)
{
    uint32_t header;
    ZVIOStatus status = ZVIOReadUInt32(header, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // One header word carries both the number of keys and the flag that chooses four-byte or
    // two-byte length prefixes for the values; key lengths always take one byte.
    uint32_t count = header & kZVFlatArrayCountMask;
    uint32_t prefix = (header & kZVFlatArrayLongValues) != 0 ? 4 : 2;
    // Each key takes at least its two prefixes.
    uint64_t remaining;
    // A count that the rest of the stream cannot hold is refused before the loop. With long
    // values, 10 keys need at least 10 * (1 + 4) = 50 bytes. The product is computed in 64 bits so
    // a large count cannot wrap; when the remaining size is unknown, the reads themselves have to
    // fail.
    if (ZVIOGetRemaining(stream, remaining) && uint64_t(count) * (1 + prefix) > remaining)
        return kZVIOStatusError;
    for (uint32_t index = 0; index < count; index++)
    {
        char *key_bytes = nullptr, *value_bytes = nullptr;
        uint32_t key_length = 0, value_length = 0;
        status = ZVIOReadBytes(key_bytes, key_length, stream, 1, true, true);
        if (status == kZVIOStatusNormal)
            status = ZVIOReadBytes(value_bytes, value_length, stream, prefix, false, false);
        ZVNameRef key = nullptr;
        ZVStringRef value = nullptr;
        // Entries are stored into the array as it stands, so keys already there survive unless the
        // file names them again, and the later of two equal keys wins. ZVObjectLoadPropSets
        // depends on this to keep array values loaded earlier.
        if (status == kZVIOStatusNormal &&
            (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(key_bytes), key_length, key) ||
             !ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(value_bytes), value_length, value) ||
             !ZVArrayStoreElement(array, false, key, reinterpret_cast<ZVValueRef>(value))))
            status = kZVIOStatusError;
        // The cleanup comes before the status test so that a failed entry releases whatever part
        // of it was made.
        ZVValueRelease(key);
        ZVValueRelease(value);
        ZVMemoryDeallocate(key_bytes);
        ZVMemoryDeallocate(value_bytes);
        if (status != kZVIOStatusNormal)
            return status;
    }
    return kZVIOStatusNormal;
}

ZVIOStatus ZVObjectSaveLegacyDefaultSet(ZVObject *object, ZVStreamHandle *stream)
{
    // The old layout needs a default set; a list whose first set is named gets an empty one.
    ZVObjectPropertySet *set = nullptr;
    // The search passes false because the default set is the one with the empty name, which need
    // not be the current one.
    if (!ZVObjectFindPropSet(object, ZVEmptyName, false, set))
    {
        ZVArrayRef empty = nullptr;
        if (!ZVArrayCreateMutable(empty))
            return kZVIOStatusError;
        ZVIOStatus status = WriteFlatArray(empty, stream);
        ZVValueRelease(empty);
        return status;
    }
    return WriteFlatArray(set->value, stream);
}

ZVIOStatus ZVObjectLoadLegacyDefaultSet(ZVObject *object, ZVStreamHandle *stream)
{
    ZVObjectPropertySet *set = nullptr;
    if (!ZVObjectFindOrCreatePropSet(object, ZVEmptyName, false, set))
        return kZVIOStatusError;
    return ReadFlatArray(set->value, stream);
}

// ---- The records after a class record ---------------------------------------------------------------

static ZVIOStatus StepBack(ZVStreamHandle *stream)
{
    // Gives back the single tag byte that ZVObjectLoadPropSets read to see whether another set
    // follows.
    return ZVStreamSeekRelative(stream, -1) == kZVStreamStatusNormal ? kZVIOStatusNormal : kZVIOStatusError;
}

// Writes one tagged record per set and no end mark: the loader stops at the first byte that is not
// the tag, so whatever is written next must begin with a different byte.
ZVIOStatus ZVObjectSavePropSets(ZVObject *object, ZVStreamHandle *stream)
{
    ZVIOStatus status = kZVIOStatusNormal;
    if (ZVStackFileVersion >= 7000)
    {
        // From 7000 on every set is written, the unnamed one included, in list order, so the order
        // itself records which set is current.
        for (ZVObjectPropertySet *set = object->propsets; status == kZVIOStatusNormal && set != nullptr; set = set->next)
        {
            status = ZVIOWriteUInt8(kZVPropSetTag, stream);
            if (status == kZVIOStatusNormal)
                status = ZVIOWriteNameRefNew(set->name, stream, true);
            if (status == kZVIOStatusNormal)
                status = ZVIOWriteValue(reinterpret_cast<ZVValueRef>(set->value), stream);
        }
        return status;
    }
    for (ZVObjectPropertySet *set = object->propsets; status == kZVIOStatusNormal && set != nullptr; set = set->next)
    {
        // In the older layout the unnamed set is left out because ZVObjectSaveLegacyDefaultSet
        // writes it. The flat form also drops array values, which go through
        // ZVObjectSaveArrayProps.
        if (ZVNameIsEmpty(set->name))
            continue;
        status = ZVIOWriteUInt8(kZVPropSetTag, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteNameRefNew(set->name, stream, false, 2);
        if (status == kZVIOStatusNormal)
            status = WriteFlatArray(set->value, stream);
    }
    return status;
}

ZVIOStatus ZVObjectLoadPropSets(ZVObject *object, ZVStreamHandle *stream, uint32_t version)
{
    bool modern = version >= 7000;
    // Sets read here follow the node before them; below 7000 the default set comes first.
    ZVObjectPropertySet *previous = nullptr;
    // Older records start behind the first node, which may already have followers made by
    // ZVObjectLoadArrayProps; newer ones are appended after the last node.
    if (!modern)
        previous = object->propsets;
    else
        for (previous = object->propsets; previous != nullptr && previous->next != nullptr; previous = previous->next)
            ;
    while (true)
    {
        uint8_t tag = 0;
        ZVIOStatus status = ZVIOReadUInt8(tag, stream);
        if (status != kZVIOStatusNormal)
            return status;
        if (tag != kZVPropSetTag)
            return StepBack(stream);
        ZVNameRef name = nullptr;
        status = ZVIOReadNameRefNew(name, stream, modern, 2);
        if (status != kZVIOStatusNormal)
            return status;
        ZVObjectPropertySet *set = nullptr;
        if (!modern && previous != nullptr && previous->next != nullptr)
        {
            // A position the extended block made: it takes its name here.
            set = previous->next;
            // The name just read moves into the node without another retain, so it must not be
            // released here. In the other branch ZVPropSetCreate takes its own reference, and the
            // one read is released.
            ZVValueRelease(set->name);
            set->name = name;
        }
        else
        {
            bool made = ZVPropSetCreate(name, set);
            ZVValueRelease(name);
            if (!made)
                return kZVIOStatusError;
            // Only an object with no sets gets here, and only for its first record; that set
            // becomes the current one.
            if (previous == nullptr)
            {
                set->next = object->propsets;
                object->propsets = set;
            }
            else
            {
                set->next = previous->next;
                previous->next = set;
            }
        }
        previous = set;
        // The two readers treat the array differently: ZVPropSetReadValue replaces it, while
        // ReadFlatArray adds to it, so array values that the extended block put into this node
        // stay beside the flat ones.
        status = modern ? ZVPropSetReadValue(set, stream) : ReadFlatArray(set->value, stream);
        if (status != kZVIOStatusNormal)
            return status;
    }
}

// ---- The extended block's array-valued keys ---------------------------------------------------------

ZVIOStatus ZVObjectSaveArrayProps(ZVObject *object, ZVStreamHandle *stream)
{
    uint32_t number = 1;
    // The default set is number 1; named sets are numbered in list order after it.
    ZVObjectPropertySet *default_set = nullptr;
    ZVObjectFindPropSet(object, ZVEmptyName, false, default_set);
    ZVIOStatus status = kZVIOStatusNormal;
    // A set without array values writes nothing, yet its number is used up, because the caller
    // increments before the call. With the default set, "A" (no arrays) and "B" (arrays), "B" is
    // written as 3. This keeps the numbers in step with the records of ZVObjectSavePropSets, which
    // the loader matches by position.
    auto write_set = [&](ZVObjectPropertySet *set, uint32_t position) {
        if (status != kZVIOStatusNormal || !ZVArrayHasArrayElement(set->value))
            return;
        ZVArrayOutputStream output;
        if (!ZVArrayOutputStreamWriteUInt32(output, position) ||
            ZVArrayWriteToStream(set->value, true, output) != kZVArrayEncodingOk)
            status = kZVIOStatusError;
        else
            status = ZVIOWrite(output.bytes, 1, output.length, stream);
        ZVArrayOutputStreamDestroy(output);
    };
    if (default_set != nullptr)
        write_set(default_set, 1);
    // The default set may stand anywhere in the list, so it is skipped by address. Without one,
    // number 1 stays unused and the first named set is still 2.
    for (ZVObjectPropertySet *set = object->propsets; set != nullptr; set = set->next)
        if (set != default_set)
            write_set(set, ++number);
    if (status == kZVIOStatusNormal)
    {
        // A zero position ends the block, which is why numbering starts at 1. It is written even
        // when no set holds an array.
        uint8_t end[4] = {0, 0, 0, 0};
        status = ZVIOWrite(end, 1, 4, stream);
    }
    return status;
}

// Must run before ZVObjectLoadPropSets for older files: the nodes it makes have empty names, and
// that function fills the names in by position. On failure r_used stays 0, but sets made so far
// remain on the object.
ZVIOStatus ZVObjectLoadArrayProps(ZVObject *object, const uint8_t *bytes, uint32_t length, uint64_t max_new_sets,
                                  uint32_t &r_used)
{
    r_used = 0;
    ZVArrayInputStream input;
    input.bytes = bytes;
    input.length = length;
    // The default set is the first node below 7000; make it when missing.
    ZVObjectPropertySet *first = nullptr;
    if (!ZVObjectFindOrCreatePropSet(object, ZVEmptyName, false, first))
        return kZVIOStatusError;
    while (true)
    {
        uint32_t position;
        if (!ZVArrayInputStreamReadUInt32(input, position))
            return kZVIOStatusError;
        if (position == 0)
            break;
        // Every node up to the position is made if missing, but only as many as the rest of
        // the file could still name.
        uint32_t count = 0;
        for (ZVObjectPropertySet *set = object->propsets; set != nullptr; set = set->next)
            count++;
        // The first test guards the unsigned subtraction. With 2 sets present, position 5 needs 3
        // new ones and is accepted only if max_new_sets is at least 3, so a huge position cannot
        // force endless allocation.
        if (position > count && position - count > max_new_sets)
            return kZVIOStatusError;
        ZVObjectPropertySet *set = object->propsets;
        // Position 1 is the first node and takes no step; position 3 takes two, adding a node
        // wherever the list ends early.
        for (uint32_t index = 1; index < position; index++)
        {
            if (set->next == nullptr)
            {
                ZVObjectPropertySet *node = nullptr;
                if (!ZVPropSetCreate(ZVEmptyName, node))
                    return kZVIOStatusError;
                set->next = node;
            }
            set = set->next;
        }
        if (ZVArrayReadFromStream(set->value, input) != kZVArrayEncodingOk)
            return kZVIOStatusError;
    }
    // The count of bytes used includes the closing zero position, so the caller can continue
    // directly behind the block.
    r_used = input.position;
    return kZVIOStatusNormal;
}
