// Arrays: caseless and exact keys, growth and shrinking along the capacity table, removed
// slots, paths into nested arrays, identity equality, the copy-on-write forms, and a long run
// of random stores and removals checked against a plain map; runs of keys 1 to n walk as the
// table their stores build; keys stored as text act as their names.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/foundation.h"

namespace
{

// Runs each test between a start and an end of the foundation, so names, strings and arrays stay
// within the test that made them. The helpers below turn std::string into names, strings and
// stored elements, and turn values back into text for the comparisons. A reference made by a
// create or copy call belongs to the test, which releases it before TearDown; a value handed out
// by a fetch or an iteration is read in place and not released.
class ArrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, while TearDown still
        // runs.
        ASSERT_TRUE(ZVFoundationInitialize());
        ZVErrorFetch();
    }
    void TearDown() override { ZVFoundationFinalize(); }
};

ZVNameRef Name(const std::string &text)
{
    ZVNameRef name = nullptr;
    EXPECT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text.data()), uint32_t(text.size()), name));
    return name;
}

// Owned by the caller like the result of Name, but read through c_str(), so the text ends at its
// first zero byte.
ZVStringRef Str(const std::string &text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(text.c_str(), string));
    return string;
}

// Takes a name or a string and nothing else: whatever is not a name is cast to a string unchecked,
// so an array or ZVTrue must not be passed. The string behind a name is borrowed and not released
// here.
std::string Text(ZVValueRef value)
{
    ZVStringRef string = ZVValueGetTypeCode(value) == kZVValueTypeCodeName ? ZVNameGetString(reinterpret_cast<ZVNameRef>(value))
                                                                          : reinterpret_cast<ZVStringRef>(value);
    // Sized before the copy, because the characters are written straight into its buffer.
    std::string text(ZVStringGetLength(string), '\0');
    ZVStringGetNativeChars(string, 0, uint32_t(text.size()), reinterpret_cast<char_t *>(text.data()));
    return text;
}

ZVArrayRef Mutable()
{
    ZVArrayRef array = nullptr;
    EXPECT_TRUE(ZVArrayCreateMutable(array));
    return array;
}

// Stores value text under key text.
void Store(ZVArrayRef array, const std::string &key, const std::string &value, bool case_sensitive = false)
{
    // The key and the value are released right after the store. Later fetches still read them, so
    // the array has to keep both alive by itself.
    ZVNameRef name = Name(key);
    ZVStringRef string = Str(value);
    EXPECT_TRUE(ZVArrayStoreElement(array, case_sensitive, name, string));
    ZVValueRelease(name);
    ZVValueRelease(string);
}

// Answers with a copy of the text, so the result outlives a later change to the array. "<absent>"
// stands for a failed lookup and must not be used as a stored value, or the two could not be told
// apart.
std::string Fetch(ZVArrayRef array, const std::string &key, bool case_sensitive = false)
{
    ZVNameRef name = Name(key);
    ZVValueRef value = nullptr;
    bool found = ZVArrayFetchElement(array, case_sensitive, name, value);
    ZVValueRelease(name);
    return found ? Text(value) : "<absent>";
}

// Expects success even when the key is not there. CaselessAndExactKeys relies on this when it
// removes "fOO" exactly and the count stays at 2.
void Remove(ZVArrayRef array, const std::string &key, bool case_sensitive = false)
{
    ZVNameRef name = Name(key);
    EXPECT_TRUE(ZVArrayRemoveElement(array, case_sensitive, name));
    ZVValueRelease(name);
}

TEST_F(ArrayTest, CaselessAndExactKeys)
{
    ZVArrayRef array = Mutable();
    Store(array, "Foo", "1");
    Store(array, "FOO", "2");
    EXPECT_EQ(ZVArrayGetCount(array), 1u);
    EXPECT_EQ(Fetch(array, "foo"), "2");
    EXPECT_EQ(Fetch(array, "foo", true), "<absent>");
    // A walk starts at position 0, and each call moves the position on. The caseless store of
    // "FOO" replaced the value alone, so the one key left still has its first spelling, "Foo".
    uintptr_t position = 0;
    ZVNameRef key = nullptr;
    ZVValueRef value = nullptr;
    ASSERT_TRUE(ZVArrayIterate(array, position, key, value));
    EXPECT_EQ(Text(reinterpret_cast<ZVValueRef>(key)), "Foo");

    // An exact store does not match "Foo", so "FOO" becomes a second element: the array now holds
    // Foo=2 and FOO=3.
    Store(array, "FOO", "3", true);
    EXPECT_EQ(ZVArrayGetCount(array), 2u);
    EXPECT_EQ(Fetch(array, "FOO", true), "3");
    EXPECT_EQ(Fetch(array, "Foo", true), "2");
    // No key is spelled "fOO", so an exact removal finds nothing although two keys match it
    // without regard to case.
    Remove(array, "fOO", true);
    EXPECT_EQ(ZVArrayGetCount(array), 2u);
    ZVValueRelease(array);
}

