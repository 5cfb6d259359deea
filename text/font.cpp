// The font cache, text in runs, the text-style word and the font files in use.
#include "text/font.h"
#include "text/object_fonts.h"

#include "display/font_list.h"
#include "foundation/bidi.h"
#include "foundation/foundation.h"
#include "graphics/drawing_context.h"
#include "objects/object_appearance.h"
#include "script/exec_context.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"
#include "text/font_drawing.h"

namespace
{

// Head of the cache's singly linked list. The list holds no reference of its own: an entry stays
// linked while callers hold it and leaves in ZVFontRelease when its count reaches zero.
ZVFont *s_fonts = nullptr;
ZVFontList *s_font_list = nullptr;
// True only for a list that FontList made itself. It decides whether the list is destroyed here or
// left to whoever supplied it.
bool s_font_list_owned = false;

// One loaded font file. The path is retained by the record, and the handle is what the loader gave
// on Load and wants back on Unload.
struct FontFile
{
    FontFile *next;
    ZVStringRef path;
    bool globally;
    void *handle;
};
FontFile *s_files = nullptr;

// Indexed by the low four bits of the style word, so the order is part of the format: 5 is
// "medium" and 7 is "bold", the two values that ZVTextStyleSetKind writes.
const char *const kWeightNames[] = {"undefined", "ultralight", "extralight", "light",     "semilight",
                                    "medium",    "demibold",   "bold",       "extrabold", "ultrabold"};
// Indexed by bits 4-7 of the style word in the same way: 3 is "condensed", 5 "normal" and 7
// "expanded".
const char *const kWidthNames[] = {"undefined",     "ultracondensed", "extracondensed", "condensed",
                                   "semicondensed", "normal",         "semiexpanded",   "expanded",
                                   "extraexpanded", "ultraexpanded"};
// Ordered as ZVTextStyleKind, shifted down by one because kinds start at 1. "link" must stay last,
// since ZVTextStyleKindFromName searches only the first nine.
const char *const kKindNames[] = {"bold", "condensed", "expanded", "italic",    "oblique",
                                  "box",  "threedbox", "underline", "strikeout", "link"};

// Returns null when the list can't be created, and the next call tries again.
ZVFontList *FontList()
{
    if (s_font_list == nullptr && ZVFontListCreate(s_font_list))
        s_font_list_owned = true;
    return s_font_list;
}

// Builds the style word that the font list is asked with. From plain 0x55, bold gives 0x57,
// expanded 0x75 and condensed 0x35; condensed is applied last, so it wins if both width flags are
// set.
ZVTextStyle StyleFromFlags(uint32_t flags)
{
    ZVTextStyle style = kZVTextStylePlain;
    if ((flags & kZVFontFlagItalic) != 0)
        style |= kZVTextStyleItalic;
    if ((flags & kZVFontFlagOblique) != 0)
        style |= kZVTextStyleOblique;
    if ((flags & kZVFontFlagBold) != 0)
        style = ZVTextStyle((style & ~0x0F) | 7);
    if ((flags & kZVFontFlagExpanded) != 0)
        style = ZVTextStyle((style & ~0xF0) | 0x70);
    if ((flags & kZVFontFlagCondensed) != 0)
        style = ZVTextStyle((style & ~0xF0) | 0x30);
    return style;
}

// A null platform font gives a null handle, which measuring and drawing below take as "no font"
// and skip.
ZVGfxFont GfxFont(ZVPlatformFont *platform, uint16_t fixed_advance)
{
    ZVGfxFont gfx = {};
    if (platform != nullptr)
    {
        gfx.handle = platform->handle;
        gfx.size = platform->size;
        gfx.flags = platform->printer == 1 ? 1 : 0;
    }
    gfx.fixed_advance = fixed_advance;
    return gfx;
}

float MeasureUnits(const unichar_t *units, uint32_t count, const ZVGfxFont &gfx, const ZVGfxAffineTransform &transform)
{
    if (count == 0 || gfx.handle == nullptr)
        return 0;
    // The length is passed in bytes, two for each UTF-16 unit.
    return ZVGfxMeasurePlatformText(units, count * 2, gfx, transform);
}

// The entry's platform font and fixed advance, found when first needed.
void Resolve(ZVFont *font)
{
    if (font->resolved)
        return;
    // Set before the lookup, so a font that isn't found is not searched for again on each call,
    // only after ForgetPlatformFonts.
    font->resolved = true;
    font->platform = ZVFontListFind(FontList(), font->name, uint16_t(font->size), StyleFromFlags(font->flags),
                                    (font->flags & kZVFontFlagPrinter) != 0);
    // Fixed pitch when " ilmw" all measure the same, not zero.
    ZVGfxFont gfx = GfxFont(font->platform, 0);
    // The probe measures with a fixed advance of 0, as the real one isn't known yet. With no
    // platform font the first width is 0, so the font counts as proportional.
    ZVGfxAffineTransform identity = ZVGfxTransformMakeIdentity();
    float common = 0;
    bool fixed = true;
    const unichar_t probes[] = {' ', 'i', 'l', 'm', 'w'};
    for (uint32_t i = 0; i < 5 && fixed; i++)
    {
        float width = MeasureUnits(&probes[i], 1, gfx, identity);
        // The first probe has nothing to be compared with, hence the test on i. Widths must match
        // exactly.
        if (width == 0 || (i > 0 && width != common))
            fixed = false;
        common = width;
    }
    // Rounded to the nearest whole unit: five widths of 7.6 give 8, and 7.2 gives 7.
    font->fixed_advance = fixed ? int32_t(common + 0.5f) : 0;
}

// The way to an entry's platform font: it resolves on demand and accepts a null font, which is why
// the metric getters below return 0 for one.
ZVPlatformFont *Platform(ZVFont *font)
{
    if (font == nullptr)
        return nullptr;
    Resolve(font);
    return font->platform;
}

// Every entry finds its platform font again when next asked.
void ForgetPlatformFonts()
{
    // The platform fonts belong to the font list, so they are dropped here and not freed. This has
    // to follow whenever that list is destroyed, flushed or replaced, or entries would keep
    // pointers into the old one.
    for (ZVFont *font = s_fonts; font != nullptr; font = font->next)
    {
        font->resolved = false;
        font->platform = nullptr;
        font->fixed_advance = 0;
    }
}

bool IsCombining(codepoint_t c)
{
    return ZVUnicodeGetIntProperty(c, kZVUnicodePropertyCanonicalCombiningClass) != 0;
}

// The length of the next run of the units, read forwards or backwards.
uint32_t NextRun(const unichar_t *units, uint32_t count, bool backwards)
{
    // n counts the units scanned and cut is the last place the run may end. A space ends the scan
    // at once. Otherwise scanning goes on to 64 units, and beyond if no cut has been found by
    // then. For 200 plain letters, n stops at 64 with cut at 63, so the run is 63 units.
    uint32_t cut = 0;
    bool have_cut = false, slash = false;
    uint32_t n = 0;
    while (n < count)
    {
        if (n >= 64 && have_cut)
            break;
        uint32_t at = backwards ? count - 1 - n : n;
        codepoint_t c = units[at];
        uint32_t width = 1;
        // A surrogate pair is read as one character of width 2, from either side, so no cut falls
        // between its halves. An unpaired surrogate is taken as a single unit.
        if (!backwards && c >= 0xD800 && c < 0xDC00 && at + 1 < count && units[at + 1] >= 0xDC00 && units[at + 1] < 0xE000)
        {
            c = ZVUnicodeSurrogatesToCodepoint(units[at], units[at + 1]);
            width = 2;
        }
        else if (backwards && c >= 0xDC00 && c < 0xE000 && at > 0 && units[at - 1] >= 0xD800 && units[at - 1] < 0xDC00)
        {
            c = ZVUnicodeSurrogatesToCodepoint(units[at - 1], units[at]);
            width = 2;
        }
        // The first character is taken without looking for a cut, so a run has at least one unit
        // and the loop in ZVFontCutRuns moves on. It also lets a run begin with a space.
        if (n == 0)
        {
            n += width;
            continue;
        }
        // A space goes with the word after it in both directions: "ab cd" gives "ab" then " cd"
        // forwards, and " cd" then "ab" backwards.
        if (c == ' ')
            return backwards ? n + 1 : n; // right to left the space heads the run
        if (c == '/')
        {
            // Once a slash has been seen, only another slash moves the cut. In a long path with
            // its last slash at unit 40, the run ends at 40 and not at 63.
            slash = true;
            cut = n;
            have_cut = true;
        }
        else if (!slash && (c < 0x300 || c > 0xFFFF || !IsCombining(c)))
        {
            // Below 0x300 there are no combining marks and above 0xFFFF none are looked for, so
            // the property lookup is spared for most text.
            cut = n;
            have_cut = true;
        }
        n += width;
    }
    // When the scan reached the end without a space, or found nowhere to cut, all the units form
    // one run.
    if (n >= count || !have_cut || count < 64)
        return count;
    return cut;
}

} // namespace

