// The XML data object: its script tables, properties and methods, the document it
// attaches, its contents from the form, its events and its form element.
#include <xeport/comptr.h>
#include <xeport/msxml.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XeClassLib/Xe_MessageList.h"
#include "platform/Xe_PlatformPrivate.h"
#include "platform/Xe_ScriptTables.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_Variable.h"
#include "XePlatformLib/Xe_WebSvcClient.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// These codes go to Report or to the container. kContentsFailed is also what SetContents returns
// for a refused text, and kParseFailed is also stored as the last error code, where scripts read
// it.
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr LONG kMethodFailed = XE_MSG_METHOD_FAILED;
constexpr LONG kContentsFailed = XE_MSG_CONTENTS_LOAD;
constexpr LONG kNodeFailed = XE_MSG_XML_NODE_CREATE;
constexpr LONG kSelectFailed = XE_MSG_XPATH_SELECT;
constexpr LONG kParseFailed = XE_MSG_DATA_OBJECT_PARSE;
constexpr LONG kNoDocument = XE_MSG_EMPTY_XML_DOM;
constexpr LONG kXmlFileFailed = XE_MSG_XML_LOAD;
const char kSource[] = "Xe_DataObject";

// The accessors are members of Xe_DataObject while the table stores members of Xe_Object, so the
// pointer needs an explicit cast. Such a pointer may only be called on an object that really is an
// Xe_DataObject.
#define XE_DO_GET(fn) static_cast<Xe_Object::Xe_PropGetter>(&Xe_DataObject::get_##fn)
#define XE_DO_SET(fn) static_cast<Xe_Object::Xe_PropSetter>(&Xe_DataObject::set_##fn)
// One name yields both the script name and the accessors: XE_DO_ROW(FireEvent, ...) gives
// u"FireEvent", get_FireEvent and set_FireEvent. Renaming a property therefore means renaming its
// two methods as well.
#define XE_DO_ROW(name, kind, choices, text, flag)                                             \
    {u"" #name, XE_DO_GET(name), XE_DO_SET(name), -1, 0, 0, kind, choices, u"", 0, text, flag}
// The setter stays null, so a property listed this way needs no set_ method in the class.
#define XE_DO_READ(name, kind, text, flag)                                                     \
    {u"" #name, XE_DO_GET(name), nullptr, -1, 0, 0, kind, u"", u"", 0, text, flag}
#define XE_DO_METHOD(fn) static_cast<Xe_Object::Xe_MethodFunc>(&Xe_DataObject::method_##fn)

_EXPR_OBJPROP_INFO g_props[] = {
    XE_DO_ROW(ID, 1, u"", u"id Property", 5),
    XE_DO_ROW(FireEvent, 2, u"TRUE", u"FireEvent Property", 5),
    XE_DO_ROW(Contents, 10, u"", u"Contents Property", 1),
    XE_DO_ROW(ServiceID, 1, u"", u"ServiceID Property", 1),
    XE_DO_ROW(Argument, 1, u"", u"Argument Property", 1),
    XE_DO_ROW(CodePage, 1, u"", u"CodePage", 1),
    XE_DO_READ(Root, 25, u"Root Property", 5),
    XE_DO_READ(Value, 25, u"Value Property", 5),
    XE_DO_READ(Raw, 25, u"Raw Property", 5),
};
constexpr int kPropCount = sizeof g_props / sizeof g_props[0];
// Adding or removing a row stops the build here until the number is changed too.
static_assert(kPropCount == 9);

_EXPR_OBJMETHOD_INFO g_methods[] = {
    {u"CallService", XE_DO_METHOD(CallService), -1, 3, 1,
     u"CallService(strEndPointURL,strMethod,nCnt,strArgName,ArgVal[,strArgName,ArgVal])"},
    {u"GetLastErrorCode", XE_DO_METHOD(GetLastErrorCode), -1, 0, 1, u"GetLastErrorCode()"},
    {u"GetLastErrorMsg", XE_DO_METHOD(GetLastErrorMsg), -1, 0, 1, u"GetLastErrorMsg()"},
    {u"SelectNodes", XE_DO_METHOD(SelectNodes), -1, 0, 1, u"SelectNodes(strXPath)"},
    {u"CreateElement", XE_DO_METHOD(CreateElement), -1, 0, 1,
     u"CreateElement(strElemName,strNameSpaceURL)"},
    {u"CreateAttribute", XE_DO_METHOD(CreateAttribute), -1, 0, 1,
     u"CreateAttribute(strAttrName, strAttrValue)"},
    {u"GetObject", XE_DO_METHOD(GetObject), -1, 0, 1, u"GetObject()"},
    {u"Load", XE_DO_METHOD(Load), -1, 1, 0, u"Load([strURL])"},
    {u"UpLoad", XE_DO_METHOD(UpLoad), -1, 4, 0, u"UpLoad(strURL,strOutDataObject[,strArgument])"},
};
constexpr int kMethodCount = sizeof g_methods / sizeof g_methods[0];
static_assert(kMethodCount == 9);

// The number that opens a row is what the Fire methods hand to RaiseEvent, which turns it back
// into the name. Changing one here means changing it in those methods and in kNumbers of
// FireElementEvent.
_EXPR_OBJEVENT_INFO g_events[] = {
    {99908, u"OnLoadCompleted", 3, 0, u"OnLoadCompleted(obj,nErrorCode,strErrorMsg,nReason)", 1},
    {99909, u"OnError", 2, 0, u"OnError(obj,nErrorCode,strErrorMsg)", 1},
    {0, u"OnInsertedElement", 1, 0, u"OnInsertedElement(obj,XmlElemObj)", 1},
    {1, u"OnChangedElement", 1, 0, u"OnChangedElement(obj,XmlElemObj)", 1},
    {2, u"OnDeletedElement", 1, 0, u"OnDeletedElement(obj,XmlElemObj)", 1},
};
constexpr int kEventCount = sizeof g_events / sizeof g_events[0];
static_assert(kEventCount == 5);

// This must stay below the three arrays and their counts, because objects of one source file are
// initialised in the order they are defined.
Xe_ExprTables g_tables(g_props, kPropCount, g_methods, kMethodCount, g_events, kEventCount);

_EXPR_OBJEVENT_INFO* Events() {
    return g_tables.Events();
}

using xe_text::W;

// A missing argument reads as empty text, so callers that test IsEmpty refuse an absent and an
// empty argument alike. Callers that must tell them apart ask ArgCount.
Xe_WString ArgText(const Xe_VariantList* args, int i) {
    return args && i < args->Count() ? args->GetItemNN(i)->ToString() : Xe_WString();
}

// A BSTR of every code unit of the text, embedded NULs included (W stops short there).
BSTR AllocBstr(const Xe_WString& s) {
    // Empty text gives an allocated string of length zero, not a null BSTR. The caller owns the
    // result and must free it or put it in a VARIANT that is cleared later.
    const int n = s.GetLength();
    return SysAllocStringLen(n > 0 ? (const WCHAR*)s : u"", (UINT)(n > 0 ? n : 0));
}

int ArgCount(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

// Owns one BSTR and frees it at the end of the scope, which keeps the early returns of the methods
// below free of cleanup. Copying is deleted because two owners would free the same string twice.
class Bstr {
public:
    explicit Bstr(const Xe_WString& s) : m_b(AllocBstr(s)) {}
    Bstr() = default;
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(m_b); }
    // For COM calls that return a string through a pointer. The old string is freed first, since
    // the callee overwrites the pointer without looking at it.
    BSTR* Out() {
        SysFreeString(m_b);
        m_b = nullptr;
        return &m_b;
    }
    // Lends the string for the length of a call; this object still frees it, so the receiver must
    // not.
    operator BSTR() const { return m_b; }
    // The length comes from the BSTR itself and not from a terminator, so text with embedded NULs
    // comes back whole.
    Xe_WString Text() const { return m_b ? Xe_WString(m_b, (int)SysStringLen(m_b)) : Xe_WString(); }

private:
    BSTR m_b = nullptr;
};

// Takes over the reference that value already carries and adds none, so the caller must not
// release it afterwards. With a plain nullptr the type has to be spelled out, as in
// ReleaseInto<IXMLDOMNode>, because it cannot be deduced from nullptr.
template <class T> void ReleaseInto(T*& slot, T* value) {
    if (slot) slot->Release();
    slot = value;
}

// A new, empty document of the MSXML 3.0 class; null when COM cannot make one.
IXMLDOMDocument2* NewDocument() {
    // The caller receives the only reference and must release it or pass it to ReleaseInto.
    IXMLDOMDocument2* document = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                                reinterpret_cast<void**>(&document))))
        return nullptr;
    return document;
}

