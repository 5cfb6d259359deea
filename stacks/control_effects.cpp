// The bitmap-effects record: field packing, copies, the stack-file stream (whose block order and
// bit layout differ from the record's), the areas the effects reach and need, and the property
// bodies with their table of keys.
#include "stacks/control_effects.h"

#include <cmath>
#include <initializer_list>

#include "foundation/foundation.h"
#include "objects/stack_file_stream.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/property_types.h"
#include "script/support.h"
#include "script/utilities.h"

namespace
{
// The number of a kind serves both as its bit in the record's flags and as its index into the
// effects array.
constexpr uint32_t Bit(ZVBitmapEffectKind kind) { return 1u << kind; }

bool IsShadow(ZVBitmapEffectKind kind) { return kind == kZVBitmapEffectKindDropShadow || kind == kZVBitmapEffectKindInnerShadow; }
bool IsGlow(ZVBitmapEffectKind kind) { return kind == kZVBitmapEffectKindOuterGlow || kind == kZVBitmapEffectKindInnerGlow; }

// One field of the parameters word: its first bit and width.
struct Field
{
    // A width must stay below 32, since Get and Put shift 1 by it to build their masks.
    uint32_t shift, width;
};
// kAngle shares its bits with kRange and kSource. Shadows use the angle, glows the range and
// source, so writing one in an effect of the other sort destroys its value. Together the fields of
// a shadow fill all 32 bits.
constexpr Field kBlend = {0, 4}, kFilter = {4, 3}, kSize = {7, 8}, kSpread = {15, 8}, kAngle = {23, 9},
                kRange = {23, 8}, kSource = {31, 1};

// Moves the field down to bit 0 and masks off what lies above it.
uint32_t Get(uint32_t word, Field f) { return (word >> f.shift) & ((1u << f.width) - 1); }
uint32_t Put(uint32_t word, Field f, uint32_t value)
{
    // Bits of the value that do not fit are dropped rather than spilling into the next field: 9
    // put into the three-bit filter is stored as 1. Callers limit the value first where that
    // matters.
    uint32_t mask = ((1u << f.width) - 1) << f.shift;
    return (word & ~mask) | ((value << f.shift) & mask);
}

// Stream bit layouts of the shadow and glow parameters words.
constexpr Field kStreamAngle = {0, 9}, kStreamSource = {0, 1}, kStreamRange = {1, 8}, kStreamSpread = {9, 8},
                kStreamSize = {17, 8}, kStreamFilter = {25, 3}, kStreamBlend = {28, 4};

// The order blocks take in the stream.
constexpr ZVBitmapEffectKind kStreamOrder[] = {kZVBitmapEffectKindDropShadow, kZVBitmapEffectKindOuterGlow,
                                               kZVBitmapEffectKindInnerShadow, kZVBitmapEffectKindInnerGlow,
                                               kZVBitmapEffectKindColorOverlay};

// Shadows take four bytes of colour, four of parameters and two of distance with knockout. Glows
// leave out the last two, and the overlay follows its colour with a single byte for the blend
// mode.
uint32_t BlockSize(ZVBitmapEffectKind kind) { return IsShadow(kind) ? 10 : IsGlow(kind) ? 8 : 5; }

void PutU32(uint8_t *at, uint32_t v)
{
    // The bytes go out high byte first whatever the order of the machine, so stack files can move
    // between platforms.
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
}
uint32_t GetU32(const uint8_t *at) { return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3]; }

ZVBitmapEffect DefaultEffect(ZVBitmapEffectKind kind)
{
    // The colour holds the opacity in its top byte: 0xBF is 191 of 255, about three quarters, over
    // black. The zero parameters mean blend mode normal, and for an inner glow the source edge.
    ZVBitmapEffect effect = {0xBF000000u, 0, 0, 0};
    if (kind == kZVBitmapEffectKindColorOverlay)
        return effect;
    // Filter 3 is box3pass in the word table below. Shadows add an angle of 60 degrees, a distance
    // of 5 and knockout; glows add the full range of 255.
    effect.parameters = Put(Put(effect.parameters, kFilter, 3), kSize, 5);
    if (IsShadow(kind))
    {
        effect.parameters = Put(effect.parameters, kAngle, 60);
        effect.distance = 5;
        effect.knockout = 1;
    }
    else
        effect.parameters = Put(effect.parameters, kRange, 255);
    return effect;
}

// ---- The key table ----

