/*
 * Runs one request of the HTTP adapter, from the network check to datasets or script text in the
 * caller's record. GetScript reads the whole answer at once; GetDataset returns the first part,
 * and GetNextData continues from the stream, XML reader, file or connection that the object keeps
 * between calls. HTTP jobs pass through NetworkCheck, a request builder, Exchange and Answer,
 * while file jobs read from disk and join them at the decoding. The part kind in the record tells
 * the caller whether more is to come. Stop may come from another thread, so the steps test
 * m_bStopped after each wait and then end without a report.
 */
#include "plugins/XeHttpAdp/Xe_HttpAdpObject.h"

#include "XeHttpLib/Xe_HttpLocalFile.h"

#include <cstring>
#include <string>

#include <xeport/clock.h>

#include "XeClassLib/Xe_AnswerReader.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XeClassLib/Xe_ClassSettings.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XeClassLib/Xe_Compress.h"
#include "XePlatformLib/Xe_Container.h"
#include "plugins/XeHttpAdp/Xe_DataSAXCtxHandler_OLD.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_SAXIterator.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_SysError.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr int kFileChunk = 4096;

Xe_WString Number(int n) {
    return Xe_WString(std::to_string(n).c_str());
}

using xe_text::Same;

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

// The host of an absolute URL, lower case; empty when it has none.
std::string HostOf(const Xe_WString& url) {
    // The URL is parsed by the same class that parses the request's own address, so that both
    // sides of the comparison in IsOwnHost follow the same rules.
    Xe_HttpSend probe;
    const WCHAR* p = url;
    if (!p || probe.ParseUrl(p) != 0) return std::string();
    return Lower(probe.HostA());
}

// The charset named in a Content-Type value, up to a blank, tab, CR, LF or ";".
std::string CharsetOf(const std::string& type) {
    // The search runs on a lower case copy of equal length, so the position found also fits the
    // original, whose spelling is kept: "text/xml; Charset=UTF-8; a=b" gives "UTF-8".
    const std::string lower = Lower(type);
    const size_t at = lower.find("charset=");
    if (at == std::string::npos) return std::string();
    size_t end = at + 8;
    while (end < type.size() && !std::strchr(" \t\r\n;", type[end])) ++end;
    return type.substr(at + 8, end - at - 8);
}

// Body bytes as trace text in the code page of a charset (UTF-8, UTF-16 or the
// locale's).
Xe_WString TraceText(const Xe_Buffer& body, unsigned codePage) {
    // Code page 1200 counts characters of two bytes, so 7 bytes give 3 characters and the odd byte
    // is left out. Any code page other than 1200 and 65001 is read as the locale's.
    const LONG n = body.GetLength();
    if (n <= 0) return Xe_WString();
    if (codePage == 1200) return Xe_WString((const WCHAR*)body, (int)(n / 2));
    return Xe_WString((const char*)body, (int)n, codePage == 65001 ? 65001 : 0);
}

} // namespace

Xe_HttpAdpObject::Xe_HttpAdpObject(Xe_HttpAdp* adapter) : m_set(0), m_pAdapter(adapter) {
    m_set.SetCookieJar(&Xe_HttpCookieJar::Module());
}

Xe_HttpAdpObject::~Xe_HttpAdpObject() {
    FreeXml();
    m_set.Clear();
    if (m_pFile) std::fclose(m_pFile);
}

// The iterator holds a pointer to the reader and the reader one to the variables, so they are
// released in that order. The sent count goes back to 0 because it is an index into the variables
// just freed.
void Xe_HttpAdpObject::FreeXml() {
    m_pXmlIterator.reset();
    m_pXmlReader.reset();
    m_pXmlVars.reset();
    m_nXmlVarsSent = 0;
}

// Called through the container for the thread that created the job, since OnError runs script. The
// data is the argument list that Report built.
int Xe_HttpAdpObject::CallBackFromMainWnd(void* data) {
    m_pAdapter->FireEvent(99909, static_cast<Xe_VariantList*>(data), nullptr);
    return 0;
}

// Sets the flag before it closes the connection: a read or send that then fails finds m_bStopped
// set and is treated as a stop, not reported as a network error. The pause lock makes sure that a
// job about to pause either sees the flag or has already left its thread here to be resumed.
void Xe_HttpAdpObject::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_pauseLock);
        m_bStopped = 1;
        // A job waiting for the network is let go; it sees the stop and ends.
        if (m_pPaused) m_pPaused->ResumeThread();
        m_pPaused = nullptr;
    }
    m_set.CloseConnect();
}

int Xe_HttpAdpObject::StatusToResult(int status) {
    // Redirects are not followed: an answer that sends the document elsewhere (301,
    // 302 and every other 3xx but 304) fails the request with -1, never as the document.
    if (Xe_HttpRecv::IsRedirect(status)) return -1;
    return (int)Xe_CacheMng::GetHttpReturnError(status);
}

// Puts back the quotes that Answer strips from an entity tag, since If-None-Match needs them. The
// version abc becomes "abc", W/abc becomes W/"abc", and a bare W/ becomes W/"". An empty version,
// or one that already starts with a quote, is returned unchanged.
Xe_WString Xe_HttpAdpObject::QuoteVersion(const Xe_WString& version) {
    std::u16string v;
    if (const WCHAR* p = version) v = p;
    if (v.empty() || v[0] == u'"') return version;
    const bool weak = v.size() >= 2 && (v[0] == u'W' || v[0] == u'w') && v[1] == u'/';
    if (weak) {
        if (v.size() == 2 || v[2] != u'"') v.insert(2, u"\"");
    } else {
        v.insert(0, u"\"");
    }
    if (v.back() != u'"' || v.size() == 3) v += u'"';
    return Xe_WString(v.c_str());
}

long Xe_HttpAdpObject::ReadWholeFile(const Xe_WString& path, Xe_Buffer& buffer) {
    return Xe_HttpLocalFile::ReadWholeFile(path, buffer);
}

Xe_WString Xe_HttpAdpObject::FullUrl(const XE_PROTOCOLPARAM* record) const {
    // A "continue" job is a plain HTTP exchange.
    if (Same(record->strScheme, u"continue")) return Xe_WString(u"http://") + record->strAddress;
    return record->strScheme + Xe_WString(u"://") + record->strAddress;
}

// The record's code page wins over the adapter's setting, and the system's active one is used when
// both are 0. Charset builds on this, so the charset named in the headers and the encoding of the
// request stream agree.
UINT Xe_HttpAdpObject::CodePage(const XE_PROTOCOLPARAM* record) const {
    if (record->nCodePage) return record->nCodePage;
    if (m_settings.codePage) return m_settings.codePage;
    return xe_activecodepage(0);
}

