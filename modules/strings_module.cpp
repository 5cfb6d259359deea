// The Strings module's text routines. Every comparison under the context uses the options its
// caseSensitive and formSensitive bytes select. "format" walks its format text as UTF-16 units
// and hands each numeric conversion, rebuilt, to the foundation's formatter; "merge" evaluates
// its spans in the running handler with error reports suppressed.

#include "modules/strings_module.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/handler.h"
#include "script/variable.h"

namespace
{

// One row of the encoding name table. The lookup compares reduced names with strcmp, so a name
// here must hold only lowercase letters and digits, with no hyphen or space; a row spelled "utf-8"
// would never match.
struct EncodingName
{
    const char *name;
    ZVStringEncoding encoding;
};

// Several names may share one code, as "native" and "cp1252" do. Codes 2 and 3 must stay equal to
// the two constants below, which divert those sets to this module's own byte routines.
const EncodingName kEncodingNames[] = {
    {"ascii", 0}, {"iso88591", 3}, {"macroman", 2}, {"native", 1}, {"utf16", 9}, {"utf16be", 6},
    {"utf16le", 5}, {"utf32", 10}, {"utf32be", 8}, {"utf32le", 7}, {"utf8", 4}, {"cp1252", 1},
};

// The code point property names: 0-56 boolean (17 has no row), 57-79 enumerated, 80 numeric,
// 81-86 code point mappings, 87-94 strings.
const char *const kBooleanProperties[] = {
    "Alphabetic", "ASCII Hex Digit", "Bidi Control", "Bidi Mirrored", "Dash", "Default Ignorable Codepoint",
    "Deprecated", "Diacritic", "Extender", "Full Composition Exclusion", "Grapheme Base", "Grapheme Extend",
    "Grapheme Link", "Hex Digit", "Hyphen", "ID Continue", "ID Start", "IDS Binary Operator",
    "IDS Trinary Operator", "Join Control", "Logical Order Exception", "Lowercase", "Math",
    "Noncharacter Codepoint", "Quotation Mark", "Radical", "Soft Dotted", "Terminal Punctuation",
    "Unified Ideograph", "Uppercase", "White Space", "XID Continue", "XID Start", "CASE SENSITIVE", "STerm",
    "Variation Selector", "NFD INERT", "NFKD INERT", "NFC INERT", "NFKC INERT", "SEGMENT STARTER",
    "Pattern Syntax", "Pattern White Space", "POSIX ALNUM", "POSIX BLANK", "POSIX GRAPH", "POSIX PRINT",
    "POSIX HEX DIGIT", "Cased", "Case Ignorable", "Changes When Lowercased", "Changes When Uppercased",
    "Changes When Titlecased", "Changes When Casefolded", "Changes When Casemapped",
    "Changes When NFKC Casefolded",
};
// Position gives the number: entry i stands for property 57 + i, so "Numeric Value" at index 23 is
// 80. Inserting, removing or reordering a row shifts every later property into the wrong number
// and possibly the wrong result kind.
const char *const kOtherProperties[] = {
    // 57-79
    "Bidi Class", "Block", "Canonical Combining Class", "Decomposition Type", "East Asian Width",
    "General Category", "Joining Group", "Joining Type", "Line Break", "Numeric Type", "Script",
    "Hangul Syllable Type", "NFD Quick Check", "NFKD Quick Check", "NFC Quick Check", "NFKC Quick Check",
    "LEAD CANONICAL COMBINING CLASS", "TRAIL CANONICAL COMBINING CLASS", "Grapheme Cluster Break",
    "Sentence Break", "Word Break", "Bidi Paired Bracket Type", "GENERAL CATEGORY MASK",
    // 80
    "Numeric Value",
    // 81-86
    "Bidi Mirroring Glyph", "Simple Case Folding", "Simple Lowercase Mapping", "Simple Titlecase Mapping",
    "Simple Uppercase Mapping", "Bidi Paired Bracket",
    // 87-94
    "Age", "Case Folding", "ISO Comment", "Lowercase Mapping", "Name", "Titlecase Mapping", "Unicode 1 Name",
    "Uppercase Mapping",
};

// Finds a property number by trying the boolean table and then the other one. Underscores become
// spaces in a private copy first, so "White_Space" matches the "White Space" row. r_property is
// written only when a row matches.
bool PropertyFromName(ZVStringRef name, uint32_t &r_property)
{
    ZVStringRef spaced = nullptr;
    if (!ZVStringMutableCopy(name, spaced) || !ZVStringReplaceChar(spaced, '_', ' ', kZVStringOptionCompareExact))
    {
        ZVValueRelease(spaced);
        return false;
    }
    bool found = false;
    for (uint32_t i = 0; !found && i < sizeof(kBooleanProperties) / sizeof(kBooleanProperties[0]); i++)
        if (ZVStringIsEqualToCString(spaced, kBooleanProperties[i], kZVStringOptionCompareFolded))
        {
            // Rows from index 17 on are moved up by one to step over the number without a row: "ID
            // Start" at index 16 stays 16, "IDS Binary Operator" at index 17 becomes 18.
            r_property = i < 17 ? i : i + 1;
            found = true;
        }
    for (uint32_t i = 0; !found && i < sizeof(kOtherProperties) / sizeof(kOtherProperties[0]); i++)
        if (ZVStringIsEqualToCString(spaced, kOtherProperties[i], kZVStringOptionCompareFolded))
        {
            r_property = 57 + i;
            found = true;
        }
    ZVValueRelease(spaced);
    return found;
}

// Raises a specific error code through the context, for failures a script should be able to tell
// apart.
void Fail(ZVExecContext &ctxt, int32_t code) { ZVExecContextLegacyThrow(ctxt, code); }
// Marks the context as failed without giving an error code. Callers must check the status before
// they use a result, since the output parameter may not have been written.
void FailQuietly(ZVExecContext &ctxt) { ctxt.status = kZVExecStatusError; }

// The table's two 8-bit sets beside the native one, which the foundation's encoder does not take:
// Mac OS Roman and ISO 8859-1, one byte a character and "?" for a character neither has (a
// surrogate pair is one character).
constexpr ZVStringEncoding kEncodingMacRoman = 2;
constexpr ZVStringEncoding kEncodingLatin1 = 3;

// Tells the encode and decode entry points whether to use the byte routines below instead of the
// foundation's converter.
bool IsEightBitSet(ZVStringEncoding code) { return code == kEncodingMacRoman || code == kEncodingLatin1; }

// Writes one byte per character into a buffer sized by UTF-16 units. That is always enough,
// because a unit yields at most one byte and a surrogate pair yields one for two units. The
// additional byte in the allocation keeps the request above zero for empty text.
bool EncodeEightBit(ZVStringRef text, ZVStringEncoding code, ZVDataRef &r_data)
{
    uint32_t length = ZVStringGetLength(text);
    uint8_t *bytes;
    if (!ZVMemoryAllocate(size_t(length) + 1, bytes))
        return false;
    uint32_t count = 0;
    for (uint32_t i = 0; i < length; i++)
    {
        unichar_t unit = ZVStringGetCharAtIndex(text, i);
        uint8_t byte = '?';
        // A complete surrogate pair is stepped over as a whole and leaves the single "?" already
        // in byte, so "a", U+1F600, "b" becomes the three bytes "a?b". A surrogate without its
        // partner falls through to the branches below.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length && ZVStringGetCharAtIndex(text, i + 1) >= 0xDC00 &&
            ZVStringGetCharAtIndex(text, i + 1) < 0xE000)
            i++;
        else if (code == kEncodingMacRoman)
        {
            if (!ZVUnicodeCharToMacRoman(unit, byte))
                byte = '?';
        }
        else if (unit < 0x100)
            byte = uint8_t(unit);
        bytes[count++] = byte;
    }
    if (ZVDataCreateWithBytesAndRelease(bytes, count, r_data))
        return true;
    // When the data value could not be made, the buffer still belongs to this function and has to
    // be freed here.
    ZVMemoryDeallocate(bytes);
    return false;
}

