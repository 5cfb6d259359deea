// The export walk over a character range of field text, the plain, list and formatted text
// built on it, and plain text made into paragraphs. Every exporter is a callback of the walk;
// every importer builds a whole paragraph list that the field then takes for a card.
#include "text/export.h"

#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "text/line.h"
#include "text/html.h"
#include "text/rtf.h"
#include "text/styled_text.h"

// The end of the laid-out line that holds the offset: lines end at block ends. A paragraph not
// laid out is one line.
static int32_t LaidOutLineEnd(ZVParagraph *paragraph, int32_t offset)
{
    // This value is returned when no laid-out line claims the offset: the paragraph has no lines,
    // or the offset lies at or past the end of the last block of the last line.
    int32_t length = int32_t(ZVParagraphGetLength(paragraph));
    ZVLine *line = paragraph->lines;
    // Lines form a ring, so the step turns to null on coming back to the first one. Ends are
    // exclusive: with lines ending at 5 and 9, offset 4 gives 5 and offset 5 already gives 9.
    for (ZVLine *l = line; l != nullptr; l = l->next_line() != line ? l->next_line() : nullptr)
        if (l->last_block != nullptr && offset < l->last_block->start + l->last_block->length)
            return l->last_block->start + l->last_block->length;
    return length;
}

int32_t ZVFieldText::GetLineEnd(ZVParagraph *paragraph, int32_t offset) { return LaidOutLineEnd(paragraph, offset); }

// ---- Styles ------------------------------------------------------------------------------------

// The default overlaid with the paragraph's own attributes, keeping the paragraph's presence bits.
static void OverlayParagraphStyle(const ZVParagraphStyle &base, ZVParagraph *paragraph, ZVParagraphStyle &r_style)
{
    ZVParagraphStyle own;
    ZVParagraphExportStyle(paragraph, own);
    // Values start from the default, but the presence bits are the paragraph's own. A callback can
    // thus read the effective value and still tell whether the paragraph set it.
    r_style = base;
    r_style.has_1 = own.has_1;
    r_style.has_2 = own.has_2;
    r_style.has_3 = own.has_3;
    // The low two bits of packed and the rest of it are separate attributes with separate presence
    // bits, so each merge must keep the other part. With base 6 and own 1 under bit 0x1 alone, the
    // result is (6 & ~3) | 1 = 5.
    if ((own.has_1 & 0x1) != 0)
        r_style.packed = (r_style.packed & ~3u) | (own.packed & 3);
    if ((own.has_1 & 0x2) != 0)
        r_style.packed = (r_style.packed & 3) | (own.packed & ~3u);
    if ((own.has_1 & 0x4) != 0)
        r_style.first_indent = own.first_indent;
    if ((own.has_1 & 0x8) != 0)
        r_style.left_indent = own.left_indent;
    if ((own.has_1 & 0x10) != 0)
        r_style.right_indent = own.right_indent;
    if ((own.has_1 & 0x20) != 0)
        r_style.space_above = own.space_above;
    if ((own.has_1 & 0x40) != 0)
        r_style.space_below = own.space_below;
    // The count and the tabs share one presence bit and must be taken together, or the count would
    // describe another array.
    if ((own.has_1 & 0x80) != 0)
    {
        r_style.tab_count = own.tab_count;
        r_style.tabs = own.tabs;
    }
    if ((own.has_2 & 0x1) != 0)
        r_style.background_color = own.background_color;
    if ((own.has_2 & 0x2) != 0)
        r_style.border_width = own.border_width;
    if ((own.has_2 & 0x4) != 0)
        r_style.list_indent = own.list_indent;
    // These switches share one byte, so each is merged through its own mask. The presence bit and
    // the switch bit are different numbers, hence the pairs.
    static const struct { uint8_t presence, bit; } kSwitches[] = {
        {0x8, kZVParagraphSwitchHGrid}, {0x10, kZVParagraphSwitchVGrid}, {0x40, kZVParagraphSwitchDontWrap}};
    for (const auto &s : kSwitches)
        if ((own.has_2 & s.presence) != 0)
            r_style.switches = uint8_t((r_style.switches & ~s.bit) | (own.switches & s.bit));
    // No presence bit is tested for the hidden switch: the paragraph's own value wins even when it
    // is off, so a default can't hide a paragraph.
    r_style.switches = uint8_t((r_style.switches & ~kZVParagraphSwitchHidden) | (own.switches & kZVParagraphSwitchHidden));
    if ((own.has_2 & 0x20) != 0)
        r_style.border_color = own.border_color;
    if ((own.has_2 & 0x80) != 0)
        r_style.padding = own.padding;
    if ((own.has_3 & 1) != 0)
        r_style.metadata = own.metadata;
    if ((own.has_3 & 2) != 0)
        r_style.list_index = own.list_index;
}

