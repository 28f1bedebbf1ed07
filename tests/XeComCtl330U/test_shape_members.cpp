// The shape component through its members: its tables, starting values, the value
// lists its texts fall back to, the refused line width, the design-mode sizing of a
// line, the values it saves and the element it reloads from.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "components/XeShape/Xe_ShapeWin32.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "shape_fixtures.h"

namespace {

using namespace xecomtest;

// The high bit is set, so as a LONG the code is negative, the same signed form in which Put
// returns it and the form's report holds it after the cast to int.
constexpr LONG kBadArgument = (LONG)0x83b01008;

// These shorten the rows below. The casts bring accessors declared in different classes to the one
// pointer type that a row stores, and the class passed in decides whose accessor the row is
// expected to hold.
#define G(cls, x) static_cast<Xe_Object::Xe_PropGetter>(&cls::get_##x)
#define S(cls, x) static_cast<Xe_Object::Xe_PropSetter>(&cls::set_##x)
#define M(x) static_cast<Xe_Object::Xe_MethodFunc>(&Xe_Component::method_##x)

// A row described by its name: name, getter, setter, kind, choices, default, group.
#define P(name, ...) Described(u"" #name, u"" #name " Property", __VA_ARGS__)

// P hands over the name and the description first because it builds both from one token, so P(ID,
// ...) gives "ID" and "ID Property". PropRow wants the description next to last, and this function
// only reorders the arguments.
_EXPR_OBJPROP_INFO Described(const WCHAR* name, const WCHAR* description,
                             Xe_Object::Xe_PropGetter getter, Xe_Object::Xe_PropSetter setter,
                             int kind, const WCHAR* choices, const WCHAR* defaultText, int group) {
    return PropRow(name, getter, setter, kind, choices, defaultText, description, group);
}
// Chosen when a row passes RowMade{} in place of a getter and setter pair, as RoundWidth and
// RoundHeight do. Those rows name no accessor of their own here.
_EXPR_OBJPROP_INFO Described(const WCHAR* name, const WCHAR* description, RowMade made, int kind,
                             const WCHAR* choices, const WCHAR* defaultText, int group) {
    return PropRow(name, made, kind, choices, defaultText, description, group);
}

// The table in its stored order, every word.
std::vector<_EXPR_OBJPROP_INFO> ShapeRows() {
    // Expected values are written out by hand and not read from the component, so a property added
    // to or changed in the shape has to be entered here as well.
    std::vector<_EXPR_OBJPROP_INFO> rows;
// Each of these is one argument to P but expands to two, a getter and a setter, which is what
// selects the first Described. B takes both from the base, OWNSET pairs the base's getter with the
// shape's setter, and OWN takes both from the shape.
#define B(x) G(Xe_Component, x), S(Xe_Component, x)
#define OWNSET(x) G(Xe_Component, x), S(Xe_Shape, x)
#define OWN(x) G(Xe_Shape, x), S(Xe_Shape, x)
    // LineColor is the one row whose name differs from its accessors: it reads and writes the
    // base's Color. Saving follows the same renaming, as the save cases further down expect.
    rows = {
        P(ID, B(ID), 1, u"", u"", 5),
        P(Visible, B(Visible), 2, u"", u"TRUE", 1),
        P(Redraw, B(Redraw), 25, u"", u"TRUE", 1),
        P(UserData, B(UserData), 1, u"", u"", 5),
        P(TabOrder, B(TabOrder), 5, u"", u"", 5),
        P(BkColor, B(BkColor), 7, u"", u"-1", 2),
        P(DomainID, OWNSET(DomainID), 23, u"", u"", 1),
        P(Left, OWNSET(Left), 0, u"", u"0", 3),
        P(Top, OWNSET(Top), 0, u"", u"0", 3),
        P(Right, OWNSET(Right), 0, u"", u"0", 3),
        P(Bottom, OWNSET(Bottom), 0, u"", u"0", 3),
        P(Width, OWNSET(Width), 0, u"", u"0", 3),
        P(Height, OWNSET(Height), 0, u"", u"0", 3),
        P(Type, OWN(Type), 15, u"Line,Ellipse,Rectangle,RoundRect", u"LINE", 2),
        P(LineWidth, OWN(LineWidth), 0, u"", u"1", 2),
        P(LineStyle, OWN(LineStyle), 15, u"Solid,Dash,Dot", u"SOLID", 2),
        P(LineColor, B(Color), 7, u"", u"-1", 2),
        P(LineKind, OWN(LineKind), 15, u"Vertical,Horizon,LDiagonal,RDiagonal", u"HORIZON", 2),
        P(RoundUnit, OWN(RoundUnit), 15, u"Percent,Pixel", u"Percent", 2),
        P(RoundWidth, RowMade{}, 0, u"", u"20", 2),
        P(RoundHeight, RowMade{}, 0, u"", u"20", 2),
    };
#undef OWN
#undef OWNSET
#undef B
    return rows;
}

// A fresh pair is made for each test. The form is declared first so that it is destroyed last and
// outlives the shape created on it; the tests that declare their own parent and shape keep the
// same order.
class ShapeMembers : public testing::Test {
protected:
    ReportForm form;
    Xe_Shape shape;
};

TEST_F(ShapeMembers, TablesHoldEveryRowAsDescribed) {
    std::vector<_EXPR_OBJPROP_INFO> props = ShapeRows();
    // The rows are compared position by position, so the expected table must go through the same
    // sort as the built one. The count is asserted first because a shorter built table would
    // otherwise be read past its end.
    SortObjPropMap(props.data(), (int)props.size());
    ASSERT_EQ(21, shape.GetObjPropMapCount());
    const _EXPR_OBJPROP_INFO* built = shape.GetObjPropertyMap();
    for (int i = 0; i < 21; ++i) ExpectSameRow(props[i], built[i]);

    // All four methods come from the base. The number after -1 agrees with the parameters in the
    // signature text: four for MoveWindow, none for the others.
    std::vector<_EXPR_OBJMETHOD_INFO> methods = {
        {u"IsComposite", M(IsComposite), -1, 0, 1, u"IsComposite()"},
        {u"MoveWindow", M(MoveWindow), -1, 4, 0, u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
        {u"GetForm", M(GetForm), -1, 0, 1, u"GetForm()"},
        {u"GetType", M(GetType), -1, 0, 1, u"GetType()"},
    };
    SortObjMethodMap(methods.data(), 4);
    ASSERT_EQ(4, shape.GetObjMethodMapCount());
    for (int i = 0; i < 4; ++i) ExpectSameRow(methods[i], shape.GetObjMethodMap()[i]);

    // No event table of its own: the base's answers.
    Xe_Component base;
    // The pointers are compared, not the contents: the shape must hand out the very table of the
    // base, and a copy with equal rows would fail.
    EXPECT_EQ(base.GetObjEventMap(), shape.GetObjEventMap());
    EXPECT_EQ(base.GetObjEventMapCount(), shape.GetObjEventMapCount());
}

TEST_F(ShapeMembers, StartsAsAThinSolidHorizontalLineWithoutAWindow) {
    Create(shape, form, Attributes({}));
    EXPECT_EQ(XE_COMSTYLE_WINDOWLESS, shape.GetComponentStyle());
    EXPECT_EQ(nullptr, shape.GetHandle());
    EXPECT_EQ(0, shape.IsInit());
    // These repeat the default texts of the rows in ShapeRows, but here they are read from a live
    // shape. A changed default has to be changed in both places, and in the save cases too, since
    // values equal to the default are left out there.
    const std::map<std::string, std::string> expected = {
        {"Type", "LINE"},        {"LineWidth", "1"},       {"LineStyle", "SOLID"},
        {"LineKind", "HORIZON"}, {"RoundUnit", "Percent"}, {"RoundWidth", "20"},
        {"RoundHeight", "20"},
    };
    for (const auto& [name, value] : expected) {
        // Copying char by char widens plain ASCII only, which is enough for property names.
        const std::u16string wide(name.begin(), name.end());
        EXPECT_EQ(value, Prop(shape, wide.c_str())) << name;
    }
    // The comparison is exact, so lower case is expected here although the table row is named ID.
    EXPECT_EQ("id", U8(shape.GetDefaultProp()));
}

TEST_F(ShapeMembers, TextsOutsideTheirListsFallBack) {
    Create(shape, form, Attributes({}));
    // Matching ignores case but does not trim, so "ellipse " with its trailing blank falls back.
    // Type, LineStyle and LineKind give back an accepted text in the spelling it was set with,
    // while RoundUnit turns it into the list's spelling: "PIXEL" reads "Pixel".
    struct Case {
        const WCHAR* property;
        const WCHAR* value;
        const char* read;
    } cases[] = {
        {u"Type", u"ellipse", "ellipse"},
        {u"Type", u"RoundRect", "RoundRect"},
        {u"Type", u"RECTANGLE", "RECTANGLE"},
        {u"Type", u"circle", "LINE"},
        {u"Type", u"", "LINE"},
        {u"Type", u"ellipse ", "LINE"},
        {u"LineStyle", u"dash", "dash"},
        {u"LineStyle", u"DOT", "DOT"},
        {u"LineStyle", u"dashdot", "SOLID"},
        {u"LineKind", u"ldiagonal", "ldiagonal"},
        {u"LineKind", u"Vertical", "Vertical"},
        {u"LineKind", u"RDIAGONAL", "RDIAGONAL"},
        {u"LineKind", u"diagonal", "HORIZON"},
        {u"RoundUnit", u"pixel", "Pixel"},
        {u"RoundUnit", u"PIXEL", "Pixel"},
        {u"RoundUnit", u"px", "Percent"},
        {u"RoundUnit", u"Percent", "Percent"},
    };
    // One shape goes through all the cases, so their order matters. "circle" comes after
    // "RECTANGLE" and reads "LINE", which shows that a text outside the list resets the property
    // to its default instead of leaving the earlier value.
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.property) + "=" + U8(c.value));
        // The fallback is silent: the setter answers 0 even for a text it does not take over.
        EXPECT_EQ(0, Put(shape, c.property, c.value));
        EXPECT_EQ(c.read, Prop(shape, c.property));
    }
}

