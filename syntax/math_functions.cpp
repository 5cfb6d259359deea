// The mathematics functions with a parse of their own: annuity, atan2, compound, round,
// statRound and matrixMultiply. Each takes two operands (round and statRound one or two),
// evaluates them as doubles or arrays and computes a double or an array.

#include "syntax/function_frame.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/value.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"

namespace
{

enum : int32_t
{
    kTokenAnnuity = 5,
    kTokenAtan2 = 9,
    kTokenCompound = 41,
    kTokenMatrixMultiply = 116,
    kTokenRound = 176,
    kTokenStatRound = 210,
};

constexpr int32_t kExecErrorMatrix = 304;
constexpr int32_t kExecErrorRound = 469;

const ZVExecMethodInfo kAnnuityMethod = {"Math.Annuity", 3};
const ZVExecMethodInfo kAtan2Method = {"Math.Atan2", 3};
const ZVExecMethodInfo kCompoundMethod = {"Math.Compound", 3};
const ZVExecMethodInfo kMatrixMultiplyMethod = {"Arrays.MatrixMultiply", 3};
const ZVExecMethodInfo kRoundMethod = {"Math.Round", 2};
const ZVExecMethodInfo kRoundToPrecisionMethod = {"Math.RoundToPrecision", 3};
const ZVExecMethodInfo kStatRoundMethod = {"Math.StatRound", 2};
const ZVExecMethodInfo kStatRoundToPrecisionMethod = {"Math.StatRoundToPrecision", 3};

// Half away from zero, or half to even for the statistical form, at a precision of decimal
// places (negative: tens, hundreds ...).
double RoundAt(double number, double precision, bool statistical)
{
    double scale = std::pow(10.0, std::trunc(precision));
    double scaled = number * scale;
    if (!std::isfinite(scaled) || scale == 0)
        return number;
    double rounded;
    if (statistical)
    {
        rounded = std::floor(scaled);
        double fraction = scaled - rounded;
        if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0))
            rounded += 1;
    }
    else
        rounded = scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5);
    return rounded / scale;
}

// The row and column of a matrix key "row,column"; false for any other key.
bool MatrixIndex(ZVNameRef key, int32_t &r_row, int32_t &r_column)
{
    char *text = nullptr;
    if (!ZVStringConvertToCString(ZVNameGetString(key), text))
        return false;
    int consumed = 0;
    bool ok = sscanf(text, "%d,%d%n", &r_row, &r_column, &consumed) == 2 && text[consumed] == '\0';
    ZVMemoryDeallocate(text);
    return ok && r_row >= 1 && r_column >= 1;
}

// The extents of a matrix array; false when a key is no "row,column" or an element no number.
bool MatrixExtents(ZVExecContext &ctxt, ZVArrayRef matrix, int32_t &r_rows, int32_t &r_columns)
{
    r_rows = r_columns = 0;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef element;
    while (ZVArrayIterate(matrix, position, key, element))
    {
        int32_t row, column;
        if (!MatrixIndex(key, row, column))
            return false;
        r_rows = row > r_rows ? row : r_rows;
        r_columns = column > r_columns ? column : r_columns;
    }
    return int64_t(r_rows) * r_columns == int64_t(ZVArrayGetCount(matrix));
}

bool MatrixElement(ZVExecContext &ctxt, ZVArrayRef matrix, int32_t row, int32_t column, double &r_value)
{
    char key_text[32];
    snprintf(key_text, sizeof(key_text), "%d,%d", row, column);
    ZVValueRef element;
    if (!ZVArrayFetchElement(matrix, false, ZVNameLookupCString(key_text), element))
        return false;
    return ZVExecContextConvertToDoubleValue(ctxt, element, r_value);
}

// The matrix product; false when the operands are no matrices of matching extents.
bool MatrixMultiply(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, ZVArrayRef &r_product)
{
    int32_t a_rows, a_columns, b_rows, b_columns;
    if (!MatrixExtents(ctxt, a, a_rows, a_columns) || !MatrixExtents(ctxt, b, b_rows, b_columns) ||
        a_columns != b_rows || a_rows == 0 || b_columns == 0)
        return false;
    ZVArrayRef product;
    if (!ZVArrayCreateMutable(product))
        return false;
    for (int32_t i = 1; i <= a_rows; i++)
        for (int32_t k = 1; k <= b_columns; k++)
        {
            double sum = 0;
            for (int32_t j = 1; j <= a_columns; j++)
            {
                double x, y;
                if (!MatrixElement(ctxt, a, i, j, x) || !MatrixElement(ctxt, b, j, k, y))
                {
                    ZVValueRelease(product);
                    return false;
                }
                sum += x * y;
            }
            char key_text[32];
            snprintf(key_text, sizeof(key_text), "%d,%d", i, k);
            ZVNumberRef number = nullptr;
            ZVNameRef key = nullptr;
            bool ok = ZVNumberCreateWithReal(sum, number);
            ok = ok && ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(key_text),
                                                   uint32_t(strlen(key_text)), key);
            ok = ok && ZVArrayStoreElement(product, false, key, reinterpret_cast<ZVValueRef>(number));
            ZVValueRelease(number);
            ZVValueRelease(key);
            if (!ok)
            {
                ZVValueRelease(product);
                return false;
            }
        }
    return ZVArrayCopyAndRelease(product, r_product);
}

