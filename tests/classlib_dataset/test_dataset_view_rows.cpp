// Row operations while views are active: the row view index, the local filter index
// and the indexes of bound views keep showing the same rows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "xe_ds_view_test.h"

namespace {

void FillCount(Xe_Dataset& d, int count) {
    std::vector<std::pair<const WCHAR*, int>> rows;
    for (int i = 0; i < count; ++i) rows.push_back({u"a", i + 1});
    FillKeyed(d, rows);
}

// Row view over every row with the local filter hiding the given row view
// positions (descending).
void LocalHide(Xe_Dataset& d, const std::vector<int>& positions) {
    d.ResetRecIndex();
    d.SetFilterStat(1);
    d.ResetFilIndex();
    d.SetLocFilterStat(1);
    for (int p : positions) d.LocFilter(p);
}

std::string StoredN(const Xe_Dataset& d) {
    std::string s;
    for (int i = 0; i < d.GetRowCountNF(); ++i) {
        if (!s.empty()) s += ",";
        const Xe_Variant* v = d.GetColumnNF(i, 1);
        s += v && v->vt != XE_VAR_NULL ? std::to_string(v->ToInteger()) : "-";
    }
    return s;
}

} // namespace

TEST(DatasetViewRows, InsertKeepsGroupsAndLocalRows) {
    Xe_Dataset d;
    FillKeyed(d, {{u"a1", 1}, {u"a1", 2}, {u"a2", 3}});
    d.SetGroupStr(Xe_WString(u"k"));
    d.RecalcGroup();
    // Before the first row of a group: the new row joins that group.
    EXPECT_EQ(d.InsertRow(3, 0), 3);
    EXPECT_EQ(Shown(d), "1 2 S1(0) - 3 S1(3)");
    EXPECT_EQ(d.GetCount(3, 5), 2);
    EXPECT_EQ(StoredN(d), "1,2,-,3");

    Xe_Dataset e;
    FillCount(e, 6);
    LocalHide(e, {4, 1});
    EXPECT_EQ(Shown(e), "1 3 4 6");
    EXPECT_EQ(e.InsertRow(2, 0), 2);
    EXPECT_EQ(Shown(e), "1 3 - 4 6");
    EXPECT_EQ(StoredN(e), "1,2,3,-,4,5,6");
    EXPECT_EQ(e.InsertRow(9, 0), 5); // past the end: shown last
    EXPECT_EQ(Shown(e), "1 3 - 4 6 -");
}

TEST(DatasetViewRows, MoveShowsTheRowAtTheTargetAndShiftsTheOthers) {
    struct Case {
        int local; // 1: the local filter hides row view positions 4 and 1
        int from, to;
        const char* shown;
        const char* stored;
    } cases[] = {
        {0, 0, 2, "3 5 1 6", "2,3,4,5,1,6"}, // filtered row view: 1 3 5 6
        {0, 3, 0, "6 1 3 5", "6,1,2,3,4,5"},
        {1, 0, 2, "3 4 1 6", "2,3,4,1,5,6"}, // local view: 1 3 4 6
        {1, 3, 1, "1 6 3 4", "1,2,6,3,4,5"},
    };
    for (const Case& c : cases) {
        Xe_Dataset d;
        FillCount(d, 6);
        if (c.local) {
            LocalHide(d, {4, 1});
        } else {
            d.Filter(3);
            d.Filter(1);
        }
        EXPECT_EQ(d.MoveRow(c.from, c.to), 1);
        EXPECT_EQ(Shown(d), c.shown) << c.local << c.from << c.to;
        EXPECT_EQ(StoredN(d), c.stored) << c.local << c.from << c.to;
    }
    // A row view that is not in record order.
    Xe_Dataset d;
    FillCount(d, 6);
    for (int r = 5; r >= 0; --r) d.AppendRowIndex(r);
    d.SetFilterStat(1);
    EXPECT_EQ(d.MoveRow(0, 5), 1);
    EXPECT_EQ(Shown(d), "5 4 3 2 1 6");
}

