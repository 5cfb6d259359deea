// The stack and window commands: hide and show objects and parts of the interface, the locks
// (messages, errors, screen, ...), the stack of pushed cards, saving and compacting stacks, and
// the window-mode verbs that open a stack as a palette, a sheet, a drawer or a popup.

#include "syntax/window_commands.h"

#include <cstdio>
#include <new>

#include "foundation/foundation.h"
#include "modules/engine_exec.h"
#include "modules/interface_buttons.h"
#include "modules/interface_cards.h"
#include "modules/interface_effects.h"
#include "modules/interface_marks.h"
#include "modules/interface_objects.h"
#include "modules/interface_stacks.h"
#include "modules/legacy.h"
#include "modules/message_box.h"
#include "objects/object.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/keyword_tables.h"
#include "script/object_services.h"
#include "script/syntax_services.h"
#include "stacks/stack.h"
#include "syntax/command_table.h"
#include "syntax/core_statements.h"
#include "syntax/module_routines.h"
#include "syntax/statement_frame.h"
#include "syntax/visual_effect.h"

namespace
{

// Codes for lines that do not parse. The parse methods hand them to ZVCommandFail, directly or
// through ParseLockKind. They are numbered apart from the run-time codes below: 517 is a lock
// rectangle here and a save file there, so a code must go to the reporting call of its own set.
enum : uint16_t
{
    kCompactBadStack = 53,
    kHideBadEffect = 178,
    kHideBadTarget = 179,
    kLockNoKind = 222,
    kLockBadKind = 223,
    kPopBadDestination = 279,
    kPopBadPreposition = 280,
    kPopNoObject = 281,
    kPushBadCard = 299,
    kSaveBadStack = 355,
    kSaveBadFile = 356,
    kShowBadEffect = 379,
    kShowBadPoint = 380,
    kShowBadTarget = 381,
    kStackModeBad = 407,
    kUnlockBadEffect = 434,
    kUnlockNoKind = 435,
    kUnlockBadKind = 436,
    kLockBadRectangle = 517,
    kLockNoRect = 518,
};

// Codes for statements that parsed but fail while running. The exec methods pass them to the
// evaluators, or throw them with ZVExecContextLegacyThrow when a value has the wrong type.
enum : int32_t
{
    kCompactExecStack = 110,
    kCompactExecNotStack = 111,
    kHideExecObject = 246,
    kPopExecStore = 397,
    kPushExecNotCard = 463,
    kPushExecCard = 464,
    kSaveExecFile = 517,
    kSaveExecStack = 519,
    kSaveExecNotStack = 520,
    kShowExecCount = 545,
    kShowExecPoint = 546,
    kShowExecObject = 547,
    kStackModeExecBad = 582,
    kStackModeExecButton = 583,
    kLockExecRectangle = 754,
};

// The visual effect command's token: an effect clause is parsed by its statement.
constexpr int32_t kVisualCommandToken = 131;

// Row ids of the factor table. The first six are matched together with the preposition class,
// while kToTo is matched with the class kZVTokenClassTo, so an id means nothing without its class.
enum : int32_t
{
    kPrepositionAfter = 1,
    kPrepositionAs = 2,
    kPrepositionAt = 3,
    kPrepositionBefore = 4,
    kPrepositionInto = 7,
    kPrepositionAligned = 14,
    kToTo = 11,
};

// Callers treat true as the promise that the clause the preposition introduces must follow, and
// fail the line if its expression does not parse.
bool SkipPreposition(ZVScriptPoint &sp, int32_t id)
{
    return ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, id);
}

// Whether the line ends here; nothing is consumed.
bool AtEnd(ZVScriptPoint &sp)
{
    ZVCharClass type;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    // Any status but normal counts as the end, so a caller that gets true takes the statement as
    // complete.
    if (status != kZVParseStatusNormal)
        return true;
    // The token was read only to look ahead. Without this step the caller would lose the first
    // word after the point.
    ZVScriptPointBackup(sp);
    return false;
}

// An optional effect clause: a word of the repeat table, an optional "visual" and the effect,
// which the visual effect statement reads. False only for a clause that does not parse.
bool ParseEffect(ZVScriptPoint &sp, ZVStatement *&r_effect)
{
    const ZVKeywordEntry *row;
    // No effect clause is a success: r_effect stays as it was, and the exec and compile methods
    // take a null effect as the plain form of the command.
    if (!ZVCommandNextWord(sp, kZVKeywordTableRepeat, row))
        return true;
    ZVCommandSkipWord(sp, "visual");
    // The statement goes into the caller's member before it is parsed, so after a failed parse it
    // is still owned there and is deleted with the hide, show or unlock statement.
    r_effect = ZVTheSyntaxFactory.Get().NewStatement(kVisualCommandToken);
    return r_effect != nullptr && r_effect->parse(sp) == kZVParseStatusNormal;
}

// This consumes the word it matches, at most one per call. The window-mode parser therefore also
// calls it just to step over an optional word, ignoring the result.
bool IsStackWord(ZVScriptPoint &sp)
{
    static const char *const kWords[] = {"stack", "window", "project", "proj", "wd"};
    for (const char *word : kWords)
        if (ZVCommandSkipWord(sp, word))
            return true;
    return false;
}

// hide and show share the reading of "card"/"background" followed by "picture" or "window":
// true when that form was read; otherwise the point is back before the word.
bool ParseCardPart(ZVScriptPoint &sp, const ZVScriptPoint &before, bool is_card, uint32_t &r_form, bool &r_card)
{
    const ZVKeywordEntry *row;
    // The caller has already consumed "card" or "background", so this reads the word after it. The
    // point in before lies ahead of both words.
    if (ZVCommandNextWord(sp, kZVKeywordTableShow, row))
    {
        if (row->token_id == kZVShowFormPicture)
        {
            r_form = kZVShowFormPicture;
            r_card = is_card;
            return true;
        }
        if (row->token_id == kZVShowFormWindow)
        {
            // The window form is stored as kZVShowFormPattern, not as kZVShowFormWindow, and
            // r_card is left alone. Only the picture form records whether the card or the
            // background was named.
            r_form = kZVShowFormPattern;
            return true;
        }
    }
    // Going back before "card" or "background" lets the caller read the whole text again as an
    // object reference that begins with that word.
    ZVScriptPointRestore(sp, before);
    return false;
}

