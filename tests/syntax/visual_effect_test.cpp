// The visual effect statement run from handler texts: the effect it queues is recorded here (its
// name, sound, kind, direction, speed, image and arguments) before the 573 the queue answers
// until the drawing layer has one.

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "syntax/module_routines.h"
#include "syntax/visual_effect.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"

#include <string>

namespace
{
std::string s_queued;
} // namespace

void ZVInterfaceExecVisualEffect(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef sound,
                                 const ZVVisualEffectPair *pairs, uint32_t count, uint32_t kind, uint32_t direction,
                                 uint32_t speed, uint32_t image)
{
    s_queued = Text(name) + "|" + (sound != nullptr ? Text(sound) : "-") + "|" + std::to_string(kind) + "|" +
               std::to_string(direction) + "|" + std::to_string(speed) + "|" + std::to_string(image) + "|";
    for (uint32_t i = 0; i < count; i++)
        s_queued += Text(pairs[i].key) + "=" + Text(pairs[i].value) + ",";
    static const ZVExecMethodInfo kMethod = {"Interface.VisualEffect", 8};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

namespace
{

struct Case
{
    const char *body;
    ScriptOutcome outcome;
    const char *expected; // the effect queued, or the code
};

const Case kCases[] = {
    {"visual effect dissolve", ScriptOutcome::kExecError, "dissolve|-|17|0|32|38|"},
    {"visual dissolve very fast", ScriptOutcome::kExecError, "dissolve|-|17|0|34|38|"},
    {"visual effect dissolve very slowly", ScriptOutcome::kExecError, "dissolve|-|17|0|30|38|"},
    {"visual effect dissolve slow to black", ScriptOutcome::kExecError, "dissolve|-|17|0|31|37|"},
    {"visual effect iris open fast to white", ScriptOutcome::kExecError, "iris|-|18|4|33|41|"},
    {"put \"wipe left slowly\" into t\nvisual effect t", ScriptOutcome::kExecError,
     "wipe left slowly|-|27|8|31|38|"},
    {"put \"wipe left\" into t\nvisual effect t fast", ScriptOutcome::kExecError, "wipe left|-|27|8|33|38|"},
    {"visual effect \"my effect\" with a 1 and b id 2", ScriptOutcome::kExecError,
     "my effect|-|0|0|32|38|b=id 2,a=1,"},
    {"visual effect push up with sound \"boing\" and a \"x\"", ScriptOutcome::kExecError,
     "push|boing|20|10|32|38|a=x,"},
    {"visual effect push with sound \"boing\"", ScriptOutcome::kExecError, "push|boing|20|0|32|38|"},
    // an effect held in a variable with its own arguments: each run queues them once
    {"put \"dissolve with x 1\" into t\nrepeat 3 times\ntry\nvisual effect t\nend try\nend repeat\n"
     "visual effect t",
     ScriptOutcome::kExecError, "dissolve with x 1|-|17|0|32|38|x=1,"},
    {"visual", ScriptOutcome::kParseError, "448"},
    {"visual effect", ScriptOutcome::kParseError, "448"},
    {"visual effect dissolve banana", ScriptOutcome::kParseError, "448"},
    {"visual effect dissolve left right", ScriptOutcome::kParseError, "444"},
    {"visual effect dissolve with sound", ScriptOutcome::kParseError, "448"},
    {"visual effect dissolve with a", ScriptOutcome::kParseError, "471"},
    {"visual effect dissolve with \"a\" 1", ScriptOutcome::kParseError, "471"},
    {"visual effect dissolve with a 1 and", ScriptOutcome::kParseError, "471"},
    {"visual effect dissolve with sound (1 + \"x\")", ScriptOutcome::kExecError, "623"},
    {"visual effect dissolve with a (1 + \"x\")", ScriptOutcome::kExecError, "623"},
};

class VisualEffectTest : public ScriptTest
{
};

} // namespace

TEST_F(VisualEffectTest, EveryForm)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        s_queued.clear();
        ZVExecStatus status = kZVExecStatusNormal;
        bool parsed = Run(c.body, status);
        if (c.outcome == ScriptOutcome::kParseError)
        {
            EXPECT_FALSE(parsed);
            EXPECT_NE(ErrorCodes(ZVParseErrorList).find(std::string(c.expected) + ","), std::string::npos)
                << ListText(ZVParseErrorList);
            continue;
        }
        ASSERT_TRUE(parsed) << ListText(ZVParseErrorList);
        EXPECT_EQ(status, kZVExecStatusError);
        if (std::string(c.expected).find('|') != std::string::npos)
        {
            EXPECT_EQ(s_queued, c.expected);
            EXPECT_NE(ListText(ZVExecutionErrorList).find("573,"), std::string::npos);
            EXPECT_NE(ListText(ZVExecutionErrorList).find("Interface.VisualEffect"), std::string::npos);
        }
        else
        {
            EXPECT_EQ(s_queued, "");
            EXPECT_NE(ErrorCodes(ZVExecutionErrorList).find(std::string(c.expected) + ","), std::string::npos)
                << ListText(ZVExecutionErrorList);
        }
    }
}
