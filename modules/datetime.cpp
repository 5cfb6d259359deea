// Dates: the English and system name tables, formatting with the engine's templates, parsing with
// them (lenient or strict), the forms of the language and the DateTime module's routines.
// Records are universal; local time comes in and goes out through the platform's conversions.
#include "modules/datetime.h"

#include <cmath>
#include <cstring>

#include "foundation/foundation.h"
#include "system/system.h"
#include "script/conversions.h"
#include "script/variable.h"

// The leading "!" never reaches the output: ZVDateFormatWithFormat steps over it, while
// ParseWithFormat takes it as an order to match strictly. A "#" after "%" drops the zero padding
// when formatting and makes no difference when parsing.
const char *const kZVDateInternetFormat = "!%a, %#d %b %Y %H:%M:%S %z";
// The last number is the weekday counted from Sunday as 1, so 29 February 2024 at 13:05:00 gives
// "2024,2,29,13,5,0,5".
const char *const kZVDateItemsFormat = "!%#Y,%#m,%#d,%#H,%#M,%#S,%#w";

// Filled on first use and shared by every caller. The flag below is true only while all the
// strings of the table exist.
static ZVDateNameTable sEnglish;
static bool sEnglishMade = false;

bool ZVDateNamesInitialise()
{
    if (sEnglishMade)
        return true;
    for (uint32_t i = 0; i < kZVDateNameCount; i++)
        if (!ZVStringCreateWithCString(kZVEnglishDateNames[i], sEnglish.strings[i]))
        {
            // Releases only the strings made before the failing one: a failure at 2 releases 1 and
            // then 0. The flag stays false, so a later call starts again and ZVDateNamesRelease
            // leaves the table alone.
            while (i-- > 0)
                ZVValueRelease(sEnglish.strings[i]);
            return false;
        }
    sEnglishMade = true;
    return true;
}

// Pointers handed out by ZVDateNameTableEnglish still point at the table afterwards, but its
// strings are null until the names are made again.
void ZVDateNamesRelease()
{
    if (!sEnglishMade)
        return;
    for (ZVStringRef &s : sEnglish.strings)
    {
        ZVValueRelease(s);
        s = nullptr;
    }
    sEnglishMade = false;
}

// Makes the names on demand, so no caller has to initialise them first. Null comes back only when
// a string could not be created.
const ZVDateNameTable *ZVDateNameTableEnglish()
{
    if (!ZVDateNamesInitialise())
        return nullptr;
    return &sEnglish;
}

const ZVDateNameTable *ZVDateNameTableSystem()
{
    // The cast at the end reads the system's record as a name table. Equal size is checked here;
    // the entries must also stand in the same order, since they are picked by index.
    static_assert(sizeof(ZVDateNameTable) == sizeof(ZVSystemDateLocale), "the two tables share their layout");
    const ZVSystemDateLocale *system = ZVDateTimeGetSystemDateLocale();
    if (system == nullptr)
        return ZVDateNameTableEnglish();
    // One absent entry rejects the whole system table, because the formatting and parsing code
    // uses entries without testing them for null.
    for (ZVStringRef s : system->strings)
        if (s == nullptr)
            return ZVDateNameTableEnglish();
    return reinterpret_cast<const ZVDateNameTable *>(system);
}

// A form above 2000 asks for the system's names and one from 1001 to 2000 for the English ones. A
// plain form leaves the choice to the context's setting.
static bool FormIsSystem(const ZVExecContext &ctxt, int32_t form)
{
    if (form > 2000)
        return true;
    if (form > 1000)
        return false;
    return ctxt.use_system_date == 1;
}

// Strips the table choice that FormIsSystem reads: 2005, 1005 and 5 all give 5.
static int32_t FormBase(int32_t form)
{
    if (form > 2000)
        return form - 2000;
    if (form > 1000)
        return form - 1000;
    return form;
}

// The result can be null when neither table can be had, so callers test it before use.
const ZVDateNameTable *ZVDateNameTableForForm(const ZVExecContext &ctxt, int32_t form)
{
    return FormIsSystem(ctxt, form) ? ZVDateNameTableSystem() : ZVDateNameTableEnglish();
}

// ---- Calendar ----------------------------------------------------------------------------------

static const int32_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// 2024 and 2000 are leap years, 1900 is not. A zero remainder has no sign, so the rule also works
// for negative years.
bool ZVDateIsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t ZVDateDaysInMonth(int32_t year, int32_t month)
{
    // Keeps a bad month from indexing outside the table. ZVDateIsValid tests the month first and
    // so never depends on this 31.
    if (month < 1 || month > 12)
        return 31;
    return month == 2 && ZVDateIsLeapYear(year) ? 29 : kMonthLengths[month - 1];
}

// The result runs from 0 for Sunday to 6 for Saturday. For 1970-01-01, y is 1969, era 4, yoe 369,
// doy 306 and doe 135080, so days is 0 and the result 4, Thursday.
int32_t ZVDateWeekday(const ZVDateRecord &record)
{
    // Days since 1970-01-01 (a Thursday) by the civil-from-days inverse.
    int64_t y = int64_t(record.year) - (record.month <= 2 ? 1 : 0);
    int64_t m = record.month < 1 || record.month > 12 ? 1 : record.month;
    // Subtracting 399 turns the truncating division into a floor for negative years: -1 gives era
    // -1 and yoe 399, so yoe stays within 0 to 399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Months are counted from March, which puts the leap day at the end of the counted year. March
    // adds 0 days, April 155 / 5 = 31 and January 1532 / 5 = 306.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + int64_t(record.day) - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t days = era * 146097 + doe - 719468;
    // The second remainder handles days before 1970, where the first can be negative: days of -5
    // gives -1, then 6, a Saturday.
    return int32_t(((days + 4) % 7 + 7) % 7);
}

// Floor division and remainder.
static void Carry(int64_t &x_value, int64_t &x_upper, int64_t base)
{
    // C++ division truncates toward zero, so a negative remainder is moved up by one base. For -1
    // second in base 60, q is 0 and r is -1, which become -1 minute and 59 seconds.
    int64_t q = x_value / base, r = x_value % base;
    if (r < 0)
        r += base, q -= 1;
    x_value = r;
    x_upper += q;
}

