// Tests of the Filters module, judged by Python's base64, urllib.parse, struct and gzip where they
// can judge: the engine's outputs for a table of inputs go to python3, which answers per case.
#include "modules/filters.h"
#include "support/python_judge.h"

#include "kept_values.h"
#include "script/conversions.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

using ::Hex;
// The tests run the filter routines over tables of inputs and compare the results with Python's
// answers or with fixed bytes. Small helpers move bytes between std::string and the engine's data
// and string values, and hex carries binary through Python source and printed lines. Where Python
// judges, the filters run first, their outputs are written into a generated program, and its
// printed lines are matched to the cases by position. Strings made by Native are kept until
// TearDown, while data values and filter outputs are released in the tests.
std::string Hex(ZVDataRef data) { return Hex(ZVDataGetBytePointer(data), ZVDataGetByteCount(data)); }
// Takes two digits at a time, so "6162" gives "ab"; an odd digit at the end is dropped.
std::string Unhex(const std::string &h)
{
    std::string s;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        s += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return s;
}

// The length comes from the string's size, so embedded zero bytes survive. The caller releases the
// result.
ZVDataRef Data(const std::string &bytes)
{
    ZVDataRef data = nullptr;
    ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()), data);
    return data;
}

ZVStringRef Native(const std::string &bytes)
{
    ZVStringRef s = nullptr;
    ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(bytes.data()), uint32_t(bytes.size()), s);
    // Registered for release in TearDown, so callers must not release it themselves.
    return Keep(s);
}

std::string NativeOf(ZVStringRef s)
{
    char_t *bytes;
    uint32_t count;
    if (!ZVStringConvertToNativeBuffer(s, bytes, count))
        return "<failed>";
    // Copied by count, not up to a zero byte, before the buffer the conversion allocated is freed.
    std::string r(reinterpret_cast<char *>(bytes), count);
    ZVMemoryDeallocate(bytes);
    return r;
}

std::vector<std::string> SampleInputs()
{
    // The lengths probe base64 padding and line wrapping: 54 bytes encode to exactly one
    // 72-character line, 55 spill into a second, and 216 fill four. The string with a leading zero
    // byte needs its explicit length, or it would be empty.
    std::vector<std::string> inputs = {"", "a", "ab", "abc", "hello world", std::string("\0\1\2\xff\xfe", 5),
                                       "a b\nc~d*e-f.g_h/i?j=k&l%", std::string(54, 'x'), std::string(55, 'y'),
                                       std::string(216, 'z')};
    std::string ramp;
    // Because 37 is odd, each run of 256 steps yields every byte value once, so 1000 bytes cover
    // them all, including zero, carriage return and line feed.
    for (int i = 0; i < 1000; i++)
        ramp += char((i * 37) & 255);
    inputs.push_back(ramp);
    return inputs;
}

class FiltersTest : public ModuleTest
{
protected:
    void TearDown() override
    {
        // Kept values go before the base fixture is torn down, while the engine they belong to is
        // still up.
        ReleaseKeptValues();
        ModuleTest::TearDown();
    }
};

