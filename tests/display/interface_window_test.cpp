// The Interface module's global properties and object properties that show on the screen, in
// the built engine under a virtual X server: text sizes and styles set on open controls and a
// disabled push button (captures against references kept in the repository), an image as the
// cursor and as the default cursor (the pointer's picture and hot spot read back through the
// XFixes extension), an image as the application icon (the window's icon property), the
// backdrop in a colour and in a pattern behind the stack window, with its clicks, and the
// window-opacity fade of a plain visual effect (the window's opacity property followed while
// it plays). A key typed into the window runs each step.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "e2e/process.h"
#include "support/picture_judge.h"
#include "support/python_judge.h"

namespace
{
const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,420,300\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  create button \"On\"\n  set the rect of it to 10,10,110,36\n"
    "  create button \"Off\"\n  set the rect of it to 130,10,230,36\n  disable button \"Off\"\n"
    "  create button \"Big\"\n  set the rect of it to 10,60,300,120\n"
    "  create field \"F\"\n  set the rect of it to 10,130,300,180\n  put \"Hello there\" into field \"F\"\n"
    "  repeat for each item i in \"Cur,Ic,Pat,Huge\"\n"
    "    create image i\n"
    "    set the text of image i to url (\"binfile:\" & FOLDER & \"/\" & i & \".png\")\n"
    "    hide image i\n"
    "  end repeat\n"
    "  set the hotspot of image \"Cur\" to 5,6\n"
    "  set the hotspot of image \"Huge\" to 21,41\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on keyDown k\n"
    "  switch k\n"
    "  case \"t\"\n"
    "    set the textsize of button \"Big\" to 28\n    set the textstyle of button \"Big\" to \"bold\"\n"
    "    set the textfont of field \"F\" to \"DejaVu Serif\"\n    set the textsize of field \"F\" to 24\n"
    "    break\n"
    "  case \"c\"\n    lock cursor\n    set the cursor to the id of image \"Cur\"\n    break\n"
    "  case \"h\"\n    set the cursor to the id of image \"Huge\"\n    break\n"
    "  case \"d\"\n    unlock cursor\n    set the defaultcursor to the id of image \"Ic\"\n    break\n"
    "  case \"i\"\n    set the icon to the id of image \"Ic\"\n    break\n"
    "  case \"b\"\n    set the backdrop to \"0,128,0\"\n    break\n"
    "  case \"p\"\n    set the backdrop to the id of image \"Pat\"\n    break\n"
    "  case \"f\"\n"
    "    set the effectrate to 1500\n    lock screen\n    set the blendlevel of this stack to 60\n"
    "    unlock screen with visual effect plain very slowly\n"
    "    break\n"
    "  case \"o\"\n    create stack \"Two\"\n    go stack \"Two\"\n    break\n"
    "  case \"n\"\n    toplevel \"Road\"\n    break\n"
    "  case \"w\"\n    set the raisewindows to true\n    toplevel \"Road\"\n    break\n"
    "  case \"q\"\n    quit 0\n"
    "  end switch\n"
    "  log k\n"
    "end keyDown\n"
    // The release comes while the press's handler waits: it must wait too, not be lost.
    "on mouseDownInBackdrop b\n  log \"mouseDownInBackdrop\" && b\n  wait 300 milliseconds\nend mouseDownInBackdrop\n"
    "on mouseUpInBackdrop b\n  log \"mouseUpInBackdrop\" && b\nend mouseUpInBackdrop\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

class InterfaceWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override
    {
        MakeFolder("zv-ifacewin");
        if (HasFatalFailure())
            return;
        // The pictures: a cursor red above and blue below, an icon black on its left and orange
        // on its right, a pattern of white and purple squares.
        std::vector<std::string> made = RunPython(
            "import sys\nfrom PIL import Image\nf = sys.argv[1]\n"
            "im = Image.new('RGBA', (16, 16), (255, 0, 0, 255))\n"
            "im.paste((0, 0, 255, 255), (0, 8, 16, 16))\nim.save(f + '/Cur.png')\n"
            "im = Image.new('RGBA', (32, 32), (255, 160, 0, 255))\n"
            "im.paste((0, 0, 0, 255), (0, 0, 16, 32))\nim.save(f + '/Ic.png')\n"
            "im = Image.new('RGBA', (8, 8), (255, 255, 255, 255))\n"
            "im.paste((200, 0, 200, 255), (4, 0, 8, 4))\nim.paste((200, 0, 200, 255), (0, 4, 4, 8))\n"
            "im.save(f + '/Pat.png')\n"
            "im = Image.new('RGBA', (256, 256), (0, 255, 0, 255))\n"
            "im.paste((255, 255, 255, 255), (0, 128, 256, 256))\nim.save(f + '/Huge.png')\nprint('made')\n",
            {folder_});
        ASSERT_EQ(made, std::vector<std::string>{"made"});
        Launch(kScript);
    }

