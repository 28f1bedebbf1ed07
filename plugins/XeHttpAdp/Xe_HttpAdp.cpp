#include "Xe_HttpAdp.h"

#include "Xe_Container.h"
#include "Xe_ExprMember.h"
#include "Xe_HttpAdpObject.h"
#include "Xe_StrFunc.h"

namespace {

int Flag(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    const WCHAR* p = text;
    if (!p) return 0;
    return xe_stricmp2W(p, u"true") == 0 || xe_stricmp2W(p, u"1") == 0 ? 1 : 0;
}

#define G(x) static_cast<Xe_Object::Xe_PropGetter>(&x)
#define S(x) static_cast<Xe_Object::Xe_PropSetter>(&x)
#define ROW(name, get, set, kind, def, flags, display) \
    {u"" name, get, set, -1, 0, 0, kind, u"", u"" def, 0, u"" display, flags}

_EXPR_OBJPROP_INFO s_props[] = {
    ROW("Name", G(Xe_ProtocolAdp::get_Name), S(Xe_ProtocolAdp::set_Name), 1, "", 5, "Name"),
    ROW("Version", G(Xe_ProtocolAdp::get_Version), S(Xe_ProtocolAdp::set_Version), 1, "1000", 5,
        "Version"),
    ROW("CodePage", G(Xe_ProtocolAdp::get_CodePage), S(Xe_ProtocolAdp::set_CodePage), 1, "", 1,
        "CodePage"),
    ROW("UseCache", G(Xe_ProtocolAdp::get_UseCache), S(Xe_ProtocolAdp::set_UseCache), 2, "TRUE", 1,
        "UseCache"),
    ROW("Sync", G(Xe_ProtocolAdp::get_Sync), S(Xe_ProtocolAdp::set_Sync), 2, "TRUE", 1, "Sync"),
    ROW("UseWaitCursor", G(Xe_ProtocolAdp::get_UseWaitCursor),
        S(Xe_ProtocolAdp::set_UseWaitCursor), 2, "TRUE", 1, "UseWaitCursor"),
    ROW("XmlFormat", G(Xe_HttpAdp::get_XmlFormat), S(Xe_HttpAdp::set_XmlFormat), 2, "TRUE", 1,
        "XMLFormat"),
    ROW("Compress", G(Xe_HttpAdp::get_Compress), S(Xe_HttpAdp::set_Compress), 2, "TRUE", 1,
        "Compress"),
    ROW("ScriptPath", G(Xe_HttpAdp::get_ScriptPath), S(Xe_HttpAdp::set_ScriptPath), 8, "", 1,
        "ScriptPath"),
    ROW("GWServer", G(Xe_HttpAdp::get_GWServer), S(Xe_HttpAdp::set_GWServer), 1, "", 1,
        "GWServer"),
    ROW("GWPort", G(Xe_HttpAdp::get_GWPort), S(Xe_HttpAdp::set_GWPort), 1, "0", 1, "GWPort"),
    ROW("TimeOut", G(Xe_HttpAdp::get_TimeOut), S(Xe_HttpAdp::set_TimeOut), 1, "30", 1, "TimeOut"),
    ROW("Retry", G(Xe_HttpAdp::get_Retry), S(Xe_HttpAdp::set_Retry), 0, "2", 1, "Retry"),
    ROW("AutoCookie", G(Xe_HttpAdp::get_AutoCookie), S(Xe_HttpAdp::set_AutoCookie), 1, "TRUE", 1,
        "AutoCookie"),
    ROW("XmlParser310", G(Xe_HttpAdp::get_XmlParser310), S(Xe_HttpAdp::set_XmlParser310), 2,
        "FALSE", 1, "XmlParser310"),
    ROW("SendHttpStr", G(Xe_HttpAdp::get_SendHttpStr), nullptr, 4, "", 5, "SendHttpStr"),
    ROW("RecvHttpStr", G(Xe_HttpAdp::get_RecvHttpStr), nullptr, 4, "", 5, "RecvHttpStr"),
    ROW("SendContents", G(Xe_HttpAdp::get_SendContents), nullptr, 4, "", 5, "SendContents"),
    ROW("RecvContents", G(Xe_HttpAdp::get_RecvContents), nullptr, 4, "", 5, "RecvContents"),
    {u"CompressMethod", G(Xe_HttpAdp::get_CompressMethod), S(Xe_HttpAdp::set_CompressMethod), -1,
     0, 0, 15, u"ZLIB,LZSS", u"LZSS", 0, u"CompressMethod", 1},
    ROW("TraceMode", G(Xe_HttpAdp::get_TraceMode), S(Xe_HttpAdp::set_TraceMode), 2, "FALSE", 5,
        "TraceMode"),
};
constexpr int kPropCount = (int)(sizeof s_props / sizeof s_props[0]);
static_assert(kPropCount == 21);

#define M(x) static_cast<Xe_Object::Xe_MethodFunc>(&x)
_EXPR_OBJMETHOD_INFO s_methods[] = {
    {u"Connect", M(Xe_HttpAdp::Connect), -1, 0, 0, u"Connect()"},
    {u"Disconnect", M(Xe_HttpAdp::Connect), -1, 0, 0, u"Disconnect()"},
    {u"IsConnect", M(Xe_HttpAdp::Connect), -1, 0, 0, u"Isconnect()"},
    {u"SetHeader", M(Xe_HttpAdp::SetHeader), -1, 2, 0, u"SetHeader(strId,strContent)"},
};
constexpr int kMethodCount = (int)(sizeof s_methods / sizeof s_methods[0]);

_EXPR_OBJEVENT_INFO s_events[] = {
    {99909, u"OnError", 0, 0, u"OnError(obj,strUrl,nErrorCode,strErrorMsg,nHttp_Code,strLocation)",
     0},
};
constexpr int kEventCount = 1;

Xe_ExprMapOnce s_propOnce, s_methodOnce, s_eventOnce;

} // namespace

