// Engine initialisation, the main loop and its fibers, and the close. Initialisation runs on a
// start-up fiber; the main loop runs on an engine fiber that is replaced between passes whenever
// a script asks for another stack size; the close runs on the thread's own fiber. Everything the
// engine keeps lives in globals or on the heap, so it survives the change of fiber.
#include "display/custom_printer.h"
#include "modules/printing.h"
#include "stacks/card.h"
#include "controls/controls_install.h"
#include "controls/eps/eps.h"
#include "controls/player/player.h"
#include "controls/tooltip/tooltip.h"
#include "engine/engine.h"
#include "engine/wiring.h"
#include "stacks/group.h"
#include "text/field.h"
#include "text/font.h"
#include "externals/external.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "stacks/control_factory.h"
#include "foundation/foundation.h"
#include "graphics/gfx/gfx.h"
#include "graphics/print_context.h"
#include "stacks/audio_clip.h"
#include "stacks/redraw.h"
#include "engine/command_line.h"
#include "system/dates.h"
#include "engine/installer_commands.h"
#include "system/mode_hooks.h"
#include "system/process.h"
#include "engine/project.h"
#include "system/secure_mode.h"
#include "system/services.h"
#include "system/stream.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "system/worker.h"
#include "images/image_control.h"
#include "images/image_layer.h"
#include "modules/datetime.h"
#include "modules/drag_drop.h"
#include "modules/global_properties.h"
#include "modules/hc_import.h"
#include "modules/interface_create.h"
#include "modules/interface_functions.h"
#include "modules/interface_globals.h"
#include "modules/matching.h"
#include "modules/message_box.h"
#include "modules/multimedia_recording.h"
#include "modules/pasteboard.h"
#include "net/net_services.h"
#include "net/script_host.h"
#include "net/socket_table.h"
#include "display/display.h"
#include "display/display_gtk.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "objects/object_script.h"
#include "objects/object_services_install.h"
#include "stacks/stack_file.h"
#include "stacks/control.h"
#include "stacks/control_draw.h"
#include "display/theme.h"
#include "graphics/drawing_context.h"
#include "objects/object_appearance.h"
#include "stacks/object_references.h"
#include "stacks/open_stacks.h"
#include "objects/selection.h"
#include "stacks/stack.h"
#include "platform/fiber.h"
#include "platform/process.h"
#include "script/chunk_eval.h"
#include "script/debugger.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/expression.h"
#include "script/handler_call.h"
#include "script/internal_command.h"
#include "script/module_services.h"
#include "script/name_constants.h"
#include "script/object_services.h"
#include "script/utilities.h"
#include "script/variable.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "syntax/self_parsing_functions.h"
#include "stacks/card.h"

namespace
{
constexpr uint32_t kReserveStep = 1048576;

ZVPlatformFiber *s_main_fiber = nullptr;
} // namespace

ZVWired<ZVEngineSteps> ZVTheEngineSteps("the engine's steps");

bool ZVEngineOwnSteps::CreateFiber(uint64_t stack_size, ZVPlatformFiberEntry entry, void *context, void *&r_fiber)
{
    ZVPlatformFiber *fiber;
    if (!ZVPlatformFiberCreate(stack_size, entry, context, fiber))
        return false;
    r_fiber = fiber;
    return true;
}

bool ZVEngineOwnSteps::KeepRunning()
{
    return !ZVTheStackHost.Get().StacklistIsEmpty() || ZVTheDisplayHost.Get().GetPendingMessageCount() != 0;
}

void ZVEngineOwnSteps::Wait(double interval)
{
    ZVTheDisplayHost.Get().Wait(interval, true, true);
    ZVNotifyTakeWake();
    ZVNotifyDispatch(true);
}

int ZVEngineOwnSteps::DispatchStartup() { return ZVDispatchStartup(); }

namespace
{
void FiberRunLoop()
{
    while (ZVEngineQuitFlag == 0)
    {
        ZVEngineRunOnce();
        // Only between passes, when no script runs: the fiber is then thrown away whole.
        if (ZVEngineRequestedStackReserve != ZVEngineCurrentStackReserve)
            break;
    }
}

void FiberMain(void *)
{
    ZVEngineRecordStackBase();
    FiberRunLoop();
    ZVPlatformFiberSwitch(s_main_fiber);
}

struct StartupBlock
{
    int argc;
    ZVStringRef *argv;
    ZVStringRef *envp;
    bool result;
};

void FiberStartEngine(void *context)
{
    StartupBlock *block = static_cast<StartupBlock *>(context);
    ZVEngineRecordStackBase();
    block->result = ZVEngineInitialize(block->argc, block->argv, block->envp);
    ZVPlatformFiberSwitch(s_main_fiber);
}
} // namespace

