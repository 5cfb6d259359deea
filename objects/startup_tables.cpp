// The type records that property rows of every class name: the custom types of the object model
// and the enumerations and sets whose words are the script language's, the global properties'
// among them. The global property table itself is the modules' (modules/global_properties.cpp).
#include "objects/startup_tables.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "script/number_format.h"

// Turns property words of the script language into stored numbers and back. Four custom types
// (layer, text style, shadow and tri-state) do it in code, with a parse and a format function each
// that work on an untyped buffer, while the enumerations and sets are plain tables of words and
// numbers. A parser that meets a bad word throws a numbered error and leaves the buffer as it was;
// a failed string operation sets the context's status to error instead. The functions and tables
// are local to the file and are reached through the constant type records built from them. The
// opening function refuses a property, with a given word as the hint.
void ZVPropertyNotAvailable(ZVExecContext &ctxt, const char *word)
{
    ZVStringRef hint = nullptr;
    // The hint is optional: when the string cannot be made, the error is still thrown, just
    // without it.
    if (!ZVStringCreateWithCString(word, hint))
        hint = nullptr;
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyNotAvailable, hint);
    // This function owns the string it created, so it is released here, after the throw has used
    // it.
    ZVValueRelease(hint);
}

// ---- Custom types of the object model -----------------------------------------------------

namespace
{

// A native C copy of the text for word parsing; none when memory runs out.
char *CopyText(ZVStringRef text)
{
    // The caller owns the copy and frees it with ZVMemoryDeallocate. It has to be a private copy
    // because TextStyleParse writes terminators into it.
    char *copy = nullptr;
    if (!ZVStringConvertToCString(text != nullptr ? text : ZVEmptyString, copy))
        return nullptr;
    return copy;
}

// Failure is reported through the context's status alone, so callers need no check of their own.
void FormatInteger(ZVExecContext &ctxt, int32_t number, ZVStringRef &r_text)
{
    if (!ZVStringFormat(r_text, "%d", number))
        ctxt.status = kZVExecStatusError;
}

// Fills the free slot of the custom type records: the parsers here store numbers and flags in the
// buffer and no references, so there is nothing to release.
void NothingToFree(ZVExecContext &, void *) {}

enum : uint16_t
{
    kZVExecErrorBadTextStyle = 346,
    kZVExecErrorBadLayer = 349,
    // Shared by the shadow and the tri-state parser.
    kZVExecErrorBadShadow = 352,
};

// Accepts "top", "bottom" or an integer. The words are tried first, in any case, and stand for
// 32767 and 1; an integer is stored as it is, so "3" gives 3.
void LayerParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    int32_t layer = 0;
    if (ZVStringIsEqualToCString(text, "top", kZVStringOptionCompareCaseless))
        layer = 32767;
    else if (ZVStringIsEqualToCString(text, "bottom", kZVStringOptionCompareCaseless))
        layer = 1;
    else if (!ZVStringToInteger(text, layer))
    {
        // Returns before the buffer is written, so a bad layer leaves the caller's value alone.
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorBadLayer);
        return;
    }
    *static_cast<int32_t *>(r_buffer) = layer;
}

// Writes the number and never a word: 32767 comes out as "32767", not as "top".
void LayerFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    FormatInteger(ctxt, *static_cast<int32_t *>(buffer), r_text);
}

// Text style words: bits 0-3 weight, 4-7 width, then slant, boxes, lines and link.
const char *const kWeightWords[] = {"undefined", "ultralight", "extralight", "light", "semilight",
                                    "medium", "demibold", "bold", "extrabold", "ultrabold"};
// A word's index is its value in bits 4-7. TextStyleParse searches this table and the weight table
// in one loop of ten steps, so both must keep ten entries.
const char *const kWidthWords[] = {"undefined", "ultracondensed", "extracondensed", "condensed", "semicondensed",
                                   "normal", "semiexpanded", "expanded", "extraexpanded", "ultraexpanded"};
// Weight 5 (medium) and width 5 (normal) with no other bit set.
constexpr uint16_t kTextStylePlain = 0x55;