ZVFontList *ZVFontCacheGetFontList() { return FontList(); }

void ZVFontCacheSetFontList(ZVFontList *list)
{
    // Only a list made here is destroyed; one supplied earlier remains its giver's. After setting
    // null, the next use makes a new list.
    if (s_font_list_owned)
        ZVFontListDestroy(s_font_list);
    s_font_list = list;
    s_font_list_owned = false;
    ForgetPlatformFonts();
}

void ZVFontCacheInitialize()
{
    // Resets the heads without releasing any entry, so it belongs before the first font is found
    // or file loaded. The font list itself is left alone.
    s_fonts = nullptr;
    s_files = nullptr;
}

bool ZVFontFind(ZVNameRef name, uint32_t flags, uint32_t size, ZVFont *&r_font)
{
    // A linear search by exact key. A hit adds a reference, so each successful call needs its own
    // ZVFontRelease.
    for (ZVFont *font = s_fonts; font != nullptr; font = font->next)
        if (font->name == name && font->flags == flags && font->size == size)
        {
            font->references++;
            r_font = font;
            return true;
        }
    ZVFont *font = nullptr;
    if (!ZVMemoryNew(font))
        return false;
    // The platform fields aren't filled in here. Resolve does that later, and it relies on
    // resolved starting out false.
    font->references = 1;
    font->name = name != nullptr ? ZVValueRetain(name) : nullptr;
    font->flags = flags;
    font->size = size;
    font->next = s_fonts;
    s_fonts = font;
    r_font = font;
    return true;
}

