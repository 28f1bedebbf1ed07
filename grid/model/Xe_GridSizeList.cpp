// The size matrix, its operations and its index of running sums.
#include "grid/model/Xe_GridSizeList.h"

#include <algorithm>
#include <cstring>

#include "grid/model/Xe_GridModel.h"

namespace {

// Sizes come from documents, scripts and users: sums are taken in 64 bits and
// handed back as the 32-bit sums they are.
int Wrap(int64_t value) {
    return (int)value;
}

int64_t Abs(int64_t value) {
    return value < 0 ? -value : value;
}

// The rules of a boundary search at one item, d being pos less the item's end.
enum BoundRule { NO_BOUND, VISIBLE_BOUND, HIDDEN_BOUND, HIDDEN_OPEN };

BoundRule Rule(int size, int64_t d, int tolerance, int reach, int hiddenTolerance) {
    if (size > 1) return Abs(d) <= tolerance ? VISIBLE_BOUND : NO_BOUND;
    if (d > reach) return NO_BOUND;
    if (Abs(d) <= hiddenTolerance) return HIDDEN_BOUND;
    if (d > 0) return HIDDEN_OPEN;
    return NO_BOUND;
}

} // namespace

namespace {

// Running sums of one value per flat place, in two levels: within each block of 256
// places the sums from the block's start, and a binary indexed tree over the blocks'
// totals. A prefix is one tree walk over the few blocks (small enough to stay in the
// cache) and one read; a change rewrites the rest of its block and walks the tree.
// Built only over values of 0 or more, so the sums grow with the place.
template <class Local, class Total> struct RunningSums {
    static constexpr int kBlock = 256;
    std::vector<Local> local;
    std::vector<Total> tree; // 1-based over the blocks
    int n = 0, blocks = 0, top = 0;

    template <class Value> void Build(const int* sizes, int count, Value value) {
        n = count;
        blocks = (n + kBlock - 1) / kBlock;
        local.assign((size_t)n, 0);
        tree.assign((size_t)blocks + 1, 0);
        for (int i = 0; i < n; ++i)
            local[(size_t)i] = (Local)((i % kBlock ? local[(size_t)i - 1] : 0) + value(sizes[i]));
        for (int b = 0; b < blocks; ++b) {
            tree[(size_t)b + 1] += (Total)local[(size_t)std::min(n, (b + 1) * kBlock) - 1];
            const int up = (b + 1) + ((b + 1) & -(b + 1));
            if (up <= blocks) tree[(size_t)up] += tree[(size_t)b + 1];
        }
        top = 1;
        while (top * 2 <= blocks) top *= 2;
        if (blocks == 0) top = 0;
    }
    void Update(int i, Total delta) {
        for (int j = i, end = std::min(n, (i / kBlock + 1) * kBlock); j < end; ++j)
            local[(size_t)j] = (Local)(local[(size_t)j] + delta);
        for (int k = i / kBlock + 1; k <= blocks; k += k & -k) tree[(size_t)k] += delta;
    }
    // The sum of the first k values.
    Total Prefix(int k) const {
        if (k <= 0) return 0;
        Total sum = (Total)local[(size_t)k - 1];
        for (int b = (k - 1) / kBlock; b > 0; b -= b & -b) sum += tree[(size_t)b];
        return sum;
    }
    // The sum of the values from place k1 up to, not including, k2 (k1 <= k2); within
    // one block without the tree.
    Total Range(int k1, int k2) const {
        if (k1 > 0 && (k1 - 1) / kBlock == (k2 - 1) / kBlock)
            return (Total)local[(size_t)k2 - 1] - (Total)local[(size_t)k1 - 1];
        return Prefix(k2) - Prefix(k1);
    }
    // The largest m in [0, n] whose first m values sum to target or less; -1 for a
    // negative target. A descent of the tree, then a search inside one block.
    int LargestAtMost(Total target) const {
        if (target < 0) return -1;
        int whole = 0;
        for (int step = top; step > 0; step >>= 1)
            if (whole + step <= blocks && tree[(size_t)(whole + step)] <= target) {
                whole += step;
                target -= tree[(size_t)whole];
            }
        if (whole == blocks) return n;
        const auto first = local.begin() + (ptrdiff_t)whole * kBlock;
        const auto last = local.begin() + std::min(n, (whole + 1) * kBlock);
        return (int)(std::upper_bound(first, last, target) - local.begin());
    }
};

} // namespace