Xe_WString Xe_HttpAdpObject::Charset(const XE_PROTOCOLPARAM* record) const {
    const char* name = xe_findcharset(xe_activecodepage(CodePage(record)));
    return Xe_WString(name ? name : "utf-8");
}

bool Xe_HttpAdpObject::Tracing() const {
    Xe_Container* c = m_pAdapter->GetContainerPtr();
    return c && (m_settings.traceMode || c->IsSystemLogMode());
}

// Returns the code it was given, so that callers can report and return in one step. Status and
// location join the event only when the status is 0 or more, which is when an HTTP answer was
// read. Without a container nothing is raised, but the code still goes back.
int Xe_HttpAdpObject::Report(XE_PROTOCOLPARAM* record, int code, const Xe_WString& argument,
                             int status, const Xe_WString& location) {
    Xe_Container* container = m_pAdapter->GetContainerPtr();
    if (!container) return code;
    Xe_Result result;
    const WCHAR* arg = argument;
    result.AddMsg(code, "Xe_HttpAdp", 0, arg ? arg : u"", (const WCHAR*)nullptr);
    Xe_WString text;
    // The general code -1 gets a fixed text instead of one looked up in the container's messages.
    if (code == -1) {
        text = u"failure.";
    } else if (const Xe_Message* m = result.GetLastErrorMsg()) {
        text = container->GetResultMessage(*m);
    }
    Xe_VariantList list;
    list.Add(Xe_Variant(record->strAddress));
    list.Add(Xe_Variant(code));
    list.Add(Xe_Variant(text));
    if (status >= 0) {
        list.Add(Xe_Variant(status));
        list.Add(Xe_Variant(location));
    }
    // Raised before the report lock is taken. An OnError script may read SendHttpStr or another
    // trace property, whose getter takes that lock on the user-interface thread while this thread
    // waits for it; under the lock both would hang. The wait also keeps the local list alive while
    // the event uses it.
    container->CallBackFromMainWnd(record->nCreatorThread, this, &list);
    if (container->IsSystemLogMode()) {
        std::lock_guard<std::mutex> hold(m_pAdapter->ReportLock());
        container->OnSystemError(result);
    }
    return code;
}

// The network check. A container that is still dialling answers 100: the job's thread
// waits at its safe point until it is resumed (by whoever dials) or stopped. The wait
// and the report of a network that cannot be had come after the connect lock is let
// go: a report waits for the user-interface thread, which may itself be waiting for
// the lock in a job of its own.
int Xe_HttpAdpObject::NetworkCheck(XE_PROTOCOLPARAM* record) {
    Xe_Container* container = m_pAdapter->GetContainerPtr();
    if (!container) return XE_MSG_INTERNET_CONNECT;
    LONG answer = 0;
    {
        std::lock_guard<std::mutex> hold(m_pAdapter->ConnectLock());
        if (container->CheckNetwork(1) != 0) answer = container->ConnectNetwork(record->pThread);
    }
    if (answer == 100) {
        PauseForNetwork(record->pThread);
        if (m_bStopped) return 0;
    } else if (answer != 0) {
        const Xe_WString error = XeSysErrorStr(0);
        return Report(record, XE_MSG_INTERNET_CONNECT, error.IsEmpty() ? Xe_WString(u"unknown") : error);
    }
    // The gateway connection is opened ahead of the exchange and reused while it stays open. The
    // connect lock is taken before the gateway lock; other code that needs both must keep that
    // order. A failed connect does not change the result here.
    if (m_settings.gatewayMode) {
        std::lock_guard<std::mutex> hold(m_pAdapter->ConnectLock());
        // Not while another job has the socket: it would be connected twice.
        std::lock_guard<std::mutex> gateway(m_pAdapter->GatewayLock());
        if (!m_pAdapter->GatewaySocket().IsOpen() && m_pAdapter->ConnectGateway() == INVALID_SOCKET &&
            m_bStopped)
            return 0;
    }
    return 0;
}

void Xe_HttpAdpObject::PauseForNetwork(Xe_Thread* thread) {
    {
        // Suspending and storing the thread happen under one lock. Were the lock let go between
        // them, Stop could run in the gap, find no thread to resume and leave the job waiting for
        // good.
        std::lock_guard<std::mutex> hold(m_pauseLock);
        // Only a job on a thread of its own is paused; one on the calling thread goes on.
        if (m_bStopped || !thread || thread->SuspendThread() < 0) return;
        m_pPaused = thread;
    }
    // The wait itself takes place here, outside the lock, because Stop needs the lock to resume
    // the thread. A non-zero answer is taken as a stop.
    if (Xe_Thread::CheckPoint()) m_bStopped = 1;
    std::lock_guard<std::mutex> hold(m_pauseLock);
    m_pPaused = nullptr;
}

// True when the request's host equals, letter case aside, that of the base URL, the current
// application group or one of the data groups. It reads the host from m_set, so ParseUrl must have
// run. Without a host, a container or the platform's global object the answer is false, which
// keeps cookies back.
bool Xe_HttpAdpObject::IsOwnHost() {
    const std::string host = Lower(m_set.Send().HostA());
    if (host.empty()) return false;
    Xe_Container* container = m_pAdapter->GetContainerPtr();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    if (!global) return false;
    Xe_CacheMng* cache = global->GetCacheMng();
    if (HostOf(cache->GetBaseURL()) == host) return true;
    if (Xe_AppGroup* app = cache->GetCurrentAppGroup())
        if (HostOf(app->GetURL(nullptr)) == host) return true;
    if (Xe_AppGroupList* groups = cache->m_pDataGroups)
        for (int i = 0; i < groups->Count(); ++i)
            if (Xe_AppGroup* g = groups->GetItem(i))
                if (HostOf(g->GetURL(nullptr)) == host) return true;
    return false;
}

// Shared variables marked by KeepCookies as coming from a Secure cookie are left out unless the
// request is https. For a data object job the input variables travel as cookies too, because
// GetDataset builds no request stream for that job type.
void Xe_HttpAdpObject::AddCookies(XE_PROTOCOLPARAM* record, bool dataObject, bool tls) {
    // Shared variables are the application's own: they never go to another host.
    if (!IsOwnHost()) return;
    Xe_Container* container = m_pAdapter->GetContainerPtr();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    if (Xe_VariableList* shared = global ? global->GetShareVarList() : nullptr)
        for (int i = 0; i < shared->Count(); ++i)
            if (tls || !m_pAdapter->IsSecureCookie(shared->Id(i)))
                m_set.AddCookie(shared->Id(i), shared->Var(i).ToString());
    if (dataObject && record->pInVars)
        for (int i = 0; i < record->pInVars->Count(); ++i)
            m_set.AddCookie(record->pInVars->Id(i), record->pInVars->Var(i).ToString());
}

