// The visual effect statement. The parse reads the effect name, then the words of the visual
// table in any order (direction, speed, image) and the "with" clause of a sound and arguments.
// When it runs, the effect's text is read again by the same parse, so that an effect held in a
// variable ("wipe left slowly") gives its words too; what that reading finds is used for this
// run only, so that nothing of one run is left over for the next.

#include "syntax/visual_effect.h"

#include <initializer_list>
#include <new>

#include "foundation/foundation.h"
#include "script/compile.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/scanner.h"
#include "syntax/core_statements.h"
#include "syntax/statement_frame.h"

namespace
{

enum : uint16_t
{
    kVisualSecondDirection = 444,
    kVisualBadEffect = 448,
    kVisualBadArgument = 471,
};

constexpr int32_t kVisualExecOperand = 623;

void DeleteArguments(ZVVisualEffectArgument *argument)
{
    while (argument != nullptr)
    {
        ZVVisualEffectArgument *next = argument->next;
        ZVValueRelease(argument->name);
        delete argument->value;
        delete argument;
        argument = next;
    }
}

// The next token when it is a word of the visual table (consumed), with its number.
bool NextVisualWord(ZVScriptPoint &sp, uint32_t &r_id)
{
    const ZVKeywordEntry *row;
    if (!ZVCommandNextWord(sp, kZVKeywordTableVisualEffect, row))
        return false;
    r_id = uint32_t(row->token_id);
    return true;
}

// Arguments: name ["id"] value, joined by "and". An argument without a name or a value fails
// the parse: there would be nothing to evaluate when it runs.
bool ParseArguments(ZVScriptPoint &sp, ZVVisualEffectArgument *&x_arguments)
{
    do
    {
        ZVCharClass type;
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
            return false;
        if (type != kZVCharClassIdentifier)
        {
            ZVScriptPointBackup(sp);
            return false;
        }
        ZVVisualEffectArgument *argument = new (std::nothrow) ZVVisualEffectArgument();
        if (argument == nullptr)
            return false;
        argument->next = x_arguments;
        x_arguments = argument;
        if (!ZVScriptPointCopyTokenString(sp, argument->name))
            return false;
        argument->id = ZVCommandSkipWord(sp, "id");
        if (!ZVCommandParseFactor(sp, argument->value))
            return false;
    } while (ZVCommandSkipWord(sp, "and"));
    return true;
}

} // namespace

ZVVisualStatement::~ZVVisualStatement()
{
    DeleteArguments(arguments);
    delete effect;
    delete sound;
}

ZVParseStatus ZVVisualStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCommandSkip(sp, kZVKeywordTableVisualEffect, kZVTokenClassVisualEffect, int32_t(kZVVisualEffectWord));
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kVisualBadEffect);
    ZVScriptPointBackup(sp);
    uint32_t id;
    if (NextVisualWord(sp, id))
    {
        if (id != kZVVisualEffectWord)
            kind = id;
        ZVScriptPointBackup(sp);
    }
    if (!ZVCommandParseExpression(sp, effect))
        return ZVCommandFail(sp, kVisualBadEffect);

    bool directed = false;
    for (;;)
    {
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
            return kZVParseStatusNormal;
        if (type != kZVCharClassIdentifier && type != kZVCharClassQuote)
        {
            ZVScriptPointBackup(sp);
            return kZVParseStatusNormal;
        }
        const ZVKeywordEntry *row;
        if (ZVScriptPointLookup(sp, kZVKeywordTableVisualEffect, row) != kZVParseStatusNormal)
            return ZVCommandFail(sp, kVisualBadEffect);
        id = uint32_t(row->token_id);
        if (id >= kZVVisualDirectionFirst && id <= kZVVisualDirectionLast)
        {
            if (directed)
                return ZVCommandFail(sp, kVisualSecondDirection);
            direction = id;
            directed = true;
        }
        else if (id == kZVVisualSpeedVery || id == kZVVisualSpeedSlow || id == kZVVisualSpeedNormal ||
                 id == kZVVisualSpeedFast)
        {
            if (speed == kZVVisualSpeedVery)
                speed = id == kZVVisualSpeedFast ? kZVVisualSpeedVeryFast : kZVVisualSpeedVerySlow;
            else
                speed = id;
        }
        else if (id >= kZVVisualImageBlack && id <= kZVVisualImageWhite)
            image = id;
        else if (id == kZVVisualWith)
        {
            if (ZVCommandSkip(sp, kZVKeywordTableVisualEffect, kZVTokenClassVisualEffect, int32_t(kZVVisualSound)))
            {
                if (!ZVCommandParseFactor(sp, sound))
                    return ZVCommandFail(sp, kVisualBadEffect);
                if (!ZVCommandSkipWord(sp, "and"))
                    return kZVParseStatusNormal;
            }
            if (!ParseArguments(sp, arguments))
                return ZVCommandFail(sp, kVisualBadArgument);
            return kZVParseStatusNormal;
        }
    }
}

void ZVVisualStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef name = nullptr, sound_text = nullptr;
    if (!ZVExecContextEvalExpr(ctxt, effect, kVisualExecOperand, name) ||
        !ZVExecContextEvalOptionalExpr(ctxt, sound, kVisualExecOperand, sound_text))
    {
        ZVValueRelease(name);
        return;
    }

    // Read the effect's own words with the statement's parse, the statement's fields set aside
    // and put back afterwards: this run uses what the text gives, the next run starts afresh.
    ZVExpression *saved_effect = effect, *saved_sound = sound;
    ZVVisualEffectArgument *saved_arguments = arguments;
    uint32_t saved_kind = kind, saved_direction = direction, saved_speed = speed, saved_image = image;
    uint16_t saved_line = line, saved_column = column;
    effect = nullptr;
    sound = nullptr;
    arguments = nullptr;
    direction = 0;
    speed = kZVVisualSpeedNormal;
    ZVScriptPoint sp;
    ZVErrorSuppressionCount++;
    if (ZVScriptPointConstructForText(sp, ctxt.object, ctxt.handler_list, name))
        parse(sp);
    ZVErrorSuppressionCount--;
    ZVVisualEffectArgument *text_arguments = arguments;
    uint32_t run_kind = kind, run_image = image;
    uint32_t run_direction = direction != 0 ? direction : saved_direction;
    uint32_t run_speed = speed != kZVVisualSpeedNormal ? speed : saved_speed;
    delete effect;
    delete sound;
    effect = saved_effect;
    sound = saved_sound;
    arguments = saved_arguments;
    kind = saved_kind;
    direction = saved_direction;
    speed = saved_speed;
    image = saved_image;
    line = saved_line;
    column = saved_column;

    // The statement's arguments, then those of the text.
    uint32_t count = 0;
    for (ZVVisualEffectArgument *a = arguments; a != nullptr; a = a->next)
        count++;
    for (ZVVisualEffectArgument *a = text_arguments; a != nullptr; a = a->next)
        count++;
    ZVVisualEffectPair *pairs = new (std::nothrow) ZVVisualEffectPair[count > 0 ? count : 1];
    uint32_t made = 0;
    bool ok = pairs != nullptr;
    for (ZVVisualEffectArgument *list : {arguments, text_arguments})
        for (ZVVisualEffectArgument *a = list; ok && a != nullptr; a = a->next)
        {
            // A text's own argument that did not parse whole is left out.
            if (a->value == nullptr || a->name == nullptr)
                continue;
            ZVStringRef value = nullptr;
            ok = ZVExecContextEvalExpr(ctxt, a->value, kVisualExecOperand, value);
            if (ok)
                ZVInterfaceEvalVisualEffectArgument(ctxt, value, a->name, a->id, pairs[made++]);
            ZVValueRelease(value);
        }
    DeleteArguments(text_arguments);

    if (ok)
    {
        ZVVisualEffectRecord record;
        ZVInterfaceEvalVisualEffect(ctxt, name, sound_text, pairs, made, run_kind, run_direction, run_speed,
                                    run_image, record);
        ZVInterfaceExecVisualEffect(ctxt, record.name, record.sound, record.pairs, record.count, record.kind,
                                    record.direction, record.speed, record.image);
        ZVVisualEffectRecordFree(record);
    }
    for (uint32_t i = 0; i < made; i++)
        ZVVisualEffectPairFree(pairs[i]);
    delete[] pairs;
    ZVValueRelease(name);
    ZVValueRelease(sound_text);
}

// ---- The syntax trace ----------------------------------------------------------------------------

void ZVVisualStatement::compileeffect(ZVSyntaxTrace &trace)
{
    ZVTraceBeginExpression(trace, line, column);
    uint32_t pushed = ZVCompileOperands(trace, {effect, sound});
    uint32_t count = 0;
    for (ZVVisualEffectArgument *argument = arguments; argument != nullptr; argument = argument->next, count++)
    {
        ZVTraceBeginExpression(trace, line, column);
        uint32_t operands = ZVCompileOperands(trace, {argument->value, ZVCompileValue(reinterpret_cast<ZVValueRef>(argument->name)),
                                                      ZVCompileBoolean(argument->id)});
        ZVTraceEvalMethod(trace, ZVExecMethodInfo{"Interface.VisualEffectArgument", int32_t(operands + 1)});
        ZVTraceEndExpression(trace);
    }
    ZVTracePushList(trace, count);
    pushed += count;
    pushed += ZVCompileOperands(trace, {ZVCompileUnsigned(count), ZVCompileUnsigned(kind), ZVCompileUnsigned(direction),
                                        ZVCompileUnsigned(speed), ZVCompileUnsigned(image)});
    ZVTraceEvalMethod(trace, ZVExecMethodInfo{"Interface.VisualEffect", int32_t(pushed + 1)});
    ZVTraceEndExpression(trace);
}

void ZVVisualStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileBegin(trace, *this);
    compileeffect(trace);
    ZVStatementCompileEnd(trace, "Interface.VisualEffect", 1);
}
