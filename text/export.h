// Field text crossing the field's boundary: one walk over a character range that hands a
// callback paragraph, run and line-break events with the styles in effect, the plain,
// formatted and list text built on it, plain text made into paragraphs, and the operations
// that replace a field's text for a card with paragraphs made from plain text, HTML, RTF or a
// styled-text array. The HTML, RTF and styled-array forms live in html.h, rtf.h and
// styled_text.h.
#pragma once

#include <cstdint>

#include "foundation/string.h"
#include "foundation/types.h"
#include "text/paragraph.h"

class ZVObject;

// What the exchange needs of the field that owns the paragraphs: its text for a card, the
// values unset attributes take, its laid-out lines, and taking new paragraphs. The field
// control fills it; without one (a styled-text object) defaults are zero and lines are the
// paragraph's own, if it was laid out.
class ZVFieldText
{
public:
    virtual ~ZVFieldText() = default;
    virtual ZVObject *GetOwner() { return nullptr; }
    // The paragraph ring of the card; none when the field has no text there.
    virtual ZVParagraph *GetParagraphs(uint32_t card_id) = 0;
    // Alignment, grid and wrap switches, first indent, tab stops and border colour.
    virtual void GetDefaultParagraphStyle(ZVParagraphStyle &r_style) { r_style = ZVParagraphStyle(); }
    // Effective foreground colour and inherited font name, size and style.
    virtual void GetDefaultCharacterStyle(ZVCharacterStyle &r_style) { r_style = ZVCharacterStyle(); }
    // The end offset of the laid-out line of the paragraph that holds the offset (by default
    // from the paragraph's lines).
    virtual int32_t GetLineEnd(ZVParagraph *paragraph, int32_t offset);
    // Takes the ring in place of the card's text (the field's content replacement).
    virtual bool ReplaceParagraphs(uint32_t card_id, ZVParagraph *ring) = 0;

    // Set while the field replaces its text (for HTML until its images have loaded).
    bool replacing_content = false;
};

typedef uint32_t ZVFieldExportFlags;
enum : ZVFieldExportFlags
{
    kZVFieldExportParagraphs = 0x1,
    kZVFieldExportLineBreaks = 0x2,
    kZVFieldExportRuns = 0x4,
    kZVFieldExportNumbering = 0x8,
    kZVFieldExportParagraphStyles = 0x10,
    kZVFieldExportCharacterStyles = 0x20,
    kZVFieldExportEffective = 0x40,
};

typedef uint32_t ZVFieldExportEvent;
enum : ZVFieldExportEvent
{
    kZVFieldExportEventBeginParagraph = 0,
    kZVFieldExportEventEndParagraph = 1,
    kZVFieldExportEventLineBreak = 2,
    kZVFieldExportEventNativeRun = 3,
    kZVFieldExportEventUnicodeRun = 4,
};

// One record, reused for every event of a walk; its strings and tab stops are borrowed.
struct ZVFieldExportData
{
    bool has_paragraph_style = false;
    ZVParagraphStyle paragraph_style;
    bool has_character_style = false;
    ZVCharacterStyle character_style;
    ZVStringRef text = nullptr;
    int32_t start = 0, length = 0;
    bool is_first_paragraph = false, is_last_paragraph = false;
    int32_t list_index = 0;
};

typedef bool (*ZVFieldExportCallback)(void *context, ZVFieldExportEvent event, ZVFieldExportData &data);

// Walks [start, end) of the ring's text, each paragraph end counting one; false when the
// callback stopped it. The field may be none.
bool ZVFieldExportParagraphs(ZVFieldText *field, ZVFieldExportFlags flags, ZVParagraph *paragraphs, int32_t start,
                             int32_t end, ZVFieldExportCallback callback, void *context);

// Style values are equal (presence bits aside).
bool ZVCharacterStyleIsEqual(const ZVCharacterStyle &a, const ZVCharacterStyle &b);
// The list depth as scripts see it: the stored depth plus 1.
inline uint32_t ZVParagraphStyleGetListStyle(const ZVParagraphStyle &style) { return (style.packed >> 2) & 0xF; }
inline uint32_t ZVParagraphStyleGetListDepth(const ZVParagraphStyle &style) { return ((style.packed >> 6) & 0xF) + 1; }
inline uint32_t ZVParagraphStyleGetAlign(const ZVParagraphStyle &style) { return style.packed & 3; }

bool ZVFieldExportPlainText(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef &r_text);
bool ZVFieldExportFormattedText(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef &r_text);
bool ZVFieldExportListText(ZVParagraph *paragraphs, int32_t start, int32_t end, ZVStringRef &r_text);
bool ZVFieldExportListTextOfCard(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef &r_text);
// The same over a ring without a field.
bool ZVParagraphsExportPlainText(ZVParagraph *paragraphs, int32_t start, int32_t end, ZVStringRef &r_text);

// Paragraphs of plain text: UTF-16 units (byte count halved) or native characters, cut at
// line feeds. None when out of memory.
ZVParagraph *ZVParagraphsFromText(ZVObject *owner, const void *text, uint32_t byte_count, bool unicode);
// Appends an empty paragraph of the owner (one empty block) with the style's attributes.
bool ZVParagraphListAppendNew(ZVObject *owner, ZVParagraph *&x_list, const ZVParagraphStyle *style);
// The last paragraph of a ring.
inline ZVParagraph *ZVParagraphListLast(ZVParagraph *list) { return list != nullptr ? list->prev_paragraph() : nullptr; }

// Replacing the field's whole text for a card.
bool ZVFieldImportText(ZVFieldText *field, uint32_t card_id, const void *text, uint32_t byte_count, bool unicode);
bool ZVFieldImportRTF(ZVFieldText *field, uint32_t card_id, ZVStringRef rtf);
bool ZVFieldImportStyledArray(ZVFieldText *field, uint32_t card_id, ZVArrayRef array);
// Refuses with "can't set HTMLtext while images are loading" in the result while the field
// is already replacing its text.
bool ZVFieldImportHTML(ZVFieldText *field, uint32_t card_id, ZVValueRef html);

// The code point at a code unit index of the text (a surrogate pair read as one); r_units is
// 2 for a pair, else 1.
inline codepoint_t ZVTextCodepointAtUnit(ZVStringRef text, uint32_t index, uint32_t &r_units)
{
    unichar_t u = ZVStringGetCharAtIndex(text, index);
    r_units = 1;
    if (u >= 0xD800 && u < 0xDC00 && index + 1 < ZVStringGetLength(text))
    {
        unichar_t low = ZVStringGetCharAtIndex(text, index + 1);
        if (low >= 0xDC00 && low < 0xE000)
        {
            r_units = 2;
            return 0x10000 + ((codepoint_t(u) - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return u;
}
