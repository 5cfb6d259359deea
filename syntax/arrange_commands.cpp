// The object state and arrangement commands. A command given several objects resolves all of
// them before it calls anything, and then acts on each; when any of them fails nothing is done,
// so that a script never sees a command act on the first object only or on part of its list.

#include "syntax/arrange_commands.h"

#include <new>

#include "foundation/foundation.h"
#include "objects/object.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/object_services.h"
#include "script/scanner.h"
#include "modules/engine_exec.h"
#include "modules/interface_button_lines.h"
#include "modules/interface_buttons.h"
#include "modules/interface_objects.h"
#include "modules/interface_restructure.h"
#include "modules/interface_stacks.h"
#include "modules/pasteboard.h"
#include "syntax/core_statements.h"
#include "syntax/statement_frame.h"

namespace
{

// Codes for lines that do not parse, handed to ZVCommandFail. The run-time codes below are a
// separate set that goes to the execution context.
enum : uint16_t
{
    kEnableBadObjects = 79,
    kGrabBadObjects = 162,
    kPlaceBadGroup = 272,
    kPlaceBadCard = 273,
    kRemoveBadObject = 315,
    kRemoveNoFrom = 316,
    kRemoveNotBackOrFront = 317,
    kSelectNothing = 364,
    kSelectBadObjects = 366,
    kRelayerBadObject = 519,
    kRelayerNotFrontOrBack = 520,
    kRelayerBadTarget = 521,
};

// Run-time codes. They are thrown here directly or handed to ZVCommandEvalObject, which adds the
// one given when a reference names no object.
enum : int32_t
{
    kExecNoMemory = 1,
    kSelectExecNotFieldOrButton = 65,
    kEnableExecObject = 145,
    kGrabExecObject = 232,
    kPlaceExecGroup = 387,
    kPlaceExecCard = 388,
    kPlaceExecNotGroup = 389,
    kPlaceExecNotCard = 390,
    kRemoveExecObject = 483,
    kRemoveExecNotGroup = 484,
    kRemoveExecNotCard = 485,
    kSelectExecObject = 524,
    kUngroupExecObject = 606,
    kUngroupExecNotGroup = 607,
    kRelayerExecTarget = 768,
    kRelayerExecObject = 769,
    kRelayerExecLayer = 773,
};

// Numbers that must agree with the keyword tables. The first three are compared with the token a
// statement is built from; the others are looked up in the factor table, where a number counts
// only together with its token class.
enum : int32_t
{
    kTokenDisable = 27,
    kTokenHilite = 50,
    kTokenUnhilite = 126,
    kFactorLayer = 452,
    kFactorScript = 316,
    kFactorText = 565,
    kFactorOwner = 155,
    kFromFrom = 5,
    kToTo = 11,
};

// The callers ignore the answer, since "the" is optional wherever it is tried.
bool SkipThe(ZVScriptPoint &sp) { return ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassThe, 0); }

bool SkipProperty(ZVScriptPoint &sp, int32_t id)
{
    return ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassProperty, id);
}

// The next token is a preposition word of the factor table (consumed), with its number.
bool NextPreposition(ZVScriptPoint &sp, uint32_t &r_id)
{
    const ZVKeywordEntry *row;
    if (!ZVCommandNextWord(sp, kZVKeywordTableFactor, row))
        return false;
    if (row->token_class != kZVTokenClassPreposition)
    {
        // A word of another class belongs to whatever follows, so it is put back for the next
        // parse step to read.
        ZVScriptPointBackup(sp);
        return false;
    }
    // Select keeps this table number as it stands and compares it with kZVSelectAt, so the two
    // numberings have to agree.
    r_id = uint32_t(row->token_id);
    return true;
}

// A list of objects joined by "and"; false (nothing kept) when it fails or is empty.
bool ParseObjects(ZVScriptPoint &sp, bool destination, ZVChunk *&r_objects)
{
    if (ZVStatementParseChunkList(sp, r_objects, destination) == kZVParseStatusNormal && r_objects != nullptr)
        return true;
    // The reference is the statement's own field, and a failed parse may have left part of a list
    // in it. Setting it to null after the delete keeps the destructor from deleting the same
    // chunks again.
    ZVChunkListDelete(r_objects);
    r_objects = nullptr;
    return false;
}

