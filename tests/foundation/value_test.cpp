// The value core: hashes, free lists, interning, dispatch by kind, the error hook, the memory
// functions, and finalising with values still alive.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "value_fixture.h"

namespace {

class ValueTest : public ValueLibraryTest {};

TEST(ValueHash, KnownValues)
{
    EXPECT_EQ(ZVHashInteger(5), 0x17156075u);
    EXPECT_EQ(ZVHashInteger(-5), ZVHashInteger(5));
    EXPECT_EQ(ZVHashInteger(INT32_MIN), 0x80000000u * 0x9E3779B1u);
    EXPECT_EQ(ZVHashDouble(5.0), 0x17156075u);
    EXPECT_EQ(ZVHashDouble(-5.0), 0x17156075u);
    EXPECT_EQ(ZVHashDouble(5.5), 0x354CDA27u);
    for (int32_t i : {0, 1, 7, 1000000, -123456, INT32_MAX})
        EXPECT_EQ(ZVHashDouble(double(i)), ZVHashInteger(i)) << i;

    // ELF hash values computed in Python.
    struct Case { const char *text; size_t count; uint32_t hash; };
    static const Case kCases[] = {
        {"", 0, 0},
        {"hello", 5, 0x6EC32F},
        {"The quick brown fox jumps over the lazy dog", 43, 0x4280C57},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(ZVHashBytes(c.text, c.count), c.hash) << c.text;
    uint8_t all[256];
    for (int i = 0; i < 256; i++)
        all[i] = uint8_t(i);
    EXPECT_EQ(ZVHashBytes(all, 256), 0xC431B1Fu);
}

TEST_F(ValueTest, ConstantsAndRelease)
{
    ASSERT_NE(ZVNull, nullptr);
    ASSERT_NE(ZVTrue, nullptr);
    ASSERT_NE(ZVFalse, nullptr);
    EXPECT_NE(ZVTrue, ZVFalse);
    EXPECT_EQ(ZVNull->flags, 0u);
    EXPECT_EQ(ZVTrue->flags, 0x10000000u);
    EXPECT_EQ(ZVValueGetTypeCode(ZVFalse), kZVValueTypeCodeBoolean);
    EXPECT_EQ(ZVValueHash(ZVNull), 0xDEADBEEFu);
    EXPECT_EQ(ZVValueHash(ZVTrue), 0xFEEDBEEFu);
    EXPECT_EQ(ZVValueHash(ZVFalse), 0xDEADFEEDu);
    EXPECT_FALSE(ZVValueIsEqualTo(ZVTrue, ZVFalse));
    EXPECT_TRUE(ZVValueIsEqualTo(ZVTrue, ZVTrue));

    ZVValueRelease(static_cast<ZVValueRef>(nullptr));
    ZVValueRelease(static_cast<ZVDataRef>(nullptr));

    int32_t before = ZVNull->references;
    ZVValueRetain(ZVNull);
    EXPECT_EQ(ZVNull->references, before + 1);
    ZVValueRelease(ZVNull);
    EXPECT_EQ(ZVNull->references, before);
}

TEST_F(ValueTest, FreeListsHoldAtMost32Records)
{
    std::vector<ZVNumberRef> numbers;
    for (int i = 0; i < 40; i++)
    {
        ZVNumberRef n;
        ASSERT_TRUE(ZVNumberCreateWithInteger(i, n));
        numbers.push_back(n);
    }
    uint32_t pooled = __ZVValuePoolGetCount(kZVValueTypeCodeNumber);
    EXPECT_EQ(pooled, 0u);
    for (ZVNumberRef n : numbers)
        ZVValueRelease(n);
    EXPECT_EQ(__ZVValuePoolGetCount(kZVValueTypeCodeNumber), 32u);

    // A new number reuses a pooled record, zeroed.
    ZVNumberRef reused;
    ASSERT_TRUE(ZVNumberCreateWithReal(2.5, reused));
    EXPECT_EQ(__ZVValuePoolGetCount(kZVValueTypeCodeNumber), 31u);
    EXPECT_EQ(reused->references, 1);
    EXPECT_EQ(reused->flags, (kZVValueTypeCodeNumber << 28) | kZVNumberFlagIsReal);
    ZVValueRelease(reused);

    // Sets and custom values are never pooled.
    EXPECT_EQ(__ZVValuePoolGetCount(kZVValueTypeCodeSet), 0u);
    EXPECT_EQ(__ZVValuePoolGetCount(kZVValueTypeCodeCustom), 0u);
}

TEST_F(ValueTest, InterningDataAndStrings)
{
    static const uint8_t kBytes[] = {1, 2, 3};
    ZVDataRef immutable, mutable_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(kBytes, 3, immutable));
    ASSERT_TRUE(ZVDataCreateMutable(0, mutable_data));
    ASSERT_TRUE(ZVDataAppendBytes(mutable_data, kBytes, 3));

    uint32_t count = __ZVValueUniqueTableGetCount();
    ZVDataRef a, b;
    ASSERT_TRUE(ZVValueInter(mutable_data, a));
    ASSERT_TRUE(ZVValueInter(immutable, b));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(ZVDataIsMutable(a));
    EXPECT_NE(a, mutable_data); // the mutable one is never entered
    EXPECT_TRUE(ZVValueIsUnique(a));
    EXPECT_FALSE(ZVValueIsUnique(mutable_data));
    EXPECT_EQ(__ZVValueUniqueTableGetCount(), count + 1);

    // Releasing the last reference takes the entry out; an equal value makes a new one.
    ZVValueRelease(a);
    ZVValueRelease(b);
    ZVValueRelease(mutable_data);
    EXPECT_EQ(__ZVValueUniqueTableGetCount(), count);
    ZVDataRef c;
    ASSERT_TRUE(ZVValueInterAndRelease(immutable, c));
    EXPECT_EQ(c, immutable); // already immutable: the record itself is entered
    EXPECT_EQ(__ZVValueUniqueTableGetCount(), count + 1);
    ZVValueRelease(c);
    EXPECT_EQ(__ZVValueUniqueTableGetCount(), count);

    // Strings the same way, one of them mutable.
    ZVStringRef text, mutable_text, x, y;
    ASSERT_TRUE(ZVStringCreateWithCString("interned text", text));
    ASSERT_TRUE(ZVStringCreateWithCString("interned text", mutable_text));
    ASSERT_TRUE(ZVStringMutableCopyAndRelease(mutable_text, mutable_text));
    ASSERT_TRUE(ZVStringIsMutable(mutable_text));
    ASSERT_TRUE(ZVValueInter(mutable_text, x));
    ASSERT_TRUE(ZVValueInter(text, y));
    EXPECT_EQ(x, y);
    EXPECT_FALSE(ZVStringIsMutable(x));
    EXPECT_NE(x, mutable_text);
    ZVValueRelease(x);
    ZVValueRelease(y);
    ZVValueRelease(text);
    ZVValueRelease(mutable_text);
    EXPECT_EQ(__ZVValueUniqueTableGetCount(), count);
}

// An intern that runs out of memory at any of its allocations leaves the caller's reference
// and the value as they were; with enough memory the same call succeeds.
TEST_F(ValueTest, AFailedInternKeepsTheCallersReference)
{
    bool succeeded = false;
    for (int32_t fail_at = 1; fail_at <= 8 && !succeeded; fail_at++)
    {
        SCOPED_TRACE(fail_at);
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithCString("a value failing to intern", text));
        ASSERT_TRUE(ZVStringMutableCopyAndRelease(text, text));
        // A second holder, so that interning must copy the text.
        ZVValueRetain(text);
        uint32_t references = reinterpret_cast<ZVValueRef>(text)->references;
        uint32_t count = __ZVValueUniqueTableGetCount();
        ZVStringRef unique = nullptr;
        __ZVMemoryFailAfter(fail_at);
        succeeded = ZVValueInterAndRelease(reinterpret_cast<ZVValueRef>(text), reinterpret_cast<ZVValueRef &>(unique));
        __ZVMemoryFailAfter(0);
        ZVErrorFetch();
        if (succeeded)
        {
            ZVValueRelease(unique);
            ZVValueRelease(text);
            break;
        }
        EXPECT_EQ(reinterpret_cast<ZVValueRef>(text)->references, references);
        EXPECT_EQ(__ZVValueUniqueTableGetCount(), count);
        char *native = nullptr;
        ASSERT_TRUE(ZVStringConvertToCString(text, native));
        EXPECT_STREQ(native, "a value failing to intern");
        ZVMemoryDeallocate(native);
        ZVValueRelease(text);
        ZVValueRelease(text);
    }
    EXPECT_TRUE(succeeded);
}

