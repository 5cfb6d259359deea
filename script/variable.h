// Script variables. A ZVVariable is one small record holding a name and an execution value; the
// engine's globals, handler locals and parameters, script locals and the result variables all use
// it. This file also keeps the process-wide list of globals (with the "$" globals that mirror the
// engine's copy of the environment), key paths into array values, the store operations through
// which scripts change variables (with their side effects: environment, message box, watches),
// containers (a variable with a key path) and ZVVariableReference, the expression that names a
// variable in a parsed script, optionally followed by bracketed keys.
#pragma once

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/exec_value.h"
#include "script/expression.h"

class ZVHandler;
class ZVHandlerlist;
struct ZVParentScriptUse;

typedef uint8_t ZVVariableFlags;
enum : ZVVariableFlags
{
    kZVVariableFlagMessageBox = 1,  // changes are shown in the message box ("msg")
    kZVVariableFlagEnvironment = 2, // a "$" global: changes are written to the environment
    kZVVariableFlagGlobal = 4,      // on the global-variable list
    kZVVariableFlagUnset = 16,      // a local declared without a value: reads as its own name
};

struct ZVVariable
{
    ZVNameRef name;    // owned; none for an anonymous variable
    ZVExecValue value; // owned
    ZVVariable *next;  // link of the global list
    ZVVariableFlags flags;
};

typedef uint32_t ZVVariableStoreMode;
enum : ZVVariableStoreMode
{
    kZVVariableStoreInto = 0,
    kZVVariableStoreAfter = 1,
    kZVVariableStoreBefore = 2,
};

// A variable with a key path.
struct ZVContainer
{
    ZVVariable *variable; // not owned
    ZVNameRef *keys;      // each key and the array owned
    uint32_t key_count;
    uint8_t case_sensitive;
};

// ---- Records -------------------------------------------------------------------------------------
// The record is allocated with ZVMemoryNew and freed by the caller with ZVMemoryDelete after
// ZVVariableDestruct; ZVVariableDelete does both.

bool ZVVariableCreate(ZVVariable *&r_variable);
bool ZVVariableCreateWithName(ZVNameRef name, ZVVariable *&r_variable);
void ZVVariableDestruct(ZVVariable *variable);
void ZVVariableDelete(ZVVariable *variable);

inline bool ZVVariableIsEmpty(const ZVVariable *variable) { return variable->value.type == kZVExecValueTagNone; }
inline bool ZVVariableIsArray(const ZVVariable *variable) { return variable->value.type == kZVExecValueTagArrayRef; }
inline bool ZVVariableIsUnset(const ZVVariable *variable) { return (variable->flags & kZVVariableFlagUnset) != 0; }

void ZVVariableClear(ZVVariable *variable);
// The value becomes a string of the native characters; the checked form answers whether it could
// be made (the old value stays on failure), the plain one always answers true.
bool ZVVariableSetOldString(ZVVariable *variable, const char_t *chars, uint32_t count);
bool ZVVariableSetOldStringChecked(ZVVariable *variable, const char_t *chars, uint32_t count);
// The same from a heap buffer (ZVMemoryAllocate), which is freed.
void ZVVariableSetOldStringAndRelease(ZVVariable *variable, char_t *buffer, uint32_t count);
void ZVVariableSetDouble(ZVVariable *variable, double value);
// An immutable copy of the value.
bool ZVVariableSetValue(ZVVariable *variable, ZVValueRef value);
template <typename T> inline bool ZVVariableSetValue(ZVVariable *variable, T *value)
{
    return ZVVariableSetValue(variable, reinterpret_cast<ZVValueRef>(value));
}
bool ZVVariableCopyExecValue(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &r_value);
// The value (borrowed): the name while unset; a plain or empty execution value is turned into its
// value form once, in place.
ZVValueRef ZVVariableGetValue(ZVVariable *variable);
bool ZVVariableCopyValue(ZVVariable *variable, ZVValueRef &r_value);
bool ZVVariableCopyValue(ZVVariable *variable, ZVExecContext &ctxt, ZVValueRef &r_value);
// Leaves the unset state; a value still equal to the variable's own name is dropped.
void ZVVariableClearUnset(ZVVariable *variable);
bool ZVVariableIsByteCompatible(ZVVariable *variable, ZVExecContext &ctxt, const ZVNameRef *keys, uint32_t count);

// ---- Globals ---------------------------------------------------------------------------------------

// The head of the global list, newest first.
extern ZVVariable *ZVGlobalVariables;

