// The chunk properties of fields: the text of a range in every form the engine exchanges
// (plain, with list labels, formatted, UTF-16, RTF, HTML, styled arrays), where the range lies
// (character and line number, formatted geometry) and its flagged text, and the dispatch that
// the chunk expressions reach for "the <property> of <chunk> of field ...": it finds the row
// in the character or paragraph rows and runs it through the property conversions.
#include "text/char_properties.h"

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/string_encoding.h"
#include "objects/property_table.h"
#include "objects/startup_tables.h"
#include "script/chunk_eval.h"
#include "script/object_services.h"
#include "text/field.h"
#include "text/html.h"
#include "text/line.h"
#include "text/paragraph_layout.h"
#include "text/rtf.h"
#include "text/styled_text.h"

namespace
{

// The property conversions hand accessors their target as an untyped pointer, so each caller of
// the rows must pass the address of a ZVFieldChunkTarget. The cast checks nothing.
ZVFieldChunkTarget &TargetOf(void *target) { return *static_cast<ZVFieldChunkTarget *>(target); }

// Sets the status without a message and returns, so an accessor with work left must leave by
// itself.
void Fail(ZVExecContext &ctxt) { ctxt.status = kZVExecStatusError; }

// These numbers select the rows of kTextRows; kRTFText, kHTMLText and kStyledText also tell
// ImportIntoRange which builder to run.
enum : uint32_t
{
    kVisited = 493,
    kFormattedLeft = 552,
    kFormattedTop = 553,
    kFormattedWidth = 554,
    kFormattedHeight = 555,
    kFormattedRect = 556,
    kText = 565,
    kUnicodeText = 566,
    kHTMLText = 567,
    kRTFText = 568,
    kStyledText = 569,
    kFormattedStyledText = 570,
    kPlainText = 571,
    kUnicodePlainText = 572,
    kFormattedText = 573,
    kUnicodeFormattedText = 574,
    kCharIndex = 589,
    kLineIndex = 590,
    kFlagged = 600,
    kFlaggedRanges = 601,
    kEncoding = 604,
};

// ---- Characters and code units ----------------------------------------------------------------

// The card's text as one string (paragraph ends as line feeds), for counting characters: a
// surrogate pair is one character.
struct CardText
{
    // Owned: released when the struct leaves scope, early returns included. A copy would release
    // the same string twice, so keep it a local and don't pass it by value.
    ZVStringRef text = nullptr;
    ~CardText() { ZVValueRelease(text); }
    bool Load(ZVField *field, uint32_t card_id)
    {
        return ZVFieldExportPlainText(&field->access, card_id, 0, kZVFieldNoIndex, text);
    }
    uint32_t Units() const { return text != nullptr ? ZVStringGetLength(text) : 0; }
    bool IsTrail(uint32_t index) const
    {
        // The index must lie below Units(). A unit counts as a trail only when a lead stands right
        // before it, so an unpaired surrogate still counts as a character of its own.
        unichar_t u = ZVStringGetCharAtIndex(text, index);
        if (u < 0xDC00 || u >= 0xE000 || index == 0)
            return false;
        unichar_t lead = ZVStringGetCharAtIndex(text, index - 1);
        return lead >= 0xD800 && lead < 0xDC00;
    }
    // Characters before the code unit.
    int32_t CharsBefore(int32_t unit) const
    {
        // Clamps to the text: negative becomes 0, past the end becomes Units(). The sign is tested
        // first because the comparison with Units() is unsigned.
        uint32_t end = unit < 0 ? 0 : uint32_t(unit) > Units() ? Units() : uint32_t(unit);
        int32_t count = 0;
        // For the units "a", D83D, DE00, "b", CharsBefore(3) is 2: the trail at index 2 adds
        // nothing. CharsBefore(2), inside the pair, is also 2, because the lead has already been
        // counted.
        for (uint32_t i = 0; i < end; i++)
            count += IsTrail(i) ? 0 : 1;
        return count;
    }
    // The code unit where the character of the number (0-based) starts; the end past the text.
    int32_t UnitOfChar(int64_t chars) const
    {
        // Inverse of CharsBefore at character starts: in "a", D83D, DE00, "b", character 2 is unit
        // 3. The argument is 64-bit so that callers can add a position to an offset without
        // overflow, and must not be negative, since no count would match and the end would come
        // back.
        int64_t count = 0;
        uint32_t units = Units();
        for (uint32_t i = 0; i < units; i++)
        {
            // Skipping trails before the comparison keeps the result from landing inside a
            // surrogate pair, where a block split would cut the character.
            if (IsTrail(i))
                continue;
            if (count == chars)
                return int32_t(i);
            count++;
        }
        return int32_t(units);
    }
};

// ---- Text -------------------------------------------------------------------------------------------

void GetText(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    if (!ZVFieldExportPlainText(&t.field->access, t.card_id, t.start, t.end, r_value))
        Fail(ctxt);
}

void SetText(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    if (!ZVFieldReplaceRange(t.field, t.card_id, t.start, t.end, value))
        Fail(ctxt);
}

// Takes over the text and releases it whether or not the encoding succeeds, so the getters that
// call it must not touch it afterwards. With made false the encoder is not run.
void Encode(ZVExecContext &ctxt, bool made, ZVStringRef text, ZVDataRef &r_value)
{
    if (!made || !ZVStringEncodeToData(text, kZVStringEncodingUTF16, false, r_value))
        Fail(ctxt);
    ZVValueRelease(text);
}

void GetUnicodeText(ZVExecContext &ctxt, void *target, ZVDataRef &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    ZVStringRef text = nullptr;
    bool made = ZVFieldExportPlainText(&t.field->access, t.card_id, t.start, t.end, text);
    Encode(ctxt, made, text, r_value);
}

void SetUnicodeText(ZVExecContext &ctxt, void *target, ZVDataRef value)
{
    ZVStringRef text = nullptr;
    if (!ZVStringDecodeData(value, kZVStringEncodingUTF16, false, text))
    {
        Fail(ctxt);
        return;
    }
    // A failure inside SetText is only recorded in the context, so control comes back here and the
    // decoded string is released either way.
    SetText(ctxt, target, text);
    ZVValueRelease(text);
}

// The names cross: kText is served by ZVFieldExportPlainText, while kPlainText takes the list text
// export, which adds the list labels.
void GetPlainText(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    if (!ZVFieldExportListTextOfCard(&t.field->access, t.card_id, t.start, t.end, r_value))
        Fail(ctxt);
}

void GetUnicodePlainText(ZVExecContext &ctxt, void *target, ZVDataRef &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    ZVStringRef text = nullptr;
    bool made = ZVFieldExportListTextOfCard(&t.field->access, t.card_id, t.start, t.end, text);
    Encode(ctxt, made, text, r_value);
}

void GetFormattedText(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    if (!ZVFieldExportFormattedText(&t.field->access, t.card_id, t.start, t.end, r_value))
        Fail(ctxt);
}

void GetUnicodeFormattedText(ZVExecContext &ctxt, void *target, ZVDataRef &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    ZVStringRef text = nullptr;
    bool made = ZVFieldExportFormattedText(&t.field->access, t.card_id, t.start, t.end, text);
    Encode(ctxt, made, text, r_value);
}

void GetRTFText(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    if (!ZVFieldExportRTFOfCard(&t.field->access, t.card_id, t.start, t.end, r_value))
        Fail(ctxt);
}

// An accessor gets no argument saying whether effective values are wanted, so the choice is a
// template parameter and kTextRows holds one row for each. The effective row has no setter.
template <bool Effective> void GetHTMLText(ZVExecContext &ctxt, void *target, ZVValueRef &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    ZVDataRef data = nullptr;
    if (!ZVFieldExportHTMLOfCard(&t.field->access, t.card_id, t.start, t.end, Effective, data))
        Fail(ctxt);
    r_value = reinterpret_cast<ZVValueRef>(data);
}

// The parameters are Formatted, then Effective; swapping them in a row would still compile and
// answer the wrong property.
template <bool Formatted, bool Effective> void GetStyledText(ZVExecContext &ctxt, void *target, ZVArrayRef &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    if (!ZVFieldExportStyledArrayOfCard(&t.field->access, t.card_id, t.start, t.end, Formatted, Effective, r_value))
        Fail(ctxt);
}

// rtftext, htmltext, styledtext sets: the text-import mark is on while the paragraphs are built
// and installed; an HTML set while it is on is refused with a message in the result.
bool ImportIntoRange(ZVExecContext &ctxt, void *target, uint32_t kind, ZVValueRef value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    ZVFieldText &access = t.field->access;
    // The refusal returns true without Fail, so the script goes on and finds the message only in
    // the result. Only HTML is refused here; RTF and styled text go on while the mark is set.
    if (kind == kHTMLText && access.replacing_content)
    {
        ZVResultSetCString("can't set HTMLtext while images are loading");
        return true;
    }
    // The previous mark is kept because an RTF or styled set may run while an outer import has it
    // on; clearing it outright would end the outer import's mark early. No path between here and
    // the restore may return.
    bool was = access.replacing_content;
    access.replacing_content = true;
    ZVParagraph *ring = nullptr;
    if (kind == kRTFText)
        ring = ZVParagraphsFromRTF(t.field, reinterpret_cast<ZVStringRef>(value));
    else if (kind == kHTMLText)
        ring = ZVHTMLImport(t.field, value);
    else
    {
        ring = ZVParagraphsFromStyledArray(t.field, reinterpret_cast<ZVArrayRef>(value), &ctxt);
        // When no paragraphs come from the array, a ring made from empty text takes their place,
        // so the range is emptied rather than the set failing for want of a ring.
        if (ring == nullptr)
            ring = ZVParagraphsFromText(t.field, "", 0, false);
    }
    // The ring is linked into the card's new paragraphs by a successful install, so it must not be
    // used or deleted here afterwards.
    bool ok = ring != nullptr && ZVFieldInstallRing(t.field, t.card_id, t.start, t.end, ring);
    access.replacing_content = was;
    if (!ok)
        Fail(ctxt);
    return ok;
}

void SetRTFText(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    // The returned flag can be dropped because ImportIntoRange has already recorded a failure in
    // the context.
    ImportIntoRange(ctxt, target, kRTFText, reinterpret_cast<ZVValueRef>(value));
}

void SetHTMLText(ZVExecContext &ctxt, void *target, ZVValueRef value)
{
    ImportIntoRange(ctxt, target, kHTMLText, value);
}

void SetStyledText(ZVExecContext &ctxt, void *target, ZVArrayRef value)
{
    ImportIntoRange(ctxt, target, kStyledText, reinterpret_cast<ZVValueRef>(value));
}

// ---- Positions and geometry ---------------------------------------------------------------------

void GetCharIndex(ZVExecContext &ctxt, void *target, int32_t &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    // The whole card's text is loaded, not only the range, because the position counts from the
    // start of the card. With 2 characters before the range the answer is 3.
    CardText text;
    if (!text.Load(t.field, t.card_id))
    {
        Fail(ctxt);
        return;
    }
    r_value = text.CharsBefore(t.start) + 1;
}

void GetLineIndex(ZVExecContext &ctxt, void *target, int32_t &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    ZVParagraph *ring = ZVFieldGetParagraphs(t.field, t.card_id);
    if (ring == nullptr)
    {
        Fail(ctxt);
        return;
    }
    // ZVFieldFindParagraph rewrites both offsets relative to the paragraph it finds, so it is
    // given copies and the target keeps its card offsets. The number it fills in is the
    // paragraph's, so wrapped lines don't add to it.
    int32_t start = t.start, end = t.end;
    uint32_t number = 0;
    ZVFieldFindParagraph(ring, start, end, &number);
    r_value = int32_t(number);
}

// Left, top, width and height of the laid-out range in the field's drawing coordinates; all 0
// while the field is not open. The arithmetic is 64-bit so that sizes beyond 32767 stay whole.
struct Geometry
{
    int64_t left = 0, top = 0, width = 0, height = 0;
};

// 0 stands for "no fixed height", and the functions that take this value then measure each line by
// its own height.
uint16_t FixedHeight(ZVField *field) { return uint16_t(field->fixedheight > 0 ? field->fixedheight : 0); }

int32_t LineHeightAt(ZVParagraph *paragraph, int32_t index, uint16_t fixed)
{
    if (fixed != 0)
        return fixed;
    // An index without a laid-out line gives height 0 instead of failing.
    ZVLine *line = ZVParagraphGetLineAt(paragraph, index);
    return line != nullptr ? ZVLineGetHeight(line) : 0;
}

bool Measure(ZVFieldChunkTarget &t, Geometry &r)
{
    ZVField *field = t.field;
    // Returning with the zeroed Geometry is the normal answer here, not an error, which is why the
    // getters ignore the result.
    if (field->opened == 0 || field->paragraphs == nullptr)
        return true;
    ZVParagraph *ring = ZVFieldGetParagraphs(field, t.card_id);
    // Only the ring the open field currently holds is measured. A card whose paragraphs are
    // another ring answers zeros.
    if (ring != field->paragraphs)
        return true;
    // Runs before the fixed height, the line positions and the text origin are read, so that all
    // of them reflect the same settings.
    ZVFieldUpdateSettings(field);
    uint16_t fixed = FixedHeight(field);
    int32_t start = t.start, end = t.end;
    ZVParagraph *first = ZVFieldFindParagraph(ring, start, end, nullptr);
    // Distance from the top of the first paragraph to the line holding the start. It is added to
    // the top here and taken off the height at the end, because the loop adds up heights from the
    // paragraph's top.
    int64_t line_top = ZVParagraphGetYOfIndex(first, start, fixed);
    r.top = int64_t(ZVFieldGetParagraphY(field, first)) + ZVFieldGetTextOriginY(field) + line_top;

    // Starting inverted lets the first extent found replace both bounds; if they are still
    // inverted after the loop, no paragraph gave one.
    double left = 1e300, right = -1e300;
    int64_t height = 0;
    ZVParagraph *p = first;
    int32_t x_start = start, x_end = end;
    for (;;)
    {
        int32_t length = int32_t(ZVParagraphGetLength(p));
        // The range ends here when its end is at or before this paragraph's end, or when the ring
        // is about to wrap. The second test stops a range that reaches past the text.
        bool last = x_end <= length || p->next_paragraph() == ring;
        int32_t from = x_start, to = x_end;
        int32_t a = 0, b = 0;
        ZVParagraphGetRangeXExtent(p, from, to, a, b);
        // A zero-width extent still counts when its x is not 0, so an insertion point within a
        // line has a left. An empty one at 0 is skipped, or an empty paragraph would pull the left
        // edge to 0.
        if (b > a || a != 0)
        {
            left = a < left ? a : left;
            right = b > right ? b : right;
        }
        if (last)
        {
            // The last paragraph adds only down to the bottom of the line holding the end: that
            // line's y plus its height.
            int32_t at = x_end < length ? x_end : length;
            height += ZVParagraphGetYOfIndex(p, at, fixed) + LineHeightAt(p, at, fixed);
            break;
        }
        height += ZVParagraphGetHeight(p, fixed);
        // Rebases the range onto the next paragraph; the extra 1 is the paragraph end. With
        // lengths 5 and 4, a range 2 to 8 becomes 0 to 2 in the second paragraph, the start being
        // held at 0.
        x_start = x_start - (length + 1) < 0 ? 0 : x_start - (length + 1);
        x_end -= length + 1;
        p = p->next_paragraph();
    }
    if (right < left)
        left = right = 0;
    r.left = int64_t(ZVFieldGetTextOriginX(field)) + int64_t(left);
    // Rounds up without disturbing whole widths: 40 + 0.999999 still truncates to 40.
    r.width = int64_t(right - left + 0.999999);
    r.height = height - line_top;
    return true;
}

// The limits are symmetrical, so the lowest result is -0x7FFFFFFF and not INT32_MIN.
int32_t Clamp32(int64_t value) { return int32_t(value > 0x7FFFFFFF ? 0x7FFFFFFF : value < -0x7FFFFFFF ? -0x7FFFFFFF : value); }

// Which indexes the array below: 0 left, 1 top, 2 width, 3 height. The rows in kTextRows depend on
// this order, and each get measures the range anew.
template <int Which> void GetFormatted(ZVExecContext &, void *target, int32_t &r_value)
{
    Geometry g;
    Measure(TargetOf(target), g);
    int64_t values[4] = {g.left, g.top, g.width, g.height};
    r_value = Clamp32(values[Which]);
}

void GetFormattedRect(ZVExecContext &, void *target, int32_t *r_value)
{
    Geometry g;
    Measure(TargetOf(target), g);
    // The rectangle is left, top, right, bottom. The edges are summed in 64 bits and clamped
    // afterwards: left 10 and width 40 give right 50.
    r_value[0] = Clamp32(g.left);
    r_value[1] = Clamp32(g.top);
    r_value[2] = Clamp32(g.left + g.width);
    r_value[3] = Clamp32(g.top + g.height);
}

// ---- Flags --------------------------------------------------------------------------------------------

void GetBlockVisited(ZVBlock *block, const void *, ZVTextPropValue &r)
{
    // An unset flag is reported as an own value of 0. Without has, such a block would count as
    // having no value at all.
    r.has = true;
    r.number = (block->flags & kZVBlockFlagVisited) != 0;
}

void GetBlockFlagged(ZVBlock *block, const void *, ZVTextPropValue &r)
{
    r.has = true;
    r.number = (block->flags & kZVBlockFlagFlagged) != 0;
}

void GetVisited(ZVExecContext &, void *target, bool &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    bool mixed = false;
    ZVTextPropValue value;
    // With only_first on, the block holding the start decides alone, so the answer can't be mixed
    // and that flag is left unread.
    ZVFieldGetBlockRange(t.field, t.card_id, t.start, t.end, GetBlockVisited, nullptr, nullptr, true, mixed, value);
    r_value = value.number != 0;
}

void GetFlagged(ZVExecContext &, void *target, uint8_t *r_mixed, void *r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    bool mixed = false;
    ZVTextPropValue value;
    // All blocks of the range are compared here, unlike GetVisited, because the row's type can
    // answer "mixed".
    ZVFieldGetBlockRange(t.field, t.card_id, t.start, t.end, GetBlockFlagged, nullptr, nullptr, false, mixed, value);
    *r_mixed = mixed ? 1 : 0;
    *static_cast<uint8_t *>(r_value) = uint8_t(value.number != 0);
}

bool SetFlaggedOver(ZVExecContext &ctxt, ZVFieldChunkTarget &t, int32_t start, int32_t end, bool on)
{
    // The range is passed apart from the target because SetFlaggedRanges flags pieces of it. The
    // set is not forced, so only what changed is reflowed and redrawn.
    uint8_t value = on ? 1 : 0;
    return ZVFieldSetBlockRange(t.field, ctxt, t.card_id, start, end, false, ZVBlockPropSetFlagged, &value);
}

void SetFlagged(ZVExecContext &ctxt, void *target, uint8_t value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    SetFlaggedOver(ctxt, t, t.start, t.end, value != 0);
}

void GetEncoding(ZVExecContext &ctxt, void *target, int32_t &r_value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    ZVParagraph *ring = ZVFieldGetParagraphs(t.field, t.card_id);
    if (ring == nullptr)
    {
        Fail(ctxt);
        return;
    }
    int32_t start = t.start, end = t.end;
    ZVParagraph *p = ZVFieldFindParagraph(ring, start, end, nullptr);
    bool native = false, unicode = false;
    // The body runs before the test so that an empty range still reads the paragraph it stands in.
    do
    {
        (ZVStringIsNative(p->text) ? native : unicode) = true;
        // An end just past a paragraph's end mark does not pull in the next one: with length 5 and
        // an end of 6, end becomes 0 and the loop stops.
        end -= int32_t(ZVParagraphGetLength(p)) + 1;
        p = p->next_paragraph();
    } while (end > 0 && p != ring);
    // 2 means both kinds were met, 1 only Unicode paragraphs, 0 only native ones.
    r_value = native && unicode ? 2 : unicode ? 1 : 0;
}

} // namespace

