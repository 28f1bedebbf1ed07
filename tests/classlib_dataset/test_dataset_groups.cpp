// Groups: subtotal entries in the row view index, their values by summary kind,
// and regrouping after row operations.
#include <gtest/gtest.h>

#include <vector>

#include "xe_ds_view_test.h"

namespace {

// These must match the order in which FillKeyed adds its columns. The group key texts name the
// same columns by id, as k, n and s.
enum { K = 0, N = 1, S = 2 };

// Sets the keys and builds the subtotal rows. In reverse, SetReverseSubSumStat does the
// regrouping; the forward layout calls RecalcGroup itself. Cells that serve as keys must be filled
// before this, because the index is built from their values.
void Group(Xe_Dataset& d, const WCHAR* keys, int reverse = 0) {
    d.SetGroupStr(Xe_WString(keys));
    d.SetReverseSubSumStat(reverse); // regroups
    if (!reverse) d.RecalcGroup();
}

// A nullptr entry leaves its cell unwritten, and an empty list leaves the whole column as it is.
void SetS(Xe_Dataset& d, const std::vector<const WCHAR*>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i]) d.SetColumnNF((int)i, S, Xe_WString(values[i]));
}

} // namespace

// Shown prints a subtotal as S, its level and, in brackets, the view position of a detail row of
// its group: the first one forwards, the last one in reverse. In "1 2 S1(0) 3 S1(3)" the second
// subtotal names position 3, where row 3 stands; in "S1(2) 1 2 S1(4) 3" the first names position
// 2, where row 2 stands.
TEST(DatasetGroup, IndexLayouts) {
    struct Case {
        std::vector<std::pair<const WCHAR*, int>> rows;
        std::vector<const WCHAR*> s;
        const WCHAR* keys;
        int reverse;
        const char* shown;
    } cases[] = {
        {{{u"a1", 1}, {u"a1", 2}, {u"a2", 3}}, {}, u"k", 0, "1 2 S1(0) 3 S1(3)"},
        {{{u"a1", 1}, {u"a1", 2}, {u"a2", 3}}, {}, u"k", 1, "S1(2) 1 2 S1(4) 3"},
        // two levels: a change of k closes both, finer first forwards
        {{{u"a", 1}, {u"a", 2}, {u"b", 3}}, {u"p", u"q", u"q"}, u"k,s", 0,
         "1 S1(0) 2 S1(2) S2(0) 3 S1(5) S2(5)"},
        {{{u"a", 1}, {u"a", 2}, {u"b", 3}}, {u"p", u"q", u"q"}, u"k,s", 1,
         "S2(4) S1(2) 1 S1(4) 2 S2(7) S1(7) 3"},
        // columns joined by ":" share one level
        {{{u"a", 1}, {u"a", 2}, {u"b", 3}}, {u"p", u"q", u"q"}, u"k:s", 0, "1 S1(0) 2 S1(2) 3 S1(4)"},
        // a null key next to a value starts no new group
        {{{u"a", 1}, {nullptr, 2}, {u"b", 3}}, {}, u"k", 0, "1 2 3 S1(0)"},
        {{{u"a", 1}}, {}, u"k", 0, "1 S1(0)"},
        {{{u"a", 1}}, {}, u"k", 1, "S1(1) 1"},
    };
    for (const Case& c : cases) {
        Xe_Dataset d;
        FillKeyed(d, c.rows);
        SetS(d, c.s);
        Group(d, c.keys, c.reverse);
        EXPECT_EQ(Shown(d), c.shown) << Narrow(c.keys) << c.reverse;
        // Forwards this is the last entry, count - 1; in reverse it is count - count, so entry 0.
        // Each layout has a subtotal at that end.
        EXPECT_EQ(d.GetRowType(d.GetRowCount() - (c.reverse ? d.GetRowCount() : 1)), XE_ROW_SUBSUM);
    }
}