// The owner document of a node as IXMLDOMDocument2 (a reference of its own), or null.
IXMLDOMDocument2* OwnerOf(IXMLDOMNode* node) {
    xeport::ComPtr<IXMLDOMDocument> owner;
    // A null node is accepted and answers null, which SetValue relies on when the object it was
    // given turns out not to be an XML node.
    if (!node || FAILED(node->get_ownerDocument(owner.Out())) || !owner) return nullptr;
    IXMLDOMDocument2* document = nullptr;
    if (FAILED(owner->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&document))))
        return nullptr;
    return document;
}

bool ParseInto(IXMLDOMDocument2* document, const Xe_WString& text) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    Bstr t(text);
    // loadXML reports malformed text with S_FALSE, which SUCCEEDED lets through, so the flag has
    // to be checked as well.
    return SUCCEEDED(document->loadXML(t, &ok)) && ok == VARIANT_TRUE;
}

// The returned pointer refers to the text in holder, so holder must live as long as the pointer is
// used. A code page without a known charset name answers "ASCII".
const WCHAR* CharsetName(unsigned int codePage, Xe_WString& holder) {
    const char* name = xe_findcharset(codePage);
    holder = Xe_WString(name ? name : "ASCII", -1, 0);
    return W(holder);
}

} // namespace

// ---------------------------------------------------------------- construction

Xe_DataObject::Xe_DataObject()
    : m_nFireEvent(1), m_nLastErrorCode(0), m_nLoaded(0), m_pDocument(nullptr),
      m_pRootNode(nullptr), m_nCodePage(0), m_alive(std::make_shared<Xe_DataObject*>(this)) {
    m_contents.SetCodePage(0);
}

// The shared cell m_alive is nulled before anything is released. Element objects given to scripts
// received that cell through Hand and may outlive this object; the null is how the cell shows that
// the data object is gone.
Xe_DataObject::~Xe_DataObject() {
    *m_alive = nullptr;
    m_eventFunctions.Clear();
    m_bindList.Clear();
    ReleaseInto<IXMLDOMNode>(m_pRootNode, nullptr);
    ReleaseInto<IXMLDOMDocument2>(m_pDocument, nullptr);
}

