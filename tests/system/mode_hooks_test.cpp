// Tests of the installer mode's hooks: the fixed answers, the start-up error box, the hooks
// that go up to the statements, stacks, dispatcher, project and display through their
// interfaces, the output hook's store modes and the server properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "support/wired_scope.h"

namespace
{

// Drives the installer mode's hooks in two ways: some are called directly and must give a constant
// answer, while others are called with fake upper layers wired in, and the answers and the log of
// calls show which interface was reached. The fakes come in two steps, a class that answers
// nothing and one derived from it that overrides a few answers. Handles for stacks, statements and
// windows are just addresses of these four bytes, meant to be compared and not read.
char g_objects[4];
// Byte 0 serves both as the default stack and, in the fakes, as that stack's window; byte 3 is the
// native window.
ZVStack *const kDefaultStack = reinterpret_cast<ZVStack *>(&g_objects[0]);
ZVStack *const kTopStack = reinterpret_cast<ZVStack *>(&g_objects[1]);
ZVStatement *const kInternalStatement = reinterpret_cast<ZVStatement *>(&g_objects[2]);

std::string TextOf(ZVStringRef string)
{
    char *text = nullptr;
    if (!ZVStringConvertToCString(string, text))
        return "<none>";
    std::string result = text;
    ZVMemoryDeallocate(text);
    return result;
}

class ModeHooksTest : public ::testing::Test
{
protected:
    // The foundation goes up and down around each test, so strings and names made in a test belong
    // inside that span.
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

TEST_F(ModeHooksTest, FixedAnswers)
{
    // The hooks run while the array is being built, in the order of the rows; the loop afterwards
    // only compares the stored answers and names the hook that failed.
    struct Case
    {
        const char *hook;
        bool answer;
        bool expected;
    };
    ZVStringRef text = ZVEmptyString;
    // Stays null through the refused EncryptHook call, which is checked after the loop: a refusal
    // must not hand out a string.
    ZVStringRef result = nullptr;
    ZVValueRef array = nullptr;
    const Case cases[] = {
        {"ArgumentZeroIsExecutable", ZVModeArgumentZeroIsExecutable(), true},
        {"OpenCommandLineStacks", ZVModeOpenCommandLineStacks(), false},
        {"FreeCursors", ZVModeFreeCursors(), true},
        {"EncryptHook", ZVModeEncryptHook(text, result), false},
        {"CanAccessHost", ZVModeCanAccessHost(text), false},
        {"CanLoadSecurityLibrary", ZVModeCanLoadSecurityLibrary(), false},
        {"MessageBoxHook", ZVModeMessageBoxHook(text), false},
        {"StackFileHook", ZVModeStackFileHook(nullptr, nullptr), false},
        {"FlatArrayWriteHook", ZVModeFlatArrayWriteHook(nullptr, nullptr), false},
        {"FlatArrayReadHook", ZVModeFlatArrayReadHook(nullptr, array), false},
        {"OpenStackHook", ZVModeOpenStackHook(kDefaultStack), true},
        {"DestroyPlayerWindow", ZVModeDestroyPlayerWindow(), true},
        {"HomeStackCheck", ZVModeHomeStackCheck(kDefaultStack), false},
        {"UsePixelScale", ZVModeUsePixelScale(), true},
        {"ObjectHook with an argument", ZVModeObjectHook(&g_objects[3]), true},
        {"ObjectHook without", ZVModeObjectHook(nullptr), false},
        {"UsesSystemWindows", ZVModeUsesSystemWindows(), true},
        {"OutputRaw", ZVModeOutputRaw(reinterpret_cast<ZVValueRef>(text)), false},
        {"SetSessionSavePath", ZVModeSetSessionSavePath(text), true},
        {"SetSessionCookieName", ZVModeSetSessionCookieName(text), true},
        {"SetSessionId", ZVModeSetSessionId(text), true},
        {"SetSessionLifetime", ZVModeSetSessionLifetime(30), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.hook;
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(ZVModeCreateFunction(1), nullptr);
    EXPECT_EQ(ZVModeGetErrorMode(), 0u);
    EXPECT_EQ(ZVModeGetOutputTextEncoding(), 1u);
    EXPECT_EQ(ZVModeGetOutputLineEndings(), 2u);
    // The setters must have no effect. The values 3, 4 and 0 all differ from the fixed 0, 1 and 2,
    // so a setter that stored its argument would show.
    ZVModeSetErrorMode(3);
    ZVModeSetOutputTextEncoding(4);
    ZVModeSetOutputLineEndings(0);
    EXPECT_EQ(ZVModeGetErrorMode(), 0u);
    EXPECT_EQ(ZVModeGetOutputTextEncoding(), 1u);
    EXPECT_EQ(ZVModeGetOutputLineEndings(), 2u);
    // SetSessionLifetime(30) succeeded in the table above, yet the getter still answers 0.
    EXPECT_EQ(ZVModeGetSessionLifetime(), 0);

    // These four share one signature and one contract: they succeed and hand the caller an empty
    // string to release.
    bool (*const session_getters[])(ZVStringRef &) = {ZVModeGetSessionSavePath, ZVModeGetSessionCookieName,
                                                       ZVModeGetSessionId, ZVModeGetResourcesFolder};
    // The system object may already exist from another test in the same process, so it is created
    // only when absent.
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    for (auto getter : session_getters)
    {
        ZVStringRef value = nullptr;
        ASSERT_TRUE(getter(value));
        EXPECT_EQ(TextOf(value), "");
        ZVValueRelease(value);
    }

    ZVNameRef environment = nullptr;
    ASSERT_TRUE(ZVModeGetEnvironment(environment));
    // Only the name is released below; the string taken from it is not released separately.
    EXPECT_EQ(TextOf(ZVNameGetString(environment)), "installer");
    ZVValueRelease(environment);
}

TEST_F(ModeHooksTest, StartupErrorShowsTheResultOrUnknownReason)
{
    ZVStringRef failure, empty;
    ASSERT_TRUE(ZVStringCreateWithCString("installer corrupted", failure));
    ASSERT_TRUE(ZVStringCreateWithCString("", empty));
    ZVNameRef name;
    // The length is passed explicitly: "no disk" is 7 characters without the terminator.
    ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("no disk"), 7, name));
    struct Case
    {
        // Deliberately of mixed kinds: a filled string and a name supply their own text, while an
        // empty string, null and a boolean all fall back to "unknown reason".
        ZVValueRef result;
        const char *message;
    };
    const Case cases[] = {
        {reinterpret_cast<ZVValueRef>(failure), "installer corrupted"},
        {reinterpret_cast<ZVValueRef>(name), "no disk"},
        {reinterpret_cast<ZVValueRef>(empty), "unknown reason"},
        {nullptr, "unknown reason"},
        {reinterpret_cast<ZVValueRef>(ZVTrue), "unknown reason"},
    };
    for (const Case &c : cases)
    {
        // Reset for each row, since both strings are new results that the test releases at the end
        // of the round.
        ZVStringRef title = nullptr, message = nullptr;
        ASSERT_TRUE(ZVModeGetStartupError(c.result, title, message));
        EXPECT_EQ(TextOf(title), "Initialization Error");
        EXPECT_EQ(TextOf(message), c.message);
        ZVValueRelease(title);
        ZVValueRelease(message);
    }
    ZVValueRelease(failure);
    ZVValueRelease(empty);
    ZVValueRelease(name);
}

// The floors above, answering nothing: no statement, no stack, no window, nothing stored.
class NothingAbove : public ZVModeLanguage,
                     public ZVModeStacks,
                     public ZVModeDispatcher,
                     public ZVModeProject,
                     public ZVModeWindows,
                     public ZVModeMessageBox
{
public:
    // Null or false is the answer for "not there" in these interfaces. Methods that return false
    // leave their reference parameter untouched, so a hook must look at the return value before
    // using it.
    ZVStatement *CreateInternalStatement() override { return nullptr; }
    bool CreateStack(ZVStack *&) override { return false; }
    bool CopyStack(ZVStack *, ZVStack *&) override { return false; }
    ZVWindowRef GetStackWindow(ZVStack *) override { return nullptr; }
    bool CreateObjectInputStream(ZVStreamHandle *, ZVObjectInputStream *&) override { return false; }
    bool CreateObjectOutputStream(ZVStreamHandle *, ZVObjectOutputStream *&) override { return false; }
    ZVStack *GetDefaultStack() override { return nullptr; }
    ZVStack *GetTopStack() override { return nullptr; }
    bool StackHasMessageHandler(ZVStack *, const char *) override { return false; }
    bool CopyStackName(ZVStack *, ZVStringRef &) override { return false; }
    ZVStack *GetMainStack() override { return nullptr; }
    bool GetWindowGeometry(ZVWindowRef, ZVRectangle &) override { return false; }
    void SetInputFocus(ZVWindowRef) override {}
    void SetCursor(ZVWindowRef, void *) override {}
    void *GetNativeWindow(ZVWindowRef) override { return nullptr; }
    void SetInputMethodPosition(ZVWindowRef) override {}
    void ClearComposition(ZVWindowRef) override {}
    void ResetCursors() override {}
    void InputMethodHook(ZVWindowRef, bool) override {}
    bool StoreMessageVariable(ZVValueRef, uint32_t) override { return false; }
};

// Stand-ins for the floors above: the default stack is the installer's main stack and has a
// window and a "relaunch" handler; the top stack has neither. Each call to the display and the
// message box is logged.
class FakesAbove final : public NothingAbove
{
public:
    // Filled in call order by the overrides below, so one comparison checks which calls were made,
    // how many and in what sequence.
    std::vector<std::string> calls;

