// Running chunk expressions: the object part is resolved through the stacks' lookups
// (ZVChunkLookupHost) and the objects themselves, the text parts narrow one marked range level by level from
// coarse to fine, and stores, deletes, property accesses and counts act on the result.
#include "script/chunk_eval.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/scanner.h"
#include "script/support.h"
#include "script/url.h"
#include "script/utilities.h"
#include "script/variable.h"
#include "script/variable_slot.h"
#include "script/stack_host.h"

ZVWired<ZVChunkLookupHost> ZVTheChunkLookupHost("the chunk lookup host");
ZVWired<ZVChunkRootHost> ZVTheChunkRootHost("the chunk root host");

void ZVObjectChunkDestroy(ZVObjectChunk &chunk)
{
    ZVMarkedTextDestroy(chunk.mark);
}

void ZVValueChunkDestroy(ZVValueChunk &chunk)
{
    ZVMarkedTextDestroy(chunk.mark);
    ZVValueRelease(chunk.url);
    chunk.url = nullptr;
}

namespace
{

// An error at the chunk's own position.
void ThrowAtChunk(ZVChunk *chunk, ZVExecContext &ctxt, uint16_t code)
{
    ZVErrorListAddCode(ZVExecutionErrorList, code, chunk->line, chunk->column);
    ZVExecContextSetStatus(ctxt, kZVExecStatusError);
}

bool IsControlType(ZVObjectType type)
{
    return type == kZVObjectTypeAudioClip || type == kZVObjectTypeVideoClip ||
           (type >= kZVObjectTypeControl && type <= kZVObjectTypeField);
}

// One object part: by ordinal, id or name, failing with the code when the form or value does
// not fit or the lookup finds nothing.
bool ApplyPart(ZVExecContext &ctxt, ZVChunk *chunk, ZVChunkPart *part, ZVScriptObject *&x_object, uint32_t &x_part,
               int32_t code, bool whole_stack)
{
    bool marked = (chunk->flags & kZVChunkFlagMarked) != 0;
    bool found = false;
    if (ZVChunkFormIsOrdinal(part->form))
        found = ZVTheChunkLookupHost.Get().ObjectByOrdinal(ctxt, x_object, x_part, part->type, part->qualifier,
                                                          part->form, marked);
    else if (part->form == kZVChunkFormId)
    {
        uint32_t id;
        if (!ZVExecContextEvalExprKind8(ctxt, part->start, code, id))
            return false;
        found = ZVTheChunkLookupHost.Get().ObjectById(ctxt, x_object, x_part, part->type, part->qualifier, id,
                                                     whole_stack);
    }
    else if (part->form == kZVChunkFormExpression)
    {
        ZVNameRef name;
        if (!ZVExecContextEvalExprKind4(ctxt, part->start, code, name))
            return false;
        found = ZVTheChunkLookupHost.Get().ObjectByName(ctxt, x_object, x_part, part->type, part->qualifier, name,
                                                       marked);
        ZVValueRelease(name);
    }
    if (!found)
    {
        ZVExecContextLegacyThrow(ctxt, code);
        return false;
    }
    return true;
}

bool ApplyStackPart(ZVExecContext &ctxt, ZVChunkPart *part, ZVScriptObject *&x_object, uint32_t &x_part)
{
    if (part->form == kZVChunkTypeThis)
        return true;
    bool found = false;
    if (part->form == kZVChunkFormId)
    {
        uint32_t id;
        if (!ZVExecContextEvalExprKind8(ctxt, part->start, 72, id))
            return false;
        found = ZVTheChunkLookupHost.Get().StackById(ctxt, x_object, x_part, id);
    }
    else if (part->form == kZVChunkFormExpression)
    {
        ZVNameRef name;
        if (!ZVExecContextEvalExprKind4(ctxt, part->start, 72, name))
            return false;
        found = ZVTheChunkLookupHost.Get().StackByName(ctxt, x_object, x_part, name);
        ZVValueRelease(name);
    }
    if (!found)
    {
        ZVExecContextLegacyThrow(ctxt, 72);
        return false;
    }
    return true;
}

// Moves the text parts of a chunk parsed from a value into this one.
void TakeTextParts(ZVChunk *chunk, ZVChunk *from)
{
    for (uint32_t slot = 0; slot < kZVChunkSlotCount; slot++)
        if (from->text[slot] != nullptr)
        {
            delete chunk->text[slot];
            chunk->text[slot] = from->text[slot];
            from->text[slot] = nullptr;
        }
    chunk->plain_shape = 0;
}

// A variable or expression root whose value describes a chunk ("field 1", "line 2 of button 3").
bool ResolveValueRoot(ZVChunk *chunk, ZVExecContext &ctxt, ZVScriptObject *&r_object, uint32_t &r_part)
{
    ZVExpression *root = chunk->kind == kZVChunkKindVariable ? static_cast<ZVExpression *>(chunk->variable)
                                                             : chunk->source;
    ZVStringRef text;
    if (root == nullptr || !ZVExecContextEvalExpr(ctxt, root, 69, text))
        return false;
    bool ok = false;
    ZVScriptPoint sp;
    ZVChunk *parsed = new (std::nothrow) ZVChunk(false);
    if (parsed != nullptr && ZVScriptPointSetScript(sp, text))
    {
        ZVErrorSuppressionCount++;
        bool parsed_ok = parsed->parse(sp, false) == kZVParseStatusNormal;
        ZVCharClass type;
        // The whole text must be the description.
        if (parsed_ok && ZVScriptPointNext(sp, type) == kZVParseStatusNormal)
            parsed_ok = false;
        if (parsed_ok && parsed->kind != kZVChunkKindExpression && parsed->kind != kZVChunkKindVariable)
        {
            ZVChunkObject object;
            ZVChunkEvalObjectChunk(parsed, ctxt, object, false);
            if (object.object != nullptr)
            {
                r_object = object.object;
                r_part = object.part_id;
                TakeTextParts(chunk, parsed);
                ok = true;
            }
        }
        ZVErrorSuppressionCount--;
    }
    delete parsed;
    if (!ok)
    {
        ZVExecContextSetStatus(ctxt, kZVExecStatusNormal);
        ZVExecContextLegacyThrow(ctxt, 69, text);
    }
    ZVValueRelease(text);
    return ok;
}

} // namespace

