// Date conversions across a daylight-saving change with TZ set here, rounding of seconds
// before 1970, and the translation of date and time pictures into templates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/foundation.h"
#include "system/dates.h"

namespace
{
// Checks the date code by running tables of inputs through it and comparing whole records or
// template strings. The zone fixture pins TZ for its own tests and puts back what was there, while
// the other tests are plain ones that do not depend on the zone. Records are compared through one
// formatter, so a wrong offset fails a row just as a wrong hour does.
class ZoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        const char *zone = getenv("TZ");
        had_zone_ = zone != nullptr;
        if (had_zone_)
            saved_zone_ = zone;
        // The old value is copied into a string first, because setenv may invalidate the pointer
        // getenv returned. tzset then makes the C library reread TZ.
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override
    {
        if (had_zone_)
            setenv("TZ", saved_zone_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool had_zone_ = false;
    std::string saved_zone_;
};
} // namespace

struct ZoneCase
{
    // The last field is the offset from UTC in minutes: 0 here, 60 or 120 in the local record.
    ZVDateTime utc;
    ZVDateTime local;
};

// Berlin moved to summer time on 2024-03-31 at 01:00 UTC; 1960 is before the epoch.
static const ZoneCase kZoneCases[] = {
    {{2024, 3, 31, 0, 59, 0, 0}, {2024, 3, 31, 1, 59, 0, 60}},
    {{2024, 3, 31, 1, 0, 0, 0}, {2024, 3, 31, 3, 0, 0, 120}},
    {{2024, 10, 27, 0, 30, 0, 0}, {2024, 10, 27, 2, 30, 0, 120}},
    {{2024, 10, 27, 2, 30, 0, 0}, {2024, 10, 27, 3, 30, 0, 60}},
    {{2024, 7, 1, 12, 0, 0, 0}, {2024, 7, 1, 14, 0, 0, 120}},
    {{1960, 1, 1, 12, 0, 0, 0}, {1960, 1, 1, 13, 0, 0, 60}},
};

static std::string Show(const ZVDateTime &r)
{
    // Printing text instead of comparing structs makes a failure readable, for example "2024-03-31
    // 03:00:00 +120".
    char text[64];
    snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d %+d", r.year, r.month, r.day, r.hour, r.minute,
             r.second, r.offset);
    return text;
}

TEST_F(ZoneTest, LocalAndUniversalUseTheRulesOfEachDate)
{
    for (const ZoneCase &c : kZoneCases)
    {
        ZVDateTime record = c.utc;
        ASSERT_TRUE(ZVDateTimeUTCToLocal(record));
        EXPECT_EQ(Show(record), Show(c.local));
        // The same record is converted back in place. Local 02:30 on 2024-10-27 occurs twice, and
        // the 120 kept in the record picks 00:30 UTC rather than 01:30.
        ASSERT_TRUE(ZVDateTimeLocalToUTC(record));
        EXPECT_EQ(Show(record), Show(c.utc));
    }
    // Seconds of a local record honour its offset.
    double a, b;
    ASSERT_TRUE(ZVDateTimeToSeconds(kZoneCases[1].utc, a));
    // 03:00 with offset 120 is 01:00 UTC, the same instant as the row's other record.
    ASSERT_TRUE(ZVDateTimeToSeconds(kZoneCases[1].local, b));
    EXPECT_EQ(a, b);
}

