// The HTML dialect: the writer's output (judged for well-formedness by Python's html.parser),
// the reader on the dialect and on common HTML, and round trips.
#include "styled_fixture.h"
#include "text/html.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Exercises the HTML writer and reader on rings of paragraphs, whose blocks carry the character
// styles. The writer tests build a ring by hand and compare the exact text that comes out, or let
// Python's parser judge it. The reader tests import a piece of HTML and look at the paragraphs,
// the blocks by character position, and the attributes. The round trip joins both directions. A
// ring belongs to the test that built or imported it and is deleted there, unless a guard or a
// field holds it.
class HTMLTest : public TextTest
{
};

// The end offset is far beyond any text used here, so the whole ring is written. With effective
// set, a field must be given, as its own font then fills in for runs that name none.
static std::string ExportHTML(ZVParagraph *ring, bool effective = false, ZVFieldText *field = nullptr)
{
    ZVDataRef data = nullptr;
    EXPECT_TRUE(ZVFieldExportHTML(field, ring, 0, 0x7FFFFFF, effective, data));
    return Bytes8(data);
}

// Passes the HTML as bytes, not as a string, so the reader has to settle the encoding itself. The
// ring is never null, even for empty input, and the caller deletes it.
static ZVParagraph *ImportHTML(const std::string &html)
{
    ZVDataRef data = nullptr;
    EXPECT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(html.data()), uint32_t(html.size()), data));
    ZVParagraph *ring = ZVHTMLImport(nullptr, reinterpret_cast<ZVValueRef>(data));
    ZVValueRelease(data);
    EXPECT_NE(ring, nullptr);
    return ring;
}

TEST_F(HTMLTest, WritesParagraphsListsAndTags)
{
    struct Case { const char *name; std::function<void(ZVParagraph *&)> build; const char *expected; };
    // In text a double quote stays as it is, while inside an attribute value it becomes &quot;. A
    // character with a known entity name is written by that name and others by decimal number;
    // U+1F600 is one reference, &#128512;, not two for its surrogates.
    const Case kCases[] = {
        {"plain", [](ZVParagraph *&r) { AddRun(AddParagraph(r), "a&b<c>\"d\""); }, "<p>a&amp;b&lt;c&gt;\"d\"</p>"},
        {"two", [](ZVParagraph *&r) { AddRun(AddParagraph(r), "a"); AddRun(AddParagraph(r), "b"); },
         "<p>a</p>\n<p>b</p>"},
        {"list",
         [](ZVParagraph *&r) {
             AddRun(AddParagraph(r, ListOf(kZVListStyleDisc, 1)), "a");
             AddRun(AddParagraph(r, ListOf(kZVListStyleDisc, 1)), "b");
         },
         "<ul type=\"disc\">\n<li>\n<p>a</p>\n</li>\n<li>\n<p>b</p>\n</li>\n</ul>"},
        {"bold runs",
         [](ZVParagraph *&r) {
             // Neighbouring runs share what they have in common: the bold tag stays open across
             // "b" and "bi" with italic opened inside it, and both close before underline starts.
             ZVParagraph *p = AddParagraph(r);
             AddRun(p, "b", Style(0x57));
             AddRun(p, "bi", Style(0x157));
             AddRun(p, "u", Style(0x1055));
             AddRun(p, "ui", Style(0x1155));
         },
         "<p><b>b<i>bi</i></b><u>u<i>ui</i></u></p>"},
        {"links",
         [](ZVParagraph *&r) {
             ZVParagraph *p = AddParagraph(r);
             // The flag given to Link chooses the attribute: true writes href, false writes name.
             AddRun(p, "go", Link("http://a/?x=1&y=\"2\"", true));
             AddRun(p, "here", Link("mark", false));
         },
         "<p><a href=\"http://a/?x=1&amp;y=&quot;2&quot;\">go</a><a name=\"mark\">here</a></p>"},
        {"references", [](ZVParagraph *&r) { AddRun(AddParagraph(r), "\u20AC\u00E9\u4E2D\U0001F600\x01"); },
         "<p>&euro;&eacute;&#20013;&#128512;&#1;</p>"},
        {"shift and font",
         [](ZVParagraph *&r) {
             ZVParagraph *p = AddParagraph(r);
             // A negative shift raises the text and gives sup with the signed value; a positive
             // one gives sub.
             AddRun(p, "up", Shift(-3));
             AddRun(p, "red", Fore(255, 0, 0));
         },
         "<p><sup shift=\"-3\">up</sup><font color=\"#FF0000\">red</font></p>"},
        {"paragraph attributes",
         [](ZVParagraph *&r) {
             AddRun(AddParagraph(r, [](ZVParagraph *p) {
                        ZVParagraphSetTextAlign(p, true, 2);
                        int16_t left = 12;
                        ZVParagraphSetInt16(p, kZVParagraphAttrLeftIndent, &left);
                        // Hidden needs two steps: the presence mark says the attribute is set at
                        // all, the switch bit holds its value.
                        ZVParagraphAttrsSetPresence(p, kZVParagraphAttrHidden, true);
                        p->attrs->switches |= kZVParagraphSwitchHidden;
                    }),
                    "x");
         },
         "<p align=\"right\" leftindent=\"12\" hidden>x</p>"},
    };
    for (const Case &c : kCases)
    {
        ZVParagraph *ring = nullptr;
        c.build(ring);
        EXPECT_EQ(ExportHTML(ring), c.expected) << c.name;
        ZVParagraphDeleteRing(ring);
    }
}

