#include <gtest/gtest.h>

#include "xe_ds_test.h"

namespace {

// A source with a row view showing the stored rows 2 and 0, row 1 filtered out.
void ViewedSource(Xe_Dataset& s) {
    FillAB(s, 3);
    s.AppendRowIndex(2);
    s.AppendRowIndex(0);
    s.SetFilterStat(1);
}

} // namespace

TEST(DatasetCopy, ReplacingMembers) {
    Xe_Dataset src(u"src", 949);
    FillAB(src, 4, 1);
    src.AddConstStr(u"k", u"v", -1);
    src.SetColumn(0, 0, (LONG)10); // updated
    src.DeleteRow(1);              // deleted
    src.AppendRow(1);              // inserted
    ASSERT_EQ(src.IsUpdated(), 1);

    const struct {
        const char* name;
        int (Xe_Dataset::*fill)(const Xe_Dataset*);
        int orgBuffer;
        int updated;
        int firstType;
    } cases[] = {
        {"Assign", &Xe_Dataset::Assign, 2, 1, XE_ROW_UPDATE},
        {"AssignNF", &Xe_Dataset::AssignNF, 2, 1, XE_ROW_UPDATE},
    };
    for (const auto& c : cases) {
        Xe_Dataset d;
        EXPECT_EQ((d.*c.fill)(&src), 4) << c.name;
        EXPECT_EQ(Str(d.m_strId), u"src") << c.name;
        EXPECT_EQ(d.GetCurrentCodePage(), 949u) << c.name;
        EXPECT_EQ(d.GetOrgBuffCount(), c.orgBuffer) << c.name;
        EXPECT_EQ(d.IsUpdated(), c.updated) << c.name;
        EXPECT_EQ(d.GetRowType(0), c.firstType) << c.name;
        EXPECT_EQ(d.GetConstColumn(u"k")->ToString().GetLength(), 1) << c.name;
    }
    Xe_Dataset copy(u"mine", 0);
    EXPECT_EQ(copy.Copy(&src), 4);
    EXPECT_EQ(Str(copy.m_strId), u"mine");
    EXPECT_EQ(copy.GetOrgBuffCount(), 0);
    EXPECT_EQ(copy.IsUpdated(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(copy.GetRowType(i), XE_ROW_NORMAL);
    EXPECT_EQ(Column0(copy), "10,3,4,-");
    // The source keeps its own types and values after the copy writes.
    copy.SetColumn(1, 0, (LONG)30);
    EXPECT_EQ(src.GetColumn(1, 0)->ToInteger(), 3);
    EXPECT_EQ(src.GetRowType(0), XE_ROW_UPDATE);
    // A source without changes keeps its row types.
    Xe_Dataset plain;
    FillAB(plain, 1);
    plain.SetRowTypeNF(0, XE_ROW_INSERT);
    Xe_Dataset c2;
    c2.Copy(&plain);
    EXPECT_EQ(c2.GetRowType(0), XE_ROW_INSERT);
    EXPECT_EQ(c2.Copy(nullptr), 0);
    EXPECT_EQ(c2.GetRowCount(), 0);
}

TEST(DatasetCopy, RowViewsAndFilterMarks) {
    Xe_Dataset src;
    ViewedSource(src);
    Xe_Dataset a, nf, f;
    EXPECT_EQ(a.Assign(&src), 2);
    EXPECT_EQ(a.GetColumn(0, 0)->ToInteger(), 3);
    EXPECT_EQ(nf.AssignNF(&src), 3);
    EXPECT_EQ(Column0(nf), "1,2,3");
    // Without filter marks CopyF keeps every stored row, normalised.
    EXPECT_EQ(f.CopyF(&src), 3);
    EXPECT_EQ(f.GetFilterStat(), 0);
    Xe_Dataset view;
    view.SetLogicalType(XE_DSTYPE_FILTER);
    EXPECT_EQ(a.Assign(&view), 0);
    EXPECT_EQ(view.Assign(&src), 0);
}

TEST(DatasetAppend, MatchingById) {
    Xe_Dataset target;
    target.AddColumn(u"a", XE_COL_INT, 0, 1);
    target.AddColumn(u"b", XE_COL_STRING, 0, 1);
    target.SetUpdate(1);
    Xe_Dataset src;
    src.AddColumn(u"b", XE_COL_STRING, 0, 1);
    src.AddColumn(u"c", XE_COL_INT, 0, 1);
    for (int i = 0; i < 2; ++i) {
        const int r = src.AppendRow(0);
        src.SetColumn(r, u"b", Xe_WString(i ? u"q" : u"p"));
        src.SetColumn(r, u"c", (LONG)i);
    }
    EXPECT_EQ(target.Append(&src, 1, 0), 2);
    EXPECT_EQ(Text(target.GetColumn(0, u"b")), u"p");
    EXPECT_EQ(Text(target.GetColumn(1, u"b")), u"q");
    EXPECT_EQ(Text(target.GetColumn(0, u"a")), u"<null>");
    EXPECT_EQ(target.GetRowType(0), XE_ROW_NORMAL);
    EXPECT_EQ(target.GetRowType(1), XE_ROW_NORMAL);
    // The appended rows are normal, so nothing counts as inserted.
    EXPECT_EQ(target.IsUpdated(), 0);
    EXPECT_EQ(target.GetUpdateRowCount(), 0);
    // A source without rows changes nothing, views included.
    Xe_Dataset none;
    none.AddColumn(u"a", XE_COL_INT, 0, 1);
    target.SetFilterStat(1);
    target.ResetRecIndex();
    EXPECT_EQ(target.Append(&none, 1, 0), 2);
    EXPECT_EQ(target.GetFilterStat(), 1);
}

TEST(DatasetAppend, IdenticalColumnsShareEveryStoredRow) {
    Xe_Dataset src;
    ViewedSource(src);
    src.AddConstColumn(u"k", Xe_Variant((LONG)5));
    Xe_Dataset target;
    EXPECT_EQ(target.Append(&src, 1, 0), 3);
    EXPECT_EQ(Column0(target), "1,2,3");
    EXPECT_EQ(target.GetColInfo(0)->GetOrgIdx(), 0);
    EXPECT_EQ(target.GetColInfo(1)->GetOrgIdx(), 1);
    // With rows there already, only the rows the source shows are appended.
    EXPECT_EQ(target.Append(&src, 1, 0), 5);
    EXPECT_EQ(Column0(target), "1,2,3,3,1");
    // Without matching by id, cells go by column index.
    EXPECT_EQ(target.Append(&src, 0, 0), 7);
    // Constant values are taken only where the target has the id.
    target.AddConstColumn(u"k", Xe_Variant((LONG)1));
    target.Append(&src, 0, 1);
    EXPECT_EQ(target.GetConstColumn(u"k")->ToInteger(), 5);
    EXPECT_EQ(target.GetConstCount(), 1);
}

TEST(DatasetMerge, OneSourceAndLists) {
    Xe_Dataset a(u"A", 0), b(u"B", 0);
    a.AddColumn(u"x", XE_COL_INT, 0, 1);
    b.AddColumn(u"x", XE_COL_INT, 0, 1);
    b.AddColumn(u"y", XE_COL_INT, 0, 1);
    a.SetColumn(a.AppendRow(0), 0, (LONG)1);
    for (int i = 0; i < 2; ++i) {
        const int r = b.AppendRow(0);
        b.SetColumn(r, 0, (LONG)(10 + i));
        b.SetColumn(r, 1, (LONG)(20 + i));
    }
    Xe_DatasetList list;
    list.AddDataset(u"A", &a);
    list.AddDataset(u"B", &b);

    Xe_Dataset m0;
    EXPECT_EQ(m0.Merge(&list, 0), 2);
    EXPECT_EQ(m0.GetColIndex(u"A_x"), 0);
    EXPECT_EQ(m0.GetColIndex(u"B_x"), 1);
    EXPECT_EQ(m0.GetColIndex(u"B_y"), 2);
    EXPECT_EQ(Text(m0.GetColumn(0, u"A_x")), u"1");
    EXPECT_EQ(Text(m0.GetColumn(1, u"A_x")), u"<null>");
    EXPECT_EQ(Text(m0.GetColumn(1, u"B_y")), u"21");

    Xe_Dataset m1;
    EXPECT_EQ(m1.Merge(&list, 1), 2);
    EXPECT_EQ(m1.GetNormalCount(), 2);
    // The first dataset that has a cell fills it; later ones only fill nulls.
    EXPECT_EQ(Text(m1.GetColumn(0, u"x")), u"1");
    EXPECT_EQ(Text(m1.GetColumn(1, u"x")), u"11");
    EXPECT_EQ(m1.Merge(&list, 1), 0);
    EXPECT_EQ(m1.GetRowCount(), 2);

    Xe_Dataset one;
    one.AddColumn(u"y", XE_COL_STRING, 0, 1);
    EXPECT_EQ(one.Merge(&b), 2);
    EXPECT_EQ(Text(one.GetColumn(1, 0)), u"21");
    EXPECT_EQ(one.GetColumn(1, 0)->vt, XE_VAR_STRING);

    Xe_Dataset data;
    EXPECT_EQ(data.AppendData(&list), 3);
    EXPECT_EQ(data.GetNormalCount(), 1);
    EXPECT_EQ(Text(data.GetColumn(2, 0)), u"11");
}

TEST(DatasetList, AddFindAndDelete) {
    Xe_DatasetList list;
    Xe_Dataset data(u"data", 0);
    FillAB(data, 2);
    EXPECT_EQ(list.AddDataset(u"data", &data), 0);
    EXPECT_EQ(list.FindId(u"DATA"), 0);
    EXPECT_EQ(list.FindId(u"none"), -1);
    // Overwriting keeps the id and the index and takes a copy without views.
    Xe_Dataset other(u"Other", 0);
    ViewedSource(other);
    EXPECT_EQ(list.AddDataset(u"DATA", &other), 0);
    EXPECT_EQ(Str(list[0].m_strId), u"data");
    EXPECT_EQ(list[0].GetRowCount(), 3);
    EXPECT_EQ(list[0].GetFilterStat(), 0);
    // A dataset stored under another id takes that id.
    const int at = list.AddDataset(u"alias", &other);
    EXPECT_EQ(Str(list[at].m_strId), u"alias");
    EXPECT_EQ(list.Count(), 2);
    // Adding the held dataset itself changes nothing.
    EXPECT_EQ(list.AddDataset(u"alias", list.GetItem(at)), at);
    EXPECT_EQ(list.DeleteDataset(u"none"), -1);
    EXPECT_EQ(list.DeleteDataset(u"alias"), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItemNN(-1), &Xe_Dataset::_XeNullDataset);
    EXPECT_EQ(list.GetSafeItem(u"absent", 1), nullptr);
    // Copies share datasets until one side writes.
    Xe_DatasetList copy(list);
    copy.GetSafeItem(u"data", 0)->SetColumn(0, 0, (LONG)100);
    EXPECT_EQ(list[0].GetColumn(0, 0)->ToInteger(), 1);
    EXPECT_EQ(copy[0].GetColumn(0, 0)->ToInteger(), 100);
    Xe_Dataset* grown = list.GetSafeItem(3, 1);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(list.Count(), 4);
}