// The reverse of the encoder: each byte becomes exactly one UTF-16 unit, so the text has as many
// units as the data has bytes. The temporary unit buffer is freed whether or not the text was
// made.
bool DecodeEightBit(ZVDataRef data, ZVStringEncoding code, ZVStringRef &r_text)
{
    uint32_t count = ZVDataGetByteCount(data);
    const uint8_t *bytes = ZVDataGetBytePointer(data);
    unichar_t *chars;
    if (!ZVMemoryAllocate(size_t(count) * sizeof(unichar_t) + sizeof(unichar_t), chars))
        return false;
    for (uint32_t i = 0; i < count; i++)
        chars[i] = code == kEncodingMacRoman ? ZVMacRomanCharToUnicode(bytes[i]) : unichar_t(bytes[i]);
    bool made = ZVStringCreateWithChars(chars, count, r_text);
    ZVMemoryDeallocate(chars);
    return made;
}

// Joins a, an optional single native character and b in a mutable copy of a, then hands over an
// immutable result. The operands stay untouched. A null middle puts nothing between them, and a
// failure at any step is reported as out of memory.
template <typename T> void Concatenate(ZVExecContext &ctxt, ZVStringRef a, const T *middle, ZVStringRef b,
                                       ZVStringRef &r_result)
{
    ZVStringRef text = nullptr;
    if (!ZVStringMutableCopy(a, text) || (middle != nullptr && !ZVStringAppendNativeChars(text, middle, 1)) ||
        !ZVStringAppend(text, b) || !ZVStringCopyAndRelease(text, r_result))
    {
        ZVValueRelease(text);
        Fail(ctxt, kZVExecErrorOutOfMemory);
    }
}

// ---- Format ----

struct Arguments
{
    // Borrowed from the caller of the format routine; values are neither retained nor released
    // here.
    const ZVValueRef *values;
    uint32_t count;
    // Index of the next unread argument. It is shared by all conversions of one format call, so
    // each conversion resumes where the previous one stopped.
    uint32_t next;
};

// Takes the next argument and advances, or returns false once all are used, which makes a format
// with too few arguments fail. The value handed out is not retained, so the receiver must not
// release it.
bool ArgumentNext(Arguments &arguments, ZVValueRef &r_value)
{
    if (arguments.next >= arguments.count)
        return false;
    r_value = arguments.values[arguments.next++];
    return true;
}

bool IsHexDigit(unichar_t c) { return (c >= '0' && c <= '9') || ((c | 32) >= 'a' && (c | 32) <= 'f'); }
// Expects a digit already accepted by IsHexDigit. Setting bit 32 folds the letters to lowercase,
// so "B" and "b" both give 11.
uint32_t HexValue(unichar_t c) { return c <= '9' ? c - '0' : (c | 32) - 'a' + 10; }