ZVVariable *ZVVariableLookupGlobal(ZVNameRef name);
ZVVariable *ZVVariableLookupGlobalWithCString(const char *chars);
// Finds or makes the global; a new "$" global takes the value of the environment variable named
// by the rest of its name (the engine's copy) and is marked as an environment variable.
bool ZVVariableEnsureGlobal(ZVNameRef name, ZVVariable *&r_variable);
// Finds or makes the global and sets its value; a new "$" global is marked as an environment
// variable without reading the environment (the start-up's globals of its entries).
bool ZVVariableEnsureGlobalWithValue(ZVNameRef name, ZVValueRef value, ZVVariable *&r_variable);
// Deletes every global (engine close).
void ZVVariableDeleteGlobals();

// ---- Paths ---------------------------------------------------------------------------------------

bool ZVVariableStoreOnPath(ZVVariable *variable, const ZVNameRef *keys, uint32_t count, bool case_sensitive,
                           ZVValueRef value);
bool ZVVariableCopyElement(ZVVariable *variable, const ZVNameRef *keys, uint32_t count, bool case_sensitive,
                           ZVValueRef &r_value);
bool ZVVariableEvalPath(ZVVariable *variable, ZVExecContext &ctxt, const ZVNameRef *keys, uint32_t count,
                        ZVExecValue &r_value);
bool ZVVariableRemove(ZVVariable *variable, ZVExecContext &ctxt, const ZVNameRef *keys, uint32_t count);

// ---- Script stores (each notifies after a successful change) -----------------------------------

bool ZVVariableStore(ZVVariable *variable, ZVExecContext &ctxt, ZVValueRef value, const ZVNameRef *keys,
                     uint32_t count, ZVVariableStoreMode mode);
bool ZVVariableStoreValueWithMode(ZVVariable *variable, ZVExecContext &ctxt, ZVValueRef value,
                                  ZVVariableStoreMode mode);
// Consumes the execution value on every path.
bool ZVVariableStoreExecValue(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &x_value,
                              ZVVariableStoreMode mode);
bool ZVVariableStoreExecValueOnPath(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &x_value,
                                    const ZVNameRef *keys, uint32_t count, ZVVariableStoreMode mode);
bool ZVVariableCombineValue(ZVVariable *variable, ZVExecContext &ctxt, ZVValueRef value, const ZVNameRef *keys,
                            uint32_t count, ZVVariableStoreMode mode);
bool ZVVariableCombineExecValue(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &x_value,
                                const ZVNameRef *keys, uint32_t count, ZVVariableStoreMode mode);
bool ZVVariableCombineData(ZVVariable *variable, ZVExecContext &ctxt, ZVDataRef data, const ZVNameRef *keys,
                           uint32_t count, ZVVariableStoreMode mode);
bool ZVVariableCombineString(ZVVariable *variable, ZVExecContext &ctxt, ZVStringRef string, const ZVNameRef *keys,
                             uint32_t count, ZVVariableStoreMode mode);
bool ZVVariableReplaceRange(ZVVariable *variable, ZVExecContext &ctxt, ZVValueRef value, uint32_t start,
                            uint32_t length, const ZVNameRef *keys, uint32_t count);
bool ZVVariableDeleteRange(ZVVariable *variable, ZVExecContext &ctxt, uint32_t start, uint32_t length);
bool ZVVariableDeleteRangeOnPath(ZVVariable *variable, ZVExecContext &ctxt, uint32_t start, uint32_t length,
                                 const ZVNameRef *keys, uint32_t count);
// The side effects of a script change: the environment, the message box, watched variables.
void ZVVariableNotifyChanged(ZVVariable *variable, ZVExecContext &ctxt);
// The variable's whole value made its own mutable text, as "put after" makes it; none when that fails.
ZVStringRef ZVVariableMutableText(ZVVariable *variable, ZVExecContext &ctxt);

// ---- Containers ----------------------------------------------------------------------------------

bool ZVContainerCreate(ZVVariable *variable, ZVContainer *&r_container);
// Takes over the keys (array and each key).
bool ZVContainerCreateWithPath(ZVVariable *variable, ZVNameRef *keys, uint32_t count, ZVContainer *&r_container);
void ZVContainerRelease(ZVContainer *container);
bool ZVContainerEval(ZVContainer *container, ZVExecContext &ctxt, ZVValueRef &r_value);
bool ZVContainerEvalExecValue(ZVContainer *container, ZVExecContext &ctxt, ZVExecValue &r_value);
ZVValueRef ZVContainerFetch(ZVContainer *container);
bool ZVContainerStore(ZVContainer *container, ZVValueRef value);
bool ZVContainerStoreWithMode(ZVContainer *container, ZVExecContext &ctxt, ZVValueRef value,
                              ZVVariableStoreMode mode);
