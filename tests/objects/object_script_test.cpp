// Object scripts: parsing on demand with the handled-message bits, a failed parse remembered
// and reported once, templates never parsed, the "on message" wrapper running statements and
// the "on eval" wrapper evaluating expressions, neither of which lets a text with line ends add
// handlers of its own, and an evaluation that leaves "the result" as it found it.
#include "object_fixture.h"

#include "objects/message_path.h"
#include "script/handler_list.h"
#include "script/parameter.h"
#include "script/utilities.h"
#include "support/display_host_double.h"

using namespace objtest;

namespace
{

// What the object was sent: each message, its parameters as text, and whether the message watch
// was on while it arrived.
struct SentMessage
{
    std::string message;
    std::vector<std::string> parameters;
    bool watch_on;
};
// The function-local static is shared by all the listeners and lives as long as the program, so
// entries from one test would be seen by the next unless SetUp cleared them.
std::vector<SentMessage> &Sent()
{
    static std::vector<SentMessage> sent;
    return sent;
}

// An object that notes every message it is sent and handles it.
class ListeningObject final : public TestObject
{
public:
    // Each parameter is evaluated in a context made for this call, with the listener as its
    // object, and walked in list order. Returning normal tells the sender that the message was
    // handled, so nothing is passed on.
    ZVExecStatus handle(uint32_t, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *) override
    {
        // The watch flag is copied here, on arrival, because the sender may change it again once
        // the call returns.
        SentMessage sent = {Text(message), {}, ZVMessageMessages};
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, this, nullptr, nullptr);
        for (ZVParameter *parameter = parameters; parameter != nullptr; parameter = parameter->next)
        {
            ZVValueRef value = nullptr;
            sent.parameters.push_back(ZVParameterEval(parameter, ctxt, value) ? Text(value) : "<none>");
            ZVValueRelease(value);
        }
        ZVExecContextDestroy(ctxt);
        Sent().push_back(sent);
        return kZVExecStatusNormal;
    }
};

class ObjectScriptTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        Sent().clear();
        stack = MakeStack("s");
        object = MakeObject(stack, "o");
        listener = MakeObject<ListeningObject>(stack, "l");
    }
    // The string made here is this helper's own reference and is released after the call. Setting
    // the text does not parse it; a later lookup or an explicit parse does that.
    void SetScript(ZVObject *target, const char *text)
    {
        ZVStringRef script = Str(text);
        ZVObjectSetScriptText(target, script);
        ZVValueRelease(script);
    }
    std::string Global(const char *name)
    {
        ZVVariable *variable = ZVVariableLookupGlobalWithCString(name);
        return variable == nullptr ? "<none>" : Text(ZVVariableGetValue(variable));
    }
    // Runs one expression against the fixture's object in a context of its own and hands back both
    // the text and the status. Failures come back as text too, so callers check the status as
    // well.
    std::string Eval(const char *text, ZVExecStatus &r_status)
    {
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, object, nullptr, nullptr);
        ZVStringRef expression = Str(text);
        ZVValueRef value = nullptr;
        ZVObjectEvalExpression(object, ctxt, expression, value);
        ZVValueRelease(expression);
        // The status has to be read before the context is destroyed.
        r_status = ctxt.status;
        ZVExecContextDestroy(ctxt);
        // The text is copied out before the value is released.
        std::string result = Text(value);
        ZVValueRelease(value);
        return result;
    }

    TestStack *stack = nullptr;
    TestObject *object = nullptr;
    ListeningObject *listener = nullptr;
};

TEST_F(ObjectScriptTest, ParseOnDemandComputesTheHandledBits)
{
    // Three of the four handlers should set a bit: the "before" handler counts just as the two
    // "on" handlers do.
    SetScript(object, "on idle\nend idle\non mouseWithin\nend mouseWithin\nbefore openControl\nend openControl\n"
                      "function closeControl\nend closeControl\n");
    EXPECT_EQ(object->handlerlist, nullptr);
    // This lookup is what triggers the parse: the handler list is null before it and set after it.
    // The capitals also show that handler names match without regard to case.
    ZVHandler *handler = object->findhandler(kZVHandlerKindMessage, Name("IDLE"));
    ASSERT_NE(handler, nullptr);
    EXPECT_NE(object->handlerlist, nullptr);
    // A function handler does not count as handling the message.
    EXPECT_EQ(object->handledbits, kZVHandledIdle | kZVHandledMouseWithin | kZVHandledOpenControl);
    EXPECT_TRUE(ZVObjectHasHandlerInChain(object, Name("mousewithin")));
    EXPECT_FALSE(ZVObjectHasHandlerInChain(object, Name("mouseUp")));
}