    ZVStatement *CreateInternalStatement() override { return kInternalStatement; }
    ZVStack *GetDefaultStack() override { return kDefaultStack; }
    ZVStack *GetTopStack() override { return kTopStack; }
    ZVStack *GetMainStack() override { return kDefaultStack; }
    bool StackHasMessageHandler(ZVStack *s, const char *handler) override
    {
        // Both the stack and the handler name must match. Wrapping the name in a string compares
        // its characters, not its address.
        return s == kDefaultStack && std::string(handler) == "relaunch";
    }
    bool CopyStackName(ZVStack *, ZVStringRef &r_name) override { return ZVStringCreateWithCString("Setup", r_name); }
    // Only the default stack has a window, so a hook that asked about the top stack by mistake
    // would get null.
    ZVWindowRef GetStackWindow(ZVStack *s) override { return s == kDefaultStack ? &g_objects[0] : nullptr; }
    void *GetNativeWindow(ZVWindowRef) override { return &g_objects[3]; }
    void SetInputMethodPosition(ZVWindowRef) override { calls.push_back("position"); }
    void ClearComposition(ZVWindowRef) override { calls.push_back("clear"); }
    void ResetCursors() override { calls.push_back("reset"); }
    bool StoreMessageVariable(ZVValueRef, uint32_t mode) override
    {
        // Logs the mode but not the value, because the mode is what differs between the kinds of
        // output.
        calls.push_back("msg " + std::to_string(mode));
        return true;
    }
};

// One object wired as every floor above for a scope.
class WiredAbove
{
public:
    // The same object is given to six interface pointers, each converted to its own base class. It
    // must outlive this wiring, so the tests declare it first and it is destroyed last.
    explicit WiredAbove(NothingAbove &above)
        : language_(ZVTheModeLanguage, &above), stacks_(ZVTheModeStacks, &above),
          dispatcher_(ZVTheModeDispatcher, &above), project_(ZVTheModeProject, &above),
          windows_(ZVTheModeWindows, &above), message_box_(ZVTheModeMessageBox, &above)
    {
    }

private:
    ZVWiredScope<ZVModeLanguage> language_;
    ZVWiredScope<ZVModeStacks> stacks_;
    ZVWiredScope<ZVModeDispatcher> dispatcher_;
    ZVWiredScope<ZVModeProject> project_;
    ZVWiredScope<ZVModeWindows> windows_;
    ZVWiredScope<ZVModeMessageBox> message_box_;
};

// The hooks that need the floors above answer "nothing" while those answer nothing, and reach
// them through their interfaces.
TEST_F(ModeHooksTest, HooksGoUpThroughTheServices)
{
    ZVStack *stack = kTopStack;
    ZVStringRef name = nullptr;
    {
        // The inner block ends this wiring before the second one begins, so the later checks see
        // only the richer fakes.
        NothingAbove nothing;
        WiredAbove wired(nothing);
        EXPECT_EQ(ZVModeCreateStatement(kZVModeInternalCommandToken), nullptr);
        EXPECT_FALSE(ZVModeCreateStack(stack));
        EXPECT_FALSE(ZVModeCopyStack(kTopStack, stack));
        EXPECT_FALSE(ZVModeHasRelaunchHandler(name));
        EXPECT_EQ(ZVModeGetDialogOwner(), nullptr);
        EXPECT_EQ(ZVModeGetNativeWindow(kTopStack), nullptr);
        // The main stack is null here while the stack asked about is not, so the two cannot match.
        EXPECT_EQ(ZVModeCanSaveStack(kTopStack), 0u) << "no project is loaded, so no stack is the installer's";
    }

    FakesAbove fakes;
    WiredAbove wired(fakes);

    EXPECT_EQ(ZVModeCreateStatement(kZVModeInternalCommandToken), kInternalStatement);
    // Token 54 is refused although the fake would supply a statement, so the hook itself must tell
    // the tokens apart.
    EXPECT_EQ(ZVModeCreateStatement(54), nullptr) << "other tokens get a bare statement from the factory";
    // Needs two answers from above: that the default stack handles "relaunch", and then its name,
    // which comes back as a string the test releases.
    ASSERT_TRUE(ZVModeHasRelaunchHandler(name));
    EXPECT_EQ(TextOf(name), "Setup");
    ZVValueRelease(name);
    // This is the default stack's window, the only one the fakes offer.
    EXPECT_EQ(ZVModeGetDialogOwner(), &g_objects[0]);
    EXPECT_EQ(ZVModeGetNativeWindow(kDefaultStack), &g_objects[3]);
    EXPECT_EQ(ZVModeCanSaveStack(kDefaultStack), 2u) << "the installer's main stack";
    EXPECT_EQ(ZVModeCanSaveStack(kTopStack), 0u) << "an auxiliary stack";

    // Activating sets the position and deactivating clears the composition, which gives the first
    // two entries of the log.
    ZVModeActivateInputMethod(kDefaultStack, true);
    ZVModeActivateInputMethod(kDefaultStack, false);
    ZVModeResetCursors();
    // Kinds 1, 3 and 4 go into "msg" with mode 0, kind 2 with mode 1; others are refused.
    const uint32_t kinds[] = {1, 2, 3, 4, 5, 0};
    const bool stored[] = {true, true, true, true, false, false};
    // Kinds 5 and 0 must return false without reaching the fake, which would have accepted them
    // and added an entry.
    for (size_t i = 0; i < 6; i++)
        EXPECT_EQ(ZVModeOutput(kinds[i], reinterpret_cast<ZVValueRef>(ZVEmptyString)), stored[i]) << kinds[i];
    std::string joined;
    for (const std::string &call : fakes.calls)
        joined += call + ";";
    // Three display calls come first, then four stores for kinds 1 to 4. Kind 2 is the single "msg
    // 1".
    EXPECT_EQ(joined, "position;clear;reset;msg 0;msg 1;msg 0;msg 0;");
}

TEST_F(ModeHooksTest, StackFileBytesAndTheBrowserForm)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ZVModeWriteBytes("abcdef", 6, stream), kZVStreamStatusNormal);
    // Writing left the position after the sixth byte, so the stream must go back to 0 before the
    // read.
    ASSERT_EQ(ZVStreamSeek(stream, 0), kZVStreamStatusNormal);
    char bytes[6];
    EXPECT_EQ(ZVModeReadBytes(bytes, 6, stream), kZVStreamStatusNormal);
    EXPECT_EQ(std::string(bytes, 6), "abcdef");
    // All six bytes are consumed by now, so even a single further byte is an error and not a short
    // read.
    EXPECT_EQ(ZVModeReadBytes(bytes, 1, stream), kZVStreamStatusError) << "reads are exact";
    ZVStreamRelease(stream);

    // The hook answers the error; the Legacy module raises it at the statement.
    uint16_t error = 0;
    EXPECT_FALSE(ZVModeDoInBrowser(ZVEmptyString, error));
    EXPECT_EQ(error, 702);
}

} // namespace
