// Strings: storage choice, mutable and indirect forms, the copy forms under shared and sole
// ownership, native renderings that leave shared strings alone, hashing in either storage,
// cached numbers and facts, conversions out, and the 32-bit limits of growth.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/name.h"
#include "foundation/string_private.h"

namespace
{

class StringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ZVErrorFetch();
    }
    void TearDown() override { ZVFoundationFinalize(); }
};

ZVStringRef Units(std::initializer_list<unichar_t> units)
{
    std::vector<unichar_t> v(units);
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithChars(v.data(), uint32_t(v.size()), string));
    return string;
}

ZVStringRef Native(const char *text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(text, string));
    return string;
}

std::vector<unichar_t> TextOf(ZVStringRef string)
{
    std::vector<unichar_t> units(ZVStringGetLength(string));
    EXPECT_EQ(ZVStringGetChars(string, 0, UINT32_MAX, units.data()), units.size());
    return units;
}

// Appends native text to a mutable string through the storage steps.
void AppendNative(ZVStringRef string, const char *text)
{
    uint32_t n = uint32_t(strlen(text));
    ASSERT_TRUE(ZVStringMakeDirect(string));
    uint32_t at = string->length;
    ASSERT_TRUE(ZVStringMakeRoom(string, at, n));
    if (ZVStringStorageIsNative(string))
    {
        memcpy(string->native + at, text, n);
        ZVStringNoteNativeChange(string);
    }
    else
    {
        for (uint32_t i = 0; i < n; i++)
            string->chars[at + i] = ZVNativeCharToUnicode(uint8_t(text[i]));
        ZVStringNoteNativeIntoUnicode(string);
    }
}

// The Windows-1252 code points of bytes 0x80-0x9F, from Python's cp1252 codec (the five bytes
// it leaves undefined standing for the C1 code points of the same value).
const unichar_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

TEST_F(StringTest, StorageIsNativeWheneverEveryUnitHasANativeForm)
{
    struct Case
    {
        std::vector<unichar_t> units;
        bool native;
    };
    const Case cases[] = {
        {{'a', 'b', 'c'}, true},
        {{0x20AC, 0xE9, 0xFF}, true},   // euro sign, e-acute, y-diaeresis
        {{0x81, 0x9D}, true},            // C1 code points with a native byte
        {{'a', 0x0100, 'c'}, false},     // one unit without native form: the whole string is UTF-16
        {{0x80}, false},                 // C1 U+0080 has none (byte 0x80 is the euro sign)
        {{0xD83D, 0xDE00}, false},       // a surrogate pair
        {{0xD800}, false},               // unpaired surrogates are accepted as they are
    };
    for (const Case &c : cases)
    {
        ZVStringRef s;
        ASSERT_TRUE(ZVStringCreateWithChars(c.units.data(), uint32_t(c.units.size()), s));
        EXPECT_EQ(ZVStringIsNative(s), c.native);
        EXPECT_EQ(ZVStringCanBeNative(s), c.native);
        EXPECT_EQ(TextOf(s), c.units);
        ZVValueRelease(s);
    }

    // Every high native byte reads back as the code point the real codec gives, and that code
    // point is stored natively as the same byte.
    for (unsigned b = 0x80; b < 0xA0; b++)
    {
        unichar_t unit = kWindows1252High[b - 0x80];
        ZVStringRef s;
        ASSERT_TRUE(ZVStringCreateWithChars(&unit, 1, s));
        EXPECT_TRUE(ZVStringIsNative(s)) << std::hex << b;
        EXPECT_EQ(ZVStringGetNativeCharAtIndex(s, 0), b);
        EXPECT_EQ(ZVStringGetCharAtIndex(s, 0), unit);
        ZVValueRelease(s);
    }
}

TEST_F(StringTest, ZeroUnitsGiveTheEmptyConstant)
{
    ZVStringRef s[6];
    unichar_t none = 0;
    ASSERT_TRUE(ZVStringCreateWithChars(&none, 0, s[0]));
    ASSERT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(""), 0, s[1]));
    ASSERT_TRUE(ZVStringCreateWithCString(nullptr, s[2]));
    ASSERT_TRUE(ZVStringCreateWithCString("", s[3]));
    ASSERT_TRUE(ZVStringCreateWithWString(&none, s[4]));
    char_t *buffer;
    ASSERT_TRUE(ZVMemoryAllocate(16, buffer));
    ASSERT_TRUE(ZVStringCreateWithNativeCharsAndRelease(buffer, 0, s[5])); // frees the buffer
    for (ZVStringRef string : s)
    {
        EXPECT_EQ(string, ZVEmptyString);
        ZVValueRelease(string);
    }
    EXPECT_TRUE(ZVStringIsEmpty(nullptr));
    EXPECT_TRUE(ZVStringIsEmpty(ZVEmptyString));
    EXPECT_STREQ(reinterpret_cast<const char *>(ZVStringGetNativeCharPointer(ZVEmptyString)), "");
    // Asking the empty constant for UTF-16 units leaves it native for everyone.
    ASSERT_NE(ZVStringGetCharPointer(ZVEmptyString), nullptr);
    EXPECT_EQ(ZVStringGetCharPointer(ZVEmptyString)[0], 0);
    EXPECT_TRUE(ZVStringIsNative(ZVEmptyString));
}