void ZVChunkEvalObjectChunk(ZVChunk *chunk, ZVExecContext &ctxt, ZVChunkObject &r_object, bool read_values)
{
    r_object = ZVChunkObject();
    ZVScriptObject *object = nullptr;
    uint32_t part = 0;
    switch (chunk->kind)
    {
    case kZVChunkKindObject:
    case kZVChunkKindDestination:
        if (!chunk->HasObjectPart())
            return;
        if (chunk->url != nullptr)
        {
            // Stacks made from a URL's data are the stack-file reader's; not available here.
            ZVExecContextLegacyThrow(ctxt, 72);
            return;
        }
        object = ZVTheChunkLookupHost.Get().DefaultStack();
        // A reference that names its stack finds it without a default stack.
        if (object == nullptr && (chunk->stacks == nullptr || chunk->stacks->form == kZVChunkTypeThis))
        {
            ZVExecContextLegacyThrow(ctxt, 91);
            return;
        }
        break;
    case kZVChunkKindVariable:
    case kZVChunkKindExpression:
        if (!read_values || !ResolveValueRoot(chunk, ctxt, object, part))
            return;
        break;
    case kZVChunkKindMe:
        object = ctxt.parent_script_use != nullptr && ctxt.object != nullptr ? ctxt.object : chunk->object;
        break;
    case kZVChunkKindThisMe:
        object = chunk->object;
        break;
    case kZVChunkKindOwner: {
        ZVChunkObject inner;
        ZVChunkEvalObjectChunk(static_cast<ZVChunk *>(chunk->source), ctxt, inner, true);
        if (inner.object == nullptr || !inner.object->getowner(inner.part_id, object, part))
        {
            ZVExecContextLegacyThrow(ctxt, 69);
            return;
        }
        break;
    }
    default:
        if (!ZVTheChunkRootHost.Get().RootObject(ctxt, chunk->kind, chunk->function, object, part))
            object = nullptr;
        break;
    }
    if (chunk->kind != kZVChunkKindObject && chunk->kind != kZVChunkKindDestination)
    {
        if (object == nullptr)
        {
            ZVExecContextLegacyThrow(ctxt, 92);
            return;
        }
        ZVObjectType type = object->gettype();
        if (IsControlType(type))
        {
            // A control is the answer itself; the object parts are not applied.
            r_object.object = object;
            r_object.part_id = part;
            return;
        }
    }

    bool stack_given = chunk->stacks != nullptr;
    if (chunk->stacks != nullptr)
    {
        if (ZVScriptObject *stack = object != nullptr ? ZVTheChunkLookupHost.Get().StackOf(object) : nullptr)
            object = stack;
        for (ZVChunkPart *p = chunk->stacks; p != nullptr; p = p->next)
            if (!ApplyStackPart(ctxt, p, object, part))
                return;
    }
    if (chunk->controls != nullptr &&
        (chunk->controls->type == kZVChunkTypeAudioClip || chunk->controls->type == kZVChunkTypeVideoClip))
    {
        if (ZVScriptObject *stack = object != nullptr ? ZVTheChunkLookupHost.Get().StackOf(object) : nullptr)
            object = stack;
        if (ApplyPart(ctxt, chunk, chunk->controls, object, part, 69, true))
        {
            r_object.object = object;
            r_object.part_id = part;
        }
        return;
    }
    if (chunk->background != nullptr && !ApplyPart(ctxt, chunk, chunk->background, object, part, 62, false))
        return;
    if (chunk->card != nullptr)
    {
        if (!ApplyPart(ctxt, chunk, chunk->card, object, part, 63, false))
            return;
    }
    else if ((chunk->groups != nullptr || chunk->controls != nullptr) && object != nullptr &&
             object->gettype() == kZVObjectTypeStack)
    {
        ZVScriptObject *card = ZVTheChunkLookupHost.Get().CurrentCard(object);
        if (card == nullptr)
        {
            ZVExecContextLegacyThrow(ctxt, 63);
            return;
        }
        object = card;
    }
    bool whole_stack = stack_given && chunk->card == nullptr;
    for (ZVChunkPart *p = chunk->groups; p != nullptr; p = p->next)
        if (!ApplyPart(ctxt, chunk, p, object, part, 62, whole_stack))
            return;
    for (ZVChunkPart *p = chunk->controls; p != nullptr; p = p->next)
        if (!ApplyPart(ctxt, chunk, p, object, part, 69, whole_stack))
            return;
    if (ZVExecContextHasError(ctxt))
        return;
    r_object.object = object;
    r_object.part_id = part;
}

bool ZVChunkEvalObject(ZVChunk *chunk, ZVExecContext &ctxt, ZVChunkObject &r_object, bool read_values)
{
    ZVChunkEvalObjectChunk(chunk, ctxt, r_object, read_values);
    if (r_object.object == nullptr)
    {
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        return false;
    }
    return true;
}

bool ZVChunkEvalObjectWithPart(ZVChunk *chunk, ZVExecContext &ctxt, ZVScriptObject *&r_object, uint32_t &r_part,
                               bool read_values)
{
    ZVChunkObject object;
    if (!ZVChunkEvalObject(chunk, ctxt, object, read_values))
        return false;
    r_object = object.object;
    r_part = object.part_id;
    return true;
}

namespace
{

// The value as text, or as data for a byte-only chunk.
bool ConvertSource(ZVExecContext &ctxt, ZVValueRef value, bool as_data, ZVValueRef &r_result)
{
    if (as_data)
    {
        ZVDataRef data;
        if (!ZVExecContextConvertToData(ctxt, value, data))
            return false;
        r_result = reinterpret_cast<ZVValueRef>(data);
        return true;
    }
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return false;
    r_result = reinterpret_cast<ZVValueRef>(text);
    return true;
}

} // namespace

// ---- Marking ----------------------------------------------------------------------------------

// A chunk number: the node's plain number where it gives one (as the general conversion makes
// it a whole number: truncated, held within 32 bits, 0 for not-a-number), else the evaluation.
static bool EvalChunkNumber(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, int32_t &r_number)
{
    if (expression != nullptr)
    {
        uint8_t saved = ctxt.numeric_hint;
        ctxt.numeric_hint = 1;
        double x;
        bool plain = expression->evalnumber(ctxt, x);
        ctxt.numeric_hint = saved;
        if (plain)
        {
            r_number = ZVDoubleToInt32Saturated(x);
            return true;
        }
    }
    return ZVExecContextEvalExprKind9(ctxt, expression, code, r_number);
}

