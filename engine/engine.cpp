// Engine initialisation, the main loop and its fibers, and the close. Initialisation runs on a
// start-up fiber; the main loop runs on an engine fiber that is replaced between passes whenever
// a script asks for another stack size; the close runs on the thread's own fiber. Everything the
// engine keeps lives in globals or on the heap, so it survives the change of fiber.
#include "engine/engine.h"
#include "stacks/group.h"
#include "text/field.h"
#include "display/font_list.h"
#include "text/font.h"
#include "externals/external.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "stacks/control_services.h"
#include "foundation/foundation.h"
#include "graphics/gfx/gfx.h"
#include "graphics/redraw.h"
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
#include "images/image_services.h"
#include "modules/datetime.h"
#include "modules/interface_button_lines.h"
#include "modules/interface_functions.h"
#include "modules/interface_globals.h"
#include "modules/matching.h"
#include "modules/pasteboard.h"
#include "net/net_services.h"
#include "net/socket_table.h"
#include "display/display.h"
#include "display/display_gtk.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "objects/object_script.h"
#include "objects/object_services_install.h"
#include "objects/stack_file.h"
#include "stacks/control.h"
#include "stacks/control_draw.h"
#include "display/theme.h"
#include "stacks/object_references.h"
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

// Set by string concatenation when its result cannot be made; cleared at every pass.
bool ZVMemoryAbortFlag = false;

// ---- Fibers and the recursion check ----------------------------------------------------------

uint32_t ZVEngineCurrentStackReserve = 1048576;
uint32_t ZVEngineRequestedStackReserve = 1048576;
uint32_t ZVEngineRecursionLimit = 400000;
uintptr_t ZVEngineStackBase = 0;

namespace
{
constexpr uint32_t kMinimumReserve = 65536;
constexpr uint32_t kReserveStep = 1048576;

ZVPlatformFiber *s_main_fiber = nullptr;
// The system fonts text on windows is drawn with, while the window display is open.
ZVFontList *s_window_fonts = nullptr;
// The errors' report queue the engine found at its open, put back at its close.
ZVObjectQueueMessageHook s_saved_error_queue = nullptr;

// An uncaught error's "errorDialog" waits in the display's queue, so that it runs from the event
// loop and not inside the handler that failed.
void QueueOnDisplay(ZVObject *target, ZVNameRef message, ZVValueRef first, ZVValueRef second)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->AddMessage(target, message, first, second);
}

bool PlatformCreateFiber(uint64_t stack_size, void (*entry)(void *), void *context, void *&r_fiber)
{
    ZVPlatformFiber *fiber;
    if (!ZVPlatformFiberCreate(stack_size, entry, context, fiber))
        return false;
    r_fiber = fiber;
    return true;
}
} // namespace

ZVEngineFiberCreator ZVEngineCreateFiber = PlatformCreateFiber;

void ZVEngineRecordStackBase()
{
    // This frame (or the caller's, when inlined): everything below it counts as depth.
    ZVEngineStackBase = uintptr_t(__builtin_frame_address(0));
}

uint32_t ZVEngineStackDepth()
{
    uintptr_t here = uintptr_t(__builtin_frame_address(0));
    if (ZVEngineStackBase == 0 || here >= ZVEngineStackBase)
        return 0;
    uintptr_t depth = ZVEngineStackBase - here;
    return depth > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(depth);
}

bool ZVEngineCheckRecursion()
{
    return ZVEngineStackDepth() <= ZVEngineRecursionLimit;
}

bool ZVEngineCheckRecursionAt(uint16_t line, uint16_t column)
{
    if (ZVEngineCheckRecursion())
        return true;
    ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorRecursionLimit, line, column);
    return false;
}

uint32_t ZVEngineFiberStackSize(uint32_t request)
{
    if (request < kZVEngineStackFloor)
        return kZVEngineStackFloor;
    if (request > kZVEngineStackCeiling)
        return kZVEngineStackCeiling;
    return request;
}

uint32_t ZVEngineClampRecursionLimit(uint32_t limit, uint32_t reserve)
{
    // Against the stack the fiber really has: a reserve below the floor still runs on the floor.
    uint32_t usable = ZVEngineFiberStackSize(reserve) - kZVEngineStackMargin;
    return limit > usable ? usable : limit;
}

void ZVEngineSetStackLimit(uint32_t reserve)
{
    ZVEngineRequestedStackReserve = reserve > kZVEngineStackCeiling ? kZVEngineStackCeiling : reserve;
}

