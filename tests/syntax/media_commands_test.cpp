// The media, recording and library commands run from handler texts: each case is the body of
// handler "test"; a failing case names one code the parse-error or execution-error list must
// hold and, for a routine this program does not link, the descriptor its 573 names. The
// using forms reach the Engine module's library-stack routines. The Multimedia routines are
// replaced here, all of them, so that the module's own file stays out of this program: the
// operation routines record what they receive, the others answer as the module does
// (the end-to-end tests run the module's own from scripts).

#include "foundation/foundation.h"
#include "system/secure_mode.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "modules/module_table.h"
#include "modules/multimedia.h"
#include "syntax/media_commands.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"

#include <string>

namespace
{

// What the play routines receive, recorded instead of played.
struct PlayCall
{
    std::string routine, name;
    uint32_t operation = 99;
    uint32_t owner_kind = 0;
    uint32_t name_form = 0;
};
PlayCall s_play;

} // namespace

void ZVMultimediaExecPlayPlayerOperation(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                         uint32_t owner_kind, uint32_t operation)
{
    s_play = {"player", Text(name), operation, owner_kind, name_form};
}

void ZVMultimediaExecPlayVideoOperation(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                        uint32_t operation)
{
    s_play = {"video", Text(name), operation, 0, name_form};
}

void ZVMultimediaExecPlayLastVideoOperation(ZVExecContext &ctxt, uint32_t operation)
{
    s_play = {"last video", "", operation, 0, 0};
}

// The rest answer 573 naming their descriptor, as the module's own do.
namespace
{
void NotAvailable(ZVExecContext &ctxt, const char *descriptor, int32_t arity)
{
    const ZVExecMethodInfo method = {descriptor, arity};
    ZVExecRoutineNotAvailable(ctxt, method);
}
} // namespace

void ZVMultimediaExecPlayVideoClip(ZVExecContext &ctxt, ZVStack *, uint32_t, ZVStringRef, bool, const ZVPoint *,
                                   ZVStringRef)
{
    NotAvailable(ctxt, "Multimedia.PlayVideoClip", 6);
}
void ZVMultimediaExecPrepareVideoClip(ZVExecContext &ctxt, ZVStack *, uint32_t, ZVStringRef, bool, const ZVPoint *,
                                      ZVStringRef)
{
    NotAvailable(ctxt, "Multimedia.PrepareVideoClip", 6);
}
void ZVMultimediaExecPlayAudioClip(ZVExecContext &ctxt, ZVStack *, uint32_t, ZVStringRef, bool)
{
    NotAvailable(ctxt, "Multimedia.PlayAudioClip", 4);
}
void ZVMultimediaExecRecord(ZVExecContext &ctxt, ZVStringRef) { NotAvailable(ctxt, "Multimedia.Record", 1); }
void ZVMultimediaExecRecordPause(ZVExecContext &ctxt) { NotAvailable(ctxt, "Multimedia.RecordPause", 0); }
void ZVMultimediaExecRecordResume(ZVExecContext &ctxt) { NotAvailable(ctxt, "Multimedia.RecordResume", 0); }
void ZVMultimediaExecStartPlayer(ZVExecContext &ctxt, ZVObject *) { NotAvailable(ctxt, "Multimedia.StartPlayer", 1); }
void ZVMultimediaExecStopRecording(ZVExecContext &ctxt) { NotAvailable(ctxt, "Multimedia.StopRecording", 0); }
void ZVMultimediaExecAnswerEffect(ZVExecContext &ctxt) { NotAvailable(ctxt, "Multimedia.AnswerEffect", 0); }
void ZVMultimediaExecAnswerRecord(ZVExecContext &ctxt) { NotAvailable(ctxt, "Multimedia.AnswerRecord", 0); }

