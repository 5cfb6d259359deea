// Mode hooks: the installer build's answers at the points where builds of the engine differ,
// and the shared answers of every build without the server features. Answers that need a
// floor above the host go through the interfaces the header declares.
#include "system/mode_hooks.h"

#include "foundation/foundation.h"
#include "system/system.h"
#include "system/system_externals.h"

ZVWired<ZVModeLanguage> ZVTheModeLanguage("the mode's language");
ZVWired<ZVModeStacks> ZVTheModeStacks("the mode's stacks");
ZVWired<ZVModeDispatcher> ZVTheModeDispatcher("the mode's dispatcher");
ZVWired<ZVModeProject> ZVTheModeProject("the mode's project");
ZVWired<ZVModeWindows> ZVTheModeWindows("the mode's windows");
ZVWired<ZVModeMessageBox> ZVTheModeMessageBox("the mode's message box");

// ---- start-up, shut-down and the language ----

void ZVModePreMain() {}

bool ZVModeArgumentZeroIsExecutable() { return true; }

bool ZVModeOpenCommandLineStacks() { return false; }

bool ZVModeGetStartupError(ZVValueRef result, ZVStringRef &r_title, ZVStringRef &r_message)
{
    ZVStringRef message = nullptr;
    if (result != nullptr)
    {
        ZVValueTypeCode code = ZVValueGetTypeCode(result);
        if (code == kZVValueTypeCodeString && !ZVStringIsEmpty(reinterpret_cast<ZVStringRef>(result)))
            message = ZVValueRetain(reinterpret_cast<ZVStringRef>(result));
        else if (code == kZVValueTypeCodeName)
        {
            ZVStringRef text = ZVNameGetString(reinterpret_cast<ZVNameRef>(result));
            if (!ZVStringIsEmpty(text))
                message = ZVValueRetain(text);
        }
    }
    if (message == nullptr && !ZVStringCreateWithCString("unknown reason", message))
        return false;
    ZVStringRef title;
    if (!ZVStringCreateWithCString("Initialization Error", title))
    {
        ZVValueRelease(message);
        return false;
    }
    r_title = title;
    r_message = message;
    return true;
}

bool ZVModeHasRelaunchHandler(ZVStringRef &r_name)
{
    ZVModeDispatcher &dispatcher = ZVTheModeDispatcher.Get();
    ZVStack *stack = dispatcher.GetDefaultStack();
    if (stack == nullptr || !dispatcher.StackHasMessageHandler(stack, "relaunch"))
        return false;
    return dispatcher.CopyStackName(stack, r_name);
}

bool ZVModeFreeCursors() { return true; }

ZVStatement *ZVModeCreateStatement(uint32_t token)
{
    if (token != kZVModeInternalCommandToken)
        return nullptr;
    return ZVTheModeLanguage.Get().CreateInternalStatement();
}

ZVExpression *ZVModeCreateFunction(uint32_t token) { return nullptr; }

bool ZVModeGetEnvironment(ZVNameRef &r_environment)
{
    static const char_t kInstaller[] = "installer";
    return ZVNameCreateWithNativeChars(kInstaller, sizeof(kInstaller) - 1, r_environment);
}

bool ZVModeDoInBrowser(ZVStringRef script, uint16_t &r_error)
{
    r_error = kZVModeExecErrorDoInBrowser;
    return false;
}

bool ZVModeEncryptHook(ZVStringRef text, ZVStringRef &r_result) { return false; }

bool ZVModeCanAccessHost(ZVStringRef host) { return false; }

bool ZVModeCanLoadSecurityLibrary() { return false; }

bool ZVModeGetResourcesFolder(ZVStringRef &r_folder) { return ZVSystemGetResourcesFolder(true, r_folder); }

bool ZVModeMessageBoxHook(ZVStringRef text) { return false; }

// ---- stacks and the stack file ----

bool ZVModeCreateStack(ZVStack *&r_stack) { return ZVTheModeStacks.Get().CreateStack(r_stack); }

bool ZVModeCopyStack(ZVStack *source, ZVStack *&r_copy) { return ZVTheModeStacks.Get().CopyStack(source, r_copy); }

bool ZVModeCreateObjectInputStream(ZVStreamHandle *stream, ZVObjectInputStream *&r_input)
{
    return ZVTheModeStacks.Get().CreateObjectInputStream(stream, r_input);
}

bool ZVModeCreateObjectOutputStream(ZVStreamHandle *stream, ZVObjectOutputStream *&r_output)
{
    return ZVTheModeStacks.Get().CreateObjectOutputStream(stream, r_output);
}

ZVStreamStatus ZVModeWriteBytes(const void *bytes, uint32_t count, ZVStreamHandle *stream)
{
    return ZVStreamWrite(bytes, 1, count, stream);
}

ZVStreamStatus ZVModeReadBytes(void *bytes, uint32_t count, ZVStreamHandle *stream)
{
    return ZVStreamReadExact(bytes, count, stream);
}

uint32_t ZVModeCanSaveStack(ZVStack *stack)
{
    ZVStack *main_stack = ZVTheModeProject.Get().GetMainStack();
    if (stack != nullptr && stack == main_stack)
    {
        ZVSystemResultSetCString("can't save into installer");
        return 2;
    }
    return 0;
}

