// Styled-text arrays. The writer is a callback of the export walk that builds one paragraph
// array per paragraph and one run array per run; the reader walks the array in key order and
// builds paragraphs and blocks, skipping what it cannot read. Arrays come from scripts and
// transfer data, so their nesting is limited rather than followed to any depth.
#include "text/styled_text.h"

#include "display/display_colors.h"
#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/support.h"
#include "text/export.h"
#include "text/paragraph.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

// Alignment names by value: the index is the low two bits of a style's packed word, both when
// ZVTextAlignFormat writes it and when ArrayReader::ParagraphStyle reads it, so the order must not
// change.
const char *const kAligns[] = {"left", "center", "right", "justify"};
// List style names, indexed by the four bits above the alignment in the packed word. Entry 0 is
// empty and stands for no list; the reader starts matching at 1, so an empty name never selects a
// style.
const char *const kListStyles[] = {"",            "disc",        "circle",      "square",      "decimal",
                                   "lower latin", "upper latin", "lower roman", "upper roman", "skip"};
// Nested top-level arrays and nested run arrays beyond this are skipped.
constexpr uint32_t kMaximumDepth = 64;

ZVNameRef Key(const char *name) { return ZVNameLookupCString(name); }

// Takes over the caller's reference to value and releases it whether or not the store worked, so
// callers must not touch the value afterwards. A null value counts as failure, which lets the
// result of a failed creation be passed straight in.
bool StoreValue(ZVArrayRef array, const char *key, ZVValueRef value)
{
    bool ok = value != nullptr && ZVArrayStoreElement(array, false, Key(key), value);
    ZVValueRelease(value);
    return ok;
}

// Unlike StoreValue this leaves the caller's reference alone, so it suits strings that belong to a
// style, a name or a constant.
bool StoreString(ZVArrayRef array, const char *key, ZVStringRef value)
{
    return value != nullptr && ZVArrayStoreElement(array, false, Key(key), value);
}

bool StoreCString(ZVArrayRef array, const char *key, const char *value)
{
    ZVStringRef s = nullptr;
    return ZVStringCreateWithCString(value, s) && StoreValue(array, key, reinterpret_cast<ZVValueRef>(s));
}

bool StoreNumber(ZVArrayRef array, const char *key, int32_t value)
{
    ZVNumberRef n = nullptr;
    return ZVNumberCreateWithInteger(value, n) && StoreValue(array, key, reinterpret_cast<ZVValueRef>(n));
}

bool StoreBool(ZVArrayRef array, const char *key, bool value)
{
    return StoreString(array, key, value ? ZVTrueString : ZVStringConstant("false"));
}

