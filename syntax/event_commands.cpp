// The event and message commands: the input simulations (click, drag, type), focus, beep,
// breakpoint, cancel, move, send and call, dispatch, insert, and the commands that talk to
// other programs and sockets (reply, request, accept). Each statement parses its own operands,
// evaluates them in a fixed order with its own execution error codes and calls one module
// routine.

#include "syntax/event_commands.h"

#include <initializer_list>
#include <new>

#include "foundation/foundation.h"
#include "modules/debugging.h"
#include "modules/engine_exec.h"
#include "modules/interface_objects.h"
#include "modules/interface_queries.h"
#include "modules/network.h"
#include "modules/printing.h"
#include "modules/scripting.h"
#include "objects/object.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/conversions.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "syntax/core_statements.h"
#include "syntax/statement_frame.h"

namespace
{

enum : uint16_t
{
    kParseAcceptBad = 4,
    kParseCancelBadId = 30,
    kParseClickBadButton = 45,
    kParseClickBadPoint = 46,
    kParseClickNoAt = 47,
    kParseDragBadButton = 86,
    kParseDragBadTo = 87,
    kParseDragBadFrom = 88,
    kParseDragNoFrom = 89,
    kParseDragNoTo = 90,
    kParseFocusBadObject = 136,
    kParseInsertBadObject = 198,
    kParseInsertNoInto = 199,
    kParseInsertNoWhere = 200,
    kParseInsertNoScript = 201,
    kParseMoveBadObject = 247,
    kParseMoveBadPoints = 248,
    kParseMoveBadFrom = 249,
    kParseMoveBadWithout = 250,
    kParseMoveNoTo = 251,
    kParseAcceptBadWith = 259,
    kParseReplyBadData = 343,
    kParseReplyBadKeyword = 344,
    kParseRequestBad = 345,
    kParseRequestBadProgram = 346,
    kParseRequestNoPart = 347,
    kParseRequestBadPart = 348,
    kParseSendBadMessage = 369,
    kParseSendBadEventType = 370,
    kParseSendBadTarget = 371,
    kParseTypeBadText = 429,
    kParseDispatchBadMessage = 478,
    kParseDispatchBadParameters = 479,
    kParseDispatchBadTarget = 480,
};

enum : int32_t
{
    kExecAcceptBad = 4,
    kExecBeepBadCount = 44,
    kExecCancelBadId = 58,
    kExecClickBadButton = 99,
    kExecClickBadPoint = 100,
    kExecDragBadButton = 172,
    kExecDragBadTo = 173,
    kExecDragBadFrom = 175,
    kExecFocusBad = 213,
    kExecInsertBadObject = 265,
    kExecMoveBadObject = 325,
    kExecMoveBadPoints = 326,
    kExecMoveBadDuration = 327,
    kExecMoveNotPointList = 329,
    kExecMoveBadFrom = 330,
    kExecReplyBadKeyword = 503,
    kExecReplyBadData = 504,
    kExecRequestBadKeyword = 505,
    kExecRequestBadData = 506,
    kExecRequestBadProgram = 507,
    kExecSendBadMessage = 529,
    kExecSendBadDelay = 530,
    kExecSendBadProgram = 531,
    kExecSendBadTarget = 532,
    kExecDispatchBadParameter = 572,
    kExecTypeBadText = 605,
    kExecDispatchBadMessage = 674,
    kExecDispatchBadTarget = 676,
};

// The wait and send units as the Engine routines take them (keyword ids of the unit words).
uint32_t EngineUnit(ZVTimeUnit unit)
{
    switch (unit)
    {
    case kZVTimeUnitMilliseconds:
        return kZVTimeWordMilliseconds;
    case kZVTimeUnitSeconds:
        return kZVTimeWordSeconds;
    case kZVTimeUnitTicks:
        return kZVTimeWordTicks;
    default:
        return kZVTimeWordNone;
    }
}

// The first of the words that is the next token, consumed; nullptr (nothing consumed) otherwise.
const char *SkipOneOf(ZVScriptPoint &sp, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (ZVCommandSkipWord(sp, word))
            return word;
    return nullptr;
}

// An optional operand: on failure nothing is recorded, the point is back and the operand empty.
void TryExpression(ZVScriptPoint &sp, ZVExpression *&r_expression)
{
    // "else" ends the statement ("if c then beep else ..."); as an operand it would read as a
    // literal word.
    if (ZVCommandSkipWord(sp, "else"))
    {
        ZVScriptPointBackup(sp);
        return;
    }
    ZVScriptPoint saved;
    ZVScriptPointSave(sp, saved);
    ZVErrorSuppressionCount++;
    bool parsed = ZVCommandParseExpression(sp, r_expression);
    ZVErrorSuppressionCount--;
    if (parsed)
        return;
    delete r_expression;
    r_expression = nullptr;
    ZVScriptPointRestore(sp, saved);
}

// A required object reference: false with the code added when it does not parse.
bool ParseObject(ZVScriptPoint &sp, ZVChunk *&r_chunk, uint16_t code)
{
    if (ZVCommandParseChunk(sp, false, r_chunk))
        return true;
    ZVCommandFail(sp, code);
    return false;
}

// The "with" modifier keys that may end click, drag and type.
ZVParseStatus ParseModifiers(ZVScriptPoint &sp, uint16_t &x_modifiers)
{
    if (!ZVCommandSkipWord(sp, "with"))
        return kZVParseStatusNormal;
    return ZVStatementParseModifierKeys(sp, x_modifiers);
}

// Whether a line is blank (spaces and tabs only).
bool IsBlank(ZVStringRef text, uint32_t start, uint32_t end)
{
    for (uint32_t i = start; i < end; i++)
    {
        unichar_t c = ZVStringGetCharAtIndex(text, i);
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return true;
}

} // namespace

bool ZVPointListParse(ZVExecContext &ctxt, ZVStringRef text, ZVPoint *&r_points, uint32_t &r_count)
{
    r_points = nullptr;
    r_count = 0;
    uint32_t length = ZVStringGetLength(text);
    // One point per line: count the lines first so that the array is made once.
    uint32_t lines = 1;
    for (uint32_t i = 0; i < length; i++)
        if (ZVStringGetCharAtIndex(text, i) == '\n')
            lines++;
    ZVPoint *points = new (std::nothrow) ZVPoint[lines];
    if (points == nullptr)
        return false;
    uint32_t count = 0;
    uint32_t start = 0;
    bool ok = true;
    while (ok && start <= length)
    {
        uint32_t end = start;
        while (end < length && ZVStringGetCharAtIndex(text, end) != '\n')
            end++;
        if (!IsBlank(text, start, end))
        {
            ZVStringRef line = nullptr;
            ok = ZVStringCopySubstring(text, start, end - start, line) &&
                 ZVExecContextConvertToPoint(ctxt, reinterpret_cast<ZVValueRef>(line), points[count]);
            ZVValueRelease(line);
            if (ok)
                count++;
        }
        start = end + 1;
    }
    if (!ok || count == 0)
    {
        delete[] points;
        return false;
    }
    r_points = points;
    r_count = count;
    return true;
}

// ---- click, drag, type ---------------------------------------------------------------------

ZVClickStatement::~ZVClickStatement()
{
    delete button;
    delete point;
}

ZVParseStatus ZVClickStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCommandSkipWord(sp, "with");
    if (SkipOneOf(sp, {"button", "btn"}) != nullptr && !ZVCommandParseExpression(sp, button))
        return ZVCommandFail(sp, kParseClickBadButton);
    if (!ZVCommandSkipWord(sp, "at"))
        return ZVCommandFail(sp, kParseClickNoAt);
    if (!ZVCommandParseExpression(sp, point))
        return ZVCommandFail(sp, kParseClickBadPoint);
    return ParseModifiers(sp, modifiers);
}

