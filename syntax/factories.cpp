// The three factories of the syntax layer: statements from command tokens (through the table
// generated from syntax/tables/commands.tsv), functions and operators from the tokens of the
// factor table. Tokens without a class of their own ask the
// mode hooks; a function token without a class gives none, an operator token outside 1-29 a
// bare node, a command token a bare statement. The script core reaches them through its
// interface (script/syntax_services.h).

#include <new>

#include "system/mode_hooks.h"
#include "script/statement.h"
#include "script/syntax_services.h"
#include "syntax/command_table.h"
#include "syntax/factories.h"
#include "syntax/function_frame.h"
#include "syntax/functions.h"
#include "syntax/operators.h"
#include "syntax/self_parsing_functions.h"

ZVStatement *ZVSyntaxFactories::NewStatement(int32_t token)
{
    // The generated table knows every command token; it leaves the mode hook's token alone.
    ZVStatement *statement = ZVCommandTableCreate(token);
    if (statement != nullptr)
        return statement;
    statement = ZVModeCreateStatement(uint32_t(token));
    if (statement != nullptr)
        return statement;
    return new (std::nothrow) ZVStatement();
}

ZVExpression *ZVSyntaxFactories::NewFunction(int32_t token)
{
    // Each family answers only for its own tokens; the rest (the template words, tokens
    // without a word) go to the mode hook.
    if (token >= 1 && token <= 267)
    {
        ZVExpression *(*const families[])(int32_t) = {ZVOneParameterFunctionCreate, ZVParameterlessFunctionCreate,
                                                      ZVListParameterFunctionCreate, ZVMathFunctionCreate,
                                                      ZVSelfParsingFunctionCreate, ZVInterfaceFunctionCreate};
        for (ZVExpression *(*create)(int32_t) : families)
            if (ZVExpression *function = create(token))
                return function;
    }
    return ZVModeCreateFunction(uint32_t(token));
}

ZVExpression *ZVSyntaxFactories::NewOperator(int32_t token)
{
    switch (token)
    {
    case kZVOperatorGrouping:
        return new (std::nothrow) ZVGroupingOperator();
    case kZVOperatorNot:
        return new (std::nothrow) ZVModuleNotOperator();
    case kZVOperatorBitNot:
        return new (std::nothrow) ZVBinaryOperator(token, kZVPrecedenceUnary);
    case kZVOperatorPower:
        return new (std::nothrow) ZVBinaryOperator(token, kZVPrecedencePower);
    case kZVOperatorThere:
        return new (std::nothrow) ZVThereIsOperator();
    case kZVOperatorTimes:
    case kZVOperatorOver:
    case kZVOperatorDiv:
    case kZVOperatorMod:
    case kZVOperatorWrap:
        return new (std::nothrow) ZVArithmeticOperator(token, kZVPrecedenceMultiplication);
    case kZVOperatorPlus:
        return new (std::nothrow) ZVArithmeticOperator(token, kZVPrecedenceAddition);
    case kZVOperatorMinus:
        return new (std::nothrow) ZVArithmeticOperator(token, kZVPrecedenceAddition);
    case kZVOperatorConcat:
        return new (std::nothrow) ZVModuleConcatOperator();
    case kZVOperatorConcatSpace:
        return new (std::nothrow) ZVBinaryOperator(token, kZVPrecedenceConcat);
    case kZVOperatorLessThan:
    case kZVOperatorLessOrEqual:
    case kZVOperatorGreaterOrEqual:
    case kZVOperatorGreaterThan:
    case kZVOperatorContains:
        return new (std::nothrow) ZVBinaryOperator(token, kZVPrecedenceComparison);
    case kZVOperatorNotEqual:
    case kZVOperatorEqual:
        return new (std::nothrow) ZVBinaryOperator(token, kZVPrecedenceEquality);
    case kZVOperatorIs:
        return new (std::nothrow) ZVModuleIsOperator();
    case kZVOperatorBitAnd:
        return new (std::nothrow) ZVBinaryOperator(token, kZVPrecedenceBitAnd);
    case kZVOperatorBitXor:
        return new (std::nothrow) ZVBinaryOperator(token, kZVPrecedenceBitXor);
    case kZVOperatorBitOr:
        return new (std::nothrow) ZVBinaryOperator(token, kZVPrecedenceBitOr);
    case kZVOperatorAnd:
        return new (std::nothrow) ZVModuleAndOperator();
    case kZVOperatorOr:
        return new (std::nothrow) ZVModuleOrOperator();
    case kZVOperatorBegins:
        return new (std::nothrow) ZVModuleBeginsWithOperator(false);
    case kZVOperatorEnds:
        return new (std::nothrow) ZVModuleBeginsWithOperator(true);
    default:
        return new (std::nothrow) ZVExpression();
    }
}
