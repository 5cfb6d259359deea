// The engine's HTML dialect. The writer is a callback of the export walk that keeps the open
// lists and thirteen character tag slots, closing tags in the reverse order of opening so the
// output nests. The reader scans once, without a document tree: a stack of character styles, a
// stack of lists, and text buffered until the style changes. Every value written into an
// attribute is escaped, so no font name, link or metadata can end an attribute or a tag.
#include "text/html.h"

#include "display/display_colors.h"
#include "foundation/foundation.h"
#include "text/export.h"
#include "text/paragraph.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "text/html_entities.inc"

// ---- Writing -----------------------------------------------------------------------------------

namespace
{

// A slot number indexes both kSlotTags and the slots array, and it is also the opening order: Run
// opens missing tags from the lowest number up, so a link opened together with a font change
// stands outside it. Moving an entry changes how the output nests.
enum Slot : uint32_t
{
    kSlotA, kSlotSpan, kSlotI, kSlotB, kSlotStrike, kSlotU, kSlotSup, kSlotSub, kSlotCondensed, kSlotExpanded,
    kSlotThreedBox, kSlotBox, kSlotFont, kSlotCount
};
// The order must match Slot, since opening and closing tags both take their text from here.
const char *const kSlotTags[kSlotCount] = {"a",   "span",      "i",        "b",         "strike", "u",   "sup",
                                            "sub", "condensed", "expanded", "threedbox", "box",    "font"};

// What a tag is written with, and so what decides whether an open tag can serve the next run. The
// link and the span use value, sup and sub use shift, and the font tag uses the face, size and
// colors.
struct TagState
{
    bool open = false;
    ZVStringRef value = nullptr; // link text or metadata, borrowed for the walk
    // Chooses between name="..." and href="..." on a link tag.
    bool is_name = false;
    int32_t shift = 0;
    ZVNameRef face = nullptr;
    uint16_t size = 0;
    bool has_color = false, has_back = false;
    uint32_t color = 0, back = 0;

    // Two closed states are equal whatever else they hold. For open ones the value is compared by
    // pointer first and then by content, so neighbouring runs whose equal links are separate
    // strings share one tag. A color counts just when its flag is set.
    bool operator==(const TagState &o) const
    {
        if (open != o.open)
            return false;
        return !open || ((value == o.value || (value != nullptr && o.value != nullptr && ZVValueIsEqualTo(value, o.value))) &&
                         is_name == o.is_name && shift == o.shift && face == o.face && size == o.size &&
                         has_color == o.has_color && has_back == o.has_back && (!has_color || color == o.color) &&
                         (!has_back || back == o.back));
    }
};

// Gathers the output in memory and remembers what is open: lists across paragraphs, character tags
// within one paragraph. Begin settles the lists and writes the paragraph tag, Run brings the
// character tags in line with a run and writes its text, and End closes what must not outlive the
// paragraph.
struct HTMLWriter
{
    std::string out;
    // When set, the styles hold resolved values that are written even where their presence bits
    // are clear.
    bool effective;
    uint32_t list_count = 0;
    // The styles of the open lists, outermost first. They are kept because the closing tag, </ul>
    // or </ol>, depends on the style the list was opened with.
    uint32_t list_styles[16] = {};
    TagState slots[kSlotCount];
    // The slots of the open tags in order of opening. A slot is closed before it is opened again,
    // so it stands here at most once and kSlotCount entries are enough.
    uint32_t stack[kSlotCount];
    uint32_t stack_count = 0;

