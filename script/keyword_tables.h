// The vocabulary of the script language: 34 keyword tables of {word, token class, token id}
// rows and the table of built-in constants. The rows are data in script/tables/*.tsv, turned
// into C++ at build time; the object model's property tables read the same rows. The finders
// here are the binary searches that the scanner and the property tables share.
#pragma once

#include <cstdint>

// What kind of word a row is; the parsers act on it.
typedef int32_t ZVTokenClass;
enum : ZVTokenClass
{
    kZVTokenClassWord = 0, // a word of a small table
    kZVTokenClassHandler = 3,
    kZVTokenClassCommand = 4,
    kZVTokenClassCase = 5,
    kZVTokenClassCatch = 6,
    kZVTokenClassDefault = 7,
    kZVTokenClassThen = 8,
    kZVTokenClassElse = 9,
    kZVTokenClassEnd = 10, // also "tool" in the tool table
    kZVTokenClassThe = 12,
    kZVTokenClassChunk = 13, // chunk or object word, date and find forms, go destinations
    kZVTokenClassFinally = 14,
    kZVTokenClassFunction = 15,
    kZVTokenClassTool = 16,
    kZVTokenClassUnaryOperator = 17,
    kZVTokenClassBinaryOperator = 18,
    kZVTokenClassPlusMinus = 19,
    kZVTokenClassLeftParenthesis = 20,
    kZVTokenClassRightParenthesis = 21,
    kZVTokenClassProperty = 22,
    kZVTokenClassPreposition = 23,
    kZVTokenClassOf = 24, // "of" and "on"
    kZVTokenClassIn = 25,
    kZVTokenClassTo = 26, // "to" and "relative"
    kZVTokenClassFrom = 27,
    kZVTokenClassPluralChunk = 28,
    kZVTokenClassDeclaration = 29, // script-level global, local, constant
    kZVTokenClassVisualEffect = 30,
    kZVTokenClassCookieFlag = 31,
};

// The words of every table and the constants' names and texts, each ended by a NUL. Rows hold
// offsets into it rather than pointers, which the loader would relocate at every start.
extern const char ZVKeywordWords[];

// One word of a table. Words are lower case, UTF-8 (ASCII but for the operator signs of the
// factor table), and the rows of a table are sorted by their bytes.
struct ZVKeywordEntry
{
    uint32_t word_offset;
    ZVTokenClass token_class;
    int32_t token_id;

    const char *word() const { return ZVKeywordWords + word_offset; }
};

struct ZVKeywordTable
{
    const ZVKeywordEntry *rows;
    uint16_t count;
};

// The table numbers.
enum : uint32_t
{
    kZVKeywordTableSocket = 0,
    kZVKeywordTableAppleEvent = 1,
    kZVKeywordTableDialog = 2,
    kZVKeywordTableCommand = 3,
    kZVKeywordTableDateForm = 4,
    kZVKeywordTableCipher = 5,
    kZVKeywordTableExit = 6,
    kZVKeywordTableImportExport = 7,
    kZVKeywordTableFactor = 8,
    kZVKeywordTableFindForm = 9,
    kZVKeywordTableDirection = 10,
    kZVKeywordTableGoDestination = 11,
    kZVKeywordTableHandler = 12,
    kZVKeywordTableInsertWhere = 13,
    kZVKeywordTableLock = 14,
    kZVKeywordTableMark = 15,
    kZVKeywordTableOpenMode = 16,
    kZVKeywordTableWait = 17,
    kZVKeywordTableOpen = 18,
    kZVKeywordTablePlay = 19,
    kZVKeywordTableRecord = 20,
    kZVKeywordTableRepeat = 21,
    kZVKeywordTableReset = 22,
    kZVKeywordTableShow = 23,
    kZVKeywordTableSort = 24,
    kZVKeywordTableCertificate = 25,
    kZVKeywordTableStart = 26,
    kZVKeywordTableMisc = 27,
    kZVKeywordTableThere = 28,
    kZVKeywordTableTool = 29,
    kZVKeywordTableUnit = 30,
    kZVKeywordTableType = 31,
    kZVKeywordTableVisualEffect = 32,
    kZVKeywordTableCookie = 33,
    kZVKeywordTableCount = 34,
};

// No word is longer, so a longer token needs no lookup (the generator enforces it).
constexpr uint32_t kZVKeywordMaxWordLength = 63;

extern const ZVKeywordTable ZVKeywordTables[kZVKeywordTableCount];

// A built-in constant: its text (native, ASCII in every row) and its number, which is
// kZVScriptConstantNoNumber when the constant has none.
struct ZVScriptConstant
{
    uint32_t name_offset;
    uint32_t text_offset;
    double number;

    const char *name() const { return ZVKeywordWords + name_offset; }
    const char *text() const { return ZVKeywordWords + text_offset; }
};

constexpr double kZVScriptConstantNoNumber = 1.7976931348623157e308;

extern const ZVScriptConstant ZVScriptConstants[];
extern const uint16_t ZVScriptConstantCount;

// Finds a word of `length` bytes in a keyword table by binary search. ASCII letters of the word
// match either case; every other byte matches exactly. False for an unknown table.
bool ZVKeywordTableFind(uint32_t table, const char *word, uint32_t length, const ZVKeywordEntry *&r_row);

// Finds a built-in constant by name, matched like a keyword.
bool ZVScriptConstantFind(const char *name, uint32_t length, const ZVScriptConstant *&r_constant);