ZVFont *ZVFontRetain(ZVFont *font)
{
    // Needs a font, unlike ZVFontRelease, which accepts null.
    font->references++;
    return font;
}

void ZVFontRelease(ZVFont *font)
{
    if (font == nullptr || --font->references > 0)
        return;
    // Walking the links rather than the entries removes the head and a middle entry in the same
    // way. The entry must be unlinked before it is deleted, as ZVFontFind walks this list.
    for (ZVFont **link = &s_fonts; *link != nullptr; link = &(*link)->next)
        if (*link == font)
        {
            *link = font->next;
            break;
        }
    ZVValueRelease(font->name);
    ZVMemoryDelete(font);
}

int32_t ZVFontGetAscent(ZVFont *font)
{
    ZVPlatformFont *platform = Platform(font);
    return platform != nullptr ? platform->ascent : 0;
}
int32_t ZVFontGetDescent(ZVFont *font)
{
    ZVPlatformFont *platform = Platform(font);
    return platform != nullptr ? platform->descent : 0;
}
// True only if a platform font was found and the font was asked for with the printer flag.
bool ZVFontIsPrinterFont(ZVFont *font) { return Platform(font) != nullptr && (font->flags & kZVFontFlagPrinter) != 0; }
int32_t ZVFontGetFixedAdvance(ZVFont *font)
{
    // Calling Platform first matters: fixed_advance holds 0 until the entry is resolved.
    return Platform(font) != nullptr ? font->fixed_advance : 0;
}
ZVPlatformFont *ZVFontGetPlatformFont(ZVFont *font) { return Platform(font); }
ZVGfxFont ZVFontGetGfxFont(ZVFont *font)
{
    // Resolves the entry before the next line reads its fixed advance, so the two must keep this
    // order.
    ZVPlatformFont *platform = Platform(font);
    return GfxFont(platform, font != nullptr ? uint16_t(font->fixed_advance) : 0);
}

