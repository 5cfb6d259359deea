// The Dialog module's routines. The request text is built and stored the same way whether a
// dialog can open or not, so a dialog stack's scripts and the tests read one format. The display
// without a user interface reports none of the platform dialogs' features and opens no window:
// there every form ends at the dialog stack that cannot open. A window display opens the dialog
// stack found by name as a modal window (or a sheet), or the system's own file, folder and
// colour dialogs when the selector settings ask for them.

#include "modules/dialog.h"

#include "display/display.h"
#include "display/display_colors.h"
#include "display/system_dialogs.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/dispatcher.h"
#include "script/conversions.h"
#include "script/handler_call.h"
#include "script/object_services.h"
#include "stacks/stack.h"
#include "stacks/stack_open.h"
#include "script/exec_context.h"
#include "script/exec_value.h"
#include "script/syntax_services.h"
#include "script/variable.h"
#include "script/stack_host.h"
#include "modules/module_table.h"

namespace
{

// Index order of the kind ids of the statements' keyword table.
const char *const kKindWords[] = {"plain", "clear",       "color",    "effect",  "error",
                                  "file",  "folder",      "information", "password", "printer",
                                  "program", "question",  "record",   "titled",  "warning"};

const ZVExecMethodInfo kCustomAnswerDialogMethod = {"Dialog.CustomAnswerDialog", 6};

// The variable the dialog stacks read and write as "the dialogData": the engine's own, or,
// before the engine has made it, a global of that name.
ZVVariable *DialogData()
{
    ZVVariable *data = ZVdialogdata;
    if (data == nullptr && !ZVVariableEnsureGlobal(ZVNameLookupCString("ZVdialogdata"), data))
        return nullptr;
    return data;
}

// "answer <kind>" or "ask <kind>" and each argument after a character 0, into "ZVdialogdata".
bool StoreRequest(const char *verb, const char *kind, const ZVStringRef *arguments, uint32_t count)
{
    ZVVariable *data = DialogData();
    if (data == nullptr)
        return false;
    ZVStringRef request;
    if (!ZVStringCreateMutable(0, request))
        return false;
    bool ok = ZVStringAppendFormat(request, "%s %s", verb, kind);
    for (uint32_t i = 0; ok && i < count; i++)
    {
        ok = ZVStringAppendNativeChar(request, 0);
        if (ok && arguments[i] != nullptr)
            ok = ZVStringAppend(request, arguments[i]);
    }
    ok = ok && ZVVariableSetValue(data, request);
    ZVValueRelease(request);
    return ok;
}

// Feature 0 of a display: it opens windows (the display without a user interface opens none).
constexpr uint32_t kFeatureWindows = 0;
constexpr uint32_t kFeatureFileDialogs = 1;
constexpr uint32_t kFeatureColorDialog = 2;

bool HasWindows() { return ZVDisplayCurrent != nullptr && ZVDisplayCurrent->HasFeature(kFeatureWindows); }

// The outcome of opening a dialog stack.
enum class Opened
{
    kShown,    // the stack ran and closed
    kNoWindow, // no window can open here
    kNotFound, // no stack of that name
    kFailed,   // the stack's open failed
};

// Finds the stack by name from the stack of the running handler's object (its substacks, then
// the stacks the dispatcher knows) and opens it modally, or as a sheet of the default stack; the
// command waits inside the open until the stack closes.
Opened OpenDialogStack(ZVExecContext &ctxt, const char *name, bool as_sheet)
{
    if (!HasWindows())
        return Opened::kNoWindow;
    ZVNameRef stack_name = ZVNameLookupCString(name);
    ZVStack *own = ctxt.object != nullptr ? ctxt.object->getstack() : nullptr;
    if (own == nullptr)
        own = ZVDefaultStack;
    ZVStack *stack = own != nullptr ? ZVTheStackHost.Get().FindStackByName(own, stack_name) : nullptr;
    if (stack == nullptr)
        stack = ZVDispatchFindStackByName(stack_name);
    if (stack == nullptr)
        return Opened::kNotFound;
    ZVStack *parent = ZVDefaultStack != nullptr && ZVDefaultStack->window != nullptr ? ZVDefaultStack : ZVTopStack;
    ZVRectangle rect = parent != nullptr ? parent->rect : stack->rect;

    // The dialog's own scripts are not traced, and the command's context is on the stack.
    bool tracing = ZVDebugTraceFlag;
    ZVDebugTraceFlag = false;
    bool opened;
    {
        ZVContextPush push(ctxt);
        opened = ZVStackOpenRect(stack, rect, as_sheet ? kZVStackModeSheet : kZVStackModeModal,
                                 as_sheet ? parent : nullptr, 0, 0);
    }
    ZVDebugTraceFlag = tracing;
    return opened ? Opened::kShown : Opened::kFailed;
}

// The text "ZVdialogdata" holds after a dialog.
bool DialogAnswer(ZVExecContext &ctxt, ZVStringRef &r_answer)
{
    ZVVariable *data = DialogData();
    ZVValueRef value = data != nullptr ? ZVVariableGetValue(data) : nullptr;
    return value != nullptr && ZVExecContextConvertToString(ctxt, value, r_answer);
}

// "true" when the text's first strong character is right to left.
bool CreateDirectionFlag(ZVStringRef text, ZVStringRef &r_flag)
{
    bool rtl = text != nullptr && ZVStringGetFirstStrongDirection(text, 0) == 1;
    return ZVStringCreateWithCString(rtl ? "true" : "false", r_flag);
}

// The texts joined by line feeds, in a new string.
bool CreateJoined(const ZVStringRef *texts, uint32_t count, ZVStringRef &r_joined)
{
    if (!ZVStringCreateMutable(0, r_joined))
        return false;
    for (uint32_t i = 0; i < count; i++)
        if ((i > 0 && !ZVStringAppendNativeChar(r_joined, '\n')) || !ZVStringAppend(r_joined, texts[i]))
        {
            ZVValueRelease(r_joined);
            return false;
        }
    return true;
}

// "it" and the result after a dialog: the answer and an empty result, or, cancelled or with no
// answer, "it" empty and the result "Cancel".
void FinishDialog(ZVExecContext &ctxt, bool answered, bool cancelled, ZVStringRef answer)
{
    if (answered && !cancelled)
    {
        ZVExecContextSetIt(ctxt, answer);
        ZVExecContextClearResult(ctxt);
        return;
    }
    ZVExecContextClearIt(ctxt);
    ZVResultSetCString("Cancel");
}

// An answer form through its dialog stack; an empty answer is cancelled.
void AnswerThroughStack(ZVExecContext &ctxt, const char *stack, const char *kind, bool as_sheet,
                        const ZVStringRef *arguments, uint32_t count)
{
    ZVStringRef answer = nullptr;
    if (!ZVDialogExecCustomAnswerDialog(ctxt, stack, kind, as_sheet, arguments, count, answer))
        return;
    FinishDialog(ctxt, true, ZVStringIsEmpty(answer), answer);
    ZVValueRelease(answer);
}

// An ask form through its dialog stack.
void AskThroughStack(ZVExecContext &ctxt, const char *stack, const char *kind, bool as_sheet,
                     const ZVStringRef *arguments, uint32_t count)
{
    ZVStringRef answer = nullptr;
    bool cancelled = false;
    bool answered = ZVDialogExecCustomAskDialog(ctxt, stack, kind, as_sheet, arguments, count, answer, cancelled);
    FinishDialog(ctxt, answered, cancelled, answer);
    if (answer != nullptr)
        ZVValueRelease(answer);
}

void ReleaseTypes(ZVStringRef *lines, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        ZVValueRelease(lines[i]);
    ZVMemoryDeallocate(lines);
}

// Every type value split at line feeds, all the lines in order, in a new array of new strings.
bool CollectTypes(const ZVStringRef *types, uint32_t count, ZVStringRef *&r_lines, uint32_t &r_count)
{
    r_lines = nullptr;
    r_count = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        ZVRange *ranges = nullptr;
        uint32_t ranges_count = 0;
        if (!ZVStringSplitIntoRanges(types[i], '\n', kZVStringOptionCompareExact, ranges, ranges_count))
            return false;
        bool ok = ZVMemoryReallocate(r_lines, sizeof(ZVStringRef) * (size_t(r_count) + ranges_count), r_lines);
        for (uint32_t j = 0; ok && j < ranges_count; j++)
        {
            ok = ZVStringCopySubstring(types[i], ranges[j].offset, ranges[j].length, r_lines[r_count]);
            if (ok)
                r_count++;
        }
        ZVMemoryDeallocate(ranges);
        if (!ok)
        {
            ReleaseTypes(r_lines, r_count);
            return false;
        }
    }
    return true;
}

