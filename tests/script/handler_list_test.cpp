// Handler lists and handlers: scripts parsed into handlers by kind and name, duplicates,
// private and property handlers, the errors of bad scripts at their line and column, script
// locals, globals and constants, parameter binding and fresh frames per call, and the parse
// side of "do".

#include "script/handler.h"
#include "script/handler_call.h"
#include "script/handler_list.h"

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/module_services.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/statement.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_object_double.h"

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace
{

// The first entry without its hint.
std::string FirstEntry(ZVErrorList *list)
{
    // Entries are lines of the list text, so the cut at the first newline keeps one entry. With no
    // newline, find gives npos and the whole text is kept; an empty list therefore comes back as
    // "".
    std::string text = ListText(list);
    text = text.substr(0, text.find('\n'));
    size_t commas = 0, i = 0;
    // Stops at the third comma, so an entry that begins "167,2,1," is returned as "167,2,1". With
    // fewer than three commas the loop runs to the end and the whole line is returned.
    for (; i < text.size(); i++)
        if (text[i] == ',' && ++commas == 3)
            break;
    return text.substr(0, i);
}

// A statement whose run the test observes.
class ProbeStatement : public ZVStatement
{
public:
    explicit ProbeStatement(std::function<void(ZVExecContext &)> p_run) : run(std::move(p_run)) {}
    void exec(ZVExecContext &ctxt) override
    {
        // The status is set before the callback runs, so a callback that leaves it alone ends as a
        // normal statement, while one that sets run.status decides how the handler's body goes on.
        ctxt.status = kZVExecStatusNormal;
        run(ctxt);
    }
    // Callbacks mostly capture the test's locals by reference, and the probe stays in the
    // handler's body after the test function has returned. That holds only because nothing
    // executes the handler after that point; TearDown just destroys it.
    std::function<void(ZVExecContext &)> run;
};

// Each test gets its own list and context, but the error lists, the globals and the engine flags
// are shared by the whole process. A test that changes a flag such as ZVPreserveVariables or
// ZVExecAbort has to put it back itself.
class HandlerListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The foundation comes up first because the error lists and everything below build on it.
        // If an assertion fails here the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVExecContextInit(ctxt, nullptr, &list, nullptr);
    }
    void TearDown() override
    {
        // Teardown goes in the reverse order of SetUp. The list is emptied here because the
        // destructor of the member itself runs only after TearDown, when the foundation is already
        // finalized.
        ZVHandlerlistDestruct(&list);
        ZVExecContextDestroy(ctxt);
        // Globals would otherwise carry over into the next test in the process.
        // ScriptLocalsGlobalsAndConstants, for one, expects that no global named msg exists when
        // it starts.
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // Replaces whatever the list held before, so handler pointers obtained from an earlier parse
    // must not be used afterwards. The script is parsed with no owning object; the parent script
    // test has its own variant that passes one.
    bool Parse(const char *script)
    {
        ZVStringRef text;
        EXPECT_TRUE(ZVStringCreateWithCString(script, text));
        bool ok = ZVHandlerlistParse(&list, nullptr, text);
        ZVValueRelease(text);
        return ok;
    }
    // Gives null for every status except normal, so a caller sees a look-up that failed in the
    // same way as one that found nothing. Tests that need the exact status call the engine
    // function directly.
    ZVHandler *Find(ZVHandlerKind kind, const char *name)
    {
        ZVHandler *handler = nullptr;
        if (ZVHandlerlistFind(&list, kind, ZVNameLookupCString(name), handler) != kZVParseStatusNormal)
            return nullptr;
        return handler;
    }
    std::string Descriptions()
    {
        ZVStringRef text;
        // A failure gets a text of its own because "" is a valid answer: it is what a list without
        // handlers describes itself as.
        if (!ZVHandlerlistGetHandlerDescriptions(&list, false, text))
            return "<failed>";
        std::string result = Text(text);
        ZVValueRelease(text);
        return result;
    }
    // Appends a probe to a parsed handler's body.
    void AddProbe(ZVHandler *handler, std::function<void(ZVExecContext &)> run)
    {
        // The append needs the last statement as well as the first, so the chain is walked to its
        // end. An empty body leaves both null. Repeated calls add probes in call order, which
        // StatusesEndTheBody relies on.
        ZVStatement *last = handler->statements;
        while (last != nullptr && last->next != nullptr)
            last = last->next;
        ZVStatement *first = handler->statements;
        ZVStatementListAppend(first, last, new ProbeStatement(std::move(run)));
        // The append may have changed the local copy of the head, as it must when the body was
        // empty, so the head is stored back. Without this the first probe of an empty handler
        // would never run.
        handler->statements = first;
    }
    // A missing value and a null value both read as "". A name value reads as its text, which is
    // how a local that was never set shows up as its own name. The value is borrowed from the
    // variable and is not released here.
    std::string ValueOf(ZVVariable *variable)
    {
        if (variable == nullptr)
            return "<no variable>";
        ZVValueRef value = ZVVariableGetValue(variable);
        if (value == nullptr || ZVValueGetTypeCode(value) == kZVValueTypeCodeNull)
            return "";
        ZVStringRef string;
        if (ZVValueGetTypeCode(value) == kZVValueTypeCodeName)
            return Text(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)));
        if (ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
            return "<other>";
        string = reinterpret_cast<ZVStringRef>(value);
        return Text(string);
    }
    // Builds the chain in the order of the texts and hands it to the caller, who frees it with
    // ZVParameterDeleteChain once the call is over. No texts give a null chain, the same as a call
    // without arguments.
    ZVParameter *Arguments(const std::vector<const char *> &texts)
    {
        ZVParameter *first = nullptr, **link = &first;
        for (const char *text : texts)
        {
            ZVParameter *parameter;
            EXPECT_TRUE(ZVParameterCreate(parameter));
            ZVStringRef string;
            EXPECT_TRUE(ZVStringCreateWithCString(text, string));
            ZVParameterSetValue(parameter, reinterpret_cast<ZVValueRef>(string));
            ZVValueRelease(string);
            *link = parameter;
            // The link always points at the slot that takes the next parameter: first the head,
            // then the next field of the one just added. That way the first parameter needs no
            // special case.
            link = &parameter->next;
        }
        return first;
    }

    ZVHandlerlist list;
    ZVExecContext ctxt;
};

