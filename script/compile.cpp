// The shared steps of the compile operations: operands in order, then the method a statement
// runs or an expression evaluates, and the walk of a parsed script through its handlers. See
// compile.h.
#include "script/compile.h"

#include "foundation/foundation.h"
#include "script/chunk.h"
#include "script/expression.h"
#include "script/handler.h"
#include "script/handler_list.h"
#include "script/parameter.h"
#include "script/statement.h"
#include "script/syntax_services.h"
#include "script/syntax_trace.h"
#include "script/variable.h"

// Writes parsed script nodes to a syntax trace as a series of push, method and begin/end calls.
// Callers describe a node's operands as tagged values. ZVCompileOperands traces these in order and
// returns the number of values pushed, from which the overloads that take a method name derive the
// arity. Statement and expression entries wrap this in a begin/end pair that must stay matched,
// with operands traced before their method. ZVHandlerlistCompile drives the whole walk:
// declarations, then handlers, then each handler's statements. The chunk constructor sits here
// because converting to the ZVExpression base needs the full ZVChunk class.
ZVCompileOperand::ZVCompileOperand(ZVChunk *p_chunk) : kind(kContainer), node(p_chunk) {}

// The kind and the union member must be set as a pair, because ZVCompileOperands picks the member
// to read from the kind alone.
ZVCompileOperand ZVCompileBoolean(bool value)
{
    ZVCompileOperand operand(ZVCompileOperand::kBoolean);
    operand.boolean = value;
    return operand;
}

ZVCompileOperand ZVCompileInteger(int32_t value)
{
    ZVCompileOperand operand(ZVCompileOperand::kInteger);
    operand.integer = value;
    return operand;
}

ZVCompileOperand ZVCompileUnsigned(uint32_t value)
{
    ZVCompileOperand operand(ZVCompileOperand::kUnsigned);
    operand.number = value;
    return operand;
}

// The reference is stored without being retained, so the value must stay alive until the operand
// has been traced.
ZVCompileOperand ZVCompileValue(ZVValueRef value)
{
    ZVCompileOperand operand(ZVCompileOperand::kValue);
    operand.value = value;
    return operand;
}

// An enum needs two fields at once, the number and its type, which is why type lies outside the
// operand's union.
ZVCompileOperand ZVCompileEnum(const ZVExecEnumTypeInfo *type, int32_t value)
{
    ZVCompileOperand operand(ZVCompileOperand::kEnum);
    operand.integer = value;
    operand.type = type;
    return operand;
}

// A plain ZVExpression pointer converts implicitly to kExpression and is traced through compile;
// going through this function selects compile_out instead.
ZVCompileOperand ZVCompileContainer(ZVExpression *node)
{
    ZVCompileOperand operand(ZVCompileOperand::kContainer);
    operand.node = node;
    return operand;
}

ZVCompileOperand ZVCompileParameters(ZVParameter *first)
{
    ZVCompileOperand operand(ZVCompileOperand::kParameters);
    operand.parameters = first;
    return operand;
}

ZVCompileOperand ZVCompileChunks(ZVChunk *first)
{
    ZVCompileOperand operand(ZVCompileOperand::kChunks);
    operand.chunks = first;
    return operand;
}

