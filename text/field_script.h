// What the script commands ask of fields (field_script.cpp): "select" of a field's text or a
// piece of it, and "find" over the fields of the current card. The select and find statements
// call these routines; the find modes are the ones ZVFieldFind (text/field.h) takes.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/types.h"

class ZVChunk;
class ZVObject;
struct ZVExecContext;
struct ZVObjectChunk;

// The find modes (keyword ids of the find forms).
typedef int32_t ZVFindMode;
enum : ZVFindMode
{
    kZVFindModeNormal = 1,
    kZVFindModeWhole = 2,
    kZVFindModeWords = 3,
    kZVFindModeCharacters = 4,
    kZVFindModeString = 5,
};

// The prepositions of select (the factor table's numbers).
enum : uint32_t
{
    kZVSelectAfter = 1,
    kZVSelectAt = 3,
    kZVSelectBefore = 4,
};

void ZVInterfaceExecSelectAllTextOfField(ZVExecContext &ctxt, ZVObject *field, uint32_t part);
void ZVInterfaceExecSelectTextOfField(ZVExecContext &ctxt, uint32_t preposition, ZVObjectChunk &chunk);
// Finds every word of the text (ZVStackSplitFindText) on one card: a card matches when each word
// is found in one of its fields, the found text shown being the last word's.
void ZVInterfaceExecFind(ZVExecContext &ctxt, ZVFindMode mode, ZVStringRef text, ZVChunk *field);
// The words a find looks for: with the normal, words and characters modes the text's words
// between spaces, else (or when it has none) the whole text. The caller releases them.
void ZVStackSplitFindText(ZVStringRef text, ZVFindMode mode, std::vector<ZVStringRef> &r_words);
