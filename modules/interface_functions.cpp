// The Interface module's functions about clicks, the mouse, finds, the selection, the focus and
// the stacks' windows: each reads the engine's record of the last click, the field the pointer
// is over, the found and the selected text, and answers in the forms scripts know ("char 3 to 5
// of field 1", "line 2 of field 1", "control 4"). A field's text is its current card's, indexed
// in code units with one unit per paragraph end.

#include "modules/interface_functions.h"

#include <strings.h>

#include "display/display.h"
#include "display/display_gtk.h"
#include "foundation/foundation.h"
#include "images/image_control.h"
#include "images/paint_editing.h"
#include "objects/object_appearance.h"
#include "objects/object_names.h"
#include "objects/object_shapes.h"
#include "objects/property_table.h"
#include "objects/selection.h"
#include "script/conversions.h"
#include "script/number_format.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"
#include "script/chunk.h"
#include "script/stack_host.h"
#include "text/field.h"
#include "text/field_function_ranges.h"
#include "text/paragraph.h"
#include "text/paragraph_layout.h"

namespace
{

// Answers script functions by finding a field, object or point in the engine's shared state and
// putting it into words. Click and mouse functions go through DescribePoint, which turns a point
// into a range of text; found and selected ones start from a stored range. Both then meet in
// DescribeRange, which writes the range as a chunk, its text, its lines or its location. Functions
// about stacks and objects use Name or a number read by NumberOf instead. Asking about nothing
// generally gives the empty string, while an answer that cannot be made raises an error and leaves
// a null result.
enum : uint32_t
{
    // The property ids that NumberOf is called with: the number for "field 1" and "image 1", the
    // layer for "control 4".
    kPropertyNumber = 224,
    kPropertyLayer = 452,
};

enum : int32_t
{
    kErrorNotButtonOrField = 525,
    kErrorMouseAborted = 624,
    kErrorThreshold = 748,
};

void NoMemory(ZVExecContext &ctxt) { ZVExecContextLegacyThrow(ctxt, 1); }

// The shared empty string is retained, so the caller owns a reference here just as it does for a
// text made by Format.
void Empty(ZVStringRef &r_text) { r_text = ZVValueRetain(ZVEmptyString); }

// The text made by the format, or the error when it cannot be made.
template <typename... A> void Format(ZVExecContext &ctxt, ZVStringRef &r_text, const char *format, A... args)
{
    // The arguments go on as C varargs, which is why callers cast each one to the int or unsigned
    // that its %d or %u expects.
    if (!ZVStringFormat(r_text, format, args...))
    {
        r_text = nullptr;
        NoMemory(ctxt);
    }
}

// A null object is an ordinary case that gives empty, so callers pass the click stack, the mouse
// stack or a failed lookup without testing it first. Null in r_text therefore means that the name
// could not be built and the error is already raised; SetItToImage relies on that difference.
void Name(ZVExecContext &ctxt, ZVObject *object, uint32_t kind, ZVStringRef &r_text)
{
    if (object == nullptr)
        Empty(r_text);
    else if (!ZVObjectBuildNameOfKind(object, kind, r_text))
    {
        r_text = nullptr;
        NoMemory(ctxt);
    }
}

uint32_t NumberOf(ZVExecContext &ctxt, ZVObject *object, uint32_t property)
{
    uint32_t number = 0;
    // The status is put back after the read, so a property that cannot be read counts as 0 and
    // does not make the script's function fail.
    ZVExecStatus saved = ctxt.status;
    if (!ZVObjectGetPropertyUInt32(object, ctxt, property, number))
        number = 0;
    ctxt.status = saved;
    return number;
}

// A field on a card of a stack with HyperCard addressing is a "card field", numbered among the
// card's own fields; any other is a "field" with its number.
bool IsCardField(ZVField *field)
{
    // The stack is asked for only when the field has an owner, and a field owned by a group is
    // never a card field, even in a stack with HyperCard addressing.
    ZVStack *stack = field->owner != nullptr ? field->getstack() : nullptr;
    return field->owner != nullptr && field->owner->gettype() == kZVObjectTypeCard && stack != nullptr &&
           (stack->flags & kZVStackFlagHCAddressing) != 0;
}

const char *FieldWord(ZVField *field) { return IsCardField(field) ? "card field" : "field"; }

uint32_t FieldNumber(ZVExecContext &ctxt, ZVField *field)
{
    if (!IsCardField(field))
        return NumberOf(ctxt, field, kPropertyNumber);
    // The number property is not used for a card field: the count is made over the card's own
    // fields with this field as the one looked for, and has to go with the word FieldWord chooses.
    uint32_t count = 0;
    ZVCardCountObjectsOfType(static_cast<ZVCard *>(field->owner), kZVObjectTypeField, kZVObjectTypeCard, field, count,
                             true);
    return count;
}

// The 1-based number of the paragraph holding the index.
uint32_t LineOf(ZVField *field, int32_t index)
{
    int32_t start = index, end = index;
    uint32_t number = 1;
    if (ZVFieldFindParagraph(field->paragraphs, start, end, &number) == nullptr)
        return 1;
    return number;
}

// What a function says about a range of a field's text.
enum RangeForm
{
    kRangeChunk,
    kRangeText,
    kRangeLine,
    kRangeLocation,
};

// Declared ahead because DescribeRange hands its location form to it.
void DescribeLocation(ZVExecContext &ctxt, ZVField *field, int32_t index, ZVStringRef &r_text);

void DescribeRange(ZVExecContext &ctxt, ZVField *field, int32_t start, int32_t end, RangeForm form,
                   ZVStringRef &r_text)
{
    uint32_t number = FieldNumber(ctxt, field);
    switch (form)
    {
    case kRangeChunk:
        // Ranges are 0-based with the end left out, while scripts count from 1 with the end
        // included, so only the start moves: start 2 and end 5 become "char 3 to 5". An empty
        // range at 5 reads "char 6 to 5", which marks the place between two characters.
        Format(ctxt, r_text, "char %d to %d of %s %u", int(start + 1), int(end), FieldWord(field), unsigned(number));
        return;
    case kRangeText:
        if (!ZVFieldGetRangeText(field, 0, start, end, r_text))
        {
            r_text = nullptr;
            NoMemory(ctxt);
        }
        return;
    case kRangeLine: {
        uint32_t first = LineOf(field, start), last = LineOf(field, end > start ? end - 1 : start);
        if (first == last)
            Format(ctxt, r_text, "line %u of %s %u", unsigned(first), FieldWord(field), unsigned(number));
        else
            Format(ctxt, r_text, "line %u to %u of %s %u", unsigned(first), unsigned(last), FieldWord(field),
                   unsigned(number));
        return;
    }
    case kRangeLocation:
        // Only the start counts for a location; the end of the range is ignored.
        DescribeLocation(ctxt, field, start, r_text);
        return;
    }
}

// "x,y" of the character at the index in card coordinates: where its paragraph puts it, from the
// field's text origin.
void DescribeLocation(ZVExecContext &ctxt, ZVField *field, int32_t index, ZVStringRef &r_text)
{
    // The search turns local from an index into the field's text into one within the paragraph it
    // finds, which is what the caret call below needs.
    int32_t local = index, unused = index;
    ZVParagraph *paragraph = ZVFieldFindParagraph(field->paragraphs, local, unused, nullptr);
    if (paragraph == nullptr)
    {
        Empty(r_text);
        return;
    }
    int32_t x = 0, y = 0;
    ZVParagraphGetCaretPoint(paragraph, local, x, y);
    // The caret point is relative to its paragraph, so both the field's text origin and the
    // paragraph's own y are added. A caret at 12,4 in a paragraph at y 18 of a field with text
    // origin 30,40 gives "42,62".
    x += ZVFieldGetTextOriginX(field);
    y += ZVFieldGetTextOriginY(field) + ZVFieldGetParagraphY(field, paragraph);
    Format(ctxt, r_text, "%d,%d", int(x), int(y));
}

// The query a click or mouse function asks at a point of a field.
enum PointQuery
{
    kPointChar,
    kPointCharChunk,
    kPointChunk,
    kPointText,
    kPointLine,
};

void DescribePoint(ZVExecContext &ctxt, ZVField *field, int16_t x, int16_t y, PointQuery query, ZVStringRef &r_text)
{
    // No field at the point is no error: each click and mouse function built on this answers
    // empty.
    if (field == nullptr)
    {
        Empty(r_text);
        return;
    }
    int32_t index = ZVFieldIndexAtPoint(field, x, y);
    int32_t start = index, end = index;
    switch (query)
    {
    case kPointChar:
    case kPointCharChunk:
        // The character after the point, unless the point is at the end of the text, where the
        // range stays empty: in a text of 5 units, index 4 gives 4 to 5, but index 5 gives 5 to 5.
        end = index + 1 <= ZVFieldGetTextLength(field, field->paragraphs) ? index + 1 : index;
        DescribeRange(ctxt, field, start, end, query == kPointChar ? kRangeText : kRangeChunk, r_text);
        return;
    case kPointChunk:
    case kPointText:
        // The word call replaces start and end with the bounds of the word around the index; both
        // chunk and text forms use the same bounds, so they agree.
        ZVFieldWordAt(field, index, start, end);
        DescribeRange(ctxt, field, start, end, query == kPointText ? kRangeText : kRangeChunk, r_text);
        return;
    case kPointLine:
        // An empty range is enough, since the line form looks up its start alone.
        DescribeRange(ctxt, field, start, start, kRangeLine, r_text);
        return;
    }
}

void Found(ZVExecContext &ctxt, RangeForm form, ZVStringRef &r_text)
{
    int32_t start, end;
    ZVField *field = ZVFieldFound();
    // start and end hold nothing until the range call succeeds, so they are read only in the other
    // branch.
    if (!ZVFieldFoundRange(field, start, end))
        Empty(r_text);
    else
        DescribeRange(ctxt, field, start, end, form, r_text);
}

// The selection of a field (the focused one when none is given); empty when it has none.
void Selected(ZVExecContext &ctxt, ZVField *field, RangeForm form, ZVStringRef &r_text)
{
    int32_t start, end;
    // The field has to be open, and be either the focused one or a list field, whose chosen lines
    // count without the focus. Any other field answers empty without its range being asked for.
    field = ZVFieldIfOpen(field);
    if (field == nullptr || (field != ZVFocusedField && !ZVFieldIsList(field)) ||
        !ZVFieldGetSelectedRange(field, start, end))
        Empty(r_text);
    else
        DescribeRange(ctxt, field, start, end, form, r_text);
}

// A selected-chunk function of a given object: a field's selection, a button's nothing.
bool SelectedOfObject(ZVExecContext &ctxt, ZVObject *object, ZVField *&r_field, ZVStringRef &r_text)
{
    // A null object is given the type none and so ends in the same error as an object of a wrong
    // kind.
    ZVObjectType type = object != nullptr ? object->gettype() : kZVObjectTypeNone;
    r_field = nullptr;
    if (type == kZVObjectTypeButton)
    {
        // False tells the caller to stop: for a button the answer is already set to empty, for
        // other objects the error is raised and r_text is left alone. Only a field gives true and
        // a field to go on with.
        Empty(r_text);
        return false;
    }
    if (type != kZVObjectTypeField)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNotButtonOrField);
        return false;
    }
    r_field = static_cast<ZVField *>(object);
    return true;
}

