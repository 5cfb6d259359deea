// MD5 (RFC 1321) and SHA-1 (FIPS 180-1) digests, computed incrementally. MD5 checks the
// deployment capsule and names the single instance; both make name-based UUIDs and back the
// script language's digest functions.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZVMD5Context
{
    uint32_t bit_count_low;
    uint32_t bit_count_high;
    uint32_t state[4];   // A, B, C, D
    uint8_t buffer[64];  // the input not yet making a whole block
};

struct ZVSHA1Context
{
    uint32_t state[5];   // H0 to H4
    uint32_t bit_count_low;
    uint32_t bit_count_high;
    uint8_t buffer[64];
};

enum : uint32_t
{
    kZVMD5DigestLength = 16,
    kZVSHA1DigestLength = 20,
};

void ZVMD5Init(ZVMD5Context *context);
// A length of 0 or less adds nothing.
void ZVMD5Update(ZVMD5Context *context, const void *bytes, int32_t length);
// Pads, writes the digest (state words little-endian); the context is used up.
void ZVMD5Final(ZVMD5Context *context, uint8_t r_digest[16]);
// The digest of everything added so far; the context stays open for further updates.
void ZVMD5Snapshot(const ZVMD5Context *context, uint8_t r_digest[16]);
// Init, update and final in one call; any length the address space holds.
void ZVMD5Digest(const void *bytes, size_t length, uint8_t r_digest[16]);

void ZVSHA1Init(ZVSHA1Context *context);
void ZVSHA1Update(ZVSHA1Context *context, const void *bytes, uint32_t length);
// Pads, writes the digest (state words big-endian); the context is used up.
void ZVSHA1Final(ZVSHA1Context *context, uint8_t r_digest[20]);
