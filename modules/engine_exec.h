// The Engine module's execution routines: "do", "value", "get", "put", "return", "send",
// "call", "send in time", "dispatch", "cancel", "wait", "quit", the library stacks in use, the
// front and back script rings, the message and error locks, deleting variables, and the global
// properties that live in the execution context (delimiters, caseSensitive, numberFormat ...).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "objects/dispatcher.h"
#include "script/exec_context.h"
#include "script/module_services.h"
#include "script/syntax_services.h"

class ZVObject;
class ZVStack;
class ZVExpression;
class ZVVariableReference;
struct ZVParameter;
struct ZVValueChunk;

// Execution errors of the module.
enum : int32_t
{
    kZVExecErrorDispatchAbort = 240,
    kZVExecErrorInsertScriptParse = 265,
    kZVExecErrorTooManyScripts = 266,
    kZVExecErrorPutOutput = 467,
    kZVExecErrorSendFailed = 529,
    kZVExecErrorPropertySet = 535,
    kZVExecErrorNoSuchStack = 568,
    kZVExecErrorTooManyStacks = 571,
    kZVExecErrorSendNotStatement = 573,
    kZVExecErrorValueOfTextFailed = 618,
    kZVExecErrorWaitAborted = 624,
    kZVExecErrorWaitCondition = 625,
    kZVExecErrorDispatchFailed = 675,
    kZVExecErrorDoInCallerNone = 778,
    kZVExecErrorSendInTime = 839,
    kZVExecErrorLibraryScriptParse = 843,
};

// The wait and send units (keyword ids).
enum : uint32_t
{
    kZVTimeWordNone = 0,
    kZVTimeWordMilliseconds = 125,
    kZVTimeWordSeconds = 187,
    kZVTimeWordTicks = 232,
};

// Module globals. The lock-messages flag is the engine setting ZVLockMessages
// (system/settings.h); the lock-errors object is ZVErrorLockObject (script/utilities.h).
extern bool ZVEngineLockErrorsFlag;
extern ZVScriptObject *ZVEngineLockErrorsObject;
constexpr uint32_t kZVEngineStacksInUseLimit = 50;
constexpr uint32_t kZVEngineScriptRingLimit = 10;

// The descriptors the statements name for these routines.
extern const ZVExecMethodInfo kZVEngineGetMethod;                      // "Engine.Get"
extern const ZVExecMethodInfo kZVEngineSetMethod;                      // "Engine.Set"
extern const ZVExecMethodInfo kZVEnginePutOutputMethod;                // "Engine.PutOutput"
extern const ZVExecMethodInfo kZVEnginePutIntoVariableMethod;          // "Engine.PutIntoVariable"
extern const ZVExecMethodInfo kZVEnginePutIntoVariableChunkMethod;     // "Engine.PutIntoVariableChunk"
extern const ZVExecMethodInfo kZVEnginePutExecValueIntoVariableMethod; // "Engine.PutExecValueIntoVariable"
extern const ZVExecMethodInfo kZVEngineDoMethod;                       // "Engine.Do"
extern const ZVExecMethodInfo kZVEngineDoInCallerMethod;               // "Engine.DoInCaller"
extern const ZVExecMethodInfo kZVEngineReturnValueMethod;              // "Engine.ReturnValue"

// ---- Running text ----
void ZVEngineExecDo(ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column);
void ZVEngineExecDoInCaller(ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column);
void ZVEngineEvalValue(ZVExecContext &ctxt, ZVStringRef text, ZVValueRef &r_value);
void ZVEngineEvalValueWithObject(ZVExecContext &ctxt, ZVStringRef text, ZVObject *object, ZVValueRef &r_value);

// ---- Setting, getting, output ----
void ZVEngineExecGet(ZVExecContext &ctxt, ZVValueRef value);
// "set": the property expression takes the value over; 535 when it cannot be set.
void ZVEngineExecSet(ZVExecContext &ctxt, ZVExpression *property, ZVExecValue &x_value);
void ZVEngineExecReturnValue(ZVExecContext &ctxt, ZVValueRef value);
void ZVEngineExecPutOutput(ZVExecContext &ctxt, ZVStringRef text);
// The same for data holding UTF-16 text.
void ZVEngineExecPutUnicodeOutput(ZVExecContext &ctxt, ZVDataRef text);
void ZVEngineExecPutOutputBinary(ZVExecContext &ctxt, ZVDataRef data);
// The range [start, end) of the value replaced (into, 7), or the value inserted at its start
// (before, 4) or end (after, 1); bytes when both are data, else characters of texts.
bool ZVEnginePutIntoValueChunk(ZVExecContext &ctxt, ZVValueRef current, uint32_t preposition, uint32_t start,
                               uint32_t end, ZVValueRef value, ZVValueRef &r_changed);

