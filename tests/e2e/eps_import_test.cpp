// Importing EPS files from scripts in the built engine: files that Ghostscript writes and binary
// files with a preview section made by a small Python writer become EPS objects named after the
// file and sized from their bounding box at 96 dpi; files that cannot be read are refused with
// the import's errors; and the objects come back with their size when the stack is saved and
// opened again, and with their PostScript text when saved once more.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "e2e/process.h"

namespace
{
std::string Folder()
{
    char name[] = "/tmp/zv-eps-XXXXXX";
    return mkdtemp(name) != nullptr ? name : "";
}

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A binary EPS file: the 30-byte header (mark, PostScript offset and length, no metafile, a
// TIFF preview's offset and length, no checksum), the PostScript section, then the preview.
// A section offset past the end makes the header point outside the file.
bool WriteBinary(const std::string &path, const std::string &postscript, bool outside)
{
    std::string program =
        "import struct, sys\n"
        "ps = sys.argv[2].encode('latin-1')\n"
        "preview = b'II*\\x00' + bytes(range(64))\n"
        "offset = 30 if sys.argv[3] == '0' else 4096\n"
        "header = struct.pack('<IIIIIIIH', 0xC6D3D0C5, offset, len(ps), 0, 0, 30 + len(ps), len(preview), 0xFFFF)\n"
        "open(sys.argv[1], 'wb').write(header + ps + preview)\n";
    std::string script = path + ".py";
    std::ofstream(script) << program;
    std::string command = "python3 '" + script + "' '" + path + "' '" + postscript + "' " + (outside ? "1" : "0");
    return system(command.c_str()) == 0;
}

// Ghostscript's EPS writer turns a small drawing into an EPS file with its own bounding box.
bool WriteWithGhostscript(const std::string &folder, const std::string &name, const std::string &drawing)
{
    std::string source = folder + "/" + name + ".ps";
    std::ofstream(source) << "%!PS\n" << drawing << "\nshowpage\n";
    std::string command = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=eps2write -sOutputFile='" + folder + "/" + name +
                          "' '" + source + "' >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

// The numbers of the file's own bounding-box comment, as Ghostscript wrote them.
bool BoxOf(const std::string &text, int (&r_box)[4])
{
    std::smatch match;
    static const std::regex box("%%BoundingBox: *(-?\\d+) +(-?\\d+) +(-?\\d+) +(-?\\d+)");
    if (!std::regex_search(text, match, box))
        return false;
    for (int i = 0; i < 4; i++)
        r_box[i] = std::stoi(match[i + 1]);
    return true;
}

// Runs the lines in an openStack handler under -ui and answers what they put.
std::string RunLines(const std::string &folder, const std::string &lines)
{
    std::string script = "on openStack\n" + lines + "\n  quit\nend openStack\n";
    Outcome outcome = RunProgram(PackScriptProject(folder, script, ""), {"-ui"}, folder, {.seconds = 20});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(WithoutSanitizerNotes(outcome.err), "");
    return outcome.out;
}

// The object's size without its border, and its name.
std::string Report(const std::string &object = "EPS 1")
{
    return "  put 0 into tBorder\n  if the showBorder of " + object + " then put 2 * the borderWidth of " + object +
           " into tBorder\n  put the width of " + object + " - tBorder & \",\" & the height of " + object +
           " - tBorder & \",\" & the short name of " + object + "\n";
}
const std::string kReport = Report();

TEST(EPSImport, GhostscriptFilesSizeFromTheirBoundingBox)
{
    std::string folder = Folder();
    ASSERT_NE(folder, "");
    struct Case
    {
        const char *name, *drawing;
    };
    const Case cases[] = {
        {"box.eps", "newpath 10 20 moveto 210 20 lineto 210 120 lineto 10 120 lineto closepath fill"},
        {"lines.eps", "4 setlinewidth newpath 50 50 moveto 350 250 lineto stroke"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWithGhostscript(folder, c.name, c.drawing));
        int box[4];
        ASSERT_TRUE(BoxOf(ReadAll(folder + "/" + c.name), box));
        // 96 dpi: 0.75 points a pixel, at the default scale of 0.5.
        int width = int((box[2] - box[0]) * 0.5 / 0.75), height = int((box[3] - box[1]) * 0.5 / 0.75);
        std::string out = RunLines(folder, std::string("  import EPS from file \"") + folder + "/" + c.name + "\"\n" + kReport);
        EXPECT_EQ(out, std::to_string(width) + "," + std::to_string(height) + "," + c.name + "\n");
    }
    RemoveTree(folder);
}

// A 100 x 50 box at scale 0.5 is 66 x 33 pixels at 96 dpi, each side truncated; the binary
// header's PostScript section is what is read, the preview behind it is not.
TEST(EPSImport, BinaryFilesWithAPreviewAndBrokenFiles)
{
    std::string folder = Folder();
    ASSERT_NE(folder, "");
    const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n%%Pages: 2\n%%Page: 1 1\n"
                           "0 0 moveto\n%%Page: 2 2\nshowpage\n%%EOF\n";
    ASSERT_TRUE(WriteBinary(folder + "/binary.eps", ps, false));
    ASSERT_TRUE(WriteBinary(folder + "/outside.eps", ps, true));
    std::ofstream(folder + "/atend.eps") << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%Page: 1 1\n"
                                            "showpage\n%%Trailer\n%%boundingbox: 10 10 310 160\n";
    // A file longer than 32-bit lengths hold, made sparse.
    int big = open((folder + "/big.eps").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(big, 0);
    ASSERT_EQ(ftruncate(big, off_t(1) << 32), 0);
    close(big);
    struct Case
    {
        const char *file, *expected;
    };
    const Case cases[] = {
        {"binary.eps", "66,33,binary.eps"},
        {"atend.eps", "200,100,atend.eps"},
        {"outside.eps", "error 263"},
        {"big.eps", "error 263"},
        {"missing.eps", "error 262"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string out = RunLines(folder, std::string("  try\n  import EPS from file \"") + folder + "/" + c.file + "\"\n" +
                                          kReport + "  catch e\n  put \"error \" & item 1 of line 1 of e\n  end try\n"
                                                    "  put the number of EPSs");
        EXPECT_EQ(out, std::string(c.expected) + "\n" + (c.expected[0] == 'e' ? "0" : "1") + "\n");
    }
    RemoveTree(folder);
}

// Saved in a stack file and read again, the object keeps its size and name; a size set after
// the import is kept, and the text goes through a second save unchanged.
TEST(EPSImport, ImportedObjectsComeBackFromTheStackFile)
{
    std::string folder = Folder();
    ASSERT_NE(folder, "");
    ASSERT_TRUE(WriteWithGhostscript(folder, "saved.eps", "newpath 0 0 moveto 300 0 lineto 300 150 lineto fill"));
    int box[4];
    ASSERT_TRUE(BoxOf(ReadAll(folder + "/saved.eps"), box));
    std::string stack = folder + "/kept.zv";
    std::string out = RunLines(folder, "  create stack \"Kept\"\n  set the defaultStack to \"Kept\"\n"
                                       "  import EPS from file \"" + folder + "/saved.eps\"\n" + kReport +
                                           "  set the width of EPS 1 to 90 + tBorder\n  save stack \"Kept\" as \"" +
                                           stack + "\"\n");
    int width = int((box[2] - box[0]) * 0.5 / 0.75), height = int((box[3] - box[1]) * 0.5 / 0.75);
    EXPECT_EQ(out, std::to_string(width) + "," + std::to_string(height) + ",saved.eps\n");
    std::string again = folder + "/again.zv";
    out = RunLines(folder, Report("EPS 1 of card 1 of stack \"" + stack + "\"") + "  save stack \"" + stack +
                               "\" as \"" + again + "\"\n");
    EXPECT_EQ(out, "90," + std::to_string(height) + ",saved.eps\n");
    // Scripts cannot read the PostScript text; both files hold the imported file's text whole.
    std::string text = ReadAll(folder + "/saved.eps");
    for (const std::string &file : {stack, again})
        EXPECT_NE(ReadAll(file).find(text), std::string::npos) << file;
    RemoveTree(folder);
}
} // namespace
