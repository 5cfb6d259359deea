// RTF. The writer walks the range twice: the first walk collects the font, colour and list
// tables, the second writes the document with every run's full formatting, opening a field for
// links and metadata and a group for a background colour, and closing each group it opens
// exactly once. Names, links and metadata are escaped so that no text can end a group or start
// a control word; the field arguments escape their quotes and backslashes as field codes do.
#include "text/rtf.h"

#include "foundation/foundation.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "text/export.h"
#include "text/paragraph.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace
{

// The characters RTF writes as control symbols of their own: readers that know no other form
// of them keep them, and one that drops the symbol glues the words on either side.
const struct
{
    // Each entry pairs the character after the backslash with the code point it stands for. The
    // writer looks up by code point in SymbolOf, the reader by symbol in NextToken, so both
    // directions stay in step through this table.
    char symbol;
    unichar_t character;
} kSymbols[] = {{'~', 0x00A0}, {'-', 0x00AD}, {'_', 0x2011}};

// Gives the control symbol for a code point or null when it has none: U+00AD gives \-, while
// U+2013 gives null and the caller picks another form.
const char *SymbolOf(unichar_t character)
{
    // Parallel to kSymbols: entry i here is the written form of entry i there, so an entry added,
    // removed or moved in one table needs the same in the other.
    static const char *const kWritten[] = {"\\~", "\\-", "\\_"};
    for (size_t i = 0; i < std::size(kSymbols); i++)
        if (kSymbols[i].character == character)
            return kWritten[i];
    return nullptr;
}

// One native character; symbols only in the document's text, since names and field arguments
// are read back byte by byte.
void WriteNativeChar(char_t c, bool symbols, std::string &x_output)
{
    // The mapping to Unicode is needed only from 0x80 up, since none of the symbols stands for an
    // ASCII character. A native character that maps to U+00A0 goes out as \~ and not as \'A0.
    const char *symbol = symbols && c >= 0x80 ? SymbolOf(ZVNativeCharToUnicode(c)) : nullptr;
    // Backslash and braces fail this test and end in the hex form, so "{" becomes \'7B and cannot
    // open a group. Control characters take the same way: a tab becomes \'09. Character 11, the
    // line break inside a paragraph, has a word of its own.
    if (c >= 32 && c <= 127 && c != '\\' && c != '{' && c != '}')
        x_output += char(c);
    else if (c == 11)
        x_output += "\\line ";
    else if (symbol != nullptr)
        x_output += symbol;
    else
    {
        // Four characters and the terminator: c is one byte, so the two hex digits never grow to
        // three.
        char hex[8];
        snprintf(hex, sizeof(hex), "\\'%02X", c);
        x_output += hex;
    }
}

} // namespace

// Appends to x_output without a delimiter in front. A control word written just before must
// already end with its space, or the first letter of the text would become part of that word.
void ZVRTFWriteText(const char_t *text, uint32_t count, std::string &x_output)
{
    for (uint32_t i = 0; i < count; i++)
        WriteNativeChar(text[i], true, x_output);
}

namespace
{

// ---- Writing -----------------------------------------------------------------------------------

struct RunState
{
    // Bits: 1 italic, 2 bold, 4 strikeout, 8 underline, 0x10 lowered, 0x20 raised, 0x40 link
    // style. Changes writes the first six; the link bit only decides in Run which kind of field is
    // opened.
    uint8_t flags = 0;
    // No font, size or colour index is -1, so comparing real formatting with a fresh RunState
    // makes Changes write font, size and colour in full. For back, -1 also means that the run has
    // no background.
    int32_t font = -1, size = -1, color = -1, back = -1;
    ZVStringRef link = nullptr, metadata = nullptr; // borrowed for the walk
};

// The order is the nesting order: a background group lies inside a metadata field, which lies
// inside a link field. Run relies on this when it closes inner levels before it changes an outer
// one.
enum LevelKind : uint8_t
{
    kLevelBase,
    kLevelLink,
    kLevelMetadata,
    kLevelBackground,
};

// One open group of the output and the formatting in effect inside it. A reader returns to the
// outer formatting when a group closes, and popping the level gives the writer the same view.
struct Level
{
    LevelKind kind;
    RunState state;
};

// Null matches null alone, so a run without a link differs from a run with one. Equal text in two
// separate strings counts as the same, which keeps neighbouring runs in one field.
bool SameString(ZVStringRef a, ZVStringRef b)
{
    return a == b || (a != nullptr && b != nullptr && ZVValueIsEqualTo(a, b));
}

// One writer serves both walks. OnCollectEvent fills fonts, colors, runs and paragraph_runs;
// ZVFieldExportRTF then builds table and pushes the base level; after that Begin, Run and End
// append to out. The indexes written in the second walk are positions in these vectors, so nothing
// may be added to them after the first.
struct RTFWriter
{
    ZVFieldText *field = nullptr;
    std::string out;
    // Held: a name the first walk met may be the field's default font, which the field gives
    // back when the second walk asks for its default again.
    std::vector<ZVNameRef> fonts;
    // Colours as 0xRRGGBB. Entry i is written as number i + 1, because the colour table starts
    // with an empty entry 0.
    std::vector<uint32_t> colors;
    // Each run of list paragraphs has a signature; the table holds each signature once.
    std::vector<uint32_t> runs, table;
    std::vector<int32_t> paragraph_runs; // per paragraph, its list run or -1
    // The list being collected, 0 when none is open. The low 4 bits count its levels, and each
    // level has 3 bits above them with its style minus 1. Disc (1) at the first level and style 4
    // at the second give 2 | 0 << 4 | 3 << 7 = 0x182. Nine levels take 31 bits.
    uint32_t signature = 0;
    std::vector<Level> levels;
    uint32_t paragraph_index = 0;
    // The formatting Header gives to the markers in the list table; Begin writes the same in front
    // of each marker text.
    RunState list_default;

