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

bool ZVBinaryPatchMemoryInput::GetUnreadBytes(const uint8_t *&r_bytes)
{
    r_bytes = m_bytes + m_position;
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
    if (m_replacement == nullptr && !ZVPlatformReplacementCreateMakingFolders(m_path, m_replacement))
    {
        m_replacement = nullptr;
        return false;
    }
    if (ZVPlatformReplacementWrite(m_replacement, bytes, count))
        return true;
    Drop();
    return false;
}

bool ZVBinaryPatchFileOutput::Finish()
{
    // An empty new file was given no piece.
    if (m_replacement == nullptr && !Write(nullptr, 0))
        return false;
    ZVPlatformReplacement *replacement = m_replacement;
    m_replacement = nullptr;
    return ZVPlatformReplacementCommit(replacement, m_permissions);
}

void ZVBinaryPatchFileOutput::Drop()
{
    ZVPlatformReplacementDiscard(m_replacement);
    m_replacement = nullptr;
}

namespace
{

// The blocks of one application that had to be copied out of their inputs, freed together
// whatever happened.
struct PatchBlocks
{
    uint8_t *base = nullptr;
    uint8_t *patch = nullptr;
    uint8_t *result = nullptr;

    ~PatchBlocks()
    {
        ZVMemoryDeallocate(base);
        ZVMemoryDeallocate(patch);
        ZVMemoryDeallocate(result);
    }
};

// Gives count bytes of an input: in place where it holds them, else read into a new block.
bool GetBlock(ZVBinaryPatchInput &input, uint32_t count, uint8_t *&x_copy, const uint8_t *&r_bytes)
{
    if (input.GetUnreadBytes(r_bytes))
        return true;
    if (!ZVMemoryAllocateBytes(count, x_copy) || !input.Read(x_copy, count))
        return false;
    r_bytes = x_copy;
    return true;
}

uint32_t BigEndianWord(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The new file as it is built: a window that goes to the output each time it is full when the
// output takes pieces, or the whole file in one write at the end otherwise.
class PatchResult
{
public:
    PatchResult(ZVBinaryPatchOutput &output, bool pieces, uint8_t *window, uint32_t capacity)
        : m_output(output), m_pieces(pieces), m_window(window), m_capacity(capacity), m_used(0)
    {
    }

    // Appends count bytes of source, each with the byte of the base window at the same place
    // added where that place lies in the base.
    bool Append(const uint8_t *source, int64_t count, const uint8_t *base, int64_t base_size, int64_t old_position)
    {
        while (count > 0)
        {
            uint32_t room = m_capacity - m_used;
            uint32_t n = count < room ? uint32_t(count) : room;
            uint8_t *target = m_window + m_used;
            memcpy(target, source, n);
            if (base != nullptr)
            {
                // Only the part of the window that lies within the base is added; the rest
                // stays as the diff gave it.
                int64_t first = old_position < 0 ? -old_position : 0;
                int64_t last = base_size - old_position < n ? base_size - old_position : n;
                for (int64_t j = first; j < last; j++)
                    target[j] = uint8_t(target[j] + base[old_position + j]);
                old_position += n;
            }
            source += n;
            count -= n;
            m_used += n;
            if (m_pieces && m_used == m_capacity && !Flush())
                return false;
        }
        return true;
    }

    // What is left; the whole file, empty or not, when the output takes no pieces.
    bool Flush()
    {
        bool written = (m_pieces && m_used == 0) || m_output.Write(m_window, m_used);
        m_used = 0;
        return written;
    }

private:
    ZVBinaryPatchOutput &m_output;
    bool m_pieces;
    uint8_t *m_window;
    uint32_t m_capacity;
    uint32_t m_used;
};

// What goes to an output that takes pieces at a time.
constexpr uint32_t kPieceSize = 1u << 20;

bool PatchBuild(const uint8_t *control, uint32_t control_count, const uint8_t *diff, uint32_t diff_size,
                const uint8_t *extra, uint32_t extra_size, const uint8_t *base, uint32_t base_size,
                uint32_t new_size, PatchResult &result)
{
    int64_t new_position = 0, old_position = 0, diff_position = 0, extra_position = 0;
    uint32_t next_control = 0;
    while (new_position < new_size)
    {
        if (control_count - next_control < 3)
            return false;
        const uint8_t *triple = control + size_t(next_control) * 4;
        int64_t add = int32_t(BigEndianWord(triple));
        int64_t copy = int32_t(BigEndianWord(triple + 4));
        int64_t seek = int32_t(BigEndianWord(triple + 8));
        next_control += 3;

        if (add < 0 || new_position + add > new_size || diff_position + add > diff_size ||
            !result.Append(diff + diff_position, add, base, base_size, old_position))
            return false;
        new_position += add;
        diff_position += add;
        old_position += add;

        if (copy < 0 || new_position + copy > new_size || extra_position + copy > extra_size ||
            !result.Append(extra + extra_position, copy, nullptr, 0, 0))
            return false;
        new_position += copy;
        extra_position += copy;
        old_position += seek;
    }
    return result.Flush();
}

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

    // The blocks follow each other in the patch: control words, diff, extra.
    PatchBlocks b;
    const uint8_t *base_bytes, *blocks_bytes;
    if (!GetBlock(base, base_size, b.base, base_bytes) || !GetBlock(patch, uint32_t(blocks), b.patch, blocks_bytes))
        return false;
    const uint8_t *control = blocks_bytes, *diff = control + size_t(control_count) * 4, *extra = diff + diff_size;

    bool pieces = output.TakesPieces();
    uint32_t capacity = pieces && new_size > kPieceSize ? kPieceSize : new_size;
    if (!ZVMemoryAllocateBytes(capacity, b.result))
        return false;
    PatchResult result(output, pieces, b.result, capacity);
    if (!PatchBuild(control, control_count, diff, diff_size, extra, extra_size, base_bytes, base_size, new_size,
                    result))
    {
        if (pieces)
            output.Drop();
        return false;
    }
    return !pieces || output.Finish();
}
