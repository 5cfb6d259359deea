// The parameterless functions: each is a row naming its token, the descriptor of its routine and
// the kind of its result. The routines that only read the running handler, the clock or the
// engine's fixed answers are computed here; the rest are the script modules' routines, found by
// the descriptor's name in the module table and called with an out value of the result's kind.
// A descriptor the table lacks fails with execution error 573 and the descriptor's name.

#include "syntax/function_frame.h"
#include "syntax/self_parsing_functions.h"

#include <chrono>
#include <cstring>
#include <new>
#include <unistd.h>

#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/value.h"
#include "script/compile.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/conversions.h"
#include "script/object_services.h"
#include "script/variable.h"
#include "modules/interface_queries.h"
#include "modules/pasteboard.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "objects/property_table.h"
#include "syntax/module_routines.h"

struct ZVParameterlessFunctionInfo
{
    int32_t token;
    ZVExecMethodInfo method;
    ZVExecValueTag result;
    // Fills the payload of the result's kind; none: the routine is not available.
    void (*compute)(ZVExecContext &ctxt, ZVExecValue &r_result);
};

namespace
{

enum : int32_t
{
    kTokenDriverNames = 56,
    kTokenDrives = 57,
    kTokenMe = 120,
    kTokenTarget = 215,
};

constexpr uint16_t kParseErrorNoArgs = 141;
constexpr uint16_t kParseErrorDriverNames = 91;
constexpr uint16_t kParseErrorDrives = 92;
constexpr uint16_t kParseErrorTheMe = 242;

const ZVExecMethodInfo kTargetContentsMethod = {"Engine.TargetContents", 1};

// A C text as the string payload; memory failure is execution error 1.
void SetText(ZVExecContext &ctxt, const char *text, ZVExecValue &r_result)
{
    if (!ZVStringCreateWithCString(text, r_result.stringref_value))
        ZVExecContextLegacyThrow(ctxt, 1);
}

// Call the maker first: the string is read only after it made it.
void SetString(ZVExecContext &ctxt, bool made, ZVStringRef string, ZVExecValue &r_result)
{
    if (!made)
    {
        ZVExecContextLegacyThrow(ctxt, 1);
        return;
    }
    r_result.stringref_value = string;
}


double SecondsSinceEpoch()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Seconds(ZVExecContext &ctxt, ZVExecValue &r_result) { r_result.double_value = double(int64_t(SecondsSinceEpoch())); }
void Milliseconds(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    r_result.double_value = double(int64_t(SecondsSinceEpoch() * 1000.0));
}
// Sixtieths of a second.
void Ticks(ZVExecContext &ctxt, ZVExecValue &r_result) { r_result.double_value = double(int64_t(SecondsSinceEpoch() * 60.0)); }

void Platform(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("Win32"), 5, r_result.nameref_value))
        ZVExecContextLegacyThrow(ctxt, 1);
}

void Processor(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("x86"), 3, r_result.nameref_value))
        ZVExecContextLegacyThrow(ctxt, 1);
}

void ProcessId(ZVExecContext &ctxt, ZVExecValue &r_result) { r_result.int_value = int32_t(getpid()); }

void MonthNames(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    SetText(ctxt, "January\nFebruary\nMarch\nApril\nMay\nJune\nJuly\nAugust\nSeptember\nOctober\nNovember\nDecember",
            r_result);
}

void WeekDayNames(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    SetText(ctxt, "Sunday\nMonday\nTuesday\nWednesday\nThursday\nFriday\nSaturday", r_result);
}

// The object's name (its "name" property, as 'card "Intro"'); without an object (or an object
// that answers nothing) the empty string.
void ObjectName(ZVExecContext &ctxt, ZVScriptObject *object, ZVExecValue &r_result)
{
    const uint32_t kNameProperty = 215;
    ZVStringRef name = nullptr;
    if (object != nullptr && object->getnameofkind(kNameProperty, name))
    {
        r_result.stringref_value = name;
        return;
    }
    SetText(ctxt, "", r_result);
}

