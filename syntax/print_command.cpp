// The print command: cards (one, all, the marked ones, a number of them, a rectangle of them or
// a card into a rectangle of the page), the page break, and the anchors, links and bookmarks of
// the printed document. The parse finds the form; exec evaluates its operands and calls the one
// printing routine of the form.

#include "syntax/transfer_commands.h"

#include <new>

#include "foundation/foundation.h"
#include "objects/object.h"
#include "script/compile.h"
#include "script/module_services.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/object_services.h"
#include "script/scanner.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "script/stack_host.h"
#include "syntax/core_statements.h"
#include "syntax/statement_frame.h"

namespace
{

// Turns a print statement into at most one call of a printing routine. The parse settles the form
// and stores operand expressions in a few shared slots; exec evaluates those slots and chooses the
// routine from the form, the kind of object and whether two points were given; compile names the
// matching routines for the syntax trace without evaluating anything. The three methods share one
// meaning of the slots for each form, so a change to a form has to be made in all of them. The
// numbers listed first are parse errors, handed to ZVCommandFail.
enum : uint16_t
{
    kPrintBadObject = 285,
    kPrintBadFrom = 286,
    kPrintBadInto = 287,
    kPrintNoTo = 288,
    kPrintBadTo = 289,
    kPrintBadAnchorName = 486,
    kPrintNoAnchorAt = 487,
    kPrintBadAnchorLocation = 488,
    kPrintNoLinkTo = 489,
    kPrintBadLinkDestination = 490,
    kPrintNoLinkRect = 491,
    kPrintBadLinkRect = 492,
    kPrintBadBookmarkTitle = 499,
    kPrintNoBookmarkLevel = 500,
    kPrintBadBookmarkLevel = 501,
    kPrintBadBookmarkLocation = 502,
    kPrintNoBookmark = 503,
    kPrintBadBookmarkState = 504,
};

// Execution errors. Most go along with an operand to its evaluation helper, so that a failure is
// reported against that operand; a few are thrown directly by exec.
enum : int32_t
{
    kPrintExecBookmarkTitle = 8,
    kPrintExecAnchorName = 163,
    kPrintExecPoints = 403,
    kPrintExecCount = 404,
    kPrintExecInto = 405,
    kPrintExecNotCardOrStack = 410,
    kPrintExecObject = 412,
    kPrintExecAnchorLocation = 712,
    kPrintExecLinkDestination = 714,
    kPrintExecLinkRect = 715,
    kPrintExecTitle = 724,
    kPrintExecLevel = 725,
    kPrintExecLocation = 726,
    kPrintExecState = 727,
};

// The words of the misc table.
enum : int32_t
{
    kMiscAnchor = 6,
    kMiscLink = 7,
    kMiscBookmark = 10,
    kMiscLevel = 11,
    kMiscUnicode = 13,
    kMiscUrl = 14,
    kMiscInitially = 15,
    kMiscOpen = 16,
    kMiscClosed = 17,
};

// The words of the show table.
enum : int32_t
{
    kShowAll = 1,
    kShowBreak = 4,
    kShowCard = 5,
    kShowMarked = 7,
};

// An id means something only together with its keyword table and token class: 7 is "into" among
// the prepositions of the factor table, but "with" in the repeat table.
enum : int32_t
{
    kPrepositionAt = 3,
    kPrepositionInto = 7,
    kFromFrom = 5,
    kToTo = 11,
    kFactorRect = 262,
    kRepeatWith = 7,
};

bool SkipMisc(ZVScriptPoint &sp, int32_t id) { return ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, id); }

// Takes the token class as well, because the factor words used here fall into several classes:
// prepositions, "from", "to" and properties.
bool SkipFactor(ZVScriptPoint &sp, ZVTokenClass token_class, int32_t id)
{
    return ZVCommandSkip(sp, kZVKeywordTableFactor, token_class, id);
}

