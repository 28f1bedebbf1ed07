// The web-service client's WSDL reading: the services and methods of a WSDL, the
// name-space attributes and form defaults of its schema, the header part of each
// method and the schema types its parameters name.
#include "XePlatformLib/Xe_WebSvcClient.h"

#include <xeport/msxml.h>
#include <xeport/soap.h>

#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_SysError.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Reads a WSDL into the lists the call code works from: services with their methods, namespace
// prefixes and schema types. LoadWSDL is the entry; it puts a fresh reader in place, empties the
// lists and runs ParseServiceInfo, which reads the schema once and then fills in methods, headers
// and parameters. Types named by parameters are followed recursively through the
// MakeComplexTypeList overloads, with m_InProgress stopping loops, while an imported schema comes
// in through AddSchema and ParseSchema. FindOperation searches the reader that LoadWSDL keeps. The
// last error is shared between threads and has its own lock, m_ErrorLock.
const char kSource[] = "Xe_WebSvcClient";
constexpr int kCreateFailed = XE_MSG_WSDL_READER_CREATE;
constexpr int kLoadFailed = XE_MSG_WSDL_LOAD;

using xeport::ComPtr;
namespace soap = xeport::soap;

using xe_text::W;
Xe_WString X(const std::u16string& s) { return Xe_WString(s.c_str(), (int)s.size()); }
std::u16string U(const Xe_WString& s) { return std::u16string(W(s)); }

// Frees the BSTR after copying it, so the callers can pass on what a COM getter returned without
// cleaning up. A getter that failed leaves null, which gives empty text.
std::u16string Take(BSTR b) {
    std::u16string s(b ? b : u"", SysStringLen(b));
    SysFreeString(b);
    return s;
}

// The first node the query selects, or null.
ComPtr<IXMLDOMNode> SelectFirst(IXMLDOMNode* context, const std::u16string& query) {
    ComPtr<IXMLDOMNode> node;
    // A null context gives a null result, so callers can chain queries and test just the last
    // node.
    if (!context) return node;
    // The query is an input argument, so the BSTR stays ours and has to be freed after the call.
    BSTR q = SysAllocStringLen(query.data(), (UINT)query.size());
    context->selectSingleNode(q, node.Out());
    SysFreeString(q);
    return node;
}

// An attribute's value as text; false when the node has no such attribute.
bool AttrText(IXMLDOMNode* node, const char16_t* name, std::u16string& out) {
    ComPtr<IXMLDOMNamedNodeMap> attrs;
    if (!node || FAILED(node->get_attributes(attrs.Out())) || !attrs) return false;
    ComPtr<IXMLDOMNode> a;
    BSTR n = SysAllocString(name);
    HRESULT hr = attrs->getNamedItem(n, a.Out());
    SysFreeString(n);
    // MSXML reports a missing attribute with S_FALSE, which FAILED would not catch, hence the
    // comparison with S_OK. When the function returns false, out keeps its old content.
    if (hr != S_OK || !a) return false;
    BSTR t = nullptr;
    a->get_text(&t);
    out = Take(t);
    return true;
}

// Strips the prefix of a qualified name: "tns:Item" gives "Item". A name without a colon comes
// back whole.
std::u16string AfterColon(const std::u16string& s) {
    size_t c = s.find(u':');
    return c == std::u16string::npos ? s : s.substr(c + 1);
}
// The counterpart of AfterColon: "tns:Item" gives "tns". A name without a colon has no prefix and
// gives empty text.
std::u16string BeforeColon(const std::u16string& s) {
    size_t c = s.find(u':');
    return c == std::u16string::npos ? std::u16string() : s.substr(0, c);
}

// Counts child nodes of every kind, so comments and text count as well as elements. A null node or
// a failed query gives 0.
LONG ChildCount(IXMLDOMNode* node) {
    ComPtr<IXMLDOMNodeList> kids;
    LONG n = 0;
    if (node && SUCCEEDED(node->get_childNodes(kids.Out())) && kids) kids->get_length(&n);
    return n;
}

// Gives null when the node has no such child, so callers test the result before using it. The
// child list is fetched anew for each call.
ComPtr<IXMLDOMNode> ChildAt(IXMLDOMNode* node, LONG i) {
    ComPtr<IXMLDOMNodeList> kids;
    ComPtr<IXMLDOMNode> k;
    if (node && SUCCEEDED(node->get_childNodes(kids.Out())) && kids) kids->get_item(i, k.Out());
    return k;
}

