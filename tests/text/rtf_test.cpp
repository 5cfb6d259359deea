// RTF: the writer's control words, the reader on the writer's output and on a document an
// office suite wrote, parameters out of range and deep nesting, and the office suite reading
// what the writer wrote.
#include "styled_fixture.h"
#include "text/rtf.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Builds small paragraph rings, turns them into RTF bytes and back, and compares the results as
// text, style bits and list attributes. ExportRTF and ImportRTF are the two directions, and the
// tests chain them: a ring goes to a string, the string to a second ring, and the second ring is
// checked against the first. Parse failures go straight to ZVRTFImporterParse, because ImportRTF
// reports no error code. Rings are freed by the test that made or imported them, by hand, through
// RingGuard or through the field that holds them. The last test also runs soffice on a file in a
// temporary folder.
class RTFTest : public TextTest
{
};

// The default end, 0x7FFFFFF, lies far past the text of these tests, so leaving the range out
// exports the whole ring. The bytes are copied out by length before the engine string is released;
// the returned string owns its copy.
static std::string ExportRTF(ZVParagraph *ring, int32_t start = 0, int32_t end = 0x7FFFFFF, ZVFieldText *field = nullptr)
{
    ZVStringRef text = nullptr;
    EXPECT_TRUE(ZVFieldExportRTF(field, ring, start, end, text));
    std::string out(reinterpret_cast<const char *>(ZVStringGetNativeCharPointer(text)), ZVStringGetLength(text));
    ZVValueRelease(text);
    return out;
}

// The caller owns the ring and must delete it. The size is passed on its own, so the input needs
// no terminator. EXPECT_NE records a null ring but does not stop the test.
static ZVParagraph *ImportRTF(const std::string &rtf)
{
    ZVParagraph *ring = ZVParagraphsFromRTFBytes(nullptr, reinterpret_cast<const uint8_t *>(rtf.data()), uint32_t(rtf.size()));
    EXPECT_NE(ring, nullptr);
    return ring;
}

// The document body: what follows the last table line.
static std::string Body(const std::string &rtf)
{
    // The trailing space matters: it finds the bare word the writer puts before a paragraph's
    // content. Without a match the whole document comes back, so a failed comparison prints all of
    // it.
    size_t at = rtf.find("\\pard ");
    return at == std::string::npos ? rtf : rtf.substr(at);
}

TEST_F(RTFTest, WritesControlWords)
{
    struct Case { const char *name; std::function<void(ZVParagraph *&)> build; const char *expected; };
    const Case kCases[] = {
        {"shift",
         [](ZVParagraph *&r) {
             // A negative shift raises the text and a positive one lowers it. The third run has no
             // shift, so the writer must end the lowered state with \nosupersub. Font, size and
             // colour stay the same and are written just once, before "a".
             ZVParagraph *p = AddParagraph(r);
             AddRun(p, "a", Shift(-2));
             AddRun(p, "b", Shift(3));
             AddRun(p, "c");
         },
         "\\pard \\super \\f0 \\fs0 \\cf1 a\\sub b\\nosupersub c\n}"},
        {"links",
         [](ZVParagraph *&r) {
             // The link style decides the field type: with it the run is a HYPERLINK, without it a
             // VNANCHOR. Each result sits in its own group, and closing a group drops its
             // formatting, which is why \f0 \fs0 \cf1 appears in both.
             ZVParagraph *p = AddParagraph(r);
             AddRun(p, "go", Link("http://x/", true));
             AddRun(p, "at", Link("mark", false));
         },
         "\\pard {\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt \\f0 \\fs0 \\cf1 go}}"
         "{\\field{\\*\\fldinst VNANCHOR \"mark\"}{\\fldrslt \\f0 \\fs0 \\cf1 at}}\n}"},
        {"escapes", [](ZVParagraph *&r) { AddRun(AddParagraph(r), "{\\}\t\v\u20AC\u4E2D"); },
         "\\pard \\f0 \\fs0 \\cf1 \\'7B\\'5C\\'7D\\'09\\line \\'80\\u20013?\n}"},
        {"align",
         [](ZVParagraph *&r) {
             // \pard resets paragraph properties but not character ones, so the second paragraph
             // gets \qc without a repeat of the font, size and colour words.
             AddRun(AddParagraph(r, [](ZVParagraph *p) { ZVParagraphSetTextAlign(p, true, 3); }), "j");
             AddRun(AddParagraph(r, [](ZVParagraph *p) { ZVParagraphSetTextAlign(p, true, 1); }), "c");
         },
         "\\pard \\f0 \\fs0 \\cf1 j\n\\par \\pard \\qc c\n}"},
        {"combining", [](ZVParagraph *&r) { AddRun(AddParagraph(r), "e\u0301x\u0301"); },
         "\\pard \\f0 \\fs0 \\cf1 \\'E9\\u120?\\u769?\n}"},
    };
    for (const Case &c : kCases)
    {
        ZVParagraph *ring = nullptr;
        c.build(ring);
        EXPECT_EQ(Body(ExportRTF(ring)), c.expected) << c.name;
        ZVParagraphDeleteRing(ring);
    }
}

