// Unique names: one record per exact text, caseless groups sharing a key, release, and the
// table growing and shrinking with the number of groups.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/value.h"

namespace
{

class Name : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }

    static ZVNameRef Make(const char *text)
    {
        ZVNameRef name = nullptr;
        EXPECT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)), name));
        return name;
    }
    static ZVNameRef MakeUnicode(const std::u16string &text)
    {
        ZVNameRef name = nullptr;
        EXPECT_TRUE(ZVNameCreateWithChars(reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size()), name));
        return name;
    }
    static std::string Text(ZVNameRef name) { return ZVStringGetNativeCString(ZVNameGetString(name)); }
};

TEST_F(Name, UniquePerExactTextWithCaselessGroups)
{
    ZVNameRef foo = Make("Foo");
    ZVNameRef again = Make("Foo");
    ZVNameRef lower = Make("foo");
    ZVNameRef upper = Make("FOO");
    ZVNameRef other = Make("bar");
    EXPECT_EQ(foo, again);
    EXPECT_TRUE(ZVNameIsIdentical(foo, again));
    EXPECT_NE(foo, lower);
    EXPECT_EQ(ZVNameGetKey(lower), foo); // the first-created name is the key
    EXPECT_EQ(ZVNameGetKey(foo), foo);
    EXPECT_TRUE(ZVNameIsEqualToCaseless(foo, upper));
    EXPECT_TRUE(ZVNameIsEqualToCaseless(lower, upper));
    EXPECT_FALSE(ZVNameIsIdentical(foo, upper));
    EXPECT_FALSE(ZVNameIsEqualToCaseless(foo, other));
    EXPECT_EQ(Text(upper), "FOO");

    ZVStringRef probe;
    ASSERT_TRUE(ZVStringCreateWithCString("fOo", probe));
    EXPECT_EQ(ZVNameFind(probe), foo);
    ZVValueRelease(probe);
    ASSERT_TRUE(ZVStringCreateWithCString("nothing", probe));
    EXPECT_EQ(ZVNameFind(probe), nullptr);
    ZVValueRelease(probe);

    // Names equal under normalisation join the group too: é composed and decomposed.
    ZVNameRef composed = MakeUnicode(u"Caf\u00E9");
    ZVNameRef decomposed = MakeUnicode(u"cafe\u0301");
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(ZVNameIsEqualToCaseless(composed, decomposed));
    EXPECT_EQ(ZVValueHash(composed), ZVValueHash(decomposed));

    for (ZVNameRef n : {foo, again, lower, upper, other, composed, decomposed})
        ZVValueRelease(n);
}

TEST_F(Name, KeyLivesWhileItsGroupDoes)
{
    ZVNameRef foo = Make("Foo");
    ZVNameRef lower = Make("foo");
    ZVValueRelease(foo); // the caller's last reference; "foo" still holds the key
    ZVNameRef back = Make("Foo");
    EXPECT_EQ(back, ZVNameGetKey(lower));
    EXPECT_EQ(Text(back), "Foo");
    ZVValueRelease(back);
    ZVValueRelease(lower);

    // With the group gone a new request starts a new group.
    ZVNameRef fresh = Make("FOO");
    EXPECT_EQ(ZVNameGetKey(fresh), fresh);
    ZVValueRelease(fresh);
}

TEST_F(Name, EmptyNameConstantsAndValueOperations)
{
    ZVNameRef empty = Make("");
    EXPECT_EQ(empty, ZVEmptyName);
    EXPECT_TRUE(ZVNameIsEmpty(empty));
    ZVValueRelease(empty);
    ZVNameRef unicode_empty = MakeUnicode(u"");
    EXPECT_EQ(unicode_empty, ZVEmptyName);
    ZVValueRelease(unicode_empty);

    ZVNameRef constant = ZVNameLookupCString("mouseUp");
    EXPECT_EQ(ZVNameLookupCString("mouseUp"), constant);
    ZVNameRef made = Make("MOUSEUP");
    EXPECT_TRUE(ZVNameIsEqualToCaseless(made, constant));
    ZVValueRelease(made);

    ZVStringRef description;
    ASSERT_TRUE(ZVValueCopyDescription(constant, description));
    EXPECT_STREQ(ZVStringGetNativeCString(description), "mouseUp");
    ZVValueRelease(description);
    ZVNameRef x = Make("x");
    EXPECT_FALSE(ZVValueIsEqualTo(constant, x)); // names are equal only when identical
    EXPECT_TRUE(ZVValueIsEqualTo(constant, constant));
    ZVValueRelease(x);

    // Interning a name gives it back unchanged.
    ZVNameRef unique;
    ASSERT_TRUE(ZVValueInter(constant, unique));
    EXPECT_EQ(unique, constant);
    ZVValueRelease(unique);
}