// The sums of the flat sizes and the count of places wider than one pixel.
struct Xe_GridSizeList::Index {
    bool fresh = false;
    int negatives = 0;
    RunningSums<int64_t, int64_t> sums;
    RunningSums<uint16_t, int> visible;

    void Build(const int* sizes, int count) {
        negatives = 0;
        for (int i = 0; i < count; ++i) negatives += sizes[i] < 0;
        sums.Build(sizes, count, [](int size) { return (int64_t)size; });
        visible.Build(sizes, count, [](int size) { return size > 1 ? 1 : 0; });
        fresh = true;
    }
    void Update(int i, int64_t delta, int visibleDelta) {
        sums.Update(i, delta);
        if (visibleDelta) visible.Update(i, visibleDelta);
    }
    int64_t Prefix(int k) const { return sums.Prefix(k); }
    int64_t Range(int k1, int k2) const { return sums.Range(k1, k2); }
    int VisiblePrefix(int k) const { return visible.Prefix(k); }
    int LargestAtMost(int64_t target) const { return sums.LargestAtMost(target); }
    int LargestVisibleAtMost(int target) const { return visible.LargestAtMost(target); }
    // The nearest place after (before) i wider than one pixel: n (-1) when none.
    int NextVisible(int i) const { return LargestVisibleAtMost(VisiblePrefix(i + 1)); }
    int PreviousVisible(int i) const {
        const int before = VisiblePrefix(i);
        return before == 0 ? -1 : LargestVisibleAtMost(before - 1);
    }
    // The nearest place after (before) i with a size other than 0: n (-1) when none.
    int NextNonZero(int i) const { return LargestAtMost(Prefix(i + 1)); }
    int PreviousNonZero(int i) const {
        const int64_t before = Prefix(i);
        return before == 0 ? -1 : LargestAtMost(before - 1);
    }
};

namespace {

// ---- the walks, for lists that hold a negative size

int64_t WalkSize(const int* s, int64_t start, int64_t end) {
    int64_t sum = 0;
    for (int64_t i = start; i < end; ++i) sum += s[i];
    return sum;
}

int64_t WalkPoint(const int* s, int64_t start, int64_t end, int pos) {
    int64_t sum = 0;
    for (int64_t i = start; i < end; ++i) {
        sum += s[i];
        if (sum >= pos) return i;
    }
    return -1;
}

int64_t WalkPointi(const int* s, int64_t hi, int64_t lo, int pos, int64_t& sum) {
    sum = 0;
    for (int64_t i = hi; i >= lo; --i) {
        sum += s[i];
        if (sum >= pos) return i;
    }
    return -1;
}

// Forward (step 1) from first to last or backwards (step -1); the found place moved
// over hidden neighbours as its rule says.
int64_t WalkBound(const int* s, int64_t first, int64_t last, int step, int pos, int tolerance,
                  int reach, int hiddenTolerance, int& side) {
    int64_t sum = 0;
    for (int64_t i = first; step > 0 ? i <= last : i >= last; i += step) {
        sum += s[i];
        const BoundRule rule = Rule(s[i], pos - sum, tolerance, reach, hiddenTolerance);
        if (rule == NO_BOUND) continue;
        int64_t at = i;
        if (rule == HIDDEN_BOUND) {
            // Back over the hidden items before it, never onto the first place.
            while ((step > 0 ? at > first + 1 : at < first - 1) && s[at - step] <= 1) at -= step;
        } else if (rule == HIDDEN_OPEN) {
            while ((step > 0 ? at + 1 <= last : at - 1 >= last) && s[at + step] <= 1) at += step;
        }
        side = rule == HIDDEN_OPEN ? 1 : 0;
        return at;
    }
    return -1;
}

} // namespace