// Steps over every following word of the show table, so that a form whose name takes several words
// is read whole. The caller must have stored its form first, because the rows read here are
// dropped.
void SkipShowWords(ZVScriptPoint &sp)
{
    const ZVKeywordEntry *row;
    while (ZVCommandNextWord(sp, kZVKeywordTableShow, row))
        ;
}

} // namespace

// ---- hide ---------------------------------------------------------------------------------------

ZVHideStatement::~ZVHideStatement()
{
    // The statement owns its parsed parts. Parts that the chosen form did not need are null, and
    // deleting null does nothing.
    delete object;
    delete effect;
}

// Tries the fixed words of the show table first and an object reference last. A plain object
// target does not set form, so exec acts on it only if form still has its initial value and that
// is kZVShowFormObject.
ZVParseStatus ZVHideStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVScriptPoint before;
    // Marks the place before the first word, because "card", "background" and "window" can turn
    // out to begin an object reference and must then be read again from here.
    ZVScriptPointSave(sp, before);
    ZVCharClass type;
    // Looks for the end of the line first, so that a bare "hide" fails as a missing target. The
    // backup below returns the token for the real reading.
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kHideBadTarget);
    ZVScriptPointBackup(sp);
    const ZVKeywordEntry *row;
    if (ZVCommandNextWord(sp, kZVKeywordTableShow, row))
    {
        int32_t id = row->token_id;
        if (id == kZVShowFormCards || id == kZVShowFormBackground)
        {
            // When this returns false the point is already back before the word, and control falls
            // out of the chain to the object reference below.
            if (ParseCardPart(sp, before, id == kZVShowFormCards, form, card))
                return kZVParseStatusNormal;
        }
        else if (id == kZVShowFormGroups)
        {
            form = kZVShowFormGroups;
            return kZVParseStatusNormal;
        }
        else if (id == kZVShowFormWindow)
            ZVScriptPointRestore(sp, before);
        else if (id == kZVShowFormPicture)
        {
            // Unlike the two-word form handled by ParseCardPart, a bare "picture" goes on to the
            // code below, which reads the object it belongs to after an optional "of".
            form = kZVShowFormPicture;
            ZVCommandSkipOf(sp);
        }
        else
        {
            // The row id is stored as the form unchanged, so the ids in the show table and the
            // kZVShowForm values must stay the same numbers.
            form = uint32_t(id);
            SkipShowWords(sp);
            return kZVParseStatusNormal;
        }
    }
    if (!ZVCommandParseChunk(sp, false, object))
        return ZVCommandFail(sp, kHideBadTarget);
    // Only targets that reach this point can have an effect clause. The fixed words returned
    // earlier and leave the rest of the line unread.
    if (!ParseEffect(sp, effect))
        return ZVCommandFail(sp, kHideBadEffect);
    return kZVParseStatusNormal;
}

// Dispatches on the form that parse chose. Only the object form evaluates anything; the others go
// straight to a routine that needs no more than the context.
void ZVHideStatement::exec(ZVExecContext &ctxt)
{
    switch (form)
    {
    case kZVShowFormObject:
    {
        ZVObject *target;
        uint32_t part;
        // The error code goes in with the call, so on failure there is nothing to add here and the
        // statement simply stops.
        if (!ZVCommandEvalObject(ctxt, object, kHideExecObject, target, part))
            return;
        // The routine borrows the effect. The statement keeps owning it until its destructor, so
        // the same parsed line can run again.
        if (effect != nullptr)
            ZVInterfaceExecHideObjectWithEffect(ctxt, target, part, effect);
        else
            ZVInterfaceExecHideObject(ctxt, target, part);
        return;
    }
    case kZVShowFormGroups:
        ZVInterfaceExecHideGroups(ctxt);
        return;
    case kZVShowFormMenubar:
        ZVInterfaceExecHideMenuBar(ctxt);
        return;
    case kZVShowFormMessage:
        ZVIdeExecHideMessageBox(ctxt);
        return;
    case kZVShowFormTaskbar:
        ZVInterfaceExecHideTaskBar(ctxt);
        return;
    default:
        return; // the forms kept for old scripts do nothing
    }
}

// ---- show ---------------------------------------------------------------------------------------

ZVShowStatement::~ZVShowStatement()
{
    delete object;
    delete at;
    delete effect;
}

