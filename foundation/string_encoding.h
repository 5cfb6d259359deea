// Conversion between strings and bytes in a chosen ZVStringEncoding: files, sockets, pipes, the
// clipboard and the script functions that turn text into binary data and back all come here.
// No encoding writes or expects a byte-order mark; the code alone gives the byte order.
//
// Decoding never produces ill-formed text: a UTF-8 sequence that is truncated, overlong, encodes
// a surrogate or lies beyond U+10FFFF, and a UTF-32 value that is a surrogate or lies beyond
// U+10FFFF, each become U+FFFD. Encoding to UTF-8 or UTF-32 writes U+FFFD for a unit of the
// string that is an unpaired surrogate, so the bytes are always well-formed in their encoding.
#pragma once

#include "foundation/types.h"

// Encodes the string into a new buffer that the caller frees with ZVMemoryDeallocate. Codes 2, 3
// and above 10 fail. `external` is accepted for callers' sake and ignored. Encoding to UTF-32
// fails when a high surrogate is followed by anything but a low surrogate.
bool ZVStringEncode(ZVStringRef string, ZVStringEncoding encoding, bool external, uint8_t *&r_bytes,
                    uint32_t &r_byte_count);

// The same, with the bytes adopted by a new immutable data value.
bool ZVStringEncodeToData(ZVStringRef string, ZVStringEncoding encoding, bool external, ZVDataRef &r_data);
// The same, then releases the string (on success only; on failure the caller keeps it).
bool ZVStringEncodeToDataAndRelease(ZVStringRef string, ZVStringEncoding encoding, bool external,
                                    ZVDataRef &r_data);

// Decodes count bytes into a new string, stored natively whenever every character has a native
// form. UTF-16 takes count / 2 units (a last odd byte is ignored), UTF-32 count / 4 values (the
// 1 to 3 bytes after the last whole value are ignored).
bool ZVStringCreateWithBytes(const uint8_t *bytes, uint32_t count, ZVStringEncoding encoding, bool external,
                             ZVStringRef &r_string);

// The same over a heap buffer of the caller's, which is taken over on success: for ASCII and
// native it becomes the string's own buffer; for the other codes it is freed after decoding.
// On failure the buffer stays the caller's.
bool ZVStringCreateWithBytesAndRelease(uint8_t *bytes, uint32_t count, ZVStringEncoding encoding,
                                       bool external, ZVStringRef &r_string);

// Decodes the bytes of a data value; the second form releases the data on success.
bool ZVStringDecodeData(ZVDataRef data, ZVStringEncoding encoding, bool external, ZVStringRef &r_string);
bool ZVStringDecodeDataAndRelease(ZVDataRef data, ZVStringEncoding encoding, bool external,
                                  ZVStringRef &r_string);

// The code points of the string in a new array freed with ZVMemoryDeallocate. A surrogate pair
// gives one code point; a high surrogate followed by anything but a low surrogate fails; a high
// surrogate as the last unit and a lone low surrogate give their own value.
bool ZVStringConvertToUTF32(ZVStringRef string, codepoint_t *&r_codepoints, uint32_t &r_count);