namespace
{

enum Outcome
{
    kRuns,
    kParseError,
    kExecError,
};

struct Case
{
    const char *body;
    Outcome outcome;
    const char *code;
    const char *routine;
};

const Case kCases[] = {
    // play: the kind of thing played and the operation pick the routine
    {"play stop", kRuns, "", ""},
    {"play \"beep\"", kExecError, "573", "Multimedia.PlayAudioClip"},
    {"play audioclip \"beep\" looping", kExecError, "573", "Multimedia.PlayAudioClip"},
    {"play url \"beep\" tempo 120 \"c d e\"", kExecError, "573", "Multimedia.PlayAudioClip"},
    {"play \"beep\" \"c d e\"", kExecError, "573", "Multimedia.PlayAudioClip"},
    {"play videoclip \"intro\"", kExecError, "573", "Multimedia.PlayVideoClip"},
    {"play vc \"intro\" looping at \"10,20\" options \"x\"", kExecError, "573", "Multimedia.PlayVideoClip"},
    {"prepare videoclip \"intro\" at \"10,20\"", kExecError, "573", "Multimedia.PrepareVideoClip"},
    {"play video \"movie.mp4\"", kExecError, "573", "Multimedia.PlayVideoClip"},
    {"prepare image file \"a.png\"", kRuns, "", ""},
    // play: operands that do not evaluate
    {"play videoclip \"intro\" at \"nowhere\"", kExecError, "392", ""},
    {"play \"beep\" of stack \"nowhere\"", kExecError, "391", ""},
    {"prepare image \"nowhere\"", kExecError, "391", ""},
    // play: parse errors
    {"play", kParseError, "274", ""},
    {"play pause videoclip", kParseError, "274", ""},
    {"play video", kParseError, "274", ""},
    {"play videoclip \"intro\" at", kParseError, "275", ""},
    {"play videoclip \"intro\" options", kParseError, "276", ""},
    {"play \"beep\" tempo", kParseError, "277", ""},
    {"play \"beep\" of", kParseError, "278", ""},
    {"prepare image", kParseError, "278", ""},
    {"prepare image file", kParseError, "274", ""},
    // record
    {"record pause", kExecError, "573", "Multimedia.RecordPause"},
    {"record resume", kExecError, "573", "Multimedia.RecordResume"},
    {"record sound file \"take.wav\"", kExecError, "573", "Multimedia.Record"},
    {"record \"take.wav\"", kExecError, "573", "Multimedia.Record"},
    {"record", kParseError, "314", ""},
    {"record sound file", kParseError, "314", ""},
    // start and library
    {"start", kParseError, "390", ""},
    {"start fishing", kParseError, "389", ""},
    {"start using", kParseError, "388", ""},
    {"start using font \"f.ttf\"", kParseError, "388", ""},
    {"start using font file", kParseError, "388", ""},
    {"start editing", kParseError, "388", ""},
    {"start session", kExecError, "749", ""},
    {"start using font file \"f.ttf\" globally", kRuns, "", ""},
    {"start using \"nowhere\"", kExecError, "568", "nowhere"},
    {"library \"nowhere\"", kExecError, "568", "nowhere"},
    {"start using stack \"nowhere\"", kExecError, "568", ""},
    {"start using this stack", kExecError, "568", ""},
    {"start editing group \"nowhere\"", kExecError, "568", ""},
    {"start player \"nowhere\"", kExecError, "568", ""},
    // stop and release
    {"stop", kParseError, "403", ""},
    {"stop fishing", kParseError, "402", ""},
    {"stop playing", kParseError, "401", ""},
    {"stop moving", kParseError, "401", ""},
    {"stop using", kParseError, "388", ""},
    {"stop recording", kExecError, "573", "Multimedia.StopRecording"},
    {"release recording", kExecError, "573", "Multimedia.StopRecording"},
    {"stop session", kExecError, "749", ""},
    {"stop editing", kRuns, "", ""},
    {"stop using font file \"f.ttf\"", kRuns, "", ""},
    {"stop using \"nowhere\"", kExecError, "568", "nowhere"},
    {"release using stack \"nowhere\"", kExecError, "575", ""},
    {"stop moving button \"nowhere\"", kExecError, "575", ""},
    {"stop playing player \"nowhere\"", kExecError, "575", ""},
    {"stop editing group \"nowhere\"", kExecError, "575", ""},
};

class MediaCommandsTest : public ScriptTest
{
protected:
    void TearDown() override
    {
        ZVSecureModeFlags = 0;
        ScriptTest::TearDown();
    }

