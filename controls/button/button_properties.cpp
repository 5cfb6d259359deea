// The button's property table: styles and their flag sets, the arm and hilite flags, labels,
// menus and menu history, accelerators and mnemonics, the default flag, the text, the six icons,
// the hilite per card and the menu mode. The rows are generated from
// script/tables/properties_button.tsv; the table's parent is the control table.
#include <cstdio>
#include <string>

#include "controls/button/button.h"
#include "stacks/control_properties.h"
#include "foundation/foundation.h"
#include "script/variable.h"
#include "objects/object_appearance.h"
#include "objects/property_table.h"
#include "objects/startup_tables.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/property_types.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/menu_stack.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"

namespace
{
// The numbers, not the list positions, end up in the button's icongravity, so reordering rows is
// harmless but renumbering them changes what existing buttons report. SetIconGravity keeps five
// bits, so a new number has to stay at or below 31; the largest here is 12.
const ZVExecEnumTypeElementInfo kGravity[] = {
    {"", 0, 0},        {"left", 1, 0},     {"right", 3, 0},      {"bottom", 4, 0},     {"top", 2, 0},
    {"topLeft", 5, 0}, {"topRight", 6, 0}, {"bottomLeft", 7, 0}, {"bottomRight", 8, 0}, {"center", 9, 0},
    {"resize", 10, 0}, {"resizeAspect", 11, 0}, {"resizeAspectFill", 12, 0},
};

// "Interface.ButtonIcon": an id, or the name of an image.
struct IconValue
{
    uint32_t kind; // 0 an id, 1 a name
    // For kind 0 this holds the id itself. For kind 1 it holds a ZVStringRef cast to an integer,
    // with one reference that this value owns until IconFree gives it back.
    uintptr_t value;
};
void IconParse(ZVExecContext &, ZVStringRef text, void *r_buffer)
{
    IconValue value = {0, 0};
    int32_t number = 0;
    // Text that reads as an integer is taken as an id, so an image whose name is a number, such as
    // "1005", cannot be reached by that name here. Other text becomes kind 1 and is looked up
    // later, in SetIcon.
    if (ZVStringToInteger(text, number))
        value.value = uintptr_t(uint32_t(number));
    else
    {
        value.kind = 1;
        value.value = reinterpret_cast<uintptr_t>(ZVValueRetain(text));
    }
    *static_cast<IconValue *>(r_buffer) = value;
}
void IconFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    const IconValue &value = *static_cast<const IconValue *>(buffer);
    char digits[16];
    // GetIcon fills in kind 0, so the value printed is an id. It goes through int32_t, which
    // matches the integer type IconParse reads: id 4294967295 prints as "-1". The longest result,
    // "-2147483648", takes 12 bytes with its terminator and fits the buffer.
    snprintf(digits, sizeof digits, "%d", int32_t(uint32_t(value.value)));
    if (!ZVStringCreateWithCString(digits, r_text))
        ctxt.status = kZVExecStatusError;
}
void IconFree(ZVExecContext &, void *buffer)
{
    IconValue &value = *static_cast<IconValue *>(buffer);
    if (value.kind == 1)
        ZVValueRelease(reinterpret_cast<ZVStringRef>(value.value));
    // Resetting to id 0 drops the pointer just released, so freeing the same buffer again releases
    // nothing.
    value = {0, 0};
}
} // namespace

const ZVExecEnumTypeInfo ZVButtonGravityTypeInfo = {"Interface.ButtonGravity", sizeof(kGravity) / sizeof(kGravity[0]),
                                                    kGravity};
// The buffer size and the three functions belong together: each of them casts its buffer to
// IconValue, as GetIcon and SetIcon do.
const ZVExecCustomTypeInfo ZVButtonIconTypeInfo = {"Interface.ButtonIcon", sizeof(IconValue), IconParse, IconFormat,
                                                   IconFree};