Xe_HttpAdp::Xe_HttpAdp() {}

Xe_HttpAdp::~Xe_HttpAdp() {
    m_gateway.Close();
}

CWnd* Xe_HttpAdp::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    SetUseDefaultBind(0);
    SetComponentStyle(XE_COMSTYLE_NONVISUAL);
    const WCHAR* id = m_strID;
    if (id && xe_stricmp2W(id, u"file") == 0) m_bUseCache = 0;
    CreateComponent(static_cast<CWnd*>(nullptr));
    return nullptr;
}

// The attribute list stays as given: nothing of this adapter is written back.
LONG Xe_HttpAdp::OnReqCache(Xe_NamedStrList&) {
    return 0;
}

int Xe_HttpAdp::GetObjPropMapCount() {
    return kPropCount;
}
_EXPR_OBJPROP_INFO* Xe_HttpAdp::GetObjPropertyMap() {
    return s_propOnce.Sorted(s_props, kPropCount, SortObjPropMap);
}
int Xe_HttpAdp::GetObjMethodMapCount() {
    return kMethodCount;
}
_EXPR_OBJMETHOD_INFO* Xe_HttpAdp::GetObjMethodMap() {
    return s_methodOnce.Sorted(s_methods, kMethodCount, SortObjMethodMap);
}
int Xe_HttpAdp::GetObjEventMapCount() {
    return kEventCount;
}
_EXPR_OBJEVENT_INFO* Xe_HttpAdp::GetObjEventMap() {
    return s_eventOnce.Sorted(s_events, kEventCount, SortObjEventMap);
}

int Xe_HttpAdp::OnInitialize(int retry, int timeOut, const Xe_WString& agent) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_nDefaultRetry = retry;
    m_nDefaultTimeOut = timeOut;
    m_strAgent = agent;
    return 0;
}

void Xe_HttpAdp::SetAgentName(const WCHAR* agent) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_strAgent = agent;
}

void Xe_HttpAdp::SetContainer(Xe_Container* container) {
    m_pContainer = container;
}

