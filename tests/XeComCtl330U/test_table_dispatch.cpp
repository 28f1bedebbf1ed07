// Scripts reaching the six container classes through their tables: names found
// without regard to case, stock methods without a row, event bindings by property,
// members a class lacks reported as the base reports them, the style set-up of a
// form-type component and the table-driven writer over a page's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "components/XeMultiLineTab/XeMultiLineTabPage.h"
#include "components/XeTab/XeTabPage.h"
#include "components/XeDiv/Xe_Div.h"
#include "components/XeMultiLineTab/Xe_MultiLineTab.h"
#include "components/XePopupDiv/Xe_PopupDiv.h"
#include "components/XeTab/Xe_Tab.h"
#include "table_fixtures.h"

namespace {

using xecomtest::U8;

// Property reads, property writes and CallMethod give this same answer for a member the component
// lacks, and the report sent to the form carries the same number as its code.
constexpr LONG kNoProperty = (LONG)0x83b01004;

using LogForm = xecomtest::ReportForm;

// Holds one component of each class, all attached to the same form, so a report from any of them
// lands in form.reports. GoogleTest builds a new fixture for each test, so bindings and reports do
// not carry over between tests, but cases looped inside one test share them.
class Members : public testing::Test {
protected:
    void SetUp() override {
        Place(div, u"XeDiv", u"div1");
        Place(popup, u"XePopupDiv", u"pop1");
        Place(tab, u"XeTab", u"tab1");
        Place(tabPage, u"TabPage", u"page1");
        Place(multiLineTab, u"XeMultiLineTab", u"mtab1");
        Place(multiLinePage, u"MultiLineTabPage", u"mpage1");
    }
    // The ID given here is the one the form's reports print, and the type strings passed by SetUp
    // are the ones the GetType test expects back.
    void Place(Xe_Component& c, const WCHAR* type, const WCHAR* id) {
        c.InitObject(&form, type);
        c.SetID(id);
    }
    // The keys must agree with kAll and with the object columns of the case tables. An unknown key
    // makes at() throw, which fails the test, where operator[] would have quietly handed back a
    // null pointer.
    Xe_Component* Named(const std::string& name) {
        const std::map<std::string, Xe_Component*> all = {
            {"div", &div},
            {"popup", &popup},
            {"tab", &tab},
            {"tabPage", &tabPage},
            {"multiLineTab", &multiLineTab},
            {"multiLinePage", &multiLinePage},
        };
        return all.at(name);
    }
    // A method as a script reaches it: by the member the component's lookup gives.
    LONG Call(Xe_Component& c, const WCHAR* name, Xe_Variant& result,
              const Xe_VariantList* args = nullptr) {
        Xe_Object::Xe_MethodFunc method = nullptr;
        // -1000 is this helper's own answer for a lookup that fails or yields a null pointer. It
        // differs from kNoProperty, so a test can tell a name that was not found from a method
        // that ran and returned an error.
        if (!c.GetMethodInfo(name, method) || !method) return -1000;
        return (c.*method)(args, result);
    }

    // Declared before the components because members are destroyed in reverse order: the form
    // whose address they were given in Place outlives them.
    LogForm form;
    Xe_Div div;
    Xe_PopupDiv popup;
    Xe_Tab tab;
    XeTabPage tabPage;
    Xe_MultiLineTab multiLineTab;
    XeMultiLineTabPage multiLinePage;
};

// Keys for Named, used by the tests that expect the same behaviour from all six classes.
const char* const kAll[] = {"div", "popup", "tab", "tabPage", "multiLineTab", "multiLinePage"};

// ---- names

TEST_F(Members, PropertyNamesAreFoundWithoutRegardToCase) {
    // Only case may differ. "Lef" and "Lefts" show that neither a shortened nor a lengthened name
    // matches, and the empty name finds no row.
    struct Case {
        const WCHAR* asked;
        const char* row; // null: no row
    } cases[] = {
        {u"Left", "Left"},   {u"LEFT", "Left"}, {u"lEfT", "Left"}, {u"Lef", nullptr},
        {u"Lefts", nullptr}, {u"", nullptr},    {u"id", "ID"},     {u"USERDATA", "UserData"},
    };
    for (const char* name : kAll)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + U8(c.asked));
            const _EXPR_OBJPROP_INFO* row = Named(name)->FindObjPropInfo(c.asked);
            if (!c.row) {
                EXPECT_EQ(nullptr, row);
                continue;
            }
            // The row is dereferenced next, so a missing one has to end the test here and not
            // merely be recorded as a failure.
            ASSERT_NE(nullptr, row);
            // The row keeps the table's spelling whatever was asked: "lEfT" comes back as "Left".
            EXPECT_EQ(c.row, U8(row->name));
        }
}

