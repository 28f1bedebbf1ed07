// The dataset component made from its form element, made again from another element,
// written back as an element, and the contents it keeps.
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XeBaseLib/Xe_TextHelpers.h"

namespace {

// Builds a dataset component from form attributes and a content element, resets it from another
// element, and writes it back as an attribute list plus one child. Init applies attributes first,
// since they decide the type and keys that govern whether the element loads as rows, and filtering
// comes last, once rows exist. OnReqCache collects the settings that differ from their defaults,
// and SaveXML wraps them with the id, the event handlers and the kept content. DropViews cuts the
// links from views that use this dataset as their source, which ResetProperty needs before it
// reloads.
enum : int { kTypeLogical = 32, kTypePivot = 33, kTypeGroup = 35 };

using xe_text::W;

void Put(Xe_NamedStrList& list, const WCHAR* name, const Xe_WString& value) {
    list.AddStr(Xe_WString(name), value, 0);
}

// Pivot and group views take no filter of their own.
bool TakesFilter(int typeCode) {
    // Codes 33 and 35 give false; 32 and plain codes such as 0 give true, so Init runs ExprFilter
    // for them.
    return typeCode != kTypePivot && typeCode != kTypeGroup;
}

} // namespace

// ---------------------------------------------------------------- contents

LONG Xe_DatasetComp::GetContents(Xe_WString& text) {
    text.Empty();
    return Contents.SaveXML(text, 0) ? 0 : -1;
}

// Hands out the live member, not a copy, so the pointer follows later changes and is valid only as
// long as the component.
const Xe_XmlDOM* Xe_DatasetComp::GetContents() {
    return &Contents;
}

// The variant is set even when saving fails, so callers must check the result, 0 or -1, rather
// than the text.
LONG Xe_DatasetComp::GetContents(Xe_Variant& value) {
    Xe_WString text;
    const LONG rc = GetContents(text);
    value = text;
    return rc;
}

// ---------------------------------------------------------------- small members

CWnd* Xe_DatasetComp::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    return nullptr;
}

LONG Xe_DatasetComp::ReservedMethod(const Xe_WString&, void*, void*) {
    return 0;
}

LONG Xe_DatasetComp::SetStream(Xe_CommParam*) {
    return 0;
}

// The table and the component each hold the id, so both are set together.
void Xe_DatasetComp::SetDataset(const Xe_WString& id) {
    DataTable.SetId(id);
    Component.SetID(id);
    SetRowPosition(0);
}

// Unlinks every dataset view through its bind record before the records are cleared, because the
// records are the only route to the views here.
void Xe_DatasetComp::DropViews() {
    for (int i = 0, n = BindList.Count(); i < n; ++i) {
        Xe_BindInfo* record = BindList.GetSafeItem(i);
        // IsDataset must be 1 before the cast below, as Target is otherwise not known to be a
        // dataset component.
        if (!record || record->IsDataset != 1 || !record->Target) continue;
        auto* view = static_cast<Xe_DatasetComp*>(record->Target);
        view->DataTable.SetBindDataSet(nullptr);
        view->SetBindDataset(nullptr);
        // A view that has since taken another source keeps it.
        if (view->SourceDataset == this) view->SourceDataset = nullptr;
    }
    BindList.Clear();
}

// ---------------------------------------------------------------- saving

