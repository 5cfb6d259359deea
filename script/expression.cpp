// The expression node base, literals, user function calls, the operator-precedence parser and the
// operators whose evaluation is their own (and, or, not, "&", the comma, grouping, minus, begins
// with, ends with, is, there is). The parser keeps a current node while it builds the tree: an
// operand is attached as the current node's right operand, and a binary operator climbs from the
// current node through the parent links to the place its precedence gives it.

#include "script/expression.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/value.h"
#include "platform/filesystem.h"
#include "system/process.h"
#include "script/compile.h"
#include "script/conversions.h"
#include "script/debugger.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/handler_call.h"
#include "script/module_services.h"
#include "script/parameter.h"
#include "script/syntax_services.h"
#include "script/syntax_trace.h"
#include "script/text_chunks.h"
#include "script/variable.h"
#include "script/module_host.h"

// ---- The base --------------------------------------------------------------------------------------

namespace
{
// The operands waiting to be deleted, linked through their parent field (which only the parser
// reads), and whether a deletion is emptying the list.
thread_local ZVExpression *t_doomed = nullptr;
thread_local bool t_deleting = false;

// Queues an operand for deletion and accepts null, so the destructor can pass both operands
// without testing them. The parent link is overwritten, so from here on a doomed node can no
// longer be climbed from. The last node queued is the first deleted.
void Doom(ZVExpression *node)
{
    if (node == nullptr)
        return;
    node->parent = t_doomed;
    t_doomed = node;
}
} // namespace

// A chain of operators is as deep as it is long: the outermost deletion deletes the operands one
// by one, so that deleting never recurses once per operator.
ZVExpression::~ZVExpression()
{
    // Derived destructors run before this one, so whatever else a node owns is already gone and
    // just its two operands are left to queue. For a long chain such as a + b + c + d, deleting
    // the top plus queues its left plus and d, and the loop below then meets the remaining
    // operators one at a time.
    Doom(left);
    Doom(right);
    // A destructor reached from the loop below returns after queueing its operands, and the loop
    // that called it picks them up. This keeps the stack depth constant however many operators are
    // linked.
    if (t_deleting)
        return;
    t_deleting = true;
    while (t_doomed != nullptr)
    {
        ZVExpression *node = t_doomed;
        // The list must advance before the delete: the node's own destructor pushes its operands
        // onto t_doomed, and the parent field read here dies with the node.
        t_doomed = node->parent;
        delete node;
    }
    t_deleting = false;
}

void ZVExpression::initpoint(const ZVScriptPoint &sp) { ZVScriptPointGetErrorPosition(sp, line, column); }

// Default for nodes that need no words beyond the one that made them: it records the position for
// error reports and consumes nothing. Normal tells the expression parser that a binary operator
// still needs its right operand; Complete would say that it already has all it needs.
ZVParseStatus ZVExpression::parse(ZVScriptPoint &sp, bool the)
{
    initpoint(sp);
    return kZVParseStatusNormal;
}

void ZVExpression::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    // A node without an evaluation of its own is a fault of the engine, but one node must not
    // end the process: the statement fails with an execution error instead.
    fprintf(stderr, "ERROR: eval method for expression not implemented properly\n");
    // The result is emptied before the error is thrown, so a caller that frees its record after
    // seeing the error finds nothing held in it.
    r_value = ZVExecValue{};
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorEvalNotImplemented);
}

void ZVExpression::compile(ZVSyntaxTrace &trace) { ZVExpressionCompileUnimplemented(trace, *this); }
void ZVExpression::compile_out(ZVSyntaxTrace &trace) { ZVExpressionCompileUnimplemented(trace, *this); }
bool ZVExpression::evalcontainer(ZVExecContext &ctxt, ZVContainer *&r_container) { return false; }
ZVVariable *ZVExpression::getvariable(ZVExecContext &ctxt) { return nullptr; }
ZVVariableReference *ZVExpression::getrootvariablereference() { return nullptr; }
// These defaults answer false to say that the node has no shortcut of this kind. It is not an
// error and nothing is thrown: ZVExpressionEvalNumericOperand, for one, goes on to the general
// evaluation after a false from evalnumber.
bool ZVExpression::evalnumber(ZVExecContext &, double &) { return false; }

bool ZVExpression::evalcondition(ZVExecContext &, bool &) { return false; }
bool ZVExpression::evalnativelength(ZVExecContext &, uint32_t &) { return false; }

bool ZVExpression::evalnativetext(ZVExecContext &, char_t *, uint32_t, uint32_t &) { return false; }

// Answers whether evaluation may go on, so true here means that the depth is tolerated. On false
// the error is already thrown and the status set, and the caller just has to unwind.
bool ZVExpressionFailTooDeep(ZVExecContext &ctxt)
{
    // While the debugger's handlers run the guard is down, as it is for their calls.
    if (!ZVDebugRecursionGuard)
        return true;
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorRecursionLimit);
    ctxt.status = kZVExecStatusError;
    return false;
}

// Evaluates an expression and delivers the result straight into the caller's plain variable or
// reference of the wanted tag. On false the caller owns nothing new. An expression that left an
// error may still have filled its record, which is why the record is freed on that path.
bool ZVExpressionEvalAs(ZVExpression *expression, ZVExecContext &ctxt, ZVExecValueTag tag, void *r_payload)
{
    if (!ZVExpressionCheckDepth(ctxt, expression))
        return false;
    ZVExecValue value = {};
    value.type = kZVExecValueTagNone;
    expression->eval(ctxt, value);
    if (ZVExecContextHasError(ctxt))
    {
        ZVExecValueFree(value);
        return false;
    }
    if (value.type == kZVExecValueTagNone)
    {
        // An expression that produced nothing counts as the null value. It is given a real
        // reference and tag 1, so the conversion below receives a held value instead of an empty
        // payload.
        if (value.valueref_value == nullptr)
            value.valueref_value = ZVValueRetain(ZVNull);
        value.type = kZVExecValueTagValueRef;
    }
    // The conversion consumes the source whether it succeeds or not, so the record is not freed
    // here. The context is asked again afterwards because a conversion can run code that leaves an
    // error there.
    return ZVExecValueConvert(ctxt, value.type, &value, tag, r_payload) && !ZVExecContextHasError(ctxt);
}

// Deletes the nodes from the last to the first and clears each slot. The array's own storage stays
// with the caller, and so does its count, which is passed by value: the argument parsers below
// reset theirs to 0 after each call.
void ZVExpressionDeleteArray(ZVExpression **nodes, uint32_t count)
{
    if (nodes == nullptr)
        return;
    while (count > 0)
    {
        count--;
        delete nodes[count];
        nodes[count] = nullptr;
    }
}

namespace
{

void SetValueResult(ZVExecValue &r_value, ZVValueRef value) { ZVExecValueSetValue(r_value, value); }

// Overwrites the record without freeing what it held, so the result record must be empty on entry.
// The same holds for the other evaluations here that assign a fresh record.
void SetBoolResult(ZVExecValue &r_value, bool value)
{
    r_value = ZVExecValue{};
    r_value.bool_value = value ? 1 : 0;
    r_value.type = kZVExecValueTagBool;
}

void AddParseError(ZVScriptPoint &sp, uint16_t code) { ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp); }


// An unquoted literal of the current word.
ZVExpression *WordLiteral(ZVScriptPoint &sp)
{
    // The literal's destructor releases its value, so the name is retained first and the reference
    // is handed to the constructor. When the allocation fails no literal exists to release it, and
    // the branch below has to.
    ZVNameRef name = ZVValueRetain(ZVScriptPointGetTokenName(sp));
    ZVExpression *literal = new (std::nothrow) ZVStringLiteral(reinterpret_cast<ZVValueRef>(name));
    if (literal == nullptr)
        ZVValueRelease(name);
    else
        literal->initpoint(sp);
    return literal;
}

} // namespace

// ---- Literals --------------------------------------------------------------------------------------

ZVStringLiteral::ZVStringLiteral(ZVValueRef p_value) : value(p_value) { plain_operand = 1; }
ZVStringLiteral::~ZVStringLiteral() { ZVValueRelease(value); }

void ZVStringLiteral::compile(ZVSyntaxTrace &trace) { ZVTracePushValue(trace, value); }
void ZVNumberLiteral::compile(ZVSyntaxTrace &trace) { ZVTracePushDouble(trace, number); }

void ZVConstantLiteral::compile(ZVSyntaxTrace &trace)
{
    // Makes the same choice as the constant's eval: the number when there is one, otherwise the
    // text. The two must agree, or a compiled script would see another value than an evaluated
    // one.
    if (number != kZVScriptConstantNoNumber)
        ZVTracePushDouble(trace, number);
    else
        ZVTracePushValue(trace, reinterpret_cast<ZVValueRef>(text));
}

void ZVStringLiteral::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    SetValueResult(r_value, ZVValueRetain(value));
}

// Takes over the reference to the text and keeps the number beside it. Both are needed: 1.50 must
// read back as written when used as text, yet arithmetic should not parse it again at each
// evaluation.
ZVNumberLiteral::ZVNumberLiteral(ZVStringRef p_text, double p_number) : text(p_text), number(p_number)
{
    plain_operand = 3;
}
ZVNumberLiteral::~ZVNumberLiteral() { ZVValueRelease(text); }

void ZVNumberLiteral::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    // The hint says that the consumer wants a number; ZVMinusOperator sets it to 1 around its
    // operands. Without it the literal gives its source text, so 007 stays 007 when shown but is 7
    // in a subtraction.
    if (ctxt.numeric_hint == 1)
    {
        r_value = ZVExecValue{};
        r_value.double_value = number;
        r_value.type = kZVExecValueTagDouble;
        return;
    }
    r_value = ZVExecValue{};
    r_value.stringref_value = ZVValueRetain(text);
    r_value.type = kZVExecValueTagStringRef;
}

bool ZVNumberLiteral::evalnumber(ZVExecContext &ctxt, double &r_number)
{
    // Follows the same condition as eval, so the shortcut and the full evaluation cannot disagree
    // about which form the literal takes.
    if (ctxt.numeric_hint != 1)
        return false;
    r_number = number;
    return true;
}

ZVConstantLiteral::ZVConstantLiteral(ZVStringRef p_text, double p_number) : text(p_text), number(p_number)
{
    plain_operand = 4;
}
ZVConstantLiteral::~ZVConstantLiteral() { ZVValueRelease(text); }

