// The go statement. The parse reads the phrase word by word, keeping whether an object word is
// expected, the last object type (objects go from card to background to stack) and an ordinal
// waiting for its type. Its three parts have the shape of a chunk's object parts, so exec
// resolves them through the chunk evaluation of the object model: a card part is looked up in
// the stack found, within the background found and among the marked cards when asked.

#include "syntax/go_statement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "objects/object.h"
#include "system/stream.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/conversions.h"
#include "script/evaluate.h"
#include "script/variable.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/object_services.h"
#include "script/scanner.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "script/stack_host.h"
#include "stacks/object_references.h"
#include "stacks/stack_file.h"
#include "syntax/core_statements.h"
#include "syntax/statement_frame.h"

namespace
{

// Reasons a parse fails. Each is handed to ZVCommandFail, whose return value parse returns
// directly, so no later word of the phrase is read.
enum : uint16_t
{
    kGoBadType = 150,
    kGoBadExpression = 151,
    kGoOutOfOrder = 152,
    kGoBadWord = 153,
    kGoBadWordSix = 155,
    kGoPreposition = 156,
    kGoBadWindow = 157,
    kGoSecondObject = 159,
    kGoNothing = 160,
    kGoBadMode = 161,
};

// Reasons thrown while the statement runs. A destination that is merely not found is mostly
// reported through the result text instead; these cover an empty statement, an expression that
// fails to evaluate, and a stack given by id or nested in another that does not resolve.
enum : int32_t
{
    kGoExecSubstack = 72,
    kGoExecBackground = 226,
    kGoExecCard = 227,
    kGoExecStack = 228,
    kGoExecWindow = 229,
    kGoExecNothing = 231,
};

// The go words and the ordinals (object-class ids).
enum : int32_t
{
    kGoStart = 1,
    kGoBack = 2,
    kGoForth = 3,
    kGoFinish = 4,
    kGoHome = 5,
    kGoSix = 6,
    kGoHelp = 7,
    // Ids 8 to 25 are all treated as ordinals by the parse, so kGoRecent (9) and kGoThis (10) wait
    // for an object type just as a counting word does.
    kGoFirstOrdinal = 8,
    kGoRecent = 9,
    kGoThis = 10,
    kGoLastOrdinal = 25,
    kGoById = 27,
    kGoByName = 28,
    kTypeUrl = 30,
    // The numeric order of the type ids is relied on: stack 41, background 44, card 45. A phrase
    // runs from the inner object to the outer one, so ids may stay equal or fall but not rise.
    kTypeStack = 41,
    kTypeBackground = 44,
    kTypeCard = 45,
    kTypeField = 58,
    kPluralMarked = 46,
    // Shares the value 2 with kGoBack. The token class tells them apart, so an id must not be
    // compared before its class is known.
    kPrepositionAs = 2,
};

// The window modes "as" takes, by word.
struct ModeWord
{
    const char *word;
    uint32_t mode;
};
const ModeWord kModeWords[] = {
    {"toplevel", 1}, {"modeless", 3}, {"palette", 4},  {"modal", 5},   {"sheet", 6},
    {"pulldown", 7}, {"popup", 8},    {"option", 9},   {"drawer", 13},
};

// Returns null when memory runs out instead of throwing. The caller owns the part until it is
// stored in the statement.
ZVChunkPart *NewPart(int32_t form, int32_t type)
{
    ZVChunkPart *part = new (std::nothrow) ZVChunkPart();
    if (part != nullptr)
    {
        part->form = form;
        part->type = ZVChunkType(type);
    }
    return part;
}

bool SkipFactor(ZVScriptPoint &sp, ZVTokenClass token_class, int32_t id)
{
    return ZVCommandSkip(sp, kZVKeywordTableFactor, token_class, id);
}

// "without" "dialog", skipped when written.
void SkipWithoutDialog(ZVScriptPoint &sp)
{
    ZVScriptPoint saved;
    // The two words are taken together or not at all: when "without" is followed by something
    // else, the position goes back to before "without", so that whatever reads next still sees it.
    ZVScriptPointSave(sp, saved);
    if (ZVCommandSkipWord(sp, "without") && !ZVCommandSkipWord(sp, "dialog"))
        ZVScriptPointRestore(sp, saved);
}

// The next word is a word of the property class of the factor table: consumed.
bool SkipPropertyWord(ZVScriptPoint &sp)
{
    const ZVKeywordEntry *row;
    if (!ZVCommandNextWord(sp, kZVKeywordTableFactor, row))
        return false;
    // Any property word is accepted, not one particular word, and the caller then treats the
    // expression that follows as an id.
    if (row->token_class == kZVTokenClassProperty)
        return true;
    ZVScriptPointBackup(sp);
    return false;
}

// The window mode after "as": a mode word or a number from 1 to 15.
bool ParseMode(ZVScriptPoint &sp, uint32_t &r_mode)
{
    for (const ModeWord &word : kModeWords)
        if (ZVCommandSkipWord(sp, word.word))
        {
            r_mode = word.mode;
            return true;
        }
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return false;
    if (type != kZVCharClassNumber)
    {
        ZVScriptPointBackup(sp);
        return false;
    }
    ZVStringRef token = nullptr;
    if (!ZVScriptPointCopyTokenString(sp, token))
        return false;
    const char *text = ZVStringGetNativeCString(token);
    double number = text != nullptr ? strtod(text, nullptr) : 0;
    ZVValueRelease(token);
    // Written as a negated range so that a value that compares false with everything is refused
    // too. The fraction is dropped afterwards: 15.9 passes and becomes 15, while 0.5 and 16 are
    // refused and r_mode keeps its old value.
    if (!(number >= 1 && number < 16))
        return false;
    r_mode = uint32_t(number);
    return true;
}

// Whether the text is a stack file held in a string: a binary stack file's magic, the text
// header of the oldest files, or a script-only stack's first line. A text that merely holds the
// marker somewhere is none of these.
bool IsStackFileText(const char_t *chars, uint32_t count)
{
    auto starts = [&](const char *prefix) {
        size_t length = strlen(prefix);
        return count >= length && memcmp(chars, prefix, length) == 0;
    };
    // The length test keeps a short text that merely begins with these letters, such as the four
    // letters alone, eligible as a stack name.
    if (count > 8 && starts("TMBR"))
        return true;
    if (starts("#!"))
    {
        static const char kMarker[] = "# Zovalin ";
        uint32_t limit = count < 255 ? count : 255;
        // The marker is 10 characters long and must lie wholly within the first 255, so the last
        // position tried is 245. The sum stays on the left because limit - 10 would wrap around
        // for a text shorter than 10 characters.
        for (uint32_t at = 0; at + sizeof(kMarker) - 1 <= limit; at++)
            if (memcmp(chars + at, kMarker, sizeof(kMarker) - 1) == 0)
                return true;
        return false;
    }
    return starts("script \"");
}

// Resolves the chunk made of the parts lent to it; the parts stay the statement's.
bool EvalParts(ZVExecContext &ctxt, ZVChunkPart *stacks, ZVChunkPart *background, ZVChunkPart *card, bool marked,
               ZVObject *&r_object)
{
    ZVChunk chunk(false);
    chunk.stacks = stacks;
    chunk.background = background;
    chunk.card = card;
    if (marked)
        chunk.flags |= kZVChunkFlagMarked;
    uint32_t part = 0;
    r_object = nullptr;
    // A lookup that finds nothing is an ordinary answer here, not a script error: messages are
    // held back by a counter, which can nest, and the status is put back afterwards. Callers learn
    // of a failure from the return value alone, and r_object is not sure to be null then, which is
    // why they reset it themselves.
    ZVErrorSuppressionCount++;
    ZVExecStatus saved = ctxt.status;
    bool found = ZVCommandEvalObjectWithPart(&chunk, ctxt, r_object, part, true) && r_object != nullptr;
    ZVErrorSuppressionCount--;
    ctxt.status = saved;
    // The parts are detached before chunk goes out of scope, so that its destructor cannot reach
    // parts which the statement will delete itself.
    chunk.stacks = chunk.background = chunk.card = nullptr;
    return found;
}

// The same, looked up from the stack (the default stack stands in for it while it runs).
bool EvalPartsInStack(ZVExecContext &ctxt, ZVStack *stack, ZVChunkPart *background, ZVChunkPart *card, bool marked,
                      ZVObject *&r_object)
{
    // The default stack is global state, so it must be restored on every way out; there is no
    // return between the swap and the restore. Code that runs during the lookup sees the temporary
    // stack as the default.
    ZVStack *saved = ZVDefaultStack;
    ZVDefaultStack = stack;
    bool found = EvalParts(ctxt, nullptr, background, card, marked, r_object);
    ZVDefaultStack = saved;
    return found;
}


} // namespace

