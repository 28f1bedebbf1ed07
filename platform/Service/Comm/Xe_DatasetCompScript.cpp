// The dataset component as scripts see it: its tables of 24 properties, 6 methods and 9
// events, property reads and writes, method calls, and what each setting recomputes.
#include "platform/Xe_PlatformPrivate.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// GetProperty and SetProperty return this code for an empty name without logging it. The codes
// below also go to Report, which logs them with their texts.
constexpr LONG kEmptyName = XE_MSG_EMPTY_PROPERTY_ID;
constexpr LONG kNoMember = XE_MSG_NO_PROPERTY;
constexpr LONG kMethodFailed = XE_MSG_METHOD_FAILED;
constexpr LONG kLogicalProperty = XE_MSG_LOGICAL_PROPERTY;
constexpr LONG kKeyCollision = XE_MSG_LOGICAL_COLUMN_COLLISION;
constexpr LONG kLogicalExec = XE_MSG_LOGICAL_EXEC;
constexpr LONG kWarning = XE_MSG_TWO_LINES;
const char kSource[] = "Xe_DHandler";

// A DatasetTypeCode of 0 means no type is settled yet. The order matters: set_UpdateControl tests
// for codes above kTypeLogical, so a new view type numbered above 32 falls under its refusal
// unless it is excepted there, as 35 is.
enum : int {
    kTypeDataset = 1,
    kTypeWebService = 16,
    kTypeLogical = 32,
    kTypePivot = 33,
    kTypeFilter = 34,
    kTypeGroup = 35,
};

