// The global property table and the type records. The rows come from
// script/tables/properties_global.tsv (generated into global_property_rows.inc, included at the
// end): each accessor is a thin function over the module routine of its property or over the
// engine setting that holds it, and a property whose routine is not on this build answers
// "not available" (execution error 573) instead of pretending to work.
#include "objects/startup_tables.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "display/display.h"
#include "graphics/screen_lock.h"
#include "modules/datetime.h"
#include "modules/engine_exec.h"
#include "modules/engine_names.h"
#include "modules/files_folders.h"
#include "modules/graphics_module.h"
#include "modules/interface_globals.h"
#include "modules/interface_queries.h"
#include "modules/legacy.h"
#include "modules/logic_math.h"
#include "modules/network.h"
#include "modules/property_functions.h"
#include "objects/dispatcher.h"
#include "objects/object_names.h"
#include "objects/object_script.h"
#include "script/custom_types.h"
#include "script/debugger.h"
#include "modules/debugging.h"
#include "modules/dialog.h"
#include "modules/pasteboard.h"
#include "modules/text_module.h"
#include "script/variable.h"
#include "stacks/card_ring.h"
#include "stacks/stack.h"
#include "script/exec_context.h"
#include "script/conversions.h"
#include "script/number_format.h"
#include "script/property_expression.h"

void ZVPropertyNotAvailable(ZVExecContext &ctxt, const char *word)
{
    ZVStringRef hint = nullptr;
    if (!ZVStringCreateWithCString(word, hint))
        hint = nullptr;
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyNotAvailable, hint);
    ZVValueRelease(hint);
}

// ---- Custom types of the object model -----------------------------------------------------

namespace
{

// A native C copy of the text for word parsing; none when memory runs out.
char *CopyText(ZVStringRef text)
{
    char *copy = nullptr;
    if (!ZVStringConvertToCString(text != nullptr ? text : ZVEmptyString, copy))
        return nullptr;
    return copy;
}

void FormatInteger(ZVExecContext &ctxt, int32_t number, ZVStringRef &r_text)
{
    if (!ZVStringFormat(r_text, "%d", number))
        ctxt.status = kZVExecStatusError;
}

void NothingToFree(ZVExecContext &, void *) {}

enum : uint16_t
{
    kZVExecErrorBadTextStyle = 346,
    kZVExecErrorBadLayer = 349,
    kZVExecErrorBadShadow = 352,
};

void LayerParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    int32_t layer = 0;
    if (ZVStringIsEqualToCString(text, "top", kZVStringOptionCompareCaseless))
        layer = 32767;
    else if (ZVStringIsEqualToCString(text, "bottom", kZVStringOptionCompareCaseless))
        layer = 1;
    else if (!ZVStringToInteger(text, layer))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorBadLayer);
        return;
    }
    *static_cast<int32_t *>(r_buffer) = layer;
}

void LayerFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    FormatInteger(ctxt, *static_cast<int32_t *>(buffer), r_text);
}

// Text style words: bits 0-3 weight, 4-7 width, then slant, boxes, lines and link.
const char *const kWeightWords[] = {"undefined", "ultralight", "extralight", "light", "semilight",
                                    "medium", "demibold", "bold", "extrabold", "ultrabold"};
const char *const kWidthWords[] = {"undefined", "ultracondensed", "extracondensed", "condensed", "semicondensed",
                                   "normal", "semiexpanded", "expanded", "extraexpanded", "ultraexpanded"};
constexpr uint16_t kTextStylePlain = 0x55;

void TextStyleParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    uint16_t style = 0;
    if (text != nullptr && !ZVStringIsEmpty(text))
    {
        char *copy = CopyText(text);
        if (copy == nullptr)
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        style = kTextStylePlain;
        bool bad = false;
        for (char *item = copy; item != nullptr && !bad;)
        {
            char *comma = strchr(item, ',');
            if (comma != nullptr)
                *comma = '\0';
            while (*item == ' ')
                item++;
            bool known = false;
            for (uint16_t i = 0; i < 10 && !known; i++)
            {
                if (strcasecmp(item, kWeightWords[i]) == 0)
                    style = uint16_t((style & ~0xF) | i), known = true;
                else if (strcasecmp(item, kWidthWords[i]) == 0)
                    style = uint16_t((style & ~0xF0) | (i << 4)), known = true;
            }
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
            item = comma != nullptr ? comma + 1 : nullptr;
        }
        ZVMemoryDeallocate(copy);
        if (bad)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorBadTextStyle);
            return;
        }
    }
    *static_cast<uint16_t *>(r_buffer) = style;
}

void TextStyleFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    uint16_t style = *static_cast<uint16_t *>(buffer);
    if (style == 0)
    {
        r_text = ZVValueRetain(ZVEmptyString);
        return;
    }
    if (style == kTextStylePlain)
    {
        if (!ZVStringCreateWithCString("plain", r_text))
            ctxt.status = kZVExecStatusError;
        return;
    }
    char list[128] = "";
    auto add = [&list](const char *word) {
        if (list[0] != '\0')
            strcat(list, ",");
        strcat(list, word);
    };
    if ((style & 0xF) != 5)
        add(kWeightWords[(style & 0xF) < 10 ? (style & 0xF) : 0]);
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
    if (style & 0x4000)
        add("link");
    uint16_t width = (style >> 4) & 0xF;
    if (width != 5)
        add(kWidthWords[width < 10 ? width : 0]);
    if (!ZVStringCreateWithCString(list, r_text))
        ctxt.status = kZVExecStatusError;
}

void ShadowParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    ZVShadowValue value = {};
    bool flag;
    double number;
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

void TriStateFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    const ZVTriStateValue &value = *static_cast<const ZVTriStateValue *>(buffer);
    if (value.is_boolean != 0)
        r_text = ZVValueRetain(value.flag ? ZVTrueString : ZVFalseString);
    else if (!ZVStringCreateWithCString("mixed", r_text))
        ctxt.status = kZVExecStatusError;
}

// The custom records of global properties that have no routine here: parsing says so.
void NotAvailableParse(ZVExecContext &ctxt, ZVStringRef, void *) { ZVPropertyNotAvailable(ctxt, "printing"); }
void NotAvailableFormat(ZVExecContext &ctxt, void *, ZVStringRef &) { ZVPropertyNotAvailable(ctxt, "printing"); }

} // namespace

const ZVExecCustomTypeInfo ZVLayerTypeInfo = {"Interface.Layer", sizeof(int32_t), LayerParse, LayerFormat,
                                              NothingToFree};
const ZVExecCustomTypeInfo ZVTextStyleTypeInfo = {"Interface.TextStyle", sizeof(uint16_t), TextStyleParse,
                                                  TextStyleFormat, NothingToFree};
const ZVExecCustomTypeInfo ZVShadowTypeInfo = {"Interface.Shadow", sizeof(ZVShadowValue), ShadowParse, ShadowFormat,
                                               NothingToFree};
const ZVExecCustomTypeInfo ZVTriStateTypeInfo = {"Interface.TriState", sizeof(ZVTriStateValue), TriStateParse,
                                                 TriStateFormat, NothingToFree};
const ZVExecCustomTypeInfo ZVPrintDeviceOutputTypeInfo = {"Printing.PrintDeviceOutput", 16, NotAvailableParse,
                                                          NotAvailableFormat, NothingToFree};
const ZVExecCustomTypeInfo ZVPrinterPageRangeTypeInfo = {"Printing.PrinterPageRange", 16, NotAvailableParse,
                                                         NotAvailableFormat, NothingToFree};

// ---- Enumerations and sets ----------------------------------------------------------------

#define ZV_ENUM(symbol, name, entries) \
    const ZVExecEnumTypeInfo symbol = {name, sizeof(entries) / sizeof(entries[0]), entries}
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
const ZVExecEnumTypeElementInfo kStackStyle[] = {
    {"modeless", 3, 0}, {"palette", 4, 0}, {"shadow", 4, 0}, {"roundrect", 4, 0}, {"modal", 5, 0},
    {"dialog", 5, 0}, {"movable", 5, 0}, {"sheet", 6, 0}, {"drawer", 13, 1}, {"toplevel", 1, 0},
};
const ZVExecEnumTypeElementInfo kFieldStyle[] = {
    {"scrolling", 0, 0}, {"rectangle", 1, 0}, {"transparent", 2, 0}, {"shadow", 3, 0}, {"opaque", 4, 0},
};
const ZVExecEnumTypeElementInfo kScrollbarStyle[] = {{"scrollbar", 0, 0}, {"scale", 1, 0}, {"progress", 2, 0}};
const ZVExecEnumTypeElementInfo kGraphicStyle[] = {
    {"rectangle", 0, 0}, {"roundrect", 1, 0}, {"polygon", 2, 0}, {"curve", 3, 0}, {"oval", 4, 0},
    {"regular", 5, 0}, {"line", 6, 0}, {"text", 7, 0}, {"arc", 8, 0},
};
const ZVExecEnumTypeElementInfo kButtonStyle[] = {
    {"standard", 0, 0}, {"", 0, 0}, {"menu", 5, 0}, {"popup", 8, 0}, {"checkbox", 3, 0}, {"radiobutton", 4, 0},
    {"roundrect", 1, 0}, {"rectangle", 7, 0}, {"oval", 6, 0}, {"transparent", 9, 0}, {"shadow", 10, 0},
    {"opaque", 11, 0},
};
const ZVExecEnumTypeElementInfo kButtonMenuMode[] = {
    {"tabbed", 1, 0}, {"pulldown", 7, 0}, {"popup", 8, 0}, {"option", 9, 0}, {"cascade", 10, 0},
    {"combobox", 11, 0}, {"", 0, 0},
};
const ZVExecSetTypeElementInfo kAcceleratorModifiers[] = {
    {"shift", 0}, {"control", 1}, {"command", 4}, {"alt", 2}, {"option", 5},
};
const ZVExecEnumTypeElementInfo kDragAction[] = {{"none", 0, 0}, {"move", 1, 0}, {"copy", 2, 0}, {"link", 4, 0}};
const ZVExecSetTypeElementInfo kAllowableDragActions[] = {{"move", 0}, {"copy", 1}, {"link", 2}};
const ZVExecEnumTypeElementInfo kSelectionMode[] = {{"surround", 0, 0}, {"intersect", 1, 0}};
// The empty word and "debugger" are reported but cannot be set.
const ZVExecEnumTypeElementInfo kErrorMode[] = {
    {"", 0, 1}, {"quiet", 1, 0}, {"stderr", 3, 0}, {"inline", 2, 0}, {"debugger", 4, 1},
};
const ZVExecEnumTypeElementInfo kLookAndFeel[] = {
    {"Appearance Manager", 1, 0}, {"Motif", 2, 0}, {"Macintosh", 4, 0}, {"Windows 95", 5, 0}};
