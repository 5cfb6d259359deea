// Property expressions: "the itemDelimiter", "the name of button 1", "the textStyle of word 2
// of field 1", "the myProp of card 1", "the mySet[myKey] of me", "the number of buttons of card
// 2", "the long date". A ZVProperty decides at parse time between the global, object, custom,
// count and date-function forms, and at run time reads or sets the property through the global
// property table, the chunk's object (script/chunk_eval.h) or the object's custom properties.
#pragma once

#include "foundation/types.h"
#include "foundation/wired.h"
#include "script/expression.h"
#include "script/property_types.h"

class ZVChunk;
class ZVVariableReference;

// Property ids the parser makes or acts on.
enum : uint32_t
{
    kZVPropertyShort = 1,
    kZVPropertyAbbreviated = 2,
    kZVPropertyLong = 3,
    kZVPropertyInternet = 4,
    kZVPropertyEffective = 5,
    kZVPropertyEnglish = 6,
    kZVPropertySystem = 7,
    kZVPropertyWorking = 8,
    kZVPropertyFolder = 43,
    kZVPropertyDragData = 118,
    kZVPropertyClipboardData = 123,
    kZVPropertyTool = 146,
    kZVPropertyName = 215,
    kZVPropertyId = 219,
    kZVPropertyNumber = 224,
    kZVPropertyOwnerShort = 355,
    kZVPropertyOwnerAbbreviated = 356,
    kZVPropertyOwnerLong = 357,
    kZVPropertyCustom = 358,
    kZVPropertyCustomVariable = 359,
    kZVPropertyMark = 400,
    kZVPropertyEngine = 619,
    kZVPropertyHome = 623,
    kZVPropertyTextStyle = 654,
};

class ZVProperty : public ZVExpression
{
public:
    int32_t count_type = 0;
    int32_t count_qualifier = 0;
    uint32_t property = 0;
    ZVChunk *chunk = nullptr;                 // owned
    uint32_t function = 0;
    ZVVariableReference *variable = nullptr;  // owned
    uint8_t effective = 0;
    ZVNameRef custom_name = nullptr;          // owned
    ZVExpression *index = nullptr;            // owned

    ~ZVProperty() override;
    // Answers 1 on success, 0 on failure (with or without an error code).
    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override;
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    // Sets the property; the execution value is taken over.
    bool set(ZVExecContext &ctxt, ZVExecValue &x_value);
};

// Sets a property node made by ZVPropertyCreateExpression.
bool ZVPropertySet(ZVExpression *property, ZVExecContext &ctxt, ZVExecValue &x_value);

// ---- The global property table ----------------------------------------------------------------
// The rows belong to the script modules (modules/global_properties.h implements the host). A
// global row's accessor receives a ZVPropertyTarget with no object and the index name (or none)
// of an element row.

class ZVGlobalPropertyHost
{
public:
    // The global property table's rows.
    virtual const ZVPropertyInfo *GetRows(uint32_t &r_count) = 0;
    // What the date and time forms call ("the long date", "the seconds"). The modifier is the
    // property id (short 1, abbreviated 2, long 3, internet 4, +1000 english or working, +2000
    // system); false when it failed.
    virtual bool EvalFunction(ZVExecContext &ctxt, uint32_t function, uint32_t modifier, bool effective,
                              ZVExecValue &r_value) = 0;

protected:
    ~ZVGlobalPropertyHost() = default;
};

extern ZVWired<ZVGlobalPropertyHost> ZVTheGlobalPropertyHost;

// The first row of the property (an element row when asked for one) whose effective form, when
// it has one, is the one asked for.
bool ZVGlobalPropertyFind(bool element, uint32_t property, bool effective, const ZVPropertyInfo *&r_row);
