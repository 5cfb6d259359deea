// Stack files holding every kind of stored object (audio and video clips, a player, an EPS
// object, a colour palette, a magnifier) beside a card: laid out by the tests' own writer in
// every format version, loaded from a script, read through the objects' properties, saved again
// from a script in the same version and compared byte for byte with what was written; and cut
// or lying records, which must fail the load with the loader's message.
#include "controls/controls_install.h"
#include "stack_fixture.h"
#include "record_writer.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "stacks/control.h"
#include "controls/eps/eps.h"
#include "controls/player/player.h"
#include "system/system.h"
#include "images/image_control.h"
#include "stacks/stack_file.h"
#include "script/chunk_eval.h"
#include "stacks/audio_clip.h"
#include "stacks/group.h"
#include "stacks/video_clip.h"

using namespace stacktest;

namespace
{

typedef std::vector<uint8_t> Bytes;

enum : uint8_t
{
    kTagStack = 3,
    kTagCard = 4,
    kTagReference = 7,
    kTagImage = 14,
    kTagMagnifier = 16,
    kTagColorPalette = 17,
    kTagEPS = 19,
    kTagAudioClip = 20,
    kTagVideoClip = 21,
    kTagPlayer = 23,
};

// The objects of the stack "Kinds", and the fields of their records.
const RecordFields kStack = {1020, "Kinds", 0x840, 100, 80, 400, 300, "", "", {}};
const RecordFields kCard = {1002, "Only", 0x40, 0, 0, 400, 300, "", "", {}};
const RecordFields kEPS = {1010, "Art", 0x10800, 10, 12, 50, 25, "uSource", "scan", {}};
const RecordFields kPlayer = {1011, "Movie", 0xA2800, 20, 40, 160, 120, "uKind", "trailer", {}};
const RecordFields kPalette = {1012, "Colours", 0x800, 200, 10, 64, 64, "uNote", "warm", {}};
const RecordFields kMagnifier = {1013, "Zoom", 0x800, 280, 10, 90, 90, "", "", {}};
const RecordFields kAudio = {1014, "Beep", 0x4000, 0, 0, 0, 0, "uUse", "alert", {}};
const RecordFields kVideo = {1015, "Intro", 0x1C000, 0, 0, 0, 0, "", "", {}};

const std::string kPostScript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n%%Page: 1 1\nshowpage\n";
const std::string kSamples = std::string("\x01\x7f\x80\xff\x00\x10", 6);
const std::string kMovie = std::string("RIFF\x10\x00\x00\x00" "AVI LIST", 16);

// What the test varies in the records beyond the fields above.
struct Extras
{
    RecordFields player = kPlayer;
    int32_t audio_samples = -1; // a lying sample count; -1: the true one
    int32_t movie_bytes = -1;
    int32_t page_count = -1;
    bool preview = false; // the EPS object keeps a preview image
    uint8_t preview_tag = kTagImage;
};

// The image record of a preview: the common record (the image's own section is its resize
// quality and an empty tagged block), no data, the hot spot, no sets.
void WritePreview(RecordWriter &w, uint8_t tag)
{
    w.u8(tag);
    w.Common({1016, "Preview", 0x800, 0, 0, 16, 16, "", "", {0, 0, 0, 0, 0}});
    w.u16(0);
    w.u16(0);
}

// The whole file: the stack, its card with the controls placed on it, the controls in the
// stack's order, the clips, no substacks.
Bytes WriteStackFile(uint32_t version, const Extras &extras = Extras())
{
    RecordWriter w(version);
    w.FileHead();
    w.u8(kTagStack);
    w.Common(kStack);
    w.u16(0), w.u16(0); // the spare word
    w.u32(0);           // icon
    w.text("");         // externals
    if (version > 1300)
        w.u16(0); // the font table: no fonts
    w.PropSets(kStack);

    w.u8(kTagCard);
    w.Common(kCard);
    w.PropSets(kCard);
    for (const RecordFields *placed : {&kEPS, &extras.player, &kPalette, &kMagnifier})
    {
        w.u8(kTagReference);
        w.u32(placed->id);
    }

    RecordFields eps = kEPS;
    if (extras.preview)
        eps.flags |= 0x4000;
    w.u8(kTagEPS);
    w.Common(eps);
    w.block(kPostScript);
    w.cstring("/inch {72 mul} def");
    w.i32(32767); // x scale 0.5
    w.i32(16383); // y scale, independent
    w.i16(-7);    // the kept value
    w.i16(3), w.i16(4);
    w.u16(100), w.u16(50);
    if (extras.preview)
        WritePreview(w, extras.preview_tag);
    if (version > 1300)
    {
        w.u16(1);
        w.u16(uint16_t(extras.page_count >= 0 ? extras.page_count : 1));
        w.u32(uint32_t(kPostScript.find("%%Page")));
    }
    w.PropSets(eps);

    w.u8(kTagPlayer);
    w.Common(extras.player);
    w.text("movies/intro.mov");
    w.u32(100);
    w.u32(2000);
    // The rate 0.1, stored truncated; read back and stored again it must not lose its last unit.
    w.i32(21474836);
    w.text("10,tick\n20,tock");
    w.PropSets(extras.player);

    w.u8(kTagColorPalette);
    w.Common(kPalette);
    w.PropSets(kPalette);

    w.u8(kTagMagnifier);
    w.Common(kMagnifier);

    w.u8(kTagAudioClip);
    w.Common(kAudio);
    if (extras.audio_samples >= 0)
    {
        w.u32(uint32_t(extras.audio_samples));
        w.raw(kSamples);
    }
    else
        w.block(kSamples);
    w.u16(1), w.u16(1), w.u16(1), w.u16(8000);
    w.u16(60); // the loudness, flag 0x4000
    w.PropSets(kAudio);

    w.u8(kTagVideoClip);
    w.Common(kVideo);
    if (extras.movie_bytes >= 0)
    {
        w.u32(uint32_t(extras.movie_bytes));
        w.raw(kMovie);
    }
    else
        w.block(kMovie);
    w.u16(15);    // the frame rate, flag 0x4000
    w.i32(98302); // the scale 1.5 truncated, flag 0x8000
    w.PropSets(kVideo);

    w.u8(0); // no substacks: the end byte
    return w.bytes;
}

// "the result" as text.
std::string ResultText()
{
    ZVValueRef value = ZVVariableGetValue(ZVVariableLookupGlobalWithCString("ZVresult"));
    return value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeString
               ? Text(reinterpret_cast<ZVStringRef>(value))
               : "";
}

std::string VersionWord(uint32_t version)
{
    return std::to_string(version / 1000) + "." + std::to_string(version / 100 % 10);
}

class StackKindsTest : public StackFixture
{
protected:
    // The first player among the stack's controls, none when it has none.
    static ZVPlayer *FirstPlayer(ZVStack *stack)
    {
        ZVObject *control = stack->controls;
        if (control == nullptr)
            return nullptr;
        do
        {
            if (ZVPlayer *player = ZVObjectAsPlayer(control))
                return player;
            control = ZVDLListNext(control);
        } while (control != stack->controls);
        return nullptr;
    }