int Xe_DataObject::SetDataObject(const Xe_WString& id) {
    // The declared id is kept apart from the component's id. OnReqCache writes the declared one,
    // while GetID answers the component's, which a script can change through set_ID.
    m_strDeclaredId = id;
    m_component.SetID(id);
    return 1;
}

LONG Xe_DataObject::SetID(const WCHAR* id) {
    m_strDeclaredId = Xe_WString(id ? id : u"");
    return m_component.SetID(m_strDeclaredId);
}

Xe_WString Xe_DataObject::GetID() const {
    return m_component.GetID();
}

LONG Xe_DataObject::Init(Xe_Container* container, const Xe_NamedStrList* attributes,
                         const Xe_DOMElement* contents) {
    // Without a container nothing is set up, yet the answer is the same 1 as after a full run, so
    // the caller cannot tell the two apart by it.
    if (!container) return 1;
    if (attributes) m_component.SetArgList(*attributes);
    m_component.InitObject(container, Xe_WString(u"DataObject"));
    Xe_CommBase::Initialize(container);
    // The container has to be in place before the attributes are applied, because setters such as
    // set_CodePage ask for it and drop the value when there is none.
    SetParent(container);
    for (int i = 0, n = attributes ? attributes->Count() : 0; i < n; ++i) {
        const Xe_NamedStr* pair = attributes->GetItem(i);
        if (!pair) continue;
        // An attribute named after an event is a handler, not a property. It is stored under the
        // spelling of the event table, which is the name RaiseEvent later looks it up by.
        if (const _EXPR_OBJEVENT_INFO* row = FindObjEventInfo(pair->Id())) {
            m_eventFunctions.AddStr(Xe_WString(row->name), pair->Str(), 0);
            continue;
        }
        SetProperty(pair->Id(), nullptr, Xe_Variant(container->GetPropValue(pair->Str())));
    }
    // Contents come last because building the document uses what the attributes set:
    // MakeContentsXML reads the code page for its declaration, and the events it raises depend on
    // FireEvent and on the handlers stored above.
    if (contents) SetContents(contents);
    return 1;
}

// ---------------------------------------------------------------- reports

LONG Xe_DataObject::Report(LONG code, std::initializer_list<const WCHAR*> texts) const {
    return XeReportToContainer(GetContainer(), kSource, __LINE__, code, texts);
}

LONG Xe_DataObject::NoDocument(const WCHAR* function) const {
    // GetID returns a temporary and W gives a pointer into the string, so the id needs a named
    // local that lives until the report is made. The methods below keep their ids for the same
    // reason.
    const Xe_WString id = GetID();
    return Report(kNoDocument, {W(id), function});
}

// ---------------------------------------------------------------- tables and script access

XE_FORM_OBJECT_SCRIPT_MEMBERS(Xe_DataObject, g_tables)

CWnd* Xe_DataObject::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    return nullptr;
}

// ---------------------------------------------------------------- properties

LONG Xe_DataObject::get_ID(const Xe_VariantList*, Xe_Variant& result) {
    result = GetID();
    return 0;
}
LONG Xe_DataObject::set_ID(const Xe_VariantList*, const Xe_Variant& value) {
    m_component.SetID(value.ToString());
    return 0;
}
LONG Xe_DataObject::get_FireEvent(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_nFireEvent;
    return 0;
}
LONG Xe_DataObject::set_FireEvent(const Xe_VariantList*, const Xe_Variant& value) {
    // The values are compared as numbers, so setting 1 over 1 does nothing, while 0 to 1 reloads
    // the bound datasets, which got no element changes while events were off. The field must be
    // set before LoadDataset, since RaiseEvent returns at once while it is 0.
    const int on = (int)value.ToInteger();
    if (on == m_nFireEvent) return 0;
    m_nFireEvent = on;
    if (on) LoadDataset();
    return 0;
}
LONG Xe_DataObject::get_Contents(const Xe_VariantList*, Xe_Variant& result) {
    return GetContents(result);
}
LONG Xe_DataObject::set_Contents(const Xe_VariantList*, const Xe_Variant& value) {
    // SetContents takes its text by non-const reference, so it needs a named copy and cannot be
    // given the temporary.
    Xe_WString text = value.ToString();
    return SetContents(text);
}
LONG Xe_DataObject::get_ServiceID(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strServiceID;
    return 0;
}
LONG Xe_DataObject::set_ServiceID(const Xe_VariantList*, const Xe_Variant& value) {
    m_strServiceID = value.ToString();
    return 0;
}
LONG Xe_DataObject::get_Argument(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strArgument;
    return 0;
}
LONG Xe_DataObject::set_Argument(const Xe_VariantList*, const Xe_Variant& value) {
    m_strArgument = value.ToString();
    return 0;
}
LONG Xe_DataObject::get_CodePage(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString name;
    result = Xe_WString(CharsetName(m_nCodePage, name));
    return 0;
}
LONG Xe_DataObject::set_CodePage(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_Container* container = GetContainer();
    if (!container) return 0;
    const Xe_WString text = container->GetPropValue(value.ToString());
    // Only a later MakeContentsXML uses the new code page, for the encoding it declares; a
    // document already attached is not rebuilt.
    m_nCodePage = xe_findcodepageW(W(text));
    return 0;
}
LONG Xe_DataObject::get_Root(const Xe_VariantList*, Xe_Variant& result) {
    if (!m_nLoaded || !m_pDocument) return NoDocument(u"Root");
    xeport::ComPtr<IXMLDOMNode> first;
    if (FAILED(m_pDocument->get_firstChild(first.Out()))) {
        NoDocument(u"Root");
        return -1;
    }
    // A document without nodes has no first child. The call then still succeeds and leaves result
    // as the caller passed it.
    if (first) Xe_XmlElementObject::Hand(m_alive, first.get(), result);
    return 0;
}
LONG Xe_DataObject::get_Value(const Xe_VariantList*, Xe_Variant& result) {
    // This is the text last given to SetValue. Changes made to the nodes since then do not show
    // here, but they do in Raw, which writes out the live document.
    result = m_strValue;
    return 0;
}
LONG Xe_DataObject::get_Raw(const Xe_VariantList*, Xe_Variant& result) {
    if (!m_nLoaded || !m_pDocument) return NoDocument(u"Raw");
    Bstr text;
    if (FAILED(m_pDocument->get_xml(text.Out()))) return NoDocument(u"Raw");
    result = text.Text();
    return 0;
}

