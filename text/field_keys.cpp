// Typing into a field and moving its caret with keys, the focus, and placing the caret and
// selecting with the pointer.
#include "text/field.h"

#include <string>

#include "foundation/foundation.h"
#include "objects/object_events.h"
#include "text/paragraph_layout.h"

namespace
{

constexpr uint32_t kKeyHome = 0xFF50, kKeyEnd = 0xFF57;

bool IsEditable(ZVField *field)
{
    return field->opened > 0 && field->paragraphs != nullptr && (field->flags & kZVFieldFlagLockText) == 0;
}

void SendTextChanged(ZVField *field)
{
    field->state |= kZVFieldStateChanged;
    ZVControlSendMessage(field, "textChanged");
}

} // namespace

bool ZVFieldTypeText(ZVField *field, ZVStringRef text)
{
    if (!IsEditable(field))
        return false;
    int32_t start = 0, end = 0;
    if (!ZVFieldGetSelectedRange(field, start, end))
        start = end = ZVFieldGetTextLength(field, nullptr) - 1;
    if (!ZVFieldReplaceRange(field, 0, start, end, text))
        return false;
    int32_t caret = start + int32_t(ZVStringGetLength(text));
    ZVFieldSelectRange(field, caret, caret, true);
    SendTextChanged(field);
    return true;
}

bool ZVFieldKeyDown(ZVField *field, ZVStringRef text, uint32_t key)
{
    if (field->opened == 0 || field->paragraphs == nullptr)
        return false;
    int32_t start = 0, end = 0;
    bool has = ZVFieldGetSelectedRange(field, start, end);
    int32_t last = ZVFieldGetTextLength(field, nullptr) - 1;
    switch (key)
    {
    case kZVKeyLeft:
    case kZVKeyRight:
    {
        int32_t caret = !has ? 0 : start != end ? (key == kZVKeyLeft ? start : end)
                                                : end + (key == kZVKeyLeft ? -1 : 1);
        caret = caret < 0 ? 0 : caret > last ? last : caret;
        ZVFieldSelectRange(field, caret, caret, true);
        return true;
    }
    case kKeyHome:
    case kKeyEnd:
    {
        int32_t caret = key == kKeyHome ? 0 : last;
        ZVFieldSelectRange(field, caret, caret, true);
        return true;
    }
    case kZVKeyBackSpace:
    case kZVKeyDelete:
    {
        if (!IsEditable(field) || !has)
            return true;
        if (start == end)
        {
            if (key == kZVKeyBackSpace && start > 0)
                start--;
            else if (key == kZVKeyDelete && end < last)
                end++;
        }
        if (start == end)
            return true;
        ZVStringRef empty = nullptr;
        if (!ZVStringCreateWithCString("", empty))
            return true;
        if (ZVFieldReplaceRange(field, 0, start, end, empty))
        {
            ZVFieldSelectRange(field, start, start, true);
            SendTextChanged(field);
        }
        ZVValueRelease(empty);
        return true;
    }
    case kZVKeyReturn:
    case kZVKeyEnter:
    {
        ZVStringRef feed = nullptr;
        if (ZVStringCreateWithCString("\n", feed))
        {
            ZVFieldTypeText(field, feed);
            ZVValueRelease(feed);
        }
        return true;
    }
    default:
        break;
    }
    if (text != nullptr && ZVStringGetLength(text) > 0 && key < 0xFF00)
        return ZVFieldTypeText(field, text);
    return false;
}

bool ZVField::keydown(ZVStringRef text, uint32_t key)
{
    if ((state & kZVControlStateBusy) != 0)
        return false;
    if (ZVObject::keydown(text, key))
        return true;
    return ZVFieldKeyDown(this, text, key);
}

void ZVField::focusin()
{
    ZVFocusedField = this;
    if (focuspara == nullptr)
        focuspara = paragraphs;
    if ((flags & kZVFieldFlagAutoTab) != 0)
        ZVFieldSelectRange(this, 0, ZVFieldGetTextLength(this, nullptr) - 1, true);
    else
        ZVFieldPlaceCaret(this, true, true);
    state &= ~kZVFieldStateChanged;
    ZVControlSendMessage(this, "openField");
}

void ZVField::focusout()
{
    ZVFieldHideCaret(this);
    if (ZVFocusedField == this)
        ZVFocusedField = nullptr;
    ZVControlSendMessage(this, (state & kZVFieldStateChanged) != 0 ? "closeField" : "exitField");
    state &= ~kZVFieldStateChanged;
}

int32_t ZVFieldIndexAtPoint(ZVField *field, int16_t x, int16_t y)
{
    if (field->opened == 0 || field->paragraphs == nullptr)
        return 0;
    int32_t local_y = y - ZVFieldGetTextOriginY(field) - field->topy;
    int32_t local_x = x - ZVFieldGetTextOriginX(field);
    int32_t offset = 0;
    for (ZVParagraph *p = field->toppara != nullptr ? field->toppara : field->paragraphs; p != nullptr;)
    {
        int32_t height = ZVParagraphGetHeight(p, uint16_t(field->fixedheight));
        bool last = p->next_paragraph() == field->paragraphs;
        if (local_y < height || last)
        {
            int32_t before = 0;
            for (ZVParagraph *q = field->paragraphs; q != p; q = q->next_paragraph())
                before += int32_t(ZVParagraphGetLength(q)) + 1;
            int32_t inside = local_y < 0 ? 0 : local_y >= height ? height - 1 : local_y;
            return before + ZVParagraphGetIndexAtPoint(p, local_x, inside, uint16_t(field->fixedheight), false);
        }
        local_y -= height;
        offset++;
        p = p->next_paragraph();
    }
    return 0;
}

bool ZVField::mousedown(uint16_t button)
{
    if (button != 1 || opened == 0 || (flags & kZVFieldFlagLockText) != 0)
        return ZVControl::mousedown(button);
    ZVMouseField = this;
    state |= kZVControlStatePressed;
    int32_t index = ZVFieldIndexAtPoint(this, mx, my);
    if (ZVFocusedField != this)
    {
        ZVFocusedField = this;
        ZVControlSendMessage(this, "openField");
    }
    ZVFieldSelectRange(this, index, index, true);
    anchor_index = index;
    return ZVControl::mousedown(button);
}

bool ZVField::mousemove(int16_t x, int16_t y)
{
    bool handled = ZVControl::mousemove(x, y);
    if ((state & kZVControlStatePressed) != 0 && ZVMouseField == this && (flags & kZVFieldFlagLockText) == 0)
    {
        int32_t index = ZVFieldIndexAtPoint(this, x, y);
        ZVFieldSelectRange(this, index < anchor_index ? index : anchor_index, index < anchor_index ? anchor_index : index,
                           true);
    }
    return handled;
}

bool ZVField::mouseup(uint16_t button, bool released)
{
    state &= ~kZVControlStatePressed;
    return ZVControl::mouseup(button, released);
}
