// The stack's property table: the rows scripts reach on a stack before the object table (flags,
// decorations, sizes, the main stack and substacks, the cards' and groups' lists, the current
// card). The rows are generated from script/tables/properties_stack.tsv; the accessors below take
// the property target (the stack) and the value. Rows that need a window or a stack view are not
// in the table yet, so they fall through to the object table.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "graphics/screen_lock.h"
#include "display/display.h"
#include "stacks/card_change.h"
#include "stacks/redraw.h"
#include "system/settings.h"
#include "script/custom_types.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object_names.h"
#include "objects/object_script.h"
#include "objects/startup_tables.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/property_types.h"
#include "stacks/stack_window.h"
#include "stacks/background_editing.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/card_ring.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "objects/stack_object_services.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"

namespace
{

// These codes reach scripts through Throw, several of them with the offending name as the hint.
enum : int32_t
{
    kErrorUnknownDecoration = 556,
    kErrorSubstackNotFound = 559,
    kErrorMainStackNotAllowed = 560,
    kErrorMainStackNotFound = 565,
    kErrorNotMainStack = 566,
};

// The decorations a stack gets when a script first changes one of them: title, menu, minimize,
// maximize and close.
constexpr uint16_t kExplicitDecorations = 31;
// This bit works in reverse: set means no shadow, which is why the shadow accessors below negate
// it.
constexpr uint16_t kDecorationNoShadow = 0x80;
// Marks a word that came from a number. DecorationFormat sees it and writes the low 15 bits back
// as a number instead of names.
constexpr uint16_t kDecorationNumber = 0x8000;

// The casts are unchecked, so the accessors here must be reached with a ZVPropertyTarget whose
// object is a stack.
ZVStack *StackOf(void *target) { return static_cast<ZVStack *>(static_cast<ZVPropertyTarget *>(target)->object); }

void Throw(ZVExecContext &ctxt, int32_t code, ZVValueRef hint = nullptr)
{
    ZVExecContextLegacyThrow(ctxt, code, hint);
}

void Text(const std::string &text, ZVStringRef &r_value) { ZVStackTextToString(text, r_value); }

std::string NameText(ZVNameRef name) { return name != nullptr ? ZVStackTextOf(ZVNameGetString(name)) : std::string(); }


// ---- Flags and plain values -------------------------------------------------------------------------

template <uint32_t Bits> void GetFlag(ZVExecContext &, void *target, bool &r_value)
{
    // The template argument is the mask itself, so one pair of functions serves a whole family of
    // table rows. With several bits in the mask, one set bit is enough to read as true.
    r_value = (StackOf(target)->flags & Bits) != 0;
}
template <uint32_t Bits> void SetFlag(ZVExecContext &, void *target, bool value)
{
    ZVStack *stack = StackOf(target);
    stack->flags = value ? stack->flags | Bits : stack->flags & ~Bits;
}
template <uint32_t Bits> void GetExtFlag(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (StackOf(target)->extflags & Bits) != 0;
}
template <uint32_t Bits> void SetExtFlag(ZVExecContext &, void *target, bool value)
{
    ZVStack *stack = StackOf(target);
    stack->extflags = value ? stack->extflags | Bits : stack->extflags & ~Bits;
}
template <uint32_t Bits> void GetState(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (StackOf(target)->state & Bits) != 0;
}
template <uint32_t Bits> void SetState(ZVExecContext &, void *target, bool value)
{
    ZVStack *stack = StackOf(target);
    stack->state = value ? stack->state | Bits : stack->state & ~Bits;
}

void GetTrue(ZVExecContext &, void *, bool &r_value) { r_value = true; }
void SetIgnored(ZVExecContext &, void *, bool) {}
void GetZero(ZVExecContext &, void *, uint32_t &r_value) { r_value = 0; }
void GetZeroInt(ZVExecContext &, void *, int32_t &r_value) { r_value = 0; }
// A fixed answer that does not depend on the stack.
void GetSize(ZVExecContext &, void *, uint32_t &r_value) { r_value = 10000; }
// The window system's id of the stack's window; 0 while it has none.
void GetWindowId(ZVExecContext &, void *target, uint32_t &r_value)
{
    ZVStack *stack = StackOf(target);
    r_value = stack->window != nullptr ? ZVTheDispatchHost.Get().GetWindowId(stack->window) : 0;
}
// The recent cards of this stack, newest first.
void GetStackRecentCards(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVCardRingListCards(ctxt, ZVRecentCards, StackOf(target), kZVObjectNameKindLongId, r_value);
}
void GetStackRecentNames(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVCardRingListCards(ctxt, ZVRecentCards, StackOf(target), kZVObjectNameKindShortName, r_value);
}
void GetMode(ZVExecContext &, void *target, int32_t &r_value) { r_value = StackOf(target)->mode; }
void GetScroll(ZVExecContext &, void *target, int32_t &r_value) { r_value = StackOf(target)->vscroll; }
void GetCharset(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = (StackOf(target)->state & kZVStackStateMacCharset) != 0 ? 1 : 0;
}

// The stack lays its text out for printing, or the view scales it in a fullscreen mode that
// keeps its proportions apart.
bool IdealFonts(ZVStack *stack)
{
    // Printing layout decides on its own, before the view is looked at, so a stack without a view
    // can still be true.
    if ((stack->flags & kZVStackFlagFormatForPrinting) != 0)
        return true;
    ZVStackViewState *view = stack->view;
    if (view == nullptr)
        return false;
    // A scale of 1 without fullscreen gives false. Fullscreen with the modes none and noscale
    // gives false as well, unless the scale factor differs from 1.
    bool scaled = view->scalefactor != 1.0f || (ZVStackIsFullscreen(stack) && view->fullscreenmode != kZVFullscreenModeNone &&
                                                view->fullscreenmode != kZVFullscreenModeNoScale);
    return scaled;
}

// A change that may alter the ideal-font state lays an open stack out again when it did.
template <typename Change> void RelayoutIfIdealChanged(ZVStack *stack, Change change)
{
    // The state has to be read on both sides of the change. Going from scale 1 to 2 turns it from
    // false to true and lays the stack out again; going from 2 to 3 leaves it true, and no layout
    // is done here.
    bool before = IdealFonts(stack);
    change();
    if (IdealFonts(stack) != before && stack->opened > 0)
        ZVStackRelayout(stack);
}

// Going fullscreen keeps the rectangle to come back to.
void SetFullscreen(ZVExecContext &ctxt, void *target, bool value)
{
    ZVStack *stack = StackOf(target);
    // Saved just on the way in. Setting the property to true a second time must not replace the
    // remembered rectangle with the fullscreen one.
    if (value && (stack->extflags & kZVStackExtFullscreen) == 0)
        stack->oldrect = stack->rect;
    RelayoutIfIdealChanged(stack, [&] {
        // The flag and the view change together inside the callback, so that the comparison after
        // it sees the finished state.
        SetExtFlag<kZVStackExtFullscreen>(ctxt, target, value);
        ZVStackViewSetFullscreen(stack, value);
    });
}

void SetFormatForPrinting(ZVExecContext &ctxt, void *target, bool value)
{
    RelayoutIfIdealChanged(StackOf(target), [&] { SetFlag<kZVStackFlagFormatForPrinting>(ctxt, target, value); });
}

void GetFullscreenMode(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVStackViewState *view = ZVStackGetView(StackOf(target));
    r_value = view != nullptr ? view->fullscreenmode : kZVFullscreenModeNone;
}
void SetFullscreenMode(ZVExecContext &, void *target, int32_t value)
{
    ZVStack *stack = StackOf(target);
    ZVStackViewState *view = ZVStackGetView(stack);
    // Setting the mode it already has does nothing, and neither does setting it on a stack without
    // a view.
    if (view == nullptr || view->fullscreenmode == value)
        return;
    RelayoutIfIdealChanged(stack, [&] { ZVStackViewSetFullscreenMode(stack, value); });
}

constexpr int32_t kErrorScaleNotPositive = 832;
void GetScaleFactor(ZVExecContext &, void *target, double &r_value)
{
    ZVStackViewState *view = ZVStackGetView(StackOf(target));
    r_value = view != nullptr ? view->scalefactor : 1.0;
}
void SetScaleFactor(ZVExecContext &ctxt, void *target, double value)
{
    ZVStack *stack = StackOf(target);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with zero and negative values. The second test refuses infinity.
    if (!(value > 0) || !std::isfinite(value))
    {
        Throw(ctxt, kErrorScaleNotPositive);
        return;
    }
    RelayoutIfIdealChanged(stack, [&] { ZVStackViewSetScaleFactor(stack, float(value)); });
}

// The screen lock of the card changes: true locks once more, false unlocks once and plays the
// queued visual effects when that unlocked the screen.
void GetLockScreen(ZVExecContext &, void *, bool &r_value) { r_value = ZVRedrawIsScreenLocked(); }
void SetLockScreen(ZVExecContext &, void *target, bool value)
{
    if (value)
    {
        ZVRedrawLockScreen();
        return;
    }
    // An unlock with no lock held is ignored, so extra unlocks from a script do not upset the
    // count.
    if (!ZVRedrawIsScreenLocked())
        return;
    ZVRedrawUnlockScreen();
    ZVCardChangeEffects &effects = ZVTheCardChangeEffects.Get();
    // Locks nest: after two locks the first unlock leaves the screen locked and the effects
    // queued, and the second one plays them.
    if (!ZVRedrawIsScreenLocked() && effects.Queued())
        effects.Run(StackOf(target));
}

// Deferring takes effect only while rendering is accelerated.
template <bool Effective> void GetDeferScreenUpdates(ZVExecContext &, void *target, bool &r_value)
{
    ZVStack *stack = StackOf(target);
    // The stored setting is read as it is, or, for the effective form, counts just when the
    // stack's rendering is accelerated.
    r_value = stack->deferupdates != 0 && (!Effective || ZVStackGetAcceleratedRendering(stack));
}
void SetDeferScreenUpdates(ZVExecContext &, void *target, bool value) { StackOf(target)->deferupdates = value ? 1 : 0; }

// A substack's number among its main stack's substacks; a main stack's is 0.
void GetNumber(ZVExecContext &, void *target, uint32_t &r_value)
{
    ZVStack *stack = StackOf(target);
    ZVStack *main = ZVStackGetMainStack(stack);
    r_value = 0;
    if (main == stack || main->substacks == nullptr)
        return;
    uint32_t number = 1;
    // The substacks form a ring, so the walk stops when the next one is the first again; the stack
    // was then not found and the answer stays 0. The third substack is reached after two steps and
    // gets 3.
    for (ZVStack *s = main->substacks; s != stack; s = ZVDLListNext(s), number++)
        if (ZVDLListNext(s) == main->substacks)
            return;
    r_value = number;
}

// ---- File name, label, style -----------------------------------------------------------------------

void GetFileName(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStringRef file = StackOf(target)->filename;
    // The retain gives the caller a reference of its own to release; an unset name reads as the
    // empty string and not as null.
    r_value = ZVValueRetain(file != nullptr ? file : ZVEmptyString);
}
void GetEffectiveFileName(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    // The effective name is that of the main stack, so a substack answers with the file it is
    // saved in.
    ZVStringRef file = ZVStackGetMainStack(StackOf(target))->filename;
    r_value = ZVValueRetain(file != nullptr ? file : ZVEmptyString);
}
void SetFileName(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVStack *stack = StackOf(target);
    // Substacks have no file of their own, so the change is refused before anything is touched.
    if (ZVStackGetMainStack(stack) != stack)
    {
        Throw(ctxt, kErrorNotMainStack);
        return;
    }
    ZVValueRelease(stack->filename);
    stack->filename = ZVValueRetain(value != nullptr ? value : ZVEmptyString);
}

void GetLabel(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStringRef label = StackOf(target)->label;
    r_value = ZVValueRetain(label != nullptr ? label : ZVEmptyString);
}
void StoreLabel(ZVStack *stack, ZVStringRef label)
{
    ZVValueRelease(stack->label);
    // The label's reference passes to the stack here. Callers hand over one they own: SetLabel
    // retains the value first, and SetUnicodeLabel gives the string it has just decoded.
    stack->label = label;
    if (label != nullptr && !ZVStringIsEmpty(label))
        stack->flags |= kZVStackFlagHasLabel;
    else
        stack->flags &= ~kZVStackFlagHasLabel;
    // The title is made again from the label, and set on the window, at the next update.
    ZVValueRelease(stack->title);
    stack->title = nullptr;
    ZVStackInvalidateTitle(stack);
}
void SetLabel(ZVExecContext &, void *target, ZVStringRef value)
{
    // The retain happens before StoreLabel releases the old label, so giving a stack the very
    // label it already has works too.
    StoreLabel(StackOf(target), ZVValueRetain(value != nullptr ? value : ZVEmptyString));
}
void GetUnicodeLabel(ZVExecContext &ctxt, void *target, ZVDataRef &r_value)
{
    ZVStringRef label = StackOf(target)->label;
    if (!ZVStringEncodeToData(label != nullptr ? label : ZVEmptyString, kZVStringEncodingUTF16, false, r_value))
        ctxt.status = kZVExecStatusError;
}
void SetUnicodeLabel(ZVExecContext &ctxt, void *target, ZVDataRef value)
{
    ZVStringRef label;
    if (!ZVStringDecodeData(value, kZVStringEncodingUTF16, false, label))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // No retain here, since the decoded string already belongs to this function and passes on to
    // StoreLabel.
    StoreLabel(StackOf(target), label);
}

// An open stack's window is made again, taking the decorations, the style and the mode anew.
void RebuildWindow(ZVStack *stack)
{
    // A closed stack, or one without a window, needs nothing here. Callers must store the new
    // flags, decorations or mode first, because the new window is made from them.
    if (stack->opened == 0 || stack->window == nullptr)
        return;
    ZVStackDestroyWindow(stack);
    ZVValueRelease(stack->title);
    stack->title = nullptr;
    // The window shows again just when it could be made; the title is marked for renewal in either
    // case, since it was dropped with the old window.
    if (ZVStackCreateWindow(stack))
        ZVStackOpenWindow(stack, false);
    ZVStackInvalidateTitle(stack);
}

// The style bits 1-4 are the window styles modeless to modal (3-6); none is toplevel.
void GetStyle(ZVExecContext &, void *target, int32_t &r_value)
{
    uint32_t style = StackOf(target)->flags & kZVStackFlagStyleMask;
    // Values above 4 read as toplevel, like 0. A stored 2 reads as 4.
    r_value = style >= 1 && style <= 4 ? int32_t(style) + 2 : 1;
}
void SetStyle(ZVExecContext &, void *target, int32_t value)
{
    ZVStack *stack = StackOf(target);
    uint32_t style = value == 3 ? 1 : value == 4 ? 2 : value == 5 || value == 6 ? 3 : 0;
    // Just the style bits are replaced; the other flags of the stack stay as they are.
    stack->flags = (stack->flags & ~uint32_t(kZVStackFlagStyleMask)) | style;
    if (stack->opened > 0)
    {
        // The same sum as in ZVStackDefaultOpenMode, so an open stack gets at once the mode that a
        // later open would choose. A value of 4 stores style 2 and gives mode 4. The mode must be
        // set before the window is made again.
        stack->mode = style != 0 ? int32_t(style) + 2 : kZVStackModeToplevel;
        RebuildWindow(stack);
    }
}

// An open toplevel stack that cannot be modified is toplevel locked.
void SetCantModify(ZVExecContext &ctxt, void *target, bool value)
{
    ZVStack *stack = StackOf(target);
    // Compared before the flag is written, since afterwards the old value is gone.
    bool changed = ((stack->flags & kZVStackFlagCantModify) != 0) != value;
    SetFlag<kZVStackFlagCantModify>(ctxt, target, value);
    // Stacks open as dialogs, palettes or menus keep their mode; the flag alone is stored for
    // them, and ZVStackOpenRect looks at it when they next open as toplevel.
    if (changed && stack->opened > 0 &&
        (stack->mode == kZVStackModeToplevel || stack->mode == kZVStackModeToplevelLocked))
    {
        stack->mode = value ? kZVStackModeToplevelLocked : kZVStackModeToplevel;
        ZVStackInvalidateTitle(stack);
    }
}

// ---- Decorations ------------------------------------------------------------------------------------

bool DecorationsSet(ZVStack *stack) { return (stack->flags & kZVStackFlagDecorations) != 0; }

void MakeDecorationsExplicit(ZVStack *stack)
{
    if (!DecorationsSet(stack))
    {
        // Changing one decoration must not lose the others, so a stack on the defaults first gets
        // the full set. Clearing the bit 4 then gives 31 - 4 = 27.
        stack->decorations = kExplicitDecorations;
        stack->flags |= kZVStackFlagDecorations;
    }
}

template <uint16_t Bit> void GetDecoration(ZVExecContext &, void *target, bool &r_value)
{
    ZVStack *stack = StackOf(target);
    // Without explicit decorations the answer is false, whatever the stored word still holds from
    // earlier.
    r_value = DecorationsSet(stack) && (stack->decorations & Bit) != 0;
}
template <uint16_t Bit> void SetDecoration(ZVExecContext &, void *target, bool value)
{
    ZVStack *stack = StackOf(target);
    MakeDecorationsExplicit(stack);
    stack->decorations = value ? uint16_t(stack->decorations | Bit) : uint16_t(stack->decorations & ~Bit);
    RebuildWindow(stack);
}
void SetDraggable(ZVExecContext &, void *target, bool)
{
    MakeDecorationsExplicit(StackOf(target));
    RebuildWindow(StackOf(target));
}
void GetShadow(ZVExecContext &, void *target, bool &r_value)
{
    ZVStack *stack = StackOf(target);
    // The shadow is there unless explicit decorations carry the no-shadow bit, so a stack on the
    // defaults reads true.
    r_value = !(DecorationsSet(stack) && (stack->decorations & kDecorationNoShadow) != 0);
}
// Goes through SetDecoration with the value turned round. Even switching the shadow on therefore
// makes the decorations explicit and rebuilds an open window.
void SetShadow(ZVExecContext &ctxt, void *target, bool value) { SetDecoration<kDecorationNoShadow>(ctxt, target, !value); }

// "Interface.Decoration": whether the decorations are set, and their word.
struct Decoration
{
    // 0 stands for the default decorations, and the word then has no effect when it is set.
    uint8_t set;
    // A sum of decoration bits, or a number marked with kDecorationNumber.
    uint16_t word;
};

struct DecorationWord
{
    const char *word;
    // Some words bring more than their own bit: menu is 3, its own 2 plus the 1 of title, so that
    // a window with a menu also has a title.
    uint16_t bits;
};
// In the order the names are written back.
const DecorationWord kDecorationWords[] = {
    {"title", 1},    {"menu", 3},     {"minimize", 5},      {"maximize", 9},    {"close", 17},
    {"metal", 64},   {"system", 256}, {"noshadow", 128},    {"forcetaskbar", 1024},
};

void DecorationParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    Decoration decoration = {0, 0};
    int32_t number;
    if (ZVStringIsEqualToCString(text, "default", kZVStringOptionCompareCaseless))
        ;
    else if (ZVStringToInteger(text, number))
        decoration = {1, uint16_t(uint32_t(number) | kDecorationNumber)};
    else
    {
        decoration.set = 1;
        uint32_t length = ZVStringGetLength(text), start = 0;
        // Running up to and including length means that a comma at the end leaves one more, empty
        // item. It matches no word, so "title," is refused as an unknown decoration.
        while (start <= length)
        {
            uint32_t end = start;
            while (end < length && ZVStringGetCharAtIndex(text, end) != ',')
                end++;
            ZVStringRef item;
            if (!ZVStringCopySubstring(text, start, end - start, item))
            {
                ctxt.status = kZVExecStatusError;
                return;
            }
            const DecorationWord *found = nullptr;
            for (const DecorationWord &entry : kDecorationWords)
                if (ZVStringIsEqualToCString(item, entry.word, kZVStringOptionCompareCaseless))
                    found = &entry;
            if (found == nullptr)
            {
                // The item is the hint of the error, so it is released after the throw. The
                // caller's buffer is not written on this path or on other failures.
                Throw(ctxt, kErrorUnknownDecoration, reinterpret_cast<ZVValueRef>(item));
                ZVValueRelease(item);
                return;
            }
            ZVValueRelease(item);
            // The bits are combined, so order and repetition do not matter: "menu,close" gives 3 |
            // 17 = 19, which is written back as "title,menu,close".
            decoration.word = uint16_t(decoration.word | found->bits);
            start = end + 1;
        }
    }
    *static_cast<Decoration *>(r_buffer) = decoration;
}