// ---------------------------------------------------------------- methods

LONG Xe_DataObject::method_CallService(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 2) {
        const Xe_WString id = GetID();
        return Report(kBadArgument,
                      {W(id), u"CallService(strEndPointURL, strMethod, nCnt, ArgName, ArgVar)"});
    }
    // Positions past the end and null entries both read as empty text, so a count larger than the
    // pairs passed fills the rest with empty names and values.
    auto text = [args](int i) {
        const Xe_Variant* v = i < args->Count() ? args->GetItem(i) : nullptr;
        return v ? v->ToString() : Xe_WString();
    };
    const Xe_Variant* countArg = args->Count() > 2 ? args->GetItem(2) : nullptr;
    // A missing count means no arguments, and a negative one ends up as 0 because the loop does
    // not run. For a count of 2 the pairs are read from positions 3 and 4, then 5 and 6.
    const int count = countArg ? (int)countArg->ToInteger() : 0;
    Xe_VariableList list;
    for (int k = 0; k < count; ++k)
        list.Add(Xe_Variable(text(3 + 2 * k), text(4 + 2 * k)));
    const LONG code = CallService(text(0), text(1), count > 0 ? count : 0, list);
    // The outcome of the call is the script's result, 1 for success and 0 for failure. The method
    // itself answers 0 in both cases, and the reason is read through GetLastErrorCode and
    // GetLastErrorMsg.
    result = (LONG)(code == 0 ? 1 : 0);
    return 0;
}

LONG Xe_DataObject::CallService(const Xe_WString& endPoint, const Xe_WString& method, int count,
                                const Xe_VariableList& arguments) {
    Xe_WebSvcClient client;
    Xe_WString answer;
    const LONG code = client.CallService(endPoint, method, count, &arguments, answer);
    // An answer that does not parse leaves the earlier document and Value in place, because
    // SetValue parses a text alone before it replaces anything. The code returned below speaks
    // only of the service call.
    SetValue(answer, nullptr, nullptr, 0);
    m_nLastErrorCode = client.GetLastErrorCode();
    client.GetLastErrorMsg(m_strLastErrorMsg);
    return code;
}
LONG Xe_DataObject::method_GetLastErrorCode(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_nLastErrorCode;
    return 0;
}
LONG Xe_DataObject::method_GetLastErrorMsg(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strLastErrorMsg;
    return 0;
}
LONG Xe_DataObject::method_SelectNodes(const Xe_VariantList* args, Xe_Variant& result) {
    const Xe_WString id = GetID();
    const Xe_WString xpath = ArgText(args, 0);
    if (xpath.IsEmpty()) return Report(kBadArgument, {W(id), u"SelectNodes(strXPath)"});
    if (!m_nLoaded || !m_pDocument) return NoDocument(u"SelectNodes");
    Bstr expression(xpath);
    xeport::ComPtr<IXMLDOMNodeList> nodes;
    // An expression that matches nothing is no error: it gives an empty list, which is handed to
    // the script. Only a failed selection, such as a malformed expression, is reported.
    if (FAILED(m_pDocument->selectNodes(expression, nodes.Out())) || !nodes)
        return Report(kSelectFailed, {u"SelectNodes", W(xpath)});
    Xe_XmlElementsObject::Hand(m_alive, nodes.get(), result);
    return 0;
}
LONG Xe_DataObject::method_CreateElement(const Xe_VariantList* args, Xe_Variant& result) {
    const Xe_WString id = GetID();
    const Xe_WString name = ArgText(args, 0);
    // The namespace must be passed but may be empty; the name must not be.
    if (ArgCount(args) < 2 || name.IsEmpty())
        return Report(kBadArgument, {W(id), u"CreateElement(strElemName, strNameSpaceURL)"});
    if (!m_nLoaded || !m_pDocument) return NoDocument(u"CreateElement");
    // createNode is used because createElement of the document takes no namespace. The new node
    // belongs to the document but has no place in it until a script inserts it.
    VARIANT type;
    VariantInit(&type);
    type.vt = VT_I4;
    type.lVal = NODE_ELEMENT;
    Bstr b(name), uri(ArgText(args, 1));
    xeport::ComPtr<IXMLDOMNode> node;
    if (FAILED(m_pDocument->createNode(type, b, uri, node.Out())))
        return Report(kNodeFailed, {u"CreateElement", W(name)});
    if (!node) return -1;
    Xe_XmlElementObject::Hand(m_alive, node.get(), result);
    return 0;
}
LONG Xe_DataObject::method_CreateAttribute(const Xe_VariantList* args, Xe_Variant& result) {
    const Xe_WString id = GetID();
    const Xe_WString name = ArgText(args, 0);
    if (name.IsEmpty())
        return Report(kBadArgument, {W(id), u"CreateAttribute(strAttrName, strAttrValue)"});
    if (!m_nLoaded || !m_pDocument) return NoDocument(u"CreateAttribute");
    Bstr b(name);
    xeport::ComPtr<IXMLDOMAttribute> attribute;
    if (FAILED(m_pDocument->createAttribute(b, attribute.Out())))
        return Report(kNodeFailed, {u"CreateAttribute", W(name)});
    if (!attribute) return -1;
    const Xe_WString text = ArgText(args, 1);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    // The VARIANT owns this string, and VariantClear below frees it. A Bstr here would free it a
    // second time.
    value.bstrVal = AllocBstr(text);
    // The outcome is kept in hr so that the VARIANT is cleared on both paths before a failure is
    // reported.
    const HRESULT hr = attribute->put_value(value);
    VariantClear(&value);
    if (FAILED(hr)) return Report(kNodeFailed, {u"CreateAttribute", W(name)});
    Xe_XmlElementObject::Hand(m_alive, attribute.get(), result);
    return 0;
}
LONG Xe_DataObject::method_GetObject(const Xe_VariantList*, Xe_Variant& result) {
    // This needs the root node, not just a document. SetValue clears m_pRootNode when it gets text
    // alone, so after such a load the call answers as it does without a document.
    if (!m_nLoaded || !m_pRootNode) return NoDocument(u"GetObject");
    xeport::ComPtr<IXMLDOMNodeList> children;
    // Length stays 0 when the children cannot be read, and the node itself is then handed out,
    // just as for a node that has none. With children the script gets the list of them instead of
    // the node.
    LONG length = 0;
    if (SUCCEEDED(m_pRootNode->get_childNodes(children.Out())) && children)
        children->get_length(&length);
    if (length > 0)
        Xe_XmlElementsObject::Hand(m_alive, children.get(), result);
    else
        Xe_XmlElementObject::Hand(m_alive, m_pRootNode, result);
    return 0;
}
LONG Xe_DataObject::method_Load(const Xe_VariantList* args, Xe_Variant&) {
    // An address given by the script replaces ServiceID and stays there after the call, even if
    // the load fails. It is not passed on: the three strings given to LoadData are empty.
    if (ArgCount(args) > 0) m_strServiceID = ArgText(args, 0);
    Xe_WString url, target, argument;
    const LONG code = LoadData(url, target, argument, 0, 0);
    if (code != 0) {
        const Xe_WString id = GetID();
        Report(kMethodFailed, {W(id), u"Load"});
    }
    return code;
}
LONG Xe_DataObject::method_UpLoad(const Xe_VariantList* args, Xe_Variant&) {
    const Xe_WString id = GetID();
    if (ArgCount(args) < 2) return Report(kBadArgument, {W(id), u"UpLoad(strURL,strOutDS[,strArg])"});
    Xe_WString url = ArgText(args, 0), target = ArgText(args, 1), argument = ArgText(args, 2);
    // UpLoad shares LoadData with Load and differs in the fourth argument, 1 here and 0 there, and
    // in passing its address, target and argument directly. ServiceID is left as it was.
    const LONG code = LoadData(url, target, argument, 1, 0);
    if (code != 0) Report(kMethodFailed, {W(id), u"UpLoad"});
    return code;
}