// ---- Variables ----
// "put" with a preposition (into 7, after 1, before 4) into a whole variable (or the array
// element the reference's keys name): into replaces, after appends, before prepends.
void ZVEngineExecPutIntoVariable(ZVExecContext &ctxt, ZVVariableReference *variable, uint32_t preposition,
                                 ZVValueRef value);
// The same with the value as the statement evaluated it (consumed): a number or boolean is
// stored as it is, without first being made a value.
void ZVEngineExecPutExecValueIntoVariable(ZVExecContext &ctxt, ZVVariableReference *variable, uint32_t preposition,
                                          ZVExecValue &x_value);
// The same into the chunk [start, end) of the variable's value: into replaces the range, before
// and after insert at its start or end (ZVEnginePutIntoValueChunk). Nothing changes when the
// status is already a failure (the chunk could not be resolved).
void ZVEnginePutIntoVariableChunk(ZVExecContext &ctxt, ZVVariableReference *variable, uint32_t preposition,
                                  ZVValueRef value, uint32_t start, uint32_t end);
// "delete" of a variable, or of the array element its keys name; failure sets the status to error.
void ZVEngineExecDeleteVariable(ZVExecContext &ctxt, ZVVariableReference *variable);
// Removes each record's marked range [start, finish) from its variable. The ranges were all
// marked in the values before any was removed, so the later ranges go first: deleting them in
// the order given would shift the ones after the first and remove the wrong characters. The
// records' marked texts are released first, so that a variable that then holds its text alone
// loses the ranges in place rather than in a copy.
void ZVEngineExecDeleteVariableChunks(ZVExecContext &ctxt, ZVValueChunk *chunks, uint32_t count);

// ---- Messages ----
// "name p1,p2": the name up to the first space, then the parameters split at commas outside
// double quotes, each evaluated as an expression (its text when that fails).
bool ZVEngineParseMessageText(ZVExecContext &ctxt, ZVStringRef text, ZVNameRef &r_name, ZVParameter *&r_parameters);
void ZVEngineExecSend(ZVExecContext &ctxt, ZVStringRef message, ZVObject *target);
void ZVEngineExecCall(ZVExecContext &ctxt, ZVStringRef message, ZVObject *target);
void ZVEngineSendOrCall(ZVExecContext &ctxt, bool change_default, ZVStringRef message, ZVObject *target);
void ZVEngineExecSendInTime(ZVExecContext &ctxt, ZVStringRef message, ZVObject *target, double delay, uint32_t unit);
void ZVEngineExecCancelMessage(ZVExecContext &ctxt, uint32_t id);
void ZVEngineExecDispatch(ZVExecContext &ctxt, uint32_t kind, ZVNameRef message, ZVObject *target,
                          ZVParameter *parameters);
// The statement text an unhandled sent message runs as: the name, then each parameter as a
// quoted literal, so that parameter text is never run as code.
bool ZVEngineBuildMessageStatement(ZVExecContext &ctxt, ZVNameRef name, ZVParameter *parameters,
                                   ZVStringRef &r_statement);

// ---- Waiting ----
// Seconds of an amount in a unit (seconds when none; the wait statement passes ticks when the
// script names no unit).
double ZVEngineDelayToSeconds(double amount, uint32_t unit);
void ZVEngineExecWaitFor(ZVExecContext &ctxt, double amount, uint32_t unit, bool with_messages);
void ZVEngineExecWaitUntil(ZVExecContext &ctxt, ZVExpression *condition, bool with_messages);
void ZVEngineExecWaitWhile(ZVExecContext &ctxt, ZVExpression *condition, bool with_messages);

// ---- Quitting ----
void ZVEngineExecQuit(ZVExecContext &ctxt, int32_t exit_code);