TEST_F(ShapeMembers, ANegativeLineWidthIsRefusedAndReported) {
    // Starting from 3 and not from the default 1 tells a kept value apart from a reset one after
    // the refusal.
    Create(shape, form, Attributes({{u"LineWidth", u"3"}}));
    EXPECT_EQ(kBadArgument, Put(shape, u"LineWidth", u"-1"));
    EXPECT_EQ("3", Prop(shape, u"LineWidth"));
    // The entries below are read by index, so the test must stop here if there is no report.
    ASSERT_EQ(1u, form.reports.size());
    EXPECT_EQ((int)kBadArgument, form.reports[0].code);
    EXPECT_EQ((std::vector<std::string>{"s1", "LineWidth"}), form.reports[0].args);
    EXPECT_EQ("Argument is inaccurate.(s1.LineWidth)", form.reports[0].text);
    // Outside system-log mode the answer stays, the report does not go out.
    ReportForm quiet;
    quiet.log = 0;
    Xe_Shape other;
    Create(other, quiet, Attributes({}));
    EXPECT_EQ(kBadArgument, Put(other, u"LineWidth", u"-7"));
    EXPECT_EQ("1", Prop(other, u"LineWidth"));
    EXPECT_TRUE(quiet.reports.empty());
    // Zero is a width.
    EXPECT_EQ(0, Put(other, u"LineWidth", u"0"));
    EXPECT_EQ("0", Prop(other, u"LineWidth"));
}

