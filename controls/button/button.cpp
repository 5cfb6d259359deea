// The button object: construction and copy, the hilite kept per card with the card-data
// operations, radio families, the icon chosen by state, hover and arming, the mouse and key
// handling with the messages it sends, activation by keys, mnemonics and accelerators, focus,
// open and close, and the lookups of chunk expressions.
#include "controls/button/button.h"

#include <ctime>
#include <vector>

#include "stacks/control_properties.h"
#include "stacks/control_tracking.h"
#include "display/display.h"
#include "display/theme.h"
#include "foundation/foundation.h"
#include "script/variable.h"
#include "script/stack_host.h"
#include "system/settings.h"
#include "objects/message_path.h"
#include "objects/object_appearance.h"
#include "objects/object_events.h"
#include "objects/property_redraw.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "stacks/group.h"
#include "stacks/menu_stack.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "text/card_data.h"
#include "text/field.h"

// One flag for the whole program, not one per button: mousedown raises it, mouseup drops it, and
// ZVButtonActivate raises it for a moment to borrow the pressed look. Because buttons share it,
// code asking about a particular button also tests that button's kZVControlStatePressed bit, as
// ZVButtonIsPressedInside does.
bool ZVButtonMouseIsDown = false;

namespace
{
// Menus are built at most 30 levels deep; the chain walks stop past that.
constexpr uint32_t kMaxMenuDepth = 32;

// A pressed check box or radio button drawn as a mark is under the pointer.
bool s_pressed_inside = false;

// A button without a stack is treated as being under the browse tool, so the callers need no null
// check of their own.
uint32_t Tool(ZVObject *object)
{
    ZVStack *stack = object->getstack();
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}

// Left and top edges count as inside, right and bottom do not: with x 10 and width 20 the hits run
// from 10 to 29. Adjacent buttons therefore cannot both claim the point on their shared edge.
bool Inside(ZVButton *button, int16_t x, int16_t y)
{
    const ZVRectangle &r = button->rect;
    return x >= r.x && y >= r.y && x < r.x + int32_t(r.width) && y < r.y + int32_t(r.height);
}

// False without a combo field, which mousedown relies on before it passes the press to combofield.
bool InsideCombo(ZVButton *button, int16_t x, int16_t y)
{
    if (button->combofield == nullptr)
        return false;
    const ZVRectangle &r = button->combofield->rect;
    return x >= r.x && y >= r.y && x < r.x + int32_t(r.width) && y < r.y + int32_t(r.height);
}

// A point of the card in the coordinates of the button's open menu.
int16_t MenuX(ZVButton *button, int16_t x) { return int16_t(x - button->menuorigin.x); }
// With menuorigin.y at 120, a card point at y 150 becomes 30. A point above the menu comes out
// negative, which InsideMenu rejects.
int16_t MenuY(ZVButton *button, int16_t y) { return int16_t(y - button->menuorigin.y); }
// Uses just the size of the menu's rect. Its position is ignored, since MenuX and MenuY have
// already made the point relative to the menu's corner.
bool InsideMenu(ZVButton *button, int16_t x, int16_t y)
{
    if (button->menu == nullptr)
        return false;
    int32_t mx = MenuX(button, x), my = MenuY(button, y);
    return mx >= 0 && my >= 0 && mx < int32_t(button->menu->rect.width) && my < int32_t(button->menu->rect.height);
}

// True as soon as the button is meant to have a menu, even when none is loaded yet. Callers
// therefore go on to call ZVButtonResolveMenu and act on its result before they use button->menu.
bool HasMenu(ZVButton *button)
{
    return button->menuname != nullptr || button->menu != nullptr || ZVButtonGetStyle(button) == kZVButtonStyleMenu;
}

// Decides when a click changes the hilite. For a button drawn as a mark, mousedown just notes that
// the pointer is inside and mouseup changes the value; other autoHilite buttons change at the
// press.
bool DrawsMarks(ZVButton *button)
{
    uint8_t style = ZVButtonGetStyle(button);
    return ZVLookAndFeel != kZVLookAndFeelMotif && (button->flags & kZVButtonFlagShowIcon) == 0 &&
           (style == kZVButtonStyleCheckbox || style == kZVButtonStyleRadio);
}

ZVCard *CurrentCard(ZVButton *button)
{
    ZVStack *stack = button->getstack();
    return stack != nullptr ? stack->curcard : nullptr;
}

// The id of the record used for the card: 0 when shared.
uint32_t RecordId(ZVButton *button, ZVCard *card)
{
    // With a shared hilite one record under id 0 serves all cards, whichever card was passed in.
    if ((button->flags & kZVButtonFlagSharedHilite) != 0)
        return 0;
    // A null card means the current one. If there is no current card either, the result is 0, the
    // same id the shared record has.
    if (card == nullptr)
        card = CurrentCard(button);
    return card != nullptr ? card->id : 0;
}

// Can return null even with create set, when the new record cannot be made, so callers check the
// result in both cases.
ZVCardData *FindCardData(ZVButton *button, uint32_t id, bool create)
{
    // The list is circular: the last record's next is the head again, so the walk ends on coming
    // back to the head and not on a null.
    ZVCardData *head = button->cardhilites;
    for (ZVCardData *data = head; data != nullptr;)
    {
        if (ZVCardDataGetId(data) == id)
            return data;
        data = data->next_data();
        if (data == head)
            break;
    }
    if (!create)
        return nullptr;
    ZVCardData *made = ZVCardDataCreate(id);
    if (made != nullptr)
        ZVDLListAppendTo(made, button->cardhilites);
    return made;
}

// The state bits follow a stored value (0, 1, 2 mixed); true when they changed.
bool ApplyHiliteState(ZVButton *button, uint8_t value)
{
    uint32_t old = button->state;
    // Both bits are cleared before one is set, so hilited and mixed cannot stand together. A mixed
    // button given 1 ends up hilited, and one given 0 ends up with neither bit.
    button->state &= ~uint32_t(kZVButtonStateHilited | kZVButtonStateMixed);
    if (value == 1)
        button->state |= kZVButtonStateHilited;
    else if (value == 2)
        button->state |= kZVButtonStateMixed;
    return button->state != old;
}

bool IsHilited(ZVButton *button) { return (button->state & kZVButtonStateHilited) != 0; }

void Redraw(ZVButton *button) { ZVObjectRedrawIfOpen(button); }

// Changes the live state bit alone. The card's record is untouched until ZVButtonStoreCardHilite
// runs, so a change that has to outlast the current display needs that call too.
void SetHiliteState(ZVButton *button, bool on)
{
    button->state = on ? button->state | kZVButtonStateHilited : button->state & ~uint32_t(kZVButtonStateHilited);
}

// Each button of the same owner that lies on the card, the button's own group's children or the
// card's controls.
template <typename Visit> void EachSibling(ZVButton *button, Visit visit)
{
    // Both ways through include the button itself, so a visitor that wants just the others has to
    // skip it, as ZVButtonUpdateFamily does.
    if (ZVGroup *group = ZVObjectAsGroup(button->owner))
    {
        ZVControl *head = group->controls;
        for (ZVControl *child = head; child != nullptr;)
        {
            if (ZVButton *other = ZVObjectAsButton(child))
                visit(other);
            // The next child is read after the visit, so a visitor must not unlink or delete the
            // button it is given.
            child = ZVDLListNext(child);
            if (child == head)
                break;
        }
        return;
    }
    ZVCard *card = CurrentCard(button);
    if (card == nullptr)
        return;
    // Layers count from 1. The card's layers may also hold controls that belong to other owners,
    // hence the owner test before the visit.
    uint32_t count = ZVCardCountRefs(card);
    for (uint32_t layer = 1; layer <= count; layer++)
        if (ZVButton *other = ZVObjectAsButton(ZVCardFindControlByLayer(card, layer)))
            if (other->owner == button->owner)
                visit(other);
}

void Sleep(double seconds)
{
    // Splits the time into whole seconds and nanoseconds: 0.2 gives 0 seconds and about 200000000
    // nanoseconds. The calling thread does nothing else meanwhile.
    struct timespec ts = {time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    nanosleep(&ts, nullptr);
}

// For menu messages that no particular mouse button caused, such as a menu opened or closed by
// key: the button number sent is the one set to open the menu.
ZVExecStatus SendMenuButtonMessage(ZVButton *button, const char *message)
{
    return ZVControlSendWithNumbers(button, message, button->menubutton, INT32_MIN);
}
} // namespace

// Just the low three bits of the display's answer are kept, so higher ones cannot upset the
// accelerator lookup in ZVButtonActivate.
uint8_t ZVButtonCurrentModifiers() { return uint8_t(ZVDisplayQueryModifiers() & 7); }

// The first two values are shared by all buttons; the button's own pressed bit is what ties them
// to this one.
bool ZVButtonIsPressedInside(ZVButton *button)
{
    return ZVButtonMouseIsDown && s_pressed_inside && (button->state & kZVControlStatePressed) != 0;
}

// ---- Construction ------------------------------------------------------------------------------

ZVButton::ZVButton() { flags |= kZVButtonFlagsNew; }

ZVButton::ZVButton(const ZVButton &source) : ZVControl(source)
{
    // The copy gets its own icon record, so changing the icons of one button leaves the other
    // alone. If the allocation fails the copy simply has no icons.
    if (source.icons != nullptr && ZVMemoryNew(icons))
    {
        *icons = *source.icons;
        // The resolved image belongs to the source's display. ZVButtonSelectIcon looks it up again
        // by id when the copy is opened.
        icons->current = nullptr;
    }
    if (source.label != nullptr)
        label = ZVValueRetain(source.label);
    if (source.menuname != nullptr)
        menuname = ZVValueRetain(source.menuname);
    if (source.text != nullptr)
        text = ZVValueRetain(source.text);
    if (source.acceltext != nullptr)
        acceltext = ZVValueRetain(source.acceltext);
    accelkey = source.accelkey;
    accelmods = source.accelmods;
    mnemonic = source.mnemonic;
    labelwidth = source.labelwidth;
    family = source.family;
    menumode = source.menumode;
    menuhistory = source.menuhistory;
    menulines = source.menulines;
    menubutton = source.menubutton;
    entrykind = source.entrykind;
    icongravity = source.icongravity;
    reportname = source.reportname;
    // Records are duplicated and put in the copy's own list. Both buttons delete their records in
    // destroy, so sharing one would free it twice.
    ZVCardData *head = source.cardhilites;
    for (ZVCardData *data = head; data != nullptr;)
    {
        if (ZVCardData *copy = ZVCardDataCopy(data))
            ZVDLListAppendTo(copy, cardhilites);
        data = data->next_data();
        if (data == head)
            break;
    }
}

// Releases nothing itself: the icons, strings, tabs and hilite records go in destroy(), which has
// to run first.
ZVButton::~ZVButton() {}

// Replaces the whole flags word, so flags set before this call are lost; set others afterwards.
void ZVButtonInitAsMenuEntry(ZVButton *button) { button->flags = kZVButtonFlagsMenuEntry; }

void ZVButtonSetUpMenu(ZVButton *button)
{
    // Just the style bits are replaced and the other flags stay. Style and menu mode are both set
    // before the menu is resolved.
    button->flags = (button->flags & ~kZVButtonFlagStyle) | kZVButtonStyleMenu;
    button->menumode = kZVButtonMenuPulldown;
    ZVButtonResolveMenu(button);
}

// Everything the button owns goes while the virtual calls still reach the class.
void ZVButton::destroy()
{
    // A button can be open more than once, and ZVButton::close does its teardown when the count
    // reaches 0, so closing goes on until then.
    while (opened != 0)
        close();
    ZVButtonFreeMenu(this, true);
    if (combofield != nullptr)
    {
        ZVObjectDelete(combofield);
        combofield = nullptr;
    }
    ZVStacklistRemoveAccelerators(ZVOpenStacks, this, 0);
    ZVMemoryDelete(icons);
    icons = nullptr;
    ZVValueRelease(label);
    ZVValueRelease(menuname);
    ZVValueRelease(text);
    ZVValueRelease(acceltext);
    label = text = acceltext = nullptr;
    menuname = nullptr;
    ZVButtonFreeTabs(this);
    // Removing the head makes the next record the head, and the list pointer becomes null with the
    // last one, which ends the loop.
    while (cardhilites != nullptr)
        delete ZVDLListRemove(cardhilites, cardhilites);
    // The global would otherwise keep pointing at a deleted button.
    if (ZVMenuButton == this)
        ZVMenuButton = nullptr;
    ZVControl::destroy();
}

ZVObjectType ZVButton::gettype() { return kZVObjectTypeButton; }
const char *ZVButton::gettypename() { return "button"; }

bool ZVButton::visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor)
{
    (void)order;
    (void)part_id;
    return visitor->OnButton(this);
}

