// The payload archive reader. The directory is read once at open into a table of members; an
// extraction goes from the member's local header straight to its data in the archive bytes,
// so nothing of the archive is ever copied. Offsets and sizes from the archive are 32-bit;
// all arithmetic on them is done in 64 bits so that no sum wraps past a bound.

#include "system/zip_archive.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "system/stream.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/mapped_file.h"
#include "platform/replacement_file.h"

static int s_zip_last_error = 0;

int ZVZipGetLastError() { return s_zip_last_error; }

void ZVZipSetError(int code) { s_zip_last_error = code; }

// Records the reason and answers false, so a failing step reads `return ZipFail(code);`.
static bool ZipFail(int code)
{
    ZVZipSetError(code);
    return false;
}

bool ZVMemoryIsEqual(const void *a, const void *b, size_t count) { return count == 0 || memcmp(a, b, count) == 0; }

// ---------------------------------------------------------------------------------------------
// Fixed records

static const uint8_t kLocalHeaderSignature[4] = {'P', 'K', 3, 4};
static const uint8_t kDirectoryEntrySignature[4] = {'P', 'K', 1, 2};
static const uint8_t kEndRecordSignature[4] = {'P', 'K', 5, 6};

static const char kLocalHeaderTemplate[] = "ISSSSSIIISS";
static const char kDirectoryEntryTemplate[] = "ISSSSSSIIISSSSSII";
static const char kEndRecordTemplate[] = "ISSSSIIS";

enum : uint32_t
{
    kLocalHeaderSize = 30,
    kDirectoryEntrySize = 46,
    kEndRecordSize = 22,
};

// Field numbers of the decoded records, in file order.
enum
{
    kLocalMethod = 3,
    kLocalNameLength = 9,
    kLocalExtraLength = 10,
};
enum
{
    kEntryMadeBy = 1,
    kEntryMethod = 4,
    kEntryCRC = 7,
    kEntryCompressedSize = 8,
    kEntryUncompressedSize = 9,
    kEntryNameLength = 10,
    kEntryExtraLength = 11,
    kEntryCommentLength = 12,
    kEntryExternalAttributes = 15,
    kEntryLocalHeaderOffset = 16,
};

// An entry made on a Unix system carries the file's mode in the high half of its external
// attributes; of it only the read, write and execute bits are taken. Other entries, and one
// whose mode has none of those bits, make a file as a new file would be made.
static uint32_t ZipEntryPermissions(const uint32_t *entry)
{
    const uint32_t kMadeOnUnix = 3;
    uint32_t mode = entry[kEntryExternalAttributes] >> 16 & 0777;
    return entry[kEntryMadeBy] >> 8 == kMadeOnUnix && mode != 0 ? mode : 0666;
}
enum
{
    kEndDiskEntries = 3,
    kEndTotalEntries = 4,
    kEndDirectorySize = 5,
    kEndDirectoryOffset = 6,
    kEndCommentLength = 7,
};

