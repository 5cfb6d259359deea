// Tests of the date library under a fixed time zone (America/New_York: -0500 in winter, -0400 in
// summer): parsing in each form, conversion, formatting directives and the DateTime routines.
#include "modules/datetime.h"

#include "kept_values.h"

#include <cstdlib>
#include <ctime>

namespace {

// Expected texts depend on the zone and on the twelve hour setting, which belong to the whole
// process, so the fixture sets both before each test and puts the zone back afterwards.
class DateTimeTest : public ModuleTest
{
protected:
    std::string old_tz;
    bool had_tz = false;
    void SetUp() override
    {
        ModuleTest::SetUp();
        const char *tz = getenv("TZ");
        // An unset TZ and an empty one are different states, so TearDown needs this flag to choose
        // between setenv and unsetenv.
        had_tz = tz != nullptr;
        if (had_tz)
            old_tz = tz;
        // The old value was copied into a string first, because setenv may invalidate the pointer
        // that getenv returned. The tzset that follows makes the C library take up the new zone.
        setenv("TZ", "America/New_York", 1);
        tzset();
        ZVTwelveHourTime = true;
        ASSERT_TRUE(ZVDateNamesInitialise());
    }
    void TearDown() override
    {
        // TwelveHourTimeAndNames changes this setting, and a failed assertion could leave it
        // changed for later tests.
        ZVTwelveHourTime = true;
        ZVDateNamesRelease();
        ReleaseKeptValues();
        if (had_tz)
            setenv("TZ", old_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        ModuleTest::TearDown();
    }
    // The value is passed as text whatever its form, seconds and date items included. A refused
    // conversion gives "<invalid>".
    std::string Convert(const std::string &value, int32_t from, int32_t from2, int32_t to, int32_t to2 = 0)
    {
        ZVStringRef text = ModuleTestString(value), out = nullptr;
        bool ok = ZVDateConvert(ctxt, reinterpret_cast<ZVValueRef>(text), from, from2, to, to2, out);
        std::string result = ok ? ModuleTestUtf8(out) : "<invalid>";
        ZVValueRelease(out);
        return result;
    }
};

TEST_F(DateTimeTest, ParsesAndConvertsForms)
{
    // A from of 0 lets the parser find the form itself. Date items are year, month, day, hour,
    // minute, second and weekday, with Sunday as 1, so Tuesday, March 5, 2024 ends in 3.
    struct Case { const char *value; int32_t from, from2, to, to2; const char *result; };
    // Two-digit years split between 34, read as 2034, and 35, read as 1935, while four digits are
    // taken as written. Date items roll over, so February 30, 2024 becomes March 1, but the same
    // day written 2/30/24 is refused. Six items are too few, and a wrong weekday such as 99 is
    // replaced by the computed one. Seconds count from the epoch in UTC: 10:30 PM at -0500 is
    // 03:30 UTC the next day, 1709695800. The range runs from 0 to 32535244799, both included.
    const Case cases[] = {
        {"1/2/34", 0, 0, kZVDateFormDateItems, 0, "2034,1,2,0,0,0,2"},
        {"1/2/35", 0, 0, kZVDateFormDateItems, 0, "1935,1,2,0,0,0,4"},
        {"1/2/2035", kZVDateFormShortDate, 0, kZVDateFormDateItems, 0, "2035,1,2,0,0,0,3"},
        {"2024,2,30,0,0,0,1", kZVDateFormDateItems, 0, kZVDateFormDateItems, 0, "2024,3,1,0,0,0,6"},
        {"2023,2,29,0,0,0,1", 0, 0, kZVDateFormDateItems, 0, "2023,3,1,0,0,0,4"},
        {"2024,3,5,10,30,0", kZVDateFormDateItems, 0, kZVDateFormDateItems, 0, "<invalid>"},
        {"2024,3,5,10,30,0,99", kZVDateFormDateItems, 0, kZVDateFormDateItems, 0, "2024,3,5,10,30,0,3"},
        {"March 5, 2024 10:30 PM", 0, 0, kZVDateFormSeconds, 0, "1709695800"},
        {"10:30 PM March 5, 2024", 0, 0, kZVDateFormSeconds, 0, "1709695800"},
        {"Tuesday, March 5, 2024", kZVDateFormLongDate, 0, kZVDateFormShortDate, 0, "3/5/24"},
        {"5 March 2024", 0, 0, kZVDateFormSeconds, 0, "<invalid>"},
        {"Tue, 5 Mar 2024 10:00:00 +0100", kZVDateFormInternetDate, 0, kZVDateFormSeconds, 0, "1709629200"},
        {"Tue, 5 Mar 2024 10:00:00 +0100", 0, 0, kZVDateFormInternetDate, 0, "Tue, 5 Mar 2024 04:00:00 -0500"},
        {"1720108800", kZVDateFormSeconds, 0, kZVDateFormLongDate, kZVDateFormLongTime,
         "Thursday, July 4, 2024 12:00:00 PM"},
        {"0", 0, 0, kZVDateFormInternetDate, 0, "Wed, 31 Dec 1969 19:00:00 -0500"},
        {"32535244799", 0, 0, kZVDateFormSeconds, 0, "32535244799"},
        {"32535244800", 0, 0, kZVDateFormSeconds, 0, "<invalid>"},
        {"-1", 0, 0, kZVDateFormSeconds, 0, "<invalid>"},
        {"", 0, 0, kZVDateFormSeconds, 0, "<invalid>"},
        {"3/5/24 13:05", 0, 0, kZVDateFormDateItems, 0, "2024,3,5,13,5,0,3"},
        {"3/5/24 12:30 AM", 0, 0, kZVDateFormDateItems, 0, "2024,3,5,0,30,0,3"},
        {"3/5/24 12:30 PM", 0, 0, kZVDateFormAbbreviatedDate, kZVDateFormLongTime, "Tue, Mar 5, 2024 12:30:00 PM"},
        {"2/30/24", 0, 0, kZVDateFormSeconds, 0, "<invalid>"},
        {"1/2/34", 1000 + kZVDateFormShortDate, 0, 1000 + kZVDateFormLongDate, 0, "Monday, January 2, 2034"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Convert(c.value, c.from, c.from2, c.to, c.to2), c.result) << c.value;
}

TEST_F(DateTimeTest, PartialTextsCompleteFromToday)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char today[32];
    snprintf(today, sizeof today, "%d,%d,%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // A time alone takes today's date, and 10:15 PM becomes hour 22, minute 15 and second 0.
    std::string items = Convert("10:15 PM", 0, 0, kZVDateFormDateItems);
    // Around midnight the day may turn between the two readings.
    if (items.rfind(today, 0) == 0)
        EXPECT_EQ(items.substr(strlen(today)), ",22,15,0," + items.substr(items.size() - 1));
    // The year is missing from the text and depends on the day of the run, so the first four
    // characters are skipped. The weekday depends on it too: it stands at index 15, after the
    // eleven characters ",1,2,0,0,0,", and is taken from the output itself.
    EXPECT_EQ(Convert("1/2", 0, 0, kZVDateFormDateItems).substr(4), std::string(",1,2,0,0,0,") +
                                                                   Convert("1/2", 0, 0, kZVDateFormDateItems).substr(15));
    EXPECT_EQ(Convert("13:05", kZVDateFormTime, 0, kZVDateFormLongTime), "1:05:00 PM");
}

TEST_F(DateTimeTest, FormatDirectives)
{
    const ZVDateNameTable *names = ZVDateNameTableEnglish();
    ASSERT_NE(names, nullptr);
    // The fields are year, month, day, hour, minute, second and the offset in minutes: -300 prints
    // as -0500.
    ZVDateRecord record = {2024, 3, 5, 0, 7, 9, -300};
    struct Case { const char *format; const char *text; };
    const Case cases[] = {
        {"%I|%J|%#d|%d|%m|%#m|%Y|%y|%H|%M|%S|%w|%p", "12|00|5|05|03|3|2024|24|00|07|09|03|AM"},
        {"!%A %a %B %b %z %%%q", "Tuesday Tue March Mar -0500 %"},
        {"^%#H:%M", "0:07"},
    };
    for (const Case &c : cases)
    {
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVDateFormatWithFormat(*names, record, c.format, text));
        EXPECT_EQ(ModuleTestUtf8(text), c.text);
        ZVValueRelease(text);
    }
}

TEST_F(DateTimeTest, TwelveHourTimeAndNames)
{
    ZVDateTimeSetTwelveHourTime(ctxt, false);
    // 1720108800 is 16:00 UTC, which is noon in New York in summer, at -0400.
    EXPECT_EQ(Convert("1720108800", kZVDateFormSeconds, 0, kZVDateFormShortTime), "12:00");
    EXPECT_EQ(Convert("1720108800", kZVDateFormSeconds, 0, kZVDateFormLongTime), "12:00:00");
    bool twelve = true;
    ZVDateTimeGetTwelveHourTime(ctxt, twelve);
    EXPECT_FALSE(twelve);
    ZVDateTimeSetTwelveHourTime(ctxt, true);
    EXPECT_EQ(Convert("1720108800", kZVDateFormSeconds, 0, kZVDateFormShortTime), "12:00 PM");

    ZVStringRef out = nullptr;
    ZVDateTimeEvalGetMonthNames(ctxt, kZVDateFormShort, out);
    // The short form of the month names is their numbers, not abbreviations.
    EXPECT_EQ(ModuleTestUtf8(out), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    ZVValueRelease(out);
    ZVDateTimeEvalGetWeekDayNames(ctxt, kZVDateFormAbbreviated, out);
    EXPECT_EQ(ModuleTestUtf8(out), "Sun\nMon\nTue\nWed\nThu\nFri\nSat");
    ZVValueRelease(out);
    ZVDateTimeEvalGetDateFormat(ctxt, 1000 + kZVDateFormLong, out);
    EXPECT_EQ(ModuleTestUtf8(out), "%A, %B %#d, %#Y");
    ZVValueRelease(out);

    bool is_date = false;
    ZVStringRef value = ModuleTestString("3/5/24");
    ZVDateTimeEvalIsADate(ctxt, reinterpret_cast<ZVValueRef>(value), is_date);
    EXPECT_TRUE(is_date);
    value = ModuleTestString("not a date");
    ZVDateTimeEvalIsNotADate(ctxt, reinterpret_cast<ZVValueRef>(value), is_date);
    EXPECT_TRUE(is_date);
    // A failed convert leaves the value and says why in the result.
    ZVStringRef converted = nullptr;
    ZVDateTimeExecConvert(ctxt, value, 0, 0, kZVDateFormSeconds, 0, converted);
    // This compares references, not texts: the very string passed in must come back.
    EXPECT_EQ(converted, value);
    ZVValueRelease(converted);
}

TEST_F(DateTimeTest, CalendarHelpers)
{
    EXPECT_TRUE(ZVDateIsLeapYear(2000));
    EXPECT_FALSE(ZVDateIsLeapYear(1900));
    EXPECT_TRUE(ZVDateIsLeapYear(2024));
    // Each field is out of range, and the carries run from the seconds up: second -1 becomes 59
    // and takes one from 61 minutes, 60 minutes become 0 and hour 26, that becomes 2 on day 1, and
    // month 13 is January 2025.
    ZVDateRecord record = {2024, 13, 0, 25, 61, -1, 0};
    ZVDateNormalise(record);
    EXPECT_EQ(record.year, 2025);
    EXPECT_EQ(record.month, 1);
    EXPECT_EQ(record.day, 1);
    EXPECT_EQ(record.hour, 2);
    EXPECT_EQ(record.minute, 0);
    EXPECT_EQ(record.second, 59);
    // The weekday here counts from Sunday as 0, so Thursday is 4, unlike the last date item, which
    // counts from 1. The second date lies well before the epoch.
    EXPECT_EQ(ZVDateWeekday(ZVDateRecord{1970, 1, 1, 0, 0, 0, 0}), 4);
    EXPECT_EQ(ZVDateWeekday(ZVDateRecord{1600, 3, 1, 0, 0, 0, 0}), 3);
}

} // namespace