// A looked-up name keeps one reference however often it is looked up, also when a made name
// of the same text existed first; the empty name keeps the library's own.
TEST_F(Name, LookUpsDoNotPileUpReferences)
{
    ZVNameRef made = Make("pileUpMade");
    for (const char *text : {"pileUpFresh", "pileUpMade", ""})
    {
        SCOPED_TRACE(text);
        ZVNameRef first = ZVNameLookupCString(text);
        ASSERT_NE(first, nullptr);
        uint32_t references = reinterpret_cast<ZVValueRef>(first)->references;
        for (int i = 0; i < 100; i++)
            EXPECT_EQ(ZVNameLookupCString(text), first);
        EXPECT_EQ(reinterpret_cast<ZVValueRef>(first)->references, references);
    }
    // The made name's own reference goes; the looked-up one stays.
    uint32_t before = reinterpret_cast<ZVValueRef>(made)->references;
    ZVValueRelease(made);
    EXPECT_EQ(reinterpret_cast<ZVValueRef>(ZVNameLookupCString("pileUpMade"))->references, before - 1);
}

// Callers keep looked-up names in statics, so they outlive a finalise and stay the names of
// their texts in the next run of the library; other survivors leave the table alone.
TEST_F(Name, LookedUpNamesSurviveReinitialisation)
{
    ZVNameRef kept = ZVNameLookupCString("openCard");
    ZVNameRef member = ZVNameLookupCString("OPENCARD");
    ZVNameRef held = Make("closeCard");
    EXPECT_EQ(ZVNameLookupCString(""), ZVEmptyName);
    ZVFoundationFinalize();

    ASSERT_TRUE(ZVFoundationInitialize());
    uint32_t groups = __ZVNameTableGetGroupCount();
    EXPECT_EQ(ZVNameLookupCString("openCard"), kept);
    EXPECT_EQ(ZVNameLookupCString("OPENCARD"), member);
    EXPECT_EQ(ZVNameGetKey(member), kept);
    ZVNameRef again = Make("OpenCard");
    EXPECT_EQ(ZVNameGetKey(again), kept);
    ZVValueRelease(again);

    // A name from the earlier run is not in this table: a new one is made for its text, and
    // releasing the old one changes nothing here.
    ZVNameRef fresh = Make("closeCard");
    EXPECT_NE(fresh, held);
    ZVValueRelease(held);
    EXPECT_EQ(__ZVNameTableGetGroupCount(), groups + 1);
    ZVValueRelease(fresh);
    EXPECT_EQ(__ZVNameTableGetGroupCount(), groups);
}

// Names made at once are the names their texts would have been given one by one: a text made
// before gives the name there is; one equal but for case joins its group; a text twice gives one
// name; the empty text the empty name; a row that holds a name already is left alone. The new
// ones are kept like looked-up names: still the names of their texts after a finalise and an
// initialise, their groups with them.
TEST_F(Name, NamesMadeAtOnceAreTheNamesOfTheirTexts)
{
    ZVNameRef before = Make("batchBefore");
    ZVNameRef upper = Make("BATCHGROUP");
    ZVNameRef wide = MakeUnicode(u"batchWide");
    ZVNameRef held = Make("batchHeld");
    const char *const texts[] = {"batchBefore", "batchgroup", "batchWide", "batchNew", "batchNEW", "", "batchNew", "batchSkipped"};
    const uint32_t count = sizeof texts / sizeof texts[0];
    ZVNameRef names[count] = {};
    names[count - 1] = held;
    ZVNameConstantRow rows[count];
    for (uint32_t i = 0; i < count; i++)
        rows[i] = {&names[i], texts[i]};
    ASSERT_TRUE(ZVNameCreateConstants(rows, count));

    ASSERT_NE(names[3], nullptr);
    const ZVNameRef same[count] = {before, nullptr, wide, nullptr, nullptr, ZVEmptyName, names[3], held};
    const ZVNameRef keys[count] = {before, upper, wide, names[3], names[3], ZVEmptyName, names[3], held};
    for (uint32_t i = 0; i + 1 < count; i++)
    {
        SCOPED_TRACE(texts[i]);
        ZVNameRef name = names[i];
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(Text(name), texts[i]);
        if (same[i] != nullptr)
            EXPECT_EQ(name, same[i]);
        EXPECT_EQ(ZVNameGetKey(name), keys[i]);
        ZVNameRef one_by_one = Make(texts[i]);
        EXPECT_EQ(one_by_one, name);
        ZVValueRelease(one_by_one);
    }
    EXPECT_EQ(names[count - 1], held);
    EXPECT_EQ(ZVNameFindWithNativeChars(reinterpret_cast<const char_t *>("batchSkipped"), 12), nullptr);
    EXPECT_NE(names[1], upper);
    EXPECT_TRUE(ZVNameIsEqualToCaseless(names[1], upper));
    EXPECT_FALSE(ZVNameIsEqualToCaseless(names[3], before));
    EXPECT_EQ(ZVNameLookupCString("batchNew"), names[3]);

    ZVNameRef made = names[3], member = names[4];
    for (ZVNameRef name : names)
        ZVValueRelease(name);
    for (ZVNameRef name : {before, upper, wide})
        ZVValueRelease(name);
    ZVFoundationFinalize();
    ASSERT_TRUE(ZVFoundationInitialize());
    ZVNameRef again = Make("batchNew"), caseless = Make("BatchNew");
    EXPECT_EQ(again, made);
    EXPECT_EQ(ZVNameGetKey(member), made);
    EXPECT_EQ(ZVNameGetKey(caseless), made);
    ZVValueRelease(caseless);
    ZVValueRelease(again);
}