// The names of the single bits each word adds, in word order.
const uint16_t kDecorationBits[] = {1, 2, 4, 8, 16, 64, 256, 128, 1024};

void DecorationFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    const Decoration &decoration = *static_cast<Decoration *>(buffer);
    std::string text;
    if (decoration.set == 0)
        text = "default";
    else if ((decoration.word & kDecorationNumber) != 0)
        text = std::to_string(decoration.word & 0x7FFF);
    else
        for (size_t i = 0; i < sizeof kDecorationBits / sizeof kDecorationBits[0]; i++)
            if ((decoration.word & kDecorationBits[i]) != 0)
            {
                if (!text.empty())
                    text += ',';
                text += kDecorationWords[i].word;
            }
    Text(text, r_text);
}

// The record holds no references, so there is nothing to give back.
void DecorationFree(ZVExecContext &, void *) {}

void GetDecorations(ZVExecContext &, void *target, void *r_value)
{
    ZVStack *stack = StackOf(target);
    *static_cast<Decoration *>(r_value) = {uint8_t(DecorationsSet(stack) ? 1 : 0), stack->decorations};
}
void SetDecorations(ZVExecContext &, void *target, void *value)
{
    ZVStack *stack = StackOf(target);
    const Decoration &decoration = *static_cast<Decoration *>(value);
    uint32_t old_flags = stack->flags;
    uint16_t old_word = stack->decorations;
    stack->flags = decoration.set != 0 ? stack->flags | kZVStackFlagDecorations
                                       : stack->flags & ~uint32_t(kZVStackFlagDecorations);
    // Going back to the defaults clears the flag but keeps the old word, which has no effect
    // without the flag.
    stack->decorations = decoration.set != 0 ? decoration.word : stack->decorations;
    // Setting what is already there must not make the window flicker by being rebuilt, so the
    // function ends when neither the flag nor the word changed.
    if (stack->flags == old_flags && stack->decorations == old_word)
        return;
    if (stack->opened > 0)
        RebuildWindow(stack);
    else if (stack->window != nullptr)
    {
        // A closed stack makes its window anew at the next open.
        ZVStackDestroyWindow(stack);
        ZVValueRelease(stack->title);
        stack->title = nullptr;
    }
}