// Builds the style from a comma-separated list, starting at plain and applying the words from left
// to right. For example, "bold,italic" goes from 0x55 to 0x57 and then to 0x157.
void TextStyleParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    // Empty or null text stores 0, which is a different value from plain (0x55) and reads back as
    // empty.
    uint16_t style = 0;
    if (text != nullptr && !ZVStringIsEmpty(text))
    {
        char *copy = CopyText(text);
        if (copy == nullptr)
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        // Starting at plain means that words left out keep medium weight and normal width instead
        // of "undefined".
        style = kTextStylePlain;
        bool bad = false;
        for (char *item = copy; item != nullptr && !bad;)
        {
            // The list is split in place: the comma becomes the end of the current word, and its
            // position is kept so that the loop can go on behind it.
            char *comma = strchr(item, ',');
            if (comma != nullptr)
                *comma = '\0';
            // Skips the spaces before a word, so "bold, italic" reads like "bold,italic".
            while (*item == ' ')
                item++;
            bool known = false;
            for (uint16_t i = 0; i < 10 && !known; i++)
            {
                // A weight or width replaces its own four bits and keeps the rest, so the last one
                // given wins: "bold,condensed" gives 0x57, then 0x37. "undefined" is in both
                // tables and matches here first, as a weight.
                if (strcasecmp(item, kWeightWords[i]) == 0)
                    style = uint16_t((style & ~0xF) | i), known = true;
                else if (strcasecmp(item, kWidthWords[i]) == 0)
                    style = uint16_t((style & ~0xF0) | (i << 4)), known = true;
            }
            // The empty branch skips the remaining tests for a word already taken as weight or
            // width. Below, "plain" and "mixed" discard all that came before them, so "bold,plain"
            // is 0x55 but "plain,bold" is 0x57; "box" and "threedbox" each clear the other's bit.
            if (known)
                ;
            else if (strcasecmp(item, "oblique") == 0)
                style |= 0x200;
            else if (strcasecmp(item, "italic") == 0)
                style |= 0x100;
            else if (strcasecmp(item, "plain") == 0 || strcasecmp(item, "mixed") == 0)
                style = kTextStylePlain;
            else if (strcasecmp(item, "box") == 0)
                style = uint16_t((style | 0x400) & ~0x800);
            else if (strcasecmp(item, "threedbox") == 0)
                style = uint16_t((style | 0x800) & ~0x400);
            else if (strcasecmp(item, "underline") == 0)
                style |= 0x1000;
            else if (strcasecmp(item, "strikeout") == 0)
                style |= 0x2000;
            else if (strcasecmp(item, "group") == 0 || strcasecmp(item, "link") == 0)
                style |= 0x4000;
            else
                bad = true;
            // No comma means this was the last word, and null ends the loop. After a final comma
            // an empty word is left, which matches nothing and makes the list bad.
            item = comma != nullptr ? comma + 1 : nullptr;
        }
        // Freed before the error check so that both the good and the bad path release the copy.
        ZVMemoryDeallocate(copy);
        if (bad)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorBadTextStyle);
            return;
        }
    }
    *static_cast<uint16_t *>(r_buffer) = style;
}

// The reverse of TextStyleParse: names what differs from plain, in a fixed order with the width
// last. For example, 0x137 gives "bold,italic,condensed".
void TextStyleFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    uint16_t style = *static_cast<uint16_t *>(buffer);
    if (style == 0)
    {
        // The result is the caller's own reference, so the shared constant is retained first.
        r_text = ZVValueRetain(ZVEmptyString);
        return;
    }
    if (style == kTextStylePlain)
    {
        if (!ZVStringCreateWithCString("plain", r_text))
            ctxt.status = kZVExecStatusError;
        return;
    }
    // Large enough for the longest list: one weight, one slant, both boxes, both lines, link and
    // one width come to 72 characters with their commas. New words must keep within 128, as strcat
    // does not check.
    char list[128] = "";
    auto add = [&list](const char *word) {
        if (list[0] != '\0')
            strcat(list, ",");
        strcat(list, word);
    };
    // Medium is left out because the parser assumes it. Values 10 to 15 have no word and are
    // written as "undefined" to stay inside the table.
    if ((style & 0xF) != 5)
        add(kWeightWords[(style & 0xF) < 10 ? (style & 0xF) : 0]);
    // One slant is named at most: with both bits set, as "italic,oblique" leaves them, italic
    // wins.
    if (style & 0x100)
        add("italic");
    else if (style & 0x200)
        add("oblique");
    if (style & 0x400)
        add("box");
    if (style & 0x800)
        add("threedbox");
    if (style & 0x1000)
        add("underline");
    if (style & 0x2000)
        add("strikeout");
    // "group" and "link" set the same bit, so either reads back as "link".
    if (style & 0x4000)
        add("link");
    uint16_t width = (style >> 4) & 0xF;
    if (width != 5)
        add(kWidthWords[width < 10 ? width : 0]);
    if (!ZVStringCreateWithCString(list, r_text))
        ctxt.status = kZVExecStatusError;
}