namespace
{

constexpr uint32_t TypeBit(ZVChunkType type) { return 1u << (type - kZVChunkTypeLine); }

// The text levels, coarse to fine: the type, its slot, and the types whose presence makes a
// delete at this level leave the separators to a finer one (the finer-parts flag). Levels below
// true words keep the flag of the true-word level.
struct TextLevel
{
    ZVChunkType type;
    uint32_t slot;
    uint32_t finer;
};

constexpr uint32_t kBelowTrueWord =
    TypeBit(kZVChunkTypeChar) | TypeBit(kZVChunkTypeCodepoint) | TypeBit(kZVChunkTypeCodeunit) |
    TypeBit(kZVChunkTypeByte);
constexpr uint32_t kBelowWord = kBelowTrueWord | TypeBit(kZVChunkTypeTrueWord);
constexpr uint32_t kBelowItem = kBelowWord | TypeBit(kZVChunkTypeWord);
constexpr uint32_t kBelowParagraph = kBelowItem | TypeBit(kZVChunkTypeSentence) | TypeBit(kZVChunkTypeItem);
constexpr uint32_t kBelowLine = kBelowParagraph | TypeBit(kZVChunkTypeParagraph);

constexpr TextLevel kTextLevels[] = {
    {kZVChunkTypeLine, kZVChunkSlotLine, kBelowLine},
    {kZVChunkTypeParagraph, kZVChunkSlotParagraph, kBelowParagraph},
    {kZVChunkTypeSentence, kZVChunkSlotSentence, kBelowItem | TypeBit(kZVChunkTypeItem)},
    {kZVChunkTypeItem, kZVChunkSlotItem, kBelowItem},
    {kZVChunkTypeWord, kZVChunkSlotWord, kBelowWord},
    {kZVChunkTypeTrueWord, kZVChunkSlotTrueWord, kBelowTrueWord},
    {kZVChunkTypeToken, kZVChunkSlotToken, kBelowTrueWord},
    {kZVChunkTypeChar, kZVChunkSlotChar, kBelowTrueWord},
    {kZVChunkTypeCodepoint, kZVChunkSlotCodepoint, kBelowTrueWord},
    {kZVChunkTypeCodeunit, kZVChunkSlotCodeunit, kBelowTrueWord},
    {kZVChunkTypeByte, kZVChunkSlotByte, kBelowTrueWord},
};
constexpr uint32_t kTextLevelCount = sizeof kTextLevels / sizeof kTextLevels[0];
static_assert(kTextLevelCount == kZVChunkSlotCount, "one level per text slot");

// The level of each text slot.
struct SlotLevels
{
    uint8_t level[kZVChunkSlotCount] = {};
    constexpr SlotLevels()
    {
        for (uint32_t k = 0; k < kTextLevelCount; k++)
            level[kTextLevels[k].slot] = uint8_t(k);
    }
};
constexpr SlotLevels kSlotLevels;

} // namespace

namespace
{

// The text levels of a chunk: those present, one bit each in level order, and their types, one
// bit each from line.
struct TextLevelSet
{
    uint32_t levels = 0;
    uint32_t types = 0;
};

TextLevelSet TextLevelsOf(const ZVChunk *chunk)
{
    TextLevelSet set;
    for (uint32_t slot = 0; slot < kZVChunkSlotCount; slot++)
        if (chunk->text[slot] != nullptr)
        {
            uint32_t k = kSlotLevels.level[slot];
            set.levels |= 1u << k;
            set.types |= TypeBit(kTextLevels[k].type);
        }
    return set;
}

// The first and last positions of each level (by level number), where they are known before the
// marking.
typedef int32_t LevelPositions[kTextLevelCount][2];

// Narrows the mark by the levels, coarse to fine, evaluating the positions not given.
bool MarkTextLevels(ZVChunk *chunk, ZVExecContext &ctxt, TextLevelSet set, bool store, bool remove,
                    const LevelPositions *positions, ZVMarkedText &x_mark)
{
    x_mark.inserted_length = 0;
    for (uint32_t levels = set.levels; levels != 0; levels &= levels - 1)
    {
        uint32_t k = uint32_t(__builtin_ctz(levels));
        const TextLevel &level = kTextLevels[k];
        ZVChunkType type = level.type;
        bool flag = (set.types & level.finer) != 0;
        const ZVChunkPart *part = chunk->text[level.slot];
        bool ok;
        if (ZVChunkFormIsOrdinal(part->form))
            ok = type == kZVChunkTypeByte
                     ? ZVTextMarkBytesByOrdinal(ctxt, part->form, x_mark)
                     : ZVTextMarkChunkByOrdinal(ctxt, type, part->form, store, remove, flag, x_mark);
        else
        {
            int32_t first, last;
            if (positions != nullptr)
            {
                first = (*positions)[k][0];
                last = (*positions)[k][1];
            }
            else
            {
                if (!EvalChunkNumber(ctxt, part->start, 71, first))
                    return false;
                last = first;
                if (part->form == kZVChunkFormRange && !EvalChunkNumber(ctxt, part->end, 70, last))
                    return false;
            }
            ok = type == kZVChunkTypeByte ? ZVTextMarkBytesByRange(ctxt, first, last, x_mark)
                                          : ZVTextMarkChunkByRange(ctxt, type, first, last, store, remove, flag,
                                                                   x_mark);
        }
        if (!ok)
            return false;
    }
    return !ZVExecContextHasError(ctxt);
}

} // namespace

bool ZVChunkMarkText(ZVChunk *chunk, ZVExecContext &ctxt, bool store, bool remove, ZVMarkedText &x_mark)
{
    return MarkTextLevels(chunk, ctxt, TextLevelsOf(chunk), store, remove, nullptr, x_mark);
}

// A text chunk of a function that names a field is taken of the part of the text the function
// names, not of the whole text.
static void NarrowToFunction(ZVChunk *chunk, ZVScriptObject *object, ZVMarkedText &x_mark)
{
    int32_t start, finish;
    if (chunk->kind != kZVChunkKindTextFunction || ZVValueGetTypeCode(x_mark.value) != kZVValueTypeCodeString ||
        !object->gettextrangeoffunction(chunk->function, start, finish))
        return;
    x_mark.start = start < x_mark.start ? x_mark.start : start > x_mark.finish ? x_mark.finish : start;
    x_mark.finish = finish < x_mark.start ? x_mark.start : finish > x_mark.finish ? x_mark.finish : finish;
}

bool ZVChunkMarkObject(ZVChunk *chunk, ZVExecContext &ctxt, bool remove, bool store, ZVObjectChunk &r_chunk)
{
    r_chunk = ZVObjectChunk();
    ZVChunkObject object;
    ZVChunkEvalObjectChunk(chunk, ctxt, object, true);
    if (object.object == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, 77);
        return false;
    }
    r_chunk.object = object.object;
    r_chunk.part_id = object.part_id;
    if (!ZVChunkHasAnyTextPart(chunk))
    {
        r_chunk.chunk_type = kZVChunkTypeNone;
        r_chunk.mark.finish = 2147483647;
        return true;
    }
    ZVValueRef text = nullptr;
    if (!object.object->getchunktext(ctxt, object.part_id, text))
    {
        ZVExecContextLegacyThrow(ctxt, 83);
        return false;
    }
    ZVMarkedTextInit(r_chunk.mark, text);
    NarrowToFunction(chunk, object.object, r_chunk.mark);
    r_chunk.chunk_type = ZVChunkFinestTextType(chunk);
    if (!ZVChunkMarkText(chunk, ctxt, store, remove, r_chunk.mark))
    {
        ZVExecContextLegacyThrow(ctxt, 83);
        ZVObjectChunkDestroy(r_chunk);
        return false;
    }
    return true;
}

bool ZVChunkMarkVariable(ZVChunk *chunk, ZVExecContext &ctxt, bool remove, bool store, ZVValueChunk &r_chunk)
{
    r_chunk = ZVValueChunk();
    r_chunk.variable = chunk->variable;
    r_chunk.chunk_type = ZVChunkFinestTextType(chunk);
    if (!ZVChunkHasAnyTextPart(chunk))
        return true;
    ZVValueRef value;
    if (!ZVExecContextEvalExprKind1(ctxt, chunk->variable, 79, value))
        return false;
    ZVValueRef text = nullptr;
    bool ok = ConvertSource(ctxt, value,
                            chunk->GetTextPart(kZVChunkTypeByte) != nullptr && !ZVChunkHasTextParts(chunk), text);
    ZVValueRelease(value);
    if (!ok)
    {
        ZVExecContextLegacyThrow(ctxt, 83);
        return false;
    }
    ZVMarkedTextInit(r_chunk.mark, text);
    if (!ZVChunkMarkText(chunk, ctxt, store, remove, r_chunk.mark))
    {
        ZVExecContextLegacyThrow(ctxt, 83);
        ZVValueChunkDestroy(r_chunk);
        return false;
    }
    return true;
}

