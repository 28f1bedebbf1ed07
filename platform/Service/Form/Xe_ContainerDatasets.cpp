// The datasets of a form and the bindings of its components: dataset components made
// from the Datasets element and found by id up the chain of forms; bind records handed
// to the dataset (or to a variable) and edited values written back.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::AsContainer;
using xe_form::ContentsOf;
using xe_form::IsNamed;
using xe_form::ReportTo;
using xe_form::W;

namespace {

// Keeps the form's own list of dataset components and routes component bindings through it.
// Lookup, detaching and deletion try this form first and then repeat the call on the parent form,
// so a nearer dataset hides one with the same id further up. AddBind hands a record to the dataset
// found, or binds to a variable when the dataset id is the reserved variable marker; DeleteBind
// undoes this, and FireOnChanged carries an edited value the other way. AddBind and FireOnChanged
// share m_bSuppressChange, which stops a value set by binding from being written back as if it
// were an edit.
const char kSource[] = "Service\\Form\\Xe_ContainerDataset";

enum : int {
    XE_BIND_NO_DATASET = XE_MSG_BIND_NO_DATASET,
    XE_BIND_NO_VARIABLE = XE_MSG_BIND_NO_VARIABLE,
    XE_UNBIND_NO_VARIABLE = XE_MSG_UNBIND_NO_VARIABLE,
    XE_UNBIND_NO_DATASET = XE_MSG_UNBIND_NO_DATASET,
    XE_SCRIPT_NO_DATASET = XE_MSG_NO_SCRIPT_DATASET,
};

bool IsVarBind(const Xe_WString& datasetId) {
    return xe_stricmp2W(W(datasetId), u"__VARBIND__") == 0;
}

// The index of the dataset component of that id in this form's own list; -1 when none.
int FindOwn(const Xe_DatasetCompList& list, const WCHAR* id) {
    // A null or empty id matches nothing, so a dataset that has an empty id cannot be found by it.
    // With duplicate ids the lowest index wins.
    if (!id || !*id) return -1;
    for (int i = 0, n = list.Count(); i < n; ++i) {
        Xe_DatasetComp* dataset = list.GetItem(i);
        if (dataset && xe_stricmp2W(W(dataset->Component.GetID()), id) == 0) return i;
    }
    return -1;
}


// A component binding names a column, a property and a component with an id.
bool WellFormed(const Xe_WString& column, Xe_Component* component, const Xe_WString& property) {
    return !column.IsEmpty() && !property.IsEmpty() && component && !component->GetID().IsEmpty();
}

} // namespace

// ---- finding

Xe_DatasetComp* Xe_Container::GetDatasetComp(const WCHAR* id) {
    // The search climbs one form per call and ends with null at the first context that has no
    // container as parent.
    int at = FindOwn(m_datasets, id);
    if (at >= 0) return m_datasets.GetItem(at);
    Xe_Container* parent = AsContainer(GetParentCtx());
    return parent ? parent->GetDatasetComp(id) : nullptr;
}

Xe_DatasetComp* Xe_Container::GetDatasetComp(const Xe_WString& id) {
    return GetDatasetComp(W(id));
}

Xe_ExprDataset* Xe_Container::GetChildDataset(const Xe_WString& name) {
    return GetDatasetComp(name);
}

// ---- making, attaching and removing

LONG Xe_Container::AddDataset(const Xe_WString& id, const Xe_NamedStrList* properties,
                              const Xe_DOMElement* element) {
    auto* dataset = new Xe_DatasetComp;
    dataset->SetDataset(id);
    dataset->SetID(W(id));
    // FindOwn compares this id, so every lookup by id depends on it being set.
    dataset->Component.SetID(id);
    dataset->SetRowPosition(0);
    dataset->Init(this, properties, element);
    if (IsDesignTime()) CreateDatasetInfo(dataset, properties, element);
    return m_datasets.Add(dataset);
}