// ---- Flagged ranges ("Interface.FieldRanges") ---------------------------------------------------------

namespace
{

// Two integers split by a comma, nothing else on the line.
bool ReadPair(const std::string &line, int32_t &r_first, int32_t &r_last)
{
    // Splits at the first comma only, so "1,2,3" leaves "2,3" for the second number, where the
    // comma fails the digit test. "3, 7" is accepted because blanks around each number are
    // trimmed.
    size_t comma = line.find(',');
    if (comma == std::string::npos)
        return false;
    auto read = [](const std::string &text, int32_t &r_number) {
        size_t i = 0, n = text.size();
        while (i < n && (text[i] == ' ' || text[i] == '\t'))
            i++;
        while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t'))
            n--;
        if (i == n)
            return false;
        size_t digits = i + (text[i] == '-' || text[i] == '+' ? 1 : 0);
        // Refuses a sign without digits. The limit of 10 digits, leading zeros included, keeps the
        // 64-bit sum below from overflowing; 9999999999 gets through here and is refused by the
        // range test.
        if (digits == n || n - digits > 10)
            return false;
        int64_t number = 0;
        for (size_t k = digits; k < n; k++)
        {
            if (text[k] < '0' || text[k] > '9')
                return false;
            number = number * 10 + (text[k] - '0');
        }
        number = text[i] == '-' ? -number : number;
        if (number < INT32_MIN || number > INT32_MAX)
            return false;
        r_number = int32_t(number);
        return true;
    };
    return read(line.substr(0, comma), r_first) && read(line.substr(comma + 1), r_last);
}

// Pairs of numbers (first, last, first, last...) into the value's array.
bool StorePairs(const std::vector<int32_t> &pairs, ZVFieldRanges &r_value)
{
    // No pairs is a success that leaves the value untouched, so callers must pass in a value that
    // is already empty.
    uint32_t count = uint32_t(pairs.size() / 2);
    if (count == 0)
        return true;
    if (!ZVMemoryNewArray(count, r_value.pairs))
        return false;
    for (uint32_t i = 0; i < count; i++)
        r_value.pairs[i] = {pairs[2 * i], pairs[2 * i + 1]};
    // The count is set only once the array exists and is filled, so a failed allocation never
    // leaves a count without pairs.
    r_value.count = count;
    return true;
}

void RangesParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    ZVFieldRanges &out = *static_cast<ZVFieldRanges *>(r_buffer);
    char *bytes = nullptr;
    uint32_t length = 0;
    if (!ZVStringConvertToUTF8(text, bytes, length))
    {
        Fail(ctxt);
        return;
    }
    std::string all(bytes, length);
    // The bytes have been copied into the string, so they can go at once and the returns below
    // have nothing to free.
    ZVMemoryDeallocate(bytes);
    std::vector<int32_t> pairs;
    size_t from = 0;
    while (from < all.size())
    {
        size_t feed = all.find('\n', from);
        std::string line = all.substr(from, feed == std::string::npos ? std::string::npos : feed - from);
        // The first empty line ends the parse, and whatever follows it is ignored. A single
        // trailing line feed is therefore harmless.
        if (line.empty())
            break;
        int32_t first = 0, last = 0;
        // One bad line fails the whole value: the pairs read so far are dropped and the buffer is
        // not written.
        if (!ReadPair(line, first, last))
        {
            Fail(ctxt);
            return;
        }
        pairs.push_back(first);
        pairs.push_back(last);
        if (feed == std::string::npos)
            break;
        from = feed + 1;
    }
    if (pairs.empty())
        return;
    if (!StorePairs(pairs, out))
        Fail(ctxt);
}

void RangesFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    ZVFieldRanges &in = *static_cast<ZVFieldRanges *>(buffer);
    std::string text;
    // The pairs {1,3} and {7,9} become "1,3" and "7,9" on two lines with no feed after the last, a
    // form RangesParse reads back unchanged. No pairs give empty text.
    for (uint32_t i = 0; i < in.count; i++)
    {
        if (i > 0)
            text += '\n';
        text += std::to_string(in.pairs[i].first);
        text += ',';
        text += std::to_string(in.pairs[i].second);
    }
    if (!ZVStringCreateWithCString(text.c_str(), r_text))
        Fail(ctxt);
}

void RangesFree(ZVExecContext &, void *buffer)
{
    ZVFieldRanges &in = *static_cast<ZVFieldRanges *>(buffer);
    ZVMemoryDeleteArray(in.pairs);
    // Leaves a proper empty value, so nothing can reach the freed array through the buffer.
    in.pairs = nullptr;
    in.count = 0;
}

} // namespace

const ZVExecCustomTypeInfo ZVFieldRangesTypeInfo = {"Interface.FieldRanges", sizeof(ZVFieldRanges), RangesParse,
                                                    RangesFormat, RangesFree};

namespace
{

// The flagged runs of the range, as 1-based character positions from its start.
void GetFlaggedRanges(ZVExecContext &ctxt, void *target, void *r_buffer)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    ZVFieldRanges &out = *static_cast<ZVFieldRanges *>(r_buffer);
    CardText text;
    ZVParagraph *ring = ZVFieldGetParagraphs(t.field, t.card_id);
    if (ring == nullptr || !text.Load(t.field, t.card_id))
    {
        Fail(ctxt);
        return;
    }
    int32_t before = text.CharsBefore(t.start);
    int32_t start = t.start, end = t.end;
    ZVParagraph *p = ZVFieldFindParagraph(ring, start, end, nullptr);
    // After the find, start is an offset within p, so the difference is where p begins. With a
    // range start of 8 in a paragraph beginning at 6, start is 2 and base is 6.
    int64_t base = int64_t(t.start) - start; // the paragraph's first code unit in the card's text
    std::vector<int32_t> pairs;
    while (end > 0)
    {
        int32_t length = int32_t(ZVParagraphGetLength(p));
        int32_t stop = end < length ? end : length;
        // -1 in run_start means that no run is open; both ends are offsets within the current
        // paragraph.
        int32_t run_start = -1, run_end = -1;
        // Turns the half-open run into an inclusive 1-based pair: in a range starting at 0, units
        // 2 to 5 of text without surrogate pairs become 3,5. It does nothing when no run is open,
        // so it can be called freely.
        auto close_run = [&]() {
            if (run_start < 0)
                return;
            pairs.push_back(text.CharsBefore(int32_t(base + run_start)) - before + 1);
            pairs.push_back(text.CharsBefore(int32_t(base + run_end)) - before);
            run_start = -1;
        };
        if (length > 0 && p->blocks != nullptr)
        {
            ZVBlock *b = p->blocks;
            do
            {
                // An empty block neither extends nor closes a run, so one lying between two
                // flagged blocks doesn't split their pair.
                if (b->length > 0)
                {
                    int32_t from = b->start > start ? b->start : start;
                    int32_t to = b->start + b->length < stop ? b->start + b->length : stop;
                    // The block is clipped to the range first, so one outside it closes the run
                    // just as an unflagged one does.
                    if ((b->flags & kZVBlockFlagFlagged) != 0 && from < to)
                    {
                        // Only the first flagged block sets the start; neighbours merely move the
                        // end. Blocks split for another property thus still give one pair.
                        if (run_start < 0)
                            run_start = from;
                        run_end = to;
                    }
                    else
                        close_run();
                }
                b = b->next_block();
            } while (b != p->blocks);
        }
        // Must come before base moves on, since close_run reads base by reference. It also means a
        // run never spans paragraphs: flagged text across a paragraph end gives one pair on each
        // side.
        close_run();
        base += length + 1;
        end -= length + 1;
        start = 0;
        p = p->next_paragraph();
        if (p == ring)
            break;
    }
    if (pairs.empty())
        return;
    if (!StorePairs(pairs, out))
        Fail(ctxt);
}

