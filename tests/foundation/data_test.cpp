// Data values: creation, comparison, the four copy forms by the state of the argument, editing
// with its 64-byte growth, and the failure paths (no memory, sizes that would wrap).
#include <cstring>
#include <string>

#include "value_fixture.h"

namespace {

// Drives data values through their three states: immutable, mutable with bytes of its own, and
// mutable but indirect, reading the bytes of an immutable source. Small helpers build values and
// turn their contents into std::string, so that most checks compare plain text, while checks on
// identity, reference count, capacity and source show which path a call took. References are
// handed over and released by hand, and the calls ending in AndRelease consume one, so the order
// of retains and releases matters in the tests. The last test injects allocation failures and
// sizes near the 32-bit limit to show that a refused edit leaves the bytes intact.
class DataTest : public ValueLibraryTest {};

// The caller owns the one reference returned. EXPECT is used because gtest's ASSERT macros only
// compile in functions returning void, so a failed creation still returns, with a null pointer.
static ZVDataRef Make(const std::string &bytes)
{
    ZVDataRef d = nullptr;
    EXPECT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()), d));
    return d;
}

// Starts empty and appends, so the value owns its buffer. A mutable copy of an immutable value
// would start out indirect, which the tests of sharing must tell apart.
static ZVDataRef MakeMutable(const std::string &bytes)
{
    ZVDataRef d = nullptr;
    EXPECT_TRUE(ZVDataCreateMutable(0, d));
    EXPECT_TRUE(ZVDataAppendBytes(d, reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size())));
    return d;
}

// The length comes from the byte count, not from a terminator, so embedded zero bytes survive. The
// result is a copy and stays valid after the value is edited or released.
static std::string Bytes(ZVDataRef d)
{
    return std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(d)), ZVDataGetByteCount(d));
}

static bool IsIndirect(ZVDataRef d) { return (d->flags & kZVDataFlagIsIndirect) != 0; }

TEST_F(DataTest, CreationAndAccessors)
{
    ASSERT_NE(ZVEmptyData, nullptr);
    EXPECT_TRUE(ZVDataIsEmpty(ZVEmptyData));
    EXPECT_FALSE(ZVDataIsMutable(ZVEmptyData));

    ZVDataRef d = Make("hello");
    EXPECT_EQ(ZVDataGetByteCount(d), 5u);
    EXPECT_EQ(ZVDataGetByteAtIndex(d, 1), 'e');
    EXPECT_FALSE(ZVDataIsMutable(d));
    // A capacity of 0 goes with immutable data, even though five bytes are stored.
    EXPECT_EQ(d->capacity, 0u);
    ZVValueRelease(d);

    uint8_t *buffer;
    ASSERT_TRUE(ZVMemoryAllocateCopy("abc", 3, buffer));
    // The value takes over the buffer instead of copying it, as the pointer check shows. The test
    // therefore never frees the buffer itself.
    ASSERT_TRUE(ZVDataCreateWithBytesAndRelease(buffer, 3, d));
    EXPECT_EQ(ZVDataGetBytePointer(d), buffer);
    EXPECT_EQ(Bytes(d), "abc");
    ZVValueRelease(d);

    ZVStringRef text;
    static const unichar_t kUnits[] = {'a', 0x20AC, 0x4E00};
    ASSERT_TRUE(ZVStringCreateWithChars(kUnits, 3, text));
    ASSERT_TRUE(ZVDataCreateWithNativeText(text, d));
    // The euro sign, U+20AC, becomes the single native byte 0x80. U+4E00 has no native form and
    // becomes a question mark.
    EXPECT_EQ(Bytes(d), "a\x80?");
    ZVValueRelease(d);
    ZVValueRelease(text);
    ASSERT_TRUE(ZVStringCreateWithCString("native text", text));
    ASSERT_TRUE(ZVDataCreateWithNativeText(text, d));
    EXPECT_EQ(Bytes(d), "native text");
    ZVValueRelease(d);
    ZVValueRelease(text);

    ASSERT_TRUE(ZVDataCreateMutable(0, d));
    EXPECT_TRUE(ZVDataIsMutable(d));
    EXPECT_TRUE(ZVDataIsEmpty(d));
    ZVValueRelease(d);
}

