// Paragraph attributes: the optional record, its stored block, the plain-value snapshot, and
// list numbers and labels.
#include "text/paragraph.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/stack_file_stream.h"
#include "text/field_settings.h"

#include <cstdio>

namespace
{

// Keeps a paragraph's attributes in one optional heap record, whose flags word holds presence bits
// as well as the small values for alignment, list style and depth. Setters create the record on
// demand and free it once no presence bit is left, so a null record means that nothing is set.
// Getters test the presence bit before they trust a value. Export and import carry the record
// through a plain struct, while the size, save and load functions have to agree on one block
// layout. List numbers come either from a walk back through the paragraphs or from a running
// counter.
constexpr uint32_t kAlignShift = 20, kStyleShift = 22, kDepthShift = 26;
// Presence bits that bring the packed word into the stored block. The word holds alignment, list
// style, depth and three switches together, so one of these bits is enough to have all of them
// written.
constexpr uint32_t kPackedPresence = kZVParagraphAttrTextAlign | kZVParagraphAttrListStyle | kZVParagraphAttrHGrid |
                                     kZVParagraphAttrVGrid | kZVParagraphAttrDontWrap;

// Makes the record if there is none yet. Callers go on to OR bits into flags without clearing it,
// so a fresh record has to start with no bit set.
bool Ensure(ZVParagraph *paragraph)
{
    return paragraph->attrs != nullptr || ZVMemoryNew(paragraph->attrs);
}

// With several bits in presence, one that is set is enough. A missing record counts as nothing
// set.
bool Has(ZVParagraph *paragraph, uint32_t presence)
{
    return paragraph->attrs != nullptr && (paragraph->attrs->flags & presence) != 0;
}

// The 16-bit fields in stored order with their presence flags.
struct Int16Field
{
    uint32_t presence;
    int16_t ZVParagraphAttrs::*field;
};
// The size, save and load functions all walk this table, so its order is the order in the stream
// and a change to it changes the format. The first entry names two bits because both indents live
// in first_indent: the number is stored once, whichever bit is set.
const Int16Field kInt16Fields[] = {
    {kZVParagraphAttrFirstIndent | kZVParagraphAttrListIndent, &ZVParagraphAttrs::first_indent},
    {kZVParagraphAttrLeftIndent, &ZVParagraphAttrs::left_indent},
    {kZVParagraphAttrRightIndent, &ZVParagraphAttrs::right_indent},
    {kZVParagraphAttrSpaceAbove, &ZVParagraphAttrs::space_above},
    {kZVParagraphAttrSpaceBelow, &ZVParagraphAttrs::space_below},
};

} // namespace

// Makes a deep copy: the target gets its own arrays and its own reference to the metadata. The
// target's old record is gone before the copying starts, so a failure leaves it with no attributes
// and not with its former ones.
bool ZVParagraphCopyAttrs(ZVParagraph *paragraph, ZVParagraph *source)
{
    ZVParagraphFreeAttrs(paragraph);
    if (source->attrs == nullptr)
        return true;
    ZVParagraphAttrs *attrs = nullptr;
    if (!ZVMemoryNew(attrs))
        return false;
    *attrs = *source->attrs;
    // The struct assignment has just copied the source's pointers. They are cleared before
    // anything can fail, because the cleanup below would otherwise free arrays that the source
    // still owns.
    attrs->tabs = nullptr;
    attrs->tab_alignments = nullptr;
    attrs->metadata = source->attrs->metadata != nullptr ? ZVValueRetain(source->attrs->metadata) : nullptr;
    // Attached before the arrays are allocated, so that a failure can go through
    // ZVParagraphFreeAttrs, which also gives back the metadata reference taken above.
    paragraph->attrs = attrs;
    bool ok = true;
    if (attrs->tab_count > 0)
        ok = ZVMemoryNewArray(attrs->tab_count, attrs->tabs);
    if (ok && attrs->tab_alignment_count > 0)
        ok = ZVMemoryNewArray(attrs->tab_alignment_count, attrs->tab_alignments);
    if (!ok)
    {
        attrs->tab_count = attrs->tab_alignment_count = 0;
        ZVParagraphFreeAttrs(paragraph);
        return false;
    }
    for (uint32_t i = 0; i < attrs->tab_count; i++)
        attrs->tabs[i] = source->attrs->tabs[i];
    for (uint32_t i = 0; i < attrs->tab_alignment_count; i++)
        attrs->tab_alignments[i] = source->attrs->tab_alignments[i];
    return true;
}