// Reads like hide, with three additions: "all" or "marked" cards, a count of cards, and an "at"
// point. The member at serves two purposes, holding the point for an object and the count for the
// cards form, so it must be read together with form.
ZVParseStatus ZVShowStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVScriptPoint before;
    ZVScriptPointSave(sp, before);
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kShowBadTarget);
    ZVScriptPointBackup(sp);
    const ZVKeywordEntry *row;
    if (ZVCommandNextWord(sp, kZVKeywordTableShow, row))
    {
        int32_t id = row->token_id;
        if (id == kZVShowFormAll || id == kZVShowFormMarked)
        {
            form = uint32_t(id);
            // "all" and "marked" are complete only with "cards" or "cds" after them. Without
            // either word the line fails, although form has already been set.
            if (!ZVCommandSkipWord(sp, "cards") && !ZVCommandSkipWord(sp, "cds"))
                return ZVCommandFail(sp, kShowBadTarget);
            return kZVParseStatusNormal;
        }
        if (id == kZVShowFormCards || id == kZVShowFormBackground)
        {
            if (ParseCardPart(sp, before, id == kZVShowFormCards, form, card))
                return kZVParseStatusNormal;
        }
        else if (id == kZVShowFormWindow)
            ZVScriptPointRestore(sp, before);
        else if (id == kZVShowFormGroups)
        {
            form = kZVShowFormGroups;
            return kZVParseStatusNormal;
        }
        else if (id == kZVShowFormPicture)
        {
            form = kZVShowFormPicture;
            ZVCommandSkipOf(sp);
        }
        else
        {
            form = uint32_t(id);
            SkipShowWords(sp);
            // The words of the form must be skipped first, since "at" can only be recognised once
            // the point has passed them. A missing "at" is fine; an "at" without an expression is
            // not.
            if (SkipPreposition(sp, kPrepositionAt) && !ZVCommandParseExpression(sp, at))
                return ZVCommandFail(sp, kShowBadPoint);
            return kZVParseStatusNormal;
        }
    }
    // A count of cards ("show 3 cards") is no object reference: read it as a factor.
    if (!ZVCommandTryChunk(sp, false, object))
    {
        // The factor is read into a local so that a failed read can be deleted here. Once it is
        // stored in at, the destructor takes care of it, even if the word check below fails.
        ZVExpression *count = nullptr;
        if (!ZVCommandParseFactor(sp, count))
        {
            delete count;
            return ZVCommandFail(sp, kShowBadTarget);
        }
        // For "show 3 cards" the factor 3 ends up in at and form becomes kZVShowFormCards. Since
        // exec and compile prefer object over at, this works as long as object is null for a count
        // read this way.
        at = count;
        form = kZVShowFormCards;
        if (!ZVCommandSkipWord(sp, "cards") && !ZVCommandSkipWord(sp, "card"))
            return ZVCommandFail(sp, kShowBadTarget);
        return ParseEffect(sp, effect) ? kZVParseStatusNormal : ZVCommandFail(sp, kShowBadEffect);
    }
    // A reference may be followed by a point or by "card" or "cards", not both. In "show n cards"
    // a name such as n can be read as a reference, and the word after it then turns that reference
    // into the count, which stays in object.
    if (SkipPreposition(sp, kPrepositionAt))
    {
        if (!ZVCommandParseExpression(sp, at))
            return ZVCommandFail(sp, kShowBadPoint);
    }
    else if (ZVCommandSkipWord(sp, "card") || ZVCommandSkipWord(sp, "cards"))
        form = kZVShowFormCards;
    if (!ParseEffect(sp, effect))
        return ZVCommandFail(sp, kShowBadEffect);
    return kZVParseStatusNormal;
}

// Dispatches on form. The object and cards forms evaluate their expressions and call no routine if
// that fails; the rest need only the context.
void ZVShowStatement::exec(ZVExecContext &ctxt)
{
    switch (form)
    {
    case kZVShowFormAll:
        ZVInterfaceExecShowAllCards(ctxt);
        return;
    case kZVShowFormObject:
    {
        ZVObject *target;
        uint32_t part;
        if (!ZVCommandEvalObject(ctxt, object, kShowExecObject, target, part))
            return;
        // Storage for an evaluated point. The pointer starts at it, and nullptr is given as the
        // default for a show without "at", so that the routine can tell no point from a point at
        // 0,0.
        ZVPoint point;
        ZVPoint *where = &point;
        if (!ZVExecContextEvalOptionalExprKind14OrDefault(ctxt, at, nullptr, kShowExecPoint, where))
            return;
        if (effect != nullptr)
            ZVInterfaceExecShowObjectWithEffect(ctxt, target, part, where, effect);
        else
            ZVInterfaceExecShowObject(ctxt, target, part, where);
        return;
    }
    case kZVShowFormCards:
    {
        // The count is the factor read for it, or the reference read before "cards".
        ZVExpression *count = object != nullptr ? static_cast<ZVExpression *>(object) : at;
        uint32_t number = 0;
        // With neither a reference nor a factor there is nothing to evaluate, so this throws the
        // count error instead of passing null on as an optional expression, which would yield the
        // default of 0.
        if (count == nullptr)
        {
            ZVExecContextLegacyThrow(ctxt, kShowExecCount);
            return;
        }
        // The hint belongs to the shared context, so it is changed for this one evaluation and put
        // back before the result is tested. That way a count that fails to evaluate does not leave
        // it changed for later statements.
        uint8_t hint = ctxt.numeric_hint;
        ctxt.numeric_hint = 1;
        bool evaluated = ZVExecContextEvalOptionalExprKind8OrDefault(ctxt, count, 0, kShowExecCount, number);
        ctxt.numeric_hint = hint;
        if (evaluated)
            ZVInterfaceExecShowCards(ctxt, number);
        return;
    }
    case kZVShowFormGroups:
        ZVInterfaceExecShowGroups(ctxt);
        return;
    case kZVShowFormMarked:
        ZVInterfaceExecShowMarkedCards(ctxt);
        return;
    case kZVShowFormMenubar:
        ZVInterfaceExecShowMenuBar(ctxt);
        return;
    case kZVShowFormMessage:
        ZVIdeExecShowMessageBox(ctxt);
        return;
    case kZVShowFormTaskbar:
        ZVInterfaceExecShowTaskBar(ctxt);
        return;
    // Forms that parse accepts but that have no case here, such as the picture and pattern forms,
    // end without an error.
    default:
        return;
    }
}

// ---- lock and unlock ----------------------------------------------------------------------------

// The word of the lock table after lock or unlock ("error dialogs" as one kind); false after
// recording the code for no word or a word that is no kind.
static bool ParseLockKind(ZVScriptPoint &sp, uint16_t no_kind, uint16_t bad_kind, uint32_t &r_kind)
{
    ZVCharClass type;
    // Checking for the end first keeps two errors apart: no word at all gives no_kind, and a word
    // outside the lock table gives bad_kind.
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
    {
        ZVCommandFail(sp, no_kind);
        return false;
    }
    ZVScriptPointBackup(sp);
    const ZVKeywordEntry *row;
    if (!ZVCommandNextWord(sp, kZVKeywordTableLock, row))
    {
        ZVCommandFail(sp, bad_kind);
        return false;
    }
    // The row id becomes the kind as it is. The same number selects the case in exec and indexes
    // the method tables used by compile, so all of these have to agree.
    r_kind = uint32_t(row->token_id);
    // The kind is stored before this second read because the read reuses row. Any further word of
    // the lock table is swallowed after "error", and the kind stays kZVLockErrors.
    if (r_kind == kZVLockErrors)
        ZVCommandNextWord(sp, kZVKeywordTableLock, row); // "error dialogs"
    return true;
}

ZVLockStatement::~ZVLockStatement() { delete rectangle; }

