// Actual parameters of calls: parsing each operand, the forms a record is filled in when a call
// runs, and reading it back in whatever form it was filled. Also the growable array of doubles.

#include "script/parameter.h"

#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/value.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/record_pool.h"
#include "script/syntax_trace.h"
#include "script/variable.h"

namespace
{

void FreeStored(ZVParameter *parameter)
{
    ZVExecValueFree(parameter->value);
    parameter->value = ZVExecValue{};
    parameter->value.type = kZVExecValueTagNone;
}

bool HasStoredValue(const ZVParameter *parameter)
{
    return parameter->value.type != kZVExecValueTagNone || parameter->value.valueref_value != nullptr;
}

void SetEmptyString(ZVExecValue &r_value)
{
    r_value = ZVExecValue{};
    r_value.stringref_value = ZVValueRetain(ZVEmptyString);
    r_value.type = kZVExecValueTagStringRef;
}

} // namespace

bool ZVParameterCreate(ZVParameter *&r_parameter)
{
    ZVParameter *parameter;
    if (!ZVRecordNew(parameter))
        return false;
    parameter->value.type = kZVExecValueTagNone;
    r_parameter = parameter;
    return true;
}

void ZVParameterDelete(ZVParameter *parameter)
{
    if (parameter == nullptr)
        return;
    ZVParameterDestroy(parameter);
    ZVRecordDelete(parameter);
}

void ZVParameterDeleteChain(ZVParameter *first)
{
    while (first != nullptr)
    {
        ZVParameter *next = first->next;
        ZVParameterDelete(first);
        first = next;
    }
}