    ZVStack *home = nullptr;
    std::string folder;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDispatchCreate());
        ZVControlsInitialize();
        ZVImagesInitialize();
        home = MakeStack("Home", 1);
        ZVDispatchAddStack(home);
        ZVDefaultStack = home;
        // Stacks read from files belong to the home stack.
        ZVHomeStack = home;
        char name[] = "/tmp/zv-kinds-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        ZVStack *loaded = ZVDispatchFindStackByName(ZVNameLookupCString("Kinds"));
        if (loaded != nullptr)
        {
            ZVDispatchRemoveStack(loaded);
            made.push_back(loaded);
        }
        ZVDispatchRemoveStack(home);
        ZVStackFileVersion = 7000;
        StackFixture::TearDown();
        ZVDispatchDelete();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    std::string Path(const std::string &leaf) { return folder + "/" + leaf; }

    void WriteFile(const std::string &path, const Bytes &bytes)
    {
        FILE *file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        fclose(file);
    }
    static Bytes ReadFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Runs the body in Home's script; answers what it put, or "error" and the codes it caught.
    std::string Run(const std::string &body)
    {
        return RunStackTest(home, "on test\ntry\n" + body +
                                      "\ncatch e\nput \"error\" into r\nrepeat with i = 1 to 2\nput \" \" & item 1 of "
                                      "line i of e after r\nend repeat\nput r\nend try\nend test\n");
    }
    // Loads the file from a script; "" when that worked, else the result or the error.
    std::string Load(const std::string &path) { return Run("start using stack \"" + path + "\"\nput the result"); }
    ZVStack *Loaded() { return ZVDispatchFindStackByName(ZVNameLookupCString("Kinds")); }
    // Takes the loaded stack out of the engine again.
    void Unload()
    {
        ZVStack *loaded = Loaded();
        if (loaded == nullptr)
            return;
        EXPECT_EQ(Run("stop using stack \"Kinds\""), "");
        ZVDispatchRemoveStack(loaded);
        ZVObjectDelete(loaded);
    }
    // Saves the loaded stack from a script in the version's format and answers the file's bytes.
    Bytes Save(uint32_t version, const std::string &leaf)
    {
        std::string path = Path(leaf);
        EXPECT_EQ(Run("set the stackFileVersion to \"" + VersionWord(version) + "\"\nsave stack \"Kinds\" as \"" +
                      path + "\"\nput the result"),
                  "");
        return ReadFile(path);
    }
};