TEST(DatasetViewRows, ResetUndoesChangesAndKeepsTheFilter) {
    Xe_Dataset d;
    FillCount(d, 5);
    d.SetUpdate(1);
    d.Filter(1); // 1 3 4 5
    EXPECT_EQ(d.DeleteRow(2), 0);
    EXPECT_EQ(Shown(d), "1 3 5");
    EXPECT_EQ(d.InsertRow(1, 1), 1);
    d.SetColumn(0, 1, (LONG)9);
    EXPECT_EQ(Shown(d), "9 - 3 5");
    d.ResetFilIndex();
    d.SetLocFilterStat(1);
    d.LocFilter(3);
    EXPECT_EQ(Shown(d), "9 - 3");
    d.Reset();
    EXPECT_EQ(StoredN(d), "1,2,3,4,5");
    EXPECT_EQ(d.GetFilterStat(), 1);
    EXPECT_EQ(d.GetLocFilterStat(), 1);
    EXPECT_EQ(Shown(d), "1 3 4"); // the restored row shows, the hidden ones stay hidden
    d.LocUnFilter();
    EXPECT_EQ(Shown(d), "1 3 4 5");
    EXPECT_EQ(d.IsUpdated(), 0);
}

TEST(DatasetViewRows, BoundViewsFollowTheRowsOfTheirDataset) {
    Xe_Dataset base;
    FillCount(base, 6);
    Xe_Dataset view, other;
    view.SetBindDataSet(&base);
    other.SetBindDataSet(&base);
    view.Filter(4);
    view.Filter(1);
    other.Filter(u"n=3");
    EXPECT_EQ(Shown(view), "1 3 4 6");
    struct Step {
        int op; // 0 insert, 1 delete, 2 move, 3 exchange, 4 append
        int a, b;
        const char* view;
        const char* other;
    } steps[] = {
        {0, 0, 0, "- 1 3 4 6", "- 1 2 4 5 6"},
        {1, 3, 0, "- 1 4 6", "- 1 2 4 5 6"},
        {2, 0, 5, "- 1 4 6", "- 1 2 4 5 6"},
        {3, 0, 1, "- 1 4 6", "- 1 2 4 5 6"},
        {4, 0, 0, "- 1 4 6 -", "- 1 2 4 5 6 -"},
    };
    for (const Step& s : steps) {
        if (s.op == 0) base.InsertRow(s.a, 0);
        if (s.op == 1) base.DeleteRow(s.a);
        if (s.op == 2) base.MoveRow(s.a, s.b);
        if (s.op == 3) base.ExChangeRow(s.a, s.b);
        if (s.op == 4) base.AppendRow(0);
        EXPECT_EQ(Shown(view), s.view) << s.op;
        EXPECT_EQ(Shown(other), s.other) << s.op;
    }
    base.DeleteAll();
    EXPECT_EQ(view.GetRowCount(), 0);
    other.SetBindDataSet(nullptr);
}

TEST(DatasetViewRows, BoundViewAfterResetAndAfterItsDatasetGoes) {
    auto base = std::make_unique<Xe_Dataset>();
    FillCount(*base, 4);
    base->SetUpdate(1);
    Xe_Dataset view;
    view.SetBindDataSet(base.get());
    view.SetGroupStr(Xe_WString(u"k"));
    view.Filter(2);
    view.RecalcGroup();
    EXPECT_EQ(Shown(view), "1 2 4 S1(0)");
    base->DeleteRow(0);
    EXPECT_EQ(Shown(view), "2 4 S1(0)");
    base->InsertRow(0, 1);
    base->Reset();
    EXPECT_EQ(StoredN(*base), "1,2,3,4");
    EXPECT_EQ(Shown(view), "1 2 4 S1(0)");
    base.reset();
    EXPECT_EQ(view.GetLogicalType(), 0); // unbound, not left pointing at nothing
    EXPECT_EQ(view.GetRowCount(), 0);
}

