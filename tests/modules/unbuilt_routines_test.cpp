// The routines of the modules this build does not have (Multimedia), from scripts: each answers
// execution error 573
// whose hint is its own descriptor, so that a script sees which routine is missing. The syntax
// tests replace these routines with recorders; here the modules' own definitions run.
#include "support/script_runner.h"

#include <string>

namespace
{

struct Case
{
    const char *body;
    const char *descriptor;
};

const Case kCases[] = {
    // Playing, recording and the media dialogs.
    {"play videoclip \"intro\"", "Multimedia.PlayVideoClip"},
    {"prepare videoclip \"intro\" at \"10,20\"", "Multimedia.PrepareVideoClip"},
    {"play pause videoclip \"intro\"", "Multimedia.PlayVideoOperation"},
    {"play step back videoclip", "Multimedia.PlayLastVideoOperation"},
    {"play pause player \"p\"", "Multimedia.PlayPlayerOperation"},
    {"record \"take.wav\"", "Multimedia.Record"},
    {"record pause", "Multimedia.RecordPause"},
    {"record resume", "Multimedia.RecordResume"},
    {"stop recording", "Multimedia.StopRecording"},
    {"answer effect", "Multimedia.AnswerEffect"},
    {"answer record", "Multimedia.AnswerRecord"},
};

class UnbuiltRoutinesTest : public ScriptTest
{
};

} // namespace

TEST_F(UnbuiltRoutinesTest, EachAnswers573NamingItsDescriptor)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        ZVExecStatus status = kZVExecStatusNormal;
        ASSERT_TRUE(Run(c.body, status)) << ListText(ZVParseErrorList);
        EXPECT_EQ(status, kZVExecStatusError);
        // The innermost entry is the routine's own: 573, its line and column, its descriptor.
        std::string list = ListText(ZVExecutionErrorList);
        std::string first = list.substr(0, list.find('\n'));
        EXPECT_EQ(FirstErrorCode(ZVExecutionErrorList), "573") << list;
        EXPECT_EQ(first.substr(first.rfind(',') + 1), c.descriptor) << list;
    }
}