struct Case
{
    const char *body;
    const char *expected;
};

// What scripts read of each kind; "K" stands for the loaded stack, "C" for its card.
const Case kReadCases[] = {
    {"put the short name of audioClip 1 of K", "Beep"},
    {"put the name of audioClip id 1014 of K", "audioclip \"Beep\""},
    {"put the playLoudness of audioClip \"Beep\" of K", "60"},
    {"put the size of ac 1 of K", "6"},
    {"put the playDestination of audioClip 1 of K", "internal"},
    {"put the uUse of audioClip 1 of K", "alert"},
    {"put the short name of videoClip 1 of K && the id of vc \"Intro\" of K", "Intro 1015"},
    {"put the frameRate of videoClip 1 of K", "15"},
    {"put the scale of videoClip 1 of K", "1.499992"},
    {"put the dontRefresh of videoClip 1 of K && the size of videoClip 1 of K", "true 16"},
    {"put the number of controls of C", "4"},
    {"put the name of player 1 of C && the id of player \"Movie\" of C", "player \"Movie\" 1011"},
    {"put the rect of player 1 of C", "20,40,180,160"},
    {"put the fileName of player 1 of C", "movies/intro.mov"},
    {"put the startTime of player 1 of C & \",\" & the endTime of player 1 of C", "100,2000"},
    {"put the playRate of player 1 of C", "0.1"},
    {"put the callbacks of player 1 of C", "10,tick\n20,tock"},
    {"put the looping of player 1 of C && the showController of player 1 of C && the showBadge of player 1 of C",
     "true true false"},
    {"put the uKind of player 1 of C", "trailer"},
    {"put the name of eps 1 of C && the rect of eps \"Art\" of C", "EPS \"Art\" 10,12,60,37"},
    {"put the uSource of eps 1 of C", "scan"},
    {"put the name of colorPalette 1 of C && the id of colorPalette 1 of C", "colorPalette \"Colours\" 1012"},
    {"put the rect of colorPalette 1 of C && the uNote of colorPalette 1 of C", "200,10,264,74 warm"},
    // The magnifier's type name is the object base's.
    {"put the name of magnifier 1 of C && the rect of magnifier 1 of C", "control \"Zoom\" 280,10,370,100"},
};

std::string Expand(const std::string &body)
{
    std::string out;
    for (char c : body)
        out += c == 'K' && (out.empty() || out.back() == ' ') ? std::string("stack \"Kinds\"")
               : c == 'C' && (out.empty() || out.back() == ' ') ? std::string("card 1 of stack \"Kinds\"")
                                                                : std::string(1, c);
    return out;
}