// Takes a boolean or a number, the boolean first. A number leaves is_boolean and flag at the zeros
// the value starts with, which is how the two kinds are told apart.
void ShadowParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    ZVShadowValue value = {};
    bool flag;
    double number;
    // The open bounds keep the rounded result within 16 bits. Halves round away from zero, so 2.5
    // gives 3 and -2.5 gives -3, while 32767.4 still gives 32767. Larger numbers and not-a-number
    // fail the comparisons and throw.
    if (ZVStringToBoolean(text, flag))
    {
        value.is_boolean = 1;
        value.flag = flag ? 1 : 0;
    }
    else if (ZVStringToDouble(text, number) && number > -32768.5 && number < 32767.5)
        value.number = int16_t(number < 0 ? number - 0.5 : number + 0.5);
    else
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorBadShadow);
        return;
    }
    *static_cast<ZVShadowValue *>(r_buffer) = value;
}

void ShadowFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    const ZVShadowValue &value = *static_cast<const ZVShadowValue *>(buffer);
    r_text = ZVValueRetain(value.flag ? ZVTrueString : ZVFalseString);
}

// "mixed" (without regard to case), else a boolean, else 352.
void TriStateParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    ZVTriStateValue value = {};
    bool flag;
    if (ZVStringIsEqualToCString(text, "mixed", kZVStringOptionCompareCaseless))
        value.is_boolean = 0;
    else if (ZVStringToBoolean(text, flag))
    {
        value.is_boolean = 1;
        value.flag = flag ? 1 : 0;
    }
    else
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorBadShadow);
        return;
    }
    *static_cast<ZVTriStateValue *>(r_buffer) = value;
}

// is_boolean decides whether flag counts: at 0 the text is "mixed", whatever flag holds. Each
// successful path hands the caller a reference of its own.
void TriStateFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    const ZVTriStateValue &value = *static_cast<const ZVTriStateValue *>(buffer);
    if (value.is_boolean != 0)
        r_text = ZVValueRetain(value.flag ? ZVTrueString : ZVFalseString);
    else if (!ZVStringCreateWithCString("mixed", r_text))
        ctxt.status = kZVExecStatusError;
}

} // namespace

// The size and both functions must agree on one C type, since the buffer is untyped: here
// LayerParse writes an int32_t and LayerFormat reads one. The same holds for the three records
// below.
const ZVExecCustomTypeInfo ZVLayerTypeInfo = {"Interface.Layer", sizeof(int32_t), LayerParse, LayerFormat,
                                              NothingToFree};
const ZVExecCustomTypeInfo ZVTextStyleTypeInfo = {"Interface.TextStyle", sizeof(uint16_t), TextStyleParse,
                                                  TextStyleFormat, NothingToFree};
const ZVExecCustomTypeInfo ZVShadowTypeInfo = {"Interface.Shadow", sizeof(ZVShadowValue), ShadowParse, ShadowFormat,
                                               NothingToFree};
const ZVExecCustomTypeInfo ZVTriStateTypeInfo = {"Interface.TriState", sizeof(ZVTriStateValue), TriStateParse,
                                                 TriStateFormat, NothingToFree};

// ---- Enumerations and sets ----------------------------------------------------------------

#define ZV_ENUM(symbol, name, entries) \
    const ZVExecEnumTypeInfo symbol = {name, sizeof(entries) / sizeof(entries[0]), entries}