TEST_F(DataTest, CompareAndRanges)
{
    struct Case { std::string a, b; int32_t result; };
    // A prefix sorts before the longer value, but a differing byte decides before length does: 01
    // 03 comes after 01 02 03. The 0xFF case gives 1 only if bytes compare as unsigned; as signed
    // char it would be -1. The results are exactly -1, 0 or 1.
    const Case kCases[] = {
        {std::string("\x01\x02", 2), std::string("\x01\x02\x03", 3), -1},
        {std::string("\x01\x03", 2), std::string("\x01\x02\x03", 3), 1},
        {"", "", 0},
        {"\xFF", "\x01", 1},
        {"abc", "abc", 0},
    };
    for (const Case &c : kCases)
    {
        ZVDataRef a = Make(c.a), b = Make(c.b);
        EXPECT_EQ(ZVDataCompareTo(a, b), c.result);
        EXPECT_EQ(ZVDataIsEqualTo(a, b), c.result == 0);
        ZVValueRelease(a);
        ZVValueRelease(b);
    }

    ZVDataRef ten = Make("0123456789");
    struct RangeCase { uint32_t start, count; const char *expected; };
    // Ranges are clamped to the ten bytes: start 8 with count 5 leaves two, and start 12 leaves
    // none. For start 3 with count 0xFFFFFFFF a plain 32-bit sum would wrap to 2, so the clamp
    // must not depend on that sum.
    static const RangeCase kRanges[] = {
        {8, 5, "89"}, {12, 1, ""}, {3, 0xFFFFFFFFu, "3456789"}, {0xFFFFFFFFu, 0xFFFFFFFFu, ""}, {2, 3, "234"},
    };
    for (const RangeCase &r : kRanges)
    {
        ZVDataRef range;
        ASSERT_TRUE(ZVDataCopyRange(ten, r.start, r.count, range));
        EXPECT_EQ(Bytes(range), r.expected);
        ZVValueRelease(range);
    }
    ZVDataRef range;
    // The next call consumes one reference, so an extra one is taken to keep the value alive. A
    // final count of 1 also shows that the extracted range holds no reference to it.
    ZVValueRetain(ten);
    ASSERT_TRUE(ZVDataCopyRangeAndRelease(ten, 1, 2, range));
    EXPECT_EQ(Bytes(range), "12");
    EXPECT_EQ(ten->references, 1);
    ZVValueRelease(range);

    // Equal bytes are equal whatever the forms, and describing data fails.
    ZVDataRef m = MakeMutable("0123456789");
    EXPECT_TRUE(ZVDataIsEqualTo(ten, m));
    ZVStringRef description;
    EXPECT_FALSE(ZVValueCopyDescription(m, description));
    ZVValueRelease(m);
    ZVValueRelease(ten);
}

TEST_F(DataTest, GrowthInStepsOf64)
{
    ZVDataRef d;
    ASSERT_TRUE(ZVDataCreateMutable(0, d));
    // Exactly 64 bytes fill one step with no spare room. The 65th byte then forces the next step,
    // 128.
    ASSERT_TRUE(ZVDataPad(d, 'x', 64));
    EXPECT_EQ(d->capacity, 64u);
    ASSERT_TRUE(ZVDataAppendByte(d, 'y'));
    EXPECT_EQ(d->capacity, 128u);
    EXPECT_EQ(ZVDataGetByteCount(d), 65u);
    ASSERT_TRUE(ZVDataRemoveRange(d, 0, 60));
    EXPECT_EQ(d->capacity, 128u); // removing never shrinks
    EXPECT_EQ(Bytes(d), "xxxxy");
    ZVValueRelease(d);

    // A fresh mutable copy of an immutable value grows from its exact size.
    ZVDataRef ten = Make("0123456789");
    ZVDataRef copy;
    ASSERT_TRUE(ZVDataMutableCopy(ten, copy));
    ASSERT_TRUE(ZVDataAppendByte(copy, '!'));
    EXPECT_EQ(ZVDataGetByteCount(copy), 11u);
    // The copy shares ten bytes until this first edit, which needs 11 and rounds up to 64.
    EXPECT_EQ(copy->capacity, 64u);
    EXPECT_EQ(Bytes(ten), "0123456789");
    EXPECT_EQ(Bytes(copy), "0123456789!");
    ZVValueRelease(copy);
    ZVValueRelease(ten);
}