// Turns the answer's cookies into shared variables, which AddCookies sends with later requests. It
// applies only with AutoCookie on and for the application's own hosts, so a foreign server cannot
// set the application's variables.
void Xe_HttpAdpObject::KeepCookies(bool tls) {
    if (!m_settings.autoCookie || !IsOwnHost()) return;
    Xe_Container* container = m_pAdapter->GetContainerPtr();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    Xe_VariableList* shared = global ? global->GetShareVarList() : nullptr;
    if (!shared) return;
    const std::string host = m_set.Send().HostA(), path = m_set.Send().PathA();
    const int64_t now = xeport::ClockUnixMs() / 1000;
    for (int i = 0; i < m_set.GetCookieCount(); ++i) {
        // Refused as the jar refuses it: a domain the host is not in, Secure over
        // plain http, longer than a cookie may be.
        Xe_HttpCookieJar::Cookie cookie;
        if (Xe_HttpCookieJar::Parse(m_set.Recv().GetCookieLine(i), host, path, tls, now, cookie) != 0)
            continue;
        const Xe_WString id = m_set.GetCookieID(i);
        // An existing variable is removed first, so that a repeated cookie replaces its value
        // instead of adding a second entry. The secure mark is renewed each time, since the new
        // cookie may have gained or lost the attribute.
        const int at = shared->FindId(id);
        if (at >= 0) shared->Delete(at);
        shared->AddStr(id, m_set.GetCookieValue(i));
        m_pAdapter->MarkSecureCookie(id, cookie.secure);
    }
}

void Xe_HttpAdpObject::AddProxyInfo() {
    Xe_Container* container = m_pAdapter->GetContainerPtr();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    if (!global) return;
    const Xe_WString stored = global->GetRegistryValue(u"ProxyInfo");
    if (stored.IsEmpty()) return;
    // Used once: emptied before the request goes out, whatever becomes of it.
    global->SetRegistryValue(u"ProxyInfo", Xe_WString());
    m_set.Recv().Clear();
    std::string authorization;
    const Xe_AString text(stored, -1, 65001);
    const char* raw = text;
    if (Xe_ProxyHandler::UnprotectProxyInfo(raw ? raw : "", authorization) == 0)
        m_set.SetProxyAuthorization(authorization);
}

// Prefers the head and header block recorded as sent and falls back to the ones built from the
// request when those are empty. The body is decoded by the charset of the request's own
// Content-Type.
void Xe_HttpAdpObject::TraceSend() {
    if (!Tracing()) return;
    const Xe_HttpSend& send = m_set.Send();
    const unsigned cp = xe_findcodepageW(Xe_WString(CharsetOf(send.GetHeaderA("Content-Type")).c_str()));
    const Xe_WString contents = TraceText(send.GetContents(), cp);
    // The head as sent: Proxy-Authorization is never part of it.
    const std::string& head = m_set.SentHttpStr().empty() ? send.HttpStrA() : m_set.SentHttpStr();
    const std::string block = m_set.SentHeaderStr().empty() ? send.HeaderStrA() : m_set.SentHeaderStr();
    m_pAdapter->SetSendTrace(Xe_WString((head + block).c_str(), -1, 0), contents);
}

// The caller passes the body in cut when it has already been taken out of the receiver, as
// Exchange does; the receiver's own contents would then lack it.
void Xe_HttpAdpObject::TraceRecv(const Xe_Buffer* cut) {
    if (!Tracing()) return;
    const Xe_HttpRecv& recv = m_set.Recv();
    unsigned cp = xe_findcodepageW(Xe_WString(CharsetOf(recv.GetHeaderA("Content-Type")).c_str()));
    if (cp != 65001 && cp != 1200) cp = 0;
    const Xe_WString contents = TraceText(cut ? *cut : recv.GetContents(), cp);
    m_pAdapter->SetRecvTrace(Xe_WString(recv.HeadA().c_str(), -1, 0), contents);
}

// The request: direct or through the gateway. whole reads the answer to its end;
// otherwise the first body piece is read. 0, or a reported failure code.
int Xe_HttpAdpObject::Exchange(XE_PROTOCOLPARAM* record, bool tls, bool whole,
                               const Xe_WString& url) {
    const int timeOut = m_settings.timeOut;
    const int retry = m_settings.retry;
    const Xe_WString method = m_set.Send().GetContentsLength() > 0 ? u"POST" : u"GET";
    if (m_settings.gatewayMode) {
        // The socket is given back before a failure is reported: a report waits for the
        // user-interface thread, whose own job may be waiting for its turn.
        int failure = 0;
        {
            std::lock_guard<std::mutex> hold(m_pAdapter->GatewayLock());
            Xe_Socket& gateway = m_pAdapter->GatewaySocket();
            // The socket moves from the adapter to this object's client and back again on success,
            // failure and stop alike. A failed send or receive has closed it, so the adapter then
            // gets back a closed socket and the next NetworkCheck connects anew.
            m_set.AttachSocket(gateway.Detach());
            if (m_set.SendGateway(method, timeOut, nullptr, u"", 0, retry) != 0) {
                failure = XE_MSG_GATEWAY_ACCESS;
            } else if (!m_bStopped) {
                TraceSend();
                if (m_set.RecvGateway(timeOut) < 0) failure = XE_MSG_SERVER_CONNECT;
            }
            gateway.Attach(m_set.DetachSocket());
        }
        if (m_bStopped) return 1;
        if (failure == XE_MSG_GATEWAY_ACCESS)
            return Report(record, failure,
                          m_settings.gwServer + Xe_WString(u",port=") + Number(m_settings.gwPort));
        if (failure) return Report(record, failure, FullUrl(record));
        record->buffer = m_set.GetContents();
        // Here and below the bytes handed to the record are cut from the client, so that the next
        // read returns only what came after them.
        m_set.CutContents(m_set.GetContentsLength());
        return 0;
    }
    // Kept-alive connections are the adapter's, so that later jobs find them.
    m_set.SetConnectionCache(!tls && record->bKeepAlive ? m_pAdapter->Connections(record->nSocketCount)
                                                        : nullptr);
    // The https call is first made without retries, so that a failing proxy can be noted before
    // the remaining tries are spent: with retry 3 the first call gets 0 and the second gets 2. The
    // plain call takes all its retries at once.
    int rc = tls ? m_set.HttpOpenSSL(method, timeOut, nullptr, u"", 0, 0)
                 : m_set.HttpOpen(method, timeOut, nullptr, u"", 0, retry, record->bKeepAlive,
                                  url, record->nSocketCount, record->nKeepAliveTime);
    if (rc != 0) {
        if (m_bStopped) return 1;
        // The proxy is told of the failure even when no second call follows, as for plain http.
        if (m_set.IsUseProxy()) m_set.FailProxy();
        if (tls && retry > 0) rc = m_set.HttpOpenSSL(method, timeOut, nullptr, u"", 0, retry - 1);
        if (rc != 0) {
            if (m_bStopped) return 1;
            return Report(record, XE_MSG_SERVER_CONNECT, FullUrl(record));
        }
        if (m_bStopped) return 1;
    }
    TraceSend();
    int read;
    // HttpRead gives more than 0 while body is still to come, 0 at the end and less than 0 on
    // failure. With whole set, the pieces gather in the client until the end.
    do {
        read = m_set.HttpRead(timeOut);
    } while (whole && read > 0);
    if (read < 0) {
        if (m_bStopped) return 1;
        return Report(record, XE_MSG_SERVER_CONNECT, FullUrl(record));
    }
    record->buffer = m_set.GetContents();
    m_set.CutContents(m_set.GetContentsLength());
    if (read > 0) record->nPartKind = XE_PART_BIN_FIRST;
    return 0;
}

