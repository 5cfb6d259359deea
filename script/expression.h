// Expressions of the script language: the node base class every operand, function and operator
// derives from, the literal and user-function-call nodes, the operator-precedence parser that
// builds a tree of nodes from a script point, the argument-list parsers that the function classes
// share, and the operators whose evaluation is more than one module routine (and, or, not, "&",
// the comma, grouping, minus, begins with, ends with, is, there is). The factories that make
// operator and function nodes from token ids are in script/syntax_services.h.
#pragma once

#include "system/settings.h"
#include "system/stack_depth.h"
#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/exec_value.h"
#include "script/handler_call.h"
#include "script/scanner.h"

struct ZVVariable;
struct ZVContainer;
struct ZVParameter;
class ZVVariableReference;

// The syntax trace recorder; the compile operations describe nodes to it. Nothing in the engine
// calls them while scripts run.
struct ZVSyntaxTrace;

// Operator precedences; a higher level binds tighter.
enum : int32_t
{
    kZVPrecedenceOpenGroup = 1,
    kZVPrecedenceOr = 2,
    kZVPrecedenceAnd = 3,
    kZVPrecedenceBitOr = 4,
    kZVPrecedenceBitXor = 5,
    kZVPrecedenceBitAnd = 6,
    kZVPrecedenceEquality = 7,   // =, <>, is
    kZVPrecedenceComparison = 8, // <, <=, >, >=, contains, begins with, ends with, is in
    kZVPrecedenceConcat = 9,     // &, &&, the comma operator
    kZVPrecedenceAddition = 10,
    kZVPrecedenceMultiplication = 11,
    kZVPrecedencePower = 12,
    kZVPrecedenceUnary = 13, // not, bitnot, there is, unary + and -
    kZVPrecedenceFactor = 14,
};

// The operator token ids of the factor table.
enum : int32_t
{
    kZVOperatorGrouping = 1,
    kZVOperatorNot = 2,
    kZVOperatorBitNot = 3,
    kZVOperatorPower = 4,
    kZVOperatorThere = 5,
    kZVOperatorTimes = 6,
    kZVOperatorOver = 7,
    kZVOperatorDiv = 8,
    kZVOperatorMod = 9,
    kZVOperatorPlus = 10,
    kZVOperatorMinus = 11,
    kZVOperatorConcat = 12,
    kZVOperatorConcatSpace = 13,
    kZVOperatorLessThan = 14,
    kZVOperatorLessOrEqual = 15,
    kZVOperatorGreaterOrEqual = 16,
    kZVOperatorGreaterThan = 17,
    kZVOperatorContains = 18,
    kZVOperatorNotEqual = 19,
    kZVOperatorEqual = 20,
    kZVOperatorIs = 21,
    kZVOperatorBitAnd = 22,
    kZVOperatorBitXor = 23,
    kZVOperatorBitOr = 24,
    kZVOperatorAnd = 25,
    kZVOperatorOr = 26,
    kZVOperatorWrap = 27,
    kZVOperatorBegins = 28,
    kZVOperatorEnds = 29,
};

// The execution error of a node whose class has no evaluation: the routine is not available.
constexpr int32_t kZVExecErrorEvalNotImplemented = 573;

class ZVExpression
{
public:
    uint16_t line = 0;
    uint16_t column = 0;
    int32_t precedence = kZVPrecedenceFactor;
    // The text joins set this in their nodes: 1 for "&", 2 for "&&". A chain of them down the
    // left side is joined in one pass into one buffer.
    uint8_t text_join = 0;
    // Set by the nodes whose evaluation reads nothing but themselves or their variable: 1 for a
    // string literal, 2 for a variable reference, 3 for a number literal, 4 for a constant.
    uint8_t plain_operand = 0;
    // 1 for the nodes whose evalnumber, when it answers, gives the number their eval would give
    // (the arithmetic of plain numbers): a statement may ask it first.
    uint8_t number_only = 0;
    // 1 for the nodes whose evalnumber never answers (a handler call): a numeric operand of
    // that kind is evaluated at once.
    uint8_t never_number = 0;
    ZVExpression *parent = nullptr; // while the tree is built; not owned
    ZVExpression *left = nullptr;   // owned
    ZVExpression *right = nullptr;  // owned

    ZVExpression() = default;
    explicit ZVExpression(int32_t p_precedence) : precedence(p_precedence) {}
    ZVExpression(const ZVExpression &) = delete;
    ZVExpression &operator=(const ZVExpression &) = delete;

