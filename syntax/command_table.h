// The command-class table, generated from syntax/tables/commands.tsv: one row per command token
// with its words and the statement class the factory makes for it.
#pragma once

#include <cstdint>

class ZVStatement;

// The texts are held in the row, so that the table carries no pointer for the loader to relocate
// at every start (the generator checks that they fit).
struct ZVCommandClassRow
{
    int32_t token;
    char words[48]; // comma-separated; empty for the server-page text
    char class_name[32];
    bool built; // false: the class is not built yet, or the mode hook makes it
};

extern const ZVCommandClassRow kZVCommandClassRows[];
extern const uint32_t kZVCommandClassRowCount;

// A new statement of the token's class (a statement naming its command for a class not built
// yet); none for a token without a row or one the mode hook makes, and when memory runs out.
ZVStatement *ZVCommandTableCreate(int32_t token);