// Every kind loads in every version the writer has, keeps what its record holds, and saves back
// to the bytes it was read from.
TEST_F(StackKindsTest, EveryKindLoadsKeepsItsFieldsAndSavesItsOwnBytes)
{
    for (uint32_t version : {2400u, 2700u, 5500u, 7000u})
    {
        SCOPED_TRACE(version);
        Bytes written = WriteStackFile(version);
        std::string path = Path("kinds" + std::to_string(version) + ".zv");
        WriteFile(path, written);
        ASSERT_EQ(Load(path), "");
        ASSERT_NE(Loaded(), nullptr);
        for (const Case &c : kReadCases)
            EXPECT_EQ(Run(Expand(c.body)), c.expected) << c.body;
        EXPECT_EQ(Save(version, "saved" + std::to_string(version) + ".zv"), written);
        Unload();
    }
}

// The fields that scripts do not see come back as the record gave them, and a file older than
// 1301 has no page data.
TEST_F(StackKindsTest, RecordFieldsWithoutPropertiesAreKept)
{
    for (uint32_t version : {1300u, 7000u})
    {
        SCOPED_TRACE(version);
        std::string path = Path("fields" + std::to_string(version) + ".zv");
        WriteFile(path, WriteStackFile(version));
        ASSERT_EQ(Load(path), "");
        ZVStack *stack = Loaded();
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(Run(Expand("put the short name of player 1 of C && the short name of videoClip 1 of K")),
                  "Movie Intro");
        ZVEPS *eps = nullptr;
        ZVObject *control = stack->controls;
        do
        {
            if (eps == nullptr)
                eps = ZVObjectAsEPS(control);
            control = ZVDLListNext(control);
        } while (control != stack->controls);
        ASSERT_NE(eps, nullptr);
        EXPECT_EQ(std::string(eps->postscript, eps->size), kPostScript);
        EXPECT_EQ(eps->postscript[eps->size], '\0');
        EXPECT_STREQ(eps->prolog, "/inch {72 mul} def");
        EXPECT_DOUBLE_EQ(eps->xscale, 32767 / 65535.0);
        EXPECT_DOUBLE_EQ(eps->yscale, 16383 / 65535.0);
        EXPECT_EQ(eps->keptvalue, -7);
        EXPECT_EQ(eps->tx, 3);
        EXPECT_EQ(eps->ey, 50);
        EXPECT_EQ(eps->image, nullptr);
        if (version > 1300)
        {
            ASSERT_EQ(eps->pagecount, 1);
            EXPECT_EQ(eps->pageindex[0], kPostScript.find("%%Page"));
        }
        else
        {
            EXPECT_EQ(eps->curpage, 1);
            EXPECT_EQ(eps->pagecount, 0);
        }
        ZVAudioClip *clip = ZVObjectAsAudioClip(stack->aclips);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(clip->samples), clip->size), kSamples);
        EXPECT_EQ(clip->format, kZVAudioFormatMuLaw);
        EXPECT_EQ(clip->rate, 8000);
        Unload();
    }
}

// A class section this engine does not read and a preview image are written back as they came.
TEST_F(StackKindsTest, KeptSectionsAndPreviewImagesSaveAsTheyCame)
{
    struct SectionCase
    {
        const char *what;
        std::vector<uint8_t> section;
    };
    const SectionCase cases[] = {
        {"no section", {}},
        {"short tag word", {0x00, 0x00, 0x03, 0x4D, 'a', 'b', 'c'}},
        {"long tag word", {0x80, 0x00, 0x02, 0x2C, 0x00, 0x00, 0x00, 0x01, 'x', 'y'}},
        {"empty section of another tag", {0x00, 0x00, 0x00, 0x09}},
    };
    for (uint32_t version : {2400u, 2700u, 7000u})
        for (const SectionCase &c : cases)
        {
            // Below 2700 a record has no extended block to hold a section.
            if (version < 2700 && !c.section.empty())
                continue;
            SCOPED_TRACE(std::to_string(version) + " " + c.what);
            Extras extras;
            extras.player.section = c.section;
            extras.preview = true;
            Bytes written = WriteStackFile(version, extras);
            std::string path = Path("kept.zv");
            WriteFile(path, written);
            ASSERT_EQ(Load(path), "");
            EXPECT_EQ(Run(Expand("put the fileName of player 1 of C")), "movies/intro.mov");
            EXPECT_EQ(Save(version, "kept-saved.zv"), written);
            Unload();
        }
}

