// The table of the engine's fixed names and the steps that make and release them. Rows are in
// creation order; "Win32" is entered twice on purpose (the platform name of the language and
// the platform list), giving two references to the one unique name.
#include "script/name_constants.h"

#include <cstring>

#include "foundation/name.h"
#include "foundation/value.h"

// Gives every shared name reference its storage and ties it to the text it stands for. The globals
// start null. ZVNameConstantsInitialize hands the whole table to ZVNameCreateConstants, which
// fills them through the addresses in the rows, and ZVNameConstantsFinalize walks the same rows to
// give the references back and null the globals again. A global is therefore usable only between
// those two calls. A new constant takes three matching edits: an extern line in the header, a null
// definition here and one row in the table. Without its row a global simply stays null, and the
// compiler does not notice.
ZVNameRef ZVNameMsg = nullptr;
ZVNameRef ZVNameEach = nullptr;
ZVNameRef ZVNameIt = nullptr;
// The text is "Cancel" with a capital, unlike "msg", "each" and "it" beside it. The row's text
// decides the spelling that is stored, not the name of the global, so check the table before
// assuming lower case.
ZVNameRef ZVNameCancel = nullptr;
ZVNameRef ZVNameHelvetica = nullptr;
// Filled by row 5 of the table, counting from 0. ZVNamePlatformWin32 gets the same text from row
// 75, so the two globals compare equal after start-up, but each has its own reference to give back
// at shut-down.
ZVNameRef ZVNameWin32 = nullptr;
// The one entry whose text comes from a macro instead of a literal in the row. ZV_ENGINE_VERSION
// has to expand to a string literal, and its value is fixed when this file is compiled, so a
// changed build setting reaches this name only after this file is rebuilt.
ZVNameRef ZVNameEngineVersion = nullptr;
ZVNameRef ZVNameMetadata = nullptr;
ZVNameRef ZVNameRuns = nullptr;
// Holds "style", the singular. ZVNameStyles holds "styles" and is listed with the clipboard kinds;
// the two are different names and never compare equal, so a slip of one letter in the code
// compiles and then fails to match.
ZVNameRef ZVNameStyle = nullptr;
ZVNameRef ZVNameDown = nullptr;
ZVNameRef ZVNameUp = nullptr;
// Holds the five-letter word "empty", not a name without characters. Testing a value against this
// global asks whether it is that word; it does not test whether a text has zero length.
ZVNameRef ZVNameEmpty = nullptr;
ZVNameRef ZVNameFiles = nullptr;
ZVNameRef ZVNameImage = nullptr;
ZVNameRef ZVNameObjects = nullptr;
ZVNameRef ZVNamePrivate = nullptr;
ZVNameRef ZVNameText = nullptr;
ZVNameRef ZVNameStyles = nullptr;
ZVNameRef ZVNameRtf = nullptr;
ZVNameRef ZVNameHtml = nullptr;
ZVNameRef ZVNameBrowser = nullptr;
// The text has a space, "command line", where the global's name has none. The same goes for
// "helper application" and "standalone application" in this group, so the text can't be worked out
// from the identifier alone.
ZVNameRef ZVNameCommandLine = nullptr;
ZVNameRef ZVNameDevelopment = nullptr;
ZVNameRef ZVNameHelperApplication = nullptr;
ZVNameRef ZVNameInstaller = nullptr;
ZVNameRef ZVNameMobile = nullptr;
ZVNameRef ZVNamePlayer = nullptr;
ZVNameRef ZVNameServer = nullptr;
ZVNameRef ZVNameStandaloneApplication = nullptr;
// The groups are only a way of arranging the rows; a name does not carry its group with it. Since
// names are unique by text, this global equals any other name made from "all", whatever purpose
// that one was made for.
ZVNameRef ZVNameAll = nullptr;
ZVNameRef ZVNameAutokey = nullptr;
ZVNameRef ZVNameDisk = nullptr;
ZVNameRef ZVNameActivate = nullptr;
ZVNameRef ZVNameHighlevel = nullptr;
ZVNameRef ZVNameSystem = nullptr;
ZVNameRef ZVNameAnsi = nullptr;
ZVNameRef ZVNameArabic = nullptr;
ZVNameRef ZVNameBulgarian = nullptr;
ZVNameRef ZVNameChinese = nullptr;
ZVNameRef ZVNameEnglish = nullptr;
ZVNameRef ZVNameGreek = nullptr;
ZVNameRef ZVNameHebrew = nullptr;
ZVNameRef ZVNameJapanese = nullptr;
ZVNameRef ZVNameKorean = nullptr;
ZVNameRef ZVNameLithuanian = nullptr;
ZVNameRef ZVNamePolish = nullptr;
ZVNameRef ZVNameRoman = nullptr;
ZVNameRef ZVNameRussian = nullptr;
// Stored as "simpleChinese", one word with a capital inside. It is a separate name from "chinese"
// in ZVNameChinese, so code that means to accept both has to compare with both globals.
ZVNameRef ZVNameSimpleChinese = nullptr;
ZVNameRef ZVNameThai = nullptr;
ZVNameRef ZVNameTurkish = nullptr;
ZVNameRef ZVNameUkrainian = nullptr;
ZVNameRef ZVNameUnicode = nullptr;
// Spelled "utf8", without a hyphen and in lower case. A name made from "utf-8" has another text
// and so another identity, and it does not match this one.
ZVNameRef ZVNameUtf8 = nullptr;
ZVNameRef ZVNameVietnamese = nullptr;
// The text is the single letter "w". It is a whole name like the others, so it matches only a name
// that consists of that one letter, not one that begins with it.
ZVNameRef ZVNameW = nullptr;
// The identifier spells out a character that C++ does not allow in a name: the text is "*". It is
// compared as an ordinary one-character name and does no pattern matching by itself.
ZVNameRef ZVNameAsterisk = nullptr;
ZVNameRef ZVNamePlain = nullptr;
ZVNameRef ZVNameBold = nullptr;
ZVNameRef ZVNameItalic = nullptr;
// The text is joined with a hyphen, "bold-italic". It is one name of its own and not a combination
// of ZVNameBold and ZVNameItalic, so a comparison with either of those does not find it.
ZVNameRef ZVNameBoldItalic = nullptr;
ZVNameRef ZVNameUnknown = nullptr;
// "x86", "x86_64" and "i386" are three separate names. Identity compares whole texts, so ZVNameX86
// does not match "x86_64" although that text begins with the same three characters.
ZVNameRef ZVNameX86 = nullptr;
ZVNameRef ZVNameX86_64 = nullptr;
ZVNameRef ZVNameMotorolaPowerPC = nullptr;
ZVNameRef ZVNameI386 = nullptr;
// This text is in capitals, "ARM", while its neighbour is "arm64" in lower case. Keep both as they
// are when editing the table, because they are the exact words that the engine's names are made
// from.
ZVNameRef ZVNameARM = nullptr;
ZVNameRef ZVNameArm64 = nullptr;
// "local Mac" is a different name from "Mac OS" in ZVNameMacOS, just as "local Win32" differs from
// "Win32". Having a word in common gives two names no relation; only the full text counts.
ZVNameRef ZVNameLocalMac = nullptr;
ZVNameRef ZVNameLocalWin32 = nullptr;
ZVNameRef ZVNameAndroid = nullptr;
ZVNameRef ZVNameIphone = nullptr;
ZVNameRef ZVNameWince = nullptr;
ZVNameRef ZVNameMacOS = nullptr;
// Row 75, the second entry for "Win32". It needs a global of its own because a row fills exactly
// one address: pointing this row at ZVNameWin32 as well would store two references in one
// variable, and only one of them could be given back.
ZVNameRef ZVNamePlatformWin32 = nullptr;
ZVNameRef ZVNameDone = nullptr;
// This group uses the spelling of the X11 visual classes, with both parts capitalised, as in
// "StaticGray" and "TrueColor". Lower-casing them to look like the other groups would change the
// texts that are compared and shown.
ZVNameRef ZVNameStaticGray = nullptr;
ZVNameRef ZVNameGrayScale = nullptr;
ZVNameRef ZVNameStaticColor = nullptr;
ZVNameRef ZVNamePseudoColor = nullptr;
ZVNameRef ZVNameTrueColor = nullptr;
ZVNameRef ZVNameDirectColor = nullptr;
ZVNameRef ZVNameBounds = nullptr;
ZVNameRef ZVNamePixels = nullptr;
ZVNameRef ZVNameOpaquePixels = nullptr;
ZVNameRef ZVNameDesktop = nullptr;
ZVNameRef ZVNameDocuments = nullptr;
ZVNameRef ZVNameEngine = nullptr;
ZVNameRef ZVNameResources = nullptr;
ZVNameRef ZVNameFonts = nullptr;
ZVNameRef ZVNameHome = nullptr;
ZVNameRef ZVNameStart = nullptr;
ZVNameRef ZVNameTemporary = nullptr;
ZVNameRef ZVNameSupport = nullptr;
// From here to ZVNamePreferences the texts begin with a capital ("Apple", "Control", "Extension",
// "Preferences"), while the folder names before them, from "desktop" to "support", are in lower
// case.
ZVNameRef ZVNameApple = nullptr;
ZVNameRef ZVNameControl = nullptr;
ZVNameRef ZVNameExtension = nullptr;
ZVNameRef ZVNamePreferences = nullptr;
ZVNameRef ZVNameUnhandled = nullptr;
ZVNameRef ZVNameHandled = nullptr;
ZVNameRef ZVNamePassed = nullptr;
// Two texts lie close together here: "Page Setup Dialog" with spaces and capitals, and "pagesetup"
// as one lower-case word in ZVNamePagesetup. They are not interchangeable, and swapping the
// globals compiles without complaint because both have the same type.
ZVNameRef ZVNamePageSetupDialog = nullptr;
ZVNameRef ZVNamePagesetup = nullptr;
ZVNameRef ZVNamePrintDialog = nullptr;
ZVNameRef ZVNamePrinter = nullptr;
ZVNameRef ZVNameColorChooser = nullptr;
ZVNameRef ZVNameColor = nullptr;
ZVNameRef ZVNameFileSelector = nullptr;
// "file", "folder" and "folders" stand in this group, but the plural "files" belongs to
// ZVNameFiles among the clipboard kinds. There is no second row for "files", so code that needs
// that word uses the earlier global.
ZVNameRef ZVNameFile = nullptr;
ZVNameRef ZVNameFolder = nullptr;
ZVNameRef ZVNameFolders = nullptr;
ZVNameRef ZVNameAnswerDialog = nullptr;
ZVNameRef ZVNameAskDialog = nullptr;
ZVNameRef ZVNameClear = nullptr;
ZVNameRef ZVNameEffect = nullptr;
ZVNameRef ZVNameError = nullptr;
ZVNameRef ZVNameInformation = nullptr;
ZVNameRef ZVNamePassword = nullptr;
ZVNameRef ZVNameProgram = nullptr;
ZVNameRef ZVNameQuestion = nullptr;
ZVNameRef ZVNameRecord = nullptr;
ZVNameRef ZVNameTitled = nullptr;
ZVNameRef ZVNameWarning = nullptr;
ZVNameRef ZVNameMessageBox = nullptr;
ZVNameRef ZVNameHyperCardImportStatus = nullptr;
ZVNameRef ZVNameAppleEvent = nullptr;
ZVNameRef ZVNameArrowKey = nullptr;
ZVNameRef ZVNameAssertError = nullptr;
ZVNameRef ZVNameBackspaceKey = nullptr;
ZVNameRef ZVNameCloseBackground = nullptr;
ZVNameRef ZVNameCloseCard = nullptr;
ZVNameRef ZVNameCloseControl = nullptr;
ZVNameRef ZVNameCloseField = nullptr;
ZVNameRef ZVNameCloseStack = nullptr;
// "closeStackRequest" contains the whole of "closeStack" but is a name of its own. Handling one
// does not handle the other: a comparison with ZVNameCloseStack is false for the longer text.
ZVNameRef ZVNameCloseStackRequest = nullptr;
ZVNameRef ZVNameColorChanged = nullptr;
ZVNameRef ZVNameCommandKeyDown = nullptr;
ZVNameRef ZVNameControlKeyDown = nullptr;
ZVNameRef ZVNameCopyKey = nullptr;
ZVNameRef ZVNameCurrentTimeChanged = nullptr;
ZVNameRef ZVNameCutKey = nullptr;
ZVNameRef ZVNameDebugStr = nullptr;
ZVNameRef ZVNameDeleteBackground = nullptr;
ZVNameRef ZVNameDeleteButton = nullptr;
ZVNameRef ZVNameDeleteCard = nullptr;
ZVNameRef ZVNameDeleteEPS = nullptr;
ZVNameRef ZVNameDeleteField = nullptr;
ZVNameRef ZVNameDeleteGraphic = nullptr;
ZVNameRef ZVNameDeleteGroup = nullptr;
ZVNameRef ZVNameDeleteImage = nullptr;
ZVNameRef ZVNameDeleteKey = nullptr;
ZVNameRef ZVNameDeleteScrollbar = nullptr;
ZVNameRef ZVNameDeletePlayer = nullptr;
ZVNameRef ZVNameDeleteStack = nullptr;
ZVNameRef ZVNameDeleteWidget = nullptr;
ZVNameRef ZVNameDeleteURL = nullptr;
ZVNameRef ZVNameDesktopChanged = nullptr;
ZVNameRef ZVNameDragDrop = nullptr;
ZVNameRef ZVNameDragEnd = nullptr;
ZVNameRef ZVNameDragEnter = nullptr;
ZVNameRef ZVNameDragLeave = nullptr;
ZVNameRef ZVNameDragMove = nullptr;
ZVNameRef ZVNameDragStart = nullptr;
ZVNameRef ZVNameEditScript = nullptr;
ZVNameRef ZVNameEnterInField = nullptr;
ZVNameRef ZVNameEnterKey = nullptr;
// Unlike "Answer Dialog" and "Ask Dialog", this is a single word, "errorDialog", and it is listed
// with the message names. The plain word "error" is ZVNameError among the dialog kinds.
ZVNameRef ZVNameErrorDialog = nullptr;
ZVNameRef ZVNameEscapeKey = nullptr;
ZVNameRef ZVNameEval = nullptr;
ZVNameRef ZVNameExitField = nullptr;
ZVNameRef ZVNameFocusIn = nullptr;
ZVNameRef ZVNameFocusOut = nullptr;
ZVNameRef ZVNameFunctionKey = nullptr;
ZVNameRef ZVNameGetCachedURLs = nullptr;
ZVNameRef ZVNameGetURL = nullptr;
ZVNameRef ZVNameGetURLStatus = nullptr;
ZVNameRef ZVNameGradientEditEnded = nullptr;
ZVNameRef ZVNameGradientEditStarted = nullptr;
ZVNameRef ZVNameHelp = nullptr;
ZVNameRef ZVNameHotSpotClicked = nullptr;
ZVNameRef ZVNameIconMenuPick = nullptr;
ZVNameRef ZVNameIconMenuOpening = nullptr;
ZVNameRef ZVNameStatusIconMenuPick = nullptr;
ZVNameRef ZVNameStatusIconMenuOpening = nullptr;
ZVNameRef ZVNameStatusIconClick = nullptr;
ZVNameRef ZVNameStatusIconDoubleClick = nullptr;
ZVNameRef ZVNameIconifyStack = nullptr;
ZVNameRef ZVNameIdChanged = nullptr;
ZVNameRef ZVNameIdle = nullptr;
// "internal", "internal2" and "internal3" are three unrelated names as far as comparison goes. The
// digit is part of the text, so there is no numbering to compute with; each has to be tested on
// its own.
ZVNameRef ZVNameInternal = nullptr;
ZVNameRef ZVNameInternal2 = nullptr;
ZVNameRef ZVNameInternal3 = nullptr;
ZVNameRef ZVNameKeyDown = nullptr;
ZVNameRef ZVNameKeyUp = nullptr;
ZVNameRef ZVNameKeyboardActivated = nullptr;
ZVNameRef ZVNameKeyboardDeactivated = nullptr;
ZVNameRef ZVNameLibraryStack = nullptr;
ZVNameRef ZVNameLinkClicked = nullptr;
ZVNameRef ZVNameLoadURL = nullptr;
ZVNameRef ZVNameMainStackChanged = nullptr;
// The word Private in the identifier stands for a leading underscore in the text,
// "_mainStacksChanged". The similar ZVNameMainStackChanged holds "mainStackChanged", with neither
// the underscore nor the plural, so the two differ in more than the prefix.
ZVNameRef ZVNamePrivateMainStacksChanged = nullptr;
ZVNameRef ZVNameMenuPick = nullptr;
// Holds the full word "message". The short form "msg" has its own global, ZVNameMsg, at the head
// of the list, and neither stands in for the other.
ZVNameRef ZVNameMessage = nullptr;
ZVNameRef ZVNameMessageHandled = nullptr;
ZVNameRef ZVNameMessageNotHandled = nullptr;
ZVNameRef ZVNameMouseDoubleDown = nullptr;
ZVNameRef ZVNameMouseDoubleUp = nullptr;
ZVNameRef ZVNameMouseDown = nullptr;
ZVNameRef ZVNameMouseDownInBackdrop = nullptr;
ZVNameRef ZVNameMouseEnter = nullptr;
ZVNameRef ZVNameMouseLeave = nullptr;
ZVNameRef ZVNameMouseMove = nullptr;
ZVNameRef ZVNameMouseRelease = nullptr;
ZVNameRef ZVNameMouseStillDown = nullptr;
ZVNameRef ZVNameMouseUp = nullptr;
ZVNameRef ZVNameMouseUpInBackdrop = nullptr;
ZVNameRef ZVNameMouseWithin = nullptr;
ZVNameRef ZVNameMoveControl = nullptr;
ZVNameRef ZVNameMoveStack = nullptr;
ZVNameRef ZVNameMoveStopped = nullptr;
ZVNameRef ZVNameMovieTouched = nullptr;
ZVNameRef ZVNameNameChanged = nullptr;
ZVNameRef ZVNameNewBackground = nullptr;
ZVNameRef ZVNameNewCard = nullptr;
ZVNameRef ZVNameNewStack = nullptr;
ZVNameRef ZVNameNewTool = nullptr;
ZVNameRef ZVNameNodeChanged = nullptr;
ZVNameRef ZVNameObjectSelectionEnded = nullptr;
ZVNameRef ZVNameObjectSelectionStarted = nullptr;
ZVNameRef ZVNameOpenBackground = nullptr;
ZVNameRef ZVNameOpenCard = nullptr;
ZVNameRef ZVNameOpenControl = nullptr;
ZVNameRef ZVNameOpenField = nullptr;
ZVNameRef ZVNameOpenStack = nullptr;
ZVNameRef ZVNameOptionKeyDown = nullptr;
ZVNameRef ZVNamePasteKey = nullptr;
ZVNameRef ZVNamePlayPaused = nullptr;
ZVNameRef ZVNamePlayRateChanged = nullptr;
ZVNameRef ZVNamePlayStarted = nullptr;
ZVNameRef ZVNamePlayStopped = nullptr;
ZVNameRef ZVNamePostURL = nullptr;
ZVNameRef ZVNamePreOpenBackground = nullptr;
ZVNameRef ZVNamePreOpenCard = nullptr;
ZVNameRef ZVNamePreOpenControl = nullptr;
ZVNameRef ZVNamePreOpenStack = nullptr;
ZVNameRef ZVNamePropertyChanged = nullptr;
ZVNameRef ZVNamePutURL = nullptr;
// The text keeps its capitals, "QTDebugStr", while the other message names start with a lower-case
// letter or, in one case, an underscore. It is also separate from "debugStr" in ZVNameDebugStr.
ZVNameRef ZVNameQTDebugStr = nullptr;
ZVNameRef ZVNameRawKeyDown = nullptr;
ZVNameRef ZVNameRawKeyUp = nullptr;
ZVNameRef ZVNameRelaunch = nullptr;
ZVNameRef ZVNameReleaseStack = nullptr;
ZVNameRef ZVNameReloadStack = nullptr;
ZVNameRef ZVNameResizeControl = nullptr;
ZVNameRef ZVNameResizeControlEnded = nullptr;
ZVNameRef ZVNameResizeControlStarted = nullptr;
ZVNameRef ZVNameResizeStack = nullptr;
ZVNameRef ZVNameResolutionError = nullptr;
ZVNameRef ZVNameResume = nullptr;
ZVNameRef ZVNameResumeStack = nullptr;
ZVNameRef ZVNameReturnInField = nullptr;
ZVNameRef ZVNameReturnKey = nullptr;
ZVNameRef ZVNameSaveStackRequest = nullptr;
ZVNameRef ZVNameScriptParsingError = nullptr;
ZVNameRef ZVNameScriptExecutionError = nullptr;
ZVNameRef ZVNameScrollbarBeginning = nullptr;
ZVNameRef ZVNameScrollbarDrag = nullptr;
ZVNameRef ZVNameScrollbarEnd = nullptr;
ZVNameRef ZVNameScrollbarLineDec = nullptr;
ZVNameRef ZVNameScrollbarLineInc = nullptr;
ZVNameRef ZVNameScrollbarPageDec = nullptr;
ZVNameRef ZVNameScrollbarPageInc = nullptr;
ZVNameRef ZVNameSelectedObjectChanged = nullptr;
ZVNameRef ZVNameSelectionChanged = nullptr;
ZVNameRef ZVNameShell = nullptr;
ZVNameRef ZVNameSignal = nullptr;
ZVNameRef ZVNameShutDown = nullptr;
ZVNameRef ZVNameShutDownRequest = nullptr;
ZVNameRef ZVNameSocketError = nullptr;
ZVNameRef ZVNameSocketClosed = nullptr;
ZVNameRef ZVNameSocketTimeout = nullptr;
ZVNameRef ZVNameStartUp = nullptr;
ZVNameRef ZVNameSuspend = nullptr;
ZVNameRef ZVNameSuspendStack = nullptr;
ZVNameRef ZVNameTabKey = nullptr;
ZVNameRef ZVNameTextChanged = nullptr;
// "trace" is followed by three longer names that begin with it. Because comparison is by identity
// and not by prefix, a test for ZVNameTrace leaves out "traceBreak", "traceDone" and "traceError".
ZVNameRef ZVNameTrace = nullptr;
ZVNameRef ZVNameTraceBreak = nullptr;
ZVNameRef ZVNameTraceDone = nullptr;
ZVNameRef ZVNameTraceError = nullptr;
ZVNameRef ZVNameUndoChanged = nullptr;
ZVNameRef ZVNameUndoKey = nullptr;
ZVNameRef ZVNameUniconifyStack = nullptr;
ZVNameRef ZVNameUnloadURL = nullptr;
ZVNameRef ZVNameUpdateScreen = nullptr;
ZVNameRef ZVNameUpdateVariable = nullptr;

