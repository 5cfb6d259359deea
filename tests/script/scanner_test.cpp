// The scanner: tokens with their types, lines and columns from a table of script texts;
// comments, continuation lines, numbers, strings, operators and server pages; back up and
// saved points; keyword, required-token and constant lookups; the scanner's parse errors.

#include "script/scanner.h"

#include "foundation/foundation.h"
#include "foundation/string_encoding.h"
#include "script/error_list.h"

#include <gtest/gtest.h>

#include "support/text.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Runs script texts through the scanner and compares what comes back. Most cases go through
// ScanAll, which builds a point with Construct and turns each ZVScriptPointNext call into a word
// of text with Step, so a table row holds a whole scan as one string. The tests on backing up,
// saving, lookups and error positions hold a ZVScriptPoint and call it step by step, since they
// depend on which token is current. Scanning errors go to the shared ZVParseErrorList, so a test
// that reads it more than once clears it in between. The last test needs no fixture, as it asks
// just for the class of single code points.
class ScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The error lists are set up after the foundation, and TearDown undoes the two in reverse
        // order. A new start-up step belongs at the matching place in both methods. A failed
        // ASSERT_TRUE here keeps the test body from running.
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
    }
    void TearDown() override
    {
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }
};

// UTF-8 test text as a string value.
std::string ErrorText(ZVErrorList *list)
{
    ZVStringRef text;
    if (!ZVErrorListCopyText(list, text))
        return "<failed>";
    std::string result = Utf8(text);
    ZVValueRelease(text);
    return result;
}

void Construct(ZVScriptPoint &point, const std::string &script, bool server_page = false)
{
    // The local reference is given up as soon as the point is made, so the point must keep the
    // text alive by itself during the scan. The mode is set before a token is read, because it
    // decides how the very first character is taken. ASSERT_TRUE needs a function returning void
    // and leaves just this function, not the calling test.
    ZVStringRef text = String(script);
    ASSERT_TRUE(ZVScriptPointConstructForText(point, nullptr, nullptr, text));
    ZVValueRelease(text);
    ZVScriptPointSetServerPageMode(point, server_page);
}

// The column at which the current token began.
unsigned TokenColumn(const ZVScriptPoint &point)
{
    // The point's column is where reading stopped, so the units taken since the token's start are
    // subtracted. After x in "put x" the position is 5, the token start 4 and the column 6, which
    // gives 6 - (5 - 4) = 5. This holds only while the token stays on one line.
    return point.column - (point.position - point.token_start);
}

// One step as text: "<type>:<token>@line:column" for a token, "EOL" (then the statement is
// skipped), "END", or "ERR".
std::string Step(ZVScriptPoint &point, bool &r_done)
{
    ZVCharClass type = -1;
    ZVParseStatus status = ZVScriptPointNext(point, type);
    // The end of a line is not the end of the scan; the end of the script and an error are, and
    // ScanAll stops on them after adding their word to its output.
    r_done = status == kZVParseStatusEndOfScript || status == kZVParseStatusError;
    switch (status)
    {
    case kZVParseStatusNormal: {
        std::string token = Utf8(ZVScriptPointGetTokenString(point));
        // A literal that spans lines has no start column to compute; its last line is shown.
        std::string where = token.find('\n') != std::string::npos ? "" : ":" + std::to_string(TokenColumn(point));
        return std::to_string(type) + ":" + token + "@" + std::to_string(point.line) + where;
    }
    case kZVParseStatusEndOfLine:
        ZVScriptPointSkipLine(point);
        return "EOL";
    case kZVParseStatusEndOfScript:
        return "END";
    default:
        return "ERR";
    }
}

// Joins the steps with single spaces until one of them ends the scan. The limit of 100 steps turns
// a scanner that makes no progress into a failed comparison instead of a test that hangs; a longer
// script in a table would need a higher limit. Errors stay in the parse error list for the caller
// to read or clear.
std::string ScanAll(const std::string &script, bool server_page = false)
{
    ZVScriptPoint point;
    Construct(point, script, server_page);
    std::string out;
    bool done = false;
    for (int steps = 0; !done && steps < 100; steps++)
    {
        if (!out.empty())
            out += " ";
        out += Step(point, done);
    }
    return out;
}