// ---- The fonts of the floors below ------------------------------------------------------------------

int32_t ZVTextDrawingFonts::MeasureRange(ZVFont *font, ZVStringRef text, uint32_t start, uint32_t length,
                                         const ZVGfxAffineTransform &transform)
{
    return ZVFontMeasureTextRange(font, text, start, length, transform);
}
int32_t ZVTextDrawingFonts::GetAscent(ZVFont *font) { return ZVFontGetAscent(font); }
int32_t ZVTextDrawingFonts::GetDescent(ZVFont *font) { return ZVFontGetDescent(font); }
void ZVTextDrawingFonts::DrawRange(ZVGfxContext *context, float x, int32_t y, ZVStringRef text, uint32_t start,
                                   uint32_t length, ZVFont *font, bool right_to_left, bool in_runs)
{
    ZVFontDrawTextRange(context, x, y, text, start, length, font, right_to_left, in_runs);
}
ZVGfxFont ZVTextDrawingFonts::GetGfxFont(ZVFont *font) { return ZVFontGetGfxFont(font); }

ZVPlatformFont *ZVTextPrinterFonts::PlatformFont(ZVFont *font) { return ZVFontGetPlatformFont(font); }

// Reduces the ten weights and widths to three flags around the middle value 5. A style of 0x88
// gives bold and expanded, which StyleFromFlags turns into 0x77. Box, underline, strikeout and
// link yield no flag, so styles that differ only in those share one cached font.
uint32_t ZVFontStyleToPlatformFlags(ZVTextStyle style)
{
    uint32_t flags = 0;
    if ((style & kZVTextStyleItalic) != 0)
        flags |= kZVFontFlagItalic;
    if ((style & kZVTextStyleOblique) != 0)
        flags |= kZVFontFlagOblique;
    if (ZVTextStyleGetWeight(style) > 5)
        flags |= kZVFontFlagBold;
    if (ZVTextStyleGetWidth(style) > 5)
        flags |= kZVFontFlagExpanded;
    if (ZVTextStyleGetWidth(style) < 5)
        flags |= kZVFontFlagCondensed;
    return flags;
}

bool ZVFontCutRuns(ZVStringRef text, uint32_t start, uint32_t length, bool right_to_left, ZVFontRunCallback callback,
                   void *context)
{
    // The range is clamped to the text, and comparing with total - start avoids the overflow that
    // start + length could have. An empty range succeeds without a callback; false means that
    // memory ran out or the callback stopped the walk.
    uint32_t total = ZVStringGetLength(text);
    if (start > total)
        return true;
    if (length > total - start)
        length = total - start;
    if (length == 0)
        return true;
    // Runs are read through a window of the text rather than a copy of the whole range. A run
    // ends by its 64th unit wherever it can be cut, so while the window reaches kReach units past
    // where the next run starts (or to the end of the range), it finds the runs the whole range
    // would.
    constexpr uint32_t kWindow = 8192, kReach = 1024;
    uint32_t window = length < kWindow ? length : kWindow;
    unichar_t *units = nullptr;
    if (!ZVMemoryNewArray(window, units))
        return false;
    uint32_t done = 0, held_from = 0, held_to = 0; // the window holds [held_from, held_to) of the range
    bool going = true;
    while (going && done < length)
    {
        uint32_t remaining = length - done;
        uint32_t reach = remaining < kReach ? remaining : kReach;
        uint32_t run;
        if (right_to_left)
        {
            // Runs are cut from the end of what remains, [0, remaining).
            if (remaining > held_to || remaining < held_from + reach)
            {
                // The window ends where the remaining text ends. With 10000 units it first holds
                // [1808, 10000) and is refilled once fewer than 2832 remain, which keeps 1024
                // units in front of the next run. At the start of the range reach shrinks to what
                // remains, so no pointless refill happens.
                held_from = remaining > window ? remaining - window : 0;
                held_to = remaining;
                ZVStringGetChars(text, start + held_from, held_to - held_from, units);
            }
            // The units from remaining onwards are already done; the shorter count leaves them
            // out.
            run = NextRun(units, remaining - held_from, true);
            going = callback(context, start + remaining - run, run);
        }
        else
        {
            if (done < held_from || done + reach > held_to)
            {
                // The window starts at the next run. With 10000 units it first holds [0, 8192) and
                // is refilled once done passes 7168, since fewer than 1024 units would then be
                // left in it.
                held_from = done;
                held_to = done + (remaining < window ? remaining : window);
                ZVStringGetChars(text, start + held_from, held_to - held_from, units);
            }
            run = NextRun(units + (done - held_from), held_to - done, false);
            going = callback(context, start + done, run);
        }
        done += run;
    }
    // A callback that stops the walk leaves through the loop condition, so the window is freed on
    // that path too.
    ZVMemoryDeleteArray(units);
    return going;
}