// Eleven tags open at once, closed innermost first.
TEST_F(HTMLTest, ElevenTagsNest)
{
    ZVParagraph *ring = nullptr;
    RingGuard guard{ring};
    ZVParagraph *p = AddParagraph(ring);
    AddRun(p, "x", [](ZVBlock *b) {
        // The bits add weight 7, width 3, italic, box, underline, strikeout and link to one block.
        // Together with shift, color and metadata this opens ten tags inside the paragraph's own,
        // which is the eleventh.
        ZVBlockSetTextStyle(b, true, 0x37 | 0x100 | 0x400 | 0x1000 | 0x2000 | 0x4000);
        ZVBlockSetShift(b, 2);
        ZVColor c = Rgb(1, 2, 3);
        ZVBlockSetForeColor(b, &c);
        ZVStringRef s = Str("m");
        ZVBlockSetMetadata(b, s);
        ZVBlockSetLink(b, s);
        // Released before the export, so the writer works from what the block itself has kept of
        // the link and the metadata.
        ZVValueRelease(s);
    });
    EXPECT_EQ(ExportHTML(ring), "<p><a href=\"m\"><span metadata=\"m\"><i><b><strike><u><sub shift=\"2\"><condensed>"
                                "<box><font color=\"#010203\">x</font></box></condensed></sub></u></strike></b></i>"
                                "</span></a></p>");
}