uint32_t ZVEngineGetStackLimit() { return ZVEngineRequestedStackReserve; }
uint32_t ZVEngineGetEffectiveStackLimit() { return ZVEngineCurrentStackReserve; }

void ZVEngineSetRecursionLimit(uint32_t limit)
{
    uint64_t in_use = uint64_t(ZVEngineStackDepth()) * 3;
    uint64_t value = limit;
    if (value < in_use)
        value = in_use;
    if (value < kMinimumReserve)
        value = kMinimumReserve;
    if (value > 0xFFFFFFFFu)
        value = 0xFFFFFFFFu;
    ZVEngineRecursionLimit = ZVEngineClampRecursionLimit(uint32_t(value), ZVEngineCurrentStackReserve);
}

uint32_t ZVEngineGetRecursionLimit() { return ZVEngineRecursionLimit; }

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
        if (request < kMinimumReserve)
        {
            request = kMinimumReserve;
            ZVEngineRequestedStackReserve = request;
        }
        void *fiber = nullptr;
        bool made = ZVEngineCreateFiber(ZVEngineFiberStackSize(request), FiberMain, nullptr, fiber);
        while (!made && request >= kReserveStep)
        {
            request -= kReserveStep;
            ZVEngineRequestedStackReserve = request;
            made = ZVEngineCreateFiber(ZVEngineFiberStackSize(request), FiberMain, nullptr, fiber);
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
    if (ZVEngineCreateFiber(ZVEngineFiberStackSize(ZVEngineCurrentStackReserve), FiberStartEngine, &block, startup))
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

// ---- Engine globals --------------------------------------------------------------------------

int ZVEngineQuitFlag = 0;
int ZVEngineExitCode = 0;

void ZVEngineQuit(int exit_code)
{
    ZVEngineExitCode = exit_code;
    ZVEngineQuitFlag = 1;
}

namespace
{
// A stack still open, or a message still waiting for its time, keeps the engine running.
bool DefaultKeepRunning() { return !ZVStacklistIsEmpty() || ZVDisplayGetPendingMessageCount() != 0; }
// The display's wait, which dispatches what arrives and returns on any event; then whatever other
// threads handed over meanwhile.
void DefaultWait(double interval)
{
    ZVDisplayWait(interval, true, true);
    ZVNotifyTakeWake();
    ZVNotifyDispatch(true);
}
} // namespace

ZVEngineKeepRunningHook ZVEngineKeepRunning = DefaultKeepRunning;
ZVEngineWaitHook ZVEngineWait = DefaultWait;
ZVEngineStartupStep ZVEngineDispatchStartup = ZVDispatchStartup;

ZVStringRef ZVEngineExecutablePath = nullptr;
char *ZVEngineProgramName = nullptr;
uint16_t ZVEngineArgumentCounter = 0;
ZVStringRef *ZVEngineOpenRequests = nullptr;
int16_t ZVEngineOpenRequestCount = 0;
ZVLocaleRef ZVEngineSystemLocale = nullptr;
double ZVEngineWaitInterval = 60.0;

ZVVariable *ZVurlresult = nullptr;
ZVVariable *ZVdialogdata = nullptr;

uint32_t ZVIdleRate;
double ZVScreenGamma;
bool ZVSecureMode;
uint16_t ZVStackFileVersion;
uint16_t ZVLookAndFeel;
bool ZVPointerFocus, ZVRaiseMenus, ZVRaisePalettes, ZVActivatePalettes, ZVProportionalThumbs, ZVAllowInterrupts,
    ZVSystemFileSelector, ZVSystemColorSelector, ZVSystemPrintSelector, ZVTwelveHourTime, ZVGrid, ZVBlindTyping,
    ZVPowerKeys, ZVNavigationArrows, ZVTextArrows, ZVUserModify, ZVAllowInlineInput, ZVUnderlineLinks;
bool ZVLowResolutionTimers, ZVEmacsKeyBindings, ZVHidePalettes, ZVDontUseNS, ZVDontUseQT, ZVDontUseQTEffects,
    ZVScreenNoPixmaps, ZVRelayerGroupedControls, ZVSelectGroupedControls, ZVHideConsoleWindows,
    ZVBufferHiddenImages, ZVShowInvisibles, ZVLockCursor, ZVLockMenus, ZVLockMessages, ZVLockRecent, ZVCentered,
    ZVFilled, ZVMultiple, ZVRoundEnds, ZVLongWindowTitles, ZVHideBackdrop, ZVRaiseWindows, ZVScreenSharedMemory,
    ZVScreenVCSharedMemory;
uint16_t ZVExtendKey;
ZVEngineColor ZVHiliteColor, ZVLinkColor, ZVLinkHiliteColor, ZVLinkVisitedColor, ZVPenColor, ZVBrushColor,
    ZVAccentColor, ZVSelectionHandleColor;
uint16_t ZVSelectionHandleSize = 8;
double ZVRecordRate;
ZVStringRef ZVRecordCompression, ZVRecordInput;
uint32_t ZVRecordFormat;
uint16_t ZVRecordChannels, ZVRecordSampleSize;
double ZVSocketTimeoutInterval;
uint16_t ZVJpegQuality, ZVPaintCompression, ZVSelectionMode, ZVTool, ZVPenPattern, ZVBrushPattern;
uint16_t ZVDragDelta, ZVDoubleClickDelta, ZVDoubleClickInterval;
uint16_t ZVBlinkRate, ZVRepeatRate, ZVRepeatDelay, ZVTypingRate, ZVSyncRate, ZVEffectRate;
uint16_t ZVDragSpeed, ZVMoveSpeed, ZVTooltipDelay;
uint16_t ZVBrush, ZVSpray, ZVEraser;
uint16_t ZVGridSize, ZVLineSize, ZVRoundHeight, ZVStartAngle, ZVArcAngle, ZVPolySides, ZVSlices, ZVMultiSpace;
uint16_t ZVUserLevel, ZVSoundChannel, ZVQTIdleRate;
ZVStringRef ZVFtpProxy, ZVHttpHeaders, ZVVCPlayer, ZVDashes, ZVScriptTextFont;
uint16_t ZVScriptTextSize;
uint32_t ZVRandomSeed;
ZVStringRef ZVFileType, ZVStackFileType, ZVSerialControlString;
ZVStringRef ZVPlayerSetting;

bool ZVMemoryMapFiles = true;
uint16_t ZVDefaultSizeUnit = 8;
uint16_t ZVTooltipSecondDelay = 5000;
ZVObject *ZVTooltip = nullptr;
ZVObject *ZVTemplateButton = nullptr;
ZVObject *ZVTemplateGraphic = nullptr;
ZVObject *ZVTemplateScrollbar = nullptr;
ZVObject *ZVTemplatePlayer = nullptr;
ZVObject *ZVTemplateImage = nullptr;
ZVObject *ZVTemplateField = nullptr;
ZVObject *ZVTemplateGroup = nullptr;
ZVObject *ZVTemplateEPS = nullptr;
ZVStringRef ZVEngineCommandTail = nullptr;
ZVStringRef ZVDispatchDefaultFont = nullptr;
uint16_t ZVDispatchDefaultFontSize = 0;
uint16_t ZVDispatchDefaultFontStyle = 0;

// ---- The defaults table ----------------------------------------------------------------------

#define ZV_BOOL(name, storage, value) {name, kZVEngineSettingBool, &storage, value, nullptr, 0, 0, 0}
#define ZV_BYTE(name, storage, value) {name, kZVEngineSettingUInt8, &storage, value, nullptr, 0, 0, 0}
#define ZV_U16(name, storage, value) {name, kZVEngineSettingUInt16, &storage, value, nullptr, 0, 0, 0}
#define ZV_U32(name, storage, value) {name, kZVEngineSettingUInt32, &storage, value, nullptr, 0, 0, 0}
#define ZV_REAL(name, storage, value) {name, kZVEngineSettingDouble, &storage, value, nullptr, 0, 0, 0}
#define ZV_TEXT(name, storage, value) {name, kZVEngineSettingText, &storage, 0, value, 0, 0, 0}
#define ZV_COLOR(name, storage, r, g, b) {name, kZVEngineSettingColor, &storage, 0, nullptr, r, g, b}

const ZVEngineSetting ZVEngineSettings[] = {
    ZV_U32("idlerate", ZVIdleRate, 200),
    ZV_REAL("screengamma", ZVScreenGamma, 2.2),
    ZV_BOOL("securemode", ZVSecureMode, 0),
    ZV_U32("securitypermissions", ZVSecureModeFlags, 0),
    ZV_U32("recursionlimit", ZVEngineRecursionLimit, 400000),
    ZV_U16("stackfileversion", ZVStackFileVersion, 7000),
    ZV_U16("lookandfeel", ZVLookAndFeel, 2),

    ZV_BOOL("pointerfocus", ZVPointerFocus, 1),
    ZV_BOOL("raisemenus", ZVRaiseMenus, 1),
    ZV_BOOL("raisepalettes", ZVRaisePalettes, 1),
    ZV_BOOL("activatepalettes", ZVActivatePalettes, 1),
    ZV_BOOL("proportionalthumbs", ZVProportionalThumbs, 1),
    ZV_BOOL("allowinterrupts", ZVAllowInterrupts, 1),
    ZV_BOOL("systemfileselector", ZVSystemFileSelector, 1),
    ZV_BOOL("systemcolorselector", ZVSystemColorSelector, 1),
    ZV_BOOL("systemprintselector", ZVSystemPrintSelector, 1),
    ZV_BOOL("twelvehourtime", ZVTwelveHourTime, 1),
    ZV_BOOL("grid", ZVGrid, 1),
    ZV_BOOL("blindtyping", ZVBlindTyping, 1),
    ZV_BOOL("powerkeys", ZVPowerKeys, 1),
    ZV_BOOL("navigationarrows", ZVNavigationArrows, 1),
    ZV_BOOL("textarrows", ZVTextArrows, 1),
    ZV_BOOL("usermodify", ZVUserModify, 1),
    ZV_BOOL("allowinlineinput", ZVAllowInlineInput, 1),
    ZV_BOOL("underlinelinks", ZVUnderlineLinks, 1),

    ZV_BOOL("lowresolutiontimers", ZVLowResolutionTimers, 0),
    ZV_BOOL("emacskeybindings", ZVEmacsKeyBindings, 0),
    ZV_BOOL("hidepalettes", ZVHidePalettes, 0),
    ZV_BOOL("dontusens", ZVDontUseNS, 0),
    ZV_BOOL("dontuseqt", ZVDontUseQT, 0),
    ZV_BOOL("dontuseqteffects", ZVDontUseQTEffects, 0),
    ZV_BOOL("screennopixmaps", ZVScreenNoPixmaps, 0),
    ZV_BOOL("relayergroupedcontrols", ZVRelayerGroupedControls, 0),
    ZV_BOOL("selectgroupedcontrols", ZVSelectGroupedControls, 0),
    ZV_BYTE("explicitvariables", ZVExplicitVariables, 0),
    ZV_BYTE("preservevariables", ZVPreserveVariables, 0),
    ZV_BOOL("hideconsolewindows", ZVHideConsoleWindows, 0),
    ZV_BOOL("bufferhiddenimages", ZVBufferHiddenImages, 0),
    ZV_BOOL("showinvisibles", ZVShowInvisibles, 0),
    ZV_BOOL("lockcursor", ZVLockCursor, 0),
    ZV_BOOL("lockerrordialogs", ZVLockErrorDialogs, 0),
    ZV_BOOL("lockmenus", ZVLockMenus, 0),
    ZV_BOOL("lockmessages", ZVLockMessages, 0),
    ZV_BOOL("lockrecent", ZVLockRecent, 0),
    ZV_BOOL("centered", ZVCentered, 0),
    ZV_BOOL("filled", ZVFilled, 0),
    ZV_BOOL("multiple", ZVMultiple, 0),
    ZV_BOOL("roundends", ZVRoundEnds, 0),
    ZV_BOOL("longwindowtitles", ZVLongWindowTitles, 0),
    ZV_BOOL("hidebackdrop", ZVHideBackdrop, 0),
    ZV_BOOL("raisewindows", ZVRaiseWindows, 0),
    ZV_BOOL("screensharedmemory", ZVScreenSharedMemory, 0),
    ZV_BOOL("screenvcsharedmemory", ZVScreenVCSharedMemory, 0),

    ZV_U16("extendkey", ZVExtendKey, 5),
    ZV_COLOR("hilitecolor", ZVHiliteColor, 0, 0, 0x8080),
    ZV_COLOR("linkcolor", ZVLinkColor, 0, 0, 0xEFBE),
    ZV_COLOR("linkhilitecolor", ZVLinkHiliteColor, 0xFFFF, 0, 0),
    ZV_COLOR("linkvisitedcolor", ZVLinkVisitedColor, 0x5144, 0x1861, 0x8038),
    ZV_COLOR("pencolor", ZVPenColor, 0, 0, 0),
    ZV_COLOR("brushcolor", ZVBrushColor, 0, 0, 0),
    ZV_COLOR("accentcolor", ZVAccentColor, 0, 0, 0),
    ZV_COLOR("selectionhandlecolor", ZVSelectionHandleColor, 0, 0, 0),

    ZV_REAL("recordrate", ZVRecordRate, 22.05),
    ZV_TEXT("recordcompression", ZVRecordCompression, "raw "),
    ZV_U32("recordformat", ZVRecordFormat, 13),
    ZV_U16("recordchannels", ZVRecordChannels, 1),
    ZV_U16("recordsamplesize", ZVRecordSampleSize, 8),
    ZV_TEXT("recordinput", ZVRecordInput, "dflt"),
    ZV_REAL("sockettimeoutinterval", ZVSocketTimeoutInterval, 10.0),
    ZV_U16("jpegquality", ZVJpegQuality, 100),
    ZV_U16("paintcompression", ZVPaintCompression, 6),
    ZV_U16("selectionmode", ZVSelectionMode, 1),
    ZV_U16("tool", ZVTool, 1),
    ZV_U16("penpattern", ZVPenPattern, 136),
    ZV_U16("brushpattern", ZVBrushPattern, 136),
    ZV_U16("dragdelta", ZVDragDelta, 4),
    ZV_U16("doubleclickdelta", ZVDoubleClickDelta, 4),
    ZV_U16("doubleclickinterval", ZVDoubleClickInterval, 250),
    ZV_U16("blinkrate", ZVBlinkRate, 600),
    ZV_U16("repeatrate", ZVRepeatRate, 50),
    ZV_U16("repeatdelay", ZVRepeatDelay, 250),
    ZV_U16("typingrate", ZVTypingRate, 100),
    ZV_U16("syncrate", ZVSyncRate, 20),
    ZV_U16("effectrate", ZVEffectRate, 2000),
    ZV_U16("dragspeed", ZVDragSpeed, 0),
    ZV_U16("movespeed", ZVMoveSpeed, 200),
    ZV_U16("tooltipdelay", ZVTooltipDelay, 500),
    ZV_U16("brush", ZVBrush, 108),
    ZV_U16("spray", ZVSpray, 134),
    ZV_U16("eraser", ZVEraser, 102),
    ZV_U16("gridsize", ZVGridSize, 4),
    ZV_U16("linesize", ZVLineSize, 0),
    ZV_U16("roundheight", ZVRoundHeight, 15),
    ZV_U16("startangle", ZVStartAngle, 0),
    ZV_U16("arcangle", ZVArcAngle, 360),
    ZV_U16("polysides", ZVPolySides, 4),
    ZV_U16("slices", ZVSlices, 16),
    ZV_U16("multispace", ZVMultiSpace, 1),
    ZV_U16("userlevel", ZVUserLevel, 8),
    ZV_U16("soundchannel", ZVSoundChannel, 0),
    ZV_U16("qtidlerate", ZVQTIdleRate, 50),
    ZV_TEXT("shellcommand", ZVShellCommand, ""),
    ZV_TEXT("httpproxy", ZVHttpProxy, ""),
    ZV_TEXT("ftpproxy", ZVFtpProxy, ""),
    ZV_TEXT("httpheaders", ZVHttpHeaders, ""),
    ZV_TEXT("vcplayer", ZVVCPlayer, ""),
    ZV_TEXT("dashes", ZVDashes, ""),
    ZV_TEXT("scripttextfont", ZVScriptTextFont, ""),
    ZV_U16("scripttextsize", ZVScriptTextSize, 0),
    ZV_U32("randomseed", ZVRandomSeed, 0),
    ZV_TEXT("filetype", ZVFileType, ""),
    ZV_TEXT("stackfiletype", ZVStackFileType, ""),
    ZV_TEXT("serialcontrolstring", ZVSerialControlString, ""),
    ZV_U32("stacklimit", ZVEngineRequestedStackReserve, 1048576),
};
const uint32_t ZVEngineSettingCount = sizeof ZVEngineSettings / sizeof ZVEngineSettings[0];

#undef ZV_BOOL
#undef ZV_BYTE
#undef ZV_U16
#undef ZV_U32
#undef ZV_REAL
#undef ZV_TEXT
#undef ZV_COLOR

const ZVEngineSetting *ZVEngineSettingFind(const char *property)
{
    for (uint32_t i = 0; i < ZVEngineSettingCount; i++)
        if (strcmp(ZVEngineSettings[i].property, property) == 0)
            return &ZVEngineSettings[i];
    return nullptr;
}

namespace
{
void ReplaceText(ZVStringRef &x_text, ZVStringRef text)
{
    ZVValueRelease(x_text);
    x_text = text;
}

// The empty string, or a new string of the text; the empty string when it cannot be made.
ZVStringRef TextOf(const char *text)
{
    ZVStringRef string;
    if (text == nullptr || text[0] == '\0' || !ZVStringCreateWithCString(text, string))
        return ZVValueRetain(ZVEmptyString);
    return string;
}

void ApplySetting(const ZVEngineSetting &setting)
{
    switch (setting.kind)
    {
    case kZVEngineSettingBool:
        *static_cast<bool *>(setting.storage) = setting.number != 0;
        break;
    case kZVEngineSettingUInt8:
        *static_cast<uint8_t *>(setting.storage) = uint8_t(setting.number);
        break;
    case kZVEngineSettingUInt16:
        *static_cast<uint16_t *>(setting.storage) = uint16_t(setting.number);
        break;
    case kZVEngineSettingUInt32:
        *static_cast<uint32_t *>(setting.storage) = uint32_t(setting.number);
        break;
    case kZVEngineSettingDouble:
        *static_cast<double *>(setting.storage) = setting.number;
        break;
    case kZVEngineSettingText:
        ReplaceText(*static_cast<ZVStringRef *>(setting.storage), TextOf(setting.text));
        break;
    case kZVEngineSettingColor:
    {
        ZVEngineColor &color = *static_cast<ZVEngineColor *>(setting.storage);
        ZVValueRelease(color.name);
        color = ZVEngineColor{setting.red, setting.green, setting.blue, nullptr};
        break;
    }
    }
}

void ReleaseSetting(const ZVEngineSetting &setting)
{
    if (setting.kind == kZVEngineSettingText)
        ReplaceText(*static_cast<ZVStringRef *>(setting.storage), nullptr);
    else if (setting.kind == kZVEngineSettingColor)
    {
        ZVEngineColor &color = *static_cast<ZVEngineColor *>(setting.storage);
        ZVValueRelease(color.name);
        color.name = nullptr;
    }
}
} // namespace

// ---- English date names ----------------------------------------------------------------------

const char *const kZVEnglishDateNames[kZVDateNameCount] = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
    "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat",
    "January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
    "November", "December",
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
    "^%#m/%#d/%y", "%a, %b %#d, %#Y", "%A, %B %#d, %#Y",
    "!%#I:%M %p", "!%#I:%M:%S %p", "!%#H:%M", "!%#H:%M:%S",
    "AM", "PM",
};
// ---- Initialisation --------------------------------------------------------------------------

