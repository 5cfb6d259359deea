// The list-parameter functions (the statistics: average, min, max, median, sum, the means,
// deviations and variances) and the statistics list evaluation that turns their parameters into
// doubles. Each class is a row: its token, parse and execution errors and the descriptor of its
// Math routine, which computes the statistic.

#include "syntax/function_frame.h"

#include <new>

#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/value.h"
#include "script/compile.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/parameter.h"
#include "syntax/module_routines.h"

// Each function object holds a pointer to one of these rows, and that row decides what it reports
// and which routine it runs. parse reads the parenthesised parameters into an owned chain. At run
// time ZVStatisticsEvalParameters turns the chain into a heap array of doubles, and eval passes
// the array to the row's routine and frees it. The position of a row in kFunctions also selects
// its slot in gRoutineRows, so a row is identified by address and must never be copied.
struct ZVListParameterFunctionInfo
{
    int32_t token;
    // Added after the specific syntax error, at the function's own position.
    uint16_t parse_error;
    // Thrown by eval on top of whatever the parameter evaluation has already thrown.
    int32_t exec_error;
    ZVExecMethodInfo method;
};

namespace
{

// Shared by the functions here for an operand that cannot be evaluated or converted.
constexpr int32_t kExecErrorListEvaluation = 220;

// The module routine is called through this type, so its real signature has to match: context,
// values, count, result.
typedef void (*ListRoutine)(ZVExecContext &, const double *, uint32_t, double &);

// Lookup by token is a linear search, so the order does not matter to it. The order does fix the
// cache slots: "Math.Max" is element 4 and uses gRoutineRows[4]. The first two rows share their
// error codes.
const ZVListParameterFunctionInfo kFunctions[] = {
    {6, 24, 36, {"Math.ArithmeticMean", 2}},
    {10, 24, 36, {"Math.AverageDeviation", 2}},
    {84, 526, 791, {"Math.GeometricMean", 2}},
    {87, 527, 792, {"Math.HarmonicMean", 2}},
    {117, 239, 306, {"Math.Max", 2}},
    {121, 243, 309, {"Math.Median", 2}},
    {126, 245, 316, {"Math.Min", 2}},
    {163, 528, 793, {"Math.PopulationStdDev", 2}},
    {164, 529, 794, {"Math.PopulationVariance", 2}},
    {203, 400, 574, {"Math.SampleStdDev", 2}},
    {204, 530, 795, {"Math.SampleVariance", 2}},
    {211, 408, 584, {"Math.Sum", 2}},
};
constexpr uint32_t kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

// The module rows of the rows' routines, found on first use (engine thread only).
const ZVModuleMethod *gRoutineRows[kFunctionCount];

// Appends one double, growing the array by one element.
bool Append(double *&x_values, uint32_t &x_count, double value)
{
    // Keeps the byte size within 32 bits. The largest count reached is 536870911, which is
    // 4294967288 bytes. Testing for equality is enough because the count grows by one from 0.
    if (x_count == UINT32_MAX / sizeof(double))
        return false;
    // x_values is replaced only after the reallocation succeeds, so on failure the caller still
    // holds its earlier pointer and count.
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
    // Both tests are needed: the conversion counts only if it returns true and leaves no error in
    // the context status.
    if (ZVExecContextConvertToDoubleValue(ctxt, value, r_double) && !ZVExecStatusIsError(ctxt.status))
        return true;
    ZVExecContextLegacyThrow(ctxt, kExecErrorListEvaluation);
    return false;
}

// The comma-separated items of the text; an empty item counts 0.
bool AppendItems(ZVExecContext &ctxt, ZVStringRef text, double *&x_values, uint32_t &x_count)
{
    uint32_t length = ZVStringGetLength(text), start = 0;
    // Empty text gives no values at all, while "," gives two zeros and "3,,5" gives 3, 0, 5.
    if (length == 0)
        return true;
    for (;;)
    {
        uint32_t comma;
        // With no further comma the item runs to the end of the text, and comma == length then
        // marks the last round.
        if (!ZVStringFirstIndexOfChar(text, ',', start, kZVStringOptionCompareExact, comma))
            comma = length;
        double value = 0;
        if (comma > start)
        {
            ZVStringRef item;
            if (!ZVStringCopySubstring(text, start, comma - start, item))
                return false;
            bool ok = ValueToDouble(ctxt, reinterpret_cast<ZVValueRef>(item), value);
            // Released before the result is tested, so the failure path does not leak the item.
            ZVValueRelease(item);
            if (!ok)
                return false;
        }
        if (!Append(x_values, x_count, value))
            return false;
        // A trailing comma sits at length - 1, so the loop runs once more and adds a final 0: "3,"
        // gives 3, 0.
        if (comma >= length)
            return true;
        start = comma + 1;
    }
}

} // namespace