// Python's parser reads the writer's output back: tags nest, and names, links and metadata
// holding quotes, angle brackets and ampersands come back as attribute values, not markup.
TEST_F(HTMLTest, PythonParsesTheOutput)
{
    FakeField field;
    ZVNameCreateAndRelease(Str("Sans"), field.font);
    // A reference to the field's own text, so the paragraphs added below land in the field that is
    // exported.
    ZVParagraph *&ring = field.text;
    ZVParagraph *p = AddParagraph(ring, ListOf(kZVListStyleDecimal, 2, 4));
    // The name would end its attribute early if the quote were written bare. It also holds a
    // literal "&amp;", which comes back unchanged only if its ampersand is escaped once more.
    AddRun(p, "evil", Font("F\" onclick=\"x()\" <script>&amp;"));
    AddRun(p, "link", Link("a\"><script>alert(1)</script>", true));
    AddRun(p, "meta", [](ZVBlock *b) {
        ZVStringRef s = Str("<b>\"&'");
        ZVBlockSetMetadata(b, s);
        ZVValueRelease(s);
    });
    ZVParagraph *q = AddParagraph(ring, [](ZVParagraph *p) {
        ZVStringRef s = Str("\" hidden x=\"");
        ZVParagraphSetMetadata(p, s);
        ZVValueRelease(s);
    });
    AddRun(q, "img", [](ZVBlock *b) {
        ZVStringRef s = Str("pic\".png");
        ZVBlockSetImageSource(b, s);
        ZVValueRelease(s);
    });
    std::string out = ExportHTML(ring, true, &field);
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::string path = folder.path + "/export.html";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Python opens it.
    std::ofstream(path, std::ios::binary) << out;
    // The judge keeps a stack of open tags and reports an end tag that does not match the top, or
    // tags left open. img is kept off the stack because it has no end tag. The file is decoded as
    // cp1252, the encoding the bytes are read in by default.
    const char *script = R"PY(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.out = [], []
    def handle_starttag(self, tag, attrs):
        if tag != 'img':
            self.stack.append(tag)
        for k, v in attrs:
            if k in ('face', 'href', 'metadata', 'src', 'char'):
                self.out.append('%s=%s' % (k, v))
        if tag == 'script':
            self.out.append('SCRIPT')
    def handle_endtag(self, tag):
        if not self.stack or self.stack.pop() != tag:
            self.out.append('MISMATCH ' + tag)
    def handle_data(self, data):
        pass
p = P()
p.feed(open(sys.argv[1], encoding='cp1252').read())
p.close()
if p.stack:
    p.out.append('OPEN ' + ' '.join(p.stack))
print('\n'.join(p.out))
)PY";
    std::string script_path = folder.path + "/judge.py";
    std::ofstream(script_path) << script;
    FILE *pipe = popen(("python3 " + script_path + " " + path).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string result;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        result += buffer;
    // A script that fails would leave little or no output, so its exit status is checked before
    // the text is compared.
    ASSERT_EQ(pclose(pipe), 0) << result;
    // The lines follow the order of the start tags. The font tag lies inside the link and the
    // span, so href and metadata come before the field's "Sans"; the first run names its own font
    // and gets no "Sans". The last line is the image run's text, carried in the char attribute.
    EXPECT_EQ(result, "face=F\" onclick=\"x()\" <script>&amp;\n"
                      "href=a\"><script>alert(1)</script>\n"
                      "face=Sans\n"
                      "metadata=<b>\"&'\n"
                      "face=Sans\n"
                      "metadata=\" hidden x=\"\n"
                      "face=Sans\n"
                      "src=pic\".png\n"
                      "char=img\n")
        << out;
}

TEST_F(HTMLTest, ReadsText)
{
    // White space between words, line ends included, shrinks to one space, and between two
    // paragraphs it vanishes; in pre, each line end starts a paragraph. A trailing br leaves an
    // empty paragraph, and a tag cut off by the end of the input is dropped.
    struct Case { const char *html; std::vector<std::string> paragraphs; };
    // &#150; is taken as the cp1252 character, an en dash, while an unknown entity or &euro
    // without its semicolon stays text. Bytes are read one by one until a meta tag names utf-8;
    // from there C3 A9 is one letter, and the invalid FF becomes U+FFFD.
    const Case kCases[] = {
        {"plain\ntext\r\n\r\nhere", {"plain text here"}},
        {"<b>\nx</b>", {"x"}},
        {"a &amp; b &#150; &#x20AC; &euro &nbsp;&bogus; & x", {"a & b \u2013 \u20AC &euro \u00A0&bogus; & x"}},
        {"<p>one</p><p>two</p>", {"one", "two"}},
        {"<ul>kept<li>item</li></ul>after", {"kept", "item", "after"}},
        {"<pre>a\n\nb</pre>", {"a", "", "b"}},
        {"x<br>y<br/>", {"x", "y", ""}},
        {"<h1>Head</h1>body", {"Head", "body"}},
        {"<unknown attr=\"p\">a</unknown><!-- c -->b", {"ab"}},
        {"<p>cut <b", {"cut "}},
        {"", {""}},
        {"<p>x</p>\n<p>y</p>", {"x", "y"}},
        {"\xC3\xA9", {"\u00C3\u00A9"}},
        {"<meta charset=\"utf-8\">\xC3\xA9\xE4\xB8\xAD\xFF", {"\u00E9\u4E2D\uFFFD"}},
    };
    for (const Case &c : kCases)
    {
        ZVParagraph *ring = ImportHTML(c.html);
        EXPECT_EQ(Texts(ring), c.paragraphs) << c.html;
        ZVParagraphDeleteRing(ring);
    }
}