std::u16string BaseName(IXMLDOMNode* node) {
    BSTR b = nullptr;
    node->get_baseName(&b);
    return Take(b);
}

// Text and comment nodes have no attribute map and give 0. The type readers use this to skip
// whatever is not a declaration.
LONG AttrCount(IXMLDOMNode* node) {
    ComPtr<IXMLDOMNamedNodeMap> attrs;
    LONG n = 0;
    if (node && SUCCEEDED(node->get_attributes(attrs.Out())) && attrs) attrs->get_length(&n);
    return n;
}

// Every attribute of a node as (local name, value), namespace declarations first.
std::vector<std::pair<std::u16string, std::u16string>> AllAttributes(IXMLDOMNode* node) {
    std::vector<std::pair<std::u16string, std::u16string>> out = soap::DeclaredNamespaces(node);
    ComPtr<IXMLDOMNamedNodeMap> attrs;
    if (!node || FAILED(node->get_attributes(attrs.Out())) || !attrs) return out;
    LONG n = 0;
    attrs->get_length(&n);
    for (LONG i = 0; i < n; ++i) {
        ComPtr<IXMLDOMNode> a;
        if (attrs->get_item(i, a.Out()) != S_OK || !a) continue;
        BSTR t = nullptr;
        a->get_text(&t);
        out.emplace_back(BaseName(a.get()), Take(t));
    }
    return out;
}

std::u16string XmlOf(IXMLDOMNode* node) {
    BSTR b = nullptr;
    node->get_xml(&b);
    return Take(b);
}

std::u16string NamespaceOf(IXMLDOMNode* node) {
    BSTR b = nullptr;
    node->get_namespaceURI(&b);
    return Take(b);
}

} // namespace

// One instance for the whole process, created on first use. It is returned by reference, so a
// changed namespace applies to the simple calls that follow.
Xe_WebSvcSettings& XeGetWebSvcSettings() {
    static Xe_WebSvcSettings settings;
    return settings;
}

Xe_WebSvcClient::Xe_WebSvcClient() {}
Xe_WebSvcClient::~Xe_WebSvcClient() {}

// The reader is shared with the source, not read again. That works because LoadWSDL replaces the
// pointer instead of changing the reader, so reloading one client leaves the other with its old
// description. The set of types in progress is not copied; it is empty between reads.
Xe_WebSvcClient::Xe_WebSvcClient(const Xe_WebSvcClient& o)
    : m_ComplexTypes(o.m_ComplexTypes), m_ServiceList(o.m_ServiceList), m_bLoaded(o.m_bLoaded),
      m_NameSpaceList(o.m_NameSpaceList), m_strWSDL(o.m_strWSDL), m_pReader(o.m_pReader),
      m_nOperationPort(o.m_nOperationPort), m_bSchemaRead(o.m_bSchemaRead),
      m_nElementForm(o.m_nElementForm), m_nAttributeForm(o.m_nAttributeForm) {
    // The source may be in use by a call thread that is just recording an error, so code and
    // message are copied together under its lock.
    Xe_MutexLock lock(o.m_ErrorLock);
    m_nLastErrorCode = o.m_nLastErrorCode;
    m_strLastErrorMsg = o.m_strLastErrorMsg;
}

Xe_WebSvcClient& Xe_WebSvcClient::operator=(const Xe_WebSvcClient& o) {
    if (this == &o) return *this;
    m_ComplexTypes = o.m_ComplexTypes;
    m_ServiceList = o.m_ServiceList;
    m_bLoaded = o.m_bLoaded;
    m_NameSpaceList = o.m_NameSpaceList;
    m_strWSDL = o.m_strWSDL;
    m_pReader = o.m_pReader;
    m_nOperationPort = o.m_nOperationPort;
    m_bSchemaRead = o.m_bSchemaRead;
    m_nElementForm = o.m_nElementForm;
    m_nAttributeForm = o.m_nAttributeForm;
    // The error goes through local variables so that the two error locks are not held together.
    // Otherwise a = b in one thread and b = a in another could wait for each other forever.
    int code;
    Xe_WString msg;
    {
        Xe_MutexLock lock(o.m_ErrorLock);
        code = o.m_nLastErrorCode;
        msg = o.m_strLastErrorMsg;
    }
    Xe_MutexLock lock(m_ErrorLock);
    m_nLastErrorCode = code;
    m_strLastErrorMsg = msg;
    return *this;
}

int Xe_WebSvcClient::GetLastErrorCode() const {
    Xe_MutexLock lock(m_ErrorLock);
    return m_nLastErrorCode;
}