TEST_F(ArrayTest, GrowsAndShrinksAlongTheCapacities)
{
    ZVArrayRef array = Mutable();
    // A new array has no slots at all; the first store takes it to 3.
    EXPECT_EQ(__ZVArrayGetCapacity(array), 0u);
    std::vector<uint32_t> capacities;
    for (int i = 1; i <= 12; i++)
    {
        ZVStringRef value = Str("v");
        ASSERT_TRUE(ZVArrayStoreElementWithIndex(array, i, value));
        ZVValueRelease(value);
        capacities.push_back(__ZVArrayGetCapacity(array));
    }
    // Read by count: 3 slots serve up to 3 elements, 7 slots up to 6, and 13 slots up to 11. The
    // 4th, 7th and 12th stores are therefore the ones that grow the table. The other tests choose
    // their element counts by these limits.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{3, 3, 3, 7, 7, 7, 13, 13, 13, 13, 13, 23}));

    // 23 slots (index 4) shrink once the count falls below the load of index 2.
    for (int i = 12; i >= 6; i--)
        Remove(array, std::to_string(i));
    // Seven removals leave 5 of the 12 elements. That is below 6, the most that 7 slots hold, so
    // the table goes from 23 slots straight to 7 and passes over 13.
    EXPECT_EQ(__ZVArrayGetCapacity(array), 7u);
    EXPECT_EQ(ZVArrayGetCount(array), 5u);
    // An array of 7 slots never shrinks.
    for (int i = 5; i >= 2; i--)
        Remove(array, std::to_string(i));
    // One element would fit in 3 slots, yet the capacity stays at 7.
    EXPECT_EQ(__ZVArrayGetCapacity(array), 7u);
    EXPECT_EQ(Fetch(array, "1"), "v");
    ZVValueRelease(array);

    // The same rule one step lower: nine keys need 13 slots, and removing k0 to k6 leaves 2, below
    // the 3 that the smallest table holds. The capacity drops from 13 to 3, and k8 must survive
    // the move.
    ZVArrayRef thirteen = Mutable();
    for (int i = 0; i < 9; i++)
        Store(thirteen, "k" + std::to_string(i), "v");
    ASSERT_EQ(__ZVArrayGetCapacity(thirteen), 13u);
    for (int i = 0; i < 7; i++)
        Remove(thirteen, "k" + std::to_string(i));
    EXPECT_EQ(__ZVArrayGetCapacity(thirteen), 3u);
    EXPECT_EQ(Fetch(thirteen, "k8"), "v");
    ZVValueRelease(thirteen);
}

// The slot a key occupies: the iteration position just past it.
int64_t SlotOf(ZVArrayRef array, ZVNameRef key)
{
    // Iteration leaves the position one past the slot it reports, hence the subtraction. Keys are
    // compared by pointer, so the caller has to pass the same name record it stored; a key that is
    // not found gives -1.
    uintptr_t position = 0;
    ZVNameRef found = nullptr;
    ZVValueRef value = nullptr;
    while (ZVArrayIterate(array, position, found, value))
        if (found == key)
            return int64_t(position) - 1;
    return -1;
}