uint32_t CountOf(ZVChunk *first)
{
    uint32_t count = 0;
    for (ZVChunk *chunk = first; chunk != nullptr; chunk = ZVChunkGetNext(chunk))
        count++;
    return count;
}

// The objects of every reference of the list, in order; false with the code added when any one
// names none (nothing is kept then).
bool EvalObjects(ZVExecContext &ctxt, ZVChunk *list, int32_t code, ZVObjectPart *&r_pairs, uint32_t &r_count)
{
    r_count = CountOf(list);
    // On success the caller owns the array and must release it with delete[]. An empty list still
    // gets one entry, so the pointer is valid whatever the count.
    r_pairs = new (std::nothrow) ZVObjectPart[r_count > 0 ? r_count : 1];
    if (r_pairs == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kExecNoMemory);
        return false;
    }
    uint32_t made = 0;
    // The index moves in step with the chunk, so entry 0 belongs to the first reference, entry 1
    // to the second and so on.
    for (ZVChunk *chunk = list; chunk != nullptr; chunk = ZVChunkGetNext(chunk), made++)
        if (!ZVCommandEvalObject(ctxt, chunk, code, r_pairs[made].object, r_pairs[made].part_id))
        {
            // The first reference that fails ends the walk. The error has been added by then, and
            // the caller gets null and has nothing to free.
            delete[] r_pairs;
            r_pairs = nullptr;
            return false;
        }
    return true;
}

// A null object is of no type, so callers need no null test of their own.
bool IsType(ZVScriptObject *object, ZVObjectType type) { return object != nullptr && object->gettype() == type; }

} // namespace

// ---- enable, disable, hilite, unhilite ------------------------------------------------------------

ZVEnableStatement::ZVEnableStatement(int32_t token)
    : property(token == kTokenHilite || token == kTokenUnhilite ? kZVPropertyHilite : kZVPropertyDisabled),
      set(token == kTokenDisable || token == kTokenHilite)
{
}

ZVEnableStatement::~ZVEnableStatement() { ZVChunkListDelete(objects); }

ZVParseStatus ZVEnableStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ParseObjects(sp, false, objects))
        return ZVCommandFail(sp, kEnableBadObjects);
    return kZVParseStatusNormal;
}

// Works in two passes over the list: the first resolves each reference into the array, the second
// acts on the entries. The cleanup at the end is shared by success and failure.
void ZVEnableStatement::exec(ZVExecContext &ctxt)
{
    // Every reference first: a text chunk must be one of a button, any other an object.
    uint32_t count = CountOf(objects);
    ZVObjectChunk *chunks = new (std::nothrow) ZVObjectChunk[count];
    if (chunks == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kExecNoMemory);
        return;
    }
    uint32_t made = 0;
    bool ok = true;
    // The step made++ also runs for the reference that fails, before the condition ends the loop,
    // so its entry is counted for the cleanup. With three references of which the second fails,
    // made ends at 2: entries 0 and 1 are destroyed and the third was not reached.
    for (ZVChunk *chunk = objects; ok && chunk != nullptr; chunk = ZVChunkGetNext(chunk), made++)
    {
        ZVObjectChunk &item = chunks[made];
        if (ZVChunkIsTextChunk(chunk))
            ok = ZVChunkMarkObject(chunk, ctxt, false, false, item) && item.object != nullptr &&
                 IsType(item.object, kZVObjectTypeButton);
        else
            ok = ZVChunkEvalObjectWithPart(chunk, ctxt, item.object, item.part_id, true) && item.object != nullptr;
    }
    // One error stands for the whole list, and the acting loop below is then skipped because ok is
    // false.
    if (!ok)
        ZVExecContextLegacyThrow(ctxt, kEnableExecObject);
    // The walk starts again from the head, since each entry has to be paired with the chunk it
    // came from to tell a text chunk from an object.
    ZVChunk *chunk = objects;
    for (uint32_t i = 0; ok && i < made; i++, chunk = ZVChunkGetNext(chunk))
    {
        ZVObjectChunk &item = chunks[i];
        if (ZVChunkIsTextChunk(chunk))
        {
            // The constructor reduced the four commands to two values: property picks hilite or
            // disabled, and set tells whether it is switched on. "enable" gives the disabled
            // property with set false and so reaches the Enable calls; "disable" differs only in
            // set.
            if (property == kZVPropertyHilite)
                set ? ZVInterfaceExecHiliteChunkOfButton(ctxt, item) : ZVInterfaceExecUnhiliteChunkOfButton(ctxt, item);
            else
                set ? ZVInterfaceExecDisableChunkOfButton(ctxt, item) : ZVInterfaceExecEnableChunkOfButton(ctxt, item);
        }
        else if (property == kZVPropertyHilite)
            set ? ZVInterfaceExecHiliteObject(ctxt, ZVObjectFrom(item.object), item.part_id)
                : ZVInterfaceExecUnhiliteObject(ctxt, ZVObjectFrom(item.object), item.part_id);
        else
            set ? ZVInterfaceExecDisableObject(ctxt, ZVObjectFrom(item.object), item.part_id)
                : ZVInterfaceExecEnableObject(ctxt, ZVObjectFrom(item.object), item.part_id);
        // An error from one object stops the walk before the next. Calls already made for earlier
        // objects are not taken back.
        ok = !ZVExecStatusIsError(ctxt.status);
    }
    // Runs on success and failure alike, for exactly the entries the first pass reached.
    for (uint32_t i = 0; i < made; i++)
        ZVObjectChunkDestroy(chunks[i]);
    delete[] chunks;
}