void Xe_WebSvcClient::GetLastErrorMsg(Xe_WString& out) const {
    Xe_MutexLock lock(m_ErrorLock);
    out = m_strLastErrorMsg;
}

// Builds the message text from the result and stores it with the code. Code 0 clears the error:
// the text stays empty whatever the result holds. The formatting is done before the lock is taken,
// so readers of the last error don't wait for it.
void Xe_WebSvcClient::SetError(int code, Xe_Result& result) {
    Xe_WString text;
    if (code != 0) {
        Xe_MsgView().GetMsgStr(XeGetLocaleCP(), text, &result, XE_MSGVIEW_DECCODE, u':', 0, 0);
        // The code is also looked up as a system error, and the line is added when that gives a
        // text.
        Xe_WString sys = XeSysErrorStr(code);
        if (!sys.IsEmpty()) {
            text += Xe_WString(u"\n System Error:");
            text += sys;
        }
    }
    // The UI thread reads the last error while a call thread may be writing it.
    Xe_MutexLock lock(m_ErrorLock);
    m_nLastErrorCode = code;
    m_strLastErrorMsg = text;
}

// Stores a code and a finished message as they are, without the formatting and the system text
// that SetError adds.
void Xe_WebSvcClient::AdoptError(int code, const Xe_WString& message) {
    Xe_MutexLock lock(m_ErrorLock);
    m_nLastErrorCode = code;
    m_strLastErrorMsg = message;
}

// Despite its name, m_nOperationPort is an index into the services; of that service just the first
// port is searched. Returns null when nothing has been loaded or the name is unknown. The pointer
// leads into the reader, so it must not be kept across a forced LoadWSDL, which may drop that
// reader.
const soap::Operation* Xe_WebSvcClient::FindOperation(const Xe_WString& name) const {
    if (!m_pReader || m_nOperationPort < 0 ||
        m_nOperationPort >= (int)m_pReader->Services().size())
        return nullptr;
    const auto& ports = m_pReader->Services()[m_nOperationPort].ports;
    if (ports.empty()) return nullptr;
    for (const auto& op : ports[0].operations)
        if (xe_stricmp2W(op.name.c_str(), W(name)) == 0) return &op;
    return nullptr;
}

// Returns 0 on success, -1 or kLoadFailed otherwise. Without force a loaded description is kept,
// and the last error too, as the return comes before it is cleared. An empty address returns 0 but
// leaves m_bLoaded unset, so a return of 0 does not prove that a description is present.
LONG Xe_WebSvcClient::LoadWSDL(int force) {
    if (!force && m_bLoaded) return 0;
    {
        Xe_Result none;
        SetError(0, none);
    }
    if (m_strWSDL.IsEmpty()) return 0;
    auto reader = std::make_shared<soap::WsdlReader>();
    if (!reader) {
        Xe_Result r;
        r.AddMsg(kCreateFailed, kSource, __LINE__, W(m_strWSDL), (const WCHAR*)nullptr);
        SetError(-1, r);
        return -1;
    }
    // The new reader is local until it has loaded. If that fails, the client keeps its former
    // reader and lists.
    if (reader->Load(U(m_strWSDL)) != 0) {
        std::u16string cause = reader->Error().substr(0, 255);
        Xe_WString detail = X(u"szCause=" + cause + u", " + U(m_strWSDL) + u",catch error");
        Xe_Result r;
        r.AddMsg(kLoadFailed, kSource, __LINE__, W(detail), (const WCHAR*)nullptr);
        SetError(-1, r);
        return kLoadFailed;
    }
    m_pReader = reader;
    // A forced load reads the new description in place of the old one.
    m_ServiceList.Clear();
    m_ComplexTypes.Clear();
    m_NameSpaceList.Clear();
    // The schema state belongs to the old description. Unless m_bSchemaRead is reset,
    // ParseServiceInfo would skip the new schema and the emptied lists would stay without its
    // prefixes and imported types.
    m_bSchemaRead = 0;
    m_nElementForm = m_nAttributeForm = 0;
    // With -1 FindOperation returns null until ParseServiceInfo has found a service with a port.
    m_nOperationPort = -1;
    m_bLoaded = 1;
    ParseServiceInfo();
    return 0;
}

