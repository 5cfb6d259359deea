// Code-point iterators over native and UTF-16 text, and the folding and normalising filters
// that realise the comparison options on the fly. A chain is a text iterator at the bottom and
// up to two filters above it; callers read the head.

#include "foundation/codepoint_iterator.h"

#include <new>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/native_chars.h"
#include "foundation/string.h"
#include "foundation/string_private.h"
#include "foundation/unicode.h"

static inline bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
static inline bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// ---- Base ---------------------------------------------------------------------------------

void ZVCodepointIterator::Mark()
{
    if (m_source != nullptr)
        m_source->Mark();
}

uint32_t ZVCodepointIterator::GetMarkIndex() { return m_source != nullptr ? m_source->GetMarkIndex() : 0; }

// Deleting one link deletes the whole chain: each neighbour is detached from this one first, so
// it goes on in its own direction only.
ZVCodepointIterator::~ZVCodepointIterator()
{
    if (m_consumer != nullptr)
    {
        ZVCodepointIterator *consumer = m_consumer;
        m_consumer = nullptr;
        consumer->m_source = nullptr;
        delete consumer;
    }
    if (m_source != nullptr)
    {
        ZVCodepointIterator *source = m_source;
        m_source = nullptr;
        source->m_consumer = nullptr;
        delete source;
    }
}

bool ZVCodepointIterator::SetConsumer(ZVCodepointIterator *consumer)
{
    m_consumer = consumer;
    consumer->m_source = this;
    return true;
}

bool ZVCodepointIterator::SetSource(ZVCodepointIterator *source)
{
    m_source = source;
    source->m_consumer = this;
    return true;
}

// ---- Native text --------------------------------------------------------------------------

ZVNativeCodepointIterator::ZVNativeCodepointIterator(const char_t *text, uint32_t count, bool backward)
    : m_text(text), m_count(count), m_backward(backward ? 1 : 0)
{
}

codepoint_t ZVNativeCodepointIterator::GetCodepoint()
{
    if (m_position >= m_count)
        return 0;
    uint32_t index = m_backward ? m_count - m_position - 1 : m_position;
    return ZVNativeCharToUnicode(m_text[index]);
}

bool ZVNativeCodepointIterator::Advance()
{
    if (m_position < m_count)
        m_position += 1;
    return HasMore();
}

bool ZVNativeCodepointIterator::HasMore() { return m_position < m_count; }
void ZVNativeCodepointIterator::Mark() { m_mark = int32_t(m_position); }
uint32_t ZVNativeCodepointIterator::GetMarkIndex() { return uint32_t(m_mark + 1); }
bool ZVNativeCodepointIterator::SetSource(ZVCodepointIterator *) { return false; }

// ---- UTF-16 text --------------------------------------------------------------------------

ZVUTF16CodepointIterator::ZVUTF16CodepointIterator(const unichar_t *text, uint32_t count, bool backward)
    : m_text(text), m_count(count), m_backward(backward ? 1 : 0)
{
}

// A surrogate pair is one code point of two units; a lone surrogate is a code point by itself.
uint32_t ZVUTF16CodepointIterator::CurrentLength() const
{
    if (m_position + 1 >= m_count)
        return 1;
    if (!m_backward)
        return IsHighSurrogate(m_text[m_position]) && IsLowSurrogate(m_text[m_position + 1]) ? 2 : 1;
    uint32_t index = m_count - m_position - 1;
    return IsLowSurrogate(m_text[index]) && IsHighSurrogate(m_text[index - 1]) ? 2 : 1;
}

codepoint_t ZVUTF16CodepointIterator::GetCodepoint()
{
    if (m_position >= m_count)
        return 0xFFFF;
    if (!m_backward)
    {
        unichar_t unit = m_text[m_position];
        if (CurrentLength() == 2)
            return ZVUnicodeSurrogatesToCodepoint(unit, m_text[m_position + 1]);
        return unit;
    }
    uint32_t index = m_count - m_position - 1;
    if (CurrentLength() == 2)
        return ZVUnicodeSurrogatesToCodepoint(m_text[index - 1], m_text[index]);
    return m_text[index];
}

// The step is taken from the text itself, so advancing is right even when the current code
// point was not read first.
bool ZVUTF16CodepointIterator::Advance()
{
    if (m_position < m_count)
        m_position += CurrentLength();
    return HasMore();
}

bool ZVUTF16CodepointIterator::HasMore() { return m_position < m_count; }
void ZVUTF16CodepointIterator::Mark() { m_mark = int32_t(m_position); }
uint32_t ZVUTF16CodepointIterator::GetMarkIndex() { return uint32_t(m_mark + 1); }
bool ZVUTF16CodepointIterator::SetSource(ZVCodepointIterator *) { return false; }

// ---- Folding ------------------------------------------------------------------------------