// ---- ungroup -------------------------------------------------------------------------------------

ZVUngroupStatement::~ZVUngroupStatement() { delete group; }

ZVParseStatus ZVUngroupStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // The chunk is optional and its absence is no parse error: a null group makes exec ungroup the
    // selection.
    ZVCommandTryChunk(sp, false, group);
    return kZVParseStatusNormal;
}

void ZVUngroupStatement::exec(ZVExecContext &ctxt)
{
    if (group == nullptr)
    {
        ZVInterfaceExecUngroupSelection(ctxt);
        return;
    }
    ZVObject *object;
    uint32_t part;
    // A failed evaluation has already added its error, so returning is enough here and in the
    // similar tests below.
    if (!ZVCommandEvalObject(ctxt, group, kUngroupExecObject, object, part))
        return;
    // The parser accepts any object reference, so whether it names a group can be checked only
    // now.
    if (!IsType(object, kZVObjectTypeGroup))
    {
        ZVExecContextLegacyThrow(ctxt, kUngroupExecNotGroup);
        return;
    }
    ZVInterfaceExecUngroupObject(ctxt, object);
}

// ---- relayer -------------------------------------------------------------------------------------

ZVRelayerStatement::~ZVRelayerStatement()
{
    // Which of layer and target is set depends on the parsed form; delete accepts null for the
    // other.
    delete object;
    delete layer;
    delete target;
}

// Reads the control, then the relation, then what it relates to. "relayer X to front of Y" gives
// the front relation and the control form with Y as target; "relayer X before layer 3" gives the
// before relation and the layer form with 3 as its expression.
ZVParseStatus ZVRelayerStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandParseChunk(sp, false, object))
        return ZVCommandFail(sp, kRelayerBadObject);
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, kToTo))
    {
        if (ZVCommandSkipWord(sp, "front"))
            relation = kZVRelayerRelationFront;
        else if (ZVCommandSkipWord(sp, "back"))
            relation = kZVRelayerRelationBack;
        else
            return ZVCommandFail(sp, kRelayerNotFrontOrBack);
        // Only "to front" and "to back" need "of"; "before" and "after" lead straight to the
        // target.
        if (!ZVCommandSkipOf(sp))
            return ZVCommandFail(sp, kRelayerBadTarget);
    }
    else if (ZVCommandSkipWord(sp, "before"))
        relation = kZVRelayerRelationBefore;
    else if (ZVCommandSkipWord(sp, "after"))
        relation = kZVRelayerRelationAfter;

    // The words for layer and owner must be tried before the chunk parser, because whatever is
    // left over is taken as a reference to a control.
    if (SkipProperty(sp, kFactorLayer))
    {
        form = kZVRelayerFormLayer;
        if (!ZVCommandParseExpression(sp, layer))
            return ZVCommandFail(sp, kRelayerBadTarget);
        return kZVParseStatusNormal;
    }
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassFunction, kFactorOwner))
    {
        // This form has no operand to read: exec passes only the relation and the control.
        form = kZVRelayerFormOwner;
        return kZVParseStatusNormal;
    }
    // The form is set before the target is parsed; exec evaluates target in this form alone.
    form = kZVRelayerFormControl;
    if (!ZVCommandParseChunk(sp, false, target))
        return ZVCommandFail(sp, kRelayerBadTarget);
    return kZVParseStatusNormal;
}