// Builds and sends the request of a dataset job. The address is parsed first, because AddCookies
// needs the host to decide what may be sent.
int Xe_HttpAdpObject::RequestData(XE_PROTOCOLPARAM* record, bool tls) {
    m_set.Clear();
    m_set.SetDefault();
    // Taken out of the defaults so that a compressed answer is asked for only when Compress is on;
    // the header is added again below in that case.
    m_set.DelHeader(u"Accept-Encoding");
    m_set.SetAgent(m_settings.agent);
    m_set.SetCodePage(CodePage(record));
    const Xe_WString url = FullUrl(record);
    if (m_set.ParseUrl(url) != 0) return Report(record, XE_MSG_SERVER_CONNECT, url);
    AddCookies(record, record->nJobType == XE_JOB_DATAOBJECT, tls);
    const Xe_WString charset = Charset(record);
    if (m_settings.xmlFormat) {
        m_set.SetContentsType(Xe_WString(u"text/xml;charset=") + charset);
        if (m_settings.compress) m_set.SetContentsEncodingType(u"gzip");
    } else {
        m_set.SetContentsType(u"application/octet-stream");
    }
    // An https request does not ask to keep its connection, which matches Exchange: it gives the
    // connection cache to plain http only.
    m_set.SetKeepAliveHeader(tls ? 0 : record->bKeepAlive);
    if (m_settings.compress) m_set.AddHeader(u"Accept-Encoding", u"gzip, deflate");
    m_set.AddHeader(u"Accept-Charset", charset);
    const UINT locale = record->nLocale ? record->nLocale : XeGetLCID();
    if (const WCHAR* lang = XeLCIDToLang(locale)) m_set.AddHeader(u"Accept-Language", lang);
    for (int i = 0; i < m_settings.headers.Count(); ++i)
        m_set.AddHeader(m_settings.headers.Id(i), m_settings.headers.Str(i));
    // The body moves into the client and the record's buffer is emptied, because the same buffer
    // later receives the answer. Left full, a failed request would look as if it had brought data.
    if (record->buffer.GetLength() > 0) {
        m_set.SetContents(record->buffer);
        record->buffer.Empty();
    }
    // Version and date kept from an earlier answer make the request conditional, so that the
    // server can reply 304 instead of sending an unchanged document. Other cache levels ask for
    // the document without conditions.
    if (record->nCacheLevel == XE_CACHELEVEL_SESSION || record->nCacheLevel == XE_CACHELEVEL_DYNAMIC) {
        if (!record->strCacheVersion.IsEmpty())
            m_set.AddHeader(u"If-None-Match", QuoteVersion(record->strCacheVersion));
        if (!record->strCacheDate.IsEmpty())
            m_set.AddHeader(u"If-Modified-Since", record->strCacheDate);
    }
    // Comes last before sending because the stored proxy information is used up by the call; an
    // address that does not parse has returned before this point and leaves it for the next
    // request.
    AddProxyInfo();
    const int rc = Exchange(record, tls, false, url);
    if (rc == 1) return 0;
    if (rc != 0) return rc;
    return Answer(record, false, tls);
}

// Like RequestData but without a body, so Exchange picks GET, and with the answer read to its end
// because a script is used only as a whole. Input variables are not sent as cookies here.
int Xe_HttpAdpObject::RequestScript(XE_PROTOCOLPARAM* record, bool tls) {
    m_set.Clear();
    m_set.SetDefault();
    m_set.DelHeader(u"Accept-Encoding");
    m_set.SetAgent(m_settings.agent);
    m_set.SetCodePage(CodePage(record));
    const Xe_WString url = FullUrl(record);
    if (m_set.ParseUrl(url) != 0) return Report(record, XE_MSG_SERVER_CONNECT, url);
    AddCookies(record, false, tls);
    const Xe_WString charset = Charset(record);
    m_set.SetContentsType(Xe_WString(u"text/xml;charset=") + charset);
    m_set.SetKeepAliveHeader(tls ? 0 : record->bKeepAlive);
    m_set.AddHeader(u"Accept-Charset", charset);
    const UINT locale = record->nLocale ? record->nLocale : XeGetLCID();
    if (const WCHAR* lang = XeLCIDToLang(locale)) m_set.AddHeader(u"Accept-Language", lang);
    for (int i = 0; i < m_settings.headers.Count(); ++i)
        m_set.AddHeader(m_settings.headers.Id(i), m_settings.headers.Str(i));
    if (record->nCacheLevel == XE_CACHELEVEL_SESSION || record->nCacheLevel == XE_CACHELEVEL_DYNAMIC) {
        if (!record->strCacheVersion.IsEmpty())
            m_set.AddHeader(u"If-None-Match", QuoteVersion(record->strCacheVersion));
        if (!record->strCacheDate.IsEmpty())
            m_set.AddHeader(u"If-Modified-Since", record->strCacheDate);
    }
    AddProxyInfo();
    const int rc = Exchange(record, tls, true, url);
    if (rc == 1) return 0;
    if (rc != 0) return rc;
    return Answer(record, true, tls);
}

