// The Strings module's text routines: characters, code points and bytes, case mapping,
// normalisation and code point properties, text encodings, length, direction, concatenation,
// the ASCII test, "replace", "format" and "merge".
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"

// Execution errors of the module.
enum : int32_t
{
    kZVExecErrorOutOfMemory = 1,
    kZVExecErrorFormat = 218,
    kZVExecErrorByteToNum = 667,
    kZVExecErrorTextDecodeEncoding = 822,
    kZVExecErrorTextDecodeFailed = 823,
    kZVExecErrorTextEncodeEncoding = 825,
    kZVExecErrorTextEncodeFailed = 826,
    kZVExecErrorNormalizeForm = 827,
    kZVExecErrorCodepointNotOne = 829,
    kZVExecErrorCodepointProperty = 830,
};

// The comparison options of the context's caseSensitive and formSensitive bytes.
ZVStringCompareOptions ZVStringsCompareOptions(const ZVExecContext &ctxt);
// The encoding a script names ("UTF-8", "utf_8", "UTF-08" are one), or false.
bool ZVTextEncodingFromName(ZVStringRef name, ZVStringEncoding &r_encoding);

void ZVStringsEvalNumToChar(ZVExecContext &ctxt, uint32_t code, ZVValueRef &r_result);
void ZVStringsEvalCharToNum(ZVExecContext &ctxt, ZVValueRef character, ZVValueRef &r_result);
void ZVStringsEvalNumToNativeChar(ZVExecContext &ctxt, uint32_t code, ZVStringRef &r_result);
void ZVStringsEvalNumToCodepoint(ZVExecContext &ctxt, uint32_t code, ZVStringRef &r_result);
void ZVStringsEvalNativeCharToNum(ZVExecContext &ctxt, ZVStringRef character, uint32_t &r_result);
void ZVStringsEvalCodepointToNum(ZVExecContext &ctxt, ZVStringRef character, uint32_t &r_result);
void ZVStringsEvalNumToByte(ZVExecContext &ctxt, uint32_t code, ZVDataRef &r_result);
void ZVStringsEvalByteToNum(ZVExecContext &ctxt, ZVStringRef byte, uint32_t &r_result);
void ZVStringsEvalLength(ZVExecContext &ctxt, ZVStringRef text, uint32_t &r_result);
void ZVStringsEvalToLower(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result);
void ZVStringsEvalToUpper(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result);
void ZVStringsEvalNormalizeText(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef form, ZVStringRef &r_result);
void ZVStringsEvalBidiDirection(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result);
void ZVStringsEvalTextEncode(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef encoding, ZVDataRef &r_result);
void ZVStringsEvalTextDecode(ZVExecContext &ctxt, ZVDataRef data, ZVStringRef encoding, ZVStringRef &r_result);
void ZVStringsEvalCodepointProperty(ZVExecContext &ctxt, ZVStringRef codepoint, ZVStringRef property,
                                    ZVValueRef &r_result);
void ZVStringsEvalIsAscii(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);
void ZVStringsEvalIsNotAscii(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);

void ZVStringsEvalConcatenate(ZVExecContext &ctxt, ZVStringRef a, ZVStringRef b, ZVStringRef &r_result);
void ZVStringsEvalConcatenateWithSpace(ZVExecContext &ctxt, ZVStringRef a, ZVStringRef b, ZVStringRef &r_result);
void ZVStringsEvalConcatenateWithComma(ZVExecContext &ctxt, ZVStringRef a, ZVStringRef b, ZVStringRef &r_result);
void ZVStringsEvalConcatenateBytes(ZVExecContext &ctxt, ZVDataRef a, ZVDataRef b, ZVDataRef &r_result);

// Replaces every occurrence of the pattern in the mutable container text.
void ZVStringsExecReplace(ZVExecContext &ctxt, ZVStringRef pattern, ZVStringRef replacement, ZVStringRef x_target);
// The format text with its conversions filled from the arguments.
void ZVStringsEvalFormat(ZVExecContext &ctxt, ZVStringRef format, const ZVValueRef *arguments, uint32_t count,
                         ZVStringRef &r_result);
// The text with its "[[expression]]" and "<?script?>" spans replaced by their values.
void ZVStringsEvalMerge(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result);