// Every shorter file fails with the loader's message, and leaves no stack behind.
TEST_F(StackKindsTest, EveryCutOfTheFileFailsTheLoad)
{
    for (uint32_t version : {2400u, 7000u})
    {
        Extras extras;
        extras.preview = true;
        Bytes bytes = WriteStackFile(version, extras);
        size_t header = version < 2700 ? 255 : 8;
        for (size_t length = header + 1; length < bytes.size(); length++)
        {
            Bytes cut(bytes.begin(), bytes.begin() + long(length));
            ZVStreamHandle *stream = ZVMemoryStreamCreate(cut.data(), uint32_t(cut.size()));
            ZVStack *back = nullptr;
            ZVResultSetCString("");
            EXPECT_EQ(ZVStackFileRead(stream, nullptr, back), kZVIOStatusError) << version << " " << length;
            EXPECT_EQ(back, nullptr);
            EXPECT_EQ(ResultText(), kZVStackFileErrorCorrupted) << version << " " << length;
            ZVStreamRelease(stream);
        }
    }
}

// Counts and tags that lie about what follows fail the load with the loader's message, from a
// script too, and leave no stack behind.
TEST_F(StackKindsTest, LyingRecordsFailTheLoad)
{
    struct LieCase
    {
        const char *what;
        Extras extras;
    };
    std::vector<LieCase> cases(5);
    cases[0].what = "sample count beyond the file";
    cases[0].extras.audio_samples = 0x7FFFFFF0;
    cases[1].what = "movie byte count beyond the file";
    cases[1].extras.movie_bytes = int32_t(0x7FFFFFFF);
    cases[2].what = "page count beyond the file";
    cases[2].extras.page_count = 0xFFFF;
    cases[3].what = "preview of another kind";
    cases[3].extras.preview = true;
    cases[3].extras.preview_tag = kTagPlayer;
    cases[4].what = "class section longer than its block";
    cases[4].extras.player.section = {0x00, 0x10, 0x00, 0x4D};
    for (const LieCase &c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes bytes = WriteStackFile(7000, c.extras);
        ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        ZVStack *back = nullptr;
        ZVResultSetCString("");
        EXPECT_EQ(ZVStackFileRead(stream, nullptr, back), kZVIOStatusError);
        ZVStreamRelease(stream);
        EXPECT_EQ(back, nullptr);
        EXPECT_EQ(ResultText(), kZVStackFileErrorCorrupted);
        std::string path = Path("lie.zv");
        WriteFile(path, bytes);
        // The script finds no such stack, as for a file that is not there.
        EXPECT_EQ(Load(path), "error 91 72");
        EXPECT_EQ(Load(Path("missing.zv")), "error 91 72");
        EXPECT_EQ(Loaded(), nullptr);
    }
}

// What scripts set on the clips is what the next save stores and the next load reads.
TEST_F(StackKindsTest, ClipPropertiesSetFromScriptsAreSaved)
{
    const Case kSetCases[] = {
        {"set the playLoudness of audioClip 1 of K to 150\nput the playLoudness of audioClip 1 of K", "100"},
        {"set the playLoudness of audioClip 1 of K to 0\nput the playLoudness of audioClip 1 of K", "0"},
        {"set the playDestination of audioClip 1 of K to \"external\"\nput the playDestination of ac 1 of K",
         "external"},
        {"set the frameRate of videoClip 1 of K to empty\nput the frameRate of videoClip 1 of K", ""},
        {"set the scale of videoClip 1 of K to 0.5\nput the scale of videoClip 1 of K", "0.5"},
        {"put the text of videoClip 1 of K is \"RIFF\" & numToChar(16) & numToChar(0) & numToChar(0) & "
         "numToChar(0) & \"AVI LIST\"",
         "true"},
        {"set the text of videoClip 1 of K to \"abc\"\nput the size of videoClip 1 of K", "3"},
        {"set the dontRefresh of videoClip 1 of K to false\nput the dontRefresh of videoClip 1 of K", "false"},
    };
    std::string path = Path("set.zv");
    WriteFile(path, WriteStackFile(7000));
    ASSERT_EQ(Load(path), "");
    for (const Case &c : kSetCases)
        EXPECT_EQ(Run(Expand(c.body)), c.expected) << c.body;
    ZVAudioClip *audio = ZVObjectAsAudioClip(Loaded()->aclips);
    ZVVideoClip *video = ZVObjectAsVideoClip(Loaded()->vclips);
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(audio->flags & kZVAudioClipFlagLoudness, kZVAudioClipFlagLoudness); // 0 is stored
    EXPECT_EQ(video->flags & kZVVideoClipFlagFrameRate, 0u);
    Bytes saved = Save(7000, "set-saved.zv");
    Unload();

    // Read again: the loudness 0 and the scale 0.5 (stored as 32767) come back, the frame rate
    // stays unset.
    WriteFile(path, saved);
    ASSERT_EQ(Load(path), "");
    EXPECT_EQ(Run(Expand("put the playLoudness of audioClip 1 of K && the playDestination of audioClip 1 of K")),
              "0 external");
    EXPECT_EQ(Run(Expand("put the frameRate of videoClip 1 of K & \"|\" & the scale of videoClip 1 of K & \"|\" & "
                         "the text of videoClip 1 of K")),
              "|0.499992|abc");
    EXPECT_EQ(Run(Expand("set the playLoudness of audioClip 1 of K to 100")), "");
    EXPECT_EQ(Loaded()->aclips->flags & kZVAudioClipFlagLoudness, 0u);
}

