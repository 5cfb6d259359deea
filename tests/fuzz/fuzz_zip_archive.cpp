// Opens arbitrary bytes as a payload archive and, when that succeeds, lists, describes and
// extracts every member both ways: every read must stay within the bytes, every delivery
// within the member's declared size, and every failure must leave a reason.

#include "foundation/foundation.h"
#include "host/zip_archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialized = ZVFoundationInitialize();
    if (!initialized || size > UINT32_MAX)
        return 0;
    ZVZipArchive *archive = nullptr;
    ZVZipSetError(0);
    if (!ZVZipArchiveOpen(data, uint32_t(size), archive))
    {
        if (ZVZipGetLastError() == 0)
            abort();
        return 0;
    }
    ZVZipArchiveListMembers(archive, Visit, archive);
    ZVZipArchiveClose(archive);
    return 0;
}