// Turns a text into a stack by trying, in order: a stack file held in the text, a stack known by
// that name, a file the name leads to, and an object reference. With kind kTypeCard it stops after
// the second. r_card is set only when a reference names a card, and the stack returned is then
// that card's.
ZVStack *ZVGoStatementFindStack(ZVExecContext &ctxt, ZVStringRef text, uint32_t kind, ZVObject *&r_card)
{
    r_card = nullptr;
    char_t *chars = nullptr;
    uint32_t count = 0;
    if (ZVStringConvertToNativeBuffer(text, chars, count))
    {
        bool file = IsStackFileText(chars, count);
        ZVMemoryDeallocate(chars);
        if (file)
        {
            // Once the text looks like a stack file the answer is final: if loading fails, null is
            // returned and the text is not tried as a name.
            ZVStack *loaded = ZVStackLoadFromText(text);
            if (loaded == nullptr)
                ZVResultSetCStringIfEmpty(ctxt, "can't build stack from string");
            return loaded;
        }
    }

    ZVNameRef name = nullptr;
    if (ZVExecContextConvertToName(ctxt, reinterpret_cast<ZVValueRef>(text), name))
    {
        ZVStack *stack = ZVTheStackHost.Get().FindStackByName(ZVDefaultStack, name);
        ZVValueRelease(name);
        if (stack != nullptr)
            return stack;
    }
    // A text written as a card ends here, so a card name that matches nothing does not set off a
    // file search or get parsed as a reference.
    if (kind == kTypeCard)
        return nullptr;
    // The dispatcher's search by name also loads a stack file the name leads to.
    if (ZVStack *stack = ZVDispatchFindStackFile(text); stack != nullptr)
        return stack;

    // An object reference held in the string: a stack, or a card and its stack.
    ZVScriptPoint sp;
    ZVChunk *chunk = nullptr;
    ZVObject *object = nullptr;
    uint32_t part = 0;
    ZVErrorSuppressionCount++;
    // Each step needs the one before it, and the chain stops at the first failure. The chunk may
    // exist even when its evaluation failed, so it is deleted in both cases, after the object has
    // been obtained.
    bool found = ZVScriptPointConstruct(sp, ctxt.object, ctxt.handler_list, ctxt.handler, text) &&
                 ZVCommandParseChunk(sp, false, chunk) &&
                 ZVCommandEvalObjectWithPart(chunk, ctxt, object, part, true) &&
                 object != nullptr;
    ZVErrorSuppressionCount--;
    delete chunk;
    if (!found)
    {
        // The failed attempt may have left an error status. It is cleared so that the script goes
        // on and can read the failure from the result, where an earlier message is kept.
        ctxt.status = kZVExecStatusNormal;
        ZVResultSetCStringIfEmpty(ctxt, "no such card");
        return nullptr;
    }
    ZVObjectType type = object->gettype();
    if (type == kZVObjectTypeStack)
        return static_cast<ZVStack *>(object);
    if (type == kZVObjectTypeCard)
    {
        r_card = object;
        return object->getstack();
    }
    return nullptr;
}

