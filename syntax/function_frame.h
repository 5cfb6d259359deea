// What the built-in function classes share: the parse of a function without parameters, the
// storing of a routine's result by its kind, and the families beyond the one-parameter one
// (parameterless, list of parameters, and the mathematics classes with two operands). Every
// family names its module routine by a method descriptor; a routine this build does not have
// answers execution error 573 with the descriptor's name, so the statement fails cleanly.
#pragma once

#include "script/expression.h"
#include "script/syntax_services.h"

struct ZVParameter;

// The word after "the" (records the position), or the word with "()"; else 124 or 125 from the
// argument parser and 141 at the script point.
ZVParseStatus ZVFunctionParseNoArgs(ZVExpression *function, ZVScriptPoint &sp, bool the);

// A routine this build does not have: execution error 573 with the descriptor's name as hint.
void ZVFunctionRoutineNotAvailable(ZVExecContext &ctxt, const ZVExecMethodInfo &method);

// Whether the status after a routine means failure (0 error, 10 not handled, 11 further failure).
inline bool ZVFunctionStatusFailed(const ZVExecContext &ctxt)
{
    return ZVExecStatusIsError(ctxt.status);
}

// ---- Parameterless functions -----------------------------------------------------------------

struct ZVParameterlessFunctionInfo;

class ZVParameterlessFunction : public ZVExpression
{
public:
    const ZVParameterlessFunctionInfo *info;
    ZVExpression *argument = nullptr; // "drives" and "drivernames" only; owned, never evaluated
    bool bare = false;                // "target" and "me" written without "the" or "()"

    explicit ZVParameterlessFunction(const ZVParameterlessFunctionInfo *p_info) : info(p_info) {}
    ~ZVParameterlessFunction() override;
    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override;
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    void compile(ZVSyntaxTrace &trace) override;
    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method);
};

// The parameterless function of the token, or none.
ZVExpression *ZVParameterlessFunctionCreate(int32_t token);

// ---- List-parameter functions ----------------------------------------------------------------

struct ZVListParameterFunctionInfo;

class ZVListParameterFunction : public ZVExpression
{
public:
    const ZVListParameterFunctionInfo *info;
    ZVParameter *parameters = nullptr; // owned chain

    explicit ZVListParameterFunction(const ZVListParameterFunctionInfo *p_info) : info(p_info) {}
    ~ZVListParameterFunction() override;
    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override;
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    void compile(ZVSyntaxTrace &trace) override;
    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method);
    virtual ZVParameter *getparameter() { return parameters; }
};

// The list-parameter function of the token, or none.
ZVExpression *ZVListParameterFunctionCreate(int32_t token);

// The parameters of a list-parameter function as doubles: several parameters each give one; a
// single one gives the elements of an array or the comma-separated items of its text (an empty
// item counts 0). The array is the caller's (ZVMemoryDeallocate); on failure 220 is added
// (nothing when memory runs out) and no array is handed out.
bool ZVStatisticsEvalParameters(ZVListParameterFunction *function, ZVExecContext &ctxt, double *&r_values,
                                uint32_t &r_count);

// ---- The mathematics functions with a parse of their own ---------------------------------------

// annuity, atan2, compound, matrixMultiply, round and statRound, or none.
ZVExpression *ZVMathFunctionCreate(int32_t token);

// ---- The interface and object functions (syntax/interface_functions.cpp) ----------------------

// mouse, selectedButton, the selected text chunks, owner, textHeightSum, topStack, value, within,
// controlAtLoc, measureText and fontNames, or none.
ZVExpression *ZVInterfaceFunctionCreate(int32_t token);
