/*
 * Fetches one feed into a record and, on a later call, turns a handed-over record into channel
 * updates or an error event. FetchFeed takes the adapter's settings, chooses the local file or the
 * network by the URL's scheme, and finally tries to decompress the body. The HTTP path loops while
 * a proxy asks for a credential, which is kept in one module-wide state under its own lock.
 * Failures pass through Record, which leaves code and text in the adapter, where
 * CallBackFromMainWnd reads them again. A stop flag, set from any thread, is tested between the
 * steps.
 */
#include "plugins/XeRSSAdp/Xe_RSSAdpObject.h"

#include <string>

#include "XePlatformLib/Xe_CacheMng.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Compress.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeHttpLib/Xe_HttpLocalFile.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_SysError.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

using xe_text::Same;

std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? std::u16string(p) : std::u16string();
}

Xe_WString Number(int n) {
    return Xe_WString(std::to_string(n).c_str());
}

// A resend that keeps meeting 407 after the credential was accepted is given up.
constexpr int kAcceptedResends = 1;

} // namespace

// A function-local static is built once even when two threads fetch for the first time together.
Xe_RSSProxyState& Xe_RSSProxyState::Module() {
    static Xe_RSSProxyState state;
    return state;
}

Xe_RSSAdpObject::Xe_RSSAdpObject(Xe_RSSAdp* adapter) : m_set(0), m_pAdapter(nullptr) {
    Bind(adapter);
}

Xe_RSSAdpObject::~Xe_RSSAdpObject() {
    m_set.Clear();
}

void Xe_RSSAdpObject::Bind(Xe_RSSAdp* adapter) {
    m_pAdapter = adapter;
    m_set.SetProxyHandler(&Xe_RSSProxyState::Module().handler);
}

void Xe_RSSAdpObject::Stop() {
    // The flag is set before the connection is closed, so a first call that fails because of the
    // close finds it set and FetchHttp returns 0 instead of recording a connection error.
    m_bStopped = 1;
    if (m_pAdapter) m_pAdapter->KillUpdateTimer();
    m_set.CloseConnect();
}

long Xe_RSSAdpObject::ReadWholeFile(const Xe_WString& path, Xe_Buffer& buffer) {
    return Xe_HttpLocalFile::ReadWholeFile(path, buffer);
}

int Xe_RSSAdpObject::MapHttpStatus(int status) {
    // Redirects are not followed: an answer that sends the feed elsewhere (301, 302 and
    // every other 3xx but 304) fails the fetch with -1, never as the feed.
    if (Xe_HttpRecv::IsRedirect(status)) return -1;
    return (int)Xe_CacheMng::GetHttpReturnError(status);
}

int Xe_RSSAdpObject::CallBackFromMainWnd(void* data) {
    auto* handOver = static_cast<Xe_RSSHandOver*>(data);
    if (!handOver || !handOver->feed || !m_pAdapter) return 0;
    // A hand-over served while the adapter shuts down applies nothing.
    const std::shared_ptr<Xe_RSSShared> shared = m_pAdapter->Shared();
    if (!shared || shared->stop.load()) return 0;
    // The hand-over carries no code or text of its own, so both come from the adapter's last
    // error.
    if (handOver->status == -1) {
        int code = 0;
        Xe_WString message;
        m_pAdapter->GetLastError(code, message);
        m_pAdapter->FireError(handOver->feed->url, code, message);
        return 0;
    }
    if (handOver->status != 0) return 0;
    return m_pAdapter->ApplyFeed(handOver->feed->url, handOver->feed->body);
}

// Returns the code it was given, so a caller can record and return in one statement. Without a
// container nothing is recorded, but the code still comes back.
int Xe_RSSAdpObject::Record(int code, const Xe_WString& first, const Xe_WString& second) {
    Xe_Container* container = m_pAdapter ? m_pAdapter->GetContainerPtr() : nullptr;
    if (!container) return code;
    // Held to the end, so that the logging and storing of two failing fetches do not interleave.
    std::lock_guard<std::mutex> hold(m_pAdapter->ErrorLock());
    Xe_Result result;
    const WCHAR* a = first;
    const WCHAR* b = second;
    if (second.IsEmpty())
        result.AddMsg(code, __FILE__, __LINE__, a ? a : u"", (const WCHAR*)nullptr);
    else
        result.AddMsg(code, __FILE__, __LINE__, a ? a : u"", b, (const WCHAR*)nullptr);
    if (container->IsSystemLogMode()) container->OnSystemError(result);
    Xe_WString text;
    // A code of -1 has a fixed text instead of a looked-up message: a 302 answer, for example, is
    // mapped to -1 and ends as "failure.".
    if (code == -1) {
        text = u"failure.";
    } else if (const Xe_Message* m = result.GetLastErrorMsg()) {
        text = container->GetResultMessage(*m);
    }
    m_pAdapter->SetLastError(code, text);
    return code;
}

