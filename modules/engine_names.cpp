// The Engine module's identity, names, limits, security and UUID routines. The names come from
// the keyword tables the scanner reads, so the lists always say what the language knows; the
// security word is the secure-mode word of the host (system/secure_mode.h), shared with every
// guarded operation.

#include "modules/engine_names.h"

#include <cstdio>
#include <cstring>

#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "foundation/value.h"
#include "system/settings.h"
#include "system/stack_depth.h"
#include "system/mode_hooks.h"
#include "system/secure_mode.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "system/uuid.h"
#include "script/keyword_tables.h"
#include "script/utilities.h"
#include "script/variable.h"

// Answers script queries about the engine and its host, builds lists of the language's words,
// reads and restricts the security categories, and makes UUIDs. Each routine takes the execution
// context, writes its answer to a reference parameter and reports failure through the context, so
// callers look there before using the result. The list builders share one pattern: fill a mutable
// list, then turn it into a string that consumes it. The security routines all work on the shared
// word ZVSecureModeFlags, where a set bit means a refused category. This assertion keeps both
// names for the full mask equal, because the code below masks that word with kZVSecurityAll.
static_assert(uint32_t(kZVSecurityAll) == uint32_t(kZVSecureModeAll), "the categories are the secure-mode bits");

namespace
{

constexpr int32_t kExecErrorNoMemory = 1;

// Records the error and comes back to the caller, so each caller must return by itself; the result
// reference is then left as it was.
void NoMemory(ZVExecContext &ctxt) { ZVExecContextLegacyThrow(ctxt, kExecErrorNoMemory); }

void Text(ZVExecContext &ctxt, const char *text, ZVStringRef &r_result)
{
    if (!ZVStringCreateWithCString(text, r_result))
        NoMemory(ctxt);
}

// The words of a keyword table with the token class, one a line, in table order.
void TableWords(ZVExecContext &ctxt, uint32_t table, ZVTokenClass token_class, ZVStringRef &r_result)
{
    ZVListRef list = nullptr;
    if (!ZVListCreateMutable('\n', list))
        return NoMemory(ctxt);
    // One table can mix token classes: the factor table serves both the function names and the
    // property names, and the class test below tells them apart.
    const ZVKeywordTable &rows = ZVKeywordTables[table];
    bool ok = true;
    for (uint16_t i = 0; ok && i < rows.count; i++)
        if (rows.rows[i].token_class == token_class)
            ok = ZVListAppendNativeChars(list, reinterpret_cast<const char_t *>(rows.rows[i].word()),
                                         uint32_t(strlen(rows.rows[i].word())));
    // A successful copy also releases the list. When an append or the copy itself fails, the list
    // is still owned here, which is why only this branch releases it.
    if (!ok || !ZVListCopyAsStringAndRelease(list, r_result))
    {
        ZVValueRelease(list);
        NoMemory(ctxt);
    }
}

// The categories in bit order, with the execution error of a refusal (0: refused without one).
const char *const kCategoryNames[] = {"disk",     "network", "process",     "registryRead", "registryWrite",
                                      "printing", "privacy", "applescript", "doalternate",  "external"};
// Indexed by bit number in step with kCategoryNames, so a new category needs an entry at the same
// place in both. Bit 3 and bit 4, the two registry categories, share 682.
const int32_t kCategoryErrors[] = {679, 680, 681, 682, 682, 684, 685, 696, 697, 0};
constexpr uint32_t kCategoryCount = sizeof(kCategoryNames) / sizeof(kCategoryNames[0]);
static_assert(sizeof(kCategoryErrors) / sizeof(kCategoryErrors[0]) == kCategoryCount, "one error per category");

void FormatUuid(ZVExecContext &ctxt, const ZVUuid &uuid, ZVStringRef &r_result)
{
    // The text form of a UUID is 36 characters (32 hex digits and 4 hyphens), plus the terminating
    // null.
    char text[37];
    ZVUuidFormat(uuid, text);
    Text(ctxt, text, r_result);
}

// The native characters of a text (each character outside the native set becomes "?").
bool NativeBytes(ZVStringRef text, char_t *&r_bytes, uint32_t &r_count)
{
    return ZVStringConvertToNativeBuffer(text, r_bytes, r_count);
}

// Builds a UUID from a namespace UUID and a name. The same pair gives the same result each time,
// unlike the random form.
void NameUuid(ZVExecContext &ctxt, bool sha1, ZVStringRef name_space, ZVStringRef name, ZVStringRef &r_result)
{
    char *space_text = nullptr;
    ZVUuid space;
    // Parsing runs only when the conversion worked, and a failure of either is reported as a bad
    // namespace. The text starts as null and is freed before the test, so both outcomes release
    // it.
    bool parsed = ZVStringConvertToCString(name_space, space_text) && ZVUuidParse(space_text, space);
    ZVMemoryDeallocate(space_text);
    if (!parsed)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorUuidNamespace);
        return;
    }
    char_t *bytes = nullptr;
    uint32_t count = 0;
    if (!NativeBytes(name, bytes, count))
        return NoMemory(ctxt);
    // The hash covers the name's native bytes, so a character outside the native set counts as "?"
    // in the result.
    ZVUuid uuid;
    if (sha1)
        ZVUuidGenerateSHA1(space, reinterpret_cast<const uint8_t *>(bytes), count, uuid);
    else
        ZVUuidGenerateMD5(space, reinterpret_cast<const uint8_t *>(bytes), count, uuid);
    ZVMemoryDeallocate(bytes);
    FormatUuid(ctxt, uuid, r_result);
}

} // namespace