bool ZVEngineRunMainLoop()
{
    while (ZVEngineQuitFlag == 0)
    {
        uint32_t request = ZVEngineRequestedStackReserve;
        if (request < kZVEngineMinimumReserve)
        {
            request = kZVEngineMinimumReserve;
            ZVEngineRequestedStackReserve = request;
        }
        void *fiber = nullptr;
        ZVEngineSteps &steps = ZVTheEngineSteps.Get();
        bool made = steps.CreateFiber(ZVEngineFiberStackSize(request), FiberMain, nullptr, fiber);
        while (!made && request >= kReserveStep)
        {
            request -= kReserveStep;
            ZVEngineRequestedStackReserve = request;
            made = steps.CreateFiber(ZVEngineFiberStackSize(request), FiberMain, nullptr, fiber);
        }
        if (!made)
            return false;
        ZVEngineCurrentStackReserve = request;
        ZVEngineRecursionLimit = ZVEngineClampRecursionLimit(ZVEngineRecursionLimit, request);
        ZVPlatformFiber *engine_fiber = static_cast<ZVPlatformFiber *>(fiber);
        bool switched = ZVPlatformFiberSwitch(engine_fiber);
        ZVPlatformFiberDelete(engine_fiber);
        if (!switched)
            return false;
    }
    return true;
}

int ZVEngineRunOnFibers(int argc, ZVStringRef *argv, ZVStringRef *envp, bool &r_initialization_failed)
{
    r_initialization_failed = false;
    bool converted = false;
    s_main_fiber = ZVPlatformFiberGetCurrent();
    if (s_main_fiber == nullptr)
    {
        if (!ZVPlatformFiberConvertThread(s_main_fiber))
            return -1;
        converted = true;
    }

    StartupBlock block = {argc, argv, envp, false};
    void *startup = nullptr;
    int exit_code = -1;
    if (ZVTheEngineSteps.Get().CreateFiber(ZVEngineFiberStackSize(ZVEngineCurrentStackReserve), FiberStartEngine,
                                           &block, startup))
    {
        ZVPlatformFiber *startup_fiber = static_cast<ZVPlatformFiber *>(startup);
        bool switched = ZVPlatformFiberSwitch(startup_fiber);
        ZVPlatformFiberDelete(startup_fiber);
        r_initialization_failed = switched && !block.result;
        if (switched && block.result && ZVEngineRunMainLoop())
        {
            // The close runs on this thread's own stack.
            ZVEngineRecordStackBase();
            exit_code = ZVEngineClose();
        }
    }
    if (converted)
    {
        ZVPlatformFiberDelete(s_main_fiber);
        s_main_fiber = nullptr;
    }
    return exit_code;
}

uint16_t ZVEngineArgumentCounter = 0;
ZVStringRef *ZVEngineOpenRequests = nullptr;
int16_t ZVEngineOpenRequestCount = 0;
double ZVEngineWaitInterval = 60.0;
ZVStringRef ZVEngineCommandTail = nullptr;
bool ZVEngineCloseLeavesMemory = false;


// ---- Initialisation --------------------------------------------------------------------------

void ZVEngineSetDefaults()
{
    ZVRegexCacheClear();
    ZVEngineQuitFlag = 0;
    ZVEngineExitCode = 0;
    ZVMemoryAbortFlag = false;
    ZVEngineSettingsApplyDefaults();
    ZVSecureModeFlags = 0;
    ZVEngineCurrentStackReserve = ZVEngineRequestedStackReserve;

    ZVMemoryMapFiles = true;
    ZVNoUserInterface = false;
    ZVCommandLineReset();
    ZVEngineWaitInterval = 60.0;
    ZVDefaultSizeUnit = 8;
    ZVTooltipSecondDelay = 5000;
    ZVTooltip = nullptr;
    ZVEngineSettingReplaceText(ZVPlayerSetting, ZVEngineSettingTextOf(""));
    ZVEngineSettingReplaceText(ZVDispatchDefaultFont, nullptr);
    ZVDispatchDefaultFontSize = 0;
    ZVDispatchDefaultFontStyle = 0;
    ZVEngineArgumentCounter = 0;
    ZVDateNamesInitialise();
}