static void OverlayCharacterStyle(const ZVCharacterStyle &base, ZVBlock *block, ZVCharacterStyle &r_style)
{
    // Works as the paragraph overlay does: values fall back to the base, while the presence bits
    // say what the block itself sets. The text shift has its bit in has_2, the others in has_1.
    ZVCharacterStyle own;
    ZVBlockExportStyle(block, own);
    r_style = base;
    r_style.has_1 = own.has_1;
    r_style.has_2 = own.has_2;
    if ((own.has_1 & ZVCharacterStyle::kForeColor) != 0)
        r_style.fore_color = own.fore_color;
    if ((own.has_1 & ZVCharacterStyle::kBackColor) != 0)
        r_style.back_color = own.back_color;
    if ((own.has_1 & ZVCharacterStyle::kLink) != 0)
        r_style.link = own.link;
    if ((own.has_1 & ZVCharacterStyle::kImageSource) != 0)
        r_style.image_source = own.image_source;
    if ((own.has_1 & ZVCharacterStyle::kMetadata) != 0)
        r_style.metadata = own.metadata;
    if ((own.has_1 & ZVCharacterStyle::kFontName) != 0)
        r_style.font_name = own.font_name;
    if ((own.has_1 & ZVCharacterStyle::kTextStyle) != 0)
        r_style.text_style = own.text_style;
    if ((own.has_1 & ZVCharacterStyle::kTextSize) != 0)
        r_style.text_size = own.text_size;
    if ((own.has_2 & ZVCharacterStyle::kTextShift) != 0)
        r_style.text_shift = own.text_shift;
}

template <typename T> static bool SameValue(T *a, T *b)
{
    // Two nulls match by the pointer test. A null against a value does not match, and
    // ZVValueIsEqualTo is reached only with two non-null values.
    return a == b || (a != nullptr && b != nullptr && ZVValueIsEqualTo(a, b));
}

bool ZVCharacterStyleIsEqual(const ZVCharacterStyle &a, const ZVCharacterStyle &b)
{
    // Presence bits are left out, so a run that states the default size equals one that inherits
    // it. Any image source makes the answer false, even for a style compared with itself, which
    // keeps neighbouring images with the same source from being joined into one run.
    return a.fore_color == b.fore_color && a.back_color == b.back_color && a.text_style == b.text_style &&
           a.text_size == b.text_size && a.text_shift == b.text_shift && SameValue(a.link, b.link) &&
           SameValue(a.image_source, b.image_source) && SameValue(a.metadata, b.metadata) &&
           SameValue(a.font_name, b.font_name) && a.image_source == nullptr && b.image_source == nullptr;
}

// ---- The walk ------------------------------------------------------------------------------------

static ZVBlock *NextBlock(ZVParagraph *paragraph, ZVBlock *block)
{
    // Blocks form a ring; null here marks the wrap to the first block, so callers can loop until
    // null.
    ZVBlock *next = block->next_block();
    return next != paragraph->blocks ? next : nullptr;
}

namespace
{

// The state of one export. Send hands the same data record to the callback for every event, so
// what an event doesn't refresh still holds values from an earlier one. The field may be null, in
// which case there are no defaults to overlay and line ends come straight from the paragraph's
// layout.
struct Walk
{
    ZVFieldText *field;
    ZVFieldExportFlags flags;
    ZVFieldExportCallback callback;
    void *context;
    ZVParagraphStyle default_paragraph;
    ZVCharacterStyle default_character;
    ZVFieldExportData data;