// The copy starts with id 0 so that it does not answer to the source's id. When attach is false
// nothing has taken the copy in and it belongs to the caller.
ZVControl *ZVButton::clone(bool attach, int16_t placement, bool invisible)
{
    ZVButton *copy = new ZVButton(*this);
    copy->id = 0;
    if (attach)
        ZVControlAttachToParent(copy, placement, invisible);
    return copy;
}

// ---- Hilites per card ----------------------------------------------------------------------------

uint8_t ZVButtonGetCardHilite(ZVButton *button, ZVCard *card)
{
    // A card seen for the first time gets a record here, so asking for a hilite can lengthen the
    // list.
    ZVCardData *data = FindCardData(button, RecordId(button, card), true);
    if (data == nullptr)
        return 0;
    // The record just used goes to the head, where the next lookup for the same card finds it at
    // the first comparison. reducecarddata also depends on this, since it keeps the head.
    ZVDLListMoveToHead(data, button->cardhilites);
    return ZVCardDataGetHilite(data) ? 1 : 0;
}

// Updates two places, the card's stored record and the live state bits, and returns true if either
// changed. It neither picks an icon nor redraws; that is left to the caller, as in
// ZVButtonSetCardHilite.
bool ZVButtonStoreCardHilite(ZVButton *button, ZVCard *card, uint8_t value)
{
    ZVCardData *data = FindCardData(button, RecordId(button, card), true);
    bool changed = false;
    // The record holds just on or off. A mixed value of 2 is stored as on and lives on in the
    // state bits alone, so when the button is next opened it reads back as 1.
    if (data != nullptr && ZVCardDataGetHilite(data) != (value != 0))
    {
        ZVCardDataSetHilite(data, value != 0);
        changed = true;
        button->notepropertychanged(463);
    }
    ZVCard *current = CurrentCard(button);
    // The state bits describe the card being shown. A value stored for a different card changes
    // that card's record and leaves the display alone, unless the hilite is shared.
    bool on_current = (button->flags & kZVButtonFlagSharedHilite) != 0 || card == nullptr || card == current;
    if (button->opened != 0 && on_current && ApplyHiliteState(button, value))
        changed = true;
    return changed;
}

void ZVButtonSetCardHilite(ZVButton *button, ZVCard *card, uint8_t value)
{
    if (!ZVButtonStoreCardHilite(button, card, value))
        return;
    ZVButtonSelectIcon(button);
    Redraw(button);
}

void ZVButtonUpdateFamily(ZVButton *button)
{
    // Family 0 means the button is in no family.
    if (button->family == 0)
        return;
    // Turns off the other family members on the current card and redraws just those that changed.
    // With A, B and C in family 2 and A lit, a click on B clears A, while C was off already and is
    // not redrawn. The button passed in is not touched; its own hilite has to be set by the
    // caller.
    EachSibling(button, [&](ZVButton *other) {
        if (other != button && other->family == button->family && ZVButtonStoreCardHilite(other, nullptr, 0))
        {
            ZVButtonSelectIcon(other);
            Redraw(other);
        }
    });
}

uint16_t ZVButtonGetFamily(ZVButton *button) { return button->family; }

// The caller owns the returned record in all three cases: a new one if the card had none, a copy
// if the hilite is shared, or the button's own record taken out of its list.
void *ZVButton::getcarddata(uint32_t card_id)
{
    bool shared = (flags & kZVButtonFlagSharedHilite) != 0;
    uint32_t wanted = shared ? 0 : card_id;
    ZVCardData *data = FindCardData(this, wanted, false);
    if (data == nullptr)
        return ZVCardDataCreate(wanted);
    // The shared record still serves the other cards, so it stays in the list and a copy goes out.
    if (shared)
        return ZVCardDataCopy(data);
    return ZVDLListRemove(data, cardhilites);
}

// Takes ownership of the record and files it under the current card's id, or 0 when shared,
// whatever id it arrived with. That makes it the counterpart of getcarddata when a card's data is
// put back on another card.
void ZVButton::setcarddata(void *record)
{
    ZVCardData *data = static_cast<ZVCardData *>(record);
    if (data == nullptr)
        return;
    ZVCard *card = CurrentCard(this);
    uint32_t wanted = RecordId(this, card);
    // An older record with the same id goes first. With two of them FindCardData would return the
    // one it met first, and the new value could be hidden.
    if (ZVCardData *old = FindCardData(this, wanted, false))
        delete ZVDLListRemove(old, cardhilites);
    ZVCardDataSetId(data, wanted);
    ZVDLListAppendTo(data, cardhilites);
    if (opened != 0)
    {
        ApplyHiliteState(this, ZVCardDataGetHilite(data) ? 1 : 0);
        ZVButtonSelectIcon(this);
        Redraw(this);
    }
}

void ZVButton::copycarddata(uint32_t from_card, uint32_t to_card, bool move)
{
    // A shared hilite already holds for the new card, and id 0 is the shared record's, so neither
    // case has anything to copy.
    if ((flags & kZVButtonFlagSharedHilite) != 0 || to_card == 0)
        return;
    ZVCardData *found = nullptr;
    for (ZVCardData *d = cardhilites; d != nullptr;)
    {
        // A record the target card already has wins over the copy. With records 5 and 8, copying 5
        // to 8 changes nothing, copying 5 to 9 leaves 5, 8 and 9, and moving 5 to 9 leaves 9 and
        // 8.
        if (ZVCardDataGetId(d) == to_card)
            return;
        if (ZVCardDataGetId(d) == from_card)
            found = d;
        d = d->next_data();
        if (d == cardhilites)
            break;
    }
    if (found != nullptr && move)
        ZVCardDataSetId(found, to_card);
    else if (ZVCardData *copy = found != nullptr ? ZVCardDataCopy(found) : nullptr)
    {
        ZVCardDataSetId(copy, to_card);
        ZVDLListAppendTo(copy, cardhilites);
    }
}