// ---------------------------------------------------------------- documents

LONG Xe_DataObject::SetValue(Xe_WString text, IDispatch* node, IDispatch* document,
                             int attachOnly) {
    // A text alone that does not parse must not cost the document scripts and bound
    // datasets are reading: it is parsed into a new document before anything goes.
    if (!node && !attachOnly) {
        IXMLDOMDocument2* fresh = NewDocument();
        if (!fresh) return -1;
        if (!ParseInto(fresh, text)) {
            fresh->Release();
            return -1;
        }
        // Nothing of the object changes before this point, so a failed parse leaves Value, the
        // root node and the document matching each other.
        m_strValue = text;
        ReleaseInto<IXMLDOMNode>(m_pRootNode, nullptr);
        ReleaseInto(m_pDocument, fresh);
        m_nLoaded = 1;
        return 0;
    }
    // From here on a node or a document is attached, and the old root goes at once. There is no
    // way back to the earlier state if a later step fails.
    m_strValue = text;
    ReleaseInto<IXMLDOMNode>(m_pRootNode, nullptr);
    if (node) {
        IXMLDOMNode* root = nullptr;
        // QueryInterface adds the reference that m_pRootNode then keeps. If it fails, root stays
        // null and OwnerOf turns that into a null document.
        node->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&root));
        m_pRootNode = root;
        ReleaseInto(m_pDocument, OwnerOf(root));
    } else {
        // The document argument counts only when no node is given; with a node, its owner document
        // is used instead.
        IXMLDOMDocument2* given = nullptr;
        if (document)
            document->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&given));
        ReleaseInto(m_pDocument, given);
    }
    // Only a call with both a node and text gets here, since text alone returned above. If the
    // text parses, it becomes the document, while m_pRootNode still points at the node that was
    // passed in.
    if (!attachOnly) {
        IXMLDOMDocument2* fresh = NewDocument();
        if (!fresh) return -1;
        if (ParseInto(fresh, text))
            ReleaseInto(m_pDocument, fresh);
        else
            fresh->Release(); // the node's own document stays
    }
    // This is set even when the attached document came out null, which is why readers test
    // m_pDocument along with m_nLoaded.
    m_nLoaded = 1;
    return 0;
}

LONG Xe_DataObject::GetContents(Xe_WString& text) {
    text.Empty();
    return m_contents.SaveXML(text, 1) ? 0 : -1;
}