// ---- Identity --------------------------------------------------------------------------------------

void ZVEngineEvalVersion(ZVExecContext &ctxt, ZVStringRef &r_result) { Text(ctxt, kZVEngineVersion, r_result); }

void ZVEngineEvalBuildNumber(ZVExecContext &ctxt, int32_t &r_result) { r_result = kZVEngineBuildNumber; }

void ZVEngineEvalPlatform(ZVExecContext &ctxt, ZVStringRef &r_result) { Text(ctxt, "Win32", r_result); }

void ZVEngineEvalEnvironment(ZVExecContext &ctxt, ZVNameRef &r_result)
{
    if (!ZVModeGetEnvironment(r_result))
        NoMemory(ctxt);
}

void ZVEngineEvalMachine(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    if (!ZVWindowsSystemGetMachine(r_result))
        NoMemory(ctxt);
}

void ZVEngineEvalProcessor(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    ZVNameRef processor = ZVWindowsSystemGetProcessor();
    // The string belongs to the name, so it is retained before the name is released; in the other
    // order it could be gone by the time it is returned.
    r_result = ZVValueRetain(ZVNameGetString(processor));
    ZVValueRelease(processor);
}

void ZVEngineEvalSystemVersion(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    if (!ZVWindowsSystemGetVersion(r_result))
        NoMemory(ctxt);
}

void ZVEngineGetAddress(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    if (!ZVWindowsSystemGetAddress(r_result))
        NoMemory(ctxt);
}

void ZVEngineEvalSysError(ZVExecContext &ctxt, uint32_t &r_result)
{
    // Without a system object there is nothing to ask, and the answer is 0.
    r_result = ZVSystemObject != nullptr ? ZVSystemGetSystemError() : 0;
}

void ZVEngineEvalInterrupt(ZVExecContext &ctxt, bool &r_result) { r_result = ZVInterrupt; }

// ---- Names lists -----------------------------------------------------------------------------------

void ZVEngineEvalGlobalNames(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    ZVListRef list = nullptr;
    if (!ZVListCreateMutable(',', list))
        return NoMemory(ctxt);
    bool ok = true;
    // Walks the linked list of globals in its own order and passes over those that are unnamed or
    // empty, so a declared global with no value does not appear.
    for (ZVVariable *global = ZVGlobalVariables; ok && global != nullptr; global = global->next)
        if (global->name != nullptr && !ZVVariableIsEmpty(global))
            ok = ZVListAppend(list, reinterpret_cast<ZVValueRef>(ZVNameGetString(global->name)));
    if (!ok || !ZVListCopyAsStringAndRelease(list, r_result))
    {
        ZVValueRelease(list);
        NoMemory(ctxt);
    }
}

void ZVEngineEvalCommandNames(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    TableWords(ctxt, kZVKeywordTableCommand, kZVTokenClassCommand, r_result);
}

void ZVEngineEvalFunctionNames(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    TableWords(ctxt, kZVKeywordTableFactor, kZVTokenClassFunction, r_result);
}

