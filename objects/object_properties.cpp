// The object property table: the accessors of the properties every object shares (identity and
// names, colours and patterns, text attributes, flags, geometry) and, included at the end, the
// 145 rows generated from script/tables/properties_object.tsv. Setters marked as an object
// operation in the table reach the object's virtual setter, so a class that overrides one
// changes the property for every caller; the rest work on the object record directly.
#include "objects/property_table.h"

#include <cstdio>
#include <cstring>

#include "foundation/foundation.h"
#include "script/handler_list.h"
#include "foundation/string_compare.h"
#include "system/settings.h"
#include "objects/dispatcher.h"
#include "objects/object.h"
#include "objects/object_names.h"
#include "objects/object_script.h"
#include "objects/parent_scripts.h"
#include "objects/property_sets.h"
#include "objects/script_hosts.h"
#include "objects/selection.h"
#include "objects/stack_object_services.h"
#include "objects/property_accessors.h"
#include "objects/property_redraw.h"
#include "objects/startup_tables.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/statement.h"
#include "script/custom_types.h"
#include "script/keyword_tables.h"
#include "script/number_format.h"
#include "script/screen_host.h"
#include "script/stack_host.h"

namespace
{

ZVObject *ObjectOf(void *target) { return static_cast<ZVPropertyTarget *>(target)->object; }

void MemoryFailure(ZVExecContext &ctxt) { ctxt.status = kZVExecStatusError; }

// Owners walked by the effective forms; deeper than any object tree.
constexpr uint32_t kMaxInheritDepth = 256;

// ---- Object operations as setters ---------------------------------------------------------

typedef bool (ZVObject::*ObjectSetter)(ZVExecContext &ctxt, ZVValueRef value);

void CallOperation(ZVExecContext &ctxt, void *target, ZVValueRef value, ObjectSetter method)
{
    ZVObject *object = ObjectOf(target);
    if (value == nullptr)
    {
        MemoryFailure(ctxt);
        return;
    }
    if (!(object->*method)(ctxt, value) && !ZVExecContextHasError(ctxt))
        ctxt.status = kZVExecStatusError;
    ZVValueRelease(value);
}

ZVValueRef NumberValue(double number)
{
    ZVNumberRef made = nullptr;
    return ZVNumberCreateWithReal(number, made) ? reinterpret_cast<ZVValueRef>(made) : nullptr;
}

ZVValueRef EmptyValue() { return ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString)); }

void OpSet(ZVExecContext &ctxt, void *target, uint32_t, bool value, const void *, ObjectSetter method)
{
    CallOperation(ctxt, target, ZVValueRetain(reinterpret_cast<ZVValueRef>(value ? ZVTrue : ZVFalse)), method);
}
void OpSet(ZVExecContext &ctxt, void *target, uint32_t, int32_t value, const void *, ObjectSetter method)
{
    CallOperation(ctxt, target, NumberValue(value), method);
}
void OpSet(ZVExecContext &ctxt, void *target, uint32_t, uint32_t value, const void *, ObjectSetter method)
{
    CallOperation(ctxt, target, NumberValue(value), method);
}
void OpSet(ZVExecContext &ctxt, void *target, uint32_t, ZVStringRef value, const void *, ObjectSetter method)
{
    CallOperation(ctxt, target, value != nullptr ? ZVValueRetain(reinterpret_cast<ZVValueRef>(value)) : EmptyValue(),
                  method);
}
void OpSet(ZVExecContext &ctxt, void *target, uint32_t, ZVRectangle value, const void *, ObjectSetter method)
{
    ZVStringRef text = nullptr;
    if (!ZVStringFormat(text, "%d,%d,%d,%d", value.x, value.y, value.x + value.width, value.y + value.height))
        text = nullptr;
    CallOperation(ctxt, target, reinterpret_cast<ZVValueRef>(text), method);
}
// A custom value goes to the operation as its text.
void OpSetCustomText(ZVExecContext &ctxt, void *target, void *value, const ZVExecCustomTypeInfo *custom,
                     ObjectSetter method)
{
    ZVStringRef text = nullptr;
    custom->format(ctxt, value, text);
    if (ZVExecContextHasError(ctxt))
        return;
    CallOperation(ctxt, target, reinterpret_cast<ZVValueRef>(text), method);
}
// Custom values go to the operation as their text; optional numbers as a number or empty.
void OpSet(ZVExecContext &ctxt, void *target, uint32_t code, void *value, const void *info, ObjectSetter method)
{
    if (code == kZVPropertyTypeCustom && info == &ZVShadowTypeInfo)
    {
        // The shadow's text is only its flag; a number must reach the operation as a number.
        const ZVShadowValue &shadow = *static_cast<const ZVShadowValue *>(value);
        CallOperation(ctxt, target,
                      shadow.is_boolean ? ZVValueRetain(reinterpret_cast<ZVValueRef>(shadow.flag ? ZVTrue : ZVFalse))
                                        : NumberValue(shadow.number),
                      method);
        return;
    }
    if (code == kZVPropertyTypeCustom && info == &ZVTextStyleTypeInfo)
    {
        // The style word itself: its text cannot hold both box and threedbox.
        CallOperation(ctxt, target, NumberValue(*static_cast<const uint16_t *>(value)), method);
        return;
    }
    if (code == kZVPropertyTypeCustom)
    {
        OpSetCustomText(ctxt, target, value, static_cast<const ZVExecCustomTypeInfo *>(info), method);
        return;
    }
    if (value == nullptr)
    {
        CallOperation(ctxt, target, EmptyValue(), method);
        return;
    }
    double number = code == kZVPropertyTypeOptionalInt16 ? double(*static_cast<int32_t *>(value))
                                                          : double(*static_cast<uint32_t *>(value));
    CallOperation(ctxt, target, NumberValue(number), method);
}

// ---- Identity and names -------------------------------------------------------------------

void GetId(ZVExecContext &, void *target, uint32_t &r_value) { r_value = ObjectOf(target)->id; }

template <uint32_t Kind> void GetNameOfKind(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    if (!ZVObjectBuildNameOfKind(ObjectOf(target), Kind, r_value))
        MemoryFailure(ctxt);
}

// The owner's name in the form; no owner gives no value.
template <uint32_t Kind> void GetOwner(ZVExecContext &ctxt, void *target, void **x_value)
{
    ZVObject *owner = ObjectOf(target)->owner;
    if (owner == nullptr)
    {
        *x_value = nullptr;
        return;
    }
    ZVStringRef text;
    if (!ZVObjectBuildNameOfKind(owner, Kind, text))
    {
        MemoryFailure(ctxt);
        return;
    }
    *static_cast<ZVStringRef *>(*x_value) = text;
}

void GetAltId(ZVExecContext &, void *target, uint32_t &r_value) { r_value = ObjectOf(target)->altid; }
// The stored alternate id is 16 bits: a larger id is refused rather than cut.
void SetAltId(ZVExecContext &ctxt, void *target, uint32_t value)
{
    if (value > 0xFFFF)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
        return;
    }
    ObjectOf(target)->altid = uint16_t(value);
}

void GetScript(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStringRef script = ObjectOf(target)->script;
    r_value = ZVValueRetain(script != nullptr ? script : ZVEmptyString);
}
// A new script replaces the handlers at once: it ends with a line feed, is parsed (its parse
// errors go to the result, not to the error list) and stays set even when it does not parse.
// While one of the object's handlers runs its script cannot change.
void SetScript(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    const int32_t kErrorScriptInUse = 360;
    ZVObject *object = ObjectOf(target);
    if (object->inusecount != 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorScriptInUse);
        return;
    }
    if (value == nullptr || ZVStringIsEmpty(value))
    {
        delete object->handlerlist;
        object->handlerlist = nullptr;
        object->handledbits = 0;
        if (!ZVObjectSetScriptText(object, ZVEmptyString))
            MemoryFailure(ctxt);
        return;
    }
    ZVStringRef text = nullptr;
    uint32_t length = ZVStringGetLength(value);
    bool made = ZVStringGetCharAtIndex(value, length - 1) == '\n'
                    ? (text = ZVValueRetain(value)) != nullptr
                    : ZVStringFormat(text, "%@\n", value);
    if (!made || !ZVObjectSetScriptText(object, text))
    {
        ZVValueRelease(text);
        MemoryFailure(ctxt);
        return;
    }
    ZVValueRelease(text);
    if (object->id == 0)
        return;
    delete object->handlerlist;
    object->handlerlist = nullptr;
    object->handledbits = 0;
    ZVErrorListClear(ZVParseErrorList);
    ZVObjectParseScript(object, false, true);
    ZVStringRef errors = nullptr;
    if (ZVErrorListIsEmpty(ZVParseErrorList))
        ZVResultSetCString("");
    else if (ZVErrorListCopyText(ZVParseErrorList, errors))
        ZVResultSetValue(errors);
    ZVValueRelease(errors);
    ZVErrorListClear(ZVParseErrorList);
}