// Each row pairs the address of a global with its text, so one loop can fill or clear all of them
// without naming any. Every global belongs in exactly one row: listed twice, the second creation
// would overwrite the first reference. The rows follow the order of the definitions above, which
// is not alphabetical overall, so finding a text here takes a scan from the start. The table is
// const, but the globals it points to are not, which is what allows writing through it.
const ZVNameConstantInfo ZVNameConstantTable[] = {
    // Words of the language and its functions
    {&ZVNameMsg, "msg"},
    {&ZVNameEach, "each"},
    {&ZVNameIt, "it"},
    {&ZVNameCancel, "Cancel"},
    {&ZVNameHelvetica, "Helvetica"},
    {&ZVNameWin32, "Win32"},
    {&ZVNameEngineVersion, ZV_ENGINE_VERSION},
    // Keys of styled-text arrays
    {&ZVNameMetadata, "metadata"},
    {&ZVNameRuns, "runs"},
    {&ZVNameStyle, "style"},
    // Key states
    {&ZVNameDown, "down"},
    {&ZVNameUp, "up"},
    // Clipboard and drag-and-drop data kinds
    {&ZVNameEmpty, "empty"},
    {&ZVNameFiles, "files"},
    {&ZVNameImage, "image"},
    {&ZVNameObjects, "objects"},
    {&ZVNamePrivate, "private"},
    {&ZVNameText, "text"},
    {&ZVNameStyles, "styles"},
    {&ZVNameRtf, "rtf"},
    {&ZVNameHtml, "html"},
    // Environments
    {&ZVNameBrowser, "browser"},
    {&ZVNameCommandLine, "command line"},
    {&ZVNameDevelopment, "development"},
    {&ZVNameHelperApplication, "helper application"},
    {&ZVNameInstaller, "installer"},
    {&ZVNameMobile, "mobile"},
    {&ZVNamePlayer, "player"},
    {&ZVNameServer, "server"},
    {&ZVNameStandaloneApplication, "standalone application"},
    // Event kinds
    {&ZVNameAll, "all"},
    {&ZVNameAutokey, "autokey"},
    {&ZVNameDisk, "disk"},
    {&ZVNameActivate, "activate"},
    {&ZVNameHighlevel, "highlevel"},
    {&ZVNameSystem, "system"},
    // Languages
    {&ZVNameAnsi, "ansi"},
    {&ZVNameArabic, "arabic"},
    {&ZVNameBulgarian, "bulgarian"},
    {&ZVNameChinese, "chinese"},
    {&ZVNameEnglish, "english"},
    {&ZVNameGreek, "greek"},
    {&ZVNameHebrew, "hebrew"},
    {&ZVNameJapanese, "japanese"},
    {&ZVNameKorean, "korean"},
    {&ZVNameLithuanian, "lithuanian"},
    {&ZVNamePolish, "polish"},
    {&ZVNameRoman, "roman"},
    {&ZVNameRussian, "russian"},
    {&ZVNameSimpleChinese, "simpleChinese"},
    {&ZVNameThai, "thai"},
    {&ZVNameTurkish, "turkish"},
    {&ZVNameUkrainian, "ukrainian"},
    {&ZVNameUnicode, "unicode"},
    {&ZVNameUtf8, "utf8"},
    {&ZVNameVietnamese, "vietnamese"},
    {&ZVNameW, "w"},
    {&ZVNameAsterisk, "*"},
    // Text styles
    {&ZVNamePlain, "plain"},
    {&ZVNameBold, "bold"},
    {&ZVNameItalic, "italic"},
    {&ZVNameBoldItalic, "bold-italic"},
    // Processors
    {&ZVNameUnknown, "unknown"},
    {&ZVNameX86, "x86"},
    {&ZVNameX86_64, "x86_64"},
    {&ZVNameMotorolaPowerPC, "Motorola PowerPC"},
    {&ZVNameI386, "i386"},
    {&ZVNameARM, "ARM"},
    {&ZVNameArm64, "arm64"},
    // Platforms and systems
    {&ZVNameLocalMac, "local Mac"},
    {&ZVNameLocalWin32, "local Win32"},
    {&ZVNameAndroid, "android"},
    {&ZVNameIphone, "iphone"},
    {&ZVNameWince, "wince"},
    {&ZVNameMacOS, "Mac OS"},
    {&ZVNamePlatformWin32, "Win32"},
    // Movie state
    {&ZVNameDone, "done"},
    // Screen visual classes
    {&ZVNameStaticGray, "StaticGray"},
    {&ZVNameGrayScale, "GrayScale"},
    {&ZVNameStaticColor, "StaticColor"},
    {&ZVNamePseudoColor, "PseudoColor"},
    {&ZVNameTrueColor, "TrueColor"},
    {&ZVNameDirectColor, "DirectColor"},
    // Intersection thresholds
    {&ZVNameBounds, "bounds"},
    {&ZVNamePixels, "pixels"},
    {&ZVNameOpaquePixels, "opaque pixels"},
    // Special folders
    {&ZVNameDesktop, "desktop"},
    {&ZVNameDocuments, "documents"},
    {&ZVNameEngine, "engine"},
    {&ZVNameResources, "resources"},
    {&ZVNameFonts, "fonts"},
    {&ZVNameHome, "home"},
    {&ZVNameStart, "start"},
    {&ZVNameTemporary, "temporary"},
    {&ZVNameSupport, "support"},
    {&ZVNameApple, "Apple"},
    {&ZVNameControl, "Control"},
    {&ZVNameExtension, "Extension"},
    {&ZVNamePreferences, "Preferences"},
    // Results of a message sent by "dispatch"
    {&ZVNameUnhandled, "unhandled"},
    {&ZVNameHandled, "handled"},
    {&ZVNamePassed, "passed"},
    // Dialog stacks and dialog kinds
    {&ZVNamePageSetupDialog, "Page Setup Dialog"},
    {&ZVNamePagesetup, "pagesetup"},
    {&ZVNamePrintDialog, "Print Dialog"},
    {&ZVNamePrinter, "printer"},
    {&ZVNameColorChooser, "Color Chooser"},
    {&ZVNameColor, "color"},
    {&ZVNameFileSelector, "File Selector"},
    {&ZVNameFile, "file"},
    {&ZVNameFolder, "folder"},
    {&ZVNameFolders, "folders"},
    {&ZVNameAnswerDialog, "Answer Dialog"},
    {&ZVNameAskDialog, "Ask Dialog"},
    {&ZVNameClear, "clear"},
    {&ZVNameEffect, "effect"},
    {&ZVNameError, "error"},
    {&ZVNameInformation, "information"},
    {&ZVNamePassword, "password"},
    {&ZVNameProgram, "program"},
    {&ZVNameQuestion, "question"},
    {&ZVNameRecord, "record"},
    {&ZVNameTitled, "titled"},
    {&ZVNameWarning, "warning"},
    {&ZVNameMessageBox, "Message Box"},
    {&ZVNameHyperCardImportStatus, "HyperCard Import Status"},
    // Message names
    {&ZVNameAppleEvent, "appleEvent"},
    {&ZVNameArrowKey, "arrowKey"},
    {&ZVNameAssertError, "assertError"},
    {&ZVNameBackspaceKey, "backspaceKey"},
    {&ZVNameCloseBackground, "closeBackground"},
    {&ZVNameCloseCard, "closeCard"},
    {&ZVNameCloseControl, "closeControl"},
    {&ZVNameCloseField, "closeField"},
    {&ZVNameCloseStack, "closeStack"},
    {&ZVNameCloseStackRequest, "closeStackRequest"},
    {&ZVNameColorChanged, "colorChanged"},
    {&ZVNameCommandKeyDown, "commandKeyDown"},
    {&ZVNameControlKeyDown, "controlKeyDown"},
    {&ZVNameCopyKey, "copyKey"},
    {&ZVNameCurrentTimeChanged, "currentTimeChanged"},
    {&ZVNameCutKey, "cutKey"},
    {&ZVNameDebugStr, "debugStr"},
    {&ZVNameDeleteBackground, "deleteBackground"},
    {&ZVNameDeleteButton, "deleteButton"},
    {&ZVNameDeleteCard, "deleteCard"},
    {&ZVNameDeleteEPS, "deleteEPS"},
    {&ZVNameDeleteField, "deleteField"},
    {&ZVNameDeleteGraphic, "deleteGraphic"},
    {&ZVNameDeleteGroup, "deleteGroup"},
    {&ZVNameDeleteImage, "deleteImage"},
    {&ZVNameDeleteKey, "deleteKey"},
    {&ZVNameDeleteScrollbar, "deleteScrollbar"},
    {&ZVNameDeletePlayer, "deletePlayer"},
    {&ZVNameDeleteStack, "deleteStack"},
    {&ZVNameDeleteWidget, "deleteWidget"},
    {&ZVNameDeleteURL, "deleteURL"},
    {&ZVNameDesktopChanged, "desktopChanged"},
    {&ZVNameDragDrop, "dragDrop"},
    {&ZVNameDragEnd, "dragEnd"},
    {&ZVNameDragEnter, "dragEnter"},
    {&ZVNameDragLeave, "dragLeave"},
    {&ZVNameDragMove, "dragMove"},
    {&ZVNameDragStart, "dragStart"},
    {&ZVNameEditScript, "editScript"},
    {&ZVNameEnterInField, "enterInField"},
    {&ZVNameEnterKey, "enterKey"},
    {&ZVNameErrorDialog, "errorDialog"},
    {&ZVNameEscapeKey, "escapeKey"},
    {&ZVNameEval, "eval"},
    {&ZVNameExitField, "exitField"},
    {&ZVNameFocusIn, "focusIn"},
    {&ZVNameFocusOut, "focusOut"},
    {&ZVNameFunctionKey, "functionKey"},
    {&ZVNameGetCachedURLs, "getCachedURLs"},
    {&ZVNameGetURL, "getURL"},
    {&ZVNameGetURLStatus, "getURLStatus"},
    {&ZVNameGradientEditEnded, "gradientEditEnded"},
    {&ZVNameGradientEditStarted, "gradientEditStarted"},
    {&ZVNameHelp, "help"},
    {&ZVNameHotSpotClicked, "hotSpotClicked"},
    {&ZVNameIconMenuPick, "iconMenuPick"},
    {&ZVNameIconMenuOpening, "iconMenuOpening"},
    {&ZVNameStatusIconMenuPick, "statusIconMenuPick"},
    {&ZVNameStatusIconMenuOpening, "statusIconMenuOpening"},
    {&ZVNameStatusIconClick, "statusIconClick"},
    {&ZVNameStatusIconDoubleClick, "statusIconDoubleClick"},
    {&ZVNameIconifyStack, "iconifyStack"},
    {&ZVNameIdChanged, "idChanged"},
    {&ZVNameIdle, "idle"},
    {&ZVNameInternal, "internal"},
    {&ZVNameInternal2, "internal2"},
    {&ZVNameInternal3, "internal3"},
    {&ZVNameKeyDown, "keyDown"},
    {&ZVNameKeyUp, "keyUp"},
    {&ZVNameKeyboardActivated, "keyboardActivated"},
    {&ZVNameKeyboardDeactivated, "keyboardDeactivated"},
    {&ZVNameLibraryStack, "libraryStack"},
    {&ZVNameLinkClicked, "linkClicked"},
    {&ZVNameLoadURL, "loadURL"},
    {&ZVNameMainStackChanged, "mainStackChanged"},
    {&ZVNamePrivateMainStacksChanged, "_mainStacksChanged"},
    {&ZVNameMenuPick, "menuPick"},
    {&ZVNameMessage, "message"},
    {&ZVNameMessageHandled, "messageHandled"},
    {&ZVNameMessageNotHandled, "messageNotHandled"},
    {&ZVNameMouseDoubleDown, "mouseDoubleDown"},
    {&ZVNameMouseDoubleUp, "mouseDoubleUp"},
    {&ZVNameMouseDown, "mouseDown"},
    {&ZVNameMouseDownInBackdrop, "mouseDownInBackdrop"},
    {&ZVNameMouseEnter, "mouseEnter"},
    {&ZVNameMouseLeave, "mouseLeave"},
    {&ZVNameMouseMove, "mouseMove"},
    {&ZVNameMouseRelease, "mouseRelease"},
    {&ZVNameMouseStillDown, "mouseStillDown"},
    {&ZVNameMouseUp, "mouseUp"},
    {&ZVNameMouseUpInBackdrop, "mouseUpInBackdrop"},
    {&ZVNameMouseWithin, "mouseWithin"},
    {&ZVNameMoveControl, "moveControl"},
    {&ZVNameMoveStack, "moveStack"},
    {&ZVNameMoveStopped, "moveStopped"},
    {&ZVNameMovieTouched, "movieTouched"},
    {&ZVNameNameChanged, "nameChanged"},
    {&ZVNameNewBackground, "newBackground"},
    {&ZVNameNewCard, "newCard"},
    {&ZVNameNewStack, "newStack"},
    {&ZVNameNewTool, "newTool"},
    {&ZVNameNodeChanged, "nodeChanged"},
    {&ZVNameObjectSelectionEnded, "objectSelectionEnded"},
    {&ZVNameObjectSelectionStarted, "objectSelectionStarted"},
    {&ZVNameOpenBackground, "openBackground"},
    {&ZVNameOpenCard, "openCard"},
    {&ZVNameOpenControl, "openControl"},
    {&ZVNameOpenField, "openField"},
    {&ZVNameOpenStack, "openStack"},
    {&ZVNameOptionKeyDown, "optionKeyDown"},
    {&ZVNamePasteKey, "pasteKey"},
    {&ZVNamePlayPaused, "playPaused"},
    {&ZVNamePlayRateChanged, "playRateChanged"},
    {&ZVNamePlayStarted, "playStarted"},
    {&ZVNamePlayStopped, "playStopped"},
    {&ZVNamePostURL, "postURL"},
    {&ZVNamePreOpenBackground, "preOpenBackground"},
    {&ZVNamePreOpenCard, "preOpenCard"},
    {&ZVNamePreOpenControl, "preOpenControl"},
    {&ZVNamePreOpenStack, "preOpenStack"},
    {&ZVNamePropertyChanged, "propertyChanged"},
    {&ZVNamePutURL, "putURL"},
    {&ZVNameQTDebugStr, "QTDebugStr"},
    {&ZVNameRawKeyDown, "rawKeyDown"},
    {&ZVNameRawKeyUp, "rawKeyUp"},
    {&ZVNameRelaunch, "relaunch"},
    {&ZVNameReleaseStack, "releaseStack"},
    {&ZVNameReloadStack, "reloadStack"},
    {&ZVNameResizeControl, "resizeControl"},
    {&ZVNameResizeControlEnded, "resizeControlEnded"},
    {&ZVNameResizeControlStarted, "resizeControlStarted"},
    {&ZVNameResizeStack, "resizeStack"},
    {&ZVNameResolutionError, "resolutionError"},
    {&ZVNameResume, "resume"},
    {&ZVNameResumeStack, "resumeStack"},
    {&ZVNameReturnInField, "returnInField"},
    {&ZVNameReturnKey, "returnKey"},
    {&ZVNameSaveStackRequest, "saveStackRequest"},
    {&ZVNameScriptParsingError, "scriptParsingError"},
    {&ZVNameScriptExecutionError, "scriptExecutionError"},
    {&ZVNameScrollbarBeginning, "scrollbarBeginning"},
    {&ZVNameScrollbarDrag, "scrollbarDrag"},
    {&ZVNameScrollbarEnd, "scrollbarEnd"},
    {&ZVNameScrollbarLineDec, "scrollbarLineDec"},
    {&ZVNameScrollbarLineInc, "scrollbarLineInc"},
    {&ZVNameScrollbarPageDec, "scrollbarPageDec"},
    {&ZVNameScrollbarPageInc, "scrollbarPageInc"},
    {&ZVNameSelectedObjectChanged, "selectedObjectChanged"},
    {&ZVNameSelectionChanged, "selectionChanged"},
    {&ZVNameShell, "shell"},
    {&ZVNameSignal, "signal"},
    {&ZVNameShutDown, "shutDown"},
    {&ZVNameShutDownRequest, "shutDownRequest"},
    {&ZVNameSocketError, "socketError"},
    {&ZVNameSocketClosed, "socketClosed"},
    {&ZVNameSocketTimeout, "socketTimeout"},
    {&ZVNameStartUp, "startUp"},
    {&ZVNameSuspend, "suspend"},
    {&ZVNameSuspendStack, "suspendStack"},
    {&ZVNameTabKey, "tabKey"},
    {&ZVNameTextChanged, "textChanged"},
    {&ZVNameTrace, "trace"},
    {&ZVNameTraceBreak, "traceBreak"},
    {&ZVNameTraceDone, "traceDone"},
    {&ZVNameTraceError, "traceError"},
    {&ZVNameUndoChanged, "undoChanged"},
    {&ZVNameUndoKey, "undoKey"},
    {&ZVNameUniconifyStack, "uniconifyStack"},
    {&ZVNameUnloadURL, "unloadURL"},
    {&ZVNameUpdateScreen, "updateScreen"},
    {&ZVNameUpdateVariable, "updateVariable"},
};