bool UseSystemFileDialogs()
{
    return ZVSystemFileSelector && ZVDisplayCurrent != nullptr && ZVDisplayCurrent->HasFeature(kFeatureFileDialogs);
}

uint32_t FileDialogFlags(bool plural, bool as_sheet)
{
    return (plural ? uint32_t(kZVFileDialogMultiple) : 0u) | (as_sheet ? uint32_t(kZVFileDialogSheet) : 0u);
}

// "it" and the result after a system dialog: the paths and the reported type, or "Cancel".
void FinishSystemDialog(ZVExecContext &ctxt, int32_t code, ZVStringRef paths, ZVStringRef result)
{
    if (code == 0 && paths != nullptr)
    {
        ZVExecContextSetIt(ctxt, paths);
        if (result != nullptr && !ZVStringIsEmpty(result))
            ZVResultSetValue(result);
        else
            ZVExecContextClearResult(ctxt);
    }
    else
    {
        ZVExecContextClearIt(ctxt);
        ZVResultSetCString("Cancel");
    }
    if (paths != nullptr)
        ZVValueRelease(paths);
    if (result != nullptr)
        ZVValueRelease(result);
}

// The colour the colour dialog gave last; the start of the next one that names none.
ZVColor s_last_colour = {0, 0, 0, 0, 0};

} // namespace

