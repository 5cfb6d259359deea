// The tables in place before the first script runs: the enumeration, set and custom type
// records that property rows of every class name (the global property table of the modules
// names them too). The records are constant data, so a class table may point at them from its
// own static rows.
#pragma once

#include <cstdint>

#include "script/module_services.h"
#include "script/property_types.h"

// The execution error of a property whose accessor is not available on this build.
constexpr int32_t kZVExecErrorPropertyNotAvailable = 573;
// Adds that error with the property word as its hint.
void ZVPropertyNotAvailable(ZVExecContext &ctxt, const char *word);

// ---- Type records -------------------------------------------------------------------------
// Custom types of the object model.
extern const ZVExecCustomTypeInfo ZVLayerTypeInfo;     // "Interface.Layer": int32, "top" 32767
extern const ZVExecCustomTypeInfo ZVTextStyleTypeInfo; // "Interface.TextStyle": uint16 style word
extern const ZVExecCustomTypeInfo ZVShadowTypeInfo;    // "Interface.Shadow": ZVShadowValue
extern const ZVExecCustomTypeInfo ZVTriStateTypeInfo;  // "Interface.TriState": ZVTriStateValue

// The stored form of "Interface.Shadow": a boolean or a number.
struct ZVShadowValue
{
    uint8_t is_boolean; // 1 boolean, 0 number
    uint8_t flag;
    int16_t number;
};

// The stored form of "Interface.TriState": a boolean, or mixed.
struct ZVTriStateValue
{
    uint32_t is_boolean; // 1 boolean, 0 mixed
    uint8_t flag;
};

// Enumerations whose words are the keyword strings of the script language.
extern const ZVExecEnumTypeInfo ZVTextAlignTypeInfo;       // "Interface.TextAlign"
extern const ZVExecEnumTypeInfo ZVEncodingTypeInfo;        // "Interface.Encoding"
extern const ZVExecEnumTypeInfo ZVInkNamesTypeInfo;        // "Interface.InkNames"
extern const ZVExecEnumTypeInfo ZVStackStyleTypeInfo;      // "Interface.StackStyle"
extern const ZVExecEnumTypeInfo ZVFieldStyleTypeInfo;      // "Interface.FieldStyle"
extern const ZVExecEnumTypeInfo ZVScrollbarStyleTypeInfo;  // "Interface.ScrollbarStyle"
extern const ZVExecEnumTypeInfo ZVGraphicStyleTypeInfo;    // "Interface.GraphicStyle"
extern const ZVExecEnumTypeInfo ZVButtonStyleTypeInfo;     // "Interface.ButtonStyle"
extern const ZVExecEnumTypeInfo ZVButtonMenuModeTypeInfo;  // "Interface.ButtonMenuMode"
extern const ZVExecSetTypeInfo ZVAcceleratorModifiersTypeInfo; // "Interface.AcceleratorModifiers"
extern const ZVExecEnumTypeInfo ZVSelectionModeTypeInfo;   // "Interface.SelectionMode"
// The paragraph alignment words of the styled-text exchange, in order: left, center, right,
// justify.
extern const char *const ZVParagraphAlignWords[4];

// The records of the printing and server-mode global properties.
extern const ZVExecSetTypeInfo ZVPrinterFeaturesTypeInfo;          // "Printing.PrinterFeatures"
extern const ZVExecEnumTypeInfo ZVPrinterOrientationTypeInfo;      // "Printing.PrinterOrientation"
extern const ZVExecEnumTypeInfo ZVPrintJobDuplexTypeInfo;          // "Printing.PrintJobDuplex"
extern const ZVExecEnumTypeInfo ZVErrorModeTypeInfo;               // "Server.ErrorMode"
extern const ZVExecEnumTypeInfo ZVOutputLineEndingsTypeInfo;       // "Server.OutputLineEndings"
extern const ZVExecEnumTypeInfo ZVOutputTextEncodingTypeInfo;      // "Server.OutputTextEncoding"
extern const ZVExecEnumTypeInfo ZVLookAndFeelTypeInfo;             // "Interface.LookAndFeel"
extern const ZVExecEnumTypeInfo ZVRecordFormatTypeInfo;            // "Multimedia.RecordFormat"
extern const ZVExecEnumTypeInfo ZVDragActionTypeInfo;              // "Pasteboard.DragAction"
extern const ZVExecSetTypeInfo ZVAllowableDragActionsTypeInfo;     // "Pasteboard.AllowableDragActions"
extern const ZVExecEnumTypeInfo ZVProcessTypeTypeInfo;             // "Interface.ProcessType"
extern const ZVExecEnumTypeInfo ZVPlayDestinationTypeInfo;         // "Interface.PlayDestination"
extern const ZVExecEnumTypeInfo ZVPaintCompressionTypeInfo;        // "Interface.PaintCompression"