bool SkipShow(ZVScriptPoint &sp, int32_t id) { return ZVCommandSkip(sp, kZVKeywordTableShow, kZVTokenClassWord, id); }

// Whether the card forms have an operand left: a token that is not "from", "into" or "cards".
bool NextIsObject(ZVScriptPoint &sp)
{
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return false;
    // The first read only finds out whether a token is left; it is put back so that it can be
    // looked up as a factor word.
    ZVScriptPointBackup(sp);
    const ZVKeywordEntry *row;
    // A token that is no factor word, such as a number, can still begin an operand.
    if (!ZVCommandNextWord(sp, kZVKeywordTableFactor, row))
        return true;
    // Put back again, since this function only looks ahead and the caller parses the token itself.
    // The row stays usable after the backup.
    ZVScriptPointBackup(sp);
    return !(row->token_class == kZVTokenClassFrom ||
             (row->token_class == kZVTokenClassPreposition && row->token_id == kPrepositionInto) ||
             row->token_class == kZVTokenClassPluralChunk);
}

} // namespace

// The statement owns its operand expressions. A form fills only the slots it needs, and a failed
// parse leaves those already read to be deleted here.
ZVPrintStatement::~ZVPrintStatement()
{
    delete object;
    delete first;
    delete second;
    delete third;
    delete initial_state;
}