// The record owns both arrays and one metadata reference, and they go with it. The pointer is set
// to null, so a second call does nothing.
void ZVParagraphFreeAttrs(ZVParagraph *paragraph)
{
    ZVParagraphAttrs *attrs = paragraph->attrs;
    if (attrs == nullptr)
        return;
    ZVMemoryDeleteArray(attrs->tabs);
    ZVMemoryDeleteArray(attrs->tab_alignments);
    ZVValueRelease(attrs->metadata);
    ZVMemoryDelete(attrs);
    paragraph->attrs = nullptr;
}

// Looks at presence bits only. Value bits left over for alignment, style or depth do not keep a
// record alive.
void ZVParagraphFreeAttrsIfEmpty(ZVParagraph *paragraph)
{
    if (paragraph->attrs != nullptr && (paragraph->attrs->flags & kZVParagraphAttrPresence) == 0)
        ZVParagraphFreeAttrs(paragraph);
}

// ---- Setters -------------------------------------------------------------------------------------

bool ZVParagraphAttrsSetPresence(ZVParagraph *paragraph, uint32_t presence, bool set)
{
    if (!set)
    {
        // After clearing, the record may be freed by the next call, so callers have to test
        // paragraph->attrs again before they touch it.
        if (paragraph->attrs != nullptr)
            paragraph->attrs->flags &= ~presence;
        ZVParagraphFreeAttrsIfEmpty(paragraph);
        return true;
    }
    if (!Ensure(paragraph))
        return false;
    paragraph->attrs->flags |= presence;
    return true;
}

bool ZVParagraphSetTextAlign(ZVParagraph *paragraph, bool set, uint32_t align)
{
    if (!ZVParagraphAttrsSetPresence(paragraph, kZVParagraphAttrTextAlign, set))
        return false;
    // Clearing the last presence bit has already freed the record, hence the test. The value bits
    // return to 0 on clearing, and on setting only the low two bits of align count, so 5 is kept
    // as 1.
    if (paragraph->attrs != nullptr)
        paragraph->attrs->flags = (paragraph->attrs->flags & ~(3u << kAlignShift)) | ((set ? align & 3 : 0) << kAlignShift);
    return true;
}

// Style 0 takes the paragraph out of its list and wipes style and depth together. A change from
// one list style to another keeps the depth, while a paragraph that was in no list starts at depth
// 0.
bool ZVParagraphSetListStyle(ZVParagraph *paragraph, uint32_t style)
{
    if (style == 0)
    {
        if (paragraph->attrs != nullptr)
            paragraph->attrs->flags &= ~(kZVParagraphAttrListStyle | (0xFu << kStyleShift) | (0xFu << kDepthShift));
        ZVParagraphFreeAttrsIfEmpty(paragraph);
        return true;
    }
    // Asked before the flags change, since the answer decides whether the depth bits are still
    // meaningful or have to be reset.
    bool had = Has(paragraph, kZVParagraphAttrListStyle);
    if (!Ensure(paragraph))
        return false;
    uint32_t &flags = paragraph->attrs->flags;
    if (!had)
        flags &= ~(0xFu << kDepthShift);
    flags = (flags & ~(0xFu << kStyleShift)) | ((style & 0xF) << kStyleShift) | kZVParagraphAttrListStyle;
    return true;
}

// A depth can only be read back together with a list style, so a paragraph outside a list first
// becomes a disc item. Four bits are kept: 15 is the deepest level and 16 wraps to 0.
bool ZVParagraphSetListDepth(ZVParagraph *paragraph, uint32_t depth)
{
    if (!Has(paragraph, kZVParagraphAttrListStyle) && !ZVParagraphSetListStyle(paragraph, kZVListStyleDisc))
        return false;
    uint32_t &flags = paragraph->attrs->flags;
    flags = (flags & ~(0xFu << kDepthShift)) | ((depth & 0xF) << kDepthShift);
    return true;
}

// An index of 0 stands for no explicit number and clears the attribute, so a list cannot be made
// to start at 0 this way.
bool ZVParagraphSetListIndex(ZVParagraph *paragraph, uint16_t index)
{
    if (!ZVParagraphAttrsSetPresence(paragraph, kZVParagraphAttrListIndex, index != 0))
        return false;
    if (paragraph->attrs != nullptr)
        paragraph->attrs->list_index = index;
    return true;
}

// Null and an empty string both remove the metadata. Otherwise the record holds the interned
// string and releases it in ZVParagraphFreeAttrs or on the next call here.
bool ZVParagraphSetMetadata(ZVParagraph *paragraph, ZVStringRef value)
{
    if (paragraph->attrs != nullptr)
    {
        ZVValueRelease(paragraph->attrs->metadata);
        paragraph->attrs->metadata = nullptr;
    }
    if (value == nullptr || ZVStringGetLength(value) == 0)
        return ZVParagraphAttrsSetPresence(paragraph, kZVParagraphAttrMetadata, false);
    ZVStringRef unique = nullptr;
    if (!Ensure(paragraph) || !ZVValueInter(value, unique))
        return false;
    paragraph->attrs->metadata = unique;
    paragraph->attrs->flags |= kZVParagraphAttrMetadata;
    return true;
}

