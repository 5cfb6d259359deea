// Sets of small non-negative integers, stored as a bit vector: member n is bit (n mod 32) of
// word n / 32. Words past the last non-zero one may exist and never change the set's meaning.
// Sets take part in the value core's hash, equality, description and copy.
#pragma once

#include "foundation/types.h"

// The shared empty immutable set; made by ZVSetInitialize, released by ZVSetFinalize.
extern ZVSetRef ZVEmptySet;

bool ZVSetInitialize();
void ZVSetFinalize();

// Members are below 0xFFFFFFE0, so that 32 × word count and an iteration position past the last
// member always fit in 32 bits; a larger member cannot be included.
enum : uint32_t
{
    kZVSetMaximumWordCount = 0x07FFFFFF,
};

// Creation: a new reference, false when memory is exhausted (or a member is out of range).
// An immutable set holding the listed members (any order, repeats allowed).
bool ZVSetCreateWithBits(const uint32_t *members, uint32_t count, ZVSetRef &r_set);
bool ZVSetCreateWithBit(uint32_t member, ZVSetRef &r_set);
// An immutable set that takes over a word array allocated with the library's memory operations;
// on failure the array stays the caller's.
bool ZVSetCreateWithWordsAndRelease(uint32_t *words, uint32_t word_count, ZVSetRef &r_set);
// An empty mutable set.
bool ZVSetCreateMutable(ZVSetRef &r_set);

bool ZVSetIsEmpty(ZVSetRef set);
bool ZVSetTestBit(ZVSetRef set, uint32_t member);
// Every member of other is a member of set.
bool ZVSetContainsSet(ZVSetRef set, ZVSetRef other);
bool ZVSetIntersects(ZVSetRef set, ZVSetRef other);
// The smallest member at or after x_position; x_position becomes that member + 1. Answers false
// when there is none (x_position then stays at 32 × word count).
bool ZVSetIterate(ZVSetRef set, uint32_t &x_position, uint32_t &r_member);

// Changes: the set must be mutable; on an immutable set, or when memory is exhausted, each
// returns false and leaves the set as it was.
bool ZVSetIncludeBit(ZVSetRef set, uint32_t member);
bool ZVSetExcludeBit(ZVSetRef set, uint32_t member);
bool ZVSetUnion(ZVSetRef set, ZVSetRef other);
bool ZVSetIntersect(ZVSetRef set, ZVSetRef other);
bool ZVSetDifference(ZVSetRef set, ZVSetRef other);

// Copies. The AndRelease forms consume the caller's reference on every path; they change the
// set in place when the caller holds its only reference.
bool ZVSetCopy(ZVSetRef set, ZVSetRef &r_set);
bool ZVSetCopyAndRelease(ZVSetRef set, ZVSetRef &r_set);
bool ZVSetMutableCopy(ZVSetRef set, ZVSetRef &r_set);
bool ZVSetMutableCopyAndRelease(ZVSetRef set, ZVSetRef &r_set);

// The kind's operations, reached through the value core's dispatch. The description is
// "{" members in increasing order separated by "," "}".
uint32_t __ZVSetHash(ZVSetRef set);
bool __ZVSetIsEqualTo(ZVSetRef set, ZVSetRef other);
bool __ZVSetCopyDescription(ZVSetRef set, ZVStringRef &r_description);
void __ZVSetDestroy(ZVSetRef set);