LONG Xe_DatasetComp::OnReqCache(Xe_NamedStrList& attributes) {
    // From here on a setting is written only when it is non-empty or not at its default, so a
    // missing attribute stands for the default: Auto is written only when 0, UpdateControl only
    // when updating is off.
    if (!ServiceID.IsEmpty()) Put(attributes, u"serviceID", ServiceID);
    if (!Argument.IsEmpty()) Put(attributes, u"argument", Argument);
    if (Auto == 0) Put(attributes, u"Auto", Xe_WString(u"false"));
    if (!DataTable.GetGroupStr().IsEmpty()) Put(attributes, u"GroupKey", DataTable.GetGroupStr());
    if (!ServiceDSetID.IsEmpty()) Put(attributes, u"ServiceDSetID", ServiceDSetID);
    if (!DataTable.GetUpdate()) Put(attributes, u"UpdateControl", Xe_WString(u"False"));
    if (FireFirstCount) Put(attributes, u"FireFirstCount", Xe_WString::FromInteger(FireFirstCount));
    if (FireNextCount) Put(attributes, u"FireNextCount", Xe_WString::FromInteger(FireNextCount));
    if (!DataObject.IsEmpty()) Put(attributes, u"DataObject", DataObject);
    if (!XPath.IsEmpty()) Put(attributes, u"XPath", XPath);
    if (Editable == 1) Put(attributes, u"Editable", Xe_WString(u"True"));
    if (!SchemaInfo.IsEmpty()) Put(attributes, u"SchemaInfo", SchemaInfo);
    if (!NameSpaceInfo.IsEmpty()) Put(attributes, u"NameSpaceInfo", NameSpaceInfo);
    if (!DataTable.GetFilterStr().IsEmpty())
        Put(attributes, u"FilterExpr", DataTable.GetFilterStr());
    if (!PivotKey.IsEmpty()) Put(attributes, u"PivotKey", PivotKey);
    if (!DatasetType.IsEmpty()) Put(attributes, u"DataSetType", DatasetType);
    if (DataTable.GetReverseSubSumStat() == 1)
        Put(attributes, u"ReverseSubSum", Xe_WString(u"True"));
    if (UseClientLayout == 1) Put(attributes, u"UseClientLayout", Xe_WString::FromInteger(1));
    if (LastLoadDataOnly == 1) Put(attributes, u"LastLoadDataOnly", Xe_WString::FromInteger(1));
    return 0;
}

LONG Xe_DatasetComp::SaveXML(Xe_DOMElement& parent, const WCHAR* elementName) {
    Xe_DOMElement element;
    element.SetKind(XE_DOM_ELEMENT);
    element.SetTag(elementName ? elementName : u"");
    Xe_NamedStrList attributes;
    Put(attributes, u"Id", Component.GetID());
    OnReqCache(attributes);
    for (int i = 0, n = EventHandlers.Count(); i < n; ++i)
        Put(attributes, W(EventHandlers.Id(i)), EventHandlers.Str(i));
    for (int i = 0, n = attributes.Count(); i < n; ++i)
        element.AddAttrStr(attributes.Id(i), attributes.Str(i), 0);
    // At most one child is written, the first with a tag: for a null, an untagged and two tagged
    // items, only the third is saved. ResetProperty likewise reads back only child 0.
    for (int i = 0, n = Contents.Count(); i < n; ++i) {
        const Xe_DOMElement* first = Contents.GetItem(i);
        if (!first || first->GetTag().IsEmpty()) continue;
        element.AddChildElement(*first);
        break;
    }
    parent.AddChildElement(element);
    return 0;
}

// ---------------------------------------------------------------- initialisation