// Worked out from the array, so adding or removing a row needs no second edit. With the present
// 297 rows of, say, 16 bytes each, this is 4752 / 16 = 297, and the valid indexes run from 0 to
// 296. It has to stand after the table, in the file where the size of the array is known.
const uint32_t ZVNameConstantCount = sizeof(ZVNameConstantTable) / sizeof(ZVNameConstantTable[0]);

// Passes the table and its count together and returns the result of ZVNameCreateConstants
// unchanged, so the caller must check it before using any name. It keeps no record of having run;
// a second call without ZVNameConstantsFinalize in between would go over globals that already hold
// references.
bool ZVNameConstantsInitialize() { return ZVNameCreateConstants(ZVNameConstantTable, ZVNameConstantCount); }

// The counterpart of ZVNameConstantsInitialize: it covers the same rows with the same count, so a
// constant added to the table is released without any change here. Copies of these pointers kept
// elsewhere are not cleared, which is why every user has to be finished first.
void ZVNameConstantsFinalize()
{
    // Goes from row 0 up to row 296. "Win32" comes up twice: pass 5 gives back the reference held
    // by ZVNameWin32, and pass 75 the one held by ZVNamePlatformWin32. Counting just these two,
    // the name goes from 2 references to 1 and then to 0.
    for (uint32_t i = 0; i < ZVNameConstantCount; i++)
    {
        // A reference to the global itself, reached through the address in the row. With a plain
        // copy the release would still work, but the assignment below would clear only the local
        // variable and leave the global pointing at a released name.
        ZVNameRef &name = *ZVNameConstantTable[i].name;
        // Has to come before the global is cleared, since the pointer is needed to give the
        // reference back. The loop makes no null test of its own and passes on whatever the global
        // holds.
        ZVValueRelease(name);
        // Puts the global back to its state before start-up, so a later ZVNameConstantsInitialize
        // begins from null again and a late reader finds null instead of an old pointer.
        name = nullptr;
    }
}