    // A false from the callback ends the walk at once and becomes the result of the whole export.
    bool Send(ZVFieldExportEvent event) { return callback(context, event, data); }
    int32_t LineEnd(ZVParagraph *paragraph, int32_t offset)
    {
        // Without the line break flag the whole paragraph counts as one line, whatever its layout.
        if ((flags & kZVFieldExportLineBreaks) == 0)
            return int32_t(ZVParagraphGetLength(paragraph));
        return field != nullptr ? field->GetLineEnd(paragraph, offset) : LaidOutLineEnd(paragraph, offset);
    }
    void StyleRun(ZVBlock *block)
    {
        if ((flags & kZVFieldExportCharacterStyles) == 0)
            return;
        // The style is filled in even for a block without attributes, which then shows just the
        // default. The has_character_style flag is what tells the two cases apart.
        OverlayCharacterStyle(default_character, block, data.character_style);
        data.has_character_style = block->attrs != nullptr && (block->flags & kZVBlockAttrFlags) != 0;
    }
    bool SameStyle(ZVBlock *block, ZVBlock *next)
    {
        // When styles aren't exported, nothing separates neighbouring blocks, so they merge into
        // one run up to the line end or range end.
        if ((flags & kZVFieldExportCharacterStyles) == 0)
            return true;
        // Without the effective flag the blocks' own attributes are compared. With it the overlaid
        // values are, so blocks that differ only in stating a default still join.
        if ((flags & kZVFieldExportEffective) == 0)
            return ZVBlockEqualAttrs(block, next, false);
        ZVCharacterStyle a, b;
        OverlayCharacterStyle(default_character, block, a);
        OverlayCharacterStyle(default_character, next, b);
        return ZVCharacterStyleIsEqual(a, b);
    }
    bool Runs(ZVParagraph *paragraph, int32_t start, int32_t end);
};

bool Walk::Runs(ZVParagraph *paragraph, int32_t start, int32_t end)
{
    int32_t length = int32_t(ZVParagraphGetLength(paragraph));
    // The range may reach into later paragraphs; here it is cut to this one.
    if (end > length)
        end = length;
    int32_t line_end = LineEnd(paragraph, start);
    data.text = paragraph->text;
    ZVFieldExportEvent event = ZVStringIsNative(paragraph->text) ? kZVFieldExportEventNativeRun : kZVFieldExportEventUnicodeRun;
    // The inner loop moves block on to the last block it merged, so the step here continues after
    // the whole run.
    for (ZVBlock *block = paragraph->blocks; block != nullptr && block->start < end; block = NextBlock(paragraph, block))
    {
        // Empty blocks and blocks that end at or before the start give no run. Otherwise the first
        // block reached may be entered part way, at run_start.
        if (block->length == 0 || block->start + block->length <= start)
            continue;
        int32_t run_start = block->start > start ? block->start : start;
        // This is met by an empty range inside a block: start and end 3 in a block covering 0 to 5
        // gives run_start 3, and no run is sent.
        if (run_start >= end)
            break;
        StyleRun(block);
        ZVBlock *run_first = block;
        bool line_break = false;
        for (;;)
        {
            int32_t block_end = block->start + block->length;
            // The line end is tested before the next block is looked at, so a run never joins text
            // from two lines even when the style goes on. The flag test matters because line_end
            // is the paragraph length when line breaks are off.
            if ((flags & kZVFieldExportLineBreaks) != 0 && block_end >= line_end)
            {
                line_break = true;
                break;
            }
            ZVBlock *next = NextBlock(paragraph, block);
            // Empty blocks are passed over, so one lying between two blocks of the same style does
            // not split the run.
            while (next != nullptr && next->length == 0)
                next = NextBlock(paragraph, next);
            // The comparison is with the first block of the run, since its style is the one
            // already placed in data.
            if (block_end >= end || next == nullptr || !SameStyle(run_first, next))
                break;
            block = next;
        }
        int32_t run_end = block->start + block->length;
        if (run_end > end)
            run_end = end;
        data.start = run_start;
        data.length = run_end - run_start;
        bool dropped = false;
        // A character 11 at the end of a line is taken off the run, and the line break event
        // stands for it. For "ab" followed by 11, length goes from 3 to 2. If 11 is the only
        // character, a run of length 0 is sent before the break.
        if (line_break && data.length > 0 && ZVStringGetCharAtIndex(paragraph->text, uint32_t(run_end - 1)) == 11)
        {
            data.length--;
            dropped = true;
        }
        if (!Send(event))
            return false;
        if (line_break)
        {
            // The last line needs no break, as the paragraph end follows it. The length test
            // covers trailing empty blocks. A dropped 11 is still reported there, or that
            // character would vanish from the output.
            bool paragraph_last = NextBlock(paragraph, block) == nullptr || run_end >= length;
            if ((!paragraph_last || dropped) && !Send(kZVFieldExportEventLineBreak))
                return false;
            // run_end is the first offset of the next line. With the old line_end, each later
            // block would look like the end of a line.
            line_end = LineEnd(paragraph, run_end);
        }
    }
    return true;
}

} // namespace