// Uses the first port of a service. The early returns end the whole read, not just the current
// service; services added before stay in the list.
void Xe_WebSvcClient::ParseServiceInfo() {
    if (!m_pReader) return;
    IXMLDOMDocument* schemaDoc = nullptr;
    const auto& services = m_pReader->Services();
    for (size_t si = 0; si < services.size(); ++si) {
        const soap::Service& service = services[si];
        if (service.ports.empty()) return;
        const soap::Port& port = service.ports[0];
        m_nOperationPort = (int)si;
        if (port.operations.empty()) return;
        const soap::Operation& first = port.operations[0];
        if (!first.hasOutput) return;
        // A part with a schema node shows that there is a schema to read. The document is borrowed
        // from the reader, and m_pReader keeps it alive.
        for (const soap::Part& part : first.output.parts) {
            if (schemaDoc) break;
            if (part.schemaNode) schemaDoc = m_pReader->Document();
        }
        Xe_WebSvcInfos info;
        info.m_strServiceName = X(service.name);
        info.m_strEndPoint = X(port.address);
        info.m_strBindingStyle = X(port.style);
        for (const soap::Operation& op : port.operations) {
            Xe_WebSvcMethodInfo method;
            method.m_strName = X(op.name);
            if (!schemaDoc && !op.parts.empty() && op.parts[0].schemaNode)
                schemaDoc = m_pReader->Document();
            if (schemaDoc) {
                // Done once per load, and before the first header or parameter is read. The
                // prefixes are needed to resolve type names, the imported types have to be in
                // m_ComplexTypes before the search below, and the form defaults are copied into
                // the parameters.
                if (!m_bSchemaRead) {
                    MakeNameSpaceList(schemaDoc);
                    AddSchema(schemaDoc);
                    GetCurSchemaInfo(schemaDoc, m_nElementForm, m_nAttributeForm);
                    m_bSchemaRead = 1;
                }
                if (xe_stricmp2W(port.style.c_str(), u"rpc") != 0)
                    method.m_nParamType = GetParamterType(schemaDoc, method.m_strName);
                ReadHeader(schemaDoc, method.m_strName, method, m_nElementForm, m_nAttributeForm);
            }
            for (const soap::Part& part : op.parts) {
                Xe_WebSvcParamInfo p;
                p.m_strElement = X(part.elementName);
                // A part declared by an element alone has no type name, so the element's name
                // serves as the key for the type search.
                p.m_strType = X(part.elementType.empty() ? part.elementName : part.elementType);
                p.m_nTypeKind = part.typeCode;
                p.m_strTypeNamespace = X(part.typeNamespace);
                p.m_nDirection = part.direction;
                // CallServiceKeep uses this flag to choose the namespace of the parameter's
                // element.
                p.m_bQualified = m_nElementForm ? 1 : 0;
                // Index -1 marks the return value. The others become parameters in the order of
                // the parts, which CallServiceKeep relies on when it pairs arguments with parts.
                if (part.callIndex == -1)
                    method.m_Result = p;
                else
                    method.m_ParamList.Add(p);
                // The schema is searched for these two kinds alone, and just when the type isn't
                // known yet, so a type shared by several methods is not added again.
                if ((p.m_nTypeKind == 0 || p.m_nTypeKind == 46) && !p.m_strType.IsEmpty() &&
                    !m_ComplexTypes.Find(p.m_strType))
                    MakeComplexTypeList(p.m_strType, p.m_strTypeNamespace, m_nElementForm,
                                        m_nAttributeForm);
            }
            info.m_MethodList.Add(method);
        }
        m_ServiceList.Add(info);
    }
}

// Collects prefixes and their namespaces from the root element for the lookup in
// MakeComplexTypeList. Testing name() with contains finds the element with or without a prefix,
// such as "wsdl:definitions".
void Xe_WebSvcClient::MakeNameSpaceList(IXMLDOMDocument* document) {
    ComPtr<IXMLDOMNode> defs = SelectFirst(document, u"//*[contains(name(), 'definitions')]");
    if (!defs) return;
    for (const auto& a : AllAttributes(defs.get()))
        m_NameSpaceList.AddStr(X(a.first), X(a.second), 0);
}

// Looks at the first schema inside the types section. The two flags are set to 1 for "qualified"
// and otherwise left alone, so the caller has to start them at 0, the XML Schema default. The
// remaining attributes join the prefix list, since a schema may declare prefixes of its own.
void Xe_WebSvcClient::GetCurSchemaInfo(IXMLDOMDocument* document, int& elementForm,
                                       int& attributeForm) {
    ComPtr<IXMLDOMNode> schema =
        SelectFirst(document, u"//*[contains(name(),'types')]//*[contains(name(),'schema')]");
    if (!schema) return;
    for (const auto& a : AllAttributes(schema.get())) {
        if (xe_stricmp2W(a.first.c_str(), u"elementFormDefault") == 0) {
            if (a.second == u"qualified") elementForm = 1;
        } else if (xe_stricmp2W(a.first.c_str(), u"attributeFormDefault") == 0) {
            if (a.second == u"qualified") attributeForm = 1;
        } else {
            m_NameSpaceList.AddStr(X(a.first), X(a.second), 0);
        }
    }
}

