// The group key text of a dataset and the key list parsed from it.
#include "Xe_Dataset.h"
#include "Xe_StrList.h"

namespace {

constexpr int kLowBits = 0xFFFFFF;
// The level table of the grouping walk has 32 places; index 0 holds no level.
constexpr int kMaxLevel = 31;

bool HasColumn(const Xe_IntList& keys, int column) {
    for (int i = 0; i < keys.Count(); ++i)
        if ((keys.Items(i) & kLowBits) == column) return true;
    return false;
}

} // namespace

const Xe_WString& Xe_Dataset::GetGroupStr() const {
    return m_strGroupKey;
}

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

int Xe_Dataset::ParseGroup() {
    m_groupKeys.Clear();
    if (m_strGroupKey.IsEmpty()) return 0;
    Xe_WStrList parts;
    parts.Parse(m_strGroupKey, u",", '\\', 0, 0, 0, 1, 0);
    const int normal = GetNormalCount();
    int level = 1, refused = 0;
    for (int i = parts.Count() - 1; i >= 0; --i) {
        const Xe_WString& part = parts[i];
        if (part.IsEmpty()) continue;
        // Keys past the last level the walk can hold are refused.
        if (level > kMaxLevel) {
            ++refused;
            continue;
        }
        if (part.Find(u':') < 0) {
            const int column = GetColIndex(part);
            if (column < 0 || (IsPivot() && column >= normal) || HasColumn(m_pivotKeys, column)) {
                ++refused;
                continue;
            }
            m_groupKeys.Add(column | level << 24);
            ++level;
            continue;
        }
        Xe_WStrList ids;
        ids.Parse(part, u":", 0, 0, 0, 0, 1, 0);
        bool added = false;
        for (int k = ids.Count() - 1; k >= 0; --k) {
            const int column = GetColIndex(ids[k]);
            if (column < 0) continue;
            m_groupKeys.Add(column | level << 24);
            added = true;
        }
        if (added) ++level;
    }
    return refused;
}

int Xe_Dataset::GetGroupColType(int, int column) const {
    if (!m_bRowIndex || m_groupKeys.Count() == 0) return 0;
    for (int i = 0; i < m_groupKeys.Count(); ++i) {
        const int e = m_groupKeys.Items(i);
        if ((e & kLowBits) == column) return (int)((unsigned)e >> 24);
    }
    return 0;
}