// Tests the leading word for an anchor, a link and a bookmark before it turns to the card forms.
// The slots depend on the form: an anchor has its name in first and location in third; a link has
// its destination in second and rectangle in third; a bookmark has title, level and location in
// first, second and third; the card forms have the card, stack or count in object, the two points
// in first and second, and the target rectangle in third. A plain card never sets form, so the
// code relies on kZVPrintCard being its initial value.
ZVParseStatus ZVPrintStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);

    if (SkipMisc(sp, kMiscAnchor))
    {
        form = kZVPrintAnchor;
        if (!ZVCommandParseExpression(sp, first))
            return ZVCommandFail(sp, kPrintBadAnchorName);
        if (!SkipFactor(sp, kZVTokenClassPreposition, kPrepositionAt))
            return ZVCommandFail(sp, kPrintNoAnchorAt);
        if (!ZVCommandParseExpression(sp, third))
            return ZVCommandFail(sp, kPrintBadAnchorLocation);
        return kZVParseStatusNormal;
    }

    if (SkipMisc(sp, kMiscLink))
    {
        form = kZVPrintLink;
        if (!SkipFactor(sp, kZVTokenClassTo, kToTo))
            return ZVCommandFail(sp, kPrintNoLinkTo);
        // Neither word is required; without one the form stays kZVPrintLink and the link kind is
        // reported as unspecified.
        if (SkipMisc(sp, kMiscAnchor))
            form = kZVPrintLinkToAnchor;
        else if (SkipMisc(sp, kMiscUrl))
            form = kZVPrintLinkToUrl;
        if (!ZVCommandParseExpression(sp, second))
            return ZVCommandFail(sp, kPrintBadLinkDestination);
        if (!ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWith) ||
            !SkipFactor(sp, kZVTokenClassProperty, kFactorRect))
            return ZVCommandFail(sp, kPrintNoLinkRect);
        if (!ZVCommandParseExpression(sp, third))
            return ZVCommandFail(sp, kPrintBadLinkRect);
        return kZVParseStatusNormal;
    }

    bool unicode = SkipMisc(sp, kMiscUnicode);
    if (SkipMisc(sp, kMiscBookmark))
    {
        form = unicode ? kZVPrintUnicodeBookmark : kZVPrintBookmark;
        if (!ZVCommandParseExpression(sp, first))
            return ZVCommandFail(sp, kPrintBadBookmarkTitle);
        // The level is optional, but once "with" has been read the word "level" and an expression
        // must follow.
        if (ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWith))
        {
            if (!SkipMisc(sp, kMiscLevel))
                return ZVCommandFail(sp, kPrintNoBookmarkLevel);
            if (!ZVCommandParseExpression(sp, second))
                return ZVCommandFail(sp, kPrintBadBookmarkLevel);
        }
        // The location may be left out, but "at" without a valid expression is an error.
        if (SkipFactor(sp, kZVTokenClassPreposition, kPrepositionAt) && !ZVCommandParseExpression(sp, third))
            return ZVCommandFail(sp, kPrintBadBookmarkLocation);
        if (SkipMisc(sp, kMiscInitially))
        {
            // The literal words are settled here in closed. Anything else is kept as an
            // expression, and exec compares its text at run time.
            if (SkipMisc(sp, kMiscOpen))
                closed = kZVBookmarkOpen;
            else if (SkipMisc(sp, kMiscClosed))
                closed = kZVBookmarkClosed;
            else if (!ZVCommandParseExpression(sp, initial_state))
                return ZVCommandFail(sp, kPrintBadBookmarkState);
        }
        return kZVParseStatusNormal;
    }
    // The word "unicode" has already been consumed and has a meaning only before "bookmark", so
    // the card forms cannot follow it.
    if (unicode)
        return ZVCommandFail(sp, kPrintNoBookmark);

    // The card forms.
    bool card_tried = false;
    const ZVKeywordEntry *row;
    if (ZVCommandNextWord(sp, kZVKeywordTableShow, row))
    {
        switch (row->token_id)
        {
        case kShowAll:
        case kShowMarked:
            form = row->token_id == kShowAll ? kZVPrintAllCards : kZVPrintMarkedCards;
            // After "all" or "marked" the card word is required.
            if (!SkipShow(sp, kShowCard))
                return ZVCommandFail(sp, kPrintBadObject);
            break;
        case kShowBreak:
            form = kZVPrintBreak;
            // A second word with the same id is consumed if there is one; its absence is no error,
            // so the result is ignored.
            SkipShow(sp, kShowBreak);
            return kZVParseStatusNormal;
        case kShowCard:
            // The word may begin a chunk such as "card 3", so it is put back for the chunk parser.
            // Failure to find a chunk is accepted here, and card_tried then prevents the required
            // chunk parse further down. A bare "print card" thus leaves object null, which exec
            // takes as the current card.
            ZVScriptPointBackup(sp);
            card_tried = true;
            ZVCommandTryChunk(sp, false, object);
            break;
        default:
            break;
        }
    }

    // These forms take an object only after "of", as in "print all cards of this stack". Without
    // it object stays null and exec passes a null stack.
    if (form == kZVPrintAllCards || form == kZVPrintMarkedCards)
    {
        if (ZVCommandSkipOf(sp) && !ZVCommandParseChunk(sp, false, object))
            return ZVCommandFail(sp, kPrintBadObject);
    }
    else if (object == nullptr && !card_tried && NextIsObject(sp) && !ZVCommandParseChunk(sp, false, object))
        return ZVCommandFail(sp, kPrintBadObject);

    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPluralChunk, kZVObjectTypeCard))
    {
        // "print 3 cards": the chunk is the number of cards; a number is needed.
        if (object == nullptr || form != kZVPrintCard)
            return ZVCommandFail(sp, kPrintBadObject);
        // For this form exec evaluates object as an integer, not as a reference to a card or
        // stack.
        form = kZVPrintSomeCards;
    }
    // The points come as a pair: once first is set, a missing second fails the parse. That is why
    // exec and compile test first alone to know that both are there.
    if (SkipFactor(sp, kZVTokenClassFrom, kFromFrom))
    {
        if (!ZVCommandParseExpression(sp, first))
            return ZVCommandFail(sp, kPrintBadFrom);
        if (!SkipFactor(sp, kZVTokenClassTo, kToTo))
            return ZVCommandFail(sp, kPrintNoTo);
        if (!ZVCommandParseExpression(sp, second))
            return ZVCommandFail(sp, kPrintBadTo);
    }
    if (SkipFactor(sp, kZVTokenClassPreposition, kPrepositionInto))
    {
        // The rectangle word after "into" is optional, so the result of the skip is ignored.
        SkipFactor(sp, kZVTokenClassProperty, kFactorRect);
        if (!ZVCommandParseExpression(sp, third))
            return ZVCommandFail(sp, kPrintBadInto);
    }
    return kZVParseStatusNormal;
}