    void Check(const Case &c)
    {
        SCOPED_TRACE(c.body);
        ZVExecStatus status = kZVExecStatusNormal;
        bool parsed = Run(c.body, status);
        if (c.outcome == kParseError)
        {
            EXPECT_FALSE(parsed);
            EXPECT_NE(ErrorCodes(ZVParseErrorList).find(std::string(c.code) + ","), std::string::npos)
                << ListText(ZVParseErrorList);
            return;
        }
        ASSERT_TRUE(parsed) << ListText(ZVParseErrorList);
        if (c.outcome == kRuns)
        {
            EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
            return;
        }
        EXPECT_EQ(status, kZVExecStatusError);
        EXPECT_NE(ErrorCodes(ZVExecutionErrorList).find(std::string(c.code) + ","), std::string::npos)
            << ListText(ZVExecutionErrorList);
        EXPECT_NE(ListText(ZVExecutionErrorList).find(c.routine), std::string::npos)
            << ListText(ZVExecutionErrorList);
    }
};

} // namespace

TEST_F(MediaCommandsTest, EveryForm)
{
    for (const Case &c : kCases)
        Check(c);
}

// A font file is not read while secure mode forbids the disk; a stack by name still is sought.
TEST_F(MediaCommandsTest, FontFileNeedsDiskAccess)
{
    ZVSecureModeFlags = kZVSecureModeDisk;
    Check({"start using font file \"f.ttf\"", kExecError, "679", ""});
    Check({"start using \"nowhere\"", kExecError, "568", "nowhere"});
    ZVSecureModeFlags = 0;
}

// The first statement's failure ends the handler: nothing after it runs.
TEST_F(MediaCommandsTest, FailureStopsTheHandler)
{
    ZVExecStatus status;
    ASSERT_TRUE(Run("put 1 into msg\nstart session\nput 2 into msg", status));
    EXPECT_EQ(status, kZVExecStatusError);
    EXPECT_EQ(Output(), "1");
}

// ---- The using forms with stacks of the object model ----------------------------------------

#include "modules/engine_exec.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object_fixture.h"
#include "objects/object_script.h"

using objtest::SetScript;

namespace
{

class StackUseTest : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        objtest::ObjectFixture::SetUp();
        ASSERT_TRUE(ZVDispatchCreate());
        main = MakeStack("main");
        main->owner = ZVDispatcher;
        library = MakeStack("lib");
        library->owner = ZVDispatcher;
        SetScript(library, "on libCall\nglobal gLog\nput \"lib,\" after gLog\nend libCall\n");
        ZVDefaultStack = reinterpret_cast<ZVStack *>(main);
    }
    void TearDown() override
    {
        ZVStack **in_use = nullptr;
        while (ZVEngineGetStacksInUse(in_use) > 0)
        {
            ZVExecContext stop;
            ZVExecContextInit(stop, nullptr, nullptr, nullptr);
            ZVEngineExecStopUsingStack(stop, in_use[0]);
            ZVExecContextDestroy(stop);
        }
        ZVErrorListClear(ZVExecutionErrorList);
        ZVErrorListClear(ZVParseErrorList);
        ZVErrorObject = nullptr;
        ZVDefaultStack = nullptr;
        ZVExecAbort = false;
        ZVDispatchDelete();
        objtest::ObjectFixture::TearDown();
    }
    // Runs the body as handler "test" of the main stack.
    ZVExecStatus RunInMain(const std::string &body)
    {
        SetScript(main, "on test\n" + body + "\nend test\n");
        return ZVObjectSend(main, objtest::Name("test"), nullptr, true, false, false);
    }
    std::string Log()
    {
        ZVVariable *variable = ZVVariableLookupGlobalWithCString("gLog");
        return variable == nullptr ? "" : objtest::Text(ZVVariableGetValue(variable));
    }
    uint32_t InUse()
    {
        ZVStack **in_use = nullptr;
        return ZVEngineGetStacksInUse(in_use);
    }

    objtest::TestStack *main = nullptr;
    objtest::TestStack *library = nullptr;
};

} // namespace

