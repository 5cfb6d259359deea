// Menu stacks: made from a ring of items on one card, sized once and not resizable; the pointer
// over an item gives it the focus, a release or a key reports the focused item, and an
// accelerator is looked up through the items and their submenus, giving the path of texts.
#include "stacks/menu_stack.h"

#include <string>

#include "display/display_colors.h"
#include "display/theme.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object.h"
#include "objects/object_appearance.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "stacks/control.h"
#include "stacks/stack.h"
#include "objects/stack_object_services.h"

namespace
{
// The items are the controls of the menu's card; each answers for itself.
bool ItemPickText(ZVObject *item, ZVStringRef &r_text) { return static_cast<ZVControl *>(item)->menupicktext(r_text); }

void ItemAccelerator(ZVObject *item, uint32_t &r_key, uint8_t &r_modifiers, bool &r_disabled, ZVStack *&r_submenu)
{
    static_cast<ZVControl *>(item)->menuaccelerator(r_key, r_modifiers, r_submenu);
    r_disabled = (item->flags & kZVObjectFlagDisabled) != 0;
}

// Deepest submenu chain the lookup follows; menus are built at most 30 levels deep.
constexpr uint32_t kMaxDepth = 32;

template <typename Visit> void EachItem(ZVStack *stack, Visit visit)
{
    ZVCard *card = stack != nullptr ? stack->curcard : nullptr;
    if (card == nullptr)
        return;
    uint32_t count = ZVCardCountRefs(card);
    for (uint32_t layer = 1; layer <= count; layer++)
        if (ZVObject *item = ZVCardFindControlByLayer(card, layer))
            if (!visit(item, uint16_t(layer)))
                return;
}

ZVObject *ItemAt(ZVStack *stack, int16_t x, int16_t y, uint16_t &r_number)
{
    ZVObject *found = nullptr;
    EachItem(stack, [&](ZVObject *item, uint16_t number) {
        const ZVRectangle &r = item->rect;
        if (x >= r.x && y >= r.y && x < r.x + int32_t(r.width) && y < r.y + int32_t(r.height))
        {
            found = item;
            r_number = number;
            return false;
        }
        return true;
    });
    return found;
}

uint16_t NumberOf(ZVStack *stack, ZVObject *wanted)
{
    uint16_t found = 0;
    EachItem(stack, [&](ZVObject *item, uint16_t number) {
        if (item != wanted)
            return true;
        found = number;
        return false;
    });
    return found;
}

// The card's focused item; none.
ZVObject *Focused(ZVStack *stack)
{
    return stack->curcard != nullptr ? ZVCardGetFocusedControl(stack->curcard) : nullptr;
}

// The menu's looks. A list, the "Macintosh" look and the native theme give the card a flat
// one-pixel border; under the native theme a menu of items takes the theme's menu colours
// wherever the stack of the button it belongs to sets none of its own.
void ApplyLooks(ZVStack *stack, ZVCard *card, bool field)
{
    int32_t kind = ZVCurrentTheme != nullptr ? ZVCurrentTheme->GetKind() : 0;
    bool theme_mac = ZVCurrentTheme != nullptr && ZVCurrentTheme->GetLookAndFeel() == kZVLookAndFeelMacintosh;
    bool mac = ZVLookAndFeel == kZVLookAndFeelMacintosh;
    if ((field && ZVLookAndFeel != kZVLookAndFeelMotif) || mac || theme_mac || kind == 6)
    {
        card->borderwidth = 1;
        if (mac || theme_mac || field || kind == 6)
            card->flags &= ~uint32_t(kZVObjectFlagThreeD);
    }
    if (field || kind != 6)
        return;
    ZVObject *owner = stack->owner != nullptr ? stack->owner->getstack() : nullptr;
    static const struct
    {
        uint32_t slot;
        int32_t theme_index;
    } kColors[] = {{kZVColorSlotBack, 2}, {kZVColorSlotBorder, 3}, {kZVColorSlotFore, 0}, {kZVColorSlotHilite, 1}};
    ZVThemeWidget menu = {kZVThemeWidgetMenu, 0, 0, kZVThemePartNone, kZVThemeDataNone, nullptr, 0};
    for (const auto &color : kColors)
    {
        if (owner != nullptr && ZVObjectGetColorSlot(owner, color.slot) != nullptr)
            continue;
        ZVStringRef text = nullptr;
        ZVColor value = {};
        if (ZVCurrentTheme->GetMenuColor(menu, color.theme_index, text) && !ZVStringIsEmpty(text) &&
            ZVDisplayParseColorText(text, value))
            ZVObjectSetColorSlot(stack, color.slot, &value, nullptr);
        ZVValueRelease(text);
    }
}

bool Find(ZVStack *stack, uint32_t key, uint8_t modifiers, uint32_t depth, std::u16string &r_path, bool &r_disabled)
{
    bool found = false;
    EachItem(stack, [&](ZVObject *item, uint16_t) {
        uint32_t item_key = 0;
        uint8_t item_modifiers = 0;
        bool disabled = false;
        ZVStack *submenu = nullptr;
        ItemAccelerator(item, item_key, item_modifiers, disabled, submenu);
        ZVStringRef text = nullptr;
        if (item_key != 0 && item_key == key && item_modifiers == modifiers)
        {
            ItemPickText(item, text);
            r_path = ZVMenuTextOf(text);
            r_disabled = disabled;
            found = true;
        }
        else if (submenu != nullptr && depth < kMaxDepth)
        {
            std::u16string inner;
            if (Find(submenu, key, modifiers, depth + 1, inner, r_disabled))
            {
                ItemPickText(item, text);
                r_path = ZVMenuTextOf(text) + u"|" + inner;
                found = true;
            }
        }
        ZVValueRelease(text);
        return !found;
    });
    return found;
}
} // namespace