bool ZVFieldExportParagraphs(ZVFieldText *field, ZVFieldExportFlags flags, ZVParagraph *paragraphs, int32_t start,
                             int32_t end, ZVFieldExportCallback callback, void *context)
{
    // A null list is an empty export: it succeeds without a single event.
    if (paragraphs == nullptr)
        return true;
    // The members are filled by position, so this list must follow the order of the fields in
    // Walk.
    Walk walk{field, flags, callback, context, ZVParagraphStyle(), ZVCharacterStyle(), ZVFieldExportData()};
    if (start < 0)
        start = 0;
    if (end < start)
        end = start;
    ZVParagraph *paragraph = paragraphs;
    // Turns list offsets into offsets within one paragraph. Each paragraph counts its length plus
    // one for the separator: with "abc" and "de", start 4 becomes offset 0 of "de", while start 3
    // stays at the end of "abc".
    while (start > 0)
    {
        int32_t length = int32_t(ZVParagraphGetLength(paragraph));
        if (start <= length || paragraph->next_paragraph() == paragraphs)
        {
            // A start past the whole text becomes an empty range at the end of the last paragraph.
            if (start > length)
                start = end = length;
            break;
        }
        start -= length + 1;
        end -= length + 1;
        paragraph = paragraph->next_paragraph();
    }
    bool effective = (flags & kZVFieldExportEffective) != 0 && field != nullptr;
    if (effective && (flags & kZVFieldExportParagraphStyles) != 0)
    {
        field->GetDefaultParagraphStyle(walk.default_paragraph);
        walk.default_paragraph.has_1 = walk.default_paragraph.has_2 = walk.default_paragraph.has_3 = 0;
    }
    if (effective && (flags & kZVFieldExportCharacterStyles) != 0)
    {
        field->GetDefaultCharacterStyle(walk.default_character);
        // The defaults themselves are handed out with the begin paragraph event, so their presence
        // bits are cleared to say that nothing was set on the text.
        walk.default_character.has_1 = walk.default_character.has_2 = 0;
    }
    ZVListCounter counter;
    // The paragraphs ahead of the range are counted first, so that an export from the middle of a
    // list shows the numbers the items have in the full text. This happens only when the range
    // begins at a paragraph's start; otherwise the first paragraph gets index 0 and counting
    // begins with the next.
    if ((flags & kZVFieldExportNumbering) != 0 && start == 0)
        for (ZVParagraph *p = paragraphs; p != paragraph; p = p->next_paragraph())
            ZVListCounterNext(ZVParagraphGetListStyle(p), counter, ZVParagraphGetListDepth(p), ZVParagraphGetListIndex(p));
    // An empty range sends nothing, unless the paragraph has attributes: then the paragraph events
    // still go out and can carry its style.
    if (start == end && paragraph->attrs == nullptr)
        return true;

    ZVFieldExportData &data = walk.data;
    data.is_first_paragraph = true;
    for (;;)
    {
        int32_t length = int32_t(ZVParagraphGetLength(paragraph));
        // An end of length plus one takes in the separator, so the next paragraph is visited with
        // end 0. For "abc" and "de", the range 0 to 4 sends "abc" and then an empty paragraph,
        // which the plain writer turns into "abc" and a newline.
        bool last = end <= length || paragraph->next_paragraph() == paragraphs;
        data.is_last_paragraph = last;
        data.list_index = 0;
        if ((flags & kZVFieldExportNumbering) != 0 && start == 0)
            data.list_index = ZVListCounterNext(ZVParagraphGetListStyle(paragraph), counter,
                                                ZVParagraphGetListDepth(paragraph), ZVParagraphGetListIndex(paragraph));
        if ((flags & kZVFieldExportParagraphStyles) != 0)
        {
            // Without the effective flag, or without a field, the base is a freshly constructed
            // style and only the paragraph's own attributes are laid over it.
            OverlayParagraphStyle(walk.default_paragraph, paragraph, data.paragraph_style);
            data.has_paragraph_style = paragraph->attrs != nullptr;
        }
        if ((flags & kZVFieldExportCharacterStyles) != 0)
        {
            // Puts back the default so that the begin event doesn't carry the style of the
            // previous paragraph's last run.
            data.character_style = walk.default_character;
            data.has_character_style = false;
        }
        data.text = paragraph->text;
        data.start = data.length = 0;
        if ((flags & kZVFieldExportParagraphs) != 0 && !walk.Send(kZVFieldExportEventBeginParagraph))
            return false;
        if ((flags & kZVFieldExportRuns) != 0 && length > 0 && !walk.Runs(paragraph, start, end))
            return false;
        if ((flags & kZVFieldExportParagraphs) != 0 && !walk.Send(kZVFieldExportEventEndParagraph))
            return false;
        if (last)
            return true;
        // Later paragraphs are taken from their beginning, and end is moved to count from the next
        // one, past the separator.
        start = 0;
        end -= length + 1;
        data.is_first_paragraph = false;
        paragraph = paragraph->next_paragraph();
    }
}

