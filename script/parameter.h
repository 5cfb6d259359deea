// Actual parameters of handler calls and messages: a chain of ZVParameter records. At parse time a
// record holds its operand's expression and where it starts; when the call runs the handler call
// fills it with the evaluated value, with a container (a parameter passed by reference) or with a
// variable, and the callee reads it whatever the form. Code that sends messages with arguments
// builds chains of stored values. Also a small growable array of doubles.
#pragma once

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/exec_value.h"
#include "script/scanner.h"

class ZVExpression;
struct ZVVariable;
struct ZVContainer;
struct ZVSyntaxTrace;

struct ZVParameter
{
    uint16_t line = 0;
    uint16_t column = 0;
    ZVExpression *expression = nullptr; // owned; none for a parameter made at run time
    ZVParameter *next = nullptr;        // the owner of the chain deletes the records one by one
    ZVVariable *variable = nullptr;     // not owned
    ZVContainer *container = nullptr;   // owned
    ZVExecValue value = {};             // owned
};

// A new record (ZVMemoryNew) with nothing in it; ZVParameterDelete destroys and frees one record,
// ZVParameterDeleteChain the whole chain.
bool ZVParameterCreate(ZVParameter *&r_parameter);
void ZVParameterDelete(ZVParameter *parameter);
void ZVParameterDeleteChain(ZVParameter *first);

// Records the start of the operand and parses it; 265 at that start on failure.
ZVParseStatus ZVParameterParse(ZVParameter *parameter, ZVScriptPoint &sp);
void ZVParameterDestroy(ZVParameter *parameter);
// Drops what the last call stored; the expression stays for the next call.
void ZVParameterClear(ZVParameter *parameter);
// Trace the parameter between a begin and an end entry at its own position.
void ZVParameterCompile(ZVParameter *parameter, ZVSyntaxTrace &trace);
void ZVParameterCompileAsContainer(ZVParameter *parameter, ZVSyntaxTrace &trace);

// Storing; each frees the previous value first.
void ZVParameterSetValueRef(ZVParameter *parameter, ZVValueRef value);
void ZVParameterSetValue(ZVParameter *parameter, ZVValueRef value);
// Takes over the execution value (the caller's record is left empty).
void ZVParameterSetExecValue(ZVParameter *parameter, ZVExecValue &x_value);
bool ZVParameterSetExecValueCopy(ZVParameter *parameter, const ZVExecValue &value);
void ZVParameterSetNumber(ZVParameter *parameter, double number);
void ZVParameterSetVariable(ZVParameter *parameter, ZVVariable *variable);
// Takes over the container.
void ZVParameterSetContainer(ZVParameter *parameter, ZVContainer *container);
inline ZVVariable *ZVParameterGetVariable(ZVParameter *parameter) { return parameter->variable; }
inline ZVContainer *ZVParameterGetContainer(ZVParameter *parameter) { return parameter->container; }

// Reading.
bool ZVParameterEval(ZVParameter *parameter, ZVExecContext &ctxt, ZVValueRef &r_value);
bool ZVParameterEvalExecValue(ZVParameter *parameter, ZVExecContext &ctxt, ZVExecValue &r_value);
bool ZVParameterEvalContainer(ZVParameter *parameter, ZVExecContext &ctxt, ZVContainer *&r_container);
ZVVariable *ZVParameterGetExpressionVariable(ZVParameter *parameter, ZVExecContext &ctxt);
// The bound form: the variable, else the container, else the stored value, else empty.
bool ZVParameterCopyValue(ZVParameter *parameter, ZVExecContext &ctxt, ZVValueRef &r_value);
bool ZVParameterCopyExecValue(ZVParameter *parameter, ZVExecContext &ctxt, ZVExecValue &r_value);
// Turns the stored value into its value form in place and answers it (borrowed).
ZVValueRef ZVParameterMakeValue(ZVParameter *parameter);

struct ZVDoubleArray
{
    double *elements = nullptr; // owned
    uint32_t count = 0;
};

bool ZVDoubleArrayAppend(ZVDoubleArray &array, double value);
void ZVDoubleArrayFree(ZVDoubleArray &array);
