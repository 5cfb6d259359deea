// Mac OS Roman and ISO 8859-15 against Python's codecs: every byte to Unicode, every UTF-16
// unit back (and which units have no form), and the Mac OS Roman compositions against NFC.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "foundation/foundation.h"
#include "support/python_judge.h"

namespace
{

// Python's answer: lines "d byte unit" for each byte and "e unit byte" for each unit with a form.
const char kCodecProgram[] = R"(
import sys
codec = sys.argv[1]
for b in range(256):
    print('d', b, ord(bytes([b]).decode(codec)))
for u in range(0x10000):
    if 0xD800 <= u <= 0xDFFF:
        continue
    try:
        print('e', u, chr(u).encode(codec)[0])
    except UnicodeEncodeError:
        pass
)";

struct CodecCase
{
    const char *python;
    unichar_t (*decode)(uint8_t);
    bool (*encode)(unichar_t, uint8_t &);
};
const CodecCase kCodecs[] = {
    {"mac_roman", ZVMacRomanCharToUnicode, ZVUnicodeCharToMacRoman},
    {"iso8859_15", ZVLatin9CharToUnicode, ZVUnicodeCharToLatin9},
};

TEST(CharsetsTest, BothWaysAgreeWithPython)
{
    for (const CodecCase &c : kCodecs)
    {
        SCOPED_TRACE(c.python);
        std::map<unichar_t, uint8_t> forms;
        uint32_t decoded = 0;
        for (const std::string &line : RunPython(kCodecProgram, {c.python}))
        {
            char kind;
            unsigned a, b;
            ASSERT_EQ(sscanf(line.c_str(), "%c %u %u", &kind, &a, &b), 3) << line;
            if (kind == 'd')
            {
                EXPECT_EQ(c.decode(uint8_t(a)), b) << "byte " << a;
                decoded++;
            }
            else
                forms[unichar_t(a)] = uint8_t(b);
        }
        ASSERT_EQ(decoded, 256u) << "python3 did not answer";
        EXPECT_EQ(forms.size(), 256u);
        for (uint32_t u = 0; u < 0x10000; u++)
        {
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            uint8_t byte = 0;
            auto found = forms.find(unichar_t(u));
            ASSERT_EQ(c.encode(unichar_t(u), byte), found != forms.end()) << "unit " << u;
            if (found != forms.end())
                EXPECT_EQ(byte, found->second) << "unit " << u;
        }
    }
}

// Python's answer: "base mark byte" for every Mac OS Roman character whose canonical
// decomposition is an ASCII base and one combining mark.
const char kCompositionProgram[] = R"(
import unicodedata
for base in range(0x20, 0x7F):
    for mark in list(range(0x300, 0x370)):
        c = unicodedata.normalize('NFC', chr(base) + chr(mark))
        if len(c) == 1 and unicodedata.normalize('NFD', c) == chr(base) + chr(mark):
            try:
                print(base, mark, c.encode('mac_roman')[0])
            except UnicodeEncodeError:
                pass
)";

TEST(CharsetsTest, MacRomanCompositionAgreesWithNfc)
{
    std::map<std::pair<uint32_t, uint32_t>, uint8_t> composed;
    for (const std::string &line : RunPython(kCompositionProgram))
    {
        unsigned base, mark, byte;
        ASSERT_EQ(sscanf(line.c_str(), "%u %u %u", &base, &mark, &byte), 3) << line;
        composed[{base, mark}] = uint8_t(byte);
    }
    ASSERT_GT(composed.size(), 50u) << "python3 did not answer";
    for (codepoint_t base = 0x20; base < 0x7F; base++)
        for (codepoint_t mark = 0x300; mark < 0x370; mark++)
        {
            uint8_t byte = 0;
            auto found = composed.find({base, mark});
            ASSERT_EQ(ZVMacRomanCompose(base, mark, byte), found != composed.end()) << base << " " << mark;
            if (found != composed.end())
                EXPECT_EQ(byte, found->second) << base << " " << mark;
        }
    uint8_t byte;
    EXPECT_FALSE(ZVMacRomanCompose(0x10041, 0x300, byte)); // a base beyond the keys, not "À"
}

} // namespace
