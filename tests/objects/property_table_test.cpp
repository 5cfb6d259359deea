// Property rows and the get/set path: the object and global tables against the keyword tables
// they share their ids with, the row lookup (effective and element forms, class chains), the
// conversions and errors of the set path, the typed shortcuts, getProp and setProp with the
// stored custom properties behind them, and the global table's rows and records.
#include "object_fixture.h"
#include "../stacks/stack_fixture.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "engine/engine.h"
#include "objects/object_names.h"
#include "objects/property_sets.h"
#include "objects/property_table.h"
#include "modules/global_properties.h"
#include "objects/startup_tables.h"
#include "script/handler_call.h"
#include "script/keyword_tables.h"
#include "script/property_expression.h"
#include "script/utilities.h"
#include "support/redraw_doubles.h"
#include "support/wired_scope.h"
#include "text/field.h"

using namespace objtest;

namespace
{

// ---- The tables agree with the keyword tables --------------------------------------------------

// The id the words name in the factor table: a property word, a modifier and a word ("short id"
// is short's 1 plus id's 219), or the owner forms, whose word is the function "owner".
bool IdOfWords(const std::string &words, uint32_t &r_id, std::string &r_why)
{
    std::istringstream parts(words);
    std::string first, second;
    parts >> first >> second;
    auto property_id = [&](const std::string &word, int32_t &r) {
        const ZVKeywordEntry *row;
        if (!ZVKeywordTableFind(kZVKeywordTableFactor, word.c_str(), uint32_t(word.size()), row))
            return false;
        if (word == "owner" && row->token_class == kZVTokenClassFunction)
        {
            r = 354;
            return true;
        }
        if (row->token_class != kZVTokenClassProperty)
            return false;
        r = row->token_id;
        return true;
    };
    int32_t base = 0, modifier = 0;
    if (second.empty())
    {
        if (!property_id(first, base))
        {
            r_why = "\"" + first + "\" is no property word";
            return false;
        }
        r_id = uint32_t(base);
        return true;
    }
    if (!property_id(first, modifier) || modifier < 1 || modifier > 3 || !property_id(second, base))
    {
        r_why = "\"" + words + "\" is no modifier form";
        return false;
    }
    r_id = uint32_t(base + modifier);
    return true;
}

void CheckWords(const char *table, const ZVPropertyInfo *rows, const char (*words)[kZVPropertyRowWordsSize],
                uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
    {
        std::string all = words[i];
        size_t start = 0;
        while (start <= all.size())
        {
            size_t slash = all.find('/', start);
            std::string word = all.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            uint32_t id = 0;
            std::string why;
            EXPECT_TRUE(IdOfWords(word, id, why)) << table << " row " << i << ": " << why;
            EXPECT_EQ(id, rows[i].property) << table << " row " << i << " (" << word << ")";
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }
}

TEST(PropertyTables, EveryWordNamesItsRowsIdInTheKeywordTable)
{
    ASSERT_EQ(ZVObjectPropertyRowCount, 145u);
    // With the server certificate and key of secure listeners.
    ASSERT_EQ(ZVGlobalPropertyRowCount, 255u);
    CheckWords("object", ZVObjectPropertyRows, ZVObjectPropertyRowWords, ZVObjectPropertyRowCount);
    CheckWords("global", ZVGlobalPropertyRows, ZVGlobalPropertyRowWords, ZVGlobalPropertyRowCount);
    CheckWords("stack", ZVStackPropertyRows, ZVStackPropertyRowWords, ZVStackPropertyRowCount);
    CheckWords("card", ZVCardPropertyRows, ZVCardPropertyRowWords, ZVCardPropertyRowCount);
    CheckWords("field", ZVFieldPropertyRows, ZVFieldPropertyRowWords, ZVFieldPropertyRowCount);
}

// Every synonym the keyword table gives a property id of the global table is in its row, so a
// word cannot be added to one table and forgotten in the other.
TEST(PropertyTables, GlobalRowsListEverySynonymOfTheirIds)
{
    std::map<uint32_t, std::set<std::string>> listed;
    for (uint32_t i = 0; i < ZVGlobalPropertyRowCount; i++)
    {
        std::string all = ZVGlobalPropertyRowWords[i];
        for (size_t start = 0;;)
        {
            size_t slash = all.find('/', start);
            listed[ZVGlobalPropertyRows[i].property].insert(all.substr(start, slash - start));
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }
    const ZVKeywordTable &factor = ZVKeywordTables[kZVKeywordTableFactor];
    for (uint32_t i = 0; i < factor.count; i++)
    {
        const ZVKeywordEntry &row = factor.rows[i];
        if (row.token_class != kZVTokenClassProperty || listed.count(uint32_t(row.token_id)) == 0)
            continue;
        EXPECT_EQ(listed[uint32_t(row.token_id)].count(row.word()), 1u)
            << row.word() << " (" << row.token_id << ") is missing from its global row";
    }
}

// ---- Rows of the object table ------------------------------------------------------------------

struct RowCase
{
    uint32_t property;
    bool element;
    bool effective;
    ZVPropertyValueType type;
    bool settable;
};

const RowCase kObjectRows[] = {
    {219, false, false, 8, true},    // id
    {220, false, false, 8, true},    // short id
    {221, false, false, 11, false},  // abbreviated id
    {224, false, true, 8, false},    // the effective number is the one number row
    {272, false, false, 5, true},    // width
    {272, false, true, 5, true},     // effective width: its own setter
    {237, false, false, 23, true},   // forecolor
    {237, false, true, 23, false},   // effective forecolor
    {261, false, true, 1, true},     // effective opaque is the one opaque row
    {654, false, false, 23, true},   // textstyle
    {654, true, false, 1, true},     // textstyle["bold"]: the element row
    {297, false, false, 27, true},   // textheight
    {297, false, true, 5, false},
    {604, false, false, 22, false},  // encoding
    {357, false, false, 29, false},  // long owner
    {644, true, false, 11, false},   // customkeys element row
    {645, false, false, 0, false},   // customproperties plain row
};

TEST(PropertyTables, ObjectRowsHaveTheirFormsAndCodes)
{
    for (const RowCase &c : kObjectRows)
    {
        const ZVPropertyInfo *row = nullptr;
        ASSERT_TRUE(ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, c.element, c.property, c.effective, 0, row))
            << c.property;
        EXPECT_EQ(row->type, c.type) << c.property;
        EXPECT_NE(row->getter, nullptr) << c.property;
        if (c.settable)
            EXPECT_NE(row->setter, nullptr) << c.property;
    }
    // Plain and effective width are different rows; opaque has one for both forms.
    const ZVPropertyInfo *plain, *effective;
    ASSERT_TRUE(ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, false, 272, false, 0, plain));
    ASSERT_TRUE(ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, false, 272, true, 0, effective));
    EXPECT_NE(plain, effective);
    ASSERT_TRUE(ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, false, 261, false, 0, plain));
    ASSERT_TRUE(ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, false, 261, true, 0, effective));
    EXPECT_EQ(plain, effective);
    // The read-only forms.
    for (uint32_t id : {224u, 216u, 217u, 218u, 221u, 222u, 354u, 355u, 356u, 357u, 604u})
    {
        ASSERT_TRUE(ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, false, id, false, 0, plain)) << id;
        EXPECT_EQ(plain->setter, nullptr) << id;
    }
    // Selector 1 finds nothing: requests on objects ask for 0 and every row has it.
    EXPECT_FALSE(ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, false, 219, false, 1, plain));
    // The records stored in the rows.
    ASSERT_TRUE(ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, false, 290, false, 0, plain));
    EXPECT_STREQ(static_cast<const ZVExecEnumTypeInfo *>(plain->type_info)->name, "Interface.InkNames");
    EXPECT_EQ(static_cast<const ZVExecEnumTypeInfo *>(plain->type_info)->element_count, 50u);
    ASSERT_TRUE(ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, false, 452, false, 0, plain));
    EXPECT_STREQ(static_cast<const ZVExecCustomTypeInfo *>(plain->type_info)->name, "Interface.Layer");
    ASSERT_TRUE(ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, true, 654, false, 0, plain));
    EXPECT_EQ(plain->type_info, nullptr);
}

