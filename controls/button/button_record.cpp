// The button's record in stack files and object pickles: tag 8, the common control record with
// the button's flags, then the icons, label, label width, margins, menu name, text, family and
// menu mouse button, menu mode, menu history and lines, accelerator, mnemonic, the custom
// properties and one record tagged 9 per card hilite. The family has four bits in the record, so
// setting a larger one is refused. Old formats keep their icons, sizes and menu styles as they
// were read then.
#include "controls/button/button.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/property_sets.h"
#include "objects/stack_file_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"
#include "text/card_data.h"

namespace
{
// Turns a button into its stack file record and back. save and load go through the fields in one
// shared order, and the flags inside the common control record tell load which optional fields
// follow, so save settles several of those flags before it writes anything. The hover icon and the
// icon gravity have no place in that record; saveextended and loadextended carry them in the
// extended block. ReadString and WriteString pick the text encoding for both directions. The card
// hilites come last, and load reads them until it meets a byte that is not their tag.
enum : uint8_t
{
    kTagButton = 8,
    kTagHilite = 9,
};
constexpr int16_t kDefaultMargin = 4;

// Replaces r_string with the next string of the record. From version 7000 the format has one
// encoding; before that the button's Unicode font attribute chooses it, so fontattrflags must
// already hold the file's value when this is called.
ZVIOStatus ReadString(ZVButton *button, ZVStringRef &r_string, ZVStreamHandle *stream, uint32_t version)
{
    ZVStringRef read = nullptr;
    ZVIOStatus status;
    if (version >= kZVStackFileVersion7000)
        status = ZVIOReadStringRefNew(read, stream, true);
    else if ((button->fontattrflags & kZVObjectFontAttrUnicode) != 0)
        status = ZVIOReadUTF8CString(read, stream, 2);
    else
        status = ZVIOReadStringRef(read, stream, false, 2);
    if (status != kZVIOStatusNormal)
        return status;
    // The old string is released after the read has succeeded, so a failed read leaves r_string as
    // it was. An empty string is stored as null, and its reference is released here because nobody
    // else holds on to it.
    ZVValueRelease(r_string);
    r_string = ZVStringIsEmpty(read) ? nullptr : read;
    if (r_string == nullptr)
        ZVValueRelease(read);
    return kZVIOStatusNormal;
}
// The counterpart of ReadString, choosing by the version being written, ZVStackFileVersion. Null
// is written as the empty string, which the accelerator text relies on: it has no flag to say that
// it is absent.
ZVIOStatus WriteString(ZVButton *button, ZVStringRef string, ZVStreamHandle *stream)
{
    ZVStringRef text = string != nullptr ? string : ZVEmptyString;
    if (ZVStackFileVersion >= kZVStackFileVersion7000)
        return ZVIOWriteStringRefNew(text, stream, true);
    if ((button->fontattrflags & kZVObjectFontAttrUnicode) != 0)
        return ZVIOWriteUTF8CString(text, stream, 2);
    return ZVIOWriteStringRef(text, stream, false, 2);
}

// One differing margin is enough to store four: 4, 4, 4 and 5 give false, and save then writes the
// whole set.
bool MarginsAreDefault(ZVButton *button)
{
    return button->leftmargin == kDefaultMargin && button->rightmargin == kDefaultMargin &&
           button->topmargin == kDefaultMargin && button->bottommargin == kDefaultMargin;
}

bool HasHoverIcon(ZVButton *button) { return button->icons != nullptr && button->icons->ids[kZVButtonIconHover] != 0; }

// Returns the button's icon record, creating a zeroed one on first need. The result is null when
// the allocation fails, so callers test it before use.
ZVButtonIcons *EnsureIcons(ZVButton *button)
{
    if (button->icons == nullptr && ZVMemoryNew(button->icons))
        *button->icons = {};
    return button->icons;
}

ZVObject *NewButton() { return new ZVButton(); }
ZVObject *CopyButton(ZVObject *source)
{
    ZVButton *button = ZVObjectAsButton(source);
    return button != nullptr ? new ZVButton(*button) : nullptr;
}
} // namespace

