// Property tables and the get/set path of object properties. A table is a header over static
// rows (script/property_types.h ZVPropertyInfo) with a parent: a class's table lists what the
// class adds or overrides and its chain ends at the object table, which every object shares.
// Reading or setting a built-in property finds the first matching row along the chain and runs
// the row's accessor through the value conversions of its type code; custom properties go as
// getProp and setProp messages and fall back to the object's stored custom property sets.
//
// Name map: the script core asks an object's getproperty, setproperty, sendgetprop and
// sendsetprop (script/script_object.h); the object model's bodies behind them are
// ZVObjectReadProperty, ZVObjectWriteProperty, ZVObjectReadCustomProperty and
// ZVObjectWriteCustomProperty.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "script/exec_context.h"
#include "script/exec_value.h"
#include "script/object_services.h"
#include "script/property_types.h"

class ZVObject;

// A table header: the rows in lookup order and the table searched after them (none at the root).
struct ZVPropertyTable
{
    const ZVPropertyTable *parent;
    uint32_t count;
    const ZVPropertyInfo *rows;
};

// The object table: 145 rows, no parent, generated from script/tables/properties_object.tsv;
// the words of each row ("/" between synonyms) are kept for the tests that check the table
// against the keyword tables.
extern const ZVPropertyInfo ZVObjectPropertyRows[];
extern const uint32_t ZVObjectPropertyRowCount;
extern const char ZVObjectPropertyRowWords[][kZVPropertyRowWordsSize];
// The header over them: 145 rows, no parent. ZVObjectPropertyTable / ZVObjectPropertyTableCount of
// objects/object.h point at the same rows (the base object's getpropertytable answers them).
constexpr uint32_t kZVObjectPropertyRowCount = 145;
extern const ZVPropertyTable ZVObjectPropertyTableHeader;

// Links a class's rows (what its getpropertytable answers) to their header, so that the lookup
// continues with the header's parent (for example the control table). Rows that were never
// registered continue with the object table. Register during start-up, before the first lookup.
void ZVPropertyTableRegister(const ZVPropertyTable *table);

// The first row along the chain from the table whose id matches, whose element flag equals
// has_index, whose selector matches and which either has no separate effective row or has the
// effective flag asked for. False when no table of the chain has one.
bool ZVPropertyTableFindRow(const ZVPropertyTable *table, bool has_index, uint32_t property, bool effective,
                            uint32_t selector, const ZVPropertyInfo *&r_row);
// The row of the object's class chain (selector 0), else of its extra table.
bool ZVObjectFindPropertyRow(ZVObject *object, bool has_index, uint32_t property, bool effective,
                             const ZVPropertyInfo *&r_row);

// ---- The get/set path ---------------------------------------------------------------------

// Reads a built-in property. An index that is none or the empty name is no index; effective
// counts only when it is exactly true. No row or no getter: execution error 348 (line and column
// 0) and false. Otherwise true unless the context's status is 0, 10 or 11 afterwards.
bool ZVObjectReadProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part_id, uint32_t property,
                          ZVNameRef index, bool effective, ZVExecValue &r_value);
// Sets a built-in property; the value is taken over on every path. No row or no setter:
// execution error 361 and false. Conversion failures add their own codes (453, 848, 852, 853).
bool ZVObjectWriteProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part_id, uint32_t property,
                           ZVNameRef index, bool effective, ZVExecValue &x_value);

