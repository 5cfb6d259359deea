// The event and message commands. A table of handler bodies run on the script runner's object
// gives each parse error and each execution error, and the routines of modules this build does
// not have answering 573 with their name. Then the message commands run against real objects of
// the object model (a stack, a card and buttons with scripts): send and call to handlers that
// log, send in time queueing a pending message, dispatch with parameters bound by reference,
// insert changing which handler answers, and an unhandled sent message run as a command whose
// parameters stay quoted text.

#include "display/display.h"
#include "foundation/foundation.h"
#include "engine/engine.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/parameter.h"
#include "script/property_expression.h"
#include "script/variable.h"
#include "script/display_host.h"
#include "syntax/command_table.h"
#include "syntax/event_commands.h"

#include <gtest/gtest.h>

#include "objects/object_fixture.h"
#include "support/error_text.h"
#include "support/script_runner.h"
#include "support/display_host_double.h"

#include <string>
#include <vector>

using objtest::SetScript;

namespace
{

// Whether the codes ("a,b,c,") hold the code.
bool HasCode(const std::string &codes, const char *code) { return ("," + codes).find("," + std::string(code) + ",") != std::string::npos; }

class EventCommandsTest : public ScriptTest
{
};

struct Case
{
    const char *body;
    const char *parse; // a parse error the list must hold, or ""
    const char *exec;  // an execution error the list must hold, or "" when the handler runs
    const char *hint;  // text the execution errors must contain, or ""
};

const Case kCases[] = {
    // click and drag: "at", "from" and "to" are required; the modifier lists
    {"click 10,10", "47", "", ""},
    {"click button at 10,10", "45", "", ""},
    {"click at", "46", "", ""},
    {"click at 10,10 with", "397", "", ""},
    {"click at 10,10 with shiftkey foo", "396", "", ""},
    {"click at 10,10 with foo", "393", "", ""},
    // Without a stack open in a window there is nothing to click.
    {"click at 10,10 with shiftkey, commandkey", "", "102", ""},
    {"click with button 2 at 10,10", "", "102", ""},
    {"click button \"x\" at 1,1", "", "99", ""},
    {"click at \"nowhere\"", "", "100", ""},
    {"drag 1,1 to 2,2", "89", "", ""},
    {"drag from 1,1", "90", "", ""},
    {"drag from to 2,2", "88", "", ""},
    {"drag from 1,1 to", "87", "", ""},
    {"drag btn at from 1,1 to 2,2", "86", "", ""},
    {"drag from 1,1 to 2,2 with optionkey", "", "102", ""},
    {"drag button \"b\" from 1,1 to 2,2", "", "172", ""},
    {"drag from \"a\" to 2,2", "", "175", ""},
    {"drag from 1,1 to \"b\"", "", "173", ""},
    // type, focus, beep, breakpoint, cancel
    {"type", "429", "", ""},
    {"type \"abc\" with altkey", "", "", ""},
    {"focus on", "136", "", ""},
    {"focus on nothing", "", "", ""},
    {"beep", "", "", ""},
    {"beep 3", "", "", ""},
    {"if false then beep else put 1", "", "", ""},
    {"if true then beep 2 else put 1", "", "", ""},
    {"beep \"many\"", "", "44", ""},
    {"breakpoint", "", "", ""}, // no debugger handles "traceBreak": the script goes on
    {"cancel", "30", "", ""},
    {"cancel printing", "", "573", "Printing.CancelPrinting"},
    {"cancel \"x\"", "", "58", ""},
    {"cancel 12345", "", "", ""},
    // move
    {"move", "247", "", ""},
    {"move me 10,10", "251", "", ""},
    {"move me from to 1,1", "249", "", ""},
    {"move me to", "248", "", ""},
    {"move me to 10,10 in", "392", "", ""},
    {"move me to 10,10 without moving", "250", "", ""},
    {"move me to 10,10 without messages", "", "", ""},
    {"move me rel 10,10 in 2 seconds without waiting", "", "", ""},
    {"move me from 1,1 to 10,10", "", "", ""},
    {"move me to \"a,b\"", "", "329", ""},
    {"move me to empty", "", "329", ""},
    {"move me to 1,1 in \"soon\"", "", "327", ""},
    {"move me from 1,1 to \"x\"", "", "326", ""},
    {"move me from \"x\" to 1,1", "", "330", ""},
    // send and call
    {"send", "369", "", ""},
    {"send \"x\" to", "371", "", ""},
    {"send \"x\" to program", "371", "", ""},
    {"send \"x\" to program \"p\" with", "370", "", ""},
    {"send \"x\" to me in", "392", "", ""},
    {"send \"x\" to program \"p\" with reply", "", "", ""},
    {"send \"x\" to application \"p\" with \"misc\" without reply", "", "529", ""},
    {"call \"x\" of process \"p\" without waiting", "", "", ""},
    {"send \"x\" to me in \"later\" seconds", "", "530", ""},
    // dispatch
    {"dispatch", "478", "", ""},
    {"dispatch \"x\" to", "480", "", ""},
    {"dispatch \"x\" with 1,", "479", "", ""},
    // insert
    {"insert", "201", "", ""},
    {"insert the script me into back", "201", "", ""},
    {"insert script of into back", "198", "", ""},
    {"insert the script of me back", "199", "", ""},
    {"insert the script of me into middle", "200", "", ""},
    // reply, request
    {"reply", "343", "", ""},
    {"reply \"x\" with keyword", "344", "", ""},
    {"reply \"x\" with keyword \"k\"", "", "", ""},
    {"reply error \"x\"", "", "", ""},
    {"request", "345", "", ""},
    {"request ae", "347", "", ""},
    {"request ae colour", "348", "", ""},
    {"request appleevent data with keyword", "345", "", ""},
    {"request \"x\" from", "346", "", ""},
    {"request ae class", "", "", ""},
    {"request appleevent data with keyword \"----\"", "", "", ""},
    {"request \"x\" from program \"p\"", "", "", ""},
    // accept: "secure" with and without verification; the port and message are required
    {"accept", "4", "", ""},
    {"accept connections on port 80", "4", "", ""},
    {"accept secure connections on port 443 with message \"m\" with checking", "259", "", ""},
    {"accept secure connections on port 443 with message \"m\" without anything", "259", "", ""},
    // Port 0 is refused in the result, and a secure listener without a server certificate.
    {"accept connections on port 0 with message \"m\"", "", "", ""},
    {"accept datagram connections on port 0 with message \"m\"", "", "", ""},
    {"accept secure connections on port 443 with message \"m\" with verification", "", "", ""},
    {"accept connections on port \"http\" with message \"m\"", "", "4", ""},
    // A port past 16 bits would be cut down to another port.
    {"accept connections on port 65616 with message \"m\"", "", "4", ""},
};

TEST_F(EventCommandsTest, ParseAndExecutionCodes)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        ZVExecStatus status = kZVExecStatusNormal;
        bool parsed = ScriptTest::Run(c.body, status);
        if (c.parse[0] != '\0')
        {
            EXPECT_FALSE(parsed);
            EXPECT_TRUE(HasCode(ErrorCodes(ZVParseErrorList), c.parse)) << ErrorCodes(ZVParseErrorList);
            continue;
        }
        ASSERT_TRUE(parsed) << ErrorCodes(ZVParseErrorList);
        if (c.exec[0] == '\0')
        {
            EXPECT_FALSE(ZVExecStatusIsError(status)) << ListText(ZVExecutionErrorList);
            continue;
        }
        EXPECT_TRUE(ZVExecStatusIsError(status));
        EXPECT_TRUE(HasCode(ErrorCodes(ZVExecutionErrorList), c.exec)) << ListText(ZVExecutionErrorList);
        if (c.hint[0] != '\0')
            EXPECT_NE(ListText(ZVExecutionErrorList).find(c.hint), std::string::npos) << ListText(ZVExecutionErrorList);
    }
}