    ~RTFWriter()
    {
        for (ZVNameRef f : fonts)
            ZVValueRelease(f);
    }
    // The attribute counts this as argument 1, so the format is argument 2 and its values start at
    // 3.
    void Format(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Names are compared by pointer. A null name or one that was not collected gives 0, the first
    // entry of the font table.
    int32_t FontIndex(ZVNameRef name)
    {
        for (size_t i = 0; i < fonts.size(); i++)
            if (fonts[i] == name)
                return int32_t(i);
        return 0;
    }
    // The index counts from 0, and callers add 1 when they write it. A colour that was not
    // collected gives 0, so OnCollectEvent has to add whatever Begin and StateOf will ask for.
    int32_t ColorIndex(uint32_t color)
    {
        for (size_t i = 0; i < colors.size(); i++)
            if (colors[i] == color)
                return int32_t(i);
        return 0;
    }
    // Takes one reference for each distinct name, which the destructor gives back. A null name
    // gets no entry.
    void AddFont(ZVNameRef name)
    {
        if (name == nullptr)
            return;
        for (ZVNameRef f : fonts)
            if (f == name)
                return;
        fonts.push_back(ZVValueRetain(name));
    }
    void AddColor(uint32_t color)
    {
        for (uint32_t c : colors)
            if (c == color)
                return;
        colors.push_back(color);
    }
    // The push gives the open list the index that OnCollectEvent has already stored for its
    // paragraphs, which is runs.size() before the push. Without an open list the call does
    // nothing.
    void EndList()
    {
        if (signature != 0)
            runs.push_back(signature);
        signature = 0;
    }
    RunState StateOf(const ZVCharacterStyle &c);
    void Changes(const RunState &to, const RunState &from);
    void Escaped(ZVStringRef text, bool argument);
    void CloseLevel();
    void Header(ZVFieldExportData &data);
    void Begin(ZVFieldExportData &data);
    void Run(ZVFieldExportData &data, bool unicode);
    void End(ZVFieldExportData &data);
};

// Output beyond 159 characters is cut. This is meant for control words with numbers; names, links
// and text, which can have any length, are appended to out directly.
void RTFWriter::Format(const char *format, ...)
{
    char buffer[160];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n > 0)
        out.append(buffer, size_t(n) < sizeof(buffer) ? size_t(n) : sizeof(buffer) - 1);
}

// Turns a character style into table indexes and bits. It depends on the finished font and colour
// tables, so it belongs to the second walk. The link and metadata pointers are taken from the
// style without a reference.
RunState RTFWriter::StateOf(const ZVCharacterStyle &c)
{
    RunState s;
    ZVTextStyle t = c.text_style;
    s.flags = uint8_t(((t & (kZVTextStyleItalic | kZVTextStyleOblique)) != 0 ? 1 : 0) |
                      (ZVTextStyleGetWeight(t) == 7 ? 2 : 0) | ((t & kZVTextStyleStrikeout) != 0 ? 4 : 0) |
                      ((t & kZVTextStyleUnderline) != 0 ? 8 : 0) | (c.text_shift > 0 ? 0x10 : 0) |
                      (c.text_shift < 0 ? 0x20 : 0) | ((t & kZVTextStyleLink) != 0 ? 0x40 : 0));
    s.font = FontIndex(c.font_name);
    // RTF sizes are half points, and 16 units of text_size are 12 points: 16 * 24 / 16 gives
    // \fs24. ComputeRun goes the other way with 24 * 96 / 144 = 16.
    s.size = int32_t(c.text_size) * 24 / 16;
    s.color = ColorIndex(c.fore_color & 0xFFFFFF);
    s.back = (c.has_1 & ZVCharacterStyle::kBackColor) != 0 ? ColorIndex(c.back_color & 0xFFFFFF) : -1;
    // An empty link counts as none; otherwise a field with an empty argument would be opened for
    // it. The metadata below follows the same rule.
    s.link = (c.has_1 & ZVCharacterStyle::kLink) != 0 && !ZVStringIsEmpty(c.link) ? c.link : nullptr;
    s.metadata = (c.has_1 & ZVCharacterStyle::kMetadata) != 0 && !ZVStringIsEmpty(c.metadata) ? c.metadata : nullptr;
    return s;
}

// Writes the control words that lead from one formatting to another and nothing where they agree.
// Every word ends with a space, which readers take as its delimiter, so text can follow at once.
// Link and metadata are left out since they are groups, which Run opens and closes.
void RTFWriter::Changes(const RunState &to, const RunState &from)
{
    static const struct { uint8_t bit; const char *on, *off; } kFlags[] = {
        {1, "\\i ", "\\i0 "}, {2, "\\b ", "\\b0 "}, {4, "\\strike ", "\\strike0 "}, {8, "\\ul ", "\\ul0 "}};
    for (const auto &f : kFlags)
        if ((to.flags & f.bit) != (from.flags & f.bit))
            out += (to.flags & f.bit) != 0 ? f.on : f.off;
    if ((to.flags & 0x30) != (from.flags & 0x30))
        out += (to.flags & 0x10) != 0 ? "\\sub " : (to.flags & 0x20) != 0 ? "\\super " : "\\nosupersub ";
    if (to.font != from.font)
        Format("\\f%d ", to.font);
    if (to.size != from.size)
        Format("\\fs%d ", to.size);
    if (to.color != from.color)
        Format("\\cf%d ", to.color + 1);
    // A background that ends writes nothing here: Run closes the group around it instead. The
    // colour is given in two words, for readers that know one of them.
    if (to.back != from.back && to.back >= 0)
        Format("\\cb%d\\chcbpat%d ", to.back + 1, to.back + 1);
}

// Text escaped for RTF; an argument of a field also escapes its quotes and backslashes.
void RTFWriter::Escaped(ZVStringRef text, bool argument)
{
    uint32_t length = ZVStringGetLength(text);
    for (uint32_t i = 0; i < length; i++)
    {
        unichar_t u = ZVStringGetCharAtIndex(text, i);
        char_t c;
        // The added backslash is itself hex escaped. A quote becomes \'5C" and a backslash
        // \'5C\'5C; once the reader has undone the hex, the instruction holds \" or \\, and
        // ApplyInstruction drops the first backslash of the pair.
        if (argument && (u == '"' || u == '\\'))
            out += "\\'5C";
        if (ZVUnicodeCharToNative(u, c))
            WriteNativeChar(c, false, out);
        else
            Format("\\u%u?", u);
    }
}

// A background opened one brace. A field opened two, one for \field and one for \fldrslt, and
// needs both closed. The base level has no brace of its own and must not be passed here; callers
// check the size or the kind first.
void RTFWriter::CloseLevel()
{
    out += levels.back().kind == kLevelBackground ? "}" : "}}";
    levels.pop_back();
}

// Code points by list style: 1 disc U+2022, 2 circle U+25E6, 3 square U+25AA. The reader
// recognises the last two by these values and takes other bullets as discs.
const uint32_t kBullets[] = {0, 8226, 9702, 9642};
// Values for \levelnfc. Entries 0 to 3 are not used as numbers, since bullets are written with
// format 23.
const int32_t kNumberFormats[] = {0, 0, 0, 0, 0, 4, 3, 2, 1}; // by list style, decimal to upper roman

// Written once, from Begin at the first paragraph, when the first walk has completed the tables.
// The opening brace of the document is closed by ZVFieldExportRTF.
void RTFWriter::Header(ZVFieldExportData &data)
{
    out += "{\\rtf1\\ansi ";
    if (!fonts.empty())
    {
        out += "{\\fonttbl";
        for (size_t i = 0; i < fonts.size(); i++)
        {
            Format("{\\f%d\\fnil \\fcharset0 ", int32_t(i));
            // A ";" in a name would end its entry: it is escaped like the other specials.
            ZVStringRef name = ZVNameGetString(fonts[i]);
            uint32_t length = ZVStringGetLength(name);
            for (uint32_t k = 0; k < length; k++)
            {
                char_t c = ZVUnicodeCharToNativeOrQuestion(ZVStringGetCharAtIndex(name, k));
                if (c == ';')
                    out += "\\'3B";
                else
                    WriteNativeChar(c, false, out);
            }
            out += ";}";
        }
        out += "}\n";
    }
    if (!colors.empty())
    {
        // The ";" directly after the word is entry 0, the automatic colour. This is why colour
        // numbers are written as index + 1.
        out += "{\\colortbl;";
        for (uint32_t c : colors)
            Format("\\red%u\\green%u\\blue%u;", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        out += "}\n";
    }
    // Without lists neither list table is written. Begin then finds no list number, so
    // list_default is not needed either.
    if (table.empty())
        return;
    // The markers take the character style that comes with the first paragraph. Link, metadata and
    // background are removed because they would need groups of their own around the marker.
    list_default = StateOf(data.character_style);
    list_default.link = list_default.metadata = nullptr;
    list_default.back = -1;
    out += "{\\*\\listtable";
    for (size_t i = 0; i < table.size(); i++)
    {
        out += "{\\list\n";
        uint32_t sig = table[i], count = sig & 0xF;
        for (uint32_t level = 0; level < count; level++)
        {
            // Undoes the packing: for 0x182 the count is 2, level 0 gives 0 + 1 = 1, a disc, and
            // level 1 gives (0x182 >> 7 & 7) + 1 = 4, the first of the number styles.
            uint32_t style = ((sig >> (4 + 3 * level)) & 7) + 1;
            if (style <= kZVListStyleSquare)
            {
                static const char *const kMarkers[] = {"", "disc", "circle", "square"};
                // The first byte of \leveltext is the length of the marker: one character for a
                // bullet, two for a number and its period. In the number form below, \'0N stands
                // for the number of level N, and \levelnumbers says that it is at position 1.
                // Levels end at 8, so one digit is enough.
                Format("{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1\\levelfollow0{\\*\\levelmarker \\{%s\\}}"
                       "{\\leveltext\\'01\\u%u.;}{\\levelnumbers;}",
                       kMarkers[style], kBullets[style]);
            }
            else
                Format("{\\listlevel\\levelnfc%d\\leveljc0\\levelstartat1\\levelfollow0{\\leveltext\\'02\\'0%u.;}"
                       "{\\levelnumbers\\'01;}",
                       kNumberFormats[style], level);
            // Compared with a fresh state, so font, size and colour are written for each level
            // whatever the values are.
            Changes(list_default, RunState());
            out += "}\n";
        }
        Format("\\listid%d}\n", int32_t(i + 1));
    }
    out += "}\n{\\*\\listoverridetable";
    // Paragraphs refer to a list through an override. List i and its override both have the number
    // i + 1, which is also the \ls number Begin computes.
    for (size_t i = 0; i < table.size(); i++)
        Format("{\\listoverride\\listid%d\\listoverridecount0\\ls%d}\n", int32_t(i + 1), int32_t(i + 1));
    out += "}\n";
}

// Starts a paragraph: the header if it is the first, then the paragraph words, then the list
// marker. No text is written here, but the marker repeats the label for readers without lists.
void RTFWriter::Begin(ZVFieldExportData &data)
{
    const ZVParagraphStyle &s = data.paragraph_style;
    if (data.is_first_paragraph)
        Header(data);
    // \par separates paragraphs and does not end them, so the last paragraph has none after it.
    if (!data.is_first_paragraph)
        out += "\\par ";
    // Clears the paragraph formatting left from the paragraph before, so below only values that
    // differ from the defaults have to be written.
    out += "\\pard ";
    if ((s.has_2 & 0x1) != 0)
        Format("\\cbpat%d ", ColorIndex(s.background_color & 0xFFFFFF) + 1);
    // Lengths are written in twentieths of a point: a border_width of 2 becomes \brdrw40. The
    // reader divides by 20 again.
    if (s.border_width != 0)
        Format("\\box\\brdrw%d\\brdrcf%d\\brdsp%d ", s.border_width * 20, ColorIndex(s.border_color & 0xFFFFFF) + 1,
               s.padding * 20);
    uint32_t style = data.has_paragraph_style ? ZVParagraphStyleGetListStyle(s) : 0;
    uint32_t depth = ZVParagraphStyleGetListDepth(s);
    int32_t first = s.first_indent, left = s.left_indent;
    // With a list indent of its own, the item moves by that indent for each level and the marker
    // hangs in the last step. For left 10, indent 30 and depth 2, left is 70 and first is -30,
    // written as \fi-600 and \li1400.
    if (style != 0 && (s.has_2 & 0x4) != 0)
    {
        left = s.left_indent + s.list_indent * int32_t(depth);
        first = -(s.list_indent < 0 ? -s.list_indent : s.list_indent);
    }
    else if (style != 0)
        first = -(s.first_indent < 0 ? -s.first_indent : s.first_indent);
    if (first != 0)
        Format("\\fi%d ", first * 20);
    if (left != 0)
        Format("\\li%d ", left * 20);
    if (s.right_indent != 0)
        Format("\\ri%d ", s.right_indent * 20);
    // The list number stays 0 for a paragraph outside lists. Otherwise the paragraph's run gives a
    // signature, and its place in table plus 1 is the \ls number; lists with equal signatures
    // share it.
    int32_t number = 0;
    // The paragraph is found by counting, so both walks must report the same paragraphs in the
    // same order.
    if (paragraph_index < paragraph_runs.size() && paragraph_runs[paragraph_index] >= 0)
    {
        uint32_t sig = runs[size_t(paragraph_runs[paragraph_index])];
        for (size_t i = 0; i < table.size(); i++)
            if (table[i] == sig)
                number = int32_t(i + 1);
    }
    // Counts every paragraph, also those outside lists, because paragraph_runs has an entry for
    // each.
    paragraph_index++;
    if (number != 0)
    {
        // Depth counts from 1 and \ilvl from 0. Deeper levels stay at 8, the same limit
        // OnCollectEvent uses for the signature.
        Format("\\tx%d\\ls%d\\ilvl%u{\\listtext\\tab", -first * 20, number, depth - 1 > 8 ? 8 : depth - 1);
        // The words stand inside the \listtext group, whose end restores the formatting. The
        // level's state is therefore left as it was.
        Changes(list_default, levels.back().state);
        // The group holds the marker as plain text for readers that do not make lists. An item
        // without a marker gets tabs alone, and RTFReader::GroupEnd turns a \listtext without
        // characters into kZVListStyleSkip.
        if (style <= kZVListStyleSquare)
            Format("\\u%u.\\tab}", kBullets[style]);
        else if (style == kZVListStyleSkip)
            out += "\\tab}";
        else
        {
            ZVStringRef label = nullptr;
            if (ZVListFormatLabel(style, data.list_index, label))
            {
                // Ends the \tab word when no formatting follows it. Without the space a label such
                // as "a." would run into the word and make it unknown.
                out += ' ';
                const char *c = ZVStringGetNativeCString(label);
                out += c != nullptr ? c : "";
                ZVValueRelease(label);
            }
            out += "\\tab}";
        }
    }
    // Left needs no word, since \pard has already set it.
    uint32_t align = ZVParagraphStyleGetAlign(s);
    if (align == 1)
        out += "\\qc ";
    else if (align == 2)
        out += "\\qr ";
    if (s.space_above != 0)
        Format("\\sb%d ", s.space_above * 20);
    if (s.space_below != 0)
        Format("\\sa%d ", s.space_below * 20);
}

// Brings the open groups in line with the run, from the outermost kind to the innermost, then
// writes the formatting changes and the text. The groups come first because closing one brings
// back older formatting, and the changes must be measured from that.
void RTFWriter::Run(ZVFieldExportData &data, bool unicode)
{
    RunState state = StateOf(data.character_style);
    ZVStringRef link = nullptr, metadata = nullptr;
    // Collects what is open now. The stack has at most one level of each kind above the base.
    for (const Level &l : levels)
    {
        if (l.kind == kLevelLink)
            link = l.state.link;
        if (l.kind == kLevelMetadata)
            metadata = l.state.metadata;
    }
    if (!SameString(state.link, link))
    {
        // Metadata and background lie inside the link, so they have to be closed before it.
        while (levels.size() > 1)
            CloseLevel();
        // The metadata field was closed with the link. Forgetting it here makes the next test open
        // it again inside the new link, even if the run has the same metadata.
        metadata = nullptr;
        if (state.link != nullptr)
        {
            // The link style decides the keyword. The reader sets a link for both, but restores
            // the link style for HYPERLINK alone, so an anchor stays an anchor.
            out += (state.flags & 0x40) != 0 ? "{\\field{\\*\\fldinst HYPERLINK \"" : "{\\field{\\*\\fldinst VNANCHOR \"";
            Escaped(state.link, true);
            out += "\"}{\\fldrslt ";
            Level level{kLevelLink, RunState()};
            level.state.link = state.link;
            levels.push_back(level);
        }
    }
    if (!SameString(state.metadata, metadata))
    {
        // Goes back to the link field or the base, which also closes a background opened inside
        // the old metadata.
        while (levels.size() > 1 && levels.back().kind != kLevelLink)
            CloseLevel();
        if (state.metadata != nullptr)
        {
            out += "{\\field{\\*\\fldinst VNMETADATA \"";
            Escaped(state.metadata, true);
            out += "\"}{\\fldrslt ";
            // A group inherits the formatting around it, so the new level starts from the outer
            // state and Changes then writes only the differences.
            Level level{kLevelMetadata, levels.back().state};
            level.state.metadata = state.metadata;
            levels.push_back(level);
        }
    }
    // Read after the fields are settled, since these may have closed the background. A change from
    // one background colour to another stays in the same group and is written by Changes.
    bool background = levels.back().kind == kLevelBackground;
    if (state.back >= 0 && !background)
    {
        out += "{";
        levels.push_back({kLevelBackground, levels.back().state});
    }
    else if (state.back < 0 && background)
        CloseLevel();
    Changes(state, levels.back().state);
    // The reference is taken after the last push or pop, since either can move or remove the level
    // it points to.
    RunState &inner = levels.back().state;
    // The level keeps the link and metadata it was opened with and takes over the rest. Run
    // compares later runs with these to decide whether a field goes on.
    ZVStringRef keep_link = inner.link, keep_metadata = inner.metadata;
    inner = state;
    inner.link = keep_link;
    inner.metadata = keep_metadata;

    uint32_t start = uint32_t(data.start), end = start + uint32_t(data.length);
    if (!unicode)
    {
        // For a native run, start and length count bytes of the native text, which is written
        // without a conversion.
        const char_t *chars = ZVStringGetNativeCharPointer(data.text);
        if (chars != nullptr)
            ZVRTFWriteText(chars + start, end - start, out);
        return;
    }
    // Clusters: a code point with the combining marks after it, written as one native
    // character when it has one, else unit by unit.
    for (uint32_t i = start; i < end;)
    {
        // A surrogate pair takes two units, so the step forward comes from the call and is not
        // fixed at 1.
        uint32_t units = 1;
        codepoint_t c = ZVTextCodepointAtUnit(data.text, i, units);
        uint32_t after = i + units;
        uint32_t cluster_end = after, marks = 0;
        codepoint_t mark = 0;
        while (cluster_end < end)
        {
            uint32_t mark_units = 1;
            codepoint_t m = ZVTextCodepointAtUnit(data.text, cluster_end, mark_units);
            // Class 0 is a character of its own and ends the cluster; other classes attach to the
            // base before them.
            if (ZVUnicodeGetIntProperty(m, kZVUnicodePropertyCanonicalCombiningClass) == 0)
                break;
            mark = m;
            marks++;
            cluster_end += mark_units;
        }
        // A pair may start on the last unit of the run. The cut keeps its second half, which is
        // outside the run, from being written.
        if (cluster_end > end)
            cluster_end = end;
        char_t native;
        // One native byte can hold a character that maps by itself, or a base from "A" to "z" with
        // one mark that has a composed form, such as "e" with U+0301. Two marks or more go out
        // unit by unit.
        bool converts = (marks == 0 && c <= 0xFFFF && ZVUnicodeCharToNative(unichar_t(c), native)) ||
                        (marks == 1 && c >= 'A' && c <= 'z' && mark >= 0x300 && mark <= 0x327 &&
                         ZVNativeCompose(c, mark, native));
        const char *symbol = marks == 0 && c <= 0xFFFF ? SymbolOf(unichar_t(c)) : nullptr;
        if (symbol != nullptr)
            out += symbol;
        else if (converts)
            ZVRTFWriteText(&native, 1, out);
        else
            for (uint32_t k = i; k < cluster_end; k++)
                Format("\\u%u?", ZVStringGetCharAtIndex(data.text, k));
        i = cluster_end;
    }
}

// Closes the open fields and background, so that no group reaches across the \par that the next
// Begin writes. A link that goes on in the next paragraph is opened again there.
void RTFWriter::End(ZVFieldExportData &data)
{
    while (levels.size() > 1)
        CloseLevel();
    // A paragraph mark inside raised text loses the paragraph for some readers: the shift ends
    // with the paragraph, and the next run sets it again.
    RunState &base = levels.back().state;
    if ((base.flags & 0x30) != 0 && !data.is_last_paragraph)
    {
        out += "\\nosupersub ";
        base.flags &= uint8_t(~0x30);
    }
    // The line break makes the output readable; readers skip raw line ends between tokens.
    if (!data.is_last_paragraph)
        out += "\n";
}

// The first walk. It has to meet each colour and font the second will look up, and it writes
// nothing to out.
bool OnCollectEvent(void *context, ZVFieldExportEvent event, ZVFieldExportData &data)
{
    RTFWriter &w = *static_cast<RTFWriter *>(context);
    if (event == kZVFieldExportEventBeginParagraph)
    {
        const ZVParagraphStyle &s = data.paragraph_style;
        // Added even for a paragraph without a border, so the index Begin looks up for \brdrcf
        // exists whenever a border is written.
        w.AddColor(s.border_color & 0xFFFFFF);
        if ((s.has_2 & 0x1) != 0)
            w.AddColor(s.background_color & 0xFFFFFF);
        uint32_t style = data.has_paragraph_style ? ZVParagraphStyleGetListStyle(s) : 0;
        uint32_t level = ZVParagraphStyleGetListDepth(s) - 1;
        level = level > 8 ? 8 : level;
        // A level beyond the count extends the open list: a disc at level 0 gives 1, then style 4
        // at level 1 gives 0x182. When a level is jumped over, its bits stay 0 and it becomes a
        // disc. A level with the same style changes nothing.
        uint32_t count = w.signature & 0xF;
        if (style == kZVListStyleNone)
            w.EndList();
        else if (style == kZVListStyleSkip)
        {
            // An item without a marker does not decide a style, so it fits any open list deep
            // enough to have its level.
            if (count <= level)
                w.signature = (w.signature & ~0xFu) | (level + 1); // a level of its own (disc)
        }
        else if (level >= count)
            w.signature = (w.signature & ~0xFu & ~(7u << (4 + 3 * level))) | (level + 1) | ((style - 1) << (4 + 3 * level));
        else if (((w.signature >> (4 + 3 * level)) & 7) != style - 1)
        {
            // Another style at a level the list has: a new list, which starts with this level.
            w.EndList();
            w.signature = (level + 1) | ((style - 1) << (4 + 3 * level));
        }
        // The index the open list will have once EndList pushes it. It has to be taken after the
        // branches above, which may just have closed the previous list.
        w.paragraph_runs.push_back(style != kZVListStyleNone ? int32_t(w.runs.size()) : -1);
    }
    else if (event == kZVFieldExportEventNativeRun || event == kZVFieldExportEventUnicodeRun)
    {
        const ZVCharacterStyle &c = data.character_style;
        w.AddFont(c.font_name);
        w.AddColor(c.fore_color & 0xFFFFFF);
        if ((c.has_1 & ZVCharacterStyle::kBackColor) != 0)
            w.AddColor(c.back_color & 0xFFFFFF);
    }
    return true;
}

bool OnWriteEvent(void *context, ZVFieldExportEvent event, ZVFieldExportData &data)
{
    RTFWriter &w = *static_cast<RTFWriter *>(context);
    if (event == kZVFieldExportEventBeginParagraph)
        w.Begin(data);
    else if (event == kZVFieldExportEventEndParagraph)
        w.End(data);
    else if (event == kZVFieldExportEventNativeRun || event == kZVFieldExportEventUnicodeRun)
        w.Run(data, event == kZVFieldExportEventUnicodeRun);
    return true;
}

} // namespace

// Exports the range as one RTF string in r_text. The result reports whether that string could be
// made.
bool ZVFieldExportRTF(ZVFieldText *field, ZVParagraph *paragraphs, int32_t start, int32_t end, ZVStringRef &r_text)
{
    RTFWriter writer;
    writer.field = field;
    ZVFieldExportFlags flags = kZVFieldExportParagraphs | kZVFieldExportRuns | kZVFieldExportParagraphStyles |
                               kZVFieldExportCharacterStyles | kZVFieldExportEffective;
    // Both walks use the same range and the same base flags, so paragraph counts and formatting
    // agree between them.
    ZVFieldExportParagraphs(field, flags, paragraphs, start, end, OnCollectEvent, &writer);
    // Closes a list that lasts to the end of the range. Otherwise its paragraphs would hold an
    // index past the end of runs.
    writer.EndList();
    for (uint32_t sig : writer.runs)
    {
        // Two lists with the same levels and styles share one table entry, so they also share a
        // list number.
        bool known = false;
        for (uint32_t t : writer.table)
            known = known || t == sig;
        if (!known)
            writer.table.push_back(sig);
    }
    // The bottom of the stack, with nothing set. Begin, Run and End read levels.back() and need it
    // in place before the second walk.
    writer.levels.push_back({kLevelBase, RunState()});
    // Numbering is asked for in this walk alone, since only the marker text uses list_index.
    ZVFieldExportParagraphs(field, flags | kZVFieldExportNumbering, paragraphs, start, end, OnWriteEvent, &writer);
    // An empty range without paragraph attributes gives no events: the header is written all the same.
    if (writer.out.empty())
        writer.out = "{\\rtf1\\ansi ";
    writer.out += "\n}";
    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(writer.out.data()), uint32_t(writer.out.size()),
                                         r_text);
}

