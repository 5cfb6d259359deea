// Records touched after their last release, in the sanitizer build: a pooled value's record is
// poisoned while it waits on its free list, so the touch is reported even though the record is
// still the pool's; a record the C allocator got back is reported by the sanitizer itself. Each
// case runs once balanced, which must pass unreported, and once released one time too many.
#include <unistd.h>

#include "value_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZV_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

class ReleasedRecordTest : public ValueLibraryTest
{
protected:
    void SetUp() override
    {
#ifndef ZV_TEST_ADDRESS_SANITIZER
        GTEST_SKIP() << "only the sanitizer build sees a released record touched";
#endif
        ValueLibraryTest::SetUp();
    }
};

// A holder's release of a constant it borrowed, once too often: every reference goes, the
// library's own with them; balanced, a retain and its release.
void ReleaseConstant(ZVValueRef value, bool over_release)
{
    if (!over_release)
    {
        ZVValueRetain(value);
        ZVValueRelease(value);
        return;
    }
    for (int32_t held = value->references; held > 0; held--)
        ZVValueRelease(value);
}

void PooledNumber(bool over_release)
{
    ZVNumberRef number;
    if (!ZVNumberCreateWithInteger(7, number))
        _exit(2);
    if (!over_release)
        ZVValueRetain(number);
    ZVValueRelease(number);
    if (ZVNumberGetRoundedInteger(number) != 7)
        _exit(3);
    ZVValueRelease(number);
}

void PooledString(bool over_release)
{
    ZVStringRef string;
    if (!ZVStringCreateWithCString("short-lived", string))
        _exit(2);
    if (!over_release)
        ZVValueRetain(string);
    ZVValueRelease(string);
    if (ZVStringGetLength(string) != 11)
        _exit(3);
    ZVValueRelease(string);
}

// The library's constant "true": a holder that released it once too often leaves the next
// user (a conversion of true to text, the library's finalise) with a record back in the pool.
void ConstantTrueString(bool over_release)
{
    ReleaseConstant(reinterpret_cast<ZVValueRef>(ZVTrueString), over_release);
    if (!ZVStringIsEqualToCString(ZVTrueString, "true", kZVStringOptionCompareExact))
        _exit(3);
}

void ConstantTrue(bool over_release)
{
    ReleaseConstant(ZVTrue, over_release);
    if (ZVValueHash(ZVTrue) != 0xFEEDBEEFu)
        _exit(3);
}

// Value records the pool does not keep go back to the allocator, as do the library's own.
void UnpooledSet(bool over_release)
{
    ZVSetRef set;
    if (!ZVSetCreateMutable(set))
        _exit(2);
    if (!over_release)
        ZVValueRetain(set);
    ZVValueRelease(set);
    if (ZVValueGetTypeCode(set) != kZVValueTypeCodeSet)
        _exit(3);
    ZVValueRelease(set);
}

void LibraryRecord(bool over_release)
{
    void *block;
    if (!ZVMemoryNewRecord(24, block))
        _exit(2);
    if (over_release)
        ZVMemoryDeleteRecord(block);
    if (static_cast<volatile char *>(block)[0] != 0)
        _exit(3);
    if (!over_release)
        ZVMemoryDeleteRecord(block);
}

struct Case
{
    const char *what;
    void (*run)(bool over_release);
    const char *report;
};

const Case kCases[] = {
    {"a pooled number", PooledNumber, "AddressSanitizer: use-after-poison"},
    {"a pooled string", PooledString, "AddressSanitizer: use-after-poison"},
    {"the constant string true", ConstantTrueString, "AddressSanitizer: use-after-poison"},
    {"the constant true", ConstantTrue, "AddressSanitizer: use-after-poison"},
    {"a set, never pooled", UnpooledSet, "AddressSanitizer: heap-use-after-free"},
    {"a record of the library's own", LibraryRecord, "AddressSanitizer: heap-use-after-free"},
};

TEST_F(ReleasedRecordTest, TouchAfterLastReleaseIsReported)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT({ c.run(false); _exit(0); }, ::testing::ExitedWithCode(0), "");
        EXPECT_DEATH(c.run(true), c.report);
    }
}

} // namespace