// The control with the keyboard focus on the card, descending through focused groups.
ZVObject *FocusedControl(ZVCard *card)
{
    ZVObject *object = card != nullptr ? ZVCardGetFocusedControl(card) : nullptr;
    // Each step moves to the group's focused child and tests that as a group again, so nested
    // groups are followed down to the innermost one. A group with no focused child is itself the
    // answer.
    for (ZVGroup *group = ZVObjectAsGroup(object); group != nullptr && group->kfocused != nullptr;
         group = ZVObjectAsGroup(object))
        object = group->kfocused;
    return object;
}

// A point of the default stack's card in screen coordinates (and back).
ZVPoint CardToScreen(ZVStack *stack, ZVPoint point, int32_t sign)
{
    if (stack == nullptr)
        return point;
    // A unit rectangle at the card's origin is mapped to the screen, and only its position is
    // used, as the offset between the two systems. With the origin at 100,50, sign 1 takes 10,20
    // to 110,70 and sign -1 takes it back. Without a stack the point comes back unchanged.
    ZVRectangle origin = ZVTheStackHost.Get().RectToGlobal(stack, ZVRectangle{0, 0, 1, 1});
    return ZVPoint{int16_t(point.x + sign * origin.x), int16_t(point.y + sign * origin.y)};
}

} // namespace

