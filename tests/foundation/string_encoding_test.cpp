// String encodings, judged by Python's codecs: every text of a table is encoded with every
// encoding and compared byte for byte with what python3 makes of the same text, and every byte
// sequence of a second table (well-formed and ill-formed) is decoded and compared with Python's
// decoding of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "support/python_judge.h"

namespace
{

class StringEncodingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

typedef std::vector<unichar_t> Units;
typedef std::vector<uint8_t> Bytes;

using ::Hex;
std::string Hex(const Bytes &bytes) { return Hex(bytes.data(), bytes.size()); }

Bytes FromHex(const std::string &hex)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The units as UTF-16 little-endian bytes, the form in which texts travel to and from Python.
std::string UnitsHex(const Units &units)
{
    Bytes bytes;
    for (unichar_t unit : units)
    {
        bytes.push_back(uint8_t(unit));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return Hex(bytes);
}

Units StringUnits(ZVStringRef string)
{
    Units units(ZVStringGetLength(string));
    if (!units.empty())
        ZVStringGetChars(string, 0, uint32_t(units.size()), units.data());
    return units;
}

// Runs a Python program with the arguments; answers its standard output split into lines.
// The encodings in the order the judges print them, with Python's name for each.
struct EncodingColumn
{
    ZVStringEncoding encoding;
    const char *python;
};
const EncodingColumn kColumns[] = {
    {kZVStringEncodingASCII, "ascii"},       {kZVStringEncodingNative, "native"},
    {kZVStringEncodingUTF8, "utf-8"},        {kZVStringEncodingUTF16LE, "utf-16-le"},
    {kZVStringEncodingUTF16BE, "utf-16-be"}, {kZVStringEncodingUTF32LE, "utf-32-le"},
    {kZVStringEncodingUTF32BE, "utf-32-be"}, {kZVStringEncodingUTF16, "utf-16-le"},
    {kZVStringEncodingUTF32, "utf-32-le"},
};

// Python's side. The native set is Windows-1252 with its five undefined bytes standing for the C1
// code points of the same value (Python's cp1252 leaves them undefined). A character without a
// native form is one "?". UTF-16 keeps unpaired surrogates as they are; UTF-8 and UTF-32 write
// them as U+FFFD; decoding replaces what is ill-formed with U+FFFD.
const char kJudge[] = R"PY(
import sys
C1 = (0x81, 0x8d, 0x8f, 0x90, 0x9d)

def native(text):
    out = bytearray()
    for ch in text:
        if ord(ch) in C1:
            out.append(ord(ch))
            continue
        try:
            out += ch.encode('cp1252')
        except UnicodeEncodeError:
            out += b'?'
    return bytes(out)

def encode(text, name):
    if name == 'native':
        return native(text)
    if name == 'ascii':
        return bytes(b if b < 0x80 else 0x3f for b in native(text))
    if name.startswith('utf-16'):
        return text.encode(name, 'surrogatepass')
    # Pairs are joined by the UTF-16 decoding below, so what remains of surrogates is unpaired.
    return ''.join('\ufffd' if 0xd800 <= ord(ch) <= 0xdfff else ch for ch in text).encode(name)

def decode(data, name):
    if name in ('native', 'ascii'):
        return ''.join(chr(b) if b in C1 else bytes([b]).decode('cp1252') for b in data)
    if name.startswith('utf-16'):
        return data[:len(data) // 2 * 2].decode(name, 'surrogatepass')
    if name.startswith('utf-32'):
        return data[:len(data) // 4 * 4].decode(name, 'replace')
    return data.decode(name, 'replace')

mode, names = sys.argv[1], sys.argv[2].split(',')
for arg in sys.argv[3:]:
    data = bytes.fromhex(arg[1:])
    if mode == 'encode':
        text = data.decode('utf-16-le', 'surrogatepass')
        print(' '.join(encode(text, name).hex() for name in names))
    else:
        print(' '.join(decode(data, name).encode('utf-16-le', 'surrogatepass').hex() for name in names))
)PY";

std::string ColumnNames()
{
    std::string names;
    for (const EncodingColumn &column : kColumns)
        names += std::string(names.empty() ? "" : ",") + column.python;
    return names;
}

// Python's answers, one row per input, one column per encoding. Arguments carry a leading "x"
// so that an empty input is still an argument.
std::vector<std::vector<std::string>> Judge(const char *mode, const std::vector<std::string> &hex_inputs)
{
    std::vector<std::string> args = {mode, ColumnNames()};
    for (const std::string &hex : hex_inputs)
        args.push_back("x" + hex);
    std::vector<std::vector<std::string>> rows;
    for (const std::string &line : RunPython(kJudge, args))
    {
        std::vector<std::string> row;
        size_t start = 0;
        while (true)
        {
            size_t space = line.find(' ', start);
            row.push_back(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
            if (space == std::string::npos)
                break;
            start = space + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

// Texts to encode, as UTF-16 units: native text, the native set's characters above U+00FF and
// its C1 bytes, Latin-1, text outside the native set, surrogate pairs, byte-order marks, NUL,
// the last code point and unpaired surrogates.
const Units kTexts[] = {
    {},
    {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'},
    {'c', 'a', 'f', 0xE9},
    {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D,
     0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E,
     0x0178},
    {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xC6, 0xD8, 0xC5, 0xFF, 0xDF},
    {0x0395, 0x03BB, 0x03BB, ' ', 0x041A, 0x0438, ' ', 0x4E2D, 0x6587, ' ', 0x05E9, 0x05DC, 0x05D5, 0x05DD},
    {0xD83D, 0xDE00, ' ', 'g', 'r', 'i', 'n', ' ', 0xD834, 0xDD1E, 0xD83C, 0xDDEB, 0xD83C, 0xDDF7},
    {0xFEFF, 'B', 'O', 'M'},
    {0xFFFE, 0xFEFF, 0x20AC},
    {'a', 0, 'b'},
    {'e', 0x0301, ' ', 0xFFFD, ' ', 0xFFFF, ' ', 0xDBFF, 0xDFFF, ' ', 0xD800, 0xDC00},
    {0xDC00, 'x'},
    {'e', 'n', 'd', 0xD83D},
    {0xDE00, 0xD83D},
};

// The fixed texts, then seeded random ones over units that stress the encoders: native and
// non-native characters, the C1 bytes, NUL, both surrogate halves and the noncharacters.
std::vector<Units> Texts()
{
    std::vector<Units> texts(std::begin(kTexts), std::end(kTexts));
    const unichar_t alphabet[] = {'A', 0, 0x7F, 0x81, 0xE9, 0xFF, 0x20AC, 0x0100, 0x07FF, 0x0800, 0x4E2D,
                                  0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0xFEFF, 0xFFFD, 0xFFFF};
    std::mt19937 random(5);
    for (int i = 0; i < 300; i++)
    {
        Units text(random() % 9);
        for (unichar_t &unit : text)
            unit = alphabet[random() % std::size(alphabet)];
        texts.push_back(text);
    }
    return texts;
}

// A high surrogate followed by a unit other than a low surrogate: UTF-32 refuses such text.
bool HasBrokenPair(const Units &units)
{
    for (size_t i = 0; i + 1 < units.size(); i++)
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && !(units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF))
            return true;
    return false;
}

// Makes the string of a text twice: as the creators store it (native whenever possible) and in
// UTF-16 storage, so both encoder paths are judged.
std::vector<ZVStringRef> StringsOf(const Units &units)
{
    std::vector<ZVStringRef> strings;
    ZVStringRef created = nullptr, unicode = nullptr;
    if (ZVStringCreateWithChars(units.data(), uint32_t(units.size()), created))
        strings.push_back(created);
    if (ZVStringCreateMutableUnicode(0, unicode) && ZVStringAppendChars(unicode, units.data(), uint32_t(units.size())))
        strings.push_back(unicode);
    return strings;
}

TEST_F(StringEncodingTest, EncodesEveryTextAsPythonDoes)
{
    std::vector<Units> texts = Texts();
    std::vector<std::string> inputs;
    for (const Units &text : texts)
        inputs.push_back(UnitsHex(text));
    std::vector<std::vector<std::string>> expected = Judge("encode", inputs);
    ASSERT_EQ(expected.size(), inputs.size()) << "python3 did not answer";

    for (size_t t = 0; t < inputs.size(); t++)
        for (ZVStringRef string : StringsOf(texts[t]))
        {
            ASSERT_EQ(StringUnits(string), texts[t]);
            for (size_t c = 0; c < std::size(kColumns); c++)
            {
                SCOPED_TRACE("text " + inputs[t] + ", encoding " + std::to_string(kColumns[c].encoding) +
                             (ZVStringIsNative(string) ? ", native storage" : ", UTF-16 storage"));
                uint8_t *bytes = nullptr;
                uint32_t count = 0;
                bool utf32 = kColumns[c].encoding == kZVStringEncodingUTF32LE ||
                             kColumns[c].encoding == kZVStringEncodingUTF32BE ||
                             kColumns[c].encoding == kZVStringEncodingUTF32;
                if (utf32 && HasBrokenPair(texts[t]))
                {
                    EXPECT_FALSE(ZVStringEncode(string, kColumns[c].encoding, false, bytes, count));
                    continue;
                }
                ASSERT_TRUE(ZVStringEncode(string, kColumns[c].encoding, false, bytes, count));
                EXPECT_EQ(Hex(bytes, count), expected[t][c]);
                ZVMemoryDeallocate(bytes);
            }
            ZVValueRelease(string);
        }
}

// Byte sequences to decode: the encodings of the texts above, then ill-formed input.
const char *const kMalformed[] = {
    // UTF-8: truncated sequences, alone, before ASCII and at the end.
    "c3", "c341", "e282", "e28241", "f09f98", "61f09f9862", "e2",
    // UTF-8: overlong forms of "/" and NUL, surrogates (also as a pair), beyond U+10FFFF, bytes
    // that never start a sequence, a byte-order mark (kept as U+FEFF).
    "c0af", "e080af", "f08080af", "c080", "eda080", "edbfbf", "eda0bdedb880", "f4908080", "f5808080",
    "ff", "fe", "80bf41", "efbbbf41", "f4", "e0a0",
    // UTF-16: odd lengths, lone surrogates, a pair, byte-order marks.
    "41", "410042", "00d84100", "00dc", "3dd800de", "fffe4100", "feff0041",
    // UTF-32: beyond U+10FFFF, surrogates, all ones, a supplementary character, trailing bytes.
    "00001100", "0000d800", "00d80000", "ffffffff", "00f60100", "0001f600", "4100000042", "41000000420000",
    "fffe000041000000",
};

TEST_F(StringEncodingTest, DecodesEveryInputAsPythonDoes)
{
    std::vector<std::string> inputs;
    for (const Units &text : Texts())
        for (ZVStringRef string : StringsOf(text))
        {
            for (const EncodingColumn &column : kColumns)
            {
                uint8_t *bytes = nullptr;
                uint32_t count = 0;
                if (ZVStringEncode(string, column.encoding, false, bytes, count))
                {
                    inputs.push_back(Hex(bytes, count));
                    ZVMemoryDeallocate(bytes);
                }
            }
            ZVValueRelease(string);
        }
    for (const char *hex : kMalformed)
        inputs.push_back(hex);
    // Seeded random bytes over lead, continuation and boundary bytes of UTF-8, surrogate halves
    // of UTF-16 and values around U+10FFFF of UTF-32.
    const uint8_t alphabet[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF,
                                0xD8, 0xDC, 0x3D, 0x10, 0x11};
    std::mt19937 random(5);
    for (int i = 0; i < 400; i++)
    {
        Bytes bytes(random() % 13);
        for (uint8_t &byte : bytes)
            byte = alphabet[random() % std::size(alphabet)];
        inputs.push_back(Hex(bytes));
    }
    std::vector<std::vector<std::string>> expected = Judge("decode", inputs);
    ASSERT_EQ(expected.size(), inputs.size()) << "python3 did not answer";

    for (size_t i = 0; i < inputs.size(); i++)
    {
        Bytes bytes = FromHex(inputs[i]);
        for (size_t c = 0; c < std::size(kColumns); c++)
        {
            SCOPED_TRACE("bytes " + inputs[i] + ", encoding " + std::to_string(kColumns[c].encoding));
            ZVStringRef string = nullptr;
            ASSERT_TRUE(ZVStringCreateWithBytes(bytes.data(), uint32_t(bytes.size()), kColumns[c].encoding, false, string));
            Units units = StringUnits(string);
            EXPECT_EQ(UnitsHex(units), expected[i][c]);
            // Stored natively exactly when every character has a native form.
            bool all_native = true;
            for (unichar_t unit : units)
            {
                char_t c;
                all_native = all_native && ZVUnicodeCharToNative(unit, c);
            }
            EXPECT_EQ(ZVStringIsNative(string), all_native);
            ZVValueRelease(string);
        }
    }
}

struct EncodeCase
{
    Units text;
    ZVStringEncoding encoding;
    const char *bytes;
};

TEST_F(StringEncodingTest, EncodesTheSmallCases)
{
    const EncodeCase cases[] = {
        {{'c', 'a', 'f', 0xE9}, kZVStringEncodingASCII, "6361663f"},
        {{'c', 'a', 'f', 0xE9}, kZVStringEncodingNative, "636166e9"},
        {{0x20AC}, kZVStringEncodingUTF16BE, "20ac"},
        {{0x20AC}, kZVStringEncodingUTF16LE, "ac20"},
        {{0xD83D, 0xDE00}, kZVStringEncodingUTF32LE, "00f60100"},
        {{0xD83D, 0xDE00}, kZVStringEncodingUTF32BE, "0001f600"},
        {{0xD83D, 0xDE00}, kZVStringEncodingNative, "3f"},
        // No byte-order mark is ever written.
        {{'A'}, kZVStringEncodingUTF16, "4100"},
        {{'A'}, kZVStringEncodingUTF32, "41000000"},
        {{'A'}, kZVStringEncodingUTF8, "41"},
        // An unpaired surrogate is written as U+FFFD to UTF-8.
        {{0xD800}, kZVStringEncodingUTF8, "efbfbd"},
        {{}, kZVStringEncodingUTF16BE, ""},
    };
    for (const EncodeCase &c : cases)
    {
        ZVStringRef string;
        ASSERT_TRUE(ZVStringCreateWithChars(c.text.data(), uint32_t(c.text.size()), string));
        uint8_t *bytes = nullptr;
        uint32_t count = 0;
        ASSERT_TRUE(ZVStringEncode(string, c.encoding, false, bytes, count));
        EXPECT_EQ(Hex(bytes, count), c.bytes) << "encoding " << c.encoding;
        ZVMemoryDeallocate(bytes);
        ZVValueRelease(string);
    }
}

struct DecodeCase
{
    const char *bytes;
    ZVStringEncoding encoding;
    Units text;
};

TEST_F(StringEncodingTest, DecodesTheSmallCases)
{
    const DecodeCase cases[] = {
        // A last odd byte of UTF-16 is ignored.
        {"410042", kZVStringEncodingUTF16LE, {'A'}},
        {"004142", kZVStringEncodingUTF16BE, {'A'}},
        {"00f60100", kZVStringEncodingUTF32LE, {0xD83D, 0xDE00}},
        // UTF-32 values beyond U+10FFFF and surrogates become U+FFFD.
        {"00001100", kZVStringEncodingUTF32LE, {0xFFFD}},
        {"0000d800", kZVStringEncodingUTF32BE, {0xFFFD}},
        {"ffff1000", kZVStringEncodingUTF32LE, {0xDBFF, 0xDFFF}},
        // The 1 to 3 bytes after the last whole UTF-32 value are ignored.
        {"41000000420000", kZVStringEncodingUTF32LE, {'A'}},
        // Overlong and truncated UTF-8 become U+FFFD; a lone UTF-16 surrogate is kept.
        {"c0af", kZVStringEncodingUTF8, {0xFFFD, 0xFFFD}},
        {"c341", kZVStringEncodingUTF8, {0xFFFD, 'A'}},
        {"00d8", kZVStringEncodingUTF16LE, {0xD800}},
        // ASCII takes every byte as a native character.
        {"e980", kZVStringEncodingASCII, {0xE9, 0x20AC}},
        {"", kZVStringEncodingUTF8, {}},
    };
    for (const DecodeCase &c : cases)
    {
        Bytes bytes = FromHex(c.bytes);
        ZVStringRef string;
        ASSERT_TRUE(ZVStringCreateWithBytes(bytes.data(), uint32_t(bytes.size()), c.encoding, false, string));
        EXPECT_EQ(StringUnits(string), c.text) << c.bytes << " encoding " << c.encoding;
        ZVValueRelease(string);
    }
}

TEST_F(StringEncodingTest, UnknownEncodingsFail)
{
    ZVStringRef string;
    ASSERT_TRUE(ZVStringCreateWithCString("abc", string));
    const uint8_t bytes[] = {'a', 'b', 'c'};
    for (ZVStringEncoding encoding : {2u, 3u, 11u, 0xFFFFFFFFu})
    {
        uint8_t *out = nullptr;
        uint32_t count = 0;
        EXPECT_FALSE(ZVStringEncode(string, encoding, false, out, count)) << encoding;
        ZVStringRef decoded = nullptr;
        EXPECT_FALSE(ZVStringCreateWithBytes(bytes, 3, encoding, false, decoded)) << encoding;
        EXPECT_EQ(decoded, nullptr);

        uint8_t *buffer;
        ASSERT_TRUE(ZVMemoryAllocateCopy(bytes, 3, buffer));
        EXPECT_FALSE(ZVStringCreateWithBytesAndRelease(buffer, 3, encoding, false, decoded)) << encoding;
        ZVMemoryDeallocate(buffer); // still the caller's
    }
    ZVValueRelease(string);
}

TEST_F(StringEncodingTest, UTF32FailsForAHighSurrogateBeforeAnotherUnit)
{
    const Units text = {'x', 0xD800, 'y'};
    ZVStringRef string;
    ASSERT_TRUE(ZVStringCreateWithChars(text.data(), uint32_t(text.size()), string));
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    EXPECT_FALSE(ZVStringEncode(string, kZVStringEncodingUTF32LE, false, bytes, count));
    codepoint_t *codepoints = nullptr;
    EXPECT_FALSE(ZVStringConvertToUTF32(string, codepoints, count));
    // The other encodings still write it.
    ASSERT_TRUE(ZVStringEncode(string, kZVStringEncodingUTF8, false, bytes, count));
    EXPECT_EQ(Hex(bytes, count), "78efbfbd79");
    ZVMemoryDeallocate(bytes);
    ZVValueRelease(string);
}

TEST_F(StringEncodingTest, ConvertsToCodePoints)
{
    struct Case
    {
        Units text;
        std::vector<codepoint_t> codepoints;
    };
    const Case cases[] = {
        {{}, {}},
        {{'c', 'a', 'f', 0xE9, 0x20AC}, {'c', 'a', 'f', 0xE9, 0x20AC}},
        {{0xD83D, 0xDE00, 'a', 0xDBFF, 0xDFFF}, {0x1F600, 'a', 0x10FFFF}},
        // A lone low surrogate and a high surrogate at the very end give their own value.
        {{0xDC00, 'a', 0xD83D}, {0xDC00, 'a', 0xD83D}},
    };
    for (const Case &c : cases)
    {
        ZVStringRef string;
        ASSERT_TRUE(ZVStringCreateWithChars(c.text.data(), uint32_t(c.text.size()), string));
        codepoint_t *codepoints = nullptr;
        uint32_t count = 0;
        ASSERT_TRUE(ZVStringConvertToUTF32(string, codepoints, count));
        EXPECT_EQ(std::vector<codepoint_t>(codepoints, codepoints + count), c.codepoints);
        ZVMemoryDeallocate(codepoints);
        ZVValueRelease(string);
    }
}

TEST_F(StringEncodingTest, DataAndBufferForms)
{
    const Units text = {'c', 'a', 'f', 0xE9, ' ', 0xD83D, 0xDE00};
    ZVStringRef string;
    ASSERT_TRUE(ZVStringCreateWithChars(text.data(), uint32_t(text.size()), string));

    ZVDataRef data;
    ASSERT_TRUE(ZVStringEncodeToData(string, kZVStringEncodingUTF8, false, data));
    EXPECT_EQ(Hex(ZVDataGetBytePointer(data), ZVDataGetByteCount(data)), "636166c3a920f09f9880");
    ZVStringRef decoded;
    ASSERT_TRUE(ZVStringDecodeData(data, kZVStringEncodingUTF8, false, decoded));
    EXPECT_TRUE(ZVValueIsEqualTo(decoded, string));
    ZVValueRelease(decoded);
    ASSERT_TRUE(ZVStringDecodeDataAndRelease(data, kZVStringEncodingUTF8, false, decoded));
    ZVValueRelease(decoded);

    // The releasing forms consume the string and the data.
    ZVValueRetain(string);
    ASSERT_TRUE(ZVStringEncodeToDataAndRelease(string, kZVStringEncodingUTF16BE, false, data));
    EXPECT_EQ(Hex(ZVDataGetBytePointer(data), ZVDataGetByteCount(data)), "00630061006600e90020d83dde00");
    ASSERT_TRUE(ZVStringDecodeDataAndRelease(data, kZVStringEncodingUTF16BE, false, decoded));
    EXPECT_TRUE(ZVValueIsEqualTo(decoded, string));
    ZVValueRelease(decoded);
    ZVValueRelease(string);

    // A heap buffer: adopted for native text, freed after decoding otherwise, freed for no bytes.
    const uint8_t native[] = {'c', 'a', 'f', 0xE9};
    uint8_t *buffer;
    ASSERT_TRUE(ZVMemoryAllocateCopy(native, sizeof(native), buffer));
    ASSERT_TRUE(ZVStringCreateWithBytesAndRelease(buffer, sizeof(native), kZVStringEncodingNative, false, decoded));
    EXPECT_EQ(StringUnits(decoded), (Units{'c', 'a', 'f', 0xE9}));
    ZVValueRelease(decoded);
    const uint8_t utf8[] = {0xE2, 0x82, 0xAC};
    ASSERT_TRUE(ZVMemoryAllocateCopy(utf8, sizeof(utf8), buffer));
    ASSERT_TRUE(ZVStringCreateWithBytesAndRelease(buffer, sizeof(utf8), kZVStringEncodingUTF8, false, decoded));
    EXPECT_EQ(StringUnits(decoded), (Units{0x20AC}));
    EXPECT_TRUE(ZVStringIsNative(decoded));
    ZVValueRelease(decoded);
    ASSERT_TRUE(ZVMemoryAllocate(4, buffer));
    ASSERT_TRUE(ZVStringCreateWithBytesAndRelease(buffer, 0, kZVStringEncodingASCII, false, decoded));
    EXPECT_EQ(ZVStringGetLength(decoded), 0u);
    ZVValueRelease(decoded);
}

// Native text of every length to 17, all ASCII or with one byte above 0x7F (the euro sign 0x80,
// 0xE9, 0xFF) at each place, so that every position within and beside the eight-byte steps
// is seen: its UTF-8 C string is what the encoder gives, and decoding those bytes gives the same
// characters again, stored natively.
TEST_F(StringEncodingTest, NativeTextAndItsUTF8CStringAgreeAtEveryLength)
{
    for (uint32_t length = 0; length <= 17; length++)
        for (uint32_t place = 0; place <= length; place++)
            for (uint8_t high : {uint8_t(0x80), uint8_t(0xE9), uint8_t(0xFF)})
            {
                std::vector<char_t> chars(length);
                for (uint32_t i = 0; i < length; i++)
                    chars[i] = char_t('a' + i);
                if (place < length)
                    chars[place] = high;
                SCOPED_TRACE("length " + std::to_string(length) + ", high byte at " + std::to_string(place));
                ZVStringRef string = nullptr;
                ASSERT_TRUE(ZVStringCreateWithNativeChars(chars.data(), length, string));
                uint8_t *encoded = nullptr;
                uint32_t encoded_count = 0;
                ASSERT_TRUE(ZVStringEncode(string, kZVStringEncodingUTF8, false, encoded, encoded_count));
                char *utf8 = nullptr;
                uint32_t count = 0;
                ASSERT_TRUE(ZVStringConvertToUTF8(string, utf8, count));
                EXPECT_EQ(std::string(utf8, count), std::string(reinterpret_cast<char *>(encoded), encoded_count));
                EXPECT_EQ(utf8[count], 0);
                ZVStringRef decoded = nullptr;
                ASSERT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<uint8_t *>(utf8), count, kZVStringEncodingUTF8,
                                                    false, decoded));
                EXPECT_TRUE(ZVValueIsEqualTo(decoded, string));
                EXPECT_EQ(ZVStringGetLength(decoded), length);
                EXPECT_TRUE(ZVStringIsNative(decoded));
                ZVValueRelease(decoded);
                ZVMemoryDeallocate(utf8);
                ZVMemoryDeallocate(encoded);
                ZVValueRelease(string);
            }
}

} // namespace
