// The sort core shared by every sort of the engine (chunks of a container, cards of a stack,
// lines of a list): one key per item, a stable top-down merge sort by kind and direction, and the
// items handed back in their new order. Beside it the plain string splitters and the Arrays
// module's split and combine commands, which turn text into arrays and arrays into text.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"

class ZVExpression;

// The sort kinds and directions are the words of the sort command.
typedef int32_t ZVSortKind;
enum : ZVSortKind
{
    kZVSortKindText = 7,
    kZVSortKindBinary = 8,
    kZVSortKindNumeric = 9,
    kZVSortKindInternational = 10,
    kZVSortKindDateTime = 11,
};

enum : int32_t
{
    kZVSortDirectionAscending = 12,
    kZVSortDirectionDescending = 13, // any other value sorts ascending
};

// The key of numeric and date keys that do not convert: the most negative double, so that such
// items come first in ascending order.
constexpr double kZVSortFallbackNumericKey = -1.7976931348623157e308;

// One item and its key. Keys are owned by the record array's user (released after the sort);
// the item is a value, or an object for the card sort, and is never touched by the sort.
struct ZVSortRecord
{
    ZVValueRef key;
    union
    {
        ZVValueRef item;
        void *object;
    };
};

// Evaluates the key of one item into records[x_index] and advances the index. With a key
// expression, "each" is first set to the item (when one is given) and the expression evaluated
// with errors suppressed; without one, the item itself is the value. Never fails: a key that
// does not convert gets its kind's fallback.
void ZVSortEvaluateKeys(ZVExecContext &ctxt, ZVSortRecord *records, uint32_t &x_index, ZVSortKind kind,
                        ZVValueRef item, ZVExpression *key);
// Sorts in place, stable in both directions. Options matter only for international keys. When
// the scratch space cannot be had the records keep their order.
void ZVSortRecords(ZVSortRecord *records, uint32_t count, int32_t direction, ZVSortKind kind,
                   ZVStringCompareOptions options);
// The merge sort itself over a scratch array of count records, which holds plain copies of
// records (no references): the caller only frees it.
void ZVSortMergeRecords(ZVSortRecord *records, uint32_t count, ZVSortRecord *scratch, ZVSortKind kind,
                        bool descending, ZVStringCompareOptions options);
// The items in sorted order: a new array (ZVMemoryDeallocate) holding a reference to each.
// A count of 0 gives none and count 0. False only when memory runs out.
bool ZVSortValuesByKey(ZVExecContext &ctxt, int32_t direction, ZVSortKind kind, const ZVValueRef *items,
                       uint32_t count, ZVExpression *key, ZVValueRef *&r_items, uint32_t &r_count);
// Releases the items of such an array and frees it.
void ZVSortValuesRelease(ZVValueRef *items, uint32_t count);
// The numeric sort of the lines (lines true: a last empty line after the delimiter stays last) or
// items of a native text at a native delimiter, in the order the general sort gives, without a
// string per piece. False when the text or the delimiter is not native or memory runs out: the
// general sort then does the work.
bool ZVSortNativeTextNumerically(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef delimiter, bool lines,
                                 bool descending, ZVStringRef &r_sorted);

// ---- Plain splitters --------------------------------------------------------------------------
// The pieces between exact occurrences of the delimiter: always occurrences + 1 pieces, in a new
// array (ZVMemoryDeallocate) of new strings; ZVStringArrayRelease frees both.

bool ZVStringSplitToArray(ZVStringRef text, unichar_t delimiter, ZVStringRef *&r_pieces, uint32_t &r_count);
bool ZVStringSplitByStringToArray(ZVStringRef text, ZVStringRef delimiter, ZVStringRef *&r_pieces,
                                  uint32_t &r_count);
void ZVStringArrayRelease(ZVStringRef *pieces, uint32_t count);

// ---- Arrays module: split and combine -----------------------------------------------------------
// A failure sets the context's status to error without a code.

// Elements 1, 2, 3 ... or, with a key delimiter, key and value; a delimiter at the very end adds
// no empty element, and the empty text gives the empty array.
void ZVArraysExecSplit(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef delimiter, ZVStringRef key_delimiter,
                       ZVArrayRef &r_array);
// The pieces as keys whose values are true.
void ZVArraysExecSplitAsSet(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef delimiter, ZVArrayRef &r_array);
// Element n holds the n-th cells of all rows, joined by the row delimiter.
void ZVArraysExecSplitByColumn(ZVExecContext &ctxt, ZVStringRef text, ZVArrayRef &r_array);
// Elements in the exact text order of their keys (10 before 2), each "key<kd>value" or the value.
void ZVArraysExecCombine(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef delimiter, ZVStringRef key_delimiter,
                         ZVStringRef &r_text);
void ZVArraysExecCombineByRow(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef &r_text);
// Keys must be 1 to n; each element is a column of cells separated by the row delimiter.
void ZVArraysExecCombineByColumn(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef &r_text);
// The keys in the array's own iteration order.
void ZVArraysExecCombineAsSet(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef delimiter, ZVStringRef &r_text);
