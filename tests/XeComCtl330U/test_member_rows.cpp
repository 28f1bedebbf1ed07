// The rows of every member table the library makes: each property names its parser, its
// default and what it changes on the window; each event has one signature, and an event
// of the common numbers is one of the shared rows; accessors made from rows keep what
// is set; the one parser of each value kind.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "XeComCtl/Xe_ComEvents.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "components/XeButton/Xe_Button.h"
#include "components/XeCheckBox/Xe_CheckBox.h"
#include "components/XeEdit/Xe_Edit.h"
#include "components/XeImage/Xe_Image.h"
#include "components/XeMaskEdit/Xe_MaskEdit.h"
#include "components/XeShape/Xe_Shape.h"
#include "components/XeStatic/Xe_Static.h"
#include "components/XeTextArea/Xe_TextArea.h"
#include "table_fixtures.h"

namespace {

using xecomtest::U8;

// A null usage gives false. The name must be followed at once by an opening bracket, so for the
// name OnChar the usage "OnChar(obj)" passes, while "OnCharChanged(obj)" fails because its
// character at index 6 is C.
bool StartsWithName(const WCHAR* usage, const WCHAR* name) {
    int n = 0;
    while (name[n] && n < XE_EXPR_NAME_LEN) ++n;
    // The order of the tests matters: usage[n] is read only after the first n characters have
    // matched, so the index still lies inside the usage text.
    return usage && xe_strnicmp2W(usage, name, n) == 0 && usage[n] == u'(';
}

// Walks the registry of tables and checks the facts kept beside each property row, where Unset or
// null marks something a row has left out.
TEST(MemberRows, EveryPropertyNamesItsParserDefaultAndWindowEffect) {
    int tables = 0, rows = 0, made = 0;
    for (const Xe_ComTableInfo* info : Xe_ComTableInfo::All()) {
        // This check is what makes the static_cast below valid, since the cast itself verifies
        // nothing.
        if (info->RowKind() != Xe_ComRowKind::Properties) continue;
        const auto* table = static_cast<const Xe_ComPropTable*>(info);
        SCOPED_TRACE(table->Owner());
        ++tables;
        // There is one facts entry for each row; a table where the counts differ ends the test
        // here, as its facts could not be paired with its rows.
        ASSERT_EQ((size_t)table->Count(), table->Facts().size());
        for (const Xe_ComPropFacts& facts : table->Facts()) {
            SCOPED_TRACE(U8(facts.name));
            ++rows;
            EXPECT_NE(Xe_ComParse::Unset, facts.parse) << "parser of kind " << facts.valueKind;
            EXPECT_NE(nullptr, facts.defaultText) << "default";
            EXPECT_NE(Xe_ComEffect::Unset, facts.effect) << "window effect";
            // A row without a setter changes nothing; a style row says whether its bits
            // are on.
            if (!facts.hasSetter) {
                EXPECT_EQ(Xe_ComEffect::Stored, facts.effect);
            }
            // Only a restyling row that names style bits needs styleOn; one with style 0 passes
            // without it.
            if (facts.effect == Xe_ComEffect::Restyle && facts.style) {
                EXPECT_NE(nullptr, facts.styleOn);
            }
            if (facts.made) ++made;
        }
    }
    // The checks above sit inside loops, so an empty registry would pass them all; these floors
    // make that fail.
    EXPECT_GE(tables, 20);
    EXPECT_GT(made, 0);
    // Recorded in the test's result output for information; neither number is compared with
    // anything.
    RecordProperty("property_rows", rows);
    RecordProperty("rows_with_made_accessors", made);
}

TEST(MemberRows, EveryEventHasOneSignatureAndCommonEventsAreSharedRows) {
    int tables = 0;
    for (const Xe_ComTableInfo* info : Xe_ComTableInfo::All()) {
        if (info->RowKind() != Xe_ComRowKind::Events) continue;
        const auto* table = static_cast<const Xe_ComEventTable*>(info);
        SCOPED_TRACE(table->Owner());
        ++tables;
        for (const _EXPR_OBJEVENT_INFO& row : table->Stored()) {
            SCOPED_TRACE(U8(row.name));
            // Ends the test on a null usage, because the lines below convert it to text for their
            // messages.
            ASSERT_NE(nullptr, row.usage);
            EXPECT_TRUE(StartsWithName(row.usage, row.name)) << U8(row.usage);
            // An event of the numbers components and forms share is one of the shared
            // rows, word for word.
            if (row.eventNo < XE_EVENT_ONCHAR) continue;
            // One shared row must agree in every compared field at once: number, name, both words,
            // usage and group. Two shared rows that each match in part do not add up to a match.
            bool shared = false;
            for (const _EXPR_OBJEVENT_INFO* one : XeComEv::kAll)
                shared |= one->eventNo == row.eventNo && U8(one->name) == U8(row.name) &&
                          one->argWord == row.argWord && one->secondWord == row.secondWord &&
                          xe_strcmp2W(one->usage, row.usage) == 0 && one->group == row.group;
            EXPECT_TRUE(shared) << U8(row.usage);
        }
    }
    EXPECT_GE(tables, 20);
}

TEST(MemberRows, TheSharedEventRowsAreEachWrittenOnce) {
    std::map<std::string, std::string> seen;
    for (const _EXPR_OBJEVENT_INFO* row : XeComEv::kAll) {
        SCOPED_TRACE(U8(row->usage));
        EXPECT_TRUE(StartsWithName(row->usage, row->name));
        // The event number is left out of the key, so two rows that differ only in their number
        // still count as written twice. The separators keep neighbouring numbers apart: 1,23 and
        // 12,3 would otherwise both read 123.
        const std::string key = U8(row->name) + "|" + U8(row->usage) + "|" +
                                std::to_string(row->argWord) + "," +
                                std::to_string(row->secondWord) + "," + std::to_string(row->group);
        EXPECT_TRUE(seen.emplace(key, U8(row->name)).second) << "written twice";
    }
}

// Accessors made from a row give back what a script set, in the form its kind answers.
TEST(MemberRows, MadeAccessorsKeepWhatIsSet) {
    // Owns a component that is constructed but never created, so the accessors run here without a
    // window.
    struct Component {
        const char* name;
        std::unique_ptr<Xe_Component> object;
    };
    // Only the components listed here are exercised; a class left out has its made accessors
    // unchecked by this test.
    std::vector<Component> components;
    components.push_back({"Xe_Edit", std::make_unique<Xe_Edit>()});
    components.push_back({"Xe_MaskEdit", std::make_unique<Xe_MaskEdit>()});
    components.push_back({"Xe_TextArea", std::make_unique<Xe_TextArea>()});
    components.push_back({"Xe_Button", std::make_unique<Xe_Button>()});
    components.push_back({"Xe_CheckBox", std::make_unique<Xe_CheckBox>()});
    components.push_back({"Xe_Static", std::make_unique<Xe_Static>()});
    components.push_back({"Xe_Image", std::make_unique<Xe_Image>()});
    components.push_back({"Xe_Shape", std::make_unique<Xe_Shape>()});
    int checked = 0;
    for (Component& c : components) {
        SCOPED_TRACE(c.name);
        const _EXPR_OBJPROP_INFO* rows = c.object->GetObjPropertyMap();
        const int count = c.object->GetObjPropMapCount();
        const Xe_ComPropTable* table = nullptr;
        // The table is found by the address of its rows, not by its owner's name: the component
        // must answer the very array that the table stores.
        for (const Xe_ComTableInfo* info : Xe_ComTableInfo::All())
            if (info->RowKind() == Xe_ComRowKind::Properties &&
                static_cast<const Xe_ComPropTable*>(info)->Stored().data() == rows)
                table = static_cast<const Xe_ComPropTable*>(info);
        ASSERT_NE(nullptr, table);
        for (const Xe_ComPropFacts& facts : table->Facts()) {
            // Rows with accessors written by hand may convert or refuse a value, so the round trip
            // below is not asked of them.
            if (!facts.made) continue;
            SCOPED_TRACE(U8(facts.name));
            const int at = FindObjPropFuncIdx(rows, count, facts.name);
            ASSERT_GE(at, 0);
            Xe_Object& self = *c.object;
            Xe_Variant set, got;
            switch (facts.parse) {
            case Xe_ComParse::Bool:
            case Xe_ComParse::NotFalse:
                // The four texts alternate on, off, on, off, so a setter that ignores its value
                // cannot pass by leaving the previous state in place.
                for (const WCHAR* text : {u"true", u"FALSE", u"1", u"0"}) {
                    EXPECT_EQ(0, (self.*rows[at].setter)(nullptr, Xe_Variant(text)));
                    EXPECT_EQ(0, (self.*rows[at].getter)(nullptr, got));
                    // The expected state comes from the first character alone and fits just these
                    // four spellings: "True" added to the list would be expected as off.
                    const bool on = text[0] == u't' || text[0] == u'1';
                    EXPECT_EQ(on ? 1 : 0, got.ToInteger()) << U8(text);
                }
                break;
            case Xe_ComParse::BoolText:
                // This kind answers text, and in capitals however it was set: "True" comes back as
                // "TRUE".
                EXPECT_EQ(0, (self.*rows[at].setter)(nullptr, Xe_Variant(u"True")));
                EXPECT_EQ(0, (self.*rows[at].getter)(nullptr, got));
                EXPECT_EQ("TRUE", U8(got.ToString()));
                break;
            case Xe_ComParse::Number:
                EXPECT_EQ(0, (self.*rows[at].setter)(nullptr, Xe_Variant((LONG)17)));
                EXPECT_EQ(0, (self.*rows[at].getter)(nullptr, got));
                EXPECT_EQ(17, got.ToInteger());
                break;
            // Any parser kind without a case of its own lands here and must keep free text with
            // its letter case; a new kind that converts its text needs its own case above.
            default:
                EXPECT_EQ(0, (self.*rows[at].setter)(nullptr, Xe_Variant(u"Mixed Case")));
                EXPECT_EQ(0, (self.*rows[at].getter)(nullptr, got));
                EXPECT_EQ("Mixed Case", U8(got.ToString()));
                break;
            }
            ++checked;
        }
    }
    EXPECT_GE(checked, 20);
}

TEST(ValueKinds, OneParserPerKind) {
    // Each text goes through both parsers with the same fallback, and a word of the other axis
    // counts as unknown: "Left" with fallback 1 gives align 0 but valign 1. For a known word the
    // fallback differs from the expected result, so falling back cannot pass for parsing.
    struct AlignCase {
        const WCHAR* text;
        int fallback, align, valign;
    } aligns[] = {
        {u"Left", 1, 0, 1},   {u"CENTER", 0, 1, 0}, {u"right", 0, 2, 0},   {u"Top", 1, 1, 0},
        {u"middle", 0, 0, 1}, {u"BOTTOM", 1, 1, 2}, {u"", 2, 2, 2},        {u"centre", 0, 0, 0},
        {u" left", 1, 1, 1},  {u"Lef", 2, 2, 2},    {u"Leftish", 1, 1, 1},
    };
    for (const AlignCase& c : aligns) {
        SCOPED_TRACE(U8(c.text));
        EXPECT_EQ(c.align, XeComParseAlign(Xe_WString(c.text), c.fallback));
        EXPECT_EQ(c.valign, XeComParseVAlign(Xe_WString(c.text), c.fallback));
    }
    // The index counts from 0 through the comma-separated list, ignoring case and matching whole
    // entries. Empty text matches only an empty entry: the leading comma in ",ARROW,IBEAM" makes
    // one at index 0, while "3D,Flat" has none and gives -1.
    struct ChoiceCase {
        const WCHAR* choices;
        const WCHAR* text;
        int index;
    } choices[] = {
        {u"3D,Flat", u"flat", 1},
        {u"3D,Flat", u"3d", 0},
        {u"3D,Flat", u"Fla", -1},
        {u"3D,Flat", u"", -1},
        {u",ARROW,IBEAM", u"", 0},
        {u",ARROW,IBEAM", u"ibeam", 2},
        {u"POP,PUSH,SELECT,DISABLE", u"DISABLE", 3},
        {u"", u"x", -1},
    };
    for (const ChoiceCase& c : choices) {
        SCOPED_TRACE(U8(c.text));
        EXPECT_EQ(c.index, XeComParseChoice(c.choices, Xe_WString(c.text)));
    }
    EXPECT_EQ(-1, XeComParseChoice(nullptr, Xe_WString(u"x")));
    // The text is in red, green, blue order but the result holds red in its lowest byte, so ff at
    // the front of the text ends up as 0x0000ff.
    EXPECT_EQ((LONG)0x0000ff, XeComParseColour(Xe_WString(u"#ff0000")));
    // -1 means no colour, whether the text is empty or spells -1 itself.
    EXPECT_EQ(-1, XeComParseColour(Xe_WString(u"")));
    EXPECT_EQ(-1, XeComParseColour(Xe_WString(u"-1")));
}

} // namespace