// Brings out-of-range fields into range by carrying, from the seconds up, since each step may
// change the next larger unit. The offset is left as it is.
void ZVDateNormalise(ZVDateRecord &x_record)
{
    // The wider type lets fields near the limits of int32_t take a carry without overflowing.
    int64_t second = x_record.second, minute = x_record.minute, hour = x_record.hour, day = x_record.day;
    int64_t month = x_record.month, year = x_record.year;
    Carry(second, minute, 60);
    Carry(minute, hour, 60);
    Carry(hour, day, 24);
    // The carry works on values from 0, so the month is shifted for it. Month 14 of 2023 becomes
    // 13, then 1 with a year carried, which is month 2 of 2024. The day loops below need the month
    // in 1 to 12.
    month -= 1;
    Carry(month, year, 12);
    month += 1;
    // Days are carried month by month; bound the walk by whole 400-year cycles first.
    const int64_t kCycleDays = 146097;
    if (day > kCycleDays || day < -kCycleDays)
    {
        // The calendar repeats after 400 years, so whole cycles can move from days to years
        // without changing the date. Day 146098 becomes day 1, 400 years later.
        int64_t cycles = day / kCycleDays;
        day -= cycles * kCycleDays;
        year += cycles * 400;
    }
    while (day < 1)
    {
        // The month steps back before its length is added, because day 0 is the last day of the
        // month before. Day 0 of March 2024 becomes 29 February.
        if (--month < 1)
            month = 12, year--;
        day += ZVDateDaysInMonth(int32_t(year), int32_t(month));
    }
    while (day > ZVDateDaysInMonth(int32_t(year), int32_t(month)))
    {
        day -= ZVDateDaysInMonth(int32_t(year), int32_t(month));
        if (++month > 12)
            month = 1, year++;
    }
    x_record.second = int32_t(second), x_record.minute = int32_t(minute), x_record.hour = int32_t(hour);
    x_record.day = int32_t(day), x_record.month = int32_t(month);
    // The year takes the last carry and has no larger unit to pass it to, so it is held at the
    // limits of int32_t.
    x_record.year = int32_t(year < INT32_MIN ? INT32_MIN : year > INT32_MAX ? INT32_MAX : year);
}

// Tests a record without changing it, so 31 April is refused here where ZVDateNormalise would make
// it 1 May. A second of 60 is refused too, and the offset is not looked at.
bool ZVDateIsValid(const ZVDateRecord &record)
{
    return record.month >= 1 && record.month <= 12 && record.day >= 1 &&
           record.day <= ZVDateDaysInMonth(record.year, record.month) && record.hour >= 0 && record.hour < 24 &&
           record.minute >= 0 && record.minute < 60 && record.second >= 0 && record.second < 60;
}

// ---- Formatting ----------------------------------------------------------------------------------

bool ZVDateFormatWithFormat(const ZVDateNameTable &names, const ZVDateRecord &record, const char *format,
                            ZVStringRef &r_text)
{
    // The text is built in a mutable string owned by this function. It is released on failure, and
    // r_text is written only by the final copy.
    ZVStringRef out;
    if (!ZVStringCreateMutable(0, out))
        return false;
    bool ok = true;
    const char *p = format;
    // The two prefixes steer ParseWithFormat and are not text to print.
    if (*p == '!' || *p == '^')
        p++;
    // Worked out from the date, as the record carries no weekday of its own. This way the printed
    // name agrees with the day.
    int32_t weekday = ZVDateWeekday(record);
    for (; ok && *p != '\0'; p++)
    {
        if (*p != '%')
        {
            ok = ZVStringAppendNativeChar(out, char_t(*p));
            continue;
        }
        p++;
        bool pad = true;
        if (*p == '#')
            pad = false, p++;
        // A "%" at the very end of the format prints nothing. Leaving here also keeps the loop's
        // increment from stepping past the terminator.
        if (*p == '\0')
            break;
        int32_t number;
        // Cases that append their own text clear this, so the shared append after the switch runs
        // only where number was set.
        bool is_number = true;
        const char *width = pad ? "%02d" : "%d";
        switch (*p)
        {
        case 'A': ok = ZVStringAppend(out, names.strings[kZVDateNameWeekdays + weekday]); is_number = false; break;
        case 'a': ok = ZVStringAppend(out, names.strings[kZVDateNameAbbreviatedWeekdays + weekday]); is_number = false; break;
        case 'B': ok = ZVStringAppend(out, names.strings[kZVDateNameMonths + (record.month - 1) % 12]); is_number = false; break;
        case 'b': ok = ZVStringAppend(out, names.strings[kZVDateNameAbbreviatedMonths + (record.month - 1) % 12]); is_number = false; break;
        case 'd': number = record.day; break;
        case 'm': number = record.month; break;
        case 'Y': number = record.year; width = pad ? "%04d" : "%d"; break;
        case 'y': number = record.year % 100; break;
        case 'H': number = record.hour; break;
        // Twelve-hour clock from 1 to 12: hours 0 and 12 both print 12, and 13 prints 1. The next
        // case counts 0 to 11 instead.
        case 'I': number = record.hour % 12 == 0 ? 12 : record.hour % 12; break;
        case 'J': number = record.hour % 12; break;
        case 'M': number = record.minute; break;
        case 'S': number = record.second; break;
        // ZVDateWeekday counts from 0, the printed number from 1.
        case 'w': number = weekday + 1; break;
        case 'p':
            ok = ZVStringAppend(out, names.strings[record.hour >= 12 ? kZVDateNameAfternoon : kZVDateNameMorning]);
            is_number = false;
            break;
        case 'z':
        {
            // The offset is held in minutes and printed as signed hours and minutes. For -330, 330
            // / 60 * 100 + 330 % 60 is 530, printed as "-0530". The width of five includes the
            // sign.
            int32_t offset = record.offset;
            int32_t hhmm = (offset < 0 ? -1 : 1) * ((offset < 0 ? -offset : offset) / 60 * 100 + (offset < 0 ? -offset : offset) % 60);
            ok = ZVStringAppendFormat(out, "%+05d", hhmm);
            is_number = false;
            break;
        }
        case '%': ok = ZVStringAppendNativeChar(out, '%'); is_number = false; break;
        // An unknown letter is dropped with its "%" and is no error.
        default: is_number = false; break;
        }
        if (ok && is_number)
            ok = ZVStringAppendFormat(out, width, number);
    }
    if (!ok)
    {
        ZVValueRelease(out);
        return false;
    }
    return ZVStringCopyAndRelease(out, r_text);
}