void Xe_HttpAdp::GetError(int& code, Xe_WString& message) {
    code = 0;
    message.Empty();
}

Xe_ProtocolObject* Xe_HttpAdp::CreateAdaptorObject() {
    return new (std::nothrow) Xe_HttpAdpObject(this);
}

void Xe_HttpAdp::DestroyAdaptorObject(Xe_ProtocolObject* object) {
    delete object;
}

int Xe_HttpAdp::SetElement(const Xe_DOMElement*) {
    return 0;
}

void Xe_HttpAdp::OnFinalize() {}

SOCKET Xe_HttpAdp::ConnectGateway() {
    Xe_WString server;
    int port;
    {
        std::lock_guard<std::mutex> hold(m_settingsLock);
        server = m_strGWServer;
        port = m_nGWPort;
    }
    if (server.IsEmpty()) return m_gateway.GetHandle();
    if (m_gateway.Connect(server, port, 1, 10) != 0) {
        m_gateway.Close();
        return INVALID_SOCKET;
    }
    return m_gateway.GetHandle();
}

xeport::inet::ConnectionCache* Xe_HttpAdp::Connections(int socketCount) {
    std::lock_guard<std::mutex> hold(m_connectionsLock);
    if (!m_connections) m_connections = std::make_unique<xeport::inet::ConnectionCache>(socketCount);
    return m_connections.get();
}

Xe_HttpAdpSettings Xe_HttpAdp::Snapshot() {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    Xe_HttpAdpSettings s;
    s.timeOut = m_nTimeOut != -1 ? m_nTimeOut : m_nDefaultTimeOut;
    s.retry = m_nRetry != -1 ? m_nRetry : m_nDefaultRetry;
    s.agent = m_strAgent;
    s.scriptPath = m_strScriptPath;
    s.xmlFormat = m_bXmlFormat;
    s.compress = m_bCompress;
    s.compressMethod = m_nCompressMethod;
    s.autoCookie = m_bAutoCookie;
    s.xmlParser310 = m_bXmlParser310;
    s.gatewayMode = m_bGatewayMode;
    s.gwServer = m_strGWServer;
    s.gwPort = m_nGWPort;
    s.traceMode = m_bTraceMode;
    s.codePage = m_nCodePage;
    for (int i = 0; i < m_headers.Count(); ++i) s.headers.AddStr(m_headers.Id(i), m_headers.Str(i), 0);
    return s;
}

Xe_HttpCookieJar& Xe_HttpAdp::CookieJar() {
    static Xe_HttpCookieJar jar;
    return jar;
}

void Xe_HttpAdp::SetSendTrace(const Xe_WString& head, const Xe_WString& contents) {
    std::lock_guard<std::mutex> hold(m_reportLock);
    m_strSendHttpStr = head + contents;
    m_strSendContents = contents;
}

void Xe_HttpAdp::SetRecvTrace(const Xe_WString& head, const Xe_WString& contents) {
    std::lock_guard<std::mutex> hold(m_reportLock);
    m_strRecvHttpStr = head + contents;
    m_strRecvContents = contents;
}

Xe_WString Xe_HttpAdp::Resolve(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    return m_pContainer ? m_pContainer->GetPropValue(text) : text;
}

// ---- properties

#define INT_GET(fn, field)                                            \
    LONG Xe_HttpAdp::fn(const Xe_VariantList*, Xe_Variant& result) { \
        std::lock_guard<std::mutex> hold(m_settingsLock);             \
        result = field;                                               \
        return 0;                                                     \
    }
INT_GET(get_XmlFormat, m_bXmlFormat)
INT_GET(get_Compress, m_bCompress)
INT_GET(get_ScriptPath, m_strScriptPath)
INT_GET(get_GWServer, m_strGWServer)
INT_GET(get_GWPort, m_nGWPort)
INT_GET(get_TimeOut, m_nTimeOut)
INT_GET(get_Retry, m_nRetry)
INT_GET(get_AutoCookie, m_bAutoCookie)
INT_GET(get_XmlParser310, m_bXmlParser310)
INT_GET(get_TraceMode, m_bTraceMode)
#undef INT_GET