int32_t ZVFontMeasureTextRange(ZVFont *font, ZVStringRef text, uint32_t start, uint32_t length,
                               const ZVGfxAffineTransform &transform)
{
    struct State
    {
        ZVStringRef text;
        ZVGfxFont gfx;
        const ZVGfxAffineTransform *transform;
        float width;
    } state = {text, ZVFontGetGfxFont(font), &transform, 0};
    // The runs are always cut left to right here, because only the sum of their widths counts.
    ZVFontCutRuns(text, start, length, false,
                  [](void *context, uint32_t run_start, uint32_t run_length) {
                      State &s = *static_cast<State *>(context);
                      // Runs that could be cut fit this buffer; only a longer one, with no place
                      // to cut, takes memory from the heap.
                      unichar_t buffer[128];
                      unichar_t *units = buffer;
                      if (run_length > 128 && !ZVMemoryNewArray(run_length, units))
                          return false;
                      ZVStringGetChars(s.text, run_start, run_length, units);
                      s.width += MeasureUnits(units, run_length, s.gfx, *s.transform);
                      if (units != buffer)
                          ZVMemoryDeleteArray(units);
                      return true;
                  },
                  &state);
    // Rounded down once, after summing: runs of 10.6 and 5.6 give 16, where rounding each would
    // give 15.
    return int32_t(state.width);
}

int32_t ZVFontMeasureText(ZVFont *font, ZVStringRef text, const ZVGfxAffineTransform &transform)
{
    return ZVFontMeasureTextRange(font, text, 0, ZVStringGetLength(text), transform);
}

void ZVFontDrawTextRange(ZVGfxContext *context, float x, int32_t y, ZVStringRef text, uint32_t start,
                         uint32_t length, ZVFont *font, bool right_to_left, bool in_runs)
{
    struct State
    {
        ZVGfxContext *context;
        ZVStringRef text;
        ZVGfxFont gfx;
        float x, y;
        bool right_to_left, in_runs;
    } state = {context, text, ZVFontGetGfxFont(font), x, float(y), right_to_left, in_runs};
    // Draws one run at the pen position and, in runs, moves the pen right by its width. Right to
    // left, ZVFontCutRuns hands over the end of the text first, so the last run lands leftmost.
    ZVFontRunCallback draw = [](void *c, uint32_t run_start, uint32_t run_length) {
        State &s = *static_cast<State *>(c);
        unichar_t *units = nullptr;
        if (!ZVMemoryNewArray(run_length, units))
            return false;
        ZVStringGetChars(s.text, run_start, run_length, units);
        if (s.gfx.handle != nullptr)
            ZVGfxContextDrawPlatformText(s.context, units, run_length * 2, s.x, s.y, s.gfx, s.right_to_left);
        // Measured with the context's device transform, so that the pen moves by the width the
        // text has on this device.
        if (s.in_runs)
            s.x += MeasureUnits(units, run_length, s.gfx, ZVGfxContextGetDeviceTransform(s.context));
        ZVMemoryDeleteArray(units);
        return true;
    };
    // Clamped here as well, because the branch that draws the range in one piece doesn't pass
    // through ZVFontCutRuns.
    uint32_t total = ZVStringGetLength(text);
    if (start >= total)
        return;
    if (length > total - start)
        length = total - start;
    if (in_runs)
        ZVFontCutRuns(text, start, length, right_to_left, draw, &state);
    else if (length > 0)
        draw(&state, start, length);
}

