// Mode hooks: the fixed points where the installer build of the engine differs from its other
// builds. Each is a plain function that the rest of the engine asks; this file gives the
// installer's answers, and the shared answers of every build without the server features.
//
// Hooks whose answer needs a floor above the host reach it through the interfaces below, one per
// floor that answers (the script core, the stacks, the dispatcher, the project loader, the
// display, the message box), which engine/wiring.cpp wires.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "system/stream.h"

class ZVStack;
class ZVStatement;
class ZVExpression;
class ZVObjectInputStream;
class ZVObjectOutputStream;
struct ZVRectangle;

// A platform window, as the display knows it; none is nullptr.
typedef void *ZVWindowRef;

// What the hooks ask of the script language.
class ZVModeLanguage
{
public:
    // A new `_internal` statement.
    virtual ZVStatement *CreateInternalStatement() = 0;

protected:
    ~ZVModeLanguage() = default;
};
extern ZVWired<ZVModeLanguage> ZVTheModeLanguage;

// What the hooks ask of the stacks.
class ZVModeStacks
{
public:
    // A new stack from the stack's default constructor; a copy of a stack.
    virtual bool CreateStack(ZVStack *&r_stack) = 0;
    virtual bool CopyStack(ZVStack *source, ZVStack *&r_copy) = 0;
    // The stack's platform window; none without one.
    virtual ZVWindowRef GetStackWindow(ZVStack *stack) = 0;
    // Object streams over a byte stream.
    virtual bool CreateObjectInputStream(ZVStreamHandle *stream, ZVObjectInputStream *&r_input) = 0;
    virtual bool CreateObjectOutputStream(ZVStreamHandle *stream, ZVObjectOutputStream *&r_output) = 0;

protected:
    ~ZVModeStacks() = default;
};
extern ZVWired<ZVModeStacks> ZVTheModeStacks;

// What the hooks ask of the dispatcher.
class ZVModeDispatcher
{
public:
    // The default stack and the top stack; none without one.
    virtual ZVStack *GetDefaultStack() = 0;
    virtual ZVStack *GetTopStack() = 0;
    // Whether the stack's own script has a command (message) handler of that name.
    virtual bool StackHasMessageHandler(ZVStack *stack, const char *name) = 0;
    // A copy of the stack's name; false when it has none.
    virtual bool CopyStackName(ZVStack *stack, ZVStringRef &r_name) = 0;

protected:
    ~ZVModeDispatcher() = default;
};
extern ZVWired<ZVModeDispatcher> ZVTheModeDispatcher;

// What the hooks ask of the installer's project.
class ZVModeProject
{
public:
    // The installer's main stack: the first of the dispatcher's stacks, else the one the project
    // loader read; none before either.
    virtual ZVStack *GetMainStack() = 0;

protected:
    ~ZVModeProject() = default;
};
extern ZVWired<ZVModeProject> ZVTheModeProject;

// What the hooks ask of the display: its operations on a window (none answers false or none,
// and does nothing).
class ZVModeWindows
{
public:
    virtual bool GetWindowGeometry(ZVWindowRef window, ZVRectangle &r_rect) = 0;
    virtual void SetInputFocus(ZVWindowRef window) = 0;
    virtual void SetCursor(ZVWindowRef window, void *cursor) = 0;
    virtual void *GetNativeWindow(ZVWindowRef window) = 0;
    virtual void SetInputMethodPosition(ZVWindowRef window) = 0;
    virtual void ClearComposition(ZVWindowRef window) = 0;
    virtual void ResetCursors() = 0;
    virtual void InputMethodHook(ZVWindowRef window, bool activate) = 0;

protected:
    ~ZVModeWindows() = default;
};
extern ZVWired<ZVModeWindows> ZVTheModeWindows;

// What the hooks ask of the message box.
class ZVModeMessageBox
{
public:
    // Stores a value into the message-box variable "msg" with a store mode (0 into, 1 after);
    // false when it is not stored.
    virtual bool StoreMessageVariable(ZVValueRef value, uint32_t mode) = 0;

protected:
    ~ZVModeMessageBox() = default;
};
extern ZVWired<ZVModeMessageBox> ZVTheModeMessageBox;

// ---- start-up, shut-down and the language ----

enum : uint32_t
{
    // The command word `_internal`.
    kZVModeInternalCommandToken = 55,
    // "do ... in browser" is not available in this mode.
    kZVModeExecErrorDoInBrowser = 702,
};

void ZVModePreMain();
// True: the executable's path becomes $0.
bool ZVModeArgumentZeroIsExecutable();
// False: stacks named on the command line are not opened.
bool ZVModeOpenCommandLineStacks();
// The start-up error box: the title "Initialization Error" and as message the string value of
// the result (the given value, borrowed; none allowed), or "unknown reason" when that is not
// a string or name or is empty.
bool ZVModeGetStartupError(ZVValueRef result, ZVStringRef &r_title, ZVStringRef &r_message);
// True when the default stack's script has a command handler "relaunch"; r_name is then a copy
// of the default stack's name.
bool ZVModeHasRelaunchHandler(ZVStringRef &r_name);
// True: cursors are freed at engine close.
bool ZVModeFreeCursors();
// For a command token the factory has no class of its own for: token 55 makes an `_internal`
// statement, any other none (the factory then makes a bare statement).
ZVStatement *ZVModeCreateStatement(uint32_t token);
// None for every token.
ZVExpression *ZVModeCreateFunction(uint32_t token);
// The name "installer".
bool ZVModeGetEnvironment(ZVNameRef &r_environment);
// Fails with execution error 702 in r_error, which the caller raises.
bool ZVModeDoInBrowser(ZVStringRef script, uint16_t &r_error);
// False: "zvencrypt" gives nothing.
bool ZVModeEncryptHook(ZVStringRef text, ZVStringRef &r_result);
// False: no host may be reached while secure mode forbids the network.
bool ZVModeCanAccessHost(ZVStringRef host);
// False: the security library is never loaded (no ciphers, no secure sockets).
bool ZVModeCanLoadSecurityLibrary();
// The resources folder as the system layer gives it (empty here).
bool ZVModeGetResourcesFolder(ZVStringRef &r_folder);
// False: the engine's own message-box output runs.
bool ZVModeMessageBoxHook(ZVStringRef text);