// ---- Plain, list and formatted text ----------------------------------------------------------------

namespace
{

// The context behind OnPlainEvent. ExportPlain creates and releases the output string; depth is
// set at each paragraph start and read again at its line breaks.
struct PlainWriter
{
    ZVStringRef out;
    bool labels;
    bool line_feeds;
    uint32_t depth = 0; // of the current list paragraph, 0 outside lists
};

bool AppendTabs(ZVStringRef out, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        if (!ZVStringAppendNativeChar(out, '\t'))
            return false;
    return true;
}

bool OnPlainEvent(void *context, ZVFieldExportEvent event, ZVFieldExportData &data)
{
    PlainWriter &w = *static_cast<PlainWriter *>(context);
    switch (event)
    {
    case kZVFieldExportEventBeginParagraph:
    {
        // Reset first, so that line breaks in a paragraph outside a list are not indented by the
        // depth of an earlier item.
        w.depth = 0;
        uint32_t style = ZVParagraphStyleGetListStyle(data.paragraph_style);
        if (!w.labels || !data.has_paragraph_style || style == kZVListStyleNone)
            return true;
        w.depth = ZVParagraphStyleGetListDepth(data.paragraph_style);
        // An item at depth 2 becomes one tab, the label and another tab. The subtraction is
        // unsigned, so a list paragraph must have a depth of at least 1.
        if (!AppendTabs(w.out, w.depth - 1))
            return false;
        // Relies on the order of the list style constants: styles up to the square are bullets,
        // later ones get a formatted label. The skip style gets no label, only the tabs that keep
        // its text in line with the other items.
        if (style <= kZVListStyleSquare)
        {
            if (!ZVStringAppendChar(w.out, ZVListBulletChar(style, true)))
                return false;
        }
        else if (style != kZVListStyleSkip)
        {
            ZVStringRef label = nullptr;
            if (!ZVListFormatLabel(style, data.list_index, label))
                return false;
            bool ok = ZVStringAppend(w.out, label);
            // The label is released before the result is tested, so both outcomes free it.
            ZVValueRelease(label);
            if (!ok)
                return false;
        }
        return ZVStringAppendNativeChar(w.out, '\t');
    }
    case kZVFieldExportEventEndParagraph:
        // Newlines separate paragraphs and do not end them, so the last paragraph adds none.
        return data.is_last_paragraph || ZVStringAppendNativeChar(w.out, '\n');
    case kZVFieldExportEventLineBreak:
        // A continued line gets as many tabs as the depth, the same number that precedes the
        // item's text on its first line: depth minus one, plus the one after the label.
        return !w.line_feeds || (ZVStringAppendNativeChar(w.out, '\n') && AppendTabs(w.out, w.depth));
    default:
        // Native and Unicode runs are handled alike, by copying the given stretch of the
        // paragraph's text.
        return ZVStringAppendSubstring(w.out, data.text, uint32_t(data.start), uint32_t(data.length));
    }
}

bool ExportPlain(ZVFieldText *field, ZVParagraph *paragraphs, ZVFieldExportFlags flags, int32_t start, int32_t end,
                 ZVStringRef &r_text)
{
    // The two switches come from the export flags, so the writer's output always matches the
    // events the walk was asked for.
    PlainWriter writer{nullptr, (flags & kZVFieldExportNumbering) != 0, (flags & kZVFieldExportLineBreaks) != 0};
    // The whole text of one paragraph, with no labels or line breaks added, is its own text: shared
    // until the paragraph changes it, rather than copied. What is handed out is a value that
    // nothing may change (a reading of it as a number would otherwise make it native in place).
    if (!writer.labels && !writer.line_feeds && paragraphs != nullptr && paragraphs->next_paragraph() == paragraphs &&
        start <= 0 && end >= int32_t(ZVParagraphGetLength(paragraphs)) && paragraphs->blocks != nullptr)
        return ZVStringCopy(paragraphs->text, r_text);
    if (!ZVStringCreateMutable(0, writer.out))
        return false;
    if (!ZVFieldExportParagraphs(field, flags, paragraphs, start, end, OnPlainEvent, &writer))
    {
        ZVValueRelease(writer.out);
        return false;
    }
    return ZVStringCopyAndRelease(writer.out, r_text);
}

ZVParagraph *CardParagraphs(ZVFieldText *field, uint32_t card_id)
{
    // A null field gives a null list, for which ExportPlain yields an empty string and reports
    // success.
    return field != nullptr ? field->GetParagraphs(card_id) : nullptr;
}

} // namespace