Xe_WString Xe_RSSAdpObject::Charset() const {
    const UINT cp = m_settings.codePage ? m_settings.codePage : XeGetLocaleCP();
    const char* name = xe_findcharset(xe_activecodepage(cp));
    return Xe_WString(name ? name : "ASCII", -1, 0);
}

int Xe_RSSAdpObject::NetworkCheck() {
    Xe_Container* container = m_pAdapter->GetContainerPtr();
    if (!container) return 0;
    LONG answer = 0;
    // One lock spans the check and the connect, so two fetches cannot both find the network down
    // and each start a connection.
    m_pAdapter->ListLock().Lock();
    if (container->CheckNetwork(1) != 0)
        answer = container->ConnectNetwork(m_pAdapter->UpdateThread());
    m_pAdapter->ListLock().Unlock();
    if (answer == 0) return 0;
    if (answer == 100) {
        Xe_Thread* thread = m_pAdapter->UpdateThread();
        // Only the update thread waits for the dial-up; the user-interface thread goes on.
        if (thread->HasHandle() && GetCurrentThreadId() != m_pAdapter->UiThreadId()) {
            thread->SuspendThread();
            // The 0 returned below also means "go on", so the stop is passed on through the flag,
            // which FetchFeed tests before it sends anything.
            if (Xe_Thread::CheckPoint()) m_bStopped = 1;
        }
        return 0;
    }
    const Xe_WString error = XeSysErrorStr(0);
    return Record(XE_MSG_INTERNET_CONNECT, error.IsEmpty() ? Xe_WString(u"unknown") : error);
}

int Xe_RSSAdpObject::FetchFeed(Xe_RSSFeedRecord* feed) {
    if (!feed || !m_pAdapter) return 0;
    m_settings = m_pAdapter->SharedSettings();
    const std::u16string url = Text(feed->url);
    const size_t sep = url.find(u"://");
    const Xe_WString scheme =
        sep == std::u16string::npos ? Xe_WString(u"http") : Xe_WString(url.substr(0, sep).c_str());
    int rc;
    if (Same(scheme, u"file")) {
        rc = ReadLocal(feed);
    } else {
        rc = NetworkCheck();
        if (rc != 0) return rc;
        if (m_bStopped) return 0;
        rc = FetchHttp(feed, Same(scheme, u"https"));
    }
    // Runs for local files and HTTP answers alike. When Decode does not return 0 the body stays as
    // it was received, and rc is not changed by it.
    if (feed->body.GetLength() > 0) {
        Xe_Compress codec;
        Xe_Buffer out;
        if (codec.Decode(feed->body, out) == 0) feed->body = out;
    }
    return rc;
}

int Xe_RSSAdpObject::Call(bool tls, int timeOut, int retry) {
    if (tls) return m_set.HttpCallSSL(u"GET", timeOut, nullptr, u"", 0, retry);
    return m_set.HttpCall(u"GET", timeOut, nullptr, u"", 0, retry, 0, nullptr, 5, 60);
}