// ---- building

Xe_GridSizeList::Xe_GridSizeList(Xe_GridUnitList* units) {
    ResetList(units, -1, -1);
}

Xe_GridSizeList& Xe_GridSizeList::operator=(const Xe_GridSizeList& other) {
    if (&other == this) return *this;
    Xe_IntList::AssignList(other);
    m_ItemCount = other.m_ItemCount;
    m_Total = other.m_Total;
    m_pUnits = other.m_pUnits;
    m_Index = other.m_Index;
    return *this;
}

void Xe_GridSizeList::Stale() {
    if (m_Index && m_Index.use_count() > 1) m_Index.reset();
    if (m_Index) m_Index->fresh = false;
}

bool Xe_GridSizeList::Place(int64_t groups, int64_t items, int size) {
    Xe_IntList::Clear();
    const int64_t places = groups > 0 && items > 0 ? groups * items : 0;
    if (places > INT32_MAX / 8) return false;
    if (places == 0) return true;
    int* data = Xe_IntList::GetBuffer((int)places);
    if (!data) return false;
    std::fill(data, data + places, size);
    return true;
}

int Xe_GridSizeList::ResetList(Xe_GridUnitList* units, int groups, int size) {
    const int before = Count();
    Stale();
    Xe_IntList::Clear();
    m_pUnits = units;
    m_Total = 0;
    if (!units) {
        m_ItemCount = 0;
        return 0;
    }
    const int fixedLeft = units->m_FixLeftCount;
    m_ItemCount = std::max(0, units->Count() - units->m_FixRightCount - fixedLeft);
    if (groups < 0) groups = before;
    if (!Place(groups, m_ItemCount, size >= 0 ? size : 0)) return 0;
    if (size >= 0) {
        m_Total = Wrap((int64_t)size * Count());
        return groups;
    }
    int* data = m_pData;
    int64_t sum = 0;
    for (int i = 0; i < m_ItemCount && data; ++i) {
        const Xe_GridUnit* unit = units->GetItem(fixedLeft + i);
        if (!unit || unit->m_Fix != 0) continue;
        for (int g = 0; g < groups; ++g) data[(int64_t)g * m_ItemCount + i] = unit->m_Size;
        sum += unit->m_Size;
    }
    m_Total = Wrap(groups * sum);
    return groups;
}

int Xe_GridSizeList::ResetNoList(int items, int groups, int size) {
    Stale();
    m_pUnits = nullptr;
    m_ItemCount = std::max(0, items);
    Place(groups, m_ItemCount, size);
    m_Total = Wrap((int64_t)size * Count());
    return groups;
}

int Xe_GridSizeList::Init(int items, int groups, int size) {
    m_ItemCount = items;
    return ResetNoList(items, groups, size);
}

int Xe_GridSizeList::Init(int items) {
    return Init(items, Count(), -1);
}

std::vector<int> Xe_GridSizeList::GroupFromUnits() const {
    std::vector<int> group((size_t)ItemsPerGroup(), 18);
    for (size_t k = 0; k < group.size() && m_pUnits; ++k)
        if (const Xe_GridUnit* unit = m_pUnits->GetItem((int)k)) group[k] = unit->m_Size;
    return group;
}

int Xe_GridSizeList::AddList() {
    return InsList(GroupCount());
}

