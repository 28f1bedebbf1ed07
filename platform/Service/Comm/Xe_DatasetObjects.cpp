// Construction of dataset components, group transactions and their empty entries.
#include "Xe_DatasetComp.h"
#include "Xe_GroupTransaction.h"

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
}
