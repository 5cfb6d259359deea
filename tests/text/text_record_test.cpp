// The stored records of the text model laid out byte by byte: blocks, paragraph attributes,
// paragraphs, per-card contents and styled text, written and read back in each format
// version, and records cut short or holding ranges that do not match their text.
#include "objects/logical_font_table.h"
#include "text/card_data.h"
#include "text/paragraph.h"
#include "text_fixture.h"

namespace
{

class TextRecordTest : public TextTest
{
protected:
    // A paragraph of the UTF-8 text with one plain block, no owner.
    ZVParagraph *Make(const std::string &text)
    {
        ZVParagraph *paragraph = ZVParagraphCreate();
        ZVStringRef string = Str(text);
        EXPECT_TRUE(ZVParagraphSetText(paragraph, string));
        ZVValueRelease(string);
        return paragraph;
    }
    Bytes Saved(ZVParagraph *paragraph, uint16_t version, uint32_t *r_status = nullptr)
    {
        ZVStackFileVersion = version;
        // The font table of a save: the fonts of the blocks.
        ZVLogicalFontTableClear();
        ZVFontCollectForTest(paragraph);
        return Written([&](ZVStreamHandle *s) { return ZVParagraphSave(paragraph, s, 0); }, r_status);
    }
    static void ZVFontCollectForTest(ZVParagraph *paragraph)
    {
        class Blocks : public ZVObjectVisitor
        {
        public:
            bool OnTextBlock(void *block) override
            {
                ZVNameRef name = nullptr;
                uint16_t size = 0, style = 0;
                ZVBlockGetFontAttrs(static_cast<ZVBlock *>(block), nullptr, name, size, style);
                ZVLogicalFontTableFind(name, style, size, true, true);
                ZVValueRelease(name);
                return true;
            }
        } visitor;
        ZVParagraphVisit(paragraph, 1, &visitor);
    }
    // Loads a paragraph record (its tag first) and answers the status.
    uint32_t Load(const Bytes &bytes, uint16_t version, ZVParagraph *&r_paragraph, int64_t *r_left = nullptr)
    {
        r_paragraph = ZVParagraphCreate();
        return ReadFrom(bytes, [&](ZVStreamHandle *s) {
            uint8_t tag = 0;
            ZVIOReadUInt8(tag, s);
            return ZVParagraphLoad(r_paragraph, s, version, tag == 26);
        }, r_left);
    }
};

TEST_F(TextRecordTest, NewParagraphsAndPlainBlocksAsStored)
{
    ZVParagraph *paragraph = ZVParagraphCreate();
    ASSERT_TRUE(ZVParagraphResetBlocks(paragraph));
    // 7000: tag, empty string, one block with its font block (all three inherited) at index 0.
    EXPECT_EQ(Saved(paragraph, 7000), (Bytes{12, 0, 0, 13, 0x27, 0, 0, 0x08, 0, 0, 0, 0, 0, 0}));
    delete paragraph;

    paragraph = Make("abc");
    EXPECT_EQ(Saved(paragraph, 7000), (Bytes{12, 0, 3, 'a', 'b', 'c', 13, 0x27, 0, 0, 0x08, 0, 0, 0, 0, 0, 6}))
        << "offsets doubled";
    EXPECT_EQ(Saved(paragraph, 5500), (Bytes{12, 0, 4, 'a', 'b', 'c', 0, 13, 0, 0, 0, 0, 0, 0, 0, 3}))
        << "native text: byte offsets, no font block";
    delete paragraph;

    // 2700, UTF-16 "ab": five bytes with the NUL, a UTF-16 block over four bytes.
    paragraph = Make("a\xC4\x80");
    EXPECT_EQ(Saved(paragraph, 2700),
              (Bytes{12, 0, 5, 0, 'a', 0x01, 0x00, 0, 13, 0x27, 0, 0, 0x08, 0, 0, 0, 0, 0, 4}));
    delete paragraph;
}

TEST_F(TextRecordTest, ParagraphsRoundTripInEachVersion)
{
    for (uint16_t version : {2700, 5500, 7000})
    {
        ZVParagraph *paragraph = Make("Hello, world \xE2\x82\xAC!");
        ZVBlock *second = ZVBlockSplit(paragraph->blocks, 7);
        ASSERT_NE(second, nullptr);
        ZVColor red = {0, 0xFFFF, 0, 0, 0};
        ZVStringRef link = Str("http://example.org/"), meta = Str("m1");
        ZVBlockSetForeColor(second, &red);
        ZVBlockSetLink(second, link);
        ZVBlockSetMetadata(second, meta);
        ZVBlockSetTextSize(second, 18);
        ZVParagraphSetListStyle(paragraph, kZVListStyleDecimal);
        ZVParagraphSetListDepth(paragraph, 2);
        int16_t indent = -12;
        ZVParagraphSetInt16(paragraph, kZVParagraphAttrLeftIndent, &indent);
        const uint16_t tabs[] = {20, 40};
        ZVParagraphSetTabStops(paragraph, tabs, 2);
        ZVParagraphSetMetadata(paragraph, meta);
        Bytes bytes = Saved(paragraph, version);

        ZVParagraph *loaded = nullptr;
        int64_t left = -1;
        bytes.push_back(99); // the next record's tag stays unread
        ASSERT_EQ(Load(bytes, version, loaded, &left), 0u) << version;
        EXPECT_EQ(left, 1);
        EXPECT_EQ(Utf8(loaded->text), "Hello, world \xE2\x82\xAC!");
        ZVBlock *a = loaded->blocks, *b = a->next_block();
        ASSERT_NE(a, b);
        EXPECT_EQ(b->next_block(), a);
        EXPECT_EQ(a->start, 0);
        EXPECT_EQ(a->length, 7);
        EXPECT_EQ(b->start, 7);
        EXPECT_EQ(b->length, 8);
        EXPECT_EQ(a->attrs, nullptr) << "a plain block keeps no attributes";
        uint16_t size = 0;
        EXPECT_TRUE(ZVBlockGetTextSize(b, size));
        EXPECT_EQ(size, 18);
        EXPECT_EQ(Utf8(ZVBlockGetLink(b)), "http://example.org/");
        EXPECT_EQ(ZVBlockGetLink(b), ZVBlockGetLink(second)) << "unique values";
        EXPECT_EQ(Utf8(ZVBlockGetMetadata(b)), version >= 5500 ? "m1" : "");
        ZVColor *color = nullptr;
        ASSERT_TRUE(ZVBlockGetForeColor(b, color));
        EXPECT_EQ(color->red, 0xFFFF);
        EXPECT_EQ(ZVParagraphGetListStyle(loaded), version >= 5500 ? kZVListStyleDecimal : 0u);
        EXPECT_EQ(ZVParagraphGetListDepth(loaded), version >= 5500 ? 2u : 0u);
        if (version >= 5500)
        {
            ASSERT_NE(loaded->attrs, nullptr);
            EXPECT_EQ(loaded->attrs->left_indent, -12);
            ASSERT_EQ(loaded->attrs->tab_count, 2);
            EXPECT_EQ(loaded->attrs->tabs[1], 40);
            EXPECT_EQ(Utf8(ZVParagraphGetMetadata(loaded)), "m1");
        }
        // A copy is the same record.
        ZVParagraph *copy = ZVParagraphCopy(loaded);
        EXPECT_EQ(Saved(copy, version), Bytes(bytes.begin(), bytes.end() - 1)) << version;
        delete copy;
        delete loaded;
        delete paragraph;
        ZVValueRelease(link);
        ZVValueRelease(meta);
    }
}

// An unpaired surrogate has no UTF-8 form: it is saved as U+FFFD, so the blocks after it keep
// their ranges.
TEST_F(TextRecordTest, UnpairedSurrogatesKeepTheBlocksAfterThem)
{
    const unichar_t units[] = {'a', 0xDA00, 'b', 0xD83D, 0xDE00, 'c'};
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithChars(units, 6, text));
    ZVParagraph *paragraph = ZVParagraphCreate();
    ASSERT_TRUE(ZVParagraphSetText(paragraph, text));
    ZVValueRelease(text);
    ZVBlockSetTextSize(ZVBlockSplit(paragraph->blocks, 2), 20);
    ZVParagraph *loaded = nullptr;
    ASSERT_EQ(Load(Saved(paragraph, 7000), 7000, loaded), 0u);
    EXPECT_EQ(Utf8(loaded->text), "a\xEF\xBF\xBD" "b\xF0\x9F\x98\x80" "c");
    EXPECT_EQ(loaded->blocks->next_block()->start, 2);
    EXPECT_EQ(loaded->blocks->next_block()->length, 4);
    EXPECT_EQ(ZVStringGetCharAtIndex(paragraph->text, 1), 0xDA00) << "the paragraph itself is left as it was";
    delete loaded;
    delete paragraph;
}