std::u16string ZVMenuTextOf(ZVStringRef string)
{
    std::u16string text;
    uint32_t length = string != nullptr ? ZVStringGetLength(string) : 0;
    for (uint32_t i = 0; i < length; i++)
        text.push_back(char16_t(ZVStringGetCharAtIndex(string, i)));
    return text;
}

ZVStringRef ZVMenuStringOf(const std::u16string &text)
{
    ZVStringRef made = nullptr;
    if (!ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size()), made))
        made = ZVValueRetain(ZVEmptyString);
    return made;
}

void ZVStackInitNew(ZVStack *stack, uint16_t width, uint16_t height, ZVObject *items)
{
    stack->stackbits |= kZVStackByteMenu;
    stack->state &= ~uint32_t(kZVObjectStateInternal);
    stack->flags &= ~uint32_t(kZVStackFlagResizable);
    stack->rect.width = stack->minwidth = stack->maxwidth = width;
    stack->rect.height = stack->minheight = stack->maxheight = height;
    ZVCard *card = nullptr;
    if (!ZVStackCreateCard(stack, card))
        return;
    stack->curcard = card;
    card->state &= ~uint32_t(kZVObjectStateInternal);
    card->flags |= kZVObjectFlagShowBorder;
    card->owner = stack;
    ApplyLooks(stack, card, items != nullptr && items->gettype() == kZVObjectTypeField);
    // Each item in ring order gets a fresh id of the menu stack and a place on its card.
    while (items != nullptr)
    {
        ZVObject *item = ZVDLListRemove(items, items);
        item->id = ZVStackNextId(stack);
        item->state &= ~uint32_t(kZVObjectStateInternal);
        item->owner = stack;
        ZVStackAppendControl(stack, item);
        ZVCardAppendRefId(card, item->id);
    }
}

bool ZVStackIsMenu(ZVStack *stack) { return stack != nullptr && (stack->stackbits & kZVStackByteMenu) != 0; }

void ZVStackMenuMouseMove(ZVStack *stack, int16_t x, int16_t y)
{
    uint16_t number = 0;
    ZVObject *item = ItemAt(stack, x, y, number);
    if (stack->curcard != nullptr && item != Focused(stack))
        ZVCardFocusControl(stack->curcard, item);
}

void ZVStackMenuMouseUp(ZVStack *stack, uint16_t button, ZVStringRef &r_text, uint16_t &r_number)
{
    (void)button;
    r_text = nullptr;
    r_number = 0;
    ZVObject *item = Focused(stack);
    if (item == nullptr)
        return;
    if (ItemPickText(item, r_text))
        r_number = NumberOf(stack, item);
    else
    {
        // A cascading item picks nothing itself.
        ZVValueRelease(r_text);
        r_text = nullptr;
    }
}

void ZVStackMenuKeyDown(ZVStack *stack, uint32_t key, uint8_t modifiers, ZVStringRef &r_text, uint16_t &r_number)
{
    (void)modifiers;
    r_text = nullptr;
    r_number = 0;
    if (!ZVStackIsMenu(stack))
    {
        if (stack->curcard != nullptr)
            stack->curcard->keydown(nullptr, key);
        return;
    }
    if (ZVObject *item = Focused(stack))
        if (ItemPickText(item, r_text))
            r_number = NumberOf(stack, item);
    if (stack->curcard != nullptr)
    {
        stack->curcard->keydown(nullptr, key);
        ZVCardFocusControl(stack->curcard, nullptr);
    }
}

void ZVStackFindAcceleratorItem(ZVStack *stack, uint32_t key, uint8_t modifiers, ZVStringRef &r_text, bool &r_disabled)
{
    std::u16string path;
    r_disabled = false;
    if (!Find(stack, key, modifiers, 0, path, r_disabled))
        path.clear();
    r_text = ZVMenuStringOf(path);
}

ZVObject *ZVStackMenuItemAt(ZVStack *stack, uint16_t wanted)
{
    ZVObject *found = nullptr;
    EachItem(stack, [&](ZVObject *item, uint16_t number) {
        if (number != wanted)
            return true;
        found = item;
        return false;
    });
    return found;
}

void ZVStackMenuMoveHighlight(ZVStack *stack, bool forward)
{
    if (stack->curcard == nullptr)
        return;
    uint16_t count = uint16_t(ZVCardCountRefs(stack->curcard));
    uint16_t at = NumberOf(stack, Focused(stack));
    for (uint16_t step = 0; step < count; step++)
    {
        at = forward ? uint16_t(at % count + 1) : uint16_t(at <= 1 ? count : at - 1);
        ZVObject *item = ZVStackMenuItemAt(stack, at);
        uint32_t key = 0;
        uint8_t modifiers = 0;
        bool disabled = false;
        ZVStack *submenu = nullptr;
        if (item != nullptr)
            ItemAccelerator(item, key, modifiers, disabled, submenu);
        if (item != nullptr && !disabled)
        {
            ZVCardFocusControl(stack->curcard, item);
            return;
        }
    }
}