TEST_F(StringTest, SharedConstantsAndInternedConstants)
{
    struct Case
    {
        ZVStringRef string;
        const char *text;
    };
    const Case cases[] = {{ZVTrueString, "true"}, {ZVFalseString, "false"}, {ZVMixedString, "mixed"},
                          {ZVCommaString, ","},   {ZVNewlineString, "\n"},  {ZVTabString, "\t"}};
    for (const Case &c : cases)
    {
        ASSERT_NE(c.string, nullptr);
        EXPECT_STREQ(ZVStringGetNativeCString(c.string), c.text);
    }

    ZVStringRef a = ZVStringConstant("engine constant");
    ZVStringRef b = ZVStringConstant("engine constant");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(ZVStringIsMutable(a));
    ZVStringRef equal = Native("engine constant"), unique;
    ASSERT_TRUE(ZVValueInterAndRelease(equal, unique));
    EXPECT_EQ(unique, a);
    ZVValueRelease(unique);

    // Constants outlive the library's finalise, so statics that keep them stay valid.
    ZVFoundationFinalize();
    ASSERT_TRUE(ZVFoundationInitialize());
    EXPECT_STREQ(ZVStringGetNativeCString(a), "engine constant");
    ZVStringRef later = ZVStringConstant("engine constant");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(ZVStringConstant("engine constant"), later);
}

TEST_F(StringTest, NativeCharsAndReleaseAdoptsTheBuffer)
{
    char_t *buffer;
    ASSERT_TRUE(ZVMemoryAllocate(3, buffer));
    memcpy(buffer, "abc", 3); // no terminator: the string adds one
    ZVStringRef s;
    ASSERT_TRUE(ZVStringCreateWithNativeCharsAndRelease(buffer, 3, s));
    EXPECT_STREQ(ZVStringGetNativeCString(s), "abc");
    ZVValueRelease(s);

    char *cstring;
    ASSERT_TRUE(ZVMemoryAllocateCopy("xyz", 4, cstring));
    ASSERT_TRUE(ZVStringCreateWithCStringAndRelease(cstring, s));
    EXPECT_STREQ(ZVStringGetNativeCString(s), "xyz");
    ZVValueRelease(s);

    unichar_t *units;
    ASSERT_TRUE(ZVMemoryAllocate(3 * sizeof(unichar_t), units));
    units[0] = 'h', units[1] = 0x3A9, units[2] = 0; // omega
    ASSERT_TRUE(ZVStringCreateWithWStringAndRelease(units, s));
    EXPECT_EQ(TextOf(s), (std::vector<unichar_t>{'h', 0x3A9}));
    EXPECT_FALSE(ZVStringIsNative(s));
    ZVValueRelease(s);
}

TEST_F(StringTest, MutableCapacityFollowsTheGrowthRule)
{
    struct Case
    {
        uint32_t asked;
        uint32_t capacity;
    };
    const Case cases[] = {{0, 63}, {1, 63}, {63, 63}, {64, 127}, {100, 127}, {1000, 1023}};
    for (const Case &c : cases)
    {
        ZVStringRef s, u;
        ASSERT_TRUE(ZVStringCreateMutable(c.asked, s));
        ASSERT_TRUE(ZVStringCreateMutableUnicode(c.asked, u));
        EXPECT_EQ(s->capacity, c.capacity) << c.asked;
        EXPECT_EQ(u->capacity, c.capacity) << c.asked;
        EXPECT_TRUE(ZVStringIsMutable(s));
        EXPECT_TRUE(ZVStringIsNative(s));
        EXPECT_FALSE(ZVStringIsNative(u));
        EXPECT_TRUE(ZVStringIsEmpty(s));
        ZVValueRelease(s);
        ZVValueRelease(u);
    }

    // 63 units fit in a string made with capacity 0; the 64th reallocates.
    ZVStringRef s;
    ASSERT_TRUE(ZVStringCreateMutable(0, s));
    void *buffer = s->buffer;
    ASSERT_TRUE(ZVStringMakeRoom(s, 0, 63));
    EXPECT_EQ(s->buffer, buffer);
    EXPECT_EQ(s->capacity, 63u);
    ASSERT_TRUE(ZVStringMakeRoom(s, 0, 1));
    EXPECT_EQ(s->capacity, 127u);
    EXPECT_EQ(ZVStringGetLength(s), 64u);
    ZVValueRelease(s);
}

TEST_F(StringTest, MakeRoomMovesTheTailAndRemoveUnitsClosesIt)
{
    ZVStringRef s;
    ASSERT_TRUE(ZVStringCreateMutable(0, s));
    AppendNative(s, "held");
    ASSERT_TRUE(ZVStringMakeRoom(s, 2, 3));
    memcpy(s->native + 2, "XYZ", 3);
    EXPECT_STREQ(ZVStringGetNativeCString(s), "heXYZld");
    ZVStringRemoveUnits(s, 1, 4);
    EXPECT_STREQ(ZVStringGetNativeCString(s), "hld");
    ZVValueRelease(s);

    ZVStringRef u;
    ASSERT_TRUE(ZVStringCreateMutableUnicode(0, u));
    AppendNative(u, "ab");
    ASSERT_TRUE(ZVStringMakeRoom(u, 1, 1));
    u->chars[1] = 0x3A9;
    ZVStringNoteUnicodeChange(u);
    EXPECT_EQ(TextOf(u), (std::vector<unichar_t>{'a', 0x3A9, 'b'}));
    EXPECT_EQ(u->chars[3], 0);
    ZVValueRelease(u);
}

