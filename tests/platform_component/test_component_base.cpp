// The component base: its life from construction to destruction, its properties in
// form documents and its script interface.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <set>
#include <thread>
#include <vector>
#include <string>

#include "platform/Service/Component/Common/Xe_ComponentPrivate.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "component_fixtures.h"

namespace {

// The casts are needed: these literals are larger than INT_MAX, so without a cast each would be a
// narrowing conversion in an enum based on int and would not compile. As ints they are negative.
enum : int {
    kNoProperty = (int)0x83b01004,
    kArgument = (int)0x83b01008,
    kEmptyId = (int)0x83b01018,
};

// Pairs are added in the order written, and tests with a repeated name rely on it: swapping id and
// ID in the braces swaps which value wins after loading.
Xe_NamedStrList Attrs(std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> pairs) {
    Xe_NamedStrList list;
    for (auto& p : pairs) list.AddStr(p.first, p.second, 0);
    return list;
}

// The form is declared before the component, so it is destroyed after it. The component holds a
// pointer to the form from SetUp, and the reverse order would leave that pointer dangling while
// the component is torn down.
class ComponentTest : public testing::Test {
protected:
    // The component is linked to its form but not created. A test therefore starts in the state
    // before creation and calls CreateComponent itself when it needs the behaviour that follows.
    void SetUp() override { c.InitObject(&form, u"Button"); }
    RecordingForm form;
    HookComponent c;
};

// ---- life

TEST_F(ComponentTest, BeforeCreationSettersOnlyStore) {
    // IsInit answers 1 until CreateComponent has run; EmptyIdIsRefusedButCreationGoesOn sees it at
    // 0 afterwards.
    EXPECT_EQ(1, c.IsInit());
    EXPECT_EQ(0, Put(c, u"Left", Xe_Variant((LONG)7)));
    // Numbers may arrive as text: "50" is read back as the integer 50.
    EXPECT_EQ(0, Put(c, u"Width", Xe_Variant(u"50")));
    EXPECT_EQ(0, Put(c, u"Color", Xe_Variant(u"#102030")));
    EXPECT_EQ(0, Put(c, u"Visible", Xe_Variant(u"FALSE")));
    EXPECT_EQ(7, c.GetLeft());
    EXPECT_EQ(50, c.GetWidth());
    // An unset colour reads as "-1", so any other text shows that the value was stored.
    EXPECT_NE(Xe_WString(u"-1"), Prop(c, u"Color"));
    EXPECT_EQ(0, c.GetVisible());
    // Nothing moved, showed or painted.
    EXPECT_EQ(0, c.m_nMoved);
    // These counters grow when the matching hook is called; staying at 0 proves that the setters
    // above stopped at storing.
    EXPECT_EQ(0, c.m_nShown);
    EXPECT_EQ(0, c.m_nRedrawn);
}

// A document's numbers can be anything: edges past the 32-bit range wrap as the
// system's coordinates do, and read back the extent they were given.
TEST_F(ComponentTest, ExtentsPastTheCoordinateRangeWrap) {
    EXPECT_EQ(0, Put(c, u"Left", Xe_Variant((LONG)10)));
    EXPECT_EQ(0, Put(c, u"Width", Xe_Variant((LONG)INT_MAX)));
    // The right edge is left plus width: 10 + 2147483647 = 2147483657, which does not fit in 32
    // bits and wraps to INT_MIN + 9.
    EXPECT_EQ(INT_MIN + 9, c.GetRight());
    // Subtracting the left edge with the same wrapping gives the width back: INT_MIN + 9 - 10
    // wraps round to INT_MAX. With saturating or 64-bit arithmetic the edge above or this width
    // would come out differently.
    EXPECT_EQ(INT_MAX, c.GetWidth());
    EXPECT_EQ(0, Put(c, u"Top", Xe_Variant((LONG)-10)));
    EXPECT_EQ(0, Put(c, u"Height", Xe_Variant((LONG)INT_MIN)));
    // The bottom edge is -10 + INT_MIN, which wraps to INT_MAX - 9. Taking the top of -10 away
    // again wraps once more and yields INT_MIN.
    EXPECT_EQ(INT_MIN, c.GetHeight());
    EXPECT_EQ(0, Put(c, u"Left", Xe_Variant((LONG)INT_MIN)));
    // Setting Left moves the component and does not stretch it, so the width given earlier must
    // survive a jump to the lowest coordinate. The right edge is then INT_MIN + INT_MAX = -1.
    EXPECT_EQ(INT_MAX, c.GetWidth());
}

// The index is the control id less 9: 10 gives 1, 15 gives 6 and 9 gives 0.
TEST_F(ComponentTest, ControlIdGivesTheTabIndex) {
    struct {
        int controlId, tabIndex;
    } cases[] = {{10, 1}, {15, 6}, {9, 0}};
    for (auto& k : cases) {
        // A fresh component for each case, because creation is a one-way step and a second one
        // would not start from the same state.
        HookComponent one;
        one.InitObject(&form, u"Button");
        EXPECT_EQ(0, one.CreateComponent(u"b", nullptr, nullptr, k.controlId, 0));
        EXPECT_EQ(k.tabIndex, one.GetTabIndex()) << k.controlId;
    }
}

// A nonzero answer from CreateComponent does not mean that nothing was created. Here the code for
// the empty id comes back although the attributes were loaded, the creation hook ran once and the
// component left its initial state.
TEST_F(ComponentTest, EmptyIdIsRefusedButCreationGoesOn) {
    Xe_NamedStrList attrs = Attrs({{u"Text", u"hello"}, {u"Width", u"30"}});
    EXPECT_EQ(kEmptyId, c.CreateComponent(u"", &attrs, nullptr, 10, 0));
    EXPECT_EQ(1, form.Reported(kEmptyId));
    EXPECT_EQ(Xe_WString(u"hello"), c.GetText());
    EXPECT_EQ(30, c.GetWidth());
    EXPECT_EQ(1, c.m_nCreated);
    EXPECT_EQ(0, c.IsInit());
    // Outside system-log mode the code is only returned.
    form.m_bLog = 0;
    EXPECT_EQ(kEmptyId, c.SetID(u""));
    // The count is still 1, left from the creation above; the SetID call with logging off added
    // nothing.
    EXPECT_EQ(1, form.Reported(kEmptyId));
}

TEST_F(ComponentTest, ResetPropertyKeepsTheColoursOutsideTheMainFour) {
    // All kinds get a colour first, so that a cleared one can be told from one never set. For the
    // three kinds without a table row Put fails, and its answer is dropped because the direct
    // calls below cover them.
    for (int kind = 0; kind < XE_COLOR_KIND_COUNT; ++kind)
        Put(c, XeColorSlot(kind).property, Xe_Variant(u"#010203"));
    // The base table lacks three colours; their members take them directly.
    c.set_WindowColor(nullptr, Xe_Variant(u"#010203"));
    c.set_ButtonColor(nullptr, Xe_Variant(u"#010203"));
    c.set_EditColor(nullptr, Xe_Variant(u"#010203"));
    Xe_NamedStrList attrs = Attrs({{u"Text", u"t"}, {u"Left", u"4"}});
    ASSERT_EQ(0, c.CreateComponent(u"b", &attrs, nullptr, 10, 0));

    Xe_DOMElement element;
    element.SetTag(u"Button");
    element.AddAttrStr(u"id", u"b2", 1);
    // The reset clears first and then loads the element. The element names just an id, so the id
    // becomes b2 while Text and Left, set at creation, fall back to empty and 0.
    EXPECT_EQ(0, c.ResetProperty(&element));
    EXPECT_EQ(Xe_WString(u"b2"), c.GetID());
    EXPECT_EQ(Xe_WString(), c.GetText());
    EXPECT_EQ(0, c.GetLeft());
    for (int kind = 0; kind < XE_COLOR_KIND_COUNT; ++kind) {
        const Xe_ComponentColorSlot& slot = XeColorSlot(kind);
        // The element carries no colour, so these four end up unset after the reset. The remaining
        // kinds must still be marked as set from the loop at the top.
        bool main = kind == XE_CK_COLOR || kind == XE_CK_BK || kind == XE_CK_DISABLE ||
                    kind == XE_CK_DISABLEBK;
        EXPECT_EQ(main ? 0 : 1, c.ColorSet(slot.set)) << N(Xe_WString(slot.property));
    }
}

TEST_F(ComponentTest, ConvToStringFramesTheId) {
    Xe_WString text;
    EXPECT_EQ(1, c.ConvToString(text));
    EXPECT_EQ(Xe_WString(u"[Component:]"), text);
    c.SetID(u"btn");
    // The same string is passed again and must hold just the new text, so ConvToString replaces
    // what it is given and does not append.
    c.ConvToString(text);
    EXPECT_EQ(Xe_WString(u"[Component:btn]"), text);
}

// A nonvisual component has no place on a running form and ignores the move, yet in design mode it
// can be dragged about like the others.
TEST_F(ComponentTest, MoveWindowByStyleAndMode) {
    struct {
        XE_COMSTYLE style;
        int design;
        bool moves;
    } cases[] = {{XE_COMSTYLE_NONVISUAL, 0, false},
                 {XE_COMSTYLE_NONVISUAL, 1, true},
                 {XE_COMSTYLE_WINDOW, 0, true},
                 {XE_COMSTYLE_WINDOWLESS, 0, true}};
    for (auto& k : cases) {
        HookComponent one(k.style);
        one.InitObject(&form, u"X");
        one.CreateComponent(u"x", nullptr, nullptr, 10, k.design);
        // The answer is 1 even where the move is ignored, so a caller cannot learn from it whether
        // the position changed.
        EXPECT_EQ(1, one.MoveWindow(3, 4, 20, 10));
        EXPECT_EQ(k.moves ? 3 : 0, one.GetLeft()) << k.style << k.design;
        // The bottom edge is top plus height, 4 + 10 = 14; an ignored move leaves it at 0.
        EXPECT_EQ(k.moves ? 14 : 0, one.GetBottom());
    }
}

TEST_F(ComponentTest, InitObjectLinksTheContainerAndFreeObjectClearsIt) {
    EXPECT_EQ(&form, c.Container());
    EXPECT_EQ(&form, c.GetParentContext());
    Xe_Variant v;
    // GetType gives back the type name that was passed to InitObject, here in SetUp.
    EXPECT_EQ(0, c.CallMethod(u"GetType", nullptr, v));
    EXPECT_EQ(Xe_WString(u"Button"), v.ToString());
    // After this call the component no longer knows its form, so anything that needs the container
    // has to happen before it.
    EXPECT_EQ(0, c.FreeObject());
    EXPECT_EQ(nullptr, c.Container());
}

// ---- properties in form documents

TEST_F(ComponentTest, LowerAndUpperIdBothSetTheIdLaterWins) {
    Xe_NamedStrList a = Attrs({{u"id", u"first"}, {u"ID", u"second"}});
    // Attributes are applied one after another in list order and both spellings reach the same id,
    // so the last one stays. Events behave the other way round within one load.
    c.LoadProperty(&a);
    EXPECT_EQ(Xe_WString(u"second"), c.GetID());
    Xe_NamedStrList b = Attrs({{u"ID", u"second"}, {u"id", u"first"}});
    c.LoadProperty(&b);
    EXPECT_EQ(Xe_WString(u"first"), c.GetID());
}

TEST_F(ComponentTest, UnknownAttributeIsReportedAndLoadingGoesOn) {
    Xe_NamedStrList a = Attrs({{u"id", u"b"}, {u"FixedFont", u"Arial,9"}, {u"Text", u"after"}});
    // The failure of FixedFont is hidden here: Text follows it and succeeds, and so the load
    // answers 0. A caller who needs to know about unknown attributes must look at the reports.
    EXPECT_EQ(0, c.LoadProperty(&a));
    ASSERT_EQ(1, form.Reported(kNoProperty));
    // The report carries the component id and then the attribute name. The id is already "b"
    // because that attribute stands first in the list and was applied before the unknown one.
    EXPECT_EQ(std::u16string(u"b"), form.m_reports[0].args.at(0));
    EXPECT_EQ(std::u16string(u"FixedFont"), form.m_reports[0].args.at(1));
    EXPECT_EQ(Xe_WString(u"after"), c.GetText());
    // The last SetProperty's result is the answer.
    Xe_NamedStrList last = Attrs({{u"Text", u"x"}, {u"Nope", u"1"}});
    EXPECT_EQ(kNoProperty, c.LoadProperty(&last));
}

// This is a comparison of text, not of numbers: "2" and "-1" are nonzero and still count as false,
// as does the empty text.
TEST_F(ComponentTest, BooleanTextsAreTrueOnlyForTrueAndOne) {
    struct {
        const WCHAR* text;
        int visible;
    } cases[] = {{u"TRUE", 1}, {u"true", 1}, {u"1", 1}, {u"yes", 0},
                 {u"0", 0},    {u"", 0},     {u"2", 0}, {u"-1", 0}};
    for (auto& k : cases) {
        // Each case starts from visible. Otherwise a 0 left by the case before could pass for the
        // result of this load.
        c.SetProperty(u"Visible", nullptr, Xe_Variant(u"TRUE"));
        Xe_NamedStrList a = Attrs({{u"Visible", k.text}});
        c.LoadProperty(&a);
        EXPECT_EQ(k.visible, c.GetVisible()) << N(Xe_WString(k.text));
    }
}

TEST_F(ComponentTest, ReqCacheWritesSizeAlwaysAndPositionWhenNotZero) {
    Put(c, u"Width", Xe_Variant((LONG)100));
    Put(c, u"Height", Xe_Variant((LONG)20));
    Xe_NamedStrList list;
    // Width and Height go into the list whatever their value, while a Left or Top of 0 is left out
    // and a reader of the list has to take a missing position as 0.
    EXPECT_EQ(0, c.ReqCache(list));
    EXPECT_EQ(Xe_WString(u"100"), list.Str(u"Width"));
    EXPECT_EQ(Xe_WString(u"20"), list.Str(u"Height"));
    // FindId answers a negative index for a name the list does not hold.
    EXPECT_LT(list.FindId(u"Left"), 0);
    EXPECT_LT(list.FindId(u"Top"), 0);

    Put(c, u"Left", Xe_Variant((LONG)5));
    // A new list is needed: ReqCache leaves entries that are already present alone, so reusing the
    // first one would mix two states.
    Xe_NamedStrList moved;
    c.ReqCache(moved);
    EXPECT_EQ(Xe_WString(u"5"), moved.Str(u"Left"));
    EXPECT_LT(moved.FindId(u"Top"), 0);
}

TEST_F(ComponentTest, ReqCacheKeepsWhatTheListHoldsAndNeverWritesANameTwice) {
    Put(c, u"Width", Xe_Variant((LONG)100));
    Put(c, u"Visible", Xe_Variant(u"false"));
    // The second entry is spelled in lower case on purpose. ReqCache must recognise it as Visible
    // and neither overwrite it nor add a second entry under the table's spelling.
    Xe_NamedStrList list = Attrs({{u"Width", u"77"}, {u"visible", u"keep"}});
    c.ReqCache(list);
    EXPECT_EQ(Xe_WString(u"77"), list.Str(u"Width"));
    EXPECT_EQ(Xe_WString(u"keep"), list.Str(u"Visible"));
    std::set<std::u16string> seen;
    for (int i = 0; i < list.Count(); ++i) {
        Xe_WString id = list.Id(i);
        // Names are compared in lower case, so two spellings of one name would collide here;
        // insert then reports false and the check fails.
        id.MakeLower();
        EXPECT_TRUE(seen.insert(U(id)).second) << N(id);
    }
}

TEST_F(ComponentTest, ColourExpressionRoundTripsAndNoneKeepsTheColour) {
    Put(c, u"BkColor", Xe_Variant(u"expr:iif(a > 1, 'red', 'blue')"));
    // "none" leaves the expression in place instead of clearing it, so the list and the property
    // below still show the first text.
    Put(c, u"BkColor", Xe_Variant(u"none"));
    Xe_NamedStrList list;
    c.ReqCache(list);
    EXPECT_EQ(Xe_WString(u"expr:iif(a > 1, 'red', 'blue')"), list.Str(u"BKColor"));
    EXPECT_EQ(Xe_WString(u"expr:iif(a > 1, 'red', 'blue')"), Prop(c, u"BkColor"));
    // "script:" reads as an expression and is written back as "expr:".
    Put(c, u"Color", Xe_Variant(u"script:pick()"));
    Xe_NamedStrList again;
    c.ReqCache(again);
    EXPECT_EQ(Xe_WString(u"expr:pick()"), again.Str(u"Color"));

    HookComponent copy;
    // A fresh component loaded from the saved list must show the same expression text, which
    // proves that the written form can be read again.
    copy.InitObject(&form, u"Button");
    copy.LoadProperty(&list);
    EXPECT_EQ(Prop(c, u"BkColor"), Prop(copy, u"BkColor"));
}

TEST_F(ComponentTest, AnEventLoadedTwiceKeepsTheFirstFunction) {
    // The two names differ just in case and mean the same event. Within one load the first binding
    // stays, unlike the id, where the later one wins, and unlike a direct Put, which replaces the
    // function.
    Xe_NamedStrList a = Attrs({{u"OnClick", u"first_fn"}, {u"onclick", u"second_fn"}});
    c.LoadProperty(&a);
    EXPECT_EQ(Xe_WString(u"first_fn"), Prop(c, u"OnClick"));
    // Loading again starts from no bindings.
    Xe_NamedStrList b = Attrs({{u"Text", u"x"}});
    c.LoadProperty(&b);
    EXPECT_EQ(Xe_WString(), Prop(c, u"OnClick"));
}

// A component with a table of its own: two derived booleans beside base rows.
class FlagComponent : public HookComponent {
public:
    LONG get_Flag0(const Xe_VariantList*, Xe_Variant& r) {
        r = (LONG)m_flag0;
        return 0;
    }
    // Any nonzero number counts as true and is stored as 1.
    LONG set_Flag0(const Xe_VariantList*, const Xe_Variant& v) {
        m_flag0 = v.ToInteger() != 0;
        return 0;
    }
    LONG get_FlagT(const Xe_VariantList*, Xe_Variant& r) {
        r = (LONG)m_flagT;
        return 0;
    }
    LONG set_FlagT(const Xe_VariantList*, const Xe_Variant& v) {
        m_flagT = v.ToInteger() != 0;
        return 0;
    }
    // This count, the number of rows in the table below and the 5 given to Sorted must be changed
    // together. Too large a number reads past the array, and too small a one hides rows.
    int GetObjPropMapCount() override { return 5; }
    _EXPR_OBJPROP_INFO* GetObjPropertyMap() override {
        // The text defaults "0" and "TRUE" in the flag rows decide what ReqCache leaves out. The
        // array is static, so all components of this class share it.
        static _EXPR_OBJPROP_INFO rows[] = {
            {u"Flag0", G(&FlagComponent::get_Flag0), S(&FlagComponent::set_Flag0), -1, 0, 0, 2, u"",
             u"0", 0, u"", 1},
            {u"FlagT", G(&FlagComponent::get_FlagT), S(&FlagComponent::set_FlagT), -1, 0, 0, 2, u"",
             u"TRUE", 0, u"", 1},
            {u"Text", G(&Xe_Component::get_Text), S(&Xe_Component::set_Text), 1, 1, 0, 1, u"", u"",
             0, u"", 2},
            {u"Width", G(&Xe_Component::get_Width), S(&Xe_Component::set_Width), -1, 0, 0, 0, u"",
             u"0", 0, u"", 3},
            // Served by the hook only.
            {u"Hooked", nullptr, nullptr, -1, 0, 0, 1, u"", u"", 0, u"", 5},
        };
        // The guard is static like the rows, so repeated calls return the same table without
        // sorting it again.
        static Xe_ExprMapOnce once;
        return once.Sorted(rows, 5, SortObjPropMap);
    }
    // MoveWindow is missing from this table on purpose.
    int GetObjMethodMapCount() override { return 1; }
    // A single row is in order by itself, so this table needs no sorting guard.
    _EXPR_OBJMETHOD_INFO* GetObjMethodMap() override {
        static _EXPR_OBJMETHOD_INFO rows[] = {
            {u"Ping", nullptr, -1, 0, 1, u"Ping()"},
        };
        return rows;
    }
    // Fills in a value and answers with a code the test chooses. HookAnswersOfRowsWithoutMembers
    // uses this to see how GetProperty translates each code.
    LONG OnGetProperty(const _EXPR_OBJPROP_INFO*, const Xe_VariantList*, Xe_Variant& v) override {
        v = u"hooked";
        return m_hookAnswer;
    }
    // Hands back the name from the row, so that a test can see which row was found and that its
    // spelling, not the caller's, arrives here.
    LONG OnCallMethod(const _EXPR_OBJMETHOD_INFO* row, const Xe_VariantList*,
                      Xe_Variant& v) override {
        v = row->name;
        return 42;
    }
    // Both fields start at the defaults in the table, so an untouched component writes neither
    // flag.
    int m_flag0 = 0, m_flagT = 1;
    LONG m_hookAnswer = -3;

private:
    // Casts a member of this class to the pointer type that the table stores. Calling through it
    // is valid just on a FlagComponent, which holds because this class hands out the table from
    // its own override.
    static Xe_PropGetter G(LONG (FlagComponent::*m)(const Xe_VariantList*, Xe_Variant&)) {
        return static_cast<Xe_PropGetter>(m);
    }
    static Xe_PropSetter S(LONG (FlagComponent::*m)(const Xe_VariantList*, const Xe_Variant&)) {
        return static_cast<Xe_PropSetter>(m);
    }
    // This overload takes members of Xe_Component, so base rows and derived rows can be written
    // the same way in one table.
    static Xe_PropGetter G(LONG (Xe_Component::*m)(const Xe_VariantList*, Xe_Variant&)) {
        return static_cast<Xe_PropGetter>(m);
    }
    static Xe_PropSetter S(LONG (Xe_Component::*m)(const Xe_VariantList*, const Xe_Variant&)) {
        return static_cast<Xe_PropSetter>(m);
    }
};

// The defaults are 0 for Flag0 and TRUE for FlagT. With both at 1, Flag0 is written as "true" and
// FlagT is left out; with both at 0 it is the reverse, and "false" is written for FlagT.
TEST_F(ComponentTest, DerivedBooleansAreWrittenOnlyWhenTheyLeaveTheirDefault) {
    struct {
        int flag0, flagT;
        const WCHAR* want0; // null: not written
        const WCHAR* wantT;
    } cases[] = {{1, 1, u"true", nullptr}, {0, 0, nullptr, u"false"}, {0, 1, nullptr, nullptr}};
    for (auto& k : cases) {
        FlagComponent f;
        f.InitObject(&form, u"Flag");
        // The fields are set directly, so the test depends on the getters and the defaults in the
        // table but not on the setters.
        f.m_flag0 = k.flag0;
        f.m_flagT = k.flagT;
        Xe_NamedStrList list;
        f.ReqCache(list);
        if (k.want0)
            EXPECT_EQ(Xe_WString(k.want0), list.Str(u"Flag0"));
        else
            EXPECT_LT(list.FindId(u"Flag0"), 0);
        if (k.wantT)
            EXPECT_EQ(Xe_WString(k.wantT), list.Str(u"FlagT"));
        else
            EXPECT_LT(list.FindId(u"FlagT"), 0);
    }
}

TEST_F(ComponentTest, SavedElementParsesBackAndReloadsToTheSameState) {
    // The values are chosen to strain the path through XML: quotes, angle brackets and an
    // ampersand in Text, a "<" inside an expression, and words such as "True" in mixed case.
    Xe_NamedStrList attrs = Attrs({{u"Left", u"12"},
                                   {u"Top", u"3"},
                                   {u"Width", u"90"},
                                   {u"Height", u"22"},
                                   {u"Text", u"a \"quoted\" <text> & more"},
                                   {u"Visible", u"FALSE"},
                                   {u"BkColor", u"expr:x < 2"},
                                   {u"UserData", u"u"},
                                   {u"OnClick", u"clicked"},
                                   {u"LayoutRtl", u"True"},
                                   {u"Font", u"Arial,9,Bold,Underline"}});
    ASSERT_EQ(0, c.CreateComponent(u"btn1", &attrs, nullptr, 10, 0));
    Xe_DOMElement parent;
    parent.SetTag(u"Form");
    EXPECT_EQ(0, c.SaveXML(parent, u"Button"));
    ASSERT_EQ(1, parent.GetChildCount());

    Xe_XmlDOM doc;
    // The element passes through real XML text and a second parse. Comparing it in memory would
    // miss errors in the escaping of special characters.
    doc.Add(parent);
    Xe_WString xml;
    ASSERT_NE(0, doc.SaveXML(xml, 0));
    Xe_XmlDOM back;
    ASSERT_NE(0, back.LoadXML(xml)) << N(xml);
    const Xe_DOMElement* root = nullptr;
    // The form is picked by its tag, so the test does not depend on its position among the items
    // of the parsed document.
    for (int i = 0; i < back.Count(); ++i)
        if (back.GetItem(i)->GetTag() == u"Form") root = back.GetItem(i);
    ASSERT_NE(nullptr, root);
    const Xe_DOMElement* saved = root->GetChildItem(0);
    ASSERT_NE(nullptr, saved);
    EXPECT_EQ(Xe_WString(u"Button"), saved->GetTag());
    EXPECT_EQ(Xe_WString(u"btn1"), saved->GetAttrStr(u"Id"));

    HookComponent copy;
    copy.InitObject(&form, u"Button");
    ASSERT_EQ(0,
              copy.CreateComponent(saved->GetAttrStr(u"Id"), saved->GetAttrList(), nullptr, 10, 0));
    // Values are compared as property text on both sides. TabOrder was not among the attributes;
    // both components take it from control id 10, which gives 1.
    for (const WCHAR* name :
         {u"ID", u"Left", u"Top", u"Width", u"Height", u"Text", u"Visible", u"BkColor", u"UserData",
          u"OnClick", u"LayoutRtl", u"TabOrder", u"Font"})
        EXPECT_EQ(Prop(c, name), Prop(copy, name)) << N(Xe_WString(name));
    // Nothing that was saved may be unknown to the loader, so no attribute can have been dropped
    // with just a report.
    EXPECT_EQ(0, form.Reported(kNoProperty));
}

// ---- script interface

TEST_F(ComponentTest, EventNamesReadAndBindTheirFunction) {
    // An event can be read like a property, and one with no function reads as empty text, not as
    // an error.
    EXPECT_EQ(Xe_WString(), Prop(c, u"OnClick"));
    EXPECT_EQ(0, Put(c, u"OnClick", Xe_Variant(u"fn_one")));
    EXPECT_EQ(Xe_WString(u"fn_one"), Prop(c, u"onclick"));
    // Another spelling reaches the same binding, and a direct assignment replaces the function
    // already there.
    EXPECT_EQ(0, Put(c, u"ONCLICK", Xe_Variant(u"fn_two")));
    EXPECT_EQ(Xe_WString(u"fn_two"), c.GetEventFunction(u"OnClick"));
    EXPECT_EQ(0, c.SetEventFunction(u"OnNothing", u"f"));
}

TEST_F(ComponentTest, StockMethodsStayReachableFromADerivedTable) {
    FlagComponent f;
    f.InitObject(&form, u"Flag");
    Xe_VariantList args;
    // The arguments are left, top, width and height, so the bottom edge checked below is 5 + 30 =
    // 35.
    for (LONG n : {4, 5, 60, 30}) args.Add(Xe_Variant(n));
    Xe_Variant out;
    // The derived method table lacks this name, so the call succeeds because the lookup goes on to
    // the stock methods. Properties have no such second step, as the last check shows for Left.
    EXPECT_EQ(0, f.CallMethod(u"MoveWindow", &args, out));
    EXPECT_EQ(4, f.GetLeft());
    EXPECT_EQ(35, f.GetBottom());
    // A row without a member goes to the hook, whose answer is returned as is.
    EXPECT_EQ(42, f.CallMethod(u"ping", nullptr, out));
    // The call said "ping"; the hook received the row and therefore the table's spelling.
    EXPECT_EQ(Xe_WString(u"Ping"), out.ToString());
    Xe_Object::Xe_MethodFunc m = nullptr;
    EXPECT_EQ(1, f.GetMethodInfo(u"getform", m));
    EXPECT_NE(nullptr, m);
    // The derived table replaces the base one for properties.
    EXPECT_EQ(kNoProperty, f.GetProperty(u"Left", nullptr, out));
}

TEST_F(ComponentTest, MissingArgumentsAndUnknownNamesAreReported) {
    Xe_VariantList three;
    for (LONG n : {1, 2, 3}) three.Add(Xe_Variant(n));
    Xe_Variant out;
    // MoveWindow needs four arguments. Three are refused, and a null list is treated as an empty
    // one; each refusal is reported once.
    EXPECT_EQ(kArgument, c.CallMethod(u"MoveWindow", &three, out));
    EXPECT_EQ(kArgument, c.CallMethod(u"MoveWindow", nullptr, out));
    EXPECT_EQ(2, form.Reported(kArgument));
    // A property that cannot be called is no method.
    EXPECT_EQ(kNoProperty, c.CallMethod(u"Text", nullptr, out));
    EXPECT_EQ(kNoProperty, c.GetProperty(u"NoSuch", nullptr, out));
    EXPECT_EQ(kNoProperty, c.SetProperty(u"NoSuch", nullptr, out));
    EXPECT_EQ(3, form.Reported(kNoProperty));
    // An empty id is still an argument: the name keeps its place.
    const RecordingForm::Report& last = form.m_reports.back();
    ASSERT_EQ(2u, last.args.size());
    // The id was never set in this test and is therefore empty. Were it dropped, the name would
    // move to position 0 and messages with two places would be filled wrongly.
    EXPECT_EQ(std::u16string(), last.args[0]);
    EXPECT_EQ(std::u16string(u"NoSuch"), last.args[1]);
    // Read-only rows have no setter.
    EXPECT_EQ(kNoProperty, c.SetProperty(u"DisplayFontName", nullptr, Xe_Variant(u"x")));
}

// For a row without a getter the hook's code is translated: -3 and -4 become success, -2 becomes
// the unknown-property error, and another code such as 7 is passed on unchanged.
TEST_F(ComponentTest, HookAnswersOfRowsWithoutMembers) {
    FlagComponent f;
    f.InitObject(&form, u"Flag");
    f.SetID(u"f");
    struct {
        LONG hook, result;
    } cases[] = {{-3, 0}, {-4, 0}, {-2, kNoProperty}, {7, 7}};
    for (auto& k : cases) {
        f.m_hookAnswer = k.hook;
        Xe_Variant v;
        EXPECT_EQ(k.result, f.GetProperty(u"hooked", nullptr, v)) << k.hook;
    }
    // Of the four cases just -2 leads to a report.
    EXPECT_EQ(1, form.Reported(kNoProperty));
}

TEST_F(ComponentTest, SetFontJoinsItsArguments) {
    c.SetID(u"b");
    Xe_VariantList two;
    two.Add(Xe_Variant(u"Arial"));
    two.Add(Xe_Variant((LONG)9));
    Xe_Variant out;
    // The name and the size arrive as separate arguments and are joined to the text "Arial,9",
    // which the font then reads.
    EXPECT_EQ(0, c.CallMethod(u"SetFont", &two, out));
    EXPECT_EQ(Xe_WString(u"Arial"), c.GetFontName());
    EXPECT_EQ(9, c.GetFontSize());
    Xe_VariantList one;
    one.Add(Xe_Variant(u"Arial,9"));
    // One argument is refused even when it already holds a whole description, because at least two
    // are required.
    EXPECT_EQ(kArgument, c.CallMethod(u"SetFont", &one, out));
    ASSERT_EQ(1, form.Reported(kArgument));
    EXPECT_EQ(std::u16string(u"SetFont"), form.m_reports[0].args.at(1));
}

TEST_F(ComponentTest, VisibleTwoHidesAndTrueShows) {
    c.CreateComponent(u"b", nullptr, nullptr, 10, 0);
    // The number 2 is nonzero and still hides, so Visible must not be tested as a plain nonzero
    // value.
    EXPECT_EQ(0, Put(c, u"Visible", Xe_Variant((LONG)2)));
    EXPECT_EQ(0, c.GetVisible());
    EXPECT_EQ(0, Put(c, u"Visible", Xe_Variant(u"true")));
    EXPECT_EQ(1, c.GetVisible());
    // After creation each change reaches the hook.
    EXPECT_EQ(2, c.m_nShown);
    // The component is already visible, and the other spelling is the same state, so the hook is
    // not called a third time.
    Put(c, u"Visible", Xe_Variant(u"TRUE"));
    EXPECT_EQ(2, c.m_nShown);
}

TEST_F(ComponentTest, StyleInOtherCaseChangesNothingUserDataDoes) {
    c.CreateComponent(u"b", nullptr, nullptr, 10, 0);
    Put(c, u"Style", Xe_Variant(u"Main"));
    ASSERT_EQ(1u, c.m_ambient.size());
    EXPECT_EQ(std::u16string(u"Style"), c.m_ambient[0]);
    // Style names are compared without case: this is no change, nothing is announced and the first
    // spelling stays. UserData below is free text, so there a change of case alone must be stored.
    Put(c, u"Style", Xe_Variant(u"MAIN"));
    EXPECT_EQ(1u, c.m_ambient.size());
    EXPECT_EQ(Xe_WString(u"Main"), Prop(c, u"Style"));

    Put(c, u"UserData", Xe_Variant(u"abc"));
    Put(c, u"UserData", Xe_Variant(u"ABC"));
    EXPECT_EQ(Xe_WString(u"ABC"), Prop(c, u"UserData"));
}

TEST_F(ComponentTest, TheBaseTablesAreSortedAndFoundWithoutCase) {
    // A new row changes these counts. The number 46 also stands in the loop below and in
    // LookupsAgreeWithTheTableSearchForEveryName and must follow.
    EXPECT_EQ(46, c.GetObjPropMapCount());
    EXPECT_EQ(6, c.GetObjMethodMapCount());
    EXPECT_EQ(1, c.GetObjEventMapCount());
    const _EXPR_OBJPROP_INFO* props = c.GetObjPropertyMap();
    for (int i = 1; i < 46; ++i) {
        Xe_WString a(props[i - 1].name), b(props[i].name);
        a.MakeLower();
        b.MakeLower();
        // The comparison is strict, so the check rules out two names that differ just in case as
        // well as a wrong order.
        EXPECT_LT(a.Compare(b), 0) << N(a) << " " << N(b);
    }
    const _EXPR_OBJPROP_INFO* bk = c.FindObjPropInfo(u"BKCOLOR");
    ASSERT_NE(nullptr, bk);
    EXPECT_EQ(Xe_WString(u"BKColor Property"), Xe_WString(bk->description));
    const _EXPR_OBJPROP_INFO* text = c.FindObjPropInfo(u"text");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(1, text->id);
    // WindowColor has no row in the base table, which is why the tests call its member function
    // directly.
    EXPECT_EQ(nullptr, c.FindObjPropInfo(u"WindowColor"));
    const _EXPR_OBJMETHOD_INFO* font = Xe_Component::FindStockObjMethodInfo(u"setfont");
    ASSERT_NE(nullptr, font);
    // The row says 3 while SetFontJoinsItsArguments succeeds with two, so argCount is not the
    // least number of arguments a call must bring.
    EXPECT_EQ(3, font->argCount);
    const _EXPR_OBJEVENT_INFO* click = c.FindObjEventInfo(u"ONCLICK");
    ASSERT_NE(nullptr, click);
    EXPECT_EQ(99907, click->eventNo);
}

TEST_F(ComponentTest, GetFormAndIsComposite) {
    Xe_Variant v;
    EXPECT_EQ(0, c.CallMethod(u"GetForm", nullptr, v));
    Xe_ObjectHolder* h = v.GetObjectW();
    ASSERT_NE(nullptr, h);
    // The cast brings both sides to the same base type, so the check compares the identity of the
    // object and not two different subobject addresses.
    EXPECT_EQ(static_cast<Xe_Object*>(&form), h->GetObjectW());
    EXPECT_EQ(0, c.CallMethod(u"IsComposite", nullptr, v));
    EXPECT_EQ(0, v.ToInteger());
    // This component was never given to InitObject. GetForm therefore has no form to return and
    // leaves a null variant, but the call itself still answers 0.
    HookComponent box(XE_COMSTYLE_CONTAINER);
    box.CallMethod(u"IsComposite", nullptr, v);
    EXPECT_EQ(1, v.ToInteger());
    Xe_Variant none;
    EXPECT_EQ(0, box.CallMethod(u"GetForm", nullptr, none));
    EXPECT_EQ(XE_VAR_NULL, none.vt);
}

TEST_F(ComponentTest, AmbientChangesReachTheFontsAndRedraw) {
    // The reactions of the base class are under test, so OnAmbientPropertyChange goes straight to
    // Xe_Component and skips the override in HookComponent. The two font functions just count.
    struct Counting : HookComponent {
        LONG ChangeFont() override { return ++fonts; }
        LONG ChangeFixedFont() override { return ++fixed; }
        LONG OnAmbientPropertyChange(const Xe_WString& n, int f, const Xe_VariantList* a,
                                     const Xe_Variant& v) override {
            return Xe_Component::OnAmbientPropertyChange(n, f, a, v);
        }
        int fonts = 0, fixed = 0;
    } k;
    Xe_Variant v;
    // The counts are running totals. FONT raises fonts to 1, fixedfont raises fixed to 1, style
    // raises both to 2 and Color raises neither. The mixed case shows that names are matched
    // without regard to it.
    struct {
        const WCHAR* name;
        int fonts, fixed;
    } cases[] = {{u"FONT", 1, 0}, {u"fixedfont", 1, 1}, {u"style", 2, 2}, {u"Color", 2, 2}};
    // The loop variable hides the fixture's component of the same name; the object being tested is
    // k.
    for (auto& c : cases) {
        EXPECT_EQ(0, k.OnAmbientPropertyChange(c.name, 1, nullptr, v));
        EXPECT_EQ(c.fonts, k.fonts) << N(Xe_WString(c.name));
        EXPECT_EQ(c.fixed, k.fixed);
    }
    // Each of the four changes redraws once, whether or not it touches a font.
    EXPECT_EQ(4, k.m_nRedrawn);
}

TEST_F(ComponentTest, PropertyInfoGivesTheRowsMembers) {
    // The odd starting value shows that the lookup really writes 0 and does not leave the variable
    // alone.
    int info = 5;
    Xe_Object::Xe_PropGetter g = nullptr;
    Xe_Object::Xe_PropSetter s = nullptr;
    EXPECT_EQ(1, c.GetPropertyInfo(u"displayfontname", info, g, s));
    EXPECT_EQ(0, info);
    EXPECT_NE(nullptr, g);
    // DisplayFontName is read-only, so its setter is null and callers have to test the pointer
    // before using it.
    EXPECT_EQ(nullptr, s);
    // Events can be read by name like properties but have no property row, so there are no members
    // to return and the answer is 0.
    EXPECT_EQ(0, c.GetPropertyInfo(u"OnClick", info, g, s));
    Xe_Object::Xe_MethodFunc m = nullptr;
    EXPECT_EQ(0, c.GetMethodInfo(u"Text", m));
}

TEST_F(ComponentTest, DestroyReportsAFailingHook) {
    struct Failing : HookComponent {
        LONG OnDestroyComponent() override { return 3; }
    } f;
    f.InitObject(&form, u"X");
    f.SetID(u"gone");
    // The hook's own code is returned unchanged, while the report uses a code of its own and
    // carries the id.
    EXPECT_EQ(3, f.DestroyComponent());
    ASSERT_EQ(1, form.Reported((int)0x83b01022));
    EXPECT_EQ(std::u16string(u"gone"), form.m_reports[0].args.at(0));
    // The fixture's component has the ordinary hook, so this is the path without an error.
    EXPECT_EQ(0, c.DestroyComponent());
}

TEST_F(ComponentTest, TabOrderResortsTheFormsNavigationListAfterCreation) {
    HookComponent a, b;
    Xe_ComponentWrapper wa, wb;
    a.InitObject(&form, u"X");
    b.InitObject(&form, u"X");
    a.CreateComponent(u"a", nullptr, nullptr, 10, 0);
    b.CreateComponent(u"b", nullptr, nullptr, 11, 0);
    wa.SetComponent(&a);
    wb.SetComponent(&b);
    form.GetTabOrderList().Add(&wa);
    form.GetTabOrderList().Add(&wb);
    // Control ids 10 and 11 gave the tab indexes 1 and 2. Raising the first to 9 must move its
    // wrapper behind the other in the form's list at once.
    Put(a, u"TabOrder", Xe_Variant((LONG)9));
    EXPECT_EQ(&wb, form.GetTabOrderList().GetItem(0));
    EXPECT_EQ(9, a.GetTabIndex());
    // The list holds pointers to wrappers on this function's stack, while the form lives on in the
    // fixture. It must be emptied before they go out of scope.
    form.GetTabOrderList().Clear();
    wa.SetComponent(nullptr);
    wb.SetComponent(nullptr);
}

TEST_F(ComponentTest, NegativeSizesAfterCreation) {
    HookComponent design;
    design.InitObject(&form, u"X");
    design.CreateComponent(u"d", nullptr, nullptr, 10, 1);
    // In design mode a negative size is refused and the old width of 0 stays. The Right of -1
    // below would give a width of -1 and is refused in the same way.
    EXPECT_EQ(kArgument, Put(design, u"Width", Xe_Variant((LONG)-5)));
    EXPECT_EQ(kArgument, Put(design, u"Right", Xe_Variant((LONG)-1)));
    EXPECT_EQ(0, design.GetWidth());
    c.CreateComponent(u"r", nullptr, nullptr, 10, 0);
    EXPECT_EQ(0, Put(c, u"Height", Xe_Variant((LONG)-5)));
    EXPECT_EQ(-5, c.GetHeight()); // warned, then applied
    EXPECT_EQ(1, form.Reported(0x13b0400b));
    EXPECT_EQ(0, Put(c, u"Right", Xe_Variant((LONG)40)));
    // Setting Right keeps the left edge at 0 and changes the width to 40; it does not move the
    // component.
    EXPECT_EQ(40, c.GetWidth());
}

TEST(ComponentTables, FirstUseFromManyThreadsSortsOnceAndFindsEveryRow) {
    // Each test runs in a process of its own, so this is the tables' first use.
    std::atomic<int> go{0}, misses{0};
    std::vector<std::thread> threads;
    // Eight threads wait on one flag, so that their first lookups fall together as closely as
    // possible and a faulty first sort would have a chance to show.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // The component is built before the wait, so the time this takes does not spread out
            // the lookups.
            HookComponent c;
            while (!go.load()) std::this_thread::yield();
            for (const WCHAR* name : {u"id", u"LAYOUTRTL", u"bkcolor", u"Width", u"tabstop"})
                if (!c.FindObjPropInfo(name)) ++misses;
            if (!c.FindObjMethodInfo(u"movewindow") || !c.FindObjEventInfo(u"onclick")) ++misses;
        });
    go = 1;
    // All threads are joined before the count is read, so every miss is in it.
    for (auto& t : threads) t.join();
    EXPECT_EQ(0, misses.load());
}