// The count is taken from the array itself, so a new word needs no second edit. The argument must
// be a real array, as sizeof on a pointer would give a wrong count.
#define ZV_SET(symbol, name, entries) \
    const ZVExecSetTypeInfo symbol = {name, sizeof(entries) / sizeof(entries[0]), entries}
#define ZV_EMPTY_ENUM(symbol, name) const ZVExecEnumTypeInfo symbol = {name, 0, nullptr}
#define ZV_EMPTY_SET(symbol, name) const ZVExecSetTypeInfo symbol = {name, 0, nullptr}

namespace
{
// The alignment values are the text-alignment bits of the object's flags word.
const ZVExecEnumTypeElementInfo kTextAlign[] = {
    {"left", 0, 0}, {"", 0, 0}, {"center", 0x200, 0}, {"right", 0x400, 0}, {"justify", 0x600, 0},
};
const ZVExecEnumTypeElementInfo kEncoding[] = {{"native", 0, 0}, {"unicode", 1, 0}, {"mixed", 2, 0}};
// Spelled exactly so ("addpin" and "adMin" included): stored stacks and scripts use these words.
const ZVExecEnumTypeElementInfo kInkNames[] = {
    {"clear", 0, 0}, {"srcAnd", 1, 0}, {"srcAndReverse", 2, 0}, {"srcCopy", 3, 0}, {"notSrcAnd", 4, 0},
    {"noop", 5, 0}, {"srcXor", 6, 0}, {"srcOr", 7, 0}, {"notSrcAndReverse", 8, 0}, {"notSrcXor", 9, 0},
    {"reverse", 10, 0}, {"srcOrReverse", 11, 0}, {"notSrcCopy", 12, 0}, {"notSrcOr", 13, 0},
    {"notSrcOrReverse", 14, 0}, {"set", 15, 0}, {"srcBic", 16, 0}, {"notSrcBic", 17, 0}, {"blend", 18, 0},
    {"addpin", 19, 0}, {"addOver", 20, 0}, {"subPin", 21, 0}, {"transparent", 22, 0}, {"addMax", 23, 0},
    {"subOver", 24, 0}, {"adMin", 25, 0}, {"blendClear", 26, 0}, {"blendSrc", 27, 0}, {"blendDst", 28, 0},
    {"blendSrcOver", 29, 0}, {"blendDstOver", 30, 0}, {"blendSrcIn", 31, 0}, {"blendDstIn", 32, 0},
    {"blendSrcOut", 33, 0}, {"blendDstOut", 34, 0}, {"blendSrcAtop", 35, 0}, {"blendDstAtop", 36, 0},
    {"blendXor", 37, 0}, {"blendPlus", 38, 0}, {"blendMultiply", 39, 0}, {"blendScreen", 40, 0},
    {"blendOverlay", 41, 0}, {"blendDarken", 42, 0}, {"blendLighten", 43, 0}, {"blendDodge", 44, 0},
    {"blendBurn", 45, 0}, {"blendHardLight", 46, 0}, {"blendSoftLight", 47, 0}, {"blendDifference", 48, 0},
    {"blendExclusion", 49, 0},
};
// Several words share a code and the first one is read back: 4 gives "palette" and 5 gives
// "modal". "drawer" carries the same mark as "debugger" in the error modes, so it is reported but
// cannot be set.
const ZVExecEnumTypeElementInfo kStackStyle[] = {
    {"modeless", 3, 0}, {"palette", 4, 0}, {"shadow", 4, 0}, {"roundrect", 4, 0}, {"modal", 5, 0},
    {"dialog", 5, 0}, {"movable", 5, 0}, {"sheet", 6, 0}, {"drawer", 13, 1}, {"toplevel", 1, 0},
};
const ZVExecEnumTypeElementInfo kFieldStyle[] = {
    {"scrolling", 0, 0}, {"rectangle", 1, 0}, {"transparent", 2, 0}, {"shadow", 3, 0}, {"opaque", 4, 0},
};
const ZVExecEnumTypeElementInfo kScrollbarStyle[] = {{"scrollbar", 0, 0}, {"scale", 1, 0}, {"progress", 2, 0}};
// Codes belong to their own table: "rectangle" is 0 here, 1 for a field and 7 for a button.
const ZVExecEnumTypeElementInfo kGraphicStyle[] = {
    {"rectangle", 0, 0}, {"roundrect", 1, 0}, {"polygon", 2, 0}, {"curve", 3, 0}, {"oval", 4, 0},
    {"regular", 5, 0}, {"line", 6, 0}, {"text", 7, 0}, {"arc", 8, 0},
};
// "standard" has to stay ahead of the empty word, so that code 0 reads back as "standard" while
// both can be set.
const ZVExecEnumTypeElementInfo kButtonStyle[] = {
    {"standard", 0, 0}, {"", 0, 0}, {"menu", 5, 0}, {"popup", 8, 0}, {"checkbox", 3, 0}, {"radiobutton", 4, 0},
    {"roundrect", 1, 0}, {"rectangle", 7, 0}, {"oval", 6, 0}, {"transparent", 9, 0}, {"shadow", 10, 0},
    {"opaque", 11, 0},
};
// Here the empty word is the only one for 0, so that code reads back as empty.
const ZVExecEnumTypeElementInfo kButtonMenuMode[] = {
    {"tabbed", 1, 0}, {"pulldown", 7, 0}, {"popup", 8, 0}, {"option", 9, 0}, {"cascade", 10, 0},
    {"combobox", 11, 0}, {"", 0, 0},
};
// The numbers of a set are bit positions, not values: shift is 1, control 2, alt 4, command 16 and
// option 32, so control with alt is 6.
const ZVExecSetTypeElementInfo kAcceleratorModifiers[] = {
    {"shift", 0}, {"control", 1}, {"command", 4}, {"alt", 2}, {"option", 5},
};
const ZVExecEnumTypeElementInfo kDragAction[] = {{"none", 0, 0}, {"move", 1, 0}, {"copy", 2, 0}, {"link", 4, 0}};
// Bits 0, 1 and 2 give 1, 2 and 4, the very codes of kDragAction, so a single action can be tested
// against the allowed set with a plain bitwise and.
const ZVExecSetTypeElementInfo kAllowableDragActions[] = {{"move", 0}, {"copy", 1}, {"link", 2}};
const ZVExecEnumTypeElementInfo kSelectionMode[] = {{"surround", 0, 0}, {"intersect", 1, 0}};
// The empty word and "debugger" are reported but cannot be set.
const ZVExecEnumTypeElementInfo kErrorMode[] = {
    {"", 0, 1}, {"quiet", 1, 0}, {"stderr", 3, 0}, {"inline", 2, 0}, {"debugger", 4, 1},
};
// The printer's feature flags 1, 2, 4 and 8, its orientation and duplex codes.
const ZVExecSetTypeElementInfo kPrinterFeatures[] = {{"collate", 0}, {"copies", 1}, {"color", 2}, {"duplex", 3}};
// Bit 0 means reverse and bit 1 landscape, so "reverse landscape" is 2 + 1 = 3.
const ZVExecEnumTypeElementInfo kPrinterOrientation[] = {
    {"portrait", 0, 0}, {"reverse portrait", 1, 0}, {"landscape", 2, 0}, {"reverse landscape", 3, 0}};
const ZVExecEnumTypeElementInfo kPrintJobDuplex[] = {{"none", 0, 0}, {"short edge", 1, 0}, {"long edge", 2, 0}};
const ZVExecEnumTypeElementInfo kLookAndFeel[] = {
    {"Appearance Manager", 1, 0}, {"Motif", 2, 0}, {"Macintosh", 4, 0}, {"Windows 95", 5, 0}};
// The codes start at 4, so a code is not the row's index: "gif" is row 0 with code 4.
const ZVExecEnumTypeElementInfo kPaintCompression[] = {{"gif", 4, 0}, {"jpeg", 5, 0}, {"rle", 6, 0}, {"png", 7, 0}};
const ZVExecEnumTypeElementInfo kProcessType[] = {{"background", 0, 0}, {"foreground", 1, 0}};
// Codes 13 to 16 are likewise not row indexes.
const ZVExecEnumTypeElementInfo kRecordFormat[] = {{"aiff", 13, 0}, {"wave", 14, 0}, {"ulaw", 15, 0}, {"movie", 16, 0}};
const ZVExecEnumTypeElementInfo kPlayDestination[] = {{"external", 0, 0}, {"internal", 1, 0}};
const ZVExecEnumTypeElementInfo kOutputLineEndings[] = {{"lf", 0, 0}, {"cr", 1, 0}, {"crlf", 2, 0}};
// Synonyms read back as the first word of their value.
const ZVExecEnumTypeElementInfo kOutputTextEncoding[] = {
    {"windows-1252", 1, 0}, {"windows", 1, 0}, {"macintosh", 2, 0}, {"macroman", 2, 0}, {"mac", 2, 0},
    {"iso-8859-1", 3, 0}, {"linux", 3, 0}, {"utf-8", 4, 0}, {"utf8", 4, 0}, {"native", 1, 0},
};
} // namespace