TEST_F(ValueTest, InterningUniqueKindsReturnsTheArgument)
{
    for (ZVValueRef v : {ZVNull, ZVTrue, ZVFalse})
    {
        int32_t references = v->references;
        ZVValueRef u;
        ASSERT_TRUE(ZVValueInter(v, u));
        EXPECT_EQ(u, v);
        EXPECT_EQ(v->references, references + 1);
        ZVValueRelease(u);
    }
}

TEST_F(ValueTest, UniqueTableGrowsThroughTheCapacityTable)
{
    uint32_t entries = __ZVValueUniqueTableGetCount();
    static const uint32_t kExpected[] = {3, 7, 13, 23, 41, 71, 127, 251, 631, 1087};
    std::vector<uint32_t> seen = {__ZVValueUniqueTableGetCapacity()};
    std::vector<ZVValueRef> held;
    for (int i = 0; i < 700; i++)
    {
        ZVNumberRef n;
        ASSERT_TRUE(ZVNumberCreateWithInteger(i * 7919, n));
        ZVValueRef u;
        ASSERT_TRUE(ZVValueInterAndRelease(n, u));
        held.push_back(u);
        if (__ZVValueUniqueTableGetCapacity() != seen.back())
            seen.push_back(__ZVValueUniqueTableGetCapacity());
    }
    ASSERT_EQ(seen.size(), 10u);
    for (size_t i = 0; i < seen.size(); i++)
        EXPECT_EQ(seen[i], kExpected[i]);

    // Every entry is found again, equal values included: the real 7919.0 is the integer 7919.
    ZVNumberRef probe;
    ASSERT_TRUE(ZVNumberCreateWithReal(7919.0, probe));
    ZVValueRef found;
    ASSERT_TRUE(ZVValueInterAndRelease(probe, found));
    EXPECT_EQ(found, held[1]);
    ZVValueRelease(found);

    for (ZVValueRef u : held)
        ZVValueRelease(u);
    EXPECT_EQ(__ZVValueUniqueTableGetCount(), entries);
}