void ZVEngineEvalPropertyNames(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    TableWords(ctxt, kZVKeywordTableFactor, kZVTokenClassProperty, r_result);
}

void ZVEngineEvalConstantNames(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    ZVListRef list = nullptr;
    if (!ZVListCreateMutable('\n', list))
        return NoMemory(ctxt);
    bool ok = true;
    for (uint16_t i = 0; ok && i < ZVScriptConstantCount; i++)
        ok = ZVListAppendNativeChars(list, reinterpret_cast<const char_t *>(ZVScriptConstants[i].name()),
                                     uint32_t(strlen(ZVScriptConstants[i].name())));
    if (!ok || !ZVListCopyAsStringAndRelease(list, r_result))
    {
        ZVValueRelease(list);
        NoMemory(ctxt);
    }
}

void ZVEngineEvalScriptLimits(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    // The casts make each argument the int that %d expects in a variadic call.
    if (!ZVStringFormat(r_result, "%d,%d,%d,%d", int(kZVEngineScriptLimits[0]), int(kZVEngineScriptLimits[1]),
                        int(kZVEngineScriptLimits[2]), int(kZVEngineScriptLimits[3])))
        NoMemory(ctxt);
}

void ZVEngineGetScriptExecutionErrors(ZVExecContext &ctxt, ZVStringRef &r_result) { Text(ctxt, "", r_result); }
void ZVEngineGetScriptParsingErrors(ZVExecContext &ctxt, ZVStringRef &r_result) { Text(ctxt, "", r_result); }

// ---- Limits and options ------------------------------------------------------------------------------

void ZVEngineGetStackLimit(ZVExecContext &ctxt, uint32_t &r_result) { r_result = ZVEngineGetStackLimit(); }
// The inner call has one argument and so picks the overload without a context; it is not
// recursion. The other limit accessors here rely on the same overloading.
void ZVEngineSetStackLimit(ZVExecContext &ctxt, uint32_t limit) { ZVEngineSetStackLimit(limit); }
void ZVEngineGetEffectiveStackLimit(ZVExecContext &ctxt, uint32_t &r_result)
{
    r_result = ZVEngineGetEffectiveStackLimit();
}
void ZVEngineGetRecursionLimit(ZVExecContext &ctxt, uint32_t &r_result) { r_result = ZVEngineGetRecursionLimit(); }
void ZVEngineSetRecursionLimit(ZVExecContext &ctxt, uint32_t limit) { ZVEngineSetRecursionLimit(limit); }
void ZVEngineGetAllowInterrupts(ZVExecContext &ctxt, bool &r_value) { r_value = ZVAllowInterrupts; }
void ZVEngineSetAllowInterrupts(ZVExecContext &ctxt, bool value) { ZVAllowInterrupts = value; }

// ---- Security ------------------------------------------------------------------------------------------

const char *const *ZVEngineSecurityCategoryNames(uint32_t &r_count)
{
    // The array is static and stays owned by this module; callers must not free it.
    r_count = kCategoryCount;
    return kCategoryNames;
}

bool ZVEngineSecurityCategoriesFormat(uint32_t set, ZVStringRef &r_text)
{
    ZVListRef list = nullptr;
    if (!ZVListCreateMutable(',', list))
        return false;
    bool ok = true;
    // Names come out in bit order, whatever order they were given in: a set of binary 11 gives
    // "disk,network".
    for (uint32_t bit = 0; ok && bit < kCategoryCount; bit++)
        if ((set & (1u << bit)) != 0)
            ok = ZVListAppendNativeChars(list, reinterpret_cast<const char_t *>(kCategoryNames[bit]),
                                         uint32_t(strlen(kCategoryNames[bit])));
    if (!ok || !ZVListCopyAsStringAndRelease(list, r_text))
    {
        ZVValueRelease(list);
        return false;
    }
    return true;
}