TEST_F(FiltersTest, AgreesWithPythonOnBase64UrlEncodingAndGzip)
{
    std::string program = "import base64, gzip, urllib.parse, sys\ncases = [\n";
    std::vector<std::string> inputs = SampleInputs();
    for (const std::string &input : inputs)
    {
        ZVDataRef data = Data(input);
        ZVStringRef b64 = nullptr, url = nullptr, text = Native(input);
        ZVDataRef gz = nullptr;
        ZVFiltersEvalBase64Encode(ctxt, data, b64);
        ZVFiltersEvalUrlEncode(ctxt, text, url);
        ZVFiltersEvalCompress(ctxt, data, gz);
        ASSERT_TRUE(b64 && url && gz);
        // Hex digits need no escaping inside Python quotes, whatever bytes the input holds.
        program += "  ('" + Hex(input) + "', '" + Hex(NativeOf(b64)) + "', '" + Hex(NativeOf(url)) + "', '" +
                   Hex(gz) + "'),\n";
        // Each decodes back to its input.
        ZVDataRef back = nullptr;
        ZVFiltersEvalBase64Decode(ctxt, b64, back);
        EXPECT_EQ(Hex(back), Hex(input));
        ZVValueRelease(back);
        // Reset so that the null test after decompression reports a failure there, not the pointer
        // just released.
        back = nullptr;
        ZVFiltersEvalDecompress(ctxt, gz, back);
        EXPECT_EQ(back ? Hex(back) : "<none>", Hex(input)) << TakeErrors();
        ZVValueRelease(back);
        ZVStringRef decoded = nullptr;
        ZVFiltersEvalUrlDecode(ctxt, url, decoded);
        // A decoded carriage return is dropped: %0D%0A stands for a line feed.
        std::string without_cr = input;
        // Matters for the ramp, the one sample that contains carriage returns.
        without_cr.erase(std::remove(without_cr.begin(), without_cr.end(), '\r'), without_cr.end());
        EXPECT_EQ(NativeOf(decoded), without_cr);
        ZVValueRelease(decoded);
        // The string from Native is absent here because it is released in TearDown.
        ZVValueRelease(data), ZVValueRelease(b64), ZVValueRelease(url), ZVValueRelease(gz);
    }
    // The wanted base64 has a line feed after every full 72 characters, even at the very end: 54
    // bytes give 72 characters and a line feed, 55 give those plus 4 more. The wanted URL text
    // turns a line feed into %0D%0A, leaves * alone and escapes ~. Gzip output is decompressed
    // rather than compared, since compressors may produce different bytes for the same data.
    program += R"(]
for data, b64, url, gz in cases:
    data = bytes.fromhex(data)
    plain = base64.b64encode(data).decode()
    want = ''.join(plain[i:i+72] + '\n' if len(plain[i:i+72]) == 72 else plain[i:i+72] for i in range(0, len(plain), 72))
    ok_b64 = bytes.fromhex(b64).decode() == want
    q = urllib.parse.quote_plus(data.replace(b'\n', b'\r\n'), safe='*').replace('~', '%7E')
    ok_url = bytes.fromhex(url).decode() == q
    ok_gz = gzip.decompress(bytes.fromhex(gz)) == data
    print('%d%d%d' % (ok_b64, ok_url, ok_gz))
)";
    std::vector<std::string> answers = RunPython(program);
    // Checked before the loop, which indexes answers by case.
    ASSERT_EQ(answers.size(), inputs.size()) << "python3 did not answer";
    // One digit per filter, in the order base64, url, gzip: "101" means only the URL text was
    // wrong.
    for (size_t i = 0; i < answers.size(); i++)
        EXPECT_EQ(answers[i], "111") << "base64, url, gzip of case " << i;
}

TEST_F(FiltersTest, DecompressesPythonGzipWithHeaderFields)
{
    // Naming the file makes Python put an optional, zero-terminated name between the fixed header
    // and the compressed data, which the decoder has to step over. The payloads are empty, three
    // bytes and 10240 bytes long.
    std::vector<std::string> lines = RunPython(R"(import gzip, io
for payload in [b'', b'abc', bytes(range(256)) * 40]:
    buf = io.BytesIO()
    with gzip.GzipFile(filename='name.txt', mode='wb', fileobj=buf, mtime=12345) as f:
        f.write(payload)
    print(buf.getvalue().hex(), payload.hex())
)");
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string &line : lines)
    {
        // Hex holds no spaces, so the first one separates the member from its payload. For the
        // empty payload nothing follows it, and the expected hex is empty.
        size_t space = line.find(' ');
        ZVDataRef member = Data(Unhex(line.substr(0, space))), out = nullptr;
        ZVFiltersEvalDecompress(ctxt, member, out);
        EXPECT_EQ(out ? Hex(out) : "<none>", line.substr(space + 1));
        ZVValueRelease(out), ZVValueRelease(member);
    }
}