// The status, validators and cookies of an answer whose first body bytes are in the
// record's buffer.
int Xe_HttpAdpObject::Answer(XE_PROTOCOLPARAM* record, bool script, bool tls) {
    // The trace is written before the status is judged, so that script can look at a failed answer
    // as well.
    TraceRecv(&record->buffer);
    if (m_bStopped) return 0;
    const int status = m_set.GetReturnCode();
    const int result = StatusToResult(status);
    if (result != 0) {
        // A failed status drops the body, so that an error page is not decoded as data, and marks
        // the part as whole so that the caller does not ask for more. Cookies of such an answer
        // are not kept.
        record->nPartKind = XE_PART_WHOLE;
        record->buffer.Empty();
        return Report(record, result, FullUrl(record), status, m_set.GetHeaderValue(u"Location"));
    }
    const bool revalidate = record->nCacheLevel == XE_CACHELEVEL_SESSION || record->nCacheLevel == XE_CACHELEVEL_DYNAMIC;
    // The validators are replaced only when a document came with them. After a 304 without a body
    // the old ones stay and serve the next request.
    if (revalidate && (status == 200 || (script && record->buffer.GetLength() > 0))) {
        Xe_WString tag = m_set.GetHeaderValue(u"Etag");
        tag.Remove(u'"');
        record->strCacheVersion = tag;
        record->strCacheDate = m_set.GetHeaderValue(u"Last-Modified");
    }
    // Runs before the check for an empty body, so an answer that brings only cookies still leaves
    // them behind although it is reported as empty. A 304 may be empty.
    KeepCookies(tls);
    if (record->buffer.GetLength() == 0 && status != 304) {
        record->nPartKind = XE_PART_WHOLE;
        return Report(record, XE_MSG_EMPTY_ANSWER,
                      FullUrl(record) + Xe_WString(u")\nhttp return Code=(") +
                          Number(status));
    }
    return 0;
}

// A failure also marks the last part and empties the buffer, so that a caller looping on the part
// kind comes to an end. While more is to come the part kind is left as it was, unlike in
// ReadFileNext.
int Xe_HttpAdpObject::ReadNext(XE_PROTOCOLPARAM* record) {
    const int rc = m_set.HttpRead(m_settings.timeOut);
    if (rc < 0) {
        Report(record, XE_MSG_INTERNET_CONNECT, u"Next");
        record->buffer.Empty();
        record->nPartKind = XE_PART_BIN_LAST;
        return XE_MSG_INTERNET_CONNECT;
    }
    record->buffer = m_set.GetContents();
    m_set.CutContents(m_set.GetContentsLength());
    if (rc == 0 && record->buffer.GetLength() == 0) record->nPartKind = XE_PART_BIN_LAST;
    else if (rc == 0) record->nPartKind = XE_PART_BIN_LAST;
    return 0;
}

// Opens the file and reads its first 4096 bytes; the handle stays open for ReadFileNext. A name
// without a dot in its last piece is tried again with ".xml": "forms/main" may open
// "forms/main.xml", and the record then carries the new name.
int Xe_HttpAdpObject::ReadFileData(XE_PROTOCOLPARAM* record) {
    Xe_WString path = record->strAddress;
    const Xe_AString name0(path, -1, 65001);
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = std::fopen(name0, "rb");
    if (!m_pFile) {
        std::u16string p = (const WCHAR*)path ? (const WCHAR*)path : u"";
        const size_t slash = p.find_last_of(u"/\\");
        const std::u16string last = slash == std::u16string::npos ? p : p.substr(slash + 1);
        if (last.find(u'.') == std::u16string::npos) {
            path = Xe_WString((p + u".xml").c_str());
            m_pFile = std::fopen(Xe_AString(path, -1, 65001), "rb");
            if (m_pFile) record->strAddress = path;
        }
        if (!m_pFile) return Report(record, XE_MSG_LOCAL_FILE_OPEN, Xe_WString(u"file://") + path);
    }
    record->buffer.Empty();
    std::fseek(m_pFile, 0, SEEK_END);
    const long size = std::ftell(m_pFile);
    std::fseek(m_pFile, 0, SEEK_SET);
    // Checked before reading, so that a file over the body limit is refused at once and not after
    // a part of it has been delivered.
    if (size > Xe_ClassSettings::Get().GetHttpBodyLimit())
        return Report(record, XE_MSG_LOCAL_FILE_OPEN, Xe_WString(u"file://") + path);
    BYTE piece[kFileChunk];
    const size_t n = std::fread(piece, 1, kFileChunk, m_pFile);
    m_nFileBytes = (int64_t)n;
    record->buffer.Set(piece, (LONG)n);
    // A file of 10000 bytes is marked as a first part here, and ReadFileNext then brings 4096 and
    // 1808 bytes. A file of up to 4096 bytes is complete with this one read.
    if ((long)n < size) record->nPartKind = XE_PART_BIN_FIRST;
    return 0;
}

int Xe_HttpAdpObject::ReadFileNext(XE_PROTOCOLPARAM* record) {
    if (!m_pFile) {
        record->buffer.Empty();
        record->nPartKind = XE_PART_BIN_LAST;
        return 0;
    }
    BYTE piece[kFileChunk];
    const size_t n = std::fread(piece, 1, kFileChunk, m_pFile);
    m_nFileBytes += (int64_t)n;
    // A device or a file that grows while it is read ends at the limit, as an answer does.
    if ((n == 0 && std::ferror(m_pFile)) || m_nFileBytes > Xe_ClassSettings::Get().GetHttpBodyLimit()) {
        // A file that fails midway ends its answer with an error, not a short answer.
        record->buffer.Empty();
        record->nPartKind = XE_PART_BIN_LAST;
        return Report(record, XE_MSG_LOCAL_FILE_OPEN, Xe_WString(u"file://") + record->strAddress);
    }
    // Reached when the length is a multiple of 4096: for 8192 bytes the second piece was full and
    // marked as a middle part, so this read finds nothing and returns an empty last part.
    if (n == 0) {
        record->buffer.Empty();
        record->nPartKind = XE_PART_BIN_LAST;
        return 0;
    }
    record->buffer.Set(piece, (LONG)n);
    record->nPartKind = n == (size_t)kFileChunk ? XE_PART_BIN_NEXT : XE_PART_BIN_LAST;
    return 0;
}