// A null value clears the attribute, but the number stays in a record that lives on, which is why
// readers go by the presence bit. Pass a single bit: the two indent tests below compare presence
// as a whole.
bool ZVParagraphSetInt16(ZVParagraph *paragraph, uint32_t presence, const int16_t *value)
{
    if (!ZVParagraphAttrsSetPresence(paragraph, presence, value != nullptr))
        return false;
    if (value == nullptr)
        return true;
    // The first and the list indent share one field.
    if (presence == kZVParagraphAttrFirstIndent)
        paragraph->attrs->flags &= ~kZVParagraphAttrListIndent;
    // Setting one indent withdraws the other. If both bits stayed set, one number would be read as
    // a first-line indent and as a list indent at once.
    if (presence == kZVParagraphAttrListIndent)
        paragraph->attrs->flags &= ~kZVParagraphAttrFirstIndent;
    for (const Int16Field &f : kInt16Fields)
        if ((f.presence & presence) != 0)
            paragraph->attrs->*f.field = *value;
    return true;
}

// Shared by tab stops and tab alignments. Null values remove the attribute and must come with a
// count of 0, while a non-null pointer with a count of 0 sets an explicit empty list that
// overrides the field's.
template <typename T>
static bool SetArray(ZVParagraph *paragraph, uint32_t presence, const T *values, uint16_t count, T *ZVParagraphAttrs::*field,
                     uint16_t ZVParagraphAttrs::*counter)
{
    // Copied before the old array is freed, so the caller may pass the paragraph's own array, and
    // a failed allocation leaves the present values as they were.
    T *copy = nullptr;
    if (count > 0 && !ZVMemoryNewArray(count, copy))
        return false;
    for (uint32_t i = 0; i < count; i++)
        copy[i] = values[i];
    if (paragraph->attrs != nullptr)
    {
        ZVMemoryDeleteArray(paragraph->attrs->*field);
        paragraph->attrs->*field = nullptr;
        paragraph->attrs->*counter = 0;
    }
    if (values == nullptr)
        return ZVParagraphAttrsSetPresence(paragraph, presence, false);
    // This can fail only when there was no record to begin with. The copy belongs to nobody yet at
    // that point and has to be freed here.
    if (!ZVParagraphAttrsSetPresence(paragraph, presence, true))
    {
        ZVMemoryDeleteArray(copy);
        return false;
    }
    paragraph->attrs->*field = copy;
    paragraph->attrs->*counter = count;
    return true;
}

bool ZVParagraphSetTabStops(ZVParagraph *paragraph, const uint16_t *tabs, uint16_t count)
{
    return SetArray(paragraph, kZVParagraphAttrTabStops, tabs, count, &ZVParagraphAttrs::tabs, &ZVParagraphAttrs::tab_count);
}

bool ZVParagraphSetTabAlignments(ZVParagraph *paragraph, const int32_t *alignments, uint16_t count)
{
    return SetArray(paragraph, kZVParagraphAttrTabAlignments, alignments, count, &ZVParagraphAttrs::tab_alignments,
                    &ZVParagraphAttrs::tab_alignment_count);
}

// ---- Effective values ----------------------------------------------------------------------------

uint32_t ZVParagraphGetTextAlign(ZVParagraph *paragraph)
{
    // The paragraph's own alignment wins, even when it is 0. Only without the presence bit does
    // the field's alignment apply.
    if (Has(paragraph, kZVParagraphAttrTextAlign))
        return (paragraph->attrs->flags >> kAlignShift) & 3;
    return (ZVFieldSettingsGet(paragraph->owner).flags & kZVFieldFlagTextAlignMask) >> kZVFieldFlagTextAlignShift;
}
uint32_t ZVParagraphGetListStyle(ZVParagraph *paragraph)
{
    return Has(paragraph, kZVParagraphAttrListStyle) ? (paragraph->attrs->flags >> kStyleShift) & 0xF : 0;
}
uint32_t ZVParagraphGetListDepth(ZVParagraph *paragraph)
{
    return Has(paragraph, kZVParagraphAttrListStyle) ? (paragraph->attrs->flags >> kDepthShift) & 0xF : 0;
}
uint16_t ZVParagraphGetListIndex(ZVParagraph *paragraph)
{
    return Has(paragraph, kZVParagraphAttrListIndex) ? paragraph->attrs->list_index : 0;
}
bool ZVParagraphIsHidden(ZVParagraph *paragraph) { return Has(paragraph, kZVParagraphAttrHidden); }
ZVStringRef ZVParagraphGetMetadata(ZVParagraph *paragraph)
{
    // The string is handed out without an extra reference. It belongs to the record, so a caller
    // that keeps it past the next change must retain it.
    return Has(paragraph, kZVParagraphAttrMetadata) ? paragraph->attrs->metadata : ZVNameGetString(ZVEmptyName);
}