int Xe_GridSizeList::InsList(int group) {
    if (group < 0) return -1;
    const int n = ItemsPerGroup(), groups = GroupCount();
    const int at = std::min(group, groups);
    const int count = Count();
    if ((int64_t)count + n > INT32_MAX / 8) return -1;
    const std::vector<int> sizes = GroupFromUnits();
    Stale();
    int* data = Xe_IntList::GetBuffer(count + n);
    if (!data) return -1;
    const int64_t flat = (int64_t)at * n;
    std::memmove(data + flat + n, data + flat, (size_t)(count - flat) * sizeof(int));
    int64_t added = 0;
    for (int k = 0; k < n; ++k) {
        data[flat + k] = sizes[(size_t)k];
        added += sizes[(size_t)k];
    }
    m_Total = Wrap((int64_t)m_Total + added);
    return at;
}

int Xe_GridSizeList::DelList(int group) {
    if (Count() == 0 || group < 0 || group >= GroupCount()) return -1;
    const int n = ItemsPerGroup();
    const int64_t flat = (int64_t)group * n;
    m_Total = Wrap((int64_t)m_Total - WalkSize(m_pData, flat, flat + n));
    Stale();
    Xe_IntList::Delete((int)flat, n);
    return group;
}

int Xe_GridSizeList::XchList(int a, int b) {
    const int groups = GroupCount();
    if (Count() == 0 || a < 0 || b < 0 || a >= groups || b >= groups) return -1;
    if (a == b) return 0;
    const int n = ItemsPerGroup();
    Stale();
    int* data = Xe_IntList::GetBuffer(Count());
    if (!data) return -1;
    std::swap_ranges(data + (int64_t)a * n, data + (int64_t)a * n + n, data + (int64_t)b * n);
    return 0;
}

int Xe_GridSizeList::AddItem(int size) {
    const int groups = GroupCount(), n = ItemsPerGroup();
    const bool had = Count() > 0;
    std::vector<int> sizes;
    sizes.reserve((size_t)groups * (n + 1));
    for (int g = 0; g < groups; ++g) {
        sizes.insert(sizes.end(), m_pData + (int64_t)g * n, m_pData + (int64_t)g * n + n);
        sizes.push_back(size);
    }
    Stale();
    Xe_IntList::Clear();
    if (!sizes.empty()) {
        int* data = Xe_IntList::GetBuffer((int)sizes.size());
        if (data) std::memcpy(data, sizes.data(), sizes.size() * sizeof(int));
    }
    m_ItemCount = (had ? n : m_ItemCount) + 1;
    m_Total = Wrap((int64_t)m_Total + (int64_t)size * groups);
    return Count();
}

int Xe_GridSizeList::InsItem(int item, int size) {
    if (item < 0 || item >= m_ItemCount) return -1;
    const int groups = GroupCount(), n = m_ItemCount;
    std::vector<int> sizes;
    sizes.reserve((size_t)groups * (n + 1));
    for (int g = 0; g < groups; ++g) {
        const int* from = m_pData + (int64_t)g * n;
        sizes.insert(sizes.end(), from, from + item);
        sizes.push_back(size);
        sizes.insert(sizes.end(), from + item, from + n);
    }
    Stale();
    Xe_IntList::Clear();
    if (!sizes.empty()) {
        int* data = Xe_IntList::GetBuffer((int)sizes.size());
        if (data) std::memcpy(data, sizes.data(), sizes.size() * sizeof(int));
    }
    ++m_ItemCount;
    m_Total = Wrap((int64_t)m_Total + (int64_t)size * groups);
    return Count();
}

int Xe_GridSizeList::DelItem(int item) {
    if (Count() == 0 || item < 0 || item >= m_ItemCount) return -1;
    const int groups = GroupCount(), n = m_ItemCount;
    std::vector<int> sizes;
    sizes.reserve((size_t)groups * (n - 1));
    int64_t removed = 0;
    for (int g = 0; g < groups; ++g) {
        const int* from = m_pData + (int64_t)g * n;
        sizes.insert(sizes.end(), from, from + item);
        removed += from[item];
        sizes.insert(sizes.end(), from + item + 1, from + n);
    }
    Stale();
    Xe_IntList::Clear();
    if (!sizes.empty()) {
        int* data = Xe_IntList::GetBuffer((int)sizes.size());
        if (data) std::memcpy(data, sizes.data(), sizes.size() * sizeof(int));
    }
    --m_ItemCount;
    m_Total = Wrap((int64_t)m_Total - removed);
    return Count();
}

