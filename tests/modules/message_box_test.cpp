// The message box without a user interface, and the Ide routines over stand-in services.

#include "modules/message_box.h"

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "support/script_object_double.h"
#include "system/mode_hooks.h"
#include "system/services.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/name_constants.h"
#include "script/object_services.h"

#include <gtest/gtest.h>

#include "support/wired_scope.h"

#include <string>

namespace
{

// Checks what showing, editing and putting into the message box do when parts of the interface are
// absent or replaced by doubles. The doubles write what they saw into the statics below, and each
// test compares those with the execution status or with captured standard output. The fixture
// builds the value library, error lists, constants, button and context for each test, then takes
// them down and clears the global flags a test may have set.
bool s_locked_during_send = true;
int s_edit_sends = 0;
std::string s_stored;

// The script's object, a button that counts the "editScript" messages it is sent.
class EditedButton : public ZVTestScriptObject
{
public:
    ZVExecStatus sendeditscript(ZVValueRef) override
    {
        s_edit_sends++;
        // Copies the global lock as it stands during the send, because by the time the caller
        // returns it is set again. The flag starts as true, so a send that never came could not
        // pass for an unlocked one.
        s_locked_during_send = ZVLockMessages;
        return kZVExecStatusNormal;
    }
};
ZVObject *kButton = nullptr; // made once the value library runs

class RecordingMessageBox final : public ZVModeMessageBox
{
public:
    bool StoreMessageVariable(ZVValueRef value, uint32_t mode) override
    {
        s_stored += std::to_string(mode) + ":" + ZVStringGetNativeCString(reinterpret_cast<ZVStringRef>(value)) + ";";
        // True means the value was accepted, so the caller raises no error 467.
        return true;
    }
};

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ASSERT_TRUE(ZVNameConstantsInitialize());
        kButton = new EditedButton();
        // The context takes the button as its object, so the button has to exist first.
        ZVExecContextInit(ctxt, kButton, nullptr, nullptr);
        s_edit_sends = 0;
        s_stored.clear();
    }
    void TearDown() override
    {
        ZVMessageBoxForget();
        // The context goes before the button it was set up with, and both go before the foundation
        // is finalized.
        ZVExecContextDestroy(ctxt);
        ZVNoUserInterface = false;
        ZVLockMessages = false;
        delete kButton;
        kButton = nullptr;
        ZVNameConstantsFinalize();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }
    ZVExecContext ctxt;
};

TEST_F(MessageBoxTest, WithoutAUserInterfaceValuesGoToStandardOutputEachEndedByLF)
{
    ZVNoUserInterface = true;
    // An LF is added only where the text does not already end in one: "two\nlines\n" gains none,
    // while the empty value still prints a line of its own.
    const char *kValues[] = {"hello", "two\nlines\n", "", "\n"};
    testing::internal::CaptureStdout();
    for (const char *text : kValues)
    {
        ZVStringRef value;
        ASSERT_TRUE(ZVStringCreateWithCString(text, value));
        ZVMessageBoxShow(reinterpret_cast<ZVValueRef>(value));
        ZVValueRelease(value);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\ntwo\nlines\n\n\n");
}

TEST_F(MessageBoxTest, WithoutAMessageBoxStackNothingHappens)
{
    ZVStringRef value;
    ASSERT_TRUE(ZVStringCreateWithCString("quiet", value));
    testing::internal::CaptureStdout();
    ZVMessageBoxShow(reinterpret_cast<ZVValueRef>(value));
    ZVIdeExecShowMessageBox(ctxt);
    ZVIdeExecHideMessageBox(ctxt);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ctxt.status, kZVExecStatusNormal);
    ZVValueRelease(value);
}

TEST_F(MessageBoxTest, EditScriptIsDeliveredWhileMessagesAreLocked)
{
    // The lock is set by the test, must be lifted for the one send, and must be back afterwards.
    ZVLockMessages = true;
    ZVIdeExecEditScriptOfObject(ctxt, kButton, nullptr);
    EXPECT_EQ(s_edit_sends, 1);
    EXPECT_FALSE(s_locked_during_send);
    EXPECT_TRUE(ZVLockMessages);
}

TEST_F(MessageBoxTest, PutIntoMessageMapsPrepositionsAndARefusalIsError467)
{
    ZVStringRef value;
    ASSERT_TRUE(ZVStringCreateWithCString("v", value));
    // The engine's message box refuses: it keeps no message variable for the output.
    ZVIdeExecPutIntoMessage(ctxt, reinterpret_cast<ZVValueRef>(value), 7);
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    ZVStringRef errors;
    ASSERT_TRUE(ZVErrorListCopyText(ZVExecutionErrorList, errors));
    EXPECT_EQ(std::string(ZVStringGetNativeCString(errors)).substr(0, 4), "467,");
    ZVValueRelease(errors);

    RecordingMessageBox recording;
    // Declared after the recorder, so the scope ends before the object it points to is destroyed.
    ZVWiredScope<ZVModeMessageBox> recording_scope(ZVTheModeMessageBox, &recording);
    // The refused put left the status at error; starting again from normal lets the last check
    // show that none of the accepted puts failed.
    ctxt.status = kZVExecStatusNormal;
    // 7 is kind 1 (into), 4 kind 3, anything else kind 2 (after).
    for (ZVPutPreposition preposition : {7u, 4u, 0u})
        ZVIdeExecPutIntoMessage(ctxt, reinterpret_cast<ZVValueRef>(value), preposition);
    EXPECT_EQ(s_stored, "0:v;0:v;1:v;");
    EXPECT_EQ(ctxt.status, kZVExecStatusNormal);
    ZVValueRelease(value);
}

} // namespace