// The parent script as the use names it: a button by id in a stack, or a stack; no value
// without one.
void GetBehavior(ZVExecContext &ctxt, void *target, void **x_value)
{
    ZVParentScript *entry = ZVObjectGetParentScript(ObjectOf(target));
    if (entry == nullptr)
    {
        *x_value = nullptr;
        return;
    }
    ZVNameRef stack_name = entry->stack_name != nullptr ? entry->stack_name : ZVEmptyName;
    ZVStringRef text = nullptr;
    bool made = entry->object_id != 0
                    ? ZVStringFormat(text, "button id %d of stack \"%@\"", int32_t(entry->object_id), stack_name)
                    : ZVStringFormat(text, "stack \"%@\"", stack_name);
    if (!made)
    {
        MemoryFailure(ctxt);
        return;
    }
    *static_cast<ZVStringRef *>(*x_value) = text;
}

enum : uint16_t
{
    kZVExecErrorBehaviorNotAnObject = 673,
};
// The property words "id", "script" and "behavior" of the factor table.
constexpr int32_t kPropertyWordId = 219;
constexpr uint32_t kPropertyScript = 316;
constexpr uint32_t kPropertyBehavior = 614;

// Whether every token of the text can belong to a plain object reference: quoted strings,
// numbers, names that are not keywords, the object and ordinal words, "id" and "of". Nothing
// else reaches the parser, so the text can only name an object, never run code (no function
// call, property read, operator or "the" form).
bool IsPlainObjectReference(ZVStringRef text)
{
    ZVScriptPoint sp;
    if (!ZVScriptPointConstruct(sp, nullptr, nullptr, nullptr, text))
        return false;
    uint32_t tokens = 0;
    for (;;)
    {
        ZVCharClass type;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusEndOfScript)
            return tokens > 0;
        if (status == kZVParseStatusEndOfLine)
        {
            ZVScriptPointSkipLine(sp);
            continue;
        }
        if (status != kZVParseStatusNormal)
            return false;
        tokens++;
        if (type == kZVCharClassQuote || type == kZVCharClassNumber)
            continue;
        if (type != kZVCharClassIdentifier)
            return false;
        const ZVKeywordEntry *row = nullptr;
        if (ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) != kZVParseStatusNormal || row == nullptr)
            continue;
        bool allowed = row->token_class == kZVTokenClassChunk || row->token_class == kZVTokenClassOf ||
                       (row->token_class == kZVTokenClassProperty && row->token_id == kPropertyWordId);
        if (!allowed)
            return false;
    }
}

} // namespace

bool ZVObjectResolveReferenceText(ZVExecContext &ctxt, ZVStringRef text, ZVObject *&r_object)
{
    ZVObject *found = nullptr;
    ZVErrorSuppressionCount++;
    ZVScriptPoint sp;
    ZVChunk *chunk = nullptr;
    if (IsPlainObjectReference(text) && ZVScriptPointConstruct(sp, ctxt.object, nullptr, nullptr, text) &&
        (chunk = ZVChunkCreate(false)) != nullptr)
    {
        ZVCharClass type;
        ZVParseStatus after = chunk->parse(sp, false) == kZVParseStatusNormal ? ZVScriptPointNext(sp, type)
                                                                               : kZVParseStatusError;
        if (after == kZVParseStatusEndOfLine)
        {
            ZVScriptPointSkipLine(sp);
            after = ZVScriptPointNext(sp, type);
        }
        if (after == kZVParseStatusEndOfScript)
        {
            ZVChunkObject object;
            ZVExecStatus saved = ctxt.status;
            ctxt.status = kZVExecStatusNormal;
            if (ZVChunkEvalObject(chunk, ctxt, object, false) && !ZVExecContextHasError(ctxt))
                found = ZVObjectFrom(object.object);
            ctxt.status = saved;
        }
    }
    delete chunk;
    ZVErrorSuppressionCount--;
    r_object = found;
    return found != nullptr;
}

bool ZVObjectDebuggerHost::ResolveObject(ZVExecContext &ctxt, ZVStringRef text, ZVScriptObject *&r_object)
{
    ZVObject *found = nullptr;
    bool resolved = ZVObjectResolveReferenceText(ctxt, text, found);
    r_object = found;
    return resolved;
}

ZVWindowRef ZVObjectDebuggerHost::StackWindow(ZVStack *stack)
{
    return stack != nullptr ? ZVTheObjectStackHost.Get().GetWindow(stack) : nullptr;
}

namespace
{

// The object a behavior text names: one object reference and nothing after it; none (with error
// 673) otherwise.
ZVObject *BehaviorObject(ZVExecContext &ctxt, ZVStringRef text)
{
    ZVObject *found = nullptr;
    if (!ZVObjectResolveReferenceText(ctxt, text, found))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorBehaviorNotAnObject);
    return found;
}

// The object a parent-script entry resolves to now; none when it is not resolved.
ZVObject *ResolvedParent(ZVObject *object)
{
    ZVParentScript *entry = ZVObjectGetParentScript(object);
    return entry != nullptr ? ZVParentScriptObject(entry) : nullptr;
}

// Sets the behavior to the object one reference names (empty: none). A chain that would lead
// back to the object is error 678 and changes nothing.
void SetBehavior(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVObject *object = ObjectOf(target);
    if (value == nullptr || ZVStringIsEmpty(value))
    {
        ZVParentScriptUseFree(object->parentscript);
        object->parentscript = nullptr;
        return;
    }
    ZVObject *parent = BehaviorObject(ctxt, value);
    if (parent == nullptr)
        return;
    // The use names its parent by button id and stack name, which only a button or a stack can
    // be found by again after a reload.
    ZVObjectType type = parent->gettype();
    if (type != kZVObjectTypeButton && type != kZVObjectTypeStack)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorBehaviorNotAnObject);
        return;
    }
    // A chain through objects already seen ends there; only a way back to this object is refused.
    uint32_t steps = 0;
    for (ZVObject *p = parent; p != nullptr && steps < 65536; p = ResolvedParent(p), steps++)
        if (p == object)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorParentScriptCycle);
            return;
        }
    if (ResolvedParent(object) == parent)
        return;
    ZVStack *stack = parent != nullptr ? parent->getstack() : nullptr;
    uint32_t id = parent->gettype() == kZVObjectTypeStack ? 0 : parent->id;
    ZVParentScriptUse *use =
        ZVParentScriptBind(object, id, stack != nullptr ? reinterpret_cast<ZVObject *>(stack)->name : ZVEmptyName);
    if (use == nullptr)
    {
        MemoryFailure(ctxt);
        return;
    }
    ZVParentScriptSetObject(ZVParentScriptUseEntry(use), parent);
    ZVParentScriptUseRebind(use);
    ZVParentScriptUseFree(object->parentscript);
    object->parentscript = use;
    if ((object->behaviorflags & kZVObjectBehaviorFlagIsParentScript) != 0)
        if (ZVParentScript *own = ZVParentScriptFindByObject(object))
            ZVParentScriptRebindUses(own);
}

// ---- Layer and number -----------------------------------------------------------------------

enum : uint16_t
{
    kZVExecErrorLayerNoCard = 88,
    kZVExecErrorLayerNotSet = 345,
};

// The card through which the object was addressed: the part id's, else the current card.
ZVCard *CardOf(ZVExecContext &ctxt, void *target)
{
    ZVCard *card = ZVObjectFindCard(ObjectOf(target), static_cast<ZVPropertyTarget *>(target)->part_id);
    if (card == nullptr)
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorLayerNoCard);
    return card;
}

// The position (from 1) among every control the card refers to, in layer order; 0 without owner.
void GetLayer(ZVExecContext &ctxt, void *target, void *r_buffer)
{
    ZVObject *object = ObjectOf(target);
    int32_t &layer = *static_cast<int32_t *>(r_buffer);
    layer = 0;
    if (object->owner == nullptr)
        return;
    ZVCard *card = CardOf(ctxt, target);
    uint32_t count = 0;
    if (card != nullptr && ZVTheStackHost.Get().CardCountObjects(card, kZVObjectTypeControl, 0, object, count, false))
        layer = int32_t(count);
}

void SetLayer(ZVExecContext &ctxt, void *target, void *buffer)
{
    ZVObject *object = ObjectOf(target);
    int32_t layer = *static_cast<int32_t *>(buffer);
    ZVCard *card = object->owner != nullptr ? ZVObjectFindCard(object, static_cast<ZVPropertyTarget *>(target)->part_id)
                                            : nullptr;
    if (card == nullptr || layer < 1 || !ZVTheObjectStackHost.Get().MoveToLayer(card, object, uint32_t(layer)))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorLayerNotSet);
}

