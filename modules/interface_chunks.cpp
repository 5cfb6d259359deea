// The Interface module's part of object references in chunks: the starts that name an object
// by what the engine holds (the selected object, the click stack, the fields of the last click,
// find and selection, the control under the pointer, the focused object), the text of objects
// (a button's, an image's or a clip's "text"; objects without text are error 94), puts into a
// piece of that text, and the delete of pieces of objects' text ("delete line 2 of field 1"):
// each piece is marked, with its separator, before anything changes; pieces of one text that
// overlap go as one, and the last goes first so that the marks of the earlier ones still hold.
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
#include "objects/object.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "text/field.h"

const ZVExecMethodInfo kZVInterfaceDeleteObjectChunksMethod = {"Interface.DeleteObjectChunks", 2};

namespace
{
// The object has no text that can be changed.
const int32_t kErrorCannotDelete = 97;
// A text chunk of an object that has no text.
const int32_t kErrorNoText = 94;
const uint32_t kPropertyText = 565;

ZVChunkObjectServices s_previous = {};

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

bool RootObject(ZVExecContext &ctxt, ZVChunkKind kind, uint32_t function, ZVObject *&r_object, uint32_t &r_part)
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
    default:
        return s_previous.root_object != nullptr && s_previous.root_object(ctxt, kind, function, r_object, r_part);
    }
}

bool HasTextProperty(ZVObjectType type)
{
    return type == kZVObjectTypeButton || type == kZVObjectTypeImage || type == kZVObjectTypeAudioClip ||
           type == kZVObjectTypeVideoClip;
}

bool GetTextProperty(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStringRef &r_text)
{
    ZVExecValue value = {};
    if (!ZVObjectGetProperty(object, ctxt, part, kPropertyText, nullptr, false, value))
        return false;
    ZVValueRef as_value = nullptr;
    bool ok = ZVExecValueToValue(ctxt, value.type, &value, as_value) &&
              ZVExecContextConvertToString(ctxt, as_value, r_text);
    ZVValueRelease(as_value);
    return ok;
}

// Fields give their own text; buttons, images and clips their "text"; other objects none.
bool GetText(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVValueRef &r_text)
{
    ZVObjectType type = ZVObjectGetType(object);
    if (type == kZVObjectTypeField)
        return s_previous.get_text != nullptr && s_previous.get_text(ctxt, object, part, r_text);
    if (!HasTextProperty(type))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNoText);
        return false;
    }
    ZVStringRef text = nullptr;
    if (!GetTextProperty(ctxt, object, part, text))
        return false;
    r_text = reinterpret_cast<ZVValueRef>(text);
    return true;
}

// The range start..finish of the object's text is replaced and the whole set back as "text".
bool PutText(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStringRef text, int32_t start, int32_t finish)
{
    ZVObjectType type = ZVObjectGetType(object);
    if (type == kZVObjectTypeField)
        return s_previous.put_text != nullptr && s_previous.put_text(ctxt, object, part, text, start, finish);
    if (!HasTextProperty(type))
        return false;
    ZVStringRef whole = nullptr, edited = nullptr;
    if (!GetTextProperty(ctxt, object, part, whole))
        return false;
    int32_t length = int32_t(ZVStringGetLength(whole));
    start = start < 0 ? 0 : start > length ? length : start;
    finish = finish < start ? start : finish > length ? length : finish;
    bool ok = ZVStringMutableCopy(whole, edited) &&
              ZVStringReplaceRange(edited, uint32_t(start), uint32_t(finish - start), text);
    ZVValueRelease(whole);
    ZVStringRef result = nullptr;
    if (!ok || !ZVStringCopyAndRelease(edited, result))
    {
        ZVValueRelease(edited);
        return false;
    }
    // The property path takes the value over.
    ZVExecValue value = {};
    value.stringref_value = result;
    value.type = kZVExecValueTagStringRef;
    return ZVObjectSetProperty(object, ctxt, part, kPropertyText, nullptr, false, value);
}

} // namespace

void ZVInterfaceChunksInstall()
{
    ZVChunkObjectServices services = ZVChunkObjectServicesGet();
    if (services.root_object == RootObject)
        return;
    s_previous = services;
    services.root_object = RootObject;
    services.get_text = GetText;
    services.put_text = PutText;
    services.text_range_of_function = ZVInterfaceTextRangeOfFunction;
    ZVChunkObjectServicesInstall(&services);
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
        ZVObjectType type = ZVObjectGetType(chunks[i].object);
        if (type != kZVObjectTypeField && type != kZVObjectTypeButton)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorCannotDelete);
            delete[] cuts;
            return;
        }
        cuts[i] = {chunks[i].object, chunks[i].part_id, chunks[i].mark.start, chunks[i].mark.finish};
    }
    ZVChunkCutsMerge(cuts, count);
    const ZVChunkObjectServices &services = ZVChunkObjectServicesGet();
    for (ZVChunkCut cut; ZVChunkCutsTakeLast(cuts, count, cut);)
        if (services.put_text == nullptr ||
            !services.put_text(ctxt, static_cast<ZVObject *>(cut.text), cut.part, ZVEmptyString,
                               cut.start, cut.finish))
        {
            if (!ZVExecContextHasError(ctxt))
                ZVExecContextLegacyThrow(ctxt, kErrorCannotDelete);
            break;
        }
    delete[] cuts;
}