// Reads the kind and, for the screen alone, the longer form "for visual effect" with an optional
// rectangle.
ZVParseStatus ZVLockStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // ParseLockKind has already recorded the code, so this returns the error status directly;
    // calling ZVCommandFail here would report the same line twice.
    if (!ParseLockKind(sp, kLockNoKind, kLockBadKind, kind))
        return kZVParseStatusError;
    // The test of kind comes first, so "for" is consumed only after "screen". Once it has been
    // consumed, both "visual" and "effect" are required.
    if (kind == kZVLockScreen && ZVCommandSkipWord(sp, "for"))
    {
        if (!ZVCommandSkipWord(sp, "visual") || !ZVCommandSkipWord(sp, "effect"))
            return ZVCommandFail(sp, kLockBadKind);
        if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassIn, 6))
        {
            if (!ZVCommandSkipWord(sp, "rect") && !ZVCommandSkipWord(sp, "rectangle"))
                return ZVCommandFail(sp, kLockNoRect);
            if (!ZVCommandParseExpression(sp, rectangle))
                return ZVCommandFail(sp, kLockBadRectangle);
        }
        // The kind changes only when the whole clause has parsed. "lock screen for visual effect"
        // without a rectangle ends up here too, with rectangle unset, and exec then evaluates it
        // with a null default.
        kind = kZVLockScreenForEffect;
    }
    return kZVParseStatusNormal;
}

void ZVLockStatement::exec(ZVExecContext &ctxt)
{
    switch (kind)
    {
    case kZVLockColormap:
        ZVLegacyExecLockColormap(ctxt);
        return;
    case kZVLockCursor:
        ZVInterfaceExecLockCursor(ctxt);
        return;
    case kZVLockErrors:
        ZVEngineExecLockErrors(ctxt);
        return;
    case kZVLockMenus:
        ZVInterfaceExecLockMenus(ctxt);
        return;
    case kZVLockMessages:
        ZVEngineExecLockMessages(ctxt);
        return;
    case kZVLockMoves:
        ZVInterfaceExecLockMoves(ctxt);
        return;
    case kZVLockRecent:
        ZVInterfaceExecLockRecent(ctxt);
        return;
    case kZVLockScreen:
        ZVInterfaceExecLockScreen(ctxt);
        return;
    case kZVLockScreenForEffect:
    {
        // Works like the point of show: local storage for the value, and a pointer whose default
        // is null when the clause named no rectangle.
        ZVRectangle area;
        ZVRectangle *where = &area;
        if (ZVExecContextEvalOptionalExprKind16OrDefault(ctxt, rectangle, nullptr, kLockExecRectangle, where))
            ZVInterfaceExecLockScreenForEffect(ctxt, where);
        return;
    }
    default:
        return;
    }
}

ZVUnlockStatement::~ZVUnlockStatement() { delete effect; }

// Shares ParseLockKind with lock but passes its own two codes. An effect is looked for only after
// "screen"; for other kinds the words that follow stay unread.
ZVParseStatus ZVUnlockStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ParseLockKind(sp, kUnlockNoKind, kUnlockBadKind, kind))
        return kZVParseStatusError;
    if (kind == kZVLockScreen && !ParseEffect(sp, effect))
        return ZVCommandFail(sp, kUnlockBadEffect);
    return kZVParseStatusNormal;
}

// Mirrors the kinds of lock. Only the screen has two routines, and the presence of an effect
// decides between them.
void ZVUnlockStatement::exec(ZVExecContext &ctxt)
{
    switch (kind)
    {
    case kZVLockColormap:
        ZVLegacyExecUnlockColormap(ctxt);
        return;
    case kZVLockCursor:
        ZVInterfaceExecUnlockCursor(ctxt);
        return;
    case kZVLockErrors:
        ZVEngineExecUnlockErrors(ctxt);
        return;
    case kZVLockMenus:
        ZVInterfaceExecUnlockMenus(ctxt);
        return;
    case kZVLockMessages:
        ZVEngineExecUnlockMessages(ctxt);
        return;
    case kZVLockMoves:
        ZVInterfaceExecUnlockMoves(ctxt);
        return;
    case kZVLockRecent:
        ZVInterfaceExecUnlockRecent(ctxt);
        return;
    case kZVLockScreen:
        if (effect != nullptr)
            ZVInterfaceExecUnlockScreenWithEffect(ctxt, effect);
        else
            ZVInterfaceExecUnlockScreen(ctxt);
        return;
    default:
        return;
    }
}

// ---- push and pop -------------------------------------------------------------------------------

ZVPushStatement::~ZVPushStatement() { delete card; }

// Three readings are tried in order: "recent" with an optional "card", the word "card" alone, and
// a reference to a card. The first two leave card null, and recent tells exec which of them it
// was.
ZVParseStatus ZVPushStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (ZVCommandSkipWord(sp, "recent"))
    {
        ZVCommandSkipWord(sp, "card");
        recent = true;
        return kZVParseStatusNormal;
    }
    ZVScriptPoint before;
    ZVScriptPointSave(sp, before);
    // "push card" means the current card only if the line ends there. In "push card 3" AtEnd is
    // false, and the restore below goes back before "card" so that the reference is read in full.
    if (ZVCommandSkipWord(sp, "card") && AtEnd(sp))
        return kZVParseStatusNormal;
    ZVScriptPointRestore(sp, before);
    if (!ZVCommandParseChunk(sp, false, card))
        return ZVCommandFail(sp, kPushBadCard);
    return kZVParseStatusNormal;
}

void ZVPushStatement::exec(ZVExecContext &ctxt)
{
    // A null card is a valid form here, not a failed parse, so it must be handled before the
    // evaluation below.
    if (card == nullptr)
    {
        if (recent)
            ZVInterfaceExecPushRecentCard(ctxt);
        else
            ZVInterfaceExecPushCurrentCard(ctxt);
        return;
    }
    ZVObject *target;
    uint32_t part;
    if (!ZVCommandEvalObject(ctxt, card, kPushExecCard, target, part))
        return;
    // The parser accepts a reference to any object, so the type can only be checked now that the
    // target is known.
    if (target->gettype() != kZVObjectTypeCard)
    {
        ZVExecContextLegacyThrow(ctxt, kPushExecNotCard);
        return;
    }
    ZVInterfaceExecPushCard(ctxt, target);
}

ZVPopStatement::~ZVPopStatement() { delete destination; }