// Levels count up from the last comma part: "k,n:s" gives n and s level 1 and k level 2. An
// unknown part is counted as refused and takes no level, so k stays at 2 in "k,zz,n:yy". Empty
// parts are neither refused nor given a level.
TEST(DatasetGroup, KeyTextLevelsAndRefusals) {
    Xe_Dataset d;
    FillKeyed(d, {{u"a", 1}, {u"b", 2}});
    struct Case {
        const WCHAR* text;
        int refused, k, n, s;
    } cases[] = {
        {u"k,n:s", 0, 2, 1, 1},
        {u"k,zz,n:yy", 1, 2, 1, 0}, // an unknown id inside ":" is skipped unnoticed
        {u"zz,yy", 2, 0, 0, 0},
        {u",k,,s", 0, 2, 0, 1},
        {u"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        d.SetGroupStr(Xe_WString(c.text));
        EXPECT_EQ(d.ParseGroup(), c.refused) << Narrow(c.text);
        EXPECT_EQ(Str(d.GetGroupStr()), Str(c.text));
        // The level lookup answers 0 while the row view is off, so the view is built and switched
        // on before the levels are read.
        d.ResetRecIndex();
        d.SetFilterStat(1);
        EXPECT_EQ(d.GetGroupColType(0, K), c.k) << Narrow(c.text);
        EXPECT_EQ(d.GetGroupColType(0, N), c.n) << Narrow(c.text);
        EXPECT_EQ(d.GetGroupColType(0, S), c.s) << Narrow(c.text);
        d.UnFilter();
        EXPECT_EQ(d.GetGroupColType(0, K), 0); // row view off
    }
}

TEST(DatasetGroup, UnknownKeysRemoveSubtotalsAndSingleGroupLevel) {
    Xe_Dataset d;
    FillKeyed(d, {{u"a", 1}, {u"b", 2}, {u"b", 3}});
    Group(d, u"k");
    EXPECT_EQ(Shown(d), "1 S1(0) 2 3 S1(2)");
    EXPECT_EQ(d.RecalcGroup(), 1);
    d.SetSingleGroupLevel(2); // regroups: the group of one row loses its subtotal
    EXPECT_EQ(d.GetSingleGroupLevel(), 2);
    // With the subtotal of row 1 gone, row 2 moves up to position 1, and the remaining subtotal
    // names it there.
    EXPECT_EQ(Shown(d), "1 2 3 S1(1)");
    d.SetSingleGroupLevel(0);
    EXPECT_EQ(d.SetGroupStr(Xe_WString(u"zz")), 0);
    // No key resolves to a column, so there is nothing to group by: the call returns 0 and takes
    // the earlier subtotals out of the view.
    EXPECT_EQ(d.RecalcGroup(), 0);
    EXPECT_EQ(Shown(d), "1 2 3");
    EXPECT_EQ(d.ClearGroup(), 0);
    EXPECT_EQ(d.RecalcGroup(), 0);
}

// Values 1 and 2 share key a and 4 has key b, so the view holds 1, 2, subtotal, 4, subtotal. The
// subtotals checked below are at positions 2 and 4.
TEST(DatasetGroup, SubtotalValuesBySummaryKind) {
    Xe_Dataset d;
    d.AddColumn(u"k", XE_COL_STRING, 10, 1);
    struct Col {
        const WCHAR* id;
        short type, kind;
    } cols[] = {{u"v", XE_COL_INT, XE_SUMM_DEFAULT}, {u"c", XE_COL_INT, XE_SUMM_COUNT},
                {u"sm", XE_COL_INT, XE_SUMM_SUM},     {u"mx", XE_COL_INT, XE_SUMM_MAX},
                {u"mn", XE_COL_INT, XE_SUMM_MIN},     {u"av", XE_COL_INT, XE_SUMM_AVG},
                {u"tx", XE_COL_INT, XE_SUMM_TEXT},    {u"nn", XE_COL_INT, XE_SUMM_COUNTNN},
                {u"st", XE_COL_STRING, XE_SUMM_DEFAULT}, {u"dv", XE_COL_DECIMAL, XE_SUMM_DEFAULT}};
    for (const Col& c : cols) d.AddColumn(c.id, c.type, 4, (short)(1 | c.kind));
    // Each of these columns gets the text, yet it shows just for the text kind and for the string
    // column of default kind; the numeric kinds still give numbers.
    for (const Col& c : cols) d.GetSafeColInfo(d.GetColIndex(c.id))->m_strSumText = u"Total";
    const int values[] = {1, 2, 4};
    const WCHAR* keys[] = {u"a", u"a", u"b"};
    for (int r = 0; r < 3; ++r) {
        d.AppendRow(0);
        d.SetColumnNF(r, u"k", Xe_WString(keys[r]));
        for (const Col& c : cols) {
            if (c.type == XE_COL_STRING) continue;
            // The null separates the two counts: for group a, c counts 2 rows and nn counts 1
            // value.
            if (Str(c.id) == u"nn" && r == 1) continue; // one null
            d.SetColumnNF(r, c.id, (LONG)values[r]);
        }
        d.SetColumnNF(r, u"st", Xe_WString(u"x"));
    }
    Group(d, u"k");
    ASSERT_EQ(d.GetRowCount(), 5);
    ASSERT_EQ(d.GetRowLevel(2), 1);
    ASSERT_EQ(d.GetRowLevel(4), 1);
    struct Case {
        int row;
        const WCHAR* column;
        const char16_t* value;
    } cases[] = {
        {2, u"k", u"a"},     {2, u"v", u"3"},     {2, u"c", u"2"},   {2, u"sm", u"3"},
        {2, u"mx", u"2"},    {2, u"mn", u"1"},    {2, u"av", u"1.5"}, {2, u"tx", u"Total"},
        {2, u"nn", u"1"},    {2, u"st", u"Total"}, {2, u"dv", u"3"},  {4, u"k", u"b"},
        {4, u"v", u"4"},     {4, u"c", u"1"},     {4, u"av", u"4"},   {4, u"nn", u"1"},
    };
    for (const Case& c : cases) {
        // The start value exposes a call that returns 1 without writing a result.
        Xe_Variant out(u"unset");
        EXPECT_EQ(d.GetColumn(c.row, c.column, out), 1) << Narrow(c.column);
        EXPECT_EQ(Text(&out), c.value) << c.row << " " << Narrow(c.column);
    }
    // A sum takes its type from the first value.
    Xe_Variant sum;
    d.GetColumn(2, u"v", sum);
    EXPECT_EQ(sum.vt, XE_VAR_INTEGER);
    // The pointer form gives key values, and a cell only for a group of one row.
    EXPECT_EQ(Text(d.GetColumn(2, u"k")), u"a");
    EXPECT_EQ(d.GetColumn(2, u"v"), nullptr);
    EXPECT_EQ(Text(d.GetColumn(4, u"v")), u"4");
    EXPECT_EQ(Text(&d.GetColumnNN(2, u"v")), u"<null>");
    // Aggregates skip subtotal rows.
    Xe_Variant all;
    d.GetSum(u"v", 0, d.GetRowCount(), all);
    // 1 + 2 + 4 = 7; adding the subtotals 3 and 4 as well would give 14.
    EXPECT_EQ(all.ToInteger(), 7);
    Xe_Variant cnn;
    d.GetCnn(d.GetColIndex(u"nn"), 0, d.GetRowCount(), cnn);
    EXPECT_EQ(Text(&cnn), u"2");
    d.GetCnn(d.GetColIndex(u"nn"), 0, 2, cnn);
    EXPECT_EQ(Text(&cnn), u"1");
    // Starting at 1 leaves out the first row, and the range stops at the last entry despite the
    // 99: positions 1 and 3 have text, so 2.
    d.GetCnn(d.GetColIndex(u"st"), 1, 99, cnn);
    EXPECT_EQ(Text(&cnn), u"2");
}

TEST(DatasetGroup, FinerKeysShowTheirValueOnlyWhenSingle) {
    struct Case {
        std::vector<const WCHAR*> s;
        const char16_t* pointer;
    } cases[] = {{{u"p", u"p", u"p"}, u"p"}, {{u"p", u"q", u"p"}, u"<none>"}};
    for (const Case& c : cases) {
        Xe_Dataset d;
        FillKeyed(d, {{u"a", 1}, {u"a", 2}, {u"a", 3}});
        SetS(d, c.s);
        Group(d, u"k,s");
        const int last = d.GetRowCount() - 1; // the level-2 subtotal of the whole group
        ASSERT_EQ(d.GetRowLevel(last), 2);
        EXPECT_EQ(Text(d.GetColumn(last, S)), Str(c.pointer));
        Xe_Variant out;
        d.GetColumn(last, S, out); // default kind: the summary text
        EXPECT_EQ(Text(&out), u"");
        EXPECT_EQ(Text(d.GetColumn(last, K)), u"a");
    }
}

// Here a and b are view positions with subtotals counted, so row 3 is at 3 and row 4 at 5. Moving
// 0 to 3 gives the order 2 3 1 4, where row 3 splits the a rows into two groups. Deleting position
// 3 removes that split and leaves one group.
TEST(DatasetGroup, RegroupsAfterDeleteMoveExchangeAndSort) {
    struct Case {
        int op; // 0 delete at a, 1 move a -> b, 2 exchange a, b
        int a, b;
        int result;
        const char* shown;
    } cases[] = {
        {0, 3, 0, 0, "1 2 4 S1(0)"},              // b's only row goes
        {0, 0, 0, 0, "2 S1(0) 3 S1(2) 4 S1(4)"},
        {0, 2, 0, 0, "1 2 3 S1(2) 4 S1(4)"},      // a subtotal row goes, the rest stays
        {1, 5, 0, 1, "4 1 2 S1(0) 3 S1(4)"},
        {1, 0, 3, 1, "2 S1(0) 3 S1(2) 1 4 S1(4)"},
        {1, 2, 0, 0, "1 2 S1(0) 3 S1(3) 4 S1(5)"}, // a subtotal row cannot move
        {2, 0, 3, 1, "3 S1(0) 2 1 4 S1(2)"},
    };
    for (const Case& c : cases) {
        Xe_Dataset d;
        FillKeyed(d, {{u"a", 1}, {u"a", 2}, {u"b", 3}, {u"a", 4}});
        Group(d, u"k");
        ASSERT_EQ(Shown(d), "1 2 S1(0) 3 S1(3) 4 S1(5)");
        int r = 0;
        if (c.op == 0) r = (int)d.DeleteRow(c.a);
        if (c.op == 1) r = d.MoveRow(c.a, c.b);
        if (c.op == 2) r = d.ExChangeRow(c.a, c.b);
        EXPECT_EQ(r, c.result) << c.op << " " << c.a;
        EXPECT_EQ(Shown(d), c.shown) << c.op << " " << c.a;
    }
    Xe_Dataset d;
    FillKeyed(d, {{u"b", 1}, {u"a", 2}, {u"b", 3}});
    Group(d, u"k");
    // Before the sort the two b rows are apart and form separate groups; sorting brings them
    // together, with 1 still ahead of 3.
    d.Sort(u"k", 1, 0, 1);
    EXPECT_EQ(Shown(d), "2 S1(0) 1 3 S1(2)");
}

TEST(DatasetGroup, BoundViewGroupsItsOwnPairs) {
    Xe_Dataset base;
    FillKeyed(base, {{u"a", 1}, {u"a", 2}, {u"b", 4}});
    Xe_Dataset view;
    view.SetBindDataSet(&base);
    view.SetGroupStr(Xe_WString(u"k"));
    EXPECT_EQ(view.RecalcGroup(), 1);
    EXPECT_EQ(Shown(view), "1 2 S1(0) 4 S1(3)");
    EXPECT_EQ(Shown(base), "1 2 4");
    Xe_Variant out;
    view.GetColumn(2, N, out);
    EXPECT_EQ(Text(&out), u"3");
    view.GetColumn(4, N, out); // one detail row on a view: that row's cell
    EXPECT_EQ(Text(&out), u"4");
    // The result counts subtotal entries: record 2 follows two rows and one subtotal.
    EXPECT_EQ(view.FindFilterBindRowPos(2), 3);
    view.SetReverseSubSumStat(1);
    EXPECT_EQ(Shown(view), "S1(2) 1 2 S1(4) 4");
    // Positions 0 to 4 cover keys a and b, so the key is not single. Positions 0 to 2 cover a
    // alone, and the subtotal at 0 does not spoil that.
    EXPECT_EQ(view.IsSingleGroupKey(0, 4, 1, K), 0);
    EXPECT_EQ(view.IsSingleGroupKey(0, 2, 1, K), 1);
}

TEST(DatasetGroup, DeletingASubtotalRowKeepsTheOthersNamingTheirRows) {
    Xe_Dataset d;
    FillKeyed(d, {{u"a", 1}, {u"a", 2}, {u"b", 3}});
    SetS(d, {u"p", u"q", u"q"});
    Group(d, u"k,s");
    ASSERT_EQ(Shown(d), "1 S1(0) 2 S1(2) S2(0) 3 S1(5) S2(5)");
    // Position 3 is the subtotal S1(2). Row 3 moves from 5 to 4, so the subtotals naming it change
    // too, while S2(0) names a row before the gap and stays.
    EXPECT_EQ(d.DeleteRow(3), 0);
    EXPECT_EQ(Shown(d), "1 S1(0) 2 S2(0) 3 S1(4) S2(4)");
    // Through the local filter the local entry goes with it.
    d.ResetFilIndex();
    d.SetLocFilterStat(1);
    d.LocFilter(0);
    EXPECT_EQ(Shown(d), "S1(0) 2 S2(0) 3 S1(4) S2(4)");
    // Local position 0 is row view position 1, the subtotal S1(0), because row 1 is hidden
    // locally. S2(0) still names that hidden row.
    EXPECT_EQ(d.DeleteRow(0), 0);
    EXPECT_EQ(Shown(d), "2 S2(0) 3 S1(3) S2(3)"); // row view positions, one down
    EXPECT_EQ(d.GetRowCount(), 5);
}