// With two or more parameters each one is a single number. A lone parameter may be an array or
// comma-separated text. No parameters succeed with a null array and count 0. On success the caller
// owns r_values and must free it; on failure neither output is written.
bool ZVStatisticsEvalParameters(ZVListParameterFunction *function, ZVExecContext &ctxt, double *&r_values,
                                uint32_t &r_count)
{
    double *values = nullptr;
    uint32_t count = 0;
    ZVParameter *first = function->parameters;
    bool ok = true;
    // In the several-parameter form a text such as "1,2" is not split; it has to convert to one
    // number as a whole.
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
            // A failed Append ends the loop without throwing 220; the caller learns of it from the
            // false result.
            ok = ok && Append(values, count, number);
        }
    }
    else if (first != nullptr)
    {
        // Starts null because the release at the end of this branch also runs when evaluation
        // failed before setting it.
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
            // Keys are ignored, so elements are taken in iteration order. Unlike an empty text
            // item, an empty element gets no default of 0 here and goes through the conversion.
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
            // Starts null since the release below runs whether or not the conversion set it.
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
    // The one cleanup point for both forms: values may be null or partly filled here.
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

// Accepts "()", "(a)", "(a, b)" and "(a,)". A failure adds the specific code first (124 no "(",
// 122 bad expression, 125 no further token, 126 neither comma nor ")") and then the row's own
// parse error.
ZVParseStatus ZVListParameterFunction::parse(ZVScriptPoint &sp, bool the)
{
    initpoint(sp);
    ZVCharClass type = 0;
    // Also steers the control flow: any nonzero value skips or ends the loop and leads to the
    // error exit.
    uint16_t code = 0;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassLeftParenthesis)
        code = 124;
    // One token of lookahead for "()"; if it is not ")", the point goes back so the first
    // expression is read from its start.
    ZVScriptPoint saved = sp;
    if (code == 0 && ZVScriptPointNext(sp, type) == kZVParseStatusNormal && type == kZVCharClassRightParenthesis)
        return kZVParseStatusNormal;
    sp = saved;
    // Points at the link to fill next. Each parameter joins the owned chain before its expression
    // is parsed, so the destructor frees it even if parsing then fails.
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
        // In "(1,)" this leaves two chain entries, so evaluation takes the several-parameter path.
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
    // 122 was already added where the expression failed, so it is not added twice.
    if (code != 122)
        ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp);
    ZVErrorListAdd(ZVParseErrorList, info->parse_error, line, column, nullptr);
    return kZVParseStatusError;
}

void ZVListParameterFunction::compile(ZVSyntaxTrace &trace)
{
    // The whole chain is passed as one argument, as the routine takes one list.
    ZVExpressionCompileWithArgs(trace, *this, info->method, {ZVCompileParameters(parameters)});
}

void ZVListParameterFunction::getmethodinfo(const ZVExecMethodInfo *&r_method) { r_method = &info->method; }

void ZVListParameterFunction::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    // Reset first, so the early returns leave a default value rather than a stale one.
    r_value = ZVExecValue{};
    double *values = nullptr;
    uint32_t count = 0;
    if (!ZVStatisticsEvalParameters(this, ctxt, values, count))
    {
        ZVExecContextLegacyThrow(ctxt, info->exec_error);
        return;
    }
    double result = 0;
    // A reference to the cache slot, so that resolving fills it for later calls. The subtraction
    // is valid only because info points into kFunctions.
    const ZVModuleMethod *&row = gRoutineRows[info - kFunctions];
    // The row is dereferenced only after it has been resolved. The cast gives the argument the
    // exact type that ListRoutine declares.
    bool done = ZVModuleRoutineResolve(ctxt, info->method, row) &&
                ZVModuleRoutineCall<ListRoutine>(ctxt, *row, const_cast<const double *>(values), count, result);
    // Freed before the outcome is tested, so a failed call does not leak the array.
    ZVMemoryDeallocate(values);
    if (!done)
        return;
    r_value.double_value = result;
    r_value.type = kZVExecValueTagDouble;
}

// Null means either a token without a row or a failed allocation.
ZVExpression *ZVListParameterFunctionCreate(int32_t token)
{
    // Must iterate by reference: the object keeps the address of the row, and eval computes its
    // index from it.
    for (const ZVListParameterFunctionInfo &info : kFunctions)
        if (info.token == token)
            return new (std::nothrow) ZVListParameterFunction(&info);
    return nullptr;
}