// The flags each form leaves, read from the parsed statement.
TEST_F(EventCommandsTest, FormsSetTheirFlags)
{
    struct FlagCase
    {
        const char *body;
        bool to_program, reply;
        uint32_t unit;
    };
    const FlagCase send_cases[] = {
        {"send \"x\" to program \"p\" with reply", true, true, 0},
        {"send \"x\" to program \"p\" without reply waiting", true, false, 0},
        {"send \"x\" to me in 2 seconds", false, true, 187},
        {"send \"x\" to me in 2 milliseconds", false, true, 125},
        {"send \"x\" to me in 2", false, true, 232},
    };
    for (const FlagCase &c : send_cases)
    {
        SCOPED_TRACE(c.body);
        ZVScriptPoint sp;
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(c.body, text));
        ASSERT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, text));
        ZVCharClass type;
        ASSERT_EQ(ZVScriptPointNext(sp, type), kZVParseStatusNormal);
        ZVSendStatement statement(true);
        EXPECT_EQ(statement.parse(sp), kZVParseStatusNormal);
        EXPECT_EQ(statement.to_program, c.to_program);
        EXPECT_EQ(statement.reply, c.reply);
        EXPECT_EQ(statement.unit, c.unit);
        ZVScriptPointDestroy(sp);
        ZVValueRelease(text);
    }
}