TEST_F(RTFTest, EmptyRangeStillWritesADocument)
{
    ZVParagraph *ring = nullptr;
    // The guard holds a reference to the variable, not a copy of the pointer. It can therefore be
    // set up while ring is still null, and it deletes whatever ring holds when the test leaves,
    // early returns included.
    RingGuard guard{ring};
    AddRun(AddParagraph(ring, [](ZVParagraph *p) { ZVParagraphSetTextAlign(p, true, 2); }), "abc");
    // No character lies in the range 1 to 1, yet the paragraph's own alignment still brings out
    // \qr, along with the colour table. The unaligned paragraph below leaves just the header and
    // the closing brace.
    EXPECT_EQ(ExportRTF(ring, 1, 1), "{\\rtf1\\ansi {\\colortbl;\\red0\\green0\\blue0;}\n\\pard \\qr \n}");
    ZVParagraph *plain = nullptr;
    RingGuard plain_guard{plain};
    AddRun(AddParagraph(plain), "abc");
    EXPECT_EQ(ExportRTF(plain, 1, 1), "{\\rtf1\\ansi \n}");
}

// Font names, links and metadata cannot end their group, start a control word or end the field
// argument: each comes back as it was.
TEST_F(RTFTest, NamesAndLinksAreEscaped)
{
    ZVParagraph *ring = nullptr;
    RingGuard guard{ring};
    ZVParagraph *p = AddParagraph(ring);
    // In a font table ";" ends the name, "}" closes the entry and "\b" would switch bold on, so
    // this name tries all three. The link below adds a quote, which would end the argument of the
    // field instruction.
    AddRun(p, "f", Font("A;}{\\b Evil"));
    AddRun(p, "l", Link("x\"}{\\fldrslt \\\\evil", true));
    AddRun(p, "m", [](ZVBlock *b) {
        ZVStringRef s = Str("say \"hi\" {\\par}");
        ZVBlockSetMetadata(b, s);
        ZVValueRelease(s);
    });
    std::string rtf = ExportRTF(ring);
    ZVParagraph *back = ImportRTF(rtf);
    RingGuard back_guard{back};
    ASSERT_EQ(Texts(back), (std::vector<std::string>{"flm"})) << rtf;
    ZVNameRef font = nullptr;
    // Each run is one character long, so offsets 0, 1 and 2 pick the font, link and metadata runs
    // in turn.
    ASSERT_TRUE(ZVBlockGetFontName(BlockAt(back, 0), font));
    EXPECT_EQ(Utf8(ZVNameGetString(font)), "A;}{\\b Evil");
    ZVTextStyle style = 0;
    ZVBlockGetTextStyle(BlockAt(back, 0), style);
    EXPECT_EQ(style, 0x55) << "no bold came through the name";
    EXPECT_EQ(Utf8(ZVBlockGetLink(BlockAt(back, 1))), "x\"}{\\fldrslt \\\\evil");
    EXPECT_EQ(Utf8(ZVBlockGetMetadata(BlockAt(back, 2))), "say \"hi\" {\\par}");
}

