// Keys of array elements made from numbers, run from handler texts: a number's key is its text
// under the numberFormat whether the element is stored or only looked up, so a number and its
// text name one element; look-ups make no elements; the case option still holds.

#include <gtest/gtest.h>

#include "modules/global_properties.h"
#include "objects/startup_tables.h"
#include "support/script_runner.h"

namespace
{

constexpr ScriptOutcome kRuns = ScriptOutcome::kRuns;

// Cases set the numberFormat and the case option through the global property table, wired as
// the engine wires it.
class ArrayKeysTest : public ScriptTest
{
};

const ScriptCase kNumberKeyCases[] = {
    // Whole numbers, computed or from text, and their texts.
    {"put \"x\" into a[1]\nput \"y\" into a[\"2\"]\nput a[\"1\"] & a[2] & a[3 - 2] & a[4 / 2] & a[\"02\"] & a[\" 2\"]",
     "xyxy", kRuns, ""},
    {"put \"10\" into k\nput \"t\" into a[k]\nput a[10] & a[k + 0] & a[k & \"\"] & a[5 * 2]", "tttt", kRuns, ""},
    // Texts that read as one number stay keys of their own; a computed one names its digits.
    {"put \"a\" into a[\"1\"]\nput \"b\" into a[\"1.0\"]\nput \"c\" into a[\"01\"]\n"
     "put a[1] & a[\"1.0\"] & a[\"01\"] & a[0.5 * 2] & \"|\" & the number of lines of the keys of a",
     "abca|3", kRuns, ""},
    // Negative, zero and the ends of the whole range.
    {"put \"n\" into a[0 - 5]\nput \"z\" into a[0]\nput \"m\" into a[-2147483647 - 1]\nput \"p\" into a[2147483647]\n"
     "put a[\"-5\"] & a[-5] & a[\"0\"] & a[0 * -1] & a[\"-2147483648\"] & a[\"2147483647\"] & a[2 ^ 31 - 1]",
     "nnzzmpp", kRuns, ""},
    // Reals name the element of their text under the numberFormat in force.
    {"put \"r\" into a[0.1 + 0.2]\nput the keys of a & \"|\" & a[\"0.3\"] & a[3 / 10]", "0.3|rr", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput \"h\" into a[1 / 2]\nput \"w\" into a[1 + 1]\n"
     "put a[\"0.50\"] & a[0.5 * 1] & a[\"2.00\"] & a[4 / 2] & \"|\" & a[\"0.5\"] & \"|\"\n"
     "set the numberFormat to \"0.######\"\nput a[1 / 2] & \"|\" & a[\"0.50\"] & a[4 / 2] & \"|\" after msg",
     "hhww|||h|", kRuns, ""},
    {"put \"b\" into a[1e15 * 10]\nput \"s\" into a[1e-300 * 1]\nput a[\"10000000000000000\"] & a[\"0\"] & a[0]",
     "bss", kRuns, ""},
    // Looking up makes no element; a key looked up first is stored later.
    {"put 1 into a[1]\nget a[7] & a[7.5 * 1] & a[-7]\nput 3 into a[9]\n"
     "put a[9] & a[3 * 3] & \"|\" & the number of lines of the keys of a",
     "33|2", kRuns, ""},
    // The case option decides for text keys; a number's key has no case.
    {"put 1 into a[\"Ab\"]\nput a[\"aB\"] & \"|\"\nset the caseSensitive to true\nput a[\"aB\"] & \"|\" & a[\"Ab\"] & \"|\" after "
     "msg\nput 5 into b[1]\nput b[1] & b[\"1\"] after msg",
     "1||1|55", kRuns, ""},
    // Many keys: the table grows while every element keeps its key.
    {"repeat with i = 1 to 2000\nput i * 2 into a[i]\nend repeat\nput 0 into s\n"
     "repeat with i = 2000 down to 1\nadd a[i] to s\nend repeat\n"
     "put s & \"|\" & a[\"1999\"] & \"|\" & a[2001] & \"|\" & the number of lines of the keys of a",
     "4002000|3998||2000", kRuns, ""},
};

TEST_F(ArrayKeysTest, NumberKeysNameTheElementOfTheirText)
{
    for (const ScriptCase &c : kNumberKeyCases)
    {
        SCOPED_TRACE(c.body);
        ExpectScript(c);
    }
}

} // namespace