// Null means that the form has no fixed format, and FormatLocal then takes the template from the
// name table.
const char *ZVDateFormatForForm(int32_t form, const ZVDateNameTable &names)
{
    (void)names;
    switch (FormBase(form))
    {
    case kZVDateFormInternet:
    case kZVDateFormInternetDate: return kZVDateInternetFormat;
    case kZVDateFormDateItems: return kZVDateItemsFormat;
    case kZVDateFormTime:
    case kZVDateFormShortTime:
    case kZVDateFormAbbreviatedTime: return nullptr; // the caller reads the table
    default: return nullptr;
    }
}

// The table's template for a form; none for seconds.
static ZVStringRef TemplateForForm(int32_t form, const ZVDateNameTable &names)
{
    switch (FormBase(form))
    {
    case kZVDateFormTime:
    case kZVDateFormShortTime:
    case kZVDateFormAbbreviatedTime:
        // The setting is read at each call, so a change to it shows in the next time that is
        // formatted.
        return names.strings[ZVTwelveHourTime ? kZVDateNameShortTime12 : kZVDateNameShortTime24];
    case kZVDateFormLongTime:
        return names.strings[ZVTwelveHourTime ? kZVDateNameLongTime12 : kZVDateNameLongTime24];
    case kZVDateFormAbbreviated:
    case kZVDateFormAbbreviatedDate: return names.strings[kZVDateNameAbbreviatedDate];
    case kZVDateFormLong:
    case kZVDateFormLongDate: return names.strings[kZVDateNameLongDate];
    // Any form without a case of its own gets the short date.
    default: return names.strings[kZVDateNameShortDate];
    }
}

// Formats a local record in one form.
static bool FormatLocal(ZVExecContext &ctxt, const ZVDateRecord &local, int32_t form, ZVStringRef out)
{
    int32_t base = FormBase(form);
    const ZVDateNameTable *names = ZVDateNameTableForForm(ctxt, form);
    // The internet form has English names whatever table the form or the context asks for.
    if (base == kZVDateFormInternet || base == kZVDateFormInternetDate)
        names = ZVDateNameTableEnglish();
    if (names == nullptr)
        return false;
    ZVStringRef text;
    bool made;
    // A fixed format wins over the table's template, which may differ from one system to another.
    const char *fixed = ZVDateFormatForForm(form, *names);
    if (fixed != nullptr)
        made = ZVDateFormatWithFormat(*names, local, fixed, text);
    else
    {
        const char *format = ZVStringGetNativeCString(TemplateForForm(form, *names));
        made = format != nullptr && ZVDateFormatWithFormat(*names, local, format, text);
    }
    if (!made)
        return false;
    bool ok = ZVStringAppend(out, text);
    ZVValueRelease(text);
    return ok;
}

bool ZVDateFormatRecord(ZVExecContext &ctxt, const ZVDateRecord &record, int32_t form, int32_t second_form,
                        ZVStringRef &r_text)
{
    int32_t base = FormBase(form);
    // Seconds count universal time, so they are taken from the record before any local conversion.
    // A second form is ignored here.
    if (base == kZVDateFormSeconds)
    {
        double seconds;
        if (!ZVDateTimeToSeconds(record, seconds))
            return false;
        return ZVStringFormat(r_text, "%lld", (long long)seconds);
    }
    // Only the copy becomes local. The record given must stay universal, because a second form of
    // seconds is computed from it below.
    ZVDateRecord local = record;
    if (!ZVDateTimeUTCToLocal(local))
        return false;
    ZVStringRef out;
    if (!ZVStringCreateMutable(0, out))
        return false;
    bool ok = FormatLocal(ctxt, local, form, out);
    // The internet and date items forms already hold both date and time, so a second form adds
    // nothing to them.
    if (ok && second_form != 0 && base != kZVDateFormInternet && base != kZVDateFormInternetDate &&
        base != kZVDateFormDateItems)
    {
        if (FormBase(second_form) == kZVDateFormSeconds)
        {
            double seconds;
            ok = ZVDateTimeToSeconds(record, seconds) && ZVStringAppendFormat(out, " %lld", (long long)seconds);
        }
        else
            ok = ZVStringAppendNativeChar(out, ' ') && FormatLocal(ctxt, local, second_form, out);
    }
    if (!ok)
    {
        ZVValueRelease(out);
        return false;
    }
    return ZVStringCopyAndRelease(out, r_text);
}

// ---- Parsing -------------------------------------------------------------------------------------

// The parts of a record a parse has found.
struct ParsedDate
{
    // A field counts only when its flag is set; until then it holds its starting zero. FinishLocal
    // fills in the unset ones.
    ZVDateRecord record;
    bool year, month, day, hour, minute, second, zone;
};