void ZVRelayerStatement::exec(ZVExecContext &ctxt)
{
    ZVObject *control;
    uint32_t part;
    // The control is resolved first in all three forms, so its error is the one reported when the
    // target is bad as well.
    if (!ZVCommandEvalObject(ctxt, object, kRelayerExecObject, control, part))
        return;
    switch (form)
    {
    case kZVRelayerFormLayer:
    {
        uint32_t number;
        // The number is used only when the evaluation succeeds; otherwise no relayering call is
        // made.
        if (ZVExecContextEvalExprKind8(ctxt, layer, kRelayerExecLayer, number))
            ZVInterfaceExecRelayerToLayer(ctxt, relation, control, part, number);
        break;
    }
    case kZVRelayerFormControl:
    {
        ZVObject *other;
        uint32_t other_part;
        if (ZVCommandEvalObject(ctxt, target, kRelayerExecTarget, other, other_part))
            ZVInterfaceExecRelayerRelativeToControl(ctxt, relation, control, part, other, other_part);
        break;
    }
    // The owner form, which has nothing more to evaluate.
    default:
        ZVInterfaceExecRelayerRelativeToOwner(ctxt, relation, control, part);
        break;
    }
}

// ---- select --------------------------------------------------------------------------------------

ZVSelectStatement::~ZVSelectStatement() { ZVChunkListDelete(objects); }

// Sorts the line into the fields that exec chooses by: objects stays null for "empty", text marks
// a reference to a whole text, and preposition holds a place relative to it. "select the text of
// field 1" sets text alone, "select before text of field 1" sets text and preposition, and "select
// after word 2 of field 1" sets preposition alone.
ZVParseStatus ZVSelectStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    SkipThe(sp);
    if (SkipProperty(sp, kFactorText))
        text = true;
    else
    {
        ZVCharClass type;
        // A line that ends here gets its own error instead of the one for bad objects. The token
        // read for this test is put back, as the steps below need it.
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
            return ZVCommandFail(sp, kSelectNothing);
        ZVScriptPointBackup(sp);
        if (ZVCommandSkipWord(sp, "empty"))
        {
            // Whatever else is on the line is not read.
            while (ZVScriptPointNext(sp, type) == kZVParseStatusNormal)
                ;
            // Success with no object list, which exec and compile both read as selecting nothing.
            return kZVParseStatusNormal;
        }
        // The text property is looked for only after a preposition; without one the reference is
        // left whole for the list parser.
        if (NextPreposition(sp, preposition) && SkipProperty(sp, kFactorText))
            text = true;
    }
    // Optional: it is there after the text property but not in a plain "select field 1".
    ZVCommandSkipOf(sp);
    if (!ParseObjects(sp, true, objects))
        return ZVCommandFail(sp, kSelectBadObjects);
    return kZVParseStatusNormal;
}

