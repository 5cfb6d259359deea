// The Engine module's execution routines over a stand-in object model: a sent message that
// nobody handles runs as a statement whose parameter is a quoted literal (never code), private
// handlers refuse, the message lock is back after a send, the library-stack and script-ring
// limits, the wait units and the context properties.

#include "modules/engine_exec.h"
#include "module_fixture.h"
#include "engine/engine.h"
#include "script/debugger.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/object_services.h"
#include "support/script_object_double.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> s_statements;
std::vector<std::string> s_messages;
ZVHandler *s_private_handler = nullptr;
bool s_lock_seen = true;

// The target of the sends: it handles no message, has the private handler "secret" when the
// test gives one, and runs statements by recording them.
class Target : public ZVTestScriptObject
{
public:
    ZVExecStatus sendmessage(ZVNameRef message, ZVParameter *, bool, bool, bool) override
    {
        s_messages.push_back(ModuleTestUtf8(ZVNameGetString(message)));
        s_lock_seen = ZVLockMessages;
        return kZVExecStatusNotHandled;
    }
    ZVHandler *findhandler(uint32_t, ZVNameRef name) override
    {
        if (s_private_handler != nullptr && ZVStringIsEqualToCString(ZVNameGetString(name), "secret", 0))
            return s_private_handler;
        return nullptr;
    }
    ZVExecStatus domessage(ZVStringRef statements) override
    {
        s_statements.push_back(ModuleTestUtf8(statements));
        return kZVExecStatusNormal;
    }
};

class EngineExecTest : public ModuleTest
{
protected:
    Target *target = nullptr;
    ZVObject *Object() { return target; }

    void SetUp() override
    {
        ModuleTest::SetUp();
        target = new Target();
        s_statements.clear();
        s_messages.clear();
    }
    void TearDown() override
    {
        delete target;
        target = nullptr;
        ModuleTest::TearDown();
    }
    void Send(const std::string &text)
    {
        ZVStringRef message = ModuleTestString(text);
        ZVEngineExecSend(ctxt, message, Object());
        ZVValueRelease(message);
    }
};

TEST_F(EngineExecTest, UnhandledMessageRunsWithQuotedParameter)
{
    struct Case
    {
        const char *message, *statement;
    };
    const Case cases[] = {
        {"foo", "foo"},
        {"foo 1,2", "foo \"1\""},
        // Parameter text that would be code stays one literal.
        {"foo evil; quit 3", "foo \"evil; quit 3\""},
        {"foo a\"b", "foo \"a\" & quote & \"b\""},
        {"foo x" "\n" "put 1", "foo \"x\" & lf & \"put 1\""},
    };
    for (const Case &c : cases)
    {
        s_statements.clear();
        Send(c.message);
        EXPECT_EQ(TakeErrors(), "") << c.message;
        ASSERT_EQ(s_statements.size(), 1u) << c.message;
        EXPECT_EQ(s_statements[0], c.statement);
    }
}

TEST_F(EngineExecTest, PrivateHandlerAndMessageLock)
{
    ZVHandler handler(kZVHandlerKindMessage, true);
    s_private_handler = &handler;
    Send("secret 1");
    EXPECT_EQ(TakeErrors(), "529");
    EXPECT_TRUE(s_statements.empty());
    s_private_handler = nullptr;

    ZVLockMessages = true;
    Send("ping");
    EXPECT_FALSE(s_lock_seen);
    EXPECT_TRUE(ZVLockMessages);
    ZVLockMessages = false;
}

