// The operator classes of the syntax layer that the operator factory makes: the arithmetic
// operators ("-" among them), which also take arrays, the operators of one operand kind ("^",
// the comparisons, "contains", "&&", the bitwise ones), and the script core's own operators
// (script/expression.h) in a form that keeps their parse and evaluates through module routines.
#pragma once

#include "script/expression.h"
#include "script/syntax_services.h"

class ZVArithmeticOperator : public ZVExpression
{
public:
    int32_t token;
    // The plain number of the operands (false: none), by code chosen on the first evaluation,
    // when the operands are known, for what they are.
    bool (*number)(ZVArithmeticOperator &node, ZVExecContext &ctxt, double &r_number);

    ZVArithmeticOperator(int32_t p_token, int32_t p_precedence);
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    // Two operands that give plain numbers, where the operator cannot fail on them.
    bool evalnumber(ZVExecContext &ctxt, double &r_number) override;
    void compile(ZVSyntaxTrace &trace) override;
    // Number with number, array with number, array with array.
    virtual void getmethodinfo(const ZVExecMethodInfo *&r_methods, uint32_t &r_count);
    virtual bool hasunaryform();
};

// A comparison of two operands as plain numbers when both give them, or of a variable's text
// with a literal text that is no number (false sends the node to the general path): at first the
// code that works out how (the operands come after the node is made), then the code for what it
// found.
struct ZVPlainComparison
{
    bool (*compare)(ZVPlainComparison &self, int32_t token, ZVExpression *left, ZVExpression *right,
                    ZVExecContext &ctxt, bool &r_true);
    // How each side gives its number, set on the first comparison: 1 a local, 4 a fixed variable,
    // 5 a parameter, 6 another variable, 2 a literal whose number is held below, 3 its own plain
    // number; 0 none.
    uint8_t left_number = 0;
    uint8_t right_number = 0;
    // The orders for which the comparison is true: 1 less, 2 equal, 4 greater.
    uint8_t true_orders = 0;
    double left_constant = 0;
    double right_constant = 0;
    // The literal's text, for a comparison of a variable with a literal text that is no number,
    // and its characters when they are native.
    ZVStringRef text_constant = nullptr;
    const char_t *native_constant = nullptr;
    uint32_t native_count = 0;

    ZVPlainComparison();
};

class ZVBinaryOperator : public ZVExpression
{
public:
    int32_t token;
    ZVPlainComparison plain;

    ZVBinaryOperator(int32_t p_token, int32_t p_precedence);
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    bool evalcondition(ZVExecContext &ctxt, bool &r_true) override;
    void compile(ZVSyntaxTrace &trace) override;
    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method);
};

// The script core's own operators ("not", "and", "or", "&", "begins with", "ends with") keep the
// core's parse and are evaluated here through their Logic and Strings routines.
class ZVModuleNotOperator : public ZVNotOperator
{
public:
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVModuleAndOperator : public ZVAndOperator
{
public:
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVModuleOrOperator : public ZVOrOperator
{
public:
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVModuleConcatOperator : public ZVConcatOperator
{
public:
    ZVModuleConcatOperator() { text_join = 1; }
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    void compile(ZVSyntaxTrace &trace) override;
    bool evalnativetext(ZVExecContext &ctxt, char_t *r_chars, uint32_t room, uint32_t &r_length) override;
};

// "put <chain> after <target>" appending the parts of a join chain straight to the target's text.
// Not taken: nothing was evaluated, the join must be built first. Done: the target has the texts
// (or an error was thrown, the target as it was). Joined: the operands were evaluated but the
// target holds no text, so r_joined is the join for the general store.
enum ZVJoinAppendResult
{
    kZVJoinAppendNotTaken,
    kZVJoinAppendDone,
    kZVJoinAppendJoined,
};
ZVJoinAppendResult ZVJoinAppendToVariable(ZVExecContext &ctxt, ZVExpression *root, ZVVariableReference *target,
                                          ZVExecValue &r_joined);
// Whether the chain's form allows that (checked once per statement): a lone literal or plain
// variable, or a chain one join takes, into a plain variable.
bool ZVJoinCanAppendToVariable(ZVExpression *root, ZVVariableReference *target);

class ZVModuleBeginsWithOperator : public ZVBeginsWithOperator
{
public:
    explicit ZVModuleBeginsWithOperator(bool p_ends) : ZVBeginsWithOperator(p_ends) {}
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// "is" keeps the core's parse and the core's forms that no routine covers (within, the chunk
// walks of "is among", colours, dates, points ...); equality and the number, integer, boolean
// and array tests, and "is among the keys of", go through their Logic, Math and Arrays routines.
class ZVModuleIsOperator : public ZVIsOperator
{
public:
    ZVPlainComparison plain; // "is" and "is not" of two plain numbers, as "=" and "<>" compare them

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    bool evalcondition(ZVExecContext &ctxt, bool &r_true) override;
    void compile(ZVSyntaxTrace &trace) override;
};