void ZVClickStatement::exec(ZVExecContext &ctxt)
{
    uint32_t which;
    ZVPoint where;
    if (!ZVExecContextEvalOptionalExprKind8OrDefault(ctxt, button, default_button, kExecClickBadButton, which) ||
        !ZVExecContextEvalExprKind14(ctxt, point, kExecClickBadPoint, where))
        return;
    ZVInterfaceExecClickCmd(ctxt, which, where, modifiers);
}

ZVDragStatement::~ZVDragStatement()
{
    delete button;
    delete from;
    delete to;
}

ZVParseStatus ZVDragStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCommandSkipWord(sp, "with");
    if (SkipOneOf(sp, {"button", "btn"}) != nullptr && !ZVCommandParseExpression(sp, button))
        return ZVCommandFail(sp, kParseDragBadButton);
    if (!ZVCommandSkipWord(sp, "from"))
        return ZVCommandFail(sp, kParseDragNoFrom);
    if (!ZVCommandParseExpression(sp, from))
        return ZVCommandFail(sp, kParseDragBadFrom);
    if (!ZVCommandSkipWord(sp, "to"))
        return ZVCommandFail(sp, kParseDragNoTo);
    if (!ZVCommandParseExpression(sp, to))
        return ZVCommandFail(sp, kParseDragBadTo);
    return ParseModifiers(sp, modifiers);
}

