// The capsule reader: inflates a deployment capsule as it arrives and hands each section to a
// callback with the MD5 digest of everything before it.
//
// A capsule is one raw deflate stream followed by zero bytes (a whole number of 4-byte units,
// at least 4 of them after the stream). Inflated it is a sequence of sections, each a
// big-endian header (one word, or two when the type or length does not fit the short form),
// the data, and zero padding up to a multiple of 4. The reader gives no type a meaning.
//
// While the final input has not arrived the reader buffers whole sections of up to 1 MB;
// once it has, every section is read straight from the inflater through a stream, so a large
// stack is parsed without holding it whole in memory.
#pragma once

#include <cstdint>

#include "system/stream.h"

struct ZVCapsule;

// The section types the embedded project uses.
enum : uint32_t
{
    kZVCapsuleSectionEnd = 0,
    kZVCapsuleSectionPrologue = 1,
    kZVCapsuleSectionDigest = 2,
    kZVCapsuleSectionMainStack = 3,
    kZVCapsuleSectionAuxiliaryStack = 6,
    kZVCapsuleSectionStartupScript = 8,
};

enum : uint32_t
{
    // A header word with this bit is followed by a second word.
    kZVCapsuleHeaderExtendedBit = 0x80000000u,
    // Sections longer than this are not buffered before the final input arrives.
    kZVCapsuleMaximumBufferedSection = 1048576,
};

// Called once per section with the digest of every inflated byte before the section's header
// (16 zero bytes for the first). The stream reads the section's data and no further: reads
// past its end come out short, seeks go forward only, and one step back of -1 after a read is
// allowed. The stream is the reader's and is valid only during the call; the bytes the
// callback leaves unread are skipped. False stops the capsule with failure.
typedef bool (*ZVCapsuleSectionCallback)(void *context, const uint8_t digest[16], uint32_t type,
                                         uint32_t length, ZVStreamHandle *stream);

// Decodes a section header from the first one or two words of bytes (available of them).
// False when the header needs more bytes than are given; r_header_size is then the bytes it
// needs (8 for an extended header).
bool ZVCapsuleDecodeHeader(const uint8_t *bytes, uint32_t available, uint32_t &r_type, uint32_t &r_length,
                           uint32_t &r_header_size);

bool ZVCapsuleCreate(ZVCapsuleSectionCallback callback, void *context, ZVCapsule *&r_capsule);
// Queues a block without copying it: it must stay valid until the reader is destroyed.
bool ZVCapsuleFillFromMemory(ZVCapsule *capsule, const void *data, uint32_t length, bool final);
// Queues an owned copy of the block.
bool ZVCapsuleFillFromMemoryCopy(ZVCapsule *capsule, const void *data, uint32_t length, bool final);
// Queues the file (a native path) from offset to its end; an empty range queues nothing and
// only marks the final input. False when the file cannot be opened.
bool ZVCapsuleFillFromFile(ZVCapsule *capsule, const char *path, uint64_t offset, bool final);
// Reads as many sections as the input allows. With the final input, false unless the input
// was used up exactly, between sections; before it, true while nothing went wrong.
bool ZVCapsuleProcess(ZVCapsule *capsule);
// True while a section too large to buffer waits for the final input.
bool ZVCapsuleIsWaiting(ZVCapsule *capsule);
// Frees the queue (data and streams only where owned), the inflater and the record; none is
// allowed.
void ZVCapsuleDestroy(ZVCapsule *capsule);
