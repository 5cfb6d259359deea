// The function classes: their forms with "the", "of" and parentheses, the parse errors of
// malformed calls and operators, function words read as plain words, the parameterless
// functions with and without routines, the statistics over lists and arrays, the matrix
// product, the arithmetic operators over arrays, and a node without an evaluation.

#include "tests/syntax/expression_fixture.h"

#include "foundation/array.h"
#include "support/script_object_double.h"
#include "system/system.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "script/syntax_services.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "syntax/function_frame.h"

namespace
{

struct BadCase
{
    const char *expression;
    std::vector<int> codes;
    bool parses; // a written call that fails keeps its codes and the word is read again as a word
};

const BadCase kMalformed[] = {
    // parameterless functions
    {"date", {}, true},
    {"ticks & \"x\"", {}, true},
    {"date(1)", {141}, true},
    {"date(", {114, 122, 141}, true},
    {"the me", {242, 110}, false},
    {"drives(", {114, 122, 92}, true},
    // one-parameter functions
    {"abs(1, 2)", {3}, true},
    {"the abs", {123, 3, 110}, false},
    {"the sqrt 4", {123, 387, 110}, false},
    {"sqrt()", {387}, true},
    {"toUpper(\"a\" \"b\")", {126, 422}, true},
    // list-parameter functions
    {"the max of 1, 2", {124, 239, 110}, false},
    {"max(1 2)", {126, 239}, true},
    {"sum(1, +)", {114, 122, 408}, true},
    {"average(1", {125, 24}, true},
    // mathematics functions
    {"round()", {354}, true},
    {"round(1, 2, 3)", {354}, true},
    {"atan2(1)", {22}, true},
    {"annuity(1)", {10}, true},
    {"compound(1, 2, 3)", {55}, true},
    {"matrixMultiply(1)", {238}, true},
    // operators
    {"* 2", {112}, false},
    {"1 +", {114}, false},
    {"\"a\" begins \"a\"", {473}, false},
    {"(1 + 2", {116}, false},
    // a template word has no class
    {"templateButton()", {110}, false},
};

TEST_F(SyntaxExpressionTest, MalformedExpressionsAndTheirCodes)
{
    for (const BadCase &c : kMalformed)
    {
        ClearErrors();
        ZVParseStatus status;
        ZVExpression *root = Parse(c.expression, &status);
        EXPECT_EQ(root != nullptr, c.parses) << c.expression;
        delete root;
        EXPECT_EQ(SyntaxTestCodes(ZVParseErrorList), c.codes)
            << c.expression << ": " << SyntaxTestListText(ZVParseErrorList);
    }
}

// Both written forms make the same object, and "date" alone is a plain word.
TEST_F(SyntaxExpressionTest, ParameterlessFormsAndWordsWithoutRoutines)
{
    EXPECT_EQ(Eval("date & \"x\""), "datex");
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVParseErrorList)) << SyntaxTestListText(ZVParseErrorList);

    // Each form reaches its module's routine (the input level, 0 while nothing records).
    EXPECT_EQ(Eval("the recordLoudness"), "0");
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);
    ClearErrors();
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    EXPECT_EQ(Eval("the date is a date"), "true");
    EXPECT_EQ(Eval("date() is the date"), "true");
    EXPECT_EQ(Eval("the mouseLoc"), "0,0");
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);

    EXPECT_EQ(Eval("the platform"), "Win32");
    EXPECT_EQ(Eval("platform()"), "Win32");
    EXPECT_EQ(Eval("the paramCount"), "0");
    EXPECT_EQ(Eval("line 2 of the monthNames"), "February");
    EXPECT_EQ(Eval("the weekdayNames contains \"Monday\""), "true");
    // No object runs: "me" and "the target" answer what an object with nothing answers.
    EXPECT_EQ(Eval("me"), "");
    EXPECT_EQ(Eval("the target"), "");
    EXPECT_EQ(Eval("target"), "");
    EXPECT_EQ(Eval("the result"), "");
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);

    // The clocks move forward and agree with each other.
    ZVExpression *seconds = Parse("the seconds");
    ZVExpression *ticks = Parse("ticks()");
    ASSERT_NE(seconds, nullptr);
    ASSERT_NE(ticks, nullptr);
    double s = 0, t = 0;
    EXPECT_TRUE(ZVExecContextEvalExprKind11(ctxt, seconds, 1, s));
    EXPECT_TRUE(ZVExecContextEvalExprKind11(ctxt, ticks, 1, t));
    EXPECT_GT(s, 1.7e9);
    EXPECT_NEAR(t / 60, s, 2);
    delete seconds;
    delete ticks;
}

