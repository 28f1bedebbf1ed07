// Placeholder bodies of the download and cache manager. Each answers the base value the
// operation is given, else a neutral one; the work that builds these operations replaces
// them and removes this file once it is empty.
#include "Xe_CacheMng.h"

LONG Xe_CacheMng::ReservedMethod(Xe_WString, void*, void*) {
    return -2;
}

Xe_Result Xe_CacheMng::GetScript(Xe_CommBase*, const Xe_WString&, Xe_VariableList*, int, int,
                                 Xe_CommParam**) {
    return Xe_Result(-1);
}

Xe_Result Xe_CacheMng::GetAppGroup(Xe_CommBase*, Xe_VariableList*, Xe_AppGroup*, const WCHAR*) {
    return Xe_Result(-1);
}

Xe_Result Xe_CacheMng::GetDataset(Xe_CommBase*, const Xe_WString&, const Xe_WString&,
                                  const Xe_WString&, Xe_DatasetList*, Xe_IntList*,
                                  const Xe_WString&, const Xe_WString&, const Xe_WString&,
                                  Xe_VariableList*, int, Xe_GroupTransactionObject*, int,
                                  Xe_GroupTransactionObject*, int) {
    return Xe_Result(-1);
}

Xe_Result Xe_CacheMng::GetSyncScript(Xe_Container*, Xe_AppGroup*, const Xe_WString&,
                                     Xe_VariableList*, Xe_Buffer&, Xe_WString&, DWORD&, Xe_WString&,
                                     int, int) {
    return Xe_Result(-1);
}

Xe_Result Xe_CacheMng::DeleteCommParam(Xe_CommParam*) {
    return Xe_Result(-1);
}

void Xe_CacheMng::RunMainThread(Xe_CommParam*) {}

void Xe_CacheMng::Stop(Xe_Container*, int) {}

void Xe_CacheMng::Clear() {}

