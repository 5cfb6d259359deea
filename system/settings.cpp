// The engine's settings and their table of start values.
#include "system/settings.h"

#include <cstring>

#include "foundation/foundation.h"
#include "system/process.h"
#include "system/secure_mode.h"
#include "system/services.h"
#include "system/stack_depth.h"
#include "system/stream.h"

// Set by string concatenation when its result cannot be made; cleared at every pass.
bool ZVMemoryAbortFlag = false;

// Script settings kept in the table: explicitVars, preserveVariables, lockErrorDialogs.
uint8_t ZVExplicitVariables = 0;
uint8_t ZVPreserveVariables = 0;
bool ZVLockErrorDialogs = false;

// ---- Quitting --------------------------------------------------------------------------

int ZVEngineQuitFlag = 0;
int ZVEngineExitCode = 0;

void ZVEngineQuit(int exit_code)
{
    ZVEngineExitCode = exit_code;
    ZVEngineQuitFlag = 1;
}


// ---- Engine globals ----------------------------------------------------------------------------

ZVStringRef ZVEngineExecutablePath = nullptr;
char *ZVEngineProgramName = nullptr;
ZVLocaleRef ZVEngineSystemLocale = nullptr;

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
ZVObject *ZVTemplateCard = nullptr;
ZVObject *ZVTemplateStack = nullptr;
ZVObject *ZVTemplateAudioClip = nullptr;
ZVObject *ZVTemplateVideoClip = nullptr;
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

void ZVEngineSettingReplaceText(ZVStringRef &x_text, ZVStringRef text)
{
    ZVValueRelease(x_text);
    x_text = text;
}

ZVStringRef ZVEngineSettingTextOf(const char *text)
{
    ZVStringRef string;
    if (text == nullptr || text[0] == '\0' || !ZVStringCreateWithCString(text, string))
        return ZVValueRetain(ZVEmptyString);
    return string;
}

namespace
{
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
        ZVEngineSettingReplaceText(*static_cast<ZVStringRef *>(setting.storage), ZVEngineSettingTextOf(setting.text));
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
        ZVEngineSettingReplaceText(*static_cast<ZVStringRef *>(setting.storage), nullptr);
    else if (setting.kind == kZVEngineSettingColor)
    {
        ZVEngineColor &color = *static_cast<ZVEngineColor *>(setting.storage);
        ZVValueRelease(color.name);
        color.name = nullptr;
    }
}
} // namespace

void ZVEngineSettingsApplyDefaults()
{
    for (uint32_t i = 0; i < ZVEngineSettingCount; i++)
        ApplySetting(ZVEngineSettings[i]);
}

void ZVEngineSettingsRelease()
{
    for (uint32_t i = 0; i < ZVEngineSettingCount; i++)
        ReleaseSetting(ZVEngineSettings[i]);
}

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