bool ZVFieldExportRTFOfCard(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef &r_text)
{
    return ZVFieldExportRTF(field, field->GetParagraphs(card_id), start, end, r_text);
}

// ---- Reading -----------------------------------------------------------------------------------

namespace
{

// kWords refers to these by number, so a changed value has to be changed there too. The first four
// and the symbol token come from NextToken's own tests, not from a word.
enum Token : uint32_t
{
    kTokenEnd, kTokenGroupStart, kTokenGroupEnd, kTokenChar, kTokenBin = 4, kTokenSkipGroup = 7, kTokenBreak = 8,
    kTokenTab = 9, kTokenUnicode = 10, kTokenPar = 11, kTokenPard = 12, kTokenUc = 13, kTokenDeff = 14,
    kTokenFontTable = 15, kTokenFont = 16, kTokenCharset = 17, kTokenSize = 18, kTokenCodePageIgnored = 19,
    kTokenFontName = 20, kTokenColorTable = 21, kTokenRed = 22, kTokenBlue = 23, kTokenGreen = 24, kTokenBold = 25,
    kTokenLowered = 26, kTokenItalic = 27, kTokenPlain = 28, kTokenStrike = 29, kTokenUnderline = 30,
    kTokenNoUnderline = 31, kTokenRaised = 32, kTokenNoShift = 33, kTokenTextColor = 34, kTokenBackColor = 35,
    kTokenAnsi = 36, kTokenMac = 37, kTokenPc = 38, kTokenPca = 39, kTokenAnsiCodePage = 40, kTokenCell = 41,
    kTokenRow = 42, kTokenBullet = 43, kTokenLQuote, kTokenRQuote, kTokenLDblQuote, kTokenRDblQuote,
    kTokenPn = 48, kTokenPnLevel = 50, kTokenPnLevelBullet, kTokenPnLevelBody, kTokenPnDecimal, kTokenPnLowerLetter,
    kTokenPnLowerRoman, kTokenPnUpperLetter, kTokenPnUpperRoman, kTokenPnTextBefore, kTokenPnTextAfter,
    kTokenListTable = 60, kTokenList, kTokenListId, kTokenListLevel, kTokenListText, kTokenLevelNfc, kTokenLevelText,
    kTokenListOverrideTable = 67, kTokenListOverride, kTokenLs, kTokenIlvl, kTokenCbpat = 71, kTokenBrdrw,
    kTokenBrdrcf, kTokenBrdsp, kTokenFi = 75, kTokenLi, kTokenRi, kTokenSb, kTokenSa, kTokenQl = 80, kTokenQc,
    kTokenQr, kTokenTx = 83, kTokenField = 84, kTokenFldinst = 85,
    kTokenSymbol = 86, // a control symbol for a character: the character is the parameter
    kTokenWord = 0x1000, // a control word not in the table
};

struct Word
{
    const char *name;
    uint32_t token;
};
// Searched from the start with exact, case-sensitive matches. Words with the same effect share a
// token, as "sub" and "dn" do. The "\n" entry is a backslash before a line end, which counts as a
// break.
const Word kWords[] = {
    {"\n", 8}, {"line", 8}, {"bin", 4}, {"tab", 9}, {"u", 10}, {"par", 11}, {"pard", 12}, {"uc", 13},
    {"*", 7}, {"header", 7}, {"stylesheet", 7}, {"info", 7}, {"object", 7}, {"pict", 7}, {"pntext", 7},
    {"deff", 14}, {"fonttbl", 15}, {"f", 16}, {"fcharset", 17}, {"fs", 18}, {"cpg", 19}, {"fname", 20},
    {"colortbl", 21}, {"red", 22}, {"blue", 23}, {"green", 24}, {"b", 25}, {"dn", 26}, {"sub", 26}, {"i", 27},
    {"plain", 28}, {"strike", 29}, {"ul", 30}, {"ulnone", 31}, {"up", 32}, {"super", 32}, {"nosupersub", 33},
    {"cf", 34}, {"cb", 35}, {"chcbpat", 35}, {"highlight", 35}, {"ansi", 36}, {"mac", 37}, {"pc", 38},
    {"pca", 39}, {"ansicpg", 40}, {"cell", 41}, {"row", 42}, {"bullet", 43}, {"lquote", 44}, {"rquote", 45},
    {"ldblquote", 46}, {"rdblquote", 47}, {"pn", 48}, {"pnlvl", 50}, {"pnlvlblt", 51}, {"pnlvlbody", 52},
    {"pndec", 53}, {"pnlcltr", 54}, {"pnlcrm", 55}, {"pnucltr", 56}, {"pnucrm", 57}, {"pntxtb", 58},
    {"pntxta", 59}, {"listtable", 60}, {"list", 61}, {"listid", 62}, {"listlevel", 63}, {"listtext", 64},
    {"levelnfc", 65}, {"leveltext", 66}, {"listoverridetable", 67}, {"listoverride", 68}, {"ls", 69},
    {"ilvl", 70}, {"cbpat", 71}, {"brdrw", 72}, {"brdrcf", 73}, {"brdsp", 74}, {"fi", 75}, {"li", 76},
    {"ri", 77}, {"sb", 78}, {"sa", 79}, {"ql", 80}, {"qc", 81}, {"qr", 82}, {"tx", 83}, {"field", 84},
    {"fldinst", 85},
};

// Says what characters and words of a group mean. A group inherits it and can change it for
// itself, and the end of the group brings back the outer one.
enum Destination : uint8_t
{
    kDestSkip = 0, kDestText = 1, kDestFontTable = 2, kDestColorTable = 3, kDestNumbering = 4,
    kDestNumberingText = 5, kDestListTable = 7, kDestLevelText = 8, kDestListOverrides = 9, kDestListText = 10,
    kDestFieldInstruction = 12,
};

// These bits differ from those in RunState::flags: underline is 4 here and 8 there, so the two
// must not be mixed.
enum : uint8_t
{
    kFlagItalic = 1, kFlagBold = 2, kFlagUnderline = 4, kFlagRaised = 8, kFlagLowered = 0x10, kFlagStrike = 0x20,
    kFlagLink = 0x40,
};

// Groups deeper than this end the parse as a state that cannot be made.
constexpr size_t kMaximumGroupDepth = 256;

// The properties that hold within a group. Run pushes a copy at "{" and GroupEnd drops it at "}",
// which is how formatting set in a group ends with it.
struct GroupState
{
    uint8_t destination = kDestText;
    // 0 means that the font gave no code page, and CodePage then uses the document's.
    uint32_t code_page = 0;
    int32_t uc = 1;
    bool has_font = false;
    std::u16string font_name;
    uint8_t flags = 0;
    // Half points as in the input, with 0 for no size given.
    int32_t size = 0;
    // Colours from the table with red in the low byte, or -1 for none.
    int32_t text_color = -1, back_color = -1;
    // The level counts from 0, the number is the \ls value with 0 for none, and the style is used
    // when the list table does not supply one.
    int32_t list_level = 0, list_number = 0, list_style = 0;
    uint32_t alignment = 0;
    // Twentieths of a point as read; DeliverParagraph divides them by 20.
    int32_t border_width = 0, border_spacing = 0, first = 0, left = 0, right = 0, before = 0, after = 0;
    int32_t paragraph_color = -1, border_color = -1;
    std::u16string run_metadata, paragraph_metadata, link;
    bool has_link = false;
    bool announced = false; // after "*" in the font table

