// The script error lists: entry format and hints, the first position, the entry limit, the
// suppression counter, thrown texts, clearing; and the tables of codes.

#include "script/error_list.h"

#include "foundation/foundation.h"

#include <gtest/gtest.h>

#include "support/script_object_double.h"

#include <string>

namespace
{

// Gives each test its own list, so counts and positions start afresh. The foundation has to be
// running before the list is made and may go down only after the list is destroyed.
class ErrorListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListCreate(list));
    }
    void TearDown() override
    {
        ZVErrorListDestroy(list);
        // The counter is a global that outlives the fixture, so it is put back here to keep a
        // raise from silencing the next test's entries.
        ZVErrorSuppressionCount = 0;
        ZVFoundationFinalize();
    }

    // Copies the list's text into a std::string and releases the copy, so callers own nothing. A
    // failed copy comes back as "<failed>", which then shows up as a mismatch in the comparison.
    std::string Text()
    {
        ZVStringRef text;
        if (!ZVErrorListCopyText(list, text))
            return "<failed>";
        std::string result = ZVStringGetNativeCString(text);
        ZVValueRelease(text);
        return result;
    }

    ZVErrorList *list = nullptr;
};

// The caller releases the result. The check is an EXPECT because gtest's ASSERT macros return
// without a value and so need a void function.
ZVStringRef String(const char *text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(text, string));
    return string;
}

TEST_F(ErrorListTest, EntriesAndHints)
{
    // An entry reads code, line, column: this one becomes "166,3,7". Entries are joined by line
    // ends, with none after the last.
    ZVErrorListAddCode(list, 166, 3, 7);
    ZVStringRef hint = String("put x");
    ZVErrorListAdd(list, 268, 4, 1, hint);
    ZVValueRelease(hint);
    ZVErrorListAddWithCString(list, 241, 5, 2, "mouseUp");
    // 4000000000 is above the signed 32-bit maximum of 2147483647; taken as signed it would come
    // out as -294967296.
    ZVErrorListAddWithUInt(list, 257, 6, 3, 4000000000u);
    ZVErrorListAdd(list, 14, 7, 4, ZVTrue);
    ZVErrorListAddWithCString(list, 15, 8, 5, "");      // an empty hint writes no comma
    ZVErrorListAdd(list, 16, 9, 6, (ZVValueRef) nullptr); // nor does none
    // 65535 is the largest 16-bit number, so all three fields are tried at their upper end.
    ZVErrorListAddCode(list, 65535, 65535, 65535);
    EXPECT_EQ(Text(), "166,3,7\n268,4,1,put x\n241,5,2,mouseUp\n257,6,3,4000000000\n14,7,4,true\n15,8,5\n"
                      "16,9,6\n65535,65535,65535");
    EXPECT_EQ(list->count, 8);
}

TEST_F(ErrorListTest, HintOfNameAndNumberValues)
{
    ZVNameRef name;
    ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("Alpha"), 5, name));
    ZVErrorListAdd(list, 1, 1, 1, name);
    ZVValueRelease(name);
    ZVNumberRef number;
    ASSERT_TRUE(ZVNumberCreateWithInteger(42, number));
    ZVErrorListAdd(list, 2, 1, 1, number);
    ZVValueRelease(number);
    EXPECT_EQ(Text(), "1,1,1,Alpha\n2,1,1,42");
}

// A line end in a hint would begin a new entry: only the first line is kept.
TEST_F(ErrorListTest, HintKeepsItsFirstLineOnly)
{
    ZVErrorListAddWithCString(list, 161, 2, 3, "put 1\nput 2\nput 3");
    // The first line of this hint is empty, yet the comma stays, giving "162,2,3,". That differs
    // from a hint that is empty altogether, which adds no comma.
    ZVErrorListAddWithCString(list, 162, 2, 3, "\nsecond");
    EXPECT_EQ(Text(), "161,2,3,put 1\n162,2,3,");
    EXPECT_EQ(list->count, 2);
}

TEST_F(ErrorListTest, FirstPositionIsTheFirstEntryWithALine)
{
    uint16_t line, column;
    ZVErrorListAddCode(list, 348, 0, 0);
    ZVErrorListGetPosition(list, line, column);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
    ZVErrorListAddCode(list, 241, 12, 5);
    ZVErrorListAddCode(list, 573, 20, 9);
    ZVErrorListGetPosition(list, line, column);
    EXPECT_EQ(line, 12);
    EXPECT_EQ(column, 5);
    EXPECT_EQ(Text(), "348,0,0\n241,12,5\n573,20,9");
}