void ZVButton::compactcarddata()
{
    ZVStack *stack = getstack();
    bool shared = (flags & kZVButtonFlagSharedHilite) != 0;
    // The records are counted before any is removed. Deleting one can change the head, so the
    // second walk cannot use the head as its end mark and runs a fixed number of steps instead.
    ZVCardData *data = cardhilites;
    uint32_t count = 0;
    for (ZVCardData *d = cardhilites; d != nullptr;)
    {
        count++;
        d = d->next_data();
        if (d == cardhilites)
            break;
    }
    // A card refers to a group as a whole and not to the controls in it, so for a button in a
    // group it is the group's id that is looked for on the card.
    ZVObject *holder = ZVObjectAsGroup(owner) != nullptr ? owner : this;
    for (uint32_t i = 0; i < count; i++)
    {
        // Read before the record may be deleted, as its links are gone afterwards.
        ZVCardData *next = data->next_data();
        uint32_t card_id = ZVCardDataGetId(data);
        // The record with id 0 stays in both modes. Others go when the hilite is shared; when it
        // is not, they stay if their card still exists and still holds the button. With records 0,
        // 12 and 15 and card 15 deleted, 0 and 12 remain.
        bool keep = card_id == 0 ? true : !shared;
        if (keep && card_id != 0)
        {
            ZVCard *card = stack != nullptr ? ZVStackFindCard(stack, card_id) : nullptr;
            keep = card != nullptr && ZVCardReferencesId(card, holder->id);
        }
        if (!keep)
            delete ZVDLListRemove(data, cardhilites);
        data = next;
    }
}

void ZVButton::reducecarddata()
{
    if (cardhilites == nullptr)
        return;
    // A lone record is its own next, so the loop ends with just the head left, the record
    // ZVButtonGetCardHilite last asked for if the list has not changed since.
    while (cardhilites->next_data() != cardhilites)
        delete ZVDLListRemove(cardhilites->next_data(), cardhilites);
    // The surviving record is renumbered to the current card so that the next lookup there finds
    // it and does not make a new one.
    if ((flags & kZVButtonFlagSharedHilite) == 0)
    {
        ZVCard *card = CurrentCard(this);
        ZVCardDataSetId(cardhilites, card != nullptr ? card->id : 0);
    }
}

// ---- Icons and hover -----------------------------------------------------------------------------

void ZVButtonSelectIcon(ZVButton *button)
{
    // A closed button holds no resolved icon; open() calls this again once the button is open.
    if (button->opened == 0 || button->icons == nullptr)
        return;
    // The hover icon needs the last noted pointer position to be inside as well, so mx and my must
    // be up to date before a caller raises hovering and comes here.
    bool hover = button->hovering && button->icons->ids[kZVButtonIconHover] != 0 && Inside(button, button->mx, button->my);
    uint32_t index;
    // The tests run from strongest to weakest: disabled, armed, hilited, hover, visited, plain.
    // While the mouse is down an armed button shows its hilited icon.
    if ((button->flags & kZVObjectFlagDisabled) != 0)
        index = kZVButtonIconDisabled;
    else if ((button->state & kZVButtonStateArmed) != 0)
        index = ZVButtonMouseIsDown ? kZVButtonIconHilited : hover ? kZVButtonIconHover : kZVButtonIconArmed;
    else if (IsHilited(button))
        index = kZVButtonIconHilited;
    else if (hover)
        index = kZVButtonIconHover;
    else if ((button->state & kZVButtonStateVisited) != 0)
        index = kZVButtonIconVisited;
    else
        index = kZVButtonIconPlain;
    // A state without an icon falls back to the plain one and not to the next state in line: an
    // armed, visited button with no armed icon shows its plain icon, even if it has a visited one.
    if (button->icons->ids[index] == 0)
        index = kZVButtonIconPlain;
    uint32_t wanted = button->icons->ids[index];
    // The image is already resolved, which spares a search of the stack on the many calls that
    // change nothing.
    if (button->icons->current != nullptr && button->icons->current->id == wanted)
        return;
    button->icons->current = nullptr;
    ZVStack *stack = button->getstack();
    if (wanted != 0 && stack != nullptr)
        button->icons->current = ZVStackFindControlById(stack, kZVObjectTypeImage, wanted);
}

void ZVButtonHoverRedraw(ZVButton *button)
{
    uint32_t f = button->flags;
    // A bare icon with no name, border, shadow, opaque fill or hilite effect looks the same
    // whether or not the pointer is over it. It is redrawn just when it has a hover icon, so
    // moving across it causes no needless drawing.
    bool depends = (f & kZVButtonFlagShowIcon) == 0 ||
                   (f & (kZVButtonFlagShowName | kZVObjectFlagShadow | kZVObjectFlagOpaque | kZVObjectFlagShowBorder)) != 0 ||
                   ((f & kZVButtonFlagHiliteBorder) != 0 && IsHilited(button)) ||
                   ((f & kZVButtonFlagArmBorder) != 0 && (button->state & kZVButtonStateArmed) != 0) ||
                   button->combofield != nullptr || ((f & kZVButtonFlagAutoHilite) != 0 && IsHilited(button));
    if (depends || (button->icons != nullptr && button->icons->ids[kZVButtonIconHover] != 0))
        Redraw(button);
}

bool ZVButton::imagechanged(ZVObject *image, bool deleted)
{
    if (icons == nullptr || icons->current != image)
        return false;
    // The pointer goes before the redraw, so drawing cannot reach the deleted image.
    if (deleted)
        icons->current = nullptr;
    Redraw(this);
    return true;
}

// ---- Labels, mnemonics and accelerators --------------------------------------------------------

ZVStringRef ZVButtonGetLabel(ZVButton *button)
{
    // Runs before the label flag and the label are read, so that whatever it changes in them shows
    // in the result.
    ZVButtonSyncLabelFromCombo(button);
    // The button's own label comes before its name. Whichever string is returned has been
    // retained, so the caller must release it, as ZVButtonInstallMnemonic does.
    if ((button->flags & kZVButtonFlagHasLabel) != 0 && button->label != nullptr)
        return ZVValueRetain(button->label);
    ZVStringRef name = nullptr;
    if (button->name != nullptr && ZVStringCreateWithCString("", name))
    {
        ZVValueRelease(name);
        return ZVValueRetain(ZVNameGetString(button->name));
    }
    return ZVValueRetain(ZVEmptyString);
}

void ZVButtonInstallMnemonic(ZVButton *button)
{
    if (button->opened == 0 || button->mnemonic == 0 || (button->flags & kZVObjectFlagDisabled) != 0)
        return;
    ZVStringRef label = ZVButtonGetLabel(button);
    // The mnemonic is a position in the label counted from 1: with the label "Save As" and
    // mnemonic 6, the character at index 5, the A, is registered without regard to case. A
    // position past the end of the label registers nothing.
    if (ZVStringGetLength(label) >= button->mnemonic)
    {
        uint32_t key = ZVCharFoldCase(ZVStringGetCharAtIndex(label, button->mnemonic - 1u));
        ZVStackAddMnemonic(button->getstack(), button, key);
        // Buttons with menus also go in the list for all open stacks, where OpenOtherMenu looks
        // for the menu to switch to.
        if (button->text != nullptr || button->menuname != nullptr)
            ZVStacklistAddMnemonic(ZVOpenStacks, button, key);
    }
    ZVValueRelease(label);
}

// Takes the button out of both registries without checking whether it was in them. It has to run
// before the label or name changes, with an install after, as setname does.
void ZVButtonRemoveMnemonic(ZVButton *button)
{
    ZVStackRemoveMnemonic(button->getstack(), button);
    ZVStacklistRemoveMnemonic(ZVOpenStacks, button);
}

void ZVButtonInstallAccelerator(ZVButton *button, ZVStack *stack)
{
    // Setting the key already made the entry: it is updated, never doubled.
    if (button->accelkey != 0)
        ZVStacklistSetAccelerator(ZVOpenStacks, button, stack, button->accelkey, button->accelmods);
}
// Names the entry by the present accelkey, so the key must still be the installed one when this
// runs.
void ZVButtonRemoveAccelerator(ZVButton *button, ZVStack *stack)
{
    (void)stack;
    if (button->accelkey != 0)
        ZVStacklistRemoveAccelerators(ZVOpenStacks, button, button->accelkey);
}
void ZVButton::installaccels(ZVStack *stack) { ZVButtonInstallAccelerator(this, stack); }
void ZVButton::removeaccels(ZVStack *stack) { ZVButtonRemoveAccelerator(this, stack); }

void ZVButtonSetDefaultRing(ZVButton *button, bool on)
{
    // The border is redrawn at the wider of the old and new widths. When a ring 4 wide goes off
    // the new width may be 0, and redrawing by that would leave the old ring on the screen.
    uint16_t old_width = button->getfocusborderwidth();
    if (!ZVObjectChangeStateFlag(button, on, kZVButtonStateDefaultRing))
        return;
    ZVObjectRedrawBorderIfOpenControl(button, old_width > button->getfocusborderwidth() ? old_width : button->getfocusborderwidth());
}

uint16_t ZVButton::getfocusborderwidth()
{
    uint16_t width = 0;
    // The ring takes 1 in the Windows 95 look and 4 in the others. In the Motif look focus can add
    // 2 to that, so a focused default button there has a border of 6.
    if ((state & kZVButtonStateDefaultRing) != 0)
        width = ZVLookAndFeel == kZVLookAndFeelWindows95 ? 1 : 4;
    if (ZVLookAndFeel == kZVLookAndFeelMotif && (state & kZVControlStateFocused) != 0 &&
        ((flags & kZVObjectFlagShowBorder) != 0 || (flags & kZVButtonFlagAutoArm) == 0) &&
        (moreflags & kZVObjectMoreFlagNoFocusBorder) == 0 && !ZVButtonIsTabStrip(this))
        width = uint16_t(width + 2);
    return width;
}