// A stack of the name with no owner and no file: its long id is its name.
class ListedStack final : public ZVObject
{
public:
    explicit ListedStack(const char *stack_name) { ZVObjectSetNameFromCString(this, stack_name); }
    ZVObjectType gettype() override { return kZVObjectTypeStack; }
};

// The script lists are the long ids of the objects in the object model's front and back script
// rings; empty rings list nothing.
TEST_F(SyntaxExpressionTest, ScriptListsThroughTheObjectModelsRings)
{
    EXPECT_EQ(Eval("the frontScripts"), "");
    EXPECT_EQ(Eval("backScripts()"), "");
    ListedStack *front = new ListedStack("Front"), *back1 = new ListedStack("Back1"), *back2 = new ListedStack("Back2");
    // Each insert goes to the head of its ring.
    ASSERT_TRUE(ZVScriptRingInsert(true, front, 10));
    ASSERT_TRUE(ZVScriptRingInsert(false, back2, 10));
    ASSERT_TRUE(ZVScriptRingInsert(false, back1, 10));
    EXPECT_EQ(Eval("the frontScripts"), "stack \"Front\"") << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("frontScripts() & \"!\""), "stack \"Front\"!");
    EXPECT_EQ(Eval("line 2 of the backScripts"), "stack \"Back2\"");
    ZVScriptRingRemoveAll(true);
    ZVScriptRingRemoveAll(false);
    ZVScriptRingsPurge();
    for (ListedStack *stack : {front, back1, back2})
        ZVObjectDelete(stack);
    EXPECT_EQ(Eval("the backScripts"), "");
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);
}

// "drives(1/0)" parses and never evaluates its argument.
TEST_F(SyntaxExpressionTest, DrivesKeepsItsArgumentUnevaluated)
{
    ZVExpression *root = Parse("drives(1/0)");
    ASSERT_NE(root, nullptr) << SyntaxTestListText(ZVParseErrorList);
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    ZVExecValue value = {};
    root->eval(ctxt, value);
    // The drives are listed; the division by zero was never reached.
    std::string errors = SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_TRUE(errors.empty()) << errors;
    ZVExecValueFree(value);
    delete root;
}

ZVArrayRef Array(std::initializer_list<std::pair<const char *, double>> elements)
{
    ZVArrayRef array = nullptr;
    EXPECT_TRUE(ZVArrayCreateMutable(array));
    for (const auto &element : elements)
    {
        ZVNumberRef number = nullptr;
        EXPECT_TRUE(ZVNumberCreateWithReal(element.second, number));
        EXPECT_TRUE(ZVArrayStoreElement(array, false, ZVNameLookupCString(element.first),
                                        reinterpret_cast<ZVValueRef>(number)));
        ZVValueRelease(number);
    }
    return array;
}

class ArrayExpressionTest : public SyntaxExpressionTest
{
protected:
    void SetUp() override
    {
        SyntaxExpressionTest::SetUp();
        ZVArrayRef a = Array({{"1", 3}, {"2", 1}, {"3", 2}});
        SetGlobal("$tList", reinterpret_cast<ZVValueRef>(a));
        ZVValueRelease(a);
        ZVArrayRef m = Array({{"1,1", 1}, {"1,2", 2}, {"2,1", 3}, {"2,2", 4}});
        SetGlobal("$tMatrix", reinterpret_cast<ZVValueRef>(m));
        ZVValueRelease(m);
        ZVArrayRef v = Array({{"1,1", 5}, {"2,1", 6}});
        SetGlobal("$tColumn", reinterpret_cast<ZVValueRef>(v));
        ZVValueRelease(v);
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString("1,,3", text));
        SetGlobal("$tText", reinterpret_cast<ZVValueRef>(text));
        ZVValueRelease(text);
    }

    // The elements of an array-valued expression as "key=value" lines sorted by key.
    std::string Elements(const char *expression)
    {
        ZVExpression *root = Parse(expression);
        if (root == nullptr)
            return "<parse>";
        ZVArrayRef array = nullptr;
        bool ok = ZVExecContextEvalExprKind6(ctxt, root, 1, array);
        delete root;
        if (!ok)
            return "<eval>";
        std::vector<std::string> lines;
        uintptr_t position = 0;
        ZVNameRef key;
        ZVValueRef value;
        while (ZVArrayIterate(array, position, key, value))
        {
            ZVStringRef text = nullptr;
            EXPECT_TRUE(ZVExecContextConvertToString(ctxt, value, text));
            lines.push_back(SyntaxTestUtf8(ZVNameGetString(key)) + "=" + SyntaxTestUtf8(text));
            ZVValueRelease(text);
        }
        ZVValueRelease(array);
        std::sort(lines.begin(), lines.end());
        std::string out;
        for (const std::string &line : lines)
            out += (out.empty() ? "" : " ") + line;
        return out;
    }
};