// The cast turns a pointer to a member of Xe_DatasetComp into one to a member of its base
// Xe_Object, the type the table rows hold. Such a pointer may only be called on an object that
// really is an Xe_DatasetComp.
#define XE_DSC_GET(fn) static_cast<Xe_Object::Xe_PropGetter>(&Xe_DatasetComp::get_##fn)
#define XE_DSC_SET(fn) static_cast<Xe_Object::Xe_PropSetter>(&Xe_DatasetComp::set_##fn)
// The empty u literal in front of the stringized name makes the joined literal a wide one. Each
// row needs both a get_ and a set_ method of exactly that name, or the build fails.
#define XE_DSC_ROW(name, kind, choices, def, text, flag)                                        \
    {u"" #name, XE_DSC_GET(name), XE_DSC_SET(name), -1, 0, 0, kind, choices, def, 0, text, flag}
#define XE_DSC_METHOD(fn) static_cast<Xe_Object::Xe_MethodFunc>(&Xe_DatasetComp::method_##fn)

// GetProperty and SetProperty come to these rows last, after the wrapper properties and the
// events, so a row whose name is also found there is reached only when the earlier lookup passes
// it over.
_EXPR_OBJPROP_INFO g_props[] = {
    XE_DSC_ROW(ID, 1, u"", u"", u"id prop", 5),
    XE_DSC_ROW(ServiceID, 8, u"", u"", u"Service prop", 1),
    XE_DSC_ROW(ServiceDSetID, 1, u"", u"", u"Dataset ID", 5),
    XE_DSC_ROW(Argument, 1, u"", u"", u"Argument prop", 1),
    XE_DSC_ROW(CodePage, 5, u"", u"", u"Current CodePage", 1),
    XE_DSC_ROW(FireEvent, 5, u"", u"TRUE", u"FireEvent on/off", 1),
    XE_DSC_ROW(Auto, 2, u"", u"TRUE", u"Preload", 1),
    XE_DSC_ROW(GroupKey, 1, u"", u"", u"GroupKey", 1),
    XE_DSC_ROW(UpdateControl, 2, u"", u"TRUE", u"UseUpdateControl", 1),
    XE_DSC_ROW(Contents, 10, u"", u"", u"Contents Property", 1),
    XE_DSC_ROW(FireFirstCount, 0, u"", u"0", u"FireEvent First Record Count", 1),
    XE_DSC_ROW(FireNextCount, 0, u"", u"0", u"FireEvent Next Record Count", 1),
    XE_DSC_ROW(DataObject, 1, u"", u"", u"DataObject Property", 1),
    XE_DSC_ROW(XPath, 8, u"", u"", u"XPath Property", 1),
    XE_DSC_ROW(Editable, 2, u"", u"FALSE", u"Editable Property", 1),
    XE_DSC_ROW(SchemaInfo, 5, u"", u"", u"SchemaInfo Property", 1),
    XE_DSC_ROW(NameSpaceInfo, 1, u"", u"", u"NameSpaceInfo Property", 1),
    XE_DSC_ROW(PivotKey, 1, u"", u"", u"PivotKey Property", 1),
    XE_DSC_ROW(FilterExpr, 1, u"", u"", u"FilterExpr Property", 1),
    XE_DSC_ROW(DatasetType, 15, u"Dataset,WebService,Pivot,Filter,Group", u"Dataset",
               u"DatasetType Property", 1),
    XE_DSC_ROW(AutoRecalc, 5, u"", u"TRUE", u"AutoRecalc Property", 1),
    XE_DSC_ROW(ReverseSubSum, 2, u"", u"FALSE", u"ReverseSubSum Property", 1),
    XE_DSC_ROW(LastLoadDataOnly, 2, u"", u"FALSE", u"LastLoadDataOnly Property", 1),
    XE_DSC_ROW(UseClientLayout, 2, u"", u"FALSE", u"UseClientLayout Property", 1),
};
constexpr int kPropCount = sizeof g_props / sizeof g_props[0];
// A row added or dropped stops the build here until the number is brought in line. The methods and
// events below are held the same way.
static_assert(kPropCount == 24);

// CallMethod tries these rows before those of Xe_ExprDataset, so a name listed here hides a base
// method of the same name.
_EXPR_OBJMETHOD_INFO g_methods[] = {
    {u"Append", XE_DSC_METHOD(Append), -1, 1, 1, u"Append([strURL])"},
    {u"IsComposite", XE_DSC_METHOD(IsComposite), -1, 0, 1, u"IsComposite()"},
    {u"GetForm", XE_DSC_METHOD(GetForm), -1, 0, 1, u"GetForm()"},
    {u"GetType", XE_DSC_METHOD(GetType), -1, 0, 1, u"GetType()"},
    {u"Load", XE_DSC_METHOD(Load), -1, 1, 0, u"Load([strURL])"},
    {u"LoadFromDataObject", XE_DSC_METHOD(LoadFromDataObject), -1, 0, 0,
     u"LoadFromDataObject([strXPath])"},
};
constexpr int kMethodCount = sizeof g_methods / sizeof g_methods[0];
static_assert(kMethodCount == 6);

// The ids do not ascend: 99910 stands after 99920. A row's position therefore says nothing about
// its id, and a search that relies on sorted ids would miss rows.
_EXPR_OBJEVENT_INFO g_events[] = {
    {99908, u"OnLoadCompleted", 3, 0, u"OnLoadCompleted(obj,nErrorCode,strErrorMsg,nReason)", 1},
    {99909, u"OnError", 2, 0, u"OnError(obj,nErrorCode,strErrorMsg)", 1},
    {99911, u"OnColumnChanged", 1, 0,
     u"OnColumnChanged(obj,nRow,strColumnID,varOldValue,varNewValue,nPivotIndex)", 1},
    {99913, u"OnRowPosChanged", 1, 0, u"OnRowPosChanged(obj,nOldRow,nRow)", 1},
    {99914, u"OnRowInserted", 1, 0, u"OnRowInserted(obj,nRow,nCount)", 1},
    {99915, u"OnRowDeleting", 1, 0, u"OnRowDeleting(obj,nRow,nCount)", 1},
    {99917, u"CanRowPosChange", 2, 0, u"CanRowPosChange(obj,nOldRow,nRow)", 1},
    {99920, u"OnRowDeleted", 2, 0, u"OnRowDeleted(obj,nRow,nCount)", 1},
    {99910, u"CanColumnChange", 2, 0,
     u"CanColumnChange(obj,nRow,strColumnID,varOldValue,varNewValue,nPivotIndex)", 1},
};
constexpr int kEventCount = sizeof g_events / sizeof g_events[0];
static_assert(kEventCount == 9);

// One set of tables serves all components. What differs per component, the bound functions, stays
// in its own EventHandlers and is passed in on each call. The object stands below the three arrays
// it is built from.
Xe_ExprTables g_tables(g_props, kPropCount, g_methods, kMethodCount, g_events, kEventCount);

using xe_text::W;

// "TRUE" or "1" without regard to case.
bool IsOn(const Xe_Variant& value) {
    // Anything else counts as off, so "yes", "2" and an empty text all switch off. set_FireEvent
    // does not use this test and reads numbers by their value.
    const Xe_WString text = value.ToString();
    return text.CompareNoCase(u"TRUE") == 0 || text.CompareNoCase(u"1") == 0;
}

// A null list and an index past the end both give an empty text. A negative index is not caught,
// so callers pass 0 or more.
Xe_WString ArgText(const Xe_VariantList* args, int i) {
    return args && i < args->Count() ? args->GetItemNN(i)->ToString() : Xe_WString();
}

// One coded message with its texts to the form, in system-log mode only.
void Report(const Xe_DatasetComp& dataset, LONG code, std::initializer_list<const WCHAR*> texts) {
    // Without a form, or outside system-log mode, the message is dropped silently. Callers must
    // therefore signal a failure through their return value and not count on the log.
    Xe_Container* form = dataset.Component.GetOwnerContainer();
    if (!form || !form->IsSystemLogMode()) return;
    // The texts are borrowed pointers, so the strings behind them must outlive this call; that is
    // why callers keep an ID in a local first. Texts past the third are ignored, and a null one
    // becomes empty so that it can't be taken for the null that closes the AddMsg arguments.
    const WCHAR* t[3] = {nullptr, nullptr, nullptr};
    int n = 0;
    for (const WCHAR* text : texts)
        if (n < 3) t[n++] = text ? text : u"";
    Xe_Result r;
    r.AddMsg((int)code, kSource, __LINE__, t[0], t[1], t[2], (const WCHAR*)nullptr);
    form->OnSystemError(r);
}

// The code is returned whether or not the log took the message, so a script call fails the same
// way in both modes.
LONG Unknown(const Xe_DatasetComp& dataset, const Xe_WString& name) {
    const Xe_WString id = dataset.GetID();
    Report(dataset, kNoMember, {W(id), W(name)});
    return kNoMember;
}

} // namespace