// A zero byte where an entity's name goes ends the name like any other character that cannot
// be in one (the sanitize build judges that the lookup reads nothing past it).
TEST_F(HTMLTest, ZeroBytesInEntitiesAreText)
{
    // The lengths are given because a C string would end at the zero byte.
    const std::string kInputs[] = {std::string("x&\0", 3), std::string("x&a\0;y", 6), std::string("x&#\0y", 5),
                                   std::string("x&amp\0y", 7)};
    for (const std::string &html : kInputs)
    {
        ZVParagraph *ring = ImportHTML(html);
        std::vector<std::string> texts = Texts(ring);
        ASSERT_EQ(texts.size(), 1u);
        // Only the start is fixed: for the last input both a decoded ampersand and the untouched
        // "&amp" begin this way.
        EXPECT_EQ(texts[0].substr(0, 2), "x&") << texts[0];
        ZVParagraphDeleteRing(ring);
    }
}

TEST_F(HTMLTest, ReadsCharacterStyles)
{
    ZVParagraph *ring = ImportHTML("<condensed>c<b>cb</b></condensed><b>b</b><i><u>iu</u></i>"
                                   "<font face=\"Serif\" size=\"+1\" color=\"#FF8000\" bgcolor=\"blue\">f</font>"
                                   "<sup>s</sup><a href=\"h\">l</a><a name=\"n\">m</a><span metadata=\"md\">d</span>"
                                   "<img src=\"p.png\" char=\"*\"><h5>h</h5>");
    RingGuard guard{ring};
    ZVParagraph *p = ring;
    // Reads the style at a character position. Each letter of the text, "ccbbiufslmd*", stands for
    // one position, so 6 is the font run and 11 the image.
    auto style = [&](ZVParagraph *par, int32_t at) {
        ZVTextStyle s = 0;
        ZVBlockGetTextStyle(BlockAt(par, at), s);
        return s;
    };
    EXPECT_EQ(style(p, 0), 0x35);
    EXPECT_EQ(style(p, 1), 0x37);
    // Closing condensed brought the width back to 5, so this bold run is 0x57 where the nested one
    // was 0x37.
    EXPECT_EQ(style(p, 3), 0x57);
    EXPECT_EQ(style(p, 4), 0x1155);
    ZVBlock *f = BlockAt(p, 6);
    ZVNameRef face = nullptr;
    ASSERT_TRUE(ZVBlockGetFontName(f, face));
    EXPECT_EQ(Utf8(ZVNameGetString(face)), "Serif");
    uint16_t size = 0;
    ASSERT_TRUE(ZVBlockGetTextSize(f, size));
    // The size is relative, and +1 comes out as 17 in the units the block stores.
    EXPECT_EQ(size, 17);
    ZVCharacterStyle cs;
    ZVBlockExportStyle(f, cs);
    EXPECT_EQ(cs.fore_color, 0xFF8000u);
    EXPECT_EQ(cs.back_color, 0x0000FFu);
    int16_t shift = 0;
    ASSERT_TRUE(ZVBlockGetShift(BlockAt(p, 7), shift));
    // A sup without a shift attribute gets -4; the sign agrees with the writer, where negative
    // means raised.
    EXPECT_EQ(shift, -4);
    EXPECT_EQ(Utf8(ZVBlockGetLink(BlockAt(p, 8))), "h");
    EXPECT_EQ(style(p, 8), 0x4055);
    EXPECT_EQ(Utf8(ZVBlockGetLink(BlockAt(p, 9))), "n");
    EXPECT_EQ(Utf8(ZVBlockGetMetadata(BlockAt(p, 10))), "md");
    EXPECT_EQ(Utf8(ZVBlockGetImageSource(BlockAt(p, 11))), "p.png");
    // The image takes up one character, the one its char attribute names.
    EXPECT_EQ(Utf8(p->text), "ccbbiufslmd*");
    ZVParagraph *h = p->next_paragraph();
    EXPECT_EQ(style(h, 0), 0x157);
}