// A change of resizability makes an open window again.
void SetResizable(ZVExecContext &ctxt, void *target, bool value)
{
    ZVStack *stack = StackOf(target);
    bool changed = ((stack->flags & kZVStackFlagResizable) != 0) != value;
    SetFlag<kZVStackFlagResizable>(ctxt, target, value);
    // RebuildWindow leaves closed stacks alone, so for those the flag waits for the next open.
    if (changed)
        RebuildWindow(stack);
}

// ---- Link colours and the window shape ------------------------------------------------------------

// The stack's own link colours (the colour, its hilite and its visited form) and underline setting,
// or the engine's defaults where it has none.
ZVColor *LinkColorSlot(ZVStackLinkColors *links, uint32_t slot)
{
    // Slot 0 is the colour, 1 the hilite and any other the visited form. The three slot functions
    // must number them alike, because the loops below use one index with all of them.
    return slot == 0 ? &links->color : slot == 1 ? &links->hilitecolor : &links->visitedcolor;
}
ZVStringRef &LinkNameSlot(ZVStackLinkColors *links, uint32_t slot)
{
    return slot == 0 ? links->colorname : slot == 1 ? links->hilitecolorname : links->visitedcolorname;
}
ZVEngineColor &DefaultLinkColor(uint32_t slot)
{
    return slot == 0 ? ZVLinkColor : slot == 1 ? ZVLinkHiliteColor : ZVLinkVisitedColor;
}
ZVColor ColorOf(const ZVEngineColor &color) { return ZVStackColorOf(color); }

