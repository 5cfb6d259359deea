// The chunk grammar: reads "char 2 to 5 of word 3 of line 7 of field Notes of card 2" from
// fine to coarse into the parts of a ZVChunk, and the predicates the commands ask of it.
#include "script/chunk.h"

#include <cstdio>
#include <new>

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/module_services.h"
#include "script/statement.h"
#include "script/variable.h"

ZVChunkPart::~ZVChunkPart()
{
    // Deleting the head of a chain frees the whole chain through next, so a part must be unlinked
    // before it is deleted alone.
    delete start;
    delete end;
    delete next;
}

// Until parse settles on a root, kind doubles as the parsing mode: a destination may end in a
// variable, an object chunk may end in an expression.
ZVChunk::ZVChunk(bool destination) : kind(destination ? kZVChunkKindDestination : kZVChunkKindObject) {}

ZVChunk::~ZVChunk()
{
    delete url;
    delete stacks;
    delete background;
    delete card;
    delete groups;
    delete controls;
    // A slot holds one part or null. next_chunk is not deleted by this destructor, so chunks
    // linked with ZVChunkSetNext have to be freed one by one by their holder.
    for (ZVChunkPart *part : text)
        delete part;
    delete source;
    delete variable;
    ZVValueRelease(last_text);
}

ZVVariableReference *ZVChunk::getrootvariablereference()
{
    if (variable != nullptr)
        return variable;
    // An expression root is asked in turn, so a variable can be found through several nested
    // sources; null means the chunk does not rest on one.
    if (source != nullptr)
        return source->getrootvariablereference();
    return nullptr;
}

uint32_t ZVChunkTextSlot(ZVChunkType type)
{
    switch (type)
    {
    case kZVChunkTypeLine: return kZVChunkSlotLine;
    case kZVChunkTypeToken: return kZVChunkSlotToken;
    case kZVChunkTypeItem: return kZVChunkSlotItem;
    case kZVChunkTypeWord: return kZVChunkSlotWord;
    case kZVChunkTypeChar: return kZVChunkSlotChar;
    case kZVChunkTypeCodepoint: return kZVChunkSlotCodepoint;
    case kZVChunkTypeCodeunit: return kZVChunkSlotCodeunit;
    case kZVChunkTypeByte: return kZVChunkSlotByte;
    case kZVChunkTypeParagraph: return kZVChunkSlotParagraph;
    case kZVChunkTypeSentence: return kZVChunkSlotSentence;
    case kZVChunkTypeTrueWord: return kZVChunkSlotTrueWord;
    default: return kZVChunkSlotCount;
    }
}

// Does no check: a type that is not a text type gives kZVChunkSlotCount, which is no slot. Callers
// test ZVChunkTypeIsText first, as parse does; GetTextPart answers null instead.
ZVChunkPart *&ZVChunk::TextPart(ZVChunkType type) { return text[ZVChunkTextSlot(type)]; }

ZVChunkPart *ZVChunk::GetTextPart(ZVChunkType type) const
{
    uint32_t slot = ZVChunkTextSlot(type);
    return slot == kZVChunkSlotCount ? nullptr : text[slot];
}

bool ZVChunkFunctionIsTextChunk(uint32_t function)
{
    // The wide list, used by parse to choose the text function kind. It also holds functions that
    // name an object, such as kZVChunkFunctionClickField, which ZVChunkFunctionNamesText takes out
    // again.
    switch (function)
    {
    case kZVChunkFunctionClickCharChunk: case kZVChunkFunctionClickChunk: case kZVChunkFunctionClickField:
    case kZVChunkFunctionClickLine: case kZVChunkFunctionClickText: case kZVChunkFunctionDragDestination:
    case kZVChunkFunctionDragSource: case kZVChunkFunctionFocusedObject: case kZVChunkFunctionFoundChunk:
    case kZVChunkFunctionFoundField: case kZVChunkFunctionFoundLine: case kZVChunkFunctionFoundText:
    case kZVChunkFunctionMouseCharChunk: case kZVChunkFunctionMouseChunk: case kZVChunkFunctionMouseControl:
    case kZVChunkFunctionMouseLine: case kZVChunkFunctionMouseText: case kZVChunkFunctionSelectedChunk:
    case kZVChunkFunctionSelectedField: case kZVChunkFunctionSelectedImage: case kZVChunkFunctionSelectedLine:
    case kZVChunkFunctionSelectedText:
        return true;
    default:
        return false;
    }
}