    // Types the key into the window and waits for the script to have run its step: the key's own
    // line in the log after what was there (a "d" must not be taken for the end of "ready").
    void Step(const char *key)
    {
        size_t start = Log().size();
        xvfb::Tool(std::string("xdotool key ") + key);
        EXPECT_TRUE(WaitForLineFrom(start, key)) << Log();
    }

    // Waits (thirty seconds at most, for a loaded machine, unless told otherwise) until a line of
    // the log after the start is the text.
    bool WaitForLineFrom(size_t start, const std::string &line, int passes = 1500)
    {
        for (int pass = 0;; pass++)
        {
            std::string log = Log();
            if (start <= log.size() && ("\n" + log.substr(start)).find("\n" + line + "\n") != std::string::npos)
                return true;
            if (pass >= passes)
                return false;
            usleep(20000);
        }
    }

    // Reads the value again (ten seconds at most) until it is the one wanted, since the server
    // may not have seen the engine's change yet; answers the last one read.
    template <typename Read, typename Value> Value Settled(Read read, const Value &wanted)
    {
        Value value = read();
        for (int pass = 0; pass < 100 && value != wanted; pass++)
        {
            usleep(100000);
            value = read();
        }
        return value;
    }

    // The pixels of a capture of the window (or the root) more than 48 off the reference in any
    // channel, captured again (a hundred times at most) while more than the tolerance are off (a
    // loaded machine may not have drawn yet); ZV_WRITE_REFERENCES set writes the capture as the
    // reference instead.
    int SettledPixelsOffReference(const std::string &window, const char *name, int tolerance)
    {
        int off = CapturePixelsOffReference(window, name);
        for (int pass = 0; pass < 100 && off > tolerance && getenv("ZV_WRITE_REFERENCES") == nullptr; pass++)
        {
            usleep(200000);
            off = CapturePixelsOffReference(window, name);
        }
        return off;
    }
    int CapturePixelsOffReference(const std::string &window, const char *name)
    {
        std::string path = folder_ + "/shot.png";
        xvfb::Tool("import -window " + window + " png:" + path);
        std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/display/references/" + name;
        std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "shot.save(sys.argv[2])\n" : "";
        std::vector<std::string> lines = RunPython(
            "import sys\nimport numpy as np\nfrom PIL import Image\n"
            "shot = Image.open(sys.argv[1]).convert('RGB')\n" + write +
                "a = np.asarray(shot).astype(np.int64)\n"
                "b = np.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(np.int64)\n"
                "print(int((np.abs(a - b).max(axis=2) > 48).sum()) if a.shape == b.shape else 1 << 30)\n",
            {path, reference});
        EXPECT_EQ(lines.size(), 1u);
        return lines.size() == 1 ? atoi(lines[0].c_str()) : 1 << 30;
    }