void ZVFontDrawText(ZVGfxContext *context, int32_t x, int32_t y, ZVStringRef text, ZVFont *font,
                    bool right_to_left, bool in_runs)
{
    ZVFontDrawTextRange(context, float(x), y, text, 0, ZVStringGetLength(text), font, right_to_left, in_runs);
}

// ---- Font files ----------------------------------------------------------------------------------

ZVWired<ZVFontFileLoader> ZVTheFontFileLoader("the font file loader");

// The fonts the system has changed: every entry finds its platform font again and every open
// stack lays its text out anew.
static void RecreatePlatformFonts()
{
    // A list made here is thrown away and made again on next use. A supplied one can only be
    // flushed, as it isn't ours to destroy.
    if (s_font_list_owned)
    {
        ZVFontListDestroy(s_font_list);
        s_font_list = nullptr;
        s_font_list_owned = false;
    }
    else
        ZVFontListFlush(s_font_list);
    // Must come before the stacks are laid out again, or the layout would measure with platform
    // fonts that are gone.
    ForgetPlatformFonts();
    ZVStacklistRelayoutAll(ZVOpenStacks);
}

// Returns the link that points to the record, not the record, so that ZVFontStopUsingFile can
// unlink it directly. Paths are matched without regard to case.
static FontFile **FindFile(ZVStringRef path)
{
    for (FontFile **link = &s_files; *link != nullptr; link = &(*link)->next)
        if (ZVStringIsEqualTo((*link)->path, path, kZVStringOptionCompareCaseless))
            return link;
    return nullptr;
}

bool ZVFontStartUsingFile(ZVStringRef path, bool globally)
{
    if (FontFile **link = FindFile(path))
    {
        // The same file with the same scope is already in use and isn't loaded twice. With the
        // other scope it is unloaded first, and if the new load then fails it is no longer in use.
        if ((*link)->globally == globally)
            return true;
        if (!ZVFontStopUsingFile(path))
            return false;
    }
    void *handle = nullptr;
    FontFile *file = nullptr;
    // The record is allocated before the file is loaded, so running out of memory can't leave a
    // loaded file that nothing lists.
    if (!ZVMemoryNew(file))
        return false;
    if (!ZVTheFontFileLoader.Get().Load(path, globally, handle))
    {
        ZVMemoryDelete(file);
        return false;
    }
    *file = {s_files, ZVValueRetain(path), globally, handle};
    s_files = file;
    RecreatePlatformFonts();
    return true;
}

bool ZVFontStopUsingFile(ZVStringRef path)
{
    FontFile **link = FindFile(path);
    // A file that isn't in use counts as stopped.
    if (link == nullptr)
        return true;
    FontFile *file = *link;
    // Unloads with the path, scope and handle stored at load time, not the caller's spelling. If
    // that fails the record stays, so the file is still listed and can be stopped later.
    if (!ZVTheFontFileLoader.Get().Unload(file->path, file->globally, file->handle))
        return false;
    *link = file->next;
    ZVValueRelease(file->path);
    ZVMemoryDelete(file);
    RecreatePlatformFonts();
    return true;
}

bool ZVFontGetFilesInUse(uint32_t &r_count, ZVStringRef *&r_paths)
{
    uint32_t count = 0;
    for (FontFile *file = s_files; file != nullptr; file = file->next)
        count++;
    // With no files the caller gets a null array and a count of 0. Otherwise the caller owns both
    // the array and a reference to each path in it.
    r_paths = nullptr;
    r_count = 0;
    if (count == 0)
        return true;
    if (!ZVMemoryNewArray(count, r_paths))
        return false;
    for (FontFile *file = s_files; file != nullptr; file = file->next)
        r_paths[r_count++] = ZVValueRetain(file->path);
    return true;
}