// A constant with a number gives it where a number is wanted and its text elsewhere, so that pi
// reads as all of its digits in text and as a double in arithmetic.
void ZVConstantLiteral::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    r_value = ZVExecValue{};
    // A constant with a number is that number wherever it stands ("put pi" formats it).
    if (number != kZVScriptConstantNoNumber)
    {
        // Unlike ZVNumberLiteral this does not look at the numeric hint, so a constant that has a
        // number gives a double in text contexts too.
        r_value.double_value = number;
        r_value.type = kZVExecValueTagDouble;
        return;
    }
    r_value.stringref_value = ZVValueRetain(text);
    r_value.type = kZVExecValueTagStringRef;
}

ZVParseStatus ZVScriptPointParseConstant(ZVScriptPoint &sp, ZVExpression *&r_literal)
{
    // A quoted word is text even when it spells a constant's name. NoMatch leaves r_literal unset,
    // so callers may read it just after Normal.
    if (sp.last_token_type == kZVCharClassQuote)
        return kZVParseStatusNoMatch;
    // Names are looked up from the nearest scope outwards: the handler's constants, then those of
    // the handler list, then the built-in table. A constant declared in the script therefore hides
    // a built-in one of the same name. Outside a handler the built-in table alone is asked.
    if (sp.handler != nullptr)
    {
        ZVNameRef name = ZVScriptPointGetTokenName(sp);
        if (ZVHandlerFindConstant(sp.handler, name, r_literal) == kZVParseStatusNormal)
        {
            r_literal->initpoint(sp);
            return kZVParseStatusNormal;
        }
        if (sp.handlers != nullptr && ZVHandlerlistFindConstant(sp.handlers, name, r_literal) == kZVParseStatusNormal)
        {
            r_literal->initpoint(sp);
            return kZVParseStatusNormal;
        }
    }
    const ZVScriptConstant *constant;
    if (ZVScriptPointLookupConstant(sp, constant) != kZVParseStatusNormal)
        return kZVParseStatusNoMatch;
    ZVStringRef text;
    double number = constant->number;
    bool made;
    if (strcmp(constant->name(), "null") == 0)
    {
        // This text is a single character of code zero. It has to be built from a counted
        // character array, since a C string would end at that character and give no characters.
        // Dropping the number makes the literal evaluate as text.
        unichar_t zero = 0;
        made = ZVStringCreateWithChars(&zero, 1, text);
        number = kZVScriptConstantNoNumber;
    }
    else if (strcmp(constant->name(), "empty") == 0)
    {
        text = ZVValueRetain(ZVEmptyString);
        made = true;
        number = kZVScriptConstantNoNumber;
    }
    else
        made = ZVStringCreateWithCString(constant->text(), text);
    if (!made)
        return kZVParseStatusError;
    // On success the literal owns the text; the failure branch releases it because no destructor
    // will.
    ZVConstantLiteral *literal = new (std::nothrow) ZVConstantLiteral(text, number);
    if (literal == nullptr)
    {
        ZVValueRelease(text);
        return kZVParseStatusError;
    }
    literal->initpoint(sp);
    r_literal = literal;
    return kZVParseStatusNormal;
}

// ---- Argument lists ----------------------------------------------------------------------------------

ZVParseStatus ZVFunctionParseArgumentList(ZVScriptPoint &sp, ZVExpression **r_arguments, uint32_t &r_count)
{
    // Reads a whole parenthesised list, both parentheses included. The caller supplies room for
    // kZVFunctionMaximumArguments nodes and owns the first r_count of them on success. On failure
    // the nodes read so far are deleted and r_count is 0, so the caller has nothing to clean up.
    r_count = 0;
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassLeftParenthesis)
    {
        AddParseError(sp, 124);
        return kZVParseStatusError;
    }
    // A script point is a copyable reading position, so looking ahead means copying it, reading a
    // token and copying it back. Here one token decides whether the list is empty, as in f().
    ZVScriptPoint saved = sp;
    if (ZVScriptPointNext(sp, type) == kZVParseStatusNormal && type == kZVCharClassRightParenthesis)
        return kZVParseStatusNormal;
    sp = saved;
    for (;;)
    {
        ZVExpression *argument = nullptr;
        // Passing false for items makes a bare comma end the argument instead of joining two
        // operands. Inside a nested group commas join again, so f((a,b),c) has two arguments.
        if (ZVScriptPointParseExpression(sp, false, false, argument) != kZVParseStatusNormal)
        {
            // A failed parse may still hand back the part of the tree it had built, and that part
            // belongs to the caller. Deleting it is also right when it is null.
            delete argument;
            AddParseError(sp, 122);
            ZVExpressionDeleteArray(r_arguments, r_count);
            r_count = 0;
            return kZVParseStatusError;
        }
        r_arguments[r_count++] = argument;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusNormal && type == kZVCharClassRightParenthesis)
            return kZVParseStatusNormal;
        uint16_t code = 0;
        // The closing parenthesis was tested first, so a list of exactly the maximum length
        // passes. If anything else follows the last permitted argument the list stops here, before
        // another round could write past the caller's array.
        if (r_count == kZVFunctionMaximumArguments || status != kZVParseStatusNormal)
            code = 125;
        else if (type != kZVCharClassComma)
            code = 126;
        if (code != 0)
        {
            AddParseError(sp, code);
            ZVExpressionDeleteArray(r_arguments, r_count);
            r_count = 0;
            return kZVParseStatusError;
        }
    }
}

// Accepts the two ways of writing a call. After "the", a function that can do with one argument
// takes it through "of", and one with minimum 0 and maximum 1 may omit it. All other cases need a
// parenthesised list whose length is then checked against the limits.
ZVParseStatus ZVFunctionParseArguments(ZVScriptPoint &sp, bool the, uint32_t minimum, uint32_t maximum,
                                       ZVExpression **r_arguments, uint32_t &r_count)
{
    r_count = 0;
    if (the && minimum == 1 && (maximum == 1 || maximum == 2))
    {
        if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassOf, 8) != kZVParseStatusNormal)
        {
            AddParseError(sp, 123);
            return kZVParseStatusError;
        }
        ZVExpression *argument = nullptr;
        // With single_factor set, "the f of 2 + 3" takes 2 as the argument and leaves "+ 3" to the
        // surrounding expression.
        if (ZVScriptPointParseExpression(sp, true, false, argument) != kZVParseStatusNormal)
        {
            delete argument;
            AddParseError(sp, 122);
            return kZVParseStatusError;
        }
        r_arguments[0] = argument;
        r_count = 1;
        return kZVParseStatusNormal;
    }
    if (the && minimum == 0 && maximum == 1)
    {
        // Without "of" the call simply has no argument, which minimum 0 allows. With it the
        // argument is a full expression, unlike the single factor read above.
        if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassOf, 8) != kZVParseStatusNormal)
            return kZVParseStatusNormal;
        ZVExpression *argument = nullptr;
        if (ZVScriptPointParseExpression(sp, false, false, argument) != kZVParseStatusNormal)
        {
            delete argument;
            AddParseError(sp, 122);
            return kZVParseStatusError;
        }
        r_arguments[0] = argument;
        r_count = 1;
        return kZVParseStatusNormal;
    }
    if (ZVFunctionParseArgumentList(sp, r_arguments, r_count) != kZVParseStatusNormal)
        return kZVParseStatusError;
    // The list itself was well formed and just has the wrong length: with limits 1 and 2, f() and
    // f(a,b,c) both end here. No parse error is added at this point, so the report comes from the
    // caller.
    if (r_count < minimum || r_count > maximum)
    {
        ZVExpressionDeleteArray(r_arguments, r_count);
        r_count = 0;
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// ---- User function calls -------------------------------------------------------------------------

ZVHandlerCallExpression::~ZVHandlerCallExpression()
{
    ZVValueRelease(name);
    ZVParameterDeleteChain(parameters);
}

// Reads the call's name and parameters. The current token must be the name, unless the caller has
// already set the name field, as ExpressionParser::ParseName does when it hands over its own
// reference. After a failure the node can be deleted as it is, whatever part of the chain it
// holds.
ZVParseStatus ZVHandlerCallExpression::parse(ZVScriptPoint &sp, bool the)
{
    initpoint(sp);
    object = sp.object;
    if (name == nullptr)
        name = ZVValueRetain(ZVScriptPointGetTokenName(sp));
    ZVCharClass type;
    ZVScriptPoint saved = sp;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    if (status != kZVParseStatusNormal || type != kZVCharClassLeftParenthesis)
    {
        // After "the" a function may be named without parentheses.
        if (the)
        {
            // The token just read is not part of the call, so it is given back for the surrounding
            // expression.
            sp = saved;
            return kZVParseStatusNormal;
        }
        AddParseError(sp, 124);
        AddParseError(sp, 143);
        return kZVParseStatusError;
    }
    saved = sp;
    if (ZVScriptPointNext(sp, type) == kZVParseStatusNormal && type == kZVCharClassRightParenthesis)
        return kZVParseStatusNormal;
    sp = saved;
    // The tail points at the link to fill next, first the node's own field and then the next field
    // of the last parameter. Appending needs no special case for the first one and keeps the
    // written order.
    ZVParameter **tail = &parameters;
    for (;;)
    {
        ZVParameter *parameter;
        if (!ZVParameterCreate(parameter))
            return kZVParseStatusError;
        *tail = parameter;
        // The parameter is linked before it is parsed, so if its text turns out wrong the node's
        // destructor still frees it with the rest of the chain.
        tail = &parameter->next;
        // A "," directly followed by ")" (or by another ",") leaves an empty parameter.
        saved = sp;
        // Looks at one token and gives it back, since the code after it expects to read the
        // separator itself. Thus f(a,,b) makes three parameters with the middle one left unparsed,
        // and f(a,) makes two.
        status = ZVScriptPointNext(sp, type);
        bool empty = status == kZVParseStatusNormal &&
                     (type == kZVCharClassRightParenthesis || type == kZVCharClassComma);
        sp = saved;
        if (!empty && ZVParameterParse(parameter, sp) != kZVParseStatusNormal)
        {
            AddParseError(sp, 122);
            AddParseError(sp, 143);
            return kZVParseStatusError;
        }
        status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusNormal && type == kZVCharClassRightParenthesis)
            return kZVParseStatusNormal;
        if (status != kZVParseStatusNormal || type != kZVCharClassComma)
        {
            // Code 125 means that no token could be read where a separator was due, and 126 that
            // some other token stood there. The second code, 143, is added to each failure of a
            // parameter list in this function.
            AddParseError(sp, status != kZVParseStatusNormal ? 125 : 126);
            AddParseError(sp, 143);
            return kZVParseStatusError;
        }
    }
}