// Reads a comma-separated list of category names, ignoring case and surrounding blanks. " Disk,
// network," sets bits 0 and 1, giving 3. One unknown word fails the whole text and leaves r_set
// untouched; an empty text succeeds with 0.
bool ZVEngineSecurityCategoriesParse(ZVStringRef text, uint32_t &r_set)
{
    char *chars = nullptr;
    if (!ZVStringConvertToCString(text, chars))
        return false;
    uint32_t set = 0;
    bool ok = true;
    const char *p = chars;
    while (ok && *p != '\0')
    {
        const char *comma = strchr(p, ',');
        const char *end = comma != nullptr ? comma : p + strlen(p);
        const char *start = p;
        while (start < end && (*start == ' ' || *start == '\t'))
            start++;
        const char *stop = end;
        while (stop > start && (stop[-1] == ' ' || stop[-1] == '\t'))
            stop--;
        size_t length = size_t(stop - start);
        // An empty item (a trailing comma, an empty text) names nothing.
        if (length != 0)
        {
            bool found = false;
            // Lengths are compared first, so a mere beginning such as "registry" does not match
            // "registryRead".
            for (uint32_t bit = 0; !found && bit < kCategoryCount; bit++)
                if (strlen(kCategoryNames[bit]) == length && strncasecmp(kCategoryNames[bit], start, length) == 0)
                {
                    set |= 1u << bit;
                    found = true;
                }
            ok = found;
        }
        // Steps past the comma, or onto the terminating null after the last item, which ends the
        // loop.
        p = comma != nullptr ? comma + 1 : end;
    }
    ZVMemoryDeallocate(chars);
    if (ok)
        r_set = set;
    return ok;
}

// Answers from the flags word alone, so it is also true once ZVEngineSetSecurityPermissions has
// refused every category.
void ZVEngineGetSecureMode(ZVExecContext &ctxt, bool &r_value) { r_value = ZVSecureModeFlags == kZVSecurityAll; }

void ZVEngineSetSecureMode(ZVExecContext &ctxt, bool value)
{
    // Sets both the flag and the full word whichever value is passed; nothing in this module
    // clears either again.
    ZVSecureMode = true;
    ZVSecureModeFlags = kZVSecurityAll;
}

// Gives the full set of categories that exist, not those currently refused.
void ZVEngineGetSecurityCategories(ZVExecContext &ctxt, uint32_t &r_set) { r_set = kZVSecurityAll; }

void ZVEngineSetSecurityPermissions(ZVExecContext &ctxt, uint32_t permitted)
{
    // Refusals are only added, so successive calls narrow what is permitted. Permitting disk and
    // network, then disk and printing, leaves disk alone: network is refused by the second call
    // and printing was already refused by the first.
    ZVSecureModeFlags |= ~permitted & kZVSecurityAll;
}

// The setter takes permitted categories, so the getter answers in the same terms: what a script
// set is what it reads back.
void ZVEngineGetSecurityPermissions(ZVExecContext &ctxt, uint32_t &r_permitted)
{
    r_permitted = ~ZVSecureModeFlags & kZVSecurityAll;
}

// With several bits in the category, each of them must be permitted.
bool ZVEngineSecurityAllows(uint32_t category) { return (ZVSecureModeFlags & category) == 0; }

// Returns true when the operation may go on. Otherwise the context already holds the failure, and
// the caller only has to stop.
bool ZVEngineSecurityCheck(ZVExecContext &ctxt, uint32_t category)
{
    if (ZVEngineSecurityAllows(category))
        return true;
    int32_t error = 0;
    // Only a single-bit category finds its error number: 1u << 1 gives 680. A combination of bits
    // equals no single bit, so it keeps 0 and is refused by status alone, as "external" is.
    for (uint32_t bit = 0; bit < kCategoryCount; bit++)
        if (category == (1u << bit))
            error = kCategoryErrors[bit];
    if (error != 0)
        ZVExecContextLegacyThrow(ctxt, error);
    else
        ctxt.status = kZVExecStatusError;
    return false;
}

// ---- UUIDs -----------------------------------------------------------------------------------------------

void ZVEngineEvalRandomUuid(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    ZVUuid uuid;
    if (!ZVUuidGenerateRandom(uuid))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorUuidNoRandom);
        return;
    }
    FormatUuid(ctxt, uuid, r_result);
}

void ZVEngineEvalMd5Uuid(ZVExecContext &ctxt, ZVStringRef name_space, ZVStringRef name, ZVStringRef &r_result)
{
    NameUuid(ctxt, false, name_space, name, r_result);
}

void ZVEngineEvalSha1Uuid(ZVExecContext &ctxt, ZVStringRef name_space, ZVStringRef name, ZVStringRef &r_result)
{
    NameUuid(ctxt, true, name_space, name, r_result);
}