    // The latest capture judged from the controls' rectangles: each button's label centred in
    // it, black on "On" and grey without black on the disabled "Off"; the label of "Big" and the
    // field's text of the default size, or after the change (28 bold, 24 serif) much taller; the
    // field's text at its left. The faults: the disabled label black, the big label off centre.
    void ExpectControlsLook(bool changed)
    {
        std::string size = std::string("changed = ") + (changed ? "True" : "False") + "\n";
        const char *check = R"PY(
def label(box):
    x, y, w, h = box
    inner = (x + 4, y + 4, w - 8, h - 8)
    face = at(a, x + 5, y + h // 2)
    return inner, inked_rows(a, inner, face, 60), inked_cols(a, inner, face, 60)
for box in ((10, 10, 100, 26), (130, 10, 100, 26), (10, 60, 290, 60)):
    inner, rows, cols = label(box)
    want(cols and abs((cols[0] + cols[-1] + 1) / 2 - (box[0] + box[2] / 2)) <= 2, 'the label centred in %s' % (box,))
want(dark(a, label((10, 10, 100, 26))[0], 100) >= 10, 'the label of On black')
inner, rows, cols = label((130, 10, 100, 26))
want(rows and int(luma(part(a, inner)).min()) >= 100, 'the label of the disabled Off grey, without black')
inner, rows, cols = label((10, 60, 290, 60))
want(rows and ((rows[-1] - rows[0] >= 22) if changed else (rows[-1] - rows[0] <= 14)), 'the label of Big its size: %d' % (rows[-1] - rows[0] if rows else 0))
rows = inked_rows(a, (12, 132, 286, 46), (255, 255, 255), 60)
cols = inked_cols(a, (12, 132, 286, 46), (255, 255, 255), 60)
want(rows and ((rows[-1] - rows[0] >= 15) if changed else (rows[-1] - rows[0] <= 12)), 'the field text its size')
want(cols and 14 <= cols[0] <= 22, 'the field text at its left: %s' % cols[:1])
)PY";
        const std::vector<std::string> faults = {
            size + "p = np.asarray(im).copy()\nq = p[14:32, 134:226]\nq[luma(q.astype(int)) < 200] = 0\nim.paste(Image.fromarray(p))",
            size + "move((20, 64, 270, 52), 20, 0, at(array(im), 15, 90))",
        };
        EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(folder_ + "/shot.png", size + check, faults),
                                                 faults.size());
    }

    // The window's 32-bit property, empty when it has none.
    std::vector<unsigned long> Property(const char *name)
    {
        std::vector<unsigned long> values;
        Display *x = XOpenDisplay(nullptr);
        if (x == nullptr)
            return values;
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(x, Window(std::stoul(id_)), XInternAtom(x, name, False), 0, 1 << 20, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data != nullptr && format == 32)
            values.assign(reinterpret_cast<unsigned long *>(data), reinterpret_cast<unsigned long *>(data) + count);
        if (data != nullptr)
            XFree(data);
        XCloseDisplay(x);
        return values;
    }

    // What the pointer shows now: "width height xhot yhot first-pixel last-pixel".
    std::string PointerCursor()
    {
        std::vector<std::string> lines = RunPython(
            "import ctypes\n"
            "class Img(ctypes.Structure):\n"
            "    _fields_ = [('x', ctypes.c_short), ('y', ctypes.c_short), ('width', ctypes.c_ushort),\n"
            "                ('height', ctypes.c_ushort), ('xhot', ctypes.c_ushort), ('yhot', ctypes.c_ushort),\n"
            "                ('serial', ctypes.c_ulong), ('pixels', ctypes.POINTER(ctypes.c_ulong))]\n"
            "x11 = ctypes.CDLL('libX11.so.6')\nxf = ctypes.CDLL('libXfixes.so.3')\n"
            "x11.XOpenDisplay.restype = ctypes.c_void_p\nx11.XOpenDisplay.argtypes = [ctypes.c_char_p]\n"
            "xf.XFixesGetCursorImage.restype = ctypes.POINTER(Img)\n"
            "xf.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]\n"
            "im = xf.XFixesGetCursorImage(x11.XOpenDisplay(None)).contents\n"
            "n = im.width * im.height\n"
            "print(im.width, im.height, im.xhot, im.yhot, '%08x' % (im.pixels[0] & 0xffffffff),\n"
            "      '%08x' % (im.pixels[n - 1] & 0xffffffff))\n");
        return lines.size() == 1 ? lines[0] : "";
    }

};