// ---------------------------------------------------------------- tables

XE_EXPR_PROP_LOOKUP(Xe_DatasetComp, g_tables)
XE_EXPR_METHOD_LOOKUP(Xe_DatasetComp, g_tables)
XE_EXPR_EVENT_LOOKUP(Xe_DatasetComp, g_tables)
XE_EXPR_EVENT_INDEX(Xe_DatasetComp, g_tables)

Xe_WString Xe_DatasetComp::GetEventFunction(const Xe_WString& eventName) {
    // The table knows which event names exist, while EventHandlers holds what this component has
    // bound to them.
    return g_tables.EventFunction(EventHandlers, eventName);
}

int Xe_DatasetComp::SetEventFunction(const Xe_WString& eventName, const Xe_WString& function) {
    return g_tables.BindEvent(EventHandlers, eventName, function);
}

// ---------------------------------------------------------------- script access

LONG Xe_DatasetComp::GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                 Xe_Variant& value) {
    // The order of the lookups decides which one answers: wrapper property, then event, then table
    // row. An event name yields the name of its bound function, not a value of the dataset.
    if (name.IsEmpty()) return kEmptyName;
    if (Xe_PropGetter getter = GetDSetGetPropFunc(name)) return (this->*getter)(args, value);
    if (FindObjEventInfo(name)) {
        value = GetEventFunction(name);
        return 0;
    }
    // A row without a getter falls through to Unknown, so a property that can't be read is
    // reported like one that does not exist.
    if (const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name))
        if (row->getter) return (this->*row->getter)(args, value);
    return Unknown(*this, name);
}

LONG Xe_DatasetComp::SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                 const Xe_Variant& value) {
    if (name.IsEmpty()) return kEmptyName;
    // A read-only wrapper property ("id") is passed over, so the table row of the same
    // name takes the write.
    if (Xe_PropSetter setter = GetDSetSetPropFunc(name)) return (this->*setter)(args, value);
    // Assigning to an event name binds a function: the text of the value is taken as the
    // function's name. This is the counterpart of the event branch in GetProperty.
    if (FindObjEventInfo(name)) {
        SetEventFunction(name, value.ToString());
        return 0;
    }
    if (const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name))
        if (row->setter) return (this->*row->setter)(args, value);
    return Unknown(*this, name);
}

LONG Xe_DatasetComp::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                Xe_Variant& result) {
    // A method found here hands its code straight back. If method_Load returns -1, the caller sees
    // -1 and not kNoMember.
    if (const _EXPR_OBJMETHOD_INFO* row = FindObjMethodInfo(name))
        if (row->method) return (this->*row->method)(args, result);
    const LONG rc = Xe_ExprDataset::CallMethod(name, args, result);
    // A -1 from the base class is read as "no such method" and becomes kNoMember with a log entry.
    // Other codes are passed on as they are.
    return rc == -1 ? Unknown(*this, name) : rc;
}