TEST_F(ErrorListTest, AtMost1025Entries)
{
    for (int i = 0; i < 1025; i++)
        ZVErrorListAddCode(list, 1, 0, 0);
    EXPECT_EQ(list->count, 1025);
    std::string full = Text();
    ZVErrorListAddWithCString(list, 2, 7, 8, "late");
    EXPECT_EQ(Text(), full);
    EXPECT_EQ(list->count, 1025);
    // The first position is still recorded.
    uint16_t line, column;
    ZVErrorListGetPosition(list, line, column);
    EXPECT_EQ(line, 7);
    EXPECT_EQ(column, 8);
}

TEST_F(ErrorListTest, SuppressedWhileTheCounterIsRaised)
{
    ZVErrorListAddCode(list, 1, 1, 1);
    ZVErrorSuppressionCount++;
    ZVErrorListAddCode(list, 2, 5, 5);
    ZVErrorListAddWithCString(list, 3, 5, 5, "x");
    ZVErrorListAdd(list, 4, 5, 5, ZVFalse);
    ZVErrorSuppressionCount--;
    EXPECT_EQ(Text(), "1,1,1");
    EXPECT_EQ(list->count, 1);

    // The first list already holds position 1,1, which would hide a position recorded during
    // suppression. A new list shows that a suppressed entry leaves no position either, unlike one
    // that comes after the limit.
    ZVErrorList *fresh;
    ASSERT_TRUE(ZVErrorListCreate(fresh));
    // Any count above zero suppresses, not just one, so nested raises work.
    ZVErrorSuppressionCount = 2;
    ZVErrorListAddCode(fresh, 2, 5, 5);
    ZVErrorSuppressionCount = 0;
    uint16_t line, column;
    ZVErrorListGetPosition(fresh, line, column);
    EXPECT_EQ(line, 0);
    EXPECT_TRUE(ZVErrorListIsEmpty(fresh));
    ZVErrorListDestroy(fresh);
}

TEST_F(ErrorListTest, ThrownTextStaysUntilCleared)
{
    ZVErrorListAddCode(list, 219, 3, 4);
    ZVStringRef thrown = String("my error");
    // The last argument marks the text as thrown. It replaces "219,3,4", and the 241 entry added
    // below is then dropped.
    ASSERT_TRUE(ZVErrorListSetText(list, thrown, true));
    ZVValueRelease(thrown);
    ZVErrorListAddCode(list, 241, 9, 9);
    EXPECT_EQ(Text(), "my error");
    EXPECT_EQ(list->count, 1); // count and position are left as they were
    uint16_t line, column;
    ZVErrorListGetPosition(list, line, column);
    EXPECT_EQ(line, 3);

    // Clearing also ends the thrown state: the next entry is accepted, and it sets the count to 1
    // rather than 2.
    ZVErrorListClear(list);
    EXPECT_TRUE(ZVErrorListIsEmpty(list));
    ZVErrorListGetPosition(list, line, column);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
    ZVErrorListAddCode(list, 241, 9, 9);
    EXPECT_EQ(Text(), "241,9,9");
    EXPECT_EQ(list->count, 1);

    // A text set without the thrown flag takes further entries.
    ZVStringRef plain = String("1,1,1");
    ASSERT_TRUE(ZVErrorListSetText(list, plain, false));
    ZVValueRelease(plain);
    ZVErrorListAddCode(list, 2, 2, 2);
    EXPECT_EQ(Text(), "1,1,1\n2,2,2");
}

// A copy of the text is not changed by later entries.
TEST_F(ErrorListTest, CopiedTextIsASnapshot)
{
    ZVErrorListAddCode(list, 1, 1, 1);
    ZVStringRef copy;
    ASSERT_TRUE(ZVErrorListCopyText(list, copy));
    ZVErrorListAddCode(list, 2, 2, 2);
    EXPECT_STREQ(ZVStringGetNativeCString(copy), "1,1,1");
    ZVValueRelease(copy);
    EXPECT_EQ(Text(), "1,1,1\n2,2,2");
}

