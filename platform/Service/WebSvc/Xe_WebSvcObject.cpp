// The web-service script object: its tables, properties and methods, synchronous
// and asynchronous calls, and the list a container keeps of them.
#include <xeport/com.h>
#include <xeport/user.h>

#include <atomic>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XeClassLib/Xe_MessageList.h"
#include "platform/Xe_ScriptTables.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_Thread.h"
#include "XePlatformLib/Xe_WebSvcValues.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// These codes serve both as messages and as return values. kFault is also compared with the
// client's last error, to tell a fault answered by the service from a call that failed otherwise.
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr LONG kNotObject = XE_MSG_NOT_AN_OBJECT;
constexpr LONG kCreateFailed = XE_MSG_OBJECT_CREATE;
constexpr LONG kHandOver = XE_MSG_SERVICE_DATA_OBJECT;
constexpr LONG kFault = XE_MSG_SERVICE_FAULT;
constexpr LONG kNoSuchObject = XE_MSG_NO_INPUT_DATASET;
const char kSource[] = "Xe_WebSvcObject";

// The cast picks the member function by its pasted name and turns it into the base-class member
// pointer the tables hold. Such a pointer may be called only on an object that really is an
// Xe_WebSvcObject.
#define XE_WS_GET(fn) static_cast<Xe_Object::Xe_PropGetter>(&Xe_WebSvcObject::get_##fn)
#define XE_WS_SET(fn) static_cast<Xe_Object::Xe_PropSetter>(&Xe_WebSvcObject::set_##fn)
// One name gives both the script spelling and the get_ and set_ functions, so a new row needs both
// functions under exactly that name.
#define XE_WS_ROW(name, kind, choices, text)                                                   \
    {u"" #name, XE_WS_GET(name), XE_WS_SET(name), -1, 0, 0, kind, choices, u"", 0, text, 5}
#define XE_WS_METHOD(fn) static_cast<Xe_Object::Xe_MethodFunc>(&Xe_WebSvcObject::method_##fn)

_EXPR_OBJPROP_INFO g_props[] = {
    XE_WS_ROW(ID, 1, u"", u"id prop"),
    XE_WS_ROW(WSDL, 8, u"", u"WSDL prop"),
    XE_WS_ROW(TimeOut, 1, u"", u"TimeOut prop"),
    XE_WS_ROW(AuthUser, 1, u"", u"AuthUser prop"),
    XE_WS_ROW(AuthPassword, 1, u"", u"AuthPassword prop"),
    XE_WS_ROW(UseWaitCursor, 2, u"TRUE", u"UseWaitCursor prop"),
    XE_WS_ROW(UseDecodeValue, 2, u"TRUE", u"UseDecodeValue prop"),
    XE_WS_ROW(UsePrefix, 2, u"FALSE", u"UsePrefix prop"),
    XE_WS_ROW(ChangeLocation, 1, u"", u"ChangeLocation prop"),
};
constexpr int kPropCount = sizeof g_props / sizeof g_props[0];
// Stops the build when a row is added or removed without this number being changed too.
static_assert(kPropCount == 9);

_EXPR_OBJMETHOD_INFO g_methods[] = {
    {u"CallService", XE_WS_METHOD(CallService), -1, 3, 1,
     u"CallService(DataObject,strMethod,ArgVal[,ArgVal1])"},
    {u"CallServiceASync", XE_WS_METHOD(CallServiceASync), -1, 3, 1,
     u"CallServiceAsync(DataObject,Callback,strMethod,ArgVal[,ArgVal1])"},
    {u"GetLastErrorCode", XE_WS_METHOD(GetLastErrorCode), -1, 0, 1, u"GetLastErrorCode()"},
    {u"GetLastErrorMsg", XE_WS_METHOD(GetLastErrorMsg), -1, 0, 1, u"GetLastErrorMsg()"},
    {u"CreateObj", XE_WS_METHOD(CreateObj), -1, 1, 1, u"CreateObj(strType[,nCnt])"},
    {u"CreateMethodObj", XE_WS_METHOD(CreateMethodObj), -1, 1, 1, u"CreateMethodObj(strMethodName)"},
    {u"IsSoapFault", XE_WS_METHOD(IsSoapFault), -1, 0, 1, u"IsSoapFault()"},
};
constexpr int kMethodCount = sizeof g_methods / sizeof g_methods[0];
static_assert(kMethodCount == 7);

// FireOnFail looks this row up by the number 99909 and takes the event name from it, so the two
// places must change together.
_EXPR_OBJEVENT_INFO g_events[] = {
    {99909, u"OnError", 2, 0, u"OnError(obj,nErrorCode,strErrorMsg)", 1},
};
constexpr int kEventCount = 1;

// Defined after the three arrays because it is built from them, and objects in one source file are
// initialised in the order of their definitions.
Xe_ExprTables g_tables(g_props, kPropCount, g_methods, kMethodCount, g_events, kEventCount);

using xe_text::W;

// A null argument list counts as empty, so callers can test the count before they index.
int ArgCount(const Xe_VariantList* args) { return args ? args->Count() : 0; }

// The cast to unsigned shows a negative code as its bit pattern: -1 becomes "ffffffff". Eight
// digits and the terminator fit well within the 16 bytes.
Xe_WString Hex(LONG v) {
    char b[16];
    std::snprintf(b, sizeof b, "%x", (unsigned)v);
    return Xe_WString(b, -1, 0);
}
// The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes are enough.
Xe_WString Dec(LONG v) {
    char b[16];
    std::snprintf(b, sizeof b, "%d", (int)v);
    return Xe_WString(b, -1, 0);
}

// Atomic, so the finder can be replaced on one thread while another reads it.
std::atomic<Xe_WebSvcResultWindowFinder> g_finder{nullptr};

// Gives null for a value that is no object, for an empty holder and for an object of another
// class; dynamic_cast makes the last test. ReadCall turns each of these into the same message.
Xe_DataObject* DataObjectOf(const Xe_Variant& v) {
    if (v.vt != XE_VAR_OBJECT) return nullptr;
    const Xe_ObjectHolder* h = v.GetConstObject();
    return h ? dynamic_cast<Xe_DataObject*>(h->GetObjectW()) : nullptr;
}

} // namespace