// The trailer is checked, never trusted: a wrong size, a wrong CRC, a cut stream all fail.
TEST_F(FiltersTest, DecompressRefusesTruncatedAndCorruptMembers)
{
    ZVDataRef data = Data(std::string(5000, 'q')), gz = nullptr;
    ZVFiltersEvalCompress(ctxt, data, gz);
    ASSERT_NE(gz, nullptr);
    std::string member(reinterpret_cast<const char *>(ZVDataGetBytePointer(gz)), ZVDataGetByteCount(gz));
    std::string huge_size = member, bad_crc = member, zero_size = member;
    // A gzip member ends with a four-byte CRC and then the four-byte length, both little-endian.
    // Setting the last byte to 0x7F turns the length 5000 (0x1388) into 0x7F001388; the byte eight
    // from the end is the first of the CRC.
    huge_size[member.size() - 1] = '\x7f';
    bad_crc[member.size() - 8] ^= 1;
    zero_size.replace(member.size() - 4, 4, std::string(4, '\0'));
    struct Case { std::string bytes; const char *code; };
    // 141 is expected when the input does not begin with a usable gzip header, 142 when it does
    // but the rest is damaged or cut. Twelve bytes keep the ten-byte header and two bytes of data.
    // The last row sets the extra-field flag and claims 65535 bytes of it, with none present.
    const Case cases[] = {
        {member.substr(0, member.size() - 1), "142"}, {member.substr(0, member.size() / 2), "142"},
        {huge_size, "142"}, {bad_crc, "142"}, {zero_size, "142"}, {member.substr(0, 12), "142"},
        {"\x1f\x8b", "141"}, {"plain text data here", "141"}, {std::string("\x1f\x8b\x08\x04\x00\x00\x00\x00\x00\x03\xff\xff", 12), "142"},
    };
    for (const Case &c : cases)
    {
        ZVDataRef input = Data(c.bytes), out = nullptr;
        ZVFiltersEvalDecompress(ctxt, input, out);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(TakeErrors(), c.code) << Hex(c.bytes).substr(0, 40);
        ZVValueRelease(out), ZVValueRelease(input);
    }
    ZVValueRelease(gz), ZVValueRelease(data);
}

TEST_F(FiltersTest, BinaryEncodeAgreesWithStruct)
{
    struct Case { const char *format; std::vector<std::string> values; const char *python; };
    // A number after a code repeats it or, for text and digit codes, sets a width: a5 pads with
    // zero bytes, A5 with spaces. x2 writes two zero bytes yet still uses up a value, hence the
    // empty one. B puts the first digit in the highest bit and b in the lowest, so "1" gives 0x80
    // and 0x01; h swaps the digits of each byte, so "abc" gives BA 0C. The utf8 field cuts three
    // two-byte letters to four bytes, and the utf16le field pads "a" to six.
    const Case cases[] = {
        {"N1", {"1"}, "struct.pack('>i', 1)"},
        {"s", {"1"}, "struct.pack('<h', 1)"},
        {"n2", {"-2", "300"}, "struct.pack('>hh', -2, 300)"},
        {"M", {"4000000000"}, "struct.pack('>I', 4000000000)"},
        {"iI", {"-5", "7"}, "struct.pack('<iI', -5, 7)"},
        {"c2C", {"-1", "127", "255"}, "struct.pack('<bbB', -1, 127, 255)"},
        {"d", {"3.25"}, "struct.pack('<d', 3.25)"},
        {"f", {"-0.5"}, "struct.pack('<f', -0.5)"},
        {"m", {"65535"}, "struct.pack('>H', 65535)"},
        {"a5", {"ab"}, "struct.pack('5s', b'ab')"},
        {"A5", {"ab"}, "b'ab   '"},
        {"a*x2a", {"hi", "", "z"}, "b'hi\\0\\0z'"},
        {"B8b8B4b4", {"10000001", "10000001", "1", "1"}, "bytes([0x81, 0x81, 0x80, 0x01])"},
        {"H4h3", {"1aF3", "abc"}, "bytes([0x1a, 0xf3, 0xba, 0x0c])"},
        {"u{utf8}4U{utf16le}6", {"\xc3\xa9\xc3\xa9\xc3\xa9", "a"}, "'éé'.encode() + 'a  '.encode('utf-16-le')"},
    };
    std::string program = "import struct\n";
    for (const Case &c : cases)
    {
        std::vector<ZVValueRef> values;
        for (const std::string &v : c.values)
            values.push_back(reinterpret_cast<ZVValueRef>(ModuleTestString(v)));
        ZVDataRef out = nullptr;
        ZVFiltersEvalBinaryEncode(ctxt, ModuleTestString(c.format), values.data(), uint32_t(values.size()), out);
        // Hex never equals "none", so a case without output prints False instead of upsetting the
        // program.
        program += std::string("print((") + c.python + ").hex() == '" + (out ? Hex(out) : "none") + "')\n";
        ZVValueRelease(out);
    }
    std::vector<std::string> answers = RunPython(program);
    ASSERT_EQ(answers.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < answers.size(); i++)
        EXPECT_EQ(answers[i], "True") << cases[i].format;
}