TEST_F(Members, RowsOfOneClassFoundByTheirNamesInAnyCase) {
    struct Case {
        const char* object;
        const WCHAR* asked;
        const char* row;
        const char* description;
        bool readOnly;
    } cases[] = {
        {"multiLineTab", u"keephoriz", "KeepHoriz", "MultiLine Property", false},
        {"tab", u"tabcount", "TabCount", "TabCount Property", true},
        {"multiLineTab", u"TABCOUNT", "TabCount", "TabCount Property", true},
        {"popup", u"returnvalue", "ReturnValue", "ReturnValue Property", true},
        {"div", u"WORKAREA", "WorkArea", "WrokArea Property", false},
        {"div", u"fixedfont", "FixedFont", "Fixed FONT Property", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + U8(c.asked));
        const _EXPR_OBJPROP_INFO* row = Named(c.object)->FindObjPropInfo(c.asked);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.row, U8(row->name));
        // Descriptions are compared letter by letter with the table's text, so editing a
        // description in a class's table fails this case.
        EXPECT_EQ(c.description, U8(row->description));
        // A read-only property is a row whose setter is null. TabCount is one on both tab classes,
        // and writing to it is tried again in the test of members a class lacks.
        EXPECT_EQ(c.readOnly, row->setter == nullptr);
    }
    // Rows belong to one class's table: the single-line tab does not find the multi-line tab's
    // KeepHoriz, nor the div the popup's ReturnValue, although other rows occur in both.
    EXPECT_EQ(nullptr, tab.FindObjPropInfo(u"KeepHoriz"));
    EXPECT_EQ(nullptr, div.FindObjPropInfo(u"ReturnValue"));
}

TEST_F(Members, EventsFoundWithoutRegardToCase) {
    struct Case {
        const char* object;
        const WCHAR* asked;
        const char* row; // null: none
        // Null leaves the usage text unchecked, whereas a null row means the event must not be
        // found. The text is matched exactly, and OnInit has a different usage on the pages than
        // on the tab, so the case also shows which class's row was found.
        const char* usage;
    } cases[] = {
        {"tabPage", u"oninit", "OnInit", "Oninit(obj)"},
        {"multiLinePage", u"ONINIT", "OnInit", "Oninit(obj)"},
        {"div", u"onclick", "OnClick", nullptr},
        {"div", u"OnCloseUp", nullptr, nullptr},
        {"popup", u"oncloseup", "OnCloseUp", "OnCloseUp(obj,varReturn,bSelOk)"},
        {"popup", u"OnHScroll", nullptr, nullptr},
        {"div", u"onhscroll", "OnHScroll", "OnHScroll(obj,strType,nPos)"},
        {"tab", u"oninit", "OnInit", "OnInit(obj)"},
        {"tab", u"OnTimer", nullptr, nullptr},
        {"tabPage", u"ontimer", "OnTimer", "OnTimer(obj,strEventid)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + U8(c.asked));
        const _EXPR_OBJEVENT_INFO* row = Named(c.object)->FindObjEventInfo(c.asked);
        if (!c.row) {
            EXPECT_EQ(nullptr, row);
            continue;
        }
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.row, U8(row->name));
        if (c.usage) {
            EXPECT_EQ(c.usage, U8(row->usage));
        }
    }
}