// Setting null removes the finder. XeFindWebSvcResultWindow then returns null and CallServiceASync
// refuses its calls.
void XeSetWebSvcResultWindowFinder(Xe_WebSvcResultWindowFinder finder) {
    g_finder.store(finder);
}

HWND XeFindWebSvcResultWindow(Xe_Container* container) {
    // Loaded once, so the pointer tested is the pointer called even if another finder is stored in
    // between.
    Xe_WebSvcResultWindowFinder f = g_finder.load();
    return f && container ? f(container) : nullptr;
}

Xe_WebServiceParam::Xe_WebServiceParam() {}
Xe_WebServiceParam::~Xe_WebServiceParam() {}

// The form is cleared before anything else, so a second call does nothing. The serial was noted
// when the cursor was set; checking it along with the address keeps a form that has ended
// meanwhile from being touched. A record that set no cursor has no form and is left alone.
void Xe_WebServiceParam::GiveBackWaitCursor() {
    Xe_Container* form = pCursorForm;
    pCursorForm = nullptr;
    if (form && Xe_Object::IsValid(form, nCursorSerial)) form->SetWaitCursor(0);
}

// ---------------------------------------------------------------- construction

Xe_WebSvcObject::Xe_WebSvcObject()
    : m_pOptions(new Options), m_alive(std::make_shared<Xe_WebSvcObject*>(this)) {}

// Records of running calls share the m_alive cell. Clearing it tells OnAsyncResult that this
// object has ended, so a late answer is dropped instead of reaching freed memory.
Xe_WebSvcObject::~Xe_WebSvcObject() {
    *m_alive = nullptr;
    delete m_pOptions;
}

void Xe_WebSvcObject::SetWebSvcObject(const Xe_WString& id) {
    m_strObjectId = id;
    m_component.SetID(id);
}

// Keeps the id in this object and in the component, and returns the component's result, which
// set_ID tests. A null id is stored as an empty one.
LONG Xe_WebSvcObject::SetID(const WCHAR* id) {
    m_strObjectId = Xe_WString(id ? id : u"");
    return m_component.SetID(m_strObjectId);
}

// The component's id is the one reported, not m_strObjectId, so the two must be set together as
// SetID and SetWebSvcObject do.
Xe_WString Xe_WebSvcObject::GetID() const {
    return m_component.GetID();
}

// Sets up the component and the parent first, then applies the attributes one by one. A null
// container returns 1 with nothing set up, the same value as a completed run, so the result does
// not tell the two apart.
LONG Xe_WebSvcObject::Init(Xe_Container* container, const Xe_NamedStrList* attributes,
                           const Xe_DOMElement*) {
    if (!container) return 1;
    if (attributes) m_component.SetArgList(*attributes);
    m_component.InitObject(container, Xe_WString(u"ServiceObject"));
    SetParent(container);
    for (int i = 0, n = attributes ? attributes->Count() : 0; i < n; ++i) {
        const Xe_NamedStr* pair = attributes->GetItem(i);
        if (!pair) continue;
        // An attribute named after an event holds a script function's name. It is kept as plain
        // text and must not go on to SetProperty, where the container would first evaluate it as a
        // property value.
        if (const _EXPR_OBJEVENT_INFO* row = FindObjEventInfo(pair->Id())) {
            m_eventFunctions.AddStr(Xe_WString(row->name), pair->Str(), 0);
            continue;
        }
        SetProperty(pair->Id(), nullptr, Xe_Variant(container->GetPropValue(pair->Str())));
    }
    return 1;
}