TEST_F(TextRecordTest, BlockRecordsByVersion)
{
    ZVParagraph *paragraph = Make("ab");
    ZVStringRef meta = Str("x");
    ZVBlockSetMetadata(paragraph->blocks, meta);
    // 5500: tag 27, the attribute length (flags 4 + metadata 1 + 3), then start and length.
    Bytes bytes = Saved(paragraph, 5500);
    Bytes block(bytes.begin() + 6, bytes.end());
    EXPECT_EQ(block, (Bytes{27, 0, 8, 0, 0, 0x80, 0, 0, 2, 'x', 0, 0, 0, 0, 2}));
    // 2700: no metadata, tag 13.
    bytes = Saved(paragraph, 2700);
    EXPECT_EQ(Bytes(bytes.begin() + 6, bytes.end()), (Bytes{13, 0, 0, 0, 0, 0, 0, 0, 2}));
    ZVValueRelease(meta);
    delete paragraph;

    // 1300 with a font block: the block sets name, size and style (then the back colour name
    // old records always carry).
    Bytes old = {12, 0, 3, 'h', 'i', 0, 13, 0, 0, 0, 0x08, 0, 6, 'T', 'i', 'm', 'e', 's', 0, 0, 10, 0, 0x57, 0, 0,
                 0, 0, 0, 2};
    ZVParagraph *loaded = nullptr;
    ASSERT_EQ(Load(old, 1300, loaded), 0u);
    ZVNameRef name = nullptr;
    uint16_t size = 0;
    ZVTextStyle style = 0;
    ASSERT_TRUE(ZVBlockGetFontName(loaded->blocks, name));
    EXPECT_EQ(Utf8(ZVNameGetString(name)), "Times");
    EXPECT_TRUE(ZVBlockGetTextSize(loaded->blocks, size));
    EXPECT_EQ(size, 10);
    EXPECT_TRUE(ZVBlockGetTextStyle(loaded->blocks, style));
    EXPECT_EQ(style, 0x57);
    delete loaded;
}