// "call" and "send" make one class, told apart by its send flag.
TEST_F(EventCommandsTest, CallAndSendShareTheirClass)
{
    ZVStatement *call = ZVCommandTableCreate(9);
    ZVStatement *send = ZVCommandTableCreate(108);
    ASSERT_NE(call, nullptr);
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(static_cast<ZVSendStatement *>(call)->send);
    EXPECT_TRUE(static_cast<ZVSendStatement *>(send)->send);
    delete call;
    delete send;
}

// "without messages" still waits; "without waiting" still sends messages; "rel" moves relative.
TEST_F(EventCommandsTest, MoveFlags)
{
    struct MoveCase
    {
        const char *body;
        bool relative, messages, waiting;
        uint32_t unit;
    };
    const MoveCase cases[] = {
        {"move me to 1,1 without messages", false, false, true, 0},
        {"move me relative 1,1 in 3 ticks without waiting", true, true, false, 232},
        {"move me from 0,0 to 1,1 in 500 milliseconds", false, true, true, 125},
    };
    for (const MoveCase &c : cases)
    {
        SCOPED_TRACE(c.body);
        ZVScriptPoint sp;
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(c.body, text));
        ASSERT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, text));
        ZVCharClass type;
        ASSERT_EQ(ZVScriptPointNext(sp, type), kZVParseStatusNormal);
        ZVMoveStatement statement;
        EXPECT_EQ(statement.parse(sp), kZVParseStatusNormal);
        EXPECT_EQ(statement.relative, c.relative);
        EXPECT_EQ(statement.messages, c.messages);
        EXPECT_EQ(statement.waiting, c.waiting);
        EXPECT_EQ(statement.unit, c.unit);
        ZVScriptPointDestroy(sp);
        ZVValueRelease(text);
    }
}

// Secure connections verify the peer unless the script turns it off; "with verification"
// says so and changes nothing.
TEST_F(EventCommandsTest, SecureAcceptVerifiesUnlessTurnedOff)
{
    struct AcceptCase
    {
        const char *body;
        bool secure, datagram, verify;
    };
    const AcceptCase cases[] = {
        {"accept secure connections on port 443 with message \"m\"", true, false, true},
        {"accept secure connections on port 443 with message \"m\" with verification", true, false, true},
        {"accept secure connections on port 443 with message \"m\" without verification", true, false, false},
        {"accept datagrams on port 53 with message \"m\"", false, true, true},
        {"accept connections port 80 message \"m\"", false, false, true},
    };
    for (const AcceptCase &c : cases)
    {
        SCOPED_TRACE(c.body);
        ZVScriptPoint sp;
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(c.body, text));
        ASSERT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, text));
        ZVCharClass type;
        ASSERT_EQ(ZVScriptPointNext(sp, type), kZVParseStatusNormal);
        ZVAcceptStatement statement;
        EXPECT_EQ(statement.parse(sp), kZVParseStatusNormal);
        EXPECT_EQ(statement.secure, c.secure);
        EXPECT_EQ(statement.datagram, c.datagram);
        EXPECT_EQ(statement.verify, c.verify);
        ZVScriptPointDestroy(sp);
        ZVValueRelease(text);
    }
}