// Lists only settings that differ from what their absence means: a timeout of -1, a wait cursor or
// decoding switched on, and empty texts are left out. With TimeOut 30 and UseWaitCursor 0, for
// example, the list gains "TimeOut" 30 and "UseWaitCursor" "False".
void Xe_WebSvcObject::OnReqCache(Xe_NamedStrList& list) {
    if (!m_strObjectId.IsEmpty()) list.AddStr(Xe_WString(u"Id"), m_strObjectId, 0);
    if (!m_strWSDL.IsEmpty()) list.AddStr(Xe_WString(u"WSDL"), m_strWSDL, 0);
    if (m_nTimeOut != -1) list.AddStr(Xe_WString(u"TimeOut"), (int)m_nTimeOut, 0);
    if (!m_strAuthUser.IsEmpty()) list.AddStr(Xe_WString(u"AuthUser"), m_strAuthUser, 0);
    if (!m_nUseWaitCursor) list.AddStr(Xe_WString(u"UseWaitCursor"), Xe_WString(u"False"), 0);
    if (!m_pOptions->nUseDecodeValue)
        list.AddStr(Xe_WString(u"UseDecodeValue"), Xe_WString(u"False"), 0);
    if (m_pOptions->nUsePrefix == 1) list.AddStr(Xe_WString(u"UsePrefix"), Xe_WString(u"True"), 0);
    if (!m_pOptions->strChangeLocation.IsEmpty())
        list.AddStr(Xe_WString(u"ChangeLocation"), m_pOptions->strChangeLocation, 0);
}

// Event functions are written as attributes under their event names, the form in which Init
// recognises them again through FindObjEventInfo.
LONG Xe_WebSvcObject::SaveXML(Xe_DOMElement& parent, const Xe_WString& tag) {
    Xe_DOMElement element;
    element.SetTag(tag);
    element.AddAttrStr(Xe_WString(u"Id"), GetID(), 1);
    OnReqCache(*element.AllocAttrList());
    for (int i = 0, n = m_eventFunctions.Count(); i < n; ++i)
        if (const Xe_NamedStr* pair = m_eventFunctions.GetItem(i))
            element.AddAttrStr(pair->Id(), pair->Str(), 0);
    parent.AddChildElement(element);
    return 0;
}

// Passes on the result of XeReportToContainer, so a script method can report and leave in one
// statement. Callers with a fixed return code ignore it and return their own.
LONG Xe_WebSvcObject::Report(LONG code, std::initializer_list<const WCHAR*> texts) const {
    return XeReportToContainer(GetContainer(), kSource, __LINE__, code, texts);
}

// ---------------------------------------------------------------- tables and script access

XE_FORM_OBJECT_SCRIPT_MEMBERS(Xe_WebSvcObject, g_tables)

