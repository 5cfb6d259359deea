// The screen lock from scripts ("lock screen", "unlock screen", "the lockscreen") and the rule it
// keeps with the dirty flag: the screen is updated at the next update point only while the count
// is 0 and something is dirty; unlocking with a visual effect plays the queued effects when the
// count reaches 0.
#include "stacks/redraw.h"

#include <gtest/gtest.h>

#include "script/handler_call.h"
#include "script/object_services.h"
#include "script/utilities.h"
#include "stacks/card_change.h"
#include "stacks/stack_fixture.h"
#include "support/wired_scope.h"

namespace
{
using namespace stacktest;

class RedrawTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        UseStackRedraws();
        ZVRedrawResetLockScreen();
        stack = MakeStack("Main", 1);
    }
    void TearDown() override
    {
        ZVRedrawResetLockScreen();
        ZVRedrawUpdateScreen();
        StackFixture::TearDown();
    }
    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e after msg\nend try\n"
                                       "end test\n");
    }
};

TEST_F(RedrawTest, TheLockCountFromScripts)
{
    struct Case
    {
        const char *body;
        const char *expected;
    };
    static const Case kCases[] = {
        {"put the lockscreen", "false"},
        {"lock screen\nput the lockscreen", "true"},
        // Twice locked, once unlocked: still locked.
        {"lock screen\nlock screen\nunlock screen\nput the lockscreen", "true"},
        {"lock screen\nlock screen\nunlock screen\nunlock screen\nput the lockscreen", "false"},
        // Unlocking at 0 stays at 0: one lock afterwards locks again.
        {"unlock screen\nunlock screen\nlock screen\nput the lockscreen", "true"},
        {"set the lockscreen to true\nput the lockscreen", "true"},
        {"set the lockscreen to true\nset the lockscreen to true\nset the lockscreen to false\nput the lockscreen",
         "true"},
        {"set the lockscreen to true\nset the lockscreen to false\nput the lockscreen", "false"},
        {"lock screen for visual effect\nput the lockscreen", "true"},
        {"set the lockscreen to 7", "error 535"},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Run(c.body), c.expected);
        ZVRedrawResetLockScreen();
    }
    // The interpreter's reset after a top-level run resets the count.
    EXPECT_EQ(Run("lock screen\nlock screen\nput the lockscreen"), "true");
    EXPECT_TRUE(ZVRedrawIsScreenLocked());
    ZVInterpreterResetState(true);
    EXPECT_FALSE(ZVRedrawIsScreenLocked());
}

TEST_F(RedrawTest, UpdatesAreDueOnlyWhileUnlockedAndDirty)
{
    EXPECT_FALSE(ZVScreenUpdatePending);
    ZVRedrawSetDirty();
    EXPECT_TRUE(ZVScreenUpdatePending);
    ZVRedrawLockScreen();
    EXPECT_FALSE(ZVScreenUpdatePending);
    ZVRedrawUpdateScreen(); // locked: nothing happens, the dirt stays
    ZVRedrawUnlockScreen();
    EXPECT_TRUE(ZVScreenUpdatePending);
    ZVRedrawUpdateScreen();
    EXPECT_FALSE(ZVScreenUpdatePending);
    // Unlocking at 0 leaves the flag alone.
    ZVScreenUpdatePending = true;
    ZVRedrawUnlockScreen();
    EXPECT_TRUE(ZVScreenUpdatePending);
    ZVScreenUpdatePending = false;
    // The lock save and restore of stack opening carry the count.
    ZVRedrawLockScreen();
    ZVRedrawLockScreen();
    uint32_t saved;
    ZVRedrawSaveLockScreen(saved);
    ZVRedrawResetLockScreen();
    EXPECT_FALSE(ZVRedrawIsScreenLocked());
    ZVRedrawRestoreLockScreen(saved);
    EXPECT_EQ(ZVRedrawGetLockCount(), 2);
    // The card change locks the same count.
    ZVRedrawUnlockScreen();
    EXPECT_EQ(ZVRedrawGetLockCount(), 1);
    EXPECT_TRUE(ZVRedrawIsScreenLocked());
}

uint32_t s_played = 0;
bool s_queued = false;

// A queue of one effect that counts its plays.
class CountedEffects final : public ZVCardChangeEffects
{
public:
    bool Queued() override { return s_queued; }
    void Clear() override { s_queued = false; }
    bool Run(ZVStack *) override
    {
        s_played++;
        s_queued = false;
        return false;
    }
    void Snapshot(ZVStack *) override {}
};

TEST_F(RedrawTest, UnlockingWithAnEffectPlaysTheQueueWhenTheCountReachesZero)
{
    CountedEffects effects;
    ZVWiredScope<ZVCardChangeEffects> wired(ZVTheCardChangeEffects, &effects);
    ZVStack *saved_default = ZVDefaultStack;
    ZVDefaultStack = stack;
    s_played = 0;
    s_queued = true;
    ZVRedrawUnlockScreenWithEffect(); // at 0 already: nothing
    EXPECT_EQ(s_played, 0u);
    ZVRedrawLockScreen();
    ZVRedrawLockScreen();
    ZVRedrawUnlockScreenWithEffect();
    EXPECT_EQ(s_played, 0u);
    ZVRedrawUnlockScreenWithEffect();
    EXPECT_EQ(s_played, 1u);
    EXPECT_FALSE(ZVRedrawIsScreenLocked());
    ZVDefaultStack = saved_default;
}

TEST_F(RedrawTest, TheCompositorPropertiesOfAStack)
{
    struct Case
    {
        const char *body;
        const char *expected;
    };
    static const Case kCases[] = {
        {"put the compositortype of this stack & \",\" & the acceleratedrendering of this stack", ",false"},
        {"put \"[\" & the compositortilesize of this stack & the compositorcachelimit of this stack & \"]\"", "[]"},
        {"set the compositortype of this stack to \"Software\"\nput the compositortype of this stack && "
         "the compositortilesize of this stack && the compositorcachelimit of this stack",
         "Software 32 4194304"},
        {"set the acceleratedrendering of this stack to true\nput the acceleratedrendering of this stack && "
         "the compositortype of this stack && the compositorcachelimit of this stack",
         "true Software 33554432"},
        {"set the compositortype of this stack to \"Software\"\nset the compositortype of this stack to \"none\"\n"
         "put the acceleratedrendering of this stack",
         "false"},
        {"set the compositortype of this stack to \"opengl\"", "error 746"},
        {"set the compositortype of this stack to \"CoreGraphics\"", "error 746"},
        {"set the compositortype of this stack to \"Software\"\nset the compositortilesize of this stack to 64\n"
         "put the compositortilesize of this stack",
         "64"},
        {"set the compositortype of this stack to \"Software\"\nset the compositortilesize of this stack to 48", "error 744"},
        {"set the compositortype of this stack to \"Software\"\nset the compositortilesize of this stack to 512", "error 744"},
        // A script's empty reaches the setter as no value, which the tile size refuses.
        {"set the compositortype of this stack to \"Software\"\nset the compositortilesize of this stack to empty", "error 354"},
        {"set the compositortype of this stack to \"Software\"\nset the compositorcachelimit of this stack to 100000\n"
         "put the compositorcachelimit of this stack",
         "100000"},
        // Without a cache both settings change nothing.
        {"set the compositortilesize of this stack to 64\nset the compositorcachelimit of this stack to 9\n"
         "put \"[\" & the compositortilesize of this stack & the compositorcachelimit of this stack & \"]\"",
         "[]"},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Run(c.body), c.expected);
        ZVStackSetCompositorType(stack, 0);
    }
}
} // namespace