TEST_F(Name, TableDoublesAndHalves)
{
    ASSERT_EQ(__ZVNameTableGetCapacity(), 1024u);
    uint32_t groups = __ZVNameTableGetGroupCount();
    std::vector<ZVNameRef> names;
    // Up to 1024 groups fit; the next group doubles the table.
    while (__ZVNameTableGetGroupCount() < 1024)
        names.push_back(Make(("name" + std::to_string(names.size())).c_str()));
    EXPECT_EQ(__ZVNameTableGetCapacity(), 1024u);
    names.push_back(Make("one more"));
    EXPECT_EQ(__ZVNameTableGetCapacity(), 2048u);
    EXPECT_EQ(__ZVNameTableGetGroupCount(), 1025u);

    // Every name is still found after the move, with its group.
    for (size_t i = 0; i + 1 < names.size(); i++)
    {
        std::string upper = "NAME" + std::to_string(i);
        ZVNameRef same = Make(upper.c_str());
        EXPECT_EQ(ZVNameGetKey(same), names[i]);
        ZVValueRelease(same);
    }

    // Fewer than 640 groups halve it again.
    while (__ZVNameTableGetGroupCount() >= 640)
    {
        ZVValueRelease(names.back());
        names.pop_back();
    }
    EXPECT_EQ(__ZVNameTableGetCapacity(), 1024u);
    for (size_t i = 0; i < names.size(); i++)
    {
        ZVNameRef same = Make(("name" + std::to_string(i)).c_str());
        EXPECT_EQ(same, names[i]);
        ZVValueRelease(same);
    }
    for (ZVNameRef n : names)
        ZVValueRelease(n);
    EXPECT_EQ(__ZVNameTableGetGroupCount(), groups);
}

// Finding by native chars gives the name of exactly that text and creates nothing.
TEST_F(Name, FindWithNativeCharsMatchesExactTextOnly)
{
    auto find = [](const char *text) {
        return ZVNameFindWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)));
    };
    ZVNameRef key = Make("Key12");
    uint32_t groups = __ZVNameTableGetGroupCount();
    EXPECT_EQ(find("Key12"), key);
    EXPECT_EQ(find("key12"), nullptr);
    EXPECT_EQ(find("Key1"), nullptr);
    EXPECT_EQ(find("Key123"), nullptr);
    EXPECT_EQ(find(""), ZVEmptyName);
    EXPECT_EQ(__ZVNameTableGetGroupCount(), groups);
    // A caseless sibling is found once made; a name kept as UTF-16 is left to the slow path.
    ZVNameRef lower = Make("key12");
    EXPECT_EQ(find("key12"), lower);
    EXPECT_EQ(find("Key12"), key);
    ZVNameRef wide = MakeUnicode(u"wide\u00e9");
    ZVNameRef again = Make("wide\xe9");
    EXPECT_EQ(again, wide);
    ZVValueRelease(again);
    ZVValueRelease(wide);
    ZVValueRelease(lower);
    ZVValueRelease(key);
    EXPECT_EQ(find("Key12"), nullptr);
}

} // namespace