LONG Xe_WebSvcObject::get_ID(const Xe_VariantList*, Xe_Variant& v) {
    v = GetID();
    return 0;
}
LONG Xe_WebSvcObject::set_ID(const Xe_VariantList*, const Xe_Variant& v) {
    // Any negative result of SetID becomes -2 for the script; everything else counts as success.
    return SetID(W(v.ToString())) < 0 ? -2 : 0;
}
LONG Xe_WebSvcObject::get_WSDL(const Xe_VariantList*, Xe_Variant& v) {
    v = m_strWSDL;
    return 0;
}
LONG Xe_WebSvcObject::set_WSDL(const Xe_VariantList*, const Xe_Variant& v) {
    m_strWSDL = v.ToString();
    // CallService does not pass the description on itself, so the client has to learn of a new one
    // here.
    m_client.SetWSDL(m_strWSDL);
    return 0;
}
LONG Xe_WebSvcObject::get_TimeOut(const Xe_VariantList*, Xe_Variant& v) {
    v = m_nTimeOut;
    return 0;
}
LONG Xe_WebSvcObject::set_TimeOut(const Xe_VariantList*, const Xe_Variant& v) {
    m_nTimeOut = v.ToInteger();
    return 0;
}
LONG Xe_WebSvcObject::get_AuthUser(const Xe_VariantList*, Xe_Variant& v) {
    v = m_strAuthUser;
    return 0;
}
LONG Xe_WebSvcObject::set_AuthUser(const Xe_VariantList*, const Xe_Variant& v) {
    m_strAuthUser = v.ToString();
    return 0;
}
LONG Xe_WebSvcObject::get_AuthPassword(const Xe_VariantList*, Xe_Variant& v) {
    v = m_strAuthPassword;
    return 0;
}
LONG Xe_WebSvcObject::set_AuthPassword(const Xe_VariantList*, const Xe_Variant& v) {
    m_strAuthPassword = v.ToString();
    return 0;
}
LONG Xe_WebSvcObject::get_UseWaitCursor(const Xe_VariantList*, Xe_Variant& v) {
    v = (LONG)m_nUseWaitCursor;
    return 0;
}
LONG Xe_WebSvcObject::set_UseWaitCursor(const Xe_VariantList*, const Xe_Variant& v) {
    const Xe_WString t = v.ToString();
    // Anything but "TRUE" or "1" switches the cursor off, even "2" or "yes". The value is thus
    // stored as exactly 0 or 1, which the tests for 1 in the two call methods rely on.
    m_nUseWaitCursor = xe_stricmp2W(W(t), u"TRUE") == 0 || xe_stricmp2W(W(t), u"1") == 0;
    return 0;
}
LONG Xe_WebSvcObject::get_UseDecodeValue(const Xe_VariantList*, Xe_Variant& v) {
    v = (LONG)m_pOptions->nUseDecodeValue;
    return 0;
}
LONG Xe_WebSvcObject::set_UseDecodeValue(const Xe_VariantList*, const Xe_Variant& v) {
    m_pOptions->nUseDecodeValue = (int)v.ToInteger();
    return 0;
}
LONG Xe_WebSvcObject::get_UsePrefix(const Xe_VariantList*, Xe_Variant& v) {
    v = (LONG)m_pOptions->nUsePrefix;
    return 0;
}
LONG Xe_WebSvcObject::set_UsePrefix(const Xe_VariantList*, const Xe_Variant& v) {
    m_pOptions->nUsePrefix = (int)v.ToInteger();
    return 0;
}
LONG Xe_WebSvcObject::get_ChangeLocation(const Xe_VariantList*, Xe_Variant& v) {
    v = m_pOptions->strChangeLocation;
    return 0;
}
LONG Xe_WebSvcObject::set_ChangeLocation(const Xe_VariantList*, const Xe_Variant& v) {
    m_pOptions->strChangeLocation = v.ToString();
    return 0;
}

// Copies the settings at the moment of the call. An asynchronous call keeps this copy in its
// record, so a property changed while it runs takes effect only from the next call on.
Xe_WebSvcCallOptions Xe_WebSvcObject::GetCallOptions() const {
    Xe_WebSvcCallOptions o;
    o.nTimeOut = m_nTimeOut;
    o.strAuthUser = m_strAuthUser;
    o.strAuthPassword = m_strAuthPassword;
    o.bUseDecodeValue = m_pOptions->nUseDecodeValue;
    o.bUsePrefix = m_pOptions->nUsePrefix;
    o.strChangeLocation = m_pOptions->strChangeLocation;
    o.strServiceId = GetID();
    return o;
}

// ---------------------------------------------------------------- methods

LONG Xe_WebSvcObject::ReadCall(const Xe_VariantList* args, int first, const WCHAR* usage,
                               const WCHAR* function, Xe_DataObject*& data, Xe_WString& method,
                               XE_METHODPARAMTYPE& kind, Xe_WebSvcParamInfoList& params,
                               Xe_WebSvcParamInfo& header) {
    const Xe_WString id = GetID();
    // first is the number of fixed arguments, and the method always stands last among them.
    // CallService passes 2 (data object, method); CallServiceASync passes 3 (data object,
    // callback, method). The values to send start at index first.
    if (ArgCount(args) < first) return Report(kBadArgument, {W(id), usage});
    data = DataObjectOf((*args)[0]);
    if (!data) {
        // The message carries kNotObject, while the caller receives kBadArgument.
        Report(kNotObject, {function, u"DataObjectObj)"});
        return kBadArgument;
    }
    const Xe_Variant& m = (*args)[first - 1];
    // Applies to values given one by one; a method object replaces it with its own kind below. The
    // callers leave their variable unset, so it has to be filled before either path returns 0.
    kind = XE_METHODPARAM_WRAPPED;
    if (Xe_CallWebSVCObj* call = Xe_CallWebSVCObj::FromVariant(m)) {
        // The call names the method it was asked for and sends what its
        // properties filled in; a method object that was never touched is
        // resolved here so that its description is sent.
        call->Init();
        Xe_WebSvcMethodInfo& info = call->GetMethod();
        method = info.m_strName.IsEmpty() ? call->GetRequestedName() : info.m_strName;
        kind = info.m_nParamType;
        header = info.m_Header;
        params.Assign(info.m_ParamList);
        // Leaves before the loop below, so script arguments that follow a method object are not
        // read.
        return 0;
    }
    method = m.ToString();
    // Each remaining argument becomes a parameter with only its value set, in script order. For
    // CallService(data, "Add", 2, 3) first is 2 and the count 4, so indexes 2 and 3 give two
    // parameters.
    for (int i = first; i < args->Count(); ++i) {
        Xe_WebSvcParamInfo p;
        p.m_Value = (*args)[i];
        params.Add(p);
    }
    return 0;
}

