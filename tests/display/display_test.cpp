// The display without a user interface: the defaults of every query, the beep sound, the
// queue of pending messages that its wait runs (order, ids, cancelling, idle work, freeing,
// messages from other threads), and objects moving along paths.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "display/printer.h"
#include "foundation/foundation.h"
#include "engine/engine.h"
#include "system/mode_hooks.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "system/worker.h"
#include "platform/thread.h"
#include "objects/object.h"
#include "modules/global_properties.h"
#include "objects/object_services_install.h"
#include "script/error_list.h"
#include "script/parameter.h"
#include "script/variable.h"
#include "script/display_host.h"

namespace
{

std::string Text(ZVStringRef string)
{
    char *utf8 = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !ZVStringConvertToUTF8(string, utf8, count))
        return "<none>";
    std::string text(utf8, count);
    ZVMemoryDeallocate(utf8);
    return text;
}

ZVStringRef Str(const char *text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(text, string));
    return string;
}

// Notes the due messages the display hands it, with their first parameter. A message sent to it
// at once is not handled unless the test lets it go to its own handlers.
class Receiver : public ZVObject
{
public:
    std::vector<std::string> *log;
    uint64_t timer_thread = 0;
    bool sends_reach_handlers = false;
    explicit Receiver(std::vector<std::string> *l) : log(l) {}
    ZVExecStatus handle(uint32_t, ZVNameRef message, ZVParameter *, ZVScriptObject *) override
    {
        log->push_back("sent " + Text(ZVNameGetString(message)));
        return kZVExecStatusNormal;
    }
    ZVExecStatus sendmessage(ZVNameRef message, ZVParameter *parameters, bool, bool, bool) override
    {
        return sends_reach_handlers ? handle(1, message, parameters, nullptr) : kZVExecStatusNotHandled;
    }
    void timer(ZVNameRef message, ZVParameter *parameters) override
    {
        timer_thread = ZVPlatformThreadGetCurrentId();
        std::string entry = Text(ZVNameGetString(message));
        if (parameters != nullptr)
        {
            ZVValueRef value = ZVParameterMakeValue(parameters);
            if (value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeString)
                entry += "(" + Text(reinterpret_cast<ZVStringRef>(value)) + ")";
        }
        log->push_back(entry);
    }
};

class DisplayTest : public ::testing::Test
{
protected:
    std::vector<std::string> log;
    Receiver *receiver = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        // The system interface is made once for the process and kept (it has the clock).
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ZVObjectModelInstallServices();
        ASSERT_TRUE(ZVNotifyInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        receiver = new Receiver(&log);
        ZVEngineQuitFlag = 0;
    }
    void TearDown() override
    {
        ZVObjectDelete(receiver);
        ZVDisplayRelease();
        ZVNotifyFinalize();
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }
    double Now() { return ZVSystemGetCurrentTime(); }
};

