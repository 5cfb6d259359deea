// The list-parameter functions (the statistics: average, min, max, median, sum, the means,
// deviations and variances) and the statistics list evaluation that turns their parameters into
// doubles. Each class is a row: its token, parse and execution errors, descriptor and routine.

#include "syntax/function_frame.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/value.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/parameter.h"

struct ZVListParameterFunctionInfo
{
    int32_t token;
    uint16_t parse_error;
    int32_t exec_error;
    ZVExecMethodInfo method;
    // The statistic of the values; false on a domain error.
    bool (*compute)(const double *values, uint32_t count, double &r_result);
};

namespace
{

constexpr int32_t kExecErrorListEvaluation = 220;

double Sum(const double *values, uint32_t count)
{
    double sum = 0;
    for (uint32_t i = 0; i < count; i++)
        sum += values[i];
    return sum;
}

double Mean(const double *values, uint32_t count) { return count == 0 ? 0 : Sum(values, count) / count; }

// The sum of the squared distances from the mean.
double SquaredDeviations(const double *values, uint32_t count)
{
    double mean = Mean(values, count), sum = 0;
    for (uint32_t i = 0; i < count; i++)
        sum += (values[i] - mean) * (values[i] - mean);
    return sum;
}

bool Finite(double x, double &r_result)
{
    r_result = x;
    return std::isfinite(x);
}

bool ArithmeticMean(const double *values, uint32_t count, double &r_result) { return Finite(Mean(values, count), r_result); }

bool AverageDeviation(const double *values, uint32_t count, double &r_result)
{
    double mean = Mean(values, count), sum = 0;
    for (uint32_t i = 0; i < count; i++)
        sum += std::fabs(values[i] - mean);
    return Finite(count == 0 ? 0 : sum / count, r_result);
}

bool GeometricMean(const double *values, uint32_t count, double &r_result)
{
    if (count == 0)
        return Finite(0, r_result);
    double logs = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        if (values[i] < 0)
            return false;
        if (values[i] == 0)
            return Finite(0, r_result);
        logs += std::log(values[i]);
    }
    return Finite(std::exp(logs / count), r_result);
}

bool HarmonicMean(const double *values, uint32_t count, double &r_result)
{
    if (count == 0)
        return Finite(0, r_result);
    double sum = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        if (values[i] == 0)
            return false;
        sum += 1 / values[i];
    }
    return Finite(count / sum, r_result);
}

bool Max(const double *values, uint32_t count, double &r_result)
{
    r_result = count == 0 ? 0 : *std::max_element(values, values + count);
    return true;
}

bool Min(const double *values, uint32_t count, double &r_result)
{
    r_result = count == 0 ? 0 : *std::min_element(values, values + count);
    return true;
}

bool Median(const double *values, uint32_t count, double &r_result)
{
    if (count == 0)
        return Finite(0, r_result);
    double *sorted = nullptr;
    if (!ZVMemoryAllocate(sizeof(double) * count, reinterpret_cast<void *&>(sorted)))
        return false;
    std::copy(values, values + count, sorted);
    std::sort(sorted, sorted + count);
    double median = count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
    ZVMemoryDeallocate(sorted);
    return Finite(median, r_result);
}

bool PopulationVariance(const double *values, uint32_t count, double &r_result)
{
    return Finite(count == 0 ? 0 : SquaredDeviations(values, count) / count, r_result);
}

bool PopulationStdDev(const double *values, uint32_t count, double &r_result)
{
    return Finite(count == 0 ? 0 : std::sqrt(SquaredDeviations(values, count) / count), r_result);
}

bool SampleVariance(const double *values, uint32_t count, double &r_result)
{
    return Finite(count < 2 ? 0 : SquaredDeviations(values, count) / (count - 1), r_result);
}

bool SampleStdDev(const double *values, uint32_t count, double &r_result)
{
    return Finite(count < 2 ? 0 : std::sqrt(SquaredDeviations(values, count) / (count - 1)), r_result);
}

bool SumOf(const double *values, uint32_t count, double &r_result) { return Finite(Sum(values, count), r_result); }