// A new record starts from the engine's default link colours and names.
bool EnsureLinkColors(ZVStack *stack)
{
    if (stack->linkatts != nullptr)
        return true;
    // The record is made at the first change, so a null linkatts means that the stack follows the
    // engine's colours.
    if (!ZVMemoryNew(stack->linkatts))
        return false;
    for (uint32_t slot = 0; slot < 3; slot++)
    {
        *LinkColorSlot(stack->linkatts, slot) = ColorOf(DefaultLinkColor(slot));
        ZVStringRef name = DefaultLinkColor(slot).name;
        // The copied name takes a reference of its own, which FreeLinkColors gives back.
        LinkNameSlot(stack->linkatts, slot) = name != nullptr ? ZVValueRetain(name) : nullptr;
    }
    stack->linkatts->underline = ZVUnderlineLinks ? 1 : 0;
    // The flag is set where the record is made and cleared where it is freed, so the two agree.
    stack->flags |= kZVStackFlagHasLinkColors;
    return true;
}

// An empty value frees the whole record: every link setting reverts to the defaults.
void FreeLinkColors(ZVStack *stack)
{
    if (stack->linkatts == nullptr)
        return;
    for (uint32_t slot = 0; slot < 3; slot++)
        ZVValueRelease(LinkNameSlot(stack->linkatts, slot));
    ZVMemoryDelete(stack->linkatts);
    stack->linkatts = nullptr;
    stack->flags &= ~uint32_t(kZVStackFlagHasLinkColors);
}

template <uint32_t Slot, bool Effective> void GetLinkColor(ZVExecContext &, void *target, void *r_buffer)
{
    ZVNamedColor &result = *static_cast<ZVNamedColor *>(r_buffer);
    ZVStackLinkColors *links = StackOf(target)->linkatts;
    // The stack's own record wins for both forms. Without one, the effective form answers with the
    // engine's colour, and the plain form with an empty name.
    if (links != nullptr)
    {
        result.color = *LinkColorSlot(links, Slot);
        ZVStringRef name = LinkNameSlot(links, Slot);
        result.name = name != nullptr ? ZVValueRetain(name) : nullptr;
    }
    else if (Effective)
    {
        result.color = ColorOf(DefaultLinkColor(Slot));
        ZVStringRef name = DefaultLinkColor(Slot).name;
        result.name = name != nullptr ? ZVValueRetain(name) : nullptr;
    }
    else
        result.name = ZVValueRetain(ZVEmptyString);
}
template <uint32_t Slot> void SetLinkColor(ZVExecContext &ctxt, void *target, void *value)
{
    ZVStack *stack = StackOf(target);
    const ZVNamedColor &color = *static_cast<ZVNamedColor *>(value);
    // Just an empty name clears. A null name means a colour without a name, which is stored like
    // any other.
    if (color.name != nullptr && ZVStringIsEmpty(color.name))
    {
        FreeLinkColors(stack);
        ZVStackDirtyAll(stack);
        return;
    }
    if (!EnsureLinkColors(stack))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    *LinkColorSlot(stack->linkatts, Slot) = color.color;
    // The reference reaches into the record, so assigning through it replaces the stored name. In
    // a new record the name released here is the one copied from the engine's defaults.
    ZVStringRef &name = LinkNameSlot(stack->linkatts, Slot);
    ZVValueRelease(name);
    name = color.name != nullptr ? ZVValueRetain(color.name) : nullptr;
    ZVStackDirtyAll(stack);
}