// ---- URLs -------------------------------------------------------------------------------------

namespace
{

// The URL the chunk names, as text.
bool UrlOf(ZVChunk *chunk, ZVExecContext &ctxt, ZVStringRef &r_url)
{
    return ZVExecContextEvalExpr(ctxt, chunk->url->start, 81, r_url);
}

// The content of the chunk's URL; false when the URL cannot be evaluated or a "getURL" handler
// failed.
bool LoadUrl(ZVChunk *chunk, ZVExecContext &ctxt, ZVValueRef &r_content)
{
    ZVStringRef url;
    if (!UrlOf(chunk, ctxt, url))
        return false;
    ZVUrlLoad(ctxt, url, r_content);
    ZVValueRelease(url);
    if (ZVExecContextHasError(ctxt))
    {
        ZVValueRelease(r_content);
        r_content = nullptr;
        return false;
    }
    return true;
}

bool Splice(ZVExecContext &ctxt, ZVMarkedText &mark, ZVValueRef value, ZVPutMode mode, ZVValueRef &r_result);
bool ConvertSource(ZVExecContext &ctxt, ZVValueRef value, bool as_data, ZVValueRef &r_result);

// A put into a URL (or a piece of it), or a delete of a piece: the URL's content is fetched when
// the value goes before, after or into a piece of it, and the whole is stored back. Text joins
// text as text; anything else is stored as data.
bool StoreIntoUrl(ZVChunk *chunk, ZVExecContext &ctxt, ZVValueRef value, ZVPutMode mode, bool remove)
{
    ZVStringRef url;
    if (!UrlOf(chunk, ctxt, url))
        return false;
    ZVResultSetCString(nullptr);
    bool ok = true;
    ZVValueRef whole = nullptr;
    if (ZVChunkHasAnyTextPart(chunk) || mode != kZVPutModeInto || remove)
    {
        ZVValueRef current = nullptr, converted = nullptr;
        ZVUrlLoad(ctxt, url, current);
        // Text parts need text; a byte part alone, or no part, keeps data as data.
        bool as_data = ZVValueGetTypeCode(current) == kZVValueTypeCodeData && !ZVChunkHasTextParts(chunk);
        ok = !ZVExecContextHasError(ctxt) && ConvertSource(ctxt, current, as_data, converted);
        ZVValueRelease(current);
        ZVMarkedText mark;
        ZVMarkedTextInit(mark, converted);
        if (ok && ZVChunkHasAnyTextPart(chunk))
            ok = ZVChunkMarkText(chunk, ctxt, !remove, remove, mark);
        if (ok && !Splice(ctxt, mark, remove ? reinterpret_cast<ZVValueRef>(ZVEmptyString) : value,
                          remove ? kZVPutModeInto : mode, whole))
        {
            ZVExecContextLegacyThrow(ctxt, 85);
            ok = false;
        }
        ZVMarkedTextDestroy(mark);
    }
    else
        whole = ZVValueRetain(value);
    if (ok)
        ZVUrlStoreLocal(ctxt, url, whole);
    ZVValueRelease(whole);
    ZVValueRelease(url);
    return ok && !ZVExecContextHasError(ctxt);
}

} // namespace

// ---- Value ------------------------------------------------------------------------------------

namespace
{

// The variable a chunk of text reads, when it is a plain one (no keys, not a parameter) that
// the chunk reads directly: its own, or an expression that is only a variable. Nothing for
// chunks of URLs, objects or bytes.
ZVVariableReference *PlainTextVariable(ZVChunk *chunk)
{
    if (chunk->url != nullptr || chunk->HasObjectPart() || chunk->text[kZVChunkSlotByte] != nullptr)
        return nullptr;
    ZVVariableReference *reference = nullptr;
    if (chunk->source != nullptr)
    {
        ZVVariableReference *root =
            chunk->kind != kZVChunkKindOwner ? chunk->source->getrootvariablereference() : nullptr;
        if (root != nullptr && static_cast<ZVExpression *>(root) == chunk->source)
            reference = root;
    }
    else if (chunk->kind == kZVChunkKindVariable)
        reference = chunk->variable;
    if (reference == nullptr || reference->key_count != 0 || (reference->flags & kZVVariableReferenceParameter) != 0)
        return nullptr;
    return reference;
}

// What the chunk's plain reads need of its parts, found once as they stand: no plain variable or
// no text levels; levels of a plain variable's text; or one line or item of it by a number.
enum : uint8_t
{
    kPlainShapeNone = 1,
    kPlainShapeLevels,
    kPlainShapeOneChunk,
};

uint8_t PlainShapeOf(ZVChunk *chunk)
{
    if (chunk->plain_shape != 0)
        return chunk->plain_shape;
    TextLevelSet set = TextLevelsOf(chunk);
    chunk->plain_variable = PlainTextVariable(chunk);
    chunk->plain_levels = set.levels;
    chunk->plain_types = set.types;
    chunk->plain_shape = kPlainShapeNone;
    if (chunk->plain_variable != nullptr && set.levels != 0)
    {
        uint32_t k = uint32_t(__builtin_ctz(set.levels));
        ZVChunkType type = kTextLevels[k].type;
        const ZVChunkPart *part = chunk->text[kTextLevels[k].slot];
        bool one = set.levels == 1u << k && (type == kZVChunkTypeLine || type == kZVChunkTypeItem) &&
                   !ZVChunkFormIsOrdinal(part->form) && part->form != kZVChunkFormRange && part->start != nullptr;
        chunk->plain_shape = one ? kPlainShapeOneChunk : kPlainShapeLevels;
    }
    return chunk->plain_shape;
}

inline TextLevelSet PlainLevelsOf(const ZVChunk *chunk) { return TextLevelSet{chunk->plain_levels, chunk->plain_types}; }

// A plain variable as it stands in the running call: a handler's local read in place.
inline ZVVariable *ResolvePlainVariable(ZVVariableReference *reference, ZVExecContext &ctxt)
{
    ZVVariable *local;
    return ZVVariableReferenceLocalOf(reference, local) ? local : ZVVariableReferenceResolve(reference, ctxt);
}

// The immutable text a plain variable holds, retained; false when it holds no text (the general
// evaluation then reads it).
bool CopyVariableText(ZVVariableReference *reference, ZVExecContext &ctxt, ZVStringRef &r_text)
{
    ZVVariable *held = ResolvePlainVariable(reference, ctxt);
    return held != nullptr && !ZVVariableIsUnset(held) && held->value.type == kZVExecValueTagStringRef &&
           ZVStringCopy(held->value.stringref_value, r_text);
}

// Texts up to this long are read into the chunk's last text when nothing else holds it.
constexpr uint32_t kReusedTextLength = 256;

// The text of the marked range, as ZVStringCopySubstring gives it.
bool CopyMarkedText(ZVChunk *chunk, const ZVMarkedText &mark, ZVStringRef &r_text)
{
    ZVStringRef text = reinterpret_cast<ZVStringRef>(mark.value);
    uint32_t count = uint32_t(mark.finish - mark.start);
    const char_t *native = count != 0 && count <= kReusedTextLength && !ZVStringIsMutable(text)
                               ? ZVStringGetNativeCharPointer(text)
                               : nullptr;
    if (native == nullptr)
        return ZVStringCopySubstring(text, uint32_t(mark.start), count, r_text);
    native += mark.start;
    if (chunk->last_text != nullptr && ZVStringReplaceSoleNativeText(chunk->last_text, native, count))
    {
        r_text = ZVValueRetain(chunk->last_text);
        return true;
    }
    ZVStringRef made;
    if (!ZVStringCreateWithNativeChars(native, count, made))
        return false;
    ZVValueRelease(chunk->last_text);
    chunk->last_text = ZVValueRetain(made);
    r_text = made;
    return true;
}

// The value of the chunk's marked text: data for a byte marking, else text.
void SetMarkedValue(ZVChunk *chunk, ZVExecContext &ctxt, const ZVMarkedText &mark, ZVExecValue &r_value)
{
    if (ZVValueGetTypeCode(mark.value) == kZVValueTypeCodeData)
    {
        ZVDataRef range;
        if (ZVDataCopyRange(reinterpret_cast<ZVDataRef>(mark.value), uint32_t(mark.start),
                            uint32_t(mark.finish - mark.start), range))
            ZVExecValueSetValue(r_value, range);
        else
            ZVExecContextSetStatus(ctxt, kZVExecStatusError);
    }
    else
    {
        ZVStringRef range;
        if (CopyMarkedText(chunk, mark, range))
            ZVExecValueSetValue(r_value, range);
        else
            ZVExecContextSetStatus(ctxt, kZVExecStatusError);
    }
}

} // namespace

