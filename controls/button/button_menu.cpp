// Button menus: the grammar of the menu string, the key-name and modifier-word tables of
// accelerators, building a menu stack of item buttons from the text (cascading levels, check and
// radio items, separators, accelerators and their texts), opening and closing the menu, picks
// and the "menuPick" message, menu history, the option label and the tab strip.
#include <cstring>
#include <string>
#include <vector>

#include <new>

#include "controls/button/button.h"
#include "stacks/control_properties.h"
#include "foundation/foundation.h"
#include "script/variable.h"
#include "script/stack_host.h"
#include "system/settings.h"
#include "objects/message_path.h"
#include "objects/object_appearance.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "text/card_data.h"
#include "display/theme.h"
#include "stacks/menu_stack.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "display/display.h"
#include "platform/clock.h"
#include "text/field.h"

// The root of the open chain of menus. ZVButtonOpenMenu sets it only while it is null, so a
// submenu opening later leaves it alone, and closemenu clears it only for the button it names.
ZVButton *ZVMenuButton = nullptr;
uint32_t ZVMenuOpenTime = 0;
ZVPoint ZVMenuOpenPosition = {0, 0};
uint16_t ZVButtonListLine = 0;

namespace
{
// While this is set, ZVButtonMenuClock reads through it on each call, so the caller may step the
// time by changing its variable. That variable must outlive the hold; holding nullptr goes back to
// the platform clock.
const uint32_t *s_held_clock = nullptr;
} // namespace

uint32_t ZVButtonMenuClock()
{
    return s_held_clock != nullptr ? *s_held_clock : uint32_t(ZVPlatformClockGetMilliseconds());
}

void ZVButtonMenuClockHold(const uint32_t *milliseconds) { s_held_clock = milliseconds; }