bool ZVChunkFunctionNamesText(uint32_t function)
{
    // Lists just the exceptions and leaves the rest to the wide list. A new function that names an
    // object therefore belongs in both switches, a new one that names text only in the first.
    switch (function)
    {
    case kZVChunkFunctionClickField: case kZVChunkFunctionDragDestination: case kZVChunkFunctionDragSource:
    case kZVChunkFunctionFocusedObject: case kZVChunkFunctionFoundField: case kZVChunkFunctionMouseControl:
    case kZVChunkFunctionSelectedField: case kZVChunkFunctionSelectedImage:
        return false;
    default:
        return ZVChunkFunctionIsTextChunk(function);
    }
}

// ---- Predicates -------------------------------------------------------------------------------

bool ZVChunkHasAnyTextPart(const ZVChunk *chunk)
{
    for (ZVChunkPart *part : chunk->text)
        if (part != nullptr)
            return true;
    return false;
}

bool ZVChunkIsTextChunk(const ZVChunk *chunk)
{
    // The clickLine alone counts as text and the clickField alone does not, but word 1 of the
    // clickField does, through its text part.
    return ZVChunkHasAnyTextPart(chunk) ||
           (chunk->kind == kZVChunkKindTextFunction && ZVChunkFunctionNamesText(chunk->function));
}

bool ZVChunkIsWholeVariable(const ZVChunk *chunk)
{
    return chunk->variable != nullptr && chunk->source == nullptr && !ZVChunkHasAnyTextPart(chunk);
}

bool ZVChunkIsVariableChunk(const ZVChunk *chunk)
{
    return chunk->variable != nullptr && ZVChunkHasAnyTextPart(chunk);
}

bool ZVChunkHasTextParts(const ZVChunk *chunk)
{
    // Unlike ZVChunkHasAnyTextPart this passes over the byte slot: a chunk with nothing but a byte
    // part gives false here and true there.
    for (uint32_t slot = 0; slot < kZVChunkSlotCount; slot++)
        if (slot != kZVChunkSlotByte && chunk->text[slot] != nullptr)
            return true;
    return false;
}

bool ZVChunkIsWholeLine(const ZVChunk *chunk)
{
    static const ZVChunkType finer[] = {kZVChunkTypeParagraph, kZVChunkTypeSentence, kZVChunkTypeItem,
                                        kZVChunkTypeToken,     kZVChunkTypeTrueWord, kZVChunkTypeWord,
                                        kZVChunkTypeChar,      kZVChunkTypeCodepoint, kZVChunkTypeCodeunit,
                                        kZVChunkTypeByte};
    // Any text part other than a line rules out a whole line, whatever the root is, so this has to
    // run before the line part and the line functions are looked at.
    for (ZVChunkType type : finer)
        if (chunk->GetTextPart(type) != nullptr)
            return false;
    if (chunk->GetTextPart(kZVChunkTypeLine) != nullptr)
        return true;
    return chunk->kind == kZVChunkKindTextFunction &&
           (chunk->function == kZVChunkFunctionClickLine || chunk->function == kZVChunkFunctionFoundLine ||
            chunk->function == kZVChunkFunctionMouseLine || chunk->function == kZVChunkFunctionSelectedLine);
}

ZVChunkType ZVChunkFinestTextType(const ZVChunk *chunk)
{
    static const ZVChunkType order[] = {kZVChunkTypeByte,   kZVChunkTypeCodeunit,  kZVChunkTypeCodepoint,
                                        kZVChunkTypeChar,   kZVChunkTypeItem,      kZVChunkTypeTrueWord,
                                        kZVChunkTypeWord,   kZVChunkTypeToken,     kZVChunkTypeSentence,
                                        kZVChunkTypeParagraph, kZVChunkTypeLine};
    for (ZVChunkType type : order)
        if (chunk->GetTextPart(type) != nullptr)
            return type;
    return kZVChunkTypeNone;
}