namespace
{
// An unchecked cast: the target's object must already be known to be a button. ZVObjectAsButton is
// the checked way in.
ZVButton *ButtonOf(void *target) { return static_cast<ZVButton *>(static_cast<ZVPropertyTarget *>(target)->object); }
ZVCard *CardOf(void *target)
{
    ZVPropertyTarget *t = static_cast<ZVPropertyTarget *>(target);
    ZVStack *stack = t->object->getstack();
    if (stack == nullptr)
        return nullptr;
    // A part id of 0 means no card was named. An id the stack has no card for is treated the same
    // way, and both fall back to the current card. The result is null when the button has no
    // stack, and it can be null if the stack has no current card.
    ZVCard *card = t->part_id != 0 ? ZVStackFindCard(stack, t->part_id) : nullptr;
    return card != nullptr ? card : stack->curcard;
}
void Redraw(ZVButton *button) { ZVObjectRedrawIfOpen(button); }
// String getters hand the caller a reference of its own, and an unset slot, held as null, reads as
// the empty string.
ZVStringRef Retained(ZVStringRef string) { return ZVValueRetain(string != nullptr ? string : ZVEmptyString); }
void Store(ZVStringRef &x_slot, ZVStringRef value)
{
    // The old string is released before the new one is retained, so passing the slot's own string
    // could free it in between. Callers rule that out by returning early when Same finds the two
    // equal.
    ZVValueRelease(x_slot);
    // Empty is stored as null. StoreLabel and StoreText rely on this when they derive their "has"
    // flags from a null test.
    x_slot = ZVStringIsEmpty(value) ? nullptr : ZVValueRetain(value);
}
bool Same(ZVStringRef a, ZVStringRef b)
{
    // Null and empty count as equal, matching how Store keeps them. The comparison is exact, so
    // changing "ok" to "OK" is a change.
    return ZVStringIsEqualTo(a != nullptr ? a : ZVEmptyString, b != nullptr ? b : ZVEmptyString, kZVStringOptionCompareExact);
}
void Encode(ZVExecContext &ctxt, ZVStringRef string, ZVDataRef &r_value)
{
    if (!ZVStringEncodeToData(string != nullptr ? string : ZVEmptyString, kZVStringEncodingUTF16, false, r_value))
        ctxt.status = kZVExecStatusError;
}
bool Decode(ZVExecContext &ctxt, ZVDataRef data, ZVStringRef &r_string)
{
    // Null data is an error, not an empty string. On failure the status is set and r_string must
    // not be used, so callers return at once without storing or releasing anything.
    if (data != nullptr && ZVStringDecodeData(data, kZVStringEncodingUTF16, false, r_string))
        return true;
    ctxt.status = kZVExecStatusError;
    return false;
}

// ---- Flags and states -----------------------------------------------------------------------------

template <uint32_t Bits> void GetFlag(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (ButtonOf(target)->flags & Bits) != 0;
}
bool ChangeFlag(ZVButton *button, uint32_t bits, bool value)
{
    // The whole word is compared before and after, so with several bits in the mask a change to
    // any one of them counts. Callers use the result to skip redraws when a script sets the value
    // already in force.
    uint32_t old = button->flags;
    button->flags = value ? button->flags | bits : button->flags & ~bits;
    return button->flags != old;
}
template <uint32_t Bits> void SetFlag(ZVExecContext &, void *target, bool value)
{
    if (ChangeFlag(ButtonOf(target), Bits, value))
        Redraw(ButtonOf(target));
}
template <uint32_t Bits> void SetLayerFlag(ZVExecContext &, void *target, bool value)
{
    ZVButton *button = ButtonOf(target);
    if (!ChangeFlag(button, Bits, value))
        return;
    // Marked before the redraw is requested, so that the redraw already finds the layer attributes
    // flagged as changed.
    button->layerattrschanged = 1;
    Redraw(button);
}
template <uint32_t Bits> void GetState(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (ButtonOf(target)->state & Bits) != 0;
}
template <uint32_t Bits> void SetState(ZVExecContext &, void *target, bool value)
{
    // These bits live in the button's state word, not in flags, so they go through
    // ZVObjectChangeStateFlag and not ChangeFlag.
    if (ZVObjectChangeStateFlag(ButtonOf(target), value, Bits))
        Redraw(ButtonOf(target));
}
void SetVisited(ZVExecContext &, void *target, bool value)
{
    ZVButton *button = ButtonOf(target);
    bool changed = ZVObjectChangeStateFlag(button, value, kZVButtonStateVisited);
    // The icon is chosen again even when the visited bit did not change; only the redraw depends
    // on a change.
    ZVButtonSelectIcon(button);
    if (changed)
        Redraw(button);
}

// ---- Style ----------------------------------------------------------------------------------------------

void GetStyle(ZVExecContext &, void *target, int32_t &r_value)
{
    // The style a script sees is partly derived. A menu button reads as 8 when its stack has the
    // HC addressing flag and as 5 otherwise. A standard button is split into four by its flags,
    // and the order of the tests matters: one that is not opaque reads as 9 even with a shadow or
    // a border, and one with a shadow reads as 10 whether or not it has a border.
    ZVButton *button = ButtonOf(target);
    uint8_t style = ZVButtonGetStyle(button);
    if (style == kZVButtonStyleMenu)
        r_value = (button->getstack() != nullptr && (button->getstack()->flags & kZVStackFlagHCAddressing) != 0) ? 8 : 5;
    else if (style != kZVButtonStyleStandard)
        r_value = style;
    else if ((button->flags & kZVObjectFlagOpaque) == 0)
        r_value = 9;
    else if ((button->flags & kZVObjectFlagShadow) != 0)
        r_value = 10;
    else if ((button->flags & kZVObjectFlagShowBorder) != 0)
        r_value = 0;
    else
        r_value = 11;
}

struct StyleBits
{
    // The script's number for the style, as GetStyle reports it, which is not always the number
    // held in the style field of the flags.
    int32_t style;
    // Flags that SetStyle adds for this style. Rows 5 and 8 are identical, so the button does not
    // remember which one was set: GetStyle tells them apart by the stack. Setting 8 in a stack
    // without the HC addressing flag reads back as 5.
    uint32_t bits;
};
const StyleBits kStyleBits[] = {
    {0, 0xE0000260}, {1, 0x40000261}, {3, 0x3},        {4, 0x4},        {5, 0x20000265}, {8, 0x20000265},
    {6, 0x40000006}, {7, 0xE0000267}, {9, 0x200},      {10, 0xE00002E0}, {11, 0x60000240},
};

void SetStyle(ZVExecContext &, void *target, int32_t value)
{
    ZVButton *button = ButtonOf(target);
    // The old style's bits are cleared first because the table rows are only ORed in; otherwise a
    // border or shadow from the old style would survive. A value with no row, such as 2, adds
    // nothing and leaves these bits clear.
    button->flags &= ~uint32_t(kZVButtonFlagStyle | 0x20 | 0x40 | 0x80 | 0x200 | 0x400);
    ZVButtonFreeMenu(button, false);
    for (const StyleBits &row : kStyleBits)
        if (row.style == value)
            button->flags |= row.bits;
    if (value == 4)
        button->flags &= ~uint32_t(kZVButtonFlagSharedHilite);
    // A check box or radio button shows its state by its mark: the border a new button has
    // while hilited would box it in.
    if (value == 3 || value == 4)
        button->flags &= ~uint32_t(kZVButtonFlagHiliteBorder);
    // The tab list is needed once the button is both a menu and tabbed. The two properties can be
    // set in either order, so SetMenuMode makes the same check from its side.
    if ((value == 5 || value == 8) && button->menumode == kZVButtonMenuTabbed)
        ZVButtonSplitTabs(button);
    button->layerattrschanged = 1;
    Redraw(button);
}

// ---- Labels and text -------------------------------------------------------------------------------------

void StoreLabel(ZVButton *button, ZVStringRef value)
{
    // An equal label returns before Store, which also keeps Store from releasing the very string
    // it is about to retain.
    if (Same(button->label, value))
        return;
    Store(button->label, value);
    // The flag mirrors whether a label is stored. An empty label clears it, since Store has turned
    // the empty string into null.
    button->flags = button->label != nullptr ? button->flags | kZVButtonFlagHasLabel
                                             : button->flags & ~uint32_t(kZVButtonFlagHasLabel);
    // The mnemonic is removed and installed again after the new label is in place, so the
    // installation works with the new text.
    ZVButtonRemoveMnemonic(button);
    ZVButtonInstallMnemonic(button);
    Redraw(button);
}
void GetLabel(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    // A combo box's label can lag behind its field, so it is brought up to date before the stored
    // label is read.
    ZVButtonSyncLabelFromCombo(ButtonOf(target));
    r_value = Retained(ButtonOf(target)->label);
}
void SetLabel(ZVExecContext &, void *target, ZVStringRef value) { StoreLabel(ButtonOf(target), value); }
void GetEffectiveLabel(ZVExecContext &, void *target, ZVStringRef &r_value) { r_value = ZVButtonGetLabel(ButtonOf(target)); }
void GetUnicodeLabel(ZVExecContext &ctxt, void *target, ZVDataRef &r_value) { Encode(ctxt, ButtonOf(target)->label, r_value); }
void GetEffectiveUnicodeLabel(ZVExecContext &ctxt, void *target, ZVDataRef &r_value)
{
    ZVStringRef label = ZVButtonGetLabel(ButtonOf(target));
    Encode(ctxt, label, r_value);
    // ZVButtonGetLabel hands over a reference. GetEffectiveLabel passes it on to its caller, while
    // here it has to be released once the text is encoded.
    ZVValueRelease(label);
}
void SetUnicodeLabel(ZVExecContext &ctxt, void *target, ZVDataRef value)
{
    ZVStringRef label = nullptr;
    if (!Decode(ctxt, value, label))
        return;
    StoreLabel(ButtonOf(target), label);
    // Store took its own reference if it kept the label, so the decoded string is released here in
    // either case.
    ZVValueRelease(label);
}

void StoreText(ZVButton *button, ZVStringRef value)
{
    if (Same(button->text, value))
    {
        // Even with the same text the menu label may be out of step with the chosen item, so it is
        // checked again. The menu and the menu history stay as they are.
        if (ZVButtonUpdateMenuLabel(button))
            Redraw(button);
        return;
    }
    // The menu is freed before the text it belongs to is replaced.
    ZVButtonFreeMenu(button, true);
    Store(button->text, value);
    button->flags = button->text != nullptr ? button->flags | kZVButtonFlagHasText
                                            : button->flags & ~uint32_t(kZVButtonFlagHasText);
    // A new text starts again at its first item. This has to come before ZVButtonUpdateMenuLabel,
    // so that the label is worked out with the new history and not with an item number from the
    // old text.
    button->menuhistory = 1;
    bool changed = ZVButtonUpdateMenuLabel(button);
    // Tabs are drawn from the text itself, so a tabbed button is redrawn even if its label stayed
    // the same. For other buttons a new text with an unchanged label needs no redraw.
    if (changed || button->menumode == kZVButtonMenuTabbed)
        Redraw(button);
}
void GetText(ZVExecContext &, void *target, ZVStringRef &r_value) { r_value = Retained(ButtonOf(target)->text); }
void SetText(ZVExecContext &, void *target, ZVStringRef value) { StoreText(ButtonOf(target), value); }
void GetUnicodeText(ZVExecContext &ctxt, void *target, ZVDataRef &r_value) { Encode(ctxt, ButtonOf(target)->text, r_value); }
void SetUnicodeText(ZVExecContext &ctxt, void *target, ZVDataRef value)
{
    ZVStringRef text = nullptr;
    if (!Decode(ctxt, value, text))
        return;
    StoreText(ButtonOf(target), text);
    ZVValueRelease(text);
}

void GetLabelWidth(ZVExecContext &, void *target, uint32_t &r_value) { r_value = ButtonOf(target)->labelwidth; }
void SetLabelWidth(ZVExecContext &, void *target, uint32_t value)
{
    ZVButton *button = ButtonOf(target);
    button->labelwidth = uint16_t(value);
    // A width of 0 means no label width: it clears the flag as well as the number.
    button->flags = value != 0 ? button->flags | kZVButtonFlagHasLabelWidth
                               : button->flags & ~uint32_t(kZVButtonFlagHasLabelWidth);
    Redraw(button);
}

// The record keeps the family in four bits: a larger one would come back as another family.
void GetFamily(ZVExecContext &, void *target, uint32_t &r_value) { r_value = ButtonOf(target)->family; }
void SetFamily(ZVExecContext &ctxt, void *target, uint32_t value)
{
    // The check is made on the full 32-bit value, before it is narrowed for storage. On failure
    // the old family stays, and both the legacy error and the status are set.
    if (value > kZVButtonFamilyMax)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
        ctxt.status = kZVExecStatusError;
        return;
    }
    ButtonOf(target)->family = uint16_t(value);
}

