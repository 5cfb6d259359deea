// The variable handles the current external interface hands to modules, and the conversions of
// values to and from the kinds of externals/zovalin_external.h. Each handle is reference
// counted; it holds its own value (a temporary, or a handler's argument passed by value) or
// reads and writes an engine variable (an argument passed by reference, "the result", "it").
#pragma once

#include <cstdint>

#include "externals/zovalin_external.h"
#include "foundation/types.h"

struct ZVExecContext;
struct ZVVariable;

class ZVExternalVariable
{
public:
    uint32_t references = 1;
    char *buffer = nullptr; // the last native conversion, freed at the next one and at deletion

    virtual ~ZVExternalVariable();
    virtual bool IsTemporary() = 0;
    virtual bool IsTransient() = 0;
    // Borrowed; none for an empty value.
    virtual ZVValueRef GetValue() = 0;
    // Copies the value (none empties it).
    virtual bool SetValue(ZVValueRef value) = 0;
};

// Kinds of handles; each starts with one reference.
ZVExternalVariable *ZVExternalVariableCreateTemporary();
ZVExternalVariable *ZVExternalVariableCreateArgument(ZVValueRef value);
ZVExternalVariable *ZVExternalVariableCreateReference(ZVVariable *variable);
// The reference count of a temporary, 0 for the other kinds.
uint32_t ZVExternalVariableGetRetention(ZVExternalVariable *variable);

inline ZVExternalVariable *ZVExternalVariableFromRef(ZVExternalVariableRef ref)
{
    return reinterpret_cast<ZVExternalVariable *>(ref);
}
inline ZVExternalVariableRef ZVExternalVariableToRef(ZVExternalVariable *variable)
{
    return reinterpret_cast<ZVExternalVariableRef>(variable);
}
void ZVExternalVariableRetainHandle(ZVExternalVariable *variable);
void ZVExternalVariableReleaseHandle(ZVExternalVariable *variable);

// The context conversions read: the calling handler's, else a default one.
ZVExecContext &ZVExternalContext();

// The table functions over variables.
ZVExternalError ZVExternalVariableCreate(ZVExternalVariableRef *r_variable);
ZVExternalError ZVExternalVariableRetain(ZVExternalVariableRef variable);
ZVExternalError ZVExternalVariableRelease(ZVExternalVariableRef variable);
ZVExternalError ZVExternalVariableQuery(ZVExternalVariableRef variable, uint32_t selector, void *r_value);
ZVExternalError ZVExternalVariableClear(ZVExternalVariableRef variable);
ZVExternalError ZVExternalVariableExchange(ZVExternalVariableRef first, ZVExternalVariableRef second);
ZVExternalError ZVExternalVariableStore(ZVExternalVariableRef variable, uint32_t options, void *value);
ZVExternalError ZVExternalVariableFetch(ZVExternalVariableRef variable, uint32_t options, void *r_value);
ZVExternalError ZVExternalVariableAppend(ZVExternalVariableRef variable, uint32_t options, void *value);
ZVExternalError ZVExternalVariableCountKeys(ZVExternalVariableRef variable, uint32_t *r_count);
ZVExternalError ZVExternalVariableIterate(ZVExternalVariableRef variable, uintptr_t *x_iterator, uint32_t options,
                                          void *r_key, ZVExternalVariableRef *r_element);
ZVExternalError ZVExternalVariableRemoveKey(ZVExternalVariableRef variable, uint32_t options, void *key);
ZVExternalError ZVExternalVariableLookupKey(ZVExternalVariableRef variable, uint32_t options, void *key, bool create,
                                            ZVExternalVariableRef *r_element);

// A value as text for a fetch or an append (12 for an array).
ZVExternalError ZVExternalValueToString(ZVValueRef value, uint32_t options, ZVStringRef &r_string);
// Text out in a kind 5 to 10 or 22; native kinds go into the handle's buffer when one is given,
// else into a new buffer that passes to the module.
ZVExternalError ZVExternalStringFetch(ZVStringRef string, uint32_t kind, ZVExternalVariable *holder, void *r_value);
