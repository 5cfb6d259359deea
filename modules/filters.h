// The Filters module: conversions between texts and binary data. Base64, gzip members, URL form
// encoding, the Mac Roman and Latin-1 byte tables, the packing and unpacking of binary records
// ("binaryEncode", "binaryDecode"), UTF-16 text conversion and the MD5 and SHA-1 digests.
// Each routine takes the context first and its result last; a failure adds an execution error
// or sets the context's status to error.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/system_externals.h"
#include "script/exec_context.h"

// Execution errors of the module.
enum : int32_t
{
    kZVExecErrorBinaryDecodeNoVariable = 45,
    kZVExecErrorBinaryDecodeBadFormat = 46,
    kZVExecErrorBinaryDecodeData = 47,
    kZVExecErrorBinaryEncodeValue = 49,
    kZVExecErrorBinaryEncodeNoValue = 50,
    kZVExecErrorCompress = 115,
    kZVExecErrorDecompressNotGzip = 141,
    kZVExecErrorDecompressFailed = 142,
};

// The byte tables between Latin-1 (read as Windows-1252) and Mac Roman, 256 entries each.
const uint8_t *ZVIsoToMacTable();
const uint8_t *ZVMacToIsoTable();

// Plain conversions, shared with the engine's other users.
bool ZVBase64Encode(const uint8_t *bytes, uint32_t count, ZVStringRef &r_text);
bool ZVBase64Decode(ZVStringRef text, ZVDataRef &r_data);
// A gzip member of the bytes; false when the deflate does not finish in one call.
bool ZVGzipCompress(const uint8_t *bytes, uint32_t count, ZVDataRef &r_data);
bool ZVGzipHeaderIsValid(const uint8_t *bytes, uint32_t count);
// The member's contents; false for a truncated, corrupt or inconsistent member.
bool ZVGzipDecompress(const uint8_t *bytes, uint32_t count, ZVDataRef &r_data);
bool ZVUrlEncode(ZVStringRef text, ZVStringRef &r_text);
bool ZVUrlDecode(ZVStringRef text, ZVStringRef &r_text);

// The system floor's URL encoding of file names, which is the form encoding above.
class ZVFiltersUrlEncoder final : public ZVSystemUrlEncoder
{
public:
    bool UrlEncode(ZVStringRef text, ZVStringRef &r_encoded) override { return ZVUrlEncode(text, r_encoded); }
};

void ZVFiltersEvalBase64Encode(ZVExecContext &ctxt, ZVDataRef data, ZVStringRef &r_result);
void ZVFiltersEvalBase64Decode(ZVExecContext &ctxt, ZVStringRef text, ZVDataRef &r_result);
void ZVFiltersEvalCompress(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result);
void ZVFiltersEvalDecompress(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result);
void ZVFiltersEvalIsoToMac(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result);
void ZVFiltersEvalMacToIso(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result);
void ZVFiltersEvalUrlEncode(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result);
void ZVFiltersEvalUrlDecode(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result);
// The values packed by the format.
void ZVFiltersEvalBinaryEncode(ZVExecContext &ctxt, ZVStringRef format, const ZVValueRef *arguments, uint32_t count,
                               ZVDataRef &r_result);
// Fills slots (new values, or none for a variable passed over) and answers the number decoded.
void ZVFiltersEvalBinaryDecode(ZVExecContext &ctxt, ZVStringRef format, ZVDataRef data, ZVValueRef *r_slots,
                               uint32_t count, int32_t &r_decoded);
// With a language: bytes in that language's character set to UTF-16 (encode) and back (decode).
void ZVFiltersEvalUniEncode(ZVExecContext &ctxt, ZVDataRef data, ZVNameRef language, ZVDataRef &r_result);
void ZVFiltersEvalUniDecode(ZVExecContext &ctxt, ZVDataRef data, ZVNameRef language, ZVDataRef &r_result);
// Without one: the text as UTF-16 in host order, and back.
void ZVFiltersEvalUniEncodeDefault(ZVExecContext &ctxt, ZVStringRef text, ZVDataRef &r_result);
void ZVFiltersEvalUniDecodeDefault(ZVExecContext &ctxt, ZVDataRef data, ZVStringRef &r_result);
void ZVFiltersEvalMD5Digest(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result);
void ZVFiltersEvalSHA1Digest(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result);

// count random bytes of the system; false when they cannot be had.
bool ZVSystemRandomBytes(uint32_t count, ZVDataRef &r_data);