void ZVHandlerCallExpression::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    ZVExecCallFunction(ctxt, *this, r_value);
}

// ---- Operators of the core ---------------------------------------------------------------------------

namespace
{

// Both operands as strings; false after the operand's code was added.
bool EvalTwoStrings(ZVExecContext &ctxt, ZVExpression *left, ZVExpression *right, int32_t left_code,
                    int32_t right_code, ZVStringRef &r_left, ZVStringRef &r_right)
{
    // On true both strings belong to the caller. On false neither does: the left one is released
    // when the right operand fails, and r_left must not be used after that. The left operand is
    // evaluated first, so its side effects and its error come first.
    if (!ZVExecContextEvalExpr(ctxt, left, left_code, r_left))
        return false;
    if (!ZVExecContextEvalExpr(ctxt, right, right_code, r_right))
    {
        ZVValueRelease(r_left);
        return false;
    }
    return true;
}

// Builds the text a, between, b in a new string and leaves a and b untouched and still owned by
// the caller. A null between adds nothing. Growing a mutable copy and freezing it at the end keeps
// operands that may be shared from changing.
bool JoinStrings(ZVStringRef a, const char *between, ZVStringRef b, ZVStringRef &r_joined)
{
    ZVStringRef joined;
    if (!ZVStringMutableCopy(a, joined))
        return false;
    bool ok = (between == nullptr || ZVStringAppendNativeChars(joined, reinterpret_cast<const char_t *>(between),
                                                               uint32_t(strlen(between)))) &&
              ZVStringAppend(joined, b);
    if (!ok)
    {
        ZVValueRelease(joined);
        return false;
    }
    return ZVStringCopyAndRelease(joined, r_joined);
}

} // namespace

void ZVGroupingOperator::compile(ZVSyntaxTrace &trace) { ZVCompileOperands(trace, {right}); }

void ZVGroupingOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    if (right == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, 239);
        return;
    }
    // The inner result passes through in whatever form it has, so the double made by (1 + 2) is
    // not turned into a value and back on its way to an outer operator.
    ZVExecContextEvalExprAsIs(ctxt, right, 239, r_value);
}

void ZVAndOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    bool a, b;
    if (!ZVExecContextEvalExprKind10(ctxt, left, 14, a))
        return;
    // The right operand is not evaluated once the left one is false. Scripts can use the left side
    // to guard the right one, so evaluating both first would change which errors and side effects
    // occur.
    if (!a)
    {
        SetBoolResult(r_value, false);
        return;
    }
    if (!ZVExecContextEvalExprKind10(ctxt, right, 15, b))
        return;
    SetBoolResult(r_value, b);
}

void ZVOrOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    bool a, b;
    if (!ZVExecContextEvalExprKind10(ctxt, left, 370, a))
        return;
    // Mirror image of the and operator: a true left operand settles the result and the right one
    // is not evaluated.
    if (a)
    {
        SetBoolResult(r_value, true);
        return;
    }
    if (!ZVExecContextEvalExprKind10(ctxt, right, 371, b))
        return;
    SetBoolResult(r_value, b);
}

void ZVNotOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    bool a;
    if (!ZVExecContextEvalExprKind10(ctxt, right, 339, a))
        return;
    SetBoolResult(r_value, !a);
}

// Both operands are evaluated as values of any kind, because their kinds decide the result: two
// data values join byte by byte into data, and every other pairing is converted to text first.
// Data joined to a string therefore gives a string. A number on either side joins as its text, so
// 1 & 2 gives 12.
void ZVConcatOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    ZVValueRef a, b;
    if (!ZVExecContextEvalExprKind1(ctxt, left, 118, a))
        return;
    if (!ZVExecContextEvalExprKind1(ctxt, right, 119, b))
    {
        ZVValueRelease(a);
        return;
    }
    if (ZVValueGetTypeCode(a) == kZVValueTypeCodeData && ZVValueGetTypeCode(b) == kZVValueTypeCodeData)
    {
        ZVDataRef joined;
        bool ok = ZVDataMutableCopy(reinterpret_cast<ZVDataRef>(a), joined);
        ok = ok && ZVDataAppend(joined, reinterpret_cast<ZVDataRef>(b));
        ZVDataRef result = nullptr;
        if (ok)
            ok = ZVDataCopyAndRelease(joined, result);
        else
            ZVValueRelease(joined);
        // The joined data is a separate value, so both operands are released here, before success
        // is looked at, and neither outcome has to repeat it.
        ZVValueRelease(a);
        ZVValueRelease(b);
        if (!ok)
        {
            ZVExecContextLegacyThrow(ctxt, 1);
            return;
        }
        SetValueResult(r_value, reinterpret_cast<ZVValueRef>(result));
        return;
    }
    ZVStringRef sa, sb, joined;
    // The conversion makes a new string reference and leaves the value itself with this function,
    // so from here each exit has to account for the values and the strings separately.
    bool ok = ZVExecContextConvertToString(ctxt, a, sa);
    if (!ok)
    {
        ZVValueRelease(a);
        ZVValueRelease(b);
        ZVExecContextLegacyThrow(ctxt, 118);
        return;
    }
    ok = ZVExecContextConvertToString(ctxt, b, sb);
    ZVValueRelease(a);
    ZVValueRelease(b);
    if (!ok)
    {
        ZVValueRelease(sa);
        ZVExecContextLegacyThrow(ctxt, 119);
        return;
    }
    // A null separator is what distinguishes this join from the comma operator's. Code 1 is used
    // when the joining itself fails, in place of the operand codes 118 and 119, since both
    // operands were fine.
    ok = JoinStrings(sa, nullptr, sb, joined);
    ZVValueRelease(sa);
    ZVValueRelease(sb);
    if (!ok)
    {
        ZVExecContextLegacyThrow(ctxt, 1);
        return;
    }
    SetValueResult(r_value, reinterpret_cast<ZVValueRef>(joined));
}

// The comma is an operator that gives text: 3,4 becomes the string 3,4, which other steps can read
// as a list or as a point. It converts both sides to text even when both are data, unlike "&".
void ZVCommaOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    ZVStringRef a, b, joined;
    if (!EvalTwoStrings(ctxt, left, right, 118, 119, a, b))
        return;
    bool ok = JoinStrings(a, ",", b, joined);
    ZVValueRelease(a);
    ZVValueRelease(b);
    if (!ok)
    {
        ZVExecContextLegacyThrow(ctxt, 1);
        return;
    }
    SetValueResult(r_value, reinterpret_cast<ZVValueRef>(joined));
}

// The operand of minus as a double or an array; a missing operand is 0.
bool ZVExpressionEvalNumericOperand(ZVExecContext &ctxt, ZVExpression *operand, int32_t code, ZVExecValue &r_value)
{
    r_value = ZVExecValue{};
    // The missing left operand is how a sign in front of its operand works: -5 is stored as a
    // minus node with a null left side and computed as 0 - 5.
    if (operand == nullptr)
    {
        r_value.double_value = 0;
        r_value.type = kZVExecValueTagDouble;
        return true;
    }
    // The quick path asks the node for a bare double and makes no value at all. When the node is
    // marked as giving no numbers, or evalnumber declines, the full evaluation follows and also
    // handles arrays and texts.
    if (!operand->never_number && operand->evalnumber(ctxt, r_value.double_value))
    {
        r_value.type = kZVExecValueTagDouble;
        return true;
    }
    return ZVExpressionEvalNumericOperandValue(ctxt, operand, code, r_value);
}

