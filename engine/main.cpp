// The entry function of the engine executable. A process started as "-elevated-slave" and eight
// hexadecimal digits is the elevated helper of its parent and nothing else; otherwise the entry
// prepares the foundation library, wires the floors, makes the argument and environment strings
// and the engine's fibers, runs the engine and returns the exit code of its close (-1 for every
// start-up failure).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "foundation/foundation.h"
#include "system/elevated.h"
#include "engine/engine.h"
#include "engine/relaunch.h"
#include "engine/wiring.h"
#include "system/mode_hooks.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "script/exec_context.h"
#include "script/variable.h"

namespace
{
constexpr char kElevatedPrefix[] = "-elevated-slave";
constexpr size_t kElevatedTailLength = 23;

bool IsElevatedInvocation(int argc, char **argv)
{
    return argc == 2 && strlen(argv[1]) == kElevatedTailLength &&
           strncmp(argv[1], kElevatedPrefix, sizeof kElevatedPrefix - 1) == 0;
}

bool MakeUTF8String(const char *text, ZVStringRef &r_string)
{
    return ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text), uint32_t(strlen(text)),
                                   kZVStringEncodingUTF8, false, r_string);
}

// Argument 0 is the executable's own path, whatever the command line called it.
bool MakeArguments(int argc, char **argv, ZVStringRef *&r_arguments)
{
    ZVStringRef *arguments = static_cast<ZVStringRef *>(calloc(size_t(argc > 0 ? argc : 1), sizeof(ZVStringRef)));
    if (arguments == nullptr)
        return false;
    char *executable = nullptr;
    bool made = ZVPlatformExecutableGetPath(executable) ? MakeUTF8String(executable, arguments[0])
                                                          : MakeUTF8String(argc > 0 ? argv[0] : "", arguments[0]);
    free(executable);
    for (int i = 1; made && i < argc; i++)
        made = MakeUTF8String(argv[i], arguments[i]);
    r_arguments = arguments;
    return made;
}

bool MakeEnvironment(ZVStringRef *&r_environment)
{
    char **block;
    if (!ZVPlatformEnvironmentCreateBlock(block))
        return false;
    size_t count = 0;
    while (block[count] != nullptr)
        count += 1;
    ZVStringRef *environment = static_cast<ZVStringRef *>(calloc(count + 1, sizeof(ZVStringRef)));
    bool made = environment != nullptr;
    size_t kept = 0;
    for (size_t i = 0; made && i < count; i++)
        if (MakeUTF8String(block[i], environment[kept]))
            kept += 1; // an entry that is not text is left out
    free(block);
    r_environment = environment;
    return made;
}

// Shows the start-up error and ends the process. There is no window system yet, so the error
// always goes to the standard error stream.
[[noreturn]] void FatalErrorBox()
{
    ZVStringRef title = nullptr, message = nullptr;
    ZVValueRef result = ZVresult != nullptr ? ZVVariableGetValue(ZVresult) : nullptr;
    char *title_text = nullptr, *message_text = nullptr;
    if (ZVModeGetStartupError(result, title, message))
    {
        ZVStringConvertToUTF8String(title, title_text);
        ZVStringConvertToUTF8String(message, message_text);
    }
    fprintf(stderr, "%s: %s\n", title_text != nullptr ? title_text : "Initialization Error",
            message_text != nullptr ? message_text : "unknown reason");
    fflush(stdout);
    fflush(stderr);
    _exit(255);
}
} // namespace

int main(int argc, char **argv)
{
    if (IsElevatedInvocation(argc, argv))
        return ZVElevatedLauncherMain(argv[1]);

    ZVModePreMain();
    if (!ZVFoundationInitialize())
        return -1;
    ZVEngineWire();

    ZVStringRef *arguments = nullptr;
    ZVStringRef *environment = nullptr;
    if (!ZVRelaunchMakeCommandTail(argc, argv, ZVEngineCommandTail) || !MakeArguments(argc, argv, arguments) ||
        !MakeEnvironment(environment))
        return -1;

#if !defined(__SANITIZE_ADDRESS__)
    ZVEngineCloseLeavesMemory = true;
#endif
    bool initialization_failed;
    int exit_code = ZVEngineRunOnFibers(argc > 0 ? argc : 1, arguments, environment, initialization_failed);
    if (initialization_failed)
        FatalErrorBox();

    if (ZVEngineCloseLeavesMemory)
        return exit_code;
    // Everything made from the command line and the environment goes before the library does.
    ZVValueRelease(ZVEngineCommandTail);
    ZVEngineCommandTail = nullptr;
    for (int i = 0; i < (argc > 0 ? argc : 1); i++)
        ZVValueRelease(arguments[i]);
    for (size_t i = 0; environment[i] != nullptr; i++)
        ZVValueRelease(environment[i]);
    free(arguments);
    free(environment);
    ZVFoundationFinalize();
    return exit_code;
}