struct Case
{
    // Becomes a std::string through its C string constructor, so a script in a table ends at its
    // first zero byte.
    const char *script;
    const char *expected;
};

TEST_F(ScannerTest, TokensLinesAndColumns)
{
    static const Case kCases[] = {
        {"put x", "15:put@1:1 15:x@1:5 END"},
        {"  put\tx ", "15:put@1:3 15:x@1:7 END"},
        // Comments end the statement.
        {"put x -- note\nput y", "15:put@1:1 15:x@1:5 EOL 15:put@2:1 15:y@2:5 END"},
        {"put x // note", "15:put@1:1 15:x@1:5 END"},
        {"put x # note\n", "15:put@1:1 15:x@1:5 EOL END"},
        {"a-b", "15:a@1:1 7:-@1:2 15:b@1:3 END"},
        {"a--b", "15:a@1:1 END"},
        {"a/*x\ny*/b", "15:a@1:1 15:b@2:4 END"},
        {"/* one */ /* two */ go", "15:go@1:21 END"},
        // Numbers.
        {"3.5e+2 0xFF 1.2.3", "8:3.5e+2@1:1 8:0xFF@1:8 8:1.2.3@1:13 END"},
        {"12abc 1e5 1.5e-3", "8:12abc@1:1 8:1e5@1:7 8:1.5e-3@1:11 END"},
        {"12xyz", "8:12x@1:1 15:yz@1:4 END"},
        {".5", "8:.5@1:1 END"},
        // Identifiers.
        {"don't x.y what?", "15:don't@1:1 15:x.y@1:7 15:what?@1:11 END"},
        {"$# $x $", "15:$#@1:1 15:$x@1:4 15:$@1:7 END"},
        {"\xCE\xB1\xCE\xB2\xCE\xB3 \xC3\xA9t\xC3\xA9", "15:\xCE\xB1\xCE\xB2\xCE\xB3@1:1 15:\xC3\xA9t\xC3\xA9@1:5 END"},
        {"\xF0\x9D\x90\x80x y", "15:\xF0\x9D\x90\x80x@1:1 15:y@1:5 END"}, // a surrogate pair is two columns
        {"\xC3\x97", "0:\xC3\x97@1:1 END"}, // U+00D7 has no class and is no identifier
        {"?x", "15:?x@1:1 END"},
        // Strings.
        {"put \"a b\" & \"\"", "15:put@1:1 17:a b@1:5 6:&@1:11 17:@1:13 END"},
        {"\"a\\\"", "17:a\\@1:1 END"},
        // Operators: a run of operator characters is one token.
        {"<= <> =< >= && a<b", "6:<=@1:1 6:<>@1:4 6:=<@1:7 6:>=@1:10 6:&&@1:13 15:a@1:16 6:<@1:17 15:b@1:18 END"},
        {"a\xE2\x89\xA4" "b \xE2\x89\xA0 \xE2\x89\xA5", "15:a@1:1 6:\xE2\x89\xA4@1:2 15:b@1:3 6:\xE2\x89\xA0@1:5 6:\xE2\x89\xA5@1:7 END"},
        {"x<-1", "15:x@1:1 6:<@1:2 7:-@1:3 8:1@1:4 END"},
        {"(a,b)[1]{2}", "9:(@1:1 15:a@1:2 13:,@1:3 15:b@1:4 10:)@1:5 11:[@1:6 8:1@1:7 12:]@1:8 11:{@1:9 8:2@1:10 "
                        "12:}@1:11 END"},
        // Line ends and statements.
        {"a\r\nb\rc\nd", "15:a@1:1 EOL 15:b@2:1 EOL 15:c@3:1 EOL 15:d@4:1 END"},
        {"a;b", "15:a@1:1 EOL 15:b@1:3 END"},
        {"put \"x;y\" z; w", "15:put@1:1 17:x;y@1:5 15:z@1:11 EOL 15:w@1:14 END"},
        // A continuation character joins the next line.
        {"put 1 +\\\n2 into x", "15:put@1:1 8:1@1:5 6:+@1:7 8:2@2:1 15:into@2:3 15:x@2:8 END"},
        {"put 1 \\ comment\r\n 2", "15:put@1:1 8:1@1:5 8:2@2:2 END"},
        {"put \\", "15:put@1:1 END"},
        {"", "END"},
        {"\n\n", "EOL EOL END"},
        {"\xC2\xA0x", "15:x@1:2 END"}, // no-break space
    };
    // The script is added to the failure message because all rows share this one check; without it
    // a failure would not name its row directly.
    for (const Case &c : kCases)
        EXPECT_EQ(ScanAll(c.script), c.expected) << c.script;
}