// Turns a raw result into the form arithmetic needs, a double or an array, and takes over whatever
// raw holds. On true r_value belongs to the caller; on false nothing is left in it to free.
bool ZVExpressionSettleNumericOperand(ZVExecContext &ctxt, int32_t code, ZVExecValue &raw, ZVExecValue &r_value)
{
    r_value = ZVExecValue{};
    if (!ZVExecContextSettleAsIs(ctxt, code, raw))
        return false;
    switch (raw.type)
    {
    // A plain number is used as it is, not boxed into a number value and read back.
    case kZVExecValueTagDouble:
    case kZVExecValueTagInt:
    case kZVExecValueTagUInt:
    case kZVExecValueTagFloat:
        // A plain number holds no reference, so the record can be copied bitwise and raw needs no
        // freeing. ZVExecValueMakeNumeric then widens the integer or float forms to a double.
        r_value = raw;
        return ZVExecValueMakeNumeric(ctxt, r_value);
    default:
        break;
    }
    // A held value is tagged by its kind as it is; other forms become values first.
    ZVExecValue converted;
    // The reference moves out of raw here without being retained, so raw must not be freed
    // afterwards. ZVExecValueSetValue below looks at the kind of the value itself: a number that
    // arrived under the general tag 1 leaves with tag 7 and takes the short path.
    if (ZVExecValueIsValueTag(raw.type))
        converted.valueref_value = raw.valueref_value;
    else if (!ZVExecValueConvert(ctxt, raw.type, &raw, kZVExecValueTagValueRef, &converted) ||
             ZVExecContextHasError(ctxt))
    {
        ZVExecContextLegacyThrow(ctxt, code);
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVExecValueSetValue(r_value, converted.valueref_value);
    if (r_value.type == kZVExecValueTagNumberRef)
    {
        // A number value (an array element, say) gives its double as the value conversion would.
        ZVNumberRef number = r_value.numberref_value;
        // The double and the reference share the same payload bytes, so storing the double
        // destroys the reference in the record. The local copy is what keeps the number reachable
        // for the release afterwards.
        r_value.double_value = ZVNumberGetDouble(number);
        r_value.type = kZVExecValueTagDouble;
        ZVValueRelease(number);
        return true;
    }
    // The null value gets tag 0 from ZVExecValueSetValue. Tag 1 presents it to the numeric
    // conversion as a held value, not as an empty record.
    if (r_value.type == kZVExecValueTagNone)
        r_value.type = kZVExecValueTagValueRef;
    // When the operand is neither a number nor an array the record still holds the value
    // unchanged, so it has to be freed before the operand's error code is thrown.
    if (!ZVExecValueMakeNumeric(ctxt, r_value))
    {
        ZVExecValueFree(r_value);
        ZVExecContextLegacyThrow(ctxt, code);
        return false;
    }
    return true;
}

// Element-wise arithmetic over arrays: the elements of a (and of b when it is an array) as numbers.
bool ZVArithmeticOnArrays(ZVExecContext &ctxt, ZVArrayRef a, const ZVExecValue &b, double (*op)(double, double),
                          int32_t code, ZVArrayRef &r_result)
{
    ZVArrayRef result;
    if (!ZVArrayCreateMutable(result))
        return false;
    // The keys of a drive the loop. With a number for b, {x: 5, y: 7} minus 1 gives {x: 4, y: 6};
    // with {x: 1, y: 2} for b it gives {x: 4, y: 5}. The result is a new array, and both operands
    // keep their elements.
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef element;
    bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
    while (ZVArrayIterate(a, position, key, element))
    {
        double x, y;
        if (!ZVExecContextConvertToDoubleValue(ctxt, element, x))
            goto failed;
        if (b.type == kZVExecValueTagArrayRef)
        {
            // The element fetched is borrowed from b's array and is not released. A key of a that
            // b lacks fails the whole operation; it does not count as 0.
            ZVValueRef other;
            if (!ZVArrayFetchElement(b.arrayref_value, case_sensitive, key, other) ||
                !ZVExecContextConvertToDoubleValue(ctxt, other, y))
                goto failed;
        }
        else
            y = b.double_value;
        ZVNumberRef number;
        if (!ZVNumberCreateWithReal(op(x, y), number))
            goto failed;
        // The number is released whether or not it was stored, since the array keeps its own hold
        // on what it stores.
        bool stored = ZVArrayStoreElement(result, case_sensitive, key, number);
        ZVValueRelease(number);
        if (!stored)
            goto failed;
    }
    // The loop has shown that each key of a exists in b. Equal counts then rule out extra keys in
    // b, so the two key sets match: {x} minus {x, y} passes the loop and fails here.
    if (b.type == kZVExecValueTagArrayRef && ZVArrayGetCount(b.arrayref_value) != ZVArrayGetCount(a))
        goto failed;
    r_result = result;
    return true;
failed:
    ZVValueRelease(result);
    ZVExecContextLegacyThrow(ctxt, code);
    return false;
}

// Operations are passed as plain functions of two doubles, so the array walk can serve any
// element-wise operator. The order of the arguments matters here: a is the element of the left
// array.
static double Subtract(double a, double b) { return a - b; }

void ZVMinusOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    // The hint applies while the two operands are evaluated and is put back before any exit. If it
    // stayed set, later literals in the statement would give doubles where their written text is
    // wanted.
    uint8_t saved = ctxt.numeric_hint;
    ctxt.numeric_hint = 1;
    ZVExecValue a, b;
    bool ok = ZVExpressionEvalNumericOperand(ctxt, left, 312, a);
    if (ok && !ZVExpressionEvalNumericOperand(ctxt, right, 313, b))
    {
        // The left operand may be an array reference by now, so it is freed when the right one
        // fails. The failed right operand leaves nothing to free.
        ZVExecValueFree(a);
        ok = false;
    }
    ctxt.numeric_hint = saved;
    if (!ok)
        return;
    // The common case is settled without making any value. After this test at least one operand is
    // an array, since the operand evaluation gives a double or an array and nothing else.
    if (a.type == kZVExecValueTagDouble && b.type == kZVExecValueTagDouble)
    {
        r_value = ZVExecValue{};
        r_value.double_value = a.double_value - b.double_value;
        r_value.type = kZVExecValueTagDouble;
        return;
    }
    // A number minus an array has no meaning and fails with 314, while an array minus a number is
    // applied to each element below. Here b must be the array, so it is freed, and a holds no
    // reference.
    if (a.type == kZVExecValueTagDouble)
    {
        ZVExecValueFree(b);
        ZVExecContextLegacyThrow(ctxt, 314);
        return;
    }
    ZVArrayRef result;
    // On failure the error has already been thrown inside, so nothing is reported here. Both
    // operands are freed on either outcome; freeing b does nothing when it is a plain double.
    if (ZVArithmeticOnArrays(ctxt, a.arrayref_value, b, Subtract, 313, result))
        SetValueResult(r_value, reinterpret_cast<ZVValueRef>(result));
    ZVExecValueFree(a);
    ZVExecValueFree(b);
}

// The operator is made of two words. The first one led to this node, and the second is taken here
// so that the parser finds the right operand next. If it is missing the parse fails, and the
// expression parser deletes the node.
ZVParseStatus ZVBeginsWithOperator::parse(ZVScriptPoint &sp, bool the)
{
    initpoint(sp);
    if (ZVScriptPointSkipToken(sp, kZVKeywordTableRepeat, kZVTokenClassWord, 7) != kZVParseStatusNormal)
    {
        AddParseError(sp, 473);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVBeginsWithOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    ZVStringRef a, b;
    if (!ZVExecContextEvalExpr(ctxt, left, 649, a))
        return;
    if (!ZVExecContextEvalExpr(ctxt, right, 648, b))
    {
        ZVValueRelease(a);
        return;
    }
    ZVStringCompareOptions options = ZVExecContextGetCaseSensitivity(ctxt);
    // One class serves both tests and the ends field selects which. The options come from the
    // context, so the comparison follows the script's case setting at the time it runs.
    bool result = ends ? ZVStringEndsWith(a, b, options) : ZVStringBeginsWith(a, b, options);
    ZVValueRelease(a);
    ZVValueRelease(b);
    SetBoolResult(r_value, result);
}

// ---- is --------------------------------------------------------------------------------------------------

namespace
{

// The unit words of "is among" (plural chunk words of the factor table) that this build tests.
enum : int32_t
{
    // These numbers are the token ids of the plural chunk rows: the parser stores a row's id as
    // the unit unchanged, and evaluation casts it to ZVChunkType. The three sets of values must
    // therefore stay in step.
    kUnitLine = 59,
    kUnitParagraph = 60,
    kUnitSentence = 61,
    kUnitItem = 62,
    kUnitTrueWord = 63,
    kUnitWord = 64,
    kUnitToken = 65,
    kUnitChar = 66,
    kUnitCodepoint = 67,
    kUnitCodeunit = 68,
    kUnitByte = 69,
    // This one is assigned by the parser here when it reads the word keys and does not come from a
    // plural chunk row. It must differ from the chunk ids, because evaluation tells the cases
    // apart by this number alone.
    kUnitKeys = 99,
};

} // namespace

// Decides which test the words after "is" ask for. Normal means that a right operand follows;
// Complete means that the test needs just the operand already read, which the expression parser
// then moves from left to right. When the next word belongs to the operand it is given back and
// the node stays a plain equality test.
ZVParseStatus ZVIsOperator::parse(ZVScriptPoint &sp, bool the)
{
    initpoint(sp);
    if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassUnaryOperator, kZVOperatorNot) ==
        kZVParseStatusNormal)
        form = kZVIsFormIsNot;
    bool negated = form == kZVIsFormIsNot;
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
    {
        AddParseError(sp, 205);
        return kZVParseStatusError;
    }
    // A number, a quoted text or an opening parenthesis cannot begin one of the special forms, so
    // it is the right operand of an equality test.
    if (type != kZVCharClassIdentifier)
    {
        ZVScriptPointBackup(sp);
        return kZVParseStatusNormal;
    }
    const ZVKeywordEntry *row;
    if (ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) == kZVParseStatusNormal)
    {
        if (row->token_class == kZVTokenClassIn)
        {
            form = negated ? kZVIsFormNotIn : kZVIsFormIn;
            // The parser reads the precedence after this function returns, when it places the node
            // in the tree, so changing it here takes effect.
            precedence = kZVPrecedenceComparison;
            return kZVParseStatusNormal;
        }
        if (row->token_class == kZVTokenClassFunction && ZVScriptPointTokenIs(sp, "within"))
        {
            form = negated ? kZVIsFormNotWithin : kZVIsFormWithin;
            precedence = kZVPrecedenceComparison;
            return kZVParseStatusNormal;
        }
        // Any other word of the factor table begins an ordinary operand, as in "x is the name of
        // y", and is read again by the operand parser.
        ZVScriptPointBackup(sp);
        return kZVParseStatusNormal;
    }
    if (ZVScriptPointLookup(sp, kZVKeywordTableType, row) != kZVParseStatusNormal)
    {
        ZVScriptPointBackup(sp);
        return kZVParseStatusNormal;
    }
    if (row->token_id == 1) // among
    {
        // The article is optional and the result is ignored on purpose: both "among the items of"
        // and "among items of" are accepted.
        ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassThe, 0);
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        {
            AddParseError(sp, 206);
            return kZVParseStatusError;
        }
        const ZVKeywordEntry *unit_row;
        if (ZVScriptPointLookup(sp, kZVKeywordTableFactor, unit_row) != kZVParseStatusNormal)
        {
            AddParseError(sp, 203);
            return kZVParseStatusError;
        }
        if (unit_row->token_class == kZVTokenClassFunction && ZVScriptPointTokenIs(sp, "keys"))
        {
            unit = kUnitKeys;
            form = negated ? kZVIsFormNotAmong : kZVIsFormAmong;
            ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassOf, 0);
            // The position is kept from before "the", so that when the words are not one of the
            // two special names the operand parser sees the whole operand again, its "the"
            // included.
            ZVScriptPoint saved = sp;
            if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassThe, 0) == kZVParseStatusNormal)
            {
                if (ZVScriptPointNext(sp, type) == kZVParseStatusNormal && type == kZVCharClassIdentifier &&
                    (ZVScriptPointTokenIs(sp, "dragdata") || ZVScriptPointTokenIs(sp, "clipboarddata")))
                {
                    bool drag = ZVScriptPointTokenIs(sp, "dragdata");
                    form = drag ? (negated ? kZVIsFormNotAmongDragData : kZVIsFormAmongDragData)
                                : (negated ? kZVIsFormNotAmongClipboardData : kZVIsFormAmongClipboardData);
                    // The container is named by the form itself, so there is no right operand to
                    // read. The key moves to the right side, where evaluation looks for it.
                    return kZVParseStatusComplete;
                }
                sp = saved;
            }
            return kZVParseStatusNormal;
        }
        if (unit_row->token_class != kZVTokenClassPluralChunk)
        {
            AddParseError(sp, 203);
            return kZVParseStatusError;
        }
        unit = unit_row->token_id;
        // Characters need no walk over chunks: a character is among those of a text when the text
        // contains it, so the form becomes the containment test. A longer left side is then
        // matched as a substring.
        if (unit == kUnitChar)
        {
            form = negated ? kZVIsFormNotIn : kZVIsFormIn;
            precedence = kZVPrecedenceComparison;
        }
        else
            form = negated ? kZVIsFormNotAmong : kZVIsFormAmong;
        ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassOf, 0);
        return kZVParseStatusNormal;
    }
    if (row->token_id == 0) // a, an
    {
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        {
            AddParseError(sp, 206);
            return kZVParseStatusError;
        }
        // The word after the article is looked up in the same table. Ids 0 and 1 are the article
        // and "among", which are no types, so they are refused along with unknown words.
        const ZVKeywordEntry *type_row;
        if (ZVScriptPointLookup(sp, kZVKeywordTableType, type_row) != kZVParseStatusNormal || type_row->token_id < 2)
        {
            AddParseError(sp, 204);
            return kZVParseStatusError;
        }
        // The local character class hides the member of the same name, hence the explicit this.
        // The row's id is stored directly, so the ids of the table from 2 up must match the
        // kZVIsType values that evaluation switches on.
        this->type = uint8_t(type_row->token_id);
        if (this->type == kZVIsTypeAscii &&
            ZVScriptPointSkipToken(sp, kZVKeywordTableMisc, kZVTokenClassWord, 19) != kZVParseStatusNormal)
        {
            AddParseError(sp, 204);
            return kZVParseStatusError;
        }
        return kZVParseStatusComplete;
    }
    // Reached by a word of the type table that is neither the article nor "among", for example a
    // type named without its article.
    AddParseError(sp, 206);
    return kZVParseStatusError;
}

