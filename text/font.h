// Fonts of the text that objects show: the process-wide cache of fonts shared by reference
// count (one per name, flags and size), measuring and drawing text in short runs, the
// text-style word objects and text blocks keep, and the font files scripts load.
#pragma once

#include <cstdint>

#include "foundation/wired.h"
#include "foundation/types.h"
#include "graphics/gfx/gfx.h"

struct ZVPlatformFont;
struct ZVFontList;
struct ZVExecContext;

// Weight in bits 0-3, width in bits 4-7, then italic, oblique, box, threedbox, underline,
// strikeout and link in bits 8-14.
typedef uint16_t ZVTextStyle;
constexpr ZVTextStyle kZVTextStylePlain = 0x55;
enum : ZVTextStyle
{
    kZVTextStyleItalic = 1 << 8,
    kZVTextStyleOblique = 1 << 9,
    kZVTextStyleBox = 1 << 10,
    kZVTextStyleThreedBox = 1 << 11,
    kZVTextStyleUnderline = 1 << 12,
    kZVTextStyleStrikeout = 1 << 13,
    kZVTextStyleLink = 1 << 14,
};

// One word of a textStyle array.
typedef uint32_t ZVTextStyleKind;
enum : ZVTextStyleKind
{
    kZVTextStyleKindBold = 1,
    kZVTextStyleKindCondensed,
    kZVTextStyleKindExpanded,
    kZVTextStyleKindItalic,
    kZVTextStyleKindOblique,
    kZVTextStyleKindBox,
    kZVTextStyleKindThreedBox,
    kZVTextStyleKindUnderline,
    kZVTextStyleKindStrikeout,
    kZVTextStyleKindLink,
};

// Font flags: with the name and size they select a cached font.
enum : uint32_t
{
    kZVFontFlagBold = 1,
    kZVFontFlagItalic = 2,
    kZVFontFlagOblique = 4,
    kZVFontFlagExpanded = 8,
    kZVFontFlagCondensed = 16,
    kZVFontFlagPrinter = 32,
};

struct ZVFont
{
    int32_t references;
    ZVFont *next;
    ZVNameRef name; // held; compared by identity
    uint32_t flags;
    uint32_t size;
    // The platform font and the fixed advance are had when first asked for: finding a font
    // (every object that opens does) loads no font library.
    bool resolved;
    int32_t fixed_advance;    // 0 for a proportional font
    ZVPlatformFont *platform; // the font list's
};

// The font list the cache asks for platform fonts; one is made on first use when none was
// given. Setting it forgets the platform records of every entry.
void ZVFontCacheSetFontList(ZVFontList *list);
// The font list in use (made on first use).
ZVFontList *ZVFontCacheGetFontList();
// Empties the cache and the list of font files (at start-up).
void ZVFontCacheInitialize();

bool ZVFontFind(ZVNameRef name, uint32_t flags, uint32_t size, ZVFont *&r_font);
ZVFont *ZVFontRetain(ZVFont *font);
void ZVFontRelease(ZVFont *font);
int32_t ZVFontGetAscent(ZVFont *font);
int32_t ZVFontGetDescent(ZVFont *font);
bool ZVFontIsPrinterFont(ZVFont *font);
// The advance every character has in a fixed-pitch font; 0 for a proportional one.
int32_t ZVFontGetFixedAdvance(ZVFont *font);
ZVPlatformFont *ZVFontGetPlatformFont(ZVFont *font);
uint32_t ZVFontStyleToPlatformFlags(ZVTextStyle style);
// What the graphics layer is handed for the font.
ZVGfxFont ZVFontGetGfxFont(ZVFont *font);

// Widths of UTF-16 units of the string, measured in runs, rounded down.
int32_t ZVFontMeasureTextRange(ZVFont *font, ZVStringRef text, uint32_t start, uint32_t length,
                               const ZVGfxAffineTransform &transform);
int32_t ZVFontMeasureText(ZVFont *font, ZVStringRef text, const ZVGfxAffineTransform &transform);
void ZVFontDrawTextRange(ZVGfxContext *context, float x, int32_t y, ZVStringRef text, uint32_t start,
                         uint32_t length, ZVFont *font, bool right_to_left, bool in_runs);
void ZVFontDrawText(ZVGfxContext *context, int32_t x, int32_t y, ZVStringRef text, ZVFont *font,
                    bool right_to_left, bool in_runs);

// The runs text is measured and drawn in: cut at spaces and break opportunities, below 64
// units where the text allows. The callback gets each run's start and length in reading
// order (from the end right to left) and stops the walk with false.
typedef bool (*ZVFontRunCallback)(void *context, uint32_t start, uint32_t length);
bool ZVFontCutRuns(ZVStringRef text, uint32_t start, uint32_t length, bool right_to_left, ZVFontRunCallback callback,
                   void *context);

// Font files scripts start and stop using; the list holds the newest first.
bool ZVFontStartUsingFile(ZVStringRef path, bool globally);
bool ZVFontStopUsingFile(ZVStringRef path);
bool ZVFontGetFilesInUse(uint32_t &r_count, ZVStringRef *&r_paths);
// What loads and unloads a font file for the list above: the display's (font_commands.h).
class ZVFontFileLoader
{
public:
    virtual bool Load(ZVStringRef path, bool globally, void *&r_handle) = 0;
    virtual bool Unload(ZVStringRef path, bool globally, void *handle) = 0;

protected:
    ~ZVFontFileLoader() = default;
};
extern ZVWired<ZVFontFileLoader> ZVTheFontFileLoader;

// ---- The text-style word ---------------------------------------------------------------------

uint32_t ZVTextStyleGetWeight(ZVTextStyle style);
uint32_t ZVTextStyleGetWidth(ZVTextStyle style);
const char *ZVTextStyleGetWeightName(ZVTextStyle style);
const char *ZVTextStyleGetWidthName(ZVTextStyle style);
bool ZVTextStyleSetWeightByName(ZVTextStyle &x_style, ZVStringRef value);
bool ZVTextStyleSetWidthByName(ZVTextStyle &x_style, ZVStringRef value);
const char *ZVTextStyleGetSlantName(ZVTextStyle style);
const char *ZVTextStyleGetSlantLetter(ZVTextStyle style);
bool ZVTextStyleSetSlantByName(ZVTextStyle &x_style, ZVStringRef value);
// No match adds execution error 346 with the value as hint (when a context is given).
bool ZVTextStyleKindFromName(ZVExecContext *context, ZVStringRef value, ZVTextStyleKind &r_kind);
const char *ZVTextStyleKindToName(ZVTextStyleKind kind);
bool ZVTextStyleHasKind(ZVTextStyle style, ZVTextStyleKind kind);
void ZVTextStyleSetKind(ZVTextStyle &x_style, ZVTextStyleKind kind, bool on);
void ZVStringSkipWhitespace(ZVStringRef text, uint32_t &x_index);