// ---- Snapshots -----------------------------------------------------------------------------------

void ZVParagraphExportStyle(ZVParagraph *paragraph, ZVParagraphStyle &r_style)
{
    // Starts from a default style, so a paragraph without a record exports one with nothing
    // present. Numbers are copied even when their bit is off, and the has_ bytes say which of them
    // count.
    r_style = ZVParagraphStyle();
    const ZVParagraphAttrs *a = paragraph->attrs;
    if (a == nullptr)
        return;
    uint32_t f = a->flags;
    r_style.has_1 = uint8_t(f & 0xFF);
    r_style.has_2 = uint8_t((f >> 8) & 0xFF);
    r_style.has_3 = uint8_t(((f & kZVParagraphAttrMetadata) != 0 ? 1 : 0) | ((f & kZVParagraphAttrListIndex) != 0 ? 2 : 0));
    // Alignment sits in bits 0 and 1, style in bits 2 to 5 and depth in bits 6 to 9. Alignment 1,
    // style 4 and depth 2 give 1 + 16 + 128 = 145.
    r_style.packed = ((f >> kAlignShift) & 3) | (((f >> kStyleShift) & 0xF) << 2) | (((f >> kDepthShift) & 0xF) << 6);
    r_style.switches = uint8_t((a->switches & 0x7) | ((f & kZVParagraphAttrHidden) != 0 ? kZVParagraphSwitchHidden : 0));
    r_style.border_width = a->border_width;
    r_style.padding = a->padding;
    // One stored field feeds two style fields, picked by the presence bit. A list indent is
    // exported without its sign, so -24 becomes 24.
    if ((f & kZVParagraphAttrListIndent) != 0)
        r_style.list_indent = int16_t(a->first_indent < 0 ? -a->first_indent : a->first_indent);
    if ((f & kZVParagraphAttrFirstIndent) != 0)
        r_style.first_indent = a->first_indent;
    r_style.left_indent = a->left_indent;
    r_style.right_indent = a->right_indent;
    r_style.space_above = a->space_above;
    r_style.space_below = a->space_below;
    r_style.tab_count = a->tab_count;
    // Only the pointer is taken here, and the metadata below is not retained either. The snapshot
    // is usable only as long as the paragraph keeps this record and its tab array.
    r_style.tabs = a->tabs;
    r_style.background_color = a->background_color;
    r_style.border_color = a->border_color;
    r_style.metadata = a->metadata;
    r_style.list_index = a->list_index;
}

// Replaces the whole record with the snapshot. Plain numbers are written straight into it, while
// tab stops, metadata and index go through their setters, which copy or retain what they need. The
// first failure stops the setters and is returned, with the fields set so far left in place.
bool ZVParagraphImportStyle(ZVParagraph *paragraph, const ZVParagraphStyle &s)
{
    ZVParagraphFreeAttrs(paragraph);
    if (!Ensure(paragraph))
        return false;
    ZVParagraphAttrs &a = *paragraph->attrs;
    uint32_t f = s.has_1 | (uint32_t(s.has_2) << 8);
    // The bit is held back until ZVParagraphSetTabStops has made its copy, so a failed allocation
    // cannot leave the bit set without an array behind it.
    f &= ~kZVParagraphAttrTabStops;
    a.flags = f;
    a.flags |= ((s.packed & 3) << kAlignShift) | (((s.packed >> 2) & 0xF) << kStyleShift) |
               (((s.packed >> 6) & 0xF) << kDepthShift);
    a.switches = s.switches & 0x7;
    a.border_width = s.border_width;
    a.padding = s.padding;
    if ((f & kZVParagraphAttrFirstIndent) != 0)
        a.first_indent = s.first_indent;
    if ((f & kZVParagraphAttrListIndent) != 0)
        a.first_indent = s.list_indent; // applied after the first indent: they share the field
    // When a snapshot claims both indents, the list indent wins, in the value as well as in the
    // bit.
    if ((f & kZVParagraphAttrListIndent) != 0)
        a.flags &= ~kZVParagraphAttrFirstIndent;
    a.left_indent = s.left_indent;
    a.right_indent = s.right_indent;
    a.space_above = s.space_above;
    a.space_below = s.space_below;
    a.background_color = s.background_color;
    a.border_color = s.border_color;
    bool ok = true;
    if ((s.has_1 & 0x80) != 0)
        ok = ZVParagraphSetTabStops(paragraph, s.tabs, s.tab_count);
    if (ok && (s.has_3 & 1) != 0)
        ok = ZVParagraphSetMetadata(paragraph, s.metadata);
    if (ok && (s.has_3 & 2) != 0)
        ok = ZVParagraphSetListIndex(paragraph, s.list_index);
    if (ok && (s.switches & kZVParagraphSwitchHidden) != 0)
        ok = ZVParagraphAttrsSetPresence(paragraph, kZVParagraphAttrHidden, true);
    // Tested again because the setters above can fail or free a record that has become empty. For
    // the same reason the reference a is not used after the first of them.
    if (paragraph->attrs != nullptr && (s.switches & kZVParagraphSwitchHidden) != 0)
        paragraph->attrs->switches |= kZVParagraphSwitchHidden;
    ZVParagraphFreeAttrsIfEmpty(paragraph);
    return ok;
}