const ZVExecEnumTypeElementInfo kPaintCompression[] = {{"gif", 4, 0}, {"jpeg", 5, 0}, {"rle", 6, 0}, {"png", 7, 0}};
const ZVExecEnumTypeElementInfo kProcessType[] = {{"background", 0, 0}, {"foreground", 1, 0}};
const ZVExecEnumTypeElementInfo kPlayDestination[] = {{"external", 0, 0}, {"internal", 1, 0}};
const ZVExecEnumTypeElementInfo kOutputLineEndings[] = {{"lf", 0, 0}, {"cr", 1, 0}, {"crlf", 2, 0}};
// Synonyms read back as the first word of their value.
const ZVExecEnumTypeElementInfo kOutputTextEncoding[] = {
    {"windows-1252", 1, 0}, {"windows", 1, 0}, {"macintosh", 2, 0}, {"macroman", 2, 0}, {"mac", 2, 0},
    {"iso-8859-1", 3, 0}, {"linux", 3, 0}, {"utf-8", 4, 0}, {"utf8", 4, 0}, {"native", 1, 0},
};
} // namespace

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
ZV_SET(ZVAllowableDragActionsTypeInfo, "Pasteboard.AllowableDragActions", kAllowableDragActions);
const char *const ZVParagraphAlignWords[4] = {"left", "center", "right", "justify"};

ZV_EMPTY_SET(ZVPrinterFeaturesTypeInfo, "Printing.PrinterFeatures");
ZV_EMPTY_ENUM(ZVPrinterOrientationTypeInfo, "Printing.PrinterOrientation");
ZV_EMPTY_ENUM(ZVPrintJobDuplexTypeInfo, "Printing.PrintJobDuplex");
ZV_ENUM(ZVErrorModeTypeInfo, "Server.ErrorMode", kErrorMode);
ZV_ENUM(ZVOutputLineEndingsTypeInfo, "Server.OutputLineEndings", kOutputLineEndings);
ZV_ENUM(ZVOutputTextEncodingTypeInfo, "Server.OutputTextEncoding", kOutputTextEncoding);
ZV_ENUM(ZVLookAndFeelTypeInfo, "Interface.LookAndFeel", kLookAndFeel);
ZV_EMPTY_ENUM(ZVRecordFormatTypeInfo, "Multimedia.RecordFormat");
ZV_ENUM(ZVProcessTypeTypeInfo, "Interface.ProcessType", kProcessType);
ZV_ENUM(ZVPlayDestinationTypeInfo, "Interface.PlayDestination", kPlayDestination);
ZV_ENUM(ZVPaintCompressionTypeInfo, "Interface.PaintCompression", kPaintCompression);

#undef ZV_ENUM
#undef ZV_SET
#undef ZV_EMPTY_ENUM
#undef ZV_EMPTY_SET

// ---- Accessors over module routines ---------------------------------------------------------