// The form reader gets the script folder from the settings and the charset to use, and gives back
// in tried the path it settled on, which also serves as the name in the error report.
int Xe_HttpAdpObject::ReadFileScript(XE_PROTOCOLPARAM* record) {
    const std::u16string path = (const WCHAR*)record->strAddress ? (const WCHAR*)record->strAddress : u"";
    const std::u16string folder =
        (const WCHAR*)m_settings.scriptPath ? (const WCHAR*)m_settings.scriptPath : u"";
    std::u16string tried;
    const int rc = Xe_HttpLocalFile::ReadForm(path, folder, Xe_AString(Charset(record), -1, 0),
                                              record->buffer, tried);
    if (rc != 0) return Report(record, XE_MSG_LOCAL_FILE_OPEN, Xe_WString(tried.c_str()));
    // A document found under ".xml" is known by that name from now on.
    if (tried.size() > 4 && tried.compare(tried.size() - 4, 4, u".xml") == 0 && tried != path)
        record->strAddress = Xe_WString(tried.c_str());
    return 0;
}

int Xe_HttpAdpObject::GetScript(XE_PROTOCOLPARAM* record) {
    m_settings = m_pAdapter->Snapshot();
    int rc;
    if (Same(record->strScheme, u"file")) {
        rc = ReadFileScript(record);
    } else {
        rc = NetworkCheck(record);
        if (rc != 0 || m_bStopped) return rc;
        rc = RequestScript(record, Same(record->strScheme, u"https"));
    }
    // The bytes are decoded in case they are compressed; when Decode does not succeed the buffer
    // keeps what was read, so a plain script passes through unchanged.
    if (record->buffer.GetLength() > 0) {
        Xe_Compress codec;
        Xe_Buffer out;
        if (codec.Decode(record->buffer, out) == 0) record->buffer = out;
    }
    return rc;
}

// Three outcomes must be told apart. A non-zero result is a failure already reported, appended of
// -1 means that the answer has ended, and appended of 0 means that bytes came but gave nothing to
// read yet, so the caller should go on.
int Xe_HttpAdpObject::ReadMore(XE_PROTOCOLPARAM* record, int& appended) {
    int rc;
    if (m_bScheme == 2) rc = ReadFileNext(record);
    else rc = ReadNext(record);
    if (rc != 0) return rc;
    if (record->buffer.GetLength() == 0) {
        appended = -1;
        return 0;
    }
    appended = m_stream.AppendRawdata(record->buffer, record->buffer.GetLength());
    return 0;
}

int Xe_HttpAdpObject::ParseXml(XE_PROTOCOLPARAM* record) {
    (void)record;
    // Each round removes what the iterator used up and tries again with the rest. It stops when
    // the iterator takes nothing more, and a tag cut in two stays in the stream until the next
    // piece completes it.
    for (;;) {
        const WCHAR* text = m_stream.m_strText;
        const int length = m_stream.m_strText.GetLength();
        if (!text || length <= 0) return 0;
        const int n = m_pXmlIterator->Parse(text, length);
        if (n <= 0) return 0;
        m_stream.CutData(n);
    }
}

// Whether the XML answer read so far is a whole document: every element it opened is
// closed and nothing but white space is left unread. An answer that ends otherwise
// was cut short, however its HTTP answer ended.
bool Xe_HttpAdpObject::XmlEnded() const {
    if (!m_pXmlIterator || m_pXmlIterator->GetDepth() > 0) return false;
    const WCHAR* text = m_stream.m_strText;
    for (int i = 0, n = m_stream.m_strText.GetLength(); text && i < n; ++i)
        if (text[i] != u' ' && text[i] != u'\t' && text[i] != u'\r' && text[i] != u'\n') return false;
    return true;
}

// The receiver of a partial answer learns from the stream info where the reader
// stopped: the stream kind, the phase, and the dataset being read. A stream that has
// ended, or that the reader could not place, is whole. Only a stream stopped inside
// its variable block keeps its bytes for the next part. true when they stay.
bool Xe_HttpAdpObject::RecordPhase(XE_PROTOCOLPARAM* record, int streamKind, int phase,
                                   const Xe_WString& dataset, int declared, int heads) {
    Xe_StreamInfo_DatasetComm* info = record->pStreamInfo;
    if (!info || info->GetType() != 1) return false;
    Xe_AnswerReader::Record(*info, streamKind, phase, dataset);
    info->m_nDeclared = declared;
    info->m_nHeads = heads;
    // Packets (0xFFA0...) are the server's own parts; a second-layout stream read as it
    // arrives is one answer, however many reads it takes.
    if (m_stream.m_nKind >= XE_STREAM_FRAME_A0 && m_stream.m_nKind <= XE_STREAM_FRAME_A2)
        info->m_bFramedParts = 1;
    if (info->m_nPhase == XE_PHASE_END || info->m_nPhase == XE_PHASE_ERROR)
        record->nPartKind = XE_PART_WHOLE;
    return phase == XE_PHASE_START;
}

