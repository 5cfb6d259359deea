// What the layout of paragraphs asks of the field that owns them: its flags, indents, margins,
// direction, tab stops, font, style, colours and the stack's link style and device transform.
// The field keeps one record and installs the lookup that finds it from a paragraph's owner;
// without a lookup (or an owner it knows) paragraphs lay out with the defaults below.
#pragma once

#include <cstdint>

#include "foundation/wired.h"
#include "graphics/gfx/gfx.h"
#include "script/exec_value.h"
#include "text/font.h"

class ZVObject;
class ZVParagraph;
class ZVDrawingContext;

// The field flags the layout reads.
enum : uint32_t
{
    kZVFieldFlagVGrid = 1u << 0,
    kZVFieldFlagHGrid = 1u << 1,
    kZVFieldFlagTextAlignShift = 9,
    kZVFieldFlagTextAlignMask = 3u << 9,
    kZVFieldFlagDontWrap = 1u << 16,
    kZVFieldFlagFixedLineHeight = 1u << 17,
    kZVFieldFlagListBehavior = 1u << 21,
    kZVFieldFlagAutoArm = 1u << 31,
};

// The field's colours by index.
enum : uint32_t
{
    kZVFieldColorForeground = 0,
    kZVFieldColorBackground = 1,
    kZVFieldColorHilite = 2,
    kZVFieldColorBorder = 3,
    kZVFieldColorCount = 4,
};

// The stack's colours and underlining of link text.
struct ZVLinkStyle
{
    ZVColor link_color;
    ZVColor hilited_color;
    ZVColor visited_color;
    bool underline;
};

struct ZVFieldSettings
{
    uint32_t flags;
    int16_t first_indent;
    int16_t left_margin, right_margin;
    uint16_t border_width;
    int32_t text_direction; // 0 left to right, 1 right to left, else from the text
    uint16_t text_width;     // the width text is laid out in
    uint16_t tab_count;
    const uint16_t *tabs;
    uint16_t tab_alignment_count;
    const int32_t *tab_alignments;
    ZVFont *font;
    ZVTextStyle text_style;
    uint16_t caret_width;
    bool visual_caret; // the arrow keys move the caret in display order
    ZVParagraph *paragraphs; // the ring shown, for the first and last paragraph
    // The colours of a paragraph no field owns; a field's come from its colour slots.
    ZVColor colors[kZVFieldColorCount];
    ZVLinkStyle link_style;
    ZVGfxAffineTransform device_transform;
};

// Where the layout finds the record of a paragraph owner: the field class answers for its
// fields; a test answers for the owners of its own paragraphs.
class ZVFieldSettingsLookup
{
public:
    // The field's record for a paragraph owner; none for an owner the lookup does not know.
    virtual const ZVFieldSettings *Find(ZVObject *owner) = 0;

protected:
    ~ZVFieldSettingsLookup() = default;
};
extern ZVWired<ZVFieldSettingsLookup> ZVTheFieldSettingsLookup;
// The owner's settings, or the defaults: no flags, indents or tab stops, left to right, a text
// width of 0x7FFF, black text on white, a caret 1 pixel wide.
const ZVFieldSettings &ZVFieldSettingsGet(ZVObject *owner);
const ZVFieldSettings &ZVFieldSettingsDefault();
// The field's colour (or pattern) of the index as the context's foreground: the field's own
// through its colour slots, else the plain colour of the settings.
void ZVFieldSettingsSetForeground(const ZVFieldSettings &settings, ZVObject *field, ZVDrawingContext *context,
                                  uint32_t index);
// Whether the field's hilite and foreground colours are the same.
bool ZVFieldSettingsHiliteIsForeground(const ZVFieldSettings &settings, ZVObject *field);