// Follows the method from its operation to the input message, to that message's part and to the
// element the part names. If a link is missing, the answer is WRAPPED. BARE needs an element
// declaration without child nodes: one that just refers to a type is BARE, one with an inline
// complexType has a child and is WRAPPED.
XE_METHODPARAMTYPE Xe_WebSvcClient::GetParamterType(IXMLDOMDocument* document,
                                                    const Xe_WString& method) {
    const std::u16string n = U(method);
    // The name is placed between quotes in the query below. An NCName can't contain a quote, so
    // the query stays well formed; the names read further down are checked for the same reason.
    if (!soap::IsNCName(n)) return XE_METHODPARAM_WRAPPED;
    ComPtr<IXMLDOMNode> input = SelectFirst(
        document, u"//*[contains(name(),'portType')]//*[contains(name(),'operation') and (@name='" +
                      n + u"')]//*[contains(name(),'input')]");
    std::u16string m, e;
    if (!input || !AttrText(input.get(), u"message", m) || m.empty()) return XE_METHODPARAM_WRAPPED;
    // References carry a prefix, as in "tns:PingIn", while the name attribute they point to has
    // none.
    m = AfterColon(m);
    if (!soap::IsNCName(m)) return XE_METHODPARAM_WRAPPED;
    ComPtr<IXMLDOMNode> part = SelectFirst(
        document, u"//*[contains(name(),'message') and (@name='" + m + u"')]//*[contains(name(),'part')]");
    if (!part || !AttrText(part.get(), u"element", e) || e.empty()) return XE_METHODPARAM_WRAPPED;
    e = AfterColon(e);
    if (!soap::IsNCName(e)) return XE_METHODPARAM_WRAPPED;
    ComPtr<IXMLDOMNode> decl = SelectFirst(
        document, u"//*[contains(name(), 'types')]//*[contains(name(),'element') and (@name = '" + e +
                      u"')]");
    if (!decl) return XE_METHODPARAM_WRAPPED;
    return ChildCount(decl.get()) == 0 ? XE_METHODPARAM_BARE : XE_METHODPARAM_WRAPPED;
}

// Finds the header in one of two ways: the part name is itself a complexType, or the header's
// message has a part of that name which refers to an element. If neither works, info.m_Header is
// left as it was.
void Xe_WebSvcClient::ReadHeader(IXMLDOMDocument* document, const Xe_WString& method,
                                 Xe_WebSvcMethodInfo& info, int elementForm, int attributeForm) {
    const std::u16string n = U(method);
    if (!soap::IsNCName(n)) return;
    ComPtr<IXMLDOMNode> header = SelectFirst(
        document, u"//*[contains(name(),'operation') and (@name='" + n +
                      u"')]//*[contains(name(),'input')]//*[contains(name(),'header')]");
    std::u16string p, m, e;
    if (!header || !AttrText(header.get(), u"part", p) || !soap::IsNCName(p)) return;
    ComPtr<IXMLDOMNode> type = SelectFirst(
        document, u"//*[contains(name(),'types')]//*[contains(name(),'complexType') and (@name='" + p +
                      u"')]");
    if (type) {
        info.m_Header.m_strElement = X(p);
        info.m_Header.m_strType = X(p);
        info.m_Header.m_bHeader = 1;
        MakeComplexTypeList(type.get(), X(p), elementForm, attributeForm);
        return;
    }
    if (!AttrText(header.get(), u"message", m)) return;
    m = AfterColon(m);
    if (!soap::IsNCName(m)) return;
    ComPtr<IXMLDOMNode> part = SelectFirst(
        document, u"//*[(local-name() = 'message') and (@name = '" + m +
                      u"')] //*[(local-name() ='part') and (@name='" + p + u"')]");
    if (!part || !AttrText(part.get(), u"element", e)) return;
    e = AfterColon(e);
    // The header is recorded before the element name is checked. It is therefore known to the
    // method even when its type can't be described.
    info.m_Header.m_strElement = X(p);
    info.m_Header.m_strType = X(e);
    info.m_Header.m_bHeader = 1;
    if (!soap::IsNCName(e)) return;
    ComPtr<IXMLDOMNode> decl = SelectFirst(
        document, u"//*[(local-name() ='types')]//*[(local-name() = 'element') and (@name='" + e +
                      u"')]");
    // The first child is the inline definition of the element. A declaration without children adds
    // no type here.
    if (decl && ChildCount(decl.get()) > 0) {
        ComPtr<IXMLDOMNode> first;
        decl->get_firstChild(first.Out());
        if (first) MakeComplexTypeList(first.get(), X(e), elementForm, attributeForm);
    }
}