bool ZVButton::setname(ZVExecContext &ctxt, ZVValueRef value)
{
    // Without a label of its own the button shows its name, so a new name can change the
    // mnemonic's character. The install afterwards runs even if the rename failed, which puts the
    // old entry back.
    ZVButtonRemoveMnemonic(this);
    bool done = ZVControl::setname(ctxt, value);
    ZVButtonInstallMnemonic(this);
    return done;
}

bool ZVButton::setshowborder(ZVExecContext &ctxt, ZVValueRef value)
{
    bool done = ZVControl::setshowborder(ctxt, value);
    if (done)
        Redraw(this);
    return done;
}

// ---- Open and close --------------------------------------------------------------------------------

void ZVButton::open()
{
    ZVControl::open();
    // Read again at each open, not just the first, because the hilite can differ between cards
    // while the button itself stays open.
    uint8_t value = ZVButtonGetCardHilite(this, nullptr);
    bool changed = ApplyHiliteState(this, value);
    if (opened == 1 || changed)
        ZVButtonSelectIcon(this);
    // What follows registers and builds things that exist once per button, so it is done at the
    // first open alone.
    if (opened != 1)
        return;
    ZVCard *card = CurrentCard(this);
    if ((flags & kZVButtonFlagDefault) != 0 && card != nullptr)
    {
        // The card's open makes the emphasised button its default one when it has opened them all.
        card->defbutton = card->emphasized = this;
        state |= kZVButtonStateDefaultRing;
    }
    ZVButtonInstallMnemonic(this);
    if (ZVButtonGetStyle(this) == kZVButtonStyleMenu)
    {
        // Tabs and the combo field are part of the button's look and are made now. A pulldown
        // resolves its menu now too, while popup, option and cascade buttons wait until a press,
        // key or pointer move needs it.
        if (menumode == kZVButtonMenuTabbed)
            ZVButtonSplitTabs(this);
        else if (menumode == kZVButtonMenuCombobox)
            ZVButtonCreateComboField(this);
        else if (menumode != kZVButtonMenuPopup && menumode != kZVButtonMenuOption &&
                 menumode != kZVButtonMenuCascade && menumode != kZVButtonMenuCombobox)
            ZVButtonResolveMenu(this);
    }
    ZVButtonInstallAccelerator(this, getstack());
}

void ZVButton::close()
{
    ZVControl::close();
    // Still open elsewhere: the registrations and the menu stay until the last close.
    if (opened != 0)
        return;
    if (icons != nullptr)
        icons->current = nullptr;
    // The ring is display state; the next open sets it again if the button has the default flag.
    state &= ~uint32_t(kZVButtonStateDefaultRing);
    if (ZVCard *card = CurrentCard(this))
        ZVCardForgetObject(card, this);
    ZVButtonRemoveMnemonic(this);
    ZVButtonRemoveAccelerator(this, getstack());
    ZVButtonFreeTabs(this);
    // An open menu is closed before ZVButtonFreeMenu below lets go of it.
    if ((state & kZVButtonStateMenuOpen) != 0)
        closemenu(false, true);
    ZVButtonDeleteComboField(this);
    ZVButtonFreeMenu(this, false);
    hovering = false;
}

// ---- Focus -------------------------------------------------------------------------------------------

namespace
{
// In the Macintosh look ordinary push buttons stay out of the focus order. Those with the default
// ring, autoArm or a combo field still take part.
bool MacintoshException(ZVButton *button)
{
    return ZVLookAndFeel == kZVLookAndFeelMacintosh && (button->state & kZVButtonStateDefaultRing) == 0 &&
           (button->flags & kZVButtonFlagAutoArm) == 0 && button->combofield == nullptr;
}
// A button that already has the focus refuses it, which lets a search for the next control go past
// it.
bool AcceptsFocus(ZVButton *button)
{
    return ((button->flags & kZVObjectFlagVisible) != 0 || ZVShowInvisibles) &&
           (button->flags & kZVObjectFlagDisabled) == 0 && (button->flags & kZVObjectFlagTraversalOn) != 0 &&
           (button->state & kZVControlStateFocused) == 0 && !MacintoshException(button);
}
} // namespace

bool ZVButton::focusnext(bool top)
{
    (void)top;
    // Just answers whether the button would take the focus; the state changes in focusin().
    return AcceptsFocus(this);
}
bool ZVButton::focusprevious(bool bottom)
{
    (void)bottom;
    return AcceptsFocus(this);
}

void ZVButton::focusin()
{
    if ((flags & kZVObjectFlagTraversalOn) == 0 || (state & kZVControlStateFocused) != 0 || MacintoshException(this))
        return;
    uint16_t old_width = getfocusborderwidth();
    // Focus also arms the button, and it is the armed bit that lets Return activate it in keydown.
    state |= kZVControlStateFocused | kZVButtonStateArmed;
    ZVButtonSelectIcon(this);
    ZVCard *card = CurrentCard(this);
    // On a card with a default button, the ring goes to whichever bordered standard button has the
    // focus, and the card notes it as emphasized.
    if (ZVButtonGetStyle(this) == kZVButtonStyleStandard && (flags & kZVObjectFlagShowBorder) != 0 && card != nullptr &&
        card->defbutton != nullptr)
    {
        state |= kZVButtonStateDefaultRing;
        card->emphasized = this;
    }
    if (!ZVButtonIsTabStrip(this))
    {
        uint16_t width = getfocusborderwidth();
        ZVObjectRedrawBorderIfOpenControl(this, width > old_width ? width : old_width);
    }
    ZVControlSendMessage(this, "focusIn");
}

void ZVButton::focusout()
{
    if ((state & kZVControlStateFocused) == 0)
        return;
    uint16_t old_width = getfocusborderwidth();
    // On an autoArm button the pressed bit came with arming and not from a press, so it goes with
    // the focus. It stays while a menu is open, which still needs it.
    if ((flags & kZVButtonFlagAutoArm) != 0 && (state & kZVButtonStateArmed) != 0 && (state & kZVButtonStateMenuOpen) == 0)
        state &= ~uint32_t(kZVControlStatePressed);
    state &= ~uint32_t(kZVControlStateFocused | kZVButtonStateArmed);
    ZVButtonSelectIcon(this);
    // The card's default button keeps its ring without the focus; others had it just for as long
    // as they were focused.
    if ((flags & kZVButtonFlagDefault) == 0)
        state &= ~uint32_t(kZVButtonStateDefaultRing);
    if (!ZVButtonIsTabStrip(this))
        ZVObjectRedrawBorderIfOpenControl(this, old_width);
    ZVControlSendMessage(this, "focusOut");
}

// ---- Activation -------------------------------------------------------------------------------------

void ZVButtonActivate(ZVButton *button, uint32_t key)
{
    if ((button->flags & kZVObjectFlagDisabled) != 0)
        return;
    if (HasMenu(button) && ZVButtonResolveMenu(button) && button->menu != nullptr)
    {
        ZVStringRef item = nullptr;
        bool disabled = false;
        uint8_t modifiers = ZVButtonCurrentModifiers();
        // The key may belong to an item in the menu. An enabled item is picked without the menu
        // being opened, a disabled one does nothing, and if no item matches while Alt is down the
        // menu itself opens.
        ZVStackFindAcceleratorItem(button->menu, key, modifiers, item, disabled);
        if (ZVStringIsEmpty(item) && (modifiers & kZVModifierAlt) != 0)
        {
            SendMenuButtonMessage(button, "mouseDown");
            ZVButtonOpenMenu(button, true);
        }
        else if (!ZVStringIsEmpty(item) && !disabled)
            ZVButtonSendMenuPick(button, item, nullptr);
        ZVValueRelease(item);
        return;
    }
    if ((button->flags & kZVButtonFlagAutoHilite) != 0)
    {
        if (ZVButtonGetStyle(button) == kZVButtonStyleRadio)
        {
            // A radio button is turned on and not toggled, so activating a lit one leaves it lit.
            // The group's and the family's other buttons are cleared after it.
            ZVButtonStoreCardHilite(button, nullptr, 1);
            if (ZVGroup *group = ZVObjectAsGroup(button->owner))
                ZVGroupUpdateRadioButtons(group, nullptr, button);
            ZVButtonSelectIcon(button);
            ZVButtonUpdateFamily(button);
        }
        else
        {
            // The flip is shown first. A check box then keeps it, and other styles flip back after
            // a short flash, the look of a click made without the mouse.
            SetHiliteState(button, !IsHilited(button));
            bool was_down = ZVButtonMouseIsDown;
            // With the mouse flag up, ZVButtonSelectIcon gives an armed button its hilited icon
            // and not its armed one. The old value goes back at once so that a real press is not
            // disturbed.
            ZVButtonMouseIsDown = true;
            ZVButtonSelectIcon(button);
            ZVButtonMouseIsDown = was_down;
            Redraw(button);
            if (ZVButtonGetStyle(button) == kZVButtonStyleCheckbox)
                ZVButtonStoreCardHilite(button, nullptr, IsHilited(button) ? 1 : 0);
            else
            {
                // The bit goes back before the pause, and the redraw below is what takes the flash
                // off again.
                SetHiliteState(button, !IsHilited(button));
                Sleep(0.2);
            }
        }
    }
    button->state |= kZVButtonStateVisited;
    ZVButtonSelectIcon(button);
    Redraw(button);
    // Sent as mouse button 1, so a script cannot tell the activation from a click by the message
    // alone.
    ZVControlSendWithString(button, "mouseUp", "1");
}

// ---- Keys ----------------------------------------------------------------------------------------------