void SetFlaggedRanges(ZVExecContext &ctxt, void *target, void *buffer)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    ZVFieldRanges &in = *static_cast<ZVFieldRanges *>(buffer);
    // Clearing first makes the set a replacement: flags in the range that no pair covers end up
    // off. A failure is already in the context.
    if (!SetFlaggedOver(ctxt, t, t.start, t.end, false))
        return;
    CardText text;
    if (!text.Load(t.field, t.card_id))
    {
        Fail(ctxt);
        return;
    }
    // Loaded and counted once for all pairs, which holds because setting flags leaves the text,
    // and so its offsets, unchanged.
    int64_t before = text.CharsBefore(t.start);
    for (uint32_t i = 0; i < in.count; i++)
    {
        int64_t first = in.pairs[i].first, last = in.pairs[i].second;
        // Reversed pairs and pairs ending before the first character are skipped without an error.
        if (last < first || last < 1)
            continue;
        // With 10 characters before the range, the pair 3,5 covers characters 12 up to but not
        // including 15, counted from 0. A first below 1 is read as 1, so -2,4 flags the first
        // four.
        int32_t from = text.UnitOfChar(before + (first > 1 ? first - 1 : 0));
        int32_t to = text.UnitOfChar(before + last);
        // Clips to the range, so positions beyond it can't flag text outside. A pair lying wholly
        // past the end comes out empty and is skipped below.
        from = from < t.start ? t.start : from;
        to = to > t.end ? t.end : to;
        if (from < to && !SetFlaggedOver(ctxt, t, from, to, true))
            return;
    }
}

} // namespace