bool ZVEngineAddArgument(ZVStringRef argument)
{
    char name_text[16];
    int length = snprintf(name_text, sizeof name_text, "$%u", unsigned(ZVEngineArgumentCounter));
    ZVEngineArgumentCounter += 1;
    ZVNameRef name;
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(name_text), uint32_t(length), name))
        return false;
    ZVVariable *variable;
    bool made = ZVVariableEnsureGlobal(name, variable);
    ZVValueRelease(name);
    if (!made || !ZVVariableSetValue(variable, argument))
        return false;

    if (ZVEngineOpenRequestCount == INT16_MAX)
        return true;
    ZVStringRef *grown = static_cast<ZVStringRef *>(
        realloc(ZVEngineOpenRequests, sizeof(ZVStringRef) * size_t(ZVEngineOpenRequestCount + 1)));
    if (grown == nullptr)
        return false;
    ZVEngineOpenRequests = grown;
    ZVEngineOpenRequests[ZVEngineOpenRequestCount++] = ZVValueRetain(argument);
    return true;
}

bool ZVEngineInitialize(int argc, ZVStringRef *argv, ZVStringRef *envp)
{
    ZVEngineRecordStackBase();
    ZVEngineSetDefaults();
    if (!ZVNameConstantsInitialize())
        return false;

    // The system interface may report into the error lists and the result while it starts;
    // engine open makes the real ones.
    ZVErrorListsInitialize();
    ZVNameRef result_name;
    ZVVariable *temporary_result = nullptr;
    if (ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("ZVresult"), 8, result_name))
    {
        ZVVariableCreateWithName(result_name, temporary_result);
        ZVValueRelease(result_name);
    }
    ZVresult = temporary_result;
    // The one system object lives as long as the process; an engine opened again in the same
    // process initialises it afresh.
    bool system = ZVSystemObject == nullptr ? ZVSystemInitialize() : ZVSystemObject->Initialize();
    ZVresult = nullptr;
    if (temporary_result != nullptr)
        ZVVariableDelete(temporary_result);
    ZVErrorListsFinalize();
    if (!system)
        return false;

    ZVStringRef path = nullptr;
    if (ZVSystemObject == nullptr || !ZVSystemObject->GetExecutablePath(path))
        path = argc > 0 ? ZVValueRetain(argv[0]) : ZVValueRetain(ZVEmptyString);
    ZVEngineSettingReplaceText(ZVEngineExecutablePath, path);

    if (ZVDefaultLocale == nullptr)
        return false;
    ZVLocaleRelease(ZVEngineSystemLocale);
    ZVEngineSystemLocale = nullptr;
    if (!ZVDateTimeGetSystemLocaleName(ZVEngineSystemLocale))
        return false;

    if (ZVModeArgumentZeroIsExecutable() && argc > 0 && !ZVEngineAddArgument(argv[0]))
        return false;

    ZVMemoryDeallocate(ZVEngineProgramName);
    ZVEngineProgramName = nullptr;
    if (!ZVStringConvertToUTF8String(ZVEngineExecutablePath, ZVEngineProgramName))
        return false;

    if (!ZVCommandLineRead(ZVEngineProgramName, argc, argv, ZVEngineAddArgument))
        return false;

    ZVNameRef count_name;
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("$#"), 2, count_name))
        return false;
    ZVVariable *count;
    bool made = ZVVariableEnsureGlobal(count_name, count);
    ZVValueRelease(count_name);
    if (!made)
        return false;
    ZVVariableSetDouble(count, ZVEngineArgumentCounter);

    if (!ZVEngineOpen(argc, argv, envp))
        return false;
    // Stacks named on the command line are not opened in this mode.
    return true;
}

namespace
{
// The theme's background becomes the display's background colour, and its hilite the system
// hilite and accent colours, for the drawing contexts and the colour lookups alike.
void TakeThemeColors()
{
    ZVColor background, hilite;
    if (ZVCurrentTheme == nullptr || !ZVCurrentTheme->GetSystemColors(background, hilite))
        return;
    ZVStandardColors[kZVDrawColorBackground] = background;
    ZVStandardColors[kZVStandardColorHilite] = hilite;
    ZVStandardColors[kZVStandardColorAccent] = hilite;
    ZVDrawingColors colors = ZVDrawingGetColors();
    colors.background = background;
    ZVDrawingSetColors(colors);
}

bool MakeResultVariable(const char *text, ZVVariable *&r_variable)
{
    ZVNameRef name;
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)), name))
        return false;
    bool made = ZVVariableCreateWithName(name, r_variable);
    ZVValueRelease(name);
    return made;
}

