// The font-file commands from scripts: what the result says when the display loads, refuses
// or unloads a file.
#include "support/script_runner.h"
#include "support/wired_scope.h"
#include "text/font.h"

namespace
{

bool s_accept = false;
int s_loads = 0;

// A display that loads and unloads a file when the test accepts it.
class TestFontFiles final : public ZVFontFileLoader
{
public:
    bool Load(ZVStringRef, bool, void *&r_handle) override
    {
        r_handle = nullptr;
        s_loads++;
        return s_accept;
    }
    bool Unload(ZVStringRef, bool, void *) override { return s_accept; }
};

class FontCommandTest : public ScriptTest
{
protected:
    TestFontFiles font_files;
    ZVWiredScope<ZVFontFileLoader> loader{ZVTheFontFileLoader, &font_files};

    void SetUp() override
    {
        ScriptTest::SetUp();
        s_loads = 0;
    }
    void TearDown() override
    {
        s_accept = true;
        ZVStringRef path = nullptr;
        ZVStringCreateWithCString("f.ttf", path);
        ZVFontStopUsingFile(path);
        ZVValueRelease(path);
        ZVFontCacheSetFontList(nullptr);
        ScriptTest::TearDown();
    }
};

TEST_F(FontCommandTest, StartAndStopUsingFontFiles)
{
    s_accept = false;
    ExpectScript("start using font file \"f.ttf\"\nput the result", "can't load font file", ScriptOutcome::kRuns, "");
    s_accept = true;
    ExpectScript("start using font file \"f.ttf\"\nstart using font file \"F.TTF\"\nput the result & \"|\"", "|",
                 ScriptOutcome::kRuns, "");
    EXPECT_EQ(s_loads, 2) << "the second start of the same file loads nothing";
    // Another flag stops the file and loads it again.
    ExpectScript("start using font file \"f.ttf\" globally\nput the result", "", ScriptOutcome::kRuns, "");
    EXPECT_EQ(s_loads, 3);
    s_accept = false;
    ExpectScript("stop using font file \"f.ttf\"\nput the result", "can't unload font file", ScriptOutcome::kRuns, "");
    ExpectScript("stop using font file \"never.ttf\"\nput the result & \"|\"", "|", ScriptOutcome::kRuns, "");
}

} // namespace