// ---- Menus ------------------------------------------------------------------------------------------------

void GetMenuHistory(ZVExecContext &, void *target, uint32_t &r_value) { r_value = ButtonOf(target)->menuhistory; }
void SetMenuHistory(ZVExecContext &, void *target, uint32_t value) { ZVButtonSetMenuHistory(ButtonOf(target), uint16_t(value)); }
void GetMenuLines(ZVExecContext &, void *target, void **x_value)
{
    *static_cast<uint32_t *>(*x_value) = ButtonOf(target)->menulines;
}
void SetMenuLines(ZVExecContext &, void *target, void *value)
{
    // The value arrives as a pointer because the property may be empty. After a reset the getter
    // reports the default, 5, and not an empty value; the flag is what tells a default from a 5
    // set by the script.
    ZVButton *button = ButtonOf(target);
    // An empty text converts to 0, which shows no line: both restore the default.
    if (value == nullptr || *static_cast<uint32_t *>(value) == 0)
    {
        button->flags &= ~uint32_t(kZVButtonFlagHasMenuLines);
        button->menulines = 5;
    }
    else
    {
        button->flags |= kZVButtonFlagHasMenuLines;
        button->menulines = uint16_t(*static_cast<uint32_t *>(value));
    }
    // The existing menu was made for the old number of lines, so it is dropped.
    ZVButtonFreeMenu(button, false);
}
void GetMenuMouseButton(ZVExecContext &, void *target, uint32_t &r_value) { r_value = ButtonOf(target)->menubutton; }
void SetMenuMouseButton(ZVExecContext &, void *target, uint32_t value) { ButtonOf(target)->menubutton = uint8_t(value); }
void GetMenuName(ZVExecContext &, void *target, ZVNameRef &r_value)
{
    ZVButton *button = ButtonOf(target);
    // An unset menu name is held as null and handed out as a retained empty name, so the caller
    // gets something to release either way.
    r_value = button->menuname != nullptr ? ZVValueRetain(button->menuname) : ZVValueRetain(ZVEmptyName);
}
void SetMenuName(ZVExecContext &, void *target, ZVNameRef value)
{
    ZVButton *button = ButtonOf(target);
    ZVButtonFreeMenu(button, false);
    ZVValueRelease(button->menuname);
    button->menuname = value != nullptr && !ZVNameIsEmpty(value) ? ZVValueRetain(value) : nullptr;
    // A closed button just records the name; the menu is looked up here only while the button is
    // open.
    if (button->opened != 0)
        ZVButtonResolveMenu(button);
}
void GetMenuMode(ZVExecContext &, void *target, int32_t &r_value) { r_value = ButtonOf(target)->menumode; }
void SetMenuMode(ZVExecContext &, void *target, int32_t value)
{
    ZVButton *button = ButtonOf(target);
    ZVButtonFreeMenu(button, false);
    // The combo field belongs to combo box mode, so moving to any other mode removes it, while the
    // old mode is still stored.
    if (value != kZVButtonMenuCombobox)
        ZVButtonDeleteComboField(button);
    // The mode is stored whatever the button's style is, but the tabs and the combo field are made
    // only for a menu button.
    button->menumode = uint8_t(value);
    if (ZVButtonGetStyle(button) == kZVButtonStyleMenu && value == kZVButtonMenuTabbed)
        ZVButtonSplitTabs(button);
    if (ZVButtonGetStyle(button) == kZVButtonStyleMenu && value == kZVButtonMenuCombobox)
        ZVButtonCreateComboField(button);
    Redraw(button);
}