TEST_F(HandlerListTest, HandlersByKindAndName)
{
    ASSERT_TRUE(Parse("-- a comment line\n"
                      "on mouseUp\n"
                      "  doThis 1, 2\n"
                      "end mouseup\n"
                      "some text outside handlers\n"
                      "function mouseUp a, b\n"
                      "end mouseUp\n"
                      "on mouseUp\n"
                      "end mouseUp\n"
                      "private function helper\n"
                      "end helper\n"
                      "getprop uColor[which]\n"
                      "end uColor\n"
                      "setprop uColor newValue\n"
                      "end uColor\n"
                      "before openCard\n"
                      "end openCard\n"
                      "after openCard\n"
                      "end openCard\n"
                      "command doThis x\n"
                      "end doThis\n"));
    EXPECT_EQ(ListText(ZVParseErrorList), "");

    ZVHandler *message = Find(kZVHandlerKindMessage, "MOUSEUP");
    ASSERT_NE(message, nullptr);
    // The first definition wins; the second is dropped without error.
    EXPECT_EQ(message->first_line, 2);
    EXPECT_EQ(message->end_line, 4);
    EXPECT_NE(message->statements, nullptr);
    // A name is unique only within its kind, so the function mouseUp lives beside the message
    // mouseUp and is a handler of its own, with two parameters.
    ZVHandler *function = Find(kZVHandlerKindFunction, "mouseup");
    ASSERT_NE(function, nullptr);
    EXPECT_NE(function, message);
    EXPECT_EQ(function->parameter_count, 2);

    ZVHandler *helper = Find(kZVHandlerKindFunction, "helper");
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->is_private, 1);
    // The kind has to match as well as the name: helper exists, but as a function, so asking for a
    // message of that name finds nothing.
    EXPECT_EQ(Find(kZVHandlerKindMessage, "helper"), nullptr);

    ZVHandler *getprop = Find(kZVHandlerKindGetProp, "uColor");
    ASSERT_NE(getprop, nullptr);
    EXPECT_EQ(getprop->has_key_parameter, 1);
    EXPECT_EQ(getprop->is_property, 1);
    ZVHandler *setprop = Find(kZVHandlerKindSetProp, "ucolor");
    ASSERT_NE(setprop, nullptr);
    // Only a name in brackets, as in uColor[which], counts as a key parameter. The setprop
    // handler's newValue is an ordinary parameter.
    EXPECT_EQ(setprop->has_key_parameter, 0);
    EXPECT_NE(Find(kZVHandlerKindBefore, "openCard"), nullptr);
    EXPECT_NE(Find(kZVHandlerKindAfter, "openCard"), nullptr);
    // "command" is another word for "on": the handler is filed under the message kind.
    EXPECT_NE(Find(kZVHandlerKindMessage, "doThis"), nullptr);
    EXPECT_EQ(Find(kZVHandlerKindMessage, "missing"), nullptr);
    EXPECT_TRUE(ZVHandlerlistHasHandler(&list, kZVHandlerKindMessage, ZVNameLookupCString("DoThis")));

    std::string descriptions = Descriptions();
    // A description gives the kind's letter, the name as the script spelled it, and the first and
    // last line. A private handler has a P in front of its letter, as in "PF helper 10 11".
    EXPECT_NE(descriptions.find("M mouseUp 2 4"), std::string::npos) << descriptions;
    EXPECT_NE(descriptions.find("PF helper 10 11"), std::string::npos) << descriptions;
    EXPECT_NE(descriptions.find("G uColor 12 13"), std::string::npos) << descriptions;
    EXPECT_NE(descriptions.find("A openCard 18 19"), std::string::npos) << descriptions;
    // Kinds in order message, function, getprop, setprop, before, after.
    EXPECT_LT(descriptions.find("M "), descriptions.find("F mouseUp"));
    EXPECT_LT(descriptions.find("B openCard"), descriptions.find("A openCard"));
}