namespace
{
void StepPulldown(ZVButton *button, bool forward);

// The four wheel directions come as key codes.
constexpr uint32_t kZVKeyWheelFirst = 0xFF1C, kZVKeyWheelLast = 0xFF1F;

// The highlighted item of the open menu, when it is an enabled cascade item, opens its submenu.
bool OpenHighlightedCascade(ZVButton *button)
{
    if (button->menu == nullptr || button->menu->curcard == nullptr)
        return false;
    ZVButton *item = ZVObjectAsButton(ZVCardGetFocusedControl(button->menu->curcard));
    // An item whose submenu is already open is refused, so the key goes on to the later cases in
    // keydown.
    if (item == nullptr || item->menumode != kZVButtonMenuCascade || (item->flags & kZVObjectFlagDisabled) != 0 ||
        (item->state & kZVButtonStateMenuOpen) != 0 || !ZVButtonResolveMenu(item))
        return false;
    return ZVButtonOpenMenu(item, false);
}

// Alt with a key another menu button registered (its mnemonic) opens that menu instead.
bool OpenOtherMenu(ZVButton *button, uint32_t key)
{
    ZVButton *other = ZVStacklistFindAccelerator(ZVOpenStacks, ZVCharFoldCase(key));
    if (other == nullptr || other == button || !HasMenu(other))
        return false;
    // This menu closes before the other opens. The result is true even if the other menu cannot be
    // resolved, because the key has by then closed this one.
    button->closemenu(true, true);
    button->state &= ~uint32_t(kZVControlStatePressed | kZVButtonStateStaysOpen);
    if (ZVButtonResolveMenu(other))
        ZVButtonOpenMenu(other, true);
    return true;
}
} // namespace

bool ZVButton::keydown(ZVStringRef key_text, uint32_t key)
{
    if ((state & kZVButtonStateMenuOpen) != 0 && menu != nullptr)
    {
        // An open submenu takes the key first; a pick made there closes every menu.
        bool from_submenu = false;
        if (ZVButton *cascade = ZVButtonOpenCascade(this))
        {
            // Keeps the key from opening again what it has just closed. Right in a submenu closes
            // it and returns false; with this flag set the outer button skips
            // OpenHighlightedCascade, and a pulldown moves on to its neighbour.
            from_submenu = true;
            bool handled = cascade->keydown(key_text, key);
            // A pick made in a submenu is posted to the outermost button, the one that is not a
            // cascade item. That button closes the whole chain here and clears the mark, so the
            // next key starts afresh.
            if ((state & kZVButtonStatePickPosted) != 0 && menumode != kZVButtonMenuCascade)
            {
                closemenu(true, true);
                state &= ~uint32_t(kZVButtonStatePickPosted | kZVControlStatePressed | kZVButtonStateStaysOpen);
                return true;
            }
            if (handled)
                return true;
        }
        // An open submenu has seen the key first and returned true, so one Escape closes one
        // level.
        if (key == kZVKeyEscape)
        {
            closemenu(true, true);
            return true;
        }
        // Right, Return or space on a cascade item opens its submenu at its first item.
        if ((key == kZVKeyRight || key == kZVKeyReturn || key == kZVKeyEnter || key == ' ') && !from_submenu)
            if (OpenHighlightedCascade(this))
                return true;
        // In a submenu, left closes it and is done; right and Tab close it and go on up.
        if (menumode == kZVButtonMenuCascade && (key == kZVKeyLeft || key == kZVKeyRight || key == kZVKeyTab))
        {
            closemenu(true, key != kZVKeyLeft);
            return key == kZVKeyLeft;
        }
        if ((key == kZVKeyTab || key == kZVKeyLeft || key == kZVKeyRight) && menumode == kZVButtonMenuPulldown)
        {
            StepPulldown(this, key != kZVKeyLeft);
            return true;
        }
        if (ZVButtonListField(this) != nullptr && (key == kZVKeyUp || key == kZVKeyDown))
        {
            // In a list menu the arrows move just the line number, which stays between 1 and the
            // line count once it is in that range.
            uint16_t count = ZVButtonMenuLineCount(this);
            if (key == kZVKeyUp && ZVButtonListLine > 1)
                ZVButtonListLine--;
            else if (key == kZVKeyDown && ZVButtonListLine < count)
                ZVButtonListLine++;
            return true;
        }
        if (key == ' ' || key == kZVKeyReturn || key == kZVKeyEnter)
        {
            // The item is fetched while the menu is still there, the menu closes, and then the
            // pick is sent. With nothing highlighted the button gets mouseRelease in place of a
            // pick.
            ZVStringRef item = nullptr;
            uint16_t number = 0;
            if (ZVButtonListField(this) != nullptr)
            {
                number = ZVButtonListLine;
                item = number != 0 ? ZVButtonMenuLine(this, number) : nullptr;
            }
            else
                ZVStackMenuKeyDown(menu, key, ZVButtonCurrentModifiers(), item, number);
            closemenu(true, true);
            if (!ZVStringIsEmpty(item))
                ZVButtonMenuPicked(this, item, number);
            else
                SendMenuButtonMessage(this, "mouseRelease");
            ZVValueRelease(item);
            return true;
        }
        if (key == kZVKeyUp || key == kZVKeyDown)
        {
            ZVStackMenuMoveHighlight(menu, key == kZVKeyDown);
            return true;
        }
        if (key >= kZVKeyWheelFirst && key <= kZVKeyWheelLast)
        {
            // Wheel keys are used up even if the menu holds no list, so they do not scroll what
            // lies behind it.
            if (ZVField *list = ZVObjectAsField(menu->controls))
                list->keydown(key_text, key);
            return true;
        }
        if (ZVButtonMenuMnemonicPick(this, key))
            return true;
        // 0x10FFFF is the last Unicode code point; a larger key value is no character and cannot
        // be a mnemonic.
        if ((ZVButtonCurrentModifiers() & kZVModifierAlt) != 0 && key <= 0x10FFFF && OpenOtherMenu(this, key))
            return true;
        return menu->keydown(key_text, key);
    }
    if (combofield != nullptr && combofield->keydown(key_text, key))
        return true;
    if (ZVObject::keydown(key_text, key))
        return true;
    bool focused = (state & kZVControlStateFocused) != 0;
    // Option and cascade buttons open by space, Return, Enter or Right, and other buttons with a
    // menu by Down. An option button opens by Down as well; a cascade item does not. All of it
    // needs the focus.
    bool opens = ((menumode == kZVButtonMenuCascade || menumode == kZVButtonMenuOption) &&
                  (key == ' ' || key == kZVKeyReturn || key == kZVKeyRight || key == kZVKeyEnter)) ||
                 (key == kZVKeyDown && HasMenu(this) && menumode != kZVButtonMenuCascade);
    if (opens && HasMenu(this) && focused && ZVButtonResolveMenu(this))
        return ZVButtonOpenMenu(this, true);
    if ((ZVButtonCurrentModifiers() & kZVModifierAlt) != 0)
        return false;
    // Space activates the button in whatever state it is. Return and Enter need the default ring
    // or the armed bit, so that they reach the button the user sees marked.
    if (key == ' ' ||
        ((key == kZVKeyReturn || key == kZVKeyEnter) && (state & (kZVButtonStateDefaultRing | kZVButtonStateArmed)) != 0))
    {
        ZVButtonActivate(this, 0);
        return true;
    }
    return false;
}

// ---- The pointer -------------------------------------------------------------------------------------

