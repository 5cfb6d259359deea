// Palettes under a virtual X server: with "hidepalettes" on, deactivating the application hides
// them and activating it shows them again; a normal window stays.
#include <gtest/gtest.h>

#include <string>

#include "display/display_gtk.h"
#include "stacks/palettes.h"
#include "stacks/stack_window.h"
#include "display/xvfb.h"
#include "engine/engine.h"
#include "system/system.h"
#include "platform/window.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_fixture.h"
#include "stacks/stack_open.h"

namespace
{
using namespace stacktest;

class PalettesTest : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        saved = ZVHidePalettes;
    }
    void TearDown() override
    {
        ZVHidePalettes = saved;
        for (ZVStack *stack : made)
        {
            stack->close();
            ZVStackDestroyWindow(stack);
        }
        ZVDisplayRelease();
        StackFixture::TearDown();
    }
    std::string MapState(ZVStack *stack)
    {
        ZVPlatformWindowSystemSync();
        std::string info = xvfb::Tool("xwininfo -id " + std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window)));
        size_t at = info.find("Map State: ");
        return at == std::string::npos ? "" : info.substr(at + 11, info.find('\n', at) - at - 11);
    }
    bool saved = false;
};

TEST_F(PalettesTest, PalettesHideWhileTheApplicationIsInactive)
{
    ZVStack *main = MakeStack("Main", 1);
    main->rect = {50, 50, 200, 100};
    ZVStack *palette = MakeStack("Tools", 1);
    palette->rect = {300, 50, 100, 100};
    ASSERT_TRUE(ZVStackOpenRect(main, main->rect, kZVStackModeToplevel, nullptr, 0, 0));
    ASSERT_TRUE(ZVStackOpenRect(palette, palette->rect, kZVStackModePalette, nullptr, 0, 0));
    ASSERT_EQ(MapState(palette), "IsViewable");
    ZVHidePalettes = false;
    ZVStacklistActivatePalettes(true);
    EXPECT_EQ(MapState(palette), "IsViewable");
    ZVHidePalettes = true;
    ZVStacklistActivatePalettes(true);
    EXPECT_EQ(MapState(palette), "IsUnMapped");
    EXPECT_EQ(MapState(main), "IsViewable");
    ZVStacklistActivatePalettes(false);
    EXPECT_EQ(MapState(palette), "IsViewable");
}
} // namespace
