// The answer and ask commands. The parse reads the kind word and then only the operands that
// kind takes, so that a word the kind does not know ("ask color x") begins the prompt. exec
// evaluates the operands with the codes of their role and calls the kind's one routine.

#include "syntax/dialog_commands.h"

#include "foundation/foundation.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "modules/dialog.h"
#include "modules/multimedia.h"
#include "modules/printing.h"
#include "script/compile.h"
#include "script/evaluate.h"
#include "script/exec_value.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/scanner.h"
#include "syntax/core_statements.h"
#include "syntax/statement_frame.h"

namespace
{

// Parse errors.
enum : uint16_t
{
    kAnswerBadPage = 11,
    kAnswerBadOperands = 12,
    kDialogBadTitle = 13,
    kAskBadPrompt = 19,
    kAskBadDefault = 20,
};

// Execution errors.
enum : int32_t
{
    kExecBadPath = 1,
    kExecBadFileOperand = 20,
    kExecBadMessage = 21,
    kExecBadTitle = 22,
    kExecBadAskText = 29,
};

// The words of the dialog table.
enum : int32_t
{
    kKindPlain = 0,
    kKindClear = 1,
    kKindColor = 2,
    kKindEffect = 3,
    kKindError = 4,
    kKindFile = 5,
    kKindFolder = 6,
    kKindInformation = 7,
    kKindPassword = 8,
    kKindPrinter = 9,
    kKindQuestion = 11,
    kKindRecord = 12,
    kKindTitled = 13,
    kKindWarning = 14,
    kKindSheet = 15,
    kKindFiles = 16,
    kKindTypes = 17,
    kKindPage = 19,
    kKindSetup = 20,
    kKindPageSetup = 21,
    kKindHint = 22,
};

// Words of other tables.
enum : int32_t
{
    kRepeatWith = 7,
    kCommandFilter = 40,
    kCommandSheet = 110,
    kCommandType = 122,
    kPrepositionAs = 2,
    kOfOf = 8,
};

bool SkipKind(ZVScriptPoint &sp, int32_t id) { return ZVCommandSkip(sp, kZVKeywordTableDialog, kZVTokenClassWord, id); }
bool SkipWith(ZVScriptPoint &sp) { return ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWith); }
bool SkipFilter(ZVScriptPoint &sp) { return ZVCommandSkip(sp, kZVKeywordTableCommand, kZVTokenClassCommand, kCommandFilter); }
bool SkipType(ZVScriptPoint &sp)
{
    return ZVCommandSkip(sp, kZVKeywordTableCommand, kZVTokenClassCommand, kCommandType) || SkipKind(sp, kKindTypes);
}
bool SkipOr(ZVScriptPoint &sp)
{
    return ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassBinaryOperator, kZVOperatorOr);
}
bool SkipAnd(ZVScriptPoint &sp)
{
    return ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassBinaryOperator, kZVOperatorAnd);
}

// Whether "filter", "type" or "types" comes next; nothing is consumed.
bool NextIsFilterOrType(ZVScriptPoint &sp)
{
    ZVScriptPoint saved;
    ZVScriptPointSave(sp, saved);
    bool found = SkipFilter(sp) || SkipType(sp);
    ZVScriptPointRestore(sp, saved);
    return found;
}

// One more factor into the statement's list.
bool ParseListFactor(ZVScriptPoint &sp, ZVDialogStatement &statement)
{
    ZVExpression *factor = nullptr;
    if (!ZVCommandParseFactor(sp, factor))
    {
        delete factor;
        return false;
    }
    if (!ZVMemoryReallocate(statement.list, sizeof(ZVExpression *) * (size_t(statement.list_count) + 1),
                            statement.list))
    {
        delete factor;
        return false;
    }
    statement.list[statement.list_count++] = factor;
    return true;
}