TEST_F(TextRecordTest, BlocksKeepTheFontTableIndexOfTheirFont)
{
    ZVParagraph *paragraph = Make("ab");
    ZVNameRef courier = ZVNameLookupCString("Courier");
    ZVBlockSetFontName(paragraph->blocks, courier);
    ZVStackFileVersion = 7000;
    ZVLogicalFontTableClear();
    ZVLogicalFontTableFind(ZVNameLookupCString("Arial"), 0x55, 12, true, true);
    ZVFontCollectForTest(paragraph); // Courier is entry 1
    ZVLogicalFontTableFind(courier, 0x55, 0, true, true);
    Bytes bytes = Written([&](ZVStreamHandle *s) { return ZVParagraphSave(paragraph, s, 0); });
    // Flags: size and style inherited (inverted bits set), unicode; index 1.
    EXPECT_EQ(Bytes(bytes.begin() + 5, bytes.end()), (Bytes{13, 0x26, 0, 0, 0x08, 0, 1, 0, 0, 0, 4}));
    ZVParagraph *loaded = nullptr;
    ASSERT_EQ(Load(bytes, 7000, loaded), 0u);
    ZVNameRef name = nullptr;
    ASSERT_TRUE(ZVBlockGetFontName(loaded->blocks, name));
    EXPECT_EQ(name, courier);
    uint16_t size = 0;
    EXPECT_FALSE(ZVBlockGetTextSize(loaded->blocks, size));
    delete loaded;

    // A font the table could not take fails the writing of the table.
    ZVLogicalFontTableClear();
    __ZVMemoryFailAfter(1);
    ZVFontCollectForTest(paragraph);
    __ZVMemoryFailAfter(0);
    EXPECT_FALSE(ZVLogicalFontTableIsComplete());
    uint32_t written = 0;
    Written([&](ZVStreamHandle *s) { return ZVLogicalFontTableWrite(s, 7000); }, &written);
    EXPECT_NE(written, 0u);

    // A font the table does not hold fails the save instead of naming another font.
    ZVLogicalFontTableClear();
    uint32_t status = 0;
    Written([&](ZVStreamHandle *s) { return ZVParagraphSave(paragraph, s, 0); }, &status);
    EXPECT_NE(status, 0u);
    delete paragraph;
}

TEST_F(TextRecordTest, AttributeBlocksAsStored)
{
    ZVStackFileVersion = 7000;
    ZVParagraph *paragraph = Make("");
    ZVParagraphAttrsSetPresence(paragraph, kZVParagraphAttrHidden, true);
    // Only hidden: flags 0, no packed word, extended flags 1.
    EXPECT_EQ(Written([&](ZVStreamHandle *s) { return ZVParagraphSaveAttrs(paragraph, s); }),
              (Bytes{0, 4, 0, 0, 0, 1}));
    ZVParagraphAttrsSetPresence(paragraph, kZVParagraphAttrHidden, false);
    EXPECT_EQ(paragraph->attrs, nullptr);
    ZVParagraphAttrsSetPresence(paragraph, kZVParagraphAttrHGrid, true);
    paragraph->attrs->switches |= kZVParagraphSwitchHGrid;
    EXPECT_EQ(Written([&](ZVStreamHandle *s) { return ZVParagraphSaveAttrs(paragraph, s); }),
              (Bytes{0, 4, 0x08, 0x00, 0x08, 0x00}));

    // An older block without the extended flags: no hidden, metadata or list index.
    Bytes old = {26, 0, 1, 'a', 0, 4, 0x00, 0x01, 0x00, 0x02, 13, 0, 0, 0, 0, 0, 0, 0, 2};
    ZVParagraph *loaded = nullptr;
    ASSERT_EQ(Load(old, 7000, loaded), 0u);
    EXPECT_EQ(ZVParagraphGetTextAlign(loaded), 2u);
    EXPECT_FALSE(ZVParagraphIsHidden(loaded));
    delete loaded;

    // Unknown trailing bytes are skipped by the length.
    Bytes longer = {26, 0, 1, 'a', 0, 9, 0x00, 0x01, 0x00, 0x01, 0, 0, 0xEE, 0xEE, 0xEE, 13, 0, 0, 0, 0, 0, 0, 0, 2};
    ASSERT_EQ(Load(longer, 7000, loaded), 0u);
    EXPECT_EQ(ZVParagraphGetTextAlign(loaded), 1u);
    delete loaded;

    // Tab alignments, which the block has no field for, follow its known fields.
    const int32_t alignments[] = {1, 2};
    ZVParagraphSetTabAlignments(paragraph, alignments, 2);
    Bytes bytes = Saved(paragraph, 7000);
    ASSERT_EQ(Load(bytes, 7000, loaded), 0u);
    ASSERT_NE(loaded->attrs, nullptr);
    ASSERT_EQ(loaded->attrs->tab_alignment_count, 2);
    EXPECT_EQ(loaded->attrs->tab_alignments[1], 2);
    delete loaded;
    delete paragraph;
}

