// What a card draws again when its stack's window changes size: only the strips it gained
// (the whole card when it shows a border), and, from a resizeStack handler, every rectangle a
// change of the handler touches. The stack's marks are recorded in card coordinates; a card
// point is marked when some recorded rectangle holds it.
#include "modules/interface_fixture.h"

#include <algorithm>

#include "objects/property_redraw.h"
#include "stacks/card.h"
#include "stacks/card_change.h"
#include "stacks/control_draw.h"
#include "stacks/redraw.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"
#include "support/wired_scope.h"

using namespace stacktest;

namespace
{
std::vector<ZVRectangle> s_marks;
uint32_t s_marked_all = 0;

// Records the stack's marks instead of drawing them.
class RecordedMarks final : public ZVStackRedrawMarks
{
public:
    void MarkRect(ZVStack *, const ZVRectangle &rect) override { s_marks.push_back(rect); }
    void MarkAll(ZVStack *) override { s_marked_all++; }
};

bool Holds(const ZVRectangle &r, int32_t x, int32_t y)
{
    return x >= r.x && y >= r.y && x < r.x + int32_t(r.width) && y < r.y + int32_t(r.height);
}

// How many points of the rectangle no mark holds.
int64_t Unmarked(const ZVRectangle &rect)
{
    int64_t count = 0;
    for (int32_t y = rect.y; y < rect.y + int32_t(rect.height); y++)
        for (int32_t x = rect.x; x < rect.x + int32_t(rect.width); x++)
            count += std::none_of(s_marks.begin(), s_marks.end(), [&](const ZVRectangle &m) { return Holds(m, x, y); });
    return count;
}

// How many points of the area the marks hold.
int64_t MarkedArea(const ZVRectangle &area) { return int64_t(area.width) * area.height - Unmarked(area); }

std::string Name(const ZVRectangle &r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.x + int32_t(r.width)) + "," +
           std::to_string(r.y + int32_t(r.height));
}

// The stack "S" of 400 by 300, open and shown, its marks recorded.
class ResizeRedrawTest : public InterfaceTest
{
protected:
    ZVCard *card = nullptr;
    RecordedMarks recorded_marks;
    ZVWiredScope<ZVStackRedrawMarks> marks{ZVTheStackRedrawMarks, &recorded_marks};

    void SetUp() override
    {
        InterfaceTest::SetUp();
        ZVFieldsInitialize();
        UseStackRedraws();
        stack->flags |= kZVObjectFlagVisible;
        stack->open();
        card = stack->curcard;
        ASSERT_NE(card, nullptr);
        ASSERT_GT(card->opened, 0u);
        Forget();
    }

    void TearDown() override
    {
        if (stack->opened > 0)
            stack->close();
        ZVRedrawResetLockScreen();
        InterfaceTest::TearDown();
    }

    static void Forget()
    {
        s_marks.clear();
        s_marked_all = 0;
    }

    // The window takes the size, as when the window system resizes it.
    void ResizeTo(uint16_t width, uint16_t height)
    {
        ZVRectangle before = stack->rect;
        stack->rect.width = width;
        stack->rect.height = height;
        ZVStackResized(stack, before.width, before.height);
    }
};

// The card of 400 by 300 resized: what must be marked, and a rectangle beside it that must not.
// A stack scrolled by 20 shows the card from 20 down.
struct ResizeCase
{
    const char *name;
    bool border;
    int16_t scroll;
    uint16_t width, height;
    std::vector<ZVRectangle> marked;
    int64_t area; // of the marks within the part of the card the window shows
};
const ResizeCase kResizeCases[] = {
    {"grows right", false, 0, 460, 300, {{400, 0, 60, 300}}, 60 * 300},
    {"grows down", false, 0, 400, 350, {{0, 300, 400, 50}}, 400 * 50},
    {"grows both ways", false, 0, 450, 320, {{400, 0, 50, 320}, {0, 300, 450, 20}}, 50 * 320 + 400 * 20},
    {"shrinks", false, 0, 300, 200, {}, 0},
    {"narrower and taller", false, 0, 350, 340, {{0, 300, 350, 40}}, 350 * 40},
    {"wider and shorter", false, 0, 420, 250, {{400, 0, 20, 250}}, 20 * 250},
    {"keeps its size", false, 0, 400, 300, {}, 0},
    {"shows a border and grows", true, 0, 420, 310, {{0, 0, 420, 310}}, 420 * 310},
    {"shows a border and shrinks", true, 0, 300, 200, {{0, 0, 300, 200}}, 300 * 200},
    {"grows both ways, scrolled", false, 20, 450, 320, {{400, 20, 50, 320}, {0, 320, 450, 20}},
     50 * 320 + 400 * 20},
};

