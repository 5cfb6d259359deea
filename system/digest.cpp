// MD5 and SHA-1 block functions, padding and output order exactly as their standards give
// them. Whole 64-byte blocks are processed as they arrive; a partial block waits in the
// context's buffer until more input or the final step completes it.
#include "system/digest.h"

#include <cstring>

namespace
{

inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t LoadLittle32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t LoadBig32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void StoreLittle32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline void StoreBig32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Adds a byte count to a 64-bit bit count kept as two 32-bit halves.
inline void AddBits(uint32_t &low, uint32_t &high, uint64_t bytes)
{
    uint64_t bits = (uint64_t(high) << 32 | low) + (bytes << 3);
    low = uint32_t(bits);
    high = uint32_t(bits >> 32);
}

// ---- MD5 ----

inline uint32_t MD5F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t MD5G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t MD5H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t MD5I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

#define ZV_MD5_STEP(f, a, b, c, d, x, s, t) \
    (a) += f((b), (c), (d)) + (x) + uint32_t(t); \
    (a) = RotateLeft((a), (s)) + (b)

void MD5Block(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLittle32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    ZV_MD5_STEP(MD5F, a, b, c, d, x[0], 7, 0xd76aa478);
    ZV_MD5_STEP(MD5F, d, a, b, c, x[1], 12, 0xe8c7b756);
    ZV_MD5_STEP(MD5F, c, d, a, b, x[2], 17, 0x242070db);
    ZV_MD5_STEP(MD5F, b, c, d, a, x[3], 22, 0xc1bdceee);
    ZV_MD5_STEP(MD5F, a, b, c, d, x[4], 7, 0xf57c0faf);
    ZV_MD5_STEP(MD5F, d, a, b, c, x[5], 12, 0x4787c62a);
    ZV_MD5_STEP(MD5F, c, d, a, b, x[6], 17, 0xa8304613);
    ZV_MD5_STEP(MD5F, b, c, d, a, x[7], 22, 0xfd469501);
    ZV_MD5_STEP(MD5F, a, b, c, d, x[8], 7, 0x698098d8);
    ZV_MD5_STEP(MD5F, d, a, b, c, x[9], 12, 0x8b44f7af);
    ZV_MD5_STEP(MD5F, c, d, a, b, x[10], 17, 0xffff5bb1);
    ZV_MD5_STEP(MD5F, b, c, d, a, x[11], 22, 0x895cd7be);
    ZV_MD5_STEP(MD5F, a, b, c, d, x[12], 7, 0x6b901122);
    ZV_MD5_STEP(MD5F, d, a, b, c, x[13], 12, 0xfd987193);
    ZV_MD5_STEP(MD5F, c, d, a, b, x[14], 17, 0xa679438e);
    ZV_MD5_STEP(MD5F, b, c, d, a, x[15], 22, 0x49b40821);

    ZV_MD5_STEP(MD5G, a, b, c, d, x[1], 5, 0xf61e2562);
    ZV_MD5_STEP(MD5G, d, a, b, c, x[6], 9, 0xc040b340);
    ZV_MD5_STEP(MD5G, c, d, a, b, x[11], 14, 0x265e5a51);
    ZV_MD5_STEP(MD5G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
    ZV_MD5_STEP(MD5G, a, b, c, d, x[5], 5, 0xd62f105d);
    ZV_MD5_STEP(MD5G, d, a, b, c, x[10], 9, 0x02441453);
    ZV_MD5_STEP(MD5G, c, d, a, b, x[15], 14, 0xd8a1e681);
    ZV_MD5_STEP(MD5G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
    ZV_MD5_STEP(MD5G, a, b, c, d, x[9], 5, 0x21e1cde6);
    ZV_MD5_STEP(MD5G, d, a, b, c, x[14], 9, 0xc33707d6);
    ZV_MD5_STEP(MD5G, c, d, a, b, x[3], 14, 0xf4d50d87);
    ZV_MD5_STEP(MD5G, b, c, d, a, x[8], 20, 0x455a14ed);
    ZV_MD5_STEP(MD5G, a, b, c, d, x[13], 5, 0xa9e3e905);
    ZV_MD5_STEP(MD5G, d, a, b, c, x[2], 9, 0xfcefa3f8);
    ZV_MD5_STEP(MD5G, c, d, a, b, x[7], 14, 0x676f02d9);
    ZV_MD5_STEP(MD5G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

    ZV_MD5_STEP(MD5H, a, b, c, d, x[5], 4, 0xfffa3942);
    ZV_MD5_STEP(MD5H, d, a, b, c, x[8], 11, 0x8771f681);
    ZV_MD5_STEP(MD5H, c, d, a, b, x[11], 16, 0x6d9d6122);
    ZV_MD5_STEP(MD5H, b, c, d, a, x[14], 23, 0xfde5380c);
    ZV_MD5_STEP(MD5H, a, b, c, d, x[1], 4, 0xa4beea44);
    ZV_MD5_STEP(MD5H, d, a, b, c, x[4], 11, 0x4bdecfa9);
    ZV_MD5_STEP(MD5H, c, d, a, b, x[7], 16, 0xf6bb4b60);
    ZV_MD5_STEP(MD5H, b, c, d, a, x[10], 23, 0xbebfbc70);
    ZV_MD5_STEP(MD5H, a, b, c, d, x[13], 4, 0x289b7ec6);
    ZV_MD5_STEP(MD5H, d, a, b, c, x[0], 11, 0xeaa127fa);
    ZV_MD5_STEP(MD5H, c, d, a, b, x[3], 16, 0xd4ef3085);
    ZV_MD5_STEP(MD5H, b, c, d, a, x[6], 23, 0x04881d05);
    ZV_MD5_STEP(MD5H, a, b, c, d, x[9], 4, 0xd9d4d039);
    ZV_MD5_STEP(MD5H, d, a, b, c, x[12], 11, 0xe6db99e5);
    ZV_MD5_STEP(MD5H, c, d, a, b, x[15], 16, 0x1fa27cf8);
    ZV_MD5_STEP(MD5H, b, c, d, a, x[2], 23, 0xc4ac5665);

    ZV_MD5_STEP(MD5I, a, b, c, d, x[0], 6, 0xf4292244);
    ZV_MD5_STEP(MD5I, d, a, b, c, x[7], 10, 0x432aff97);
    ZV_MD5_STEP(MD5I, c, d, a, b, x[14], 15, 0xab9423a7);
    ZV_MD5_STEP(MD5I, b, c, d, a, x[5], 21, 0xfc93a039);
    ZV_MD5_STEP(MD5I, a, b, c, d, x[12], 6, 0x655b59c3);
    ZV_MD5_STEP(MD5I, d, a, b, c, x[3], 10, 0x8f0ccc92);
    ZV_MD5_STEP(MD5I, c, d, a, b, x[10], 15, 0xffeff47d);
    ZV_MD5_STEP(MD5I, b, c, d, a, x[1], 21, 0x85845dd1);
    ZV_MD5_STEP(MD5I, a, b, c, d, x[8], 6, 0x6fa87e4f);
    ZV_MD5_STEP(MD5I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
    ZV_MD5_STEP(MD5I, c, d, a, b, x[6], 15, 0xa3014314);
    ZV_MD5_STEP(MD5I, b, c, d, a, x[13], 21, 0x4e0811a1);
    ZV_MD5_STEP(MD5I, a, b, c, d, x[4], 6, 0xf7537e82);
    ZV_MD5_STEP(MD5I, d, a, b, c, x[11], 10, 0xbd3af235);
    ZV_MD5_STEP(MD5I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
    ZV_MD5_STEP(MD5I, b, c, d, a, x[9], 21, 0xeb86d391);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef ZV_MD5_STEP

// ---- SHA-1 ----

// The message schedule is kept as a rolling window of 16 words: word t (t >= 16) replaces
// word t - 16 once it is no longer needed.
#define ZV_SHA1_W(t) \
    (w[(t) & 15] = RotateLeft(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t) & 15], 1))

#define ZV_SHA1_F1(b, c, d) (((b) & (c)) | (~(b) & (d)))
#define ZV_SHA1_F2(b, c, d) ((b) ^ (c) ^ (d))
#define ZV_SHA1_F3(b, c, d) (((b) & (c)) | ((b) & (d)) | ((c) & (d)))

#define ZV_SHA1_STEP(f, k, a, b, c, d, e, x) \
    (e) += RotateLeft((a), 5) + f((b), (c), (d)) + uint32_t(k) + (x); \
    (b) = RotateLeft((b), 30)

#define ZV_SHA1_R0(a, b, c, d, e, t) ZV_SHA1_STEP(ZV_SHA1_F1, 0x5a827999, a, b, c, d, e, w[t])
#define ZV_SHA1_R1(a, b, c, d, e, t) ZV_SHA1_STEP(ZV_SHA1_F1, 0x5a827999, a, b, c, d, e, ZV_SHA1_W(t))
#define ZV_SHA1_R2(a, b, c, d, e, t) ZV_SHA1_STEP(ZV_SHA1_F2, 0x6ed9eba1, a, b, c, d, e, ZV_SHA1_W(t))
#define ZV_SHA1_R3(a, b, c, d, e, t) ZV_SHA1_STEP(ZV_SHA1_F3, 0x8f1bbcdc, a, b, c, d, e, ZV_SHA1_W(t))
#define ZV_SHA1_R4(a, b, c, d, e, t) ZV_SHA1_STEP(ZV_SHA1_F2, 0xca62c1d6, a, b, c, d, e, ZV_SHA1_W(t))

// Five steps rotate the roles of the working variables back to where they started.
#define ZV_SHA1_FIVE(R, t) \
    R(a, b, c, d, e, (t)); \
    R(e, a, b, c, d, (t) + 1); \
    R(d, e, a, b, c, (t) + 2); \
    R(c, d, e, a, b, (t) + 3); \
    R(b, c, d, e, a, (t) + 4)

void SHA1Block(uint32_t state[5], const uint8_t block[64])
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBig32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

    ZV_SHA1_FIVE(ZV_SHA1_R0, 0);
    ZV_SHA1_FIVE(ZV_SHA1_R0, 5);
    ZV_SHA1_FIVE(ZV_SHA1_R0, 10);
    ZV_SHA1_R0(a, b, c, d, e, 15);
    ZV_SHA1_R1(e, a, b, c, d, 16);
    ZV_SHA1_R1(d, e, a, b, c, 17);
    ZV_SHA1_R1(c, d, e, a, b, 18);
    ZV_SHA1_R1(b, c, d, e, a, 19);

    ZV_SHA1_FIVE(ZV_SHA1_R2, 20);
    ZV_SHA1_FIVE(ZV_SHA1_R2, 25);
    ZV_SHA1_FIVE(ZV_SHA1_R2, 30);
    ZV_SHA1_FIVE(ZV_SHA1_R2, 35);

    ZV_SHA1_FIVE(ZV_SHA1_R3, 40);
    ZV_SHA1_FIVE(ZV_SHA1_R3, 45);
    ZV_SHA1_FIVE(ZV_SHA1_R3, 50);
    ZV_SHA1_FIVE(ZV_SHA1_R3, 55);

    ZV_SHA1_FIVE(ZV_SHA1_R4, 60);
    ZV_SHA1_FIVE(ZV_SHA1_R4, 65);
    ZV_SHA1_FIVE(ZV_SHA1_R4, 70);
    ZV_SHA1_FIVE(ZV_SHA1_R4, 75);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

#undef ZV_SHA1_FIVE
#undef ZV_SHA1_R0
#undef ZV_SHA1_R1
#undef ZV_SHA1_R2
#undef ZV_SHA1_R3
#undef ZV_SHA1_R4
#undef ZV_SHA1_STEP
#undef ZV_SHA1_F1
#undef ZV_SHA1_F2
#undef ZV_SHA1_F3
#undef ZV_SHA1_W

// Feeds bytes through a 64-byte block buffer whose fill is the bit count modulo 512.
template <void (*Block)(uint32_t *, const uint8_t *), typename Context>
void Absorb(Context *context, uint32_t *state, const uint8_t *bytes, uint64_t length)
{
    uint32_t used = (context->bit_count_low >> 3) & 63;
    AddBits(context->bit_count_low, context->bit_count_high, length);
    if (used != 0)
    {
        uint32_t room = 64 - used;
        if (length < room)
        {
            memcpy(context->buffer + used, bytes, size_t(length));
            return;
        }
        memcpy(context->buffer + used, bytes, room);
        Block(state, context->buffer);
        bytes += room;
        length -= room;
    }
    for (; length >= 64; bytes += 64, length -= 64)
        Block(state, bytes);
    if (length > 0)
        memcpy(context->buffer, bytes, size_t(length));
}

// Appends 0x80, zeros up to 56 bytes modulo 64 and the 8-byte bit count, then processes the
// last block or two.
template <void (*Block)(uint32_t *, const uint8_t *), typename Context>
void Pad(Context *context, uint32_t *state, bool big_endian)
{
    uint32_t low = context->bit_count_low, high = context->bit_count_high;
    uint32_t used = (low >> 3) & 63;
    context->buffer[used++] = 0x80;
    if (used > 56)
    {
        memset(context->buffer + used, 0, 64 - used);
        Block(state, context->buffer);
        used = 0;
    }
    memset(context->buffer + used, 0, 56 - used);
    if (big_endian)
    {
        StoreBig32(context->buffer + 56, high);
        StoreBig32(context->buffer + 60, low);
    }
    else
    {
        StoreLittle32(context->buffer + 56, low);
        StoreLittle32(context->buffer + 60, high);
    }
    Block(state, context->buffer);
}

} // namespace

void ZVMD5Init(ZVMD5Context *context)
{
    context->bit_count_low = 0;
    context->bit_count_high = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    memset(context->buffer, 0, sizeof(context->buffer));
}

void ZVMD5Update(ZVMD5Context *context, const void *bytes, int32_t length)
{
    if (length <= 0 || bytes == nullptr)
        return;
    Absorb<MD5Block>(context, context->state, static_cast<const uint8_t *>(bytes), uint64_t(length));
}

void ZVMD5Final(ZVMD5Context *context, uint8_t r_digest[16])
{
    Pad<MD5Block>(context, context->state, false);
    for (int i = 0; i < 4; ++i)
        StoreLittle32(r_digest + 4 * i, context->state[i]);
    // The context is spent; leave nothing of the input behind in it.
    memset(context, 0, sizeof(*context));
}

void ZVMD5Snapshot(const ZVMD5Context *context, uint8_t r_digest[16])
{
    ZVMD5Context copy = *context;
    ZVMD5Final(&copy, r_digest);
}

void ZVMD5Digest(const void *bytes, size_t length, uint8_t r_digest[16])
{
    ZVMD5Context context;
    ZVMD5Init(&context);
    if (bytes != nullptr && length > 0)
        Absorb<MD5Block>(&context, context.state, static_cast<const uint8_t *>(bytes), uint64_t(length));
    ZVMD5Final(&context, r_digest);
}

void ZVSHA1Init(ZVSHA1Context *context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->state[4] = 0xc3d2e1f0;
    context->bit_count_low = 0;
    context->bit_count_high = 0;
    memset(context->buffer, 0, sizeof(context->buffer));
}

void ZVSHA1Update(ZVSHA1Context *context, const void *bytes, uint32_t length)
{
    if (length == 0 || bytes == nullptr)
        return;
    Absorb<SHA1Block>(context, context->state, static_cast<const uint8_t *>(bytes), length);
}

void ZVSHA1Final(ZVSHA1Context *context, uint8_t r_digest[20])
{
    Pad<SHA1Block>(context, context->state, true);
    for (int i = 0; i < 5; ++i)
        StoreBig32(r_digest + 4 * i, context->state[i]);
    memset(context, 0, sizeof(*context));
}
