// The engine's fixed names: one unique-name constant for every fixed word its code compares or
// sends (message names, keywords of script functions, clipboard kinds, dialog kinds and so on),
// made once at start-up and kept until shut-down. Code compares these by identity instead of
// comparing texts. Each global is a borrowed reference, never none while the engine runs.
#pragma once

#include "foundation/name.h"
#include "foundation/types.h"

// The engine version as scripts see it; a build setting.
#ifndef ZV_ENGINE_VERSION
#define ZV_ENGINE_VERSION "7.0.0"
#endif

// Makes every constant, in the order of the table; called by engine initialisation before
// anything uses them. False when memory runs out (what was made is released again).
bool ZVNameConstantsInitialize();
// Releases every constant once; called at shut-down after everything that might use them.
void ZVNameConstantsFinalize();

// The table the two steps walk, in creation order: the global each row fills and its text.
typedef ZVNameConstantRow ZVNameConstantInfo;
// The extern here matters for more than access: a const object at file level is private to its
// source file in C++ unless it has been declared extern first. The defining file includes this
// header, and that is what lets others link to the table. The bound is left open, so sizeof can't
// be applied to the array from outside.
extern const ZVNameConstantInfo ZVNameConstantTable[];
// Number of rows in the table, for code that can't see its size. The value is set in the source
// file, so elsewhere it can bound a loop but can't serve as the length of a fixed array. Valid
// indexes are 0 to ZVNameConstantCount - 1.
extern const uint32_t ZVNameConstantCount;

// Words of the language and its functions
extern ZVNameRef ZVNameMsg;
// These are variables filled at run time, not compile-time constants. They can't be case labels in
// a switch, and a static object that copies one while the program is loading would copy null.
// Compare them in if statements, after start-up.
extern ZVNameRef ZVNameEach;
extern ZVNameRef ZVNameIt;
extern ZVNameRef ZVNameCancel;
extern ZVNameRef ZVNameHelvetica;
extern ZVNameRef ZVNameWin32;
// Holds the text that ZV_ENGINE_VERSION had when the table was compiled, "7.0.0" if the build sets
// nothing. A file that uses the macro directly gets its own literal, so the two agree only when
// all files are built with the same setting.
extern ZVNameRef ZVNameEngineVersion;

// Keys of styled-text arrays
extern ZVNameRef ZVNameMetadata;
extern ZVNameRef ZVNameRuns;
// A key of styled-text arrays. The plural, ZVNameStyles, is a clipboard kind; both have the same
// type, so the compiler can't tell when one is used in place of the other.
extern ZVNameRef ZVNameStyle;

// Key states
extern ZVNameRef ZVNameDown;
// Just the word "up". The message names "keyUp", "mouseUp" and "rawKeyUp" have their own globals
// and are not built from this one.
extern ZVNameRef ZVNameUp;

// Clipboard and drag-and-drop data kinds
extern ZVNameRef ZVNameEmpty;
extern ZVNameRef ZVNameFiles;
extern ZVNameRef ZVNameImage;
extern ZVNameRef ZVNameObjects;
extern ZVNameRef ZVNamePrivate;
extern ZVNameRef ZVNameText;
extern ZVNameRef ZVNameStyles;
extern ZVNameRef ZVNameRtf;
extern ZVNameRef ZVNameHtml;

// Environments
extern ZVNameRef ZVNameBrowser;
// The variables are not const, because start-up and shut-down write to them. Other code should
// only read them: assigning to one would lose its reference, and shut-down would then release
// whatever had been put in its place.
extern ZVNameRef ZVNameCommandLine;
extern ZVNameRef ZVNameDevelopment;
extern ZVNameRef ZVNameHelperApplication;
extern ZVNameRef ZVNameInstaller;
extern ZVNameRef ZVNameMobile;
extern ZVNameRef ZVNamePlayer;
extern ZVNameRef ZVNameServer;
extern ZVNameRef ZVNameStandaloneApplication;

