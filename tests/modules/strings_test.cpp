// The Strings module routines called directly: encoding names, characters and code points,
// format, containment on whole characters, chunk membership and the offset functions.

#include "modules/strings_chunks.h"
#include "modules/strings_module.h"
#include "module_fixture.h"

namespace
{

// Calls the string routines with values built from C strings and checks the value or the error
// code they leave. Most tests make their own strings and release them at the end, so a variable
// used twice must be released before it gets its next value. The comparison flags in ctxt are
// shared state: a test that sets them clears them again before the calls that need the default.
// Outputs are often preset to a value no case expects, so a routine that writes nothing is
// noticed.
class StringsTest : public ModuleTest
{
protected:
    // Gives the formatted text, or "error " and the codes when the routine leaves the result null.
    // The arguments go in as strings even for number conversions, so the routine has to convert
    // them itself.
    std::string Format(const char *format, std::vector<const char *> arguments)
    {
        ZVStringRef f = ModuleTestString(format), result = nullptr;
        std::vector<ZVValueRef> values;
        for (const char *a : arguments)
            values.push_back(reinterpret_cast<ZVValueRef>(ModuleTestString(a)));
        ZVStringsEvalFormat(ctxt, f, values.data(), uint32_t(values.size()), result);
        std::string text = result != nullptr ? ModuleTestUtf8(result) : "error " + TakeErrors();
        for (ZVValueRef v : values)
            ZVValueRelease(v);
        ZVValueRelease(f);
        ZVValueRelease(result);
        return text;
    }
};

TEST_F(StringsTest, EncodingNames)
{
    struct Case
    {
        const char *name;
        int encoding; // -1 unknown
    };
    // Case, "-", "_" and a zero before the number do not matter, so four spellings give 4. That
    // does not extend to other names: "latin1" is unknown although "ISO-8859-1" is accepted.
    const Case cases[] = {{"UTF-8", 4}, {"utf8", 4}, {"Utf-08", 4}, {"utf_8", 4}, {"latin1", -1},
                          {"UTF-16LE", 5}, {"CP1252", 1}, {"ISO-8859-1", 3}};
    for (const Case &c : cases)
    {
        ZVStringRef name = ModuleTestString(c.name);
        ZVStringEncoding encoding = 99;
        bool found = ZVTextEncodingFromName(name, encoding);
        EXPECT_EQ(found ? int(encoding) : -1, c.encoding) << c.name;
        ZVValueRelease(name);
    }
    ZVStringRef text = ModuleTestString("h\xc3\xa9"), name = ModuleTestString("latin1");
    ZVDataRef data = nullptr;
    ZVStringsEvalTextEncode(ctxt, text, name, data);
    EXPECT_EQ(TakeErrors(), "825");
    ZVValueRelease(name);
    name = ModuleTestString("UTF-8");
    ZVStringsEvalTextEncode(ctxt, text, name, data);
    ASSERT_NE(data, nullptr);
    // One byte for "h" and two for the accented letter.
    EXPECT_EQ(ZVDataGetByteCount(data), 3u);
    ZVStringRef back = nullptr;
    ZVStringsEvalTextDecode(ctxt, data, name, back);
    EXPECT_EQ(ModuleTestUtf8(back), "h\xc3\xa9");
    for (ZVValueRef v : {reinterpret_cast<ZVValueRef>(text), reinterpret_cast<ZVValueRef>(name),
                         reinterpret_cast<ZVValueRef>(data), reinterpret_cast<ZVValueRef>(back)})
        ZVValueRelease(v);
}

TEST_F(StringsTest, CodePoints)
{
    ZVStringRef text = nullptr;
    // 1114112 is 0x110000, one past the last code point, and gives the replacement character
    // U+FFFD instead of an error.
    ZVStringsEvalNumToCodepoint(ctxt, 1114112, text);
    EXPECT_EQ(ModuleTestUtf8(text), "\xef\xbf\xbd");
    ZVValueRelease(text);
    // This code point takes two UTF-16 units, which must be read back as one number.
    ZVStringsEvalNumToCodepoint(ctxt, 0x1F600, text);
    uint32_t n = 0;
    ZVStringsEvalCodepointToNum(ctxt, text, n);
    EXPECT_EQ(n, 0x1F600u);
    ZVValueRelease(text);
    // Half of a surrogate pair on its own is no error and gives its own value. It is built from a
    // UTF-16 unit because it has no valid UTF-8 form.
    const unichar_t low = 0xDC01;
    ASSERT_TRUE(ZVStringCreateWithChars(&low, 1, text));
    ZVStringsEvalCodepointToNum(ctxt, text, n);
    EXPECT_EQ(n, 0xDC01u);
    ZVValueRelease(text);
    text = ModuleTestString("ab");
    // Exactly one character is wanted: "ab" is an error here and, with another code, for the
    // property below.
    ZVStringsEvalByteToNum(ctxt, text, n);
    EXPECT_EQ(TakeErrors(), "667");
    ZVValueRef property = nullptr;
    ZVStringRef name = ModuleTestString("general_category");
    ZVStringsEvalCodepointProperty(ctxt, text, name, property);
    EXPECT_EQ(TakeErrors(), "829");
    ZVValueRelease(text);
    text = ModuleTestString("A");
    ZVStringsEvalCodepointProperty(ctxt, text, name, property);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(ZVValueGetTypeCode(property), kZVValueTypeCodeString);
    ZVValueRelease(property);
    // Cleared after the release, so the failing call below does not start with a pointer to a
    // released value.
    property = nullptr;
    ZVValueRelease(name);
    name = ModuleTestString("No Such Property");
    ZVStringsEvalCodepointProperty(ctxt, text, name, property);
    EXPECT_EQ(TakeErrors(), "830");
    ZVValueRelease(name);
    ZVValueRelease(text);
}

TEST_F(StringsTest, Format)
{
    EXPECT_EQ(Format("%5s", {"ab"}), "   ab");
    EXPECT_EQ(Format("%-5s", {"ab"}), "   ab");
    // The "0" flag pads strings too, not only numbers.
    EXPECT_EQ(Format("%05s", {"ab"}), "000ab");
    EXPECT_EQ(Format("%d%%", {"12.6"}), "13%");
    // Too few arguments and an unknown conversion give the same code.
    EXPECT_EQ(Format("%s", {}), "error 218");
    EXPECT_EQ(Format("%q", {"1"}), "error 218");
    // "\x" takes two hex digits at most, so the "B" stays a letter, though it could be a third
    // digit. The octal 101 below is 65, also "A".
    EXPECT_EQ(Format("\\x41B", {}), "AB");
    EXPECT_EQ(Format("\\101", {}), "A");
    EXPECT_EQ(Format("a\\tb", {}), "a\tb");
    EXPECT_EQ(Format("%.2f|%x", {"3.14159", "255"}), "3.14|ff");
    // An unknown escape gives one zero character and drops its letter. The expected string is
    // built with a length because a "\0" literal would make an empty one.
    std::string zero = Format("\\q", {});
    EXPECT_EQ(zero, std::string(1, '\0'));
}

TEST_F(StringsTest, ContainmentAndMembership)
{
    struct Case
    {
        const char *text, *sought;
        bool case_sensitive, contains;
    };
    // The literals are split because "B" and "b" are hex digits and would be read as part of the
    // escape before them.
    const Case cases[] = {
        {"\xc3\x84" "B", "\xc3\xa4" "b", false, true},   // composed
        {"\xc3\x84" "B", "a\xcc\x88" "b", false, true},  // decomposed sought text
        {"\xc3\x84" "B", "\xc3\xa4" "b", true, false},
        {"e\xcc\x81t\xc3\xa9", "e", false, false},        // only the base of e + combining acute
        {"abc", "", false, false},
    };
    for (const Case &c : cases)
    {
        ctxt.case_sensitive = c.case_sensitive ? 1 : 0;
        ctxt.form_sensitive = c.case_sensitive ? 1 : 0;
        ZVStringRef text = ModuleTestString(c.text), sought = ModuleTestString(c.sought);
        // Preset to the wrong answer, so a call that leaves it untouched fails the case.
        bool result = !c.contains;
        ZVStringsEvalContains(ctxt, text, sought, result);
        EXPECT_EQ(result, c.contains) << c.text << " / " << c.sought;
        ZVValueRelease(text);
        ZVValueRelease(sought);
    }
    ctxt.case_sensitive = ctxt.form_sensitive = 0;
    ZVStringRef lines = ModuleTestString("a\nb\n"), empty = ModuleTestString("");
    bool among = false;
    // The empty line after the last line break counts as a line here, but an empty text has no
    // lines at all, not even an empty one.
    ZVStringsEvalIsAmongTheLinesOf(ctxt, empty, lines, among);
    EXPECT_TRUE(among);
    ZVStringsEvalIsAmongTheLinesOf(ctxt, empty, empty, among);
    EXPECT_FALSE(among);
    ZVDataRef some, none = ZVEmptyData;
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(ZVDataCreateWithBytes(bytes, 3, some));
    // Empty data is found among bytes, whereas empty text is not contained in "abc" above. The
    // shared empty constant is not released, only the data made here.
    ZVStringsEvalIsAmongTheBytesOf(ctxt, none, some, among);
    EXPECT_TRUE(among);
    ZVValueRelease(some);
    ZVValueRelease(lines);
    ZVValueRelease(empty);
}

TEST_F(StringsTest, Offsets)
{
    ZVStringRef text = ModuleTestString("a\nb\nc"), b = ModuleTestString("b");
    uint32_t offset = 99;
    ZVStringsEvalLineOffset(ctxt, b, text, 1, offset);
    EXPECT_EQ(offset, 1u);
    ZVStringsEvalLineOffset(ctxt, b, text, 3, offset);
    EXPECT_EQ(offset, 0u);
    ZVStringsEvalOffset(ctxt, b, text, 0, offset);
    EXPECT_EQ(offset, 3u);
    ZVStringsEvalOffset(ctxt, b, text, 1, offset);
    EXPECT_EQ(offset, 2u);
    ZVValueRelease(text);
    text = ModuleTestString("xab,ab,c");
    ZVStringRef ab = ModuleTestString("ab");
    // Without whole matches, an item that contains the text is enough, so "xab" is found first.
    // With them only item 2 fits.
    ZVStringsEvalItemOffset(ctxt, ab, text, 0, offset);
    EXPECT_EQ(offset, 1u);
    ctxt.whole_matches = 1;
    ZVStringsEvalItemOffset(ctxt, ab, text, 0, offset);
    EXPECT_EQ(offset, 2u);
    ctxt.whole_matches = 0;
    const uint8_t hay[] = {1, 2, 3, 2, 3}, needle[] = {2, 3};
    ZVDataRef h, n;
    ASSERT_TRUE(ZVDataCreateWithBytes(hay, 5, h));
    ASSERT_TRUE(ZVDataCreateWithBytes(needle, 2, n));
    // Skipping 2 bytes leaves 3, 2, 3, where the pair starts at 2. Skipping 4 leaves a single
    // byte, too short for a match.
    ZVStringsEvalByteOffset(ctxt, n, h, 2, offset);
    EXPECT_EQ(offset, 2u);
    ZVStringsEvalByteOffset(ctxt, n, h, 4, offset);
    EXPECT_EQ(offset, 0u);
    for (ZVValueRef v : {reinterpret_cast<ZVValueRef>(text), reinterpret_cast<ZVValueRef>(b),
                         reinterpret_cast<ZVValueRef>(ab), reinterpret_cast<ZVValueRef>(h),
                         reinterpret_cast<ZVValueRef>(n)})
        ZVValueRelease(v);
}

} // namespace