const char *ZVDialogKindWord(int32_t kind)
{
    if (kind < 0 || kind >= int32_t(sizeof(kKindWords) / sizeof(kKindWords[0])))
        return kKindWords[0];
    return kKindWords[kind];
}

bool ZVDialogExecCustomAnswerDialog(ZVExecContext &ctxt, const char *stack, const char *kind, bool as_sheet,
                                    const ZVStringRef *arguments, uint32_t count, ZVStringRef &r_answer)
{
    if (!StoreRequest("answer", kind, arguments, count))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    switch (OpenDialogStack(ctxt, stack, as_sheet))
    {
    case Opened::kShown:
        break;
    case Opened::kNoWindow:
        ZVExecRoutineNotAvailable(ctxt, kCustomAnswerDialogMethod);
        ctxt.status = kZVExecStatusError;
        return false;
    case Opened::kNotFound:
        // The dialog is handled nowhere: the project has no stack of that name.
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorCommandNotHandled, reinterpret_cast<ZVValueRef>(
                                                                          ZVNameLookupCString(stack)));
        return false;
    case Opened::kFailed:
        ctxt.status = kZVExecStatusError;
        return false;
    }
    if (!DialogAnswer(ctxt, r_answer))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    return true;
}

bool ZVDialogExecCustomAskDialog(ZVExecContext &ctxt, const char *stack, const char *kind, bool as_sheet,
                                 const ZVStringRef *arguments, uint32_t count, ZVStringRef &r_answer,
                                 bool &r_cancelled)
{
    r_answer = nullptr;
    r_cancelled = false;
    if (!StoreRequest("ask", kind, arguments, count) || OpenDialogStack(ctxt, stack, as_sheet) != Opened::kShown ||
        !DialogAnswer(ctxt, r_answer))
        return false;
    r_cancelled = ZVStringGetLength(r_answer) == 1 && ZVStringGetCharAtIndex(r_answer, 0) == 0;
    return true;
}

void ZVDialogExecAnswerNotify(ZVExecContext &ctxt, int32_t kind, ZVStringRef prompt, const ZVStringRef *buttons,
                              uint32_t count, ZVStringRef title, bool as_sheet)
{
    ZVStringRef joined, direction;
    if (!CreateJoined(buttons, count, joined))
        return;
    if (!CreateDirectionFlag(prompt, direction))
    {
        ZVValueRelease(joined);
        return;
    }
    const ZVStringRef arguments[] = {title, prompt, joined, direction};
    AnswerThroughStack(ctxt, "Answer Dialog", ZVDialogKindWord(kind), as_sheet, arguments, 4);
    ZVValueRelease(joined);
    ZVValueRelease(direction);
}

