// The grid's size matrix: groups of items, every group of the same item count, kept
// group after group in an integer list (item k of group g at g x item count + k),
// with the sum of all sizes and the units the list was built from. For the row sizes
// the groups are dataset rows and the items body sub-rows; for the column sizes the
// groups are pivot columns and the items the scrolling column units. Plain copies
// copy the members and share the sizes.
//
// Every paint, click and scroll asks where a position falls or what lies before an
// item, over lists of millions of rows; so beside the sizes the list keeps an index
// of their running sums (a binary indexed tree over blocks of places, and the sums
// inside each block), with a second one counting the items wider than one pixel. A
// size set in place updates both in logarithmic time and the rest of its block;
// operations that move items leave the index to be rebuilt by the next question. A
// copy shares its index until either list changes. While some size is negative the
// running sums do not grow with the position, and the list answers by walking.
//
// The list's own operations keep the index; the integer list's writers are shadowed
// here so that they do as well. Changing the sizes through a plain integer-list
// reference to this list is not allowed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "XeBaseLib/Xe_PtrList.h"

class Xe_GridUnitList;

class Xe_GridSizeList : public Xe_IntList {
public:
    Xe_GridSizeList() = default;
    // ResetList with the units, the current number of sizes as the group count and
    // the sizes of the units.
    explicit Xe_GridSizeList(Xe_GridUnitList* units);
    Xe_GridSizeList(const Xe_GridSizeList& other) = default;
    Xe_GridSizeList& operator=(const Xe_GridSizeList& other);

    // ---- building
    // Empties the list and lays it out for the units: the items are the units
    // between the fixed-left and the fixed-right ones; groups places each (a
    // negative count: as many groups as there were sizes). A size of 0 or more fills
    // every place; a negative one copies each scrolling unit's size into its item of
    // every group. Without units the list stays empty with no items. The group count.
    int ResetList(Xe_GridUnitList* units, int groups, int size);
    // Empties the list, forgets its units, and lays out groups of items, every size
    // the same. The group count.
    int ResetNoList(int items, int groups, int size);
    int Init(int items, int groups, int size);
    // As many groups as there are sizes, each size -1.
    int Init(int items);
    // One group more at the end, its items the sizes of the first units (18 where
    // a unit is missing). Its index, -1 when the list cannot grow.
    int AddList();
    // One group before the given one (at the end when the given one is past it);
    // the group's index, -1 for a negative group or when the list cannot grow.
    int InsList(int group);
    // The group removed; its index, -1 when the list is empty or it is out of range.
    int DelList(int group);
    // Two groups swapped; 0, -1 when the list is empty or either is out of range.
    int XchList(int a, int b);
    // One item more in every group; the number of sizes.
    int AddItem(int size);
    // An item at that index in every group; the number of sizes, -1 for an index
    // outside the items.
    int InsItem(int item, int size);
    int DelItem(int item);
    int XchItem(int a, int b);
    // One size; its flat index, -1 when the list is empty or either index is out of
    // range.
    int SetSize(int group, int item, int size);
    // -1 out of range.
    int GetSize(int group, int item) const;
    // The total summed again.
    int RecalcTotal();
    void ClearAll();

    // ---- positions. Ranges run over the flat places, from (start group, start
    // item) to (end group, end item); negative values take the defaults given.
    // The sum of the sizes from start group x n + start item (item default 0) up to,
    // not including, end group x n + end item (defaults: the last group, and n so
    // that the end group is whole). 0 when the list is empty, the start group is
    // negative, or the range is empty or outside the list.
    int CalcSize(int startGroup, int endGroup, int startItem, int endItem) const;
    // Forward from the start, the first place where the running sum reaches pos:
    // its flat index, group and item; -1 (both -1) when none, the list is empty,
    // the start group is negative or the range is outside the list.
    int CalcPoint(int pos, int& group, int& item, int startGroup = 0, int endGroup = -1,
                  int startItem = -1, int endItem = -1) const;
    // Backwards from the start (defaults: the last group, its last item) down to the
    // end (defaults 0, 0), both included: at the first place where the running sum
    // reaches pos, its group and item and the sum less pos; -1 when none.
    int CalcPointi(int pos, int& group, int& item, int startGroup = -1, int endGroup = -1,
                   int startItem = -1, int endItem = -1) const;
    // The boundary near pos for resizing, walking forward: at each place the
    // distance d = pos less the running sum (the end of that item). An item wider
    // than one pixel is found when |d| <= tolerance (side 0). A hidden item (one
    // pixel or less) is passed over while d > reach; |d| <= hiddenTolerance finds the
    // boundary, moved back over hidden items just before it (never below start + 1)
    // (side 0); 0 < d <= reach finds the hidden item itself, moved on over hidden
    // items just after it (side 1). The flat index with group, item and side; -1
    // (group and item -1, side untouched) when none.
    int CalcBound(int pos, int tolerance, int reach, int hiddenTolerance, int& group, int& item,
                  int& side, int startGroup = 0, int endGroup = -1, int startItem = -1,
                  int endItem = -1) const;
    // The same walking backwards over CalcPointi's range; moves go the other way.
    int CalcBoundi(int pos, int tolerance, int reach, int hiddenTolerance, int& group, int& item,
                   int& side, int startGroup = -1, int endGroup = -1, int startItem = -1,
                   int endItem = -1) const;

    // Items per group as the places are counted (1 when the list has none), and
    // the groups.
    int ItemsPerGroup() const { return m_ItemCount > 0 ? m_ItemCount : 1; }
    int GroupCount() const { return Count() / ItemsPerGroup(); }

    // ---- the integer list's writers, kept with the index
    void Clear();
    LONG Set(int index, int value);
    int Add(int value);
    int Insert(int index, int value);
    LONG Delete(int index, int count);
    LONG Exchange(int a, int b);
    LONG Move(int from, int to);
    int* GetBufferList(int n);
    void Reset(int n);
    Xe_GridSizeList& AssignList(const Xe_IntList& other);
    Xe_GridSizeList& AppendList(const Xe_IntList& other);

    int m_ItemCount = 0;
    int m_Total = 0;
    Xe_GridUnitList* m_pUnits = nullptr; // not owned

private:
    struct Index;
    // The index of the present sizes, rebuilt when stale; null while a size is
    // negative (the walks answer then).
    const Index* Fresh() const;
    // The sizes are about to change: an index shared with a copy is left to it, and
    // this list's own is made stale.
    void Stale();
    // Lays out groups x items places, all size; false when that many cannot be held.
    bool Place(int64_t groups, int64_t items, int size);
    // The sizes of one group from the first units, 18 where one is missing.
    std::vector<int> GroupFromUnits() const;

    mutable std::shared_ptr<Index> m_Index;
};