namespace
{
// The name is held in the row, so that the table has no pointer for the loader to relocate.
struct KeyName
{
    uint32_t code;
    // Fourteen characters hold the longest name, "script_switch", which is 13 and its terminator.
    // A longer name needs a larger array.
    char name[14];
};
// Key codes are X keysyms; the first row with a code gives the name read back.
const KeyName kZVKeyNameTable[] = {
    {65470, "f1"}, {65471, "f2"}, {65472, "f3"}, {65473, "f4"}, {65474, "f5"}, {65475, "f6"}, {65476, "f7"},
    {65477, "f8"}, {65478, "f9"}, {65479, "f10"}, {65480, "f11"}, {65480, "l1"}, {65481, "f12"},
    {65481, "l2"}, {65482, "f13"}, {65482, "l3"}, {65483, "f14"}, {65483, "l4"}, {65484, "f15"},
    {65484, "l5"}, {65485, "f16"}, {65485, "l6"}, {65486, "f17"}, {65486, "l7"}, {65487, "f18"},
    {65487, "l8"}, {65488, "f19"}, {65488, "l9"}, {65489, "f20"}, {65489, "l10"}, {65490, "f21"},
    {65490, "r1"}, {65491, "f22"}, {65491, "r2"}, {65492, "f23"}, {65492, "r3"}, {65493, "f24"},
    {65493, "r4"}, {65494, "f25"}, {65494, "r5"}, {65495, "f26"}, {65495, "r6"}, {65496, "f27"},
    {65496, "r7"}, {65497, "f28"}, {65497, "r8"}, {65498, "f29"}, {65498, "r9"}, {65499, "f30"},
    {65499, "r10"}, {65500, "f31"}, {65500, "r11"}, {65501, "f32"}, {65501, "r12"}, {65502, "r13"},
    {65502, "f33"}, {65503, "f34"}, {65503, "r14"}, {65504, "f35"}, {65504, "r15"}, {65288, "backspace"},
    {65289, "tab"}, {65290, "linefeed"}, {65291, "clear"}, {65293, "return"}, {65299, "pause"},
    {65300, "scroll_lock"}, {65301, "sys_req"}, {65307, "escape"}, {65535, "delete"}, {65360, "home"},
    {65361, "left"}, {65362, "up"}, {65363, "right"}, {65364, "down"}, {65367, "end"}, {65365, "page_up"},
    {65365, "pgup"}, {65366, "page_down"}, {65366, "pgdown"}, {65368, "begin"}, {65376, "select"},
    {65377, "print"}, {65378, "execute"}, {65379, "insert"}, {65381, "undo"}, {65382, "redo"},
    {65383, "menu"}, {65384, "find"}, {65385, "cancel"}, {65387, "break"}, {65406, "mode_switch"},
    {65406, "script_switch"}, {65407, "num_lock"}, {268762986, "help"}, {65408, "kp_space"},
    {65417, "kp_tab"}, {65421, "kp_enter"}, {65421, "enter"}, {65425, "kp_f1"}, {65426, "kp_f2"},
    {65427, "kp_f3"}, {65428, "kp_f4"}, {65429, "kp_begin"}, {65430, "kp_home"}, {65431, "kp_left"},
    {65432, "kp_up"}, {65433, "kp_right"}, {65434, "kp_down"}, {65437, "kp_end"}, {65438, "kp_insert"},
    {65439, "kp_delete"}, {65435, "kp_page_up"}, {65436, "kp_page_down"}, {65469, "kp_equal"},
    {65450, "kp_multiply"}, {65451, "kp_add"}, {65452, "kp_separator"}, {65453, "kp_subtract"},
    {65454, "kp_decimal"}, {65455, "kp_divide"}, {65456, "kp_0"}, {65457, "kp_1"}, {65458, "kp_2"},
    {65459, "kp_3"}, {65460, "kp_4"}, {65461, "kp_5"}, {65462, "kp_6"}, {65463, "kp_7"}, {65464, "kp_8"},
    {65465, "kp_9"}, {32, "space"},
    {0, ""},
};

struct ModifierWord
{
    // Words must be written in lower case, because the comparison folds only the menu text. A word
    // that begins with another one must come first: with "opt" ahead of "option", the text "option
    // K" would leave "ion K" to be read as a key name.
    const char *word;
    uint8_t modifier;
};
// Tried in this order, without regard to case.
const ModifierWord kZVModifierWordTable[] = {
    {"shift", kZVModifierShift}, {"@", kZVModifierShift},      {"option", kZVModifierAlt},
    {"opt", kZVModifierAlt},     {"alt", kZVModifierAlt},      {"#", kZVModifierAlt},
    {"control", kZVModifierControl}, {"ctrl", kZVModifierControl}, {"%", kZVModifierControl},
    {"command", kZVModifierControl}, {"cmd", kZVModifierControl}, {"^", kZVModifierControl},
};

// Bounds the levels array of MenuBuilder. Lines nested deeper than this are added to the last
// level instead of opening another.
constexpr uint32_t kMaxLevels = 30;

// Folds ASCII letters only, which is enough for the word tables; other characters compare exactly.
char16_t Lower(char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; }

// Only the text is folded, so word has to be lower case already. The bounds test comes before the
// read, so text that ends inside the word gives false.
bool StartsWithCaseless(const std::u16string &text, size_t at, const char *word)
{
    for (size_t i = 0; word[i] != 0; i++)
        if (at + i >= text.size() || Lower(text[at + i]) != char16_t(word[i]))
            return false;
    return true;
}

bool EqualsCaseless(const std::u16string &text, const char *word)
{
    return StartsWithCaseless(text, 0, word) && text.size() == strlen(word);
}

std::u16string Text(ZVStringRef string) { return ZVMenuTextOf(string); }
// The result is a new reference that the caller releases or stores in an owner.
ZVStringRef Make(const std::u16string &text) { return ZVMenuStringOf(text); }

// Gives the lines that every count and line number here is based on. Empty text has no lines at
// all, while a single newline is one empty line.
std::vector<std::u16string> SplitLines(ZVStringRef string)
{
    std::vector<std::u16string> lines;
    std::u16string all = Text(string);
    if (all.empty())
        return lines;
    size_t start = 0;
    for (;;)
    {
        size_t end = all.find(u'\n', start);
        lines.push_back(all.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    // A newline at the very end closes the last line and doesn't start another: "a\n" is one line,
    // but "a\n\n" is two, the second one empty. Only one such line is dropped.
    if (!lines.empty() && lines.back().empty() && all.back() == u'\n')
        lines.pop_back();
    return lines;
}

// Takes what follows the slash, without the tag. In modes that have no accelerators the item keeps
// key 0, which the builder reads as none.
void ReadAccelerator(const std::u16string &part, uint8_t mode, ZVMenuItem &x_item)
{
    if (mode != kZVButtonMenuPulldown && mode != kZVButtonMenuTabbed && mode != kZVButtonMenuNone)
        return;
    if (part.size() == 1)
    {
        // A lone character implies Control, so "Cut/X" is Control and X. In the longer form below,
        // the modifiers are only those that are spelled out.
        x_item.accelkey = part[0];
        x_item.accelmods = kZVModifierControl;
    }
    else if (part.size() > 1)
    {
        size_t at = 0;
        uint8_t modifiers = 0;
        for (;;)
        {
            while (at < part.size() && part[at] == u' ')
                at++;
            // The last character is never tried as a modifier, so a symbol can be the key itself:
            // "^#" is Control and the key #, not Control and Alt with no key. The subtraction
            // can't wrap, because at moves only over characters already matched.
            if (part.size() - at <= 1)
                break;
            bool matched = false;
            for (const ModifierWord &word : kZVModifierWordTable)
                if (StartsWithCaseless(part, at, word.word))
                {
                    modifiers |= word.modifier;
                    at += strlen(word.word);
                    matched = true;
                    break;
                }
            if (!matched)
                break;
        }
        std::u16string rest = part.substr(at);
        // With "shift cmd K" the loop has eaten both words and the spaces, leaving "K" with Shift
        // and Control. "F5" matches no word, so all of it is looked up as a key name and has no
        // modifiers.
        if (rest.size() == 1)
        {
            x_item.accelkey = rest[0];
            x_item.accelmods = modifiers;
        }
        else if (rest.size() >= 2)
        {
            ZVStringRef name = Make(rest);
            uint32_t code = ZVKeyNameLookup(name);
            if (code != 0)
            {
                x_item.accelkey = uint16_t(code);
                x_item.accelmods = modifiers;
                x_item.accelname = name;
                // The item owns the name now, and the parser releases it once the visitor has
                // returned. Clearing the local keeps the release below from dropping that
                // reference; a name that wasn't found is released there.
                name = nullptr;
            }
            ZVValueRelease(name);
        }
    }
    // Shift stays only with an alphabetic key. "shift cmd 5" ends as Control and 5, while "shift
    // cmd K" keeps both modifiers.
    if (x_item.accelkey == 0 || !ZVUnicodeIsAlphabetic(x_item.accelkey))
        x_item.accelmods &= uint8_t(~kZVModifierShift);
}

// One line of the menu string.
void ParseLine(const std::u16string &line, uint8_t mode, ZVMenuItem &r_item)
{
    // The line is read in two passes: a prefix loop that turns leading marks into depth and flags,
    // then a body loop that builds the label up to an unescaped slash. For example
    // "\t(!cBold/B|boldItem" gives depth 1, disabled and checked, label "Bold", accelerator
    // Control B and tag "boldItem". List modes keep tabs as label text, and option menus know no
    // check marks, mnemonics or accelerators.
    bool list_mode = mode == kZVButtonMenuOption || mode == kZVButtonMenuCombobox;
    bool option = mode == kZVButtonMenuOption;
    std::u16string label;
    size_t i = 0, n = line.size();
    // The prefix: depth, marks and the disabled parenthesis.
    for (bool more = true; more && i < n;)
    {
        char16_t c = line[i];
        if (c == u'\t' && r_item.depth == 0 && !list_mode)
        {
            while (i < n && line[i] == u'\t')
            {
                r_item.depth++;
                i++;
            }
        }
        else if (c == u'!' && i + 1 < n && (r_item.flags & (kZVMenuItemRadio | kZVMenuItemChecked)) == 0 && !option &&
                 n - i != 2)
        {
            // "!c" is checked, "!r" is a checked radio item, "!n" sets nothing, and any other
            // letter makes an unchecked radio item; "!!" is a literal mark. When only two
            // characters are left they aren't a mark, so a line that is just "!c" keeps that as
            // its label.
            char16_t m = line[i + 1];
            if (m == u'!')
                label.push_back(u'!');
            else if (m == u'c')
                r_item.flags |= kZVMenuItemChecked;
            else if (m == u'r')
                r_item.flags |= kZVMenuItemRadio | kZVMenuItemChecked;
            else if (m != u'n')
                r_item.flags |= kZVMenuItemRadio;
            i += 2;
        }
        else if (c == u'(')
        {
            // A doubled parenthesis is a literal one, a single one disables the item. Once the
            // item is disabled, another single one is dropped and ends the prefix, so "(!c(Bold"
            // is a disabled, checked "Bold".
            if (i + 1 < n && line[i + 1] == u'(')
            {
                label.push_back(u'(');
                i += 2;
            }
            else if ((r_item.flags & kZVMenuItemDisabled) != 0)
            {
                i++;
                more = false;
            }
            else
            {
                r_item.flags |= kZVMenuItemDisabled;
                i++;
            }
        }
        else
            more = false;
    }
    // The body, to the slash.
    std::u16string accel;
    bool has_accel = false;
    for (; i < n; i++)
    {
        // A backslash takes the next character literally, and a doubled mark gives one. A single
        // ampersand records the position, counted from 1, of the label character that comes next:
        // in "E&xit" the label holds "E" at that moment, so the mnemonic is 2, the "x". Only the
        // first one counts; a later single ampersand stays in the label.
        char16_t c = line[i];
        char16_t next = i + 1 < n ? line[i + 1] : 0;
        if (n >= 2 && c == u'\\' && i + 1 < n)
        {
            label.push_back(next);
            i++;
        }
        else if (n >= 2 && c == u'(' && next == u'(')
        {
            label.push_back(u'(');
            i++;
        }
        else if (n >= 2 && !option && (c == u'!' || c == u'&' || c == u'/') && next == c)
        {
            label.push_back(c);
            i++;
        }
        else if (!option && c == u'&' && i + 1 < n && r_item.mnemonic == 0)
            r_item.mnemonic = uint16_t(label.size() + 1);
        else if (!option && c == u'/')
        {
            accel = line.substr(i + 1);
            has_accel = true;
            break;
        }
        else
            label.push_back(c);
    }
    std::u16string tag;
    if (has_accel)
    {
        // The last bar splits off the tag, so "Open/O|openFile" has key "O" and tag "openFile",
        // and "Open/|openFile" has a tag but no accelerator. A bar with nothing after it isn't a
        // separator, which lets "Pipe/|" use the bar as its key.
        size_t bar = accel.rfind(u'|');
        if (bar != std::u16string::npos && bar + 1 < accel.size())
        {
            tag = accel.substr(bar + 1);
            accel = accel.substr(0, bar);
            r_item.flags |= kZVMenuItemExplicitTag;
        }
        ReadAccelerator(accel, mode, r_item);
    }
    // Without a tag of its own the item picks under its label. kZVMenuItemExplicitTag isn't set in
    // that case, so the parser can still tell the two apart.
    if (tag.empty())
        tag = label;
    r_item.label = Make(label);
    r_item.tag = Make(tag);
}

// ---- Building -----------------------------------------------------------------------------------

struct Level
{
    // The button whose submenu this level becomes: the owner for level 0, otherwise the item that
    // the deeper lines follow.
    ZVButton *parent;
    ZVObject *items;
    // The radio family given to this level's radio items. It goes up at each separator, so radio
    // items on either side of a separator form separate groups.
    uint16_t family;
    uint32_t widest_label;
    uint32_t widest_accel;
    // The newest item of the level, which becomes the parent if the next line is deeper. While it
    // is null no deeper level can open.
    ZVButton *last;
};

class MenuBuilder : public ZVMenuItemVisitor
{
public:
    ZVButton *owner;
    // The flags each ordinary item starts from. Its style part also tells Close whether to leave
    // room for marks.
    uint32_t style;
    uint16_t line_height;
    Level levels[kMaxLevels];
    uint32_t current = 0;
    // Each item created, over all levels. The level lists are handed to their stacks in Close, so
    // end uses this one to reach the items.
    std::vector<ZVButton *> all;

    MenuBuilder(ZVButton *button, uint32_t flags) : owner(button), style(flags)
    {
        line_height = ZVObjectGetLineHeight(button);
        levels[0] = {button, nullptr, 1, 0, 0, nullptr};
    }

    bool item(const ZVMenuItem &line) override
    {
        // The break limits this to one new level per line, however many tabs the line has, and the
        // level opens only below an existing item. A first line that is indented therefore stays
        // at the top level.
        while (line.depth > current && current + 1 < kMaxLevels && levels[current].last != nullptr)
        {
            levels[current + 1] = {levels[current].last, nullptr, 1, 0, 0, nullptr};
            current++;
            break;
        }
        // Coming back to a shallower depth finishes each deeper level at once, so its submenu is
        // attached to its parent before another item is added beside that parent. Close lowers
        // current, and since a depth can't be below 0, this loop never closes the top level.
        while (line.depth < current)
            Close();
        Level &level = levels[current];
        ZVButton *item = new (std::nothrow) ZVButton();
        // Returning true stops the parsing. The parser still calls end, so the items made so far
        // are built into a menu.
        if (item == nullptr)
            return true;
        ZVNameRef item_name = nullptr;
        if (ZVNameCreate(line.tag, item_name))
            ZVObjectSetName(item, item_name);
        ZVValueRelease(item_name);
        // Tabs that remain in the label are shown as spaces. The name set above comes from the tag
        // and keeps them, so the pick reports the text as it was written.
        std::u16string label = Text(line.label);
        for (char16_t &c : label)
            if (c == u'\t')
                c = u' ';
        item->label = Make(label);
        item->menubutton = owner->menubutton;
        item->entrykind = 1;
        ZVDLListAppendTo(static_cast<ZVObject *>(item), level.items);
        level.last = item;
        all.push_back(item);
        // Any label that starts with a hyphen is a separator, whatever follows it. Its height of 2
        // is what Close recognises it by, and entrykind 2 makes the mnemonic search pass over it.
        // It returns early, so it has no part in the column widths and gets no accelerator.
        if (!label.empty() && label[0] == u'-')
        {
            item->rect.height = 2;
            item->flags = kZVButtonFlagsSeparator;
            item->entrykind = 2;
            level.family++;
            return false;
        }
        item->flags = style | kZVButtonFlagHasLabel;
        item->rect.height = uint16_t(line_height + 4);
        if ((line.flags & kZVMenuItemDisabled) != 0)
            item->flags |= kZVObjectFlagDisabled;
        if ((line.flags & kZVMenuItemChecked) != 0)
            if (ZVCardData *data = ZVCardDataCreate(0))
            {
                ZVCardDataSetHilite(data, true);
                ZVDLListAppendTo(data, item->cardhilites);
            }
        if ((line.flags & kZVMenuItemRadio) != 0)
        {
            item->family = level.family;
            // The whole menu may already have the checkbox style, so the style bits are cleared
            // before the radio style is put in; merely adding it would mix the two.
            item->flags = (item->flags & ~uint32_t(kZVButtonFlagStyle)) | kZVButtonStyleRadio;
        }
        if (owner->menumode != kZVButtonMenuOption)
            item->mnemonic = uint8_t(line.mnemonic);
        if (line.accelkey != 0 && (owner->menumode == kZVButtonMenuPulldown || owner->menumode == kZVButtonMenuNone))
        {
            // The accelerator is registered for the owner, not for the item, so one call with the
            // owner can remove all of them. The folded key is stored and registered, while the
            // text below shows the key as written.
            uint32_t folded = ZVCharFoldCase(line.accelkey);
            item->accelkey = uint16_t(folded);
            item->accelmods = line.accelmods;
            ZVStacklistAddAccelerator(ZVOpenStacks, owner, owner->getstack(), folded, line.accelmods);
            // Modifiers appear in a fixed order, whatever order the menu text had: "shift cmd K"
            // shows as "Ctrl+Shift+K". A named key shows the name from the text, and a single
            // character above 126 shows no key at all.
            std::u16string accel;
            if ((line.accelmods & kZVModifierControl) != 0)
                accel += u"Ctrl+";
            if ((line.accelmods & kZVModifierAlt) != 0)
                accel += u"Alt+";
            if ((line.accelmods & kZVModifierShift) != 0)
                accel += u"Shift+";
            if (line.accelname != nullptr)
                accel += Text(line.accelname);
            else if (line.accelkey <= 126)
                accel.push_back(char16_t(line.accelkey));
            item->acceltext = Make(accel);
            uint32_t width = ZVButtonTextWidth(owner, item->acceltext);
            if (width > level.widest_accel)
                level.widest_accel = width;
        }
        uint32_t width = ZVButtonTextWidth(owner, item->label);
        if (width > level.widest_label)
            level.widest_label = width;
        return false;
    }

    void end(bool had_text) override
    {
        // Closes from the deepest level up to 1. Close doesn't go below level 0, so the owner's
        // own menu takes the separate call after the loop.
        while (current > 0)
            Close();
        Close();
        // The owner's flag is set only if some line had an explicit tag. Each item's flag is
        // always set, so PickText answers with the item's name, which is its tag or else its
        // label.
        owner->reportname = had_text;
        for (ZVButton *item : all)
            item->reportname = true;
    }

    // The level's menu window: items placed from the top, then a menu stack holding them.
    void Close()
    {
        Level &level = levels[current];
        uint16_t g = ZVLookAndFeel == kZVLookAndFeelMacintosh ? 1 : 2;
        uint16_t separator = 2, spacing = 2;
        // All items of a level share one width, with a column for the widest label and one for the
        // widest accelerator. With a label of 80, an accelerator of 40 and margins of 4 and 4, w
        // is 132 and the item width 140. In checkbox style the marks add the left margin and 13,
        // giving 157. The stack is wider by the border g on both sides.
        uint32_t w = level.widest_label + level.widest_accel + 12;
        uint32_t item_width = uint32_t(owner->leftmargin + owner->rightmargin) + w;
        if ((style & kZVButtonFlagStyle) == kZVButtonStyleCheckbox)
            item_width += uint32_t(owner->leftmargin + 13);
        int32_t y = g;
        ZVObject *head = level.items;
        for (ZVObject *item = head; item != nullptr;)
        {
            item->rect.x = int16_t(g);
            item->rect.width = uint16_t(item_width);
            // A separator sits 2 below the previous item and takes 6 in all. With g at 2 and items
            // 20 high, two items lie at 2 and 22, a separator at 44, and the next item at 48.
            if (item->rect.height == separator)
            {
                item->rect.y = int16_t(y + spacing);
                y += separator + 2 * spacing;
            }
            else
            {
                item->rect.y = int16_t(y);
                y += item->rect.height;
            }
            item = ZVDLListNext(item);
            // The list is circular, so the walk ends when it comes back to its head.
            if (item == head)
                break;
        }
        ZVStack *stack = new (std::nothrow) ZVStack();
        if (stack != nullptr)
        {
            // OwnerOfMenu finds its way from an item to the button above through this link, which
            // is how a pick climbs out of nested submenus.
            stack->owner = level.parent;
            ZVStackInitNew(stack, uint16_t(item_width + 2 * g), uint16_t(y + g), level.items);
            if (current == 0)
                owner->menu = stack;
            else
            {
                ZVButton *parent = level.parent;
                parent->menu = stack;
                // Having deeper lines below it is what turns an item into a cascade. Its previous
                // style, radio for instance, is replaced.
                parent->flags = (parent->flags & ~uint32_t(kZVButtonFlagStyle)) | kZVButtonStyleMenu;
                parent->menumode = kZVButtonMenuCascade;
            }
        }
        level.items = nullptr;
        // current is unsigned and stays at 0 here, so a caller may loop only while it is above 0.
        if (current > 0)
            current--;
    }
};

// Finds line n of a pulldown-family text, counting every line, with its ancestors' names.
class MenuPathCollector : public ZVMenuItemVisitor
{
public:
    // Counted from 1, with separators and nested lines included. A number that is never reached, 0
    // among them, leaves count and path at the last line.
    uint32_t wanted;
    uint32_t count = 0;
    std::vector<std::u16string> names;
    std::u16string path;

    explicit MenuPathCollector(uint32_t n) : wanted(n) {}
    bool item(const ZVMenuItem &line) override
    {
        count++;
        if (names.size() <= line.depth)
            names.resize(line.depth + 1u);
        names[line.depth] = Text(line.tag);
        path.clear();
        for (uint32_t d = 0; d <= line.depth && d < names.size(); d++)
            path += (d == 0 ? u"" : u"|") + names[d];
        return count == wanted;
    }
};

ZVExecStatus SendPick(ZVButton *button, ZVStringRef item, ZVStringRef old_item)
{
    ZVNameRef message = ZVNameLookupCString("menuPick");
    if (old_item != nullptr)
        return ZVObjectMessageWithTwoValues(button, message, reinterpret_cast<ZVValueRef>(item),
                                            reinterpret_cast<ZVValueRef>(old_item));
    return ZVObjectSendWithValue(button, message, reinterpret_cast<ZVValueRef>(item));
}

bool IsCascadeItem(ZVButton *button)
{
    // True for a submenu item made by MenuBuilder. A cascade button with its own text or a named
    // menu is not one, and its picks are sent from that button itself.
    return button->menumode == kZVButtonMenuCascade && button->menuname == nullptr && ZVStringIsEmpty(button->text);
}

// The button a menu stack's pick belongs to.
ZVButton *OwnerOfMenu(ZVButton *item)
{
    ZVStack *stack = item->getstack();
    return stack != nullptr && ZVStackIsMenu(stack) ? ZVObjectAsButton(stack->owner) : nullptr;
}

std::u16string PickText(ZVButton *item)
{
    // The name counts only where reportname is set and the name isn't empty; otherwise the pick is
    // the label.
    if (item->reportname && item->name != nullptr && !ZVStringIsEmpty(ZVNameGetString(item->name)))
        return Text(ZVNameGetString(item->name));
    ZVStringRef label = ZVButtonGetLabel(item);
    std::u16string text = Text(label);
    ZVValueRelease(label);
    return text;
}

} // namespace

// As a menu stack's item: its tag or its label; a cascading item opens its submenu and picks
// nothing itself.
bool ZVButton::menupicktext(ZVStringRef &r_text)
{
    // r_text is filled even when the result is false, and is a new string that the caller
    // releases.
    r_text = Make(PickText(this));
    return menumode != kZVButtonMenuCascade;
}

void ZVButton::menuaccelerator(uint32_t &r_key, uint8_t &r_modifiers, ZVStack *&r_submenu)
{
    r_key = accelkey;
    r_modifiers = accelmods;
    r_submenu = menumode == kZVButtonMenuCascade ? menu : nullptr;
}

namespace
{
// A list menu: one field holding the text, a scroll bar when it has more lines than the menu
// shows.
void BuildListMenu(ZVButton *button)
{
    std::vector<std::u16string> lines = SplitLines(button->text);
    ZVField *list = new (std::nothrow) ZVField();
    if (list == nullptr)
        return;
    list->flags |= uint32_t(kZVFieldFlagListBehavior) | uint32_t(kZVFieldFlagDontWrap) | uint32_t(kZVFieldFlagLockText) |
                   uint32_t(kZVFieldFlagSharedText) | uint32_t(kZVFieldFlagVisible) | uint32_t(kZVFieldFlagOpaque) |
                   uint32_t(kZVFieldFlagShowBorder);
    list->state |= kZVFieldStateMenuList;
    // The text starts at the top margin's 6 pixels, which the field's text origin allows for.
    list->leftmargin = list->rightmargin = 4;
    list->topmargin = list->bottommargin = 6;
    list->borderwidth = 0;
    uint32_t line_height = ZVObjectGetLineHeight(button);
    uint32_t shown = uint32_t(lines.size());
    // Cleared first, because an earlier list menu of this button may have needed the scroll bar
    // and the new text may not.
    button->state &= ~kZVButtonStateListScrolls;
    if (button->menulines < shown)
    {
        shown = button->menulines;
        list->flags |= kZVFieldFlagVScrollbar;
        button->state |= kZVButtonStateListScrolls;
    }
    // With 20 lines, menulines at 8 and a line height of 16, the height is 128. The stack is then
    // 132 high, and the field 130 with an inset of 1.
    uint32_t height = shown * line_height;
    ZVFieldSetPlainTextOfCard(list, 0, button->text);
    int16_t inset = ZVLookAndFeel == kZVLookAndFeelMotif ? 2 : 1;
    list->rect.x = list->rect.y = inset;
    list->rect.width = uint16_t(button->rect.width > 2 * inset ? button->rect.width - 2 * inset : 1);
    list->rect.height = uint16_t(height + 4 - 2 * inset);
    ZVStack *stack = new (std::nothrow) ZVStack();
    if (stack == nullptr)
    {
        // No list or stack has taken the field yet, so it has to be deleted here. button->menu is
        // left as it was, and ZVButtonResolveMenu reports from that whether there is a menu.
        ZVObjectDelete(list);
        return;
    }
    ZVObject *items = nullptr;
    ZVDLListAppendTo(static_cast<ZVObject *>(list), items);
    stack->owner = button;
    ZVStackInitNew(stack, button->rect.width, uint16_t(height + 4), items);
    button->menu = stack;
}
} // namespace

ZVStringRef ZVButtonMenuLine(ZVButton *button, uint16_t n)
{
    std::vector<std::u16string> lines = SplitLines(button->text);
    // Lines count from 1. A number out of range, 0 included, gives an empty string rather than
    // null, and the caller releases the result either way.
    return Make(n >= 1 && n <= lines.size() ? lines[n - 1u] : std::u16string());
}

uint16_t ZVButtonMenuLineCount(ZVButton *button)
{
    size_t count = SplitLines(button->text).size();
    return uint16_t(count > 65535 ? 65535 : count);
}

bool ZVButtonMenuMnemonicPick(ZVButton *button, uint32_t key)
{
    // Only the items directly in this menu are searched, not those of its submenus, and the first
    // match that is neither disabled nor a separator wins.
    if (button->menu == nullptr || key == 0 || key > 0x10FFFF)
        return false;
    uint32_t folded = ZVCharFoldCase(key);
    ZVButton *found = nullptr;
    uint16_t number = 0;
    for (uint16_t n = 1; found == nullptr; n++)
    {
        ZVButton *item = ZVObjectAsButton(ZVStackMenuItemAt(button->menu, n));
        if (item == nullptr)
            break;
        if (item->mnemonic == 0 || (item->flags & kZVObjectFlagDisabled) != 0 || item->entrykind == 2)
            continue;
        std::u16string label = Text(item->label);
        // The mnemonic is a position counted from 1 in the label: 2 in "Exit" means label[1], the
        // "x". Both sides are folded, so case doesn't matter, and the length test guards the
        // index.
        if (item->mnemonic <= label.size() && ZVCharFoldCase(label[item->mnemonic - 1u]) == folded)
        {
            found = item;
            number = n;
        }
    }
    if (found == nullptr)
        return false;
    button->closemenu(true, true);
    // A menu named by menuname is a stack in its own right, so its button is activated as if used
    // directly. Items built from the text make the menu's button record the pick and send
    // "menuPick".
    if (button->menuname != nullptr)
    {
        ZVButtonActivate(found, key);
        return true;
    }
    ZVStringRef text = Make(PickText(found));
    ZVButtonMenuPicked(button, text, number);
    ZVValueRelease(text);
    return true;
}

ZVButton *ZVButtonOpenCascade(ZVButton *button)
{
    ZVButton *found = nullptr;
    for (uint16_t n = 1; button->menu != nullptr && found == nullptr; n++)
    {
        ZVObject *object = ZVStackMenuItemAt(button->menu, n);
        if (object == nullptr)
            break;
        ZVButton *item = ZVObjectAsButton(object);
        // Items that aren't buttons are passed over and don't end the search, since a named menu
        // stack may hold other controls too.
        if (item != nullptr && item->menumode == kZVButtonMenuCascade && (item->state & kZVButtonStateMenuOpen) != 0)
            found = item;
    }
    return found;
}

ZVControl *ZVButtonListField(ZVButton *button)
{
    // A list menu built by BuildListMenu holds the field as its only control, so the first control
    // tells the two kinds of menu apart. Named menus are ruled out beforehand, as a field could
    // just happen to come first there.
    if (button->menu == nullptr || button->menuname != nullptr)
        return nullptr;
    return ZVObjectAsField(button->menu->controls);
}

uint16_t ZVButtonListLineAt(ZVButton *button, int16_t x, int16_t y)
{
    ZVField *list = ZVObjectAsField(ZVButtonListField(button));
    if (list == nullptr || x < list->rect.x || x >= list->rect.x + int32_t(list->rect.width) || y < list->rect.y ||
        y >= list->rect.y + int32_t(list->rect.height))
        return 0;
    int32_t line_height = ZVObjectGetLineHeight(button);
    if (line_height <= 0)
        return 0;
    int32_t line = (y - list->rect.y - 2 + list->texty) / line_height + 1;
    int32_t count = int32_t(SplitLines(button->text).size());
    return line >= 1 && line <= count ? uint16_t(line) : 0;
}

void ZVButtonCreateComboField(ZVButton *button)
{
    // The field exists only while the button is open, and a second call changes nothing.
    if (button->combofield != nullptr || button->opened == 0)
        return;
    ZVField *templ = ZVObjectAsField(ZVTemplateField);
    ZVField *field = templ != nullptr ? new (std::nothrow) ZVField(*templ) : new (std::nothrow) ZVField();
    if (field == nullptr)
        return;
    field->moreflags = uint8_t((field->moreflags & ~kZVObjectMoreFlagCantSelect) |
                               (button->moreflags & kZVObjectMoreFlagCantSelect));
    field->flags |= uint32_t(kZVFieldFlagSharedText) | uint32_t(kZVFieldFlagVisible) | uint32_t(kZVFieldFlagDontWrap);
    // The button draws the box; the field shows through to it.
    field->flags &= ~(uint32_t(kZVFieldFlagLockText) | uint32_t(kZVFieldFlagListBehavior) | uint32_t(kZVFieldFlagOpaque) |
                      uint32_t(kZVFieldFlagShowBorder) | uint32_t(kZVFieldFlagThreeD));
    field->owner = button;
    field->id = button->id;
    ZVValueRelease(field->name);
    field->name = button->name != nullptr ? ZVValueRetain(button->name) : nullptr;
    field->leftmargin = field->rightmargin = 4;
    field->topmargin = field->bottommargin = ZVLookAndFeel == kZVLookAndFeelMotif ? 4 : 2;
    ZVStringRef label = button->label != nullptr ? ZVValueRetain(button->label) : ZVValueRetain(ZVEmptyString);
    ZVFieldSetPlainTextOfCard(field, 0, label);
    ZVValueRelease(label);
    // The field covers the button less its drop button at the right.
    field->rect = button->rect;
    // The drop button is as wide as the button is high. A button 120 by 22 leaves 98 for the
    // field, and one no wider than its height leaves 1.
    uint16_t drop = button->rect.height;
    field->rect.width = uint16_t(button->rect.width > drop ? button->rect.width - drop : 1);
    button->combofield = field;
    field->open();
}

void ZVButtonSyncLabelFromCombo(ZVButton *button)
{
    ZVField *field = ZVObjectAsField(button->combofield);
    if (field == nullptr)
        return;
    ZVStringRef text = nullptr;
    if (!ZVFieldGetRangeText(field, 0, 0, INT32_MAX, text) || text == nullptr)
        return;
    ZVValueRelease(button->label);
    // The label takes over the reference that the field handed out, so text isn't released here.
    // If the field gives no text, the old label stays.
    button->label = text;
    button->flags |= kZVButtonFlagHasLabel;
}

void ZVButtonDeleteComboField(ZVButton *button)
{
    if (button->combofield == nullptr)
        return;
    // What the user typed exists only in the field, so it is copied to the label before the field
    // goes.
    ZVButtonSyncLabelFromCombo(button);
    ZVControl *field = button->combofield;
    // Cleared before closing, so that code reached from close finds no field on the button that is
    // about to be deleted. A field may be open more than once, hence the loop.
    button->combofield = nullptr;
    while (field->opened != 0)
        field->close();
    ZVObjectDelete(field);
}

// ---- Parsing ---------------------------------------------------------------------------------------

uint32_t ZVKeyNameLookup(ZVStringRef name)
{
    // Returns 0 for an unknown name. Synonyms share a code: "enter" and "kp_enter" both give
    // 65421.
    std::u16string text = Text(name);
    for (const KeyName &row : kZVKeyNameTable)
        if (row.code != 0 && EqualsCaseless(text, row.name))
            return row.code;
    return 0;
}

const char *ZVKeyNameOfCode(uint32_t code)
{
    // The order of the table decides between synonyms: 65501 reads back as "f32", but 65502 as
    // "r13", since that row stands before "f33". The pointer is into the table and must not be
    // freed.
    for (const KeyName &row : kZVKeyNameTable)
        if (row.code != 0 && row.code == code)
            return row.name;
    return nullptr;
}

void ZVButtonParseMenuString(ZVStringRef text, ZVMenuItemVisitor *visitor, uint8_t mode)
{
    visitor->begin();
    bool had_text = false;
    for (const std::u16string &line : SplitLines(text))
    {
        ZVMenuItem item = {};
        item.mode = mode;
        ParseLine(line, mode, item);
        had_text = had_text || (item.flags & kZVMenuItemExplicitTag) != 0;
        // The item's strings are released right after this call, so a visitor that needs them
        // later must keep its own copy or reference.
        bool stop = visitor->item(item);
        ZVValueRelease(item.label);
        ZVValueRelease(item.tag);
        ZVValueRelease(item.accelname);
        if (stop)
            break;
    }
    // Called even when the visitor stopped early. had_text then covers only the lines that were
    // visited.
    visitor->end(had_text);
}

// ---- Resolving, opening and closing ------------------------------------------------------------------

bool ZVButtonResolveMenu(ZVButton *button)
{
    // A named menu comes before the button's own text. Once found it is kept, and a new search
    // takes place only after ZVButtonFreeMenu has dropped it.
    if (button->menuname != nullptr)
    {
        if (button->menu == nullptr && button->getstack() != nullptr)
            button->menu = ZVTheStackHost.Get().FindStackByName(button->getstack(), button->menuname);
        return button->menu != nullptr;
    }
    // Cascade items made by the builder have a menu but no text, and this is where they answer
    // true.
    if (ZVStringIsEmpty(button->text) || ZVButtonGetStyle(button) != kZVButtonStyleMenu)
        return button->menu != nullptr;
    if (button->menumode == kZVButtonMenuTabbed)
    {
        ZVButtonSplitTabs(button);
        return false;
    }
    // An existing menu is used again without a look at the text, so after a change of text the
    // menu must be freed before a new one can be built.
    if (button->menu != nullptr)
        return true;
    if (button->menumode == kZVButtonMenuCombobox ||
        (button->menumode == kZVButtonMenuOption && ZVLookAndFeel == kZVLookAndFeelWindows95))
    {
        BuildListMenu(button);
        return button->menu != nullptr;
    }
    uint32_t style = kZVButtonFlagsMenuItem;
    if ((button->flags & kZVObjectFlagDisabled) != 0)
        style |= kZVObjectFlagDisabled;
    // A single marked line gives the whole menu the checkbox style, so every item gets the same
    // room for a mark and the labels stay aligned.
    for (const std::u16string &line : SplitLines(button->text))
        if ((line.size() > 0 && line[0] == u'!') || (line.size() > 1 && line[0] == u'(' && line[1] == u'!'))
            style = (style & ~uint32_t(kZVButtonFlagStyle)) | kZVButtonStyleCheckbox;
    // The builder registers an accelerator for each item that has one, so those left from an
    // earlier menu must go first or they would stay active beside the new ones.
    ZVStacklistRemoveAccelerators(ZVOpenStacks, button, 0);
    MenuBuilder builder(button, style);
    ZVButtonParseMenuString(button->text, &builder, button->menumode);
    return button->menu != nullptr;
}

namespace
{
// Where the menu's top left goes in the coordinates of the button's own stack: below the button,
// at the pointer for a popup, beside a cascade item (over its edge by 4), and for an option menu
// so that the menu-history item lies over the button.
ZVPoint LocalMenuOrigin(ZVButton *button)
{
    const ZVRectangle &r = button->rect;
    switch (button->menumode)
    {
    case kZVButtonMenuPopup:
        return {button->mx, button->my};
    case kZVButtonMenuCascade:
        return {int16_t(r.x + r.width - 4), int16_t(r.y - 4)};
    case kZVButtonMenuOption:
    {
        // A list menu drops below the button like a pulldown. Only a menu of item buttons is laid
        // over the button.
        if (ZVButtonListField(button) != nullptr)
            break;
        int32_t x = r.x, width = r.width;
        if (ZVLookAndFeel == kZVLookAndFeelMotif)
            width = width > 24 ? width - 24 : width;
        else if (width > r.height)
        {
            width -= r.height;
            x += 2;
        }
        x += button->labelwidth;
        width -= button->labelwidth;
        // Centres the menu on the part of the button that shows the label. With x 100, width 150,
        // height 22, no label width and a menu 140 wide, outside Motif the space is 128 from 102,
        // so the menu starts at 102 + (128 - 140) / 2 = 96.
        x += (width - int32_t(button->menu->rect.width)) / 2;
        int32_t y = r.y + r.height / 2 - ZVStackGetMenuItemOffset(button->menu, button->menuhistory, 0);
        return {int16_t(x), int16_t(y)};
    }
    default:
        break;
    }
    return {r.x, int16_t(r.y + r.height)};
}

// The rectangle the menu stack opens against, in screen coordinates, so that the placement of
// its mode puts it at the origin.
ZVRectangle OpenRectangle(ZVButton *button, ZVPoint origin, const ZVRectangle &window)
{
    int16_t x = int16_t(window.x + origin.x), y = int16_t(window.y + origin.y);
    switch (button->menumode)
    {
    // The origin isn't used here: the stack gets the item's whole rectangle to place itself
    // beside. The other modes pass a point with a width and no height.
    case kZVButtonMenuCascade:
        return {int16_t(window.x + button->rect.x), int16_t(window.y + button->rect.y), button->rect.width,
                button->rect.height};
    case kZVButtonMenuOption:
        return {x, y, button->menu->rect.width, 0};
    default:
        return {x, y, button->rect.width, 0};
    }
}
} // namespace

bool ZVButtonOpenMenu(ZVButton *button, bool grab)
{
    (void)grab;
    // Call this only while the menu is closed. Each call raises ZVMenuDepth, but closemenu lowers
    // it just once, when it clears the open state.
    if (button->menu == nullptr && !ZVButtonResolveMenu(button))
        return false;
    button->state |= kZVButtonStateMenuOpen | kZVButtonStateArmed;
    ZVButtonSelectIcon(button);
    if (ZVMenuButton == nullptr)
        ZVMenuButton = button;
    ZVMenuDepth++;
    // Submenus open while their parents are still open, so a deeper menu gets a higher number.
    button->menudepth = ZVMenuDepth;
    ZVField *list = ZVObjectAsField(ZVButtonListField(button));
    if (list != nullptr)
        ZVButtonListLine = button->menuhistory;
    // Whatever it showed when it last closed goes; opened by keys, it highlights its first item.
    else if (button->menu->curcard != nullptr)
    {
        ZVCardFocusControl(button->menu->curcard, nullptr);
        if (!ZVButtonMouseIsDown)
            ZVStackMenuMoveHighlight(button->menu, true);
    }
    // Worked out after the menu is resolved, since the option placement reads the menu's size and
    // item offsets.
    ZVPoint local = LocalMenuOrigin(button);
    ZVStack *stack = button->getstack();
    if (stack != nullptr && stack->window != nullptr)
    {
        const ZVRectangle window = stack->rect;
        button->menu->openrect(OpenRectangle(button, local, window),
                               button->menumode == kZVButtonMenuNone ? int32_t(kZVStackModePulldown) : int32_t(button->menumode));
        // Kept on the screen, the menu may have moved.
        if (button->menu->opened != 0)
            local = {int16_t(button->menu->rect.x - window.x), int16_t(button->menu->rect.y - window.y)};
        if (list != nullptr && button->menumode == kZVButtonMenuOption && list->opened != 0)
        {
            int32_t line = button->menuhistory;
            ZVFieldSetHilitedLines(list, &line, 1, true);
        }
    }
    // A submenu's origin is counted from the menu its item lies in.
    ZVButton *up = button->menumode == kZVButtonMenuCascade ? OwnerOfMenu(button) : nullptr;
    // Adding the parent menu's origin makes this relative to the top button's stack at every
    // depth. With the parent menu at 10,40 and the submenu at 96,20 within it, the origin is
    // 106,60.
    button->menuorigin = up != nullptr ? ZVPoint{int16_t(up->menuorigin.x + local.x), int16_t(up->menuorigin.y + local.y)} : local;
    ZVObjectRedrawIfOpen(button);
    return true;
}

void ZVButton::closemenu(bool kill, bool disarm)
{
    if ((state & kZVButtonStateOwnMenu) != 0)
    {
        ZVControl::closemenu(kill, disarm);
        return;
    }
    // Makes a second call harmless: without it ZVMenuDepth would go down twice for one opening.
    if ((state & kZVButtonStateMenuOpen) == 0)
        return;
    if (disarm)
    {
        state &= ~uint32_t(kZVButtonStateArmed);
        hovering = false;
        ZVButtonSelectIcon(this);
    }
    // Any submenu still open closes first, whichever item opened it.
    if (ZVButton *cascade = ZVButtonOpenCascade(this))
        cascade->closemenu(kill, disarm);
    // By now the open submenus have closed themselves through the same method, deepest first, each
    // lowering ZVMenuDepth by one. Only then do this menu's window and open state go.
    if (menu != nullptr && menu->window != nullptr)
        menu->close();
    state &= ~uint32_t(kZVButtonStateMenuOpen);
    if (ZVMenuDepth > 0)
        ZVMenuDepth--;
    if (ZVMenuButton == this)
        ZVMenuButton = nullptr;
    ZVObjectRedrawIfOpen(this);
}

void ZVButtonFreeMenu(ZVButton *button, bool force)
{
    // An open menu is never freed. The caller has to close it first, or the call does nothing.
    if (button->menu == nullptr || (button->state & kZVButtonStateMenuOpen) != 0)
        return;
    if (button->menuname != nullptr)
    {
        // The button doesn't own a named stack, so only the link is dropped and the next opening
        // searches for it again.
        button->menu = nullptr;
        return;
    }
    // A menu that didn't come from the button's text couldn't be built again from it, so it goes
    // only when force is set.
    if (!force && ZVStringIsEmpty(button->text))
        return;
    ZVStacklistRemoveAccelerators(ZVOpenStacks, button, 0);
    ZVStack *menu = button->menu;
    // Unlinked before anything is deleted, so the button never points at a stack that is partly
    // gone.
    button->menu = nullptr;
    // Submenus belong to their cascading items, which free them as they go.
    ZVObject *head = menu->controls;
    // Cascade items made by the builder have empty text, so their submenus are freed with force
    // set; without it the test above would keep them. This must come before the delete, while the
    // items still exist.
    for (ZVObject *item = head; item != nullptr;)
    {
        if (ZVButton *cascade = ZVObjectAsButton(item))
            if (cascade->menumode == kZVButtonMenuCascade && cascade->menuname == nullptr)
                ZVButtonFreeMenu(cascade, true);
        item = ZVDLListNext(item);
        if (item == head)
            break;
    }
    ZVObjectDelete(menu);
}

// ---- Picks and history ---------------------------------------------------------------------------------

void ZVButtonSendMenuPick(ZVButton *button, ZVStringRef item, ZVStringRef old_item)
{
    ZVButton *target = button;
    std::u16string path = Text(item);
    if (IsCascadeItem(button))
    {
        // The pick goes to the top of the chain as a pending message, so it arrives after the
        // release has closed every menu; the buttons on the way know it was made.
        while (IsCascadeItem(target))
        {
            ZVButton *up = OwnerOfMenu(target);
            // Each step up puts the item's own pick text in front. Picking "a.txt" in the submenu
            // "Recent" of "Open" gives "Recent|a.txt" and then "Open|Recent|a.txt". The climb ends
            // at the first button that isn't a built cascade item.
            path = PickText(target) + u"|" + path;
            if (up == nullptr)
                break;
            target = up;
            target->state |= kZVButtonStatePickPosted;
        }
        ZVStringRef text = Make(path);
        // The pending message has the path only, without old_item. With no display, or no button
        // further up, the message is sent at once.
        if (ZVDisplayCurrent != nullptr && target != button)
            ZVDisplayCurrent->AddMessage(target, ZVNameLookupCString("menuPick"), reinterpret_cast<ZVValueRef>(text), nullptr);
        else
            SendPick(target, text, old_item);
        ZVValueRelease(text);
        return;
    }
    ZVStringRef text = Make(path);
    ZVExecStatus status = SendPick(target, text, old_item);
    ZVValueRelease(text);
    // A script that doesn't handle "menuPick", or passes it, gets "mouseUp" instead. Only the
    // direct path does this, since a pending message has no status to look at yet.
    if (status == kZVExecStatusNotHandled || status == kZVExecStatusPass)
        ZVControlSendWithNumbers(target, "mouseUp", target->menubutton, INT32_MIN);
}

void ZVButtonMenuPicked(ZVButton *button, ZVStringRef item, uint16_t number)
{
    // A number of 0 means the line isn't known, and the history stays as it is.
    if (number != 0)
        button->menuhistory = number;
    if (button->menumode == kZVButtonMenuOption || button->menumode == kZVButtonMenuCombobox)
    {
        ZVValueRelease(button->label);
        button->label = ZVValueRetain(item);
        button->flags |= kZVButtonFlagHasLabel;
        if (ZVField *field = ZVObjectAsField(button->combofield))
        {
            ZVFieldSetPlainTextOfCard(field, 0, item);
            ZVObjectRedrawIfOpen(field);
        }
    }
    // History, label and combo field are already up to date when the message goes out, so a
    // handler that reads them sees the new choice.
    button->state |= kZVButtonStateVisited;
    ZVButtonSendMenuPick(button, item, nullptr);
    ZVObjectRedrawIfOpen(button);
}

void ZVButtonSetMenuHistory(ZVButton *button, uint16_t n)
{
    if (ZVStringIsEmpty(button->text))
        return;
    uint8_t mode = button->menumode;
    if (mode == kZVButtonMenuPulldown || mode == kZVButtonMenuPopup || mode == kZVButtonMenuCascade)
    {
        // In these modes n counts nested lines too, and the pick is the whole path. A number past
        // the end settles on the last line, which is why the history is taken from count and not
        // from n. The message is sent even if the history didn't change.
        MenuPathCollector collector(n);
        ZVButtonParseMenuString(button->text, &collector, mode);
        if (collector.count != button->menuhistory)
            button->notepropertychanged(475);
        button->menuhistory = uint16_t(collector.count);
        ZVStringRef path = Make(collector.path);
        SendPick(button, path, nullptr);
        ZVValueRelease(path);
        ZVButtonUpdateMenuLabel(button);
        return;
    }
    std::vector<std::u16string> lines = SplitLines(button->text);
    uint16_t count = uint16_t(lines.size() > 65535 ? 65535 : lines.size());
    // Clamped to the lines there are: with 5 lines, 0 becomes 1 and 9 becomes 5.
    uint16_t wanted = count == 0 ? 1 : n < 1 ? 1 : n > count ? count : n;
    uint16_t old = button->menuhistory;
    button->menuhistory = wanted;
    // A pick is sent only for a real change, and neither for a named menu nor while the button is
    // pressed. It has the old line as its second value, empty if the old history was outside the
    // text.
    if (wanted != old && button->menuname == nullptr && (button->state & kZVControlStatePressed) == 0 && count != 0)
    {
        std::u16string before = old >= 1 && old <= count ? lines[old - 1u] : std::u16string();
        ZVStringRef now_text = Make(lines[wanted - 1u]), old_text = Make(before);
        SendPick(button, now_text, old_text);
        ZVValueRelease(now_text);
        ZVValueRelease(old_text);
    }
    // Splits the text anew instead of using lines, since the "menuPick" handler may have changed
    // the text or the history.
    ZVButtonUpdateMenuLabel(button);
    if (wanted != old)
        ZVObjectRedrawIfOpen(button);
}

bool ZVButtonUpdateMenuLabel(ZVButton *button)
{
    // For tabs the lines are the tab names, so they are split again and no label changes. The
    // result is true only when the label did change.
    if (button->menumode == kZVButtonMenuTabbed)
    {
        ZVButtonSplitTabs(button);
        return false;
    }
    if (button->menumode != kZVButtonMenuOption && button->menumode != kZVButtonMenuCombobox)
        return false;
    std::u16string old = Text(button->label);
    std::u16string now;
    if (ZVStringIsEmpty(button->text))
        button->flags &= ~uint32_t(kZVButtonFlagHasLabel);
    else
    {
        std::vector<std::u16string> lines = SplitLines(button->text);
        if (button->menuhistory >= 1 && button->menuhistory <= lines.size())
            now = lines[button->menuhistory - 1u];
        else
            button->menuhistory = 1;
        button->flags |= kZVButtonFlagHasLabel;
    }
    if (now == old)
        return false;
    ZVValueRelease(button->label);
    button->label = now.empty() ? nullptr : Make(now);
    if (ZVField *field = ZVObjectAsField(button->combofield))
    {
        ZVStringRef text = Make(now);
        ZVFieldSetPlainTextOfCard(field, 0, text);
        ZVValueRelease(text);
        ZVObjectRedrawIfOpen(field);
    }
    return true;
}

void ZVButtonGetMenuLineRange(ZVButton *button, uint32_t &r_start, uint32_t &r_length)
{
    r_start = r_length = 0;
    std::vector<std::u16string> lines = SplitLines(button->text);
    if (button->menuhistory < 1 || button->menuhistory > lines.size())
        return;
    // Each earlier line counts its length and one newline. For "One\nTwo\nThree" and history 3,
    // the start is 4 + 4 = 8 and the length 5. A history outside the text gives 0 and 0.
    for (uint32_t i = 0; i + 1 < button->menuhistory; i++)
        r_start += uint32_t(lines[i].size()) + 1;
    r_length = uint32_t(lines[button->menuhistory - 1u].size());
}

// ---- Tabs -----------------------------------------------------------------------------------------------

void ZVButtonFreeTabs(ZVButton *button)
{
    for (uint32_t i = 0; i < button->ntabs; i++)
        ZVValueRelease(button->tabs[i]);
    delete[] button->tabs;
    button->tabs = nullptr;
    // The count goes to 0 together with the array, so a later split or a second free starts from a
    // valid empty state.
    button->ntabs = 0;
}

void ZVButtonSplitTabs(ZVButton *button)
{
    ZVButtonFreeTabs(button);
    std::vector<std::u16string> lines = SplitLines(button->text);
    if (lines.empty())
        return;
    button->tabs = new (std::nothrow) ZVStringRef[lines.size()];
    if (button->tabs == nullptr)
        return;
    // ntabs rises only as each entry is filled, so it never counts an entry that has no string
    // yet. If the array can't be had, it stays 0.
    for (const std::u16string &line : lines)
        button->tabs[button->ntabs++] = Make(line);
}

bool ZVButtonThemedTabs()
{
    // Both the pane and the items must be supported; otherwise the tabs are measured wholly
    // without the theme, never half and half.
    return ZVCurrentTheme != nullptr && ZVCurrentTheme->IsSupported(kZVThemeWidgetTabPane) &&
           ZVCurrentTheme->IsSupported(kZVThemeWidgetTabItem);
}

uint32_t ZVButtonTabWidth(ZVButton *button, uint32_t index)
{
    std::u16string name = Text(button->tabs[index]);
    // A leading parenthesis marks a disabled tab. It isn't shown, so it isn't measured either.
    if (!name.empty() && name[0] == u'(')
        name.erase(0, 1);
    ZVStringRef shown = Make(name);
    uint32_t width = ZVButtonTextWidth(button, shown);
    ZVValueRelease(shown);
    if (ZVButtonThemedTabs())
    {
        int32_t themed = int32_t(width) + ZVCurrentTheme->GetMetric(1) + ZVCurrentTheme->GetMetric(2) - ZVCurrentTheme->GetMetric(0);
        // The theme's metrics can bring the sum below 0, which would turn into a huge width as an
        // unsigned number.
        return themed > 0 ? uint32_t(themed) : 0;
    }
    if (ZVLookAndFeel == kZVLookAndFeelMacintosh)
        return width + uint32_t(2 * (ZVButtonFontAscent(button) + 10)) / 3 + 7;
    return width + 12;
}

int32_t ZVButtonTabsStart(ZVButton *button)
{
    return button->rect.x + (ZVButtonThemedTabs() ? ZVCurrentTheme->GetMetric(4) : 2);
}

int32_t ZVButtonTabAtPoint(ZVButton *button, int16_t x, int16_t y)
{
    int32_t row = ZVButtonFontAscent(button) + 10;
    if (y < button->rect.y || y >= button->rect.y + row || x < button->rect.x ||
        x >= button->rect.x + int32_t(button->rect.width))
        return -1;
    // Adds up the right edges and takes the first one beyond x. With the start at 102 and widths
    // of 50 and 60, the edges are 152 and 212, so x 160 is tab 1. A point before the start counts
    // as tab 0.
    int32_t right = ZVButtonTabsStart(button);
    for (uint32_t i = 0; i < button->ntabs; i++)
    {
        right += int32_t(ZVButtonTabWidth(button, i));
        if (right > x)
            return int32_t(i);
    }
    // In the row but right of the last tab gives ntabs, unlike -1 for outside the row. Callers
    // must rule it out before using the result as an index.
    return int32_t(button->ntabs);
}

uint32_t ZVButtonTabsWidth(ZVButton *button)
{
    int32_t width = 0;
    for (uint32_t i = 0; i < button->ntabs; i++)
        width += int32_t(ZVButtonTabWidth(button, i));
    if (ZVButtonThemedTabs() && button->ntabs != 0)
        width += ZVCurrentTheme->GetMetric(0) + ZVCurrentTheme->GetMetric(1);
    return width > 0 ? uint32_t(width) : 0;
}

// Counts from 0, like the result of ZVButtonTabAtPoint that it is compared with.
uint16_t ZVButtonPressedTab = 0;
int16_t ZVButtonHoverTab = -1;

bool ZVButtonTabsPickOnRelease()
{
    return ZVCurrentTheme != nullptr ? ZVCurrentTheme->HasFeature(2) : ZVLookAndFeel == kZVLookAndFeelMacintosh;
}

int32_t ZVButtonShownPressedTab(ZVButton *button)
{
    if (!ZVButtonMouseIsDown || (button->state & kZVControlStatePressed) == 0 || !ZVButtonTabsPickOnRelease())
        return -1;
    int32_t tab = ZVButtonTabAtPoint(button, button->mx, button->my);
    // The pressed look shows only while the pointer is over the tab that was pressed. The second
    // test rules out the empty part of the row, where the tab number equals ntabs.
    return tab == int32_t(ZVButtonPressedTab) && tab < int32_t(button->ntabs) ? tab : -1;
}

void ZVButtonPickTab(ZVButton *button, int32_t tab)
{
    if (button->ntabs == 0)
        ZVButtonSplitTabs(button);
    // tab counts from 0 and menuhistory from 1, hence the added 1. The current tab, a number out
    // of range and a disabled tab all send nothing.
    if (tab < 0 || uint32_t(tab) >= button->ntabs || uint32_t(tab) + 1 == button->menuhistory)
        return;
    std::u16string name = Text(button->tabs[tab]);
    if (!name.empty() && name[0] == u'(')
        return;
    uint16_t old = button->menuhistory;
    button->menuhistory = uint16_t(tab + 1);
    ZVObjectRedrawIfOpen(button);
    // Both cases take a reference, so the release below always has one to give back, and the old
    // name outlives a handler that makes the tabs be split again.
    ZVStringRef old_text = old >= 1 && old <= button->ntabs ? ZVValueRetain(button->tabs[old - 1u]) : ZVValueRetain(ZVEmptyString);
    SendPick(button, button->tabs[tab], old_text);
    ZVValueRelease(old_text);
}