    void Put(const char *text) { out += text; }
    void Format(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void Codepoint(codepoint_t c, bool attribute);
    void Escaped(ZVStringRef text, uint32_t start, uint32_t length, bool attribute);
    void Attribute(const char *name, ZVStringRef value)
    {
        Format(" %s=\"", name);
        Escaped(value, 0, ZVStringGetLength(value), true);
        Put("\"");
    }
    void Color(const char *name, uint32_t color)
    {
        Format(" %s=\"#%02X%02X%02X\"", name, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    }
    // Resetting the slot's state matters as much as the tag text: Run's second loop sees the slot
    // as closed and reopens it when the run still wants it.
    void CloseTop()
    {
        uint32_t slot = stack[--stack_count];
        Format("</%s>", kSlotTags[slot]);
        slots[slot] = TagState();
    }
    void Open(uint32_t slot, const TagState &state);
    void Begin(ZVFieldExportData &data);
    void Run(ZVFieldExportData &data);
    void End(ZVFieldExportData &data);
};

// For short pieces with numbers and fixed names: output beyond 95 characters is cut at the
// buffer's end. Text of free length goes through Put or Escaped.
void HTMLWriter::Format(const char *format, ...)
{
    char buffer[96];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n > 0)
        out.append(buffer, size_t(n) < sizeof(buffer) ? size_t(n) : sizeof(buffer) - 1);
}

// Printable ASCII goes out as it is and control codes as numbers, so a tab becomes "&#9;". Codes
// 160 to 255 index kLatinNames from 160, so 233 takes entry 73. Higher ones get a name from the
// symbol table if it has one, otherwise a decimal number, which keeps the output pure ASCII. A
// quote is escaped just inside attributes.
void HTMLWriter::Codepoint(codepoint_t c, bool attribute)
{
    // Inside attributes the ampersand and the angle brackets are escaped too: the reader
    // resolves references in values, so the value comes back as it was written.
    if (c == '"' && attribute)
        Put("&quot;");
    else if (c == '&')
        Put("&amp;");
    else if (c == '<')
        Put("&lt;");
    else if (c == '>')
        Put("&gt;");
    else if (c < 32 || (c >= 127 && c <= 159))
        Format("&#%u;", c);
    else if (c < 127)
        out += char(c);
    else if (c <= 255)
        Format("&%s;", kLatinNames[c - 160]);
    else
    {
        // A lower-bound search: low ends at the first entry whose code point is not below c. The
        // table must be sorted by rising code point.
        size_t low = 0, high = sizeof(kSymbolsByCodepoint) / sizeof(kSymbolsByCodepoint[0]);
        while (low < high)
        {
            size_t mid = (low + high) / 2;
            if (kSymbolsByCodepoint[mid].codepoint < c)
                low = mid + 1;
            else
                high = mid;
        }
        // The search can end one past the last entry, so the bound is tested before the entry is
        // read.
        if (low < sizeof(kSymbolsByCodepoint) / sizeof(kSymbolsByCodepoint[0]) && kSymbolsByCodepoint[low].codepoint == c)
            Format("&%s;", kSymbolsByCodepoint[low].name);
        else
            Format("&#%u;", c);
    }
}

// start and length count string units, not characters. A null text writes nothing, so an attribute
// with a null value comes out empty.
void HTMLWriter::Escaped(ZVStringRef text, uint32_t start, uint32_t length, bool attribute)
{
    if (text == nullptr)
        return;
    for (uint32_t i = start; i < start + length;)
    {
        uint32_t units = 1;
        codepoint_t c = ZVTextCodepointAtUnit(text, i, units);
        // The step is the number of units the code point took, so a surrogate pair becomes one
        // reference and not two.
        i += units;
        Codepoint(c, attribute);
    }
}

// The slot must be closed when this is called, as Run's closing loop ensures. The state is stored
// before the tag is written, and it is what later runs are compared with.
void HTMLWriter::Open(uint32_t slot, const TagState &state)
{
    slots[slot] = state;
    stack[stack_count++] = slot;
    switch (slot)
    {
    case kSlotA:
        // A link style without link text gives a bare <a>, which the reader turns back into the
        // link style with no link.
        if (state.value != nullptr)
        {
            Put(state.is_name ? "<a name=\"" : "<a href=\"");
            Escaped(state.value, 0, ZVStringGetLength(state.value), true);
            Put("\">");
        }
        else
            Put("<a>");
        break;
    case kSlotSpan:
        Put("<span");
        Attribute("metadata", state.value);
        Put(">");
        break;
    case kSlotSup:
    case kSlotSub:
        // The shift keeps its sign although the tag already tells the direction: a shift of -4 is
        // written as <sup shift="-4">, and the reader takes the number as it stands.
        Format("<%s shift=\"%d\">", kSlotTags[slot], state.shift);
        break;
    case kSlotFont:
        Put("<font");
        if (state.face != nullptr)
            Attribute("face", ZVNameGetString(state.face));
        // A size of zero means that no size is known, so the attribute is left out.
        if (state.size != 0)
            Format(" size=\"%d\"", state.size);
        if (state.has_color)
            Color("color", state.color);
        if (state.has_back)
            Color("bgcolor", state.back);
        Put(">");
        break;
    default:
        Format("<%s>", kSlotTags[slot]);
        break;
    }
}

// Indexed by list style number and shared by both directions: the writer prints entry 4 as
// type="1", and the reader turns type="1" back into style 4. Entry 0 is a placeholder for the
// plain style.
const char *const kListTypes[] = {"", "disc", "circle", "square", "1", "a", "A", "i", "I"};

// Styles up to the square, and the skip style, which has no marker of its own, are written as
// <ul>; the others are numbered and written as <ol>.
bool IsBulletStyle(uint32_t style)
{
    return style <= kZVListStyleSquare || style == kZVListStyleSkip;
}

// Moves from the lists the last paragraph left open to those this one needs, then writes the
// paragraph tag. The order is fixed by nesting: close the item, close deeper lists, replace a list
// of another style, open missing levels, open the item. After an item at depth 2, a plain
// paragraph first writes "</li>" and then closes both lists.
void HTMLWriter::Begin(ZVFieldExportData &data)
{
    const ZVParagraphStyle &s = data.paragraph_style;
    // These stay zero for a paragraph outside lists, and a depth of zero makes the code below
    // close whatever lists are open.
    uint32_t style = 0, depth = 0, index = 0;
    if (data.has_paragraph_style && ZVParagraphStyleGetListStyle(s) != 0)
    {
        style = ZVParagraphStyleGetListStyle(s);
        depth = ZVParagraphStyleGetListDepth(s);
        index = (s.has_3 & 2) != 0 ? s.list_index : 0;
    }
    // A paragraph with the skip style at the depth already open is a further paragraph of the same
    // item. The open <li> is left alone, and the reader gives the second paragraph of an item the
    // skip style again.
    bool continues = style == kZVListStyleSkip && list_count == depth;
    if (list_count > 0 && !continues)
        Put("</li>\n");
    for (; list_count > depth; list_count--)
        Put(IsBulletStyle(list_styles[list_count - 1]) ? "</ul>" : "</ol>");
    if (depth > 0)
    {
        // A different marker at the same depth needs a new list. Going from disc to decimal at
        // depth 1 closes the <ul> here and lowers list_count, so the loop below opens an <ol> in
        // its place.
        if (list_count == depth && style != kZVListStyleSkip && style != list_styles[list_count - 1])
            Put(IsBulletStyle(list_styles[--list_count]) ? "</ul>" : "</ol>");
        // A jump of several levels opens one list for each, all in this paragraph's style: from no
        // list to depth 3 writes three opening tags.
        for (; list_count < depth; list_count++)
        {
            list_styles[list_count] = style;
            Put(IsBulletStyle(style) ? "<ul" : "<ol");
            // The range keeps the index inside kListTypes; style 0 and styles past the table are
            // written without a type.
            if (style >= 1 && style <= 8)
                Format(" type=\"%s\"", kListTypes[style]);
            Put(">\n");
        }
        if (!continues)
        {
            if (index != 0)
                Format("<li value=\"%u\">", index);
            else
                Put("<li>\n");
        }
    }
    // Nothing is set and nothing was resolved, so the tag needs no attributes.
    if (!effective && !data.has_paragraph_style)
    {
        Put("<p>");
        return;
    }
    Put("<p");
    // Where a test ends in "|| e" the attribute is written in effective mode even if the paragraph
    // does not set it. Metadata, the background color and the list indent are left out unless they
    // are set, in both modes.
    bool e = effective;
    if ((s.has_3 & 1) != 0 && s.metadata != nullptr)
        Attribute("metadata", s.metadata);
    static const char *const kAligns[] = {"left", "center", "right", "justify"};
    if ((s.has_1 & 0x1) != 0 || e)
        Format(" align=\"%s\"", kAligns[ZVParagraphStyleGetAlign(s)]);
    // The list indent takes the place of the first indent: one of the two is written, not both.
    if ((s.has_2 & 0x4) != 0)
        Format(" listindent=\"%d\"", s.list_indent);
    else if ((s.has_1 & 0x4) != 0 || e)
        Format(" firstindent=\"%d\"", s.first_indent);
    if ((s.has_1 & 0x8) != 0 || e)
        Format(" leftindent=\"%d\"", s.left_indent);
    if ((s.has_1 & 0x10) != 0 || e)
        Format(" rightindent=\"%d\"", s.right_indent);
    if ((s.has_1 & 0x20) != 0 || e)
        Format(" spaceabove=\"%d\"", s.space_above);
    if ((s.has_1 & 0x40) != 0 || e)
        Format(" spacebelow=\"%d\"", s.space_below);
    // An empty list is still written, as tabstops="", because a paragraph that sets no tab stops
    // differs from one that does not set the property. The reader keeps that difference.
    if ((s.has_1 & 0x80) != 0 || e)
    {
        Put(" tabstops=\"");
        for (uint32_t i = 0; i < s.tab_count; i++)
            Format(i > 0 ? ",%d" : "%d", s.tabs[i]);
        Put("\"");
    }
    if ((s.has_2 & 0x1) != 0)
        Color("bgcolor", s.background_color);
    if ((s.has_2 & 0x2) != 0 || e)
        Format(" borderwidth=\"%d\"", s.border_width);
    if ((s.has_2 & 0x20) != 0 || e)
        Color("bordercolor", s.border_color);
    if ((s.has_2 & 0x80) != 0 || e)
        Format(" padding=\"%d\"", s.padding);
    // The grid and wrap switches have a word for each state, so switched off is distinct from not
    // set. The hidden switch has no presence test here and is written just when on.
    if ((s.has_2 & 0x8) != 0 || e)
        Put((s.switches & kZVParagraphSwitchHGrid) != 0 ? " hgrid" : " nohgrid");
    if ((s.has_2 & 0x10) != 0 || e)
        Put((s.switches & kZVParagraphSwitchVGrid) != 0 ? " vgrid" : " novgrid");
    if ((s.has_2 & 0x40) != 0 || e)
        Put((s.switches & kZVParagraphSwitchDontWrap) != 0 ? " nowrap" : " wrap");
    if ((s.switches & kZVParagraphSwitchHidden) != 0)
        Put(" hidden");
    Put(">");
}

// First works out the tags this run needs, then closes open tags that differ, opens the missing
// ones, and writes the text. Tags that match are left open, so equal neighbouring runs share them.
void HTMLWriter::Run(ZVFieldExportData &data)
{
    TagState wanted[kSlotCount];
    const ZVCharacterStyle &c = data.character_style;
    bool e = effective;
    if (e || data.has_character_style)
    {
        if ((c.has_1 & ZVCharacterStyle::kTextStyle) != 0 || e)
        {
            ZVTextStyle t = c.text_style;
            // The dialect has fewer shades than the style word: oblique becomes italic, weight 7
            // alone counts as bold, widths from 7 up are expanded, and width 3 alone is condensed.
            // Other weights and widths are not written.
            wanted[kSlotI].open = (t & (kZVTextStyleItalic | kZVTextStyleOblique)) != 0;
            wanted[kSlotB].open = ZVTextStyleGetWeight(t) == 7;
            wanted[kSlotStrike].open = (t & kZVTextStyleStrikeout) != 0;
            wanted[kSlotU].open = (t & kZVTextStyleUnderline) != 0;
            wanted[kSlotBox].open = (t & kZVTextStyleBox) != 0;
            wanted[kSlotThreedBox].open = (t & kZVTextStyleThreedBox) != 0;
            wanted[kSlotExpanded].open = ZVTextStyleGetWidth(t) >= 7;
            wanted[kSlotCondensed].open = ZVTextStyleGetWidth(t) == 3;
        }
        if ((c.has_2 & ZVCharacterStyle::kTextShift) != 0 || e)
        {
            // Negative shifts go up as sup and the rest go down as sub. In effective mode a shift
            // of 0 also opens a tag, <sub shift="0">.
            TagState &shift = wanted[c.text_shift < 0 ? kSlotSup : kSlotSub];
            shift.open = true;
            shift.shift = c.text_shift;
        }
        // The face, size and both colors share one tag, so a change in one of them closes and
        // rewrites the whole font tag.
        TagState &font = wanted[kSlotFont];
        if ((c.has_1 & ZVCharacterStyle::kForeColor) != 0 || e)
            font.open = font.has_color = true, font.color = c.fore_color;
        // The background has no effective case: it is written just when the run itself sets it.
        if ((c.has_1 & ZVCharacterStyle::kBackColor) != 0)
            font.open = font.has_back = true, font.back = c.back_color;
        if (((c.has_1 & ZVCharacterStyle::kFontName) != 0 || e) && c.font_name != nullptr)
            font.open = true, font.face = c.font_name;
        if ((c.has_1 & ZVCharacterStyle::kTextSize) != 0 || e)
            font.open = true, font.size = c.text_size;
        // Link text with the link style is an href; link text without it is an anchor name.
        // OpenTag keeps the same distinction by leaving the link style off for a name alone.
        bool link_style = (c.text_style & kZVTextStyleLink) != 0 &&
                          ((c.has_1 & ZVCharacterStyle::kTextStyle) != 0 || e);
        if ((c.has_1 & ZVCharacterStyle::kLink) != 0 || link_style)
        {
            wanted[kSlotA].open = true;
            wanted[kSlotA].value = (c.has_1 & ZVCharacterStyle::kLink) != 0 ? c.link : nullptr;
            wanted[kSlotA].is_name = !link_style;
        }
        if ((c.has_1 & ZVCharacterStyle::kMetadata) != 0 && c.metadata != nullptr)
        {
            wanted[kSlotSpan].open = true;
            wanted[kSlotSpan].value = c.metadata;
        }
    }
    // Closing must follow the stack, so tags opened after the differing one are closed with it and
    // are reopened below if still wanted. From italic and bold to bold alone this gives
    // "</b></i><b>". When the link or the span changes, everything is closed, so that the new one
    // can stand outermost.
    for (uint32_t slot = 0; slot < kSlotCount; slot++)
    {
        if (!slots[slot].open || slots[slot] == wanted[slot])
            continue;
        if (slot <= kSlotSpan)
            while (stack_count > 0)
                CloseTop();
        else
            while (slots[slot].open)
                CloseTop();
    }
    // After the first loop an open slot equals the wanted one, so what is opened here is closed at
    // this point.
    for (uint32_t slot = 0; slot < kSlotCount; slot++)
        if (wanted[slot].open && !(slots[slot] == wanted[slot]))
            Open(slot, wanted[slot]);
    // An image stands for a character of the text. That character goes into the char attribute and
    // not into the body, where the reader would take it for a second character.
    if ((c.has_1 & ZVCharacterStyle::kImageSource) != 0 && c.image_source != nullptr)
    {
        Put("<img");
        Attribute("src", c.image_source);
        Put(" char=\"");
        Escaped(data.text, uint32_t(data.start), uint32_t(data.length), true);
        Put("\">");
    }
    else
        Escaped(data.text, uint32_t(data.start), uint32_t(data.length), false);
}

// Character tags do not cross paragraphs, so the next paragraph starts with an empty stack. Lists
// stay open for the next Begin to settle, except after the last paragraph, when the item and the
// lists are closed here.
void HTMLWriter::End(ZVFieldExportData &data)
{
    while (stack_count > 0)
        CloseTop();
    Put(!data.is_last_paragraph || list_count > 0 ? "</p>\n" : "</p>");
    if (!data.is_last_paragraph)
        return;
    if (list_count > 0)
        Put("</li>\n");
    for (; list_count > 0; list_count--)
        Put(IsBulletStyle(list_styles[list_count - 1]) ? "</ul>" : "</ol>");
}

// The walk's callback. An event that is neither a paragraph edge nor a line break is treated as a
// run, so a new kind of event would reach Run unless it is handled here.
bool OnHTMLEvent(void *context, ZVFieldExportEvent event, ZVFieldExportData &data)
{
    HTMLWriter &w = *static_cast<HTMLWriter *>(context);
    if (event == kZVFieldExportEventBeginParagraph)
        w.Begin(data);
    else if (event == kZVFieldExportEventEndParagraph)
        w.End(data);
    else if (event != kZVFieldExportEventLineBreak)
        w.Run(data);
    return true;
}

} // namespace

bool ZVFieldExportHTML(ZVFieldText *field, ZVParagraph *paragraphs, int32_t start, int32_t end, bool effective,
                       ZVDataRef &r_data)
{
    HTMLWriter writer;
    // Must agree with the effective flag given to the walk: the writer trusts values without
    // presence bits just when the walk has resolved them.
    writer.effective = effective;
    ZVFieldExportFlags flags = kZVFieldExportParagraphs | kZVFieldExportRuns | kZVFieldExportParagraphStyles |
                               kZVFieldExportCharacterStyles | (effective ? uint32_t(kZVFieldExportEffective) : 0u);
    ZVFieldExportParagraphs(field, flags, paragraphs, start, end, OnHTMLEvent, &writer);
    return ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(writer.out.data()), uint32_t(writer.out.size()), r_data);
}

