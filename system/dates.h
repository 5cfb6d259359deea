// The platform side of the engine's date library: conversions between the engine's date and
// time record, the C library's broken-down time and seconds since 1970, the local time with
// the offset in force on each date, and the system date-locale table of localised names and
// format templates.
#pragma once

#include <cstdint>
#include <ctime>

#include "foundation/types.h"

struct ZVDateTime
{
    int32_t year;   // four digits
    int32_t month;  // 1 to 12
    int32_t day;
    int32_t hour;   // 0 to 23
    int32_t minute;
    int32_t second;
    int32_t offset; // minutes east of Greenwich; 0 for universal time
};

enum : uint32_t
{
    kZVSystemDateLocaleCount = 47,
};

// Weekdays Sunday first (0-6, abbreviated 7-13), months (14-25, abbreviated 26-37), the short
// date (38, "^" first), the abbreviated long date (39), the long date (40), the short time
// (41, "!" first), the long time (42-44, "!" first), the morning and afternoon designators.
struct ZVSystemDateLocale
{
    ZVStringRef strings[kZVSystemDateLocaleCount];
};

// With local, the offset is the one in force at that moment (the tm's own offset).
void ZVDateTimeFromTm(ZVDateTime &r_record, const struct tm &tm, bool local);
void ZVDateTimeToTm(struct tm &r_tm, bool daylight_unknown, const ZVDateTime &record);
void ZVDateTimeGetLocalNow(ZVDateTime &r_record);
bool ZVDateTimeUTCToLocal(ZVDateTime &x_record);
bool ZVDateTimeLocalToUTC(ZVDateTime &x_record);
bool ZVDateTimeToSeconds(const ZVDateTime &record, double &r_seconds);
bool ZVDateTimeFromSeconds(double seconds, ZVDateTime &r_record);

// The locale of the user's settings (LC_ALL, LC_TIME, LANG), "en_US" when none is set.
bool ZVDateTimeGetSystemLocaleName(ZVLocaleRef &r_locale);
// Built at the first call and kept for the process; null when it cannot be made.
const ZVSystemDateLocale *ZVDateTimeGetSystemDateLocale();

// Windows-style date and time pictures to the engine's templates; both consume the picture.
bool ZVDateTimeConvertDatePicture(ZVStringRef picture, ZVStringRef &r_template);
bool ZVDateTimeConvertTimePicture(ZVStringRef picture, ZVStringRef &r_template);
