// How the library's tables are made: the check of a built table, common rows copied
// from where they are kept with the words a class changes, the override set of the
// library's defaults, and the sort that happens once on first use.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Form.h"
#include "table_fixtures.h"

namespace {

using xecomtest::U8;

// A pointer to a member of a derived class does not turn into one of Xe_Object by itself, so the
// rows need the cast. G and S put get_ and set_ before the name; M takes the name as it stands, so
// a method with a prefix is written with it, as in M(Xe_Component, method_Click).
#define G(cls, x) static_cast<Xe_Object::Xe_PropGetter>(&cls::get_##x)
#define S(cls, x) static_cast<Xe_Object::Xe_PropSetter>(&cls::set_##x)
#define M(cls, x) static_cast<Xe_Object::Xe_MethodFunc>(&cls::x)

// Only the name is filled; the row starts zeroed, and that is what ends a shorter name. The loop
// writes up to XE_EXPR_NAME_LEN units and adds no zero of its own, so an overlong name goes into
// the row as far as it fits and the check can be tried on it.
_EXPR_OBJPROP_INFO Prop(const WCHAR* name) {
    _EXPR_OBJPROP_INFO row{};
    for (int i = 0; name[i] && i < XE_EXPR_NAME_LEN; ++i) row.name[i] = name[i];
    return row;
}

// The base's own row of that name, as the component base publishes it.
const _EXPR_OBJPROP_INFO& BaseRow(const WCHAR* name) {
    const _EXPR_OBJPROP_INFO* table = Xe_Component::GetBaseObjPropertyMap();
    const int at = FindObjPropFuncIdx(table, Xe_Component::GetBaseObjPropMapCount(), name);
    EXPECT_GE(at, 0) << U8(name);
    // A name that is not found has already failed the test above; the first row then stands in, so
    // that the reference stays valid and the test can go on. What is returned is the base's own
    // row, not a copy.
    return table[at < 0 ? 0 : at];
}

// ---- the check

TEST(TableCheck, FindsWhatIsWrongWithAPropertyTable) {
    // The two lengths lie on either side of the limit: 31 units must pass, 32 must be refused.
    const std::u16string thirtyOne(31, u'a');
    const std::u16string thirtyTwo(32, u'b');
    struct Case {
        const char* what;
        std::vector<std::u16string> names;
        // The count a class would state for its table, held against the number of names in the
        // case.
        int given;
        const char* problem; // a part of the text; empty: nothing wrong
    } cases[] = {
        {"as given", {u"Left", u"Top"}, 2, ""},
        {"fewer rows than given", {u"Left", u"Top"}, 3, "2 rows where 3 are given"},
        {"more rows than given", {u"Left", u"Top"}, 1, "2 rows where 1 are given"},
        {"an empty name", {u"Left", u""}, 2, "a row without a name after Left"},
        {"an empty first name", {u"", u"Left"}, 2, "a row without a name after the start"},
        {"31 units", {thirtyOne}, 1, ""},
        {"32 units", {thirtyTwo}, 1, "a name longer than 31 units: bbbb"},
        {"alike but for case", {u"Left", u"Top", u"LEFT"}, 3, "two rows named LEFT"},
        {"alike", {u"Top", u"Top"}, 2, "two rows named Top"},
        {"one name the start of another", {u"Lef", u"Left"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<_EXPR_OBJPROP_INFO> rows;
        for (const std::u16string& name : c.names) rows.push_back(Prop(name.c_str()));
        const std::string problem = XeComCheckRows(rows.data(), (int)rows.size(), c.given);
        // Every text contains the empty one, so a search for an empty expectation would succeed
        // whatever the check said. Such a case is compared for equality instead.
        if (!*c.problem)
            EXPECT_EQ("", problem);
        else
            EXPECT_NE(std::string::npos, problem.find(c.problem)) << problem;
    }
}

TEST(TableCheck, MethodAndEventTablesAreCheckedAlike) {
    // The two names differ in case only, which counts as the same name. The message gives the
    // later row, and with a count of 1 the same array passes, since the second row is then not
    // looked at.
    const _EXPR_OBJMETHOD_INFO methods[] = {
        {u"GetType", nullptr, -1, 0, 1, u"GetType()"},
        {u"gettype", nullptr, -1, 0, 1, u"GetType()"},
    };
    EXPECT_NE(std::string::npos, XeComCheckRows(methods, 2, 2).find("two rows named gettype"));
    EXPECT_EQ("", XeComCheckRows(methods, 1, 1));
    const _EXPR_OBJEVENT_INFO events[] = {
        {1, u"OnInit", 0, 0, u"", 1},
        {2, u"", 0, 0, u"", 1},
    };
    EXPECT_NE(std::string::npos,
              XeComCheckRows(events, 2, 2).find("a row without a name after OnInit"));
    // One row is handed over where the class gives two, so the second event's empty name plays no
    // part and the count is what is reported.
    EXPECT_NE(std::string::npos, XeComCheckRows(events, 1, 2).find("1 rows where 2 are given"));
}

// Every table the library made while loading passed the check and holds the count
// its class gives; in builds without invariant checks nothing else would tell.
TEST(TableCheck, EveryTableOfTheLibraryPassed) {
    const std::vector<const Xe_ComTableInfo*> tables = Xe_ComTableInfo::All();
    // A lower bound and not the exact number, so that a further table does not break the test.
    EXPECT_GE(tables.size(), 18u);
    for (const Xe_ComTableInfo* table : tables) {
        SCOPED_TRACE(table->Owner());
        EXPECT_EQ("", table->Problem());
        // Asked apart from the problem text, because a count that agrees with the class does not
        // by itself say that the table has rows.
        EXPECT_GT(table->Count(), 0);
    }
}

// ---- common rows

TEST(CommonRows, ABaseRowIsCopiedWithOnlyTheStatedWordsChanged) {
    struct Case {
        const char* what;
        Xe_ComWrittenProp written;
        Xe_ComDefaults defaults;
        // Where the base publishes the row, the expectation is its copy with the same changes made
        // by hand; otherwise all columns are written out. Thus a column changed without being
        // asked for shows as a difference.
        _EXPR_OBJPROP_INFO expected; // from the base's row, changed below
    };
    // The return type is deduced without the reference, so each call gives a copy. Changing it
    // leaves the base's table, which the other tests read too, as it was.
    auto base = [](const WCHAR* name) { return BaseRow(name); };
    // The row comes in by value and goes out changed, so one expression can serve as the expected
    // value in the list below.
    auto with = [](_EXPR_OBJPROP_INFO row, auto change) {
        change(row);
        return row;
    };
    // The name is an array inside the row while the other texts are assigned as pointers. That is
    // why the case with LEFT copies 5 units, the four letters and the closing zero, where the
    // others assign a literal.
    Case cases[] = {
        {"copied whole", XeComBaseProp(u"Left"), Xe_ComDefaults::Base, base(u"Left")},
        {"kind changed", XeComBaseProp(u"Left").Kind(5), Xe_ComDefaults::Base,
         with(base(u"Left"), [](auto& r) { r.valueKind = 5; })},
        {"texts changed",
         XeComBaseProp(u"Border").Choices(u"Flat,Default").Default(u"FLAT").Describe(u"B").Group(4),
         Xe_ComDefaults::Base,
         with(base(u"Border"),
              [](auto& r) {
                  r.choices = u"Flat,Default";
                  r.defaultText = u"FLAT";
                  r.description = u"B";
                  r.group = 4;
              })},
        {"accessors changed",
         XeComBaseProp(u"DomainID").Getter(G(Xe_Form, DomainID)).Setter(nullptr).DispId(7),
         Xe_ComDefaults::Base,
         with(base(u"DomainID"),
              [](auto& r) {
                  r.getter = G(Xe_Form, DomainID);
                  // A null setter is a stated change like any other: the built row must end up
                  // without one and not fall back on what the base has.
                  r.setter = nullptr;
                  r.id = 7;
              })},
        {"name written as the class writes it", XeComBaseProp(u"LEFT"), Xe_ComDefaults::Base,
         with(base(u"Left"), [](auto& r) { std::copy_n(u"LEFT", 5, r.name); })},
        {"base members outside the base table",
         XeComBaseProp(u"FixedFont"),
         Xe_ComDefaults::Base,
         {u"FixedFont", G(Xe_Component, FixedFont), S(Xe_Component, FixedFont), -1, 0, 0, 6, u"",
          u"", 0, u"Fixed FONT Property", 0}},
        {"window colour",
         XeComBaseProp(u"WindowColor"),
         Xe_ComDefaults::Library,
         {u"WindowColor", G(Xe_Component, WindowColor), S(Xe_Component, WindowColor), -1, 0, 0, 7,
          u"", u"-1", 0, u"WindowColor Property", 2}},
        {"button colour",
         XeComBaseProp(u"ButtonColor"),
         Xe_ComDefaults::Base,
         {u"ButtonColor", G(Xe_Component, ButtonColor), S(Xe_Component, ButtonColor), -1, 0, 0, 7,
          u"", u"-1", 0, u"ButtonColor Property", 2}},
        {"edit colour",
         XeComBaseProp(u"EditColor"),
         Xe_ComDefaults::Base,
         {u"EditColor", G(Xe_Component, EditColor), S(Xe_Component, EditColor), -1, 0, 0, 7, u"",
          u"-1", 0, u"EditColor Property", 2}},
        {"a form row",
         XeComFormProp(u"WorkArea"),
         Xe_ComDefaults::Library,
         {u"WorkArea", G(Xe_Form, WorkArea), S(Xe_Form, WorkArea), -1, 0, 0, 5, u"", u"FALSE", 0,
          u"WrokArea Property", 5}},
        {"a form row changed",
         XeComFormProp(u"Url").Kind(1),
         Xe_ComDefaults::Base,
         {u"Url", G(Xe_Form, Url), S(Xe_Form, Url), -1, 0, 0, 1, u"", u"", 0, u"Url Property", 1}},
        {"an own row",
         XeComOwnProp(u"Mine", G(Xe_Component, Text), nullptr, 4, u"a,b", u"a", u"Mine Property",
                      3),
         Xe_ComDefaults::Library,
         {u"Mine", G(Xe_Component, Text), nullptr, -1, 0, 0, 4, u"a,b", u"a", 0, u"Mine Property",
          3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<_EXPR_OBJPROP_INFO> built = XeComBuildProps({c.written}, c.defaults);
        // Ends the case before the first row is read, which an empty result would not have.
        ASSERT_EQ(1u, built.size());
        xecomtest::ExpectSameRow(c.expected, built[0]);
    }
}

// The library's tables give BorderColor and the three font rows other defaults than
// the base's table; the tab pages keep the base's. Nothing else differs.
TEST(CommonRows, TheLibraryOverrideSetChangesFourDefaults) {
    struct Case {
        const WCHAR* name;
        // For BorderColor the library's rows must say -1 where the base says black; for Left, with
        // null here, both must carry the base's text.
        const WCHAR* library; // null: the base's default in both
    } cases[] = {
        {u"BorderColor", u"-1"}, {u"Font", u""},     {u"FontName", u""},   {u"FontSize", u""},
        {u"Color", nullptr},     {u"Left", nullptr}, {u"Border", nullptr}, {u"TabStop", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.name));
        const _EXPR_OBJPROP_INFO& base = BaseRow(c.name);
        // The built rows are a temporary that is gone at the end of the statement, so the row is
        // copied out and not bound to a reference.
        const _EXPR_OBJPROP_INFO inBase =
            XeComBuildProps({XeComBaseProp(c.name)}, Xe_ComDefaults::Base)[0];
        // Starts as the base's whole row and gets at most another default text, so a set that
        // touched any other compared column would be noticed.
        _EXPR_OBJPROP_INFO expected = base;
        if (c.library) expected.defaultText = c.library;
        const _EXPR_OBJPROP_INFO inLibrary =
            XeComBuildProps({XeComBaseProp(c.name)}, Xe_ComDefaults::Library)[0];
        xecomtest::ExpectSameRow(base, inBase);
        xecomtest::ExpectSameRow(expected, inLibrary);
    }
    // The base's own texts for the first, as its table gives them.
    EXPECT_EQ("black", U8(BaseRow(u"BorderColor").defaultText));
    // The common rows of the display components describe BkColor by its name as well;
    // the other sets keep the base's text.
    const std::pair<Xe_ComDefaults, const char*> described[] = {
        {Xe_ComDefaults::Base, "BKColor Property"},
        {Xe_ComDefaults::Library, "BKColor Property"},
        {Xe_ComDefaults::Common, "BkColor Property"},
    };
    for (const auto& [set, text] : described)
        EXPECT_EQ(text, U8(XeComBuildProps({XeComBaseProp(u"BkColor")}, set)[0].description));
    // BorderColor shows the order of precedence: black in the base's table, -1 once the Library or
    // Common set is applied, and 0 when the class itself states 0.
    EXPECT_EQ("-1", U8(XeComBuildProps({XeComBaseProp(u"BorderColor")}, Xe_ComDefaults::Common)[0]
                           .defaultText));
    // A default the class states holds over the set.
    EXPECT_EQ("0", U8(XeComBuildProps({XeComBaseProp(u"BorderColor").Default(u"0")},
                                      Xe_ComDefaults::Library)[0]
                          .defaultText));
}

TEST(CommonRows, NamesThatAreNoCommonRowLeaveARowTheCheckNames) {
    struct Case {
        const char* what;
        Xe_ComWrittenProp written;
    } cases[] = {
        {"unknown everywhere", XeComBaseProp(u"NoSuch")},
        {"a base row asked of the form", XeComFormProp(u"Left")},
        {"a form row asked of the base", XeComBaseProp(u"WorkArea")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Left stands first to give the check something to name: the row that was not found stays
        // in the list with an empty name, and the message places it after Left. Both rows are
        // there and 2 are given, so the count cannot be what is complained of.
        std::vector<_EXPR_OBJPROP_INFO> rows =
            XeComBuildProps({XeComBaseProp(u"Left"), c.written}, Xe_ComDefaults::Library);
        ASSERT_EQ(2u, rows.size());
        EXPECT_NE(std::string::npos, XeComCheckRows(rows.data(), 2, 2).find("after Left"));
    }
}

TEST(CommonRows, MethodRowsComeFromTheStockTableClickOrTheForm) {
    // Args and Usage change one column each: SetFont with 2 arguments keeps its usage text, and
    // SetFont with another usage keeps its 3 arguments. A name found nowhere gives a row of zeros
    // with an empty name, not a missing row.
    struct Case {
        const char* what;
        Xe_ComWrittenMethod written;
        _EXPR_OBJMETHOD_INFO expected;
    } cases[] = {
        {"stock",
         XeComBaseMethod(u"GetType"),
         {u"GetType", M(Xe_Component, method_GetType), -1, 0, 1, u"GetType()"}},
        {"stock, arguments changed",
         XeComBaseMethod(u"SetFont").Args(2),
         {u"SetFont", M(Xe_Component, method_SetFont), -1, 2, 0,
          u"SetFont(strFontName,nFontSize[,strType[...]])"}},
        {"stock, usage changed",
         XeComBaseMethod(u"SetFont").Usage(u"SetFont(a,b,c)"),
         {u"SetFont", M(Xe_Component, method_SetFont), -1, 3, 0, u"SetFont(a,b,c)"}},
        {"click",
         XeComBaseMethod(u"Click"),
         {u"Click", M(Xe_Component, method_Click), -1, 0, 0, u"Click()"}},
        {"form",
         XeComFormMethod(u"IsExistFunc"),
         {u"IsExistFunc", M(Xe_Form, IsExistFunc), -1, 2, 1,
          u"IsExistFunc(strFuncID[,bSearchAllFlag])"}},
        {"own",
         XeComOwnMethod(u"Mine", M(Xe_Component, method_Click), 3, 1, u"Mine(a,b,c)"),
         {u"Mine", M(Xe_Component, method_Click), -1, 3, 1, u"Mine(a,b,c)"}},
        {"unknown", XeComBaseMethod(u"ResizeScroll"), {u"", nullptr, 0, 0, 0, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<_EXPR_OBJMETHOD_INFO> built = XeComBuildMethods({c.written});
        ASSERT_EQ(1u, built.size());
        xecomtest::ExpectSameRow(c.expected, built[0]);
    }
}

// ---- sorting once

TEST(TableSort, RowsAreSortedOnFirstUseOnly) {
    // The names are neither in order nor alike in case, so the first use has something to do.
    // Making the table must not sort it yet.
    Xe_ComEventTable table("sorted once", 3,
                           {{3, u"OnTimer", 0, 0, u"", 1},
                            {1, u"OnClick", 0, 0, u"", 1},
                            {2, u"onload", 0, 0, u"", 1}});
    EXPECT_EQ(0, table.SortCount());
    EXPECT_EQ("OnTimer", U8(table.Stored()[0].name)); // as written until then
    const _EXPR_OBJEVENT_INFO* rows = table.Rows();
    EXPECT_EQ(1, table.SortCount());
    // Found in spite of the different case; its event number is still 2, so the row moved as a
    // whole and not its name alone.
    const int at = FindObjEventFuncIdx(rows, table.Count(), u"ONLOAD");
    ASSERT_GE(at, 0);
    EXPECT_EQ(2, rows[at].eventNo);
    // Looking up each row's name must lead back to its own index, which holds only if the rows are
    // in the order the search relies on and no name is there twice.
    for (int i = 0; i < table.Count(); ++i)
        EXPECT_EQ(i, FindObjEventFuncIdx(rows, table.Count(), rows[i].name)) << U8(rows[i].name);
    // The second call gives the same address, so a pointer from the first one still fits the
    // table.
    EXPECT_EQ(rows, table.Rows());
    EXPECT_EQ(1, table.SortCount());
    // A table lists itself while it lives.
    bool listed = false;
    for (const Xe_ComTableInfo* info : Xe_ComTableInfo::All()) listed |= info == &table;
    EXPECT_TRUE(listed);
}

// A first sort that holds until every thread has asked for the rows, then lets the
// others run on for a while: it runs once, and no thread gets the rows before it ended.
constexpr int kAskers = 6;
// These stand outside the test because HeldSort is a plain function and cannot capture the test's
// variables.
std::atomic<int> g_asked{0};
std::atomic<int> g_sorts{0};
std::atomic<bool> g_sorting{false};
// Called from within the first Rows(). g_sorting is set before the wait and cleared only after the
// real sort has returned, so a thread that comes out of Rows() and still sees it set got its rows
// too early.
int HeldSort(_EXPR_OBJEVENT_INFO* rows, int count) {
    ++g_sorts;
    g_sorting = true;
    while (g_asked.load() < kAskers) std::this_thread::yield();
    // The count says that the others are about to ask, not that they are inside Rows() yet. The
    // extra yields give them time to get there while the sort is still held.
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    const int result = SortObjEventMap(rows, count);
    g_sorting = false;
    return result;
}

TEST(TableSort, ThreadsAskingDuringTheFirstSortWaitForIt) {
    // Given in the wrong order on purpose, so that a thread which got the rows before the sort has
    // a chance to miss a name.
    std::vector<_EXPR_OBJEVENT_INFO> rows = {{2, u"OnB", 0, 0, u"", 1}, {1, u"OnA", 0, 0, u"", 1}};
    Xe_ComTable<_EXPR_OBJEVENT_INFO> table("held", 2, rows, HeldSort);
    std::atomic<int> early{0}, unsorted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kAskers; ++i)
        threads.emplace_back([&] {
            // Must come before Rows(): the thread that sorts is one of the six and waits for the
            // count to reach six. Counted afterwards, it would wait for itself for ever.
            ++g_asked;
            const _EXPR_OBJEVENT_INFO* got = table.Rows();
            if (g_sorting) ++early;
            if (FindObjEventFuncIdx(got, 2, u"OnA") < 0 || FindObjEventFuncIdx(got, 2, u"OnB") < 0)
                ++unsorted;
        });
    // The threads use the table and the counters by reference, so all must have ended before the
    // results are read and the table goes.
    for (std::thread& t : threads) t.join();
    // Two separate counts must agree: how often the function ran, and how often the table says it
    // was sorted.
    EXPECT_EQ(1, g_sorts.load());
    EXPECT_EQ(1, table.SortCount());
    EXPECT_EQ(0, early.load());
    EXPECT_EQ(0, unsorted.load());
}

#if XE_ASSERTS
TEST(TableSortDeathTest, ATableThatFailsTheCheckStopsTheLoad) {
    // In this style the child process starts the test program anew instead of going on from a
    // fork, which matters in a program whose other tests start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // OnA and ona are one name to the check. The stop comes while the table is being made, so no
    // use of it is needed; the brackets are escaped because the expected text is a regular
    // expression.
    EXPECT_DEATH(Xe_ComEventTable("bad", 2, {{1, u"OnA", 0, 0, u"", 1}, {2, u"ona", 0, 0, u"", 1}}),
                 "invariant broken: Problem\\(\\).empty\\(\\)");
}
#endif

#undef M
#undef S
#undef G

} // namespace