TEST(DatasetViewRows, SortAndReverseKeepTheShownRowsInTheNewOrder) {
    Xe_Dataset base;
    FillKeyed(base, {{u"b", 1}, {u"a", 2}, {u"b", 3}, {u"a", 4}, {u"c", 5}});
    base.ResetRecIndex();
    base.SetFilterStat(1);
    base.Filter(2); // n 3
    base.ResetFilIndex();
    base.SetLocFilterStat(1);
    base.LocFilter(2); // n 4, locally
    Xe_Dataset view;
    view.SetBindDataSet(&base);
    view.Filter(u"n=5");
    view.SetSelect(1, 1); // n 2
    ASSERT_EQ(Shown(base), "1 2 5");
    ASSERT_EQ(Shown(view), "1 2 3 4");
    auto selected = [&] {
        std::string s;
        for (int p = 0; p < view.GetRowCount(); ++p) s += view.GetSelect(p) ? '1' : '0';
        return s;
    };
    struct Step {
        int reverse;
        const char* stored;
        const char* base;
        const char* view;
        const char* selected;
        int record3; // the view position of bound record 3
    } steps[] = {
        {0, "5,4,3,2,1", "5 2 1", "4 3 2 1", "0010", 2},
        {1, "1,2,3,4,5", "1 2 5", "1 2 3 4", "0100", 3},
    };
    for (const Step& s : steps) {
        if (s.reverse) EXPECT_EQ(base.ReverseRow(), 3);
        else EXPECT_EQ(base.Sort(u"n:D", 1, 0, 0), 0);
        EXPECT_EQ(StoredN(base), s.stored);
        EXPECT_EQ(Shown(base), s.base);
        EXPECT_EQ(Shown(view), s.view);
        EXPECT_EQ(selected(), s.selected);
        // The bound records still ascend: a record is found at its position.
        EXPECT_EQ(view.FindFilterBindRowPos(3, 0, 0), s.record3);
    }
    // The hidden rows stay hidden without the local filter too.
    base.LocUnFilter();
    EXPECT_EQ(Shown(base), "1 2 4 5");
    view.SetBindDataSet(nullptr);
}

TEST(DatasetViewRows, SortAndReverseMakeTheGroupsAgain) {
    Xe_Dataset d;
    FillKeyed(d, {{u"b", 1}, {u"a", 2}, {u"b", 3}, {u"a", 4}, {u"b", 6}});
    d.ResetRecIndex();
    d.SetFilterStat(1);
    d.Filter(4); // n 6
    d.SetGroupStr(u"k");
    d.RecalcGroup();
    ASSERT_EQ(Shown(d), "1 S1(0) 2 S1(2) 3 S1(4) 4 S1(6)");
    EXPECT_EQ(d.Sort(u"k,n", 1, 0, 0), 0);
    EXPECT_EQ(StoredN(d), "2,4,1,3,6");
    EXPECT_EQ(Shown(d), "2 4 S1(0) 1 3 S1(3)");
    EXPECT_EQ(d.ReverseRow(), 6);
    EXPECT_EQ(Shown(d), "3 1 S1(0) 4 2 S1(3)");
}

// A view's cells copied into a variant are what its cell addresses show, position by
// position: rows through its row index, an entry naming no row, positions past the
// end and columns past the normal ones (subtotal rows have their own reads).
TEST(DatasetBind, ViewCellsByValueMatchTheirAddresses) {
    Xe_Dataset base;
    FillKeyed(base, {{u"a", 1}, {u"b", 2}, {nullptr, 3}, {u"c", 4}});
    base.SetColumnNF(1, 2, Xe_WString(u"two"));
    base.AddConstColumn(u"k1", Xe_Variant((LONG)7));
    for (int indexed = 0; indexed < 2; ++indexed) {
        Xe_Dataset view;
        view.SetBindDataSet(&base);
        if (indexed) {
            view.SetFilterStat(1);
            for (int e : {3, 1, 0xFFFFFF, 2, 0}) view.AppendRowIndex(e);
        }
        for (int p = -1; p < 8; ++p) {
            if (p >= 0 && p < view.GetRowCount() && view.GetRowLevel(p) > 0) continue;
            for (int c = 0; c < 5; ++c) {
                Xe_Variant got;
                const int found = view.GetColumn(p, c, got);
                const Xe_Variant* want = view.GetColumn(p, c);
                ASSERT_EQ(found, want ? 1 : 0) << indexed << " " << p << "," << c;
                if (!want) continue;
                EXPECT_EQ(got.vt, want->vt) << indexed << " " << p << "," << c;
                EXPECT_EQ(got.Compare(*want), 0) << indexed << " " << p << "," << c;
            }
        }
    }
}