enum : uint32_t
{
    kKeyColor,
    kKeyOpacity,
    kKeyBlendMode,
    kKeyFilter,
    kKeySize,
    kKeySpread,
    kKeyRange,
    kKeyKnockout,
    kKeyDistance,
    kKeyAngle,
    kKeySource,
};

struct EffectKey
{
    // The name used in scripts, compared without regard to case; field is the code that FieldValue
    // and StoreField switch on.
    const char *key;
    uint32_t field;
    // A mask of the kinds that know this key, one bit per kind as built by Bit.
    uint32_t kinds;
};
// For example, the mask 3 of distance admits kinds 0 and 1, and the 12 of range kinds 2 and 3.
// Reading and writing whole arrays both walk this table, so a key added here takes part in both.
const EffectKey kKeys[] = {
    {"color", kKeyColor, 63},       {"opacity", kKeyOpacity, 63}, {"blendmode", kKeyBlendMode, 63},
    {"filter", kKeyFilter, 15},     {"size", kKeySize, 15},       {"spread", kKeySpread, 15},
    {"range", kKeyRange, 12},       {"knockout", kKeyKnockout, 1}, {"distance", kKeyDistance, 3},
    {"angle", kKeyAngle, 3},        {"source", kKeySource, 8},
};

// The codes are the values stored in the parameters word and need not be consecutive: colordodge
// is 6. The counts in the type records below must match the number of rows here.
const ZVExecEnumTypeElementInfo kBlendWords[] = {{"normal", 0, 0}, {"multiply", 1, 0}, {"colordodge", 6, 0}};
const ZVExecEnumTypeElementInfo kFilterWords[] = {
    {"gaussian", 0, 0}, {"box1pass", 1, 0}, {"box2pass", 2, 0}, {"box3pass", 3, 0}};
const ZVExecEnumTypeElementInfo kSourceWords[] = {{"edge", 0, 0}, {"center", 1, 0}};
const ZVExecEnumTypeInfo kBlendType = {"Interface.BitmapEffectBlendMode", 3, kBlendWords};
const ZVExecEnumTypeInfo kFilterType = {"Interface.BitmapEffectFilter", 4, kFilterWords};
const ZVExecEnumTypeInfo kSourceType = {"Interface.BitmapEffectSource", 2, kSourceWords};

// The key's row; errors 686 and 687 with the key as their hint.
bool FindKey(ZVNameRef key, ZVBitmapEffectKind kind, const EffectKey *&r_row)
{
    // A key that exists but does not suit the kind gets a different error from an unknown one.
    // r_row is written only on success.
    for (const EffectKey &row : kKeys)
        if (ZVStringIsEqualToCString(ZVNameGetString(key), row.key, kZVStringOptionCompareCaseless))
        {
            if ((row.kinds & Bit(kind)) == 0)
            {
                ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorEffectKeyNotApplicable, 0, 0, key);
                return false;
            }
            r_row = &row;
            return true;
        }
    ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorEffectUnknownKey, 0, 0, key);
    return false;
}

// The result is a new reference that the caller must release or pass on.
bool WordValue(const ZVExecEnumTypeInfo &type, uint32_t value, ZVValueRef &r_value)
{
    for (uint32_t i = 0; i < type.element_count; i++)
        if (uint32_t(type.elements[i].value) == value)
        {
            ZVStringRef text = nullptr;
            if (!ZVStringCreateWithCString(type.elements[i].word, text))
                return false;
            r_value = reinterpret_cast<ZVValueRef>(text);
            return true;
        }
    // A code without a word (the drawing knows more blend modes than scripts name).
    return ZVNumberCreateWithUnsignedInteger(value, reinterpret_cast<ZVNumberRef &>(r_value));
}