// A copy of each kind writes the same record as the object it was copied from.
TEST_F(StackKindsTest, CopiesWriteTheRecordsOfTheirOriginals)
{
    for (uint32_t version : {2400u, 7000u})
    {
        SCOPED_TRACE(version);
        Extras extras;
        extras.preview = true;
        if (version >= 2700)
            extras.player.section = {0x00, 0x00, 0x03, 0x4D, 'a', 'b', 'c'};
        std::string path = Path("copies.zv");
        WriteFile(path, WriteStackFile(version, extras));
        ASSERT_EQ(Load(path), "");
        ZVStack *stack = Loaded();
        ZVStackFileVersion = uint16_t(version);
        uint32_t kinds = 0;
        for (ZVObject *head : {stack->controls, stack->aclips, stack->vclips})
        {
            ZVObject *object = head;
            do
            {
                ZVObject *copy = ZVStackCloneChild(object);
                ASSERT_NE(copy, nullptr) << object->gettype();
                EXPECT_EQ(copy->gettype(), object->gettype());
                Bytes records[2];
                ZVObject *pair[2] = {object, copy};
                for (int i = 0; i < 2; i++)
                {
                    ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
                    ASSERT_EQ(pair[i]->save(out, 0, true), kZVIOStatusNormal);
                    const uint8_t *data = static_cast<const uint8_t *>(out->GetNativeHandle());
                    records[i].assign(data, data + out->GetLength());
                    ZVStreamRelease(out);
                }
                EXPECT_EQ(records[1], records[0]) << object->gettype();
                ZVObjectDelete(copy);
                kinds++;
                object = ZVDLListNext(object);
            } while (object != head);
        }
        EXPECT_EQ(kinds, 6u);
        ZVStackFileVersion = 7000;
        Unload();
    }
}

// A player made only to play one clip is left out of the saved file, properties and all, and
// the file still loads.
TEST_F(StackKindsTest, ATransientPlayerIsLeftOutOfTheSavedFile)
{
    std::string path = Path("transient.zv");
    WriteFile(path, WriteStackFile(7000));
    ASSERT_EQ(Load(path), "");
    ZVPlayer *player = FirstPlayer(Loaded());
    ASSERT_NE(player, nullptr);
    player->transient = 1;
    Bytes saved = Save(7000, "transient-saved.zv");
    Unload();
    WriteFile(path, saved);
    ASSERT_EQ(Load(path), "");
    EXPECT_EQ(Run(Expand("put the number of players of C && the number of controls of C")), "0 3");
    EXPECT_EQ(Run(Expand("put the short name of audioClip 1 of K")), "Beep");
    // The record before it keeps its own property set alone.
    ZVEPS *eps = ZVObjectAsEPS(Loaded()->controls);
    ASSERT_NE(eps, nullptr);
    ASSERT_NE(eps->propsets, nullptr);
    EXPECT_EQ(eps->propsets->next, nullptr);
}