int Xe_DatasetComp::GetPropertyInfo(const Xe_WString& name, int& info, Xe_PropGetter& getter,
                                    Xe_PropSetter& setter) {
    // The meaning of info depends on the source: the reserved field for a wrapper property, the
    // index for a table row. Event names are not looked up here, and when 0 is returned the three
    // out arguments keep their former values.
    if (const _EXPR_SIMPLEPROP_INFO* row = GetDSetPropFuncInfo(W(name))) {
        getter = row->getter;
        setter = row->setter;
        info = row->reserved;
        return 1;
    }
    if (const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name)) {
        getter = row->getter;
        setter = row->setter;
        info = row->index;
        return 1;
    }
    return 0;
}

int Xe_DatasetComp::GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) {
    if (const _EXPR_OBJMETHOD_INFO* row = FindObjMethodInfo(name)) {
        // As in CallMethod, a row without a function does not end the search; the base class is
        // asked next.
        if (row->method) {
            method = row->method;
            return 1;
        }
    }
    return Xe_ExprDataset::GetMethodInfo(name, method);
}

// ---------------------------------------------------------------- plain properties

LONG Xe_DatasetComp::get_ID(const Xe_VariantList*, Xe_Variant& result) {
    result = GetID();
    return 0;
}
LONG Xe_DatasetComp::set_ID(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString id = value.ToString();
    SetID(W(id));
    return 0;
}
LONG Xe_DatasetComp::get_ServiceID(const Xe_VariantList*, Xe_Variant& result) {
    result = ServiceID;
    return 0;
}
LONG Xe_DatasetComp::set_ServiceID(const Xe_VariantList*, const Xe_Variant& value) {
    ServiceID = value.ToString();
    return 0;
}
LONG Xe_DatasetComp::get_ServiceDSetID(const Xe_VariantList*, Xe_Variant& result) {
    result = ServiceDSetID;
    return 0;
}
LONG Xe_DatasetComp::set_ServiceDSetID(const Xe_VariantList*, const Xe_Variant& value) {
    ServiceDSetID = value.ToString();
    return 0;
}
LONG Xe_DatasetComp::get_Argument(const Xe_VariantList*, Xe_Variant& result) {
    result = Argument;
    return 0;
}
LONG Xe_DatasetComp::set_Argument(const Xe_VariantList*, const Xe_Variant& value) {
    Argument = value.ToString();
    return 0;
}
LONG Xe_DatasetComp::get_CodePage(const Xe_VariantList*, Xe_Variant& result) {
    // The table owns the code page and the component keeps no copy, so a change made directly on
    // the table shows here too.
    result = (LONG)DataTable.GetCurrentCodePage();
    return 0;
}
LONG Xe_DatasetComp::set_CodePage(const Xe_VariantList*, const Xe_Variant& value) {
    // A string is looked up as a charset name and any other type is taken as the number itself.
    // The string "949" thus goes through the name lookup, while the integer 949 is used directly.
    // The temporary text lives until the end of the full expression, so its pointer holds during
    // the call.
    const unsigned codePage = value.vt == XE_VAR_STRING
                                  ? xe_findcodepageW(W(value.ToString()))
                                  : (unsigned)value.ToInteger();
    DataTable.SetCurrentCodePage(codePage);
    return 0;
}
LONG Xe_DatasetComp::get_FireEvent(const Xe_VariantList*, Xe_Variant& result) {
    // The answer is the text "true" or "false", whereas the other switches such as Auto answer a
    // number. A script comparing it with 1 has to allow for that.
    result = Xe_WString(IsFireEvent() ? u"true" : u"false");
    return 0;
}
LONG Xe_DatasetComp::set_FireEvent(const Xe_VariantList*, const Xe_Variant& value) {
    // The words count only when the value is a string. Other values, and strings such as "1", go
    // through ToInteger.
    int on;
    const Xe_WString text = value.ToString();
    if (value.vt == XE_VAR_STRING && text.CompareNoCase(u"true") == 0)
        on = 1;
    else if (value.vt == XE_VAR_STRING && text.CompareNoCase(u"false") == 0)
        on = 0;
    else
        on = (int)value.ToInteger();
    // Setting the state it already has ends here, which spares bound components a needless redraw.
    if (on == IsFireEvent()) return 0;
    SetFireEvent(on);
    if (on) {
        // Bound components redraw everything once events come back.
        m_nNotifyCause = 1;
        // The notice goes out with code 0 and no message, not with the stored last error, since
        // nothing was loaded. It must come after SetFireEvent, while events are on again, and
        // m_nNotifyCause is 1 only for its duration. Switching events off sends no notice.
        OnLoadCompleted(0, Xe_WString(), XE_DSLOAD_STATE);
        m_nNotifyCause = 0;
    }
    return 0;
}
LONG Xe_DatasetComp::get_Auto(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)Auto;
    return 0;
}
LONG Xe_DatasetComp::set_Auto(const Xe_VariantList*, const Xe_Variant& value) {
    // Stored as 0 or 1 whatever the script passed, so get_Auto never answers another number after
    // a write through here.
    Auto = IsOn(value) ? 1 : 0;
    return 0;
}
LONG Xe_DatasetComp::get_Contents(const Xe_VariantList*, Xe_Variant& result) {
    // The code of GetContents goes back to the script. set_Contents does the same with
    // SetContents, so unlike the plain properties around them both can fail.
    return GetContents(result);
}
LONG Xe_DatasetComp::set_Contents(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    return SetContents(text);
}
LONG Xe_DatasetComp::get_FireFirstCount(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)FireFirstCount;
    return 0;
}
LONG Xe_DatasetComp::set_FireFirstCount(const Xe_VariantList*, const Xe_Variant& value) {
    FireFirstCount = (int)value.ToInteger();
    // The next row to fire at starts over from the new first count: setting 100 makes both fields
    // 100. set_FireNextCount leaves NextFireRow alone, so a new step does not move a mark already
    // set.
    NextFireRow = FireFirstCount;
    return 0;
}
LONG Xe_DatasetComp::get_FireNextCount(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)FireNextCount;
    return 0;
}
LONG Xe_DatasetComp::set_FireNextCount(const Xe_VariantList*, const Xe_Variant& value) {
    FireNextCount = (int)value.ToInteger();
    return 0;
}
LONG Xe_DatasetComp::get_DataObject(const Xe_VariantList*, Xe_Variant& result) {
    result = DataObject;
    return 0;
}
LONG Xe_DatasetComp::get_XPath(const Xe_VariantList*, Xe_Variant& result) {
    result = XPath;
    return 0;
}
LONG Xe_DatasetComp::set_XPath(const Xe_VariantList*, const Xe_Variant& value) {
    XPath = value.ToString();
    return 0;
}
LONG Xe_DatasetComp::get_Editable(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)Editable;
    return 0;
}
LONG Xe_DatasetComp::set_Editable(const Xe_VariantList*, const Xe_Variant& value) {
    Editable = IsOn(value) ? 1 : 0;
    // The flag exists twice, in the component for reading back and in the table. Both are written
    // together, and writing the field alone would let them drift apart.
    DataTable.SetEditableFlag(Editable);
    return 0;
}
LONG Xe_DatasetComp::get_SchemaInfo(const Xe_VariantList*, Xe_Variant& result) {
    result = SchemaInfo;
    return 0;
}
LONG Xe_DatasetComp::set_SchemaInfo(const Xe_VariantList*, const Xe_Variant& value) {
    SchemaInfo = value.ToString();
    return 0;
}
LONG Xe_DatasetComp::get_NameSpaceInfo(const Xe_VariantList*, Xe_Variant& result) {
    result = NameSpaceInfo;
    return 0;
}
LONG Xe_DatasetComp::set_NameSpaceInfo(const Xe_VariantList*, const Xe_Variant& value) {
    NameSpaceInfo = value.ToString();
    // The table's list is built from this text, so it has to be made anew with each change.
    DataTable.MakeNameSpaceList(NameSpaceInfo);
    return 0;
}
LONG Xe_DatasetComp::get_AutoRecalc(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)DataTable.GetAutoRecalcStat();
    return 0;
}
LONG Xe_DatasetComp::set_AutoRecalc(const Xe_VariantList*, const Xe_Variant& value) {
    // The state is kept in the table, where RecalcView reads it. This setter starts no
    // recalculation itself; a later change of GroupKey or PivotKey does, once the state is on.
    DataTable.SetAutoRecalcStat(IsOn(value) ? 1 : 0);
    return 0;
}
LONG Xe_DatasetComp::get_ReverseSubSum(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)DataTable.GetReverseSubSumStat();
    return 0;
}
LONG Xe_DatasetComp::set_ReverseSubSum(const Xe_VariantList*, const Xe_Variant& value) {
    const int on = IsOn(value) ? 1 : 0;
    // An unchanged value returns before the notice, so listeners hear only of real changes.
    if (on == DataTable.GetReverseSubSumStat()) return 0;
    DataTable.SetReverseSubSumStat(on);
    // The stored code and message are passed along again because this is no new load; the reason
    // argument tells listeners that the grouping changed.
    OnLoadCompleted(LastErrorCode, LastErrorMsg, XE_DSLOAD_GROUP);
    return 0;
}
LONG Xe_DatasetComp::get_LastLoadDataOnly(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)LastLoadDataOnly;
    return 0;
}
LONG Xe_DatasetComp::set_LastLoadDataOnly(const Xe_VariantList*, const Xe_Variant& value) {
    const int on = IsOn(value) ? 1 : 0;
    // PriorityRule is rewritten only on a real change. Setting FALSE while the flag is already 0
    // leaves the rule as it stands, even if it is not "Normal".
    if (on == LastLoadDataOnly) return 0;
    LastLoadDataOnly = on;
    PriorityRule = on ? u"LastNew" : u"Normal";
    return 0;
}
LONG Xe_DatasetComp::get_UseClientLayout(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)UseClientLayout;
    return 0;
}
LONG Xe_DatasetComp::set_UseClientLayout(const Xe_VariantList*, const Xe_Variant& value) {
    UseClientLayout = IsOn(value) ? 1 : 0;
    // The table gets the normalized 0 or 1 from the field, so both always receive the same value
    // here.
    DataTable.SetKeepLayout(UseClientLayout);
    return 0;
}

