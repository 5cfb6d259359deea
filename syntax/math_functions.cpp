// The mathematics functions with a parse of their own: annuity, atan2, compound, round,
// statRound and matrixMultiply. Each takes two operands (round and statRound one or two),
// evaluates them as doubles or arrays and hands them to its Math or Arrays routine.

#include "syntax/function_frame.h"

#include <new>

#include "foundation/array.h"
#include "foundation/string.h"
#include "foundation/value.h"
#include "script/compile.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "syntax/module_routines.h"

namespace
{

// One class serves these six tokens, and the token picks the parse error, the evaluation error
// codes and the routine. parse stores one or two owned operands. eval turns them into doubles or
// arrays and calls the routine that Routine() selects, while compile and getmethodinfo ask the
// same Routine(), so the trace names what eval runs. The resolved module rows are globals shared
// by all instances.
enum : int32_t
{
    kTokenAnnuity = 5,
    kTokenAtan2 = 9,
    kTokenCompound = 41,
    kTokenMatrixMultiply = 116,
    kTokenRound = 176,
    kTokenStatRound = 210,
};

// Used for either matrix operand.
constexpr int32_t kExecErrorMatrix = 304;
// Used for the number and for the precision, in both rounding functions.
constexpr int32_t kExecErrorRound = 469;

const ZVExecMethodInfo kAnnuityMethod = {"Math.Annuity", 3};
const ZVExecMethodInfo kAtan2Method = {"Math.Atan2", 3};
const ZVExecMethodInfo kCompoundMethod = {"Math.Compound", 3};
const ZVExecMethodInfo kMatrixMultiplyMethod = {"Arrays.MatrixMultiply", 3};
const ZVExecMethodInfo kRoundMethod = {"Math.Round", 2};
const ZVExecMethodInfo kRoundToPrecisionMethod = {"Math.RoundToPrecision", 3};
const ZVExecMethodInfo kStatRoundMethod = {"Math.StatRound", 2};
const ZVExecMethodInfo kStatRoundToPrecisionMethod = {"Math.StatRoundToPrecision", 3};

// Routines are called through these types, so the choice of type in eval must agree with the
// descriptor that Routine() returns.
typedef void (*OneNumberRoutine)(ZVExecContext &, double, double &);
typedef void (*TwoNumberRoutine)(ZVExecContext &, double, double, double &);
typedef void (*MatrixRoutine)(ZVExecContext &, ZVArrayRef, ZVArrayRef, ZVArrayRef &);

// The module rows of the descriptors above, found on first use (engine thread only).
const ZVModuleMethod *gAnnuityRow, *gAtan2Row, *gCompoundRow, *gMatrixMultiplyRow, *gRoundRow,
    *gRoundToPrecisionRow, *gStatRoundRow, *gStatRoundToPrecisionRow;

// Whether second is null is part of the state: for round and statRound it selects between the
// plain routine and the one with a precision.
class ZVMathFunction : public ZVExpression
{
public:
    int32_t token;
    ZVExpression *first = nullptr;  // owned
    ZVExpression *second = nullptr; // owned; round and statRound may have none

    explicit ZVMathFunction(int32_t p_token) : token(p_token) {}
    // Deleting null is harmless, so this also holds after a failed parse or a one-operand call.
    ~ZVMathFunction() override
    {
        delete first;
        delete second;
    }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        bool rounding = token == kTokenRound || token == kTokenStatRound;
        // 354 serves both rounding functions.
        uint16_t code = token == kTokenAnnuity          ? 10
                        : token == kTokenAtan2          ? 22
                        : token == kTokenCompound       ? 55
                        : token == kTokenMatrixMultiply ? 238
                                                        : 354;
        // Not initialised; only the first count entries may be read after a successful parse.
        ZVExpression *arguments[kZVFunctionMaximumArguments];
        uint32_t count = 0;
        // The rounding functions take one or two arguments, the others exactly two. The "the" flag
        // is passed on only for the rounding functions.
        if (ZVFunctionParseArguments(sp, rounding && the, rounding ? 1 : 2, 2, arguments, count) != kZVParseStatusNormal)
        {
            // matrixMultiply reports at the current script point, the others at the position of
            // the function itself.
            if (token == kTokenMatrixMultiply)
                ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp);
            else
                ZVErrorListAdd(ZVParseErrorList, code, line, column, nullptr);
            return kZVParseStatusError;
        }
        first = arguments[0];
        // Null, not the unset array entry, when a rounding function has one argument.
        second = count == 2 ? arguments[1] : nullptr;
        return kZVParseStatusNormal;
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        if (token == kTokenMatrixMultiply)
        {
            // product starts null so that the failure branch can release it whether or not the
            // routine ran; a and b hold nothing until their evaluation succeeds.
            ZVArrayRef a, b, product = nullptr;
            if (!ZVExecContextEvalExprKind6(ctxt, first, kExecErrorMatrix, a))
                return;
            // From here on a is held, so a failing second operand must release it.
            if (!ZVExecContextEvalExprKind6(ctxt, second, kExecErrorMatrix, b))
            {
                ZVValueRelease(a);
                return;
            }
            // Success also requires a non-null product. The product then passes to r_value and is
            // not released here; in the other case it is released.
            if (ZVModuleRoutineResolve(ctxt, kMatrixMultiplyMethod, gMatrixMultiplyRow) &&
                ZVModuleRoutineCall<MatrixRoutine>(ctxt, *gMatrixMultiplyRow, a, b, product) && product != nullptr)
                ZVExecValueSetValue(r_value, product);
            else
                ZVValueRelease(product);
            ZVValueRelease(a);
            ZVValueRelease(b);
            return;
        }

