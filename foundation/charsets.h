// The 8-bit character sets other than the native one: Mac OS Roman and ISO 8859-15 (Latin-9),
// each to and from UTF-16 units. A character without a form in the set answers false.
#pragma once

#include "foundation/types.h"

unichar_t ZVMacRomanCharToUnicode(uint8_t c);
bool ZVUnicodeCharToMacRoman(unichar_t unit, uint8_t &r_char);
// The Mac OS Roman character that a base character followed by a combining mark composes to.
bool ZVMacRomanCompose(codepoint_t base, codepoint_t mark, uint8_t &r_char);

unichar_t ZVLatin9CharToUnicode(uint8_t c);
bool ZVUnicodeCharToLatin9(unichar_t unit, uint8_t &r_char);
