// The stream over a bitmap's pixel block. The fence is the first byte of the row the encoder is
// about to read; every byte of code lands before it or, once it would not, in a block of its own.
#include "images/code_over_pixels.h"

#include <cstring>
#include <new>

#include "foundation/memory.h"
#include "graphics/image_bitmap.h"

ZVImageCodeOverPixels *ZVImageCodeOverPixels::Create(ZVImageBitmap *bitmap, size_t margin)
{
    // The rows pointer goes through a local because the shared Create takes bytes by reference. On
    // failure it comes back unchanged, so storing it is harmless.
    uint8_t *rows = reinterpret_cast<uint8_t *>(bitmap->pixels);
    ZVImageCodeOverPixels *stream = Create(rows, bitmap->stride, bitmap->height, margin);
    bitmap->pixels = reinterpret_cast<uint32_t *>(rows);
    return stream;
}

ZVImageCodeOverPixels *ZVImageCodeOverPixels::Create(ZVImageIndexedBitmap *indexed, size_t margin)
{
    return Create(indexed->pixels, indexed->stride, indexed->height, margin);
}

ZVImageCodeOverPixels *ZVImageCodeOverPixels::Create(uint8_t *&x_rows, uint32_t stride, uint32_t height, size_t margin)
{
    size_t pixel_bytes = size_t(stride) * height;
    // Whole words, so the moved rows stay aligned.
    margin = (margin + 15) & ~size_t(15);
    ZVImageCodeOverPixels *stream = new (std::nothrow) ZVImageCodeOverPixels();
    uint8_t *block = nullptr;
    if (stream == nullptr || !ZVMemoryReallocate(x_rows, pixel_bytes + margin, block))
    {
        delete stream;
        return nullptr;
    }
    // The regions overlap whenever the margin is smaller than the pixels, hence memmove. The
    // caller's pointer must then be replaced, since reallocation may have moved the block.
    memmove(block + margin, block, pixel_bytes);
    x_rows = block + margin;
    stream->block_ = block;
    stream->pixel_offset_ = margin;
    stream->stride_ = stride;
    // No row has been read yet, so only the margin is free for code.
    stream->fence_ = margin;
    return stream;
}

void ZVImageCodeOverPixels::WillReadRow(uint32_t y)
{
    size_t fence = pixel_offset_ + size_t(y) * stride_;
    // The fence never moves back. With a margin of 16 and a stride of 40, row 3 puts it at 136;
    // passing the height as y frees the last row too.
    if (fence > fence_)
        fence_ = fence;
}

bool ZVImageCodeOverPixels::Read(void *, uint32_t, uint32_t &r_read)
{
    r_read = 0;
    return false;
}

bool ZVImageCodeOverPixels::Write(const void *buffer, uint32_t count)
{
    if (failed_)
        return false;
    if (count == 0)
        return true;
    // Code may end exactly at the fence, since that byte is not overwritten. Once moved, writing
    // never returns to the block.
    if (moved_ == nullptr && written_ + count <= fence_)
    {
        memcpy(block_ + written_, buffer, count);
        written_ += count;
        return true;
    }
    if (written_ + count > capacity_)
    {
        // The first move takes what the block holds; later growth doubles.
        size_t capacity = capacity_ == 0 ? written_ + count + (written_ + count) / 2 : 2 * capacity_;
        // Doubling may not cover one large write: capacity 150 with 140 written and 400 more gives
        // 300, raised to 540.
        if (capacity < written_ + count)
            capacity = written_ + count;
        uint8_t *grown = nullptr;
        if (!ZVMemoryReallocate(moved_, capacity, grown))
        {
            failed_ = true;
            return false;
        }
        // The pixel block stays allocated, because the encoder still reads its remaining rows from
        // there.
        if (moved_ == nullptr)
            memcpy(grown, block_, written_);
        moved_ = grown;
        capacity_ = capacity;
    }
    memcpy(moved_ + written_, buffer, count);
    written_ += count;
    return true;
}

bool ZVImageCodeOverPixels::TakeCodeAndClose(uint8_t *&r_bytes, uint32_t &r_length)
{
    bool ok = !failed_ && written_ != 0 && written_ <= UINT32_MAX;
    uint8_t *code = moved_ != nullptr ? moved_ : block_;
    uint8_t *shrunk = nullptr;
    if (ok && ZVMemoryReallocate(code, written_, shrunk))
    {
        // The member whose block goes to the caller is cleared so that Close frees only the other
        // one.
        if (moved_ != nullptr)
            moved_ = nullptr;
        else
            block_ = nullptr;
        r_bytes = shrunk;
        r_length = uint32_t(written_);
    }
    else
        ok = false;
    Close();
    return ok;
}

void ZVImageCodeOverPixels::Close()
{
    ZVMemoryDeallocate(block_);
    ZVMemoryDeallocate(moved_);
    // The stream is gone after this, so callers must not touch it or the rows in its block.
    delete this;
}
