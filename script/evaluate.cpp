// Typed evaluation of operands: one evaluation, one conversion to the tag the caller needs, and
// the caller's error code on top of whatever the evaluation reported. The retry forms offer a
// failing step to the debugger, which may have the user fix things and ask for the step again.

#include "script/evaluate.h"

#include <cstring>

#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/value.h"
#include "foundation/array.h"
#include "script/expression.h"
#include "script/handler_call.h"
#include "script/parameter.h"
#include "script/variable.h"

namespace
{

bool IsNumericRequest(ZVExecValueTag tag)
{
    return tag == kZVExecValueTagUInt || tag == kZVExecValueTagInt || tag == kZVExecValueTagDouble;
}

// What a node's eval left: false when the status is a failure (the value is then freed); an empty
// record is the null value.
bool Settle(ZVExecContext &ctxt, ZVExecValue &x_value)
{
    if (ZVExecContextHasError(ctxt))
    {
        ZVExecValueFree(x_value);
        return false;
    }
    if (x_value.type == kZVExecValueTagNone && x_value.valueref_value == nullptr)
    {
        x_value.valueref_value = ZVValueRetain(ZVNull);
        x_value.type = kZVExecValueTagValueRef;
    }
    else if (x_value.type == kZVExecValueTagNone)
        x_value.type = kZVExecValueTagValueRef;
    return true;
}

// Runs the node's eval (under the numeric hint when asked) into r_value; false when the status
// afterwards is a failure (the value is then freed).
bool EvalRaw(ZVExecContext &ctxt, ZVExpression *expression, bool numeric_hint, ZVExecValue &r_value)
{
    r_value = ZVExecValue{};
    r_value.type = kZVExecValueTagNone;
    if (!ZVExpressionCheckDepth(ctxt, expression))
        return Settle(ctxt, r_value);
    uint8_t saved = ctxt.numeric_hint;
    if (numeric_hint)
        ctxt.numeric_hint = 1;
    expression->eval(ctxt, r_value);
    ctxt.numeric_hint = saved;
    return Settle(ctxt, r_value);
}

// A numeric request of an operand that gives a plain number (under the numeric hint, as its
// evaluation would run). A double is what every such operand's number reads as; an integer is
// taken from it only for a variable or a literal, whose evaluation gives that double itself (a
// text, a chunk's say, rounds to an integer where a double is cut).
bool EvalPlainNumber(ZVExecContext &ctxt, ZVExpression *expression, ZVExecValueTag tag, void *r_payload)
{
    if (tag != kZVExecValueTagDouble && expression->plain_operand != 2 && expression->plain_operand != 3)
        return false;
    uint8_t saved = ctxt.numeric_hint;
    ctxt.numeric_hint = 1;
    double number;
    bool plain = expression->evalnumber(ctxt, number);
    ctxt.numeric_hint = saved;
    return plain && ZVExecValueConvertNumeric(ctxt, kZVExecValueTagDouble, &number, tag, r_payload) &&
           !ZVExecContextHasError(ctxt);
}

// Evaluation and conversion without the error code.
bool EvalTo(ZVExecContext &ctxt, ZVExpression *expression, ZVExecValueTag tag, void *r_payload)
{
    if (IsNumericRequest(tag) && EvalPlainNumber(ctxt, expression, tag, r_payload))
        return true;
    ZVExecValue value;
    if (!EvalRaw(ctxt, expression, IsNumericRequest(tag), value))
        return false;
    // A condition that gave a boolean (a comparison's) needs no conversion.
    if (tag == kZVExecValueTagBool && value.type == kZVExecValueTagBool)
    {
        *static_cast<uint8_t *>(r_payload) = value.bool_value;
        return true;
    }
    ZVExecValue converted;
    if (!ZVExecValueConvert(ctxt, value.type, &value, tag, &converted) || ZVExecContextHasError(ctxt))
        return false;
    ZVExecValueMovePayload(r_payload, tag, &converted);
    return true;
}

bool Fail(ZVExecContext &ctxt, int32_t code)
{
    ZVExecContextLegacyThrow(ctxt, code);
    ctxt.status = kZVExecStatusError;
    return false;
}

bool EvalRequired(ZVExecContext &ctxt, ZVExpression *expression, ZVExecValueTag tag, int32_t code, void *r_payload)
{
    if (expression == nullptr || !EvalTo(ctxt, expression, tag, r_payload))
        return Fail(ctxt, code);
    return true;
}

template <typename T> bool EvalRef(ZVExecContext &ctxt, ZVExpression *expression, ZVExecValueTag tag, int32_t code, T *&r_value)
{
    ZVExecValue result;
    if (!EvalRequired(ctxt, expression, tag, code, &result))
        return false;
    r_value = reinterpret_cast<T *>(result.valueref_value);
    return true;
}

template <typename T> bool EvalRefOrDefault(ZVExecContext &ctxt, ZVExpression *expression, T *dflt, ZVExecValueTag tag,
                                            int32_t code, T *&r_value)
{
    if (expression == nullptr)
    {
        r_value = dflt != nullptr ? ZVValueRetain(dflt) : nullptr;
        return true;
    }
    return EvalRef(ctxt, expression, tag, code, r_value);
}

template <typename T> bool EvalRefOptional(ZVExecContext &ctxt, ZVExpression *expression, ZVExecValueTag tag, int32_t code,
                                           T *&r_value)
{
    if (expression == nullptr)
    {
        r_value = nullptr;
        return true;
    }
    return EvalRef(ctxt, expression, tag, code, r_value);
}

template <typename T> bool EvalPlain(ZVExecContext &ctxt, ZVExpression *expression, ZVExecValueTag tag, int32_t code, T &r_value)
{
    ZVExecValue result;
    if (!EvalRequired(ctxt, expression, tag, code, &result))
        return false;
    memcpy(&r_value, &result, sizeof(T));
    return true;
}

template <typename T> bool EvalPlainOrDefault(ZVExecContext &ctxt, ZVExpression *expression, T dflt, ZVExecValueTag tag,
                                              int32_t code, T &r_value)
{
    if (expression == nullptr)
    {
        r_value = dflt;
        return true;
    }
    return EvalPlain(ctxt, expression, tag, code, r_value);
}

template <typename T> bool EvalPointer(ZVExecContext &ctxt, ZVExpression *expression, T *dflt, ZVExecValueTag tag,
                                       int32_t code, T *&x_value)
{
    if (expression == nullptr)
    {
        x_value = dflt;
        return true;
    }
    T result;
    if (!EvalPlain(ctxt, expression, tag, code, result))
        return false;
    if (x_value != nullptr)
        *x_value = result;
    return true;
}

bool TextIsTrue(ZVStringRef text) { return ZVStringIsEqualToCString(text, "true", kZVStringOptionCompareFolded); }

// The debugger retry around one step. A step is offered again only when the debugger asked for it
// and the script is not being aborted, so a failure the debugger does not take ends at once.
template <typename Step> bool Retry(ZVExecContext &ctxt, uint16_t line, uint16_t column, int32_t code, Step step)
{
    for (;;)
    {
        if (step() && !ZVExecContextHasError(ctxt))
            return true;
        ZVEvaluationRetryHost &retry = ZVTheEvaluationRetryHost.Get();
        if (retry.CanOffer(ctxt) && !retry.IsAborting())
        {
            bool again = retry.Offer(ctxt, line, column, code);
            ctxt.status = kZVExecStatusNormal;
            if (again && !retry.IsAborting())
                continue;
        }
        return Fail(ctxt, code);
    }
}

} // namespace