// One conversion from position i (after the "%"); false for error 218.
bool FormatConversion(ZVExecContext &ctxt, ZVStringRef format, uint32_t length, uint32_t &x_index,
                      Arguments &arguments, ZVStringRef result)
{
    // Holds the rebuilt directive. The flag loop stops at 40 characters, the width adds at most 8
    // ("-1000000"), the precision at most 8 (".1000000"), then come the letter and the terminator:
    // 58 in all. Raising any of these limits means checking this size again.
    char directive[64];
    uint32_t n = 0;
    directive[n++] = '%';
    uint32_t i = x_index;
    bool zero_flag = false;
    // Reads as 0 past the end of the format, so the scanning below can look ahead without a length
    // test at each step.
    auto unit = [&](uint32_t k) -> unichar_t { return k < length ? ZVStringGetCharAtIndex(format, k) : 0; };
    // strchr also finds the terminator of its string, so a zero unit has to be excluded separately
    // or it would count as a flag. A leading "0" is taken here and not as part of the width:
    // "%05d" gives the flag 0 and the width 5.
    while (i < length && n < 40 && std::strchr(" #+-0", int(unit(i))) != nullptr && unit(i) != 0)
    {
        if (unit(i) == '0')
            zero_flag = true;
        directive[n++] = char(unit(i++));
    }
    bool has_width = false;
    int32_t width = 0;
    // Arguments are consumed in the order the stars appear and before the converted value: "%*.*f"
    // takes width, precision and then the number, three arguments in all.
    if (unit(i) == '*')
    {
        ZVValueRef value;
        double x;
        if (!ArgumentNext(arguments, value) || !ZVExecContextConvertToDoubleValue(ctxt, value, x) || std::fabs(x) > 1e6)
            return false;
        width = int32_t(ZVRoundHalfAwayToInteger(x));
        has_width = true;
        i++;
    }
    else
        while (unit(i) >= '0' && unit(i) <= '9')
        {
            width = width * 10 + int32_t(unit(i++) - '0');
            has_width = true;
            // Testing after every digit bounds the next multiplication, so a long run of digits is
            // refused before the 32-bit value can overflow. 1000000 itself is accepted.
            if (width > 1000000)
                return false;
        }
    bool has_precision = false;
    int32_t precision = 0;
    // A point with no digits after it leaves has_precision set with precision 0, so "%.f" is
    // rebuilt as "%.0f".
    if (unit(i) == '.')
    {
        i++;
        has_precision = true;
        if (unit(i) == '*')
        {
            ZVValueRef value;
            double x;
            if (!ArgumentNext(arguments, value) || !ZVExecContextConvertToDoubleValue(ctxt, value, x) ||
                std::fabs(x) > 1e6)
                return false;
            // A negative precision argument is replaced by 0 and not passed on, since a minus sign
            // after the point would not form a valid directive.
            precision = x < 0 ? 0 : int32_t(ZVRoundHalfAwayToInteger(x));
            i++;
        }
        else
            while (unit(i) >= '0' && unit(i) <= '9')
            {
                precision = precision * 10 + int32_t(unit(i++) - '0');
                if (precision > 1000000)
                    return false;
            }
    }
    bool half = false;
    // "l" is accepted and then dropped: integers are always passed on as 32-bit values and reals
    // as double, so a length modifier in the rebuilt directive would no longer fit the argument.
    if (unit(i) == 'l')
        i++;
    else if (unit(i) == 'h')
    {
        half = true;
        i++;
    }
    // The format ended before a conversion letter, as in "%" or "%5" at the very end, and the
    // whole format call fails.
    if (i >= length)
        return false;
    unichar_t letter = unit(i++);
    // The caller resumes after the letter, so the position is handed back before the value is
    // converted.
    x_index = i;
    // The resolved number is written in place of a star, so "%*d" with the argument 5 reaches the
    // formatter as "%5d". A negative width from an argument gives "%-5d", which printf rules read
    // as left justification.
    if (has_width)
        n += uint32_t(std::snprintf(directive + n, sizeof(directive) - n, "%d", width));
    if (has_precision)
        n += uint32_t(std::snprintf(directive + n, sizeof(directive) - n, ".%d", precision));
    ZVValueRef value;
    if (!ArgumentNext(arguments, value))
        return false;
    ZVStringRef piece = nullptr;
    switch (letter)
    {
    case 'E':
    case 'G':
    case 'e':
    case 'f':
    case 'g':
    {
        double x;
        if (!ZVExecContextConvertToDoubleValue(ctxt, value, x))
            return false;
        directive[n++] = char(letter);
        directive[n] = 0;
        if (!ZVStringFormat(piece, directive, x))
            return false;
        break;
    }
    case 'X':
    case 'c':
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    {
        double x;
        // Written as a negated "less than" so that a NaN, which fails every comparison, is refused
        // too. The bound lies just under the int64 limit of about 9.223e18, so the rounding below
        // stays in range.
        if (!ZVExecContextConvertToDoubleValue(ctxt, value, x) || !(std::fabs(x) < 9.2e18))
            return false;
        int64_t integer = ZVRoundHalfAwayToInteger(x);
        // Keeps the low 32 bits, so large values wrap instead of failing: 4294967297 becomes 1 and
        // 4294967295 becomes -1 under "d".
        int32_t v = int32_t(uint32_t(uint64_t(integer)));
        // "h" narrows to 16 bits before formatting, with a sign for "d" and "i" only: 65535 prints
        // as -1 under "%hd" and as 65535 under "%hu".
        if (half)
            v = (letter == 'd' || letter == 'i') ? int32_t(int16_t(v)) : int32_t(uint16_t(v));
        directive[n++] = char(letter == 'i' ? 'd' : letter);
        directive[n] = 0;
        if (!ZVStringFormat(piece, directive, v))
            return false;
        break;
    }
    case 's':
    {
        ZVStringRef text = nullptr;
        if (!ZVExecContextConvertToString(ctxt, value, text))
            return false;
        // Padding is done by hand here because the width counts characters, not UTF-16 units; text
        // holding a surrogate pair would otherwise be padded too little. If the mapping fails, the
        // unit count is used. This path writes straight to result and never fills piece.
        if (has_width)
        {
            ZVRange chars;
            uint32_t count = ZVStringGetLength(text);
            if (ZVStringMapRange(text, kZVStringRangeUnitCharacter, 0, count, chars))
                count = chars.length;
            bool ok = true;
            // The difference is signed 64-bit, so text longer than the width gives a negative pad
            // and no padding: width 3 with 5 characters gives -2. Width 5 with 2 characters adds
            // three.
            for (int64_t pad = int64_t(width < 0 ? -width : width) - count; ok && pad > 0; pad--)
                ok = ZVStringAppendNativeChar(result, zero_flag ? '0' : ' ');
            ok = ok && ZVStringAppend(result, text);
            ZVValueRelease(text);
            return ok;
        }
        // Without a width the text goes through the formatter's "@" directive, which takes a
        // string value and not a C string pointer.
        directive[n++] = '@';
        directive[n] = 0;
        bool ok = ZVStringFormat(piece, directive, text);
        ZVValueRelease(text);
        if (!ok)
            return false;
        break;
    }
    default:
        return false;
    }
    bool ok = ZVStringAppend(result, piece);
    ZVValueRelease(piece);
    return ok;
}

} // namespace