namespace
{
void PropertyNotAvailable(ZVExecContext &ctxt, const char *word) { ZVPropertyNotAvailable(ctxt, word); }

#define ZV_CONTEXT_PROPERTY(Name, T)                                                                       \
    void EngineGet##Name(ZVExecContext &ctxt, void *, T &r_value) { ZVEngineGet##Name(ctxt, r_value); } \
    void EngineSet##Name(ZVExecContext &ctxt, void *, T value) { ZVEngineSet##Name(ctxt, value); }
ZV_CONTEXT_PROPERTY(CaseSensitive, bool)
ZV_CONTEXT_PROPERTY(FormSensitive, bool)
ZV_CONTEXT_PROPERTY(ConvertOctals, bool)
ZV_CONTEXT_PROPERTY(WholeMatches, bool)
ZV_CONTEXT_PROPERTY(UseSystemDate, bool)
ZV_CONTEXT_PROPERTY(UseUnicode, bool)
ZV_CONTEXT_PROPERTY(CenturyCutOff, int32_t)
ZV_CONTEXT_PROPERTY(ItemDelimiter, ZVStringRef)
ZV_CONTEXT_PROPERTY(ColumnDelimiter, ZVStringRef)
ZV_CONTEXT_PROPERTY(RowDelimiter, ZVStringRef)
ZV_CONTEXT_PROPERTY(LineDelimiter, ZVStringRef)
#undef ZV_CONTEXT_PROPERTY

void EngineGetNumberFormat(ZVExecContext &ctxt, void *, void *r_buffer)
{
    ZVEngineGetNumberFormat(ctxt, *static_cast<ZVNumberFormatRecord *>(r_buffer));
}
void EngineSetNumberFormat(ZVExecContext &ctxt, void *, void *buffer)
{
    ZVEngineSetNumberFormat(ctxt, *static_cast<const ZVNumberFormatRecord *>(buffer));
}

void DateTimeGetTwelveHourTime(ZVExecContext &ctxt, void *, bool &r_value) { ZVDateTimeGetTwelveHourTime(ctxt, r_value); }
void DateTimeSetTwelveHourTime(ZVExecContext &ctxt, void *, bool value) { ZVDateTimeSetTwelveHourTime(ctxt, value); }

// Setting the seed starts the generator over from it.
void MathGetRandomSeed(ZVExecContext &ctxt, void *, int32_t &r_value) { ZVMathGetRandomSeed(ctxt, r_value); }
void MathSetRandomSeed(ZVExecContext &ctxt, void *, int32_t value) { ZVMathSetRandomSeed(ctxt, value); }

// Thin accessors over the Engine module's routines.
#define ZV_ENGINE_GETTER(Name, T) \
    void EngineGet##Name(ZVExecContext &ctxt, void *, T &r_value) { ZVEngineGet##Name(ctxt, r_value); }
#define ZV_ENGINE_SETTER(Name, T) \
    void EngineSet##Name(ZVExecContext &ctxt, void *, T value) { ZVEngineSet##Name(ctxt, value); }
// A 32-bit property: its default, 400000, does not fit 16 bits.
ZV_ENGINE_GETTER(RecursionLimit, uint32_t)
ZV_ENGINE_SETTER(RecursionLimit, uint32_t)
ZV_ENGINE_GETTER(StackLimit, uint32_t)
ZV_ENGINE_SETTER(StackLimit, uint32_t)
ZV_ENGINE_GETTER(EffectiveStackLimit, uint32_t)
ZV_ENGINE_GETTER(ScriptExecutionErrors, ZVStringRef)
ZV_ENGINE_GETTER(ScriptParsingErrors, ZVStringRef)
ZV_ENGINE_GETTER(Address, ZVStringRef)
ZV_ENGINE_GETTER(AllowInterrupts, bool)
ZV_ENGINE_SETTER(AllowInterrupts, bool)
// Secure mode and the permissions only ever narrow: the module routines refuse the way back.
ZV_ENGINE_GETTER(SecureMode, bool)
ZV_ENGINE_SETTER(SecureMode, bool)
ZV_ENGINE_GETTER(SecurityCategories, uint32_t)
ZV_ENGINE_GETTER(SecurityPermissions, uint32_t)
ZV_ENGINE_SETTER(SecurityPermissions, uint32_t)
ZV_ENGINE_GETTER(ExplicitVariables, bool)
ZV_ENGINE_SETTER(ExplicitVariables, bool)
ZV_ENGINE_GETTER(PreserveVariables, bool)
ZV_ENGINE_SETTER(PreserveVariables, bool)
#undef ZV_ENGINE_GETTER
#undef ZV_ENGINE_SETTER

// ---- Accessors over the server-mode settings the mode hooks keep -----------------------------

void ServerGetErrorMode(ZVExecContext &, void *, int32_t &r_value) { r_value = int32_t(ZVModeGetErrorMode()); }
void ServerSetErrorMode(ZVExecContext &, void *, int32_t value) { ZVModeSetErrorMode(uint32_t(value)); }
void ServerGetOutputLineEndings(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = int32_t(ZVModeGetOutputLineEndings());
}
void ServerSetOutputLineEndings(ZVExecContext &, void *, int32_t value) { ZVModeSetOutputLineEndings(uint32_t(value)); }
void ServerGetOutputTextEncoding(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = int32_t(ZVModeGetOutputTextEncoding());
}
void ServerSetOutputTextEncoding(ZVExecContext &, void *, int32_t value)
{
    ZVModeSetOutputTextEncoding(uint32_t(value));
}
// The session properties: a text the hook could not make or store fails the access.
void SessionText(ZVExecContext &ctxt, bool made, ZVStringRef &x_value)
{
    if (!made)
        ctxt.status = kZVExecStatusError;
    else if (x_value == nullptr)
        x_value = ZVValueRetain(ZVEmptyString);
}
void ServerGetSessionSavePath(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    SessionText(ctxt, ZVModeGetSessionSavePath(r_value), r_value);
}
void ServerSetSessionSavePath(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    if (!ZVModeSetSessionSavePath(value))
        ctxt.status = kZVExecStatusError;
}
void ServerGetSessionCookieName(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    SessionText(ctxt, ZVModeGetSessionCookieName(r_value), r_value);
}
void ServerSetSessionCookieName(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    if (!ZVModeSetSessionCookieName(value))
        ctxt.status = kZVExecStatusError;
}
void ServerGetSessionId(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    SessionText(ctxt, ZVModeGetSessionId(r_value), r_value);
}
void ServerSetSessionId(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    if (!ZVModeSetSessionId(value))
        ctxt.status = kZVExecStatusError;
}
void ServerGetSessionLifetime(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = uint32_t(ZVModeGetSessionLifetime());
}
void ServerSetSessionLifetime(ZVExecContext &ctxt, void *, uint32_t value)
{
    if (!ZVModeSetSessionLifetime(double(value)))
        ctxt.status = kZVExecStatusError;
}

// ---- Accessors over the Files and Interface modules' system and display settings --------------

void FilesGetUMask(ZVExecContext &ctxt, void *, uint32_t &r_value) { ZVFilesGetUMask(ctxt, r_value); }
void FilesSetUMask(ZVExecContext &ctxt, void *, uint32_t value) { ZVFilesSetUMask(ctxt, value); }
#define ZV_BEEP_PROPERTY(Name, T)                                                                              \
    void InterfaceGet##Name(ZVExecContext &ctxt, void *, T &r_value) { ZVInterfaceGet##Name(ctxt, r_value); } \
    void InterfaceSet##Name(ZVExecContext &ctxt, void *, T value) { ZVInterfaceSet##Name(ctxt, value); }
ZV_BEEP_PROPERTY(BeepLoudness, int32_t)
ZV_BEEP_PROPERTY(BeepPitch, int32_t)
ZV_BEEP_PROPERTY(BeepDuration, int32_t)
ZV_BEEP_PROPERTY(BeepSound, ZVStringRef)
#undef ZV_BEEP_PROPERTY
// The idle rate in milliseconds; a rate below 2 ms is 1.
void InterfaceGetIdleRate(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVIdleRate; }
void InterfaceSetIdleRate(ZVExecContext &, void *, uint32_t value) { ZVIdleRate = value < 2 ? 1 : value; }
// The idle rate in ticks of a sixtieth of a second.
void InterfaceGetIdleTicks(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = uint32_t(uint64_t(ZVIdleRate) * 60 / 1000);
}
void InterfaceSetIdleTicks(ZVExecContext &ctxt, void *, uint32_t value)
{
    InterfaceSetIdleRate(ctxt, nullptr, uint32_t(uint64_t(value) * 1000 / 60));
}

// The process type through the system's extras; without them "not supported" is the result
// and the type is foreground.
void InterfaceGetProcessType(ZVExecContext &ctxt, void *, int32_t &r_value)
{
    uint32_t type = 1;
    if (ZVSystemObject != nullptr && !ZVSystemGetProcessType(type))
        type = 1;
    r_value = int32_t(type);
}
void InterfaceSetProcessType(ZVExecContext &ctxt, void *, int32_t value)
{
    if (ZVSystemObject != nullptr && !ZVSystemSetProcessType(uint32_t(value)))
        ZVExecContextLegacyThrow(ctxt, 699);
}
// Moves of objects freeze while the display's lock is set.
void InterfaceGetLockMoves(ZVExecContext &, void *, bool &r_value)
{
    r_value = ZVDisplayCurrent != nullptr && ZVDisplayCurrent->lockmoves != 0;
}
void InterfaceSetLockMoves(ZVExecContext &, void *, bool value)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->lockmoves = value ? 1 : 0;
}