const ZVPropertyInfo *GlobalRow(uint32_t property, bool element = false, bool effective = false)
{
    const ZVPropertyInfo *row = nullptr;
    return ZVGlobalPropertyFind(element, property, effective, row) ? row : nullptr;
}

TEST(PropertyTables, GlobalRowsAndTheirRecords)
{
    // The two stacklimit rows: the effective one is read-only.
    const ZVPropertyInfo *stacklimit = GlobalRow(617), *effective = GlobalRow(617, false, true);
    ASSERT_NE(stacklimit, nullptr);
    ASSERT_NE(effective, nullptr);
    EXPECT_NE(stacklimit, effective);
    EXPECT_NE(stacklimit->setter, nullptr);
    EXPECT_EQ(effective->setter, nullptr);
    // clipboarddata with an index uses the element row.
    ASSERT_NE(GlobalRow(123, true), nullptr);
    EXPECT_NE(GlobalRow(123, true), GlobalRow(123, false));
    EXPECT_TRUE(GlobalRow(123, true)->is_array_prop);
    // textalign is read-only, printtextalign can be set; they share the getter.
    EXPECT_EQ(GlobalRow(295)->setter, nullptr);
    EXPECT_NE(GlobalRow(110)->setter, nullptr);
    // A 32-bit property: the default 400000 does not fit 16 bits.
    EXPECT_EQ(GlobalRow(50)->type, kZVPropertyTypeUInt32);
    // The selection mode has a record of its own, apart from the process type's.
    const ZVExecEnumTypeInfo *selection = static_cast<const ZVExecEnumTypeInfo *>(GlobalRow(171)->type_info);
    const ZVExecEnumTypeInfo *process = static_cast<const ZVExecEnumTypeInfo *>(GlobalRow(194)->type_info);
    EXPECT_STREQ(selection->name, "Interface.SelectionMode");
    EXPECT_STREQ(process->name, "Interface.ProcessType");
    ASSERT_EQ(selection->element_count, 2u);
    EXPECT_STREQ(selection->elements[0].word, "surround");
    EXPECT_STREQ(selection->elements[1].word, "intersect");
    // The printer output record follows the Printing module's name.
    EXPECT_STREQ(static_cast<const ZVExecCustomTypeInfo *>(GlobalRow(96)->type_info)->name,
                 "Printing.PrintDeviceOutput");
    // Every record-typed row has its record, and every row a getter.
    for (uint32_t i = 0; i < ZVGlobalPropertyRowCount; i++)
    {
        const ZVPropertyInfo &row = ZVGlobalPropertyRows[i];
        EXPECT_NE(row.getter, nullptr) << ZVGlobalPropertyRowWords[i];
        if (row.type == kZVPropertyTypeSet || row.type == kZVPropertyTypeEnum || row.type == kZVPropertyTypeCustom)
            EXPECT_NE(row.type_info, nullptr) << ZVGlobalPropertyRowWords[i];
        // Only the second stacklimit row serves the effective form.
        EXPECT_EQ(row.effective, &row == effective) << ZVGlobalPropertyRowWords[i];
        EXPECT_EQ(row.has_effective, row.property == 617) << ZVGlobalPropertyRowWords[i];
        EXPECT_EQ(row.is_array_prop, &row == GlobalRow(123, true) || &row == GlobalRow(118, true))
            << ZVGlobalPropertyRowWords[i];
    }
}

// ---- The object get/set path ------------------------------------------------------------------

// The code of the first entry of the execution-error list ("code,line,column,hint" lines), 0
// when it is empty.
uint16_t FirstErrorCode()
{
    ZVStringRef text = nullptr;
    if (!ZVErrorListCopyText(ZVExecutionErrorList, text))
        return 0;
    std::string entries = Text(text);
    ZVValueRelease(text);
    return uint16_t(atoi(entries.c_str()));
}

class PropertyTableTest : public ObjectFixture
{
protected:
    TestStack *stack = nullptr;
    TestObject *object = nullptr;

    void SetUp() override
    {
        ObjectFixture::SetUp();
        stack = MakeStack("Main");
        object = MakeObject(stack, "b");
        ZVObjectSetNameFromCString(object, "OK");
        object->rect = ZVRectangle{10, 20, 100, 50};
        ZVExecContextInit(ctxt, object, nullptr, nullptr);
    }
    void TearDown() override
    {
        ZVExecContextDestroy(ctxt);
        ObjectFixture::TearDown();
    }

    ZVExecContext ctxt;

    // The property as text, or "<fails>" with the first execution error code.
    std::string Get(uint32_t property, bool effective = false, const char *index = nullptr)
    {
        ZVErrorListClear(ZVExecutionErrorList);
        ctxt.status = kZVExecStatusNormal;
        ZVExecValue value = {};
        ZVNameRef key = index != nullptr ? Name(index) : nullptr;
        if (!ZVObjectReadProperty(object, ctxt, 0, property, key, effective, value))
        {
            ZVExecValueFree(value);
            return "<fails " + std::to_string(FirstError()) + ">";
        }
        ZVValueRef held = nullptr;
        EXPECT_TRUE(ZVExecValueToValue(ctxt, value.type, &value, held));
        std::string text = Text(held);
        ZVValueRelease(held);
        return text;
    }
    // Sets from a text; "" on success, else "<fails code>".
    std::string Set(uint32_t property, const char *text, bool effective = false, const char *index = nullptr)
    {
        ZVErrorListClear(ZVExecutionErrorList);
        ctxt.status = kZVExecStatusNormal;
        ZVExecValue value = {};
        ZVExecValueSetValue(value, Str(text));
        if (!ZVObjectWriteProperty(object, ctxt, 0, property, index != nullptr ? Name(index) : nullptr, effective,
                                   value))
            return "<fails " + std::to_string(FirstError()) + ">";
        return "";
    }
    uint16_t FirstError() { return FirstErrorCode(); }
    // Sets the empty value as scripts pass "empty" (a value, not a converted text).
    std::string SetEmpty(uint32_t property)
    {
        ZVErrorListClear(ZVExecutionErrorList);
        ctxt.status = kZVExecStatusNormal;
        ZVExecValue value = {};
        value.valueref_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
        value.type = kZVExecValueTagValueRef;
        if (!ZVObjectWriteProperty(object, ctxt, 0, property, nullptr, false, value))
            return "<fails " + std::to_string(FirstError()) + ">";
        return "";
    }
};

struct GetCase
{
    uint32_t property;
    bool effective;
    const char *expected;
};

