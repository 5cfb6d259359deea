// Pattern matching of the Strings module: wildcard patterns ("*", "?", "[...]") and regular
// expressions for "filter", "matchText", "matchChunk" and "replaceText". Regular expressions
// run on PCRE2's 16-bit library through a cache of the last 20 compiled patterns; the cache,
// the capture pairs, the error texts (in the POSIX style) and the bounds on run time are the
// engine's own.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/text_chunks.h"

enum : uint32_t
{
    kZVRegexPairCount = 50,  // pair 0 the whole match, 1-49 the groups
    kZVRegexCacheSize = 20,
};

// Indices of the regular-expression error texts (ZVRegexErrorText).
enum : int32_t
{
    kZVRegexErrorNone = 0,
    kZVRegexErrorInternal = 1,
    kZVRegexErrorBadRepeatCounts = 2,
    kZVRegexErrorPattern = 3,
    kZVRegexErrorBadRepeat = 4,
    kZVRegexErrorUnbalancedBrace = 5,
    kZVRegexErrorUnbalancedBracket = 6,
    kZVRegexErrorCollation = 7,
    kZVRegexErrorBadClass = 8,
    kZVRegexErrorBadEscape = 9,
    kZVRegexErrorEmpty = 10,
    kZVRegexErrorUnbalancedParenthesis = 11,
    kZVRegexErrorBadRange = 12,
    kZVRegexErrorTooBig = 13,
    kZVRegexErrorNoMemory = 14,
    kZVRegexErrorBadBackReference = 15,
    kZVRegexErrorBadArgument = 16,
    kZVRegexErrorMatchFailed = 17,
};

// Execution errors of the matching routines.
enum : int32_t
{
    kZVExecErrorFilterNoMemory = 1,
    kZVExecErrorMatchPattern = 301,
    kZVExecErrorReplaceTextPattern = 501,
};

// The flags of ZVRegexExecVector: the text does not start (end) a line.
enum : uint32_t
{
    kZVRegexFlagNotAtStart = 1u << 2,
    kZVRegexFlagNotAtEnd = 1u << 3,
};

struct ZVRegexPair
{
    int32_t start; // code units; -1 when the pair did not take part
    int32_t end;
};

struct ZVCompiledPattern
{
    void *code;             // the compiled PCRE2 pattern
    int32_t capture_count;
    int32_t error_offset;   // -1 when none
    ZVStringRef pattern;    // retained
    bool caseless;
    ZVRegexPair pairs[kZVRegexPairCount]; // of the last match
};

// The text of an error index: "" for 0, "unknown error code" above 17.
const char *ZVRegexErrorText(int32_t index);
// The POSIX-style error index of a PCRE2 compile error code.
int32_t ZVRegexErrorIndexForCompileError(int32_t pcre2_error);

// ---- Cache and matching (no execution context) ------------------------------------------------

// The cached pattern of that text and case mode, compiling (and caching) it when new; none when
// it does not compile (ZVRegexGetLastError then says why). The cache keeps the pattern.
ZVCompiledPattern *ZVRegexFindCompiled(ZVStringRef pattern, bool case_sensitive);
// Compiles a pattern outside the cache; none on failure, with the last error set.
ZVCompiledPattern *ZVRegexCompile(ZVStringRef pattern, bool caseless);
void ZVRegexFree(ZVCompiledPattern *compiled);
// Runs the pattern on units [start, start + length) of the text; the pairs of the compiled
// pattern get offsets relative to start. False for no match (no error) and for a failure (the
// last error set; a match that hits the engine's match or memory limits is such a failure).
bool ZVRegexExec(ZVCompiledPattern *compiled, ZVStringRef text, uint32_t start, uint32_t length);
// The same over the caller's units into the caller's vector of 3 x pair_count integers (the
// first 2 x pair_count receive the pairs). 0 on a match, else the error index (17 no match).
int32_t ZVRegexExecVector(ZVCompiledPattern *compiled, const unichar_t *text, uint32_t length, uint32_t pair_count,
                          int32_t *vector, uint32_t flags);
// Sets the last error text; with a pattern that has an error offset, "<text> at offset <n>".
void ZVRegexSetError(int32_t index, ZVCompiledPattern *compiled);
// Borrowed; the empty text when there was none.
ZVStringRef ZVRegexGetLastError();
// Frees every cached pattern (engine defaults and engine close).
void ZVRegexCacheClear();
// For tests: the pattern in a slot (0 the newest), or none.
ZVCompiledPattern *__ZVRegexCacheGetSlot(uint32_t slot);

// The cache lookup as a boolean.
bool ZVStringsCompileRegex(ZVStringRef pattern, bool case_sensitive, ZVCompiledPattern *&r_compiled);

// ---- Wildcards --------------------------------------------------------------------------------

// The pattern against the whole of the native text; no escape character.
bool ZVWildcardMatchNative(const char_t *text, uint32_t text_length, const char_t *pattern, uint32_t pattern_length,
                           bool case_sensitive);

// ---- Matchers of the filter command -----------------------------------------------------------

// Native both ways: the native routine; otherwise the foundation's wildcard match.
ZVPatternMatcher *ZVWildcardMatcherCreate(ZVStringRef pattern, ZVStringRef subject,
                                          ZVStringCompareOptions options);
// The pattern normalised to NFC; prepare compiles it through the cache.
ZVPatternMatcher *ZVRegexMatcherCreate(ZVStringRef pattern, ZVStringRef subject, ZVStringCompareOptions options);

// Keeps the chunks of the source between delimiters whose match differs from the without flag,
// joined by the delimiter. A failure adds execution error 1 and gives the empty text.
bool ZVStringFilterChunks(ZVExecContext &ctxt, ZVStringRef source, bool without, ZVStringRef delimiter,
                          ZVPatternMatcher *matcher, ZVStringRef &r_result);

// ---- Module routines ---------------------------------------------------------------------------

// Whether the pattern occurs; the slots (count of them, each set to a new value or left none on
// failure) receive the captured texts (matchText) or start and end positions (matchChunk).
void ZVStringsEvalMatchText(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef pattern, ZVValueRef *r_slots,
                            uint32_t count, bool &r_result);
void ZVStringsEvalMatchChunk(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef pattern, ZVValueRef *r_slots,
                             uint32_t count, bool &r_result);
// Every match replaced by the literal replacement (only the first for a pattern starting "^").
void ZVStringsEvalReplaceText(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef pattern, ZVStringRef replacement,
                              ZVStringRef &r_result);
// The lines (lines flag) or items of the source that match (or, with without, do not).
void ZVStringsExecFilterWildcard(ZVExecContext &ctxt, ZVStringRef source, ZVStringRef pattern, bool without,
                                 bool lines, ZVStringRef &r_result);
void ZVStringsExecFilterRegex(ZVExecContext &ctxt, ZVStringRef source, ZVStringRef pattern, bool without, bool lines,
                              ZVStringRef &r_result);
void ZVStringsExecFilterWildcardIntoIt(ZVExecContext &ctxt, ZVStringRef source, ZVStringRef pattern, bool without,
                                       bool lines);
void ZVStringsExecFilterRegexIntoIt(ZVExecContext &ctxt, ZVStringRef source, ZVStringRef pattern, bool without,
                                    bool lines);
