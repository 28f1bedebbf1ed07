// Xe_HttpAdp: the default protocol adapter for http, https and file. It holds the
// adapter's settings as script properties, the headers added by SetHeader, the
// trace texts of the last exchange and the one gateway connection; request objects
// (Xe_HttpAdpObject) take a snapshot of the settings at the start of each request.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <xeport/inet.h>

#include "XeScriptLib/Xe_ExprTables.h"
#include "XeHttpLib/Xe_HttpCookieJar.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "XeClassLib/Xe_Socket.h"
#include "XeBaseLib/Xe_WString.h"

// What one request reads of its adapter, copied under the settings lock so that
// setters on the user-interface thread never race a worker's reads.
struct Xe_HttpAdpSettings : Xe_ProtocolAdpSettings {
    int xmlFormat = 1;
    int compress = 0;
    int compressMethod = 1;
    int autoCookie = 1;
    int xmlParser310 = 0;
    int gatewayMode = 0;
    Xe_WString gwServer;
    int gwPort = 0;
    int traceMode = 0;
    Xe_NamedStrList headers;
};

class Xe_HttpAdp : public Xe_ProtocolAdp {
public:
    Xe_HttpAdp();
    ~Xe_HttpAdp() override;

    XE_EXPR_PROP_TABLE_OVERRIDE;
    XE_EXPR_METHOD_TABLE_OVERRIDE;
    XE_EXPR_EVENT_TABLE_OVERRIDE;

    Xe_ProtocolObject* CreateAdaptorObject() override;
    void OnFinalize() override;

    // Connects the gateway socket when GWServer is set: the handle, or -1.
    SOCKET ConnectGateway();

    Xe_HttpAdpSettings Snapshot();
    std::mutex& ConnectLock() { return m_connectLock; }
    std::mutex& ReportLock() { return m_reportLock; }
    // Held by a job from the moment it takes the gateway socket until it gives it
    // back: one exchange at a time on the one connection.
    std::mutex& GatewayLock() { return m_gatewayLock; }
    // The kept-alive connections of this adapter's requests, made by the first request
    // that asks for them with its socket count as the limit.
    xeport::inet::ConnectionCache* Connections(int socketCount);
    Xe_Socket& GatewaySocket() { return m_gateway; }
    // Cookies kept from answers, per host; shared by the adapters of the module.
    static Xe_HttpCookieJar& CookieJar();
    // Shared variables that AutoCookie took from a Secure cookie: they go out as
    // cookies over https only. Names without regard to case.
    void MarkSecureCookie(const Xe_WString& name, bool secure);
    bool IsSecureCookie(const Xe_WString& name);

    // Trace texts of the last exchange, written under the report lock.
    void SetSendTrace(const Xe_WString& head, const Xe_WString& contents);
    void SetRecvTrace(const Xe_WString& head, const Xe_WString& contents);

    // ---- script members
    LONG get_XmlFormat(const Xe_VariantList*, Xe_Variant& result);
    LONG set_XmlFormat(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_Compress(const Xe_VariantList*, Xe_Variant& result);
    LONG set_Compress(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_GWServer(const Xe_VariantList*, Xe_Variant& result);
    LONG set_GWServer(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_GWPort(const Xe_VariantList*, Xe_Variant& result);
    LONG set_GWPort(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_AutoCookie(const Xe_VariantList*, Xe_Variant& result);
    LONG set_AutoCookie(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_XmlParser310(const Xe_VariantList*, Xe_Variant& result);
    LONG set_XmlParser310(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_SendHttpStr(const Xe_VariantList*, Xe_Variant& result);
    LONG get_RecvHttpStr(const Xe_VariantList*, Xe_Variant& result);
    LONG get_SendContents(const Xe_VariantList*, Xe_Variant& result);
    LONG get_RecvContents(const Xe_VariantList*, Xe_Variant& result);
    LONG get_CompressMethod(const Xe_VariantList*, Xe_Variant& result);
    LONG set_CompressMethod(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_TraceMode(const Xe_VariantList*, Xe_Variant& result);
    LONG set_TraceMode(const Xe_VariantList*, const Xe_Variant& value);
    LONG Connect(const Xe_VariantList*, Xe_Variant& result);
    LONG SetHeader(const Xe_VariantList* args, Xe_Variant& result);

private:
    int m_bXmlFormat = 1;
    int m_bCompress = 0;
    int m_bCompressSet = 0;
    Xe_WString m_strGWServer;
    int m_nGWPort = 0;
    int m_nCompressMethod = 1;
    int m_bAutoCookie = 1;
    int m_bXmlParser310 = 0;
    int m_bGatewayMode = 0;
    std::mutex m_connectLock;
    std::mutex m_reportLock;
    std::mutex m_gatewayLock;
    std::mutex m_connectionsLock;
    std::unique_ptr<xeport::inet::ConnectionCache> m_connections;
    Xe_Socket m_gateway;
    Xe_WString m_strSendHttpStr, m_strRecvHttpStr, m_strSendContents, m_strRecvContents;
    Xe_NamedStrList m_headers;
    int m_bTraceMode = 0;
    std::mutex m_secureLock;
    std::set<std::u16string> m_secureCookies; // lower case
};