ZVStringCompareOptions ZVStringsCompareOptions(const ZVExecContext &ctxt) { return ZVExecContextGetCaseSensitivity(ctxt); }

// Reduces a name to lowercase letters and digits and looks that up, so "UTF-16BE" and "utf 16be"
// both become "utf16be". Nothing is written to r_encoding when the name is unknown.
bool ZVTextEncodingFromName(ZVStringRef name, ZVStringEncoding &r_encoding)
{
    char reduced[64];
    uint32_t n = 0;
    bool after_digit = false;
    uint32_t length = ZVStringGetLength(name);
    for (uint32_t i = 0; i < length; i++)
    {
        unichar_t c = ZVStringGetCharAtIndex(name, i);
        if (c >= 129)
        {
            after_digit = false;
            continue;
        }
        bool keep = false;
        if (c >= 'A' && c <= 'Z')
            c = unichar_t(c + 32);
        if (c >= 'a' && c <= 'z')
        {
            keep = true;
            after_digit = false;
        }
        else if (c >= '1' && c <= '9')
            keep = after_digit = true;
        else if (c == '0')
            keep = after_digit;
        if (keep)
        {
            // Leaves room for the terminator. More than 63 kept characters cannot match any row,
            // so a long name is refused instead of cut short.
            if (n + 1 >= sizeof(reduced))
                return false;
            reduced[n++] = char(c);
        }
    }
    reduced[n] = 0;
    for (const EncodingName &entry : kEncodingNames)
        if (std::strcmp(entry.name, reduced) == 0)
        {
            r_encoding = entry.encoding;
            return true;
        }
    return false;
}

// The kind of result depends on the context: with use_unicode set it is two bytes of data holding
// the code in low-byte-first order, so 8364 (0x20AC) gives AC 20; otherwise it is a text of one
// native character.
void ZVStringsEvalNumToChar(ZVExecContext &ctxt, uint32_t code, ZVValueRef &r_result)
{
    if (ctxt.use_unicode == 1)
    {
        uint8_t bytes[2] = {uint8_t(code), uint8_t(code >> 8)};
        ZVDataRef data;
        if (!ZVDataCreateWithBytes(bytes, 2, data))
            return FailQuietly(ctxt);
        r_result = reinterpret_cast<ZVValueRef>(data);
        return;
    }
    char_t c = char_t(code);
    ZVStringRef text;
    if (!ZVStringCreateWithNativeChars(&c, 1, text))
        return FailQuietly(ctxt);
    r_result = reinterpret_cast<ZVValueRef>(text);
}

// The counterpart of the number-to-character routine, reading the value as data in the same byte
// order. Empty input gives the empty string rather than a number.
void ZVStringsEvalCharToNum(ZVExecContext &ctxt, ZVValueRef character, ZVValueRef &r_result)
{
    ZVDataRef data = nullptr;
    if (!ZVExecContextConvertToData(ctxt, character, data))
        return FailQuietly(ctxt);
    uint32_t count = ZVDataGetByteCount(data);
    if (count == 0)
    {
        ZVValueRelease(data);
        r_result = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
        return;
    }
    const uint8_t *bytes = ZVDataGetBytePointer(data);
    uint32_t value;
    if (ctxt.use_unicode == 1)
        value = count < 2 ? 4294967295u : uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
    else
        value = bytes[0];
    ZVValueRelease(data);
    ZVNumberRef number;
    if (!ZVNumberCreateWithUnsignedInteger(value, number))
        return FailQuietly(ctxt);
    r_result = reinterpret_cast<ZVValueRef>(number);
}

// Codes above 255 give "?" instead of wrapping round to an unrelated character.
void ZVStringsEvalNumToNativeChar(ZVExecContext &ctxt, uint32_t code, ZVStringRef &r_result)
{
    char_t c = code > 255 ? char_t('?') : char_t(code);
    if (!ZVStringCreateWithNativeChars(&c, 1, r_result))
        FailQuietly(ctxt);
}

// Builds one code point as UTF-16. Codes below 65536 are stored as a single unit unchanged,
// surrogate values included, and codes above 1114111 (0x10FFFF) give the replacement character
// U+FFFD instead of an error.
void ZVStringsEvalNumToCodepoint(ZVExecContext &ctxt, uint32_t code, ZVStringRef &r_result)
{
    unichar_t units[2];
    uint32_t count = 1;
    if (code < 65536)
        units[0] = unichar_t(code);
    else if (code <= 1114111)
    {
        // The offset from 65536 is split into its upper and lower ten bits. For 128512 the offset
        // is 62976, giving 61 and 512, and so the units 0xD83D and 0xDE00.
        units[0] = unichar_t(0xD800 + ((code - 65536) >> 10));
        units[1] = unichar_t(0xDC00 + ((code - 65536) & 0x3FF));
        count = 2;
    }
    else
        units[0] = 0xFFFD;
    if (!ZVStringCreateWithChars(units, count, r_result))
        FailQuietly(ctxt);
}

