/*
 * Drives Xe_Dataset through its public calls and checks the columns, rows, change tracking, row
 * view and cell storage that result. The tests build a small dataset, edit it and read it back,
 * both through the shown positions and through the NF calls, which take stored row numbers. With
 * tracking on, an edit or delete puts the old row into a buffer of originals, and later calls
 * drop, restore or renumber those entries. The last tests cover rows shared between datasets: a
 * write through one must not show in the other, and two threads may read them together.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "XeBaseLib/Xe_CodePage.h"
#include "xe_ds_test.h"

// Columns are kept sorted by id without regard to case, so an index moves as columns are added.
// Adding c, a, b gives the indexes a=0, b=1, c=2, while GetOrgIdx keeps the order of adding: 1, 2,
// 0. GetColIdxByOrder is the inverse: the first column added, c, is found at index 2.
TEST(Dataset, ColumnIndexSpace) {
    Xe_Dataset d;
    EXPECT_EQ(d.AddColumn(u"c", XE_COL_STRING, 0, 1), 0);
    EXPECT_EQ(d.AddColumn(u"a", XE_COL_STRING, 0, 1), 0);
    EXPECT_EQ(d.AddColumn(u"b", XE_COL_STRING, 0, 1), 1);
    EXPECT_EQ(d.GetColIndex(u"A"), 0);
    EXPECT_EQ(d.GetColIndex(u"b"), 1);
    EXPECT_EQ(d.GetColIndex(u"c"), 2);
    EXPECT_EQ(d.GetColInfo(0)->GetOrgIdx(), 1);
    EXPECT_EQ(d.GetColInfo(1)->GetOrgIdx(), 2);
    EXPECT_EQ(d.GetColInfo(2)->GetOrgIdx(), 0);
    EXPECT_EQ(d.GetColIdxByOrder(0), 2);
    d.AddConstColumn(u"k1", Xe_Variant((LONG)10));
    d.AddConstColumn(u"k2", Xe_Variant((LONG)20));
    d.AddConstColumn(u"k3", Xe_Variant((LONG)30));
    EXPECT_EQ(d.GetColCount(), 6);
    EXPECT_EQ(d.GetNormalCount(), 3);
    EXPECT_EQ(d.GetConstCount(), 3);
    // Constant columns follow the normal ones in one index space: with three normal columns, k1,
    // k2 and k3 take 3, 4 and 5.
    EXPECT_EQ(d.GetColIndex(u"K2"), 4);
    EXPECT_EQ(Str(d.GetColID(4)), u"k2");
    EXPECT_EQ(d.GetColIdxByOrder(4), 4);
    EXPECT_EQ(d.GetColIdxByOrder(6), -1);
    EXPECT_EQ(&d.GetColID(6), &Xe_WString::_XeNullString);
    EXPECT_EQ(d.GetColIndex(nullptr), -1);
    // The id is already taken by the constant k1, case ignored, so nothing is added. The 0
    // returned must not be read as a new column at index 0; the unchanged count on the next line
    // tells the two apart.
    EXPECT_EQ(d.AddColumn(u"K1", XE_COL_INT, 0, 1), 0);
    EXPECT_EQ(d.GetNormalCount(), 3);
    // Constant cells: a negative row reads them, the column index counting the
    // normal columns first.
    EXPECT_EQ(d.GetColumn(-1, 3)->ToInteger(), 10);
    EXPECT_EQ(d.GetColumn(-1, 0), nullptr);
    EXPECT_EQ(d.SetConstColumn(u"k3", (LONG)31), 1);
    EXPECT_EQ(d.SetConstColumn(u"none", (LONG)1), 0);
    EXPECT_EQ(d.GetConstColumn(2)->ToInteger(), 31);
    // Row 99 does not exist, but index 4 is the constant k2, so the row plays no part and the
    // write succeeds. A null pointer stores a null value.
    EXPECT_EQ(d.UpdateColumn(99, 4, nullptr), 1);
    EXPECT_EQ(d.GetConstColumn(u"k2")->vt, XE_VAR_NULL);
}

// A column that sorts between existing ones has to open a gap in rows already stored. Adding c
// moves d from index 1 to 2, and adding a moves it on to 3; the value 2 must travel with it and
// the new cell must read as null.
TEST(Dataset, AddingAColumnIntoExistingRows) {
    Xe_Dataset d;
    d.AddColumn(u"b", XE_COL_INT, 0, 1);
    d.AddColumn(u"d", XE_COL_INT, 0, 1);
    const int r = d.AppendRow(0);
    d.SetColumn(r, u"b", (LONG)1);
    d.SetColumn(r, u"d", (LONG)2);
    EXPECT_EQ(d.AddColumn(u"c", XE_COL_STRING, 0, 1), 1);
    EXPECT_EQ(d.GetColIndex(u"d"), 2);
    EXPECT_EQ(Text(d.GetColumn(r, u"b")), u"1");
    EXPECT_EQ(Text(d.GetColumn(r, u"c")), u"<null>");
    EXPECT_EQ(Text(d.GetColumn(r, u"d")), u"2");
    EXPECT_EQ(d.AddColumn(u"a", XE_COL_STRING, 0, 1), 0);
    EXPECT_EQ(Text(d.GetColumn(r, 3)), u"2");
}

TEST(Dataset, ReadsThatFindNothing) {
    Xe_Dataset d;
    FillAB(d, 1);
    // Three ways to miss: the NN read returns a reference to the shared null variant, the pointer
    // read returns nullptr, and the read into a variant leaves the caller's value alone. A caller
    // of the last form that reuses its variant would therefore still hold the previous value, here
    // 77.
    EXPECT_EQ(&d.GetColumnNN(0, 99, -1), &Xe_Variant::_XeNullVariant);
    EXPECT_EQ(d.GetColumn(0, 99), nullptr);
    EXPECT_EQ(d.GetColumn(5, 0), nullptr);
    Xe_Variant out((LONG)77);
    d.GetColumn(0, 99, out);
    EXPECT_EQ(out.ToInteger(), 77);
    d.GetColumn(0, u"nope", out);
    EXPECT_EQ(out.ToInteger(), 77);
    EXPECT_EQ(d.SetColumn(3, 0, (LONG)1), 0);
    EXPECT_EQ(d.SetColumn(0, -1, (LONG)1), 0);
    EXPECT_EQ(&d[7], &Xe_Record::_XeNullRecord);
}

// The column type decides the kind of the stored cell, not the value passed in: the text 42
// becomes an integer, and the number 7 becomes a string because an XE_COL_LONG column stores text.
TEST(Dataset, WritesConvertToTheColumnType) {
    Xe_Dataset d;
    d.AddColumn(u"i", XE_COL_INT, 0, 1);
    d.AddColumn(u"m", XE_COL_DECIMAL, 0, 1);
    d.AddColumn(u"s", XE_COL_LONG, 0, 1);
    const int r = d.AppendRow(0);
    d.SetColumn(r, u"i", Xe_WString(u"42"));
    d.SetColumn(r, u"m", Xe_WString(u"2.5"));
    d.SetColumn(r, u"s", (LONG)7);
    EXPECT_EQ(d.GetColumn(r, u"i")->vt, XE_VAR_INTEGER);
    EXPECT_EQ(d.GetColumn(r, u"i")->ToInteger(), 42);
    EXPECT_EQ(d.GetColumn(r, u"m")->vt, XE_VAR_DECIMAL);
    EXPECT_EQ(d.GetColumn(r, u"s")->vt, XE_VAR_STRING);
    // The cast picks the overload taking a variant pointer. The result is a null cell, not a zero
    // converted to the column type.
    d.SetColumn(r, u"i", (const Xe_Variant*)nullptr);
    EXPECT_EQ(d.GetColumn(r, u"i")->vt, XE_VAR_NULL);
}

TEST(DatasetTracking, UpdateAndRevert) {
    Xe_Dataset d;
    d.AddColumn(u"n", XE_COL_INT, 0, 1);
    d.AddColumn(u"t", XE_COL_STRING, 0, 1);
    const int r = d.AppendRow(0);
    d.SetColumn(r, 0, (LONG)5);
    d.SetColumn(r, 1, Xe_WString(u"x"));
    d.SetUpdate(1);
    // Writing the value already there still returns 1, but makes no original and leaves the row
    // normal, so a return of 1 does not mean the row changed.
    EXPECT_EQ(d.SetColumn(r, 0, (LONG)5), 1);
    EXPECT_EQ(d.GetRowType(r), XE_ROW_NORMAL);
    EXPECT_EQ(d.GetOrgBuffCount(), 0);
    d.SetColumn(r, 0, (LONG)6);
    EXPECT_EQ(d.GetRowType(r), XE_ROW_UPDATE);
    EXPECT_EQ(d.GetOrgBuffCount(), 1);
    EXPECT_EQ(d.GetOrgColumn(r, 0)->ToInteger(), 5);
    EXPECT_EQ(d.GetColumn(r, 0)->ToInteger(), 6);
    // Going back to the original 5 undoes the update completely: the buffered original is dropped,
    // the row's link to it returns to -1, and the dataset no longer counts as updated.
    d.SetColumn(r, 0, (LONG)5);
    EXPECT_EQ(d.GetRowType(r), XE_ROW_NORMAL);
    EXPECT_EQ(d.GetOrgBuffCount(), 0);
    EXPECT_EQ(d.GetOrgIdxNF(r), -1);
    EXPECT_EQ(d.IsUpdated(), 0);

    // "007" into the INT column reverts to the original 7, but only once every
    // other cell matches too.
    d.SetColumn(r, 0, (LONG)7);
    // Makes 7 and x the values to compare with from here on. Without this step the buffered
    // original would still hold 5, and the later 007 could never bring the row back to normal.
    d.ApplyChange();
    d.SetColumn(r, 0, (LONG)8);
    d.SetColumn(r, 1, Xe_WString(u"y"));
    d.SetColumn(r, 0, u"007", -1);
    EXPECT_EQ(d.GetRowType(r), XE_ROW_UPDATE);
    d.SetColumn(r, 1, Xe_WString(u"X"));
    EXPECT_EQ(d.GetRowType(r), XE_ROW_UPDATE); // exact case
    d.SetColumn(r, 1, Xe_WString(u"x"));
    EXPECT_EQ(d.GetRowType(r), XE_ROW_NORMAL);
    EXPECT_EQ(d.GetColumn(r, 0)->ToInteger(), 7);
    EXPECT_EQ(d.GetOrgBuffCount(), 0);
}

// Rows 0 and 2 get the originals 0 and 1. Reverting row 0 removes entry 0, so the entry of row 2
// slides down and its link must go from 1 to 0; a stale link would point past the end of the
// buffer.
TEST(DatasetTracking, RevertRenumbersLaterOriginals) {
    Xe_Dataset d;
    FillAB(d, 3, 1);
    d.SetColumn(0, 0, (LONG)10);
    d.SetColumn(2, 0, (LONG)30);
    EXPECT_EQ(d.GetOrgIdxNF(2), 1);
    d.SetColumn(0, 0, (LONG)1);
    EXPECT_EQ(d.GetOrgBuffCount(), 1);
    EXPECT_EQ(d.GetOrgIdxNF(2), 0);
    EXPECT_EQ(d.GetOrgColumn(2, 0)->ToInteger(), 3);
}

TEST(DatasetTracking, InsertedRowsComeAndGo) {
    Xe_Dataset d;
    FillAB(d, 2, 1);
    // The argument 1 marks the new row as inserted while tracking is on. Later edits keep that
    // mark instead of turning it into an update, and deleting the row leaves no trace, since there
    // is no earlier state to restore.
    const int r = d.AppendRow(1);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(d.GetRowType(r), XE_ROW_INSERT);
    EXPECT_EQ(d.IsUpdated(), 1);
    EXPECT_EQ(d.GetUpdateRowCount(), 1);
    EXPECT_EQ(d.GetColumnNF(r, 1)->vt, XE_VAR_NULL);
    d.SetColumn(r, 0, (LONG)9);
    EXPECT_EQ(d.GetRowType(r), XE_ROW_INSERT);
    EXPECT_EQ(d.DeleteRow(r), 0);
    EXPECT_EQ(d.IsUpdated(), 0);
    EXPECT_EQ(d.GetOrgBuffCount(), 0);
    // With tracking off the same argument has no effect: the row starts as normal.
    d.SetUpdate(0);
    EXPECT_EQ(d.GetRowType(d.AppendRow(1)), XE_ROW_NORMAL);
    EXPECT_EQ(d.IsUpdated(), 0);
}

TEST(DatasetTracking, DeleteAndResetVectors) {
    Xe_Dataset d;
    FillAB(d, 5, 1);
    // Two deletes at index 2: the rows 3 and 4 (by their a cells).
    EXPECT_EQ(d.DeleteRow(2), 0);
    EXPECT_EQ(d.DeleteRow(2), 0);
    EXPECT_EQ(d.GetDelRowCount(), 2);
    EXPECT_EQ(d.GetRowCount(), 3);
    EXPECT_EQ(d.GetOrgBuffType(0), XE_ROW_DELETE);
    EXPECT_EQ(d.GetDelColumn(0, 0)->ToInteger(), 3);
    EXPECT_EQ(d.GetDelColumn(1, u"a")->ToInteger(), 4);
    EXPECT_EQ(Column0(d), "1,2,5");
    // Both rows left from index 2. If each goes back to the index it was deleted from, the last
    // delete must be undone first: 4 at index 2 gives 1,2,4,5, then 3 at index 2 gives 1,2,3,4,5.
    // The other order would end in 1,2,4,3,5.
    d.Reset();
    EXPECT_EQ(Column0(d), "1,2,3,4,5");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.GetRowTypeNF(i), XE_ROW_NORMAL);
    EXPECT_EQ(d.GetOrgBuffCount(), 0);
    // Reset leaves tracking switched on, which the edits below rely on.
    EXPECT_EQ(d.GetUpdate(), 1);

    // An updated row that is deleted keeps its original values.
    d.SetColumn(1, 0, (LONG)20);
    // The row shows 20 when it is deleted, yet the deleted entry must hold 2, the value from
    // before the update, since Reset restores from it.
    d.DeleteRow(1);
    EXPECT_EQ(d.GetDelRowCount(), 1);
    EXPECT_EQ(d.GetDelColumn(0, 0)->ToInteger(), 2);
    // An inserted row goes with Reset; an updated one gets its values back.
    d.InsertRow(0, 1);
    d.SetColumn(0, 0, (LONG)99);
    d.SetColumn(1, 0, (LONG)11);
    EXPECT_EQ(Column0(d), "99,11,3,4,5");
    // Undoes three kinds of change at once: the inserted 99 disappears, 11 goes back to 1, and the
    // deleted 2 returns between 1 and 3.
    d.Reset();
    EXPECT_EQ(Column0(d), "1,2,3,4,5");
    EXPECT_EQ(d.IsUpdated(), 0);
}

// Accepting the changes keeps the current rows and forgets how they came about: the deleted row is
// gone for good, the inserted one becomes normal, and no row links to an original. The dash in the
// last check is the appended row's null cell.
TEST(DatasetTracking, ApplyChangeAcceptsEverything) {
    Xe_Dataset d;
    FillAB(d, 3, 1);
    d.SetColumn(0, 0, (LONG)10);
    d.DeleteRow(1);
    d.AppendRow(1);
    EXPECT_EQ(d.IsUpdated(), 1);
    d.ApplyChange();
    EXPECT_EQ(d.IsUpdated(), 0);
    EXPECT_EQ(d.GetOrgBuffCount(), 0);
    for (int i = 0; i < d.GetRowCount(); ++i) {
        EXPECT_EQ(d.GetRowType(i), XE_ROW_NORMAL);
        EXPECT_EQ(d.GetOrgIdxNF(i), -1);
    }
    EXPECT_EQ(Column0(d), "10,3,-");
}

TEST(DatasetRows, InsertMoveExchangeReverse) {
    Xe_Dataset d;
    FillAB(d, 5);
    // The row is taken out first and then put in at the target: 4 leaves index 3 and lands at
    // index 1, pushing 2 and 3 down by one.
    EXPECT_EQ(d.MoveRow(3, 1), 1);
    EXPECT_EQ(Column0(d), "1,4,2,3,5");
    EXPECT_EQ(d.ExChangeRow(0, 4), 1);
    EXPECT_EQ(Column0(d), "5,4,2,3,1");
    EXPECT_EQ(d.ExChangeRow(0, 9), 0);
    EXPECT_EQ(d.MoveRow(-1, 2), 0);
    EXPECT_EQ(d.ReverseRow(), 5);
    EXPECT_EQ(Column0(d), "1,3,2,4,5");
    // A negative position is brought up to 0, and the row count itself is a valid position meaning
    // the end. Unlike this, a move or exchange with an index out of range does nothing and returns
    // 0.
    EXPECT_EQ(d.InsertRow(-5, 0), 0);
    EXPECT_EQ(d.InsertRow(d.GetRowCount(), 0), 6);
    EXPECT_EQ(Column0(d), "-,1,3,2,4,5,-");
    EXPECT_EQ(d.GetColumnNF(0, 1)->vt, XE_VAR_NULL);
    EXPECT_EQ(d[0].Count(), 2);
}

// The deleted row 4 came from index 3, and inserting a row at index 1 must shift that remembered
// place to 4. Left at 3, Reset would give 1,-,2,4,3. The inserted row survives Reset because it
// was added with 0 and so is not marked as inserted.
TEST(DatasetRows, InsertShiftsFormerPlacesOfDeletedRows) {
    Xe_Dataset d;
    FillAB(d, 4, 1);
    d.DeleteRow(3);
    d.InsertRow(1, 0);
    d.Reset();
    EXPECT_EQ(Column0(d), "1,-,2,3,4");
}

TEST(DatasetRows, DeleteSelectedAndDeleteAll) {
    Xe_Dataset d;
    FillAB(d, 5);
    EXPECT_EQ(d.DeleteSelected(), 0);
    d.SetSelect(1, 1);
    d.SetSelect(3, 1);
    EXPECT_EQ(d.GetSelect(3), 1);
    EXPECT_EQ(d.DeleteSelected(), 2);
    EXPECT_EQ(Column0(d), "1,3,5");
    // With tracking on, DeleteAll turns the three remaining rows into deleted entries. Repeated
    // with tracking off, it throws those entries away too.
    d.SetUpdate(1);
    d.DeleteAll();
    EXPECT_EQ(d.GetRowCount(), 0);
    EXPECT_EQ(d.GetDelRowCount(), 3);
    d.SetUpdate(0);
    d.DeleteAll();
    EXPECT_EQ(d.GetOrgBuffCount(), 0);
}

// Builds the row view by hand as stored row 2, a subtotal, stored row 0. Position 0 then shows the
// cell 3, and stored row 1 is not shown at all. The subtotal has no stored row behind it, so its
// stored index is -1 and writes to it are refused.
TEST(DatasetRows, RowViewIndexAndSubtotalEntries) {
    Xe_Dataset d;
    FillAB(d, 3);
    d.AppendRowIndex(2);
    d.AppendRowIndex(1 << 24); // a subtotal entry
    d.AppendRowIndex(0);
    d.SetFilterStat(1);
    EXPECT_EQ(d.GetRowCount(), 3);
    EXPECT_EQ(d.GetRowCountNF(), 3);
    EXPECT_EQ(d.GetColumn(0, 0)->ToInteger(), 3);
    EXPECT_EQ(d.GetRowType(1), XE_ROW_SUBSUM);
    EXPECT_EQ(d.GetRowLevel(1), 1);
    EXPECT_EQ(d.SetRowType(1, XE_ROW_UPDATE), 0);
    EXPECT_EQ(d.SetColumn(1, 0, (LONG)1), 0);
    EXPECT_EQ(d.GetRowIndex(2), 0);
    EXPECT_EQ(d.GetRowIdxNF(2), 0);
    EXPECT_EQ(d.GetRowIdxNF(1), -1);
    EXPECT_EQ(d.AppendRow(0), 3);
    EXPECT_EQ(d.GetRowIndex(3), 3);
    // Deletes the row shown at position 0, which is stored row 2, not stored row 0. Its entry goes
    // and higher entries drop by one, so the view 2, subtotal, 0, 3 becomes subtotal, 0, 2.
    EXPECT_EQ(d.DeleteRow(0), 0);
    EXPECT_EQ(d.GetRowIndex(1), 0);
    EXPECT_EQ(d.GetRowIndex(2), 2);
    EXPECT_EQ(d.GetColumn(2, 0)->vt, XE_VAR_NULL);
    d.ResetRecIndex();
    EXPECT_EQ(d.GetRowCount(), 3);
}

TEST(Dataset, CodePageAndClearAll) {
    EXPECT_EQ(Xe_Dataset(1200u, 1).GetCurrentCodePage(), 65001u);
    EXPECT_EQ(Xe_Dataset(0u, 1).GetCurrentCodePage(), XeGetLocaleCP());
    Xe_Dataset d(u"keep", 949);
    FillAB(d, 2, 1);
    d.AddConstStr(u"k", u"v", -1);
    // Neither 0 nor the code page already set clears anything. A real change, as to 65001 below,
    // drops rows, columns and constants, but keeps the id and the tracking switch.
    d.SetCurrentCodePage(0);
    d.SetCurrentCodePage(949);
    EXPECT_EQ(d.GetRowCount(), 2);
    d.SetCurrentCodePage(65001);
    EXPECT_EQ(d.GetCurrentCodePage(), 65001u);
    EXPECT_EQ(d.GetRowCount(), 0);
    EXPECT_EQ(d.GetColCount(), 0);
    EXPECT_EQ(Str(d.m_strId), u"keep");
    EXPECT_EQ(d.GetUpdate(), 1);
}

// A bound view owns no rows or columns, so with nothing bound most calls answer -1, while setting
// a constant and IsUpdated answer 0. Callers that loop up to a count must expect -1. A group
// dataset counts as physical and takes columns of its own even when unbound.
TEST(Dataset, ViewsWithoutABoundDataset) {
    Xe_Dataset v;
    v.SetLogicalType(XE_DSTYPE_BIND);
    EXPECT_EQ(v.IsLogical(), 1);
    EXPECT_EQ(v.IsPhysical(), 0);
    EXPECT_EQ(v.GetColCount(), -1);
    EXPECT_EQ(v.AddColumn(u"a", XE_COL_INT, 0, 1), -1);
    EXPECT_EQ(v.AppendRow(0), -1);
    EXPECT_EQ(v.InsertRow(0, 0), -1);
    EXPECT_EQ(v.DeleteRow(0), -1);
    EXPECT_EQ(v.GetRowCount(), -1);
    EXPECT_EQ(v.SetConstColumn(0, (LONG)1), 0);
    EXPECT_EQ(v.IsUpdated(), 0);
    Xe_Dataset g;
    g.SetLogicalType(XE_DSTYPE_GROUP);
    EXPECT_EQ(g.IsPhysical(), 1);
    EXPECT_EQ(g.AddColumn(u"a", XE_COL_INT, 0, 1), 0);
}

TEST(DatasetRows, InsertUnderTheRowView) {
    Xe_Dataset d;
    FillAB(d, 3);
    d.ResetRecIndex();
    d.SetFilterStat(1);
    d.ExChangeRow(0, 2); // stored rows now 3,2,1 by their a cells
    EXPECT_EQ(d.InsertRow(1, 0), 1);
    EXPECT_EQ(Column0(d), "3,-,2,1");
    EXPECT_EQ(d.GetRowIndex(0), 0);
    EXPECT_EQ(d.GetRowIndex(1), 1);
    EXPECT_EQ(d.GetRowIndex(2), 2);
    EXPECT_EQ(d.GetRowIndex(3), 3);
    // Past the end of the row view the new row is stored first, its entry last.
    EXPECT_EQ(d.InsertRow(9, 0), 4);
    // Storing the new row at 0 pushes every stored row up by one, so the entries 0,1,2,3 become
    // 1,2,3,4 before the new entry 0 is added. Position 0 thus still shows 3.
    EXPECT_EQ(d.GetRowIndex(4), 0);
    EXPECT_EQ(d.GetColumn(0, 0)->ToInteger(), 3);
    EXPECT_EQ(d.GetColumn(4, 0)->vt, XE_VAR_NULL);
    EXPECT_EQ(d.GetRowCount(), 5);
}

// Rows are made side by side in storage the dataset owns; a row shared with another
// dataset lives on when its maker goes, and changing either copy leaves the other.
TEST(Dataset, SharedRowsOutliveTheDatasetThatMadeThem) {
    auto* maker = new Xe_Dataset;
    maker->AddColumn(u"n", XE_COL_INT, 0, 1);
    maker->AddColumn(u"s", XE_COL_STRING, 0, 1);
    for (int i = 0; i < 500; ++i) {
        const int r = maker->InsertRow(i % 2 ? maker->GetRowCount() : 0, 0);
        maker->SetColumn(r, u"n", (LONG)i);
        maker->SetColumn(r, u"s", Xe_WString(u"row"));
    }
    Xe_Dataset copy(*maker);
    // Both changes come after the copy was made and must stay with the maker: the copy still has
    // its 500 rows and the old value in each.
    maker->DeleteRow(0);
    maker->SetColumn(0, u"n", (LONG)-1);
    delete maker;
    ASSERT_EQ(copy.GetRowCount(), 500);
    for (int r = 0; r < 500; ++r) {
        // Even rows went to the front in reverse order, odd rows to the back.
        const LONG want = r < 250 ? 498 - 2 * r : 2 * (r - 250) + 1;
        // Row 0 holds 498 and row 249 holds 0; row 250 holds 1 and row 499 holds 499.
        ASSERT_EQ(copy.GetColumn(r, u"n")->ToInteger(), want) << r;
        ASSERT_EQ(Text(copy.GetColumn(r, u"s")), u"row") << r;
    }
    copy.SetColumn(3, u"s", Xe_WString(u"mine"));
    EXPECT_EQ(Text(copy.GetColumn(3, u"s")), u"mine");
}

// Readers of other layouts write a stored row's record and add its original in
// place: a row shared with another dataset is copied first, and the original starts
// with the row's type and null cells, linked both ways.
TEST(Dataset, StoredRecordsAndAddedOriginalsAreTheDatasetsOwn) {
    Xe_Dataset d;
    d.AddColumn(u"n", XE_COL_INT, 0, 1);
    d.AddColumn(u"s", XE_COL_STRING, 0, 1);
    for (int i = 0; i < 3; ++i) d.SetColumn(d.AppendRow(0), u"n", (LONG)i);
    Xe_Dataset other(d);
    EXPECT_EQ(d.GetStoredRecord(3), nullptr);
    // Asking for the stored record is what separates it from the other dataset, so the pointer can
    // be written through at once. Such writes go round the tracking, which is why the row type is
    // set by hand below.
    Xe_Record* row = d.GetStoredRecord(1);
    ASSERT_NE(row, nullptr);
    const Xe_Variant seven((LONG)7);
    row->SetColumn(0, &seven);
    row->SetType(XE_ROW_UPDATE);
    EXPECT_EQ(d.GetColumn(1, u"n")->ToInteger(), 7);
    EXPECT_EQ(other.GetColumn(1, u"n")->ToInteger(), 1);
    EXPECT_EQ(other.GetRowType(1), XE_ROW_NORMAL);

    EXPECT_EQ(d.AddOrgRecord(5), -1);
    // A second original for the same row is appended rather than replacing the first, and the row
    // then links to the newest one.
    for (int expected : {0, 1}) {
        ASSERT_EQ(d.AddOrgRecord(1), expected);
        const Xe_Record* org = d.GetOrgRecord(expected);
        ASSERT_NE(org, nullptr);
        EXPECT_EQ(org->GetType(), XE_ROW_UPDATE);
        EXPECT_EQ(org->GetOrgIdx(), 1);
        ASSERT_EQ(org->Count(), 2);
        EXPECT_EQ(org->GetItem(0)->vt, XE_VAR_NULL);
        EXPECT_EQ(d.GetOrgIdxNF(1), expected);
    }
    EXPECT_EQ(d.GetOrgBuffCount(), 2);
    EXPECT_EQ(other.GetOrgBuffCount(), 0);
    EXPECT_EQ(other.GetOrgIdxNF(1), -1);
}

// Cells written and read by value (UpdateColumn with and without change tracking,
// its unchanged-value and revert checks, GetColumn and GetColumnNF into a variant)
// leave every row stored by kind; only a cell's address lays its row out as variants.
TEST(DatasetCells, ValueReadsAndWritesKeepRowsByKind) {
    const short types[] = {XE_COL_INT, XE_COL_DECIMAL, XE_COL_STRING, XE_COL_CURRENCY, XE_COL_DATE};
    const char16_t* ids[] = {u"i", u"d", u"s", u"c", u"t"};
    // Gives each cell's value from its column and row alone, so the checks can work out the
    // expected value again. Row 3, for example, holds 9, 3.25 and odd in the first three columns.
    auto cell = [](int column, int r) {
        switch (column) {
        case 0: return Xe_Variant((LONG)(r * 3));
        case 1: return Xe_Variant(r + 0.25);
        case 2: return Xe_Variant(Xe_WString(r % 2 ? u"odd" : u"even"));
        case 3: return Xe_Variant(Xe_Currency::FromAmount((int64_t)r * 12345));
        default: return Xe_Variant(Xe_DateTime(40000.0 + r));
        }
    };
    for (int tracking = 0; tracking < 2; ++tracking) {
        SCOPED_TRACE(tracking ? "tracking" : "not tracking");
        Xe_Dataset d;
        for (int c = 0; c < 5; ++c) d.AddColumn(ids[c], types[c], 8, 1);
        int col[5];
        // The dataset sorts its columns by id, so the order in ids is not the index order: i, d,
        // s, c, t land at 2, 1, 3, 0, 4. All access below has to go through this table.
        for (int c = 0; c < 5; ++c) col[c] = d.GetColIndex(ids[c]);
        const int rows = 12;
        for (int r = 0; r < rows; ++r) {
            ASSERT_EQ(d.AppendRow(0), r);
            // The integer as text: converted to the column's type on the way in.
            const Xe_Variant asText(Xe_WString::FromInteger(r * 3));
            d.UpdateColumn(r, col[0], &asText);
            for (int c = 1; c < 5; ++c) {
                const Xe_Variant v = cell(c, r);
                d.UpdateColumn(r, col[c], &v);
            }
        }
        d.SetUpdate(tracking);
        // Row 3 changed and changed back, row 4 changed, row 5 given its own value.
        const Xe_Variant changed((LONG)999), back = cell(0, 3), other(Xe_WString(u"other"));
        // Equal to what row 5 already holds, the text odd, so the write must not count as a change
        // even with tracking on.
        const Xe_Variant same = cell(2, 5);
        EXPECT_EQ(d.UpdateColumn(3, col[0], &changed), 1);
        EXPECT_EQ(d.UpdateColumn(3, col[0], &back), 1);
        EXPECT_EQ(d.UpdateColumn(4, col[2], &other), 1);
        EXPECT_EQ(d.UpdateColumn(5, col[2], &same), 1);
        EXPECT_EQ(d.GetRowType(3), XE_ROW_NORMAL);
        EXPECT_EQ(d.GetRowType(4), tracking ? XE_ROW_UPDATE : XE_ROW_NORMAL);
        EXPECT_EQ(d.GetRowType(5), XE_ROW_NORMAL);
        EXPECT_EQ(d.IsUpdated(), tracking);

        Xe_Variant a, b;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 5; ++c) {
                const Xe_Variant want = r == 4 && c == 2 ? other : cell(c, r);
                ASSERT_EQ(d.GetColumn(r, col[c], a), 1);
                d.GetColumnNF(r, col[c], b);
                EXPECT_EQ(a.Compare(want), 0) << r << "," << c;
                EXPECT_EQ(a.vt, want.vt) << r << "," << c;
                EXPECT_EQ(b.Compare(want), 0) << r << "," << c;
            }
            // Has to be checked before any cell is read by address, since that would lay the row
            // out.
            EXPECT_FALSE(d[r].IsLaidOutAsVariants()) << r;
        }
        // A column that is not there reads nothing.
        EXPECT_EQ(d.GetColumn(0, 7, a), 0);

        // Borrowing one address changes the layout of row 7 alone; its neighbour, row 8, stays
        // stored by kind.
        const Xe_Variant* lent = d.GetColumnNF(7, col[2]);
        ASSERT_NE(lent, nullptr);
        EXPECT_TRUE(d[7].IsLaidOutAsVariants());
        EXPECT_FALSE(d[8].IsLaidOutAsVariants());
        EXPECT_EQ(Text(lent), u"odd");
    }
}

// A dataset copied for another thread shares its records (a transaction's datasets
// are copies of the form's, saved on the transaction's thread): both threads reading
// the same rows at once, by address (which lays a row out) and by value, each read
// gives the row's values, and the addresses stay valid while the other thread reads.
TEST(DatasetCells, TwoThreadsReadTheSameSharedRowsAtOnce) {
    Xe_Dataset d;
    d.AddColumn(u"n", XE_COL_INT, 4, 1);
    d.AddColumn(u"s", XE_COL_STRING, 8, 1);
    d.AddColumn(u"x", XE_COL_DECIMAL, 8, 1);
    const int rows = 3000;
    for (int r = 0; r < rows; ++r) {
        d.AppendRow(0);
        d.SetColumnNF(r, 0, (LONG)r);
        d.SetColumnNF(r, 1, Xe_WString::FromInteger(r));
        d.SetColumnNF(r, 2, r * 0.5);
    }
    const Xe_Dataset copy(d);
    // Equal addresses prove that the two datasets hold the same record. Without this the threads
    // might read separate rows and the test would pass without any sharing.
    ASSERT_EQ(&copy[rows - 1], &d[rows - 1]) << "the copy shares the records";

    std::atomic<int> ready{0};
    auto read = [&](const Xe_Dataset& ds, int& wrong) {
        // Each thread reports in and spins until both have, so the two loops start close together
        // and meet on rows not yet laid out.
        ready.fetch_add(1);
        while (ready.load() < 2) {}
        Xe_Variant v;
        for (int r = 0; r < rows; ++r) {
            ds.GetColumnNF(r, 0, v);
            // This address is fetched before two more reads of the row and used only at the end of
            // the pass, so it would show if a read by either thread had moved or freed the cell.
            const Xe_Variant* s = ds.GetColumnNF(r, 1);
            const Xe_Variant* n = ds.GetColumnNF(r, 0);
            if (v.ToInteger() != r || !n || n->ToInteger() != r) ++wrong;
            ds.GetColumnNF(r, 2, v);
            if (v.ToDouble() != r * 0.5) ++wrong;
            if (!s || Str(s->ToString()) != Str(Xe_WString::FromInteger(r))) ++wrong;
        }
    };
    // Each thread counts into its own variable, so the counters need no locking; they are compared
    // only after the join.
    int wrongThere = 0, wrongHere = 0;
    std::thread there(read, std::cref(copy), std::ref(wrongThere));
    read(d, wrongHere);
    there.join();
    EXPECT_EQ(wrongThere, 0);
    EXPECT_EQ(wrongHere, 0);
    EXPECT_TRUE(d[rows / 2].IsLaidOutAsVariants());
}