// ---- Clicks ------------------------------------------------------------------------------------

void ZVInterfaceEvalClickH(ZVExecContext &, int32_t &r_x) { r_x = ZVClickX; }
void ZVInterfaceEvalClickV(ZVExecContext &, int32_t &r_y) { r_y = ZVClickY; }
void ZVInterfaceEvalClickLoc(ZVExecContext &ctxt, ZVStringRef &r_loc)
{
    Format(ctxt, r_loc, "%d,%d", int(ZVClickX), int(ZVClickY));
}

void ZVInterfaceEvalClickChar(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    DescribePoint(ctxt, ZVFieldClicked(), ZVClickX, ZVClickY, kPointChar, r_text);
}
void ZVInterfaceEvalClickCharChunk(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    DescribePoint(ctxt, ZVFieldClicked(), ZVClickX, ZVClickY, kPointCharChunk, r_text);
}
void ZVInterfaceEvalClickChunk(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    DescribePoint(ctxt, ZVFieldClicked(), ZVClickX, ZVClickY, kPointChunk, r_text);
}
void ZVInterfaceEvalClickText(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    DescribePoint(ctxt, ZVFieldClicked(), ZVClickX, ZVClickY, kPointText, r_text);
}
void ZVInterfaceEvalClickLine(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    DescribePoint(ctxt, ZVFieldClicked(), ZVClickX, ZVClickY, kPointLine, r_text);
}

