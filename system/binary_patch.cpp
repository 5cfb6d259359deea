// The binary patch. The header gives the sizes of the control, diff and extra blocks and of the
// new file; all of them are 32-bit words from outside, so they are checked against the bytes
// the patch really has before anything is allocated, and every position is kept in 64 bits,
// where adding a 32-bit length can never wrap past a bound.

#include "system/binary_patch.h"

#include <cstring>

#include "foundation/memory.h"
#include "system/stream.h"
#include "system/zip_archive.h"
#include "platform/file.h"
#include "platform/replacement_file.h"

bool ZVMemoryAllocateBytes(size_t count, uint8_t *&r_bytes)
{
    void *block;
    if (!ZVMemoryNew(count, block))
        return false;
    r_bytes = static_cast<uint8_t *>(block);
    return true;
}

bool ZVBinaryPatchMemoryInput::GetSize(uint32_t &r_size)
{
    r_size = m_size;
    return true;
}

bool ZVBinaryPatchMemoryInput::Read(void *bytes, uint32_t count)
{
    if (count > m_size - m_position)
        return false;
    if (count != 0)
        memcpy(bytes, m_bytes + m_position, count);
    m_position += count;
    return true;
}

bool ZVBinaryPatchMemoryInput::ReadUInt32(uint32_t &r_value)
{
    uint8_t word[4];
    if (!Read(word, 4))
        return false;
    r_value = uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
    return true;
}

bool ZVBinaryPatchStreamOutput::Rewind() { return ZVStreamSeek(m_stream, 0) == kZVStreamStatusNormal; }

bool ZVBinaryPatchStreamOutput::Write(const void *bytes, uint32_t count)
{
    return ZVStreamWrite(bytes, 1, count, m_stream) == kZVStreamStatusNormal;
}

bool ZVBinaryPatchStreamOutput::WriteByte(uint8_t byte) { return Write(&byte, 1); }

bool ZVBinaryPatchFileOutput::Write(const void *bytes, uint32_t count)
{
    ZVPlatformReplacement *replacement;
    if (!ZVPlatformReplacementCreate(m_path, replacement))
        return false;
    uint64_t written;
    if (!ZVPlatformFileWrite(ZVPlatformReplacementGetHandle(replacement), bytes, count, written))
    {
        ZVPlatformReplacementDiscard(replacement);
        return false;
    }
    return ZVPlatformReplacementCommit(replacement, m_permissions);
}

namespace
{

// The blocks of one application, freed together whatever happened.
struct PatchBlocks
{
    uint8_t *base = nullptr;
    uint8_t *result = nullptr;
    uint32_t *control = nullptr;
    uint8_t *diff = nullptr;
    uint8_t *extra = nullptr;

    ~PatchBlocks()
    {
        ZVMemoryDeallocate(base);
        ZVMemoryDeallocate(result);
        ZVMemoryDeallocate(control);
        ZVMemoryDeallocate(diff);
        ZVMemoryDeallocate(extra);
    }
};

} // namespace

bool ZVBinaryPatchApply(ZVBinaryPatchInput &patch, ZVBinaryPatchInput &base, ZVBinaryPatchOutput &output)
{
    uint32_t control_size, diff_size, extra_size, new_size, patch_size, base_size;
    if (!patch.ReadUInt32(control_size) || !patch.ReadUInt32(diff_size) || !patch.ReadUInt32(extra_size) ||
        !patch.ReadUInt32(new_size) || !base.GetSize(base_size) || !patch.GetSize(patch_size))
        return false;

    // The blocks must be in the patch, and every new byte comes from the diff or the extra
    // block, so a larger new file cannot be built: refusing it here keeps a forged header from
    // asking for gigabytes.
    uint32_t control_count = control_size / 4;
    uint64_t blocks = uint64_t(control_count) * 4 + diff_size + extra_size;
    if (patch_size < 16 || blocks > uint64_t(patch_size) - 16 || uint64_t(new_size) > uint64_t(diff_size) + extra_size)
        return false;

    PatchBlocks b;
    if (!ZVMemoryAllocateBytes(base_size, b.base) || !ZVMemoryAllocateBytes(new_size, b.result) ||
        !ZVMemoryNewArray(control_count, b.control) ||
        !ZVMemoryAllocateBytes(diff_size, b.diff) || !ZVMemoryAllocateBytes(extra_size, b.extra))
        return false;
    if (!base.Read(b.base, base_size))
        return false;
    for (uint32_t i = 0; i < control_count; i++)
        if (!patch.ReadUInt32(b.control[i]))
            return false;
    if (!patch.Read(b.diff, diff_size) || !patch.Read(b.extra, extra_size))
        return false;

    int64_t new_position = 0, old_position = 0, diff_position = 0, extra_position = 0;
    uint32_t next_control = 0;
    while (new_position < new_size)
    {
        if (control_count - next_control < 3)
            return false;
        int64_t add = int32_t(b.control[next_control]);
        int64_t copy = int32_t(b.control[next_control + 1]);
        int64_t seek = int32_t(b.control[next_control + 2]);
        next_control += 3;

        if (add < 0 || new_position + add > new_size || diff_position + add > diff_size)
            return false;
        uint8_t *target = b.result + new_position;
        memcpy(target, b.diff + diff_position, size_t(add));
        // Only the part of the window that lies within the base is added; the rest stays as
        // the diff gave it.
        int64_t first = old_position < 0 ? -old_position : 0;
        int64_t last = base_size - old_position < add ? base_size - old_position : add;
        for (int64_t j = first; j < last; j++)
            target[j] = uint8_t(target[j] + b.base[old_position + j]);
        new_position += add;
        diff_position += add;
        old_position += add;

        if (copy < 0 || new_position + copy > new_size || extra_position + copy > extra_size)
            return false;
        memcpy(b.result + new_position, b.extra + extra_position, size_t(copy));
        new_position += copy;
        extra_position += copy;
        old_position += seek;
    }

    return output.Write(b.result, new_size);
}
