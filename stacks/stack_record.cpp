// The stack's record in the stack file: after the tag byte 3 and the common object record, a
// spare word, the icon, the label, decorations, window shape and size limits, externals, the
// font table, stack files, menu bar, link colours and custom properties as the format version
// has them, then the children (cards, controls, clips), each with its own tag. Substacks follow
// the main stack's children, each a tag 3 and its own record; the end byte 0 follows the last.
//
// Everything read comes from the file: every tag, count and length is checked by the stream
// primitives before use, and a child whose record fails is deleted before the failure goes up.
#include "stacks/stack.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "objects/logical_font_table.h"
#include "objects/stack_file_stream.h"
#include "stacks/background_editing.h"
#include "stacks/card.h"
#include "stacks/stack_internal.h"

namespace
{
// These values are bytes in the file, read and written as single uint8_t tags, so changing one
// makes existing files unreadable.
enum : uint8_t
{
    kTagEnd = 0,
    kTagStack = 3,
    kTagCard = 4,
    kTagGroup = 5,
    kTagAudioClip = 20,
    kTagVideoClip = 21,
};

// Tags that may follow a stack's own fields as its children.
bool IsChildTag(uint8_t tag)
{
    switch (tag)
    {
    case kTagCard:
    case kTagGroup:
    case 8:
    case 10:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case kTagAudioClip:
    case kTagVideoClip:
    case 23:
        return true;
    default:
        return false;
    }
}

// Strings of the old form: the native form below 7000, the compact UTF-8 form from 7000.
ZVIOStatus ReadOldString(ZVStringRef &r_string, ZVStreamHandle *stream, uint32_t version)
{
    return ZVIOReadStringRefNew(r_string, stream, version >= kZVStackFileVersion7000);
}
// A null string is written as an empty one, because the reader expects a string at this place
// whatever the stack holds. An unset link colour name therefore goes out empty, and ReadLinkColor
// turns it back into null.
ZVIOStatus WriteOldString(ZVStringRef string, ZVStreamHandle *stream, uint32_t version)
{
    return ZVIOWriteStringRefNew(string != nullptr ? string : ZVEmptyString, stream,
                                 version >= kZVStackFileVersion7000);
}

// The label: native below 5500, UTF-8 in the native framing from 5500, compact from 7000.
ZVIOStatus ReadLabel(ZVStringRef &r_string, ZVStreamHandle *stream, uint32_t version)
{
    // The newest form is tested first, since a version of 7000 or more would also pass the 5500
    // test below.
    if (version >= kZVStackFileVersion7000)
        return ZVIOReadStringRefNew(r_string, stream, true);
    if (version >= kZVStackFileVersion5500)
        return ZVIOReadUTF8CString(r_string, stream, 2);
    return ZVIOReadStringRef(r_string, stream, false, 2);
}
// Must pick the same form as ReadLabel for each version. There is no null check as in
// WriteOldString: ZVStackSaveBody calls this only under the label flag, which ZVStackSave sets
// only for a label that is not empty.
ZVIOStatus WriteLabel(ZVStringRef string, ZVStreamHandle *stream, uint32_t version)
{
    if (version >= kZVStackFileVersion7000)
        return ZVIOWriteStringRefNew(string, stream, true);
    if (version >= kZVStackFileVersion5500)
        return ZVIOWriteUTF8CString(string, stream, 2);
    return ZVIOWriteStringRef(string, stream, false, 2);
}

// Takes over the caller's reference to value and gives up the one held before, so the caller must
// not release value afterwards.
void ReplaceString(ZVStringRef &x_holder, ZVStringRef value)
{
    ZVValueRelease(x_holder);
    x_holder = value;
}

// The stack-files text: one "name,file" line per entry.
bool FormatStackFiles(ZVStack *stack, ZVStringRef &r_text)
{
    ZVStringRef text = nullptr;
    if (!ZVStringCreateMutable(0, text))
        return false;
    for (uint32_t i = 0; i < stack->nstackfiles; i++)
        if (!ZVStringAppendFormat(text, "%s%@,%@", i == 0 ? "" : "\n", stack->stackfiles[i].name,
                                  stack->stackfiles[i].file))
        {
            ZVValueRelease(text);
            return false;
        }
    return ZVStringCopyAndRelease(text, r_text);
}

// Splits each line at its first comma; a line whose file part is empty is dropped.
bool ParseStackFiles(ZVStack *stack, ZVStringRef text)
{
    uint32_t length = ZVStringGetLength(text);
    // One more than the number of line breaks, so even an empty text counts as one line and the
    // array below has at least one slot. It is an upper bound, as dropped lines leave slots
    // unused.
    uint32_t lines = 1;
    for (uint32_t i = 0; i < length; i++)
        if (ZVStringGetCharAtIndex(text, i) == '\n')
            lines++;
    // The count ends up in the 16-bit nstackfiles. Without this cap, 65536 entries would be stored
    // as 0 while the array held them all.
    if (lines > 65535)
        lines = 65535;
    ZVStackFileEntry *entries = nullptr;
    // The stack's old list is still untouched here, so a failed allocation leaves it as it was.
    if (!ZVMemoryNewArray(lines, entries))
        return false;
    uint32_t count = 0;
    uint32_t start = 0;
    // start may equal length, which is the empty line after a final break or an empty text.
    // Handling the last line moves start to length + 1, and that ends the loop.
    while (start <= length && count < lines)
    {
        uint32_t end = start;
        while (end < length && ZVStringGetCharAtIndex(text, end) != '\n')
            end++;
        uint32_t comma = start;
        while (comma < end && ZVStringGetCharAtIndex(text, comma) != ',')
            comma++;
        if (comma < end && comma + 1 < end)
        {
            ZVStringRef entry_name = nullptr, entry_file = nullptr;
            if (ZVStringCopySubstring(text, start, comma - start, entry_name) &&
                ZVStringCopySubstring(text, comma + 1, end - comma - 1, entry_file))
            {
                // The entry takes over both substring references, so they are not released here.
                // They are freed when a later parse replaces the list.
                entries[count].name = entry_name;
                entries[count].file = entry_file;
                count++;
            }
            else
            {
                ZVValueRelease(entry_name);
                ZVValueRelease(entry_file);
            }
        }
        start = end + 1;
    }
    // The new list is complete, so the old names, files and array can go. When no line gave an
    // entry, the stack gets a null pointer with a zero count and the new array is freed too.
    for (uint32_t i = 0; i < stack->nstackfiles; i++)
    {
        ZVValueRelease(stack->stackfiles[i].name);
        ZVValueRelease(stack->stackfiles[i].file);
    }
    ZVMemoryDeleteArray(stack->stackfiles);
    stack->stackfiles = count > 0 ? entries : nullptr;
    stack->nstackfiles = uint16_t(count);
    if (count == 0)
        ZVMemoryDeleteArray(entries);
    return true;
}

// Reads one colour followed by its name. r_name is set only on success and then belongs to the
// caller, while r_color may already be filled when reading the name fails.
ZVIOStatus ReadLinkColor(ZVColor &r_color, ZVStringRef &r_name, ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVIOReadColor(r_color, stream);
    ZVStringRef name = nullptr;
    if (status == kZVIOStatusNormal)
        status = ReadOldString(name, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    // An empty colour name is no name.
    if (ZVStringIsEmpty(name))
    {
        ZVValueRelease(name);
        name = nullptr;
    }
    r_name = name;
    return kZVIOStatusNormal;
}

// Deletes a child whose record failed; it never joined a ring.
ZVIOStatus DropChild(ZVObject *child, ZVIOStatus status)
{
    ZVObjectDelete(child);
    return status;
}

// Reads tagged children until a tag that is not a child's. Each child gets its owner, loads its
// own record, and joins a ring only once that has succeeded, so the rings never hold a half-read
// object. Children read before a failure stay in the stack and go with it when the caller deletes
// it.
ZVIOStatus LoadChildren(ZVStack *stack, ZVStreamHandle *stream, uint32_t version)
{
    for (;;)
    {
        uint8_t tag = 0;
        ZVIOStatus status = ZVIOReadUInt8(tag, stream);
        if (status != kZVIOStatusNormal)
            return status;
        if (!IsChildTag(tag))
        {
            // A substack's tag or the end byte ends the children and belongs to whoever reads
            // next; any other byte is damage, which must not pass for the end of the file.
            if (tag != kTagStack && tag != kTagEnd)
                return kZVIOStatusError;
            // The tag byte has already been consumed, so the stream steps back one byte.
            // ZVStackLoadSubstacks reads a tag first and would otherwise start in the middle of a
            // record.
            return stream->Seek(-1, kZVStreamSeekFromCurrent) ? kZVIOStatusNormal : kZVIOStatusError;
        }
        ZVObject *child = ZVStackCreateChild(tag);
        if (child == nullptr)
            return kZVIOStatusError; // a class this engine does not have: the file cannot be read on
        // The owner is set before load, so the child can reach its stack while its record is being
        // read.
        child->owner = stack;
        status = child->load(stream, version);
        if (status != kZVIOStatusNormal)
            return DropChild(child, status);
        switch (tag)
        {
        case kTagCard:
        {
            ZVCard *card = static_cast<ZVCard *>(child);
            ZVDLListAppendTo(card, stack->cards);
            // The first card in the file becomes the current card, unless the stack already has
            // one.
            if (stack->curcard == nullptr)
                stack->curcard = card;
            break;
        }
        case kTagAudioClip:
            ZVDLListAppendTo(child, stack->aclips);
            break;
        case kTagVideoClip:
            ZVDLListAppendTo(child, stack->vclips);
            break;
        default:
            ZVDLListAppendTo(child, stack->controls);
            break;
        }
    }
}
} // namespace

// ---- Loading ----------------------------------------------------------------------------------------

uint32_t ZVStack::loadstack(ZVStreamHandle *stream, uint32_t version)
{
    if (version < kZVStackFileVersion2700)
        flags |= kZVObjectFlagOpaque;
    ZVIOStatus status = ZVObjectLoad(this, stream, version);
    // Four bytes that are read and dropped. ZVStackSave fills the same place with two 16-bit
    // zeros.
    uint32_t spare = 0;
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt32(spare, stream);
    if (status == kZVIOStatusNormal)
        status = ZVStackLoadBody(this, stream, version);
    // Cleared on success and on failure alike, so that the fonts of one stack cannot be taken for
    // those of the next one loaded.
    ZVLogicalFontTableClear();
    return status;
}

// Reads the fields in the exact order ZVStackSaveBody writes them. The optional ones have no
// marker of their own: bits in stack->flags, filled by the common record, say which are present. A
// wrong bit would shift every later read, so the flags must be settled before the field they
// govern.
uint32_t ZVStackLoadBody(ZVStack *stack, ZVStreamHandle *stream, uint32_t version)
{
    if (ZVIOMacCharset)
        stack->state |= kZVStackStateMacCharset;
    if (version < kZVStackFileVersion2700)
        stack->flags |= kZVObjectFlagOpaque;
    ZVIOStatus status = ZVIOReadUInt32(stack->iconid, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // Files this old have neither field, so the bits are cleared to keep anything later from
    // relying on them.
    if (version < kZVStackFileVersion1001)
        stack->flags &= ~uint32_t(kZVStackFlagHasLabel | kZVStackFlagDecorations);
    else
    {
        if ((stack->flags & kZVStackFlagHasLabel) != 0)
        {
            ZVStringRef label = nullptr;
            status = ReadLabel(label, stream, version);
            if (status != kZVIOStatusNormal)
                return status;
            ReplaceString(stack->label, label);
        }
        if ((stack->flags & kZVStackFlagDecorations) != 0)
        {
            status = ZVIOReadUInt16(stack->decorations, stream);
            // The shape id follows only when bit 0x20 is set and bit 0x8000 is clear: 0x0020
            // brings four more bytes, 0x8020 brings none. ZVStackSaveBody makes the same test, and
            // the two must stay alike.
            if (status == kZVIOStatusNormal && (stack->decorations & 0x8000) == 0 && (stack->decorations & 0x20) != 0)
                status = ZVIOReadUInt32(stack->windowshapeid, stream);
            if (status != kZVIOStatusNormal)
                return status;
        }
    }
    // This also undoes the opaque bit set above for versions below 2700, so that bit is forced on
    // only from 2300 up to 2700. With the link colour bit cleared, the link colour block further
    // down is skipped.
    if (version < kZVStackFileVersion2300)
        stack->flags &= ~(uint32_t(kZVStackFlagHasLinkColors) | uint32_t(kZVObjectFlagOpaque) |
                          uint32_t(kZVObjectFlagThreeD) | uint32_t(kZVStackFlagFormatForPrinting));
    if ((stack->flags & kZVStackFlagResizable) != 0)
    {
        status = ZVIOReadUInt16(stack->minwidth, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOReadUInt16(stack->minheight, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOReadUInt16(stack->maxwidth, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOReadUInt16(stack->maxheight, stream);
        if (status != kZVIOStatusNormal)
            return status;
        // Old files stored the screen size of their day as "no limit".
        if (stack->maxwidth == 1280 && stack->maxheight == 1024)
            stack->maxwidth = stack->maxheight = 65535;
    }
    ZVStringRef externals = nullptr;
    status = ReadOldString(externals, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    ReplaceString(stack->externals, externals);
    if (version > kZVStackFileVersion1300)
    {
        status = ZVLogicalFontTableRead(stream, version);
        if (status != kZVIOStatusNormal)
            return status;
        uint16_t font_index = 0;
        // The font index came with the common record, before the table it points into. It can be
        // applied only now that the table has been read.
        if ((stack->flags & kZVObjectFlagHasFontBlock) != 0 && ZVObjectLoadGetFontIndex(font_index))
        {
            stack->flags &= ~kZVObjectFlagHasFontBlock;
            ZVObjectApplyFontIndex(stack, font_index);
        }
    }
    if ((stack->flags & kZVStackFlagHasStackFiles) != 0)
    {
        ZVStringRef text = nullptr;
        status = ReadOldString(text, stream, version);
        if (status != kZVIOStatusNormal)
            return status;
        // ParseStackFiles copies what it needs into its own substrings, so the text is released
        // whether or not it succeeded.
        bool parsed = ParseStackFiles(stack, text);
        ZVValueRelease(text);
        if (!parsed)
            return kZVIOStatusError;
    }
    if ((stack->flags & kZVStackFlagHasMenubar) != 0)
    {
        ZVNameRef menubar = nullptr;
        status = ZVIOReadNameRefNew(menubar, stream, version >= kZVStackFileVersion7000);
        if (status != kZVIOStatusNormal)
            return status;
        ZVValueRelease(stack->menubar);
        stack->menubar = menubar;
    }
    if ((stack->flags & kZVStackFlagHasLinkColors) != 0)
    {
        ZVStackLinkColors *links = nullptr;
        if (!ZVMemoryNew(links))
            return kZVIOStatusError;
        status = ReadLinkColor(links->color, links->colorname, stream, version);
        if (status == kZVIOStatusNormal)
            status = ReadLinkColor(links->hilitecolor, links->hilitecolorname, stream, version);
        if (status == kZVIOStatusNormal)
            status = ReadLinkColor(links->visitedcolor, links->visitedcolorname, stream, version);
        if (status == kZVIOStatusNormal)
            status = ZVIOReadUInt8(links->underline, stream);
        // The old block owns its three names, so they are released before the block itself.
        if (stack->linkatts != nullptr)
        {
            ZVValueRelease(stack->linkatts->colorname);
            ZVValueRelease(stack->linkatts->hilitecolorname);
            ZVValueRelease(stack->linkatts->visitedcolorname);
            ZVMemoryDelete(stack->linkatts);
        }
        // Attached before the status is checked: if a read failed halfway, the names read so far
        // belong to the stack and are not lost with the local pointer.
        stack->linkatts = links;
        if (status != kZVIOStatusNormal)
            return status;
    }
    status = ZVObjectLoadPropSets(stack, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    // The font table is still filled at this point. loadstack clears it only after this function
    // returns, so it is available to the children's records as well.
    status = LoadChildren(stack, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    // Gives oldrect a valid value from the start, as ZVStackSave writes oldrect in place of rect
    // for a fullscreen stack.
    stack->oldrect = stack->rect;
    return kZVIOStatusNormal;
}

// Runs after the main stack's own record and children, at the point where LoadChildren stepped
// back. The first tag other than 3 ends the loop and is put back for the caller. Substacks loaded
// before a failure stay in the ring, and only the failing one is deleted.
uint32_t ZVStackLoadSubstacks(ZVStack *stack, ZVStreamHandle *stream, uint32_t version)
{
    for (;;)
    {
        uint8_t tag = 0;
        ZVIOStatus status = ZVIOReadUInt8(tag, stream);
        if (status != kZVIOStatusNormal)
            return status;
        if (tag != kTagStack)
            return stream->Seek(-1, kZVStreamSeekFromCurrent) ? kZVIOStatusNormal : kZVIOStatusError;
        ZVStack *substack = nullptr;
        if (!ZVModeCreateStack(substack) || substack == nullptr)
            return kZVIOStatusError;
        // As with other children, the owner is set before loading and the ring is joined only
        // afterwards, so the substack can be deleted on failure without unlinking it.
        substack->owner = stack;
        status = substack->loadstack(stream, version);
        if (status != kZVIOStatusNormal)
        {
            ZVObjectDelete(substack);
            return status;
        }
        ZVDLListAppendTo(substack, stack->substacks);
        // Needs the substack's cards and controls complete, so it comes after loadstack. The main
        // stack's groups are not handled here.
        ZVStackMarkSharedGroups(substack);
    }
}

// Marks each group in the stack's control ring that is not used by exactly one card. A group on
// one card is left alone, while one on two cards, or on none, gets the flag. The flag is only ever
// set here, so groups that already carry it are skipped without counting.
void ZVStackMarkSharedGroups(ZVStack *stack)
{
    if (stack == nullptr || stack->controls == nullptr)
        return;
    ZVObject *control = stack->controls;
    do
    {
        if (control->gettype() == kZVObjectTypeGroup && (control->flags & kZVGroupFlagShared) == 0)
        {
            uint32_t count = 0;
            // Without cards the count stays 0, so every group is marked.
            if (stack->cards != nullptr)
            {
                ZVCard *card = stack->cards;
                do
                {
                    if (ZVCardReferencesId(card, control->id))
                        count++;
                    card = ZVDLListNext(card);
                } while (card != stack->cards);
            }
            if (count != 1)
                control->flags |= kZVGroupFlagShared;
        }
        control = ZVDLListNext(control);
    } while (control != stack->controls);
}

// ---- Saving -----------------------------------------------------------------------------------------

uint32_t ZVStack::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    return ZVStackSave(this, stream, part_id, force_extended);
}

// The stack's extended section is empty.
uint32_t ZVStack::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    return ZVObjectSaveExtendedEmptyBlock(this, stream, part_id);
}

uint32_t ZVStack::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    return ZVObjectLoadExtendedSkipBlock(this, stream, version, length);
}

// Writes the tag, the common record, the spare word and the body. The flags and the rectangle are
// altered for the common record only and put back on success and failure alike, so saving does not
// move or resize the open stack.
uint32_t ZVStackSave(ZVStack *stack, ZVStreamHandle *stream, uint32_t option1, bool)
{
    uint32_t version = ZVStackFileVersion;
    // Must come before any record is written: ZVStackSaveBody writes the table out ahead of the
    // children, so it has to be complete by then.
    ZVLogicalFontTableCollect(stack, 0);
    ZVStackStopEditingBackground(stack);

    // These four bits are set afresh from what the stack holds now, because the loader relies on
    // them to know which fields follow. An empty label clears its bit, and neither side then
    // handles a label. The resizable and decorations bits are used as they stand.
    ZVObjectSetFlag(stack, stack->linkatts != nullptr, kZVStackFlagHasLinkColors);
    ZVObjectSetFlag(stack, !ZVStringIsEmpty(stack->label), kZVStackFlagHasLabel);
    ZVObjectSetFlag(stack, !ZVNameIsEmpty(stack->menubar), kZVStackFlagHasMenubar);
    ZVObjectSetFlag(stack, stack->nstackfiles > 0, kZVStackFlagHasStackFiles);
    stack->flags &= ~kZVStackFlagSaveCleared;
    // Taken after the bits above are settled, so restoring it keeps them for ZVStackSaveBody and
    // drops only the opaque bit added for old versions.
    uint32_t saved_flags = stack->flags;
    if (version < kZVStackFileVersion2700)
        stack->flags |= kZVObjectFlagOpaque;

    ZVRectangle saved_rect = stack->rect;
    // A fullscreen stack is stored with the rectangle kept in oldrect, not the one it has while
    // filling the screen.
    if ((stack->extflags & kZVStackExtFullscreen) != 0)
        stack->rect = stack->oldrect;
    ZVIOStatus status = ZVIOWriteUInt8(kTagStack, stream);
    if (status == kZVIOStatusNormal)
    {
        // The scrolled-off part is added back to the height: 400 with a vscroll of 22 is stored as
        // 422. A negative vscroll adds nothing. The sum is made in 32 bits and capped at 65535,
        // since a 16-bit height would wrap round to a small value.
        uint32_t height = uint32_t(stack->rect.height) + uint32_t(stack->vscroll > 0 ? stack->vscroll : 0);
        stack->rect.height = uint16_t(height > 65535 ? 65535 : height);
        status = ZVObjectSave(stack, stream, option1, true);
    }
    stack->rect = saved_rect;
    // The spare word: two empty native strings.
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(0, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(0, stream);
    stack->flags = saved_flags;
    if (status == kZVIOStatusNormal)
        status = ZVStackSaveBody(stack, stream, option1, true);
    // The table served this stack's records only; a substack collects its own.
    ZVLogicalFontTableClear();
    return status;
}

// The mirror of ZVStackLoadBody: order, version tests and flag tests must match it field by field.
// It relies on ZVStackSave having set the flags and collected the font table. After a failure no
// further field is written, and the first bad status is returned.
uint32_t ZVStackSaveBody(ZVStack *stack, ZVStreamHandle *stream, uint32_t option1, bool option2)
{
    uint32_t version = ZVStackFileVersion;
    ZVIOStatus status = ZVIOWriteUInt32(stack->iconid, stream);
    if (status == kZVIOStatusNormal && version >= kZVStackFileVersion1001)
    {
        if ((stack->flags & kZVStackFlagHasLabel) != 0)
            status = WriteLabel(stack->label, stream, version);
        if (status == kZVIOStatusNormal && (stack->flags & kZVStackFlagDecorations) != 0)
        {
            status = ZVIOWriteUInt16(stack->decorations, stream);
            if (status == kZVIOStatusNormal && (stack->decorations & 0x8000) == 0 && (stack->decorations & 0x20) != 0)
                status = ZVIOWriteUInt32(stack->windowshapeid, stream);
        }
    }
    if (status == kZVIOStatusNormal && (stack->flags & kZVStackFlagResizable) != 0)
    {
        status = ZVIOWriteUInt16(stack->minwidth, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt16(stack->minheight, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt16(stack->maxwidth, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt16(stack->maxheight, stream);
    }
    if (status == kZVIOStatusNormal)
        status = WriteOldString(stack->externals, stream, version);
    if (status == kZVIOStatusNormal && version > kZVStackFileVersion1300)
        status = ZVLogicalFontTableWrite(stream, version);
    if (status == kZVIOStatusNormal && (stack->flags & kZVStackFlagHasStackFiles) != 0)
    {
        ZVStringRef text = nullptr;
        if (!FormatStackFiles(stack, text))
            return kZVIOStatusError;
        status = WriteOldString(text, stream, version);
        ZVValueRelease(text);
    }
    if (status == kZVIOStatusNormal && (stack->flags & kZVStackFlagHasMenubar) != 0)
        status = ZVIOWriteNameRefNew(stack->menubar, stream, version >= kZVStackFileVersion7000);
    if (status == kZVIOStatusNormal && (stack->flags & kZVStackFlagHasLinkColors) != 0)
    {
        // The link colour flag is set only when linkatts is not null, so it can be used here
        // without a check.
        const ZVStackLinkColors *links = stack->linkatts;
        const ZVColor *colors[3] = {&links->color, &links->hilitecolor, &links->visitedcolor};
        ZVStringRef names[3] = {links->colorname, links->hilitecolorname, links->visitedcolorname};
        // The array order is the file order: link, hilite, visited, each colour followed by its
        // name, then the underline byte. ZVStackLoadBody reads them in the same sequence.
        for (uint32_t i = 0; i < 3 && status == kZVIOStatusNormal; i++)
        {
            status = ZVIOWriteColor(*colors[i], stream);
            if (status == kZVIOStatusNormal)
                status = WriteOldString(names[i], stream, version);
        }
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt8(links->underline, stream);
    }
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(stack, stream);

    // The children, each ring in ring order. The substacks follow the main stack's children;
    // the stack-file writer writes them, each through its own save.
    ZVObject *rings[4] = {stack->cards, stack->controls, stack->aclips, stack->vclips};
    // An empty ring is skipped, and after a failure the remaining rings are too. The loader sorts
    // children back into rings by tag and appends them, so each ring keeps its order through a
    // save and a load.
    for (ZVObject *head : rings)
    {
        if (head == nullptr || status != kZVIOStatusNormal)
            continue;
        ZVObject *child = head;
        do
        {
            status = child->save(stream, option1, option2);
            child = ZVDLListNext(child);
        } while (status == kZVIOStatusNormal && child != head);
    }
    return status;
}
