// The text search functions as scripts call them: the offset family with and without a skip,
// matchText and matchChunk with their capture variables (judged by Python's re), replaceText,
// the escaped quotes of pattern literals, and the escape flag a failed parse must not leave set.

#include "tests/syntax/expression_fixture.h"
#include "support/python_judge.h"
#include "support/script_object_double.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace
{

class SearchFunctionsTest : public SyntaxExpressionTest
{
protected:
    void SetText(const char *name, const std::string &utf8)
    {
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(utf8.data()), uint32_t(utf8.size()),
                                            kZVStringEncodingUTF8, false, text));
        SetGlobal(name, reinterpret_cast<ZVValueRef>(text));
        ZVValueRelease(text);
    }
    std::vector<int> ExecCodes() { return SyntaxTestCodes(ZVExecutionErrorList); }
};

struct Case
{
    const char *expression;
    const char *expected;
};

TEST_F(SearchFunctionsTest, OffsetFamily)
{
    SetText("$tLines", "alpha\nbeta gamma\nalpha");
    const Case cases[] = {
        {"offset(\"c\", \"abcabc\")", "3"},
        {"offset(\"c\", \"abcabc\", 3)", "3"},
        {"offset(\"z\", \"abcabc\")", "0"},
        {"offset(\"B\", \"abc\")", "2"},
        {"lineOffset(\"alpha\", $tLines)", "1"},
        {"lineOffset(\"alpha\", $tLines, 1)", "2"},
        {"wordOffset(\"gamma\", $tLines)", "3"},
        {"segmentOffset(\"gamma\", $tLines)", "3"},
        {"itemOffset(\"c\", \"a,b,c\")", "3"},
        {"byteOffset(\"c\", \"abc\")", "3"},
        {"codepointOffset(\"b\", \"\xf0\x9f\x98\x80" "b\")", "2"},
        {"codeunitOffset(\"b\", \"\xf0\x9f\x98\x80" "b\")", "3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);

    ClearErrors();
    EXPECT_EQ(Eval("offset(\"a\", \"b\", \"x\")"), "<eval>");
    std::vector<int> codes = ExecCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), 364), codes.end()) << SyntaxTestListText(ZVExecutionErrorList);
}

// The captures of matchText are Python's groups; matchChunk's positions are 1-based, the end
// inclusive, so start = span start + 1 and end = span end.
TEST_F(SearchFunctionsTest, MatchersStoreTheirCapturesAsPythonsReFinds)
{
    struct MatchCase
    {
        std::string text;
        std::string pattern;
    };
    const MatchCase cases[] = {
        {"name=value", "(\\w+)=(\\w+)"},
        {"2026-12-21", "(\\d+)-(\\d+)-(\\d+)"},
        {"no digits here", "(\\d+)"},
        {"caf\xc3\xa9 au lait", "(\\S+) (a.)"},
        {"xaay", "(a*)(b)?(y)"},
    };
    std::string program = "import re\ncases = [\n";
    for (const MatchCase &c : cases)
    {
        SetText("$tText", c.text);
        SetText("$tPattern", c.pattern);
        std::string matched = Eval("matchText($tText, $tPattern, $a, $b, $c)");
        std::string texts = Eval("$a & \"|\" & $b & \"|\" & $c");
        std::string chunk = Eval("matchChunk($tText, $tPattern, $s1, $e1, $s2, $e2)");
        std::string positions = Eval("$s1 & \",\" & $e1 & \",\" & $s2 & \",\" & $e2");
        EXPECT_EQ(matched, chunk);
        program += "  (bytes.fromhex('" + Hex(c.text) + "').decode(), bytes.fromhex('" + Hex(c.pattern) +
                   "').decode(), '" + matched + "', bytes.fromhex('" + Hex(texts) + "').decode(), '" + positions +
                   "'),\n";
    }
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);
    program += R"(]
for text, pattern, matched, texts, positions in cases:
    m = re.search(pattern, text)
    want_matched = 'true' if m else 'false'
    groups = [(m.group(i) or '') if m and i <= m.re.groups else '' for i in (1, 2, 3)]
    spans = []
    for i in (1, 2):
        if m and i <= m.re.groups and m.group(i) is not None:
            spans += [str(m.start(i) + 1), str(m.end(i))]
        else:
            spans += ['', '']
    print(matched == want_matched, texts == '|'.join(groups), positions == ','.join(spans))
)";
    std::vector<std::string> answers = RunPython(program);
    ASSERT_EQ(answers.size(), std::size(cases)) << "python3 did not answer";
    for (size_t i = 0; i < answers.size(); i++)
        EXPECT_EQ(answers[i], "True True True") << cases[i].text << " ~ " << cases[i].pattern;
}

TEST_F(SearchFunctionsTest, MatchersWithoutVariablesAndWithBadOnes)
{
    EXPECT_EQ(Eval("matchText(\"abc\", \"b\")"), "true");
    EXPECT_EQ(Eval("matchText(\"abc\", \"^b\")"), "false");
    // A backslash before a quote keeps the quote inside a pattern literal.
    EXPECT_EQ(Eval("matchText(quote & \"x\", \"\\\"x\")"), "true");
    // The other backslash sequences reach the pattern as written.
    EXPECT_EQ(Eval("matchText(\"a1\", \"a\\d\")"), "true");
    // A pattern that backtracks exponentially is stopped by the match limit: no match, no hang.
    EXPECT_EQ(Eval("matchText(\"" + std::string(40, 'a') + "!\", \"^(a+)+$\", $q)"), "false");
    EXPECT_EQ(Eval("matchChunk(quote & \"ab\", \"\\\"(a)\", $s, $e) & $s & $e"), "true22");
    // A variable that is not a container stops the stores there: the ones before it are written.
    ClearErrors();
    EXPECT_EQ(Eval("matchText(\"ab\", \"(a)(b)\", $p, \"lit\")"), "<eval>");
    std::vector<int> codes = ExecCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), 299), codes.end()) << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("$p"), "a");
    ClearErrors();
    // A pattern that does not compile is the pattern's error.
    EXPECT_EQ(Eval("matchText(\"ab\", \"(a\")"), "<eval>");
    EXPECT_FALSE(ZVErrorListIsEmpty(ZVExecutionErrorList));
    ClearErrors();
}