    // The virtual operations in their slot order.
    virtual ~ZVExpression();
    // Records the node's position; answers 1.
    virtual ZVParseStatus parse(ZVScriptPoint &sp, bool the);
    // A node that never overrides eval is a fault of the engine: it writes a line to standard
    // error and fails with execution error 573.
    virtual void eval(ZVExecContext &ctxt, ZVExecValue &r_value);
    virtual void compile(ZVSyntaxTrace &trace);
    virtual void compile_out(ZVSyntaxTrace &trace);
    virtual bool evalcontainer(ZVExecContext &ctxt, ZVContainer *&r_container);
    virtual ZVVariable *getvariable(ZVExecContext &ctxt);
    virtual ZVVariableReference *getrootvariablereference();
    // The fast form of a numeric operand: the node's plain number, where it can give one without
    // evaluating (a plain variable holding a number, a literal under the numeric hint); false,
    // with nothing done, sends the caller to eval.
    virtual bool evalnumber(ZVExecContext &ctxt, double &r_number);
    // The fast form of a condition: whether the node is true, where it can tell without making a
    // value (a comparison of plain numbers); false, with nothing done, sends the caller to eval.
    virtual bool evalcondition(ZVExecContext &ctxt, bool &r_true);
    // The length in characters of the node's text, where it can tell without making the text (a
    // chunk of a plain variable's native text); false, with nothing done, sends the caller to eval.
    virtual bool evalnativelength(ZVExecContext &ctxt, uint32_t &r_length);
    // The node's native text written into the room given, where it can make it without a value (a
    // join of plain operands); false, with nothing done that shows, sends the caller to eval.
    virtual bool evalnativetext(ZVExecContext &ctxt, char_t *r_chars, uint32_t room, uint32_t &r_length);

    // Records line and column from the script point's error position.
    void initpoint(const ZVScriptPoint &sp);
};

// Evaluates the node and converts the result to the tag (the payload of that tag is written).
// A failing status stops it: false, nothing written.
bool ZVExpressionEvalAs(ZVExpression *expression, ZVExecContext &ctxt, ZVExecValueTag tag, void *r_payload);

// Deletes an array of n nodes, last first; the array itself is the caller's.
void ZVExpressionDeleteArray(ZVExpression **nodes, uint32_t count);

// ---- The expression parser ---------------------------------------------------------------------

// Parses the longest expression at the current position and leaves the script point on the first
// token that does not belong to it (that token is backed up). With single_factor it stops after
// the first complete operand; with items a comma joins items (the comma operator), without it a
// comma ends the expression outside parentheses. Failures add their code at the script point.
// On failure the partly built tree is still handed out: the caller deletes it.
ZVParseStatus ZVScriptPointParseExpression(ZVScriptPoint &sp, bool single_factor, bool items, ZVExpression *&r_root);

// The "explicitvariables" property (ZVExplicitVariables, system/settings.h): names that are not
// declared are errors rather than new variables or unquoted literals.

// ---- Argument lists of built-in functions --------------------------------------------------------

constexpr uint32_t kZVFunctionMaximumArguments = 7;

// Parses "(" expression {"," expression} ")" into at most seven nodes. Errors: 124 no "(", 125 a
// missing ")" or an eighth argument, 126 a separator other than ",", 122 an argument that fails.
ZVParseStatus ZVFunctionParseArgumentList(ZVScriptPoint &sp, ZVExpression **r_arguments, uint32_t &r_count);
// The list, then a check that the count lies within [minimum, maximum]; a count that does not fit
// deletes what was parsed and answers 0 without a further error. With the "the" flag the forms
// whose minimum is 1 and maximum 1 or 2 read "of" and one factor instead (123 without "of", 122
// when the factor fails); the 0-or-1 form takes "of" as optional and parses a full expression.
ZVParseStatus ZVFunctionParseArguments(ZVScriptPoint &sp, bool the, uint32_t minimum, uint32_t maximum,
                                       ZVExpression **r_arguments, uint32_t &r_count);

// ---- Literals ------------------------------------------------------------------------------------

class ZVStringLiteral : public ZVExpression
{
public:
    ZVValueRef value; // owned: a name or string
    // The value's native text when it is short, copied by the first join that gathers it (the
    // text never changes): kZVLiteralTextUnread until then, kZVLiteralTextNone for a text that is
    // longer or not native. The copy is padded with zeros to its room.
    static constexpr uint8_t kZVLiteralTextUnread = 255, kZVLiteralTextNone = 254;
    uint8_t short_length = kZVLiteralTextUnread;
    char_t short_text[16];

