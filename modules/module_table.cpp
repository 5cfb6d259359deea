// The method descriptor table of the Logic, Math, Arrays, Strings and Engine modules: one row per
// routine, in module order, with the name syntax classes and scripts know it by.

#include "modules/module_table.h"
#include "modules/text_method_table.h"

#include <strings.h>

#include "foundation/string.h"
#include "foundation/value.h"
#include "script/exec_context.h"

#include "modules/arrays_module.h"
#include "modules/dialog.h"
#include "modules/engine_exec.h"
#include "modules/files_folders.h"
#include "modules/files_open.h"
#include "modules/files_processes.h"
#include "modules/files_read_write.h"
#include "modules/interface_functions.h"
#include "modules/interface_queries.h"
#include "modules/interface_stacks.h"
#include "modules/legacy.h"
#include "modules/logic_math.h"
#include "modules/multimedia.h"
#include "modules/network.h"
#include "modules/security.h"
#include "modules/strings_chunks.h"
#include "modules/strings_module.h"
#include "modules/system_lists.h"

// Maps routine names such as "Logic.And" to callable rows and finds a row by name without regard
// to case. ZV_ROW builds a row from the name, a hand-written arity and the address of a
// ZVModuleRoutineFor instance made for that routine, so routines with different parameter lists
// fit one array behind one pointer type. A lookup searches kMethods first, then the table that
// ZVTextModuleMethods supplies, and hands out a pointer to the row itself. Besides the modules
// named at the top, the rows cover Files, Network, Security, Scripting, Interface, Legacy,
// Multimedia and Dialog. The last function raises the error for a routine that is not available.
#define ZV_ROW(name, arity, routine) {{name, arity}, &ZVModuleRoutineFor<routine>}