TEST_F(StringTest, LengthsThatOverflow32BitsFailCleanly)
{
    uint32_t reports = 0;
    static uint32_t *s_reports;
    s_reports = &reports;
    ZVErrorSetHandler([](uint32_t code) { *s_reports += code == kZVErrorOutOfMemory; });

    ZVStringRef s = nullptr;
    // A capacity that overflows when rounded up.
    EXPECT_FALSE(ZVStringCreateMutable(UINT32_MAX - 10, s));
    EXPECT_FALSE(ZVStringCreateMutableUnicode(UINT32_MAX, s));
    EXPECT_EQ(s, nullptr);

    // Growth whose new length, or its rounded allocation, does not fit: nothing changes.
    ASSERT_TRUE(ZVStringCreateMutable(0, s));
    AppendNative(s, "keep");
    void *buffer = s->buffer;
    EXPECT_FALSE(ZVStringMakeRoom(s, 0, UINT32_MAX));
    EXPECT_FALSE(ZVStringMakeRoom(s, 2, UINT32_MAX - 4));
    EXPECT_FALSE(ZVStringMakeRoom(s, 4, UINT32_MAX - 40));
    EXPECT_EQ(s->buffer, buffer);
    EXPECT_STREQ(ZVStringGetNativeCString(s), "keep");
    EXPECT_EQ(s->capacity, 63u);

    // Creators refuse a count with no room for the terminator before reading anything.
    ZVStringRef t = nullptr;
    EXPECT_FALSE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>("x"), UINT32_MAX, t));
    EXPECT_FALSE(ZVStringCreateWithChars(nullptr, UINT32_MAX, t));
    EXPECT_EQ(t, nullptr);
    ZVValueRelease(s);

    EXPECT_EQ(reports, 7u);
    EXPECT_EQ(ZVErrorFetch(), kZVErrorOutOfMemory);
    ZVErrorSetHandler(nullptr);
}

TEST_F(StringTest, CopyOfAMutableStringIsUnchangedByLaterEdits)
{
    ZVStringRef m;
    ASSERT_TRUE(ZVStringCreateMutable(0, m));
    AppendNative(m, "first");

    ZVStringRef copy;
    ASSERT_TRUE(ZVStringCopy(m, copy));
    EXPECT_FALSE(ZVStringIsMutable(copy));
    EXPECT_TRUE(ZVStringHasFlag(m, kZVStringFlagIndirect));
    EXPECT_EQ(m->target, copy);
    EXPECT_EQ(copy->references, 2); // the caller's and the indirect string's

    // Reading the native pointer makes the mutable string direct; the copy keeps its buffer.
    const void *text = copy->buffer;
    ASSERT_NE(ZVStringGetNativeCharPointer(m), nullptr);
    EXPECT_FALSE(ZVStringHasFlag(m, kZVStringFlagIndirect));
    EXPECT_EQ(copy->buffer, text);
    EXPECT_EQ(copy->references, 1);
    ZVValueRelease(copy);
    ASSERT_TRUE(ZVStringCopy(m, copy));

    // A second copy while indirect is the same target.
    ZVStringRef again;
    ASSERT_TRUE(ZVStringCopy(m, again));
    EXPECT_EQ(again, copy);
    ZVValueRelease(again);

    AppendNative(m, " second");
    EXPECT_FALSE(ZVStringHasFlag(m, kZVStringFlagIndirect));
    EXPECT_STREQ(ZVStringGetNativeCString(m), "first second");
    EXPECT_STREQ(ZVStringGetNativeCString(copy), "first");
    EXPECT_EQ(copy->references, 1);
    ZVValueRelease(copy);
    ZVValueRelease(m);

    // An empty mutable string's copy is the empty constant.
    ASSERT_TRUE(ZVStringCreateMutable(0, m));
    ASSERT_TRUE(ZVStringCopy(m, copy));
    EXPECT_EQ(copy, ZVEmptyString);
    AppendNative(m, "x");
    EXPECT_TRUE(ZVStringIsEmpty(ZVEmptyString));
    ZVValueRelease(copy);
    ZVValueRelease(m);
}

TEST_F(StringTest, MakeDirectTakesASoleTargetsBufferAndCopiesASharedOne)
{
    ZVStringRef m, copy;
    ASSERT_TRUE(ZVStringCreateMutableUnicode(0, m));
    AppendNative(m, "text");
    ASSERT_TRUE(ZVStringCopy(m, copy));
    void *text = copy->buffer;

    // Shared target: the text is copied, storage flags with it.
    ASSERT_TRUE(ZVStringMakeDirect(m));
    EXPECT_NE(m->buffer, text);
    EXPECT_FALSE(ZVStringIsNative(m));
    EXPECT_TRUE(ZVStringCanBeNative(m));
    EXPECT_EQ(copy->references, 1);

    // Target held only by the indirect string: its buffer moves over.
    ZVValueRelease(copy);
    ASSERT_TRUE(ZVStringCopy(m, copy));
    text = copy->buffer;
    ZVValueRelease(copy);
    ASSERT_TRUE(ZVStringMakeDirect(m));
    EXPECT_EQ(m->buffer, text);
    EXPECT_EQ(TextOf(m), (std::vector<unichar_t>{'t', 'e', 'x', 't'}));
    ZVValueRelease(m);
}