TEST_F(ValueTest, EqualityAndHashByKind)
{
    ZVNumberRef five, five_real;
    ZVStringRef five_text;
    ASSERT_TRUE(ZVNumberCreateWithInteger(5, five));
    ASSERT_TRUE(ZVNumberCreateWithReal(5.0, five_real));
    ASSERT_TRUE(ZVStringCreateWithCString("5", five_text));
    EXPECT_TRUE(ZVValueIsEqualTo(five, five_real));
    EXPECT_EQ(ZVValueHash(five), ZVValueHash(five_real));
    EXPECT_FALSE(ZVValueIsEqualTo(five, five_text)); // different kinds

    static const uint8_t kBytes[] = {'a', 'b', 'c'};
    ZVDataRef data, mutable_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(kBytes, 3, data));
    ASSERT_TRUE(ZVDataMutableCopy(data, mutable_data));
    EXPECT_TRUE(ZVValueIsEqualTo(data, mutable_data));
    EXPECT_EQ(ZVValueHash(data), ZVHashBytes(kBytes, 3));
    EXPECT_EQ(ZVValueHash(mutable_data), ZVHashBytes(kBytes, 3));

    ZVValueRelease(five);
    ZVValueRelease(five_real);
    ZVValueRelease(five_text);
    ZVValueRelease(data);
    ZVValueRelease(mutable_data);
}

static std::string Describe(ZVValueRef value)
{
    ZVStringRef description;
    if (!ZVValueCopyDescription(value, description))
        return "(none)";
    char *text;
    std::string result = ZVStringConvertToCString(description, text) ? text : "(unconvertible)";
    ZVMemoryDeallocate(text);
    ZVValueRelease(description);
    return result;
}