// Empty text gives 0 and more than one unit is an error. A character that does not convert to
// exactly one native byte gives 63, the code of "?".
void ZVStringsEvalNativeCharToNum(ZVExecContext &ctxt, ZVStringRef character, uint32_t &r_result)
{
    uint32_t length = ZVStringGetLength(character);
    if (length == 0)
    {
        r_result = 0;
        return;
    }
    if (length > 1)
        return FailQuietly(ctxt);
    ZVDataRef data = nullptr;
    if (!ZVDataCreateWithNativeText(character, data) || ZVDataGetByteCount(data) != 1)
        r_result = 63;
    else
        r_result = ZVDataGetBytePointer(data)[0];
    ZVValueRelease(data);
}

// Accepts empty text (0), one unit, or one valid surrogate pair; anything else, such as two
// letters, fails with the status only. The property lookup depends on that failure to recognise
// input that is not one code point.
void ZVStringsEvalCodepointToNum(ZVExecContext &ctxt, ZVStringRef character, uint32_t &r_result)
{
    uint32_t length = ZVStringGetLength(character);
    if (length == 0)
    {
        r_result = 0;
        return;
    }
    unichar_t first = ZVStringGetCharAtIndex(character, 0);
    if (length == 1)
    {
        r_result = first;
        return;
    }
    unichar_t second = ZVStringGetCharAtIndex(character, 1);
    // Undoes the split made when a pair is built: 0xD83D and 0xDE00 give 61 * 1024 + 512 + 65536 =
    // 128512. A surrogate on its own was already returned as its unit value above.
    if (length == 2 && first >= 0xD800 && first < 0xDC00 && second >= 0xDC00 && second < 0xE000)
    {
        r_result = (uint32_t(first) - 55296) * 1024 + (uint32_t(second) - 56320) + 65536;
        return;
    }
    FailQuietly(ctxt);
}

void ZVStringsEvalNumToByte(ZVExecContext &ctxt, uint32_t code, ZVDataRef &r_result)
{
    // Only the low eight bits are kept, so 256 gives the byte 0 and 321 gives 65.
    uint8_t byte = uint8_t(code);
    if (!ZVDataCreateWithBytes(&byte, 1, r_result))
        FailQuietly(ctxt);
}

void ZVStringsEvalByteToNum(ZVExecContext &ctxt, ZVStringRef byte, uint32_t &r_result)
{
    uint32_t length = ZVStringGetLength(byte);
    // The length is tested before delegating, because the native routine would fail without an
    // error code and this function has one of its own.
    if (length > 1)
        return Fail(ctxt, kZVExecErrorByteToNum);
    if (length == 0)
    {
        r_result = 0;
        return;
    }
    ZVStringsEvalNativeCharToNum(ctxt, byte, r_result);
}

// Counts characters, not UTF-16 units, by mapping the full unit range to a character range. The
// unit count is the fallback when that mapping fails.
void ZVStringsEvalLength(ZVExecContext &ctxt, ZVStringRef text, uint32_t &r_result)
{
    uint32_t count = ZVStringGetLength(text);
    ZVRange chars;
    r_result = ZVStringMapRange(text, kZVStringRangeUnitCharacter, 0, count, chars) ? chars.length : count;
}

// Shared body of the two case routines. Mapping changes a string in place, so it works on a
// mutable copy and the caller's text stays as it was.
static void CaseMap(ZVExecContext &ctxt, ZVStringRef text, bool upper, ZVStringRef &r_result)
{
    ZVStringRef copy = nullptr;
    if (!ZVStringMutableCopy(text, copy) ||
        !(upper ? ZVStringUppercase(copy, ZVEngineSystemLocale) : ZVStringLowercase(copy, ZVEngineSystemLocale)) ||
        !ZVStringCopyAndRelease(copy, r_result))
    {
        ZVValueRelease(copy);
        FailQuietly(ctxt);
    }
}

void ZVStringsEvalToLower(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result) { CaseMap(ctxt, text, false, r_result); }
void ZVStringsEvalToUpper(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result) { CaseMap(ctxt, text, true, r_result); }

// The form name is matched without regard to case, so "nfkd" works. An unknown name raises its own
// error, while a failed normalization only marks the status.
void ZVStringsEvalNormalizeText(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef form, ZVStringRef &r_result)
{
    bool ok;
    if (ZVStringIsEqualToCString(form, "NFC", kZVStringOptionCompareCaseless))
        ok = ZVStringNormalizedCopyNFC(text, r_result);
    else if (ZVStringIsEqualToCString(form, "NFD", kZVStringOptionCompareCaseless))
        ok = ZVStringNormalizedCopyNFD(text, r_result);
    else if (ZVStringIsEqualToCString(form, "NFKC", kZVStringOptionCompareCaseless))
        ok = ZVStringNormalizedCopyNFKC(text, r_result);
    else if (ZVStringIsEqualToCString(form, "NFKD", kZVStringOptionCompareCaseless))
        ok = ZVStringNormalizedCopyNFKD(text, r_result);
    else
        return Fail(ctxt, kZVExecErrorNormalizeForm);
    if (!ok)
        FailQuietly(ctxt);
}

void ZVStringsEvalBidiDirection(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result)
{
    // Native text is always left to right; otherwise the first strong character decides.
    bool rtl = !ZVStringIsNative(text) && ZVStringGetFirstStrongDirection(text, 0) == 1;
    r_result = reinterpret_cast<ZVStringRef>(ZVValueRetain(ZVStringConstant(rtl ? "rtl" : "ltr")));
}