TEST_F(ArrayExpressionTest, StatisticsOverArraysAndText)
{
    EXPECT_EQ(Eval("max($tList)"), "3");
    EXPECT_EQ(Eval("sum($tList)"), "6");
    EXPECT_EQ(Eval("median($tList)"), "2");
    EXPECT_EQ(Eval("sum($tText)"), "4");
    EXPECT_EQ(Eval("average($tText)"), "1.333333");
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);

    // A text that is no number among several parameters: 220 from the list, then the class's.
    EXPECT_EQ(Eval("sum(1, \"a\")"), "<eval>");
    std::vector<int> codes = SyntaxTestCodes(ZVExecutionErrorList);
    ASSERT_GE(codes.size(), 2u) << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(codes[0], 220);
    EXPECT_EQ(codes[1], 584);
}

TEST_F(ArrayExpressionTest, ArithmeticWithArrays)
{
    EXPECT_EQ(Elements("$tList + 1"), "1=4 2=2 3=3");
    EXPECT_EQ(Elements("1 + $tList"), "1=4 2=2 3=3");
    EXPECT_EQ(Elements("2 * $tList"), "1=6 2=2 3=4");
    EXPECT_EQ(Elements("$tList / 2"), "1=1.5 2=0.5 3=1");
    EXPECT_EQ(Elements("$tList - 1"), "1=2 2=0 3=1");
    EXPECT_EQ(Elements("$tList * $tList"), "1=9 2=1 3=4");
    EXPECT_EQ(Elements("$tList mod 2"), "1=1 2=1 3=0");
    EXPECT_EQ(Elements("$tList wrap 2"), "1=1 2=1 3=2");
    EXPECT_EQ(Elements("$tList div 2"), "1=1 2=0 3=1");
    ClearErrors();
    // A number divided by an array is the mixed-operand error.
    EXPECT_EQ(Eval("1 / $tList"), "<eval>");
    EXPECT_EQ(SyntaxTestCodes(ZVExecutionErrorList).front(), 377) << SyntaxTestListText(ZVExecutionErrorList);
    ClearErrors();
    EXPECT_EQ(Eval("1 mod $tList"), "<eval>");
    EXPECT_EQ(SyntaxTestCodes(ZVExecutionErrorList).front(), 320);
}

TEST_F(ArrayExpressionTest, MatrixProduct)
{
    EXPECT_EQ(Elements("matrixMultiply($tMatrix, $tColumn)"), "1,1=17 2,1=39");
    EXPECT_EQ(Elements("matrixMultiply($tMatrix, $tMatrix)"), "1,1=7 1,2=10 2,1=15 2,2=22");
    ClearErrors();
    // Extents that do not fit, and a list that is no matrix.
    EXPECT_EQ(Eval("matrixMultiply($tColumn, $tColumn)"), "<eval>");
    EXPECT_EQ(SyntaxTestCodes(ZVExecutionErrorList).front(), 305);
    ClearErrors();
    EXPECT_EQ(Eval("matrixMultiply($tList, $tMatrix)"), "<eval>");
    EXPECT_EQ(SyntaxTestCodes(ZVExecutionErrorList).front(), 305);
}

// A class that never gave an evaluation fails with an execution error instead of ending the
// process.
TEST_F(SyntaxExpressionTest, NodeWithoutEvaluationReportsAnError)
{
    ZVExpression *bare = ZVTheSyntaxFactory.Get().NewOperator(99);
    ASSERT_NE(bare, nullptr);
    ZVExecValue value = {};
    bare->eval(ctxt, value);
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    EXPECT_EQ(value.type, kZVExecValueTagNone);
    EXPECT_EQ(SyntaxTestCodes(ZVExecutionErrorList), std::vector<int>{573});
    delete bare;
}