void ZVEngineSetDefaults()
{
    ZVRegexCacheClear();
    ZVEngineQuitFlag = 0;
    ZVEngineExitCode = 0;
    ZVMemoryAbortFlag = false;
    for (uint32_t i = 0; i < ZVEngineSettingCount; i++)
        ApplySetting(ZVEngineSettings[i]);
    ZVSecureModeFlags = 0;
    ZVEngineCurrentStackReserve = ZVEngineRequestedStackReserve;

    ZVMemoryMapFiles = true;
    ZVNoUserInterface = false;
    ZVCommandLineReset();
    ZVEngineWaitInterval = 60.0;
    ZVDefaultSizeUnit = 8;
    ZVTooltipSecondDelay = 5000;
    ZVTooltip = nullptr;
    ReplaceText(ZVPlayerSetting, TextOf(""));
    ReplaceText(ZVDispatchDefaultFont, nullptr);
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
    ReplaceText(ZVEngineExecutablePath, path);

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

// One "NAME=value" entry becomes the global "$NAME"; entries that do not begin with a letter
// make nothing.
bool AddEnvironmentGlobal(ZVStringRef entry)
{
    uint32_t length = ZVStringGetLength(entry);
    if (length == 0 || !IsAsciiLetter(ZVStringGetCharAtIndex(entry, 0)))
        return true;
    uint32_t equals = 0;
    while (equals < length && ZVStringGetCharAtIndex(entry, equals) != '=')
        equals += 1;
    ZVStringRef key, value;
    if (!ZVStringCopySubstring(entry, 0, equals, key))
        return false;
    uint32_t value_start = equals < length ? equals + 1 : length;
    if (!ZVStringCopySubstring(entry, value_start, length - value_start, value))
    {
        ZVValueRelease(key);
        return false;
    }
    ZVStringRef variable_name;
    bool done = ZVStringFormat(variable_name, "$%@", key);
    ZVValueRelease(key);
    ZVNameRef name = nullptr;
    if (done)
        done = ZVNameCreateAndRelease(variable_name, name);
    ZVVariable *variable = nullptr;
    if (done)
        done = ZVVariableEnsureGlobal(name, variable) && ZVVariableSetValue(variable, value);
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

namespace
{
void ProjectOpenStack(ZVStack *stack)
{
    if (stack != nullptr)
        stack->open();
}

// The display's cursors, then the brush, eraser and spray cursors made from the paint images.
void ProjectResetCursors()
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->ResetCursors();
    ZVPaintCursorsPrepare();
}

} // namespace

bool ZVEngineOpen(int argc, ZVStringRef *argv, ZVStringRef *envp)
{
    if (!ZVErrorListsInitialize())
        return false;
    if (!MakeResultVariable("ZVresult", ZVresult) || !MakeResultVariable("ZVurlresult", ZVurlresult) ||
        !MakeResultVariable("ZVdialogdata", ZVdialogdata))
        return false;

    // The sine table, and the random seed from the clock and the process so two runs differ.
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
    ZVGfxInstallServices();
    ZVRedrawInstallServices();
    if (!ZVGfxInitialize())
        return false;

    // The dispatcher is the root of the object tree, made before the display and the objects.
    if (!ZVDispatchCreate())
        return false;
    // The control classes: their property table and the tooltip.
    ZVControlsInitialize();
    ZVControlInstallRedrawServices();
    ZVImagesInitialize();
    ZVTemplateButton = ZVButtonConstruct();
    ZVTemplateGraphic = ZVGraphicConstruct();
    ZVTemplateScrollbar = ZVScrollbarConstruct();
    ZVTemplatePlayer = ZVPlayerConstruct();
    ZVTemplateImage = ZVImageConstruct();
    ZVTemplateField = new ZVField();
    ZVTemplateGroup = new ZVGroup();
    ZVTooltip = ZVTooltipConstruct();
    if (ZVTooltip != nullptr)
        ZVDispatchAddOwnedObject(ZVTooltip);

    ReplaceText(ZVPlayerSetting, TextOf(""));
    ReplaceText(ZVFileType, TextOf("ttxtTEXT"));
    ReplaceText(ZVStackFileType, TextOf(StackFileTypeFor(ZVEngineExecutablePath)));
    ReplaceText(ZVSerialControlString, TextOf("baud=9600 parity=N data=8 stop=1"));

    // The display that opens no windows is the only one so far, with or without "-ui"; the
    // default font is the one of current systems.
    ReplaceText(ZVDispatchDefaultFont, TextOf("Segoe UI"));
    ZVDispatchDefaultFontSize = 12;
    ZVDispatchDefaultFontStyle = 0x55;

    ZVTemplateEPS = ZVEPSConstruct();

    if (!ZVDateNamesInitialise())
        return false;

    // The object steps of references in scripts.
    ZVObjectReferencesInstall();
    // The field class and the text of fields that chunks read and write.
    ZVFieldsInitialize();
    ZVInterfaceChunksInstall();
    ZVInterfaceButtonLinesInstall();
    // Objects resolve their fonts from the text layer's cache when they open.
    ZVFontInstallObjectServices();

    // The object model answers the script core's calls up to objects.
    ZVObjectModelInstallServices();
    // The clipboard, selection and drag data, and the selection's copies through them.
    if (!ZVTransferDataInitialize())
        return false;
    ZVPasteboardInstall();
    ZVMessagePathInstall();
    // Stack files and object streams: the project loader reads its stacks through them.
    ZVStackFileInstallServices();
    // The display without a user interface: the main loop waits through it. With a user
    // interface the window display takes its place when the window system can be opened.
    if (!ZVDisplayNoneCreate())
        return false;
    if (!ZVNoUserInterface)
    {
        // Text on windows is drawn with the system's fonts. Where no window system can be
        // opened the engine runs as with "-ui".
        if (!ZVDisplayGtkCreate())
            ZVNoUserInterface = true;
        else if (ZVFontListCreate(true, s_window_fonts))
            ZVFontCacheSetFontList(s_window_fonts);
        // The native theme of the window system, when it can draw.
        ZVThemeInitialize();
    }
    s_saved_error_queue = ZVObjectQueueMessage;
    ZVObjectQueueMessage = QueueOnDisplay;
    // The system dialogs are chosen where the display has them.
    ZVSystemFileSelector = ZVDisplayCurrent->HasFeature(1);
    ZVSystemColorSelector = ZVDisplayCurrent->HasFeature(2);
    ZVSystemPrintSelector = ZVDisplayCurrent->HasFeature(3);
    // Stacks and cards, and the externals their scripts may load.
    ZVStacksInstallServices();
    ZVExternalsInstall();
    // Sockets: an object that goes closes its sockets.
    ZVSocketsInstall();
    // The project loader opens the main stack it loaded (the stack's own open operation) after
    // the display's cursors are reset.
    ZVProjectServices project = ZVProjectServicesGet();
    project.open_stack = ProjectOpenStack;
    project.reset_cursors = ProjectResetCursors;
    ZVProjectServicesInstall(&project);

    // The installer's `_internal` commands are part of the language in this build.
    ZVModeServices services = ZVModeServicesGet();
    services.create_internal_statement = ZVInternalCommandCreate;
    ZVModeServicesInstall(&services);
    if (!ZVInstallerCommandsRegister())
        return false;

    ZVResultSetCString("");
    return ZVEngineDispatchStartup() == 0;
}

// ---- The main loop ---------------------------------------------------------------------------

void ZVEngineRunOnce()
{
    ZVEngineRecordStackBase();
    if (ZVIconifiedStackCount == 0 && !ZVEngineKeepRunning() && ZVSocketCount == 0)
    {
        ZVStack *stack = ZVDefaultStack;
        if (stack != nullptr)
        {
            ZVNameRef shut_down;
            if (ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("shutDown"), 8, shut_down))
            {
                ZVCard *card = ZVStackGetCurrentCard(stack);
                if (card != nullptr)
                    ZVObjectMessage(reinterpret_cast<ZVObject *>(card), shut_down, nullptr, false, false, false);
                ZVValueRelease(shut_down);
            }
        }
        ZVEngineQuitFlag = 1;
        return;
    }
    ZVEngineWait(ZVEngineWaitInterval);
    ZVInterpreterResetState(true);
    // The redraw layer updates only what was marked since the last pass.
    ZVRedrawUpdateScreen();
    ZVMemoryAbortFlag = false;
    ZVDebugSendDeferredTraceDone();
    ZVObjectFreeScheduled();
    ZVScriptListsPurge();
    ZVDisplayDeliverSignals();
    ZVDefaultStack = ZVHomeStack;
    ZVSystemAlarm(0.0);
}

