// The transfer data: stores normalise (text is held as unicode), fetches convert between the
// text-like types, stores inside one bracket publish one pasteboard, a repeated type keeps its
// place, locks nest, and the clipboard answers what was published while nothing else took it.
#include "display/transfer_data.h"

#include "display/display.h"
#include "foundation/foundation.h"
#include "foundation/string_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Returns a new reference that the caller must release; passing it to the fixture's Store does
// that. The check is EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
ZVValueRef Text(const char *text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(text, string));
    return reinterpret_cast<ZVValueRef>(string);
}

// The result is owned by the caller, as with Text.
ZVValueRef Bytes(const std::string &bytes)
{
    ZVDataRef data = nullptr;
    EXPECT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()), data));
    return reinterpret_cast<ZVValueRef>(data);
}

// The value as UTF-8 (strings) or its bytes (data).
std::string Plain(ZVValueRef value)
{
    // Anything that is not data is taken for a string without a further check, so only these two
    // kinds may be passed in.
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
    {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        // The explicit count keeps zero bytes inside the data, which the unicode check relies on.
        return std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
    }
    char *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToUTF8(reinterpret_cast<ZVStringRef>(value), bytes, count))
        return "<failed>";
    // The text is copied out before the converted buffer, which belongs to this function, is
    // freed.
    std::string out(bytes, count);
    ZVMemoryDeallocate(bytes);
    return out;
}

// Each test gets freshly initialised layers, and TearDown takes them down in the reverse of the
// order in which SetUp built them. The helpers other than Types work on the clipboard only.
class TransferDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVTransferDataInitialize());
    }
    void TearDown() override
    {
        ZVTransferDataFinalize();
        ZVDisplayRelease();
        ZVFoundationFinalize();
    }

    // Gives the types in the order Query reports them, so comparisons with the result also check
    // their order. The list is copied while the lock is still held; a failed Query gives an empty
    // vector.
    static std::vector<uint32_t> Types(ZVTransferData *data)
    {
        std::vector<uint32_t> out;
        const ZVTransferType *types;
        uint32_t count;
        EXPECT_TRUE(data->Lock());
        if (data->Query(types, count))
            out.assign(types, types + count);
        data->Unlock();
        return out;
    }
    // Consumes the value: it is released whether or not the store succeeds, so tests can pass a
    // fresh Text or Bytes inline and must not use it afterwards.
    static bool Store(ZVTransferType type, ZVValueRef value)
    {
        bool stored = ZVClipboardData->Store(type, value);
        ZVValueRelease(value);
        return stored;
    }
    static std::string Fetch(ZVTransferType type)
    {
        ZVValueRef value = nullptr;
        if (!ZVClipboardData->Fetch(type, value))
            return "<none>";
        std::string out = Plain(value);
        ZVValueRelease(value);
        return out;
    }
};

TEST_F(TransferDataTest, TypeNamesAndConversions)
{
    ZVStringRef name = nullptr;
    // The capitals show that the lookup ignores case, as the names given back are lower case.
    ASSERT_TRUE(ZVStringCreateWithCString("STYLEDTEXT", name));
    EXPECT_EQ(ZVTransferTypeFromString(name), kZVTransferTypeStyledText);
    ZVValueRelease(name);
    EXPECT_STREQ(ZVTransferTypeToString(kZVTransferTypeObjects), "objects");
    // A type without a name gives an empty string, not null.
    EXPECT_STREQ(ZVTransferTypeToString(ZVTransferType(11)), "");
    EXPECT_TRUE(ZVTransferTypeIsConvertible(kZVTransferTypeFiles, kZVTransferTypeHTML));
    EXPECT_TRUE(ZVTransferTypeIsConvertible(kZVTransferTypeImage, kZVTransferTypeImage));
    EXPECT_FALSE(ZVTransferTypeIsConvertible(kZVTransferTypeImage, kZVTransferTypeText));
    EXPECT_FALSE(ZVTransferTypeIsConvertible(kZVTransferTypePrivate, kZVTransferTypeObjects));
}

