// The nodes of a dataset's key trees.
//
// A node is a list of pairs; pair 0 is its header (the node list of its depth and
// its index there once the depth pass has run; before that its parent node and
// the index of its pair in the parent). Pairs 1 onwards, sorted by key value, hold
// a representative bound record and the child node (inner depths) or the
// combination number (last depth). The pairs are pointer-sized so that a child
// node travels in them as it does in the list layout.
#pragma once

#include <cstdint>
#include <vector>

struct Xe_KeyPair {
    intptr_t first;
    intptr_t second;
};

struct Xe_KeyNode {
    std::vector<Xe_KeyPair> pairs;
    int Count() const { return (int)pairs.size(); }
    Xe_KeyNode* Child(int pair) const { return reinterpret_cast<Xe_KeyNode*>(pairs[pair].second); }
};

namespace xe_keytree {

constexpr int kLowBits = 0xFFFFFF;

inline int LevelOf(int entry) {
    return (int)((unsigned)entry >> 24);
}

inline int ColumnOf(int entry) {
    return entry & kLowBits;
}

} // namespace xe_keytree