// Builds a full table of 7 in which three keys share one home slot, to show where a colliding key
// lands, that a removed slot is passed over and not filled again, and that a search still ends
// when no empty slot is left. The keys are picked by their hash at run time, so the test does not
// depend on which name hashes where.
TEST_F(ArrayTest, ProbesPassRemovedSlotsAndUseTheEmptyOne)
{
    // Keys named k0, k1, ... sorted by their home slot in a table of 7.
    std::vector<std::vector<ZVNameRef>> by_home(7);
    // 200 names over 7 homes are meant to give every home a key and one home at least three. The
    // names stay referenced until the end, because SlotOf compares them by pointer.
    for (int i = 0; i < 200; i++)
    {
        ZVNameRef name = Name("k" + std::to_string(i));
        by_home[__ZVNameHash(name) % 7].push_back(name);
    }
    uint32_t h = 0;
    while (by_home[h].size() < 3)
        h++;
    // All three want slot h. With a at h, b moves on to h + 1, and c is left for h + 2. The homes
    // wrap around: for h = 6 these are slots 6, 0 and 1.
    ZVNameRef a = by_home[h][0], b = by_home[h][1], c = by_home[h][2];
    ZVArrayRef array = Mutable();
    // Four fillers at the four homes outside h, h + 1 and h + 2.
    std::vector<ZVNameRef> fillers;
    // Adding 7 before subtracting keeps the unsigned distance from going below zero. For h = 5,
    // home 1 gives (1 + 7 - 5) % 7 = 3 and gets a filler, while home 0 gives 2 and stays free.
    for (uint32_t home = 0; home < 7; home++)
        if ((home + 7 - h) % 7 > 2)
        {
            ASSERT_FALSE(by_home[home].empty());
            fillers.push_back(by_home[home][0]);
            ASSERT_TRUE(ZVArrayStoreElement(array, true, by_home[home][0], ZVTrue));
        }
    // The fourth filler is the store that grows the table from 3 to 7 slots. The home slots above
    // were worked out modulo 7, so the rest of the test needs exactly this capacity.
    ASSERT_EQ(__ZVArrayGetCapacity(array), 7u);
    ASSERT_TRUE(ZVArrayStoreElement(array, true, a, ZVTrue));
    ASSERT_TRUE(ZVArrayStoreElement(array, true, b, ZVTrue));
    EXPECT_EQ(SlotOf(array, a), int64_t(h));
    EXPECT_EQ(SlotOf(array, b), int64_t((h + 1) % 7));

    // Leaves a removed slot at h. The probe for c passes it and b and takes h + 2, the last empty
    // slot; the table then has six elements, one removed slot and nothing empty.
    ASSERT_TRUE(ZVArrayRemoveElement(array, true, a));
    ASSERT_TRUE(ZVArrayStoreElement(array, true, c, ZVFalse));
    EXPECT_EQ(SlotOf(array, c), int64_t((h + 2) % 7));
    EXPECT_EQ(__ZVArrayGetCapacity(array), 7u);
    ZVValueRef value = nullptr;
    // With no empty slot to stop at, the search for a has to end after going round the table.
    EXPECT_FALSE(ZVArrayFetchElement(array, true, a, value));
    ASSERT_TRUE(ZVArrayFetchElement(array, true, c, value));
    EXPECT_EQ(value, ZVFalse);

    // The next store reaches the maximum load: the table grows and the removed slot is gone.
    ASSERT_TRUE(ZVArrayStoreElement(array, true, a, ZVTrue));
    // The seventh element is one more than 7 slots may hold. Moving to 13 slots re-places the
    // elements, so the fillers are looked up again to show that none was lost.
    EXPECT_EQ(__ZVArrayGetCapacity(array), 13u);
    EXPECT_EQ(ZVArrayGetCount(array), 7u);
    for (ZVNameRef key : fillers)
        EXPECT_TRUE(ZVArrayFetchElement(array, true, key, value));
    ZVValueRelease(array);
    for (auto &names : by_home)
        for (ZVNameRef name : names)
            ZVValueRelease(name);
}

TEST_F(ArrayTest, IndexKeysAreDecimalText)
{
    ZVArrayRef array = Mutable();
    Store(array, "-3", "minus three");
    ZVValueRef value = nullptr;
    // An index matches a key by its decimal text, sign included: -3 finds "-3", and 3 does not.
    ASSERT_TRUE(ZVArrayFetchElementWithIndex(array, -3, value));
    EXPECT_EQ(Text(value), "minus three");
    EXPECT_FALSE(ZVArrayFetchElementWithIndex(array, 3, value));
    // A table finds and replaces the key of an index by its text, whatever form the text has.
    const unichar_t wide[] = {'1', '2'};
    // The same digits, made from 16-bit units this time, must still be found by the index 12.
    ZVNameRef twelve = nullptr;
    ASSERT_TRUE(ZVNameCreateWithChars(wide, 2, twelve));
    ZVStringRef text = Str("twelve");
    ASSERT_TRUE(ZVArrayStoreElement(array, false, twelve, text));
    Store(array, "012", "leading zero");
    ASSERT_TRUE(ZVArrayFetchElementWithIndex(array, 12, value));
    EXPECT_EQ(Text(value), "twelve");
    ASSERT_TRUE(ZVArrayStoreElementWithIndex(array, 12, ZVTrue));
    // The store by index replaced the value of "12" and added nothing; the three keys are "-3",
    // "12" and "012". The leading zero makes the last one a key that no index reaches.
    EXPECT_EQ(ZVArrayGetCount(array), 3u);
    ASSERT_TRUE(ZVArrayFetchElement(array, true, twelve, value));
    EXPECT_EQ(value, reinterpret_cast<ZVValueRef>(ZVTrue));
    EXPECT_EQ(Fetch(array, "012"), "leading zero");
    EXPECT_FALSE(ZVArrayFetchElementWithIndex(array, 120, value));
    ZVValueRelease(twelve);
    ZVValueRelease(text);
    ZVValueRelease(array);
}