TEST_F(HandlerListTest, CommentsOnlyAndManyHandlersAreFoundByName)
{
    // A script without any handler is not an error; it parses and leaves an empty list.
    ASSERT_TRUE(Parse("# nothing but comments\n-- here\n\n"));
    EXPECT_EQ(Descriptions(), "");

    // Enough handlers that the binary search matters.
    std::string script;
    // Names run from h0 to h59, each with an empty body. The look-ups below use a capital H to
    // show that case plays no part in the search, and h60 is the first name past the range.
    for (int i = 0; i < 60; i++)
        script += "on h" + std::to_string(i) + "\nend h" + std::to_string(i) + "\n";
    ASSERT_TRUE(Parse(script.c_str()));
    for (int i = 0; i < 60; i++)
        EXPECT_NE(Find(kZVHandlerKindMessage, ("H" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_EQ(Find(kZVHandlerKindMessage, "h60"), nullptr);
}

// A parse that fails keeps the handlers it parsed, and they are found by name whatever order
// the script gave them in.
TEST_F(HandlerListTest, HandlersOfAFailedParseAreFoundByName)
{
    // The names exist before the script, so the script's order (a stride through them) is not
    // the order of their keys.
    for (int i = 0; i < 60; i++)
        ZVNameLookupCString(("h" + std::to_string(i)).c_str());
    std::string script;
    // 37 and 60 share no factor, so i * 37 % 60 gives each number from 0 to 59 exactly once, in
    // the order 0, 37, 14, 51, 28 and so on. Every handler is defined once, but out of sequence.
    for (int i = 0; i < 60; i++)
        script += "on h" + std::to_string(i * 37 % 60) + "\nend h" + std::to_string(i * 37 % 60) + "\n";
    // The closing name does not match, so the parse fails at the very end, after all sixty message
    // handlers have been read.
    script += "function f\nend g\n";
    ASSERT_FALSE(Parse(script.c_str()));
    for (int i = 0; i < 60; i++)
        EXPECT_NE(Find(kZVHandlerKindMessage, ("h" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_EQ(Find(kZVHandlerKindMessage, "h60"), nullptr);
}

// Look-ups are answered from a cache; a new script, a second list and a list made again at the
// same address each answer their own handlers, found or not, right after the old ones were found.
TEST_F(HandlerListTest, LookUpsFollowScriptsParsedAgain)
{
    ASSERT_TRUE(Parse("on a\nend a\nfunction f\nend f"));
    ZVHandler *a = Find(kZVHandlerKindMessage, "a");
    ASSERT_NE(a, nullptr);
    // Asks for the same handler again under another case, and then for one that does not exist, so
    // that both a hit and a miss have been answered before the script is replaced.
    EXPECT_EQ(Find(kZVHandlerKindMessage, "A"), a);
    EXPECT_EQ(Find(kZVHandlerKindMessage, "b"), nullptr);
    ASSERT_NE(Find(kZVHandlerKindFunction, "f"), nullptr);

    // The new a takes a parameter and the old one took none. A parameter count of 1 below
    // therefore proves that the answer comes from the new script, which comparing addresses could
    // not, since memory may be reused.
    ASSERT_TRUE(Parse("on b\nend b\non a x\nend a"));
    EXPECT_NE(Find(kZVHandlerKindMessage, "b"), nullptr);
    ZVHandler *again = Find(kZVHandlerKindMessage, "a");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parameter_count, 1);
    EXPECT_EQ(Find(kZVHandlerKindFunction, "f"), nullptr);

    // Raw storage lets two lists live one after the other at exactly the same address, which two
    // ordinary objects would not guarantee. The alignment must be that of the list for the
    // placement new to be valid.
    alignas(ZVHandlerlist) unsigned char storage[sizeof(ZVHandlerlist)];
    auto parse_into = [](ZVHandlerlist *other, const char *script) {
        ZVStringRef text;
        EXPECT_TRUE(ZVStringCreateWithCString(script, text));
        EXPECT_TRUE(ZVHandlerlistParse(other, nullptr, text));
        ZVValueRelease(text);
    };
    auto find_in = [](ZVHandlerlist *other, const char *name) {
        ZVHandler *handler = nullptr;
        return ZVHandlerlistFind(other, kZVHandlerKindMessage, ZVNameLookupCString(name), handler) ==
               kZVParseStatusNormal;
    };
    ZVHandlerlist *other = new (storage) ZVHandlerlist();
    parse_into(other, "on c\nend c");
    EXPECT_TRUE(find_in(other, "c"));
    EXPECT_FALSE(find_in(other, "d"));
    EXPECT_FALSE(find_in(&list, "c"));
    // An object made by placement new has no delete; its destructor is called by hand before the
    // storage is used again.
    other->~ZVHandlerlist();
    other = new (storage) ZVHandlerlist();
    parse_into(other, "on d\nend d");
    // The name c was found at this very address a moment ago, so an answer remembered by address
    // and name alone would wrongly report it here.
    EXPECT_FALSE(find_in(other, "c"));
    EXPECT_TRUE(find_in(other, "d"));
    other->~ZVHandlerlist();
}

// Scripts with parse errors: the innermost code at its line and column, then the list's own
// code on top. The column is where the token before the current one began on the error's line
// (1 when that token lies on an earlier line).
TEST_F(HandlerListTest, ParseErrorsAtTheirPosition)
{
    struct Case
    {
        const char *script;
        const char *first; // code,line,column of the first entry
        const char *outer; // the code the list adds for the handler ("" for none)
    };
    // Worked through for "on foo a, A": the repeated name is noticed at the A in column 11, and
    // the token before it is the comma in column 9, hence 493,1,9. In "on foo name" the bad
    // parameter name follows foo, which begins in column 4, hence 170,1,4.
    static const Case kCases[] = {
        {"on mouseUp\nend mouseDown\n", "167,2,1", "165"},
        {"on put\nend put\n", "169,1,1", "165"},
        {"on length\nend length\n", "169,1,1", "165"},
        {"on foo name\nend foo\n", "170,1,4", "165"},
        {"on foo a, A\nend foo\n", "493,1,9", "165"},
        {"private getprop x\nend x\n", "165,1,1", ""},
        {"\n\non\n", "175,3,1", "165"},
        {"on foo\n  bar\n", "173,3,1", "165"},
        {"on foo\n  then\nend foo\n", "176,2,1", "165"},
        {"on foo\nend\n", "174,2,1", "165"},
        {"on foo", "171,1,1", "165"},
        {"on foo\n  12\nend foo\n", "173,2,1", "165"},
        {"on 12\nend 12\n", "169,1,1", "165"},
        {"getprop p[\nend p\n", "170,1,9", "165"},
    };
    for (const Case &c : kCases)
    {
        EXPECT_FALSE(Parse(c.script)) << c.script;
        EXPECT_EQ(FirstEntry(ZVParseErrorList), c.first) << c.script << "\n" << ListText(ZVParseErrorList);
        std::string text = ListText(ZVParseErrorList);
        if (c.outer[0] != '\0')
        {
            // The handler's code is in the second entry, which starts right after the first
            // newline. Only its three digits are compared, so the table says nothing about the
            // position of that outer entry.
            size_t line_end = text.find('\n');
            ASSERT_NE(line_end, std::string::npos) << c.script;
            EXPECT_EQ(text.substr(line_end + 1, 3), c.outer) << c.script << "\n" << text;
        }
        ZVErrorListClear(ZVParseErrorList);
    }

    // A failed parse keeps the handlers parsed before the failure.
    std::string partial;
    for (int i = 0; i < 20; i++)
        partial += "on p" + std::to_string(i) + "\nend p" + std::to_string(i) + "\n";
    // The handler first is complete and stays in the list, while second is closed by the wrong
    // name and must not be found, though its opening line was read.
    partial += "on first\nend first\non second\nend third\n";
    EXPECT_FALSE(Parse(partial.c_str()));
    for (int i = 0; i < 20; i++)
        EXPECT_NE(Find(kZVHandlerKindMessage, ("p" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_NE(Find(kZVHandlerKindMessage, "first"), nullptr);
    EXPECT_EQ(Find(kZVHandlerKindMessage, "second"), nullptr);
    // The next parse starts from a clear error list.
    EXPECT_TRUE(Parse("on a\nend a\n"));
    EXPECT_EQ(ListText(ZVParseErrorList), "");
}

TEST_F(HandlerListTest, ScriptLocalsGlobalsAndConstants)
{
    ASSERT_TRUE(Parse("on a\nend a\n"));
    ZVVariableReference *reference = nullptr;
    ZVNameRef declared = ZVNameLookupCString("sDeclared");
    ZVNameRef implicit = ZVNameLookupCString("sImplicit");
    // A script local declared without a value is empty and every handler sees it.
    ASSERT_TRUE(ZVHandlerlistNewScriptLocal(&list, declared, nullptr, true, reference));
    // The reference is an object handed to the caller, who deletes it. The variable it points at
    // stays with the list, where it can still be reached by its index.
    delete reference;
    ASSERT_TRUE(ZVHandlerlistNewScriptLocal(&list, implicit, nullptr, false, reference));
    delete reference;
    EXPECT_EQ(ValueOf(ZVHandlerlistGetScriptLocal(&list, 0)), "");
    // A declared local without a value counts as set to empty, not as unset. This is what sets it
    // apart from sImplicit, which was made with the flag false.
    EXPECT_FALSE(ZVVariableIsUnset(ZVHandlerlistGetScriptLocal(&list, 0)));

    ZVHandler *handler = Find(kZVHandlerKindMessage, "a");
    ASSERT_NE(handler, nullptr);
    reference = nullptr;
    ASSERT_EQ(ZVHandlerFindVariable(handler, ZVNameLookupCString("SDECLARED"), reference), kZVParseStatusNormal);
    // Compares variables by address: the handler must reach the list's own variable, not a copy
    // that merely holds an equal value.
    EXPECT_EQ(reference->variable, ZVHandlerlistGetScriptLocal(&list, 0));
    delete reference;
    // One made without a declaration and never set is passed over from a handler.
    EXPECT_EQ(ZVHandlerFindVariable(handler, implicit, reference), kZVParseStatusNoMatch);
    // The same name is found when the list is asked directly with the flag false, so the variable
    // does exist and it was the handler's search that skipped it.
    ASSERT_EQ(ZVHandlerlistFindVariable(&list, implicit, false, reference), kZVParseStatusNormal);
    delete reference;

    ZVStringRef names;
    ASSERT_TRUE(ZVHandlerlistGetLocalNames(&list, names));
    // The names come in the order the variables were made and in the spelling they were made with,
    // although the search above used another case.
    EXPECT_EQ(Text(names), "sDeclared,sImplicit");
    ZVValueRelease(names);

    // Globals are recorded once; constants become literals.
    ASSERT_TRUE(ZVHandlerlistAddGlobal(&list, ZVNameLookupCString("gCount")));
    ASSERT_TRUE(ZVHandlerlistAddGlobal(&list, ZVNameLookupCString("GCOUNT")));
    // gCount and GCOUNT are the same name, so the second call succeeds without adding an entry.
    EXPECT_EQ(list.global_count, 1);
    ASSERT_EQ(ZVHandlerFindVariable(handler, ZVNameLookupCString("gcount"), reference), kZVParseStatusNormal);
    EXPECT_EQ(reference->variable, ZVVariableLookupGlobal(ZVNameLookupCString("gCount")));
    delete reference;

    ZVStringRef value;
    ASSERT_TRUE(ZVStringCreateWithCString("42", value));
    ASSERT_TRUE(ZVHandlerlistAddConstant(&list, ZVNameLookupCString("kAnswer"), reinterpret_cast<ZVValueRef>(value)));
    ZVValueRelease(value);
    // The search makes a literal expression for the caller, who deletes it.
    ZVExpression *literal = nullptr;
    ASSERT_EQ(ZVHandlerFindConstant(handler, ZVNameLookupCString("KANSWER"), literal), kZVParseStatusNormal);
    ASSERT_NE(literal, nullptr);
    delete literal;
    EXPECT_EQ(ZVHandlerFindConstant(handler, ZVNameLookupCString("other"), literal), kZVParseStatusNoMatch);

    // "$" names are the environment's globals.
    ASSERT_EQ(ZVHandlerFindVariable(handler, ZVNameLookupCString("$HOME"), reference), kZVParseStatusNormal);
    delete reference;

    // "msg" is the engine's global once it exists, even undeclared.
    EXPECT_EQ(ZVHandlerFindVariable(handler, ZVNameLookupCString("msg"), reference), kZVParseStatusNoMatch);
    ZVVariable *msg;
    ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("msg"), msg));
    ASSERT_EQ(ZVHandlerFindVariable(handler, ZVNameLookupCString("MSG"), reference), kZVParseStatusNormal);
    EXPECT_EQ(reference->variable, msg);
    delete reference;
}

TEST_F(HandlerListTest, PreservedScriptLocalsKeepTheirValues)
{
    ASSERT_TRUE(Parse("on a\nend a\n"));
    ZVVariableReference *reference = nullptr;
    ASSERT_TRUE(ZVHandlerlistNewScriptLocal(&list, ZVNameLookupCString("sKeep"), nullptr, true, reference));
    delete reference;
    ZVStringRef value;
    ASSERT_TRUE(ZVStringCreateWithCString("kept", value));
    // Index 0 is the only script local at this point. The parse below has to drop the variable
    // itself and not just its value, which is why the count is checked.
    ASSERT_TRUE(ZVVariableSetValue(ZVHandlerlistGetScriptLocal(&list, 0), value));
    ZVValueRelease(value);

    // Without preserve variables a re-parse forgets them.
    ASSERT_TRUE(Parse("on a\nend a\n"));
    EXPECT_EQ(list.local_count, 0);
}

TEST_F(HandlerListTest, ParametersBindPerCall)
{
    // Each handler covers one way of binding: greet mixes a plain parameter, one by reference and
    // one named it; plain gets too few and too many arguments; uSize is a getprop handler without
    // a key.
    ASSERT_TRUE(Parse("on greet who, @where, it\nend greet\n"
                      "on plain a, b\nend plain\n"
                      "getprop uSize\nend uSize\n"));
    ZVHandler *plain = Find(kZVHandlerKindMessage, "plain");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->it, nullptr);
    EXPECT_EQ(plain->parameters[1].flags, 0);

    // Fewer arguments leave the missing ones empty; more are reachable beyond the declared.
    std::vector<std::string> seen;
    // The probe runs inside the call because the parameter containers exist only while the handler
    // is running. Parameter 0 is the handler's own name, and number 9, which was never passed,
    // gives an empty string; the brackets make that visible.
    AddProbe(plain, [&](ZVExecContext &run) {
        // The probe stays in the body and runs again in the second call, so the results of the
        // first have to go.
        seen.clear();
        for (uint16_t i = 0; i < plain->parameter_container_count; i++)
            seen.push_back(ValueOf(ZVHandlerGetParameterContainer(plain, i)->variable));
        ZVValueRef value;
        ASSERT_TRUE(ZVHandlerGetParameter(plain, run, 0, value));
        seen.push_back(Text(reinterpret_cast<ZVStringRef>(value)));
        ZVValueRelease(value);
        ASSERT_TRUE(ZVHandlerGetParameter(plain, run, 9, value));
        seen.push_back("[" + Text(reinterpret_cast<ZVStringRef>(value)) + "]");
        ZVValueRelease(value);
    });
    ZVParameter *one = Arguments({"x"});
    EXPECT_EQ(ZVHandlerExec(plain, ctxt, one), kZVExecStatusNormal);
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "", "plain", "[]"}));
    ZVParameterDeleteChain(one);
    // Two parameters are declared but three arguments passed, so three containers are made and the
    // probe sees x, y and z. With the single argument above there were still two containers, the
    // second one empty.
    ZVParameter *three = Arguments({"x", "y", "z"});
    EXPECT_EQ(ZVHandlerExec(plain, ctxt, three), kZVExecStatusNormal);
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "y", "z", "plain", "[]"}));
    ZVParameterDeleteChain(three);
    // Nothing of the frame outlives the call.
    EXPECT_EQ(plain->parameter_container_count, 0);
    EXPECT_EQ(plain->variable_count, 0);

    // A by-reference parameter needs a container: a literal argument cannot bind.
    ZVHandler *greet = Find(kZVHandlerKindMessage, "greet");
    ASSERT_NE(greet, nullptr);
    EXPECT_EQ(greet->parameters[1].flags, kZVHandlerParameterByReference);
    // The parameter named it is the handler's it.
    EXPECT_EQ(greet->local_count, 0);
    // The first text binds to who without trouble. The second falls to @where, which needs a
    // variable to refer to, so the call fails before any statement runs.
    ZVParameter *literal = Arguments({"me", "home"});
    EXPECT_EQ(ZVHandlerExec(greet, ctxt, literal), kZVExecStatusError);
    EXPECT_EQ(FirstEntry(ZVExecutionErrorList), "242,0,1");
    ZVParameterDeleteChain(literal);
    ZVErrorListClear(ZVExecutionErrorList);

    // A getprop handler without a key parameter skips the key part.
    ZVHandler *getprop = Find(kZVHandlerKindGetProp, "uSize");
    ASSERT_NE(getprop, nullptr);
    // Starts at a value the binding cannot give here, so a probe that never ran is not mistaken
    // for the expected 1.
    uint16_t bound = 99;
    AddProbe(getprop, [&](ZVExecContext &) { bound = getprop->parameter_container_count; });
    // The first argument stands for the key and the second for the value. The handler declares no
    // key, so only "v" is bound and the count is 1, not 2.
    ZVParameter *key = Arguments({"", "v"});
    EXPECT_EQ(ZVHandlerExec(getprop, ctxt, key), kZVExecStatusNormal);
    EXPECT_EQ(bound, 1);
    ZVParameterDeleteChain(key);
}