namespace
{
bool Usable(ZVButton *button)
{
    return (button->flags & kZVObjectFlagVisible) != 0 && (button->flags & kZVObjectFlagDisabled) == 0;
}

// A neighbour must have the same owner and answer to the same mouse button, so that one held
// button can be dragged along the row of menus.
bool IsPulldownPeer(ZVButton *button, ZVObject *object)
{
    ZVButton *other = ZVObjectAsButton(object);
    return other != nullptr && other != button && other->owner == button->owner &&
           ZVButtonGetStyle(other) == kZVButtonStyleMenu && other->menumode == kZVButtonMenuPulldown &&
           other->menubutton == button->menubutton && Usable(other);
}

// The card's pulldown buttons that can take over from this one, in layer order.
std::vector<ZVButton *> PulldownPeers(ZVButton *button)
{
    std::vector<ZVButton *> peers;
    ZVCard *card = CurrentCard(button);
    if (card == nullptr)
        return peers;
    for (uint32_t n = 1;; n++)
    {
        ZVObject *object = ZVCardFindObjectByNumber(card, kZVObjectTypeButton, n, 0);
        if (object == nullptr)
            break;
        // The button itself is in the list even though IsPulldownPeer rejects it, because
        // StepPulldown needs its place in the order.
        if (object == button || IsPulldownPeer(button, object))
            peers.push_back(ZVObjectAsButton(object));
    }
    return peers;
}

ZVButton *PulldownAt(ZVButton *button, int16_t x, int16_t y)
{
    for (ZVButton *other : PulldownPeers(button))
        if (other != button && Inside(other, x, y))
            return other;
    return nullptr;
}

// Another pulldown takes over: this menu closes, the other is pressed and opens its own.
void HandMenuOver(ZVButton *button, ZVButton *other)
{
    // The old menu is closed and its button's bits cleared before the other button is marked
    // pressed. The last pointer position goes along so that the new button's hit tests work before
    // the next move arrives.
    button->closemenu(true, true);
    button->state &= ~uint32_t(kZVControlStatePressed | kZVButtonStateStaysOpen);
    other->state |= kZVControlStatePressed;
    other->mx = button->mx;
    other->my = button->my;
    ZVControlSendWithNumbers(other, "mouseDown", other->menubutton, INT32_MIN);
    if (ZVButtonResolveMenu(other))
        ZVButtonOpenMenu(other, true);
}

// Tab and the arrows move a pulldown's menu to the next or previous pulldown of the card.
void StepPulldown(ZVButton *button, bool forward)
{
    std::vector<ZVButton *> peers = PulldownPeers(button);
    if (peers.size() < 2)
        return;
    size_t at = 0;
    while (at < peers.size() && peers[at] != button)
        at++;
    // Wraps round at both ends: with three menus, forward from index 2 gives 0, and back from
    // index 0 gives (0 + 2) % 3, which is 2. Adding size - 1 avoids subtracting from an unsigned
    // 0.
    ZVButton *other = peers[(at + (forward ? 1 : peers.size() - 1)) % peers.size()];
    button->closemenu(true, true);
    button->state &= ~uint32_t(kZVControlStatePressed | kZVButtonStateStaysOpen);
    ZVControlSendWithNumbers(other, "mouseDown", other->menubutton, INT32_MIN);
    if (ZVButtonResolveMenu(other))
        ZVButtonOpenMenu(other, true);
}

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

// The pointer over the open menus of the outermost button: the deepest menu under it takes the
// move. A cascade item keeps its submenu while the pointer is in it or on the item's row; back
// elsewhere in its own menu, an autoArm item closes it. An autoArm cascade item the pointer
// comes to opens its submenu. False when no menu of the chain is under the pointer.
bool MenuTakesMove(ZVButton *owner, int16_t x, int16_t y, uint32_t depth)
{
    bool inside = InsideMenu(owner, x, y);
    int16_t mx = MenuX(owner, x), my = MenuY(owner, y);
    if (ZVButton *cascade = ZVButtonOpenCascade(owner))
    {
        // Submenus are asked before this menu, so where they overlap the deeper one gets the move.
        // The depth limit ends the recursion even if the chain loops.
        if (depth < kMaxMenuDepth && MenuTakesMove(cascade, x, y, depth + 1))
            return true;
        const ZVRectangle &row = cascade->rect;
        // The submenu stays open in these cases and the highlight is left where it is. The result
        // still says whether the pointer is over this menu.
        if (!inside || (my >= row.y && my < row.y + int32_t(row.height)) || (cascade->flags & kZVButtonFlagAutoArm) == 0)
            return inside;
        cascade->closemenu(true, true);
        cascade->state &= ~uint32_t(kZVButtonStateArmed | kZVControlStatePressed);
        ZVButtonSelectIcon(cascade);
    }
    // Off the menu the highlight goes.
    ZVStackMenuMouseMove(owner->menu, mx, my);
    if (!inside)
        return false;
    ZVButton *item = owner->menu->curcard != nullptr ? ZVObjectAsButton(ZVCardGetFocusedControl(owner->menu->curcard)) : nullptr;
    if (item != nullptr && item->menumode == kZVButtonMenuCascade && (item->flags & kZVButtonFlagAutoArm) != 0 &&
        (item->flags & kZVObjectFlagDisabled) == 0 && (item->state & kZVButtonStateMenuOpen) == 0 && depth < kMaxMenuDepth)
    {
        // Marks the item pressed before its submenu opens, in the way a mouse press would.
        item->state |= kZVControlStatePressed;
        if (ZVButtonResolveMenu(item))
            ZVButtonOpenMenu(item, false);
    }
    return true;
}

// The deepest open submenu of the button's chain under the point; none.
ZVButton *SubmenuAt(ZVButton *button, int16_t x, int16_t y)
{
    ZVButton *found = nullptr;
    ZVButton *cascade = ZVButtonOpenCascade(button);
    for (uint32_t depth = 0; cascade != nullptr && depth < kMaxMenuDepth; depth++)
    {
        // The walk goes on after a hit, so a deeper submenu under the same point replaces a
        // shallower one.
        if (InsideMenu(cascade, x, y))
            found = cascade;
        cascade = ZVButtonOpenCascade(cascade);
    }
    return found;
}

// Dragged off a list menu, the list scrolls a line: up above the button's bottom, else down.
void ScrollList(ZVButton *button, int16_t y)
{
    ZVControl *list = ZVButtonListField(button);
    int32_t line_height = ZVObjectGetLineHeight(button);
    if (list == nullptr || list->opened == 0 || line_height <= 0)
        return;
    // For a button at y 100 with height 20, a pointer at 90 scrolls up and one at 300 scrolls
    // down.
    bool up = y < button->rect.y + int32_t(button->rect.height);
    if (list->vscroll(up ? -line_height : line_height, true))
        list->resetscrollbars(true);
}

// The release of the menu mouse button while the menu is open.
void MenuMouseUp(ZVButton *button, uint16_t which)
{
    uint8_t mode = button->menumode;
    // A release over a submenu picks there; the pick is posted to this button.
    if (ZVMenuDepth > button->menudepth)
        if (ZVButton *deep = SubmenuAt(button, button->mx, button->my))
        {
            ZVStringRef text = nullptr;
            uint16_t number = 0;
            // The submenu takes the release itself. If it yields an item the pick is sent from
            // there and leaves kZVButtonStatePickPosted on this button, which is why the state is
            // read again just below.
            ZVStackMenuMouseUp(deep->menu, which, text, number);
            if (!ZVStringIsEmpty(text))
                ZVButtonMenuPicked(deep, text, number);
            ZVValueRelease(text);
        }
    bool posted = (button->state & kZVButtonStatePickPosted) != 0;
    bool list_menu = (mode == kZVButtonMenuOption || mode == kZVButtonMenuCombobox);
    if (posted)
        ;
    else if (list_menu && ZVButtonMenuClock() - ZVMenuOpenTime < 250)
        return;
    else if (mode == kZVButtonMenuPulldown && Inside(button, button->mx, button->my))
    {
        if ((button->state & kZVButtonStateStaysOpen) == 0)
        {
            // The first release on the button itself is the end of a click that opened the menu:
            // the menu stays and the highlight moves into it. A second release there closes it and
            // counts as mouseUp.
            button->state |= kZVButtonStateStaysOpen;
            if (button->menu != nullptr && button->menu->curcard != nullptr)
                ZVStackMenuMoveHighlight(button->menu, true);
            return;
        }
        button->closemenu(true, true);
        button->state &= ~uint32_t(kZVButtonStateStaysOpen | kZVControlStatePressed);
        button->state |= kZVButtonStateVisited;
        ZVControlSendWithNumbers(button, "mouseUp", which, INT32_MIN);
        return;
    }
    else if (mode == kZVButtonMenuPopup && (button->state & kZVButtonStateStaysOpen) == 0 &&
        Distance(button->mx, ZVMenuOpenPosition.x) <= 4 && Distance(button->my, ZVMenuOpenPosition.y) <= 4)
    {
        // A release within 4 of the opening point both ways is a click and not a drag, so the
        // popup stays open. Opened at (50, 50), a release at (53, 46) keeps it, while one at (55,
        // 50) goes on to the pick. With the bit set, the next release picks or closes.
        button->state |= kZVButtonStateStaysOpen;
        return;
    }
    ZVStringRef item = nullptr;
    uint16_t number = 0;
    if (ZVButtonListField(button) != nullptr)
    {
        number = ZVButtonListLineAt(button, MenuX(button, button->mx), MenuY(button, button->my));
        if (number != 0)
            item = ZVButtonMenuLine(button, number);
    }
    else if (button->menu != nullptr && !posted)
        ZVStackMenuMouseUp(button->menu, which, item, number);
    button->closemenu(true, true);
    button->state &= ~uint32_t(kZVControlStatePressed | kZVButtonStateStaysOpen | kZVButtonStatePickPosted);
    // A posted pick has already been sent from the submenu, so neither a second pick nor a
    // mouseRelease follows.
    if (!posted)
    {
        if (!ZVStringIsEmpty(item))
            ZVButtonMenuPicked(button, item, number);
        else
            SendMenuButtonMessage(button, "mouseRelease");
    }
    ZVValueRelease(item);
}
} // namespace

