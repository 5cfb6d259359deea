// The Dialog module's routines. The request text is built and stored the same way whether a
// dialog can open or not, so a dialog stack's scripts and the tests read one format. This build
// has only the display without a user interface, which reports none of the platform dialogs'
// features and opens no window, so every form ends at the dialog stack that cannot open.

#include "modules/dialog.h"

#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/exec_value.h"
#include "script/syntax_services.h"
#include "script/variable.h"
#include "syntax/module_routines.h"

namespace
{

// Index order of the kind ids of the statements' keyword table.
const char *const kKindWords[] = {"plain", "clear",       "color",    "effect",  "error",
                                  "file",  "folder",      "information", "password", "printer",
                                  "program", "question",  "record",   "titled",  "warning"};

const ZVExecMethodInfo kCustomAnswerDialogMethod = {"Dialog.CustomAnswerDialog", 6};

// "answer <kind>" or "ask <kind>" and each argument after a character 0, into "ZVdialogdata".
bool StoreRequest(const char *verb, const char *kind, const ZVStringRef *arguments, uint32_t count)
{
    ZVVariable *data;
    if (!ZVVariableEnsureGlobal(ZVNameLookupCString("ZVdialogdata"), data))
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

// The dialog stack's window. No window opens without a user interface.
bool OpenDialogStack(ZVExecContext &ctxt, const char *stack, bool as_sheet) { return false; }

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
    if (!OpenDialogStack(ctxt, stack, as_sheet))
    {
        ZVExecRoutineNotAvailable(ctxt, kCustomAnswerDialogMethod);
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVVariable *data = ZVVariableLookupGlobalWithCString("ZVdialogdata");
    ZVValueRef value = data != nullptr ? ZVVariableGetValue(data) : nullptr;
    if (value == nullptr || !ZVExecContextConvertToString(ctxt, value, r_answer))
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
    if (!StoreRequest("ask", kind, arguments, count) || !OpenDialogStack(ctxt, stack, as_sheet))
        return false;
    ZVVariable *data = ZVVariableLookupGlobalWithCString("ZVdialogdata");
    ZVValueRef value = data != nullptr ? ZVVariableGetValue(data) : nullptr;
    if (value == nullptr || !ZVExecContextConvertToString(ctxt, value, r_answer))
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
    if (!CollectTypes(types, count, lines, lines_count))
        return;
    if (CreateJoined(lines, lines_count, joined))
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
    if (!CollectTypes(types, count, lines, lines_count))
        return;
    if (CreateJoined(lines, lines_count, joined))
    {
        const ZVStringRef arguments[] = {title, prompt, nullptr, initial, joined};
        AskThroughStack(ctxt, "File Selector", "file", as_sheet, arguments, 5);
        ZVValueRelease(joined);
    }
    ReleaseTypes(lines, lines_count);
}