// The position among the objects of the object's own type on the card (with HyperCard
// addressing, among its card or background objects only), a card's among the cards of its
// stack; 0 without owner.
void GetNumber(ZVExecContext &ctxt, void *target, uint32_t &r_value)
{
    ZVObject *object = ObjectOf(target);
    r_value = 0;
    if (object->owner == nullptr)
        return;
    if (object->gettype() == kZVObjectTypeCard)
    {
        ZVTheStackHost.Get().CountChildren(object->getstack(), kZVObjectTypeCard, 0, object, r_value);
        return;
    }
    ZVCard *card = CardOf(ctxt, target);
    ZVObject *stack = card != nullptr ? reinterpret_cast<ZVObject *>(object->getstack()) : nullptr;
    bool by_part = stack != nullptr && (stack->flags & kZVStackFlagHCAddressing) != 0;
    uint32_t part = by_part ? ZVTheObjectStackHost.Get().GetCardPart(object) : 0;
    uint32_t count = 0;
    if (card != nullptr && ZVTheStackHost.Get().CardCountObjects(card, object->gettype(), part, object, count, true))
        r_value = count;
}

// ---- Colours, pixels and patterns ---------------------------------------------------------

// The first object from this one up the owners, then the dispatcher, that sets the slot.
template <typename F> ZVObject *FirstSetting(ZVObject *object, F is_set)
{
    uint32_t depth = 0;
    for (ZVObject *o = object; o != nullptr && depth < kMaxInheritDepth; o = o->owner, depth++)
        if (is_set(o))
            return o;
    ZVObject *dispatcher = ZVDispatcher;
    if (dispatcher != nullptr && is_set(dispatcher))
        return dispatcher;
    return nullptr;
}

// A closed object's pixel is recomputed from its components (the high bytes as 0xRRGGBB).
uint32_t PixelOf(ZVObject *object, ZVColor *color)
{
    if (object->opened == 0)
        color->pixel = (uint32_t(color->red >> 8) << 16) | (uint32_t(color->green >> 8) << 8) | (color->blue >> 8);
    return color->pixel & 0xFFFFFF;
}

template <uint32_t Slot> void GetPixel(ZVExecContext &, void *target, void **x_value)
{
    ZVColor *color = ZVObjectGetColorSlot(ObjectOf(target), Slot);
    if (color == nullptr)
        *x_value = nullptr;
    else
        *static_cast<uint32_t *>(*x_value) = PixelOf(ObjectOf(target), color);
}

// Up the owners only; without a setter on the way the result is 0.
template <uint32_t Slot> void GetEffectivePixel(ZVExecContext &, void *target, uint32_t &r_value)
{
    uint32_t depth = 0;
    r_value = 0;
    for (ZVObject *o = ObjectOf(target); o != nullptr && depth < kMaxInheritDepth; o = o->owner, depth++)
    {
        ZVColor *color = ZVObjectGetColorSlot(o, Slot);
        if (color != nullptr)
        {
            r_value = PixelOf(o, color);
            return;
        }
    }
}

void FillNamedColor(ZVObject *object, ZVColor *color, ZVNamedColor &r_color)
{
    ZVStringRef name = nullptr;
    if (object->colornames != nullptr && color >= object->colors && color < object->colors + object->colorcount)
        name = object->colornames[color - object->colors];
    r_color.name = name != nullptr ? ZVValueRetain(name) : nullptr;
    r_color.color = *color;
}

// An unset colour is empty (an empty name, no colour).
template <uint32_t Slot> void GetColor(ZVExecContext &, void *target, void *r_buffer)
{
    ZVNamedColor &result = *static_cast<ZVNamedColor *>(r_buffer);
    ZVObject *object = ObjectOf(target);
    ZVColor *color = ZVObjectGetColorSlot(object, Slot);
    if (color == nullptr)
    {
        result.name = ZVValueRetain(ZVEmptyString);
        return;
    }
    FillNamedColor(object, color, result);
}

// Without any setter on the way the dispatcher's defaults answer: white for the back and hilite
// slots, black for the others.
void EffectiveColor(ZVObject *object, uint32_t slot, ZVNamedColor &r_color)
{
    ZVObject *owner = FirstSetting(object, [slot](ZVObject *o) { return ZVObjectGetColorSlot(o, slot) != nullptr; });
    if (owner != nullptr)
    {
        FillNamedColor(owner, ZVObjectGetColorSlot(owner, slot), r_color);
        return;
    }
    bool white = slot == kZVColorSlotBack || slot == kZVColorSlotHilite;
    uint16_t level = white ? 0xFFFF : 0;
    if (!ZVStringCreateWithCString(white ? "white" : "black", r_color.name))
        r_color.name = nullptr;
    r_color.color = ZVColor{white ? 0xFFFFFFu : 0u, level, level, level, kZVColorFlagsAll};
}

template <uint32_t Slot> void GetEffectiveColor(ZVExecContext &, void *target, void *r_buffer)
{
    EffectiveColor(ObjectOf(target), Slot, *static_cast<ZVNamedColor *>(r_buffer));
}

template <uint32_t Slot> void GetPattern(ZVExecContext &, void *target, void **x_value)
{
    ZVObjectPattern *pattern = ZVObjectGetPatternSlot(ObjectOf(target), Slot);
    if (pattern == nullptr)
        *x_value = nullptr;
    else
        *static_cast<uint32_t *>(*x_value) = ZVObjectPatternNumber(pattern);
}

// Up the owners only; none at the top.
ZVObjectPattern *EffectivePattern(ZVObject *object, uint32_t slot)
{
    uint32_t depth = 0;
    for (ZVObject *o = object; o != nullptr && depth < kMaxInheritDepth; o = o->owner, depth++)
    {
        ZVObjectPattern *pattern = ZVObjectGetPatternSlot(o, slot);
        if (pattern != nullptr)
            return pattern;
    }
    return nullptr;
}

template <uint32_t Slot> void GetEffectivePattern(ZVExecContext &, void *target, void **x_value)
{
    ZVObjectPattern *pattern = EffectivePattern(ObjectOf(target), Slot);
    if (pattern == nullptr)
        *x_value = nullptr;
    else
        *static_cast<uint32_t *>(*x_value) = ZVObjectPatternNumber(pattern);
}

// penPattern and brushPattern read as no value; setting them sets pattern slot 0 or 1.
void GetNoValue(ZVExecContext &, void *, void **x_value) { *x_value = nullptr; }

// The eight slots one a line: colours in the named-colour form, patterns as numbers; an unset
// slot gives an empty line.
template <bool Effective> void GetColors(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVObject *object = ObjectOf(target);
    ZVStringRef list = nullptr;
    if (!ZVStringCreateMutable(0, list))
    {
        MemoryFailure(ctxt);
        return;
    }
    bool ok = true;
    for (uint32_t slot = 0; slot < kZVColorSlotCount && ok; slot++)
    {
        ZVNamedColor color = {nullptr, ZVColor{0, 0, 0, 0, 0}};
        ZVColor *own = ZVObjectGetColorSlot(object, slot);
        bool have = true;
        if (Effective)
            EffectiveColor(object, slot, color);
        else if (own != nullptr)
            FillNamedColor(object, own, color);
        else
            have = false;
        ZVStringRef text = nullptr;
        if (have)
            ok = ZVColorPropertyFormat(ctxt, color, text);
        ZVColorPropertyFree(ctxt, color);
        ok = ok && (slot == 0 || ZVStringAppendFormat(list, "\n")) &&
             (text == nullptr || ZVStringAppendFormat(list, "%@", text));
        ZVValueRelease(text);
    }
    if (!ok || !ZVStringCopyAndRelease(list, r_value))
    {
        if (!ok)
            ZVValueRelease(list);
        MemoryFailure(ctxt);
    }
}

template <bool Effective> void GetPatterns(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVObject *object = ObjectOf(target);
    ZVStringRef list = nullptr;
    if (!ZVStringCreateMutable(0, list))
    {
        MemoryFailure(ctxt);
        return;
    }
    bool ok = true;
    for (uint32_t slot = 0; slot < kZVColorSlotCount && ok; slot++)
    {
        ZVObjectPattern *pattern = Effective ? EffectivePattern(object, slot) : ZVObjectGetPatternSlot(object, slot);
        ok = (slot == 0 || ZVStringAppendFormat(list, "\n")) &&
             (pattern == nullptr || ZVStringAppendFormat(list, "%u", ZVObjectPatternNumber(pattern)));
    }
    if (!ok || !ZVStringCopyAndRelease(list, r_value))
    {
        if (!ok)
            ZVValueRelease(list);
        MemoryFailure(ctxt);
    }
}