bool EnsureGlobalWithCString(const char *text, ZVVariable *&r_variable)
{
    ZVNameRef name;
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)), name))
        return false;
    bool made = ZVVariableEnsureGlobal(name, r_variable);
    ZVValueRelease(name);
    return made;
}

bool IsAsciiLetter(unichar_t unit) { return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z'); }

// The global "$NAME" of the entry's name; native text makes its name from its characters in
// place, without the text "$NAME" made first.
bool EnvironmentGlobalName(ZVStringRef entry, uint32_t equals, ZVNameRef &r_name)
{
    char_t buffer[128];
    if (ZVStringIsNative(entry) && equals < sizeof buffer)
    {
        buffer[0] = '$';
        memcpy(buffer + 1, ZVStringGetNativeCharPointer(entry), equals);
        return ZVNameCreateWithNativeChars(buffer, equals + 1, r_name);
    }
    ZVStringRef key, variable_name;
    if (!ZVStringCopySubstring(entry, 0, equals, key))
        return false;
    bool done = ZVStringFormat(variable_name, "$%@", key);
    ZVValueRelease(key);
    return done && ZVNameCreateAndRelease(variable_name, r_name);
}

// One "NAME=value" entry becomes the global "$NAME"; entries that do not begin with a letter
// make nothing.
bool AddEnvironmentGlobal(ZVStringRef entry)
{
    uint32_t length = ZVStringGetLength(entry);
    if (length == 0 || !IsAsciiLetter(ZVStringGetCharAtIndex(entry, 0)))
        return true;
    uint32_t equals = 0;
    if (ZVStringIsNative(entry))
    {
        const char_t *chars = ZVStringGetNativeCharPointer(entry);
        const void *found = memchr(chars, '=', length);
        equals = found != nullptr ? uint32_t(static_cast<const char_t *>(found) - chars) : length;
    }
    else
        while (equals < length && ZVStringGetCharAtIndex(entry, equals) != '=')
            equals += 1;
    ZVStringRef value;
    uint32_t value_start = equals < length ? equals + 1 : length;
    if (!ZVStringCopySubstring(entry, value_start, length - value_start, value))
        return false;
    ZVNameRef name = nullptr;
    ZVVariable *variable = nullptr;
    bool done = EnvironmentGlobalName(entry, equals, name) &&
                ZVVariableEnsureGlobalWithValue(name, reinterpret_cast<ZVValueRef>(value), variable);
    if (done && ZVStringIsEqualToCString(ZVNameGetString(name), "$ZVNOFILES", kZVStringOptionCompareExact) &&
        (ZVStringGetLength(value) == 0 || ZVStringGetCharAtIndex(value, 0) != '0'))
    {
        ZVSecureMode = true;
        ZVSecureModeFlags = kZVSecureModeAll;
    }
    ZVValueRelease(name);
    ZVValueRelease(value);
    return done;
}

// The stack-file type: "ZVRDMSTK" for an executable whose file name begins with "tmb".
const char *StackFileTypeFor(ZVStringRef path)
{
    uint32_t length = ZVStringGetLength(path);
    uint32_t start = length;
    while (start > 0 && ZVStringGetCharAtIndex(path, start - 1) != '/')
        start -= 1;
    if (length - start >= 3 && ZVStringGetCharAtIndex(path, start) == 't' &&
        ZVStringGetCharAtIndex(path, start + 1) == 'm' && ZVStringGetCharAtIndex(path, start + 2) == 'b')
        return "ZVRDMSTK";
    return "TmbrRSTK";
}
} // namespace