int Xe_GridSizeList::XchItem(int a, int b) {
    if (Count() == 0 || a < 0 || b < 0 || a >= m_ItemCount || b >= m_ItemCount) return -1;
    if (a != b) {
        Stale();
        int* data = Xe_IntList::GetBuffer(Count());
        if (!data) return -1;
        for (int g = 0, groups = GroupCount(); g < groups; ++g)
            std::swap(data[(int64_t)g * m_ItemCount + a], data[(int64_t)g * m_ItemCount + b]);
    }
    return Count();
}

int Xe_GridSizeList::SetSize(int group, int item, int size) {
    if (Count() == 0 || group < 0 || item < 0 || group >= GroupCount() || item >= m_ItemCount)
        return -1;
    const int flat = group * m_ItemCount + item;
    const int old = m_pData[flat];
    if (m_Index && m_Index.use_count() == 1 && m_Index->fresh) {
        // The index follows the one size.
        m_Index->negatives += (size < 0) - (old < 0);
        m_Index->Update(flat, (int64_t)size - old, (size > 1) - (old > 1));
    } else {
        Stale();
    }
    Xe_IntList::Set(flat, size);
    m_Total = Wrap((int64_t)m_Total - old + size);
    return flat;
}

int Xe_GridSizeList::GetSize(int group, int item) const {
    if (group < 0 || item < 0 || group >= GroupCount() || item >= m_ItemCount) return -1;
    return m_pData[(int64_t)group * m_ItemCount + item];
}

int Xe_GridSizeList::RecalcTotal() {
    m_Total = Wrap(WalkSize(m_pData, 0, Count()));
    return m_Total;
}

void Xe_GridSizeList::ClearAll() {
    Clear();
    m_Total = 0;
}

// ---- the index

const Xe_GridSizeList::Index* Xe_GridSizeList::Fresh() const {
    if (!m_Index) m_Index = std::make_shared<Index>();
    // A shared index is rebuilt for both lists: they hold the same sizes until one
    // changes, which then leaves it.
    if (!m_Index->fresh) m_Index->Build(m_pData, Count());
    return m_Index->negatives == 0 ? m_Index.get() : nullptr;
}

// ---- positions

namespace {

struct Span {
    int64_t first = 0, last = 0; // both included
};

// The forward range of the Calc operations, flat and inclusive; false when empty,
// outside the list, or the start group is negative.
bool ForwardRange(int count, int n, int groups, int startGroup, int endGroup, int startItem,
                  int endItem, Span& span) {
    if (count == 0 || startGroup < 0) return false;
    if (startItem < 0) startItem = 0;
    if (endGroup < 0) endGroup = groups - 1;
    if (endItem < 0) endItem = n;
    const int64_t start = (int64_t)startGroup * n + startItem;
    const int64_t end = (int64_t)endGroup * n + endItem;
    if (start >= end || start >= count || end > count) return false;
    span.first = start;
    span.last = end - 1;
    return true;
}

// The backward range: from the start (high) down to the end (low), both included.
bool BackwardRange(int count, int n, int groups, int startGroup, int endGroup, int startItem,
                   int endItem, Span& span) {
    if (count == 0) return false;
    if (startGroup < 0) startGroup = groups - 1;
    if (startItem < 0) startItem = n - 1;
    if (endGroup < 0) endGroup = 0;
    if (endItem < 0) endItem = 0;
    const int64_t high = (int64_t)startGroup * n + startItem;
    const int64_t low = (int64_t)endGroup * n + endItem;
    if (high < 0 || high >= count || low > high) return false;
    span.first = high;
    span.last = low;
    return true;
}

// The flat place found with its group and item; -1 when none (both left at -1).
int Locate(int64_t at, int n, int& group, int& item) {
    if (at < 0) return -1;
    group = (int)(at / n);
    item = (int)(at % n);
    return (int)at;
}

} // namespace

