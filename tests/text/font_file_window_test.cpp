// Font files loaded from scripts under a virtual X server: a copy of DejaVu Serif renamed by
// fontTools to a family no system has is started, its family appears in the fontNames, a field
// in that family draws in it (judged against a capture kept in the repository, and against the
// fallback it drew in before), and stopping the file takes the family away again; a global
// load reaches the user's other programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "stacks/control_draw.h"
#include "display/display_gtk.h"
#include "display/font_list.h"
#include "display/xvfb.h"
#include "graphics/gfx/gfx.h"
#include "graphics/screen_context.h"
#include "engine/engine.h"
#include "system/system.h"
#include "objects/object_appearance.h"
#include "stacks/stack_fixture.h"
#include "support/picture_judge.h"
#include "support/python_judge.h"
#include "text/field.h"

namespace
{
using namespace stacktest;

const char *const kFamily = "Zovalin Test Serif";

class FontFileWindowTest : public StackFixture
{
protected:
    ZVFontList *list = nullptr;
    ZVFont *font = nullptr;
    ZVField *field = nullptr;
    ZVStack *stack = nullptr;
    std::string folder, path;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        InstallScriptServices();
        ASSERT_TRUE(ZVGfxLayerInitialize());
        ZVFieldsInitialize();
        ASSERT_TRUE(ZVFontListCreate(list));
        ZVFontCacheSetFontList(list);
        char folder_template[] = "/tmp/zv_font_files_XXXXXX";
        ASSERT_NE(mkdtemp(folder_template), nullptr);
        folder = folder_template;
        path = folder + "/renamed serif.ttf";
        std::vector<std::string> made = RunPython(
            "import sys\nfrom fontTools.ttLib import TTFont\n"
            "font = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf')\n"
            "for record in font['name'].names:\n"
            "    if record.nameID in (1, 16): record.string = sys.argv[2]\n"
            "    elif record.nameID == 4: record.string = sys.argv[2]\n"
            "    elif record.nameID == 6: record.string = sys.argv[2].replace(' ', '')\n"
            "font.save(sys.argv[1])\nprint('made')\n",
            {path, kFamily});
        ASSERT_EQ(made, std::vector<std::string>{"made"});

        stack = MakeStack<ListeningStack>("Main", 1);
        ZVDefaultStack = stack;
        field = new ZVField();
        field->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(field, "F");
        ZVStackAppendControl(stack, field);
        EXPECT_TRUE(ZVCardAppendRefId(stack->curcard, field->id));
        field->rect = {0, 0, 200, 40};
        field->textheight = 24;
        field->flags |= uint32_t(kZVFieldFlagOpaque) | uint32_t(kZVObjectFlagVisible);
        field->flags &= ~uint32_t(kZVFieldFlagThreeD | kZVFieldFlagShowBorder);
        ASSERT_TRUE(ZVFontFind(ZVNameLookupCString(kFamily), 0, 18, font));
        field->font = ZVFontRetain(font);
        ZVColor white = {0xFFFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0};
        EXPECT_TRUE(ZVObjectSetColorSlot(field, kZVColorSlotBack, &white, nullptr));
        ZVStringRef text = Str("Rag fig Wax");
        EXPECT_TRUE(ZVFieldSetPlainTextOfCard(field, 0, text));
        ZVValueRelease(text);
        field->open();
    }
    void TearDown() override
    {
        Run("stop using font file \"" + path + "\"");
        field->close();
        ZVFontRelease(font);
        StackFixture::TearDown();
        ZVFontCacheSetFontList(nullptr);
        ZVFontListDestroy(list);
        ZVGfxLayerFinalize();
        ZVDisplayRelease();
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }

    std::string Run(const std::string &body) { return RunStackTest(stack, "on test\n" + body + "\nend test\n"); }

    // The field drawn, as pixels 0xRRGGBB.
    std::vector<uint32_t> Draw()
    {
        std::vector<uint32_t> pixels(200 * 40, 0xFFFFFFFFu);
        ZVSnapshotContext context(200, 40, 200 * 4, pixels.data(), false);
        ZVControlDrawClipped(field, &context, {0, 0, 200, 40});
        return pixels;
    }