const GetCase kGetCases[] = {
    {216, false, "OK"},                    // short name
    {215, false, "control \"OK\""},        // name: the base class's type name
    {272, false, "100"},                   // width
    {255, false, "50"},                    // height
    {256, false, "10"},                    // left
    {263, false, "110"},                   // right
    {228, false, "110,70"},                // bottomright
    {257, false, "60,45"},                 // location
    {262, false, "10,20,110,70"},          // rectangle
    {271, false, "true"},                  // visible
    {270, false, "false"},                 // invisible
    {260, false, "true"},                  // enabled
    {261, false, "true"},                  // opaque (the default flags)
    {290, false, "srcCopy"},               // ink 3
    {265, false, "4"},                     // shadowoffset
    {273, false, "2"},                     // borderwidth
    {237, false, ""},                      // forecolor, not set
    {237, true, "black"},                  // effective forecolor: the dispatcher's default
    {238, true, "white"},                  // effective backcolor
    {239, true, "white"},                  // effective hilitecolor
    {240, true, "black"},                  // effective bordercolor
    {288, false, ""},                      // penpattern reads as no value
    {245, false, "\n\n\n\n\n\n\n"},       // colors: eight empty lines
    {513, false, "0"},                     // blendlevel: full opacity
    {295, false, "left"},                  // textalign
    {654, false, ""},                      // textstyle, not set
    {604, false, "native"},                // encoding
};

TEST_F(PropertyTableTest, GettersReadTheObjectRecord)
{
    for (const GetCase &c : kGetCases)
    {
        EXPECT_EQ(Get(c.property, c.effective), c.expected) << c.property << (c.effective ? " effective" : "");
    }
}

TEST_F(PropertyTableTest, MissingRowsAndReadOnlyRowsFailWithTheirCodes)
{
    // No row has the id: 348 on reading, 361 on setting, both false.
    EXPECT_EQ(Get(9999), "<fails 348>");
    EXPECT_EQ(Set(9999, "1"), "<fails 361>");
    // Read-only: number, the derived names, encoding, most effective forms.
    for (uint32_t id : {224u, 216u, 218u, 222u, 604u})
        EXPECT_EQ(Set(id, "1"), "<fails 361>") << id;
    EXPECT_EQ(Set(237, "1,2,3", true), "<fails 361>");
    // An index that is the empty name counts as no index; a real one finds only element rows.
    EXPECT_EQ(Get(216, false, ""), "OK");
    EXPECT_EQ(Get(216, false, "x"), "<fails 348>");
}

TEST_F(PropertyTableTest, SetPathConvertsAndChecksRanges)
{
    // textheight 70000 is outside 16 bits: 453 and unchanged.
    object->textheight = 12;
    EXPECT_EQ(Set(297, "70000"), "<fails 453>");
    EXPECT_EQ(object->textheight, 12);
    // shadowoffset -40000: outside the int16 range.
    EXPECT_EQ(Set(265, "-40000"), "<fails 453>");
    EXPECT_EQ(object->shadowoffset, 4);
    // Within 16 bits but outside the stored signed byte: refused, not cut.
    EXPECT_EQ(Set(265, "200"), "<fails 453>");
    EXPECT_EQ(Get(265), "4");
    EXPECT_EQ(Set(265, "-128"), "");
    EXPECT_EQ(Get(265), "-128");
    // Direct setters.
    EXPECT_EQ(Set(258, "true"), "");
    EXPECT_NE(object->flags & kZVObjectFlagLockLocation, 0u);
    EXPECT_EQ(Set(295, "right"), "");
    EXPECT_EQ(Get(295), "right");
    EXPECT_EQ(Set(295, "middle"), "<fails 854>");
    EXPECT_EQ(Set(223, "65553"), "<fails 453>");
    EXPECT_EQ(object->altid, 0);
    EXPECT_EQ(Set(223, "65535"), "");
    EXPECT_EQ(object->altid, 65535);
    // A setter that is an object operation reaches the object's virtual.
    EXPECT_EQ(Set(237, "1,2,3"), "");
    EXPECT_EQ(Get(237), "1,2,3");
    // Script text, which always ends with a line feed.
    EXPECT_EQ(Set(316, "on mouseUp\nend mouseUp"), "");
    EXPECT_EQ(Get(316), "on mouseUp\nend mouseUp\n");
}

TEST_F(PropertyTableTest, BaseSettersChangeTheRecord)
{
    struct Case
    {
        uint32_t property;
        const char *value;
        const char *read_back;
    };
    const Case cases[] = {
        {273, "255", "255"},      // borderwidth: a byte (300 is refused)
        {284, "5", "5"},          // linesize is the border width
        {513, "30", "30"},        // blendlevel
        {513, "150", "100"},      // opacity 0
        {261, "false", "false"},  // opaque
        {266, "true", "true"},    // threed
        {225, "false", "false"},  // showborder
        {455, "false", "false"},  // showfocusborder
        {313, "true", "true"},    // cantselect
        {260, "false", "false"},  // enabled: the disabled bit inverted
        {259, "false", "false"},  // disabled
        {290, "blendScreen", "blendScreen"},
        {264, "7", "true"},       // shadow: a number turns it on with that offset
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(Set(c.property, c.value), "") << c.property << " " << c.value;
        EXPECT_EQ(Get(c.property), c.read_back) << c.property << " " << c.value;
    }
    EXPECT_EQ(object->shadowoffset, 7);
    EXPECT_EQ(Set(264, "false"), "");
    EXPECT_EQ(Get(264), "false");
    EXPECT_EQ(object->shadowoffset, 7);
    EXPECT_EQ(Set(264, "lots"), "<fails 352>");
    // Invisible hides; visible then reads false.
    EXPECT_EQ(Set(270, "true"), "");
    EXPECT_EQ(Get(271), "false");
    EXPECT_EQ(Set(271, "true"), "");
    EXPECT_EQ(Get(270), "false");
    // The effective cantselect comes from an owner as well.
    TestObject *inner = MakeObject(stack, "inner");
    inner->owner = object;
    object->type = kZVObjectTypeGroup;
    ZVObject *saved = object;
    object = inner;
    EXPECT_EQ(Get(313, true), "true");
    EXPECT_EQ(Get(313), "false");
    object = static_cast<TestObject *>(saved);
}

