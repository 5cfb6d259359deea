// The engine's life: initialisation on the start-up fiber (defaults, the system interface, the
// command-line options, the "$" globals, engine open and the dispatcher's start-up step), one
// pass of the main loop on the engine fiber, and the close on the main fiber. Also the fibers
// themselves: the engine fiber is replaced between passes whenever a script asks for another
// stack size, and the recursion check measures script depth against the running fiber's stack.
#pragma once

#include <cstdint>

#include "foundation/types.h"

struct ZVVariable;
class ZVObject;

// ---- Fibers and the recursion check ----------------------------------------------------------

// The smallest stack an engine fiber is given. What runs on the engine fiber (the window system,
// font configuration, deep script recursion up to the limit) needs far more than a bare minimum,
// so requests below this floor are raised to it; "stacklimit" still reads back what it was set to
// above the floor.
constexpr uint32_t kZVEngineStackFloor = 1048576;
// Stack kept free below the recursion limit for what runs after the check (the error path, the
// C library): the limit never comes closer than this to the end of the stack.
constexpr uint32_t kZVEngineStackMargin = 65536;
// The largest stack asked for; larger requests are lowered to it.
constexpr uint32_t kZVEngineStackCeiling = 0x40000000u;
// The execution error of a handler that goes deeper than the recursion limit.
constexpr uint16_t kZVExecErrorRecursionLimit = 2;

// The reserve of the engine fiber now running, and the reserve scripts ask for ("stacklimit").
// The run loop returns to the entry function as soon as the two differ.
extern uint32_t ZVEngineCurrentStackReserve;
extern uint32_t ZVEngineRequestedStackReserve;
// The largest distance, in bytes, from the stack base that a handler may run at
// ("recursionlimit").
extern uint32_t ZVEngineRecursionLimit;
// The top of the running fiber's stack, recorded on entry to each fiber.
extern uintptr_t ZVEngineStackBase;

// Records the caller's frame as the stack base.
void ZVEngineRecordStackBase();
// How far the stack has grown below the recorded base.
uint32_t ZVEngineStackDepth();
// False when the running code is deeper than the recursion limit: the caller reports
// kZVExecErrorRecursionLimit and fails instead of going deeper.
bool ZVEngineCheckRecursion();
// The check as the message path makes it before running a handler: false, with the recursion
// error added to the execution-error list at the statement's position, when it is too deep.
bool ZVEngineCheckRecursionAt(uint16_t line, uint16_t column);
// The global property "stacklimit": sets the request (clamped to the ceiling); the effective form
// reads the current reserve.
void ZVEngineSetStackLimit(uint32_t reserve);
uint32_t ZVEngineGetStackLimit();
uint32_t ZVEngineGetEffectiveStackLimit();
// The global property "recursionlimit": at least three times the depth in use and 65,536, then at
// most the current reserve less the margin; the upper bound wins.
void ZVEngineSetRecursionLimit(uint32_t limit);
uint32_t ZVEngineGetRecursionLimit();

// The stack an engine fiber is made with for a request, and the recursion limit it may then
// have. The fiber's size is never below the floor.
uint32_t ZVEngineFiberStackSize(uint32_t request);
uint32_t ZVEngineClampRecursionLimit(uint32_t limit, uint32_t reserve);

// The fiber creator of the main loop; tests replace it to make creation fail for some sizes.
typedef bool (*ZVEngineFiberCreator)(uint64_t stack_size, void (*entry)(void *), void *context, void *&r_fiber);
extern ZVEngineFiberCreator ZVEngineCreateFiber;

// Runs engine initialisation on a start-up fiber, then the main loop on engine fibers until the
// quit flag is set, then the close on the calling thread. Answers the exit code: the close's, or
// -1 when a fiber cannot be made or initialisation fails. r_initialization_failed tells the last
// apart: the caller then shows the start-up error.
int ZVEngineRunOnFibers(int argc, ZVStringRef *argv, ZVStringRef *envp, bool &r_initialization_failed);
// The main-loop phase alone: makes engine fibers for the request (lowering it by 1 MB each time
// one cannot be made) and runs the loop on each until the quit flag is set. False when no fiber
// could be made.
bool ZVEngineRunMainLoop();

// ---- Engine life -----------------------------------------------------------------------------

