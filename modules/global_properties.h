// The global property table: the engine-wide properties such as the itemDelimiter or the
// lockMessages, rows generated from script/tables/properties_global.tsv over the module routines
// and the engine settings. The type records its rows name are the object model's
// (objects/startup_tables.h).
#pragma once

#include <cstdint>

#include "script/module_services.h"
#include "script/property_expression.h"
#include "script/property_types.h"

// The global property table (no header, no parent) and, for the tests that check the tables
// against the keyword tables, the words of each row ("/" between synonyms).
extern const ZVPropertyInfo ZVGlobalPropertyRows[];
extern const uint32_t ZVGlobalPropertyRowCount;
extern const char ZVGlobalPropertyRowWords[][kZVPropertyRowWordsSize];

// The global table and the modifier forms of the date functions as the script core's property
// expression asks them (script/property_expression.h); engine/wiring.cpp wires it. Made, it
// fills the words of "Engine.SecurityCategories".
class ZVModuleGlobalProperties final : public ZVGlobalPropertyHost
{
public:
    ZVModuleGlobalProperties();
    const ZVPropertyInfo *GetRows(uint32_t &r_count) override;
    bool EvalFunction(ZVExecContext &ctxt, uint32_t function, uint32_t modifier, bool effective,
                      ZVExecValue &r_value) override;
};

// "Engine.SecurityCategories": its words are filled from the Engine module's category names when
// the global properties are made.
extern ZVExecSetTypeInfo ZVSecurityCategoriesTypeInfo;