TEST_F(ValueTest, Descriptions)
{
    ZVNumberRef integer, real;
    ZVStringRef text;
    ZVDataRef data;
    ZVArrayRef array;
    ZVListRef list;
    ASSERT_TRUE(ZVNumberCreateWithInteger(-42, integer));
    ASSERT_TRUE(ZVNumberCreateWithReal(2.5, real));
    ASSERT_TRUE(ZVStringCreateWithCString("abc", text));
    ASSERT_TRUE(ZVDataCreateWithBytes(nullptr, 0, data));
    ASSERT_TRUE(ZVArrayCreateMutable(array));
    ASSERT_TRUE(ZVListCreateMutable(',', list));

    EXPECT_EQ(Describe(ZVNull), "<null>");
    EXPECT_EQ(Describe(ZVTrue), "<true>");
    EXPECT_EQ(Describe(ZVFalse), "<false>");
    EXPECT_EQ(Describe(reinterpret_cast<ZVValueRef>(integer)), "-42");
    EXPECT_EQ(Describe(reinterpret_cast<ZVValueRef>(real)), "2.500000");
    EXPECT_EQ(Describe(reinterpret_cast<ZVValueRef>(text)), "\"abc\"");
    EXPECT_EQ(Describe(reinterpret_cast<ZVValueRef>(data)), "(none)");
    EXPECT_EQ(Describe(reinterpret_cast<ZVValueRef>(array)), "(none)");
    EXPECT_EQ(Describe(reinterpret_cast<ZVValueRef>(list)), "(none)");

    ZVValueRelease(integer);
    ZVValueRelease(real);
    ZVValueRelease(text);
    ZVValueRelease(data);
    ZVValueRelease(array);
    ZVValueRelease(list);
}

TEST_F(ValueTest, CopiesByKind)
{
    ZVNumberRef n;
    ASSERT_TRUE(ZVNumberCreateWithInteger(3, n));
    ZVValueRef copy;
    ASSERT_TRUE(ZVValueCopy(reinterpret_cast<ZVValueRef>(n), copy));
    EXPECT_EQ(copy, reinterpret_cast<ZVValueRef>(n));
    EXPECT_EQ(n->references, 2);
    ZVValueRelease(copy);
    ASSERT_TRUE(ZVValueCopyAndRelease(reinterpret_cast<ZVValueRef>(n), copy));
    EXPECT_EQ(n->references, 1); // the caller's reference passed to the copy
    ZVValueRelease(copy);

    ZVDataRef mutable_data;
    ASSERT_TRUE(ZVDataCreateMutable(0, mutable_data));
    ASSERT_TRUE(ZVDataAppendByte(mutable_data, 9));
    ASSERT_TRUE(ZVValueCopy(reinterpret_cast<ZVValueRef>(mutable_data), copy));
    EXPECT_FALSE(ZVDataIsMutable(reinterpret_cast<ZVDataRef>(copy)));
    EXPECT_TRUE(ZVValueIsEqualTo(copy, reinterpret_cast<ZVValueRef>(mutable_data)));
    ZVValueRelease(copy);
    ZVValueRelease(mutable_data);
}

// A custom type that counts its destructions and compares its int payload.
static int s_destroyed = 0;
static int Payload(ZVValueRef v) { return *static_cast<int *>(ZVValueCustomGetPayload(reinterpret_cast<ZVCustomValueRef>(v))); }
static const ZVValueCustomTypeInfo kCountingType = {
    0,
    [](ZVValueRef) { s_destroyed++; },
    nullptr,
    [](ZVValueRef a, ZVValueRef b) { return Payload(a) == Payload(b); },
    [](ZVValueRef v) { return uint32_t(Payload(v)); },
    [](ZVValueRef, ZVStringRef &d) { return ZVStringCreateWithCString("custom", d); },
};

TEST_F(ValueTest, CustomValues)
{
    s_destroyed = 0;
    ZVCustomValueRef a, b;
    ASSERT_TRUE(ZVValueCreateCustom(&kCountingType, sizeof(int), a));
    ASSERT_TRUE(ZVValueCreateCustom(&kCountingType, sizeof(int), b));
    EXPECT_EQ(a->flags, 0xB0000000u);
    *static_cast<int *>(ZVValueCustomGetPayload(a)) = 77;
    *static_cast<int *>(ZVValueCustomGetPayload(b)) = 77;
    EXPECT_EQ(ZVValueHash(a), 77u);
    EXPECT_TRUE(ZVValueIsEqualTo(a, b));
    EXPECT_EQ(Describe(reinterpret_cast<ZVValueRef>(a)), "custom");
    EXPECT_FALSE(ZVValueIsUnique(a));

    ZVCustomValueRef u1, u2;
    ASSERT_TRUE(ZVValueInter(a, u1));
    ASSERT_TRUE(ZVValueInter(b, u2));
    EXPECT_EQ(u1, a);
    EXPECT_EQ(u2, a);
    ZVValueRelease(u1);
    ZVValueRelease(u2);
    ZVValueRelease(a);
    ZVValueRelease(b);
    EXPECT_EQ(s_destroyed, 2);
}