// Reads red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, so 0xFF8000 becomes
// "255,128,0". The longest result has 11 characters, well within the buffer.
bool StoreColor(ZVArrayRef array, const char *key, uint32_t color)
{
    char text[32];
    snprintf(text, sizeof(text), "%u,%u,%u", (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    return StoreCString(array, key, text);
}

// Releases the element after storing it, even on failure; whoever holds the same pointer in a
// member has to clear that member first.
bool StoreArray(ZVArrayRef array, ZVNameRef key, ZVArrayRef element)
{
    bool ok = ZVArrayStoreElement(array, false, key, element);
    ZVValueRelease(element);
    return ok;
}

bool StoreIndexed(ZVArrayRef array, uint32_t index, ZVArrayRef element)
{
    bool ok = ZVArrayStoreElementWithIndex(array, int32_t(index), element);
    ZVValueRelease(element);
    return ok;
}

// Builds the "style" array of a paragraph. With e set, most properties are written even when their
// presence bit is clear; list style, list index and background colour still need the bit. After
// the first failed store the ok chain skips the remaining ones, and r_array is set only on
// success, when the caller owns the array.
bool MakeParagraphStyle(const ZVParagraphStyle &s, bool e, ZVArrayRef &r_array)
{
    ZVArrayRef a = nullptr;
    if (!ZVArrayCreateMutable(a))
        return false;
    bool ok = true;
    if ((s.has_1 & 0x1) != 0 || e)
        ok = ok && StoreCString(a, "textAlign", ZVTextAlignFormat(ZVParagraphStyleGetAlign(s)));
    if ((s.has_1 & 0x2) != 0)
    {
        // The four bits of the list style can hold up to 15 but only 0 to 9 have names, so larger
        // values fall back to the empty name instead of reading past the table.
        uint32_t style = ZVParagraphStyleGetListStyle(s);
        ok = ok && StoreCString(a, "listStyle", kListStyles[style <= 9 ? style : 0]);
        ok = ok && StoreNumber(a, "listDepth", int32_t(ZVParagraphStyleGetListDepth(s)));
        if ((s.has_2 & 0x4) != 0)
            ok = ok && StoreNumber(a, "listIndent", s.list_indent);
    }
    // First indent and list indent exclude each other in the output: once the list indent bit is
    // set, firstIndent is left out, even in effective mode.
    if (((s.has_1 & 0x4) != 0 || e) && (s.has_2 & 0x4) == 0)
        ok = ok && StoreNumber(a, "firstIndent", s.first_indent);
    if ((s.has_1 & 0x8) != 0 || e)
        ok = ok && StoreNumber(a, "leftIndent", s.left_indent);
    if ((s.has_3 & 0x2) != 0)
        ok = ok && StoreNumber(a, "listIndex", s.list_index);
    if ((s.has_1 & 0x10) != 0 || e)
        ok = ok && StoreNumber(a, "rightIndent", s.right_indent);
    if ((s.has_1 & 0x20) != 0 || e)
        ok = ok && StoreNumber(a, "spaceAbove", s.space_above);
    if ((s.has_1 & 0x40) != 0 || e)
        ok = ok && StoreNumber(a, "spaceBelow", s.space_below);
    // Tab stops become one comma-separated string, such as "100,200". In effective mode a
    // paragraph without tabs gets an empty string, which the reader takes as no tab stops given.
    if ((s.has_1 & 0x80) != 0 || e)
    {
        ZVStringRef tabs = nullptr;
        ok = ok && ZVStringCreateMutable(0, tabs);
        for (uint32_t i = 0; ok && i < s.tab_count; i++)
            ok = ZVStringAppendFormat(tabs, i > 0 ? ",%u" : "%u", s.tabs[i]);
        ok = ok && StoreValue(a, "tabStops", reinterpret_cast<ZVValueRef>(tabs));
    }
    if ((s.has_2 & 0x1) != 0)
        ok = ok && StoreColor(a, "backgroundColor", s.background_color);
    if ((s.has_2 & 0x2) != 0 || e)
        ok = ok && StoreNumber(a, "borderWidth", s.border_width);
    // The has_2 bit says whether the switch was set at all, and the switches byte holds its value.
    // An explicit false is therefore written as "false", while an unset switch is written only in
    // effective mode.
    if ((s.has_2 & 0x8) != 0 || e)
        ok = ok && StoreBool(a, "hGrid", (s.switches & kZVParagraphSwitchHGrid) != 0);
    if ((s.has_2 & 0x10) != 0 || e)
        ok = ok && StoreBool(a, "vGrid", (s.switches & kZVParagraphSwitchVGrid) != 0);
    if ((s.has_2 & 0x20) != 0 || e)
        ok = ok && StoreColor(a, "borderColor", s.border_color);
    if ((s.has_2 & 0x40) != 0 || e)
        ok = ok && StoreBool(a, "dontWrap", (s.switches & kZVParagraphSwitchDontWrap) != 0);
    if ((s.has_2 & 0x80) != 0 || e)
        ok = ok && StoreNumber(a, "padding", s.padding);
    if (!ok)
    {
        ZVValueRelease(a);
        return false;
    }
    r_array = a;
    return true;
}

// Works like MakeParagraphStyle for the "style" array of a run. Even in effective mode, background
// colour, link, image source and shift appear only when their presence bits are set.
bool MakeCharacterStyle(const ZVCharacterStyle &c, bool e, ZVArrayRef &r_array)
{
    ZVArrayRef a = nullptr;
    if (!ZVArrayCreateMutable(a))
        return false;
    bool ok = true;
    if ((c.has_1 & ZVCharacterStyle::kForeColor) != 0 || e)
        ok = ok && StoreColor(a, "textColor", c.fore_color);
    if ((c.has_1 & ZVCharacterStyle::kBackColor) != 0)
        ok = ok && StoreColor(a, "backgroundColor", c.back_color);
    if ((c.has_1 & ZVCharacterStyle::kLink) != 0 && c.link != nullptr)
        ok = ok && StoreString(a, "linkText", c.link);
    if ((c.has_1 & ZVCharacterStyle::kImageSource) != 0 && c.image_source != nullptr)
        ok = ok && StoreString(a, "imageSource", c.image_source);
    // Effective mode can get here without the presence bit, so the name itself is checked before
    // it is used.
    if (((c.has_1 & ZVCharacterStyle::kFontName) != 0 || e) && c.font_name != nullptr)
        ok = ok && StoreString(a, "textFont", ZVNameGetString(c.font_name));
    if ((c.has_1 & ZVCharacterStyle::kTextStyle) != 0 || e)
    {
        ZVStringRef list = nullptr;
        ok = ok && ZVTextStyleFormatList(c.text_style, list) && StoreValue(a, "textStyle", reinterpret_cast<ZVValueRef>(list));
    }
    if ((c.has_1 & ZVCharacterStyle::kTextSize) != 0 || e)
        ok = ok && StoreNumber(a, "textSize", c.text_size);
    if ((c.has_2 & ZVCharacterStyle::kTextShift) != 0)
        ok = ok && StoreNumber(a, "textShift", c.text_shift);
    if (!ok)
    {
        ZVValueRelease(a);
        return false;
    }
    r_array = a;
    return true;
}

// State that OnArrayEvent carries from one event to the next. The three arrays under construction
// belong to the writer until they are stored in their parent; the destructor frees what is left
// when the walk stops halfway.
struct ArrayWriter
{
    bool effective;
    // Not freed by the destructor: ZVFieldExportStyledArray either hands it to its caller or
    // releases it on failure.
    ZVArrayRef top = nullptr;
    // Both counts are the 1-based keys of the item being built, raised when the item begins and
    // used when it is stored.
    uint32_t paragraph_count = 0, run_count = 0;
    // The last run is held back instead of being stored at once, because a line break event that
    // follows still has to change its text.
    ZVArrayRef paragraph = nullptr, runs = nullptr, run = nullptr;

    ~ArrayWriter()
    {
        ZVValueRelease(paragraph);
        ZVValueRelease(runs);
        ZVValueRelease(run);
    }
    bool StorePendingRun()
    {
        if (run == nullptr)
            return true;
        // The member is cleared before StoreIndexed, which releases the array; otherwise the
        // destructor would release it a second time.
        ZVArrayRef r = run;
        run = nullptr;
        return StoreIndexed(runs, run_count, r);
    }
};

// Handles one step of the export walk; returning false reports failure to the walk. It relies on
// the order paragraph begin, then runs and line breaks, then paragraph end, since runs and
// paragraph are created in the first and given away in the last.
bool OnArrayEvent(void *context, ZVFieldExportEvent event, ZVFieldExportData &data)
{
    ArrayWriter &w = *static_cast<ArrayWriter *>(context);
    switch (event)
    {
    case kZVFieldExportEventBeginParagraph:
    {
        w.paragraph_count++;
        if (!ZVArrayCreateMutable(w.paragraph) || !ZVArrayCreateMutable(w.runs))
            return false;
        const ZVParagraphStyle &s = data.paragraph_style;
        ZVArrayRef style = nullptr;
        if ((data.has_paragraph_style || w.effective) &&
            (!MakeParagraphStyle(s, w.effective, style) || !StoreArray(w.paragraph, Key("style"), style)))
            return false;
        // Metadata and hidden go beside "style" and not inside it, which is where
        // ArrayReader::Element looks for them.
        if (data.has_paragraph_style && (s.has_3 & 1) != 0 && s.metadata != nullptr &&
            !StoreString(w.paragraph, "metadata", s.metadata))
            return false;
        if ((s.switches & kZVParagraphSwitchHidden) != 0 && !StoreBool(w.paragraph, "hidden", true))
            return false;
        // Run keys start again at 1 in each paragraph.
        w.run_count = 0;
        return true;
    }
    case kZVFieldExportEventLineBreak:
    {
        // A break with no run pending, as at the start of a paragraph, needs a run to hold it, so
        // one with empty text and no style is made.
        if (w.run == nullptr)
        {
            w.run_count++;
            ZVStringRef empty = nullptr;
            if (!ZVArrayCreateMutable(w.run) || !ZVStringCreateMutable(0, empty) ||
                !StoreValue(w.run, "text", reinterpret_cast<ZVValueRef>(empty)))
                return false;
        }
        // The stored text is copied, the copy gets a vertical tab (character 11), and it then
        // replaces the element. A pending run "ab" becomes "ab" plus the tab, and a second break
        // adds another.
        ZVValueRef text = nullptr;
        ZVStringRef with_tab = nullptr;
        if (!ZVArrayFetchElement(w.run, false, Key("text"), text) ||
            !ZVStringMutableCopy(reinterpret_cast<ZVStringRef>(text), with_tab) || !ZVStringAppendNativeChar(with_tab, 11))
        {
            ZVValueRelease(with_tab);
            return false;
        }
        return StoreValue(w.run, "text", reinterpret_cast<ZVValueRef>(with_tab));
    }
    case kZVFieldExportEventEndParagraph:
    {
        if (!w.StorePendingRun())
            return false;
        // Both members are cleared before the store helpers release the arrays, so the destructor
        // can't release them again. The runs go into the paragraph first, then the paragraph into
        // the top array.
        ZVArrayRef runs = w.runs, paragraph = w.paragraph;
        w.runs = w.paragraph = nullptr;
        return StoreArray(paragraph, Key("runs"), runs) && StoreIndexed(w.top, w.paragraph_count, paragraph);
    }
    default:
    {
        // A new run settles the previous one. It must be stored before run_count is raised,
        // because the count is its key.
        if (!w.StorePendingRun())
            return false;
        w.run_count++;
        ZVStringRef text = nullptr;
        if (!ZVArrayCreateMutable(w.run) ||
            !ZVStringCopySubstring(data.text, uint32_t(data.start), uint32_t(data.length), text) ||
            !StoreValue(w.run, "text", reinterpret_cast<ZVValueRef>(text)))
            return false;
        const ZVCharacterStyle &c = data.character_style;
        if ((c.has_1 & ZVCharacterStyle::kMetadata) != 0 && c.metadata != nullptr && !StoreString(w.run, "metadata", c.metadata))
            return false;
        ZVArrayRef style = nullptr;
        // Without effective mode a run that has no character style gets no "style" key at all.
        if ((data.has_character_style || w.effective) &&
            (!MakeCharacterStyle(c, w.effective, style) || !StoreArray(w.run, Key("style"), style)))
            return false;
        return true;
    }
    }
}

} // namespace

// Runs the export walk with OnArrayEvent and a writer on the stack. On success r_array receives a
// new array that the caller must release; on failure r_array is left as it was.
bool ZVFieldExportStyledArray(ZVFieldText *field, ZVParagraph *paragraphs, int32_t start, int32_t end, bool formatted,
                              bool effective, ZVArrayRef &r_array)
{
    ArrayWriter writer;
    writer.effective = effective;
    if (!ZVArrayCreateMutable(writer.top))
        return false;
    // Line break events are asked for only when formatted is set, so only then can the writer add
    // vertical tabs to the text.
    ZVFieldExportFlags flags = kZVFieldExportParagraphs | kZVFieldExportRuns | kZVFieldExportParagraphStyles |
                               kZVFieldExportCharacterStyles | (effective ? uint32_t(kZVFieldExportEffective) : 0u) |
                               (formatted ? uint32_t(kZVFieldExportLineBreaks) : 0u);
    if (!ZVFieldExportParagraphs(field, flags, paragraphs, start, end, OnArrayEvent, &writer))
    {
        ZVValueRelease(writer.top);
        return false;
    }
    r_array = writer.top;
    return true;
}

bool ZVFieldExportStyledArrayOfCard(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, bool formatted,
                                    bool effective, ZVArrayRef &r_array)
{
    return ZVFieldExportStyledArray(field, field->GetParagraphs(card_id), start, end, formatted, effective, r_array);
}

// ---- The textStyle list and alignment ----------------------------------------------------------

const char *ZVTextAlignFormat(uint32_t alignment) { return kAligns[alignment & 3]; }

// Collects the names first and joins them with commas in a fixed order: weight, slant, the single
// bits, width. Weight 5 and width 5 are the normal values and are left out, so a style with only
// the box and underline bits gives "box,underline".
bool ZVTextStyleFormatList(ZVTextStyle style, ZVStringRef &r_text)
{
    if (style == kZVTextStylePlain)
        return ZVStringCreateWithCString("plain", r_text);
    ZVStringRef text = nullptr;
    if (!ZVStringCreateMutable(0, text))
        return false;
    // At most eight entries are used: one weight, one slant, five from kBits and one width. A new
    // bit in the table needs this size checked.
    const char *items[9];
    uint32_t count = 0;
    if (ZVTextStyleGetWeight(style) != 5)
        items[count++] = ZVTextStyleGetWeightName(style);
    if ((style & (kZVTextStyleItalic | kZVTextStyleOblique)) != 0)
        items[count++] = ZVTextStyleGetSlantName(style);
    static const struct { ZVTextStyle bit; const char *name; } kBits[] = {
        {kZVTextStyleBox, "box"},           {kZVTextStyleThreedBox, "threedbox"}, {kZVTextStyleUnderline, "underline"},
        {kZVTextStyleStrikeout, "strikeout"}, {kZVTextStyleLink, "link"}};
    for (const auto &b : kBits)
        if ((style & b.bit) != 0)
            items[count++] = b.name;
    if (ZVTextStyleGetWidth(style) != 5)
        items[count++] = ZVTextStyleGetWidthName(style);
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; i++)
        ok = ZVStringAppendFormat(text, i > 0 ? ",%s" : "%s", items[i]);
    if (!ok)
    {
        ZVValueRelease(text);
        return false;
    }
    r_text = text;
    return true;
}