bool ZVModeStackFileHook(ZVStack *stack, ZVStreamHandle *stream) { return false; }

bool ZVModeFlatArrayWriteHook(ZVStreamHandle *stream, ZVValueRef array) { return false; }

bool ZVModeFlatArrayReadHook(ZVStreamHandle *stream, ZVValueRef &r_array) { return false; }

void ZVModeAfterStackLoad(ZVStack *stack) {}

void ZVModeFlatArrayReadDone() {}

// ---- windows, cursors and input ----

static ZVWindowRef StackWindow(ZVStack *stack)
{
    return stack != nullptr ? ZVTheModeStacks.Get().GetStackWindow(stack) : nullptr;
}

bool ZVModeGetWindowGeometry(ZVStack *stack, ZVRectangle &r_rect)
{
    ZVWindowRef window = StackWindow(stack);
    return window != nullptr && ZVTheModeWindows.Get().GetWindowGeometry(window, r_rect);
}

void ZVModeSetInputFocus(ZVStack *stack) { ZVTheModeWindows.Get().SetInputFocus(StackWindow(stack)); }

void ZVModeSetCursor(ZVStack *stack, void *cursor) { ZVTheModeWindows.Get().SetCursor(StackWindow(stack), cursor); }

void *ZVModeGetNativeWindow(ZVStack *stack)
{
    ZVWindowRef window = StackWindow(stack);
    return window != nullptr ? ZVTheModeWindows.Get().GetNativeWindow(window) : nullptr;
}

void ZVModeActivateInputMethod(ZVStack *stack, bool activate)
{
    if (activate)
        ZVTheModeWindows.Get().SetInputMethodPosition(StackWindow(stack));
    else
        ZVTheModeWindows.Get().ClearComposition(StackWindow(stack));
}

void ZVModeResetCursors() { ZVTheModeWindows.Get().ResetCursors(); }

ZVWindowRef ZVModeGetDialogOwner()
{
    ZVModeDispatcher &dispatcher = ZVTheModeDispatcher.Get();
    ZVStack *stack = dispatcher.GetDefaultStack();
    if (stack == nullptr)
        stack = dispatcher.GetTopStack();
    return StackWindow(stack);
}

void ZVModeInputMethodHook(ZVStack *stack, bool activate)
{
    ZVTheModeWindows.Get().InputMethodHook(StackWindow(stack), activate);
}

bool ZVModeOpenStackHook(ZVStack *stack) { return true; }

bool ZVModeDestroyPlayerWindow() { return true; }

bool ZVModeHomeStackCheck(ZVStack *stack) { return false; }

bool ZVModeUsePixelScale() { return true; }

bool ZVModeObjectHook(const void *argument) { return argument != nullptr; }

bool ZVModeUsesSystemWindows() { return true; }

void ZVModeEmptyHook() {}

void ZVModeCapsuleCheck() {}

// ---- server features and URLs ----

void ZVModeLoadUrl(ZVStringRef url, ZVStringRef message) {}

void ZVModeUnloadUrl(ZVStringRef url) {}

void ZVModePostUrl(ZVValueRef data, ZVStringRef url) {}

void ZVModeDeleteUrl(ZVStringRef url) {}

void ZVModeUrlLoader(ZVStringRef url) {}

void ZVModeUrlStore(ZVValueRef data, ZVStringRef url) {}

bool ZVModeOutput(uint32_t kind, ZVValueRef value)
{
    switch (kind)
    {
    case 1:
    case 3:
    case 4:
        return ZVTheModeMessageBox.Get().StoreMessageVariable(value, 0);
    case 2:
        return ZVTheModeMessageBox.Get().StoreMessageVariable(value, 1);
    default:
        return false;
    }
}

bool ZVModeOutputRaw(ZVValueRef value) { return false; }

uint32_t ZVModeGetErrorMode() { return 0; }

void ZVModeSetErrorMode(uint32_t mode) {}

uint32_t ZVModeGetOutputTextEncoding() { return 1; }

void ZVModeSetOutputTextEncoding(uint32_t encoding) {}

uint32_t ZVModeGetOutputLineEndings() { return 2; }

void ZVModeSetOutputLineEndings(uint32_t line_endings) {}

bool ZVModeGetSessionSavePath(ZVStringRef &r_path) { return ZVStringCopy(ZVEmptyString, r_path); }

bool ZVModeSetSessionSavePath(ZVStringRef path) { return true; }

bool ZVModeGetSessionCookieName(ZVStringRef &r_name) { return ZVStringCopy(ZVEmptyString, r_name); }

bool ZVModeSetSessionCookieName(ZVStringRef name) { return true; }

bool ZVModeGetSessionId(ZVStringRef &r_id) { return ZVStringCopy(ZVEmptyString, r_id); }

bool ZVModeSetSessionId(ZVStringRef id) { return true; }

double ZVModeGetSessionLifetime() { return 0; }

bool ZVModeSetSessionLifetime(double lifetime) { return true; }