// ---- Accelerators and mnemonics -----------------------------------------------------------------------------

void GetAccelText(ZVExecContext &, void *target, ZVStringRef &r_value) { r_value = Retained(ButtonOf(target)->acceltext); }
void SetAccelText(ZVExecContext &, void *target, ZVStringRef value)
{
    ZVButton *button = ButtonOf(target);
    if (Same(button->acceltext, value))
        return;
    Store(button->acceltext, value);
    Redraw(button);
}
void GetUnicodeAccelText(ZVExecContext &ctxt, void *target, ZVDataRef &r_value) { Encode(ctxt, ButtonOf(target)->acceltext, r_value); }

void UpdateAccelerator(ZVButton *button)
{
    // Key and modifiers are registered together, so each setter stores its own half first and then
    // calls this with the pair as it now stands.
    ZVStacklistSetAccelerator(ZVOpenStacks, button, button->getstack(), button->accelkey, button->accelmods);
}
void GetAccelKey(ZVExecContext &, void *target, void **x_value)
{
    uint16_t key = ButtonOf(target)->accelkey;
    ZVStringRef text = nullptr;
    // Codes 1 to 255 are returned as the character itself, so 65 gives "A". Larger codes are
    // looked up as key names. Code 0, or a code with no name, gives the empty string, so the
    // caller receives a string and not null.
    if (key != 0 && key < 256)
    {
        unichar_t c = key;
        ZVStringCreateWithChars(&c, 1, text);
    }
    else if (const char *name = key != 0 ? ZVKeyNameOfCode(key) : nullptr)
        ZVStringCreateWithCString(name, text);
    *static_cast<ZVStringRef *>(*x_value) = text != nullptr ? text : ZVValueRetain(ZVEmptyString);
}
void SetAccelKey(ZVExecContext &, void *target, ZVStringRef value)
{
    ZVButton *button = ButtonOf(target);
    uint32_t key = 0;
    if (!ZVStringIsEmpty(value))
    {
        key = ZVStringGetCharAtIndex(value, 0);
        // Key names are tried only for text longer than one character. If the name is unknown the
        // first character stands, so "Abc" sets the key "A" unless it is a key name. Empty text
        // sets key 0, which reads back as empty.
        if (ZVStringGetLength(value) > 1)
            if (uint32_t named = ZVKeyNameLookup(value))
                key = named;
    }
    button->accelkey = uint16_t(key);
    UpdateAccelerator(button);
}
void GetAccelMods(ZVExecContext &, void *target, uint32_t &r_value)
{
    // Bit numbers of the set: shift 0, control 1, alt 2.
    r_value = ButtonOf(target)->accelmods;
}
void SetAccelMods(ZVExecContext &, void *target, uint32_t value)
{
    ZVButton *button = ButtonOf(target);
    // Bits 0 to 2 are stored as they come. Command and option are folded into control and alt, so
    // command with shift, 0x11, reads back as shift with control; bits 4 and 5 themselves are not
    // kept.
    uint32_t mods = value & 7;
    if ((value & 0x10) != 0) // command
        mods |= kZVModifierControl;
    if ((value & 0x20) != 0) // option
        mods |= kZVModifierAlt;
    button->accelmods = uint8_t(mods);
    UpdateAccelerator(button);
}
void GetMnemonic(ZVExecContext &, void *target, uint32_t &r_value) { r_value = ButtonOf(target)->mnemonic; }
void SetMnemonic(ZVExecContext &, void *target, uint32_t value)
{
    ZVButton *button = ButtonOf(target);
    // The old mnemonic must be removed while the button still holds it; after the next line the
    // old key is no longer known.
    ZVButtonRemoveMnemonic(button);
    button->mnemonic = uint8_t(value);
    ZVButtonInstallMnemonic(button);
    Redraw(button);
}

