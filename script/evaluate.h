// Typed evaluation of operands. Commands, functions and properties receive their operands as
// parsed expressions and need each in a definite form; one call here evaluates an operand into
// that form (an execution-value tag) and, when it cannot be had, adds the language's error code
// for that operand at the running statement's position on top of whatever the evaluation added
// itself. Optional operands take a default or come back as none. The retry forms used by the
// statement loop let the script debugger have the user retry a failing evaluation.
#pragma once

#include "foundation/types.h"
#include "foundation/wired.h"
#include "script/exec_context.h"
#include "script/exec_value.h"

class ZVExpression;
class ZVVariableReference;
struct ZVParameter;

// Required operands: the result, or false with the code added and status 0.
bool ZVExecContextEvalExprKind1(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVValueRef &r_value);
bool ZVExecContextEvalExprKind2(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVBooleanRef &r_value);
bool ZVExecContextEvalExpr(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVStringRef &r_value);
bool ZVExecContextEvalExprKind4(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVNameRef &r_value);
bool ZVExecContextEvalExprKind5(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVDataRef &r_value);
bool ZVExecContextEvalExprKind6(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVArrayRef &r_value);
bool ZVExecContextEvalExprKind7(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVNumberRef &r_value);
// The numeric ones run the evaluation under the numeric hint.
bool ZVExecContextEvalExprKind8(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, uint32_t &r_value);
bool ZVExecContextEvalExprKind9(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, int32_t &r_value);
bool ZVExecContextEvalExprKind10(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, bool &r_value);
bool ZVExecContextEvalExprKind11(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, double &r_value);
bool ZVExecContextEvalExprKind13(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, char_t &r_value);
bool ZVExecContextEvalExprKind14(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVPoint &r_value);
bool ZVExecContextEvalExprKind15(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVColor &r_value);
bool ZVExecContextEvalExprKind16(ZVExecContext &ctxt, ZVExpression *expression, int32_t code,
                                 ZVRectangle &r_value);

// Optional operands with a default: without an expression the default (a value retained).
bool ZVExecContextEvalOptionalExprKind1OrDefault(ZVExecContext &ctxt, ZVExpression *expression, ZVValueRef dflt,
                                                 int32_t code, ZVValueRef &r_value);
bool ZVExecContextEvalOptionalExprKind2OrDefault(ZVExecContext &ctxt, ZVExpression *expression, ZVBooleanRef dflt,
                                                 int32_t code, ZVBooleanRef &r_value);
bool ZVExecContextEvalOptionalExprOrDefault(ZVExecContext &ctxt, ZVExpression *expression, ZVStringRef dflt,
                                            int32_t code, ZVStringRef &r_value);
bool ZVExecContextEvalOptionalExprKind4OrDefault(ZVExecContext &ctxt, ZVExpression *expression, ZVNameRef dflt,
                                                 int32_t code, ZVNameRef &r_value);
bool ZVExecContextEvalOptionalExprKind5OrDefault(ZVExecContext &ctxt, ZVExpression *expression, ZVDataRef dflt,
                                                 int32_t code, ZVDataRef &r_value);
bool ZVExecContextEvalOptionalExprKind6OrDefault(ZVExecContext &ctxt, ZVExpression *expression, ZVArrayRef dflt,
                                                 int32_t code, ZVArrayRef &r_value);
bool ZVExecContextEvalOptionalExprKind7OrDefault(ZVExecContext &ctxt, ZVExpression *expression, ZVNumberRef dflt,
                                                 int32_t code, ZVNumberRef &r_value);
bool ZVExecContextEvalOptionalExprKind8OrDefault(ZVExecContext &ctxt, ZVExpression *expression, uint32_t dflt,
                                                 int32_t code, uint32_t &r_value);
bool ZVExecContextEvalOptionalExprKind9OrDefault(ZVExecContext &ctxt, ZVExpression *expression, int32_t dflt,
                                                 int32_t code, int32_t &r_value);
bool ZVExecContextEvalOptionalExprKind10OrDefault(ZVExecContext &ctxt, ZVExpression *expression, bool dflt,
                                                  int32_t code, bool &r_value);
bool ZVExecContextEvalOptionalExprKind11OrDefault(ZVExecContext &ctxt, ZVExpression *expression, double dflt,
                                                  int32_t code, double &r_value);
bool ZVExecContextEvalOptionalExprKind13OrDefault(ZVExecContext &ctxt, ZVExpression *expression, char_t dflt,
                                                  int32_t code, char_t &r_value);