bool ZVFieldGetFlaggedRanges(ZVExecContext &ctxt, ZVField *field, uint32_t card_id, int32_t start, int32_t end,
                             ZVFieldRanges &r_value)
{
    ZVFieldChunkTarget target = {field, card_id, start, end, nullptr};
    // Emptied before the call because GetFlaggedRanges writes nothing when there are no flagged
    // runs. A filled array belongs to the caller afterwards.
    r_value = {nullptr, 0};
    GetFlaggedRanges(ctxt, &target, &r_value);
    return !ZVExecContextHasError(ctxt);
}

bool ZVFieldSetFlaggedRanges(ZVExecContext &ctxt, ZVField *field, uint32_t card_id, int32_t start, int32_t end,
                             const ZVFieldRanges &value)
{
    ZVFieldChunkTarget target = {field, card_id, start, end, nullptr};
    // The cast only fits the accessor's signature; SetFlaggedRanges reads the pairs and never
    // writes through the pointer.
    SetFlaggedRanges(ctxt, &target, const_cast<ZVFieldRanges *>(&value));
    return !ZVExecContextHasError(ctxt);
}

// ---- The rows and the dispatch ------------------------------------------------------------------------

namespace
{

// Accepts any function type, so the compiler can't check an accessor against the type column of
// its row. When changing a row's type, change the accessor's value parameter with it.
template <typename F> ZVPropertyAccessor A(F function) { return ZVPropertyAccessorCast(function); }

// Level 1: text, geometry and flags of the characters of a range.
const ZVPropertyInfo kTextRows[] = {
    {kText, false, kZVPropertyTypeString, nullptr, A(GetText), A(SetText), false, false, 0},
    {kUnicodeText, false, kZVPropertyTypeData, nullptr, A(GetUnicodeText), A(SetUnicodeText), false, false, 0},
    {kPlainText, false, kZVPropertyTypeString, nullptr, A(GetPlainText), nullptr, false, false, 0},
    {kUnicodePlainText, false, kZVPropertyTypeData, nullptr, A(GetUnicodePlainText), nullptr, false, false, 0},
    {kFormattedText, false, kZVPropertyTypeString, nullptr, A(GetFormattedText), nullptr, false, false, 0},
    {kUnicodeFormattedText, false, kZVPropertyTypeData, nullptr, A(GetUnicodeFormattedText), nullptr, false, false,
     0},
    {kRTFText, false, kZVPropertyTypeString, nullptr, A(GetRTFText), A(SetRTFText), false, false, 0},
    {kHTMLText, false, kZVPropertyTypeAny, nullptr, A(GetHTMLText<false>), A(SetHTMLText), true, false, 0},
    {kHTMLText, true, kZVPropertyTypeAny, nullptr, A(GetHTMLText<true>), nullptr, true, false, 0},
    {kStyledText, false, kZVPropertyTypeArray, nullptr, A(GetStyledText<false, false>), A(SetStyledText), true, false,
     0},
    {kStyledText, true, kZVPropertyTypeArray, nullptr, A(GetStyledText<false, true>), nullptr, true, false, 0},
    {kFormattedStyledText, false, kZVPropertyTypeArray, nullptr, A(GetStyledText<true, false>), nullptr, true, false,
     0},
    {kFormattedStyledText, true, kZVPropertyTypeArray, nullptr, A(GetStyledText<true, true>), nullptr, true, false,
     0},
    {kCharIndex, false, kZVPropertyTypeInt32, nullptr, A(GetCharIndex), nullptr, false, false, 0},
    {kLineIndex, false, kZVPropertyTypeInt32, nullptr, A(GetLineIndex), nullptr, false, false, 0},
    {kFormattedTop, false, kZVPropertyTypeInt32, nullptr, A(GetFormatted<1>), nullptr, false, false, 0},
    {kFormattedLeft, false, kZVPropertyTypeInt32, nullptr, A(GetFormatted<0>), nullptr, false, false, 0},
    {kFormattedWidth, false, kZVPropertyTypeInt32, nullptr, A(GetFormatted<2>), nullptr, false, false, 0},
    {kFormattedHeight, false, kZVPropertyTypeInt32, nullptr, A(GetFormatted<3>), nullptr, false, false, 0},
    {kFormattedRect, false, kZVPropertyTypeInt32Rectangle, nullptr, A(GetFormattedRect), nullptr, false, false, 0},
    {kVisited, false, kZVPropertyTypeBool, nullptr, A(GetVisited), nullptr, false, false, 0},
    {kEncoding, false, kZVPropertyTypeEnum, &ZVEncodingTypeInfo, A(GetEncoding), nullptr, false, false, 0},
    {kFlagged, false, kZVPropertyTypeMixedBool, nullptr, A(GetFlagged), A(SetFlagged), false, false, 0},
    {kFlaggedRanges, false, kZVPropertyTypeCustom, &ZVFieldRangesTypeInfo, A(GetFlaggedRanges),
     A(SetFlaggedRanges), false, false, 0},
};

const ZVPropertyTable kTextTable = {nullptr, sizeof(kTextRows) / sizeof(kTextRows[0]), kTextRows};
// The link to kTextTable is what makes the text rows reachable, as ZVFieldFindChunkRow starts only
// from this table and the paragraph one. The row counts are extern and must have constant
// initializers where they are defined, or they might be read here before being set.
const ZVPropertyTable kCharacterTable = {&kTextTable, ZVFieldCharacterStyleRowCount, ZVFieldCharacterStyleRows};
const ZVPropertyTable kParagraphTable = {nullptr, ZVFieldParagraphRowCount, ZVFieldParagraphRows};

ZVFieldChunkTarget TargetOf(ZVField *field, ZVObjectChunk &chunk, ZVNameRef index)
{
    // A negative start becomes 0 and a finish before the start gives an empty range: 5 to 3
    // becomes 5 to 5. The end is not limited to the text's length here.
    int32_t start = chunk.mark.start < 0 ? 0 : chunk.mark.start;
    int32_t end = chunk.mark.finish < start ? start : chunk.mark.finish;
    // An empty name counts as no index, so the lookup and the target agree on whether an element
    // was named.
    bool has_index = index != nullptr && !ZVNameIsEmpty(index);
    return {field, chunk.part_id, start, end, has_index ? index : nullptr};
}

} // namespace

