// Construction of dataset components, group transactions and their empty entries.
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_GroupTransaction.h"

// Puts dataset components and group transactions into their starting state and gives the slot
// lists the storage that running jobs read and write. A group sets up two lists, kind 1 for
// entries and kind 2 for sub-groups, then registers itself as alive. In kind 1 the job link and
// state sit in a record array beside the slots; in kind 2 the slot is the group pointer and the
// state is the group's own.
Xe_DatasetComp::Xe_DatasetComp()
    : LoadedFlag(0), Auto(1), AppendMode(0), LastErrorCode(1), NextFireRow(0), FireFirstCount(0),
      FireNextCount(0), XmlDataObject(nullptr), SourceDataset(nullptr), Editable(0), IsXmlBound(0),
      DatasetType(u"Dataset"), DatasetTypeCode(0), IsLogicalFlag(0), UseClientLayout(0),
      LastLoadDataOnly(0), PriorityRule(u"Normal") {
    Component.SetComponentStyle(XE_COMSTYLE_NONVISUAL);
    DataTable.SetUpdate(1);
    Xe_ExprDataset::SetDataset(&DataTable);
    SetFireEvent(1);
}

void XE_TRITEM::Reset() {
    strID.Empty();
    strURL.Empty();
    strInDatasets.Empty();
    strOutDatasets.Empty();
    strArgument.Empty();
    strCallback.Empty();
    nPriority = XE_TR_NORMAL;
    nOption = 0;
    nState = 0;
    pContainer = nullptr;
    nErrorCode = 0;
    strErrorMsg.Empty();
    pJob = nullptr;
}

Xe_GroupTransactionObject::Xe_GroupTransactionObject(Xe_Container* container, int runType,
                                                     int entrySlots, int subGroupSlots)
    : m_nRunType(runType), m_nGroupCallType(3), m_nRunDelay(0), m_nCallBackSequence(XE_TR_NORMAL),
      m_nThreadPriority(XE_TR_NORMAL), m_nState(0), m_pContainer(container), m_entries(1),
      m_subGroups(2), m_pParent(nullptr), m_nIndexInParent(-1), m_nErrorCount(0) {
    m_entries.Init(1, entrySlots);
    m_subGroups.Init(2, subGroupSlots);
    // Files the address with its serial so that IsAlive can answer for this group; the destructor
    // takes it out again.
    Track(this, 1);
}

// ---- the slots a job reads and writes while it runs

void Xe_PtrTRList::Init(int kind, int size) {
    Xe_PtrList::Clear();
    delete[] m_pEntries;
    m_pEntries = nullptr;
    m_nKind = kind;
    m_nSize = size > 0 ? size : 0;
    m_nFirst = m_nLast = -1;
    m_nCount = 0;
    if (m_nSize <= 0) return;
    // A used entry slot holds its own index, a free one -1; sub-group slots are null.
    void** slots = GetBufferList(m_nSize);
    for (int i = 0; i < m_nSize && slots; ++i) slots[i] = kind == 1 ? (void*)(intptr_t)-1 : nullptr;
    if (kind == 1) m_pEntries = new XE_TRITEM[m_nSize];
}

// A sub-group list answers 1 without storing anything, since a job belongs to an entry; 0 means a
// bad slot.
int Xe_PtrTRList::SetJob(int slot, Xe_CommParam* job) {
    if (m_nKind != 1) return 1;
    if (slot < 0 || slot >= m_nSize || !m_pEntries) return 0;
    m_pEntries[slot].pJob = job;
    return 1;
}

// For a sub-group this writes the group's own state and stops there; parents are updated through
// SetTRStat instead.
int Xe_PtrTRList::SetStat(int slot, int state) {
    if (slot < 0 || slot >= m_nSize) return 0;
    if (m_nKind == 1) {
        if (!m_pEntries) return 0;
        m_pEntries[slot].nState = state;
        return 1;
    }
    auto* group = static_cast<Xe_GroupTransactionObject*>(Items(slot));
    if (!group) return 0;
    group->m_nState = state;
    return 1;
}

int Xe_PtrTRList::GetStat(int slot) const {
    if (slot < 0 || slot >= m_nSize) return 0;
    if (m_nKind == 1) return m_pEntries ? m_pEntries[slot].nState : 0;
    const auto* group = static_cast<const Xe_GroupTransactionObject*>(Items(slot));
    return group ? group->m_nState : 0;
}