void ZVDialogExecAnswerColor(ZVExecContext &ctxt, const ZVColor *initial, ZVStringRef title, bool as_sheet)
{
    if (ZVSystemColorSelector && ZVDisplayCurrent != nullptr && ZVDisplayCurrent->HasFeature(kFeatureColorDialog))
    {
        bool chosen = false;
        ZVColor colour = {};
        ZVWindowsDialogChooseColor(initial != nullptr ? *initial : s_last_colour, title, chosen, colour);
        ZVStringRef text = nullptr;
        if (chosen && ZVStringCreateMutable(0, text) &&
            ZVStringAppendFormat(text, "%d,%d,%d", colour.red >> 8, colour.green >> 8, colour.blue >> 8))
        {
            s_last_colour = colour;
            ZVExecContextSetIt(ctxt, text);
            ZVExecContextClearResult(ctxt);
        }
        else
        {
            ZVExecContextClearIt(ctxt);
            ZVResultSetCString("Cancel");
        }
        if (text != nullptr)
            ZVValueRelease(text);
        return;
    }
    ZVStringRef colour;
    if (!ZVStringCreateMutable(0, colour))
        return;
    if (initial != nullptr &&
        !ZVStringAppendFormat(colour, "%d,%d,%d", initial->red >> 8, initial->green >> 8, initial->blue >> 8))
    {
        ZVValueRelease(colour);
        return;
    }
    const ZVStringRef arguments[] = {title, colour};
    AnswerThroughStack(ctxt, "Color Chooser", "color", as_sheet, arguments, 2);
    ZVValueRelease(colour);
}

void ZVDialogExecAnswerFileWithFilter(ZVExecContext &ctxt, bool plural, ZVStringRef prompt, ZVStringRef filter,
                                      ZVStringRef initial, ZVStringRef title, bool as_sheet)
{
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    if (UseSystemFileDialogs())
    {
        ZVStringRef paths = nullptr, result = nullptr;
        int32_t code = ZVWindowsDialogAnswerFileWithFilter(prompt, title, filter, initial,
                                                           FileDialogFlags(plural, as_sheet), paths, result);
        FinishSystemDialog(ctxt, code, paths, result);
        return;
    }
    const ZVStringRef arguments[] = {title, prompt, filter, initial, nullptr};
    AnswerThroughStack(ctxt, "File Selector", plural ? "files" : "file", as_sheet, arguments, 5);
}

void ZVDialogExecAnswerFile(ZVExecContext &ctxt, bool plural, ZVStringRef prompt, ZVStringRef initial,
                            ZVStringRef title, bool as_sheet)
{
    ZVDialogExecAnswerFileWithFilter(ctxt, plural, prompt, nullptr, initial, title, as_sheet);
}

void ZVDialogExecAnswerFileWithTypes(ZVExecContext &ctxt, bool plural, ZVStringRef prompt, ZVStringRef initial,
                                     const ZVStringRef *types, uint32_t count, ZVStringRef title, bool as_sheet)
{
    ZVStringRef *lines;
    uint32_t lines_count;
    ZVStringRef joined;
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt) || !CollectTypes(types, count, lines, lines_count))
        return;
    if (UseSystemFileDialogs())
    {
        ZVStringRef paths = nullptr, result = nullptr;
        int32_t code = ZVWindowsDialogAnswerFileWithTypes(prompt, title, lines, lines_count, initial,
                                                          FileDialogFlags(plural, as_sheet), paths, result);
        FinishSystemDialog(ctxt, code, paths, result);
    }
    else if (CreateJoined(lines, lines_count, joined))
    {
        const ZVStringRef arguments[] = {title, prompt, nullptr, initial, joined};
        AnswerThroughStack(ctxt, "File Selector", plural ? "files" : "file", as_sheet, arguments, 5);
        ZVValueRelease(joined);
    }
    ReleaseTypes(lines, lines_count);
}

void ZVDialogExecAnswerFolder(ZVExecContext &ctxt, bool plural, ZVStringRef prompt, ZVStringRef initial,
                              ZVStringRef title, bool as_sheet)
{
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    if (UseSystemFileDialogs())
    {
        ZVStringRef path = nullptr, result = nullptr;
        int32_t code = ZVWindowsDialogAnswerFolder(prompt, title, initial, FileDialogFlags(false, as_sheet), path, result);
        FinishSystemDialog(ctxt, code, path, result);
        return;
    }
    const ZVStringRef arguments[] = {title, prompt, initial, nullptr};
    AnswerThroughStack(ctxt, "File Selector", plural ? "folders" : "folder", as_sheet, arguments, 4);
}

