// Input events on the base class. Each key step sends its message in full (the message path
// decides whether it can be sent at all) and ends the key press when the message is handled;
// a refused or unhandled message lets the next step, or the default, run.
#include "objects/object_events.h"

#include <cstdio>

#include "display/display.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/dispatcher.h"
#include "script/conversions.h"
#include "script/handler.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/support.h"
#include "objects/message_path.h"
#include "objects/object_script.h"
#include "script/stack_host.h"
#include "objects/stack_object_services.h"

ZVObject *ZVPoppedUpMenu = nullptr;
ZVObject *ZVPopupMenuOwner = nullptr;
int16_t ZVPopupMenuX = 0, ZVPopupMenuY = 0;
uint8_t ZVMenuDepth = 0;
ZVObject *ZVDragOrigin = nullptr;
bool ZVMenuPicking = false;

namespace
{
constexpr uint32_t kMaxCascade = 64;

bool Handled(ZVExecStatus status) { return status == kZVExecStatusNormal; }

ZVExecStatus SendFull(ZVObject *object, const char *message)
{
    return ZVObjectSend(object, ZVNameLookupCString(message), nullptr, true, false, false);
}

ZVExecStatus SendText(ZVObject *object, const char *message, ZVStringRef text)
{
    return ZVObjectSendWithValue(object, ZVNameLookupCString(message), reinterpret_cast<ZVValueRef>(text));
}

ZVExecStatus SendFormatted(ZVObject *object, const char *message, const char *format, long value)
{
    char buffer[32];
    snprintf(buffer, sizeof buffer, format, value);
    ZVStringRef text = nullptr;
    if (!ZVStringCreateWithCString(buffer, text))
        return kZVExecStatusError;
    ZVExecStatus status = SendText(object, message, text);
    ZVValueRelease(text);
    return status;
}

ZVObject *StackObjectOf(ZVObject *object) { return reinterpret_cast<ZVObject *>(object->getstack()); }

bool HasMenu(ZVObject *object) { return ZVPoppedUpMenu != nullptr && (object->state & kZVObjectStateMenuOpen) != 0; }

// The current mouse position in the menu's stack.
void MouseInMenu(ZVObject *object, int16_t &r_x, int16_t &r_y)
{
    ZVDisplayQueryMousePosition(r_x, r_y);
    ZVPoppedUpMenu->mappointfrom(StackObjectOf(object), r_x, r_y);
}

bool Inside(const ZVRectangle &rect, int32_t x, int32_t y)
{
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

// The key's special message and its modifiers' choice; none for an ordinary key.
const char *SpecialKeyMessage(uint32_t key, uint16_t modifiers, bool &r_special)
{
    r_special = true;
    switch (key)
    {
    case kZVKeyBackSpace:
        return (modifiers & kZVModifierOption) != 0 ? "undoKey" : "backspaceKey";
    case kZVKeyTab:
        return "tabKey";
    case kZVKeyReturn:
        return "returnKey";
    case kZVKeyEscape:
        return "escapeKey";
    case kZVKeyEnter:
        return "enterKey";
    case kZVKeyDelete:
        return (modifiers & kZVModifierShift) != 0 ? "cutKey" : "deleteKey";
    case kZVKeyInsert:
        if ((modifiers & kZVModifierControl) != 0)
            return "copyKey";
        if ((modifiers & kZVModifierShift) != 0)
            return "pasteKey";
        return nullptr;
    case kZVKeyVendorCopy:
        return "copyKey";
    case kZVKeyVendorCut:
        return "cutKey";
    case kZVKeyVendorPaste:
        return "pasteKey";
    case kZVKeyVendorUndo:
        return "undoKey";
    case kZVKeyVendorHelp:
        return "help";
    default:
        r_special = false;
        return nullptr;
    }
}

const char *ArrowWord(uint32_t key)
{
    switch (key)
    {
    case kZVKeyLeft: return "left";
    case kZVKeyUp: return "up";
    case kZVKeyRight: return "right";
    case kZVKeyDown: return "down";
    default: return nullptr;
    }
}

// A key given to the popped-up menu; true when the menu took it.
bool MenuKey(ZVObject *object, ZVStringRef text, uint32_t key)
{
    ZVObject *menu = ZVPoppedUpMenu;
    if (key == kZVKeyEscape)
    {
        object->closemenu(true, true);
        return true;
    }
    ZVObject *button = nullptr;
    if (key != ' ' && key != kZVKeyReturn && key != kZVKeyEnter)
    {
        button = menu->findmnemonic(key);
        if (button == nullptr)
            return false;
    }
    object->closemenu(false, true);
    menu->menukeydown(text, key);
    if (button != nullptr)
        button->activatemnemonic(key);
    SendFormatted(object, "mouseUp", "%d", 1);
    return true;
}
} // namespace

bool ZVObjectBaseKeyDown(ZVObject *object, ZVStringRef text, uint32_t key)
{
    uint16_t modifiers = ZVDisplayQueryModifiers();
    bool control = (modifiers & kZVModifierControl) != 0, option = (modifiers & kZVModifierOption) != 0;
    if (Handled(SendFormatted(object, "rawKeyDown", "%d", long(key))))
        return true;
    if (key >= kZVKeyF1 && key <= kZVKeyF35)
    {
        if (Handled(SendFormatted(object, "functionKey", "%d", long(key - kZVKeyF1 + 1))))
            return true;
        if (key == kZVKeyF1 && Handled(SendText(object, "help", text)))
            return true;
    }
    bool special = false;
    const char *message = SpecialKeyMessage(key, modifiers, special);
    const char *arrow = ArrowWord(key);
    if (special)
    {
        if (message != nullptr && Handled(SendFull(object, message)))
            return true;
        if (key == kZVKeyTab)
        {
            ZVObject *card = reinterpret_cast<ZVObject *>(ZVObjectFindCard(object, 0));
            if (card != nullptr)
            {
                if ((modifiers & kZVModifierShift) != 0)
                    card->focusprevious(false);
                else
                    card->focusnext(false);
            }
        }
    }
    else if (arrow != nullptr)
    {
        ZVStringRef word = nullptr;
        if (ZVStringCreateWithCString(arrow, word))
        {
            bool handled = Handled(SendText(object, "arrowKey", word));
            ZVValueRelease(word);
            if (handled)
                return true;
        }
    }
    else
    {
        char buffer[32];
        ZVStringRef built = nullptr;
        if (key >= 0x80 && key < 0x1000000 && (key < 0xFF80 || key > 0xFFBD))
            snprintf(buffer, sizeof buffer, "%ld", long(key));
        else if (control)
            snprintf(buffer, sizeof buffer, "%c", char(key & 0xFF));
        else
            buffer[0] = '\0';
        if (buffer[0] != '\0' || control)
            ZVStringCreateWithCString(buffer, built);
        ZVStringRef t = built != nullptr ? built : text;
        ZVExecStatus status = kZVExecStatusNotHandled;
        if (control)
            status = SendText(object, "commandKeyDown", t);
        else if (option)
            status = SendText(object, "optionKeyDown", t);
        else if (!ZVStringIsEmpty(text))
            status = SendText(object, "keyDown", text);
        ZVValueRelease(built);
        if (Handled(status))
            return true;
    }
    if ((key > 0xFF || control || option) && ZVTheObjectStackHost.Get().HandleAccelerator(key))
        return true;
    if (control && !ZVEmacsKeyBindings)
    {
        const char *shortcut = nullptr;
        switch (key)
        {
        case 'C': case 'c': shortcut = "copyKey"; break;
        case 'V': case 'v': shortcut = "pasteKey"; break;
        case 'X': case 'x': shortcut = "cutKey"; break;
        case 'Z': case 'z': shortcut = "undoKey"; break;
        default: break;
        }
        if (shortcut != nullptr && Handled(SendFull(object, shortcut)))
            return true;
    }
    if (HasMenu(object))
        return MenuKey(object, text, key);
    return false;
}

bool ZVObjectBaseKeyUp(ZVObject *object, ZVStringRef text, uint32_t key)
{
    if (Handled(SendFormatted(object, "rawKeyUp", "%d", long(key))))
        return true;
    if (ZVStringIsEmpty(text) || ArrowWord(key) != nullptr)
        return false;
    unichar_t first = ZVStringGetCharAtIndex(text, 0);
    if (first < 32 || first == 127)
        return false;
    return Handled(SendText(object, "keyUp", text));
}

// A menu stack and its buttons are the stack and button layers'; the base class answers as an
// object that is neither.
void ZVObject::mappointfrom(ZVObject *, int16_t &, int16_t &) {}
ZVRectangle ZVObject::getmenucardrect() { return ZVRectangle{0, 0, 0, 0}; }
ZVObject *ZVObject::getcascadebutton() { return nullptr; }
ZVObject *ZVObject::getsubmenu() { return nullptr; }
void ZVObject::menukeydown(ZVStringRef, uint32_t) {}
ZVObject *ZVObject::findmnemonic(uint32_t) { return nullptr; }
void ZVObject::activatemnemonic(uint32_t) {}
void ZVObject::menupick(uint16_t) {}
void ZVObject::redrawaftermenu() {}

bool ZVObjectPopupMenu(ZVObject *object, ZVObject *menu)
{
    if (ZVPoppedUpMenu != nullptr || menu == nullptr)
        return false;
    ZVPoppedUpMenu = menu;
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->GrabPointer(ZVTheObjectStackHost.Get().GetWindow(object->getstack()));
    if (ZVDispatcher != nullptr)
        ZVDispatcher->menu = object;
    object->state |= kZVObjectStateMenuOpen;
    ZVMenuDepth++;
    ZVPopupMenuOwner = object;
    ZVDisplayQueryMousePosition(ZVPopupMenuX, ZVPopupMenuY);
    return true;
}

bool ZVObjectBaseMouseMove(ZVObject *object, int16_t x, int16_t y)
{
    if (!HasMenu(object))
        return false;
    ZVPoppedUpMenu->mappointfrom(StackObjectOf(object), x, y);
    ZVPoppedUpMenu->mousemove(x, y);
    return true;
}

bool ZVObjectBaseMouseDown(ZVObject *object, uint16_t button)
{
    if (!HasMenu(object))
        return false;
    int16_t x, y;
    MouseInMenu(object, x, y);
    // The point is tested one pixel up and to the left.
    if (Inside(ZVPoppedUpMenu->getmenucardrect(), x - 1, y - 1))
    {
        object->state |= kZVObjectStateMenuMouseDown;
        ZVPoppedUpMenu->mousedown(button);
        return true;
    }
    ZVObject *menu = ZVPoppedUpMenu;
    for (uint32_t depth = 0; depth < kMaxCascade; depth++)
    {
        ZVObject *cascade = menu->getcascadebutton();
        ZVObject *submenu = cascade != nullptr ? cascade->getsubmenu() : nullptr;
        if (submenu == nullptr)
            break;
        int16_t sx, sy;
        ZVDisplayQueryMousePosition(sx, sy);
        submenu->mappointfrom(StackObjectOf(object), sx, sy);
        if (Inside(submenu->getmenucardrect(), sx - 1, sy - 1))
        {
            object->state |= kZVObjectStateMenuMouseDown;
            return true;
        }
        menu = submenu;
    }
    object->closemenu(false, true);
    object->state &= ~kZVObjectStateMenuMouseDown;
    return false;
}

bool ZVObjectBaseMouseUp(ZVObject *object, uint16_t button, bool released)
{
    (void)released;
    if (!HasMenu(object))
        return false;
    int16_t x, y;
    ZVDisplayQueryMousePosition(x, y);
    int32_t dx = x - ZVPopupMenuX, dy = y - ZVPopupMenuY;
    if (dx < 0)
        dx = -dx;
    if (dy < 0)
        dy = -dy;
    // A release right where the menu opened is the click that opened it.
    if (dx < ZVDoubleClickDelta && dy < ZVDoubleClickDelta)
        return true;
    object->state &= ~kZVObjectStateMenuMouseDown;
    ZVObject *menu = ZVPoppedUpMenu;
    ZVObject *cascade = menu->getcascadebutton();
    if (cascade != nullptr)
    {
        cascade->mouseup(button, released);
        object->closemenu(true, true);
        return true;
    }
    object->closemenu(true, true);
    ZVMenuPicking = true;
    menu->menupick(button);
    ZVMenuPicking = false;
    return true;
}

void ZVObjectBaseCloseMenu(ZVObject *object, bool lose_focus, bool pass_on)
{
    if ((object->state & kZVObjectStateMenuOpen) == 0)
        return;
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->UngrabPointer();
    object->state &= ~kZVObjectStateMenuOpen;
    if (ZVDispatcher != nullptr && ZVDispatcher->menu == object)
        ZVDispatcher->menu = nullptr;
    if (object->gettype() > kZVObjectTypeCard)
        object->redrawaftermenu();
    ZVObject *menu = ZVPoppedUpMenu;
    if (menu != nullptr)
    {
        if (lose_focus && (object->state & kZVObjectStateMenuMouseDown) == 0)
        {
            menu->state |= kZVObjectStateFocused;
            menu->focusout();
        }
        ZVObject *cascade = menu->getcascadebutton();
        if (cascade != nullptr && cascade != object)
            cascade->closemenu(lose_focus, pass_on);
        menu->close();
    }
    if (ZVMenuDepth > 0)
        ZVMenuDepth--;
    ZVPoppedUpMenu = nullptr;
    if (ZVPopupMenuOwner == object)
        ZVPopupMenuOwner = nullptr;
}

void ZVObjectBaseDragStart(ZVObject *object)
{
    SendFull(object, "dragStart");
    ZVDragOrigin = object;
}

void ZVObjectBaseTimer(ZVObject *object, ZVNameRef message, ZVParameter *parameters)
{
    ZVNameRef idle = ZVNameLookupCString("idle");
    if (ZVNameIsEqualToCaseless(message, idle))
    {
        ZVStack *stack = object->getstack();
        if (object->opened == 0 || (object->handledbits & kZVHandledIdle) == 0 || stack == nullptr ||
            ZVTheStackHost.Get().GetCurrentTool(stack) != kZVToolBrowse)
            return;
        if (ZVObjectSend(object, idle, nullptr, true, false, false) == kZVExecStatusError)
            return;
        ZVDisplayDelayMessageObject(object, idle, ZVIdleRate);
        return;
    }
    // An error in errorDialog itself is not reported: its report would come due again, and so
    // on for ever. Its lists are emptied all the same, so the next error goes out alone.
    bool error_dialog = ZVNameIsEqualToCaseless(message, ZVNameLookupCString("errorDialog"));
    ZVExecStatus status = ZVObjectSend(object, message, parameters, true, error_dialog, false);
    if (error_dialog && status == kZVExecStatusError)
    {
        ZVErrorListClear(ZVExecutionErrorList);
        ZVErrorListClear(ZVParseErrorList);
        ZVErrorObject = nullptr;
        return;
    }
    if (status == kZVExecStatusNotHandled)
    {
        // A private handler of the name is not reached this way either.
        ZVHandler *handler = object->findhandler(kZVHandlerKindMessage, message);
        if (handler != nullptr && handler->is_private)
            return;
        // The parameters go in as quoted literals, so that their text is never run as code.
        ZVStringRef statement = nullptr;
        if (!ZVStringMutableCopy(ZVNameGetString(message), statement))
            return;
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, object, nullptr, nullptr);
        bool ok = true;
        bool first = true;
        for (ZVParameter *p = parameters; ok && p != nullptr; p = p->next, first = false)
        {
            ZVValueRef value = nullptr;
            ZVStringRef text = nullptr;
            ok = ZVParameterEval(p, ctxt, value) && ZVExecContextConvertToString(ctxt, value, text) &&
                 ZVStringAppendNativeChar(statement, first ? ' ' : ',') &&
                 ZVEngineAppendQuotedLiteral(statement, text);
            ZVValueRelease(text);
            ZVValueRelease(value);
        }
        ZVExecContextDestroy(ctxt);
        if (ok)
            object->domessage(statement);
        ZVValueRelease(statement);
    }
}

// ---- The virtual operations' base behaviour -------------------------------------------------

bool ZVObject::keydown(ZVStringRef text, uint32_t key) { return ZVObjectBaseKeyDown(this, text, key); }
bool ZVObject::keyup(ZVStringRef text, uint32_t key) { return ZVObjectBaseKeyUp(this, text, key); }
bool ZVObject::mousemove(int16_t x, int16_t y) { return ZVObjectBaseMouseMove(this, x, y); }
void ZVObject::dragstart() { ZVObjectBaseDragStart(this); }
bool ZVObject::mousedown(uint16_t button) { return ZVObjectBaseMouseDown(this, button); }
bool ZVObject::mouseup(uint16_t button, bool released) { return ZVObjectBaseMouseUp(this, button, released); }
void ZVObject::timer(ZVNameRef message, ZVParameter *parameters) { ZVObjectBaseTimer(this, message, parameters); }
void ZVObject::closemenu(bool lose_focus, bool pass_on) { ZVObjectBaseCloseMenu(this, lose_focus, pass_on); }
