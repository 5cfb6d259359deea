// What the styled-text tests share: paragraphs built run by run with their attributes, a field
// stand-in with defaults and laid-out lines, and the texts of a ring.
#pragma once

#include "display/display_colors.h"
#include "text/export.h"
#include "text/paragraph.h"
#include "text_fixture.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

typedef std::function<void(ZVBlock *)> BlockSetup;

// Appends an empty paragraph to the ring (optionally with attributes set by the caller).
inline ZVParagraph *AddParagraph(ZVParagraph *&ring, const std::function<void(ZVParagraph *)> &setup = nullptr)
{
    EXPECT_TRUE(ZVParagraphListAppendNew(nullptr, ring, nullptr));
    ZVParagraph *p = ZVParagraphListLast(ring);
    if (setup)
        setup(p);
    return p;
}

inline ZVBlock *AddRun(ZVParagraph *paragraph, const std::string &utf8, const BlockSetup &setup = nullptr)
{
    ZVStringRef text = Str(utf8);
    ZVBlock *block = ZVParagraphAppendText(paragraph, text);
    ZVValueRelease(text);
    if (setup)
        setup(block);
    return block;
}

inline ZVColor Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    ZVColor c = {};
    c.pixel = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    ZVColorUnpack(c);
    ZVColorPack(c);
    return c;
}

inline BlockSetup Style(ZVTextStyle style)
{
    return [style](ZVBlock *b) { ZVBlockSetTextStyle(b, true, style); };
}

inline BlockSetup Fore(uint8_t r, uint8_t g, uint8_t bl)
{
    return [=](ZVBlock *b) {
        ZVColor c = Rgb(r, g, bl);
        ZVBlockSetForeColor(b, &c);
    };
}

inline BlockSetup Link(const std::string &link, bool style)
{
    return [=](ZVBlock *b) {
        ZVStringRef s = Str(link);
        ZVBlockSetLink(b, s);
        ZVValueRelease(s);
        if (style)
            ZVBlockSetTextStyle(b, true, kZVTextStylePlain | kZVTextStyleLink);
    };
}

inline BlockSetup Font(const std::string &name)
{
    return [=](ZVBlock *b) {
        ZVNameRef n = nullptr;
        ZVNameCreateAndRelease(Str(name), n);
        ZVBlockSetFontName(b, n);
        ZVValueRelease(n);
    };
}

inline BlockSetup Shift(int16_t shift)
{
    return [=](ZVBlock *b) { ZVBlockSetShift(b, shift); };
}

inline std::function<void(ZVParagraph *)> ListOf(uint32_t style, uint32_t depth, uint16_t index = 0)
{
    return [=](ZVParagraph *p) {
        ZVParagraphSetListStyle(p, style);
        ZVParagraphSetListDepth(p, depth - 1);
        if (index != 0)
            ZVParagraphSetListIndex(p, index);
    };
}

inline std::string Bytes8(ZVDataRef data)
{
    std::string s(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
    ZVValueRelease(data);
    return s;
}

inline std::string TakeUtf8(ZVStringRef s)
{
    std::string text = Utf8(s);
    ZVValueRelease(s);
    return text;
}

// The texts of the ring's paragraphs.
inline std::vector<std::string> Texts(ZVParagraph *ring)
{
    std::vector<std::string> texts;
    for (ZVParagraph *p = ring; p != nullptr; p = p->next_paragraph() != ring ? p->next_paragraph() : nullptr)
        texts.push_back(Utf8(p->text));
    return texts;
}

// The block of the paragraph that holds the offset.
inline ZVBlock *BlockAt(ZVParagraph *paragraph, int32_t offset)
{
    for (ZVBlock *b = paragraph->blocks; b != nullptr; b = b->next_block() != paragraph->blocks ? b->next_block() : nullptr)
        if (offset >= b->start && offset < b->start + b->length)
            return b;
    return nullptr;
}

inline ZVParagraph *Nth(ZVParagraph *ring, uint32_t n)
{
    while (n-- > 0)
        ring = ring->next_paragraph();
    return ring;
}

// A field stand-in: defaults for the effective forms, laid-out lines as end offsets per
// paragraph, and the text it was given.
class FakeField : public ZVFieldText
{
public:
    ZVParagraph *text = nullptr;
    std::map<ZVParagraph *, std::vector<int32_t>> line_ends;
    ZVNameRef font = nullptr;

    ~FakeField() override
    {
        ZVParagraphDeleteRing(text);
        ZVValueRelease(font);
    }
    ZVParagraph *GetParagraphs(uint32_t) override { return text; }
    void GetDefaultCharacterStyle(ZVCharacterStyle &r_style) override
    {
        r_style = ZVCharacterStyle();
        r_style.fore_color = 0x102030;
        r_style.font_name = font;
        r_style.text_size = 12;
        r_style.text_style = kZVTextStylePlain;
    }
    void GetDefaultParagraphStyle(ZVParagraphStyle &r_style) override
    {
        r_style = ZVParagraphStyle();
        r_style.first_indent = 3;
        r_style.border_color = 0x808080;
    }
    int32_t GetLineEnd(ZVParagraph *paragraph, int32_t offset) override
    {
        auto it = line_ends.find(paragraph);
        if (it != line_ends.end())
            for (int32_t end : it->second)
                if (offset < end)
                    return end;
        return int32_t(ZVParagraphGetLength(paragraph));
    }
    bool ReplaceParagraphs(uint32_t, ZVParagraph *ring) override
    {
        ZVParagraphDeleteRing(text);
        text = ring;
        return true;
    }
};

// A folder of its own for the test (tests of several builds may run at once), removed at the end.
struct TempFolder
{
    std::string path;
    TempFolder()
    {
        std::string pattern = testing::TempDir() + "/styled_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (mkdtemp(buffer.data()) != nullptr)
            path = buffer.data();
    }
    ~TempFolder()
    {
        if (!path.empty())
            (void)!system(("rm -rf '" + path + "'").c_str());
    }
};

// Deletes the ring at the end of a test.
struct RingGuard
{
    ZVParagraph *&ring;
    ~RingGuard() { ZVParagraphDeleteRing(ring); }
};