TEST_F(ScannerTest, AZeroUnitEndsTheText)
{
    // The length 5 is given because the constructor without one would stop at the zero and x would
    // not reach the scanner. With it, the text holds p, u, t, zero, x, and the scan has to end at
    // the zero.
    EXPECT_EQ(ScanAll(std::string("put\0x", 5)), "15:put@1:1 END");
}

TEST_F(ScannerTest, ServerPages)
{
    static const Case kCases[] = {
        {"a<?tmb put 1 ?>\nb", "18:a@1:1 15:put@1:8 8:1@1:12 EOL 18:b@2:1 END"},
        {"<?vn put 1?>x", "15:put@1:6 8:1@1:10 EOL 18:x@1:13 END"},
        {"<!-- <?tmb --> x", "18:<!-- <?tmb --> x@1:1 END"},
        {"a\nb<?varnel go", "18:a\nb@2 15:go@2:11 END"},
        {"<?tmb x?>y", "15:x@1:7 EOL 18:y@1:10 END"}, // in server-page code "?>" ends a word
        {"plain", "18:plain@1:1 END"},
        {"<?TMB x", "18:<?TMB x@1:1 END"}, // tags are case-sensitive
    };
    for (const Case &c : kCases)
        EXPECT_EQ(ScanAll(c.script, true), c.expected) << c.script;
}

TEST_F(ScannerTest, UnclosedStringAndComment)
{
    EXPECT_EQ(ScanAll("put \"abc\nx"), "15:put@1:1 ERR");
    EXPECT_EQ(ErrorText(ZVParseErrorList), "268,1,1,abc");
    // The list keeps its entries from one scan to the next, and the next check compares its whole
    // text, so it has to start empty.
    ZVErrorListClear(ZVParseErrorList);

    EXPECT_EQ(ScanAll("put x /* never\nclosed"), "15:put@1:1 15:x@1:5 ERR");
    // A comment does not become the current token, so x is still current and the token before it
    // is put. That is why the position equals the one above, and why no token text follows it.
    EXPECT_EQ(ErrorText(ZVParseErrorList), "267,1,1"); // where the token before x began
    ZVErrorListClear(ZVParseErrorList);

    // A failed comment leaves the point at the comment's start.
    ZVScriptPoint point;
    Construct(point, "x /* y");
    ZVCharClass type;
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(ZVScriptPointNext(point, type), kZVParseStatusError);
    EXPECT_EQ(point.position, 2u);
    EXPECT_EQ(point.line, 1);
    EXPECT_EQ(point.column, 3);

    // While suppressed, the errors are not recorded.
    ZVErrorListClear(ZVParseErrorList);
    // The count is global, so each increment needs its decrement or later tests would record no
    // errors. The check in between is an EXPECT, which does not leave the test early, so the
    // decrement is reached.
    ZVErrorSuppressionCount++;
    EXPECT_EQ(ScanAll("\"open"), "ERR");
    ZVErrorSuppressionCount--;
    // ScanAll still gave ERR, so suppression affects what is recorded and not the status a caller
    // sees.
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVParseErrorList));
}

TEST_F(ScannerTest, EscapedQuoteInsideAString)
{
    ZVScriptPoint point;
    Construct(point, "\"a\\\"b\" c");
    // A newly built point does not have the flag on: the table above scans a string ending in a
    // backslash and expects the quote after it to close the string. The flag has to be set before
    // the string is read.
    ZVScriptPointSetEscapeFlag(point, true);
    ZVCharClass type;
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(type, kZVCharClassQuote);
    // The token is the raw text between the outer quotes. The backslash stays in it, so whoever
    // uses the string has to resolve the escape.
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "a\\\"b");
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "c");

    // An escape never takes a line end into the string.
    Construct(point, "\"a\\\nb\"");
    ZVScriptPointSetEscapeFlag(point, true);
    EXPECT_EQ(ZVScriptPointNext(point, type), kZVParseStatusError);
}