// Event kinds
extern ZVNameRef ZVNameAll;
extern ZVNameRef ZVNameAutokey;
extern ZVNameRef ZVNameDisk;
extern ZVNameRef ZVNameActivate;
extern ZVNameRef ZVNameHighlevel;
extern ZVNameRef ZVNameSystem;

// Languages
extern ZVNameRef ZVNameAnsi;
extern ZVNameRef ZVNameArabic;
extern ZVNameRef ZVNameBulgarian;
extern ZVNameRef ZVNameChinese;
extern ZVNameRef ZVNameEnglish;
extern ZVNameRef ZVNameGreek;
extern ZVNameRef ZVNameHebrew;
extern ZVNameRef ZVNameJapanese;
extern ZVNameRef ZVNameKorean;
extern ZVNameRef ZVNameLithuanian;
extern ZVNameRef ZVNamePolish;
extern ZVNameRef ZVNameRoman;
extern ZVNameRef ZVNameRussian;
extern ZVNameRef ZVNameSimpleChinese;
extern ZVNameRef ZVNameThai;
extern ZVNameRef ZVNameTurkish;
extern ZVNameRef ZVNameUkrainian;
extern ZVNameRef ZVNameUnicode;
extern ZVNameRef ZVNameUtf8;
extern ZVNameRef ZVNameVietnamese;
extern ZVNameRef ZVNameW;
// Stands for the text "*". It is listed with the languages, but like every name here it can be
// compared with a name from any source.
extern ZVNameRef ZVNameAsterisk;

// Text styles
extern ZVNameRef ZVNamePlain;
extern ZVNameRef ZVNameBold;
extern ZVNameRef ZVNameItalic;
extern ZVNameRef ZVNameBoldItalic;

// Processors
extern ZVNameRef ZVNameUnknown;
extern ZVNameRef ZVNameX86;
// A name of its own beside ZVNameX86 and ZVNameI386. Code that wants to treat several processors
// as one family has to list each global, since no comparison groups them.
extern ZVNameRef ZVNameX86_64;
extern ZVNameRef ZVNameMotorolaPowerPC;
extern ZVNameRef ZVNameI386;
extern ZVNameRef ZVNameARM;
extern ZVNameRef ZVNameArm64;

// Platforms and systems
extern ZVNameRef ZVNameLocalMac;
extern ZVNameRef ZVNameLocalWin32;
extern ZVNameRef ZVNameAndroid;
extern ZVNameRef ZVNameIphone;
extern ZVNameRef ZVNameWince;
extern ZVNameRef ZVNameMacOS;
// The same unique name as ZVNameWin32, so comparing the two gives true and either may be used in a
// test. Both must stay declared, because each has a row of its own in the table and a reference of
// its own to release.
extern ZVNameRef ZVNamePlatformWin32;

// Movie state
extern ZVNameRef ZVNameDone;

// Screen visual classes
extern ZVNameRef ZVNameStaticGray;
extern ZVNameRef ZVNameGrayScale;
extern ZVNameRef ZVNameStaticColor;
extern ZVNameRef ZVNamePseudoColor;
extern ZVNameRef ZVNameTrueColor;
extern ZVNameRef ZVNameDirectColor;

// Intersection thresholds
extern ZVNameRef ZVNameBounds;
extern ZVNameRef ZVNamePixels;
// The text is "opaque pixels" with a space. It does not equal ZVNamePixels, so a check for
// "pixels" has to come with a separate check for this one where both are allowed.
extern ZVNameRef ZVNameOpaquePixels;

// Special folders
extern ZVNameRef ZVNameDesktop;
extern ZVNameRef ZVNameDocuments;
extern ZVNameRef ZVNameEngine;
extern ZVNameRef ZVNameResources;
extern ZVNameRef ZVNameFonts;
extern ZVNameRef ZVNameHome;
extern ZVNameRef ZVNameStart;
extern ZVNameRef ZVNameTemporary;
extern ZVNameRef ZVNameSupport;
extern ZVNameRef ZVNameApple;
// The folder name "Control" with a capital, not a general word for controls. The message names
// such as "closeControl" and "moveControl" are complete texts of their own and do not draw on it.
extern ZVNameRef ZVNameControl;
extern ZVNameRef ZVNameExtension;
extern ZVNameRef ZVNamePreferences;

