/*
 * Pins down how column lists, records and record lists store, find and copy their items. A default
 * column list stays sorted by id without regard to case, while one built with 0 keeps the order of
 * adding. Items go in by address from locals of the test, and changes to a stored item go through
 * GetSafeItem, so that lists sharing data part before the write. Reads past the end through
 * GetItemNN give a static null item, and edits at a bad index report -1.
 */
#include <gtest/gtest.h>

#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Record.h"
#include "xe_ds_test.h"

namespace {

// The defaults match the null column: type 1, which is STRING, size 0 and no original index (-1).
Xe_ColInfo Col(const WCHAR* id, short type = 1, short size = 0, short org = -1) {
    Xe_ColInfo c;
    c.SetId(id);
    c.m_nType = type;
    c.m_nSize = size;
    c.m_nOrgIdx = org;
    return c;
}

} // namespace

TEST(ColList, TypeNumbersFromNames) {
    // Matching ignores case but needs the whole name: DEC and IN get 1, the same fallback as an
    // empty or null name.
    const struct {
        const WCHAR* name;
        int type;
    } cases[] = {{u"INTEGER", 2}, {u"integer", 2}, {u"DATETIME", 8}, {u"Long", 11},
                 {u"", 1},        {nullptr, 1},    {u"url", 10},     {u"CHARACTER", 12},
                 {u"BLOB", 9},    {u"DECIMAL", 4}, {u"DEC", 1},      {u"CURRENCY", 5},
                 {u"STRING", 1},  {u"IN", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(Xe_ColList::GetTypeNo(c.name), c.type) << (c.name ? Str(c.name).size() : 99);
    // Both 3 and 99 read as STRING, while STRING maps to 1, so a number may not survive the trip
    // through its name.
    EXPECT_EQ(Str(Xe_ColList::GetTypeStr(3)), u"STRING");
    EXPECT_EQ(Str(Xe_ColList::GetTypeStr(99)), u"STRING");
    EXPECT_EQ(Str(Xe_ColList::GetTypeStr(XE_COL_CURRENCY)), u"CURRENCY");
}

TEST(ColList, SortedListOverwritesAnIdOfOtherCase) {
    Xe_ColList list;
    Xe_ColInfo upper = Col(u"NAME", XE_COL_STRING, 10, 0);
    Xe_ColInfo other = Col(u"zeta", XE_COL_INT, 4, 1);
    list.Add(&upper);
    list.Add(&other);
    // Equal to NAME once case is ignored, so Add replaces slot 0 whole, the spelling of the id
    // included, and reports added as 0.
    Xe_ColInfo lower = Col(u"Name", XE_COL_DATE, 8, 5);
    int added = -1;
    EXPECT_EQ(list.Add(&lower, added), 0);
    EXPECT_EQ(added, 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Str(list[0].m_strId), u"Name");
    EXPECT_EQ(list[0].m_nType, XE_COL_DATE);
    EXPECT_EQ(list[0].m_nSize, 8);
    EXPECT_EQ(list[0].GetOrgIdx(), 5);
    EXPECT_EQ(list.FindId(u"nAmE"), 0);
    EXPECT_EQ(list.FindId(u"missing"), -1);
    EXPECT_EQ(list.FindId(nullptr), -1);
}

TEST(ColList, IndexesShiftWhenASmallerIdArrives) {
    Xe_ColList list;
    Xe_ColInfo b = Col(u"b"), c = Col(u"c"), a = Col(u"A");
    list.Add(&b);
    list.Add(&c);
    int added = 0;
    // Indexes taken before an Add go stale: b moves from 0 to 1 and c from 1 to 2.
    EXPECT_EQ(list.Add(&a, added), 0);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(list.FindId(u"b"), 1);
    EXPECT_EQ(list.FindId(u"c"), 2);
    // Unsorted lists keep the order added and never look for duplicates.
    Xe_ColList plain(0);
    plain.Add(&b);
    plain.Add(&a);
    plain.Add(&b);
    EXPECT_EQ(plain.Count(), 3);
    // Lookup ignores case in an unsorted list too: a finds A at 1.
    EXPECT_EQ(plain.FindId(u"a"), 1);
}

TEST(ColList, NullItemsSetAndOrgLookups) {
    Xe_ColList list;
    const Xe_ColInfo* none = list.GetItemNN(-1);
    EXPECT_EQ(none, &Xe_ColInfo::_XeNullColInfo);
    EXPECT_TRUE(none->m_strId.IsEmpty());
    EXPECT_EQ(none->m_nType, 1);
    EXPECT_EQ(none->m_nSize, 0);
    EXPECT_EQ(none->GetOrgIdx(), -1);
    Xe_ColInfo x = Col(u"x", 1, 0, 1), y = Col(u"y", 1, 0, 0);
    list.Add(&x);
    list.Add(&y);
    // A sorted list refuses Set by position, since y in slot 0 could break the id order.
    EXPECT_EQ(list.Set(0, y), -1);
    EXPECT_EQ(Str(list[0].m_strId), u"x");
    // The original index is not the position: x sits at 0 with original index 1, y at 1 with 0.
    EXPECT_EQ(list.GetIndexByOrgIdx(0), 1);
    EXPECT_EQ(Str(list.GetItemByOrgIdx(1)->m_strId), u"x");
    EXPECT_EQ(list.GetItemByOrgIdx(7), nullptr);
    Xe_ColList plain(0);
    plain.Add(&x);
    EXPECT_EQ(plain.Set(0, y), 0);
    EXPECT_EQ(plain.Set(1, y), -1);
    EXPECT_EQ(Str(plain[0].m_strId), u"y");
}

TEST(ColList, CompareAndCopiesDoNotLeak) {
    const Xe_ColInfo a = Col(u"Key", 2, 4), b = Col(u"KEY", 2, 4), c = Col(u"KEY", 2, 8);
    // The operator yields 0 for columns that differ only in the case of their ids, so its result
    // must not be read as true for equal.
    EXPECT_EQ(a == b, 0);
    // Ids and types agree here, so size decides: 4 sorts before 8.
    EXPECT_LT(a.Compare(c), 0);
    EXPECT_EQ(a == u"kEy", 0);
    Xe_ColList one;
    one.Add(&a);
    Xe_ColList two(one);
    Xe_ColInfo* own = two.GetSafeItem(0);
    ASSERT_NE(own, nullptr);
    own->m_nType = XE_COL_DATE;
    EXPECT_EQ(one[0].m_nType, 2);
    EXPECT_EQ(two[0].m_nType, XE_COL_DATE);
}

TEST(Record, FlagWordSemantics) {
    Xe_Record r;
    EXPECT_EQ(r.GetType(), XE_ROW_NORMAL);
    EXPECT_EQ(r.GetFilter(), 0);
    EXPECT_EQ(r.GetSelect(), 0);
    EXPECT_EQ(r.GetOrgIdx(), -1);
    r.SetFilter(1);
    r.SetSelect(1);
    // The getters return the mark's bit in place, 0x100 or 0x1000, not 1.
    EXPECT_EQ(r.GetFilter(), 0x100);
    EXPECT_EQ(r.GetSelect(), 0x1000);
    r.SetType(XE_ROW_UPDATE);
    EXPECT_EQ(r.GetType(), XE_ROW_UPDATE);
    EXPECT_EQ(r.GetFilter(), 0x100);
    EXPECT_EQ(r.GetSelect(), 0x1000);
    // Only the low 16 bits are kept: 0xFFFF1104 becomes 0x1104, which is both marks plus the
    // update type.
    r.SetFlag(0xFFFF0000u | 0x1104);
    EXPECT_EQ(r.GetFlag(), 0x1104u);
    r.SetOrgIdxINT(5);
    Xe_Record copy;
    // Assign carries the type and original index over but drops the filter and select marks.
    copy.Assign(&r);
    EXPECT_EQ(copy.GetType(), XE_ROW_UPDATE);
    EXPECT_EQ(copy.GetFilter(), 0);
    EXPECT_EQ(copy.GetSelect(), 0);
    EXPECT_EQ(copy.GetOrgIdx(), 5);
    // The copy constructor takes the whole flag word.
    const Xe_Record whole(r);
    EXPECT_EQ(whole.GetFlag(), 0x1104u);
}

TEST(Record, OriginalIndexIsAFullInt) {
    Xe_Record r;
    // 40000 exceeds the short maximum of 32767 and would turn negative if narrowed.
    r.SetOrgIdxINT(40000);
    EXPECT_EQ(r.GetOrgIdx(), 40000);
    r.SetOrgIdx((short)-2);
    EXPECT_EQ(r.GetOrgIdx(), -2);
    Xe_RecList list;
    list.Add(&r);
    list.GetSafeItem(0)->SetOrgIdxINT(32768);
    EXPECT_EQ(list[0].GetOrgIdx(), 32768);
}

TEST(Record, GrowingCellsAndBufferSets) {
    Xe_Record r(2);
    const Xe_Variant five((LONG)5);
    // Writing cell 5 of a two-cell record grows it to six, with nulls in 2 to 4.
    r.SetColumn(5, &five);
    ASSERT_EQ(r.Count(), 6);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(r.GetItem(i)->vt, XE_VAR_NULL);
    EXPECT_EQ(r.GetItem(5)->ToInteger(), 5);
    Xe_VariantBufList list;
    list.Add(five);
    list.Add(five);
    // The last argument allows growth: with 0 an index past the end fails, with 1 the list is
    // extended. Success returns 0, not the index, and a negative index fails either way.
    EXPECT_EQ(list.Set(3, five, 0), -1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Set(3, five, 1), 0);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Set(-1, five, 1), -1);
    EXPECT_EQ(list.GetItemNN(9), &Xe_Variant::_XeNullVariant);
}

TEST(RecList, InsertColumnAndNullItems) {
    Xe_RecList list;
    EXPECT_EQ(list.GetItemNN(10), &Xe_Record::_XeNullRecord);
    const Xe_Variant v((LONG)1);
    Xe_Record one(1), three;
    for (int i = 0; i < 3; ++i) three.Add(Xe_Variant((LONG)(i + 1)));
    list.Add(&one);
    list.Add(&three);
    // The one-cell record is too short to reach column 2 and stays as it is; 1, 2, 3 becomes 1, 2,
    // null, 3.
    list.InsertColumn(2);
    EXPECT_EQ(list[0].Count(), 1);
    ASSERT_EQ(list[1].Count(), 4);
    EXPECT_EQ(list[1].GetItem(1)->ToInteger(), 2);
    EXPECT_EQ(list[1].GetItem(2)->vt, XE_VAR_NULL);
    EXPECT_EQ(list[1].GetItem(3)->ToInteger(), 3);
    EXPECT_EQ(list.Insert(-1, &one), -1);
    // An index past the end appends, so 99 lands at 2, whereas Set does not grow the list.
    EXPECT_EQ(list.Insert(99, &one), 2);
    EXPECT_EQ(list.Set(3, &one), -1);
}

TEST(RecList, SharedRecordsAreCopiedBeforeAWrite) {
    Xe_RecList a;
    Xe_Record r(1);
    r.SetSelect(1);
    a.Add(&r);
    a.GetSafeItem(0)->SetSelect(1);
    Xe_RecList b(a);
    // The pointer leads to b's own copy of the record, so writing 9 through it leaves a's cell
    // null.
    Xe_Record* own = b.GetSafeItem(0);
    const Xe_Variant v((LONG)9);
    own->SetColumn(0, &v);
    EXPECT_EQ(a[0].GetItem(0)->vt, XE_VAR_NULL);
    EXPECT_EQ(b[0].GetItem(0)->ToInteger(), 9);
    // The handler's copy starts without the marks.
    EXPECT_EQ(a[0].GetSelect(), 0x1000);
    EXPECT_EQ(b[0].GetSelect(), 0);
}