LONG Xe_WebSvcObject::method_CallService(const Xe_VariantList* args, Xe_Variant& result) {
    Xe_DataObject* data = nullptr;
    Xe_WString method;
    XE_METHODPARAMTYPE kind;
    Xe_WebSvcParamInfoList params;
    Xe_WebSvcParamInfo header;
    const LONG rc = ReadCall(args, 2, u"CallService(DataObjectObj, strMethod, Arg1, Arg2)",
                             u"CallService", data, method, kind, params, header);
    if (rc != 0) return rc;
    // The script gets 1 or 0 in the result, while the return value stays 0 because the call itself
    // was well formed. A SOAP fault whose dataset loads also gives 1, so a script must ask
    // IsSoapFault to notice it.
    result = (LONG)(CallService(data, method, kind, params, header) == 0 ? 1 : 0);
    return 0;
}

LONG Xe_WebSvcObject::method_CallServiceASync(const Xe_VariantList* args, Xe_Variant&) {
    Xe_DataObject* data = nullptr;
    Xe_WString method;
    XE_METHODPARAMTYPE kind;
    Xe_WebSvcParamInfoList params;
    Xe_WebSvcParamInfo header;
    const LONG rc =
        ReadCall(args, 3, u"CallServiceASync(DataObjectObj,CallBack,strMethod,ArgVar[,ArgVar])",
                 u"CallServiceASync", data, method, kind, params, header);
    if (rc != 0) return rc;
    // Index 1 is known to exist because ReadCall has refused fewer than three arguments. The
    // return value is not used; a refused call shows itself through its report.
    CallServiceASync(data, (*args)[1].ToString(), method, kind, params, header);
    return 0;
}

LONG Xe_WebSvcObject::method_GetLastErrorCode(const Xe_VariantList*, Xe_Variant& result) {
    // The client holds the last error for both kinds of call: CallBackFromMainWnd copies an
    // asynchronous call's error into it when the answer arrives.
    result = (LONG)m_client.GetLastErrorCode();
    return 0;
}
LONG Xe_WebSvcObject::method_GetLastErrorMsg(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString msg;
    m_client.GetLastErrorMsg(msg);
    result = msg;
    return 0;
}
LONG Xe_WebSvcObject::method_IsSoapFault(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)(m_client.GetLastErrorCode() == (int)kFault ? 1 : 0);
    return 0;
}

LONG Xe_WebSvcObject::method_CreateObj(const Xe_VariantList* args, Xe_Variant& result) {
    const Xe_WString id = GetID();
    if (ArgCount(args) < 1) return Report(kBadArgument, {W(id), u"CreateObj(strType[,nCnt])"});
    // The description is loaded before any object is made, because the new objects work with this
    // object's client. A failed load ends the method with a report and no result.
    if (LoadWSDL(0) != 0) return Report(kCreateFailed, {u"1.CreateObj", u"CreateObj"});
    const Xe_WString type = (*args)[0].ToString();
    // Without a second argument the count is 0 and the result is one object. From 1 upwards it is
    // a list, so CreateObj(type, 1) gives a list holding one object and not the object itself.
    const LONG count = args->Count() > 1 ? (*args)[1].ToInteger() : 0;
    Xe_Container* container = GetContainer();
    auto make = [&](Xe_Variant& out) {
        auto* object = new Xe_ComplexObject(this, &m_client, type);
        out.SetObject(container, nullptr, object);
        // Gives back the creator's reference once the variant holds the object; without it the
        // object would outlive its last user.
        object->Release();
    };
    if (count < 1) {
        make(result);
        return 0;
    }
    Xe_VariantList items;
    for (LONG i = 0; i < count; ++i) {
        Xe_Variant item;
        // Called once per item, so the list holds separate objects and filling one leaves the
        // others unchanged.
        make(item);
        items.Add(item);
    }
    result = Xe_Variant(items);
    return 0;
}