// Text size, style and font set on open controls show at once; a disabled push button has a
// gray label.
TEST_F(InterfaceWindowTest, TextAttributesOfOpenControlsAndADisabledButtonShow)
{
    EXPECT_LE(SettledPixelsOffReference(id_, "interface_controls.png", 40), 40);
    ExpectControlsLook(false);
    Step("t");
    EXPECT_LE(SettledPixelsOffReference(id_, "interface_text_changed.png", 40), 40);
    ExpectControlsLook(true);
}

// An image as the cursor (shown while the cursor is locked) and as the default cursor, each
// with its picture and hot spot, a large one scaled down; an image as the application icon.
TEST_F(InterfaceWindowTest, ImagesBecomeTheCursorsAndTheIcon)
{
    auto pointer = [this] { return PointerCursor(); };
    xvfb::Tool("xdotool mousemove --window " + id_ + " 200 100");
    Step("c");
    xvfb::Tool("xdotool mousemove --window " + id_ + " 210 100");
    EXPECT_EQ(Settled(pointer, std::string("16 16 4 5 ffff0000 ff0000ff")), "16 16 4 5 ffff0000 ff0000ff");
    // A picture larger than the window system's cursors is scaled down with its hot spot.
    Step("h");
    xvfb::Tool("xdotool mousemove --window " + id_ + " 200 100");
    EXPECT_EQ(Settled(pointer, std::string("128 128 10 20 ff00ff00 ffffffff")), "128 128 10 20 ff00ff00 ffffffff");
    Step("d");
    xvfb::Tool("xdotool mousemove --window " + id_ + " 200 100");
    EXPECT_EQ(Settled(pointer, std::string("32 32 0 0 ff000000 ffffa000")), "32 32 0 0 ff000000 ffffa000");

    EXPECT_TRUE(Property("_NET_WM_ICON").empty());
    Step("i");
    std::vector<unsigned long> icon;
    Settled(
        [&] {
            icon = Property("_NET_WM_ICON");
            return icon.size();
        },
        size_t(2 + 32 * 32));
    ASSERT_EQ(icon.size(), 2u + 32 * 32);
    EXPECT_EQ(icon[0], 32u);
    EXPECT_EQ(icon[1], 32u);
    EXPECT_EQ(icon[2] & 0xffffffffu, 0xff000000u);
    EXPECT_EQ(icon[2 + 31] & 0xffffffffu, 0xffffa000u);
}

// The backdrop fills the screen behind the stack window in its colour, then in its pattern, and
// its clicks reach the card; the plain effect fades the window's opacity to the blend level set.
TEST_F(InterfaceWindowTest, TheBackdropShowsBehindTheWindowAndAPlainEffectFadesIt)
{
    Step("b");
    EXPECT_LE(SettledPixelsOffReference("root", "interface_backdrop_color.png", 40), 40);
    // The screen judged from the window's rectangle (100, 100, 320, 200): the backdrop's green
    // all round it, not over it; then the pattern's 4-pixel squares alternating white and purple
    // (the picture repeats every 8 pixels and is its own opposite 4 along). The faults: a patch
    // of the screen left unpainted, the window covered.
    const char *colour = R"PY(
green = (0, 128, 0)
want(all(like(a, box, green, 8) == 1.0 for box in ((0, 0, 1280, 100), (0, 300, 1280, 724), (0, 0, 100, 1024), (420, 0, 860, 1024))),
     'the backdrop green round the window')
want(like(a, (100, 100, 320, 200), green, 8) < 0.5, 'the window over the backdrop')
)PY";
    const std::vector<std::string> colour_faults = {"fill((600, 600, 40, 40), 'black')", "fill((100, 100, 320, 200), (0, 128, 0))"};
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(folder_ + "/shot.png", colour, colour_faults),
                                             colour_faults.size());
    Step("p");
    EXPECT_LE(SettledPixelsOffReference("root", "interface_backdrop_pattern.png", 40), 40);
    const char *pattern = R"PY(