ZVWired<ZVEvaluationRetryHost> ZVTheEvaluationRetryHost("the evaluation retry host");

// ---- Required --------------------------------------------------------------------------------------

bool ZVExecContextEvalExprKind1(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVValueRef &r)
{
    return EvalRef(ctxt, e, kZVExecValueTagValueRef, code, r);
}
bool ZVExecContextEvalExprKind2(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVBooleanRef &r)
{
    return EvalRef(ctxt, e, kZVExecValueTagBooleanRef, code, r);
}
bool ZVExecContextEvalExpr(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVStringRef &r)
{
    return EvalRef(ctxt, e, kZVExecValueTagStringRef, code, r);
}
bool ZVExecContextEvalExprKind4(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVNameRef &r)
{
    return EvalRef(ctxt, e, kZVExecValueTagNameRef, code, r);
}
bool ZVExecContextEvalExprKind5(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVDataRef &r)
{
    return EvalRef(ctxt, e, kZVExecValueTagDataRef, code, r);
}
bool ZVExecContextEvalExprKind6(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVArrayRef &r)
{
    return EvalRef(ctxt, e, kZVExecValueTagArrayRef, code, r);
}
bool ZVExecContextEvalExprKind7(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVNumberRef &r)
{
    return EvalRef(ctxt, e, kZVExecValueTagNumberRef, code, r);
}
bool ZVExecContextEvalExprKind8(ZVExecContext &ctxt, ZVExpression *e, int32_t code, uint32_t &r)
{
    return EvalPlain(ctxt, e, kZVExecValueTagUInt, code, r);
}
bool ZVExecContextEvalExprKind9(ZVExecContext &ctxt, ZVExpression *e, int32_t code, int32_t &r)
{
    return EvalPlain(ctxt, e, kZVExecValueTagInt, code, r);
}
bool ZVExecContextEvalExprKind10(ZVExecContext &ctxt, ZVExpression *e, int32_t code, bool &r)
{
    if (e != nullptr && e->evalcondition(ctxt, r))
        return true;
    uint8_t b;
    if (!EvalPlain(ctxt, e, kZVExecValueTagBool, code, b))
        return false;
    r = b != 0;
    return true;
}
bool ZVExecContextEvalExprKind11(ZVExecContext &ctxt, ZVExpression *e, int32_t code, double &r)
{
    return EvalPlain(ctxt, e, kZVExecValueTagDouble, code, r);
}
bool ZVExecContextEvalExprKind13(ZVExecContext &ctxt, ZVExpression *e, int32_t code, char_t &r)
{
    return EvalPlain(ctxt, e, kZVExecValueTagChar, code, r);
}
bool ZVExecContextEvalExprKind14(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVPoint &r)
{
    return EvalPlain(ctxt, e, kZVExecValueTagPoint, code, r);
}
bool ZVExecContextEvalExprKind15(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVColor &r)
{
    return EvalPlain(ctxt, e, kZVExecValueTagColor, code, r);
}
bool ZVExecContextEvalExprKind16(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVRectangle &r)
{
    return EvalPlain(ctxt, e, kZVExecValueTagRectangle, code, r);
}