ZVGoStatement::~ZVGoStatement()
{
    delete background;
    delete stack;
    delete card;
    delete window;
}

// Reads words until the phrase is complete, a word does not belong to it, or the text ends. For an
// ordinal, a card word, "of" and a stack with its expression, the card part takes the ordinal as
// its form and has no expression, "of" asks for another object, and the stack (41 after 45) passes
// the order test. A word that cannot continue a complete destination is put back for whoever
// parses next.
ZVParseStatus ZVGoStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (ZVCommandSkipWord(sp, "invisible") || ZVCommandSkipWord(sp, "hidden") || ZVCommandSkipWord(sp, "inv"))
        visible = false;

    bool expecting = true;
    int32_t previous = 0, ordinal = 0;
    for (;;)
    {
        ZVCharClass type;
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
            break;
        const ZVKeywordEntry *row = nullptr;
        // The table of go words is asked first, so a word found in both tables takes its go
        // meaning. row is valid only when known is true.
        bool known = type == kZVCharClassIdentifier &&
                     (ZVScriptPointLookup(sp, kZVKeywordTableGoDestination, row) == kZVParseStatusNormal ||
                      ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) == kZVParseStatusNormal);
        bool any_part = stack != nullptr || background != nullptr || card != nullptr;
        if (!known)
        {
            // A stack named by an expression.
            ZVScriptPointBackup(sp);
            // With a destination already complete the token belongs to what follows. When an
            // object is still expected, a bare expression may name a stack only if it is the first
            // object: after a card and "of", the word for the stack must be written.
            if (!expecting)
                return kZVParseStatusNormal;
            if (any_part)
                return ZVCommandFail(sp, kGoSecondObject);
            stack = NewPart(kGoByName, kTypeStack);
            if (stack == nullptr || !ZVCommandParseExpression(sp, stack->start))
                return ZVCommandFail(sp, kGoBadExpression);
            expecting = false;
            continue;
        }
        int32_t id = row->token_id;
        switch (row->token_class)
        {
        case kZVTokenClassThe:
        case kZVTokenClassTo:
            continue;
        case kZVTokenClassChunk:
        {
            if (id == 0 || id == kGoById || id == kGoByName)
                return ZVCommandFail(sp, kGoBadWord);
            if (id == kGoSix)
                return ZVCommandFail(sp, kGoBadWordSix);
            if (id == kGoStart || id == kGoFinish)
            {
                delete card;
                card = NewPart(id, kTypeCard);
                // The card word after start or finish is optional, and nothing further is read.
                SkipFactor(sp, kZVTokenClassChunk, kTypeCard);
                return kZVParseStatusNormal;
            }
            if (id == kGoBack || id == kGoForth)
            {
                delete card;
                card = NewPart(id, kTypeCard);
                if (card == nullptr)
                    return ZVCommandFail(sp, kGoBadExpression);
                ZVScriptPoint saved;
                ZVScriptPointSave(sp, saved);
                // The count is optional, so an expression is tried with errors held back. On
                // failure the half-made expression is deleted and the position restored; exec then
                // takes a count of 1.
                ZVErrorSuppressionCount++;
                bool counted = ZVCommandParseExpression(sp, card->start);
                ZVErrorSuppressionCount--;
                if (!counted)
                {
                    delete card->start;
                    card->start = nullptr;
                    ZVScriptPointRestore(sp, saved);
                }
                return kZVParseStatusNormal;
            }
            if (id == kGoHome || id == kGoHelp)
            {
                delete stack;
                stack = NewPart(id, kTypeStack);
                return kZVParseStatusNormal;
            }
            if (id >= kGoFirstOrdinal && id <= kGoLastOrdinal)
            {
                ordinal = id;
                continue;
            }
            // For example, a background (44) followed by "of" and a card (45) is refused, while a
            // stack after a stack (41 and 41) passes.
            if (previous != 0 && previous < id)
                return ZVCommandFail(sp, kGoOutOfOrder);
            ZVChunkPart *part = NewPart(kGoByName, id);
            if (part == nullptr)
                return ZVCommandFail(sp, kGoBadExpression);
            if (ordinal != 0)
            {
                part->form = ordinal;
                ordinal = 0;
            }
            else
            {
                // These words start an expression that yields the card's name, so the word is put
                // back for the expression parser and the part becomes a card. From here on
                // part->type, not id, tells what the part is.
                if (id >= kTypeField || id == kTypeUrl)
                {
                    ZVScriptPointBackup(sp);
                    part->type = ZVChunkType(kTypeCard);
                }
                else if (SkipPropertyWord(sp))
                    part->form = kGoById;
                if (!ZVCommandParseExpression(sp, part->start))
                {
                    delete part;
                    return ZVCommandFail(sp, kGoBadExpression);
                }
            }
            ZVChunkPart **place = part->type == kTypeStack        ? &stack
                                  : part->type == kTypeBackground ? &background
                                  : part->type == kTypeCard       ? &card
                                                                  : nullptr;
            if (place == nullptr)
            {
                delete part;
                return ZVCommandFail(sp, kGoBadType);
            }
            // Stacks form a list with the outermost first: for stack "a" of stack "b", the part
            // for "b" becomes the head and its next is "a". Backgrounds and cards are not chained;
            // a later one replaces the earlier.
            if (place == &stack)
                part->next = stack;
            else
                delete *place;
            *place = part;
            previous = int32_t(part->type);
            expecting = false;
            continue;
        }
        case kZVTokenClassPreposition:
            if (expecting)
                return ZVCommandFail(sp, kGoPreposition);
            // "as" ends the statement once its mode is read. Any other preposition is put back
            // first, because it may be the start of "without dialog".
            if (id == kPrepositionAs)
            {
                if (!ParseMode(sp, mode))
                    return ZVCommandFail(sp, kGoBadMode);
                return kZVParseStatusNormal;
            }
            ZVScriptPointBackup(sp);
            SkipWithoutDialog(sp);
            return kZVParseStatusNormal;
        case kZVTokenClassOf:
            expecting = true;
            continue;
        case kZVTokenClassIn:
            if (expecting)
                return ZVCommandFail(sp, kGoPreposition);
            SkipFactor(sp, kZVTokenClassThe, 0);
            if (SkipFactor(sp, kZVTokenClassChunk, kTypeStack))
            {
                // After "in" and a word with the stack's id come two forms: "of" and this, which
                // sets this_stack, or an expression naming the window. A second word with the
                // stack's id is optional in both.
                ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassOf, 0);
                if (SkipFactor(sp, kZVTokenClassChunk, kGoThis))
                {
                    SkipFactor(sp, kZVTokenClassChunk, kTypeStack);
                    this_stack = true;
                    return kZVParseStatusNormal;
                }
                SkipFactor(sp, kZVTokenClassChunk, kTypeStack);
                if (!ZVCommandParseExpression(sp, window))
                    return ZVCommandFail(sp, kGoBadWindow);
                return kZVParseStatusNormal;
            }
            // This form leaves no trace in the statement: its words are all optional and skipped,
            // window stays null, and exec goes by mode.
            if (!ZVCommandSkipWord(sp, "a"))
                ZVCommandSkipWord(sp, "an");
            ZVCommandSkipWord(sp, "new");
            SkipFactor(sp, kZVTokenClassChunk, kTypeStack);
            SkipWithoutDialog(sp);
            return kZVParseStatusNormal;
        case kZVTokenClassPluralChunk:
            if (id != kPluralMarked)
                return ZVCommandFail(sp, kGoSecondObject);
            marked = true;
            continue;
        default:
            // A property or a function: the start of an expression naming a card.
            ZVScriptPointBackup(sp);
            if (!expecting)
                return kZVParseStatusNormal;
            if (any_part)
                return ZVCommandFail(sp, kGoSecondObject);
            card = NewPart(kGoByName, kTypeCard);
            if (card == nullptr || !ZVCommandParseExpression(sp, card->start))
                return ZVCommandFail(sp, kGoBadExpression);
            return kZVParseStatusNormal;
        }
    }
    if (!expecting)
        return kZVParseStatusNormal;
    // An ordinal without a type means a card, but only at the end of the text. Followed by "as",
    // it still counts as expecting an object and fails with kGoPreposition.
    if (ordinal >= kGoFirstOrdinal && ordinal <= kGoLastOrdinal)
    {
        delete card;
        card = NewPart(ordinal, kTypeCard);
        return kZVParseStatusNormal;
    }
    return ZVCommandFail(sp, kGoNothing);
}

