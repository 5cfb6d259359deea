// The button: one control class for push buttons, check boxes, radio buttons, icon buttons and
// menu buttons (tabs, pulldown, popup, option, cascade and combobox menus). It keeps its hilite
// per card, belongs to a radio family, picks an icon by state, answers keys, mnemonics and
// accelerators, and sends the mouse and menu messages scripts handle.
//
// The menu string, menu building and picks are button_menu.cpp; drawing button_draw.cpp; the
// property table button_properties.cpp; the stack-file record button_record.cpp.
#pragma once

#include <cstdint>

#include "stacks/control.h"
#include "stacks/open_stacks.h"
#include "objects/object_events.h"
#include "foundation/types.h"

class ZVCardData;

// The button's use of the flags word.
constexpr uint32_t kZVButtonFlagStyle = 0x7;
constexpr uint32_t kZVButtonFlagAlignCenter = 0x200;
constexpr uint32_t kZVButtonFlagAlignRight = 0x400;
constexpr uint32_t kZVButtonFlagAutoArm = 0x4000;
constexpr uint32_t kZVButtonFlagAutoHilite = 0x8000;
constexpr uint32_t kZVButtonFlagSharedHilite = 0x10000;
constexpr uint32_t kZVButtonFlagShowIcon = 0x20000;
constexpr uint32_t kZVButtonFlagShowName = 0x40000;
constexpr uint32_t kZVButtonFlagDefault = 0x80000;
constexpr uint32_t kZVButtonFlagShowHilite = 0x100000;
constexpr uint32_t kZVButtonFlagHasLabel = 0x200000;
constexpr uint32_t kZVButtonFlagDefaultMargins = 0x400000;
constexpr uint32_t kZVButtonFlagHasText = 0x800000;
constexpr uint32_t kZVButtonFlagHasLabelWidth = 0x1000000;
constexpr uint32_t kZVButtonFlagHasIcons = 0x2000000;
constexpr uint32_t kZVButtonFlagHasMenuLines = 0x4000000;
constexpr uint32_t kZVButtonFlagArmFill = 0x10000000;
constexpr uint32_t kZVButtonFlagArmBorder = 0x20000000;
constexpr uint32_t kZVButtonFlagHiliteFill = 0x40000000;
constexpr uint32_t kZVButtonFlagHiliteBorder = 0x80000000u;
// What a new button adds to a new control's flags.
constexpr uint32_t kZVButtonFlagsNew = 0xE005A200u;
// The flags of a button made as a menu and of the items of a built menu.
constexpr uint32_t kZVButtonFlagsMenuEntry = 0x20142947;
constexpr uint32_t kZVButtonFlagsMenuItem = 0x20156947;
constexpr uint32_t kZVButtonFlagsSeparator = 0x1927;

// Style field values.
constexpr uint8_t kZVButtonStyleStandard = 0;
constexpr uint8_t kZVButtonStyleRoundRect = 1;
constexpr uint8_t kZVButtonStyleCheckbox = 3;
constexpr uint8_t kZVButtonStyleRadio = 4;
constexpr uint8_t kZVButtonStyleMenu = 5;
constexpr uint8_t kZVButtonStyleOval = 6;
constexpr uint8_t kZVButtonStyleRectangle = 7;

// Menu modes.
constexpr uint8_t kZVButtonMenuNone = 0;
constexpr uint8_t kZVButtonMenuTabbed = 1;
constexpr uint8_t kZVButtonMenuPulldown = 7;
constexpr uint8_t kZVButtonMenuPopup = 8;
constexpr uint8_t kZVButtonMenuOption = 9;
constexpr uint8_t kZVButtonMenuCascade = 10;
constexpr uint8_t kZVButtonMenuCombobox = 11;

// The button's bits of the state word.
constexpr uint32_t kZVButtonStateHilited = 0x40;
constexpr uint32_t kZVButtonStateArmed = 0x2000;
constexpr uint32_t kZVButtonStateMenuOpen = 0x4000;
constexpr uint32_t kZVButtonStateDefaultRing = 0x10000;
constexpr uint32_t kZVButtonStateComboPress = 0x20000; // the press went to the combobox field or list strip
constexpr uint32_t kZVButtonStateListScrolls = 0x40000;
constexpr uint32_t kZVButtonStatePickPosted = 0x80000; // a cascade pick was already posted
constexpr uint32_t kZVButtonStateMixed = 0x100000;
constexpr uint32_t kZVButtonStateStaysOpen = 0x200000; // a pulldown stays open after a click
constexpr uint32_t kZVButtonStateVisited = 0x400000;
constexpr uint32_t kZVButtonStateOwnMenu = 0x80000000u;