// Resolves the encoding name first, so an unknown name and a failed conversion raise different
// errors. The two 8-bit sets go to the encoder above, the other codes to the foundation.
void ZVStringsEvalTextEncode(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef encoding, ZVDataRef &r_result)
{
    ZVStringEncoding code;
    if (!ZVTextEncodingFromName(encoding, code))
        return Fail(ctxt, kZVExecErrorTextEncodeEncoding);
    if (!(IsEightBitSet(code) ? EncodeEightBit(text, code, r_result) : ZVStringEncodeToData(text, code, false, r_result)))
        Fail(ctxt, kZVExecErrorTextEncodeFailed);
}

void ZVStringsEvalTextDecode(ZVExecContext &ctxt, ZVDataRef data, ZVStringRef encoding, ZVStringRef &r_result)
{
    ZVStringEncoding code;
    if (!ZVTextEncodingFromName(encoding, code))
        return Fail(ctxt, kZVExecErrorTextDecodeEncoding);
    if (!(IsEightBitSet(code) ? DecodeEightBit(data, code, r_result) : ZVStringDecodeData(data, code, false, r_result)))
        Fail(ctxt, kZVExecErrorTextDecodeFailed);
}

// Checks that the input is one code point, finds the property number by name, then picks the
// result kind by number range. These ranges must agree with the order of the name tables above.
void ZVStringsEvalCodepointProperty(ZVExecContext &ctxt, ZVStringRef codepoint, ZVStringRef property,
                                    ZVValueRef &r_result)
{
    uint32_t code;
    // Kept so that the quiet failure of the helper below can be undone and replaced by the
    // specific error for input that is not one code point.
    ZVExecStatus saved = ctxt.status;
    uint32_t length = ZVStringGetLength(codepoint);
    if (length == 0 || length > 2)
        return Fail(ctxt, kZVExecErrorCodepointNotOne);
    ZVStringsEvalCodepointToNum(ctxt, codepoint, code);
    if (ZVExecContextHasError(ctxt))
    {
        ctxt.status = saved;
        return Fail(ctxt, kZVExecErrorCodepointNotOne);
    }
    uint32_t number;
    if (!PropertyFromName(property, number))
        return Fail(ctxt, kZVExecErrorCodepointProperty);
    bool ok = true;
    if (number <= 56)
        r_result = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVUnicodeHasBinaryProperty(code, number) ? ZVTrue : ZVFalse));
    else if (number <= 79)
    {
        int32_t value = ZVUnicodeGetIntProperty(code, number);
        const char *name = ZVUnicodeGetPropertyValueName(number, value);
        // Enumerated values come back as their names where one exists; the plain integer is the
        // fallback for a value without a name.
        if (name != nullptr)
        {
            ZVStringRef text;
            ok = ZVStringCreateWithCString(name, text);
            r_result = reinterpret_cast<ZVValueRef>(text);
        }
        else
        {
            ZVNumberRef n;
            ok = ZVNumberCreateWithInteger(value, n);
            r_result = reinterpret_cast<ZVValueRef>(n);
        }
    }
    else if (number == 80)
    {
        ZVNumberRef n;
        ok = ZVNumberCreateWithReal(ZVUnicodeGetNumericValue(code, number), n);
        r_result = reinterpret_cast<ZVValueRef>(n);
    }
    else if (number <= 86)
    {
        ZVStringRef text;
        // The mapping is itself a code point and goes through the same conversion as user codes,
        // so one above 65535 becomes a surrogate pair. That routine reports failure only through
        // the context, so the status is read here.
        ZVStringsEvalNumToCodepoint(ctxt, uint32_t(ZVUnicodeGetCodepointMapping(code, number)), text);
        ok = !ZVExecContextHasError(ctxt);
        if (ok)
            r_result = reinterpret_cast<ZVValueRef>(text);
    }
    else
    {
        const unichar_t *units = ZVUnicodeGetStringProperty(code, number);
        // The property string carries no length and ends at a zero unit, so it is counted first; a
        // null pointer counts as empty.
        uint32_t count = 0;
        while (units != nullptr && units[count] != 0)
            count++;
        ZVStringRef text;
        ok = ZVStringCreateWithChars(units, count, text);
        r_result = reinterpret_cast<ZVValueRef>(text);
    }
    if (!ok)
        FailQuietly(ctxt);
}

// True when every UTF-16 unit of the value's text is below 128, stopping at the first that is not.
// Empty text counts as ASCII.
void ZVStringsEvalIsAscii(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    ZVStringRef text = nullptr;
    r_result = false;
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return FailQuietly(ctxt);
    uint32_t length = ZVStringGetLength(text);
    r_result = true;
    for (uint32_t i = 0; r_result && i < length; i++)
        r_result = ZVStringGetCharAtIndex(text, i) < 128;
    ZVValueRelease(text);
}

void ZVStringsEvalIsNotAscii(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    ZVStringsEvalIsAscii(ctxt, value, r_result);
    r_result = !r_result;
}

void ZVStringsEvalConcatenate(ZVExecContext &ctxt, ZVStringRef a, ZVStringRef b, ZVStringRef &r_result)
{
    // The type is spelled out because a null pointer gives the template nothing to deduce it from.
    Concatenate<char_t>(ctxt, a, nullptr, b, r_result);
}

void ZVStringsEvalConcatenateWithSpace(ZVExecContext &ctxt, ZVStringRef a, ZVStringRef b, ZVStringRef &r_result)
{
    static const char_t kSpace = ' ';
    Concatenate(ctxt, a, &kSpace, b, r_result);
}