TEST_F(ResizeRedrawTest, TheCardIsDrawnAgainWhereItGrew)
{
    for (const ResizeCase &row : kResizeCases)
    {
        SCOPED_TRACE(row.name);
        ZVCardSetSize(card, 400, 300);
        if (row.border)
            card->flags |= kZVObjectFlagShowBorder;
        else
            card->flags &= ~uint32_t(kZVObjectFlagShowBorder);
        stack->vscroll = row.scroll;
        Forget();
        ZVCardRedrawResized(card, row.width, row.height);
        EXPECT_EQ(Name(card->rect), Name({0, 0, row.width, row.height}));
        for (const ZVRectangle &r : row.marked)
            EXPECT_EQ(Unmarked(r), 0) << Name(r);
        EXPECT_EQ(MarkedArea({0, row.scroll, row.width, row.height}), row.area);
        // Nothing outside it, nor the whole window again.
        EXPECT_EQ(MarkedArea({-50, -50, 600, 500}), row.area);
        EXPECT_EQ(s_marked_all, 0u);
    }
    card->flags &= ~uint32_t(kZVObjectFlagShowBorder);
    stack->vscroll = 0;
}

// A resize of the window, with and without a handler: the strips, the handler's own changes
// (each old and new place), and nothing else: the point 10,290 of the card lies under none of
// them. Card colours mark the whole window.
struct HandlerCase
{
    const char *name;
    // The body of resizeStack; the button "B" lies at 20,20,120,60, the field "F" at 200,20,300,60.
    const char *handler;
    std::vector<ZVRectangle> marked;
    bool marks_all;
};
const HandlerCase kHandlerCases[] = {
    {"no handler", "", {}, false},
    {"moves the button", "set the rect of button \"B\" to 200,150,300,190", {{20, 20, 100, 40}, {200, 150, 100, 40}},
     false},
    {"moves it by its loc", "set the loc of button \"B\" to 250,100", {{20, 20, 100, 40}, {200, 80, 100, 40}}, false},
    {"widens it", "set the width of button \"B\" to 300", {{20, 20, 100, 40}, {-80, 20, 300, 40}}, false},
    {"colours it", "set the backgroundColor of button \"B\" to \"10,200,30\"", {{20, 20, 100, 40}}, false},
    {"hides it", "hide button \"B\"", {{20, 20, 100, 40}}, false},
    {"shows a hidden button", "create invisible button \"New\"\nset the rect of it to 300,200,380,240\nshow it",
     {{300, 200, 80, 40}}, false},
    {"puts it under the background", "set the layer of button \"B\" to 1", {{20, 20, 100, 40}}, false},
    {"makes a button", "create button \"New\"\nset the rect of it to 300,200,380,240", {{300, 200, 80, 40}}, false},
    {"makes a button where it stays", "create button \"New\"", {{156, 149, 128, 32}}, false},
    {"deletes the button", "delete button \"B\"", {{20, 20, 100, 40}}, false},
    {"labels it", "set the label of button \"B\" to \"Go\"", {{20, 20, 100, 40}}, false},
    {"fills the field", "put \"hello\" into field \"F\"", {{200, 20, 100, 40}}, false},
    {"moves the field", "set the topLeft of field \"F\" to 200,100", {{200, 20, 100, 40}, {200, 100, 100, 40}},
     false},
    {"colours the card", "set the backgroundColor of this card to \"250,240,200\"", {}, true},
};

