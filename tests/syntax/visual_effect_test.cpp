// The visual effect statement run from handler texts: the effects it queues (name, sound, kind,
// direction, speed, image and arguments), read back from the queue.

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

// The effects queued, one a line.
std::string Queued()
{
    std::string text;
    for (uint32_t n = 0; n < ZVVisualEffectQueueCount(); n++)
    {
        const ZVVisualEffectRecord &e = *ZVVisualEffectQueueAt(n);
        text += Text(e.name) + "|" + (e.sound != nullptr ? Text(e.sound) : "-") + "|" + std::to_string(e.kind) + "|" +
                std::to_string(e.direction) + "|" + std::to_string(e.speed) + "|" + std::to_string(e.image) + "|";
        for (uint32_t k = 0; k < e.count; k++)
            text += Text(e.pairs[k].key) + "=" + Text(e.pairs[k].value) + ",";
        text += "\n";
    }
    return text;
}

} // namespace

namespace
{

struct Case
{
    const char *body;
    ScriptOutcome outcome;
    const char *expected; // the effects queued, or the code
};

const Case kCases[] = {
    {"visual effect dissolve", ScriptOutcome::kRuns, "dissolve|-|17|0|32|38|\n"},
    {"visual dissolve very fast", ScriptOutcome::kRuns, "dissolve|-|17|0|34|38|\n"},
    {"visual effect dissolve very slowly", ScriptOutcome::kRuns, "dissolve|-|17|0|30|38|\n"},
    {"visual effect dissolve slow to black", ScriptOutcome::kRuns, "dissolve|-|17|0|31|37|\n"},
    {"visual effect iris open fast to white", ScriptOutcome::kRuns, "iris|-|18|4|33|41|\n"},
    {"put \"wipe left slowly\" into t\nvisual effect t", ScriptOutcome::kRuns, "wipe left slowly|-|27|8|31|38|\n"},
    {"put \"wipe left\" into t\nvisual effect t fast", ScriptOutcome::kRuns, "wipe left|-|27|8|33|38|\n"},
    {"visual effect \"my effect\" with a 1 and b id 2", ScriptOutcome::kRuns, "my effect|-|0|0|32|38|b=id 2,a=1,\n"},
    {"visual effect push up with sound \"boing\" and a \"x\"", ScriptOutcome::kRuns, "push|boing|20|10|32|38|a=x,\n"},
    {"visual effect push with sound \"boing\"", ScriptOutcome::kRuns, "push|boing|20|0|32|38|\n"},
    // an effect held in a variable with its own arguments: each run queues them once
    {"put \"dissolve with x 1\" into t\nrepeat 2 times\nvisual effect t\nend repeat", ScriptOutcome::kRuns,
     "dissolve with x 1|-|17|0|32|38|x=1,\ndissolve with x 1|-|17|0|32|38|x=1,\n"},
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
protected:
    void TearDown() override
    {
        ZVVisualEffectQueueClear();
        ScriptTest::TearDown();
    }
};

} // namespace

TEST_F(VisualEffectTest, EveryForm)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        ZVVisualEffectQueueClear();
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
        if (c.outcome == ScriptOutcome::kRuns)
        {
            EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
            EXPECT_EQ(Queued(), c.expected);
        }
        else
        {
            EXPECT_EQ(status, kZVExecStatusError);
            EXPECT_EQ(Queued(), "");
            EXPECT_NE(ErrorCodes(ZVExecutionErrorList).find(std::string(c.expected) + ","), std::string::npos)
                << ListText(ZVExecutionErrorList);
        }
    }
}