// ---------------------------------------------------------------- keys and views

namespace {

// Keys are only parsed while the settings are still being applied; afterwards the view
// follows them at once unless automatic recalculation is off.
void RecalcView(Xe_DatasetComp& dataset) {
    // Called by set_GroupKey and set_PivotKey after the table has taken the new key and before the
    // notice goes out, so listeners find the view already recomputed.
    Xe_Dataset& table = *dataset.GetSafeDataset();
    if (!table.GetRecalcSwitch() || !table.GetAutoRecalcStat()) return;
    const int code = dataset.DatasetTypeCode;
    // A logical table computes its rows from a bound source; without one there is nothing to work
    // on.
    if (table.IsLogical() && !table.GetBindDataSet()) return;
    // The type code decides first, and the table's own state is asked only while the code is 0.
    // Code 33 recalculates as a pivot, and does nothing if the pivot key is empty. Code 35 takes
    // the local grouping. Code 1, or 0 with neither state set, ends in the plain RecalcGroup.
    if (code == kTypePivot || (code == 0 && table.IsPivot())) {
        if (!table.GetPivotKeyStr().IsEmpty()) table.RecalcPivot();
    } else if (code == kTypeGroup || (code == 0 && table.IsGroup())) {
        table.RecalcGroupLoc();
    } else {
        table.RecalcGroup();
    }
}

} // namespace