// ---- The text-style word -------------------------------------------------------------------------

uint32_t ZVTextStyleGetWeight(ZVTextStyle style) { return style & 0x0F; }
uint32_t ZVTextStyleGetWidth(ZVTextStyle style) { return (style >> 4) & 0x0F; }

const char *ZVTextStyleGetWeightName(ZVTextStyle style)
{
    uint32_t weight = ZVTextStyleGetWeight(style);
    // Four bits can hold up to 15, so values 10 to 15 are named "undefined" instead of reading
    // past the table.
    return kWeightNames[weight <= 9 ? weight : 0];
}

const char *ZVTextStyleGetWidthName(ZVTextStyle style)
{
    uint32_t width = ZVTextStyleGetWidth(style);
    return kWidthNames[width <= 9 ? width : 0];
}

// Returns the position in the table, which is also the value stored in the style word, or -1 for
// no match. Case is ignored.
static int32_t NameIndex(const char *const *names, uint32_t count, ZVStringRef value)
{
    for (uint32_t i = 0; i < count; i++)
        if (ZVStringIsEqualToCString(value, names[i], kZVStringOptionCompareCaseless))
            return int32_t(i);
    return -1;
}

bool ZVTextStyleSetWeightByName(ZVTextStyle &x_style, ZVStringRef value)
{
    int32_t index = NameIndex(kWeightNames, 10, value);
    if (index < 0)
        return false;
    // Replaces only the weight bits: "bold" turns 0x0155 into 0x0157. An unknown name leaves the
    // style as it was.
    x_style = ZVTextStyle((x_style & ~0x0F) | index);
    return true;
}

bool ZVTextStyleSetWidthByName(ZVTextStyle &x_style, ZVStringRef value)
{
    int32_t index = NameIndex(kWidthNames, 10, value);
    if (index < 0)
        return false;
    // "condensed" is index 3, so 0x55 becomes 0x35.
    x_style = ZVTextStyle((x_style & ~0xF0) | (index << 4));
    return true;
}

const char *ZVTextStyleGetSlantName(ZVTextStyle style)
{
    // Italic is tested first and wins when both bits are set; with neither, the name is empty.
    return (style & kZVTextStyleItalic) != 0 ? "italic" : (style & kZVTextStyleOblique) != 0 ? "oblique" : "";
}

const char *ZVTextStyleGetSlantLetter(ZVTextStyle style)
{
    return (style & kZVTextStyleItalic) != 0 ? "i" : (style & kZVTextStyleOblique) != 0 ? "o" : "r";
}

bool ZVTextStyleSetSlantByName(ZVTextStyle &x_style, ZVStringRef value)
{
    if (ZVStringIsEqualToCString(value, "oblique", kZVStringOptionCompareCaseless))
        x_style |= kZVTextStyleOblique;
    else if (ZVStringIsEqualToCString(value, "italic", kZVStringOptionCompareCaseless))
        x_style |= kZVTextStyleItalic;
    else
        return false;
    return true;
}

bool ZVTextStyleKindFromName(ZVExecContext *context, ZVStringRef value, ZVTextStyleKind &r_kind)
{
    // Nine names are searched here. The tenth, "link", is handled below together with "group",
    // which gives the same kind and so reads back as "link".
    int32_t index = NameIndex(kKindNames, 9, value);
    if (index >= 0)
    {
        r_kind = ZVTextStyleKind(index + 1);
        return true;
    }
    if (ZVStringIsEqualToCString(value, "group", kZVStringOptionCompareCaseless) ||
        ZVStringIsEqualToCString(value, "link", kZVStringOptionCompareCaseless))
    {
        r_kind = kZVTextStyleKindLink;
        return true;
    }
    if (context != nullptr)
        ZVExecContextLegacyThrow(*context, 346, value);
    return false;
}

const char *ZVTextStyleKindToName(ZVTextStyleKind kind)
{
    // The range check keeps a kind of 0 or above 10 from indexing outside the table.
    return kind >= 1 && kind <= 10 ? kKindNames[kind - 1] : "";
}