        int32_t first_code, second_code;
        switch (token)
        {
        case kTokenAnnuity:
            // The codes run downwards here: 19 for the first operand and 18 for the second, while
            // atan2 uses 31 and then 32.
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
        // The hint belongs to the shared context, so it is saved and put back before ok is tested;
        // a failed operand cannot leave it changed.
        uint8_t saved = ctxt.numeric_hint;
        ctxt.numeric_hint = 1;
        double x = 0, y = 0;
        bool ok = ZVExecContextEvalExprKind11(ctxt, first, first_code, x);
        // The second operand is not evaluated once the first has failed.
        if (!rounding)
            ok = ok && ZVExecContextEvalExprKind11(ctxt, second, second_code, y);
        ctxt.numeric_hint = saved;
        // The precision is evaluated as written, without the number preference.
        if (ok && rounding && second != nullptr)
            ok = ZVExecContextEvalExprKind11(ctxt, second, second_code, y);
        if (!ok)
            return;

        const ExecMethodRow row = Routine();
        // row.row is the address of the global cache pointer, so the first successful resolve
        // serves later calls of any instance.
        if (!ZVModuleRoutineResolve(ctxt, *row.method, *row.row))
            return;
        double result = 0;
        // This test must match the one in Routine(): round(x) uses "Math.Round" with one number,
        // round(x, 2) uses "Math.RoundToPrecision" with two.
        bool done = rounding && second == nullptr
                        ? ZVModuleRoutineCall<OneNumberRoutine>(ctxt, **row.row, x, result)
                        : ZVModuleRoutineCall<TwoNumberRoutine>(ctxt, **row.row, x, y, result);
        if (!done)
            return;
        r_value.double_value = result;
        r_value.type = kZVExecValueTagDouble;
    }

    // Pairs a descriptor with the address of its cache pointer, so that the resolver can fill the
    // global itself.
    struct ExecMethodRow
    {
        const ZVExecMethodInfo *method;
        const ZVModuleMethod **row;
    };

    // The descriptor of the routine this call runs, with its cached module row.
    ExecMethodRow Routine()
    {
        switch (token)
        {
        case kTokenAnnuity:
            return {&kAnnuityMethod, &gAnnuityRow};
        case kTokenAtan2:
            return {&kAtan2Method, &gAtan2Row};
        case kTokenCompound:
            return {&kCompoundMethod, &gCompoundRow};
        case kTokenMatrixMultiply:
            return {&kMatrixMultiplyMethod, &gMatrixMultiplyRow};
        case kTokenRound:
            return second != nullptr ? ExecMethodRow{&kRoundToPrecisionMethod, &gRoundToPrecisionRow}
                                     : ExecMethodRow{&kRoundMethod, &gRoundRow};
        // statRound, the one token left, since ZVMathFunctionCreate admits no others.
        default:
            return second != nullptr ? ExecMethodRow{&kStatRoundToPrecisionMethod, &gStatRoundToPrecisionRow}
                                     : ExecMethodRow{&kStatRoundMethod, &gStatRoundRow};
        }
    }

    // Both operands are passed even when second is null, as in round with one argument.
    void compile(ZVSyntaxTrace &trace) override { ZVExpressionCompileWithArgs(trace, *this, *Routine().method, {first, second}); }

    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method) { r_method = Routine().method; }
};
} // namespace

// Filters the tokens: the class would treat an unknown one as statRound. Null means an unknown
// token or a failed allocation.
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