TEST_F(ScannerTest, BackupAndSavedPoints)
{
    ZVScriptPoint point;
    Construct(point, "put x into y");
    ZVCharClass type;
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "x");
    EXPECT_EQ(ZVScriptPointBackup(point), kZVParseStatusNormal);
    // Backing up returns to where x began, column 5 of "put x into y". The token length becomes 0,
    // so there is no current token text to use until the next read.
    EXPECT_EQ(point.column, 5);
    EXPECT_EQ(point.token_length, 0);
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "x");
    // A second back up un-reads the token before.
    ZVScriptPointBackup(point);
    ZVScriptPointBackup(point);
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "put");
    EXPECT_EQ(TokenColumn(point), 1u);

    // Save, read on, restore: the token that was current comes back.
    ZVScriptPoint saved;
    // Saved while put is current. Two reads then move on to x and into, and the restore must bring
    // back two things: the current token, checked without reading, and the reading position,
    // checked by the next read giving x again.
    ZVScriptPointSave(point, saved);
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "into");
    ZVScriptPointRestore(point, saved);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "put");
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "x");

    // A copy shares the text and scans on its own.
    ZVScriptPoint copy(point);
    // Reading through the copy moves it from x to into. The original must still have x, or the two
    // would be sharing their position and not just the text.
    ASSERT_EQ(ZVScriptPointNext(copy, type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(copy)), "into");
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "x");
}

TEST_F(ScannerTest, BackupAfterALineEndUnreadsTheLastToken)
{
    ZVScriptPoint point;
    Construct(point, "put\nx");
    ZVCharClass type;
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusEndOfLine);
    // The line end does not count as a token, so one back up from it goes to the start of put and
    // not merely to before the line break.
    ZVScriptPointBackup(point);
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "put");
    ASSERT_EQ(ZVScriptPointNextSkippingLineEnds(point, type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "x");
    EXPECT_EQ(point.line, 2);
    // Skipping line ends stops at the end of the script and reports it, so a caller that loops on
    // this function gets a way out.
    EXPECT_EQ(ZVScriptPointNextSkippingLineEnds(point, type), kZVParseStatusEndOfScript);
}

TEST_F(ScannerTest, BackingUpALiteralReadsItAgain)
{
    ZVScriptPoint point;
    Construct(point, "ab<?tmb go", true);
    ZVCharClass type;
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(type, kZVCharClassLiteral);
    // Backing up has to undo the change from page text to code along with the position. Read again
    // as code, ab would come back as an identifier and not as a literal.
    ZVScriptPointBackup(point);
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(type, kZVCharClassLiteral);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "ab");
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "go");
    // Code right after the tag stays code when backed up.
    ZVScriptPointBackup(point);
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    // The opposite case: go stands directly after a literal, and backing up over it must not go
    // back to page text as well.
    EXPECT_EQ(type, kZVCharClassIdentifier);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "go");
}

TEST_F(ScannerTest, KeywordLookup)
{
    struct LookupCase { const char *script; uint32_t table; bool found; int32_t id; };
    // Ids belong to a table, so the same word can have two: in is 6 among the factors and 1 in the
    // sort table. Case is ignored for put, and <= shares id 15 with its single-character form. The
    // scanner takes =< as one operator token, but that is no promise of a keyword: the lookup
    // finds no row for it. Rows that are not found carry id 0, which is not compared.
    static const LookupCase kCases[] = {
        {"PUT", kZVKeywordTableCommand, true, 83},
        {"Put", kZVKeywordTableCommand, true, 83},
        {"\"put\"", kZVKeywordTableCommand, false, 0}, // a quoted string is never a keyword
        {"\"\"", kZVKeywordTableCommand, false, 0},
        {"in", kZVKeywordTableFactor, true, 6},
        {"in", kZVKeywordTableSort, true, 1},
        {"CursorMovement", kZVKeywordTableFactor, true, 638},
        {"\xE2\x89\xA0", kZVKeywordTableFactor, true, 19},
        {"\xE2\x89\xA4", kZVKeywordTableFactor, true, 15},
        {"\xE2\x89\xA5", kZVKeywordTableFactor, true, 16},
        {"\xC2\xB2", kZVKeywordTableFactor, false, 0}, // the superscript two is no operator
        {"\xC3\x89tat", kZVKeywordTableFactor, false, 0},
        {"<=", kZVKeywordTableFactor, true, 15},
        {"=<", kZVKeywordTableFactor, false, 0},
        {"-", kZVKeywordTableFactor, true, 11},
    };
    for (const LookupCase &c : kCases)
    {
        ZVScriptPoint point;
        Construct(point, c.script);
        ZVCharClass type;
        ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal) << c.script;
        const ZVKeywordEntry *row = nullptr;
        ZVParseStatus status = ZVScriptPointLookup(point, c.table, row);
        EXPECT_EQ(status, c.found ? kZVParseStatusNormal : kZVParseStatusNoMatch) << c.script;
        // The row is read only after a successful lookup. The status check above does not stop the
        // test, so without this condition a failed lookup would go on to read through a null row.
        if (c.found && status == kZVParseStatusNormal)
            EXPECT_EQ(row->token_id, c.id) << c.script;
    }
}