bool FieldValue(ZVExecContext &ctxt, const ZVBitmapEffect &effect, uint32_t field, ZVValueRef &r_value)
{
    // Opacity, size, spread, range, angle and distance leave the switch with number set and share
    // the conversion at the end; the other fields return from within their case.
    uint32_t number = 0;
    switch (field)
    {
    case kKeyColor:
    {
        // Multiplying by 257 repeats the byte in both halves: 0xFF becomes 0xFFFF and 0x80 becomes
        // 0x8080. StoreField takes the high byte back, so a colour read and written again stays
        // the same.
        ZVColor color = {0, uint16_t(((effect.color >> 16) & 0xFF) * 257), uint16_t(((effect.color >> 8) & 0xFF) * 257),
                         uint16_t((effect.color & 0xFF) * 257), 0};
        ZVStringRef text = nullptr;
        if (!ZVExecContextFormatColor(ctxt, color, text))
            return false;
        r_value = reinterpret_cast<ZVValueRef>(text);
        return true;
    }
    case kKeyOpacity: number = effect.color >> 24; break;
    case kKeyBlendMode: return WordValue(kBlendType, Get(effect.parameters, kBlend), r_value);
    case kKeyFilter: return WordValue(kFilterType, Get(effect.parameters, kFilter), r_value);
    case kKeySource: return WordValue(kSourceType, Get(effect.parameters, kSource), r_value);
    case kKeySize: number = Get(effect.parameters, kSize); break;
    case kKeySpread: number = Get(effect.parameters, kSpread); break;
    case kKeyRange: number = Get(effect.parameters, kRange); break;
    case kKeyAngle: number = Get(effect.parameters, kAngle); break;
    case kKeyDistance: number = effect.distance & 0x7FFF; break;
    case kKeyKnockout:
        // The shared boolean is retained so that the caller can release it like every other result
        // of this function.
        r_value = reinterpret_cast<ZVValueRef>(ZVValueRetain((effect.knockout & 1) != 0 ? ZVTrue : ZVFalse));
        return true;
    default: return false;
    }
    return ZVNumberCreateWithUnsignedInteger(number, reinterpret_cast<ZVNumberRef &>(r_value));
}

// Accepts only the words of the table, not their numbers. A blend code that WordValue had to
// return as a number therefore cannot be set again through here. r_value stays as it was on
// failure.
bool ParseWord(ZVExecContext &ctxt, const ZVExecEnumTypeInfo &type, ZVValueRef value, uint32_t &r_value)
{
    ZVStringRef text = nullptr;
    if (!ZVExecContextConvertToString(ctxt, value, text))
    {
        ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorPropertyBadEnumWord, 0, 0);
        return false;
    }
    bool found = false;
    for (uint32_t i = 0; i < type.element_count && !found; i++)
        if (ZVStringIsEqualToCString(text, type.elements[i].word, kZVStringOptionCompareCaseless))
        {
            r_value = uint32_t(type.elements[i].value);
            found = true;
        }
    // The converted text belongs to this function and is released whether or not a word matched.
    ZVValueRelease(text);
    if (!found)
        ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorPropertyBadEnumWord, 0, 0);
    return found;
}

bool ParseUnsigned(ZVExecContext &ctxt, ZVValueRef value, uint32_t limit, uint32_t &r_value)
{
    uint32_t number = 0;
    if (!ZVExecContextConvertToUnsignedInteger(ctxt, value, number))
    {
        ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorPropertyValueOutOfRange, 0, 0);
        return false;
    }
    // A number above the limit is clamped, not refused: a size of 300 is stored as 255. Only a
    // value that does not convert raises the error.
    r_value = number > limit ? limit : number;
    return true;
}

// Stores the element; false (nothing stored) when the value does not convert.
bool StoreField(ZVExecContext &ctxt, ZVBitmapEffect &x_effect, uint32_t field, ZVValueRef value)
{
    uint32_t number = 0;
    switch (field)
    {
    case kKeyColor:
    {
        ZVColor color;
        if (!ZVExecContextConvertToColor(ctxt, value, color))
        {
            ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorPropertyValueOutOfRange, 0, 0);
            return false;
        }
        // Replaces the three colour bytes and keeps the top one, so setting the colour does not
        // disturb the opacity.
        x_effect.color = (x_effect.color & 0xFF000000u) | uint32_t(color.red >> 8) << 16 |
                         uint32_t(color.green >> 8) << 8 | uint32_t(color.blue >> 8);
        return true;
    }
    case kKeyOpacity:
        if (!ParseUnsigned(ctxt, value, 255, number))
            return false;
        // The counterpart of the colour case: only the top byte changes.
        x_effect.color = (x_effect.color & 0x00FFFFFFu) | number << 24;
        return true;
    case kKeyBlendMode:
        if (!ParseWord(ctxt, kBlendType, value, number))
            return false;
        x_effect.parameters = Put(x_effect.parameters, kBlend, number);
        return true;
    case kKeyFilter:
        if (!ParseWord(ctxt, kFilterType, value, number))
            return false;
        x_effect.parameters = Put(x_effect.parameters, kFilter, number);
        return true;
    case kKeySource:
        if (!ParseWord(ctxt, kSourceType, value, number))
            return false;
        x_effect.parameters = Put(x_effect.parameters, kSource, number);
        return true;
    case kKeySize:
    case kKeySpread:
    case kKeyRange:
        if (!ParseUnsigned(ctxt, value, 255, number))
            return false;
        // All three fields are eight bits wide, which is why they share the limit of 255.
        x_effect.parameters = Put(x_effect.parameters, field == kKeySize ? kSize : field == kKeySpread ? kSpread : kRange,
                                  number);
        return true;
    case kKeyAngle:
        // The angle wraps instead of being clamped, hence no real limit here: 360 is stored as 0
        // and 725 as 5. The remainder is below 360 and fits the nine bits of the field.
        if (!ParseUnsigned(ctxt, value, UINT32_MAX, number))
            return false;
        x_effect.parameters = Put(x_effect.parameters, kAngle, number % 360);
        return true;
    case kKeyDistance:
        // 32767 is the largest value of the 15 bits that hold the distance; in the stream the
        // knockout takes the sixteenth.
        if (!ParseUnsigned(ctxt, value, 32767, number))
            return false;
        x_effect.distance = (x_effect.distance & ~0x7FFFu) | number;
        return true;
    case kKeyKnockout:
    {
        uint8_t flag = 0;
        if (!ZVExecContextConvertToBool(ctxt, value, flag))
        {
            ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorPropertyValueOutOfRange, 0, 0);
            return false;
        }
        // Only bit 0 carries the flag; the other bits of the byte are kept.
        x_effect.knockout = uint8_t((x_effect.knockout & ~1u) | (flag != 0 ? 1 : 0));
        return true;
    }
    default:
        return false;
    }
}

