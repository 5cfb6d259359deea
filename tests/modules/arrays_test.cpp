// The Arrays module routines called directly: the bytes of the new encoding, the old form by
// version, decoding back (and refusing truncated data), extents, transposition, matrix product
// and union and intersection.

#include "modules/arrays_module.h"
#include "modules/logic_math.h"
#include "script/conversions.h"
#include "module_fixture.h"

#include <vector>

namespace
{

// The helpers hand results back in plain C++ types, so a test releases the arrays it makes but not
// the outcome of Encode or Extents.
class ArraysTest : public ModuleTest
{
protected:
    // Builds an array from key and value texts, stored in the order given. The caller owns the
    // returned array and must release it.
    ZVArrayRef Make(const std::vector<std::pair<const char *, const char *>> &elements)
    {
        ZVArrayRef array = nullptr;
        EXPECT_TRUE(ZVArrayCreateMutable(array));
        for (const auto &e : elements)
        {
            ZVStringRef value = ModuleTestString(e.second);
            ZVNameRef key = nullptr;
            ZVStringRef key_text = ModuleTestString(e.first);
            // This call takes over the reference to key_text, so the loop releases the key and the
            // value but not the key's text.
            EXPECT_TRUE(ZVNameCreateAndRelease(key_text, key));
            EXPECT_TRUE(ZVArrayStoreElement(array, false, key, value));
            ZVValueRelease(key);
            ZVValueRelease(value);
        }
        return array;
    }
    // Without a version a null string is passed, which selects the new encoding. When the routine
    // produces no data the result is an empty vector, so a test that expects a refusal checks for
    // emptiness and then reads the error.
    std::vector<uint8_t> Encode(ZVValueRef value, const char *version = nullptr)
    {
        ZVStringRef v = version != nullptr ? ModuleTestString(version) : nullptr;
        ZVDataRef data = nullptr;
        ZVArraysEvalArrayEncode(ctxt, value, v, data);
        ZVValueRelease(v);
        std::vector<uint8_t> bytes;
        if (data != nullptr)
            bytes.assign(ZVDataGetBytePointer(data), ZVDataGetBytePointer(data) + ZVDataGetByteCount(data));
        ZVValueRelease(data);
        return bytes;
    }
    std::string Extents(ZVArrayRef array)
    {
        ZVStringRef text = nullptr;
        ZVArraysEvalExtents(ctxt, array, text);
        std::string result = ModuleTestUtf8(text);
        ZVValueRelease(text);
        return result;
    }
};

TEST_F(ArraysTest, EncodeKinds)
{
    ZVNumberRef five, half;
    ASSERT_TRUE(ZVNumberCreateWithInteger(5, five));
    ASSERT_TRUE(ZVNumberCreateWithReal(0.5, half));
    // After the leading 6 comes the kind, 3 for an integer, then four bytes with the highest
    // first, so 5 ends the row.
    EXPECT_EQ(Encode(reinterpret_cast<ZVValueRef>(five)), (std::vector<uint8_t>{6, 3, 0, 0, 0, 5}));
    // A real has kind 4 and its eight bytes run lowest first, unlike the integer: 0.5 is
    // 0x3FE0000000000000, so E0 3F comes last.
    EXPECT_EQ(Encode(reinterpret_cast<ZVValueRef>(half)), (std::vector<uint8_t>{6, 4, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
    ZVValueRelease(five);
    ZVValueRelease(half);

    ZVArrayRef sequence = Make({{"1", "a"}, {"2", "b"}, {"3", "c"}});
    ZVArrayRef gapped = Make({{"1", "a"}, {"3", "c"}});
    std::vector<uint8_t> s = Encode(reinterpret_cast<ZVValueRef>(sequence));
    std::vector<uint8_t> g = Encode(reinterpret_cast<ZVValueRef>(gapped));
    ASSERT_GE(s.size(), 2u);
    ASSERT_GE(g.size(), 2u);
    // Keys 1, 2, 3 without a gap get the sequence kind 12. Leaving out key 2 makes the same sort
    // of array kind 13.
    EXPECT_EQ(s[1], 12);
    EXPECT_EQ(g[1], 13);
    for (ZVArrayRef array : {sequence, gapped})
    {
        std::vector<uint8_t> bytes = Encode(reinterpret_cast<ZVValueRef>(array));
        ZVDataRef data;
        ASSERT_TRUE(ZVDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data));
        ZVValueRef decoded = nullptr;
        // The round trip is judged by value equality, so it covers both kinds without fixing the
        // remaining bytes of the encoding.
        ZVArraysEvalArrayDecode(ctxt, data, decoded);
        ASSERT_NE(decoded, nullptr);
        bool equal = false;
        EXPECT_TRUE(ZVValueIsEqualTo(ctxt, decoded, reinterpret_cast<ZVValueRef>(array), equal));
        EXPECT_TRUE(equal);
        ZVValueRelease(decoded);
        // Every truncation fails cleanly.
        for (uint32_t n = 1; n < bytes.size(); n++)
        {
            ZVDataRef cut;
            ASSERT_TRUE(ZVDataCreateWithBytes(bytes.data(), n, cut));
            ZVValueRef partial = nullptr;
            ZVArraysEvalArrayDecode(ctxt, cut, partial);
            EXPECT_EQ(partial, nullptr) << n;
            EXPECT_EQ(ctxt.status, kZVExecStatusError);
            // The failed decode leaves the context in error, so the status is set back by hand
            // before the next, longer cut is tried.
            ctxt.status = kZVExecStatusNormal;
            ZVValueRelease(cut);
        }
        ZVValueRelease(data);
    }
    // A long text carries the two-word length.
    std::string long_text(20000, 'x');
    ZVStringRef text = ModuleTestString(long_text);
    std::vector<uint8_t> t = Encode(reinterpret_cast<ZVValueRef>(text));
    ASSERT_GE(t.size(), 6u);
    // 20000 is 0x4E20. With the top bit set as the mark of the long form it becomes 0xCE20, and
    // the second word is zero at this length.
    EXPECT_EQ((std::vector<uint8_t>(t.begin(), t.begin() + 6)), (std::vector<uint8_t>{6, 8, 0xCE, 0x20, 0, 0}));
    ZVValueRelease(text);
    // Versions: 6.5 the old form, 1.0 error 632.
    std::vector<uint8_t> old = Encode(reinterpret_cast<ZVValueRef>(sequence), "6.5");
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(old[0], 5);
    ZVDataRef old_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(old.data(), uint32_t(old.size()), old_data));
    ZVValueRef decoded = nullptr;
    // No version is passed here: the decoder has to accept the old form, which begins with 5
    // instead of 6, from the data alone.
    ZVArraysEvalArrayDecode(ctxt, old_data, decoded);
    EXPECT_NE(decoded, nullptr);
    ZVValueRelease(decoded);
    ZVValueRelease(old_data);
    EXPECT_TRUE(Encode(reinterpret_cast<ZVValueRef>(sequence), "1.0").empty());
    EXPECT_EQ(TakeErrors(), "632");
    ZVValueRelease(sequence);
    ZVValueRelease(gapped);
}

TEST_F(ArraysTest, ExtentsAndMatrices)
{
    ZVArrayRef square = Make({{"1,1", "1"}, {"1,2", "2"}, {"2,1", "3"}, {"2,2", "4"}});
    // There is one line for each dimension, holding its lowest and highest index.
    EXPECT_EQ(Extents(square), "1,2\n1,2");
    ZVArrayRef line = Make({{"1", "a"}, {"2", "b"}});
    EXPECT_EQ(Extents(line), "1,2");
    ZVArrayRef mixed = Make({{"1", "a"}, {"a", "b"}});
    // One key that is not a number leaves the whole array without extents, and the text is empty.
    EXPECT_EQ(Extents(mixed), "");

    ZVArrayRef row = Make({{"1,1", "a"}, {"1,2", "b"}}), transposed = nullptr;
    ZVArraysEvalTransposeMatrix(ctxt, row, transposed);
    ASSERT_NE(transposed, nullptr);
    ZVValueRef value;
    EXPECT_TRUE(ZVArrayFetchElement(transposed, false, ZVNameLookupCString("2,1"), value));
    // The fetched value is not released by the test, so it is read while the array that holds it
    // is still alive.
    EXPECT_EQ(ModuleTestUtf8(reinterpret_cast<ZVStringRef>(value)), "b");
    ZVValueRelease(transposed);
    // Key "2,1" is absent, so the keys do not fill a 2 by 2 matrix. Transposing reports 601 and
    // multiplying reports 305.
    ZVArrayRef holed = Make({{"1,1", "1"}, {"1,2", "2"}, {"2,2", "4"}});
    transposed = nullptr;
    ZVArraysEvalTransposeMatrix(ctxt, holed, transposed);
    EXPECT_EQ(TakeErrors(), "601");

    ZVArrayRef product = nullptr;
    ZVArraysEvalMatrixMultiply(ctxt, square, square, product);
    ASSERT_NE(product, nullptr);
    double x;
    ASSERT_TRUE(ZVArrayFetchElement(product, false, ZVNameLookupCString("2,2"), value));
    ASSERT_TRUE(ZVExecContextConvertToDoubleValue(ctxt, value, x));
    // Row 2 of the left side is 3, 4 and column 2 of the right side is 2, 4, which gives 22.
    EXPECT_EQ(x, 3 * 2 + 4 * 4);
    ZVValueRelease(product);
    product = nullptr;
    ZVArraysEvalMatrixMultiply(ctxt, square, holed, product);
    EXPECT_EQ(TakeErrors(), "305");
    for (ZVArrayRef a : {square, line, mixed, row, holed})
        ZVValueRelease(a);
}

TEST_F(ArraysTest, UnionIntersectAndTests)
{
    ZVArrayRef a = Make({{"x", "1"}, {"y", "2"}}), b = Make({{"Y", "9"}, {"z", "3"}});
    ZVArraysExecUnion(ctxt, a, b);
    // Keys match without regard to case: "Y" falls on "y", so two keys and two keys make three.
    EXPECT_EQ(ZVArrayGetCount(a), 3u);
    ZVArraysExecIntersect(ctxt, a, b);
    // The "z" that the union brought in is also in b and stays. Only "x" is dropped.
    EXPECT_EQ(ZVArrayGetCount(a), 2u);
    ZVValueRef value;
    EXPECT_TRUE(ZVArrayFetchElement(a, false, ZVNameLookupCString("y"), value));
    // The value is still a's own 2 and not b's 9, after both the union and the intersection.
    EXPECT_EQ(ModuleTestUtf8(reinterpret_cast<ZVStringRef>(value)), "2");
    // The flag starts as the opposite of the expected answer, so the check passes only if the
    // routine writes it.
    bool result = true;
    ZVArraysEvalIsAnArray(ctxt, reinterpret_cast<ZVValueRef>(ZVEmptyArray), result);
    EXPECT_FALSE(result);
    ZVArraysEvalIsAmongTheKeysOf(ctxt, ZVNameLookupCString("Z"), b, result);
    EXPECT_TRUE(result);
    ZVStringRef keys = nullptr;
    ZVArraysEvalKeys(ctxt, b, keys);
    std::string k = ModuleTestUtf8(keys);
    // The order of keys is not fixed, so both orders are accepted, but the spelling "Y" must be
    // kept.
    EXPECT_TRUE(k == "Y\nz" || k == "z\nY") << k;
    ZVValueRelease(keys);
    ZVValueRelease(a);
    ZVValueRelease(b);
}

} // namespace