TEST_F(ValueTest, ErrorHook)
{
    static std::vector<uint32_t> s_codes;
    s_codes.clear();
    EXPECT_FALSE(ZVErrorIsPending());
    ZVErrorSetHandler([](uint32_t code) { s_codes.push_back(code); });
    EXPECT_FALSE(ZVErrorReport(1));
    EXPECT_TRUE(ZVErrorIsPending());
    EXPECT_EQ(ZVErrorFetch(), 1u);
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_EQ(ZVErrorFetch(), 0u);

    // Failed allocations report code 1 and fail; nothing is written.
    void *block = &s_codes;
    EXPECT_FALSE(ZVMemoryAllocate(SIZE_MAX, block));
    EXPECT_FALSE(ZVMemoryNewArray(0x80000000u, SIZE_MAX / 4, block));
    EXPECT_EQ(block, static_cast<void *>(&s_codes));
    __ZVMemoryFailAfter(1);
    ZVDataRef data = nullptr;
    EXPECT_FALSE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>("xyz"), 3, data));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(s_codes, (std::vector<uint32_t>{1, 1, 1, 1}));
    EXPECT_EQ(ZVErrorFetch(), 1u);
}

TEST_F(ValueTest, MemoryFunctions)
{
    void *block;
    ASSERT_TRUE(ZVMemoryAllocate(0, block)); // taken as 4 bytes
    ASSERT_NE(block, nullptr);
    ZVMemoryDeallocate(block);

    uint32_t *words;
    uint32_t count;
    ASSERT_TRUE(ZVMemoryNewArray(3, words, count));
    EXPECT_EQ(count, 3u);
    words[0] = words[1] = words[2] = 7;
    ASSERT_TRUE(ZVMemoryResizeArray(1, words, count));
    ASSERT_TRUE(ZVMemoryResizeArray(5, words, count));
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(words[0], 7u);
    for (uint32_t i = 1; i < 5; i++)
        EXPECT_EQ(words[i], 0u) << i; // zeroed from the old count on

    // A resize that fails keeps block and count.
    uint32_t *before = words;
    EXPECT_FALSE(ZVMemoryResizeArray(0xFFFFFFFFu, 1u << 31, reinterpret_cast<void *&>(words), count));
    EXPECT_EQ(words, before);
    EXPECT_EQ(count, 5u);
    ZVMemoryDeleteArray(words);

    char *copy;
    ASSERT_TRUE(ZVMemoryAllocateCopy("abc", 4, copy));
    EXPECT_STREQ(copy, "abc");
    ASSERT_TRUE(ZVMemoryReallocate(copy, 100, copy));
    EXPECT_STREQ(copy, "abc");
    ZVMemoryDeallocate(copy);
    ZVErrorFetch();
}

// Records come zeroed and distinct at every size, also when reused (every size of every small
// class, to the last byte of its last granule), and a record may be freed by another thread than
// the one that made it (both threads then reuse their lists).
TEST_F(ValueTest, RecordsAreZeroedDistinctAndCrossThreads)
{
    std::vector<size_t> sizes = {0, 4096};
    for (size_t size = 1; size <= 130; size++)
        sizes.push_back(size);
    std::vector<unsigned char *> records;
    for (int round = 0; round < 2; round++)
    {
        for (size_t size : sizes)
            for (int i = 0; i < 40; i++)
            {
                void *block = nullptr;
                ASSERT_TRUE(ZVMemoryNewRecord(size, block));
                unsigned char *bytes = static_cast<unsigned char *>(block);
                size_t used = size == 0 ? 4 : size;
                for (size_t k = 0; k < used; k++)
                    ASSERT_EQ(bytes[k], 0) << size << " " << k;
                memset(bytes, 0xA5, used);
                records.push_back(bytes);
            }
        std::vector<unsigned char *> sorted = records;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        for (unsigned char *record : records)
            ZVMemoryDeleteRecord(record);
        records.clear();
    }

    std::vector<void *> made(1000);
    for (void *&block : made)
        ASSERT_TRUE(ZVMemoryNewRecord(40, block));
    std::thread other([&made] {
        for (void *block : made)
            ZVMemoryDeleteRecord(block);
        for (void *&block : made)
            if (ZVMemoryNewRecord(40, block))
                memset(block, 1, 40);
    });
    other.join();
    for (void *block : made)
    {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(static_cast<unsigned char *>(block)[39], 1);
        ZVMemoryDeleteRecord(block);
    }
    // The ended thread's free records serve this one.
    for (int i = 0; i < 2000; i++)
    {
        void *block;
        ASSERT_TRUE(ZVMemoryNewRecord(40, block));
        made.push_back(block);
    }
    for (size_t i = 1000; i < made.size(); i++)
        ZVMemoryDeleteRecord(made[i]);
}