TEST_F(ArrayTest, Paths)
{
    ZVArrayRef array = Mutable();
    Store(array, "a", "plain");
    ZVNameRef path[] = {Name("a"), Name("b"), Name("c")};
    ZVStringRef deep = Str("deep");
    // "a" holds the string "plain", which is no array, so the store replaces it with a new array
    // that holds "b".
    ASSERT_TRUE(ZVArrayStoreElementOnPath(array, false, path, 2, deep));
    ZVValueRef value = nullptr;
    ASSERT_TRUE(ZVArrayFetchElementOnPath(array, false, path, 2, value));
    EXPECT_EQ(Text(value), "deep");
    ASSERT_TRUE(ZVArrayFetchElement(array, false, path[0], value));
    EXPECT_EQ(ZVValueGetTypeCode(value), kZVValueTypeCodeArray);
    // Through a value that is not an array.
    EXPECT_FALSE(ZVArrayFetchElementOnPath(array, false, path, 3, value));
    // Removing below a string changes nothing and still counts as success; the fetch through the
    // same string fails.
    EXPECT_TRUE(ZVArrayRemoveElementOnPath(array, false, path, 3));
    // Does to "b" what the first path store did to "a": the string "deep" gives way to an array
    // holding "c".
    ASSERT_TRUE(ZVArrayStoreElementOnPath(array, false, path, 3, deep));
    ASSERT_TRUE(ZVArrayFetchElementOnPath(array, false, path, 3, value));
    EXPECT_EQ(Text(value), "deep");
    ASSERT_TRUE(ZVArrayRemoveElementOnPath(array, false, path, 3));
    EXPECT_FALSE(ZVArrayFetchElementOnPath(array, false, path, 3, value));
    // Removing the last element of the inner array leaves that array in place, now empty, so the
    // shorter path is still found.
    EXPECT_TRUE(ZVArrayFetchElementOnPath(array, false, path, 2, value));
    ZVValueRelease(deep);
    for (ZVNameRef n : path)
        ZVValueRelease(n);
    ZVValueRelease(array);
}

TEST_F(ArrayTest, EqualityIsByValueIdentity)
{
    // Two strings of equal text but separate records. Arrays compare their values by record, so a
    // and b differ although both read k=1.
    ZVStringRef one = Str("1"), other_one = Str("1");
    ZVNameRef key = Name("k");
    ZVArrayRef a = Mutable(), b = Mutable(), c = Mutable();
    ASSERT_TRUE(ZVArrayStoreElement(a, true, key, one));
    ASSERT_TRUE(ZVArrayStoreElement(b, true, key, other_one));
    EXPECT_FALSE(ZVArrayIsEqualTo(a, b));
    // The same value records with another capacity.
    for (int i = 0; i < 4; i++)
        Store(c, "x" + std::to_string(i), "v");
    // The fifth element of c, which has had 7 slots since the fourth. Tables of 7 do not shrink,
    // so after the removals c holds one element in 7 slots and a holds the same one in 3.
    ASSERT_TRUE(ZVArrayStoreElement(c, true, key, one));
    for (int i = 0; i < 4; i++)
        Remove(c, "x" + std::to_string(i));
    EXPECT_NE(__ZVArrayGetCapacity(a), __ZVArrayGetCapacity(c));
    EXPECT_TRUE(ZVArrayIsEqualTo(a, c));
    EXPECT_TRUE(ZVValueIsEqualTo(a, c));
    for (ZVValueRef v : {reinterpret_cast<ZVValueRef>(one), reinterpret_cast<ZVValueRef>(other_one),
                         reinterpret_cast<ZVValueRef>(key), reinterpret_cast<ZVValueRef>(a),
                         reinterpret_cast<ZVValueRef>(b), reinterpret_cast<ZVValueRef>(c)})
        ZVValueRelease(v);
}