TEST_F(TextRecordTest, CutOrHostileRecordsFailToLoad)
{
    ZVParagraph *paragraph = Make("abc def");
    ZVBlockSplit(paragraph->blocks, 3);
    ZVColor blue = {0, 0, 0, 0xFFFF, 0};
    ZVBlockSetBackColor(paragraph->blocks->next_block(), &blue);
    ZVStringRef meta = Str("meta");
    ZVParagraphSetMetadata(paragraph, meta);
    ZVValueRelease(meta);
    for (uint16_t version : {2700, 7000})
    {
        Bytes bytes = Saved(paragraph, version);
        // Every cut inside the text, the attributes or a block fails (at a block boundary the
        // shorter record is whole, and below 7000 its text is then cut to the blocks read).
        for (size_t cut = 1; cut < bytes.size(); cut++)
        {
            ZVParagraph *loaded = nullptr;
            uint32_t status = Load(Bytes(bytes.begin(), bytes.begin() + cut), version, loaded);
            if (status == 0)
                EXPECT_EQ(ZVParagraphGetLength(loaded), loaded->blocks->prev_block()->start + loaded->blocks->prev_block()->length);
            delete loaded;
        }
    }
    delete paragraph;

    // 7000 ranges must cover the text exactly.
    struct Case { const char *what; Bytes bytes; };
    const Case cases[] = {
        {"gap", {12, 0, 2, 'a', 'b', 13, 0x27, 0, 0, 0x08, 0, 0, 0, 2, 0, 2}},
        {"beyond", {12, 0, 2, 'a', 'b', 13, 0x27, 0, 0, 0x08, 0, 0, 0, 0, 0, 8}},
        {"short", {12, 0, 2, 'a', 'b', 13, 0x27, 0, 0, 0x08, 0, 0, 0, 0, 0, 2}},
        {"odd", {12, 0, 2, 'a', 'b', 13, 0x27, 0, 0, 0x08, 0, 0, 0, 0, 0, 3}},
        {"tag 27 longer than the record", {12, 0, 2, 'a', 'b', 27, 0x3F, 0xFF, 0x27, 0, 0, 0x08, 0, 0, 0, 0, 0, 4}},
        {"tab stops beyond the block", {26, 0, 0, 0, 4, 0, 0x80, 0xFF, 0xFF, 13, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases)
    {
        ZVParagraph *loaded = nullptr;
        EXPECT_NE(Load(c.bytes, 7000, loaded), 0u) << c.what;
        delete loaded;
    }
    // Below 7000 a block starting beyond the bytes fails, one reaching beyond is cut.
    ZVParagraph *loaded = nullptr;
    EXPECT_NE(Load(Bytes{12, 0, 3, 'a', 'b', 0, 13, 0, 0, 0, 0, 0, 9, 0, 1}, 2700, loaded), 0u);
    delete loaded;
    ASSERT_EQ(Load(Bytes{12, 0, 3, 'a', 'b', 0, 13, 0, 0, 0, 0, 0, 1, 0, 9}, 2700, loaded), 0u);
    EXPECT_EQ(Utf8(loaded->text), "b");
    delete loaded;
}

TEST_F(TextRecordTest, ParagraphsTooLongForTheirFormatAreRefused)
{
    // 7000 stores offsets in bytes of UTF-16: 40000 units do not fit 16 bits.
    ZVParagraph *paragraph = Make(std::string(40000, 'x'));
    uint32_t status = 0;
    Saved(paragraph, 7000, &status);
    EXPECT_NE(status, 0u);
    EXPECT_EQ(ResultText(), "paragraph too long for the stack file format");
    // Native text at 5500 fits.
    Saved(paragraph, 5500, &status);
    EXPECT_EQ(status, 0u);
    delete paragraph;
    // Beyond the 2-byte length the old reader has: refused rather than a prefix it cannot read.
    paragraph = Make(std::string(70000, 'y'));
    Saved(paragraph, 5500, &status);
    EXPECT_NE(status, 0u);
    delete paragraph;
}

TEST_F(TextRecordTest, ListNumbersAndLabels)
{
    struct Para { uint32_t style, depth; uint16_t index; };
    const Para paras[] = {{4, 0, 0}, {4, 1, 0}, {4, 0, 0}, {9, 0, 0}, {4, 0, 0}, {4, 0, 5}, {4, 0, 0}, {0, 0, 0}, {4, 0, 0}};
    const int32_t numbers[] = {1, 1, 2, 1, 3, 5, 6, 1, 1};
    ZVParagraph *ring = nullptr;
    for (const Para &p : paras)
    {
        ZVParagraph *paragraph = Make("x");
        ZVParagraphSetListStyle(paragraph, p.style);
        if (p.style != 0)
            ZVParagraphSetListDepth(paragraph, p.depth);
        ZVParagraphSetListIndex(paragraph, p.index);
        ZVDLList *head = ring;
        ZVDLListAppendTo(paragraph, head);
        ring = static_cast<ZVParagraph *>(head);
    }
    ZVParagraph *p = ring;
    for (int32_t number : numbers)
    {
        if (ZVParagraphGetListStyle(p) != kZVListStyleSkip)
            EXPECT_EQ(ZVParagraphGetListNumber(p, ring), number);
        p = p->next_paragraph();
    }
    ZVParagraphDeleteRing(ring);

    struct Label { uint32_t style; int32_t number; const char *text; };
    const Label labels[] = {
        {4, 12, "12."}, {5, 1, "a."}, {5, 26, "z."}, {5, 27, "aa."}, {5, 28, "ab."}, {5, 52, "az."}, {6, 53, "BA."},
        {8, 4, "IV."}, {7, 3999, "mmmcmxcix."}, {8, 5000, "MMMM."}, {7, 0, "."}, {5, 0, "."},
    };
    for (const Label &l : labels)
    {
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVListFormatLabel(l.style, l.number, text));
        EXPECT_EQ(Utf8(text), l.text) << l.style << " " << l.number;
        ZVValueRelease(text);
    }
    EXPECT_EQ(ZVListBulletChar(kZVListStyleCircle, true), 0x25E6);
    EXPECT_EQ(ZVListBulletChar(kZVListStyleCircle, false), 0x95);

    ZVListCounter counter;
    EXPECT_EQ(ZVListCounterNext(4, counter, 0, 0), 1);
    EXPECT_EQ(ZVListCounterNext(4, counter, 0, 0), 2);
    EXPECT_EQ(ZVListCounterNext(1, counter, 1, 0), 0);
    EXPECT_EQ(ZVListCounterNext(4, counter, 0, 7), 7);
    EXPECT_EQ(ZVListCounterNext(0, counter, 0, 0), 0);
    EXPECT_EQ(ZVListCounterNext(0, counter, 0, 0), 1);
}

TEST_F(TextRecordTest, StyleSnapshotsWithoutPresenceLeaveNoRecord)
{
    ZVParagraph *paragraph = Make("x");
    ZVParagraphStyle style;
    EXPECT_TRUE(ZVParagraphImportStyle(paragraph, style));
    EXPECT_EQ(paragraph->attrs, nullptr);
    int16_t indent = -20;
    ZVParagraphSetInt16(paragraph, kZVParagraphAttrListIndent, &indent);
    ZVParagraphExportStyle(paragraph, style);
    EXPECT_EQ(style.list_indent, 20) << "exported as its absolute value";
    style.switches |= kZVParagraphSwitchHidden;
    ZVParagraph *other = Make("y");
    EXPECT_TRUE(ZVParagraphImportStyle(other, style));
    EXPECT_TRUE(ZVParagraphIsHidden(other));
    delete other;
    delete paragraph;
}

TEST_F(TextRecordTest, CardContentsAndStyledText)
{
    ZVStackFileVersion = 7000;
    // The font of plain blocks without an owner, as collecting would add it.
    ZVLogicalFontTableFind(nullptr, kZVTextStylePlain, 0, true, true);
    // A button's hilite: one byte after the card id; any non-zero byte is on.
    ZVCardData *hilite = ZVCardDataCreate(7);
    ZVCardDataSetHilite(hilite, true);
    EXPECT_EQ(Written([&](ZVStreamHandle *s) { return ZVCardDataSave(hilite, s, 9, 0); }), (Bytes{9, 0, 0, 0, 7, 1}));
    delete hilite;
    // A stored raw-text bit on a button's record is dropped: the hilite is no text to copy or free.
    struct Button : ZVObject
    {
        ZVObjectType gettype() override { return kZVObjectTypeButton; }
    } button;
    ZVCardData *marked = ZVCardDataCreate(0);
    ASSERT_EQ(ReadFrom(Bytes{0x80, 0, 0, 7, 1}, [&](ZVStreamHandle *s) { return ZVCardDataLoad(marked, s, &button, 7000); }), 0u);
    EXPECT_TRUE(ZVCardDataGetHilite(marked));
    EXPECT_EQ(ZVCardDataGetId(marked), 7u);
    ZVCardData *marked_copy = ZVCardDataCopy(marked);
    EXPECT_EQ(Written([&](ZVStreamHandle *s) { return ZVCardDataSave(marked_copy, s, 9, 0); }), (Bytes{9, 0, 0, 0, 7, 1}));
    delete marked_copy;
    delete marked;

    // Raw text from an old file: three lines, one empty, become two paragraphs.
    Bytes raw = {0x80, 0, 0, 5, 9, 'o', 'n', 'e', '\n', '\n', 't', 'w', 'o', 0};
    ZVCardData *data = ZVCardDataCreate(0);
    ASSERT_EQ(ReadFrom(raw, [&](ZVStreamHandle *s) { return ZVCardDataLoad(data, s, nullptr, 7000); }), 0u);
    // A filtered save of the card writes its raw text (card id 0, the raw bit kept).
    EXPECT_EQ(Written([&](ZVStreamHandle *s) { return ZVCardDataSave(data, s, 11, 5); }),
              (Bytes{11, 0x80, 0, 0, 0, 9, 'o', 'n', 'e', '\n', '\n', 't', 'w', 'o', 0}));
    EXPECT_EQ(Written([&](ZVStreamHandle *s) { return ZVCardDataSave(data, s, 11, 6); }), Bytes{});
    ZVCardData *copy = ZVCardDataCopy(data);
    ZVParagraph *ring = ZVCardDataGetParagraphs(data, nullptr);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(Utf8(ring->text), "one");
    EXPECT_EQ(Utf8(ring->next_paragraph()->text), "two");
    EXPECT_EQ(ring->next_paragraph()->next_paragraph(), ring);
    // The record of card 5 only, with card id 0.
    Bytes saved = Written([&](ZVStreamHandle *s) { return ZVCardDataSave(data, s, 11, 5); });
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 6), (Bytes{11, 0, 0, 0, 0, 12}));
    delete data;
    ZVParagraph *from_copy = ZVCardDataGetParagraphs(copy, nullptr);
    EXPECT_EQ(Utf8(from_copy->next_paragraph()->text), "two");
    delete copy;
    // Empty raw text is one empty paragraph.
    ZVCardData *empty = ZVCardDataCreate(0);
    ASSERT_EQ(ReadFrom(Bytes{0x80, 0, 0, 1, 0}, [&](ZVStreamHandle *s) { return ZVCardDataLoad(empty, s, nullptr, 7000); }), 0u);
    ring = ZVCardDataGetParagraphs(empty, nullptr);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->next, ring);
    EXPECT_EQ(ZVParagraphGetLength(ring), 0u);
    delete empty;

    // Styled text: 25, then its paragraphs; loading stops at the next tag.
    ZVStyledText *text = ZVStyledTextCreate();
    ZVParagraph *first = Make("a"), *second = Make("b");
    ZVDLListAppend(first, second);
    ZVStyledTextSetParagraphs(text, first);
    Bytes bytes = Written([&](ZVStreamHandle *s) { return text->save(s, 0, false); });
    EXPECT_EQ(bytes[0], 25);
    bytes.push_back(2);
    ZVStyledText *loaded = ZVStyledTextCreate();
    int64_t left = 0;
    ASSERT_EQ(ReadFrom(bytes, [&](ZVStreamHandle *s) {
        uint8_t tag = 0;
        ZVIOReadUInt8(tag, s);
        return loaded->load(s, 7000);
    }, &left), 0u);
    EXPECT_EQ(left, 1);
    ZVParagraph *got = ZVStyledTextGetParagraphs(loaded);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Utf8(got->next_paragraph()->text), "b");
    EXPECT_EQ(got->owner, loaded);
    ZVParagraph *detached = ZVStyledTextDetachParagraphs(loaded, nullptr);
    EXPECT_EQ(detached->owner, nullptr);
    ZVParagraphDeleteRing(detached);
    ZVObjectDelete(loaded);
    ZVObjectDelete(text);
}