// Narrower than IsWhite on purpose of matching: a conversion skips spaces before it but stops at a
// tab or line end, while white space in a format matches all four characters.
static bool IsBlank(unichar_t c) { return c == ' '; }
static bool IsWhite(unichar_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An optionally signed decimal integer at the position; r_digits counts its digits.
static bool ReadInteger(ZVStringRef text, uint32_t &x_pos, int32_t &r_value, uint32_t &r_digits)
{
    // Works on a copy of the position, so on failure x_pos stays where it was. A sign without a
    // digit after it is a failure.
    uint32_t length = ZVStringGetLength(text), p = x_pos;
    bool negative = false;
    if (p < length && (ZVStringGetCharAtIndex(text, p) == '-' || ZVStringGetCharAtIndex(text, p) == '+'))
        negative = ZVStringGetCharAtIndex(text, p++) == '-';
    int64_t value = 0;
    uint32_t digits = 0;
    while (p < length)
    {
        unichar_t c = ZVStringGetCharAtIndex(text, p);
        if (c < '0' || c > '9')
            break;
        // Further digits are still consumed and counted but no longer added, so a long run of
        // digits cannot overflow the 64-bit value.
        if (value < 100000000000LL)
            value = value * 10 + (c - '0');
        p++, digits++;
    }
    if (digits == 0)
        return false;
    // Clamped before the sign is applied, so the lowest result is -2147483647 and callers can
    // negate it without overflow.
    if (value > INT32_MAX)
        value = INT32_MAX;
    r_value = int32_t(negative ? -value : value);
    r_digits = digits;
    x_pos = p;
    return true;
}

// The longest of the names (first, first + count) that begins the text at the position.
static bool ReadName(ZVStringRef text, uint32_t &x_pos, const ZVDateNameTable &names, uint32_t first, uint32_t count,
                     int32_t &r_index)
{
    // Taking the longest match matters when one name begins another: with "ab" and "abc" in the
    // list, the text "abcd" gives "abc". Letter case is ignored.
    uint32_t length = ZVStringGetLength(text), best = 0;
    bool found = false;
    for (uint32_t i = 0; i < count; i++)
    {
        ZVStringRef name = names.strings[first + i];
        uint32_t n = ZVStringGetLength(name);
        // An empty name would match anywhere and is passed over. The subtraction needs x_pos to be
        // at most the length, which the callers keep. Of names with equal length the first match
        // stays.
        if (n == 0 || n > length - x_pos || n <= best)
            continue;
        if (ZVStringSubstringIsEqualTo(text, x_pos, n, name, kZVStringOptionCompareCaseless))
        {
            best = n;
            r_index = int32_t(i);
            found = true;
        }
    }
    if (found)
        x_pos += best;
    return found;
}

// Whether the format has exactly one conversion at or after p.
static bool IsLastConversion(const char *p)
{
    uint32_t conversions = 0;
    for (; *p != '\0'; p++)
        if (*p == '%')
        {
            // The "#" and the letter are stepped over with their "%", so "%#d" counts once and the
            // second sign of "%%" is not taken for a new conversion.
            conversions++;
            if (p[1] == '#')
                p++;
            if (p[1] != '\0')
                p++;
        }
    return conversions == 1;
}

// Matches the text from x_pos against one format and stores what it reads in x_date. Success does
// not mean that the whole text was used: a lenient match may end early, so callers compare the
// position with the length themselves.
static bool ParseWithFormat(ZVExecContext &ctxt, const ZVDateNameTable &names, const char *format, ZVStringRef text,
                            uint32_t &x_pos, bool lenient, ParsedDate &x_date)
{
    const char *p = format;
    bool caret = false;
    // The "!" overrides a caller that asked for leniency. The "^" keeps the caller's choice but
    // limits which mismatches are forgiven.
    if (*p == '!')
        lenient = false, p++;
    else if (*p == '^')
        caret = lenient, p++;
    // Position and parts are worked on as copies and handed back only at the end, so a failed
    // format leaves the caller free to try another from the same place.
    uint32_t length = ZVStringGetLength(text), pos = x_pos;
    ParsedDate date = x_date;
    while (*p != '\0')
    {
        if (*p == '%')
        {
            const char *conversion = p;
            p++;
            if (*p == '#')
                p++;
            char letter = *p;
            if (letter == '\0')
                break;
            p++;
            // Spaces before a conversion are skipped even in a strict format, so padded numbers
            // are read as well.
            while (pos < length && IsBlank(ZVStringGetCharAtIndex(text, pos)))
                pos++;
            int32_t value = 0, index;
            uint32_t digits;
            bool read = true;
            switch (letter)
            {
            case 'A':
            case 'a':
            {
                uint32_t own = letter == 'A' ? kZVDateNameWeekdays : kZVDateNameAbbreviatedWeekdays;
                uint32_t other = letter == 'A' ? kZVDateNameAbbreviatedWeekdays : kZVDateNameWeekdays;
                // The format's own kind of name is tried first; a lenient match then accepts the
                // other kind. The weekday found is not stored or compared with the date.
                read = ReadName(text, pos, names, own, 7, index) || (lenient && ReadName(text, pos, names, other, 7, index));
                if (!read && lenient)
                    read = true; // the weekday is left open
                break;
            }
            case 'B':
            case 'b':
            {
                uint32_t own = letter == 'B' ? kZVDateNameMonths : kZVDateNameAbbreviatedMonths;
                uint32_t other = letter == 'B' ? kZVDateNameAbbreviatedMonths : kZVDateNameMonths;
                read = ReadName(text, pos, names, own, 12, index) || (lenient && ReadName(text, pos, names, other, 12, index));
                // The name index counts from 0, the record's month from 1.
                if (read)
                    date.record.month = index + 1, date.month = true;
                break;
            }
            case 'd': case 'm': case 'H': case 'J': case 'M': case 'S': case 'w': case 'z': case 'I':
                // Only the syntax is checked here. A month of 13 is stored and refused later by
                // ZVDateIsValid, and the number read for "w" is dropped.
                read = ReadInteger(text, pos, value, digits);
                if (!read)
                    break;
                switch (letter)
                {
                case 'd': date.record.day = value, date.day = true; break;
                case 'm': date.record.month = value, date.month = true; break;
                case 'H': case 'J': date.record.hour = value, date.hour = true; break;
                // Twelve becomes 0 so that the "p" conversion can simply add 12: 12 in the
                // afternoon gives 0 + 12 = 12, 1 gives 13, and 12 in the morning stays 0.
                case 'I': date.record.hour = value == 12 ? 0 : value, date.hour = true; break;
                case 'M': date.record.minute = value, date.minute = true; break;
                case 'S': date.record.second = value, date.second = true; break;
                case 'z':
                {
                    // The reverse of the "z" case in formatting: -0530 is read as -530, whose
                    // magnitude gives 5 * 60 + 30 = 330, stored as -330 minutes.
                    int32_t magnitude = value < 0 ? -value : value;
                    int32_t minutes = magnitude / 100 * 60 + magnitude % 100;
                    date.record.offset = value < 0 ? -minutes : minutes, date.zone = true;
                    break;
                }
                default: break;
                }
                break;
            case 'Y':
            case 'y':
            {
                uint32_t before = pos;
                read = ReadInteger(text, pos, value, digits);
                if (read)
                {
                    // A signed year is meant as written, so its sign is looked up at the place
                    // where the number began.
                    bool had_sign = ZVStringGetCharAtIndex(text, before) == '-' || ZVStringGetCharAtIndex(text, before) == '+';
                    // Only one or two unsigned digits get a century. With a cutoff of 35, "24"
                    // becomes 2024 and "70" becomes 1970, while "0024" stays the year 24.
                    if (value >= 0 && value < 100 && digits <= 2 && !had_sign)
                        value += value < int32_t(ctxt.century_cutoff) ? 2000 : 1900;
                    date.record.year = value, date.year = true;
                }
                else if (lenient)
                    read = true; // the year is left open
                break;
            }
            case 'p':
            {
                ZVStringRef pm = names.strings[kZVDateNameAfternoon], am = names.strings[kZVDateNameMorning];
                // An empty name never matches, so a table without these names makes the conversion
                // fail. Lenient formats have no exception for it.
                uint32_t n = ZVStringGetLength(pm);
                if (n != 0 && n <= length - pos && ZVStringSubstringIsEqualTo(text, pos, n, pm, kZVStringOptionCompareCaseless))
                {
                    pos += n;
                    // This adds to an hour already read, so a format must place "p" after its
                    // hour; a later hour conversion would overwrite the sum.
                    date.record.hour += 12;
                }
                else
                {
                    n = ZVStringGetLength(am);
                    read = n != 0 && n <= length - pos &&
                           ZVStringSubstringIsEqualTo(text, pos, n, am, kZVStringOptionCompareCaseless);
                    if (read)
                        pos += n;
                }
                break;
            }
            default:
                break;
            }
            if (!read)
            {
                (void)conversion;
                return false;
            }
            continue;
        }
        if (IsWhite(char16_t(*p)))
        {
            // A run of white space in the format matches any run in the text, including none, so
            // "10:30PM" fits a format with a space before the "p" conversion.
            while (*p != '\0' && IsWhite(char16_t(*p)))
                p++;
            while (pos < length && IsWhite(ZVStringGetCharAtIndex(text, pos)))
                pos++;
            continue;
        }
        // The cast through uint8_t keeps format bytes above 127 from turning into negative values
        // before the comparison.
        if (pos < length && ZVStringGetCharAtIndex(text, pos) == unichar_t(uint8_t(*p)))
        {
            pos++, p++;
            continue;
        }
        // A mismatch: a lenient format passes over to its next conversion; with "^" only the
        // last conversion may follow one.
        if (!lenient)
            return false;
        // The rest of the literal text in the format is given up, while the text position stays.
        // With "%d/%m" and "5 6", the "/" meets a space, so matching goes on at "%m", which skips
        // the space and reads 6.
        const char *next = strchr(p, '%');
        // With no conversion left the match ends as a success, and the unread text is left to the
        // caller.
        if (next == nullptr)
            break;
        if (caret && !IsLastConversion(next))
            return false;
        p = next;
    }
    x_date = date;
    x_pos = pos;
    return true;
}

// Accepts a date without a year and a time without seconds, but no half pairs: day and month come
// together, as do hour and minute. A year needs a month, and seconds need minutes.
static bool PartsConsistent(const ParsedDate &d)
{
    if (d.year && !d.month)
        return false;
    if (d.month != d.day)
        return false;
    if (d.second && !d.minute)
        return false;
    if (d.hour != d.minute)
        return false;
    return true;
}

static void SkipBlanks(ZVStringRef text, uint32_t &x_pos)
{
    uint32_t length = ZVStringGetLength(text);
    while (x_pos < length && IsWhite(ZVStringGetCharAtIndex(text, x_pos)))
        x_pos++;
}

// Completes a local parse from today and converts it to universal time.
static bool FinishLocal(ParsedDate &date, ZVDateRecord &r_record)
{
    if (!PartsConsistent(date))
        return false;
    // The parts read are local, so the gaps are filled from the local date and not the universal
    // one.
    ZVDateRecord today;
    ZVDateTimeGetLocalNow(today);
    if (!date.year)
        date.record.year = today.year;
    if (!date.month)
        date.record.month = today.month;
    if (!date.day)
        date.record.day = today.day;
    // Without an hour there is no minute either, as PartsConsistent has made sure, so a date alone
    // means midnight.
    if (!date.hour)
        date.record.hour = date.record.minute = 0;
    if (!date.second)
        date.record.second = 0;
    // Checked after the gaps are filled, because the answer can depend on them: 29 February
    // without a year is accepted only when this year is a leap year.
    if (!ZVDateIsValid(date.record))
        return false;
    date.record.offset = 0;
    if (!ZVDateTimeLocalToUTC(date.record))
        return false;
    r_record = date.record;
    return true;
}

static bool ParseTimeFormats(ZVExecContext &ctxt, const ZVDateNameTable &names, ZVStringRef text, uint32_t &x_pos,
                             ParsedDate &x_date)
{
    // English formats are tried before those of the chosen table. The first format that reads an
    // hour wins, so the order below is a preference: twelve-hour before 24-hour, and long before
    // short.
    const ZVDateNameTable *tables[2] = {ZVDateNameTableEnglish(), &names};
    static const uint32_t kOrder[4] = {kZVDateNameLongTime12, kZVDateNameShortTime12, kZVDateNameLongTime24,
                                       kZVDateNameShortTime24};
    for (const ZVDateNameTable *table : tables)
    {
        if (table == nullptr)
            continue;
        for (uint32_t index : kOrder)
        {
            const char *format = ZVStringGetNativeCString(table->strings[index]);
            // Each attempt starts from fresh copies, so nothing read by a rejected format leaks
            // into the next one.
            uint32_t pos = x_pos;
            ParsedDate date = x_date;
            if (format != nullptr && ParseWithFormat(ctxt, *table, format, text, pos, true, date) && date.hour)
            {
                x_pos = pos, x_date = date;
                return true;
            }
        }
        // When the chosen table is the English one, both entries are the same and a second pass
        // would only repeat the first.
        if (table == &names)
            break;
    }
    return false;
}

static bool ParseForm(ZVExecContext &ctxt, int32_t form, ZVStringRef text, uint32_t &x_pos, ParsedDate &x_date)
{
    const ZVDateNameTable *names = ZVDateNameTableForForm(ctxt, form);
    if (names == nullptr)
        return false;
    // This moves x_pos even when the parse then fails, so a caller that wants to try another form
    // passes a copy.
    SkipBlanks(text, x_pos);
    int32_t base = FormBase(form);
    // Depends on the time forms having consecutive values. Any of them accepts all four time
    // formats, whichever one was asked for.
    if (base >= kZVDateFormTime && base <= kZVDateFormLongTime)
        return ParseTimeFormats(ctxt, *names, text, x_pos, x_date);
    const char *format = ZVStringGetNativeCString(TemplateForForm(form, *names));
    return format != nullptr && ParseWithFormat(ctxt, *names, format, text, x_pos, true, x_date);
}

// Reads local time and turns it into a universal record. All seven numbers and the six commas
// between them must be there.
static bool ParseDateItems(ZVExecContext &ctxt, ZVStringRef text, ZVDateRecord &r_record)
{
    ParsedDate date = {};
    uint32_t pos = 0;
    const ZVDateNameTable *names = ZVDateNameTableEnglish();
    if (names == nullptr || ZVStringGetLength(text) == 0)
        return false;
    // Seven integers separated by commas; the weekday is read and not used.
    int32_t items[7];
    uint32_t length = ZVStringGetLength(text);
    for (int i = 0; i < 7; i++)
    {
        while (pos < length && IsBlank(ZVStringGetCharAtIndex(text, pos)))
            pos++;
        uint32_t digits;
        if (!ReadInteger(text, pos, items[i], digits))
            return false;
        if (i < 6)
        {
            if (pos >= length || ZVStringGetCharAtIndex(text, pos) != ',')
                return false;
            pos++;
        }
    }
    date.record = ZVDateRecord{items[0], items[1], items[2], items[3], items[4], items[5], 0};
    // Items out of range are carried and not refused, which allows date arithmetic: 2024,1,32
    // becomes 1 February 2024. It has to happen before the conversion to universal time.
    ZVDateNormalise(date.record);
    if (!ZVDateTimeLocalToUTC(date.record))
        return false;
    r_record = date.record;
    return true;
}

static bool ParseInternet(ZVExecContext &ctxt, ZVStringRef text, ZVDateRecord &r_record)
{
    const ZVDateNameTable *names = ZVDateNameTableEnglish();
    ParsedDate date = {};
    uint32_t pos = 0;
    SkipBlanks(text, pos);
    if (names == nullptr || !ParseWithFormat(ctxt, *names, kZVDateInternetFormat, text, pos, false, date))
        return false;
    // Tested before the offset is taken away, since the minutes may lie far outside 0 to 59 after
    // that.
    if (!ZVDateIsValid(date.record))
        return false;
    // Local time less its offset is universal time: 13:00 with +0200 gives a minute of -120, which
    // the normalising below turns into 11:00. The date moves as well when midnight is crossed.
    date.record.minute -= date.record.offset;
    date.record.offset = 0;
    ZVDateNormalise(date.record);
    r_record = date.record;
    return true;
}

// Reads a value in the given form, or in any form it can recognise when the form is none, into a
// universal record. The caller must use r_record only when the result is true.
bool ZVDateParse(ZVExecContext &ctxt, ZVValueRef value, int32_t form, int32_t second_form, ZVDateRecord &r_record)
{
    ZVStringRef text;
    // The converted text belongs to this function and is released at the single exit, so the
    // branches below set ok and do not return.
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return false;
    bool ok = false;
    int32_t base = FormBase(form);
    double seconds;
    bool converted = false;
    if (ZVStringGetLength(text) == 0)
        ok = false;
    else if (base == kZVDateFormSeconds)
    {
        // With the form given as seconds any finite number may be tried, including a negative one.
        // The range in the branch for no form does not apply here.
        ZVExecContextTryConvertToDouble(ctxt, text, converted, seconds);
        ok = converted && std::isfinite(seconds) && ZVDateTimeFromSeconds(seconds, r_record);
    }
    else if (base == kZVDateFormDateItems)
        ok = ParseDateItems(ctxt, text, r_record);
    else if (base == kZVDateFormInternetDate || base == kZVDateFormInternet)
        ok = ParseInternet(ctxt, text, r_record);
    else if (base != kZVDateFormNone)
    {
        ParsedDate date = {};
        uint32_t pos = 0;
        ok = ParseForm(ctxt, form, text, pos, date);
        // The second form goes on where the first one stopped and adds to the same parts, so a
        // date and a time end up in one record.
        if (ok && second_form != 0)
            ok = ParseForm(ctxt, second_form, text, pos, date);
        SkipBlanks(text, pos);
        // Lenient formats can stop early, so this is the test that refuses text left over after
        // the date.
        ok = ok && pos == ZVStringGetLength(text) && FinishLocal(date, r_record);
    }
    else
    {
        // A number is settled here: one outside the range below is no date, and the other forms
        // are not tried for it.
        ZVExecContextTryConvertToDouble(ctxt, text, converted, seconds);
        if (converted)
            ok = seconds >= 0 && seconds <= 32535244799.0 && ZVDateTimeFromSeconds(seconds, r_record);
        else if (ParseDateItems(ctxt, text, r_record) || ParseInternet(ctxt, text, r_record))
            ok = true;
        else
        {
            // A date and a time in either order, each kind at most once.
            ParsedDate date = {};
            uint32_t pos = 0, length = ZVStringGetLength(text);
            bool had_date = false, had_time = false;
            static const int32_t kDateForms[3] = {kZVDateFormLongDate, kZVDateFormAbbreviatedDate,
                                                  kZVDateFormShortDate};
            // Each pass must read a date or a time, and each of them only once, so the loop ends
            // after two successful passes at the latest. Trying both kinds at each position is
            // what allows either order.
            for (;;)
            {
                SkipBlanks(text, pos);
                if (pos >= length)
                    break;
                bool progressed = false;
                if (!had_date)
                    for (int32_t f : kDateForms)
                    {
                        // Every form is tried on copies. A lenient match can succeed with little
                        // or nothing read, so it counts only if it moved forward and found a
                        // month.
                        uint32_t p = pos;
                        ParsedDate d = date;
                        if (ParseForm(ctxt, f + (form >= 2000 ? 2000 : form >= 1000 ? 1000 : 0), text, p, d) &&
                            p > pos && d.month)
                        {
                            pos = p, date = d, had_date = progressed = true;
                            break;
                        }
                    }
                if (!progressed && !had_time)
                {
                    uint32_t p = pos;
                    ParsedDate d = date;
                    if (ParseForm(ctxt, kZVDateFormLongTime, text, p, d) && p > pos)
                        pos = p, date = d, had_time = progressed = true;
                }
                if (!progressed)
                    break;
            }
            SkipBlanks(text, pos);
            // Leftover text fails the whole value, even when a good date came before it.
            ok = (had_date || had_time) && pos == length && FinishLocal(date, r_record);
        }
    }
    ZVValueRelease(text);
    return ok;
}

// Goes through a universal record, so any form that can be read can be written in any other. If
// the reading fails, nothing is formatted.
bool ZVDateConvert(ZVExecContext &ctxt, ZVValueRef value, int32_t from_form, int32_t from_second_form,
                   int32_t to_form, int32_t to_second_form, ZVStringRef &r_text)
{
    ZVDateRecord record;
    return ZVDateParse(ctxt, value, from_form, from_second_form, record) &&
           ZVDateFormatRecord(ctxt, record, to_form, to_second_form, r_text);
}

// Accepts whatever ZVDateParse recognises without a given form, plain numbers of seconds included.
bool ZVDateToSeconds(ZVExecContext &ctxt, ZVValueRef value, double &r_seconds)
{
    ZVDateRecord record;
    return ZVDateParse(ctxt, value, kZVDateFormNone, 0, record) && ZVDateTimeToSeconds(record, r_seconds);
}

// ---- DateTime module ---------------------------------------------------------------------------

static void SetError(ZVExecContext &ctxt) { ZVExecContextSetStatus(ctxt, kZVExecStatusError); }

static bool NowRecord(ZVDateRecord &r_record)
{
    // Rounded down to a whole second, as the record has no field for fractions.
    return ZVDateTimeFromSeconds(std::floor(ZVSystemGetCurrentTime()), r_record);
}

static void FormatNow(ZVExecContext &ctxt, int32_t form, ZVStringRef &r_result)
{
    ZVDateRecord now;
    if (!NowRecord(now) || !ZVDateFormatRecord(ctxt, now, form, 0, r_result))
        SetError(ctxt);
}

void ZVDateTimeEvalDate(ZVExecContext &ctxt, ZVStringRef &r_result) { FormatNow(ctxt, kZVDateFormShortDate, r_result); }

void ZVDateTimeEvalGetDate(ZVExecContext &ctxt, int32_t form, ZVStringRef &r_result)
{
    // What FormBase took off is kept and added again at the end, so the choice of name table
    // outlives the mapping: 2000 plus the long form becomes 2000 plus the long date form.
    int32_t base = FormBase(form), extra = form - base;
    switch (base)
    {
    case kZVDateFormAbbreviated: base = kZVDateFormAbbreviatedDate; break;
    case kZVDateFormLong: base = kZVDateFormLongDate; break;
    case kZVDateFormInternet: base = kZVDateFormInternetDate; break;
    case kZVDateFormAbbreviatedDate: case kZVDateFormLongDate: case kZVDateFormInternetDate: break;
    default: base = kZVDateFormShortDate; break;
    }
    FormatNow(ctxt, base + extra, r_result);
}

void ZVDateTimeEvalTime(ZVExecContext &ctxt, ZVStringRef &r_result) { FormatNow(ctxt, kZVDateFormShortTime, r_result); }

void ZVDateTimeEvalGetTime(ZVExecContext &ctxt, int32_t form, ZVStringRef &r_result)
{
    // Only long and internet are told apart; any other form gives the short time. The internet
    // form prints the whole date with its time, as it has one fixed format.
    int32_t base = FormBase(form), extra = form - base;
    if (base == kZVDateFormLong || base == kZVDateFormLongTime)
        base = kZVDateFormLongTime;
    else if (base == kZVDateFormInternet || base == kZVDateFormInternetDate)
        base = kZVDateFormInternetDate;
    else
        base = kZVDateFormShortTime;
    FormatNow(ctxt, base + extra, r_result);
}

// The plain clock routines round down to whole units, with 60 ticks to the second. The long
// variants further down keep the fraction.
void ZVDateTimeEvalMilliseconds(ZVExecContext &ctxt, double &r_result) { r_result = std::floor(ZVSystemGetCurrentTime() * 1000.0); }
void ZVDateTimeEvalSeconds(ZVExecContext &ctxt, double &r_result) { r_result = std::floor(ZVSystemGetCurrentTime()); }
void ZVDateTimeEvalTicks(ZVExecContext &ctxt, double &r_result) { r_result = std::floor(ZVSystemGetCurrentTime() * 60.0); }
void ZVDateTimeEvalGetMilliseconds(ZVExecContext &ctxt, double &r_result) { ZVDateTimeEvalMilliseconds(ctxt, r_result); }
void ZVDateTimeEvalGetSeconds(ZVExecContext &ctxt, double &r_result) { ZVDateTimeEvalSeconds(ctxt, r_result); }
void ZVDateTimeEvalGetTicks(ZVExecContext &ctxt, double &r_result) { ZVDateTimeEvalTicks(ctxt, r_result); }
void ZVDateTimeEvalGetLongMilliseconds(ZVExecContext &ctxt, double &r_result) { r_result = ZVSystemGetCurrentTime() * 1000.0; }
void ZVDateTimeEvalGetLongSeconds(ZVExecContext &ctxt, double &r_result) { r_result = ZVSystemGetCurrentTime(); }
void ZVDateTimeEvalGetLongTicks(ZVExecContext &ctxt, double &r_result) { r_result = ZVSystemGetCurrentTime() * 60.0; }

static void FormatWithoutPrefix(ZVExecContext &ctxt, ZVStringRef format, ZVStringRef &r_result)
{
    uint32_t length = ZVStringGetLength(format);
    // The prefix is left out because it only steers parsing. For an empty format the length test
    // comes first, so character 0 is not read and skip is 0.
    uint32_t skip = length != 0 && (ZVStringGetCharAtIndex(format, 0) == '!' || ZVStringGetCharAtIndex(format, 0) == '^');
    if (!ZVStringCopySubstring(format, skip, length - skip, r_result))
        SetError(ctxt);
}

void ZVDateTimeEvalDateFormat(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    // Takes the system's format whatever the context's setting says.
    const ZVDateNameTable *names = ZVDateNameTableSystem();
    if (names == nullptr)
        return SetError(ctxt);
    FormatWithoutPrefix(ctxt, names->strings[kZVDateNameShortDate], r_result);
}

void ZVDateTimeEvalGetDateFormat(ZVExecContext &ctxt, int32_t form, ZVStringRef &r_result)
{
    // Only forms from 1001 to 2000 give the English format. A plain form gives the system's here,
    // without the look at the context that ZVDateNameTableForForm takes.
    const ZVDateNameTable *names = form > 1000 && form <= 2000 ? ZVDateNameTableEnglish() : ZVDateNameTableSystem();
    if (names == nullptr)
        return SetError(ctxt);
    int32_t base = FormBase(form);
    uint32_t index = base == kZVDateFormAbbreviated ? kZVDateNameAbbreviatedDate
                     : base == kZVDateFormLong      ? kZVDateNameLongDate
                                                    : kZVDateNameShortDate;
    FormatWithoutPrefix(ctxt, names->strings[index], r_result);
}

static void JoinNames(ZVExecContext &ctxt, const ZVDateNameTable *names, uint32_t first, uint32_t count, bool numbers,
                      ZVStringRef &r_result)
{
    ZVStringRef out;
    // The table is tested first, so no string is created that would have to be released when there
    // are no names.
    if (names == nullptr || !ZVStringCreateMutable(0, out))
        return SetError(ctxt);
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; i++)
    {
        // The line end goes between names and not after the last, so the result has exactly count
        // lines.
        if (i != 0)
            ok = ZVStringAppendNativeChar(out, '\n');
        // With numbers set the names are not used at all, and the lines are 1 to count.
        ok = ok && (numbers ? ZVStringAppendFormat(out, "%d", int32_t(i + 1)) : ZVStringAppend(out, names->strings[first + i]));
    }
    if (!ok)
    {
        ZVValueRelease(out);
        return SetError(ctxt);
    }
    if (!ZVStringCopyAndRelease(out, r_result))
        SetError(ctxt);
}