// Accelerator modifiers are the event modifier bits: shift, control and alt (the option bit).
constexpr uint8_t kZVModifierAlt = 4;

// Icon indexes of ZVButtonIcons::ids.
constexpr uint32_t kZVButtonIconArmed = 0;
constexpr uint32_t kZVButtonIconDisabled = 1;
constexpr uint32_t kZVButtonIconHilited = 2;
constexpr uint32_t kZVButtonIconPlain = 3;
constexpr uint32_t kZVButtonIconVisited = 4;
constexpr uint32_t kZVButtonIconHover = 5;
constexpr uint32_t kZVButtonIconCount = 6;

struct ZVButtonIcons
{
    ZVObject *current; // the image shown; none
    uint32_t ids[kZVButtonIconCount];
};

// A family number the record can hold (four bits).
constexpr uint16_t kZVButtonFamilyMax = 15;

class ZVButton : public ZVControl
{
public:
    ZVCardData *cardhilites = nullptr; // owned ring
    ZVButtonIcons *icons = nullptr;    // owned; none without icon ids
    ZVStringRef label = nullptr;       // owned; none is empty
    ZVNameRef menuname = nullptr;      // owned; none is empty
    ZVStringRef text = nullptr;        // owned; the menu string
    ZVControl *combofield = nullptr;   // owned
    ZVStack *menu = nullptr;           // owned when built from the text, borrowed when named
    ZVStringRef acceltext = nullptr;   // owned
    ZVStringRef *tabs = nullptr;       // owned, ntabs entries, only in tabbed mode
    uint32_t ntabs = 0;
    uint16_t menuhistory = 1;
    uint16_t menulines = 5;
    uint16_t accelkey = 0;
    uint16_t labelwidth = 0;
    uint16_t family = 0;
    ZVPoint menuorigin = {0, 0}; // the open menu's top left in the card coordinates of the outermost button
    uint8_t menudepth = 0;
    uint8_t menubutton = 1;
    uint8_t menumode = kZVButtonMenuNone;
    uint8_t accelmods = 0;
    uint8_t mnemonic = 0;
    uint8_t entrykind = 0; // 0 a button, 1 an item of a built menu, 2 a separator of one
    int8_t icongravity = 0;
    bool reportname = false; // a built menu's item reports its tag
    bool hovering = false;

    ZVButton();                          // ZVButtonNew
    ZVButton(const ZVButton &source);    // the copy constructor
    ~ZVButton() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    bool visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor) override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    void open() override;
    void close() override;
    void focusin() override;
    bool focusnext(bool top) override;
    bool focusprevious(bool bottom) override;
    void focusout() override;
    bool keydown(ZVStringRef text, uint32_t key) override;
    bool mousemove(int16_t x, int16_t y) override;
    void mouseleave() override;
    bool mousedown(uint16_t button) override;
    bool mouseup(uint16_t button, bool released) override;
    uint16_t getfocusborderwidth() override;
    void closemenu(bool kill, bool disarm) override;
    bool imagechanged(ZVObject *image, bool deleted) override;
    bool setname(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setshowborder(ZVExecContext &ctxt, ZVValueRef value) override;
    void destroy() override;
    // The button's text is its "text" property; its lines take the chunk forms of "hilite",
    // "disabled" and "enabled" (controls/button/button_lines.cpp).
    bool getchunktext(ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_text) override;
    bool putchunktext(ZVExecContext &ctxt, uint32_t part, ZVStringRef text, int32_t start, int32_t finish) override;
    bool setchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                          bool effective, bool whole_line, ZVExecValue &x_value) override;

    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer) override;
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override;
    ZVControl *findnum(ZVObjectType type, uint16_t &x_counter) override;
    ZVControl *findname(ZVObjectType type, ZVNameRef name) override;
    ZVControl *findid(ZVObjectType type, uint32_t id, bool alternate) override;
    bool count(ZVObjectType type, ZVObject *stop, uint16_t &x_counter) override;
    bool maskrecthit(const ZVRectangle &rect) override;
    void installaccels(ZVStack *stack) override;
    void removeaccels(ZVStack *stack) override;
    void *getcarddata(uint32_t card_id) override;
    void setcarddata(void *data) override;
    void compactcarddata() override;
    void copycarddata(uint32_t from_card, uint32_t to_card, bool move) override;
    void reducecarddata() override;
    void getwidgetinfo(ZVWidgetInfo &r_info) override;
    bool menupicktext(ZVStringRef &r_text) override;
    void menuaccelerator(uint32_t &r_key, uint8_t &r_modifiers, ZVStack *&r_submenu) override;
};