// Each write happens only while status is still normal, so the first failure skips the rest and is
// returned. A part_id of 0 saves the hilites of every card; another value saves at most one hilite
// record.
uint32_t ZVButton::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    // Comes before the label flag is worked out, so that the flag and the written label agree with
    // what this call leaves in label.
    ZVButtonSyncLabelFromCombo(this);
    if (!MarginsAreDefault(this))
        flags &= ~uint32_t(kZVButtonFlagDefaultMargins);
    else
        flags |= kZVButtonFlagDefaultMargins;
    bool any_icon = false;
    if (icons != nullptr)
        for (uint32_t i = 0; i < 5; i++)
            any_icon = any_icon || icons->ids[i] != 0;
    // The flag follows the presence of the icon record, not the ids in it: a record of zeros is
    // still written, as five ids of four bytes. This flag and the next two must be right before
    // ZVControlSave, since load decides from them what to read.
    flags = icons != nullptr ? flags | kZVButtonFlagHasIcons : flags & ~uint32_t(kZVButtonFlagHasIcons);
    (void)any_icon;
    flags = label != nullptr ? flags | kZVButtonFlagHasLabel : flags & ~uint32_t(kZVButtonFlagHasLabel);
    flags = text != nullptr ? flags | kZVButtonFlagHasText : flags & ~uint32_t(kZVButtonFlagHasText);
    ZVIOStatus status = ZVIOWriteUInt8(kTagButton, stream);
    // A nonzero icon gravity or hover icon forces the extended block, because the plain record
    // would lose them.
    if (status == kZVIOStatusNormal)
        status = ZVControlSave(this, stream, part_id, force_extended || icongravity != 0 || HasHoverIcon(this));
    if (status == kZVIOStatusNormal && (flags & kZVButtonFlagHasIcons) != 0)
        for (uint32_t i = 0; i < 5 && status == kZVIOStatusNormal; i++)
            status = ZVIOWriteUInt32(icons->ids[i], stream);
    if (status == kZVIOStatusNormal && (flags & kZVButtonFlagHasLabel) != 0)
        status = WriteString(this, label, stream);
    if (status == kZVIOStatusNormal && (flags & kZVButtonFlagHasLabelWidth) != 0)
        status = ZVIOWriteUInt16(labelwidth, stream);
    if (status == kZVIOStatusNormal && (flags & kZVButtonFlagDefaultMargins) == 0)
    {
        // Left, right, top, bottom is the order load expects.
        const int16_t margins[4] = {leftmargin, rightmargin, topmargin, bottommargin};
        for (int16_t margin : margins)
            if (status == kZVIOStatusNormal)
                status = ZVIOWriteInt16(margin, stream);
    }
    // The name is written even when there is none, as the empty name, because load reads it
    // without testing a flag.
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteNameRefNew(menuname != nullptr ? menuname : ZVEmptyName, stream,
                                     ZVStackFileVersion >= kZVStackFileVersion7000);
    if (status == kZVIOStatusNormal && (flags & kZVButtonFlagHasText) != 0)
        status = WriteString(this, text, stream);
    // Family goes in the high four bits and the menu button in the low four: family 3 with button
    // 1 gives 0x31.
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt8(uint8_t((family & 0xF) << 4 | (menubutton & 0xF)), stream);
    // Modes above 5 are stored one lower, and load raises stored values above 5 again: 7 is
    // written as 6 and comes back as 7.
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt8(uint8_t(menumode > 5 ? menumode - 1 : menumode), stream);
    // load repeats this exact condition to know whether a history follows. Changing it on one side
    // shifts every later field.
    if (status == kZVIOStatusNormal && (menumode == kZVButtonMenuOption || menumode == kZVButtonMenuTabbed) &&
        (menuname != nullptr || (flags & kZVButtonFlagHasText) != 0))
        status = ZVIOWriteUInt16(menuhistory, stream);
    if (status == kZVIOStatusNormal && (flags & kZVButtonFlagHasMenuLines) != 0)
        status = ZVIOWriteUInt16(menulines, stream);
    if (status == kZVIOStatusNormal)
        status = WriteString(this, acceltext, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(accelkey, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt8(accelmods, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt8(mnemonic, stream);
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // For a single card, the search stops at the first matching record: id 0 when the hilite is
    // shared, otherwise the card's own id. The list is a ring, so arriving at head again means
    // that there is no match and nothing more is written.
    if (part_id != 0)
    {
        // A shared hilite goes with the button as the shared record, as a field's shared text.
        bool shared = (flags & kZVButtonFlagSharedHilite) != 0;
        ZVCardData *head = cardhilites;
        for (ZVCardData *data = head; data != nullptr && status == kZVIOStatusNormal;)
        {
            if (shared && ZVCardDataGetId(data) == 0)
                return ZVCardDataSave(data, stream, kTagHilite, 0);
            if (!shared && ZVCardDataGetId(data) == part_id)
                return ZVCardDataSave(data, stream, kTagHilite, part_id);
            data = data->next_data();
            if (data == head)
                break;
        }
        return status;
    }
    // Walks the ring once, writing a tagged record for each entry; an empty list writes nothing.
    ZVCardData *head = cardhilites;
    for (ZVCardData *data = head; data != nullptr && status == kZVIOStatusNormal;)
    {
        status = ZVCardDataSave(data, stream, kTagHilite, 0);
        data = data->next_data();
        if (data == head)
            break;
    }
    return status;
}

// The button's section: the hover icon, then a tagged section carrying the icon gravity.
uint32_t ZVButton::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    ZVObjectOutputStream *output = static_cast<ZVObjectOutputStream *>(stream);
    // The hover id is written even without an icon record, as 0, since loadextended takes the
    // first four bytes as that id.
    ZVIOStatus status = ZVObjectOutputStreamWriteU32(output, icons != nullptr ? icons->ids[kZVButtonIconHover] : 0);
    // Bit 0 of the tag announces the gravity and the section is then four bytes long. With gravity
    // 0 an empty section is still written.
    if (status == kZVIOStatusNormal)
        status = ZVObjectOutputStreamWriteTag(output, icongravity != 0 ? 1 : 0, icongravity != 0 ? 4 : 0);
    if (status == kZVIOStatusNormal && icongravity != 0)
        status = ZVObjectOutputStreamWriteU32(output, uint32_t(int32_t(icongravity)));
    return status == kZVIOStatusNormal ? ZVControl::saveextended(stream, part_id) : status;
}

// rest counts the bytes of the block not yet used. The button takes its own part from the front
// and hands what remains to ZVControl, so rest must match what was really read.
uint32_t ZVButton::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    ZVObjectInputStream *input = static_cast<ZVObjectInputStream *>(stream);
    uint32_t rest = length;
    if (rest >= 4)
    {
        uint32_t hover = 0;
        ZVIOStatus status = ZVObjectInputStreamReadU32(input, hover);
        if (status != kZVIOStatusNormal)
            return status;
        rest -= 4;
        // The id has been read and counted by now, so a failed allocation loses the icon but keeps
        // the stream in step.
        if (ZVButtonIcons *record = EnsureIcons(this))
            record->ids[kZVButtonIconHover] = hover;
    }
    if (rest > 0)
    {
        uint32_t tag = 0, section = 0, header = 0;
        ZVIOStatus status = ZVObjectInputStreamReadTag(input, tag, section, header);
        if (status != kZVIOStatusNormal)
            return status;
        // The sum is made in 64 bits so that a huge section length cannot wrap round and pass the
        // test. A section that runs past the block ends the load.
        if (uint64_t(section) + header > rest)
            return kZVIOStatusEOF;
        uint32_t used = 0;
        if ((tag & 1) != 0 && section >= 4)
        {
            uint32_t gravity = 0;
            if ((status = ZVObjectInputStreamReadU32(input, gravity)) != kZVIOStatusNormal)
                return status;
            // The field is five bits, signed.
            int32_t value = int32_t(gravity & 0x1F);
            // Values from 16 up are negative: 31 becomes -1 and 29 becomes -3, while 15 stays 15.
            // This undoes the sign extension saveextended made, where -3 was written as
            // 0xFFFFFFFD.
            icongravity = int8_t(value >= 16 ? value - 32 : value);
            used = 4;
        }
        // Moves past section bytes that are not understood here: a section of 12 with a gravity
        // has 8 left.
        if ((status = ZVObjectInputStreamRead(input, nullptr, section - used)) != kZVIOStatusNormal)
            return status;
        rest -= header + section;
    }
    return rest == 0 ? kZVIOStatusNormal : ZVControl::loadextended(stream, version, rest);
}

