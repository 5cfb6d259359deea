// The function classes that parse their own parameters: the conversion and encoding functions
// (baseConvert, binaryEncode, textDecode, format ...), the text searches (the offset family,
// matchText, matchChunk, replaceText), the system functions (registry, resources, uuid ...)
// and "exists", "fontstyles", "intersect" and "keys". Beside the factory, the shared parse of a
// parenthesised parameter chain and the evaluations of the one-parameter and parameterless
// rows whose routines live in the Filters, Strings and Engine modules.
#pragma once

#include "script/expression.h"
#include "script/syntax_services.h"

struct ZVParameter;

// The self-parsing function of the token, or none; each family answers for its own tokens.
ZVExpression *ZVSelfParsingFunctionCreate(int32_t token);
ZVExpression *ZVConversionFunctionCreate(int32_t token);
ZVExpression *ZVSearchFunctionCreate(int32_t token);
ZVExpression *ZVSystemFunctionCreate(int32_t token);

// "(" parameter {"," parameter} ")" into a new chain (none for "()"); 124 without "(", 125 for
// a missing ")", 126 for a separator other than ",", 122 for a parameter that fails, each added
// at the script point. On failure the chain parsed so far is still handed out for the caller to
// delete. r_count is the number of records.
ZVParseStatus ZVFunctionParseParameterChain(ZVScriptPoint &sp, ZVParameter *&r_chain, uint32_t &r_count);

// Releases each value of a counted array (none allowed), then frees the array.
void ZVValueArrayRelease(ZVValueRef *values, uint32_t count);

// Evaluations of one-parameter rows (syntax/functions.cpp) through the module routines: the
// operand is already of the row's kind; the result's payload (or a tagged value) is filled.
void ZVConversionEvalBase64Decode(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalBase64Encode(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalCompress(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalDecompress(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalIsoToMac(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalMacToIso(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalUrlDecode(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalUrlEncode(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalMD5Digest(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalSHA1Digest(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalNumToChar(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalCharToNum(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalNumToNativeChar(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalNativeCharToNum(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalNumToByte(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalByteToNum(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalNumToCodepoint(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalCodepointToNum(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
void ZVConversionEvalRandomBytes(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);

// Evaluations of parameterless rows (syntax/parameterless_functions.cpp) through the Engine
// module's identity and names routines.
void ZVSystemEvalVersion(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalBuildNumber(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalEnvironment(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalMachine(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalSystemVersion(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalCommandNames(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalConstantNames(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalFunctionNames(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalPropertyNames(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalScriptLimits(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalSysError(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalGlobalNames(ZVExecContext &ctxt, ZVExecValue &r_result);
void ZVSystemEvalInterrupt(ZVExecContext &ctxt, ZVExecValue &r_result);