void ZVStringsEvalConcatenateWithComma(ZVExecContext &ctxt, ZVStringRef a, ZVStringRef b, ZVStringRef &r_result)
{
    static const char_t kComma = ',';
    Concatenate(ctxt, a, &kComma, b, r_result);
}

void ZVStringsEvalConcatenateBytes(ZVExecContext &ctxt, ZVDataRef a, ZVDataRef b, ZVDataRef &r_result)
{
    uint32_t n = ZVDataGetByteCount(a), m = ZVDataGetByteCount(b);
    // Added in 64 bits, since a 32-bit sum could wrap, allocate too little and let the copies
    // below run past the buffer.
    if (uint64_t(n) + m > 0xFFFFFFFFu)
        return Fail(ctxt, kZVExecErrorOutOfMemory);
    uint8_t *bytes = nullptr;
    // The extra byte keeps the request above zero when both operands are empty; it is not counted
    // in the result.
    if (!ZVMemoryAllocate(size_t(n) + m + 1, bytes))
        return Fail(ctxt, kZVExecErrorOutOfMemory);
    if (n > 0)
        std::memcpy(bytes, ZVDataGetBytePointer(a), n);
    if (m > 0)
        std::memcpy(bytes + n, ZVDataGetBytePointer(b), m);
    if (!ZVDataCreateWithBytesAndRelease(bytes, n + m, r_result))
        Fail(ctxt, kZVExecErrorOutOfMemory);
}

// Replaces in the caller's string itself, so x_target must be mutable.
void ZVStringsExecReplace(ZVExecContext &ctxt, ZVStringRef pattern, ZVStringRef replacement, ZVStringRef x_target)
{
    if (!ZVStringFindAndReplace(x_target, pattern, replacement, ZVExecContextGetCaseSensitivity(ctxt)))
        FailQuietly(ctxt);
}

// Builds the result left to right from three kinds of pieces: plain runs, backslash escapes and
// "%" conversions. A failed conversion drops everything built so far and raises the format error,
// while a failed append only marks the status.
void ZVStringsEvalFormat(ZVExecContext &ctxt, ZVStringRef format, const ZVValueRef *arguments, uint32_t count,
                         ZVStringRef &r_result)
{
    ZVStringRef result = nullptr;
    if (!ZVStringCreateMutable(0, result))
        return FailQuietly(ctxt);
    Arguments args = {arguments, count, 0};
    uint32_t length = ZVStringGetLength(format);
    uint32_t i = 0;
    bool ok = true;
    while (ok && i < length)
    {
        unichar_t c = ZVStringGetCharAtIndex(format, i);
        if (c != '%' && c != '\\')
        {
            uint32_t start = i;
            // Copies the whole run up to the next "%" or backslash at once. The first unit is
            // already known to be plain, so the run is never empty and the outer loop moves
            // forward.
            while (i < length && (c = ZVStringGetCharAtIndex(format, i)) != '%' && c != '\\')
                i++;
            ok = ZVStringAppendSubstring(result, format, start, i - start);
            continue;
        }
        if (c == '\\')
        {
            i++;
            unichar_t e = i < length ? ZVStringGetCharAtIndex(format, i) : 0;
            uint32_t byte = 0;
            static const char kEscapes[] = "\"\'?\\abfnrtv";
            // Paired by position with the letters above, so both arrays must change together: "n"
            // is the eighth letter and gives 10.
            static const uint8_t kValues[] = {34, 39, 63, 92, 7, 8, 12, 10, 13, 9, 11};
            // Zero is excluded because strchr would match the string's terminator and index past
            // the value table; units of 128 and up are excluded because narrowing them to a char
            // could produce a false match.
            const char *hit = e != 0 && e < 128 ? std::strchr(kEscapes, int(e)) : nullptr;
            if (hit != nullptr)
            {
                byte = kValues[hit - kEscapes];
                i++;
            }
            else if (e >= '0' && e <= '7')
            {
                // Takes up to three octal digits and keeps the low byte: "\101" gives 65 and
                // "\777" gives 255. A fourth digit is left as plain text.
                for (int k = 0; k < 3 && i < length; k++)
                {
                    unichar_t d = ZVStringGetCharAtIndex(format, i);
                    if (d < '0' || d > '7')
                        break;
                    byte = (byte * 8 + (d - '0')) & 0xFF;
                    i++;
                }
            }
            else if (e == 'x' && i + 1 < length && IsHexDigit(ZVStringGetCharAtIndex(format, i + 1)))
            {
                byte = HexValue(ZVStringGetCharAtIndex(format, i + 1));
                // The second hex digit is optional: "\x41" gives 65 and "\x4" gives 4. The
                // position still stands on the "x", so the common step below passes it and one
                // digit, and this branch adds one more for the second.
                if (i + 2 < length && IsHexDigit(ZVStringGetCharAtIndex(format, i + 2)))
                {
                    byte = byte * 16 + HexValue(ZVStringGetCharAtIndex(format, i + 2));
                    i++;
                }
                i += 2;
            }
            else if (i < length)
                i++; // any other unit gives the character 0 and is consumed
            ok = ZVStringAppendNativeChar(result, char_t(byte));
            continue;
        }
        // "%"
        if (i + 1 < length && ZVStringGetCharAtIndex(format, i + 1) == '%')
        {
            ok = ZVStringAppendNativeChar(result, '%');
            i += 2;
            continue;
        }
        i++;
        if (!FormatConversion(ctxt, format, length, i, args, result))
        {
            ZVValueRelease(result);
            return Fail(ctxt, kZVExecErrorFormat);
        }
    }
    if (!ok || !ZVStringCopyAndRelease(result, r_result))
    {
        if (!ok)
            ZVValueRelease(result);
        FailQuietly(ctxt);
    }
}