const ZVListParameterFunctionInfo kFunctions[] = {
    {6, 24, 36, {"Math.ArithmeticMean", 2}, ArithmeticMean},
    {10, 24, 36, {"Math.AverageDeviation", 2}, AverageDeviation},
    {84, 526, 791, {"Math.GeometricMean", 2}, GeometricMean},
    {87, 527, 792, {"Math.HarmonicMean", 2}, HarmonicMean},
    {117, 239, 306, {"Math.Max", 2}, Max},
    {121, 243, 309, {"Math.Median", 2}, Median},
    {126, 245, 316, {"Math.Min", 2}, Min},
    {163, 528, 793, {"Math.PopulationStdDev", 2}, PopulationStdDev},
    {164, 529, 794, {"Math.PopulationVariance", 2}, PopulationVariance},
    {203, 400, 574, {"Math.SampleStdDev", 2}, SampleStdDev},
    {204, 530, 795, {"Math.SampleVariance", 2}, SampleVariance},
    {211, 408, 584, {"Math.Sum", 2}, SumOf},
};

// Appends one double, growing the array by one element.
bool Append(double *&x_values, uint32_t &x_count, double value)
{
    if (x_count == UINT32_MAX / sizeof(double))
        return false;
    void *block = x_values;
    if (!ZVMemoryReallocate(block, sizeof(double) * (x_count + 1), block))
        return false;
    x_values = static_cast<double *>(block);
    x_values[x_count++] = value;
    return true;
}

// A value as a double; failure is 220.
bool ValueToDouble(ZVExecContext &ctxt, ZVValueRef value, double &r_double)
{
    if (ZVExecContextConvertToDoubleValue(ctxt, value, r_double) && !ZVExecStatusIsError(ctxt.status))
        return true;
    ZVExecContextLegacyThrow(ctxt, kExecErrorListEvaluation);
    return false;
}

// The comma-separated items of the text; an empty item counts 0.
bool AppendItems(ZVExecContext &ctxt, ZVStringRef text, double *&x_values, uint32_t &x_count)
{
    uint32_t length = ZVStringGetLength(text), start = 0;
    if (length == 0)
        return true;
    for (;;)
    {
        uint32_t comma;
        if (!ZVStringFirstIndexOfChar(text, ',', start, kZVStringOptionCompareExact, comma))
            comma = length;
        double value = 0;
        if (comma > start)
        {
            ZVStringRef item;
            if (!ZVStringCopySubstring(text, start, comma - start, item))
                return false;
            bool ok = ValueToDouble(ctxt, reinterpret_cast<ZVValueRef>(item), value);
            ZVValueRelease(item);
            if (!ok)
                return false;
        }
        if (!Append(x_values, x_count, value))
            return false;
        if (comma >= length)
            return true;
        start = comma + 1;
    }
}

} // namespace

bool ZVStatisticsEvalParameters(ZVListParameterFunction *function, ZVExecContext &ctxt, double *&r_values,
                                uint32_t &r_count)
{
    double *values = nullptr;
    uint32_t count = 0;
    ZVParameter *first = function->parameters;
    bool ok = true;
    if (first != nullptr && first->next != nullptr)
    {
        for (ZVParameter *parameter = first; ok && parameter != nullptr; parameter = parameter->next)
        {
            ZVExecValue value = {};
            double number = 0;
            if (!ZVParameterEvalExecValue(parameter, ctxt, value) || ZVExecStatusIsError(ctxt.status))
            {
                ZVExecContextLegacyThrow(ctxt, kExecErrorListEvaluation);
                ok = false;
                break;
            }
            ok = ZVExecValueConvert(ctxt, value.type, &value, kZVExecValueTagDouble, &number);
            if (!ok)
                ZVExecContextLegacyThrow(ctxt, kExecErrorListEvaluation);
            ok = ok && Append(values, count, number);
        }
    }
    else if (first != nullptr)
    {
        ZVValueRef value = nullptr;
        ZVExecValue x_value = {};
        if (!ZVParameterEvalExecValue(first, ctxt, x_value) || ZVExecStatusIsError(ctxt.status) ||
            !ZVExecValueToValue(ctxt, x_value.type, &x_value, value))
        {
            ZVExecContextLegacyThrow(ctxt, kExecErrorListEvaluation);
            ok = false;
        }
        else if (ZVValueGetTypeCode(value) == kZVValueTypeCodeArray)
        {
            uintptr_t position = 0;
            ZVNameRef key;
            ZVValueRef element;
            while (ok && ZVArrayIterate(reinterpret_cast<ZVArrayRef>(value), position, key, element))
            {
                double number = 0;
                ok = ValueToDouble(ctxt, element, number) && Append(values, count, number);
            }
        }
        else
        {
            ZVStringRef text = nullptr;
            if (!ZVExecContextConvertToString(ctxt, value, text))
            {
                ZVExecContextLegacyThrow(ctxt, kExecErrorListEvaluation);
                ok = false;
            }
            else
                ok = AppendItems(ctxt, text, values, count);
            ZVValueRelease(text);
        }
        ZVValueRelease(value);
    }
    if (!ok)
    {
        ZVMemoryDeallocate(values);
        return false;
    }
    r_values = values;
    r_count = count;
    return true;
}