TEST_F(DataTest, Editing)
{
    ZVDataRef d = MakeMutable("abc");
    auto b = [](const char *s) { return reinterpret_cast<const uint8_t *>(s); };
    ASSERT_TRUE(ZVDataPrependBytes(d, b("12"), 2));
    ASSERT_TRUE(ZVDataPrependByte(d, '0'));
    EXPECT_EQ(Bytes(d), "012abc");
    ASSERT_TRUE(ZVDataInsertBytes(d, 3, b("--"), 2));
    EXPECT_EQ(Bytes(d), "012--abc");
    ASSERT_TRUE(ZVDataReplaceRangeWithBytes(d, 3, 2, b("+"), 1));
    EXPECT_EQ(Bytes(d), "012+abc");
    // The count is cut to the three bytes after index 4, so "abc" is replaced by "xyzw".
    ASSERT_TRUE(ZVDataReplaceRangeWithBytes(d, 4, 0xFFFFFFFFu, b("xyzw"), 4));
    EXPECT_EQ(Bytes(d), "012+xyzw");
    ASSERT_TRUE(ZVDataReplaceRangeWithBytes(d, 100, 5, b("!"), 1)); // beyond the end: at the end
    EXPECT_EQ(Bytes(d), "012+xyzw!");
    ASSERT_TRUE(ZVDataRemoveRange(d, 1, 3));
    EXPECT_EQ(Bytes(d), "0xyzw!");
    // A start past the end removes nothing and still succeeds.
    ASSERT_TRUE(ZVDataRemoveRange(d, 50, 3));
    EXPECT_EQ(Bytes(d), "0xyzw!");

    // Bytes taken from the value's own buffer survive its growth.
    ASSERT_TRUE(ZVDataPad(d, '.', 100));
    ASSERT_TRUE(ZVDataAppendBytes(d, ZVDataGetBytePointer(d), 6));
    EXPECT_EQ(Bytes(d), "0xyzw!" + std::string(100, '.') + "0xyzw!");
    ZVValueRelease(d);

    // Editing a value with itself works on its bytes as they were.
    d = MakeMutable("abc");
    ASSERT_TRUE(ZVDataAppend(d, d));
    EXPECT_EQ(Bytes(d), "abcabc");
    ZVValueRelease(d);
    d = MakeMutable("abc");
    // The argument is the value being edited, so its three bytes must be read as they were before
    // the tail moves: "a", then "abc", then "bc".
    ASSERT_TRUE(ZVDataInsert(d, 1, d));
    EXPECT_EQ(Bytes(d), "aabcbc");
    // The first two bytes give way to all six old ones, so "aabcbc" is followed by the remaining
    // "bcbc".
    ASSERT_TRUE(ZVDataReplaceRange(d, 0, 2, d));
    EXPECT_EQ(Bytes(d), "aabcbcbcbc");
    ZVDataRef other = Make("<>");
    ASSERT_TRUE(ZVDataPrepend(d, other));
    EXPECT_EQ(Bytes(d), "<>aabcbcbcbc");
    ZVValueRelease(other);
    ZVValueRelease(d);

    // Immutable data is not edited.
    ZVDataRef immutable = Make("abc");
    EXPECT_FALSE(ZVDataAppendByte(immutable, 'd'));
    EXPECT_EQ(Bytes(immutable), "abc");
    ZVValueRelease(immutable);
}

