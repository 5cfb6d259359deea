// Reads arbitrary bytes as a deployment capsule, both as they are (a raw deflate stream) and
// deflated first (so the section headers themselves are arbitrary), fed in one final fill or
// in pieces. The callback reads, steps back and seeks in ways the bytes choose: no read may
// deliver more than the section holds, and the position must follow what was delivered.

#include "system/capsule.h"
#include "system/stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <zlib.h>

namespace
{

bool Visit(void *context, const uint8_t digest[16], uint32_t type, uint32_t length, ZVStreamHandle *stream)
{
    uint32_t pattern = *static_cast<uint32_t *>(context) ^ type;
    uint64_t position = 0;
    uint8_t buffer[5000];
    for (int step = 0; step < 8; step++, pattern = pattern * 1103515245u + 12345u)
    {
        switch (pattern >> 29)
        {
        case 0:
        case 1:
        case 2:
        {
            uint32_t want = (pattern >> 8) % sizeof(buffer);
            uint32_t got = 0;
            if (ZVStreamRead(buffer, want, stream, got) == kZVStreamStatusError)
                return false;
            if (got > want || position + got > length)
                abort();
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i < got; i++)
                sum = uint8_t(sum + buffer[i]);
            position += got;
            break;
        }
        case 3:
            if (ZVStreamSeekRelative(stream, -1) == kZVStreamStatusNormal)
                position -= 1;
            break;
        case 4:
        {
            // A skip that runs out of input stops on the way to its target.
            uint64_t target = position + ((pattern >> 8) & 0xFFFF);
            if (ZVStreamSeek(stream, int64_t(target)) == kZVStreamStatusNormal)
                position = target;
            else
            {
                uint64_t reached = uint64_t(ZVStreamTell(stream));
                if (reached < position || reached > target || reached > length)
                    abort();
                position = reached;
            }
            break;
        }
        default:
            break;
        }
        if (uint64_t(ZVStreamTell(stream)) != position)
            abort();
    }
    return (pattern & 1) == 0 || type != 77;
}

void Run(const std::vector<uint8_t> &input, uint32_t pattern, bool pieces)
{
    ZVCapsule *capsule;
    if (!ZVCapsuleCreate(Visit, &pattern, capsule))
        return;
    size_t fed = 0;
    if (pieces)
        for (; fed + 97 < input.size(); fed += 97)
        {
            ZVCapsuleFillFromMemory(capsule, input.data() + fed, 97, false);
            ZVCapsuleProcess(capsule);
        }
    ZVCapsuleFillFromMemory(capsule, input.data() + fed, uint32_t(input.size() - fed), true);
    ZVCapsuleProcess(capsule);
    ZVCapsuleDestroy(capsule);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    uint32_t pattern = data[0] * 2654435761u;
    std::vector<uint8_t> raw(data + 1, data + size);
    Run(raw, pattern, (data[0] & 1) != 0);

    z_stream z = {};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    std::vector<uint8_t> deflated(deflateBound(&z, uLong(raw.size())) + 16);
    z.next_in = raw.data();
    z.avail_in = uInt(raw.size());
    z.next_out = deflated.data();
    z.avail_out = uInt(deflated.size());
    deflate(&z, Z_FINISH);
    deflated.resize(z.total_out);
    deflateEnd(&z);
    deflated.resize(deflated.size() + 4 + (4 - (deflated.size() + 4) % 4) % 4, 0);
    Run(deflated, pattern, (data[0] & 2) != 0);
    return 0;
}