// The object as a button of this class; none for any other object.
ZVButton *ZVObjectAsButton(ZVObject *object);

inline uint8_t ZVButtonGetStyle(ZVButton *button) { return uint8_t(button->flags & kZVButtonFlagStyle); }
inline bool ZVButtonIsTabStrip(ZVButton *button)
{
    return ZVButtonGetStyle(button) == kZVButtonStyleMenu && button->menumode == kZVButtonMenuTabbed;
}

// A button the create command makes as a menu: rectangle style, opaque, threeD, visible,
// traversalOn, showName, showHilite, armBorder, left-aligned text.
void ZVButtonInitAsMenuEntry(ZVButton *button);
// Makes a button the create command made as a menu a pulldown menu button and builds its menu.
void ZVButtonSetUpMenu(ZVButton *button);

// ---- Hilites per card ------------------------------------------------------------------------

// 0 or 1 for the card (none: the current card; the shared record when sharedHilite is set).
uint8_t ZVButtonGetCardHilite(ZVButton *button, ZVCard *card);
// Stores 0 false, 1 true, 2 mixed; answers whether the state or the stored value changed.
bool ZVButtonStoreCardHilite(ZVButton *button, ZVCard *card, uint8_t value);
// Stores, then reselects the icon and redraws when it changed.
void ZVButtonSetCardHilite(ZVButton *button, ZVCard *card, uint8_t value);
// Unhilites the other buttons of the family on the current card.
void ZVButtonUpdateFamily(ZVButton *button);

// ---- State, labels and keys ------------------------------------------------------------------

void ZVButtonSelectIcon(ZVButton *button);
// Acts as if clicked; key is what triggered it (0 for the default-button keys).
void ZVButtonActivate(ZVButton *button, uint32_t key);
// The label (a combobox field's text first), else the name; a new reference.
ZVStringRef ZVButtonGetLabel(ZVButton *button);
void ZVButtonInstallMnemonic(ZVButton *button);
void ZVButtonRemoveMnemonic(ZVButton *button);
void ZVButtonInstallAccelerator(ZVButton *button, ZVStack *stack);
void ZVButtonRemoveAccelerator(ZVButton *button, ZVStack *stack);
void ZVButtonSetDefaultRing(ZVButton *button, bool on);
uint16_t ZVButtonGetFamily(ZVButton *button);
// Redraws when the look depends on hovering or arming.
void ZVButtonHoverRedraw(ZVButton *button);
// The current mouse-button and modifier state the button reads (the display's, or what a test
// gives).
extern bool ZVButtonMouseIsDown;
uint8_t ZVButtonCurrentModifiers();
// While the mouse is down in the button and still inside it (a check box or radio button shows
// its box pressed).
bool ZVButtonIsPressedInside(ZVButton *button);

// ---- Menus (button_menu.cpp) -----------------------------------------------------------------

// One parsed line of a menu string.
struct ZVMenuItem
{
    uint16_t depth;
    ZVStringRef label;
    uint8_t flags; // 1 disabled, 2 radio, 4 checked, 8 explicit tag
    uint16_t accelkey;
    ZVStringRef accelname; // none for a single character
    uint8_t accelmods;
    uint16_t mnemonic;
    ZVStringRef tag;
    uint8_t mode;
};
constexpr uint8_t kZVMenuItemDisabled = 1;
constexpr uint8_t kZVMenuItemRadio = 2;
constexpr uint8_t kZVMenuItemChecked = 4;
constexpr uint8_t kZVMenuItemExplicitTag = 8;

class ZVMenuItemVisitor
{
public:
    virtual ~ZVMenuItemVisitor() {}
    virtual void begin() {}
    // True to stop.
    virtual bool item(const ZVMenuItem &item) = 0;
    virtual void end(bool had_text) { (void)had_text; }
};

void ZVButtonParseMenuString(ZVStringRef text, ZVMenuItemVisitor *visitor, uint8_t mode);
// The key code of a key name (without regard to case); 0 for none. And the name of a code; none.
uint32_t ZVKeyNameLookup(ZVStringRef name);
const char *ZVKeyNameOfCode(uint32_t code);