void ZVChunk::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    r_value = ZVExecValue();
    r_value.type = kZVExecValueTagNone;
    // Text parts of a plain variable that holds text: the variable's text is marked as it is.
    ZVStringRef held;
    if (PlainShapeOf(this) != kPlainShapeNone && CopyVariableText(plain_variable, ctxt, held))
    {
        ZVMarkedText mark;
        ZVMarkedTextInit(mark, reinterpret_cast<ZVValueRef>(held));
        if (MarkTextLevels(this, ctxt, PlainLevelsOf(this), false, false, nullptr, mark))
            SetMarkedValue(this, ctxt, mark, r_value);
        ZVMarkedTextDestroy(mark);
        return;
    }
    ZVValueRef whole = nullptr;
    if (source != nullptr && url == nullptr && !HasObjectPart())
    {
        if (kind == kZVChunkKindOwner)
        {
            // The owner's name is the object model's; without it the owner does not resolve.
            ZVChunkObject owner;
            ZVChunkEvalObjectChunk(this, ctxt, owner, true);
            ZVStringRef name;
            if (owner.object == nullptr || !owner.object->getnameofkind(0, name))
            {
                ZVExecContextLegacyThrow(ctxt, 69);
                return;
            }
            ZVExecValueSetValue(r_value, name);
            return;
        }
        ZVExecValue value;
        if (!ZVExecContextEvalExprAsIs(ctxt, source, 81, value))
            return;
        if (!ZVChunkHasAnyTextPart(this))
        {
            r_value = value;
            return;
        }
        if (!ZVExecValueToValue(ctxt, value.type, &value, whole))
            return;
    }
    else if (kind == kZVChunkKindVariable)
    {
        ZVExecValue value;
        if (!ZVExecContextEvalExprAsIs(ctxt, variable, 79, value))
            return;
        if (!ZVChunkHasAnyTextPart(this))
        {
            r_value = value;
            return;
        }
        if (!ZVExecValueToValue(ctxt, value.type, &value, whole))
            return;
    }
    else if (url != nullptr)
    {
        if (!LoadUrl(this, ctxt, whole))
            return;
        if (!ZVChunkHasAnyTextPart(this))
        {
            ZVExecValueSetValue(r_value, whole);
            r_value.type = kZVExecValueTagValueRef;
            return;
        }
    }
    else
    {
        ZVChunkObject object;
        ZVChunkEvalObjectChunk(this, ctxt, object, true);
        if (object.object == nullptr || !object.object->getchunktext(ctxt, object.part_id, whole))
        {
            ZVExecContextLegacyThrow(ctxt, 77);
            return;
        }
        if (!ZVChunkHasAnyTextPart(this))
        {
            ZVExecValueSetValue(r_value, whole);
            r_value.type = kZVExecValueTagValueRef;
            return;
        }
    }

    // Text parts: only a byte part makes the source data.
    bool bytes = GetTextPart(kZVChunkTypeByte) != nullptr;
    ZVValueRef text = nullptr;
    bool ok = ConvertSource(ctxt, whole, bytes && !ZVChunkHasTextParts(this), text);
    ZVValueRelease(whole);
    if (!ok)
    {
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        return;
    }
    ZVMarkedText mark;
    ZVMarkedTextInit(mark, text);
    if (ZVChunkMarkText(this, ctxt, false, false, mark))
        SetMarkedValue(this, ctxt, mark, r_value);
    ZVMarkedTextDestroy(mark);
}