// Compares knockout by its lowest bit alone, the one bit that carries meaning, so that stray bits
// do not count as a change.
bool SameEffect(const ZVBitmapEffect &a, const ZVBitmapEffect &b)
{
    return a.color == b.color && a.parameters == b.parameters && a.distance == b.distance &&
           (a.knockout & 1) == (b.knockout & 1);
}
} // namespace

// ---- Fields ---------------------------------------------------------------------------------------

uint32_t ZVBitmapEffectGetBlendMode(const ZVBitmapEffect &e) { return Get(e.parameters, kBlend); }
uint32_t ZVBitmapEffectGetFilter(const ZVBitmapEffect &e) { return Get(e.parameters, kFilter); }
uint32_t ZVBitmapEffectGetSize(const ZVBitmapEffect &e) { return Get(e.parameters, kSize); }
uint32_t ZVBitmapEffectGetSpread(const ZVBitmapEffect &e) { return Get(e.parameters, kSpread); }
// Meaningful for shadows only; in a glow the same bits hold the range and the source.
uint32_t ZVBitmapEffectGetAngle(const ZVBitmapEffect &e) { return Get(e.parameters, kAngle); }
// Meaningful for glows only; in a shadow these bits are part of the angle.
uint32_t ZVBitmapEffectGetRange(const ZVBitmapEffect &e) { return Get(e.parameters, kRange); }
uint32_t ZVBitmapEffectGetSource(const ZVBitmapEffect &e) { return Get(e.parameters, kSource); }

// Turns angle and distance into a pixel offset. With y growing downwards, angles from 0 to 90
// throw the shadow right and down: the default of 60 degrees and distance 5 gives (3, 4).
void ZVBitmapEffectGetOffset(const ZVBitmapEffect &effect, int32_t &r_dx, int32_t &r_dy)
{
    const double pi = 3.141592653589793;
    double angle = double(ZVBitmapEffectGetAngle(effect)) * pi / 180.0;
    double distance = double(effect.distance & 0x7FFF);
    // Adding 0.5 and taking the floor rounds to the nearest integer for negative offsets too,
    // where a plain cast would pull them towards zero.
    r_dx = int32_t(std::floor(std::cos(angle) * distance + 0.5));
    r_dy = int32_t(std::floor(std::sin(angle) * distance + 0.5));
}

// ---- The record -----------------------------------------------------------------------------------

bool ZVBitmapEffectsCopy(const ZVObjectBitmapEffects *source, ZVObjectBitmapEffects *&r_copy)
{
    // The result is null both for a null source, which succeeds, and for a failed allocation,
    // which returns false. Callers must look at the return value to tell them apart.
    r_copy = nullptr;
    if (source == nullptr)
        return true;
    ZVObjectBitmapEffects *copy = nullptr;
    if (!ZVMemoryNew(copy))
        return false;
    *copy = *source;
    r_copy = copy;
    return true;
}

void ZVBitmapEffectsFree(ZVObjectBitmapEffects *effects) { ZVMemoryDelete(effects); }