// ---- The message commands against real objects ----------------------------------------------

class MessageCommandsTest : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        ASSERT_TRUE(ZVDispatchCreate());
        // Names come from the name fields of the test's objects.
        objtest::NamesFromFields() = true;
        stack = MakeStack("main");
        stack->owner = ZVDispatcher;
        card = MakeObject(stack, "card", kZVObjectTypeCard);
        button = MakeObject(stack, "button");
        button->owner = card;
        other = MakeObject(stack, "other");
        other->owner = card;
        pending_before = ZVTheDisplayHost.Get().GetPendingMessageCount();
    }
    void TearDown() override
    {
        objtest::NamesFromFields() = false;
        ZVScriptRingRemoveAll(true);
        ZVScriptRingRemoveAll(false);
        ZVScriptRingsPurge();
        ZVErrorListClear(ZVExecutionErrorList);
        ZVErrorListClear(ZVParseErrorList);
        ZVErrorObject = nullptr;
        ZVDefaultStack = nullptr;
        ZVLockMessages = false;
        ZVExecAbort = false;
        ZVDispatchDelete();
        ObjectFixture::TearDown();
    }

    // A handler that puts its tag and its parameters into gLog.
    static std::string Logging(const char *message, const char *tag)
    {
        return std::string("on ") + message + " a, b\nglobal gLog\nput \"" + tag + "(\" & a & \"|\" & b & \"),\" after gLog\nend " +
               message + "\n";
    }
    // Sends "test" to the object, whose script is the given handler body plus the rest.
    ZVExecStatus RunOn(ZVObject *target, const std::string &body, const std::string &rest = "")
    {
        ZVVariable *log = ZVVariableLookupGlobalWithCString("gLog");
        if (log != nullptr)
            ZVVariableClear(log);
        ZVErrorListClear(ZVExecutionErrorList);
        SetScript(target, "on test\nglobal gLog\n" + body + "\nend test\n" + rest);
        return ZVObjectSend(target, objtest::Name("test"), nullptr, true, false, false);
    }
    std::string Log()
    {
        ZVVariable *variable = ZVVariableLookupGlobalWithCString("gLog");
        return variable == nullptr ? "" : objtest::Text(ZVVariableGetValue(variable));
    }
    std::string Errors() { return ListText(ZVExecutionErrorList); }
    // The statement run in a try whose catch puts the error list's text into gLog: the outermost
    // send reports and clears what a handler leaves uncaught.
    static std::string Caught(const std::string &statement)
    {
        return "try\n" + statement + "\ncatch e\nput e into gLog\nend try";
    }

    objtest::TestStack *stack = nullptr;
    objtest::TestObject *card = nullptr;
    objtest::TestObject *button = nullptr;
    objtest::TestObject *other = nullptr;
    uint32_t pending_before = 0;
};

TEST_F(MessageCommandsTest, SendAndCallReachTheHandlers)
{
    // No target word: the current object; a target: that object; the text's parameters follow
    // the name.
    EXPECT_EQ(RunOn(button, "send \"ping 1,2\"\nsend \"ping 3\" to me\ncall \"ping 4,5\"", Logging("ping", "btn")),
              kZVExecStatusNormal)
        << Errors();
    EXPECT_EQ(Log(), "btn(1|2),btn(3|),btn(4|5),");

    // A message the object does not handle goes on to its owner.
    SetScript(card, Logging("pong", "card"));
    EXPECT_EQ(RunOn(button, "send \"pong 7\" to me"), kZVExecStatusNormal) << Errors();
    EXPECT_EQ(Log(), "card(7|),");
}