LONG Xe_DatasetComp::get_GroupKey(const Xe_VariantList*, Xe_Variant& result) {
    result = DataTable.GetGroupStr();
    return 0;
}
LONG Xe_DatasetComp::set_GroupKey(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // The recalculation and the notice follow whatever the answer is. A positive answer is logged
    // as a collision with the pivot key only after them, and the script still gets 0.
    const int refused = DataTable.SetGroupStr(text);
    RecalcView(*this);
    OnLoadCompleted(LastErrorCode, LastErrorMsg, XE_DSLOAD_GROUP);
    if (refused > 0) Report(*this, kKeyCollision, {u"PivotKey", u"GroupKey", W(text)});
    return 0;
}

LONG Xe_DatasetComp::get_PivotKey(const Xe_VariantList*, Xe_Variant& result) {
    result = PivotKey;
    return 0;
}
LONG Xe_DatasetComp::set_PivotKey(const Xe_VariantList*, const Xe_Variant& value) {
    PivotKey = value.ToString();
    // The text is stored above in any case, but only a pivot or a still undecided type passes it
    // to the table. With code 1 the key can be read back and has no effect on the view.
    if (DatasetTypeCode != kTypePivot && DatasetTypeCode != 0) return 0;
    const int refused = DataTable.SetPivotKeyStr(PivotKey);
    // A negative answer ends the call with success and without recalculation or notice. A positive
    // one goes on and is logged as a collision below.
    if (refused < 0) return 0;
    RecalcView(*this);
    OnLoadCompleted(LastErrorCode, LastErrorMsg, XE_DSLOAD_PIVOT);
    // The texts are swapped compared with set_GroupKey: first the key already in place, then the
    // property being set, then the rejected text.
    if (refused > 0) Report(*this, kKeyCollision, {u"GroupKey", u"PivotKey", W(PivotKey)});
    return 0;
}