TEST_F(TextRecordTest, BlocksAtIndexesAndAppendedText)
{
    ZVParagraph *paragraph = Make("abcd");
    ZVBlock *first = paragraph->blocks;
    ZVBlock *image = ZVBlockSplit(first, 2);
    ZVStringRef source = Str("1001");
    ZVBlockSetImageSource(image, source);
    ZVValueRelease(source);
    paragraph->affinity = 0;
    EXPECT_EQ(ZVParagraphGetBlockAt(paragraph, 2, false, true), image) << "the later block without affinity";
    EXPECT_EQ(ZVParagraphGetBlockAt(paragraph, 2, true, false), first) << "typing goes beside an image";
    EXPECT_EQ(ZVParagraphGetBlockAt(paragraph, 9, false, false), image) << "beyond the text: the last block";
    // Typing after the image at the end makes a plain empty block.
    ZVBlock *made = ZVParagraphGetBlockAt(paragraph, 4, true, false);
    ASSERT_NE(made, image);
    EXPECT_EQ(ZVBlockGetImageSource(made), nullptr);
    EXPECT_EQ(made->start, 4);
    EXPECT_EQ(made->length, 0);
    // Appending to a paragraph whose last block is empty extends it.
    ZVStringRef x = Str("x");
    EXPECT_EQ(ZVParagraphAppendText(paragraph, x), made);
    EXPECT_EQ(made->length, 1);
    ZVBlock *another = ZVParagraphAppendText(paragraph, x);
    EXPECT_NE(another, made);
    EXPECT_EQ(another->start, 5);
    ZVValueRelease(x);
    EXPECT_EQ(Utf8(paragraph->text), "abcdxx");
    // Equal neighbours merge; the image block never does.
    ZVParagraphMergeBlocks(paragraph);
    EXPECT_EQ(paragraph->blocks->next_block(), image);
    EXPECT_EQ(image->next_block()->length, 2);
    delete paragraph;
}