// The screen lock count: setting true locks once more, false unlocks once.
void InterfaceGetLockScreen(ZVExecContext &, void *, bool &r_value) { r_value = ZVRedrawIsScreenLocked(); }
void InterfaceSetLockScreen(ZVExecContext &, void *, bool value)
{
    if (value)
        ZVRedrawLockScreen();
    else
        ZVRedrawUnlockScreen();
}

// ---- Accessors over engine state other layers keep -------------------------------------------

// Old scripts set these; they read empty and what is set is ignored.
void GetNothing(ZVExecContext &, void *, ZVValueRef &r_value)
{
    r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
}
void SetNothing(ZVExecContext &, void *, ZVValueRef) {}

// The debugger's state.
// The drag properties and the clipboard and drag data (which 1 the clipboard, 0 the drag data).
void GetAcceptDrop(ZVExecContext &, void *, bool &r_value) { r_value = ZVDragAction != 0; }
void SetAcceptDrop(ZVExecContext &, void *, bool value) { ZVDragAction = value ? 2 : 0; }
void GetDragAction(ZVExecContext &, void *, int32_t &r_value) { r_value = int32_t(ZVDragAction); }
void SetDragAction(ZVExecContext &, void *, int32_t value) { ZVDragAction = uint32_t(value); }
void GetAllowableDragActions(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVAllowableDragActions; }
void SetAllowableDragActions(ZVExecContext &, void *, uint32_t value) { ZVAllowableDragActions = value; }
void GetDragImage(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVDragImage; }
void SetDragImage(ZVExecContext &, void *, uint32_t value) { ZVDragImage = value; }
// None while no drag image is set, whatever was stored.
void GetDragImageOffset(ZVExecContext &, void *, void **x_value)
{
    if (ZVDragImage == 0)
        *x_value = nullptr;
    else
        *static_cast<ZVPoint *>(*x_value) = ZVDragImageOffset;
}
void SetDragImageOffset(ZVExecContext &, void *, void *value)
{
    if (value != nullptr)
        ZVDragImageOffset = *static_cast<ZVPoint *>(value);
}
ZVNameRef PasteboardKey(void *target) { return static_cast<ZVPropertyTarget *>(target)->index; }
void GetClipboardDataElement(ZVExecContext &ctxt, void *target, ZVValueRef &r_value)
{
    ZVPasteboardGetClipboardOrDragData(ctxt, PasteboardKey(target), 1, r_value);
}
void SetClipboardDataElement(ZVExecContext &ctxt, void *target, ZVValueRef value)
{
    ZVPasteboardSetClipboardOrDragData(ctxt, PasteboardKey(target), 1, value);
}
void GetDragDataElement(ZVExecContext &ctxt, void *target, ZVValueRef &r_value)
{
    ZVPasteboardGetClipboardOrDragData(ctxt, PasteboardKey(target), 0, r_value);
}
void SetDragDataElement(ZVExecContext &ctxt, void *target, ZVValueRef value)
{
    ZVPasteboardSetClipboardOrDragData(ctxt, PasteboardKey(target), 0, value);
}
void GetClipboardTextData(ZVExecContext &ctxt, void *, ZVValueRef &r_value)
{
    ZVPasteboardGetClipboardOrDragData(ctxt, nullptr, 1, r_value);
}
void SetClipboardTextData(ZVExecContext &ctxt, void *, ZVValueRef value)
{
    ZVPasteboardSetClipboardOrDragData(ctxt, nullptr, 1, value);
}
void GetDragTextData(ZVExecContext &ctxt, void *, ZVValueRef &r_value)
{
    ZVPasteboardGetClipboardOrDragData(ctxt, nullptr, 0, r_value);
}
void SetDragTextData(ZVExecContext &ctxt, void *, ZVValueRef value)
{
    ZVPasteboardSetClipboardOrDragData(ctxt, nullptr, 0, value);
}
void GetTraceAbort(ZVExecContext &, void *, bool &r_value) { r_value = ZVDebugTraceAbort; }
void SetTraceAbort(ZVExecContext &, void *, bool value) { ZVDebugTraceAbort = value; }
void GetTraceReturn(ZVExecContext &, void *, bool &r_value) { r_value = ZVDebugTraceReturn; }
void SetTraceReturn(ZVExecContext &, void *, bool value) { ZVDebugTraceReturn = value; }
void GetTraceUntil(ZVExecContext &ctxt, void *, uint32_t &r_value) { ZVDebuggingGetTraceUntil(ctxt, r_value); }
void SetTraceUntil(ZVExecContext &ctxt, void *, uint32_t value) { ZVDebuggingSetTraceUntil(ctxt, value); }
void GetTraceDelay(ZVExecContext &ctxt, void *, uint32_t &r_value) { ZVDebuggingGetTraceDelay(ctxt, r_value); }
void SetTraceDelay(ZVExecContext &ctxt, void *, uint32_t value) { ZVDebuggingSetTraceDelay(ctxt, value); }
void GetDebugContext(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { ZVDebuggingGetDebugContext(ctxt, r_value); }
void SetDebugContext(ZVExecContext &ctxt, void *, ZVStringRef value) { ZVDebuggingSetDebugContext(ctxt, value); }
// The Text module's routine takes no target: the row's accessor drops it.
void GetFontfilesInUse(ZVExecContext &ctxt, void *, uint32_t &r_count, ZVStringRef *&r_elements)
{
    ZVEngineGetFontfilesInUse(ctxt, r_count, r_elements);
}
void GetColorDialogColors(ZVExecContext &ctxt, void *, uint32_t &r_count, ZVStringRef *&r_elements)
{
    ZVDialogGetColorDialogColors(ctxt, r_count, r_elements);
}
void SetColorDialogColors(ZVExecContext &ctxt, void *, uint32_t count, ZVStringRef *elements)
{
    ZVDialogSetColorDialogColors(ctxt, count, elements);
}
void GetExecutionContexts(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZVDebuggingGetExecutionContexts(ctxt, r_value);
}
void GetMessageMessages(ZVExecContext &, void *, bool &r_value) { r_value = ZVMessageMessages; }
void SetMessageMessages(ZVExecContext &, void *, bool value) { ZVMessageMessages = value; }
void GetBreakpoints(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    if (!ZVDebugGetBreakpoints(r_value))
        ctxt.status = kZVExecStatusError;
}
void SetBreakpoints(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    ZVDebugSetBreakpoints(ctxt, value != nullptr ? value : ZVEmptyString);
}
void GetWatchedVariables(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    if (!ZVDebugGetWatches(r_value))
        ctxt.status = kZVExecStatusError;
}
void SetWatchedVariables(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    ZVDebugSetWatches(ctxt, value != nullptr ? value : ZVEmptyString);
}

// A stack by its short name; empty without one.
void StackName(ZVExecContext &ctxt, ZVStack *stack, ZVStringRef &r_value)
{
    if (stack == nullptr)
        r_value = ZVValueRetain(ZVEmptyString);
    else if (!ZVObjectBuildNameOfKind(stack, 216, r_value))
        ctxt.status = kZVExecStatusError;
}
void GetDefaultStack(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { StackName(ctxt, ZVDefaultStack, r_value); }
// The stack traced into in its abbreviated form ("stack \"S\""); empty without one.
void GetTraceStack(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    if (ZVDebugTraceStack == nullptr)
        r_value = ZVValueRetain(ZVEmptyString);
    else if (!ZVObjectBuildNameOfKind(ZVDebugTraceStack, kZVObjectNameKindAbbreviatedName, r_value))
        ctxt.status = kZVExecStatusError;
}
// The recent cards of every stack, newest first.
void GetRecentCards(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZVCardRingListCards(ctxt, ZVRecentCards, nullptr, kZVObjectNameKindLongId, r_value);
}
void GetRecentNames(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZVCardRingListCards(ctxt, ZVRecentCards, nullptr, kZVObjectNameKindShortName, r_value);
}
// A stack named from the default stack (its substacks, then the open and known stacks); none
// when the name finds nothing.
ZVStack *StackNamed(ZVStringRef text)
{
    ZVNameRef name = nullptr;
    if (text == nullptr || !ZVNameCreate(text, name))
        return nullptr;
    ZVStack *stack = ZVDefaultStack != nullptr ? ZVStackFindStackByName(ZVDefaultStack, name) : nullptr;
    if (stack == nullptr)
        stack = ZVDispatchFindStackByName(name);
    ZVValueRelease(name);
    return stack;
}
void SetDefaultStack(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    ZVStack *stack = StackNamed(value);
    if (stack == nullptr)
        ZVExecContextLegacyThrow(ctxt, 454);
    else
        ZVDefaultStack = ZVStaticDefaultStack = stack;
}
// Empty clears the stack traced into.
void SetTraceStack(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    if (value == nullptr || ZVStringIsEmpty(value))
    {
        ZVDebugTraceStack = nullptr;
        return;
    }
    ZVStack *stack = StackNamed(value);
    if (stack == nullptr)
        ZVExecContextLegacyThrow(ctxt, 454);
    else
        ZVDebugTraceStack = stack;
}

// The variables the engine makes at open for the dialogs and URL results.
void GetDialogData(ZVExecContext &ctxt, void *, ZVValueRef &r_value)
{
    if (ZVdialogdata == nullptr)
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
    else if (!ZVVariableCopyValue(ZVdialogdata, r_value))
        ctxt.status = kZVExecStatusError;
}
void SetDialogData(ZVExecContext &ctxt, void *, ZVValueRef value)
{
    if (ZVdialogdata == nullptr)
        ZVPropertyNotAvailable(ctxt, "dialogdata");
    else if (!ZVVariableSetValue(ZVdialogdata, value != nullptr ? value
                                                                : reinterpret_cast<ZVValueRef>(ZVEmptyString)))
        ctxt.status = kZVExecStatusError;
}
void GetUrlResponse(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZVValueRef value = nullptr;
    if (ZVurlresult == nullptr)
        r_value = ZVValueRetain(ZVEmptyString);
    else if (!ZVVariableCopyValue(ZVurlresult, value) || !ZVExecContextConvertToString(ctxt, value, r_value))
        ctxt.status = kZVExecStatusError;
    ZVValueRelease(value);
}

// The short names of the stacks in use, last started first, one a line.
void GetLibraries(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    ZVStack **stacks = nullptr; // the Engine module's own list, borrowed
    uint32_t count = ZVEngineGetStacksInUse(stacks);
    ZVStringRef list = nullptr;
    bool ok = ZVStringCreateMutable(0, list);
    for (uint32_t i = count; i-- > 0 && ok;)
    {
        ZVStringRef name = nullptr;
        ok = ZVObjectBuildNameOfKind(stacks[i], 216, name) && (i == count - 1 || ZVStringAppendFormat(list, "\n")) &&
             ZVStringAppendFormat(list, "%@", name);
        ZVValueRelease(name);
    }
    if (!ok || !ZVStringCopyAndRelease(list, r_value))
    {
        if (!ok)
            ZVValueRelease(list);
        ctxt.status = kZVExecStatusError;
    }
}

// The folders: the current one, which scripts may change, and the system's special ones.
void GetDefaultFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    if (ZVSystemObject == nullptr)
        ZVPropertyNotAvailable(ctxt, "defaultfolder");
    else if (!ZVSystemGetCurrentFolder(r_value))
        ctxt.status = kZVExecStatusError;
}
// A folder that cannot be entered leaves the current one and says so in the result.
void SetDefaultFolder(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    if (ZVSystemObject == nullptr)
        ZVPropertyNotAvailable(ctxt, "defaultfolder");
    else if (ZVSystemSetCurrentFolder(value != nullptr ? value : ZVEmptyString))
        ZVResultSetCString(nullptr);
    else
        ZVResultSetCString("can't open directory");
}
void SpecialFolder(ZVExecContext &ctxt, const char *which, ZVStringRef &r_value)
{
    if (ZVSystemObject == nullptr)
    {
        ZVPropertyNotAvailable(ctxt, which);
        return;
    }
    if (!ZVSystemGetSpecialFolder(ZVNameLookupCString(which), r_value))
        r_value = ZVValueRetain(ZVEmptyString);
}
void GetEngineFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { SpecialFolder(ctxt, "engine", r_value); }
void GetHomeFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { SpecialFolder(ctxt, "home", r_value); }
void GetDocumentsFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    SpecialFolder(ctxt, "documents", r_value);
}
void GetDesktopFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { SpecialFolder(ctxt, "desktop", r_value); }
void GetTemporaryFolder(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    SpecialFolder(ctxt, "temporary", r_value);
}