void ZVDragStatement::exec(ZVExecContext &ctxt)
{
    uint32_t which;
    ZVPoint start, end;
    if (!ZVExecContextEvalOptionalExprKind8OrDefault(ctxt, button, default_button, kExecDragBadButton, which) ||
        !ZVExecContextEvalExprKind14(ctxt, from, kExecDragBadFrom, start) ||
        !ZVExecContextEvalExprKind14(ctxt, to, kExecDragBadTo, end))
        return;
    ZVInterfaceExecDrag(ctxt, which, start, end, modifiers);
}

ZVTypeStatement::~ZVTypeStatement() { delete text; }

ZVParseStatus ZVTypeStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandParseExpression(sp, text))
        return ZVCommandFail(sp, kParseTypeBadText);
    return ParseModifiers(sp, modifiers);
}

void ZVTypeStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef typed = nullptr;
    if (!ZVExecContextEvalExpr(ctxt, text, kExecTypeBadText, typed))
        return;
    ZVInterfaceExecType(ctxt, typed, modifiers);
    ZVValueRelease(typed);
}

// ---- focus, beep, breakpoint, cancel -----------------------------------------------------------

ZVFocusStatement::~ZVFocusStatement() { delete object; }

ZVParseStatus ZVFocusStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCommandSkipWord(sp, "on");
    if (ZVCommandSkipWord(sp, "nothing"))
        return kZVParseStatusNormal;
    return ParseObject(sp, object, kParseFocusBadObject) ? kZVParseStatusNormal : kZVParseStatusError;
}

void ZVFocusStatement::exec(ZVExecContext &ctxt)
{
    if (object == nullptr)
        return ZVInterfaceExecFocusOnNothing(ctxt);
    ZVObject *control = nullptr;
    uint32_t part = 0;
    bool found = ZVCommandEvalObjectWithPart(object, ctxt, control, part, true) && control != nullptr;
    // Only controls take the focus: a card or a stack is no target.
    if (found)
    {
        ZVObjectType type = control->gettype();
        found = type >= kZVObjectTypeGroup && type <= kZVObjectTypeField;
    }
    if (!found)
        return ZVExecContextLegacyThrow(ctxt, kExecFocusBad);
    ZVInterfaceExecFocusOn(ctxt, control, part);
}

ZVBeepStatement::~ZVBeepStatement() { delete count; }

ZVParseStatus ZVBeepStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    TryExpression(sp, count);
    return kZVParseStatusNormal;
}

void ZVBeepStatement::exec(ZVExecContext &ctxt)
{
    uint32_t times;
    if (ZVExecContextEvalOptionalExprKind8OrDefault(ctxt, count, 1, kExecBeepBadCount, times))
        ZVInterfaceExecBeep(ctxt, times);
}

ZVParseStatus ZVBreakpointStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    return kZVParseStatusNormal;
}

void ZVBreakpointStatement::exec(ZVExecContext &ctxt) { ZVDebuggingExecBreakpoint(ctxt, line, column); }

ZVCancelStatement::~ZVCancelStatement() { delete id; }

ZVParseStatus ZVCancelStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (ZVCommandSkipWord(sp, "printing"))
        return kZVParseStatusNormal;
    if (!ZVCommandParseExpression(sp, id))
        return ZVCommandFail(sp, kParseCancelBadId);
    return kZVParseStatusNormal;
}

