// Opens arbitrary bytes as a payload archive and, when that succeeds, lists, describes and
// extracts every member both ways: every read must stay within the bytes, every delivery
// within the member's declared size, and every failure must leave a reason.

#include "foundation/foundation.h"
#include "system/zip_archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

struct Check
{
    uint64_t delivered;
};

bool Consume(void *context, const uint8_t *bytes, uint32_t count, uint32_t offset, uint32_t total)
{
    Check &check = *static_cast<Check *>(context);
    if (offset != check.delivered || uint64_t(offset) + count > total)
        abort();
    // Touch every byte so the sanitizer sees a read outside the archive.
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < count; i++)
        sum = uint8_t(sum + bytes[i]);
    check.delivered += count;
    return true;
}

bool Visit(void *context, ZVStringRef name)
{
    ZVZipArchive *archive = static_cast<ZVZipArchive *>(context);
    ZVZipMemberDescription description;
    if (!ZVZipArchiveDescribeMember(archive, name, description))
        abort();  // a listed name is always found
    Check check = {0};
    ZVZipSetError(0);
    if (!ZVZipArchiveExtractMember(archive, name, Consume, &check) && ZVZipGetLastError() == 0)
        abort();
    uint8_t *bytes = nullptr;
    uint32_t size = 0;
    ZVZipSetError(0);
    if (ZVZipArchiveExtractToMemory(archive, name, bytes, size))
    {
        if (size != description.uncompressed_size)
            abort();
        free(bytes);
    }
    else if (ZVZipGetLastError() == 0)
        abort();
    return true;
}

void ReadArchive(const uint8_t *data, size_t size)
{
    ZVZipArchive *archive = nullptr;
    ZVZipSetError(0);
    if (!ZVZipArchiveOpen(data, uint32_t(size), archive))
    {
        if (ZVZipGetLastError() == 0)
            abort();
        return;
    }
    ZVZipArchiveListMembers(archive, Visit, archive);
    ZVZipArchiveClose(archive);
}

void Put(std::vector<uint8_t> &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A well-formed archive of one member whose data is the rest of the input, with method, CRC
// and uncompressed size taken from its first 9 bytes: this reaches the inflater with
// arbitrary deflate streams that mutating whole archives seldom gets to.
void ReadMember(const uint8_t *data, size_t size)
{
    if (size < 9)
        return;
    uint32_t method = data[0] & 1 ? 8 : 0;
    uint32_t crc = uint32_t(data[1]) | data[2] << 8 | data[3] << 16 | uint32_t(data[4]) << 24;
    uint32_t uncompressed = uint32_t(data[5]) | data[6] << 8 | data[7] << 16 | uint32_t(data[8]) << 24;
    uint32_t compressed = uint32_t(size - 9);
    std::vector<uint8_t> archive;
    Put(archive, 0x04034b50, 4);
    Put(archive, 20, 2);
    Put(archive, 0, 2);
    Put(archive, method, 2);
    Put(archive, 0, 4);
    Put(archive, crc, 4);
    Put(archive, compressed, 4);
    Put(archive, uncompressed, 4);
    Put(archive, 1, 2);
    Put(archive, 0, 2);
    archive.push_back('m');
    archive.insert(archive.end(), data + 9, data + size);
    uint32_t directory = uint32_t(archive.size());
    Put(archive, 0x02014b50, 4);
    Put(archive, 20, 2);
    Put(archive, 20, 2);
    Put(archive, 0, 2);
    Put(archive, method, 2);
    Put(archive, 0, 4);
    Put(archive, crc, 4);
    Put(archive, compressed, 4);
    Put(archive, uncompressed, 4);
    Put(archive, 1, 2);
    Put(archive, 0, 4);
    Put(archive, 0, 4);
    Put(archive, 0, 4);
    Put(archive, 0, 4);
    archive.push_back('m');
    Put(archive, 0x06054b50, 4);
    Put(archive, 0, 4);
    Put(archive, 1, 2);
    Put(archive, 1, 2);
    Put(archive, 47, 4);
    Put(archive, directory, 4);
    Put(archive, 0, 2);
    ZVZipArchive *opened = nullptr;
    if (!ZVZipArchiveOpen(archive.data(), uint32_t(archive.size()), opened))
        abort();  // the archive itself is sound
    ZVZipArchiveListMembers(opened, Visit, opened);
    ZVZipArchiveClose(opened);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialized = ZVFoundationInitialize();
    if (!initialized || size > UINT32_MAX / 2)
        return 0;
    ReadArchive(data, size);
    ReadMember(data, size);
    return 0;
}