TEST_F(RTFTest, ReadsTextAndStyles)
{
    struct Case { const char *rtf; std::vector<std::string> paragraphs; };
    const Case kCases[] = {
        {"{\\rtf1 text\\par}", {"text"}},
        {"{\\rtf1 one\\par two}", {"one", "two"}},
        {"{\\rtf1 a\\line b}", {"a", "b"}},
        {"{\\rtf1 \\u8226?x\\uc2\\u8364 aby}", {"\u2022x\u20ACy"}},
        {"{\\rtf1 \\'e9\\'80\\tab\\bullet\\ldblquote}", {"\u00E9\u20AC\t\u2022\u201C"}},
        {"{\\rtf1 a\\cell b\\cell\\row c}", {"a\tb", "c"}},
        {"{\\rtf1 {\\*\\unknown skipped}{\\info x}kept\\par\\par}", {"kept", ""}},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c0}", {"\u0410"}},
        {"{\\rtf1 {\\fonttbl{\\f1\\fcharset204 R;}}\\f1 \\'c0}", {"\u0410"}},
        {"{\\rtf1 \\bin3 {}\\x}", {"{}\\x"}},
    };
    for (const Case &c : kCases)
    {
        ZVParagraph *ring = ImportRTF(c.rtf);
        EXPECT_EQ(Texts(ring), c.paragraphs) << c.rtf;
        ZVParagraphDeleteRing(ring);
    }
    ZVParagraph *ring = ImportRTF("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\li720\\fs24 \\b bold\\b0 plain\\i\\b "
                                  "both\\plain\\cf1 red{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt L}}"
                                  "{\\field{\\*\\fldinst VNANCHOR \"n\"}{\\fldrslt N}}\\super s}");
    RingGuard guard{ring};
    // The offsets used below follow from this text: "bold" starts at 0, "plain" at 4, "both" at 9,
    // "red" at 13, and L, N and s stand at 16, 17 and 18.
    ASSERT_EQ(Texts(ring), (std::vector<std::string>{"boldplainbothredLNs"}));
    auto style = [&](int32_t at) {
        ZVTextStyle s = 0;
        ZVBlockGetTextStyle(BlockAt(ring, at), s);
        return s;
    };
    EXPECT_EQ(style(0), 0x57);
    EXPECT_EQ(style(4), 0x55);
    EXPECT_EQ(style(9), 0x157);
    uint16_t size = 0;
    ASSERT_TRUE(ZVBlockGetTextSize(BlockAt(ring, 0), size));
    // \fs counts half points: 24 is 12 points, which is read as 16, a factor of 4/3. \li counts
    // twentieths of a point: 720 is 36 points, and the indent below stays 36 without that factor.
    EXPECT_EQ(size, 16);
    ZVParagraphStyle ps;
    ZVParagraphExportStyle(ring, ps);
    EXPECT_EQ(ps.left_indent, 36);
    ZVCharacterStyle cs;
    ZVBlockExportStyle(BlockAt(ring, 13), cs);
    // The colour table opens with an empty entry at index 0, so \cf1 is the first colour spelled
    // out, pure red.
    EXPECT_EQ(cs.fore_color, 0xFF0000u);
    EXPECT_EQ(Utf8(ZVBlockGetLink(BlockAt(ring, 16))), "u");
    // HYPERLINK sets the link bit 0x4000 on top of the plain style 0x55. VNANCHOR, checked at
    // offset 17, gives the run a link target but leaves its style plain.
    EXPECT_EQ(style(16), 0x4055);
    EXPECT_EQ(Utf8(ZVBlockGetLink(BlockAt(ring, 17))), "n");
    EXPECT_EQ(style(17), 0x55);
    int16_t shift = 0;
    ASSERT_TRUE(ZVBlockGetShift(BlockAt(ring, 18), shift));
    // \super came without a number, so this is the reader's default shift; negative means raised.
    EXPECT_EQ(shift, -4);
}

