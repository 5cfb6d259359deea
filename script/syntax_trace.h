// The syntax trace: the target of the compile operations of handler lists, handlers,
// statements and expressions. Each recording operation writes one indented line describing the
// parsed syntax (handlers, variables, pushed values, the module method a statement executes or
// an expression evaluates, with the numbers of its operands) into a text kept by the trace.
#pragma once

#include <cstdint>

#include "foundation/types.h"

struct ZVExecMethodInfo;
struct ZVExecEnumTypeInfo;

struct ZVSyntaxTraceFrame
{
    uint32_t first;       // the two position words given at the start
    uint32_t second;
    uint32_t value_count; // the value count when the frame began
};

struct ZVSyntaxTrace
{
    uint32_t next_value;  // number of the next pushed value; 0 at the start of each handler
    uint32_t *values;     // numbers of pushed values, in push order
    uint32_t value_capacity;
    uint32_t value_count;
    ZVSyntaxTraceFrame *frames;
    uint32_t frame_capacity;
    uint32_t frame_count;
    ZVStringRef text;     // mutable, owned: the listing
};

// The indentation of the next line, in spaces (at most 32 are printed). Engine-wide.
extern int ZVSyntaxTraceIndent;

bool ZVSyntaxTraceCreate(ZVSyntaxTrace *&r_trace);
void ZVSyntaxTraceDestroy(ZVSyntaxTrace *trace);
bool ZVSyntaxTraceCopyText(ZVSyntaxTrace *trace, ZVStringRef &r_text);

// Handler kinds as the handler's compile operation passes them: 0 none, 1 "on", 2 "before",
// 3 "after", 4 "command", 5 "private command", 6 "function", 7 "private function",
// 8 "set prop", 9 "get prop".
void ZVTraceBeginHandlerList(ZVSyntaxTrace &trace);
void ZVTraceEndHandlerList(ZVSyntaxTrace &trace);
void ZVTraceGlobalVariable(ZVSyntaxTrace &trace, ZVNameRef name);
// initial is none for a local without an initial value.
void ZVTraceLocalVariable(ZVSyntaxTrace &trace, ZVNameRef name, ZVValueRef initial);
void ZVTraceParameter(ZVSyntaxTrace &trace, ZVNameRef name, bool by_reference);
void ZVTraceBeginHandler(ZVSyntaxTrace &trace, uint32_t kind, ZVNameRef name);
void ZVTraceEndHandler(ZVSyntaxTrace &trace);

void ZVTraceBeginStatement(ZVSyntaxTrace &trace, uint16_t line, uint16_t column);
void ZVTraceEndStatement(ZVSyntaxTrace &trace);
void ZVTraceBeginExpression(ZVSyntaxTrace &trace, uint16_t line, uint16_t column);
void ZVTraceEndExpression(ZVSyntaxTrace &trace);

void ZVTracePushValue(ZVSyntaxTrace &trace, ZVValueRef value);
void ZVTracePushInteger(ZVSyntaxTrace &trace, int32_t value);
void ZVTracePushUnsigned(ZVSyntaxTrace &trace, uint32_t value);
void ZVTracePushDouble(ZVSyntaxTrace &trace, double value);
void ZVTracePushPoint(ZVSyntaxTrace &trace, int16_t x, int16_t y);
void ZVTracePushRectangle(ZVSyntaxTrace &trace, int16_t left, int16_t top, uint16_t width, uint16_t height);
void ZVTracePushEnum(ZVSyntaxTrace &trace, const ZVExecEnumTypeInfo *type, int32_t value);
void ZVTracePushNil(ZVSyntaxTrace &trace);
void ZVTracePushBoolean(ZVSyntaxTrace &trace, bool value);
// Lists the numbers of the last count values; pushes nothing.
void ZVTracePushList(ZVSyntaxTrace &trace, uint32_t count);

void ZVTraceExecUnimplemented(ZVSyntaxTrace &trace);
// The arguments are the first arity values of the statement's frame.
void ZVTraceExecMethod(ZVSyntaxTrace &trace, const ZVExecMethodInfo &method);
// The arguments are the values at the given positions within the statement's frame.
void ZVTraceExecMethodWithArguments(ZVSyntaxTrace &trace, const ZVExecMethodInfo &method,
                                    const uint32_t *positions, uint32_t count);
void ZVTraceEvalUnimplemented(ZVSyntaxTrace &trace);
// The operands are the first arity - 1 values of the expression's frame.
void ZVTraceEvalMethod(ZVSyntaxTrace &trace, const ZVExecMethodInfo &method);
void ZVTraceReturn(ZVSyntaxTrace &trace);
