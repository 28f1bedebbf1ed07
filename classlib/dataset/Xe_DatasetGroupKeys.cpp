// The group key text of a dataset and the key list parsed from it: one entry per
// key column, column index in the low 24 bits and level in the top 8, the last key
// of the text the finest (level 1).
#include "XeClassLib/Xe_Dataset.h"
#include "XeBaseLib/Xe_StrList.h"

namespace {

constexpr int kLowBits = 0xFFFFFF;
// The group walk keeps one start per level in a table of 32 places.
constexpr int kMaxGroupLevel = 31;

} // namespace

int Xe_Dataset::SetGroupStr(const Xe_WString& text) {
    m_strGroupKey = text;
    if (!text.IsEmpty() || m_nLogicalType == XE_DSTYPE_GROUP) m_bGroup = 1;
    const int refused = ParseGroup();
    if (!IsPivot()) return 0;
    if (!m_bRowIndex) {
        ResetRecIndex();
        m_bRowIndex = 1;
    }
    return refused;
}

const Xe_WString& Xe_Dataset::GetGroupStr() const {
    return m_strGroupKey;
}

int Xe_Dataset::ParseGroup() {
    return ParseKeyList(m_strGroupKey, m_groupKeys, m_pivotKeys, IsPivot());
}

// Group and pivot key texts read alike: comma-separated keys, the last one level
// 1; ids joined by ":" share a level. A single id is refused (and counted) when
// unknown, past the normal columns when normalOnly is set, or already a key of
// the other list; unknown joined ids are skipped.
int Xe_Dataset::ParseKeyList(const Xe_WString& text, Xe_IntList& keys, const Xe_IntList& other,
                             int normalOnly) const {
    keys.Clear();
    if (text.IsEmpty()) return 0;
    Xe_WStrList parts;
    parts.Parse(text, u",", 0, 0, 0, 0, 1, 0);
    const int normal = GetNormalCount();
    auto isOtherKey = [&](int column) {
        for (int k = 0; k < other.Count(); ++k)
            if ((other.Items(k) & kLowBits) == column) return true;
        return false;
    };
    int level = 1, refused = 0;
    for (int i = parts.Count() - 1; i >= 0; --i) {
        const Xe_WString& part = parts[i];
        if (part.IsEmpty()) continue;
        // Keys past the level table's places are refused like unknown ones.
        if (level > kMaxGroupLevel) {
            ++refused;
            continue;
        }
        if (part.Find(u':') < 0) {
            const int column = GetColIndex(part);
            if (column < 0 || (normalOnly && column >= normal) || isOtherKey(column)) {
                ++refused;
                continue;
            }
            keys.Add(column | level << 24);
            ++level;
            continue;
        }
        Xe_WStrList ids;
        ids.Parse(part, u":", 0, 0, 0, 0, 1, 0);
        bool added = false;
        for (int j = ids.Count() - 1; j >= 0; --j) {
            const int column = GetColIndex(ids[j]);
            if (column < 0) continue;
            keys.Add(column | level << 24);
            added = true;
        }
        if (added) ++level;
    }
    return refused;
}

int Xe_Dataset::GetGroupColType(int, int column) const {
    if (!m_bRowIndex) return 0;
    for (int k = 0; k < m_groupKeys.Count(); ++k) {
        const int e = m_groupKeys.Items(k);
        if ((e & kLowBits) == column) return (int)((unsigned)e >> 24);
    }
    return 0;
}