// Threads that end hand the unused rest of their batch of small records back without writing it:
// the pages the thread never reached stay out of memory (mincore tells), and the next threads
// take their records from it, zeroed and apart from every record still held.
TEST_F(ValueTest, AnEndedThreadLeavesItsUnusedRecordsUntouched)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // The pages from the second of the record's batch (64 KB) that are in memory.
    auto resident_after = [page](void *record) {
        uintptr_t first = (uintptr_t(record) & ~(page - 1)) + page;
        size_t pages = size_t(48 * 1024 / page);
        std::vector<unsigned char> in_memory(pages);
        if (mincore(reinterpret_cast<void *>(first), pages * page, in_memory.data()) != 0)
            return -1;
        int count = 0;
        for (unsigned char bit : in_memory)
            count += bit & 1;
        return count;
    };
    for (size_t size : {size_t(16), size_t(72), size_t(128)})
    {
        SCOPED_TRACE(size);
        void *first = nullptr;
        int before_end = -1;
        std::thread([&] {
            if (ZVMemoryNewRecord(size, first))
                before_end = resident_after(first);
        }).join();
        ASSERT_NE(first, nullptr);
        if (!ZVMemoryIsSmall(first) || before_end != 0)
        {
            // A sanitizer build, or a batch some thread before used: nothing to tell.
            ZVMemoryDeleteRecord(first);
            continue;
        }
        EXPECT_EQ(resident_after(first), 0);

        // The next threads' records come from the rest, each zeroed and after the first.
        std::vector<unsigned char *> records = {static_cast<unsigned char *>(first)};
        for (int round = 0; round < 3; round++)
            std::thread([&] {
                for (int i = 0; i < 100; i++)
                {
                    void *block = nullptr;
                    if (!ZVMemoryNewRecord(size, block))
                        return;
                    unsigned char *bytes = static_cast<unsigned char *>(block);
                    if (std::count(bytes, bytes + size, 0) != std::ptrdiff_t(size))
                        return;
                    memset(bytes, 0x5A, size);
                    records.push_back(bytes);
                }
            }).join();
        ASSERT_EQ(records.size(), 301u);
        std::vector<unsigned char *> sorted = records;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); i++)
            EXPECT_GE(sorted[i] - sorted[i - 1], std::ptrdiff_t(size));
        EXPECT_EQ(records[1], records[0] + ((size + 15) / 16) * 16) << "the rest served the next thread";
        for (unsigned char *record : records)
            ZVMemoryDeleteRecord(record);
    }
}

// Blocks of every class, from each class's first batch and from the batches after it, go back to
// their own class: handed out again, every block is apart from every other one held.
TEST_F(ValueTest, SmallBlocksOfEveryClassReturnToTheirOwnClass)
{
    std::vector<std::pair<unsigned char *, size_t>> held;
    auto apart = [&held] {
        std::vector<std::pair<unsigned char *, size_t>> sorted = held;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); i++)
            if (sorted[i - 1].first + sorted[i - 1].second > sorted[i].first)
                return false;
        return true;
    };
    for (int round = 0; round < 2; round++)
    {
        for (size_t size = 16; size <= 128; size += 16)
            for (int i = 0; i < 5000; i++)
            {
                void *block = nullptr;
                ASSERT_TRUE(ZVMemoryNewRecord(size, block));
                held.push_back({static_cast<unsigned char *>(block), size});
            }
        ASSERT_TRUE(apart()) << "round " << round;
        // Every second block goes, the classes mixed, before the next round takes blocks again.
        std::vector<std::pair<unsigned char *, size_t>> kept;
        for (size_t i = 0; i < held.size(); i++)
            if (round == 1 || i % 2 == 0)
                ZVMemoryDeleteRecord(held[i].first);
            else
                kept.push_back(held[i]);
        held = kept;
    }
    EXPECT_TRUE(held.empty());
}