bool ZVFieldExportHTMLOfCard(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, bool effective,
                             ZVDataRef &r_data)
{
    return ZVFieldExportHTML(field, field->GetParagraphs(card_id), start, end, effective, r_data);
}

// ---- Reading -----------------------------------------------------------------------------------

namespace
{

// The numbers carry meaning. Tags below kFirstCharacterTag are blocks, those above it change the
// character style, and the code compares numbers to tell them apart. A new tag has to be given a
// number on the proper side and the same number in kTags.
enum Tag : uint32_t
{
    kTagP = 1, kTagLi = 2, kTagH1 = 3, kTagH6 = 8, kTagBlockquote = 9, kTagDt = 10, kTagDd = 11, kTagBr = 12,
    kTagHr = 13, kTagOl = 14, kTagUl = 15, kTagPre = 16, kTagA = 18, kTagImg = 19, kTagFont = 20, kTagB = 21,
    kTagI = 22, kTagU = 23, kTagStrike = 24, kTagCondensed = 25, kTagExpanded = 26, kTagBox = 27, kTagThreedBox = 28,
    kTagSub = 29, kTagSup = 30, kTagSpan = 31, kTagMeta = 34, kTagEm = 43, kTagStrong = 45,
    kFirstCharacterTag = 17,
};

struct TagName
{
    const char *name;
    uint32_t number;
};
// Also lists tags that have no effect, such as title and table. Being known, they have their
// attributes read properly, so a ">" inside a quoted value does not end the tag, as it would for
// an unknown name.
const TagName kTags[] = {
    {"p", 1},        {"li", 2},         {"h1", 3},         {"h2", 4},       {"h3", 5},          {"h4", 6},
    {"h5", 7},       {"h6", 8},         {"blockquote", 9}, {"dt", 10},      {"dd", 11},         {"br", 12},
    {"hr", 13},      {"ol", 14},        {"ul", 15},        {"pre", 16},     {"a", 18},          {"img", 19},
    {"font", 20},    {"b", 21},         {"i", 22},         {"u", 23},       {"strike", 24},     {"condensed", 25},
    {"expanded", 26}, {"box", 27},      {"threedbox", 28}, {"sub", 29},     {"sup", 30},        {"span", 31},
    {"title", 32},   {"head", 33},      {"meta", 34},      {"html", 35},    {"body", 36},       {"address", 37},
    {"big", 38},     {"caption", 39},   {"cite", 40},      {"code", 41},    {"def", 42},        {"em", 43},
    {"small", 44},   {"strong", 45},    {"var", 46},       {"table", 47},   {"td", 48},         {"th", 49},
    {"tr", 50},      {"tt", 51},
};

// Indexes both kAttrNames and the reader's attrs array.
enum Attr : uint32_t
{
    kAttrShift, kAttrFace, kAttrSize, kAttrColor, kAttrBgcolor, kAttrHref, kAttrName, kAttrMetadata, kAttrAlign,
    kAttrFirstindent, kAttrListindent, kAttrLeftindent, kAttrRightindent, kAttrSpaceabove, kAttrSpacebelow,
    kAttrTabstops, kAttrBorderwidth, kAttrBordercolor, kAttrPadding, kAttrHgrid, kAttrNohgrid, kAttrVgrid,
    kAttrNovgrid, kAttrWrap, kAttrNowrap, kAttrHidden, kAttrSrc, kAttrChar, kAttrType, kAttrValue, kAttrStart,
    kAttrCharset, kAttrContent, kAttrCount
};
// The order must match Attr.
const char *const kAttrNames[kAttrCount] = {
    "shift",       "face",       "size",      "color",       "bgcolor", "href",   "name",       "metadata",
    "align",       "firstindent", "listindent", "leftindent", "rightindent", "spaceabove", "spacebelow",
    "tabstops",    "borderwidth", "bordercolor", "padding",   "hgrid",   "nohgrid", "vgrid",      "novgrid",
    "wrap",        "nowrap",     "hidden",    "src",         "char",    "type",   "value",      "start",
    "charset",     "content"};

// Folds the first argument alone, so b must be given in lower case. The length is compared first,
// which keeps "b" from matching "box".
bool EqualCaseless(const uint8_t *a, size_t count, const char *b)
{
    if (strlen(b) != count)
        return false;
    // Only letters fold: "|0x20" alone would take a control character for a digit or "-".
    for (size_t i = 0; i < count; i++)
        if ((a[i] >= 'A' && a[i] <= 'Z' ? a[i] | 0x20 : a[i]) != uint8_t(b[i]))
            return false;
    return true;
}

bool IsSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The names a document may give UTF-8, matched without case as browsers match them.
const char *const kUTF8Names[] = {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8",
                                  "x-unicode20utf8"};

// Text made up of spaces gives an empty string, which the meta tag treats as naming no charset.
std::string Trimmed(const std::string &text)
{
    size_t from = 0, to = text.size();
    while (from < to && IsSpace(uint8_t(text[from])))
        from++;
    while (to > from && IsSpace(uint8_t(text[to - 1])))
        to--;
    return text.substr(from, to - from);
}

bool IsUTF8Name(const std::string &name)
{
    for (const char *known : kUTF8Names)
        if (EqualCaseless(reinterpret_cast<const uint8_t *>(name.data()), name.size(), known))
            return true;
    return false;
}

// The charset a content attribute names ("text/html; charset=utf-8"): false when it names none.
bool ContentCharset(const std::string &content, std::string &r_name)
{
    static const char kKey[] = "charset";
    const size_t key = sizeof(kKey) - 1;
    // Finds the word at any position and goes on searching when no "=" follows it. In "text/html;
    // charset=utf-8" the word starts at 11, the "=" is at 18, and the name runs from 19 to 24.
    for (size_t at = 0; at + key <= content.size(); at++)
    {
        if (!EqualCaseless(reinterpret_cast<const uint8_t *>(content.data()) + at, key, kKey))
            continue;
        size_t i = at + key;
        while (i < content.size() && IsSpace(uint8_t(content[i])))
            i++;
        if (i >= content.size() || content[i] != '=')
            continue;
        i++;
        while (i < content.size() && IsSpace(uint8_t(content[i])))
            i++;
        // A quoted name ends at the same quote and counts as missing if that quote never comes; an
        // unquoted one ends at a space or a semicolon.
        size_t end = i;
        if (i < content.size() && (content[i] == '"' || content[i] == '\''))
        {
            char quote = content[i++];
            end = content.find(quote, i);
            if (end == std::string::npos)
                return false;
        }
        else
            while (end < content.size() && !IsSpace(uint8_t(content[end])) && content[end] != ';')
                end++;
        r_name = content.substr(i, end - i);
        return true;
    }
    return false;
}

// Decodes one UTF-8 sequence at bytes[i]; a malformed one gives U+FFFD for its first byte.
codepoint_t DecodeUTF8(const uint8_t *bytes, size_t count, size_t &x_index)
{
    uint8_t b = bytes[x_index];
    // The count of continuation bytes the lead byte asks for. Zero marks a byte that cannot lead a
    // longer sequence, such as 0xC0 or a stray continuation byte. ASCII also gives zero, so
    // callers pass bytes from 0x80 up.
    uint32_t need = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    if (need == 0 || need >= count - x_index)
    {
        x_index++;
        return 0xFFFD;
    }
    // The mask leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes. E2 82 AC starts with 2, then becomes 0x82 and finally 0x20AC.
    codepoint_t c = b & (0x3F >> need);
    for (uint32_t k = 1; k <= need; k++)
    {
        uint8_t t = bytes[x_index + k];
        if ((t & 0xC0) != 0x80)
        {
            x_index++;
            return 0xFFFD;
        }
        c = (c << 6) | (t & 0x3F);
    }
    static const codepoint_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, values beyond Unicode and surrogates. As in the other failures one
    // byte is consumed, so the bytes after it are looked at afresh.
    if (c < kMinimum[need] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    {
        x_index++;
        return 0xFFFD;
    }
    x_index += need + 1;
    return c;
}

// present is kept apart from the value because attributes such as hgrid have none and matter by
// being there.
struct Attribute
{
    bool present = false;
    std::string value; // native bytes
};

// Holds the complete style in force inside the tag, not just the change, so closing a tag needs no
// more than a pop.
struct StyleEntry
{
    uint32_t tag;
    ZVCharacterStyle style;
};

// start is the number the list begins with, or zero when there is none or it has been used.
struct ListLevel
{
    uint32_t tag, style, start;
};

// Run goes through the bytes and hands them to ParseTag, LineBreak, Text or Reference. Text
// collects in a buffer with the style in run, while opening and closing tags change just the
// stack. The next character notices that the two differ and flushes the buffer as one block.
// Paragraphs start late, when text or a block tag needs one.
struct HTMLReader
{
    ZVObject *owner = nullptr;
    ZVParagraph *list = nullptr;
    const uint8_t *bytes = nullptr;
    size_t count = 0, pos = 0;
    // converted means that the bytes were made from an engine string and are UTF-8 for certain, so
    // a charset named in the document must not change utf8. pre is set between <pre> and </pre>.
    bool utf8 = false, converted = false, pre = false;
    // The style of the buffered text. It may lag behind the top of the stack until the next flush.
    ZVCharacterStyle run;
    // Run puts a base entry at the bottom and the pops leave it there, so Top can rely on one
    // being present.
    std::vector<StyleEntry> stack;
    // Set when the next text has to start a new paragraph.
    bool pending = true;
    ListLevel lists[16] = {};
    uint32_t list_count = 0;
    bool in_item = false;
    // item_value is the number from <li value>, zero for none. item_paragraphs counts the
    // paragraphs started since the last li, ol or ul tag; the first one in an item gets the
    // marker.
    uint32_t item_value = 0, item_paragraphs = 0;
    // Set after an opening tag, and at the start of the input, to have a line break that follows
    // at once dropped as mere layout.
    bool after_open = true;
    // Text waits either here or in units, not in both; unicode tells which one is in use.
    std::string native;
    std::u16string units;
    bool unicode = false;
    bool ok = true;
    std::vector<ZVValueRef> held; // strings the styles borrow
    // Storage for the tab stops of the current paragraph tag. The paragraph style points into it,
    // so it must not change before StartParagraph returns.
    std::vector<uint16_t> tabs;
    Attribute attrs[kAttrCount];

    ~HTMLReader()
    {
        for (ZVValueRef v : held)
            ZVValueRelease(v);
    }
    const ZVCharacterStyle &Top() const { return stack.back().style; }
    bool HasText() const { return unicode ? !units.empty() : !native.empty(); }
    // The presence bits are compared as well as the values, because a property set to some value
    // is not the same as one left unset.
    bool SameAsTop() const
    {
        const ZVCharacterStyle &t = Top();
        return run.has_1 == t.has_1 && run.has_2 == t.has_2 && ZVCharacterStyleIsEqual(run, t);
    }
    // Takes over the caller's reference and releases it when the reader goes away, since styles on
    // the stack and in run keep bare pointers. Null passes through.
    ZVStringRef Hold(ZVStringRef s)
    {
        if (s != nullptr)
            held.push_back(reinterpret_cast<ZVValueRef>(s));
        return s;
    }
    ZVStringRef AttrString(uint32_t a)
    {
        ZVStringRef s = nullptr;
        if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(attrs[a].value.data()),
                                           uint32_t(attrs[a].value.size()), s))
            return nullptr;
        return Hold(s);
    }
    // Reads leading spaces, a sign if allowed, and digits, and ignores what follows, so "12px"
    // gives 12. With no digit it returns false and leaves r_value alone.
    bool AttrNumber(uint32_t a, int32_t &r_value, bool allow_sign = true)
    {
        const std::string &v = attrs[a].value;
        size_t i = 0;
        while (i < v.size() && IsSpace(uint8_t(v[i])))
            i++;
        bool negative = false;
        if (allow_sign && i < v.size() && (v[i] == '-' || v[i] == '+'))
            negative = v[i++] == '-';
        if (i >= v.size() || v[i] < '0' || v[i] > '9')
            return false;
        int64_t n = 0;
        // Further digits are skipped once the number has reached a million, so "123456789" gives
        // 1234567. The result stays below ten million and fits the 32-bit value.
        for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; i++)
            if (n < 1000000)
                n = n * 10 + (v[i] - '0');
        r_value = int32_t(negative ? -n : n);
        return true;
    }

    void Flush();
    void StartParagraph(ZVParagraphStyle *style);
    void Break();
    void PopCharacterLevel();
    void PopDownTo(uint32_t tag, bool character_level);
    void AppendNative(char_t c);
    void AppendCodepoint(codepoint_t c);
    void Text(size_t end);
    void LineBreak();
    bool Reference(size_t &x_pos, codepoint_t &r_codepoint);
    void ParseTag();
    void OpenTag(uint32_t tag);
    void CloseTag(uint32_t tag);
    void BreakLine();
    void Run();
};