void GetUnderlineLinks(ZVExecContext &, void *target, void **x_value)
{
    ZVStackLinkColors *links = StackOf(target)->linkatts;
    // No value is reported by setting the caller's pointer to null; otherwise the answer is
    // written into the bool it points to.
    if (links == nullptr)
        *x_value = nullptr;
    else
        *static_cast<bool *>(*x_value) = links->underline != 0;
}
void GetEffectiveUnderlineLinks(ZVExecContext &, void *target, bool &r_value)
{
    ZVStackLinkColors *links = StackOf(target)->linkatts;
    r_value = links != nullptr ? links->underline != 0 : ZVUnderlineLinks;
}
void SetUnderlineLinks(ZVExecContext &ctxt, void *target, void *value)
{
    ZVStack *stack = StackOf(target);
    // Null clears the setting by freeing the shared record, so the stack's own link colours go
    // with it.
    if (value == nullptr)
    {
        FreeLinkColors(stack);
        ZVStackDirtyAll(stack);
        return;
    }
    // When this makes the record, it also copies the engine's three colours. From then on the
    // stack keeps them, even if the engine's defaults change later.
    if (!EnsureLinkColors(stack))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    stack->linkatts->underline = *static_cast<bool *>(value) ? 1 : 0;
    ZVStackDirtyAll(stack);
}

// The 1-based number of the screen that holds the stack's rectangle (the first without screens).
void GetScreen(ZVExecContext &, void *target, int32_t &r_value)
{
    const ZVDisplayInfo *screen = ZVDisplayFindScreenForRect(StackOf(target)->rect);
    // The display counts screens from 0 and scripts from 1, so index 1 reads as 2.
    r_value = screen != nullptr ? int32_t(screen->index) + 1 : 1;
}

// A window shape makes the decorations the shape (keeping no-shadow); none clears them.
constexpr uint16_t kDecorationWindowShape = 0x20;
void GetWindowShape(ZVExecContext &, void *target, uint32_t &r_value) { r_value = StackOf(target)->windowshapeid; }
void SetWindowShape(ZVExecContext &, void *target, uint32_t value)
{
    ZVStack *stack = StackOf(target);
    stack->windowshapeid = value;
    if (value != 0)
    {
        // The bit is taken over just from explicit decorations; a word left from before the
        // defaults came back must not count. With the no-shadow bit the new word is 0x20 | 0x80 =
        // 0xA0.
        uint16_t no_shadow = DecorationsSet(stack) ? uint16_t(stack->decorations & kDecorationNoShadow) : 0;
        stack->decorations = uint16_t(kDecorationWindowShape | no_shadow);
        stack->flags |= kZVStackFlagDecorations;
    }
    else
    {
        stack->decorations = uint16_t(stack->decorations & ~kDecorationWindowShape);
        // Removing the shape brings back the default decorations, not the ones the stack had
        // before the shape was set.
        stack->flags &= ~uint32_t(kZVStackFlagDecorations);
    }
    RebuildWindow(stack);
    ZVStackDirtyAll(stack);
}

// ---- Sizes and the icon ---------------------------------------------------------------------------------

void GetMinWidth(ZVExecContext &, void *target, uint32_t &r_value) { r_value = StackOf(target)->minwidth; }
void GetMaxWidth(ZVExecContext &, void *target, uint32_t &r_value) { r_value = StackOf(target)->maxwidth; }
void GetMinHeight(ZVExecContext &, void *target, uint32_t &r_value) { r_value = StackOf(target)->minheight; }
void GetMaxHeight(ZVExecContext &, void *target, uint32_t &r_value) { r_value = StackOf(target)->maxheight; }
void ApplySizeLimits(ZVStack *stack)
{
    // A closed stack stores its limits and nothing more; ZVStackOpenRect applies them when it
    // opens.
    if (stack->opened > 0 && stack->window != nullptr)
        ZVStackApplySizeLimits(stack);
}

// A minimum above the maximum raises the maximum, and a maximum below the minimum lowers the
// minimum.
void SetMinWidth(ZVExecContext &, void *target, uint32_t value)
{
    ZVStack *stack = StackOf(target);
    // The limits are kept in 16 bits, so values have to stay within 65535. The comparison comes
    // after the store and works on what was kept.
    stack->minwidth = uint16_t(value);
    // With limits of 100 and 400, a new minimum of 500 raises the maximum to 500. The newest
    // setting wins, and the minimum stays at or below the maximum.
    if (stack->maxwidth < stack->minwidth)
        stack->maxwidth = stack->minwidth;
    ApplySizeLimits(stack);
}
void SetMaxWidth(ZVExecContext &, void *target, uint32_t value)
{
    ZVStack *stack = StackOf(target);
    stack->maxwidth = uint16_t(value);
    // The other way round: with limits of 100 and 400, a new maximum of 50 lowers the minimum to
    // 50.
    if (stack->minwidth > stack->maxwidth)
        stack->minwidth = stack->maxwidth;
    ApplySizeLimits(stack);
}
void SetMinHeight(ZVExecContext &, void *target, uint32_t value)
{
    ZVStack *stack = StackOf(target);
    stack->minheight = uint16_t(value);
    // Same rule as for the widths. For stacks marked as menus both height limits are written over
    // when they open in a menu mode.
    if (stack->maxheight < stack->minheight)
        stack->maxheight = stack->minheight;
    ApplySizeLimits(stack);
}
void SetMaxHeight(ZVExecContext &, void *target, uint32_t value)
{
    ZVStack *stack = StackOf(target);
    stack->maxheight = uint16_t(value);
    if (stack->minheight > stack->maxheight)
        stack->minheight = stack->maxheight;
    ApplySizeLimits(stack);
}

void GetIcon(ZVExecContext &, void *target, uint32_t &r_value) { r_value = StackOf(target)->iconid; }
// The icon is kept whether or not the stack is open, so that the next save writes it.
void SetIcon(ZVExecContext &, void *target, uint32_t value) { StackOf(target)->iconid = value; }

// ---- Main stack and substacks ----------------------------------------------------------------------

void GetMainStack(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    // A main stack is its own main stack, so it answers with its own name.
    ZVNameRef name = ZVStackGetMainStack(StackOf(target))->name;
    r_value = ZVValueRetain(name != nullptr ? ZVNameGetString(name) : ZVEmptyString);
}

// The owner a stack gets as a main stack: the dispatcher's first stack (the home stack), or the
// dispatcher itself for the first one.
ZVObject *MainStackOwner(ZVStack *stack)
{
    ZVStack *first = ZVDispatchGetStacks();
    // The dispatcher's first stack must not become its own owner, hence the second test.
    if (first != nullptr && first != stack)
        return first;
    return ZVDispatcher;
}