namespace
{

// The arity leaves out the execution context and counts the result: Logic.And has two operands and
// a result, so 3; Logic.Not has one operand, so 2; Math.RandomSeed just yields a value, so 1;
// Engine.LockErrors has 0. A routine may stand under several names, as ZVMathEvalAddNumberToNumber
// does for "Math.AddNumberToNumber" and "Math.Add", so a routine does not identify a single row.
// The name, not the routine's identifier, is what the lookup compares, and the two can differ:
// "Files.ReadFromFileOrDriverAtEndForLegacy" runs ZVFilesExecReadFromFileOrDriverAtEndFor. Two
// names differing just in case would clash, and the earlier row would win.
const ZVModuleMethod kMethods[] = {
    // Logic
    ZV_ROW("Logic.And", 3, ZVLogicEvalAnd),
    ZV_ROW("Logic.Or", 3, ZVLogicEvalOr),
    ZV_ROW("Logic.Not", 2, ZVLogicEvalNot),
    ZV_ROW("Logic.IsEqualTo", 3, ZVLogicEvalIsEqualTo),
    ZV_ROW("Logic.IsNotEqualTo", 3, ZVLogicEvalIsNotEqualTo),
    ZV_ROW("Logic.IsGreaterThan", 3, ZVLogicEvalIsGreaterThan),
    ZV_ROW("Logic.IsGreaterThanOrEqualTo", 3, ZVLogicEvalIsGreaterThanOrEqualTo),
    ZV_ROW("Logic.IsLessThan", 3, ZVLogicEvalIsLessThan),
    ZV_ROW("Logic.IsLessThanOrEqualTo", 3, ZVLogicEvalIsLessThanOrEqualTo),
    ZV_ROW("Logic.IsABoolean", 2, ZVLogicEvalIsABoolean),
    ZV_ROW("Logic.IsNotABoolean", 2, ZVLogicEvalIsNotABoolean),
    // Math, numbers
    ZV_ROW("Math.Abs", 2, ZVMathEvalAbs),
    ZV_ROW("Math.Round", 2, ZVMathEvalRound),
    ZV_ROW("Math.RoundToPrecision", 3, ZVMathEvalRoundToPrecision),
    ZV_ROW("Math.StatRound", 2, ZVMathEvalStatRound),
    ZV_ROW("Math.StatRoundToPrecision", 3, ZVMathEvalStatRoundToPrecision),
    ZV_ROW("Math.Trunc", 2, ZVMathEvalTrunc),
    ZV_ROW("Math.Sin", 2, ZVMathEvalSin),
    ZV_ROW("Math.Cos", 2, ZVMathEvalCos),
    ZV_ROW("Math.Tan", 2, ZVMathEvalTan),
    ZV_ROW("Math.Atan", 2, ZVMathEvalAtan),
    ZV_ROW("Math.Acos", 2, ZVMathEvalAcos),
    ZV_ROW("Math.Asin", 2, ZVMathEvalAsin),
    ZV_ROW("Math.Atan2", 3, ZVMathEvalAtan2),
    ZV_ROW("Math.Exp", 2, ZVMathEvalExp),
    ZV_ROW("Math.Exp1", 2, ZVMathEvalExp1),
    ZV_ROW("Math.Exp2", 2, ZVMathEvalExp2),
    ZV_ROW("Math.Exp10", 2, ZVMathEvalExp10),
    ZV_ROW("Math.Ln", 2, ZVMathEvalLn),
    ZV_ROW("Math.Ln1", 2, ZVMathEvalLn1),
    ZV_ROW("Math.Log2", 2, ZVMathEvalLog2),
    ZV_ROW("Math.Log10", 2, ZVMathEvalLog10),
    ZV_ROW("Math.Sqrt", 2, ZVMathEvalSqrt),
    ZV_ROW("Math.Annuity", 3, ZVMathEvalAnnuity),
    ZV_ROW("Math.Compound", 3, ZVMathEvalCompound),
    ZV_ROW("Math.Power", 3, ZVMathEvalPower),
    ZV_ROW("Math.AddNumberToNumber", 3, ZVMathEvalAddNumberToNumber),
    ZV_ROW("Math.SubtractNumberFromNumber", 3, ZVMathEvalSubtractNumberFromNumber),
    ZV_ROW("Math.MultiplyNumberByNumber", 3, ZVMathEvalMultiplyNumberByNumber),
    ZV_ROW("Math.DivideNumberByNumber", 3, ZVMathEvalDivideNumberByNumber),
    ZV_ROW("Math.Div", 3, ZVMathEvalDiv),
    ZV_ROW("Math.Mod", 3, ZVMathEvalMod),
    ZV_ROW("Math.Wrap", 3, ZVMathEvalWrap),
    ZV_ROW("Math.BitwiseAnd", 3, ZVMathEvalBitwiseAnd),
    ZV_ROW("Math.BitwiseOr", 3, ZVMathEvalBitwiseOr),
    ZV_ROW("Math.BitwiseXor", 3, ZVMathEvalBitwiseXor),
    ZV_ROW("Math.BitwiseNot", 2, ZVMathEvalBitwiseNot),
    ZV_ROW("Math.Random", 2, ZVMathEvalRandom),
    ZV_ROW("Math.BaseConvert", 4, ZVMathEvalBaseConvert),
    ZV_ROW("Math.IsANumber", 2, ZVMathEvalIsANumber),
    ZV_ROW("Math.IsNotANumber", 2, ZVMathEvalIsNotANumber),
    ZV_ROW("Math.IsAnInteger", 2, ZVMathEvalIsAnInteger),
    ZV_ROW("Math.IsNotAnInteger", 2, ZVMathEvalIsNotAnInteger),
    ZV_ROW("Math.RandomSeed", 1, ZVMathGetRandomSeed),
    // Math, lists
    ZV_ROW("Math.ArithmeticMean", 3, ZVMathEvalArithmeticMean),
    ZV_ROW("Math.Sum", 2, ZVMathEvalSum),
    ZV_ROW("Math.Min", 2, ZVMathEvalMin),
    ZV_ROW("Math.Max", 2, ZVMathEvalMax),
    ZV_ROW("Math.Median", 2, ZVMathEvalMedian),
    ZV_ROW("Math.Average", 2, ZVMathEvalAverage),
    ZV_ROW("Math.GeometricMean", 2, ZVMathEvalGeometricMean),
    ZV_ROW("Math.HarmonicMean", 2, ZVMathEvalHarmonicMean),
    ZV_ROW("Math.PopulationVariance", 2, ZVMathEvalPopulationVariance),
    ZV_ROW("Math.PopulationStdDev", 2, ZVMathEvalPopulationStdDev),
    ZV_ROW("Math.SampleVariance", 2, ZVMathEvalSampleVariance),
    ZV_ROW("Math.SampleStdDev", 2, ZVMathEvalSampleStdDev),
    // Math, arrays
    ZV_ROW("Math.AddNumberToArray", 3, ZVMathEvalAddNumberToArray),
    ZV_ROW("Math.SubtractNumberFromArray", 3, ZVMathEvalSubtractNumberFromArray),
    ZV_ROW("Math.MultiplyArrayByNumber", 3, ZVMathEvalMultiplyArrayByNumber),
    ZV_ROW("Math.DivideArrayByNumber", 3, ZVMathEvalDivideArrayByNumber),
    ZV_ROW("Math.DivArrayByNumber", 3, ZVMathEvalDivArrayByNumber),
    ZV_ROW("Math.ModArrayByNumber", 3, ZVMathEvalModArrayByNumber),
    ZV_ROW("Math.WrapArrayByNumber", 3, ZVMathEvalWrapArrayByNumber),
    ZV_ROW("Math.AddArrayToArray", 3, ZVMathEvalAddArrayToArray),
    ZV_ROW("Math.SubtractArrayFromArray", 3, ZVMathEvalSubtractArrayFromArray),
    ZV_ROW("Math.MultiplyArrayByArray", 3, ZVMathEvalMultiplyArrayByArray),
    ZV_ROW("Math.DivideArrayByArray", 3, ZVMathEvalDivideArrayByArray),
    ZV_ROW("Math.DivArrayByArray", 3, ZVMathEvalDivArrayByArray),
    ZV_ROW("Math.ModArrayByArray", 3, ZVMathEvalModArrayByArray),
    ZV_ROW("Math.WrapArrayByArray", 3, ZVMathEvalWrapArrayByArray),
    // The names the arithmetic operators give their number and division routines.
    ZV_ROW("Math.Add", 3, ZVMathEvalAddNumberToNumber),
    ZV_ROW("Math.Subtract", 3, ZVMathEvalSubtractNumberFromNumber),
    ZV_ROW("Math.Multiply", 3, ZVMathEvalMultiplyNumberByNumber),
    ZV_ROW("Math.Over", 3, ZVMathEvalDivideNumberByNumber),
    ZV_ROW("Math.OverArrayByNumber", 3, ZVMathEvalDivideArrayByNumber),
    ZV_ROW("Math.OverArrayByArray", 3, ZVMathEvalDivideArrayByArray),
    // The average deviation's function name.
    ZV_ROW("Math.AverageDeviation", 2, ZVMathEvalAverage),
    // Arrays
    ZV_ROW("Arrays.Keys", 2, ZVArraysEvalKeys),
    ZV_ROW("Arrays.IsAnArray", 2, ZVArraysEvalIsAnArray),
    ZV_ROW("Arrays.IsNotAnArray", 2, ZVArraysEvalIsNotAnArray),
    ZV_ROW("Arrays.IsAmongTheKeysOf", 3, ZVArraysEvalIsAmongTheKeysOf),
    ZV_ROW("Arrays.IsNotAmongTheKeysOf", 3, ZVArraysEvalIsNotAmongTheKeysOf),
    ZV_ROW("Arrays.Union", 2, ZVArraysExecUnion),
    ZV_ROW("Arrays.Intersect", 2, ZVArraysExecIntersect),
    ZV_ROW("Arrays.Extents", 2, ZVArraysEvalExtents),
    ZV_ROW("Arrays.MatrixMultiply", 3, ZVArraysEvalMatrixMultiply),
    ZV_ROW("Arrays.TransposeMatrix", 2, ZVArraysEvalTransposeMatrix),
    ZV_ROW("Arrays.ArrayEncode", 2, ZVArraysEvalArrayEncode),
    ZV_ROW("Arrays.ArrayDecode", 2, ZVArraysEvalArrayDecode),
    // Strings, text
    ZV_ROW("Strings.NumToChar", 2, ZVStringsEvalNumToChar),
    ZV_ROW("Strings.CharToNum", 2, ZVStringsEvalCharToNum),
    ZV_ROW("Strings.NumToByte", 2, ZVStringsEvalNumToByte),
    ZV_ROW("Strings.ByteToNum", 2, ZVStringsEvalByteToNum),
    ZV_ROW("Strings.Length", 2, ZVStringsEvalLength),
    ZV_ROW("Strings.ToLower", 2, ZVStringsEvalToLower),
    ZV_ROW("Strings.ToUpper", 2, ZVStringsEvalToUpper),
    ZV_ROW("Strings.NormalizeText", 2, ZVStringsEvalNormalizeText),
    ZV_ROW("Strings.BidiDirection", 2, ZVStringsEvalBidiDirection),
    ZV_ROW("Strings.TextEncode", 2, ZVStringsEvalTextEncode),
    ZV_ROW("Strings.TextDecode", 2, ZVStringsEvalTextDecode),
    ZV_ROW("Strings.CodepointProperty", 2, ZVStringsEvalCodepointProperty),
    ZV_ROW("Strings.IsAscii", 2, ZVStringsEvalIsAscii),
    ZV_ROW("Strings.IsNotAscii", 2, ZVStringsEvalIsNotAscii),
    ZV_ROW("Strings.Concatenate", 3, ZVStringsEvalConcatenate),
    ZV_ROW("Strings.ConcatenateWithSpace", 3, ZVStringsEvalConcatenateWithSpace),
    ZV_ROW("Strings.ConcatenateWithComma", 3, ZVStringsEvalConcatenateWithComma),
    ZV_ROW("Strings.ConcatenateBytes", 3, ZVStringsEvalConcatenateBytes),
    ZV_ROW("Strings.Replace", 3, ZVStringsExecReplace),
    ZV_ROW("Strings.Format", 3, ZVStringsEvalFormat),
    ZV_ROW("Strings.Merge", 2, ZVStringsEvalMerge),
    // Strings, containment and offsets
    ZV_ROW("Strings.Contains", 3, ZVStringsEvalContains),
    ZV_ROW("Strings.DoesNotContain", 3, ZVStringsEvalDoesNotContain),
    ZV_ROW("Strings.BeginsWith", 3, ZVStringsEvalBeginsWith),
    ZV_ROW("Strings.EndsWith", 3, ZVStringsEvalEndsWith),
    ZV_ROW("Strings.IsAmongTheBytesOf", 3, ZVStringsEvalIsAmongTheBytesOf),
    ZV_ROW("Strings.IsNotAmongTheBytesOf", 3, ZVStringsEvalIsNotAmongTheBytesOf),
    ZV_ROW("Strings.IsAmongTheLinesOf", 3, ZVStringsEvalIsAmongTheLinesOf),
    ZV_ROW("Strings.IsNotAmongTheLinesOf", 3, ZVStringsEvalIsNotAmongTheLinesOf),
    ZV_ROW("Strings.IsAmongTheParagraphsOf", 3, ZVStringsEvalIsAmongTheParagraphsOf),
    ZV_ROW("Strings.IsNotAmongTheParagraphsOf", 3, ZVStringsEvalIsNotAmongTheParagraphsOf),
    ZV_ROW("Strings.IsAmongTheSentencesOf", 3, ZVStringsEvalIsAmongTheSentencesOf),
    ZV_ROW("Strings.IsNotAmongTheSentencesOf", 3, ZVStringsEvalIsNotAmongTheSentencesOf),
    ZV_ROW("Strings.IsAmongTheItemsOf", 3, ZVStringsEvalIsAmongTheItemsOf),
    ZV_ROW("Strings.IsNotAmongTheItemsOf", 3, ZVStringsEvalIsNotAmongTheItemsOf),
    ZV_ROW("Strings.IsAmongTheWordsOf", 3, ZVStringsEvalIsAmongTheWordsOf),
    ZV_ROW("Strings.IsNotAmongTheWordsOf", 3, ZVStringsEvalIsNotAmongTheWordsOf),
    ZV_ROW("Strings.IsAmongTheTrueWordsOf", 3, ZVStringsEvalIsAmongTheTrueWordsOf),
    ZV_ROW("Strings.IsNotAmongTheTrueWordsOf", 3, ZVStringsEvalIsNotAmongTheTrueWordsOf),
    ZV_ROW("Strings.IsAmongTheTokensOf", 3, ZVStringsEvalIsAmongTheTokensOf),
    ZV_ROW("Strings.IsNotAmongTheTokensOf", 3, ZVStringsEvalIsNotAmongTheTokensOf),
    ZV_ROW("Strings.IsAmongTheCharsOf", 3, ZVStringsEvalIsAmongTheCharsOf),
    ZV_ROW("Strings.IsNotAmongTheCharsOf", 3, ZVStringsEvalIsNotAmongTheCharsOf),
    ZV_ROW("Strings.IsAmongTheCodepointsOf", 3, ZVStringsEvalIsAmongTheCodepointsOf),
    ZV_ROW("Strings.IsNotAmongTheCodepointsOf", 3, ZVStringsEvalIsNotAmongTheCodepointsOf),
    ZV_ROW("Strings.IsAmongTheCodeunitsOf", 3, ZVStringsEvalIsAmongTheCodeunitsOf),
    ZV_ROW("Strings.IsNotAmongTheCodeunitsOf", 3, ZVStringsEvalIsNotAmongTheCodeunitsOf),
    ZV_ROW("Strings.Offset", 4, ZVStringsEvalOffset),
    ZV_ROW("Strings.ByteOffset", 4, ZVStringsEvalByteOffset),
    ZV_ROW("Strings.LineOffset", 4, ZVStringsEvalLineOffset),
    ZV_ROW("Strings.ParagraphOffset", 4, ZVStringsEvalParagraphOffset),
    ZV_ROW("Strings.SentenceOffset", 4, ZVStringsEvalSentenceOffset),
    ZV_ROW("Strings.ItemOffset", 4, ZVStringsEvalItemOffset),
    ZV_ROW("Strings.WordOffset", 4, ZVStringsEvalWordOffset),
    ZV_ROW("Strings.TrueWordOffset", 4, ZVStringsEvalTrueWordOffset),
    ZV_ROW("Strings.TokenOffset", 4, ZVStringsEvalTokenOffset),
    ZV_ROW("Strings.CodepointOffset", 4, ZVStringsEvalCodepointOffset),
    ZV_ROW("Strings.CodeunitOffset", 4, ZVStringsEvalCodeunitOffset),
    // Engine
    ZV_ROW("Engine.Value", 2, ZVEngineEvalValue),
    ZV_ROW("Engine.ValueWithObject", 3, ZVEngineEvalValueWithObject),
    ZV_ROW("Engine.Get", 1, ZVEngineExecGet),
    ZV_ROW("Engine.PutOutput", 2, ZVEngineExecPutOutput),
    ZV_ROW("Engine.Do", 3, ZVEngineExecDo),
    ZV_ROW("Engine.DoInCaller", 3, ZVEngineExecDoInCaller),
    ZV_ROW("Engine.InsertScriptOfObjectInto", 2, ZVEngineExecInsertScriptOfObjectInto),
    ZV_ROW("Engine.Quit", 1, ZVEngineExecQuit),
    ZV_ROW("Engine.CancelMessage", 1, ZVEngineExecCancelMessage),
    ZV_ROW("Engine.RemoveAllScriptsFrom", 1, ZVEngineExecRemoveAllScriptsFrom),
    ZV_ROW("Engine.RemoveScriptOfObjectFrom", 2, ZVEngineExecRemoveScriptOfObjectFrom),
    ZV_ROW("Engine.WaitFor", 3, ZVEngineExecWaitFor),
    ZV_ROW("Engine.WaitUntil", 2, ZVEngineExecWaitUntil),
    ZV_ROW("Engine.WaitWhile", 2, ZVEngineExecWaitWhile),
    ZV_ROW("Engine.StartUsingStack", 1, ZVEngineExecStartUsingStack),
    ZV_ROW("Engine.StartUsingStackByName", 1, ZVEngineExecStartUsingStackByName),
    ZV_ROW("Engine.StopUsingStack", 1, ZVEngineExecStopUsingStack),
    ZV_ROW("Engine.StopUsingStackByName", 1, ZVEngineExecStopUsingStackByName),
    ZV_ROW("Engine.Dispatch", 4, ZVEngineExecDispatch),
    ZV_ROW("Engine.Send", 2, ZVEngineExecSend),
    ZV_ROW("Engine.SendInTime", 4, ZVEngineExecSendInTime),
    ZV_ROW("Engine.Call", 2, ZVEngineExecCall),
    ZV_ROW("Engine.LockErrors", 0, ZVEngineExecLockErrors),
    ZV_ROW("Engine.LockMessages", 0, ZVEngineExecLockMessages),
    ZV_ROW("Engine.UnlockErrors", 0, ZVEngineExecUnlockErrors),
    ZV_ROW("Engine.UnlockMessages", 0, ZVEngineExecUnlockMessages),
    ZV_ROW("Engine.PutIntoVariable", 3, ZVEngineExecPutIntoVariable),
    ZV_ROW("Engine.PutExecValueIntoVariable", 3, ZVEngineExecPutExecValueIntoVariable),
    ZV_ROW("Engine.PutIntoVariableChunk", 3, ZVEnginePutIntoVariableChunk),
    ZV_ROW("Engine.DeleteVariable", 1, ZVEngineExecDeleteVariable),
    ZV_ROW("Engine.DeleteVariableChunks", 1, ZVEngineExecDeleteVariableChunks),
    ZV_ROW("Engine.Set", 2, ZVEngineExecSet),
    ZV_ROW("Engine.ReturnValue", 1, ZVEngineExecReturnValue),
    ZV_ROW("Engine.CaseSensitive", 1, ZVEngineGetCaseSensitive),
    ZV_ROW("Engine.CenturyCutOff", 1, ZVEngineGetCenturyCutOff),
    ZV_ROW("Engine.ConvertOctals", 1, ZVEngineGetConvertOctals),
    ZV_ROW("Engine.ItemDelimiter", 1, ZVEngineGetItemDelimiter),
    ZV_ROW("Engine.LineDelimiter", 1, ZVEngineGetLineDelimiter),
    ZV_ROW("Engine.ColumnDelimiter", 1, ZVEngineGetColumnDelimiter),
    ZV_ROW("Engine.RowDelimiter", 1, ZVEngineGetRowDelimiter),
    ZV_ROW("Engine.WholeMatches", 1, ZVEngineGetWholeMatches),
    ZV_ROW("Engine.UseSystemDate", 1, ZVEngineGetUseSystemDate),
    ZV_ROW("Engine.UseUnicode", 1, ZVEngineGetUseUnicode),
    ZV_ROW("Engine.NumberFormat", 1, ZVEngineGetNumberFormat),
    // Files: open files and drivers
    ZV_ROW("Files.OpenFiles", 1, ZVFilesEvalOpenFiles),
    ZV_ROW("Files.CloseFile", 1, ZVFilesExecCloseFile),
    ZV_ROW("Files.CloseDriver", 1, ZVFilesExecCloseDriver),
    ZV_ROW("Files.OpenFile", 3, ZVFilesExecOpenFile),
    ZV_ROW("Files.OpenDriver", 3, ZVFilesExecOpenDriver),
    // Files: reading, writing and seeking open files, drivers and the standard streams
    ZV_ROW("Files.ReadFromStdinFor", 2, ZVFilesExecReadFromStdinFor),
    ZV_ROW("Files.ReadFromStdinUntil", 1, ZVFilesExecReadFromStdinUntil),
    ZV_ROW("Files.ReadFromFileOrDriverFor", 6, ZVFilesExecReadFromFileOrDriverFor),
    ZV_ROW("Files.ReadFromFileOrDriverUntil", 5, ZVFilesExecReadFromFileOrDriverUntil),
    ZV_ROW("Files.ReadFromFileOrDriverAtFor", 7, ZVFilesExecReadFromFileOrDriverAtFor),
    ZV_ROW("Files.ReadFromFileOrDriverAtUntil", 6, ZVFilesExecReadFromFileOrDriverAtUntil),
    ZV_ROW("Files.ReadFromFileOrDriverAtEndForLegacy", 7, ZVFilesExecReadFromFileOrDriverAtEndFor),
    ZV_ROW("Files.ReadFromFileOrDriverAtEndUntilLegacy", 6, ZVFilesExecReadFromFileOrDriverAtEndUntil),
    ZV_ROW("Files.WriteToStdout", 2, ZVFilesExecWriteToStdout),
    ZV_ROW("Files.WriteToStderr", 2, ZVFilesExecWriteToStderr),
    ZV_ROW("Files.WriteToFileOrDriver", 3, ZVFilesExecWriteToFileOrDriver),
    ZV_ROW("Files.WriteToFileOrDriverAt", 4, ZVFilesExecWriteToFileOrDriverAt),
    ZV_ROW("Files.WriteToFileOrDriverAtEnd", 3, ZVFilesExecWriteToFileOrDriverAtEnd),
    ZV_ROW("Files.SeekToEofInFile", 1, ZVFilesExecSeekToEofInFile),
    ZV_ROW("Files.SeekAbsoluteInFile", 2, ZVFilesExecSeekAbsoluteInFile),
    ZV_ROW("Files.SeekRelativeInFile", 2, ZVFilesExecSeekRelativeInFile),
    // Files: the system's lists and the process table
    ZV_ROW("Files.Directories", 1, ZVFilesEvalDirectories),
    ZV_ROW("Files.Files", 1, ZVFilesEvalFiles),
    ZV_ROW("Files.DiskSpace", 1, ZVFilesEvalDiskSpace),
    ZV_ROW("Files.Drives", 1, ZVFilesEvalDrives),
    ZV_ROW("Files.DriverNames", 1, ZVFilesEvalDriverNames),
    ZV_ROW("Files.TempName", 1, ZVFilesEvalTempName),
    ZV_ROW("Files.SpecialFolderPath", 2, ZVFilesEvalSpecialFolderPath),
    ZV_ROW("Files.LongFilePath", 2, ZVFilesEvalLongFilePath),
    ZV_ROW("Files.ShortFilePath", 2, ZVFilesEvalShortFilePath),
    ZV_ROW("Files.AliasReference", 2, ZVFilesEvalAliasReference),
    ZV_ROW("Files.DeleteRegistry", 2, ZVFilesEvalDeleteRegistry),
    ZV_ROW("Files.ListRegistry", 2, ZVFilesEvalListRegistry),
    ZV_ROW("Files.Shell", 2, ZVFilesEvalShell),
    ZV_ROW("Files.OpenProcesses", 1, ZVFilesEvalOpenProcesses),
    ZV_ROW("Files.OpenProcessesIds", 1, ZVFilesEvalOpenProcessesIds),
    // Network and Scripting: the system's lists
    ZV_ROW("Network.DNSServers", 1, ZVNetworkEvalDNSServers),
    ZV_ROW("Network.HostName", 1, ZVNetworkEvalHostName),
    ZV_ROW("Network.OpenSockets", 1, ZVNetworkEvalOpenSockets),
    ZV_ROW("Network.CachedUrls", 1, ZVNetworkEvalCachedUrls),
    ZV_ROW("Security.CipherNames", 1, ZVSecurityEvalCipherNames),
    ZV_ROW("Security.RandomBytes", 2, ZVSecurityEvalRandomBytes),
    ZV_ROW("Scripting.AlternateLanguages", 1, ZVScriptingEvalAlternateLanguages),
    // Interface: the display's screen, mouse and keys
    ZV_ROW("Interface.ScreenDepth", 1, ZVInterfaceEvalScreenDepth),
    ZV_ROW("Interface.ScreenColors", 1, ZVInterfaceEvalScreenColors),
    ZV_ROW("Interface.ScreenName", 1, ZVInterfaceEvalScreenName),
    ZV_ROW("Interface.ScreenLoc", 1, ZVInterfaceEvalScreenLoc),
    ZV_ROW("Interface.MouseH", 1, ZVInterfaceEvalMouseH),
    ZV_ROW("Interface.MouseV", 1, ZVInterfaceEvalMouseV),
    ZV_ROW("Interface.MouseLoc", 1, ZVInterfaceEvalMouseLoc),
    ZV_ROW("Interface.MouseColor", 1, ZVInterfaceEvalMouseColor),
    ZV_ROW("Interface.ShiftKey", 1, ZVInterfaceEvalShiftKey),
    ZV_ROW("Interface.CommandKey", 1, ZVInterfaceEvalCommandKey),
    ZV_ROW("Interface.ControlKey", 1, ZVInterfaceEvalControlKey),
    ZV_ROW("Interface.OptionKey", 1, ZVInterfaceEvalOptionKey),
    ZV_ROW("Interface.CapsLockKey", 1, ZVInterfaceEvalCapsLockKey),
    ZV_ROW("Interface.KeysDown", 1, ZVInterfaceEvalKeysDown),
    ZV_ROW("Interface.MainStacks", 1, ZVInterfaceEvalMainStacks),
    ZV_ROW("Interface.OpenStacks", 1, ZVInterfaceEvalOpenStacks),
    ZV_ROW("Interface.Stacks", 1, ZVInterfaceEvalStacks),
    ZV_ROW("Interface.Beep", 1, ZVInterfaceExecBeep),
    ZV_ROW("Engine.PendingMessages", 1, ZVEngineEvalPendingMessages),
    ZV_ROW("Interface.MovingControls", 1, ZVInterfaceEvalMovingControls),
    ZV_ROW("Interface.ColorNames", 1, ZVInterfaceEvalColorNames),
    ZV_ROW("Legacy.ScreenVendor", 1, ZVLegacyEvalScreenVendor),
    ZV_ROW("Legacy.ScreenType", 1, ZVLegacyEvalScreenType),
    ZV_ROW("Legacy.HeapSpace", 1, ZVLegacyEvalHeapSpace),
    ZV_ROW("Legacy.StackSpace", 1, ZVLegacyEvalStackSpace),
    ZV_ROW("Legacy.Menus", 1, ZVLegacyEvalMenus),
    ZV_ROW("Legacy.MenuObject", 1, ZVLegacyEvalMenuObject),
    ZV_ROW("Multimedia.Sound", 1, ZVMultimediaEvalSound),
    ZV_ROW("Multimedia.Movie", 1, ZVMultimediaEvalMovie),
    ZV_ROW("Multimedia.QTVersion", 1, ZVMultimediaEvalQTVersion),
    ZV_ROW("Multimedia.QTEffects", 1, ZVMultimediaEvalQTEffects),
    ZV_ROW("Multimedia.RecordCompressionTypes", 1, ZVMultimediaEvalRecordCompressionTypes),
    ZV_ROW("Multimedia.RecordLoudness", 1, ZVMultimediaEvalRecordLoudness),
    // Interface: clicks, finds, the selection and the focus
    ZV_ROW("Interface.ClickH", 1, ZVInterfaceEvalClickH),
    ZV_ROW("Interface.ClickV", 1, ZVInterfaceEvalClickV),
    ZV_ROW("Interface.ClickLoc", 1, ZVInterfaceEvalClickLoc),
    ZV_ROW("Interface.ClickChar", 1, ZVInterfaceEvalClickChar),
    ZV_ROW("Interface.ClickCharChunk", 1, ZVInterfaceEvalClickCharChunk),
    ZV_ROW("Interface.ClickChunk", 1, ZVInterfaceEvalClickChunk),
    ZV_ROW("Interface.ClickText", 1, ZVInterfaceEvalClickText),
    ZV_ROW("Interface.ClickLine", 1, ZVInterfaceEvalClickLine),
    ZV_ROW("Interface.ClickField", 1, ZVInterfaceEvalClickField),
    ZV_ROW("Interface.ClickStack", 1, ZVInterfaceEvalClickStack),
    ZV_ROW("Interface.MouseChar", 1, ZVInterfaceEvalMouseChar),
    ZV_ROW("Interface.MouseCharChunk", 1, ZVInterfaceEvalMouseCharChunk),
    ZV_ROW("Interface.MouseChunk", 1, ZVInterfaceEvalMouseChunk),
    ZV_ROW("Interface.MouseText", 1, ZVInterfaceEvalMouseText),
    ZV_ROW("Interface.MouseLine", 1, ZVInterfaceEvalMouseLine),
    ZV_ROW("Interface.MouseControl", 1, ZVInterfaceEvalMouseControl),
    ZV_ROW("Interface.MouseStack", 1, ZVInterfaceEvalMouseStack),
    ZV_ROW("Interface.MouseClick", 1, ZVInterfaceEvalMouseClick),
    ZV_ROW("Interface.FoundChunk", 1, ZVInterfaceEvalFoundChunk),
    ZV_ROW("Interface.FoundText", 1, ZVInterfaceEvalFoundText),
    ZV_ROW("Interface.FoundLine", 1, ZVInterfaceEvalFoundLine),
    ZV_ROW("Interface.FoundField", 1, ZVInterfaceEvalFoundField),
    ZV_ROW("Interface.FoundLoc", 1, ZVInterfaceEvalFoundLoc),
    ZV_ROW("Interface.SelectedChunk", 1, ZVInterfaceEvalSelectedChunk),
    ZV_ROW("Interface.SelectedText", 1, ZVInterfaceEvalSelectedText),
    ZV_ROW("Interface.SelectedLine", 1, ZVInterfaceEvalSelectedLine),
    ZV_ROW("Interface.SelectedLoc", 1, ZVInterfaceEvalSelectedLoc),
    ZV_ROW("Interface.SelectedField", 1, ZVInterfaceEvalSelectedField),
    ZV_ROW("Interface.SelectedImage", 1, ZVInterfaceEvalSelectedImage),
    ZV_ROW("Interface.SelectedObject", 1, ZVInterfaceEvalSelectedObject),
    ZV_ROW("Interface.FocusedObject", 1, ZVInterfaceEvalFocusedObject),
    ZV_ROW("Interface.WaitDepth", 1, ZVInterfaceEvalWaitDepth),
    // Interface: stacks
    ZV_ROW("Interface.CloseStack", 1, ZVInterfaceExecCloseStack),
    ZV_ROW("Interface.CloseDefaultStack", 0, ZVInterfaceExecCloseDefaultStack),
    // Dialog
    ZV_ROW("Dialog.AnswerColor", 3, ZVDialogExecAnswerColor),
    ZV_ROW("Dialog.AnswerFileWithTypes", 6, ZVDialogExecAnswerFileWithTypes),
    ZV_ROW("Dialog.AnswerFileWithFilter", 6, ZVDialogExecAnswerFileWithFilter),
    ZV_ROW("Dialog.AnswerFile", 5, ZVDialogExecAnswerFile),
    ZV_ROW("Dialog.AnswerFolder", 5, ZVDialogExecAnswerFolder),
    ZV_ROW("Dialog.AnswerNotify", 5, ZVDialogExecAnswerNotify),
    ZV_ROW("Dialog.CustomAnswerDialog", 6, ZVDialogExecCustomAnswerDialog),
    ZV_ROW("Dialog.AskQuestion", 6, ZVDialogExecAskQuestion),
    ZV_ROW("Dialog.AskPassword", 6, ZVDialogExecAskPassword),
    ZV_ROW("Dialog.AskFile", 4, ZVDialogExecAskFile),
    ZV_ROW("Dialog.AskFileWithFilter", 5, ZVDialogExecAskFileWithFilter),
    ZV_ROW("Dialog.AskFileWithTypes", 5, ZVDialogExecAskFileWithTypes),
    ZV_ROW("Dialog.CustomAskDialog", 7, ZVDialogExecCustomAskDialog),
};

} // namespace