TEST_F(DataTest, CopyForms)
{
    // ZVDataCopy.
    ZVDataRef immutable = Make("abc"), copy;
    ASSERT_TRUE(ZVDataCopy(immutable, copy));
    EXPECT_EQ(copy, immutable);
    EXPECT_EQ(immutable->references, 2);
    ZVValueRelease(copy);

    ZVDataRef m = MakeMutable("abc");
    // Copying a mutable value that owns its bytes yields an immutable value and turns the original
    // into an indirect view of it. No spare copy is made until one side is edited.
    ASSERT_TRUE(ZVDataCopy(m, copy));
    EXPECT_FALSE(ZVDataIsMutable(copy));
    EXPECT_TRUE(IsIndirect(m));
    EXPECT_EQ(m->source, copy);
    ZVDataRef again;
    ASSERT_TRUE(ZVDataCopy(m, again)); // indirect: its source
    EXPECT_EQ(again, copy);
    ZVValueRelease(again);
    // The edit first gives the view bytes of its own, since writing through the source would
    // change the copy too.
    ASSERT_TRUE(ZVDataAppendByte(m, 'd')); // the copy keeps its bytes
    EXPECT_EQ(Bytes(copy), "abc");
    EXPECT_EQ(Bytes(m), "abcd");
    ZVValueRelease(copy);
    ZVValueRelease(m);

    ZVDataRef empty;
    ASSERT_TRUE(ZVDataCreateMutable(0, empty));
    // An empty value is not frozen into a new object; the shared empty value is returned.
    ASSERT_TRUE(ZVDataCopy(empty, copy));
    EXPECT_EQ(copy, ZVEmptyData);
    ZVValueRelease(copy);
    ZVValueRelease(empty);

    // ZVDataCopyAndRelease.
    m = MakeMutable("xyz");
    ZVDataRef frozen;
    ASSERT_TRUE(ZVDataCopyAndRelease(m, frozen));
    EXPECT_EQ(frozen, m); // held once: frozen in place
    EXPECT_FALSE(ZVDataIsMutable(frozen));
    EXPECT_EQ(frozen->capacity, 0u);
    ZVValueRelease(frozen);

    m = MakeMutable("xyz");
    // With a second holder, freezing in place would make the value immutable under that holder.
    // The call must return another value and give up just one reference.
    ZVValueRetain(m);
    ASSERT_TRUE(ZVDataCopyAndRelease(m, frozen));
    EXPECT_NE(frozen, m);
    EXPECT_EQ(m->references, 1);
    EXPECT_EQ(Bytes(frozen), "xyz");
    EXPECT_EQ(Bytes(m), "xyz");
    ZVValueRelease(frozen);
    ZVValueRelease(m);

    // ZVDataMutableCopy and ZVDataMutableCopyAndRelease.
    ASSERT_TRUE(ZVDataMutableCopy(immutable, copy));
    EXPECT_TRUE(ZVDataIsMutable(copy));
    EXPECT_TRUE(IsIndirect(copy));
    EXPECT_EQ(copy->source, immutable);
    ZVDataRef second;
    // Copying an indirect value points the new one straight at the immutable source, so views do
    // not form chains.
    ASSERT_TRUE(ZVDataMutableCopy(copy, second));
    EXPECT_EQ(second->source, immutable);
    ZVValueRelease(second);
    ZVDataRef same;
    // The value is already mutable and held once, so it comes back as it is. Its reference moves
    // to the result, and only that is released.
    ASSERT_TRUE(ZVDataMutableCopyAndRelease(copy, same));
    EXPECT_EQ(same, copy);
    ZVValueRelease(same);

    ZVDataRef alone = Make("solo");
    // The sole reference is given up, so nobody else can see the immutable value become mutable in
    // place.
    ASSERT_TRUE(ZVDataMutableCopyAndRelease(alone, same));
    EXPECT_EQ(same, alone);
    EXPECT_TRUE(ZVDataIsMutable(same));
    ASSERT_TRUE(ZVDataAppendByte(same, '!'));
    EXPECT_EQ(Bytes(same), "solo!");
    ZVValueRelease(same);

    ZVValueRetain(immutable);
    ASSERT_TRUE(ZVDataMutableCopyAndRelease(immutable, copy));
    EXPECT_NE(copy, immutable);
    EXPECT_EQ(copy->source, immutable);
    // The count was 2 before the call. The new view takes one reference and the call drops one, so
    // it is 2 again.
    EXPECT_EQ(immutable->references, 2); // the test's and the copy's
    ZVValueRelease(copy);
    ZVValueRelease(immutable);
}