// Works from the outside in: first the stack, then the background within it, then the card, then
// the window, and at last one interface call. A stack that is not found leaves target null, which
// skips the background and card lookups, and the call is made with a null card.
void ZVGoStatement::exec(ZVExecContext &ctxt)
{
    ZVExecContextClearResult(ctxt);
    if (stack == nullptr && background == nullptr && card == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kGoExecNothing);
        return;
    }

    ZVStack *target = ZVDefaultStack;
    ZVObject *found = nullptr;
    bool home = false, go_word = false;
    if (stack != nullptr)
    {
        target = nullptr;
        switch (stack->form)
        {
        case kGoHome:
            target = ZVHomeStack;
            home = true;
            break;
        case kGoHelp:
        {
            ZVNameRef help = ZVNameLookupCString("help");
            target = help != nullptr ? ZVTheStackHost.Get().FindStackByName(ZVDefaultStack, help) : nullptr;
            break;
        }
        case kGoThis:
            target = ZVDefaultStack;
            break;
        case kGoById:
        case kGoByName:
        {
            // A single stack given by name goes through the wider search, which also accepts stack
            // files and references to a card; found may then already hold that card. An id or a
            // nested stack must resolve through the chunk evaluation and be a stack.
            if (stack->next == nullptr && stack->form == kGoByName)
            {
                ZVStringRef text = nullptr;
                if (!ZVExecContextEvalExpr(ctxt, stack->start, kGoExecStack, text))
                    return;
                target = ZVGoStatementFindStack(ctxt, text, kGoByName, found);
                ZVValueRelease(text);
                break;
            }
            ZVObject *object;
            if (!EvalParts(ctxt, stack, nullptr, nullptr, false, object) ||
                object->gettype() != kZVObjectTypeStack)
            {
                ZVExecContextLegacyThrow(ctxt, stack->next != nullptr ? kGoExecSubstack : kGoExecStack);
                return;
            }
            target = static_cast<ZVStack *>(object);
            break;
        }
        default:
            // Reached, for instance, by an ordinal before the stack word, which the parse accepts.
            ctxt.status = kZVExecStatusError;
            return;
        }
    }

    ZVObject *group = nullptr;
    if (background != nullptr && target != nullptr)
    {
        ZVStringRef text = nullptr;
        // The expression is evaluated here for its error alone, since the lookup below holds
        // errors back; the text itself is dropped.
        if (background->start != nullptr && !ZVExecContextEvalExpr(ctxt, background->start, kGoExecBackground, text))
            return;
        ZVValueRelease(text);
        // A background that is not found is left out of the card lookup, which then covers the
        // whole stack. If no card was given either, the current card is not used as a substitute.
        if (!EvalPartsInStack(ctxt, target, background, nullptr, false, group))
            group = nullptr;
    }

    if (card != nullptr && target != nullptr)
    {
        if (card->form >= kGoStart && card->form <= kGoHelp)
        {
            go_word = true;
            double count = 1;
            if (card->start != nullptr && !ZVExecContextEvalExprKind11(ctxt, card->start, kGoExecCard, count))
                return;
            if (card->form == kGoBack || card->form == kGoForth)
            {
                ctxt.line = line;
                ctxt.column = column;
                // Moving back or forth is carried out at once: the window, the mode and the
                // visibility have no part in it, and the position has to be set here because the
                // common code below is not reached.
                ZVInterfaceExecGoCardRelative(ctxt, card->form == kGoForth, count);
                return;
            }
        }
        else if (card->form == kGoRecent)
            go_word = true;
        else if (ZVChunkFormIsOrdinal(card->form))
        {
            // An ordinal carries no expression, so it must be handled before the branch below,
            // which evaluates card->start.
            if (!EvalPartsInStack(ctxt, target, group != nullptr ? background : nullptr, card, marked, found))
                found = nullptr;
        }
        else
        {
            ZVStringRef text = nullptr;
            if (!ZVExecContextEvalExpr(ctxt, card->start, kGoExecCard, text))
                return;
            if (!EvalPartsInStack(ctxt, target, group != nullptr ? background : nullptr, card, marked, found) ||
                found->gettype() != kZVObjectTypeCard)
            {
                // No such card: perhaps the text names a stack, or is one.
                ZVObject *inner = nullptr;
                // Only a card given by name gets this second chance, so an id that matches nothing
                // ends here with a message in the result. When a stack is found, its current card
                // is the destination and inner is not used.
                ZVStack *other = card->form == kGoByName ? ZVGoStatementFindStack(ctxt, text, kTypeCard, inner)
                                                         : nullptr;
                found =
                    other != nullptr ? static_cast<ZVObject *>(ZVTheStackHost.Get().GetCurrentCard(other)) : nullptr;
                if (other == nullptr)
                {
                    ZVResultSetCStringIfEmpty(ctxt, "No such a card");
                    ZVValueRelease(text);
                    return;
                }
            }
            ZVValueRelease(text);
        }
    }
    else if (group != nullptr)
    {
        // A background alone: its first card.
        ZVChunkPart *first = NewPart(kGoFirstOrdinal + 3, kTypeCard);
        // The part has form 11, the ordinal that picks the first card, and exists just for this
        // lookup. The statement does not own it, so it is deleted here.
        if (first != nullptr && !EvalPartsInStack(ctxt, target, background, first, marked, found))
            found = nullptr;
        delete first;
    }
    // A stack alone leads to its current card, unless the stack's text was a reference to a card,
    // which has already set found.
    if (found == nullptr && card == nullptr && background == nullptr && target != nullptr)
        found = static_cast<ZVObject *>(ZVTheStackHost.Get().GetCurrentCard(target));

    ZVStringRef window_name = nullptr;
    if (!this_stack && window != nullptr && !ZVExecContextEvalExpr(ctxt, window, kGoExecWindow, window_name))
        return;

    ctxt.line = line;
    ctxt.column = column;
    // The order of the tests matters. Home comes first because a card of the home stack still goes
    // through GoHome, with that card in found. Recent comes before the general go_word test, as it
    // sets go_word too; go_word also guarantees that card is not null. With this_stack set, the
    // last call is used.
    if (home)
        ZVInterfaceExecGoHome(ctxt, found);
    else if (go_word && card->form == kGoRecent)
        ZVInterfaceExecGoRecentCard(ctxt);
    else if (go_word)
        ZVInterfaceExecGoCardEnd(ctxt, card->form == kGoStart);
    else if (window != nullptr && !this_stack)
        ZVInterfaceExecGoCardInWindow(ctxt, found, window_name, visible, this_stack);
    else
        ZVInterfaceExecGoCardAsMode(ctxt, found, mode, visible, this_stack);
    ZVValueRelease(window_name);
}

