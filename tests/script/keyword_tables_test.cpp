// The keyword tables and built-in constants: their order and case (the binary searches rely on
// both), their sizes, the rows as the data file gives them, and the lookups' matching rules.

#include "script/keyword_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The length comes from strlen, so this helper suits terminated words only. Cases that need
// another length, such as zero or a cut token, call ZVKeywordTableFind directly.
bool Find(uint32_t table, const char *word, const ZVKeywordEntry *&row)
{
    return ZVKeywordTableFind(table, word, uint32_t(strlen(word)), row);
}

TEST(KeywordTables, EveryTableIsSortedAndLowerCase)
{
    // Stored rows are checked here without any lookup, so a failure points at the data and not at
    // the search.
    for (uint32_t t = 0; t < kZVKeywordTableCount; t++)
    {
        const ZVKeywordTable &table = ZVKeywordTables[t];
        ASSERT_GT(table.count, 0) << "table " << t;
        for (uint32_t i = 0; i < table.count; i++)
        {
            const char *word = table.rows[i].word();
            // An assertion that stops the test on an empty word, while the checks after it let the
            // loop go on and report each bad row.
            ASSERT_GT(strlen(word), 0u) << "table " << t << " row " << i;
            EXPECT_LE(strlen(word), kZVKeywordMaxWordLength);
            // Just the ASCII capitals are refused. The bytes of a sign such as U+2260 lie outside
            // A to Z and pass.
            for (const char *c = word; *c != '\0'; c++)
                EXPECT_FALSE(*c >= 'A' && *c <= 'Z') << "table " << t << " word " << word;
            // Strictly less, so a duplicate word in one table fails as well as a misplaced one.
            // strcmp compares bytes as unsigned values, which puts words starting with 0xE2 after
            // the ASCII ones.
            if (i > 0)
                EXPECT_LT(strcmp(table.rows[i - 1].word(), word), 0)
                    << "table " << t << ": " << table.rows[i - 1].word() << " before " << word;
        }
    }
}

// Table 8 holds two property words of the engine's own beyond the language's: the server
// certificate and key of secure listeners.
TEST(KeywordTables, RowCounts)
{
    // Indexed by table number. A missing last value would be filled with zero and fail against a
    // table that has rows, and an extra one would not compile. The values add up to 1799, the
    // total that RowsMatchTheDataFile expects, so a new row changes both places.
    static const uint16_t kCounts[kZVKeywordTableCount] = {6,  7,  25, 145, 14, 13, 7,  30, 1189, 7,  6, 9,
                                                           13, 2,  10, 6,   11, 2,  13, 15, 7,    7,  15, 22,
                                                           15, 2,  10, 38,  5,  32, 48, 14, 45,   9};
    for (uint32_t t = 0; t < kZVKeywordTableCount; t++)
        EXPECT_EQ(ZVKeywordTables[t].count, kCounts[t]) << "table " << t;

    // The factor table by class.
    struct ClassCount { ZVTokenClass token_class; int rows; };
    // These counts add up to 1189, the figure at index 8 above. When both checks hold, the factor
    // table has no room for a row of a class not listed here.
    static const ClassCount kFactor[] = {{12, 1},  {13, 72}, {15, 305}, {17, 4}, {18, 26}, {19, 2}, {20, 1}, {21, 1},
                                         {22, 720}, {23, 8}, {24, 2},   {25, 1}, {26, 3},  {27, 1}, {28, 42}};
    for (const ClassCount &c : kFactor)
    {
        int rows = 0;
        // The comparison adds 1 for a row of the class and 0 for another, so one pass per class
        // gives its count.
        for (uint32_t i = 0; i < ZVKeywordTables[kZVKeywordTableFactor].count; i++)
            rows += ZVKeywordTables[kZVKeywordTableFactor].rows[i].token_class == c.token_class;
        EXPECT_EQ(rows, c.rows) << "class " << c.token_class;
    }
}