    explicit ZVStringLiteral(ZVValueRef p_value); // takes the reference
    ~ZVStringLiteral() override;
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    // Pushes the value fixed at parse time.
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVNumberLiteral : public ZVExpression
{
public:
    ZVStringRef text; // owned: the number as written
    double number;

    ZVNumberLiteral(ZVStringRef p_text, double p_number); // takes the text
    ~ZVNumberLiteral() override;
    // The double under the context's numeric hint, else the text as written.
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    bool evalnumber(ZVExecContext &ctxt, double &r_number) override;
    // Pushes the value fixed at parse time.
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVConstantLiteral : public ZVExpression
{
public:
    ZVStringRef text; // owned
    double number;    // kZVScriptConstantNoNumber when the constant has none

    ZVConstantLiteral(ZVStringRef p_text, double p_number); // takes the text
    ~ZVConstantLiteral() override;
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    // Pushes the value fixed at parse time.
    void compile(ZVSyntaxTrace &trace) override;
};

// Turns the current token into a constant literal: the handler's and the script's declared
// constants first (when the script point has a handler), then the built-in constants ("null" is
// one U+0000 character, "empty" the empty string, both without number). 1, or 4 for no constant.
ZVParseStatus ZVScriptPointParseConstant(ZVScriptPoint &sp, ZVExpression *&r_literal);

// ---- User function calls -------------------------------------------------------------------------

class ZVHandler;

enum : uint8_t
{
    kZVHandlerCallResolved = 1,
    kZVHandlerCallToNowhere = 2,
};

class ZVHandlerCallExpression : public ZVExpression
{
public:
    ZVHandlerCallExpression() { never_number = 1; }
    ZVScriptObject *object = nullptr;         // for which it was parsed; not owned
    ZVNameRef name = nullptr;           // owned
    ZVParameter *parameters = nullptr;  // owned chain
    uint8_t flags = 0;
    ZVHandler *handler = nullptr;       // once resolved; not owned
    ZVPrivateLookupMemo memo;

    ~ZVHandlerCallExpression() override;
    // The script point stands after the function's name; "(" must follow (124); parameters are
    // separated by "," and closed by ")" (125 for a failed scan, 126 another token, 122 a
    // parameter that fails); any failure adds 143.
    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override;
    // Calls the function handler; its value is a copy of the result variable. A call that is not
    // handled adds 219 with the function's name as hint.
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
};

// ---- Operators with their own parse or evaluation ------------------------------------------------

class ZVGroupingOperator : public ZVExpression
{
public:
    ZVGroupingOperator() : ZVExpression(kZVPrecedenceOpenGroup) {}
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    // Traces the grouped expression itself.
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVAndOperator : public ZVExpression
{
public:
    ZVAndOperator() : ZVExpression(kZVPrecedenceAnd) {}
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
};

class ZVOrOperator : public ZVExpression
{
public:
    ZVOrOperator() : ZVExpression(kZVPrecedenceOr) {}
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
};

class ZVNotOperator : public ZVExpression
{
public:
    ZVNotOperator() : ZVExpression(kZVPrecedenceUnary) {}
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
};

class ZVConcatOperator : public ZVExpression
{
public:
    ZVConcatOperator() : ZVExpression(kZVPrecedenceConcat) {}
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
};

class ZVCommaOperator : public ZVExpression
{
public:
    ZVCommaOperator() : ZVExpression(kZVPrecedenceConcat) {}
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
};

class ZVMinusOperator : public ZVExpression
{
public:
    ZVMinusOperator() : ZVExpression(kZVPrecedenceAddition) {}
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
};

class ZVBeginsWithOperator : public ZVExpression
{
public:
    bool ends; // the "ends with" form

    explicit ZVBeginsWithOperator(bool p_ends) : ZVExpression(kZVPrecedenceComparison), ends(p_ends) {}
    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override; // "with" must follow (473)
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
};

// The forms of "is".
enum : uint8_t
{
    kZVIsFormAmong = 1,
    kZVIsFormNotAmong = 2,
    kZVIsFormIs = 3,
    kZVIsFormIn = 4,
    kZVIsFormIsNot = 5,
    kZVIsFormNotIn = 6,
    kZVIsFormWithin = 7,
    kZVIsFormNotWithin = 8,
    kZVIsFormAmongDragData = 9,
    kZVIsFormNotAmongDragData = 10,
    kZVIsFormAmongClipboardData = 11,
    kZVIsFormNotAmongClipboardData = 12,
};

// The "is a" types (the rows of the type-word table).
enum : uint8_t
{
    kZVIsTypeNone = 0,
    kZVIsTypeColor = 2,
    kZVIsTypeDate = 3,
    kZVIsTypeInteger = 4,
    kZVIsTypeBoolean = 5,
    kZVIsTypeNumber = 6,
    kZVIsTypePoint = 7,
    kZVIsTypeRectangle = 8,
    kZVIsTypeArray = 9,
    kZVIsTypeAscii = 10,
};

class ZVIsOperator : public ZVExpression
{
public:
    uint8_t form = kZVIsFormIs;
    uint8_t type = kZVIsTypeNone; // for "is a"
    int32_t unit = 0;             // the chunk unit of "is among"; 99 for the keys of an array

    ZVIsOperator() : ZVExpression(kZVPrecedenceEquality) {}
    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override;
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
};

// The things "there is" asks about (rows of the there-is table); 0 is an object reference.
enum : uint8_t
{
    kZVThereIsObject = 0,
    kZVThereIsFolder = 1,
    kZVThereIsFile = 2,
    kZVThereIsProcess = 3,
    kZVThereIsUrl = 4,
};

class ZVThereIsOperator : public ZVExpression
{
public:
    uint8_t what = kZVThereIsObject;
    bool negated = false;
    ZVExpression *object = nullptr; // the object reference or the named thing; owned

    ZVThereIsOperator() : ZVExpression(kZVPrecedenceUnary) {}
    ~ZVThereIsOperator() override;
    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override;
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
};

// ---- Shared by the operator classes ---------------------------------------------------------------

// Whether an operand may be evaluated at this depth of the stack. Operators nest without end
// ("1+1+...", "not not ..."), each level a frame of the evaluation: past the operands' limit the
// operand fails with the recursion-limit error, as a handler call does past its own.
// A plain operand (a literal, a variable) evaluates nothing below it and is not asked. The
// failure answers true, and throws nothing, while the debugger's handlers run with the guard down.
bool ZVExpressionFailTooDeep(ZVExecContext &ctxt);
inline bool ZVExpressionCheckDepth(ZVExecContext &ctxt)
{
    return ZVEngineCheckOperandDepth() || ZVExpressionFailTooDeep(ctxt);
}
inline bool ZVExpressionCheckDepth(ZVExecContext &ctxt, const ZVExpression *operand)
{
    return operand->plain_operand != 0 || ZVExpressionCheckDepth(ctxt);
}

// Equality as "=" and "is" see it: numbers (and texts that read as numbers) as numbers, arrays
// element by element, everything else as text under the context's case sensitivity.
bool ZVExpressionValuesAreEqual(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b);
// An arithmetic operand as a double (tag 11) or an array (tag 6); a missing operand is 0. On
// failure the code is added.
bool ZVExpressionEvalNumericOperand(ZVExecContext &ctxt, ZVExpression *operand, int32_t code, ZVExecValue &r_value);
// The rest of that once the operand's eval gave the raw value (its hint given back), which is
// taken: settled as ZVExecContextEvalExprAsIs settles it, then made a double or an array.
bool ZVExpressionSettleNumericOperand(ZVExecContext &ctxt, int32_t code, ZVExecValue &raw, ZVExecValue &r_value);
// The same for an operand whose plain number is not asked for (or gave none): its eval as
// ZVExecContextEvalExprAsIs runs it; a plain number without an error (a call's usual result)
// needs none of the settling.
inline bool ZVExpressionEvalNumericOperandValue(ZVExecContext &ctxt, ZVExpression *operand, int32_t code,
                                                ZVExecValue &r_value)
{
    if (!ZVExpressionCheckDepth(ctxt, operand))
        return false;
    ZVExecValue raw = {};
    uint8_t saved_hint = ctxt.numeric_hint;
    operand->eval(ctxt, raw);
    ctxt.numeric_hint = saved_hint;
    if (raw.type == kZVExecValueTagDouble && !ZVExecContextHasError(ctxt))
    {
        r_value = raw;
        return true;
    }
    return ZVExpressionSettleNumericOperand(ctxt, code, raw, r_value);
}
// Element-wise arithmetic: each element of a with the number b, or with the element of the array
// b under the same key (both arrays must have the same keys). The code is added on failure.
bool ZVArithmeticOnArrays(ZVExecContext &ctxt, ZVArrayRef a, const ZVExecValue &b, double (*op)(double, double),
                          int32_t code, ZVArrayRef &r_result);

// ---- Operands parsed by other parts of the core ------------------------------------------------
// Defined with the chunk and property classes; each makes an unparsed node (none when memory runs
// out), which the parser then parses from the backed-up word with the "the" flag.

ZVExpression *ZVChunkCreateExpression();
ZVExpression *ZVPropertyCreateExpression();
// Whether a "there is" object reference names an existing object (the object model answers).
bool ZVChunkEvalThereIsObject(ZVExpression *chunk, ZVExecContext &ctxt, bool &r_exists);