TEST_F(TextRecordTest, BoundariesLevelsAndLinks)
{
    ZVParagraph *paragraph = Make("ne\xCC\x81" "e two words");
    EXPECT_EQ(ZVParagraphNextGrapheme(paragraph, 1), 3) << "a letter with its combining mark";
    EXPECT_EQ(ZVParagraphPrevGrapheme(paragraph, 3), 1);
    EXPECT_EQ(ZVParagraphNextGrapheme(paragraph, 14), 14) << "none after the end";
    EXPECT_EQ(ZVParagraphPrevGrapheme(paragraph, 0), 0);
    EXPECT_EQ(ZVParagraphNextWordBoundary(paragraph, 0), 4);
    EXPECT_EQ(ZVParagraphPrevWordBoundary(paragraph, 7), 5);

    // Levels split the blocks at the range's ends.
    ASSERT_TRUE(ZVParagraphSetLevelRange(paragraph, 5, 8, 1));
    ZVBlock *a = paragraph->blocks, *b = a->next_block(), *c = b->next_block();
    EXPECT_EQ(a->length, 5);
    EXPECT_EQ(b->start, 5);
    EXPECT_EQ(b->length, 3);
    EXPECT_EQ(b->bidi_level(), 1);
    EXPECT_EQ(c->bidi_level(), 0);
    EXPECT_EQ(c->start + c->length, 14);

    // A link runs over neighbouring link blocks with the same link.
    ZVStringRef link = Str("x");
    for (ZVBlock *block : {b, c})
    {
        ZVBlockSetLink(block, link);
        ZVBlockSetTextStyle(block, true, kZVTextStylePlain | kZVTextStyleLink);
    }
    ZVValueRelease(link);
    int32_t start = 0, end = 0;
    EXPECT_EQ(ZVParagraphGetLinkStart(paragraph, c, start), b);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(ZVParagraphGetLinkEnd(paragraph, b, end), c);
    EXPECT_EQ(end, 14);
    delete paragraph;
}