bool ZVField::getchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                               bool effective, bool whole_line, ZVExecValue &r_value)
{
    ZVFieldChunkTarget target = TargetOf(this, chunk, index);
    const ZVPropertyInfo *row = nullptr;
    if (!ZVFieldFindChunkRow(property, target.index != nullptr, effective, whole_line, row))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyNotFound);
        return false;
    }
    ZVPropertyInfoGetValue(ctxt, row, &target, r_value);
    // Accessors return nothing, so the context is the only place a failure shows.
    return !ZVExecContextHasError(ctxt);
}

bool ZVField::setchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                               bool effective, bool whole_line, ZVExecValue &x_value)
{
    ZVFieldChunkTarget target = TargetOf(this, chunk, index);
    const ZVPropertyInfo *row = nullptr;
    if (!ZVFieldFindChunkRow(property, target.index != nullptr, effective, whole_line, row))
    {
        // The value passes to this method on every path, so it is freed here where no row takes
        // it.
        ZVExecValueFree(x_value);
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    ZVExecValue value = x_value;
    // Marks the caller's copy as empty once the value has moved into the local, so that the same
    // contents are not freed twice.
    x_value.type = kZVExecValueTagNone;
    // Empty text means no own value, as an empty value does.
    if (value.type == kZVExecValueTagStringRef && value.stringref_value != nullptr &&
        ZVStringIsEmpty(value.stringref_value))
        value.type = kZVExecValueTagValueRef;
    ZVPropertyInfoSetValue(ctxt, row, &target, value);
    return !ZVExecContextHasError(ctxt);
}

bool ZVFieldFindChunkRow(uint32_t property, bool has_index, bool effective, bool whole_line,
                         const ZVPropertyInfo *&r_row)
{
    // The order matters only for a property with a row at both levels, such as one kept for
    // paragraphs and blocks alike; whole_line then decides which is used.
    const ZVPropertyTable *first = whole_line ? &kParagraphTable : &kCharacterTable;
    const ZVPropertyTable *second = whole_line ? &kCharacterTable : &kParagraphTable;
    return ZVPropertyTableFindRow(first, has_index, property, effective, 0, r_row) ||
           ZVPropertyTableFindRow(second, has_index, property, effective, 0, r_row);
}

// Puts the ring in place of [start, end) of the card's text: the first new paragraph joins
// the text before the range, the last the text after it. The card's paragraphs are rebuilt
// from copies, so a failure leaves the text as it was.
bool ZVFieldInstallRing(ZVField *field, uint32_t card_id, int32_t start, int32_t end, ZVParagraph *ring)
{
    ZVParagraph *old = ZVFieldGetParagraphs(field, card_id);
    if (old == nullptr)
    {
        ZVParagraphDeleteRing(ring);
        return false;
    }
    ZVParagraph *copy = nullptr;
    ZVParagraph *p = old;
    do
    {
        ZVParagraph *made = ZVParagraphCopy(p);
        if (made == nullptr)
        {
            // Nothing has been installed yet, so dropping the copies made so far and the new ring
            // leaves the card as it was.
            ZVParagraphDeleteRing(copy);
            ZVParagraphDeleteRing(ring);
            return false;
        }
        // A copy can carry an open count, so it is closed until none is left before it joins the
        // detached ring.
        while (made->opened > 0)
            ZVParagraphClose(made);
        ZVDLListAppendTo(made, copy);
        p = p->next_paragraph();
    } while (p != old);
    // The last paragraph's end is counted in the length, but no position lies after it: "abc"
    // alone counts 4, so 3 is the furthest offset.
    int32_t length = ZVFieldGetTextLength(field, copy) - 1;
    start = start < 0 ? 0 : start > length ? length : start;
    end = end < start ? start : end > length ? length : end;

    // Cut the range out: before it stays in `first`, after it goes into `tail`.
    int32_t s = start, e = end;
    // s becomes an offset within `first`, which is what the split needs; start and end stay card
    // offsets for the count of units to remove.
    ZVParagraph *first = ZVFieldFindParagraph(copy, s, e, nullptr);
    ZVParagraph *tail = ZVParagraphSplitAt(first, s);
    bool ok = tail != nullptr;
    // Paragraph ends count in this number. For "abc", "defg", "hi" and the range 1 to 10, `first`
    // keeps "a" and 9 units go: "bc" and its end take 3, "defg" and its end 5, and the last 1 is
    // "h", leaving "i" in tail.
    int32_t remove = end - start;
    while (ok && remove > 0)
    {
        int32_t tail_length = int32_t(ZVParagraphGetLength(tail));
        if (remove <= tail_length)
        {
            ok = ZVParagraphDeleteText(tail, 0, remove);
            break;
        }
        remove -= tail_length + 1;
        ZVParagraph *next = tail->next_paragraph();
        // With no paragraph left to move on to, tail is emptied instead of deleted, because the
        // new ring's last paragraph still needs one to join.
        if (next == copy)
        {
            ok = ZVParagraphDeleteText(tail, 0, tail_length);
            break;
        }
        // The next paragraph was fetched beforehand, since tail is gone after this. The ring's
        // head is never removed, as tail starts after `first` and the wrap is tested above.
        ZVDLListRemove(tail, copy);
        delete tail;
        tail = next;
    }
    if (ok)
    {
        // Must be found before the append, while the new ring still ends at its own last paragraph
        // rather than running on into the copy.
        ZVParagraph *last_new = ZVParagraphListLast(ring);
        // An empty paragraph before the range takes the first new paragraph's attributes.
        if (ZVParagraphGetLength(first) == 0)
            ok = ZVParagraphCopyAttrs(first, ring);
        // Runs even if copying the attributes failed: once linked, the new paragraphs are freed
        // together with the copy below.
        ZVDLListAppend(first, ring);
        // The last join comes first: with a single new paragraph, joining `first` to it would
        // absorb last_new before its own join. For "ab" and "cd" around "X", this makes "Xcd",
        // then "abXcd".
        ok = ok && ZVParagraphJoinNext(last_new, copy, true);
        ok = ok && (first == last_new || ZVParagraphJoinNext(first, copy, true));
    }
    if (!ok)
    {
        // The field still holds its old paragraphs, since the copy reaches it only through the
        // final call.
        ZVParagraphDeleteRing(copy);
        return false;
    }
    return ZVFieldSetParagraphs(field, copy, card_id);
}