void ZVCancelStatement::exec(ZVExecContext &ctxt)
{
    if (id == nullptr)
        return ZVPrintingExecCancelPrinting(ctxt);
    int32_t message_id;
    if (!ZVExecContextEvalExprKind9(ctxt, id, kExecCancelBadId, message_id))
        return;
    // Ids are handed out from 1 up: a negative one names no pending message.
    if (message_id > 0)
        ZVEngineExecCancelMessage(ctxt, uint32_t(message_id));
}

// ---- move ----------------------------------------------------------------------------------------

ZVMoveStatement::~ZVMoveStatement()
{
    delete object;
    delete from;
    delete to;
    delete duration;
}

ZVParseStatus ZVMoveStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ParseObject(sp, object, kParseMoveBadObject))
        return kZVParseStatusError;
    if (ZVCommandSkipWord(sp, "from") && !ZVCommandParseExpression(sp, from))
        return ZVCommandFail(sp, kParseMoveBadFrom);
    const char *word = SkipOneOf(sp, {"to", "rel", "relative"});
    if (word == nullptr)
        return ZVCommandFail(sp, kParseMoveNoTo);
    relative = word[0] == 'r';
    if (!ZVCommandParseExpression(sp, to))
        return ZVCommandFail(sp, kParseMoveBadPoints);
    ZVTimeUnit time_unit;
    if (ZVStatementParseOptionalTime(sp, duration, time_unit) != kZVParseStatusNormal)
        return kZVParseStatusError;
    unit = EngineUnit(time_unit);
    if (ZVCommandSkipWord(sp, "without"))
    {
        if (ZVCommandSkipWord(sp, "messages"))
            messages = false;
        else if (ZVCommandSkipWord(sp, "waiting"))
            waiting = false;
        else
            return ZVCommandFail(sp, kParseMoveBadWithout);
    }
    return kZVParseStatusNormal;
}

void ZVMoveStatement::exec(ZVExecContext &ctxt)
{
    ZVObject *target;
    uint32_t part;
    double seconds;
    if (!ZVCommandEvalObject(ctxt, object, kExecMoveBadObject, target, part) ||
        !ZVExecContextEvalOptionalExprKind11OrDefault(ctxt, duration, 0, kExecMoveBadDuration, seconds))
        return;
    if (from == nullptr)
    {
        ZVStringRef text = nullptr;
        if (!ZVExecContextEvalExpr(ctxt, to, kExecMoveBadPoints, text))
            return;
        ZVPoint *points = nullptr;
        uint32_t count = 0;
        bool parsed = ZVPointListParse(ctxt, text, points, count);
        ZVValueRelease(text);
        if (!parsed)
            return ZVExecContextLegacyThrow(ctxt, kExecMoveNotPointList);
        ZVInterfaceExecMoveObjectAlong(ctxt, target, part, points, count, relative, seconds, unit, waiting, messages);
        delete[] points;
        return;
    }
    ZVPoint end, start;
    if (!ZVExecContextEvalExprKind14(ctxt, to, kExecMoveBadPoints, end) ||
        !ZVExecContextEvalExprKind14(ctxt, from, kExecMoveBadFrom, start))
        return;
    ZVInterfaceExecMoveObjectBetween(ctxt, target, part, start, end, seconds, unit, waiting, messages);
}

// ---- send and call ---------------------------------------------------------------------------------

ZVSendStatement::~ZVSendStatement()
{
    delete message;
    delete event_type;
    delete target;
    delete program;
}

ZVParseStatus ZVSendStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandParseExpression(sp, message))
        return ZVCommandFail(sp, kParseSendBadMessage);
    if (SkipOneOf(sp, {"to", "rel", "relative", "of", "on"}) == nullptr)
        return kZVParseStatusNormal;

    if (SkipOneOf(sp, {"application", "process", "program"}) != nullptr)
    {
        to_program = true;
        if (!ZVCommandParseExpression(sp, program))
            return ZVCommandFail(sp, kParseSendBadTarget);
        if (ZVCommandSkipWord(sp, "with"))
        {
            if (!ZVCommandSkipWord(sp, "reply") && !ZVCommandParseExpression(sp, event_type))
                return ZVCommandFail(sp, kParseSendBadEventType);
        }
        if (ZVCommandSkipWord(sp, "without"))
        {
            ZVCommandSkipWord(sp, "reply");
            ZVCommandSkipWord(sp, "waiting");
            reply = false;
        }
        return kZVParseStatusNormal;
    }

    if (!ParseObject(sp, target, kParseSendBadTarget))
        return kZVParseStatusError;
    ZVTimeUnit time_unit;
    if (ZVStatementParseOptionalTime(sp, program, time_unit) != kZVParseStatusNormal)
        return kZVParseStatusError;
    unit = EngineUnit(time_unit);
    return kZVParseStatusNormal;
}

void ZVSendStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef text = nullptr;
    if (!ZVExecContextEvalExpr(ctxt, message, kExecSendBadMessage, text))
        return;

    if (to_program)
    {
        ZVStringRef name = nullptr, type = nullptr;
        if (ZVExecContextEvalExpr(ctxt, program, kExecSendBadProgram, name) &&
            ZVExecContextEvalOptionalExpr(ctxt, event_type, kExecSendBadMessage, type))
            ZVScriptingExecSendToProgram(ctxt, text, name, type, reply);
        ZVValueRelease(type);
        ZVValueRelease(name);
        ZVValueRelease(text);
        return;
    }

    ZVObject *object = nullptr;
    uint32_t part = 0;
    if (target != nullptr && !ZVCommandEvalObject(ctxt, target, kExecSendBadTarget, object, part))
    {
        ZVValueRelease(text);
        return;
    }
    if (program == nullptr)
    {
        ctxt.line = line;
        ctxt.column = column;
        if (send)
            ZVEngineExecSend(ctxt, text, object);
        else
            ZVEngineExecCall(ctxt, text, object);
    }
    else
    {
        double delay;
        if (ZVExecContextEvalExprKind11(ctxt, program, kExecSendBadDelay, delay))
            ZVEngineExecSendInTime(ctxt, text, object, delay, unit);
    }
    ZVValueRelease(text);
}

// ---- dispatch ----------------------------------------------------------------------------------

ZVDispatchStatement::~ZVDispatchStatement()
{
    delete message;
    delete target;
    ZVParameterDeleteChain(parameters);
}

ZVParseStatus ZVDispatchStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (ZVCommandSkipWord(sp, "function"))
        function = true;
    else
        SkipOneOf(sp, {"command", "on"});
    if (!ZVCommandParseExpression(sp, message))
        return ZVCommandFail(sp, kParseDispatchBadMessage);
    if (SkipOneOf(sp, {"to", "rel", "relative"}) != nullptr && !ParseObject(sp, target, kParseDispatchBadTarget))
        return kZVParseStatusError;
    if (ZVCommandSkipWord(sp, "with") && ZVStatementParseParameters(sp, parameters) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kParseDispatchBadParameters);
    return kZVParseStatusNormal;
}

namespace
{

// The arguments of one dispatch, in a chain of their own: a variable is passed as its
// container, so that the handler can change it; anything else as its value, offered to the
// debugger for a retry when it fails. The statement's own records are not written, because the
// dispatched handler may run this same statement again and its values would be freed under the
// outer call.
bool EvaluateArguments(ZVExecContext &ctxt, ZVParameter *parameters, ZVParameter *&r_arguments)
{
    r_arguments = nullptr;
    ZVParameter *last = nullptr;
    for (ZVParameter *parameter = parameters; parameter != nullptr; parameter = parameter->next)
    {
        ZVParameter *argument;
        if (!ZVParameterCreate(argument))
        {
            ZVExecContextLegacyThrow(ctxt, kExecDispatchBadParameter);
            return false;
        }
        argument->line = parameter->line;
        argument->column = parameter->column;
        if (last == nullptr)
            r_arguments = argument;
        else
            last->next = argument;
        last = argument;

        ZVExpression *expression = parameter->expression;
        if (expression != nullptr && expression->getrootvariablereference() == expression)
        {
            ZVContainer *container = nullptr;
            if (!expression->evalcontainer(ctxt, container))
            {
                ZVExecContextLegacyThrow(ctxt, kExecDispatchBadParameter);
                return false;
            }
            ZVParameterSetContainer(argument, container);
            continue;
        }
        ZVExecValue value = {};
        if (!ZVExecContextTryToEvalParameter(ctxt, parameter, parameter->line, parameter->column,
                                             kExecDispatchBadParameter, value))
        {
            ZVExecValueFree(value);
            if (!ZVExecContextHasError(ctxt))
                ZVExecContextLegacyThrow(ctxt, kExecDispatchBadParameter);
            return false;
        }
        ZVParameterSetExecValue(argument, value);
    }
    return true;
}

} // namespace