TEST_F(HandlerListTest, LocalsAreFreshInEachCall)
{
    ASSERT_TRUE(Parse("on count\nend count\n"));
    ZVHandler *handler = Find(kZVHandlerKindMessage, "count");
    ASSERT_NE(handler, nullptr);
    ZVVariableReference *reference = nullptr;
    ASSERT_TRUE(ZVHandlerNewLocal(handler, ZVNameLookupCString("tLocal"), nullptr, reference));
    delete reference;

    // The outer call sets its local, calls itself, and finds its value intact afterwards.
    std::vector<std::string> seen;
    int depth = 0;
    AddProbe(handler, [&](ZVExecContext &run) {
        // The new local was added last, so it is the final one in the handler's table, behind the
        // it that a handler also has.
        uint16_t index = handler->local_count - 1;
        ZVVariable *local = ZVHandlerGetLocalVariable(handler, index);
        seen.push_back(ValueOf(local)); // a local without a value reads as its own name
        // Only the first run goes in here: it sees depth 0 and raises it to 1, so the nested call
        // skips the branch and the recursion stops after one level.
        if (depth++ == 0)
        {
            ZVStringRef value;
            ASSERT_TRUE(ZVStringCreateWithCString("outer", value));
            ASSERT_TRUE(ZVVariableSetValue(local, value));
            ZVValueRelease(value);
            ZVVariableClearUnset(local);
            EXPECT_EQ(ZVHandlerExec(handler, run, nullptr), kZVExecStatusNormal);
            // The local is fetched again and not taken from the earlier pointer, so this checks
            // that the handler's table shows the outer call's frame once the inner call has gone.
            seen.push_back(ValueOf(ZVHandlerGetLocalVariable(handler, index)));
        }
    });
    EXPECT_EQ(ZVHandlerExec(handler, ctxt, nullptr), kZVExecStatusNormal);
    // In order: the outer call before it sets the local, the inner call with a fresh local of its
    // own, and the outer call again with its value kept.
    EXPECT_EQ(seen, (std::vector<std::string>{"tLocal", "tLocal", "outer"}));
}