    // Covers the paragraph properties and leaves out the character ones. A new paragraph field has
    // to be added here too, or GroupEnd will not notice that the group changed it.
    bool SameParagraph(const GroupState &o) const
    {
        return list_level == o.list_level && list_number == o.list_number && list_style == o.list_style &&
               alignment == o.alignment && border_width == o.border_width && border_spacing == o.border_spacing &&
               first == o.first && left == o.left && right == o.right && before == o.before && after == o.after &&
               paragraph_color == o.paragraph_color && border_color == o.border_color &&
               paragraph_metadata == o.paragraph_metadata;
    }
};

struct FontEntry
{
    int32_t number;
    std::u16string name;
    int32_t charset;
};

struct ListEntry
{
    int32_t id = -1;
    // Styles by level counted from 1, so entry 0 stays unused and nine levels fit. A 0 means that
    // the level has no style yet.
    uint8_t styles[10] = {};
};

// Parses the bytes in one pass. Run takes tokens from NextToken and hands them to Handle, which
// changes the top GroupState or adds text. Text is buffered until its formatting or the paragraph
// changes, then Deliver passes it to the callback, with a paragraph record before the first run of
// each paragraph.
struct RTFReader
{
    const uint8_t *bytes;
    size_t count, pos = 0;
    ZVRTFCallback callback;
    void *context;
    uint32_t error = kZVRTFErrorNone;
    bool stopped = false;

    // Windows code pages are stored as 0x10000 plus their number. ConvertBytes tests for this
    // exact form of 1252.
    uint32_t document_code_page = 0x10000 + 1252;
    std::vector<GroupState> states;
    std::vector<FontEntry> fonts;
    // Each font number's entry in fonts: a table of many entries is read in linear time.
    std::unordered_map<int32_t, size_t> font_index;
    FontEntry font_entry{0, u"", 0};
    std::string font_bytes;
    std::vector<int32_t> colors;
    int32_t red = -1, green = -1, blue = -1;
    std::vector<ListEntry> lists;
    // Once a list table was seen, the older \pn numbering is ignored and list styles come from the
    // table.
    bool has_list_table = false;
    int32_t level_counter = 0;
    std::vector<std::pair<int32_t, int32_t>> overrides; // ls number, list id
    // Bytes not converted yet, in byte_code_page. They follow the text in unit_buffer, so they
    // have to be converted before a unit is appended there.
    std::string byte_buffer;
    uint32_t byte_code_page = 0;
    std::u16string unit_buffer;
    // The formatting of the text in the two buffers, which may be older than the state on top of
    // the stack.
    ZVRTFRun pending_run;
    // Set by words that change formatting. The run is computed again at the next character, so a
    // row of such words costs one comparison.
    bool attributes_dirty = true;
    // paragraph_pending means that the record of the current paragraph is still owed to the
    // callback. It waits for the first text or the break, so words before the text still count.
    bool paragraph_pending = true, delivered_since_paragraph = false;
    // A cell has ended, and its tab is held back until more text comes, so the last cell of a row
    // leaves no tab behind.
    bool cell_pending = false;
    int32_t numbering_style = 0, numbering_level = 0;
    bool list_text_empty = true;
    std::u16string instruction;
    int32_t bin_left = 0;
    bool has_default_font = false;
    int32_t default_font = 0;

    GroupState &State() { return states.back(); }

    // ---- Tokens

    bool NextToken(uint32_t &r_token, int32_t &r_parameter, bool &r_has_parameter, uint8_t &r_char, bool &r_escaped);

    // ---- Text

    uint32_t CodePage(const GroupState &s) const { return s.code_page != 0 ? s.code_page : document_code_page; }
    void ConvertBytes();
    void ComputeRun(ZVRTFRun &r_run);
    bool SameRun(const ZVRTFRun &a, const ZVRTFRun &b) const
    {
        return a.text_color == b.text_color && a.background_color == b.background_color && a.font_name == b.font_name &&
               a.size == b.size && a.style == b.style && a.shift == b.shift && a.link == b.link &&
               a.has_link == b.has_link && a.metadata == b.metadata;
    }
    bool HasText() const { return !byte_buffer.empty() || !unit_buffer.empty(); }
    bool DeliverParagraph();
    bool Deliver();
    bool BeforeChar();
    bool AddByte(uint8_t c);
    bool AddUnit(unichar_t u);
    bool Break();