// The compiled rows are the data file's rows, in its order.
TEST(KeywordTables, RowsMatchTheDataFile)
{
    // The directory macro must be a string literal, since it is joined to the path at compile
    // time. The file is read when the test runs, so the source tree has to be there.
    std::ifstream in(ZV_TEST_SOURCE_DIR "/script/tables/keywords.tsv");
    ASSERT_TRUE(in.good());
    // One cursor per table, holding the index of the row expected next. Lines of different tables
    // may be mixed in the file; just the order within a table matters.
    std::vector<uint32_t> next(kZVKeywordTableCount, 0);
    std::string line;
    bool header = true;
    size_t rows = 0;
    while (std::getline(in, line))
    {
        // Data lines begin with a table number, so a leading # can't be mistaken for a keyword.
        if (line.empty() || line[0] == '#')
            continue;
        // The first line that is neither blank nor a comment holds the column names and is dropped
        // once.
        if (header)
        {
            header = false;
            continue;
        }
        // Four tab-separated cells are read; further columns would be ignored.
        std::istringstream cells(line);
        std::string table, word, token_class, id;
        std::getline(cells, table, '\t');
        std::getline(cells, word, '\t');
        std::getline(cells, token_class, '\t');
        std::getline(cells, id, '\t');
        uint32_t t = uint32_t(std::stoul(table));
        // Both bounds are asserted before use: the first guards next[t], the second guards the row
        // read after it. A file with more rows than the compiled table stops here.
        ASSERT_LT(t, kZVKeywordTableCount);
        ASSERT_LT(next[t], ZVKeywordTables[t].count);
        const ZVKeywordEntry &row = ZVKeywordTables[t].rows[next[t]++];
        EXPECT_EQ(word, row.word());
        EXPECT_EQ(std::stoi(token_class), row.token_class) << word;
        EXPECT_EQ(std::stoi(id), row.token_id) << word;
        // Each word, in upper case too, finds its own row.
        std::string upper = word;
        // Only a to z change, so "put" becomes "PUT", while an operator sign stays as it is and is
        // simply looked up twice.
        for (char &c : upper)
            c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        for (const std::string &form : {word, upper})
        {
            // The address is compared, not the contents, so finding a different row with the same
            // class and id still fails.
            const ZVKeywordEntry *found = nullptr;
            EXPECT_TRUE(Find(t, form.c_str(), found) && found == &row) << form << " in table " << t;
        }
        rows++;
    }
    // The loop can't notice lines that are absent from the file. This total and the cursors below
    // do: each cursor must have reached the end of its table.
    EXPECT_EQ(rows, 1799u);
    for (uint32_t t = 0; t < kZVKeywordTableCount; t++)
        EXPECT_EQ(next[t], ZVKeywordTables[t].count) << "table " << t;
}