void Me(ZVExecContext &ctxt, ZVExecValue &r_result) { ObjectName(ctxt, ctxt.object, r_result); }
// The object the running message was sent to; with no message on its way (a handler run
// directly), the object whose handler runs.
void Target(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    ObjectName(ctxt, ZVTarget != nullptr ? ZVTarget : ctxt.object, r_result);
}

// The bare word "target": the text of a field target, the name of any other.
void TargetContents(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    const uint32_t kTextProperty = 565;
    ZVScriptObject *target = ZVTarget != nullptr ? ZVTarget : ctxt.object;
    if (target == nullptr || target->gettype() != kZVObjectTypeField)
    {
        ObjectName(ctxt, target, r_result);
        return;
    }
    ZVExecValue value = {};
    ZVValueRef as_value = nullptr;
    ZVStringRef text = nullptr;
    bool ok = target->getproperty(ctxt, 0, kTextProperty, nullptr, false, value) &&
              ZVExecValueToValue(ctxt, value.type, &value, as_value) &&
              ZVExecContextConvertToString(ctxt, as_value, text);
    ZVValueRelease(as_value);
    if (!ok)
    {
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        return;
    }
    r_result.stringref_value = text;
}

void Result(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    ZVVariable *result = ZVresult != nullptr ? ZVresult : ZVVariableLookupGlobalWithCString("ZVresult");
    ZVValueRef value = nullptr;
    if (result == nullptr)
    {
        SetText(ctxt, "", r_result);
        r_result.type = kZVExecValueTagStringRef;
        return;
    }
    if (!ZVVariableCopyValue(result, ctxt, value))
    {
        if (!ZVExecStatusIsError(ctxt.status))
            ZVExecContextLegacyThrow(ctxt, 1);
        return;
    }
    ZVExecValueSetValue(r_result, value);
}

void ParamCount(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    r_result.int_value = ctxt.handler != nullptr ? int32_t(ctxt.handler->passed_count) : 0;
}

// The handler's name, then its parameters quoted and separated by commas: after a blank for a
// command, in parentheses for a function ("f(\"1\",\"2\")", "f()").
bool AppendParams(ZVExecContext &ctxt, ZVStringRef list)
{
    ZVHandler *handler = ctxt.handler;
    bool function = handler->kind == kZVHandlerKindFunction;
    for (uint32_t index = 0; index <= handler->passed_count; index++)
    {
        ZVValueRef value = nullptr;
        ZVStringRef text = nullptr;
        bool ok = ZVHandlerGetParameter(handler, ctxt, index, value) && ZVExecContextConvertToString(ctxt, value, text);
        ZVValueRelease(value);
        const char *before = index == 0 ? "" : index > 1 ? "," : function ? "(" : " ";
        ok = ok && ZVStringAppendNativeChars(list, reinterpret_cast<const char_t *>(before), uint32_t(strlen(before))) &&
             (index == 0 || ZVStringAppendNativeChar(list, '"')) && ZVStringAppend(list, text) &&
             (index == 0 || ZVStringAppendNativeChar(list, '"'));
        ZVValueRelease(text);
        if (!ok)
            return false;
    }
    if (function)
        return ZVStringAppendNativeChars(list, reinterpret_cast<const char_t *>(handler->passed_count == 0 ? "()" : ")"),
                                         handler->passed_count == 0 ? 2 : 1);
    return true;
}

void Params(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    if (ctxt.handler == nullptr)
    {
        SetText(ctxt, "", r_result);
        return;
    }
    ZVStringRef empty = nullptr, list = nullptr;
    bool ok = ZVStringCreateWithCString("", empty) && ZVStringMutableCopy(empty, list);
    ZVValueRelease(empty);
    ok = ok && AppendParams(ctxt, list) && ZVStringCopyAndRelease(list, r_result.stringref_value);
    if (!ok)
    {
        ZVValueRelease(list);
        if (!ZVExecStatusIsError(ctxt.status))
            ZVExecContextLegacyThrow(ctxt, 1);
    }
}

