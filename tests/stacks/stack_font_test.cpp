// Fonts of stacks from the text layer's cache: a stack that sets no font of its own takes the
// engine's default font (the end of the inheritance chain), and one that sets its size keeps
// the default name.
#include <gtest/gtest.h>

#include "display/font_list.h"
#include "engine/engine.h"
#include "objects/object_appearance.h"
#include "stacks/stack_fixture.h"
#include "support/leak_suppressions.h"
#include "text/font.h"

namespace
{
using namespace stacktest;

class StackFontTest : public StackFixture
{
protected:
    ZVFontList *list = nullptr;
    ZVStringRef saved_font = nullptr;
    uint16_t saved_size = 0, saved_style = 0;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(ZVFontListCreate(list));
        ZVFontCacheSetFontList(list);
        saved_font = ZVDispatchDefaultFont;
        saved_size = ZVDispatchDefaultFontSize;
        saved_style = ZVDispatchDefaultFontStyle;
        // A name no other object holds: the resolved font must keep it alive on its own.
        ASSERT_TRUE(ZVStringCreateWithCString("Liberation Sans", ZVDispatchDefaultFont));
        ZVDispatchDefaultFontSize = 12;
        ZVDispatchDefaultFontStyle = kZVTextStylePlain;
    }
    void TearDown() override
    {
        ZVValueRelease(ZVDispatchDefaultFont);
        ZVDispatchDefaultFont = saved_font;
        ZVDispatchDefaultFontSize = saved_size;
        ZVDispatchDefaultFontStyle = saved_style;
        for (ZVStack *stack : made)
            ZVObjectReleaseFont(stack);
        ZVFontCacheSetFontList(nullptr);
        ZVFontListDestroy(list);
        StackFixture::TearDown();
    }
};

TEST_F(StackFontTest, AStackWithoutFontsOfItsOwnTakesTheEngineDefault)
{
    ZVStack *plain = MakeStack("Plain", 1);
    ZVObjectResolveFont(plain);
    ASSERT_NE(plain->font, nullptr);
    EXPECT_TRUE(ZVNameIsEqualToCaseless(plain->font->name, ZVNameLookupCString("Liberation Sans")));
    EXPECT_EQ(plain->font->size, 12u);
    EXPECT_EQ(plain->font->flags, 0u);
    EXPECT_GT(ZVFontGetAscent(plain->font), 0) << "the system has no such font";

    // Set a size and a style only: the name is still the default's, the font another entry.
    ZVStack *sized = MakeStack("Sized", 1);
    ASSERT_TRUE(ZVObjectChangeFontAttrs(sized, kZVObjectFontAttrSize | kZVObjectFontAttrStyle, nullptr, 18, 0x57));
    ZVObjectResolveFont(sized);
    ASSERT_NE(sized->font, nullptr);
    EXPECT_NE(sized->font, plain->font);
    EXPECT_TRUE(ZVNameIsEqualToCaseless(sized->font->name, ZVNameLookupCString("Liberation Sans")));
    EXPECT_EQ(sized->font->size, 18u);
    EXPECT_EQ(sized->font->flags, uint32_t(kZVFontFlagBold));
}
} // namespace
