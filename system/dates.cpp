// Date and time conversions over the C library (timegm, localtime_r with tm_gmtoff, mktime)
// and the system date locale from ICU's names and patterns, whose pattern letters are turned
// into the Windows pictures the template converter reads.
#include "system/dates.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>

#include "foundation/foundation.h"

typedef std::basic_string<unichar_t> Units;

// Undoes the biases of struct tm, so tm_year 124 and tm_mon 0 become year 2024 and month 1. The
// offset is kept in minutes while tm_gmtoff is in seconds: 19800 gives 330. With local false the
// offset is 0 and tm_gmtoff is not read, so a tm filled by hand will do.
void ZVDateTimeFromTm(ZVDateTime &r_record, const struct tm &tm, bool local)
{
    r_record.year = tm.tm_year + 1900;
    r_record.month = tm.tm_mon + 1;
    r_record.day = tm.tm_mday;
    r_record.hour = tm.tm_hour;
    r_record.minute = tm.tm_min;
    r_record.second = tm.tm_sec;
    // The offset of the rules in force on that date, daylight saving included, rather than
    // the zone's present standard offset.
    r_record.offset = local ? int32_t(tm.tm_gmtoff / 60) : 0;
}

// Carries over the calendar fields only. The record's offset is dropped here, and a caller that
// cares about it must apply it itself, as ZVDateTimeToSeconds does.
void ZVDateTimeToTm(struct tm &r_tm, bool daylight_unknown, const ZVDateTime &record)
{
    memset(&r_tm, 0, sizeof r_tm);
    r_tm.tm_year = record.year - 1900;
    r_tm.tm_mon = record.month - 1;
    r_tm.tm_mday = record.day;
    r_tm.tm_hour = record.hour;
    r_tm.tm_min = record.minute;
    r_tm.tm_sec = record.second;
    // -1 makes mktime work out from the zone's rules whether daylight saving applies on that date.
    // 0 suits timegm, which reads the fields as UTC.
    r_tm.tm_isdst = daylight_unknown ? -1 : 0;
}

// The clock is read once and both the fields and the offset come from that one reading, so they
// describe the same instant even next to a daylight saving change.
void ZVDateTimeGetLocalNow(ZVDateTime &r_record)
{
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    ZVDateTimeFromTm(r_record, tm, true);
}

// Reads the fields as UTC whatever offset the record holds. The record is overwritten only after
// both conversions have succeeded, so a failure leaves it as it was.
bool ZVDateTimeUTCToLocal(ZVDateTime &x_record)
{
    struct tm tm;
    ZVDateTimeToTm(tm, false, x_record);
    time_t seconds = timegm(&tm);
    // timegm returns -1 both for failure and for the valid second before the epoch, 1969-12-31
    // 23:59:59. The fields tell the two apart: year 69, month 11, day 31 is the real date and is
    // let through.
    if (seconds == time_t(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31))
        return false;
    struct tm local;
    if (localtime_r(&seconds, &local) == nullptr)
        return false;
    ZVDateTimeFromTm(x_record, local, true);
    return true;
}

// Reads the fields as local time under the zone's rules for that date, not under the record's own
// offset. On success the record holds UTC fields with offset 0; on failure it is unchanged.
bool ZVDateTimeLocalToUTC(ZVDateTime &x_record)
{
    struct tm tm;
    ZVDateTimeToTm(tm, true, x_record);
    // A result of -1 is also a valid time, so errno decides. It has to be cleared first, because a
    // successful call does not reset a value left by an earlier one.
    errno = 0;
    time_t seconds = mktime(&tm);
    if (seconds == time_t(-1) && errno != 0)
        return false;
    struct tm utc;
    if (gmtime_r(&seconds, &utc) == nullptr)
        return false;
    ZVDateTimeFromTm(x_record, utc, false);
    return true;
}

// The fields are first counted as if they were UTC, then the offset is taken off. 01:00 on 1
// January 1970 with offset 60 counts as 3600, less 60 * 60, which gives 0.
bool ZVDateTimeToSeconds(const ZVDateTime &record, double &r_seconds)
{
    struct tm tm;
    ZVDateTimeToTm(tm, false, record);
    errno = 0;
    time_t seconds = timegm(&tm);
    if (seconds == time_t(-1) && errno != 0)
        return false;
    // A record that carries an offset is read at that offset; universal records have 0.
    r_seconds = double(seconds) - double(record.offset) * 60.0;
    return true;
}