// What the display's queue was asked to hold: the name, the delay in milliseconds and the
// parameters' texts.
std::vector<std::string> s_delayed;
bool RecordSendInTime(ZVScriptObject *object, ZVNameRef message, double seconds, ZVParameter *parameters)
{
    std::string entry = objtest::Text(message) + "@" + std::to_string(long(seconds * 1000 + 0.5));
    for (ZVParameter *p = parameters; p != nullptr; p = p->next)
        entry += "," + objtest::Text(ZVParameterMakeValue(p));
    ZVParameterDeleteChain(parameters);
    s_delayed.push_back(entry);
    ZVResultSetCString(std::to_string(s_delayed.size()).c_str());
    return true;
}
std::vector<uint32_t> s_cancelled;
struct RecordingQueue final : DisplayHostDouble
{
    bool SendMessageInTime(ZVScriptObject *object, ZVNameRef message, double seconds,
                           ZVParameter *parameters) override
    {
        return RecordSendInTime(object, message, seconds, parameters);
    }
    void CancelMessageId(uint32_t id) override { s_cancelled.push_back(id); }
    uint32_t GetPendingMessageCount() override { return uint32_t(s_delayed.size()); }
};

TEST_F(MessageCommandsTest, SendInTimeQueuesAPendingMessage)
{
    RecordingQueue display;
    ZVWiredScope<ZVDisplayHost> recording(ZVTheDisplayHost, &display);
    s_delayed.clear();
    s_cancelled.clear();
    pending_before = 0;
    EXPECT_EQ(RunOn(button, "send \"ping\" to me in 0 seconds\nput the result after gLog", Logging("ping", "btn")),
              kZVExecStatusNormal)
        << Errors();
    // Nothing ran yet: the message waits in the display's queue, and the result is its id.
    EXPECT_EQ(ZVTheDisplayHost.Get().GetPendingMessageCount(), pending_before + 1);
    EXPECT_EQ(Log(), "1");
    // Ticks without a unit word; milliseconds as given. Two sends of one message both wait,
    // each with its own parameters.
    EXPECT_EQ(RunOn(button, "send \"ping\" to me in 6\nsend \"ping 1,2\" to me in 250 milliseconds\n"
                            "send \"ping 3\" to me in 250 milliseconds\ncancel 2",
                    Logging("ping", "btn")),
              kZVExecStatusNormal)
        << Errors();
    ASSERT_EQ(s_delayed.size(), 4u);
    EXPECT_EQ(s_delayed[0], "ping@0");
    EXPECT_EQ(s_delayed[1], "ping@100");
    EXPECT_EQ(s_delayed[2], "ping@250,1,2");
    EXPECT_EQ(s_delayed[3], "ping@250,3");
    ASSERT_EQ(s_cancelled.size(), 1u);
    EXPECT_EQ(s_cancelled[0], 2u);
}

TEST_F(MessageCommandsTest, DispatchBindsVariablesByReference)
{
    const char *handlers = "on bump @v\nadd 1 to v\nend bump\n"
                           "function twice v\nglobal gLog\nput \"f\" & v * 2 & \",\" after gLog\nreturn v\nend twice\n";
    EXPECT_EQ(RunOn(button, "put 1 into x\ndispatch \"bump\" with x\ndispatch bump to me with x\n"
                            "put x & \",\" & it & \",\" after gLog",
                    handlers),
              kZVExecStatusNormal)
        << Errors();
    EXPECT_EQ(Log(), "3,handled,");
    EXPECT_EQ(RunOn(button, "dispatch function \"twice\" with 21\nput it & \",\" after gLog\n"
                            "dispatch \"nothere\"\nput it after gLog",
                    handlers),
              kZVExecStatusNormal)
        << Errors();
    EXPECT_EQ(Log(), "f42,handled,unhandled");
}