uint32_t ZVCompileOperands(ZVSyntaxTrace &trace, std::initializer_list<ZVCompileOperand> operands, uint32_t limit)
{
    uint32_t pushed = 0;
    for (const ZVCompileOperand &operand : operands)
    {
        // The limit counts operands, not pushed values, so a whole parameter chain uses up one.
        // The test comes before the decrement takes effect: a limit of 0 traces nothing, and 2
        // traces two operands.
        if (limit-- == 0)
            break;
        switch (operand.kind)
        {
        case ZVCompileOperand::kExpression:
        case ZVCompileOperand::kContainer:
            // A missing node still pushes something, so the operands after it keep their positions
            // and the count stays right.
            if (operand.node == nullptr)
                ZVTracePushNil(trace);
            else if (operand.kind == ZVCompileOperand::kExpression)
                operand.node->compile(trace);
            else
                operand.node->compile_out(trace);
            break;
        case ZVCompileOperand::kParameters:
        {
            uint32_t count = 0;
            for (ZVParameter *parameter = operand.parameters; parameter != nullptr; parameter = parameter->next, count++)
                ZVParameterCompile(parameter, trace);
            // The list push is left out of the count, and continue skips the shared increment
            // below. Three parameters and a boolean give 3 + 1 = 4, though five pushes are made.
            // An empty chain still pushes a list of 0 and adds nothing.
            ZVTracePushList(trace, count);
            pushed += count;
            continue;
        }
        case ZVCompileOperand::kNil:
            ZVTracePushNil(trace);
            break;
        case ZVCompileOperand::kEmpty:
            ZVTracePushValue(trace, reinterpret_cast<ZVValueRef>(ZVEmptyString));
            break;
        case ZVCompileOperand::kBoolean:
            ZVTracePushBoolean(trace, operand.boolean);
            break;
        case ZVCompileOperand::kInteger:
            ZVTracePushInteger(trace, operand.integer);
            break;
        case ZVCompileOperand::kUnsigned:
            ZVTracePushUnsigned(trace, operand.number);
            break;
        case ZVCompileOperand::kEnum:
            ZVTracePushEnum(trace, operand.type, operand.integer);
            break;
        case ZVCompileOperand::kValue:
            ZVTracePushValue(trace, operand.value != nullptr ? operand.value : reinterpret_cast<ZVValueRef>(ZVEmptyString));
            break;
        case ZVCompileOperand::kChunks:
        {
            uint32_t count = 0;
            for (ZVChunk *chunk = operand.chunks; chunk != nullptr; chunk = ZVChunkGetNext(chunk), count++)
                chunk->compile_out(trace);
            // Counted as for parameters: two chunks add 2, and the list that groups them adds
            // nothing.
            ZVTracePushList(trace, count);
            pushed += count;
            continue;
        }
        }
        pushed += 1;
    }
    return pushed;
}

// The count from ZVCompileOperands is dropped here, so the caller must pass operands that agree
// with the descriptor's arity.
void ZVStatementCompileWith(ZVSyntaxTrace &trace, const ZVStatement &statement, const ZVExecMethodInfo &method,
                            std::initializer_list<ZVCompileOperand> operands)
{
    ZVTraceBeginStatement(trace, statement.line, statement.column);
    ZVCompileOperands(trace, operands);
    ZVTraceExecMethod(trace, method);
    ZVTraceEndStatement(trace);
}

// The operands are traced once and every method is given the same arity. With two operands and two
// methods, the trace holds two pushes followed by two methods of arity 2.
void ZVStatementCompileWithMethods(ZVSyntaxTrace &trace, const ZVStatement &statement,
                                   std::initializer_list<const char *> methods,
                                   std::initializer_list<ZVCompileOperand> operands)
{
    ZVTraceBeginStatement(trace, statement.line, statement.column);
    uint32_t pushed = ZVCompileOperands(trace, operands);
    for (const char *name : methods)
        ZVTraceExecMethod(trace, ZVExecMethodInfo{name, int32_t(pushed)});
    ZVTraceEndStatement(trace);
}

void ZVStatementCompileWith(ZVSyntaxTrace &trace, const ZVStatement &statement, const char *method,
                            std::initializer_list<ZVCompileOperand> operands)
{
    ZVStatementCompileWithMethods(trace, statement, {method}, operands);
}

void ZVStatementCompileBegin(ZVSyntaxTrace &trace, const ZVStatement &statement)
{
    ZVTraceBeginStatement(trace, statement.line, statement.column);
}

// The caller must add up the counts returned since ZVStatementCompileBegin and pass the sum, as it
// becomes the method's arity unchecked.
void ZVStatementCompileEnd(ZVSyntaxTrace &trace, const char *method, uint32_t pushed)
{
    ZVTraceExecMethod(trace, ZVExecMethodInfo{method, int32_t(pushed)});
    ZVTraceEndStatement(trace);
}

// Each node goes through ZVCompileOperands so that a null one pushes nil. The list therefore has
// exactly count elements even when some nodes are missing.
uint32_t ZVCompileNodeList(ZVSyntaxTrace &trace, ZVExpression *const *nodes, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        ZVCompileOperands(trace, {nodes[i]});
    ZVTracePushList(trace, count);
    return count;
}

void ZVExpressionCompileWithArgs(ZVSyntaxTrace &trace, const ZVExpression &node, const ZVExecMethodInfo &method,
                                 std::initializer_list<ZVCompileOperand> operands)
{
    ZVTraceBeginExpression(trace, node.line, node.column);
    // The arity includes the result, so arity 3 traces at most two operands and ignores the rest.
    // The guard matters for arity 0: 0 - 1 cast to unsigned would be UINT32_MAX, which means no
    // limit.
    ZVCompileOperands(trace, operands, method.arity > 0 ? uint32_t(method.arity - 1) : 0);
    ZVTraceEvalMethod(trace, method);
    ZVTraceEndExpression(trace);
}