// Every function token with a word makes an object of its family or goes to the mode hook.
TEST_F(SyntaxExpressionTest, FactoryCoversTheFunctionTokens)
{
    int made = 0;
    for (int32_t token = -1; token <= 300; token++)
    {
        ZVExpression *function = ZVTheSyntaxFactory.Get().NewFunction(token);
        if (function != nullptr)
        {
            made++;
            EXPECT_EQ(function->precedence, kZVPrecedenceFactor) << token;
        }
        delete function;
    }
    // 65 one-parameter, 114 parameterless, 12 list-parameter and 6 mathematics classes.
    EXPECT_GE(made, 65 + 114 + 12 + 6);
    for (int32_t token = 217; token <= 228; token++)
        EXPECT_EQ(ZVTheSyntaxFactory.Get().NewFunction(token), nullptr) << token;
    EXPECT_EQ(ZVTheSyntaxFactory.Get().NewFunction(177), nullptr);
    EXPECT_EQ(ZVTheSyntaxFactory.Get().NewFunction(251), nullptr);
}

TEST_F(SyntaxExpressionTest, OperatorPrecedencesFromTheFactory)
{
    const int kPrecedence[30] = {0, 1, 13, 13, 12, 13, 11, 11, 11, 11, 10, 10, 9, 9, 8,
                                 8, 8, 8, 8, 7, 7, 7, 6, 5, 4, 3, 2, 11, 8, 8};
    for (int32_t token = 1; token <= 29; token++)
    {
        ZVExpression *op = ZVTheSyntaxFactory.Get().NewOperator(token);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->precedence, kPrecedence[token]) << token;
        delete op;
    }
}

} // namespace

// ---- Functions that read the running handler ---------------------------------------------------

#include "script/handler.h"
#include "script/handler_list.h"
#include "script/object_services.h"

namespace
{

ZVHandlerlist *s_functions = nullptr;

// The object whose script holds the functions.
class FunctionHolder : public ZVTestHandlerListObject
{
public:
    FunctionHolder() : ZVTestHandlerListObject(s_functions) {}
};

// Made once the value library runs.
FunctionHolder *s_function_holder = nullptr;
ZVScriptObject *FunctionObject() { return s_function_holder; }

class HandlerFunctionTest : public SyntaxExpressionTest
{
protected:
    ZVHandlerlist list;

    void SetUp() override
    {
        SyntaxExpressionTest::SetUp();
        s_functions = &list;
        s_function_holder = new FunctionHolder();
        ZVStringRef script = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString("function probe a, b\n"
                                              "local tLocal\n"
                                              "return the paramCount & \"|\" & param(2) & \"|\" & param(0) & \"|\" & "
                                              "param(5) & \"|\" & the localNames\n"
                                              "end probe\n"
                                              "function listed\n"
                                              "return the params\n"
                                              "end listed\n"
                                              "function stats\n"
                                              "return max(param(1)) + sum(the paramCount, 1)\n"
                                              "end stats\n",
                                              script));
        ASSERT_TRUE(ZVHandlerlistParse(&list, FunctionObject(), script)) << SyntaxTestListText(ZVParseErrorList);
        ZVValueRelease(script);
        ZVExecContextDestroy(ctxt);
        ZVExecContextInit(ctxt, FunctionObject(), &list, nullptr);
    }
    void TearDown() override
    {
        ZVHandlerlistDestruct(&list);
        s_functions = nullptr;
        delete s_function_holder;
        s_function_holder = nullptr;
        SyntaxExpressionTest::TearDown();
    }
};

TEST_F(HandlerFunctionTest, ParametersAndNamesOfTheRunningHandler)
{
    EXPECT_EQ(Eval("probe(\"x\", \"y\", \"z\")"), "3|y|probe||it,tLocal") << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("probe()"), "0||probe||it,tLocal") << SyntaxTestListText(ZVExecutionErrorList);
    // A function's parameters stand in parentheses.
    EXPECT_EQ(Eval("listed(1, \"a b\")"), "listed(\"1\",\"a b\")") << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("listed()"), "listed()");
    EXPECT_EQ(Eval("stats(\"4,9,2\")"), "11") << SyntaxTestListText(ZVExecutionErrorList);
}

} // namespace