// Sends the record's variables and datasets, reads the start of the answer and loads it by stream
// kind. When the part kind returned is a first part, the caller goes on with GetNextData, so the
// stream, the scheme and, for XML, the reader stay in this object.
int Xe_HttpAdpObject::GetDataset(XE_PROTOCOLPARAM* record) {
    m_settings = m_pAdapter->Snapshot();
    m_bScheme = Same(record->strScheme, u"https") ? 1 : Same(record->strScheme, u"file") ? 2 : 0;
    if (m_bScheme != 2) {
        const int rc = NetworkCheck(record);
        if (rc != 0 || m_bStopped) return rc;
    }
    // A "continue" job sends two requests: one without a body, then the usual one. The body is set
    // aside meanwhile, because the first answer is written to the same buffer, and put back
    // afterwards.
    if (Same(record->strScheme, u"continue")) {
        Xe_Buffer keep = record->buffer;
        record->buffer.Empty();
        const int rc = RequestData(record, false);
        if (rc < 0) return rc;
        record->buffer = keep;
    }
    // Data object jobs send their variables as cookies instead, see AddCookies. For the other jobs
    // empty lists take the place of null ones, so the stream builders always get valid references.
    if (record->nJobType != XE_JOB_DATAOBJECT) {
        const bool vars = record->pInVars && record->pInVars->Count() > 0;
        const bool sets = record->pDatasets && record->pDatasets->Count() > 0;
        if (vars || sets) {
            Xe_VariableList none;
            Xe_DatasetList noSets;
            Xe_IntList noTypes;
            const Xe_VariableList& in = record->pInVars ? *record->pInVars : none;
            Xe_DatasetList& datasets = record->pDatasets ? *record->pDatasets : noSets;
            Xe_IntList& types = record->pRowTypes ? *record->pRowTypes : noTypes;
            const int built =
                m_settings.xmlFormat
                    ? Xe_DatasetCompList::XeXmlDatasetListSave(in, datasets, types, record->buffer,
                                                               CodePage(record), Charset(record))
                    : Xe_DatasetCompList::XeBinDatasetListSave(in, datasets, types, record->buffer,
                                                               CodePage(record),
                                                               record->nStreamVersion);
            if (built < 0) return Report(record, XE_MSG_STREAM_MAKE, FullUrl(record));
            // Only the binary stream is framed by the codec here. If encoding fails, the plain
            // stream is sent.
            if (m_settings.compress && !m_settings.xmlFormat) {
                Xe_Compress codec;
                Xe_Buffer framed;
                if (codec.Encode(record->buffer, framed, m_settings.compressMethod, -1) == 0)
                    record->buffer = framed;
            }
        }
    }
    int rc = m_bScheme == 2 ? ReadFileData(record) : RequestData(record, m_bScheme == 1);
    if (rc < 0 || m_bStopped) return rc < 0 ? rc : 0;
    if (record->buffer.GetLength() == 0) {
        record->nPartKind = XE_PART_WHOLE;
        return rc;
    }
    const int skip = xe_findskipA((const char*)record->buffer, record->buffer.GetLength());
    m_stream.ClearAll();
    int appended = m_stream.AppendRawdata(record->buffer.GetPtr(skip),
                                          record->buffer.GetLength() - skip);
    // Cleared only now: the datasets were the source of the request stream above, and a request
    // that fails or brings no data leaves the caller's rows as they were.
    if (record->pDatasets) record->pDatasets->Clear();
    Xe_VariableList answer;
    Xe_DatasetList scratch;
    Xe_DatasetList& datasets = record->pDatasets ? *record->pDatasets : scratch;
    int failed = 0;
    // Reads one more piece into the stream. It returns false both at the end and on failure, so
    // the loops that use it look at failed afterwards; at the end it also closes the stream's
    // input.
    auto more = [&]() -> bool {
        int got = 0;
        rc = ReadMore(record, got);
        if (rc != 0) {
            failed = rc;
            return false;
        }
        if (got < 0) {
            m_stream.EndRawdata();
            return false;
        }
        appended = got;
        return true;
    };
    const bool partial = record->nPartKind == XE_PART_BIN_FIRST;
    // These kinds cannot be loaded yet. Reading goes on until a compressed stream yields
    // something, and a stream still unknown after that is read to its end.
    if (m_stream.m_nKind == XE_STREAM_COMPRESSED || m_stream.m_nKind == XE_STREAM_UNKNOWN) {
        while (record->nPartKind == XE_PART_BIN_FIRST && appended == 0 && more()) {}
        if (failed) return failed;
        if (m_stream.m_nKind == XE_STREAM_COMPRESSED) m_stream.EndRawdata();
        if (m_stream.m_nKind == XE_STREAM_UNKNOWN) {
            while (record->nPartKind != XE_PART_BIN_LAST && partial && more()) {}
            if (failed) return failed;
            m_stream.EndRawdata();
        }
        // The caller has seen no part so far. An answer that ended during these reads is therefore
        // whole, and a middle piece counts as the first.
        if (record->nPartKind == XE_PART_BIN_LAST) record->nPartKind = XE_PART_WHOLE;
        if (record->nPartKind == XE_PART_BIN_NEXT) record->nPartKind = XE_PART_BIN_FIRST;
    }
    // Taken only now, because the stream may have changed its kind while it was fed or ended
    // above.
    const int kind = m_stream.m_nKind;
    int loaded = 0;
    if (kind == XE_STREAM_XML) {
        record->nPartKind = record->nPartKind == XE_PART_BIN_FIRST ? XE_PART_XML_FIRST : XE_PART_WHOLE;
        FreeXml();
        m_pXmlVars = std::make_unique<Xe_VariableList>();
        if (m_settings.xmlParser310)
            m_pXmlReader =
                std::make_unique<Xe_DataSAXCtxHandler_OLD>(nullptr, m_pXmlVars.get(), &datasets);
        else
            m_pXmlReader =
                std::make_unique<Xe_DataSAXCtxHandler>(nullptr, m_pXmlVars.get(), &datasets);
        m_pXmlIterator = std::make_unique<Xe_SAXIterator>(m_pXmlReader.get());
        ParseXml(record);
        // The first part is not handed back while the reader is in mode 1 or 2. Pieces are added
        // until it leaves these modes or the answer ends.
        while (record->nPartKind == XE_PART_XML_FIRST &&
               (m_pXmlReader->GetMode() == 1 || m_pXmlReader->GetMode() == 2)) {
            if (!more()) break;
            if (appended > 0) ParseXml(record);
        }
        if (failed) return failed;
        if (record->nPartKind == XE_PART_BIN_LAST) {
            record->nPartKind = XE_PART_WHOLE;
            ParseXml(record);
        }
        // A document cut short fails as a whole: the datasets already filled are cleared, so that
        // the caller does not take half an answer for the full one.
        if (record->nPartKind == XE_PART_WHOLE && !XmlEnded()) {
            FreeXml();
            if (record->pDatasets) record->pDatasets->Clear();
            return Report(record, XE_MSG_STREAM_ANALYZE, FullUrl(record));
        }
        if (record->pAnswerVars) record->pAnswerVars->Append(m_pXmlVars.get());
        // Remembers how many variables the caller has. If 3 came with this part and the list later
        // grows to 5, GetNextData adds only those at index 3 and 4.
        m_nXmlVarsSent = m_pXmlVars->Count();
        if (record->nPartKind == XE_PART_WHOLE) FreeXml();
        return rc;
    }
    if (kind == XE_STREAM_CSV) {
        if (record->nPartKind == XE_PART_BIN_FIRST) record->nPartKind = XE_PART_CSV_FIRST;
        Xe_WString id;
        int phase = 1;
        // The whole answer's last row line without its line end was cut short: it is
        // not a row.
        if (record->nPartKind == XE_PART_WHOLE) Xe_AnswerReader::DropUnfinishedRow(m_stream.m_strText);
        loaded = Xe_AnswerReader::ReadWhole(XE_ANSWER_CSV, Xe_Buffer(), m_stream.m_strText, answer,
                                            datasets, id, phase);
        if (loaded == -1) return Report(record, XE_MSG_STREAM_ANALYZE, FullUrl(record));
        // The rows that were loaded leave the stream, so the next part starts behind them. When
        // RecordPhase returns true the bytes stay and are given out again with the next part.
        if (loaded >= 0 && !RecordPhase(record, XE_ANSWER_CSV, phase, id)) m_stream.CutData(loaded);
    } else if (m_stream.IsBinary() || (kind >= 16 && kind <= 48) || kind == XE_STREAM_RAW) {
        while (appended == 0 && more()) {}
        if (failed) return failed;
        if (record->nPartKind == XE_PART_BIN_LAST) record->nPartKind = XE_PART_WHOLE;
        if (record->nPartKind == XE_PART_BIN_NEXT) record->nPartKind = XE_PART_BIN_FIRST;
        // These two kinds are loaded by a single call that takes the complete stream, so the rest
        // of the answer is read first and no further part follows.
        if ((kind == XE_STREAM_BIN || kind == XE_STREAM_RAW) && record->nPartKind == XE_PART_BIN_FIRST) {
            while (more()) {}
            if (failed) return failed;
            record->nPartKind = XE_PART_WHOLE;
        }
        // A framed answer counts as unfinished even if this read reached its end, so the caller
        // asks again through GetNextData, where the frame kind tells which part is the last.
        if (kind == XE_STREAM_FRAME_A0) record->nPartKind = XE_PART_BIN_FIRST;
        bool keep = false;
        if (kind >= XE_STREAM_BIN2 && kind <= XE_STREAM_BIN2_END) {
            Xe_WString id;
            int phase = 0;
            const bool ended = record->nPartKind == XE_PART_WHOLE;
            loaded = Xe_AnswerReader::ReadWhole(XE_ANSWER_BINARY, m_stream.m_binData, Xe_WString(),
                                                answer, datasets, id, phase);
            // All of the answer is here, so its stream must have reached its end: fewer
            // datasets or rows than it declares, or a piece that runs past the end, is
            // an answer cut short.
            if (ended && loaded >= 0 && !Xe_AnswerReader::BinaryEnded(phase, loaded, datasets)) {
                datasets.Clear();
                return Report(record, XE_MSG_STREAM_ANALYZE, FullUrl(record));
            }
            keep = loaded > 0 && RecordPhase(record, XE_ANSWER_BINARY, phase, id, loaded, datasets.Count());
        } else {
            loaded = XeBinStreamLoad(answer, datasets, m_stream.m_binData, CodePage(record));
        }
        if (loaded < 0) return Report(record, XE_MSG_STREAM_ANALYZE, FullUrl(record));
        // Loaded bytes are dropped unless the reader stopped at its start phase. GetNextData
        // passes on all that the stream holds, so bytes left here would reach the caller twice.
        if (!keep) m_stream.CutData(m_stream.GetDataSize());
    } else {
        return Report(record, XE_MSG_STREAM_ANALYZE, FullUrl(record));
    }
    if (record->pAnswerVars) record->pAnswerVars->Append(&answer);
    return rc;
}