// Reads what save writes after the tag byte, which is not read here. A failure returns at once,
// and the fields read up to then keep their new values.
uint32_t ZVButton::load(ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVControlLoad(this, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    if (version > kZVStackFileVersion2300)
    {
        if ((flags & kZVButtonFlagHasIcons) != 0)
        {
            ZVButtonIcons *record = EnsureIcons(this);
            if (record == nullptr)
                return kZVIOStatusError;
            record->current = nullptr;
            for (uint32_t i = 0; i < 5; i++)
                if ((status = ZVIOReadUInt32(record->ids[i], stream)) != kZVIOStatusNormal)
                    return status;
        }
    }
    else
    {
        // Up to version 2300 the plain icon is stored without a condition, and the flag says only
        // whether a hilited icon follows it. Afterwards the flag is set anew to its later meaning,
        // that the button has icons.
        uint32_t icon = 0, hilited = 0;
        if ((status = ZVIOReadUInt32(icon, stream)) != kZVIOStatusNormal)
            return status;
        if ((flags & kZVButtonFlagHasIcons) != 0 && (status = ZVIOReadUInt32(hilited, stream)) != kZVIOStatusNormal)
            return status;
        if (icon != 0 || hilited != 0)
        {
            if (ZVButtonIcons *record = EnsureIcons(this))
            {
                record->ids[kZVButtonIconPlain] = icon;
                record->ids[kZVButtonIconHilited] = hilited;
            }
            flags |= kZVButtonFlagHasIcons;
        }
        else
            flags &= ~uint32_t(kZVButtonFlagHasIcons);
    }
    if ((flags & kZVButtonFlagHasLabel) != 0 && (status = ReadString(this, label, stream, version)) != kZVIOStatusNormal)
        return status;
    if ((flags & kZVButtonFlagHasLabelWidth) != 0 && (status = ZVIOReadUInt16(labelwidth, stream)) != kZVIOStatusNormal)
        return status;
    // With the flag set there are no margins in the record and the button keeps the ones it has.
    // Margins that were stored but turn out to be 4 on all sides set the flag again.
    if ((flags & kZVButtonFlagDefaultMargins) == 0)
    {
        int16_t *margins[4] = {&leftmargin, &rightmargin, &topmargin, &bottommargin};
        for (int16_t *margin : margins)
            if ((status = ZVIOReadInt16(*margin, stream)) != kZVIOStatusNormal)
                return status;
        if (MarginsAreDefault(this))
            flags |= kZVButtonFlagDefaultMargins;
    }
    ZVNameRef read_name = nullptr;
    if ((status = ZVIOReadNameRefNew(read_name, stream, version >= kZVStackFileVersion7000)) != kZVIOStatusNormal)
        return status;
    // An empty name becomes null, so the tests of menuname below mean that there is a real menu
    // name.
    ZVValueRelease(menuname);
    menuname = read_name != nullptr && !ZVNameIsEmpty(read_name) ? read_name : nullptr;
    if (menuname == nullptr)
        ZVValueRelease(read_name);
    if ((flags & kZVButtonFlagHasText) != 0 && (status = ReadString(this, text, stream, version)) != kZVIOStatusNormal)
        return status;
    uint8_t byte = 0;
    if ((status = ZVIOReadUInt8(byte, stream)) != kZVIOStatusNormal)
        return status;
    // Splits the byte save packed: 0x31 gives family 3 and menu button 1.
    family = uint16_t(byte >> 4);
    menubutton = uint8_t(byte & 0xF);
    if ((status = ZVIOReadUInt8(byte, stream)) != kZVIOStatusNormal)
        return status;
    menumode = uint8_t(byte > 5 ? byte + 1 : byte);
    // Needs the mode, the menu name and the flags read before it. The flag is tested rather than
    // text, because ReadString turns an empty text into null although its history was still
    // written.
    if ((menumode == kZVButtonMenuOption || menumode == kZVButtonMenuTabbed) &&
        (menuname != nullptr || (flags & kZVButtonFlagHasText) != 0) &&
        (status = ZVIOReadUInt16(menuhistory, stream)) != kZVIOStatusNormal)
        return status;
    if ((flags & kZVButtonFlagHasMenuLines) != 0 && (status = ZVIOReadUInt16(menulines, stream)) != kZVIOStatusNormal)
        return status;
    if ((status = ReadString(this, acceltext, stream, version)) != kZVIOStatusNormal)
        return status;
    if ((status = ZVIOReadUInt16(accelkey, stream)) != kZVIOStatusNormal)
        return status;
    if ((status = ZVIOReadUInt8(accelmods, stream)) != kZVIOStatusNormal)
        return status;
    if ((status = ZVIOReadUInt8(mnemonic, stream)) != kZVIOStatusNormal)
        return status;
    // Records up to version 2000 have the rectangle shrunk, by 4 on each side for a default button
    // and by 2 for one with traversal on and no auto arm. A width of 100 becomes 92; 8 or less
    // becomes 0, as the unsigned subtraction would otherwise wrap. This tests the auto arm flag
    // before the menu step below can clear it.
    if (version <= 2000)
    {
        if ((flags & kZVButtonFlagDefault) != 0)
            rect = {int16_t(rect.x + 4), int16_t(rect.y + 4), uint16_t(rect.width > 8 ? rect.width - 8 : 0),
                    uint16_t(rect.height > 8 ? rect.height - 8 : 0)};
        else if ((flags & kZVObjectFlagTraversalOn) != 0 && (flags & kZVButtonFlagAutoArm) == 0)
            rect = {int16_t(rect.x + 2), int16_t(rect.y + 2), uint16_t(rect.width > 4 ? rect.width - 4 : 0),
                    uint16_t(rect.height > 4 ? rect.height - 4 : 0)};
        // In these versions a menu name alone makes the button a menu. Auto arm survives only in
        // cascade mode, and the step after this acts on what is left of it.
        if (menuname != nullptr)
        {
            flags = (flags & ~uint32_t(kZVButtonFlagStyle)) | kZVButtonStyleMenu | kZVObjectFlagOpaque;
            if (menumode != kZVButtonMenuCascade)
                flags &= ~uint32_t(kZVButtonFlagAutoArm);
        }
        if ((flags & kZVButtonFlagAutoArm) != 0)
            flags |= kZVObjectFlagTraversalOn | kZVObjectFlagOpaque;
    }
    if ((status = ZVObjectLoadPropSets(this, stream, version)) != kZVIOStatusNormal)
        return status;
    // The hilite records follow while they come; the first other byte is the caller's.
    for (;;)
    {
        uint8_t tag = 0;
        status = ZVIOReadUInt8(tag, stream);
        if (status == kZVIOStatusEOF)
            return kZVIOStatusNormal;
        if (status != kZVIOStatusNormal)
            return status;
        // The byte belongs to whatever follows the button, so the stream goes back by one for the
        // caller to read it again.
        if (tag != kTagHilite)
            return stream->Seek(-1, kZVStreamSeekFromCurrent) ? kZVIOStatusNormal : kZVIOStatusError;
        ZVCardData *data = ZVCardDataCreate(0);
        if (data == nullptr)
            return kZVIOStatusError;
        // The record is not in the list yet, so it is deleted here when its load fails.
        if ((status = ZVCardDataLoad(data, stream, this, version)) != kZVIOStatusNormal)
        {
            delete data;
            return status;
        }
        ZVDLListAppendTo(data, cardhilites);
    }
}

void ZVButtonRegisterRecord()
{
    // Ties the tag to NewButton, the constructor for a record that starts with the byte save
    // writes first.
    ZVStackRegisterChildConstructor(kTagButton, NewButton);
    ZVStackRegisterChildCopier(kZVObjectTypeButton, CopyButton);
}
