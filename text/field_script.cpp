// What the script commands ask of fields: "select" of a field's text or a piece of it, and
// "find" over the fields of the cards, from the current one on.
#include "text/field_script.h"

#include <vector>

#include "foundation/foundation.h"
#include "objects/object_handle.h"
#include "script/chunk_eval.h"
#include "script/exec_context.h"
#include "stacks/card.h"
#include "stacks/card_change.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "text/field.h"

void ZVInterfaceExecSelectAllTextOfField(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    ZVField *field = ZVObjectAsField(object);
    if (field == nullptr || field->opened == 0)
        return;
    ZVFieldSelectRange(field, 0, ZVFieldGetTextLength(field, nullptr) - 1, true);
}

void ZVInterfaceExecSelectTextOfField(ZVExecContext &ctxt, uint32_t preposition, ZVObjectChunk &chunk)
{
    ZVField *field = ZVObjectAsField(ZVObjectFrom(chunk.object));
    if (field == nullptr || field->opened == 0)
        return;
    int32_t start = chunk.mark.start, finish = chunk.mark.finish;
    if (preposition == kZVSelectBefore)
        finish = start;
    else if (preposition == kZVSelectAfter)
        start = finish;
    field->anchor_index = start;
    ZVFieldSelectRange(field, start, finish, true);
}

namespace
{
// The fields of a card in layer order, a group's in its own order; a group with dontSearch
// keeps its fields out of the search.
void CollectFields(ZVObject *object, std::vector<ZVField *> &r_fields)
{
    if (ZVField *field = ZVObjectAsField(object))
    {
        r_fields.push_back(field);
        return;
    }
    ZVGroup *group = ZVObjectAsGroup(object);
    if (group == nullptr || (group->flags & kZVGroupFlagDontSearch) != 0 || group->controls == nullptr)
        return;
    ZVControl *child = group->controls;
    do
    {
        CollectFields(child, r_fields);
        child = ZVDLListNext(child);
    } while (child != group->controls);
}

// Marks the first match on the card; continuing, the search starts in the field that shows the
// found text, after it.
bool CardFind(ZVCard *card, ZVFindMode mode, ZVStringRef text, bool continuing)
{
    if ((card->flags & kZVCardFlagDontSearch) != 0)
        return false;
    std::vector<ZVField *> fields;
    ZVCardPruneRefs(card);
    if (ZVObjectRef *head = card->objptrs)
    {
        ZVObjectRef *ref = head;
        do
        {
            if (ZVObject *object = ZVObjectRefResolve(ref))
                CollectFields(object, fields);
            ref = ZVDLListNext(ref);
        } while (ref != head);
    }
    size_t first = 0;
    if (continuing && ZVFoundField != nullptr)
        for (size_t i = 0; i < fields.size(); i++)
            if (fields[i] == ZVFoundField)
                first = i;
    bool found = false;
    for (size_t i = first; !found && i < fields.size(); i++)
        found = ZVFieldFind(fields[i], card->id, mode, text, true);
    if (card->opened == 0)
        ZVCardClearRefCaches(card);
    return found;
}

// Goes to the card with the found text, which the change of card would otherwise clear. The
// handlers the change runs may delete the field: it is held by a weak handle meanwhile.
void GoToFound(ZVStack *stack, ZVCard *card)
{
    ZVField *field = ZVFoundField;
    int32_t offset = field->foundoffset, length = field->foundlength;
    ZVObjectHandle *handle = ZVObjectHandleAcquire(field);
    ZVFoundField = nullptr;
    ZVStackGoCard(stack, card, true);
    if (ZVFoundField != nullptr)
        ZVFieldClearFound(ZVFoundField);
    bool alive = ZVObjectHandleIsValid(handle);
    ZVObjectHandleDrop(handle);
    if (!alive)
        return;
    ZVFoundField = field;
    field->foundoffset = offset;
    field->foundlength = length;
    ZVFieldRedrawAll(field);
}
} // namespace

void ZVStackSplitFindText(ZVStringRef text, ZVFindMode mode, std::vector<ZVStringRef> &r_words)
{
    uint32_t length = ZVStringGetLength(text);
    if (mode == kZVFindModeNormal || mode == kZVFindModeWords || mode == kZVFindModeCharacters)
        for (uint32_t at = 0; at < length;)
        {
            while (at < length && ZVStringGetCharAtIndex(text, at) == ' ')
                at++;
            uint32_t end = at;
            while (end < length && ZVStringGetCharAtIndex(text, end) != ' ')
                end++;
            ZVStringRef word = nullptr;
            if (end > at && ZVStringCopySubstring(text, at, end - at, word))
                r_words.push_back(word);
            at = end;
        }
    if (r_words.empty())
        r_words.push_back(ZVValueRetain(text));
}

namespace
{
// Each word in turn, the first after the found text when continuing, the others from the start
// of the card; the found text left is the last word's.
bool CardFindWords(ZVCard *card, ZVFindMode mode, const std::vector<ZVStringRef> &words, bool continuing)
{
    for (size_t i = 0; i < words.size(); i++)
    {
        if (i > 0 && ZVFoundField != nullptr)
            ZVFieldClearFound(ZVFoundField);
        if (!CardFind(card, mode, words[i], continuing && i == 0))
            return false;
    }
    return true;
}

bool FieldFindWords(ZVField *field, uint32_t part_id, ZVFindMode mode, const std::vector<ZVStringRef> &words)
{
    for (size_t i = 0; i < words.size(); i++)
    {
        if (i > 0)
            ZVFieldClearFound(field);
        if (!ZVFieldFind(field, part_id, mode, words[i], true))
            return false;
    }
    return true;
}

void ReleaseWords(std::vector<ZVStringRef> &words)
{
    for (ZVStringRef word : words)
        ZVValueRelease(word);
    words.clear();
}
} // namespace

void ZVInterfaceExecFind(ZVExecContext &ctxt, ZVFindMode mode, ZVStringRef text, ZVChunk *chunk)
{
    ZVResultSetCString("");
    std::vector<ZVStringRef> words;
    ZVStackSplitFindText(text, mode, words);
    if (chunk != nullptr)
    {
        ZVChunkObject target;
        if (!ZVChunkEvalObject(chunk, ctxt, target, true))
        {
            ReleaseWords(words);
            return;
        }
        ZVField *field = ZVObjectAsField(ZVObjectFrom(target.object));
        if (field == nullptr || !FieldFindWords(field, target.part_id, mode, words))
        {
            if (field != nullptr)
                ZVFieldClearFound(field);
            ZVResultSetCString("not found");
        }
        ReleaseWords(words);
        return;
    }
    ZVStack *stack = ZVDefaultStack;
    ZVCard *start = stack != nullptr ? stack->curcard : nullptr;
    if (start == nullptr)
    {
        ReleaseWords(words);
        ZVResultSetCString("not found");
        return;
    }
    // The current card from after the found text on, then each card after it in turn from the
    // start of its text, once round.
    ZVCard *card = start;
    do
    {
        if (CardFindWords(card, mode, words, card == start))
        {
            ReleaseWords(words);
            if (card != start)
                GoToFound(stack, card);
            return;
        }
        if (ZVFoundField != nullptr)
            ZVFieldClearFound(ZVFoundField);
        card = ZVDLListNext(card);
    } while (card != start);
    ReleaseWords(words);
    ZVResultSetCString("not found");
}

// Called from the field layer's start so that this file, and with it the commands above, is
// linked in place of the stand-ins.
void ZVFieldScriptInstall() {}