ZVListParameterFunction::~ZVListParameterFunction() { ZVParameterDeleteChain(parameters); }

ZVParseStatus ZVListParameterFunction::parse(ZVScriptPoint &sp, bool the)
{
    initpoint(sp);
    ZVCharClass type = 0;
    uint16_t code = 0;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassLeftParenthesis)
        code = 124;
    ZVScriptPoint saved = sp;
    if (code == 0 && ZVScriptPointNext(sp, type) == kZVParseStatusNormal && type == kZVCharClassRightParenthesis)
        return kZVParseStatusNormal;
    sp = saved;
    ZVParameter **tail = &parameters;
    while (code == 0)
    {
        ZVParameter *parameter = nullptr;
        if (!ZVParameterCreate(parameter))
            return kZVParseStatusError;
        *tail = parameter;
        tail = &parameter->next;
        ZVScriptPointGetErrorPosition(sp, parameter->line, parameter->column);
        // A comma directly before ")" leaves an empty last parameter.
        ZVScriptPoint before = sp;
        if (ZVScriptPointNext(sp, type) == kZVParseStatusNormal && type == kZVCharClassRightParenthesis)
            return kZVParseStatusNormal;
        sp = before;
        if (ZVScriptPointParseExpression(sp, false, false, parameter->expression) != kZVParseStatusNormal)
        {
            ZVErrorListAddAtScriptPoint(ZVParseErrorList, 122, sp);
            code = 122;
            break;
        }
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusNormal && type == kZVCharClassRightParenthesis)
            return kZVParseStatusNormal;
        if (status != kZVParseStatusNormal)
            code = 125;
        else if (type != kZVCharClassComma)
            code = 126;
    }
    if (code != 122)
        ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp);
    ZVErrorListAdd(ZVParseErrorList, info->parse_error, line, column, nullptr);
    return kZVParseStatusError;
}

void ZVListParameterFunction::getmethodinfo(const ZVExecMethodInfo *&r_method) { r_method = &info->method; }

void ZVListParameterFunction::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    r_value = ZVExecValue{};
    double *values = nullptr;
    uint32_t count = 0;
    if (!ZVStatisticsEvalParameters(this, ctxt, values, count))
    {
        ZVExecContextLegacyThrow(ctxt, info->exec_error);
        return;
    }
    double result = 0;
    if (!info->compute(values, count, result))
        ZVExecContextLegacyThrow(ctxt, info->exec_error);
    ZVMemoryDeallocate(values);
    if (ZVExecStatusIsError(ctxt.status))
        return;
    r_value.double_value = result;
    r_value.type = kZVExecValueTagDouble;
}

ZVExpression *ZVListParameterFunctionCreate(int32_t token)
{
    for (const ZVListParameterFunctionInfo &info : kFunctions)
        if (info.token == token)
            return new (std::nothrow) ZVListParameterFunction(&info);
    return nullptr;
}