ZVParseStatus ZVParameterParse(ZVParameter *parameter, ZVScriptPoint &sp)
{
    parameter->line = sp.line;
    int32_t column = int32_t(sp.column) - sp.token_length;
    parameter->column = uint16_t(column > 0 ? column : 1);
    if (ZVScriptPointParseExpression(sp, false, false, parameter->expression) != kZVParseStatusNormal)
    {
        ZVErrorListAddCode(ZVParseErrorList, 265, parameter->line, parameter->column);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVParameterDestroy(ZVParameter *parameter)
{
    delete parameter->expression;
    parameter->expression = nullptr;
    ZVContainerRelease(parameter->container);
    parameter->container = nullptr;
    FreeStored(parameter);
}

void ZVParameterClear(ZVParameter *parameter)
{
    ZVContainerRelease(parameter->container);
    parameter->container = nullptr;
    parameter->variable = nullptr;
    FreeStored(parameter);
}

// A parameter is traced at its own position as an expression the trace does not describe.
static void CompileParameter(ZVParameter *parameter, ZVSyntaxTrace &trace)
{
    ZVTraceBeginExpression(trace, parameter->line, parameter->column);
    ZVTraceEvalUnimplemented(trace);
    ZVTraceEndExpression(trace);
}

void ZVParameterCompile(ZVParameter *parameter, ZVSyntaxTrace &trace) { CompileParameter(parameter, trace); }
void ZVParameterCompileAsContainer(ZVParameter *parameter, ZVSyntaxTrace &trace) { CompileParameter(parameter, trace); }

void ZVParameterSetValueRef(ZVParameter *parameter, ZVValueRef value)
{
    FreeStored(parameter);
    ZVExecValueSetValue(parameter->value, ZVValueRetain(value != nullptr ? value : ZVNull));
}

void ZVParameterSetValue(ZVParameter *parameter, ZVValueRef value)
{
    ZVParameterSetValueRef(parameter, value);
    parameter->variable = nullptr;
}

void ZVParameterSetExecValue(ZVParameter *parameter, ZVExecValue &x_value)
{
    FreeStored(parameter);
    if (ZVExecValueIsValueTag(x_value.type))
        ZVExecValueSetValue(parameter->value, x_value.valueref_value);
    else
        parameter->value = x_value;
    x_value = ZVExecValue{};
    x_value.type = kZVExecValueTagNone;
}

bool ZVParameterSetExecValueCopy(ZVParameter *parameter, const ZVExecValue &value)
{
    FreeStored(parameter);
    parameter->variable = nullptr;
    if (!ZVExecValueCopy(value, parameter->value))
    {
        parameter->value = ZVExecValue{};
        parameter->value.type = kZVExecValueTagNone;
        return false;
    }
    return true;
}

void ZVParameterSetNumber(ZVParameter *parameter, double number)
{
    FreeStored(parameter);
    parameter->value.double_value = number;
    parameter->value.type = kZVExecValueTagDouble;
}

void ZVParameterSetVariable(ZVParameter *parameter, ZVVariable *variable) { parameter->variable = variable; }

void ZVParameterSetContainer(ZVParameter *parameter, ZVContainer *container)
{
    if (parameter->container != container)
        ZVContainerRelease(parameter->container);
    parameter->container = container;
}

bool ZVParameterEval(ZVParameter *parameter, ZVExecContext &ctxt, ZVValueRef &r_value)
{
    if (HasStoredValue(parameter))
    {
        if (ZVExecValueIsValueTag(parameter->value.type))
            return ZVValueCopy(parameter->value.valueref_value, r_value);
        ZVExecValue copy;
        if (!ZVExecValueCopy(parameter->value, copy))
            return false;
        if (copy.type == kZVExecValueTagNone)
        {
            r_value = copy.valueref_value != nullptr ? copy.valueref_value : ZVValueRetain(ZVNull);
            return true;
        }
        return ZVExecValueToValue(ctxt, copy.type, &copy, r_value);
    }
    if (parameter->expression == nullptr)
    {
        r_value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
        return true;
    }
    return ZVExecContextEvalOptionalExprKind1OrDefault(ctxt, parameter->expression, nullptr, 380, r_value);
}

bool ZVParameterEvalExecValue(ZVParameter *parameter, ZVExecContext &ctxt, ZVExecValue &r_value)
{
    if (HasStoredValue(parameter))
        return ZVExecValueCopy(parameter->value, r_value);
    if (parameter->expression == nullptr)
    {
        SetEmptyString(r_value);
        return true;
    }
    return ZVExecContextEvalExprAsIs(ctxt, parameter->expression, 380, r_value);
}

bool ZVParameterEvalContainer(ZVParameter *parameter, ZVExecContext &ctxt, ZVContainer *&r_container)
{
    if (parameter->expression == nullptr)
        return false;
    return parameter->expression->evalcontainer(ctxt, r_container);
}

ZVVariable *ZVParameterGetExpressionVariable(ZVParameter *parameter, ZVExecContext &ctxt)
{
    if (parameter->expression == nullptr)
        return nullptr;
    return parameter->expression->getvariable(ctxt);
}

bool ZVParameterCopyValue(ZVParameter *parameter, ZVExecContext &ctxt, ZVValueRef &r_value)
{
    if (parameter->variable != nullptr)
        return ZVVariableCopyValue(parameter->variable, ctxt, r_value);
    if (parameter->container != nullptr)
        return ZVContainerEval(parameter->container, ctxt, r_value);
    if (HasStoredValue(parameter))
    {
        if (ZVExecValueIsValueTag(parameter->value.type))
            return ZVValueCopy(parameter->value.valueref_value, r_value);
        ZVExecValue copy;
        if (!ZVExecValueCopy(parameter->value, copy))
            return false;
        if (copy.type == kZVExecValueTagNone)
        {
            r_value = copy.valueref_value != nullptr ? copy.valueref_value : ZVValueRetain(ZVNull);
            return true;
        }
        return ZVExecValueToValue(ctxt, copy.type, &copy, r_value);
    }
    r_value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
    return true;
}

bool ZVParameterCopyExecValue(ZVParameter *parameter, ZVExecContext &ctxt, ZVExecValue &r_value)
{
    if (parameter->variable != nullptr)
        return ZVVariableCopyExecValue(parameter->variable, ctxt, r_value);
    if (parameter->container != nullptr)
        return ZVContainerEvalExecValue(parameter->container, ctxt, r_value);
    if (!HasStoredValue(parameter))
    {
        r_value = ZVExecValue{};
        r_value.type = kZVExecValueTagNone;
        return true;
    }
    return ZVExecValueCopy(parameter->value, r_value);
}

ZVValueRef ZVParameterMakeValue(ZVParameter *parameter)
{
    if (parameter->value.type == kZVExecValueTagValueRef)
        return parameter->value.valueref_value;
    ZVValueRef value;
    if (parameter->value.type == kZVExecValueTagNone)
        value = parameter->value.valueref_value != nullptr ? parameter->value.valueref_value
                                                           : ZVValueRetain(ZVNull);
    else if (ZVExecValueIsValueTag(parameter->value.type))
        value = parameter->value.valueref_value;
    else
    {
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
        ZVExecValue plain = parameter->value;
        bool made = ZVExecValueToValue(ctxt, plain.type, &plain, value);
        ZVExecContextDestroy(ctxt);
        if (!made)
            return reinterpret_cast<ZVValueRef>(ZVEmptyString);
    }
    parameter->value = ZVExecValue{};
    parameter->value.valueref_value = value;
    parameter->value.type = kZVExecValueTagValueRef;
    return value;
}

bool ZVDoubleArrayAppend(ZVDoubleArray &array, double value)
{
    uint32_t count = array.count;
    double *elements = array.elements;
    if (count == UINT32_MAX || !ZVMemoryResizeArray(count + 1, elements, count))
        return false;
    elements[count - 1] = value;
    array.elements = elements;
    array.count = count;
    return true;
}

void ZVDoubleArrayFree(ZVDoubleArray &array)
{
    ZVMemoryDeleteArray(array.elements);
    array.elements = nullptr;
    array.count = 0;
}