namespace
{

// Equality of two values: numbers (and texts that read as numbers) compare as numbers, arrays
// element by element, everything else as text under the context's case sensitivity.
} // namespace

// Compares two borrowed values and releases neither. No error code is added here; a value that
// cannot be turned into text counts as unequal. Case sensitivity applies to texts and array keys
// alike.
bool ZVExpressionValuesAreEqual(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b)
{
    bool a_array = ZVValueGetTypeCode(a) == kZVValueTypeCodeArray;
    bool b_array = ZVValueGetTypeCode(b) == kZVValueTypeCodeArray;
    if (a_array || b_array)
    {
        if (!(a_array && b_array))
        {
            ZVArrayRef array = reinterpret_cast<ZVArrayRef>(a_array ? a : b);
            ZVStringRef text;
            // An array and a non-array are equal in one case: the array has no elements and the
            // other value's text is empty. A filled array differs from any text.
            if (!ZVArrayIsEmpty(array) || !ZVExecContextConvertToString(ctxt, a_array ? b : a, text))
                return false;
            bool empty = ZVStringIsEmpty(text);
            ZVValueRelease(text);
            return empty;
        }
        ZVArrayRef x = reinterpret_cast<ZVArrayRef>(a), y = reinterpret_cast<ZVArrayRef>(b);
        // With equal counts, finding each key of x in y proves that the key sets match, so y needs
        // no walk of its own. The depth test is needed because nested arrays make this function
        // call itself once per level.
        if (ZVArrayGetCount(x) != ZVArrayGetCount(y) || !ZVExpressionCheckDepth(ctxt))
            return false;
        uintptr_t position = 0;
        ZVNameRef key;
        ZVValueRef element, other;
        while (ZVArrayIterate(x, position, key, element))
            if (!ZVArrayFetchElement(y, ZVExecContextIsCaseSensitive(ctxt), key, other) ||
                !ZVExpressionValuesAreEqual(ctxt, element, other))
                return false;
        return true;
    }
    bool converted_a = false, converted_b = false;
    double x = 0, y = 0;
    // Both sides have to read as numbers for a numeric comparison, so 1.0 equals 1 although the
    // texts differ. If one side is no number, as with 1 and one, both are compared as text. The
    // conversions report through the flags and do not count as failures of the expression.
    ZVExecContextTryConvertToDouble(ctxt, a, converted_a, x);
    ZVExecContextTryConvertToDouble(ctxt, b, converted_b, y);
    if (converted_a && converted_b)
        return x == y;
    ZVStringRef sa, sb;
    if (!ZVExecContextConvertToString(ctxt, a, sa))
        return false;
    if (!ZVExecContextConvertToString(ctxt, b, sb))
    {
        ZVValueRelease(sa);
        return false;
    }
    bool equal = ZVStringIsEqualTo(sa, sb, ZVExecContextGetCaseSensitivity(ctxt));
    ZVValueRelease(sa);
    ZVValueRelease(sb);
    return equal;
}

namespace
{

bool IsOfType(ZVExecContext &ctxt, uint8_t type, ZVValueRef value)
{
    // Answers whether the value can be read as the type, and in most cases throws the converted
    // result away. The value stays with the caller. It need not be stored in that form: a text
    // that reads as a number passes the number test.
    switch (type)
    {
    case kZVIsTypeNumber:
    {
        bool converted = false;
        double x;
        ZVExecContextTryConvertToDouble(ctxt, value, converted, x);
        return converted;
    }
    case kZVIsTypeInteger:
    {
        bool converted = false;
        double x;
        ZVExecContextTryConvertToDouble(ctxt, value, converted, x);
        // The flag is tested first because x is not set when the conversion declines. Values
        // without a fraction in the signed 32-bit range pass: 3.0 does, 2.5 and 2147483648 do not.
        return converted && std::isfinite(x) && x == std::floor(x) && x >= -2147483648.0 && x <= 2147483647.0;
    }
    case kZVIsTypeBoolean:
    {
        uint8_t b;
        return ZVExecContextConvertToBool(ctxt, value, b);
    }
    case kZVIsTypeArray:
        // An empty array is not reported as an array. This fits the equality test above, where an
        // empty array equals empty text.
        return ZVValueGetTypeCode(value) == kZVValueTypeCodeArray && !ZVArrayIsEmpty(reinterpret_cast<ZVArrayRef>(value));
    case kZVIsTypePoint:
    {
        bool converted = false;
        ZVPoint p;
        ZVExecContextTryConvertToPoint(ctxt, value, converted, p);
        return converted;
    }
    case kZVIsTypeRectangle:
    {
        bool converted = false;
        ZVRectangle r;
        ZVExecContextTryConvertToRectangle(ctxt, value, converted, r);
        return converted;
    }
    case kZVIsTypeColor:
    {
        bool converted = false;
        ZVColor c;
        ZVExecContextTryConvertToColor(ctxt, value, converted, c);
        return converted;
    }
    case kZVIsTypeAscii:
    {
        ZVStringRef text;
        if (!ZVExecContextConvertToString(ctxt, value, text))
            return false;
        bool ascii = true;
        uint32_t length = ZVStringGetLength(text);
        // The loop stops at the first character of code 128 or more. A text without characters
        // runs no round and counts as ascii.
        for (uint32_t i = 0; ascii && i < length; ++i)
            ascii = ZVStringGetCharAtIndex(text, i) < 128;
        ZVValueRelease(text);
        return ascii;
    }
    default:
        // Dates are the DateTime module's (the syntax classes' "is a date"); the core alone
        // reads nothing as a date.
        return false;
    }
}

} // namespace

void ZVIsOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    // Each test below works out the positive answer, and the negated forms are applied in one
    // place as result != negated: a true result under a negated form gives false, and a false one
    // gives true.
    bool negated = form == kZVIsFormIsNot || form == kZVIsFormNotIn || form == kZVIsFormNotWithin ||
                   form == kZVIsFormNotAmong || form == kZVIsFormNotAmongDragData ||
                   form == kZVIsFormNotAmongClipboardData;
    bool result = false;
    if (type != kZVIsTypeNone)
    {
        // "is a": the tested value was moved to the right operand.
        ZVValueRef value;
        // The type tests have one operand, and it is evaluated as a value of any kind so that
        // IsOfType can judge it before any conversion has changed it.
        if (!ZVExecContextEvalExprKind1(ctxt, right, 268, value))
            return;
        result = IsOfType(ctxt, type, value);
        ZVValueRelease(value);
        SetBoolResult(r_value, result != negated);
        return;
    }
    switch (form)
    {
    case kZVIsFormIs:
    case kZVIsFormIsNot:
    {
        ZVValueRef a, b;
        if (!ZVExecContextEvalExprKind1(ctxt, left, 198, a))
            return;
        if (!ZVExecContextEvalExprKind1(ctxt, right, 199, b))
        {
            ZVValueRelease(a);
            return;
        }
        result = ZVExpressionValuesAreEqual(ctxt, a, b);
        ZVValueRelease(a);
        ZVValueRelease(b);
        break;
    }
    case kZVIsFormIn:
    case kZVIsFormNotIn:
    {
        ZVStringRef a, b;
        if (!EvalTwoStrings(ctxt, left, right, 268, 269, a, b))
            return;
        // The operands change places: "a is in b" asks whether the right text contains the left
        // one.
        result = ZVStringContains(b, a, ZVExecContextGetCaseSensitivity(ctxt));
        ZVValueRelease(a);
        ZVValueRelease(b);
        break;
    }
    case kZVIsFormWithin:
    case kZVIsFormNotWithin:
    {
        ZVPoint p;
        ZVRectangle r;
        if (!ZVExecContextEvalExprKind14(ctxt, left, 268, p) || !ZVExecContextEvalExprKind16(ctxt, right, 269, r))
            return;
        // The left and top edges belong to the rectangle, the right and bottom ones do not: with x
        // 10 and width 20, points from 10 to 29 are inside and 30 is outside. The sums are formed
        // in 32 bits because x 32000 plus width 2000 is 34000, which a 16-bit coordinate cannot
        // hold.
        result = p.x >= r.x && p.y >= r.y && p.x < int32_t(r.x) + int32_t(r.width) &&
                 p.y < int32_t(r.y) + int32_t(r.height);
        break;
    }
    case kZVIsFormAmong:
    case kZVIsFormNotAmong:
    {
        if (unit == kUnitKeys)
        {
            ZVNameRef key;
            ZVArrayRef array;
            if (!ZVExecContextEvalExprKind4(ctxt, left, 268, key))
                return;
            if (!ZVExecContextEvalExprKind6(ctxt, right, 269, array))
            {
                ZVValueRelease(key);
                return;
            }
            ZVValueRef element;
            // Only the presence of the key counts. The element is borrowed from the array, so it
            // is neither used nor released.
            result = ZVArrayFetchElement(array, ZVExecContextIsCaseSensitive(ctxt), key, element);
            ZVValueRelease(key);
            ZVValueRelease(array);
            break;
        }
        if (unit == kUnitByte)
        {
            ZVDataRef a, b;
            if (!ZVExecContextEvalExprKind5(ctxt, left, 268, a))
                return;
            if (!ZVExecContextEvalExprKind5(ctxt, right, 269, b))
            {
                ZVValueRelease(a);
                return;
            }
            uint32_t count = ZVDataGetByteCount(b);
            result = false;
            // A single byte is looked for, so a left side of no bytes or of several gives false
            // without any search. This differs from the character form, which accepts longer
            // texts.
            if (ZVDataGetByteCount(a) == 1)
                for (uint32_t i = 0; !result && i < count; ++i)
                    result = ZVDataGetByteAtIndex(b, i) == ZVDataGetByteAtIndex(a, 0);
            ZVValueRelease(a);
            ZVValueRelease(b);
            break;
        }
        ZVStringRef a, b;
        if (!EvalTwoStrings(ctxt, left, right, 268, 269, a, b))
            return;
        // The chunk walk decides membership, with the context's delimiters and options.
        ZVTextChunkIterator chunks;
        // When the iterator cannot be constructed it must not be destructed either, so this path
        // releases just the two texts. Otherwise the iterator is destructed first and the text it
        // walks is released after it.
        if (!ZVTextChunkIteratorConstruct(chunks, ZVChunkType(unit), b))
        {
            ZVValueRelease(a);
            ZVValueRelease(b);
            ZVExecContextLegacyThrow(ctxt, 269);
            return;
        }
        result = ZVTextChunkIteratorIsAmong(chunks, ctxt, a);
        ZVTextChunkIteratorDestruct(chunks);
        ZVValueRelease(a);
        ZVValueRelease(b);
        break;
    }
    default:
    {
        // The key (moved to the right operand) is asked of the drag or clipboard data.
        ZVNameRef key;
        // Of the forms the parser sets, those left for this case are the drag and clipboard ones,
        // for which it returned Complete. That is why the key is read from the right operand.
        if (!ZVExecContextEvalExprKind4(ctxt, right, 269, key))
            return;
        if (form == kZVIsFormAmongDragData || form == kZVIsFormNotAmongDragData)
            ZVTheTransferKeysHost.Get().EvalIsAmongTheKeysOfTheDragData(ctxt, key, result);
        else
            ZVTheTransferKeysHost.Get().EvalIsAmongTheKeysOfTheClipboardData(ctxt, key, result);
        ZVValueRelease(key);
        break;
    }
    }
    SetBoolResult(r_value, result != negated);
}

