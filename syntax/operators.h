// The operator classes of the syntax layer that the operator factory makes besides the script
// core's own (script/expression.h): the arithmetic operators, which also take arrays, and the
// operators of one operand kind ("^", the comparisons, "contains", "&&", the bitwise ones).
#pragma once

#include "script/expression.h"
#include "script/syntax_services.h"

class ZVArithmeticOperator : public ZVExpression
{
public:
    int32_t token;

    ZVArithmeticOperator(int32_t p_token, int32_t p_precedence);
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    // Number with number, array with number, array with array.
    virtual void getmethodinfo(const ZVExecMethodInfo *&r_methods, uint32_t &r_count);
    virtual bool hasunaryform();
};

class ZVBinaryOperator : public ZVExpression
{
public:
    int32_t token;

    ZVBinaryOperator(int32_t p_token, int32_t p_precedence);
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method);
};