TEST_F(StringTest, CopyAndReleaseUnderSoleAndSharedOwnership)
{
    // Immutable: passed through.
    ZVStringRef s = Native("plain"), out;
    ASSERT_TRUE(ZVStringCopyAndRelease(s, out));
    EXPECT_EQ(out, s);
    EXPECT_EQ(out->references, 1);
    ZVValueRelease(out);

    // Direct mutable held once: the same record, frozen.
    ASSERT_TRUE(ZVStringCreateMutable(100, s));
    AppendNative(s, "frozen");
    ASSERT_TRUE(ZVStringCopyAndRelease(s, out));
    EXPECT_EQ(out, s);
    EXPECT_FALSE(ZVStringIsMutable(out));
    EXPECT_EQ(out->capacity, 0u);
    EXPECT_STREQ(ZVStringGetNativeCString(out), "frozen");
    ZVValueRelease(out);

    // Direct mutable held twice: the other holder keeps a mutable string, now indirect.
    ASSERT_TRUE(ZVStringCreateMutable(0, s));
    AppendNative(s, "shared");
    ZVValueRetain(s);
    ASSERT_TRUE(ZVStringCopyAndRelease(s, out));
    EXPECT_NE(out, s);
    EXPECT_EQ(s->references, 1);
    EXPECT_TRUE(ZVStringIsMutable(s));
    EXPECT_EQ(s->target, out);
    EXPECT_STREQ(ZVStringGetNativeCString(out), "shared");
    ZVValueRelease(out);

    // Indirect mutable: its target, and the mutable string released.
    ZVStringRef target = s->target;
    ZVValueRetain(target);
    ASSERT_TRUE(ZVStringCopyAndRelease(s, out));
    EXPECT_EQ(out, target);
    EXPECT_EQ(out->references, 2);
    ZVValueRelease(out);
    ZVValueRelease(target);
}

TEST_F(StringTest, MutableCopiesShareImmutableText)
{
    ZVStringRef s = Native("base"), m1, m2;
    ASSERT_TRUE(ZVStringMutableCopy(s, m1));
    EXPECT_TRUE(ZVStringIsMutable(m1));
    EXPECT_EQ(m1->target, s);
    ASSERT_TRUE(ZVStringMutableCopy(m1, m2)); // of an indirect string: the same target
    EXPECT_EQ(m2->target, s);
    EXPECT_EQ(s->references, 3);
    AppendNative(m2, "!");
    EXPECT_STREQ(ZVStringGetNativeCString(m2), "base!");
    EXPECT_STREQ(ZVStringGetNativeCString(s), "base");

    // Of a direct mutable string: both end up indirect to one new target.
    ZVStringRef m3;
    ASSERT_TRUE(ZVStringMutableCopy(m2, m3));
    EXPECT_TRUE(ZVStringHasFlag(m2, kZVStringFlagIndirect));
    EXPECT_EQ(m2->target, m3->target);
    ZVValueRelease(m1);
    ZVValueRelease(m2);
    ZVValueRelease(m3);

    // AndRelease, held once: the record itself becomes mutable.
    ZVStringRef out;
    EXPECT_EQ(s->references, 1);
    ASSERT_TRUE(ZVStringMutableCopyAndRelease(s, out));
    EXPECT_EQ(out, s);
    EXPECT_TRUE(ZVStringIsMutable(out));
    AppendNative(out, "d");
    EXPECT_STREQ(ZVStringGetNativeCString(out), "based");
    ZVValueRelease(out);

    // AndRelease, shared: a new mutable string; the caller's reference is dropped.
    s = Native("kept");
    ZVValueRetain(s);
    ASSERT_TRUE(ZVStringMutableCopyAndRelease(s, out));
    EXPECT_NE(out, s);
    EXPECT_EQ(s->references, 2); // the other holder's and the copy's target
    EXPECT_FALSE(ZVStringIsMutable(s));
    ZVValueRelease(out);
    ZVValueRelease(s);
}

TEST_F(StringTest, InternedStringsAreNeverChangedInPlace)
{
    ZVStringRef s = Native("interned text"), unique;
    ASSERT_TRUE(ZVValueInterAndRelease(s, unique));
    ASSERT_EQ(unique->references, 1);
    // Held once, but the unique table still finds it by its text.
    ZVStringRef m;
    ASSERT_TRUE(ZVStringMutableCopyAndRelease(unique, m));
    EXPECT_NE(m, unique);
    ZVValueRetain(unique); // the mutable string's target is the interned string
    EXPECT_EQ(m->target, unique);
    AppendNative(m, " changed");
    EXPECT_STREQ(ZVStringGetNativeCString(unique), "interned text");
    ZVStringRef again = Native("interned text"), found;
    ASSERT_TRUE(ZVValueInterAndRelease(again, found));
    EXPECT_EQ(found, unique);
    ZVValueRelease(found);
    ZVValueRelease(unique);
    ZVValueRelease(m);
}