TEST_F(PropertyTableTest, ColourPixelAndPatternSlots)
{
    EXPECT_EQ(Set(238, "10,20,30"), "");
    EXPECT_EQ(Get(238), "10,20,30");
    EXPECT_EQ(Get(230), "660510");          // backpixel 0x0A141E
    EXPECT_EQ(Get(238, true), "10,20,30");
    // A pattern replaces the colour of its slot; built-in numbers are stored plus 136.
    EXPECT_EQ(Set(247, "5"), "");
    EXPECT_EQ(Get(247), "5");
    EXPECT_EQ(ZVObjectGetPatternSlot(object, kZVColorSlotBack)->id, 141u);
    EXPECT_EQ(Get(238), "");
    EXPECT_EQ(Set(247, "1005"), "");
    EXPECT_EQ(Get(247), "1005");
    EXPECT_EQ(SetEmpty(247), "");
    EXPECT_EQ(Get(247), "");
    // A pixel gives the slot a colour without a name.
    EXPECT_EQ(Set(229, "1056816"), "");     // 0x102030
    EXPECT_EQ(Get(237), "16,32,48");
    EXPECT_EQ(Set(237, "not a colour"), "<fails 415>");
    EXPECT_EQ(Get(237), "16,32,48");
    EXPECT_EQ(Set(237, ""), "");
    EXPECT_EQ(Get(229), "");
    // The lists: missing and empty lines leave their slots alone.
    EXPECT_EQ(Set(245, "1,1,1\n\n3,3,3"), "");
    EXPECT_EQ(Get(245), "1,1,1\n\n3,3,3\n\n\n\n\n");
    EXPECT_EQ(Get(245, true), "1,1,1\nwhite\n3,3,3\nblack\nblack\nblack\nblack\nblack");
    EXPECT_EQ(Set(245, "\n\nbad"), "<fails 415>");
    EXPECT_EQ(Get(239), "3,3,3");
    EXPECT_EQ(Set(254, "\n7\nx\n9"), "");
    EXPECT_EQ(Get(254), "\n7\n\n9\n\n\n\n");
    EXPECT_EQ(Set(254, "1\nx"), "<fails 361>");
    EXPECT_EQ(Get(246), "1");
    // The pen pattern sets slot 0 and still reads as no value.
    EXPECT_EQ(Set(288, "12"), "");
    EXPECT_EQ(Get(288), "");
    EXPECT_EQ(Get(246), "12");
}

TEST_F(PropertyTableTest, TextAttributesAndTheirInheritance)
{
    // Nothing set anywhere: the dispatcher's defaults.
    EXPECT_EQ(Get(296), "");
    EXPECT_EQ(Get(296, true), ZVDispatchDefaultFont != nullptr && !ZVStringIsEmpty(ZVDispatchDefaultFont)
                                  ? Text(ZVDispatchDefaultFont)
                                  : "Helvetica");
    EXPECT_EQ(Get(654, true), "plain");
    // The owner's font is the effective font of an object without its own.
    EXPECT_EQ(Set(296, "Courier,Bold"), "");
    EXPECT_EQ(Get(296), "Courier");
    TestObject *inner = MakeObject(stack, "inner");
    inner->owner = object;
    ZVObject *saved = object;
    object = inner;
    EXPECT_EQ(Get(296), "");
    EXPECT_EQ(Get(296, true), "Courier");
    object = static_cast<TestObject *>(saved);
    // A new text size drops the text height.
    EXPECT_EQ(Set(297, "30"), "");
    EXPECT_EQ(Get(297), "30");
    EXPECT_EQ(Set(298, "18"), "");
    EXPECT_EQ(Get(297), "");
    EXPECT_EQ(Get(297, true), "24");
    EXPECT_EQ(Get(298), "18");
    // The style: as words, and one attribute at a time.
    EXPECT_EQ(Get(654, false, "bold"), "false");
    EXPECT_EQ(Set(654, "bold,italic"), "");
    EXPECT_EQ(Get(654), "bold,italic");
    EXPECT_EQ(Get(654, false, "Italic"), "true");
    EXPECT_EQ(Set(654, "wavy"), "<fails 346>");
    EXPECT_EQ(Get(654), "bold,italic");
    EXPECT_EQ(Set(654, ""), "");
    EXPECT_EQ(Get(654), "");
    ZVErrorListClear(ZVExecutionErrorList);
    ctxt.status = kZVExecStatusNormal;
    ZVExecValue value = {};
    value.bool_value = 1;
    value.type = kZVExecValueTagBool;
    EXPECT_TRUE(ZVObjectWriteProperty(object, ctxt, 0, 654, Name("underline"), false, value));
    EXPECT_EQ(Get(654), "underline");
    EXPECT_EQ(Get(654, false, "wavy"), "<fails 346>");
    // textAlign is always a value.
    EXPECT_EQ(Set(295, "center"), "");
    EXPECT_EQ(Get(295), "center");
    EXPECT_EQ(Get(295, true), "center");
}

TEST_F(PropertyTableTest, GeometrySetters)
{
    // Width 100 at left 10 set to 50: the centre stays, left moves to 35.
    EXPECT_EQ(Set(272, "50"), "");
    EXPECT_EQ(Get(262), "35,20,85,70");
    // With lockLoc the left stays.
    object->flags |= kZVObjectFlagLockLocation;
    EXPECT_EQ(Set(272, "20"), "");
    EXPECT_EQ(Get(262), "35,20,55,70");
    object->flags &= ~kZVObjectFlagLockLocation;
    EXPECT_EQ(Set(255, "0"), "");
    EXPECT_EQ(Get(255), "1");
    // The edges move the rectangle.
    EXPECT_EQ(Set(262, "0,0,30,40"), "");
    EXPECT_EQ(Set(263, "100"), "");
    EXPECT_EQ(Get(256), "70");
    EXPECT_EQ(Set(228, "200,300"), "");
    EXPECT_EQ(Get(262), "170,260,200,300");
    EXPECT_EQ(Set(257, "15,20"), "");
    EXPECT_EQ(Get(257), "15,20");
    // A right edge whose left would leave the 16-bit range is refused, not wrapped.
    EXPECT_EQ(Set(263, "-32760"), "<fails 453>");
    // The effective forms keep the object's margins (none for the base object).
    EXPECT_EQ(Set(262, "1,2,3,4", true), "");
    EXPECT_EQ(Get(262), "1,2,3,4");
    EXPECT_EQ(Set(272, "70000"), "<fails 453>");
}

TEST_F(PropertyTableTest, ThePropertiesArray)
{
    // Without an owner the layer reads 0 (a stand-in stack has no cards to count on).
    object->owner = nullptr;
    ZVErrorListClear(ZVExecutionErrorList);
    ctxt.status = kZVExecStatusNormal;
    ZVArrayRef array = nullptr;
    ASSERT_TRUE(ZVObjectGetPropertyArray(object, ctxt, 362, array)) << FirstErrorCode();
    auto element = [&](const char *key) {
        ZVValueRef value = nullptr;
        if (!ZVArrayFetchElement(array, false, Name(key), value))
            return std::string("<missing>");
        return Text(value);
    };
    EXPECT_EQ(element("name"), "OK");
    EXPECT_EQ(element("rect"), "10,20,110,70");
    EXPECT_EQ(element("id"), std::to_string(object->id));
    EXPECT_EQ(element("ink"), "srcCopy");
    EXPECT_EQ(element("visible"), "true");
    // The keys keep their spelling; what this build has no row for is left out.
    EXPECT_EQ(element("acceleratorKey"), "<missing>");
    ZVValueRelease(array);

    // Setting: the fixed keys first, ids never, unknown keys ignored.
    ZVArrayRef given = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(given));
    auto put = [&](const char *key, const char *text) {
        ZVStringRef value = Str(text);
        EXPECT_TRUE(ZVArrayStoreElement(given, false, Name(key), reinterpret_cast<ZVValueRef>(value)));
        ZVValueRelease(value);
    };
    put("rect", "0,0,40,40");
    put("width", "20");
    put("name", "Renamed");
    put("id", "4242");
    put("noSuchProperty", "x");
    put("opaque", "false");
    put("number", "5");
    uint32_t id = object->id;
    ZVExecValue value = {};
    value.arrayref_value = given;
    value.type = kZVExecValueTagArrayRef;
    ctxt.status = kZVExecStatusNormal;
    EXPECT_TRUE(ZVObjectWriteProperty(object, ctxt, 0, 362, nullptr, false, value));
    EXPECT_EQ(Get(262), "10,0,30,40");
    EXPECT_EQ(Get(216), "Renamed");
    EXPECT_EQ(object->id, id);
    EXPECT_EQ(Get(261), "false");
    object->owner = stack;
}