codepoint_t ZVFoldingCodepointFilter::GetCodepoint()
{
    return codepoint_t(u_foldCase(UChar32(m_source->GetCodepoint()), U_FOLD_CASE_DEFAULT));
}

bool ZVFoldingCodepointFilter::Advance() { return m_source->Advance(); }
bool ZVFoldingCodepointFilter::HasMore() { return m_source->HasMore(); }

// ---- Normalising --------------------------------------------------------------------------
// The source is cut into segments of a base character and the code points after it that are
// neither Grapheme_Base nor White_Space (its combining marks); each segment is composed to NFC
// by itself. A segment holds at most kSegmentCapacity units, so a long run of marks is cut into
// several segments; the result buffer is sized for the longest NFC of a full segment.

ZVNormalizingCodepointFilter::ZVNormalizingCodepointFilter(bool backward) : m_backward(backward ? 1 : 0) {}

ZVNormalizingCodepointFilter::~ZVNormalizingCodepointFilter() { ZVMemoryDeallocate(m_spill); }

static bool IsSegmentStart(codepoint_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_GRAPHEME_BASE) || u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}

void ZVNormalizingCodepointFilter::Refill()
{
    ZVMemoryDeallocate(m_spill);
    m_spill = nullptr;
    m_unit_count = 0;
    m_read_index = 0;

    m_source->Mark();
    m_segment_mark_index = m_source->GetMarkIndex();

    // Forward the segment fills from the front; backward it fills from the back, so that it is
    // in text order either way.
    unichar_t segment[kSegmentCapacity];
    uint32_t length = 0;
    bool first = true;
    while (m_source->HasMore())
    {
        codepoint_t c = m_source->GetCodepoint();
        uint32_t size = c >= 0x10000 ? 2 : 1;
        if (!first)
        {
            if (!m_backward && IsSegmentStart(c))
                break;
            if (length + size > kSegmentCapacity)
                break;
        }
        unichar_t units[2];
        if (size == 2)
            ZVUnicodeCodepointToSurrogates(c, units);
        else
            units[0] = unichar_t(c);
        if (!m_backward)
        {
            for (uint32_t i = 0; i < size; i++)
                segment[length + i] = units[i];
        }
        else
        {
            for (uint32_t i = 0; i < size; i++)
                segment[kSegmentCapacity - length - size + i] = units[i];
        }
        length += size;
        first = false;
        m_source->Advance();
        // Backward, the base character comes last: it ends the segment.
        if (m_backward && IsSegmentStart(c))
            break;
    }

    m_source->Mark();
    m_segment_length = m_source->GetMarkIndex() - m_segment_mark_index;
    if (length == 0)
        return;

    const unichar_t *text = m_backward ? segment + kSegmentCapacity - length : segment;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
    if (U_SUCCESS(status))
    {
        int32_t written = unorm2_normalize(nfc, reinterpret_cast<const UChar *>(text), int32_t(length),
                                           reinterpret_cast<UChar *>(m_buffer), int32_t(kResultCapacity), &status);
        if (U_SUCCESS(status))
        {
            m_unit_count = uint32_t(written);
            return;
        }
    }
    // The buffer holds any NFC of a full segment, so this is only a safety net; on failure the
    // segment is read as it stands.
    unichar_t *result;
    uint32_t result_count;
    if (ZVUnicodeNormalizeNFC(text, length, result, result_count))
    {
        m_spill = result;
        m_unit_count = result_count;
        return;
    }
    for (uint32_t i = 0; i < length; i++)
        m_buffer[i] = text[i];
    m_unit_count = length;
}

uint32_t ZVNormalizingCodepointFilter::CurrentLength() const
{
    const unichar_t *units = Units();
    if (m_read_index + 1 >= m_unit_count)
        return 1;
    if (!m_backward)
        return IsHighSurrogate(units[m_read_index]) && IsLowSurrogate(units[m_read_index + 1]) ? 2 : 1;
    uint32_t index = m_unit_count - m_read_index - 1;
    return IsLowSurrogate(units[index]) && IsHighSurrogate(units[index - 1]) ? 2 : 1;
}

codepoint_t ZVNormalizingCodepointFilter::GetCodepoint()
{
    if (m_read_index >= m_unit_count)
    {
        if (!m_source->HasMore())
            return 0xFFFF;
        Refill();
        if (m_unit_count == 0)
            return 0xFFFF;
    }
    const unichar_t *units = Units();
    if (!m_backward)
    {
        if (CurrentLength() == 2)
            return ZVUnicodeSurrogatesToCodepoint(units[m_read_index], units[m_read_index + 1]);
        return units[m_read_index];
    }
    uint32_t index = m_unit_count - m_read_index - 1;
    if (CurrentLength() == 2)
        return ZVUnicodeSurrogatesToCodepoint(units[index - 1], units[index]);
    return units[index];
}

bool ZVNormalizingCodepointFilter::Advance()
{
    if (m_read_index >= m_unit_count && m_source->HasMore())
        Refill();
    if (m_read_index < m_unit_count)
        m_read_index += CurrentLength();
    return HasMore();
}