const Xe_XmlDOM* Xe_DataObject::GetContents() {
    return &m_contents;
}

LONG Xe_DataObject::GetContents(Xe_Variant& value) {
    Xe_WString text;
    const LONG rc = GetContents(text);
    // The value is assigned even when saving failed, so it never keeps an older text next to the
    // error code.
    value = text;
    return rc;
}

LONG Xe_DataObject::SetContents(Xe_Dataset*) {
    return 0;
}

LONG Xe_DataObject::SetContents(const Xe_DOMElement* element) {
    m_contents.Clear();
    if (!element) return 0;
    m_contents.Add(*element);
    // The element is already stored at this point, so one with another tag is reported but remains
    // in m_contents and is written by SaveXML. The comparison ignores case.
    if (element->GetTag().CompareNoCase(u"Contents") != 0) {
        const Xe_WString id = GetID();
        return Report(kContentsFailed, {W(id)});
    }
    // Only the children of Contents form the document. An empty Contents builds none, and a
    // document attached earlier stays.
    return element->GetChildCount() > 0 ? MakeContentsXML(element->GetChildList()) : 0;
}

LONG Xe_DataObject::SetContents(Xe_WString& text) {
    m_contents.Clear();
    const Xe_DOMElement* contents = nullptr;
    bool parsed = m_contents.LoadXML(text) != 0;
    if (parsed) {
        const Xe_DOMElement* first = nullptr;
        for (int i = 0, n = m_contents.Count(); i < n && !first; ++i) {
            const Xe_DOMElement* item = m_contents.GetItem(i);
            // The test takes the kinds from XE_DOM_ELEMENT to XE_DOM_CDATAELEM as one range, so it
            // depends on their order. It steps over items such as the xml declaration that may
            // precede the first element.
            if (item && item->GetKind() >= XE_DOM_ELEMENT && item->GetKind() <= XE_DOM_CDATAELEM)
                first = item;
        }
        // Text that parses but holds no element counts as clearing the contents and is not an
        // error.
        if (!first) return 0;
        if (first->GetTag().CompareNoCase(u"Contents") == 0) {
            contents = first;
        } else if (const Xe_DOMElement* child = first->GetChildItem(0)) {
            // Contents may be the outermost element or sit one level down as the first child. In
            // <DataObject><Contents><a/></Contents></DataObject> the child at position 0 is
            // accepted; a Contents placed second would be refused.
            if (child->GetTag().CompareNoCase(u"Contents") == 0) contents = child;
        }
    }
    if (!contents) {
        // One report: the text that did not load, then the contents refused.
        const Xe_WString id = GetID();
        if (Xe_Container* container = GetContainer())
            xe_platform::ReportTo(*container, kSource, __LINE__,
                                  {{kXmlFileFailed, W(text)}, {kContentsFailed, W(id)}});
        return kContentsFailed;
    }
    return contents->GetChildCount() > 0 ? MakeContentsXML(contents->GetChildList()) : 0;
}

LONG Xe_DataObject::MakeContentsXML(const Xe_DOMElemList* elements) {
    if (!elements) return -1;
    Xe_XmlDOM document(0);
    Xe_DOMElement declaration;
    declaration.SetKind(XE_DOM_DECL);
    declaration.SetTag(u"xml");
    // Holds the charset name that CharsetName returns a pointer into, so it must outlive the
    // AddAttrStr call below.
    Xe_WString charset;
    declaration.AddAttrStr(Xe_WString(u"version"), Xe_WString(u"1.0"), 1);
    declaration.AddAttrStr(Xe_WString(u"encoding"),
                           Xe_WString(CharsetName(m_nCodePage ? m_nCodePage : XeGetLocaleCP(),
                                                  charset)),
                           1);
    // XML allows the declaration only at the very start, so it goes in before the elements.
    document.Add(declaration);
    // Each child becomes a top-level node, so there has to be exactly one element among them.
    // <Contents><a/><b/></Contents> gives two, which the parser refuses, and the call ends in the
    // error part below.
    for (int i = 0, n = elements->Count(); i < n; ++i)
        if (const Xe_DOMElement* element = elements->GetItem(i)) document.Add(*element);
    Xe_Buffer bytes;
    const int written = document.SaveXML(bytes, 0, 0);
    // The written text is loaded as it stands: decoding its entity references would
    // turn escaped content into markup.
    Xe_WString text;
    if (written == 1) {
        text = Xe_WString((const char*)bytes, (int)bytes.GetLength(), 0);
        // The datasets are told only after the new document is in place, because they read from
        // it.
        if (SetValue(text, nullptr, nullptr, 0) == 0) {
            LoadDataset();
            return 0;
        }
    } else if (written != 0) {
        // SaveXML's answer selects the path: 1 goes on to parsing, 0 falls through to the error
        // below, and any other value ends here without a message or an event.
        return 0;
    }
    Xe_Result result;
    const Xe_WString id = GetID();
    result.AddMsg((int)kParseFailed, kSource, __LINE__, W(id), (const WCHAR*)nullptr);
    Xe_WString message;
    Xe_MsgView().GetMsgStr(XeGetLocaleCP(), message, &result, XE_MSGVIEW_DECCODE, u':', 0, 0);
    // Code and message are stored before the event is raised, so an OnError handler that calls
    // GetLastErrorCode or GetLastErrorMsg sees this failure and not an earlier one.
    m_nLastErrorCode = (int)kParseFailed;
    m_strLastErrorMsg = message;
    FireOnFail((int)kParseFailed, message, 1);
    return -1;
}