TEST_F(FiltersTest, BinaryEncodeErrors)
{
    struct Case { const char *format; std::vector<std::string> values; const char *code; };
    // 50 means the values ran out, either at once or partway through a repeat count. 49 covers a
    // value that does not fit its code, such as the digit 2 in a bit string, and also the unknown
    // code q.
    const Case cases[] = {
        {"N", {}, "50"}, {"N2", {"1"}, "50"}, {"N", {"x"}, "49"}, {"b4", {"102"}, "49"}, {"h2", {"zz"}, "49"},
        {"q", {"1"}, "49"},
    };
    for (const Case &c : cases)
    {
        std::vector<ZVValueRef> values;
        for (const std::string &v : c.values)
            values.push_back(reinterpret_cast<ZVValueRef>(ModuleTestString(v)));
        ZVDataRef out = nullptr;
        ZVFiltersEvalBinaryEncode(ctxt, ModuleTestString(c.format), values.data(), uint32_t(values.size()), out);
        EXPECT_EQ(TakeErrors(), c.code) << c.format;
        ZVValueRelease(out);
    }
}

TEST_F(FiltersTest, BinaryDecode)
{
    struct Case { const char *format; std::string data; uint32_t variables; int32_t decoded; std::vector<std::string> texts; const char *code; };
    // The decoded count covers only the variables filled. a9 finds too few bytes in "xy", leaves
    // its slot empty and consumes nothing, so C still reads "x", 120. A drops trailing spaces and
    // zero bytes. x2 skips two bytes but takes a variable, which becomes empty, and C then reads
    // "c", 99. With one variable, C2 fails with 47 but CC with 45.
    const Case cases[] = {
        {"C2", "\xff\x01", 2, 2, {"255", "1"}, ""},
        {"c1", "\xff", 1, 1, {"-1"}, ""},
        {"nNm", std::string("\xff\xfe\x00\x00\x01\x00\x80\x00", 8), 3, 3, {"-2", "256", "32768"}, ""},
        {"a2A4", std::string("hiab \0", 6), 2, 2, {"hi", "ab"}, ""},
        {"a9C", "xy", 2, 1, {"<none>", "120"}, ""},
        {"B8b4h2H2", "\x81\x01\xab\xab", 4, 4, {"10000001", "1000", "ba", "ab"}, ""},
        {"x2C", "abc", 2, 2, {"", "99"}, ""},
        {"N", "ab", 1, 0, {"<none>"}, ""},
        {"C2", "ab", 1, 0, {}, "47"},
        {"C", "", 1, 0, {}, "47"},
        {"q", "ab", 1, 0, {}, "46"},
        {"CC", "ab", 1, 0, {}, "45"},
    };
    for (const Case &c : cases)
    {
        std::vector<ZVValueRef> slots(c.variables, nullptr);
        ZVDataRef data = Data(c.data);
        // Starts at -1 so that an expected count of 0 must have been written by the routine.
        int32_t decoded = -1;
        ZVFiltersEvalBinaryDecode(ctxt, ModuleTestString(c.format), data, slots.data(), c.variables, decoded);
        EXPECT_EQ(TakeErrors(), c.code) << c.format;
        // After an error only the code is compared; the count and the slots are not examined.
        if (*c.code == '\0')
        {
            EXPECT_EQ(decoded, c.decoded) << c.format;
            for (size_t i = 0; i < c.texts.size(); i++)
            {
                std::string got = "<none>";
                ZVStringRef text;
                if (slots[i] != nullptr && ZVExecContextConvertToString(ctxt, slots[i], text))
                    got = ModuleTestUtf8(text), ZVValueRelease(text);
                EXPECT_EQ(got, c.texts[i]) << c.format << " " << i;
            }
        }
        // Runs for the error rows too, so whatever was filled before a failure is still released.
        for (ZVValueRef v : slots)
            ZVValueRelease(v);
        ZVValueRelease(data);
    }
}