// ---- The stored block ----------------------------------------------------------------------------

constexpr uint16_t kExtendedTabAlignments = 0x8;

// Bits 16 to 18 of the flags become bits 0 to 2 of the extended word. The low 16 bits are stored
// on their own, and the value bits from 20 up travel in the packed word.
static uint16_t ExtendedFlags(uint32_t flags)
{
    return uint16_t((flags >> 16) & 0x7);
}

// Tab alignments follow everything else in the block, marked by bit 3 of the extended flags:
// readers that do not know them skip them by the block's length.
static bool HasTabAlignments(const ZVParagraphAttrs *a)
{
    // The bit alone does not suffice. An empty alignment list writes nothing, so after loading it
    // counts as not set.
    return (a->flags & kZVParagraphAttrTabAlignments) != 0 && a->tab_alignment_count > 0;
}

// Counts the bytes of the block without its length prefix and has to mirror ZVParagraphSaveAttrs
// condition by condition. A left indent and three tab stops take 2 for the flags, 2 for the indent
// and 2 + 6 for the stops: 12 bytes. No record still takes 2, for a flags word of 0.
uint32_t ZVParagraphAttrsSize(ZVParagraph *paragraph)
{
    const ZVParagraphAttrs *a = paragraph->attrs;
    if (a == nullptr)
        return 2;
    uint32_t f = a->flags, size = 2;
    if ((f & kPackedPresence) != 0)
        size += 2;
    if ((f & kZVParagraphAttrBorderWidth) != 0)
        size += 1;
    for (const Int16Field &field : kInt16Fields)
        if ((f & field.presence) != 0)
            size += 2;
    if ((f & kZVParagraphAttrTabStops) != 0)
        size += 2 + 2 * a->tab_count;
    if ((f & kZVParagraphAttrBackColor) != 0)
        size += 4;
    if ((f & kZVParagraphAttrBorderColor) != 0)
        size += 4;
    if ((f & kZVParagraphAttrPadding) != 0)
        size += 1;
    uint16_t extended = ExtendedFlags(f);
    // The extended word is needed for the alignments too, because its bit 3 is what announces
    // them.
    if (extended != 0 || HasTabAlignments(a))
        size += 2;
    if ((extended & 2) != 0)
        size += ZVStringGetStoredSize(a->metadata);
    if ((extended & 4) != 0)
        size += 2;
    if (HasTabAlignments(a))
        size += 2 + 4 * a->tab_alignment_count;
    return size;
}