LONG Xe_WebSvcObject::method_CreateMethodObj(const Xe_VariantList* args, Xe_Variant& result) {
    const Xe_WString id = GetID();
    if (ArgCount(args) < 1)
        return Report(kBadArgument, {W(id), u"CreateMethodObj(strMethodName)"});
    if (LoadWSDL(0) != 0) return Report(kCreateFailed, {u"1.CreateMethodObj", u"CreateMethodObj"});
    // The object gets the address of this object's client, not a copy, so it works from the
    // description loaded just above.
    auto* object = new Xe_CallWebSVCObj(this, &m_client, (*args)[0].ToString());
    result.SetObject(GetContainer(), nullptr, object);
    object->Release();
    return 0;
}

// ---------------------------------------------------------------- calls

LONG Xe_WebSvcObject::LoadWSDL(int flag) {
    // Handed over again before each load, so the client always loads the description named by the
    // current property.
    m_client.SetWSDL(m_strWSDL);
    return m_client.LoadWSDL(flag);
}

LONG Xe_WebSvcObject::CallService(Xe_DataObject* data, const Xe_WString& method,
                                  XE_METHODPARAMTYPE kind, Xe_WebSvcParamInfoList& args,
                                  const Xe_WebSvcParamInfo& header) {
    Xe_Container* container = GetContainer();
    // Decided once, so that switching the cursor on and off stays paired even if the property
    // changes during the call. Each way out below has to give the cursor back, and so must any
    // return added later.
    const bool cursor = m_nUseWaitCursor == 1 && container;
    if (cursor) container->SetWaitCursor(1);
    const LONG rc = m_client.CallService(GetCallOptions(), data, method, kind, args, header);
    const Xe_WString id = GetID();
    const Xe_WString dataId = data ? data->GetID() : Xe_WString();
    // A SOAP fault is an answer too: it passes this test and goes on to the dataset load. Only
    // other failures end here. The digit before "system errorcode" tells the stage: 1 for the
    // call, 2 for the load after it, 3 for the load after an asynchronous call.
    if (rc != 0 && m_client.GetLastErrorCode() != (int)kFault) {
        if (cursor) container->SetWaitCursor(0);
        Xe_WString detail = id;
        detail += Xe_WString(u",1.system errorcode=");
        detail += Dec(rc);
        Report(kHandOver, {W(detail), W(dataId)});
        return kHandOver;
    }
    // Without a data object there is nothing to load and the call counts as complete.
    const LONG reload = data ? data->LoadDataset() : 0;
    if (cursor) container->SetWaitCursor(0);
    if (reload != 0) {
        Xe_WString detail = id;
        detail += Xe_WString(u",2.system errorcode=");
        detail += Hex(reload);
        Report(kHandOver, {W(detail), W(dataId)});
        return kHandOver;
    }
    return 0;
}

namespace {

// Runs on the call's own thread and works only on the record, whose client, options and arguments
// are copies. The service object, the data object and the form are left to the thread that
// receives the result.
void CallProc(void* parameter) {
    auto* record = static_cast<Xe_WebServiceParam*>(parameter);
    // COM has to be initialised on each thread that uses it. CoUninitialize at the end balances
    // this call.
    CoInitialize(nullptr);
    record->nResult = record->client.CallServiceKeep(record->options, record->answer,
                                                     record->strMethod, record->nKind,
                                                     record->args, record->header);
    // The error is stored in the record before the hand-over, because afterwards another thread
    // may already have deleted the record.
    record->nErrorCode = record->client.GetLastErrorCode();
    record->client.GetLastErrorMsg(record->strError);
    Xe_WebSvcObject::RecvResult(record);
    CoUninitialize();
}

} // namespace

