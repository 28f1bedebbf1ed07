// The grid's size matrix: its layout from units, the operations on groups and items
// with their totals, and the position searches, which must answer exactly as a plain
// walk over the sizes does (the walks below are that reference) on random lists,
// ranges and changes, whether the list answers from its index or by walking.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "grid/model/Xe_GridModel.h"
#include "grid/model/Xe_GridSizeList.h"

namespace {

// ---- the reference: the walks over plain sizes

struct Ref {
    // The sizes lie group after group: item it of group g sits at g * n + it, and that flat index
    // is what the position searches return.
    std::vector<int> s;
    int n = 1; // items per group as places are counted

    // Counts whole groups, so a last, partly filled group would be dropped. A negative end group
    // in Forward, or a negative start group in Backward, resolves to the last group through this.
    int Groups() const { return (int)s.size() / n; }
    // Sums are kept in 64 bits and cut to int at the end, so two sizes of INT32_MAX give -2 and do
    // not overflow on the way.
    static int Wrap(int64_t v) { return (int)v; }

    // Turns the four range arguments into the half-open span [first, end). A negative start group
    // is refused; the other three have defaults when negative. With n = 2 and six sizes, (0, -1,
    // -1, -1) gives first 0 and end 2 * 2 + 2 = 6. An end item of 0 leaves the end group out
    // altogether.
    bool Forward(int sg, int eg, int si, int ei, int64_t& first, int64_t& end) const {
        if (s.empty() || sg < 0) return false;
        if (si < 0) si = 0;
        if (eg < 0) eg = Groups() - 1;
        if (ei < 0) ei = n;
        // The product is formed in 64 bits because start groups up to INT32_MAX are passed in.
        first = (int64_t)sg * n + si;
        end = (int64_t)eg * n + ei;
        // A span that runs past the sizes is refused whole, not clipped. The start item is not
        // held to n, so si equal to n begins at the next group.
        return first < end && first < (int64_t)s.size() && end <= (int64_t)s.size();
    }
    // The backward span includes both ends and runs down from high to low. Here a negative start
    // group is valid and means the last one: with three groups of one item, all defaults give high
    // 2 and low 0.
    bool Backward(int sg, int eg, int si, int ei, int64_t& high, int64_t& low) const {
        if (s.empty()) return false;
        if (sg < 0) sg = Groups() - 1;
        if (si < 0) si = n - 1;
        if (eg < 0) eg = 0;
        if (ei < 0) ei = 0;
        high = (int64_t)sg * n + si;
        low = (int64_t)eg * n + ei;
        return high >= 0 && high < (int64_t)s.size() && low <= high;
    }
    // An empty or refused range gives 0, the same answer as a range whose sizes add up to 0.
    int Size(int sg, int eg, int si, int ei) const {
        int64_t first, end, sum = 0;
        if (!Forward(sg, eg, si, ei, first, end)) return 0;
        for (int64_t i = first; i < end; ++i) sum += s[i];
        return Wrap(sum);
    }
    // Finds the first item at which the running sum reaches pos, so a position exactly on a
    // boundary belongs to the item before it. With 20, 30, 40, position 20 is item 0 and 21 is
    // item 1. Negative sizes can make the sum fall again; the first item in walking order still
    // wins.
    int Point(int pos, int& g, int& it, int sg, int eg, int si, int ei) const {
        g = it = -1;
        int64_t first, end, sum = 0;
        if (!Forward(sg, eg, si, ei, first, end)) return -1;
        for (int64_t i = first; i < end; ++i) {
            sum += s[i];
            if (sum >= pos) {
                g = (int)(i / n);
                it = (int)(i % n);
                return (int)i;
            }
        }
        return -1;
    }
    // Walks from the end and returns how far the sum went past pos, not an index; the place comes
    // back through g and it. With 40 as the last size, position 35 gives 5.
    int Pointi(int pos, int& g, int& it, int sg, int eg, int si, int ei) const {
        g = it = -1;
        int64_t high, low, sum = 0;
        if (!Backward(sg, eg, si, ei, high, low)) return -1;
        for (int64_t i = high; i >= low; --i) {
            sum += s[i];
            if (sum >= pos) {
                g = (int)(i / n);
                it = (int)(i % n);
                return Wrap(sum - pos);
            }
        }
        return -1;
    }
    // dir 1 over the forward range, -1 over the backward one.
    int Bound(int dir, int pos, int tol, int reach, int htol, int& g, int& it, int& side, int sg,
              int eg, int si, int ei) const {
        // The place is reset before the range is checked, so a refused range also leaves -1 in
        // both. side is written just on a hit, and a caller's value survives a miss.
        g = it = -1;
        int64_t a, b;
        if (dir > 0) {
            if (!Forward(sg, eg, si, ei, a, b)) return -1;
            // Forward's end is exclusive; stepping back one makes both directions walk between
            // inclusive ends a and b.
            --b;
        } else if (!Backward(sg, eg, si, ei, a, b)) {
            return -1;
        }
        int64_t sum = 0;
        for (int64_t i = a; dir > 0 ? i <= b : i >= b; i += dir) {
            sum += s[i];
            // d is positive while pos lies beyond the boundary at the end of item i, and negative
            // once that boundary has passed pos.
            const int64_t d = pos - sum, ad = d < 0 ? -d : d;
            int64_t at = -1;
            int found = -1;
            // Sizes above 1 count as visible and match within tol on either side of their
            // boundary. Sizes of 1, 0 or less count as hidden and follow the rules below.
            if (s[i] > 1) {
                if (ad <= tol) at = i, found = 0;
            } else if (d > reach) {
                continue;
            } else if (ad <= htol) {
                // Close to a hidden item's boundary the hit moves back towards the start of the
                // hidden run and reports side 0. The walk back goes no further than the second
                // item of the range.
                at = i;
                while ((dir > 0 ? at > a + 1 : at < a - 1) && s[at - dir] <= 1) at -= dir;
                found = 0;
            } else if (d > 0) {
                // Between htol and reach beyond the boundary, the hit moves on to the last hidden
                // item of the run and reports side 1. For 50, 0, 1, 0, 50 at 57 with reach 10 and
                // htol 3, item 1 has d = 7 and the hit is item 3.
                at = i;
                while ((dir > 0 ? at + 1 <= b : at - 1 >= b) && s[at + dir] <= 1) at += dir;
                found = 1;
            }
            if (found < 0) continue;
            side = found;
            g = (int)(at / n);
            it = (int)(at % n);
            return (int)at;
        }
        return -1;
    }
};

// Init lays out zeros and SetSize then writes each value, so m_Total is brought up to date by the
// setter under test. The number of sizes must be a multiple of items, since the division drops a
// partial group.
void Fill(Xe_GridSizeList& list, const std::vector<int>& sizes, int items) {
    list.Init(items, (int)sizes.size() / items, 0);
    for (size_t i = 0; i < sizes.size(); ++i)
        list.SetSize((int)i / items, (int)i % items, sizes[i]);
}

// Takes a snapshot through GetItem, so it has to be taken again after a change to the list.
Ref RefOf(const Xe_GridSizeList& list) {
    Ref ref;
    ref.n = list.ItemsPerGroup();
    for (int i = 0; i < list.Count(); ++i) ref.s.push_back(list.GetItem(i));
    return ref;
}

// Every search of the list against the reference at one position and range.
void Compare(const Xe_GridSizeList& list, const Ref& ref, int pos, int sg, int eg, int si, int ei,
             const std::string& where) {
    // The trace names position and range, so that a failure among thousands of random queries can
    // be told from the log. A failed ASSERT below leaves just this function; a looping caller has
    // to ask HasFatalFailure.
    SCOPED_TRACE(where + " pos " + std::to_string(pos) + " range " + std::to_string(sg) + "," +
                 std::to_string(eg) + "," + std::to_string(si) + "," + std::to_string(ei));
    ASSERT_EQ(ref.Size(sg, eg, si, ei), list.CalcSize(sg, eg, si, ei));
    // Left without values on purpose of the comparison: both sides must write the place even on a
    // miss, where the reference gives -1.
    int g1, i1, g2, i2;
    ASSERT_EQ(ref.Point(pos, g1, i1, sg, eg, si, ei), list.CalcPoint(pos, g2, i2, sg, eg, si, ei));
    ASSERT_EQ(g1, g2);
    ASSERT_EQ(i1, i2);
    ASSERT_EQ(ref.Pointi(pos, g1, i1, sg, eg, si, ei),
              list.CalcPointi(pos, g2, i2, sg, eg, si, ei));
    ASSERT_EQ(g1, g2);
    ASSERT_EQ(i1, i2);
    // The triples are tol, reach and htol. With 12, 4, 8 reach is below htol, so hidden items give
    // side 0 and not 1. With -1, -2, 1 no item can match: a hidden one needs d <= -2, which is
    // already outside htol.
    for (const auto& t : {std::vector<int>{5, 10, 3}, std::vector<int>{0, 2, 0},
                          std::vector<int>{12, 4, 8}, std::vector<int>{-1, -2, 1}}) {
        // 7 is a value that the reference does not write, so equal sides also prove that the list
        // leaves side alone on a miss.
        int side1 = 7, side2 = 7;
        ASSERT_EQ(ref.Bound(1, pos, t[0], t[1], t[2], g1, i1, side1, sg, eg, si, ei),
                  list.CalcBound(pos, t[0], t[1], t[2], g2, i2, side2, sg, eg, si, ei))
            << t[0] << "," << t[1] << "," << t[2];
        ASSERT_EQ(g1, g2);
        ASSERT_EQ(i1, i2);
        ASSERT_EQ(side1, side2);
        side1 = side2 = 7;
        ASSERT_EQ(ref.Bound(-1, pos, t[0], t[1], t[2], g1, i1, side1, sg, eg, si, ei),
                  list.CalcBoundi(pos, t[0], t[1], t[2], g2, i2, side2, sg, eg, si, ei))
            << t[0] << "," << t[1] << "," << t[2];
        ASSERT_EQ(g1, g2);
        ASSERT_EQ(i1, i2);
        ASSERT_EQ(side1, side2);
    }
}

// Adds the items independently of m_Total, with the same cut to 32 bits, to check the total that
// the list keeps up on changes.
int Total(const Xe_GridSizeList& list) {
    int64_t sum = 0;
    for (int i = 0; i < list.Count(); ++i) sum += list.GetItem(i);
    return (int)sum;
}

// ---- the Part's cases and the operations

TEST(GridSizeList, PositionsOfTheFirstItemsAndEmptyRanges) {
    Xe_GridSizeList list;
    Fill(list, {20, 30, 40}, 1);
    int g, i;
    // Position 0 is already reached by the first size, since 20 >= 0.
    EXPECT_EQ(0, list.CalcPoint(0, g, i));
    EXPECT_EQ(0, g);
    EXPECT_EQ(0, list.CalcPoint(20, g, i)) << "the first size itself";
    EXPECT_EQ(1, list.CalcPoint(21, g, i));
    EXPECT_EQ(-1, list.CalcPoint(91, g, i));
    EXPECT_EQ(-1, g);
    // Start group 2 gives first = 2 and end group 1 gives end = 1 + 1 = 2: an empty span.
    EXPECT_EQ(0, list.CalcSize(2, 1, -1, -1)) << "end group before the start";
    EXPECT_EQ(70, list.CalcSize(1, -1, -1, -1));
    EXPECT_EQ(0, list.CalcSize(-1, -1, -1, -1));
    EXPECT_EQ(5, list.CalcPointi(35, g, i)) << "40 from the end, 5 over";
    EXPECT_EQ(2, g);
    Xe_GridSizeList empty;
    EXPECT_EQ(-1, empty.CalcPoint(0, g, i));
    EXPECT_EQ(0, empty.CalcSize(0, -1, -1, -1));
    EXPECT_EQ(-1, empty.CalcPointi(0, g, i));
}

TEST(GridSizeList, BoundariesOfVisibleAndHiddenItems) {
    Xe_GridSizeList list;
    Fill(list, {50, 1, 50}, 1);
    int g, i, side = 9;
    EXPECT_EQ(0, list.CalcBound(52, 5, 10, 3, g, i, side));
    EXPECT_EQ(0, side);
    // Item 0 ends at 50, 8 away and outside tol 5; the hidden item ends at 51, and 7 lies between
    // htol 3 and reach 10.
    EXPECT_EQ(1, list.CalcBound(58, 5, 10, 3, g, i, side)) << "the hidden item opened";
    EXPECT_EQ(1, side);
    side = 9;
    // Position 62 is 11 beyond the hidden item's end, past reach, and 39 short of the last item's
    // end at 101.
    EXPECT_EQ(-1, list.CalcBound(62, 5, 10, 3, g, i, side));
    EXPECT_EQ(-1, g);
    EXPECT_EQ(9, side);
    // A run of hidden items opens at its last one.
    Fill(list, {50, 0, 1, 0, 50}, 1);
    EXPECT_EQ(3, list.CalcBound(57, 5, 10, 3, g, i, side));
    EXPECT_EQ(1, side);
}

TEST(GridSizeList, UnitsLayTheItemsOutAndGroupsComeAndGo) {
    Xe_GridUnitList units;
    for (int fix : {1, 0, 0, 2}) {
        Xe_GridUnit unit;
        unit.m_Fix = fix;
        // Count is read before Add, so the four units get sizes 10, 20, 30 and 40, of which the
        // middle two have m_Fix 0.
        unit.m_Size = 10 * (units.Count() + 1);
        units.Add(unit);
    }
    Xe_GridSizeList list;
    EXPECT_EQ(3, list.ResetList(&units, 3, -1));
    EXPECT_EQ(2, list.m_ItemCount) << "the two scrolling units";
    EXPECT_EQ(6, list.Count());
    EXPECT_EQ(20, list.GetSize(2, 0));
    EXPECT_EQ(30, list.GetSize(2, 1));
    // A size argument of -1 takes the units' own sizes: 3 * (20 + 30). The 7 below replaces them:
    // 2 * 2 * 7 = 28.
    EXPECT_EQ(150, list.m_Total);
    EXPECT_EQ(2, list.ResetList(&units, 2, 7));
    EXPECT_EQ(28, list.m_Total);
    // A group from the first units, one inserted at the front, one past the end.
    EXPECT_EQ(2, list.AddList());
    EXPECT_EQ(10, list.GetSize(2, 0));
    EXPECT_EQ(20, list.GetSize(2, 1));
    EXPECT_EQ(0, list.InsList(0));
    EXPECT_EQ(4, list.InsList(99));
    EXPECT_EQ(-1, list.InsList(-1));
    EXPECT_EQ(5, list.GroupCount());
    EXPECT_EQ(Total(list), list.m_Total);
    EXPECT_EQ(0, list.XchList(0, 1));
    EXPECT_EQ(7, list.GetSize(0, 0));
    EXPECT_EQ(-1, list.XchList(0, 5));
    EXPECT_EQ(1, list.DelList(1));
    EXPECT_EQ(-1, list.DelList(4));
    EXPECT_EQ(4, list.GroupCount());
    EXPECT_EQ(Total(list), list.m_Total);
    // Items in every group.
    EXPECT_EQ(12, list.AddItem(5));
    EXPECT_EQ(3, list.m_ItemCount);
    EXPECT_EQ(5, list.GetSize(3, 2));
    EXPECT_EQ(-1, list.InsItem(3, 1)) << "not past the items";
    EXPECT_EQ(16, list.InsItem(0, 2));
    EXPECT_EQ(2, list.GetSize(1, 0));
    EXPECT_EQ(16, list.XchItem(0, 3));
    EXPECT_EQ(5, list.GetSize(1, 0));
    EXPECT_EQ(12, list.DelItem(3));
    EXPECT_EQ(-1, list.DelItem(3));
    EXPECT_EQ(Total(list), list.m_Total);
    // The setter returns the flat index, 1 * 3 + 1 = 4.
    EXPECT_EQ(4, list.SetSize(1, 1, 100));
    EXPECT_EQ(-1, list.SetSize(4, 0, 1));
    EXPECT_EQ(-1, list.GetSize(0, 3));
    EXPECT_EQ(Total(list), list.m_Total);
    list.m_Total = 0;
    EXPECT_EQ(Total(list), list.RecalcTotal());
    // No units: no items; a list of sizes all alike.
    EXPECT_EQ(0, list.ResetList(nullptr, 3, 5));
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(0, list.m_ItemCount);
    EXPECT_EQ(4, list.Init(2, 4, 9));
    EXPECT_EQ(8, list.Count());
    EXPECT_EQ(72, list.m_Total);
    EXPECT_EQ(nullptr, list.m_pUnits);
    list.ClearAll();
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(0, list.m_Total);
    // Built from units, with as many groups as the list had sizes.
    Xe_GridSizeList fromUnits(&units);
    EXPECT_EQ(2, fromUnits.m_ItemCount);
    EXPECT_EQ(0, fromUnits.Count());
}

TEST(GridSizeList, ACopySharesItsSizesUntilEitherChanges) {
    Xe_GridSizeList a;
    Fill(a, {10, 20, 30, 40}, 2);
    int g, i;
    // 10 + 20 = 30 falls one short of 31, so the answer is item 2. Searching before the copy
    // matters: a change to either list must not show through an index built earlier.
    ASSERT_EQ(2, a.CalcPoint(31, g, i)) << "builds the index";
    Xe_GridSizeList b(a);
    b.SetSize(0, 0, 1);
    EXPECT_EQ(2, a.CalcPoint(31, g, i));
    // The copy now holds 1, 20, 30, 40 with sums 1, 21, 51, so 21 is still item 1 and 22 is item
    // 2.
    EXPECT_EQ(2, b.CalcPoint(22, g, i));
    EXPECT_EQ(1, b.CalcPoint(21, g, i));
    a.SetSize(1, 0, 0);
    // The original is now 10, 20, 0, 40; its sum stays at 30 over item 2 and passes 31 at item 3.
    EXPECT_EQ(3, a.CalcPoint(31, g, i));
    EXPECT_EQ(2, b.CalcPoint(22, g, i));
    b = a;
    EXPECT_EQ(3, b.CalcPoint(31, g, i));
    // The integer list's writers keep the index.
    b.Set(3, 0);
    EXPECT_EQ(-1, b.CalcPoint(31, g, i));
    EXPECT_EQ(3, a.CalcPoint(31, g, i));
}

// ---- the index against the walks

TEST(GridSizeList, EverySearchAnswersAsTheWalkOverRandomListsAndChanges) {
    // The fixed seed makes a failing round come out again on the next run.
    std::mt19937 random(116);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 60; ++round) {
        // Some lists span several blocks of the index.
        const int items = pick(1, 3), groups = round % 5 == 4 ? pick(200, 900) : pick(0, 40);
        std::vector<int> sizes;
        // Every fourth round allows negative sizes. Running sums then go down as well as up, so a
        // search that takes them as sorted would miss the first match.
        const bool negatives = round % 4 == 3;
        while ((int)sizes.size() < groups * items) {
            const int kind = pick(0, 9);
            // Values come in runs of one kind, which builds the stretches of hidden items that the
            // boundary searches walk across.
            const int run = pick(1, 6);
            for (int k = 0; k < run && (int)sizes.size() < groups * items; ++k)
                sizes.push_back(kind < 2                   ? 0
                                : kind < 4                 ? 1
                                : (negatives && kind == 9) ? -pick(1, 30)
                                                           : pick(0, 40));
        }
        Xe_GridSizeList list;
        Fill(list, sizes, items);
        for (int step = 0; step < 12; ++step) {
            const Ref ref = RefOf(list);
            ASSERT_EQ(Total(list), list.m_Total);
            const int total = ref.Size(0, -1, -1, -1);
            for (int q = 0; q < 30; ++q) {
                const int pos = pick(-15, total + 15);
                const int g = list.GroupCount();
                // The bounds reach one past either end, so refused and empty ranges are drawn too
                // and both sides must agree on them.
                Compare(list, ref, pos, pick(-1, g), pick(-2, g), pick(-1, items), pick(-1, items),
                        "round " + std::to_string(round));
                Compare(list, ref, pos, pick(0, g), -1, -1, -1, "whole");
                if (HasFatalFailure()) return;
            }
            // A change, then the searches again.
            const int g = list.GroupCount();
            switch (pick(0, 5)) {
            case 0:
            case 1:
                // A group equal to g is out of range; such a call must leave sizes and total as
                // they were, which the next step checks.
                for (int k = 0; k < 5; ++k)
                    list.SetSize(pick(0, g), pick(0, items - 1),
                                 pick(-2, 3) < 0 && negatives ? -pick(1, 9) : pick(0, 40));
                break;
            case 2:
                // This raises the items per group while items keeps its first value; RefOf reads
                // the new count from the list.
                list.InsItem(pick(0, list.m_ItemCount - 1), pick(0, 30));
                break;
            case 3:
                list.DelList(pick(0, g));
                break;
            case 4:
                list.XchList(pick(0, g), pick(0, g));
                break;
            case 5:
                list.InsList(pick(0, g));
                break;
            }
        }
    }
}