// Decodes a fixed record by its template ("I" 32-bit, "S" 16-bit, little-endian, either case)
// into one word per field. The caller has checked that the record lies within the archive.
static void ZipDecodeRecord(const char *layout, const uint8_t *bytes, uint32_t *r_fields)
{
    for (; *layout != '\0'; layout++, r_fields++)
    {
        if (*layout == 'I' || *layout == 'i')
        {
            *r_fields = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                        uint32_t(bytes[3]) << 24;
            bytes += 4;
        }
        else
        {
            *r_fields = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
            bytes += 2;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The directory

// Whether an end record at this position is one the directory can be read from.
static bool ZipEndRecordIsAcceptable(const uint8_t *bytes, uint32_t size, uint32_t position,
                                     uint32_t *r_fields)
{
    if (!ZVMemoryIsEqual(bytes + position, kEndRecordSignature, 4))
        return false;
    ZipDecodeRecord(kEndRecordTemplate, bytes + position, r_fields);
    // Every directory entry has at least its 46-byte fixed part, so that is the least a
    // directory of n entries can take (entries with one-letter names and nothing else come
    // close to it).
    return uint64_t(r_fields[kEndCommentLength]) + position + kEndRecordSize <= size &&
           r_fields[kEndDirectoryOffset] < position && r_fields[kEndDirectorySize] < size &&
           r_fields[kEndDiskEntries] <= r_fields[kEndTotalEntries] &&
           uint64_t(r_fields[kEndDiskEntries]) * kDirectoryEntrySize <= r_fields[kEndDirectorySize];
}

static void ZipArchiveFree(ZVZipArchive *archive)
{
    for (uint32_t i = 0; i < archive->member_count; i++)
        ZVValueRelease(archive->members[i].name);
    ZVMemoryDeleteArray(archive->members);
    ZVMemoryDeleteArray(archive->index);
    ZVMemoryDelete(archive);
}

// Fills the index, so that an installer that extracts each of thousands of members by name
// does not compare every name with every other. Members are entered in directory order and a
// probe goes the same way, so of members with equal names the first is found first.
static bool ZipArchiveBuildIndex(ZVZipArchive *archive)
{
    uint32_t size = 16;
    while (size < uint64_t(archive->member_count) * 2)
        size *= 2;
    if (!ZVMemoryNewArray(size, archive->index))
        return false;
    archive->index_size = size;
    for (uint32_t i = 0; i < archive->member_count; i++)
    {
        uint32_t slot = ZVStringHash(archive->members[i].name, kZVStringOptionCompareFolded) & (size - 1);
        while (archive->index[slot] != 0)
            slot = (slot + 1) & (size - 1);
        archive->index[slot] = i + 1;
    }
    return true;
}

bool ZVZipArchiveOpen(const uint8_t *bytes, uint32_t size, ZVZipArchive *&r_archive)
{
    if (size == 0)
        return ZipFail(kZVZipErrorEmpty);
    // Too short for an end record: there is no position to search from.
    if (size < kEndRecordSize)
        return ZipFail(kZVZipErrorNoEndRecord);

    uint32_t end[8];
    uint32_t end_position = size - kEndRecordSize;
    for (;;)
    {
        if (ZipEndRecordIsAcceptable(bytes, size, end_position, end))
            break;
        if (end_position == 0)
            return ZipFail(kZVZipErrorNoEndRecord);
        end_position--;
    }

    ZVZipArchive *archive;
    if (!ZVMemoryNew(archive))
        return ZipFail(kZVZipErrorOutOfMemory);
    archive->bytes = bytes;
    archive->size = size;
    if (!ZVMemoryNewArray(end[kEndTotalEntries], archive->members))
    {
        ZVMemoryDelete(archive);
        return ZipFail(kZVZipErrorOutOfMemory);
    }

    uint64_t entry_start = end[kEndDirectoryOffset];
    for (uint32_t i = 0; i < end[kEndDiskEntries]; i++)
    {
        int failure = 0;
        uint32_t entry[17];
        if (entry_start + kDirectoryEntrySize > end_position)
            failure = kZVZipErrorDirectoryTooShort;
        else if (!ZVMemoryIsEqual(bytes + entry_start, kDirectoryEntrySignature, 4))
            failure = kZVZipErrorDirectorySignature;
        else
        {
            ZipDecodeRecord(kDirectoryEntryTemplate, bytes + entry_start, entry);
            uint64_t entry_end = entry_start + kDirectoryEntrySize + entry[kEntryNameLength] +
                                 entry[kEntryExtraLength] + entry[kEntryCommentLength];
            if (entry_end > end_position)
                failure = kZVZipErrorDirectoryEntryOverrun;
            else if (entry[kEntryLocalHeaderOffset] > end[kEndDirectoryOffset] ||
                     entry[kEntryCompressedSize] > end[kEndDirectoryOffset])
                failure = kZVZipErrorMemberBeyondDirectory;
            else
            {
                ZVZipMember &member = archive->members[archive->member_count];
                member.method = entry[kEntryMethod];
                member.crc32 = entry[kEntryCRC];
                member.compressed_size = entry[kEntryCompressedSize];
                member.uncompressed_size = entry[kEntryUncompressedSize];
                member.local_header_offset = entry[kEntryLocalHeaderOffset];
                member.permissions = ZipEntryPermissions(entry);
                if (!ZVStringCreateWithNativeChars(bytes + entry_start + kDirectoryEntrySize,
                                                   entry[kEntryNameLength], member.name))
                    failure = kZVZipErrorOutOfMemory;
                else
                    archive->member_count++;
                entry_start = entry_end;
            }
        }
        if (failure != 0)
        {
            ZipArchiveFree(archive);
            return ZipFail(failure);
        }
    }
    if (!ZipArchiveBuildIndex(archive))
    {
        ZipArchiveFree(archive);
        return ZipFail(kZVZipErrorOutOfMemory);
    }
    r_archive = archive;
    return true;
}

void ZVZipArchiveSetMapped(ZVZipArchive *archive) { archive->mapped = true; }

// Lets go of the pages of the archive's view from start up to end, once they were read.
static void ZipForget(const ZVZipArchive *archive, const uint8_t *start, const uint8_t *end)
{
    if (archive->mapped && end > start)
        ZVPlatformMappedFileForget(start, uint64_t(end - start));
}

void ZVZipArchiveClose(ZVZipArchive *archive)
{
    if (archive != nullptr)
        ZipArchiveFree(archive);
}

bool ZVZipArchiveListMembers(ZVZipArchive *archive, ZVZipListCallback callback, void *context)
{
    for (uint32_t i = 0; i < archive->member_count; i++)
        if (!callback(context, archive->members[i].name))
            return false;
    return true;
}

static bool ZipArchiveFindMember(ZVZipArchive *archive, ZVStringRef name, const ZVZipMember *&r_member)
{
    uint32_t mask = archive->index_size - 1;
    for (uint32_t slot = ZVStringHash(name, kZVStringOptionCompareFolded) & mask; archive->index[slot] != 0;
         slot = (slot + 1) & mask)
    {
        const ZVZipMember &member = archive->members[archive->index[slot] - 1];
        if (ZVStringIsEqualTo(member.name, name, kZVStringOptionCompareFolded))
        {
            r_member = &member;
            return true;
        }
    }
    return ZipFail(kZVZipErrorNoSuchMember);
}

bool ZVZipArchiveDescribeMember(ZVZipArchive *archive, ZVStringRef name,
                                ZVZipMemberDescription &r_description)
{
    const ZVZipMember *member;
    if (!ZipArchiveFindMember(archive, name, member))
        return false;
    r_description.crc32 = member->crc32;
    r_description.compressed_size = member->compressed_size;
    r_description.uncompressed_size = member->uncompressed_size;
    r_description.reserved = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Extraction

// Finds where a member's data lies: after its local header, whose own name and extra lengths
// count (they may differ from the directory's), and wholly within the archive. A stored member
// is delivered at its uncompressed size, so that is the range that must lie within.
static bool ZipMemberLocateData(const ZVZipArchive *archive, const ZVZipMember &member,
                                const uint8_t *&r_data, uint32_t &r_length)
{
    uint64_t header = member.local_header_offset;
    if (header + kLocalHeaderSize > archive->size ||
        !ZVMemoryIsEqual(archive->bytes + header, kLocalHeaderSignature, 4))
        return ZipFail(kZVZipErrorLocalHeaderSignature);
    uint32_t local[11];
    ZipDecodeRecord(kLocalHeaderTemplate, archive->bytes + header, local);
    uint64_t data_start = header + kLocalHeaderSize + local[kLocalNameLength] + local[kLocalExtraLength];
    uint32_t length = member.method == 0 ? member.uncompressed_size : member.compressed_size;
    if (data_start + member.compressed_size > archive->size || data_start + length > archive->size)
        return ZipFail(kZVZipErrorDataOverrun);
    r_data = archive->bytes + data_start;
    r_length = length;
    return true;
}

static bool ZipMemberInflate(const ZVZipArchive *archive, const ZVZipMember &member, const uint8_t *data,
                             ZVZipConsumer consumer, void *context)
{
    // How much of the input is read before its pages are let go.
    enum : uint32_t { kForgetStretch = 1u << 20 };
    const uint8_t *kept = data;
    enum : uint32_t { kOutputSize = 65536 };

    z_stream stream;
    memset(&stream, 0, sizeof(stream));
    if (inflateInit2(&stream, -15) != Z_OK)
        return ZipFail(kZVZipErrorInflate);
    uint8_t *output;
    if (!ZVMemoryAllocate(kOutputSize, output))
    {
        inflateEnd(&stream);
        return ZipFail(kZVZipErrorOutOfMemory);
    }

    stream.next_in = const_cast<Bytef *>(data);
    stream.avail_in = member.compressed_size;
    uint32_t done = 0;
    uint32_t crc = uint32_t(crc32(0, Z_NULL, 0));
    bool success = false;
    for (;;)
    {
        // Never more than the declared size comes out: the output window is cut to what is
        // left of it plus one byte, so a member that inflates to more is caught at once.
        uint32_t left = member.uncompressed_size - done;
        stream.next_out = output;
        stream.avail_out = left < kOutputSize ? left + 1 : kOutputSize;
        uint32_t window = stream.avail_out;
        int result = inflate(&stream, Z_SYNC_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
        {
            ZVZipSetError(kZVZipErrorInflate);
            break;
        }
        uint32_t produced = window - stream.avail_out;
        if (produced > left)
        {
            ZVZipSetError(kZVZipErrorSizeMismatch);
            break;
        }
        if (produced != 0)
        {
            if (!consumer(context, output, produced, done, member.uncompressed_size))
                break;
            crc = uint32_t(crc32(crc, output, produced));
            done += produced;
        }
        if (stream.next_in - kept >= kForgetStretch)
        {
            ZipForget(archive, kept, stream.next_in);
            kept = stream.next_in;
        }
        if (result == Z_STREAM_END)
        {
            if (done != member.uncompressed_size)
                ZVZipSetError(kZVZipErrorSizeMismatch);
            else if (crc != member.crc32)
                ZVZipSetError(kZVZipErrorChecksum);
            else
                success = true;
            break;
        }
    }
    ZVMemoryDeallocate(output);
    inflateEnd(&stream);
    return success;
}

bool ZVZipArchiveExtractMember(ZVZipArchive *archive, ZVStringRef name, ZVZipConsumer consumer, void *context)
{
    const ZVZipMember *member;
    if (!ZipArchiveFindMember(archive, name, member))
        return false;
    // An unknown method cannot be read; extracting it as nothing would lose the member quietly.
    if (member->method != 0 && member->method != 8)
        return ZipFail(kZVZipErrorUnsupportedMethod);
    const uint8_t *data;
    uint32_t length;
    if (!ZipMemberLocateData(archive, *member, data, length))
        return false;
    bool done;
    if (member->method == 8)
        done = ZipMemberInflate(archive, *member, data, consumer, context);
    else
        done = consumer(context, data, length, 0, length) &&
               (uint32_t(crc32(crc32(0, Z_NULL, 0), data, length)) == member->crc32 || ZipFail(kZVZipErrorChecksum));
    ZipForget(archive, data, data + length);
    return done;
}

struct ZipMemoryTarget
{
    uint8_t *bytes;
    uint32_t size;
};

static bool ZipCopyToMemory(void *context, const uint8_t *bytes, uint32_t count, uint32_t offset, uint32_t total)
{
    ZipMemoryTarget &target = *static_cast<ZipMemoryTarget *>(context);
    if (uint64_t(offset) + count > target.size)
        return ZipFail(kZVZipErrorSizeMismatch);
    memcpy(target.bytes + offset, bytes, count);
    return true;
}

bool ZVZipArchiveExtractToMemory(ZVZipArchive *archive, ZVStringRef name, uint8_t *&r_bytes, uint32_t &r_size)
{
    const ZVZipMember *member;
    if (!ZipArchiveFindMember(archive, name, member))
        return false;
    if (member->method != 0 && member->method != 8)
        return ZipFail(kZVZipErrorUnsupportedMethod);
    // The block is as large as the member claims to be, so the claim is checked before it is
    // believed: stored bytes must lie in the archive, and deflate cannot expand a byte to more
    // than 1032 (a 258-byte match in two bits).
    const uint8_t *data;
    uint32_t length;
    if (!ZipMemberLocateData(archive, *member, data, length))
        return false;
    if (member->method == 8 && uint64_t(member->uncompressed_size) > (uint64_t(member->compressed_size) + 1) * 1032)
        return ZipFail(kZVZipErrorSizeMismatch);

    ZipMemoryTarget target;
    target.size = member->uncompressed_size;
    if (!ZVMemoryAllocate(target.size, target.bytes))
        return ZipFail(kZVZipErrorOutOfMemory);
    if (!ZVZipArchiveExtractMember(archive, name, ZipCopyToMemory, &target))
    {
        ZVMemoryDeallocate(target.bytes);
        return false;
    }
    r_bytes = target.bytes;
    r_size = target.size;
    return true;
}

bool ZVZipArchiveGetStoredBytes(ZVZipArchive *archive, ZVStringRef name, const uint8_t *&r_bytes, uint32_t &r_size)
{
    const ZVZipMember *member;
    if (!ZipArchiveFindMember(archive, name, member))
        return false;
    r_bytes = nullptr;
    r_size = 0;
    if (member->method != 0)
        return true;
    const uint8_t *data;
    uint32_t length;
    if (!ZipMemberLocateData(archive, *member, data, length))
        return false;
    if (uint32_t(crc32(crc32(0, Z_NULL, 0), data, length)) != member->crc32)
        return ZipFail(kZVZipErrorChecksum);
    r_bytes = data;
    r_size = length;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Extraction to a file

struct ZipFileTarget
{
    ZVPlatformReplacement *replacement;
    ZVZipConsumer progress;
    void *context;
};

static bool ZipWriteToFile(void *context, const uint8_t *bytes, uint32_t count, uint32_t offset, uint32_t total)
{
    ZipFileTarget &target = *static_cast<ZipFileTarget *>(context);
    if (!ZVPlatformReplacementWrite(target.replacement, bytes, count))
        return ZipFail(kZVZipErrorCannotWriteFile);
    return target.progress == nullptr || target.progress(target.context, bytes, count, offset, total);
}

bool ZVZipArchiveExtractToFile(ZVZipArchive *archive, ZVStringRef name, const char *native_path,
                               ZVZipConsumer progress, void *context)
{
    const ZVZipMember *member;
    if (!ZipArchiveFindMember(archive, name, member))
        return false;
    ZVPlatformReplacement *replacement;
    if (!ZVPlatformReplacementCreateMakingFolders(native_path, replacement))
        return ZipFail(kZVZipErrorCannotOpenFile);
    ZipFileTarget target = {replacement, progress, context};
    if (!ZVZipArchiveExtractMember(archive, name, ZipWriteToFile, &target))
    {
        ZVPlatformReplacementDiscard(replacement);
        return false;
    }
    if (!ZVPlatformReplacementCommitSyncingFolderLater(replacement, member->permissions))
        return ZipFail(kZVZipErrorCannotWriteFile);
    return true;
}

bool ZVZipArchiveGetMemberPermissions(ZVZipArchive *archive, ZVStringRef name, uint32_t &r_permissions)
{
    const ZVZipMember *member;
    if (!ZipArchiveFindMember(archive, name, member))
        return false;
    r_permissions = member->permissions;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Mapped payload files

static ZVPlatformMappedFile *s_zip_mapped_file = nullptr;

bool ZVMapFileReadOnly(const char *native_path, const uint8_t *&r_bytes, uint32_t &r_size)
{
    ZVUnmapFileReadOnly();
    ZVPlatformMappedFile *file;
    if (!ZVPlatformMappedFileOpen(native_path, file))
        return false;
    uint64_t length = ZVPlatformMappedFileGetLength(file);
    if (length > UINT32_MAX)
    {
        ZVPlatformMappedFileClose(file);
        errno = EFBIG;
        return false;
    }
    s_zip_mapped_file = file;
    r_bytes = ZVPlatformMappedFileGetBytes(file);
    r_size = uint32_t(length);
    return true;
}

void ZVUnmapFileReadOnly()
{
    ZVPlatformMappedFileClose(s_zip_mapped_file);
    s_zip_mapped_file = nullptr;
}