// The cases are tried from the most special to the general: empty, a whole text, several objects,
// then a single reference, which may be a piece of text or an object. Each case returns by itself,
// so the last part can count on exactly one reference.
void ZVSelectStatement::exec(ZVExecContext &ctxt)
{
    if (objects == nullptr)
    {
        ZVInterfaceExecSelectEmpty(ctxt);
        return;
    }
    if (text && preposition == kZVSelectAt)
    {
        ZVObject *object;
        uint32_t part;
        if (!ZVCommandEvalObject(ctxt, objects, kSelectExecObject, object, part))
            return;
        // Only fields and buttons have text to select here; any other type is an error.
        if (IsType(object, kZVObjectTypeField))
            ZVInterfaceExecSelectAllTextOfField(ctxt, object, part);
        else if (IsType(object, kZVObjectTypeButton))
            ZVInterfaceExecSelectAllTextOfButton(ctxt, object, part);
        else
            ZVExecContextLegacyThrow(ctxt, kSelectExecNotFieldOrButton);
        return;
    }
    if (ZVChunkGetNext(objects) != nullptr)
    {
        ZVObjectPart *pairs;
        uint32_t count;
        // The whole list is resolved before the one selecting call, so a bad reference leaves the
        // selection as it was.
        if (!EvalObjects(ctxt, objects, kSelectExecObject, pairs, count))
            return;
        ZVInterfaceExecSelectObjects(ctxt, pairs, count);
        // The array came from EvalObjects and is released here, whether or not the selecting call
        // raised an error.
        delete[] pairs;
        return;
    }
    ZVObjectChunk chunk;
    // A single reference is marked rather than just evaluated, because the result must also tell
    // which piece of text, if any, it names.
    if (!ZVChunkMarkObject(objects, ctxt, false, false, chunk) || chunk.object == nullptr)
    {
        // Marking may have filled part of the result before it failed, so it is destroyed on this
        // path too.
        ZVObjectChunkDestroy(chunk);
        ZVExecContextLegacyThrow(ctxt, kSelectExecObject);
        return;
    }
    // Either a piece of text or a preposition makes this a text selection. "select word 2 of field
    // 1" comes here through its chunk type and "select after field 1" through its preposition;
    // plain "select field 1" has neither, so the field itself is selected.
    if (chunk.chunk_type != kZVChunkTypeNone || preposition != kZVSelectAt)
    {
        if (IsType(chunk.object, kZVObjectTypeField))
            ZVInterfaceExecSelectTextOfField(ctxt, preposition, chunk);
        else if (IsType(chunk.object, kZVObjectTypeButton))
            ZVInterfaceExecSelectTextOfButton(ctxt, preposition, chunk);
        else
            ZVExecContextLegacyThrow(ctxt, kSelectExecNotFieldOrButton);
    }
    else
    {
        // A single object goes through the same call as a list, as an array of one on the stack
        // with nothing to free.
        ZVObjectPart pair = {ZVObjectFrom(chunk.object), chunk.part_id};
        ZVInterfaceExecSelectObjects(ctxt, &pair, 1);
    }
    ZVObjectChunkDestroy(chunk);
}

// ---- place ---------------------------------------------------------------------------------------

ZVPlaceStatement::~ZVPlaceStatement()
{
    delete group;
    delete card;
}

ZVParseStatus ZVPlaceStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandParseChunk(sp, false, group))
        return ZVCommandFail(sp, kPlaceBadGroup);
    uint32_t preposition;
    // Prepositions between the group and the card carry no meaning for this command: any number is
    // read, none is required, and their numbers are dropped.
    while (NextPreposition(sp, preposition))
        ;
    if (!ZVCommandParseChunk(sp, false, card))
        return ZVCommandFail(sp, kPlaceBadCard);
    return kZVParseStatusNormal;
}

// The group is resolved and its type checked before the card is looked at, so when both are wrong
// only the group's error is reported.
void ZVPlaceStatement::exec(ZVExecContext &ctxt)
{
    ZVObject *placed, *on;
    uint32_t part, card_part;
    if (!ZVCommandEvalObject(ctxt, group, kPlaceExecGroup, placed, part))
        return;
    if (!IsType(placed, kZVObjectTypeGroup))
    {
        ZVExecContextLegacyThrow(ctxt, kPlaceExecNotGroup);
        return;
    }
    if (!ZVCommandEvalObject(ctxt, card, kPlaceExecCard, on, card_part))
        return;
    // Evaluation accepts any object, so a reference to something other than a card has to be
    // turned away here.
    if (!IsType(on, kZVObjectTypeCard))
    {
        ZVExecContextLegacyThrow(ctxt, kPlaceExecNotCard);
        return;
    }
    ZVInterfaceExecPlaceGroupOnCard(ctxt, placed, on);
}

// ---- remove --------------------------------------------------------------------------------------

ZVRemoveStatement::~ZVRemoveStatement()
{
    delete object;
    delete card;
}