void Names(ZVExecContext &ctxt, bool (*get)(ZVHandler *, ZVStringRef &), ZVExecValue &r_result)
{
    if (ctxt.handler == nullptr)
    {
        SetText(ctxt, "", r_result);
        return;
    }
    ZVStringRef names = nullptr;
    bool made = get(ctxt.handler, names);
    SetString(ctxt, made, names, r_result);
}

void LocalNames(ZVExecContext &ctxt, ZVExecValue &r_result) { Names(ctxt, ZVHandlerGetLocalNames, r_result); }
void VariableNames(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    if (ctxt.handler == nullptr)
    {
        SetText(ctxt, "", r_result);
        return;
    }
    ZVStringRef names = nullptr;
    bool made = ZVHandlerGetVariableNames(ctxt.handler, true, names);
    SetString(ctxt, made, names, r_result);
}

// The screen rectangles have flags of their own: plural for "screenRects", and the working
// area and the effective list only in the modifier forms.
void ScreenRect(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    ZVInterfaceEvalScreenRect(ctxt, false, false, false, r_result.stringref_value);
}
void ScreenRects(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    ZVInterfaceEvalScreenRect(ctxt, false, true, false, r_result.stringref_value);
}

void ScriptList(ZVExecContext &ctxt, bool front, ZVExecValue &r_result)
{
    ZVStringRef list = nullptr;
    bool made = ZVScriptRingGetLongIds(front, list);
    SetString(ctxt, made, list, r_result);
}

void BackScripts(ZVExecContext &ctxt, ZVExecValue &r_result) { ScriptList(ctxt, false, r_result); }
void FrontScripts(ZVExecContext &ctxt, ZVExecValue &r_result) { ScriptList(ctxt, true, r_result); }

void Clipboard(ZVExecContext &ctxt, ZVExecValue &r_result) { ZVPasteboardEvalClipboard(ctxt, r_result.nameref_value); }
void DragSource(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    ZVPasteboardEvalDragSource(ctxt, r_result.stringref_value);
}
void DragDestination(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    ZVPasteboardEvalDragDestination(ctxt, r_result.stringref_value);
}
void DropChunk(ZVExecContext &ctxt, ZVExecValue &r_result) { ZVPasteboardEvalDropChunk(ctxt, r_result.stringref_value); }