// Turns a comma-separated list into a style word, ignoring case for the names compared here. It
// starts from plain and lets each item add to or replace what came before. False means an item was
// unknown or could not be copied.
bool ZVTextStyleParseList(ZVExecContext *context, ZVStringRef text, ZVTextStyle &x_style)
{
    uint32_t length = ZVStringGetLength(text);
    if (length == 0)
    {
        // Empty text gives 0 and not kZVTextStylePlain; Piece treats a word of 0 as no style set.
        x_style = 0;
        return true;
    }
    ZVTextStyle style = kZVTextStylePlain;
    // The bound includes length, so a trailing comma yields one more, empty item: "box," is read
    // as "box" and "". Without a trailing comma, index ends at length + 1 and the loop stops.
    for (uint32_t index = 0; index <= length;)
    {
        // Skips blanks before an item, so "box, link" reads the same as "box,link".
        ZVStringSkipWhitespace(text, index);
        uint32_t comma = length;
        if (!ZVStringFirstIndexOfCharInRange(text, ',', index, length - index, 0, comma))
            comma = length;
        else
            comma += 0;
        ZVStringRef item = nullptr;
        if (!ZVStringCopySubstring(text, index, comma - index, item))
            return false;
        bool matched = true;
        // Weight and width names are tried first; these calls change style themselves when they
        // recognise the item, which is why the branch is empty.
        if (ZVTextStyleSetWeightByName(style, item) || ZVTextStyleSetWidthByName(style, item))
            ;
        else if (ZVStringIsEqualToCString(item, "oblique", kZVStringOptionCompareCaseless))
            style |= kZVTextStyleOblique;
        else if (ZVStringIsEqualToCString(item, "italic", kZVStringOptionCompareCaseless))
            style |= kZVTextStyleItalic;
        else if (ZVStringIsEqualToCString(item, "plain", kZVStringOptionCompareCaseless) ||
                 ZVStringIsEqualToCString(item, "mixed", kZVStringOptionCompareCaseless))
            style = kZVTextStylePlain;
        else if (ZVStringIsEqualToCString(item, "box", kZVStringOptionCompareCaseless))
            style = ZVTextStyle((style | kZVTextStyleBox) & ~kZVTextStyleThreedBox);
        else if (ZVStringIsEqualToCString(item, "threedbox", kZVStringOptionCompareCaseless))
            style = ZVTextStyle((style | kZVTextStyleThreedBox) & ~kZVTextStyleBox);
        else if (ZVStringIsEqualToCString(item, "underline", kZVStringOptionCompareCaseless))
            style |= kZVTextStyleUnderline;
        else if (ZVStringIsEqualToCString(item, "strikeout", kZVStringOptionCompareCaseless))
            style |= kZVTextStyleStrikeout;
        else if (ZVStringIsEqualToCString(item, "group", kZVStringOptionCompareCaseless) ||
                 ZVStringIsEqualToCString(item, "link", kZVStringOptionCompareCaseless))
            style |= kZVTextStyleLink;
        else
            matched = false;
        ZVValueRelease(item);
        // An unknown item ends the parse, but x_style still gets what was gathered before it:
        // "box,foo,link" leaves the box bit set and never reaches link.
        if (!matched)
        {
            if (context != nullptr)
                ZVExecContextLegacyThrow(*context, 346, text);
            x_style = style;
            return false;
        }
        index = comma + 1;
    }
    x_style = style;
    return true;
}

