// The script error lists: entries appended as lines of text, with the first position, the
// entry count, the thrown flag and the suppression counter that trial parses raise; and the
// tables of the codes the scanner, the parsers and the statement loop raise.

#include "script/error_list.h"

#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/value.h"
#include "script/scanner.h"
#include "system/stack_depth.h"

#include <cstdio>
#include <new>

// Both lists are none until ZVErrorListsInitialize has run and again after ZVErrorListsFinalize.
// The functions below accept a none list, so an error added outside that time is dropped without
// harm.
ZVErrorList *ZVExecutionErrorList = nullptr;
ZVErrorList *ZVParseErrorList = nullptr;
// A counter and not a flag, so trial parses can nest: an outer one still suppresses after an inner
// one has lowered it again. It holds back new entries in both lists, but not ZVErrorListSetText or
// ZVErrorListClear.
uint16_t ZVErrorSuppressionCount = 0;
// Tied to the execution list: clearing that list forgets the object. The pointer is reset here
// without a release, so this code holds no reference to it.
ZVScriptObject *ZVErrorObject = nullptr;

// Writes r_list only on success. The caller then owns the list and ends it with
// ZVErrorListDestroy.
bool ZVErrorListCreate(ZVErrorList *&r_list)
{
    ZVStringRef text;
    if (!ZVStringCreateMutable(0, text))
        return false;
    // The list takes over the reference in text; the position, the count and the thrown flag start
    // at zero.
    ZVErrorList *list = new (std::nothrow) ZVErrorList{text, 0, 0, 0, 0};
    if (list == nullptr)
    {
        // No list exists to own the string yet, so it must be released here or it would leak.
        ZVValueRelease(text);
        return false;
    }
    r_list = list;
    return true;
}

void ZVErrorListDestroy(ZVErrorList *list)
{
    // None is accepted so that ZVErrorListsFinalize can run after an initialization that failed
    // halfway, or twice in a row.
    if (list == nullptr)
        return;
    ZVValueRelease(list->text);
    delete list;
}

bool ZVErrorListsInitialize()
{
    // Only a missing list is created, so a repeated call keeps existing lists with their entries.
    // If the second creation fails, the first list stays in its global for ZVErrorListsFinalize to
    // free.
    if (ZVExecutionErrorList == nullptr && !ZVErrorListCreate(ZVExecutionErrorList))
        return false;
    if (ZVParseErrorList == nullptr && !ZVErrorListCreate(ZVParseErrorList))
        return false;
    ZVErrorSuppressionCount = 0;
    ZVErrorObject = nullptr;
    return true;
}

void ZVErrorListsFinalize()
{
    ZVErrorListDestroy(ZVExecutionErrorList);
    ZVErrorListDestroy(ZVParseErrorList);
    // With the pointers back to none, late additions are ignored and a new ZVErrorListsInitialize
    // creates fresh lists instead of keeping freed ones.
    ZVExecutionErrorList = nullptr;
    ZVParseErrorList = nullptr;
    ZVErrorObject = nullptr;
}

