// Fuzzes the string decoders with arbitrary bytes in every encoding (the first byte picks it) and
// checks what the encoders make of the result: UTF-16 bytes give back exactly the same units, and
// UTF-8 and UTF-32 bytes are well-formed, so decoding them and encoding again changes nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "foundation/foundation.h"

namespace
{

void Check(bool condition)
{
    if (!condition)
        abort();
}

// Encodes, decodes and encodes again; the two byte sequences must agree.
void CheckStable(ZVStringRef string, ZVStringEncoding encoding)
{
    uint8_t *first = nullptr, *second = nullptr;
    uint32_t first_count = 0, second_count = 0;
    if (!ZVStringEncode(string, encoding, false, first, first_count))
        return; // UTF-32 refuses a high surrogate before another unit
    ZVStringRef decoded;
    Check(ZVStringCreateWithBytes(first, first_count, encoding, false, decoded));
    Check(ZVStringEncode(decoded, encoding, false, second, second_count));
    Check(first_count == second_count && memcmp(first, second, first_count) == 0);
    ZVValueRelease(decoded);
    ZVMemoryDeallocate(first);
    ZVMemoryDeallocate(second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialized = ZVFoundationInitialize();
    Check(initialized);
    if (size == 0)
        return 0;
    const ZVStringEncoding encodings[] = {0, 1, 4, 5, 6, 7, 8, 9, 10};
    ZVStringEncoding encoding = encodings[data[0] % std::size(encodings)];
    ZVStringRef string;
    Check(ZVStringCreateWithBytes(data + 1, uint32_t(size - 1), encoding, false, string));

    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    Check(ZVStringEncode(string, kZVStringEncodingUTF16BE, false, bytes, count));
    ZVStringRef again;
    Check(ZVStringCreateWithBytes(bytes, count, kZVStringEncodingUTF16BE, false, again));
    Check(ZVValueIsEqualTo(string, again));
    ZVValueRelease(again);
    ZVMemoryDeallocate(bytes);

    CheckStable(string, kZVStringEncodingUTF8);
    CheckStable(string, kZVStringEncodingUTF32LE);
    CheckStable(string, kZVStringEncodingNative);
    ZVValueRelease(string);
    return 0;
}