bool ZVBitmapEffectsHas(const ZVObjectBitmapEffects *effects, ZVBitmapEffectKind kind)
{
    // Accepts a null record, so callers need not check for an object without effects first.
    return effects != nullptr && (effects->flags & Bit(kind)) != 0;
}

// ---- The stream -----------------------------------------------------------------------------------

uint32_t ZVBitmapEffectsStreamSize(const ZVObjectBitmapEffects *effects)
{
    // The four header bytes, length and flags, are counted even for a null record. All five kinds
    // together come to 4 + 10 + 8 + 10 + 8 + 5 = 45 bytes.
    uint32_t size = 4;
    if (effects != nullptr)
        for (ZVBitmapEffectKind kind : kStreamOrder)
            if ((effects->flags & Bit(kind)) != 0)
                size += BlockSize(kind);
    return size;
}

bool ZVBitmapEffectsWriteBytes(const ZVObjectBitmapEffects *effects, uint8_t *r_bytes, uint32_t capacity)
{
    uint32_t size = ZVBitmapEffectsStreamSize(effects);
    // A null record is refused here although it has a stream size, and a buffer that is too small
    // is left unwritten.
    if (effects == nullptr || capacity < size)
        return false;
    // Keeps the bits of the five kinds that have a block. A reader takes a set bit as the promise
    // of a block, so no other bit may go out.
    uint32_t flags = effects->flags & 0x1F;
    // The length counts the whole record, its own two bytes included.
    r_bytes[0] = uint8_t(size >> 8);
    r_bytes[1] = uint8_t(size);
    r_bytes[2] = uint8_t(flags >> 8);
    r_bytes[3] = uint8_t(flags);
    uint8_t *at = r_bytes + 4;
    for (ZVBitmapEffectKind kind : kStreamOrder)
    {
        if ((flags & Bit(kind)) == 0)
            continue;
        const ZVBitmapEffect &effect = effects->effects[kind];
        PutU32(at, effect.color);
        uint32_t p = effect.parameters;
        if (kind == kZVBitmapEffectKindColorOverlay)
        {
            // The overlay has no parameters word: its blend mode takes the upper half of one byte
            // and the lower half is zero.
            at[4] = uint8_t(Get(p, kBlend) << 4);
            at += 5;
            continue;
        }
        // The fields are moved one by one because the stream places them differently from memory.
        // A default drop shadow comes out as 0x060A003C: filter 3 from bit 25, size 5 from bit 17
        // and angle 60 at the bottom.
        uint32_t word = 0;
        word = Put(word, kStreamSpread, Get(p, kSpread));
        word = Put(word, kStreamSize, Get(p, kSize));
        word = Put(word, kStreamFilter, Get(p, kFilter));
        word = Put(word, kStreamBlend, Get(p, kBlend));
        if (IsShadow(kind))
        {
            word = Put(word, kStreamAngle, Get(p, kAngle));
            PutU32(at + 4, word);
            // The distance moves up by one bit to make room for the knockout in bit 0: distance 5
            // with knockout is stored as 11.
            uint32_t distance = (effect.distance & 0x7FFF) << 1 | (effect.knockout & 1);
            at[8] = uint8_t(distance >> 8);
            at[9] = uint8_t(distance);
            at += 10;
        }
        else
        {
            // Source and range take the low nine bits that a shadow uses for its angle, so a
            // default glow gives 0x060A01FE.
            word = Put(word, kStreamSource, Get(p, kSource));
            word = Put(word, kStreamRange, Get(p, kRange));
            PutU32(at + 4, word);
            at += 8;
        }
    }
    return true;
}