// Turns the buffer into one block of the last paragraph, styled by run. With an empty buffer it
// starts no paragraph and just brings run up to date with the stack.
void HTMLReader::Flush()
{
    if (HasText())
    {
        if (pending)
            StartParagraph(nullptr);
        ZVStringRef text = nullptr;
        bool made = unicode ? ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(units.data()),
                                                      uint32_t(units.size()), text)
                            : ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(native.data()),
                                                            uint32_t(native.size()), text);
        ZVParagraph *last = ZVParagraphListLast(list);
        if (made && last != nullptr)
        {
            ZVBlock *block = ZVParagraphAppendText(last, text);
            // The earlier value of ok is kept in the test, so one failure sticks and ends the loop
            // in Run.
            ok = block != nullptr && ZVBlockImportStyle(block, run) && ok;
        }
        ZVValueRelease(text);
    }
    // Done after the block is made: until here run has to describe the buffered text and not the
    // tags opened since.
    run = Top();
    native.clear();
    units.clear();
}

// Adds a paragraph with the given style, or none for null, and lays the list state over it. The
// style's other settings, such as the alignment from a <p> inside an <li>, are kept.
void HTMLReader::StartParagraph(ZVParagraphStyle *from)
{
    ZVParagraphStyle style = from != nullptr ? *from : ZVParagraphStyle();
    bool any = from != nullptr;
    if (list_count > 0)
    {
        // Text of the list outside any item stands at the list's indent without a marker and
        // leaves the numbering to the items.
        ListLevel &inner = lists[list_count - 1];
        uint32_t list_style = item_paragraphs > 0 || !in_item ? uint32_t(kZVListStyleSkip) : inner.style;
        uint32_t index = !in_item ? 0 : item_value != 0 ? item_value : inner.start;
        // A list's start number is used once, by the first paragraph that belongs to an item
        // without its own value. After <ol start="5"> that paragraph gets index 5, and the next
        // plain item gets none and counts on.
        if (in_item && item_value == 0)
            inner.start = 0;
        style.has_1 |= 0x2;
        // The low two bits are the alignment, the next four the list style and the next four the
        // depth less one. Centered text (1) with style 4 at the second level gives 1 + 16 + 64 =
        // 81. Sixteen levels just fit.
        style.packed = (style.packed & 3) | ((list_style & 0xF) << 2) | (((list_count - 1) & 0xF) << 6);
        if (index != 0)
        {
            style.has_3 |= 2;
            style.list_index = uint16_t(index);
        }
        any = true;
    }
    item_paragraphs++;
    ok = ZVParagraphListAppendNew(owner, list, any ? &style : nullptr) && ok;
    pending = false;
}

