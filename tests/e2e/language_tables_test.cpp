// Every parameterless function, every global property and every command form, from scripts
// run by the engine: a stack script made from the engine's own tables reads each function and
// property (and sets each settable property, then reads it back), and runs each form of every
// command word of the command table. Every entry either answers or fails; error 573 (nothing
// handles it: the engine's answer for a routine it does not have, naming the routine) is
// allowed only for the routines listed below with their reason. The 573s are listed by module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/command_forms.h"
#include "e2e/process.h"
#include "modules/global_properties.h"
#include "objects/startup_tables.h"
#include "script/keyword_tables.h"
#include "syntax/command_table.h"
#include "syntax/function_frame.h"

namespace
{

// The routines that may answer 573, each with its reason. Any other 573 that names a routine
// fails the walk; an entry that no longer answers 573 is listed at the end of the walk.
struct NotBuilt
{
    const char *routine;
    const char *reason;
};

const NotBuilt kNotBuilt[] = {
    {"Dialog.CustomAnswerDialog", "without a user interface (-ui) no dialog window opens"},
};

bool AllowedNotBuilt(const std::string &routine)
{
    for (const NotBuilt &row : kNotBuilt)
        if (routine == row.routine)
            return true;
    return false;
}

// Command words the walk runs no form of, with the reason.
const char *const kWordsNotWalked[] = {
    // The walk ends with it.
    "quit",
    // The handler keywords: the walk's own handlers are made of them.
    "command", "function", "getprop", "on", "private", "setprop",
    // The installer mode's hook makes it, and only there.
    "_internal",
};

// Values a setter is given instead of the property's own value, and what reads back.
struct SetValue
{
    const char *property;
    const char *value;
    const char *expected;
};

const SetValue kSetValues[] = {
    // The server-mode settings are fixed in every build without the server features (error
    // mode none, line endings CR LF, text encoding windows-1252): a valid word is ignored.
    {"errormode", "\"quiet\"", ""},
    {"outputlineendings", "\"lf\"", "crlf"},
    // A synonym reads back as the first word of its value.
    {"outputtextencoding", "\"native\"", "windows-1252"},
    {"idleticks", "6", "6"},
    // The offset reads empty while there is no drag image.
    {"dragimageoffset", "\"3,4\"", ""},
    {"umask", "18", "18"},
    {"beepsound", "\"internal\"", "internal"},
    {"itemdelimiter", "\";\"", ";"},
    {"casesensitive", "true", "true"},
    {"centurycutoff", "50", "50"},
    {"lockmoves", "true", "true"},
    {"paintcompression", "\"png\"", "png"},
    {"dashes", "\"4,0,3\"", "4,0,3"},
    {"windowboundingrect", "\"1,2,300,400\"", "1,2,300,400"},
};

// Settable properties that keep nothing here, with the reason.
const char *const kSetKeepsNothing[] = {
    // The display without a user interface keeps no beep attributes: they read 0.
    "beeploudness", "beeppitch", "beepduration",
    // The session properties are empty in every build without the server features.
    "sessionsavepath", "sessionlifetime", "sessioncookiename", "sessionid",
    // Without the platform extras the process type is foreground ("not supported").
    "processtype",
};

// Settable properties the walk leaves alone: setting them changes what the rest of the walk
// may do; and "defaultmenubar", which names a group and the walk's stack has none.
const char *const kNotSet[] = {"securemode", "securitypermissions", "stacklimit", "explicitvariables",
                               "explicitvars", "lockmessages", "lockerrordialogs", "defaultfolder",
                               "directory", "folder", "defaultmenubar"};

bool Listed(const char *const *list, size_t count, const std::string &word)
{
    for (size_t i = 0; i < count; i++)
        if (word == list[i])
            return true;
    return false;
}

std::string FirstWord(const char *words)
{
    std::string all = words;
    return all.substr(0, all.find('/'));
}

// The words of the parameterless functions, one per token, as the factor table gives them.
std::vector<std::string> ParameterlessWords()
{
    std::vector<std::string> words;
    std::set<int32_t> seen;
    const ZVKeywordTable &factor = ZVKeywordTables[kZVKeywordTableFactor];
    for (uint32_t i = 0; i < factor.count; i++)
    {
        const ZVKeywordEntry &row = factor.rows[i];
        if (row.token_class != kZVTokenClassFunction || seen.count(row.token_id) != 0)
            continue;
        ZVExpression *function = ZVParameterlessFunctionCreate(row.token_id);
        if (function == nullptr)
            continue;
        delete function;
        seen.insert(row.token_id);
        words.push_back(row.word());
    }
    return words;
}

// One line of output per try: kind, tab, name, tab, then the URL-encoded value or "!" and the
// URL-encoded error text.
std::string Try(const std::string &kind, const std::string &name, const std::string &statements,
                const std::string &value)
{
    return "  try\n" + statements + "    put \"" + kind + "\" & tab & \"" + name + "\" & tab & urlEncode(" + value +
           ")\n  catch e\n    put \"" + kind + "\" & tab & \"" + name + "\" & tab & \"!\" & urlEncode(e)\n  end try\n";
}

std::string UrlDecode(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++)
    {
        if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size())
        {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// The allowed routines the walks met answering 573, across the tests of this file.
std::set<std::string> gMet;

struct Answer
{
    bool failed = false;
    std::string text; // the value, or the error text
};

class LanguageTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-tables-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    // Packs the handler text as the script of a script-only main stack whose startUp runs
    // "walk" and quits, runs it, and reads its lines into answers by kind and name.
    void Walk(const std::string &handler)
    {
        std::string stack = folder_ + "/walk.zv", capsule = folder_ + "/project.capsule";
        std::string program = folder_ + "/walk";
        ASSERT_TRUE(WriteFile(stack, "script \"Walk\"\non startUp\n  walk\n  quit 0\nend startUp\n" + handler));
        std::string tools = ZV_TOOLS_DIR;
        std::string command = Quoted(tools + "/zv-capsule") + " " + Quoted(capsule) + " prologue main " +
                              Quoted(stack) + " digest end && " + Quoted(tools + "/zv-pack") + " " +
                              Quoted(ZV_ZOVALIN) + " " + Quoted(program) + " --project " + Quoted(capsule);
        ASSERT_EQ(system(command.c_str()), 0) << command;
        Outcome outcome = RunProgram(program, {"-ui"}, folder_, {.seconds = 60});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        std::istringstream lines(outcome.out);
        std::string line;
        while (std::getline(lines, line))
        {
            size_t first = line.find('\t'), second = line.find('\t', first + 1);
            if (first == std::string::npos || second == std::string::npos)
                continue;
            Answer answer;
            std::string rest = line.substr(second + 1);
            answer.failed = !rest.empty() && rest[0] == '!';
            answer.text = UrlDecode(answer.failed ? rest.substr(1) : rest);
            answers_[line.substr(0, first) + " " + line.substr(first + 1, second - first - 1)] = answer;
        }
    }

    // Whether the answer is a value, or error 573 naming a module routine (recorded by module);
    // anything else fails the test.
    void Check(const std::string &key, const Answer &answer)
    {
        if (!answer.failed)
            return;
        std::istringstream lines(answer.text);
        std::string line;
        while (std::getline(lines, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("573,", 0) != 0)
                continue;
            std::string hint = line.substr(line.rfind(',') + 1);
            size_t dot = hint.find('.');
            EXPECT_NE(dot, std::string::npos) << key << ": 573 without a routine: " << line;
            if (dot != std::string::npos)
                Record(key, hint);
            return;
        }
        ADD_FAILURE() << key << " fails: " << answer.text;
    }

    // A command form may fail in any way its made-up operands lead to, but it must parse (a
    // "do" whose statement ran ends its errors with 162; a form of its own handler parses with
    // the stack script), and a 573 must name an allowed routine, or the message the form itself
    // sends that nothing handles.
    void CheckForm(const std::string &key, const std::string &text, bool own_handler, const Answer &answer)
    {
        if (!answer.failed)
            return;
        std::istringstream lines(answer.text);
        std::string line;
        bool ran = own_handler;
        std::string hint;
        while (std::getline(lines, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("162,", 0) == 0)
                ran = true;
            if (line.rfind("573,", 0) == 0 && hint.empty())
                hint = line.substr(line.rfind(',') + 1);
        }
        EXPECT_TRUE(ran) << key << " does not parse: " << answer.text;
        if (hint.empty())
            return;
        if (hint.find('.') != std::string::npos)
            Record(key, hint);
        else
            EXPECT_NE(text.find(hint), std::string::npos) << key << ": 573 naming " << hint;
    }

    void Record(const std::string &key, const std::string &routine)
    {
        EXPECT_TRUE(AllowedNotBuilt(routine)) << key << " answers 573 naming " << routine
                                              << ", which is not among the routines allowed to";
        missing_[routine.substr(0, routine.find('.'))].insert(routine);
        gMet.insert(routine);
    }

    // The 573s by module, and the allowed routines that did not answer 573 (built since).
    void List()
    {
        std::string listing;
        for (const auto &[module, routines] : missing_)
        {
            listing += module + " (" + std::to_string(routines.size()) + "):";
            for (const std::string &routine : routines)
                listing += " " + routine.substr(module.size() + 1);
            listing += "\n";
        }
        RecordProperty("not_built", listing);
        std::printf("%s", listing.c_str());
    }

    const Answer *Find(const std::string &key)
    {
        auto found = answers_.find(key);
        if (found == answers_.end())
        {
            ADD_FAILURE() << key << " gave no answer";
            return nullptr;
        }
        return &found->second;
    }

    std::string folder_;
    std::map<std::string, Answer> answers_;
    std::map<std::string, std::set<std::string>> missing_;
};

TEST_F(LanguageTablesTest, EveryParameterlessFunctionAndGlobalPropertyAnswersOrNamesItsRoutine)
{
    std::vector<std::string> functions = ParameterlessWords();
    ASSERT_GE(functions.size(), 110u);
    std::string handler = "on walk\n";
    for (const std::string &word : functions)
        handler += Try("F", word, "", word == "me" ? "me" : "the " + word);

    struct Row
    {
        std::string word, expression;
        bool settable;
    };
    std::vector<Row> rows;
    // The other words of a row: the key of its first word and the expression.
    std::vector<std::pair<std::string, std::string>> synonyms;
    for (uint32_t i = 0; i < ZVGlobalPropertyRowCount; i++)
    {
        const ZVPropertyInfo &info = ZVGlobalPropertyRows[i];
        std::string word = FirstWord(ZVGlobalPropertyRowWords[i]);
        std::string expression = std::string("the ") + (info.effective ? "effective " : "") + word +
                                 (info.is_array_prop ? "[\"text\"]" : "");
        std::string key = std::string(info.effective ? "effective " : "") + word + (info.is_array_prop ? "[text]" : "");
        rows.push_back({key, expression, info.setter != nullptr});
        handler += Try("G", key, "", expression);
        // Every other word of the row names the same property.
        std::string all = ZVGlobalPropertyRowWords[i];
        for (size_t slash = all.find('/'); slash != std::string::npos; slash = all.find('/', slash + 1))
        {
            std::string other = all.substr(slash + 1, all.find('/', slash + 1) - slash - 1);
            std::string other_expression = std::string("the ") + (info.effective ? "effective " : "") + other +
                                           (info.is_array_prop ? "[\"text\"]" : "");
            synonyms.push_back({key, other_expression});
            handler += Try("W", other_expression, "", other_expression);
        }
    }
    for (const Row &row : rows)
    {
        if (!row.settable || Listed(kNotSet, std::size(kNotSet), row.word))
            continue;
        std::string value = "v";
        for (const SetValue &set : kSetValues)
            if (row.word == set.property)
                value = set.value;
        std::string statements = value == "v" ? "    put " + row.expression + " into v\n" : "";
        statements += "    set " + row.expression + " to " + value + "\n";
        handler += Try("S", row.word, statements, row.expression);
    }
    handler += "end walk\n";
    Walk(handler);

    for (const std::string &word : functions)
        if (const Answer *answer = Find("F " + word))
            Check("the " + word, *answer);
    for (const Row &row : rows)
    {
        const Answer *got = Find("G " + row.word);
        if (got == nullptr)
            continue;
        Check("the " + row.word, *got);
        if (!row.settable || Listed(kNotSet, std::size(kNotSet), row.word))
            continue;
        const Answer *set = Find("S " + row.word);
        if (set == nullptr)
            continue;
        // A property that does not read has the same module's setter.
        if (got->failed)
            continue;
        Check("set the " + row.word, *set);
        if (set->failed || Listed(kSetKeepsNothing, std::size(kSetKeepsNothing), row.word))
            continue;
        std::string expected = got->text;
        for (const SetValue &value : kSetValues)
            if (row.word == value.property)
                expected = value.expected;
        EXPECT_EQ(set->text, expected) << "set the " << row.word << " does not read back";
    }

    for (const auto &[key, expression] : synonyms)
    {
        const Answer *first = Find("G " + key), *other = Find("W " + expression);
        if (first == nullptr || other == nullptr)
            continue;
        // A failure is the same error (the positions differ).
        auto same = [](const Answer &answer) {
            if (!answer.failed)
                return answer.text;
            std::string line = answer.text.substr(0, answer.text.find_first_of("\r\n"));
            return "!" + line.substr(0, line.find(',')) + line.substr(line.rfind(','));
        };
        EXPECT_EQ(same(*other), same(*first)) << expression << " reads otherwise than its first word";
    }

    // The routines later parts of the engine build, by module.
    List();
}

TEST_F(LanguageTablesTest, EveryCommandFormReachesItsRoutineOrAnAllowedOne)
{
    // Every word of the command table has a form, or a reason to have none.
    for (uint32_t i = 0; i < kZVCommandClassRowCount; i++)
    {
        std::string words = kZVCommandClassRows[i].words;
        for (size_t start = 0; !words.empty() && start != std::string::npos + 1;)
        {
            size_t comma = words.find(',', start);
            std::string word = words.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            start = comma + 1;
            bool found = Listed(kWordsNotWalked, std::size(kWordsNotWalked), word);
            for (const CommandForm &form : kCommandForms)
                found = found || word == form.word;
            EXPECT_TRUE(found) << "no form of \"" << word << "\"";
            if (comma == std::string::npos)
                break;
        }
    }

    // The fixture the forms work on, made by the walk before them.
    std::string handler = "on walk\n  set the defaultFolder to \"" + folder_ + "\"\n"
                          "  repeat 64\n    put numToByte(200) after tPixels\n  end repeat\n"
                          "  create button \"B\"\n  create field \"F\"\n"
                          "  put \"abc\" & return & \"def\" into field \"F\"\n"
                          "  create image \"I\"\n  set the width of image \"I\" to 4\n"
                          "  set the height of image \"I\" to 4\n  set the imagedata of image \"I\" to tPixels\n"
                          "  create graphic \"G\"\n  create scrollbar \"S\"\n"
                          "  create button \"B3\"\n  group button \"B3\"\n  set the name of the last group to \"Grp\"\n"
                          "  create button \"B4\"\n  group button \"B4\"\n  set the name of the last group to \"Grp2\"\n"
                          "  new card\n  go card 1\n  create script only stack \"SubScript\"\n"
                          "  put \"a,b\" into tVar\n  put 3 into tNum\n  put 1 into tArr[\"a\"]\n"
                          "  put 2 into tArr2[\"a\"]\n  put 1 into tArrSort[2]\n"
                          "  put \"x\" into url \"file:renfrom.txt\"\n";
    std::string own;
    std::vector<std::string> texts;
    for (size_t i = 0; i < std::size(kCommandForms); i++)
    {
        const CommandForm &form = kCommandForms[i];
        std::string key = std::to_string(i), statement, text = form.text;
        if (form.own_handler)
        {
            std::string name = "zvForm" + key;
            for (size_t at = text.find("zvForm"); at != std::string::npos; at = text.find("zvForm", at + name.size()))
                text.replace(at, 6, name);
            own += "on " + name + "\n" + text + "\nend " + name + "\n";
            statement = "    " + name + "\n";
        }
        else
        {
            // The form as a string of the script: quotes and line ends joined in.
            std::string literal;
            for (char c : text)
                literal += c == '"' ? "\" & quote & \"" : c == '\n' ? "\" & return & \"" : std::string(1, c);
            statement = "    do \"" + literal + "\"\n";
        }
        texts.push_back(text);
        handler += Try("C", key, statement, "\"ok\"");
    }
    handler += "end walk\n" + own;
    Walk(handler);

    for (size_t i = 0; i < std::size(kCommandForms); i++)
        if (const Answer *answer = Find("C " + std::to_string(i)))
            CheckForm(kCommandForms[i].text, texts[i], kCommandForms[i].own_handler, *answer);

    List();
    // The allowed routines neither walk met (when both ran): built since, to be taken off the list.
    std::string stale;
    for (const NotBuilt &row : kNotBuilt)
        if (gMet.count(row.routine) == 0)
            stale += std::string(" ") + row.routine;
    RecordProperty("allowed_not_met", stale);
    if (!stale.empty())
        std::printf("allowed, but answered:%s\n", stale.c_str());
}

// Every built-in constant a script names gives its text, and a number where it has one; names
// match in any case. Each line as the unchanged engine gives it (the text URL-encoded).
TEST(BuiltInConstantsTest, EveryConstantGivesItsText)
{
    struct Case { const char *name; const char *answer; };
    static const Case kCases[] = {
    {"arrow", "29 true"},
    {"backslash", "%5C false"},
    {"busy", "6 true"},
    {"clock", "14 true"},
    {"colon", "%3A false"},
    {"comma", "%2C false"},
    {"cr", "%0D%0A false"},
    {"crlf", "%0D%0D%0A false"},
    {"cross", "7 true"},
    {"done", "done false"},
    {"down", "down false"},
    {"eight", "8 true"},
    {"empty", " false"},
    {"end", "%04 false"},
    {"endoffile", "%04 false"},
    {"eof", "%04 false"},
    {"false", "false false"},
    {"five", "5 true"},
    {"formfeed", "%0C false"},
    {"four", "4 true"},
    {"hand", "28 true"},
    {"help", "15 true"},
    {"ibeam", "9 true"},
    {"left", "left false"},
    {"lf", "%0D%0A false"},
    {"linefeed", "%0D%0A false"},
    {"nine", "9 true"},
    {"none", "0 true"},
    {"null", "%00 false"},
    {"one", "1 true"},
    {"pi", "3.141593 true"},
    {"plus", "13 true"},
    {"quote", "%22 false"},
    {"return", "%0D%0A false"},
    {"right", "right false"},
    {"scrollbarfactor", "65535 true"},
    {"seven", "7 true"},
    {"six", "6 true"},
    {"slash", "%2F false"},
    {"space", "+ false"},
    {"tab", "%09 false"},
    {"ten", "10 true"},
    {"three", "3 true"},
    {"true", "true false"},
    {"two", "2 true"},
    {"up", "up false"},
    {"watch", "14 true"},
    {"zero", "0 true"},
    };
    std::string script = "on startUp\n", expected;
    for (const Case &c : kCases)
    {
        script += std::string("  put ") + c.name + " into t\n  put \"" + c.name + " \" & urlEncode(t) & \" \" & (t is a number)\n";
        expected += std::string(c.name) + " " + c.answer + "\n";
    }
    script += "  put urlEncode(PI & Quote & CrLf)\n  quit 0\nend startUp\n";
    expected += "3.141593%22%0D%0D%0A\n";
    EXPECT_EQ(std::size(kCases), 48u);

    char name[] = "/tmp/zv-constants-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::string program = PackScriptProject(folder, script, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 30});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, expected);
    RemoveTree(folder);
}

} // namespace