TEST_F(StringTest, NativeCStringOfASharedStringLeavesItsTextAlone)
{
    // e, combining acute, omega, CR LF, a pair: the rendering composes e-acute, keeps CR LF and
    // puts "?" for the rest.
    ZVStringRef s = Units({'e', 0x301, 0x3A9, 13, 10, 0xD83D, 0xDE00, '!'});
    ZVStringRef other = ZVValueRetain(s);
    std::vector<unichar_t> before = TextOf(s);
    const unichar_t *units = ZVStringGetCharPointer(s);

    EXPECT_STREQ(ZVStringGetNativeCString(s), "\xE9?\r\n?!");
    EXPECT_EQ(ZVStringNativize(s), 6u);
    uint32_t length = 0;
    EXPECT_STREQ(reinterpret_cast<const char *>(ZVStringNativizeAndGetChars(s, length)), "\xE9?\r\n?!");
    EXPECT_EQ(length, 6u);

    EXPECT_FALSE(ZVStringIsNative(other));
    EXPECT_EQ(TextOf(other), before);
    EXPECT_EQ(ZVStringGetCharPointer(other), units); // pointers others hold stay valid
    ZVValueRelease(other);
    ZVValueRelease(s);

    // The same for an interned string.
    ZVStringRef unique;
    ASSERT_TRUE(ZVValueInterAndRelease(Units({'x', 0x3A9}), unique));
    EXPECT_STREQ(ZVStringGetNativeCString(unique), "x?");
    EXPECT_EQ(TextOf(unique), (std::vector<unichar_t>{'x', 0x3A9}));
    ZVValueRelease(unique);

    // A name's text, read through the borrowed string.
    const unichar_t greek[] = {'p', 0x3C0};
    ZVNameRef name;
    ASSERT_TRUE(ZVNameCreateWithChars(greek, 2, name));
    EXPECT_STREQ(ZVStringGetNativeCString(ZVNameGetString(name)), "p?");
    EXPECT_EQ(TextOf(ZVNameGetString(name)), (std::vector<unichar_t>{'p', 0x3C0}));
    ZVNameRef again_name;
    ASSERT_TRUE(ZVNameCreateWithChars(greek, 2, again_name));
    EXPECT_EQ(again_name, name);
    ZVValueRelease(again_name);
    ZVValueRelease(name);

    // A mutable copy is made direct and converted; its shared target keeps its text.
    ZVStringRef shared = Units({'q', 0x3A9}), indirect;
    ASSERT_TRUE(ZVStringMutableCopy(shared, indirect));
    EXPECT_STREQ(ZVStringGetNativeCString(indirect), "q?");
    EXPECT_TRUE(ZVStringIsNative(indirect));
    EXPECT_EQ(TextOf(shared), (std::vector<unichar_t>{'q', 0x3A9}));
    ZVValueRelease(indirect);
    ZVValueRelease(shared);

    // A mutable string is the caller's own: it is converted in place.
    ZVStringRef m;
    ASSERT_TRUE(ZVStringCreateMutableUnicode(0, m));
    ASSERT_TRUE(ZVStringMakeRoom(m, 0, 3));
    m->chars[0] = 'a', m->chars[1] = 0x3A9, m->chars[2] = 'b';
    ZVStringNoteUnicodeChange(m);
    EXPECT_STREQ(ZVStringGetNativeCString(m), "a?b");
    EXPECT_TRUE(ZVStringIsNative(m));
    ZVValueRelease(m);

    EXPECT_EQ(ZVStringGetNativeCString(nullptr), nullptr);
}

TEST_F(StringTest, CharPointerOfANativeStringKeepsItsNativeBytesForOtherHolders)
{
    ZVStringRef s = Native("caf\xE9");
    const char *native = ZVStringGetNativeCString(s);
    const unichar_t *units = ZVStringGetCharPointer(s);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units[3], 0xE9);
    EXPECT_EQ(units[4], 0);
    EXPECT_FALSE(ZVStringIsNative(s));
    EXPECT_TRUE(ZVStringCanBeNative(s));
    EXPECT_TRUE(ZVStringIsSimple(s));
    EXPECT_EQ(ZVStringGetNativeCString(s), native);
    EXPECT_STREQ(native, "caf\xE9");
    ZVValueRelease(s);
}

TEST_F(StringTest, NativeCopyIsLossyAndLeavesTheSourceAlone)
{
    ZVStringRef s = Units({'a', 0x3A9, 'e', 0x301}), copy;
    ASSERT_TRUE(ZVStringNativeCopy(s, copy));
    EXPECT_TRUE(ZVStringIsNative(copy));
    EXPECT_FALSE(ZVStringIsMutable(copy));
    EXPECT_STREQ(ZVStringGetNativeCString(copy), "a?\xE9");
    EXPECT_EQ(ZVStringGetLength(s), 4u);
    EXPECT_FALSE(ZVStringIsNative(s));
    ZVValueRelease(copy);

    ZVStringRef n = Native("native");
    ASSERT_TRUE(ZVStringNativeCopy(n, copy));
    EXPECT_EQ(copy, n);
    ZVValueRelease(copy);
    ZVValueRelease(n);
    ZVValueRelease(s);
}