// Requires an object word, then reads an optional destination. Without a destination exec pops to
// the card; with one it stores the popped value there.
ZVParseStatus ZVPopStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    const ZVKeywordEntry *row;
    // The object word only has to lie between kZVChunkTypeStack and kZVChunkTypeField. Which one
    // it was is not recorded, so exec does the same for all of them. The range test relies on the
    // order of those ids.
    if (!ZVCommandNextWord(sp, kZVKeywordTableFactor, row) || row->token_class != kZVTokenClassChunk ||
        row->token_id < kZVChunkTypeStack || row->token_id > kZVChunkTypeField)
        return ZVCommandFail(sp, kPopNoObject);
    if (!ZVCommandNextWord(sp, kZVKeywordTableFactor, row))
        return kZVParseStatusNormal;
    // The word read belongs to the factor table but not to this statement. It is handed back, and
    // the pop counts as one without a destination.
    if (row->token_class != kZVTokenClassPreposition)
    {
        ZVScriptPointBackup(sp);
        return kZVParseStatusNormal;
    }
    // Translates the table's preposition ids into the put modes that ZVChunkStoreValue takes. The
    // two sets of numbers are separate, so the id must not be stored directly; any other
    // preposition fails the line.
    switch (row->token_id)
    {
    case kPrepositionAfter:
        preposition = kZVPutModeAfter;
        break;
    case kPrepositionBefore:
        preposition = kZVPutModeBefore;
        break;
    case kPrepositionInto:
        preposition = kZVPutModeInto;
        break;
    default:
        return ZVCommandFail(sp, kPopBadPreposition);
    }
    if (!ZVCommandParseChunk(sp, true, destination))
        return ZVCommandFail(sp, kPopBadDestination);
    return kZVParseStatusNormal;
}

void ZVPopStatement::exec(ZVExecContext &ctxt)
{
    if (destination == nullptr)
    {
        ZVInterfaceExecPopToLast(ctxt);
        return;
    }
    ZVValueRef value = nullptr;
    // The status is set to normal before the pop so that the error test after it sees only what
    // the pop did. A status left from earlier is kept in saved and put back unless the pop failed.
    ZVExecStatus saved = ctxt.status;
    ctxt.status = kZVExecStatusNormal;
    ZVInterfaceExecPop(ctxt, value);
    // Two cases end here without storing. After an error the new status stays, so that the caller
    // sees it; with no error but no value, the old status comes back and the statement quietly
    // does nothing.
    if (ZVExecContextHasError(ctxt) || value == nullptr)
    {
        ZVValueRelease(value);
        if (!ZVExecContextHasError(ctxt))
            ctxt.status = saved;
        return;
    }
    // This has to come before the store: restoring afterwards would wipe out a status set by a
    // failed store or by the throw below.
    ctxt.status = saved;
    if (!ZVChunkStoreValue(destination, ctxt, value, preposition, false))
        ZVExecContextLegacyThrow(ctxt, kPopExecStore);
    // The value from the pop is still owned here after the store, whether that worked or not, so
    // this single release covers both outcomes.
    ZVValueRelease(value);
}

// ---- save and compact ---------------------------------------------------------------------------

ZVSaveStatement::~ZVSaveStatement()
{
    delete stack;
    delete file;
}

// The stack reference is required. "as" is optional, and the file stays null without it, which is
// how exec and compile tell a plain save from a save under a given path.
ZVParseStatus ZVSaveStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandParseChunk(sp, false, stack))
        return ZVCommandFail(sp, kSaveBadStack);
    if (SkipPreposition(sp, kPrepositionAs) && !ZVCommandParseExpression(sp, file))
        return ZVCommandFail(sp, kSaveBadFile);
    return kZVParseStatusNormal;
}

void ZVSaveStatement::exec(ZVExecContext &ctxt)
{
    ZVObject *target;
    uint32_t part;
    if (!ZVCommandEvalObject(ctxt, stack, kSaveExecStack, target, part))
        return;
    // The reference may name any object. This test is what makes the casts to ZVStack below valid.
    if (target->gettype() != kZVObjectTypeStack)
    {
        ZVExecContextLegacyThrow(ctxt, kSaveExecNotStack);
        return;
    }
    if (file == nullptr)
    {
        ZVInterfaceExecSaveStack(ctxt, static_cast<ZVStack *>(target));
        return;
    }
    // Declared without a value, so it may be used only after the evaluation succeeds. From then on
    // this method owns it and releases it after the save.
    ZVStringRef path;
    if (!ZVExecContextEvalExpr(ctxt, file, kSaveExecFile, path))
        return;
    ZVInterfaceExecSaveStackAs(ctxt, static_cast<ZVStack *>(target), path);
    ZVValueRelease(path);
}

ZVCompactStatement::~ZVCompactStatement() { delete stack; }

ZVParseStatus ZVCompactStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandParseChunk(sp, false, stack))
        return ZVCommandFail(sp, kCompactBadStack);
    return kZVParseStatusNormal;
}

void ZVCompactStatement::exec(ZVExecContext &ctxt)
{
    ZVObject *target;
    uint32_t part;
    if (!ZVCommandEvalObject(ctxt, stack, kCompactExecStack, target, part))
        return;
    // As in save, the type must be checked before the cast, because the parser lets any object
    // reference through.
    if (target->gettype() != kZVObjectTypeStack)
    {
        ZVExecContextLegacyThrow(ctxt, kCompactExecNotStack);
        return;
    }
    ZVLegacyExecCompactStack(ctxt, static_cast<ZVStack *>(target));
}

// ---- window modes -------------------------------------------------------------------------------

ZVStackModeStatement::~ZVStackModeStatement()
{
    delete target;
    delete parent;
    delete position;
    delete alignment;
}