bool ZVBitmapEffectsReadBytes(const uint8_t *bytes, uint32_t available, ZVObjectBitmapEffects *&r_effects,
                              uint32_t &r_consumed)
{
    r_effects = nullptr;
    r_consumed = 0;
    if (available < 4)
        return false;
    uint32_t length = uint32_t(bytes[0]) << 8 | bytes[1];
    uint32_t flags = uint32_t(bytes[2]) << 8 | bytes[3];
    // A length below 4 could not even cover the header, and one beyond the available bytes would
    // lead the loop past the end of the buffer.
    if (length < 4 || length > available)
        return false;
    // The blocks are decoded into a local record first. A damaged stream then fails before
    // anything is allocated, and r_effects stays null.
    ZVObjectBitmapEffects read = {};
    read.flags = flags;
    uint32_t remaining = length - 4;
    const uint8_t *at = bytes + 4;
    for (ZVBitmapEffectKind kind : kStreamOrder)
    {
        if ((flags & Bit(kind)) == 0)
            continue;
        uint32_t size = BlockSize(kind);
        // The stored length must cover every block its flags announce.
        if (remaining < size)
            return false;
        ZVBitmapEffect &effect = read.effects[kind];
        effect.color = GetU32(at);
        // The mode sits in the upper four bits of the byte; the lower four are ignored.
        if (kind == kZVBitmapEffectKindColorOverlay)
            effect.parameters = Put(0, kBlend, at[4] >> 4);
        else
        {
            uint32_t word = GetU32(at + 4);
            uint32_t p = 0;
            p = Put(p, kBlend, Get(word, kStreamBlend));
            p = Put(p, kFilter, Get(word, kStreamFilter));
            p = Put(p, kSize, Get(word, kStreamSize));
            p = Put(p, kSpread, Get(word, kStreamSpread));
            if (IsShadow(kind))
            {
                p = Put(p, kAngle, Get(word, kStreamAngle));
                uint32_t distance = uint32_t(at[8]) << 8 | at[9];
                // Undoes the packing of the writer: 11 gives distance 5 and knockout 1.
                effect.distance = distance >> 1;
                effect.knockout = uint8_t(distance & 1);
            }
            else
            {
                p = Put(p, kRange, Get(word, kStreamRange));
                p = Put(p, kSource, Get(word, kStreamSource));
            }
            effect.parameters = p;
        }
        at += size;
        remaining -= size;
    }
    // What later versions may append is skipped.
    ZVObjectBitmapEffects *effects = nullptr;
    if (!ZVMemoryNew(effects))
        return false;
    *effects = read;
    r_effects = effects;
    // Reports the stored length, not the bytes decoded, so a caller that moves on by it also
    // passes over anything appended after the known blocks.
    r_consumed = length;
    return true;
}

ZVIOStatus ZVBitmapEffectsWrite(const ZVObjectBitmapEffects *effects, ZVStreamHandle *stream)
{
    // Large enough for the 45 bytes of a record with all five effects. A new kind or a longer
    // block must keep the total within this size.
    uint8_t bytes[64];
    uint32_t size = ZVBitmapEffectsStreamSize(effects);
    // A null record ends here as an error, so the caller has to know that there are effects before
    // writing.
    if (!ZVBitmapEffectsWriteBytes(effects, bytes, sizeof bytes))
        return kZVIOStatusError;
    return ZVIOWrite(bytes, size, 1, stream);
}