bool ZVEngineOpen(int argc, ZVStringRef *argv, ZVStringRef *envp)
{
    if (!ZVErrorListsInitialize())
        return false;
    if (!MakeResultVariable("ZVresult", ZVresult) || !MakeResultVariable("ZVurlresult", ZVurlresult) ||
        !MakeResultVariable("ZVdialogdata", ZVdialogdata))
        return false;

    // The random seed from the clock and the process, so two runs differ.
    ZVEngineUtilitiesInitialize();

    ZVSecurityMarkUnloaded();
    if (!ZVWorkerInitialize() || !ZVJobQueueInitialize() || !ZVNotifyInitialize())
        return false;
    if (!ZVPatternListCreate())
        return false;

    ZVVariable *variable;
    if (!EnsureGlobalWithCString("msg", variable))
        return false;
    variable->flags |= kZVVariableFlagMessageBox;
    if (!EnsureGlobalWithCString("each", variable))
        return false;

    for (uint32_t i = 0; envp != nullptr && envp[i] != nullptr; i++)
        if (!AddEnvironmentGlobal(envp[i]))
            return false;

    // The graphics layer: its blend-mode table lives until the close.
    if (!ZVGfxLayerInitialize())
        return false;

    // The dispatcher is the root of the object tree, made before the display and the objects.
    if (!ZVDispatchCreate())
        return false;
    // The control classes: their property table and the tooltip.
    ZVControlsInitialize();
    ZVImagesInitialize();
    ZVControlFactory &controls = ZVTheControlFactory.Get();
    ZVTemplateButton = controls.NewButton();
    ZVTemplateGraphic = controls.NewGraphic();
    ZVTemplateScrollbar = controls.NewScrollbar();
    ZVTemplatePlayer = controls.NewPlayer();
    ZVTemplateImage = ZVImageConstruct();
    ZVTemplateField = new ZVField();
    ZVTemplateGroup = new ZVGroup();
    if (!ZVInterfaceMakeCardStackAndClipTemplates())
        return false;
    ZVTooltip = ZVTooltipNew();
    if (ZVTooltip != nullptr)
        ZVDispatchAddOwnedObject(ZVTooltip);

    ZVEngineSettingReplaceText(ZVPlayerSetting, ZVEngineSettingTextOf(""));
    ZVEngineSettingReplaceText(ZVFileType, ZVEngineSettingTextOf("ttxtTEXT"));
    ZVEngineSettingReplaceText(ZVStackFileType, ZVEngineSettingTextOf(StackFileTypeFor(ZVEngineExecutablePath)));
    ZVEngineSettingReplaceText(ZVSerialControlString, ZVEngineSettingTextOf("baud=9600 parity=N data=8 stop=1"));

    // The display that opens no windows is the only one so far, with or without "-ui"; the
    // default font is the one of current systems.
    ZVEngineSettingReplaceText(ZVDispatchDefaultFont, ZVEngineSettingTextOf("Segoe UI"));
    ZVDispatchDefaultFontSize = 12;
    ZVDispatchDefaultFontStyle = 0x55;

    ZVTemplateEPS = ZVEPSNew();

    if (!ZVDateNamesInitialise())
        return false;

    // The field class.
    ZVFieldsInitialize();

    // The object model answers the script core's calls up to objects.
    ZVObjectModelInstallServices();
    // The clipboard, selection and drag data.
    if (!ZVTransferDataInitialize())
        return false;
    // The display without a user interface: the main loop waits through it. With a user
    // interface the window display takes its place when the window system can be opened.
    if (!ZVDisplayNoneCreate())
        return false;
    bool windows = false;
    if (!ZVNoUserInterface)
    {
        // Where no window system can be opened the engine runs as with "-ui".
        if (!ZVDisplayGtkCreate())
            ZVNoUserInterface = true;
        else
            windows = true;
        // The native theme of the window system, when it can draw, and its colours for the
        // controls' faces and hilites.
        ZVThemeInitialize();
        TakeThemeColors();
    }
    // The stacks are found by the ids of their windows on the window system, and an uncaught
    // error's dialog waits in the display's queue.
    ZVEngineWireOpenDisplay(windows);
    // The system dialogs are chosen where the display has them.
    ZVSystemFileSelector = ZVDisplayCurrent->HasFeature(1);
    ZVSystemColorSelector = ZVDisplayCurrent->HasFeature(2);
    ZVSystemPrintSelector = ZVDisplayCurrent->HasFeature(3);
    // Stacks and cards.
    ZVStacksInstallServices();
    // Sockets: an object that goes closes its sockets.
    ZVSocketsInstall();
    // The installer's `_internal` commands.
    if (!ZVInstallerCommandsRegister())
        return false;

    ZVResultSetCString("");
    return ZVTheEngineSteps.Get().DispatchStartup() == 0;
}

// ---- The main loop ---------------------------------------------------------------------------