TEST_F(ResizeRedrawTest, AResizeStackHandlersChangesMarkThemselves)
{
    for (const HandlerCase &row : kHandlerCases)
    {
        SCOPED_TRACE(row.name);
        // Each row starts from the same card: the button at its place, the window 400 by 300.
        RunAll(stack, {"repeat while there is a button \"New\"\ndelete button \"New\"\nend repeat\n"
                       "if there is not a button \"B\" then create button \"B\"\n"
                       "set the rect of button \"B\" to 20,20,120,60\nshow button \"B\"\n"
                       "if there is not a field \"F\" then create field \"F\"\n"
                       "set the rect of field \"F\" to 200,20,300,60\nput empty into field \"F\""});
        ResizeTo(400, 300);
        std::string script =
            std::string("on resizeStack\n") + row.handler + "\nput \"heard\" into msg\nend resizeStack\n";
        ZVStringRef text = Str(script.c_str());
        ASSERT_TRUE(ZVObjectSetScriptText(stack, text));
        ZVValueRelease(text);
        ASSERT_TRUE(ZVObjectParseScript(stack, false, true));
        Forget();
        ZVVariableSetValue(ZVVariableLookupGlobalWithCString("msg"), reinterpret_cast<ZVValueRef>(ZVEmptyString));
        ResizeTo(440, 330);
        EXPECT_EQ(MessageText(stack), "heard");
        std::vector<ZVRectangle> expected = {{400, 0, 40, 330}, {0, 300, 440, 30}};
        expected.insert(expected.end(), row.marked.begin(), row.marked.end());
        for (const ZVRectangle &r : expected)
            EXPECT_EQ(Unmarked(r), 0) << Name(r);
        EXPECT_EQ(s_marked_all, row.marks_all ? 1u : 0u);
        // The negative control: a point no change touched stays unmarked.
        EXPECT_EQ(Unmarked({10, 290, 1, 1}), 1);
        ZVObjectSetScriptText(stack, ZVEmptyString);
    }
}

// The card kept a larger size from a window it was shown in before: it grows from the window's
// old size, so the strip the window gains is drawn.
TEST_F(ResizeRedrawTest, ACardWithAStaleSizeGrowsFromTheWindowsSize)
{
    ZVCardSetSize(card, 600, 500);
    ResizeTo(480, 360);
    EXPECT_EQ(Name(card->rect), "0,0,480,360");
    EXPECT_EQ(Unmarked({400, 0, 80, 360}), 0);
    EXPECT_EQ(Unmarked({0, 300, 480, 60}), 0);
    EXPECT_EQ(MarkedArea({0, 0, 480, 360}), 80 * 360 + 400 * 60);
}
} // namespace

namespace
{
// Where a resize cannot keep what the window shows, all of it is drawn again: a window that
// keeps its size (a move, or a stack taking another's window), and a stack fitted to the screen,
// which a new size scales.
TEST_F(ResizeRedrawTest, AWindowThatIsNotSimplyLargerIsDrawnWhole)
{
    struct Case
    {
        const char *name;
        bool fullscreen;
        uint16_t width, height;
        uint32_t marked_all;
    };
    const Case cases[] = {
        {"larger", false, 440, 330, 0},
        {"the same size", false, 400, 300, 1},
        {"fitted to the screen", true, 440, 330, 1},
    };
    for (const Case &row : cases)
    {
        SCOPED_TRACE(row.name);
        ResizeTo(400, 300);
        ZVStackGetView(stack)->fullscreen = row.fullscreen;
        Forget();
        ResizeTo(row.width, row.height);
        EXPECT_EQ(s_marked_all, row.marked_all);
        ZVStackGetView(stack)->fullscreen = false;
    }
}
} // namespace