// Tells three forms apart by their first words: the script of an object, all scripts, or a group
// taken off a card. The two script forms share the ending "from front" or "from back"; the third
// reads a second reference instead.
ZVParseStatus ZVRemoveStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    SkipThe(sp);
    if (SkipProperty(sp, kFactorScript))
    {
        ZVCommandSkipOf(sp);
        if (!ZVCommandParseChunk(sp, false, object))
            return ZVCommandFail(sp, kRemoveBadObject);
        script = true;
    }
    else if (ZVCommandSkipWord(sp, "all"))
    {
        ZVCharClass type;
        ZVScriptPointNext(sp, type); // "scripts"
        all = true;
    }
    if (script || all)
    {
        // Required in the script forms, unlike in the group form below.
        if (!ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassFrom, kFromFrom))
            return ZVCommandFail(sp, kRemoveNoFrom);
        // Only "front" is recorded, as 1. "back" leaves list at its starting value, and exec and
        // compile test for 1 alone.
        if (ZVCommandSkipWord(sp, "front"))
            list = 1;
        else if (!ZVCommandSkipWord(sp, "back"))
            return ZVCommandFail(sp, kRemoveNotBackOrFront);
        return kZVParseStatusNormal;
    }
    if (!ZVCommandParseChunk(sp, false, object))
        return ZVCommandFail(sp, kRemoveBadObject);
    while (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassFrom, kFromFrom))
        ;
    // A bad card reference is reported with the same code as a bad group.
    if (!ZVCommandParseChunk(sp, false, card))
        return ZVCommandFail(sp, kRemoveBadObject);
    return kZVParseStatusNormal;
}

void ZVRemoveStatement::exec(ZVExecContext &ctxt)
{
    // Must come before any evaluation, because this form parses no object.
    if (all)
    {
        ZVEngineExecRemoveAllScriptsFrom(ctxt, list == 1);
        return;
    }
    ZVObject *removed;
    uint32_t part;
    if (!ZVCommandEvalObject(ctxt, object, kRemoveExecObject, removed, part))
        return;
    // A script can be removed for any type of object, so this comes ahead of the group test.
    if (script)
    {
        ZVEngineExecRemoveScriptOfObjectFrom(ctxt, removed, list == 1);
        return;
    }
    if (!IsType(removed, kZVObjectTypeGroup))
    {
        ZVExecContextLegacyThrow(ctxt, kRemoveExecNotGroup);
        return;
    }
    ZVObject *from;
    uint32_t card_part;
    // The code is the one used for the group, so the error alone does not tell which reference
    // failed; a card of the wrong type does have its own code.
    if (!ZVCommandEvalObject(ctxt, card, kRemoveExecObject, from, card_part))
        return;
    if (!IsType(from, kZVObjectTypeCard))
    {
        ZVExecContextLegacyThrow(ctxt, kRemoveExecNotCard);
        return;
    }
    ZVInterfaceExecRemoveGroupFromCard(ctxt, removed, part, from);
}

// ---- grab ----------------------------------------------------------------------------------------

ZVGrabStatement::~ZVGrabStatement() { ZVChunkListDelete(objects); }

ZVParseStatus ZVGrabStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // A whole list is parsed although only one control can be held, so a list of several is
    // refused when the command runs, not when it is compiled.
    if (!ParseObjects(sp, false, objects))
        return ZVCommandFail(sp, kGrabBadObjects);
    return kZVParseStatusNormal;
}

void ZVGrabStatement::exec(ZVExecContext &ctxt)
{
    // The pointer holds one control: a list of several is refused rather than cut short.
    if (ZVChunkGetNext(objects) != nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kGrabExecObject);
        return;
    }
    ZVObject *control;
    uint32_t part;
    if (!ZVCommandEvalObject(ctxt, objects, kGrabExecObject, control, part))
        return;
    // Relies on the order of the object types: card and the types numbered before it are refused,
    // and only those after it can be grabbed. A type added to the enumeration has to go on the
    // right side of card.
    if (control->gettype() <= kZVObjectTypeCard)
    {
        ZVExecContextLegacyThrow(ctxt, kGrabExecObject);
        return;
    }
    ZVInterfaceExecGrab(ctxt, control, part);
}

// ---- paste, undo, redo, revert -------------------------------------------------------------------

ZVParseStatus ZVPasteStatement::parse(ZVScriptPoint &sp)
{
    // Paste has no operands, so only the position is recorded.
    ZVStatementRecordPosition(this, sp);
    return kZVParseStatusNormal;
}

void ZVPasteStatement::exec(ZVExecContext &ctxt) { ZVPasteboardExecPaste(ctxt); }
void ZVUndoStatement::exec(ZVExecContext &ctxt) { ZVInterfaceExecUndo(ctxt); }
void ZVRedoStatement::exec(ZVExecContext &) {}
void ZVRevertStatement::exec(ZVExecContext &ctxt) { ZVInterfaceExecRevert(ctxt); }

