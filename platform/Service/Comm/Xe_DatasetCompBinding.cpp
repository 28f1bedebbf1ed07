// The records of what is bound to a dataset component.
#include "XePlatformLib/Xe_DatasetComp.h"

int Xe_DatasetComp::AddBind(Xe_BindInfo& record) {
    // No duplicate check: one component may follow one column per property, and the
    // first matching record goes first on removal.
    return BindList.Add(&record);
}

int Xe_DatasetComp::DeleteBind(Xe_BindInfo& record) {
    return BindList.Delete(&record);
}
