// What the compile operations of statements, functions and operators share: a node's entry in
// the syntax trace is its operands, pushed or compiled in order, then the module method it runs
// or evaluates. A method named by text alone takes its arity from the operands the entry gives.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/types.h"
#include "script/syntax_services.h"
#include "script/syntax_trace.h"

class ZVExpression;
class ZVChunk;
class ZVStatement;
class ZVHandler;
class ZVHandlerlist;
struct ZVParameter;

// One operand of a traced node. An expression is compiled (none pushes nil); a chunk is compiled
// in its second form, as the container or object it names; the others push what parse fixed.
struct ZVCompileOperand
{
    enum Kind : uint8_t
    {
        kExpression,
        kContainer,
        kParameters,
        kNil,
        kEmpty,
        kBoolean,
        kInteger,
        kUnsigned,
        kEnum,
        kValue,
        kChunks,
    };
    Kind kind;
    union
    {
        ZVExpression *node;
        ZVParameter *parameters; // compiled one by one, then a list of them
        ZVChunk *chunks;         // the same for a chain of object chunks
        bool boolean;
        int32_t integer;
        uint32_t number;         // an unsigned value, or the count of a list
        ZVValueRef value;
    };
    const ZVExecEnumTypeInfo *type = nullptr;

    ZVCompileOperand(ZVExpression *p_node) : kind(kExpression), node(p_node) {}
    ZVCompileOperand(ZVChunk *p_chunk);
    ZVCompileOperand(Kind p_kind) : kind(p_kind), number(0) {}
};

ZVCompileOperand ZVCompileBoolean(bool value);
ZVCompileOperand ZVCompileInteger(int32_t value);
ZVCompileOperand ZVCompileUnsigned(uint32_t value);
// A value fixed at parse time; none pushes the empty value.
ZVCompileOperand ZVCompileValue(ZVValueRef value);
ZVCompileOperand ZVCompileEnum(const ZVExecEnumTypeInfo *type, int32_t value);
// An expression compiled in its second form (as a container); none pushes nil.
ZVCompileOperand ZVCompileContainer(ZVExpression *node);
// A chain of parameters, each compiled, followed by a list of them; pushes no value itself.
ZVCompileOperand ZVCompileParameters(ZVParameter *first);
// The chunks of a statement's object list, each in its second form, followed by a list of them.
ZVCompileOperand ZVCompileChunks(ZVChunk *first);

// Traces the operands in order, at most limit of them; answers how many values they pushed.
uint32_t ZVCompileOperands(ZVSyntaxTrace &trace, std::initializer_list<ZVCompileOperand> operands,
                           uint32_t limit = UINT32_MAX);

// A statement's entry: its position, the operands, then each method run with the values the
// operands pushed (a descriptor keeps its own arity).
void ZVStatementCompileWith(ZVSyntaxTrace &trace, const ZVStatement &statement, const ZVExecMethodInfo &method,
                            std::initializer_list<ZVCompileOperand> operands);
void ZVStatementCompileWith(ZVSyntaxTrace &trace, const ZVStatement &statement, const char *method,
                            std::initializer_list<ZVCompileOperand> operands);
void ZVStatementCompileWithMethods(ZVSyntaxTrace &trace, const ZVStatement &statement,
                                   std::initializer_list<const char *> methods,
                                   std::initializer_list<ZVCompileOperand> operands);

// A statement's entry built step by step: the position, then operands traced by the caller
// (ZVCompileOperands, ZVCompileNodeList), then the method run with the values they pushed.
void ZVStatementCompileBegin(ZVSyntaxTrace &trace, const ZVStatement &statement);
void ZVStatementCompileEnd(ZVSyntaxTrace &trace, const char *method, uint32_t pushed);
// Compiles each of count nodes, then a list of them; answers count.
uint32_t ZVCompileNodeList(ZVSyntaxTrace &trace, ZVExpression *const *nodes, uint32_t count);

// An expression's entry at the node's position: the first arity - 1 operands, then the method.
void ZVExpressionCompileWithArgs(ZVSyntaxTrace &trace, const ZVExpression &node, const ZVExecMethodInfo &method,
                                 std::initializer_list<ZVCompileOperand> operands);
// The same with the method named by text; its arity counts the values pushed and the result.
void ZVExpressionCompileWithArgs(ZVSyntaxTrace &trace, const ZVExpression &node, const char *method,
                                 std::initializer_list<ZVCompileOperand> operands);
// An expression that the trace does not describe: "eval unimplemented" in an entry of its own.
void ZVExpressionCompileUnimplemented(ZVSyntaxTrace &trace, const ZVExpression &node);
// A binary operator: the left operand (the empty value when there is none), the right one and
// the method; a unary one traces its operand alone.
void ZVExpressionCompileBinary(ZVSyntaxTrace &trace, const ZVExpression &node, const ZVExecMethodInfo &method);
void ZVExpressionCompileUnary(ZVSyntaxTrace &trace, const ZVExpression &node, const ZVExecMethodInfo &method);

// A whole parsed script: its globals, constants and locals, then every handler kind by kind.
void ZVHandlerlistCompile(ZVHandlerlist *list, ZVSyntaxTrace &trace);
// One handler: its kind and name, its parameters and its statements.
void ZVHandlerCompile(ZVHandler *handler, ZVSyntaxTrace &trace);
// A statement list, first to last.
void ZVStatementListCompile(ZVStatement *first, ZVSyntaxTrace &trace);