void SetMainStack(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVStack *stack = StackOf(target);
    ZVNameRef name;
    if (!ZVNameCreate(value != nullptr ? value : ZVEmptyString, name))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // The stack's own name is tested first: naming itself is how a substack becomes a main stack,
    // and as a substack it need not be among the dispatcher's stacks.
    ZVStack *found = ZVNameIsEqualToCaseless(stack->name, name) ? stack : ZVDispatchFindStackByName(name);
    ZVValueRelease(name);
    if (found == nullptr)
    {
        Throw(ctxt, kErrorMainStackNotFound, reinterpret_cast<ZVValueRef>(value));
        return;
    }
    // The target has to be a main stack, since substacks do not hold substacks of their own. The
    // stack itself is exempt, because it may be a substack until now.
    if (found != stack && ZVStackGetMainStack(found) != found)
    {
        Throw(ctxt, kErrorNotMainStack, reinterpret_cast<ZVValueRef>(value));
        return;
    }
    // A stack with substacks cannot go under another one, which would nest them two deep. The home
    // stack and a stack without an owner cannot move at all.
    if (stack->owner == nullptr || stack == ZVHomeStack || (stack->substacks != nullptr && found != stack))
    {
        Throw(ctxt, kErrorMainStackNotAllowed, reinterpret_cast<ZVValueRef>(value));
        return;
    }
    ZVStack *old_main = ZVStackGetMainStack(stack);
    // Nothing to move, so the stack is not relinked and no message is sent.
    if (old_main == found)
        return;
    // The names are copied as text before the links change, ready for the message at the end.
    std::string old_name = NameText(old_main->name), new_name = NameText(found->name);
    // The stack has to leave its old ring before it joins the new one, because the same links
    // serve both. Main stacks sit in the dispatcher's list and substacks in their main stack's.
    if (old_main == stack)
        ZVStackLeaveDispatcher(stack);
    else
        ZVStackRemoveSubstack(old_main, stack);
    if (found == stack)
    {
        // Set by hand on this path, before the stack joins the dispatcher's list.
        stack->owner = MainStackOwner(stack);
        ZVStackJoinDispatcher(stack);
    }
    else
        ZVStackAppendSubstack(found, stack);
    ZVStringRef old_text, new_text;
    Text(old_name, old_text);
    Text(new_name, new_text);
    // Sent after the move, so a handler sees the new arrangement; the parameters are the old main
    // stack's name and then the new one's.
    ZVObjectMessageWithTwoValues(stack, ZVNameLookupCString("mainStackChanged"),
                                 reinterpret_cast<ZVValueRef>(old_text), reinterpret_cast<ZVValueRef>(new_text));
    ZVValueRelease(old_text);
    ZVValueRelease(new_text);
}

void GetSubstacks(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStack *stack = StackOf(target);
    std::string text;
    ZVStack *head = stack->substacks;
    if (head != nullptr)
    {
        ZVStack *s = head;
        do
        {
            // The return goes before every name but the first, so the list has none at its end.
            if (s != head)
                text += '\n';
            text += NameText(s->name);
            s = ZVDLListNext(s);
        } while (s != head);
    }
    Text(text, r_value);
}

// Each line names a substack to keep, or a stack of the dispatcher to copy in; the substacks not
// named go. A name that finds nothing stops the change with nothing changed.
void SetSubstacks(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVStack *stack = StackOf(target);
    if (ZVStackGetMainStack(stack) != stack)
    {
        Throw(ctxt, kErrorNotMainStack);
        return;
    }
    // The lines are first resolved into these lists and the stack is left alone until all are
    // known, which is what lets an error leave it unchanged. Entry i of copy belongs to entry i of
    // kept.
    std::vector<ZVStack *> kept, copied_from;
    std::vector<bool> copy;
    uint32_t length = value != nullptr ? ZVStringGetLength(value) : 0, start = 0;
    while (start < length)
    {
        uint32_t end = start;
        while (end < length && ZVStringGetCharAtIndex(value, end) != '\n')
            end++;
        ZVStringRef line;
        ZVNameRef name;
        if (!ZVStringCopySubstring(value, start, end - start, line) || !ZVNameCreateAndRelease(line, name))
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        start = end + 1;
        // Empty lines are skipped, so "A", an empty line and "B" name two stacks.
        if (ZVNameIsEmpty(name))
        {
            ZVValueRelease(name);
            continue;
        }
        // The stack's own substacks are looked up first, so one of them is kept and not copied
        // when another open stack has the same name.
        ZVStack *found = stack->substacks != nullptr ? ZVStackGetSubstackByName(stack, name) : nullptr;
        bool from_elsewhere = found == nullptr;
        if (found == nullptr)
            found = ZVDispatchFindStackByName(name);
        // A stack cannot be its own substack, so naming itself is treated like a name that finds
        // nothing.
        if (found == nullptr || found == stack)
        {
            Throw(ctxt, kErrorSubstackNotFound, reinterpret_cast<ZVValueRef>(ZVNameGetString(name)));
            ZVValueRelease(name);
            return;
        }
        ZVValueRelease(name);
        kept.push_back(found);
        copy.push_back(from_elsewhere);
    }
    // The substacks not named are deleted; the named ones join again in line order.
    std::vector<ZVStack *> old;
    // Each pass takes off the present head, so the loop ends when the ring is empty. The removed
    // stacks are remembered to decide later which of them go.
    for (ZVStack *s = stack->substacks; s != nullptr; s = stack->substacks)
    {
        ZVStackRemoveSubstack(stack, s);
        old.push_back(s);
    }
    for (size_t i = 0; i < kept.size(); i++)
    {
        ZVStack *substack = kept[i];
        if (copy[i])
        {
            // The stack found elsewhere stays where it is; a copy of it joins this one.
            substack = new ZVStack(*kept[i]);
            // The copy keeps the name it was listed by, so that the list reads back the same.
            ZVObjectSetName(substack, kept[i]->name);
            ZVStackAppendSubstack(stack, substack);
            ZVStringRef main_name;
            Text(NameText(stack->name), main_name);
            // The copy is already under this stack when the message goes out, and both parameters
            // carry this stack's name.
            ZVObjectMessageWithTwoValues(substack, ZVNameLookupCString("mainStackChanged"),
                                         reinterpret_cast<ZVValueRef>(main_name),
                                         reinterpret_cast<ZVValueRef>(main_name));
            ZVValueRelease(main_name);
        }
        else
            ZVStackAppendSubstack(stack, substack);
    }
    for (ZVStack *s : old)
    {
        bool named = false;
        // Entries marked as copies are passed over, because their pointers are stacks from
        // elsewhere and not former substacks.
        for (size_t i = 0; i < kept.size(); i++)
            named = named || (!copy[i] && kept[i] == s);
        // Scheduled and not deleted at once, since a script of that very substack may be the one
        // running.
        if (!named)
            ZVObjectScheduleDelete(s);
    }
}

// ---- Lists of cards and groups --------------------------------------------------------------------

// The cards by id, or by short name (an unnamed card by its abbreviated id).
template <bool Ids> void GetCards(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVStack *stack = StackOf(target);
    std::string text;
    ZVCard *head = stack->cards;
    if (head != nullptr)
    {
        ZVCard *card = head;
        do
        {
            if (card != head)
                text += "\n";
            // Ids are written as plain numbers and cannot fail; building a name can, and then the
            // whole list is given up with an error.
            if (Ids)
                text += std::to_string(card->id);
            else
            {
                ZVStringRef name = nullptr;
                if (!ZVObjectBuildNameOfKind(card, kZVObjectNameKindShortName, name))
                {
                    ctxt.status = kZVExecStatusError;
                    return;
                }
                text += ZVStackTextOf(name);
                ZVValueRelease(name);
            }
            card = ZVDLListNext(card);
        } while (card != head);
    }
    Text(text, r_value);
}