// Describes a named type and, before that, the types its members refer to, so their records come
// first in m_ComplexTypes. Without a reader or a matching node nothing is added.
void Xe_WebSvcClient::MakeComplexTypeList(const Xe_WString& type, const Xe_WString& ns,
                                          int elementForm, int attributeForm) {
    if (!m_pReader) return;
    const std::u16string t = U(type);
    std::u16string s = U(ns);
    IXMLDOMNode* start = m_pReader->FindTypeNode(t, s);
    if (!start) return;
    // A type that refers to itself, directly or through others, is read once.
    if (!m_InProgress.insert(t).second) return;
    Xe_WSComplexTypes record;
    record.m_strName = type;
    record.m_bElementQualified = elementForm;
    record.m_bAttributeQualified = attributeForm;
    // Counts a type as held while it is still being read, so a member that refers back to an outer
    // type doesn't start another read.
    auto held = [this](const std::u16string& name) {
        return m_ComplexTypes.Find(X(name)) || m_InProgress.count(name);
    };
    // Switches s to the namespace of the name's prefix. Without a prefix, or with an unknown one,
    // s stays as it is, so a namespace found for one member also holds for later ones that bring
    // none.
    auto prefixNs = [this, &s](const std::u16string& qname) {
        const std::u16string prefix = BeforeColon(qname);
        int i = m_NameSpaceList.FindId(prefix.c_str());
        if (!prefix.empty() && i >= 0) s = U(m_NameSpaceList.Str(i));
    };
    // The leading // searches from the document's root, so start supplies the document and not the
    // place to look. A name that isn't an NCName gives no node, and the record is then added
    // without members.
    ComPtr<IXMLDOMNode> found =
        soap::IsNCName(t)
            ? SelectFirst(start, u"//*[contains(name(),'types')]//*[contains(name(),'complexType') "
                                 u"and (@name='" + t + u"')]")
            : ComPtr<IXMLDOMNode>();
    ComPtr<IXMLDOMNode> c;
    // The first child is the container inside the complexType. For a sequence its children are the
    // elements, for complex content the restriction handled below.
    if (found) found->get_firstChild(c.Out());
    const LONG n = c ? ChildCount(c.get()) : 0;
    for (LONG i = 0; i < n; ++i) {
        ComPtr<IXMLDOMNode> k = ChildAt(c.get(), i);
        if (!k) continue;
        if (xe_stricmp2W(BaseName(k.get()).c_str(), u"restriction") != 0) {
            if (AttrCount(k.get()) == 0) continue;
            Xe_WSComplexTypeParam member;
            std::u16string name, v;
            AttrText(k.get(), u"name", name);
            member.m_strName = X(name);
            if (AttrText(k.get(), u"type", v)) {
                member.m_strType = X(v);
                prefixNs(v);
                const std::u16string local = AfterColon(v);
                if (!held(local)) MakeComplexTypeList(X(local), X(s), elementForm, attributeForm);
            }
            member.m_strDeclaration = X(XmlOf(k.get()));
            record.m_ParamList.Add(member);
            continue;
        }
        // A SOAP array is declared as a restriction whose first child carries the item type in an
        // attribute.
        ComPtr<IXMLDOMNode> r;
        k->get_firstChild(r.Out());
        ComPtr<IXMLDOMNamedNodeMap> attrs;
        if (!r || FAILED(r->get_attributes(attrs.Out())) || !attrs) continue;
        LONG na = 0;
        attrs->get_length(&na);
        for (LONG ai = 0; ai < na; ++ai) {
            ComPtr<IXMLDOMNode> a;
            if (attrs->get_item(ai, a.Out()) != S_OK || !a) continue;
            BSTR qn = nullptr;
            a->get_nodeName(&qn);
            const std::u16string q = Take(qn);
            size_t at = q.find(u"arrayType");
            // get_nodeName keeps the prefix, so "wsdl:arrayType" is found at position 5. Position
            // 0 would be the name without a prefix, which is not accepted.
            if (at == std::u16string::npos || at == 0) continue;
            BSTR tv = nullptr;
            a->get_text(&tv);
            const std::u16string arrayType = Take(tv);
            // For "tns:Item[]" the prefix sets the namespace and the name is cut at the bracket,
            // which leaves "Item". Without a bracket item is empty and no type is read, but the
            // array member is still recorded with its full type text.
            prefixNs(arrayType);
            std::u16string item = AfterColon(arrayType);
            size_t bracket = item.find(u'[');
            item = bracket == std::u16string::npos ? std::u16string() : item.substr(0, bracket);
            if (!item.empty() && !held(item))
                MakeComplexTypeList(X(item), X(s), elementForm, attributeForm);
            Xe_WSComplexTypeParam member;
            member.m_strName = Xe_WString(u"Array");
            member.m_strType = X(arrayType);
            record.m_ParamList.Add(member);
            break;
        }
    }
    m_ComplexTypes.Add(record);
    m_InProgress.erase(t);
}

