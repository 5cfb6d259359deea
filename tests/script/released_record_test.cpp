// Records touched after their last release, in the sanitizer build: the constant "true" that a
// holder released once too often is reported when a script next turns true into text, and an
// interpreter record touched after it was freed is reported too (sanitizer builds keep no
// record pool, the allocator sees it). Each case runs once balanced, which must pass unreported.
#include <unistd.h>

#include <string>

#include "script/record_pool.h"
#include "support/script_runner.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZV_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace
{

class ReleasedRecordTest : public ScriptTest
{
protected:
    void SetUp() override
    {
#ifndef ZV_TEST_ADDRESS_SANITIZER
        GTEST_SKIP() << "only the sanitizer build sees a released record touched";
#endif
        ScriptTest::SetUp();
    }
    void TearDown() override
    {
#ifdef ZV_TEST_ADDRESS_SANITIZER
        ScriptTest::TearDown();
#endif
    }

    // Releases every reference of the constant "true", the library's own with them, when
    // over_release is set, once the script is parsed; then runs it to make text of true. A
    // pooled record is taken oldest first, so the released one waits behind a few pooled before
    // it, as in an engine that has run a while.
    void TrueToText(bool over_release)
    {
        ResetOutput();
        if (!Parse("on test\nput (1 < 2) & \"!\" into msg\nend test\n"))
            _exit(2);
        ZVStringRef before[8];
        for (ZVStringRef &string : before)
            if (!ZVStringCreateWithCString("pooled before", string))
                _exit(2);
        for (ZVStringRef string : before)
            ZVValueRelease(string);
        if (__ZVValuePoolGetCount(kZVValueTypeCodeString) >= 32)
            _exit(4);
        ZVValueRef value = reinterpret_cast<ZVValueRef>(ZVTrueString);
        if (over_release)
            for (int32_t held = value->references; held > 0; held--)
                ZVValueRelease(value);
        if (Send("test") != kZVExecStatusNormal || Output() != "true!")
            _exit(3);
    }
};

struct Probe
{
    int64_t first;
    int64_t second;
};

void RecordTouchedAfterDelete(bool deleted)
{
    Probe *probe;
    if (!ZVRecordNew(probe))
        _exit(2);
    probe->second = 5;
    if (deleted)
        ZVRecordDelete(probe);
    if (static_cast<volatile int64_t &>(probe->second) != 5)
        _exit(3);
    if (!deleted)
        ZVRecordDelete(probe);
}

TEST_F(ReleasedRecordTest, ConstantTrueReleasedOnceTooOften)
{
    EXPECT_EXIT({ TrueToText(false); _exit(0); }, ::testing::ExitedWithCode(0), "");
    EXPECT_DEATH(TrueToText(true), "AddressSanitizer: use-after-poison");
}

TEST_F(ReleasedRecordTest, InterpreterRecordTouchedAfterDelete)
{
    EXPECT_EXIT({ RecordTouchedAfterDelete(false); _exit(0); }, ::testing::ExitedWithCode(0), "");
    EXPECT_DEATH(RecordTouchedAfterDelete(true), "AddressSanitizer: heap-use-after-free");
}

} // namespace