// Ends the current paragraph if there is one. When a new paragraph is already due and nothing is
// buffered it does nothing, so "</p><p>" leaves no empty paragraph and a <b> opened before <p>
// stays in force. The flush comes before the pop because the buffered text still belongs to the
// old paragraph.
void HTMLReader::Break()
{
    if (!pending || HasText())
    {
        Flush();
        PopCharacterLevel();
        pending = true;
    }
}

// Drops the character tags above the nearest block, so a <b> left open in one paragraph does not
// run into the next.
void HTMLReader::PopCharacterLevel()
{
    while (stack.size() > 1 && stack.back().tag >= kFirstCharacterTag)
        stack.pop_back();
}

// Pops entries up to and including the given tag. With character_level set it stops at a block
// entry, so </b> cannot end a heading. A tag that is not on the stack does not stop the popping,
// which then goes as far as these limits allow.
void HTMLReader::PopDownTo(uint32_t tag, bool character_level)
{
    while (stack.size() > 1)
    {
        uint32_t top = stack.back().tag;
        if (character_level && top < kFirstCharacterTag)
            return;
        stack.pop_back();
        if (top == tag)
            return;
    }
}

void HTMLReader::AppendNative(char_t c)
{
    // A block has one style and one encoding, so a change in either sends off what was collected
    // before the character is added.
    if ((unicode && !units.empty()) || !SameAsTop())
        Flush();
    unicode = false;
    native += char(c);
}

