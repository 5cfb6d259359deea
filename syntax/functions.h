// Built-in function classes of the syntax layer. The one-parameter family holds one operand
// expression, parsed as "(" argument ")" or, after "the", as "of" and one factor; each member is
// a row of a table: its parse error, the operand kind and error, and what it computes.
#pragma once

#include "script/expression.h"
#include "script/syntax_services.h"

struct ZVOneParameterFunctionInfo;

class ZVOneParameterFunction : public ZVExpression
{
public:
    const ZVOneParameterFunctionInfo *info;
    ZVExpression *parameter = nullptr; // owned

    explicit ZVOneParameterFunction(const ZVOneParameterFunctionInfo *p_info) : info(p_info) {}
    ~ZVOneParameterFunction() override;
    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override;
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    // The length of a text its parameter can measure without making it (a chunk's).
    bool evalnumber(ZVExecContext &ctxt, double &r_number) override;
    void compile(ZVSyntaxTrace &trace) override;
    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method);
    virtual ZVExpression *getparameter() { return parameter; }
};

// The one-parameter function of the token, or none.
ZVExpression *ZVOneParameterFunctionCreate(int32_t token);