extern int ZVEngineQuitFlag;
extern int ZVEngineExitCode;
// Sets the quit flag and the exit code that the close returns: what the quit command does once
// its messages have been sent.
void ZVEngineQuit(int exit_code);

bool ZVEngineInitialize(int argc, ZVStringRef *argv, ZVStringRef *envp);
void ZVEngineSetDefaults();
bool ZVEngineAddArgument(ZVStringRef argument);
bool ZVEngineOpen(int argc, ZVStringRef *argv, ZVStringRef *envp);
void ZVEngineRunOnce();
int ZVEngineClose();

// The hook of one main-loop pass: whether the engine has anything left that keeps it running
// (open or iconified stacks, pending messages, sockets). The object model and the display fill it
// in; by default nothing keeps the engine, so the first pass quits.
typedef bool (*ZVEngineKeepRunningHook)();
extern ZVEngineKeepRunningHook ZVEngineKeepRunning;
// Waits for and dispatches events for at most the given seconds (the display's wait). Default:
// returns at once.
typedef void (*ZVEngineWaitHook)(double seconds);
extern ZVEngineWaitHook ZVEngineWait;
// The dispatcher's start-up step that ends engine open: 0 on success, otherwise the reason is in
// the result. The project loader's; tests replace it.
typedef int (*ZVEngineStartupStep)();
extern ZVEngineStartupStep ZVEngineDispatchStartup;

// ---- Engine globals set at initialisation -----------------------------------------------------

// The arguments after the program name, separated by single spaces: what the relaunch of a
// single instance hands to the running one. Made by the entry function.
extern ZVStringRef ZVEngineCommandTail;
extern ZVStringRef ZVEngineExecutablePath;
// The executable path in UTF-8, the program name of option error lines.
extern char *ZVEngineProgramName;
extern uint16_t ZVEngineArgumentCounter;
extern ZVStringRef *ZVEngineOpenRequests;
extern int16_t ZVEngineOpenRequestCount;
extern ZVLocaleRef ZVEngineSystemLocale;
extern double ZVEngineWaitInterval;

// The result variables made by name at engine open (ZVresult is the execution context's).
extern ZVVariable *ZVurlresult;
extern ZVVariable *ZVdialogdata;

// ---- The defaults table ----------------------------------------------------------------------

// A colour of the global properties: 16-bit components and an optional name.
struct ZVEngineColor
{
    uint16_t red;
    uint16_t green;
    uint16_t blue;
    ZVStringRef name; // owned; none without a name
};

enum ZVEngineSettingKind : uint8_t
{
    kZVEngineSettingBool,
    kZVEngineSettingUInt8,  // a boolean kept as a byte (1 is true)
    kZVEngineSettingUInt16,
    kZVEngineSettingUInt32,
    kZVEngineSettingDouble,
    kZVEngineSettingText,   // a ZVStringRef, owned
    kZVEngineSettingColor,  // a ZVEngineColor
};

// One global property and its start value. Which field of the value is read depends on the
// kind: number for the numeric and boolean kinds, text for text, the components for a colour.
struct ZVEngineSetting
{
    const char *property;
    ZVEngineSettingKind kind;
    void *storage;
    double number;
    const char *text;
    uint16_t red, green, blue;
};

extern const ZVEngineSetting ZVEngineSettings[];
extern const uint32_t ZVEngineSettingCount;
// The row of a global property, or none.
const ZVEngineSetting *ZVEngineSettingFind(const char *property);

// The engine's settings, each named after its global property.
extern uint32_t ZVIdleRate; // milliseconds
extern double ZVScreenGamma;
extern bool ZVSecureMode;
extern uint16_t ZVStackFileVersion;
extern uint16_t ZVLookAndFeel;
extern bool ZVPointerFocus, ZVRaiseMenus, ZVRaisePalettes, ZVActivatePalettes, ZVProportionalThumbs,
    ZVAllowInterrupts, ZVSystemFileSelector, ZVSystemColorSelector, ZVSystemPrintSelector, ZVTwelveHourTime,
    ZVGrid, ZVBlindTyping, ZVPowerKeys, ZVNavigationArrows, ZVTextArrows, ZVUserModify, ZVAllowInlineInput,
    ZVUnderlineLinks;
