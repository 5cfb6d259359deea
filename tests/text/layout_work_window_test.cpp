// The work of laying out one huge paragraph, with text measured by the real fonts of a virtual
// X server: the units, blocks and segments the layout looks at stay within a small multiple of
// the text, whether the paragraph is plain, styled, cut by tabs, broken by vertical tabs or mixed
// in direction. The text must really wrap (many lines), and the same text left unwrapped must
// take one line, so that the bound is not met by text that was never measured.
#include <gtest/gtest.h>

#include <string>

#include "controls/controls_install.h"
#include "display/display_gtk.h"
#include "display/font_list.h"
#include "display/xvfb.h"
#include "engine/engine.h"
#include "graphics/gfx/gfx.h"
#include "stacks/stack_fixture.h"
#include "system/system.h"
#include "text/block_layout.h"
#include "text/field.h"

namespace
{
using namespace stacktest;

class LayoutWorkWindowTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVField *field = nullptr;
    ZVFontList *list = nullptr;
    ZVFont *font = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        InstallScriptServices();
        ZVControlsInitialize();
        ASSERT_TRUE(ZVGfxLayerInitialize());
        ZVFieldsInitialize();
        ASSERT_TRUE(ZVFontListCreate(list));
        ZVFontCacheSetFontList(list);
        stack = MakeStack<ListeningStack>("Main", 1);
        ZVDefaultStack = stack;
        field = new ZVField();
        field->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(field, "F");
        field->rect = {0, 0, 300, 200};
        ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("DejaVu Sans"), 0, 12, font));
        field->font = ZVFontRetain(font);
        ZVStackAppendControl(stack, field);
        EXPECT_TRUE(ZVCardAppendRefId(stack->curcard, field->id));
        field->open();
    }
    void TearDown() override
    {
        field->close();
        ZVFontRelease(font);
        StackFixture::TearDown();
        ZVFontCacheSetFontList(nullptr);
        ZVFontListDestroy(list);
        ZVGfxLayerFinalize();
        ZVDisplayRelease();
    }

    std::string Run(const std::string &body) { return RunStackTest(stack, "on test\n" + body + "\nend test\n"); }
};

TEST_F(LayoutWorkWindowTest, AHugeParagraphTakesWorkInProportionToItsText)
{
    // Each piece is doubled 12 times: 4096 copies in one paragraph of a field 300 wide.
    struct Case
    {
        const char *what;
        const char *piece;
        const char *set;
    };
    const Case cases[] = {
        {"plain", "\"many words to lay out on the great many lines of a narrow field \"", "text"},
        {"styled", "\"<b>styled</b> words <i>laid</i> out on the <font size=20>great</font> lines \"", "htmlText"},
        {"tabs", "\"col one\" & tab & \"second column\" & tab & \"a longer column of words \"", "text"},
        {"vertical tabs", "\"a line\" & numToChar(11) & \"with vertical tabs \" & numToChar(11)", "text"},
        {"mixed", "\"english words \" & numToCodepoint(1513) & numToCodepoint(1500) & \" and 123 \"", "text"},
        {"long words", "\"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopq \"", "text"},
    };
    for (const Case &c : cases)
    {
        std::string build = "put " + std::string(c.piece) +
                            " into tText\nrepeat 12 times\nput tText after tText\nend repeat\n"
                            "set the dontWrap of field \"F\" to false\n";
        uint64_t before = ZVTextLayoutSteps;
        std::string wrapped = Run(build + "set the " + c.set + " of field \"F\" to tText\n"
                                          "put the length of field \"F\" & \",\" & the formattedHeight of field \"F\"");
        uint64_t steps = ZVTextLayoutSteps - before;
        size_t comma = wrapped.find(',');
        ASSERT_NE(comma, std::string::npos) << c.what << ": " << wrapped;
        long length = std::stol(wrapped.substr(0, comma)), height = std::stol(wrapped.substr(comma + 1));
        EXPECT_GT(length, 100000) << c.what;
        // The text wraps onto a line for every hundred characters or so.
        EXPECT_GT(height, length / 100 * 10) << c.what;
        EXPECT_LT(steps, uint64_t(length) * 16) << c.what << ": " << steps << " steps for " << length << " units";
        // The negative control: unwrapped, the same text is one line high.
        std::string one = Run("set the dontWrap of field \"F\" to true\nput the formattedHeight of field \"F\"");
        EXPECT_LT(std::stol(one), 60) << c.what;
    }
}

} // namespace
