// A container's dataset components: lookup by id, load state, deletion (views before the
// datasets they view), and the dataset component's id, error and end of life.
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr LONG kNoDataset = XE_MSG_NO_INPUT_DATASET;
// Type codes from here on are views over another dataset.
constexpr int kFirstLogicalType = 32;

} // namespace

// ---------------------------------------------------------------- the dataset component

Xe_WString Xe_DatasetComp::GetID() const {
    return DataTable.m_strId;
}

void Xe_DatasetComp::SetID(const WCHAR* id) {
    DataTable.SetId(id ? id : u"");
    Component.SetID(Xe_WString(id ? id : u""));
}

void Xe_DatasetComp::SetError(int code, const Xe_WString& message) {
    LastErrorCode = code;
    LastErrorMsg = message;
}

int Xe_DatasetComp::RowCount() const {
    return DataTable.GetRowCount();
}

int Xe_DatasetComp::ColCount() const {
    return DataTable.GetColCount();
}

void* Xe_DatasetComp::vfnReserved0(void*) {
    return nullptr;
}

void* Xe_DatasetComp::vfnReserved1(void*) {
    return nullptr;
}

void* Xe_DatasetComp::vfnReserved2(void*) {
    return nullptr;
}

Xe_DatasetComp::~Xe_DatasetComp() {
    // Views over this dataset lose their source, also the link their type and their
    // start read, so none of them reaches this object once it is gone.
    DropViews();
    if (DatasetTypeCode > kFirstLogicalType && IsLogicalFlag && GetBindDataset()) {
        DataTable.SetBindDataSet(nullptr);
        SetBindDataset(nullptr);
    }
    // The source forgets this view straight away, with a form or without one: its own end
    // would otherwise reach this object through the record.
    if (SourceDataset) {
        Xe_BindInfo record;
        record.Target = this;
        record.IsDataset = 1;
        SourceDataset->DeleteBind(record);
    }
    SourceDataset = nullptr;
    // A data object keeps a record of the datasets it feeds; it must not keep this one.
    Xe_Container* form = Component.GetOwnerContainer();
    if ((IsXmlBound || XmlDataObject) && !DataObject.IsEmpty() && form)
        form->DeleteBindDataObject(DataObject, this);
    XmlDataObject = nullptr;
    EventHandlers.Clear();
    Xe_ExprDataset::SetDataset(nullptr);
}

// ---------------------------------------------------------------- the list

Xe_DatasetComp* Xe_DatasetCompList::GetItem(const Xe_WString& id) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_DatasetComp* item = GetItem(i);
        if (item && xe_stricmpW(item->GetID(), id) == 0) return item;
    }
    return nullptr;
}

Xe_DatasetComp* Xe_DatasetCompList::GetItem(const WCHAR* id) const {
    const int i = FindId(id);
    return i >= 0 ? GetItem(i) : nullptr;
}

int Xe_DatasetCompList::FindId(const WCHAR* id) const {
    const WCHAR* wanted = id ? id : u"";
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_DatasetComp* item = GetItem(i);
        if (!item) continue;
        const Xe_WString own = item->GetID();
        const WCHAR* text = own.IsEmpty() ? u"" : (const WCHAR*)own;
        if (xe_stricmp2W(text, wanted) == 0) return i;
    }
    return -1;
}

int Xe_DatasetCompList::FindDataset(Xe_Object* object) const {
    if (!object) return -1;
    for (int i = 0, n = Count(); i < n; ++i)
        if (static_cast<Xe_Object*>(GetItem(i)) == object) return i;
    return -1;
}

int Xe_DatasetCompList::IsLoadCompleted() const {
    for (int i = 0, n = Count(); i < n; ++i) {
        const Xe_DatasetComp* item = GetItem(i);
        if (item && item->Auto == 1 && item->LoadedFlag == 0) return 0;
    }
    return 1;
}

LONG Xe_DatasetCompList::OnStartEventForComponent(const Xe_VariantList* args,
                                                  Xe_Variant* result) {
    LONG last = 0;
    for (int i = 0, n = Count(); i < n; ++i)
        if (Xe_DatasetComp* item = GetItem(i)) last = item->OnStartEventForComponent(args, result);
    return last;
}

LONG Xe_DatasetCompList::Delete(const Xe_WString& id, int flag) {
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_DatasetComp* item = GetItem(i);
        if (!item || xe_stricmpW(item->GetID(), id) != 0) continue;
        // Out of the list first: what its end of life looks up must not find it.
        const LONG rc = Xe_PtrList::Delete(i, flag);
        delete item;
        return rc;
    }
    return kNoDataset;
}

LONG Xe_DatasetCompList::DeleteDataset(const WCHAR* id) {
    return Delete(Xe_WString(id ? id : u""), 1);
}

void Xe_DatasetCompList::Clear() {
    for (int i = Count() - 1; i >= 0; --i) {
        Xe_DatasetComp* item = GetItem(i);
        if (!item || item->DatasetTypeCode < kFirstLogicalType) continue;
        Xe_PtrList::Delete(i, 1);
        delete item;
    }
    while (Count() > 0) {
        Xe_DatasetComp* item = GetItem(Count() - 1);
        Xe_PtrList::Delete(Count() - 1, 1);
        delete item;
    }
    Xe_PtrList::Clear();
}