// A const object at namespace scope is local to its file in C++ unless it was first declared
// extern, so a record that other files use needs such a declaration in the header.
ZV_ENUM(ZVTextAlignTypeInfo, "Interface.TextAlign", kTextAlign);
ZV_ENUM(ZVEncodingTypeInfo, "Interface.Encoding", kEncoding);
ZV_ENUM(ZVInkNamesTypeInfo, "Interface.InkNames", kInkNames);
ZV_ENUM(ZVStackStyleTypeInfo, "Interface.StackStyle", kStackStyle);
ZV_ENUM(ZVFieldStyleTypeInfo, "Interface.FieldStyle", kFieldStyle);
ZV_ENUM(ZVScrollbarStyleTypeInfo, "Interface.ScrollbarStyle", kScrollbarStyle);
ZV_ENUM(ZVGraphicStyleTypeInfo, "Interface.GraphicStyle", kGraphicStyle);
ZV_ENUM(ZVButtonStyleTypeInfo, "Interface.ButtonStyle", kButtonStyle);
ZV_ENUM(ZVButtonMenuModeTypeInfo, "Interface.ButtonMenuMode", kButtonMenuMode);
ZV_SET(ZVAcceleratorModifiersTypeInfo, "Interface.AcceleratorModifiers", kAcceleratorModifiers);
// Its own name: the process type's record is a different enumeration.
ZV_ENUM(ZVSelectionModeTypeInfo, "Interface.SelectionMode", kSelectionMode);
ZV_ENUM(ZVDragActionTypeInfo, "Pasteboard.DragAction", kDragAction);
// A set, where the record above is an enumeration: one action is a single code, the allowed
// actions are a combination of bits.
ZV_SET(ZVAllowableDragActionsTypeInfo, "Pasteboard.AllowableDragActions", kAllowableDragActions);
// Runs parallel to kTextAlign: the index is the alignment bits shifted right by 9, so 0x400 gives
// 2, "right". Reordering the words would break that match.
const char *const ZVParagraphAlignWords[4] = {"left", "center", "right", "justify"};