#define TRACE_GET(fn, field)                                          \
    LONG Xe_HttpAdp::fn(const Xe_VariantList*, Xe_Variant& result) { \
        std::lock_guard<std::mutex> hold(m_reportLock);               \
        result = field;                                               \
        return 0;                                                     \
    }
TRACE_GET(get_SendHttpStr, m_strSendHttpStr)
TRACE_GET(get_RecvHttpStr, m_strRecvHttpStr)
TRACE_GET(get_SendContents, m_strSendContents)
TRACE_GET(get_RecvContents, m_strRecvContents)
#undef TRACE_GET

LONG Xe_HttpAdp::set_XmlFormat(const Xe_VariantList*, const Xe_Variant& value) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_bXmlFormat = Flag(value);
    // The binary stream is meant to travel compressed unless told otherwise.
    if (!m_bXmlFormat && !m_bCompressSet) m_bCompress = 1;
    return 0;
}

LONG Xe_HttpAdp::set_Compress(const Xe_VariantList*, const Xe_Variant& value) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_bCompressSet = 1;
    m_bCompress = Flag(value);
    return 0;
}

LONG Xe_HttpAdp::set_ScriptPath(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString path = Resolve(value);
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_strScriptPath = path;
    return 0;
}

LONG Xe_HttpAdp::set_GWServer(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString server = Resolve(value);
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_strGWServer = server;
    if (!server.IsEmpty()) m_bGatewayMode = 1;
    return 0;
}

LONG Xe_HttpAdp::set_GWPort(const Xe_VariantList*, const Xe_Variant& value) {
    const int port = Resolve(value).ToInteger();
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_nGWPort = port;
    return 0;
}

LONG Xe_HttpAdp::set_TimeOut(const Xe_VariantList*, const Xe_Variant& value) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_nTimeOut = (int)value.ToInteger();
    return 0;
}

LONG Xe_HttpAdp::set_Retry(const Xe_VariantList*, const Xe_Variant& value) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_nRetry = (int)value.ToInteger();
    return 0;
}

LONG Xe_HttpAdp::set_AutoCookie(const Xe_VariantList*, const Xe_Variant& value) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_bAutoCookie = Flag(value);
    return 0;
}

LONG Xe_HttpAdp::set_XmlParser310(const Xe_VariantList*, const Xe_Variant& value) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_bXmlParser310 = Flag(value);
    return 0;
}

LONG Xe_HttpAdp::get_CompressMethod(const Xe_VariantList*, Xe_Variant& result) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    result = Xe_WString(m_nCompressMethod == 2 ? u"ZLIB" : u"LZSS");
    return 0;
}

LONG Xe_HttpAdp::set_CompressMethod(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    const WCHAR* p = text;
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_nCompressMethod = p && xe_stricmp2W(p, u"ZLIB") == 0 ? 2 : 1;
    return 0;
}

LONG Xe_HttpAdp::set_TraceMode(const Xe_VariantList*, const Xe_Variant& value) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_bTraceMode = Flag(value);
    return 0;
}

// ---- methods

LONG Xe_HttpAdp::Connect(const Xe_VariantList*, Xe_Variant& result) {
    result = 0;
    return 0;
}

LONG Xe_HttpAdp::SetHeader(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args || args->Count() < 2) {
        if (m_pContainer && m_pContainer->IsSystemLogMode()) {
            Xe_Result error;
            const WCHAR* id = m_strID;
            error.AddMsg(0x83b01008, "Xe_HttpAdp", 0, id ? id : u"", u"SetHeader(ID,Contents)",
                         (const WCHAR*)nullptr);
            m_pContainer->OnSystemError(error);
        }
        return 0x83b01008;
    }
    std::lock_guard<std::mutex> hold(m_settingsLock);
    result = m_headers.AddStr((*args)[0].ToString(), (*args)[1].ToString(), 0);
    return 0;
}