TEST_F(PropertyTableTest, SettingTheNameSendsNameChanged)
{
    ZVStringRef script = Str("on nameChanged pOld, pNew\n  global gNames\n  put pOld & \">\" & pNew into gNames\n"
                             "end nameChanged\n");
    ASSERT_TRUE(ZVObjectSetScriptText(object, script));
    ZVValueRelease(script);
    EXPECT_EQ(Set(215, "Two\nLines"), "");
    EXPECT_EQ(Get(216), "Two_Lines");
    ZVVariable *names = ZVVariableLookupGlobalWithCString("gNames");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(Text(ZVVariableGetValue(names)), "OK>Two_Lines");
}

// A class whose table repeats textalign (always "center") and adds a row of its own.
void GetCentered(ZVExecContext &, void *, int32_t &r_value) { r_value = 0x200; }
void GetAnswer(ZVExecContext &, void *, uint32_t &r_value) { r_value = 42; }
const ZVPropertyInfo kClassRows[] = {
    {295, false, kZVPropertyTypeEnum, &ZVTextAlignTypeInfo, ZVPropertyAccessorCast(GetCentered), nullptr, false,
     false, 0},
};
const ZVPropertyInfo kMiddleRows[] = {
    {9001, false, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorCast(GetAnswer), nullptr, false, false, 0},
};
const ZVPropertyTable kMiddleTable = {&ZVObjectPropertyTableHeader, 1, kMiddleRows};
const ZVPropertyTable kClassTable = {&kMiddleTable, 1, kClassRows};

class ClassObject : public TestObject
{
public:
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override
    {
        r_count = 1;
        return kClassRows;
    }
};

TEST_F(PropertyTableTest, ClassTablesAreSearchedFirstAlongTheirChain)
{
    ClassObject *derived = new ClassObject();
    derived->owner = stack;
    made.insert(made.begin(), derived);
    ZVObject *saved = object;
    object = derived;
    // Unregistered rows continue with the object table.
    EXPECT_EQ(Get(295), "center");
    EXPECT_EQ(Get(272), "0");
    EXPECT_EQ(Get(9001), "<fails 348>");
    // Registered, the chain goes through the middle table.
    ZVPropertyTableRegister(&kClassTable);
    EXPECT_EQ(Get(9001), "42");
    EXPECT_EQ(Get(295), "center");
    object = static_cast<TestObject *>(saved);
}

TEST_F(PropertyTableTest, TypedShortcutsReadAndSet)
{
    uint32_t width = 0;
    EXPECT_TRUE(ZVObjectGetPropertyUInt32(object, ctxt, 272, width));
    EXPECT_EQ(width, 100u);
    bool visible = false;
    EXPECT_TRUE(ZVObjectGetPropertyBool(object, ctxt, 271, visible));
    EXPECT_TRUE(visible);
    ZVStringRef name = nullptr;
    EXPECT_TRUE(ZVObjectGetPropertyAs(object, ctxt, 216, name));
    EXPECT_EQ(Text(name), "OK");
    ZVValueRelease(name);
    ZVNumberRef number = nullptr;
    EXPECT_TRUE(ZVObjectGetPropertyNumber(object, ctxt, 255, number));
    EXPECT_EQ(Text(number), "50");
    ZVValueRelease(number);
    double left = 0;
    EXPECT_TRUE(ZVObjectGetPropertyDouble(object, ctxt, 256, left));
    EXPECT_EQ(left, 10.0);
    ZVPoint point = {0, 0};
    EXPECT_TRUE(ZVObjectGetPropertyPoint(object, ctxt, 268, point));
    EXPECT_EQ(point.x, 10);
    EXPECT_EQ(point.y, 20);
    EXPECT_TRUE(ZVObjectSetPropertyBool(object, ctxt, 454, true));
    EXPECT_NE(object->flags & kZVObjectFlagTraversalOn, 0u);
    // A failing shortcut leaves the output alone and the status at 0.
    uint32_t untouched = 7;
    EXPECT_FALSE(ZVObjectGetPropertyUInt32(object, ctxt, 9999, untouched));
    EXPECT_EQ(untouched, 7u);
    ctxt.status = kZVExecStatusNormal;
    EXPECT_FALSE(ZVObjectSetPropertyUInt32(object, ctxt, 224, 3));
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    ctxt.status = kZVExecStatusNormal;
    // The string is borrowed: the caller's reference stays good.
    ZVStringRef script = Str("on x\nend x");
    EXPECT_TRUE(ZVObjectSetPropertyString(object, ctxt, 316, script));
    EXPECT_EQ(Text(script), "on x\nend x");
    ZVValueRelease(script);
}

// ---- Custom properties ------------------------------------------------------------------------

// A store standing in for the property sets: (object, set, key) to value, keys caseless.
std::map<std::string, std::string> &Stored()
{
    static std::map<std::string, std::string> stored;
    return stored;
}
std::string Lower(std::string text)
{
    for (char &c : text)
        c = char(tolower((unsigned char)c));
    return text;
}
std::string StoreKey(ZVObject *object, ZVNameRef set, ZVNameRef key)
{
    return std::to_string(uintptr_t(object)) + "/" + Lower(Text(set)) + "/" + Lower(Text(key));
}
// A store of the test's own, its values kept by object, set and key; one that is full keeps none.
class TestStore : public ZVCustomPropertyStore
{
public:
    bool Fetch(ZVObject *object, ZVExecContext &, ZVNameRef set, ZVNameRef key, ZVValueRef &r_value) override
    {
        auto found = Stored().find(StoreKey(object, set, key));
        if (found == Stored().end())
            return false;
        r_value = reinterpret_cast<ZVValueRef>(Str(found->second.c_str()));
        return true;
    }
    bool Store(ZVObject *object, ZVExecContext &, ZVNameRef set, ZVNameRef key, ZVValueRef value) override
    {
        Stored()[StoreKey(object, set, key)] = Text(value);
        return true;
    }
};
class FullStore final : public TestStore
{
public:
    bool Store(ZVObject *, ZVExecContext &, ZVNameRef, ZVNameRef, ZVValueRef) override { return false; }
};