// ---- The syntax trace ----------------------------------------------------------------------------

// A chunk of text names a menu item of a button; anything else the object itself.
void ZVEnableStatement::compile(ZVSyntaxTrace &trace)
{
    // The name is built from the same property and set values that exec branches on, so the two
    // must be changed together. "disable" with a text chunk traces as
    // Interface.DisableChunkOfButton, "enable" with an object as Interface.EnableObject.
    bool hilite = property == kZVPropertyHilite;
    // The first reference decides the method named for the whole statement.
    bool item = objects != nullptr && ZVChunkIsTextChunk(objects);
    const char *method = hilite ? (item ? (set ? "Interface.HiliteChunkOfButton" : "Interface.UnhiliteChunkOfButton")
                                        : (set ? "Interface.HiliteObject" : "Interface.UnhiliteObject"))
                                : (item ? (set ? "Interface.DisableChunkOfButton" : "Interface.EnableChunkOfButton")
                                        : (set ? "Interface.DisableObject" : "Interface.EnableObject"));
    ZVStatementCompileWith(trace, *this, method, {ZVCompileChunks(objects)});
}

void ZVUngroupStatement::compile(ZVSyntaxTrace &trace)
{
    // The same null test as in exec: no group means the selection.
    if (group == nullptr)
        ZVStatementCompileWith(trace, *this, "Interface.UngroupSelection", {});
    else
        ZVStatementCompileWith(trace, *this, "Interface.UngroupObject", {group});
}

// Whether text belongs to a field or a button is known only at run time: both are named.
void ZVSelectStatement::compile(ZVSyntaxTrace &trace)
{
    // Follows the order of the cases in exec. Nothing is evaluated here, so a piece of text is
    // recognised by the form of the reference instead of by the marked chunk type.
    if (objects == nullptr)
        ZVStatementCompileWith(trace, *this, "Interface.SelectEmpty", {});
    else if (text && preposition == kZVSelectAt)
        ZVStatementCompileWithMethods(trace, *this, {"Interface.SelectAllTextOfField", "Interface.SelectAllTextOfButton"},
                                      {objects});
    else if (ZVChunkGetNext(objects) == nullptr && (ZVChunkIsTextChunk(objects) || preposition != kZVSelectAt))
        ZVStatementCompileWithMethods(trace, *this, {"Interface.SelectTextOfField", "Interface.SelectTextOfButton"},
                                      {ZVCompileUnsigned(preposition), objects});
    else
        ZVStatementCompileWith(trace, *this, "Interface.SelectObjects", {ZVCompileChunks(objects)});
}

void ZVPlaceStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Interface.PlaceGroupOnCard", {group, card});
}

void ZVRemoveStatement::compile(ZVSyntaxTrace &trace)
{
    // True stands for front, as in the calls exec makes. The group form has no such operand and
    // leaves it out.
    ZVCompileOperand which = ZVCompileBoolean(list == 1);
    if (all)
        ZVStatementCompileWith(trace, *this, "Engine.RemoveAllScriptsFrom", {which});
    else if (script)
        ZVStatementCompileWith(trace, *this, "Engine.RemoveScriptOfObjectFrom", {object, which});
    else
        ZVStatementCompileWith(trace, *this, "Interface.RemoveGroupFromCard", {object, card});
}

// The head of the list goes in as a single operand, since exec accepts no more than one object.
void ZVGrabStatement::compile(ZVSyntaxTrace &trace) { ZVStatementCompileWith(trace, *this, "Interface.Grab", {objects}); }
void ZVPasteStatement::compile(ZVSyntaxTrace &trace) { ZVStatementCompileWith(trace, *this, "Pasteboard.Paste", {}); }
void ZVUndoStatement::compile(ZVSyntaxTrace &trace) { ZVStatementCompileWith(trace, *this, "Interface.Undo", {}); }
void ZVRevertStatement::compile(ZVSyntaxTrace &trace) { ZVStatementCompileWith(trace, *this, "Interface.Revert", {}); }
// redo runs nothing: the frame's trace.
void ZVRedoStatement::compile(ZVSyntaxTrace &trace) { ZVStatement::compile(trace); }