// The lines set slots 0 to 7 in order; missing and empty lines leave their slots alone. A line
// that is no colour (415) stops the setter, leaving it and the later lines unapplied.
void SetColors(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVObject *object = ObjectOf(target);
    uint32_t length = value != nullptr ? ZVStringGetLength(value) : 0;
    uint32_t start = 0;
    for (uint32_t slot = 0; slot < kZVColorSlotCount && start < length; slot++)
    {
        uint32_t end;
        if (!ZVStringFirstIndexOfChar(value, '\n', start, kZVStringOptionCompareExact, end))
            end = length;
        if (end > start)
        {
            ZVStringRef line = nullptr;
            if (!ZVStringCopySubstring(value, start, end - start, line))
            {
                MemoryFailure(ctxt);
                return;
            }
            ZVNamedColor color = {nullptr, ZVColor{0, 0, 0, 0, 0}};
            ZVColorPropertyParse(ctxt, line, color);
            ZVValueRelease(line);
            bool ok = !ZVExecContextHasError(ctxt) &&
                      ZVObjectSetColorSlot(object, slot, &color.color,
                                           color.name != nullptr && !ZVStringIsEmpty(color.name) ? color.name : nullptr);
            ZVColorPropertyFree(ctxt, color);
            if (!ok)
            {
                if (!ZVExecContextHasError(ctxt))
                    MemoryFailure(ctxt);
                return;
            }
        }
        start = end + 1;
    }
    ZVObjectRedrawIfOpenControl(object);
}

// Lines that are whole numbers set their slots; others are skipped, and the setter fails when
// the last non-empty line was not a number.
void SetPatterns(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVObject *object = ObjectOf(target);
    uint32_t length = value != nullptr ? ZVStringGetLength(value) : 0;
    uint32_t start = 0;
    bool last_bad = false;
    for (uint32_t slot = 0; slot < kZVColorSlotCount && start < length; slot++)
    {
        uint32_t end;
        if (!ZVStringFirstIndexOfChar(value, '\n', start, kZVStringOptionCompareExact, end))
            end = length;
        if (end > start)
        {
            ZVStringRef line = nullptr;
            if (!ZVStringCopySubstring(value, start, end - start, line))
            {
                MemoryFailure(ctxt);
                return;
            }
            int32_t number = 0;
            last_bad = !ZVStringToInteger(line, number) || number < 0;
            ZVValueRelease(line);
            if (!last_bad)
            {
                if (!ZVObjectStorePatternNumber(object, slot, uint32_t(number)))
                {
                    MemoryFailure(ctxt);
                    return;
                }
            }
        }
        start = end + 1;
    }
    if (last_bad)
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
    else
        ZVObjectRedrawIfOpenControl(object);
}

// penBack and fillBack are kept for old scripts: they read empty and ignore what is set.
void GetNothing(ZVExecContext &, void *, ZVValueRef &r_value) { r_value = EmptyValue(); }
void SetNothing(ZVExecContext &, void *, ZVValueRef) {}

// ---- Text attributes ------------------------------------------------------------------------

ZVObjectFontAttrs *FontAttrs(ZVObject *object, uint8_t flag)
{
    return object->fontattrs != nullptr && (object->fontattrflags & flag) != 0 ? object->fontattrs : nullptr;
}

// The first own size up the owners; the dispatcher's default at the top.
uint32_t EffectiveTextSize(ZVObject *object)
{
    ZVObject *owner = FirstSetting(object, [](ZVObject *o) { return FontAttrs(o, kZVObjectFontAttrSize) != nullptr; });
    if (owner != nullptr)
        return owner->fontattrs->size;
    return ZVDispatchDefaultFontSize != 0 ? ZVDispatchDefaultFontSize : 14;
}

void GetTextHeight(ZVExecContext &, void *target, void **x_value)
{
    uint16_t height = ObjectOf(target)->textheight;
    if (height == 0)
        *x_value = nullptr;
    else
        *static_cast<uint32_t *>(*x_value) = height;
}

// The object's own line height: its text height, or four thirds of the text size in force.
void GetEffectiveTextHeight(ZVExecContext &, void *target, uint32_t &r_value)
{
    ZVObject *object = ObjectOf(target);
    r_value = object->textheight != 0 ? object->textheight : EffectiveTextSize(object) * 4 / 3;
}

void GetTextFont(ZVExecContext &, void *target, void **x_value)
{
    ZVObjectFontAttrs *attrs = FontAttrs(ObjectOf(target), kZVObjectFontAttrName);
    if (attrs == nullptr || attrs->name == nullptr)
        *x_value = nullptr;
    else
        *static_cast<ZVStringRef *>(*x_value) = ZVValueRetain(ZVNameGetString(attrs->name));
}

void GetEffectiveTextFont(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVObject *owner = FirstSetting(ObjectOf(target), [](ZVObject *o) {
        ZVObjectFontAttrs *attrs = FontAttrs(o, kZVObjectFontAttrName);
        return attrs != nullptr && attrs->name != nullptr;
    });
    if (owner != nullptr)
        r_value = ZVValueRetain(ZVNameGetString(owner->fontattrs->name));
    else if (ZVDispatchDefaultFont != nullptr && !ZVStringIsEmpty(ZVDispatchDefaultFont))
        r_value = ZVValueRetain(ZVDispatchDefaultFont);
    else if (!ZVStringCreateWithCString("Helvetica", r_value))
        MemoryFailure(ctxt);
}

void GetTextSize(ZVExecContext &, void *target, void **x_value)
{
    ZVObjectFontAttrs *attrs = FontAttrs(ObjectOf(target), kZVObjectFontAttrSize);
    if (attrs == nullptr)
        *x_value = nullptr;
    else
        *static_cast<uint32_t *>(*x_value) = attrs->size;
}

void GetEffectiveTextSize(ZVExecContext &, void *target, uint32_t &r_value)
{
    r_value = EffectiveTextSize(ObjectOf(target));
}

// An unset style is the empty text (style word 0).
void GetTextStyle(ZVExecContext &, void *target, void *r_buffer)
{
    ZVObjectFontAttrs *attrs = FontAttrs(ObjectOf(target), kZVObjectFontAttrStyle);
    *static_cast<uint16_t *>(r_buffer) = attrs != nullptr ? attrs->style : 0;
}

void GetEffectiveTextStyle(ZVExecContext &, void *target, void *r_buffer)
{
    ZVObject *owner =
        FirstSetting(ObjectOf(target), [](ZVObject *o) { return FontAttrs(o, kZVObjectFontAttrStyle) != nullptr; });
    uint16_t style = owner != nullptr ? owner->fontattrs->style : ZVDispatchDefaultFontStyle;
    *static_cast<uint16_t *>(r_buffer) = style != 0 ? style : 0x55;
}

// textStyle[word]: one attribute of the own style (plain when there is none).
struct StyleAttribute
{
    const char *word;
    uint16_t mask;  // the field or bit the word reads
    uint16_t on;    // its value when set
    uint16_t off;   // its value when cleared
};
const StyleAttribute kStyleAttributes[] = {
    {"bold", 0x000F, 0x0007, 0x0005},      {"condensed", 0x00F0, 0x0030, 0x0050},
    {"expanded", 0x00F0, 0x0070, 0x0050},  {"italic", 0x0100, 0x0100, 0},
    {"oblique", 0x0200, 0x0200, 0},        {"box", 0x0400, 0x0400, 0},
    {"threedbox", 0x0800, 0x0800, 0},      {"underline", 0x1000, 0x1000, 0},
    {"strikeout", 0x2000, 0x2000, 0},      {"group", 0x4000, 0x4000, 0},
    {"link", 0x4000, 0x4000, 0},
};

const StyleAttribute *FindStyleAttribute(ZVExecContext &ctxt, void *target)
{
    ZVNameRef index = static_cast<ZVPropertyTarget *>(target)->index;
    for (const StyleAttribute &attribute : kStyleAttributes)
        if (index != nullptr && ZVStringIsEqualToCString(ZVNameGetString(index), attribute.word,
                                                         kZVStringOptionCompareCaseless))
            return &attribute;
    ZVErrorListAdd(ZVExecutionErrorList, 346, 0, 0, index != nullptr ? ZVNameGetString(index) : nullptr);
    ctxt.status = kZVExecStatusError;
    return nullptr;
}

uint16_t OwnStyle(ZVObject *object)
{
    ZVObjectFontAttrs *attrs = FontAttrs(object, kZVObjectFontAttrStyle);
    return attrs != nullptr ? attrs->style : 0x55;
}