bool ZVParagraphsExportPlainText(ZVParagraph *paragraphs, int32_t start, int32_t end, ZVStringRef &r_text)
{
    return ExportPlain(nullptr, paragraphs, kZVFieldExportParagraphs | kZVFieldExportRuns, start, end, r_text);
}

bool ZVFieldExportPlainText(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef &r_text)
{
    return ExportPlain(field, CardParagraphs(field, card_id), kZVFieldExportParagraphs | kZVFieldExportRuns, start, end,
                       r_text);
}

// Numbering alone isn't enough for labels: OnPlainEvent reads the list style and depth from the
// paragraph style, so that flag must be set too.
static constexpr ZVFieldExportFlags kListTextFlags =
    kZVFieldExportParagraphs | kZVFieldExportRuns | kZVFieldExportNumbering | kZVFieldExportParagraphStyles;

bool ZVFieldExportListText(ZVParagraph *paragraphs, int32_t start, int32_t end, ZVStringRef &r_text)
{
    return ExportPlain(nullptr, paragraphs, kListTextFlags, start, end, r_text);
}

bool ZVFieldExportListTextOfCard(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef &r_text)
{
    return ExportPlain(field, CardParagraphs(field, card_id), kListTextFlags, start, end, r_text);
}

bool ZVFieldExportFormattedText(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef &r_text)
{
    // With line breaks on, the walk also splits runs at laid-out line ends, so the text is broken
    // where the field wraps it.
    return ExportPlain(field, CardParagraphs(field, card_id), kListTextFlags | kZVFieldExportLineBreaks, start, end,
                       r_text);
}

// ---- Plain text to paragraphs ----------------------------------------------------------------------

bool ZVParagraphListAppendNew(ZVObject *owner, ZVParagraph *&x_list, const ZVParagraphStyle *style)
{
    ZVParagraph *paragraph = ZVParagraphCreate();
    if (paragraph == nullptr)
        return false;
    paragraph->owner = owner;
    // The paragraph joins the list only after its blocks and style are in place. On failure it is
    // deleted and x_list is as it was.
    if (!ZVParagraphResetBlocks(paragraph) || (style != nullptr && !ZVParagraphImportStyle(paragraph, *style)))
    {
        delete paragraph;
        return false;
    }
    ZVDLListAppendTo(paragraph, x_list);
    return true;
}