// ---- there is --------------------------------------------------------------------------------------------

ZVThereIsOperator::~ZVThereIsOperator() { delete object; }

// Reads the whole test including its operand, so success is reported as Complete and the
// expression parser treats the node as a finished operand. On failure the object may hold a partly
// built tree, which the destructor deletes.
ZVParseStatus ZVThereIsOperator::parse(ZVScriptPoint &sp, bool the)
{
    initpoint(sp);
    if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassBinaryOperator, kZVOperatorIs) !=
        kZVParseStatusNormal)
    {
        AddParseError(sp, 417);
        return kZVParseStatusError;
    }
    if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassUnaryOperator, kZVOperatorNot) ==
        kZVParseStatusNormal)
        negated = true;
    ZVScriptPointSkipToken(sp, kZVKeywordTableType, kZVTokenClassWord, 0); // "a" or "an"
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
    {
        AddParseError(sp, 418);
        return kZVParseStatusError;
    }
    const ZVKeywordEntry *row;
    if (ZVScriptPointLookup(sp, kZVKeywordTableThere, row) == kZVParseStatusNormal)
    {
        what = uint8_t(row->token_id);
        // One factor is read, so in "there is a file x and y" the test covers x and the "and" is
        // left to the surrounding expression.
        if (ZVScriptPointParseExpression(sp, true, false, object) != kZVParseStatusNormal)
        {
            AddParseError(sp, 416);
            return kZVParseStatusError;
        }
        return kZVParseStatusComplete;
    }
    // The word names no special kind, so it is the beginning of an object reference and must be
    // given back for the chunk parser to read.
    ZVScriptPointBackup(sp);
    what = kZVThereIsObject;
    object = ZVChunkCreateExpression();
    if (object == nullptr || object->parse(sp, false) != kZVParseStatusNormal)
    {
        AddParseError(sp, 418);
        return kZVParseStatusError;
    }
    return kZVParseStatusComplete;
}

void ZVThereIsOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    // Starts as false and stays so when a path or a name cannot be made from the text. Those cases
    // count as not existing, which makes the negated form true.
    bool exists = false;
    if (what == kZVThereIsObject)
    {
        if (!ZVChunkEvalThereIsObject(object, ctxt, exists))
            return;
        SetBoolResult(r_value, exists != negated);
        return;
    }
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, object, 591, text))
        return;
    if (what == kZVThereIsFile || what == kZVThereIsFolder)
    {
        // The permission is asked before the file system is touched. When it is refused the
        // function leaves without writing a result, and the text still has to be released.
        if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        {
            ZVValueRelease(text);
            return;
        }
        char *path;
        if (ZVStringConvertToUTF8String(text, path))
        {
            // The kind has to match as well: an existing folder gives false when a file was asked
            // for.
            ZVPlatformPathInfo info;
            if (ZVPlatformPathGetInfo(path, info))
                exists = info.kind == (what == kZVThereIsFolder ? ZVPlatformPathKind::kFolder : ZVPlatformPathKind::kFile);
            ZVMemoryDeallocate(path);
        }
    }
    else if (what == kZVThereIsProcess)
    {
        // A process is there while it is open: ended entries leave the table first.
        if (!ZVExecContextEnsureProcessAllowed(ctxt))
        {
            ZVValueRelease(text);
            return;
        }
        ZVNameRef name;
        if (ZVNameCreate(text, name))
        {
            // Entries of ended processes must be removed before the search, or a process that has
            // finished would still be found by its name.
            ZVProcessTableReap();
            exists = ZVProcessTableFind(name) >= 0;
            ZVValueRelease(name);
        }
    }
    // URLs are not known here: none exists.
    ZVValueRelease(text);
    SetBoolResult(r_value, exists != negated);
}

// ---- The parser ----------------------------------------------------------------------------------------

namespace
{

// Builds the tree in one pass over the tokens. Run alternates between operands and operators by
// the expecting flag, and InsertBinary restores the precedence order each time an operator
// arrives. Nodes created here belong to the tree once they are attached; a node that cannot be
// attached is deleted on the spot.
struct ExpressionParser
{
    ZVScriptPoint &sp;
    // Stops the parse after the first complete operand outside any group.
    bool single_factor;
    // The caller's wish about commas, kept so that it can be restored when the outermost group
    // closes.
    bool caller_items;
    // Whether a comma is an operator at this point: true inside any group, and the caller's choice
    // outside.
    bool items;
    // The top of the tree, handed to the caller even when the parse fails.
    ZVExpression *root = nullptr;
    // The node whose right side is being filled. It is a prefix or binary operator, an open or
    // closed group, or the first operand when nothing else has been read.
    ZVExpression *current = nullptr;
    // True while an operand is due. At the end of the text this tells a complete expression from
    // one such as "a +".
    bool expecting = true;
    // Groups opened by this parser and not yet closed. Nested parsers count their own, while
    // ZVParseNestingDepth covers them together.
    uint16_t depth = 0;
    // Set by the word "the" and cleared by the word that uses it, to which it is passed on as a
    // flag.
    bool the = false;

    ExpressionParser(ZVScriptPoint &p_sp, bool p_single, bool p_items)
        : sp(p_sp), single_factor(p_single), caller_items(p_items), items(p_items)
    {
    }

    ZVParseStatus Fail(uint16_t code)
    {
        AddParseError(sp, code);
        return kZVParseStatusError;
    }

    // An operand: the current node's right operand, or the root.
    void Attach(ZVExpression *node)
    {
        // The first operand becomes root and current at once, because there is no operator yet to
        // hang it under. Later operands leave current unchanged, so the next operator can compare
        // its precedence with the operator above them. The right side must be free, which the
        // expecting flag ensures.
        if (current == nullptr)
        {
            root = node;
            current = node;
            return;
        }
        node->parent = current;
        current->right = node;
    }

    // A prefix operator: the current node's right operand and the new current node.
    ZVParseStatus AttachUnary(ZVExpression *node)
    {
        if (current == nullptr)
            root = node;
        else if (current->right != nullptr)
        {
            // The node is not in the tree yet, so nobody else would delete it. The callers rely on
            // this and do not delete it after a failure.
            delete node;
            return Fail(113);
        }
        else
        {
            node->parent = current;
            current->right = node;
        }
        current = node;
        return kZVParseStatusNormal;
    }

    void Replace(ZVExpression *old_node, ZVExpression *new_node)
    {
        // Puts a new node in the place of an old one, whether that was the root or either side of
        // its parent, and makes the old node's parent link point at the new one. The caller still
        // has to store the old node as an operand of the new one.
        ZVExpression *above = old_node->parent;
        new_node->parent = above;
        if (above == nullptr)
            root = new_node;
        else if (above->right == old_node)
            above->right = new_node;
        else
            above->left = new_node;
        old_node->parent = new_node;
    }

    ZVParseStatus InsertBinary(ZVExpression *node)
    {
        if (current == nullptr)
        {
            delete node;
            return Fail(115);
        }
        // A stronger operator takes over the current node's right operand: in 1 + 2 * 3 the plus
        // holds 1 and 2 when the star arrives, so the star takes 2 as its left side and becomes
        // the plus's right one. The result is 1 + (2 * 3).
        if (node->precedence > current->precedence)
        {
            node->left = current->right;
            if (node->left != nullptr)
                node->left->parent = node;
            node->parent = current;
            current->right = node;
            current = node;
            return kZVParseStatusNormal;
        }
        // For an equal or weaker operator the climb goes up while the parent binds at least as
        // strongly. In 1 - 2 - 3 the second minus replaces the first and takes it as its left
        // side, giving (1 - 2) - 3. An open group must rank below each binary operator, or the
        // climb would leave the parentheses.
        ZVExpression *reached = current;
        while (reached->parent != nullptr && reached->parent->precedence >= node->precedence &&
               !(node->precedence == kZVPrecedencePower && reached->parent->precedence == kZVPrecedencePower))
            reached = reached->parent;
        if (node->precedence == kZVPrecedencePower && reached->precedence == kZVPrecedencePower)
        {
            // Powers group from the right. In 2 ^ 3 ^ 2 the second operator takes 3 from the first
            // one's right side and gives 2 ^ (3 ^ 2), where the ordinary rule would give (2 ^ 3) ^
            // 2.
            node->left = reached->right;
            if (node->left != nullptr)
                node->left->parent = node;
            node->parent = reached;
            reached->right = node;
        }
        else
        {
            Replace(reached, node);
            node->left = reached;
        }
        current = node;
        return kZVParseStatusNormal;
    }

