// The binary patch: builds a new file from a base file and a patch made of control triples
// (add length, copy length, seek offset), a diff block added byte by byte to a moving window
// of the base, and an extra block copied unchanged. The patch comes from outside, so every
// size in it is checked against what remains, in 64-bit arithmetic, before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

class ZVStreamHandle;
struct ZVPlatformReplacement;

// Where the patch and the base are read from.
class ZVBinaryPatchInput
{
public:
    virtual bool GetSize(uint32_t &r_size) = 0;
    // Exactly count bytes; fails when fewer remain.
    virtual bool Read(void *bytes, uint32_t count) = 0;
    // One 32-bit big-endian word; fails when fewer than 4 bytes remain.
    virtual bool ReadUInt32(uint32_t &r_value) = 0;
    // The bytes not yet read, where the input already holds them, so they need not be copied;
    // false for an input that can only be read.
    virtual bool GetUnreadBytes(const uint8_t *&) { return false; }

protected:
    ~ZVBinaryPatchInput() {}
};

// Where the new file goes.
class ZVBinaryPatchOutput
{
public:
    virtual bool Rewind() = 0;
    virtual bool Write(const void *bytes, uint32_t count) = 0;
    virtual bool WriteByte(uint8_t byte) = 0;
    // An output that can drop what it was given takes the new file in pieces as it is built,
    // then Finish; a patch that fails midway calls Drop, and nothing of it stays. Other outputs
    // get the whole new file in one Write.
    virtual bool TakesPieces() { return false; }
    virtual bool Finish() { return true; }
    virtual void Drop() {}

protected:
    ~ZVBinaryPatchOutput() {}
};

// An input over a block it does not own.
class ZVBinaryPatchMemoryInput : public ZVBinaryPatchInput
{
public:
    ZVBinaryPatchMemoryInput(const uint8_t *bytes, uint32_t size) : m_bytes(bytes), m_size(size), m_position(0) {}
    bool GetSize(uint32_t &r_size) override;
    bool Read(void *bytes, uint32_t count) override;
    bool ReadUInt32(uint32_t &r_value) override;
    bool GetUnreadBytes(const uint8_t *&r_bytes) override;

private:
    const uint8_t *m_bytes;
    uint32_t m_size;
    uint32_t m_position;
};

// An output over a stream the caller owns.
class ZVBinaryPatchStreamOutput : public ZVBinaryPatchOutput
{
public:
    explicit ZVBinaryPatchStreamOutput(ZVStreamHandle *stream) : m_stream(stream) {}
    bool Rewind() override;
    bool Write(const void *bytes, uint32_t count) override;
    bool WriteByte(uint8_t byte) override;

private:
    ZVStreamHandle *m_stream;
};

// An output that replaces the file at a path (native, kept by the caller) with the new file:
// the bytes go to a new file in its folder that takes its place only when all of them were
// written and synced (see platform/replacement_file.h), so a patch that fails leaves the file
// as it was and nothing beside it. Each Write adds a piece, which the disk starts writing while
// the patch builds the next; Finish puts the file in place, Drop (or the end of the output)
// removes it, with the folders of a relative path that the first piece made. The new file gets
// the given permissions less the creation mask.
class ZVBinaryPatchFileOutput : public ZVBinaryPatchOutput
{
public:
    explicit ZVBinaryPatchFileOutput(const char *path, uint32_t permissions = 0666)
        : m_path(path), m_permissions(permissions), m_replacement(nullptr)
    {
    }
    ~ZVBinaryPatchFileOutput() { Drop(); }
    bool Rewind() override { return true; }
    bool Write(const void *bytes, uint32_t count) override;
    bool WriteByte(uint8_t byte) override { return Write(&byte, 1); }
    bool TakesPieces() override { return true; }
    bool Finish() override;
    void Drop() override;

private:
    const char *m_path;
    uint32_t m_permissions;
    // The new file between the first piece and Finish or Drop.
    ZVPlatformReplacement *m_replacement;
};

// True when the new file was built and written. An output that takes pieces gets them as the
// file is built and is dropped on a failure; any other gets nothing unless the whole new file
// was built, and then it in one call.
bool ZVBinaryPatchApply(ZVBinaryPatchInput &patch, ZVBinaryPatchInput &base, ZVBinaryPatchOutput &output);

// A zero-filled block of count bytes (a count of 0 gives a block all the same), freed with
// ZVMemoryDeallocate.
bool ZVMemoryAllocateBytes(size_t count, uint8_t *&r_bytes);