// ---- Optional with a default -----------------------------------------------------------------------

bool ZVExecContextEvalOptionalExprKind1OrDefault(ZVExecContext &ctxt, ZVExpression *e, ZVValueRef d, int32_t code,
                                                 ZVValueRef &r)
{
    return EvalRefOrDefault(ctxt, e, d, kZVExecValueTagValueRef, code, r);
}
bool ZVExecContextEvalOptionalExprKind2OrDefault(ZVExecContext &ctxt, ZVExpression *e, ZVBooleanRef d, int32_t code,
                                                 ZVBooleanRef &r)
{
    return EvalRefOrDefault(ctxt, e, d, kZVExecValueTagBooleanRef, code, r);
}
bool ZVExecContextEvalOptionalExprOrDefault(ZVExecContext &ctxt, ZVExpression *e, ZVStringRef d, int32_t code,
                                            ZVStringRef &r)
{
    return EvalRefOrDefault(ctxt, e, d, kZVExecValueTagStringRef, code, r);
}
bool ZVExecContextEvalOptionalExprKind4OrDefault(ZVExecContext &ctxt, ZVExpression *e, ZVNameRef d, int32_t code,
                                                 ZVNameRef &r)
{
    return EvalRefOrDefault(ctxt, e, d, kZVExecValueTagNameRef, code, r);
}
bool ZVExecContextEvalOptionalExprKind5OrDefault(ZVExecContext &ctxt, ZVExpression *e, ZVDataRef d, int32_t code,
                                                 ZVDataRef &r)
{
    return EvalRefOrDefault(ctxt, e, d, kZVExecValueTagDataRef, code, r);
}
bool ZVExecContextEvalOptionalExprKind6OrDefault(ZVExecContext &ctxt, ZVExpression *e, ZVArrayRef d, int32_t code,
                                                 ZVArrayRef &r)
{
    return EvalRefOrDefault(ctxt, e, d, kZVExecValueTagArrayRef, code, r);
}
bool ZVExecContextEvalOptionalExprKind7OrDefault(ZVExecContext &ctxt, ZVExpression *e, ZVNumberRef d, int32_t code,
                                                 ZVNumberRef &r)
{
    return EvalRefOrDefault(ctxt, e, d, kZVExecValueTagNumberRef, code, r);
}
bool ZVExecContextEvalOptionalExprKind8OrDefault(ZVExecContext &ctxt, ZVExpression *e, uint32_t d, int32_t code,
                                                 uint32_t &r)
{
    return EvalPlainOrDefault(ctxt, e, d, kZVExecValueTagUInt, code, r);
}
bool ZVExecContextEvalOptionalExprKind9OrDefault(ZVExecContext &ctxt, ZVExpression *e, int32_t d, int32_t code,
                                                 int32_t &r)
{
    return EvalPlainOrDefault(ctxt, e, d, kZVExecValueTagInt, code, r);
}
bool ZVExecContextEvalOptionalExprKind10OrDefault(ZVExecContext &ctxt, ZVExpression *e, bool d, int32_t code, bool &r)
{
    if (e == nullptr)
    {
        r = d;
        return true;
    }
    return ZVExecContextEvalExprKind10(ctxt, e, code, r);
}
bool ZVExecContextEvalOptionalExprKind11OrDefault(ZVExecContext &ctxt, ZVExpression *e, double d, int32_t code,
                                                  double &r)
{
    return EvalPlainOrDefault(ctxt, e, d, kZVExecValueTagDouble, code, r);
}
bool ZVExecContextEvalOptionalExprKind13OrDefault(ZVExecContext &ctxt, ZVExpression *e, char_t d, int32_t code,
                                                  char_t &r)
{
    return EvalPlainOrDefault(ctxt, e, d, kZVExecValueTagChar, code, r);
}
bool ZVExecContextEvalOptionalExprKind14OrDefault(ZVExecContext &ctxt, ZVExpression *e, ZVPoint *d, int32_t code,
                                                  ZVPoint *&x)
{
    return EvalPointer(ctxt, e, d, kZVExecValueTagPoint, code, x);
}
bool ZVExecContextEvalOptionalExprKind15OrDefault(ZVExecContext &ctxt, ZVExpression *e, ZVColor *d, int32_t code,
                                                  ZVColor *&x)
{
    return EvalPointer(ctxt, e, d, kZVExecValueTagColor, code, x);
}
bool ZVExecContextEvalOptionalExprKind16OrDefault(ZVExecContext &ctxt, ZVExpression *e, ZVRectangle *d, int32_t code,
                                                  ZVRectangle *&x)
{
    return EvalPointer(ctxt, e, d, kZVExecValueTagRectangle, code, x);
}