// The groups of the control ring (the saved one while a background is edited): those that
// behave as backgrounds, or those that are shared, by name or id.
template <bool Shared, bool Ids> void GetGroups(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStack *stack = StackOf(target);
    ZVObject *head = stack->editing != nullptr ? stack->savecontrols : stack->controls;
    std::string text;
    bool first = true;
    if (head != nullptr)
    {
        ZVObject *object = head;
        do
        {
            // The two flags have opposite senses: a group counts as shared when its flag is set,
            // but as a background when the no-background flag is clear.
            uint32_t mask = Shared ? kZVGroupFlagShared : kZVGroupFlagNoBackground;
            bool wanted = object->gettype() == kZVObjectTypeGroup &&
                          (Shared ? (object->flags & mask) != 0 : (object->flags & mask) == 0);
            if (wanted)
            {
                // The first group written is tracked by a flag and not by its place, because the
                // head of the ring may be a control that is not listed.
                text += first ? "" : "\n";
                text += Ids ? std::to_string(object->id) : NameText(object->name);
                first = false;
            }
            object = ZVDLListNext(object);
        } while (object != head);
    }
    Text(text, r_value);
}

void GetEditBackground(ZVExecContext &, void *target, bool &r_value) { r_value = StackOf(target)->editing != nullptr; }

// An open stack edits the first background of its current card, else its first background.
void SetEditBackground(ZVExecContext &, void *target, bool value)
{
    ZVStack *stack = StackOf(target);
    if (stack->opened == 0)
        return;
    if (!value)
    {
        ZVStackStopEditingBackground(stack);
        return;
    }
    // The card's first background is preferred, so that the one being edited is one the user sees.
    ZVObject *group = stack->curcard != nullptr
                          ? ZVCardFindObjectByNumber(stack->curcard, kZVObjectTypeGroup, 1, kZVObjectTypeBackground)
                          : nullptr;
    ZVObject *head = stack->editing != nullptr ? stack->savecontrols : stack->controls;
    // The loop body is skipped when the card gave a group. Otherwise it goes round the ring once,
    // and while a background is already being edited it uses the saved controls.
    for (ZVObject *object = head; group == nullptr && object != nullptr;)
    {
        if (object->gettype() == kZVObjectTypeGroup && (object->flags & kZVGroupFlagNoBackground) == 0)
            group = object;
        object = ZVDLListNext(object);
        if (object == head)
            break;
    }
    if (ZVGroup *background = ZVObjectAsGroup(group))
        ZVStackStartEditingBackground(stack, background);
    ZVStackInvalidateTitle(stack);
}

// ---- Externals, stack files, menu bar, current card ----------------------------------------------------

void GetExternals(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStringRef externals = StackOf(target)->externals;
    r_value = ZVValueRetain(externals != nullptr ? externals : ZVEmptyString);
}
void SetExternals(ZVExecContext &, void *target, ZVStringRef value)
{
    ZVStack *stack = StackOf(target);
    ZVValueRelease(stack->externals);
    stack->externals = ZVValueRetain(value != nullptr ? value : ZVEmptyString);
}

template <uint32_t Which> void GetExternalNames(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    // When the list cannot be had the answer is the empty string, not an error.
    if (!ZVStackListExternals(StackOf(target), Which, r_value))
        r_value = ZVValueRetain(ZVEmptyString);
}

void GetStackFiles(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVStack *stack = StackOf(target);
    ZVStringRef text;
    if (!ZVStringCreateMutable(0, text))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    bool ok = true;
    // Each entry is written as name, comma and file, the form that SetStackFiles reads, with a
    // return before all but the first.
    for (uint16_t i = 0; ok && i < stack->nstackfiles; i++)
        ok = ZVStringAppendFormat(text, i == 0 ? "%@,%@" : "\n%@,%@", stack->stackfiles[i].name,
                                  stack->stackfiles[i].file);
    // A successful copy uses up the mutable string. When it fails, or an append did, the string is
    // still held here and has to be released.
    if (!ok || !ZVStringCopyAndRelease(text, r_value))
    {
        ZVValueRelease(text);
        ctxt.status = kZVExecStatusError;
    }
}

// One entry a line: the name before the first comma, the file after it; lines without a comma are
// skipped.
void SetStackFiles(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVStack *stack = StackOf(target);
    // The new entries are collected first and the old table is freed after all of them are ready,
    // so an error leaves the stack's table as it was.
    std::vector<ZVStackFileEntry> entries;
    uint32_t length = value != nullptr ? ZVStringGetLength(value) : 0, start = 0;
    bool ok = true;
    while (ok && start < length)
    {
        uint32_t end = start, comma = UINT32_MAX;
        while (end < length && ZVStringGetCharAtIndex(value, end) != '\n')
        {
            // Just the first comma divides the line: "tools,lib/a,b.x" gives the name "tools" and
            // the file "lib/a,b.x".
            if (comma == UINT32_MAX && ZVStringGetCharAtIndex(value, end) == ',')
                comma = end;
            end++;
        }
        if (comma != UINT32_MAX)
        {
            // Both start as null, so that when a copy fails the release below does not read an
            // unset reference.
            ZVStackFileEntry entry = {nullptr, nullptr};
            ok = ZVStringCopySubstring(value, start, comma - start, entry.name) &&
                 ZVStringCopySubstring(value, comma + 1, end - comma - 1, entry.file);
            if (ok)
                entries.push_back(entry);
            else
            {
                ZVValueRelease(entry.name);
                ZVValueRelease(entry.file);
            }
        }
        start = end + 1;
    }
    ZVStackFileEntry *table = nullptr;
    // The limit comes from the 16-bit count. The copy moves the references from the vector into
    // the table, so they are not released on this path.
    if (ok && !entries.empty() && entries.size() < 65536 && ZVMemoryNewArray(uint32_t(entries.size()), table))
        memcpy(table, entries.data(), sizeof(ZVStackFileEntry) * entries.size());
    else if (!entries.empty() || !ok)
    {
        // Reached when a line, the limit or the allocation failed. The collected strings have no
        // other owner, so they are given back here.
        for (ZVStackFileEntry &entry : entries)
        {
            ZVValueRelease(entry.name);
            ZVValueRelease(entry.file);
        }
        ctxt.status = kZVExecStatusError;
        return;
    }
    for (uint16_t i = 0; i < stack->nstackfiles; i++)
    {
        ZVValueRelease(stack->stackfiles[i].name);
        ZVValueRelease(stack->stackfiles[i].file);
    }
    ZVMemoryDeleteArray(stack->stackfiles);
    stack->stackfiles = table;
    // An empty value takes this path as well: the table is null, the count 0, and the flag below
    // is cleared.
    stack->nstackfiles = uint16_t(entries.size());
    stack->flags = table != nullptr ? stack->flags | kZVStackFlagHasStackFiles
                                    : stack->flags & ~kZVStackFlagHasStackFiles;
}