    // How many pixels differ from the reference capture by more than a small tolerance; with
    // ZV_WRITE_REFERENCES set, the capture that is the reference is written instead.
    int OffReference(const std::vector<uint32_t> &pixels, bool is_reference = false)
    {
        std::string raw = folder + "/capture.raw";
        FILE *file = fopen(raw.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        fwrite(pixels.data(), 4, pixels.size(), file);
        fclose(file);
        std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/text/references/font_file_field.png";
        std::string write =
            is_reference && getenv("ZV_WRITE_REFERENCES") != nullptr ? "Image.fromarray(rgb).save('" + reference + "')\n" : "";
        std::vector<std::string> lines = RunPython(
            "import sys\nimport numpy as np\nfrom PIL import Image\n"
            "p = np.fromfile(sys.argv[1], dtype='<u4').reshape(40, 200)\n"
            "rgb = np.dstack([(p >> 16) & 255, (p >> 8) & 255, p & 255]).astype(np.uint8)\n" +
                write + "ref = np.asarray(Image.open('" + reference + "').convert('RGB')).astype(np.int64)\n"
                        "print(int((np.abs(ref - rgb.astype(np.int64)).max(axis=2) > 48).sum()))\n",
            {raw});
        std::remove(raw.c_str());
        return lines.size() == 1 ? std::stoi(lines[0]) : -1;
    }
};

TEST_F(FontFileWindowTest, AStartedFileGivesItsFamilyToScriptsAndToText)
{
    std::string has = "put \"" + std::string(kFamily) + "\" is among the lines of the fontNames";
    EXPECT_EQ(Run(has), "false");
    std::vector<uint32_t> fallback = Draw();

    // Started twice with the same flag, the file is in use once.
    EXPECT_EQ(Run("start using font file \"" + path + "\"\nput the result & \"|\"\n"
                  "start using font file \"" + path + "\"\nput the result & \"|\" after msg\n"
                  "put the fontFilesInUse after msg"),
              "||" + path);
    EXPECT_EQ(Run(has), "true");
    EXPECT_EQ(Run("put fontSizes(\"" + std::string(kFamily) + ",unicode\")"), "0");
    EXPECT_EQ(Run("put fontLanguage(\"" + std::string(kFamily) + ",unicode\")"), "ansi");
    std::vector<uint32_t> loaded = Draw();
    EXPECT_LE(OffReference(loaded, true), 40) << "the field draws in the loaded family";
    EXPECT_GT(OffReference(fallback), 200) << "before the file, another family drew";
    // Judged without the engine: PIL sets the same text in the same file at 18 pixels, and the
    // ink of the field has that width, height and shape. The drawing
    // made before the file was loaded, and copies squeezed or with a letter painted out, are not.
    std::string faces = "face = '" + path + "'\n";
    const char *check = R"PY(
setting = array(set_text((200, 40), 'Rag fig Wax', face, 18, 10, 30))
got, wanted = ink_box(a), ink_box(setting)
want(got is not None and abs((got[2] - got[0]) - (wanted[2] - wanted[0])) <= 3 and
     abs((got[3] - got[1]) - (wanted[3] - wanted[1])) <= 2, 'the text box %s, set by PIL %s' % (got, wanted))
want(same_shape(a, setting) > 0.9, 'the letters shaped as PIL sets them: %.2f' % same_shape(a, setting))
)PY";
    const std::vector<std::string> faults = {
        // the text squeezed to nine tenths of its width
        "box = Image.fromarray((np.abs(array(im) - 255).max(axis=2) > 100).astype(np.uint8)).getbbox()\n"
        "piece = im.crop(box)\nfill((0, 0, 200, 40), 'white')\n"
        "im.paste(piece.resize((int(piece.width * 0.9), piece.height)), (box[0], box[1]))",
        // the last letter painted out
        "box = Image.fromarray((np.abs(array(im) - 255).max(axis=2) > 100).astype(np.uint8)).getbbox()\n"
        "fill((box[2] - 10, 0, 12, 40), 'white')",
    };
    std::vector<std::string> placed;
    for (const std::string &fault : faults)
        placed.push_back(faces + fault);
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePicturePixels(loaded, 200, 40, faces + check, placed), faults.size());
    PictureVerdict before = JudgePicturePixels(fallback, 200, 40, faces + check, {});
    EXPECT_TRUE(before.ran);
    EXPECT_FALSE(before.picture.empty()) << "the drawing in the fallback family passed as the loaded one";

    EXPECT_EQ(Run("stop using font file \"" + path + "\"\nput the result & \"|\" & the fontFilesInUse"), "|");
    EXPECT_EQ(Run(has), "false");
    EXPECT_EQ(Draw(), fallback);
    // Stopping a file not in use succeeds and clears the result.
    EXPECT_EQ(Run("stop using font file \"" + path + "\"\nput the result & \"|\""), "|");
}

