// The group's record in stack files and object pickles: tag 5, the common control record, the
// label, the margins and the fixed bounding rectangle as the flags say, the custom properties,
// the two embedded scrollbars, each child's own record bottom layer first, and the end tag 6.
//
// The scroll offsets are not stored: while the group writes what lies inside it, the writer's
// rectangle offset grows by the scroll, so the children are written where they lie unscrolled
// and a loaded group starts unscrolled. Everything read comes from outside: a child that fails
// is deleted before the failure goes up, and a byte that is no child's tag and not the end tag
// fails the group instead of passing for its end.
#include "stacks/group.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/property_sets.h"
#include "objects/stack_file_stream.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"

namespace
{
enum : uint8_t
{
    kTagGroup = 5,
    kTagEnd = 6,
    kTagScrollbar = 15,
};

constexpr int16_t kDefaultMargin = 4;

// How many group records are being read inside one another: a record nested deeper than groups
// may nest fails the read instead of recursing on.
uint32_t s_load_depth = 0;
constexpr uint8_t kFontAttrInheritedUnicode = 0x80;

// The tags of the controls a group may hold beside groups and scrollbars.
bool IsControlTag(uint8_t tag)
{
    switch (tag)
    {
    case 8:   // button
    case 10:  // field
    case 14:  // image
    case 16:  // magnifier
    case 17:  // colour palette
    case 18:  // graphic
    case 19:  // EPS
    case 23:  // player
        return true;
    default:
        return false;
    }
}

// The label: the compact form from 7000; before, native or (for a Unicode font) UTF-8.
ZVIOStatus ReadLabel(ZVGroup *group, ZVStringRef &r_label, ZVStreamHandle *stream, uint32_t version)
{
    if (version >= kZVStackFileVersion7000)
        return ZVIOReadStringRefNew(r_label, stream, true);
    if ((group->fontattrflags & kZVObjectFontAttrUnicode) != 0)
        return ZVIOReadUTF8CString(r_label, stream, 2);
    return ZVIOReadStringRef(r_label, stream, false, 2);
}
ZVIOStatus WriteLabel(ZVGroup *group, ZVStreamHandle *stream, uint32_t version)
{
    ZVStringRef label = group->label != nullptr ? group->label : ZVEmptyString;
    if (version >= kZVStackFileVersion7000)
        return ZVIOWriteStringRefNew(label, stream, true);
    if ((group->fontattrflags & kZVObjectFontAttrUnicode) != 0)
        return ZVIOWriteUTF8CString(label, stream, 2);
    return ZVIOWriteStringRef(label, stream, false, 2);
}

ZVIOStatus ReadRect(ZVRectangle &r_rect, ZVStreamHandle *stream)
{
    ZVIOStatus status = ZVIOReadInt16(r_rect.x, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadInt16(r_rect.y, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt16(r_rect.width, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt16(r_rect.height, stream);
    return status;
}
ZVIOStatus WriteRect(const ZVRectangle &rect, ZVStreamHandle *stream)
{
    ZVIOStatus status = ZVIOWriteInt16(int16_t(rect.x + ZVObjectSaveOffsetX), stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteInt16(int16_t(rect.y + ZVObjectSaveOffsetY), stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(rect.width, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(rect.height, stream);
    return status;
}

bool MarginsAreDefault(ZVGroup *group)
{
    return group->leftmargin == kDefaultMargin && group->rightmargin == kDefaultMargin &&
           group->topmargin == kDefaultMargin && group->bottommargin == kDefaultMargin;
}

// Reads the child records until the end tag.
ZVIOStatus LoadChildren(ZVGroup *group, ZVStreamHandle *stream, uint32_t version)
{
    for (;;)
    {
        uint8_t tag = 0;
        ZVIOStatus status = ZVIOReadUInt8(tag, stream);
        if (status != kZVIOStatusNormal)
            return status;
        if (tag == kTagEnd)
            return kZVIOStatusNormal;
        if (tag != kTagGroup && tag != kTagScrollbar && !IsControlTag(tag))
            return kZVIOStatusError;
        ZVObject *made = ZVStackCreateChild(tag);
        if (made == nullptr || !ZVObjectIsControl(made))
        {
            ZVObjectDelete(made);
            return kZVIOStatusError; // a class this engine does not have: the rest cannot be read
        }
        ZVControl *child = static_cast<ZVControl *>(made);
        child->owner = group;
        status = child->load(stream, version);
        if (status != kZVIOStatusNormal)
        {
            ZVObjectDelete(child);
            return status;
        }
        if (tag == kTagGroup)
            child->flags = (child->flags & ~kZVGroupFlagShared) | kZVGroupFlagNoBackground;
        if (tag == kTagScrollbar && (group->flags & kZVGroupFlagVScrollbar) != 0 && group->vscrollbar == nullptr)
        {
            group->vscrollbar = child;
            child->state |= kZVControlStateEmbedded;
            child->flags = (child->flags & ~kZVObjectFlagDisabled) | (group->flags & kZVObjectFlagDisabled);
            group->scrollbarwidth = child->rect.width;
        }
        else if (tag == kTagScrollbar && (group->flags & kZVGroupFlagHScrollbar) != 0 && group->hscrollbar == nullptr)
        {
            group->hscrollbar = child;
            child->state |= kZVControlStateEmbedded;
            child->flags = (child->flags & ~kZVObjectFlagDisabled) | (group->flags & kZVObjectFlagDisabled);
        }
        else
            ZVDLListAppendTo(child, group->controls);
    }
}
} // namespace

uint32_t ZVGroup::load(ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVControlLoad(this, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    if ((flags & kZVGroupFlagNoBackground) == 0)
        flags |= kZVGroupFlagShared;
    if ((fontattrflags & kFontAttrInheritedUnicode) != 0)
        fontattrflags |= kZVObjectFontAttrUnicode;
    if ((flags & kZVGroupFlagHasLabel) != 0)
    {
        ZVStringRef read = nullptr;
        if ((status = ReadLabel(this, read, stream, version)) != kZVIOStatusNormal)
            return status;
        ZVValueRelease(label);
        label = read;
    }
    if ((flags & kZVGroupFlagMargins) != 0)
    {
        int16_t *margins[4] = {&leftmargin, &rightmargin, &topmargin, &bottommargin};
        for (int16_t *margin : margins)
            if ((status = ZVIOReadInt16(*margin, stream)) != kZVIOStatusNormal)
                return status;
        if (MarginsAreDefault(this))
            flags &= ~kZVGroupFlagMargins;
    }
    if ((flags & kZVGroupFlagBoundingRect) != 0 && (status = ReadRect(minrect, stream)) != kZVIOStatusNormal)
        return status;
    if ((status = ZVObjectLoadPropSets(this, stream, version)) != kZVIOStatusNormal)
        return status;
    if (s_load_depth >= kZVGroupMaximumDepth)
        return kZVIOStatusError;
    s_load_depth++;
    status = LoadChildren(this, stream, version);
    s_load_depth--;
    if (status != kZVIOStatusNormal)
        return status;
    // Groups of the first format drew no frame of their own when they fitted their children.
    if (version == 1000)
    {
        ZVRectangle content = minrect;
        if ((flags & kZVGroupFlagBoundingRect) == 0)
        {
            ZVRectangle c = ZVGroupComputeContentRect(this);
            content = {int16_t(c.x - leftmargin), int16_t(c.y - topmargin),
                       uint16_t(c.width + leftmargin + rightmargin), uint16_t(c.height + topmargin + bottommargin)};
        }
        if (content.x == rect.x && content.y == rect.y && content.width == rect.width && content.height == rect.height)
            flags &= ~uint32_t(kZVObjectFlagShowBorder | kZVObjectFlagOpaque);
    }
    return kZVIOStatusNormal;
}

uint32_t ZVGroup::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    uint32_t version = ZVStackFileVersion;
    if (label != nullptr && !ZVStringIsEmpty(label))
        flags |= kZVGroupFlagHasLabel;
    else
        flags &= ~kZVGroupFlagHasLabel;
    if (MarginsAreDefault(this))
        flags &= ~kZVGroupFlagMargins;
    else
        flags |= kZVGroupFlagMargins;
    ZVIOStatus status = ZVIOWriteUInt8(kTagGroup, stream);
    if (status == kZVIOStatusNormal)
        status = ZVControlSave(this, stream, part_id, force_extended || (groupflags & kZVGroupClipsToRect) != 0);
    if (status != kZVIOStatusNormal)
        return status;
    int16_t saved_x = ZVObjectSaveOffsetX, saved_y = ZVObjectSaveOffsetY;
    ZVObjectSaveOffsetX = int16_t(saved_x + scrollx);
    ZVObjectSaveOffsetY = int16_t(saved_y + scrolly);
    if ((flags & kZVGroupFlagHasLabel) != 0)
        status = WriteLabel(this, stream, version);
    if (status == kZVIOStatusNormal && (flags & kZVGroupFlagMargins) != 0)
    {
        const int16_t margins[4] = {leftmargin, rightmargin, topmargin, bottommargin};
        for (int16_t margin : margins)
            if (status == kZVIOStatusNormal)
                status = ZVIOWriteInt16(margin, stream);
    }
    if (status == kZVIOStatusNormal && (flags & kZVGroupFlagBoundingRect) != 0)
        status = WriteRect(minrect, stream);
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    if (status == kZVIOStatusNormal && vscrollbar != nullptr)
        status = vscrollbar->save(stream, part_id, false);
    if (status == kZVIOStatusNormal && hscrollbar != nullptr)
        status = hscrollbar->save(stream, part_id, false);
    ZVControl *child = controls;
    while (status == kZVIOStatusNormal && child != nullptr)
    {
        status = child->save(stream, part_id, force_extended);
        child = ZVDLListNext(child);
        if (child == controls)
            break;
    }
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt8(kTagEnd, stream);
    ZVObjectSaveOffsetX = saved_x;
    ZVObjectSaveOffsetY = saved_y;
    return status;
}

// The group's section says whether it clips to its rectangle; no payload.
uint32_t ZVGroup::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    ZVIOStatus status = ZVObjectOutputStreamWriteTag(static_cast<ZVObjectOutputStream *>(stream),
                                                     (groupflags & kZVGroupClipsToRect) != 0 ? 1 : 0, 0);
    return status == kZVIOStatusNormal ? ZVObjectSaveExtended(this, stream, part_id) : status;
}

uint32_t ZVGroup::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    if (length == 0)
        return kZVIOStatusNormal;
    ZVObjectInputStream *input = static_cast<ZVObjectInputStream *>(stream);
    uint32_t tag = 0, section = 0, header = 0;
    ZVIOStatus status = ZVObjectInputStreamReadTag(input, tag, section, header);
    if (status != kZVIOStatusNormal)
        return status;
    if (uint64_t(section) + header > length)
        return kZVIOStatusEOF;
    if ((tag & 1) != 0)
        groupflags |= kZVGroupClipsToRect;
    if ((status = ZVObjectInputStreamRead(input, nullptr, section)) != kZVIOStatusNormal)
        return status;
    uint32_t rest = length - header - section;
    return rest == 0 ? kZVIOStatusNormal : ZVObjectLoadExtended(this, stream, version, rest);
}
