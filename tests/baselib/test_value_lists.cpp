// Pointer and integer lists: refused indexes, shared buffers, the pair view.
#include <vector>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_PtrList.h"

namespace {

// Reads the list through its public calls, so a whole list can be compared in one expectation.
std::vector<int> Values(const Xe_IntList& l) {
    std::vector<int> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l.Items(i));
    return v;
}

Xe_IntList Of(std::initializer_list<int> values) {
    Xe_IntList l;
    for (int v : values) l.Add(v);
    return l;
}

// Exposes the protected members of the pointer list.
struct PtrList : Xe_PtrList {
    using Xe_PtrList::AppendList;
    using Xe_PtrList::AssignList;
    using Xe_PtrList::GetAllocLength;
    using Xe_PtrList::GetListData;
};

struct IntList : Xe_IntList {
    using Xe_IntList::GetListData;
};

int a, b, c, d;

} // namespace

TEST(IntList, RefusedAndCutIndexes) {
    Xe_IntList l = Of({1, 2, 3});
    // The refusal value -1 is also a legal element, so a caller who stores -1 has to check against
    // Count instead.
    EXPECT_EQ(l.Items(5), -1);
    EXPECT_EQ(l.Items(-1), -1);
    EXPECT_EQ(l.Set(3, 9), -1);
    EXPECT_EQ(l.Insert(-1, 9), -1);
    EXPECT_EQ(l.Insert(10, 4), 3) << "past the end appends";
    EXPECT_EQ(l.Insert(0, 0), 0);
    EXPECT_EQ(Values(l), (std::vector<int>{0, 1, 2, 3, 4}));

    EXPECT_EQ(l.Delete(5, 1), -1);
    EXPECT_EQ(l.Delete(-1, 1), -1);
    EXPECT_EQ(l.Delete(0, 0), 0);
    // Ten values are asked for from index 1 on, but four are there, so the count is cut and index
    // 0 stays.
    EXPECT_EQ(l.Delete(1, 10), 0);
    EXPECT_EQ(Values(l), (std::vector<int>{0}));
    EXPECT_EQ(Xe_IntList().Delete(0, 1), -1);

    l = Of({10, 11, 12, 13, 14});
    EXPECT_EQ(l.Move(0, 5), -1) << "a target past the end is refused";
    EXPECT_EQ(l.Move(-1, 2), -1);
    EXPECT_EQ(l.Move(2, 2), 0);
    // The target is the index the value has afterwards: 10 leaves index 0, the other four slide
    // down by one, and 10 ends at index 4.
    EXPECT_EQ(l.Move(0, 4), 0);
    EXPECT_EQ(Values(l), (std::vector<int>{11, 12, 13, 14, 10}));
    EXPECT_EQ(l.Move(4, 1), 0);
    EXPECT_EQ(Values(l), (std::vector<int>{11, 10, 12, 13, 14}));
    EXPECT_EQ(l.Exchange(0, 5), -1);
    // Two equal indexes succeed even past the end, whereas 0 and 5 above are refused because 5 is
    // out of range.
    EXPECT_EQ(l.Exchange(7, 7), 0);
    EXPECT_EQ(l.Exchange(0, 4), 0);
    EXPECT_EQ(Values(l), (std::vector<int>{14, 10, 12, 13, 11}));
    EXPECT_EQ(l.IndexOf(13), 3);
    EXPECT_EQ(l.IndexOf(99), -1);
}

TEST(IntList, PairView) {
    Xe_IntList l;
    // Pair i occupies items 2i and 2i+1. Add2 returns the item index of the pair's first value, so
    // the second pair gives 2, and Index2 turns that back into pair 1.
    EXPECT_EQ(l.Add2(7, 8), 0);
    EXPECT_EQ(l.Add2(9, 10), 2);
    EXPECT_EQ(l.Index2(2), 1);
    EXPECT_EQ(l.GetItem2(1, 0), 9);
    EXPECT_EQ(l.GetItem2(1, 1), 10);
    EXPECT_EQ(l.Count2(), 2);
    EXPECT_EQ(l.Insert2(0, 1, 2), 0);
    EXPECT_EQ(Values(l), (std::vector<int>{1, 2, 7, 8, 9, 10}));
    EXPECT_EQ(l.Insert2(-1, 0, 0), -1);
    EXPECT_EQ(l.Insert2(3, 5, 6), 6) << "past the end appends";
    EXPECT_EQ(l.Set2(0, 1, 20), 0);
    EXPECT_EQ(l.Delete2(1, 1), 0);
    EXPECT_EQ(Values(l), (std::vector<int>{1, 20, 9, 10, 5, 6}));
    EXPECT_EQ(l.GetItem2(3, 0), -1);
    // Doubling INT_MAX would overflow an int, so such a pair index has to be refused before it
    // becomes an item index.
    EXPECT_EQ(l.GetItem2(INT_MAX, 1), -1);
    EXPECT_EQ(l.Delete2(INT_MAX, 1), -1);

    // Refills the list with three pairs, the pair's own index first and the given 7 second. Reset
    // below does the same with single values.
    l.Reset2(3, 7);
    EXPECT_EQ(Values(l), (std::vector<int>{0, 7, 1, 7, 2, 7}));
    l.Reset(2);
    EXPECT_EQ(Values(l), (std::vector<int>{0, 1}));
    l.Reset2(0, 1);
    EXPECT_EQ(l.Count(), 0);
}

