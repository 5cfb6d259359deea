// The global property table: the engine-wide properties such as the itemDelimiter or the
// lockMessages, rows generated from script/tables/properties_global.tsv over the module routines
// and the engine settings. The type records its rows name are the object model's
// (objects/startup_tables.h).
#pragma once

#include <cstdint>

#include "script/module_services.h"
#include "script/property_types.h"

// The global property table (no header, no parent) and, for the tests that check the tables
// against the keyword tables, the words of each row ("/" between synonyms).
extern const ZVPropertyInfo ZVGlobalPropertyRows[];
extern const uint32_t ZVGlobalPropertyRowCount;
extern const char *const ZVGlobalPropertyRowWords[];

// Hands the global table to the script core's property expression. Engine open calls it once
// the object model's services are in; calling it again does no harm.
void ZVGlobalPropertiesInstall();

// "Engine.SecurityCategories": its words are filled from the Engine module's category names when
// the table is installed.
extern ZVExecSetTypeInfo ZVSecurityCategoriesTypeInfo;
