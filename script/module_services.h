// What the script core needs of the script modules and of the text layer, both built above it:
// the records that describe script-visible enumerations, word sets and custom types (the
// property conversions read them), the engine-wide
// flags the parsers consult ("explicitvariables", "preservevariables"), the few field
// operations the property path calls, and the module routines the core itself runs (the
// clipboard's and drag data's keys, the message box). The modules declare their own records
// with these shapes; the text layer and the modules fill their tables when they start. Until
// then a field operation answers "not available" (false) and changes nothing, no key is among
// the transfer data's, and the message box shows nothing.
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

// ---- Fields ---------------------------------------------------------------------------------

// The last character position of any field text: start and end both this value address the
// end of the text.
constexpr uint32_t kZVFieldTextEnd = 2147483647;

struct ZVFieldServices
{
    // Replaces the characters from start to end of the field's text on the card (none: its
    // current card) with the text and lays the field out again.
    bool (*set_text_range)(ZVObject *field, ZVObject *card, uint32_t start, uint32_t end, ZVStringRef text,
                           uint8_t flag);
    // Replaces the whole text, splitting it into paragraphs at LF.
    bool (*set_plain_text)(ZVObject *field, ZVObject *card, ZVStringRef text, uint8_t formatted);
};

// Installs the text layer's table: every entry it leaves empty keeps the default. None
// restores all defaults.
void ZVFieldServicesInstall(const ZVFieldServices *services);

bool ZVFieldSetTextRange(ZVObject *field, ZVObject *card, uint32_t start, uint32_t end, ZVStringRef text,
                         uint8_t flag);
bool ZVFieldSetPlainText(ZVObject *field, ZVObject *card, ZVStringRef text, uint8_t formatted);

// ---- Module routines ------------------------------------------------------------------------

struct ZVModuleServices
{
    // Whether the key names a type the clipboard data or the drag data holds (the Pasteboard
    // module's). Default: false.
    void (*eval_is_among_the_keys_of_the_clipboard_data)(ZVExecContext &ctxt, ZVNameRef key, bool &r_result);
    void (*eval_is_among_the_keys_of_the_drag_data)(ZVExecContext &ctxt, ZVNameRef key, bool &r_result);
    // Shows a value put into the message-box variable "msg". Default: nothing.
    void (*message_box_show)(ZVValueRef value);
};

// Installs a module's entries: every entry left empty keeps its default. None restores all
// defaults.
void ZVModuleServicesInstall(const ZVModuleServices *services);
const ZVModuleServices &ZVModuleServicesGet();