int Xe_RSSAdpObject::FetchHttp(Xe_RSSFeedRecord* feed, bool tls) {
    // The same object may serve many fetches, so what the last request left is cleared before the
    // agent, code page and headers are set.
    m_set.Clear();
    m_set.SetDefault();
    m_set.SetAgent(m_settings.agent);
    const UINT cp = m_settings.codePage ? m_settings.codePage : XeGetLocaleCP();
    m_set.SetCodePage(cp);
    int encode = 1;
    if (m_pAdapter->UrlEncodeOf(feed->url, encode)) m_set.Send().SetUrlEncode(encode);
    // A URL without a scheme is an HTTP URL.
    const Xe_WString full = Text(feed->url).find(u"://") == std::u16string::npos
                                ? Xe_WString(u"http://") + feed->url
                                : feed->url;
    if (m_set.ParseUrl(full) != 0) return Record(XE_MSG_SERVER_CONNECT, feed->url);
    const Xe_WString charset = Charset();
    m_set.SetContentsType(Xe_WString(u"text/xml;charset=") + charset);
    m_set.AddHeader(u"Accept-Charset", charset);
    if (const WCHAR* lang = XeLCIDToLang(XeGetLCID())) m_set.AddHeader(u"Accept-Language", lang);

    Xe_RSSProxyState& proxy = Xe_RSSProxyState::Module();
    std::string authorization;
    {
        // Waits while another fetch resends with the credential, so that its
        // outcome is known here.
        std::lock_guard<std::mutex> hold(proxy.lock);
        // A refusal does not outlast the next fetch's start: that fetch begins at state 0 again,
        // so a 407 makes it ask the adapter for a credential once more.
        if (proxy.state == -1) proxy.state = 0;
        if (proxy.state != 0) authorization = proxy.authorization;
    }
    std::unique_lock<std::mutex> held(proxy.lock, std::defer_lock);
    int acceptedResends = 0;
    const int timeOut = m_settings.timeOut;
    const int retry = m_settings.retry;
    for (;;) {
        // The credential goes only to a proxy, never to the feed's host.
        if (!authorization.empty()) m_set.SetProxyAuthorization(authorization);
        // The first call makes no retries of its own. With a retry setting of 3, a failure leads
        // to one second call with 2 retries; with 0 there is no second call and the error is
        // recorded at once.
        if (Call(tls, timeOut, 0) < 0) {
            if (m_bStopped) return 0;
            if (m_set.IsUseProxy() == 1) m_set.FailProxy();
            if (retry <= 0 || Call(tls, timeOut, retry - 1) < 0)
                return Record(XE_MSG_SERVER_CONNECT, feed->url);
        }
        if (m_bStopped) return 0;
        if (m_set.GetReturnCode() != 407) break;
        // The mutex is not recursive, and a fetch that has sent a credential on trial comes back
        // here still holding it, hence the ownership test.
        if (!held.owns_lock()) held.lock();
        // The credential was accepted earlier, perhaps while this fetch waited for the lock, so it
        // is resent without holding the lock. If that also meets 407, the count is used up, no
        // branch below matches state 2, and the state becomes -1.
        if (proxy.state == 2 && acceptedResends < kAcceptedResends) {
            ++acceptedResends;
            authorization = proxy.authorization;
            held.unlock();
            m_set.Recv().Clear();
            continue;
        }
        if (proxy.state == -1) break;
        std::string taken;
        if (proxy.state == 0 && m_pAdapter->TakeProxyInfo(m_set.GetHost(), taken)) {
            // The loop goes on with the lock held, so other fetches wait for the verdict. A second
            // 407 finds state 1, which no branch accepts, and so ends as refused.
            proxy.state = 1;
            proxy.authorization = taken;
            authorization = taken;
            m_set.Recv().Clear();
            continue;
        }
        proxy.state = -1;
        break;
    }
    if (held.owns_lock()) {
        // Any status but 407 proves the credential: even a 404 means that the proxy let the
        // request through.
        if (proxy.state == 1) proxy.state = 2;
        held.unlock();
    }
    const int status = m_set.GetReturnCode();
    const int mapped = MapHttpStatus(status);
    if (mapped != 0) return Record(mapped, feed->url);
    feed->body = m_set.GetContents();
    // A 304 may come without a body and still returns 0; any other status that gets this far must
    // bring content.
    if (m_set.GetContentsLength() < 1 && status != 304) {
        feed->body.Empty();
        return Record(XE_MSG_EMPTY_ANSWER, feed->url, Number(status));
    }
    return 0;
}

int Xe_RSSAdpObject::ReadLocal(Xe_RSSFeedRecord* feed) {
    feed->body.Empty();
    std::u16string path = Text(feed->url);
    if (path.size() >= 7 && Same(Xe_WString(path.substr(0, 7).c_str()), u"file://"))
        path.erase(0, 7);
    // Feed paths may be written with backslashes.
    for (char16_t& c : path)
        if (c == u'\\') c = u'/';
    std::u16string tried;
    const Xe_AString charset(Charset(), -1, 0);
    if (Xe_HttpLocalFile::ReadForm(path, Text(m_settings.scriptPath), charset, feed->body, tried) !=
        0)
        return Record(XE_MSG_LOCAL_FILE_OPEN, Xe_WString(tried.c_str()));
    return 0;
}