TEST_F(StringTest, EqualTextsHashAlikeInEitherStorage)
{
    // Native, UTF-16 that can be native, a mutable UTF-16 string, and its indirect copy.
    ZVStringRef native = Native("Hash me \x80");
    ZVStringRef converted = Native("Hash me \x80");
    ASSERT_NE(ZVStringGetCharPointer(converted), nullptr);
    ASSERT_FALSE(ZVStringIsNative(converted));
    ZVStringRef m;
    ASSERT_TRUE(ZVStringCreateMutableUnicode(0, m));
    AppendNative(m, "Hash me ");
    ASSERT_TRUE(ZVStringMakeRoom(m, 8, 1));
    m->chars[8] = 0x20AC;
    ZVStringNoteUnicodeChange(m);
    ZVStringRef frozen;
    ASSERT_TRUE(ZVStringCopy(m, frozen));

    uint32_t hash = ZVStringHash(native, kZVStringOptionCompareExact);
    for (ZVStringRef s : {converted, m, frozen})
    {
        EXPECT_EQ(ZVStringHash(s, kZVStringOptionCompareExact), hash);
        EXPECT_EQ(ZVValueHash(s), hash);
        EXPECT_TRUE(ZVValueIsEqualTo(s, native));
    }
    // FNV-1a over the UTF-16 units, low byte then high byte.
    uint32_t expected = 0x811C9DC5;
    for (unichar_t u : TextOf(native))
    {
        expected = (expected ^ (u & 0xFF)) * 0x01000193;
        expected = (expected ^ (u >> 8)) * 0x01000193;
    }
    EXPECT_EQ(hash, expected);

    ZVValueRelease(frozen);
    ZVValueRelease(m);
    ZVValueRelease(converted);
    ZVValueRelease(native);
}

TEST_F(StringTest, CachedNumberLivesOnlyWithUnchangedImmutableText)
{
    double number = 0;
    ZVStringRef m;
    ASSERT_TRUE(ZVStringCreateMutable(0, m));
    AppendNative(m, "12.5");
    EXPECT_FALSE(ZVStringSetCachedNumber(m, 12.5));
    EXPECT_FALSE(ZVStringGetCachedNumber(m, number));
    ZVValueRelease(m);

    for (ZVStringRef s : {Native("12.5"), Units({'1', '2', 0x3A9}), Native("7")})
    {
        EXPECT_FALSE(ZVStringGetCachedNumber(s, number));
        ASSERT_TRUE(ZVStringSetCachedNumber(s, 12.5));
        ASSERT_TRUE(ZVStringGetCachedNumber(s, number));
        EXPECT_EQ(number, 12.5);
        ASSERT_TRUE(ZVStringSetCachedNumber(s, -3));
        ASSERT_TRUE(ZVStringGetCachedNumber(s, number));
        EXPECT_EQ(number, -3);
        // The text is unchanged and still terminated.
        EXPECT_EQ(ZVStringGetCharAtIndex(s, ZVStringGetLength(s)), 0);

        // A mutable string made from it reads the number until it changes.
        ZVStringRef copy;
        ASSERT_TRUE(ZVStringMutableCopy(s, copy));
        EXPECT_TRUE(ZVStringGetCachedNumber(copy, number));
        AppendNative(copy, "0");
        EXPECT_FALSE(ZVStringGetCachedNumber(copy, number));
        ZVStringRef frozen;
        ASSERT_TRUE(ZVStringCopyAndRelease(copy, frozen));
        EXPECT_FALSE(ZVStringGetCachedNumber(frozen, number));
        ZVValueRelease(frozen);
        ZVValueRelease(s);
    }
}

TEST_F(StringTest, FactsAreCheckedOnceAndCodepointsJoinPairs)
{
    struct Case
    {
        std::vector<unichar_t> units;
        bool simple;
        bool uncombined;
    };
    const Case cases[] = {
        {{'a', 0x3A9}, true, true},
        {{'e', 0x301, 0x3A9}, true, false},
        {{0x3A9, 0xD83D, 0xDE00}, false, true},
        {{0x3A9, 0xD834, 0xDD65}, false, false}, // a combining mark above U+FFFF
        {{0x3A9, 0xDE00, 0xD83D}, true, true},   // reversed surrogates are no pair
    };
    for (const Case &c : cases)
    {
        ZVStringRef s;
        ASSERT_TRUE(ZVStringCreateWithChars(c.units.data(), uint32_t(c.units.size()), s));
        EXPECT_FALSE(ZVStringHasFlag(s, kZVStringFlagChecked));
        ZVStringCheckFacts(s);
        EXPECT_TRUE(ZVStringHasFlag(s, kZVStringFlagChecked));
        EXPECT_EQ(ZVStringIsSimple(s), c.simple);
        EXPECT_EQ(ZVStringIsUncombined(s), c.uncombined);
        ZVValueRelease(s);
    }
    ZVStringRef native = Native("abc");
    EXPECT_TRUE(ZVStringIsSimple(native));
    EXPECT_TRUE(ZVStringIsUncombined(native));
    EXPECT_EQ(ZVStringGetCodepointAtIndex(native, 1), uint32_t('b'));
    ZVValueRelease(native);

    ZVStringRef s = Units({0xD83D, 0xDE00, 'x', 0xD800});
    EXPECT_EQ(ZVStringGetCodepointAtIndex(s, 0), 0x1F600u);
    EXPECT_EQ(ZVStringGetCodepointAtIndex(s, 1), uint32_t('x'));
    EXPECT_EQ(ZVStringGetCodepointAtIndex(s, 2), 0xD800u);
    EXPECT_EQ(ZVStringGetCodepointAtIndex(s, 3), 0u);
    EXPECT_TRUE(ZVStringIsSurrogatePairAt(s, 0));
    EXPECT_FALSE(ZVStringIsSurrogatePairAt(s, 1));
    EXPECT_FALSE(ZVStringIsSurrogatePairAt(s, 3)); // a high surrogate as the last unit
    EXPECT_FALSE(ZVStringIsSurrogatePairAt(s, 4));
    ZVValueRelease(s);

    unichar_t units[2];
    EXPECT_EQ(ZVUnicodeCodepointToUTF16(0x41, units), 1u);
    EXPECT_EQ(units[0], 0x41);
    EXPECT_EQ(ZVUnicodeCodepointToUTF16(0x1F600, units), 2u);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
    EXPECT_EQ(ZVUnicodeCodepointToUTF16(0x10FFFF, units), 2u);
    EXPECT_EQ(units[0], 0xDBFF);
    EXPECT_EQ(units[1], 0xDFFF);
}

