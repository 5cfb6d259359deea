// The message path: a message through the front scripts, the before handlers of a behavior, the
// object's own handler, the behavior and its own behavior, the after handlers, the owners, the
// stacks in use (last started first) and the back scripts, checked by the lines the handlers put
// into a global; the guards; the statuses of passing; the state a send saves; uncaught errors
// reported without a user interface or through "errorDialog"; the message watch.
#include "object_fixture.h"

#include <cstring>

#include "engine/engine.h"
#include "system/mode_hooks.h"
#include "engine/project.h"
#include "system/services.h"
#include "modules/engine_exec.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "script/debugger.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/support.h"

using namespace objtest;

namespace
{

// An object whose answer is C++: it records the target and may take itself out of the back
// scripts or choose another default stack while it handles a message.
class ProbeObject : public TestObject
{
public:
    ZVExecStatus answer = kZVExecStatusNotHandled;
    ZVObject *seen_target = nullptr;
    ZVStack *choose_default = nullptr;
    bool leave_back_scripts = false;
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from) override
    {
        Log().push_back(tag);
        seen_target = ZVTarget;
        if (choose_default != nullptr)
            ZVDefaultStack = choose_default;
        if (leave_back_scripts)
            ZVScriptRingRemove(false, this);
        return answer;
    }
};

class MessagePathTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        ASSERT_TRUE(ZVDispatchCreate());
        // The test's stacks are not stack objects: names come from the name fields.
        NamesFromFields() = true;
        stack = MakeStack("main");
        stack->owner = ZVDispatcher;
        card = MakeObject(stack, "card", kZVObjectTypeCard);
        button = MakeObject(stack, "button");
        button->owner = card;
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        NamesFromFields() = false;
        ZVExecContextDestroy(ctxt);
        ZVScriptRingRemoveAll(true);
        ZVScriptRingRemoveAll(false);
        ZVScriptRingsPurge();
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
        ZVLockMessages = false;
        ZVExecAbort = false;
        ZVMessageMessages = false;
        ZVNoUserInterface = false;
        ZVDispatchDelete();
        ObjectFixture::TearDown();
    }
    // A handler that puts its tag into gLog and then passes, or not.
    static std::string Logging(const char *kind, const char *message, const char *tag, bool pass)
    {
        std::string text = std::string(kind) + " " + message + "\nglobal gLog\nput \"" + tag + ",\" after gLog\n";
        if (pass)
            text += std::string("pass ") + message + "\n";
        return text + "end " + message + "\n";
    }
    std::string Global(const char *name)
    {
        ZVVariable *variable = ZVVariableLookupGlobalWithCString(name);
        return variable == nullptr ? "" : Text(ZVVariableGetValue(variable));
    }
    void ClearLog()
    {
        ZVVariable *variable = ZVVariableLookupGlobalWithCString("gLog");
        if (variable != nullptr)
            ZVVariableClear(variable);
        Log().clear();
    }
    void Behave(TestObject *referrer, TestObject *behavior)
    {
        referrer->parentscript = ZVParentScriptBind(referrer, behavior->id, Name("main"));
        ASSERT_NE(referrer->parentscript, nullptr);
    }
    ZVExecStatus Send(ZVObject *target, const char *message, bool by_script = false)
    {
        return ZVObjectSend(target, Name(message), nullptr, true, by_script, false);
    }
    TestStack *Library(const char *name, const std::string &script)
    {
        TestStack *library = MakeStack(name);
        library->owner = ZVDispatcher;
        SetScript(library, script);
        ZVEngineExecStartUsingStack(ctxt, reinterpret_cast<ZVStack *>(library));
        return library;
    }
    ProbeObject *Probe(const char *tag, ZVExecStatus answer)
    {
        ProbeObject *probe = new ProbeObject();
        probe->tag = tag;
        probe->answer = answer;
        probe->owner = stack;
        made.insert(made.begin(), probe);
        return probe;
    }
    std::string Errors()
    {
        ZVStringRef text = nullptr;
        if (!ZVErrorListCopyText(ZVExecutionErrorList, text))
            return "<none>";
        std::string result = Text(text);
        ZVValueRelease(text);
        return result;
    }

    TestStack *stack = nullptr;
    TestObject *card = nullptr;
    TestObject *button = nullptr;
    ZVExecContext ctxt;
};