void ZVDispatchStatement::exec(ZVExecContext &ctxt)
{
    ZVNameRef name = nullptr;
    if (!ZVExecContextEvalExprKind4(ctxt, message, kExecDispatchBadMessage, name))
        return;
    ZVObject *object = nullptr;
    uint32_t part = 0;
    ZVParameter *arguments = nullptr;
    if ((target == nullptr || ZVCommandEvalObject(ctxt, target, kExecDispatchBadTarget, object, part)) &&
        EvaluateArguments(ctxt, parameters, arguments))
    {
        ctxt.line = line;
        ctxt.column = column;
        ZVEngineExecDispatch(ctxt, function ? 2 : 1, name, object, arguments);
    }
    ZVParameterDeleteChain(arguments);
    ZVValueRelease(name);
}

// ---- insert ----------------------------------------------------------------------------------------

ZVInsertStatement::~ZVInsertStatement() { delete object; }

ZVParseStatus ZVInsertStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCommandSkipWord(sp, "the");
    if (!ZVCommandSkipWord(sp, "script") || SkipOneOf(sp, {"of", "on"}) == nullptr)
        return ZVCommandFail(sp, kParseInsertNoScript);
    if (!ParseObject(sp, object, kParseInsertBadObject))
        return kZVParseStatusError;
    if (SkipOneOf(sp, {"into", "onto"}) == nullptr)
        return ZVCommandFail(sp, kParseInsertNoInto);
    if (ZVCommandSkipWord(sp, "front"))
        list = 1;
    else if (ZVCommandSkipWord(sp, "back"))
        list = 0;
    else
        return ZVCommandFail(sp, kParseInsertNoWhere);
    return kZVParseStatusNormal;
}

void ZVInsertStatement::exec(ZVExecContext &ctxt)
{
    ZVObject *script_object;
    uint32_t part;
    if (ZVCommandEvalObject(ctxt, object, kExecInsertBadObject, script_object, part))
        ZVEngineExecInsertScriptOfObjectInto(ctxt, script_object, list == 1);
}

// ---- reply, request --------------------------------------------------------------------------------

namespace
{

// The words that may stand before a keyword or a message, skipped.
void SkipMessageWord(ZVScriptPoint &sp) { SkipOneOf(sp, {"callback", "empty", "keyword", "message", "new"}); }

} // namespace

ZVReplyStatement::~ZVReplyStatement()
{
    delete data;
    delete keyword;
}

ZVParseStatus ZVReplyStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (SkipOneOf(sp, {"error", "dialog", "dialogs"}) != nullptr)
        error = true;
    if (!ZVCommandParseExpression(sp, data))
        return ZVCommandFail(sp, kParseReplyBadData);
    if (ZVCommandSkipWord(sp, "with"))
    {
        SkipMessageWord(sp);
        if (!ZVCommandParseExpression(sp, keyword))
            return ZVCommandFail(sp, kParseReplyBadKeyword);
    }
    return kZVParseStatusNormal;
}

void ZVReplyStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef text = nullptr;
    if (!ZVExecContextEvalExpr(ctxt, data, kExecReplyBadData, text))
        return;
    if (error)
        ZVScriptingExecReplyError(ctxt, text);
    else
    {
        ZVStringRef word = nullptr;
        if (ZVExecContextEvalOptionalExpr(ctxt, keyword, kExecReplyBadKeyword, word))
            ZVScriptingExecReply(ctxt, text, word);
        ZVValueRelease(word);
    }
    ZVValueRelease(text);
}

ZVRequestStatement::~ZVRequestStatement()
{
    delete data;
    delete program;
}

