/*
 * Publishes the HTTP adapter's script members and keeps the state that its requests share. Static
 * tables lead from script names to the get_ and set_ methods, which store a converted value under
 * the settings lock. The request objects made by CreateAdaptorObject work from a Snapshot of those
 * values, so a setter called while a request runs shows only in the next snapshot. Separate locks
 * cover the settings, the trace texts, the connection cache and the secure cookie names, so a slow
 * connect or a trace update does not hold up a property.
 */
#include "plugins/XeHttpAdp/Xe_HttpAdp.h"

#include "XePlatformLib/Xe_Container.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "plugins/XeHttpAdp/Xe_HttpAdpObject.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Text other than true or 1, a null text included, gives 0: "yes" or "2" switches a flag off
// instead of being refused.
int Flag(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    const WCHAR* p = text;
    if (!p) return 0;
    return xe_stricmp2W(p, u"true") == 0 || xe_stricmp2W(p, u"1") == 0 ? 1 : 0;
}

#define ROW(name, kind, def, flags, display)                                                       \
    XE_ADP_ROW(#name, XE_ADP_GET(Xe_HttpAdp::get_##name), XE_ADP_SET(Xe_HttpAdp::set_##name),      \
               kind, def, flags, display)
#define READ_ONLY(name)                                                                            \
    XE_ADP_ROW(#name, XE_ADP_GET(Xe_HttpAdp::get_##name), nullptr, 4, "", 5, #name)

_EXPR_OBJPROP_INFO s_props[] = {
    XE_ADP_SHARED_ROWS,
    XE_ADP_BASE_ROW(UseCache, 2, "TRUE", 1, "UseCache"),
    XE_ADP_BASE_ROW(Sync, 2, "TRUE", 1, "Sync"),
    XE_ADP_BASE_ROW(UseWaitCursor, 2, "TRUE", 1, "UseWaitCursor"),
    ROW(XmlFormat, 2, "TRUE", 1, "XMLFormat"),
    ROW(Compress, 2, "TRUE", 1, "Compress"),
    ROW(GWServer, 1, "", 1, "GWServer"),
    ROW(GWPort, 1, "0", 1, "GWPort"),
    ROW(AutoCookie, 1, "TRUE", 1, "AutoCookie"),
    ROW(XmlParser310, 2, "FALSE", 1, "XmlParser310"),
    READ_ONLY(SendHttpStr),
    READ_ONLY(RecvHttpStr),
    READ_ONLY(SendContents),
    READ_ONLY(RecvContents),
    {u"CompressMethod", XE_ADP_GET(Xe_HttpAdp::get_CompressMethod),
     XE_ADP_SET(Xe_HttpAdp::set_CompressMethod), -1, 0, 0, 15, u"ZLIB,LZSS", u"LZSS", 0,
     u"CompressMethod", 1},
    ROW(TraceMode, 2, "FALSE", 5, "TraceMode"),
};
constexpr int kPropCount = (int)(sizeof s_props / sizeof s_props[0]);
// The 15 rows written out above and those of XE_ADP_SHARED_ROWS must make 21, so the shared macro
// brings 6. Adding or removing a row in either place stops the build here until the number is
// changed on purpose.
static_assert(kPropCount == 21);

#define M(x) static_cast<Xe_Object::Xe_MethodFunc>(&x)
// Connect, Disconnect and IsConnect share one method that only answers 0, because connections are
// opened by the requests themselves and not by script.
_EXPR_OBJMETHOD_INFO s_methods[] = {
    {u"Connect", M(Xe_HttpAdp::Connect), -1, 0, 0, u"Connect()"},
    {u"Disconnect", M(Xe_HttpAdp::Connect), -1, 0, 0, u"Disconnect()"},
    {u"IsConnect", M(Xe_HttpAdp::Connect), -1, 0, 0, u"Isconnect()"},
    {u"SetHeader", M(Xe_HttpAdp::SetHeader), -1, 2, 0, u"SetHeader(strId,strContent)"},
};
constexpr int kMethodCount = (int)(sizeof s_methods / sizeof s_methods[0]);

// The id 99909 is the one Xe_HttpAdpObject::CallBackFromMainWnd fires. The two must change
// together or OnError is no longer raised.
_EXPR_OBJEVENT_INFO s_events[] = {
    {99909, u"OnError", 0, 0, u"OnError(obj,strUrl,nErrorCode,strErrorMsg,nHttp_Code,strLocation)",
     0},
};
constexpr int kEventCount = 1;

Xe_ExprTables s_tables(s_props, kPropCount, s_methods, kMethodCount, s_events, kEventCount);

} // namespace

Xe_HttpAdp::Xe_HttpAdp() {}

Xe_HttpAdp::~Xe_HttpAdp() {
    m_gateway.Close();
}

XE_EXPR_PROP_TABLE(Xe_HttpAdp, s_tables)
XE_EXPR_METHOD_TABLE(Xe_HttpAdp, s_tables)
XE_EXPR_EVENT_TABLE(Xe_HttpAdp, s_tables)

Xe_ProtocolObject* Xe_HttpAdp::CreateAdaptorObject() {
    return new (std::nothrow) Xe_HttpAdpObject(this);
}

void Xe_HttpAdp::OnFinalize() {}