// ---- The close -------------------------------------------------------------------------------

int ZVEngineClose()
{
    // The stacks close while messages can still reach their scripts; from here on none can.
    ZVStacklistCloseAll();
    ZVSellistClear(false);
    ZVAudioClipStopCurrent();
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
    // The template image is a control too, deleted the same way after the paint cursors made from it.
    ZVObject **templates[] = {&ZVTemplateButton, &ZVTemplateGraphic, &ZVTemplateEPS, &ZVTemplateScrollbar,
                              &ZVTemplatePlayer, &ZVTemplateField, &ZVTemplateGroup};
    for (ZVObject **object : templates)
    {
        ZVControlDelete(*object);
        *object = nullptr;
    }
    ZVPaintCursorsFree();
    ZVControlDelete(ZVTemplateImage);
    ZVTemplateImage = nullptr;
    ZVDispatchDelete();
    ZVChunkObjectServicesInstall(nullptr);
    ZVThemeFinalize();
    ZVTransferDataFinalize();
    ZVInterfaceReleaseDisplayResources();
    ZVDisplayRelease();
    if (s_saved_error_queue != nullptr)
    {
        ZVObjectQueueMessage = s_saved_error_queue;
        s_saved_error_queue = nullptr;
    }
    if (s_window_fonts != nullptr)
    {
        ZVFontCacheSetFontList(nullptr);
        ZVFontListDestroy(s_window_fonts);
        s_window_fonts = nullptr;
    }
    ZVGfxFinalize();

    ZVVariable **results[] = {&ZVresult, &ZVurlresult, &ZVdialogdata};
    for (ZVVariable **result : results)
        if (*result != nullptr)
        {
            ZVVariableDelete(*result);
            *result = nullptr;
        }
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
    ZVNameConstantsFinalize();
    ZVLocaleRelease(ZVEngineSystemLocale);
    ZVEngineSystemLocale = nullptr;

    for (uint32_t i = 0; i < ZVEngineSettingCount; i++)
        ReleaseSetting(ZVEngineSettings[i]);
    ZVInterfaceFinalizeGlobals();
    ReplaceText(ZVPlayerSetting, nullptr);
    ReplaceText(ZVDispatchDefaultFont, nullptr);
    ReplaceText(ZVEngineExecutablePath, nullptr);
    ZVMemoryDeallocate(ZVEngineProgramName);
    ZVEngineProgramName = nullptr;
    ZVCommandLineReset();
    return ZVEngineExitCode;
}