// Reads the clauses in a fixed order: the target, "at" with a position, "in" with a parent,
// "aligned" with an alignment. Only the target is required. Every failure uses the same code,
// whichever clause it was in.
ZVParseStatus ZVStackModeStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandParseChunk(sp, false, target))
        return ZVCommandFail(sp, kStackModeBad);
    if (SkipPreposition(sp, kPrepositionAt) && !ZVCommandParseExpression(sp, position))
        return ZVCommandFail(sp, kStackModeBad);
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassIn, 6))
    {
        if (ZVCommandSkipWord(sp, "this") || ZVCommandSkipWord(sp, "current"))
        {
            // The stack word after "this" or "current" is optional, so the result is ignored. In
            // this form parent stays null and this_stack alone names the parent for the routine.
            IsStackWord(sp);
            this_stack = true;
            return kZVParseStatusNormal;
        }
        // Without "this" or "current" a stack word is required, then an optional "of" and a second
        // stack word. In "in window of stack X" the three calls take "window", "of" and "stack",
        // and X is left as the parent expression.
        if (!IsStackWord(sp))
            return ZVCommandFail(sp, kStackModeBad);
        ZVCommandSkipOf(sp);
        IsStackWord(sp);
        if (!ZVCommandParseExpression(sp, parent))
            return ZVCommandFail(sp, kStackModeBad);
    }
    if (SkipPreposition(sp, kPrepositionAligned))
    {
        ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, kToTo);
        if (!ZVCommandParseExpression(sp, alignment))
            return ZVCommandFail(sp, kStackModeBad);
    }
    return kZVParseStatusNormal;
}

namespace
{

// Builds a temporary string for each comparison and releases it before returning. If it cannot be
// created the answer is false, which the callers treat as no match.
bool TextIs(ZVStringRef text, const char *word)
{
    ZVStringRef other;
    if (!ZVStringCreateWithCString(word, other))
        return false;
    bool same = ZVStringIsEqualTo(text, other, kZVStringOptionCompareFolded);
    ZVValueRelease(other);
    return same;
}

} // namespace

// Gives the number of a drawer's edge. Text that is none of the four words gives 0, the same value
// exec uses when no position was written.
int32_t ZVWindowPositionFromText(ZVStringRef text)
{
    static const struct { const char *word; int32_t value; } kPositions[] = {
        {"right", 5}, {"left", 6}, {"top", 7}, {"bottom", 8}};
    for (const auto &row : kPositions)
        if (TextIs(text, row.word))
            return row.value;
    return 0;
}

// The words are those of the position table but the numbers are not: "top" is 7 as a position and
// 6 as an alignment, "bottom" 8 and 10. Only "right" is 5 in both, so the two results must not be
// swapped.
int32_t ZVWindowAlignmentFromText(ZVStringRef text)
{
    static const struct { const char *word; int32_t value; } kAlignments[] = {
        {"right", 5}, {"bottom", 10}, {"top", 6}, {"left", 1}};
    for (const auto &row : kAlignments)
        if (TextIs(text, row.word))
            return row.value;
    return 3; // "center" and anything else
}

// First decides what the target is: an open stack, a button or a name. Then it calls the routine
// for the mode, in its stack or its name variant. After the button case each mode leaves through
// break, so that name is released at the end.
void ZVStackModeStatement::exec(ZVExecContext &ctxt)
{
    ZVExecContextClearResult(ctxt);

    // The target as an object, quietly: a name of a stack that is not open is no error.
    ZVObject *object = nullptr;
    uint32_t part = 0;
    // The first evaluation is only a trial. The raised suppression count and the restored status
    // keep a failure from showing, and the count goes up and down by one so that an enclosing
    // suppression still holds.
    ZVExecStatus saved = ctxt.status;
    ZVErrorSuppressionCount++;
    bool found = ZVCommandEvalObjectWithPart(target, ctxt, object, part, true) && object != nullptr;
    ZVErrorSuppressionCount--;
    ctxt.status = saved;
    // The type is 0 when nothing was found, so object is not dereferenced.
    ZVObjectType type = found ? object->gettype() : 0;
    ZVStack *stack = nullptr;
    ZVNameRef name = nullptr;
    if (found && type == kZVObjectTypeStack)
        stack = static_cast<ZVStack *>(object);
    else if (!found || type != kZVObjectTypeButton)
    {
        // Reached for no object and for an object that is neither a stack nor a button. The same
        // target expression is evaluated a second time, now as a name. For a palette of a stack
        // that is not open, stack stays null and the name goes to the ByName routine.
        if (!ZVExecContextEvalExprKind4(ctxt, target, kStackModeExecBad, name))
            return;
        // Drops an object of another type, so that from here on a non-null object is either the
        // stack or a button.
        object = nullptr;
    }

    ZVPoint point;
    ZVPoint *where = &point;
    if (object != nullptr && type == kZVObjectTypeButton)
    {
        // A button can only be popped up; the other modes need a window to open and throw.
        if (mode != kZVWindowModePopup)
        {
            ZVExecContextLegacyThrow(ctxt, kStackModeExecButton);
            return;
        }
        if (ZVExecContextEvalOptionalExprKind14OrDefault(ctxt, position, nullptr, kStackModeExecBad, where))
            ZVInterfaceExecPopupButton(ctxt, object, where);
        // Returning here skips the release at the end, which is fine because name is evaluated
        // only for targets that are not buttons and is still null.
        return;
    }

    switch (mode)
    {
    case kZVWindowModeTopLevel:
    case kZVWindowModeModeless:
    case kZVWindowModePalette:
    case kZVWindowModeModal:
        // Exactly one of stack and name was set above, so testing stack is enough to choose the
        // routine. The four modes share these routines and are told apart by the mode argument.
        if (stack != nullptr)
            ZVInterfaceExecOpenStack(ctxt, stack, int32_t(mode));
        else
            ZVInterfaceExecOpenStackByName(ctxt, name, int32_t(mode));
        break;
    case kZVWindowModeSheet:
    case kZVWindowModeDrawer:
    {
        ZVNameRef parent_name = nullptr;
        // Leaves by break rather than return, because name may already be held and is released
        // after the switch.
        if (!ZVExecContextEvalOptionalExprKind4(ctxt, parent, kStackModeExecBad, parent_name))
            break;
        // Sheets use only the parent. Position and alignment are evaluated for drawers alone,
        // after this branch has ended.
        if (mode == kZVWindowModeSheet)
        {
            if (stack != nullptr)
                ZVInterfaceExecSheetStack(ctxt, stack, parent_name, this_stack);
            else
                ZVInterfaceExecSheetStackByName(ctxt, name, parent_name, this_stack);
            ZVValueRelease(parent_name);
            break;
        }
        // The values for a drawer without a position: edge 0, and alignment 3, the number
        // ZVWindowAlignmentFromText gives for "center".
        int32_t edge = 0, align = 3;
        // Both start as null because the second evaluation is skipped when the first fails, and
        // the releases at the end run in either case.
        ZVStringRef edge_text = nullptr, align_text = nullptr;
        bool evaluated = ZVExecContextEvalOptionalExpr(ctxt, position, kStackModeExecBad, edge_text) &&
                         ZVExecContextEvalOptionalExpr(ctxt, alignment, kStackModeExecBad, align_text);
        if (evaluated && edge_text != nullptr)
        {
            // "left,bottom": without an alignment of its own the position carries both.
            uint32_t comma;
            // An alignment clause of its own takes precedence: the position is then not split and
            // goes to the edge table whole.
            if (align_text == nullptr && ZVStringFirstIndexOfChar(edge_text, ',', 0, kZVStringOptionCompareExact, comma))
            {
                ZVStringRef first = nullptr, rest = nullptr;
                uint32_t length = ZVStringGetLength(edge_text);
                // For "left,bottom" the comma is at 4 and the length is 11, so first takes 4
                // characters from 0, "left", and rest takes 11 - 4 - 1 = 6 characters from 5,
                // "bottom". The edge becomes 6 and the alignment 10.
                evaluated = ZVStringCopySubstring(edge_text, 0, comma, first) &&
                            ZVStringCopySubstring(edge_text, comma + 1, length - comma - 1, rest);
                // The old text may go only after both parts have been copied from it. The parts
                // then take over the two variables, so the releases at the end of the case free
                // them and not the original.
                ZVValueRelease(edge_text);
                edge_text = first;
                align_text = rest;
            }
            // Tested again because the copying above may have failed; in that case the drawer is
            // not opened.
            if (evaluated)
            {
                edge = ZVWindowPositionFromText(edge_text);
                align = align_text != nullptr ? ZVWindowAlignmentFromText(align_text) : 3;
            }
        }
        if (evaluated)
        {
            if (stack != nullptr)
                ZVInterfaceExecDrawerStack(ctxt, stack, parent_name, this_stack, edge, align);
            else
                ZVInterfaceExecDrawerStackByName(ctxt, name, parent_name, this_stack, edge, align);
        }
        // Runs after success and after failure alike, since the case has one way out once the
        // parent name has been evaluated.
        ZVValueRelease(edge_text);
        ZVValueRelease(align_text);
        ZVValueRelease(parent_name);
        break;
    }
    case kZVWindowModePulldown:
    case kZVWindowModePopup:
    case kZVWindowModeOption:
        // The three menu-like modes need a point instead of a parent. It is optional, with null as
        // the default, and a position that does not evaluate opens nothing.
        if (!ZVExecContextEvalOptionalExprKind14OrDefault(ctxt, position, nullptr, kStackModeExecBad, where))
            break;
        if (stack != nullptr)
            ZVInterfaceExecPopupStack(ctxt, stack, where, int32_t(mode));
        else
            ZVInterfaceExecPopupStackByName(ctxt, name, where, int32_t(mode));
        break;
    default:
        // An unexpected mode is reported on stderr only. No script error is thrown, and the
        // release below still runs.
        fputs("Subwindow: ERROR bad mode\n", stderr);
        break;
    }
    // The one release of the name for all modes, which is why the cases above must not return. It
    // is null when the target was an open stack.
    ZVValueRelease(name);
}