void HTMLReader::AppendCodepoint(codepoint_t c)
{
    char_t native_char;
    // ASCII and the codes from 160 to 255 are the same in native text. Others are looked up, and
    // just those with no native character make the buffer UTF-16; the next native character then
    // starts a new block.
    if (c < 128 || (c >= 160 && c <= 255))
        return AppendNative(char_t(c));
    if (c < 0x10000 && ZVUnicodeCharToNative(unichar_t(c), native_char))
        return AppendNative(native_char);
    if ((!unicode && !native.empty()) || !SameAsTop())
        Flush();
    if (!unicode)
    {
        // The buffer switches to UTF-16: what it held (nothing, after the flush) is kept.
        for (char c8 : native)
            units += char16_t(ZVNativeCharToUnicode(char_t(c8)));
        native.clear();
        unicode = true;
    }
    if (c >= 0x10000)
    {
        // A character beyond 0xFFFF needs two units. For U+1F600 the offset is 0xF600, which gives
        // 0xD83D and 0xDE00.
        units += char16_t(0xD800 + ((c - 0x10000) >> 10));
        units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    else
        units += char16_t(c);
}

// Resolves a reference whose ampersand is at x_pos and moves x_pos past its semicolon. On failure
// it changes neither argument, so the caller can treat the ampersand as plain text. The name or
// number may be at most 17 bytes long, which keeps a lone ampersand from scanning far.
bool HTMLReader::Reference(size_t &x_pos, codepoint_t &r_codepoint)
{
    size_t start = x_pos + 1, semicolon = start;
    while (semicolon < count && semicolon <= start + 16 && bytes[semicolon] != ';')
        semicolon++;
    if (semicolon >= count || bytes[semicolon] != ';' || semicolon == start)
        return false;
    codepoint_t c = 0;
    if (bytes[start] == '#')
    {
        bool hex = start + 1 < semicolon && (bytes[start + 1] == 'x' || bytes[start + 1] == 'X');
        size_t i = start + (hex ? 2 : 1);
        if (i >= semicolon)
            return false;
        for (; i < semicolon; i++)
        {
            int d = hex ? ZVNumberHexDigitValue(bytes[i]) : (bytes[i] >= '0' && bytes[i] <= '9' ? bytes[i] - '0' : -1);
            if (d < 0)
                return false;
            c = c * (hex ? 16 : 10) + uint32_t(d);
            // Tested after each digit, so a long row of digits is refused before the number can
            // overflow.
            if (c > 0x10FFFF)
                return false;
        }
        // Numbers from 128 to 159 are taken as native character codes rather than as Unicode
        // control characters.
        if (c >= 128 && c <= 159)
            c = ZVNativeCharToUnicode(char_t(c));
    }
    else
    {
        size_t length = semicolon - start;
        // The table must be sorted by bytes, with a shorter name before the longer ones it begins.
        // Case counts in names.
        size_t low = 0, high = sizeof(kEntitiesByName) / sizeof(kEntitiesByName[0]);
        while (low < high)
        {
            size_t mid = (low + high) / 2;
            const char *name = kEntitiesByName[mid].name;
            size_t name_length = strlen(name);
            int order = memcmp(name, bytes + start, name_length < length ? name_length : length);
            // The shared part is equal, so the length decides: when "sup1" is wanted and the entry
            // is "sup", the entry comes first and the search moves up.
            if (order == 0)
                order = name_length < length ? -1 : name_length > length ? 1 : 0;
            if (order == 0)
            {
                low = mid;
                break;
            }
            if (order < 0)
                low = mid + 1;
            else
                high = mid;
        }
        // The loop can also end without a match, and low may then be past the table or at another
        // name, so the entry is checked once more.
        if (low >= sizeof(kEntitiesByName) / sizeof(kEntitiesByName[0]) ||
            strlen(kEntitiesByName[low].name) != length ||
            memcmp(kEntitiesByName[low].name, bytes + start, length) != 0)
            return false;
        c = kEntitiesByName[low].codepoint;
    }
    r_codepoint = c;
    x_pos = semicolon + 1;
    return true;
}

// Takes a stretch without tags, references or line breaks. Decoding stops at end, so a cut-off
// UTF-8 sequence cannot swallow the "<" after it. When the text is not UTF-8, a byte is a native
// character as it stands.
void HTMLReader::Text(size_t end)
{
    while (pos < end)
    {
        uint8_t b = bytes[pos];
        // Between the items of a list the spaces that lay out the source are dropped.
        if (IsSpace(b) && list_count > 0 && !in_item && pending && !HasText())
            pos++;
        else if (b < 0x80 || !utf8)
        {
            AppendNative(b);
            pos++;
        }
        else
            AppendCodepoint(DecodeUTF8(bytes, end, pos));
    }
}

// Inside pre one break, with CR LF counted as one, starts a new paragraph. Elsewhere a whole run
// of breaks counts as a single space.
void HTMLReader::LineBreak()
{
    size_t start = pos;
    if (pre)
    {
        pos += bytes[pos] == '\r' && pos + 1 < count && bytes[pos + 1] == '\n' ? 2 : 1;
    }
    else
        while (pos < count && (bytes[pos] == '\r' || bytes[pos] == '\n'))
            pos++;
    (void)start;
    // Breaks that merely lay out the source are dropped: after an opening tag, at the end of the
    // input and before a closing tag.
    bool ignored = after_open || pos >= count || (pos + 1 < count && bytes[pos] == '<' && bytes[pos + 1] == '/');
    after_open = false;
    if (ignored)
        return;
    if (pre)
    {
        if (!pending || HasText())
        {
            Flush();
            // No entry has this tag number, so the stack is emptied down to the base entry, blocks
            // included. The pre flag is separate and stays set.
            PopDownTo(0xFFFFFFFF, false);
            pending = true;
        }
        // Started at once and not left pending, so that an empty line inside pre becomes an empty
        // paragraph.
        StartParagraph(nullptr);
    }
    else if (HasText())
        AppendNative(' ');
}

// Reads the attributes of a tag up to its ">"; false when the input ends first.
static bool ReadAttributes(HTMLReader &r)
{
    // The array is shared by all tags, so values of the tag before have to go first.
    for (Attribute &a : r.attrs)
        a = Attribute();
    const uint8_t *b = r.bytes;
    for (;;)
    {
        while (r.pos < r.count && IsSpace(b[r.pos]))
            r.pos++;
        if (r.pos >= r.count)
            return false;
        if (b[r.pos] == '>')
        {
            r.pos++;
            return true;
        }
        // "/>" ends the tag just like ">"; it does not close the element.
        if (b[r.pos] == '/' && r.pos + 1 < r.count && b[r.pos + 1] == '>')
        {
            r.pos += 2;
            return true;
        }
        size_t name = r.pos;
        while (r.pos < r.count && !IsSpace(b[r.pos]) && b[r.pos] != '=' && b[r.pos] != '>')
            r.pos++;
        size_t name_length = r.pos - name;
        if (name_length == 0)
            r.pos++; // a lone "=": skip it
        // Stays -1 for an unknown attribute. Its value is still read, so that a ">" or a space
        // inside its quotes is not misread, and is then thrown away.
        int32_t which = -1;
        for (uint32_t i = 0; i < kAttrCount && name_length > 0; i++)
            if (EqualCaseless(b + name, name_length, kAttrNames[i]))
                which = int32_t(i);
        std::string value;
        if (r.pos < r.count && b[r.pos] == '=' && name_length > 0)
        {
            r.pos++;
            size_t from, to;
            if (r.pos < r.count && (b[r.pos] == '"' || b[r.pos] == '\''))
            {
                uint8_t quote = b[r.pos++];
                from = r.pos;
                while (r.pos < r.count && b[r.pos] != quote)
                    r.pos++;
                // A quote that is not closed runs to the end of the input, and the whole tag is
                // given up.
                if (r.pos >= r.count)
                    return false;
                to = r.pos++;
            }
            else
            {
                from = r.pos;
                while (r.pos < r.count && !IsSpace(b[r.pos]) && b[r.pos] != '>')
                    r.pos++;
                to = r.pos;
            }
            // Values are native text: references resolved, other characters mapped or "?".
            for (size_t i = from; i < to;)
            {
                codepoint_t c = b[i];
                if (c == '&')
                {
                    size_t at = i;
                    if (!r.Reference(at, c))
                        c = b[i++];
                    else if (at > to)
                        c = b[i++];
                    else
                        i = at;
                }
                else if (c >= 0x80 && r.utf8)
                {
                    size_t at = i;
                    c = DecodeUTF8(b, to, at);
                    i = at;
                }
                else
                {
                    value += char(c);
                    i++;
                    continue;
                }
                char_t n;
                if (c < 128 || (c >= 160 && c <= 255))
                    value += char(c);
                else if (c < 0x10000 && ZVUnicodeCharToNative(unichar_t(c), n))
                    value += char(n);
                else
                    value += '?';
            }
        }
        if (which >= 0)
        {
            // A repeated attribute overwrites the earlier one, so the last one counts.
            r.attrs[which].present = true;
            r.attrs[which].value = value;
        }
    }
}

// Called with pos at the "<". Finds the tag's number, reads its attributes into attrs and passes
// it to OpenTag or CloseTag. after_open is set after those calls, for the line break that may
// follow.
void HTMLReader::ParseTag()
{
    size_t start = pos;
    pos++;
    bool closing = pos < count && bytes[pos] == '/';
    if (closing)
        pos++;
    size_t name = pos;
    while (pos < count && !IsSpace(bytes[pos]) && bytes[pos] != '>' &&
           !(bytes[pos] == '/' && pos + 1 < count && bytes[pos + 1] == '>'))
        pos++;
    size_t name_length = pos - name;
    uint32_t tag = 0;
    for (const TagName &t : kTags)
        if (EqualCaseless(bytes + name, name_length, t.name))
            tag = t.number;
    // Unknown names, and with them comments and declarations, are skipped to the next ">". The
    // text between such tags is kept.
    if (tag == 0)
    {
        while (pos < count && bytes[pos] != '>')
            pos++;
        if (pos < count)
            pos++;
        after_open = !closing;
        return;
    }
    if (!ReadAttributes(*this))
    {
        (void)start;
        return; // the input ended inside the tag
    }
    if (closing)
    {
        CloseTag(tag);
        after_open = false;
    }
    else
    {
        OpenTag(tag);
        after_open = true;
    }
}

// A line break becomes a new paragraph that looks like the one before it. The character stack is
// not touched, so bold text stays bold across a <br>.
void HTMLReader::BreakLine()
{
    Flush();
    // A break with no paragraph before it still makes one, so that a leading <br> gives an empty
    // line.
    if (pending)
        StartParagraph(nullptr);
    ZVParagraph *before = ZVParagraphListLast(list);
    if (!ZVParagraphListAppendNew(owner, list, nullptr))
    {
        ok = false;
        return;
    }
    ZVParagraph *paragraph = ZVParagraphListLast(list);
    if (before != nullptr && before != paragraph)
    {
        ok = ZVParagraphCopyAttrs(paragraph, before) && ok;
        // The new line continues the item: it keeps the depth but shows no marker. The depth is
        // read first and set again after the style, and the index is cleared so that the number
        // does not appear twice.
        if (ZVParagraphGetListStyle(paragraph) != kZVListStyleNone)
        {
            uint32_t depth = ZVParagraphGetListDepth(paragraph);
            ok = ZVParagraphSetListStyle(paragraph, kZVListStyleSkip) && ZVParagraphSetListDepth(paragraph, depth) && ok;
        }
        ok = ZVParagraphSetListIndex(paragraph, 0) && ok;
    }
    pending = false;
}

// An unset style word counts as plain, so that a tag can add its bit to a known value.
static ZVTextStyle StyleWord(const ZVCharacterStyle &s)
{
    return (s.has_1 & ZVCharacterStyle::kTextStyle) != 0 ? s.text_style : kZVTextStylePlain;
}

static void SetStyleWord(ZVCharacterStyle &s, uint32_t word)
{
    s.has_1 |= ZVCharacterStyle::kTextStyle;
    s.text_style = ZVTextStyle(word);
}

// Block tags end the current paragraph and set up the next. Character tags push a changed copy of
// the top style and leave the buffered text alone; the append methods flush it when the next
// character arrives. The attributes must already be in attrs.
void HTMLReader::OpenTag(uint32_t tag)
{
    if (tag < kFirstCharacterTag)
    {
        if (tag == kTagBr || tag == kTagHr)
            return BreakLine();
        if (tag == kTagPre)
        {
            // Unlike the other blocks, pre does not end the paragraph. Its entry repeats the style
            // in force.
            stack.push_back({tag, Top()});
            pre = true;
            return;
        }
        Break();
        if (tag == kTagP)
        {
            // Each attribute found sets its value and its presence bit together, so properties the
            // tag does not mention stay unset. A <p> pushes no stack entry, which is why CloseTag
            // pops none for it.
            ZVParagraphStyle s;
            static const char *const kAligns[] = {"left", "center", "right", "justify"};
            for (uint32_t i = 0; i < 4 && attrs[kAttrAlign].present; i++)
                if (EqualCaseless(reinterpret_cast<const uint8_t *>(attrs[kAttrAlign].value.data()),
                                  attrs[kAttrAlign].value.size(), kAligns[i]))
                {
                    s.has_1 |= 0x1;
                    s.packed = (s.packed & ~3u) | i;
                }
            // Ties an attribute to the presence bit and the field it fills. The values may be
            // negative and are held to the range of the field, so 40000 becomes 32767.
            struct NumberAttr { uint32_t attr; uint8_t *has; uint8_t bit; int16_t *field; };
            NumberAttr numbers[] = {
                {kAttrFirstindent, &s.has_1, 0x4, &s.first_indent}, {kAttrListindent, &s.has_2, 0x4, &s.list_indent},
                {kAttrLeftindent, &s.has_1, 0x8, &s.left_indent},   {kAttrRightindent, &s.has_1, 0x10, &s.right_indent},
                {kAttrSpaceabove, &s.has_1, 0x20, &s.space_above},  {kAttrSpacebelow, &s.has_1, 0x40, &s.space_below},
            };
            int32_t n = 0;
            for (NumberAttr &a : numbers)
                if (attrs[a.attr].present && AttrNumber(a.attr, n))
                {
                    *a.has |= a.bit;
                    *a.field = int16_t(n < -32768 ? -32768 : n > 32767 ? 32767 : n);
                }
            // The border width and the padding fit one byte: signs are refused and larger numbers
            // become 255.
            if (attrs[kAttrBorderwidth].present && AttrNumber(kAttrBorderwidth, n, false))
                s.has_2 |= 0x2, s.border_width = uint8_t(n > 255 ? 255 : n);
            if (attrs[kAttrPadding].present && AttrNumber(kAttrPadding, n, false))
                s.has_2 |= 0x80, s.padding = uint8_t(n > 255 ? 255 : n);
            if (attrs[kAttrTabstops].present)
            {
                tabs.clear();
                const std::string &v = attrs[kAttrTabstops].value;
                // Reads numbers separated by commas or spaces and stops at the first thing that is
                // neither, so "40, 80, x, 90" gives two stops. Numbers too large for the field
                // become 65535.
                for (size_t i = 0; i < v.size() && tabs.size() < 0xFFFF;)
                {
                    while (i < v.size() && (IsSpace(uint8_t(v[i])) || v[i] == ','))
                        i++;
                    if (i >= v.size() || v[i] < '0' || v[i] > '9')
                        break;
                    uint32_t t = 0;
                    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; i++)
                        t = t < 0xFFFF ? t * 10 + uint32_t(v[i] - '0') : t;
                    tabs.push_back(uint16_t(t > 0xFFFF ? 0xFFFF : t));
                }
                s.has_1 |= 0x80;
                s.tab_count = uint16_t(tabs.size());
                s.tabs = tabs.data();
            }
            ZVColor color;
            if (attrs[kAttrBgcolor].present && ZVDisplayParseColorText(AttrString(kAttrBgcolor), color))
                ZVColorPack(color), s.has_2 |= 0x1, s.background_color = color.pixel & 0xFFFFFF;
            if (attrs[kAttrBordercolor].present && ZVDisplayParseColorText(AttrString(kAttrBordercolor), color))
                ZVColorPack(color), s.has_2 |= 0x20, s.border_color = color.pixel & 0xFFFFFF;
            // Pairs the words for on and off. Either one marks the switch as set, and when both
            // are given the one for on wins.
            struct SwitchAttr { uint32_t on, off; uint8_t bit, presence; };
            static const SwitchAttr kSwitches[] = {{kAttrHgrid, kAttrNohgrid, kZVParagraphSwitchHGrid, 0x8},
                                                   {kAttrVgrid, kAttrNovgrid, kZVParagraphSwitchVGrid, 0x10},
                                                   {kAttrNowrap, kAttrWrap, kZVParagraphSwitchDontWrap, 0x40}};
            for (const SwitchAttr &w : kSwitches)
            {
                if (attrs[w.on].present)
                    s.has_2 |= w.presence, s.switches |= w.bit;
                else if (attrs[w.off].present)
                    s.has_2 |= w.presence, s.switches &= uint8_t(~w.bit);
            }
            if (attrs[kAttrHidden].present)
                s.switches |= kZVParagraphSwitchHidden;
            if (attrs[kAttrMetadata].present && !attrs[kAttrMetadata].value.empty())
                s.has_3 |= 1, s.metadata = AttrString(kAttrMetadata);
            StartParagraph(&s);
            return;
        }
        if (tag == kTagLi)
        {
            // The item starts no paragraph yet. The first text or block in it does, so <li><p>
            // makes one paragraph with a marker and not an empty one before it. Values of zero or
            // below count as none.
            in_item = true;
            int32_t value = 0;
            item_value = attrs[kAttrValue].present && AttrNumber(kAttrValue, value) && value > 0 ? uint32_t(value) : 0;
            item_paragraphs = 0;
            return;
        }
        if (tag == kTagOl || tag == kTagUl)
        {
            // The depth has four bits in the paragraph style, so a list nested deeper than 16 adds
            // no level.
            if (list_count < 16)
            {
                ListLevel &level = lists[list_count++];
                level.tag = tag;
                level.style = tag == kTagUl ? kZVListStyleDisc : kZVListStyleDecimal;
                const std::string &type = attrs[kAttrType].value;
                // Compared with case, because "a" and "A" are different numberings. An unknown
                // type leaves the default for the tag, disc or decimal.
                for (uint32_t i = 1; i < 9 && attrs[kAttrType].present; i++)
                    if (type == kListTypes[i])
                        level.style = i;
                int32_t start = 0;
                level.start = attrs[kAttrStart].present && AttrNumber(kAttrStart, start) && start > 0 ? uint32_t(start) : 0;
            }
            // Until an <li> comes, text belongs to the list but to no item, and StartParagraph
            // gives it no marker.
            in_item = false;
            item_paragraphs = 0;
            return;
        }
        // Headings and other blocks.
        StartParagraph(nullptr);
        // Taken after Break has dropped the open character tags, so a heading starts from the
        // style of the block around it. The other blocks push an unchanged style, which gives
        // their closing tag an entry to pop.
        StyleEntry entry{tag, Top()};
        if (tag >= kTagH1 && tag <= kTagH6)
        {
            static const uint16_t kSizes[] = {34, 24, 18, 14, 12, 10};
            SetStyleWord(entry.style, tag == kTagH1 + 4 ? 0x157 : 0x57);
            entry.style.has_1 |= ZVCharacterStyle::kTextSize;
            // Indexed from h1, so h3 gets 18.
            entry.style.text_size = kSizes[tag - kTagH1];
        }
        stack.push_back(entry);
        return;
    }
    if (tag == kTagMeta)
    {
        // Only a meta that names a charset changes it: a later one that names none (a generator,
        // a description) leaves the text as it was.
        std::string name;
        if (attrs[kAttrCharset].present)
            name = Trimmed(attrs[kAttrCharset].value);
        else if (attrs[kAttrContent].present && ContentCharset(attrs[kAttrContent].value, name))
            name = Trimmed(name);
        if (name.empty())
            return;
        // Applies to the bytes that follow; text read before this tag is not decoded again.
        if (!converted)
            utf8 = IsUTF8Name(name);
        return;
    }
    // CloseTag makes the same test. The two must agree: a tag that pushes nothing here must pop
    // nothing there.
    if (tag > kTagSpan && tag != kTagEm && tag != kTagStrong)
        return; // no effect
    // Starts from the style in force, so nested tags add up: <i> inside <b> gives both.
    StyleEntry entry{tag, Top()};
    ZVCharacterStyle &s = entry.style;
    int32_t n = 0;
    switch (tag)
    {
    case kTagA:
    {
        bool href = attrs[kAttrHref].present, name = attrs[kAttrName].present;
        // With both attributes present, href wins. A name alone stores its text without the link
        // style, while a bare <a> gives the style without a link.
        if (href || name)
        {
            s.has_1 |= ZVCharacterStyle::kLink;
            s.link = AttrString(href ? kAttrHref : kAttrName);
        }
        if (href || !name)
            SetStyleWord(s, StyleWord(s) | kZVTextStyleLink);
        break;
    }
    case kTagFont:
    {
        ZVColor color;
        if (attrs[kAttrFace].present)
        {
            ZVNameRef face = nullptr;
            const std::string &v = attrs[kAttrFace].value;
            if (ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(v.data()), uint32_t(v.size()), face))
            {
                // The style keeps just the pointer, so the reader has to hold the name until it is
                // done.
                held.push_back(reinterpret_cast<ZVValueRef>(face));
                s.has_1 |= ZVCharacterStyle::kFontName;
                s.font_name = face;
            }
        }
        if (attrs[kAttrColor].present && ZVDisplayParseColorText(AttrString(kAttrColor), color))
            ZVColorPack(color), s.has_1 |= ZVCharacterStyle::kForeColor, s.fore_color = color.pixel & 0xFFFFFF;
        if (attrs[kAttrBgcolor].present && ZVDisplayParseColorText(AttrString(kAttrBgcolor), color))
            ZVColorPack(color), s.has_1 |= ZVCharacterStyle::kBackColor, s.back_color = color.pixel & 0xFFFFFF;
        if (attrs[kAttrSize].present && AttrNumber(kAttrSize, n) && n != 0)
        {
            // The sign is looked up in the text because the parsed number does not tell "+3" from
            // "3".
            const std::string &v = attrs[kAttrSize].value;
            size_t i = v.find_first_not_of(" \t\r\n");
            bool relative = i != std::string::npos && (v[i] == '+' || v[i] == '-');
            static const uint16_t kRelative[] = {14, 8, 10, 12, 14, 17, 20, 25};
            // A relative size is a step from entry 4 of the table: "+1" gives 17 and "-2" gives
            // 10. Outside the table the sum itself is the size, and a result that is not positive
            // is ignored.
            int32_t size = relative ? (n + 4 >= 0 && n + 4 <= 7 ? kRelative[n + 4] : n + 4) : n;
            if (size > 0)
            {
                s.has_1 |= ZVCharacterStyle::kTextSize;
                s.text_size = uint16_t(size > 0xFFFF ? 0xFFFF : size);
            }
        }
        break;
    }
    case kTagB:
    case kTagStrong:
        // Clearing bit 3 before setting the low three bits leaves exactly 7 in the low four, the
        // weight the writer writes as <b>.
        SetStyleWord(s, (StyleWord(s) & 0xFFF7) | 7);
        break;
    case kTagI:
    case kTagEm:
        SetStyleWord(s, StyleWord(s) | kZVTextStyleItalic);
        break;
    case kTagU:
        SetStyleWord(s, StyleWord(s) | kZVTextStyleUnderline);
        break;
    case kTagStrike:
        SetStyleWord(s, StyleWord(s) | kZVTextStyleStrikeout);
        break;
    case kTagBox:
        SetStyleWord(s, StyleWord(s) | kZVTextStyleBox);
        break;
    case kTagThreedBox:
        SetStyleWord(s, StyleWord(s) | kZVTextStyleThreedBox);
        break;
    case kTagCondensed:
        // Bits 4 to 7 hold the width: condensed makes them 3 and expanded, below, makes them 7.
        // Some bits have to be cleared first, or a nested tag would mix the two values.
        SetStyleWord(s, (StyleWord(s) & 0xFF3F) | 0x30);
        break;
    case kTagExpanded:
        SetStyleWord(s, (StyleWord(s) & 0xFF7F) | 0x70);
        break;
    case kTagSub:
    case kTagSup:
        s.has_2 |= ZVCharacterStyle::kTextShift;
        // The default shift is four either way, with negative meaning up. A shift attribute
        // replaces it, sign included, whichever of the two tags it stands on.
        s.text_shift = tag == kTagSub ? 4 : -4;
        if (attrs[kAttrShift].present && AttrNumber(kAttrShift, n))
            s.text_shift = int16_t(n < -32768 ? -32768 : n > 32767 ? 32767 : n);
        break;
    case kTagSpan:
        // Without metadata the span changes nothing, but it is still pushed so that </span> has
        // its own entry to pop.
        if (attrs[kAttrMetadata].present)
        {
            s.has_1 |= ZVCharacterStyle::kMetadata;
            s.metadata = AttrString(kAttrMetadata);
        }
        break;
    case kTagImg:
    {
        s.has_1 |= ZVCharacterStyle::kImageSource;
        ZVStringRef empty = nullptr;
        s.image_source = attrs[kAttrSrc].present ? AttrString(kAttrSrc)
                                                 : ZVStringCreateWithCString("", empty) ? Hold(empty) : nullptr;
        // An image is one character with an image style. The entry is pushed for that character
        // alone and popped at once, so the text after it has the old style back and no closing tag
        // is needed. A missing char attribute gives a space.
        stack.push_back(entry);
        const std::string &c = attrs[kAttrChar].value;
        AppendNative(!c.empty() ? char_t(c[0]) : char_t(' '));
        PopDownTo(kTagImg, true);
        return;
    }
    default:
        break;
    }
    stack.push_back(entry);
}