// Compares the name with one row after another, so a miss costs a walk through both tables. The
// whole name must match, module prefix included: "math.add" finds the row "Math.Add" with arity 3,
// while "Add" alone does not match it. The row found carries the table's spelling, which may
// differ in case from the name asked for. On success r_method points at a row in a table, which
// the caller must not free; on failure it is left as it was, so the boolean has to be tested
// before the pointer is used.
bool ZVModuleLookupMethod(const char *name, const ZVModuleMethod *&r_method)
{
    // strcasecmp has no defined behaviour for a null pointer, so this test has to come before the
    // first comparison. A null name is answered like an unknown one, with r_method untouched.
    if (name == nullptr)
        return false;
    // The loop variable must stay a reference, because its address is handed to the caller below.
    // With a copy, r_method would point at a local that is gone once the loop step ends.
    // strcasecmp gives 0 for equal names, hence the comparison with 0.
    for (const ZVModuleMethod &method : kMethods)
        if (strcasecmp(method.info.name, name) == 0)
        {
            // Points at the element of kMethods, which has static storage, so the pointer stays
            // valid after the return and for the rest of the run. Two lookups of the same name
            // give the same address.
            r_method = &method;
            // Stopping at the first hit settles the precedence: an earlier row wins over a later
            // one, and a row in kMethods hides a row of the same name in the text table, which is
            // then not even fetched.
            return true;
        }
    // The text modules (splitting, matching, filters, dates) keep their rows in a table of their own.
    uint32_t count;
    // The call fills count as well as returning the first row. As count has no value of its own
    // before this, the call must stay ahead of the loop that reads it.
    const ZVModuleMethod *text = ZVTextModuleMethods(count);
    // The table arrives as a bare pointer, so a range-based loop cannot be used and count is the
    // sole bound. With a count of 0 the body does not run and the lookup falls through to the
    // failure below. The comparison ignores case just as in the first loop, so a caller need not
    // know which table holds a name.
    for (uint32_t i = 0; i < count; i++)
        if (strcasecmp(text[i].info.name, name) == 0)
        {
            // The address of the row in the text table itself, not of a copy. It has the same type
            // as a row of kMethods, and nothing in the result says which of the two tables it came
            // from.
            r_method = &text[i];
            // As in the first loop, the first matching row wins, so a repeated name further down
            // the text table would not be reached through this function.
            return true;
        }
    // Reached when neither table has the name. No error is raised here and no execution context is
    // at hand to raise one in; the caller decides what an unknown name means.
    return false;
}