ZVParseStatus ZVRequestStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    const ZVKeywordEntry *row;
    bool event = false;
    if (ZVCommandNextWord(sp, kZVKeywordTableAppleEvent, row))
    {
        // Only "ae" and "appleevent" begin the event form; "data" or "id" begin an expression.
        if (row->token_id == 1)
            event = true;
        else
            ZVScriptPointBackup(sp);
    }
    if (event)
    {
        ZVCharClass type;
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
            return ZVCommandFail(sp, kParseRequestNoPart);
        if (type != kZVCharClassIdentifier ||
            ZVScriptPointLookup(sp, kZVKeywordTableAppleEvent, row) != kZVParseStatusNormal)
            return ZVCommandFail(sp, kParseRequestBadPart);
        part = uint32_t(row->token_id);
        if (ZVCommandSkipWord(sp, "with"))
        {
            SkipMessageWord(sp);
            if (!ZVCommandParseExpression(sp, program))
                return ZVCommandFail(sp, kParseRequestBad);
        }
        return kZVParseStatusNormal;
    }
    if (!ZVCommandParseExpression(sp, data))
        return ZVCommandFail(sp, kParseRequestBad);
    ZVCommandSkipWord(sp, "from");
    ZVCommandSkipWord(sp, "of");
    SkipOneOf(sp, {"application", "process", "program"});
    if (!ZVCommandParseExpression(sp, program))
        return ZVCommandFail(sp, kParseRequestBadProgram);
    return kZVParseStatusNormal;
}

void ZVRequestStatement::exec(ZVExecContext &ctxt)
{
    if (part != 0)
    {
        ZVStringRef word = nullptr;
        if (ZVExecContextEvalOptionalExpr(ctxt, program, kExecRequestBadKeyword, word))
            ZVScriptingExecRequestAppleEvent(ctxt, part, word);
        ZVValueRelease(word);
        return;
    }
    ZVStringRef text = nullptr, name = nullptr;
    if (ZVExecContextEvalExpr(ctxt, data, kExecRequestBadData, text) &&
        ZVExecContextEvalExpr(ctxt, program, kExecRequestBadProgram, name))
        ZVScriptingExecRequestFromProgram(ctxt, text, name);
    ZVValueRelease(name);
    ZVValueRelease(text);
}

// ---- accept ------------------------------------------------------------------------------------------

ZVAcceptStatement::~ZVAcceptStatement()
{
    delete port;
    delete message;
}

ZVParseStatus ZVAcceptStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (ZVCommandSkipWord(sp, "secure"))
        secure = true;
    else if (SkipOneOf(sp, {"datagram", "datagrams"}) != nullptr)
        datagram = true;
    for (int i = 0; i < 3; i++)
        if (!ZVCommandSkip(sp, kZVKeywordTableSocket, kZVTokenClassWord, 0))
            break;
    if (!ZVCommandParseExpression(sp, port))
        return ZVCommandFail(sp, kParseAcceptBad);
    ZVCommandSkipWord(sp, "with");
    SkipMessageWord(sp);
    if (!ZVCommandParseExpression(sp, message))
        return ZVCommandFail(sp, kParseAcceptBad);
    if (ZVCommandSkipWord(sp, "with"))
    {
        if (!ZVCommandSkipWord(sp, "verification"))
            return ZVCommandFail(sp, kParseAcceptBadWith);
        verify = true;
    }
    else if (ZVCommandSkipWord(sp, "without"))
    {
        if (!ZVCommandSkipWord(sp, "verification"))
            return ZVCommandFail(sp, kParseAcceptBadWith);
        verify = false;
    }
    return kZVParseStatusNormal;
}

void ZVAcceptStatement::exec(ZVExecContext &ctxt)
{
    uint32_t number;
    if (!ZVExecContextEvalExprKind8(ctxt, port, kExecAcceptBad, number))
        return;
    // A port beyond 16 bits would be cut to another port.
    if (number > 65535)
        return ZVExecContextLegacyThrow(ctxt, kExecAcceptBad);
    ZVNameRef name = nullptr;
    if (!ZVExecContextEvalExprKind4(ctxt, message, kExecAcceptBad, name))
        return;
    if (datagram)
        ZVNetworkExecAcceptDatagramConnectionsOnPort(ctxt, uint16_t(number), name);
    else if (secure)
        ZVNetworkExecAcceptSecureConnectionsOnPort(ctxt, uint16_t(number), name, verify);
    else
        ZVNetworkExecAcceptConnectionsOnPort(ctxt, uint16_t(number), name);
    ZVValueRelease(name);
}