bool ZVContainerStoreExecValue(ZVContainer *container, ZVExecContext &ctxt, ZVExecValue &x_value,
                               ZVVariableStoreMode mode);

// ---- References ----------------------------------------------------------------------------------

enum : uint8_t
{
    kZVVariableReferenceParameter = 1,
    kZVVariableReferenceScriptLocal = 2,
};

constexpr uint32_t kZVVariableReferenceMaximumKeys = 255;

class ZVVariableReference : public ZVExpression
{
public:
    ZVVariable *variable = nullptr; // the fixed variable (a global or a script local); not owned
    ZVHandler *handler = nullptr;   // whose running frame holds the local or parameter
    ZVExpression **keys = nullptr;  // owned
    uint16_t index = 0;
    uint8_t key_count = 0;
    uint8_t flags = 0;

    ZVVariableReference() { plain_operand = 2; }
    ~ZVVariableReference() override;
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    bool evalcontainer(ZVExecContext &ctxt, ZVContainer *&r_container) override;
    ZVVariable *getvariable(ZVExecContext &ctxt) override;
    ZVVariableReference *getrootvariablereference() override;
    bool evalnumber(ZVExecContext &ctxt, double &r_number) override;
};

// A reference to the fixed variable: no keys, handler, index or flags. None when memory runs out.
ZVVariableReference *ZVVariableCreateReference(ZVVariable *variable);
// A reference to the handler's local (or, with the parameter flag, parameter) at the index.
ZVVariableReference *ZVVariableCreateLocalReference(ZVHandler *handler, uint16_t index, bool parameter);
// A reference to a script local: the handler list's own record, or a parent-script use's copy of it.
ZVVariableReference *ZVVariableCreateScriptLocalReference(ZVVariable *variable, uint16_t index);

// Parses bracketed keys after the variable's name: 442 when a key does not parse or a 256th one
// follows, 443 without the closing bracket.
bool ZVVariableReferenceParseKeys(ZVVariableReference *reference, ZVScriptPoint &sp);
ZVVariable *ZVVariableReferenceResolve(ZVVariableReference *reference, ZVExecContext &ctxt);
// The variable and full key path the reference addresses; a key that cannot be had is 620.
bool ZVVariableReferenceEvalContainer(ZVVariableReference *reference, ZVExecContext &ctxt,
                                      ZVContainer *&r_container);
bool ZVVariableReferenceIsSameVariable(ZVVariableReference *reference, ZVVariableReference *other);
// The text a string literal, or a plain variable (not a parameter, no keys) holding text, gives:
// what its evaluation would hand over, read in place and not retained; none for any other operand
// or value. Neither reads anything but itself.
ZVStringRef ZVExpressionTextInPlace(ZVExecContext &ctxt, ZVExpression *operand);
// The fast forms of a reference without keys: the number its variable (or a parameter's, when the
// parameter has no keys) holds as a plain number, read in place; and, for a plain reference (not
// a parameter), a number stored as ZVVariableReferenceStore stores it. False, with nothing done,
// where the general forms must run.
bool ZVVariableReferenceFetchDouble(ZVVariableReference *reference, ZVExecContext &ctxt, double &r_number);
// As ZVVariableReferenceFetchDouble, and also for a plain variable holding a number value (one
// stored from outside the interpreter): its number as a comparison reads it. An integer request
// rounds such a value where it cuts a double, so only comparisons take this form.
bool ZVVariableReferenceFetchNumber(ZVVariableReference *reference, ZVExecContext &ctxt, double &r_number);
bool ZVVariableReferenceStoreDouble(ZVVariableReference *reference, ZVExecContext &ctxt, double number);
// The number an element holds as a number value, where its lone key is a join of plain operands
// (which reads nothing else, so that the general form may evaluate it again): as an operand of
// arithmetic reads it, without copying the value. False, with nothing done that shows, otherwise.
bool ZVVariableReferenceFetchElementNumber(ZVVariableReference *reference, ZVExecContext &ctxt, double &r_number);
// The variable a reference without keys names when its number may be changed in place: set,
// holding a double, and with no side effect of a change (environment, message box, watches).
// None otherwise, and the caller takes the general path.
ZVVariable *ZVVariableReferenceNumberSlot(ZVVariableReference *reference, ZVExecContext &ctxt);
// Consumes the execution value.
bool ZVVariableReferenceStore(ZVVariableReference *reference, ZVExecContext &ctxt, ZVExecValue &x_value,
                              ZVVariableStoreMode mode);
bool ZVVariableReferenceStoreWithMode(ZVVariableReference *reference, ZVExecContext &ctxt, ZVValueRef value,
                                      ZVVariableStoreMode mode);