// ---------------------------------------------------------------- bound datasets

int Xe_DataObject::FindBind(const Xe_DatasetComp* dataset) const {
    for (int i = 0, n = m_bindList.Count(); i < n; ++i)
        if (m_bindList[i].Target == dataset) return i;
    return -1;
}

LONG Xe_DataObject::AddBind(Xe_DatasetComp* dataset) {
    Xe_Container* container = GetContainer();
    // The container must still know the dataset before it enters the list, since the list keeps a
    // bare pointer that later reloads call through.
    if (!dataset || !container || !container->IsValidComponent(dataset)) return -1;
    // A dataset bound twice would read the document twice for every change.
    const int known = FindBind(dataset);
    if (known >= 0) return known;
    Xe_BindDSInfo record;
    record.Target = dataset;
    return m_bindList.Add(&record);
}

LONG Xe_DataObject::DeleteBind(Xe_DatasetComp* dataset) {
    Xe_Container* container = GetContainer();
    if (!dataset || !container || !container->IsValidComponent(dataset)) return -1;
    const int i = FindBind(dataset);
    if (i < 0) return -1;
    Xe_BindDSInfo record;
    // Delete gets a copy, so the record it is given does not lie inside the list it is changing.
    record.Set(m_bindList[i]);
    return m_bindList.Delete(&record);
}

void Xe_DataObject::ClearBindDatasetList() {
    for (int i = 0, n = m_bindList.Count(); i < n; ++i) {
        Xe_DatasetComp* dataset = m_bindList[i].Target;
        // A dataset that has meanwhile been attached to another data object keeps that link; only
        // those still pointing here are detached.
        if (dataset && dataset->XmlDataObject == this) dataset->XmlDataObject = nullptr;
    }
    m_bindList.Clear();
}

LONG Xe_DataObject::LoadDataset() {
    // The count is read again on each turn, because a dataset's handling of the load may change
    // the bindings while the loop runs. The script event follows the loop, so its handler finds
    // the bound datasets already notified.
    for (int i = 0; i < m_bindList.Count(); ++i)
        if (Xe_DatasetComp* dataset = m_bindList[i].Target)
            dataset->OnLoadCompleted(0, Xe_WString(), 0);
    FireOnLoadCompleted(0, Xe_WString(), 0);
    return 0;
}

LONG Xe_DataObject::CheckMatchChild(Xe_DatasetComp* dataset, Xe_XmlElementObject* element) {
    // The answer is 0 for a match and -1 for none. An editable dataset never matches, so
    // FireEventToDataset does not reload it when an element changes.
    if (!dataset || dataset->IsEditable() || !element || !element->GetNode() || !m_pDocument)
        return -1;
    // The dataset's own selection answers first; the document's is asked only without it.
    const LONG own = dataset->ExistMatchChild(element->GetNode(), 0);
    if (own != -1) return own;
    if (dataset->XPath.IsEmpty()) return -1;
    Bstr xpath(dataset->XPath);
    xeport::ComPtr<IXMLDOMNodeList> nodes;
    if (FAILED(m_pDocument->selectNodes(xpath, nodes.Out())) || !nodes) return -1;
    xeport::ComPtr<IXMLDOMSelection> selection;
    if (FAILED(nodes->QueryInterface(IID_IXMLDOMSelection, selection.OutVoid())) || !selection)
        return -1;
    xeport::ComPtr<IXMLDOMNode> match;
    // matches succeeds even when the node is not in the selection and then gives no node back, so
    // both the result code and the pointer are checked.
    return SUCCEEDED(selection->matches(element->GetNode(), match.Out())) && match ? 0 : -1;
}

LONG Xe_DataObject::FireEventToDataset(Xe_XmlElementObject* element) {
    // Changes made while events are off are not queued. The datasets catch up when set_FireEvent
    // turns events on again and reloads them.
    if (!m_nFireEvent) return 0;
    for (int i = 0; i < m_bindList.Count(); ++i) {
        Xe_DatasetComp* dataset = m_bindList[i].Target;
        if (dataset && CheckMatchChild(dataset, element) == 0)
            dataset->OnLoadCompleted(0, Xe_WString(), 0);
    }
    return 0;
}

// ---------------------------------------------------------------- events

LONG Xe_DataObject::RaiseEvent(int eventNo, Xe_VariantList& args) {
    // FireEvent switches off all events raised here, OnError included. A failed contents load is
    // then visible only through its return code and the last error.
    if (!m_nFireEvent) return 0;
    Xe_Container* container = GetContainer();
    if (!container) return 0;
    XE_SENDMSG message;
    message.sender.SetObject(container, this, this);
    message.nEventId = eventNo;
    const int row = FindEvent(eventNo);
    if (row >= 0) message.strEventName = Xe_WString(Events()[row].name);
    message.strFunction = GetEventFunction(message.strEventName);
    // The message only points at the list, so args has to live until FireEvent returns; the Fire
    // methods keep it in a local for that long.
    message.pArgs = &args;
    const LONG answer = container->FireEvent(message);
    if (answer != 0) {
        Xe_Result result;
        result.AddMsg((int)answer, kSource, __LINE__, (const WCHAR*)nullptr);
        // A handler's failure goes to the container's error event and not through RaiseEvent, so a
        // failing OnError handler does not raise itself again.
        container->FireOnError(GetID(), result);
    }
    return answer;
}

