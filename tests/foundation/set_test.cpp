// Set values: creation, membership, the set operations, iteration, the four copy forms and the
// value-level hash, equality and description.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/foundation.h"

namespace
{

// Builds small bit sets, changes and copies them, and reads the results back through iteration,
// description, equality, hash and reference counts. The fixture initialises the library before
// each test and finalises it afterwards, so sets are made and released inside the test body. The
// two builders give the caller a reference to an immutable or a mutable set, and the reading
// helpers leave that reference alone. The position where iteration ends shows how many words a set
// occupies, which equality and hash must ignore.
template <typename T> int32_t References(T *value) { return reinterpret_cast<ZVValueRef>(value)->references; }

class SetTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running against a library that did not start.
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

// The result is immutable and belongs to the caller. If creation fails, the failure is recorded
// and null is returned, so the test goes on.
ZVSetRef Make(std::vector<uint32_t> members)
{
    ZVSetRef set = nullptr;
    EXPECT_TRUE(ZVSetCreateWithBits(members.data(), uint32_t(members.size()), set));
    return set;
}

// Adds members one at a time, so the set grows to the word of its highest member and stays open to
// change.
ZVSetRef MakeMutable(std::vector<uint32_t> members)
{
    ZVSetRef set = nullptr;
    EXPECT_TRUE(ZVSetCreateMutable(set));
    for (uint32_t member : members)
        EXPECT_TRUE(ZVSetIncludeBit(set, member));
    return set;
}

// The caller holds the iteration state in position. It only moves upwards, so members arrive in
// ascending order whatever order they were added in.
std::vector<uint32_t> Members(ZVSetRef set)
{
    std::vector<uint32_t> members;
    uint32_t position = 0, member;
    while (ZVSetIterate(set, position, member))
        members.push_back(member);
    return members;
}

// 32 × the word count: where iteration stops.
uint32_t EndPosition(ZVSetRef set)
{
    // Iteration runs to the end of the last word, not just past the last member: {40} needs two
    // words and ends at 64.
    uint32_t position = 0, member;
    while (ZVSetIterate(set, position, member))
    {
    }
    return position;
}

std::string Describe(ZVSetRef set)
{
    ZVStringRef description;
    if (!ZVValueCopyDescription(set, description))
        return "<failed>";
    // The characters are copied before the description is released, since the C string may live
    // inside it.
    std::string text = ZVStringGetNativeCString(description);
    ZVValueRelease(description);
    return text;
}

bool IsMutable(ZVSetRef set)
{
    // Only a mutable set accepts a change; excluding an absent member changes nothing else.
    return ZVSetExcludeBit(set, 0xFFFFFF00u);
}

TEST_F(SetTest, CreatesDescribesAndTests)
{
    // Members are given out of order and 5 twice. The set must sort them and keep one 5.
    ZVSetRef set = Make({40, 5, 1, 5});
    EXPECT_EQ(Members(set), (std::vector<uint32_t>{1, 5, 40}));
    EXPECT_EQ(EndPosition(set), 64u); // two words
    EXPECT_EQ(Describe(set), "{1,5,40}");
    EXPECT_TRUE(ZVSetTestBit(set, 40));
    EXPECT_FALSE(ZVSetTestBit(set, 41));
    // 64 is the first bit beyond the two words. Testing it, or the largest possible member, must
    // answer false and not read past the end.
    EXPECT_FALSE(ZVSetTestBit(set, 64));
    EXPECT_FALSE(ZVSetTestBit(set, 0xFFFFFFFFu));
    EXPECT_FALSE(ZVSetIsEmpty(set));
    EXPECT_FALSE(IsMutable(set));
    EXPECT_FALSE(ZVSetIncludeBit(set, 2));
    EXPECT_FALSE(ZVSetTestBit(set, 2));
    ZVValueRelease(set);

    // 31 is the last bit of the first word, so the set must not grow a second one.
    ASSERT_TRUE(ZVSetCreateWithBit(31, set));
    EXPECT_EQ(Describe(set), "{31}");
    EXPECT_EQ(EndPosition(set), 32u);
    ZVValueRelease(set);

    EXPECT_TRUE(ZVSetIsEmpty(ZVEmptySet));
    EXPECT_EQ(Describe(ZVEmptySet), "{}");
    EXPECT_FALSE(ZVSetIncludeBit(ZVEmptySet, 1));
    EXPECT_TRUE(ZVSetIsEmpty(ZVEmptySet));
}

TEST_F(SetTest, TrailingZeroWordsChangeNothing)
{
    ZVSetRef set = MakeMutable({40});
    // Removing the only member clears its bit but leaves both words in place. The set is then two
    // zero words long and must still equal the empty set and share its hash.
    ASSERT_TRUE(ZVSetExcludeBit(set, 40));
    ASSERT_TRUE(ZVSetExcludeBit(set, 5000)); // beyond the words: already absent
    EXPECT_EQ(EndPosition(set), 64u);
    EXPECT_TRUE(ZVSetIsEmpty(set));
    EXPECT_EQ(Describe(set), "{}");
    EXPECT_TRUE(ZVValueIsEqualTo(set, ZVEmptySet));
    EXPECT_EQ(ZVValueHash(set), ZVValueHash(ZVEmptySet));

    uint32_t *words;
    ASSERT_TRUE(ZVMemoryNewArray(3, words));
    // Only the first word is written, so the test relies on the array arriving zeroed. 0x22 has
    // bits 1 and 5 set.
    words[0] = 0x22; // {1, 5}
    ZVSetRef from_words;
    // The set takes the array over, which is why words is not freed here.
    ASSERT_TRUE(ZVSetCreateWithWordsAndRelease(words, 3, from_words));
    ZVSetRef from_bits = Make({5, 1});
    EXPECT_TRUE(ZVValueIsEqualTo(from_words, from_bits));
    EXPECT_EQ(ZVValueHash(from_words), ZVValueHash(from_bits));
    EXPECT_FALSE(ZVValueIsEqualTo(from_words, set));
    // 64 is bit 0 of the third word. This set is as long as from_words but differs in a word that
    // is not zero there.
    ZVSetRef other = Make({1, 5, 64});
    EXPECT_FALSE(ZVValueIsEqualTo(from_words, other));
    EXPECT_NE(ZVValueHash(from_words), ZVValueHash(other));
    ZVValueRelease(other);
    ZVValueRelease(from_bits);
    ZVValueRelease(from_words);
    ZVValueRelease(set);
}

TEST_F(SetTest, Operations)
{
    struct Case
    {
        std::vector<uint32_t> set, other;
        std::vector<uint32_t> united, intersected, differed;
        uint32_t intersected_end; // the word count left by intersection, × 32
        bool contains, intersects;
    };
    // Intersection cuts the set to the shorter of the two word counts: three words against seven
    // leave 96 in the fifth row, and an empty operand leaves 0. The empty set is contained in any
    // set but intersects none, so the fourth row has true and then false.
    const Case cases[] = {
        {{1, 40}, {1}, {1, 40}, {1}, {40}, 32, true, true},
        {{1}, {40}, {1, 40}, {}, {1}, 32, false, false},
        {{}, {3, 100}, {3, 100}, {}, {}, 0, false, false},
        {{3, 100}, {}, {3, 100}, {}, {3, 100}, 0, true, false},
        {{0, 31, 32, 63, 64}, {31, 64, 200}, {0, 31, 32, 63, 64, 200}, {31, 64}, {0, 32, 63}, 96, false, true},
        {{7, 300}, {7, 300}, {7, 300}, {7, 300}, {}, 320, true, true},
    };
    for (const Case &c : cases)
    {
        ZVSetRef other = MakeMutable(c.other);
        ZVSetRef set = MakeMutable(c.set);
        SCOPED_TRACE(Describe(set) + " with " + Describe(other));
        EXPECT_EQ(ZVSetContainsSet(set, other), c.contains);
        EXPECT_EQ(ZVSetIntersects(set, other), c.intersects);
        ZVValueRelease(set);

        // Each operation changes its first operand in place, so a fresh set is built for every
        // one, while other is only read.
        set = MakeMutable(c.set);
        ASSERT_TRUE(ZVSetUnion(set, other));
        EXPECT_EQ(Members(set), c.united);
        EXPECT_TRUE(ZVSetContainsSet(set, other));
        ZVValueRelease(set);

        set = MakeMutable(c.set);
        ASSERT_TRUE(ZVSetIntersect(set, other));
        EXPECT_EQ(Members(set), c.intersected);
        EXPECT_EQ(EndPosition(set), c.intersected_end);
        ZVValueRelease(set);

        set = MakeMutable(c.set);
        ASSERT_TRUE(ZVSetDifference(set, other));
        EXPECT_EQ(Members(set), c.differed);
        EXPECT_FALSE(ZVSetIntersects(set, other));
        ZVValueRelease(set);
        ZVValueRelease(other);
    }

    // The union of {1} with {40} has two words; a set combined with itself is unchanged.
    ZVSetRef set = MakeMutable({1});
    ZVSetRef forty = Make({40});
    ASSERT_TRUE(ZVSetUnion(set, forty));
    EXPECT_EQ(EndPosition(set), 64u);
    // Here both operands are the same record, so the operation reads the words it is writing.
    ASSERT_TRUE(ZVSetUnion(set, set));
    ASSERT_TRUE(ZVSetIntersect(set, set));
    EXPECT_EQ(Members(set), (std::vector<uint32_t>{1, 40}));
    // Immutable sets refuse every change.
    EXPECT_FALSE(ZVSetUnion(forty, set));
    EXPECT_FALSE(ZVSetIntersect(forty, set));
    EXPECT_FALSE(ZVSetDifference(forty, set));
    EXPECT_FALSE(ZVSetExcludeBit(forty, 40));
    EXPECT_EQ(Members(forty), (std::vector<uint32_t>{40}));
    ZVValueRelease(forty);
    ZVValueRelease(set);
}

TEST_F(SetTest, Iterates)
{
    ZVSetRef set = Make({3, 33});
    uint32_t position = 0, member = 0;
    ASSERT_TRUE(ZVSetIterate(set, position, member));
    EXPECT_EQ(member, 3u);
    // The position is left one past the member found, so that the next call does not find it
    // again.
    EXPECT_EQ(position, 4u);
    ASSERT_TRUE(ZVSetIterate(set, position, member));
    EXPECT_EQ(member, 33u);
    EXPECT_EQ(position, 34u);
    EXPECT_FALSE(ZVSetIterate(set, position, member));
    // Running out moves the position to the end of the words, and a further call leaves it there,
    // so asking again does no harm.
    EXPECT_EQ(position, 64u);
    EXPECT_FALSE(ZVSetIterate(set, position, member));
    EXPECT_EQ(position, 64u);

    // A caller may start anywhere. The position itself is included, so starting at 33 finds 33.
    position = 33;
    ASSERT_TRUE(ZVSetIterate(set, position, member));
    EXPECT_EQ(member, 33u);
    ZVValueRelease(set);

    // The last member a set can hold still ends iteration.
    ZVSetRef large = Make({31, 1000031});
    EXPECT_EQ(Members(large), (std::vector<uint32_t>{31, 1000031}));
    ZVValueRelease(large);
}

TEST_F(SetTest, CreationFailsRatherThanDropMembers)
{
    // A member that cannot be included fails the whole set, which is not made.
    const uint32_t members[] = {1, 0xFFFFFFFFu, 2};
    ZVSetRef set = nullptr;
    EXPECT_FALSE(ZVSetCreateWithBits(members, 3, set));
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(ZVErrorFetch(), kZVErrorOutOfMemory);
    // This is the lowest member of the last word a 32-bit number can address. With that word the
    // set would end at position 2^32, which no longer fits 32 bits.
    EXPECT_FALSE(ZVSetCreateWithBit(0xFFFFFFE0u, set));
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(ZVErrorFetch(), kZVErrorOutOfMemory);

    ZVSetRef mutable_set = MakeMutable({9});
    EXPECT_FALSE(ZVSetIncludeBit(mutable_set, 0xFFFFFFFFu));
    // A refused member leaves the set as it was, so the caller can go on using it.
    EXPECT_EQ(Members(mutable_set), (std::vector<uint32_t>{9}));
    EXPECT_EQ(ZVErrorFetch(), kZVErrorOutOfMemory);
    ZVValueRelease(mutable_set);
}

// In a child process whose address space is capped, a set whose words cannot be allocated is
// not made (rather than made without the member that did not fit).
TEST_F(SetTest, CreationFailsWhenMemoryRunsOut)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator does not live with an address-space limit";
#else
    // The limit is applied in a child process because it would otherwise bind all the tests that
    // follow.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        long pages = 0;
        // The first number in statm is the size of the whole address space, counted in pages.
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit;
        // Allows 64 MB beyond what is already mapped: enough for small allocations, but far less
        // than the set needs.
        limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (64u << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        // The second member needs 256 MB of words.
        const uint32_t members[] = {1, 0x7FFFFFFFu};
        ZVSetRef set = nullptr;
        bool created = ZVSetCreateWithBits(members, 2, set);
        // _exit ends the child without running the test framework's or the library's clean-up a
        // second time. Status 0 means the expected failure was seen, 1 another outcome, and 2 that
        // the limit could not be set.
        _exit(!created && set == nullptr && ZVErrorFetch() == kZVErrorOutOfMemory ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST_F(SetTest, CopyForms)
{
    // The held-once sources have no second holder, so the caller's reference is the only one the
    // test takes. The other two are also held by keeper.
    enum Source
    {
        kImmutable,
        kMutableHeldOnce,
        kMutableShared,
        kImmutableHeldOnce,
    };
    enum Form
    {
        kCopy,
        kCopyAndRelease,
        kMutableCopy,
        kMutableCopyAndRelease,
    };
    struct Case
    {
        Source source;
        Form form;
        bool same_record;
        bool mutable_result;
    };
    // Copying an immutable set shares its record, while a mutable one needs a record of its own.
    // The consuming forms may reuse the record, with its mutability changed, but only when nobody
    // else holds it. A shared mutable set is therefore duplicated even when the caller gives up
    // its reference.
    const Case cases[] = {
        {kImmutable, kCopy, true, false},
        {kMutableHeldOnce, kCopy, false, false},
        {kMutableShared, kCopy, false, false},
        {kImmutable, kCopyAndRelease, true, false},
        {kMutableHeldOnce, kCopyAndRelease, true, false},
        {kMutableShared, kCopyAndRelease, false, false},
        {kImmutable, kMutableCopy, false, true},
        {kMutableHeldOnce, kMutableCopy, false, true},
        {kMutableShared, kMutableCopy, false, true},
        {kImmutableHeldOnce, kMutableCopyAndRelease, true, true},
        {kImmutable, kMutableCopyAndRelease, false, true},
        {kMutableHeldOnce, kMutableCopyAndRelease, true, true},
        {kMutableShared, kMutableCopyAndRelease, false, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE("source " + std::to_string(c.source) + ", form " + std::to_string(c.form));
        ZVSetRef source = c.source == kMutableHeldOnce || c.source == kMutableShared ? MakeMutable({2, 70}) : Make({2, 70});
        bool source_mutable = IsMutable(source);
        // A second holder, for the shared cases and to watch what the caller's reference does.
        ZVSetRef keeper = c.source == kImmutableHeldOnce || c.source == kMutableHeldOnce ? nullptr : ZVValueRetain(source);
        // Counted after keeper has taken its reference, so any later difference comes from the
        // copy call.
        int32_t references = References(source);

        ZVSetRef copy = nullptr;
        bool consumes = c.form == kCopyAndRelease || c.form == kMutableCopyAndRelease;
        switch (c.form)
        {
        case kCopy: ASSERT_TRUE(ZVSetCopy(source, copy)); break;
        case kCopyAndRelease: ASSERT_TRUE(ZVSetCopyAndRelease(source, copy)); break;
        case kMutableCopy: ASSERT_TRUE(ZVSetMutableCopy(source, copy)); break;
        case kMutableCopyAndRelease: ASSERT_TRUE(ZVSetMutableCopyAndRelease(source, copy)); break;
        }
        EXPECT_EQ(copy == source, c.same_record);
        EXPECT_EQ(IsMutable(copy), c.mutable_result);
        EXPECT_EQ(Members(copy), (std::vector<uint32_t>{2, 70}));
        // Checked only where keeper still holds a source that is separate from the copy. Without
        // keeper, a consumed source may already be gone and must not be read.
        if (keeper != nullptr && !c.same_record)
        {
            // The source keeps its mutability and loses exactly the caller's reference if consumed.
            EXPECT_EQ(References(source), references - (consumes ? 1 : 0));
            EXPECT_EQ(IsMutable(source), source_mutable);
            // A change to a mutable copy never reaches the source.
            if (IsMutable(copy))
            {
                ASSERT_TRUE(ZVSetIncludeBit(copy, 5));
                EXPECT_FALSE(ZVSetTestBit(source, 5));
            }
        }
        // The consuming forms have already used up the caller's reference, and a second release
        // would take one that belongs to somebody else.
        if (!consumes)
            ZVValueRelease(source);
        ZVValueRelease(copy);
        ZVValueRelease(keeper);
    }

    // An interned set is never made mutable in place, even when held once: the set would keep
    // its unique mark and interning would hand out a set that changes.
    ZVSetRef unique;
    ASSERT_TRUE(ZVValueInterAndRelease(Make({6}), unique));
    ZVSetRef changed;
    ASSERT_TRUE(ZVSetMutableCopyAndRelease(unique, changed));
    ASSERT_TRUE(ZVSetIncludeBit(changed, 7));
    ZVSetRef again;
    ASSERT_TRUE(ZVValueInter(changed, again));
    // changed now holds {6,7} and is mutable, so interning must answer with another, immutable
    // record.
    EXPECT_NE(again, changed);
    EXPECT_FALSE(IsMutable(again));
    ZVValueRelease(again);
    ZVValueRelease(changed);

    // The value-level copy of a mutable set is an immutable copy.
    ZVSetRef set = MakeMutable({4});
    ZVValueRef copy;
    ASSERT_TRUE(ZVValueCopy(reinterpret_cast<ZVValueRef>(set), copy));
    EXPECT_NE(copy, reinterpret_cast<ZVValueRef>(set));
    EXPECT_FALSE(IsMutable(reinterpret_cast<ZVSetRef>(copy)));
    EXPECT_TRUE(ZVValueIsEqualTo(copy, reinterpret_cast<ZVValueRef>(set)));
    ZVValueRelease(copy);
    ZVValueRelease(set);
}

} // namespace