// Pointer forms: without an expression the pointer variable receives the default pointer (usually
// none); with one, the result is written into the record the pointer variable points to.
bool ZVExecContextEvalOptionalExprKind14OrDefault(ZVExecContext &ctxt, ZVExpression *expression, ZVPoint *dflt,
                                                  int32_t code, ZVPoint *&x_value);
bool ZVExecContextEvalOptionalExprKind15OrDefault(ZVExecContext &ctxt, ZVExpression *expression, ZVColor *dflt,
                                                  int32_t code, ZVColor *&x_value);
bool ZVExecContextEvalOptionalExprKind16OrDefault(ZVExecContext &ctxt, ZVExpression *expression,
                                                  ZVRectangle *dflt, int32_t code, ZVRectangle *&x_value);

// Optional operands without a default: none when absent.
bool ZVExecContextEvalOptionalExpr(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVStringRef &r_value);
bool ZVExecContextEvalOptionalExprKind4(ZVExecContext &ctxt, ZVExpression *expression, int32_t code,
                                        ZVNameRef &r_value);
bool ZVExecContextEvalOptionalExprKind5(ZVExecContext &ctxt, ZVExpression *expression, int32_t code,
                                        ZVDataRef &r_value);
bool ZVExecContextEvalOptionalExprKind6(ZVExecContext &ctxt, ZVExpression *expression, int32_t code,
                                        ZVArrayRef &r_value);

// Special forms.
bool ZVExecContextEvalExprAsIs(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVExecValue &r_value);
// The end of ZVExecContextEvalExprAsIs for a value a node's eval left in x_value.
bool ZVExecContextSettleAsIs(ZVExecContext &ctxt, int32_t code, ZVExecValue &x_value);
// 1 exactly when the text is "true" without regard to case; only a failing evaluation fails.
bool ZVExecContextEvalExprIsTrue(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, bool &r_value);
// On failure: no error, status back to 1, the empty array.
void ZVExecContextEvalExprAsArrayOrEmpty(ZVExecContext &ctxt, ZVExpression *expression, ZVArrayRef &r_value);
// The pointer form of tag 15, except that a failure adds the code, sets the status back to 1 and
// the pointer variable to none.
void ZVExecContextEvalOptionalColorOrNone(ZVExecContext &ctxt, ZVExpression *expression, ZVColor *dflt,
                                          int32_t code, ZVColor *&x_value);
bool ZVExecContextEvalExprAsMutableString(ZVExecContext &ctxt, ZVExpression *expression, int32_t code,
                                          ZVStringRef &r_value);

// ---- Evaluation with debugger retry ------------------------------------------------------------

bool ZVExecContextTryToEvaluate(ZVExecContext &ctxt, ZVExpression *expression, uint16_t line, uint16_t column,
                                int32_t code, ZVValueRef &r_value);
bool ZVExecContextTryToEvalDouble(ZVExecContext &ctxt, ZVExpression *expression, uint16_t line, uint16_t column,
                                  int32_t code, double &r_value);
bool ZVExecContextTryToEvalIsTrue(ZVExecContext &ctxt, ZVExpression *expression, uint16_t line, uint16_t column,
                                  int32_t code, bool &r_value);
bool ZVExecContextTryToEvalParameter(ZVExecContext &ctxt, ZVParameter *parameter, uint16_t line, uint16_t column,
                                     int32_t code, ZVExecValue &r_value);
// Stores with mode 0 (replace); the execution value is consumed.
bool ZVExecContextTryToStore(ZVExecContext &ctxt, ZVVariableReference *reference, uint16_t line, uint16_t column,
                             int32_t code, ZVExecValue &x_value);

// What the retry asks of the debugger and the statement loop; the debugger answers
// (script/debugger_evaluation_retry.h), and tests stand in for it.
class ZVEvaluationRetryHost
{
public:
    // The debugger is active (tracing or breakpoints), no try statement is running and no
    // statement list runs through an object's do-message operation.
    virtual bool CanOffer(ZVExecContext &ctxt) = 0;
    // Offers the error; true when a debugger handler asked for the step to be retried.
    virtual bool Offer(ZVExecContext &ctxt, uint16_t line, uint16_t column, int32_t code) = 0;
    // The running script is being aborted.
    virtual bool IsAborting() = 0;

protected:
    ~ZVEvaluationRetryHost() = default;
};

extern ZVWired<ZVEvaluationRetryHost> ZVTheEvaluationRetryHost;