// ---- Parsing ----------------------------------------------------------------------------------

namespace
{

// The function ids of the root words.
enum : int32_t
{
    // Compared with the token ids of the factor table's function rows, so the numbers must match
    // that table.
    kFunctionClickStack = 32,
    kFunctionMe = 120,
    kFunctionMenuObject = 122,
    kFunctionMouseStack = 138,
    kFunctionOwner = 155,
    kFunctionSelectedObject = 195,
    kFunctionTarget = 215,
    kFunctionTemplateFirst = 217,
    kFunctionTemplateLast = 228,
    kFunctionTopStack = 236,
};

// The error is placed at sp's current position, so backing up before or after this call changes
// where it is reported. Parts already attached to the chunk stay with it and go when it is
// deleted.
ZVParseStatus Fail(ZVScriptPoint &sp, uint16_t code)
{
    ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp);
    return kZVParseStatusError;
}

// The factor-table row of the next token, when it is a word of the table.
bool PeekRow(ZVScriptPoint &sp, const ZVKeywordEntry *&r_row)
{
    // On true the word has been consumed, and a caller that does not want it must back up itself.
    // On false a token that was read is given back and r_row must not be used.
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return false;
    if (type == kZVCharClassIdentifier && ZVScriptPointLookup(sp, kZVKeywordTableFactor, r_row) == kZVParseStatusNormal)
        return true;
    ZVScriptPointBackup(sp);
    return false;
}

// Skips "(" ")" when they follow; false for "(" without ")".
bool SkipEmptyParentheses(ZVScriptPoint &sp)
{
    ZVCharClass type;
    // The end of the input counts as no parentheses, which is fine.
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return true;
    if (type != kZVCharClassLeftParenthesis)
    {
        ZVScriptPointBackup(sp);
        return true;
    }
    return ZVScriptPointNext(sp, type) == kZVParseStatusNormal && type == kZVCharClassRightParenthesis;
}

void Prepend(ZVChunkPart *&chain, ZVChunkPart *part)
{
    // The script is read from fine to coarse, so the newest part is the outermost: group "a" of
    // group "b" leaves b at the head with a behind it.
    part->next = chain;
    chain = part;
}

} // namespace