TEST_F(StringTest, SubstringsClampAndChooseTheirStorage)
{
    ZVStringRef s = Units({'a', 'b', 0x3A9, 'c', 'd'}), sub;
    struct Case
    {
        uint32_t start, count;
        std::vector<unichar_t> text;
        bool native;
    };
    const Case cases[] = {
        {0, 2, {'a', 'b'}, true},          // UTF-16 text that can be native becomes native
        {1, 2, {'b', 0x3A9}, false},
        {3, UINT32_MAX, {'c', 'd'}, true}, // a count reaching the end
        {4, 10, {'d'}, true},
        {9, 1, {}, true},                  // past the end: empty
    };
    for (const Case &c : cases)
    {
        ASSERT_TRUE(ZVStringCopySubstring(s, c.start, c.count, sub));
        EXPECT_EQ(TextOf(sub), c.text) << c.start;
        EXPECT_EQ(ZVStringIsNative(sub), c.native) << c.start;
        ZVValueRelease(sub);

        ASSERT_TRUE(ZVStringMutableCopySubstring(s, c.start, c.count, sub));
        EXPECT_EQ(TextOf(sub), c.text) << c.start;
        EXPECT_FALSE(ZVStringIsNative(sub)); // the source's storage
        EXPECT_TRUE(ZVStringIsMutable(sub));
        EXPECT_GE(sub->capacity, c.text.size());
        ZVValueRelease(sub);
    }
    // The whole text from 0 with a longer count is the string itself.
    ASSERT_TRUE(ZVStringCopySubstring(s, 0, 6, sub));
    EXPECT_EQ(sub, s);
    ZVValueRelease(sub);

    ZVValueRetain(s);
    ASSERT_TRUE(ZVStringCopySubstringAndRelease(s, 2, 1, sub));
    EXPECT_EQ(s->references, 1);
    ZVValueRelease(sub);
    ZVValueRetain(s);
    ASSERT_TRUE(ZVStringMutableCopySubstringAndRelease(s, 2, 1, sub));
    EXPECT_EQ(s->references, 1);
    ZVValueRelease(sub);
    ZVValueRelease(s);
}