namespace
{

// The text of a hint value: strings and names as they are, numbers as the formatter writes
// them, booleans as true or false, data as its bytes read as native text. Other kinds (and
// none) have no text.
bool CopyHintText(ZVValueRef hint, ZVStringRef &r_text)
{
    // On true the caller owns a reference in r_text and must release it. On false r_text may not
    // have been written, so callers set it to none themselves.
    if (hint == nullptr)
        return false;
    switch (ZVValueGetTypeCode(hint))
    {
    case kZVValueTypeCodeString:
        r_text = ZVValueRetain(reinterpret_cast<ZVStringRef>(hint));
        return true;
    case kZVValueTypeCodeName:
        // The string belongs to the name. The extra reference lets the caller release the result
        // in the same way as a newly made string.
        r_text = ZVValueRetain(ZVNameGetString(reinterpret_cast<ZVNameRef>(hint)));
        return true;
    case kZVValueTypeCodeNumber:
        return ZVStringFormat(r_text, "%@", hint);
    case kZVValueTypeCodeBoolean:
        // Booleans are compared by identity: whatever is not the ZVTrue object reads as false.
        r_text = ZVValueRetain(hint == ZVTrue ? ZVTrueString : ZVFalseString);
        return true;
    case kZVValueTypeCodeData: {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(hint);
        return ZVStringCreateWithNativeChars(ZVDataGetBytePointer(data), ZVDataGetByteCount(data), r_text);
    }
    default:
        return false;
    }
}

// Adds one entry; the hint string is borrowed and may be none.
void AddEntry(ZVErrorList *list, uint16_t code, uint16_t line, uint16_t column, ZVStringRef hint)
{
    // The gate for every entry. ZVErrorListAddCode relies on it alone; the other adding functions
    // test the same three conditions earlier just to save the work of building a hint. Once the
    // list is marked thrown, its text stays exactly as set until ZVErrorListClear, or
    // ZVErrorListSetText with thrown false.
    if (list == nullptr || ZVErrorSuppressionCount > 0 || list->thrown)
        return;
    // The first position is kept even when the entry itself is dropped below.
    if (line != 0 && list->first_line == 0)
    {
        list->first_line = line;
        list->first_column = column;
    }
    // The constant is the last index counted from 0, so the list takes one entry more than its
    // value before further ones are dropped.
    if (list->count > kZVErrorListMaximumIndex)
        return;

    // The entry is made apart and appended at once, so a failure leaves the list as it was.
    char numbers[24];
    int written = snprintf(numbers, sizeof numbers, "%s%u,%u,%u", ZVStringIsEmpty(list->text) ? "" : "\n",
                           unsigned(code), unsigned(line), unsigned(column));
    ZVStringRef entry;
    if (!ZVStringCreateMutable(0, entry))
        return;
    bool ok = ZVStringAppendNativeChars(entry, reinterpret_cast<const char_t *>(numbers), uint32_t(written));
    if (ok && !ZVStringIsEmpty(hint))
    {
        // Only the hint's first line is kept: a line end would begin a new entry.
        uint32_t length = ZVStringGetLength(hint);
        // For the hint "ab" followed by a line end and "cd", end stops at 2 and only "ab" is
        // appended. Commas in the hint are kept, so a reader must take everything after the third
        // comma as the hint.
        uint32_t end = 0;
        while (end < length && ZVStringGetCharAtIndex(hint, end) != '\n')
            end++;
        ok = ZVStringAppendNativeChar(entry, ',') && ZVStringAppendSubstring(entry, hint, 0, end);
    }
    // The count goes up only when the whole entry has reached the text, so a failed append does
    // not use up a place.
    if (ok && ZVStringAppend(list->text, entry))
        list->count++;
    ZVValueRelease(entry);
}

} // namespace

// The hint is only borrowed. A value without a text form, or one whose conversion fails, costs the
// entry its hint but not its code and position.
void ZVErrorListAdd(ZVErrorList *list, uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint)
{
    if (list == nullptr || ZVErrorSuppressionCount > 0 || list->thrown)
        return;
    ZVStringRef text = nullptr;
    // A failed conversion may have left something in text, so it is set back to none before it is
    // used and released.
    if (!CopyHintText(hint, text))
        text = nullptr;
    AddEntry(list, code, line, column, text);
    ZVValueRelease(text);
}

void ZVErrorListAddCode(ZVErrorList *list, uint16_t code, uint16_t line, uint16_t column)
{
    AddEntry(list, code, line, column, nullptr);
}

// A none hint is allowed and gives an entry without one, as does a hint that cannot be made into a
// string.
void ZVErrorListAddWithCString(ZVErrorList *list, uint16_t code, uint16_t line, uint16_t column,
                               const char *hint)
{
    if (list == nullptr || ZVErrorSuppressionCount > 0 || list->thrown)
        return;
    ZVStringRef text = nullptr;
    if (hint != nullptr && !ZVStringCreateWithCString(hint, text))
        text = nullptr;
    AddEntry(list, code, line, column, text);
    ZVValueRelease(text);
}