TEST(GridSizeList, HugeAndNegativeSizesAndIndexes) {
    Xe_GridSizeList list;
    // The sizes add up to 2147483652, which is past INT32_MAX, so the total has to wrap to
    // -2147483644 in the list as in Total.
    Fill(list, {INT32_MAX, INT32_MAX, 5, INT32_MIN, 0, 1}, 2);
    const Ref ref = RefOf(list);
    ASSERT_EQ(Total(list), list.m_Total);
    for (int pos : {INT32_MIN, -1, 0, 1, INT32_MAX})
        for (int sg : {-1, 0, 2, INT32_MAX})
            for (int ei : {-1, 0, INT32_MAX}) Compare(list, ref, pos, sg, -1, -1, ei, "huge");
    Fill(list, {INT32_MAX, INT32_MAX, INT32_MAX, 7}, 1);
    const Ref big = RefOf(list);
    // From the end, INT32_MAX is reached at item 2 with 7 over. A running sum held in 32 bits
    // would have gone negative there.
    for (int pos : {INT32_MIN, 0, INT32_MAX})
        Compare(list, big, pos, 0, -1, -1, -1, "sums past 32 bits");
    EXPECT_EQ(-1, list.SetSize(INT32_MAX, 0, 1));
    EXPECT_EQ(-1, list.SetSize(0, INT32_MIN, 1));
    EXPECT_EQ(-1, list.InsItem(INT32_MAX, 1));
    EXPECT_EQ(-1, list.DelList(INT32_MIN));
}

} // namespace