class ZVMathFunction : public ZVExpression
{
public:
    int32_t token;
    ZVExpression *first = nullptr;  // owned
    ZVExpression *second = nullptr; // owned; round and statRound may have none

    explicit ZVMathFunction(int32_t p_token) : token(p_token) {}
    ~ZVMathFunction() override
    {
        delete first;
        delete second;
    }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        bool rounding = token == kTokenRound || token == kTokenStatRound;
        uint16_t code = token == kTokenAnnuity          ? 10
                        : token == kTokenAtan2          ? 22
                        : token == kTokenCompound       ? 55
                        : token == kTokenMatrixMultiply ? 238
                                                        : 354;
        ZVExpression *arguments[kZVFunctionMaximumArguments];
        uint32_t count = 0;
        if (ZVFunctionParseArguments(sp, rounding && the, rounding ? 1 : 2, 2, arguments, count) != kZVParseStatusNormal)
        {
            if (token == kTokenMatrixMultiply)
                ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp);
            else
                ZVErrorListAdd(ZVParseErrorList, code, line, column, nullptr);
            return kZVParseStatusError;
        }
        first = arguments[0];
        second = count == 2 ? arguments[1] : nullptr;
        return kZVParseStatusNormal;
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        if (token == kTokenMatrixMultiply)
        {
            ZVArrayRef a, b, product;
            if (!ZVExecContextEvalExprKind6(ctxt, first, kExecErrorMatrix, a))
                return;
            if (!ZVExecContextEvalExprKind6(ctxt, second, kExecErrorMatrix, b))
            {
                ZVValueRelease(a);
                return;
            }
            bool ok = MatrixMultiply(ctxt, a, b, product);
            ZVValueRelease(a);
            ZVValueRelease(b);
            if (!ok)
            {
                ZVExecContextLegacyThrow(ctxt, kExecErrorMatrix);
                return;
            }
            ZVExecValueSetValue(r_value, product);
            return;
        }

        int32_t first_code, second_code;
        switch (token)
        {
        case kTokenAnnuity:
            first_code = 19, second_code = 18;
            break;
        case kTokenAtan2:
            first_code = 31, second_code = 32;
            break;
        case kTokenCompound:
            first_code = second_code = 113;
            break;
        default:
            first_code = second_code = kExecErrorRound;
            break;
        }
        bool rounding = token == kTokenRound || token == kTokenStatRound;
        uint8_t saved = ctxt.numeric_hint;
        ctxt.numeric_hint = 1;
        double x = 0, y = 0;
        bool ok = ZVExecContextEvalExprKind11(ctxt, first, first_code, x);
        if (!rounding)
            ok = ok && ZVExecContextEvalExprKind11(ctxt, second, second_code, y);
        ctxt.numeric_hint = saved;
        // The precision is evaluated as written, without the number preference.
        if (ok && rounding && second != nullptr)
            ok = ZVExecContextEvalExprKind11(ctxt, second, second_code, y);
        if (!ok)
            return;

        double result;
        switch (token)
        {
        case kTokenAnnuity:
            result = x == 0 ? y : (1 - std::pow(1 + x, -y)) / x;
            break;
        case kTokenAtan2:
            result = std::atan2(x, y);
            break;
        case kTokenCompound:
            result = std::pow(1 + x, y);
            break;
        default:
            result = RoundAt(x, y, token == kTokenStatRound);
            break;
        }
        if (std::isnan(result))
        {
            ZVExecContextLegacyThrow(ctxt, second_code);
            return;
        }
        r_value.double_value = result;
        r_value.type = kZVExecValueTagDouble;
    }

    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method)
    {
        switch (token)
        {
        case kTokenAnnuity:
            r_method = &kAnnuityMethod;
            break;
        case kTokenAtan2:
            r_method = &kAtan2Method;
            break;
        case kTokenCompound:
            r_method = &kCompoundMethod;
            break;
        case kTokenMatrixMultiply:
            r_method = &kMatrixMultiplyMethod;
            break;
        case kTokenRound:
            r_method = second != nullptr ? &kRoundToPrecisionMethod : &kRoundMethod;
            break;
        default:
            r_method = second != nullptr ? &kStatRoundToPrecisionMethod : &kStatRoundMethod;
            break;
        }
    }
};

} // namespace

ZVExpression *ZVMathFunctionCreate(int32_t token)
{
    switch (token)
    {
    case kTokenAnnuity:
    case kTokenAtan2:
    case kTokenCompound:
    case kTokenMatrixMultiply:
    case kTokenRound:
    case kTokenStatRound:
        return new (std::nothrow) ZVMathFunction(token);
    default:
        return nullptr;
    }
}