class CustomPropertyTest : public PropertyTableTest
{
protected:
    // The test's store in place of the objects' property sets, which some tests put back.
    ZVCustomPropertyStore *property_sets = ZVTheCustomPropertyStore.Current();
    TestStore store;
    ZVWiredScope<ZVCustomPropertyStore> store_wired{ZVTheCustomPropertyStore, &store};
    void SetUp() override
    {
        PropertyTableTest::SetUp();
        Stored().clear();
        ZVLockMessages = false;
    }
    void TearDown() override
    {
        ZVLockMessages = false;
        PropertyTableTest::TearDown();
    }
    void Script(const char *text)
    {
        ZVStringRef script = Str(text);
        ASSERT_TRUE(ZVObjectSetScriptText(object, script));
        ZVValueRelease(script);
    }
    std::string Read(const char *set, const char *key)
    {
        ctxt.status = kZVExecStatusNormal;
        ZVExecValue value = {};
        if (!ZVObjectReadCustomProperty(object, ctxt, Name(set), Name(key), value))
            return "<fails>";
        ZVValueRef held = nullptr;
        EXPECT_TRUE(ZVExecValueToValue(ctxt, value.type, &value, held));
        std::string text = Text(held);
        ZVValueRelease(held);
        return text;
    }
    bool Write(const char *set, const char *key, const char *text)
    {
        ctxt.status = kZVExecStatusNormal;
        ZVExecValue value = {};
        ZVExecValueSetValue(value, Str(text));
        bool done = ZVObjectWriteCustomProperty(object, ctxt, Name(set), Name(key), value);
        ZVExecValueFree(value);
        return done;
    }
    std::string Global(const char *name)
    {
        ZVVariable *variable = ZVVariableLookupGlobalWithCString(name);
        return variable == nullptr ? "<none>" : Text(ZVVariableGetValue(variable));
    }
};

TEST_F(CustomPropertyTest, WithoutHandlersTheStoredValuesAreReadAndWritten)
{
    // Nothing stored: the empty string, and the read succeeds.
    EXPECT_EQ(Read("", "uFoo"), "");
    EXPECT_TRUE(Write("", "uFoo", "bar"));
    EXPECT_EQ(Read("", "ufoo"), "bar");
    // A set and a key: setting one makes it.
    EXPECT_TRUE(Write("mySet", "k", "v"));
    EXPECT_EQ(Read("myset", "K"), "v");
    EXPECT_EQ(Read("otherSet", "k"), "");
    // A store that cannot hold the value says so.
    FullStore full;
    ZVWiredScope<ZVCustomPropertyStore> full_wired(ZVTheCustomPropertyStore, &full);
    EXPECT_FALSE(Write("", "uLost", "x"));
    EXPECT_EQ(FirstErrorCode(), 361);
    EXPECT_EQ(Read("", "uLost"), "");
}

TEST_F(CustomPropertyTest, TheObjectsPropertySetsHoldTheValues)
{
    ZVWiredScope<ZVCustomPropertyStore> sets_wired(ZVTheCustomPropertyStore, property_sets);
    ZVObjectPropertySet *set = nullptr;
    EXPECT_EQ(Read("mySet", "k"), "");
    EXPECT_FALSE(ZVObjectFindPropSet(object, Name("mySet"), true, set));
    EXPECT_TRUE(Write("mySet", "k", "v"));
    EXPECT_TRUE(ZVObjectFindPropSet(object, Name("myset"), true, set));
    EXPECT_EQ(Read("mySet", "K"), "v");
    EXPECT_TRUE(Write("", "uFoo", "in the current set"));
    EXPECT_EQ(Read("", "ufoo"), "in the current set");
    EXPECT_EQ(Read("mySet", "uFoo"), "");
    // With caseSensitive on, keys are compared exactly.
    ctxt.case_sensitive = 1;
    EXPECT_EQ(Read("", "ufoo"), "");
    EXPECT_EQ(Read("", "uFoo"), "in the current set");
    ctxt.case_sensitive = 0;
    ZVObjectDeletePropSets(object);
}

TEST_F(CustomPropertyTest, HandlersAnswerAndMayPassToTheStoredValue)
{
    Script("getprop uFoo\n  return \"from handler\"\nend uFoo\n"
           "getprop uPassed\n  pass uPassed\nend uPassed\n"
           "setprop uSet pValue\n  global gSeen\n  put pValue into gSeen\nend uSet\n"
           "getprop mySet[pKey]\n  return \"key \" & pKey\nend mySet\n");
    EXPECT_TRUE(Write("", "uPassed", "stored"));
    EXPECT_EQ(Read("", "uFoo"), "from handler");
    EXPECT_EQ(Read("", "uPassed"), "stored");
    // A set's handler gets the key as its parameter.
    EXPECT_EQ(Read("mySet", "alpha"), "key alpha");
    // A setProp handler that does not pass keeps the value from the store.
    EXPECT_TRUE(Write("", "uSet", "42"));
    EXPECT_EQ(Global("gSeen"), "42");
    EXPECT_EQ(Read("", "uSet"), "");
    // With messages locked the handlers are not asked.
    ZVLockMessages = true;
    EXPECT_EQ(Read("", "uFoo"), "");
    EXPECT_TRUE(Write("", "uSet", "direct"));
    EXPECT_EQ(Read("", "uSet"), "direct");
}

TEST_F(CustomPropertyTest, ReadingThroughAHandlerKeepsTheCallersResult)
{
    Script("getprop uFoo\n  return 42\nend uFoo\n");
    ZVStringRef kept = Str("kept");
    ZVResultSetValue(kept);
    ZVValueRelease(kept);
    EXPECT_EQ(Read("", "uFoo"), "42");
    EXPECT_EQ(Global("ZVresult"), "kept");
    // And the state the send changed is back.
    EXPECT_EQ(ZVExecContextStack.depth, 0);
}

TEST_F(CustomPropertyTest, AFullContextStackStillSendsGetProp)
{
    Script("getprop uFoo\n  return \"ran\"\nend uFoo\n");
    uint16_t saved = ZVExecContextStack.depth;
    ZVExecContextStack.depth = kZVContextStackSize;
    EXPECT_EQ(Read("", "uFoo"), "ran");
    EXPECT_EQ(ZVExecContextStack.depth, kZVContextStackSize);
    ZVExecContextStack.depth = saved;
    // The send puts the default stack and the target back.
    ZVObject *target_before = ZVTarget;
    ZVStack *default_before = ZVDefaultStack;
    EXPECT_EQ(Read("", "uFoo"), "ran");
    EXPECT_EQ(ZVTarget, target_before);
    EXPECT_EQ(ZVDefaultStack, default_before);
}

TEST_F(CustomPropertyTest, AGetPropHandlerReadingItsOwnPropertyReachesTheStoredValue)
{
    Script("getprop uFoo\n  return \"<\" & the uFoo of me & \">\"\nend uFoo\n");
    EXPECT_TRUE(Write("", "uFoo", "inner"));
    EXPECT_EQ(Read("", "uFoo"), "<inner>");
}