bool ZVDateTimeFromSeconds(double seconds, ZVDateTime &r_record)
{
    // floor, not truncation: before 1970 truncation would round towards zero, a second late.
    double rounded = std::floor(seconds + 0.5);
    // Written as a negated range test so that NaN, which fails every comparison, also lands here
    // and becomes the epoch. It also keeps the cast to int64_t below within range.
    if (!(rounded > -67767976233316800.0 && rounded < 67767976233316800.0))
        rounded = 0;
    time_t whole = time_t(int64_t(rounded));
    struct tm tm;
    // Falls back to 1 January 1970. The day must be set by hand, since a zeroed tm has day 0,
    // which is no date. The function therefore returns true for every input.
    if (gmtime_r(&whole, &tm) == nullptr)
        memset(&tm, 0, sizeof tm), tm.tm_year = 70, tm.tm_mday = 1;
    ZVDateTimeFromTm(r_record, tm, false);
    return true;
}

// The user's locale setting as an ICU name: "de_DE.UTF-8@euro" gives "de_DE".
static std::string SystemLocaleName()
{
    // Listed in order of precedence; an unset or empty variable passes the choice on to the next
    // one.
    const char *names[] = {"LC_ALL", "LC_TIME", "LANG"};
    for (const char *name : names)
    {
        const char *value = getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        std::string text(value);
        size_t cut = text.find_first_of(".@");
        if (cut != std::string::npos)
            text.resize(cut);
        // The plain C locale ends the search instead of moving on: LC_ALL=C with LANG=de_DE gives
        // en_US, not de_DE.
        if (text == "C" || text == "POSIX" || text.empty())
            break;
        return text;
    }
    return "en_US";
}

bool ZVDateTimeGetSystemLocaleName(ZVLocaleRef &r_locale)
{
    ZVStringRef name;
    if (!ZVStringCreateWithCString(SystemLocaleName().c_str(), name))
        return false;
    bool made = ZVLocaleCreateWithName(name, r_locale);
    ZVValueRelease(name);
    return made;
}

// ---- pictures to templates ----

struct PictureRun
{
    unichar_t letter;
    const char *directives[4]; // for runs of 1 to 4; null produces nothing
};

// The run length less one picks the directive, so "MMM" takes index 2, "%b". The "#" forms print
// without a leading zero. A run of three y has no directive and vanishes from the template.
static const PictureRun kDateRuns[] = {
    {'M', {"%#m", "%m", "%b", "%B"}},
    {'d', {"%#d", "%d", "%a", "%A"}},
    {'y', {"%#y", "%y", nullptr, "%Y"}},
};

static const PictureRun kTimeRuns[] = {
    {'H', {"%#H", "%H", nullptr, nullptr}},
    {'h', {"%#I", "%I", nullptr, nullptr}},
    {'m', {"%#M", "%M", nullptr, nullptr}},
    {'s', {"%#S", "%S", nullptr, nullptr}},
};

static void AppendCString(Units &r_units, const char *text)
{
    while (*text != '\0')
        r_units.push_back(unichar_t(*text++));
}

// A literal "%" must stay text in the template, where "%" starts a directive.
static void AppendLiteral(Units &r_units, unichar_t unit)
{
    r_units.push_back(unit);
    if (unit == '%')
        r_units.push_back(unit);
}

// Takes over the caller's reference to picture and releases it whether or not the template can be
// made, so callers must not use or release it afterwards. For example, the date picture "dddd,
// MMMM d, yyyy" becomes "%A, %B %#d, %Y".
static bool ConvertPicture(ZVStringRef picture, const PictureRun *runs, size_t run_count, bool time,
                           ZVStringRef &r_template)
{
    Units units;
    uint32_t length = ZVStringGetLength(picture);
    uint32_t i = 0;
    while (i < length)
    {
        unichar_t unit = ZVStringGetCharAtIndex(picture, i);
        if (unit == '\'')
        {
            // Literal text up to the next quote, or to the end when none follows.
            i += 1;
            while (i < length && ZVStringGetCharAtIndex(picture, i) != '\'')
                AppendLiteral(units, ZVStringGetCharAtIndex(picture, i++));
            // Steps over the closing quote. When there was none, i ends one past length, which
            // still stops the loop.
            i += 1;
            continue;
        }
        uint32_t count = 1;
        while (i + count < length && ZVStringGetCharAtIndex(picture, i + count) == unit)
            count += 1;
        // A run of t of whatever length gives one "%p". In a date picture t has no such role and
        // is copied as text.
        if (time && unit == 't')
        {
            AppendCString(units, "%p");
            i += count;
            continue;
        }
        const PictureRun *run = nullptr;
        for (size_t k = 0; k < run_count; k++)
            if (runs[k].letter == unit)
                run = &runs[k];
        if (run != nullptr)
        {
            // The length test must come first, as it keeps the index inside the four directives. A
            // longer run, or one with a null entry, is consumed without output.
            if (count <= 4 && run->directives[count - 1] != nullptr)
                AppendCString(units, run->directives[count - 1]);
            i += count;
            continue;
        }
        // Separators and letters without a table entry are copied one unit at a time.
        AppendLiteral(units, unit);
        i += 1;
    }
    ZVValueRelease(picture);
    return ZVStringCreateWithChars(units.data(), uint32_t(units.size()), r_template);
}