TEST_F(EngineExecTest, LimitsOfStacksAndRings)
{
    // Stand-ins for the stacks, taken for stacks only by the commands that keep them.
    std::vector<std::unique_ptr<Target>> objects;
    for (int i = 0; i < 60; i++)
        objects.push_back(std::make_unique<Target>());
    auto stack = [&objects](int i) { return reinterpret_cast<ZVStack *>(objects[size_t(i)].get()); };
    for (int i = 0; i < 50; i++)
        ZVEngineExecStartUsingStack(ctxt, stack(i));
    EXPECT_EQ(TakeErrors(), "");
    // Using a stack again moves it to the end.
    ZVEngineExecStartUsingStack(ctxt, stack(0));
    EXPECT_EQ(TakeErrors(), "");
    ZVStack **in_use;
    ASSERT_EQ(ZVEngineGetStacksInUse(in_use), 50u);
    EXPECT_EQ(in_use[49], stack(0));
    ZVEngineExecStartUsingStack(ctxt, stack(50));
    EXPECT_EQ(TakeErrors(), "571");
    for (int i = 0; i < 50; i++)
        ZVEngineExecStopUsingStack(ctxt, stack(i));
    EXPECT_EQ(ZVEngineGetStacksInUse(in_use), 0u);

    for (int i = 0; i < 10; i++)
        ZVEngineExecInsertScriptOfObjectInto(ctxt, objects[size_t(i)].get(), true);
    ZVEngineExecInsertScriptOfObjectInto(ctxt, objects[3].get(), true);
    EXPECT_EQ(TakeErrors(), "");
    ZVObject *ring[10];
    ASSERT_EQ(ZVEngineGetScriptRing(true, ring), 10u);
    EXPECT_EQ(ring[0], objects[3].get());
    ZVEngineExecInsertScriptOfObjectInto(ctxt, objects[10].get(), true);
    EXPECT_EQ(TakeErrors(), "266");
    ZVEngineExecRemoveAllScriptsFrom(ctxt, true);
    EXPECT_EQ(ZVEngineGetScriptRing(true, ring), 0u);
}

TEST_F(EngineExecTest, UnitsAndProperties)
{
    EXPECT_DOUBLE_EQ(ZVEngineDelayToSeconds(30, kZVTimeWordTicks), 0.5);
    EXPECT_DOUBLE_EQ(ZVEngineDelayToSeconds(3, kZVTimeWordNone), 3);
    EXPECT_DOUBLE_EQ(ZVEngineDelayToSeconds(30, kZVTimeWordMilliseconds), 0.03);
    EXPECT_DOUBLE_EQ(ZVEngineDelayToSeconds(2, kZVTimeWordSeconds), 2);
    ZVStringRef delimiter = ModuleTestString("::"), got = nullptr;
    ZVEngineSetItemDelimiter(ctxt, delimiter);
    ZVEngineGetItemDelimiter(ctxt, got);
    EXPECT_EQ(ModuleTestUtf8(got), "::");
    ZVValueRelease(got);
    ZVValueRelease(delimiter);
    bool value = true;
    ctxt.case_sensitive = 2; // only 1 reads as true
    ZVEngineGetCaseSensitive(ctxt, value);
    EXPECT_FALSE(value);
    ZVEngineSetCenturyCutOff(ctxt, -5);
    int32_t cutoff = 0;
    ZVEngineGetCenturyCutOff(ctxt, cutoff);
    EXPECT_EQ(cutoff, -5);
    // The value of an empty text is empty and runs nothing.
    ZVStringRef empty = ModuleTestString("");
    ZVValueRef result = nullptr;
    ZVEngineEvalValue(ctxt, empty, result);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ModuleTestUtf8(reinterpret_cast<ZVStringRef>(result)), "");
    ZVValueRelease(result);
    ZVValueRelease(empty);
}

TEST_F(EngineExecTest, QuitStoresTheCodeAndStopsScripts)
{
    int saved_flag = ZVEngineQuitFlag, saved_code = ZVEngineExitCode;
    ZVEngineExecQuit(ctxt, 3);
    EXPECT_NE(ZVEngineQuitFlag, 0);
    EXPECT_EQ(ZVEngineExitCode, 3);
    EXPECT_TRUE(ZVExecAbort);
    ZVExecAbort = false;
    ZVDebugTraceAbort = false;
    ZVDebugTraceReturn = false;
    ZVEngineQuitFlag = saved_flag;
    ZVEngineExitCode = saved_code;
}

} // namespace