void ZVInterfaceEvalClickField(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    // Uses FieldWord and FieldNumber together, so the answer can be "card field 2" as well as
    // "field 2", in step with the chunk forms.
    ZVField *field = ZVObjectAsField(ZVClickField);
    if (field == nullptr)
        Empty(r_text);
    else
        Format(ctxt, r_text, "%s %u", FieldWord(field), unsigned(FieldNumber(ctxt, field)));
}

void ZVInterfaceEvalClickStack(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    Name(ctxt, ZVClickStack, kZVObjectNameKindLongName, r_text);
}

// ---- The mouse -----------------------------------------------------------------------------------

void ZVInterfaceEvalMouseChar(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    DescribePoint(ctxt, ZVFieldUnderMouse(), ZVMouseX, ZVMouseY, kPointChar, r_text);
}
void ZVInterfaceEvalMouseCharChunk(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    DescribePoint(ctxt, ZVFieldUnderMouse(), ZVMouseX, ZVMouseY, kPointCharChunk, r_text);
}
void ZVInterfaceEvalMouseChunk(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    DescribePoint(ctxt, ZVFieldUnderMouse(), ZVMouseX, ZVMouseY, kPointChunk, r_text);
}
void ZVInterfaceEvalMouseText(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    DescribePoint(ctxt, ZVFieldUnderMouse(), ZVMouseX, ZVMouseY, kPointText, r_text);
}
void ZVInterfaceEvalMouseLine(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    DescribePoint(ctxt, ZVFieldUnderMouse(), ZVMouseX, ZVMouseY, kPointLine, r_text);
}

void ZVInterfaceEvalMouseControl(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    // The control is looked up on the current card of the stack under the pointer, which need not
    // be the default or the active stack.
    ZVCard *card = ZVMouseStack != nullptr ? ZVMouseStack->curcard : nullptr;
    ZVObject *control = card != nullptr ? ZVCardFirstReferencedControl(card) : nullptr;
    if (control == nullptr)
        Empty(r_text);
    else
        Format(ctxt, r_text, "control %u", unsigned(NumberOf(ctxt, control, kPropertyLayer)));
}

void ZVInterfaceEvalMouseStack(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    Name(ctxt, ZVMouseStack, kZVObjectNameKindShortName, r_text);
}

void ZVInterfaceEvalMouseClick(ZVExecContext &ctxt, bool &r_clicked)
{
    bool aborted = false;
    // Without a display nothing is asked: the answer is false and aborted stays false, so no error
    // follows.
    r_clicked = ZVDisplayCurrent != nullptr && ZVDisplayCurrent->GetMouseClick(0, aborted);
    if (aborted)
        ZVExecContextLegacyThrow(ctxt, kErrorMouseAborted);
}

// ---- Finds ------------------------------------------------------------------------------------

void ZVInterfaceEvalFoundChunk(ZVExecContext &ctxt, ZVStringRef &r_text) { Found(ctxt, kRangeChunk, r_text); }
void ZVInterfaceEvalFoundText(ZVExecContext &ctxt, ZVStringRef &r_text) { Found(ctxt, kRangeText, r_text); }
void ZVInterfaceEvalFoundLine(ZVExecContext &ctxt, ZVStringRef &r_text) { Found(ctxt, kRangeLine, r_text); }
void ZVInterfaceEvalFoundLoc(ZVExecContext &ctxt, ZVStringRef &r_text) { Found(ctxt, kRangeLocation, r_text); }

void ZVInterfaceEvalFoundField(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    int32_t start, end;
    ZVField *field = ZVFieldFound();
    if (!ZVFieldFoundRange(field, start, end))
        Empty(r_text);
    else
        Format(ctxt, r_text, "field %u", unsigned(NumberOf(ctxt, field, kPropertyNumber)));
}