TEST_F(ObjectScriptTest, FailedParseIsReportedOnceAndNotRepeated)
{
    // The end line names another handler than the on line, which makes the parse fail.
    SetScript(listener, "on mouseUp\nend mouseDown\n");
    EXPECT_FALSE(ZVObjectParseScript(listener, true, false));
    EXPECT_NE(listener->handledbits & kZVHandledParseFailed, 0);
    EXPECT_EQ(listener->handlerlist, nullptr);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].message, "scriptParsingError");
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVParseErrorList));
    // The failure bit makes this second attempt fail without another report, so the count of sent
    // messages stays at one. The lookup that follows goes through the same state and finds
    // nothing.
    EXPECT_FALSE(ZVObjectParseScript(listener, true, false));
    EXPECT_EQ(listener->findhandler(kZVHandlerKindMessage, Name("mouseUp")), nullptr);
    EXPECT_EQ(Sent().size(), 1u);
    // A forced parse of a mended script succeeds.
    SetScript(listener, "on mouseUp\nend mouseUp\n");
    // The last argument forces the parse, where the two failing calls above passed false.
    EXPECT_TRUE(ZVObjectParseScript(listener, true, true));
    EXPECT_NE(listener->findhandler(kZVHandlerKindMessage, Name("mouseUp")), nullptr);
}

TEST_F(ObjectScriptTest, TemplateIsNeverParsed)
{
    // An object made without a parent stands for the template here. Even a forced parse answers
    // true for it, yet leaves both the list and the bits untouched.
    TestObject *template_object = MakeObject(nullptr, "t");
    SetScript(template_object, "on idle\nend idle\n");
    EXPECT_TRUE(ZVObjectParseScript(template_object, true, true));
    EXPECT_EQ(template_object->handlerlist, nullptr);
    EXPECT_EQ(template_object->handledbits, 0);
}

TEST_F(ObjectScriptTest, MessageWrapperRunsStatements)
{
    // Line ends are allowed in message text, unlike in an expression, so two statements run as one
    // handler. The global line is needed for the value to be visible to the lookup by name: 40 + 2
    // arrives as "42".
    ZVStringRef text = Str("global gRan\nput 40 + 2 into gRan");
    EXPECT_TRUE(ZVObjectRunMessage(object, text));
    ZVValueRelease(text);
    EXPECT_EQ(Global("gRan"), "42");
    // The script core's call answers the status.
    text = Str("global gRan\nput \"again\" into gRan");
    EXPECT_EQ(object->domessage(text), kZVExecStatusNormal);
    ZVValueRelease(text);
    EXPECT_EQ(Global("gRan"), "again");
    // A put with nothing to put is not a complete statement, so the call answers false.
    text = Str("put");
    EXPECT_FALSE(ZVObjectRunMessage(object, text));
    ZVValueRelease(text);
}

TEST_F(ObjectScriptTest, MessageWrapperRefusesTextThatClosesIt)
{
    // The third line would close the wrapper's handler and the fourth would open a new one. A
    // value of 1 would show that the first part ran, and 2 that the added handler did.
    ZVStringRef text = Str("global gInjected\nput 1 into gInjected\nend message\non mouseUp\nglobal gInjected\n"
                           "put 2 into gInjected");
    EXPECT_FALSE(ZVObjectRunMessage(object, text));
    ZVValueRelease(text);
    // Nothing ran: the global the parse declared holds no value.
    std::string value = Global("gInjected");
    // Both checks exclude a value rather than expect one, so an undeclared global and an empty one
    // both pass.
    EXPECT_NE(value, "1");
    EXPECT_NE(value, "2");
}

struct EvalCase
{
    const char *text;
    const char *expected;
    ZVExecStatus status;
};
// The first two rows evaluate; the others must give the fixed error text together with the error
// status. A lone carriage return is refused just like a line feed.
const EvalCase kEvalCases[] = {
    {"2 * 3", "6", kZVExecStatusNormal},
    {"\"a\" & \"b\"", "ab", kZVExecStatusNormal},
    {"1 +", "Error parsing expression\n", kZVExecStatusError},
    // A line end would let the text end the wrapper and add handlers.
    {"1\nend eval\non mouseUp\nreturn 2", "Error parsing expression\n", kZVExecStatusError},
    {"1\rend eval", "Error parsing expression\n", kZVExecStatusError},
};

TEST_F(ObjectScriptTest, EvalWrapperEvaluatesExpressions)
{
    for (const EvalCase &c : kEvalCases)
    {
        ZVExecStatus status = kZVExecStatusNormal;
        // Eval fills in the status, so this check has to come before the one on the status. The
        // expression is printed on failure to tell the rows apart.
        EXPECT_EQ(Eval(c.text, status), c.expected) << c.text;
        EXPECT_EQ(status, c.status) << c.text;
    }
}