    bool DocumentWord(uint32_t token, int32_t n, bool has_n);
    bool Handle(uint32_t token, int32_t n, bool has_n, uint8_t c, bool escaped);
    void GroupEnd();
    void ApplyInstruction(GroupState &target);
    bool Run();
};

// Reads one token. False means malformed input with error set; the end of the input is a token of
// its own with a true result. r_escaped marks characters that came from hex, an escape or binary
// data and so have no meaning as syntax.
bool RTFReader::NextToken(uint32_t &r_token, int32_t &r_parameter, bool &r_has_parameter, uint8_t &r_char,
                          bool &r_escaped)
{
    r_has_parameter = false;
    r_parameter = 0;
    r_escaped = false;
    // Binary bytes are passed on as they are, so a brace among them does not open or close a
    // group. When the input ends early, the rest of the count is dropped.
    if (bin_left > 0)
    {
        if (pos >= count)
        {
            bin_left = 0;
            r_token = kTokenEnd;
            return true;
        }
        bin_left--;
        r_token = kTokenChar;
        r_char = bytes[pos++];
        r_escaped = true;
        return true;
    }
    // Raw line ends carry no text in RTF; a line end meant as content follows a backslash.
    while (pos < count && (bytes[pos] == '\n' || bytes[pos] == '\r'))
        pos++;
    if (pos >= count)
    {
        r_token = kTokenEnd;
        return true;
    }
    uint8_t b = bytes[pos++];
    if (b == '{' || b == '}')
    {
        r_token = b == '{' ? kTokenGroupStart : kTokenGroupEnd;
        return true;
    }
    if (b != '\\')
    {
        r_token = kTokenChar;
        r_char = b;
        return true;
    }
    if (pos >= count)
    {
        error = kZVRTFErrorEndAfterBackslash;
        return false;
    }
    b = bytes[pos];
    if (b == '\'')
    {
        // Each digit is checked against the end of the input, so a cut \' gives the hex error and
        // not a read past the buffer. For \'E9 the value is 14 * 16 + 9 = 233.
        int high = pos + 1 < count ? ZVNumberHexDigitValue(bytes[pos + 1]) : -1;
        int low = pos + 2 < count ? ZVNumberHexDigitValue(bytes[pos + 2]) : -1;
        if (high < 0 || low < 0)
        {
            error = kZVRTFErrorHex;
            return false;
        }
        pos += 3;
        r_token = kTokenChar;
        r_char = uint8_t(high * 16 + low);
        r_escaped = true;
        return true;
    }
    if (b == '\\' || b == '{' || b == '}')
    {
        pos++;
        r_token = kTokenChar;
        r_char = b;
        r_escaped = true;
        return true;
    }
    for (const auto &symbol : kSymbols)
        if (b == uint8_t(symbol.symbol))
        {
            pos++;
            r_token = kTokenSymbol;
            r_parameter = int32_t(symbol.character);
            return true;
        }
    char word[32];
    size_t length = 0;
    bool letters = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    // A control symbol is one character and takes neither a number nor a space after it. CR counts
    // as LF, and an LF that follows it is skipped as a raw line end.
    if (!letters)
    {
        pos++;
        word[length++] = b == '\r' ? '\n' : char(b);
    }
    else
    {
        while (pos < count && ((bytes[pos] >= 'a' && bytes[pos] <= 'z') || (bytes[pos] >= 'A' && bytes[pos] <= 'Z')))
        {
            // Leaves room in word for 31 letters; a longer one ends the parse.
            if (length >= 31)
            {
                error = kZVRTFErrorWordTooLong;
                return false;
            }
            word[length++] = char(bytes[pos++]);
        }
        size_t digits = 0;
        bool negative = pos < count && bytes[pos] == '-';
        // Remembered so that a "-" without digits can be given back: in \tab-x the word is "tab"
        // and "-x" is text.
        size_t from = pos;
        if (negative)
            pos++;
        int64_t value = 0;
        while (pos < count && bytes[pos] >= '0' && bytes[pos] <= '9')
        {
            // The sign counts as one of the 19 characters, since from lies before it.
            if (pos - from >= 19)
            {
                error = kZVRTFErrorParameterTooLong;
                return false;
            }
            // Held to the 32-bit range in both directions.
            if (value < 0x80000000LL)
                value = value * 10 + (bytes[pos] - '0');
            pos++;
            digits++;
        }
        if (digits > 0)
        {
            if (negative)
                value = -value;
            // The loop stops adding digits once the value passes 32 bits, and this brings it into
            // range: 99999999999 becomes INT32_MAX.
            r_parameter = int32_t(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
            r_has_parameter = true;
        }
        else if (negative)
            pos = from;
        // One space belongs to the word as its delimiter. A second one is text.
        if (pos < count && bytes[pos] == ' ')
            pos++;
    }
    // A word without an entry keeps this token, which the handlers pass over without an error.
    r_token = kTokenWord;
    for (const Word &w : kWords)
        if (strlen(w.name) == length && memcmp(w.name, word, length) == 0)
        {
            r_token = w.token;
            break;
        }
    return true;
}

// Moves the waiting bytes to unit_buffer through the code page they arrived in. Whole stretches
// are converted at once, so a character of two bytes is not split as long as its code page stays
// the same.
void RTFReader::ConvertBytes()
{
    if (byte_buffer.empty())
        return;
    uint32_t code_page = byte_code_page;
    if (code_page == 0x10000 + 1252)
    {
        for (char c : byte_buffer)
            unit_buffer += char16_t(ZVNativeCharToUnicode(char_t(c)));
    }
    else
    {
        // Two units per byte and two to spare. Capacity and made are counted in bytes, hence the
        // factor 2 here and made / 2 when appending.
        std::vector<unichar_t> units(byte_buffer.size() * 2 + 2);
        uint32_t capacity = uint32_t(units.size() * 2), made = 0;
        bool done = ZVSystemObject != nullptr
                        ? ZVSystemTextToUnicode(code_page, byte_buffer.data(), uint32_t(byte_buffer.size()), units.data(),
                                                capacity, made)
                        : ZVWindowsSystemTextToUnicode(code_page, byte_buffer.data(), uint32_t(byte_buffer.size()),
                                                       units.data(), capacity, made);
        if (done)
            unit_buffer.append(reinterpret_cast<const char16_t *>(units.data()), made / 2);
    }
    byte_buffer.clear();
}

// An unknown number gives an empty name, charset 0 and r_found false, which lets the caller fall
// back to the default font.
static std::u16string FontNameOf(const std::vector<FontEntry> &fonts, const std::unordered_map<int32_t, size_t> &index,
                                 int32_t number, int32_t &r_charset, bool &r_found)
{
    auto found = index.find(number);
    if (found != index.end())
    {
        const FontEntry &f = fonts[found->second];
        r_charset = f.charset;
        r_found = true;
        return f.name;
    }
    r_charset = 0;
    r_found = false;
    return u"";
}

// Translates the top group state into the form the callback gets. The text pointer and length are
// filled in later by Deliver.
void RTFReader::ComputeRun(ZVRTFRun &r)
{
    const GroupState &s = State();
    r = ZVRTFRun();
    r.text_color = s.text_color;
    r.background_color = s.back_color;
    r.font_name = s.has_font ? s.font_name : u"";
    if (!s.has_font && has_default_font)
    {
        // Text without a font of its own is in the document's default font.
        int32_t charset = 0;
        bool found = false;
        r.font_name = FontNameOf(fonts, font_index, default_font, charset, found);
    }
    // Half points to pixels at 96 per inch: 24 gives 16. The product is made in 64 bits because
    // the size can be as large as INT32_MAX.
    int32_t size = s.size > 0 ? int32_t(int64_t(s.size) * 96 / 144) : 0;
    r.size = uint16_t(size > 0xFFFF ? 0xFFFF : size);
    uint16_t style = (s.flags & kFlagItalic) != 0 ? 0x155 : 0x55;
    if ((s.flags & kFlagBold) != 0)
        style |= 0x57;
    if ((s.flags & kFlagUnderline) != 0)
        style |= 0x1000;
    if ((s.flags & kFlagStrike) != 0)
        style |= 0x2000;
    if ((s.flags & kFlagLink) != 0)
        style |= 0x4000;
    r.style = style;
    // Raised wins when both bits are set. Raised text has a negative shift, the same sign that
    // StateOf writes as \super.
    r.shift = (s.flags & kFlagRaised) != 0 ? -4 : (s.flags & kFlagLowered) != 0 ? 4 : 0;
    r.link = s.link;
    r.has_link = s.has_link;
    r.metadata = s.run_metadata;
}

// Builds the record from the group state on top at this moment, so it has to run before the group
// that set the properties is popped.
bool RTFReader::DeliverParagraph()
{
    const GroupState &s = State();
    ZVRTFParagraph p;
    p.alignment = s.alignment;
    p.border_width = s.border_width / 20;
    p.padding = s.border_spacing / 20;
    p.first_indent = s.first / 20;
    p.left_indent = s.left / 20;
    p.right_indent = s.right / 20;
    p.space_above = s.before / 20;
    p.space_below = s.after / 20;
    p.background_color = s.paragraph_color;
    p.border_color = s.border_color;
    p.metadata = s.paragraph_metadata;
    // Without a list table the style comes from \pn numbering. An item without a marker is taken
    // here even with a table, since the style was found from its empty \listtext.
    if (!has_list_table || s.list_style == kZVListStyleSkip)
    {
        if (s.list_style != 0)
        {
            p.list_style = uint32_t(s.list_style);
            p.list_depth = uint32_t(s.list_level + 1);
        }
    }
    else if (s.list_number != 0)
    {
        // The first override of the number, and the first list of its id.
        const ListEntry *list = nullptr;
        for (size_t i = 0; list == nullptr && i < overrides.size(); i++)
            if (overrides[i].first == s.list_number)
            {
                for (const ListEntry &l : lists)
                    if (l.id == overrides[i].second)
                    {
                        list = &l;
                        break;
                    }
                break;
            }
        // list_level is held to 0 to 8 wherever it is set, so the index stays within the ten
        // entries. A level without a style leaves the paragraph outside lists.
        if (list != nullptr && list->styles[s.list_level + 1] != 0)
        {
            p.list_style = list->styles[s.list_level + 1];
            p.list_depth = uint32_t(s.list_level + 1);
        }
    }
    paragraph_pending = false;
    delivered_since_paragraph = false;
    if (!callback(context, &p, nullptr))
    {
        stopped = true;
        return false;
    }
    return true;
}

// Sends the buffered text with the formatting it was collected under. With no text it does
// nothing, and an owed paragraph record stays owed.
bool RTFReader::Deliver()
{
    ConvertBytes();
    if (unit_buffer.empty())
        return true;
    if (paragraph_pending && !DeliverParagraph())
        return false;
    // The run points into unit_buffer, so the callback can use the text during the call only. The
    // pointer is reset before the buffer is cleared.
    pending_run.text = reinterpret_cast<const unichar_t *>(unit_buffer.data());
    pending_run.length = uint32_t(unit_buffer.size());
    bool ok = callback(context, nullptr, &pending_run);
    pending_run.text = nullptr;
    pending_run.length = 0;
    unit_buffer.clear();
    delivered_since_paragraph = true;
    if (!ok)
        stopped = true;
    return ok;
}

// Runs before each character is stored, to release a held tab and to start a new run if the
// formatting changed.
bool RTFReader::BeforeChar()
{
    if (cell_pending)
    {
        // Cleared before the call, because AddUnit comes back through this method and would
        // otherwise add the tab again without end.
        cell_pending = false;
        if (!AddUnit(9))
            return false;
    }
    if (attributes_dirty)
    {
        attributes_dirty = false;
        ZVRTFRun run;
        ComputeRun(run);
        // Formatting that was changed and changed back without text between does not split the
        // run.
        if (!SameRun(run, pending_run))
        {
            if (!Deliver())
                return false;
            // Assigned after Deliver, which still needs the old formatting for the old text.
            pending_run = run;
        }
    }
    return true;
}

bool RTFReader::AddByte(uint8_t c)
{
    if (!BeforeChar())
        return false;
    uint32_t code_page = CodePage(State());
    // Bytes of two code pages cannot share the buffer, so the waiting ones are converted under
    // their own page first.
    if (code_page != byte_code_page)
    {
        ConvertBytes();
        byte_code_page = code_page;
    }
    byte_buffer += char(c);
    return true;
}

bool RTFReader::AddUnit(unichar_t u)
{
    if (!BeforeChar())
        return false;
    // Keeps the order of the text: bytes that came earlier must be in unit_buffer before this
    // unit.
    ConvertBytes();
    unit_buffer += char16_t(u);
    return true;
}

bool RTFReader::Break()
{
    if (!Deliver())
        return false;
    // Still owed when the paragraph had no text, so an empty paragraph gets its record here.
    if (paragraph_pending && !DeliverParagraph())
        return false;
    if (!delivered_since_paragraph && !paragraph_pending)
    {
        // an empty paragraph: its record is out already
    }
    paragraph_pending = true;
    return true;
}

// 0 means that the charset is not in the map, and CodePage then uses the document's page.
uint32_t CharsetCodePage(int32_t charset)
{
    static const int32_t kMap[][2] = {{0, 1252},   {2, 6},      {77, 1024},  {128, 932},  {129, 949},
                                      {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254},
                                      {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
                                      {222, 874},  {238, 1250}, {254, 437}};
    // Numbers above 1024 get the 0x10000 of Windows pages, the others stay as they are: charset
    // 161 gives 0x10000 + 1253, 128 gives 932 and 77 gives 1024.
    for (const auto &m : kMap)
        if (m[0] == charset)
            return m[1] >= 1024 && m[1] != 1024 ? 0x10000 + uint32_t(m[1]) : uint32_t(m[1]);
    return 0;
}

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// Handles the words that format or add text in the body. Changes to run properties set
// attributes_dirty; paragraph properties do not, since DeliverParagraph reads them directly from
// the state. A false result stops the parse.
bool RTFReader::DocumentWord(uint32_t token, int32_t n, bool has_n)
{
    GroupState &s = State();
    // A toggle word sets its bit with no number or a number other than 0, so \b and \b1 turn bold
    // on and \b0 turns it off.
    auto flag = [&](uint8_t bit) {
        if (has_n && n == 0)
            s.flags &= uint8_t(~bit);
        else
            s.flags |= bit;
        attributes_dirty = true;
    };
    // An index outside the table gives -1, the same value as an automatic colour, so bad numbers
    // fall back to no colour.
    auto color = [&](int32_t index) { return index >= 0 && size_t(index) < colors.size() ? colors[size_t(index)] : -1; };
    switch (token)
    {
    case kTokenBreak:
    case kTokenPar:
    case kTokenRow:
        // The tab after the last cell is dropped: cells "a" and "b" make the paragraph "a", tab,
        // "b".
        if (token == kTokenRow)
            cell_pending = false;
        return Break();
    case kTokenCell:
        if (cell_pending && !AddUnit(9))
            return false;
        cell_pending = true;
        return true;
    case kTokenTab:
        return AddUnit(9);
    case kTokenBullet:
        return AddUnit(0x2022);
    case kTokenLQuote:
        return AddUnit(0x2018);
    case kTokenRQuote:
        return AddUnit(0x2019);
    case kTokenLDblQuote:
        return AddUnit(0x201C);
    case kTokenRDblQuote:
        return AddUnit(0x201D);
    case kTokenPard:
        // Resets what belongs to the paragraph, and character formatting stays as it is.
        s.list_style = s.list_level = s.list_number = 0;
        s.alignment = 0;
        s.border_width = s.border_spacing = s.first = s.left = s.right = s.before = s.after = 0;
        s.paragraph_color = s.border_color = -1;
        return true;
    case kTokenBold:
        flag(kFlagBold);
        return true;
    case kTokenItalic:
        flag(kFlagItalic);
        return true;
    case kTokenStrike:
        flag(kFlagStrike);
        return true;
    case kTokenUnderline:
        flag(kFlagUnderline);
        return true;
    case kTokenNoUnderline:
        s.flags &= uint8_t(~kFlagUnderline);
        attributes_dirty = true;
        return true;
    case kTokenRaised:
        flag(kFlagRaised);
        return true;
    case kTokenLowered:
        flag(kFlagLowered);
        return true;
    case kTokenNoShift:
        s.flags &= uint8_t(~(kFlagRaised | kFlagLowered));
        attributes_dirty = true;
        return true;
    case kTokenPlain:
        s.has_font = false;
        s.font_name.clear();
        s.flags = 0;
        s.size = 0;
        attributes_dirty = true;
        return true;
    case kTokenFont:
    {
        int32_t charset = 0;
        bool found = false;
        s.font_name = FontNameOf(fonts, font_index, n, charset, found);
        s.has_font = found;
        // The font also decides how the bytes after it are read, through its charset.
        s.code_page = CharsetCodePage(charset);
        attributes_dirty = true;
        return true;
    }
    case kTokenSize:
        s.size = n > 0 ? n : 0;
        attributes_dirty = true;
        return true;
    case kTokenTextColor:
        s.text_color = color(n);
        attributes_dirty = true;
        return true;
    case kTokenBackColor:
        s.back_color = color(n);
        attributes_dirty = true;
        return true;
    case kTokenCbpat:
        s.paragraph_color = color(n);
        return true;
    case kTokenBrdrcf:
        s.border_color = color(n);
        return true;
    case kTokenBrdrw:
        // The result is in twentieths; after the division it fits the byte in which OnRTFItem
        // stores the width.
        s.border_width = Clamp(n, 0, 255 * 20);
        return true;
    case kTokenBrdsp:
        s.border_spacing = Clamp(n, 0, 255 * 20);
        return true;
    case kTokenFi:
        // These bounds are the 16-bit range times 20, so the divided value fits the int16_t fields
        // of the paragraph style.
        s.first = Clamp(n, -32768 * 20, 32767 * 20);
        return true;
    case kTokenLi:
        s.left = Clamp(n, -32768 * 20, 32767 * 20);
        return true;
    case kTokenRi:
        s.right = Clamp(n, -32768 * 20, 32767 * 20);
        return true;
    case kTokenSb:
        s.before = Clamp(n, -32768 * 20, 32767 * 20);
        return true;
    case kTokenSa:
        s.after = Clamp(n, -32768 * 20, 32767 * 20);
        return true;
    case kTokenQl:
        s.alignment = 0;
        return true;
    case kTokenQc:
        s.alignment = 1;
        return true;
    case kTokenQr:
        s.alignment = 2;
        return true;
    case kTokenLs:
        s.list_number = n > 0 ? n : 0;
        return true;
    case kTokenIlvl:
        // The bound protects the index into ListEntry::styles in DeliverParagraph.
        s.list_level = Clamp(n, 0, 8);
        return true;
    case kTokenListText:
        s.destination = kDestListText;
        // Assumes an item without a marker until a character proves otherwise; GroupEnd reads the
        // result.
        list_text_empty = true;
        return true;
    default:
        return true;
    }
}

// Reads a keyword and one quoted argument. The target is the group around the instruction, so the
// result group that follows inherits the link or metadata when it is opened.
void RTFReader::ApplyInstruction(GroupState &target)
{
    const std::u16string &t = instruction;
    size_t i = 0;
    auto space = [&](size_t k) { return k < t.size() && (t[k] == ' ' || t[k] == '\t'); };
    while (space(i))
        i++;
    size_t keyword = i;
    while (i < t.size() && !space(i))
        i++;
    std::u16string word = t.substr(keyword, i - keyword);
    while (space(i))
        i++;
    // An instruction without a quoted argument changes nothing, and neither does one whose closing
    // quote is missing.
    if (i >= t.size() || t[i] != '"')
        return;
    std::u16string argument;
    for (i++; i < t.size() && t[i] != '"'; i++)
    {
        // A backslash makes the next character literal: a\"b in the instruction becomes a"b. This
        // undoes what RTFWriter::Escaped adds.
        if (t[i] == '\\' && i + 1 < t.size())
            i++;
        argument += t[i];
    }
    if (i >= t.size())
        return;
    // Compares without regard to case by raising ASCII letters, so name must be given in capitals.
    // Characters outside ASCII become 0 and match nothing.
    auto is = [&](const char *name) {
        if (word.size() != strlen(name))
            return false;
        for (size_t k = 0; k < word.size(); k++)
            if ((word[k] < 128 ? char(word[k] >= 'a' && word[k] <= 'z' ? word[k] - 32 : word[k]) : 0) != name[k])
                return false;
        return true;
    };
    if (is("HYPERLINK"))
    {
        target.link = argument;
        target.has_link = true;
        target.flags |= kFlagLink;
    }
    else if (is("VNANCHOR"))
    {
        target.link = argument;
        target.has_link = true;
    }
    else if (is("VNMETADATA"))
        target.run_metadata = argument;
    else if (is("VNLINEMETADATA"))
        target.paragraph_metadata = argument;
    attributes_dirty = true;
}

// Pops the top state and passes on what the group collected for the one around it. It returns
// nothing; a callback that ends the parse is seen through stopped.
void RTFReader::GroupEnd()
{
    // A copy, since the state itself is gone after the pop while its destination is still needed.
    GroupState ended = State();
    const GroupState outer = states.size() > 1 ? states[states.size() - 2] : GroupState();
    // The buffered text belongs to a paragraph whose properties end with this group. Delivering it
    // before the pop makes the record use them.
    if (ended.destination == kDestText && !ended.SameParagraph(outer))
        Deliver();
    states.pop_back();
    attributes_dirty = true;
    if (states.empty())
        return;
    GroupState &s = State();
    // The inner test lets nested numbering groups pass, so the style reaches the first group
    // outside the numbering. The other destinations below test the outer group in the same way.
    if (ended.destination == kDestNumbering || ended.destination == kDestNumberingText)
    {
        if (s.destination != kDestNumbering && s.destination != kDestNumberingText)
        {
            s.list_style = numbering_style;
            s.list_level = numbering_level;
        }
    }
    else if (ended.destination == kDestListText && s.destination != kDestListText && list_text_empty)
        s.list_style = kZVListStyleSkip;
    else if (ended.destination == kDestFieldInstruction && s.destination != kDestFieldInstruction)
    {
        // Nested groups add to the same instruction, and it is applied once, when the outermost of
        // them ends.
        ApplyInstruction(s);
        instruction.clear();
    }
    else if (ended.destination == kDestFontTable && font_entry.number >= 0 && !font_bytes.empty())
    {
        // an entry whose ";" never came
    }
}

bool RTFReader::Handle(uint32_t token, int32_t n, bool has_n, uint8_t c, bool escaped)
{
    GroupState &s = State();
    // Words that switch destinations anywhere but in skipped groups.
    auto to = [&](uint8_t destination) {
        s.destination = destination;
        return true;
    };
    switch (s.destination)
    {
    case kDestSkip:
        // A group that starts with \* is set to skip first. These known words bring it back, so
        // {\*\listtable is read while a group with an unknown word stays skipped.
        if (token == kTokenPn && !has_list_table)
        {
            numbering_style = numbering_level = 0;
            return to(kDestNumbering);
        }
        if (token == kTokenListTable)
        {
            has_list_table = true;
            return to(kDestListTable);
        }
        if (token == kTokenListOverrideTable)
            return to(kDestListOverrides);
        if (token == kTokenFldinst)
        {
            instruction.clear();
            return to(kDestFieldInstruction);
        }
        return true;
    case kDestText:
        switch (token)
        {
        case kTokenChar:
            return AddByte(c);
        case kTokenSymbol:
            return AddUnit(unichar_t(n));
        case kTokenUnicode:
        {
            unichar_t u = unichar_t(int16_t(n));
            // The line and paragraph separators, U+2028 and U+2029, end the paragraph as \par
            // does.
            if (u == 8232 || u == 8233)
                return Break();
            return AddUnit(u);
        }
        case kTokenFontTable:
            return to(kDestFontTable);
        case kTokenColorTable:
            colors.clear();
            red = green = blue = -1;
            return to(kDestColorTable);
        case kTokenListTable:
            has_list_table = true;
            return to(kDestListTable);
        case kTokenListOverrideTable:
            return to(kDestListOverrides);
        case kTokenFldinst:
            instruction.clear();
            return to(kDestFieldInstruction);
        case kTokenSkipGroup:
            return to(kDestSkip);
        case kTokenDeff:
            has_default_font = true;
            default_font = n;
            return true;
        case kTokenAnsi:
            document_code_page = 0x10000 + 1252;
            return true;
        case kTokenMac:
            document_code_page = 1024;
            return true;
        case kTokenPc:
            document_code_page = 0x10000 + 437;
            return true;
        case kTokenPca:
            document_code_page = 0x10000 + 850;
            return true;
        case kTokenAnsiCodePage:
            if (n > 0 && n < 0x10000)
                document_code_page = 0x10000 + uint32_t(n);
            return true;
        default:
            return DocumentWord(token, n, has_n);
        }
    case kDestFontTable:
        // In the font table a \* group is dropped whatever word it starts with, and the entry
        // around it goes on collecting its name.
        if (s.announced)
        {
            s.announced = false;
            if (token != kTokenFontName)
                return to(kDestSkip);
            return to(kDestSkip); // the alternative name is not needed
        }
        if (token == kTokenSkipGroup)
        {
            s.announced = true;
            return true;
        }
        if (token == kTokenFont)
        {
            // Each \f starts an entry, and the characters after it build the name until a plain
            // ";". A ";" from \'3B is escaped and stays part of the name, which is how Header
            // writes it. Names stop growing at 256 bytes.
            font_entry = FontEntry{n, u"", 0};
            font_bytes.clear();
        }
        else if (token == kTokenCharset)
            font_entry.charset = n;
        else if (token == kTokenChar && c == ';' && !escaped)
        {
            uint32_t code_page = CharsetCodePage(font_entry.charset);
            // The name converts through the text's own buffers, set aside meanwhile.
            std::u16string saved;
            std::string saved_bytes = font_bytes;
            saved.swap(unit_buffer);
            saved_bytes.swap(byte_buffer);
            uint32_t saved_page = byte_code_page;
            // Set for this conversion alone and restored below, so the bytes of the document text
            // keep their own code page.
            byte_code_page = code_page != 0 ? code_page : document_code_page;
            ConvertBytes();
            font_entry.name.swap(unit_buffer);
            saved.swap(unit_buffer);
            saved_bytes.swap(byte_buffer);
            byte_code_page = saved_page;
            // A font number defined again replaces its entry in place, so the positions held in
            // font_index stay valid.
            auto known = font_index.find(font_entry.number);
            if (known != font_index.end())
                fonts[known->second] = font_entry;
            else if (fonts.size() < 0x10000)
            {
                font_index.emplace(font_entry.number, fonts.size());
                fonts.push_back(font_entry);
            }
            font_bytes.clear();
        }
        else if (token == kTokenChar && font_bytes.size() < 256)
            font_bytes += char(c);
        return true;
    case kDestColorTable:
        if (token == kTokenRed)
            red = Clamp(n, 0, 255);
        else if (token == kTokenGreen)
            green = Clamp(n, 0, 255);
        else if (token == kTokenBlue)
            blue = Clamp(n, 0, 255);
        else if (token == kTokenChar && c == ';')
        {
            // An entry without components is the automatic colour, stored as -1. Missing
            // components count as 0 when another is given. Red 255 with green 128 gives 0x0080FF,
            // red in the low byte.
            bool any = red >= 0 || green >= 0 || blue >= 0;
            if (colors.size() < 0x10000)
                colors.push_back(any ? (red < 0 ? 0 : red) | (green < 0 ? 0 : green) << 8 | (blue < 0 ? 0 : blue) << 16 : -1);
            red = green = blue = -1;
        }
        return true;
    case kDestNumbering:
        switch (token)
        {
        case kTokenPnLevel:
            // \pnlvl counts from 1, the state from 0.
            numbering_level = Clamp(n, 1, 9) - 1;
            return true;
        case kTokenPnLevelBullet:
            numbering_style = kZVListStyleDisc, numbering_level = 0;
            return true;
        case kTokenPnLevelBody:
            numbering_style = kZVListStyleDecimal, numbering_level = 0;
            return true;
        case kTokenPnDecimal:
            numbering_style = kZVListStyleDecimal;
            return true;
        case kTokenPnLowerLetter:
            numbering_style = kZVListStyleLowerLatin;
            return true;
        case kTokenPnUpperLetter:
            numbering_style = kZVListStyleUpperLatin;
            return true;
        case kTokenPnLowerRoman:
            numbering_style = kZVListStyleLowerRoman;
            return true;
        case kTokenPnUpperRoman:
            numbering_style = kZVListStyleUpperRoman;
            return true;
        case kTokenPnTextBefore:
            return to(kDestNumberingText);
        case kTokenPnTextAfter:
            return to(kDestSkip);
        default:
            return true;
        }
    case kDestNumberingText:
        if (token == kTokenChar || token == kTokenUnicode)
        {
            unichar_t u = token == kTokenUnicode ? unichar_t(int16_t(n)) : ZVNativeCharToUnicode(c);
            numbering_style = u == 0x25AA ? kZVListStyleSquare : u == 0x25E6 ? kZVListStyleCircle : kZVListStyleDisc;
        }
        return true;
    case kDestListTable:
    case kDestLevelText:
    {
        ListEntry *list = lists.empty() ? nullptr : &lists.back();
        // The first style of a level stays. A number format from \levelnfc is therefore not
        // replaced by the characters of \leveltext, while a bullet, whose format 23 is not in
        // kNfc, gets its style from them.
        auto set_style = [&](uint8_t style) {
            if (list != nullptr && level_counter >= 1 && level_counter <= 9 && list->styles[level_counter] == 0)
                list->styles[level_counter] = style;
        };
        if (token == kTokenList)
        {
            if (lists.size() < 0x10000)
                lists.push_back(ListEntry());
            // Each \listlevel raises the counter, so the first level is 1, as in
            // ListEntry::styles.
            level_counter = 0;
        }
        else if (token == kTokenListId && list != nullptr)
            list->id = n;
        else if (token == kTokenListLevel)
            level_counter = level_counter < 100 ? level_counter + 1 : level_counter;
        else if (token == kTokenLevelNfc)
        {
            static const struct { int32_t nfc; uint8_t style; } kNfc[] = {
                {0, kZVListStyleDecimal},    {22, kZVListStyleDecimal},   {1, kZVListStyleUpperRoman},
                {2, kZVListStyleLowerRoman}, {3, kZVListStyleUpperLatin}, {4, kZVListStyleLowerLatin}};
            for (const auto &m : kNfc)
                if (m.nfc == n)
                    set_style(m.style);
        }
        else if (token == kTokenLevelText)
            return to(kDestLevelText);
        else if (s.destination == kDestLevelText && (token == kTokenChar || token == kTokenUnicode))
        {
            unichar_t u = token == kTokenUnicode ? unichar_t(int16_t(n)) : ZVNativeCharToUnicode(c);
            // Passes over the length byte in front of the marker, spaces and the closing ";". The
            // first character left decides the kind of bullet.
            if (u > 32 && u != ';' && !(token == kTokenChar && c < 32))
                set_style(u == 0x25AA ? kZVListStyleSquare : u == 0x25E6 ? kZVListStyleCircle : kZVListStyleDisc);
        }
        return true;
    }
    case kDestListOverrides:
        // Starts with values that match no list, since \ls numbers used by paragraphs are above 0;
        // the words that follow fill them in.
        if (token == kTokenListOverride && overrides.size() < 0x10000)
            overrides.push_back({0, -1});
        else if (token == kTokenListId && !overrides.empty())
            overrides.back().second = n;
        else if (token == kTokenLs && !overrides.empty())
            overrides.back().first = n;
        return true;
    case kDestListText:
        // Spaces and tabs do not count as a marker, so a \listtext with tabs alone leaves the flag
        // set.
        if ((token == kTokenChar && c != ' ') || (token == kTokenUnicode && n != ' ') || token == kTokenSymbol)
            list_text_empty = false;
        return true;
    case kDestFieldInstruction:
        if (token == kTokenChar && instruction.size() < 0x10000)
            instruction += char16_t(ZVNativeCharToUnicode(c));
        else if ((token == kTokenUnicode || token == kTokenSymbol) && instruction.size() < 0x10000)
            instruction += char16_t(uint16_t(int16_t(n)));
        return true;
    default:
        return true;
    }
}

// The main loop. It handles structure itself, passes the rest to Handle and stops at the first
// false. Groups still open at the end of the input are not an error.
bool RTFReader::Run()
{
    // The state outside all groups. The check at "}" keeps it on the stack, so State() is valid
    // while tokens are handled.
    states.push_back(GroupState());
    uint32_t skip_after_unicode = 0;
    for (;;)
    {
        uint32_t token;
        int32_t n;
        bool has_n, escaped;
        uint8_t c = 0;
        if (!NextToken(token, n, has_n, c, escaped))
            return false;
        if (token == kTokenEnd)
            break;
        if (skip_after_unicode > 0)
        {
            if (token != kTokenGroupStart && token != kTokenGroupEnd)
            {
                skip_after_unicode--;
                if (token == kTokenBin)
                    bin_left = n > 0 ? n : 0;
                continue;
            }
            skip_after_unicode = 0;
        }
        if (token == kTokenGroupStart)
        {
            if (states.size() >= kMaximumGroupDepth)
            {
                error = kZVRTFErrorState;
                return false;
            }
            states.push_back(State());
            // The mark belongs to the group in which \* stood and must not pass to a group inside
            // it.
            State().announced = false;
            continue;
        }
        if (token == kTokenGroupEnd)
        {
            if (states.size() <= 1)
            {
                error = kZVRTFErrorUnmatchedGroup;
                return false;
            }
            GroupEnd();
            if (stopped)
                return false;
            continue;
        }
        if (token == kTokenBin)
        {
            // A negative count reads nothing; the count never reaches past the input.
            bin_left = n > 0 ? n : 0;
            continue;
        }
        if (token == kTokenUc)
        {
            // The value is copied into inner groups and returns to the old one when this group
            // ends.
            State().uc = Clamp(n, 0, 16);
            continue;
        }
        if (!Handle(token, n, has_n, c, escaped))
        {
            // Tells a failure to add text from a stop the callback asked for: the second leaves
            // error at kZVRTFErrorNone.
            if (error == kZVRTFErrorNone && !stopped)
                error = kZVRTFErrorStore;
            return false;
        }
        if (token == kTokenUnicode)
            skip_after_unicode = uint32_t(State().uc);
    }
    // The last text usually has no \par after it and would stay in the buffer.
    return Deliver();
}

} // namespace

// A false result with kZVRTFErrorNone means that the callback stopped the parse. r_error may be
// null.
bool ZVRTFImporterParse(const uint8_t *buffer, uint32_t length, ZVRTFCallback callback, void *context, uint32_t *r_error)
{
    // The values go to the members in the order of their declaration, so bytes, count, pos,
    // callback and context have to stay first in RTFReader.
    RTFReader reader{buffer, length, 0, callback, context};
    bool ok = reader.Run();
    if (r_error != nullptr)
        *r_error = reader.error;
    return ok;
}

namespace
{

struct ParagraphBuilder
{
    ZVObject *owner;
    ZVParagraph *list = nullptr;
    // Stays false after the first failure; ZVParagraphsFromRTFBytes then throws the list away.
    bool ok = true;
};

bool MakeString(const std::u16string &text, ZVStringRef &r_string)
{
    return ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size()), r_string);
}

// Takes red from the low byte, as the reader packs it, and builds a pixel with red on top:
// 0x0080FF gives 0xFFFF8000. The factor 257 stretches 8 bits to 16, so 255 becomes 65535.
ZVColor ColorOf(int32_t rgb)
{
    ZVColor color = {};
    color.red = uint16_t((rgb & 0xFF) * 257);
    color.green = uint16_t(((rgb >> 8) & 0xFF) * 257);
    color.blue = uint16_t(((rgb >> 16) & 0xFF) * 257);
    color.pixel = 0xFF000000u | (uint32_t(rgb & 0xFF) << 16) | (uint32_t((rgb >> 8) & 0xFF) << 8) | uint32_t((rgb >> 16) & 0xFF);
    return color;
}

// Receives a paragraph or a run, with the other pointer null. Runs go to the last paragraph in the
// list, which is the one whose record came just before them.
bool OnRTFItem(void *context, const ZVRTFParagraph *p, const ZVRTFRun *run)
{
    ParagraphBuilder &b = *static_cast<ParagraphBuilder *>(context);
    ZVParagraph *last = ZVParagraphListLast(b.list);
    if (p != nullptr)
    {
        // The previous paragraph gets no more text from here on, so its blocks can be merged now.
        ZVParagraphMergeBlocks(last);
        ZVParagraphStyle s;
        bool any = false;
        // A 0 leaves the field unset, so the paragraph keeps the inherited value and gets no
        // explicit zero.
        auto set16 = [&](int32_t value, uint8_t &has, uint8_t bit, int16_t &field) {
            if (value != 0)
                has |= bit, field = int16_t(Clamp(value, -32768, 32767)), any = true;
        };
        if (p->alignment != 0)
            s.has_1 |= 0x1, s.packed |= p->alignment & 3, any = true;
        if (p->border_width != 0)
            s.has_2 |= 0x2, s.border_width = uint8_t(Clamp(p->border_width, 0, 255)), any = true;
        if (p->padding != 0)
            s.has_2 |= 0x80, s.padding = uint8_t(Clamp(p->padding, 0, 255)), any = true;
        set16(p->first_indent, s.has_1, 0x4, s.first_indent);
        set16(p->left_indent, s.has_1, 0x8, s.left_indent);
        set16(p->right_indent, s.has_1, 0x10, s.right_indent);
        set16(p->space_above, s.has_1, 0x20, s.space_above);
        set16(p->space_below, s.has_1, 0x40, s.space_below);
        if (p->background_color != -1)
            s.has_2 |= 0x1, s.background_color = ColorOf(p->background_color).pixel & 0xFFFFFF, any = true;
        if (p->border_color != -1)
            s.has_2 |= 0x20, s.border_color = ColorOf(p->border_color).pixel & 0xFFFFFF, any = true;
        ZVStringRef metadata = nullptr;
        if (!p->metadata.empty() && MakeString(p->metadata, metadata))
            s.has_3 |= 1, s.metadata = metadata, any = true;
        if (p->list_style != 0)
        {
            // The packed field holds alignment in 2 bits, the list style in the next 4 and depth
            // minus 1 from bit 6. Style 4 at depth 2 adds 4 << 2 | 1 << 6 = 80.
            uint32_t depth = p->list_depth >= 1 ? (p->list_depth <= 16 ? p->list_depth : 16) : 1;
            s.has_1 |= 0x2, s.packed |= ((p->list_style & 0xF) << 2) | ((depth - 1) << 6), any = true;
        }
        // The call stands before b.ok so that it runs in any case. A paragraph without attributes
        // is added without a style.
        b.ok = ZVParagraphListAppendNew(b.owner, b.list, any ? &s : nullptr) && b.ok;
        ZVValueRelease(metadata);
        return b.ok;
    }
    if (run->length == 0)
        return true;
    ZVStringRef text = nullptr;
    if (!ZVStringCreateWithChars(run->text, run->length, text))
        return b.ok = false;
    ZVBlock *block = ZVParagraphAppendText(last, text);
    // Gives up the reference made above before the result is tested, so both ways out have
    // released it.
    ZVValueRelease(text);
    if (block == nullptr)
        return b.ok = false;
    // Each setter stands on the left of its &&, so a failure is remembered and the later
    // attributes are still set.
    bool ok = true;
    if (run->text_color != -1)
    {
        ZVColor c = ColorOf(run->text_color);
        ok = ZVBlockSetForeColor(block, &c) && ok;
    }
    if (run->background_color != -1)
    {
        ZVColor c = ColorOf(run->background_color);
        ok = ZVBlockSetBackColor(block, &c) && ok;
    }
    if (run->shift != 0)
        ok = ZVBlockSetShift(block, run->shift) && ok;
    ZVStringRef s = nullptr;
    if (run->has_link && !run->link.empty() && MakeString(run->link, s))
    {
        ok = ZVBlockSetLink(block, s) && ok;
        ZVValueRelease(s);
    }
    if (!run->metadata.empty() && MakeString(run->metadata, s))
    {
        ok = ZVBlockSetMetadata(block, s) && ok;
        ZVValueRelease(s);
    }
    ZVNameRef name = nullptr;
    if (!run->font_name.empty() && MakeString(run->font_name, s) && ZVNameCreateAndRelease(s, name))
    {
        ok = ZVBlockSetFontName(block, name) && ok;
        ZVValueRelease(name);
    }
    if (run->size != 0)
        ok = ZVBlockSetTextSize(block, run->size) && ok;
    if (run->style != 0)
        ok = ZVBlockSetTextStyle(block, true, run->style) && ok;
    ZVBlockShareAttrs(block);
    b.ok = ok && b.ok;
    return b.ok;
}

} // namespace

