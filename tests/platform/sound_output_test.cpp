// The sound output tells of a sound's end once, from a thread of GStreamer's (not the caller's),
// for a sound played to its end and for a sink that fails; a looping sound closed before any end
// tells nothing, then or later.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound_output.h"

namespace
{
struct Told
{
    std::atomic<int> count{0};
    std::atomic<bool> elsewhere{false};
    std::thread::id caller = std::this_thread::get_id();
};

void Ended(void *context)
{
    Told *told = static_cast<Told *>(context);
    told->elsewhere = std::this_thread::get_id() != told->caller;
    told->count++;
}

// Waits (ten seconds at most) until the end is told.
bool WaitForEnd(const Told &told)
{
    for (int pass = 0; pass < 1000 && told.count == 0; pass++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return told.count > 0;
}

TEST(SoundOutput, TheEndIsToldOnceFromAnotherThread)
{
    if (!ZVPlatformSoundAvailable())
        GTEST_SKIP() << "GStreamer does not start here";
    struct Case
    {
        const char *what, *sink;
        bool looping;
    };
    const Case kCases[] = {
        {"played to its end", "fakesink sync=true", false},
        {"a sink that fails", "filesink location=/nonexistent-folder/sound.raw", false},
        {"looping, closed before any end", "fakesink sync=true", true},
    };
    // A tenth of a second of 16-bit mono at 8000 Hz.
    std::vector<uint8_t> samples(1600, 0);
    ZVPlatformSoundFormat format;
    format.rate = 8000;
    format.channels = 1;
    format.width = 2;
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.what);
        setenv("ZOVALIN_SOUND_SINK", c.sink, 1);
        Told told;
        ZVPlatformSound *sound = nullptr;
        bool opened = ZVPlatformSoundOpen(format, samples.data(), uint32_t(samples.size()), c.looping, 1.0, Ended,
                                          &told, sound);
        if (c.looping)
        {
            ASSERT_TRUE(opened);
            // It plays over and over: three passes without an end.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ZVPlatformSoundClose(sound);
            int at_close = told.count;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(at_close, 0);
            EXPECT_EQ(told.count, 0);
            continue;
        }
        // A sink that fails may already refuse to open; once open, its end is told.
        if (!opened)
        {
            EXPECT_STREQ(c.what, "a sink that fails");
            EXPECT_EQ(told.count, 0);
            continue;
        }
        EXPECT_TRUE(WaitForEnd(told));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ZVPlatformSoundClose(sound);
        EXPECT_EQ(told.count, 1);
        EXPECT_TRUE(told.elsewhere);
    }
    unsetenv("ZOVALIN_SOUND_SINK");
}
} // namespace