TEST_F(TextRecordTest, CollectingAddsTheFontsOfTextBlocks)
{
    ZVStyledText *text = ZVStyledTextCreate();
    ZVParagraph *paragraph = Make("ab");
    ZVBlockSplit(paragraph->blocks, 1);
    ZVBlockSetTextSize(paragraph->blocks->next_block(), 24);
    paragraph->owner = text;
    ZVStyledTextSetParagraphs(text, paragraph);
    ZVLogicalFontTableCollect(text, 0);
    ZVNameRef name = nullptr, inherited = nullptr;
    uint16_t style = 0, size = 0, own_size = 0, own_style = 0;
    bool unicode = false;
    ZVObjectGetInheritedFontAttrs(text, inherited, own_size, own_style);
    ZVLogicalFontTableLookup(1, name, style, size, unicode);
    EXPECT_EQ(size, 24);
    EXPECT_TRUE(unicode) << "blocks always add the unicode mark";
    EXPECT_EQ(name, inherited);
    ZVLogicalFontTableLookup(0, name, style, size, unicode);
    EXPECT_EQ(size, own_size);
    ZVLogicalFontTableLookup(2, name, style, size, unicode);
    EXPECT_EQ(size, 14) << "two entries only";
    ZVValueRelease(inherited);
    ZVStackFileVersion = 7000;
    uint32_t status = 1;
    Written([&](ZVStreamHandle *s) { return text->save(s, 0, false); }, &status);
    EXPECT_EQ(status, 0u);
    ZVObjectDelete(text);
}