// Describes a type from its definition node, for headers and for inline types that can't be found
// by name. The members come from the first sequence among the node's children; types they refer to
// are read by the overload that takes a name.
void Xe_WebSvcClient::MakeComplexTypeList(IXMLDOMNode* node, const Xe_WString& type,
                                          int elementForm, int attributeForm) {
    if (!node) return;
    const std::u16string t = U(type);
    if (!m_InProgress.insert(t).second) return;
    Xe_WSComplexTypes record;
    record.m_strName = type;
    record.m_bElementQualified = elementForm;
    record.m_bAttributeQualified = attributeForm;
    const LONG n = ChildCount(node);
    for (LONG i = 0; i < n; ++i) {
        ComPtr<IXMLDOMNode> seq = ChildAt(node, i);
        if (!seq || xe_stricmp2W(BaseName(seq.get()).c_str(), u"sequence") != 0) continue;
        const std::u16string seqNs = NamespaceOf(seq.get());
        const LONG m = ChildCount(seq.get());
        for (LONG j = 0; j < m; ++j) {
            ComPtr<IXMLDOMNode> k = ChildAt(seq.get(), j);
            if (!k || AttrCount(k.get()) == 0) continue;
            Xe_WSComplexTypeParam member;
            std::u16string name, v;
            AttrText(k.get(), u"name", name);
            member.m_strName = X(name);
            if (AttrText(k.get(), u"type", v)) {
                member.m_strType = X(v);
                // Without this test a member of the type being read could lead back into the same
                // type.
                if (!m_InProgress.count(AfterColon(v)))
                    MakeComplexTypeList(X(AfterColon(v)), X(seqNs), elementForm, attributeForm);
            }
            member.m_strNamespace = X(NamespaceOf(k.get()));
            member.m_strDeclaration = X(XmlOf(k.get()));
            record.m_ParamList.Add(member);
        }
        // One sequence supplies the members, so the children after it are not looked at.
        break;
    }
    m_ComplexTypes.Add(record);
    m_InProgress.erase(t);
}

// Adds the types of the first imported schema. Whatever goes wrong here is passed over without an
// error, and the description is used without those types.
void Xe_WebSvcClient::AddSchema(IXMLDOMDocument* document) {
    ComPtr<IXMLDOMNode> import =
        SelectFirst(document, u"//*[contains(name(),'types')]//*[contains(name(),'import')]");
    std::u16string ns, location;
    if (!import) return;
    AttrText(import.get(), u"namespace", ns);
    if (!AttrText(import.get(), u"schemaLocation", location) || location.empty()) return;
    const std::u16string wsdl = U(m_strWSDL);
    // A location counts as absolute with a scheme, a leading slash or backslash, or a drive letter
    // such as "C:". A plain "types.xsd" is relative and is resolved against the WSDL's address.
    // Reading location[0] is possible because empty locations have returned above.
    const bool absolute = location.find(u"://") != std::u16string::npos || location[0] == u'/' ||
                          location[0] == u'\\' || (location.size() > 1 && location[1] == u':');
    // Next to a WSDL address without a folder a relative location names nothing.
    if (!absolute && wsdl.find_first_of(u"/\\") == std::u16string::npos) return;
    const std::u16string resolved = soap::ResolveLocation(wsdl, location);
    if (resolved.empty()) return;
    soap::Schema schema;
    std::u16string error;
    if (soap::LoadSchema(resolved, ns, schema, error) != 0) return;
    ParseSchema(schema);
}

