// Filters of datasets and bound views: hiding rows by position and by text, the
// local filter on top of the row view, and positions of bound records.
#include <gtest/gtest.h>

#include <vector>

#include "xe_ds_view_test.h"

namespace {

// Rows n = 1..count with keys a, b, c, a, b, c, ...
void FillCount(Xe_Dataset& d, int count) {
    std::vector<std::pair<const WCHAR*, int>> rows;
    const WCHAR* keys[] = {u"a", u"b", u"c"};
    for (int i = 0; i < count; ++i) rows.push_back({keys[i % 3], i + 1});
    FillKeyed(d, rows);
}

// The filter marks of the stored rows, read from a copy with its views off.
std::string Marks(const Xe_Dataset& d) {
    Xe_Dataset copy;
    copy.Assign(&d);
    copy.SetFilterStat(0);
    copy.SetLocFilterStat(0);
    std::string s;
    for (int i = 0; i < copy.GetRowCountNF(); ++i) s += copy[i].GetFilter() ? "F" : ".";
    return s;
}

} // namespace

TEST(DatasetFilter, HidingPositionsInAnyOrderRemovesExactlyThoseRows) {
    struct Case {
        std::vector<int> hide; // positions, in call order
        const char* shown;
    } cases[] = {
        {{5, 3, 0}, "2 3 5"},       // last to first, as the script engine does
        {{0, 0, 0}, "4 5 6"},       // ascending: each takes the row now there
        {{2, 4, 1}, "1 4 5"},       // a hide above a pending one
        {{9, -1}, "1 2 3 4 5 6"},   // outside the index: nothing
        {{5, 4, 3, 2, 1, 0}, ""},
    };
    for (const Case& c : cases) {
        Xe_Dataset d;
        FillCount(d, 6);
        for (int p : c.hide) EXPECT_EQ(d.Filter(p), 0);
        EXPECT_EQ(Shown(d), c.shown);
        const bool any = std::string(c.shown) != "1 2 3 4 5 6";
        EXPECT_EQ(d.GetFilterStat(), any ? 1 : 0);
    }
}

TEST(DatasetFilter, ReadsBetweenHidesSeeTheRowsLeft) {
    Xe_Dataset d;
    FillCount(d, 8);
    d.Filter(7);
    EXPECT_EQ(d.GetRowCount(), 7);
    d.Filter(4);
    EXPECT_EQ(d.GetColumnNN(4, 1).ToInteger(), 6);
    EXPECT_EQ(d.GetColumnNN(3, 1).ToInteger(), 4);
    d.Filter(2);
    EXPECT_EQ(d.GetRowIndex(4), 6);
    EXPECT_EQ(Shown(d), "1 2 4 6 7");
    EXPECT_EQ(Marks(d), "..F.F..F");
}