TEST_F(DisplayTest, QueriesAnswerTheDefaultsOfNoScreen)
{
    ZVDisplay *display = ZVDisplayCurrent;
    ASSERT_NE(display, nullptr);
    ZVRectangle rect = {5, 5, 5, 5};
    EXPECT_TRUE(display->GetWindowGeometry(nullptr, rect));
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, 32);
    EXPECT_EQ(rect.height, 32);
    struct Case
    {
        const char *what;
        uint32_t got;
        uint32_t expected;
    };
    const Case cases[] = {
        {"width", display->GetWidth(), 1},          {"height", display->GetHeight(), 1},
        {"widthMM", display->GetWidthMM(), 1},      {"heightMM", display->GetHeightMM(), 1},
        {"depth", display->GetDepth(), 0},          {"maxpoints", display->GetMaxPoints(), 1},
        {"visual", display->GetVisualClass(), 1},   {"image depth", display->GetPreferredImageDepth(), 32},
        {"modifiers", display->QueryModifiers(), 0}, {"handle", uint32_t(display->GetWindowHandle(nullptr)), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_TRUE(display->Open());
    EXPECT_TRUE(display->Close(false));
    EXPECT_FALSE(display->HasFeature(1));
    EXPECT_FALSE(display->CheckAbortKey());
    EXPECT_FALSE(display->DisplayListCacheable());
    EXPECT_EQ(display->GetStackAtPoint({0, 0}), nullptr);
    EXPECT_EQ(display->GetSystemColorTable(), nullptr);
    EXPECT_TRUE(ZVNameIsEmpty(display->GetDisplayName()));
    bool aborted = true;
    EXPECT_FALSE(display->GetMouseClick(1, aborted));
    EXPECT_FALSE(aborted);
    int16_t x = 7, y = 8;
    display->QueryMouse(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    ZVPoint point = {3, -4};
    EXPECT_EQ(display->LogicalToScreenPoint(point).y, -4);
    ZVWindowRef window = nullptr;
    EXPECT_TRUE(display->WindowFromId(99, window));
    EXPECT_EQ(window, reinterpret_cast<ZVWindowRef>(uintptr_t(1)));
    const ZVDisplayInfo *screens = nullptr;
    EXPECT_EQ(ZVDisplayGetScreens(screens, false), 0u);
    // Printing fails without a user interface.
    ZVPrinter *printer = display->CreatePrinter();
    ZVPrinterDevice *device = nullptr;
    EXPECT_EQ(printer->ChoosePrinter(nullptr), 2);
    EXPECT_EQ(printer->CreateDevice("", device), kZVPrinterDeviceError);
    EXPECT_EQ(device, nullptr);
    EXPECT_STREQ(printer->GetName(), "");
    delete printer;
    ZVStringRef printers = nullptr;
    EXPECT_TRUE(display->ListPrinters(printers));
    EXPECT_EQ(Text(printers), "");
    ZVValueRelease(printers);
    // The mode hooks reach the display too.
    EXPECT_TRUE(ZVTheModeWindows.Get().GetWindowGeometry(nullptr, rect));
    EXPECT_EQ(rect.width, 32);
}

TEST_F(DisplayTest, BeepSoundIsOneOfTwoWords)
{
    ZVDisplay *display = ZVDisplayCurrent;
    ZVStringRef sound = display->GetBeepSound();
    EXPECT_EQ(Text(sound), "system");
    ZVValueRelease(sound);
    ZVStringRef internal = Str("INTERNAL");
    EXPECT_TRUE(display->SetBeepSound(internal));
    ZVValueRelease(internal);
    ZVStringRef other = Str("loud");
    EXPECT_FALSE(display->SetBeepSound(other));
    ZVValueRelease(other);
    sound = display->GetBeepSound();
    EXPECT_EQ(Text(sound), "internal");
    ZVValueRelease(sound);
}

TEST_F(DisplayTest, MessagesKeepTimeOrderAndScheduleOrderOnTies)
{
    double now = Now();
    ZVDisplayInsertMessage(receiver, ZVNameLookupCString("late"), now - 1, 0, nullptr);
    ZVDisplayInsertMessage(receiver, ZVNameLookupCString("early"), now - 3, 0, nullptr);
    ZVDisplayInsertMessage(receiver, ZVNameLookupCString("tieA"), now - 2, 0, nullptr);
    ZVDisplayInsertMessage(receiver, ZVNameLookupCString("tieB"), now - 2, 0, nullptr);
    ZVDisplayInsertMessage(receiver, ZVNameLookupCString("future"), now + 3600, 0, nullptr);
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 5u);
    // One message per pass; the wait runs every due one and leaves the future one.
    EXPECT_FALSE(ZVTheDisplayHost.Get().Wait(0.05, true, false));
    std::vector<std::string> expected = {"early", "tieA", "tieB", "late"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 1u);
}

TEST_F(DisplayTest, AddMessageGivesIdsFromOneAndCarriesItsValues)
{
    ZVDisplay *display = ZVDisplayCurrent;
    ZVStringRef value = Str("v");
    display->AddMessage(receiver, ZVNameLookupCString("first"), reinterpret_cast<ZVValueRef>(value), nullptr);
    ZVValueRelease(value);
    EXPECT_EQ(display->messages[0].id, 1);
    display->AddMessage(receiver, ZVNameLookupCString("second"), nullptr, nullptr);
    EXPECT_EQ(display->messages[1].id, 2);
    ZVDisplayCancelMessageById(2);
    ZVDisplayCancelMessageById(77); // unknown ids are ignored
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 1u);
    // The wait with any-event returns after the first message ran.
    EXPECT_FALSE(ZVTheDisplayHost.Get().Wait(5, true, true));
    std::vector<std::string> expected = {"first(v)"};
    EXPECT_EQ(log, expected);

    // A send in time puts its id in the result.
    EXPECT_TRUE(ZVDisplaySendInTime(receiver, ZVNameLookupCString("later"), Now() + 60, nullptr));
    ZVStringRef listed = nullptr;
    ASSERT_TRUE(ZVDisplayPendingMessagesList(listed));
    EXPECT_EQ(Text(listed).rfind("3,", 0), 0u) << Text(listed);
    ZVValueRelease(listed);
}