// ---- Accessors over the engine settings -------------------------------------------------------

const ZVEngineSetting *FindSetting(ZVExecContext &ctxt, const char *name)
{
    const ZVEngineSetting *setting = ZVEngineSettingFind(name);
    if (setting == nullptr)
        ZVPropertyNotAvailable(ctxt, name);
    return setting;
}

// The numeric and boolean kinds read as a double.
bool ReadNumber(const ZVEngineSetting *setting, double &r_number)
{
    switch (setting->kind)
    {
    case kZVEngineSettingBool: r_number = *static_cast<bool *>(setting->storage) ? 1 : 0; return true;
    case kZVEngineSettingUInt8: r_number = *static_cast<uint8_t *>(setting->storage); return true;
    case kZVEngineSettingUInt16: r_number = *static_cast<uint16_t *>(setting->storage); return true;
    case kZVEngineSettingUInt32: r_number = *static_cast<uint32_t *>(setting->storage); return true;
    case kZVEngineSettingDouble: r_number = *static_cast<double *>(setting->storage); return true;
    default: return false;
    }
}

// Stores a number, refusing one the setting's storage cannot hold (453) rather than wrapping it.
bool WriteNumber(ZVExecContext &ctxt, const ZVEngineSetting *setting, double number)
{
    double maximum = 0;
    switch (setting->kind)
    {
    case kZVEngineSettingBool: *static_cast<bool *>(setting->storage) = number != 0; return true;
    case kZVEngineSettingUInt8: *static_cast<uint8_t *>(setting->storage) = number != 0 ? 1 : 0; return true;
    case kZVEngineSettingUInt16: maximum = 65535; break;
    case kZVEngineSettingUInt32: maximum = 4294967295.0; break;
    case kZVEngineSettingDouble: *static_cast<double *>(setting->storage) = number; return true;
    default: ZVPropertyNotAvailable(ctxt, setting->property); return false;
    }
    if (!(number >= 0 && number <= maximum))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
        return false;
    }
    if (setting->kind == kZVEngineSettingUInt16)
        *static_cast<uint16_t *>(setting->storage) = uint16_t(number);
    else
        *static_cast<uint32_t *>(setting->storage) = uint32_t(number);
    return true;
}