// Takes one token per round until a root ends the chunk or a token that cannot continue it is
// given back for the caller. For char 2 to 5 of field 1, the char part gets start 2, "to" makes it
// a range with end 5, "of" goes on, and the field completes the chunk.
ZVParseStatus ZVChunk::parse(ZVScriptPoint &sp, bool the)
{
    initpoint(sp);
    // True while something must still follow: at the start, after a text part and after "of". An
    // object part clears it, and from then on an unfitting token ends the chunk instead of
    // failing.
    bool need = true;
    ZVChunkType last_type = kZVChunkTypeNone;
    // Holds a form word such as an ordinal until the chunk type it belongs to arrives.
    ZVChunkType pending = kZVChunkTypeNone;
    ZVChunkPart *last_part = nullptr;

    // Gives the current token back (and "the" before it when it was read), then reads the rest
    // as the expression root.
    auto parse_root = [&](bool give_back_the) -> ZVParseStatus {
        // Relies on exactly one token having been read since the chunk's last accepted one, or two
        // when that token follows "the". Any extra lookahead must be given back before this is
        // called.
        ZVScriptPointBackup(sp);
        if (give_back_the)
            ZVScriptPointBackup(sp);
        if (ZVScriptPointParseExpression(sp, true, true, source) != kZVParseStatusNormal)
            return Fail(sp, 36);
        kind = kZVChunkKindExpression;
        return kZVParseStatusNormal;
    };

    ZVCharClass type;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    if (status != kZVParseStatusNormal)
        return status == kZVParseStatusError ? kZVParseStatusError : Fail(sp, 41);
    for (;;)
    {
        const ZVKeywordEntry *row = nullptr;
        bool word = type == kZVCharClassIdentifier;
        bool in_table = word && ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) == kZVParseStatusNormal;

        if (!word)
        {
            if (!need)
            {
                ZVScriptPointBackup(sp);
                return kZVParseStatusNormal;
            }
            // An object part cannot sit inside an expression, and a destination cannot end in one,
            // hence the two refusals before the root is read.
            if (HasObjectPart())
                return Fail(sp, 41);
            if (kind != kZVChunkKindObject)
                return Fail(sp, 35);
            return parse_root(false);
        }

        if (!in_table || row->token_class == kZVTokenClassProperty)
        {
            if (!need)
            {
                ZVScriptPointBackup(sp);
                return kZVParseStatusNormal;
            }
            // In a destination an unknown word or a property word is taken as a variable name,
            // unless an object part has come before it.
            if (kind == kZVChunkKindDestination && !HasObjectPart())
            {
                if (the)
                    return Fail(sp, 44);
                ZVNameRef name = ZVScriptPointGetTokenName(sp);
                ZVVariableReference *reference = nullptr;
                const ZVScriptConstant *constant;
                ZVParseStatus found = ZVScriptPointFindVariable(sp, name, reference);
                // A variable is made on the spot only when none was found, explicit declaration is
                // off and the name is not a constant. A constant therefore falls through to error
                // 44.
                if (found != kZVParseStatusNormal && !ZVExplicitVariables &&
                    ZVScriptPointLookupConstant(sp, constant) != kZVParseStatusNormal)
                    // A new local starts empty rather than holding its own name.
                    found = ZVScriptPointFindOrCreateVariable(sp, name, reinterpret_cast<ZVValueRef>(ZVEmptyName),
                                                              reference);
                if (found != kZVParseStatusNormal || reference == nullptr)
                    return Fail(sp, 44);
                // Stored before the keys are parsed, so the chunk already owns the reference if
                // they fail.
                variable = reference;
                if (!ZVVariableReferenceParseKeys(reference, sp))
                    return kZVParseStatusError;
                kind = kZVChunkKindVariable;
                return kZVParseStatusNormal;
            }
            return parse_root(the);
        }

        switch (row->token_class)
        {
        case kZVTokenClassThe:
            // Normally "the" is just remembered. After text parts alone in an object chunk, as in
            // word 2 of the date, it starts the root expression; it is itself the current token,
            // so a single step back is enough.
            if (kind == kZVChunkKindDestination || !ZVChunkHasAnyTextPart(this) || HasObjectPart())
                the = true;
            else
                return parse_root(false);
            break;

        case kZVTokenClassChunk: {
            ZVChunkType t = row->token_id;
            if (t == kZVChunkTypeThis)
            {
                // "this me" is a root of its own. Any other word is given back, and "this" goes on
                // through the range tests below.
                const ZVKeywordEntry *after;
                if (PeekRow(sp, after))
                {
                    if (after->token_class == kZVTokenClassFunction && after->token_id == kFunctionMe)
                    {
                        kind = kZVChunkKindThisMe;
                        object = sp.object;
                        return kZVParseStatusNormal;
                    }
                    ZVScriptPointBackup(sp);
                }
            }
            if (t >= 1 && t <= 7)
                return Fail(sp, 34);
            if (t >= 8 && t <= kZVChunkTypeAny)
            {
                // The id is later copied into part->form, so these type ids double as form values.
                pending = t;
                the = false;
                break;
            }
            if (last_part != nullptr && (t > last_type || (t == last_type && t != kZVChunkTypeStack &&
                                                            t != kZVChunkTypeGroup && t != kZVChunkTypeControl)))
                return Fail(sp, 37);
            ZVChunkPart *part = new (std::nothrow) ZVChunkPart();
            if (part == nullptr)
                return kZVParseStatusError;
            part->type = t;
            if (t == kZVChunkTypeBackground || t == kZVChunkTypeCard)
            {
                // In card field 3 the card is a qualifier: the part becomes a field, and t changes
                // with it so that filing and the order check treat it as one.
                const ZVKeywordEntry *after;
                if (PeekRow(sp, after))
                {
                    if (after->token_class == kZVTokenClassChunk && after->token_id >= kZVChunkTypeControl &&
                        after->token_id <= kZVChunkTypeField)
                    {
                        part->qualifier = t;
                        t = part->type = after->token_id;
                    }
                    else
                        ZVScriptPointBackup(sp);
                }
            }
            if (pending != kZVChunkTypeNone)
            {
                // The form word already says which one is meant, so no expression is read for this
                // part.
                part->form = pending;
                pending = kZVChunkTypeNone;
            }
            else
            {
                const ZVKeywordEntry *after;
                part->form = kZVChunkFormExpression;
                // A property word right after the type is consumed and selects kZVChunkFormId; any
                // other table word is given back, to be the start of the expression.
                if (PeekRow(sp, after))
                {
                    if (after->token_class == kZVTokenClassProperty)
                        part->form = kZVChunkFormId;
                    else
                        ZVScriptPointBackup(sp);
                }
                bool object_type = t <= kZVChunkTypeField;
                if (ZVScriptPointParseExpression(sp, object_type, false, part->start) != kZVParseStatusNormal)
                {
                    // The part is not attached to the chunk yet, so nothing else would free it.
                    delete part;
                    return Fail(sp, 43);
                }
            }

            // Types with one place replace what was there, types that can repeat are chained. The
            // two url types have different ids but share one place, so the earlier part is deleted
            // first.
            if (t == kZVChunkTypeUrl || t == kZVChunkTypeUrlHeader)
            {
                delete url;
                url = part;
            }
            else if (t == kZVChunkTypeStack)
                Prepend(stacks, part);
            else if (t == kZVChunkTypeAudioClip || t == kZVChunkTypeVideoClip || t == kZVChunkTypeControl ||
                     (t >= kZVChunkTypeButton && t <= kZVChunkTypeField))
                Prepend(controls, part);
            else if (t == kZVChunkTypeBackground)
            {
                delete background;
                background = part;
            }
            else if (t == kZVChunkTypeCard)
            {
                delete card;
                card = part;
            }
            else if (t == kZVChunkTypeGroup)
                Prepend(groups, part);
            else if (ZVChunkTypeIsText(t))
            {
                ZVChunkPart *&slot = TextPart(t);
                delete slot;
                slot = part;
            }
            else
            {
                fprintf(stderr, "ZVChunk: ERROR bad chunk type %d\n", t);
                delete part;
                part = nullptr;
            }
            // A dropped part must not become last_part, or a following "to" would write through a
            // dangling pointer.
            if (part != nullptr)
                last_part = part;
            // Object types complete the chunk. A text part leaves need set, since it still has to
            // be told what it is part of: word 2 alone ends in error 41.
            if (t < kZVChunkTypeLine)
                need = false;
            last_type = t;
            the = false;
            break;
        }

        case kZVTokenClassFunction: {
            int32_t f = row->token_id;
            // Set for any function word, even one that turns out to start an expression, so
            // function means something only together with kind, as the predicates test it.
            function = uint32_t(f);
            if (ZVChunkFunctionIsTextChunk(uint32_t(f)))
            {
                // With text parts in front, an object chunk reads the function as an expression
                // root. It keeps the text function kind when it is a destination or when the
                // function stands alone.
                if (kind != kZVChunkKindDestination && ZVChunkHasAnyTextPart(this))
                    return parse_root(false);
                kind = kZVChunkKindTextFunction;
            }
            else if (f == kFunctionClickStack)
                kind = kZVChunkKindClickStack;
            else if (f == kFunctionMe)
            {
                kind = kZVChunkKindMe;
                object = sp.object;
            }
            else if (f == kFunctionMenuObject)
                kind = kZVChunkKindMenuObject;
            else if (f == kFunctionMouseStack)
                kind = kZVChunkKindMouseStack;
            else if (f == kFunctionSelectedObject)
                kind = kZVChunkKindSelectedObject;
            else if (f == kFunctionTarget)
                kind = kZVChunkKindTarget;
            else if (f >= kFunctionTemplateFirst && f <= kFunctionTemplateLast)
                kind = f - 210;
            else if (f == kFunctionTopStack)
                kind = kZVChunkKindTopStack;
            else if (f == kFunctionOwner)
            {
                kind = kZVChunkKindOwner;
                const ZVKeywordEntry *after;
                bool of = PeekRow(sp, after);
                if (of && after->token_class != kZVTokenClassOf)
                {
                    ZVScriptPointBackup(sp);
                    of = false;
                }
                // "of" may be left out only after "the".
                if (!of && !the)
                    return Fail(sp, 297);
                ZVChunk *sub = new (std::nothrow) ZVChunk(false);
                if (sub == nullptr)
                    return kZVParseStatusError;
                // Attached before it is parsed, so a failure leaves it to the destructor. The
                // inner chunk reads the whole rest of the phrase, which is why this one returns
                // straight after it.
                source = sub;
                if (sub->parse(sp, false) != kZVParseStatusNormal)
                    return Fail(sp, 290);
                return kZVParseStatusNormal;
            }
            else
            {
                // An ordinary function is a root expression where one is still due. Otherwise it
                // is given back and, when need is false, ends the chunk.
                if (need && kind != kZVChunkKindDestination)
                    return parse_root(the);
                ZVScriptPointBackup(sp);
                return need ? kZVParseStatusError : kZVParseStatusNormal;
            }
            if (!SkipEmptyParentheses(sp))
                return Fail(sp, 36);
            return kZVParseStatusNormal;
        }

        case kZVTokenClassPreposition:
            if (need)
                return Fail(sp, 38);
            ZVScriptPointBackup(sp);
            return kZVParseStatusNormal;

        case kZVTokenClassOf:
            // Asks for a further part, so a phrase that stops after "of" fails even when an object
            // part came before.
            need = true;
            break;

        case kZVTokenClassIn:
            // Stands in for "of" only while something is still due, as in word 1 in field 2. After
            // an object part it is left for the caller, where "of" would continue the chunk.
            if (!need)
            {
                ZVScriptPointBackup(sp);
                return kZVParseStatusNormal;
            }
            break;

        case kZVTokenClassTo:
            // Only text parts take ranges. After an object part "to" belongs to the surrounding
            // command and is given back.
            if (last_part == nullptr || last_type < kZVChunkTypeLine)
            {
                ZVScriptPointBackup(sp);
                return kZVParseStatusNormal;
            }
            // The form was already turned into a range, so a second "to" on the same part, as in
            // char 2 to 5 to 7, is refused.
            if (last_part->form == kZVChunkFormRange)
                return Fail(sp, 39);
            last_part->form = kZVChunkFormRange;
            if (ZVScriptPointParseExpression(sp, false, false, last_part->end) != kZVParseStatusNormal)
                return Fail(sp, 42);
            break;

        case kZVTokenClassPluralChunk:
            // Of the plural words only "marked" can appear in a chunk. It sets a flag on the whole
            // chunk and leaves need as it is.
            if (row->token_id != kZVChunkTypeMarked)
                return Fail(sp, 41);
            flags |= kZVChunkFlagMarked;
            break;

        default:
            if (!need)
            {
                ZVScriptPointBackup(sp);
                return kZVParseStatusNormal;
            }
            if (HasObjectPart())
                return Fail(sp, 41);
            if (kind != kZVChunkKindObject)
                return Fail(sp, 35);
            return parse_root(the);
        }

        status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusError)
            return kZVParseStatusError;
        // The end of the input is a proper end only when no further part is due.
        if (status != kZVParseStatusNormal)
            return need ? Fail(sp, 41) : kZVParseStatusNormal;
    }
}

// ---- Factories --------------------------------------------------------------------------------

ZVExpression *ZVChunkCreateExpression() { return new (std::nothrow) ZVChunk(false); }

ZVChunk *ZVChunkCreate(bool destination) { return new (std::nothrow) ZVChunk(destination); }

ZVParseStatus ZVChunkParse(ZVChunk *chunk, ZVScriptPoint &sp) { return chunk->parse(sp, false); }

void ZVChunkDelete(ZVChunk *chunk) { delete chunk; }

ZVChunk *ZVChunkGetNext(ZVChunk *chunk) { return chunk->next_chunk; }

// Overwrites the link without freeing the chunk that was linked before.
void ZVChunkSetNext(ZVChunk *chunk, ZVChunk *next) { chunk->next_chunk = next; }
