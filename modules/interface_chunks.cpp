// The Interface module's part of object references in chunks: the starts that name an object
// by what the engine holds (the selected object, the click stack, the fields of the last click,
// find and selection, the control under the pointer, the focused object; the stacks hold the
// rest), and the delete of pieces of objects' text ("delete line 2 of field 1"): each piece is
// marked, with its separator, before anything changes; pieces of one text that overlap go as
// one, and the last goes first so that the marks of the earlier ones still hold.
#include <new>

#include "foundation/foundation.h"
#include "foundation/string_edit.h"
#include "modules/chunk_marking.h"
#include "script/chunk_eval.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "modules/interface_functions.h"
#include "objects/selection.h"
#include "script/chunk.h"
#include "stacks/control.h"
#include "images/image_control.h"
#include "images/paint_editing.h"
#include "objects/object.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/object_references.h"
#include "stacks/stack.h"
#include "text/field.h"

const ZVExecMethodInfo kZVInterfaceDeleteObjectChunksMethod = {"Interface.DeleteObjectChunks", 2};

namespace
{
// The object has no text that can be changed.
const int32_t kErrorCannotDelete = 97;

// The child of a group that holds the focus kind (keyboard or mouse), down to a control.
ZVObject *Descend(ZVObject *object, bool keyboard)
{
    for (ZVGroup *group = ZVObjectAsGroup(object); group != nullptr; group = ZVObjectAsGroup(object))
    {
        ZVObject *child = keyboard ? group->kfocused : group->mfocused;
        if (child == nullptr)
            break;
        object = child;
    }
    return object;
}

// The object a function word starts a reference with; none when the engine holds none.
ZVObject *FunctionObject(uint32_t function)
{
    switch (function)
    {
    case kZVChunkFunctionClickCharChunk:
    case kZVChunkFunctionClickChunk:
    case kZVChunkFunctionClickField:
    case kZVChunkFunctionClickLine:
    case kZVChunkFunctionClickText:
        return ZVClickField;
    case kZVChunkFunctionSelectedChunk:
    case kZVChunkFunctionSelectedField:
    case kZVChunkFunctionSelectedLine:
    case kZVChunkFunctionSelectedText:
        return ZVFocusedField;
    case kZVChunkFunctionSelectedImage:
        return ZVImageGetSelectionImage();
    case kZVChunkFunctionFoundChunk:
    case kZVChunkFunctionFoundField:
    case kZVChunkFunctionFoundLine:
    case kZVChunkFunctionFoundText:
        return ZVFoundField;
    case kZVChunkFunctionMouseCharChunk:
    case kZVChunkFunctionMouseChunk:
    case kZVChunkFunctionMouseControl:
    case kZVChunkFunctionMouseLine:
    case kZVChunkFunctionMouseText: {
        ZVCard *card = ZVMouseStack != nullptr ? ZVMouseStack->curcard : nullptr;
        ZVObject *control = card != nullptr ? Descend(ZVCardFirstReferencedControl(card), false) : nullptr;
        // The engine's control under the pointer counts when it lies on that card.
        if (control == nullptr && ZVMouseControl != nullptr && card != nullptr &&
            ZVObjectFindCard(ZVMouseControl, 0) == card)
            control = ZVMouseControl;
        return control;
    }
    case kZVChunkFunctionFocusedObject: {
        ZVCard *card = ZVDefaultStack != nullptr ? ZVDefaultStack->curcard : nullptr;
        ZVObject *control = card != nullptr ? Descend(ZVCardGetFocusedControl(card), true) : nullptr;
        return control != nullptr ? control : card;
    }
    default:
        return nullptr;
    }
}

} // namespace

bool ZVInterfaceChunkRoots::RootObject(ZVExecContext &, ZVChunkKind kind, uint32_t function,
                                       ZVScriptObject *&r_object, uint32_t &r_part)
{
    r_part = 0;
    switch (kind)
    {
    case kZVChunkKindSelectedObject:
        r_object = ZVSellistFirst();
        return r_object != nullptr;
    case kZVChunkKindClickStack:
        r_object = ZVClickStack;
        return r_object != nullptr;
    case kZVChunkKindTextFunction:
        r_object = FunctionObject(function);
        return r_object != nullptr;
    default: {
        ZVObject *object = nullptr;
        bool found = ZVStackRootObject(kind, function, object, r_part);
        r_object = object;
        return found;
    }
    }
}

void ZVInterfaceExecDeleteObjectChunks(ZVExecContext &ctxt, ZVObjectChunk *chunks, uint32_t count)
{
    ZVChunkCut *cuts = new (std::nothrow) ZVChunkCut[count > 0 ? count : 1];
    if (cuts == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    for (uint32_t i = 0; i < count; i++)
    {
        ZVObjectType type = chunks[i].object != nullptr ? chunks[i].object->gettype() : kZVObjectTypeNone;
        if (type != kZVObjectTypeField && type != kZVObjectTypeButton)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorCannotDelete);
            delete[] cuts;
            return;
        }
        cuts[i] = {chunks[i].object, chunks[i].part_id, chunks[i].mark.start, chunks[i].mark.finish};
    }
    ZVChunkCutsMerge(cuts, count);
    for (ZVChunkCut cut; ZVChunkCutsTakeLast(cuts, count, cut);)
        if (!static_cast<ZVScriptObject *>(cut.text)->putchunktext(ctxt, cut.part, ZVEmptyString, cut.start,
                                                                  cut.finish))
        {
            if (!ZVExecContextHasError(ctxt))
                ZVExecContextLegacyThrow(ctxt, kErrorCannotDelete);
            break;
        }
    delete[] cuts;
}