TEST_F(CustomPropertyTest, SetsAsAWholeThroughTheirProperties)
{
    ZVWiredScope<ZVCustomPropertyStore> sets_wired(ZVTheCustomPropertyStore, property_sets);
    // No sets yet: empty keys, no current set, no set names.
    EXPECT_EQ(Get(644), "");
    EXPECT_EQ(Get(360), "");
    EXPECT_EQ(Get(361), "");
    EXPECT_TRUE(Write("", "a", "1"));
    EXPECT_EQ(Set(644, "a\nb"), "");
    EXPECT_EQ(Get(644), "a\nb");
    EXPECT_EQ(Read("", "a"), "1");
    EXPECT_EQ(Read("", "b"), "");
    // An element row names the set.
    EXPECT_EQ(Set(644, "x\ny", false, "other"), "");
    EXPECT_EQ(Get(644, false, "other"), "x\ny");
    EXPECT_EQ(Get(644, false, "missing"), "");
    EXPECT_EQ(Get(361), "other");
    // Making a set current puts it first; the keys then are its keys.
    EXPECT_EQ(Set(360, "other"), "");
    EXPECT_EQ(Get(360), "other");
    EXPECT_EQ(Get(644), "x\ny");
    EXPECT_EQ(Set(360, "fresh"), "");
    EXPECT_EQ(Get(644), "");
    EXPECT_EQ(Get(361), "fresh\nother");
    // Rebuilding the list drops the sets not named and keeps the default set's contents.
    EXPECT_EQ(Set(361, "other\nnew"), "");
    EXPECT_EQ(Get(361), "other\nnew");
    EXPECT_EQ(Get(360), "");
    EXPECT_EQ(Get(644), "a\nb");
    EXPECT_EQ(Get(644, false, "other"), "x\ny");
    EXPECT_EQ(Get(644, false, "fresh"), "");
    // Empty keys empty the set.
    EXPECT_EQ(Set(644, "", false, "other"), "");
    EXPECT_EQ(Get(644, false, "other"), "");
    // customProperties copies the array out; a value that is no array empties the set.
    ZVErrorListClear(ZVExecutionErrorList);
    ctxt.status = kZVExecStatusNormal;
    ZVValueRef array = nullptr;
    ASSERT_TRUE(ZVObjectGetPropertyAnyValue(object, ctxt, 645, array));
    EXPECT_EQ(ZVValueGetTypeCode(array), kZVValueTypeCodeArray);
    EXPECT_EQ(Set(645, "not an array"), "");
    EXPECT_EQ(Get(644), "");
    EXPECT_TRUE(ZVObjectSetPropertyAnyValue(object, ctxt, 645, array));
    EXPECT_EQ(Get(644), "a\nb");
    ZVValueRelease(array);
    ZVObjectDeletePropSets(object);
}

// ---- Global properties ------------------------------------------------------------------------

std::string GetGlobal(ZVExecContext &ctxt, uint32_t property)
{
    ctxt.status = kZVExecStatusNormal;
    ZVErrorListClear(ZVExecutionErrorList);
    const ZVPropertyInfo *row = GlobalRow(property);
    if (row == nullptr)
        return "<no row>";
    ZVPropertyTarget target = {nullptr, 0, nullptr};
    ZVExecValue value = {};
    ZVPropertyInfoGetValue(ctxt, row, &target, value);
    if (ZVExecContextHasError(ctxt))
        return "<fails " + std::to_string(FirstErrorCode()) + ">";
    ZVValueRef held = nullptr;
    ZVExecValueToValue(ctxt, value.type, &value, held);
    std::string text = Text(held);
    ZVValueRelease(held);
    return text;
}

std::string SetGlobal(ZVExecContext &ctxt, uint32_t property, const char *text)
{
    ctxt.status = kZVExecStatusNormal;
    ZVErrorListClear(ZVExecutionErrorList);
    ZVPropertyTarget target = {nullptr, 0, nullptr};
    ZVExecValue value = {};
    ZVExecValueSetValue(value, Str(text));
    ZVPropertyInfoSetValue(ctxt, GlobalRow(property), &target, value);
    if (!ZVExecContextHasError(ctxt))
        return "";
    return "<fails " + std::to_string(FirstErrorCode()) + ">";
}

TEST_F(PropertyTableTest, GlobalRowsReachTheirRoutinesAndSettings)
{
    EXPECT_EQ(GetGlobal(ctxt, 13), ",");         // itemdelimiter
    EXPECT_EQ(SetGlobal(ctxt, 13, ";"), "");
    EXPECT_EQ(GetGlobal(ctxt, 13), ";");
    EXPECT_EQ(GetGlobal(ctxt, 9), "false");      // casesensitive
    // Settings of the engine.
    bool saved_lock = ZVLockMessages;
    EXPECT_EQ(SetGlobal(ctxt, 32, "true"), "");  // lockmessages
    EXPECT_TRUE(ZVLockMessages);
    EXPECT_EQ(GetGlobal(ctxt, 32), "true");
    ZVLockMessages = saved_lock;
    uint16_t saved_mode = ZVSelectionMode;
    EXPECT_EQ(SetGlobal(ctxt, 171, "surround"), "");
    EXPECT_EQ(ZVSelectionMode, 0);
    EXPECT_EQ(GetGlobal(ctxt, 171), "surround");
    ZVSelectionMode = saved_mode;
    // Out of a 16-bit setting's range: refused.
    EXPECT_EQ(SetGlobal(ctxt, 119, "70000"), "<fails 453>"); // dragdelta
    // The idle rate is 32-bit.
    uint32_t saved_idle = ZVIdleRate;
    EXPECT_EQ(SetGlobal(ctxt, 46, "70000"), "");
    EXPECT_EQ(GetGlobal(ctxt, 46), "70000");
    ZVIdleRate = saved_idle;
    // State other layers keep.
    bool saved_watch = ZVMessageMessages;
    EXPECT_EQ(SetGlobal(ctxt, 187, "true"), "");             // messagemessages
    EXPECT_TRUE(ZVMessageMessages);
    ZVMessageMessages = saved_watch;
    EXPECT_EQ(GetGlobal(ctxt, 278), "");                     // fillback reads empty
    EXPECT_EQ(SetGlobal(ctxt, 278, "anything"), "");
    EXPECT_EQ(GetGlobal(ctxt, 212), "");                     // no stacks in use
    EXPECT_EQ(GetGlobal(ctxt, 288), std::to_string(ZVPenPattern)); // penpat
    ZVStack *saved_default = ZVDefaultStack;
    ZVDefaultStack = nullptr;
    EXPECT_EQ(GetGlobal(ctxt, 26), "");                      // defaultstack
    ZVDefaultStack = reinterpret_cast<ZVStack *>(stack);
    EXPECT_EQ(GetGlobal(ctxt, 26), "Main");
    ZVDefaultStack = saved_default;
    // The recording settings keep what is set, by their words.
    EXPECT_EQ(SetGlobal(ctxt, 182, "wave"), "");             // recordformat
    EXPECT_EQ(GetGlobal(ctxt, 182), "wave");
    // The printer's reach the Printing module: a display without a user interface has a
    // printer of no name, which knows no other.
    EXPECT_EQ(GetGlobal(ctxt, 94), "");                      // printername
    EXPECT_EQ(SetGlobal(ctxt, 94, "lp"), "");
    EXPECT_EQ(GetGlobal(ctxt, 94), "");
}

TEST_F(PropertyTableTest, RecursionLimitIsAThirtyTwoBitProperty)
{
    uint32_t saved = ZVEngineRecursionLimit;
    ZVEngineRecursionLimit = 400000;
    EXPECT_EQ(GetGlobal(ctxt, 50), "400000");
    // Above 65535 the value reaches the routine (which may clamp it to the stack) without 453.
    EXPECT_EQ(SetGlobal(ctxt, 50, "300000"), "");
    ZVEngineRecursionLimit = saved;
}

TEST_F(PropertyTableTest, SettingTheRandomSeedStartsTheSequenceOver)
{
    uint32_t saved = ZVRandomSeed;
    ASSERT_EQ(SetGlobal(ctxt, 160, "12345"), "");
    EXPECT_EQ(GetGlobal(ctxt, 160), "12345");
    double first = ZVRandomNext(), second = ZVRandomNext();
    ASSERT_EQ(SetGlobal(ctxt, 160, "12345"), "");
    EXPECT_EQ(ZVRandomNext(), first);
    EXPECT_EQ(ZVRandomNext(), second);
    ZVRandomSeed = saved;
    ZVRandomReseed();
}