// ---- methods

// A component whose method table has no SetFocus row: the stock row serves it.
class FocusComponent : public Xe_Component {
public:
    int GetObjMethodMapCount() override { return (int)Rows().size(); }
    _EXPR_OBJMETHOD_INFO* GetObjMethodMap() override { return Rows().data(); }
    // The stock SetFocus method ends in this virtual call, so the counter proves that the method
    // really ran and did not just return 0.
    LONG OnSetFocus() override {
        ++focused;
        return 0;
    }
    int focused = 0;

private:
    // The table is built once and shared by all instances. Being a static local it stays alive and
    // unmoved, so the row pointers handed out by lookups remain valid.
    static std::vector<_EXPR_OBJMETHOD_INFO>& Rows() {
        static std::vector<_EXPR_OBJMETHOD_INFO> rows = [] {
            std::vector<_EXPR_OBJMETHOD_INFO> built =
                XeComBuildMethods({XeComBaseMethod(u"GetType"), XeComBaseMethod(u"Click")});
            // Sorting happens inside the initialiser, so no lookup can see the rows in their
            // unsorted order.
            SortObjMethodMap(built.data(), (int)built.size());
            return built;
        }();
        return rows;
    }
};

TEST_F(Members, StockMethodsServeTablesWithoutTheirRow) {
    FocusComponent c;
    c.InitObject(&form, u"Focus");
    c.SetID(u"f1");
    // Establishes the precondition: with no row in the table, the successes below can only come
    // from the stock methods.
    ASSERT_EQ(nullptr, c.FindObjMethodInfo(u"SetFocus"));
    Xe_Variant out;
    // The qualified name runs Xe_Component's own CallMethod, whatever a derived class may
    // override.
    EXPECT_EQ(0, c.Xe_Component::CallMethod(u"SetFocus", nullptr, out));
    EXPECT_EQ(0, Call(c, u"setfocus", out));
    // One count comes from CallMethod and one from the method pointer that Call looked up under
    // the lower-case name.
    EXPECT_EQ(2, c.focused);
    // Neither in the table nor stock.
    EXPECT_EQ(kNoProperty, c.Xe_Component::CallMethod(u"ResizeScroll", nullptr, out));
    // The same missing method shows up in two ways: CallMethod answers kNoProperty, while the
    // lookup finds nothing and Call returns its own -1000.
    EXPECT_EQ(-1000, Call(c, u"ResizeScroll", out));
}

TEST_F(Members, GetTypeAndClickAnswerOnEveryClass) {
    const std::map<std::string, std::string> types = {
        {"div", "XeDiv"},
        {"popup", "XePopupDiv"},
        {"tab", "XeTab"},
        {"tabPage", "TabPage"},
        {"multiLineTab", "XeMultiLineTab"},
        {"multiLinePage", "MultiLineTabPage"},
    };
    for (const char* name : kAll) {
        SCOPED_TRACE(name);
        Xe_Component& c = *Named(name);
        Xe_Variant type;
        EXPECT_EQ(0, Call(c, u"GetType", type));
        EXPECT_EQ(types.at(name), U8(type.ToString()));
        Xe_Variant clicked;
        EXPECT_EQ(0, Call(c, u"click", clicked));
        Xe_Object::Xe_MethodFunc method = nullptr;
        ASSERT_TRUE(c.GetMethodInfo(u"Click", method));
        // The cast gives both sides the same pointer-to-member type. Equality means that the
        // lookup on each class leads to the base's Click and not to a version of the class's own.
        EXPECT_TRUE(method == static_cast<Xe_Object::Xe_MethodFunc>(&Xe_Component::method_Click));
    }
    EXPECT_TRUE(form.reports.empty());
}

