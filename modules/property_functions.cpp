// The modifier forms of the date, time and listing functions: each function word goes to its
// DateTime or Files routine with the modifier as the form; "long" picks the detailed listing and
// the unrounded clocks; the screen rectangles take the working area.

#include "modules/property_functions.h"

#include <cstdio>

#include "foundation/foundation.h"
#include "system/system.h"
#include "modules/datetime.h"
#include "modules/interface_queries.h"
#include "script/property_expression.h"

namespace
{

enum : uint32_t
{
    kFunctionDate = 47,
    kFunctionDateFormat = 48,
    kFunctionDirectories = 51,
    kFunctionFiles = 67,
    kFunctionMilliseconds = 125,
    kFunctionMonthNames = 127,
    kFunctionScreenRect = 182,
    kFunctionSeconds = 187,
    kFunctionTicks = 232,
    kFunctionTime = 233,
    kFunctionWeekdayNames = 250,
};

bool IsLong(uint32_t modifier) { return modifier % 1000 == kZVPropertyLong; }

// The plain or detailed listing of the current folder's files or folders.
void Listing(ZVExecContext &ctxt, bool files, bool detailed, ZVStringRef &r_list)
{
    r_list = nullptr;
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    if (ZVSystemObject == nullptr || !ZVSystemListFolder(files, detailed, r_list))
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
}

void Clock(ZVExecContext &ctxt, uint32_t function, bool exact, double &r_value)
{
    if (function == kFunctionMilliseconds)
        (exact ? ZVDateTimeEvalGetLongMilliseconds : ZVDateTimeEvalGetMilliseconds)(ctxt, r_value);
    else if (function == kFunctionSeconds)
        (exact ? ZVDateTimeEvalGetLongSeconds : ZVDateTimeEvalGetSeconds)(ctxt, r_value);
    else
        (exact ? ZVDateTimeEvalGetLongTicks : ZVDateTimeEvalGetTicks)(ctxt, r_value);
}

} // namespace

bool ZVPropertyFunctionEval(ZVExecContext &ctxt, uint32_t function, uint32_t modifier, bool effective,
                            ZVExecValue &r_value)
{
    ZVExecStatus saved = ctxt.status;
    ctxt.status = kZVExecStatusNormal;
    ZVExecValue value = {};
    ZVExecValueTag tag = kZVExecValueTagStringRef;
    int32_t form = int32_t(modifier);
    switch (function)
    {
    case kFunctionDate: ZVDateTimeEvalGetDate(ctxt, form, value.stringref_value); break;
    case kFunctionDateFormat: ZVDateTimeEvalGetDateFormat(ctxt, form, value.stringref_value); break;
    case kFunctionTime: ZVDateTimeEvalGetTime(ctxt, form, value.stringref_value); break;
    case kFunctionMonthNames: ZVDateTimeEvalGetMonthNames(ctxt, form, value.stringref_value); break;
    case kFunctionWeekdayNames: ZVDateTimeEvalGetWeekDayNames(ctxt, form, value.stringref_value); break;
    case kFunctionDirectories:
    case kFunctionFiles: Listing(ctxt, function == kFunctionFiles, IsLong(modifier), value.stringref_value); break;
    case kFunctionMilliseconds:
    case kFunctionSeconds:
    case kFunctionTicks:
        Clock(ctxt, function, IsLong(modifier), value.double_value);
        tag = kZVExecValueTagDouble;
        break;
    // "the working screenRect" (1008) and "the working screenRects" (1003 once the plural is
    // noted), of the effective list when asked.
    case kFunctionScreenRect:
        ZVInterfaceEvalScreenRect(ctxt, modifier >= 1000, modifier % 1000 == 3, effective, value.stringref_value);
        break;
    default:
        fprintf(stderr, "ZVProperty: ERROR bad function in eval\n");
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        break;
    }
    if (ZVExecContextHasError(ctxt))
    {
        if (tag == kZVExecValueTagStringRef)
            ZVValueRelease(value.stringref_value);
        return false;
    }
    ctxt.status = saved;
    value.type = tag;
    r_value = value;
    return true;
}