// ---- Library stacks and script rings ----
void ZVEngineExecStartUsingStack(ZVExecContext &ctxt, ZVStack *stack);
void ZVEngineExecStartUsingStackByName(ZVExecContext &ctxt, ZVStringRef name);
void ZVEngineExecStopUsingStack(ZVExecContext &ctxt, ZVStack *stack);
void ZVEngineExecStopUsingStackByName(ZVExecContext &ctxt, ZVStringRef name);
// The stacks in use, first started first.
uint32_t ZVEngineGetStacksInUse(ZVStack **&r_stacks);
// The stacks in use as the end of the message path asks them (objects/dispatcher.h).
class ZVEngineModuleLibraryHost final : public ZVDispatchLibraryHost
{
public:
    uint32_t GetStacksInUse(ZVStack **&r_stacks) override;
    void StopUsingStack(ZVExecContext &ctxt, ZVStack *stack) override;
};
void ZVEngineExecInsertScriptOfObjectInto(ZVExecContext &ctxt, ZVObject *object, bool front);
void ZVEngineExecRemoveScriptOfObjectFrom(ZVExecContext &ctxt, ZVObject *object, bool front);
void ZVEngineExecRemoveAllScriptsFrom(ZVExecContext &ctxt, bool front);
// The live entries of a ring, head first; r_objects holds up to the ring limit.
uint32_t ZVEngineGetScriptRing(bool front, ZVObject **r_objects);

// ---- Locks ----
void ZVEngineExecLockMessages(ZVExecContext &ctxt);
void ZVEngineExecUnlockMessages(ZVExecContext &ctxt);
void ZVEngineExecLockErrors(ZVExecContext &ctxt);
void ZVEngineExecUnlockErrors(ZVExecContext &ctxt);

// ---- Execution-context properties ----
void ZVEngineGetCaseSensitive(ZVExecContext &ctxt, bool &r_value);
void ZVEngineSetCaseSensitive(ZVExecContext &ctxt, bool value);
void ZVEngineGetFormSensitive(ZVExecContext &ctxt, bool &r_value);
void ZVEngineSetFormSensitive(ZVExecContext &ctxt, bool value);
void ZVEngineGetCenturyCutOff(ZVExecContext &ctxt, int32_t &r_value);
void ZVEngineSetCenturyCutOff(ZVExecContext &ctxt, int32_t value);
void ZVEngineGetConvertOctals(ZVExecContext &ctxt, bool &r_value);
void ZVEngineSetConvertOctals(ZVExecContext &ctxt, bool value);
void ZVEngineGetWholeMatches(ZVExecContext &ctxt, bool &r_value);
void ZVEngineSetWholeMatches(ZVExecContext &ctxt, bool value);
void ZVEngineGetUseSystemDate(ZVExecContext &ctxt, bool &r_value);
void ZVEngineSetUseSystemDate(ZVExecContext &ctxt, bool value);
void ZVEngineGetUseUnicode(ZVExecContext &ctxt, bool &r_value);
void ZVEngineSetUseUnicode(ZVExecContext &ctxt, bool value);
void ZVEngineGetItemDelimiter(ZVExecContext &ctxt, ZVStringRef &r_value);
void ZVEngineSetItemDelimiter(ZVExecContext &ctxt, ZVStringRef value);
void ZVEngineGetLineDelimiter(ZVExecContext &ctxt, ZVStringRef &r_value);
void ZVEngineSetLineDelimiter(ZVExecContext &ctxt, ZVStringRef value);
void ZVEngineGetColumnDelimiter(ZVExecContext &ctxt, ZVStringRef &r_value);
void ZVEngineSetColumnDelimiter(ZVExecContext &ctxt, ZVStringRef value);
void ZVEngineGetRowDelimiter(ZVExecContext &ctxt, ZVStringRef &r_value);
void ZVEngineSetRowDelimiter(ZVExecContext &ctxt, ZVStringRef value);
struct ZVNumberFormatRecord
{
    uint16_t width;
    uint16_t maximum;
    uint16_t minimum;
};
void ZVEngineGetNumberFormat(ZVExecContext &ctxt, ZVNumberFormatRecord &r_format);
void ZVEngineSetNumberFormat(ZVExecContext &ctxt, const ZVNumberFormatRecord &format);
// The custom type "Engine.NumberFormat" (a ZVNumberFormatRecord): parse reads a format text
// ("0.######"), format writes the record back as one.
void ZVNumberFormatParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer);
void ZVNumberFormatFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text);
extern const ZVExecCustomTypeInfo ZVNumberFormatTypeInfo;
