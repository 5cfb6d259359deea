// Tests of wildcards, the regular-expression cache, matchText, matchChunk, replaceText and
// filter. Compile errors are judged by PCRE2's own POSIX wrapper, called from python3.
#include "modules/matching.h"

#include "kept_values.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

// The fixture empties the regex cache and the kept strings before the base fixture tears down, so
// no compiled pattern from one test is found by the next. Inline operands go through the keeping
// macro and need no release in the tests, while strings the routines hand back, in slots or in
// out, are released by the test that asked for them.
class MatchingTest : public ModuleTest
{
protected:
    void TearDown() override
    {
        ZVRegexCacheClear();
        ReleaseKeptValues();
        ModuleTest::TearDown();
    }
    std::vector<std::string> Slots(ZVValueRef *slots, uint32_t count)
    {
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < count; i++)
        {
            texts.push_back(slots[i] ? ModuleTestUtf8(reinterpret_cast<ZVStringRef>(slots[i])) : "<none>");
            ZVValueRelease(slots[i]);
            slots[i] = nullptr;
        }
        return texts;
    }
};

TEST_F(MatchingTest, WildcardsNative)
{
    struct Case { const char *text; const char *pattern; bool case_sensitive; bool match; };
    // The edge cases are in the sets: "]" directly after "[" or "[!" is a member, so "[!]x]"
    // rejects "x"; a "-" just before the closing bracket is literal; an unclosed "[a" matches
    // nothing. A pattern must cover the whole text, so "a" does not match "ab", and "*bc" on
    // "abcbc" has to give up the first "bc" to reach the end.
    const Case cases[] = {
        {"dx", "[!a-c]x", true, true},   {"bx", "[!a-c]x", true, false}, {"]", "[]]", true, true},
        {"", "*", true, true},           {"a", "[a", true, false},       {"abc", "a*", true, true},
        {"ABC", "a*c", false, true},     {"ABC", "a*c", true, false},    {"abc", "a?c", true, true},
        {"abc", "a**c", true, true},     {"abcbc", "*bc", true, true},   {"ab", "a", true, false},
        {"-", "[a-]", true, true},       {"x", "[!]x]", true, false},    {"abc", "*?", true, true},
        {"a", "a*", true, true},         {"ba", "*[a]", true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZVWildcardMatchNative(reinterpret_cast<const char_t *>(c.text), uint32_t(strlen(c.text)),
                                        reinterpret_cast<const char_t *>(c.pattern), uint32_t(strlen(c.pattern)),
                                        c.case_sensitive),
                  c.match)
            << c.text << " ~ " << c.pattern;
}

TEST_F(MatchingTest, CacheEvictsTheOldestAndKeepsCaseModesApart)
{
    for (int i = 0; i < 20; i++)
        ASSERT_NE(ZVRegexFindCompiled(ModuleTestString("p" + std::to_string(i)), true), nullptr);
    // Slot 0 is the newest entry, so after p0 to p19 the oldest, p0, sits in slot 19.
    ZVCompiledPattern *first = __ZVRegexCacheGetSlot(19);
    EXPECT_EQ(ModuleTestUtf8(first->pattern), "p0");
    // A hit does not refresh its entry.
    EXPECT_EQ(ZVRegexFindCompiled(ModuleTestString("p0"), true), first);
    // A twentieth-first pattern moves the others down by one: p0 drops out although it was just
    // looked up, and p1 takes slot 19. The pointer in first must not be used from here on.
    ASSERT_NE(ZVRegexFindCompiled(ModuleTestString("p20"), true), nullptr);
    EXPECT_EQ(ModuleTestUtf8(__ZVRegexCacheGetSlot(19)->pattern), "p1");
    // The same text with the other case mode gets an entry of its own. It goes in at slot 0 and
    // pushes the case-sensitive p20 to slot 1, which is the entry compared against.
    ZVCompiledPattern *caseless = ZVRegexFindCompiled(ModuleTestString("p20"), false);
    ASSERT_NE(caseless, nullptr);
    EXPECT_NE(caseless, __ZVRegexCacheGetSlot(1));
    EXPECT_TRUE(caseless->caseless);
}

TEST_F(MatchingTest, MatchTextAndMatchChunk)
{
    ZVValueRef slots[4] = {};
    bool result = false;
    // The optional second group takes no part in the match, and its slot still receives an empty
    // string, not null.
    ZVStringsEvalMatchText(ctxt, ModuleTestString("abc"), ModuleTestString("(a)(x)?"), slots, 2, result);
    EXPECT_TRUE(result);
    EXPECT_EQ(Slots(slots, 2), (std::vector<std::string>{"a", ""}));
    // A failed match also fills the slots with empty strings, so nothing from an earlier match
    // survives.
    ZVStringsEvalMatchText(ctxt, ModuleTestString("abc"), ModuleTestString("(q)(r)"), slots, 2, result);
    EXPECT_FALSE(result);
    EXPECT_EQ(Slots(slots, 2), (std::vector<std::string>{"", ""}));
    // matchChunk uses two slots per group, the first and last character counted from 1 and both
    // inclusive: "b" in "abc" gives 2 and 2.
    ZVStringsEvalMatchChunk(ctxt, ModuleTestString("abc"), ModuleTestString("(b)"), slots, 2, result);
    EXPECT_TRUE(result);
    EXPECT_EQ(Slots(slots, 2), (std::vector<std::string>{"2", "2"}));
    ZVStringsEvalMatchChunk(ctxt, ModuleTestString("abc"), ModuleTestString("b"), slots, 2, result);
    EXPECT_EQ(Slots(slots, 2), (std::vector<std::string>{"", ""}));
    // Two groups would need four slots. With three, "(a)" fills its pair with 3 and 3, and the
    // lone third slot stays empty instead of taking 4, the start of "(bc)".
    ZVStringsEvalMatchChunk(ctxt, ModuleTestString("xxabc"), ModuleTestString("(a)(bc)"), slots, 3, result);
    EXPECT_EQ(Slots(slots, 3), (std::vector<std::string>{"3", "3", ""}));
    // A pattern may switch case itself; captures are code units of UTF-16 text.
    ZVStringsEvalMatchText(ctxt, ModuleTestString("\xc3\xa9t\xc3\xa9 ABC"), ModuleTestString("(?i)(abc)"), slots, 1,
                           result);
    EXPECT_TRUE(result);
    EXPECT_EQ(Slots(slots, 1), (std::vector<std::string>{"ABC"}));
    // Failing to match is no error. Checking here also shows that the 301 below comes from the
    // broken pattern alone.
    EXPECT_EQ(TakeErrors(), "");
    ZVStringsEvalMatchText(ctxt, ModuleTestString("abc"), ModuleTestString("(a"), slots, 0, result);
    EXPECT_EQ(TakeErrors(), "301");
    EXPECT_EQ(ModuleTestUtf8(ZVRegexGetLastError()), "unbalanced ()");
}

TEST_F(MatchingTest, ReplaceText)
{
    struct Case { const char *text; const char *pattern; const char *replacement; const char *result; };
    // The replacement is literal: "\0" is inserted as it stands and not read as a group reference.
    // "^" holds at the start of the whole text only, so "abab" loses just its first "ab". Empty
    // matches replace nothing, which leaves "abc" unchanged under "x*".
    const Case cases[] = {
        {"a1b22c", "[0-9]+", "#", "a#b#c"}, {"aaa", "a", "\\0", "\\0\\0\\0"}, {"abab", "^ab", "x", "xab"},
        {"abc", "x*", "-", "abc"},         {"", "a", "b", ""},
    };
    for (const Case &c : cases)
    {
        ZVStringRef out = nullptr;
        ZVStringsEvalReplaceText(ctxt, ModuleTestString(c.text), ModuleTestString(c.pattern),
                                 ModuleTestString(c.replacement), out);
        EXPECT_EQ(ModuleTestUtf8(out), c.result) << c.pattern;
        ZVValueRelease(out);
    }
    ZVStringRef out = nullptr;
    ZVStringsEvalReplaceText(ctxt, ModuleTestString("a"), ModuleTestString("[a"), ModuleTestString("b"), out);
    // replaceText has its own code for a pattern that does not compile; matchText and the regex
    // filter give 301.
    EXPECT_EQ(TakeErrors(), "501");
}

TEST_F(MatchingTest, Filter)
{
    struct Case { const char *source; const char *pattern; bool without; bool regex; const char *result; };
    // A wildcard has to match the whole line, while a regular expression may match anywhere in it:
    // "O" finds "dog" and "cow", so filtering without it leaves "cat". These cases ignore letter
    // case. Dropping the last line drops the delimiter before it, but a trailing newline survives
    // when every line is kept.
    const Case cases[] = {
        {"a\nabc\nb", "a*", false, false, "a\nabc"}, {"a\nabc\nb", "a*", true, false, "b"},
        {"a\nb\n", "*", false, false, "a\nb\n"},     {"", "*", false, false, ""},
        {"A\nb", "a", false, false, "A"},           {"cat\ndog\ncow", "^c", false, true, "cat\ncow"},
        {"cat\ndog\ncow", "O", true, true, "cat"},
    };
    for (const Case &c : cases)
    {
        ZVStringRef out = nullptr;
        if (c.regex)
            ZVStringsExecFilterRegex(ctxt, ModuleTestString(c.source), ModuleTestString(c.pattern), c.without, true,
                                     out);
        else
            ZVStringsExecFilterWildcard(ctxt, ModuleTestString(c.source), ModuleTestString(c.pattern), c.without,
                                        true, out);
        EXPECT_EQ(ModuleTestUtf8(out), c.result) << c.pattern;
        ZVValueRelease(out);
    }
    ZVStringRef out = nullptr;
    ZVStringsExecFilterRegex(ctxt, ModuleTestString("a,b"), ModuleTestString("(("), false, false, out);
    EXPECT_EQ(TakeErrors(), "301");
}

// Exponential backtracking ends at the match limit: no match, the last error set, no hang.
TEST_F(MatchingTest, ExponentialPatternIsBounded)
{
    // The final "!" keeps "$" from matching after the run of "a", so the engine would try each way
    // of splitting 40 letters between the nested repeats, about 2 to the 39th.
    std::string text(40, 'a');
    text += "!";
    ZVValueRef slots[1] = {};
    // Starts as true so that the false below must come from the routine.
    bool result = true;
    auto start = std::chrono::steady_clock::now();
    ZVStringsEvalMatchText(ctxt, ModuleTestString(text), ModuleTestString("^(a+)+$"), slots, 1, result);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(result);
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ(ModuleTestUtf8(ZVRegexGetLastError()), "internal error");
    // Called only to release what the slot holds.
    Slots(slots, 1);
    ZVStringRef out = nullptr;
    // A search cut short by the limit counts as no match here too, so the text comes back
    // unchanged.
    ZVStringsEvalReplaceText(ctxt, ModuleTestString(text), ModuleTestString("(a+)+$"), ModuleTestString("x"), out);
    EXPECT_EQ(ModuleTestUtf8(out), text);
    ZVValueRelease(out);
}

TEST_F(MatchingTest, CompileErrorsMapLikePcre2Posix)
{
    // Valid and invalid patterns may be mixed, since the judge decides which is which. None may
    // contain a single quote, because each is written into a quoted Python literal.
    const char *patterns[] = {"[a", "*a", "(a", "a)", "a{2,1}", "\\", "[z-a]", "(?<", "\\k<zz>", "(?P>x)",
                              "[[:foo:]]", "a{99999999}", "(?#", "x{1"};
    std::string program = "import ctypes\nlib = ctypes.CDLL('libpcre2-posix.so.3')\n"
                          "for p in [";
    for (const char *p : patterns)
    {
        program += "b'";
        // Backslashes are doubled for Python; otherwise the pattern that is a single backslash
        // would escape its closing quote and break the script.
        for (const char *q = p; *q; q++)
            program += *q == '\\' ? std::string("\\\\") : std::string(1, *q);
        program += "', ";
    }
    // The 256-byte buffer stands in for the regex_t that pcre2_regcomp fills. One return code is
    // printed per pattern, in order, with 0 for success.
    program += "]:\n    buf = ctypes.create_string_buffer(256)\n    print(lib.pcre2_regcomp(buf, p, 0))\n";
    // The process id keeps test processes running at the same time from overwriting each other's
    // script.
    std::string path = ::testing::TempDir() + "zv_matching_judge_" + std::to_string(getpid()) + ".py";
    {
        // The inner block closes the stream, which flushes the script to disk before Python opens
        // it.
        std::ofstream file(path);
        file << program;
    }
    FILE *pipe = popen(("python3 " + path + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<int> expected;
    int code;
    while (fscanf(pipe, "%d", &code) == 1)
        expected.push_back(code);
    // pclose waits for Python to finish, so the script can be deleted afterwards.
    pclose(pipe);
    unlink(path.c_str());
    // With stderr discarded, a missing Python or library shows up only as no output at all, and
    // the test is then skipped.
    if (expected.empty())
        GTEST_SKIP() << "libpcre2-posix is not there to judge";
    // Codes are paired with patterns by position, so a partial answer must stop the test.
    ASSERT_EQ(expected.size(), sizeof patterns / sizeof patterns[0]);
    for (size_t i = 0; i < expected.size(); i++)
    {
        // Compiled directly and not through the cache, so the test frees the result itself, null
        // included.
        ZVCompiledPattern *compiled = ZVRegexCompile(ModuleTestString(patterns[i]), false);
        EXPECT_EQ(compiled != nullptr, expected[i] == 0) << patterns[i];
        ZVRegexFree(compiled);
        if (expected[i] == 0)
            continue;
        EXPECT_EQ(ModuleTestUtf8(ZVRegexGetLastError()), ZVRegexErrorText(expected[i])) << patterns[i];
    }
    // A code with no text of its own gives a fixed message, and 0, success, gives the empty
    // string.
    EXPECT_STREQ(ZVRegexErrorText(18), "unknown error code");
    EXPECT_STREQ(ZVRegexErrorText(0), "");
}

} // namespace