// ---- The selection -----------------------------------------------------------------------------

void ZVInterfaceDescribeFieldChunk(ZVExecContext &ctxt, ZVField *field, int32_t start, int32_t end,
                                   ZVStringRef &r_text)
{
    // The range itself is not checked here; the caller has to give 0-based bounds that belong to
    // this field's text.
    if (ZVFieldIfOpen(field) == nullptr)
        Empty(r_text);
    else
        DescribeRange(ctxt, field, start, end, kRangeChunk, r_text);
}

void ZVInterfaceEvalSelectedChunk(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    // Passing the focused field makes this the same path as the functions of a given object; with
    // no field focused the answer is empty.
    Selected(ctxt, ZVFocusedField, kRangeChunk, r_text);
}
void ZVInterfaceEvalSelectedText(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    Selected(ctxt, ZVFocusedField, kRangeText, r_text);
}
void ZVInterfaceEvalSelectedLine(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    Selected(ctxt, ZVFocusedField, kRangeLine, r_text);
}

void ZVInterfaceEvalSelectedLoc(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    Selected(ctxt, ZVFocusedField, kRangeLocation, r_text);
}

void ZVInterfaceEvalSelectedChunkOf(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVStringRef &r_text)
{
    ZVField *field;
    if (SelectedOfObject(ctxt, object, field, r_text))
        Selected(ctxt, field, kRangeChunk, r_text);
}
void ZVInterfaceEvalSelectedTextOf(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVStringRef &r_text)
{
    ZVField *field;
    if (SelectedOfObject(ctxt, object, field, r_text))
        Selected(ctxt, field, kRangeText, r_text);
}
void ZVInterfaceEvalSelectedLineOf(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVStringRef &r_text)
{
    ZVField *field;
    if (SelectedOfObject(ctxt, object, field, r_text))
        Selected(ctxt, field, kRangeLine, r_text);
}

void ZVInterfaceEvalSelectedLocOf(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVStringRef &r_text)
{
    ZVField *field;
    if (SelectedOfObject(ctxt, object, field, r_text))
        Selected(ctxt, field, kRangeLocation, r_text);
}

void ZVInterfaceEvalSelectedField(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    // Only the focus matters here: a focused field is named even when its selected range could not
    // be read, and a list field without the focus is not.
    ZVField *field = ZVFocusedField;
    if (field == nullptr)
        Empty(r_text);
    else
        Format(ctxt, r_text, "field %u", unsigned(NumberOf(ctxt, field, kPropertyNumber)));
}

// The image whose paint selection is shown.
void ZVInterfaceEvalSelectedImage(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    ZVImage *image = ZVImageGetSelectionImage();
    if (image == nullptr)
        Empty(r_text);
    else
        Format(ctxt, r_text, "image %u", unsigned(NumberOf(ctxt, image, kPropertyNumber)));
}

void ZVInterfaceEvalSelectedObject(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    if (!ZVSellistGetLongIds(r_text))
    {
        r_text = nullptr;
        NoMemory(ctxt);
    }
}

void ZVInterfaceEvalFocusedObject(ZVExecContext &ctxt, ZVStringRef &r_text)
{
    // Without an active stack, or with one that has no current card, the answer is empty;
    // otherwise there is always an object to name, as the card stands in when no control has the
    // focus.
    ZVCard *card = ZVActiveStack != nullptr ? ZVActiveStack->curcard : nullptr;
    if (card == nullptr)
    {
        Empty(r_text);
        return;
    }
    ZVObject *control = FocusedControl(card);
    Name(ctxt, control != nullptr ? control : card, kZVObjectNameKindLongId, r_text);
}

// ---- Stacks, points and objects ----------------------------------------------------------------

void ZVInterfaceEvalTopStackOf(ZVExecContext &ctxt, uint32_t n, ZVStringRef &r_text)
{
    // Stacks are counted from 1, so 0 is turned into no stack here and gives empty without a
    // lookup.
    Name(ctxt, n > 0 ? ZVStacklistTopStackOf(ZVOpenStacks, n) : nullptr, kZVObjectNameKindLongName, r_text);
}

void ZVInterfaceEvalGlobalLoc(ZVExecContext &, ZVPoint point, ZVPoint &r_point)
{
    // The same offset is added here and subtracted in the local form below, so each undoes the
    // other as long as the stack's window has not moved between the calls.
    r_point = CardToScreen(ZVDefaultStack, point, 1);
}