// Each step runs only while the status is normal, so the first error ends the writing and is what
// the caller gets. A paragraph without a record is written through an empty one, giving a length
// of 2 and zero flags.
uint32_t ZVParagraphSaveAttrs(ZVParagraph *paragraph, ZVStreamHandle *stream)
{
    static const ZVParagraphAttrs kNone = {};
    const ZVParagraphAttrs &a = paragraph->attrs != nullptr ? *paragraph->attrs : kNone;
    uint32_t f = a.flags;
    // The length goes out before the content. The loader seeks by it, so a wrong size would put
    // off everything read after this block.
    ZVIOStatus status = ZVIOWriteCompactLength(ZVParagraphAttrsSize(paragraph), stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(uint16_t(f & 0xFFFF), stream);
    if (status == kZVIOStatusNormal && (f & kPackedPresence) != 0)
    {
        // The same layout as in the snapshot, with the switches added from bit 10 up. Alignment 2,
        // style 5, depth 1 and a vertical grid give 2 + 20 + 64 + 1024 = 1110.
        uint16_t packed = uint16_t(((f >> kAlignShift) & 3) | (((f >> kStyleShift) & 0xF) << 2) |
                                   (((f >> kDepthShift) & 0xF) << 6) |
                                   ((a.switches & kZVParagraphSwitchVGrid) != 0 ? 1 << 10 : 0) |
                                   ((a.switches & kZVParagraphSwitchHGrid) != 0 ? 1 << 11 : 0) |
                                   ((a.switches & kZVParagraphSwitchDontWrap) != 0 ? 1 << 12 : 0));
        status = ZVIOWriteUInt16(packed, stream);
    }
    if (status == kZVIOStatusNormal && (f & kZVParagraphAttrBorderWidth) != 0)
        status = ZVIOWriteUInt8(a.border_width, stream);
    for (const Int16Field &field : kInt16Fields)
        if (status == kZVIOStatusNormal && (f & field.presence) != 0)
            status = ZVIOWriteInt16(a.*field.field, stream);
    if (status == kZVIOStatusNormal && (f & kZVParagraphAttrTabStops) != 0)
    {
        status = ZVIOWriteUInt16(a.tab_count, stream);
        for (uint32_t i = 0; i < a.tab_count && status == kZVIOStatusNormal; i++)
            status = ZVIOWriteUInt16(a.tabs[i], stream);
    }
    if (status == kZVIOStatusNormal && (f & kZVParagraphAttrBackColor) != 0)
        status = ZVIOWriteUInt32(a.background_color, stream);
    if (status == kZVIOStatusNormal && (f & kZVParagraphAttrBorderColor) != 0)
        status = ZVIOWriteUInt32(a.border_color, stream);
    if (status == kZVIOStatusNormal && (f & kZVParagraphAttrPadding) != 0)
        status = ZVIOWriteUInt8(a.padding, stream);
    uint16_t extended = uint16_t(ExtendedFlags(f) | (HasTabAlignments(&a) ? kExtendedTabAlignments : 0));
    if (status == kZVIOStatusNormal && extended != 0)
        status = ZVIOWriteUInt16(extended, stream);
    if (status == kZVIOStatusNormal && (extended & 2) != 0)
        status = ZVIOWriteStringRefNew(a.metadata, stream, ZVStackFileVersion >= 7000);
    if (status == kZVIOStatusNormal && (extended & 4) != 0)
        status = ZVIOWriteUInt16(a.list_index, stream);
    if (status == kZVIOStatusNormal && HasTabAlignments(&a))
    {
        status = ZVIOWriteUInt16(a.tab_alignment_count, stream);
        for (uint32_t i = 0; i < a.tab_alignment_count && status == kZVIOStatusNormal; i++)
            status = ZVIOWriteInt32(a.tab_alignments[i], stream);
    }
    return status;
}

// Reads the parts in the order ZVParagraphSaveAttrs writes them. version only chooses the form of
// the metadata string. On an error the parts already read stay in the record, which still owns
// them, so freeing the attributes cleans up.
uint32_t ZVParagraphLoadAttrs(ZVParagraph *paragraph, ZVStreamHandle *stream, uint32_t version)
{
    ZVParagraphFreeAttrs(paragraph);
    uint32_t length = 0;
    ZVIOStatus status = ZVIOReadCompactLength(length, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // The length does not count its own bytes, so the end is measured from the position after it.
    int64_t end = ZVStreamTell(stream) + length;
    uint16_t flags = 0;
    if ((status = ZVIOReadUInt16(flags, stream)) != kZVIOStatusNormal)
        return status;
    if (!Ensure(paragraph))
        return kZVIOStatusError;
    ZVParagraphAttrs &a = *paragraph->attrs;
    a.flags = flags;
    if ((flags & kPackedPresence) != 0)
    {
        uint16_t packed = 0;
        if ((status = ZVIOReadUInt16(packed, stream)) != kZVIOStatusNormal)
            return status;
        a.flags |= (uint32_t(packed & 3) << kAlignShift) | (uint32_t((packed >> 2) & 0xF) << kStyleShift) |
                   (uint32_t((packed >> 6) & 0xF) << kDepthShift);
        a.switches = uint8_t(((packed >> 10) & 1 ? kZVParagraphSwitchVGrid : 0) |
                             ((packed >> 11) & 1 ? kZVParagraphSwitchHGrid : 0) |
                             ((packed >> 12) & 1 ? kZVParagraphSwitchDontWrap : 0));
    }
    if ((flags & kZVParagraphAttrBorderWidth) != 0 && (status = ZVIOReadUInt8(a.border_width, stream)) != kZVIOStatusNormal)
        return status;
    for (const Int16Field &field : kInt16Fields)
        if ((flags & field.presence) != 0 && (status = ZVIOReadInt16(a.*field.field, stream)) != kZVIOStatusNormal)
            return status;
    if ((flags & kZVParagraphAttrTabStops) != 0)
    {
        uint16_t count = 0;
        if ((status = ZVIOReadUInt16(count, stream)) != kZVIOStatusNormal)
            return status;
        // Checked before allocating, so that a damaged count cannot ask for memory the block has
        // no data for. With 8 bytes left, a count of 5 needs 10 and is refused.
        if (int64_t(count) * 2 > end - ZVStreamTell(stream))
            return kZVIOStatusError; // more stops than the block holds
        if (count > 0 && !ZVMemoryNewArray(count, a.tabs))
            return kZVIOStatusError;
        a.tab_count = count;
        for (uint32_t i = 0; i < count; i++)
            if ((status = ZVIOReadUInt16(a.tabs[i], stream)) != kZVIOStatusNormal)
                return status;
    }
    if ((flags & kZVParagraphAttrBackColor) != 0 && (status = ZVIOReadUInt32(a.background_color, stream)) != kZVIOStatusNormal)
        return status;
    if ((flags & kZVParagraphAttrBorderColor) != 0 && (status = ZVIOReadUInt32(a.border_color, stream)) != kZVIOStatusNormal)
        return status;
    if ((flags & kZVParagraphAttrPadding) != 0 && (status = ZVIOReadUInt8(a.padding, stream)) != kZVIOStatusNormal)
        return status;
    // The extended word has no bit in the main flags. Its presence shows only in the length: a
    // block without it ends here.
    if (end - ZVStreamTell(stream) >= 2)
    {
        uint16_t extended = 0;
        if ((status = ZVIOReadUInt16(extended, stream)) != kZVIOStatusNormal)
            return status;
        a.flags |= uint32_t(extended & 0x7) << 16;
        if ((extended & 1) != 0)
            a.switches |= kZVParagraphSwitchHidden;
        if ((extended & 2) != 0)
        {
            ZVStringRef read = nullptr;
            if ((status = ZVIOReadStringRefNew(read, stream, version >= 7000)) != kZVIOStatusNormal)
                return status;
            if (!ZVValueInterAndRelease(read, a.metadata))
            {
                ZVValueRelease(read);
                return kZVIOStatusError;
            }
        }
        if ((extended & 4) != 0 && (status = ZVIOReadUInt16(a.list_index, stream)) != kZVIOStatusNormal)
            return status;
        if ((extended & kExtendedTabAlignments) != 0)
        {
            uint16_t count = 0;
            if ((status = ZVIOReadUInt16(count, stream)) != kZVIOStatusNormal)
                return status;
            if (int64_t(count) * 4 > end - ZVStreamTell(stream))
                return kZVIOStatusError;
            if (count > 0 && !ZVMemoryNewArray(count, a.tab_alignments))
                return kZVIOStatusError;
            a.tab_alignment_count = count;
            for (uint32_t i = 0; i < count; i++)
                if ((status = ZVIOReadInt32(a.tab_alignments[i], stream)) != kZVIOStatusNormal)
                    return status;
            // Set only for a real list, in step with HasTabAlignments. The bit is not among the
            // three copied from the extended word above.
            if (count > 0)
                a.flags |= kZVParagraphAttrTabAlignments;
        }
    }
    // Reading past the end means that content and length disagree. Stopping short is allowed, and
    // the seek skips the rest so that the stream stands right after the block.
    if (ZVStreamTell(stream) > end || ZVStreamSeek(stream, end) != 0)
        return kZVIOStatusError;
    // A block with zero flags leaves no record behind, so a paragraph saved without attributes
    // comes back without them.
    ZVParagraphFreeAttrsIfEmpty(paragraph);
    return kZVIOStatusNormal;
}

// ---- Lists ---------------------------------------------------------------------------------------

int32_t ZVParagraphGetListNumber(ZVParagraph *paragraph, ZVParagraph *first)
{
    // An explicit index settles the number at once. Otherwise the walk goes back from the
    // paragraph until the list ends or an explicit index is met. first has to be the paragraph
    // itself or one reached by going back, as nothing else is sure to end the loop.
    uint16_t explicit_index = ZVParagraphGetListIndex(paragraph);
    if (explicit_index != 0)
        return explicit_index;
    uint32_t style = ZVParagraphGetListStyle(paragraph), depth = ZVParagraphGetListDepth(paragraph);
    int32_t count = 1;
    for (ZVParagraph *p = paragraph; p != first;)
    {
        p = p->prev_paragraph();
        uint32_t s = ZVParagraphGetListStyle(p), d = ZVParagraphGetListDepth(p);
        if (s == kZVListStyleNone)
            break;
        // Nested items and skipped items at the same depth do not count and do not break the list,
        // so numbering goes on across them.
        if (d > depth || (d == depth && s == kZVListStyleSkip))
            continue;
        if (d < depth || s != style)
            break;
        uint16_t index = ZVParagraphGetListIndex(p);
        // The explicit number carries forward. If an item has index 5 and two plain items follow,
        // the second of them meets it with count 2 and gets 7.
        if (index != 0)
            return count + index;
        count++;
    }
    return count;
}

// Numbers below 1 give only the period in the Latin and Roman styles. Bullets and other styles
// without a number give an empty string.
bool ZVListFormatLabel(uint32_t style, int32_t number, ZVStringRef &r_label)
{
    char buffer[64];
    uint32_t length = 0;
    switch (style)
    {
    case kZVListStyleDecimal:
        length = uint32_t(snprintf(buffer, sizeof(buffer), "%d.", number));
        break;
    case kZVListStyleLowerLatin:
    case kZVListStyleUpperLatin:
    {
        char letters[16];
        uint32_t count = 0;
        char base = style == kZVListStyleLowerLatin ? 'a' : 'A';
        // Letters come out last first and run without a zero digit, hence the n - 1. For 28, 27 %
        // 26 gives b and 27 / 26 leaves 1, which gives a: the label is "ab.". 26 is still a single
        // z.
        for (int64_t n = number; n > 0 && count < sizeof(letters); n = (n - 1) / 26)
            letters[count++] = char(base + (n - 1) % 26);
        while (count > 0)
            buffer[length++] = letters[--count];
        buffer[length++] = '.';
        break;
    }
    case kZVListStyleLowerRoman:
    case kZVListStyleUpperRoman:
    {
        static const struct { int32_t value; const char *text; } kPairs[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
        };
        // The limit keeps the text short enough for the buffer, since each further thousand would
        // add an m. 4000 and everything above it read "mmmm.".
        int32_t n = number < 4000 ? number : 4000;
        // Goes from the largest value down, with pairs such as cm and iv as entries of their own,
        // so plain subtraction is enough: 1994 gives m, cm, xc, iv.
        for (const auto &pair : kPairs)
            for (; n >= pair.value; n -= pair.value)
                for (const char *c = pair.text; *c != 0; c++)
                    buffer[length++] = style == kZVListStyleUpperRoman ? char(*c - 'a' + 'A') : *c;
        buffer[length++] = '.';
        break;
    }
    default:
        break;
    }
    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(buffer), length, r_label);
}

bool ZVParagraphGetListLabel(ZVParagraph *paragraph, ZVParagraph *first, ZVStringRef &r_label)
{
    return ZVListFormatLabel(ZVParagraphGetListStyle(paragraph), ZVParagraphGetListNumber(paragraph, first), r_label);
}

// Without Unicode the bullet styles share one byte. With it, disc and circle have their own
// characters and any other style gets the last one.
unichar_t ZVListBulletChar(uint32_t style, bool unicode)
{
    if (!unicode)
        return 0x95;
    return style == kZVListStyleDisc ? 0x2022 : style == kZVListStyleCircle ? 0x25E6 : 0x25AA;
}

// Numbers paragraphs in a single forward pass, without walking back for each one. The counter
// keeps a style and a number per depth, must start with its styles at 0 and has to see the
// paragraphs in text order. 0 is the answer for items that have no number.
int32_t ZVListCounterNext(uint32_t style, ZVListCounter &x_counter, uint32_t depth, uint16_t index)
{
    depth &= 0xF;
    if (style == kZVListStyleNone)
    {
        if (!x_counter.active)
            return 1;
        x_counter.active = 0;
        for (uint8_t &s : x_counter.styles)
            s = 0;
        return 0;
    }
    // An item ends the numbering of all deeper levels. After 1, 2 at depth 0 and 1, 2 at depth 1,
    // the next item at depth 0 is 3, and a later one at depth 1 starts again at 1.
    if (x_counter.active)
    {
        for (uint32_t d = depth + 1; d < 16; d++)
            x_counter.styles[d] = 0;
        x_counter.active = 0;
    }
    // Bullets and skipped items leave the style and number at their own depth alone, so a numbered
    // item after a skipped one goes on counting.
    if (style <= kZVListStyleSquare || style == kZVListStyleSkip)
        return 0;
    if (x_counter.styles[depth] != style)
        x_counter.counters[depth] = 0;
    x_counter.styles[depth] = uint8_t(style);
    // An explicit index replaces the count and later items go on from it: 5 is followed by 6.
    x_counter.counters[depth] = index != 0 ? index : x_counter.counters[depth] + 1;
    x_counter.active = 1;
    return x_counter.counters[depth];
}