TEST_F(ArrayTest, CopiesAreLazyAndIndependent)
{
    ZVArrayRef source = Mutable();
    Store(source, "a", "1");
    ZVArrayRef copy = nullptr;
    ASSERT_TRUE(ZVArrayMutableCopy(source, copy));
    // One store adds a key and the next replaces one; neither may show through in the source.
    Store(copy, "b", "2");
    Store(copy, "a", "changed");
    EXPECT_EQ(Fetch(source, "a"), "1");
    EXPECT_EQ(Fetch(source, "b"), "<absent>");
    EXPECT_EQ(Fetch(copy, "a"), "changed");

    // An immutable copy is unchanged by later stores into its source.
    ZVArrayRef frozen = nullptr;
    ASSERT_TRUE(ZVArrayCopy(source, frozen));
    EXPECT_FALSE(ZVArrayIsMutable(frozen));
    Store(source, "a", "later");
    EXPECT_EQ(Fetch(frozen, "a"), "1");
    ZVArrayRef again = nullptr;
    ASSERT_TRUE(ZVArrayCopy(frozen, again));
    // Copying an array that is already immutable gives back the same record with one more
    // reference, which is why again is released separately from frozen.
    EXPECT_EQ(again, frozen);
    ZVValueRelease(again);

    // Nested arrays are copied only along the changed path.
    ZVNameRef path[] = {Name("inner"), Name("x")};
    ZVStringRef v = Str("v");
    ASSERT_TRUE(ZVArrayStoreElementOnPath(source, false, path, 2, v));
    ZVArrayRef nested = nullptr;
    ASSERT_TRUE(ZVArrayMutableCopy(source, nested));
    ZVStringRef w = Str("w");
    // The inner array is shared by source and nested until this store, which has to copy it before
    // changing x.
    ASSERT_TRUE(ZVArrayStoreElementOnPath(nested, false, path, 2, w));
    ZVValueRef value = nullptr;
    ASSERT_TRUE(ZVArrayFetchElementOnPath(source, false, path, 2, value));
    EXPECT_EQ(Text(value), "v");
    ASSERT_TRUE(ZVArrayFetchElementOnPath(nested, false, path, 2, value));
    EXPECT_EQ(Text(value), "w");
    for (ZVNameRef n : path)
        ZVValueRelease(n);
    ZVValueRelease(v);
    ZVValueRelease(w);

    // A copy that consumes a sole reference freezes in place, values included.
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVStringCreateMutable(0, text));
    ASSERT_TRUE(ZVStringAppendNativeChars(text, reinterpret_cast<const char_t *>("abc"), 3));
    ZVArrayRef sole = Mutable();
    ZVNameRef key = Name("t");
    ASSERT_TRUE(ZVArrayStoreElement(sole, false, key, text));
    ZVArrayRef result = nullptr;
    // Uses up the reference held in sole. From here on the array is released through result and
    // later reopened, never through sole, which serves only for comparing pointers.
    ASSERT_TRUE(ZVArrayCopyAndRelease(sole, result));
    EXPECT_EQ(result, sole);
    EXPECT_FALSE(ZVArrayIsMutable(result));
    ASSERT_TRUE(ZVArrayFetchElement(result, false, key, value));
    EXPECT_FALSE(ZVStringIsMutable(reinterpret_cast<ZVStringRef>(value)));
    // The test still holds the mutable text it stored, so freezing must have given the array a
    // value of its own: text grows to "abcdef" while the element stays "abc".
    ASSERT_TRUE(ZVStringAppendNativeChars(text, reinterpret_cast<const char_t *>("def"), 3));
    EXPECT_EQ(Text(value), "abc");
    ZVArrayRef reopened = nullptr;
    ASSERT_TRUE(ZVArrayMutableCopyAndRelease(result, reopened));
    // Again the sole reference is handed over, so the same record becomes mutable and one release
    // of reopened ends it.
    EXPECT_EQ(reopened, sole);
    EXPECT_TRUE(ZVArrayIsMutable(reopened));
    ZVValueRelease(reopened);
    ZVValueRelease(text);
    ZVValueRelease(key);

    for (ZVArrayRef a : {source, copy, frozen, nested})
        ZVValueRelease(a);
}

TEST_F(ArrayTest, CreationIterationAndApply)
{
    ZVNameRef keys[] = {Name("a"), Name("B"), Name("b")};
    ZVStringRef one = Str("1"), two = Str("2"), three = Str("3");
    ZVValueRef values[] = {reinterpret_cast<ZVValueRef>(one), reinterpret_cast<ZVValueRef>(two),
                           reinterpret_cast<ZVValueRef>(three)};
    ZVArrayRef array = nullptr;
    // The pairs are stored in order and without regard to case: "b" replaces the value of "B" but
    // not its spelling, which gives the two elements a=1 and B=3.
    ASSERT_TRUE(ZVArrayCreateWithKeysAndValues(false, keys, values, 3, array));
    EXPECT_FALSE(ZVArrayIsMutable(array));
    EXPECT_EQ(ZVArrayGetCount(array), 2u);
    EXPECT_EQ(Fetch(array, "b"), "3");
    // An immutable array is never changed.
    EXPECT_FALSE(ZVArrayStoreElement(array, false, keys[0], two));
    EXPECT_FALSE(ZVArrayRemoveElement(array, false, keys[0]));
    EXPECT_EQ(Fetch(array, "a"), "1");

    std::map<std::string, std::string> seen;
    uintptr_t position = 0;
    ZVNameRef key = nullptr;
    ZVValueRef value = nullptr;
    while (ZVArrayIterate(array, position, key, value))
        seen[Text(reinterpret_cast<ZVValueRef>(key))] = Text(value);
    EXPECT_EQ(seen, (std::map<std::string, std::string>{{"a", "1"}, {"B", "3"}}));

    int calls = 0;
    // The callback's answer decides whether the walk goes on. The first call raises the counter to
    // 1, and 1 < 1 is false, so the walk stops there and reports false. The second callback always
    // answers true and sees both elements.
    EXPECT_FALSE(ZVArrayApply(
        array, [](void *context, ZVArrayRef, ZVNameRef, ZVValueRef) { return ++*static_cast<int *>(context) < 1; },
        &calls));
    EXPECT_EQ(calls, 1);
    calls = 0;
    EXPECT_TRUE(ZVArrayApply(
        array, [](void *context, ZVArrayRef, ZVNameRef, ZVValueRef) { return ++*static_cast<int *>(context) > 0; },
        &calls));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(ZVArrayIsEmpty(ZVEmptyArray));
    for (ZVNameRef n : keys)
        ZVValueRelease(n);
    for (ZVStringRef s : {one, two, three})
        ZVValueRelease(s);
    ZVValueRelease(array);
}