TEST_F(DisplayTest, ScriptSendsInTimeKeepEveryMessageWithItsParametersUntilCancelled)
{
    // Two sends of one name both wait (unlike the engine's delayed messages), each with its
    // parameters, and a cancel by id removes only its own.
    ZVNameRef ping = ZVNameLookupCString("ping");
    for (const char *text : {"a", "b"})
    {
        ZVParameter *parameter = nullptr;
        ASSERT_TRUE(ZVParameterCreate(parameter));
        ZVStringRef value = Str(text);
        ZVParameterSetValue(parameter, reinterpret_cast<ZVValueRef>(value));
        ZVValueRelease(value);
        EXPECT_TRUE(ZVTheDisplayHost.Get().SendMessageInTime(receiver, ping, 0, parameter));
    }
    ZVStringRef listed = nullptr;
    ASSERT_TRUE(ZVDisplayPendingMessagesList(listed));
    std::string lines = Text(listed);
    ZVValueRelease(listed);
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 2u) << lines;
    ZVTheDisplayHost.Get().CancelMessageId(uint32_t(std::stoul(lines)));
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 1u);
    EXPECT_FALSE(ZVTheDisplayHost.Get().Wait(0.05, true, false));
    std::vector<std::string> expected = {"ping(b)"};
    EXPECT_EQ(log, expected);
}

TEST_F(DisplayTest, WithoutDispatchOnlyEngineMessagesRunAndIdleMovesOn)
{
    double now = Now();
    ZVDisplayInsertMessage(receiver, ZVNameLookupCString("scripted"), now - 1, 5, nullptr);
    ZVDisplayInsertMessage(receiver, ZVNameLookupCString("idle"), now - 1, 0, nullptr);
    ZVDisplayInsertMessage(receiver, ZVNameLookupCString("timer"), now - 1, 0, nullptr);
    EXPECT_FALSE(ZVTheDisplayHost.Get().Wait(0.02, false, false));
    std::vector<std::string> expected = {"timer"};
    EXPECT_EQ(log, expected);
    ASSERT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 2u);
    // The idle message moved on by the idle rate; the scripted one waits for a dispatching wait.
    ZVDisplay *display = ZVDisplayCurrent;
    bool idle_moved = false;
    for (uint32_t i = 0; i < display->nmessages; i++)
        if (Text(ZVNameGetString(display->messages[i].message)) == "idle")
            idle_moved = display->messages[i].time > now;
    EXPECT_TRUE(idle_moved);
    log.clear();
    EXPECT_FALSE(ZVTheDisplayHost.Get().Wait(0.02, true, false));
    EXPECT_EQ(log.front(), "scripted");
}

TEST_F(DisplayTest, DelayKeepsOneMessageOfANamePerObjectAndCancelRemovesThem)
{
    ZVNameRef tick = ZVNameLookupCString("tick");
    ZVTheDisplayHost.Get().DelayMessage(receiver, tick, 10000);
    ZVTheDisplayHost.Get().DelayMessage(receiver, tick, 20000);
    ZVTheDisplayHost.Get().DelayMessage(receiver, ZVNameLookupCString("tock"), 20000);
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 2u);
    ZVTheDisplayHost.Get().CancelMessage(receiver, ZVNameLookupCString("TICK"));
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 1u);
    // A deleted object takes its messages with it.
    Receiver *other = new Receiver(&log);
    ZVTheDisplayHost.Get().DelayMessage(other, tick, 1);
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 2u);
    ZVObjectDelete(other);
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 1u);
}