void ZVDateTimeEvalMonthNames(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    // Form 0 has no table choice of its own, so the context's setting decides between system and
    // English names.
    JoinNames(ctxt, ZVDateNameTableForForm(ctxt, 0), kZVDateNameMonths, 12, false, r_result);
}

void ZVDateTimeEvalWeekDayNames(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    JoinNames(ctxt, ZVDateNameTableForForm(ctxt, 0), kZVDateNameWeekdays, 7, false, r_result);
}

static void GetNames(ZVExecContext &ctxt, int32_t form, bool months, ZVStringRef &r_result)
{
    int32_t base = FormBase(form);
    const ZVDateNameTable *names = ZVDateNameTableForForm(ctxt, form);
    uint32_t count = months ? 12 : 7;
    uint32_t first = months ? (base == kZVDateFormAbbreviated ? kZVDateNameAbbreviatedMonths : kZVDateNameMonths)
                            : (base == kZVDateFormAbbreviated ? kZVDateNameAbbreviatedWeekdays : kZVDateNameWeekdays);
    // The short form asks for numbers in place of names: 1 to 12 for months, 1 to 7 for weekdays.
    JoinNames(ctxt, names, first, count, base == kZVDateFormShort, r_result);
}

void ZVDateTimeEvalGetMonthNames(ZVExecContext &ctxt, int32_t form, ZVStringRef &r_result)
{
    GetNames(ctxt, form, true, r_result);
}