// The keys of a walk in slot order, with their values.
std::string Walk(ZVArrayRef array)
{
    // Not a plain read: walking an array held as a run turns it into a table, and the run tests
    // call this for that effect as well as for the text.
    std::string walked;
    uintptr_t position = 0;
    ZVNameRef key = nullptr;
    ZVValueRef value = nullptr;
    while (ZVArrayIterate(array, position, key, value))
        walked += Text(reinterpret_cast<ZVValueRef>(key)) + "=" + Text(value) + " ";
    return walked;
}

void StoreIndex(ZVArrayRef array, int32_t index, const std::string &value)
{
    ZVStringRef string = Str(value);
    EXPECT_TRUE(ZVArrayStoreElementWithIndex(array, index, string));
    ZVValueRelease(string);
}

// Keys 1 to n stored in order are held as a run; whenever a walk, a removal or another key needs
// the table, it comes out slot for slot as the stores would have built it: a run walked (or
// broken) after k stores and then continued walks as one walked only at the end.
TEST_F(ArrayTest, RunsBuildTheTableOfTheirStores)
{
    // 3 fills the smallest table, and 4, 7 and 12 are the counts at which the capacity grows; the
    // others lie between or beyond.
    for (int n : {1, 3, 4, 7, 12, 20, 53, 400})
    {
        SCOPED_TRACE(n);
        ZVArrayRef whole = Mutable();
        for (int i = 1; i <= n; i++)
            StoreIndex(whole, i, "v" + std::to_string(i));
        const ZVValueRef *values = nullptr;
        uint32_t count = 0;
        ASSERT_TRUE(ZVArrayFetchRun(whole, values, count));
        EXPECT_EQ(count, uint32_t(n));
        EXPECT_EQ(Fetch(whole, std::to_string(n)), "v" + std::to_string(n));
        EXPECT_EQ(Fetch(whole, "0" + std::to_string(n)), "<absent>");
        std::string expected = Walk(whole);
        // The walk above needed the table, so the array is no longer offered as a run.
        EXPECT_FALSE(ZVArrayFetchRun(whole, values, count));
        // For small n some of these coincide, and for n = 1 two of them are 0, which no step
        // reaches, so that part is walked only at the end.
        for (int k : {1, n / 2, n - 1})
        {
            ZVArrayRef part = Mutable();
            for (int i = 1; i <= n; i++)
            {
                // Keys by name and by index alike, the run walked after k of them.
                if (i % 2)
                    Store(part, std::to_string(i), "v" + std::to_string(i));
                else
                    StoreIndex(part, i, "v" + std::to_string(i));
                if (i == k)
                    Walk(part);
            }
            // The text lists elements in slot order, so equality here means the same slots and not
            // just the same contents.
            EXPECT_EQ(Walk(part), expected);
            ZVValueRelease(part);
        }
        // A copy shares the run; a change to one side leaves the other as it was.
        ZVArrayRef source = Mutable(), copy = nullptr;
        for (int i = 1; i <= n; i++)
            StoreIndex(source, i, "v" + std::to_string(i));
        ASSERT_TRUE(ZVArrayMutableCopy(source, copy));
        StoreIndex(copy, 1, "changed");
        // The source goes on from n to n + 1 while the copy changes key 1, so each side shows
        // whether the other's change leaked into it.
        StoreIndex(source, n + 1, "more");
        EXPECT_EQ(Fetch(source, "1"), "v1");
        EXPECT_EQ(Fetch(copy, "1"), "changed");
        EXPECT_EQ(Fetch(copy, std::to_string(n + 1)), "<absent>");
        EXPECT_EQ(ZVArrayGetCount(copy), uint32_t(n));
        EXPECT_TRUE(ZVArrayIsEqualTo(whole, whole));
        ZVArrayRef frozen = nullptr;
        ASSERT_TRUE(ZVArrayCopy(copy, frozen));
        EXPECT_TRUE(ZVArrayIsEqualTo(frozen, copy));
        for (ZVArrayRef a : {whole, source, copy, frozen})
            ZVValueRelease(a);
    }
}