// Typed forms: no index, not effective. Getters leave the output untouched when the property
// cannot be read; setters borrow what they are given and put the status to 0 when setting fails.
bool ZVObjectGetPropertyBool(ZVObject *object, ZVExecContext &ctxt, uint32_t property, bool &r_value);
bool ZVObjectSetPropertyBool(ZVObject *object, ZVExecContext &ctxt, uint32_t property, bool value);
bool ZVObjectGetPropertyInt32(ZVObject *object, ZVExecContext &ctxt, uint32_t property, int32_t &r_value);
bool ZVObjectGetPropertyUInt32(ZVObject *object, ZVExecContext &ctxt, uint32_t property, uint32_t &r_value);
bool ZVObjectSetPropertyUInt32(ZVObject *object, ZVExecContext &ctxt, uint32_t property, uint32_t value);
bool ZVObjectSetPropertyInt32(ZVObject *object, ZVExecContext &ctxt, uint32_t property, int32_t value);
bool ZVObjectGetPropertyDouble(ZVObject *object, ZVExecContext &ctxt, uint32_t property, double &r_value);
// A number value (the caller's reference).
bool ZVObjectGetPropertyNumber(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVNumberRef &r_value);
// The property as a string (the caller's reference).
bool ZVObjectGetPropertyAs(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVStringRef &r_value);
bool ZVObjectSetPropertyString(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVStringRef value);
bool ZVObjectGetPropertyArray(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVArrayRef &r_value);
bool ZVObjectGetPropertyAnyValue(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVValueRef &r_value);
bool ZVObjectSetPropertyAnyValue(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVValueRef value);
// The data is handed over without an extra reference: the caller's reference is consumed.
bool ZVObjectSetPropertyData(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVDataRef value);
bool ZVObjectGetPropertyPoint(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVPoint &r_value);
bool ZVObjectSetPropertyPoint(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVPoint value);

// Gives the object a new rectangle, given in its plain or effective form (the effective form
// keeps the margins the object draws around itself). Nothing happens when it is unchanged;
// controls let their group recompute its bounds.
void ZVObjectChangeRect(ZVObject *object, ZVExecContext &ctxt, bool effective, const ZVRectangle &rect);

// ---- Custom properties --------------------------------------------------------------------

// Sends getProp (handler kind 3) to the object: with the empty set name the message is the
// property name and its parameter the empty name, else the message is the set name and the
// parameter the key. 10 at once while messages are locked or when the running handler of this
// object is the handler of that name (so it reaches the stored value). The default stack and
// the target are the object's stack and the object for the send and restored after; the
// calling context is pushed while the context stack holds fewer than 100. On 1 the result
// variable's value is copied into r_value (0 when the copy fails); the caller's result is left
// as it was before the send. Any other status is answered as it is.
ZVExecStatus ZVObjectDispatchGetProp(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name,
                                     ZVNameRef property, ZVExecValue &r_value);
// setProp (kind 4) with the key (or the empty name) and the new value as parameters. The value
// is borrowed.
ZVExecStatus ZVObjectDispatchSetProp(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name,
                                     ZVNameRef property, const ZVExecValue &value);
// Where custom properties are kept: the object's property sets (objects/property_sets.h
// ZVPropertySetStore), the empty set name meaning the current set and keys compared as the
// context's caseSensitive says. A store that cannot keep a value without saying why (no error in
// the context) is execution error 361, never a dropped value.
class ZVCustomPropertyStore
{
public:
    // Hands out a new reference; false when the set or the key is missing.
    virtual bool Fetch(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key,
                       ZVValueRef &r_value) = 0;
    // Copies the value under the key, making the set when it is missing.
    virtual bool Store(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key,
                       ZVValueRef value) = 0;

protected:
    ~ZVCustomPropertyStore() = default;
};
extern ZVWired<ZVCustomPropertyStore> ZVTheCustomPropertyStore;

// getProp, then on 8 or 10 the stored value (the empty string when the set or key is missing).
bool ZVObjectReadCustomProperty(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef property,
                                ZVExecValue &r_value);
// setProp, then on 8 or 10 the value stored under the key (the set made when missing). The
// value is borrowed: the caller frees it.
bool ZVObjectWriteCustomProperty(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef property,
                                 ZVExecValue &value);

// Points the object property table at its rows (engine open; until then objects have no rows).
void ZVObjectPropertyRowsInstall();
