// Set values: small non-negative integers as a bit vector of 32-bit words. A set is mutable or
// immutable (flag bit 0); it has no indirect form, so every copy that must differ from its source
// copies the words. Words past the last non-zero one may exist and count as absent members, so
// hash and equality look only at the words that hold bits.
#include "foundation/set.h"

#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/value.h"

struct __ZVSet : __ZVValue
{
    uint32_t *words; // none while word_count is 0
    uint32_t word_count;
};

ZVSetRef ZVEmptySet = nullptr;

namespace
{

const uint32_t kSetFlagMutable = 1u << 0;

bool IsMutable(ZVSetRef set) { return (set->flags & kSetFlagMutable) != 0; }
void SetMutable(ZVSetRef set, bool mutable_)
{
    if (mutable_)
        set->flags |= kSetFlagMutable;
    else
        set->flags &= ~kSetFlagMutable;
}

uint32_t WordAt(ZVSetRef set, uint32_t index) { return index < set->word_count ? set->words[index] : 0; }

// The number of words up to the last one that holds a bit.
uint32_t UsedWordCount(ZVSetRef set)
{
    uint32_t count = set->word_count;
    while (count > 0 && set->words[count - 1] == 0)
        count--;
    return count;
}

bool CreateRecord(bool mutable_, ZVSetRef &r_set)
{
    ZVSetRef set;
    if (!ZVValueCreate(kZVValueTypeCodeSet, set))
        return false;
    set->words = nullptr;
    set->word_count = 0;
    SetMutable(set, mutable_);
    r_set = set;
    return true;
}

// A new set with the source's words, of the chosen mutability; the source is untouched.
bool CreateCopy(ZVSetRef source, bool mutable_, ZVSetRef &r_set)
{
    ZVSetRef set;
    if (!CreateRecord(mutable_, set))
        return false;
    if (source->word_count > 0)
    {
        if (!ZVMemoryAllocateCopy(source->words, size_t(source->word_count) * sizeof(uint32_t), set->words))
        {
            ZVValueRelease(set);
            return false;
        }
        set->word_count = source->word_count;
    }
    r_set = set;
    return true;
}

// Resizes the word array (new words zero); a count of 0 frees it.
bool ResizeWords(ZVSetRef set, uint32_t count)
{
    if (count == set->word_count)
        return true;
    if (count == 0)
    {
        ZVMemoryDeallocate(set->words);
        set->words = nullptr;
        set->word_count = 0;
        return true;
    }
    return ZVMemoryResizeArray(count, set->words, set->word_count);
}

// Writes the decimal digits of n at out (when given); answers how many.
uint32_t PutDecimal(uint32_t n, char_t *out)
{
    char digits[10];
    uint32_t count = 0;
    do
    {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (out != nullptr)
        for (uint32_t i = 0; i < count; i++)
            out[i] = char_t(digits[count - 1 - i]);
    return count;
}

} // namespace

bool ZVSetInitialize()
{
    if (ZVEmptySet != nullptr)
        return true;
    return CreateRecord(false, ZVEmptySet);
}

void ZVSetFinalize()
{
    ZVValueRelease(ZVEmptySet);
    ZVEmptySet = nullptr;
}

// ---- Creation ---------------------------------------------------------------------------------

bool ZVSetCreateWithBits(const uint32_t *members, uint32_t count, ZVSetRef &r_set)
{
    ZVSetRef set;
    if (!CreateRecord(true, set))
        return false;
    // A member that cannot be included fails the whole creation: a set missing some of the
    // members asked for would be a wrong answer, not a smaller one.
    for (uint32_t i = 0; i < count; i++)
        if (!ZVSetIncludeBit(set, members[i]))
        {
            ZVValueRelease(set);
            return false;
        }
    SetMutable(set, false);
    r_set = set;
    return true;
}

bool ZVSetCreateWithBit(uint32_t member, ZVSetRef &r_set) { return ZVSetCreateWithBits(&member, 1, r_set); }

bool ZVSetCreateWithWordsAndRelease(uint32_t *words, uint32_t word_count, ZVSetRef &r_set)
{
    if (word_count > kZVSetMaximumWordCount)
        return ZVErrorReport(kZVErrorOutOfMemory);
    ZVSetRef set;
    if (!CreateRecord(false, set))
        return false;
    if (word_count == 0)
        ZVMemoryDeallocate(words);
    else
    {
        set->words = words;
        set->word_count = word_count;
    }
    r_set = set;
    return true;
}

bool ZVSetCreateMutable(ZVSetRef &r_set) { return CreateRecord(true, r_set); }

// ---- Queries ----------------------------------------------------------------------------------

bool ZVSetIsEmpty(ZVSetRef set) { return UsedWordCount(set) == 0; }

bool ZVSetTestBit(ZVSetRef set, uint32_t member) { return (WordAt(set, member / 32) >> (member % 32) & 1) != 0; }

bool ZVSetContainsSet(ZVSetRef set, ZVSetRef other)
{
    for (uint32_t i = 0; i < other->word_count; i++)
        if ((other->words[i] & ~WordAt(set, i)) != 0)
            return false;
    return true;
}

bool ZVSetIntersects(ZVSetRef set, ZVSetRef other)
{
    uint32_t count = set->word_count < other->word_count ? set->word_count : other->word_count;
    for (uint32_t i = 0; i < count; i++)
        if ((set->words[i] & other->words[i]) != 0)
            return true;
    return false;
}

bool ZVSetIterate(ZVSetRef set, uint32_t &x_position, uint32_t &r_member)
{
    // 32 × word count fits 32 bits because the word count is limited.
    uint32_t end = set->word_count * 32;
    if (x_position >= end)
        return false;
    uint32_t index = x_position / 32;
    uint32_t word = set->words[index] & (~0u << (x_position % 32));
    while (word == 0)
    {
        if (++index == set->word_count)
        {
            x_position = end;
            return false;
        }
        word = set->words[index];
    }
    r_member = index * 32 + uint32_t(__builtin_ctz(word));
    x_position = r_member + 1;
    return true;
}

// ---- Changes ----------------------------------------------------------------------------------

bool ZVSetIncludeBit(ZVSetRef set, uint32_t member)
{
    if (!IsMutable(set))
        return false;
    uint32_t index = member / 32;
    if (index >= kZVSetMaximumWordCount)
        return ZVErrorReport(kZVErrorOutOfMemory);
    if (index >= set->word_count && !ResizeWords(set, index + 1))
        return false;
    set->words[index] |= 1u << (member % 32);
    return true;
}

bool ZVSetExcludeBit(ZVSetRef set, uint32_t member)
{
    if (!IsMutable(set))
        return false;
    if (member / 32 < set->word_count)
        set->words[member / 32] &= ~(1u << (member % 32));
    return true;
}

bool ZVSetUnion(ZVSetRef set, ZVSetRef other)
{
    if (!IsMutable(set))
        return false;
    if (other->word_count > set->word_count && !ResizeWords(set, other->word_count))
        return false;
    for (uint32_t i = 0; i < other->word_count; i++)
        set->words[i] |= other->words[i];
    return true;
}

bool ZVSetIntersect(ZVSetRef set, ZVSetRef other)
{
    if (!IsMutable(set))
        return false;
    if (other->word_count < set->word_count && !ResizeWords(set, other->word_count))
        return false;
    for (uint32_t i = 0; i < set->word_count; i++)
        set->words[i] &= other->words[i];
    return true;
}

bool ZVSetDifference(ZVSetRef set, ZVSetRef other)
{
    if (!IsMutable(set))
        return false;
    uint32_t count = set->word_count < other->word_count ? set->word_count : other->word_count;
    for (uint32_t i = 0; i < count; i++)
        set->words[i] &= ~other->words[i];
    return true;
}

// ---- Copies -----------------------------------------------------------------------------------

bool ZVSetCopy(ZVSetRef set, ZVSetRef &r_set)
{
    if (!IsMutable(set))
    {
        r_set = ZVValueRetain(set);
        return true;
    }
    return CreateCopy(set, false, r_set);
}

bool ZVSetCopyAndRelease(ZVSetRef set, ZVSetRef &r_set)
{
    if (!IsMutable(set))
    {
        r_set = set;
        return true;
    }
    if (set->references == 1)
    {
        SetMutable(set, false);
        r_set = set;
        return true;
    }
    bool copied = CreateCopy(set, false, r_set);
    ZVValueRelease(set);
    return copied;
}

bool ZVSetMutableCopy(ZVSetRef set, ZVSetRef &r_set) { return CreateCopy(set, true, r_set); }

bool ZVSetMutableCopyAndRelease(ZVSetRef set, ZVSetRef &r_set)
{
    // An interned set is shared through the unique-value table even when held once, so it is
    // never made mutable in place.
    if (set->references == 1 && (set->flags & kZVValueFlagInterned) == 0)
    {
        SetMutable(set, true);
        r_set = set;
        return true;
    }
    bool copied = CreateCopy(set, true, r_set);
    ZVValueRelease(set);
    return copied;
}

// ---- Value operations -------------------------------------------------------------------------

uint32_t __ZVSetHash(ZVSetRef set) { return ZVHashBytes(set->words, size_t(UsedWordCount(set)) * sizeof(uint32_t)); }

bool __ZVSetIsEqualTo(ZVSetRef set, ZVSetRef other)
{
    uint32_t count = set->word_count > other->word_count ? set->word_count : other->word_count;
    for (uint32_t i = 0; i < count; i++)
        if (WordAt(set, i) != WordAt(other, i))
            return false;
    return true;
}

bool __ZVSetCopyDescription(ZVSetRef set, ZVStringRef &r_description)
{
    // "{1,5,40}": measured first, then written into a buffer the string adopts. Members are
    // written unsigned, so a member of 2^31 or more reads as itself.
    uint64_t length = 2;
    uint32_t position = 0, member;
    while (ZVSetIterate(set, position, member))
        length += PutDecimal(member, nullptr) + (length > 2 ? 1 : 0);
    if (length > UINT32_MAX)
        return ZVErrorReport(kZVErrorOutOfMemory);
    char_t *text;
    if (!ZVMemoryAllocate(size_t(length) + 1, text))
        return false;
    uint32_t written = 0;
    text[written++] = '{';
    position = 0;
    while (ZVSetIterate(set, position, member))
    {
        if (written > 1)
            text[written++] = ',';
        written += PutDecimal(member, text + written);
    }
    text[written++] = '}';
    text[written] = 0;
    if (!ZVStringCreateWithNativeCharsAndRelease(text, written, r_description))
    {
        ZVMemoryDeallocate(text);
        return false;
    }
    return true;
}

void __ZVSetDestroy(ZVSetRef set)
{
    ZVMemoryDeallocate(set->words);
    set->words = nullptr;
    set->word_count = 0;
}