// The tabs and pages have no GetType row: the stock row answers.
TEST_F(Members, PagesAndTabsAnswerGetTypeThroughTheStockRow) {
    for (const char* name : {"tab", "tabPage", "multiLineTab", "multiLinePage"}) {
        SCOPED_TRACE(name);
        Xe_Component& c = *Named(name);
        // If one of these classes gained a GetType row this would fail, because the call below
        // would no longer exercise the stock row.
        EXPECT_EQ(nullptr, c.FindObjMethodInfo(u"GetType"));
        Xe_Variant type;
        EXPECT_EQ(0, c.Xe_Component::CallMethod(u"GetType", nullptr, type));
        EXPECT_FALSE(type.ToString().IsEmpty());
    }
    // The contrast: the div has a GetType row in its table, which is why it is left out of the
    // loop.
    EXPECT_NE(nullptr, div.FindObjMethodInfo(u"GetType"));
}

TEST_F(Members, PopupMethodsExistOnlyOnThePopupDiv) {
    struct Case {
        const WCHAR* method;
        bool onDiv, onPopup;
    } cases[] = {
        {u"TrackPopup", false, true}, {u"IsPopup", false, true},     {u"ClosePopup", false, true},
        {u"IsExistVar", true, true},  {u"ResizeScroll", true, true}, {u"SetFont", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.method));
        Xe_Object::Xe_MethodFunc method = nullptr;
        // The lookup's result is turned into a bool to compare with the expected column. Only that
        // result counts here; the pointer it may fill in is not used.
        EXPECT_EQ(c.onDiv, div.GetMethodInfo(c.method, method) != 0);
        EXPECT_EQ(c.onPopup, popup.GetMethodInfo(c.method, method) != 0);
    }
    // These two checks look at rows of different classes: the argument count in the div's SetFont
    // row, and the usage text in the tab's, found under a lower-case name.
    EXPECT_EQ(2, div.FindObjMethodInfo(u"SetFont")->argCount);
    EXPECT_EQ("SetFont(strFontName,nFontSize,strType)",
              U8(tab.FindObjMethodInfo(u"setfont")->usage));
}

// ---- members a class lacks