TEST_F(DisplayTest, IdleCallbacksRunNewestFirstAndMayRemoveThemselves)
{
    struct Context
    {
        std::vector<int> *order;
        int number;
        ZVIdleCallbackNode *handle;
        bool remove_self;
    };
    std::vector<int> order;
    Context a = {&order, 1, nullptr, false};
    Context b = {&order, 2, nullptr, true};
    auto run = [](void *context) {
        Context *c = static_cast<Context *>(context);
        c->order->push_back(c->number);
        if (c->remove_self)
            ZVDisplayRemoveIdleCallback(c->handle);
    };
    ASSERT_TRUE(ZVDisplayAddIdleCallback(run, &a, a.handle));
    ASSERT_TRUE(ZVDisplayAddIdleCallback(run, &b, b.handle));
    ZVDisplayIdleRun();
    ZVDisplayIdleRun();
    std::vector<int> expected = {2, 1, 1};
    EXPECT_EQ(order, expected);
    ZVDisplayRemoveIdleCallback(a.handle);
    EXPECT_FALSE(ZVDisplayHasIdleCallbacks());
}

TEST_F(DisplayTest, WaitEndsAtItsDeadlineAndAbortsWhenQuitting)
{
    double start = Now();
    EXPECT_FALSE(ZVTheDisplayHost.Get().Wait(0.1, true, false));
    EXPECT_GE(Now() - start, 0.09);
    EXPECT_FALSE(ZVTheDisplayHost.Get().Wait(-5, true, false)); // a negative time is no time
    ZVEngineQuitFlag = 1;
    EXPECT_TRUE(ZVTheDisplayHost.Get().Wait(10, true, false));
    ZVEngineQuitFlag = 0;
}

TEST_F(DisplayTest, ReleasingTheDisplayFreesItsPendingMessages)
{
    for (int i = 0; i < 20; i++)
    {
        ZVStringRef value = Str("payload");
        ZVDisplayCurrent->AddMessage(receiver, ZVNameLookupCString("m"), reinterpret_cast<ZVValueRef>(value), nullptr);
        ZVValueRelease(value);
    }
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 20u);
    ZVDisplayRelease();
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), 0u);
    EXPECT_EQ(ZVDisplayCurrent, nullptr);
    // Without a display the calls stay harmless.
    ZVTheDisplayHost.Get().DelayMessage(receiver, ZVNameLookupCString("m"), 1);
    EXPECT_FALSE(ZVTheDisplayHost.Get().Wait(0, true, false));
}

// The array is indexed with 32 bits: with 65535 messages waiting, a send in time is still taken
// and sorted into its place; the next one is refused.
TEST_F(DisplayTest, The65536thMessageKeepsTheOrder)
{
    double base = Now() + 3600;
    ZVNameRef name = ZVNameLookupCString("m");
    for (uint32_t i = 0; i < 65535; i++)
        ASSERT_EQ(ZVDisplayInsertMessage(receiver, name, base + i, 1, nullptr), 1) << i;
    ZVNameRef late = ZVNameLookupCString("between");
    ASSERT_TRUE(ZVDisplaySendInTime(receiver, late, base + 70000.5 - 5000, nullptr));
    ZVDisplay *display = ZVDisplayCurrent;
    ASSERT_EQ(display->nmessages, 65536u);
    EXPECT_EQ(display->messages[65001].message, late);
    for (uint32_t i = 1; i < display->nmessages; i++)
        ASSERT_LE(display->messages[i - 1].time, display->messages[i].time) << i;
    EXPECT_FALSE(ZVDisplaySendInTime(receiver, late, base, nullptr));
    EXPECT_EQ(display->nmessages, 65536u);
}

// A worker thread's message does not touch the array: it is inserted on the engine thread,
// and the long wait it interrupts runs it at once.
TEST_F(DisplayTest, AnotherThreadsMessageWakesTheWaitAndRunsOnTheEngineThread)
{
    ZVDisplay *display = ZVDisplayCurrent;
    uint32_t count_seen_by_worker = 99;
    int32_t id = 0;
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        id = display->AddMessageFromThread(receiver, ZVNameLookupCString("fromThread"), 0, nullptr);
        count_seen_by_worker = display->nmessages;
    });
    double start = Now();
    EXPECT_FALSE(ZVTheDisplayHost.Get().Wait(10, true, true));
    double waited = Now() - start;
    worker.join();
    EXPECT_LT(waited, 5.0);
    EXPECT_EQ(count_seen_by_worker, 0u) << "the worker inserted into the array";
    EXPECT_GT(id, 0);
    ASSERT_EQ(log, std::vector<std::string>{"fromThread"});
    EXPECT_EQ(receiver->timer_thread, ZVPlatformThreadGetCurrentId());
}