TEST_F(HandlerListTest, StatusesEndTheBody)
{
    ASSERT_TRUE(Parse("on run\nend run\n"));
    ZVHandler *handler = Find(kZVHandlerKindMessage, "run");
    ASSERT_NE(handler, nullptr);
    ZVExecStatus next = kZVExecStatusNormal;
    int after = 0;
    // Two probes form the body. The first ends with whatever status the test has put in next, and
    // the second counts whether the body went on, so one parsed handler serves every case.
    AddProbe(handler, [&](ZVExecContext &run) { run.status = next; });
    AddProbe(handler, [&](ZVExecContext &) { after++; });

    struct Case
    {
        ZVExecStatus status;
        ZVExecStatus answer;
        bool continues;
    };
    // Exit and return end the body but count as a normal call, while pass and exit all handlers
    // are answered as they are. An exit repeat that reaches the handler has no loop to end and
    // becomes an error.
    static const Case kCases[] = {
        {kZVExecStatusNormal, kZVExecStatusNormal, true},      {kZVExecStatusExitHandler, kZVExecStatusNormal, false},
        {kZVExecStatusReturn, kZVExecStatusNormal, false},     {kZVExecStatusPass, kZVExecStatusPass, false},
        {kZVExecStatusExitRepeat, kZVExecStatusError, false},  {kZVExecStatusError, kZVExecStatusError, false},
        {kZVExecStatusExitAllHandlers, kZVExecStatusExitAllHandlers, false},
    };
    for (const Case &c : kCases)
    {
        after = 0;
        next = c.status;
        // The flag is global and a pass sets it, so it is cleared before each call; otherwise the
        // case after the pass would still see it as true.
        ZVHandlerPassed = false;
        EXPECT_EQ(ZVHandlerExec(handler, ctxt, nullptr), c.answer) << c.status;
        EXPECT_EQ(after, c.continues ? 1 : 0) << c.status;
        EXPECT_EQ(ZVHandlerPassed, c.status == kZVExecStatusPass);
        if (c.answer == kZVExecStatusError)
            EXPECT_EQ(ListText(ZVExecutionErrorList).substr(0, 4), "241,") << c.status;
        ZVErrorListClear(ZVExecutionErrorList);
    }

    // An abort (exit to top, the debugger) ends the body after the statement, answering 1; an
    // error under an abort answers 1 too.
    static const ZVExecStatus kAborted[] = {kZVExecStatusNormal, kZVExecStatusError};
    for (ZVExecStatus status : kAborted)
    {
        after = 0;
        next = status;
        // The abort flag is global too and is lowered again after the call, since a handler
        // started with it raised stops after its first statement.
        ZVExecAbort = true;
        EXPECT_EQ(ZVHandlerExec(handler, ctxt, nullptr), kZVExecStatusNormal) << status;
        EXPECT_EQ(after, 0);
        ZVExecAbort = false;
        ZVErrorListClear(ZVExecutionErrorList);
    }
}