TEST_F(ScannerTest, RequiredToken)
{
    ZVScriptPoint point;
    Construct(point, "of x\n");
    // Reads the next token by itself and takes it when both class and id fit, so no
    // ZVScriptPointNext call comes first.
    EXPECT_EQ(ZVScriptPointSkipToken(point, kZVKeywordTableFactor, kZVTokenClassOf, 8), kZVParseStatusNormal);
    // A word of another class is put back.
    EXPECT_EQ(ZVScriptPointSkipToken(point, kZVKeywordTableFactor, kZVTokenClassOf, 0), kZVParseStatusNoMatch);
    ZVCharClass type;
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "x");
    // The end of the line is passed on.
    EXPECT_EQ(ZVScriptPointSkipToken(point, kZVKeywordTableFactor, kZVTokenClassOf, 0), kZVParseStatusEndOfLine);

    // The id must match; a quoted word never does.
    Construct(point, "on \"of\"");
    // The word on is in the class but has id 9. Asking for 8 fails and puts it back, which is why
    // the next call, asking for 9, can still find it.
    EXPECT_EQ(ZVScriptPointSkipToken(point, kZVKeywordTableFactor, kZVTokenClassOf, 8), kZVParseStatusNoMatch);
    EXPECT_EQ(ZVScriptPointSkipToken(point, kZVKeywordTableFactor, kZVTokenClassOf, 9), kZVParseStatusNormal);
    EXPECT_EQ(ZVScriptPointSkipToken(point, kZVKeywordTableFactor, kZVTokenClassOf, 0), kZVParseStatusNoMatch);
}

TEST_F(ScannerTest, ConstantsAndTokenNames)
{
    ZVScriptPoint point;
    Construct(point, "Pi \"pi\" quote nothing");
    ZVCharClass type;
    const char *text = nullptr;
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    // The lookups work on the current token and do not read on, so the checks down to the next
    // ZVScriptPointNext all concern the same Pi.
    ASSERT_TRUE(ZVScriptPointLookupConstantText(point, text));
    EXPECT_STREQ(text, "3.14159265358979323846");
    const ZVScriptConstant *constant;
    ASSERT_EQ(ZVScriptPointLookupConstant(point, constant), kZVParseStatusNormal);
    // An exact comparison is right here: both this literal and the 20 decimals of the text round
    // to the same double.
    EXPECT_EQ(constant->number, 3.141592653589793);
    // The name keeps the token's case.
    EXPECT_EQ(Utf8(ZVScriptPointGetTokenString(point)), "Pi");
    EXPECT_TRUE(ZVScriptPointTokenIs(point, "pi"));
    // The whole token has to match; a beginning of it is not enough.
    EXPECT_FALSE(ZVScriptPointTokenIs(point, "p"));
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    // The current token is now the quoted "pi". Quotes make it a plain string, so it is no
    // constant although its text is the same.
    EXPECT_FALSE(ZVScriptPointLookupConstantText(point, text));
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    ASSERT_TRUE(ZVScriptPointLookupConstantText(point, text));
    EXPECT_STREQ(text, "\"");
    ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    EXPECT_EQ(ZVScriptPointLookupConstant(point, constant), kZVParseStatusNoMatch);
}