// An interned value is shared through the unique table, so it never changes in place.
TEST_F(DataTest, InternedDataIsNeverMadeMutableInPlace)
{
    ZVDataRef unique;
    ASSERT_TRUE(ZVValueInterAndRelease(Make("shared"), unique));
    // The count is 1 although the unique table also knows the value, so a count of 1 alone does
    // not prove that changing it in place is harmless.
    ASSERT_EQ(unique->references, 1);
    ZVDataRef m;
    ASSERT_TRUE(ZVDataMutableCopyAndRelease(ZVValueRetain(unique), m));
    EXPECT_NE(m, unique);
    ASSERT_TRUE(ZVDataAppendByte(m, '!'));
    EXPECT_EQ(Bytes(unique), "shared");

    // Editing a mutable copy whose source is interned and held by nothing else copies the bytes.
    ZVDataRef view;
    ASSERT_TRUE(ZVDataMutableCopy(unique, view));
    // The view now holds the last reference, so the test must not touch this pointer again. The
    // append below drops that reference, and the value goes away.
    ZVValueRelease(unique);
    ASSERT_TRUE(ZVDataAppendByte(view, '?'));
    EXPECT_EQ(Bytes(view), "shared?");
    ZVDataRef probe, found;
    ASSERT_TRUE(ZVValueInterAndRelease(Make("shared"), found)); // the old entry is gone cleanly
    probe = Make("shared");
    EXPECT_TRUE(ZVDataIsEqualTo(found, probe));
    ZVValueRelease(probe);
    ZVValueRelease(found);
    ZVValueRelease(view);
    ZVValueRelease(m);
}

TEST_F(DataTest, FailuresKeepTheBytes)
{
    // A mutable view that cannot get memory to stop sharing still shows its old bytes.
    ZVDataRef source = Make("keep me");
    ZVDataRef view;
    ASSERT_TRUE(ZVDataMutableCopy(source, view));
    __ZVMemoryFailAfter(1);
    EXPECT_FALSE(ZVDataAppendByte(view, '!'));
    EXPECT_EQ(ZVErrorFetch(), kZVErrorOutOfMemory);
    EXPECT_EQ(Bytes(view), "keep me");
    EXPECT_EQ(Bytes(source), "keep me");
    // The injected failure hits a single allocation, so the same append succeeds on a second try
    // with no reset.
    ASSERT_TRUE(ZVDataAppendByte(view, '!'));
    EXPECT_EQ(Bytes(view), "keep me!");
    ZVValueRelease(view);
    ZVValueRelease(source);

    // Growth that the allocator refuses leaves the value as it was.
    ZVDataRef d = MakeMutable(std::string(64, 'a'));
    __ZVMemoryFailAfter(1);
    EXPECT_FALSE(ZVDataAppendByte(d, 'b'));
    EXPECT_EQ(Bytes(d), std::string(64, 'a'));
    EXPECT_EQ(d->capacity, 64u);

    // Sizes that would wrap 32 bits fail cleanly, before any allocation.
    ZVErrorFetch();
    // 64 + 0xFFFFFFF0 wraps to 48, which would seem to fit the present capacity of 64.
    EXPECT_FALSE(ZVDataPad(d, 'x', 0xFFFFFFF0u));  // count + n wraps
    // The sum is 0xFFFFFFD0, and rounding that up to a multiple of 64 would wrap to 0.
    EXPECT_FALSE(ZVDataPad(d, 'x', 0xFFFFFF90u));  // fits, but not when rounded up to 64
    EXPECT_EQ(ZVErrorFetch(), kZVErrorOutOfMemory);
    EXPECT_EQ(ZVDataGetByteCount(d), 64u);
    ZVDataRef huge;
    // The requested capacity is itself too close to the limit to round up to 64. Nothing is
    // created, so there is nothing to release.
    EXPECT_FALSE(ZVDataCreateMutable(0xFFFFFFF0u, huge));
    ZVValueRelease(d);

    // A creator that fails leaves its out argument alone.
    ZVDataRef untouched = nullptr;
    __ZVMemoryFailAfter(1);
    EXPECT_FALSE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>("abc"), 3, untouched));
    EXPECT_EQ(untouched, nullptr);
}

} // namespace