// Lists through the list table and override table, an empty list text making a "skip"
// paragraph, and old-style numbering without a table.
TEST_F(RTFTest, ReadsLists)
{
    // \ls1 leads to the override, its \listid7 to the list, and \ilvl, counted from zero, to the
    // level. Number format 4 gives lower latin. Format 23 is a bullet whose shape comes from the
    // level text: 9702 is U+25E6, the circle.
    ZVParagraph *ring = ImportRTF("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc4}{\\listlevel\\levelnfc23"
                                  "{\\leveltext\\'01\\u9702 ?;}}\\listid7}}{\\*\\listoverridetable{\\listoverride"
                                  "\\listid7\\ls1}}\\pard\\ls1{\\listtext a.\\tab}a\\par\\pard\\ls1{\\listtext\\tab}b"
                                  "\\par\\pard\\ls1\\ilvl1{\\listtext o\\tab}c\\par\\pard d}");
    ASSERT_EQ(Texts(ring), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(ZVParagraphGetListStyle(ring), uint32_t(kZVListStyleLowerLatin));
    // The list text of "b" holds a tab and no label, which marks a paragraph that belongs to the
    // list but shows no number.
    EXPECT_EQ(ZVParagraphGetListStyle(Nth(ring, 1)), uint32_t(kZVListStyleSkip));
    EXPECT_EQ(ZVParagraphGetListStyle(Nth(ring, 2)), uint32_t(kZVListStyleCircle));
    EXPECT_EQ(ZVParagraphGetListDepth(Nth(ring, 2)), 1u);
    EXPECT_EQ(ZVParagraphGetListStyle(Nth(ring, 3)), uint32_t(kZVListStyleNone));
    ZVParagraphDeleteRing(ring);
    // Here the bullet character stands in the paragraph's own \pn group: 9642 is U+25AA, the
    // square. The \pntext group is a ready-made label, so its "x" must stay out of the text.
    ring = ImportRTF("{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb \\u9642 ?}}{\\pntext x}item\\par}");
    EXPECT_EQ(Texts(ring), (std::vector<std::string>{"item"}));
    EXPECT_EQ(ZVParagraphGetListStyle(ring), uint32_t(kZVListStyleSquare));
    ZVParagraphDeleteRing(ring);
}

// A number given by several overrides takes its first, and an id held by several lists its first
// list, however many come after (each paragraph finds its list once, not through every pair).
TEST_F(RTFTest, ListsAndOverridesTakeTheirFirstEntry)
{
    // Lists 7 (upper roman) and 8 (lower latin), and a second list 7 (decimal).
    const std::string table = "{\\*\\listtable{\\list{\\listlevel\\levelnfc1}\\listid7}"
                              "{\\list{\\listlevel\\levelnfc4}\\listid8}{\\list{\\listlevel\\levelnfc0}\\listid7}}";
    struct Case { const char *name; const char *overrides; uint32_t style; };
    // In FirstOfTwoOverrides \ls1 keeps list 8, lower latin, although a later override gives it
    // list 7. In FirstListOfItsId \ls1 means id 7, and the first list with that id is upper roman;
    // a result of decimal would mean the later one had won.
    const Case kCases[] = {
        {"OneOverride", "{\\listoverride\\listid8\\ls1}", kZVListStyleLowerLatin},
        {"FirstOfTwoOverrides", "{\\listoverride\\listid8\\ls1}{\\listoverride\\listid7\\ls1}", kZVListStyleLowerLatin},
        {"FirstListOfItsId", "{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls1}", kZVListStyleUpperRoman},
        {"OtherNumbersPassedOver", "{\\listoverride\\listid8\\ls2}{\\listoverride\\listid7\\ls1}", kZVListStyleUpperRoman},
    };
    for (const Case &test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::string rtf = "{\\rtf1" + table + "{\\*\\listoverridetable" + test.overrides +
                          "}\\pard\\ls1{\\listtext x.\\tab}a\\par\\pard b}";
        ZVParagraph *ring = ImportRTF(rtf.c_str());
        ASSERT_EQ(Texts(ring), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(ZVParagraphGetListStyle(ring), test.style);
        EXPECT_EQ(ZVParagraphGetListStyle(Nth(ring, 1)), uint32_t(kZVListStyleNone));
        ZVParagraphDeleteRing(ring);
    }
}

// Parameters below the range of what they index, negative data counts and deep nesting end in
// nothing taken or a failed parse, never in a read outside the tables or the input.
TEST_F(RTFTest, ParametersAndNestingAreBounded)
{
    struct Case { const char *rtf; std::vector<std::string> paragraphs; };
    const Case kCases[] = {
        {"{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf-5 a\\cb-1 b\\cf99999999999 c}", {"abc"}},
        {"{\\rtf1{\\fonttbl{\\f0 F;}}\\f-1 a\\f-2147483648 b}", {"ab"}},
        {"{\\rtf1 \\bin-5 a\\bin999999 b}", {"ab}"}},
        {"{\\rtf1 \\uc-3\\u-3 x\\u99999 y}", {"\uFFFDx\u869Fy"}},
        {"{\\rtf1 \\ls-4\\ilvl-9\\fs-20 a}", {"a"}},
    };
    for (const Case &c : kCases)
    {
        ZVParagraph *ring = ImportRTF(c.rtf);
        EXPECT_EQ(Texts(ring), c.paragraphs) << c.rtf;
        ZVColor *color = nullptr;
        // An index outside its table must leave the attribute unset, not set to some default, so
        // both getters report that nothing is there.
        EXPECT_FALSE(ZVBlockGetForeColor(BlockAt(ring, 0), color)) << c.rtf;
        ZVNameRef font = nullptr;
        EXPECT_FALSE(ZVBlockGetFontName(BlockAt(ring, 0), font)) << c.rtf;
        ZVParagraphDeleteRing(ring);
    }
    // The groups are opened and never closed. The parser has to give up with a state error at some
    // depth instead of using more stack or memory for each brace.
    std::string deep = "{\\rtf1 a";
    for (int i = 0; i < 100000; i++)
        deep += "{";
    uint32_t error = 0;
    auto ignore = [](void *, const ZVRTFParagraph *, const ZVRTFRun *) { return true; };
    EXPECT_FALSE(ZVRTFImporterParse(reinterpret_cast<const uint8_t *>(deep.data()), uint32_t(deep.size()), ignore,
                                    nullptr, &error));
    EXPECT_EQ(error, uint32_t(kZVRTFErrorState));
    struct Error { const char *rtf; uint32_t error; };
    // The long word has 32 letters and the long parameter 20 digits; the 11 digits of
    // \cf99999999999 above still parse. The two inputs that break off inside an escape must fail
    // without a look past the given size.
    const Error kErrors[] = {
        {"{\\rtf1 a}}", kZVRTFErrorUnmatchedGroup}, {"{\\rtf1 \\'4", kZVRTFErrorHex}, {"{\\rtf1 \\", kZVRTFErrorEndAfterBackslash},
        {"{\\rtf1 \\abcdefghijabcdefghijabcdefghijab}", kZVRTFErrorWordTooLong},
        {"{\\rtf1 \\li12345678901234567890}", kZVRTFErrorParameterTooLong},
    };
    for (const Error &e : kErrors)
    {
        EXPECT_FALSE(ZVRTFImporterParse(reinterpret_cast<const uint8_t *>(e.rtf), uint32_t(strlen(e.rtf)), ignore,
                                        nullptr, &error));
        EXPECT_EQ(error, e.error) << e.rtf;
    }
}

// Mixes what is hard to carry over: several attributes on one run, braces and a backslash in the
// text, lists of two depths, characters inside and outside the Windows code page, and an unstyled
// run after a coloured one. The caller owns the ring.
static ZVParagraph *RichDocument()
{
    ZVParagraph *ring = nullptr;
    ZVParagraph *p = AddParagraph(ring, [](ZVParagraph *p) { ZVParagraphSetTextAlign(p, true, 1); });
    AddRun(p, "Bold ", [](ZVBlock *b) {
        Style(0x57)(b);
        Font("Liberation Sans")(b);
        ZVBlockSetTextSize(b, 16);
    });
    AddRun(p, "italic ", Style(0x155));
    AddRun(p, "red", Fore(200, 0, 0));
    AddRun(p, " {braces} \\ ", Shift(-4));
    // ListOf counts depth from 1 and stores it less one, so the nested bullet made with 2 reads
    // back as 1 in RoundTrip.
    AddRun(AddParagraph(ring, ListOf(kZVListStyleDecimal, 1)), "first item");
    AddRun(AddParagraph(ring, ListOf(kZVListStyleDecimal, 1)), "second item");
    AddRun(AddParagraph(ring, ListOf(kZVListStyleDisc, 2)), "nested bullet");
    ZVParagraph *q = AddParagraph(ring);
    AddRun(q, "Link", Link("http://example.org/", true));
    AddRun(q, " caf\u00E9 \u20AC \u4E2D\u6587 ", [](ZVBlock *b) {
        ZVColor c = Rgb(255, 255, 0);
        ZVBlockSetBackColor(b, &c);
    });
    AddRun(q, "end");
    return ring;
}

// The writer's output read back gives the same text and attributes, and writing it again the
// same RTF.
TEST_F(RTFTest, RoundTrip)
{
    ZVParagraph *ring = RichDocument();
    RingGuard guard{ring};
    std::string rtf = ExportRTF(ring);
    ZVParagraph *back = ImportRTF(rtf);
    RingGuard back_guard{back};
    EXPECT_EQ(Texts(back), Texts(ring));
    // Comparing the second export catches lost attributes that the texts alone would not show.
    EXPECT_EQ(ExportRTF(back), rtf);
    EXPECT_EQ(ZVParagraphGetListStyle(Nth(back, 1)), uint32_t(kZVListStyleDecimal));
    EXPECT_EQ(ZVParagraphGetListStyle(Nth(back, 3)), uint32_t(kZVListStyleDisc));
    EXPECT_EQ(ZVParagraphGetListDepth(Nth(back, 3)), 1u);
}

// Binary mode keeps line endings and high bytes as they are. A file that cannot be opened gives an
// empty string.
static std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An office suite opens what the writer wrote with the same text (list labels included), and
// the writer reads a document that suite wrote from a small HTML file (office_sample.html).
TEST_F(RTFTest, OfficeSuiteReadsAndWritesIt)
{
    // The field supplies the font, size and colour for runs that set none. It also owns the ring
    // and the font name and frees both, so no RingGuard is needed for them.
    FakeField field;
    ZVNameCreateAndRelease(Str("Liberation Serif"), field.font);
    field.text = RichDocument();
    TempFolder folder;
    const std::string &dir = folder.path;
    ASSERT_FALSE(dir.empty());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before soffice opens it.
    std::ofstream(dir + "/engine.rtf", std::ios::binary) << ExportRTF(field.text, 0, 0x7FFFFFF, &field);
    // HOME points into the temporary folder, which keeps the suite's profile away from the user's
    // own and from other test runs.
    std::string command = "cd " + dir + " && HOME=" + dir + " soffice --headless --norestore --convert-to "
                          "'txt:Text (encoded):UTF8' --outdir " + dir + " engine.rtf >/dev/null 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << "soffice must be installed (scripts/install-deps)";
    // The suite writes list labels of its own making: each line is compared without its label.
    std::istringstream lines(ReadFile(dir + "/engine.txt"));
    std::string text, line;
    while (std::getline(lines, line))
    {
        if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t at = line.find_first_not_of(" \t");
        // For a blank line the search finds nothing, and the line's length stands in, a position
        // compare still accepts.
        at = at == std::string::npos ? line.size() : at;
        // Erasing from the start of the line takes the indentation with the label: two spaces, "1.
        // " and "first item" leave "first item".
        for (const char *label : {"1. ", "2. ", "\u2022 ", "\u25E6 ", "\u25AA "})
            if (line.compare(at, strlen(label), label) == 0)
                line.erase(0, at + strlen(label));
        text += (text.empty() ? "" : "\n") + line;
    }
    // Newlines at the end come from the text export and not from the ring, so they are dropped
    // before the comparison.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    ZVStringRef plain = nullptr;
    ASSERT_TRUE(ZVParagraphsExportPlainText(field.text, 0, 0x7FFFFFF, plain));
    EXPECT_EQ(text, TakeUtf8(plain));

    ZVParagraph *sample = ImportRTF(ReadFile(std::string(ZV_TEST_SOURCE_DIR) + "/tests/text/fixtures/office_sample.rtf"));
    RingGuard sample_guard{sample};
    ASSERT_EQ(Texts(sample), (std::vector<std::string>{"Plain bold and italic text.", "Red then blue.", "Third paragraph"}));
    auto style = [](ZVParagraph *p, int32_t at) {
        ZVTextStyle s = 0;
        ZVBlockGetTextStyle(BlockAt(p, at), s);
        return s;
    };
    // -1 means that no colour is set, which keeps it apart from black, whose value is 0.
    auto color = [](ZVParagraph *p, int32_t at) {
        ZVCharacterStyle cs;
        ZVBlockExportStyle(BlockAt(p, at), cs);
        return (cs.has_1 & ZVCharacterStyle::kForeColor) != 0 ? int64_t(cs.fore_color) : -1;
    };
    // Offset 0 is in "Plain", 6 starts "bold" and 15 starts "italic". In the second paragraph 0 is
    // in "Red" and 10 falls inside "blue".
    EXPECT_EQ(style(sample, 0), 0x55);
    EXPECT_EQ(style(sample, 6), 0x57);
    EXPECT_EQ(style(sample, 15), 0x155);
    ZVParagraph *second = Nth(sample, 1);
    EXPECT_EQ(color(second, 0), 0xFF0000);
    EXPECT_EQ(color(second, 10), 0x0000FF);
    ZVNameRef font = nullptr;
    ASSERT_TRUE(ZVBlockGetFontName(BlockAt(sample, 0), font));
    EXPECT_EQ(Utf8(ZVNameGetString(font)), "Liberation Serif");
}