// Anchors, links, bookmarks and the break are finished inside the switch; the card forms leave it
// through the default case. A failed evaluation ends the statement before any printing routine is
// called.
void ZVPrintStatement::exec(ZVExecContext &ctxt)
{
    switch (form)
    {
    case kZVPrintAnchor:
    {
        ZVStringRef name = nullptr;
        ZVPoint location;
        if (ZVExecContextEvalExpr(ctxt, first, kPrintExecAnchorName, name) &&
            ZVExecContextEvalExprKind14(ctxt, third, kPrintExecAnchorLocation, location))
            ZVPrintingExecPrintAnchor(ctxt, name, location);
        // Reached after success and failure alike, which is why name starts as null.
        ZVValueRelease(name);
        return;
    }
    case kZVPrintLink:
    case kZVPrintLinkToAnchor:
    case kZVPrintLinkToUrl:
    {
        ZVStringRef destination = nullptr;
        ZVRectangle area;
        // The same mapping stands in compile, and the two have to agree for the trace to show the
        // kind that is really passed.
        uint32_t kind = form == kZVPrintLinkToAnchor ? kZVPrinterLinkAnchor
                        : form == kZVPrintLinkToUrl  ? kZVPrinterLinkUrl
                                                     : kZVPrinterLinkUnspecified;
        if (ZVExecContextEvalExpr(ctxt, second, kPrintExecLinkDestination, destination) &&
            ZVExecContextEvalExprKind16(ctxt, third, kPrintExecLinkRect, area))
            ZVPrintingExecPrintLink(ctxt, kind, destination, area);
        ZVValueRelease(destination);
        return;
    }
    case kZVPrintBookmark:
    case kZVPrintUnicodeBookmark:
    {
        bool unicode = form == kZVPrintUnicodeBookmark;
        ZVStringRef title = nullptr;
        // Only one of the two titles is evaluated, according to the form; the other stays null,
        // and both are released at the end.
        ZVDataRef unicode_title = nullptr;
        uint32_t level = 0;
        ZVPoint origin = {0, 0};
        // Points at the default, so a bookmark with only a title gets level 0 and location 0,0.
        ZVPoint *location = &origin;
        uint32_t state = closed;
        bool ok = unicode ? ZVExecContextEvalExprKind5(ctxt, first, kPrintExecTitle, unicode_title)
                          : ZVExecContextEvalExpr(ctxt, first, kPrintExecTitle, title);
        // Each step runs only if the ones before it succeeded, so after a bad title neither the
        // level nor the location is evaluated.
        ok = ok && ZVExecContextEvalOptionalExprKind8OrDefault(ctxt, second, 0, kPrintExecLevel, level) &&
             ZVExecContextEvalOptionalExprKind14OrDefault(ctxt, third, &origin, kPrintExecLocation, location);
        // An expression overrides the state that came from the parse. Case is ignored, so "Closed"
        // gives kZVBookmarkClosed, while a text such as "half" throws the state error and no
        // bookmark is printed.
        if (ok && initial_state != nullptr)
        {
            ZVStringRef text = nullptr;
            ok = ZVExecContextEvalExpr(ctxt, initial_state, kPrintExecState, text);
            if (ok && ZVStringIsEqualToCString(text, "closed", kZVStringOptionCompareCaseless))
                state = kZVBookmarkClosed;
            else if (ok && ZVStringIsEqualToCString(text, "open", kZVStringOptionCompareCaseless))
                state = kZVBookmarkOpen;
            else if (ok)
            {
                ZVExecContextLegacyThrow(ctxt, kPrintExecState);
                ok = false;
            }
            ZVValueRelease(text);
        }
        if (ok && unicode)
            ZVPrintingExecPrintUnicodeBookmark(ctxt, unicode_title, level, *location, state);
        else if (ok)
            ZVPrintingExecPrintNativeBookmark(ctxt, title, level, *location, state);
        ZVValueRelease(title);
        ZVValueRelease(unicode_title);
        return;
    }
    case kZVPrintBreak:
        ZVPrintingExecPrintBreak(ctxt);
        return;
    default:
        break;
    }

    // Both points stay unset unless points is true, so they may be read only under that test.
    ZVPoint from, to;
    bool points = first != nullptr;
    if (form == kZVPrintSomeCards)
    {
        int32_t count;
        // The count is evaluated before the points, so a bad count is the error that gets
        // reported. Its value is passed on as it is, zero and negative numbers included.
        if (!ZVExecContextEvalExprKind9(ctxt, object, kPrintExecCount, count))
            return;
        if (points && (!ZVExecContextEvalExprKind14(ctxt, first, kPrintExecPoints, from) ||
                       !ZVExecContextEvalExprKind14(ctxt, second, kPrintExecPoints, to)))
            return;
        if (points)
            ZVPrintingExecPrintRectOfSomeCards(ctxt, count, from, to);
        else
            ZVPrintingExecPrintSomeCards(ctxt, count);
        return;
    }

    // Stays null for "all" and "marked" without a named stack, and for a plain print when there is
    // no default stack.
    ZVObject *target = nullptr;
    uint32_t part = 0;
    bool all = form == kZVPrintAllCards || form == kZVPrintMarkedCards;
    if (object != nullptr)
    {
        // A failed evaluation and a null result both end in the same error, so target can be used
        // without a null test inside this block.
        if (!ZVCommandEvalObjectWithPart(object, ctxt, target, part, true) || target == nullptr)
        {
            ZVExecContextLegacyThrow(ctxt, kPrintExecObject);
            return;
        }
        ZVObjectType type = target->gettype();
        // "All" and "marked" need a stack after "of"; naming a card there is an error.
        if (all && type != kZVObjectTypeStack)
        {
            ZVExecContextLegacyThrow(ctxt, kPrintExecObject);
            return;
        }
        // Without those words either a card or a stack will do, and a button, for example, is
        // refused with an error of its own.
        if (!all && type != kZVObjectTypeStack && type != kZVObjectTypeCard)
        {
            ZVExecContextLegacyThrow(ctxt, kPrintExecNotCardOrStack);
            return;
        }
    }
    else if (!all && ZVDefaultStack != nullptr)
        target = static_cast<ZVObject *>(ZVTheStackHost.Get().GetCurrentCard(ZVDefaultStack));
    if (points && (!ZVExecContextEvalExprKind14(ctxt, first, kPrintExecPoints, from) ||
                   !ZVExecContextEvalExprKind14(ctxt, second, kPrintExecPoints, to)))
        return;

    // The cast holds because the type checks above leave only a stack or null when all is true. A
    // stack named without "all" takes this path too.
    if (all || (target != nullptr && target->gettype() == kZVObjectTypeStack))
    {
        ZVStack *stack = static_cast<ZVStack *>(target);
        // False for a plainly named stack, so its cards are printed whether marked or not.
        bool marked = form == kZVPrintMarkedCards;
        if (points)
            ZVPrintingExecPrintRectOfAllCards(ctxt, stack, marked, from, to);
        else
            ZVPrintingExecPrintAllCards(ctxt, stack, marked);
        return;
    }
    // From here on a single card is printed; without a rectangle after "into" the choice depends
    // only on the points.
    if (third == nullptr)
    {
        if (points)
            ZVPrintingExecPrintRectOfCard(ctxt, target, from, to);
        else
            ZVPrintingExecPrintCard(ctxt, target);
        return;
    }
    // Evaluated last, so an error in the points is reported before one in the rectangle.
    ZVRectangle destination;
    if (!ZVExecContextEvalExprKind16(ctxt, third, kPrintExecInto, destination))
        return;
    if (points)
        ZVPrintingExecPrintRectOfCardIntoRect(ctxt, target, from, to, destination);
    else
        ZVPrintingExecPrintCardIntoRect(ctxt, target, destination);
}