TEST_F(FiltersTest, MacRomanTablesAgreeWithPython)
{
    // Python's mac_roman differs only at 0xDB (the euro sign there; the currency sign here) and
    // has no Apple logo at 0xF0 (U+F8FF).
    std::vector<std::string> lines = RunPython(R"(
for b in range(128, 256):
    u = bytes([b]).decode('mac_roman')
    try:
        w = u.encode('cp1252')[0]
    except UnicodeEncodeError:
        w = -1
    print(b, w)
)");
    ASSERT_EQ(lines.size(), 128u);
    for (const std::string &line : lines)
    {
        int mac, iso;
        sscanf(line.c_str(), "%d %d", &mac, &iso);
        // A character that cp1252 cannot encode is printed as -1, and there is nothing to compare
        // it with.
        if (mac == 0xDB || iso < 0)
            continue;
        // Each pair is checked in both directions: Mac byte 0x8E and ISO byte 0xE9 must lead to
        // each other.
        EXPECT_EQ(ZVMacToIsoTable()[mac], iso) << mac;
        EXPECT_EQ(ZVIsoToMacTable()[iso], mac) << iso;
    }
    EXPECT_EQ(ZVIsoToMacTable()[0xE9], 0x8E);
    EXPECT_EQ(ZVMacToIsoTable()[0x8E], 0xE9);
    // These fixed entries cover what the loop leaves out: bytes below 128, the skipped 0xDB, and
    // characters without a cp1252 counterpart. The tables are not strict inverses, since ISO 0x01
    // maps to itself while Mac 0x01 maps to 0x8A.
    EXPECT_EQ(ZVIsoToMacTable()[0x01], 0x01);
    EXPECT_EQ(ZVMacToIsoTable()[0x01], 0x8A);
    EXPECT_EQ(ZVIsoToMacTable()[0xA4], 0xDB);
    EXPECT_EQ(ZVIsoToMacTable()[0x0E], 0xAD);
    EXPECT_EQ(ZVMacToIsoTable()[0xFF], 0x9E);
}

TEST_F(FiltersTest, UrlDecodeAndBase64Details)
{
    struct Case { const char *in; const char *out; };
    // Raw line endings are normalised: a carriage return and line feed become one line feed, and
    // so does a lone carriage return. An escape cut short stays as text. In %z41 the bad digit
    // counts as zero, so z4 gives byte 4 and the 1 follows; the expected literal is split to stop
    // the hex escape from absorbing that 1.
    const Case url_cases[] = {{"%41%42", "AB"}, {"a+b", "a b"}, {"%0D%0A", "\n"}, {"x\r\ny\rz", "x\ny\nz"},
                              {"%4", "%4"}, {"%", "%"}, {"%z41", "\x04" "1"}};
    for (const Case &c : url_cases)
    {
        ZVStringRef out = nullptr;
        ZVFiltersEvalUrlDecode(ctxt, Native(c.in), out);
        EXPECT_EQ(NativeOf(out).c_str(), std::string(c.out)) << c.in;
        ZVValueRelease(out);
    }
    ZVDataRef out = nullptr;
    // The line feed and the * are skipped, and decoding ends at the first =, so what follows adds
    // nothing to the four bytes.
    ZVFiltersEvalBase64Decode(ctxt, Native("YW\nJj*ZA=IGlnbm9yZWQ="), out);
    EXPECT_EQ(Unhex(Hex(out)), "abcd");
    ZVValueRelease(out);
}

TEST_F(FiltersTest, DigestsAndUnicode)
{
    ZVDataRef data = Data("abc"), md5 = nullptr, sha1 = nullptr, utf16 = nullptr;
    ZVFiltersEvalMD5Digest(ctxt, data, md5);
    ZVFiltersEvalSHA1Digest(ctxt, data, sha1);
    // Digests of fixed input never vary, so literal values serve here without Python.
    EXPECT_EQ(Hex(md5), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hex(sha1), "a9993e364706816aba3e25717850c26c9cd0d89d");
    ZVFiltersEvalUniEncodeDefault(ctxt, ModuleTestString("a\xc3\xa9"), utf16);
    // Two bytes per character, low byte first: a is 61 00 and é, U+00E9, is e9 00.
    EXPECT_EQ(Hex(utf16), "6100e900");
    ZVStringRef back = nullptr;
    ZVFiltersEvalUniDecodeDefault(ctxt, utf16, back);
    EXPECT_EQ(ModuleTestUtf8(back), "a\xc3\xa9");
    ZVValueRelease(md5), ZVValueRelease(sha1), ZVValueRelease(utf16), ZVValueRelease(back), ZVValueRelease(data);
}

} // namespace