ZV_SET(ZVPrinterFeaturesTypeInfo, "Printing.PrinterFeatures", kPrinterFeatures);
ZV_ENUM(ZVPrinterOrientationTypeInfo, "Printing.PrinterOrientation", kPrinterOrientation);
ZV_ENUM(ZVPrintJobDuplexTypeInfo, "Printing.PrintJobDuplex", kPrintJobDuplex);
ZV_ENUM(ZVErrorModeTypeInfo, "Server.ErrorMode", kErrorMode);
ZV_ENUM(ZVOutputLineEndingsTypeInfo, "Server.OutputLineEndings", kOutputLineEndings);
ZV_ENUM(ZVOutputTextEncodingTypeInfo, "Server.OutputTextEncoding", kOutputTextEncoding);
ZV_ENUM(ZVLookAndFeelTypeInfo, "Interface.LookAndFeel", kLookAndFeel);
ZV_ENUM(ZVRecordFormatTypeInfo, "Multimedia.RecordFormat", kRecordFormat);
ZV_ENUM(ZVProcessTypeTypeInfo, "Interface.ProcessType", kProcessType);
ZV_ENUM(ZVPlayDestinationTypeInfo, "Interface.PlayDestination", kPlayDestination);
ZV_ENUM(ZVPaintCompressionTypeInfo, "Interface.PaintCompression", kPaintCompression);

#undef ZV_ENUM
#undef ZV_SET
#undef ZV_EMPTY_ENUM
#undef ZV_EMPTY_SET