// A filter pass asks the count between hides; the count of hides still pending
// must be the count the applied hides leave, on the row view, a bound view's pairs
// and the local filter, whatever was hidden before.
TEST(DatasetFilter, CountsBetweenHidesAreTheRowsLeft) {
    enum Kind { ROWS, PAIRS, LOCAL };
    struct Case {
        Kind kind;
        std::vector<int> before; // hidden and applied first
        std::vector<int> hide;   // then hidden one by one, counted after each
        const char* shown;
    } cases[] = {
        {ROWS, {}, {7, 5, 4, 0}, "2 3 4 7"},
        {ROWS, {6}, {6, 3, 2}, "1 2 5 6"},
        {PAIRS, {}, {7, 6, 1}, "1 3 4 5 6"},
        {PAIRS, {0}, {5, 2}, "2 3 5 6 8"},
        {LOCAL, {}, {7, 3, 0}, "2 3 5 6 7"},
        {LOCAL, {1}, {6, 2}, "1 3 5 6 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " shown " << c.shown);
        Xe_Dataset base;
        FillCount(base, 8);
        Xe_Dataset view;
        Xe_Dataset& d = c.kind == PAIRS ? view : base;
        if (c.kind == PAIRS) {
            view.SetLogicalType(XE_DSTYPE_BIND);
            view.SetBindDataSet(&base);
        }
        auto hide = [&](int p) { return c.kind == LOCAL ? d.LocFilter(p) : d.Filter(p); };
        if (c.kind == LOCAL) {
            d.ResetRecIndex();
            d.SetFilterStat(1);
            d.ResetFilIndex();
            d.SetLocFilterStat(1);
        }
        for (int p : c.before) hide(p);
        (void)Shown(d); // reads every row, which applies them
        int count = d.GetRowCount();
        if (c.kind == PAIRS && c.before.empty()) count = 8; // the pairs come with the first hide
        for (int p : c.hide) {
            hide(p);
            EXPECT_EQ(d.GetRowCount(), --count) << "after hiding " << p;
        }
        EXPECT_EQ(Shown(d), c.shown);
        EXPECT_EQ(d.GetRowCount(), count);
    }
}

TEST(DatasetFilter, UnFilterShowsEveryRowAndClearsMarks) {
    Xe_Dataset d;
    FillCount(d, 4);
    d.Filter(1);
    d.ResetFilIndex();
    d.SetLocFilterStat(1);
    d.LocFilter(0);
    EXPECT_EQ(Marks(d), "FF..");
    EXPECT_EQ(d.UnFilter(), 0);
    EXPECT_EQ(d.GetFilterStat(), 0);
    EXPECT_EQ(d.GetLocFilterStat(), 0);
    EXPECT_EQ(Marks(d), "....");
    EXPECT_EQ(Shown(d), "1 2 3 4");
}

TEST(DatasetFilter, LocalFilterSitsOnTheRowView) {
    Xe_Dataset d;
    FillCount(d, 6);
    EXPECT_EQ(d.LocFilter(1), -1); // row view off: nothing happens
    EXPECT_EQ(d.GetLocFilterStat(), 0);
    EXPECT_EQ(Marks(d), "......");
    d.Filter(0); // row view: 2 3 4 5 6
    EXPECT_EQ(d.LocFilter(4), 0);
    EXPECT_EQ(d.LocFilter(2), 0);
    EXPECT_EQ(d.LocFilter(9), 0); // outside: nothing
    EXPECT_EQ(d.GetLocFilterStat(), 1);
    EXPECT_EQ(Shown(d), "2 3 5");
    EXPECT_EQ(Marks(d), "F..F.F");
    EXPECT_EQ(d.GetRealFilterRowPos(2, 0), 4);
    EXPECT_EQ(d.GetRealFilterRowPos(2, 1), 3);
    EXPECT_EQ(d.GetRealFilterRowPos(7, 0), -1);
    EXPECT_EQ(d.LocUnFilter(), 0);
    EXPECT_EQ(Shown(d), "2 3 4 5 6");
    EXPECT_EQ(Marks(d), "F.....");
    // ResetFilIndex fills the local index but leaves the switch as it is.
    EXPECT_EQ(d.ResetFilIndex(), 1);
    EXPECT_EQ(d.GetLocFilterStat(), 0);
}

TEST(DatasetFilter, TextFilterHidesMatchingRows) {
    struct Case {
        const WCHAR* text;
        LONG result;
        const char* shown;
        int rowView;
    } cases[] = {
        {u"k=b", 0, "1 3 4 6", 1},
        {u"n=4", 0, "1 2 3 5 6", 1},
        {u"K=c", 0, "1 2 4 5", 1},      // the id without regard to case
        {u"k=B", 0, "1 2 3 4 5 6", 0},  // the value by code units: no match, view off
        {u"k=z", 0, "1 2 3 4 5 6", 0},
        {u"zz=a", -1, "2 3 4 5 6", 1},  // unknown column: nothing changes
        {u"", -1, "2 3 4 5 6", 1},
        {nullptr, -1, "2 3 4 5 6", 1},
        {u"s=", 0, "", 1},              // null cells read as empty text
    };
    for (const Case& c : cases) {
        Xe_Dataset d;
        FillCount(d, 6);
        d.Filter(0); // an earlier filter that a refused text leaves alone
        EXPECT_EQ(d.Filter(c.text), c.result) << Narrow(c.text);
        EXPECT_EQ(Shown(d), c.shown) << Narrow(c.text);
        EXPECT_EQ(d.GetFilterStat(), c.rowView) << Narrow(c.text);
    }
}

TEST(DatasetFilter, LocalTextFilterNeedsTheRowViewAndSetsNoMarks) {
    Xe_Dataset d;
    FillCount(d, 6);
    EXPECT_EQ(d.LocFilter(u"k=a"), -1);
    d.Filter(u"k=c"); // 1 2 4 5
    EXPECT_EQ(Marks(d), "..F..F");
    EXPECT_EQ(d.LocFilter(u"k=a"), 0);
    EXPECT_EQ(Shown(d), "2 5");
    EXPECT_EQ(Marks(d), "..F..F");
    EXPECT_EQ(d.LocFilter(u"k=q"), 0); // no match: local filter off again
    EXPECT_EQ(d.GetLocFilterStat(), 0);
    EXPECT_EQ(Shown(d), "1 2 4 5");
    EXPECT_EQ(d.LocFilter(u"q=a"), -1);
}

TEST(DatasetFilter, FilterTextDropsTheViews) {
    Xe_Dataset d;
    FillCount(d, 3);
    d.Filter(1);
    EXPECT_EQ(d.SetFilterStr(Xe_WString(u"n > 1")), 1);
    EXPECT_EQ(d.GetRowCount(), 0); // until the filter pass admits rows
    EXPECT_EQ(d.GetFilterStat(), 1);
    d.UnFilter();
    d.ResetRecIndex();
    d.SetFilterStat(1);
    d.Filter(0);
    EXPECT_EQ(Shown(d), "2 3");
    EXPECT_EQ(d.SetFilterStr(Xe_WString()), 1);
    EXPECT_EQ(d.GetFilterStat(), 0);
    EXPECT_EQ(Shown(d), "1 2 3");
}

TEST(DatasetFilter, BoundViewHidesPairsAndLeavesTheRecordsAlone) {
    Xe_Dataset base;
    FillCount(base, 6);
    Xe_Dataset view;
    view.SetLogicalType(XE_DSTYPE_BIND);
    EXPECT_EQ(view.GetRowCount(), -1);
    view.SetBindDataSet(&base);
    EXPECT_EQ(view.GetRowCount(), 0); // no index built yet
    view.Filter(4);
    view.Filter(1);
    EXPECT_EQ(Shown(view), "1 3 4 6");
    EXPECT_EQ(Marks(base), "......");
    view.Filter(u"k=a");
    EXPECT_EQ(Shown(view), "2 3 5 6");
    EXPECT_EQ(Shown(base), "1 2 3 4 5 6");
    view.ResetFilIndex();
    view.SetLocFilterStat(1);
    view.LocFilter(3);
    EXPECT_EQ(Shown(view), "2 3 5");
    view.UnFilter();
    EXPECT_EQ(view.GetRowCount(), 0);
    Xe_Dataset unbound;
    unbound.SetLogicalType(XE_DSTYPE_BIND);
    EXPECT_EQ(unbound.ResetFilIndex(), 0);
}

TEST(DatasetFilter, FindFilterBindRowPosBisectsTheView) {
    Xe_Dataset base;
    FillCount(base, 12);
    Xe_Dataset view;
    view.SetBindDataSet(&base);
    EXPECT_EQ(view.FindFilterBindRowPos(3), -1); // no index active
    for (int p : {11, 9, 8, 4, 2, 1}) view.Filter(p);
    // shows records 0 3 5 6 7 10
    struct Case {
        int record, position;
    } cases[] = {{0, 0}, {3, 1}, {5, 2}, {6, 3}, {7, 4}, {10, 5},
                 {1, -1}, {4, -1}, {11, -1}, {40, -1}, {-1, -1}};
    for (const Case& c : cases) EXPECT_EQ(view.FindFilterBindRowPos(c.record), c.position) << c.record;
    view.ResetFilIndex();
    view.SetLocFilterStat(1);
    view.LocFilter(2); // local: records 0 3 6 7 10
    EXPECT_EQ(view.FindFilterBindRowPos(6), 2);
    EXPECT_EQ(view.FindFilterBindRowPos(5), -1);
    EXPECT_EQ(view.FindFilterBindRowPos(10), 4);
    EXPECT_EQ(base.FindFilterBindRowPos(7), 7); // a physical dataset: the row itself
}

TEST(DatasetFilter, StoredCellValueFormsAndBindColumnIndexes) {
    Xe_Dataset base;
    FillCount(base, 2);
    base.AddConstStr(u"c", Xe_WString(u"kc"));
    Xe_Variant out(u"keep");
    base.GetColumnNF(5, 1, out);
    EXPECT_EQ(Text(&out), u"keep");
    base.GetColumnNF(1, 1, out);
    EXPECT_EQ(out.ToInteger(), 2);
    base.GetColumnNF(-1, 3, out);
    EXPECT_EQ(Text(&out), u"kc");
    base.GetColumnNF(0, u"zz", out);
    EXPECT_EQ(Text(&out), u"kc");
    Xe_Dataset view;
    view.SetBindDataSet(&base);
    view.GetColumnNF(7, 1, out);
    EXPECT_EQ(Text(&out), u"<null>");
    view.GetColumnNF(0, u"k", out);
    EXPECT_EQ(Text(&out), u"a");

    Xe_Dataset group;
    group.SetBindDataSet(&base);
    group.SetLogicalType(XE_DSTYPE_GROUP);
    group.AddColumn(u"key", XE_COL_STRING, 10, 1, u"k", 0);
    group.AddColumn(u"total", XE_COL_INT, 4, 1, u"n", 0);
    group.SetGroupStr(Xe_WString(u"key"));
    base.AddColumn(u"a0", XE_COL_INT, 4, 1); // moves the bound indexes
    EXPECT_EQ(group.ResetBindColIndex(), 0);
    EXPECT_EQ(group.GetColInfo(0)->m_nKeyRole, XE_KEY_GROUP);
    EXPECT_EQ(group.GetColInfo(1)->m_nKeyRole, XE_KEY_NONE);
    EXPECT_EQ(group.GetColInfo(0)->m_nBindColIdx, base.GetColIndex(u"k"));
    EXPECT_EQ(group.GetColInfo(1)->m_nBindColIdx, base.GetColIndex(u"n"));
    group.SetBindDataSet(nullptr);
}

TEST(DatasetFilter, HidingFromTheRowViewKeepsTheLocalFilterInStep) {
    Xe_Dataset d;
    FillCount(d, 6);
    d.ResetRecIndex();
    d.SetFilterStat(1);
    d.ResetFilIndex();
    d.SetLocFilterStat(1);
    d.LocFilter(4);
    EXPECT_EQ(Shown(d), "1 2 3 4 6");
    d.Filter(5);
    d.Filter(1);
    EXPECT_EQ(Shown(d), "1 3 4");
    EXPECT_EQ(d.GetRealFilterRowPos(2, 0), 3);
    d.LocFilter(0);
    EXPECT_EQ(Shown(d), "3 4");
}