// ---- Sizes, default, gravity and icons ---------------------------------------------------------------------------

void GetFormattedWidth(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVButton *button = ButtonOf(target);
    r_value = 0;
    // A closed button reports 0 here, and in GetFormattedHeight, without measuring any text.
    if (button->opened == 0)
        return;
    if (ZVButtonIsTabStrip(button))
    {
        r_value = int32_t(ZVButtonTabsWidth(button));
        return;
    }
    ZVStringRef label = ZVButtonGetLabel(button);
    uint32_t width = ZVButtonTextWidth(button, label);
    // The margins surround the label, so a button without one does not get them.
    if (!ZVStringIsEmpty(label))
        width += uint32_t(button->leftmargin + button->rightmargin);
    ZVValueRelease(label);
    uint8_t style = ZVButtonGetStyle(button);
    // The first case that fits wins, so a button showing an icon takes the wider of text and icon
    // and gets no extra for its style. With a text of 60 and margins of 4 and 4 the width is 68:
    // an icon 100 wide makes it 100, a check box 68 + 4 + 13 = 85, an option menu 86. A cascade
    // menu adds the button's own height.
    if ((button->flags & kZVButtonFlagShowIcon) != 0 && button->icons != nullptr && button->icons->current != nullptr)
        width = width > button->icons->current->rect.width ? width : button->icons->current->rect.width;
    else if (style == kZVButtonStyleCheckbox || style == kZVButtonStyleRadio)
        width += uint32_t(button->leftmargin + 13);
    else if (button->menumode == kZVButtonMenuOption)
        width += 18;
    else if (button->menumode == kZVButtonMenuCascade)
        width += button->rect.height;
    r_value = int32_t(width);
}
void GetFormattedHeight(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVButton *button = ButtonOf(target);
    r_value = 0;
    if (button->opened == 0)
        return;
    int32_t ascent = 0, descent = 0;
    ZVButtonFontMetrics(button, ascent, descent);
    int32_t height = ascent + descent + button->topmargin + button->bottommargin;
    uint8_t style = ZVButtonGetStyle(button);
    // The text height is ascent, descent and both margins, for example 11 + 3 + 4 + 4 = 22. An
    // icon can raise it to its own height, a check box or radio button is at least 13 high, and a
    // tab strip adds 8, giving 30.
    if ((button->flags & kZVButtonFlagShowIcon) != 0 && button->icons != nullptr && button->icons->current != nullptr)
        height = height > button->icons->current->rect.height ? height : button->icons->current->rect.height;
    else if ((style == kZVButtonStyleCheckbox || style == kZVButtonStyleRadio) && height < 13)
        height = 13;
    else if (ZVButtonIsTabStrip(button))
        height += 8;
    r_value = height;
}