template <typename T> void SettingGetNumber(ZVExecContext &ctxt, const char *name, T &r_value)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    double number;
    if (setting == nullptr)
        return;
    if (!ReadNumber(setting, number))
    {
        ZVPropertyNotAvailable(ctxt, name);
        return;
    }
    r_value = T(number);
}

void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, bool &r_value)
{
    double number = 0;
    SettingGetNumber(ctxt, name, number);
    r_value = number != 0;
}
void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, int32_t &r_value)
{
    SettingGetNumber(ctxt, name, r_value);
}
void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, uint32_t &r_value)
{
    SettingGetNumber(ctxt, name, r_value);
}
void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, double &r_value)
{
    SettingGetNumber(ctxt, name, r_value);
}
void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, ZVStringRef &r_value)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    if (setting == nullptr)
        return;
    if (setting->kind != kZVEngineSettingText)
    {
        ZVPropertyNotAvailable(ctxt, name);
        return;
    }
    ZVStringRef text = *static_cast<ZVStringRef *>(setting->storage);
    r_value = ZVValueRetain(text != nullptr ? text : ZVEmptyString);
}
// The custom kinds: a colour with its name, or the stack-file version held in 16 bits.
void SettingGet(ZVExecContext &ctxt, const char *name, uint32_t, const void *info, void *r_buffer)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    if (setting == nullptr)
        return;
    if (setting->kind == kZVEngineSettingColor && info == &ZVNamedColorTypeInfo)
    {
        const ZVEngineColor &stored = *static_cast<ZVEngineColor *>(setting->storage);
        ZVNamedColor &color = *static_cast<ZVNamedColor *>(r_buffer);
        color.name = stored.name != nullptr ? ZVValueRetain(stored.name) : nullptr;
        color.color = ZVColor{0, stored.red, stored.green, stored.blue, kZVColorFlagsAll};
        return;
    }
    if (setting->kind == kZVEngineSettingUInt16 && info == &ZVStackFileVersionTypeInfo)
    {
        *static_cast<uint32_t *>(r_buffer) = *static_cast<uint16_t *>(setting->storage);
        return;
    }
    ZVPropertyNotAvailable(ctxt, name);
}

