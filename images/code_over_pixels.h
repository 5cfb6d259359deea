// An encoder's output written over the pixel block of the bitmap it codes, so that a large
// picture and its coded form are not held side by side. The encoder reads the rows in order and
// tells the stream of each row before it reads it; the stream writes only over rows read
// already. The pixels first move up by a margin, as a true-colour code may run a little ahead of
// the rows it has read; should the code catch up with the rows still to be read all the same,
// what it wrote moves to a block of its own and the rest follows there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/stream.h"

struct ZVImageBitmap;
struct ZVImageIndexedBitmap;

// Told by an encoder of each row of a bitmap before it reads that row: no row above it is read
// again.
class ZVImageRowWatcher
{
public:
    virtual void WillReadRow(uint32_t y) = 0;

protected:
    ~ZVImageRowWatcher() = default;
};

class ZVImageCodeOverPixels final : public ZVStreamHandle, public ZVImageRowWatcher
{
public:
    // Takes the bitmap's pixel block (one of the memory functions), whose rows then lie margin
    // bytes further on; the bitmap record stays the caller's, to read the rows from and to free
    // without its pixels. Null when the block cannot grow by the margin: the bitmap is as it was.
    static ZVImageCodeOverPixels *Create(ZVImageBitmap *bitmap, size_t margin);
    // The same over a palette bitmap's indexes.
    static ZVImageCodeOverPixels *Create(ZVImageIndexedBitmap *indexed, size_t margin);
    // The code written, in a block of the memory functions the caller owns, and the stream
    // closed; false (and the stream closed) when nothing was written or a write failed.
    bool TakeCodeAndClose(uint8_t *&r_bytes, uint32_t &r_length);
    // Whether the code had to move to a block of its own.
    bool HasMoved() const { return moved_ != nullptr; }

    void WillReadRow(uint32_t y) override;

    void Close() override;
    bool IsEOF() override { return true; }
    bool Read(void *, uint32_t, uint32_t &r_read) override;
    bool Write(const void *buffer, uint32_t count) override;
    bool Seek(int64_t, int32_t) override { return false; }
    bool Truncate() override { return false; }
    bool Sync() override { return true; }
    bool Flush() override { return true; }
    bool PutBack(char) override { return false; }
    int64_t Tell() override { return int64_t(written_); }
    void *GetNativeHandle() override { return nullptr; }
    int64_t GetLength() override { return int64_t(written_); }
    bool TakeBuffer(void *&, uint32_t &) override { return false; }

private:
    ZVImageCodeOverPixels() = default;
    // Over rows from the start of a block, which then lie where x_rows points.
    static ZVImageCodeOverPixels *Create(uint8_t *&x_rows, uint32_t stride, uint32_t height, size_t margin);
    ~ZVImageCodeOverPixels() override = default;

    uint8_t *block_ = nullptr;  // the pixels' block, the code at its start
    size_t pixel_offset_ = 0;   // where the rows lie in it
    uint32_t stride_ = 0;
    size_t fence_ = 0;          // the first byte of the row being read, which the code stays behind
    uint8_t *moved_ = nullptr;  // the code once it had to leave the block
    size_t capacity_ = 0;       // of moved_
    size_t written_ = 0;
    bool failed_ = false;
};