// Results of a message sent by "dispatch"
extern ZVNameRef ZVNameUnhandled;
// The bare word "handled", a result of "dispatch". ZVNameMessageHandled is a different name with
// the text "messageHandled", so the shorter global can't be used where the message is meant.
extern ZVNameRef ZVNameHandled;
extern ZVNameRef ZVNamePassed;

// Dialog stacks and dialog kinds
extern ZVNameRef ZVNamePageSetupDialog;
// Holds "pagesetup" in one lower-case word, whereas ZVNamePageSetupDialog holds "Page Setup
// Dialog". The identifiers differ by little, so check which text is wanted before choosing one.
extern ZVNameRef ZVNamePagesetup;
extern ZVNameRef ZVNamePrintDialog;
extern ZVNameRef ZVNamePrinter;
extern ZVNameRef ZVNameColorChooser;
extern ZVNameRef ZVNameColor;
extern ZVNameRef ZVNameFileSelector;
extern ZVNameRef ZVNameFile;
extern ZVNameRef ZVNameFolder;
extern ZVNameRef ZVNameFolders;
extern ZVNameRef ZVNameAnswerDialog;
extern ZVNameRef ZVNameAskDialog;
extern ZVNameRef ZVNameClear;
extern ZVNameRef ZVNameEffect;
// The dialog kind "error". The message names that end in the same word, such as "assertError",
// "socketError" and "traceError", are separate globals further down.
extern ZVNameRef ZVNameError;
extern ZVNameRef ZVNameInformation;
extern ZVNameRef ZVNamePassword;
extern ZVNameRef ZVNameProgram;
extern ZVNameRef ZVNameQuestion;
extern ZVNameRef ZVNameRecord;
extern ZVNameRef ZVNameTitled;
extern ZVNameRef ZVNameWarning;
extern ZVNameRef ZVNameMessageBox;
extern ZVNameRef ZVNameHyperCardImportStatus;

