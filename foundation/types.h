// The value kinds of the foundation library and the references that name them. Every value is
// a heap record that starts with the common header below; the kinds' own records follow it and
// are private to their files.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint32_t ZVValueTypeCode;
enum : ZVValueTypeCode
{
    kZVValueTypeCodeNull = 0,
    kZVValueTypeCodeBoolean = 1,
    kZVValueTypeCodeNumber = 2,
    kZVValueTypeCodeName = 3,
    kZVValueTypeCodeString = 4,
    kZVValueTypeCodeData = 5,
    kZVValueTypeCodeArray = 6,
    kZVValueTypeCodeList = 7,
    kZVValueTypeCodeSet = 8,
    kZVValueTypeCodeCustom = 11,
};

// The first two words of every value record.
struct __ZVValue
{
    int32_t references;
    uint32_t flags; // bits 28-31 type code, bit 27 interned, bits 0-26 the kind's own
};

enum : uint32_t
{
    kZVValueFlagTypeCodeShift = 28,
    kZVValueFlagInterned = 1u << 27,
    kZVValueFlagKindMask = (1u << 27) - 1,
};

struct __ZVNumber;
struct __ZVName;
struct __ZVString;
struct __ZVData;
struct __ZVArray;
struct __ZVList;
struct __ZVSet;
struct __ZVCustomValue;

typedef __ZVValue *ZVValueRef;
typedef __ZVValue *ZVNullRef;
typedef __ZVValue *ZVBooleanRef;
typedef __ZVNumber *ZVNumberRef;
typedef __ZVName *ZVNameRef;
typedef __ZVString *ZVStringRef;
typedef __ZVData *ZVDataRef;
typedef __ZVArray *ZVArrayRef;
typedef __ZVList *ZVListRef;
typedef __ZVSet *ZVSetRef;
typedef __ZVCustomValue *ZVCustomValueRef;

// Locales are records of their own, not values.
struct __ZVLocale;
typedef __ZVLocale *ZVLocaleRef;

// UTF-16 code unit and native (Windows-1252) character.
typedef uint16_t unichar_t;
typedef uint8_t char_t;
typedef uint32_t codepoint_t;

// A {start, count} range of code units; a count of UINT32_MAX reaches the end.
struct ZVRange
{
    uint32_t offset;
    uint32_t length;
};

inline ZVRange ZVRangeMake(uint32_t offset, uint32_t length) { return ZVRange{offset, length}; }

typedef uint32_t ZVStringCompareOptions;
enum : ZVStringCompareOptions
{
    kZVStringOptionCompareExact = 0,
    kZVStringOptionCompareNonliteral = 1,  // normalised
    kZVStringOptionCompareFolded = 2,      // normalised and case-folded
    kZVStringOptionCompareCaseless = 3,    // case-folded
};

typedef uint32_t ZVStringEncoding;
enum : ZVStringEncoding
{
    kZVStringEncodingASCII = 0,
    kZVStringEncodingNative = 1,
    kZVStringEncodingUTF8 = 4,
    kZVStringEncodingUTF16LE = 5,
    kZVStringEncodingUTF16BE = 6,
    kZVStringEncodingUTF32LE = 7,
    kZVStringEncodingUTF32BE = 8,
    kZVStringEncodingUTF16 = 9,  // host order
    kZVStringEncodingUTF32 = 10, // host order
};

// Every record is freed through these; releasing nothing is allowed.
void ZVValueRelease(ZVValueRef value);
template <typename T> inline void ZVValueRelease(T *value) { ZVValueRelease(reinterpret_cast<ZVValueRef>(value)); }