TEST_F(StringTest, ConversionsOut)
{
    ZVStringRef s = Units({'A', 0xE9, 0x20AC, 0xD83D, 0xDE00, 'z'});
    ZVStringRef n = Native("A\xE9\x80z");

    // UTF-8 bytes as Python's codec writes them.
    char *utf8;
    uint32_t count;
    ASSERT_TRUE(ZVStringConvertToUTF8(s, utf8, count));
    EXPECT_EQ(std::string(utf8, count), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(utf8[count], 0);
    ZVMemoryDeallocate(utf8);
    ASSERT_TRUE(ZVStringConvertToUTF8String(n, utf8));
    EXPECT_STREQ(utf8, "A\xC3\xA9\xE2\x82\xACz");
    ZVMemoryDeallocate(utf8);
    ZVStringRef lone = Units({0xD800});
    ASSERT_TRUE(ZVStringConvertToUTF8(lone, utf8, count));
    EXPECT_EQ(std::string(utf8, count), "\xED\xA0\x80");
    ZVMemoryDeallocate(utf8);
    ZVValueRelease(lone);

    unichar_t *units;
    ASSERT_TRUE(ZVStringConvertToUTF16(n, units, count));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(units[2], 0x20AC);
    EXPECT_EQ(units[4], 0);
    ZVMemoryDeallocate(units);
    ASSERT_TRUE(ZVStringConvertToWString(s, units));
    EXPECT_EQ(units[3], 0xD83D);
    EXPECT_EQ(units[6], 0);
    ZVMemoryDeallocate(units);

    // Per code unit: a pair is two "?".
    char_t *bytes;
    ASSERT_TRUE(ZVStringConvertToNativeBuffer(s, bytes, count));
    EXPECT_EQ(count, 6u);
    EXPECT_STREQ(reinterpret_cast<char *>(bytes), "A\xE9\x80??z");
    ZVMemoryDeallocate(bytes);
    char *cstring;
    ASSERT_TRUE(ZVStringConvertToCString(n, cstring));
    EXPECT_STREQ(cstring, "A\xE9\x80z");
    ZVMemoryDeallocate(cstring);

    // The normalised forms compose first.
    ZVStringRef decomposed = Units({'e', 0x301, 0x3A9});
    ASSERT_TRUE(ZVStringNormalizedConvertToNativeBuffer(decomposed, bytes, count));
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(reinterpret_cast<char *>(bytes), "\xE9?");
    ZVMemoryDeallocate(bytes);
    ASSERT_TRUE(ZVStringNormalizedConvertToCString(decomposed, cstring));
    EXPECT_STREQ(cstring, "\xE9?");
    ZVMemoryDeallocate(cstring);
    ZVValueRelease(decomposed);

    // Reads of the text in parts stop at its end.
    unichar_t part[8];
    EXPECT_EQ(ZVStringGetChars(s, 4, 10, part), 2u);
    EXPECT_EQ(part[0], 0xDE00);
    char_t native_part[8];
    EXPECT_EQ(ZVStringGetNativeChars(s, 1, 2, native_part), 2u);
    EXPECT_EQ(native_part[1], 0x80);
    EXPECT_EQ(ZVStringGetNativeChars(n, 7, 2, native_part), 0u);
    ZVValueRelease(n);
    ZVValueRelease(s);
}

TEST_F(StringTest, DirectionOfTextThatMayHoldNonNativeCharacters)
{
    ZVStringRef latin = Native("abc");
    ZVStringRef hebrew = Units({'1', 0x5D0});
    ZVStringRef mixed = Units({0x3A9, 'a', 0x5D0});
    EXPECT_TRUE(ZVStringResolvesLeftToRight(latin));
    EXPECT_FALSE(ZVStringResolvesLeftToRight(hebrew));
    EXPECT_TRUE(ZVStringResolvesLeftToRight(mixed));
    ZVValueRelease(latin);
    ZVValueRelease(hebrew);
    ZVValueRelease(mixed);
}

} // namespace

namespace
{

// Texts of every length around the short copies' steps (4, 8 and 16 units), each unit its own.
std::string Sample(uint32_t length)
{
    std::string text;
    for (uint32_t i = 0; i < length; i++)
        text += char('a' + i % 26);
    return text;
}

} // namespace

TEST_F(StringTest, NativeCharsCopiedOutAreTheTextAndNothingBeyond)
{
    for (uint32_t length = 0; length <= 40; length++)
    {
        SCOPED_TRACE(length);
        std::string expected = Sample(length);
        ZVStringRef immutable = Native(expected.c_str()), indirect = nullptr;
        ASSERT_TRUE(ZVStringMutableCopy(immutable, indirect));
        ASSERT_TRUE(ZVStringHasFlag(indirect, kZVStringFlagIndirect));
        for (ZVStringRef string : {immutable, indirect})
        {
            char_t room[64];
            memset(room, '#', sizeof room);
            ASSERT_EQ(ZVStringCopyNativeChars(string, room, length), length);
            EXPECT_EQ(std::string(reinterpret_cast<char *>(room), length), expected);
            EXPECT_EQ(std::string(reinterpret_cast<char *>(room) + length, sizeof room - length),
                      std::string(sizeof room - length, '#'));
            // Too little room copies nothing.
            memset(room, '#', sizeof room);
            if (length != 0)
                EXPECT_EQ(ZVStringCopyNativeChars(string, room, length - 1), UINT32_MAX);
            EXPECT_EQ(std::string(reinterpret_cast<char *>(room), sizeof room), std::string(sizeof room, '#'));
        }
        // Reading left the indirect string as it was.
        EXPECT_TRUE(ZVStringHasFlag(indirect, kZVStringFlagIndirect));
        ZVValueRelease(indirect);
        ZVValueRelease(immutable);
    }
    ZVStringRef wide = Units({'a', 0x3B1});
    char_t room[8];
    EXPECT_EQ(ZVStringCopyNativeChars(wide, room, sizeof room), UINT32_MAX);
    ZVValueRelease(wide);
}

TEST_F(StringTest, NativeAppendsOfEveryShortLengthLeaveTheTextsJoined)
{
    // Appended in place (within capacity) and by growth, the texts end with their terminator.
    ZVStringRef string = nullptr;
    ASSERT_TRUE(ZVStringCreateMutable(0, string));
    std::string expected;
    for (uint32_t length = 0; length <= 40; length++)
    {
        std::string piece = Sample(length);
        ASSERT_TRUE(ZVStringAppendNativeChars(string, reinterpret_cast<const char_t *>(piece.data()), length));
        expected += piece;
        ASSERT_EQ(ZVStringGetLength(string), expected.size());
        const char_t *native = ZVStringGetNativeCharPointer(string);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(native), expected.size()), expected);
        EXPECT_EQ(native[expected.size()], 0);
    }
    ZVValueRelease(string);
}