void SetDefault(ZVExecContext &, void *target, bool value)
{
    ZVButton *button = ButtonOf(target);
    // On a closed button just the flag is recorded; the card's default button and the ring are
    // handled only while it is open.
    if (!ChangeFlag(button, kZVButtonFlagDefault, value) || button->opened == 0)
        return;
    ZVCard *card = CardOf(target);
    if (card != nullptr)
    {
        if (value)
            card->defbutton = button;
        else if (card->defbutton == button)
            card->defbutton = nullptr;
    }
    ZVButtonSetDefaultRing(button, value);
}

void GetIconGravity(ZVExecContext &, void *target, int32_t &r_value) { r_value = ButtonOf(target)->icongravity; }
void SetIconGravity(ZVExecContext &, void *target, int32_t value)
{
    ZVButton *button = ButtonOf(target);
    button->icongravity = int8_t(value & 0x1F);
    Redraw(button);
}

template <uint32_t Index> void GetIcon(ZVExecContext &, void *target, void *r_value)
{
    ZVButton *button = ButtonOf(target);
    // What comes back is the id, even if the icon was set by name. A button with no icon record
    // reads as 0 for every icon.
    IconValue value = {0, button->icons != nullptr ? button->icons->ids[Index] : 0};
    *static_cast<IconValue *>(r_value) = value;
}
template <uint32_t Index> void SetIcon(ZVExecContext &, void *target, void *buffer)
{
    ZVButton *button = ButtonOf(target);
    const IconValue &value = *static_cast<const IconValue *>(buffer);
    uint32_t id = uint32_t(value.value);
    if (value.kind == 1)
    {
        // The name is resolved once, and just the id is kept, so renaming the image later does not
        // affect the button. If there is no stack, or no image of that name, the id stays 0 and
        // the icon is cleared. The string itself still belongs to the buffer.
        id = 0;
        ZVStack *stack = button->getstack();
        ZVNameRef name = nullptr;
        if (stack != nullptr && ZVNameCreate(reinterpret_cast<ZVStringRef>(value.value), name))
            if (ZVObject *image = ZVStackFindControlByName(stack, kZVObjectTypeImage, name))
                id = image->id;
        ZVValueRelease(name);
    }
    if (button->icons == nullptr)
    {
        if (!ZVMemoryNew(button->icons))
            return;
        *button->icons = {};
    }
    if (button->icons->ids[Index] != id)
    {
        button->icons->ids[Index] = id;
        bool any = false;
        // All the icons share one record and one pair of flags, so both stay as long as any id is
        // set. Clearing one of two icons keeps them; clearing the last removes the record and both
        // flags.
        for (uint32_t each : button->icons->ids)
            any = any || each != 0;
        if (any)
        {
            // Setting an icon also turns the show flag on, even if a script had switched it off.
            button->flags |= kZVButtonFlagHasIcons | kZVButtonFlagShowIcon;
            ZVButtonSelectIcon(button);
        }
        else
        {
            button->flags &= ~uint32_t(kZVButtonFlagHasIcons | kZVButtonFlagShowIcon);
            // The flags go first and the pointer is then set to null, because the getters take a
            // null pointer to mean that there are no icons.
            ZVMemoryDelete(button->icons);
            button->icons = nullptr;
        }
    }
    Redraw(button);
}