TEST_F(HTMLTest, ReadsListsAndParagraphAttributes)
{
    std::string html;
    // One list more than the limit: the depth is stored from zero and stops at 15, the sixteenth
    // level, and the item is still read.
    for (int i = 0; i < 17; i++)
        html += "<ul>";
    html += "<li>deep</li>";
    ZVParagraph *ring = ImportHTML(html);
    EXPECT_EQ(ZVParagraphGetListDepth(ring) + 1, 16u);
    ZVParagraphDeleteRing(ring);

    ring = ImportHTML("<ol type=\"i\" start=\"3\"><li><p>a</p><p>b</p></li><li value=\"7\">c</li></ol>"
                      "<p align=\"center\" leftindent=\"5\" tabstops=\"10,20\" bgcolor=\"#010203\" nowrap hidden "
                      "metadata=\"m&amp;\">x</p>");
    RingGuard guard{ring};
    ASSERT_EQ(Texts(ring), (std::vector<std::string>{"a", "b", "c", "x"}));
    EXPECT_EQ(ZVParagraphGetListStyle(ring), uint32_t(kZVListStyleLowerRoman));
    EXPECT_EQ(ZVParagraphGetListIndex(ring), 3);
    // A second paragraph in the same item gets the skip style, so it takes no number of its own.
    EXPECT_EQ(ZVParagraphGetListStyle(Nth(ring, 1)), uint32_t(kZVListStyleSkip));
    // The item's value wins over counting on from 3.
    EXPECT_EQ(ZVParagraphGetListIndex(Nth(ring, 2)), 7);
    ZVParagraph *x = Nth(ring, 3);
    ZVParagraphStyle s;
    ZVParagraphExportStyle(x, s);
    EXPECT_EQ(ZVParagraphGetTextAlign(x), 1u);
    EXPECT_EQ(s.left_indent, 5);
    ASSERT_EQ(s.tab_count, 2);
    EXPECT_EQ(s.tabs[1], 20);
    EXPECT_EQ(s.background_color, 0x010203u);
    EXPECT_NE(s.switches & kZVParagraphSwitchDontWrap, 0);
    EXPECT_TRUE(ZVParagraphIsHidden(x));
    // Character references are decoded in attribute values as well, so "m&amp;" arrives as "m&".
    EXPECT_EQ(Utf8(ZVParagraphGetMetadata(x)), "m&");
}

// What the writer writes the reader takes back: writing the result again gives the same HTML.
TEST_F(HTMLTest, RoundTrip)
{
    // The samples are picked for what is easily lost on the way: nested lists, quotes and brackets
    // in names, a negative indent, and a character outside the 16-bit range.
    ZVParagraph *ring = nullptr;
    AddRun(AddParagraph(ring, ListOf(kZVListStyleDecimal, 1, 2)), "one", Style(0x57));
    AddRun(AddParagraph(ring, ListOf(kZVListStyleCircle, 2)), "two", Link("l\"<&>", true));
    ZVParagraph *p = AddParagraph(ring, [](ZVParagraph *p) {
        ZVParagraphSetTextAlign(p, true, 3);
        int16_t indent = -4;
        ZVParagraphSetInt16(p, kZVParagraphAttrListIndent, &indent);
    });
    AddRun(p, "font ", Font("A \"B\" & <C>"));
    AddRun(p, "\u4E2D\u00E9\U0001F600", Shift(3));
    AddRun(p, "x", Fore(9, 8, 7));
    std::string first = ExportHTML(ring);
    ZVParagraphDeleteRing(ring);
    ring = ImportHTML(first);
    // The two outputs are compared, not the rings, so an attribute the writer leaves out would go
    // unnoticed here.
    EXPECT_EQ(ExportHTML(ring), first);
    ZVParagraphDeleteRing(ring);
    // A UTF-8 string is read in UTF-8.
    ZVStringRef text = Str("<p>\u4E2D</p>");
    // The kind of value decides the encoding: a string needs no meta tag, unlike the bytes that
    // ImportHTML passes.
    ring = ZVHTMLImport(nullptr, reinterpret_cast<ZVValueRef>(text));
    ZVValueRelease(text);
    EXPECT_EQ(Texts(ring), (std::vector<std::string>{"\u4E2D"}));
    ZVParagraphDeleteRing(ring);
}