// The escape flag belongs to the script point the whole script is read with: a matcher that
// fails to parse must clear it, or every later literal would read backslashes as escapes.
TEST_F(SearchFunctionsTest, AFailedMatcherParseLeavesNoEscapeFlag)
{
    const char *forms[] = {"matchText(\"a\")", "matchChunk(\"a\" \"b\")", "matchText(\"a\", +)", "format(\"a\" 1)",
                           "matchText(\"a\", \"b\")", "format(\"a\")"};
    for (const char *form : forms)
    {
        ZVStringRef script = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(form, script));
        ZVScriptPoint sp;
        ASSERT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, script));
        ZVValueRelease(script);
        ZVExpression *root = nullptr;
        ClearErrors();
        ZVScriptPointParseExpression(sp, false, false, root);
        delete root;
        EXPECT_EQ(sp.escape, 0) << form;
    }
    // Outside the matchers a backslash is an ordinary character: the literal ends at the quote.
    ClearErrors();
    EXPECT_EQ(Eval("\"c:\\\" & \"x\""), "c:\\x");
    delete Parse("matchText(\"a\")");
    std::vector<int> codes = SyntaxTestCodes(ZVParseErrorList);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 237), codes.end()) << SyntaxTestListText(ZVParseErrorList);
}

TEST_F(SearchFunctionsTest, ReplaceTextAndParseErrors)
{
    const Case cases[] = {
        {"replaceText(\"a1b22c\", \"[0-9]+\", \"#\")", "a#b#c"},
        {"replaceText(\"aaa\", \"^a\", \"b\")", "baa"},
        {"replaceText(\"abc\", \"x\", \"y\")", "abc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;

    struct BadCase
    {
        const char *expression;
        int code;
    };
    const BadCase bad[] = {
        {"replaceText(\"s\", \"p\")", 342},
        {"offset(\"a\")", 258},
        {"offset(\"a\", \"b\", 1, 2)", 258},
        {"matchChunk(\"a\")", 237},
        {"matchText()", 237},
    };
    for (const BadCase &c : bad)
    {
        ClearErrors();
        delete Parse(c.expression);
        std::vector<int> codes = SyntaxTestCodes(ZVParseErrorList);
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.code), codes.end())
            << c.expression << ": " << SyntaxTestListText(ZVParseErrorList);
    }
}

} // namespace

// ---- Captures into a running handler's own variables -----------------------------------------

#include "script/handler.h"
#include "script/handler_list.h"
#include "script/object_services.h"

namespace
{

ZVHandlerlist *s_handlers = nullptr;

// The object whose script holds the handlers.
class HandlerHolder : public ZVTestHandlerListObject
{
public:
    HandlerHolder() : ZVTestHandlerListObject(s_handlers) {}
};

// Made once the value library runs.
HandlerHolder *s_handler_holder = nullptr;
ZVScriptObject *HandlersObject() { return s_handler_holder; }

class SearchInHandlersTest : public SyntaxExpressionTest
{
protected:
    ZVHandlerlist list;

    void SetUp() override
    {
        SyntaxExpressionTest::SetUp();
        s_handlers = &list;
        s_handler_holder = new HandlerHolder();
        ZVStringRef script = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString("function captures t\n"
                                              "get matchText(t, \"(\\w+)=(\\w+)\", tKey, tValue)\n"
                                              "return it & \"|\" & tKey & \"|\" & tValue\n"
                                              "end captures\n"
                                              "function positions t\n"
                                              "get matchChunk(t, \"=(\\w+)\", tStart, tEnd)\n"
                                              "return it & \"|\" & tStart & \",\" & tEnd\n"
                                              "end positions\n"
                                              "function decoded\n"
                                              "get binaryDecode(\"nN\", binaryEncode(\"nN\", -2, 70000), tShort, tLong)\n"
                                              "return it & \"|\" & tShort & \"|\" & tLong\n"
                                              "end decoded\n"
                                              "function quoted\n"
                                              "return matchText(\"say \" & quote & \"hi\" & quote, \"\\\"(h.)\\\"\", tWord) & tWord\n"
                                              "end quoted\n",
                                              script));
        ASSERT_TRUE(ZVHandlerlistParse(&list, HandlersObject(), script)) << SyntaxTestListText(ZVParseErrorList);
        ZVValueRelease(script);
        ZVExecContextDestroy(ctxt);
        ZVExecContextInit(ctxt, HandlersObject(), &list, nullptr);
    }
    void TearDown() override
    {
        ZVHandlerlistDestruct(&list);
        s_handlers = nullptr;
        delete s_handler_holder;
        s_handler_holder = nullptr;
        SyntaxExpressionTest::TearDown();
    }
};

// Locals the handler never declared receive the captures, as they would be made by "put".
TEST_F(SearchInHandlersTest, CapturesReachTheHandlersLocals)
{
    EXPECT_EQ(Eval("captures(\"size=12\")"), "true|size|12") << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("captures(\"none\")"), "false||") << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("positions(\"size=12\")"), "true|6,7") << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("decoded()"), "2|-2|70000") << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("quoted()"), "truehi") << SyntaxTestListText(ZVExecutionErrorList);
}

} // namespace