// Datasets bound to data objects come after all others, so that what they follow exists.
int Xe_Container::AddDataset(const Xe_DOMElemList* elements) {
    if (!elements) return 1;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0, n = elements->Count(); i < n; ++i) {
            const Xe_DOMElement* element = elements->GetItem(i);
            if (!IsNamed(element, u"Dataset")) continue;
            const Xe_WString& dataObject = element->GetAttrStr(u"DataObject");
            // Pass 0 takes datasets with an empty DataObject attribute, pass 1 the rest. For A
            // with DataObject "d" followed by B without one, pass 0 skips A and adds B, then pass
            // 1 adds A and skips B.
            if (dataObject.IsEmpty() != (pass == 0)) continue;
            int at = AddDataset(element->GetAttrStr(u"Id"), element->GetAttrList(),
                                ContentsOf(element));
            if (!dataObject.IsEmpty()) {
                // The data object is bound only once the dataset is in the list, since it is
                // fetched back by the index that the add returned.
                if (Xe_DatasetComp* dataset = m_datasets.GetItem(at)) dataset->AddBindDataObject();
            }
        }
    }
    return 1;
}

LONG Xe_Container::AttachDataset(Xe_DatasetComp* dataset) {
    if (!dataset) return -1;
    dataset->SetRowPosition(0);
    return m_datasets.Add(dataset);
}

LONG Xe_Container::DetachDataset(Xe_DatasetComp* dataset) {
    int at = m_datasets.IndexOf(dataset);
    // The call is qualified to reach the base list's Delete, which drops the entry and leaves the
    // dataset alive. The caller still holds the pointer and has to take care of the object from
    // here on.
    if (at >= 0) return m_datasets.Xe_PtrList::Delete(at, 1) >= 0 ? 0 : -1;
    Xe_Container* parent = AsContainer(GetParentCtx());
    return parent ? parent->DetachDataset(dataset) : -1;
}

Xe_DatasetComp* Xe_Container::DetachDataset(const Xe_WString& id) {
    int at = FindOwn(m_datasets, W(id));
    if (at >= 0) {
        Xe_DatasetComp* dataset = m_datasets.GetItem(at);
        // The pointer is read before the entry goes, since the index no longer refers to this
        // dataset afterwards.
        return m_datasets.Xe_PtrList::Delete(at, 1) >= 0 ? dataset : nullptr;
    }
    Xe_Container* parent = AsContainer(GetParentCtx());
    return parent ? parent->DetachDataset(id) : nullptr;
}

// An id no form of the chain has answers -1, so that destroying an unknown name by id
// is still reported as failed.
LONG Xe_Container::DeleteDataset(const Xe_WString& id) {
    int at = FindOwn(m_datasets, W(id));
    if (at >= 0) {
        Xe_DatasetComp* dataset = m_datasets.GetItem(at);
        // The entry is removed before the object is destroyed, so the list does not hold a
        // dangling pointer while the destructor runs.
        m_datasets.Xe_PtrList::Delete(at, 1);
        delete dataset;
        return 0;
    }
    Xe_Container* parent = AsContainer(GetParentCtx());
    return parent ? parent->DeleteDataset(id) : -1;
}

// The dataset may belong to a parent form. An answer of 0 says that it was found and the call was
// passed on.
LONG Xe_Container::SetColumn(const Xe_WString& datasetId, int row, const Xe_WString& column,
                             const Xe_Variant& value) {
    Xe_DatasetComp* dataset = GetDatasetComp(datasetId);
    if (!dataset) {
        ReportTo(*this, kSource, __LINE__, {{XE_SCRIPT_NO_DATASET, W(datasetId)}});
        return XE_SCRIPT_NO_DATASET;
    }
    dataset->SetColumn(row, column, &value, nullptr, -1);
    return 0;
}

// ---- bindings