// The file operands after the prompt: an optional "with" and default path (unless "filter" or
// "type" follows that "with"), then "with filter f" or "with type t1 or type t2 ...", or, when
// of_type is allowed, "of type f".
bool ParseFileOperands(ZVScriptPoint &sp, ZVDialogStatement &statement, bool of_type)
{
    ZVScriptPoint before_with;
    ZVScriptPointSave(sp, before_with);
    if (SkipWith(sp))
    {
        if (NextIsFilterOrType(sp))
            ZVScriptPointRestore(sp, before_with);
        else if (!ZVCommandParseExpression(sp, statement.second))
            return false;
    }
    if (SkipWith(sp))
    {
        if (SkipFilter(sp))
            return ZVCommandParseExpression(sp, statement.filter);
        if (!SkipType(sp))
            return false;
        do
        {
            if (!ParseListFactor(sp, statement))
                return false;
        } while (SkipOr(sp) && SkipType(sp));
        return true;
    }
    if (of_type && ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassOf, kOfOf))
        return SkipType(sp) && ZVCommandParseExpression(sp, statement.filter);
    return true;
}

// "titled" and its expression, then "as sheet".
ZVParseStatus ParseTail(ZVScriptPoint &sp, ZVDialogStatement &statement)
{
    if (SkipKind(sp, kKindTitled) && !ZVCommandParseExpression(sp, statement.title))
        return ZVCommandFail(sp, kDialogBadTitle);
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, kPrepositionAs))
    {
        if (!SkipKind(sp, kKindSheet) &&
            !ZVCommandSkip(sp, kZVKeywordTableCommand, kZVTokenClassCommand, kCommandSheet))
            return ZVCommandFail(sp, kAnswerBadOperands);
        statement.sheet = true;
    }
    return kZVParseStatusNormal;
}

// Every expression of the list to a string, in a new array; on failure nothing is left.
bool EvalList(ZVExecContext &ctxt, ZVExpression *const *list, uint32_t count, int32_t code, ZVStringRef *&r_values)
{
    r_values = nullptr;
    if (count == 0)
        return true;
    if (!ZVMemoryReallocate(r_values, sizeof(ZVStringRef) * size_t(count), r_values))
        return false;
    for (uint32_t i = 0; i < count; i++)
        if (!ZVExecContextEvalExpr(ctxt, list[i], code, r_values[i]))
        {
            for (uint32_t j = 0; j < i; j++)
                ZVValueRelease(r_values[j]);
            ZVMemoryDeallocate(r_values);
            r_values = nullptr;
            return false;
        }
    return true;
}

void ReleaseList(ZVStringRef *values, uint32_t count)
{
    for (uint32_t i = 0; i < count && values != nullptr; i++)
        ZVValueRelease(values[i]);
    if (values != nullptr)
        ZVMemoryDeallocate(values);
}

void ReleaseIfAny(ZVStringRef value)
{
    if (value != nullptr)
        ZVValueRelease(value);
}

// The default path made absolute against the current folder; error 1 when it cannot be (also
// when the system layer is not up, rather than reaching through it).
bool ResolvePath(ZVExecContext &ctxt, ZVStringRef &x_path)
{
    if (x_path == nullptr)
        return true;
    ZVStringRef resolved = nullptr, folder = nullptr;
    bool ok = ZVSystemObject != nullptr && ZVSystemResolvePath(x_path, resolved);
    if (ok && (ZVStringGetLength(resolved) == 0 || ZVStringGetCharAtIndex(resolved, 0) != '/'))
    {
        // A relative path stays relative in the resolver; the dialog needs it absolute.
        ZVStringRef absolute = nullptr;
        ok = ZVSystemGetCurrentFolder(folder) && !ZVStringIsEmpty(folder) && ZVStringCreateMutable(0, absolute);
        ok = ok && ZVStringAppend(absolute, folder) && ZVStringAppendNativeChar(absolute, '/') &&
             ZVStringAppend(absolute, resolved);
        ZVValueRelease(resolved);
        resolved = absolute;
    }
    if (folder != nullptr)
        ZVValueRelease(folder);
    if (!ok)
    {
        if (resolved != nullptr)
            ZVValueRelease(resolved);
        ZVExecContextLegacyThrow(ctxt, kExecBadPath);
        return false;
    }
    ZVValueRelease(x_path);
    x_path = resolved;
    return true;
}

} // namespace

