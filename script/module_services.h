// What the script core shares with the script modules: the records that describe script-visible
// enumerations, word sets and custom types (the property conversions read them) and the
// engine-wide flags the parsers consult ("explicitvariables", "preservevariables"). The modules
// declare their own records with these shapes. The field operations the property path calls
// are script/field_host.h's; the module routines the core itself runs, script/module_host.h's.
#pragma once

#include "system/settings.h"
#include "foundation/types.h"

struct ZVExecContext;
class ZVObject;

// ---- Type records ---------------------------------------------------------------------------

// An enumeration: from a value to a word the first entry with the value; from a word to a value
// the first entry whose read-only flag is clear and whose word matches without regard to case.
struct ZVExecEnumTypeElementInfo
{
    const char *word;
    int32_t value;
    uint8_t read_only; // 1: reported by getting, refused by setting
};

struct ZVExecEnumTypeInfo
{
    const char *name; // module, dot, type: "Interface.StackFullscreenMode"
    uint32_t element_count;
    const ZVExecEnumTypeElementInfo *elements;
};

// A word set: the value is a uint32 whose bit n is set when the word of the entry with bit
// number n belongs to the set.
struct ZVExecSetTypeElementInfo
{
    const char *word;
    uint32_t bit;
};

struct ZVExecSetTypeInfo
{
    const char *name;
    uint32_t element_count;
    const ZVExecSetTypeElementInfo *elements;
};

// A custom type: a binary form of `size` bytes that the caller provides. Parse and format
// report failure through the context's status (parse adds its own execution error); free
// releases what the binary form owns, not the block itself.
typedef void (*ZVExecCustomTypeParseCallback)(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer);
typedef void (*ZVExecCustomTypeFormatCallback)(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text);
typedef void (*ZVExecCustomTypeFreeCallback)(ZVExecContext &ctxt, void *buffer);

struct ZVExecCustomTypeInfo
{
    const char *name; // "Interface.NamedColor"
    uint32_t size;
    ZVExecCustomTypeParseCallback parse;
    ZVExecCustomTypeFormatCallback format;
    ZVExecCustomTypeFreeCallback free;
};

// The descriptors of module routines (ZVExecMethodInfo) are declared with the factories, in
// script/syntax_services.h.

// ---- Engine-wide flags the parsers read -----------------------------------------------------

// With explicit variables set a variable reference may not create an undeclared local; "do"
// turns it off while it parses. With preserve variables set a re-parsed script keeps the
// values of the script locals it declares again. Each byte holds 0 or 1; both are settings
// (ZVExplicitVariables and ZVPreserveVariables of system/settings.h).

// The global-property accessors of the two flags: the getters answer true only for the stored
// value 1; the setters store 1 for any true value.
void ZVEngineGetExplicitVariables(ZVExecContext &ctxt, bool &r_value);
void ZVEngineSetExplicitVariables(ZVExecContext &ctxt, bool value);
void ZVEngineGetPreserveVariables(ZVExecContext &ctxt, bool &r_value);
void ZVEngineSetPreserveVariables(ZVExecContext &ctxt, bool value);