// Brings the next part of an answer begun by GetDataset. CSV and binary parts go to the caller as
// bytes in the buffer, while XML is parsed here into the datasets the reader was given.
int Xe_HttpAdpObject::GetNextData(XE_PROTOCOLPARAM* record) {
    int rc = m_bScheme == 2 ? ReadFileNext(record) : ReadNext(record);
    if (rc != 0) return rc;
    if (record->buffer.GetLength() == 0) {
        m_stream.EndRawdata();
        record->nPartKind = XE_PART_BIN_LAST;
    } else {
        int appended = m_stream.AppendRawdata(record->buffer, record->buffer.GetLength());
        // A piece that yields nothing yet, such as the middle of a compressed block, is followed
        // by more reads, so that the caller does not get an empty part before the end.
        while (appended == 0 && record->nPartKind != XE_PART_BIN_LAST) {
            if ((rc = ReadMore(record, appended)) != 0) return rc;
            if (appended < 0) {
                record->nPartKind = XE_PART_BIN_LAST;
                m_stream.EndRawdata();
                break;
            }
        }
        if (record->nPartKind == XE_PART_BIN_LAST) m_stream.EndRawdata();
    }
    const int kind = m_stream.m_nKind;
    if (kind == XE_STREAM_CSV) {
        record->nPartKind = record->nPartKind == XE_PART_BIN_LAST ? XE_PART_CSV_LAST : XE_PART_CSV_NEXT;
        const Xe_WString& text = m_stream.m_strText;
        // The text goes out as UTF-16 code units, so 10 characters make 20 bytes. The buffer is
        // filled before the cut because text refers to the stream's own string.
        record->buffer.Set(reinterpret_cast<const BYTE*>((const WCHAR*)text),
                           (LONG)(text.GetLength() * sizeof(WCHAR)));
        m_stream.CutData(text.GetLength());
        return 0;
    }
    if (kind == XE_STREAM_XML && m_pXmlIterator) {
        ParseXml(record);
        if (record->pAnswerVars)
            for (int i = m_nXmlVarsSent; i < m_pXmlVars->Count(); ++i)
                record->pAnswerVars->Add((*m_pXmlVars)[i]);
        m_nXmlVarsSent = m_pXmlVars->Count();
        if (record->nPartKind == XE_PART_BIN_LAST) {
            record->nPartKind = XE_PART_XML_LAST;
            // The test needs the iterator's depth and so must come before FreeXml. Rows handed
            // over with earlier parts cannot be taken back, so a document cut short shows only as
            // the error returned here.
            const bool ended = XmlEnded();
            FreeXml();
            if (!ended) return Report(record, XE_MSG_STREAM_ANALYZE, FullUrl(record));
        } else {
            record->nPartKind = XE_PART_XML_NEXT;
        }
        return 0;
    }
    if (record->pStreamInfo && kind >= XE_STREAM_FRAME_A0 && kind <= XE_STREAM_FRAME_A2)
        record->pStreamInfo->m_bFramedParts = 1;
    // For the part kinds a frame can end before the connection does, and the reverse, so the
    // stream kind and the end of the reads both count: an end kind closes the answer even if the
    // last read did not.
    if (kind == XE_STREAM_BIN2_PART || kind == XE_STREAM_FRAME_A1) {
        if (record->nPartKind != XE_PART_BIN_LAST) record->nPartKind = XE_PART_BIN_NEXT;
    } else if (kind == XE_STREAM_BIN2_END || kind == XE_STREAM_FRAME_A2) {
        record->nPartKind = XE_PART_BIN_LAST;
    } else {
        // For other kinds the buffer keeps the bytes as they were last read, with the part kind
        // set by that read.
        return 0;
    }
    record->buffer = m_stream.m_binData;
    m_stream.CutData(m_stream.GetDataSize());
    return 0;
}