void ZVDialogExecAskQuestion(ZVExecContext &ctxt, int32_t kind, ZVStringRef prompt, ZVStringRef initial, bool hint,
                             ZVStringRef title, bool as_sheet)
{
    ZVStringRef direction;
    if (!CreateDirectionFlag(prompt, direction))
        return;
    const ZVStringRef arguments[] = {title, prompt, initial, direction};
    AskThroughStack(ctxt, "Ask Dialog", ZVDialogKindWord(kind), as_sheet, arguments, 4);
    ZVValueRelease(direction);
}

void ZVDialogExecAskPassword(ZVExecContext &ctxt, bool clear, ZVStringRef prompt, ZVStringRef initial, bool hint,
                             ZVStringRef title, bool as_sheet)
{
    const ZVStringRef arguments[] = {title, prompt, initial};
    AskThroughStack(ctxt, "Ask Dialog", clear ? "clear" : "password", as_sheet, arguments, 3);
}

void ZVDialogExecAskFileWithFilter(ZVExecContext &ctxt, ZVStringRef prompt, ZVStringRef initial, ZVStringRef filter,
                                   ZVStringRef title, bool as_sheet)
{
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
        return;
    if (UseSystemFileDialogs())
    {
        ZVStringRef paths = nullptr, result = nullptr;
        int32_t code = ZVWindowsDialogAskFileWithFilter(prompt, title, filter, initial, FileDialogFlags(false, as_sheet),
                                                        paths, result);
        FinishSystemDialog(ctxt, code, paths, result);
        return;
    }
    const ZVStringRef arguments[] = {title, prompt, filter, initial, nullptr};
    AskThroughStack(ctxt, "File Selector", "file", as_sheet, arguments, 5);
}

void ZVDialogExecAskFile(ZVExecContext &ctxt, ZVStringRef prompt, ZVStringRef initial, ZVStringRef title,
                         bool as_sheet)
{
    ZVDialogExecAskFileWithFilter(ctxt, prompt, initial, nullptr, title, as_sheet);
}

void ZVDialogExecAskFileWithTypes(ZVExecContext &ctxt, ZVStringRef prompt, ZVStringRef initial,
                                  const ZVStringRef *types, uint32_t count, ZVStringRef title, bool as_sheet)
{
    ZVStringRef *lines;
    uint32_t lines_count;
    ZVStringRef joined;
    if (!ZVExecContextEnsureDiskAccessAllowed(ctxt) || !CollectTypes(types, count, lines, lines_count))
        return;
    if (UseSystemFileDialogs())
    {
        ZVStringRef paths = nullptr, result = nullptr;
        int32_t code = ZVWindowsDialogAskFileWithTypes(prompt, title, lines, lines_count, initial,
                                                       FileDialogFlags(false, as_sheet), paths, result);
        FinishSystemDialog(ctxt, code, paths, result);
    }
    else if (CreateJoined(lines, lines_count, joined))
    {
        const ZVStringRef arguments[] = {title, prompt, nullptr, initial, joined};
        AskThroughStack(ctxt, "File Selector", "file", as_sheet, arguments, 5);
        ZVValueRelease(joined);
    }
    ReleaseTypes(lines, lines_count);
}

void ZVDialogGetColorDialogColors(ZVExecContext &ctxt, uint32_t &r_count, ZVStringRef *&r_values)
{
    r_count = 0;
    r_values = nullptr;
    ZVColor colours[16];
    ZVWindowsDialogGetCustomColors(colours);
    if (!ZVMemoryNewArray(16, r_values))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    for (uint32_t i = 0; i < 16; i++)
    {
        ZVStringRef text = nullptr;
        if (!ZVStringCreateMutable(0, text) ||
            (colours[i].flags != 0 && !ZVStringAppendFormat(text, "%d,%d,%d", colours[i].red >> 8,
                                                            colours[i].green >> 8, colours[i].blue >> 8)))
        {
            if (text != nullptr)
                ZVValueRelease(text);
            break;
        }
        r_values[r_count++] = text;
    }
}

void ZVDialogSetColorDialogColors(ZVExecContext &ctxt, uint32_t count, const ZVStringRef *values)
{
    ZVColor colours[16] = {};
    for (uint32_t i = 0; i < 16 && i < count; i++)
    {
        if (values[i] == nullptr || ZVStringIsEmpty(values[i]))
            continue;
        if (!ZVDisplayParseColorText(values[i], colours[i]))
            break;
        colours[i].flags = 7;
    }
    ZVWindowsDialogSetCustomColors(colours);
}