bool ZVTextStyleHasKind(ZVTextStyle style, ZVTextStyleKind kind)
{
    switch (kind)
    {
    case kZVTextStyleKindBold:
        // Only the exact weight 7 counts as bold here, although weights 6, 8 and 9 also select a
        // bold platform font.
        return ZVTextStyleGetWeight(style) == 7;
    case kZVTextStyleKindCondensed:
        return ZVTextStyleGetWidth(style) == 3;
    case kZVTextStyleKindExpanded:
        return ZVTextStyleGetWidth(style) == 7;
    default:
        // Kinds 4 to 10 map to bits 8 to 14: underline is kind 8, so bit 12.
        return kind >= 4 && kind <= 10 && (style & (1u << (kind + 4))) != 0;
    }
}

void ZVTextStyleSetKind(ZVTextStyle &x_style, ZVTextStyleKind kind, bool on)
{
    switch (kind)
    {
    case kZVTextStyleKindBold:
        // Turning a kind off sets the middle value 5 and doesn't restore an earlier one. The two
        // width kinds share their bits, so turning one on replaces the other, and turning either
        // off gives normal width.
        x_style = ZVTextStyle((x_style & ~0x0F) | (on ? 7 : 5));
        break;
    case kZVTextStyleKindCondensed:
        x_style = ZVTextStyle((x_style & ~0xF0) | (on ? 0x30 : 0x50));
        break;
    case kZVTextStyleKindExpanded:
        x_style = ZVTextStyle((x_style & ~0xF0) | (on ? 0x70 : 0x50));
        break;
    default:
        if (kind >= 4 && kind <= 10)
        {
            if (on)
                x_style |= ZVTextStyle(1u << (kind + 4));
            else
                x_style &= ZVTextStyle(~(1u << (kind + 4)));
        }
        break;
    }
}

void ZVStringSkipWhitespace(ZVStringRef text, uint32_t &x_index)
{
    uint32_t length = ZVStringGetLength(text);
    // Stops at the end of the text; an index already at or past the end is left unchanged.
    while (x_index < length && ZVUnicodeIsWhitespace(ZVStringGetCharAtIndex(text, x_index)))
        x_index++;
}

// ---- The fonts objects resolve -----------------------------------------------------------------

ZVFont *ZVTextObjectFontHost::Find(ZVNameRef name, uint16_t style, uint16_t size, uint32_t extra_flags)
{
    // The caller receives a reference to release, or null on failure. No style yields the printer
    // flag, so it can come only through extra_flags.
    ZVFont *font = nullptr;
    return ZVFontFind(name, ZVFontStyleToPlatformFlags(style) | extra_flags, size, font) ? font : nullptr;
}
ZVFont *ZVTextObjectFontHost::Retain(ZVFont *font) { return ZVFontRetain(font); }
void ZVTextObjectFontHost::Release(ZVFont *font) { ZVFontRelease(font); }
uint32_t ZVTextObjectFontHost::GetFlags(ZVFont *font) { return font != nullptr ? font->flags : 0; }
uint32_t ZVTextObjectFontHost::Measure(ZVFont *font, ZVStringRef text)
{
    int32_t width = ZVFontMeasureText(font, text, ZVGfxTransformMakeIdentity());
    // A negative width becomes 0, as the unsigned cast would make it huge.
    return width > 0 ? uint32_t(width) : 0;
}
void ZVTextObjectFontHost::GetMetrics(ZVFont *font, int32_t &r_ascent, int32_t &r_descent)
{
    r_ascent = ZVFontGetAscent(font);
    r_descent = ZVFontGetDescent(font);
}
bool ZVTextObjectFontHost::IsRightToLeft(ZVStringRef text)
{
    return text != nullptr && ZVStringGetFirstStrongDirection(text, 0) == 1;
}
bool ZVTextObjectFontHost::StackWantsFlag(ZVObject *stack)
{
    // The cast is unchecked, so the object passed must be a stack.
    return (static_cast<ZVStack *>(stack)->flags & kZVStackFlagFormatForPrinting) != 0;
}
