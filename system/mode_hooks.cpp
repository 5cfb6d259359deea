// Mode hooks: the installer build's answers at the points where builds of the engine differ,
// and the shared answers of every build without the server features. Answers that need a
// layer above the host go through ZVModeServices, whose defaults make nothing and show nothing.
#include "system/mode_hooks.h"

#include "foundation/foundation.h"
#include "system/service_tables.h"
#include "system/system.h"
#include "system/system_externals.h"

// ---- the services of the layers above ----

static ZVStatement *DefaultCreateInternalStatement() { return nullptr; }
static bool DefaultCreateStack(ZVStack *&r_stack) { return false; }
static bool DefaultCopyStack(ZVStack *source, ZVStack *&r_copy) { return false; }
static bool DefaultCreateInput(ZVStreamHandle *stream, ZVObjectInputStream *&r_input) { return false; }
static bool DefaultCreateOutput(ZVStreamHandle *stream, ZVObjectOutputStream *&r_output) { return false; }
static ZVStack *DefaultNoStack() { return nullptr; }
static bool DefaultHasHandler(ZVStack *stack, const char *name) { return false; }
static bool DefaultStackName(ZVStack *stack, ZVStringRef &r_name) { return false; }
static ZVWindowRef DefaultStackWindow(ZVStack *stack) { return nullptr; }
static bool DefaultWindowGeometry(ZVWindowRef window, ZVRectangle &r_rect) { return false; }
static void DefaultWindowNothing(ZVWindowRef window) {}
static void DefaultSetCursor(ZVWindowRef window, void *cursor) {}
static void *DefaultNativeWindow(ZVWindowRef window) { return nullptr; }
static void DefaultNothing() {}
static void DefaultInputMethod(ZVWindowRef window, bool activate) {}
static bool DefaultStoreMessage(ZVValueRef value, uint32_t mode) { return false; }

static const ZVModeServices kDefaultModeServices = {
    DefaultCreateInternalStatement,
    DefaultCreateStack,
    DefaultCopyStack,
    DefaultCreateInput,
    DefaultCreateOutput,
    DefaultNoStack,
    DefaultNoStack,
    DefaultNoStack,
    DefaultHasHandler,
    DefaultStackName,
    DefaultStackWindow,
    DefaultWindowGeometry,
    DefaultWindowNothing,
    DefaultSetCursor,
    DefaultNativeWindow,
    DefaultWindowNothing,
    DefaultWindowNothing,
    DefaultNothing,
    DefaultInputMethod,
    DefaultStoreMessage,
};

static ZVModeServices s_mode_services = kDefaultModeServices;

void ZVModeServicesInstall(const ZVModeServices *services)
{
    ZVServicesInstallOrDefault(s_mode_services, services, kDefaultModeServices);
}

const ZVModeServices &ZVModeServicesGet() { return s_mode_services; }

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
    const ZVModeServices &services = ZVModeServicesGet();
    ZVStack *stack = services.get_default_stack();
    if (stack == nullptr || !services.stack_has_message_handler(stack, "relaunch"))
        return false;
    return services.stack_get_name(stack, r_name);
}

bool ZVModeFreeCursors() { return true; }

ZVStatement *ZVModeCreateStatement(uint32_t token)
{
    if (token != kZVModeInternalCommandToken)
        return nullptr;
    return ZVModeServicesGet().create_internal_statement();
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

bool ZVModeCreateStack(ZVStack *&r_stack) { return ZVModeServicesGet().create_stack(r_stack); }

bool ZVModeCopyStack(ZVStack *source, ZVStack *&r_copy) { return ZVModeServicesGet().copy_stack(source, r_copy); }

bool ZVModeCreateObjectInputStream(ZVStreamHandle *stream, ZVObjectInputStream *&r_input)
{
    return ZVModeServicesGet().create_object_input_stream(stream, r_input);
}

bool ZVModeCreateObjectOutputStream(ZVStreamHandle *stream, ZVObjectOutputStream *&r_output)
{
    return ZVModeServicesGet().create_object_output_stream(stream, r_output);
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
    ZVStack *first = ZVModeServicesGet().get_first_stack();
    if (stack != nullptr && stack == first)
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
    return stack != nullptr ? ZVModeServicesGet().stack_get_window(stack) : nullptr;
}

bool ZVModeGetWindowGeometry(ZVStack *stack, ZVRectangle &r_rect)
{
    ZVWindowRef window = StackWindow(stack);
    return window != nullptr && ZVModeServicesGet().display_get_window_geometry(window, r_rect);
}

void ZVModeSetInputFocus(ZVStack *stack) { ZVModeServicesGet().display_set_input_focus(StackWindow(stack)); }

void ZVModeSetCursor(ZVStack *stack, void *cursor)
{
    ZVModeServicesGet().display_set_cursor(StackWindow(stack), cursor);
}

void *ZVModeGetNativeWindow(ZVStack *stack)
{
    ZVWindowRef window = StackWindow(stack);
    return window != nullptr ? ZVModeServicesGet().display_get_native_window(window) : nullptr;
}

void ZVModeActivateInputMethod(ZVStack *stack, bool activate)
{
    if (activate)
        ZVModeServicesGet().display_set_input_method_position(StackWindow(stack));
    else
        ZVModeServicesGet().display_clear_composition(StackWindow(stack));
}

void ZVModeResetCursors() { ZVModeServicesGet().display_reset_cursors(); }

ZVWindowRef ZVModeGetDialogOwner()
{
    const ZVModeServices &services = ZVModeServicesGet();
    ZVStack *stack = services.get_default_stack();
    if (stack == nullptr)
        stack = services.get_top_stack();
    return StackWindow(stack);
}

void ZVModeInputMethodHook(ZVStack *stack, bool activate)
{
    ZVModeServicesGet().display_input_method_hook(StackWindow(stack), activate);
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
        return ZVModeServicesGet().store_message_variable(value, 0);
    case 2:
        return ZVModeServicesGet().store_message_variable(value, 1);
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
