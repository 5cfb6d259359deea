// Running handler texts in tests: an object stand-in whose script is one handler list and whose
// handle operation routes messages to its handlers, and a fixture that parses a script, sends it
// a message and reads what it put into "msg" and the codes its error lists hold. A test program
// that needs more of the object (its own messages) gives the fixture an object of its own.
#pragma once

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/object_services.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/message_box.h"
#include "support/display_host_double.h"
#include "support/script_object_double.h"
#include "support/wired_scope.h"

#include <string>

// The handlers of the one object scripts run in; the fixture points it at its own list.
inline ZVHandlerlist *s_list = nullptr;

inline ZVHandler *Lookup(uint32_t kind, ZVNameRef name)
{
    ZVHandler *handler = nullptr;
    if (s_list == nullptr || ZVHandlerlistFind(s_list, ZVHandlerKind(kind), name, handler) != kZVParseStatusNormal)
        return nullptr;
    return handler;
}

inline ZVExecStatus ExecuteHandler(ZVScriptObject *object, ZVHandler *handler, ZVParameter *parameters)
{
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, object, s_list, handler);
    ZVExecStatus status = ZVHandlerExec(handler, ctxt, parameters);
    ZVExecContextDestroy(ctxt);
    return status;
}

// The object scripts run in: its script is the handler list; its own handlers that are not
// private handle what reaches it, and a message sent to it is not handled. A fixture derives
// from it for what its object does.
class ScriptTestObject : public ZVTestHandlerListObject
{
public:
    ScriptTestObject() : ZVTestHandlerListObject(s_list) {}
};

// A message sent to the object goes to its handlers as a command.
class ScriptTestReceivingObject : public ScriptTestObject
{
public:
    ZVExecStatus sendmessage(ZVNameRef message, ZVParameter *parameters, bool, bool, bool) override
    {
        return handle(kZVHandlerKindMessage, message, parameters, nullptr);
    }
};

// The fixture's object, while a fixture runs.
inline ZVScriptObject *s_object = nullptr;
inline ZVScriptObject *TheObject() { return s_object; }

// The first field of every entry of the list, innermost first, each followed by ",".
inline std::string ErrorCodes(ZVErrorList *list)
{
    std::string text = ListText(list), codes;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(start, end - start);
        codes += entry.substr(0, entry.find(',')) + ",";
        start = end + 1;
    }
    return codes;
}

// The code of the list's innermost entry.
inline std::string FirstErrorCode(ZVErrorList *list)
{
    std::string all = ListText(list);
    return all.substr(0, all.find_first_of(",\n"));
}

// How a case of script ends: it runs to the end with status normal; it does not parse (its code
// is in the parse-error list); or its handler ends in an error (its code is in the
// execution-error list).
enum class ScriptOutcome
{
    kRuns,
    kParseError,
    kExecError,
};

// A body (see ScriptTest::Run), what it leaves in "msg", how it ends, and one code (or thrown
// text) the error list must hold when it fails.
struct ScriptCase
{
    const char *body;
    const char *output;
    ScriptOutcome outcome;
    const char *code;
};

