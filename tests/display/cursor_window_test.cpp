// The pointer's cursor over the built engine's window under a virtual X server: the arrow over
// the card, the I-beam over a field that can be edited (not over a locked one), the default
// cursor a script sets (kept when the cursors are reset), and the cursor it sets while the
// cursor is locked (the hand, the busy cursor). What the X server shows is read back through the XFixes extension: the name of the
// theme's cursor and the size and digest of its picture. A key typed into the window runs
// each step.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "support/python_judge.h"

namespace
{
const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,420,300\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  create field \"Edit\"\n  set the rect of it to 10,10,150,60\n  put \"Some text\" into field \"Edit\"\n"
    "  create field \"Locked\"\n  set the rect of it to 10,80,150,130\n  put \"Fixed\" into field \"Locked\"\n"
    "  set the lockText of field \"Locked\" to true\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on keyDown k\n"
    "  switch k\n"
    "  case \"x\"\n    set the defaultCursor to cross\n    break\n"
    "  case \"r\"\n    reset cursors\n    break\n"
    "  case \"h\"\n    lock cursor\n    set the cursor to hand\n    break\n"
    "  case \"b\"\n    set the cursor to busy\n    break\n"
    "  case \"u\"\n    unlock cursor\n    set the defaultCursor to arrow\n    break\n"
    "  case \"q\"\n    quit 0\n"
    "  end switch\n"
    "  log k\n"
    "end keyDown\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

class CursorWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override
    {
        MakeFolder("zv-cursor");
        if (HasFatalFailure())
            return;
        Launch(kScript);
    }

    // Types the key into the window and waits for the script to have run its step.
    void Step(const char *key)
    {
        xvfb::Tool("xdotool mousemove --window " + id_ + " 300 180 key " + key);
        EXPECT_TRUE(WaitForLog(std::string(key) + "\n")) << Log();
    }

    // What the pointer shows, judged against the theme's cursor file of the name: "theme" when
    // its picture is one of the file's (any size, any frame of an animated one), else "other",
    // then the X server's name of the cursor ("-" when it has none).
    static std::string PointerCursor(const std::string &name)
    {
        std::vector<std::string> lines = RunPython(
            "import ctypes, struct, sys\n"
            "class Img(ctypes.Structure):\n"
            "    _fields_ = [('x', ctypes.c_short), ('y', ctypes.c_short), ('width', ctypes.c_ushort),\n"
            "                ('height', ctypes.c_ushort), ('xhot', ctypes.c_ushort), ('yhot', ctypes.c_ushort),\n"
            "                ('serial', ctypes.c_ulong), ('pixels', ctypes.POINTER(ctypes.c_ulong)),\n"
            "                ('atom', ctypes.c_ulong), ('name', ctypes.c_char_p)]\n"
            "x11 = ctypes.CDLL('libX11.so.6')\nxf = ctypes.CDLL('libXfixes.so.3')\n"
            "x11.XOpenDisplay.restype = ctypes.c_void_p\nx11.XOpenDisplay.argtypes = [ctypes.c_char_p]\n"
            "xf.XFixesGetCursorImage.restype = ctypes.POINTER(Img)\n"
            "xf.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]\n"
            "im = xf.XFixesGetCursorImage(x11.XOpenDisplay(None)).contents\n"
            "shown = (im.width, im.height, b''.join(struct.pack('<I', im.pixels[i] & 0xffffffff)\n"
            "                                      for i in range(im.width * im.height)))\n"
            // The file: a table of chunks; an image chunk is nine 32-bit words, then its pixels.
            "data = open('/usr/share/icons/Adwaita/cursors/' + sys.argv[1], 'rb').read()\n"
            "magic, _, _, count = struct.unpack_from('<4sIII', data, 0)\n"
            "pictures = set()\n"
            "for n in range(count):\n"
            "    kind, _, at = struct.unpack_from('<III', data, 16 + 12 * n)\n"
            "    if kind == 0xfffd0002:\n"
            "        w, h = struct.unpack_from('<II', data, at + 16)\n"
            "        pictures.add((w, h, data[at + 36:at + 36 + 4 * w * h]))\n"
            "print('theme' if magic == b'Xcur' and shown in pictures else 'other', (im.name or b'-').decode())\n",
            {name});
        return lines.size() == 1 ? lines[0] : "";
    }

    // The pointer moved to the point in the window, and what its cursor is once it is the
    // theme's of the name (three seconds at most).
    std::string CursorAt(int x, int y, const std::string &name)
    {
        xvfb::Tool("xdotool mousemove --window " + id_ + " " + std::to_string(x) + " " + std::to_string(y));
        std::string shown = PointerCursor(name);
        for (int pass = 0; pass < 30 && shown.compare(0, 6, "theme ") != 0; pass++)
        {
            usleep(100000);
            shown = PointerCursor(name);
        }
        return shown;
    }
};

TEST_F(CursorWindowTest, TheCursorFollowsTheFieldsTheDefaultCursorAndTheLockedCursor)
{
    struct Case
    {
        const char *step; // the key typed first, or none
        int x, y;         // where the pointer goes, in the window
        const char *cursor;
    };
    static const Case kCases[] = {
        {nullptr, 300, 150, "default"},
        {nullptr, 50, 30, "text"},
        // A locked field is not edited: no I-beam over it.
        {nullptr, 50, 100, "default"},
        {"x", 300, 150, "crosshair"},
        {nullptr, 50, 30, "text"},
        {nullptr, 50, 100, "crosshair"},
        // Made anew, the cursors keep the default cursor the script chose.
        {"r", 300, 150, "crosshair"},
        {nullptr, 50, 30, "text"},
        // The locked cursor shows everywhere, over text too.
        {"h", 300, 150, "pointer"},
        {nullptr, 50, 30, "pointer"},
        {"b", 300, 150, "wait"},
        {"u", 300, 150, "default"},
    };
    for (const Case &c : kCases)
    {
        if (c.step != nullptr)
            Step(c.step);
        std::string shown = CursorAt(c.x, c.y, c.cursor);
        EXPECT_EQ(shown.substr(0, 6), "theme ") << (c.step != nullptr ? c.step : "") << " at " << c.x << "," << c.y
                                                << " wants " << c.cursor << ": " << shown;
        // The judge tells cursors apart: the picture is not the one of another name.
        std::string other = std::string(c.cursor) == "text" ? "default" : "text";
        EXPECT_EQ(PointerCursor(other).substr(0, 6), "other ") << c.cursor << " taken for " << other;
    }
}

} // namespace