void ZVExpressionCompileWithArgs(ZVSyntaxTrace &trace, const ZVExpression &node, const char *method,
                                 std::initializer_list<ZVCompileOperand> operands)
{
    ZVTraceBeginExpression(trace, node.line, node.column);
    uint32_t pushed = ZVCompileOperands(trace, operands);
    // The extra 1 stands for the result, which statement methods don't count: two pushed operands
    // give arity 3 here but 2 in a statement.
    ZVTraceEvalMethod(trace, ZVExecMethodInfo{method, int32_t(pushed + 1)});
    ZVTraceEndExpression(trace);
}

// The node's operands are not visited, so nothing beneath it appears in the trace.
void ZVExpressionCompileUnimplemented(ZVSyntaxTrace &trace, const ZVExpression &node)
{
    ZVTraceBeginExpression(trace, node.line, node.column);
    ZVTraceEvalUnimplemented(trace);
    ZVTraceEndExpression(trace);
}

void ZVExpressionCompileBinary(ZVSyntaxTrace &trace, const ZVExpression &node, const ZVExecMethodInfo &method)
{
    // A missing left operand pushes the empty value, while a missing right one pushes nil.
    ZVExpressionCompileWithArgs(trace, node, method,
                                {node.left != nullptr ? ZVCompileOperand(node.left) : ZVCompileOperand::kEmpty, node.right});
}

void ZVExpressionCompileUnary(ZVSyntaxTrace &trace, const ZVExpression &node, const ZVExecMethodInfo &method)
{
    // The operand may hang on either side of the node; right wins when both are set, and nil is
    // pushed when neither is.
    ZVExpressionCompileWithArgs(trace, node, method, {node.right != nullptr ? node.right : node.left});
}

// ---- Handlers ------------------------------------------------------------------------------------

void ZVStatementListCompile(ZVStatement *first, ZVSyntaxTrace &trace)
{
    for (ZVStatement *statement = first; statement != nullptr; statement = statement->next)
        statement->compile(trace);
}

void ZVHandlerCompile(ZVHandler *handler, ZVSyntaxTrace &trace)
{
    // The trace's kind numbers: message 1 (private 5), function 6 (private 7), set prop 8,
    // get prop 9, before 2, after 3.
    uint32_t kind = 0;
    // The private flag changes the number for messages and functions only; the other kinds ignore
    // it.
    switch (handler->kind)
    {
    case kZVHandlerKindMessage:
        kind = handler->is_private ? 5 : 1;
        break;
    case kZVHandlerKindFunction:
        kind = handler->is_private ? 7 : 6;
        break;
    case kZVHandlerKindSetProp:
        kind = 8;
        break;
    case kZVHandlerKindGetProp:
        kind = 9;
        break;
    case kZVHandlerKindBefore:
        kind = 2;
        break;
    case kZVHandlerKindAfter:
        kind = 3;
        break;
    }
    ZVTraceBeginHandler(trace, kind, handler->name);
    // Parameters are traced in declaration order, ahead of the statements. The flag test reduces
    // the bit to a plain true or false.
    for (uint16_t i = 0; i < handler->parameter_count; i++)
        ZVTraceParameter(trace, handler->parameters[i].name,
                         (handler->parameters[i].flags & kZVHandlerParameterByReference) != 0);
    ZVStatementListCompile(handler->statements, trace);
    ZVTraceEndHandler(trace);
}

void ZVHandlerlistCompile(ZVHandlerlist *list, ZVSyntaxTrace &trace)
{
    ZVTraceBeginHandlerList(trace);
    for (uint16_t i = 0; i < list->global_count; i++)
        ZVTraceGlobalVariable(trace, list->globals[i]->name);
    // A constant is a name with its value, as a local with an initial value is.
    for (uint16_t i = 0; i < list->constant_count; i++)
        ZVTraceLocalVariable(trace, list->constants[i].name, list->constants[i].value);
    for (uint16_t i = 0; i < list->local_count; i++)
        ZVTraceLocalVariable(trace, list->locals[i].variable->name, list->locals[i].initial);
    // The outer loop takes one array per handler kind, so handlers are traced grouped by kind, and
    // in array order within each group.
    for (const ZVHandlerArray &kind : list->handlers)
        for (uint32_t i = 0; i < kind.count; i++)
            ZVHandlerCompile(kind.handlers[i], trace);
    ZVTraceEndHandlerList(trace);
}
