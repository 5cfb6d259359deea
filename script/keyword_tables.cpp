// Lookups in the keyword tables and the constants table. Both are sorted by the bytes of their
// (lower-case) words, so a token is lowered byte by byte and compared; only ASCII letters are
// lowered, which keeps the search exact for everything above 127.

#include "script/keyword_tables.h"

namespace
{

inline uint8_t LowerAscii(uint8_t c)
{
    return c >= 'A' && c <= 'Z' ? uint8_t(c + ('a' - 'A')) : c;
}

// Orders the token against a terminated word: the bytes over the token's length first, then a
// longer word counts as greater.
int CompareToken(const char *token, uint32_t length, const char *word)
{
    for (uint32_t i = 0; i < length; i++)
    {
        uint8_t t = LowerAscii(uint8_t(token[i]));
        uint8_t w = uint8_t(word[i]);
        if (t != w)
            return t < w ? -1 : 1;
    }
    return word[length] == '\0' ? 0 : -1;
}

template <typename Row>
bool FindRow(const Row *rows, uint32_t count, const char *(Row::*key)() const, const char *token, uint32_t length,
             const Row *&r_row)
{
    if (length == 0 || length > kZVKeywordMaxWordLength)
        return false;
    uint32_t low = 0, high = count;
    while (low < high)
    {
        uint32_t middle = low + (high - low) / 2;
        int order = CompareToken(token, length, (rows[middle].*key)());
        if (order == 0)
        {
            r_row = &rows[middle];
            return true;
        }
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return false;
}

} // namespace

bool ZVKeywordTableFind(uint32_t table, const char *word, uint32_t length, const ZVKeywordEntry *&r_row)
{
    if (table >= kZVKeywordTableCount)
        return false;
    return FindRow(ZVKeywordTables[table].rows, ZVKeywordTables[table].count, &ZVKeywordEntry::word, word,
                   length, r_row);
}

bool ZVScriptConstantFind(const char *name, uint32_t length, const ZVScriptConstant *&r_constant)
{
    return FindRow(ZVScriptConstants, ZVScriptConstantCount, &ZVScriptConstant::name, name, length, r_constant);
}