TEST(IntList, CopiesShareUntilOneChanges) {
    IntList x, y, z, e;
    x.AssignList(Of({1, 2}));
    y = x;
    EXPECT_EQ(y.GetListData(), x.GetListData());
    // The two references are x and y; the temporary list given to AssignList is gone by now.
    EXPECT_EQ(x.GetListData()->nRefs, 2);
    EXPECT_EQ(Values(y), Values(x));
    // Writing has to give y a buffer of its own first, or x would change with it.
    y.Set(0, 5);
    EXPECT_EQ(Values(x), (std::vector<int>{1, 2}));
    EXPECT_EQ(Values(y), (std::vector<int>{5, 2}));

    z.AssignList(x);
    x.Delete(0, 1);
    EXPECT_EQ(Values(z), (std::vector<int>{1, 2}));

    // Appending: an empty list shares, a list with values copies behind.
    e.AppendList(z);
    EXPECT_EQ(e.GetListData(), z.GetListData());
    // Appending a list to itself changes nothing: the result is {1, 2}, not {1, 2, 1, 2}.
    e.AppendList(e);
    EXPECT_EQ(Values(e), (std::vector<int>{1, 2}));
    // Here e still shares its buffer with z, so it must separate before it grows.
    e.AppendList(Of({3}));
    EXPECT_EQ(Values(e), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Values(z), (std::vector<int>{1, 2}));

    EXPECT_EQ(Values(Of({4, 5, 6, 7}).GetSubList(1, 2)), (std::vector<int>{5, 6}));
    EXPECT_EQ(Values(Of({4, 5, 6, 7}).GetSubList(2, 10)), (std::vector<int>{6, 7}));
    // A start equal to Count gives an empty list rather than an error.
    EXPECT_EQ(Of({4, 5}).GetSubList(2, 1).Count(), 0);
    EXPECT_EQ(Of({4, 5}).GetSubList(0, 0).Count(), 0);
}

TEST(IntList, GrowsThroughTheSizeClasses) {
    Xe_IntList l;
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(l.Add(i), i);
    EXPECT_EQ(l.Count(), 5000);
    for (int i = 0; i < 5000; i += 997) EXPECT_EQ(l.Items(i), i);
    // The shared copy keeps its values while the original shrinks.
    const Xe_IntList copy(l);
    EXPECT_EQ(l.Delete(10, 4990), 0);
    EXPECT_EQ(copy.Count(), 5000);
    EXPECT_EQ(copy.Items(4999), 4999);
}

TEST(PtrList, NullsAndSubLists) {
    Xe_PtrList l;
    EXPECT_EQ(l.Items(0), nullptr);
    l.Add(nullptr);
    l.Add(&a);
    l.Add(nullptr);
    l.Add(&b);
    // Two nulls are stored, yet a search for null finds none.
    EXPECT_EQ(l.IndexOf(nullptr), -1);
    EXPECT_EQ(l.IndexOf(&b), 3);
    EXPECT_EQ(l.Items(5), nullptr);

    Xe_PtrList sub = l.GetSubList(0, 4);
    EXPECT_EQ(sub.Count(), 2) << "null pointers are left out";
    l.Pack();
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Items(0), &a);
    EXPECT_EQ(l.Items(1), &b);

    Xe_PtrList m;
    m.Add(&a);
    m.Add(nullptr);
    m.Add(&b);
    m.Add(&c);
    // The count covers source slots, not results: slots 1 and 2 hold null and &b, so one pointer
    // comes back and &c is not reached.
    sub = m.GetSubList(1, 2);
    ASSERT_EQ(sub.Count(), 1);
    EXPECT_EQ(sub.Items(0), &b);
}

TEST(PtrList, ProtectedSharing) {
    PtrList x;
    x.Add(&a);
    x.Add(&b);
    PtrList y;
    y.AssignList(x);
    EXPECT_EQ(y.GetListData(), x.GetListData());
    EXPECT_EQ(x.GetListData()->nRefs, 2);
    y.Set(0, &d);
    EXPECT_EQ(x.Items(0), &a);
    EXPECT_EQ(y.Items(0), &d);
    // Pointer-sized values: a 16-byte buffer holds two.
    EXPECT_EQ(x.GetAllocLength(), 2);

    // From here y goes through {d, b, a, b}, after Exchange {b, b, a, d}, after Delete {b, d},
    // after Insert {b, c, d} and after Move {c, b, d}.
    y.AppendList(x);
    EXPECT_EQ(y.Count(), 4);
    EXPECT_EQ(y.Items(3), &b);
    EXPECT_EQ(y.Exchange(0, 3), 0);
    EXPECT_EQ(y.Items(0), &b);
    EXPECT_EQ(y.Delete(1, 2), 0);
    EXPECT_EQ(y.Items(1), &d);
    EXPECT_EQ(y.Insert(1, &c), 1);
    EXPECT_EQ(y.Move(1, 0), 0);
    EXPECT_EQ(y.Items(0), &c);
}