void GetHilite(ZVExecContext &, void *target, void *r_value)
{
    ZVTriStateValue value = {1, ZVButtonGetCardHilite(ButtonOf(target), CardOf(target))};
    *static_cast<ZVTriStateValue *>(r_value) = value;
}
void SetHilite(ZVExecContext &, void *target, void *buffer)
{
    ZVButton *button = ButtonOf(target);
    const ZVTriStateValue &value = *static_cast<const ZVTriStateValue *>(buffer);
    // Stored as 0 for off, 1 for on and 2 for a value that is not a boolean, the mixed state.
    uint8_t stored = value.is_boolean == 0 ? 2 : value.flag != 0 ? 1 : 0;
    ZVCard *card = CardOf(target);
    // When storing reports no change, the group, the family and the icon are left alone.
    if (!ZVButtonStoreCardHilite(button, card, stored))
        return;
    // Only a button that is switched on affects others. Switching off or going to mixed leaves the
    // rest of the group and family as they are. The hilite is already stored by now, so the
    // updates see this button as on.
    if (stored == 1)
    {
        if (ZVGroup *group = ZVObjectAsGroup(button->owner))
            ZVGroupUpdateRadioButtons(group, card, button);
        ZVButtonUpdateFamily(button);
    }
    ZVButtonSelectIcon(button);
    Redraw(button);
}

} // namespace

#include "objects/button_property_rows.inc"

namespace
{
// Has static storage, so the address given to ZVPropertyTableRegister stays valid for the whole
// run.
const ZVPropertyTable kButtonTable = {&ZVControlPropertyTable, ZVButtonPropertyRowCount, ZVButtonPropertyRows};
}

void ZVButtonRegisterPropertyTable() { ZVPropertyTableRegister(&kButtonTable); }

ZVButton *ZVObjectAsButton(ZVObject *object)
{
    uint32_t count = 0;
    // Besides the type, the object must return this very row array; the addresses are compared,
    // not the contents. An object of button type with a table of its own is therefore refused with
    // null, as is a null object. The count is fetched only because the call requires it.
    if (object == nullptr || object->gettype() != kZVObjectTypeButton || object->getpropertytable(count) != ZVButtonPropertyRows)
        return nullptr;
    return static_cast<ZVButton *>(object);
}

const ZVPropertyInfo *ZVButton::getpropertytable(uint32_t &r_count)
{
    r_count = ZVButtonPropertyRowCount;
    return ZVButtonPropertyRows;
}