// A copy of a prepared, paused or closing player has no movie of its own: it carries none of
// those states, and keeps the others.
TEST_F(StackKindsTest, ACopiedPlayerIsNotPrepared)
{
    std::string path = Path("copied.zv");
    WriteFile(path, WriteStackFile(7000));
    ASSERT_EQ(Load(path), "");
    ZVPlayer *player = FirstPlayer(Loaded());
    ASSERT_NE(player, nullptr);
    const uint32_t movie = kZVPlayerStatePrepared | kZVPlayerStatePaused | kZVPlayerStateClosing;
    uint32_t saved = player->state;
    player->state |= movie;
    ZVPlayer *copy = new ZVPlayer(*player);
    player->state = saved;
    EXPECT_EQ(copy->state & movie, 0u);
    EXPECT_EQ(copy->state & ~movie, (saved | movie) & ~movie);
    ZVObjectDelete(copy);
    Unload();
}

// A group holds each control kind among its children: the group's record carries theirs, and
// a script finds them in it after the file is read again.
TEST_F(StackKindsTest, GroupsCarryEveryControlKind)
{
    std::string path = Path("grouped.zv");
    WriteFile(path, WriteStackFile(7000));
    ASSERT_EQ(Load(path), "");
    ZVStack *stack = Loaded();
    ZVCard *card = stack->cards;
    ZVGroup *group = new ZVGroup();
    group->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(group, "Media");
    std::vector<ZVControl *> moved;
    while (stack->controls != nullptr)
    {
        ZVControl *control = ZVObjectAsControl(stack->controls);
        ASSERT_NE(control, nullptr);
        ZVStackRemoveControl(stack, control);
        moved.push_back(control);
    }
    // The card forgets what left the stack, then holds the group.
    ZVCardPruneRefs(card);
    ASSERT_EQ(ZVCardCountRefs(card), 0u);
    for (ZVControl *control : moved)
        ZVGroupAppendControl(group, control);
    ZVStackAppendControl(stack, group);
    ASSERT_TRUE(ZVCardAppendRefId(card, group->id));
    Bytes saved = Save(7000, "grouped-saved.zv");
    Unload();
    WriteFile(path, saved);
    ASSERT_EQ(Load(path), "");
    const Case cases[] = {
        {"put the number of controls of group 1 of C", "4"},
        {"put the rect of player \"Movie\" of group \"Media\" of C", "20,40,180,160"},
        {"put the fileName of player 1 of group 1 of C", "movies/intro.mov"},
        {"put the short name of eps 1 of group 1 of C && the uNote of colorPalette 1 of group 1 of C", "Art warm"},
        {"put the id of magnifier 1 of group 1 of C", "1013"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(Expand(c.body)), c.expected) << c.body;
    EXPECT_EQ(Save(7000, "grouped-again.zv"), saved);
}

// A video clip writes its bytes to a new temporary file for a player (cmp judges the copy); a
// clip without data fails at once and leaves no file behind.
TEST_F(StackKindsTest, VideoClipsWriteTheirBytesToATemporaryFile)
{
    std::string path = Path("clip.zv");
    WriteFile(path, WriteStackFile(7000));
    ASSERT_EQ(Load(path), "");
    ZVVideoClip *video = ZVObjectAsVideoClip(Loaded()->vclips);
    ASSERT_NE(video, nullptr);
    WriteFile(Path("movie.avi"), Bytes(kMovie.begin(), kMovie.end()));
    ZVStringRef written = nullptr;
    ASSERT_TRUE(ZVVideoClipWriteTempFile(video, written));
    char *native = nullptr;
    ASSERT_TRUE(ZVStringConvertToCString(written, native));
    std::string temporary = native;
    ZVMemoryDeallocate(native);
    ZVValueRelease(written);
    EXPECT_EQ(system(("cmp '" + temporary + "' '" + Path("movie.avi") + "'").c_str()), 0);
    remove(temporary.c_str());

    ZVVideoClip empty;
    written = nullptr;
    EXPECT_FALSE(ZVVideoClipWriteTempFile(&empty, written));
    EXPECT_EQ(written, nullptr);
}

} // namespace