// Through the script language: the property expression reaches both tables.
TEST_F(PropertyTableTest, ScriptsReachObjectAndGlobalProperties)
{
    struct Case
    {
        const char *expression;
        const char *expected;
    };
    const Case cases[] = {
        {"the short name of me", "OK"},
        {"the width of me", "100"},
        {"the effective width of me", "100"},
        {"the bottomRight of me", "110,70"},
        {"the ink of me", "srcCopy"},
        {"the itemDelimiter", ","},
        {"the recursionLimit > 65535", "true"},
    };
    uint32_t saved = ZVEngineRecursionLimit;
    ZVEngineRecursionLimit = 400000;
    for (const Case &c : cases)
    {
        ZVStringRef text = Str(c.expression);
        ZVValueRef value = nullptr;
        ctxt.status = kZVExecStatusNormal;
        ZVObjectEvalExpression(object, ctxt, text, value);
        EXPECT_EQ(Text(value), c.expected) << c.expression;
        ZVValueRelease(value);
        ZVValueRelease(text);
    }
    ZVEngineRecursionLimit = saved;
}

// The script language's property expression decides by word whether a property is global; each
// word of the global table must read as a global property, or the row could never be reached.
TEST_F(PropertyTableTest, EveryGlobalWordReadsAsAGlobalProperty)
{
    for (uint32_t i = 0; i < ZVGlobalPropertyRowCount; i++)
    {
        if (ZVGlobalPropertyRows[i].is_array_prop)
            continue;
        std::string all = ZVGlobalPropertyRowWords[i];
        for (size_t start = 0;;)
        {
            size_t slash = all.find('/', start);
            std::string word = all.substr(start, slash - start);
            // The folder properties read with the word "folder" after them.
            uint32_t id = ZVGlobalPropertyRows[i].property;
            std::string expression = "the " + word + (id >= 619 && id <= 623 ? " folder" : "");
            // Parsed only: reading some of them needs layers this build does not have.
            std::string script = "on t\n  get " + expression + "\nend t\n";
            ZVStringRef text = Str(script.c_str());
            ASSERT_TRUE(ZVObjectSetScriptText(object, text));
            ZVValueRelease(text);
            EXPECT_TRUE(ZVObjectParseScript(object, false, true)) << expression;
            ZVErrorListClear(ZVParseErrorList);
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }
    ZVErrorListClear(ZVParseErrorList);
    ZVErrorListClear(ZVExecutionErrorList);
}

// Layer and number on a real card: positions in layer order, among all controls and among those
// of the object's own type.
class LayerTest : public stacktest::StackFixture
{
protected:
    // The card's objects are no controls of the engine's classes.
    TestRedrawControls test_controls;
    ZVWiredScope<ZVRedrawControls> drawing{ZVTheRedrawControls, &test_controls};
};

std::string ReadAsText(ZVObject *object, ZVExecContext &ctxt, uint32_t property)
{
    ctxt.status = kZVExecStatusNormal;
    ZVStringRef text = nullptr;
    if (!ZVObjectGetPropertyAs(object, ctxt, property, text))
        return "<fails " + std::to_string(FirstErrorCode()) + ">";
    std::string result = stacktest::Text(text);
    ZVValueRelease(text);
    return result;
}

TEST_F(LayerTest, LayerAndNumberFollowTheCardsOrder)
{
    ZVStack *stack = MakeStack("s", 1);
    ZVCard *card = stack->cards;
    stacktest::TestControl *b1 = Place(stack, card, kZVObjectTypeButton, "b1");
    stacktest::TestControl *f1 = Place(stack, card, kZVObjectTypeField, "f1");
    stacktest::TestControl *b2 = Place(stack, card, kZVObjectTypeButton, "b2");
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, b1, nullptr, nullptr);
    EXPECT_EQ(ReadAsText(b1, ctxt, 452), "1");
    EXPECT_EQ(ReadAsText(f1, ctxt, 452), "2");
    EXPECT_EQ(ReadAsText(b2, ctxt, 452), "3");
    EXPECT_EQ(ReadAsText(b1, ctxt, 224), "1");
    EXPECT_EQ(ReadAsText(f1, ctxt, 224), "1");
    EXPECT_EQ(ReadAsText(b2, ctxt, 224), "2");
    // Relayering through the property (on the open card): "bottom" is layer 1.
    stack->open();
    ZVStringRef bottom = stacktest::Str("bottom");
    EXPECT_TRUE(ZVObjectSetPropertyString(b2, ctxt, 452, bottom));
    ZVValueRelease(bottom);
    EXPECT_EQ(ReadAsText(b2, ctxt, 452), "1");
    EXPECT_EQ(ReadAsText(b1, ctxt, 452), "2");
    EXPECT_EQ(ReadAsText(b2, ctxt, 224), "1");
    ZVStringRef bad = stacktest::Str("high");
    ctxt.status = kZVExecStatusNormal;
    EXPECT_FALSE(ZVObjectSetPropertyString(b2, ctxt, 452, bad));
    ZVValueRelease(bad);
    // A card that is not there.
    ZVErrorListClear(ZVExecutionErrorList);
    ctxt.status = kZVExecStatusNormal;
    ZVExecValue value = {};
    EXPECT_FALSE(ZVObjectReadProperty(b1, ctxt, 99999, 452, nullptr, false, value));
    EXPECT_EQ(FirstErrorCode(), 88);
    stack->close();
    ZVExecContextDestroy(ctxt);
}

TEST_F(LayerTest, SettingTheIdKeepsTheCardsReferencesAndRefusesATakenId)
{
    ZVStack *stack = MakeStack("s", 2);
    ZVCard *first = stack->cards;
    ZVCard *second = static_cast<ZVCard *>(first->next);
    stacktest::TestControl *b1 = Place(stack, first, kZVObjectTypeButton, "b1");
    stacktest::TestControl *b2 = Place(stack, first, kZVObjectTypeButton, "b2");
    ASSERT_TRUE(ZVCardAppendRefId(second, b1->id));
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, b1, nullptr, nullptr);
    uint32_t old_id = b1->id;
    uint32_t counter = stack->id;
    EXPECT_TRUE(ZVObjectSetPropertyUInt32(b1, ctxt, 219, counter + 100));
    EXPECT_EQ(b1->id, counter + 100);
    EXPECT_EQ(stack->id, counter + 100);
    EXPECT_FALSE(ZVCardReferencesId(first, old_id));
    EXPECT_TRUE(ZVCardReferencesId(first, counter + 100));
    EXPECT_TRUE(ZVCardReferencesId(second, counter + 100));
    // An id another control has is refused.
    ZVErrorListClear(ZVExecutionErrorList);
    ctxt.status = kZVExecStatusNormal;
    EXPECT_FALSE(ZVObjectSetPropertyUInt32(b2, ctxt, 219, counter + 100));
    EXPECT_EQ(FirstErrorCode(), 257);
    EXPECT_NE(b2->id, counter + 100);
    // 0 and the same id change nothing.
    ctxt.status = kZVExecStatusNormal;
    EXPECT_TRUE(ZVObjectSetPropertyUInt32(b2, ctxt, 219, 0));
    EXPECT_NE(b2->id, 0u);
    ZVExecContextDestroy(ctxt);
}

} // namespace