// Random stores and removals, with copies taken along the way, against a plain map: over names,
// and over whole-number keys mostly stored in order (by index or by name), so that runs start,
// grow and break.
TEST_F(ArrayTest, RandomOperationsMatchAMap)
{
    for (bool numbers : {false, true})
    {
        SCOPED_TRACE(numbers);
        // The fixed seed repeats the same operations on each run, so a failing step can be reached
        // again.
        std::mt19937 random(1234);
        ZVArrayRef array = Mutable();
        std::map<std::string, std::string> model;
        std::vector<std::pair<ZVArrayRef, std::map<std::string, std::string>>> snapshots;
        int next = 1;
        for (int step = 0; step < 4000; step++)
        {
            // Drawn even when the line below replaces it. Three times in four, number keys run 1,
            // 2, ... 299 and after that fall at random in 1 to 299; the remaining quarter may also
            // pick 0. No key goes past 299, which lets the final check cover all of them with 300
            // lookups.
            int pick = int(random() % 300);
            if (numbers && random() % 4 != 0)
                pick = next < 300 ? next++ : 1 + pick % 299;
            std::string key = numbers ? std::to_string(pick) : "key" + std::to_string(pick);
            int action = random() % 10;
            // Of ten actions, six store, three remove and one takes a copy. Number keys go in by
            // index on odd steps and by name on even ones.
            if (action < 6 && numbers && step % 2)
            {
                std::string value = std::to_string(step);
                StoreIndex(array, pick, value);
                model[key] = value;
            }
            else if (action < 6)
            {
                std::string value = std::to_string(step);
                Store(array, key, value, true);
                model[key] = value;
            }
            else if (action < 9)
            {
                Remove(array, key, true);
                model.erase(key);
            }
            else if (snapshots.size() < 8)
            {
                ZVArrayRef copy = nullptr;
                ASSERT_TRUE(step % 2 ? ZVArrayCopy(array, copy) : ZVArrayMutableCopy(array, copy));
                // The model is copied along with the array. Odd steps take an immutable copy and
                // even steps a mutable one; both must still match their model after the source has
                // changed further.
                snapshots.emplace_back(copy, model);
            }
            ASSERT_EQ(ZVArrayGetCount(array), model.size());
        }
        for (int i = 0; i < 300; i++)
        {
            std::string key = numbers ? std::to_string(i) : "key" + std::to_string(i);
            auto it = model.find(key);
            EXPECT_EQ(Fetch(array, key, true), it == model.end() ? "<absent>" : it->second);
            ZVValueRef value = nullptr;
            if (numbers)
                EXPECT_EQ(ZVArrayFetchElementWithIndex(array, i, value) ? Text(value) : "<absent>",
                          it == model.end() ? "<absent>" : it->second);
        }
        for (auto &[copy, expected] : snapshots)
        {
            ASSERT_EQ(ZVArrayGetCount(copy), expected.size());
            for (auto &[key, value] : expected)
                EXPECT_EQ(Fetch(copy, key, true), value);
            ZVValueRelease(copy);
        }
        ZVValueRelease(array);
    }
}

} // namespace

namespace
{

ZVStringRef Units(const std::u16string &text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size()), string));
    return string;
}

// The walk of an array as names (by identity) and value texts.
std::vector<std::pair<ZVNameRef, std::string>> Walked(ZVArrayRef array)
{
    // Keys are kept as pointers: Text reads native characters, and some of the keys compared here
    // lie outside them.
    std::vector<std::pair<ZVNameRef, std::string>> walked;
    uintptr_t position = 0;
    ZVNameRef key = nullptr;
    ZVValueRef value = nullptr;
    while (ZVArrayIterate(array, position, key, value))
        walked.emplace_back(key, Text(value));
    return walked;
}

// Looks at the value only when the lookup succeeded, so a failed lookup may leave anything in it.
std::string Found(bool found, ZVValueRef value) { return found ? Text(value) : "<absent>"; }

} // namespace