// Undoes what OpenTag did. Closing a character tag just pops the stack; closing a block also ends
// the paragraph, apart from pre.
void HTMLReader::CloseTag(uint32_t tag)
{
    if (tag >= kFirstCharacterTag)
    {
        if (tag != kTagImg && tag != kTagMeta && (tag <= kTagSpan || tag == kTagEm || tag == kTagStrong))
            PopDownTo(tag, true);
        return;
    }
    switch (tag)
    {
    case kTagBr:
    case kTagHr:
        return;
    case kTagPre:
        pre = false;
        PopCharacterLevel();
        return;
    case kTagOl:
    case kTagUl:
        // The list's last paragraph ends with it, so that it keeps the list's indent and the
        // text after the list starts a paragraph of its own.
        Break();
        // Lists left open inside the one being closed are closed with it: </ol> also ends a <ul>
        // nested in it.
        while (list_count > 0)
            if (lists[--list_count].tag == tag)
                break;
        in_item = false;
        return;
    default:
        break;
    }
    // Must come before in_item is cleared: the flush may start the paragraph for the buffered
    // text, and that paragraph still needs the item's marker.
    Break();
    if (tag == kTagLi)
        in_item = false;
    else if (tag != kTagP)
        PopDownTo(tag, false);
}

// Each turn handles one tag, reference, group of line breaks or stretch of text and moves pos
// forward. It stops early once something has failed.
void HTMLReader::Run()
{
    // The base entry, with nothing set. Its tag number 0 matches no tag and counts as a block, so
    // pops at the character level stop here at the latest.
    stack.push_back({0, ZVCharacterStyle()});
    run = Top();
    while (pos < count && ok)
    {
        uint8_t b = bytes[pos];
        // A "<" or "&" before a space or at the very end is plain text, so "a < b" comes through
        // unchanged.
        bool special = pos + 1 < count && bytes[pos + 1] != ' ';
        if (b == '<' && special)
            ParseTag();
        else if (b == '&' && special)
        {
            codepoint_t c = 0;
            // A copy is advanced, so that pos still stands at the ampersand when the reference
            // turns out not to be one.
            size_t at = pos;
            if (Reference(at, c))
            {
                pos = at;
                AppendCodepoint(c);
            }
            else
            {
                AppendNative('&');
                pos++;
            }
            after_open = false;
        }
        else if (b == '\r' || b == '\n')
            LineBreak();
        else
        {
            // Starts one byte on, so a plain "<" is taken as text and the loop moves forward.
            size_t end = pos + 1;
            while (end < count && bytes[end] != '\r' && bytes[end] != '\n' &&
                   !((bytes[end] == '<' || bytes[end] == '&') && end + 1 < count && bytes[end + 1] != ' '))
                end++;
            Text(end);
            after_open = false;
        }
    }
    Flush();
    PopCharacterLevel();
    // Input without text or blocks still gives one empty paragraph, so a successful import does
    // not return null.
    if (list == nullptr)
        ok = ZVParagraphListAppendNew(owner, list, nullptr) && ok;
}

} // namespace