bool ZVDateTimeConvertDatePicture(ZVStringRef picture, ZVStringRef &r_template)
{
    return ConvertPicture(picture, kDateRuns, sizeof kDateRuns / sizeof kDateRuns[0], false, r_template);
}

bool ZVDateTimeConvertTimePicture(ZVStringRef picture, ZVStringRef &r_template)
{
    return ConvertPicture(picture, kTimeRuns, sizeof kTimeRuns / sizeof kTimeRuns[0], true, r_template);
}

// ---- the system date locale ----

// ICU pattern letters to the Windows picture letters the converter reads: weekdays E to d
// runs of 3 or 4, the designator a to t, stand-alone months L to M, and the year y (full in
// ICU) to yyyy.
static Units PictureFromPattern(const icu::UnicodeString &pattern)
{
    Units picture;
    int32_t length = pattern.length();
    int32_t i = 0;
    while (i < length)
    {
        unichar_t unit = pattern.charAt(i);
        if (unit == '\'')
        {
            // Quoted text is copied with its quotes so that ConvertPicture still sees it as
            // literal. Without them the d in "d 'de' MMMM" would be taken for a day. If no closing
            // quote follows, end equals length and the copy stops at the last unit.
            int32_t end = i + 1;
            while (end < length && pattern.charAt(end) != '\'')
                end++;
            for (int32_t k = i; k <= end && k < length; k++)
                picture.push_back(pattern.charAt(k));
            i = end + 1;
            continue;
        }
        int32_t count = 1;
        while (i + count < length && pattern.charAt(i + count) == unit)
            count++;
        Units run;
        // One or two d mean the day number in a picture, so a weekday needs at least three: "E"
        // gives "ddd" and then "%a", "EEEE" gives "dddd" and then "%A".
        if (unit == 'E' || unit == 'c')
            run.assign(count >= 4 ? 4 : 3, 'd');
        else if (unit == 'a')
            run.assign(2, 't');
        else if (unit == 'L')
            run.assign(count, 'M');
        else if (unit == 'y')
            run.assign(count == 2 ? 2 : 4, 'y');
        else if (unit == 'k' || unit == 'K')
            run.assign(count, unit == 'k' ? 'H' : 'h');
        else
            run.assign(count, unit);
        picture += run;
        i += count;
    }
    return picture;
}

static bool StringFromUnits(const Units &units, ZVStringRef &r_string)
{
    return ZVStringCreateWithChars(units.data(), uint32_t(units.size()), r_string);
}

// Goes from ICU pattern to picture to template: "h:mm a" becomes "h:mm tt", then "%#I:%M %p". The
// style that does not match the time flag is ignored.
static bool PatternTemplate(icu::DateFormat::EStyle date_style, icu::DateFormat::EStyle time_style,
                            const icu::Locale &locale, bool time, ZVStringRef &r_template)
{
    icu::DateFormat *format = time ? icu::DateFormat::createTimeInstance(time_style, locale)
                                   : icu::DateFormat::createDateInstance(date_style, locale);
    icu::UnicodeString pattern;
    // If ICU gives no format, the pattern stays empty and the result is an empty template, not a
    // failure.
    if (format != nullptr)
    {
        static_cast<icu::SimpleDateFormat *>(format)->toPattern(pattern);
        delete format;
    }
    ZVStringRef picture;
    if (!StringFromUnits(PictureFromPattern(pattern), picture))
        return false;
    // The converters release picture, so it is not released here.
    return time ? ZVDateTimeConvertTimePicture(picture, r_template)
                : ZVDateTimeConvertDatePicture(picture, r_template);
}

static bool Prefixed(const char *prefix, ZVStringRef body, ZVStringRef &r_string)
{
    return ZVStringFormat(r_string, "%s%@", prefix, body);
}