// A dispatched handler that runs the same dispatch statement again must not free the outer
// call's arguments.
TEST_F(MessageCommandsTest, DispatchIsReentrant)
{
    const char *handlers = "on down n\nglobal gLog\nput n & \",\" after gLog\n"
                           "if n > 0 then dispatch \"down\" with n - 1, \"pad\"\nput n & \";\" after gLog\nend down\n";
    EXPECT_EQ(RunOn(button, "dispatch \"down\" with 2, \"pad\"", handlers), kZVExecStatusNormal) << Errors();
    EXPECT_EQ(Log(), "2,1,0,0;1;2;");
}

TEST_F(MessageCommandsTest, InsertIntoFrontAndBackChangesWhoAnswers)
{
    SetScript(card, Logging("hello", "card"));
    SetScript(other, Logging("hello", "front") + Logging("bye", "back"));
    EXPECT_EQ(RunOn(card, "send \"hello\" to me", Logging("hello", "card")), kZVExecStatusNormal) << Errors();
    EXPECT_EQ(Log(), "card(|),");

    // The other object's script, put into the front scripts, answers before the card's own.
    EXPECT_EQ(RunOn(other, "insert the script of me into front", Logging("hello", "front") + Logging("bye", "back")),
              kZVExecStatusNormal)
        << Errors();
    ZVObject *ring[10];
    ASSERT_EQ(ZVScriptRingList(true, ring, 10), 1u);
    EXPECT_EQ(ring[0], other);
    // Without its own "test" handler, which as a front script would answer the next "test" too.
    SetScript(other, Logging("hello", "front") + Logging("bye", "back"));
    EXPECT_EQ(RunOn(card, "send \"hello\" to me", Logging("hello", "card")), kZVExecStatusNormal) << Errors();
    EXPECT_EQ(Log(), "front(|),");

    // In the back scripts it answers what nothing on the path handles.
    ZVScriptRingRemoveAll(true);
    EXPECT_EQ(RunOn(other, "insert script on me onto back", Logging("hello", "front") + Logging("bye", "back")),
              kZVExecStatusNormal)
        << Errors();
    SetScript(other, Logging("hello", "front") + Logging("bye", "back"));
    EXPECT_EQ(RunOn(card, "send \"hello\" to me\nsend \"bye 9\" to me", Logging("hello", "card")), kZVExecStatusNormal)
        << Errors();
    EXPECT_EQ(Log(), "card(|),back(9|),");
}

// An unhandled sent message runs as a command: its parameters reach it as quoted text, never
// as code spliced into the statement.
TEST_F(MessageCommandsTest, UnhandledMessageRunsWithQuotedParameters)
{
    ZVVariable *msg;
    ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("msg"), msg));
    TestMessageBox message_box;
    ZVWiredScope<ZVModeMessageBox> message_box_scope(ZVTheModeMessageBox, &message_box);

    // "1 into gLog" is no expression, so it is passed as its text: the put shows it and does
    // not store into gLog.
    EXPECT_EQ(RunOn(button, "send \"put 1 into gLog\" to me"), kZVExecStatusNormal) << Errors();
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(objtest::Text(ZVVariableGetValue(msg)), "1 into gLog");

    // A message nothing handles and that is no command is error 573 naming it.
    EXPECT_EQ(RunOn(button, Caught("send \"noSuchMessage 1\" to me")), kZVExecStatusNormal);
    EXPECT_NE(Log().find("573"), std::string::npos) << Log();
    EXPECT_NE(Log().find("noSuchMessage"), std::string::npos) << Log();
}

TEST_F(MessageCommandsTest, FocusOnACardIsAnError)
{
    EXPECT_EQ(RunOn(card, Caught("focus on me")), kZVExecStatusNormal);
    EXPECT_EQ(Log().rfind("213,", 0), 0u) << Log();
    // A control reaches the routine: one without traversalOn cannot take the focus either.
    EXPECT_EQ(RunOn(button, Caught("focus me")), kZVExecStatusNormal);
    EXPECT_EQ(Log().rfind("213,", 0), 0u) << Log();
}

} // namespace