TEST(KeywordTables, LookupFindsRowsOfTheGivenTable)
{
    struct Case { uint32_t table; const char *word; ZVTokenClass token_class; int32_t id; };
    // The cases cover what depends on the table or on spelling. "in" gives class kZVTokenClassIn
    // with id 6 in the factor table but kZVTokenClassWord with id 1 in the sort table, and "avg",
    // "mean" and "average" share function id 6. The UTF-8 signs share ids with ASCII operators, as
    // U+2260 does with "<>" at 19.
    static const Case kCases[] = {
        {kZVKeywordTableCommand, "put", kZVTokenClassCommand, 83},
        {kZVKeywordTableCommand, "PUT", kZVTokenClassCommand, 83},
        {kZVKeywordTableCommand, "_internal", kZVTokenClassCommand, 55},
        {kZVKeywordTableCommand, "case", kZVTokenClassCase, 0},
        {kZVKeywordTableCommand, "write", kZVTokenClassCommand, 133},
        {kZVKeywordTableFactor, "the", kZVTokenClassThe, 0},
        {kZVKeywordTableFactor, "in", kZVTokenClassIn, 6},
        {kZVKeywordTableSort, "in", kZVTokenClassWord, 1},
        {kZVKeywordTableFactor, "itemdel", kZVTokenClassProperty, 13},
        {kZVKeywordTableFactor, "ItemDelimiter", kZVTokenClassProperty, 13},
        {kZVKeywordTableFactor, "average", kZVTokenClassFunction, 6},
        {kZVKeywordTableFactor, "avg", kZVTokenClassFunction, 6},
        {kZVKeywordTableFactor, "arithmeticmean", kZVTokenClassFunction, 6},
        {kZVKeywordTableFactor, "mean", kZVTokenClassFunction, 6},
        {kZVKeywordTableFactor, "cursormovement", kZVTokenClassProperty, 638},
        {kZVKeywordTableFactor, "cursorMovement", kZVTokenClassProperty, 638},
        {kZVKeywordTableFactor, "<=", kZVTokenClassBinaryOperator, 15},
        {kZVKeywordTableFactor, "<>", kZVTokenClassBinaryOperator, 19},
        {kZVKeywordTableFactor, "/", kZVTokenClassBinaryOperator, 7},
        {kZVKeywordTableFactor, "\xE2\x89\xA0", kZVTokenClassBinaryOperator, 19}, // U+2260
        {kZVKeywordTableFactor, "\xE2\x89\xA4", kZVTokenClassBinaryOperator, 15}, // U+2264
        {kZVKeywordTableFactor, "\xE2\x89\xA5", kZVTokenClassBinaryOperator, 16}, // U+2265
        {kZVKeywordTableFactor, "-", kZVTokenClassPlusMinus, 11},
        {kZVKeywordTableFactor, "textstyle", kZVTokenClassProperty, 654},
        {kZVKeywordTableFactor, "videoclips", kZVTokenClassPluralChunk, 43},
        {kZVKeywordTableHandler, "variable", kZVTokenClassDeclaration, 60},
        {kZVKeywordTableTool, "tool", kZVTokenClassEnd, 0},
        {kZVKeywordTableCookie, "httponly", kZVTokenClassCookieFlag, 6},
        {kZVKeywordTableMisc, "without", kZVTokenClassPreposition, 12},
    };
    for (const Case &c : kCases)
    {
        const ZVKeywordEntry *row = nullptr;
        // Must be an assertion, because row stays null on a miss and is dereferenced next.
        ASSERT_TRUE(Find(c.table, c.word, row)) << c.word;
        EXPECT_EQ(row->token_class, c.token_class) << c.word;
        EXPECT_EQ(row->token_id, c.id) << c.word;
    }
}

TEST(KeywordTables, LookupMisses)
{
    struct Case { uint32_t table; const char *word; };
    static const Case kCases[] = {
        {kZVKeywordTableCommand, "pu"},       // a prefix of a word
        {kZVKeywordTableCommand, "puts"},     // longer than a word
        {kZVKeywordTableCommand, "zzz"},      // past the last row
        {kZVKeywordTableCommand, "\x01"},     // before the first row
        {kZVKeywordTableFactor, "\xAD"},      // the legacy one-byte operator codes match nothing
        {kZVKeywordTableFactor, "\xB2"},
        {kZVKeywordTableFactor, "\xB3"},
        {kZVKeywordTableFactor, "\xE2\x89"},  // part of a sign
        {kZVKeywordTableFactor, "=<"},
        {kZVKeywordTableSort, "the"},         // a word of another table
        {kZVKeywordTableFactor, "\xC9TAT"},   // a letter above 127 is not lowered
    };
    for (const Case &c : kCases)
    {
        const ZVKeywordEntry *row = nullptr;
        EXPECT_FALSE(Find(c.table, c.word, row)) << c.word;
    }
    const ZVKeywordEntry *row = nullptr;
    // Zero length finds nothing even though the pointer leads to a real word, and a table number
    // equal to the count, one past the last, is refused rather than indexed.
    EXPECT_FALSE(ZVKeywordTableFind(kZVKeywordTableFactor, "the", 0, row));
    EXPECT_FALSE(ZVKeywordTableFind(kZVKeywordTableCount, "the", 3, row));
    // One byte over the longest length a table word may have.
    std::string longWord(kZVKeywordMaxWordLength + 1, 'a');
    EXPECT_FALSE(ZVKeywordTableFind(kZVKeywordTableFactor, longWord.data(), uint32_t(longWord.size()), row));
    // The length bounds the token: "puts" cut to three bytes is "put".
    ASSERT_TRUE(ZVKeywordTableFind(kZVKeywordTableCommand, "puts", 3, row));
    // 83 is the id of "put", which shows that the fourth byte was not taken into account.
    EXPECT_EQ(row->token_id, 83);
}