ZVDialogStatement::~ZVDialogStatement()
{
    delete title;
    delete prompt;
    delete second;
    delete filter;
    for (uint32_t i = 0; i < list_count; i++)
        delete list[i];
    if (list != nullptr)
        ZVMemoryDeallocate(list);
}

// ---- answer -------------------------------------------------------------------------------------

ZVParseStatus ZVAnswerStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    const ZVKeywordEntry *row = nullptr;
    if (SkipKind(sp, kKindPage))
    {
        if (!SkipKind(sp, kKindSetup))
            return ZVCommandFail(sp, kAnswerBadPage);
        kind = kKindPageSetup;
    }
    else if (ZVCommandNextWord(sp, kZVKeywordTableDialog, row))
        kind = row->token_id;

    bool ok = true;
    switch (kind)
    {
    case kKindColor:
        if (SkipWith(sp))
            ok = ZVCommandParseExpression(sp, second);
        break;
    case kKindEffect:
    case kKindPrinter:
    case kKindRecord:
    case kKindPageSetup:
        break;
    case kKindFile:
    case kKindFiles:
        ok = ZVCommandParseExpression(sp, prompt) && ParseFileOperands(sp, *this, true);
        break;
    case kKindFolder:
        ok = ZVCommandParseExpression(sp, prompt) && (!SkipWith(sp) || ZVCommandParseExpression(sp, second));
        break;
    default:
        ok = ZVCommandParseExpression(sp, prompt);
        if (ok && SkipWith(sp))
            do
                ok = ParseListFactor(sp, *this);
            while (ok && (SkipOr(sp) || SkipAnd(sp)));
        break;
    }
    if (!ok)
        return ZVCommandFail(sp, kAnswerBadOperands);
    return ParseTail(sp, *this);
}

void ZVAnswerStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef title_text;
    if (!ZVExecContextEvalOptionalExprOrDefault(ctxt, title, ZVEmptyString, kExecBadTitle, title_text))
        return;
    switch (kind)
    {
    case kKindColor:
    {
        ZVColor colour = {};
        bool has_colour = false;
        // A value that is not a colour fails the command (20); no dialog opens.
        if (second != nullptr && !(has_colour = ZVExecContextEvalExprKind15(ctxt, second, kExecBadFileOperand, colour)))
            break;
        ZVDialogExecAnswerColor(ctxt, has_colour ? &colour : nullptr, title_text, sheet);
        break;
    }
    case kKindEffect:
        ZVMultimediaExecAnswerEffect(ctxt);
        break;
    case kKindRecord:
        ZVMultimediaExecAnswerRecord(ctxt);
        break;
    case kKindPrinter:
        ZVPrintingExecAnswerPrinter(ctxt, sheet);
        break;
    case kKindPageSetup:
        ZVPrintingExecAnswerPageSetup(ctxt, sheet);
        break;
    case kKindFile:
    case kKindFiles:
    {
        ZVStringRef prompt_text = nullptr, path = nullptr, filter_text = nullptr, *types = nullptr;
        if (ZVExecContextEvalOptionalExprOrDefault(ctxt, prompt, ZVEmptyString, kExecBadFileOperand, prompt_text) &&
            ZVExecContextEvalOptionalExpr(ctxt, second, kExecBadFileOperand, path) &&
            ZVExecContextEvalOptionalExprOrDefault(ctxt, filter, ZVEmptyString, kExecBadFileOperand, filter_text) &&
            ResolvePath(ctxt, path) && EvalList(ctxt, list, list_count, kExecBadFileOperand, types))
        {
            bool plural = kind == kKindFiles;
            if (list_count > 0)
                ZVDialogExecAnswerFileWithTypes(ctxt, plural, prompt_text, path, types, list_count, title_text, sheet);
            else
                ZVDialogExecAnswerFileWithFilter(ctxt, plural, prompt_text, filter_text, path, title_text, sheet);
            ReleaseList(types, list_count);
        }
        ReleaseIfAny(prompt_text);
        ReleaseIfAny(path);
        ReleaseIfAny(filter_text);
        break;
    }
    case kKindFolder:
    {
        ZVStringRef prompt_text = nullptr, path = nullptr;
        if (ZVExecContextEvalOptionalExprOrDefault(ctxt, prompt, ZVEmptyString, kExecBadFileOperand, prompt_text) &&
            ZVExecContextEvalOptionalExpr(ctxt, second, kExecBadFileOperand, path) && ResolvePath(ctxt, path))
            ZVDialogExecAnswerFolder(ctxt, false, prompt_text, path, title_text, sheet);
        ReleaseIfAny(prompt_text);
        ReleaseIfAny(path);
        break;
    }
    default:
    {
        ZVStringRef prompt_text = nullptr, *buttons = nullptr;
        if (ZVExecContextEvalExpr(ctxt, prompt, kExecBadMessage, prompt_text) &&
            EvalList(ctxt, list, list_count, kExecBadMessage, buttons))
        {
            ZVDialogExecAnswerNotify(ctxt, kind, prompt_text, buttons, list_count, title_text, sheet);
            ReleaseList(buttons, list_count);
        }
        ReleaseIfAny(prompt_text);
        break;
    }
    }
    ZVValueRelease(title_text);
}