// Gives the rows of kMethods for walking by index, from 0 to r_count - 1. The rows of the text
// modules are not among them, although ZVModuleLookupMethod finds those too: code that needs every
// name the lookup knows must also walk the table from ZVTextModuleMethods. Rows appear in the
// order they are written above, aliases included, so a routine with two names is met twice.
const ZVModuleMethod *ZVModuleMethods(uint32_t &r_count)
{
    // The size of the whole array divided by the size of one row gives the number of rows, so the
    // count follows by itself when a row is added or removed. This works because kMethods is still
    // an array here; on the pointer returned below, the same expression would divide the size of a
    // pointer by that of a row. The cast narrows size_t to the 32-bit type of the parameter.
    r_count = uint32_t(sizeof(kMethods) / sizeof(kMethods[0]));
    // The array turns into a pointer to its first row here and loses its length, which is why the
    // count travels separately. The rows are constant and live as long as the program, so the
    // caller neither changes nor frees them.
    return kMethods;
}

// Raises kZVExecErrorRoutineNotAvailable in the given context, with the method's name as the hint
// that tells which routine was meant. It takes just the name and arity part of a row, so it can
// also serve a method described by a lone ZVExecMethodInfo outside the tables, such as
// kZVIdePutIntoMessageMethod. The arity plays no part in the error. Nothing is returned, so the
// context is where the failure has to be noticed.
void ZVExecRoutineNotAvailable(ZVExecContext &ctxt, const ZVExecMethodInfo &method)
{
    // The name is a C string while the throw takes a ZVStringRef, so a string has to be made for
    // it. Starting from null keeps the variable defined on every path to the throw and the
    // release.
    ZVStringRef hint = nullptr;
    // Failing to make the string must not swallow the error itself. The hint is set back to null,
    // whatever the call left in it, and the error is then raised without a name rather than not at
    // all.
    if (!ZVStringCreateWithCString(method.name, hint))
        hint = nullptr;
    // Runs whether or not the hint could be made, so hint is either the method's name or null
    // here. Control has to come back from this call for the release after it to happen.
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorRoutineNotAvailable, hint);
    // The string made above belongs to this function, and this gives up its reference. It has to
    // follow the throw: released earlier, the string might already be gone when the error takes
    // its hint. When the string could not be made, hint is null at this point. A return added
    // between the creation and this line would leak the string.
    ZVValueRelease(hint);
}