// Starts the library with globals "ZVresult" and "msg" and the stand-in object, and gives the
// test a handler list and an execution context on it; stops it all afterwards.
class ScriptTest : public ::testing::Test
{
protected:
    // The stand-in world has no system interface: its waits only let the time pass.
    ClocklessDisplayHostDouble clockless_display;
    ZVWiredScope<ZVDisplayHost> clockless_display_scope{ZVTheDisplayHost, &clockless_display};

    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVVariable *variable;
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("ZVresult"), variable));
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("msg"), variable));
        s_list = &list;
        object = MakeObject();
        s_object = object;
        ZVExecContextInit(ctxt, TheObject(), &list, nullptr);
    }
    void TearDown() override
    {
        ZVExecAbort = false;
        ZVHandlerlistDestruct(&list);
        s_list = nullptr;
        s_object = nullptr;
        delete object;
        object = nullptr;
        ZVExecContextDestroy(ctxt);
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // The object scripts run in, made once the value library runs; a fixture with an object of
    // its own makes that.
    virtual ZVTestScriptObject *MakeObject() { return new ScriptTestObject(); }

    bool Parse(const std::string &script)
    {
        ZVStringRef text;
        EXPECT_TRUE(ZVStringCreateWithCString(script.c_str(), text));
        bool ok = ZVHandlerlistParse(&list, TheObject(), text);
        ZVValueRelease(text);
        return ok;
    }

    // Sends the command to the object as a script's top level would; answers the status.
    ZVExecStatus Send(const char *message)
    {
        ZVHandler *handler = nullptr;
        ctxt.status = kZVExecStatusNormal;
        ZVExecCallHandler(ctxt, false, handler, nullptr, ZVNameLookupCString(message), 1, 1, false, false);
        return ctxt.status;
    }

    // The text of a global variable; `missing` when it has no value or does not convert.
    std::string GlobalText(const char *name, const char *missing = "<none>")
    {
        ZVVariable *variable = ZVVariableLookupGlobalWithCString(name);
        ZVValueRef value = variable != nullptr ? ZVVariableGetValue(variable) : nullptr;
        ZVStringRef string;
        if (value == nullptr || !ZVExecContextConvertToString(ctxt, value, string))
            return missing;
        std::string text = Text(string);
        ZVValueRelease(string);
        return text;
    }

    // What the script put: the text of "msg".
    std::string Output() { return GlobalText("msg"); }

    // Empties "msg" and both error lists and clears an abort, for the next case.
    void ResetOutput()
    {
        ZVVariable *msg = ZVVariableLookupGlobalWithCString("msg");
        ASSERT_NE(msg, nullptr);
        ASSERT_TRUE(ZVVariableSetValue(msg, reinterpret_cast<ZVValueRef>(ZVEmptyString)));
        ZVErrorListClear(ZVExecutionErrorList);
        ZVErrorListClear(ZVParseErrorList);
        ZVExecAbort = false;
    }

    // Parses the body as handler "test" (or as the whole script when it begins with "on ") in
    // place of the script before, and sends "test"; false when it does not parse.
    bool Run(const std::string &body, ZVExecStatus &r_status)
    {
        ResetOutput();
        ZVHandlerlistDestruct(&list);
        std::string script = body.rfind("on ", 0) == 0 ? body : "on test\n" + body + "\nend test\n";
        if (!Parse(script))
            return false;
        r_status = Send("test");
        return true;
    }

    // Runs the body (see Run) and checks that it ends as expected, that the list holds the code
    // (one code, or the thrown text) when it fails, that "msg" holds the output when it ran, and
    // that no try is left open.
    void ExpectScript(const char *body, const char *output, ScriptOutcome outcome, const char *code)
    {
        ZVExecStatus status = kZVExecStatusNormal;
        bool parsed = Run(body, status);
        if (outcome == ScriptOutcome::kParseError)
        {
            EXPECT_FALSE(parsed);
            EXPECT_NE(ErrorCodes(ZVParseErrorList).find(std::string(code) + ","), std::string::npos)
                << ListText(ZVParseErrorList);
        }
        else if (!parsed)
            ADD_FAILURE() << "does not parse:\n" << ListText(ZVParseErrorList);
        else
        {
            if (outcome == ScriptOutcome::kRuns)
                EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
            else
            {
                EXPECT_EQ(status, kZVExecStatusError);
                EXPECT_NE(ErrorCodes(ZVExecutionErrorList).find(std::string(code) + ","), std::string::npos)
                    << ListText(ZVExecutionErrorList);
            }
            EXPECT_EQ(Output(), output);
        }
        EXPECT_EQ(ZVExecTryDepth, 0);
    }
    void ExpectScript(const ScriptCase &c) { ExpectScript(c.body, c.output, c.outcome, c.code); }

    // Every case of a table, each traced by its body.
    template <size_t N> void ExpectScripts(const ScriptCase (&cases)[N])
    {
        for (const ScriptCase &c : cases)
        {
            SCOPED_TRACE(c.body);
            ExpectScript(c);
        }
    }

    // A command case: as ExpectScript without the output, and a failed run's list also names
    // the routine (the descriptor a 573 names) when one is given.
    void ExpectCommand(const char *body, ScriptOutcome outcome, const char *code, const char *routine)
    {
        ZVExecStatus status = kZVExecStatusNormal;
        bool parsed = Run(body, status);
        if (outcome == ScriptOutcome::kParseError)
        {
            EXPECT_FALSE(parsed);
            EXPECT_NE(ErrorCodes(ZVParseErrorList).find(std::string(code) + ","), std::string::npos)
                << ListText(ZVParseErrorList);
            return;
        }
        ASSERT_TRUE(parsed) << ListText(ZVParseErrorList);
        if (outcome == ScriptOutcome::kRuns)
        {
            EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
            return;
        }
        EXPECT_EQ(status, kZVExecStatusError);
        EXPECT_NE(ErrorCodes(ZVExecutionErrorList).find(std::string(code) + ","), std::string::npos)
            << ListText(ZVExecutionErrorList);
        EXPECT_NE(ListText(ZVExecutionErrorList).find(routine), std::string::npos) << ListText(ZVExecutionErrorList);
    }

    // Every cut of the body's line at a blank parses or fails with a parse error, never worse.
    void ExpectCutsParseOrFail(const std::string &body)
    {
        for (size_t cut = 0; cut <= body.size(); cut++)
        {
            if (cut != body.size() && body[cut] != ' ')
                continue;
            SCOPED_TRACE(body.substr(0, cut));
            ZVErrorListClear(ZVParseErrorList);
            ZVHandlerlistDestruct(&list);
            if (!Parse("on test\n" + body.substr(0, cut) + "\nend test\n"))
                EXPECT_FALSE(ZVErrorListIsEmpty(ZVParseErrorList));
        }
    }

    ZVHandlerlist list;
    ZVExecContext ctxt;
    // What the scripts put goes into "msg".
    TestMessageBox message_box;
    ZVWiredScope<ZVModeMessageBox> message_box_scope{ZVTheModeMessageBox, &message_box};
    ZVTestScriptObject *object = nullptr;
    // The objects are stand-ins: no stack layer finds their parts.
    ZVTestChunkHostsScope chunk_hosts;
};