void ZVEngineRunOnce()
{
    ZVEngineRecordStackBase();
    ZVEngineSteps &steps = ZVTheEngineSteps.Get();
    if (ZVIconifiedStackCount == 0 && !steps.KeepRunning() && ZVSocketCount == 0)
    {
        ZVStack *stack = ZVDefaultStack;
        if (stack != nullptr)
        {
            ZVNameRef shut_down;
            if (ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("shutDown"), 8, shut_down))
            {
                ZVCard *card = ZVTheStackHost.Get().GetCurrentCard(stack);
                if (card != nullptr)
                    card->sendmessage(shut_down, nullptr, false, false, false);
                ZVValueRelease(shut_down);
            }
        }
        ZVEngineQuitFlag = 1;
        return;
    }
    steps.Wait(ZVEngineWaitInterval);
    ZVInterpreterResetState(true);
    // The redraw layer updates only what was marked since the last pass.
    ZVRedrawUpdateScreen();
    ZVMemoryAbortFlag = false;
    ZVDebugSendDeferredTraceDone();
    ZVObjectFreeScheduled();
    ZVScriptRingsPurge();
    ZVTheDisplayHost.Get().DeliverSignals();
    ZVDefaultStack = ZVHomeStack;
    ZVSystemAlarm(0.0);
}

// ---- The close -------------------------------------------------------------------------------

int ZVEngineClose()
{
    // The stacks close while messages can still reach their scripts; from here on none can.
    ZVStacklistCloseAll(ZVOpenStacks);
    ZVSellistClearSilently();
    ZVAudioClipStopPlaying();
    ZVPlayersFinalize();
    // A recording still running keeps what it recorded.
    ZVMultimediaRecordingStop();
    ZVLockMessages = true;
    if (ZVSystemObject != nullptr)
        ZVSystemKillAllProcesses();
    ZVObjectFreeScheduled();
    ZVRegexCacheClear();
    ZVDateNamesRelease();
    ZVDebugClearBreakpoints(nullptr);
    ZVDebugClearWatches();
    ZVInstallerPayloadClose();
    ZVInternalCommandsClear();
    ZVSocketsDeleteAll();
    if (ZVTooltip != nullptr)
    {
        ZVDispatchRemoveOwnedObject(ZVTooltip);
        ZVControlDelete(ZVTooltip);
        ZVTooltip = nullptr;
    }
    // The template image is a control too, deleted the same way.
    ZVObject **templates[] = {&ZVTemplateButton, &ZVTemplateGraphic, &ZVTemplateEPS, &ZVTemplateScrollbar,
                              &ZVTemplatePlayer, &ZVTemplateField, &ZVTemplateGroup};
    for (ZVObject **object : templates)
    {
        ZVControlDelete(*object);
        *object = nullptr;
    }
    ZVInterfaceFreeCardStackAndClipTemplates();
    ZVControlDelete(ZVTemplateImage);
    ZVTemplateImage = nullptr;
    ZVDispatchDelete();
    ZVThemeFinalize();
    ZVTransferDataFinalize();
    ZVInterfaceReleaseDisplayResources();
    ZVDisplayRelease();
    ZVEngineWireCloseDisplay();
    // The font cache's own list, with or without windows.
    ZVFontCacheSetFontList(nullptr);
    ZVGfxLayerFinalize();

    ZVVariable **results[] = {&ZVresult, &ZVurlresult, &ZVdialogdata};
    for (ZVVariable **result : results)
        if (*result != nullptr)
        {
            ZVVariableDelete(*result);
            *result = nullptr;
        }
    if (!ZVEngineCloseLeavesMemory)
        ZVVariableDeleteGlobals();
    ZVErrorListsFinalize();

    ZVSecurityFinalize();
    ZVSystemFinalize();
    ZVExternalsUnloadAll();
    ZVExternalCacheClear();
    for (int16_t i = 0; i < ZVEngineOpenRequestCount; i++)
        ZVValueRelease(ZVEngineOpenRequests[i]);
    free(ZVEngineOpenRequests);
    ZVEngineOpenRequests = nullptr;
    ZVEngineOpenRequestCount = 0;

    ZVNotifyFinalize();
    ZVJobQueueFinalize();
    ZVWorkerFinalize();
    ZVPatternListDestroy();
    if (!ZVEngineCloseLeavesMemory)
        ZVNameConstantsFinalize();
    ZVLocaleRelease(ZVEngineSystemLocale);
    ZVEngineSystemLocale = nullptr;

    ZVEngineSettingsRelease();
    ZVInterfaceFinalizeGlobals();
    ZVPrintingFinalize();
    ZVEngineSettingReplaceText(ZVPlayerSetting, nullptr);
    ZVEngineSettingReplaceText(ZVDispatchDefaultFont, nullptr);
    ZVEngineSettingReplaceText(ZVEngineExecutablePath, nullptr);
    ZVMemoryDeallocate(ZVEngineProgramName);
    ZVEngineProgramName = nullptr;
    ZVCommandLineReset();
    return ZVEngineExitCode;
}