void GetTextStyleElement(ZVExecContext &ctxt, void *target, bool &r_value)
{
    const StyleAttribute *attribute = FindStyleAttribute(ctxt, target);
    if (attribute != nullptr)
        r_value = (OwnStyle(ObjectOf(target)) & attribute->mask) == attribute->on;
}

// Through the style operation, so a class that reflows on a new style does so here too.
void SetTextStyleElement(ZVExecContext &ctxt, void *target, bool value)
{
    const StyleAttribute *attribute = FindStyleAttribute(ctxt, target);
    if (attribute == nullptr)
        return;
    uint16_t style = uint16_t((OwnStyle(ObjectOf(target)) & ~attribute->mask) | (value ? attribute->on : attribute->off));
    CallOperation(ctxt, target, NumberValue(style), &ZVObject::settextstyle);
}

void GetTextAlign(ZVExecContext &, void *target, void **x_value)
{
    *static_cast<int32_t *>(*x_value) = int32_t(ObjectOf(target)->flags & kZVObjectFlagTextAlign);
}
void GetEffectiveTextAlign(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = int32_t(ObjectOf(target)->flags & kZVObjectFlagTextAlign);
}
// Empty sets the default, left. The layout is not recomputed.
void SetTextAlign(ZVExecContext &, void *target, void *value)
{
    uint32_t bits = value != nullptr ? uint32_t(*static_cast<int32_t *>(value)) & kZVObjectFlagTextAlign : 0;
    ZVObject *object = ObjectOf(target);
    object->flags = (object->flags & ~kZVObjectFlagTextAlign) | bits;
    ZVObjectRedrawIfOpenControl(object);
}

void GetEncoding(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = (ObjectOf(target)->fontattrflags & kZVObjectFontAttrUnicode) != 0 ? 1 : 0;
}

// ---- Flags and scalars ----------------------------------------------------------------------

template <uint32_t Bits> void GetFlag(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (ObjectOf(target)->flags & Bits) != 0;
}
template <uint32_t Bits> void GetNotFlag(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (ObjectOf(target)->flags & Bits) == 0;
}
// Sets or clears the bits; an open control is redrawn when they changed.
template <uint32_t Bits> void SetFlag(ZVExecContext &, void *target, bool value)
{
    if (ZVObjectChangeFlag(ObjectOf(target), value, Bits))
        ZVObjectRedrawIfOpenControl(ObjectOf(target));
}

// A focused object that leaves the tab order loses its focused state (no message is sent).
void SetTraversalOn(ZVExecContext &, void *target, bool value)
{
    ZVObject *object = ObjectOf(target);
    bool changed = ZVObjectChangeFlag(object, value, kZVObjectFlagTraversalOn);
    if (!value && (object->state & kZVObjectStateFocused) != 0)
        object->state &= ~kZVObjectStateFocused;
    if (changed)
        ZVObjectRedrawIfOpenControl(object);
}

void GetEffectiveVisible(ZVExecContext &, void *target, bool &r_value)
{
    r_value = ZVObjectIsVisibleInGroups(ObjectOf(target));
}
void GetEffectiveInvisible(ZVExecContext &, void *target, bool &r_value)
{
    r_value = !ZVObjectIsVisibleInGroups(ObjectOf(target));
}

void GetShowFocusBorder(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (ObjectOf(target)->moreflags & kZVObjectMoreFlagNoFocusBorder) == 0;
}
void GetCantSelect(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (ObjectOf(target)->moreflags & kZVObjectMoreFlagCantSelect) != 0;
}
// The object's or any owner's, up to the first owner that is no card or control.
void GetEffectiveCantSelect(ZVExecContext &, void *target, bool &r_value)
{
    uint32_t depth = 0;
    r_value = false;
    for (ZVObject *o = ObjectOf(target); o != nullptr && depth < kMaxInheritDepth; o = o->owner, depth++)
    {
        if (o != ObjectOf(target) && o->gettype() < kZVObjectTypeBackground)
            break;
        if ((o->moreflags & kZVObjectMoreFlagCantSelect) != 0)
        {
            r_value = true;
            return;
        }
    }
}
void GetSelected(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (ObjectOf(target)->state & kZVObjectStateSelected) != 0;
}
// Through the selection list, which sends its message either way; selecting twice selects once.
void SetSelected(ZVExecContext &, void *target, bool value)
{
    ZVObject *object = ObjectOf(target);
    if (((object->state & kZVObjectStateSelected) != 0) == value)
        return;
    if (value)
        ZVSellistSelect(object, true);
    else
        ZVSellistRemove(object, true);
}

void GetBorderWidth(ZVExecContext &, void *target, uint32_t &r_value) { r_value = ObjectOf(target)->borderwidth; }
// The record keeps the opacity; the level is what is left of 100.
void GetBlendLevel(ZVExecContext &, void *target, uint32_t &r_value)
{
    uint8_t opacity = ObjectOf(target)->blendlevel;
    r_value = opacity <= 100 ? 100u - opacity : 0u;
}
void GetInk(ZVExecContext &, void *target, int32_t &r_value) { r_value = ObjectOf(target)->ink; }

void GetShadow(ZVExecContext &, void *target, void *r_buffer)
{
    ZVShadowValue &value = *static_cast<ZVShadowValue *>(r_buffer);
    value.is_boolean = 1;
    value.flag = (ObjectOf(target)->flags & kZVObjectFlagShadow) != 0 ? 1 : 0;
}

void GetShadowOffset(ZVExecContext &, void *target, int32_t &r_value) { r_value = ObjectOf(target)->shadowoffset; }
// The stored offset is a signed byte: a value outside it is refused rather than cut.
void SetShadowOffset(ZVExecContext &ctxt, void *target, int32_t value)
{
    if (value < -128 || value > 127)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
        return;
    }
    ZVObject *object = ObjectOf(target);
    object->shadowoffset = int8_t(value);
    ZVObjectRedrawIfOpenControl(object);
}

void GetCustomPropertySet(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    // The current set is the first of the list.
    ZVObjectPropertySet *current = ObjectOf(target)->propsets;
    ZVNameRef name = current != nullptr ? current->name : nullptr;
    r_value = ZVValueRetain(name != nullptr ? ZVNameGetString(name) : ZVEmptyString);
}

// ---- Custom property sets as a whole -----------------------------------------------------------

// The set an element row names by its index, or with no index the current set.
ZVNameRef SetNameOf(void *target)
{
    ZVNameRef index = static_cast<ZVPropertyTarget *>(target)->index;
    return index != nullptr ? index : ZVEmptyName;
}

void GetCustomKeys(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVObjectPropertySet *set = nullptr;
    if (!ZVObjectFindPropSet(ObjectOf(target), SetNameOf(target), true, set))
    {
        r_value = ZVValueRetain(ZVEmptyString);
        return;
    }
    if (!ZVPropSetListKeys(set, r_value))
        MemoryFailure(ctxt);
}

// Empty text empties an existing set; otherwise the lines become the keys (values kept).
void SetCustomKeys(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVObject *object = ObjectOf(target);
    ZVObjectPropertySet *set = nullptr;
    if (value == nullptr || ZVStringIsEmpty(value))
    {
        if (ZVObjectFindPropSet(object, SetNameOf(target), true, set))
            ZVPropSetClear(set);
        return;
    }
    if (!ZVObjectFindOrCreatePropSet(object, SetNameOf(target), true, set) || !ZVPropSetSetKeys(set, value))
        MemoryFailure(ctxt);
}

void GetCustomProperties(ZVExecContext &ctxt, void *target, ZVValueRef &r_value)
{
    ZVObjectPropertySet *set = nullptr;
    if (!ZVObjectFindPropSet(ObjectOf(target), SetNameOf(target), true, set))
    {
        r_value = EmptyValue();
        return;
    }
    ZVArrayRef copy = nullptr;
    if (!ZVPropSetGetArray(set, copy))
    {
        MemoryFailure(ctxt);
        return;
    }
    r_value = reinterpret_cast<ZVValueRef>(copy);
}

// An array replaces the set's (the set made when missing); anything else empties an existing set.
void SetCustomProperties(ZVExecContext &ctxt, void *target, ZVValueRef value)
{
    ZVObject *object = ObjectOf(target);
    ZVObjectPropertySet *set = nullptr;
    if (value == nullptr || ZVValueGetTypeCode(value) != kZVValueTypeCodeArray)
    {
        if (ZVObjectFindPropSet(object, SetNameOf(target), true, set))
            ZVPropSetClear(set);
        return;
    }
    if (!ZVObjectFindOrCreatePropSet(object, SetNameOf(target), true, set) ||
        !ZVPropSetSetArray(set, reinterpret_cast<ZVArrayRef>(value)))
        MemoryFailure(ctxt);
}