TEST_F(ScannerTest, ErrorPositionAtTheTokenBefore)
{
    ZVScriptPoint point;
    Construct(point, "put x into");
    ZVCharClass type;
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(ZVScriptPointNext(point, type), kZVParseStatusNormal);
    uint16_t line, column;
    ZVScriptPointGetErrorPosition(point, line, column);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 5); // where x began
    ZVErrorListAddAtScriptPoint(ZVParseErrorList, 166, point);
    // The entry mixes two tokens: line and column come from x, the one before, and the text from
    // into, the current one.
    EXPECT_EQ(ErrorText(ZVParseErrorList), "166,1,5,into");
}

// The classes cover exactly the Mac OS Roman repertoire (Python's mac_roman codec gives the
// upper half below); everything else is left to the Unicode properties.
TEST(ScriptCharClass, CoversTheRepertoire)
{
    static const codepoint_t kUpperHalf[] = {
        0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A5, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AE, 0x00AF,
        0x00B0, 0x00B1, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00BA, 0x00BB, 0x00BF, 0x00C0, 0x00C1, 0x00C2,
        0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
        0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DF, 0x00E0,
        0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED,
        0x00EE, 0x00EF, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB,
        0x00FC, 0x00FF, 0x0131, 0x0152, 0x0153, 0x0178, 0x0192, 0x02C6, 0x02C7, 0x02D8, 0x02D9, 0x02DA, 0x02DB,
        0x02DC, 0x02DD, 0x03A9, 0x03C0, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020,
        0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x2044, 0x20AC, 0x2122, 0x2202, 0x2206, 0x220F, 0x2211,
        0x221A, 0x221E, 0x222B, 0x2248, 0x2260, 0x2264, 0x2265, 0x25CA, 0xF8FF, 0xFB01, 0xFB02};
    // One flag for each code point up to 0xFFFF, so the loop below checks both directions: a
    // listed character must have a class, and an unlisted one must have none. U+00D7 is not
    // listed, which agrees with the token of type 0 it gives in the first table.
    std::vector<bool> in_repertoire(0x10000, false);
    for (codepoint_t c = 0; c < 0x80; c++)
        in_repertoire[c] = true;
    for (codepoint_t c : kUpperHalf)
        in_repertoire[c] = true;
    for (codepoint_t c = 0; c < 0x10000; c++)
        EXPECT_EQ(ZVScriptGetCharClass(c) != kZVCharClassOther, bool(in_repertoire[c])) << std::hex << c;
    // Lies above the range of the loop. It is the character of the surrogate pair row in the first
    // table, which shows that a character without a class here can still begin an identifier.
    EXPECT_EQ(ZVScriptGetCharClass(0x1D400), kZVCharClassOther);

    struct ClassCase { codepoint_t c; ZVCharClass expected; };
    // The numbers are the token types seen in the tables above, with some exceptions. The
    // apostrophe has the identifier class 15, so don't is one word. The full stop shares class 8
    // with the digits, so .5 is a number. The question mark has its own class 19, yet the scanner
    // reports ?x as an identifier, 15. 0xA8 and 0xAC share class 16 with the backslash, which
    // continues a line.
    static const ClassCase kCases[] = {
        {0, 2},     {'\n', 3},  {'\r', 3},  {'\t', 4},   {' ', 4},    {0xA0, 4},   {'#', 5},    {'!', 6},
        {'|', 6},   {0x2260, 6}, {0x2264, 6}, {0x2265, 6}, {'-', 7},  {'.', 8},    {'7', 8},    {'(', 9},
        {')', 10},  {'{', 11},  {'}', 12},  {',', 13},   {';', 14},   {1, 15},     {12, 15},    {127, 15},
        {'$', 15},  {'\'', 15}, {'`', 15},  {0xF7, 15},  {0x2122, 15}, {'\\', 16}, {0xA8, 16},  {0xAC, 16},
        {'"', 17},  {'?', 19},
    };
    for (const ClassCase &c : kCases)
        EXPECT_EQ(ZVScriptGetCharClass(c.c), c.expected) << std::hex << c.c;
}

} // namespace