TEST(Dates, SecondsRoundToTheNearest)
{
    struct Case { double seconds; ZVDateTime expected; };
    static const Case kCases[] = {
        {0.6, {1970, 1, 1, 0, 0, 1, 0}},
        {0.4, {1970, 1, 1, 0, 0, 0, 0}},
        {-0.6, {1969, 12, 31, 23, 59, 59, 0}},
        {-1.4, {1969, 12, 31, 23, 59, 59, 0}},
        {-1.6, {1969, 12, 31, 23, 59, 58, 0}},
        {1e9, {2001, 9, 9, 1, 46, 40, 0}},
    };
    for (const Case &c : kCases)
    {
        // Negative input needs rounding, not truncation: -0.6 goes to -1, which is 23:59:59,
        // whereas cutting the fraction off would give midnight.
        ZVDateTime record;
        ASSERT_TRUE(ZVDateTimeFromSeconds(c.seconds, record));
        EXPECT_EQ(Show(record), Show(c.expected)) << c.seconds;
    }
    // Starts at 1 so that a call that succeeds without writing its result is noticed.
    double seconds = 1;
    ZVDateTime epoch = {1970, 1, 1, 0, 0, 0, 0};
    ASSERT_TRUE(ZVDateTimeToSeconds(epoch, seconds));
    EXPECT_EQ(seconds, 0);
}

struct PictureCase
{
    // Picks the converter, since letters differ by kind: "MM" is the month in a date picture, "mm"
    // the minutes in a time picture.
    bool time;
    const char *picture;
    // An empty string stands for a picture such as "yyy" or "HHH": the call still succeeds but
    // yields no template.
    const char *expected;
};

static const PictureCase kPictureCases[] = {
    {false, "M/d/yyyy", "%#m/%#d/%Y"},
    {false, "dddd, MMMM dd, yyyy", "%A, %B %d, %Y"},
    {false, "yyy", ""},
    {false, "MMM d yy", "%b %#d %y"},
    {false, "d 'de' MMMM", "%#d de %B"},
    {false, "dd''MM", "%d%m"},
    {false, "'100%' d", "100%% %#d"},
    {false, "d 'open", "%#d open"},
    {true, "h:mm:ss tt", "%#I:%M:%S %p"},
    {true, "HH'h'mm", "%Hh%M"},
    {true, "H:m:s t", "%#H:%#M:%#S %p"},
    {true, "HHH", ""},
};

TEST(Dates, PicturesBecomeTemplates)
{
    ASSERT_TRUE(ZVFoundationInitialize());
    for (const PictureCase &c : kPictureCases)
    {
        ZVStringRef picture, made;
        ASSERT_TRUE(ZVStringCreateWithCString(c.picture, picture));
        ASSERT_TRUE(c.time ? ZVDateTimeConvertTimePicture(picture, made) : ZVDateTimeConvertDatePicture(picture, made));
        EXPECT_STREQ(ZVStringGetNativeCString(made), c.expected) << c.picture;
        ZVValueRelease(made);
    }
}

TEST(Dates, SystemDateLocaleInEnglish)
{
    ASSERT_TRUE(ZVFoundationInitialize());
    setenv("LC_ALL", "en_US.UTF-8", 1);
    const ZVSystemDateLocale *table = ZVDateTimeGetSystemDateLocale();
    // Unset before the first assertion, so an early return cannot leak the setting into later
    // tests.
    unsetenv("LC_ALL");
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(ZVStringGetNativeCString(table->strings[0]), "Sunday");
    EXPECT_STREQ(ZVStringGetNativeCString(table->strings[7]), "Sun");
    EXPECT_STREQ(ZVStringGetNativeCString(table->strings[14]), "January");
    // The names fill 38 slots: 7 days, 7 short days, 12 months, 12 short months, so index 37 is
    // the last.
    EXPECT_STREQ(ZVStringGetNativeCString(table->strings[37]), "Dec");
    EXPECT_STREQ(ZVStringGetNativeCString(table->strings[38]), "^%#m/%#d/%y");
    EXPECT_STREQ(ZVStringGetNativeCString(table->strings[40]), "%A, %B %#d, %Y");
    EXPECT_STREQ(ZVStringGetNativeCString(table->strings[39]), "%a, %b %#d, %Y");
    // ICU puts a narrow no-break space before the designator.
    std::string short_time = ZVStringGetNativeCString(table->strings[41]);
    EXPECT_EQ(short_time.substr(0, 7), "!%#I:%M");
    EXPECT_EQ(short_time.substr(short_time.size() - 2), "%p");
    EXPECT_STREQ(ZVStringGetNativeCString(table->strings[45]), "AM");
}