const ZVParameterlessFunctionInfo kFunctions[] = {
    {4, {"Scripting.AlternateLanguages", 1}, kZVExecValueTagStringRef, nullptr},
    {11, {"Engine.BackScripts", 1}, kZVExecValueTagStringRef, BackScripts},
    {18, {"Engine.BuildNumber", 1}, kZVExecValueTagInt, ZVSystemEvalBuildNumber},
    {20, {"Network.CachedUrls", 1}, kZVExecValueTagStringRef, nullptr},
    {21, {"Interface.CapsLockKey", 1}, kZVExecValueTagNameRef, nullptr},
    {24, {"Security.CipherNames", 1}, kZVExecValueTagStringRef, nullptr},
    {25, {"Interface.ClickChar", 1}, kZVExecValueTagStringRef, nullptr},
    {26, {"Interface.ClickCharChunk", 1}, kZVExecValueTagStringRef, nullptr},
    {27, {"Interface.ClickChunk", 1}, kZVExecValueTagStringRef, nullptr},
    {28, {"Interface.ClickField", 1}, kZVExecValueTagStringRef, nullptr},
    {29, {"Interface.ClickH", 1}, kZVExecValueTagInt, nullptr},
    {30, {"Interface.ClickLine", 1}, kZVExecValueTagStringRef, nullptr},
    {31, {"Interface.ClickLoc", 1}, kZVExecValueTagStringRef, nullptr},
    {32, {"Interface.ClickStack", 1}, kZVExecValueTagStringRef, nullptr},
    {33, {"Interface.ClickText", 1}, kZVExecValueTagStringRef, nullptr},
    {34, {"Interface.ClickV", 1}, kZVExecValueTagInt, nullptr},
    {35, {"Pasteboard.Clipboard", 1}, kZVExecValueTagNameRef, Clipboard},
    {38, {"Interface.ColorNames", 1}, kZVExecValueTagStringRef, nullptr},
    {39, {"Interface.CommandKey", 1}, kZVExecValueTagNameRef, nullptr},
    {40, {"Engine.CommandNames", 1}, kZVExecValueTagStringRef, ZVSystemEvalCommandNames},
    {43, {"Engine.ConstantNames", 1}, kZVExecValueTagStringRef, ZVSystemEvalConstantNames},
    {44, {"Interface.ControlKey", 1}, kZVExecValueTagNameRef, nullptr},
    {47, {"DateTime.Date", 1}, kZVExecValueTagStringRef, nullptr},
    {48, {"DateTime.DateFormat", 1}, kZVExecValueTagStringRef, nullptr},
    {51, {"Files.Directories", 1}, kZVExecValueTagStringRef, nullptr},
    {52, {"Files.DiskSpace", 1}, kZVExecValueTagDouble, nullptr},
    {53, {"Network.DNSServers", 1}, kZVExecValueTagStringRef, nullptr},
    {54, {"Pasteboard.DragDestination", 1}, kZVExecValueTagStringRef, DragDestination},
    {55, {"Pasteboard.DragSource", 1}, kZVExecValueTagStringRef, DragSource},
    {56, {"Files.DriverNames", 1}, kZVExecValueTagStringRef, nullptr},
    {57, {"Files.Drives", 1}, kZVExecValueTagStringRef, nullptr},
    {58, {"Pasteboard.DropChunk", 1}, kZVExecValueTagStringRef, DropChunk},
    {60, {"Engine.Environment", 1}, kZVExecValueTagNameRef, ZVSystemEvalEnvironment},
    {67, {"Files.Files", 1}, kZVExecValueTagStringRef, nullptr},
    {69, {"Interface.FocusedObject", 1}, kZVExecValueTagStringRef, nullptr},
    {75, {"Interface.FoundChunk", 1}, kZVExecValueTagStringRef, nullptr},
    {76, {"Interface.FoundField", 1}, kZVExecValueTagStringRef, nullptr},
    {77, {"Interface.FoundLine", 1}, kZVExecValueTagStringRef, nullptr},
    {78, {"Interface.FoundLoc", 1}, kZVExecValueTagStringRef, nullptr},
    {79, {"Interface.FoundText", 1}, kZVExecValueTagStringRef, nullptr},
    {80, {"Engine.FrontScripts", 1}, kZVExecValueTagStringRef, FrontScripts},
    {81, {"Engine.FunctionNames", 1}, kZVExecValueTagStringRef, ZVSystemEvalFunctionNames},
    {86, {"Engine.GlobalNames", 1}, kZVExecValueTagStringRef, ZVSystemEvalGlobalNames},
    {89, {"Legacy.HeapSpace", 1}, kZVExecValueTagInt, nullptr},
    {92, {"Network.HostName", 1}, kZVExecValueTagStringRef, nullptr},
    {94, {"Engine.Interrupt", 1}, kZVExecValueTagBool, ZVSystemEvalInterrupt},
    {100, {"Interface.KeysDown", 1}, kZVExecValueTagStringRef, nullptr},
    {107, {"Engine.LocalNames", 1}, kZVExecValueTagStringRef, LocalNames},
    {112, {"Engine.Machine", 1}, kZVExecValueTagStringRef, ZVSystemEvalMachine},
    {113, {"Interface.MainStacks", 1}, kZVExecValueTagStringRef, nullptr},
    {120, {"Engine.Me", 1}, kZVExecValueTagStringRef, Me},
    {122, {"Legacy.MenuObject", 1}, kZVExecValueTagStringRef, nullptr},
    {123, {"Legacy.Menus", 1}, kZVExecValueTagStringRef, nullptr},
    {125, {"DateTime.Milliseconds", 1}, kZVExecValueTagDouble, Milliseconds},
    {127, {"DateTime.MonthNames", 1}, kZVExecValueTagStringRef, MonthNames},
    {129, {"Interface.MouseChar", 1}, kZVExecValueTagStringRef, nullptr},
    {130, {"Interface.MouseCharChunk", 1}, kZVExecValueTagStringRef, nullptr},
    {131, {"Interface.MouseChunk", 1}, kZVExecValueTagStringRef, nullptr},
    {132, {"Interface.MouseClick", 1}, kZVExecValueTagBool, nullptr},
    {133, {"Interface.MouseColor", 1}, kZVExecValueTagColor, nullptr},
    {134, {"Interface.MouseControl", 1}, kZVExecValueTagStringRef, nullptr},
    {135, {"Interface.MouseH", 1}, kZVExecValueTagInt, nullptr},
    {136, {"Interface.MouseLine", 1}, kZVExecValueTagStringRef, nullptr},
    {137, {"Interface.MouseLoc", 1}, kZVExecValueTagStringRef, nullptr},
    {138, {"Interface.MouseStack", 1}, kZVExecValueTagStringRef, nullptr},
    {139, {"Interface.MouseText", 1}, kZVExecValueTagStringRef, nullptr},
    {140, {"Interface.MouseV", 1}, kZVExecValueTagInt, nullptr},
    {141, {"Multimedia.Movie", 1}, kZVExecValueTagStringRef, nullptr},
    {142, {"Interface.MovingControls", 1}, kZVExecValueTagStringRef, nullptr},
    {149, {"Files.OpenFiles", 1}, kZVExecValueTagStringRef, nullptr},
    {150, {"Files.OpenProcesses", 1}, kZVExecValueTagStringRef, nullptr},
    {151, {"Files.OpenProcessesIds", 1}, kZVExecValueTagStringRef, nullptr},
    {152, {"Network.OpenSockets", 1}, kZVExecValueTagStringRef, nullptr},
    {153, {"Interface.OpenStacks", 1}, kZVExecValueTagStringRef, nullptr},
    {154, {"Interface.OptionKey", 1}, kZVExecValueTagNameRef, nullptr},
    {159, {"Engine.Params", 1}, kZVExecValueTagStringRef, Params},
    {160, {"Engine.ParamCount", 1}, kZVExecValueTagInt, ParamCount},
    {161, {"Engine.PendingMessages", 1}, kZVExecValueTagStringRef, nullptr},
    {162, {"Engine.Platform", 1}, kZVExecValueTagNameRef, Platform},
    {165, {"Files.ProcessId", 1}, kZVExecValueTagInt, ProcessId},
    {166, {"Engine.Processor", 1}, kZVExecValueTagNameRef, Processor},
    {167, {"Engine.PropertyNames", 1}, kZVExecValueTagStringRef, ZVSystemEvalPropertyNames},
    {168, {"Multimedia.QTEffects", 1}, kZVExecValueTagStringRef, nullptr},
    {169, {"Multimedia.QTVersion", 1}, kZVExecValueTagStringRef, nullptr},
    {172, {"Multimedia.RecordCompressionTypes", 1}, kZVExecValueTagStringRef, nullptr},
    {173, {"Multimedia.RecordLoudness", 1}, kZVExecValueTagInt, nullptr},
    {175, {"Engine.Result", 1}, kZVExecValueTagValueRef, Result},
    {178, {"Interface.ScreenColors", 1}, kZVExecValueTagDouble, nullptr},
    {179, {"Interface.ScreenDepth", 1}, kZVExecValueTagInt, nullptr},
    {180, {"Interface.ScreenLoc", 1}, kZVExecValueTagStringRef, nullptr},
    {181, {"Interface.ScreenName", 1}, kZVExecValueTagNameRef, nullptr},
    {182, {"Interface.ScreenRect", 3}, kZVExecValueTagStringRef, ScreenRect},
    {183, {"Interface.ScreenRect", 3}, kZVExecValueTagStringRef, ScreenRects},
    {184, {"Legacy.ScreenType", 1}, kZVExecValueTagNameRef, nullptr},
    {185, {"Legacy.ScreenVendor", 1}, kZVExecValueTagNameRef, nullptr},
    {186, {"Engine.ScriptLimits", 1}, kZVExecValueTagStringRef, ZVSystemEvalScriptLimits},
    {187, {"DateTime.Seconds", 1}, kZVExecValueTagDouble, Seconds},
    {190, {"Interface.SelectedField", 1}, kZVExecValueTagStringRef, nullptr},
    {191, {"Interface.SelectedImage", 1}, kZVExecValueTagStringRef, nullptr},
    {195, {"Interface.SelectedObject", 1}, kZVExecValueTagStringRef, nullptr},
    {200, {"Interface.ShiftKey", 1}, kZVExecValueTagNameRef, nullptr},
    {205, {"Multimedia.Sound", 1}, kZVExecValueTagStringRef, nullptr},
    {208, {"Interface.Stacks", 1}, kZVExecValueTagStringRef, nullptr},
    {209, {"Legacy.StackSpace", 1}, kZVExecValueTagInt, nullptr},
    {212, {"Engine.SysError", 1}, kZVExecValueTagUInt, ZVSystemEvalSysError},
    {213, {"Engine.SystemVersion", 1}, kZVExecValueTagStringRef, ZVSystemEvalSystemVersion},
    {215, {"Engine.Target", 1}, kZVExecValueTagStringRef, Target},
    {216, {"Files.TempName", 1}, kZVExecValueTagStringRef, nullptr},
    {232, {"DateTime.Ticks", 1}, kZVExecValueTagDouble, Ticks},
    {233, {"DateTime.Time", 1}, kZVExecValueTagStringRef, nullptr},
    {247, {"Engine.VariableNames", 1}, kZVExecValueTagStringRef, VariableNames},
    {248, {"Engine.Version", 1}, kZVExecValueTagNameRef, ZVSystemEvalVersion},
    {249, {"Interface.WaitDepth", 1}, kZVExecValueTagInt, nullptr},
    {250, {"DateTime.WeekDayNames", 1}, kZVExecValueTagStringRef, WeekDayNames},
};

} // namespace