// Fills a table with fixed slots: weekdays 0 to 6, short weekdays 7 to 13, months 14 to 25, short
// months 26 to 37, dates 38 to 40, times 41 to 44 and the day halves 45 and 46. The slot numbers
// below must agree with this layout.
static ZVSystemDateLocale *BuildDateLocale()
{
    ZVSystemDateLocale *table = static_cast<ZVSystemDateLocale *>(calloc(1, sizeof(ZVSystemDateLocale)));
    if (table == nullptr)
        return nullptr;
    // Every slot starts with its own reference to the empty string, so later steps can release the
    // old value before replacing it, and a step that fails leaves an empty string and not null.
    for (uint32_t i = 0; i < kZVSystemDateLocaleCount; i++)
        table->strings[i] = ZVValueRetain(ZVEmptyString);

    icu::Locale locale(SystemLocaleName().c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, status);
    if (U_SUCCESS(status))
    {
        struct NameSet { const icu::UnicodeString *names; int32_t count; int32_t first; uint32_t index; uint32_t wanted; };
        // Each getter overwrites count, so it must be copied into its NameSet before the next
        // call. The name arrays belong to symbols and are read while it is still in scope.
        int32_t count;
        // ICU's weekday arrays start with an empty entry, Sunday at 1.
        const icu::UnicodeString *weekdays = symbols.getWeekdays(count);
        NameSet weekday_set = {weekdays, count, 1, 0, 7};
        const icu::UnicodeString *short_weekdays = symbols.getShortWeekdays(count);
        NameSet short_weekday_set = {short_weekdays, count, 1, 7, 7};
        const icu::UnicodeString *months = symbols.getMonths(count);
        NameSet month_set = {months, count, 0, 14, 12};
        const icu::UnicodeString *short_months = symbols.getShortMonths(count);
        NameSet short_month_set = {short_months, count, 0, 26, 12};
        const icu::UnicodeString *designators = symbols.getAmPmStrings(count);
        NameSet designator_set = {designators, count, 0, 45, 2};
        for (const NameSet &set : {weekday_set, short_weekday_set, month_set, short_month_set, designator_set})
            for (uint32_t k = 0; k < set.wanted && set.first + int32_t(k) < set.count; k++)
            {
                ZVStringRef name;
                if (ZVStringCreateWithUnicodeString(set.names[set.first + k], name))
                {
                    ZVValueRelease(table->strings[set.index + k]);
                    table->strings[set.index + k] = name;
                }
            }
    }

    ZVStringRef short_date = nullptr, long_date = nullptr, short_time = nullptr, long_time = nullptr;
    if (PatternTemplate(icu::DateFormat::kShort, icu::DateFormat::kNone, locale, false, short_date) &&
        PatternTemplate(icu::DateFormat::kFull, icu::DateFormat::kNone, locale, false, long_date) &&
        PatternTemplate(icu::DateFormat::kNone, icu::DateFormat::kShort, locale, true, short_time) &&
        PatternTemplate(icu::DateFormat::kNone, icu::DateFormat::kMedium, locale, true, long_time))
    {
        ZVStringRef made;
        if (Prefixed("^", short_date, made))
            ZVValueRelease(table->strings[38]), table->strings[38] = made;
        Units abbreviated;
        // Slot 39 is the long date with short names: "%A, %B %#d, %Y" becomes "%a, %b %#d, %Y".
        for (uint32_t i = 0; i < ZVStringGetLength(long_date); i++)
        {
            unichar_t unit = ZVStringGetCharAtIndex(long_date, i);
            abbreviated.push_back(unit == 'A' ? 'a' : unit == 'B' ? 'b' : unit);
        }
        if (StringFromUnits(abbreviated, made))
            ZVValueRelease(table->strings[39]), table->strings[39] = made;
        ZVValueRelease(table->strings[40]);
        // The slot takes a reference of its own, since the local one is released below.
        table->strings[40] = ZVValueRetain(long_date);
        if (Prefixed("!", short_time, made))
            ZVValueRelease(table->strings[41]), table->strings[41] = made;
        for (uint32_t i = 42; i <= 44; i++)
            if (Prefixed("!", long_time, made))
                ZVValueRelease(table->strings[i]), table->strings[i] = made;
    }
    ZVValueRelease(short_date);
    ZVValueRelease(long_date);
    ZVValueRelease(short_time);
    ZVValueRelease(long_time);
    return table;
}

const ZVSystemDateLocale *ZVDateTimeGetSystemDateLocale()
{
    // Built on the first call and kept for the life of the process, so later changes to the locale
    // variables have no effect. Initialisation of a local static runs once even when threads race.
    // Callers borrow the table, and a null from a failed allocation is kept too.
    static ZVSystemDateLocale *s_table = BuildDateLocale();
    return s_table;
}