// Makes the set of the name current: moved to the front, or made there when missing. Without
// any set the default set is made first.
void SetCustomPropertySet(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVObject *object = ObjectOf(target);
    ZVNameRef name = nullptr;
    if (!ZVNameCreate(value != nullptr ? value : ZVEmptyString, name))
    {
        MemoryFailure(ctxt);
        return;
    }
    ZVObjectPropertySet *first = nullptr;
    if (object->propsets == nullptr && !ZVObjectFindOrCreatePropSet(object, ZVEmptyName, false, first))
    {
        ZVValueRelease(name);
        MemoryFailure(ctxt);
        return;
    }
    if (!ZVNameIsEqualToCaseless(object->propsets->name, name))
    {
        ZVObjectPropertySet *previous = object->propsets, *found = previous->next;
        while (found != nullptr && !ZVNameIsEqualToCaseless(found->name, name))
            previous = found, found = found->next;
        if (found != nullptr)
            previous->next = found->next;
        else if (!ZVPropSetCreate(name, found))
        {
            ZVValueRelease(name);
            MemoryFailure(ctxt);
            return;
        }
        found->next = object->propsets;
        object->propsets = found;
    }
    ZVValueRelease(name);
}

// The names of every set but the default set, in list order, one a line.
void GetCustomPropertySets(ZVExecContext &ctxt, void *target, uint32_t &r_count, ZVStringRef *&r_elements)
{
    uint32_t count = 0;
    for (ZVObjectPropertySet *set = ObjectOf(target)->propsets; set != nullptr; set = set->next)
        if (!ZVNameIsEmpty(set->name))
            count++;
    r_count = 0;
    r_elements = nullptr;
    if (count == 0)
        return;
    if (!ZVMemoryNewArray(count, r_elements))
    {
        MemoryFailure(ctxt);
        return;
    }
    for (ZVObjectPropertySet *set = ObjectOf(target)->propsets; set != nullptr; set = set->next)
        if (!ZVNameIsEmpty(set->name))
            r_elements[r_count++] = ZVValueRetain(ZVNameGetString(set->name));
}

// Rebuilds the list in the given order: named sets keep their contents, missing ones are made
// empty, sets not named are deleted; the default set stays first and becomes current.
void SetCustomPropertySets(ZVExecContext &ctxt, void *target, uint32_t count, ZVStringRef *elements)
{
    ZVObject *object = ObjectOf(target);
    ZVObjectPropertySet *old_list = object->propsets;
    ZVObjectPropertySet *default_set = nullptr;
    ZVObjectPropertySet *new_first = nullptr, **new_last = &new_first;
    bool failed = false;
    for (uint32_t i = 0; i < count && !failed; i++)
    {
        ZVNameRef name = nullptr;
        if (!ZVNameCreate(elements[i], name))
        {
            failed = true;
            break;
        }
        ZVObjectPropertySet **link = &old_list, *found = nullptr;
        for (; *link != nullptr; link = &(*link)->next)
            if (!ZVNameIsEmpty((*link)->name) && ZVNameIsEqualToCaseless((*link)->name, name))
            {
                found = *link;
                *link = found->next;
                break;
            }
        // A name given twice, or the empty name, makes no second set.
        bool listed = false;
        for (ZVObjectPropertySet *s = new_first; s != nullptr && !listed; s = s->next)
            listed = ZVNameIsEqualToCaseless(s->name, name);
        if (found == nullptr && !listed && !ZVNameIsEmpty(name) && !ZVPropSetCreate(name, found))
            failed = true;
        ZVValueRelease(name);
        if (found != nullptr)
        {
            found->next = nullptr;
            *new_last = found;
            new_last = &found->next;
        }
    }
    while (old_list != nullptr)
    {
        ZVObjectPropertySet *set = old_list;
        old_list = set->next;
        if (ZVNameIsEmpty(set->name) && default_set == nullptr)
            default_set = set;
        else
            ZVPropSetFree(set);
    }
    if (default_set == nullptr && new_first != nullptr && !ZVPropSetCreate(ZVEmptyName, default_set))
        failed = true;
    if (default_set != nullptr)
    {
        default_set->next = new_first;
        object->propsets = default_set;
    }
    else
        object->propsets = new_first;
    if (failed)
        MemoryFailure(ctxt);
}

// ---- The properties array ----------------------------------------------------------------------

