// The export walk and the plain, list and formatted text built on it; plain text made into
// paragraphs.
#include "styled_fixture.h"

// Checks text export and import on small hand-built paragraph rings. The export tests compare
// exact strings, first for plain text, then for the raw event walk, then for list and formatted
// text, so a moved separator or label shows at once. The import tests go the other way and compare
// the list of paragraph texts, first on loose rings and then through a field.
class ExportTest : public TextTest
{
};

TEST_F(ExportTest, PlainTextOfRanges)
{
    ZVParagraph *ring = nullptr;
    RingGuard guard{ring};
    AddRun(AddParagraph(ring), "ab");
    AddRun(AddParagraph(ring), "cd");
    struct Case { int32_t start, end; const char *expected; };
    // The paragraph break takes one position: "ab" fills 0 and 1, the break is 2, "cd" starts at
    // 3. So 0-2 stops before the line feed and 0-3 includes it. An end past the text (99) is cut
    // to it and adds no line feed after the last paragraph.
    static const Case kCases[] = {
        {0, 5, "ab\ncd"}, {0, 2, "ab"}, {0, 3, "ab\n"}, {1, 4, "b\nc"}, {3, 5, "cd"}, {4, 4, ""}, {0, 99, "ab\ncd"},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVParagraphsExportPlainText(ring, c.start, c.end, text));
        EXPECT_EQ(TakeUtf8(text), c.expected) << c.start << "-" << c.end;
    }
}

// Writes each event as its number and a space, with the run's text in brackets, so a whole walk
// compares as one string. The context must point to a std::string.
static bool Record(void *context, ZVFieldExportEvent event, ZVFieldExportData &data)
{
    std::string &log = *static_cast<std::string *>(context);
    log += std::to_string(event);
    // Relies on the enum order: events from the native run upwards are read as carrying text.
    // Start and length are applied to the UTF-8 bytes, which fits the ASCII texts used here.
    if (event >= kZVFieldExportEventNativeRun)
        log += "(" + Utf8(data.text).substr(size_t(data.start), size_t(data.length)) + ")";
    if (event == kZVFieldExportEventLineBreak)
        log += "|";
    log += " ";
    return true;
}

// An empty range makes events only for a paragraph with attributes of its own; runs are cut
// where the character style changes.
TEST_F(ExportTest, EventsOfTheWalk)
{
    ZVParagraph *ring = nullptr;
    RingGuard guard{ring};
    ZVParagraph *first = AddParagraph(ring);
    AddRun(first, "ab");
    AddRun(first, "cd", Style(0x57));
    // Same style as the run before, so the two come out as one run, "cdef", even when styles are
    // exported.
    AddRun(first, "ef", Style(0x57));
    AddRun(AddParagraph(ring, [](ZVParagraph *p) { ZVParagraphSetTextAlign(p, true, 1); }), "gh");
    const ZVFieldExportFlags kRuns = kZVFieldExportParagraphs | kZVFieldExportRuns;
    struct Case { ZVFieldExportFlags flags; int32_t start, end; const char *expected; };
    // The second paragraph starts at 7, after six characters and a break. Range 3-5 takes "d" and
    // "e" from two added runs yet logs one; 8-8 lies inside "gh", whose alignment gives it events.
    const Case kCases[] = {
        {kRuns, 0, 9, "0 3(abcdef) 1 0 3(gh) 1 "},
        {kRuns | kZVFieldExportCharacterStyles, 0, 9, "0 3(ab) 3(cdef) 1 0 3(gh) 1 "},
        {kRuns | kZVFieldExportCharacterStyles, 3, 5, "0 3(de) 1 "},
        {kRuns, 2, 2, ""},
        {kRuns, 8, 8, "0 1 "},
    };
    for (const Case &c : kCases)
    {
        std::string log;
        ASSERT_TRUE(ZVFieldExportParagraphs(nullptr, c.flags, ring, c.start, c.end, Record, &log));
        EXPECT_EQ(log, c.expected) << c.start << "-" << c.end;
    }
}

TEST_F(ExportTest, ListTextLabelsAndNumbers)
{
    ZVParagraph *ring = nullptr;
    RingGuard guard{ring};
    AddRun(AddParagraph(ring, ListOf(kZVListStyleDecimal, 1)), "one");
    AddRun(AddParagraph(ring, ListOf(kZVListStyleDecimal, 1)), "two");
    // Level 2 shows as one leading tab, and the 3 sets the number instead of counting on from
    // "two".
    AddRun(AddParagraph(ring, ListOf(kZVListStyleDecimal, 2, 3)), "sub");
    AddRun(AddParagraph(ring, ListOf(kZVListStyleDisc, 1)), "dot");
    // The skip style writes no label, only the tab that lines the text up with the labelled items.
    AddRun(AddParagraph(ring, ListOf(kZVListStyleSkip, 1)), "more");
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVFieldExportListText(ring, 0, 100, text));
    EXPECT_EQ(TakeUtf8(text), "1.\tone\n2.\ttwo\n\t3.\tsub\n\u2022\tdot\n\tmore");
    // Starting at the second paragraph, numbering continues from the ring's first.
    ASSERT_TRUE(ZVFieldExportListText(ring, 4, 11, text));
    // Positions 4 to 11 cover "two" (4-6), its break (7) and "sub" (8-10).
    EXPECT_EQ(TakeUtf8(text), "2.\ttwo\n\t3.\tsub");
}