bool ZVNormalizingCodepointFilter::HasMore() { return m_read_index < m_unit_count || m_source->HasMore(); }

// Inside a segment the position is the segment's start plus the units read of its result, kept
// within the segment; exact wherever normalisation kept the segment's length. Between segments
// it is the source's own position.
void ZVNormalizingCodepointFilter::Mark()
{
    if (m_read_index >= m_unit_count)
    {
        m_source->Mark();
        m_marked_source_index = m_source->GetMarkIndex();
        return;
    }
    uint32_t index = m_segment_mark_index + m_read_index;
    uint32_t last = m_segment_mark_index + (m_segment_length > 0 ? m_segment_length - 1 : 0);
    m_marked_source_index = index < last ? index : last;
}

uint32_t ZVNormalizingCodepointFilter::GetMarkIndex() { return m_marked_source_index; }

// ---- Chains -------------------------------------------------------------------------------

static bool ChainFolds(ZVStringCompareOptions options)
{
    return options == kZVStringOptionCompareFolded || options == kZVStringOptionCompareCaseless;
}

static bool ChainNormalizes(ZVStringEncoding storage, ZVStringCompareOptions options)
{
    return storage == kZVStringEncodingUTF16 &&
           (options == kZVStringOptionCompareNonliteral || options == kZVStringOptionCompareFolded);
}

ZVCodepointIterator *ZVCodepointIteratorCreate(const void *units, uint32_t count, ZVStringEncoding storage,
                                               ZVStringCompareOptions options, bool backward)
{
    ZVCodepointIterator *head;
    if (storage == kZVStringEncodingUTF16)
        head = new (std::nothrow) ZVUTF16CodepointIterator(static_cast<const unichar_t *>(units), count, backward);
    else
        head = new (std::nothrow) ZVNativeCodepointIterator(static_cast<const char_t *>(units), count, backward);
    if (head == nullptr)
        return nullptr;
    if (ChainFolds(options))
    {
        ZVCodepointIterator *filter = new (std::nothrow) ZVFoldingCodepointFilter();
        if (filter == nullptr)
        {
            delete head;
            return nullptr;
        }
        filter->SetSource(head);
        head = filter;
    }
    if (ChainNormalizes(storage, options))
    {
        ZVCodepointIterator *filter = new (std::nothrow) ZVNormalizingCodepointFilter(backward);
        if (filter == nullptr)
        {
            delete head;
            return nullptr;
        }
        filter->SetSource(head);
        head = filter;
    }
    return head;
}

ZVCodepointIterator *ZVCodepointIteratorCreateForString(ZVStringRef string, ZVStringCompareOptions options)
{
    ZVStringRef text = ZVStringResolve(string);
    if (ZVStringStorageIsNative(text))
        return ZVCodepointIteratorCreate(ZVStringStorageNative(text), ZVStringStorageLength(text),
                                         kZVStringEncodingNative, options, false);
    return ZVCodepointIteratorCreate(ZVStringStorageChars(text), ZVStringStorageLength(text), kZVStringEncodingUTF16,
                                     options, false);
}

ZVCodepointIterator *ZVCodepointIteratorCreateForData(ZVDataRef data, ZVStringEncoding storage,
                                                      ZVStringCompareOptions options)
{
    uint32_t length = ZVDataGetByteCount(data);
    if (storage == kZVStringEncodingUTF16)
        length /= 2;
    return ZVCodepointIteratorCreate(ZVDataGetBytePointer(data), length, storage, options, false);
}

void ZVCodepointIteratorDelete(ZVCodepointIterator *iterator) { delete iterator; }

ZVCodepointChain::ZVCodepointChain(const void *units, uint32_t count, ZVStringEncoding storage,
                                   ZVStringCompareOptions options, bool backward)
    : m_native(static_cast<const char_t *>(units), count, backward),
      m_utf16(static_cast<const unichar_t *>(units), count, backward), m_normalizing(backward)
{
    if (storage == kZVStringEncodingUTF16)
        m_head = &m_utf16;
    else
        m_head = &m_native;
    if (ChainFolds(options))
    {
        m_folding.SetSource(m_head);
        m_head = &m_folding;
    }
    if (ChainNormalizes(storage, options))
    {
        m_normalizing.SetSource(m_head);
        m_head = &m_normalizing;
    }
}

// The links live in this object, so they are cut before the members' destructors run.
ZVCodepointChain::~ZVCodepointChain()
{
    ZVCodepointIterator *links[] = {&m_native, &m_utf16, &m_folding, &m_normalizing};
    for (ZVCodepointIterator *link : links)
    {
        link->m_consumer = nullptr;
        link->m_source = nullptr;
    }
}

uint32_t ZVCodepointChain::GetPosition() const
{
    m_head->Mark();
    return m_head->GetMarkIndex() - 1;
}