// Replaces each "[[expression]]" and "<?script?>" span in a mutable copy of the text by its value.
// A span that cannot be evaluated stays in the text as written, whereas failing to convert a value
// to text or to edit the copy fails the whole merge.
void ZVStringsEvalMerge(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result)
{
    if (ZVStringIsEmpty(text))
    {
        r_result = reinterpret_cast<ZVStringRef>(ZVValueRetain(ZVEmptyString));
        return;
    }
    ZVStringRef result = nullptr;
    if (!ZVStringMutableCopy(text, result))
        return FailQuietly(ctxt);
    uint32_t position = 0;
    // The length is read again on every pass because replacements change it.
    while (position + 2 <= ZVStringGetLength(result))
    {
        uint32_t length = ZVStringGetLength(result);
        unichar_t a = ZVStringGetCharAtIndex(result, position), b = ZVStringGetCharAtIndex(result, position + 1);
        bool script = a == '<' && b == '?';
        bool expression = a == '[' && b == '[';
        if (!script && !expression)
        {
            position++;
            continue;
        }
        // Find the end of the span.
        uint32_t end = 0;
        bool found = false;
        // Counts open single brackets so that indexes inside an expression do not end the span
        // early. In "[[a[1]]]" the first "]" closes the index, and the span ends at the next two,
        // leaving "a[1]" as the expression.
        int32_t depth = 0;
        for (uint32_t k = position + 2; k + 1 < length + 1 && k < length; k++)
        {
            unichar_t c = ZVStringGetCharAtIndex(result, k);
            unichar_t d = k + 1 < length ? ZVStringGetCharAtIndex(result, k + 1) : 0;
            if (script)
            {
                if (c == '?' && d == '>')
                {
                    end = k;
                    found = true;
                    break;
                }
                continue;
            }
            if (c == ']' && d == ']' && depth == 0)
            {
                end = k;
                found = true;
                break;
            }
            if (c == '[')
                depth++;
            else if (c == ']')
                depth--;
        }
        if (!found)
        {
            // Only the opening unit is passed when no end is found, so a complete span later in
            // the text is still merged.
            position++;
            continue;
        }
        // end is the position of the closing pair. For "[[ab]]" at position 0 it is 4, so the
        // inner length is 2 and the span length 6, both markers included.
        uint32_t inner_start = position + 2, inner_length = end - inner_start, span_length = end + 2 - position;
        ZVStringRef replacement = nullptr;
        bool keep = false;
        if (inner_length > 0)
        {
            ZVStringRef inner = nullptr;
            if (!ZVStringCopySubstring(result, inner_start, inner_length, inner))
            {
                ZVValueRelease(result);
                return FailQuietly(ctxt);
            }
            ZVExecContext copy;
            // The span runs in a copy of the context with a normal status, so an error inside it
            // can be seen and discarded without failing the caller's context.
            ZVExecContextCopy(copy, ctxt);
            copy.status = kZVExecStatusNormal;
            ZVValueRef value = nullptr;
            // Must be balanced by the decrement below. Nothing between the two returns, and an
            // early exit added there would leave error reports suppressed for later code.
            ZVErrorSuppressionCount++;
            // With no running handler there is nothing to evaluate in, so the span is kept as it
            // stands.
            if (ctxt.handler == nullptr)
                keep = true;
            else if (expression)
            {
                if (!ZVHandlerEvalExpression(ctxt.handler, copy, inner, value))
                    keep = true;
            }
            else
            {
                ZVHandlerDoScript(ctxt.handler, copy, inner, ctxt.line, ctxt.column);
                // A script yields no value of its own; what it leaves in the result variable
                // becomes the replacement. The value is retained before the result is cleared, so
                // the merge holds its own reference. A failed script leaves value null and is
                // caught by the status test below.
                if (!ZVExecStatusIsError(copy.status) && copy.status != kZVExecStatusNotHandled)
                {
                    ZVVariable *variable = ZVresult;
                    if (variable == nullptr)
                        variable = ZVVariableLookupGlobalWithCString("ZVresult");
                    if (variable != nullptr)
                        value = ZVValueRetain(ZVVariableGetValue(variable));
                    ZVExecContextClearResult(copy);
                }
            }
            ZVErrorSuppressionCount--;
            if (ZVExecStatusIsError(copy.status) || copy.status == kZVExecStatusNotHandled)
                keep = true;
            ZVExecContextDestroy(copy);
            ZVValueRelease(inner);
            // A span that ran but gave no value is replaced by empty text. The conversion uses the
            // caller's context, not the copy, so its failure ends the merge.
            if (!keep && !ZVExecContextConvertToString(ctxt, value != nullptr ? value : reinterpret_cast<ZVValueRef>(ZVEmptyString), replacement))
            {
                ZVValueRelease(value);
                ZVValueRelease(result);
                return FailQuietly(ctxt);
            }
            ZVValueRelease(value);
        }
        else
            replacement = reinterpret_cast<ZVStringRef>(ZVValueRetain(ZVEmptyString));
        if (keep)
        {
            // Skips the kept span as a whole, so openings nested inside it are not tried on their
            // own.
            position += span_length;
            continue;
        }
        bool ok = ZVStringReplaceRange(result, position, span_length, replacement);
        // Moves past the inserted text, so markers that a value itself contains are not evaluated
        // again and a value holding its own expression cannot loop forever.
        position += ZVStringGetLength(replacement);
        ZVValueRelease(replacement);
        if (!ok)
        {
            ZVValueRelease(result);
            return FailQuietly(ctxt);
        }
    }
    if (!ZVStringCopyAndRelease(result, r_result))
        FailQuietly(ctxt);
}