int Xe_GridSizeList::CalcSize(int startGroup, int endGroup, int startItem, int endItem) const {
    Span span;
    if (!ForwardRange(Count(), ItemsPerGroup(), GroupCount(), startGroup, endGroup, startItem,
                      endItem, span))
        return 0;
    if (const Index* index = Fresh())
        return Wrap(index->Range((int)span.first, (int)span.last + 1));
    return Wrap(WalkSize(m_pData, span.first, span.last + 1));
}

int Xe_GridSizeList::CalcPoint(int pos, int& group, int& item, int startGroup, int endGroup,
                               int startItem, int endItem) const {
    group = item = -1;
    const int n = ItemsPerGroup();
    Span span;
    if (!ForwardRange(Count(), n, GroupCount(), startGroup, endGroup, startItem, endItem, span))
        return -1;
    int64_t at;
    if (const Index* index = Fresh()) {
        // The first place whose end, counted from the start, reaches pos.
        const int64_t target = index->Prefix((int)span.first) + pos;
        at = std::max<int64_t>(index->LargestAtMost(target - 1), span.first);
        if (at > span.last) at = -1;
    } else {
        at = WalkPoint(m_pData, span.first, span.last + 1, pos);
    }
    return Locate(at, n, group, item);
}

int Xe_GridSizeList::CalcPointi(int pos, int& group, int& item, int startGroup, int endGroup,
                                int startItem, int endItem) const {
    group = item = -1;
    const int n = ItemsPerGroup();
    Span span;
    if (!BackwardRange(Count(), n, GroupCount(), startGroup, endGroup, startItem, endItem, span))
        return -1;
    int64_t at, sum = 0;
    if (const Index* index = Fresh()) {
        // The last place from which the sizes up to the start reach pos.
        const int64_t end = index->Prefix((int)span.first + 1);
        at = index->LargestAtMost(end - pos);
        if (at > span.first) at = span.first;
        if (at < span.last) at = -1;
        if (at >= 0) sum = end - index->Prefix((int)at);
    } else {
        at = WalkPointi(m_pData, span.first, span.last, pos, sum);
    }
    if (Locate(at, n, group, item) < 0) return -1;
    return Wrap(sum - pos);
}

int Xe_GridSizeList::CalcBound(int pos, int tolerance, int reach, int hiddenTolerance, int& group,
                               int& item, int& side, int startGroup, int endGroup, int startItem,
                               int endItem) const {
    group = item = -1;
    const int n = ItemsPerGroup();
    Span span;
    if (!ForwardRange(Count(), n, GroupCount(), startGroup, endGroup, startItem, endItem, span))
        return -1;
    const Index* index = Fresh();
    int64_t at = -1;
    if (!index) {
        at = WalkBound(m_pData, span.first, span.last, 1, pos, tolerance, reach, hiddenTolerance,
                       side);
    } else {
        // Items that end further before pos than any rule reaches are passed over at
        // once; once one ends further past pos than any rule reaches, so do all after.
        const int64_t base = index->Prefix((int)span.first);
        const int64_t before = std::max(tolerance, reach),
                      after = std::max(tolerance, hiddenTolerance);
        int64_t i = std::max<int64_t>(index->LargestAtMost(base + pos - before - 1), span.first);
        while (i <= span.last) {
            const int size = m_pData[i];
            const int64_t d = pos - (index->Prefix((int)i + 1) - base);
            if (d < 0 && -d > after) break;
            const BoundRule rule = Rule(size, d, tolerance, reach, hiddenTolerance);
            if (rule == HIDDEN_BOUND) {
                at = i;
                if (i > span.first + 1)
                    at = std::max<int64_t>(index->PreviousVisible((int)i) + 1, span.first + 1);
            } else if (rule == HIDDEN_OPEN) {
                at = std::min<int64_t>(index->NextVisible((int)i), span.last + 1) - 1;
            } else if (rule == VISIBLE_BOUND) {
                at = i;
            }
            if (rule != NO_BOUND) {
                side = rule == HIDDEN_OPEN ? 1 : 0;
                break;
            }
            // The same distance holds over a run of empty items.
            i = size == 0 ? index->NextNonZero((int)i) : i + 1;
        }
    }
    return Locate(at, n, group, item);
}