LONG Xe_DatasetComp::get_FilterExpr(const Xe_VariantList*, Xe_Variant& result) {
    result = DataTable.GetFilterStr();
    return 0;
}
LONG Xe_DatasetComp::set_FilterExpr(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    DataTable.SetFilterStr(text);
    // For pivot and group types the expression is only kept in the table; it is not run here and
    // no notice is sent.
    if (DatasetTypeCode == kTypePivot || DatasetTypeCode == kTypeGroup) return 0;
    // Listeners are told only when ExprFilter answers nonzero.
    if (ExprFilter(text, 1)) OnLoadCompleted(LastErrorCode, LastErrorMsg, XE_DSLOAD_FILTER);
    return 0;
}

LONG Xe_DatasetComp::get_UpdateControl(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)DataTable.GetUpdate();
    return 0;
}
LONG Xe_DatasetComp::set_UpdateControl(const Xe_VariantList*, const Xe_Variant& value) {
    const int on = IsOn(value) ? 1 : 0;
    // Pivot and filter views keep no changes of their own.
    if (DatasetTypeCode > kTypeLogical && DatasetTypeCode != kTypeGroup) {
        // Codes 33 and 34 end here, while 0, 1, 16, 32 and 35 go on. The refusal also covers
        // switching off, and it is returned as a code and not merely logged.
        Report(*this, kLogicalProperty, {u"UpdateControl"});
        return kLogicalProperty;
    }
    Xe_Container* form = Component.GetOwnerContainer();
    // The warning is for one case only: a change from off to on at run time, in system-log mode,
    // with warnings enabled. It does not stop the change.
    if (!Component.IsDesignTime() && !DataTable.GetUpdate() && on && form &&
        form->IsSystemLogMode() && !xe_platform::WarningsDisabled()) {
        // The locale's code page picks the language: Korean for 949, English for all others.
        const WCHAR* text =
            XeGetLocaleCP() == 949
                ? u" Update Control을 False로 사용 도중 True로 변경하면,\n Kestrova이 비정상 동작을 "
                  u"할수 있습니다. \n UpdateControl의 변경은 True에서 False로만 변경해 "
                  u"사용하십시오."
                : u" If you change UpdateControl from False to True, Kestrova might be abnormal "
                  u"operation.";
        Report(*this, kWarning, {u"Warning", text});
    }
    // This has to come after the check above, which reads the old state with GetUpdate; set
    // earlier, a change from off to on could no longer be recognized.
    DataTable.SetUpdate(on);
    return 0;
}

// ---------------------------------------------------------------- the type

LONG Xe_DatasetComp::get_DatasetType(const Xe_VariantList*, Xe_Variant& result) {
    // Reading the type can settle it. While the code is 0, the first read derives code and name
    // from the present state and keeps them, and later reads repeat them. A plain dataset read
    // once has code 1, so a PivotKey set afterwards is stored but no longer reaches the table.
    if (DatasetTypeCode == 0) {
        if (XmlDataObject) {
            DatasetTypeCode = kTypeWebService;
            DatasetType = u"WebService";
        } else if (SourceDataset) {
            // The pivot key is tested first, so a source with both keys becomes a Pivot. A source
            // with neither becomes a Filter, even if no filter expression is set.
            if (!PivotKey.IsEmpty()) {
                DatasetTypeCode = kTypePivot;
                DatasetType = u"Pivot";
            } else if (!DataTable.GetGroupStr().IsEmpty()) {
                DatasetTypeCode = kTypeGroup;
                DatasetType = u"Group";
            } else {
                DatasetTypeCode = kTypeFilter;
                DatasetType = u"Filter";
            }
        } else {
            DatasetTypeCode = kTypeDataset;
            DatasetType = u"Dataset";
        }
    }
    result = DatasetType;
    return 0;
}

