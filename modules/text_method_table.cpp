// The method descriptor rows of the Arrays split and combine commands, the Strings matching
// routines, the Filters module and the DateTime module.
#include "modules/text_method_table.h"

#include "modules/datetime.h"
#include "modules/filters.h"
#include "modules/matching.h"
#include "modules/sort.h"

// Pairs each module method's script-side name and arity with the C++ routine that carries it out,
// in one constant table. ZV_ROW passes the routine to ZVModuleRoutineFor as a template argument,
// so a row stores the address of an instance made for that one routine, and rows for routines of
// different signatures can share one type. ZVTextModuleMethods hands the table and its length to
// the caller; nothing here changes after start-up.
#define ZV_ROW(name, arity, routine) {{name, arity}, &ZVModuleRoutineFor<routine>}

namespace
{

// A routine must be declared by one of the included headers, or its row does not compile. The name
// and arity are plain data that this table does not check against each other or against other
// rows, so a misspelt or repeated name still builds. The name does not always follow the routine:
// "DateTime.GetTwelveTime" runs ZVDateTimeGetTwelveHourTime. Related methods can also differ in
// arity, as "Strings.FilterWildcard" with 5 and its IntoIt form with 4.
const ZVModuleMethod kRows[] = {
    // Arrays: split and combine
    ZV_ROW("Arrays.Split", 4, ZVArraysExecSplit),
    ZV_ROW("Arrays.SplitAsSet", 3, ZVArraysExecSplitAsSet),
    ZV_ROW("Arrays.SplitByColumn", 2, ZVArraysExecSplitByColumn),
    ZV_ROW("Arrays.Combine", 4, ZVArraysExecCombine),
    ZV_ROW("Arrays.CombineByRow", 2, ZVArraysExecCombineByRow),
    ZV_ROW("Arrays.CombineByColumn", 2, ZVArraysExecCombineByColumn),
    ZV_ROW("Arrays.CombineAsSet", 3, ZVArraysExecCombineAsSet),
    // Strings: matching
    ZV_ROW("Strings.MatchText", 4, ZVStringsEvalMatchText),
    ZV_ROW("Strings.MatchChunk", 4, ZVStringsEvalMatchChunk),
    ZV_ROW("Strings.ReplaceText", 4, ZVStringsEvalReplaceText),
    ZV_ROW("Strings.FilterWildcard", 5, ZVStringsExecFilterWildcard),
    ZV_ROW("Strings.FilterRegex", 5, ZVStringsExecFilterRegex),
    ZV_ROW("Strings.FilterWildcardIntoIt", 4, ZVStringsExecFilterWildcardIntoIt),
    ZV_ROW("Strings.FilterRegexIntoIt", 4, ZVStringsExecFilterRegexIntoIt),
    // Filters
    ZV_ROW("Filters.Base64Encode", 2, ZVFiltersEvalBase64Encode),
    ZV_ROW("Filters.Base64Decode", 2, ZVFiltersEvalBase64Decode),
    ZV_ROW("Filters.Compress", 2, ZVFiltersEvalCompress),
    ZV_ROW("Filters.Decompress", 2, ZVFiltersEvalDecompress),
    ZV_ROW("Filters.IsoToMac", 2, ZVFiltersEvalIsoToMac),
    ZV_ROW("Filters.MacToIso", 2, ZVFiltersEvalMacToIso),
    ZV_ROW("Filters.UrlEncode", 2, ZVFiltersEvalUrlEncode),
    ZV_ROW("Filters.UrlDecode", 2, ZVFiltersEvalUrlDecode),
    ZV_ROW("Filters.BinaryEncode", 3, ZVFiltersEvalBinaryEncode),
    ZV_ROW("Filters.BinaryDecode", 4, ZVFiltersEvalBinaryDecode),
    ZV_ROW("Filters.UniEncode", 3, ZVFiltersEvalUniEncode),
    ZV_ROW("Filters.UniDecode", 3, ZVFiltersEvalUniDecode),
    ZV_ROW("Filters.MD5Digest", 2, ZVFiltersEvalMD5Digest),
    ZV_ROW("Filters.SHA1Digest", 2, ZVFiltersEvalSHA1Digest),
    // DateTime
    ZV_ROW("DateTime.Date", 1, ZVDateTimeEvalDate),
    ZV_ROW("DateTime.GetDate", 2, ZVDateTimeEvalGetDate),
    ZV_ROW("DateTime.Time", 1, ZVDateTimeEvalTime),
    ZV_ROW("DateTime.GetTime", 2, ZVDateTimeEvalGetTime),
    ZV_ROW("DateTime.Milliseconds", 1, ZVDateTimeEvalMilliseconds),
    ZV_ROW("DateTime.Seconds", 1, ZVDateTimeEvalSeconds),
    ZV_ROW("DateTime.Ticks", 1, ZVDateTimeEvalTicks),
    ZV_ROW("DateTime.GetMilliseconds", 1, ZVDateTimeEvalGetMilliseconds),
    ZV_ROW("DateTime.GetSeconds", 1, ZVDateTimeEvalGetSeconds),
    ZV_ROW("DateTime.GetTicks", 1, ZVDateTimeEvalGetTicks),
    ZV_ROW("DateTime.GetLongMilliseconds", 1, ZVDateTimeEvalGetLongMilliseconds),
    ZV_ROW("DateTime.GetLongSeconds", 1, ZVDateTimeEvalGetLongSeconds),
    ZV_ROW("DateTime.GetLongTicks", 1, ZVDateTimeEvalGetLongTicks),
    ZV_ROW("DateTime.DateFormat", 1, ZVDateTimeEvalDateFormat),
    ZV_ROW("DateTime.GetDateFormat", 2, ZVDateTimeEvalGetDateFormat),
    ZV_ROW("DateTime.MonthNames", 1, ZVDateTimeEvalMonthNames),
    ZV_ROW("DateTime.WeekDayNames", 1, ZVDateTimeEvalWeekDayNames),
    ZV_ROW("DateTime.GetMonthNames", 2, ZVDateTimeEvalGetMonthNames),
    ZV_ROW("DateTime.GetWeekDayNames", 2, ZVDateTimeEvalGetWeekDayNames),
    ZV_ROW("DateTime.IsADate", 2, ZVDateTimeEvalIsADate),
    ZV_ROW("DateTime.IsNotADate", 2, ZVDateTimeEvalIsNotADate),
    ZV_ROW("DateTime.Convert", 6, ZVDateTimeExecConvert),
    ZV_ROW("DateTime.ConvertIntoIt", 6, ZVDateTimeExecConvertIntoIt),
    ZV_ROW("DateTime.GetTwelveTime", 1, ZVDateTimeGetTwelveHourTime),
    ZV_ROW("DateTime.SetTwelveTime", 1, ZVDateTimeSetTwelveHourTime),
};

} // namespace

// The pointer is to static storage: it stays valid for the whole run and the caller must not free
// it.
const ZVModuleMethod *ZVTextModuleMethods(uint32_t &r_count)
{
    // The count comes from the array's own size, so rows can be added or removed without touching
    // this line. It needs kRows to be a true array here; a pointer would give the wrong number.
    r_count = uint32_t(sizeof kRows / sizeof kRows[0]);
    return kRows;
}