void GetMenubar(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVNameRef menubar = StackOf(target)->menubar;
    r_value = ZVValueRetain(menubar != nullptr ? ZVNameGetString(menubar) : ZVEmptyString);
}
void SetMenubar(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVStack *stack = StackOf(target);
    ZVNameRef name;
    // The name is made before the old one is released, so a failure leaves the menu bar setting
    // unchanged.
    if (!ZVNameCreate(value != nullptr ? value : ZVEmptyString, name))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVValueRelease(stack->menubar);
    // The new name's reference passes to the stack. An empty name is stored too, but it clears the
    // flag.
    stack->menubar = name;
    stack->flags = !ZVNameIsEmpty(name) ? stack->flags | kZVStackFlagHasMenubar
                                        : stack->flags & ~kZVStackFlagHasMenubar;
}

void GetCurrentCard(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVCard *card = StackOf(target)->curcard;
    // An unavailable name reads as empty and raises no error, unlike in the list of cards.
    if (card == nullptr || !ZVObjectBuildNameOfKind(card, kZVObjectNameKindShortName, r_value))
        r_value = ZVValueRetain(ZVEmptyString);
}
// The card named (or numbered) becomes current; the move is not recorded among the recent cards.
void SetCurrentCard(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVStack *stack = StackOf(target);
    ZVCard *card = nullptr;
    int32_t number;
    // A number is tried before a name, so "3" means the third card even if some card is named "3".
    // Zero and negative numbers find nothing.
    if (value != nullptr && ZVStringToInteger(value, number))
        card = number > 0 ? ZVStackGetCardByNumber(stack, uint32_t(number)) : nullptr;
    else
    {
        ZVNameRef name;
        if (ZVNameCreate(value != nullptr ? value : ZVEmptyString, name))
        {
            card = ZVStackGetCardByName(stack, name);
            ZVValueRelease(name);
        }
    }
    // A card that is not found leaves the current card in place, without an error.
    if (card != nullptr)
        ZVStackGoCard(stack, card, false);
}


// ---- The compositor ----------------------------------------------------------------------------------

void GetAcceleratedRendering(ZVExecContext &, void *target, bool &r_value)
{
    r_value = ZVStackGetAcceleratedRendering(StackOf(target));
}
void SetAcceleratedRendering(ZVExecContext &, void *target, bool value)
{
    ZVStackSetAcceleratedRendering(StackOf(target), value);
}
void GetCompositorType(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = int32_t(ZVStackGetCompositorType(StackOf(target)));
}
void SetCompositorType(ZVExecContext &ctxt, void *target, int32_t value)
{
    // The stack decides whether it can take the type; a refusal becomes a script error.
    if (!ZVStackSetCompositorType(StackOf(target), uint32_t(value)))
        Throw(ctxt, 746);
}
// Tile size and cache limit read empty without a cache; setting them needs a number.
void GetCompositorTileSize(ZVExecContext &, void *target, uint32_t *&x_value)
{
    // The getter fills the caller's number in place, and making the pointer null tells the caller
    // that there is no value.
    if (!ZVStackGetCompositorTileSize(StackOf(target), *x_value))
        x_value = nullptr;
}
void SetCompositorTileSize(ZVExecContext &ctxt, void *target, uint32_t *value)
{
    // The null test has to come first, since the check of the size reads the value.
    if (value == nullptr)
        Throw(ctxt, 354);
    else if (!ZVStackCompositorTileSizeIsValid(*value))
        Throw(ctxt, 744);
    else
        ZVStackSetCompositorTileSize(StackOf(target), *value);
}
void GetCompositorCacheLimit(ZVExecContext &, void *target, uint32_t *&x_value)
{
    if (!ZVStackGetCompositorCacheLimit(StackOf(target), *x_value))
        x_value = nullptr;
}
void SetCompositorCacheLimit(ZVExecContext &ctxt, void *target, uint32_t *value)
{
    // Any number is passed on here; unlike the tile size, the limit is not checked first.
    if (value == nullptr)
        Throw(ctxt, 354);
    else
        ZVStackSetCompositorCacheLimit(StackOf(target), *value);
}
} // namespace

ZVColor ZVStackColorOf(const ZVEngineColor &color)
{
    // The packed pixel takes the high byte of each 16-bit part: red 0xFFFF, green 0x8000 and blue
    // 0 give 0xFF8000. The full parts are kept beside it.
    return ZVColor{(uint32_t(color.red >> 8) << 16) | (uint32_t(color.green >> 8) << 8) | (color.blue >> 8),
                   color.red, color.green, color.blue, kZVColorFlagsAll};
}

void ZVStackAppendLine(std::string &x_text, const std::string &line)
{
    if (!x_text.empty())
        x_text += '\n';
    x_text += line;
}

std::string ZVStackTextOf(ZVStringRef string)
{
    std::string text;
    char *native = nullptr;
    // The converted characters are allocated for this call and are freed after the copy. A null
    // string or a failed conversion leaves the text empty.
    if (string != nullptr && ZVStringConvertToCString(string, native))
    {
        text = native;
        ZVMemoryDeallocate(native);
    }
    return text;
}

void ZVStackTextToString(const std::string &text, ZVStringRef &r_value)
{
    // The result is set on both paths, so callers can release it without a test.
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(text.data()), uint32_t(text.size()), r_value))
        r_value = ZVValueRetain(ZVEmptyString);
}

const ZVExecCustomTypeInfo ZVDecorationTypeInfo = {"Interface.Decoration", sizeof(Decoration), DecorationParse,
                                                   DecorationFormat, DecorationFree};
const ZVExecEnumTypeElementInfo kFullscreenModeWords[] = {{"", 1, 0},         {"exactfit", 2, 0}, {"letterbox", 3, 0},
                                                           {"noborder", 4, 0}, {"noscale", 5, 0},  {"showAll", 6, 0}};
// The number is the count of rows in the word table and has to change with it.
const ZVExecEnumTypeInfo ZVStackFullscreenModeTypeInfo = {"Interface.StackFullscreenMode", 6, kFullscreenModeWords};
const ZVExecEnumTypeElementInfo kCharsetWords[] = {{"ISO", 0, 0}, {"MacOS", 1, 0}};
const ZVExecEnumTypeInfo ZVCharsetTypeInfo = {"Interface.Charset", 2, kCharsetWords};
const ZVExecEnumTypeElementInfo kCompositorTypeWords[] = {{"", 0, 0},           {"none", 0, 0},
                                                          {"Software", 1, 0},   {"CoreGraphics", 2, 0},
                                                          {"opengl", 3, 0},     {"Static OpenGL", 4, 0},
                                                          {"Dynamic OpenGL", 5, 0}};
// Seven rows for six values, because the empty word and "none" both stand for 0.
const ZVExecEnumTypeInfo ZVCompositorTypeTypeInfo = {"Interface.CompositorType", 7, kCompositorTypeWords};

#include "objects/stack_property_rows.inc"

const ZVPropertyInfo *ZVStackGetPropertyTable(uint32_t &r_count)
{
    // The rows are constant and shared by all stacks; the accessors get at the single stack
    // through their target.
    r_count = ZVStackPropertyRowCount;
    return ZVStackPropertyRows;
}