namespace
{

// A position's number as its evalnumber gives it, a plain variable's read in place.
inline bool ReadPositionNumber(ZVExpression *start, ZVExecContext &ctxt, double &r_number)
{
    return (start->plain_operand == 2 &&
            ZVVariableReferenceReadDoubleInline(static_cast<ZVVariableReference *>(start), ctxt, r_number)) ||
           start->evalnumber(ctxt, r_number);
}

// Marks a chunk of a plain variable's native text whose positions are plain numbers, read once
// (a plain node gives the same number each time it is asked), so that marking it has no effect a
// failure must undo: the variable is read, the positions are no "any" (which draws a random
// number), and the text is native. False, with nothing done, where it is not such a chunk; else
// the marking's outcome, with the status before it in r_saved.
inline __attribute__((always_inline)) bool MarkPlainNativeText(ZVChunk *chunk, ZVExecContext &ctxt,
                                                              ZVMarkedText &r_mark, ZVExecStatus &r_saved,
                                                              bool &r_read)
{
    // The text comes from a variable: the chunk's own, or an expression that is a variable.
    uint8_t shape = PlainShapeOf(chunk);
    if (shape == kPlainShapeNone)
        return false;
    TextLevelSet set = PlainLevelsOf(chunk);
    LevelPositions positions;
    uint32_t first = uint32_t(__builtin_ctz(set.levels));
    if (shape == kPlainShapeOneChunk)
    {
        // One line or item by a number.
        double x;
        if (!ReadPositionNumber(chunk->text[kTextLevels[first].slot]->start, ctxt, x))
            return false;
        positions[first][0] = positions[first][1] =
            x >= 1.0 && x <= 2147483647.0 ? int32_t(x) : ZVDoubleToInt32Saturated(x);
    }
    else
        for (uint32_t levels = set.levels; levels != 0; levels &= levels - 1)
        {
            uint32_t k = uint32_t(__builtin_ctz(levels));
            const ZVChunkPart *part = chunk->text[kTextLevels[k].slot];
            double x;
            if (ZVChunkFormIsOrdinal(part->form))
            {
                if (part->form == kZVChunkTypeAny)
                    return false;
                continue;
            }
            if (part->start == nullptr || !ReadPositionNumber(part->start, ctxt, x))
                return false;
            positions[k][0] = positions[k][1] = ZVDoubleToInt32Saturated(x);
            if (part->form == kZVChunkFormRange)
            {
                if (part->end == nullptr || !part->end->evalnumber(ctxt, x))
                    return false;
                positions[k][1] = ZVDoubleToInt32Saturated(x);
            }
        }
    ZVVariable *held = ResolvePlainVariable(chunk->plain_variable, ctxt);
    ZVStringRef whole;
    const char_t *native;
    uint32_t length;
    if (held == nullptr || ZVVariableIsUnset(held) || held->value.type != kZVExecValueTagStringRef ||
        !ZVStringCopyNative(held->value.stringref_value, whole, native, length))
        return false;
    r_mark.value = reinterpret_cast<ZVValueRef>(whole);
    r_mark.start = 0;
    r_mark.finish = int32_t(length);
    r_mark.inserted_length = 0;
    r_saved = ctxt.status;
    // One line or item next to the one looked up last in the text: no walk of the levels.
    if (shape == kPlainShapeOneChunk && positions[first][0] >= 1 &&
        ZVTextMarkNearNativeChunk(ctxt, kTextLevels[first].type, uint32_t(positions[first][0]), native, r_mark))
    {
        r_read = true;
        return true;
    }
    r_read = MarkTextLevels(chunk, ctxt, set, false, false, &positions, r_mark) &&
             ZVValueGetTypeCode(r_mark.value) == kZVValueTypeCodeString &&
             ZVStringIsNative(reinterpret_cast<ZVStringRef>(r_mark.value));
    return true;
}

// Ends the mark's hold on its text; the usual text is the variable's too, and is let go inline.
inline void ReleasePlainMark(ZVMarkedText &mark)
{
    ZVValueReleaseInPlace(mark.value);
    mark.value = nullptr;
}

} // namespace

// Only where a number is wanted (under the numeric hint, as for a literal): elsewhere the chunk's
// value is its text ("05" stays "05"). The conversion is the general one of text to a number
// (empty text is 0).
bool ZVChunk::evalnumber(ZVExecContext &ctxt, double &r_number)
{
    if (ctxt.numeric_hint != 1)
        return false;
    ZVMarkedText mark;
    ZVExecStatus saved_status;
    bool read;
    if (!MarkPlainNativeText(this, ctxt, mark, saved_status, read))
        return false;
    double number = 0.0;
    uint32_t length = uint32_t(mark.finish - mark.start);
    if (read && length != 0)
    {
        const char_t *chars = ZVStringGetNativeCharPointer(reinterpret_cast<ZVStringRef>(mark.value)) + mark.start;
        // Up to nine decimal digits, the first no 0 (which may mean octal), read as the general
        // conversion reads them.
        uint32_t digits = 0;
        uint32_t decimal = 0;
        if (length <= 9 && (chars[0] != '0' || length == 1))
            while (digits < length && chars[digits] >= '0' && chars[digits] <= '9')
                decimal = decimal * 10 + uint32_t(chars[digits++] - '0');
        if (digits == length)
            number = double(decimal);
        else
        {
            ZVOldString view = {reinterpret_cast<const char *>(chars), length};
            read = ZVOldStringToReal(view, number, ctxt.convert_octals == 1);
        }
    }
    ReleasePlainMark(mark);
    // Only a whole number from 0 to the largest 32-bit integer: asked for as a whole number, the
    // text would be rounded where a number is cut, and a negative one made unsigned differently.
    if (!read || !(number >= 0 && number <= 2147483647.0 && number == std::trunc(number)))
    {
        ctxt.status = saved_status;
        return false;
    }
    r_number = number;
    return true;
}


// The length of a chunk of a plain variable's native text (one unit a character) without making
// its text, as the marking finds it; false, with nothing done, where the chunk is no such one or
// the marking fails (the general evaluation then reports it).
bool ZVChunk::evalnativelength(ZVExecContext &ctxt, uint32_t &r_length)
{
    ZVMarkedText mark;
    ZVExecStatus saved_status;
    bool read;
    if (!MarkPlainNativeText(this, ctxt, mark, saved_status, read))
        return false;
    uint32_t length = uint32_t(mark.finish - mark.start);
    ReleasePlainMark(mark);
    if (!read)
    {
        ctxt.status = saved_status;
        return false;
    }
    r_length = length;
    return true;
}

// ---- Stores -----------------------------------------------------------------------------------