// ---- The syntax trace ----------------------------------------------------------------------------

void ZVClickStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Interface.ClickCmd",
                           {button != nullptr ? ZVCompileOperand(button) : ZVCompileUnsigned(default_button), point,
                            ZVCompileUnsigned(modifiers)});
}

void ZVDragStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Interface.Drag",
                           {button != nullptr ? ZVCompileOperand(button) : ZVCompileUnsigned(default_button), from, to,
                            ZVCompileUnsigned(modifiers)});
}

void ZVTypeStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Interface.Type", {text, ZVCompileUnsigned(modifiers)});
}

void ZVFocusStatement::compile(ZVSyntaxTrace &trace)
{
    if (object == nullptr)
        ZVStatementCompileWith(trace, *this, "Interface.FocusOnNothing", {});
    else
        ZVStatementCompileWith(trace, *this, "Interface.FocusOn", {object});
}

void ZVBeepStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Interface.Beep", {count != nullptr ? ZVCompileOperand(count) : ZVCompileUnsigned(1)});
}

void ZVBreakpointStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Debugging.Breakpoint", {ZVCompileUnsigned(line), ZVCompileUnsigned(column)});
}

void ZVCancelStatement::compile(ZVSyntaxTrace &trace)
{
    if (id == nullptr)
        ZVStatementCompileWith(trace, *this, "Printing.CancelPrinting", {});
    else
        ZVStatementCompileWith(trace, *this, "Engine.CancelMessage", {id});
}

void ZVMoveStatement::compile(ZVSyntaxTrace &trace)
{
    ZVCompileOperand tail[] = {ZVCompileUnsigned(unit), ZVCompileBoolean(waiting), ZVCompileBoolean(messages)};
    if (from == nullptr)
        ZVStatementCompileWith(trace, *this, "Interface.MoveObjectAlong",
                               {object, to, ZVCompileBoolean(relative), duration, tail[0], tail[1], tail[2]});
    else
        ZVStatementCompileWith(trace, *this, "Interface.MoveObjectBetween",
                               {object, from, to, duration, tail[0], tail[1], tail[2]});
}

void ZVSendStatement::compile(ZVSyntaxTrace &trace)
{
    if (to_program)
        ZVStatementCompileWith(trace, *this, "Scripting.SendToProgram",
                               {message, program, event_type, ZVCompileBoolean(reply)});
    else if (program == nullptr)
        ZVStatementCompileWith(trace, *this, send ? "Engine.Send" : "Engine.Call", {message, target});
    else
        ZVStatementCompileWith(trace, *this, "Engine.SendInTime", {message, target, program, ZVCompileUnsigned(unit)});
}

void ZVDispatchStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Engine.Dispatch",
                           {ZVCompileUnsigned(function ? 2 : 1), message, target, ZVCompileParameters(parameters)});
}

void ZVInsertStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Engine.InsertScriptOfObjectInto", {object, ZVCompileBoolean(list == 1)});
}

void ZVReplyStatement::compile(ZVSyntaxTrace &trace)
{
    if (error)
        ZVStatementCompileWith(trace, *this, "Scripting.ReplyError", {data});
    else
        ZVStatementCompileWith(trace, *this, "Scripting.Reply", {data, keyword});
}

void ZVRequestStatement::compile(ZVSyntaxTrace &trace)
{
    if (part != 0)
        ZVStatementCompileWith(trace, *this, "Scripting.RequestAppleEvent", {ZVCompileUnsigned(part), program});
    else
        ZVStatementCompileWith(trace, *this, "Scripting.RequestFromProgram", {data, program});
}

void ZVAcceptStatement::compile(ZVSyntaxTrace &trace)
{
    if (datagram)
        ZVStatementCompileWith(trace, *this, "Network.AcceptDatagramConnectionsOnPort", {port, message});
    else if (secure)
        ZVStatementCompileWith(trace, *this, "Network.AcceptSecureConnectionsOnPort",
                               {port, message, ZVCompileBoolean(verify)});
    else
        ZVStatementCompileWith(trace, *this, "Network.AcceptConnectionsOnPort", {port, message});
}