// ---- stacks and the stack file ----

bool ZVModeCreateStack(ZVStack *&r_stack);
bool ZVModeCopyStack(ZVStack *source, ZVStack *&r_copy);
bool ZVModeCreateObjectInputStream(ZVStreamHandle *stream, ZVObjectInputStream *&r_input);
bool ZVModeCreateObjectOutputStream(ZVStreamHandle *stream, ZVObjectOutputStream *&r_output);
// Writes all count bytes; reads exactly count bytes.
ZVStreamStatus ZVModeWriteBytes(const void *bytes, uint32_t count, ZVStreamHandle *stream);
ZVStreamStatus ZVModeReadBytes(void *bytes, uint32_t count, ZVStreamHandle *stream);
// 2 with "can't save into installer" in the result for the installer's main stack; 0 for every
// other stack.
uint32_t ZVModeCanSaveStack(ZVStack *stack);
bool ZVModeStackFileHook(ZVStack *stack, ZVStreamHandle *stream);
bool ZVModeFlatArrayWriteHook(ZVStreamHandle *stream, ZVValueRef array);
bool ZVModeFlatArrayReadHook(ZVStreamHandle *stream, ZVValueRef &r_array);
void ZVModeAfterStackLoad(ZVStack *stack);
void ZVModeFlatArrayReadDone();

// ---- windows, cursors and input ----

bool ZVModeGetWindowGeometry(ZVStack *stack, ZVRectangle &r_rect);
void ZVModeSetInputFocus(ZVStack *stack);
void ZVModeSetCursor(ZVStack *stack, void *cursor);
void *ZVModeGetNativeWindow(ZVStack *stack);
void ZVModeActivateInputMethod(ZVStack *stack, bool activate);
void ZVModeResetCursors();
// The window of the default stack, else of the top stack; none without either.
ZVWindowRef ZVModeGetDialogOwner();
void ZVModeInputMethodHook(ZVStack *stack, bool activate);
bool ZVModeOpenStackHook(ZVStack *stack);
bool ZVModeDestroyPlayerWindow();
bool ZVModeHomeStackCheck(ZVStack *stack);
bool ZVModeUsePixelScale();
bool ZVModeObjectHook(const void *argument);
// The shared answer of the cursor, stack-opening, tooltip, player, button-menu, backdrop,
// pointer-grab and dialog questions: true (real top-level windows, the system dialogs).
bool ZVModeUsesSystemWindows();
// The hook of the tooltip, the wait loop, some menus and the print and file dialogs.
void ZVModeEmptyHook();
// The capsule reader's consistency check: nothing to check in this mode.
void ZVModeCapsuleCheck();

// ---- server features and URLs (every build without the server features) ----

enum : uint32_t
{
    kZVModeOutputErrorMode = 0,
    kZVModeOutputTextEncoding = 1,
    kZVModeOutputLineEndings = 2,
};

void ZVModeLoadUrl(ZVStringRef url, ZVStringRef message);
void ZVModeUnloadUrl(ZVStringRef url);
void ZVModePostUrl(ZVValueRef data, ZVStringRef url);
void ZVModeDeleteUrl(ZVStringRef url);
void ZVModeUrlLoader(ZVStringRef url);
void ZVModeUrlStore(ZVValueRef data, ZVStringRef url);
// Output kinds 1, 3 and 4 go into "msg" with store mode 0, kind 2 with store mode 1; other
// kinds answer false (the caller reports execution error 467).
bool ZVModeOutput(uint32_t kind, ZVValueRef value);
// Output kind 5: false.
bool ZVModeOutputRaw(ZVValueRef value);
uint32_t ZVModeGetErrorMode();
void ZVModeSetErrorMode(uint32_t mode);
uint32_t ZVModeGetOutputTextEncoding();
void ZVModeSetOutputTextEncoding(uint32_t encoding);
uint32_t ZVModeGetOutputLineEndings();
void ZVModeSetOutputLineEndings(uint32_t line_endings);
// The session properties: empty, and setting succeeds and does nothing.
bool ZVModeGetSessionSavePath(ZVStringRef &r_path);
bool ZVModeSetSessionSavePath(ZVStringRef path);
bool ZVModeGetSessionCookieName(ZVStringRef &r_name);
bool ZVModeSetSessionCookieName(ZVStringRef name);
bool ZVModeGetSessionId(ZVStringRef &r_id);
bool ZVModeSetSessionId(ZVStringRef id);
double ZVModeGetSessionLifetime();
bool ZVModeSetSessionLifetime(double lifetime);