extern bool ZVLowResolutionTimers, ZVEmacsKeyBindings, ZVHidePalettes, ZVDontUseNS, ZVDontUseQT,
    ZVDontUseQTEffects, ZVScreenNoPixmaps, ZVRelayerGroupedControls, ZVSelectGroupedControls,
    ZVHideConsoleWindows, ZVBufferHiddenImages, ZVShowInvisibles, ZVLockCursor, ZVLockMenus, ZVLockMessages,
    ZVLockRecent, ZVCentered, ZVFilled, ZVMultiple, ZVRoundEnds, ZVLongWindowTitles, ZVHideBackdrop,
    ZVRaiseWindows, ZVScreenSharedMemory, ZVScreenVCSharedMemory;
extern uint16_t ZVExtendKey;
extern ZVEngineColor ZVHiliteColor, ZVLinkColor, ZVLinkHiliteColor, ZVLinkVisitedColor, ZVPenColor, ZVBrushColor,
    ZVAccentColor, ZVSelectionHandleColor;
// The side of a graphic's edit handles.
extern uint16_t ZVSelectionHandleSize;
extern double ZVRecordRate;
extern ZVStringRef ZVRecordCompression, ZVRecordInput;
extern uint32_t ZVRecordFormat;
extern uint16_t ZVRecordChannels, ZVRecordSampleSize;
extern double ZVSocketTimeoutInterval;
extern uint16_t ZVJpegQuality, ZVPaintCompression, ZVSelectionMode, ZVTool, ZVPenPattern, ZVBrushPattern;
extern uint16_t ZVDragDelta, ZVDoubleClickDelta, ZVDoubleClickInterval;
extern uint16_t ZVBlinkRate, ZVRepeatRate, ZVRepeatDelay, ZVTypingRate, ZVSyncRate, ZVEffectRate;
extern uint16_t ZVDragSpeed, ZVMoveSpeed, ZVTooltipDelay;
extern uint16_t ZVBrush, ZVSpray, ZVEraser;
extern uint16_t ZVGridSize, ZVLineSize, ZVRoundHeight, ZVStartAngle, ZVArcAngle, ZVPolySides, ZVSlices,
    ZVMultiSpace;
extern uint16_t ZVUserLevel, ZVSoundChannel, ZVQTIdleRate;
// "shellcommand" and "httpproxy" are kept with the processes and services.
extern ZVStringRef ZVFtpProxy, ZVHttpHeaders, ZVVCPlayer, ZVDashes,
    ZVScriptTextFont;
extern uint16_t ZVScriptTextSize;
extern uint32_t ZVRandomSeed;
extern ZVStringRef ZVFileType, ZVStackFileType, ZVSerialControlString;
// The legacy player setting, emptied at engine open.
extern ZVStringRef ZVPlayerSetting;

// The tooltip's look: background colour, font and size, and the time after which a tooltip that
// is showing sends itself its next timer message.
constexpr const char kZVTooltipBackground[] = "255,255,207";
constexpr const char kZVTooltipFont[] = "Helvetica";
constexpr uint16_t kZVTooltipFontSize = 12;
extern uint16_t ZVTooltipSecondDelay;
// The tooltip object and the dispatcher's default font, set at engine open.
extern ZVObject *ZVTooltip;
// The template objects of the control classes, none while a class is not available.
extern ZVObject *ZVTemplateButton, *ZVTemplateGraphic, *ZVTemplateScrollbar, *ZVTemplatePlayer, *ZVTemplateImage,
    *ZVTemplateEPS, *ZVTemplateField, *ZVTemplateGroup;
extern ZVStringRef ZVDispatchDefaultFont;
extern uint16_t ZVDispatchDefaultFontSize;
extern uint16_t ZVDispatchDefaultFontStyle;

// Settings without a global property.
extern bool ZVMemoryMapFiles;
extern uint16_t ZVDefaultSizeUnit;

// The 47 English date and time names: weekdays, their short forms, months, their short forms, the
// three date formats, the four time formats, "AM" and "PM".
constexpr uint32_t kZVDateNameCount = 47;
// The Date module keeps them as strings (ZVDateNameTableEnglish).
extern const char *const kZVEnglishDateNames[kZVDateNameCount];