bool ZVButton::mousedown(uint16_t which)
{
    if ((state & kZVButtonStateOwnMenu) != 0)
        return ZVControl::mousedown(which);
    ZVButtonMouseIsDown = true;
    // On an autoArm button mousemove has already set the pressed bit when the pointer came in, so
    // the press arrives here. It shows the pressed icon and sends the message without starting a
    // second press.
    if ((state & kZVControlStatePressed) != 0)
    {
        ZVButtonSelectIcon(this);
        ZVButtonHoverRedraw(this);
        if ((flags & kZVButtonFlagAutoArm) != 0)
            ZVControlSendWithNumbers(this, "mouseDown", which, INT32_MIN);
        return true;
    }
    state |= kZVControlStatePressed;
    uint32_t tool = Tool(this);
    if ((state & kZVButtonStateMenuOpen) != 0)
    {
        // A press in the menu or on the button keeps it open for the release; elsewhere it closes.
        if ((which == menubutton || menubutton == 0) && !InsideMenu(this, mx, my) && !Inside(this, mx, my))
        {
            closemenu(true, true);
            state &= ~uint32_t(kZVButtonStateStaysOpen);
        }
        return true;
    }
    if (InsideCombo(this, mx, my) && which == 1 && tool == kZVToolBrowse)
    {
        // The mark sends the matching release to the combo field too, even if the pointer has left
        // it by then.
        state |= kZVButtonStateComboPress;
        return combofield->mousedown(which);
    }
    if (HasMenu(this) && (which == menubutton || menubutton == 0) && (tool == kZVToolBrowse || tool == kZVToolHelp))
    {
        ZVControlSendWithNumbers(this, "mouseDown", which, INT32_MIN);
        if (menumode == kZVButtonMenuTabbed && ZVButtonTabsPickOnRelease())
        {
            // Remembers the tab that was pressed; mouseup picks it if the release comes over the
            // same one.
            ZVButtonPressedTab = uint16_t(ZVButtonTabAtPoint(this, mx, my));
            Redraw(this);
        }
        else if (menumode == kZVButtonMenuTabbed)
            ZVButtonPickTab(this, ZVButtonTabAtPoint(this, mx, my));
        else if (ZVButtonResolveMenu(this))
        {
            ZVButtonOpenMenu(this, true);
            // The time and place of opening let MenuMouseUp tell the release of the opening click
            // from one that chooses an item.
            ZVMenuOpenTime = ZVButtonMenuClock();
            ZVMenuOpenPosition = {mx, my};
        }
        return true;
    }
    if (which != 1)
    {
        ZVControlSendWithNumbers(this, "mouseDown", which, INT32_MIN);
        return true;
    }
    switch (tool)
    {
    case kZVToolBrowse:
        if ((flags & kZVButtonFlagAutoHilite) != 0 || family != 0)
        {
            if (!DrawsMarks(this))
            {
                // A lit radio button is not turned off by clicking it again. The false value here
                // marks that case for the lock in mousemove.
                if (ZVButtonGetStyle(this) == kZVButtonStyleRadio && IsHilited(this))
                    s_pressed_inside = false;
                else
                {
                    SetHiliteState(this, !IsHilited(this));
                    // For buttons not drawn as marks this holds the hilite the press gave, and
                    // mousemove uses it to show one value inside and the reverse outside.
                    s_pressed_inside = IsHilited(this);
                    ZVButtonStoreCardHilite(this, nullptr, IsHilited(this) ? 1 : 0);
                }
                ZVButtonSelectIcon(this);
                ZVButtonHoverRedraw(this);
            }
            else
            {
                // A mark shows just that it is pressed; its value waits for the release, so
                // dragging off leaves it unchanged.
                s_pressed_inside = true;
                ZVButtonSelectIcon(this);
                Redraw(this);
            }
        }
        // The Macintosh look does not move the focus on a click, except to a button with a combo
        // field.
        if ((ZVLookAndFeel != kZVLookAndFeelMacintosh || combofield != nullptr) &&
            (flags & kZVObjectFlagTraversalOn) != 0 && (state & kZVControlStateFocused) == 0)
            if (ZVCard *card = CurrentCard(this))
                ZVCardFocusControl(card, this);
        ZVControlSendWithString(this, "mouseDown", "1");
        return true;
    case kZVToolButton:
    case kZVToolPointer:
        return ZVControlBaseMouseDown(this, which);
    case kZVToolHelp:
        return true;
    default:
        return false;
    }
}

// A strip that picks on release redraws as the mouse leaves or comes back over the pressed tab;
// one the theme draws with hover looks follows the tab under the mouse.
static void TrackTabs(ZVButton *button, int16_t x, int16_t y, bool inside)
{
    if (ZVButtonMouseIsDown && (button->state & kZVControlStatePressed) != 0 && ZVButtonTabsPickOnRelease())
    {
        // mx and my are compared with the new point, so the strip is redrawn when the mouse
        // crosses the edge of the pressed tab and not at each move.
        bool was_over = ZVButtonTabAtPoint(button, button->mx, button->my) == int32_t(ZVButtonPressedTab);
        bool over = ZVButtonTabAtPoint(button, x, y) == int32_t(ZVButtonPressedTab);
        if (was_over != over)
            Redraw(button);
    }
    if (!ZVButtonThemedTabs() || !ZVCurrentTheme->HasFeature(0) || ZVButtonMouseIsDown)
        return;
    int32_t tab = inside ? ZVButtonTabAtPoint(button, x, y) : -1;
    // A tab number past the last tab is the bare part of the strip and counts as no tab.
    if (tab >= int32_t(button->ntabs))
        tab = -1;
    button->hovering = tab >= 0;
    if (tab != ZVButtonHoverTab)
    {
        ZVButtonHoverTab = int16_t(tab);
        Redraw(button);
    }
}

bool ZVButton::mousemove(int16_t x, int16_t y)
{
    if ((state & kZVButtonStateMenuOpen) != 0 && menu != nullptr)
    {
        mx = x;
        my = y;
        if (ZVButtonListField(this) != nullptr)
        {
            if (uint16_t line = ZVButtonListLineAt(this, MenuX(this, x), MenuY(this, y)))
                ZVButtonListLine = line;
            else if (ZVButtonMouseIsDown && !InsideMenu(this, x, y))
                ScrollList(this, y);
            return true;
        }
        if (MenuTakesMove(this, x, y, 0))
            return true;
        if (!Inside(this, x, y) && menumode == kZVButtonMenuPulldown)
            if (ZVButton *other = PulldownAt(this, x, y))
                HandMenuOver(this, other);
        return true;
    }
    // The field sees the move, and the button still goes on to handle it as well.
    if (combofield != nullptr && combofield->opened != 0 && InsideCombo(this, x, y))
        combofield->mousemove(x, y);
    uint32_t tool = Tool(this);
    // A disabled button ignores the pointer under the browse tool but still follows it under
    // others, such as help.
    bool usable = ((flags & kZVObjectFlagVisible) != 0 || ZVShowInvisibles) &&
                  !((flags & kZVObjectFlagDisabled) != 0 && tool == kZVToolBrowse);
    if (usable && (tool == kZVToolBrowse || tool == kZVToolHelp))
    {
        bool inside = Inside(this, x, y);
        bool was_inside = Inside(this, mx, my);
        if ((flags & kZVButtonFlagAutoArm) != 0)
        {
            if (inside && (state & kZVButtonStateArmed) == 0)
            {
                // For autoArm buttons, having the pointer over them is enough to count as pressed;
                // no mouse button is needed.
                state |= kZVButtonStateArmed | kZVControlStatePressed;
                mx = x;
                my = y;
                ZVButtonSelectIcon(this);
                Redraw(this);
                ZVControlSendWithNumbers(this, "mouseMove", x, y);
            }
            else if (!inside && (state & kZVButtonStateArmed) != 0)
            {
                state &= ~uint32_t(kZVButtonStateArmed | kZVControlStatePressed | kZVControlStateFocused);
                hovering = false;
                ZVButtonSelectIcon(this);
                Redraw(this);
            }
        }
        else if (ZVButtonMouseIsDown && (state & kZVControlStatePressed) != 0 && (flags & kZVButtonFlagAutoHilite) != 0 &&
                 !ZVButtonIsTabStrip(this) && (state & kZVControlStateSelected) == 0 && inside != was_inside)
        {
            if (!DrawsMarks(this))
            {
                // Dragging out shows the value from before the press and dragging back restores
                // the pressed one. An unlit button is lit by the press, unlit outside and lit
                // again inside; a lit one goes the other way round.
                bool wanted = inside ? s_pressed_inside : !s_pressed_inside;
                // A radio button that was already lit at the press stays lit wherever the pointer
                // goes.
                bool locked = ZVButtonGetStyle(this) == kZVButtonStyleRadio && !s_pressed_inside && IsHilited(this);
                if (!locked && wanted != IsHilited(this))
                {
                    SetHiliteState(this, wanted);
                    ZVButtonStoreCardHilite(this, nullptr, wanted ? 1 : 0);
                    ZVButtonSelectIcon(this);
                    Redraw(this);
                }
            }
            else
            {
                s_pressed_inside = inside;
                Redraw(this);
            }
        }
        else if (inside && !hovering && icons != nullptr && icons->ids[kZVButtonIconHover] != 0)
        {
            // hovering, mx and my are set before the icon is chosen, because ZVButtonSelectIcon
            // wants both the flag and a point inside the button.
            hovering = true;
            mx = x;
            my = y;
            ZVButtonSelectIcon(this);
            ZVButtonHoverRedraw(this);
        }
        if (ZVButtonIsTabStrip(this))
            TrackTabs(this, x, y, inside);
    }
    return ZVControl::mousemove(x, y);
}

void ZVButton::mouseleave()
{
    // With its menu open the button stays armed, since the pointer has probably just moved into
    // the menu.
    if ((flags & kZVButtonFlagAutoArm) != 0 && (state & kZVButtonStateArmed) != 0 && (state & kZVButtonStateMenuOpen) == 0)
    {
        state &= ~uint32_t(kZVButtonStateArmed);
        hovering = false;
        ZVButtonSelectIcon(this);
        Redraw(this);
    }
    else if (hovering)
    {
        hovering = false;
        ZVButtonSelectIcon(this);
        // Checked before the number is reset, as it tells whether a tab is drawn with the hover
        // look that now has to go.
        if (ZVButtonHoverTab >= 0 && ZVButtonIsTabStrip(this))
            Redraw(this);
        ZVButtonHoverTab = -1;
        ZVButtonHoverRedraw(this);
    }
    ZVControl::mouseleave();
}