    ZVParseStatus CloseGroup()
    {
        if (depth == 0)
        {
            if (expecting)
                return Fail(114);
            // This parser opened no group, so the parenthesis belongs to whoever called it, such
            // as an argument list. It is given back and the expression ends in front of it.
            ZVScriptPointBackup(sp);
            return kZVParseStatusComplete; // ends the expression
        }
        // An empty right side means that the group is empty, as in (), or ends in an operator, as
        // in (a + ).
        if (current == nullptr || current->right == nullptr)
            return Fail(114);
        ZVExpression *group = current;
        // The nearest open group above current is the innermost one, since closed groups no longer
        // carry that precedence.
        while (group != nullptr && group->precedence != kZVPrecedenceOpenGroup)
            group = group->parent;
        if (group == nullptr)
            return Fail(114);
        // From here on the group counts as a single operand, so an operator that follows climbs
        // over it or takes it whole and cannot reach inside.
        group->precedence = kZVPrecedenceFactor;
        depth--;
        ZVParseNestingDepth--;
        if (depth == 0)
            items = caller_items;
        // Current goes back to the operator in front of the group, whose right side the group now
        // fills. In a * (b + c) that is the star, and the next operator is compared with it. A
        // group without a parent becomes current itself.
        current = group->parent != nullptr ? group->parent : group;
        return kZVParseStatusNormal;
    }

    // A variable reference for the word, with its keys; none (and an error) when it fails.
    ZVParseStatus ParseReference(ZVVariableReference *reference)
    {
        // Takes over the reference in both outcomes: it is attached, or deleted when its keys fail
        // to parse. Callers must not touch it after an error.
        reference->initpoint(sp);
        if (!ZVVariableReferenceParseKeys(reference, sp))
        {
            delete reference;
            return kZVParseStatusError;
        }
        Attach(reference);
        return kZVParseStatusNormal;
    }

    // A word that is not in the factor table.
    ZVParseStatus ParseName(ZVCharClass type)
    {
        if (the)
        {
            // After "the" the word is tried as a property first and then as a user function. The
            // property parser reads the word itself, so the position is moved back in front of it.
            // Its errors are suppressed, because a failed first attempt is no mistake in the
            // script.
            the = false;
            ZVScriptPoint after = sp;
            ZVScriptPointBackup(sp);
            ZVExpression *property = ZVPropertyCreateExpression();
            ZVErrorSuppressionCount++;
            bool parsed = property != nullptr && property->parse(sp, true) == kZVParseStatusNormal;
            ZVErrorSuppressionCount--;
            if (parsed)
            {
                Attach(property);
                return kZVParseStatusNormal;
            }
            delete property;
            // The failed attempt may have read any number of tokens, so the position returns to
            // just after the word, which is where the call's parse expects it.
            sp = after;
            if (sp.token_length <= 0)
                return Fail(117);
            ZVHandlerCallExpression *call = new (std::nothrow) ZVHandlerCallExpression();
            if (call == nullptr)
                return kZVParseStatusError;
            if (call->parse(sp, true) != kZVParseStatusNormal)
            {
                delete call;
                return Fail(117);
            }
            Attach(call);
            return kZVParseStatusNormal;
        }
        if (type != kZVCharClassIdentifier)
            return Fail(117);
        // Without "the" a word is tried as a constant, then as a call when a parenthesis follows,
        // and last as a variable. Each step accepts less certain evidence than the one before, so
        // changing the order would change what a script means.
        ZVExpression *constant;
        ZVParseStatus status = ZVScriptPointParseConstant(sp, constant);
        if (status == kZVParseStatusError)
            return kZVParseStatusError;
        if (status == kZVParseStatusNormal)
        {
            Attach(constant);
            return kZVParseStatusNormal;
        }
        ZVNameRef name = ZVValueRetain(ZVScriptPointGetTokenName(sp));
        ZVScriptPoint after = sp;
        ZVCharClass next_type = 0;
        bool has_next = ZVScriptPointNext(sp, next_type) == kZVParseStatusNormal;
        sp = after;
        if (has_next && next_type == kZVCharClassLeftParenthesis)
        {
            ZVHandlerCallExpression *call = new (std::nothrow) ZVHandlerCallExpression();
            if (call == nullptr)
            {
                ZVValueRelease(name);
                return kZVParseStatusError;
            }
            // The retained name passes to the call, which releases it in its destructor. No
            // release follows on this path, not even after a failed parse.
            call->name = name;
            if (call->parse(sp, false) != kZVParseStatusNormal)
            {
                delete call;
                return Fail(117);
            }
            Attach(call);
            return kZVParseStatusNormal;
        }
        ZVVariableReference *reference = nullptr;
        status = ZVScriptPointFindVariable(sp, name, reference);
        if (status == kZVParseStatusNoMatch)
        {
            // With explicit variables on, an undeclared word is the error 118. Otherwise its first
            // mention creates the variable.
            if (ZVExplicitVariables)
            {
                ZVValueRelease(name);
                return Fail(118);
            }
            status = ZVScriptPointFindOrCreateVariable(sp, name, nullptr, reference);
        }
        // The name was retained because looking ahead for a parenthesis replaced the current
        // token. It is released once the lookup is over, whichever way that ended.
        ZVValueRelease(name);
        if (status != kZVParseStatusNormal)
            return Fail(117);
        if (ParseReference(reference) != kZVParseStatusNormal)
            return Fail(117);
        return kZVParseStatusNormal;
    }

    // A function word read without "the" whose own parse failed: a variable of that name visible
    // from the handler being parsed, else an unquoted literal.
    ZVParseStatus FunctionWordAsName()
    {
        // Looks for an existing variable and does not create one, unlike ParseName. An unknown
        // function word therefore stands for its own text.
        if (sp.handler != nullptr)
        {
            ZVVariableReference *reference = nullptr;
            if (ZVHandlerFindVariable(sp.handler, ZVScriptPointGetTokenName(sp), reference) == kZVParseStatusNormal)
                return ParseReference(reference) == kZVParseStatusNormal ? kZVParseStatusNormal : Fail(117);
        }
        if (ZVExplicitVariables)
            return Fail(118);
        ZVExpression *literal = WordLiteral(sp);
        if (literal == nullptr)
            return kZVParseStatusError;
        Attach(literal);
        return kZVParseStatusNormal;
    }