// Small buffers grow out of their class and shrink into it keeping their bytes, and every release
// takes them; a short text made data keeps its bytes.
TEST_F(ValueTest, SmallBuffersMoveAndReleaseLikeOthers)
{
    char *bytes;
    ASSERT_TRUE(ZVMemoryAllocateSmall(10, bytes));
    memcpy(bytes, "abcdefghi", 10);
    ASSERT_TRUE(ZVMemoryReallocate(bytes, 16, bytes));
    EXPECT_STREQ(bytes, "abcdefghi");
    ASSERT_TRUE(ZVMemoryReallocate(bytes, 5000, bytes));
    EXPECT_STREQ(bytes, "abcdefghi");
    EXPECT_FALSE(ZVMemoryIsSmall(bytes));
    ZVMemoryDeallocate(bytes);
    for (size_t size : {size_t(1), size_t(64), size_t(128)})
    {
        void *block;
        ASSERT_TRUE(ZVMemoryAllocateSmall(size, block));
        ZVMemoryDelete(block);
        ASSERT_TRUE(ZVMemoryAllocateSmall(size, block));
        ZVMemoryDeleteArray(block);
    }

    ZVStringRef text;
    ASSERT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>("short"), 5, text));
    ZVDataRef data;
    ASSERT_TRUE(ZVDataCreateWithNativeText(text, data));
    ZVValueRelease(text);
    ASSERT_EQ(ZVDataGetByteCount(data), 5u);
    EXPECT_EQ(memcmp(ZVDataGetBytePointer(data), "short", 5), 0);
    ZVValueRelease(data);
}

// A text buffer grown from 1 MB on moves to a mapping of its own and keeps its bytes as it grows
// and shrinks there (to either side of a whole huge page), back to the C allocator below half of
// that; many of them live at once and go in any order. A string grown that large still gives data
// a copy of its text.
TEST_F(ValueTest, LargeTextBuffersKeepTheirBytesInTheirOwnMappings)
{
    char *bytes;
    ASSERT_TRUE(ZVMemoryAllocateSmall(10, bytes));
    // Sanitizer builds keep every block with the C allocator.
    bool kinds = ZVMemoryIsSmall(bytes);
    memcpy(bytes, "abcdefghi", 10);
    struct Step
    {
        size_t size;
        bool text; // grown as text
        bool mapped;
    };
    const Step steps[] = {
        {4000, true, false},        {(1 << 20) - 1, true, false}, {3 << 20, true, true},  {9 << 20, true, true},
        {9 << 20, false, true},     {600 << 10, false, true},     {100 << 10, true, false}, {5 << 20, false, false},
        {2 << 20, true, true},      {(2 << 20) + 1, true, true}, {(4 << 20) - 1, true, true}, {(1 << 20) + 1, false, true},
        {(2 << 20) - 1, true, true},
    };
    size_t held = 10;
    for (const Step &step : steps)
    {
        SCOPED_TRACE(step.size);
        ASSERT_TRUE(step.text ? ZVMemoryReallocateText(bytes, step.size, reinterpret_cast<void *&>(bytes))
                              : ZVMemoryReallocate(bytes, step.size, bytes));
        EXPECT_EQ(ZVMemoryIsMapped(bytes), kinds && step.mapped);
        EXPECT_STREQ(bytes, "abcdefghi");
        if (held > 10 && held <= step.size)
            EXPECT_EQ(bytes[held - 1], char(held % 251)) << "the last byte kept";
        else if (held > step.size)
            EXPECT_EQ(bytes[step.size - 1], 'x');
        held = step.size;
        memset(bytes + 10, 'x', held - 11);
        bytes[held - 1] = char(held % 251);
    }
    ZVMemoryDeallocate(bytes);

    std::vector<char *> buffers;
    for (int i = 0; i < 200; i++)
    {
        // A new buffer is the C allocator's whatever its size; grown, it takes a mapping.
        char *buffer = nullptr;
        ASSERT_TRUE(ZVMemoryReallocateText(nullptr, (i % 2 + 1) << 20, reinterpret_cast<void *&>(buffer)));
        EXPECT_FALSE(ZVMemoryIsMapped(buffer));
        buffer[0] = char(i);
        ASSERT_TRUE(ZVMemoryReallocateText(buffer, size_t(2 + i % 3) << 20, reinterpret_cast<void *&>(buffer)));
        buffers.push_back(buffer);
    }
    for (int i = 0; i < 200; i += 2)
        ZVMemoryDelete(buffers[i]);
    for (int i = 1; i < 200; i += 2)
    {
        EXPECT_EQ(buffers[i][0], char(i));
        EXPECT_EQ(ZVMemoryIsMapped(buffers[i]), kinds);
        ASSERT_TRUE(ZVMemoryReallocateText(buffers[i], 4 << 20, reinterpret_cast<void *&>(buffers[i])));
        EXPECT_EQ(buffers[i][0], char(i));
    }
    for (int i = 199; i > 0; i -= 2)
        ZVMemoryDeallocate(buffers[i]);

    ZVStringRef text;
    ASSERT_TRUE(ZVStringCreateMutable(0, text));
    std::string piece(1000, 'p');
    for (int i = 0; i < 3000; i++)
        ASSERT_TRUE(ZVStringAppendNativeChars(text, reinterpret_cast<const char_t *>(piece.data()), 1000));
    ZVStringRef frozen;
    ASSERT_TRUE(ZVStringCopyAndRelease(text, frozen));
    ZVDataRef data;
    ASSERT_TRUE(ZVDataCreateWithNativeText(frozen, data));
    ZVValueRelease(frozen);
    ASSERT_EQ(ZVDataGetByteCount(data), 3000000u);
    EXPECT_EQ(ZVDataGetBytePointer(data)[2999999], 'p');
    ZVValueRelease(data);
}