LONG Xe_DatasetComp::set_DatasetType(const Xe_VariantList*, const Xe_Variant& value) {
    // The type is fixed once the settings of the form element are applied.
    if (DataTable.GetRecalcSwitch() && !Component.IsDesignTime()) {
        // The log gets kLogicalExec, but the caller gets -1. Nothing has been changed at this
        // point.
        Report(*this, kLogicalExec, {u"Modifying 'DatasetType' is not allowed on script."});
        return -1;
    }
    const Xe_WString text = value.ToString();
    // The last column marks the types that are views on another dataset; it counts only together
    // with a SourceDataset.
    static const struct {
        const WCHAR* name;
        int code;
        int logical;
    } kTypes[] = {{u"Dataset", kTypeDataset, 0}, {u"WebService", kTypeWebService, 0},
                  {u"Pivot", kTypePivot, 1},     {u"Filter", kTypeFilter, 1},
                  {u"Group", kTypeGroup, 1}};
    // Stays -1 when the name is none of the five, which are compared without regard to case. The
    // type code is then left as it was.
    int found = -1;
    for (int i = 0; i < 5; ++i)
        if (xe_stricmp2W(W(text), kTypes[i].name) == 0) found = i;
    if (DatasetTypeCode != 0) {
        // Naming the current type again returns before the table is told and before the notice, so
        // it has no side effects.
        if (xe_stricmp2W(W(text), W(DatasetType)) == 0) return 0;
        DatasetType = text;
        if (found >= 0) {
            DatasetTypeCode = kTypes[found].code;
            // A view type without a source is not logical: "Filter" with no SourceDataset gives
            // code 34 and flag 0.
            IsLogicalFlag = kTypes[found].logical && SourceDataset ? 1 : 0;
        }
    } else {
        DatasetType = text;
        // Coming from code 0, only the name and code are set; IsLogicalFlag keeps its value.
        if (found >= 0) DatasetTypeCode = kTypes[found].code;
    }
    DataTable.SetLogicalType(DatasetTypeCode);
    // These fields are overwritten, not just passed on, so later notices such as the one in
    // set_GroupKey repeat code 0 and this text until something sets them again.
    LastErrorCode = 0;
    LastErrorMsg = u"Change DatasetType";
    OnLoadCompleted(LastErrorCode, LastErrorMsg, 80);
    if (Component.IsDesignTime()) {
        // The link is made anew for the new type.
        const int loaded = LoadedFlag;
        // The flag is lowered only while the same DataObject text is applied again, then put back,
        // so the component's loaded state survives the change of type.
        LoadedFlag = 0;
        set_DataObject(nullptr, Xe_Variant(DataObject));
        LoadedFlag = loaded;
    }
    return 0;
}

// ---------------------------------------------------------------- methods

LONG Xe_DatasetComp::method_Append(const Xe_VariantList* args, Xe_Variant&) {
    // An address given here replaces ServiceID for good, so a later call without arguments uses it
    // again. An empty or null list leaves ServiceID untouched.
    if (args && args->Count() > 0) ServiceID = ArgText(args, 0);
    const LONG rc = Append();
    // A nonzero code is logged with the component's ID and also returned unchanged, so the script
    // can tell failures apart even when the log is off.
    if (rc) {
        const Xe_WString id = GetID();
        Report(*this, kMethodFailed, {W(id), u"Append"});
    }
    return rc;
}

LONG Xe_DatasetComp::method_Load(const Xe_VariantList* args, Xe_Variant&) {
    if (args && args->Count() > 0) ServiceID = ArgText(args, 0);
    // Differs from method_Append only in the operation it runs; the argument and failure handling
    // must stay alike in both.
    const LONG rc = LoadData(0);
    if (rc) {
        const Xe_WString id = GetID();
        Report(*this, kMethodFailed, {W(id), u"Load"});
    }
    return rc;
}

LONG Xe_DatasetComp::method_IsComposite(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)0;
    return 0;
}

LONG Xe_DatasetComp::method_GetForm(const Xe_VariantList*, Xe_Variant& result) {
    // Without an owner form the result is left as the caller passed it, and the call still
    // succeeds.
    if (Xe_Container* form = Component.GetOwnerContainer()) result.SetObject(form, form, form);
    return 0;
}

LONG Xe_DatasetComp::method_GetType(const Xe_VariantList*, Xe_Variant& result) {
    // This names the kind of component, so a Pivot or Filter answers "Dataset" too. The kind of
    // data is read through DatasetType.
    result = Xe_WString(u"Dataset");
    return 0;
}

LONG Xe_DatasetComp::method_IsLogical(const Xe_VariantList*, Xe_Variant& result) {
    // The flag is written by set_DatasetType. A type that get_DatasetType derives on reading does
    // not change it.
    result = (LONG)IsLogicalFlag;
    return 0;
}