TEST_F(Members, MembersAClassLacksAreReportedAsTheBaseReportsThem) {
    // Selects the entry point a case goes through. Event names use Set as well, since a script
    // binds a function by assigning to the event as to a property.
    enum Op { Get, Set, CallIt };
    struct Case {
        const char* object;
        Op op;
        const WCHAR* name;
        // Must match the ID that SetUp gave the object, because the report is expected to quote
        // it.
        const char* id;
        // Zero marks a member the class does have, and then the form must receive no report at
        // all.
        LONG answer;
    } cases[] = {
        {"popup", Get, u"Visible", "pop1", kNoProperty},
        {"popup", Get, u"Text", "pop1", kNoProperty},
        {"popup", Set, u"Text", "pop1", kNoProperty},
        {"div", CallIt, u"TrackPopup", "div1", kNoProperty},
        {"div", CallIt, u"ClosePopup", "div1", kNoProperty},
        {"popup", Set, u"OnHScroll", "pop1", kNoProperty},
        {"div", Set, u"OnCloseUp", "div1", kNoProperty},
        {"tab", Set, u"TabCount", "tab1", kNoProperty},
        {"multiLineTab", Set, u"tabcount", "mtab1", kNoProperty},
        // What the others have.
        {"div", Get, u"Visible", "div1", 0},
        {"div", Get, u"Text", "div1", 0},
        {"div", Set, u"OnHScroll", "div1", 0},
        {"popup", Set, u"OnCloseUp", "pop1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + U8(c.name));
        // Without this, a report left by an earlier case would break the count of exactly one
        // below.
        form.reports.clear();
        Xe_Component& o = *Named(c.object);
        Xe_Variant value(u"x");
        LONG answer = 0;
        switch (c.op) {
        case Get:
            answer = o.GetProperty(c.name, nullptr, value);
            break;
        case Set:
            // A row without a setter answers like a missing one, so writing TabCount gives
            // kNoProperty although the property can be found.
            answer = o.SetProperty(c.name, nullptr, value);
            break;
        case CallIt:
            answer = o.Xe_Component::CallMethod(c.name, nullptr, value);
            break;
        }
        EXPECT_EQ(c.answer, answer);
        if (c.answer == 0) {
            EXPECT_TRUE(form.reports.empty());
            continue;
        }
        // Stops the test if there is no report, since the next line takes the first element.
        ASSERT_EQ(1u, form.reports.size());
        const LogForm::Report& r = form.reports[0];
        EXPECT_EQ((int)kNoProperty, r.code);
        // The arguments are the component's ID and then the name as the caller spelled it: setting
        // "tabcount" on the multi-line tab reports "mtab1" and "tabcount", not the table's
        // "TabCount".
        EXPECT_EQ((std::vector<std::string>{c.id, U8(c.name)}), r.args);
        // Reading Visible on the popup gives "Appropriate Property does not exist.(pop1.Visible)".
        // Missing methods use the same wording, so calling TrackPopup on the div ends in
        // "(div1.TrackPopup)".
        EXPECT_EQ("Appropriate Property does not exist.(" + std::string(c.id) + "." + U8(c.name) +
                      ")",
                  r.text);
    }
}

// The multi-line tab's own rows reach its members: values read back, and a method
// called with too few arguments reports its own usage.
TEST_F(Members, TheMultiLineTabsOwnRowsReachItsMembers) {
    struct Case {
        const char* object;
        const WCHAR* name;
        const char* value;
    } cases[] = {
        {"multiLineTab", u"KeepHoriz", "1"},
        {"multiLineTab", u"multiline", "1"},
        {"multiLinePage", u"Expr", ""},
        {"multiLinePage", u"ImageEdgeHeight", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + U8(c.name));
        form.reports.clear();
        Xe_Variant value;
        EXPECT_EQ(0, Named(c.object)->GetProperty(c.name, nullptr, value));
        // Nothing is set beforehand, so the expected texts are the values these objects hold
        // straight after SetUp.
        EXPECT_EQ(c.value, U8(value.ToString()));
        EXPECT_TRUE(form.reports.empty());
    }
    Xe_Variant out;
    form.reports.clear();
    // The call passes no argument list. This code is neither kNoProperty nor Call's -1000, which
    // shows that DeleteTab was found and itself turned the call down.
    EXPECT_EQ((LONG)0x83b01008, Call(multiLineTab, u"DeleteTab", out));
}

// ---- events bound by property

TEST_F(Members, AnEventPropertyBindsAndReadsItsFunction) {
    for (const char* name : kAll) {
        SCOPED_TRACE(name);
        Xe_Component& c = *Named(name);
        EXPECT_EQ(0, c.SetProperty(u"OnClick", nullptr, Xe_Variant(u"fn")));
        Xe_Variant bound;
        EXPECT_EQ(0, c.GetProperty(u"OnClick", nullptr, bound));
        EXPECT_EQ("fn", U8(bound.ToString()));
        // The function is stored under the event, so the property and GetEventFunction read the
        // same binding, here with the event name in lower case.
        EXPECT_EQ("fn", U8(c.GetEventFunction(u"onclick")));
        // Another case of the name is the same binding.
        EXPECT_EQ(0, c.SetProperty(u"ONCLICK", nullptr, Xe_Variant(u"other")));
        // "other" has replaced "fn"; had case mattered, the old function would still be found
        // under this spelling.
        EXPECT_EQ("other", U8(c.GetEventFunction(u"OnClick")));
    }
    EXPECT_TRUE(form.reports.empty());
}

// ---- the style set-up of a form-type component

// A div whose every setter of the style names records its name and text, then does
// what the div's row does.
class StyleDiv : public Xe_Div {
public:
    // The rows are fetched with qualified calls because this class's own overrides return m_rows,
    // which is still empty at this point. Working on a copy leaves the div's table as it was for
    // other divs.
    StyleDiv() {
        const _EXPR_OBJPROP_INFO* rows = Xe_Div::GetObjPropertyMap();
        m_rows.assign(rows, rows + Xe_Div::GetObjPropMapCount());
        Wrap(std::make_index_sequence<kMost>());
    }
    int GetObjPropMapCount() override { return (int)m_rows.size(); }
    // Together with the count above, this sends the base's table lookups to the copied rows, which
    // is how the recording setters get called.
    _EXPR_OBJPROP_INFO* GetObjPropertyMap() override { return m_rows.data(); }

    // Pairs of row name and value text, in the order the setters were called.
    std::vector<std::pair<std::string, std::string>> calls;

private:
    // Number of Record functions generated. A row at index 64 or beyond would keep its original
    // setter and go unrecorded, so the test using this class first checks the size of the table.
    static constexpr size_t kMost = 64;
    // A setter receives the value but not the row it was called for, so each row needs a function
    // of its own. The index sequence generates Record<0> to Record<63>, and the row's position is
    // built into the function.
    template <size_t... I> void Wrap(std::index_sequence<I...>) {
        const Xe_PropSetter setters[] = {static_cast<Xe_PropSetter>(&StyleDiv::Record<I>)...};
        m_original.resize(m_rows.size());
        for (size_t i = 0; i < m_rows.size() && i < kMost; ++i) {
            m_original[i] = m_rows[i].setter;
            // A null setter stays null, so a read-only row remains read-only in the copy. The
            // original was saved just before, as Record needs it to pass the call on.
            if (m_rows[i].setter) m_rows[i].setter = setters[i];
        }
    }
    // For the row at index 3, Record<3> logs that row's name and the value, then calls the setter
    // saved in m_original[3]. A Record beyond the end of the table is compiled but never
    // installed, so the index stays in range.
    template <size_t I> LONG Record(const Xe_VariantList* args, const Xe_Variant& value) {
        calls.emplace_back(U8(m_rows[I].name), U8(value.ToString()));
        return (this->*m_original[I])(args, value);
    }
    std::vector<_EXPR_OBJPROP_INFO> m_rows;
    std::vector<Xe_PropSetter> m_original;
};

TEST_F(Members, AnEmptyStyleListGivesEachRowsDefaultInTheStyleOrder) {
    StyleDiv styled;
    ASSERT_LE(styled.GetObjPropMapCount(), 64);
    Place(styled, u"XeDiv", u"div2");
    // No style list was supplied, so the values passed to the setters are the defaults of the
    // rows.
    styled.InitStyleEnv();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Color", "-1"},          {"BkColor", "-1"},        {"DisableColor", "-1"},
        {"DisableBkColor", "-1"}, {"WindowColor", "-1"},    {"ButtonColor", "-1"},
        {"EditColor", "-1"},      {"BorderColor", "-1"},    {"DkShadowColor", "-1"},
        {"Hilight3dColor", "-1"}, {"HilightColor", "-1"},   {"HilightTextColor", "-1"},
        {"ShadowColor", "-1"},    {"Face3dColor", "-1"},    {"Light3dColor", "-1"},
        {"ArrowColor", "-1"},     {"ScrollbarColor", "-1"}, {"Font", ""},
        {"FixedFont", ""},        {"Scroll", "FALSE"},      {"Style", ""},
        {"DomainID", ""},         {"DragMode", "FALSE"},    {"DropMode", "FALSE"},
    };
    // The whole list is compared, so order, count and text all matter. It also means that Place
    // must not have gone through any recording setter and that no name is set twice.
    EXPECT_EQ(expected, styled.calls);
}

