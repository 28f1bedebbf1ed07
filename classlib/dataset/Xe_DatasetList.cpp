/*
 * Keeps datasets in m_list and reaches them by position or by id. Lookups by id go through FindId,
 * a linear scan, so adding and deleting by id share its matching rule. AddDataset overwrites a
 * matching slot or adds a copy, while Append links entries without comparing ids.
 */
#include "XeClassLib/Xe_Dataset.h"
#include "XeBaseLib/Xe_StrFunc.h"

Xe_DatasetList& Xe_DatasetList::operator=(const Xe_DatasetList& other) {
    if (this != &other) m_list = other.m_list;
    return *this;
}

// The first match wins when ids repeat, and a null id is searched as an empty one.
int Xe_DatasetList::FindId(const WCHAR* id) const {
    for (int i = 0; i < Count(); ++i) {
        const Xe_Dataset* d = GetItem(i);
        if (d && xe_stricmp2W(d->m_strId, id ? id : u"") == 0) return i;
    }
    return -1;
}

const Xe_Dataset* Xe_DatasetList::GetItemNN(int index) const {
    const Xe_Dataset* d = GetItem(index);
    return d ? d : &Xe_Dataset::_XeNullDataset;
}

Xe_Dataset* Xe_DatasetList::GetSafeItem(const WCHAR* id, int) {
    const int at = FindId(id);
    return at < 0 ? nullptr : static_cast<Xe_Dataset*>(m_list.GetSafeItem(at, 0));
}

Xe_Dataset* Xe_DatasetList::GetSafeItem(int index, int create) {
    if (index < 0) return nullptr;
    // With Count() at 3, index 3 yields null unless create is nonzero.
    if (index >= Count() && !create) return nullptr;
    return static_cast<Xe_Dataset*>(m_list.GetSafeItem(index, create));
}

int Xe_DatasetList::AddDataset(const WCHAR* id, const Xe_Dataset* dataset) {
    if (!dataset) return -1;
    int at = FindId(id);
    if (at >= 0) {
        if (GetItem(at) == dataset) return at;
        // The source may be shared with the slot: a held copy keeps it intact.
        const Xe_Dataset keep(*dataset);
        Xe_Dataset* own = static_cast<Xe_Dataset*>(m_list.GetSafeItem(at, 0));
        if (!own) return -1;
        // The slot's id is saved across AssignNF, so replacing the contents never renames the
        // entry.
        const Xe_WString ownId = own->m_strId;
        own->AssignNF(&keep);
        own->m_strId = ownId;
        return at;
    }
    Xe_Dataset copy;
    copy.AssignNF(dataset);
    copy.m_strId = dataset->m_strId;
    at = m_list.Add(&copy);
    if (at < 0) return -1;
    Xe_Dataset* placed = static_cast<Xe_Dataset*>(m_list.GetSafeItem(at, 0));
    if (placed && xe_stricmpW(placed->m_strId, id ? id : u"") != 0) placed->m_strId = id;
    return at;
}

LONG Xe_DatasetList::DeleteDataset(const WCHAR* id) {
    const int at = FindId(id);
    if (at < 0) return -1;
    m_list.Delete(at, 1);
    return 0;
}

int Xe_DatasetList::Append(const Xe_DatasetList* other) {
    if (!other) return Count();
    // Walking a separate copy keeps the loop bound fixed when a list is appended to itself.
    const Xe_DatasetList src(*other);
    for (int i = 0; i < src.Count(); ++i) {
        const Xe_Dataset* d = src.GetItem(i);
        if (!d) continue;
        m_list.AddLink(const_cast<Xe_Dataset*>(d));
    }
    return Count();
}