void ZVErrorListAddWithUInt(ZVErrorList *list, uint16_t code, uint16_t line, uint16_t column, uint32_t hint)
{
    // The largest hint, 4294967295, needs ten digits and the terminator, so 16 bytes are enough.
    char text[16];
    snprintf(text, sizeof text, "%u", unsigned(hint));
    ZVErrorListAddWithCString(list, code, line, column, text);
}

// Takes the position from the scanner's point and uses the text of its current token as the hint,
// so the entry shows what the parser stopped at. If the token cannot be copied, the entry goes in
// without it.
void ZVErrorListAddAtScriptPoint(ZVErrorList *list, uint16_t code, const ZVScriptPoint &point)
{
    if (list == nullptr || ZVErrorSuppressionCount > 0 || list->thrown)
        return;
    uint16_t line, column;
    ZVScriptPointGetErrorPosition(point, line, column);
    ZVStringRef token = nullptr;
    if (!ZVScriptPointCopyTokenString(point, token))
        token = nullptr;
    AddEntry(list, code, line, column, token);
    ZVValueRelease(token);
}

// Replaces the whole text, even while errors are suppressed or the list is already thrown. The
// first position and the entry count are not touched. False means there is no list or no memory,
// and the old content stands.
bool ZVErrorListSetText(ZVErrorList *list, ZVStringRef text, bool thrown)
{
    if (list == nullptr)
        return false;
    ZVStringRef copy;
    // The copy must be mutable because AddEntry appends to it later. It is made before the old
    // text is released, so a failure changes nothing and the list's own text may be passed in.
    if (text == nullptr ? !ZVStringCreateMutable(0, copy) : !ZVStringMutableCopy(text, copy))
        return false;
    ZVValueRelease(list->text);
    list->text = copy;
    list->thrown = thrown ? 1 : 0;
    return true;
}

bool ZVErrorListCopyText(ZVErrorList *list, ZVStringRef &r_text)
{
    if (list == nullptr)
    {
        // Without a list the answer is still a string, retained so that the caller can release it
        // as it would a copy.
        r_text = ZVValueRetain(ZVEmptyString);
        return true;
    }
    // The list's own string is changed in place by later entries, so the caller gets a copy.
    return ZVStringCopy(list->text, r_text);
}

bool ZVErrorListIsEmpty(ZVErrorList *list)
{
    // Decided by the text and not by the count, so a list filled through ZVErrorListSetText is not
    // empty although no entry was counted.
    return list == nullptr || ZVStringIsEmpty(list->text);
}

void ZVErrorListClear(ZVErrorList *list)
{
    if (list == nullptr)
        return;
    ZVStringRef text;
    // A fresh string is preferred; if none can be made, the old one is emptied in place, so
    // clearing does not depend on memory being available.
    if (ZVStringCreateMutable(0, text))
    {
        ZVValueRelease(list->text);
        list->text = text;
    }
    else
        ZVStringRemoveRange(list->text, 0, ZVStringGetLength(list->text));
    // Zero in first_line lets the next entry with a line set the position again, and zero in
    // thrown opens the list to new entries.
    list->first_line = 0;
    list->first_column = 0;
    list->count = 0;
    list->thrown = 0;
    // Clearing the parse list leaves the object alone, since it belongs to the execution errors.
    if (list == ZVExecutionErrorList)
        ZVErrorObject = nullptr;
}

// Gives 0 and 0 when there is no list or when no entry with a line has been offered since the last
// clear.
void ZVErrorListGetPosition(ZVErrorList *list, uint16_t &r_line, uint16_t &r_column)
{
    r_line = list != nullptr ? list->first_line : 0;
    r_column = list != nullptr ? list->first_column : 0;
}

// ---- The codes ------------------------------------------------------------------------------

