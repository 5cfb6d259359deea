// A small world for the stack and card tests: the foundation, the error lists, the object
// model's and the stack layer's services, a control class whose type the test chooses, a stack
// class that records the messages that reach it, and helpers to build stacks with cards and
// controls.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "foundation/foundation.h"
#include "engine/engine.h"
#include "system/mode_hooks.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object_handle.h"
#include "objects/object_script.h"
#include "modules/global_properties.h"
#include "objects/object_services_install.h"
#include "objects/stack_file_stream.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/property_expression.h"
#include "script/variable.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "objects/stack_object_services.h"
#include "stacks/object_references.h"
#include "support/message_box.h"
#include "support/redraw_hosts.h"
#include "support/wired_scope.h"

namespace stacktest
{

inline std::string Text(ZVStringRef string)
{
    if (string == nullptr)
        return "<none>";
    char *utf8 = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToUTF8(string, utf8, count))
        return "<failed>";
    std::string text(utf8, count);
    ZVMemoryDeallocate(utf8);
    return text;
}
inline std::string Text(ZVNameRef name) { return name == nullptr ? "<none>" : Text(ZVNameGetString(name)); }

inline ZVStringRef Str(const char *text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(text, string));
    return string;
}

// Whether the execution-error list holds the code (each line starts "code,").
inline bool HasExecutionError(uint16_t code)
{
    ZVStringRef text = nullptr;
    if (!ZVErrorListCopyText(ZVExecutionErrorList, text))
        return false;
    std::string all = "\n" + Text(text);
    ZVValueRelease(text);
    return all.find("\n" + std::to_string(code) + ",") != std::string::npos;
}

// The text of "msg", empty when it has none.
inline std::string MessageText(ZVObject *context)
{
    ZVValueRef value = ZVVariableGetValue(ZVVariableLookupGlobalWithCString("msg"));
    ZVStringRef string = nullptr;
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, context, nullptr, nullptr);
    std::string out = value != nullptr && ZVExecContextConvertToString(ctxt, value, string) ? Text(string) : "";
    ZVValueRelease(string);
    ZVExecContextDestroy(ctxt);
    return out;
}

// Empties "msg" and the error lists, makes the text the stack's script and sends "test" to the
// stack's current card; answers what the handlers put into "msg", or "parse error".
inline std::string RunStackTest(ZVStack *stack, const std::string &script)
{
    ZVVariableSetValue(ZVVariableLookupGlobalWithCString("msg"), reinterpret_cast<ZVValueRef>(ZVEmptyString));
    ZVErrorListClear(ZVExecutionErrorList);
    ZVErrorListClear(ZVParseErrorList);
    ZVStringRef text = Str(script.c_str());
    bool set = ZVObjectSetScriptText(stack, text);
    ZVValueRelease(text);
    if (!set || !ZVObjectParseScript(stack, false, true))
        return "parse error";
    ZVObjectSend(stack->curcard, ZVNameLookupCString("test"), nullptr, true, false, false);
    return MessageText(stack);
}

// The messages that reached the stacks of the test, as "stack:message".
inline std::vector<std::string> &Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// A stack that notes every message it handles before its own path runs.
class ListeningStack : public ZVStack
{
public:
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from) override
    {
        Heard().push_back(Text(name) + ":" + Text(message));
        return ZVStack::handle(kind, message, parameters, pass_from);
    }
};

// A control of a chosen type that can be copied and written as a record of its own.
class TestControl : public ZVObject
{
public:
    ZVObjectType type = kZVObjectTypeButton;
    explicit TestControl(ZVObjectType t = kZVObjectTypeButton) : type(t) {}
    TestControl(const TestControl &source) : ZVObject(source), type(source.type) {}
    ZVObjectType gettype() override { return type; }
};

class StackFixture : public ::testing::Test
{
protected:
    std::vector<ZVStack *> made;
    TestMessageBox message_box;
    std::optional<ZVWiredScope<ZVModeMessageBox>> message_box_scope;
    // The controls here are mostly stand-ins (TestControl) that the stack layer's redraw does not
    // know: a property change redraws nothing and a new rectangle is only applied. Tests of the
    // redraw put the stack layer's back with UseStackRedraws.
    redrawhosts::NoRedraws no_redraws;
    std::optional<ZVWiredScope<ZVObjectRedrawHost>> no_redraws_wired{std::in_place, ZVTheObjectRedrawHost,
                                                                     &no_redraws};
    void UseStackRedraws() { no_redraws_wired.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVObjectModelInstallServices();
        ZVStacksInstallServices();
        ZVStackFileVersion = 7000;
        ZVIOByteSwap = true;
        ZVIOMacCharset = false;
        Heard().clear();
    }

    void TearDown() override
    {
        for (ZVStack *stack : made)
            ZVObjectDelete(stack);
        made.clear();
        ZVObjectFreeScheduled();
        ZVDefaultStack = nullptr;
        ZVTopStack = nullptr;
        ZVHomeStack = nullptr;
        ZVStaticDefaultStack = nullptr;
        ZVLockMessages = false;
        ZVErrorObject = nullptr;
        message_box_scope.reset();
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // A "put" without a container fills "msg" (scripts name the stack's objects through the
    // stacks' lookups, wired as in the engine).
    void InstallScriptServices()
    {
        message_box_scope.emplace(ZVTheModeMessageBox, &message_box);
        ZVVariable *variable;
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("msg"), variable));
    }

    // A stack owned by itself as its own message path's end (no dispatcher in these tests), with
    // the given number of cards.
    template <typename T = ZVStack> T *MakeStack(const char *name, uint32_t card_count)
    {
        T *stack = new T();
        ZVObjectSetNameFromCString(stack, name);
        stack->owner = stack;
        for (uint32_t i = 0; i < card_count; i++)
        {
            ZVCard *card = nullptr;
            EXPECT_TRUE(ZVStackCreateCard(stack, card));
        }
        made.push_back(stack);
        return stack;
    }

    // A control of the stack placed on the card at the top layer.
    template <typename C = TestControl> C *Place(ZVStack *stack, ZVCard *card, ZVObjectType type, const char *name)
    {
        C *control = new C(type);
        control->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(control, name);
        ZVStackAppendControl(stack, control);
        EXPECT_TRUE(ZVCardAppendRefId(card, control->id));
        return control;
    }
};

} // namespace stacktest
