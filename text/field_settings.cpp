// The field's settings as the layout finds them, with the defaults of a paragraph no field owns.
#include "text/field_settings.h"

#include "graphics/drawing_context.h"
#include "objects/object_appearance.h"

// Finds the settings record that lays out an owner's paragraphs, through a lookup installed
// elsewhere, and falls back to one shared record of defaults when that lookup answers null. The
// two colour routines take the field beside its record: with a field they go by the object's own
// colours, and without one by the plain colours in the record.
ZVWired<ZVFieldSettingsLookup> ZVTheFieldSettingsLookup("the field settings lookup");

namespace
{

ZVColor Gray(uint16_t level) { return ZVColor{0, level, level, level, 0}; }

ZVFieldSettings MakeDefaults()
{
    // The empty braces zero the record, so what isn't set below means none: no flags, indents,
    // tabs, font or paragraphs.
    ZVFieldSettings settings = {};
    settings.text_direction = 0;
    settings.text_width = 0x7FFF;
    settings.text_style = kZVTextStylePlain;
    settings.caret_width = 1;
    settings.colors[kZVFieldColorForeground] = Gray(0);
    settings.colors[kZVFieldColorBackground] = Gray(0xFFFF);
    settings.colors[kZVFieldColorHilite] = ZVColor{0, 0x8080, 0x8080, 0xFFFF, 0};
    settings.colors[kZVFieldColorBorder] = Gray(0x8080);
    settings.link_style.link_color = ZVColor{0, 0, 0, 0xFFFF, 0};
    settings.link_style.hilited_color = ZVColor{0, 0xFFFF, 0, 0, 0};
    settings.link_style.visited_color = ZVColor{0, 0x5100, 0x1800, 0x8300, 0};
    settings.link_style.underline = true;
    settings.device_transform = ZVGfxTransformMakeIdentity();
    return settings;
}

const ZVFieldSettings s_defaults = MakeDefaults();

} // namespace

const ZVFieldSettings &ZVFieldSettingsDefault() { return s_defaults; }

const ZVFieldSettings &ZVFieldSettingsGet(ZVObject *owner)
{
    // The result refers to the lookup's own record, not a copy, so it is good only as long as that
    // record is.
    const ZVFieldSettings *settings = ZVTheFieldSettingsLookup.Get().Find(owner);
    return settings != nullptr ? *settings : s_defaults;
}

void ZVFieldSettingsSetForeground(const ZVFieldSettings &settings, ZVObject *field, ZVDrawingContext *context,
                                  uint32_t index)
{
    // Must come before the index is used below, since the record has only four colours.
    if (index >= kZVFieldColorCount)
        index = kZVFieldColorForeground;
    if (field != nullptr)
        ZVObjectSetForeground(field, context, index, false, false);
    else
    {
        context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
        context->SetForeground(settings.colors[index]);
    }
}

bool ZVFieldSettingsHiliteIsForeground(const ZVFieldSettings &settings, ZVObject *field)
{
    if (field != nullptr)
        return ZVObjectGetEffectivePixel(field, kZVFieldColorHilite) ==
               ZVObjectGetEffectivePixel(field, kZVFieldColorForeground);
    const ZVColor &hilite = settings.colors[kZVFieldColorHilite], &text = settings.colors[kZVFieldColorForeground];
    // Only the three colour channels count; the other members of ZVColor are ignored.
    return hilite.red == text.red && hilite.green == text.green && hilite.blue == text.blue;
}