bool ZVButton::mouseup(uint16_t which, bool released)
{
    if ((state & kZVButtonStateOwnMenu) != 0)
        return ZVControl::mouseup(which, released);
    ZVButtonMouseIsDown = false;
    if ((state & kZVButtonStateComboPress) != 0)
    {
        state &= ~uint32_t(kZVButtonStateComboPress | kZVControlStatePressed);
        return combofield != nullptr ? combofield->mouseup(which, released) : true;
    }
    if ((state & kZVButtonStateMenuOpen) != 0)
    {
        // Releases of other mouse buttons are used up and leave the open menu as it is.
        if (which == menubutton || which == 0)
            MenuMouseUp(this, which);
        return true;
    }
    if ((state & kZVControlStatePressed) == 0)
        return false;
    // A button the grab command took follows the pointer no more, and its press ends unhilited.
    if ((state & kZVControlStateGrabbed) != 0)
    {
        if ((flags & kZVButtonFlagAutoHilite) != 0)
            ZVButtonSetCardHilite(this, nullptr, 0);
        return ZVControlReleaseGrab(this, which);
    }
    uint32_t tool = Tool(this);
    if ((state & (kZVButtonStateArmed | kZVControlStatePressed)) == 0)
    {
        if ((flags & kZVButtonFlagAutoHilite) != 0)
            ZVButtonSetCardHilite(this, nullptr, 0);
        ZVControlSendWithNumbers(this, "mouseUp", which, INT32_MIN);
        return true;
    }
    // When released is set the point does not count as inside, so the press ends with mouseRelease
    // and not mouseUp.
    bool inside = Inside(this, mx, my) && !released;
    if (which == 1 && tool == kZVToolBrowse)
    {
        if (HasMenu(this) && menumode == kZVButtonMenuTabbed)
        {
            state &= ~uint32_t(kZVControlStatePressed);
            if (ZVButtonTabsPickOnRelease())
            {
                int32_t tab = ZVButtonTabAtPoint(this, mx, my);
                Redraw(this);
                if (inside && tab == int32_t(ZVButtonPressedTab))
                    ZVButtonPickTab(this, tab);
            }
            return true;
        }
        uint8_t style = ZVButtonGetStyle(this);
        if (DrawsMarks(this) && (flags & kZVButtonFlagAutoHilite) != 0 && (flags & kZVButtonFlagAutoArm) == 0)
        {
            // This is where a mark changes its value: a check box flips and a radio button turns
            // on. A release outside leaves the value from before the press.
            if (inside)
                SetHiliteState(this, style == kZVButtonStyleCheckbox ? !IsHilited(this) : true);
            s_pressed_inside = false;
            Redraw(this);
        }
        else if ((IsHilited(this) && ((flags & kZVButtonFlagAutoHilite) != 0 || family != 0)) ||
                 ((state & kZVButtonStateArmed) != 0 && (flags & kZVButtonFlagAutoArm) != 0))
        {
            // With both flags set the press took the early way out in mousedown and left the
            // hilite alone, so check boxes and radio buttons change it here. Without autoArm they
            // keep what the press and the drag gave them, and other styles just lose their
            // temporary hilite.
            bool auto_both = (flags & (kZVButtonFlagAutoArm | kZVButtonFlagAutoHilite)) ==
                             (kZVButtonFlagAutoArm | kZVButtonFlagAutoHilite);
            if (style == kZVButtonStyleCheckbox)
            {
                if (auto_both && (state & kZVButtonStateArmed) != 0)
                    SetHiliteState(this, !IsHilited(this));
            }
            else if (style == kZVButtonStyleRadio)
            {
                if (auto_both)
                    SetHiliteState(this, (state & kZVButtonStateArmed) != 0);
            }
            else
                SetHiliteState(this, false);
            state &= ~uint32_t(kZVButtonStateArmed);
            ZVButtonSelectIcon(this);
            ZVButtonHoverRedraw(this);
        }
        // Stored after every branch above has settled the bit, so the card's record agrees with
        // what is shown before a script hears of the click.
        ZVButtonStoreCardHilite(this, nullptr, IsHilited(this) ? 1 : 0);
        // Just a button that ends up lit clears the others; turning one off leaves its group and
        // family alone.
        if (IsHilited(this))
        {
            if (ZVGroup *group = ZVObjectAsGroup(owner))
                ZVGroupUpdateRadioButtons(group, nullptr, this);
            ZVButtonUpdateFamily(this);
        }
        // The press is over before the message goes out, so a handler that looks at the button
        // does not find it still pressed.
        state &= ~uint32_t(kZVControlStatePressed);
        if (inside)
        {
            state |= kZVButtonStateVisited;
            ZVControlSendWithString(this, "mouseUp", "1");
        }
        else
            ZVControlSendWithString(this, "mouseRelease", "1");
        return true;
    }
    if (which == 1 && (tool == kZVToolButton || tool == kZVToolPointer))
    {
        state &= ~uint32_t(kZVControlStatePressed);
        return ZVControlBaseMouseUp(this, which, released);
    }
    if (which == 1 && tool != kZVToolBrowse)
    {
        state &= ~uint32_t(kZVControlStatePressed);
        return tool == kZVToolHelp;
    }
    if (inside)
    {
        state |= kZVButtonStateVisited;
        ZVControlSendWithNumbers(this, "mouseUp", which, INT32_MIN);
    }
    else
        ZVControlSendWithNumbers(this, "mouseRelease", which, INT32_MIN);
    if ((state & kZVButtonStateArmed) != 0)
    {
        state &= ~uint32_t(kZVButtonStateArmed);
        Redraw(this);
    }
    // On an autoArm button the bit stands for the pointer being over it, and it goes when the
    // pointer leaves.
    if ((flags & kZVButtonFlagAutoArm) == 0)
        state &= ~uint32_t(kZVControlStatePressed);
    return true;
}

// ---- Lookups ---------------------------------------------------------------------------------------------

namespace
{
constexpr ZVObjectType kTypeMenu = 50;
bool IsPulldownMenu(ZVButton *button)
{
    return ZVButtonGetStyle(button) == kZVButtonStyleMenu && button->menumode == kZVButtonMenuPulldown;
}
// The four lookups below share this test, so a number got by counting finds the same button again.
// Pulldown buttons count as menus besides counting as buttons and controls.
bool CountsAs(ZVButton *button, ZVObjectType type)
{
    return type == kZVObjectTypeControl || type == kZVObjectTypeButton ||
           (type == kTypeMenu && IsPulldownMenu(button));
}
} // namespace

// x_counter is the number of matches still to pass over. Starting at 2, the first two matching
// controls lower it to 0 and the third is returned.
ZVControl *ZVButton::findnum(ZVObjectType type, uint16_t &x_counter)
{
    if (CountsAs(this, type))
    {
        if (x_counter == 0)
            return this;
        x_counter--;
    }
    return nullptr;
}

ZVControl *ZVButton::findname(ZVObjectType type, ZVNameRef wanted)
{
    return CountsAs(this, type) && name != nullptr && ZVNameIsEqualToCaseless(name, wanted) ? this : nullptr;
}

ZVControl *ZVButton::findid(ZVObjectType type, uint32_t wanted, bool alternate)
{
    return CountsAs(this, type) && (alternate ? altid == wanted : id == wanted) ? this : nullptr;
}

// The button counts itself before comparing with stop. When the result is true, x_counter already
// includes stop and is its number counted from 1.
bool ZVButton::count(ZVObjectType type, ZVObject *stop, uint16_t &x_counter)
{
    if (CountsAs(this, type))
        x_counter++;
    return stop == this;
}

bool ZVButton::maskrecthit(const ZVRectangle &hit)
{
    if ((flags & kZVObjectFlagVisible) == 0 && !ZVShowInvisibles)
        return false;
    ZVRectangle r = rect;
    // Except under the pointer tool, just the row of tabs can be hit, so controls lying on the tab
    // page below it stay reachable. A font ascent of 12 gives a height of 20.
    if (ZVButtonIsTabStrip(this) && Tool(this) != kZVToolPointer)
        r.height = uint16_t(ZVButtonFontAscent(this) + 8);
    int32_t left = hit.x > r.x ? hit.x : r.x;
    int32_t top = hit.y > r.y ? hit.y : r.y;
    int32_t right = hit.x + int32_t(hit.width) < r.x + int32_t(r.width) ? hit.x + int32_t(hit.width) : r.x + int32_t(r.width);
    int32_t bottom = hit.y + int32_t(hit.height) < r.y + int32_t(r.height) ? hit.y + int32_t(hit.height) : r.y + int32_t(r.height);
    // The overlap must have some area: a rectangle that ends at 50 does not touch one that starts
    // at 50.
    return right > left && bottom > top;
}

void ZVButton::getwidgetinfo(ZVWidgetInfo &r_info)
{
    // The base call comes first because r_info.type is read below, and the state it leaves is
    // replaced at the end.
    ZVControl::getwidgetinfo(r_info);
    uint32_t bits = 0;
    bool selected = (state & kZVControlStateSelected) != 0;
    bool inside = Inside(this, mx, my);
    if ((flags & kZVObjectFlagDisabled) != 0)
        bits |= kZVWidgetStateDisabled;
    else if ((state & kZVControlStatePressed) != 0 && inside && !selected && !(r_info.type == 3 && !IsHilited(this)))
        bits |= kZVWidgetStatePressed;
    if (IsHilited(this))
        bits |= 4;
    if (!selected && inside && hovering)
        bits |= 0x10;
    if ((state & kZVControlStateFocused) != 0)
        bits |= 0x20;
    // For type 3 the pressed bit follows the hilite: a hilited one has it even with the mouse up,
    // and an unhilited one is kept from it by the test above even during a press.
    if (r_info.type == 3 && IsHilited(this))
        bits |= kZVWidgetStatePressed;
    r_info.state = bits;
}

// ---- Start-up --------------------------------------------------------------------------------------------

void ZVButtonRegisterPropertyTable();
void ZVButtonRegisterRecord();

// The caller owns the new button.
ZVObject *ZVButtonNew() { return new ZVButton(); }

void ZVButtonsInitialize()
{
    ZVButtonRegisterPropertyTable();
    ZVButtonRegisterRecord();
}

void ZVButtonKeyActivation::Activate(ZVButton *button, uint32_t key) { ZVButtonActivate(button, key); }
