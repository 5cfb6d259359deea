// The font list: font requests of the engine (a face name, a point size, a text-style word and a
// printer flag) become platform fonts with the metrics text layout needs, each made once and
// kept until the list goes. Beside it, the lists behind "fontnames", "fontsizes" and
// "fontstyles". Fonts come from fontconfig, not the window system, so a run without a user
// interface has the same fonts.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/dllist.h"

struct ZVPlatformTextFont;

// What callers keep a pointer to, for as long as the list lives.
struct ZVPlatformFont
{
    ZVPlatformTextFont *handle; // none when no font could be had
    uint16_t size;              // points, as requested
    int32_t ascent;             // pixels
    int32_t descent;
    uint8_t printer;
};

class ZVFontNode : public ZVDLList
{
public:
    ZVNameRef name; // retained
    uint16_t size;
    uint16_t style;
    uint8_t printer;
    ZVPlatformFont font;
    ~ZVFontNode() override;
};

struct ZVFontList
{
    ZVFontNode *nodes; // a ring, first node; none when empty
};

bool ZVFontListCreate(ZVFontList *&r_list);
void ZVFontListDestroy(ZVFontList *list);
// Forgets every platform font (the fonts the system has changed); finds make them again.
void ZVFontListFlush(ZVFontList *list);
// The first node that matches (the name without regard to case, the printer flag, and the size
// and style unless the size asked is 0), else a new node at the end of the ring; none only when
// memory runs out.
ZVPlatformFont *ZVFontListFind(ZVFontList *list, ZVNameRef name, uint16_t size, uint16_t style, bool printer);
// Lists of one entry per line.
bool ZVFontListGetFontNames(ZVFontList *list, ZVStringRef which, ZVListRef &r_list);
bool ZVFontListGetFontSizes(ZVFontList *list, ZVStringRef face, ZVListRef &r_list);
bool ZVFontListGetFontStyles(ZVFontList *list, ZVStringRef face, ZVListRef &r_list);
