// The data objects of one container: owned, found by id without regard to case.
#include "XePlatformLib/Xe_DataObject.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr LONG kNoSuchObject = XE_MSG_NO_INPUT_DATASET;

} // namespace

int Xe_DataObjectList::Add(Xe_DataObject* object) {
    return Xe_PtrList::Add(object);
}

int Xe_DataObjectList::FindId(const Xe_WString& id) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        const Xe_DataObject* item = GetItem(i);
        if (item && xe_stricmpW(item->GetID(), id) == 0) return i;
    }
    return -1;
}

Xe_DataObject* Xe_DataObjectList::GetItem(const Xe_WString& id) const {
    const int i = FindId(id);
    return i >= 0 ? GetItem(i) : nullptr;
}

LONG Xe_DataObjectList::Delete(const Xe_WString& id, int release) {
    const int i = FindId(id);
    if (i < 0) return kNoSuchObject;
    Xe_DataObject* item = GetItem(i);
    // Out of the list first, then unbound: a dataset that looks its object up again
    // must not find one that is going.
    const LONG rc = Xe_PtrList::Delete(i, release);
    if (item) {
        item->StopRequests();
        item->ClearBindDatasetList();
        delete item;
    }
    return rc;
}

LONG Xe_DataObjectList::DeleteObject(const Xe_WString& id) {
    return Delete(id, 1);
}

// The container's end: its datasets may be gone already, so none is touched.
void Xe_DataObjectList::Clear() {
    for (int i = Count() - 1; i >= 0; --i) {
        Xe_DataObject* item = GetItem(i);
        Xe_PtrList::Delete(i, 1);
        delete item;
    }
}