namespace
{

// The marked value with the range replaced by the new text (into), or the text inserted at
// the range's start (before) or end (after).
bool Splice(ZVExecContext &ctxt, ZVMarkedText &mark, ZVValueRef value, ZVPutMode mode, ZVValueRef &r_result)
{
    uint32_t start = uint32_t(mark.start), finish = uint32_t(mark.finish);
    if (mode == kZVPutModeBefore)
        finish = start;
    else if (mode == kZVPutModeAfter)
        start = finish;
    if (ZVValueGetTypeCode(mark.value) == kZVValueTypeCodeData)
    {
        ZVDataRef bytes, copy;
        if (!ZVExecContextConvertToData(ctxt, value, bytes))
            return false;
        bool ok = ZVDataMutableCopy(reinterpret_cast<ZVDataRef>(mark.value), copy);
        if (ok && !ZVDataReplaceRange(copy, start, finish - start, bytes))
        {
            ZVValueRelease(copy);
            ok = false;
        }
        ZVValueRelease(bytes);
        if (ok)
            r_result = reinterpret_cast<ZVValueRef>(copy);
        return ok;
    }
    ZVStringRef text, copy;
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return false;
    bool ok = ZVStringMutableCopy(reinterpret_cast<ZVStringRef>(mark.value), copy);
    if (ok && !ZVStringReplaceRange(copy, start, finish - start, text))
    {
        ZVValueRelease(copy);
        ok = false;
    }
    ZVValueRelease(text);
    if (ok)
        r_result = reinterpret_cast<ZVValueRef>(copy);
    return ok;
}

ZVVariableStoreMode VariableMode(ZVPutMode mode)
{
    return mode == kZVPutModeBefore ? kZVVariableStoreBefore
           : mode == kZVPutModeAfter ? kZVVariableStoreAfter
                                     : kZVVariableStoreInto;
}

bool StoreIntoVariable(ZVChunk *chunk, ZVExecContext &ctxt, ZVValueRef value, ZVPutMode mode, bool remove)
{
    if (!ZVChunkHasAnyTextPart(chunk))
    {
        if (remove)
            value = reinterpret_cast<ZVValueRef>(ZVEmptyString);
        return ZVVariableReferenceStoreWithMode(chunk->variable, ctxt, value, remove ? kZVVariableStoreInto
                                                                                    : VariableMode(mode));
    }
    ZVValueChunk marked;
    if (!ZVChunkMarkVariable(chunk, ctxt, remove, !remove, marked))
        return false;
    ZVValueRef result = nullptr;
    bool ok = Splice(ctxt, marked.mark, value, remove ? kZVPutModeInto : mode, result);
    if (ok)
        ok = ZVVariableReferenceStoreWithMode(chunk->variable, ctxt, result, kZVVariableStoreInto);
    else
        ZVExecContextLegacyThrow(ctxt, 85);
    ZVValueRelease(result);
    ZVValueChunkDestroy(marked);
    return ok && !ZVExecContextHasError(ctxt);
}

// The value as data read as UTF-16 in the machine's byte order (an odd last byte is dropped).
bool ConvertFromUnicode(ZVExecContext &ctxt, ZVValueRef value, ZVStringRef &r_text)
{
    ZVDataRef data;
    if (!ZVExecContextConvertToData(ctxt, value, data))
        return false;
    std::vector<unichar_t> units(ZVDataGetByteCount(data) / 2);
    if (!units.empty())
        memcpy(units.data(), ZVDataGetBytePointer(data), units.size() * 2);
    ZVValueRelease(data);
    return ZVStringCreateWithChars(units.data(), uint32_t(units.size()), r_text);
}

// The id of the "text" property.
constexpr uint32_t kPropertyText = 565;

bool StoreIntoObject(ZVChunk *chunk, ZVExecContext &ctxt, ZVValueRef value, ZVPutMode mode, bool unicode,
                     bool remove)
{
    ZVObjectChunk marked;
    if (!ZVChunkMarkObject(chunk, ctxt, remove, !remove, marked))
        return false;
    ZVObjectType type = marked.object->gettype();
    bool ok = false;
    if (unicode && type != kZVObjectTypeField)
        ZVExecContextLegacyThrow(ctxt, 766);
    else if (type != kZVObjectTypeField && type != kZVObjectTypeButton && type != kZVObjectTypeImage &&
             type != kZVObjectTypeAudioClip && type != kZVObjectTypeVideoClip)
        ZVExecContextLegacyThrow(ctxt, 97);
    else if (type == kZVObjectTypeImage && marked.chunk_type == kZVChunkTypeNone && mode == kZVPutModeInto &&
             !remove && ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
    {
        // An image's whole text is binary: data goes to it as it is, not through a copy as text
        // and another back.
        ZVExecValue whole = {};
        whole.dataref_value = reinterpret_cast<ZVDataRef>(ZVValueRetain(value));
        whole.type = kZVExecValueTagDataRef;
        ok = marked.object->setproperty(ctxt, marked.part_id, kPropertyText, nullptr, false, whole);
        if (!ok && !ZVExecContextHasError(ctxt))
            ZVExecContextLegacyThrow(ctxt, 97);
    }
    else
    {
        ZVStringRef text;
        if (!(unicode ? ConvertFromUnicode(ctxt, value, text) : ZVExecContextConvertToString(ctxt, value, text)))
            ZVExecContextLegacyThrow(ctxt, unicode ? 766 : 85);
        else
        {
            ZVValueRef whole = nullptr;
            int32_t start = marked.mark.start, finish = marked.mark.finish;
            // Lines or items made at the end of the text lie just before the marked range.
            int32_t inserted = marked.mark.inserted_length;
            bool spliced = marked.chunk_type != kZVChunkTypeNone &&
                           (ZVValueGetTypeCode(marked.mark.value) != kZVValueTypeCodeString ||
                            (inserted != 0 && (finish != start || start < inserted)));
            if (spliced)
            {
                // The text with its inserted delimiters goes back whole, then the new piece.
                ok = Splice(ctxt, marked.mark, reinterpret_cast<ZVValueRef>(text), remove ? kZVPutModeInto : mode,
                            whole);
                if (ok)
                    ok = marked.object->putchunktext(ctxt, marked.part_id, reinterpret_cast<ZVStringRef>(whole), 0,
                                                     2147483647);
            }
            else
            {
                // Only the marked range changes, so the rest of the text keeps its styles.
                ZVStringRef piece = ZVValueRetain(text);
                if (inserted != 0)
                {
                    // The new delimiters go in with the new text, where the old text ended.
                    ZVValueRelease(piece);
                    piece = nullptr;
                    start = finish = start - inserted;
                    ok = ZVStringMutableCopySubstring(reinterpret_cast<ZVStringRef>(marked.mark.value),
                                                      uint32_t(start), uint32_t(inserted), piece) &&
                         ZVStringAppend(piece, text);
                }
                else
                {
                    ok = true;
                    if (remove)
                        mode = kZVPutModeInto;
                    if (mode == kZVPutModeBefore)
                        finish = start;
                    else if (mode == kZVPutModeAfter)
                        start = finish;
                }
                ok = ok && marked.object->putchunktext(ctxt, marked.part_id, piece, start, finish);
                ZVValueRelease(piece);
            }
            if (!ok && !ZVExecContextHasError(ctxt))
                ZVExecContextLegacyThrow(ctxt, 97);
            ZVValueRelease(whole);
            ZVValueRelease(text);
        }
    }
    ZVObjectChunkDestroy(marked);
    return ok && !ZVExecContextHasError(ctxt);
}

} // namespace

bool ZVChunkStoreValue(ZVChunk *chunk, ZVExecContext &ctxt, ZVValueRef value, ZVPutMode mode, bool unicode)
{
    if (chunk->variable != nullptr)
        return StoreIntoVariable(chunk, ctxt, value, mode, false);
    if (chunk->url != nullptr)
        return StoreIntoUrl(chunk, ctxt, value, mode, false);
    return StoreIntoObject(chunk, ctxt, value, mode, unicode, false);
}

bool ZVChunkStoreExecValue(ZVChunk *chunk, ZVExecContext &ctxt, ZVExecValue &x_value, ZVPutMode mode, bool unicode)
{
    if (chunk->variable != nullptr && !ZVChunkHasAnyTextPart(chunk))
        return ZVVariableReferenceStore(chunk->variable, ctxt, x_value, VariableMode(mode));
    ZVValueRef value;
    if (!ZVExecValueToValue(ctxt, x_value.type, &x_value, value))
        return false;
    x_value = ZVExecValue(); // the reference went to the value; nothing is left to free
    x_value.type = kZVExecValueTagNone;
    bool ok = ZVChunkStoreValue(chunk, ctxt, value, mode, unicode);
    ZVValueRelease(value);
    return ok;
}

bool ZVChunkDeleteText(ZVChunk *chunk, ZVExecContext &ctxt)
{
    ZVValueRef empty = reinterpret_cast<ZVValueRef>(ZVEmptyString);
    if (chunk->variable != nullptr)
        return StoreIntoVariable(chunk, ctxt, empty, kZVPutModeInto, true);
    if (chunk->url != nullptr)
        return StoreIntoUrl(chunk, ctxt, empty, kZVPutModeInto, true);
    return StoreIntoObject(chunk, ctxt, empty, kZVPutModeInto, false, true);
}

// ---- Properties -------------------------------------------------------------------------------

bool ZVChunkGetProperty(ZVChunk *chunk, ZVExecContext &ctxt, uint32_t property, ZVNameRef index, bool effective,
                        ZVExecValue &r_value)
{
    ZVObjectChunk marked;
    if (!ZVChunkMarkObject(chunk, ctxt, false, false, marked))
        return false;
    bool ok;
    if (marked.chunk_type == kZVChunkTypeNone)
        ok = marked.object->getproperty(ctxt, marked.part_id, property, index, effective, r_value);
    else
    {
        ZVObjectType type = marked.object->gettype();
        ok = false;
        if (type != kZVObjectTypeField && type != kZVObjectTypeButton)
            ThrowAtChunk(chunk, ctxt, 65);
        else
            ok = marked.object->getchunkproperty(ctxt, marked, property, index, effective, ZVChunkIsWholeLine(chunk),
                                                 r_value);
    }
    ZVObjectChunkDestroy(marked);
    return ok && !ZVExecContextHasError(ctxt);
}

bool ZVChunkSetProperty(ZVChunk *chunk, ZVExecContext &ctxt, uint32_t property, ZVNameRef index, bool effective,
                        ZVExecValue &x_value)
{
    ZVObjectChunk marked;
    if (!ZVChunkMarkObject(chunk, ctxt, false, false, marked))
    {
        ZVExecValueFree(x_value);
        return false;
    }
    bool ok;
    if (marked.chunk_type == kZVChunkTypeNone)
    {
        ok = marked.object->setproperty(ctxt, marked.part_id, property, index, effective, x_value);
        if (ok && !ZVExecContextHasError(ctxt))
            marked.object->notepropertychanged(property);
    }
    else
    {
        ZVObjectType type = marked.object->gettype();
        ok = false;
        if (type != kZVObjectTypeField && type != kZVObjectTypeButton)
            ThrowAtChunk(chunk, ctxt, 65);
        else
        {
            // The setter takes the value over on every path.
            ok = marked.object->setchunkproperty(ctxt, marked, property, index, effective, ZVChunkIsWholeLine(chunk),
                                                 x_value);
            if (ok && !ZVExecContextHasError(ctxt))
                marked.object->notepropertychanged(property);
            x_value = ZVExecValue();
            x_value.type = kZVExecValueTagNone;
        }
        ZVExecValueFree(x_value);
    }
    ZVObjectChunkDestroy(marked);
    return ok && !ZVExecContextHasError(ctxt);
}

bool ZVChunkGetCustomPropertyTarget(ZVChunk *chunk, ZVExecContext &ctxt, ZVScriptObject *&r_object, uint32_t &r_part)
{
    if (!ZVChunkEvalObjectWithPart(chunk, ctxt, r_object, r_part, true))
    {
        ThrowAtChunk(chunk, ctxt, 77);
        return false;
    }
    if (ZVChunkIsTextChunk(chunk))
    {
        ThrowAtChunk(chunk, ctxt, 90);
        return false;
    }
    return true;
}

// ---- Counting ---------------------------------------------------------------------------------

bool ZVChunkCount(ZVChunk *chunk, ZVExecContext &ctxt, ZVChunkType type, int32_t qualifier, uint32_t &r_count)
{
    r_count = 0;
    if (type <= kZVChunkTypeField || type == kZVChunkTypeMarked)
    {
        ZVChunkObject resolved;
        ZVChunkEvalObjectChunk(chunk, ctxt, resolved, true);
        ZVScriptObject *object = resolved.object;
        if (object == nullptr)
        {
            // Only a chunk that names no container at all counts in the default stack; a named
            // container that does not resolve is an error, not the current card's count.
            bool names_container = chunk->HasObjectPart() || chunk->url != nullptr ||
                                   (chunk->kind != kZVChunkKindObject && chunk->kind != kZVChunkKindDestination);
            if (names_container || ZVExecContextHasError(ctxt))
            {
                if (!ZVExecContextHasError(ctxt))
                    ZVExecContextLegacyThrow(ctxt, 77);
                return false;
            }
            object = ZVTheChunkLookupHost.Get().DefaultStack();
            if (object == nullptr)
            {
                ZVExecContextLegacyThrow(ctxt, 91);
                return false;
            }
            if (type != kZVChunkTypeMarked && type != kZVChunkTypeCard && type != kZVChunkTypeBackground &&
                type != kZVChunkTypeStack && type != kZVChunkTypeAudioClip && type != kZVChunkTypeVideoClip)
            {
                if (ZVScriptObject *card = ZVTheChunkLookupHost.Get().CurrentCard(object))
                    object = card;
            }
        }
        ZVExecContextSetStatus(ctxt, kZVExecStatusNormal);
        ZVTheChunkLookupHost.Get().CountObjects(object, type, qualifier, r_count);
        return true;
    }

    ZVExecValue value;
    chunk->eval(ctxt, value);
    if (ZVExecContextHasError(ctxt))
    {
        ZVExecContextLegacyThrow(ctxt, 66);
        return false;
    }
    ZVValueRef whole;
    if (!ZVExecValueToValue(ctxt, value.type, &value, whole))
    {
        ZVExecContextLegacyThrow(ctxt, 66);
        return false;
    }
    bool ok = true;
    if (type == kZVChunkTypeByte)
    {
        ZVDataRef data;
        ok = ZVExecContextConvertToData(ctxt, whole, data);
        if (ok)
        {
            r_count = ZVDataGetByteCount(data);
            ZVValueRelease(data);
        }
    }
    else if (type == kZVChunkTypeElement)
        r_count = ZVValueGetTypeCode(whole) == kZVValueTypeCodeArray ? ZVArrayGetCount(reinterpret_cast<ZVArrayRef>(whole))
                                                                     : 0;
    else
    {
        ZVStringRef text;
        ok = ZVExecContextConvertToString(ctxt, whole, text);
        if (ok)
        {
            r_count = ZVTextCountChunks(ctxt, type, text);
            ZVValueRelease(text);
        }
    }
    ZVValueRelease(whole);
    if (!ok)
        ZVExecContextLegacyThrow(ctxt, 66);
    return ok;
}

// ---- "there is" -------------------------------------------------------------------------------

bool ZVChunkEvalThereIsObject(ZVExpression *expression, ZVExecContext &ctxt, bool &r_exists)
{
    // The node was made by ZVChunkCreateExpression.
    ZVChunk *chunk = static_cast<ZVChunk *>(expression);
    ZVChunkObject object;
    ZVErrorSuppressionCount++;
    ZVChunkEvalObjectChunk(chunk, ctxt, object, true);
    ZVErrorSuppressionCount--;
    r_exists = object.object != nullptr;
    ZVExecContextSetStatus(ctxt, kZVExecStatusNormal);
    return true;
}