LONG Xe_WebSvcObject::CallServiceASync(Xe_DataObject* data, const Xe_WString& callback,
                                       const Xe_WString& method, XE_METHODPARAMTYPE kind,
                                       const Xe_WebSvcParamInfoList& args,
                                       const Xe_WebSvcParamInfo& header) {
    Xe_Container* container = GetContainer();
    // Looked up before the record is made and the cursor set, so a refusal has nothing to undo.
    const HWND window = XeFindWebSvcResultWindow(container);
    const Xe_WString id = GetID();
    const Xe_WString dataId = data ? data->GetID() : Xe_WString();
    if (!window) {
        // Nothing could take the result back to this thread: the call is refused.
        Xe_WString detail = id;
        detail += Xe_WString(u",no window for the result");
        Xe_Result r;
        r.AddMsg((int)kHandOver, kSource, __LINE__, W(detail), W(dataId), (const WCHAR*)nullptr);
        // Also placed in the client, so GetLastErrorCode and GetLastErrorMsg show the refusal and
        // not an older call's outcome.
        m_client.SetError((int)kHandOver, r);
        Report(kHandOver, {W(detail), W(dataId)});
        return kHandOver;
    }
    auto* record = new Xe_WebServiceParam;
    // The cursor stays on after this method returns. The record remembers the form and its serial
    // so that GiveBackWaitCursor can find it when the answer arrives.
    if (m_nUseWaitCursor == 1 && container) {
        container->SetWaitCursor(1);
        record->pCursorForm = container;
        record->nCursorSerial = container->GetSerial();
    }
    // The record shares the cell and not a bare pointer, so it can tell later whether this object
    // still exists.
    record->service = m_alive;
    // The handle plays the same part for the data object. Without a data object it is empty, and
    // CallBackFromMainWnd then ends the call with -1 and runs no callback.
    record->data = data ? data->GetHandle() : Xe_DataObjectHandle();
    record->strCallback = callback;
    record->strMethod = method;
    record->nKind = kind;
    record->header = header;
    // The values are the call's own: the script may change its objects meanwhile.
    for (int i = 0; i < args.Count(); ++i)
        if (const Xe_WebSvcParamInfo* p = args.GetItem(i)) record->args.Add(*p);
    m_client.SetWSDL(m_strWSDL);
    // The thread works on a copy, leaving this object's client free for other calls. The
    // description is set first so that the copy carries it.
    record->client = m_client;
    record->options = GetCallOptions();
    record->hWnd = window;
    Xe_Thread thread;
    // Once the thread has started, the record belongs to it and may already be gone, so nothing
    // below touches it on success. If the start fails the record is still owned here, and the
    // cursor is given back before it is deleted.
    if (thread.CreateThread(CallProc, record, 0, 1) != 0) {
        record->GiveBackWaitCursor();
        delete record;
        Report(kHandOver, {W(id), W(dataId)});
        return kHandOver;
    }
    return 0;
}

// Called at the end of the call's thread to pass on ownership of the record. After a successful
// post the receiving window's thread owns it; after a refusal it goes to XeHoldRefusedWebSvcResult
// if that accepts it, and is deleted here otherwise.
void Xe_WebSvcObject::RecvResult(Xe_WebServiceParam* record) {
    // Posted once. A window that refuses it while its thread clears keeps it to give the
    // wait cursor back there; a window gone leaves the record to this thread.
    const int posted =
        record->hWnd ? XePostHandOver(record->hWnd, XE_WM_WEBSVC_RESULT, 0, (LPARAM)record) : -1;
    if (posted > 0) return;
    if (!record->hWnd || !XeHoldRefusedWebSvcResult(record->hWnd, record)) delete record;
}

// Takes over the record that RecvResult posted in lParam. From here on it is deleted exactly once,
// either below or by CallBackFromMainWnd.
LRESULT Xe_WebSvcObject::OnAsyncResult(WPARAM, LPARAM lParam) {
    auto* record = reinterpret_cast<Xe_WebServiceParam*>(lParam);
    if (!record) return 0;
    // Two things can be missing: the shared cell itself, or the object it pointed to, which the
    // destructor sets to null. Both count as an ended service.
    Xe_WebSvcObject* service = record->service ? *record->service : nullptr;
    if (!service) {
        // The object ended before its answer: the answer is dropped, the cursor not.
        record->GiveBackWaitCursor();
        delete record;
        return 0;
    }
    return (LRESULT)service->CallBackFromMainWnd(record);
}

// Completes an asynchronous call in a fixed order: take over the error, attach the answer, load
// the dataset, give the cursor back, then tell the script. It owns the record and deletes it on
// each way out.
LONG Xe_WebSvcObject::CallBackFromMainWnd(Xe_WebServiceParam* record) {
    if (!record) return -1;
    Xe_DataObject* data = record->data ? *record->data : nullptr;
    // The data object may have ended while the call ran, and an answer meant for another service
    // object is not accepted. Either way the script is not called.
    if (!data || !record->service || *record->service != this) {
        record->GiveBackWaitCursor();
        delete record;
        return -1;
    }
    // The call ran on its own copy of the client, which started from this one's
    // last error: its last error is now this object's.
    m_client.AdoptError(record->nErrorCode, record->strError);
    // The answer is given to the data object here, on its own thread.
    m_client.AttachAnswer(record->answer, data, GetID());
    Xe_Container* container = GetContainer();
    const LONG reload = data->LoadDataset();
    // Given back before any report or script function runs, so neither has to work under the wait
    // cursor.
    record->GiveBackWaitCursor();
    const Xe_WString id = GetID();
    // After a SOAP fault a failed load is not reported here. The method goes on, and the script
    // learns of the fault from its arguments.
    if (reload != 0 && m_client.GetLastErrorCode() != (int)kFault) {
        Xe_WString detail = id;
        detail += Xe_WString(u",3.system errorcode=");
        detail += Hex(reload);
        Report(kHandOver, {W(detail), W(data->GetID())});
        delete record;
        return kHandOver;
    }
    // The script function gets three arguments: the method's name, 0 or -1, and the error text.
    // Any nonzero result becomes -1, so a call to "GetRate" that ended with 5 arrives as
    // "GetRate", -1 and the text.
    Xe_VariantList list;
    list.Add(Xe_Variant(record->strMethod));
    list.Add(Xe_Variant((LONG)(record->nResult == 0 ? 0 : -1)));
    list.Add(Xe_Variant(record->strError));
    LONG rc = 0;
    // A named callback is called if there is a container, and the event is fired only when no
    // callback was named. With a callback but no container nothing runs and the result stays 0.
    if (container && !record->strCallback.IsEmpty()) {
        Xe_Variant value;
        rc = container->GetScriptFuncValue(record->strCallback, &list, value);
    } else if (record->strCallback.IsEmpty()) {
        rc = FireOnFail(list);
    }
    // Only now, because the callback's name is read from the record up to this point.
    delete record;
    return rc;
}