// ---- Reading -----------------------------------------------------------------------------------

namespace
{

// Returns the element or null when the key is missing. The value still belongs to the array;
// callers here never release it.
ZVValueRef Fetch(ZVArrayRef array, const char *key)
{
    ZVValueRef value = nullptr;
    return ZVArrayFetchElement(array, false, Key(key), value) ? value : nullptr;
}

bool IsArray(ZVValueRef value) { return value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeArray; }

// Builds the paragraph list from nested arrays. Sequence walks a list, Element decides what an
// entry is, Run handles text and Piece makes one block. Unreadable values are skipped without
// touching ok.
struct ArrayReader
{
    ZVObject *owner;
    // Receives only the errors of the textStyle list and may be null; conversions use ctxt
    // instead, so their failures stay inside the reader.
    ZVExecContext *errors;
    // Scratch context for conversions. It is replaced by a new one after each failure so that the
    // error does not carry over into the next conversion.
    ZVExecContext ctxt;
    ZVParagraph *list = nullptr;
    // Turns false when building fails and then stays false: later steps are written as "call &&
    // ok", which still makes the call but can't restore the flag.
    bool ok = true;

    // The value as text, or none when empty or not convertible.
    ZVStringRef Text(ZVValueRef value)
    {
        // Arrays are refused before conversion. A string that is returned belongs to the caller,
        // which must release it.
        if (value == nullptr || IsArray(value))
            return nullptr;
        ZVStringRef text = nullptr;
        if (!ZVExecContextConvertToString(ctxt, value, text))
        {
            ctxt = ZVExecContext();
            return nullptr;
        }
        if (ZVStringGetLength(text) == 0)
        {
            ZVValueRelease(text);
            return nullptr;
        }
        return text;
    }
    bool Number(ZVValueRef value, double &r_number)
    {
        if (value == nullptr || IsArray(value))
            return false;
        if (!ZVExecContextConvertToDoubleValue(ctxt, value, r_number))
        {
            ctxt = ZVExecContext();
            return false;
        }
        // Infinity and NaN are refused here because the callers round, clamp and cast the number
        // to an integer. r_number may have changed even when the result is false, so it is used
        // only after true.
        return std::isfinite(r_number);
    }
    bool Bool(ZVValueRef value, bool &r_bool)
    {
        ZVStringRef text = Text(value);
        if (text == nullptr)
            return false;
        bool t = ZVStringIsEqualToCString(text, "true", kZVStringOptionCompareCaseless);
        bool f = ZVStringIsEqualToCString(text, "false", kZVStringOptionCompareCaseless);
        ZVValueRelease(text);
        // Text that is neither "true" nor "false" returns false, so callers leave the property
        // unset instead of reading it as off.
        r_bool = t;
        return t || f;
    }
    bool Color(ZVValueRef value, ZVColor &r_color)
    {
        ZVStringRef text = Text(value);
        bool parsed = text != nullptr && ZVDisplayParseColorText(text, r_color);
        ZVValueRelease(text);
        return parsed;
    }