// The properties each type lists in its properties array, as scripts spell them in array keys.
struct TypeKeys
{
    ZVObjectType type;
    const char *keys; // comma-separated
};
const TypeKeys kTypeKeys[] = {
    {41,
     "altId,alwaysBuffer,backColor,backPattern,behavior,blendLevel,borderColor,borderPattern,"
     "bottomColor,bottomPattern,cantAbort,cantDelete,cantModify,decorations,destroyStack,"
     "destroyWindow,dynamicPaths,editMenus,externals,fileName,focusColor,focusPattern,foreColor,"
     "forePattern,formatForPrinting,fullscreen,fullscreenmode,hcAddressing,hiliteColor,hilitePattern,"
     "icon,iconic,id,linkColor,linkHiliteColor,linkVisitedColor,liveResizing,maxHeight,maxWidth,"
     "menubar,metal,minHeight,minWidth,name,rect,resizable,scalefactor,shadow,shadowColor,"
     "shadowPattern,shadowOffset,startUpIconic,style,stackFiles,systemWindow,textFont,textSize,"
     "textStyle,title,topColor,topPattern,underlineLinks,visible,windowManagerPlace,windowShape"},
    {42,
     "altID,id,name,playLoudness"},
    {43,
     "altID,dontRefresh,frameRate,id,name,playLoudness,scale"},
    {45,
     "altId,backColor,backPattern,behavior,borderColor,borderPattern,borderWidth,bottomColor,"
     "bottomPattern,blendLevel,cantDelete,defaultButton,dontSearch,focusColor,focusPattern,foreColor,"
     "forePattern,hiliteColor,hilitePattern,id,ink,layer,mark,name,shadowColor,shadowPattern,"
     "shadowOffset,showBorder,textFont,textSize,textStyle,threeD,topColor,topPattern"},
    {47,
     "altId,backColor,backPattern,backgroundBehavior,behavior,blendLevel,borderColor,borderPattern,"
     "borderWidth,bottomColor,bottomPattern,boundingRect,cantDelete,cantSelect,colorOverlay,disabled,"
     "dontSearch,dropShadow,focusColor,focusPattern,foreColor,forePattern,hiliteColor,hilitedButton,"
     "hilitePattern,hScroll,hScrollbar,id,ink,innerGlow,innerShadow,layer,layerMode,lockLoc,margins,"
     "name,outerGlow,opaque,radioBehavior,rect,selectGroupedControls,scrollbarWidth,shadowColor,"
     "shadowPattern,shadowOffset,sharedBehavior,showBorder,showFocusBorder,showName,tabGroupBehavior,"
     "textFont,textSize,textStyle,threeD,topColor,topPattern,traversalOn,unboundedHScroll,"
     "unboundedVScroll,label,toolTip,visible,vScroll,vScrollbar"},
    {49,
     "accelKey,accelMods,accelText,altId,armed,armedIcon,armBorder,armFill,autoArm,autoHilite,"
     "backColor,backPattern,behavior,blendLevel,borderColor,borderPattern,borderWidth,bottomColor,"
     "bottomPattern,cantSelect,colorOverlay,default,disabled,disabledIcon,dropShadow,family,"
     "focusColor,focusPattern,foreColor,forePattern,hilited,hiliteBorder,hiliteColor,hiliteFill,"
     "hiliteIcon,hilitePattern,hoverIcon,icon,iconGravity,id,ink,innerGlow,innerShadow,label,"
     "labelWidth,layer,layerMode,lockLoc,margins,menuHistory,menuLines,menuMouseButton,menuMode,"
     "menuName,mnemonic,name,outerGlow,opaque,rect,shadow,shadowColor,shadowOffset,shadowPattern,"
     "sharedHilite,showBorder,showFocusBorder,showHilite,showIcon,showName,style,textAlign,textFont,"
     "textSize,textStyle,threeD,titleWidth,topColor,topPattern,traversalOn,text,toolTip,visible,"
     "visitedIcon"},
    {51,
     "altId,backColor,backPattern,behavior,blendLevel,borderColor,borderPattern,borderWidth,"
     "bottomColor,bottomPattern,cantSelect,colorOverlay,disabled,dropShadow,endValue,focusColor,"
     "focusPattern,foreColor,forePattern,hiliteColor,hilitePattern,id,ink,innerGlow,innerShadow,layer,"
     "layerMode,lineInc,lockLoc,name,numberFormat,outerGlow,opaque,pageInc,rect,shadowColor,"
     "shadowPattern,shadowOffset,showBorder,showFocusBorder,showValue,startValue,style,textFont,"
     "textSize,textStyle,threeD,thumbPosition,toolTip,topColor,topPattern,traversalOn,visible,"
     "thumbSize"},
    {52,
     "altId,alwaysBuffer,backColor,backPattern,behavior,blendLevel,borderColor,borderPattern,"
     "borderWidth,bottomColor,bottomPattern,callbacks,cantSelect,colorOverlay,disabled,dropShadow,"
     "endTime,fileName,focusColor,focusPattern,foreColor,forePattern,hiliteColor,hilitePattern,id,ink,"
     "innerGlow,innerShadow,layer,layerMode,lockLoc,looping,name,outerGlow,opaque,playRate,"
     "playSelection,rect,shadowColor,shadowPattern,shadowOffset,showBadge,showBorder,showController,"
     "showFocusBorder,showSelection,startTime,textFont,textSize,textStyle,threeD,toolTip,topColor,"
     "topPattern,traversalOn,visible"},
    {53,
     "altId,angle,alwaysBuffer,backColor,backPattern,behavior,blendLevel,borderColor,borderPattern,"
     "borderWidth,bottomColor,bottomPattern,cantSelect,centerRect,colorOverlay,constantMask,"
     "currentFrame,disabled,dontDither,dropShadow,fileName,focusColor,focusPattern,foreColor,"
     "forePattern,hiliteColor,hilitePattern,hotSpot,id,ink,innerGlow,innerShadow,layer,layerMode,"
     "lockLoc,name,outerGlow,opaque,palindromeFrames,rect,repeatCount,resizeQuality,shadowColor,"
     "shadowPattern,shadowOffset,showBorder,showFocusBorder,text,threeD,topColor,topPattern,"
     "traversalOn,toolTip,visible,xHot,yHot"},
    {54,
     "altId,angle,antialiased,arcAngle,arrowSize,backColor,backPattern,behavior,blendLevel,"
     "borderColor,borderPattern,borderWidth,bottomColor,bottomPattern,cantSelect,colorOverlay,dashes,"
     "disabled,dontResize,dropShadow,endArrow,filled,focusColor,focusPattern,foreColor,forePattern,"
     "hiliteColor,hilitePattern,id,ink,innerGlow,innerShadow,label,layer,layerMode,lineSize,lockLoc,"
     "margins,markerDrawn,markerFilled,markerPoints,name,points,polySides,outerGlow,opaque,rect,"
     "roundEnds,roundRadius,shadowColor,shadowPattern,shadowOffset,showBorder,showFocusBorder,"
     "showName,startArrow,style,textFont,textSize,textStyle,threeD,topColor,topPattern,traversalOn,"
     "toolTip,visible,markerLineSize,startAngle,fillRule,fillGradient,strokeGradient,editMode,"
     "capStyle,joinStyle,miterLimit"},
    {55,
     "altId,backColor,backPattern,behavior,blendLevel,borderColor,borderPattern,borderWidth,"
     "bottomColor,bottomPattern,boundingBox,cantSelect,currentPage,disabled,focusColor,focusPattern,"
     "foreColor,forePattern,hiliteColor,hilitePattern,id,ink,layer,lockLoc,name,opaque,pageCount,"
     "postScript,prolog,rect,retainImage,retainPostScript,scale,scaleIndependently,shadowColor,"
     "shadowPattern,showBorder,showFocusBorder,threeD,toolTip,topColor,topPattern,traversalOn,visible,"
     "xExtent,xOffset,xScale,yExtent,yOffset,yScale"},
    {57,
     "name,id,selectedColor,rect"},
    {58,
     "altId,autoHilite,autoTab,backColor,backPattern,behavior,blendLevel,borderColor,borderPattern,"
     "borderWidth,bottomColor,bottomPattern,cantSelect,colorOverlay,cursorMovement,disabled,"
     "dontSearch,dontWrap,dropShadow,firstIndent,fixedLineHeight,focusColor,focusPattern,foreColor,"
     "forePattern,hGrid,hiliteColor,hilitedLines,hilitePattern,hScroll,hScrollbar,htmlText,id,ink,"
     "innerGlow,innerShadow,layer,layerMode,listBehavior,lockLoc,lockText,margins,multipleHilites,"
     "name,noncontiguousHilites,outerGlow,opaque,rect,scrollbarWidth,shadow,shadowColor,shadowOffset,"
     "shadowPattern,sharedText,showBorder,showFocusBorder,showLines,style,tabStops,textAlign,"
     "textDirection,textFont,textHeight,textSize,textStyle,threeD,threeDHilite,toggleHilites,topColor,"
     "topPattern,toolTip,traversalOn,vGrid,visible,vScroll,vScrollbar"},
};

// The fixed order of the first pass of the setter: keys and their property ids.
struct OrderedKey
{
    const char *key;
    uint32_t property;
};
const OrderedKey kSetFirst[] = {
    {"lockLocation", 258}, {"lockLoc", 258}, {"rectangle", 262}, {"rect", 262}, {"width", 272},
    {"height", 255}, {"style", 453}, {"textSize", 298}, {"fileName", 307}, {"listBehavior", 564},
    {"htmlText", 567}, {"text", 565}, {"menuHistory", 475}, {"forePattern", 246}, {"foregroundPattern", 246},
    {"textPattern", 246}, {"thumbPattern", 246}, {"backPattern", 247}, {"backgroundPattern", 247},
    {"fillPat", 247}, {"hilitePattern", 248}, {"markerPattern", 248}, {"thirdPattern", 248},
    {"borderPattern", 249}, {"topPattern", 250}, {"bottomPattern", 251}, {"shadowPattern", 252},
    {"focusPattern", 253}, {"patterns", 254},
};

// The property id of a key: its word in the factor table (the name is read as the short name).
bool PropertyOfKey(const char *key, uint32_t length, uint32_t &r_property)
{
    const ZVKeywordEntry *row;
    if (length == 0 || length > kZVKeywordMaxWordLength ||
        !ZVKeywordTableFind(kZVKeywordTableFactor, key, length, row) || row->token_class != kZVTokenClassProperty)
        return false;
    r_property = uint32_t(row->token_id);
    if (r_property == 215)
        r_property = 216;
    return true;
}

// An array of the type's listed properties, each read as any value. A property the object's
// tables have no row for is left out (an EPS object's own, such as postScript, have none); a
// property that has a row but cannot be read fails the whole request.
template <bool Effective> void GetProperties(ZVExecContext &ctxt, void *target, ZVArrayRef &r_value)
{
    ZVObject *object = ObjectOf(target);
    uint32_t part_id = static_cast<ZVPropertyTarget *>(target)->part_id;
    ZVArrayRef array = nullptr;
    if (!ZVArrayCreateMutable(array))
    {
        MemoryFailure(ctxt);
        return;
    }
    const char *keys = nullptr;
    for (const TypeKeys &entry : kTypeKeys)
        if (entry.type == object->gettype())
            keys = entry.keys;
    bool ok = true;
    for (const char *key = keys; key != nullptr && *key != '\0' && ok;)
    {
        const char *comma = strchr(key, ',');
        uint32_t length = uint32_t(comma != nullptr ? comma - key : strlen(key));
        uint32_t property;
        const ZVPropertyInfo *row;
        if (PropertyOfKey(key, length, property) && ZVObjectFindPropertyRow(object, false, property, Effective, row))
        {
            ZVExecValue value = {};
            ZVValueRef held = nullptr;
            ZVNameRef name = nullptr;
            // The short name, but empty for an object without a name.
            if (property == 216 && (object->name == nullptr || ZVNameIsEmpty(object->name)))
                held = EmptyValue();
            else
                ok = ZVObjectReadProperty(object, ctxt, part_id, property, nullptr, Effective, value) &&
                     ZVExecValueToValue(ctxt, value.type, &value, held);
            ok = ok &&
                 ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(key), length, name) &&
                 ZVArrayStoreElement(array, false, name, held);
            if (!ok)
                ZVExecValueFree(value);
            ZVValueRelease(held);
            ZVValueRelease(name);
        }
        key = comma != nullptr ? comma + 1 : nullptr;
    }
    if (!ok)
    {
        ZVValueRelease(array);
        ctxt.status = kZVExecStatusError;
        return;
    }
    r_value = array;
}