TEST(ScriptConstants, SortedWithTheirTextsAndNumbers)
{
    ASSERT_EQ(ZVScriptConstantCount, 48);
    // Starts at 1 because each name is compared with the one before it; equal names fail too.
    for (uint32_t i = 1; i < ZVScriptConstantCount; i++)
        EXPECT_LT(strcmp(ZVScriptConstants[i - 1].name(), ZVScriptConstants[i].name()), 0) << ZVScriptConstants[i].name();
    for (uint32_t i = 0; i < ZVScriptConstantCount; i++)
    {
        // Every constant must be found under its stored name and yield its own row, which also
        // exercises the first and last positions of the search.
        const ZVScriptConstant *found = nullptr;
        const char *name = ZVScriptConstants[i].name();
        EXPECT_TRUE(ZVScriptConstantFind(name, uint32_t(strlen(name)), found) && found == &ZVScriptConstants[i]) << name;
    }

    struct Case { const char *name; const char *text; double number; };
    // Each constant has a text and a number. Those without a numeric value carry
    // kZVScriptConstantNoNumber, so a reader of the number has to test for it first. "PI" shows
    // that names match in either case.
    static const Case kCases[] = {
        {"pi", "3.14159265358979323846", 3.141592653589793},
        {"PI", "3.14159265358979323846", 3.141592653589793},
        {"arrow", "29", 29},
        {"backslash", "\\", kZVScriptConstantNoNumber},
        {"cr", "\n", kZVScriptConstantNoNumber},
        {"crlf", "\r\n", kZVScriptConstantNoNumber},
        {"eof", "\x04", kZVScriptConstantNoNumber},
        {"formfeed", "\x0C", kZVScriptConstantNoNumber},
        {"quote", "\"", kZVScriptConstantNoNumber},
        {"space", " ", kZVScriptConstantNoNumber},
        {"tab", "\t", kZVScriptConstantNoNumber},
        {"empty", "", kZVScriptConstantNoNumber},
        {"null", "", kZVScriptConstantNoNumber},
        {"scrollbarfactor", "65535", 65535},
        {"zero", "0", 0},
    };
    for (const Case &c : kCases)
    {
        const ZVScriptConstant *row = nullptr;
        ASSERT_TRUE(ZVScriptConstantFind(c.name, uint32_t(strlen(c.name)), row)) << c.name;
        EXPECT_STREQ(row->text(), c.text) << c.name;
        // Exact equality is intended: the numbers are stored, not computed, so no rounding
        // tolerance is needed.
        EXPECT_EQ(row->number, c.number) << c.name;
    }
    // The marker is the largest finite double. Being finite it equals itself, which a NaN would
    // not, so the comparisons above work.
    EXPECT_EQ(kZVScriptConstantNoNumber, 1.7976931348623157e308);
    const ZVScriptConstant *row = nullptr;
    // A name has to match in full: neither a prefix of "null" nor a longer word starting with it
    // is accepted.
    EXPECT_FALSE(ZVScriptConstantFind("nul", 3, row));
    EXPECT_FALSE(ZVScriptConstantFind("nulls", 5, row));
}

} // namespace