// Finalising with values alive: later releases must not touch the freed table.
TEST(ValueLifecycle, ReleaseAfterFinalise)
{
    ASSERT_TRUE(ZVFoundationInitialize());
    uint32_t entries_at_start = __ZVValueUniqueTableGetCount();
    static const uint8_t kBytes[] = {4, 5, 6};
    ZVDataRef data, unique;
    ASSERT_TRUE(ZVDataCreateWithBytes(kBytes, 3, data));
    ASSERT_TRUE(ZVValueInterAndRelease(data, unique));
    ZVNumberRef n;
    ASSERT_TRUE(ZVNumberCreateWithInteger(1, n));
    ZVFoundationFinalize();
    EXPECT_EQ(ZVNull, nullptr);
    ZVValueRelease(unique); // the table is gone: the entry is simply dropped
    ZVValueRelease(n);

    // And the library starts again cleanly.
    ASSERT_TRUE(ZVFoundationInitialize());
    EXPECT_EQ(__ZVValueUniqueTableGetCount(), entries_at_start);
    ZVFoundationFinalize();
}

// Initialise makes every shared constant of the library; finalise releases them all (the
// sanitizer build then finds nothing leaked).
TEST(ValueLifecycle, ConstantsLiveFromInitialiseToFinalise)
{
    ASSERT_TRUE(ZVFoundationInitialize());
    const void *constants[] = {ZVNull, ZVTrue, ZVFalse, ZVEmptyString, ZVTrueString, ZVFalseString, ZVMixedString,
                               ZVCommaString, ZVNewlineString, ZVTabString, ZVEmptyName, ZVEmptyArray, ZVEmptyList,
                               ZVEmptySet, ZVEmptyData, ZVDefaultLocale};
    for (const void *c : constants)
        EXPECT_NE(c, nullptr);
    EXPECT_EQ(ZVValueGetTypeCode(ZVEmptyData), kZVValueTypeCodeData);
    EXPECT_EQ(ZVValueGetTypeCode(ZVEmptyName), kZVValueTypeCodeName);
    ZVFoundationFinalize();
    EXPECT_EQ(ZVNull, nullptr);
    EXPECT_EQ(ZVEmptyData, nullptr);
    EXPECT_EQ(ZVEmptyString, nullptr);
}

TEST(ValueLifecycle, NestedInitialise)
{
    ASSERT_TRUE(ZVFoundationInitialize());
    ZVNullRef null = ZVNull;
    ASSERT_TRUE(ZVFoundationInitialize());
    EXPECT_EQ(ZVNull, null);
    ZVFoundationFinalize();
    EXPECT_EQ(ZVNull, null); // only the outermost finalise tears down
    ZVFoundationFinalize();
    EXPECT_EQ(ZVNull, nullptr);
}

} // namespace
