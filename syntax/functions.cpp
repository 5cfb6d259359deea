// The one-parameter function classes built so far ("abs", "length"): the shared parse of one
// argument and an evaluation of the operand to the kind of the row.

#include "syntax/functions.h"

#include <cmath>
#include <new>

#include "foundation/string.h"
#include "foundation/value.h"
#include "script/error_list.h"
#include "script/evaluate.h"

struct ZVOneParameterFunctionInfo
{
    int32_t token;
    uint16_t parse_error;
    ZVExecValueTag operand;
    int32_t operand_error;
    ZVExecMethodInfo method;
    void (*compute)(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
};

namespace
{

void Abs(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    r_result.double_value = std::fabs(operand.double_value);
    r_result.type = kZVExecValueTagDouble;
}

void Length(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    r_result.int_value = int32_t(ZVStringGetLength(operand.stringref_value));
    r_result.type = kZVExecValueTagInt;
}

const ZVOneParameterFunctionInfo kFunctions[] = {
    {1, 3, kZVExecValueTagDouble, 3, {"Math.Abs", 2}, Abs},
    {101, 213, kZVExecValueTagStringRef, 281, {"Strings.Length", 2}, Length},
};

} // namespace

ZVOneParameterFunction::~ZVOneParameterFunction() { delete parameter; }

ZVParseStatus ZVOneParameterFunction::parse(ZVScriptPoint &sp, bool the)
{
    initpoint(sp);
    ZVExpression *arguments[kZVFunctionMaximumArguments];
    uint32_t count;
    if (ZVFunctionParseArguments(sp, the, 1, 1, arguments, count) != kZVParseStatusNormal)
    {
        ZVErrorListAddAtScriptPoint(ZVParseErrorList, info->parse_error, sp);
        return kZVParseStatusError;
    }
    parameter = arguments[0];
    return kZVParseStatusNormal;
}

void ZVOneParameterFunction::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    ZVExecValue operand = {};
    bool ok;
    if (info->operand == kZVExecValueTagDouble)
        ok = ZVExecContextEvalExprKind11(ctxt, parameter, info->operand_error, operand.double_value);
    else
        ok = ZVExecContextEvalExpr(ctxt, parameter, info->operand_error, operand.stringref_value);
    if (!ok)
        return;
    operand.type = info->operand;
    r_value = ZVExecValue{};
    info->compute(ctxt, operand, r_value);
    ZVExecValueFree(operand);
}

void ZVOneParameterFunction::getmethodinfo(const ZVExecMethodInfo *&r_method) { r_method = &info->method; }

ZVExpression *ZVOneParameterFunctionCreate(int32_t token)
{
    for (const ZVOneParameterFunctionInfo &info : kFunctions)
        if (info.token == token)
            return new (std::nothrow) ZVOneParameterFunction(&info);
    return nullptr;
}