template <typename T> void SettingSetNumber(ZVExecContext &ctxt, const char *name, T value)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    if (setting != nullptr)
        WriteNumber(ctxt, setting, double(value));
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, bool value)
{
    SettingSetNumber(ctxt, name, value ? 1 : 0);
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, int32_t value)
{
    SettingSetNumber(ctxt, name, value);
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, uint32_t value)
{
    SettingSetNumber(ctxt, name, value);
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, double value)
{
    SettingSetNumber(ctxt, name, value);
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *, ZVStringRef value)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    if (setting == nullptr)
        return;
    if (setting->kind != kZVEngineSettingText)
    {
        ZVPropertyNotAvailable(ctxt, name);
        return;
    }
    ZVStringRef copy;
    if (!ZVStringCopy(value != nullptr ? value : ZVEmptyString, copy))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVStringRef &stored = *static_cast<ZVStringRef *>(setting->storage);
    ZVValueRelease(stored);
    stored = copy;
}
void SettingSet(ZVExecContext &ctxt, const char *name, uint32_t, const void *info, void *buffer)
{
    const ZVEngineSetting *setting = FindSetting(ctxt, name);
    if (setting == nullptr)
        return;
    if (setting->kind == kZVEngineSettingColor && info == &ZVNamedColorTypeInfo)
    {
        const ZVNamedColor &color = *static_cast<const ZVNamedColor *>(buffer);
        ZVEngineColor &stored = *static_cast<ZVEngineColor *>(setting->storage);
        ZVValueRelease(stored.name);
        stored.name = color.name != nullptr && !ZVStringIsEmpty(color.name) ? ZVValueRetain(color.name) : nullptr;
        stored.red = color.color.red;
        stored.green = color.color.green;
        stored.blue = color.color.blue;
        return;
    }
    if (setting->kind == kZVEngineSettingUInt16 && info == &ZVStackFileVersionTypeInfo)
    {
        WriteNumber(ctxt, setting, *static_cast<const uint32_t *>(buffer));
        return;
    }
    ZVPropertyNotAvailable(ctxt, name);
}

} // namespace

#include "objects/global_property_rows.inc"

// The security categories' words are the Engine module's own names, in bit order.
static ZVExecSetTypeElementInfo s_security_categories[32];
ZVExecSetTypeInfo ZVSecurityCategoriesTypeInfo = {"Engine.SecurityCategories", 0, s_security_categories};

void ZVStartupTablesInstall()
{
    uint32_t count = 0;
    const char *const *names = ZVEngineSecurityCategoryNames(count);
    if (count > 32)
        count = 32;
    for (uint32_t i = 0; i < count; i++)
        s_security_categories[i] = ZVExecSetTypeElementInfo{names[i], i};
    ZVSecurityCategoriesTypeInfo.element_count = count;
    ZVGlobalPropertyTableInstall(ZVGlobalPropertyRows, ZVGlobalPropertyRowCount);
    ZVPropertyFunctionsInstall();
}