// A stack in use answers the messages nobody before it handled; stopping its use takes its
// handlers off the path again. Both words of each command reach the same routines.
TEST_F(StackUseTest, StartUsingMakesTheLibraryAnswer)
{
    const char *starts[] = {"start using \"lib\"", "library \"lib\""};
    const char *stops[] = {"stop using \"lib\"", "release using \"lib\""};
    for (size_t i = 0; i < 2; i++)
    {
        SCOPED_TRACE(starts[i]);
        ZVVariable *log = ZVVariableLookupGlobalWithCString("gLog");
        if (log != nullptr)
            ZVVariableClear(log);
        EXPECT_EQ(RunInMain(std::string(starts[i]) + "\nlibCall"), kZVExecStatusNormal);
        EXPECT_EQ(Log(), "lib,");
        EXPECT_EQ(InUse(), 1u);
        // Gone from the path: the call is not handled any more.
        EXPECT_EQ(RunInMain(std::string(stops[i]) + "\nlibCall"), kZVExecStatusError);
        EXPECT_EQ(Log(), "lib,");
        EXPECT_EQ(InUse(), 0u);
    }
}

// Starting a stack twice keeps one entry; a name that no stack has is 568 and changes nothing.
TEST_F(StackUseTest, StacksInUseByName)
{
    EXPECT_EQ(RunInMain("start using \"lib\"\nstart using \"lib\""), kZVExecStatusNormal);
    EXPECT_EQ(InUse(), 1u);
    const char *failing[] = {"start using \"nowhere\"", "stop using \"nowhere\""};
    for (const char *body : failing)
    {
        SCOPED_TRACE(body);
        EXPECT_EQ(RunInMain(std::string("global gLog\ntry\n") + body + "\ncatch e\nput e into gLog\nend try"),
                  kZVExecStatusNormal);
        EXPECT_EQ(Log().substr(0, 4), "568,") << Log();
        EXPECT_EQ(InUse(), 1u);
    }
}


// The operation each form hands over: a named clip or player is paused before it is stepped, the
// last video clip is stepped before it is paused.
TEST_F(MediaCommandsTest, PlayOperations)
{
    struct Expect
    {
        const char *body;
        const char *routine;
        const char *name;
        uint32_t operation;
        uint32_t owner_kind;
        uint32_t name_form;
    };
    const Expect cases[] = {
        {"play pause videoclip \"intro\"", "video", "intro", 6, 0, 28},
        {"play step forward pause videoclip \"intro\"", "video", "intro", 6, 0, 28},
        {"play step forward pause", "last video", "", 3, 0, 0},
        {"play step back videoclip", "last video", "", 2, 0, 0},
        {"play stop videoclip", "last video", "", 10, 0, 0},
        {"play step forward videoclip id \"7\"", "video", "7", 3, 0, 27},
        {"play resume videoclip \"intro\"", "video", "intro", 8, 0, 28},
        {"play pause player \"p\"", "player", "p", 6, 45, 28},
        {"play resume bg player id 4", "player", "4", 8, 44, 27},
        {"play stop cd player \"p\"", "player", "p", 10, 45, 28},
        {"play player \"p\"", "player", "p", 0, 45, 28},
    };
    for (const Expect &c : cases)
    {
        SCOPED_TRACE(c.body);
        s_play = {};
        ZVExecStatus status;
        ASSERT_TRUE(Run(c.body, status)) << ListText(ZVParseErrorList);
        EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        EXPECT_EQ(s_play.routine, c.routine);
        EXPECT_EQ(s_play.name, c.name);
        EXPECT_EQ(s_play.operation, c.operation);
        EXPECT_EQ(s_play.owner_kind, c.owner_kind);
        EXPECT_EQ(s_play.name_form, c.name_form);
    }
}