TEST_F(HandlerListTest, DoTextsThatDoNotParse)
{
    ASSERT_TRUE(Parse("on run\nend run\n"));
    ZVHandler *handler = Find(kZVHandlerKindMessage, "run");
    ASSERT_NE(handler, nullptr);
    struct Case
    {
        const char *text;
        const char *first;
    };
    // The position 7,3 is the one given to ZVHandlerDoScript below, the place of the "do"
    // statement. An error in the text is reported there and not at a line and column inside the
    // text.
    static const Case kCases[] = {{"12", "166,7,3"}, {"then", "167,7,3"}, {"else\n", "167,7,3"}};
    for (const Case &c : kCases)
    {
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithCString(c.text, text));
        // Every case leaves the context in the error state, so the status is reset; otherwise a
        // text that wrongly succeeded could still look like a failure.
        ctxt.status = kZVExecStatusNormal;
        ZVHandlerDoScript(handler, ctxt, text, 7, 3);
        EXPECT_EQ(ctxt.status, kZVExecStatusError) << c.text;
        EXPECT_EQ(FirstEntry(ZVExecutionErrorList), c.first) << c.text;
        ZVErrorListClear(ZVExecutionErrorList);
        ZVValueRelease(text);
    }
    // "do" turns explicit variables off only while it parses.
    ZVExplicitVariables = 1;
    ZVStringRef empty;
    // A text with nothing but line ends has no statement to run and is not an error.
    ASSERT_TRUE(ZVStringCreateWithCString("\n\n", empty));
    ctxt.status = kZVExecStatusNormal;
    ZVHandlerDoScript(handler, ctxt, empty, 1, 1);
    EXPECT_EQ(ctxt.status, kZVExecStatusNormal);
    EXPECT_EQ(ZVExplicitVariables, 1);
    ZVExplicitVariables = 0;
    ZVValueRelease(empty);
    // Without a handler there is nothing to run in.
    ZVHandlerDoScript(nullptr, ctxt, ZVEmptyString, 1, 1);
    // The call before this one ended normally, so the error status can only come from the missing
    // handler.
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
}

} // namespace