// Keys stored as text or as native characters are found, replaced, removed and walked as their
// names are: twin arrays take the same random stores, one always by name and the other by text or
// by characters (native keys) for most of them, so that its slots hold both kinds, under either
// case option, through runs of index keys, copies and removals; every key is then looked up by
// name, by text and by characters in both, and both walk alike.
TEST_F(ArrayTest, TextKeysActAsTheirNames)
{
    // The loop picks its first three keys by position: entries 5, 6 and 7 must remain "1", "2" and
    // "3". The other entries pair spellings that differ in case, accents or a leading zero. The
    // test does not say which of them match without regard to case, only that both arrays agree on
    // it.
    const std::vector<std::u16string> texts = {u"Foo", u"FOO", u"foo", u"k1", u"K1", u"1", u"2", u"3", u"01",
                                               u"", u"\u0416", u"\u0436", u"\u00e9", u"e\u0301", u"\u00c9",
                                               u"stra\u00dfe", u"STRASSE", u"x y"};
    std::mt19937 random(99);
    ZVArrayRef named = Mutable(), texted = Mutable();
    std::vector<std::pair<ZVArrayRef, ZVArrayRef>> copies;
    for (int step = 0; step < 3000; step++)
    {
        // Index keys first, so that both arrays start as runs.
        size_t pick = step < 3 ? 5 + step : random() % texts.size();
        bool case_sensitive = random() % 3 == 0;
        ZVStringRef text = Units(texts[pick]);
        ZVNameRef name = nullptr;
        ASSERT_TRUE(ZVNameCreate(text, name));
        int action = int(random() % 10);
        if (action < 6)
        {
            // One record goes into both arrays. Array equality compares values by record, so two
            // strings of equal text would make the comparison at the end fail.
            ZVValueRef value = reinterpret_cast<ZVValueRef>(Str(std::to_string(step)));
            EXPECT_TRUE(ZVArrayStoreElement(named, case_sensitive, name, value));
            const char_t *chars = ZVStringGetNativeCharPointer(text);
            uint32_t count = ZVStringGetLength(text);
            if (step % 4 == 0)
                EXPECT_TRUE(ZVArrayStoreElement(texted, case_sensitive, name, value));
            else if (step % 4 == 1 && chars != nullptr)
                EXPECT_TRUE(ZVArrayStoreElementWithNativeChars(texted, case_sensitive, chars, count,
                                                               ZVArrayPrefetchNativeChars(texted, chars, count), value));
            else
                EXPECT_TRUE(ZVArrayStoreElementWithText(texted, case_sensitive, text, ZVArrayPrefetchText(texted, text),
                                                        value));
            ZVValueRelease(value);
        }
        else if (action < 9)
        {
            // Both sides remove by name, also where the second array was given the key as text or
            // characters.
            EXPECT_TRUE(ZVArrayRemoveElement(named, case_sensitive, name));
            EXPECT_TRUE(ZVArrayRemoveElement(texted, case_sensitive, name));
        }
        else if (copies.size() < 6)
        {
            ZVArrayRef a = nullptr, b = nullptr;
            ASSERT_TRUE(ZVArrayMutableCopy(named, a));
            ASSERT_TRUE(ZVArrayMutableCopy(texted, b));
            copies.emplace_back(a, b);
        }
        ZVValueRef a = nullptr, b = nullptr;
        bool found_a = ZVArrayFetchElement(named, case_sensitive, name, a);
        // The prefetch is given no array here, while the stores above pass one; its result must
        // work for the lookup either way.
        bool found_b = ZVArrayFetchElementWithText(texted, case_sensitive, text, ZVArrayPrefetchText(nullptr, text), b);
        EXPECT_EQ(Found(found_b, b), Found(found_a, a)) << step;
        ASSERT_EQ(ZVArrayGetCount(texted), ZVArrayGetCount(named)) << step;
        ZVValueRelease(name);
        ZVValueRelease(text);
    }
    // The two originals join their copies, so the loop below checks and releases them too.
    copies.emplace_back(named, texted);
    for (auto &[a, b] : copies)
    {
        for (const std::u16string &key : texts)
            for (bool case_sensitive : {false, true})
            {
                ZVStringRef text = Units(key);
                ZVNameRef name = nullptr;
                ASSERT_TRUE(ZVNameCreate(text, name));
                // Entry 0, the lookup by name in the named array, is the measure for the others.
                // Entries 4 and 5 are filled only if the text has native characters; otherwise
                // tried stays at 4 and they are not compared.
                ZVValueRef v[6] = {};
                bool found[6] = {ZVArrayFetchElement(a, case_sensitive, name, v[0]),
                                 ZVArrayFetchElement(b, case_sensitive, name, v[1]),
                                 ZVArrayFetchElementWithText(b, case_sensitive, text, ZVArrayPrefetchText(b, text), v[2]),
                                 ZVArrayFetchElementWithText(a, case_sensitive, text, ZVArrayPrefetchText(a, text), v[3])};
                const char_t *chars = ZVStringGetNativeCharPointer(text);
                uint32_t count = ZVStringGetLength(text);
                int tried = 4;
                if (chars != nullptr)
                {
                    // Computed once without an array and used for both, so it may depend on the
                    // characters alone.
                    uint32_t hash = ZVArrayPrefetchNativeChars(nullptr, chars, count);
                    found[4] = ZVArrayFetchElementWithNativeChars(a, case_sensitive, chars, count, hash, v[4]);
                    found[5] = ZVArrayFetchElementWithNativeChars(b, case_sensitive, chars, count, hash, v[5]);
                    tried = 6;
                }
                for (int k = 1; k < tried; k++)
                    EXPECT_EQ(Found(found[k], v[k]), Found(found[0], v[0])) << k;
                ZVValueRelease(name);
                ZVValueRelease(text);
            }
        // Compares order and name pointers: a key stored as text must come out as the very name
        // record its twin holds, at the same place in the walk.
        EXPECT_EQ(Walked(b), Walked(a));
        EXPECT_TRUE(ZVArrayIsEqualTo(a, b) && ZVArrayIsEqualTo(b, a));
        ZVValueRelease(a);
        ZVValueRelease(b);
    }
}