ZVIOStatus ZVBitmapEffectsRead(ZVStreamHandle *stream, ZVObjectBitmapEffects *&r_effects)
{
    r_effects = nullptr;
    uint16_t length = 0;
    ZVIOStatus status = ZVIOReadUInt16(length, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // Checked before the subtraction of 2 below, and because the header alone takes four bytes.
    if (length < 4)
        return kZVIOStatusEOF;
    uint8_t *bytes = nullptr;
    if (!ZVMemoryAllocate(length, bytes))
        return kZVIOStatusError;
    // The length has already been taken from the stream as a number. It is put back high byte
    // first because ZVBitmapEffectsReadBytes expects the record from its first byte.
    bytes[0] = uint8_t(length >> 8);
    bytes[1] = uint8_t(length);
    status = ZVIORead(bytes + 2, uint32_t(length) - 2, stream);
    uint32_t consumed = 0;
    // A record that does not decode is reported with the same status as a length that is too
    // short. A failed allocation while decoding ends in that status as well.
    if (status == kZVIOStatusNormal && !ZVBitmapEffectsReadBytes(bytes, length, r_effects, consumed))
        status = kZVIOStatusEOF;
    // The decoded record is a separate allocation, so the buffer can go whatever the outcome.
    ZVMemoryDeallocate(bytes);
    return status;
}

// ---- Areas ----------------------------------------------------------------------------------------

bool ZVBitmapEffectsStayInside(const ZVObjectBitmapEffects *effects)
{
    // Inner shadow, inner glow and colour overlay paint within the object's rectangle; drop shadow
    // and outer glow are the two that can reach beyond it.
    return effects == nullptr ||
           (effects->flags & (Bit(kZVBitmapEffectKindDropShadow) | Bit(kZVBitmapEffectKindOuterGlow))) == 0;
}

ZVRectangle ZVBitmapEffectsComputeClip(const ZVObjectBitmapEffects *effects, const ZVRectangle &rect)
{
    ZVRectangle clip = rect;
    if (effects == nullptr)
        return clip;
    // The shadow covers the rectangle moved by its offset and grown by its size. With the
    // defaults, offset (3, 4) and size 5, a rectangle of 100 by 50 at the origin gives a clip from
    // (-2, -1) to (108, 59).
    if ((effects->flags & Bit(kZVBitmapEffectKindDropShadow)) != 0)
    {
        const ZVBitmapEffect &shadow = effects->effects[kZVBitmapEffectKindDropShadow];
        int32_t dx, dy;
        ZVBitmapEffectGetOffset(shadow, dx, dy);
        int32_t size = int32_t(ZVBitmapEffectGetSize(shadow));
        clip = ZVRectangleUnion(clip, ZVRectangleInset(ZVRectangleOffset(rect, dx, dy), -size));
    }
    if ((effects->flags & Bit(kZVBitmapEffectKindOuterGlow)) != 0)
    {
        int32_t size = int32_t(ZVBitmapEffectGetSize(effects->effects[kZVBitmapEffectKindOuterGlow]));
        // A glow has no offset, so it grows the rectangle evenly on all sides.
        clip = ZVRectangleUnion(clip, ZVRectangleInset(rect, -size));
    }
    return clip;
}

ZVRectangle ZVBitmapEffectsNeededArea(const ZVObjectBitmapEffects *effects, const ZVRectangle &rect,
                                      const ZVRectangle &clip)
{
    // The part of the object that shows in the clip is needed in any case, with or without
    // effects.
    ZVRectangle inside = ZVRectangleIntersect(clip, rect);
    ZVRectangle area = inside;
    if (effects == nullptr)
        return area;
    for (ZVBitmapEffectKind kind : {kZVBitmapEffectKindDropShadow, kZVBitmapEffectKindInnerShadow})
        if ((effects->flags & Bit(kind)) != 0)
        {
            int32_t dx, dy;
            ZVBitmapEffectGetOffset(effects->effects[kind], dx, dy);
            int32_t size = int32_t(ZVBitmapEffectGetSize(effects->effects[kind]));
            // Works backwards from the clip: what a shadow shows there comes from content lying
            // the offset away in the other direction. For a clip from (50, 20) to (60, 30), offset
            // (3, 4) and size 5, the source is (47, 16) to (57, 26), grown to (42, 11) to (62,
            // 31).
            ZVRectangle source = ZVRectangleIntersect(rect, ZVRectangleOffset(clip, -dx, -dy));
            area = ZVRectangleUnion(area, ZVRectangleInset(source, -size));
        }
    for (ZVBitmapEffectKind kind : {kZVBitmapEffectKindOuterGlow, kZVBitmapEffectKindInnerGlow})
        if ((effects->flags & Bit(kind)) != 0)
        {
            int32_t size = int32_t(ZVBitmapEffectGetSize(effects->effects[kind]));
            area = ZVRectangleUnion(area, ZVRectangleInset(inside, -size));
        }
    // There is no content outside the object's rectangle, so whatever the growing added beyond it
    // is cut off again.
    return ZVRectangleIntersect(rect, area);
}

ZVRectangle ZVControlPrintEffects::NeededArea(const ZVObjectBitmapEffects *effects, const ZVRectangle &rect,
                                              const ZVRectangle &clip)
{
    return ZVBitmapEffectsNeededArea(effects, rect, clip);
}

ZVRectangle ZVControlPrintEffects::ComputeClip(const ZVObjectBitmapEffects *effects, const ZVRectangle &rect)
{
    return ZVBitmapEffectsComputeClip(effects, rect);
}

// ---- Properties -----------------------------------------------------------------------------------

bool ZVBitmapEffectsGetProperty(ZVExecContext &ctxt, ZVObjectBitmapEffects *effects, ZVBitmapEffectKind kind,
                                ZVNameRef key, ZVExecValue &r_value)
{
    // An empty key counts as no key and asks for the whole effect as an array.
    bool keyed = key != nullptr && !ZVNameIsEmpty(key);
    const EffectKey *row = nullptr;
    // The key is checked before the presence of the effect, so a wrong key is an error even on an
    // object without that effect.
    if (keyed && !FindKey(key, kind, row))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    if (!ZVBitmapEffectsHas(effects, kind))
    {
        // An absent effect reads as the empty string, keyed or not, and not as its default values.
        ZVExecValueSetValue(r_value, ZVValueRetain(ZVEmptyString));
        return true;
    }
    const ZVBitmapEffect &effect = effects->effects[kind];
    ZVValueRef value = nullptr;
    if (keyed)
    {
        if (!FieldValue(ctxt, effect, row->field, value))
        {
            ctxt.status = kZVExecStatusError;
            return false;
        }
        ZVExecValueSetValue(r_value, value);
        return true;
    }
    ZVArrayRef array = nullptr;
    if (!ZVArrayCreateMutable(array))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    for (const EffectKey &entry : kKeys)
    {
        // The array holds just the keys that apply to this kind; a glow, for example, has no angle
        // in it.
        if ((entry.kinds & Bit(kind)) == 0)
            continue;
        ZVValueRef element = nullptr;
        bool stored = FieldValue(ctxt, effect, entry.field, element) &&
                      ZVArrayStoreElement(array, false, ZVNameLookupCString(entry.key), element);
        // The local reference is released on success and on failure alike. The array itself is
        // dropped only when a key fails, so the caller never gets a partly filled one.
        ZVValueRelease(element);
        if (!stored)
        {
            ZVValueRelease(array);
            ctxt.status = kZVExecStatusError;
            return false;
        }
    }
    ZVExecValueSetValue(r_value, array);
    return true;
}

bool ZVBitmapEffectsSetProperty(ZVExecContext &ctxt, ZVObjectBitmapEffects *&x_effects, ZVBitmapEffectKind kind,
                                ZVNameRef key, const ZVExecValue &p_value, bool &r_changed)
{
    r_changed = false;
    bool keyed = key != nullptr && !ZVNameIsEmpty(key);
    ZVExecValue copy;
    ZVValueRef value = nullptr;
    // The conversion works on a copy because p_value is const and stays with the caller.
    if (!ZVExecValueCopy(p_value, copy) || !ZVExecValueToValue(ctxt, copy.type, &copy, value))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    bool present = ZVBitmapEffectsHas(x_effects, kind);
    bool is_array = value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeArray;
    // Without a key, anything that is not a filled array removes the effect: empty, a number or
    // plain text.
    if (!keyed && (value == nullptr || ZVValueIsEmpty(value) || !is_array))
    {
        ZVValueRelease(value);
        if (!present)
            return true;
        x_effects->flags &= ~Bit(kind);
        // Taking out the last effect frees the record and clears the caller's pointer, so an
        // object without effects goes back to holding null.
        if (x_effects->flags == 0)
        {
            ZVBitmapEffectsFree(x_effects);
            x_effects = nullptr;
        }
        r_changed = true;
        return true;
    }
    // Changes go to a local copy, so a bad value halfway through an array leaves the record as it
    // was. An absent effect starts from its defaults: setting just the size of a new drop shadow
    // to 8 also gives it the default colour, angle and distance.
    ZVBitmapEffect effect = present ? x_effects->effects[kind] : DefaultEffect(kind);
    // Adding an effect is a change even if all its values equal the defaults.
    bool changed = !present;
    bool ok = true;
    if (keyed)
    {
        const EffectKey *row = nullptr;
        ok = FindKey(key, kind, row) && StoreField(ctxt, effect, row->field, value);
    }
    else
    {
        ZVArrayRef array = reinterpret_cast<ZVArrayRef>(value);
        // Walks the known keys rather than the array's own, so unknown or unsuitable entries are
        // ignored here, whereas a keyed set reports them. Keys missing from the array keep their
        // current value.
        for (const EffectKey &entry : kKeys)
        {
            if ((entry.kinds & Bit(kind)) == 0)
                continue;
            ZVValueRef element = nullptr;
            if (!ZVArrayFetchElement(array, false, ZVNameLookupCString(entry.key), element) || element == nullptr)
                continue;
            if (!StoreField(ctxt, effect, entry.field, element))
            {
                ok = false;
                break;
            }
        }
    }
    // Every way out of the two branches above passes here, so the converted value is released
    // exactly once before the error check.
    ZVValueRelease(value);
    if (!ok)
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    // Setting what is already there leaves r_changed false, so the caller can tell that nothing
    // needs to be redrawn.
    if (present && !SameEffect(effect, x_effects->effects[kind]))
        changed = true;
    if (!changed)
        return true;
    // The record is created only now, when there is an effect to keep; a failed or needless set
    // never leaves an empty record behind.
    if (x_effects == nullptr)
    {
        if (!ZVMemoryNew(x_effects))
        {
            ctxt.status = kZVExecStatusError;
            return false;
        }
        *x_effects = ZVObjectBitmapEffects();
    }
    // The flag and the values are stored together, since every reader looks at the flag before it
    // uses the entry.
    x_effects->flags |= Bit(kind);
    x_effects->effects[kind] = effect;
    r_changed = true;
    return true;
}