int Xe_DatasetComp::Init(Xe_Container* container, const Xe_NamedStrList* attributes,
                         const Xe_DOMElement* element) {
    // This exit comes before recalculation is switched off, so it cannot leave the table with the
    // switch off.
    if (!container) return 1;
    // Keys the attributes set are parsed but not recalculated until all are applied.
    if (element) DataTable.SetRecalcSwitch(0);
    if (attributes) Component.SetArgList(*attributes);
    Xe_CommBase::Initialize(container);
    Component.InitObject(container, Xe_WString(u"Dataset"));
    Component.SetDesignTime(container->IsDesignTime());
    SetParent(container);

    // In document order, so "DatasetType", "DataObject" and "PivotKey" apply as listed.
    if (attributes) {
        for (int i = 0, n = attributes->Count(); i < n; ++i) {
            const Xe_NamedStr* pair = attributes->GetItem(i);
            if (!pair || pair->Id().IsEmpty()) continue;
            // An event attribute is stored under the name from the event table, with its text
            // unresolved, and skips SetProperty. Other values pass through the container's
            // GetPropValue first.
            if (const _EXPR_OBJEVENT_INFO* event = FindObjEventInfo(pair->Id())) {
                EventHandlers.AddStr(Xe_WString(event->name), pair->Str(), 1);
                continue;
            }
            const Xe_WString text = container->GetPropValue(pair->Str());
            SetProperty(pair->Id(), nullptr, Xe_Variant(text));
        }
    }

    if (element) {
        const int code = DatasetTypeCode;
        // Codes 1 to 31 load the element as rows, and 0 does unless the table is a pivot. Any
        // positive code also loads when the table is grouped, so 35 with a group loads while 33
        // without one does not.
        if ((code >= 1 && code < kTypeLogical) || (code == 0 && !DataTable.IsPivot()) ||
            (code > 0 && DataTable.IsGroup())) {
            DataTable.ClearAll();
            DataTable.LoadDataXml(*element, 1);
            LoadedFlag = 1;
            // With no rows loaded the position is -1, meaning no current row.
            SetRowPosition(DataTable.GetRowCount() > 0 ? 0 : -1);
            // Keeps just this element, which is what SaveXML later writes as the child.
            Contents.Clear();
            Contents.Add(*element);
        }
        DataTable.SetRecalcSwitch(1);
    }

    // Taken after the attributes are applied, since one of them may set the filter.
    const Xe_WString filter = DataTable.GetFilterStr();
    if (!DataObject.IsEmpty()) {
        if (!filter.IsEmpty() && TakesFilter(DatasetTypeCode)) {
            ExprFilter(filter, 1);
            SetRowPosition(0);
        }
        if (!DataTable.GetFilterStat()) {
            DataTable.SetFilterStat(1);
            DataTable.ResetRecIndex();
        }
        // Errors are not reported here, so a failed selection during Init raises no fail event.
        // Completion is signalled only for rows from an XML data object; a view of a source
        // dataset gets none.
        if (ApplyDataFrmDataObject(0) == 0 && XmlDataObject && !XPath.IsEmpty())
            OnLoadCompleted(0, Xe_WString(), XE_DSLOAD_LOADED);
    } else if (!filter.IsEmpty() && TakesFilter(DatasetTypeCode)) {
        ExprFilter(filter, 1);
        SetRowPosition(0);
    }
    DataTable.SetRecalcSwitch(1);
    return 1;
}

// Clears rows, errors and links before reading the element, so a null element leaves a reset
// component and returns 0. With a child present, the result is that of SetContents and the
// LoadProperty result is dropped.
LONG Xe_DatasetComp::ResetProperty(const Xe_DOMElement* element) {
    DeleteAll();
    SetRowPosition(0);
    LoadedFlag = 0;
    LastErrorCode = 1;
    SetFireEvent(1);
    ServiceID.Empty();
    Argument.Empty();
    LastErrorMsg.Empty();
    // Views recorded here lose their link with their record, or they would keep a
    // source that no longer knows them.
    DropViews();
    // Must precede LoadProperty: updating is on by default and OnReqCache writes it only when off,
    // so an element without the attribute relies on this.
    DataTable.SetUpdate(1);
    if (!element) return 0;
    const LONG loaded = Component.LoadProperty(element->GetAttrList());
    const Xe_WString& id = element->GetAttrStr(u"id");
    // An element without an id leaves the current one in place.
    if (!id.IsEmpty()) SetID(W(id));
    if (element->GetChildCount() > 0) return SetContents(element->GetChildItem(0));
    return loaded;
}

// ---------------------------------------------------------------- the list

LONG Xe_DatasetCompList::LoadAllData() {
    // Holds the result of the latest load only: results -1 then 0 return 0. With nothing to load
    // it stays 0.
    LONG last = 0;
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_DatasetComp* item = GetItem(i);
        if (item && item->Auto != 0) last = item->LoadData(0);
    }
    return last;
}
