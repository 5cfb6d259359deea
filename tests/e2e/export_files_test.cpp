// Exports to files from a script run by the engine: a snapshot written with its mask replaces
// both files whole, keeping a replaced file's permissions, and an export that fails (a folder
// that is not there, a folder as the target, a file too large for the process's file size
// limit) leaves an existing file and its mask byte for byte as they were, and nothing beside
// them. An export to a symbolic link replaces the link. The files written are judged by PIL.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{

// The script exports a snapshot of an image of noise (which PNG cannot shrink) as the case
// file in the folder says: its size (2 pixels square, or the whole 64), the file and the mask
// (none when empty), in the folder the environment names; it writes the code of the error, or
// "ok".
const char kScript[] = R"ZV(
on startUp
  set the defaultFolder to $ZV_EXPORT_FOLDER
  create image "I"
  set the rect of image "I" to "0,0,64,64"
  put 1 into tSeed
  repeat 64 * 64
    put (tSeed * 75 + 74) mod 65537 into tSeed
    put numToByte(0) & numToByte(tSeed mod 256) & numToByte(tSeed div 256 mod 256) & numToByte(128) after tPixels
  end repeat
  set the imagedata of image "I" to tPixels
  set the itemdelimiter to "|"
  put url "file:case.txt" into tCase
  put "0,0," & item 1 of tCase & comma & item 1 of tCase into tRect
  try
    if item 3 of tCase is empty then
      export snapshot from rect tRect of image "I" to file item 2 of tCase as PNG
    else
      export snapshot from rect tRect of image "I" to file item 2 of tCase with mask item 3 of tCase as PNG
    end if
    put "ok"
  catch e
    set the itemdelimiter to comma
    put item 1 of line 1 of e
  end try
  quit 0
end startUp
)ZV";

// The largest file the engine may write in the failing cases: well above a 2-pixel PNG, well
// below a 64-pixel PNG of noise.
constexpr uint64_t kFileSizeLimit = 4096;

struct Case
{
    const char *size, *file, *mask;
    bool limited; // run under the file size limit
    const char *expected;
};

const Case kFailures[] = {
    {"64", "keep.png", "keep.pbm", true, "190"},     // the picture does not fit under the limit
    {"64", "keep.png", "", true, "190"},             // nor without a mask
    {"2", "nofolder/x.png", "keep.pbm", false, "189"}, // the file's folder is not there
    {"2", "keep.png", "nofolder/x.pbm", false, "189"}, // the mask's folder is not there
    {"2", "afolder", "keep.pbm", false, "189"},        // the file is a folder
    {"2", "keep.png", "afolder", false, "189"},        // the mask is a folder
};

class ExportFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-export-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        program_ = PackScriptProject(folder_, kScript, "");
        ASSERT_EQ(mkdir((folder_ + "/afolder").c_str(), 0755), 0);
        ASSERT_TRUE(WriteFile(folder_ + "/keep.png", "the old file"));
        ASSERT_TRUE(WriteFile(folder_ + "/keep.pbm", "the old mask"));
        ASSERT_EQ(chmod((folder_ + "/keep.png").c_str(), 0640), 0);
        before_ = Names();
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string Export(const Case &c)
    {
        EXPECT_TRUE(WriteFile(folder_ + "/case.txt", std::string(c.size) + "|" + c.file + "|" + c.mask));
        RunOptions options;
        options.seconds = 60;
        options.extra_env = {"ZV_EXPORT_FOLDER=" + folder_};
        options.file_size_limit = c.limited ? kFileSizeLimit : 0;
        Outcome outcome = RunProgram(program_, {"-ui"}, folder_, options);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return WithoutTrailingLineEnds(outcome.out);
    }

    std::string Bytes(const std::string &name)
    {
        std::string bytes;
        EXPECT_TRUE(ReadFile(folder_ + "/" + name, bytes)) << name;
        return bytes;
    }

    std::set<std::string> Names()
    {
        std::set<std::string> names;
        if (DIR *dir = opendir(folder_.c_str()))
        {
            while (struct dirent *entry = readdir(dir))
                names.insert(entry->d_name);
            closedir(dir);
        }
        names.erase("case.txt");
        return names;
    }

    std::string folder_, program_;
    std::set<std::string> before_;
};

TEST_F(ExportFilesTest, AFailedExportLeavesTheFileAndItsMaskAsTheyWere)
{
    for (const Case &c : kFailures)
    {
        SCOPED_TRACE(std::string(c.size) + " " + c.file + " " + c.mask);
        EXPECT_EQ(Export(c), c.expected);
        EXPECT_EQ(Bytes("keep.png"), "the old file");
        EXPECT_EQ(Bytes("keep.pbm"), "the old mask");
        // No new file is left beside them.
        EXPECT_EQ(Names(), before_);
        struct stat info;
        EXPECT_TRUE(stat((folder_ + "/afolder").c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    }
}

TEST_F(ExportFilesTest, ASucceededExportReplacesBothKeepingThePermissions)
{
    EXPECT_EQ(Export({"2", "keep.png", "keep.pbm", false, "ok"}), "ok");
    const char *judge = R"PY(
import sys
from PIL import Image
p = Image.open(sys.argv[1])
m = Image.open(sys.argv[2])
print(p.format, p.size, m.format, m.size, sorted(set(m.convert("L").getdata())))
)PY";
    std::vector<std::string> lines = RunPython(judge, {folder_ + "/keep.png", folder_ + "/keep.pbm"});
    ASSERT_EQ(lines.size(), 1u);
    // The snapshot is opaque: every pixel of its mask is set.
    EXPECT_EQ(lines[0], "PNG (2, 2) PPM (2, 2) [0]");
    struct stat info;
    ASSERT_EQ(stat((folder_ + "/keep.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(), before_);
    // Negative control: the same export under the limit fails only when it does not fit.
    EXPECT_EQ(Export({"2", "keep.png", "keep.pbm", true, "ok"}), "ok");
    EXPECT_EQ(Export({"64", "keep.png", "keep.pbm", true, "190"}), "190");
}

TEST_F(ExportFilesTest, AnExportReplacesASymbolicLinkRatherThanWritingThroughIt)
{
    // The file and the mask are links to files beside them; the export puts files in the
    // links' places and leaves the files they pointed at as they were.
    ASSERT_TRUE(WriteFile(folder_ + "/other.png", "the other file"));
    ASSERT_TRUE(WriteFile(folder_ + "/other.pbm", "the other mask"));
    ASSERT_EQ(symlink("other.png", (folder_ + "/link.png").c_str()), 0);
    ASSERT_EQ(symlink("other.pbm", (folder_ + "/link.pbm").c_str()), 0);
    EXPECT_EQ(Export({"2", "link.png", "link.pbm", false, "ok"}), "ok");
    EXPECT_EQ(Bytes("other.png"), "the other file");
    EXPECT_EQ(Bytes("other.pbm"), "the other mask");
    for (const char *name : {"link.png", "link.pbm"})
    {
        struct stat info;
        ASSERT_EQ(lstat((folder_ + "/" + name).c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
    }
    const char *judge = R"PY(
import sys
from PIL import Image
print(Image.open(sys.argv[1]).format, Image.open(sys.argv[2]).format)
)PY";
    std::vector<std::string> lines = RunPython(judge, {folder_ + "/link.png", folder_ + "/link.pbm"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "PNG PPM");
}

} // namespace
