// The text of objects whose text is their "text" property: read through the property path, and
// changed by setting the whole text back with the piece replaced.
#include "objects/object_text.h"

#include "foundation/foundation.h"
#include "foundation/string_edit.h"
#include "objects/object.h"
#include "script/conversions.h"
#include "script/exec_context.h"

namespace
{
// Reads and changes an object's text purely through getproperty and setproperty, so the object's
// own property handling sees each change. ReadText builds on ZVObjectGetTextPropertyValue and adds
// the conversion to a string. A put reads the whole text, edits a copy and sets it back.
const uint32_t kPropertyText = 565;

bool ReadText(ZVObject *object, ZVExecContext &ctxt, uint32_t part, ZVStringRef &r_text)
{
    // Starts as null because the release below runs on failure too.
    ZVValueRef as_value = nullptr;
    bool ok = ZVObjectGetTextPropertyValue(object, ctxt, part, as_value) &&
              ZVExecContextConvertToString(ctxt, as_value, r_text);
    ZVValueRelease(as_value);
    return ok;
}
} // namespace

bool ZVObjectGetTextPropertyValue(ZVObject *object, ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_value)
{
    ZVExecValue value = {};
    return object->getproperty(ctxt, part, kPropertyText, nullptr, false, value) &&
           ZVExecValueToValue(ctxt, value.type, &value, r_value);
}

bool ZVObjectGetTextProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_text)
{
    ZVStringRef text = nullptr;
    if (!ReadText(object, ctxt, part, text))
        return false;
    // The reference from ReadText passes to the caller.
    r_text = reinterpret_cast<ZVValueRef>(text);
    return true;
}

bool ZVObjectPutTextProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part, ZVStringRef text, int32_t start,
                             int32_t finish)
{
    ZVStringRef whole = nullptr, edited = nullptr;
    if (!ReadText(object, ctxt, part, whole))
        return false;
    int32_t length = int32_t(ZVStringGetLength(whole));
    // Held within the text, with finish never before start: for length 5, start 7 and finish 2
    // both become 5, which appends.
    start = start < 0 ? 0 : start > length ? length : start;
    finish = finish < start ? start : finish > length ? length : finish;
    // Edits a copy, leaving the string that was read unchanged.
    bool ok = ZVStringMutableCopy(whole, edited) &&
              ZVStringReplaceRange(edited, uint32_t(start), uint32_t(finish - start), text);
    ZVValueRelease(whole);
    ZVStringRef result = nullptr;
    // Success uses up the edited copy, so only the failure path releases it.
    if (!ok || !ZVStringCopyAndRelease(edited, result))
    {
        ZVValueRelease(edited);
        return false;
    }
    // The property path takes the value over.
    ZVExecValue value = {};
    value.stringref_value = result;
    value.type = kZVExecValueTagStringRef;
    return object->setproperty(ctxt, part, kPropertyText, nullptr, false, value);
}