// The whole road, each step putting its tag: front script, behavior's before handler, own
// handler, behavior, the behavior's behavior, behavior's after handler, card, stack, the stacks
// in use last started first, then the back script, which handles it.
TEST_F(MessagePathTest, MessageTravelsTheWholePathInOrder)
{
    TestObject *front = MakeObject(stack, "front");
    SetScript(front, Logging("on", "mouseUp", "front", true));
    ASSERT_TRUE(ZVScriptRingInsert(true, front, 10));

    TestObject *behavior = MakeObject(stack, "behavior");
    SetScript(behavior, Logging("before", "mouseUp", "before", false) + Logging("on", "mouseUp", "behavior", true) +
                            Logging("after", "mouseUp", "after", false));
    TestObject *grand = MakeObject(stack, "grand");
    SetScript(grand, Logging("on", "mouseUp", "grand", true) + Logging("after", "mouseUp", "grand-after", false));
    Behave(button, behavior);
    Behave(behavior, grand);

    SetScript(button, Logging("on", "mouseUp", "own", true));
    SetScript(card, Logging("on", "mouseUp", "card", true));
    SetScript(stack, Logging("on", "mouseUp", "stack", true));
    Library("first library", Logging("on", "mouseUp", "lib1", true));
    Library("second library", Logging("on", "mouseUp", "lib2", true));

    TestObject *back = MakeObject(stack, "back");
    SetScript(back, Logging("on", "mouseUp", "back", false));
    ASSERT_TRUE(ZVScriptRingInsert(false, back, 10));

    ClearLog();
    EXPECT_EQ(Send(button, "mouseUp"), kZVExecStatusNormal);
    // The first after handler that answers ends the after handlers.
    EXPECT_EQ(Global("gLog"), "front,before,own,behavior,grand,after,card,stack,lib2,lib1,back,");

    // Without the back script, the last pass reaches the sender as passed.
    ZVScriptRingRemove(false, back);
    ClearLog();
    EXPECT_EQ(Send(button, "mouseUp"), kZVExecStatusPass);
    EXPECT_EQ(Global("gLog"), "front,before,own,behavior,grand,after,card,stack,lib2,lib1,");
}