// A global file is copied into the user's font folder, where another program (fc-list) finds
// its family; loading it again for this process only, or stopping it, takes the copy away, and
// a file of the user's under that name is never replaced.
TEST_F(FontFileWindowTest, AGlobalFileIsCopiedForTheUsersOtherPrograms)
{
    std::string data = folder + "/data", copy = data + "/fonts/renamed serif.ttf";
    const char *saved = getenv("XDG_DATA_HOME");
    std::string saved_value = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto listed = [&]() {
        std::string command = "XDG_DATA_HOME='" + data + "' XDG_CACHE_HOME='" + folder + "/cache' fc-list : family";
        std::string out;
        if (FILE *pipe = popen(command.c_str(), "r"))
        {
            char line[512];
            while (fgets(line, sizeof line, pipe) != nullptr)
                out += line;
            pclose(pipe);
        }
        return out.find(kFamily) != std::string::npos;
    };
    EXPECT_FALSE(listed());
    EXPECT_EQ(Run("start using font file \"" + path + "\" globally\nput the result & \"|\" & the fontFilesInUse"),
              "|" + path);
    EXPECT_EQ(access(copy.c_str(), R_OK), 0);
    EXPECT_TRUE(listed()) << "another program finds the family";
    EXPECT_EQ(Run("put \"" + std::string(kFamily) + "\" is among the lines of the fontNames"), "true");
    // For this process only: the global load is undone first.
    EXPECT_EQ(Run("start using font file \"" + path + "\"\nput the result & \"|\" & the fontFilesInUse"), "|" + path);
    EXPECT_NE(access(copy.c_str(), F_OK), 0);
    EXPECT_EQ(Run("start using font file \"" + path + "\" globally\nstop using font file \"" + path +
                  "\"\nput the result & \"|\" & the fontFilesInUse"),
              "|");
    EXPECT_NE(access(copy.c_str(), F_OK), 0);
    EXPECT_FALSE(listed());

    FILE *own = fopen(copy.c_str(), "wb");
    ASSERT_NE(own, nullptr);
    fputs("the user's own file\n", own);
    fclose(own);
    EXPECT_EQ(Run("start using font file \"" + path + "\" globally\nput the result & \"|\" & the fontFilesInUse"),
              "can't load font file|");
    std::ifstream kept(copy);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "the user's own file\n");
    std::remove(copy.c_str());
    rmdir((data + "/fonts").c_str());
    rmdir(data.c_str());
    std::system(("rm -rf '" + folder + "/cache'").c_str());
    if (saved != nullptr)
        setenv("XDG_DATA_HOME", saved_value.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(FontFileWindowTest, WhatIsNoFontFileIsRefused)
{
    std::string text = folder + "/not a font.ttf";
    FILE *file = fopen(text.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("plain text, no font\n", file);
    fclose(file);
    EXPECT_EQ(Run("start using font file \"" + text + "\"\nput the result & \"|\" & the fontFilesInUse"),
              "can't load font file|");
    EXPECT_EQ(Run("start using font file \"" + folder + "/missing.ttf\"\nput the result"), "can't load font file");
    std::remove(text.c_str());
}

// The language a family is for comes from the character sets its font declares, Latin first;
// fontTools gives copies of the font other code pages.
TEST_F(FontFileWindowTest, FontLanguageNamesTheFamilysCharacterSet)
{
    EXPECT_EQ(Run("put fontLanguage(\"DejaVu Sans\")"), "ansi");
    struct Case
    {
        const char *family;
        uint32_t pages;
        const char *expected;
    } cases[] = {
        {"Zovalin Cyrillic", 1u << 2, "russian"},
        {"Zovalin Japanese", 1u << 17, "japanese"},
        {"Zovalin Big Five", 1u << 20, "chinese"},
        {"Zovalin Latin Greek", 1u | 1u << 3, "ansi"},
        {"Zovalin No Pages", 0, "ansi"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.family);
        std::string file = folder + "/pages.ttf";
        std::vector<std::string> made = RunPython(
            "import sys\nfrom fontTools.ttLib import TTFont\n"
            "font = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')\n"
            "for record in font['name'].names:\n"
            "    if record.nameID in (1, 4, 16): record.string = sys.argv[2]\n"
            "    elif record.nameID == 6: record.string = sys.argv[2].replace(' ', '')\n"
            "font['OS/2'].ulCodePageRange1 = int(sys.argv[3])\nfont['OS/2'].ulCodePageRange2 = 0\n"
            "font.save(sys.argv[1])\nprint('made')\n",
            {file, c.family, std::to_string(c.pages)});
        ASSERT_EQ(made, std::vector<std::string>{"made"});
        EXPECT_EQ(Run("start using font file \"" + file + "\"\nput fontLanguage(\"" + c.family +
                      "\") into msg\nstop using font file \"" + file + "\""),
                  c.expected);
        std::remove(file.c_str());
    }
}

} // namespace