// ---- ask ----------------------------------------------------------------------------------------

ZVParseStatus ZVAskStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVScriptPoint before_kind;
    ZVScriptPointSave(sp, before_kind);
    const ZVKeywordEntry *row = nullptr;
    if (ZVCommandNextWord(sp, kZVKeywordTableDialog, row))
        kind = row->token_id;

    if (kind == kKindFile)
    {
        if (!ZVCommandParseExpression(sp, prompt))
            return ZVCommandFail(sp, kAskBadPrompt);
        if (!ParseFileOperands(sp, *this, false))
            return ZVCommandFail(sp, kAskBadDefault);
        return ParseTail(sp, *this);
    }
    if (kind == kKindPassword)
    {
        if (SkipKind(sp, kKindClear))
            kind = kKindClear;
    }
    else if (kind != kKindPlain && kind != kKindError && kind != kKindInformation && kind != kKindQuestion &&
             kind != kKindWarning)
        ZVScriptPointRestore(sp, before_kind); // the word begins the prompt
    if (!ZVCommandParseExpression(sp, prompt))
        return ZVCommandFail(sp, kAskBadPrompt);
    if (SkipWith(sp))
    {
        hint = SkipKind(sp, kKindHint);
        if (!ZVCommandParseExpression(sp, second))
            return ZVCommandFail(sp, kAskBadDefault);
    }
    return ParseTail(sp, *this);
}

void ZVAskStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef title_text = nullptr;
    if (!ZVExecContextEvalOptionalExpr(ctxt, title, kExecBadTitle, title_text))
        return;
    ZVStringRef prompt_text = nullptr, initial = nullptr;
    if (kind == kKindFile)
    {
        ZVStringRef filter_text = nullptr, *types = nullptr;
        if (ZVExecContextEvalOptionalExpr(ctxt, prompt, kExecBadFileOperand, prompt_text) &&
            ZVExecContextEvalOptionalExpr(ctxt, second, kExecBadFileOperand, initial) &&
            ZVExecContextEvalOptionalExpr(ctxt, filter, kExecBadFileOperand, filter_text) &&
            ResolvePath(ctxt, initial) && EvalList(ctxt, list, list_count, kExecBadFileOperand, types))
        {
            if (list_count > 0)
                ZVDialogExecAskFileWithTypes(ctxt, prompt_text, initial, types, list_count, title_text, sheet);
            else if (filter_text != nullptr)
                ZVDialogExecAskFileWithFilter(ctxt, prompt_text, initial, filter_text, title_text, sheet);
            else
                ZVDialogExecAskFile(ctxt, prompt_text, initial, title_text, sheet);
            ReleaseList(types, list_count);
        }
        ReleaseIfAny(filter_text);
    }
    else if (ZVExecContextEvalExpr(ctxt, prompt, kExecBadAskText, prompt_text) &&
             ZVExecContextEvalOptionalExpr(ctxt, second, kExecBadAskText, initial))
    {
        if (kind == kKindClear || kind == kKindPassword)
            ZVDialogExecAskPassword(ctxt, kind == kKindClear, prompt_text, initial, hint, title_text, sheet);
        else
            ZVDialogExecAskQuestion(ctxt, kind, prompt_text, initial, hint, title_text, sheet);
    }
    ReleaseIfAny(prompt_text);
    ReleaseIfAny(initial);
    ReleaseIfAny(title_text);
}