// An object on a path, advanced at chosen times.
class MoveTest : public DisplayTest
{
protected:
    ZVPoint Centre() { return {int16_t(receiver->rect.x + 5), int16_t(receiver->rect.y + 5)}; }
    void SetUp() override
    {
        DisplayTest::SetUp();
        // Messages sent at once go to the object's own handlers.
        receiver->sends_reach_handlers = true;
        receiver->rect = {0, 0, 10, 10};
    }
    void TearDown() override
    {
        ZVMoveSpeed = 200;
        DisplayTest::TearDown();
    }
};

TEST_F(MoveTest, AnObjectFollowsItsPathAndSaysWhenItStopped)
{
    // Two segments of 100 pixels in 2 seconds. A step that finds a segment over puts the object
    // on its end and gives the next segment what is left of its time from then on.
    const ZVPoint path[] = {{100, 100}, {200, 100}, {200, 200}};
    double seconds = 2;
    ZVDisplayMoveObject(receiver, path, 3, seconds, false);
    double start = ZVDisplayCurrent->moving != nullptr ? Now() : 0;
    EXPECT_EQ(Centre().x, 100) << "the object starts on the first point";
    struct Step
    {
        double at;
        int16_t x, y;
        bool moving;
    };
    const Step kSteps[] = {
        {0.5, 150, 100, true}, {1.25, 200, 100, true}, {1.75, 200, 166, true}, {2.5, 200, 200, false},
    };
    for (const Step &step : kSteps)
    {
        double next = 1e300;
        ZVDisplayMoveStep(start + step.at, next);
        EXPECT_NEAR(Centre().x, step.x, 1) << step.at;
        EXPECT_NEAR(Centre().y, step.y, 1) << step.at;
        EXPECT_EQ(ZVDisplayIsMoving(), step.moving) << step.at;
        EXPECT_LT(next, start + step.at + 1) << "the next step comes at the sync rate";
    }
    EXPECT_EQ(log, std::vector<std::string>{"sent moveStopped"});

    // A quiet move says nothing; a stopped one ends where it stands or on its last point.
    log.clear();
    seconds = 1;
    ZVDisplayMoveObject(receiver, path, 2, seconds, true);
    ZVDisplayStopMovingObject(receiver, true);
    EXPECT_FALSE(ZVDisplayIsMoving());
    EXPECT_EQ(Centre().x, 200);
    EXPECT_EQ(Centre().y, 100);
    EXPECT_TRUE(log.empty());
}

TEST_F(MoveTest, WithoutSecondsTheMoveSpeedGivesTheTimeAndZeroMeansOnePixel)
{
    const ZVPoint path[] = {{0, 0}, {30, 40}};
    struct Case
    {
        uint16_t speed;
        double seconds;
    };
    for (const Case &c : {Case{200, 0.25}, Case{0, 50}, Case{10, 5}})
    {
        ZVMoveSpeed = c.speed;
        double seconds = 0;
        ZVDisplayMoveObject(receiver, path, 2, seconds, true);
        EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.speed;
    }
    // The last move replaced the others.
    ZVDisplayStopMovingObject(receiver, false);
    EXPECT_FALSE(ZVDisplayIsMoving());
}

TEST_F(MoveTest, UnlockingMovesResumesWhereTheyStood)
{
    const ZVPoint path[] = {{0, 0}, {100, 0}};
    double seconds = 1;
    ZVDisplayMoveObject(receiver, path, 2, seconds, true);
    ZVDisplay *display = ZVDisplayCurrent;
    double start = Now();
    double next = 1e300;
    ZVTheDisplayHost.Get().FreezeMessages(true);
    EXPECT_TRUE(ZVTheDisplayHost.Get().MessagesFrozen());
    ZVDisplayMoveStep(start + 0.9, next);
    EXPECT_EQ(Centre().x, 0) << "nothing moves while moves are locked";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ZVTheDisplayHost.Get().FreezeMessages(false);
    // The segment's clock lost the locked time: 0.3 s after the start it stands near 0.
    double resumed = Now();
    ZVDisplayMoveStep(resumed, next);
    EXPECT_LT(Centre().x, 25);
    ASSERT_NE(display->moving, nullptr);
    // A deleted object's move ends with it.
    ZVObjectDelete(receiver);
    receiver = new Receiver(&log);
    EXPECT_FALSE(ZVDisplayIsMoving());
}

} // namespace