const ZVErrorCodeInfo ZVParseErrorCodes[] = {
    {109, "a chunk expression in operand position does not parse"},
    {110, "a function word has no function class, or its function form does not parse after \"the\""},
    {112, "a binary operator stands where an operand is expected; a comma stands where an operand is expected inside a list"},
    {113, "a unary operator or \"(\" would fill an operand slot that is already filled"},
    {114, "the expression ends where an operand is expected; empty parentheses; \")\" where an operand is expected"},
    {115, "a binary operator has no left operand"},
    {116, "the line ends inside parentheses"},
    {117, "a word or token cannot stand as an operand"},
    {118, "a number token does not convert; an undeclared variable or unquoted literal while explicit variables are on"},
    {119, "inside parentheses a token cannot continue the expression"},
    {122, "an argument of a function does not parse"},
    {123, "\"of\" is missing after a function word used with \"the\""},
    {124, "\"(\" is missing before a function's or user function's arguments"},
    {125, "more than six arguments, or the line ends inside an argument list"},
    {126, "arguments are separated by something other than \",\""},
    {143, "a user function call's argument list does not parse"},
    {163, "the scanner fails between handlers"},
    {164, "the end of a line between handlers cannot be skipped"},
    {165, "a handler does not parse, or \"private\" is not followed by on, command or function"},
    {166, "a statement inside a handler does not parse"},
    {167, "\"end\" is followed by a name other than the handler's"},
    {168, "the end of a line inside a handler cannot be skipped"},
    {169, "the handler name is not a word, or is a command word or a function word"},
    {170, "a parameter or the property key of a getprop or setprop handler is not acceptable"},
    {171, "the script ends on the handler's first line"},
    {172, "a script-level declaration (global, local, constant) does not parse"},
    {173, "the script ends inside a handler, or a statement begins with a token that is not a word"},
    {174, "\"end\" is not followed by a name"},
    {175, "a handler keyword is not followed by a name"},
    {176, "a statement begins with a structure word other than \"end\" (then, else, case, default, catch, finally)"},
    {203, "\"is among\" is not followed by a plural chunk word or keys"},
    {204, "\"is a\" or \"is an\" is not followed by a type word (or \"ascii\" not by \"string\")"},
    {205, "the line ends right after \"is\""},
    {206, "a type word follows \"is\" without \"a\" or \"an\", or the line ends after \"is among\" or \"is a\""},
    {267, "a \"/*\" comment is not closed"},
    {268, "a quoted string is not closed on its line"},
    {391, "a chunk of an \"and\" list does not parse"},
    {392, "the time after \"in\" does not parse"},
    {393, "a modifier-key list holds a word that is not a modifier key"},
    {394, "a parameter does not parse, or a parameter list ends after a comma"},
    {395, "the parameters of a handler call statement do not parse"},
    {396, "list members are separated by something other than \",\""},
    {397, "a modifier-key list is empty"},
    {398, "an \"and\" list of chunks continues with something other than \"and\", \"else\" or \"to\""},
    {399, "the scanner fails inside a parameter list"},
    {416, "the name after there is a file, folder, directory, process or url does not parse"},
    {417, "\"there\" is not followed by \"is\""},
    {418, "nothing or no object follows there is"},
    {473, "\"begins\" or \"ends\" is not followed by \"with\""},
    {493, "two parameters of a handler have the same name"},
    {494, "_internal is not followed by a word, or the words name no installer command"},
    {496, "more follows an _internal statement on its line"},
};
// The count follows the table by itself, but a new row must go in at its place by code:
// ZVErrorCodeFind searches by halving and would miss rows out of order.
const uint16_t ZVParseErrorCodeCount = sizeof ZVParseErrorCodes / sizeof ZVParseErrorCodes[0];