// ---- The syntax trace ----------------------------------------------------------------------------

void ZVAnswerStatement::compile(ZVSyntaxTrace &trace)
{
    ZVCompileOperand as_sheet = ZVCompileBoolean(sheet);
    switch (kind)
    {
    case kKindColor:
        ZVStatementCompileWith(trace, *this, "Dialog.AnswerColor", {second, title, as_sheet});
        return;
    case kKindEffect:
        ZVStatementCompileWith(trace, *this, "Multimedia.AnswerEffect", {});
        return;
    case kKindRecord:
        ZVStatementCompileWith(trace, *this, "Multimedia.AnswerRecord", {});
        return;
    case kKindPrinter:
        ZVStatementCompileWith(trace, *this, "Printing.AnswerPrinter", {as_sheet});
        return;
    case kKindPageSetup:
        ZVStatementCompileWith(trace, *this, "Printing.AnswerPageSetup", {as_sheet});
        return;
    case kKindFolder:
        ZVStatementCompileWith(trace, *this, "Dialog.AnswerFolder",
                               {ZVCompileBoolean(false), prompt, second, title, as_sheet});
        return;
    case kKindFile:
    case kKindFiles:
    {
        ZVCompileOperand plural = ZVCompileBoolean(kind == kKindFiles);
        if (list_count == 0)
        {
            ZVStatementCompileWith(trace, *this, filter != nullptr ? "Dialog.AnswerFileWithFilter" : "Dialog.AnswerFile",
                                   {plural, prompt, filter, second, title, as_sheet});
            return;
        }
        ZVStatementCompileBegin(trace, *this);
        uint32_t pushed = ZVCompileOperands(trace, {plural, prompt, second});
        pushed += ZVCompileNodeList(trace, list, list_count);
        pushed += ZVCompileOperands(trace, {title, as_sheet});
        ZVStatementCompileEnd(trace, "Dialog.AnswerFileWithTypes", pushed);
        return;
    }
    default:
    {
        ZVStatementCompileBegin(trace, *this);
        uint32_t pushed = ZVCompileOperands(trace, {ZVCompileInteger(kind), prompt});
        pushed += ZVCompileNodeList(trace, list, list_count);
        pushed += ZVCompileOperands(trace, {title, as_sheet});
        ZVStatementCompileEnd(trace, "Dialog.AnswerNotify", pushed);
        return;
    }
    }
}

void ZVAskStatement::compile(ZVSyntaxTrace &trace)
{
    ZVCompileOperand as_sheet = ZVCompileBoolean(sheet);
    if (kind == kKindFile && list_count > 0)
    {
        ZVStatementCompileBegin(trace, *this);
        uint32_t pushed = ZVCompileOperands(trace, {prompt, second});
        pushed += ZVCompileNodeList(trace, list, list_count);
        pushed += ZVCompileOperands(trace, {title, as_sheet});
        ZVStatementCompileEnd(trace, "Dialog.AskFileWithTypes", pushed);
    }
    else if (kind == kKindFile && filter != nullptr)
        ZVStatementCompileWith(trace, *this, "Dialog.AskFileWithFilter", {prompt, second, filter, title, as_sheet});
    else if (kind == kKindFile)
        ZVStatementCompileWith(trace, *this, "Dialog.AskFile", {prompt, second, title, as_sheet});
    else if (kind == kKindClear || kind == kKindPassword)
        ZVStatementCompileWith(trace, *this, "Dialog.AskPassword",
                               {ZVCompileBoolean(kind == kKindClear), prompt, second, ZVCompileBoolean(hint), title, as_sheet});
    else
        ZVStatementCompileWith(trace, *this, "Dialog.AskQuestion",
                               {ZVCompileInteger(kind), prompt, second, ZVCompileBoolean(hint), title, as_sheet});
}