// Each block's entry takes the attributes the block sets and the inherited font's for the rest
// (the styled text here sets no font of its own, so the table holds its blocks' entries only).
TEST_F(TextRecordTest, CollectedBlockEntriesMixOwnAndInheritedAttributes)
{
    ZVStyledText *text = ZVStyledTextCreate();
    ZVParagraph *paragraph = Make("abcd");
    ZVBlock *named = paragraph->blocks;
    ZVBlock *styled = ZVBlockSplit(named, 1);
    ZVBlock *sized = ZVBlockSplit(styled, 2);
    ZVBlock *plain = ZVBlockSplit(sized, 3);
    ZVNameRef courier = nullptr;
    ZVStringRef courier_string = Str("Courier");
    ASSERT_TRUE(ZVNameCreate(courier_string, courier));
    ZVValueRelease(courier_string);
    const ZVTextStyle italic = kZVTextStylePlain | kZVTextStyleItalic;
    ASSERT_TRUE(ZVBlockSetFontName(named, courier));
    ASSERT_TRUE(ZVBlockSetTextStyle(styled, true, italic));
    ASSERT_TRUE(ZVBlockSetTextSize(sized, 31));
    (void)plain;
    paragraph->owner = text;
    ZVStyledTextSetParagraphs(text, paragraph);
    ZVLogicalFontTableCollect(text, 0);

    ZVNameRef inherited = nullptr;
    uint16_t own_size = 0, own_style = 0;
    ZVObjectGetInheritedFontAttrs(text, inherited, own_size, own_style);
    ASSERT_NE(inherited, courier);
    ASSERT_NE(own_style, italic);
    ASSERT_NE(own_size, 31);
    struct Case
    {
        uint16_t index;
        ZVNameRef name;
        uint16_t style, size;
    };
    const Case cases[] = {
        {0, courier, own_style, own_size},
        {1, inherited, italic, own_size},
        {2, inherited, own_style, 31},
        {3, inherited, own_style, own_size},
    };
    for (const Case &c : cases)
    {
        ZVNameRef name = nullptr;
        uint16_t style = 0, size = 0;
        bool unicode = false;
        ZVLogicalFontTableLookup(c.index, name, style, size, unicode);
        EXPECT_EQ(name, c.name) << "entry " << c.index;
        EXPECT_EQ(style, c.style) << "entry " << c.index;
        EXPECT_EQ(size, c.size) << "entry " << c.index;
        EXPECT_TRUE(unicode) << "entry " << c.index;
    }
    ZVValueRelease(inherited);
    ZVValueRelease(courier);
    ZVObjectDelete(text);
}

// Blocks of one text size share a record; as holders go, scattered over the table of shared
// records, the records left are still found by the blocks that come after, and a record whose
// last holder went is made again for the next block of its size.
TEST_F(TextRecordTest, SharedRecordsAreFoundAfterOthersLeave)
{
    constexpr uint32_t kSizes = 1000, kBlocks = 3 * kSizes; // the table just under half full
    std::vector<ZVBlock *> blocks(kBlocks);
    for (uint32_t i = 0; i < kBlocks; i++)
    {
        blocks[i] = ZVBlockCreate();
        ASSERT_TRUE(ZVBlockSetTextSize(blocks[i], uint16_t(1 + i % kSizes)));
        ZVBlockShareAttrs(blocks[i]);
        ASSERT_EQ(blocks[i]->attrs, blocks[i % kSizes]->attrs) << i;
    }
    EXPECT_EQ(blocks[0]->attrs->holders, 3u);
    // Every holder of a third of the sizes goes, and one holder of others.
    for (uint32_t i = 0; i < kBlocks; i++)
        if ((i % kSizes) % 3 == 0 || (i < kSizes && (i * 7919) % 2 == 0))
        {
            delete blocks[i];
            blocks[i] = nullptr;
        }
    for (uint32_t size = 0; size < kSizes; size++)
    {
        ZVBlock *kept = nullptr;
        for (uint32_t i = size; i < kBlocks && kept == nullptr; i += kSizes)
            kept = blocks[i];
        ZVBlock *next = ZVBlockCreate();
        ASSERT_TRUE(ZVBlockSetTextSize(next, uint16_t(1 + size)));
        ZVBlockShareAttrs(next);
        if (kept != nullptr)
            EXPECT_EQ(next->attrs, kept->attrs) << size;
        else
            EXPECT_EQ(next->attrs->holders, 1u) << size;
        uint16_t read = 0;
        EXPECT_TRUE(ZVBlockGetTextSize(next, read));
        EXPECT_EQ(read, 1 + size);
        delete next;
    }
    for (ZVBlock *block : blocks)
        delete block;
}

} // namespace