// ---- Optional, none when absent --------------------------------------------------------------------

bool ZVExecContextEvalOptionalExpr(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVStringRef &r)
{
    return EvalRefOptional(ctxt, e, kZVExecValueTagStringRef, code, r);
}
bool ZVExecContextEvalOptionalExprKind4(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVNameRef &r)
{
    return EvalRefOptional(ctxt, e, kZVExecValueTagNameRef, code, r);
}
bool ZVExecContextEvalOptionalExprKind5(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVDataRef &r)
{
    return EvalRefOptional(ctxt, e, kZVExecValueTagDataRef, code, r);
}
bool ZVExecContextEvalOptionalExprKind6(ZVExecContext &ctxt, ZVExpression *e, int32_t code, ZVArrayRef &r)
{
    return EvalRefOptional(ctxt, e, kZVExecValueTagArrayRef, code, r);
}

// ---- Special forms -----------------------------------------------------------------------------------

bool ZVExecContextSettleAsIs(ZVExecContext &ctxt, int32_t code, ZVExecValue &x_value)
{
    return Settle(ctxt, x_value) || Fail(ctxt, code);
}

bool ZVExecContextEvalExprAsIs(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVExecValue &r_value)
{
    if (expression == nullptr || !EvalRaw(ctxt, expression, false, r_value))
        return Fail(ctxt, code);
    return true;
}

bool ZVExecContextEvalExprIsTrue(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, bool &r_value)
{
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, expression, code, text))
        return false;
    r_value = TextIsTrue(text);
    ZVValueRelease(text);
    return true;
}