LONG Xe_DataObject::FireOnLoadCompleted(int code, const Xe_WString& message, int reason) {
    // The list follows the event's signature in g_events without its leading obj, which is not
    // added here; the sender in the message stands for this object.
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)code));
    args.Add(Xe_Variant(message));
    args.Add(Xe_Variant((LONG)reason));
    return RaiseEvent(99908, args);
}

LONG Xe_DataObject::FireOnFail(int code, const Xe_WString& message, int fire) {
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)code));
    args.Add(Xe_Variant(message));
    if (!fire) return 0;
    return RaiseEvent(99909, args);
}

LONG Xe_DataObject::FireElementEvent(Xe_VariantList& args, ELEMENTEVENTTYPE kind) {
    // The kind is the index, so this order must follow ELEMENTEVENTTYPE: index 1 raises event 1,
    // OnChangedElement, and index 3 raises 99908, OnLoadCompleted. The range check below keeps
    // other kinds from reading outside the array.
    static const int kNumbers[] = {0, 1, 2, 99908, 99909};
    if (kind < 0 || kind > XE_ELEMENT_ERROR) return 0;
    return RaiseEvent(kNumbers[kind], args);
}

void Xe_DataObject::AddArg(Xe_VariantList& args, Xe_XmlElementObject* element) {
    // A missing element still adds an empty value, so the arguments after it keep their positions.
    Xe_Variant value;
    if (element) {
        Xe_Container* container = GetContainer();
        value.SetObject(container, container, element);
    }
    args.Add(value);
}

LONG Xe_DataObject::FireOnElementError(Xe_XmlElementObject* element, int code,
                                       Xe_WString message) {
    Xe_VariantList args;
    AddArg(args, element);
    args.Add(Xe_Variant((LONG)code));
    args.Add(Xe_Variant(message));
    // This raises the same event number as FireOnFail but puts the element before the code and
    // message. The handler's answer is dropped.
    RaiseEvent(99909, args);
    return 0;
}

LONG Xe_DataObject::FireOnElementInserted(Xe_XmlElementObject* parent,
                                          Xe_XmlElementObject* element,
                                          Xe_XmlElementObject* before) {
    Xe_VariantList args;
    AddArg(args, parent);
    AddArg(args, element);
    // Unlike the others, before is left out when null, so the handler gets two arguments for a
    // plain insert and three when a following element is given.
    if (before) AddArg(args, before);
    // Matching datasets are reloaded first, so the script handler already sees them with the
    // change applied. The change and delete events keep the same order.
    FireEventToDataset(element);
    RaiseEvent(0, args);
    return 0;
}

LONG Xe_DataObject::FireOnElementChanged(Xe_XmlElementObject* parent, Xe_XmlElementObject* first,
                                         Xe_XmlElementObject* second) {
    Xe_VariantList args;
    AddArg(args, parent);
    AddArg(args, first);
    AddArg(args, second);
    // Only the first element is matched against the datasets; the second goes to the script
    // handler alone.
    FireEventToDataset(first);
    RaiseEvent(1, args);
    return 0;
}

LONG Xe_DataObject::FireOnElementDeleted(Xe_XmlElementObject* parent,
                                         Xe_XmlElementObject* element) {
    Xe_VariantList args;
    AddArg(args, parent);
    AddArg(args, element);
    FireEventToDataset(element);
    RaiseEvent(2, args);
    return 0;
}

// ---------------------------------------------------------------- the form element

void Xe_DataObject::OnReqCache(Xe_NamedStrList& attributes) {
    // Only what differs from a fresh object is written: FireEvent starts as 1 and appears only
    // when it is off, and empty texts are left out.
    if (!m_strDeclaredId.IsEmpty()) attributes.AddStr(Xe_WString(u"Id"), m_strDeclaredId, 0);
    if (!m_nFireEvent) attributes.AddStr(Xe_WString(u"FireEvent"), Xe_WString(u"False"), 0);
    if (!m_strServiceID.IsEmpty())
        attributes.AddStr(Xe_WString(u"ServiceID"), m_strServiceID, 0);
    if (!m_strArgument.IsEmpty()) attributes.AddStr(Xe_WString(u"Argument"), m_strArgument, 0);
}

LONG Xe_DataObject::SaveXML(Xe_DOMElement& parent, const Xe_WString& tag) {
    Xe_DOMElement element;
    element.SetTag(tag);
    element.AddAttrStr(Xe_WString(u"Id"), GetID(), 1);
    OnReqCache(*element.AllocAttrList());
    for (int i = 0, n = m_eventFunctions.Count(); i < n; ++i)
        if (const Xe_NamedStr* pair = m_eventFunctions.GetItem(i))
            element.AddAttrStr(pair->Id(), pair->Str(), 0);
    // The saved contents are those held in m_contents, not the live document, so changes scripts
    // made to the nodes are not written. Only the first element is taken, past any declaration,
    // matching what SetContents looks for when it reads text.
    for (int i = 0, n = m_contents.Count(); i < n; ++i) {
        const Xe_DOMElement* item = m_contents.GetItem(i);
        if (item && item->GetKind() >= XE_DOM_ELEMENT && item->GetKind() <= XE_DOM_CDATAELEM) {
            element.AddChildElement(*item);
            break;
        }
    }
    parent.AddChildElement(element);
    return 0;
}

// ---------------------------------------------------------------- the receiver face

LONG Xe_DataObject::SetStream(Xe_CommParam*) {
    // The parameter is not read, so a stream passed here leaves the document and Value as they
    // are.
    return 0;
}

LONG Xe_DataObject::SetNextData(Xe_CommParam*) {
    return 0;
}