int Xe_GridSizeList::CalcBoundi(int pos, int tolerance, int reach, int hiddenTolerance, int& group,
                                int& item, int& side, int startGroup, int endGroup, int startItem,
                                int endItem) const {
    group = item = -1;
    const int n = ItemsPerGroup();
    Span span;
    if (!BackwardRange(Count(), n, GroupCount(), startGroup, endGroup, startItem, endItem, span))
        return -1;
    const Index* index = Fresh();
    int64_t at = -1;
    if (!index) {
        at = WalkBound(m_pData, span.first, span.last, -1, pos, tolerance, reach, hiddenTolerance,
                       side);
    } else {
        const int64_t end = index->Prefix((int)span.first + 1);
        const int64_t before = std::max(tolerance, reach),
                      after = std::max(tolerance, hiddenTolerance);
        // The highest place from which the sizes up to the start reach pos less the
        // farthest reach: every place above it ends too far before pos.
        int64_t i = index->LargestAtMost(end - (pos - before));
        if (i > span.first) i = span.first;
        while (i >= span.last && i >= 0) {
            const int size = m_pData[i];
            const int64_t d = pos - (end - index->Prefix((int)i));
            if (d < 0 && -d > after) break;
            const BoundRule rule = Rule(size, d, tolerance, reach, hiddenTolerance);
            if (rule == HIDDEN_BOUND) {
                at = i;
                if (i < span.first - 1)
                    at = std::min<int64_t>(index->NextVisible((int)i) - 1, span.first - 1);
            } else if (rule == HIDDEN_OPEN) {
                at = std::max<int64_t>(index->PreviousVisible((int)i) + 1, span.last);
            } else if (rule == VISIBLE_BOUND) {
                at = i;
            }
            if (rule != NO_BOUND) {
                side = rule == HIDDEN_OPEN ? 1 : 0;
                break;
            }
            i = size == 0 ? index->PreviousNonZero((int)i) : i - 1;
        }
    }
    return Locate(at, n, group, item);
}

// ---- the integer list's writers

void Xe_GridSizeList::Clear() {
    Stale();
    Xe_IntList::Clear();
}

LONG Xe_GridSizeList::Set(int index, int value) {
    Stale();
    return Xe_IntList::Set(index, value);
}

int Xe_GridSizeList::Add(int value) {
    Stale();
    return Xe_IntList::Add(value);
}

int Xe_GridSizeList::Insert(int index, int value) {
    Stale();
    return Xe_IntList::Insert(index, value);
}

LONG Xe_GridSizeList::Delete(int index, int count) {
    Stale();
    return Xe_IntList::Delete(index, count);
}

LONG Xe_GridSizeList::Exchange(int a, int b) {
    Stale();
    return Xe_IntList::Exchange(a, b);
}

LONG Xe_GridSizeList::Move(int from, int to) {
    Stale();
    return Xe_IntList::Move(from, to);
}

int* Xe_GridSizeList::GetBufferList(int n) {
    Stale();
    return Xe_IntList::GetBufferList(n);
}

void Xe_GridSizeList::Reset(int n) {
    Stale();
    Xe_IntList::Reset(n);
}

Xe_GridSizeList& Xe_GridSizeList::AssignList(const Xe_IntList& other) {
    Stale();
    Xe_IntList::AssignList(other);
    return *this;
}

Xe_GridSizeList& Xe_GridSizeList::AppendList(const Xe_IntList& other) {
    Stale();
    Xe_IntList::AppendList(other);
    return *this;
}
