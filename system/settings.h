// The engine's settings: one variable per global property that the engine keeps as plain data,
// the table of their start values, the globals engine initialisation fills in (the executable's
// path, the system locale, the result variables), the template objects and the quit request.
// Every layer reads them here; the engine applies the table at start-up and releases it at close.
#pragma once

#include <cstdint>

#include "foundation/types.h"

struct ZVVariable;
class ZVObject;

// The script settings of the table: "explicitVariables" and "preserveVariables" (1 when set)
// and "lockErrorDialogs".
extern uint8_t ZVExplicitVariables;
extern uint8_t ZVPreserveVariables;
extern bool ZVLockErrorDialogs;

// ---- Quitting ----------------------------------------------------------------------------------

extern int ZVEngineQuitFlag;
extern int ZVEngineExitCode;
// Sets the quit flag and the exit code that the close returns: what the quit command does once
// its messages have been sent.
void ZVEngineQuit(int exit_code);

// ---- Engine globals set at initialisation -----------------------------------------------------

extern ZVStringRef ZVEngineExecutablePath;
// The executable path in UTF-8, the program name of option error lines.
extern char *ZVEngineProgramName;
extern ZVLocaleRef ZVEngineSystemLocale;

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
// Gives every setting of the table its start value; releases the texts and colour names the
// table's settings own.
void ZVEngineSettingsApplyDefaults();
void ZVEngineSettingsRelease();
// Replaces a text setting, releasing the old text; the empty string, or a new string of a C
// text (the empty string when it cannot be made).
void ZVEngineSettingReplaceText(ZVStringRef &x_text, ZVStringRef text);
ZVStringRef ZVEngineSettingTextOf(const char *text);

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
// The templates of new cards and new stacks, none until the engine makes them.
extern ZVObject *ZVTemplateCard, *ZVTemplateStack;
// The templates of audio and video clips, none until the engine makes them; the audio clip's
// loudness and destination are the playLoudness and the playDestination.
extern ZVObject *ZVTemplateAudioClip, *ZVTemplateVideoClip;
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