void ZVInterfaceEvalLocalLoc(ZVExecContext &, ZVPoint point, ZVPoint &r_point)
{
    r_point = CardToScreen(ZVDefaultStack, point, -1);
}

void ZVInterfaceEvalWaitDepth(ZVExecContext &, int32_t &r_depth) { r_depth = ZVDisplayWaitDepth; }

void ZVInterfaceEvalFlushEvents(ZVExecContext &, ZVNameRef name, ZVStringRef &r_result)
{
    // The position in this table is the kind handed to the display, so the order must match what
    // FlushEvents takes: "all" is 0, "keyDown" is 3. A new name has to be placed by its number.
    static const char *const kKinds[] = {"all",      "mouseDown", "mouseUp",   "keyDown", "keyUp",
                                         "autokey", "disk",      "activate", "highlevel", "system"};
    const char *text = name != nullptr ? ZVStringGetNativeCString(ZVNameGetString(name)) : nullptr;
    // A missing or unknown name matches nothing, flushes nothing and raises no error.
    for (uint32_t kind = 0; text != nullptr && kind < sizeof kKinds / sizeof kKinds[0]; kind++)
        if (strcasecmp(text, kKinds[kind]) == 0)
        {
            if (ZVDisplayCurrent != nullptr)
                ZVDisplayCurrent->FlushEvents(kind);
            break;
        }
    Empty(r_result);
}

void ZVInterfaceEvalIntersect(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVObject *other, uint32_t,
                              bool &r_result)
{
    // Threshold 0 is the value that "bounds" stands for in the function below, so the two give the
    // same result.
    r_result = ZVObjectIntersects(object, other, 0);
}

void ZVInterfaceEvalIntersectWithThreshold(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVObject *other, uint32_t,
                                           ZVStringRef threshold, bool &r_result)
{
    // Set first, so the result is defined even when the threshold is refused.
    r_result = false;
    uint32_t value = 0;
    int32_t number;
    const char *text = threshold != nullptr ? ZVStringGetNativeCString(threshold) : nullptr;
    // A number is tried before the words. A negative one fails this test and, matching no word
    // either, ends in the error, as does a missing threshold.
    if (threshold != nullptr && ZVStringToInteger(threshold, number) && number >= 0)
        value = uint32_t(number);
    else if (text != nullptr && strcasecmp(text, "bounds") == 0)
        value = 0;
    else if (text != nullptr && strcasecmp(text, "pixels") == 0)
        value = 1;
    else if (text != nullptr && strcasecmp(text, "opaque pixels") == 0)
        value = 255;
    else
    {
        ZVExecContextLegacyThrow(ctxt, kErrorThreshold);
        return;
    }
    r_result = ZVObjectIntersects(object, other, value);
}

// ---- Image references -----------------------------------------------------------------------------

namespace
{
// "it" becomes the image's long id, or empty when the reference resolves to none.
void SetItToImage(ZVExecContext &ctxt, ZVObject *image)
{
    // An image that was not found still gives a non-null empty string, so "it" is cleared rather
    // than left with an older value. A null id means that Name has already raised the error, and
    // "it" stays as it was.
    ZVStringRef id = nullptr;
    Name(ctxt, image, kZVObjectNameKindLongId, id);
    if (id == nullptr)
        return;
    // Setting "it" reports failure only by its result, so the status is marked here to stop the
    // script; the id is released on both paths.
    if (!ZVExecContextSetIt(ctxt, reinterpret_cast<ZVValueRef>(id)))
        ctxt.status = kZVExecStatusError;
    ZVValueRelease(id);
}
} // namespace

const ZVExecMethodInfo kZVInterfaceResolveImageByIdMethod = {"Interface.ResolveImageById", 3};
const ZVExecMethodInfo kZVInterfaceResolveImageByNameMethod = {"Interface.ResolveImageByName", 3};

void ZVInterfaceExecResolveImageById(ZVExecContext &ctxt, ZVObject *object, uint32_t, uint32_t id)
{
    SetItToImage(ctxt, ZVObjectResolveImageById(object, id));
}

void ZVInterfaceExecResolveImageByName(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVStringRef name)
{
    ZVNameRef key = nullptr;
    // The lookup goes by name value, not by string, so one is made for the call and released after
    // it. A null name is looked up as the empty name.
    if (!ZVNameCreate(name != nullptr ? name : ZVEmptyString, key))
    {
        NoMemory(ctxt);
        return;
    }
    SetItToImage(ctxt, ZVObjectResolveImageByName(object, key));
    ZVValueRelease(key);
}

