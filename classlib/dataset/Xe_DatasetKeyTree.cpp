// Key trees of group datasets and pivots: search and insertion of key
// combinations, the depth pass that lists each depth's nodes in key order and the
// value pass that numbers the combinations in key order.
#include <algorithm>
#include <new>

#include "XeClassLib/Xe_Dataset.h"
#include "classlib/dataset/Xe_DatasetKeyTree.h"

using namespace xe_keytree;

namespace {

// Values of different types never compare equal, in either direction, so the
// tree orders them itself: null before every value, other types by their type
// code. Within one type the variant comparison decides.
int KeyCompare(const Xe_Variant* a, const Xe_Variant* b) {
    // A null pointer and a null cell count as the same key value, so two of them compare equal.
    const bool na = !a || a->vt == XE_VAR_NULL, nb = !b || b->vt == XE_VAR_NULL;
    if (na || nb) return na == nb ? 0 : na ? -1 : 1;
    if (a->vt != b->vt) return a->vt < b->vt ? -1 : 1;
    // The result is cut to -1, 0 or 1, so that multiplying it by a direction of 1 or -1 only turns
    // the order round.
    const int c = a->Compare(*b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

Xe_PtrList* NodeList(const Xe_PtrList& levels, int item) {
    return static_cast<Xe_PtrList*>(levels.Items(item));
}

} // namespace

// In a group dataset a key entry below the column count names one of its own columns, which is
// translated to the bound column it reads. Other entries already carry the bound column.
int Xe_Dataset::KeyColumn(int entry) const {
    const int column = ColumnOf(entry);
    if (IsGroup() && column < m_colList.Count()) return m_colList.GetItemNN(column)->m_nBindColIdx;
    return column;
}

// The returned pointer may refer to the scratch variant, so it is good only until that scratch is
// used for another read.
const Xe_Variant* Xe_Dataset::KeyCell(int record, int boundColumn, Xe_Variant& scratch) const {
    const Xe_Dataset* b = m_pBindDataset;
    if (!b) return nullptr;
    // Every search step reads a cell: a plain bound dataset is read straight from
    // its rows, anything else through the no-filter read.
    if (!b->IsLogical() && !(b->m_nEditable == 0 && b->m_nLinkMode == 1) && boundColumn >= 0 &&
        boundColumn < b->m_colList.Count()) {
        return PeekRecordCell(b->m_recList.GetItem(record), boundColumn, scratch);
    }
    return b->PeekColumnNF(record, boundColumn, scratch);
}

// Gives null when the node cannot be allocated. The new node has no pairs at all: a caller must
// push the header first, since searches and inserts start at position 1.
Xe_KeyNode* Xe_Dataset::NewKeyNode() {
    return new (std::nothrow) Xe_KeyNode();
}

// Searches pairs lo to hi - 1 and returns the position of the match, or the negated position where
// the value belongs. Position 0 is the header, so lo is at least 1 and the sign is never
// ambiguous. With keys 10, 20, 30 in pairs 1 to 3, searching 25 probes pair 2, then pair 3, and
// returns -3.
int Xe_Dataset::_Fibonacci_Search(const Xe_KeyNode* node, int lo, int hi, int column,
                                  int direction, const Xe_Variant* value) const {
    if (!node) return -1;
    hi = std::min(hi, node->Count());
    lo = std::max(lo, 1);
    const bool isNull = !value || value->vt == XE_VAR_NULL;
    Xe_Variant scratch;
    while (hi - lo > 2) {
        // The probe sits at about 0.618 of the range: lo 1 and hi 11 give 7. Ranges of two pairs
        // or fewer are left to the linear loop below.
        const int m = lo + (hi - lo) * 618 / 1000;
        const int c = direction * KeyCompare(value, KeyCell((int)node->pairs[m].first, column, scratch));
        if (!isNull && c > 0)
            lo = m + 1;
        else if (!isNull && c == 0)
            return m;
        else
            hi = m;
    }
    for (; lo < hi; ++lo) {
        const int c = direction * KeyCompare(value, KeyCell((int)node->pairs[lo].first, column, scratch));
        if (c == 0) return lo;
        if (c < 0) break;
    }
    return -lo;
}

// Walks one node per key and returns the combination number of the record's keys, or -1. When a
// key is not found, the outputs name the node, depth and position where it belongs, in the form
// PivotIndex_InsertByRec takes them.
int Xe_Dataset::PivotIndex_FindByRec(const Xe_PtrList* depth0, const Xe_IntList& keys, int record,
                                     int& outDepth, Xe_KeyNode*& outNode, int& outPos) const {
    Xe_KeyNode* node = depth0 ? static_cast<Xe_KeyNode*>(depth0->Items(0)) : nullptr;
    if (!node) return -1;
    const int k = keys.Count();
    if (k == 0) {
        outDepth = 0;
        return -1;
    }
    int depth = 0, pos = 0, result = -1;
    Xe_Variant scratch;
    for (; depth < k; ++depth) {
        // The key list is read from its end, so the last key entry decides the root and the first
        // one the leaves.
        const int column = KeyColumn(keys.Items(k - 1 - depth));
        const int found =
            _Fibonacci_Search(node, 1, node->Count(), column, 1, KeyCell(record, column, scratch));
        if (found <= 0) {
            pos = -found;
            break;
        }
        // At the last depth the second half of a pair is a combination number, not a node, so it
        // must not be followed as a child.
        if (depth == k - 1) {
            result = (int)node->pairs[found].second;
            pos = result;
            depth = k;
            break;
        }
        Xe_KeyNode* child = node->Child(found);
        if (!child) {
            // A pair without its child: the search ends there, not found.
            pos = found;
            ++depth;
            node = nullptr;
            break;
        }
        node = child;
    }
    outDepth = depth;
    outNode = node;
    outPos = pos;
    return node && result >= 0 ? result : -1;
}

int Xe_Dataset::PivotIndex_InsertByRec(Xe_PtrList& levels, Xe_KeyNode* node, int pos,
                                       const Xe_IntList& keys, int record, int depth, int noInner,
                                       int noLeaf) {
    const int k = keys.Count();
    if (!node) {
        Xe_PtrList* depth0 = NodeList(levels, 1);
        if (!depth0) return -1;
        node = NewKeyNode();
        if (!node) return -1;
        node->pairs.push_back({(intptr_t)depth0, 0});
        depth0->Clear();
        depth0->Add(node);
        pos = 1;
        depth = 0;
    }
    if (!noInner) {
        m_bDepthValid = 0;
        m_bTableValid = 0;
        // Only the missing depths are built. With three keys and a miss at depth 0, two nodes are
        // chained below the given one; a miss at depth 2 adds none and goes straight to the leaf
        // pair.
        ++depth;
        while (depth < k) {
            Xe_KeyNode* child = NewKeyNode();
            if (!child) return -1;
            pos = std::clamp(pos, 1, node->Count());
            node->pairs.insert(node->pairs.begin() + pos, {record, (intptr_t)child});
            child->pairs.push_back({(intptr_t)node, pos});
            node = child;
            pos = 1;
            ++depth;
        }
    }
    if (noLeaf) return -1;
    Xe_IntList* combos = static_cast<Xe_IntList*>(levels.Items(0));
    if (!combos) return -1;
    m_bValueValid = 0;
    m_bTableValid = 0;
    // The combination number is the count before the add, so numbers follow insertion order.
    // PivotValue_Reset later stores the key-order rank beside them without renumbering.
    const int n = combos->Count2();
    combos->Add2(n, -1);
    pos = std::clamp(pos, 1, node->Count());
    node->pairs.insert(node->pairs.begin() + pos, {record, n});
    return n;
}

// Item 0 of the levels is the combination list and items 1 to k are the node lists of depths 0 to
// k - 1. At depth 0 the node argument is the combination list; in the recursive calls it is a tree
// node.
int Xe_Dataset::PivotDepth_Reset(Xe_PtrList& levels, void* node, int depth) {
    const int k = levels.Count() - 1;
    Xe_KeyNode* current;
    if (depth == 0) {
        if (levels.Count() == 0) levels.Add(node);
        else levels.Set(0, node);
        for (int i = 2; i < levels.Count(); ++i)
            if (Xe_PtrList* list = NodeList(levels, i)) list->Clear();
        Xe_PtrList* depth0 = NodeList(levels, 1);
        if (!depth0) return 0;
        current = static_cast<Xe_KeyNode*>(depth0->Items(0));
        if (!current) return 1;
        current->pairs[0] = {(intptr_t)depth0, 0};
        m_bDepthValid = 1;
    } else {
        current = static_cast<Xe_KeyNode*>(node);
        Xe_PtrList* list = NodeList(levels, depth + 1);
        if (!current || !list) return 0;
        current->pairs[0] = {(intptr_t)list, list->Add(current)};
    }
    // The recursion stops before the last depth, where the pairs hold combination numbers that
    // would be taken for pointers. Visiting children in pair order is what puts each depth's list
    // in key order.
    if (depth + 1 < k)
        for (int i = 1; i < current->Count(); ++i)
            if (Xe_KeyNode* child = current->Child(i)) PivotDepth_Reset(levels, child, depth + 1);
    return 1;
}

// Needs the leaf list in key order, so the depth pass runs first when it is out of date. If B, A,
// C were inserted as combinations 0, 1, 2, the leaves give 1, 0, 2 and the stored ranks become 1,
// 0, 2.
int Xe_Dataset::PivotValue_Reset(Xe_PtrList& levels, Xe_IntList& combos) {
    if (!m_bDepthValid) PivotDepth_Reset(levels, &combos, 0);
    Xe_PtrList* leaves = NodeList(levels, levels.Count() - 1);
    if (levels.Count() < 2 || !leaves) return 0;
    const int n = combos.Count2();
    int p = 0;
    for (int i = 0; i < leaves->Count(); ++i) {
        const Xe_KeyNode* leaf = static_cast<const Xe_KeyNode*>(leaves->Items(i));
        if (!leaf) continue;
        for (int j = 1; j < leaf->Count(); ++j) {
            const int c = (int)leaf->pairs[j].second;
            if (c < 0 || c >= n) continue;
            combos.Set2(c, 0, p++);
            combos.Set2(c, 1, -1);
        }
    }
    m_bValueValid = 1;
    return 1;
}

int Xe_Dataset::PivotIndex_ClearAll(Xe_PtrList& levels, Xe_IntList& combos) {
    if (levels.Count() > 1) {
        // Always listed first: the flag is shared with the other tree, whose pass
        // may have set it while this one still held unlisted nodes.
        PivotDepth_Reset(levels, &combos, 0);
        for (int i = levels.Count() - 1; i >= 1; --i) {
            Xe_PtrList* list = NodeList(levels, i);
            if (!list) continue;
            // Nodes are freed through the lists, not through their parents, so a node missing from
            // its list would be leaked.
            for (int j = 0; j < list->Count(); ++j) delete static_cast<Xe_KeyNode*>(list->Items(j));
            delete list;
        }
    }
    levels.Clear();
    combos.Clear();
    return 1;
}

// The table owns its integer lists, so they are deleted before the pointers to them are dropped.
int Xe_Dataset::PivotTable_ClearAll() {
    for (int i = 0; i < m_pivotTable.Count(); ++i) delete static_cast<Xe_IntList*>(m_pivotTable.Items(i));
    m_pivotTable.Clear();
    return 1;
}

void Xe_Dataset::FreeViewTrees() {
    PivotIndex_ClearAll(m_rowLevels, m_rowCombos);
    PivotIndex_ClearAll(m_colLevels, m_colCombos);
    PivotTable_ClearAll();
}