// ---- The syntax trace ----------------------------------------------------------------------------

namespace
{

// The effect clause of hide, show and unlock is a visual statement, traced as its effect operand.
void CompileEffect(ZVSyntaxTrace &trace, ZVStatement *effect)
{
    // The cast holds because ParseEffect, the source of these effects, creates them from the
    // visual command's token. The effect must not be null, so callers test it first.
    static_cast<ZVVisualStatement *>(effect)->compileeffect(trace);
}

// The routines of lock and unlock by kind (1 colormap ... 9 the screen for an effect).
const char *const kLockMethods[] = {
    nullptr, "Legacy.LockColormap", "Interface.LockCursor", "Engine.LockErrors", "Interface.LockMenus",
    "Engine.LockMessages", "Interface.LockMoves", "Interface.LockRecent", "Interface.LockScreen",
    "Interface.LockScreenForEffect",
};
// Indexed by kind like the lock table, with an unused entry 0 because the kinds start at 1. It
// ends at the screen, 8, and has no entry for kind 9, so an index must be checked against
// kZVLockScreen first.
const char *const kUnlockMethods[] = {
    nullptr, "Legacy.UnlockColormap", "Interface.UnlockCursor", "Engine.UnlockErrors", "Interface.UnlockMenus",
    "Engine.UnlockMessages", "Interface.UnlockMoves", "Interface.UnlockRecent", "Interface.UnlockScreen",
};

} // namespace

// Names the routine that exec would call for the same form, so a change to one switch needs the
// same change in the other.
void ZVHideStatement::compile(ZVSyntaxTrace &trace)
{
    switch (form)
    {
    case kZVShowFormObject:
        if (effect == nullptr)
        {
            ZVStatementCompileWith(trace, *this, "Interface.HideObject", {object});
            return;
        }
        // The effect is not an ordinary operand expression, so this form is traced step by step:
        // begin, the object, the effect, end.
        ZVStatementCompileBegin(trace, *this);
        ZVCompileOperands(trace, {object});
        CompileEffect(trace, effect);
        // The 2 counts the operands traced since the begin, the object and the effect. It has to
        // change with them.
        ZVStatementCompileEnd(trace, "Interface.HideObjectWithEffect", 2);
        return;
    case kZVShowFormGroups:
        ZVStatementCompileWith(trace, *this, "Interface.HideGroups", {});
        return;
    case kZVShowFormMenubar:
        ZVStatementCompileWith(trace, *this, "Interface.HideMenuBar", {});
        return;
    case kZVShowFormMessage:
        ZVStatementCompileWith(trace, *this, "Ide.HideMessageBox", {});
        return;
    case kZVShowFormTaskbar:
        ZVStatementCompileWith(trace, *this, "Interface.HideTaskBar", {});
        return;
    default:
        // Forms that exec ignores have no routine to name and are left to the base class.
        ZVStatement::compile(trace);
        return;
    }
}