void ZVDateTimeEvalGetWeekDayNames(ZVExecContext &ctxt, int32_t form, ZVStringRef &r_result)
{
    GetNames(ctxt, form, false, r_result);
}

void ZVDateTimeEvalIsADate(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    ZVDateRecord record;
    // A value that cannot be converted to a string also counts as not being a date.
    r_result = ZVDateParse(ctxt, value, kZVDateFormNone, 0, record);
}

void ZVDateTimeEvalIsNotADate(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    ZVDateTimeEvalIsADate(ctxt, value, r_result);
    r_result = !r_result;
}

void ZVDateTimeExecConvert(ZVExecContext &ctxt, ZVStringRef value, int32_t from_form, int32_t from_second_form,
                           int32_t to_form, int32_t to_second_form, ZVStringRef &r_result)
{
    if (ZVDateConvert(ctxt, reinterpret_cast<ZVValueRef>(value), from_form, from_second_form, to_form, to_second_form,
                      r_result))
    {
        // Clears what an earlier command may have left in the result, so a script can tell success
        // from the message set below.
        ZVExecContextClearResult(ctxt);
        return;
    }
    // A failed conversion gives the input back unchanged. It is retained because the caller owns
    // r_result and releases it just as it would a new string.
    r_result = ZVValueRetain(value);
    ZVResultSetCString("invalid date");
}

void ZVDateTimeExecConvertIntoIt(ZVExecContext &ctxt, ZVStringRef value, int32_t from_form,
                                 int32_t from_second_form, int32_t to_form, int32_t to_second_form)
{
    ZVStringRef result;
    // Sets result whether or not the conversion worked, so "it" receives either the converted date
    // or the original value, and the release below is right in both cases.
    ZVDateTimeExecConvert(ctxt, value, from_form, from_second_form, to_form, to_second_form, result);
    ZVExecContextSetIt(ctxt, result);
    ZVValueRelease(result);
}

void ZVDateTimeGetTwelveHourTime(ZVExecContext &ctxt, bool &r_value) { r_value = ZVTwelveHourTime; }
// The setting is global and not kept per context. It selects the templates for formatting only;
// parsing tries twelve-hour and 24-hour formats either way.
void ZVDateTimeSetTwelveHourTime(ZVExecContext &ctxt, bool value) { ZVTwelveHourTime = value; }