// Message names
extern ZVNameRef ZVNameAppleEvent;
extern ZVNameRef ZVNameArrowKey;
extern ZVNameRef ZVNameAssertError;
extern ZVNameRef ZVNameBackspaceKey;
extern ZVNameRef ZVNameCloseBackground;
extern ZVNameRef ZVNameCloseCard;
extern ZVNameRef ZVNameCloseControl;
extern ZVNameRef ZVNameCloseField;
extern ZVNameRef ZVNameCloseStack;
// Separate from ZVNameCloseStack, though the text starts the same way. The pair ZVNameShutDown and
// ZVNameShutDownRequest is built alike, and in both cases each name needs its own comparison.
extern ZVNameRef ZVNameCloseStackRequest;
extern ZVNameRef ZVNameColorChanged;
extern ZVNameRef ZVNameCommandKeyDown;
extern ZVNameRef ZVNameControlKeyDown;
extern ZVNameRef ZVNameCopyKey;
extern ZVNameRef ZVNameCurrentTimeChanged;
extern ZVNameRef ZVNameCutKey;
extern ZVNameRef ZVNameDebugStr;
extern ZVNameRef ZVNameDeleteBackground;
extern ZVNameRef ZVNameDeleteButton;
extern ZVNameRef ZVNameDeleteCard;
extern ZVNameRef ZVNameDeleteEPS;
extern ZVNameRef ZVNameDeleteField;
extern ZVNameRef ZVNameDeleteGraphic;
extern ZVNameRef ZVNameDeleteGroup;
extern ZVNameRef ZVNameDeleteImage;
extern ZVNameRef ZVNameDeleteKey;
extern ZVNameRef ZVNameDeleteScrollbar;
extern ZVNameRef ZVNameDeletePlayer;
extern ZVNameRef ZVNameDeleteStack;
extern ZVNameRef ZVNameDeleteWidget;
extern ZVNameRef ZVNameDeleteURL;
extern ZVNameRef ZVNameDesktopChanged;
extern ZVNameRef ZVNameDragDrop;
extern ZVNameRef ZVNameDragEnd;
extern ZVNameRef ZVNameDragEnter;
extern ZVNameRef ZVNameDragLeave;
extern ZVNameRef ZVNameDragMove;
extern ZVNameRef ZVNameDragStart;
extern ZVNameRef ZVNameEditScript;
extern ZVNameRef ZVNameEnterInField;
extern ZVNameRef ZVNameEnterKey;
extern ZVNameRef ZVNameErrorDialog;
extern ZVNameRef ZVNameEscapeKey;
extern ZVNameRef ZVNameEval;
extern ZVNameRef ZVNameExitField;
extern ZVNameRef ZVNameFocusIn;
extern ZVNameRef ZVNameFocusOut;
extern ZVNameRef ZVNameFunctionKey;
extern ZVNameRef ZVNameGetCachedURLs;
extern ZVNameRef ZVNameGetURL;
extern ZVNameRef ZVNameGetURLStatus;
extern ZVNameRef ZVNameGradientEditEnded;
extern ZVNameRef ZVNameGradientEditStarted;
extern ZVNameRef ZVNameHelp;
extern ZVNameRef ZVNameHotSpotClicked;
extern ZVNameRef ZVNameIconMenuPick;
extern ZVNameRef ZVNameIconMenuOpening;
extern ZVNameRef ZVNameStatusIconMenuPick;
extern ZVNameRef ZVNameStatusIconMenuOpening;
extern ZVNameRef ZVNameStatusIconClick;
extern ZVNameRef ZVNameStatusIconDoubleClick;
extern ZVNameRef ZVNameIconifyStack;
extern ZVNameRef ZVNameIdChanged;
extern ZVNameRef ZVNameIdle;
extern ZVNameRef ZVNameInternal;
extern ZVNameRef ZVNameInternal2;
extern ZVNameRef ZVNameInternal3;
extern ZVNameRef ZVNameKeyDown;
extern ZVNameRef ZVNameKeyUp;
extern ZVNameRef ZVNameKeyboardActivated;
extern ZVNameRef ZVNameKeyboardDeactivated;
extern ZVNameRef ZVNameLibraryStack;
extern ZVNameRef ZVNameLinkClicked;
extern ZVNameRef ZVNameLoadURL;
extern ZVNameRef ZVNameMainStackChanged;
// The text is "_mainStacksChanged", with an underscore where the identifier says Private and with
// a plural. ZVNameMainStackChanged is the one without either.
extern ZVNameRef ZVNamePrivateMainStacksChanged;
extern ZVNameRef ZVNameMenuPick;
extern ZVNameRef ZVNameMessage;
extern ZVNameRef ZVNameMessageHandled;
extern ZVNameRef ZVNameMessageNotHandled;
extern ZVNameRef ZVNameMouseDoubleDown;
extern ZVNameRef ZVNameMouseDoubleUp;
extern ZVNameRef ZVNameMouseDown;
extern ZVNameRef ZVNameMouseDownInBackdrop;
extern ZVNameRef ZVNameMouseEnter;
extern ZVNameRef ZVNameMouseLeave;
extern ZVNameRef ZVNameMouseMove;
extern ZVNameRef ZVNameMouseRelease;
extern ZVNameRef ZVNameMouseStillDown;
extern ZVNameRef ZVNameMouseUp;
extern ZVNameRef ZVNameMouseUpInBackdrop;
extern ZVNameRef ZVNameMouseWithin;
extern ZVNameRef ZVNameMoveControl;
extern ZVNameRef ZVNameMoveStack;
extern ZVNameRef ZVNameMoveStopped;
extern ZVNameRef ZVNameMovieTouched;
extern ZVNameRef ZVNameNameChanged;
extern ZVNameRef ZVNameNewBackground;
extern ZVNameRef ZVNameNewCard;
extern ZVNameRef ZVNameNewStack;
extern ZVNameRef ZVNameNewTool;
extern ZVNameRef ZVNameNodeChanged;
extern ZVNameRef ZVNameObjectSelectionEnded;
extern ZVNameRef ZVNameObjectSelectionStarted;
extern ZVNameRef ZVNameOpenBackground;
extern ZVNameRef ZVNameOpenCard;
extern ZVNameRef ZVNameOpenControl;
extern ZVNameRef ZVNameOpenField;
extern ZVNameRef ZVNameOpenStack;
extern ZVNameRef ZVNameOptionKeyDown;
extern ZVNameRef ZVNamePasteKey;
extern ZVNameRef ZVNamePlayPaused;
extern ZVNameRef ZVNamePlayRateChanged;
extern ZVNameRef ZVNamePlayStarted;
extern ZVNameRef ZVNamePlayStopped;
extern ZVNameRef ZVNamePostURL;
extern ZVNameRef ZVNamePreOpenBackground;
extern ZVNameRef ZVNamePreOpenCard;
extern ZVNameRef ZVNamePreOpenControl;
extern ZVNameRef ZVNamePreOpenStack;
extern ZVNameRef ZVNamePropertyChanged;
extern ZVNameRef ZVNamePutURL;
extern ZVNameRef ZVNameQTDebugStr;
extern ZVNameRef ZVNameRawKeyDown;
extern ZVNameRef ZVNameRawKeyUp;
extern ZVNameRef ZVNameRelaunch;
extern ZVNameRef ZVNameReleaseStack;
extern ZVNameRef ZVNameReloadStack;
extern ZVNameRef ZVNameResizeControl;
extern ZVNameRef ZVNameResizeControlEnded;
extern ZVNameRef ZVNameResizeControlStarted;
extern ZVNameRef ZVNameResizeStack;
extern ZVNameRef ZVNameResolutionError;
extern ZVNameRef ZVNameResume;
// "resumeStack" is not the same as "resume" in ZVNameResume, and "suspendStack" differs from
// "suspend" in the same way. A test for the short name is false for the long one.
extern ZVNameRef ZVNameResumeStack;
extern ZVNameRef ZVNameReturnInField;
extern ZVNameRef ZVNameReturnKey;
extern ZVNameRef ZVNameSaveStackRequest;
extern ZVNameRef ZVNameScriptParsingError;
extern ZVNameRef ZVNameScriptExecutionError;
extern ZVNameRef ZVNameScrollbarBeginning;
extern ZVNameRef ZVNameScrollbarDrag;
extern ZVNameRef ZVNameScrollbarEnd;
extern ZVNameRef ZVNameScrollbarLineDec;
extern ZVNameRef ZVNameScrollbarLineInc;
extern ZVNameRef ZVNameScrollbarPageDec;
extern ZVNameRef ZVNameScrollbarPageInc;
extern ZVNameRef ZVNameSelectedObjectChanged;
extern ZVNameRef ZVNameSelectionChanged;
extern ZVNameRef ZVNameShell;
extern ZVNameRef ZVNameSignal;
extern ZVNameRef ZVNameShutDown;
extern ZVNameRef ZVNameShutDownRequest;
extern ZVNameRef ZVNameSocketError;
extern ZVNameRef ZVNameSocketClosed;
extern ZVNameRef ZVNameSocketTimeout;
extern ZVNameRef ZVNameStartUp;
extern ZVNameRef ZVNameSuspend;
extern ZVNameRef ZVNameSuspendStack;
extern ZVNameRef ZVNameTabKey;
extern ZVNameRef ZVNameTextChanged;
extern ZVNameRef ZVNameTrace;
extern ZVNameRef ZVNameTraceBreak;
extern ZVNameRef ZVNameTraceDone;
extern ZVNameRef ZVNameTraceError;
extern ZVNameRef ZVNameUndoChanged;
extern ZVNameRef ZVNameUndoKey;
extern ZVNameRef ZVNameUniconifyStack;
extern ZVNameRef ZVNameUnloadURL;
extern ZVNameRef ZVNameUpdateScreen;
// Filled by the last row, index 296. A declaration added after this one also needs its definition
// and its row: without the definition a use of it fails to link, and without the row it links but
// stays null.
extern ZVNameRef ZVNameUpdateVariable;
