// Buttons in a real stack window under a virtual X server: a click typed with xdotool toggles a
// check box and sends its messages, and the window as the server shows it matches a capture kept
// in the repository; a click on a radio of a group moves the group's mark to it; a press on a
// pulldown opens its menu, and the release over an item picks it and sends "menuPick".
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "controls/button/button.h"
#include "controls/controls_install.h"
#include "stacks/control_draw.h"
#include "display/display_gtk.h"
#include "stacks/stack_window.h"
#include "display/theme.h"
#include "display/xvfb.h"
#include "stacks/redraw.h"
#include "engine/engine.h"
#include "system/services.h"
#include "system/system.h"
#include "platform/window.h"
#include "stacks/group.h"
#include "stacks/menu_stack.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_services.h"
#include "stacks/stack_fixture.h"
#include "display/font_list.h"
#include "support/python_judge.h"
#include "text/field.h"
#include "text/font.h"

namespace
{
using namespace stacktest;

class ButtonWindowTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    std::string id;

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
        UseStackRedraws();
        stack = MakeStack<ListeningStack>("Main", 1);
        stack->mode = kZVStackModeToplevel;
        stack->rect = {100, 100, 300, 200};
        stack->flags |= kZVObjectFlagVisible;
        ZVDefaultStack = stack;
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, false);
        ZVPlatformWindowSystemSync();
        id = std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window));
        xvfb::Tool("xdotool windowfocus --sync " + id);
        Drain();
    }
    void TearDown() override
    {
        for (ZVStack *made_stack : made)
            ZVStackDestroyWindow(made_stack);
        ZVDisplayRelease();
        ZVButtonMouseIsDown = false;
        StackFixture::TearDown();
    }

    void Drain()
    {
        ZVPlatformWindowSystemSync();
        for (int pass = 0; pass < 20; pass++)
            ZVDisplayCurrent->Wait(0.01, true, true);
    }

    ZVButton *Add(const char *name, ZVRectangle rect)
    {
        ZVButton *button = new ZVButton();
        button->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(button, name);
        button->rect = rect;
        ZVStackAppendControl(stack, button);
        EXPECT_TRUE(ZVCardAppendRefId(stack->curcard, button->id));
        return button;
    }

    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "global gLog\n"
                                   "on menuPick a\nput \"menuPick \" & a & return after gLog\nend menuPick\n"
                                   "on mouseDown b\nput \"mouseDown \" & b & return after gLog\nend mouseDown\n"
                                   "on mouseUp b\nput \"mouseUp \" & b & return after gLog\nend mouseUp\n"
                                   "on test\n" + body + "\nend test\n");
    }
    // The window's top 100 rows as the server shows them, against the reference kept in the
    // repository: the number of pixels more than 48 off in any channel. ZV_WRITE_REFERENCES set
    // writes the capture as the reference instead.
    int WindowPixelsOffReference(const char *name) { return PixelsOffReference(id, {0, 0, 300, 100}, name); }
    // The same for a part of any window of the server.
    int PixelsOffReference(const std::string &window, ZVRectangle part, const char *name)
    {
        ZVRedrawUpdateScreen();
        for (int i = 0; i < 5; i++)
        {
            ZVPlatformWindowFlushDrawing();
            ZVPlatformWindowSystemSync();
            usleep(20000);
        }
        std::string path = ::testing::TempDir() + "zv_button_window_" + std::to_string(getpid()) + ".png";
        xvfb::Tool("import -window " + window + " png:" + path);
        std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/controls/references/" + name;
        std::string box = "(" + std::to_string(part.x) + ", " + std::to_string(part.y) + ", " +
                          std::to_string(part.x + part.width) + ", " + std::to_string(part.y + part.height) + ")";
        std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "shot.crop(" + box + ").save(ref_path)\n" : "";
        std::vector<std::string> lines = RunPython(
            "import sys\nimport numpy as np\nfrom PIL import Image\n"
            "shot = Image.open(sys.argv[1]).convert('RGB')\nref_path = sys.argv[2]\n" + write +
                "a = np.asarray(shot.crop(" + box + ")).astype(np.int64)\n"
                "b = np.asarray(Image.open(ref_path).convert('RGB')).astype(np.int64)\n"
                "print(int((np.abs(a - b).max(axis=2) > 48).sum()) if a.shape == b.shape else 1 << 30)\n",
            {path, reference});
        std::remove(path.c_str());
        EXPECT_EQ(lines.size(), 1u);
        return lines.size() == 1 ? atoi(lines[0].c_str()) : 1 << 30;
    }

    // The window as the server shows it, saved for a judge; its path.
    std::string CaptureWindow(const char *name)
    {
        ZVRedrawUpdateScreen();
        for (int i = 0; i < 5; i++)
        {
            ZVPlatformWindowFlushDrawing();
            ZVPlatformWindowSystemSync();
            usleep(20000);
        }
        std::string path = ::testing::TempDir() + "zv_button_" + name + "_" + std::to_string(getpid()) + ".png";
        xvfb::Tool("import -window " + id + " png:" + path);
        return path;
    }
    // Runs the judge on the capture (sys.argv[1]; sys.argv[2] a path for a painted copy) and
    // removes both; its output lines joined by " | ".
    std::string Judge(const std::string &capture, const std::string &body)
    {
        std::string wrong = capture + ".wrong.png";
        std::vector<std::string> lines = RunPython(
            "import sys\nimport numpy as np\nfrom PIL import Image, ImageDraw\n"
            "def load(path):\n    return np.asarray(Image.open(path).convert('RGB')).astype(np.int64)\n"
            "def luma(a):\n    return (a[..., 0] * 299 + a[..., 1] * 587 + a[..., 2] * 114) // 1000\n"
            "def paint(box, colour, outline=False):\n"
            "    im = Image.open(sys.argv[1]).convert('RGB')\n    x, y, w, h = box\n"
            "    if outline:\n        ImageDraw.Draw(im).rectangle((x, y, x + w - 1, y + h - 1), outline=colour, width=2)\n"
            "    else:\n        ImageDraw.Draw(im).rectangle((x, y, x + w - 1, y + h - 1), fill=colour)\n"
            "    im.save(sys.argv[2])\n    return load(sys.argv[2])\n" + body,
            {capture, wrong});
        std::remove(capture.c_str());
        std::remove(wrong.c_str());
        std::string joined;
        for (const std::string &line : lines)
            joined += (joined.empty() ? "" : " | ") + line;
        return joined;
    }

    // Whether each radio shows its dot in the window as the server shows it ("1" or "0" each):
    // the two-pixel square at the dot's centre, left of the label, is black with the mark and
    // white without.
    std::string Marks(ZVButton *const (&radios)[3])
    {
        ZVRedrawUpdateScreen();
        for (int i = 0; i < 5; i++)
        {
            ZVPlatformWindowFlushDrawing();
            ZVPlatformWindowSystemSync();
            usleep(20000);
        }
        std::string path = ::testing::TempDir() + "zv_radio_window_" + std::to_string(getpid()) + ".png";
        xvfb::Tool("import -window " + id + " png:" + path);
        std::string centres;
        for (ZVButton *radio : radios)
        {
            int b = radio->rect.x + radio->leftmargin, c = radio->rect.y + radio->rect.height / 2;
            centres += " " + std::to_string(b + 4) + "," + std::to_string(c - 1);
        }
        std::vector<std::string> lines = RunPython(
            "import sys\nimport numpy as np\nfrom PIL import Image\n"
            "shot = np.asarray(Image.open(sys.argv[1]).convert('L')).astype(np.int64)\n"
            "marks = []\n"
            "for centre in sys.argv[2].split():\n"
            "    x, y = map(int, centre.split(','))\n"
            "    square = shot[y:y + 2, x:x + 2]\n"
            "    marks.append('1' if square.max() < 64 else '0' if square.min() > 192 else '?')\n"
            "print(' '.join(marks))\n",
            {path, centres});
        std::remove(path.c_str());
        return lines.size() == 1 ? lines[0] : "no capture";
    }

    // Dispatches until the log reads the text (or two seconds pass).
    std::string WaitForLog(const std::string &wanted)
    {
        std::string log;
        for (int pass = 0; pass < 200; pass++)
        {
            ZVDisplayCurrent->Wait(0.01, true, true);
            log = Run("put gLog");
            if (log == wanted)
                break;
        }
        return log;
    }
};