// Fires the event for a call made without a callback, whether it succeeded or failed; the script
// tells the two apart by the second argument. Without a container there is nobody to tell and the
// result is 0.
LONG Xe_WebSvcObject::FireOnFail(Xe_VariantList& args) {
    Xe_Container* container = GetContainer();
    if (!container) return 0;
    XE_SENDMSG message;
    message.sender.SetObject(container, this, this);
    const int row = FindEvent(99909);
    if (row >= 0) message.strEventName = Xe_WString(g_tables.Events()[row].name);
    // Looks up the function by the event name, under which Init stored it, so the name has to be
    // set first.
    message.strFunction = GetEventFunction(message.strEventName);
    message.pArgs = &args;
    const LONG answer = container->FireEvent(message);
    // A nonzero answer from the event is itself passed to the container as an error under this
    // object's id, and also returned to the caller.
    if (answer != 0) {
        Xe_Result result;
        result.AddMsg((int)answer, kSource, __LINE__, (const WCHAR*)nullptr);
        container->FireOnError(GetID(), result);
    }
    return answer;
}

// ---------------------------------------------------------------- the list

int Xe_WebSvcObjectList::Add(Xe_WebSvcObject* object) {
    return Xe_PtrList::Add(object);
}

// Returns the index of the first object with this id, or -1. Empty slots are skipped.
int Xe_WebSvcObjectList::FindId(const Xe_WString& id) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        const Xe_WebSvcObject* item = GetItem(i);
        if (item && xe_stricmpW(W(item->GetID()), W(id)) == 0) return i;
    }
    return -1;
}

Xe_WebSvcObject* Xe_WebSvcObjectList::GetItem(const Xe_WString& id) const {
    const int i = FindId(id);
    return i >= 0 ? GetItem(i) : nullptr;
}

// Searches on its own with xe_stricmp2W instead of going through FindId. A null id is treated as
// an empty one and so can find an object whose id is empty.
Xe_WebSvcObject* Xe_WebSvcObjectList::GetItem(const WCHAR* id) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_WebSvcObject* item = GetItem(i);
        if (item && xe_stricmp2W(W(item->GetID()), id ? id : u"") == 0) return item;
    }
    return nullptr;
}

// The list owns its objects: the object is destroyed along with its entry, and pointers to it kept
// elsewhere end here. An unknown id returns kNoSuchObject and changes nothing.
LONG Xe_WebSvcObjectList::Delete(const Xe_WString& id, int mode) {
    const int i = FindId(id);
    if (i < 0) return kNoSuchObject;
    Xe_WebSvcObject* item = GetItem(i);
    delete item;
    return Xe_PtrList::Delete(i, mode);
}

LONG Xe_WebSvcObjectList::DeleteObject(const Xe_WString& id) {
    return Delete(id, 1);
}

// Copies pointers, not objects, so afterwards both lists name the same objects. Delete and Clear
// destroy what they remove, so only one of the two lists may be used to destroy them.
int Xe_WebSvcObjectList::Append(const Xe_WebSvcObjectList& other) {
    for (int i = 0; i < other.Count(); ++i) Xe_PtrList::Add(other.GetItem(i));
    return Count();
}

void Xe_WebSvcObjectList::Clear() {
    // Goes from the last entry to the first, so a removal does not shift entries still to be
    // visited. Each entry leaves the list before its object is deleted, so the list never holds a
    // pointer to a destroyed object here.
    for (int i = Count() - 1; i >= 0; --i) {
        Xe_WebSvcObject* item = GetItem(i);
        Xe_PtrList::Delete(i, 1);
        delete item;
    }
}