TEST_F(ErrorListTest, GlobalListsAndTheErrorObject)
{
    ASSERT_TRUE(ZVErrorListsInitialize());
    ASSERT_NE(ZVExecutionErrorList, nullptr);
    ASSERT_NE(ZVParseErrorList, nullptr);
    ZVTestScriptObject stand_in;
    ZVScriptObject *object = &stand_in;
    ZVErrorObject = object;
    // The parse list is cleared first, while the error object is still set. Only clearing the
    // execution list resets the object, and in the other order this check could not tell the two
    // apart.
    ZVErrorListClear(ZVParseErrorList);
    EXPECT_EQ(ZVErrorObject, object);
    ZVErrorListAddCode(ZVExecutionErrorList, 573, 1, 1);
    ZVErrorListClear(ZVExecutionErrorList);
    EXPECT_EQ(ZVErrorObject, nullptr);
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList));
    // The fixture looks after its own list only, so the global lists are finalized here, before
    // TearDown shuts the foundation down. The pointer becomes null, which the last call relies on.
    ZVErrorListsFinalize();
    EXPECT_EQ(ZVExecutionErrorList, nullptr);
    // Adding to a list that does not exist (before engine start) does nothing.
    ZVErrorListAddCode(ZVExecutionErrorList, 1, 1, 1);
}

// Of the statuses 0 to 11, exactly 0, 10 and 11 are errors. Zero is therefore a failure, and
// comparing a status with 0 is no test for success.
TEST(ExecStatus, Failures)
{
    for (ZVExecStatus status = 0; status <= 11; status++)
        EXPECT_EQ(ZVExecStatusIsError(status), status == 0 || status == 10 || status == 11) << status;
}

TEST(ErrorCodes, TablesAreSortedAndHoldTheCodesRaised)
{
    struct Table { const ZVErrorCodeInfo *rows; uint16_t count; };
    const Table tables[] = {{ZVParseErrorCodes, ZVParseErrorCodeCount},
                            {ZVExecutionErrorCodes, ZVExecutionErrorCodeCount}};
    for (const Table &table : tables)
    {
        // An empty table would pass the loop below without checking a row.
        ASSERT_GT(table.count, 0);
        for (uint16_t i = 0; i < table.count; i++)
        {
            EXPECT_NE(table.rows[i].meaning[0], '\0');
            // Strictly less, so a duplicate code fails as well as one out of order. The first row
            // has no predecessor to compare with.
            if (i > 0)
                EXPECT_LT(table.rows[i - 1].code, table.rows[i].code);
            const ZVErrorCodeInfo *found;
            ASSERT_TRUE(ZVErrorCodeFind(table.rows, table.count, table.rows[i].code, found));
            // Compares addresses: the lookup hands out the table's own row, not a copy.
            EXPECT_EQ(found, &table.rows[i]);
        }
    }
    // Exact sizes, so adding or removing a code means changing these numbers too.
    EXPECT_EQ(ZVParseErrorCodeCount, 52);
    EXPECT_EQ(ZVExecutionErrorCodeCount, 45);

    // The codes "do" raises are execution errors.
    for (uint16_t code : {160, 161, 162, 165, 166, 167, 241, 242, 820})
    {
        const ZVErrorCodeInfo *found;
        EXPECT_TRUE(ZVErrorCodeFind(ZVExecutionErrorCodes, ZVExecutionErrorCodeCount, code, found)) << code;
    }
    const ZVErrorCodeInfo *found;
    ASSERT_TRUE(ZVErrorCodeFind(ZVParseErrorCodes, ZVParseErrorCodeCount, kZVParseErrorCommentNotClosed, found));
    EXPECT_STREQ(found->meaning, "a \"/*\" comment is not closed");
    ASSERT_TRUE(ZVErrorCodeFind(ZVParseErrorCodes, ZVParseErrorCodeCount, kZVParseErrorStringNotClosed, found));
    // 160 is found among the execution codes above but not here: a lookup searches only the table
    // it is given.
    EXPECT_FALSE(ZVErrorCodeFind(ZVParseErrorCodes, ZVParseErrorCodeCount, 160, found));
    // 0 and 65535 are the ends of the 16-bit range, so these lookups fall before the first row and
    // after the last.
    EXPECT_FALSE(ZVErrorCodeFind(ZVExecutionErrorCodes, ZVExecutionErrorCodeCount, 0, found));
    EXPECT_FALSE(ZVErrorCodeFind(ZVExecutionErrorCodes, ZVExecutionErrorCodeCount, 65535, found));
}

} // namespace
