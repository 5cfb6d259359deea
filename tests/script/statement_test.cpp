// Statements: the base class, the handler-call statement's parameter list, the shared parse
// routines (modifier keys, the optional time, chunk lists) and the `_internal` command with its
// extension table.

#include "script/statement.h"

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/expression.h"
#include "script/internal_command.h"
#include "script/parameter.h"
#include "script/syntax_services.h"

#include <gtest/gtest.h>

#include "support/error_text.h"

#include <string>

namespace
{

// Parses statements from short texts and checks where parsing stopped and which errors it left.
// Open reads the first word, the routine under test goes on from there, and NextToken then shows
// the first word it did not take. Codes cuts the parse error list down to its error numbers, so a
// table row can state them as "394,395". The tests of the internal command register kRows, whose
// makers create an ExtensionStatement and note their row in s_made; s_extension_status decides how
// such a statement ends when run. Both variables and the registered rows outlast a single test, so
// they have to be reset.
std::string Codes(ZVErrorList *list)
{
    ZVStringRef string;
    if (!ZVErrorListCopyText(list, string))
        return "<failed>";
    std::string text = Text(string), codes;
    ZVValueRelease(string);
    size_t start = 0;
    // Takes one line at a time and keeps what stands before its first comma: "394,1,1,x" and
    // "395,1,1" on two lines become "394,395". An empty list gives an empty string, and a line
    // break at the very end adds no empty entry.
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (!codes.empty())
            codes += ",";
        codes += text.substr(start, text.find(',', start) - start);
        start = end + 1;
    }
    return codes;
}

// An extension statement that reads nothing and ends with a chosen status.
ZVExecStatus s_extension_status = kZVExecStatusNormal;
// The row of the last maker that ran. Making does not clear it first, so a test that expects no
// statement has to set it to 0 beforehand.
int s_made = 0;

class ExtensionStatement : public ZVStatement
{
public:
    explicit ExtensionStatement(int p_row) : row(p_row) {}
    // The status is looked up when the statement runs, not when it is made, so one parsed
    // statement can be run repeatedly with different outcomes.
    void exec(ZVExecContext &ctxt) override { ctxt.status = s_extension_status; }
    int row;
};

// Makes the extension statement of its row and notes which row made one.
class MakeRow final : public ZVInternalCommandMaker
{
public:
    explicit constexpr MakeRow(int p_row) : row(p_row) {}
    ZVStatement *Make() const override
    {
        s_made = row;
        return new ExtensionStatement(row);
    }
    int row;
};
// The table below stores the addresses of these makers, so they must live as long as the rows are
// registered.
const MakeRow kMakeOpen(1), kMakeClose(2), kMakeBounce(3);

// The row of nulls ends the table and is not counted. A null second word, as for bounce, means
// that the command is a single word.
const ZVInternalCommandRow kRows[] = {
    {"payload", "open", &kMakeOpen},
    {"payload", "close", &kMakeClose},
    {"bounce", nullptr, &kMakeBounce},
    {nullptr, nullptr, nullptr},
};

class StatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Registered rows are global. Left in place, they would be found by the test that expects
        // no match without rows.
        ZVInternalCommandsClear();
        ZVExecContextDestroy(ctxt);
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // A script point over the text with its first token read, as a statement's parse finds it.
    void Open(const char *script)
    {
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithCString(script, text));
        ASSERT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, text));
        ZVValueRelease(text);
        ZVCharClass type;
        // The first word has to be current before parse is called, because a statement takes its
        // line and column from it; that is how the tests get column 1.
        ASSERT_EQ(ZVScriptPointNext(sp, type), kZVParseStatusNormal);
    }
    // What the next token is: its text, or "<eol>" or "<eos>".
    std::string NextToken()
    {
        ZVCharClass type;
        // This reads on and moves the point, so a second call gives the following token. A word
        // that ended a statement, such as else, shows up here only if the parse put it back.
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusEndOfLine)
            return "<eol>";
        if (status == kZVParseStatusEndOfScript)
            return "<eos>";
        return Text(ZVScriptPointGetTokenString(sp));
    }

    ZVScriptPoint sp;
    ZVExecContext ctxt;
};

uint32_t Count(ZVParameter *parameter)
{
    uint32_t count = 0;
    for (; parameter != nullptr; parameter = parameter->next)
        count++;
    return count;
}

// ---- The base ------------------------------------------------------------------------------------