TEST_F(Members, BorderColorIsUnsetAfterTheStyleSetUp) {
    // The casts give the list a single element type, which the braces need to be iterated over.
    for (Xe_Form* f : {(Xe_Form*)&div, (Xe_Form*)&popup}) {
        SCOPED_TRACE(U8(f->GetID()));
        f->InitStyleEnv();
        Xe_Variant color;
        EXPECT_EQ(0, f->GetProperty(u"BorderColor", nullptr, color));
        // -1 is the default that the style set-up passes for the colours in the list expected
        // above, so reading it back means that no border colour was chosen.
        EXPECT_EQ("-1", U8(color.ToString()));
    }
}

// ---- the table-driven writer over the multi-line tab page's table

class WrittenPage : public XeMultiLineTabPage {
public:
    // The qualified call picks the base's writer, which walks the table, even if the page class
    // has an OnReqCache of its own.
    LONG WriteRows(Xe_NamedStrList& attributes) { return Xe_Component::OnReqCache(attributes); }
};

TEST(PageWriter, WritesChangedRowsOfTheKindsItKeeps) {
    struct Case {
        const char* what;
        const WCHAR* property;
        const WCHAR* value;
        const char* written; // null: not written
    } cases[] = {
        {"a true-default boolean set false", u"Enable", u"FALSE", "false"},
        {"a true-default boolean left true", u"Enable", u"TRUE", nullptr},
        {"a false-default boolean set true", u"Scroll", u"TRUE", "true"},
        {"a false-default boolean left false", u"Scroll", u"FALSE", nullptr},
        {"a colour at its default", u"Color", u"-1", nullptr},
        {"text", u"UserData", u"mine", "mine"},
        {"position, a kind never written", u"Left", u"17", nullptr},
        {"font name, a kind never written", u"FontName", u"Serif", nullptr},
        {"tooltip text, a kind never written", u"ToolTipText", u"tip", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new page for each case, so a value set by an earlier one cannot appear among the
        // attributes. It has an ID but was never attached to a form.
        WrittenPage page;
        page.SetID(u"p");
        // The assignment has to succeed; otherwise a missing attribute could be due to a refused
        // value and not to the writer leaving it out.
        ASSERT_EQ(0, page.SetProperty(c.property, nullptr, Xe_Variant(c.value)));
        Xe_NamedStrList attributes;
        EXPECT_EQ(0, page.WriteRows(attributes));
        // A negative index means that the attribute was not written.
        const int at = attributes.FindId(c.property);
        if (!c.written) {
            EXPECT_LT(at, 0) << U8(attributes.Str(at < 0 ? 0 : at));
            continue;
        }
        ASSERT_GE(at, 0);
        // The written text need not be the text assigned: Enable set to "FALSE" is written as
        // "false", while UserData keeps "mine" unchanged.
        EXPECT_EQ(c.written, U8(attributes.Str(at)));
    }
}

TEST(PageWriter, KindsNeverWrittenStayOutWhateverTheirValues) {
    WrittenPage page;
    page.SetID(u"p");
    for (const WCHAR* name : {u"Left", u"Top", u"Width", u"Height", u"FontName", u"FontSize",
                              u"ToolTipText", u"TabOrder", u"Border", u"ArrowColor"})
        page.SetProperty(name, nullptr, Xe_Variant(u"3"));
    // Gives the writer something it must keep. Without it, an empty attribute list would pass the
    // loop below without checking anything.
    page.SetProperty(u"Color", nullptr, Xe_Variant(u"#102030"));
    Xe_NamedStrList attributes;
    page.WriteRows(attributes);
    std::vector<std::string> written;
    for (int i = 0; i < attributes.Count(); ++i) {
        const WCHAR* name = attributes.Id(i);
        written.push_back(U8(name));
        // Goes from the written name back to its row, so the check rests on the row's valueKind
        // and also covers attributes this test did not set itself.
        const _EXPR_OBJPROP_INFO* row = page.FindObjPropInfo(name);
        ASSERT_NE(nullptr, row) << U8(name);
        for (int never : {4, 5, 10, 19, 20, 25}) EXPECT_NE(never, row->valueKind) << U8(name);
    }
    // The colour set is written.
    EXPECT_NE(written.end(), std::find(written.begin(), written.end(), "Color"));
}

} // namespace