bool ZVButtonResolveMenu(ZVButton *button);
bool ZVButtonOpenMenu(ZVButton *button, bool grab);
void ZVButtonFreeMenu(ZVButton *button, bool force);
void ZVButtonSendMenuPick(ZVButton *button, ZVStringRef item, ZVStringRef old_item);
void ZVButtonSetMenuHistory(ZVButton *button, uint16_t n);
bool ZVButtonUpdateMenuLabel(ZVButton *button);
void ZVButtonGetMenuLineRange(ZVButton *button, uint32_t &r_start, uint32_t &r_length);
void ZVButtonSplitTabs(ZVButton *button);
void ZVButtonFreeTabs(ZVButton *button);
// Whether the current theme draws tab strips; where the strip's first tab starts; the width of
// a tab (0-based) in the current look.
bool ZVButtonThemedTabs();
int32_t ZVButtonTabsStart(ZVButton *button);
uint32_t ZVButtonTabWidth(ZVButton *button, uint32_t index);
// The tab under the point (-1 off the tab row) and the width of the strip.
int32_t ZVButtonTabAtPoint(ZVButton *button, int16_t x, int16_t y);
uint32_t ZVButtonTabsWidth(ZVButton *button);
// Picks the tab (0-based) at once: menu history and "menuPick" with the new and old tabs.
void ZVButtonPickTab(ZVButton *button, int32_t tab);
// Tabs pick on release in the "Macintosh" look without a theme and under a theme that asks for
// it; the press keeps the pressed tab (0-based), shown pressed while the mouse stays over it.
extern uint16_t ZVButtonPressedTab;
bool ZVButtonTabsPickOnRelease();
// The tab to draw pressed; -1 for none.
int32_t ZVButtonShownPressedTab(ZVButton *button);
// The tab under the mouse of a strip the theme draws with hover looks; -1 for none.
extern int16_t ZVButtonHoverTab;
// The combobox's editable field: made for an open combobox button, deleted (its text kept in
// the label) when it closes or changes mode.
void ZVButtonCreateComboField(ZVButton *button);
void ZVButtonDeleteComboField(ZVButton *button);
void ZVButtonSyncLabelFromCombo(ZVButton *button);
// The item of the button's menu whose submenu is open; none.
ZVButton *ZVButtonOpenCascade(ZVButton *button);
// The list field of a built combobox or option list; none.
ZVControl *ZVButtonListField(ZVButton *button);
// The 1-based line of the list under a point in menu coordinates; 0 for none.
uint16_t ZVButtonListLineAt(ZVButton *button, int16_t x, int16_t y);
// The line of an open list menu that Return picks (the line under the pointer or moved to by the
// arrow keys).
extern uint16_t ZVButtonListLine;
// Line n (1-based) of the menu string, a new reference; and the number of lines.
ZVStringRef ZVButtonMenuLine(ZVButton *button, uint16_t n);
uint16_t ZVButtonMenuLineCount(ZVButton *button);
// An open menu's item whose mnemonic is the key: the menu closes and the item is picked (an item
// of a named menu is activated). False for none.
bool ZVButtonMenuMnemonicPick(ZVButton *button, uint32_t key);
// A menu pick made by the menu stack at the release (item and its 1-based number).
void ZVButtonMenuPicked(ZVButton *button, ZVStringRef item, uint16_t number);

// The outermost button with an open menu and the time a menu opened (the menu depth is the
// engine's, objects/object_events.h).
extern ZVButton *ZVMenuButton;
extern uint32_t ZVMenuOpenTime;
extern ZVPoint ZVMenuOpenPosition;
// The time in milliseconds the menu rules measure: the clock's, or while a test holds it, the
// time it keeps at the place given (none lets the clock run again).
uint32_t ZVButtonMenuClock();
void ZVButtonMenuClockHold(const uint32_t *milliseconds);

// ---- Drawing (button_draw.cpp) ---------------------------------------------------------------

void ZVButtonDraw(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &dirty);
int32_t ZVButtonFontAscent(ZVButton *button);
void ZVButtonFontMetrics(ZVButton *button, int32_t &r_ascent, int32_t &r_descent);
uint32_t ZVButtonTextWidth(ZVButton *button, ZVStringRef text);

// ---- Start-up --------------------------------------------------------------------------------

// The property table, the record tag and the copier.
void ZVButtonsInitialize();
// A new button, as the template is made.
ZVObject *ZVButtonNew();
// A button's activation by its key, for the key tables of the open stacks.
class ZVButtonKeyActivation final : public ZVButtonActivator
{
public:
    void Activate(ZVButton *button, uint32_t key) override;
};
