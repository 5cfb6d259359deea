// The Engine module's questions about the engine itself: its identity (version, build, platform,
// machine), the lists of command, function, property and constant names, the script limits,
// the stack and recursion limits, the security categories with secure mode, and the UUIDs.
// The security categories are the one place scripts are refused platform access: a denied
// category stays denied for the rest of the run.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"

// The engine's identity.
constexpr const char *kZVEngineVersion = "7.0.5";
constexpr int32_t kZVEngineBuildNumber = 10034;

// The four script limits (handler nesting and parse nesting, kept by the script core; the stacks
// in use; the front or back scripts).
constexpr uint32_t kZVEngineScriptLimits[4] = {10, 10, 50, 10};

// The security categories, one bit each (the bits of system/secure_mode.h).
enum : uint32_t
{
    kZVSecurityDisk = 1u << 0,
    kZVSecurityNetwork = 1u << 1,
    kZVSecurityProcess = 1u << 2,
    kZVSecurityRegistryRead = 1u << 3,
    kZVSecurityRegistryWrite = 1u << 4,
    kZVSecurityPrinting = 1u << 5,
    kZVSecurityPrivacy = 1u << 6,
    kZVSecurityAppleScript = 1u << 7,
    kZVSecurityDoAlternate = 1u << 8,
    kZVSecurityExternal = 1u << 9,
    kZVSecurityAll = 1023,
};

// Execution errors of the module's routines.
enum : int32_t
{
    kZVExecErrorNoParamCount = 836,
    kZVExecErrorUuidNamespace = 787,
    kZVExecErrorUuidNoRandom = 789,
};

// ---- Identity --------------------------------------------------------------------------------

void ZVEngineEvalVersion(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVEngineEvalBuildNumber(ZVExecContext &ctxt, int32_t &r_result);
void ZVEngineEvalPlatform(ZVExecContext &ctxt, ZVStringRef &r_result);
// The application mode's environment: "installer".
void ZVEngineEvalEnvironment(ZVExecContext &ctxt, ZVNameRef &r_result);
void ZVEngineEvalMachine(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVEngineEvalProcessor(ZVExecContext &ctxt, ZVStringRef &r_result);
// "NT major.minor".
void ZVEngineEvalSystemVersion(ZVExecContext &ctxt, ZVStringRef &r_result);
// "host:executable path", or "unknown".
void ZVEngineGetAddress(ZVExecContext &ctxt, ZVStringRef &r_result);
// The last system error number the system interface kept (0 without one).
void ZVEngineEvalSysError(ZVExecContext &ctxt, uint32_t &r_result);
// Whether the user asked to interrupt the running script.
void ZVEngineEvalInterrupt(ZVExecContext &ctxt, bool &r_result);

// ---- Names lists (one name a line, in table order) --------------------------------------------

void ZVEngineEvalCommandNames(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVEngineEvalConstantNames(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVEngineEvalFunctionNames(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVEngineEvalPropertyNames(ZVExecContext &ctxt, ZVStringRef &r_result);
// The globals that hold a value or an array, separated by commas, in the order of the global list.
void ZVEngineEvalGlobalNames(ZVExecContext &ctxt, ZVStringRef &r_result);
// "10,10,50,10".
void ZVEngineEvalScriptLimits(ZVExecContext &ctxt, ZVStringRef &r_result);
// The error texts: empty, as the engine keeps its errors as numbers only.
void ZVEngineGetScriptExecutionErrors(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVEngineGetScriptParsingErrors(ZVExecContext &ctxt, ZVStringRef &r_result);

// ---- Limits and options ------------------------------------------------------------------------

void ZVEngineGetStackLimit(ZVExecContext &ctxt, uint32_t &r_result);
void ZVEngineSetStackLimit(ZVExecContext &ctxt, uint32_t limit);
void ZVEngineGetEffectiveStackLimit(ZVExecContext &ctxt, uint32_t &r_result);
void ZVEngineGetRecursionLimit(ZVExecContext &ctxt, uint32_t &r_result);
void ZVEngineSetRecursionLimit(ZVExecContext &ctxt, uint32_t limit);
void ZVEngineGetAllowInterrupts(ZVExecContext &ctxt, bool &r_value);
void ZVEngineSetAllowInterrupts(ZVExecContext &ctxt, bool value);

// ---- Security ----------------------------------------------------------------------------------

// The name of each category bit in bit order ("disk" ... "external"), and the count.
const char *const *ZVEngineSecurityCategoryNames(uint32_t &r_count);
// A set of categories as their names separated by commas, in bit order; and back (names compared
// without regard to case, blanks around them ignored; false for an unknown name).
bool ZVEngineSecurityCategoriesFormat(uint32_t set, ZVStringRef &r_text);
bool ZVEngineSecurityCategoriesParse(ZVStringRef text, uint32_t &r_set);

// True when every category is denied.
void ZVEngineGetSecureMode(ZVExecContext &ctxt, bool &r_value);
// Denies every category; there is no way back.
void ZVEngineSetSecureMode(ZVExecContext &ctxt, bool value);
// Always every category.
void ZVEngineGetSecurityCategories(ZVExecContext &ctxt, uint32_t &r_set);
// Denies every category not in the set; a category once denied is never allowed again.
void ZVEngineSetSecurityPermissions(ZVExecContext &ctxt, uint32_t permitted);
// The categories still permitted.
void ZVEngineGetSecurityPermissions(ZVExecContext &ctxt, uint32_t &r_permitted);
// Whether the category (one bit) is allowed; the checking form adds the category's execution
// error (679 disk ... 697 doalternate; none for external) and sets the status when it is not.
bool ZVEngineSecurityAllows(uint32_t category);
bool ZVEngineSecurityCheck(ZVExecContext &ctxt, uint32_t category);

// ---- UUIDs (36 characters, lower-case hexadecimal) ----------------------------------------------

// Version 4 from the system's random source; none: error 789.
void ZVEngineEvalRandomUuid(ZVExecContext &ctxt, ZVStringRef &r_result);
// Name-based, version 3 (MD5) and 5 (SHA-1), from the namespace UUID and the name's native
// characters; a namespace that is not a UUID is error 787.
void ZVEngineEvalMd5Uuid(ZVExecContext &ctxt, ZVStringRef name_space, ZVStringRef name, ZVStringRef &r_result);
void ZVEngineEvalSha1Uuid(ZVExecContext &ctxt, ZVStringRef name_space, ZVStringRef name, ZVStringRef &r_result);