namespace
{

TEST_F(HandlerListTest, ScriptDeclarationsParse)
{
    ASSERT_TRUE(Parse("local sCount, sName = \"x\"\n"
                      "global gShared\n"
                      "constant kLimit = 5\n"
                      "on a\n"
                      "  local tInner\n"
                      "end a\n"))
        << ListText(ZVParseErrorList);
    // The list counts only what is declared outside handlers; tInner belongs to the handler a and
    // is not among the two.
    EXPECT_EQ(list.local_count, 2);
    EXPECT_EQ(list.global_count, 1);
    EXPECT_EQ(list.constant_count, 1);
    // Declared without a value: empty, and visible from every handler.
    EXPECT_EQ(ValueOf(ZVHandlerlistGetScriptLocal(&list, 0)), "");
    EXPECT_EQ(ValueOf(ZVHandlerlistGetScriptLocal(&list, 1)), "x");
    ZVHandler *handler = Find(kZVHandlerKindMessage, "a");
    ASSERT_NE(handler, nullptr);
    ZVVariableReference *reference = nullptr;
    ASSERT_EQ(ZVHandlerFindVariable(handler, ZVNameLookupCString("scount"), reference), kZVParseStatusNormal);
    EXPECT_EQ(reference->variable, ZVHandlerlistGetScriptLocal(&list, 0));
    delete reference;
    // "it" and the handler's own local.
    ZVStringRef names;
    ASSERT_TRUE(ZVHandlerGetLocalNames(handler, names));
    EXPECT_EQ(Text(names), "it,tInner");
    ZVValueRelease(names);
    ASSERT_TRUE(ZVHandlerGetVariableNames(handler, true, names));
    // Each group has a line of its own: an empty first line, then the handler's locals, the script
    // locals and the globals. The constant kLimit is not listed.
    EXPECT_EQ(Text(names), "\nit,tInner\nsCount,sName\ngShared");
    ZVValueRelease(names);

    // A declaration that does not parse stops the script with 172.
    EXPECT_FALSE(Parse("local 12\non a\nend a\n"));
    EXPECT_NE(ListText(ZVParseErrorList).find("172,"), std::string::npos) << ListText(ZVParseErrorList);
}

TEST_F(HandlerListTest, ValueTexts)
{
    ASSERT_TRUE(Parse("constant kBase = 40\non a\nend a\n"));
    ZVHandler *handler = Find(kZVHandlerKindMessage, "a");
    ASSERT_NE(handler, nullptr);
    struct Case
    {
        const char *text;
        const char *value; // none: the text does not parse
    };
    // The last two texts fail for different reasons: "1 +" lacks an operand, while "1 2" begins
    // with a complete expression but has text left over, which is not accepted either.
    static const Case kCases[] = {
        {"1 + 2", "3"}, {"kBase", "40"}, {"\"a\" & \"b\"", "ab"}, {"1 +", nullptr}, {"1 2", nullptr},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithCString(c.text, text));
        ctxt.status = kZVExecStatusNormal;
        ZVValueRef value = nullptr;
        bool ok = ZVHandlerEvalExpression(handler, ctxt, text, value);
        EXPECT_EQ(ok, c.value != nullptr) << c.text;
        if (ok)
        {
            ZVStringRef string;
            // The value need not be a string, so it is compared through its description. That may
            // hold more than the bare value, which is why the check below searches for the text
            // and does not demand equality.
            ASSERT_TRUE(ZVValueCopyDescription(value, string));
            std::string shown = Text(string);
            ZVValueRelease(string);
            EXPECT_NE(shown.find(c.value), std::string::npos) << c.text << " gave " << shown;
        }
        else
        {
            EXPECT_EQ(ctxt.status, kZVExecStatusError) << c.text;
            // A text that does not parse leaves its errors in the parse-error list only.
            EXPECT_EQ(ListText(ZVExecutionErrorList), "") << c.text;
        }
        ZVValueRelease(value);
        ZVValueRelease(text);
        // The parse errors of a failed case are cleared so that they cannot show up in the next
        // one.
        ZVErrorListClear(ZVParseErrorList);
    }
}

} // namespace