LONG Xe_Container::AddBind(const Xe_WString& datasetId, const Xe_WString& columnId, void* target,
                           const Xe_WString& property, int kind) {
    auto* component = static_cast<Xe_Component*>(target);
    const bool wellFormed = WellFormed(columnId, component, property);
    // Sets the property with change handling switched off, so that a FireOnChanged raised by it
    // returns at once. The former flag is put back rather than cleared, which keeps an outer
    // suppression in force when calls nest.
    auto quietly = [&](const Xe_Variant& value) {
        const int kept = m_bSuppressChange;
        m_bSuppressChange = 1;
        component->SetProperty(property, nullptr, value);
        m_bSuppressChange = kept;
    };
    if (!IsVarBind(datasetId)) {
        // A dataset that is found gets the record as it is; the well-formed test matters only on
        // the paths below, which use the component directly.
        if (Xe_DatasetComp* dataset = GetDatasetComp(datasetId)) {
            Xe_BindInfo record;
            record.Target = target;
            record.CompProp = property;
            record.ColumnID = columnId;
            record.IsDataset = kind;
            dataset->AddBind(record);
            return 0;
        }
        // With no such dataset, a complete binding empties the property and answers 0 without a
        // report. Only an incomplete one goes on to the error below.
        if (wellFormed) {
            quietly(Xe_Variant());
            return 0;
        }
        if (IsDesignTime()) return 0;
        // The component may be null here, as that is one way for a binding to be incomplete; the
        // message then carries an empty id.
        const Xe_WString componentId = component ? component->GetID() : Xe_WString();
        if (IsSystemLogMode()) {
            Xe_Result report;
            report.AddMsg(XE_BIND_NO_DATASET, kSource, __LINE__, W(datasetId), W(columnId),
                          W(componentId), W(property), (const WCHAR*)nullptr);
            OnSystemError(report);
        }
        return XE_BIND_NO_DATASET;
    }
    // An incomplete variable binding is ignored with 0. Past this test the component is known to
    // be non-null, so the code below uses it unchecked.
    if (!wellFormed) return 0;
    Xe_Variant value;
    // On success the call has filled in the variable's value, which is shown in the component at
    // once without being sent back to the variable.
    if (AddVariableBind(columnId, component, property, &value) == 0) {
        quietly(value);
        return 0;
    }
    if (IsDesignTime()) return 0;
    if (IsSystemLogMode()) {
        Xe_Result report;
        report.AddMsg(XE_BIND_NO_VARIABLE, kSource, __LINE__, W(columnId), W(component->GetID()),
                      W(property), (const WCHAR*)nullptr);
        OnSystemError(report);
    }
    return XE_BIND_NO_DATASET;
}

LONG Xe_Container::DeleteBind(const Xe_WString& datasetId, const Xe_WString& columnId,
                              void* target, const Xe_WString& property, int kind) {
    auto* component = static_cast<Xe_Component*>(target);
    if (!IsVarBind(datasetId)) {
        if (Xe_DatasetComp* dataset = GetDatasetComp(datasetId)) {
            Xe_BindInfo record;
            record.Target = target;
            record.CompProp = property;
            record.ColumnID = columnId;
            record.IsDataset = kind;
            dataset->DeleteBind(record);
            return 0;
        }
    }
    // Reached for a variable binding and also for a dataset id that was not found. In both cases a
    // variable binding that can be removed answers 0, so an error needs both lookups to fail
    // outside design time.
    if (DeleteVariableBind(columnId, component, property) == 0 || IsDesignTime()) return 0;
    const Xe_WString componentId = component ? component->GetID() : Xe_WString();
    // The original dataset id decides which error is given: the variable marker blames the
    // variable, while any other id blames the dataset and adds that id to the message.
    const int code = IsVarBind(datasetId) ? XE_UNBIND_NO_VARIABLE : XE_UNBIND_NO_DATASET;
    if (IsSystemLogMode()) {
        Xe_Result report;
        if (code == XE_UNBIND_NO_VARIABLE)
            report.AddMsg(code, kSource, __LINE__, W(columnId), W(componentId), W(property),
                          (const WCHAR*)nullptr);
        else
            report.AddMsg(code, kSource, __LINE__, W(datasetId), W(columnId), W(componentId),
                          W(property), (const WCHAR*)nullptr);
        OnSystemError(report);
    }
    return code;
}

LONG Xe_Container::FireOnChanged(Xe_Component* component, const Xe_WString& datasetId,
                                 const Xe_WString& column, const Xe_Variant& value) {
    // While AddBind sets a property itself, the change is accepted with 0 and nothing is written.
    if (m_bSuppressChange) return 0;
    if (IsVarBind(datasetId))
        return InternalSetCtxVar(column, value, 0, component) == 0 ? 0 : -1;
    Xe_DatasetComp* dataset = GetDatasetComp(datasetId);
    if (!dataset) return -1;
    // The value goes to the dataset's current row, and the component is passed along as the source
    // of the edit. SetColumn signals success with 1, which is turned into this method's 0; any
    // other answer becomes -1.
    return dataset->SetColumn(dataset->GetRowPosition(), column, &value, component, -1) == 1 ? 0
                                                                                          : -1;
}

void Xe_Container::DatasetOnLoadComplete(const Xe_WString&) {}