TEST_F(TransferDataTest, TextIsHeldAsUnicode)
{
    ASSERT_TRUE(Store(kZVTransferTypeText, Text("abc")));
    EXPECT_EQ(Types(ZVClipboardData), std::vector<uint32_t>{kZVTransferTypeUnicode});
    EXPECT_EQ(Fetch(kZVTransferTypeText), "abc");
    // The length 6 is needed: built from the literal alone, the string would stop at the first
    // zero and hold just "a". Three characters of two bytes each, low byte first, make the 6.
    EXPECT_EQ(Fetch(kZVTransferTypeUnicode), std::string("a\0b\0c\0", 6));
    // Unicode text stands for a path list; an image converts to nothing.
    EXPECT_EQ(Fetch(kZVTransferTypeFiles), "abc");
    // Stored outside a bracket, the image replaces the text, so the text fetch below has only an
    // image to convert from.
    ASSERT_TRUE(Store(kZVTransferTypeImage, Bytes("GIF89a")));
    EXPECT_EQ(Fetch(kZVTransferTypeText), "<none>");
    EXPECT_EQ(Fetch(kZVTransferTypeImage), "GIF89a");
}

TEST_F(TransferDataTest, OneBracketPublishesOnePasteboard)
{
    ZVClipboardData->BeginStore();
    ASSERT_TRUE(Store(kZVTransferTypePrivate, Bytes("p1")));
    ASSERT_TRUE(Store(kZVTransferTypeObjects, Bytes("o")));
    // Inside the bracket a read sees the pasteboard being built; the repeat keeps its place.
    ASSERT_TRUE(Store(kZVTransferTypePrivate, Bytes("p2")));
    EXPECT_EQ(Fetch(kZVTransferTypePrivate), "p2");
    ASSERT_TRUE(ZVClipboardData->EndStore());
    // Stored as p1, o, p2: the private type stays first although its value was replaced last.
    EXPECT_EQ(Types(ZVClipboardData), (std::vector<uint32_t>{kZVTransferTypePrivate, kZVTransferTypeObjects}));
    // Without the bracket each store publishes its own pasteboard.
    ASSERT_TRUE(Store(kZVTransferTypePrivate, Bytes("p3")));
    ASSERT_TRUE(Store(kZVTransferTypeObjects, Bytes("o")));
    EXPECT_EQ(Types(ZVClipboardData), std::vector<uint32_t>{kZVTransferTypeObjects});
    // No bracket is open here, so ending one fails.
    EXPECT_FALSE(ZVClipboardData->EndStore());
}

TEST_F(TransferDataTest, ALockKeepsItsPasteboard)
{
    ASSERT_TRUE(Store(kZVTransferTypePrivate, Bytes("first")));
    ASSERT_TRUE(ZVClipboardData->Lock());
    ASSERT_TRUE(ZVClipboardData->Lock());
    // The store succeeds despite the two locks; only what readers see is held back.
    ASSERT_TRUE(Store(kZVTransferTypePrivate, Bytes("second")));
    ZVClipboardData->Unlock();
    // One of two locks is still held, so the old pasteboard answers until the second Unlock.
    EXPECT_EQ(Fetch(kZVTransferTypePrivate), "first");
    ZVClipboardData->Unlock();
    EXPECT_EQ(Fetch(kZVTransferTypePrivate), "second");
}

TEST_F(TransferDataTest, DragDataFollowsTheDragOverAnEngineWindow)
{
    ZVValueRef value = Bytes("out");
    ASSERT_TRUE(ZVDragData->Store(kZVTransferTypePrivate, value));
    // The fixture's Store writes to the clipboard, so this test stores into the drag data directly
    // and releases its own reference.
    ZVValueRelease(value);
    EXPECT_TRUE(ZVDragData->Contains(kZVTransferTypePrivate, false));
    // While a drag is over an engine window the incoming pasteboard answers, and there is none.
    ZVDragOverEngineWindow = true;
    EXPECT_FALSE(ZVDragData->Lock());
    // The flag must be off again before the last check; otherwise a false answer could come from
    // the absent incoming pasteboard and not from ClearOutgoing.
    ZVDragOverEngineWindow = false;
    ZVDragData->ClearOutgoing();
    EXPECT_FALSE(ZVDragData->Contains(kZVTransferTypePrivate, false));
}

} // namespace