namespace
{

TEST_F(HandlerListTest, DoTextsRunInTheRunningHandler)
{
    ASSERT_TRUE(Parse("on run\nend run\n"));
    ZVHandler *handler = Find(kZVHandlerKindMessage, "run");
    ASSERT_NE(handler, nullptr);
    // Taken before any "do" text runs, so that the locals such a text adds can be told from those
    // the handler had already.
    uint16_t declared = handler->local_count;
    std::string seen;
    ZVExecStatus failed_status = kZVExecStatusNormal;
    std::string failed_errors;
    // Everything happens inside a probe because the handler has to be running: a local declared by
    // one "do" text can be read by a later text only within the same call.
    AddProbe(handler, [&](ZVExecContext &run) {
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithCString("local tX = 5", text));
        ZVHandlerDoScript(handler, run, text, 3, 2);
        ZVValueRelease(text);
        EXPECT_EQ(run.status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList) << ListText(ZVParseErrorList);
        ZVValueRef value = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString("tX", text));
        // tX was declared by the previous text, and evaluating it in the same handler finds the
        // value 5. If the evaluation fails, seen stays empty and the check after the call reports
        // it.
        if (ZVHandlerEvalExpression(handler, run, text, value))
        {
            ZVStringRef string;
            if (ZVValueCopyDescription(value, string))
                seen = Text(string);
            ZVValueRelease(string);
        }
        ZVValueRelease(value);
        ZVValueRelease(text);

        // A statement that fails stops the text with 162 at the "do" statement's position.
        ASSERT_TRUE(ZVStringCreateWithCString("noSuchHandlerAnywhere", text));
        run.status = kZVExecStatusNormal;
        // Cleared so that the errors copied below come from this text alone.
        ZVErrorListClear(ZVExecutionErrorList);
        ZVHandlerDoScript(handler, run, text, 3, 2);
        failed_status = run.status;
        failed_errors = ListText(ZVExecutionErrorList);
        ZVValueRelease(text);
        ZVErrorListClear(ZVExecutionErrorList);
        // The failure was expected and has been recorded, so it is taken back. Left as an error,
        // it would end the body and make ZVHandlerExec answer with an error too.
        run.status = kZVExecStatusNormal;
    });
    EXPECT_EQ(ZVHandlerExec(handler, ctxt, nullptr), kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    EXPECT_NE(seen.find('5'), std::string::npos) << seen;
    EXPECT_EQ(failed_status, kZVExecStatusError);
    EXPECT_NE(failed_errors.find("162,3,2"), std::string::npos) << failed_errors;
    // The local a "do" text declared is forgotten when the call ends.
    EXPECT_EQ(handler->local_count, declared);
}

} // namespace

namespace
{

// The object's callbacks report through these globals. They keep their values between parses, so
// the test clears the reset counter before the parse it wants to observe.
std::vector<int32_t> g_remap;
uint32_t g_remap_new_count = 0;
int g_resets = 0;
// An object that serves as a parent script and records what its uses are told.
class ParentScriptObject : public ZVTestScriptObject
{
public:
    uint8_t getparentscriptflags() override { return 2; }
    void remapparentscriptlocals(const int32_t *map, uint32_t map_count, ZVVariable **, uint32_t new_count) override
    {
        // The map has one entry for each old script local, in old index order, giving the index in
        // the new script or -1 when the name is gone. It is copied, so the test can look at it
        // after the parse has returned.
        g_remap.assign(map, map + map_count);
        g_remap_new_count = new_count;
    }
    void resetparentscriptlocals() override { g_resets++; }
};

TEST_F(HandlerListTest, PreservedScriptLocalsCarryOverToParentScriptUses)
{
    ParentScriptObject parent;
    ZVScriptObject *object = &parent;
    // Unlike the fixture's Parse, this passes the object, which is needed for the list to report
    // its changes to a parent script's uses.
    auto parse = [&](const char *script) {
        ZVStringRef text;
        EXPECT_TRUE(ZVStringCreateWithCString(script, text));
        bool ok = ZVHandlerlistParse(&list, object, text);
        ZVValueRelease(text);
        return ok;
    };

    // Preserving is switched on for the whole process, so it has to be switched off again before
    // the test ends; PreservedScriptLocalsKeepTheirValues expects it to be off.
    ZVPreserveVariables = 1;
    ASSERT_TRUE(parse("local sGone, sKeep\non a\nend a\n"));
    ZVStringRef value;
    ASSERT_TRUE(ZVStringCreateWithCString("kept", value));
    ASSERT_TRUE(ZVVariableSetValue(ZVHandlerlistGetScriptLocal(&list, 1), value));
    ZVValueRelease(value);

    g_resets = 0;
    // SKEEP is the same name as sKeep in another case, so it takes over the old value. The new
    // sNew takes index 0, where sGone used to be, and must start empty and not inherit by
    // position.
    ASSERT_TRUE(parse("local sNew\nlocal SKEEP\non a\nend a\n"));
    EXPECT_EQ(ValueOf(ZVHandlerlistGetScriptLocal(&list, 1)), "kept");
    EXPECT_EQ(ValueOf(ZVHandlerlistGetScriptLocal(&list, 0)), "");
    // The old index 0, sGone, has no successor and maps to -1. The old index 1, sKeep, is again at
    // index 1 in the new script.
    EXPECT_EQ(g_remap, (std::vector<int32_t>{-1, 1}));
    EXPECT_EQ(g_remap_new_count, 2u);
    EXPECT_EQ(g_resets, 0);

    // A failed parse tells the uses to start again.
    EXPECT_FALSE(parse("local sKeep\non a\nend b\n"));
    EXPECT_EQ(g_resets, 1);

    ZVPreserveVariables = 0;
    // The list was parsed for an object that is a local of this test and is gone before TearDown
    // runs, so the list is emptied while the object still exists. TearDown then destructs the
    // already empty list once more.
    ZVHandlerlistDestruct(&list);
}

} // namespace

namespace
{

TEST_F(HandlerListTest, DoOutsideARunningCallLeavesNoLocals)
{
    ASSERT_TRUE(Parse("on run\nend run\n"));
    ZVHandler *handler = Find(kZVHandlerKindMessage, "run");
    ASSERT_NE(handler, nullptr);
    uint16_t declared = handler->local_count;
    ZVStringRef text;
    ASSERT_TRUE(ZVStringCreateWithCString("local tStray", text));
    ctxt.status = kZVExecStatusNormal;
    // Called directly and not from a probe, so no call is running whose end could remove the
    // local. The text still runs normally, and the count must be back at its old value as soon as
    // it returns.
    ZVHandlerDoScript(handler, ctxt, text, 1, 1);
    EXPECT_EQ(ctxt.status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    EXPECT_EQ(handler->local_count, declared);
    ZVValueRelease(text);
}

} // namespace