// Copies the address under the settings lock and connects after letting it go, so that a slow
// gateway does not block the property setters. With no server name nothing is connected and the
// handle the socket already has is returned. A failed connect closes the socket, so the next
// network check finds it not open and tries again.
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

// The lock makes two jobs that ask at the same time share one cache. Only the first call's
// socketCount counts: after a call with 4, a call with 8 still gets the cache made for 4. The
// adapter owns the cache, so the pointer is good only as long as the adapter lives.
xeport::inet::ConnectionCache* Xe_HttpAdp::Connections(int socketCount) {
    std::lock_guard<std::mutex> hold(m_connectionsLock);
    if (!m_connections) m_connections = std::make_unique<xeport::inet::ConnectionCache>(socketCount);
    return m_connections.get();
}

// Takes all the values under one hold of the lock, so a request cannot see the server name from
// before a change with the port from after it. The headers are copied one by one, which lets
// SetHeader change the adapter's list while a request reads its own.
Xe_HttpAdpSettings Xe_HttpAdp::Snapshot() {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    Xe_HttpAdpSettings s;
    CopySettings(s);
    s.xmlFormat = m_bXmlFormat;
    s.compress = m_bCompress;
    s.compressMethod = m_nCompressMethod;
    s.autoCookie = m_bAutoCookie;
    s.xmlParser310 = m_bXmlParser310;
    s.gatewayMode = m_bGatewayMode;
    s.gwServer = m_strGWServer;
    s.gwPort = m_nGWPort;
    s.traceMode = m_bTraceMode;
    for (int i = 0; i < m_headers.Count(); ++i) s.headers.AddStr(m_headers.Id(i), m_headers.Str(i), 0);
    return s;
}

Xe_HttpCookieJar& Xe_HttpAdp::CookieJar() {
    static Xe_HttpCookieJar jar;
    return jar;
}

namespace {

// Only A to Z are folded, and a null name becomes an empty one. Marking and looking up must both
// go through this, or "SID" and "sid" would count as two cookies.
std::u16string LowerName(const Xe_WString& name) {
    std::u16string n = (const WCHAR*)name ? (const WCHAR*)name : u"";
    for (char16_t& c : n)
        if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    return n;
}

} // namespace

// A name that arrives again without Secure is taken off the list, so the latest cookie of that
// name decides whether it may go out over plain http.
void Xe_HttpAdp::MarkSecureCookie(const Xe_WString& name, bool secure) {
    std::lock_guard<std::mutex> hold(m_secureLock);
    if (secure)
        m_secureCookies.insert(LowerName(name));
    else
        m_secureCookies.erase(LowerName(name));
}

bool Xe_HttpAdp::IsSecureCookie(const Xe_WString& name) {
    std::lock_guard<std::mutex> hold(m_secureLock);
    return m_secureCookies.count(LowerName(name)) != 0;
}

// The first text holds head and body together, the second the body alone. Both are replaced under
// one hold of the report lock, which the trace getters take too.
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

// ---- properties

#define INT_GET(fn, field)                                            \
    LONG Xe_HttpAdp::fn(const Xe_VariantList*, Xe_Variant& result) { \
        std::lock_guard<std::mutex> hold(m_settingsLock);             \
        result = field;                                               \
        return 0;                                                     \
    }
INT_GET(get_XmlFormat, m_bXmlFormat)
INT_GET(get_Compress, m_bCompress)
INT_GET(get_GWServer, m_strGWServer)
INT_GET(get_GWPort, m_nGWPort)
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
    // Compress follows XmlFormat only until script sets it. XmlFormat=false alone gives compress
    // 1, but after Compress=false it leaves compress at 0. Setting XmlFormat back to true does not
    // undo a compress that was switched on here.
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

LONG Xe_HttpAdp::set_GWServer(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString server = Resolve(value);
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_strGWServer = server;
    // A server name is what turns gateway mode on; a port without a name leaves requests going
    // direct.
    if (!server.IsEmpty()) m_bGatewayMode = 1;
    return 0;
}

LONG Xe_HttpAdp::set_GWPort(const Xe_VariantList*, const Xe_Variant& value) {
    const int port = Resolve(value).ToInteger();
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_nGWPort = port;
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

// ZLIB is stored as 2 and any other text, null included, as 1, which reads back as LZSS. An
// unknown method name is therefore replaced, not refused.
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

// With fewer than two arguments the list stays as it was and the bad argument code is returned;
// the message is logged only when the container is in system log mode. The header reaches requests
// through Snapshot, so a request already running does not get it.
LONG Xe_HttpAdp::SetHeader(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args || args->Count() < 2) {
        if (m_pContainer && m_pContainer->IsSystemLogMode()) {
            Xe_Result error;
            const WCHAR* id = m_strID;
            error.AddMsg(XE_MSG_BAD_ARGUMENT, "Xe_HttpAdp", 0, id ? id : u"", u"SetHeader(ID,Contents)",
                         (const WCHAR*)nullptr);
            m_pContainer->OnSystemError(error);
        }
        return XE_MSG_BAD_ARGUMENT;
    }
    std::lock_guard<std::mutex> hold(m_settingsLock);
    result = m_headers.AddStr((*args)[0].ToString(), (*args)[1].ToString(), 0);
    return 0;
}