TEST_F(ObjectScriptTest, EvalLeavesTheResultAsItWas)
{
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, object, nullptr, nullptr);
    ZVStringRef kept = Str("kept");
    // The result is set while this outer context is alive; each Eval below then opens and destroys
    // its own context inside it.
    ZVResultSetValue(kept);
    ZVValueRelease(kept);
    ZVExecStatus status;
    EXPECT_EQ(Eval("5 * 5", status), "25");
    EXPECT_EQ(Global("ZVresult"), "kept");
    // The failing path is checked as well, since an error must not overwrite the result either.
    EXPECT_EQ(Eval("1 +", status), "Error parsing expression\n");
    EXPECT_EQ(Global("ZVresult"), "kept");
    ZVExecContextDestroy(ctxt);
}

// Kept outside the test because a local class cannot use the automatic variables of the function
// around it.
std::vector<std::string> &Delayed()
{
    static std::vector<std::string> delayed;
    return delayed;
}

TEST_F(ObjectScriptTest, OpenObjectWithAnIdleHandlerGetsIdleScheduled)
{
    struct DelayRecorder final : DisplayHostDouble
    {
        void DelayMessage(ZVScriptObject *, ZVNameRef message, uint32_t) override
        {
            Delayed().push_back(Text(message));
        }
    } display;
    // Declared after the display, so it is destroyed first and the wiring never outlives the host
    // it points to.
    ZVWiredScope<ZVDisplayHost> recording(ZVTheDisplayHost, &display);
    Delayed().clear();
    SetScript(object, "on idle\nend idle\n");
    object->open();
    // Whether opening or this call does the parse, the idle message must be scheduled exactly once
    // in total.
    EXPECT_TRUE(ZVObjectParseScript(object, false, false));
    ASSERT_EQ(Delayed().size(), 1u);
    EXPECT_EQ(Delayed()[0], "idle");
    object->close();
}

// The target is kept as a bare pointer and compared by identity only; the message and first
// parameter are copied as text, so they stay valid after the queue call returns.
struct Queued
{
    ZVObject *target;
    std::string message;
    std::string first;
};
std::vector<Queued> &QueuedMessages()
{
    static std::vector<Queued> queued;
    return queued;
}

TEST_F(ObjectScriptTest, ReportGoesToTheObjectTheLockErrorsCommandRemembers)
{
    class RecordingQueue final : public ZVErrorDialogQueue
    {
    public:
        void Queue(ZVObject *target, ZVNameRef message, ZVValueRef first, ZVValueRef) override
        {
            QueuedMessages().push_back({target, Text(message), Text(first)});
        }
    };
    RecordingQueue queue;
    ZVWiredScope<ZVErrorDialogQueue> wired(ZVTheErrorDialogQueue, &queue);
    QueuedMessages().clear();
    // A separate object from the failing one, so the recorded target shows which of the two was
    // chosen.
    TestObject *locker = MakeObject(stack, "locker");
    ZVErrorListAddCode(ZVExecutionErrorList, 241, 3, 4);
    ZVErrorLockObject = locker;
    ZVObjectReportScriptError(object);
    // This global has to be cleared by hand: the second half of the test relies on it being null,
    // and a leftover pointer would carry over into later tests.
    ZVErrorLockObject = nullptr;
    ASSERT_EQ(QueuedMessages().size(), 1u);
    EXPECT_EQ(QueuedMessages()[0].target, locker);
    EXPECT_EQ(QueuedMessages()[0].message, "errorDialog");
    // The three numbers given to the error list come out in the same order, joined by commas. Just
    // those seven characters are compared, so whatever follows them is left open.
    EXPECT_EQ(QueuedMessages()[0].first.substr(0, 7), "241,3,4");
    // Reporting empties the list, which is why the second half adds an entry again before it
    // reports.
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList));
    EXPECT_EQ(ZVErrorObject, nullptr);

    // Without a remembered object the failing one gets it.
    ZVErrorListAddCode(ZVExecutionErrorList, 241, 1, 1);
    ZVObjectReportScriptError(object);
    // The recorded queue was not cleared in between, so the new report is the second entry.
    ASSERT_EQ(QueuedMessages().size(), 2u);
    EXPECT_EQ(QueuedMessages()[1].target, object);
}

TEST_F(ObjectScriptTest, NoticeTurnsTheWatchOffWhileItRuns)
{
    // The notice carries two parameters: the kind word and the name.
    ZVMessageMessages = true;
    ZVObjectNotifyMessageHandled(listener, kZVHandlerKindFunction, Name("doIt"), true);
    EXPECT_TRUE(ZVMessageMessages);
    // The flag is global and is switched off before the first ASSERT, which would leave the test
    // early and otherwise keep the watch on for later tests.
    ZVMessageMessages = false;
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].message, "messageHandled");
    EXPECT_EQ(Sent()[0].parameters, (std::vector<std::string>{"function", "doIt"}));
    // The listener saw the flag off during the call although it was on before and after, so
    // handling a notice cannot set off further notices.
    EXPECT_FALSE(Sent()[0].watch_on);
}

} // namespace