// ---- The syntax trace ----------------------------------------------------------------------------

namespace
{

// Types for the operands that compile makes from values fixed by the parse, which have no
// expression of their own.
const ZVExecEnumTypeInfo kPrinterLinkType = {"Printing.PrinterLinkType", 0, nullptr};
const ZVExecEnumTypeInfo kPrinterBookmarkInitialState = {"Printing.PrinterBookmarkInitialState", 0, nullptr};

} // namespace

// Operands are listed in the argument order of the printing routine, and optional ones that the
// script left out go in as null. The names repeat the descriptor strings of those routines, so a
// renamed routine has to be renamed here as well.
void ZVPrintStatement::compile(ZVSyntaxTrace &trace)
{
    bool points = first != nullptr;
    switch (form)
    {
    case kZVPrintAnchor:
        ZVStatementCompileWith(trace, *this, "Printing.PrintAnchor", {first, third});
        return;
    case kZVPrintLink:
    case kZVPrintLinkToAnchor:
    case kZVPrintLinkToUrl:
    {
        int32_t kind = form == kZVPrintLinkToAnchor ? kZVPrinterLinkAnchor
                       : form == kZVPrintLinkToUrl  ? kZVPrinterLinkUrl
                                                    : kZVPrinterLinkUnspecified;
        ZVStatementCompileWith(trace, *this, "Printing.PrintLink", {ZVCompileEnum(&kPrinterLinkType, kind), second, third});
        return;
    }
    case kZVPrintBookmark:
    case kZVPrintUnicodeBookmark:
        // The last operand is the state expression when the script gave one, otherwise a constant
        // holding the state known from the parse.
        ZVStatementCompileWith(trace, *this,
                               form == kZVPrintUnicodeBookmark ? "Printing.PrintUnicodeBookmark"
                                                               : "Printing.PrintNativeBookmark",
                               {first, second, third,
                                initial_state != nullptr ? ZVCompileOperand(initial_state)
                                                         : ZVCompileEnum(&kPrinterBookmarkInitialState, closed)});
        return;
    case kZVPrintBreak:
        ZVStatementCompileWith(trace, *this, "Printing.PrintBreak", {});
        return;
    case kZVPrintSomeCards:
        if (points)
            ZVStatementCompileWith(trace, *this, "Printing.PrintRectOfSomeCards", {object, first, second});
        else
            ZVStatementCompileWith(trace, *this, "Printing.PrintSomeCards", {object});
        return;
    case kZVPrintAllCards:
    case kZVPrintMarkedCards:
    {
        // Known from the form alone, so it is traced as a constant in the place of the routine's
        // marked argument.
        ZVCompileOperand marked = ZVCompileBoolean(form == kZVPrintMarkedCards);
        if (points)
            ZVStatementCompileWith(trace, *this, "Printing.PrintRectOfAllCards", {object, marked, first, second});
        else
            ZVStatementCompileWith(trace, *this, "Printing.PrintAllCards", {object, marked});
        return;
    }
    default:
        // A stack named here prints all its cards; which it names is known only at run time.
        if (third != nullptr)
            ZVStatementCompileWith(trace, *this, points ? "Printing.PrintRectOfCardIntoRect" : "Printing.PrintCardIntoRect",
                                   {object, first, second, third});
        else if (points)
            ZVStatementCompileWithMethods(trace, *this, {"Printing.PrintRectOfCard", "Printing.PrintRectOfAllCards"},
                                          {object, first, second});
        else
            ZVStatementCompileWithMethods(trace, *this, {"Printing.PrintCard", "Printing.PrintAllCards"}, {object});
        return;
    }
}