    ZVParagraph *Last() { return ZVParagraphListLast(list); }
    void NewParagraph()
    {
        ok = ZVParagraphListAppendNew(owner, list, nullptr) && ok;
    }
    void ParagraphStyle(ZVParagraph *paragraph, ZVArrayRef style);
    void Element(ZVValueRef element, bool &x_new_paragraph, uint32_t depth);
    void Sequence(ZVArrayRef array, bool new_paragraph, uint32_t depth);
    void Run(ZVArrayRef run, bool &x_new_paragraph, uint32_t depth);
    void Piece(ZVStringRef text, uint32_t start, uint32_t length, ZVStringRef metadata, ZVArrayRef style);
};

// Rounds before limiting to the 16-bit range, halves away from zero: -2.5 gives -3 and 40000 gives
// 32767.
int16_t Clamp16(double v)
{
    v = std::round(v);
    return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// The same for an unsigned byte: -4 gives 0 and 300 gives 255.
uint8_t Clamp8(double v)
{
    v = std::round(v);
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Gathers all readable keys into a local style with their presence bits and imports it in one call
// at the end. A missing or unreadable key leaves its bit clear.
void ArrayReader::ParagraphStyle(ZVParagraph *paragraph, ZVArrayRef array)
{
    ZVParagraphStyle s;
    double n = 0;
    ZVStringRef text = Text(Fetch(array, "textAlign"));
    for (uint32_t i = 0; text != nullptr && i < 4; i++)
        if (ZVStringIsEqualToCString(text, kAligns[i], kZVStringOptionCompareCaseless))
            s.has_1 |= 0x1, s.packed = (s.packed & ~3u) | i;
    ZVValueRelease(text);
    text = Text(Fetch(array, "listStyle"));
    // Writes the style above the two alignment bits and resets the depth bits to 0, which means
    // depth 1. "justify" with "disc" gives 3 | (1 << 2) = 7.
    for (uint32_t i = 1; text != nullptr && i < 10; i++)
        if (ZVStringIsEqualToCString(text, kListStyles[i], kZVStringOptionCompareCaseless))
            s.has_1 |= 0x2, s.packed = (s.packed & 3) | (i << 2);
    ZVValueRelease(text);
    // Depth is read only after a list style has matched. It is limited to 1 to 16 and kept as
    // depth minus one from bit 6 up: depth 3 adds 2 << 6 = 128, turning 7 into 135.
    if ((s.has_1 & 0x2) != 0 && Number(Fetch(array, "listDepth"), n))
    {
        double depth = std::round(n);
        depth = depth < 1 ? 1 : depth > 16 ? 16 : depth;
        s.packed = (s.packed & 0x3F) | (uint32_t(depth - 1) << 6);
    }
    struct Field { const char *key; uint8_t *has; uint8_t bit; int16_t *value; };
    // The entries point into the local s, so the table has to be built anew on each call and can't
    // be static.
    Field fields[] = {
        {"firstIndent", &s.has_1, 0x4, &s.first_indent}, {"leftIndent", &s.has_1, 0x8, &s.left_indent},
        {"rightIndent", &s.has_1, 0x10, &s.right_indent}, {"spaceAbove", &s.has_1, 0x20, &s.space_above},
        {"spaceBelow", &s.has_1, 0x40, &s.space_below},  {"listIndent", &s.has_2, 0x4, &s.list_indent},
    };
    for (Field &f : fields)
        if (Number(Fetch(array, f.key), n))
            *f.has |= f.bit, *f.value = Clamp16(n);
    // An index that rounds to less than 1 is ignored instead of being raised to 1; large values
    // stop at 65535.
    if (Number(Fetch(array, "listIndex"), n) && std::round(n) >= 1)
        s.has_3 |= 2, s.list_index = uint16_t(n > 65535 ? 65535 : std::round(n));
    if (Number(Fetch(array, "borderWidth"), n))
        s.has_2 |= 0x2, s.border_width = Clamp8(n);
    if (Number(Fetch(array, "padding"), n))
        s.has_2 |= 0x80, s.padding = Clamp8(n);
    ZVColor color;
    // The colour is packed first because the store reads color.pixel, of which the lower 24 bits
    // are kept.
    if (Color(Fetch(array, "backgroundColor"), color))
        ZVColorPack(color), s.has_2 |= 0x1, s.background_color = color.pixel & 0xFFFFFF;
    if (Color(Fetch(array, "borderColor"), color))
        ZVColorPack(color), s.has_2 |= 0x20, s.border_color = color.pixel & 0xFFFFFF;
    static const struct { const char *key; uint8_t presence, bit; } kSwitches[] = {
        {"hGrid", 0x8, kZVParagraphSwitchHGrid}, {"vGrid", 0x10, kZVParagraphSwitchVGrid},
        {"dontWrap", 0x40, kZVParagraphSwitchDontWrap}};
    bool on = false;
    // A readable "false" also sets the presence bit and clears the switch, which differs from a
    // missing key.
    for (const auto &w : kSwitches)
        if (Bool(Fetch(array, w.key), on))
            s.has_2 |= w.presence, s.switches = uint8_t(on ? s.switches | w.bit : s.switches & ~w.bit);
    // Declared outside the block below because s.tabs points into this vector, which must live
    // until the import call.
    std::vector<uint16_t> tabs;
    text = Text(Fetch(array, "tabStops"));
    if (text != nullptr)
    {
        uint32_t length = ZVStringGetLength(text);
        // Parts that are not numbers are dropped, so "100,x,200" gives two tabs. The size limit
        // keeps the count within the 16 bits of tab_count.
        for (uint32_t i = 0; i < length && tabs.size() < 0xFFFF;)
        {
            uint32_t comma = length;
            if (!ZVStringFirstIndexOfCharInRange(text, ',', i, length - i, 0, comma))
                comma = length;
            ZVNumberRef number = nullptr;
            if (ZVNumberParseRange(text, i, comma - i, number))
            {
                double v = std::round(ZVNumberGetDouble(number));
                tabs.push_back(uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v));
                ZVValueRelease(number);
            }
            i = comma + 1;
        }
        ZVValueRelease(text);
        s.has_1 |= 0x80;
        s.tab_count = uint16_t(tabs.size());
        s.tabs = tabs.data();
    }
    ok = ZVParagraphImportStyle(paragraph, s) && ok;
}

// Appends one stretch of text to the last paragraph as a block of its own and applies the run's
// metadata and style to it. A paragraph must already exist; Run sees to that. Empty stretches add
// no block.
void ArrayReader::Piece(ZVStringRef text, uint32_t start, uint32_t length, ZVStringRef metadata, ZVArrayRef style)
{
    if (length == 0)
        return;
    ZVStringRef piece = nullptr;
    if (!ZVStringCopySubstring(text, start, length, piece))
    {
        ok = false;
        return;
    }
    ZVBlock *block = ZVParagraphAppendText(Last(), piece);
    ZVValueRelease(piece);
    if (block == nullptr)
    {
        ok = false;
        return;
    }
    if (metadata != nullptr)
        ok = ZVBlockSetMetadata(block, metadata) && ok;
    if (style == nullptr)
        return;
    ZVColor color;
    if (Color(Fetch(style, "textColor"), color))
        ok = ZVBlockSetForeColor(block, &color) && ok;
    if (Color(Fetch(style, "backgroundColor"), color))
        ok = ZVBlockSetBackColor(block, &color) && ok;
    double n = 0;
    if (Number(Fetch(style, "textShift"), n))
        ok = ZVBlockSetShift(block, Clamp16(n)) && ok;
    ZVStringRef font = Text(Fetch(style, "textFont"));
    if (font != nullptr)
    {
        uint32_t comma = 0;
        ZVNameRef name = nullptr;
        // Only the part before the first comma is the font name: "Serif,x" gives "Serif". The call
        // releases the old string and puts the new one in its place.
        if (ZVStringFirstIndexOfChar(font, ',', 0, 0, comma))
            ok = ZVStringCopySubstringAndRelease(font, 0, comma, font) && ok;
        if (font != nullptr && ZVNameCreateAndRelease(font, name))
        {
            ok = ZVBlockSetFontName(block, name) && ok;
            ZVValueRelease(name);
        }
    }
    if (Number(Fetch(style, "textSize"), n))
    {
        double size = std::round(n);
        ok = ZVBlockSetTextSize(block, uint16_t(size < 0 ? 0 : size > 65535 ? 65535 : size)) && ok;
    }
    ZVStringRef list = Text(Fetch(style, "textStyle"));
    if (list != nullptr)
    {
        ZVTextStyle word = 0;
        // The result is ignored on purpose of keeping partial lists: word holds the items before
        // an unknown one, and the error, if any, goes to the caller's context.
        ZVTextStyleParseList(errors, list, word);
        ok = ZVBlockSetTextStyle(block, word != 0, word) && ok;
        ZVValueRelease(list);
    }
    for (const char *key : {"linkText", "imageSource"})
    {
        ZVValueRef value = Fetch(style, key);
        if (value == nullptr || IsArray(value))
            continue;
        ZVStringRef s = nullptr;
        // Converts directly instead of through Text, which would drop an empty string; here an
        // empty link or image source is still set on the block.
        if (!ZVExecContextConvertToString(ctxt, value, s))
        {
            ctxt = ZVExecContext();
            continue;
        }
        ok = (key[0] == 'l' ? ZVBlockSetLink(block, s) : ZVBlockSetImageSource(block, s)) && ok;
        ZVValueRelease(s);
    }
    // Comes after the last setter, once the block's attributes are complete.
    ZVBlockShareAttrs(block);
}

// Adds a run's text to the list. A non-empty sequence is taken as a list of runs and followed down
// to kMaximumDepth; its entries share x_new_paragraph, so they join the paragraph that the first
// of them opened.
void ArrayReader::Run(ZVArrayRef run, bool &x_new_paragraph, uint32_t depth)
{
    if (ZVArrayGetCount(run) > 0 && ZVArrayIsSequence(run))
    {
        if (depth >= kMaximumDepth)
            return;
        for (uint32_t i = 1; i <= ZVArrayGetCount(run); i++)
        {
            ZVValueRef element = nullptr;
            if (ZVArrayFetchElementWithIndex(run, int32_t(i), element) && IsArray(element))
                Run(reinterpret_cast<ZVArrayRef>(element), x_new_paragraph, depth + 1);
        }
        return;
    }
    ZVValueRef style_value = Fetch(run, "style");
    ZVArrayRef style = IsArray(style_value) ? reinterpret_cast<ZVArrayRef>(style_value) : nullptr;
    ZVStringRef metadata = Text(Fetch(run, "metadata"));
    ZVValueRef text_value = Fetch(run, "text");
    ZVStringRef text = Text(text_value);
    // "unicodeText" is only a fallback for a "text" that is missing, empty or not convertible; an
    // array under "text" rules it out.
    if (text == nullptr && !IsArray(text_value))
        text = Text(Fetch(run, "unicodeText"));
    if (text != nullptr)
    {
        // The paragraph is opened only now that there is text to put in it, so runs without text
        // leave no empty paragraph behind.
        if (x_new_paragraph)
        {
            NewParagraph();
            x_new_paragraph = false;
        }
        uint32_t length = ZVStringGetLength(text);
        // Each line feed starts a new paragraph: "a\n\nb" gives three, the middle one without a
        // block. Testing ok first keeps Piece from running after a failed NewParagraph.
        for (uint32_t from = 0; ok;)
        {
            uint32_t feed = length;
            if (!ZVStringFirstIndexOfCharInRange(text, '\n', from, length - from, 0, feed))
                feed = length;
            Piece(text, from, feed - from, metadata, style);
            if (feed >= length)
                break;
            // The old paragraph is noted before the new one is appended, so that its attributes
            // can be copied. The list index is then set to 0 and not repeated from the paragraph
            // before.
            ZVParagraph *before = Last();
            NewParagraph();
            if (ok && before != Last())
                ok = ZVParagraphCopyAttrs(Last(), before) && ZVParagraphSetListIndex(Last(), 0);
            from = feed + 1;
        }
    }
    ZVValueRelease(text);
    ZVValueRelease(metadata);
}

// Tells three kinds of entry apart: a non-empty sequence is a nested list, an array with a "runs"
// key is a paragraph, and any other array is a bare run. Values that are not arrays are skipped.
void ArrayReader::Element(ZVValueRef value, bool &x_new_paragraph, uint32_t depth)
{
    if (!IsArray(value))
        return;
    ZVArrayRef element = reinterpret_cast<ZVArrayRef>(value);
    if (ZVArrayGetCount(element) > 0 && ZVArrayIsSequence(element))
    {
        if (depth < kMaximumDepth)
            Sequence(element, x_new_paragraph, depth + 1);
        return;
    }
    ZVValueRef runs = Fetch(element, "runs");
    if (runs != nullptr)
    {
        ZVArrayRef run_array = nullptr;
        if (IsArray(runs))
        {
            run_array = reinterpret_cast<ZVArrayRef>(runs);
            if (!ZVArrayIsSequence(run_array))
                return;
        }
        else
        {
            // An empty string under "runs" still makes a paragraph, one without text; non-empty
            // text makes the whole entry be skipped before anything is appended.
            ZVStringRef text = Text(runs);
            if (text != nullptr)
            {
                ZVValueRelease(text);
                return; // neither empty nor an array
            }
        }
        NewParagraph();
        if (!ok)
            return;
        ZVParagraph *paragraph = Last();
        ZVValueRef style = Fetch(element, "style");
        if (IsArray(style))
            ParagraphStyle(paragraph, reinterpret_cast<ZVArrayRef>(style));
        ZVStringRef metadata = Text(Fetch(element, "metadata"));
        if (metadata != nullptr)
            ok = ZVParagraphSetMetadata(paragraph, metadata) && ok;
        ZVValueRelease(metadata);
        bool hidden = false;
        // Hidden needs both its presence marked and the switch bit set; the bit lives in attrs,
        // which is checked before it is written.
        if (Bool(Fetch(element, "hidden"), hidden) && hidden)
        {
            ok = ZVParagraphAttrsSetPresence(paragraph, kZVParagraphAttrHidden, true) && ok;
            if (paragraph->attrs != nullptr)
                paragraph->attrs->switches |= kZVParagraphSwitchHidden;
        }
        // False because the paragraph has just been opened, so the first run goes into it instead
        // of starting another.
        bool due = false;
        for (uint32_t i = 1; run_array != nullptr && i <= ZVArrayGetCount(run_array); i++)
        {
            ZVValueRef run = nullptr;
            if (ZVArrayFetchElementWithIndex(run_array, int32_t(i), run) && IsArray(run))
                Run(reinterpret_cast<ZVArrayRef>(run), due, depth);
        }
        // A bare run after this entry must not continue the finished paragraph, so it is told to
        // open its own.
        x_new_paragraph = true;
        return;
    }
    Run(element, x_new_paragraph, depth);
}

// Consecutive bare runs share one paragraph, as the flag stays false after the first. It is passed
// by value, so a nested list starts from the outer state but doesn't change it. False implies that
// a paragraph already exists.
void ArrayReader::Sequence(ZVArrayRef array, bool new_paragraph, uint32_t depth)
{
    for (uint32_t i = 1; ok && i <= ZVArrayGetCount(array); i++)
    {
        ZVValueRef element = nullptr;
        if (ZVArrayFetchElementWithIndex(array, int32_t(i), element))
            Element(element, new_paragraph, depth);
    }
}

} // namespace

// Returns a paragraph ring that the caller owns. Null can mean no array, an array that is not a
// sequence, a failure while building, or simply nothing readable in it.
ZVParagraph *ZVParagraphsFromStyledArray(ZVObject *owner, ZVArrayRef array, ZVExecContext *context)
{
    if (array == nullptr || !ZVArrayIsSequence(array))
        return nullptr;
    ArrayReader reader{owner, context, ZVExecContext()};
    // Starts with a new paragraph due, since the list is still empty and Piece needs a last
    // paragraph.
    reader.Sequence(array, true, 0);
    if (!reader.ok)
    {
        // After a failure the paragraphs built so far are deleted, so the caller never receives a
        // partial list.
        ZVParagraphDeleteRing(reader.list);
        return nullptr;
    }
    return reader.list;
}