bool ZVVariableReferenceReplaceRange(ZVVariableReference *reference, ZVExecContext &ctxt, ZVValueRef value,
                                     uint32_t start, uint32_t length);
bool ZVVariableReferenceDeleteRange(ZVVariableReference *reference, ZVExecContext &ctxt, uint32_t start,
                                    uint32_t length);
bool ZVVariableReferenceRemove(ZVVariableReference *reference, ZVExecContext &ctxt);
void ZVVariableReferenceClearUnset(ZVVariableReference *reference, ZVExecContext &ctxt);

// ---- Name lookups for parsers ------------------------------------------------------------------------
// They ask the script point's handler when there is one, else its handler list; a script point
// with neither still sees the "$" globals. 1 with a new reference, or 4.

ZVParseStatus ZVScriptPointFindVariable(ZVScriptPoint &sp, ZVNameRef name, ZVVariableReference *&r_reference);
// Finds the variable or declares it (the handler's locals, else the script's locals) holding the
// initial value, or, without one, its own name and the unset mark.
ZVParseStatus ZVScriptPointFindOrCreateVariable(ZVScriptPoint &sp, ZVNameRef name, ZVValueRef initial,
                                                ZVVariableReference *&r_reference);

// ---- Making locals ---------------------------------------------------------------------------------
// For the handler and handler-list parsers.

// A handler local: the initial value, or, without one, its own name and the unset mark.
bool ZVVariableCreateLocal(ZVNameRef name, ZVValueRef initial, ZVVariable *&r_variable);
// A script local. One declared by a "local" line without a value is empty (not unset), so every
// handler of the script sees it; one made implicitly is made as a handler local is.
bool ZVVariableCreateScriptLocal(ZVNameRef name, ZVValueRef initial, bool declared, ZVVariable *&r_variable);

// ---- What references need of the handlers and the object model ------------------------------------
// Defined with the handler (the running call's frame) and the handler list; a parent-script use's
// copies of script locals come from the parent-script host (script/object_hosts.h).

ZVNameRef ZVHandlerGetName(ZVHandler *handler);
// The running call's local variable at the index; none when the handler is not running.
ZVVariable *ZVHandlerGetLocalVariable(ZVHandler *handler, uint16_t index);
// The running call's parameter at the index, as a container.
ZVContainer *ZVHandlerGetParameterContainer(ZVHandler *handler, uint16_t index);
// The parsers' lookups: locals, parameters, globals, "$" names, then the handler list.
ZVParseStatus ZVHandlerFindVariable(ZVHandler *handler, ZVNameRef name, ZVVariableReference *&r_reference);
bool ZVHandlerNewLocal(ZVHandler *handler, ZVNameRef name, ZVValueRef initial, ZVVariableReference *&r_reference);
ZVParseStatus ZVHandlerlistFindVariable(ZVHandlerlist *list, ZVNameRef name, bool from_handler,
                                        ZVVariableReference *&r_reference);
bool ZVHandlerlistNewScriptLocal(ZVHandlerlist *list, ZVNameRef name, ZVValueRef initial, bool declared,
                                 ZVVariableReference *&r_reference);
// Declared constants as string literals: 1 found, 4 not.
ZVParseStatus ZVHandlerFindConstant(ZVHandler *handler, ZVNameRef name, ZVExpression *&r_literal);
ZVParseStatus ZVHandlerlistFindConstant(ZVHandlerlist *list, ZVNameRef name, ZVExpression *&r_literal);

// ---- The watched variables and the message box -----------------------------------------------------

struct ZVWatchedVariable
{
    ZVScriptObject *object;     // none: any object
    ZVNameRef handler;    // none: any handler
    ZVNameRef variable;
    ZVStringRef condition; // none or empty: always
};

// The table the debugger keeps; read here in order.
extern ZVWatchedVariable *ZVWatchedVariableTable;
extern uint32_t ZVWatchedVariableCount;

// Defined with the debugger.
void ZVDebuggerSendUpdateVariable(ZVExecContext &ctxt, ZVValueRef value, ZVNameRef variable_name);
// Evaluates a watch condition in the context's handler (the "value" of a text); false when the
// text does not evaluate.
bool ZVHandlerEvalExpression(ZVHandler *handler, ZVExecContext &ctxt, ZVStringRef text, ZVValueRef &r_value);

// ---- Small utilities -----------------------------------------------------------------------------

uint32_t ZVCharFoldCase(uint32_t code);
ZVRectangle ZVRectanglePack(int16_t x, int16_t y, uint16_t width, uint16_t height);
// An array of 4-byte elements with its count; the grown part is zero-filled.
bool ZVPointerArrayResize(uint32_t *&x_array, uint32_t &x_count, uint32_t count);
