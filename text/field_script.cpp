// What the script commands ask of fields: "select" of a field's text or a piece of it, and
// "find" over the fields of the current card.
#include "text/field_script.h"

#include "foundation/foundation.h"
#include "script/chunk_eval.h"
#include "script/exec_context.h"
#include "stacks/card.h"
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
    ZVField *field = ZVObjectAsField(chunk.object);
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

void ZVInterfaceExecFind(ZVExecContext &ctxt, ZVFindMode mode, ZVStringRef text, ZVChunk *chunk)
{
    ZVResultSetCString("");
    if (chunk != nullptr)
    {
        ZVChunkObject target;
        if (!ZVChunkEvalObject(chunk, ctxt, target, true))
            return;
        ZVField *field = ZVObjectAsField(target.object);
        if (field == nullptr || !ZVFieldFind(field, target.part_id, mode, text, true))
        {
            if (field != nullptr)
                ZVFieldClearFound(field);
            ZVResultSetCString("not found");
        }
        return;
    }
    ZVStack *stack = ZVDefaultStack;
    ZVCard *card = stack != nullptr ? stack->curcard : nullptr;
    if (card == nullptr)
    {
        ZVResultSetCString("not found");
        return;
    }
    // The fields of the card in layer order, from the one that shows the found text on and
    // round to it again (its text after the found mark first, from the start last).
    ZVField *fields[256];
    uint32_t count = 0, first = 0;
    for (uint32_t n = 1; count < 256; n++)
    {
        ZVField *field = ZVObjectAsField(ZVCardFindObjectByNumber(card, kZVObjectTypeField, n, kZVObjectTypeCard));
        if (field == nullptr)
            break;
        if (field == ZVFoundField)
            first = count;
        fields[count++] = field;
    }
    for (uint32_t i = 0; i <= count && count > 0; i++)
    {
        ZVField *field = fields[(first + i) % count];
        if (i == count)
            ZVFieldClearFound(field);
        if (ZVFieldFind(field, card->id, mode, text, true))
            return;
        if (ZVFoundField == field)
            ZVFieldClearFound(field);
    }
    ZVResultSetCString("not found");
}

// Called from the field layer's start so that this file, and with it the commands above, is
// linked in place of the stand-ins.
void ZVFieldScriptInstall() {}
