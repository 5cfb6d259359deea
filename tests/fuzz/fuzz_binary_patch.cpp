// Applies arbitrary patches to arbitrary bases. The input is a 16-bit base length, the base,
// then the patch. A patch that succeeds must have written exactly its new size in one call;
// one that fails must have written nothing.

#include "system/binary_patch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

class CheckingOutput : public ZVBinaryPatchOutput
{
public:
    bool Rewind() override { return true; }
    bool Write(const void *bytes, uint32_t count) override
    {
        writes++;
        written += count;
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < count; i++)
            sum = uint8_t(sum + static_cast<const uint8_t *>(bytes)[i]);
        return true;
    }
    bool WriteByte(uint8_t byte) override { return Write(&byte, 1); }

    int writes = 0;
    uint64_t written = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    size_t base_size = size_t(data[0] | data[1] << 8);
    if (base_size > size - 2)
        base_size = size - 2;
    const uint8_t *base = data + 2, *patch = base + base_size;
    uint32_t patch_size = uint32_t(size - 2 - base_size);

    ZVBinaryPatchMemoryInput patch_input(patch, patch_size);
    ZVBinaryPatchMemoryInput base_input(base, uint32_t(base_size));
    CheckingOutput output;
    bool applied = ZVBinaryPatchApply(patch_input, base_input, output);
    uint32_t new_size = patch_size >= 16 ? uint32_t(patch[12]) << 24 | patch[13] << 16 | patch[14] << 8 | patch[15] : 0;
    if (applied ? output.writes != 1 || output.written != new_size : output.writes != 0)
        abort();
    return 0;
}
