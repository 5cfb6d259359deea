// The field and the mouse: a press places the caret or clicks a list line, a drag extends the
// selection or follows the list, a double press selects a word, a press inside the selection
// waits for the release (or a drag of the text), and a release over link text of a locked
// field reports the link.
#include "text/field.h"

#include "display/display.h"
#include "foundation/foundation.h"
#include "objects/object_events.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "stacks/stack.h"

bool ZVField::mousedown(uint16_t button)
{
    if (button == 1)
        ZVClickField = this;
    // A list hilites the line under the pointer, locked or not; the release tells the script.
    if (button == 1 && opened > 0 && (flags & kZVFieldFlagListBehavior) != 0)
    {
        uint16_t modifiers = ZVDisplayQueryModifiers();
        ZVMouseField = this;
        state |= kZVControlStatePressed;
        if (ZVFieldClickList(this, ZVFieldLineAtPoint(this, my), (modifiers & kZVModifierShift) != 0,
                             (modifiers & kZVModifierControl) != 0))
            state |= kZVFieldStateSelecting;
        return ZVControl::mousedown(button);
    }
    if (button != 1 || opened == 0 || (flags & kZVFieldFlagLockText) != 0)
        return ZVControl::mousedown(button);
    ZVMouseField = this;
    state = (state | kZVControlStatePressed) & ~uint32_t(kZVFieldStateSelectionPressed);
    int32_t index = ZVFieldIndexAtPoint(this, mx, my);
    // A single press inside the selection of the focused field leaves it for a drag; the
    // release places the caret when no drag came.
    int32_t start = 0, end = 0;
    bool multiple = ZVDisplayCurrent != nullptr && ZVDisplayCurrent->IsDoubleClick();
    if (!multiple && (ZVDisplayQueryModifiers() & kZVModifierShift) == 0 && ZVFocusedField == this &&
        (state & kZVControlStateFocused) != 0 && ZVFieldGetSelectedRange(this, start, end) && index >= start &&
        index < end)
    {
        state |= kZVFieldStateSelectionPressed;
        return ZVControl::mousedown(button);
    }
    if ((state & kZVControlStateFocused) == 0)
    {
        ZVCard *card = ZVObjectFindCard(this, 0);
        if (card != nullptr)
            ZVCardFocusControl(card, this);
        if (ZVFocusedField != this)
            focusin();
    }
    ZVFieldSelectRange(this, index, index, true);
    anchor_index = index;
    return ZVControl::mousedown(button);
}

namespace
{

uint32_t FocusLineNumber(ZVField *field)
{
    uint32_t number = 1;
    for (ZVParagraph *p = field->paragraphs; p != nullptr && p != field->focuspara; number++)
    {
        p = p->next_paragraph();
        if (p == field->paragraphs)
            return 0;
    }
    return field->focuspara != nullptr ? number : 0;
}

// A drag over a list moves the hilite, or with multipleHilites stretches the run from the line
// pressed; a locked autoArm list hilites the line under the pointer as it moves.
void TrackList(ZVField *field, int16_t y)
{
    uint32_t line = ZVFieldLineAtPoint(field, y);
    if (line == 0)
        return;
    bool pressed = (field->state & kZVControlStatePressed) != 0 && ZVMouseField == field;
    if (pressed && (field->state & kZVFieldStateSelecting) != 0 && (field->flags & kZVFieldFlagToggleHilites) == 0)
    {
        bool multiple = (field->flags & kZVFieldFlagMultipleHilites) != 0;
        if (multiple || line != FocusLineNumber(field))
            ZVFieldClickList(field, line, multiple, false);
    }
    else if (!pressed && (field->flags & kZVFieldFlagAutoArm) != 0 && (field->flags & kZVFieldFlagLockText) != 0 &&
             line != FocusLineNumber(field))
    {
        int32_t only = int32_t(line);
        ZVFieldSetHilitedLines(field, &only, 1, false);
        ZVFieldRedrawAll(field);
    }
}

} // namespace

bool ZVField::mousemove(int16_t x, int16_t y)
{
    bool handled = ZVControl::mousemove(x, y);
    if (opened > 0 && (flags & kZVFieldFlagListBehavior) != 0)
    {
        TrackList(this, y);
        return handled;
    }
    if ((state & kZVFieldStateDropCaret) != 0)
        ZVFieldTrackDrop(this);
    else if ((state & kZVControlStatePressed) != 0 && ZVMouseField == this && (flags & kZVFieldFlagLockText) == 0 &&
             (state & kZVFieldStateSelectionPressed) == 0)
    {
        int32_t index = ZVFieldIndexAtPoint(this, x, y);
        ZVFieldSelectRange(this, index < anchor_index ? index : anchor_index, index < anchor_index ? anchor_index : index,
                           true);
    }
    return handled;
}

bool ZVField::doubledown(uint16_t button)
{
    // A toggling list takes the second press as another click.
    if (button == 1 && (flags & kZVFieldFlagListBehavior) != 0 && (flags & kZVFieldFlagToggleHilites) != 0)
        return mousedown(button);
    if (button == 1 && opened > 0 && paragraphs != nullptr && (flags & kZVFieldFlagLockText) == 0)
    {
        int32_t start = 0, end = 0;
        ZVFieldWordAt(this, ZVFieldIndexAtPoint(this, mx, my), start, end);
        anchor_index = start;
        ZVFieldSelectRange(this, start, end, true);
    }
    return ZVControl::doubledown(button);
}

bool ZVField::doubleup(uint16_t button)
{
    if (button == 1 && (flags & kZVFieldFlagListBehavior) != 0 && (flags & kZVFieldFlagToggleHilites) != 0)
        return mouseup(button, false);
    return ZVControl::doubleup(button);
}

bool ZVField::mouseup(uint16_t button, bool released)
{
    bool pressed = (state & kZVControlStatePressed) != 0;
    state &= ~kZVControlStatePressed;
    if (button == 1 && (state & kZVFieldStateSelectionPressed) != 0)
    {
        state &= ~uint32_t(kZVFieldStateSelectionPressed);
        anchor_index = ZVFieldIndexAtPoint(this, mx, my);
        ZVFieldSelectRange(this, anchor_index, anchor_index, true);
    }
    if (button == 1 && (state & kZVFieldStateSelecting) != 0 && (flags & kZVFieldFlagListBehavior) != 0)
    {
        state &= ~kZVFieldStateSelecting;
        ZVControlSendMessage(this, "selectionChanged");
    }
    // A release over link text of a locked field tells the script which link it was.
    if (button == 1 && released && opened > 0 && (flags & kZVFieldFlagLockText) != 0)
    {
        ZVStringRef link = ZVFieldLinkAt(this, ZVFieldIndexAtPoint(this, mx, my));
        char *utf8 = nullptr;
        uint32_t count = 0;
        if (link != nullptr && ZVStringConvertToUTF8(link, utf8, count))
        {
            ZVControlSendWithString(this, "linkClicked", utf8);
            ZVMemoryDeallocate(utf8);
        }
    }
    (void)pressed;
    return ZVControl::mouseup(button, released);
}