void ZVFunctionRoutineNotAvailable(ZVExecContext &ctxt, const ZVExecMethodInfo &method)
{
    ZVStringRef hint = nullptr;
    if (!ZVStringCreateWithCString(method.name, hint))
        hint = nullptr;
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorEvalNotImplemented, hint);
    ZVValueRelease(hint);
}

ZVParseStatus ZVFunctionParseNoArgs(ZVExpression *function, ZVScriptPoint &sp, bool the)
{
    function->initpoint(sp);
    if (the)
        return kZVParseStatusNormal;
    ZVExpression *arguments[kZVFunctionMaximumArguments];
    uint32_t count = 0;
    if (ZVFunctionParseArguments(sp, false, 0, 0, arguments, count) != kZVParseStatusNormal)
    {
        ZVErrorListAddAtScriptPoint(ZVParseErrorList, kParseErrorNoArgs, sp);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

ZVParameterlessFunction::~ZVParameterlessFunction() { delete argument; }

ZVParseStatus ZVParameterlessFunction::parse(ZVScriptPoint &sp, bool the)
{
    switch (info->token)
    {
    case kTokenDriverNames:
    case kTokenDrives:
    {
        initpoint(sp);
        if (the)
            return kZVParseStatusNormal;
        ZVExpression *arguments[kZVFunctionMaximumArguments];
        uint32_t count = 0;
        if (ZVFunctionParseArguments(sp, false, 0, 1, arguments, count) != kZVParseStatusNormal)
        {
            ZVErrorListAddAtScriptPoint(ZVParseErrorList,
                                        info->token == kTokenDrives ? kParseErrorDrives : kParseErrorDriverNames, sp);
            return kZVParseStatusError;
        }
        argument = count == 1 ? arguments[0] : nullptr;
        return kZVParseStatusNormal;
    }
    case kTokenMe:
        initpoint(sp);
        if (the)
        {
            ZVErrorListAddAtScriptPoint(ZVParseErrorList, kParseErrorTheMe, sp);
            return kZVParseStatusError;
        }
        bare = true;
        return kZVParseStatusNormal;
    case kTokenTarget:
    {
        initpoint(sp);
        if (the)
            return kZVParseStatusNormal;
        // "target()" is the target; the bare word its contents.
        ZVScriptPoint after = sp;
        ZVCharClass type = 0;
        if (ZVScriptPointNext(sp, type) == kZVParseStatusNormal && type == kZVCharClassLeftParenthesis)
        {
            sp = after;
            return ZVFunctionParseNoArgs(this, sp, false);
        }
        sp = after;
        bare = true;
        return kZVParseStatusNormal;
    }
    default:
        return ZVFunctionParseNoArgs(this, sp, the);
    }
}

void ZVParameterlessFunction::compile(ZVSyntaxTrace &trace)
{
    // The screen rectangles name their routine with its three flags: plural, and two clear.
    if (info->token == 182 || info->token == 183)
    {
        ZVExpressionCompileWithArgs(trace, *this, info->method.name,
                                    {ZVCompileBoolean(info->token == 183), ZVCompileBoolean(false), ZVCompileBoolean(false)});
        return;
    }
    const ZVExecMethodInfo *method;
    getmethodinfo(method);
    ZVExpressionCompileWithArgs(trace, *this, *method, {});
}

void ZVParameterlessFunction::getmethodinfo(const ZVExecMethodInfo *&r_method)
{
    r_method = info->token == kTokenTarget && bare ? &kTargetContentsMethod : &info->method;
}

namespace
{

// Calls the module routine of the row with an out value of the result's kind.
void CallModuleRoutine(ZVExecContext &ctxt, const ZVModuleMethod &row, ZVExecValueTag kind, ZVExecValue &r_result)
{
    switch (kind)
    {
    case kZVExecValueTagBool: {
        bool value = false;
        if (ZVModuleRoutineCall<void (*)(ZVExecContext &, bool &)>(ctxt, row, value))
            r_result.bool_value = value;
        return;
    }
    case kZVExecValueTagInt:
        ZVModuleRoutineCall<void (*)(ZVExecContext &, int32_t &)>(ctxt, row, r_result.int_value);
        return;
    case kZVExecValueTagUInt:
        ZVModuleRoutineCall<void (*)(ZVExecContext &, uint32_t &)>(ctxt, row, r_result.uint_value);
        return;
    case kZVExecValueTagDouble:
        ZVModuleRoutineCall<void (*)(ZVExecContext &, double &)>(ctxt, row, r_result.double_value);
        return;
    case kZVExecValueTagNameRef:
        ZVModuleRoutineCall<void (*)(ZVExecContext &, ZVNameRef &)>(ctxt, row, r_result.nameref_value);
        return;
    case kZVExecValueTagColor:
        ZVModuleRoutineCall<void (*)(ZVExecContext &, ZVColor &)>(ctxt, row, r_result.color_value);
        return;
    default:
        ZVModuleRoutineCall<void (*)(ZVExecContext &, ZVStringRef &)>(ctxt, row, r_result.stringref_value);
        return;
    }
}

} // namespace

void ZVParameterlessFunction::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    r_value = ZVExecValue{};
    ZVExecValue result = {};
    if (info->token == kTokenTarget && bare)
        TargetContents(ctxt, result);
    else if (info->compute == nullptr)
    {
        const ZVExecMethodInfo *method;
        getmethodinfo(method);
        const ZVModuleMethod *row = nullptr;
        if (!ZVModuleLookupMethod(method->name, row))
        {
            ZVFunctionRoutineNotAvailable(ctxt, *method);
            return;
        }
        CallModuleRoutine(ctxt, *row, info->result, result);
    }
    else
        info->compute(ctxt, result);
    if (ZVExecStatusIsError(ctxt.status))
    {
        ZVExecValueFree(result);
        return;
    }
    if (result.type == kZVExecValueTagNone && info->result != kZVExecValueTagValueRef)
        result.type = info->result;
    r_value = result;
}

ZVExpression *ZVParameterlessFunctionCreate(int32_t token)
{
    for (const ZVParameterlessFunctionInfo &info : kFunctions)
        if (info.token == token)
            return new (std::nothrow) ZVParameterlessFunction(&info);
    return nullptr;
}
