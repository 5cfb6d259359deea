// The payload archive reader: a single-disk ZIP archive read in place from memory (the
// executable's ".payload" section or a file mapped read-only), whose members are listed,
// described and extracted, stored or deflated, with their CRC-32 checked. The installer's
// payload commands are its users; the archive comes from outside, so every length, count and
// offset in it is checked against what remains before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/types.h"
#include "platform/file.h"

struct ZVZipMember
{
    ZVStringRef name;  // the stored name bytes as native 8-bit text
    uint32_t method;
    uint32_t crc32;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint32_t local_header_offset;
    uint32_t permissions;  // the mode bits (0777 at most) a file extracted from it gets
};

struct ZVZipArchive
{
    const uint8_t *bytes;  // not owned; must stay valid until the archive is closed
    uint32_t size;
    uint32_t member_count;
    ZVZipMember *members;  // owned
    // The members by the hash of their folded names: index_size slots (a power of two), each a
    // member's number plus one, or 0 when free; owned.
    uint32_t *index;
    uint32_t index_size;
    // The bytes are a view of a file (platform/mapped_file.h), whose pages are let go once a
    // member's data has been read.
    bool mapped;
};

struct ZVZipMemberDescription
{
    uint32_t crc32;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint32_t reserved;  // 0
};

// The reason of the reader's last failure (process-wide, overwritten by each failure, never
// cleared).
enum : int
{
    kZVZipErrorOutOfMemory = 1,
    kZVZipErrorEmpty = 2,
    kZVZipErrorNoEndRecord = 3,
    kZVZipErrorDirectoryTooShort = 4,
    kZVZipErrorDirectorySignature = 5,
    kZVZipErrorDirectoryEntryOverrun = 6,
    kZVZipErrorMemberBeyondDirectory = 7,
    kZVZipErrorNoSuchMember = 8,
    kZVZipErrorLocalHeaderSignature = 9,
    kZVZipErrorDataOverrun = 10,
    kZVZipErrorChecksum = 11,
    kZVZipErrorInflate = 12,
    // A compression method other than stored (0) or deflated (8).
    kZVZipErrorUnsupportedMethod = 13,
    // The size a member came out at differs from the size its directory entry declares.
    kZVZipErrorSizeMismatch = 14,
    // Extraction to a file: the file beside the target could not be made (15), or written or
    // renamed into place (16).
    kZVZipErrorCannotOpenFile = 15,
    kZVZipErrorCannotWriteFile = 16,
};

// Receives a member's bytes in order: count bytes at offset in the member, whose whole
// uncompressed size is total. Returning false stops the extraction.
typedef bool (*ZVZipConsumer)(void *context, const uint8_t *bytes, uint32_t count,
                              uint32_t offset, uint32_t total);
typedef bool (*ZVZipListCallback)(void *context, ZVStringRef name);

// Reads the directory; on failure frees what it made.
bool ZVZipArchiveOpen(const uint8_t *bytes, uint32_t size, ZVZipArchive *&r_archive);
// Says that the archive's bytes are a view of a file (see ZVZipArchive::mapped).
void ZVZipArchiveSetMapped(ZVZipArchive *archive);
// Releases the names, the table and the record; null is allowed.
void ZVZipArchiveClose(ZVZipArchive *archive);
// Each member name in directory order until the callback answers false; false when it did.
bool ZVZipArchiveListMembers(ZVZipArchive *archive, ZVZipListCallback callback, void *context);
// Members are found by the first name in directory order that is equal when normalised and
// case-folded.
bool ZVZipArchiveDescribeMember(ZVZipArchive *archive, ZVStringRef name,
                                ZVZipMemberDescription &r_description);
// Delivers the uncompressed bytes to the consumer: a stored member in one call, a deflated one
// in chunks of at most 64 KB. A member whose CRC-32 is wrong has been delivered in full when
// the failure (11) is recorded. Never more than the declared uncompressed size is delivered:
// a member that would inflate to more, or ends short of it, fails (14).
bool ZVZipArchiveExtractMember(ZVZipArchive *archive, ZVStringRef name, ZVZipConsumer consumer,
                               void *context);
// The whole member in a new block of its uncompressed size, freed by the caller with
// ZVMemoryDeallocate.
bool ZVZipArchiveExtractToMemory(ZVZipArchive *archive, ZVStringRef name, uint8_t *&r_bytes,
                                 uint32_t &r_size);
// A stored member's bytes where they lie in the archive, once its CRC-32 was found right, so
// they need not be copied; null for a deflated member, which must be extracted.
bool ZVZipArchiveGetStoredBytes(ZVZipArchive *archive, ZVStringRef name, const uint8_t *&r_bytes, uint32_t &r_size);
// Extracts into a new file in the target's folder (see platform/replacement_file.h: no
// symbolic link below a relative path's start is followed, and the folders of a relative path
// that are missing are made, and removed again when the extraction fails) and puts it in place of the target
// only when the whole member arrived and passed its check, so a failed extraction leaves the
// target as it was. The file's bytes are on disk when this returns; the sync of its folder is
// left to a thread (see ZVPlatformReplacementCommitSyncingFolderLater), so that the next member
// is made meanwhile. The file gets the member's permissions less the creation mask, never those
// of the file it replaces. progress (may be null) sees each chunk after it was written; its false stops the
// extraction. A file that cannot be made is error 15, so the caller can tell it apart.
bool ZVZipArchiveExtractToFile(ZVZipArchive *archive, ZVStringRef name, const char *native_path,
                               ZVZipConsumer progress, void *context);

// The permissions a file extracted from the member gets (before the creation mask).
bool ZVZipArchiveGetMemberPermissions(ZVZipArchive *archive, ZVStringRef name, uint32_t &r_permissions);

int ZVZipGetLastError();
void ZVZipSetError(int code);

// Maps a whole existing file read-only and gives its bytes and size. The mapping stays in a
// process-wide slot until ZVUnmapFileReadOnly; a mapping still held is released first. A file
// of 4 GB or more cannot be an archive this reader reads and fails (EFBIG), as does an empty
// one. On failure nothing stays open.
bool ZVMapFileReadOnly(const char *native_path, const uint8_t *&r_bytes, uint32_t &r_size);
// Releases the mapping of ZVMapFileReadOnly; nothing mapped is allowed.
void ZVUnmapFileReadOnly();

bool ZVMemoryIsEqual(const void *a, const void *b, size_t count);