// ---- The syntax trace ----------------------------------------------------------------------------

// The routine of the form parsed; the named stack, background and card are its operands.
void ZVGoStatement::compile(ZVSyntaxTrace &trace)
{
    // An object that was not written gives a null operand, so the positions of the operands stay
    // fixed. The routine is chosen from the parsed forms alone, with nothing evaluated, and the
    // choices must be kept in step with those at the end of exec.
    auto start = [](ZVChunkPart *part) { return part != nullptr ? part->start : nullptr; };
    ZVCompileOperand visibly = ZVCompileBoolean(visible), here = ZVCompileBoolean(this_stack);
    if (stack != nullptr && stack->form == kGoHome)
        ZVStatementCompileWith(trace, *this, "Interface.GoHome", {});
    else if (card != nullptr && (card->form == kGoBack || card->form == kGoForth))
        ZVStatementCompileWith(trace, *this, "Interface.GoCardRelative",
                               {ZVCompileBoolean(card->form == kGoForth), card->start});
    else if (card != nullptr && card->form == kGoRecent)
        ZVStatementCompileWith(trace, *this, "Interface.GoRecentCard", {});
    else if (card != nullptr && card->form >= kGoStart && card->form <= kGoHelp)
        ZVStatementCompileWith(trace, *this, "Interface.GoCardEnd", {ZVCompileBoolean(card->form == kGoStart)});
    else if (window != nullptr && !this_stack)
        ZVStatementCompileWith(trace, *this, "Interface.GoCardInWindow",
                               {start(stack), start(background), start(card), window, visibly, here});
    else
        ZVStatementCompileWith(trace, *this, "Interface.GoCardAsMode",
                               {start(stack), start(background), start(card), ZVCompileUnsigned(mode), visibly, here});
}