// The component's own lookup must give the same row as a search of the table, for names that
// exist, in three spellings, and for names that do not.
TEST_F(ComponentTest, LookupsAgreeWithTheTableSearchForEveryName) {
    const _EXPR_OBJPROP_INFO* props = c.GetObjPropertyMap();
    std::vector<Xe_WString> names;
    for (int i = 0; i < 46; ++i) {
        Xe_WString upper(props[i].name), lower(props[i].name);
        upper.MakeUpper();
        lower.MakeLower();
        names.insert(names.end(), {Xe_WString(props[i].name), upper, lower});
    }
    // These are near misses: a prefix, a longer name, letters outside ASCII, an empty name and one
    // of 36 letters. U+212A is the Kelvin sign, which Unicode lowers to a plain k, so careless
    // case folding could take it for a K.
    for (const WCHAR* odd : {u"", u"Widt", u"Widths", u"W\u00eddth", u"\u212aey",
                             u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", u"OnClick", u"Get-Type"})
        names.push_back(odd);
    for (const Xe_WString& name : names) {
        int i = FindObjPropFuncIdx(props, 46, name);
        // The search gives a negative index for a missing name, and the lookup must then answer
        // null. Comparing addresses also proves that it returns the row in the shared table, not a
        // copy.
        EXPECT_EQ(i >= 0 ? &props[i] : nullptr, c.FindObjPropInfo(name)) << N(name);
        const _EXPR_OBJMETHOD_INFO* methods = Xe_Component::GetStockObjMethodMap();
        int m = FindObjMethodFuncIdx(methods, 6, name);
        EXPECT_EQ(m >= 0 ? &methods[m] : nullptr, c.FindObjMethodInfo(name)) << N(name);
        int e = FindObjEventFuncIdx(c.GetObjEventMap(), 1, name);
        // There is one event row, so a hit can be nothing but the start of the table.
        EXPECT_EQ(e >= 0 ? c.GetObjEventMap() : nullptr, c.FindObjEventInfo(name)) << N(name);
    }
}

} // namespace