purple, white = (200, 0, 200), (255, 255, 255)
tile = a[500:532, 600:632]
want(all(near(tuple(c), purple) or near(tuple(c), white) for c in tile.reshape(-1, 3)), 'only white and purple')
for box in ((0, 0, 96, 96), (600, 500, 96, 96), (1100, 900, 96, 96)):
    p = part(a, box)
    want(np.abs(p[8:] - p[:-8]).max() <= 8 and np.abs(p[:, 8:] - p[:, :-8]).max() <= 8, 'the squares repeat every 8 at %s' % (box,))
    want((np.abs(p[4:, :] - p[:-4, :]).max(axis=2) > 100).mean() > 0.95, 'each square the opposite of the one 4 below at %s' % (box,))
)PY";
    const std::vector<std::string> pattern_faults = {"fill((610, 510, 10, 10), 'white')", "move((0, 0, 96, 96), 2, 0, 'white')"};
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(folder_ + "/shot.png", pattern, pattern_faults),
                                             pattern_faults.size());
    size_t start = Log().size();
    xvfb::Tool("xdotool mousemove 900 800 click 3");
    EXPECT_TRUE(WaitForLineFrom(start, "mouseDownInBackdrop 2\nmouseUpInBackdrop 2")) << Log();

    const unsigned long kFull = 0xffffffffu, kEnd = 0x66666666u; // opacity 100% and 40%
    start = Log().size();
    xvfb::Tool("xdotool mousemove --window " + id_ + " 100 100 key f");
    bool between = false;
    std::vector<unsigned long> opacity;
    for (int pass = 0; pass < 3000 && !WaitForLineFrom(start, "f", 0); pass++)
    {
        opacity = Property("_NET_WM_WINDOW_OPACITY");
        if (opacity.size() == 1 && opacity[0] < kFull - 0x10000000u && opacity[0] > kEnd + 0x10000000u)
            between = true;
        usleep(10000);
    }
    EXPECT_TRUE(between) << "the opacity was never seen part way";
    Settled(
        [&] {
            opacity = Property("_NET_WM_WINDOW_OPACITY");
            return opacity;
        },
        std::vector<unsigned long>{kEnd});
    ASSERT_EQ(opacity.size(), 1u);
    EXPECT_EQ(opacity[0], kEnd);
}

// Raising a stack window brings only it above another program's window; with "raiseWindows"
// the engine's other window comes forward with it.
TEST_F(InterfaceWindowTest, RaiseWindowsBringsTheEnginesWindowsForwardTogether)
{
    Step("o");
    // The new stack "Two" is a main stack of its own: the keys go to the first one.
    xvfb::Tool("xdotool windowfocus --sync " + id_);
    Display *x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    Window root = DefaultRootWindow(x), road = Window(std::stoul(id_));
    // Bottom to top, the other program's window first and the stack windows after it.
    auto order = [&](Window other) {
        Window parent, root_return, *children = nullptr;
        unsigned int count = 0;
        std::string text;
        XQueryTree(x, root, &root_return, &parent, &children, &count);
        for (unsigned int i = 0; i < count; i++)
        {
            XWindowAttributes attributes;
            if (children[i] == other)
                text += "other ";
            else if (children[i] == road)
                text += "road ";
            else if (XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
                     attributes.width == 256)
                text += "two ";
        }
        if (children != nullptr)
            XFree(children);
        return text;
    };
    for (const char *key : {"n", "w"})
    {
        Window other = XCreateSimpleWindow(x, root, 50, 50, 800, 400, 0, 0, 0xff0000);
        XMapRaised(x, other);
        XSync(x, False);
        std::string before = order(other);
        EXPECT_EQ(before.substr(before.size() > 6 ? before.size() - 6 : 0), "other ") << before;
        Step(key);
        std::string wanted = std::string(key) == "n" ? "two other road " : "other two road ";
        EXPECT_EQ(Settled([&] { return order(other); }, wanted), wanted) << key;
        XDestroyWindow(x, other);
        XSync(x, False);
    }
    XCloseDisplay(x);
}

} // namespace