// Turns the types of a loaded schema into records for m_ComplexTypes. For a complex type the order
// is attributes, text, elements, and WriteSoapComplexType writes the members in that order, so the
// attributes have to stay in front.
void Xe_WebSvcClient::ParseSchema(const soap::Schema& schema) {
    for (const soap::SchemaType& type : schema.types) {
        Xe_WSComplexTypes record;
        switch (type.itemType) {
        case soap::SOMITEM_ANYTYPE:
            record.m_strName = X(type.name);
            break;
        case soap::SOMITEM_COMPLEXTYPE: {
            record.m_strName = X(type.name);
            for (const soap::SchemaAttribute& a : type.attributes) {
                Xe_WSComplexTypeParam m;
                m.m_strName = X(a.name);
                m.m_strType = X(a.typeName);
                m.m_nKind = XE_CPK_ATTRIBUTE;
                // Values other than 1 and 2 are stored as 0. WriteSoapComplexType tests for 2 when
                // it decides whether an empty attribute is written.
                m.m_nUse = a.use == 1 || a.use == 2 ? a.use : 0;
                m.m_strDefault = X(a.defaultValue);
                m.m_strFixed = X(a.fixedValue);
                m.m_strNamespace = X(a.namespaceURI);
                record.m_ParamList.Add(m);
            }
            // Simple content extended by attributes has text but no child elements. A price with a
            // currency attribute gets the attribute as one member and a "Value" member of the base
            // type for the number itself.
            if (type.contentType == soap::SCHEMACONTENTTYPE_TEXTONLY &&
                type.derivation == soap::SCHEMADERIVATIONMETHOD_EXTENSION)
                for (const std::u16string& base : type.baseTypes) {
                    Xe_WSComplexTypeParam m;
                    m.m_strName = Xe_WString(u"Value");
                    m.m_strType = X(base);
                    m.m_nKind = XE_CPK_TEXT;
                    record.m_ParamList.Add(m);
                }
            GetSOMGroupsList(type.contentModel, record);
            if (type.hasAnyAttribute) {
                Xe_WSComplexTypeParam m;
                m.m_strName = Xe_WString(u"AnyAttr");
                m.m_nKind = XE_CPK_ANYATTRIBUTE;
                m.m_strNamespace = X(type.anyAttributeNamespace);
                // The setting is stored in the type field as a one-character text, so 2 becomes
                // "2". This form works for 0 to 9.
                m.m_strType = X(std::u16string(1, char16_t(u'0' + type.anyAttributeProcess)));
                record.m_ParamList.Add(m);
            }
            break;
        }
        case soap::SOMITEM_SIMPLETYPE:
            record.m_strName = X(type.name);
            if (type.hasEnumeration) {
                record.m_bEnum = 1;
                for (const std::u16string& v : type.enumeration) {
                    Xe_WSComplexTypeParam m;
                    // The allowed values of an enumeration are stored as member names. m_bEnum
                    // tells such a record from one whose members are real fields.
                    m.m_strName = X(v);
                    record.m_ParamList.Add(m);
                }
            }
            break;
        default:
            break;
        }
        m_ComplexTypes.Add(record);
    }
}

// Flattens nested groups into one member list and keeps the elements in schema order, which is the
// order they are later written in.
void Xe_WebSvcClient::GetSOMGroupsList(const soap::SchemaParticle& group, Xe_WSComplexTypes& type) {
    for (const soap::SchemaParticle& p : group.particles) {
        Xe_WSComplexTypeParam m;
        m.m_strNamespace = X(p.namespaceURI);
        if (p.itemType == soap::SOMITEM_ELEMENT) {
            m.m_strType = X(p.typeName);
            m.m_strDefault = X(p.defaultValue);
            m.m_strFixed = X(p.fixedValue);
        }
        m.m_strName = X(p.name);
        if (p.itemType == soap::SOMITEM_ELEMENT) {
            m.m_nKind = XE_CPK_ELEMENT;
        } else if (p.itemType == soap::SOMITEM_ANY) {
            m.m_nKind = XE_CPK_ANY;
            if (p.name.empty()) m.m_strName = Xe_WString(u"Any");
        }
        // Both bits of 0x4100 must be set for an item to count as a group; one of them alone is
        // not enough. The recursion runs before Add, so a group's members stand ahead of its own
        // entry: a, a choice of b and c, then d gives a, b, c, the choice, d.
        if ((p.itemType & 0x4100) == 0x4100) GetSOMGroupsList(p, type);
        type.m_ParamList.Add(m);
    }
}
