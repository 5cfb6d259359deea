// The date library and the DateTime module: texts and numbers parsed as dates and times, dates
// formatted in the language's forms ("short date", "long time", "internet date", "dateItems",
// "seconds", their English and system variants), conversion between forms, the month and
// weekday names, and the clock functions. Texts are read and written in local time; every parsed
// date becomes a universal record.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/dates.h"
#include "system/settings.h"
#include "script/exec_context.h"

// Year, month, day, hour, minute, second, zone offset in minutes.
typedef ZVDateTime ZVDateRecord;

enum : uint32_t
{
    kZVDateNameWeekdays = 0,
    kZVDateNameAbbreviatedWeekdays = 7,
    kZVDateNameMonths = 14,
    kZVDateNameAbbreviatedMonths = 26,
    kZVDateNameShortDate = 38,
    kZVDateNameAbbreviatedDate = 39,
    kZVDateNameLongDate = 40,
    kZVDateNameShortTime12 = 41,
    kZVDateNameLongTime12 = 42,
    kZVDateNameShortTime24 = 43,
    kZVDateNameLongTime24 = 44,
    kZVDateNameMorning = 45,
    kZVDateNameAfternoon = 46,
};

// One table of the 47 names and formats (English or the system's).
struct ZVDateNameTable
{
    ZVStringRef strings[kZVDateNameCount];
};

// Date form codes: nouns, adjectives added to them, and "english" (+1000) or "system" (+2000).
enum : int32_t
{
    kZVDateFormNone = 0,
    kZVDateFormShort = 1,
    kZVDateFormAbbreviated = 2,
    kZVDateFormLong = 3,
    kZVDateFormInternet = 4,
    kZVDateFormSeconds = 5,
    kZVDateFormDateItems = 6,
    kZVDateFormTime = 7,
    kZVDateFormShortTime = 8,
    kZVDateFormAbbreviatedTime = 9,
    kZVDateFormLongTime = 10,
    kZVDateFormDate = 11,
    kZVDateFormShortDate = 12,
    kZVDateFormAbbreviatedDate = 13,
    kZVDateFormLongDate = 14,
    kZVDateFormInternetDate = 15,
    kZVDateFormEnglish = 1000,
    kZVDateFormSystem = 2000,
};

extern const char *const kZVDateInternetFormat;  // "!%a, %#d %b %Y %H:%M:%S %z"
extern const char *const kZVDateItemsFormat;     // "!%#Y,%#m,%#d,%#H,%#M,%#S,%#w"

// The global property "twelvehourtime" is the engine setting ZVTwelveHourTime (system/settings.h).

// The English names table, made at start-up and released at the end; initialise is also done on
// first use.
bool ZVDateNamesInitialise();
void ZVDateNamesRelease();
const ZVDateNameTable *ZVDateNameTableEnglish();
// The system's table (the English one when the system's cannot be had).
const ZVDateNameTable *ZVDateNameTableSystem();
// The table a form code chooses under the context.
const ZVDateNameTable *ZVDateNameTableForForm(const ZVExecContext &ctxt, int32_t form);

bool ZVDateIsLeapYear(int32_t year);
int32_t ZVDateDaysInMonth(int32_t year, int32_t month);
// 0 (Sunday) to 6.
int32_t ZVDateWeekday(const ZVDateRecord &record);
// Carries seconds, minutes and hours upward, months into years, days across months.
void ZVDateNormalise(ZVDateRecord &x_record);
bool ZVDateIsValid(const ZVDateRecord &record);

// The record in the format, with the names of the table.
bool ZVDateFormatWithFormat(const ZVDateNameTable &names, const ZVDateRecord &record, const char *format,
                            ZVStringRef &r_text);
// The format of a form (without the English / system part), from the table.
const char *ZVDateFormatForForm(int32_t form, const ZVDateNameTable &names);

// Parses the value in a form (0: any date) and optional second form into a universal record.
bool ZVDateParse(ZVExecContext &ctxt, ZVValueRef value, int32_t form, int32_t second_form, ZVDateRecord &r_record);
// A universal record as the text of a form and optional second form.
bool ZVDateFormatRecord(ZVExecContext &ctxt, const ZVDateRecord &record, int32_t form, int32_t second_form,
                        ZVStringRef &r_text);
bool ZVDateConvert(ZVExecContext &ctxt, ZVValueRef value, int32_t from_form, int32_t from_second_form,
                   int32_t to_form, int32_t to_second_form, ZVStringRef &r_text);
// The value as seconds since 1970 (any date form), for the datetime sort.
bool ZVDateToSeconds(ZVExecContext &ctxt, ZVValueRef value, double &r_seconds);

// ---- DateTime module ---------------------------------------------------------------------------

void ZVDateTimeEvalDate(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVDateTimeEvalGetDate(ZVExecContext &ctxt, int32_t form, ZVStringRef &r_result);
void ZVDateTimeEvalTime(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVDateTimeEvalGetTime(ZVExecContext &ctxt, int32_t form, ZVStringRef &r_result);
void ZVDateTimeEvalMilliseconds(ZVExecContext &ctxt, double &r_result);
void ZVDateTimeEvalSeconds(ZVExecContext &ctxt, double &r_result);
void ZVDateTimeEvalTicks(ZVExecContext &ctxt, double &r_result);
void ZVDateTimeEvalGetMilliseconds(ZVExecContext &ctxt, double &r_result);
void ZVDateTimeEvalGetSeconds(ZVExecContext &ctxt, double &r_result);
void ZVDateTimeEvalGetTicks(ZVExecContext &ctxt, double &r_result);
void ZVDateTimeEvalGetLongMilliseconds(ZVExecContext &ctxt, double &r_result);
void ZVDateTimeEvalGetLongSeconds(ZVExecContext &ctxt, double &r_result);
void ZVDateTimeEvalGetLongTicks(ZVExecContext &ctxt, double &r_result);
void ZVDateTimeEvalDateFormat(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVDateTimeEvalGetDateFormat(ZVExecContext &ctxt, int32_t form, ZVStringRef &r_result);
void ZVDateTimeEvalMonthNames(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVDateTimeEvalWeekDayNames(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVDateTimeEvalGetMonthNames(ZVExecContext &ctxt, int32_t form, ZVStringRef &r_result);
void ZVDateTimeEvalGetWeekDayNames(ZVExecContext &ctxt, int32_t form, ZVStringRef &r_result);
void ZVDateTimeEvalIsADate(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);
void ZVDateTimeEvalIsNotADate(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);
// On failure the result is the value unchanged and the global result "invalid date".
void ZVDateTimeExecConvert(ZVExecContext &ctxt, ZVStringRef value, int32_t from_form, int32_t from_second_form,
                           int32_t to_form, int32_t to_second_form, ZVStringRef &r_result);
void ZVDateTimeExecConvertIntoIt(ZVExecContext &ctxt, ZVStringRef value, int32_t from_form,
                                 int32_t from_second_form, int32_t to_form, int32_t to_second_form);
void ZVDateTimeGetTwelveHourTime(ZVExecContext &ctxt, bool &r_value);
void ZVDateTimeSetTwelveHourTime(ZVExecContext &ctxt, bool value);