void ZVExecContextEvalExprAsArrayOrEmpty(ZVExecContext &ctxt, ZVExpression *expression, ZVArrayRef &r_value)
{
    ZVExecValue result;
    if (expression != nullptr && EvalTo(ctxt, expression, kZVExecValueTagArrayRef, &result))
    {
        r_value = result.arrayref_value;
        return;
    }
    ctxt.status = kZVExecStatusNormal;
    r_value = ZVValueRetain(ZVEmptyArray);
}

void ZVExecContextEvalOptionalColorOrNone(ZVExecContext &ctxt, ZVExpression *expression, ZVColor *dflt, int32_t code,
                                          ZVColor *&x_value)
{
    if (!EvalPointer(ctxt, expression, dflt, kZVExecValueTagColor, code, x_value))
    {
        ctxt.status = kZVExecStatusNormal;
        x_value = nullptr;
    }
}

bool ZVExecContextEvalExprAsMutableString(ZVExecContext &ctxt, ZVExpression *expression, int32_t code,
                                          ZVStringRef &r_value)
{
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, expression, code, text))
        return false;
    bool made = ZVStringMutableCopy(text, r_value);
    ZVValueRelease(text);
    if (!made)
        return Fail(ctxt, code);
    return true;
}

// ---- Retry forms -------------------------------------------------------------------------------------

bool ZVExecContextTryToEvaluate(ZVExecContext &ctxt, ZVExpression *expression, uint16_t line, uint16_t column,
                                int32_t code, ZVValueRef &r_value)
{
    return Retry(ctxt, line, column, code, [&]() {
        ZVExecValue result;
        if (!EvalTo(ctxt, expression, kZVExecValueTagValueRef, &result))
            return false;
        r_value = result.valueref_value;
        return true;
    });
}

bool ZVExecContextTryToEvalDouble(ZVExecContext &ctxt, ZVExpression *expression, uint16_t line, uint16_t column,
                                  int32_t code, double &r_value)
{
    return Retry(ctxt, line, column, code, [&]() {
        if (EvalPlainNumber(ctxt, expression, kZVExecValueTagDouble, &r_value))
            return true;
        ZVExecValue result;
        if (!EvalRaw(ctxt, expression, true, result))
            return false;
        switch (result.type)
        {
        case kZVExecValueTagUInt:
            r_value = double(result.uint_value);
            return true;
        case kZVExecValueTagInt:
            r_value = double(result.int_value);
            return true;
        case kZVExecValueTagFloat:
            r_value = double(result.float_value);
            return true;
        case kZVExecValueTagDouble:
            r_value = result.double_value;
            return true;
        default:
            break;
        }
        double number;
        if (!ZVExecValueConvert(ctxt, result.type, &result, kZVExecValueTagDouble, &number) ||
            ZVExecContextHasError(ctxt))
            return false;
        r_value = number;
        return true;
    });
}

bool ZVExecContextTryToEvalIsTrue(ZVExecContext &ctxt, ZVExpression *expression, uint16_t line, uint16_t column,
                                  int32_t code, bool &r_value)
{
    return Retry(ctxt, line, column, code, [&]() {
        ZVExecValue result;
        if (!EvalTo(ctxt, expression, kZVExecValueTagStringRef, &result))
            return false;
        r_value = TextIsTrue(result.stringref_value);
        ZVValueRelease(result.stringref_value);
        return true;
    });
}

bool ZVExecContextTryToEvalParameter(ZVExecContext &ctxt, ZVParameter *parameter, uint16_t line, uint16_t column,
                                     int32_t code, ZVExecValue &r_value)
{
    return Retry(ctxt, line, column, code, [&]() { return ZVParameterEvalExecValue(parameter, ctxt, r_value); });
}

bool ZVExecContextTryToStore(ZVExecContext &ctxt, ZVVariableReference *reference, uint16_t line, uint16_t column,
                             int32_t code, ZVExecValue &x_value)
{
    bool stored = Retry(ctxt, line, column, code, [&]() {
        ZVExecValue copy;
        if (!ZVExecValueCopy(x_value, copy))
            return false;
        return ZVVariableReferenceStore(reference, ctxt, copy, kZVVariableStoreInto);
    });
    ZVExecValueFree(x_value);
    return stored;
}