const ZVErrorCodeInfo ZVExecutionErrorCodes[] = {
    {14, "the left operand of \"and\" is not a boolean"},
    {15, "the right operand of \"and\" is not a boolean"},
    {118, "the left operand of \"&\" or of the comma operator cannot be evaluated"},
    {119, "the right operand of \"&\" or of the comma operator cannot be evaluated"},
    {160, "the user pressed the abort key when the statements of a \"do\" text had run"},
    {161, "a statement of a \"do\" text does not parse"},
    {162, "a statement of a \"do\" text fails"},
    {165, "the end of a line of a \"do\" text cannot be skipped"},
    {166, "a statement of a \"do\" text begins with a token that is not a word"},
    {167, "a statement of a \"do\" text begins with a structure word"},
    {198, "the left operand of \"is\" or \"is not\" cannot be evaluated"},
    {199, "the right operand of \"is\" or \"is not\" cannot be evaluated"},
    {219, "a user function is found nowhere, or its call fails"},
    {220, "an argument of a user function call cannot be evaluated"},
    {239, "a parenthesised expression cannot be evaluated"},
    {240, "the user pressed the abort key when a handler was about to be called"},
    {241, "a statement of a handler's body fails"},
    {242, "a handler's parameters cannot be bound"},
    {252, "the condition of \"if\" is not a boolean"},
    {253, "the then or else part of \"if\" fails"},
    {268, "the left operand of \"is among\", \"is in\", \"is within\" or the tested value of \"is a\" cannot be evaluated"},
    {269, "the right operand of \"is among\", \"is in\" or \"is within\" cannot be evaluated"},
    {312, "the left operand of \"-\" is not a number or array"},
    {313, "the right operand of \"-\" is not a number or array"},
    {314, "an array is subtracted from a number"},
    {339, "the operand of \"not\" is not a boolean"},
    {370, "the left operand of \"or\" is not a boolean"},
    {371, "the right operand of \"or\" is not a boolean"},
    {488, "the user pressed the abort key inside a repeat loop"},
    {489, "the container or count of \"repeat for each\" or \"repeat for\" cannot be evaluated"},
    {490, "the body of a repeat loop fails"},
    {491, "the condition of \"repeat while\" or \"repeat until\" is not a boolean"},
    {494, "the start or end of \"repeat with\" is not a number"},
    {495, "the step of \"repeat with\" is not a number or is 0"},
    {496, "the loop variable of \"repeat with\" cannot be read or stored"},
    {572, "an argument of a command handler call cannot be evaluated"},
    {573, "a command is handled nowhere, passed to the end of the message path, or its handler fails"},
    {585, "the switch value cannot be evaluated"},
    {586, "a case value cannot be evaluated"},
    {587, "the statements of a switch fail"},
    {591, "the name after there is a file, folder or process cannot be evaluated"},
    {603, "\"pass\" inside the catch part of \"try\" (the caught error is raised again)"},
    {648, "the right operand of the begins-with or ends-with operator cannot be evaluated"},
    {649, "the left operand of the begins-with or ends-with operator cannot be evaluated"},
    {820, "a text evaluated as an expression fails to evaluate"},
};
// This table must be ascending too. The same number can mean different things in the two tables:
// 268 is an unclosed string when parsing and a failed left operand when executing. A lookup
// therefore needs the table that matches the list the code came from.
const uint16_t ZVExecutionErrorCodeCount = sizeof ZVExecutionErrorCodes / sizeof ZVExecutionErrorCodes[0];

// Needs a table sorted by ascending code. When the code is absent, or count is 0, it answers false
// and leaves r_info as it was.
bool ZVErrorCodeFind(const ZVErrorCodeInfo *table, uint16_t count, uint16_t code, const ZVErrorCodeInfo *&r_info)
{
    // The code can only lie from low up to, but not including, high; the search ends when that
    // range is empty.
    uint32_t low = 0, high = count;
    while (low < high)
    {
        // Looking for 241 among the 45 execution codes tries 312, 199, 242, 239 and then 241, at
        // indexes 22, 11, 17, 14 and 16.
        uint32_t middle = low + (high - low) / 2;
        if (table[middle].code == code)
        {
            r_info = &table[middle];
            return true;
        }
        // Leaving middle out on either side makes the range shrink with each pass, so the loop
        // ends.
        if (table[middle].code < code)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

// True means there is room to go on. On false the caller has to stop descending; the answer does
// not depend on whether the error was recorded, since a suppressed or thrown list drops the entry.
bool ZVEngineCheckRecursionAt(uint16_t line, uint16_t column)
{
    if (ZVEngineCheckRecursion())
        return true;
    ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorRecursionLimit, line, column);
    return false;
}