TEST_F(MessagePathTest, BehaviorHandlersAroundTheOwnHandler)
{
    TestObject *behavior = MakeObject(stack, "behavior");
    SetScript(behavior, Logging("before", "mouseUp", "before", false) + Logging("on", "mouseUp", "behavior", false) +
                            Logging("after", "mouseUp", "after", false) +
                            Logging("before", "doIt", "before-f", false) + Logging("function", "doIt", "function", false));
    Behave(button, behavior);

    // No own handler: before, behavior, after.
    ClearLog();
    EXPECT_EQ(Send(button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gLog"), "before,behavior,after,");

    // An own handler that does not pass keeps the behavior's handler out, not its after handler.
    SetScript(button, Logging("on", "mouseUp", "own", false));
    ClearLog();
    EXPECT_EQ(Send(button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gLog"), "before,own,after,");

    // A function request runs no before or after handlers.
    ClearLog();
    EXPECT_EQ(ZVObjectBaseHandle(button, kZVHandlerKindFunction, Name("doIt"), nullptr, nullptr), kZVExecStatusNormal);
    EXPECT_EQ(Global("gLog"), "function,");

    // A before handler that exits to the top ends the request before the own handler.
    SetScript(behavior, "before mouseUp\nexit to top\nend mouseUp\n" + Logging("after", "mouseUp", "after", false));
    ClearLog();
    Send(button, "mouseUp");
    EXPECT_EQ(Global("gLog"), "");
    ZVExecAbort = false;

    // A before handler that fails ends it with status 0.
    SetScript(behavior, "before mouseUp\nnoSuchCommandAnywhere\nend mouseUp\n");
    ClearLog();
    EXPECT_EQ(ZVObjectBaseHandle(button, kZVHandlerKindMessage, Name("mouseUp"), nullptr, nullptr), kZVExecStatusError);
    EXPECT_EQ(Global("gLog"), "");
    EXPECT_EQ(ZVErrorObject, button);
}

TEST_F(MessagePathTest, BehaviorOfABehaviorUsesTheObjectsScriptLocals)
{
    TestObject *behavior = MakeObject(stack, "behavior");
    SetScript(behavior, "on other\nend other\n");
    TestObject *grand = MakeObject(stack, "grand");
    SetScript(grand, "local sCount\non mouseUp\nglobal gLog\nput sCount + 1 into sCount\nput sCount & \",\" after gLog\nend mouseUp\n");
    Behave(behavior, grand);
    TestObject *other = MakeObject(stack, "other");
    other->owner = card;
    Behave(button, behavior);
    Behave(other, behavior);
    ClearLog();
    Send(button, "mouseUp");
    Send(button, "mouseUp");
    Send(other, "mouseUp");
    EXPECT_EQ(Global("gLog"), "1,2,1,") << Errors();
}

// Passing and not handling, as the sender sees them.
TEST_F(MessagePathTest, PassedStaysPassed)
{
    // Mend: a pass stays a pass when the behavior has no handler of the name.
    TestObject *behavior = MakeObject(stack, "behavior");
    SetScript(behavior, "on other\nend other\n");
    Behave(button, behavior);
    SetScript(button, Logging("on", "mouseUp", "own", true));
    EXPECT_EQ(ZVObjectRunHandlers(button, kZVHandlerKindMessage, Name("mouseUp"), nullptr), kZVExecStatusPass);
    EXPECT_EQ(Send(button, "mouseUp"), kZVExecStatusPass);

    // Front scripts that pass and an object that does not handle it: passed.
    TestObject *front = MakeObject(stack, "front");
    SetScript(front, Logging("on", "nobodyElse", "front", true));
    ASSERT_TRUE(ZVScriptRingInsert(true, front, 10));
    EXPECT_EQ(Send(button, "nobodyElse"), kZVExecStatusPass);
    EXPECT_EQ(Send(button, "notEvenFront"), kZVExecStatusNotHandled);

    // The owner not handling what the object passed: passed.
    SetScript(button, Logging("on", "up", "own", true));
    EXPECT_EQ(ZVObjectBaseHandle(button, kZVHandlerKindMessage, Name("up"), nullptr, button), kZVExecStatusPass);
}

TEST_F(MessagePathTest, PrivateHandlersAndNoPassingObject)
{
    SetScript(button, "private command secret\nglobal gLog\nput \"secret,\" after gLog\nend secret\n");
    SetScript(card, Logging("on", "secret", "card", false));
    ClearLog();
    // The private handler is not found; the owner gets it.
    EXPECT_EQ(Send(button, "secret"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gLog"), "card,");
    // With no passing object the request never reaches the owner.
    ClearLog();
    EXPECT_EQ(ZVObjectBaseHandle(button, kZVHandlerKindMessage, Name("secret"), nullptr, nullptr),
              kZVExecStatusNotHandled);
    EXPECT_EQ(Global("gLog"), "");
}

TEST_F(MessagePathTest, GuardsStopTheMessage)
{
    SetScript(button, Logging("on", "mouseUp", "own", false));
    TestObject *front = MakeObject(stack, "front");
    SetScript(front, Logging("on", "mouseUp", "front", true));
    ASSERT_TRUE(ZVScriptRingInsert(true, front, 10));

    struct Case
    {
        const char *name;
        void (*arrange)(TestObject *object);
        void (*undo)(TestObject *object);
    };
    static TestObject *s_owner;
    s_owner = card;
    const Case cases[] = {
        {"locked", [](TestObject *) { ZVLockMessages = true; }, [](TestObject *) { ZVLockMessages = false; }},
        {"abort", [](TestObject *) { ZVExecAbort = true; }, [](TestObject *) { ZVExecAbort = false; }},
        {"internal", [](TestObject *o) { o->state |= kZVObjectStateInternal; },
         [](TestObject *o) { o->state &= ~kZVObjectStateInternal; }},
        {"no owner", [](TestObject *o) { o->owner = nullptr; }, [](TestObject *o) { o->owner = s_owner; }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        c.arrange(button);
        ClearLog();
        EXPECT_EQ(Send(button, "mouseUp"), kZVExecStatusNotHandled);
        EXPECT_EQ(Global("gLog"), "");
        c.undo(button);
    }

    // A disabled button in the browse tool: nothing from the engine, but a script's send gets
    // there.
    struct BrowseStackHost final : TestStackHost
    {
        uint32_t GetCurrentTool(ZVStack *) override { return kZVToolBrowse; }
    } browse;
    ZVWiredScope<ZVStackHost> browsing(ZVTheStackHost, &browse);
    button->flags |= kZVObjectFlagDisabled;
    ClearLog();
    EXPECT_EQ(Send(button, "mouseUp"), kZVExecStatusNotHandled);
    EXPECT_EQ(Global("gLog"), "");
    EXPECT_EQ(Send(button, "mouseUp", true), kZVExecStatusNormal);
    EXPECT_EQ(Global("gLog"), "front,own,");
    EXPECT_EQ(ZVObjectSend(button, Name("mouseUp"), nullptr, true, false, true), kZVExecStatusNormal);
}

TEST_F(MessagePathTest, SendSavesAndRestoresTheState)
{
    TestStack *other = MakeStack("other");
    other->owner = ZVDispatcher;
    ProbeObject *probe = Probe("probe", kZVExecStatusNormal);
    probe->choose_default = reinterpret_cast<ZVStack *>(other);
    TestObject *previous_target = MakeObject(stack, "previous");
    ZVTarget = previous_target;
    ZVDefaultStack = nullptr;
    ZVDynamicPathFlag = true;

    // An engine notification: the default stack and the target are those of before.
    EXPECT_EQ(Send(probe, "anything"), kZVExecStatusNormal);
    EXPECT_EQ(probe->seen_target, probe);
    EXPECT_EQ(ZVTarget, previous_target);
    EXPECT_EQ(ZVDefaultStack, nullptr);
    EXPECT_TRUE(ZVDynamicPathFlag);

    // A script's send with change default keeps the handler's choice.
    EXPECT_EQ(Send(probe, "anything", true), kZVExecStatusNormal);
    EXPECT_EQ(ZVDefaultStack, reinterpret_cast<ZVStack *>(other));
    EXPECT_EQ(ZVTarget, previous_target);

    // Without change default the target stays.
    ZVDefaultStack = nullptr;
    EXPECT_EQ(ZVObjectSend(probe, Name("x"), nullptr, false, false, false), kZVExecStatusNormal);
    EXPECT_EQ(probe->seen_target, previous_target);
    ZVTarget = nullptr;
    ZVDynamicPathFlag = false;

    // A handler that deletes the stack that was the default does not get it back.
    TestStack *doomed = MakeStack("doomed");
    Forget(doomed);
    static TestStack *s_doomed;
    s_doomed = doomed;
    class DeletingProbe : public ProbeObject
    {
    public:
        ZVExecStatus handle(uint32_t, ZVNameRef, ZVParameter *, ZVScriptObject *) override
        {
            ZVDefaultStack = nullptr;
            ZVObjectDelete(s_doomed);
            return kZVExecStatusNormal;
        }
    };
    DeletingProbe *deleting = new DeletingProbe();
    deleting->owner = stack;
    made.insert(made.begin(), deleting);
    ZVDefaultStack = reinterpret_cast<ZVStack *>(doomed);
    ZVTarget = doomed;
    EXPECT_EQ(Send(deleting, "anything"), kZVExecStatusNormal);
    EXPECT_EQ(ZVDefaultStack, nullptr);
    EXPECT_EQ(ZVTarget, nullptr);

    // Engine notifications clear the result; a script's send leaves it.
    ZVResultSetCString("kept");
    Send(probe, "anything", true);
    EXPECT_EQ(Global("ZVresult"), "kept");
    Send(probe, "anything");
    EXPECT_EQ(Global("ZVresult"), "");
}

TEST_F(MessagePathTest, ParametersOfTheFixedVariants)
{
    SetScript(button, "on values a, b, c, d\nglobal gLog\nput a & b & c & d & \",\" after gLog\nend values\n");
    ClearLog();
    ZVStringRef one = Str("1"), two = Str("2");
    EXPECT_EQ(ZVObjectMessageWithTwoValues(button, Name("values"), reinterpret_cast<ZVValueRef>(one),
                                           reinterpret_cast<ZVValueRef>(two)),
              kZVExecStatusNormal);
    EXPECT_EQ(ZVObjectMessageWithFourValues(button, Name("values"), reinterpret_cast<ZVValueRef>(one),
                                            reinterpret_cast<ZVValueRef>(two), reinterpret_cast<ZVValueRef>(one),
                                            nullptr),
              kZVExecStatusNormal);
    EXPECT_EQ(ZVObjectMessageWithThreeNumbers(button, Name("values"), 7, 8.5, -1), kZVExecStatusNormal);
    ZVValueRelease(one);
    ZVValueRelease(two);
    EXPECT_EQ(Global("gLog"), "12,121,78.5-1,");
}

TEST_F(MessagePathTest, UncaughtErrorWithoutUserInterfacePrintsEachPosition)
{
    SetScript(button, "on fail\nput 1 into x\nnoSuchCommandAnywhere\nend fail\non later\n\n\nnoSuchCommandEither\nend later\n");
    ZVNoUserInterface = true;
    char *saved_name = ZVEngineProgramName;
    char name[] = "zvtest";
    ZVEngineProgramName = name;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Send(button, "fail"), kZVExecStatusError);
    // Mend: the lists are emptied, so the next error prints its own position.
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList));
    EXPECT_EQ(Send(button, "later"), kZVExecStatusError);
    std::string printed = testing::internal::GetCapturedStderr();
    ZVEngineProgramName = saved_name;
    EXPECT_EQ(printed, "zvtest: Script execution error at line 3, column 1\n"
                       "zvtest: Script execution error at line 8, column 1\n");

    // Inside a try the error stays for the catch and nothing is printed.
    ZVExecTryDepth++;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Send(button, "fail"), kZVExecStatusError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ZVExecTryDepth--;
    EXPECT_FALSE(ZVErrorListIsEmpty(ZVExecutionErrorList));
    // The handler's failure names the object (353) on top of its own errors.
    EXPECT_NE(Errors().find("\n353,0,0"), std::string::npos) << Errors();
}

struct Queued
{
    ZVObject *target;
    std::string message;
};
std::vector<Queued> &QueuedMessages()
{
    static std::vector<Queued> queued;
    return queued;
}

TEST_F(MessagePathTest, UncaughtErrorWithUserInterfaceGoesToErrorDialog)
{
    class RecordingQueue final : public ZVErrorDialogQueue
    {
    public:
        void Queue(ZVObject *target, ZVNameRef message, ZVValueRef, ZVValueRef) override
        {
            QueuedMessages().push_back({target, Text(message)});
        }
    };
    RecordingQueue queue;
    ZVWiredScope<ZVErrorDialogQueue> wired(ZVTheErrorDialogQueue, &queue);
    QueuedMessages().clear();
    SetScript(button, "on fail\nnoSuchCommandAnywhere\nend fail\n");
    EXPECT_EQ(Send(button, "fail"), kZVExecStatusError);
    ASSERT_EQ(QueuedMessages().size(), 1u);
    EXPECT_EQ(QueuedMessages()[0].message, "errorDialog");
    EXPECT_EQ(QueuedMessages()[0].target, button);
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList));

    // A script's send reports nothing: the error is the script's to handle.
    EXPECT_EQ(Send(button, "fail", true), kZVExecStatusError);
    EXPECT_EQ(QueuedMessages().size(), 1u);
    EXPECT_FALSE(ZVErrorListIsEmpty(ZVExecutionErrorList));
}

TEST_F(MessagePathTest, ScriptThatDoesNotParseReportsOnce)
{
    SetScript(card, "on scriptParsingError pErrors\nglobal gLog\nput \"parse,\" after gLog\nend scriptParsingError\n");
    SetScript(button, "on mouseUp\nput 1 into\nend mouseUp\n");
    ClearLog();
    EXPECT_EQ(ZVObjectBaseHandle(button, kZVHandlerKindMessage, Name("mouseUp"), nullptr, nullptr),
              kZVExecStatusNotHandled);
    EXPECT_EQ(Global("gLog"), "parse,");
    EXPECT_NE(button->handledbits & kZVHandledParseFailed, 0);
    EXPECT_EQ(ZVObjectBaseHandle(button, kZVHandlerKindMessage, Name("mouseUp"), nullptr, nullptr),
              kZVExecStatusNotHandled);
    EXPECT_EQ(Global("gLog"), "parse,");
}

TEST_F(MessagePathTest, MessageIfHandledLooksAlongTheBehaviors)
{
    TestObject *behavior = MakeObject(stack, "behavior");
    SetScript(behavior, Logging("on", "openControl", "behavior", false));
    ClearLog();
    // Nothing handles it: no send, answer 1.
    EXPECT_EQ(ZVObjectMessageIfHandled(button, kZVHandledOpenControl, Name("openControl")), kZVExecStatusNormal);
    EXPECT_EQ(Global("gLog"), "");
    Behave(button, behavior);
    EXPECT_EQ(ZVObjectMessageIfHandled(button, kZVHandledCloseControl, Name("closeControl")), kZVExecStatusNormal);
    EXPECT_EQ(ZVObjectMessageIfHandled(button, kZVHandledOpenControl, Name("openControl")), kZVExecStatusNormal);
    EXPECT_EQ(Global("gLog"), "behavior,");
}

TEST_F(MessagePathTest, RecursionGuardStopsBeforeTheHandler)
{
    SetScript(button, Logging("on", "deep", "deep", false));
    uintptr_t saved = ZVEngineStackBase;
    ZVEngineStackBase = uintptr_t(__builtin_frame_address(0)) + ZVEngineRecursionLimit + 65536;
    ClearLog();
    EXPECT_EQ(ZVObjectBaseHandle(button, kZVHandlerKindMessage, Name("deep"), nullptr, nullptr), kZVExecStatusError);
    // The dispatcher's own guard names its first stack.
    ZVErrorObject = nullptr;
    EXPECT_EQ(ZVDispatchHandleMessage(ZVDispatcher, kZVHandlerKindMessage, Name("deep"), nullptr), kZVExecStatusError);
    EXPECT_EQ(ZVErrorObject, reinterpret_cast<ZVObject *>(ZVDispatcher->stacks));
    ZVEngineStackBase = saved;
    EXPECT_EQ(Global("gLog"), "");
    EXPECT_EQ(Errors().substr(0, 5), "2,0,0");
    ZVErrorObject = nullptr;

    // With the guard off (the debugger's messages) the handler runs.
    ZVErrorListClear(ZVExecutionErrorList);
    ZVEngineStackBase = uintptr_t(__builtin_frame_address(0)) + ZVEngineRecursionLimit + 65536;
    ZVDebugRecursionGuard = false;
    EXPECT_EQ(ZVObjectBaseHandle(button, kZVHandlerKindMessage, Name("deep"), nullptr, nullptr), kZVExecStatusNormal);
    ZVDebugRecursionGuard = true;
    ZVEngineStackBase = saved;
    EXPECT_EQ(Global("gLog"), "deep,");
}

// ---- The end of the path --------------------------------------------------------------------

TEST_F(MessagePathTest, LibrariesLastStartedFirst)
{
    TestStack *first = Library("first", Logging("on", "both", "first", true));
    Library("second", Logging("on", "both", "second", true));
    ClearLog();
    EXPECT_EQ(Send(button, "both"), kZVExecStatusPass);
    EXPECT_EQ(Global("gLog"), "second,first,");

    // A back script that handles what the libraries passed answers 1.
    TestObject *back = MakeObject(stack, "back");
    SetScript(back, Logging("on", "both", "back", false));
    ASSERT_TRUE(ZVScriptRingInsert(false, back, 10));
    ClearLog();
    EXPECT_EQ(Send(button, "both"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gLog"), "second,first,back,");

    // A library answers only for itself: what it passes never reaches its owner.
    TestObject *owner = MakeObject(nullptr, "owner");
    SetScript(owner, Logging("on", "both", "owner", false));
    first->owner = owner;
    ClearLog();
    Send(button, "both");
    EXPECT_EQ(Global("gLog"), "second,first,back,");
    first->owner = ZVDispatcher;
}

TEST_F(MessagePathTest, RemovedBackScriptIsSkippedDuringTheWalk)
{
    ProbeObject *leaving = Probe("leaving", kZVExecStatusNotHandled);
    leaving->leave_back_scripts = true;
    ProbeObject *staying = Probe("staying", kZVExecStatusNotHandled);
    ASSERT_TRUE(ZVScriptRingInsert(false, staying, 10));
    ASSERT_TRUE(ZVScriptRingInsert(false, leaving, 10));
    Log().clear();
    EXPECT_EQ(Send(button, "walk"), kZVExecStatusNotHandled);
    EXPECT_EQ(Log(), (std::vector<std::string>{"leaving", "staying"}));
    Log().clear();
    Send(button, "walk");
    EXPECT_EQ(Log(), (std::vector<std::string>{"staying"}));
}

TEST_F(MessagePathTest, MessageWatchNoticesCarryKindAndName)
{
    SetScript(button, "on messageNotHandled pKind, pName\nglobal gLog\nput pKind & \":\" & pName & \",\" after gLog\n"
                      "end messageNotHandled\n"
                      "on messageHandled pKind, pName\nglobal gLog\nput \"handled \" & pKind & \":\" & pName & \",\" "
                      "after gLog\nend messageHandled\n"
                      "function twice\nreturn 2\nend twice\n");
    ZVMessageMessages = true;
    ClearLog();
    EXPECT_EQ(Send(button, "nobodyHandlesThis"), kZVExecStatusNotHandled);
    EXPECT_EQ(Global("gLog"), "message:nobodyHandlesThis,");
    EXPECT_TRUE(ZVMessageMessages);

    // A handler that runs gives the handled notice with its own kind.
    ClearLog();
    ZVObjectBaseHandle(button, kZVHandlerKindFunction, Name("twice"), nullptr, nullptr);
    EXPECT_EQ(Global("gLog"), "handled function:twice,");

    // A library that passed and nothing after it: no notice, passed.
    Library("lib", "on passing\npass passing\nend passing\n");
    ClearLog();
    EXPECT_EQ(Send(button, "passing"), kZVExecStatusPass);
    EXPECT_EQ(Global("gLog"), "");

    // A back script answering 10 after the library passed: the notice, and still passed.
    ProbeObject *back = Probe("back", kZVExecStatusNotHandled);
    ASSERT_TRUE(ZVScriptRingInsert(false, back, 10));
    ClearLog();
    EXPECT_EQ(Send(button, "passing"), kZVExecStatusPass);
    EXPECT_EQ(Global("gLog"), "message:passing,");
    ZVMessageMessages = false;
}

TEST_F(MessagePathTest, ScriptRingsKeepOneEntryPerObjectAndTheirLimit)
{
    TestObject *objects[4];
    for (int i = 0; i < 4; i++)
        objects[i] = MakeObject(stack, "ring");
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(ZVScriptRingInsert(true, objects[i], 3));
    EXPECT_FALSE(ZVScriptRingInsert(true, objects[3], 3));
    // Inserting again moves the object to the head without counting twice.
    EXPECT_TRUE(ZVScriptRingInsert(true, objects[0], 3));
    ZVObject *listed[8];
    ASSERT_EQ(ZVScriptRingList(true, listed, 8), 3u);
    EXPECT_EQ(listed[0], objects[0]);
    EXPECT_EQ(listed[1], objects[2]);
    EXPECT_EQ(listed[2], objects[1]);
    ZVScriptRingRemove(true, objects[2]);
    EXPECT_EQ(ZVScriptRingList(true, listed, 8), 2u);
    ZVScriptRingsPurge();
    EXPECT_EQ(ZVScriptRingList(true, listed, 8), 2u);
    // A deleted object leaves the rings.
    Forget(objects[1]);
    ZVObjectDelete(objects[1]);
    EXPECT_EQ(ZVScriptRingList(true, listed, 8), 1u);
    ZVScriptRingRemoveAll(true);
    EXPECT_EQ(ZVScriptRingList(true, listed, 8), 0u);
}

TEST_F(MessagePathTest, HelpRestoresThePreviousTool)
{
    ZVPaintTool saved_tool = ZVTool, saved_previous = ZVPreviousTool;
    ZVTool = kZVToolPointer;
    ZVPreviousTool = kZVToolBrowse;
    button->owner = nullptr; // the guards stop it: the tool is restored all the same
    EXPECT_EQ(ZVObjectHelp(button), kZVExecStatusNotHandled);
    EXPECT_EQ(ZVTool, kZVToolBrowse);
    button->owner = card;
    ZVTool = saved_tool;
    ZVPreviousTool = saved_previous;
}

} // namespace

namespace
{

// "the target" names the object the message was sent to, also in an owner's handler.
TEST_F(MessagePathTest, TheTargetIsTheObjectTheMessageWasSentTo)
{
    SetScript(button, "on mouseUp\nglobal gLog\nput the target & \",\" after gLog\npass mouseUp\nend mouseUp\n");
    SetScript(card, "on mouseUp\nglobal gLog\nput target() & \",\" after gLog\nend mouseUp\n");
    ZVObjectSetNameFromCString(button, "button");
    ClearLog();
    EXPECT_EQ(Send(button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gLog"), "button,button,");
    EXPECT_EQ(ZVTarget, nullptr);
}

} // namespace

namespace
{

// The owner of the objects below: a "reparse" that reaches it gives the target object a new
// script and parses it at once, forced, and remembers the answer.
class ReparsingOwner : public TestObject
{
public:
    ZVObject *target = nullptr;
    std::string script;
    std::string answers;
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from) override
    {
        if (kind != kZVHandlerKindMessage || !ZVNameIsEqualToCaseless(message, Name("reparse")))
            return TestObject::handle(kind, message, parameters, pass_from);
        ZVStringRef text = Str(script.c_str());
        ZVObjectSetScriptText(target, text);
        ZVValueRelease(text);
        answers += ZVObjectParseScript(target, false, true) ? "parsed," : "failed,";
        return kZVExecStatusNormal;
    }
};

// The old script: it asks for the re-parse midway, then goes on through a loop to its end.
const char kOldScript[] = "on mouseUp\nglobal gLog\nput \"old,\" after gLog\nreparse\n"
                          "repeat with i = 1 to 3\nput i after gLog\nend repeat\nput \",end\" after gLog\nend mouseUp\n"
                          "on nested\nglobal gLog\nput \"outer,\" after gLog\nmouseUp\nput \",outer end\" after gLog\n"
                          "end nested\n";
const char kNewScript[] = "on mouseUp\nglobal gLog\nput \"new\" after gLog\nend mouseUp\n";

struct ReparseCase
{
    const char *what;
    const char *sent;  // the message and who gets it: "own", "child" (whose behavior is the object)
                       // or "other" (another object, whose handler asks for the re-parse)
    const char *first; // what the first send puts
    bool waited;       // the re-parse waited: the old handlers stay until a forced parse when
                       // none of them runs
};

const ReparseCase kReparseCases[] = {
    {"the object's own handler", "mouseUp own", "old,123,end", true},
    {"a handler under another of its own", "nested own", "outer,old,123,end,outer end", true},
    {"its handler running as a child's behavior", "mouseUp child", "old,123,end", true},
    // Negative control: while none of its handlers runs, the object is parsed at once.
    {"another object's handler", "mouseUp other", "old,", false},
};

// A forced re-parse of an object while one of its handlers runs leaves the running handler's
// list in place, so the handler goes on with its old code to its end; the parse answers true.
TEST_F(MessagePathTest, AForcedReparseWaitsWhileTheObjectsHandlersRun)
{
    for (const ReparseCase &c : kReparseCases)
    {
        SCOPED_TRACE(c.what);
        ReparsingOwner *owner = new ReparsingOwner();
        owner->tag = "owner";
        owner->owner = stack;
        made.insert(made.begin(), owner);
        TestObject *object = MakeObject(stack, "object");
        TestObject *child = MakeObject(stack, "child");
        TestObject *other = MakeObject(stack, "other");
        object->owner = child->owner = other->owner = owner;
        owner->target = object;
        owner->script = kNewScript;
        SetScript(object, kOldScript);
        Behave(child, object);
        SetScript(other, "on mouseUp\nglobal gLog\nput \"old,\" after gLog\nreparse\nend mouseUp\n");

        std::string sent = c.sent;
        std::string message = sent.substr(0, sent.find(' ')), whom = sent.substr(sent.find(' ') + 1);
        TestObject *receiver = whom == "own" ? object : whom == "child" ? child : other;
        ClearLog();
        EXPECT_EQ(Send(receiver, message.c_str()), kZVExecStatusNormal);
        EXPECT_EQ(Global("gLog"), c.first);
        EXPECT_EQ(owner->answers, "parsed,");
        EXPECT_EQ(Errors(), "");

        ClearLog();
        EXPECT_EQ(Send(object, "mouseUp"), kZVExecStatusNormal);
        EXPECT_EQ(Global("gLog"), c.waited ? "old,123,end" : "new");
        // Once nothing of the object runs, a forced parse takes the new script.
        EXPECT_TRUE(ZVObjectParseScript(object, false, true));
        ClearLog();
        EXPECT_EQ(Send(object, "mouseUp"), kZVExecStatusNormal);
        EXPECT_EQ(Global("gLog"), "new");
    }
}

} // namespace