// Returns a new list with at least one paragraph, or null if building it failed. The parser's own
// result is not used: malformed input keeps the paragraphs read up to the error.
ZVParagraph *ZVParagraphsFromRTFBytes(ZVObject *owner, const uint8_t *bytes, uint32_t length)
{
    ParagraphBuilder builder{owner};
    // A first, empty paragraph keeps the list from being empty when the input has no paragraphs.
    if (!ZVParagraphListAppendNew(owner, builder.list, nullptr))
        return nullptr;
    ZVRTFImporterParse(bytes, length, OnRTFItem, &builder);
    if (!builder.ok)
    {
        ZVParagraphDeleteRing(builder.list);
        return nullptr;
    }
    // OnRTFItem merges a paragraph when the next one arrives, so the last one is left for this
    // call.
    ZVParagraphMergeBlocks(ZVParagraphListLast(builder.list));
    // The list is a ring, so a lone paragraph is its own successor and stays as the result.
    // Otherwise the input brought paragraphs, and the one added at the start is removed. The head
    // moves on before the delete, since it points to that paragraph.
    if (builder.list->next_paragraph() != builder.list)
    {
        ZVParagraph *first = builder.list;
        builder.list = first->next_paragraph();
        delete first;
    }
    return builder.list;
}

// A null string is read as empty input and gives one empty paragraph. Null is returned when the
// conversion or the building fails.
ZVParagraph *ZVParagraphsFromRTF(ZVObject *owner, ZVStringRef rtf)
{
    char_t *bytes = nullptr;
    uint32_t count = 0;
    if (rtf == nullptr)
        return ZVParagraphsFromRTFBytes(owner, nullptr, 0);
    if (!ZVStringConvertToNativeBuffer(rtf, bytes, count))
        return nullptr;
    ZVParagraph *list = ZVParagraphsFromRTFBytes(owner, bytes, count);
    // The buffer is needed until the parse is over and is released here whether or not a list came
    // out of it.
    ZVMemoryDeallocate(bytes);
    return list;
}