// A line keeps its thickness and its line width in step in design mode only.
TEST_F(ShapeMembers, DesignModeKeepsALinesThicknessAndWidthInStep) {
    struct Step {
        const WCHAR* property;
        const WCHAR* value;
    };
    // The attributes go in at creation, then the steps are applied in order, and the last three
    // numbers are the state at the end. The thickness is the height of a horizontal line, which is
    // the default kind, and the width of a vertical one.
    struct Case {
        const char* what;
        std::vector<std::pair<const WCHAR*, const WCHAR*>> attributes;
        int design;
        std::vector<Step> steps;
        int width, height, lineWidth;
    } cases[] = {
        {"a wider line grows the height",
         {{u"Width", u"100"}, {u"Height", u"2"}},
         1,
         {{u"LineWidth", u"5"}},
         100,
         5,
         5},
        {"a thinner component narrows the line",
         {{u"Width", u"100"}, {u"Height", u"2"}},
         1,
         {{u"LineWidth", u"5"}, {u"Height", u"3"}},
         100,
         3,
         3},
        {"a vertical line grows the width",
         {{u"Width", u"2"}, {u"Height", u"80"}, {u"LineKind", u"vertical"}},
         1,
         {{u"LineWidth", u"4"}},
         4,
         80,
         4},
        {"a thick enough line stays",
         {{u"Width", u"100"}, {u"Height", u"9"}},
         1,
         {{u"LineWidth", u"5"}},
         100,
         9,
         5},
        {"at run time neither happens",
         {{u"Width", u"100"}, {u"Height", u"2"}},
         0,
         {{u"LineWidth", u"5"}, {u"Height", u"1"}},
         100,
         1,
         5},
        {"a rectangle is no line",
         {{u"Width", u"100"}, {u"Height", u"2"}, {u"Type", u"RECTANGLE"}},
         1,
         {{u"LineWidth", u"5"}, {u"Height", u"1"}},
         100,
         1,
         5},
        {"a diagonal is not sized",
         {{u"Width", u"100"}, {u"Height", u"2"}, {u"LineKind", u"LDIAGONAL"}},
         1,
         {{u"LineWidth", u"5"}},
         100,
         2,
         5},
        {"creation grows a line thinner than its width",
         {{u"Width", u"100"}, {u"Height", u"2"}, {u"LineWidth", u"6"}},
         1,
         {},
         100,
         6,
         6},
        {"creation at run time leaves it",
         {{u"Width", u"100"}, {u"Height", u"2"}, {u"LineWidth", u"6"}},
         0,
         {},
         100,
         2,
         6},
    };
    // In the second case, LineWidth 5 first grows the height from 2 to 5, then Height 3 brings the
    // line width down to 3. The fourth shows that a wider line only pushes the thickness up: a
    // height of 9 is not cut back to 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportForm parent;
        Xe_Shape line;
        Xe_NamedStrList attributes;
        for (const auto& [name, value] : c.attributes) attributes.AddStr(name, value, 0);
        Create(line, parent, attributes, c.design);
        // Each step must answer 0, because adjusting the other value is not an error to the
        // caller.
        for (const Step& step : c.steps) EXPECT_EQ(0, Put(line, step.property, step.value));
        EXPECT_EQ(c.width, line.GetWidth());
        EXPECT_EQ(c.height, line.GetHeight());
        EXPECT_EQ(c.lineWidth, line.GetLineWidth());
    }
}