void ZVShowStatement::compile(ZVSyntaxTrace &trace)
{
    switch (form)
    {
    case kZVShowFormAll:
        ZVStatementCompileWith(trace, *this, "Interface.ShowAllCards", {});
        return;
    case kZVShowFormObject:
        if (effect == nullptr)
        {
            ZVStatementCompileWith(trace, *this, "Interface.ShowObject", {object, at});
            return;
        }
        ZVStatementCompileBegin(trace, *this);
        // The point is listed even when no "at" was written, so the count below stays 3: object,
        // point and effect.
        ZVCompileOperands(trace, {object, at});
        CompileEffect(trace, effect);
        ZVStatementCompileEnd(trace, "Interface.ShowObjectWithEffect", 3);
        return;
    case kZVShowFormCards:
        // The count is the factor read for it, or the reference read before "cards".
        ZVStatementCompileWith(trace, *this, "Interface.ShowCards",
                               {object != nullptr ? ZVCompileContainer(object) : ZVCompileOperand(at)});
        return;
    case kZVShowFormGroups:
        ZVStatementCompileWith(trace, *this, "Interface.ShowGroups", {});
        return;
    case kZVShowFormMarked:
        ZVStatementCompileWith(trace, *this, "Interface.ShowMarkedCards", {});
        return;
    case kZVShowFormMenubar:
        ZVStatementCompileWith(trace, *this, "Interface.ShowMenuBar", {});
        return;
    case kZVShowFormMessage:
        ZVStatementCompileWith(trace, *this, "Ide.ShowMessageBox", {});
        return;
    case kZVShowFormTaskbar:
        ZVStatementCompileWith(trace, *this, "Interface.ShowTaskBar", {});
        return;
    default:
        ZVStatement::compile(trace);
        return;
    }
}

void ZVLockStatement::compile(ZVSyntaxTrace &trace)
{
    // Tested apart from the range below because it is the only kind of lock with an operand, the
    // rectangle, which may be null.
    if (kind == kZVLockScreenForEffect)
        ZVStatementCompileWith(trace, *this, kLockMethods[kind], {rectangle});
    else if (kind >= kZVLockColormap && kind <= kZVLockScreen)
        ZVStatementCompileWith(trace, *this, kLockMethods[kind], {});
    else
        ZVStatement::compile(trace);
}

void ZVUnlockStatement::compile(ZVSyntaxTrace &trace)
{
    // Handled before the table because the table's entry for the screen names the routine without
    // an effect.
    if (kind == kZVLockScreen && effect != nullptr)
    {
        ZVStatementCompileBegin(trace, *this);
        CompileEffect(trace, effect);
        ZVStatementCompileEnd(trace, "Interface.UnlockScreenWithEffect", 1);
    }
    else if (kind >= kZVLockColormap && kind <= kZVLockScreen)
        ZVStatementCompileWith(trace, *this, kUnlockMethods[kind], {});
    else
        ZVStatement::compile(trace);
}

void ZVPushStatement::compile(ZVSyntaxTrace &trace)
{
    if (card != nullptr)
        ZVStatementCompileWith(trace, *this, "Interface.PushCard", {card});
    else
        ZVStatementCompileWith(trace, *this, recent ? "Interface.PushRecentCard" : "Interface.PushCurrentCard", {});
}

// With a destination the put mode is traced as a number ahead of the container, so the trace shows
// whether the value goes into, before or after it.
void ZVPopStatement::compile(ZVSyntaxTrace &trace)
{
    if (destination == nullptr)
        ZVStatementCompileWith(trace, *this, "Interface.PopToLast", {});
    else
        ZVStatementCompileWith(trace, *this, "Interface.Pop", {ZVCompileUnsigned(preposition), destination});
}

void ZVSaveStatement::compile(ZVSyntaxTrace &trace)
{
    if (file == nullptr)
        ZVStatementCompileWith(trace, *this, "Interface.SaveStack", {stack});
    else
        ZVStatementCompileWith(trace, *this, "Interface.SaveStackAs", {stack, file});
}

void ZVCompactStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Legacy.CompactStack", {stack});
}

// A stack or its name is known only at run time: both routines of the mode are named.
void ZVStackModeStatement::compile(ZVSyntaxTrace &trace)
{
    // Values fixed when the line was parsed, turned into operands here so that the cases below can
    // list them beside the expressions.
    ZVCompileOperand mode_value = ZVCompileUnsigned(mode), here = ZVCompileBoolean(this_stack);
    switch (mode)
    {
    case kZVWindowModeTopLevel:
    case kZVWindowModeModeless:
    case kZVWindowModePalette:
    case kZVWindowModeModal:
        ZVStatementCompileWithMethods(trace, *this, {"Interface.OpenStack", "Interface.OpenStackByName"},
                                      {target, mode_value});
        return;
    case kZVWindowModeSheet:
        ZVStatementCompileWithMethods(trace, *this, {"Interface.SheetStack", "Interface.SheetStackByName"},
                                      {target, parent, here});
        return;
    // The position and alignment are traced as written. Their edge and alignment numbers, and the
    // splitting of "left,bottom", exist only in exec.
    case kZVWindowModeDrawer:
        ZVStatementCompileWithMethods(trace, *this, {"Interface.DrawerStack", "Interface.DrawerStackByName"},
                                      {target, parent, here, position, alignment});
        return;
    case kZVWindowModePulldown:
    case kZVWindowModePopup:
    case kZVWindowModeOption:
        // Only the popup mode accepts a button as target, so only it names a third routine. The
        // list type is spelled out because a bare braced list cannot be an operand of the
        // conditional operator.
        ZVStatementCompileWithMethods(trace, *this,
                                      mode == kZVWindowModePopup
                                          ? std::initializer_list<const char *>{"Interface.PopupStack",
                                                                                "Interface.PopupStackByName",
                                                                                "Interface.PopupButton"}
                                          : std::initializer_list<const char *>{"Interface.PopupStack",
                                                                                "Interface.PopupStackByName"},
                                      {target, position, mode_value});
        return;
    default:
        ZVStatement::compile(trace);
        return;
    }
}