// Laid-out lines: a line feed at each wrapped line end (under the label in a list), and a
// vertical tab ending a line is dropped in its favour.
TEST_F(ExportTest, FormattedTextBreaksLines)
{
    FakeField field;
    // A reference, so the paragraphs added below become the field's own text.
    ZVParagraph *&ring = field.text;
    ZVParagraph *a = AddParagraph(ring);
    AddRun(a, "abc ");
    AddRun(a, "def");
    ZVParagraph *b = AddParagraph(ring);
    AddRun(b, "x\v");
    AddRun(b, "y\v");
    ZVParagraph *c = AddParagraph(ring, ListOf(kZVListStyleDisc, 1));
    AddRun(c, "wrap ");
    AddRun(c, "on");
    // Line ends are offsets within the paragraph: "abc " ends at 4 and "def" at 7.
    field.line_ends[a] = {4, 7};
    field.line_ends[b] = {2, 4};
    field.line_ends[c] = {5, 7};
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVFieldExportFormattedText(&field, 0, 0, 100, text));
    // After "y" come two line feeds, one in place of the vertical tab and one for the paragraph's
    // end.
    EXPECT_EQ(TakeUtf8(text), "abc \ndef\nx\ny\n\n\u2022\twrap \n\ton");
    ASSERT_TRUE(ZVFieldExportPlainText(&field, 0, 0, 100, text));
    // Plain text ignores the layout: no wrap breaks or list label, and the vertical tabs stay.
    EXPECT_EQ(TakeUtf8(text), "abc def\nx\vy\v\nwrap on");
}

TEST_F(ExportTest, PlainTextBecomesParagraphs)
{
    struct Case { const char *text; std::vector<std::string> paragraphs; };
    // Each line feed opens a paragraph, so a trailing one leaves an empty last paragraph and empty
    // text still gives one. A carriage return is kept as text.
    const Case kCases[] = {
        {"", {""}}, {"ab", {"ab"}}, {"a\n", {"a", ""}}, {"a\nb", {"a", "b"}}, {"a\r\nb\n\n", {"a\r", "b", "", ""}},
    };
    for (const Case &c : kCases)
    {
        ZVParagraph *ring = ZVParagraphsFromText(nullptr, c.text, uint32_t(strlen(c.text)), false);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(Texts(ring), c.paragraphs) << c.text;
        EXPECT_EQ(ring->blocks->next, ring->blocks) << "one block";
        ZVParagraphDeleteRing(ring);
    }
    const unichar_t units[] = {0x20AC, 10, 'z'};
    // The length is in bytes for 16-bit units too, hence sizeof and not the count of 3.
    ZVParagraph *ring = ZVParagraphsFromText(nullptr, units, sizeof(units), true);
    EXPECT_EQ(Texts(ring), (std::vector<std::string>{"\u20AC", "z"}));
    ZVParagraphDeleteRing(ring);
}

// Replacing a field's text marks the replacement while it runs; HTML refuses during one.
TEST_F(ExportTest, FieldTakesImportedText)
{
    FakeField field;
    ASSERT_TRUE(ZVFieldImportText(&field, 1, "a\nb", 3, false));
    EXPECT_EQ(Texts(field.text), (std::vector<std::string>{"a", "b"}));
    ZVStringRef html = Str("<p>x</p><p>y</p>");
    ASSERT_TRUE(ZVFieldImportHTML(&field, 1, reinterpret_cast<ZVValueRef>(html)));
    EXPECT_EQ(Texts(field.text), (std::vector<std::string>{"x", "y"}));
    // Set by hand to imitate a replacement in progress; it is cleared again before the later
    // imports.
    field.replacing_content = true;
    EXPECT_FALSE(ZVFieldImportHTML(&field, 1, reinterpret_cast<ZVValueRef>(html)));
    EXPECT_EQ(ResultText(), "can't set HTMLtext while images are loading");
    field.replacing_content = false;
    ZVValueRelease(html);
    // An empty array still leaves one empty paragraph, as empty plain text does.
    ASSERT_TRUE(ZVFieldImportStyledArray(&field, 1, ZVEmptyArray));
    EXPECT_EQ(Texts(field.text), (std::vector<std::string>{""}));
    ZVStringRef rtf = Str("{\\rtf1 one\\par two}");
    ASSERT_TRUE(ZVFieldImportRTF(&field, 1, rtf));
    ZVValueRelease(rtf);
    EXPECT_EQ(Texts(field.text), (std::vector<std::string>{"one", "two"}));
}