TEST_F(ButtonWindowTest, ClicksAndMenuPicksFromXdotool)
{
    ZVButton *check = Add("Check", {20, 20, 120, 24});
    ZVButton *menu = Add("Menu", {20, 60, 120, 24});
    Run("set the style of button \"Check\" to \"checkbox\"\n"
        "set the style of button \"Menu\" to \"menu\"\nset the menumode of button \"Menu\" to \"pulldown\"\n"
        "set the text of button \"Menu\" to \"One\" & return & \"Two\" & return & \"Three\"\n"
        "put empty into gLog");
    // The stack shows its card: the card binds its controls and opens them.
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    ZVStackDirtyAll(stack);
    ASSERT_GT(check->opened, 0u);
    xvfb::Tool("xdotool mousemove --window " + id + " 30 30 click 1");
    EXPECT_EQ(WaitForLog("mouseDown 1\nmouseUp 1\n"), "mouseDown 1\nmouseUp 1\n");
    EXPECT_EQ(Run("put the hilite of button \"Check\""), "true");
    // A handful of pixels may differ (antialiasing); the check mark alone is more.
    EXPECT_LE(WindowPixelsOffReference("button_window.png"), 12);
    Run("put empty into gLog");
    // Press on the pulldown, drag down to its second item and let go there.
    ASSERT_TRUE(ZVButtonResolveMenu(menu));
    ZVObject *two = ZVStackMenuItemAt(menu->menu, 2);
    ASSERT_NE(two, nullptr);
    int item_y = menu->rect.y + menu->rect.height + two->rect.y + two->rect.height / 2;
    xvfb::Tool("xdotool mousemove --window " + id + " 30 70 mousedown 1");
    Drain();
    EXPECT_NE(menu->state & kZVButtonStateMenuOpen, 0u);
    xvfb::Tool("xdotool mousemove --window " + id + " 30 " + std::to_string(item_y - 2) + " mousemove --window " + id +
               " 32 " + std::to_string(item_y) + " mouseup 1");
    EXPECT_EQ(WaitForLog("mouseDown 1\nmenuPick Two\n"), "mouseDown 1\nmenuPick Two\n");
    EXPECT_EQ(menu->state & kZVButtonStateMenuOpen, 0u);
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
}
// Three radios in a group, the first hilited: a click from xdotool on the second leaves the
// mark on the second alone. The marks are judged in the capture where the button draws its dot,
// and the capture before the click (the first marked, the others not) shows that the judge tells
// a mark from none.
TEST_F(ButtonWindowTest, ClickOnGroupedRadioMovesTheMark)
{
    ZVGroup *group = new ZVGroup();
    group->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(group, "Radios");
    ZVStackAppendControl(stack, group);
    ASSERT_TRUE(ZVCardAppendRefId(stack->curcard, group->id));
    ZVButton *radios[3] = {};
    const char *names[3] = {"R1", "R2", "R3"};
    for (int i = 0; i < 3; i++)
    {
        radios[i] = new ZVButton();
        radios[i]->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(radios[i], names[i]);
        radios[i]->rect = {20, int16_t(20 + 40 * i), 120, 24};
        ZVGroupAppendControl(group, radios[i]);
    }
    ZVGroupComputeRect(group, false);
    EXPECT_EQ(Run("repeat for each item n in \"R1,R2,R3\"\nset the style of button n to \"radiobutton\"\nend repeat\n"
                  "set the hilite of button \"R1\" to true\nput empty into gLog\n"
                  "put the radioBehavior of group \"Radios\" && the hilite of button \"R1\""),
              "true true");
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    ZVStackDirtyAll(stack);
    EXPECT_EQ(Marks(radios), "1 0 0");
    int x = radios[1]->rect.x + 10, y = radios[1]->rect.y + radios[1]->rect.height / 2;
    xvfb::Tool("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    EXPECT_EQ(WaitForLog("mouseDown 1\nmouseUp 1\n"), "mouseDown 1\nmouseUp 1\n");
    EXPECT_EQ(Run("put the hilite of button \"R1\" && the hilite of button \"R2\" && the hilite of button \"R3\""),
              "false true false");
    EXPECT_EQ(Marks(radios), "0 1 0");
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
}
// Under the GTK theme the theme draws the push button, the check box and radio marks and the
// option and combobox boxes; the window matches its capture, and a click on the check box
// from xdotool ticks the themed mark.
TEST_F(ButtonWindowTest, ThemedButtonsMatchTheirCapture)
{
    uint16_t saved_look = ZVLookAndFeel;
    ZVThemeInitialize();
    ASSERT_NE(ZVCurrentTheme, nullptr);
    Add("Push", {10, 10, 90, 26});
    ZVButton *check = Add("Check", {110, 10, 90, 22});
    ZVButton *radio = Add("Radio", {200, 10, 90, 22});
    Add("Option", {10, 50, 130, 26});
    Add("Combo", {150, 50, 130, 26});
    Run("set the style of button \"Check\" to \"checkbox\"\nset the style of button \"Radio\" to \"radiobutton\"\n"
        "set the hilite of button \"Radio\" to true\n"
        "repeat for each item n in \"Option,Combo\"\nset the style of button n to \"menu\"\n"
        "set the text of button n to \"Apple\" & return & \"Pear\"\nend repeat\n"
        "set the menumode of button \"Option\" to \"option\"\nset the menumode of button \"Combo\" to \"combobox\"\n"
        "set the menuhistory of button \"Option\" to 2\nput empty into gLog");
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    ZVStackDirtyAll(stack);
    EXPECT_LE(WindowPixelsOffReference("button_theme.png"), 20);
    // Judged by what must be seen: the hilited radio's themed mark is in the 13 by 13 box left
    // of its label, in the theme's blue, and no box runs round the button; a black box painted
    // round it and the mark painted out are told apart.
    int mark_x = radio->rect.x + radio->leftmargin - 2, mark_y = radio->rect.y + (radio->rect.height - 13) / 2 + 1;
    std::string boxes = "button = (" + std::to_string(radio->rect.x) + ", " + std::to_string(radio->rect.y) + ", " +
                        std::to_string(radio->rect.width) + ", " + std::to_string(radio->rect.height) + ")\n" +
                        "mark = (" + std::to_string(mark_x) + ", " + std::to_string(mark_y) + ", 13, 13)\n";
    const std::string look = "def look(a):\n"
                             "    x, y, w, h = mark\n    m = a[y:y + h, x:x + w]\n"
                             "    blue = int(((m[..., 2] > m[..., 0] + 60)).sum()) >= 6\n"
                             "    x, y, w, h = button\n"
                             "    top = luma(a[y:y + 2, x + 20:x + w - 2]).min(axis=0)\n"
                             "    boxed = bool((top < 90).mean() > 0.5)\n"
                             "    return '%s %s' % ('mark' if blue else 'no-mark', 'boxed' if boxed else 'open')\n";
    EXPECT_EQ(Judge(CaptureWindow("radio"), boxes + look + "print(look(load(sys.argv[1])))\n"
                                                    "print(look(paint(button, (0, 0, 0), True)))\n"
                                                    "print(look(paint(mark, (255, 255, 255))))\n"),
              "mark open | mark boxed | no-mark open");
    xvfb::Tool("xdotool mousemove --window " + id + " 125 21 click 1");
    EXPECT_EQ(WaitForLog("mouseDown 1\nmouseUp 1\n"), "mouseDown 1\nmouseUp 1\n");
    EXPECT_EQ(check->state & kZVButtonStateHilited, kZVButtonStateHilited);
    EXPECT_LE(WindowPixelsOffReference("button_theme_checked.png"), 20);
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
    ZVThemeFinalize();
    ZVLookAndFeel = saved_look;
}
// A themed push button redrawn after GTK's theme changed shows the new theme's frame, not the
// look drawn before: the frame along its top is the default theme's light grey, then the high
// contrast theme's darker line. A button drawn again with no change keeps its look.
TEST_F(ButtonWindowTest, ThemedButtonsFollowAChangeOfTheme)
{
    uint16_t saved_look = ZVLookAndFeel;
    ZVThemeInitialize();
    ASSERT_NE(ZVCurrentTheme, nullptr);
    Add("Push", {10, 10, 90, 26});
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    // The top edge, left of the middle: about 200 bright in the default theme, 125 in the other.
    const std::string frame = "print(int(luma(load(sys.argv[1])[10, 20:40]).mean()) < 160)\n";
    GtkSettings *settings = gtk_settings_get_default();
    g_object_set(settings, "gtk-theme-name", "Adwaita", nullptr);
    std::string looks;
    for (const char *theme : {"Adwaita", "Adwaita", "HighContrast"})
    {
        g_object_set(settings, "gtk-theme-name", theme, nullptr);
        ZVStackDirtyAll(stack);
        looks += (looks.empty() ? "" : " ") + Judge(CaptureWindow("theme"), frame);
    }
    EXPECT_EQ(looks, "False False True");
    g_object_set(settings, "gtk-theme-name", "Adwaita", nullptr);
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
    ZVThemeFinalize();
    ZVLookAndFeel = saved_look;
}

// A combobox in a real window: a press on its drop button opens the list, a drag onto the second
// line and a release there (after the quarter second a quick release keeps it open) picks it
// into the field.
TEST_F(ButtonWindowTest, ComboboxListPicksFromXdotool)
{
    ZVButton *combo = Add("Combo", {20, 20, 140, 24});
    Run("set the style of button \"Combo\" to \"menu\"\nset the textheight of button \"Combo\" to 16\n"
        "set the text of button \"Combo\" to \"Apple\" & return & \"Pear\" & return & \"Plum\"\n"
        "set the menumode of button \"Combo\" to \"combobox\"\nput empty into gLog");
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    ZVStackDirtyAll(stack);
    ASSERT_NE(combo->combofield, nullptr);
    xvfb::Tool("xdotool mousemove --window " + id + " 150 32 mousedown 1");
    Drain();
    ASSERT_NE(combo->state & kZVButtonStateMenuOpen, 0u);
    ZVControl *list = ZVButtonListField(combo);
    ASSERT_NE(list, nullptr);
    int y = combo->rect.y + combo->rect.height + list->rect.y + 2 + 16 + 8;
    usleep(300000);
    xvfb::Tool("xdotool mousemove --window " + id + " 60 " + std::to_string(y - 2) + " mousemove --window " + id +
               " 62 " + std::to_string(y) + " mouseup 1");
    EXPECT_EQ(WaitForLog("mouseDown 1\nmenuPick Pear\n"), "mouseDown 1\nmenuPick Pear\n");
    EXPECT_EQ(combo->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(Run("put the label of button \"Combo\""), "Pear");
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
}
// The text layer's fonts for one test, with the engine's default font at the end of the
// inheritance chain, so that fields lay out and labels draw.
class WindowFonts
{
public:
    WindowFonts()
    {
        if (!ZVFontListCreate(list))
            return;
        ZVFontCacheSetFontList(list);
        saved_font = ZVDispatchDefaultFont;
        saved_size = ZVDispatchDefaultFontSize;
        if (!ZVStringCreateWithCString("Liberation Sans", ZVDispatchDefaultFont))
            ZVDispatchDefaultFont = nullptr;
        ZVDispatchDefaultFontSize = 12;
    }
    ~WindowFonts()
    {
        ZVValueRelease(ZVDispatchDefaultFont);
        ZVDispatchDefaultFont = saved_font;
        ZVDispatchDefaultFontSize = saved_size;
        ZVFontCacheSetFontList(nullptr);
        ZVFontListDestroy(list);
    }
    bool made() const { return list != nullptr; }

private:
    ZVFontList *list = nullptr;
    ZVStringRef saved_font = nullptr;
    uint16_t saved_size = 0;
};

// A combobox list longer than its menu lines: dragged below the list with the mouse button
// held it scrolls down a line per move, dragged above the button's bottom back up; opened by a
// click, the wheel scrolls it one way and back.
TEST_F(ButtonWindowTest, ComboboxListScrollsWhenDraggedOffAndByTheWheel)
{
    WindowFonts fonts;
    ASSERT_TRUE(fonts.made());
    ZVButton *combo = Add("Combo", {20, 20, 140, 24});
    Run("set the style of button \"Combo\" to \"menu\"\nset the textheight of button \"Combo\" to 16\n"
        "put empty into t\nrepeat with n = 1 to 8\nput \"Line \" & n & return after t\nend repeat\n"
        "delete last char of t\nset the text of button \"Combo\" to t\nset the menulines of button \"Combo\" to 3\n"
        "set the menumode of button \"Combo\" to \"combobox\"\nput empty into gLog");
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    ZVStackDirtyAll(stack);
    xvfb::Tool("xdotool mousemove --window " + id + " 150 32 mousedown 1");
    Drain();
    ASSERT_NE(combo->state & kZVButtonStateMenuOpen, 0u);
    ZVField *list = ZVObjectAsField(ZVButtonListField(combo));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->opened, 0u);
    ASSERT_GT(ZVFieldGetFormattedHeight(list), 3 * 16) << "the list is laid out";
    EXPECT_EQ(list->texty, 0);
    struct Drag
    {
        int y;
        int32_t texty;
    };
    // Below the list twice, then above the button's bottom once.
    const Drag drags[] = {{150, 16}, {156, 32}, {30, 16}};
    for (const Drag &drag : drags)
    {
        xvfb::Tool("xdotool mousemove --window " + id + " 60 " + std::to_string(drag.y));
        Drain();
        EXPECT_EQ(list->texty, drag.texty) << drag.y;
    }
    usleep(300000);
    xvfb::Tool("xdotool mousemove --window " + id + " 250 150 mouseup 1");
    Drain();
    EXPECT_EQ(combo->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(WaitForLog("mouseDown 1\n"), "mouseDown 1\n");
    // A click keeps the list open; two turns of the wheel down scroll it two lines, one up
    // scrolls back one.
    xvfb::Tool("xdotool mousemove --window " + id + " 150 32 click 1");
    Drain();
    ASSERT_NE(combo->state & kZVButtonStateMenuOpen, 0u);
    list = ZVObjectAsField(ZVButtonListField(combo));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->texty, 0);
    // One turn of the wheel toward the user scrolls it down, one away scrolls it back.
    xvfb::Tool("xdotool click 5");
    for (int pass = 0; pass < 200 && list->texty == 0; pass++)
        ZVDisplayCurrent->Wait(0.01, true, true);
    EXPECT_GT(list->texty, 0);
    xvfb::Tool("xdotool click 4");
    for (int pass = 0; pass < 200 && list->texty != 0; pass++)
        ZVDisplayCurrent->Wait(0.01, true, true);
    EXPECT_EQ(list->texty, 0);
    combo->keydown(ZVEmptyString, kZVKeyEscape);
    EXPECT_EQ(combo->state & kZVButtonStateMenuOpen, 0u);
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
}
// Under the GTK theme a tab strip is the theme's tab pane and tabs, and a click from xdotool on
// another tab picks it; a pulldown's items are the theme's menu items (a checked item, a
// separator, a cascade and a disabled item), the cascade opens its submenu as the pointer comes
// to it in the real window, and the release over the submenu's item picks the path.
TEST_F(ButtonWindowTest, ThemedTabsAndMenusMatchTheirCaptures)
{
    WindowFonts fonts;
    ASSERT_TRUE(fonts.made());
    uint16_t saved_look = ZVLookAndFeel;
    ZVThemeInitialize();
    ASSERT_NE(ZVCurrentTheme, nullptr);
    ZVButton *tabs = Add("Tabs", {10, 10, 280, 80});
    ZVButton *menu = Add("Menu", {10, 120, 100, 22});
    Run("set the style of button \"Tabs\" to \"menu\"\nset the menumode of button \"Tabs\" to \"tabbed\"\n"
        "set the text of button \"Tabs\" to \"One\" & return & \"Two\" & return & \"(Three\"\n"
        "set the menuhistory of button \"Tabs\" to 2\n"
        "set the style of button \"Menu\" to \"menu\"\nset the menumode of button \"Menu\" to \"pulldown\"\n"
        "set the text of button \"Menu\" to \"!cChecked\" & return & \"-\" & return & \"More\" & return & tab & "
        "\"Inner\" & return & \"(Disabled\"\nput empty into gLog");
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    ZVStackDirtyAll(stack);
    EXPECT_LE(WindowPixelsOffReference("tabs_theme.png"), 20);
    // Judged by what must be seen: below the tab row the panel is white inside a frame darker
    // than the rows just inside it; the panel painted grey (as it was, unframed) is told apart.
    int pane_top = tabs->rect.y + ZVButtonFontAscent(tabs) + 10, bottom = tabs->rect.y + tabs->rect.height - 1;
    std::string pane = "left, top, right, bottom = " + std::to_string(tabs->rect.x) + ", " + std::to_string(pane_top) +
                       ", " + std::to_string(tabs->rect.x + tabs->rect.width - 1) + ", " + std::to_string(bottom) + "\n";
    const std::string framed = "def framed(a):\n"
                               "    inside = luma(a[top + 4:bottom - 3, left + 4:right - 3]).min() > 245\n"
                               "    edge = luma(a[bottom, left + 4:right - 3]).mean() < luma(a[bottom - 3, left + 4:right - 3]).mean() - 20\n"
                               "    side = luma(a[top + 4:bottom - 3, left]).mean() < luma(a[top + 4:bottom - 3, left + 3]).mean() - 20\n"
                               "    return '%s %s %s' % (inside, edge, side)\n";
    EXPECT_EQ(Judge(CaptureWindow("tabs"), pane + framed + "print(framed(load(sys.argv[1])))\n"
                                                       "print(framed(paint((left, top, right - left + 1, bottom - top + 1), (192, 192, 192))))\n"),
              "True True True | False False False");
    ASSERT_GT(tabs->ntabs, 0u);
    int first_x = ZVButtonTabsStart(tabs) + int(ZVButtonTabWidth(tabs, 0)) / 2;
    EXPECT_EQ(ZVButtonTabAtPoint(tabs, int16_t(first_x), 20), 0);
    xvfb::Tool("xdotool mousemove --window " + id + " " + std::to_string(first_x) + " 20 click 1");
    EXPECT_EQ(WaitForLog("mouseDown 1\nmenuPick One\n"), "mouseDown 1\nmenuPick One\n");
    EXPECT_LE(WindowPixelsOffReference("tabs_theme_picked.png"), 20);
    Run("put empty into gLog");

    xvfb::Tool("xdotool mousemove --window " + id + " 30 130 mousedown 1");
    Drain();
    ASSERT_NE(menu->state & kZVButtonStateMenuOpen, 0u);
    ZVButton *more = ZVObjectAsButton(ZVStackMenuItemAt(menu->menu, 3));
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(more->menumode, kZVButtonMenuCascade);
    int more_y = menu->menuorigin.y + more->rect.y + more->rect.height / 2;
    xvfb::Tool("xdotool mousemove --window " + id + " 30 " + std::to_string(more_y - 2) + " mousemove --window " + id +
               " 32 " + std::to_string(more_y));
    Drain();
    ASSERT_NE(more->state & kZVButtonStateMenuOpen, 0u) << "the pointer on the cascade opens its submenu";
    ASSERT_NE(more->menu->window, nullptr);
    // The menu takes the theme's menu colours and a flat one-pixel border.
    EXPECT_NE(ZVObjectGetColorSlot(menu->menu, kZVColorSlotBack), nullptr);
    EXPECT_NE(ZVObjectGetColorSlot(menu->menu, kZVColorSlotHilite), nullptr);
    EXPECT_EQ(menu->menu->curcard->borderwidth, 1u);
    std::string menu_id = std::to_string(ZVDisplayCurrent->GetWindowHandle(menu->menu->window));
    EXPECT_LE(PixelsOffReference(menu_id, {0, 0, menu->menu->rect.width, menu->menu->rect.height}, "menu_theme.png"), 20);
    // The submenu's window lies beside the item, where the tracking expects it.
    EXPECT_EQ(more->menu->rect.x - stack->rect.x, more->menuorigin.x);
    EXPECT_EQ(more->menu->rect.y - stack->rect.y, more->menuorigin.y);
    ZVObject *inner = ZVStackMenuItemAt(more->menu, 1);
    ASSERT_NE(inner, nullptr);
    int inner_x = more->menuorigin.x + inner->rect.x + 10, inner_y = more->menuorigin.y + inner->rect.y + inner->rect.height / 2;
    xvfb::Tool("xdotool mousemove --window " + id + " " + std::to_string(inner_x - 2) + " " + std::to_string(inner_y) +
               " mousemove --window " + id + " " + std::to_string(inner_x) + " " + std::to_string(inner_y) + " mouseup 1");
    EXPECT_EQ(WaitForLog("mouseDown 1\nmenuPick More|Inner\n"), "mouseDown 1\nmenuPick More|Inner\n");
    EXPECT_EQ(menu->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(ZVMenuDepth, 0u);
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
    ZVThemeFinalize();
    ZVLookAndFeel = saved_look;
}

// Under the GTK theme the tab under the pointer takes the theme's hover look: the pointer moved
// by xdotool onto a tab that is not selected makes it the hover tab, and that tab's place in the
// capture differs from the capture with the pointer away, while the selected tab's does not.
TEST_F(ButtonWindowTest, ThemedTabsFollowThePointer)
{
    WindowFonts fonts;
    ASSERT_TRUE(fonts.made());
    uint16_t saved_look = ZVLookAndFeel;
    ZVThemeInitialize();
    ASSERT_NE(ZVCurrentTheme, nullptr);
    ASSERT_TRUE(ZVCurrentTheme->HasFeature(0)) << "the GTK theme draws hover looks";
    ZVButton *tabs = Add("Tabs", {10, 10, 280, 80});
    Run("set the style of button \"Tabs\" to \"menu\"\nset the menumode of button \"Tabs\" to \"tabbed\"\n"
        "set the text of button \"Tabs\" to \"One\" & return & \"Two\"\nset the menuhistory of button \"Tabs\" to 2");
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    ZVStackDirtyAll(stack);
    ASSERT_EQ(tabs->ntabs, 2u);
    int start = ZVButtonTabsStart(tabs), w0 = int(ZVButtonTabWidth(tabs, 0)), w1 = int(ZVButtonTabWidth(tabs, 1));
    int row = ZVButtonFontAscent(tabs) + 10;
    xvfb::Tool("xdotool mousemove --window " + id + " 200 150");
    Drain();
    std::string away = CaptureWindow("away");
    xvfb::Tool("xdotool mousemove --window " + id + " " + std::to_string(start + w0 / 2) + " 20");
    Drain();
    EXPECT_EQ(ZVButtonHoverTab, 0);
    std::string over = CaptureWindow("over");
    std::string boxes = "row = " + std::to_string(tabs->rect.y) + ", " + std::to_string(tabs->rect.y + row) +
                        "\nfirst = " + std::to_string(start) + ", " + std::to_string(start + w0) +
                        "\nsecond = " + std::to_string(start + w0) + ", " + std::to_string(start + w0 + w1) + "\n";
    EXPECT_EQ(Judge(over, boxes + "a, b = load(sys.argv[1]), load('" + away + "')\n"
                                  "def changed(cols):\n"
                                  "    return int((np.abs(a[row[0]:row[1], cols[0]:cols[1]] - b[row[0]:row[1], cols[0]:cols[1]]).max(axis=2) > 24).sum())\n"
                                  "print('hover' if changed(first) > 4 else 'plain', 'same' if changed(second) == 0 else 'changed')\n"),
              "hover same");
    std::remove(away.c_str());
    xvfb::Tool("xdotool mousemove --window " + id + " 200 150");
    Drain();
    EXPECT_EQ(ZVButtonHoverTab, -1);
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
    ZVThemeFinalize();
    ZVLookAndFeel = saved_look;
}

// In the "Macintosh" look a tab picks on release: the press from xdotool shows the tab in the
// pressed gray and sends no "menuPick"; the release over it picks it and the gray goes.
TEST_F(ButtonWindowTest, MacintoshTabsPickOnRelease)
{
    WindowFonts fonts;
    ASSERT_TRUE(fonts.made());
    uint16_t saved_look = ZVLookAndFeel;
    ZVLookAndFeel = kZVLookAndFeelMacintosh;
    ASSERT_EQ(ZVCurrentTheme, nullptr);
    ZVButton *tabs = Add("Tabs", {10, 10, 280, 80});
    Run("set the style of button \"Tabs\" to \"menu\"\nset the menumode of button \"Tabs\" to \"tabbed\"\n"
        "set the text of button \"Tabs\" to \"One\" & return & \"Two\"\nset the menuhistory of button \"Tabs\" to 2\n"
        "put empty into gLog");
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    ZVStackDirtyAll(stack);
    ASSERT_EQ(tabs->ntabs, 2u);
    int h = ZVButtonFontAscent(tabs) + 8;
    // The first tab's inside, left of its text: the pressed gray while pressed.
    std::string box = "box = (" + std::to_string(tabs->rect.x + 2 + h / 3 + 1) + ", " + std::to_string(tabs->rect.y + 3) +
                      ", 2, " + std::to_string(h - 6) + ")\n";
    const std::string gray = "p = a[box[1]:box[1] + box[3], box[0]:box[0] + box[2]]\n"
                             "print('gray' if (np.abs(p - 112).max(axis=2) <= 12).all() else 'not gray')\n";
    int x = tabs->rect.x + 2 + int(ZVButtonTabWidth(tabs, 0)) / 2;
    xvfb::Tool("xdotool mousemove --window " + id + " " + std::to_string(x) + " 20 mousedown 1");
    EXPECT_EQ(WaitForLog("mouseDown 1\n"), "mouseDown 1\n");
    Drain();
    EXPECT_EQ(Judge(CaptureWindow("pressed"), box + "a = load(sys.argv[1])\n" + gray), "gray");
    EXPECT_EQ(Run("put the menuhistory of button \"Tabs\""), "2");
    xvfb::Tool("xdotool mouseup 1");
    EXPECT_EQ(WaitForLog("mouseDown 1\nmenuPick One\n"), "mouseDown 1\nmenuPick One\n");
    Drain();
    EXPECT_EQ(Judge(CaptureWindow("released"), box + "a = load(sys.argv[1])\n" + gray), "not gray");
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
    ZVLookAndFeel = saved_look;
}
} // namespace