TEST_F(ShapeMembers, AMoveInDesignModeNarrowsTheLineToItsThickness) {
    // Height and line width both start at 8, so creation in design mode has nothing to adjust and
    // the change to 2 can only come from the move.
    Create(shape, form, Attributes({{u"Width", u"100"}, {u"Height", u"8"}, {u"LineWidth", u"8"}}),
           1);
    shape.MoveWindow(5, 5, 100, 2);
    EXPECT_EQ(2, shape.GetLineWidth());
    // A rectangle turned inside out leaves no negative width.
    shape.MoveWindow(5, 5, 100, -4);
    // The height of -4 ends as 0, not as 4, and the old width of 2 is not kept either. Setting
    // LineWidth itself to a negative number is refused instead.
    EXPECT_EQ(0, shape.GetLineWidth());
}

// The values the shape adds to what the base writes when the form is saved.
TEST_F(ShapeMembers, SavingWritesPositionsAlwaysAndOtherValuesWhenChanged) {
    // Only the names listed under written are looked at, so a further attribute in the output does
    // not fail a case. In "placed", Right and Bottom follow from the rest: 10 + 30 = 40 and 20 +
    // 40 = 60. In "corners in pixels", RoundHeight stays out because 20 is its default, whatever
    // the unit.
    struct Case {
        const char* what;
        std::vector<std::pair<const WCHAR*, const WCHAR*>> set;
        std::map<std::string, std::string> written; // "" value: must be absent
    } cases[] = {
        {"defaults",
         {},
         {{"Left", "0"},
          {"Top", "0"},
          {"Right", "0"},
          {"Bottom", "0"},
          {"Width", "0"},
          {"Height", "0"},
          {"LineWidth", ""},
          {"LineKind", ""},
          {"LineStyle", ""},
          {"Type", ""},
          {"RoundUnit", ""},
          {"RoundWidth", ""},
          {"RoundHeight", ""},
          {"LineColor", ""},
          {"Color", ""}}},
        {"placed",
         {{u"Left", u"10"}, {u"Top", u"20"}, {u"Width", u"30"}, {u"Height", u"40"}},
         {{"Left", "10"},
          {"Top", "20"},
          {"Right", "40"},
          {"Bottom", "60"},
          {"Width", "30"},
          {"Height", "40"}}},
        {"the colour as the line colour",
         {{u"LineColor", u"#102030"}},
         {{"LineColor", "#102030"}, {"Color", ""}}},
        {"a line width other than one", {{u"LineWidth", u"3"}}, {{"LineWidth", "3"}}},
        {"a line width of zero", {{u"LineWidth", u"0"}}, {{"LineWidth", "0"}}},
        {"kinds, styles and types as stored",
         {{u"LineKind", u"Vertical"}, {u"LineStyle", u"dot"}, {u"Type", u"ellipse"}},
         {{"LineKind", "Vertical"}, {"LineStyle", "dot"}, {"Type", "ellipse"}}},
        {"a type outside the list saves as the default",
         {{u"Type", u"circle"}, {u"LineStyle", u"wavy"}, {u"LineKind", u"round"}},
         {{"Type", ""}, {"LineStyle", ""}, {"LineKind", ""}}},
        {"corners in pixels",
         {{u"RoundUnit", u"Pixel"}, {u"RoundWidth", u"7"}, {u"RoundHeight", u"20"}},
         {{"RoundUnit", "Pixel"}, {"RoundWidth", "7"}, {"RoundHeight", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportForm parent;
        Xe_Shape saved;
        Create(saved, parent, Attributes({}));
        for (const auto& [name, value] : c.set) EXPECT_EQ(0, Put(saved, name, value)) << U8(name);
        // The list starts empty, so what is found in it afterwards was put there by ReqCache.
        Xe_NamedStrList attributes;
        ASSERT_EQ(0, saved.ReqCache(attributes));
        for (const auto& [name, value] : c.written) {
            const std::u16string wide(name.begin(), name.end());
            const int at = attributes.FindId(wide.c_str());
            if (value.empty()) {
                EXPECT_LT(at, 0) << name << "=" << U8(attributes.Str(at < 0 ? 0 : at));
                // An absent name has a negative position, which the assertion below would reject,
                // so the case must leave the loop body here.
                continue;
            }
            ASSERT_GE(at, 0) << name;
            EXPECT_EQ(value, U8(attributes.Str(at))) << name;
        }
    }
}

TEST_F(ShapeMembers, ASavedElementReloadsToTheSameShape) {
    // Apart from LineKind, the values set here differ from their defaults, so one lost in saving
    // would come back as the default and show up in the comparison. LineKind stays at HORIZON, is
    // therefore not written, and has to come back from the default alone.
    Create(shape, form,
           Attributes({{u"Left", u"11"},
                       {u"Top", u"12"},
                       {u"Width", u"80"},
                       {u"Height", u"40"},
                       {u"Type", u"RoundRect"},
                       {u"LineWidth", u"4"},
                       {u"LineStyle", u"Dash"},
                       {u"LineColor", u"#00ff00"},
                       {u"BkColor", u"#0000ff"},
                       {u"RoundUnit", u"Pixel"},
                       {u"RoundWidth", u"9"},
                       {u"RoundHeight", u"21"},
                       {u"UserData", u"u"}}));
    Xe_DOMElement parent;
    parent.SetTag(u"Form");
    ASSERT_EQ(0, shape.SaveXML(parent, u"XeShape"));
    ASSERT_EQ(1, parent.GetChildCount());
    // The element is borrowed from parent, which has to stay alive until the second shape has been
    // created from it.
    const Xe_DOMElement* element = parent.GetChildItem(0);
    ASSERT_NE(nullptr, element->GetAttrList());
    EXPECT_EQ("s1", U8(element->GetAttrStr(u"Id")));

    // The steps are done by hand here because the id, the attribute list and the element must all
    // come from what was saved. InitObject ties the shape to its form before CreateComponent reads
    // the attributes.
    Xe_Shape reloaded;
    reloaded.InitObject(&form, u"XeShape");
    ASSERT_EQ(0, reloaded.CreateComponent(element->GetAttrStr(u"Id"), element->GetAttrList(),
                                          element, 11, 0));
    // Right and Bottom were not set on the first shape; they follow as 11 + 80 = 91 and 12 + 40 =
    // 52 and must agree after the reload as well.
    for (const WCHAR* name : {u"Left", u"Top", u"Right", u"Bottom", u"Width", u"Height", u"Type",
                              u"LineWidth", u"LineStyle", u"LineKind", u"LineColor", u"BkColor",
                              u"RoundUnit", u"RoundWidth", u"RoundHeight", u"UserData", u"ID"})
        EXPECT_EQ(Prop(shape, name), Prop(reloaded, name)) << U8(name);
}

TEST_F(ShapeMembers, ADomainElementsVisibilityAppliesAtRunTime) {
    Xe_PlatformGlobal global;
    Xe_XmlDOM domains;
    domains.LoadXML(Xe_WString(u"<domain><item id='hidden' visible='false'/>"
                               u"<item id='shown' visible='true'/><item id='plain'/></domain>"));
    // Load answers the number of items taken in. With fewer than three, the cases below would meet
    // unknown ids and prove nothing about visibility.
    ASSERT_EQ(3, global.m_domain.GetDomains().Load(domains));
    // Each case gives an id at creation, later, or both; the last check relies on that, as it
    // turns one of the two into text. An unknown id and an item without a visible attribute both
    // leave the shape visible.
    struct Case {
        const char* what;
        const WCHAR* atCreation; // null: none
        int design;
        const WCHAR* later; // null: none
        int visible;
    } cases[] = {
        {"hidden at creation", u"hidden", 0, nullptr, 0},
        {"hidden later in design mode", nullptr, 1, u"hidden", 1},
        {"no element of the id", u"none", 0, nullptr, 1},
        {"an element without visibility", u"plain", 0, nullptr, 1},
        {"hidden later", nullptr, 0, u"hidden", 0},
        {"shown again", u"hidden", 0, u"shown", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportForm parent;
        // The domains are reached through the form, so this has to come before Create, which
        // already applies a DomainID found among the attributes.
        parent.SetPlatformGlobal(&global);
        Xe_Shape s;
        Xe_NamedStrList attributes;
        if (c.atCreation) attributes.AddStr(u"DomainID", c.atCreation, 0);
        Create(s, parent, attributes, c.design);
        if (c.later) {
            EXPECT_EQ(0, Put(s, u"DomainID", c.later));
        }
        EXPECT_EQ(c.visible, s.GetVisible());
        // The id itself is kept in every case, even when no element has it or design mode leaves
        // the visibility alone.
        EXPECT_EQ(U8(c.later ? c.later : c.atCreation), Prop(s, u"DomainID"));
    }
}

// The pen's inset of the rectangle for each width.
TEST(ShapePainter, ThePenInsetsTheRectangleByHalfItsWidth) {
    // An odd width takes its half, rounded down, off all four sides: 5 gives 2, 2, 98, 48. An even
    // width takes one less off the right and bottom: 4 gives 2, 2, 99, 49. By the same rule a
    // width of 0 reaches one beyond the rectangle, to 101 and 51.
    struct Case {
        int width;
        RECT inset;
    } cases[] = {
        {1, {0, 0, 100, 50}}, {5, {2, 2, 98, 48}},  {4, {2, 2, 99, 49}},
        {3, {1, 1, 99, 49}},  {0, {0, 0, 101, 51}}, {2, {1, 1, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const RECT r = Xe_ShapeWin32::Inset(RECT{0, 0, 100, 50}, c.width);
        EXPECT_EQ(c.inset.left, r.left);
        EXPECT_EQ(c.inset.top, r.top);
        EXPECT_EQ(c.inset.right, r.right);
        EXPECT_EQ(c.inset.bottom, r.bottom);
    }
}

TEST(ShapePainter, PenStylesByTheLineStyleAndWidth) {
    // Width 0 wins over any style and gives the null pen. Otherwise the style is matched without
    // regard to case, an unknown one counts as solid, and a wider line keeps its pattern, as the
    // dotted one of width 3 shows.
    struct Case {
        const WCHAR* style;
        int width;
        int pen;
    } cases[] = {
        {u"SOLID", 1, PS_SOLID}, {u"dash", 1, PS_DASH}, {u"Dot", 3, PS_DOT},
        {u"other", 2, PS_SOLID}, {u"DASH", 0, PS_NULL}, {u"SOLID", 0, PS_NULL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pen, Xe_ShapeWin32::PenStyle(Xe_WString(c.style), c.width))
            << U8(c.style) << " " << c.width;
}

TEST(ShapePainter, RoundCornersInPercentOfTheInsetOrInPixels) {
    // The first two rows differ only in the unit: as percentages the numbers are taken of the
    // inset's own width and height, as pixels they come back unchanged. The third has no fraction
    // to drop, 33% of 100 and 50% of 50.
    struct Case {
        RECT inset;
        int width, height;
        bool pixels;
        SIZE corner;
    } cases[] = {
        {{2, 2, 98, 48}, 20, 20, false, {19, 9}}, // 96 x 20% = 19.2, 46 x 20% = 9.2
        {{2, 2, 98, 48}, 20, 20, true, {20, 20}},
        {{0, 0, 100, 50}, 33, 50, false, {33, 25}},
        {{0, 0, 10, 10}, 0, 0, false, {0, 0}},
    };
    for (const Case& c : cases) {
        const SIZE corner = Xe_ShapeWin32::Corner(c.inset, c.width, c.height, c.pixels);
        EXPECT_EQ(c.corner.cx, corner.cx) << c.width << (c.pixels ? " px" : " %");
        EXPECT_EQ(c.corner.cy, corner.cy) << c.height << (c.pixels ? " px" : " %");
    }
}

#undef P
#undef M
#undef S
#undef G

} // namespace