// Accepts data, a string or a name. Null and other types are read as empty input and give one
// empty paragraph. On success the caller gets the new paragraphs; null means failure.
ZVParagraph *ZVHTMLImport(ZVObject *owner, ZVValueRef html)
{
    HTMLReader reader;
    reader.owner = owner;
    char *utf8 = nullptr;
    ZVStringRef string = nullptr;
    uint32_t utf8_count = 0;
    ZVValueTypeCode code = html != nullptr ? ZVValueGetTypeCode(html) : kZVValueTypeCodeNull;
    if (code == kZVValueTypeCodeData)
    {
        // Data is read as native text until a meta tag in it names UTF-8.
        reader.bytes = ZVDataGetBytePointer(reinterpret_cast<ZVDataRef>(html));
        reader.count = ZVDataGetByteCount(reinterpret_cast<ZVDataRef>(html));
    }
    else if (code == kZVValueTypeCodeString)
        string = reinterpret_cast<ZVStringRef>(html);
    else if (code == kZVValueTypeCodeName)
        string = ZVNameGetString(reinterpret_cast<ZVNameRef>(html));
    // A native string is read in place. Other strings are converted to UTF-8 first, so that the
    // reader has just bytes to deal with.
    if (string != nullptr && ZVStringIsNative(string))
    {
        reader.bytes = ZVStringGetNativeCharPointer(string);
        reader.count = ZVStringGetLength(string);
    }
    else if (string != nullptr)
    {
        if (!ZVStringConvertToUTF8(string, utf8, utf8_count))
            return nullptr;
        reader.bytes = reinterpret_cast<const uint8_t *>(utf8);
        reader.count = utf8_count;
        // The encoding is known from the conversion, whatever charset the document names for
        // itself.
        reader.utf8 = reader.converted = true;
    }
    reader.Run();
    // Freed after Run, because the reader's bytes point into this buffer.
    ZVMemoryDeallocate(utf8);
    if (!reader.ok)
    {
        // What was built before the failure is deleted, so the caller does not get half a
        // document.
        ZVParagraphDeleteRing(reader.list);
        return nullptr;
    }
    return reader.list;
}
