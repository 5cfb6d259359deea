// Code-point iterators: a text (native or UTF-16, forward or backward) walked as a stream of
// code points, optionally through filters that case-fold or normalise on the fly. Every
// comparison option is a chain of these, so comparisons, searches and hashes never build folded
// or normalised copies of their operands.
#pragma once

#include "foundation/types.h"

// A link of a chain. A filter reads from its source; its consumer reads from it. Deleting any
// iterator of a chain deletes the whole chain, so callers delete only the head.
class ZVCodepointIterator
{
public:
    ZVCodepointIterator() = default;
    ZVCodepointIterator(const ZVCodepointIterator &) = delete;
    ZVCodepointIterator &operator=(const ZVCodepointIterator &) = delete;

    // The current code point (does not move).
    virtual codepoint_t GetCodepoint() = 0;
    // Moves to the next code point; returns whether one remains.
    virtual bool Advance() = 0;
    // Whether a current code point exists.
    virtual bool HasMore() = 0;
    // Remembers the current position.
    virtual void Mark();
    // The remembered position + 1, in code units of the underlying text.
    virtual uint32_t GetMarkIndex();
    virtual ~ZVCodepointIterator();
    // Links a filter that reads from this iterator; always true.
    virtual bool SetConsumer(ZVCodepointIterator *consumer);
    // Links the iterator this filter reads from; false for the text iterators.
    virtual bool SetSource(ZVCodepointIterator *source);

protected:
    friend class ZVCodepointChain;

    ZVCodepointIterator *m_consumer = nullptr;
    ZVCodepointIterator *m_source = nullptr;
};

class ZVNativeCodepointIterator : public ZVCodepointIterator
{
public:
    ZVNativeCodepointIterator(const char_t *text, uint32_t count, bool backward);
    codepoint_t GetCodepoint() override;
    bool Advance() override;
    bool HasMore() override;
    void Mark() override;
    uint32_t GetMarkIndex() override;
    bool SetSource(ZVCodepointIterator *source) override;

private:
    const char_t *m_text;
    uint32_t m_count;
    int32_t m_mark = -1;
    uint32_t m_position = 0;
    uint8_t m_backward;
};

class ZVUTF16CodepointIterator : public ZVCodepointIterator
{
public:
    ZVUTF16CodepointIterator(const unichar_t *text, uint32_t count, bool backward);
    codepoint_t GetCodepoint() override;
    bool Advance() override;
    bool HasMore() override;
    void Mark() override;
    uint32_t GetMarkIndex() override;
    bool SetSource(ZVCodepointIterator *source) override;

private:
    // The number of units of the current code point (2 for a surrogate pair).
    uint32_t CurrentLength() const;

    int32_t m_mark = -1;
    uint32_t m_position = 0;
    const unichar_t *m_text;
    uint32_t m_count;
    uint8_t m_backward;
};

// Simple case folding of the source's code points.
class ZVFoldingCodepointFilter : public ZVCodepointIterator
{
public:
    codepoint_t GetCodepoint() override;
    bool Advance() override;
    bool HasMore() override;
};

// NFC of the source, one segment (a base character and the marks after it) at a time.
class ZVNormalizingCodepointFilter : public ZVCodepointIterator
{
public:
    enum : uint32_t
    {
        kSegmentCapacity = 256,
        // NFC makes at most three units of one, so a full segment always fits.
        kResultCapacity = 3 * kSegmentCapacity,
    };

    explicit ZVNormalizingCodepointFilter(bool backward);
    ~ZVNormalizingCodepointFilter() override;
    codepoint_t GetCodepoint() override;
    bool Advance() override;
    bool HasMore() override;
    void Mark() override;
    uint32_t GetMarkIndex() override;

private:
    // Reads the next segment from the source and normalises it into the buffer.
    void Refill();
    const unichar_t *Units() const { return m_spill != nullptr ? m_spill : m_buffer; }
    uint32_t CurrentLength() const;

    unichar_t m_buffer[kResultCapacity];
    unichar_t *m_spill = nullptr; // a result too long for the buffer (never expected)
    uint32_t m_unit_count = 0;
    uint32_t m_read_index = 0;
    uint32_t m_marked_source_index = 0;
    uint32_t m_segment_mark_index = 0;  // the source's mark index at the segment's start
    uint32_t m_segment_length = 0;      // the source units the segment covers
    uint8_t m_backward;
};

// The same chain as ZVCodepointIteratorCreate, held in place (no allocation), for operations
// that walk a text once and are done with it.
class ZVCodepointChain
{
public:
    ZVCodepointChain(const void *units, uint32_t count, ZVStringEncoding storage, ZVStringCompareOptions options,
                     bool backward);
    ~ZVCodepointChain();
    ZVCodepointChain(const ZVCodepointChain &) = delete;
    ZVCodepointChain &operator=(const ZVCodepointChain &) = delete;

    ZVCodepointIterator *operator->() const { return m_head; }
    ZVCodepointIterator &operator*() const { return *m_head; }
    // The position of the current code point in units of the text (for a backward chain, units
    // from the end).
    uint32_t GetPosition() const;

private:
    ZVNativeCodepointIterator m_native;
    ZVUTF16CodepointIterator m_utf16;
    ZVFoldingCodepointFilter m_folding;
    ZVNormalizingCodepointFilter m_normalizing;
    ZVCodepointIterator *m_head;
};

// The head of a new chain over units in the given storage (kZVStringEncodingUTF16 for UTF-16,
// anything else for native): folding for options 2 and 3, normalisation for UTF-16 text under
// options 1 and 2. Returns nullptr when memory is exhausted.
ZVCodepointIterator *ZVCodepointIteratorCreate(const void *units, uint32_t count, ZVStringEncoding storage,
                                               ZVStringCompareOptions options, bool backward);
ZVCodepointIterator *ZVCodepointIteratorCreateForString(ZVStringRef string, ZVStringCompareOptions options);
ZVCodepointIterator *ZVCodepointIteratorCreateForData(ZVDataRef data, ZVStringEncoding storage,
                                                      ZVStringCompareOptions options);
// Deletes the chain; nothing for nullptr.
void ZVCodepointIteratorDelete(ZVCodepointIterator *iterator);