    // A word of the factor table, by its class. Answers 5 when the expression ends here.
    ZVParseStatus ParseFactorWord(const ZVKeywordEntry *row)
    {
        // The function, property and chunk cases first copy and clear the "the" flag, so that it
        // applies to this word and not to a later one in the same expression.
        switch (row->token_class)
        {
        case kZVTokenClassThe:
            the = true;
            return kZVParseStatusNormal;
        case kZVTokenClassChunk:
        {
            // The chunk parser wants to read its own first word, so the position is moved back
            // before it is called. An expression parsed inside the chunk runs in a parser of its
            // own.
            bool with_the = the;
            the = false;
            ZVScriptPointBackup(sp);
            ZVExpression *chunk = ZVChunkCreateExpression();
            if (chunk == nullptr || chunk->parse(sp, with_the) != kZVParseStatusNormal)
            {
                delete chunk;
                return Fail(109);
            }
            Attach(chunk);
            expecting = false;
            return kZVParseStatusNormal;
        }
        case kZVTokenClassFunction:
        {
            bool with_the = the;
            the = false;
            ZVExpression *function = ZVTheSyntaxFactory.Get().NewFunction(row->token_id);
            if (function == nullptr)
                return Fail(110);
            ZVScriptPoint after = sp;
            // Without "the" and without "(" the word is most likely a plain word (a variable or
            // an unquoted literal such as "date"): the function parse is a trial that records
            // nothing. A written call keeps its codes.
            ZVCharClass next_type = 0;
            bool trial = !with_the && !(ZVScriptPointNext(sp, next_type) == kZVParseStatusNormal &&
                                        next_type == kZVCharClassLeftParenthesis);
            // The look ahead is undone in both cases, since the function's parse must see the
            // parenthesis itself.
            sp = after;
            if (trial)
                ZVErrorSuppressionCount++;
            ZVParseStatus parsed = function->parse(sp, with_the);
            if (trial)
                ZVErrorSuppressionCount--;
            if (parsed == kZVParseStatusNormal)
            {
                Attach(function);
                expecting = false;
                return kZVParseStatusNormal;
            }
            delete function;
            // After "the" the word can be nothing but a function, so the failure is reported.
            // Without it the position is reset and the word gets a second reading as a name.
            if (with_the)
                return Fail(110);
            sp = after;
            ZVParseStatus status = FunctionWordAsName();
            if (status == kZVParseStatusNormal)
                expecting = false;
            return status;
        }
        case kZVTokenClassProperty:
        {
            bool with_the = the;
            the = false;
            ZVScriptPoint after = sp;
            ZVScriptPointBackup(sp);
            ZVExpression *property = ZVPropertyCreateExpression();
            // The suppression is a count and not a flag, so trials can nest: the inner one ending
            // does not turn the reports of the outer one back on.
            ZVErrorSuppressionCount++;
            bool parsed = property != nullptr && property->parse(sp, with_the) == kZVParseStatusNormal;
            ZVErrorSuppressionCount--;
            if (!parsed)
            {
                delete property;
                sp = after;
                // A property word followed by "(" calls the user function of that name, as any
                // other word does: handler names may be property words.
                ZVCharClass next_type = 0;
                bool call = !with_the && ZVScriptPointNext(sp, next_type) == kZVParseStatusNormal &&
                            next_type == kZVCharClassLeftParenthesis;
                sp = after;
                if (call)
                {
                    ZVHandlerCallExpression *node = new (std::nothrow) ZVHandlerCallExpression();
                    if (node == nullptr)
                        return kZVParseStatusError;
                    if (node->parse(sp, false) != kZVParseStatusNormal)
                    {
                        delete node;
                        return Fail(117);
                    }
                    Attach(node);
                    expecting = false;
                    return kZVParseStatusNormal;
                }
                if (ZVExplicitVariables)
                    return Fail(118);
                // With no call following, the property word stands for itself as an unquoted
                // literal. It takes the deleted node's place in the same variable, so both
                // outcomes share the attachment below.
                property = WordLiteral(sp);
                if (property == nullptr)
                    return kZVParseStatusError;
            }
            Attach(property);
            expecting = false;
            return kZVParseStatusNormal;
        }
        case kZVTokenClassPlusMinus:
        {
            // The sign is a prefix at the start, right after an opening parenthesis, or after a
            // binary operator whose right side is still empty. In 3 - -2 the second minus finds
            // current holding 3 on the left and nothing on the right, so it is a prefix and the
            // result is 3 - (0 - 2), which is 5.
            bool unary = current == nullptr ||
                         (current->precedence == kZVPrecedenceOpenGroup && current->right == nullptr) ||
                         (current->left != nullptr && current->right == nullptr);
            if (unary)
            {
                ZVExpression *sign = ZVTheSyntaxFactory.Get().NewOperator(row->token_id);
                if (sign == nullptr)
                    return kZVParseStatusError;
                if (sign->parse(sp, the) == kZVParseStatusError)
                {
                    delete sign;
                    return kZVParseStatusError;
                }
                // The same operator node serves as sign and as subtraction. Raising its precedence
                // binds it to its operand more tightly than as a binary operator, and the null
                // left side later counts as 0.
                sign->precedence = kZVPrecedenceUnary;
                if (AttachUnary(sign) != kZVParseStatusNormal)
                    return kZVParseStatusError;
                expecting = true;
                return kZVParseStatusNormal;
            }
        }
            [[fallthrough]];
        case kZVTokenClassBinaryOperator:
        {
            if (expecting)
                return Fail(112);
            ZVExpression *op = ZVTheSyntaxFactory.Get().NewOperator(row->token_id);
            if (op == nullptr)
                return kZVParseStatusError;
            // The operator reads its remaining words before it is placed in the tree. This order
            // matters, because its parse may change its precedence, as "is in" does.
            ZVParseStatus status = op->parse(sp, the);
            if (status == kZVParseStatusError)
            {
                delete op;
                return kZVParseStatusError;
            }
            if (InsertBinary(op) != kZVParseStatusNormal)
                return kZVParseStatusError;
            if (status == kZVParseStatusComplete)
            {
                // The operator needs no further operand, so its left one moves to the right. A
                // filled right side is what CloseGroup requires and what tells a following minus
                // that it is a subtraction, so (x is a number) closes properly.
                op->right = op->left;
                op->left = nullptr;
                expecting = false;
            }
            else
                expecting = true;
            return kZVParseStatusNormal;
        }
        case kZVTokenClassLeftParenthesis:
            // A parenthesis is handled as a prefix operator: its node becomes current and stays
            // open until CloseGroup lowers the count again. Commas join operands from here on,
            // even when the caller wanted them to end the expression.
            depth++;
            items = true;
            // Each open group is a level of nesting until it closes or the parse ends.
            if (++ZVParseNestingDepth > kZVParseMaximumNesting)
                return Fail(119);
            [[fallthrough]];
        case kZVTokenClassUnaryOperator:
        {
            // A prefix operator cannot follow a complete operand.
            if (!expecting)
                return Fail(113);
            ZVExpression *op = ZVTheSyntaxFactory.Get().NewOperator(row->token_id);
            if (op == nullptr)
                return kZVParseStatusError;
            ZVParseStatus status = op->parse(sp, the);
            if (status == kZVParseStatusError)
            {
                delete op;
                return kZVParseStatusError;
            }
            if (status == kZVParseStatusComplete)
            {
                // It took its operand itself ("there is a card 1"): it stands as an operand, so
                // a ")" or an operator may follow.
                op->precedence = kZVPrecedenceFactor;
                Attach(op);
                expecting = false;
                return kZVParseStatusNormal;
            }
            if (AttachUnary(op) != kZVParseStatusNormal)
                return kZVParseStatusError;
            expecting = true;
            return kZVParseStatusNormal;
        }
        case kZVTokenClassRightParenthesis:
            return CloseGroup();
        default:
            ZVScriptPointBackup(sp);
            return Fail(117);
        }
    }

    // An operand where one is expected.
    ZVParseStatus ParseOperand(ZVCharClass type)
    {
        switch (type)
        {
        // The literal gets the token's text and its value, so both forms are ready before
        // evaluation. Ownership of the text passes to the literal; until then each failure has to
        // release it.
        case kZVCharClassNumber:
        {
            ZVStringRef text;
            if (!ZVScriptPointCopyTokenString(sp, text))
                return kZVParseStatusError;
            ZVNumberRef number;
            if (!ZVNumberParseString(text, number))
            {
                ZVValueRelease(text);
                return Fail(118);
            }
            double value = ZVNumberGetDouble(number);
            ZVValueRelease(number);
            ZVNumberLiteral *literal = new (std::nothrow) ZVNumberLiteral(text, value);
            if (literal == nullptr)
            {
                ZVValueRelease(text);
                return kZVParseStatusError;
            }
            literal->initpoint(sp);
            Attach(literal);
            expecting = false;
            return kZVParseStatusNormal;
        }
        case kZVCharClassQuote:
        {
            ZVExpression *literal = WordLiteral(sp);
            if (literal == nullptr)
                return kZVParseStatusError;
            Attach(literal);
            expecting = false;
            return kZVParseStatusNormal;
        }
        case kZVCharClassComma:
        {
            // Where commas separate arguments, a comma in place of an operand stands for an empty
            // one. The comma is given back so that the caller can count it as a separator. Where
            // commas join operands, the missing operand is the error 112.
            if (items)
                return Fail(112);
            ZVStringLiteral *literal =
                new (std::nothrow) ZVStringLiteral(reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString)));
            if (literal == nullptr)
                return kZVParseStatusError;
            literal->initpoint(sp);
            Attach(literal);
            ZVScriptPointBackup(sp);
            return kZVParseStatusComplete;
        }
        default:
            break;
        }
        const ZVKeywordEntry *row;
        // The factor table is asked before any name, so a variable cannot take over one of its
        // words unless the word's own case falls back to reading it as a name.
        if (type != kZVCharClassQuote && ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) == kZVParseStatusNormal)
            return ParseFactorWord(row);
        ZVParseStatus status = ParseName(type);
        if (status == kZVParseStatusNormal)
            expecting = false;
        return status;
    }

    // A token after a complete operand.
    ZVParseStatus ParseOperator(ZVCharClass type)
    {
        const ZVKeywordEntry *row = nullptr;
        bool is_operator = false;
        // Just these token classes can continue an expression. A word counts as an operator
        // through its row in the factor table, so "and" continues the expression while "into"
        // after a value does not.
        if (type == kZVCharClassOperator || type == kZVCharClassMinus || type == kZVCharClassRightParenthesis ||
            type == kZVCharClassIdentifier)
        {
            if (ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) == kZVParseStatusNormal)
                is_operator = row->token_class == kZVTokenClassUnaryOperator ||
                              row->token_class == kZVTokenClassBinaryOperator ||
                              row->token_class == kZVTokenClassPlusMinus ||
                              row->token_class == kZVTokenClassRightParenthesis;
            else if (type == kZVCharClassOperator)
            {
                ZVScriptPointBackup(sp);
                return Fail(117);
            }
        }
        if (is_operator)
            return ParseFactorWord(row);
        // Inside a group, or where the caller asked for it, the comma is an operator and is placed
        // like any other. Elsewhere it falls through and ends the expression.
        if (type == kZVCharClassComma && items)
        {
            ZVExpression *comma = new (std::nothrow) ZVCommaOperator();
            if (comma == nullptr)
                return kZVParseStatusError;
            comma->initpoint(sp);
            if (InsertBinary(comma) != kZVParseStatusNormal)
                return kZVParseStatusError;
            expecting = true;
            return kZVParseStatusNormal;
        }
        // Inside an open group nothing but an operator, a comma or the closing parenthesis may
        // follow an operand. Outside one, the unknown token is given back and left for the
        // statement around the expression.
        if (depth > 0)
            return Fail(119);
        ZVScriptPointBackup(sp);
        return kZVParseStatusComplete;
    }

    // Reads one token ahead and hands it to the operand or operator step. Complete from a step
    // means that the expression has ended in front of a token already given back, which is a
    // success for the caller.
    ZVParseStatus Run()
    {
        ZVCharClass type;
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
            return Fail(114);
        for (;;)
        {
            ZVParseStatus status = expecting ? ParseOperand(type) : ParseOperator(type);
            if (status == kZVParseStatusError)
                return kZVParseStatusError;
            if (status == kZVParseStatusComplete)
                return kZVParseStatusNormal;
            // The word "the" and prefix operators leave an operand due, so a single factor such as
            // -5 or (a + b) is read to its end before this stops it.
            if (single_factor && depth == 0 && !expecting)
                return kZVParseStatusNormal;
            ZVParseStatus scan = ZVScriptPointNext(sp, type);
            if (scan != kZVParseStatusNormal)
            {
                // The text has ended. This is an error when an operand is still due or a group is
                // open, and otherwise the normal end of the expression.
                if (expecting)
                    return Fail(114);
                if (depth > 0)
                    return Fail(116);
                return kZVParseStatusNormal;
            }
        }
    }
};

} // namespace

// Parses one expression at the reading position and leaves the position after it. Whatever the
// status, r_root is set and the caller owns it: after an error it may be null or a partly built
// tree, which the caller must delete.
ZVParseStatus ZVScriptPointParseExpression(ZVScriptPoint &sp, bool single_factor, bool items, ZVExpression *&r_root)
{
    ZVParseNestingLevel nesting;
    if (nesting.TooDeep())
    {
        AddParseError(sp, 119);
        r_root = nullptr;
        return kZVParseStatusError;
    }
    // Taken after this level has been counted, so putting it back removes the groups of this parse
    // and nothing else. The parser raises the count at each opening parenthesis and lowers it just
    // when one is closed, so a failure in ((a + would otherwise leave it two too high.
    uint32_t outer = ZVParseNestingDepth;
    ExpressionParser parser(sp, single_factor, items);
    ZVParseStatus status = parser.Run();
    // Groups left open by a failed parse no longer count.
    ZVParseNestingDepth = outer;
    r_root = parser.root;
    return status;
}