ZVParagraph *ZVParagraphsFromText(ZVObject *owner, const void *text, uint32_t byte_count, bool unicode)
{
    ZVParagraph *list = nullptr;
    if (!ZVParagraphListAppendNew(owner, list, nullptr))
        return nullptr;
    // An odd last byte of Unicode input is ignored: 7 bytes give 3 units.
    uint32_t count = unicode ? byte_count / 2 : byte_count;
    const unichar_t *units = static_cast<const unichar_t *>(text);
    const char_t *chars = static_cast<const char_t *>(text);
    uint32_t from = 0;
    bool ok = true;
    // The loop runs one step past the text, so its end closes a paragraph just as a 10 does. "ab",
    // 10, "cd" is cut at 2 and 5; a 10 at the very end leaves an empty last paragraph, and a count
    // of zero gives one empty paragraph.
    for (uint32_t i = 0; ok && i <= count; i++)
    {
        bool at_end = i == count;
        if (!at_end && (unicode ? units[i] : chars[i]) != 10)
            continue;
        ZVParagraph *last = ZVParagraphListLast(list);
        if (i > from)
        {
            ZVStringRef piece = nullptr;
            ok = unicode ? ZVStringCreateWithChars(units + from, i - from, piece)
                         : ZVStringCreateWithNativeChars(chars + from, i - from, piece);
            ok = ok && ZVParagraphAppendText(last, piece) != nullptr;
            ZVValueRelease(piece);
        }
        ZVParagraphMergeBlocks(last);
        // Every closed paragraph is followed by a new one for the next stretch, which is why one
        // too many exists when the loop ends.
        ok = ok && ZVParagraphListAppendNew(owner, list, nullptr);
        from = i + 1;
    }
    // The paragraph started after the final stretch is not part of the text.
    ZVParagraph *extra = ZVParagraphListLast(list);
    if (ok && extra != list)
    {
        delete extra;
        return list;
    }
    // After a failure the half-built list is freed whole, and the caller gets null, not a
    // shortened text.
    ZVParagraphDeleteRing(list);
    return nullptr;
}

// ---- Replacing a field's text ----------------------------------------------------------------------

static bool Replace(ZVFieldText *field, uint32_t card_id, ZVParagraph *ring)
{
    // An importer that failed gives null, and the card keeps the text it has.
    if (ring == nullptr)
        return false;
    // The earlier value is put back, not false, so a replacement nested in another doesn't clear
    // the mark while the outer one is still running.
    bool was = field->replacing_content;
    field->replacing_content = true;
    bool ok = field->ReplaceParagraphs(card_id, ring);
    field->replacing_content = was;
    return ok;
}

bool ZVFieldImportText(ZVFieldText *field, uint32_t card_id, const void *text, uint32_t byte_count, bool unicode)
{
    return Replace(field, card_id, ZVParagraphsFromText(field->GetOwner(), text, byte_count, unicode));
}

bool ZVFieldImportRTF(ZVFieldText *field, uint32_t card_id, ZVStringRef rtf)
{
    return Replace(field, card_id, ZVParagraphsFromRTF(field->GetOwner(), rtf));
}

bool ZVFieldImportStyledArray(ZVFieldText *field, uint32_t card_id, ZVArrayRef array)
{
    ZVParagraph *ring = ZVParagraphsFromStyledArray(field->GetOwner(), array);
    // If the array yields no list, a single empty paragraph is used, so the card's text is cleared
    // where Replace would otherwise refuse the null.
    if (ring == nullptr)
        ring = ZVParagraphsFromText(field->GetOwner(), "", 0, false);
    return Replace(field, card_id, ring);
}

bool ZVFieldImportHTML(ZVFieldText *field, uint32_t card_id, ZVValueRef html)
{
    // Replace holds this mark while it runs, so an HTML import started from within a replacement
    // of the same field stops here, before any HTML is read, and the message becomes the result.
    if (field->replacing_content)
    {
        ZVResultSetCString("can't set HTMLtext while images are loading");
        return false;
    }
    return Replace(field, card_id, ZVHTMLImport(field->GetOwner(), html));
}