TEST_F(StatementTest, BareStatementRecordsItsPositionAndOnlyComplainsWhenRun)
{
    Open("nosuchclass");
    ZVStatement statement;
    EXPECT_EQ(statement.parse(sp), kZVParseStatusNormal);
    EXPECT_EQ(statement.line, 1);
    EXPECT_EQ(statement.column, 1);
    // Set to something other than normal so that a change would show: the base exec must write its
    // message and leave the status as it found it.
    ctxt.status = kZVExecStatusReturn;
    testing::internal::CaptureStderr();
    statement.exec(ctxt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: exec method for statement not implemented properly\n");
    EXPECT_EQ(ctxt.status, kZVExecStatusReturn);
    EXPECT_EQ(statement.linecount(), 1u);
}

TEST_F(StatementTest, ListsCountAndDeleteTheirMembers)
{
    // Both pointers start as null, which is the empty list, and appending keeps the two up to
    // date. The statements come from new, and deleting the list frees them.
    ZVStatement *first = nullptr, *last = nullptr;
    EXPECT_EQ(ZVStatementListLineCount(first), 0u);
    for (int i = 0; i < 3; i++)
        ZVStatementListAppend(first, last, new ZVStatement());
    EXPECT_EQ(ZVStatementListLineCount(first), 3u);
    ZVStatementListDelete(first);
}

TEST_F(StatementTest, ByteSwap)
{
    EXPECT_EQ(ZVByteSwap32(0x11223344u), 0x44332211u);
    // The top bit is set here, so a swap that shifted a signed value would smear ones across the
    // result.
    EXPECT_EQ(ZVByteSwap32(0xFF000001u), 0x010000FFu);
    EXPECT_EQ(ZVByteSwap32(ZVByteSwap32(0xDEADBEEFu)), 0xDEADBEEFu);
}

// ---- The handler-call statement --------------------------------------------------------------------

struct ParameterCase
{
    const char *script;
    bool parses;
    uint32_t count;
    const char *next;  // the token after the statement when it parses, else the codes
};

// A comma promises another parameter, but else may follow it and still end the list, while the end
// of the text there is an error. A failure inside the list is reported first and 395 after it. In
// the last row the brackets and the product belong to one expression, so the commas give three
// parameters, and the next line stays unread.
const ParameterCase kParameterCases[] = {
    {"doSomething 1, 2", true, 2, "<eos>"},
    {"doSomething", true, 0, "<eos>"},
    {"doSomething 1 else doOther", true, 1, "else"},
    {"doSomething 1, else", true, 1, "else"},
    {"doSomething 1,", false, 0, "394,395"},
    {"doSomething 1 2", false, 0, "396,395"},
    {"doSomething (1 + 2) * 3, \"a\", 4\nnext line", true, 3, "<eol>"},
};

TEST_F(StatementTest, HandlerCallParametersEndAtTheLineOrElse)
{
    for (const ParameterCase &c : kParameterCases)
    {
        SCOPED_TRACE(c.script);
        ZVErrorListClear(ZVParseErrorList);
        Open(c.script);
        // The handler's name is the token Open has just read, so the statement is made before
        // parse moves the point on.
        ZVHandlerCallStatement statement(ZVScriptPointGetTokenName(sp));
        ZVParseStatus status = statement.parse(sp);
        EXPECT_EQ(status == kZVParseStatusNormal, c.parses);
        if (c.parses)
        {
            EXPECT_EQ(Count(statement.parameters), c.count);
            EXPECT_EQ(NextToken(), c.next);
            EXPECT_EQ(statement.column, 1);
            EXPECT_EQ(statement.flags, 0);
        }
        else
            EXPECT_EQ(Codes(ZVParseErrorList), c.next);
    }
}

// ---- Modifier keys and the optional time -----------------------------------------------------------

struct KeyCase
{
    const char *script;
    ZVParseStatus status;
    uint16_t flags;
    const char *codes;
};

// The flags are bits: shiftKey is 1 and commandKey is 2, together 3, and ctrlKey gives 2 as well.
// optionKey with altkey leaves 4 and not 8. Keys read before an error stay in the result, as "with
// shiftKey," shows with 1, so a caller has to check the status before it uses the flags.
const KeyCase kKeyCases[] = {
    {"with shiftKey, commandKey", kZVParseStatusNormal, 3, ""},
    {"with optionKey, altkey", kZVParseStatusNormal, 4, ""},
    {"with ctrlKey", kZVParseStatusNormal, 2, ""},
    {"with", kZVParseStatusError, 0, "397"},
    {"with shiftKey,", kZVParseStatusError, 1, "393"},
    {"with returnKey", kZVParseStatusError, 0, "393"},
    {"with shiftKey optionKey", kZVParseStatusError, 1, "396"},
};

TEST_F(StatementTest, ModifierKeysAddTheirFlags)
{
    for (const KeyCase &c : kKeyCases)
    {
        SCOPED_TRACE(c.script);
        ZVErrorListClear(ZVParseErrorList);
        Open(c.script);
        uint16_t flags = 0;
        EXPECT_EQ(ZVStatementParseModifierKeys(sp, flags), c.status);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(Codes(ZVParseErrorList), c.codes);
    }
}

struct TimeCase
{
    const char *script;
    bool has_time;
    ZVTimeUnit unit;
    const char *next;
};

// Without the word in there is no time and no unit, and that is not an error. A time without a
// unit counts in ticks, and a word that is no unit, such as else, is left for the next read.
const TimeCase kTimeCases[] = {
    {"wait", false, kZVTimeUnitNone, "<eos>"},
    {"wait in 5 seconds", true, kZVTimeUnitSeconds, "<eos>"},
    {"wait in 5 second", true, kZVTimeUnitSeconds, "<eos>"},
    {"wait in 5 secs", true, kZVTimeUnitSeconds, "<eos>"},
    {"wait in 10 millisecs", true, kZVTimeUnitMilliseconds, "<eos>"},
    {"wait in 10 milliseconds", true, kZVTimeUnitMilliseconds, "<eos>"},
    {"wait in 3 ticks", true, kZVTimeUnitTicks, "<eos>"},
    {"wait in 3", true, kZVTimeUnitTicks, "<eos>"},
    {"wait in 3 else", true, kZVTimeUnitTicks, "else"},
};

TEST_F(StatementTest, OptionalTimeReadsItsUnit)
{
    for (const TimeCase &c : kTimeCases)
    {
        SCOPED_TRACE(c.script);
        Open(c.script);
        ZVExpression *time = nullptr;
        // 99 is none of the expected units, so the first row fails unless the routine sets the
        // unit even when it finds no time.
        ZVTimeUnit unit = 99;
        EXPECT_EQ(ZVStatementParseOptionalTime(sp, time, unit), kZVParseStatusNormal);
        EXPECT_EQ(time != nullptr, c.has_time);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(NextToken(), c.next);
        // The expression belongs to the caller. It is null when no time was given, and deleting
        // null does nothing.
        delete time;
    }
    ZVErrorListClear(ZVParseErrorList);
    Open("wait in");
    ZVExpression *time = nullptr;
    ZVTimeUnit unit;
    EXPECT_EQ(ZVStatementParseOptionalTime(sp, time, unit), kZVParseStatusError);
    delete time;
    std::string codes = Codes(ZVParseErrorList);
    // The expression parser may add codes of its own first, so just the last one is compared. With
    // a single code rfind finds no comma, and its npos plus 1 wraps to 0, which takes the whole
    // string.
    EXPECT_EQ(codes.substr(codes.rfind(',') + 1), "392");
}

// ---- Chunk lists -----------------------------------------------------------------------------------

TEST_F(StatementTest, ChunkListsJoinByAndAndStopBeforeTo)
{
    Open("hide field 1 and field 2 to 3");
    ZVChunk *first = nullptr;
    EXPECT_EQ(ZVStatementParseChunkList(sp, first, false), kZVParseStatusNormal) << Codes(ZVParseErrorList);
    ASSERT_NE(first, nullptr);
    // The word and separates the chunks: field 1 and field 2 make a list of two. The word to ends
    // it and is put back, so the statement can read it next.
    ASSERT_NE(ZVChunkGetNext(first), nullptr);
    EXPECT_EQ(ZVChunkGetNext(ZVChunkGetNext(first)), nullptr);
    EXPECT_EQ(NextToken(), "to");
    ZVChunkListDelete(first);

    ZVErrorListClear(ZVParseErrorList);
    Open("hide field 1 and");
    first = nullptr;
    EXPECT_EQ(ZVStatementParseChunkList(sp, first, false), kZVParseStatusError);
    EXPECT_EQ(Codes(ZVParseErrorList), "391");
    // The list is deleted after a failed parse too, whatever it holds by then; it starts as null
    // for each parse.
    ZVChunkListDelete(first);

    ZVErrorListClear(ZVParseErrorList);
    Open("hide field 1 or field 2");
    first = nullptr;
    EXPECT_EQ(ZVStatementParseChunkList(sp, first, false), kZVParseStatusError);
    EXPECT_EQ(Codes(ZVParseErrorList), "398");
    ZVChunkListDelete(first);
}

// ---- The _internal command ------------------------------------------------------------------------

struct InternalCase
{
    const char *script;
    int made;          // the row that made the statement; 0 for none
    const char *codes; // parse errors
};

// One code, 494, covers each way of finding no row: wrong case, an unknown word, a missing second
// word, or a number. With 496 the row was found and its statement made before the extra words were
// noticed, so made is not 0 although the parse fails.
const InternalCase kInternalCases[] = {
    {"_internal payload open", 1, ""},
    {"_internal payload close", 2, ""},
    {"_internal bounce", 3, ""},
    {"_internal payload open\nput 1", 1, ""},
    // Words compare exactly.
    {"_internal Payload open", 0, "494"},
    {"_internal payload Open", 0, "494"},
    {"_internal payload list", 0, "494"},
    {"_internal payload", 0, "494"},
    {"_internal", 0, "494"},
    {"_internal 12", 0, "494"},
    // The extension statement reads nothing here, so words left on the line are an error.
    {"_internal payload open x y", 1, "496"},
    {"_internal bounce x", 3, "496"},
};

TEST_F(StatementTest, InternalCommandFindsItsRowExactly)
{
    ASSERT_TRUE(ZVInternalCommandsRegister(kRows));
    EXPECT_EQ(ZVInternalCommandsGetCount(), 3u);
    for (const InternalCase &c : kInternalCases)
    {
        SCOPED_TRACE(c.script);
        ZVErrorListClear(ZVParseErrorList);
        // Cleared for each row, or a script that matches nothing would still show the number from
        // the row before.
        s_made = 0;
        Open(c.script);
        ZVInternalCommand command;
        ZVParseStatus status = command.parse(sp);
        EXPECT_EQ(status == kZVParseStatusNormal, *c.codes == 0);
        EXPECT_EQ(s_made, c.made);
        EXPECT_EQ(Codes(ZVParseErrorList), c.codes);
        if (c.made != 0)
        {
            // The command holds its statement even when the parse ended in 496. The check stops
            // the test before the cast reads through a null pointer, and the cast is valid because
            // all makers in kRows create this type.
            ASSERT_NE(command.statement, nullptr);
            EXPECT_EQ(static_cast<ExtensionStatement *>(command.statement)->row, c.made);
        }
    }
}

TEST_F(StatementTest, InternalCommandWithoutRowsMatchesNothing)
{
    Open("_internal payload open");
    ZVInternalCommand command;
    EXPECT_EQ(command.parse(sp), kZVParseStatusError);
    EXPECT_EQ(Codes(ZVParseErrorList), "494");
}

TEST_F(StatementTest, InternalCommandTurnsEveryOtherStatusIntoAnError)
{
    ASSERT_TRUE(ZVInternalCommandsRegister(kRows));
    Open("_internal bounce");
    ZVInternalCommand command;
    ASSERT_EQ(command.parse(sp), kZVParseStatusNormal);
    // Each pair is the status the extension leaves and the status the command must then leave.
    // Normal and error pass through; return and not handled become errors, so they cannot steer
    // the calling handler.
    const ZVExecStatus outcomes[][2] = {
        {kZVExecStatusNormal, kZVExecStatusNormal},
        {kZVExecStatusError, kZVExecStatusError},
        {kZVExecStatusReturn, kZVExecStatusError},
        {kZVExecStatusNotHandled, kZVExecStatusError},
    };
    for (const auto &outcome : outcomes)
    {
        s_extension_status = outcome[0];
        // Put back before each run, so an error left by the pair before cannot pass for the result
        // of this one.
        ctxt.status = kZVExecStatusNormal;
        command.exec(ctxt);
        EXPECT_EQ(ctxt.status, outcome[1]);
    }
    // This variable is shared by all extension statements, so the last outcome must not stay
    // behind for other tests.
    s_extension_status = kZVExecStatusNormal;
    EXPECT_EQ(command.linecount(), 1u);
}

TEST_F(StatementTest, FactoryMakesTheInternalStatementThroughTheModeHook)
{
    // The statement is made before any rows are registered and still finds its row, so the rows
    // are looked up when it parses.
    ZVStatement *statement = ZVTheSyntaxFactory.Get().NewStatement(kZVModeInternalCommandToken);
    ASSERT_NE(statement, nullptr);
    ASSERT_TRUE(ZVInternalCommandsRegister(kRows));
    Open("_internal payload close");
    EXPECT_EQ(statement->parse(sp), kZVParseStatusNormal);
    EXPECT_EQ(s_made, 2);
    delete statement;
}

} // namespace