bool IsEmptyElement(ZVValueRef element)
{
    if (element == nullptr)
        return true;
    switch (ZVValueGetTypeCode(element))
    {
    case kZVValueTypeCodeNull: return true;
    case kZVValueTypeCodeString: return ZVStringIsEmpty(reinterpret_cast<ZVStringRef>(element));
    case kZVValueTypeCodeName: return ZVNameIsEmpty(reinterpret_cast<ZVNameRef>(element));
    default: return false;
    }
}

// Sets one property from an array element; whatever fails is skipped and the status put back.
void SetFromElement(ZVObject *object, ZVExecContext &ctxt, uint32_t part_id, uint32_t property, ZVValueRef element)
{
    ZVExecValue value = {};
    value.valueref_value = ZVValueRetain(element);
    value.type = kZVExecValueTagValueRef;
    ZVObjectWriteProperty(object, ctxt, part_id, property, nullptr, false, value);
    ctxt.status = kZVExecStatusNormal;
}

// The fixed keys first, in their order (sizes before positions, styles before text), then every
// other key that is a property word. Ids are never set this way, and neither are the script and
// the behavior: an array may come from outside (a file, a socket), and code reaches an object
// only when a script sets those two by name.
void SetProperties(ZVExecContext &ctxt, void *target, ZVArrayRef value)
{
    ZVObject *object = ObjectOf(target);
    uint32_t part_id = static_cast<ZVPropertyTarget *>(target)->part_id;
    if (value == nullptr)
        return;
    uint32_t lock = 0;
    ZVTheScreenHost.Get().SaveLockScreen(lock);
    ZVErrorSuppressionCount++;
    for (const OrderedKey &ordered : kSetFirst)
    {
        ZVValueRef element = nullptr;
        if (!ZVArrayFetchElement(value, false, ZVNameLookupCString(ordered.key), element))
            continue;
        if (ordered.property == 307 && object->gettype() == kZVObjectTypeImage && IsEmptyElement(element) &&
            (object->flags & 0x10000) == 0)
            continue;
        SetFromElement(object, ctxt, part_id, ordered.property, element);
    }
    uintptr_t position = 0;
    ZVNameRef key = nullptr;
    ZVValueRef element = nullptr;
    while (ZVArrayIterate(value, position, key, element))
    {
        char *word = nullptr;
        uint32_t property = 0;
        if (!ZVStringConvertToCString(ZVNameGetString(key), word))
            continue;
        bool settable = PropertyOfKey(word, uint32_t(strlen(word)), property) && property != uint32_t(kPropertyWordId) &&
                        property != kPropertyScript && property != kPropertyBehavior;
        ZVMemoryDeallocate(word);
        if (settable && property == 216)
            property = 215;
        for (const OrderedKey &ordered : kSetFirst)
            settable = settable && ordered.property != property;
        if (settable)
            SetFromElement(object, ctxt, part_id, property, element);
    }
    ZVErrorSuppressionCount--;
    ZVTheScreenHost.Get().RestoreLockScreen(lock);
}

// ---- Geometry -------------------------------------------------------------------------------

template <bool Effective> ZVRectangle RectOf(void *target)
{
    ZVObject *object = ObjectOf(target);
    return Effective ? object->getrect(true) : object->rect;
}

template <bool Effective> void GetRectangle(ZVExecContext &, void *target, ZVRectangle &r_value)
{
    r_value = RectOf<Effective>(target);
}
template <bool Effective> void GetWidth(ZVExecContext &, void *target, uint32_t &r_value)
{
    r_value = RectOf<Effective>(target).width;
}
template <bool Effective> void GetHeight(ZVExecContext &, void *target, uint32_t &r_value)
{
    r_value = RectOf<Effective>(target).height;
}
template <bool Effective> void GetLeft(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = RectOf<Effective>(target).x;
}
template <bool Effective> void GetTop(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = RectOf<Effective>(target).y;
}
template <bool Effective> void GetRight(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVRectangle r = RectOf<Effective>(target);
    r_value = r.x + r.width;
}
template <bool Effective> void GetBottom(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVRectangle r = RectOf<Effective>(target);
    r_value = r.y + r.height;
}
ZVPoint Point(int32_t x, int32_t y) { return ZVPoint{int16_t(x), int16_t(y)}; }
template <bool Effective> void GetTopLeft(ZVExecContext &, void *target, ZVPoint &r_value)
{
    ZVRectangle r = RectOf<Effective>(target);
    r_value = Point(r.x, r.y);
}
template <bool Effective> void GetTopRight(ZVExecContext &, void *target, ZVPoint &r_value)
{
    ZVRectangle r = RectOf<Effective>(target);
    r_value = Point(r.x + r.width, r.y);
}
template <bool Effective> void GetBottomLeft(ZVExecContext &, void *target, ZVPoint &r_value)
{
    ZVRectangle r = RectOf<Effective>(target);
    r_value = Point(r.x, r.y + r.height);
}
template <bool Effective> void GetBottomRight(ZVExecContext &, void *target, ZVPoint &r_value)
{
    ZVRectangle r = RectOf<Effective>(target);
    r_value = Point(r.x + r.width, r.y + r.height);
}
template <bool Effective> void GetLocation(ZVExecContext &, void *target, ZVPoint &r_value)
{
    ZVRectangle r = RectOf<Effective>(target);
    r_value = Point(r.x + (r.width >> 1), r.y + (r.height >> 1));
}

// Moves the rectangle by (dx, dy). A move that leaves the 16-bit coordinate range is refused
// (453) rather than wrapped.
template <bool Effective> void MoveBy(ZVExecContext &ctxt, void *target, int32_t dx, int32_t dy)
{
    ZVRectangle r = RectOf<Effective>(target);
    int32_t x = r.x + dx, y = r.y + dy;
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
        return;
    }
    r.x = int16_t(x);
    r.y = int16_t(y);
    ZVObjectChangeRect(ObjectOf(target), ctxt, Effective, r);
}

template <bool Effective> void SetLeft(ZVExecContext &ctxt, void *target, int32_t value)
{
    MoveBy<Effective>(ctxt, target, value - RectOf<Effective>(target).x, 0);
}
template <bool Effective> void SetTop(ZVExecContext &ctxt, void *target, int32_t value)
{
    MoveBy<Effective>(ctxt, target, 0, value - RectOf<Effective>(target).y);
}
template <bool Effective> void SetRight(ZVExecContext &ctxt, void *target, int32_t value)
{
    ZVRectangle r = RectOf<Effective>(target);
    MoveBy<Effective>(ctxt, target, value - (r.x + r.width), 0);
}
template <bool Effective> void SetBottom(ZVExecContext &ctxt, void *target, int32_t value)
{
    ZVRectangle r = RectOf<Effective>(target);
    MoveBy<Effective>(ctxt, target, 0, value - (r.y + r.height));
}
template <bool Effective> void SetTopLeft(ZVExecContext &ctxt, void *target, ZVPoint value)
{
    ZVRectangle r = RectOf<Effective>(target);
    MoveBy<Effective>(ctxt, target, value.x - r.x, value.y - r.y);
}
template <bool Effective> void SetTopRight(ZVExecContext &ctxt, void *target, ZVPoint value)
{
    ZVRectangle r = RectOf<Effective>(target);
    MoveBy<Effective>(ctxt, target, value.x - (r.x + r.width), value.y - r.y);
}
template <bool Effective> void SetBottomLeft(ZVExecContext &ctxt, void *target, ZVPoint value)
{
    ZVRectangle r = RectOf<Effective>(target);
    MoveBy<Effective>(ctxt, target, value.x - r.x, value.y - (r.y + r.height));
}
template <bool Effective> void SetBottomRight(ZVExecContext &ctxt, void *target, ZVPoint value)
{
    ZVRectangle r = RectOf<Effective>(target);
    MoveBy<Effective>(ctxt, target, value.x - (r.x + r.width), value.y - (r.y + r.height));
}
template <bool Effective> void SetLocation(ZVExecContext &ctxt, void *target, ZVPoint value)
{
    ZVRectangle r = RectOf<Effective>(target);
    MoveBy<Effective>(ctxt, target, value.x - (r.x + (r.width >> 1)), value.y - (r.y + (r.height >> 1)));
}

} // namespace

#include "objects/object_property_rows.inc"

const ZVPropertyTable ZVObjectPropertyTableHeader = {nullptr, ZVObjectPropertyRowCount, ZVObjectPropertyRows};
static_assert(kZVObjectPropertyRowCount == 145, "the object table has 145 rows");

// The base object's getpropertytable answers these rows from the start, before engine open.
namespace
{
struct ObjectTableAtStart
{
    ObjectTableAtStart()
    {
        ZVObjectPropertyTable = ZVObjectPropertyRows;
        ZVObjectPropertyTableCount = ZVObjectPropertyRowCount;
    }
} s_object_table_at_start;
} // namespace
