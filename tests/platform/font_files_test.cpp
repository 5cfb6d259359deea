// Font files added and removed while fonts are loaded: the font map's own thread, which sorts
// the fonts of each new size, is still at work when the file changes the configuration.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/font_files.h"
#include "platform/text.h"

namespace
{
const char *const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// In a child of its own, so that a crash in the font map's thread is this test's failure and
// the application fonts of the other tests stay as they were. Without waiting for that thread
// the child died in about one run of four under AddressSanitizer.
TEST(FontFilesTest, FilesComeAndGoWhileNewSizesAreLoaded)
{
    if (access(kFontFile, R_OK) != 0)
        GTEST_SKIP() << kFontFile << " is not installed";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const uint16_t text[] = {'Z', 'o', 'v'};
        int failed = 0;
        for (int i = 0; i < 600 && failed == 0; i++)
        {
            // Each new size leaves a sort in the thread.
            for (int size = 6 + i % 100 * 4; size < 10 + i % 100 * 4; size++)
            {
                ZVPlatformTextFont *font = nullptr;
                double width = 0;
                if (!ZVPlatformTextFontCreate("DejaVu Sans", size, 0, kZVPlatformTextSlantNone, font) ||
                    !ZVPlatformTextMeasure(font, text, 3, 1, 1, false, width) || !(width > 0))
                    failed = 1;
                ZVPlatformTextFontRelease(font);
            }
            if ((i % 2 == 0 ? !ZVPlatformFontFileAdd(kFontFile) : !ZVPlatformFontFileRemove(kFontFile)))
                failed = 2;
        }
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a font was not made or measured, 2: a file was not added or removed";
}
} // namespace
