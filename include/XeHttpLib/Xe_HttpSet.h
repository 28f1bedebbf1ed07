// Xe_HttpSet: one HTTP exchange at a time for a request object: the send and
// receive messages, the proxy handler, and two transports. Direct requests go out
// through the layer's HTTP engine (libcurl), which sends exactly the request line
// and header block of the send message's formatter; HttpOpen returns once status
// and headers are in, HttpRead pulls the body piece by piece. Gateway requests use
// the set's socket: the caller sends the formatted request itself, reads the head
// into the receive contents and calls ParseHeader, and HttpRead then reads the
// body from the socket with this library's own HTTP/1.1 framing reader.
//
// gzip and deflate bodies are decoded while they are read, in both transports,
// within the class library's decompression limit. Every body is bounded by the
// class library's HTTP body limit, as sent and as decoded: a longer one, or a head
// that declares one, fails the exchange and nothing more of it is taken.
//
// The time-out of HttpOpen bounds the whole exchange, on the layer's clock: from
// the first HttpOpen after Clear (or the first gateway send) over its retries,
// repeated opens and every HttpRead of the answer, in both transports. A server
// that stalls past it fails the exchange. CloseConnect, from any thread, fails the
// call in progress and every later one.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <xeport/inet.h>

#include "XeHttpLib/Xe_HttpCookieJar.h"
#include "XeHttpLib/Xe_HttpData.h"
#include "XeHttpLib/Xe_ProxyHandler.h"
#include "XeClassLib/Xe_Socket.h"

// The library's process-wide settings.
class Xe_HttpSettings {
public:
    static Xe_HttpSettings& Get();
    // PEM file of the CAs TLS peers must chain to; empty: the system's bundle.
    std::string GetCaFile() const;
    void SetCaFile(const std::string& path);

private:
    mutable std::mutex m_lock;
    std::string m_caFile;
};

// Told about the progress of gateway reads: (2, 0, -1) before a read, (2, bytes,
// -1) after it, (1, 0, 0) before the socket is closed.
class Xe_HttpProgress {
public:
    virtual ~Xe_HttpProgress();
    virtual void OnProgress(int kind, LONG bytes, LONG total) = 0;
};

class Xe_HttpSet {
public:
    // Why the last call failed.
    enum Failure {
        FAIL_NONE = 0,
        FAIL_CONNECT,   // no connection, or a broken or refused exchange
        FAIL_TIMEOUT,   // the exchange's time-out passed
        FAIL_TOO_LARGE, // the body, as sent or decoded, or as declared, is past the limit
        FAIL_PROXY,     // the proxy of the environment is named by a value that does not parse
        FAIL_STOPPED,   // CloseConnect
        FAIL_BROKEN,    // broken framing or coding
    };

    explicit Xe_HttpSet(int flag = 0);
    Xe_HttpSet(const Xe_HttpSet&) = delete;
    Xe_HttpSet& operator=(const Xe_HttpSet&) = delete;
    virtual ~Xe_HttpSet();

    // Both messages emptied, the transfer dropped and the exchange's time-out ended
    // (not the closed state).
    void Clear();
    int GetFailure() const { return m_nFailure; }

    Xe_HttpSend& Send() { return m_send; }
    Xe_HttpRecv& Recv() { return m_recv; }

    // ---- request
    void SetDefault() { m_send.SetDefault(); }
    void SetAgent(const WCHAR* agent) { m_send.SetAgent(agent); }
    int AddCookie(const WCHAR* id, const WCHAR* value) { return m_send.AddCookie(id, value); }
    void SetContentsType(const WCHAR* type) { m_send.SetContentsType(type); }
    void SetContentsEncodingType(const WCHAR* type) { m_send.SetContentsEncodingType(type); }
    void SetKeepAliveHeader(int keepAlive) { m_send.SetKeepAliveHeader(keepAlive); }
    int AddHeader(const WCHAR* name, const WCHAR* value) { return m_send.AddHeader(name, value); }
    int DelHeader(const WCHAR* name) { return m_send.DelHeader(name); }
    int ParseUrl(const WCHAR* url) { return m_send.ParseUrl(url); }
    void SetContents(const BYTE* data, LONG length) { m_send.SetContents(data, length); }
    void SetContents(const Xe_Buffer& data) { m_send.SetContents(data); }
    void SetCodePage(unsigned codePage);

    // Sends the request and reads status and headers: 0, or -1 (no connection, a
    // broken head, a closed set). formText, when not empty, is the body of a POST
    // as a form; postFlag 1 builds the body from the form fields. retry further
    // attempts are made while no connection can be made. With keepAlive the
    // connection may be kept in the set's connection cache (when it has one) for
    // keepAliveTime seconds.
    int HttpOpen(const WCHAR* method, int timeout, Xe_HttpProgress* progress, const WCHAR* formText,
                 int postFlag, int retry, int keepAlive = 0, const WCHAR* url = nullptr,
                 int socketCount = 0, int keepAliveTime = 0);
    int HttpOpenSSL(const WCHAR* method, int timeout, Xe_HttpProgress* progress, const WCHAR* formText,
                    int postFlag, int retry);
    // The next body piece appended to the receive contents: > 0 more may follow, 0
    // complete, < 0 failure.
    int HttpRead(int timeout);
    int HttpReadSSL(int timeout) { return HttpRead(timeout); }
    // HttpOpen and HttpRead to the end: 0 or < 0.
    int HttpCall(const WCHAR* method, int timeout, Xe_HttpProgress* progress, const WCHAR* formText,
                 int postFlag, int retry, int keepAlive = 0, const WCHAR* baseUrl = nullptr,
                 int socketCount = 0, int keepAliveTime = 0);
    int HttpCallSSL(const WCHAR* method, int timeout, Xe_HttpProgress* progress, const WCHAR* formText,
                    int postFlag, int retry);

    // ---- answer
    int GetReturnCode() const { return m_recv.GetReturnCode(); }
    Xe_WString GetHeaderValue(const WCHAR* name) const { return m_recv.GetHeaderValue(name); }
    int GetCookieCount() const { return m_recv.GetCookieCount(); }
    Xe_WString GetCookieID(int index) const { return m_recv.GetCookieID(index); }
    Xe_WString GetCookieValue(int index) const { return m_recv.GetCookieValue(index); }
    const Xe_Buffer& GetContents() const { return m_recv.GetContents(); }
    LONG GetContentsLength() const { return m_recv.GetContentsLength(); }
    LONG CutContents(LONG n) { return m_recv.CutContents(n); }
    // Decodes a gzip or deflate body in place (bodies read by HttpRead are decoded
    // already): 0 decoded, 1 nothing to do, -1 damaged or past the limit.
    int DecodeContents() { return m_recv.DecodeContents(); }

    // ---- proxies and connections
    int IsUseProxy() const { return m_proxy->IsUseProxy(); }
    void FailProxy() { m_proxy->FailProxy(); }
    // A shared handler (not owned), or null for the set's own.
    void SetProxyHandler(Xe_ProxyHandler* handler) { m_proxy = handler ? handler : &m_ownProxy; }
    // "Proxy-Authorization" for the next request only; it goes to a proxy and
    // never to an origin, and is never part of the formatted head.
    void SetProxyAuthorization(const std::string& value) { m_proxyAuth = value; }
    // Kept-alive connections of the owner (not owned), or null.
    void SetConnectionCache(xeport::inet::ConnectionCache* cache) { m_cache = cache; }
    // Cookies stored from answers and sent to the hosts they belong to (not owned),
    // or null for none.
    void SetCookieJar(Xe_HttpCookieJar* jar) { m_jar = jar; }
    // From any thread: the call in progress fails, and every later one.
    void CloseConnect();
    int IsClosed() const { return m_closed.load() ? 1 : 0; }

    // ---- gateway
    Xe_WString GetHost() const { return m_send.GetHost(); }
    int GetWebPort() const { return m_send.GetWebPort(); }
    Xe_WString GetProtocol() const { return m_send.GetProtocol(); }
    void SetProxyInfo(const WCHAR* host, int port, const WCHAR* account) { m_send.SetProxyInfo(host, port, account); }
    Xe_WString GetHttpStr(const WCHAR* method);
    Xe_WString GetHeaderStr(const WCHAR* method, const WCHAR* extra) { return m_send.GetHeaderStr(method, extra); }
    int CreatePostContents() { return m_send.CreatePostContents(); }
    void AddContents(const BYTE* data, LONG length) { m_send.AddContents(data, length); }
    void ClearContents() { m_send.ClearContents(); }
    // Parses the head at the start of the receive contents (see Xe_HttpRecv); on
    // a set that is not in a direct transfer, HttpRead then reads the body from the
    // socket.
    int ParseHeader();
    // One line of a gateway answer's head from the set's socket into line: at most
    // max bytes, up to and including LF. Its length, 0 when the connection ended
    // first, -1 on failure; each wait for the peer is bounded by timeout seconds and
    // by the exchange's time-out.
    int RecvHeadLine(Xe_Buffer& line, int max, int timeout);

    Xe_Socket& GetSocket() { return m_socket; }
    const Xe_WString& GetDefaultMethod() const { return m_strDefaultMethod; }
    void SetDefaultMethod(const Xe_WString& method) { m_strDefaultMethod = method; }
    const Xe_WString& GetProxyHost() const { return m_strProxyHost; }
    int GetProxyPort() const { return m_nProxyPort; }
    const Xe_WString& GetProxyAccount() const { return m_strProxyAccount; }
    void SetProxy(const Xe_WString& host, int port, const Xe_WString& account);
    const Xe_WString& GetFormText() const { return m_strFormText; }
    void SetFormText(const Xe_WString& text) { m_strFormText = text; }
    Xe_HttpProgress* GetProgress() const { return m_pProgress; }
    void SetProgress(Xe_HttpProgress* progress) { m_pProgress = progress; }

    // The head sent by the last HttpOpen: request line and header block.
    const std::string& SentHttpStr() const { return m_send.HttpStrA(); }
    const std::string& SentHeaderStr() const { return m_sentHead; }

protected:
    enum Transport { T_NONE, T_DIRECT, T_SOCKET };

    int Open(const WCHAR* method, int timeout, const WCHAR* formText, int postFlag, int retry,
             int keepAlive, const WCHAR* url, int keepAliveTime);
    int ReadBody(int timeout);
    int ReadSocket(int timeout);
    // The exchange's time-out starts with its first open or send: timeout seconds
    // from then (0: none). Later calls leave it.
    void StartDeadline(int timeout);
    // Waits until the socket is readable: 1, or -1 (failure recorded) when the wait of
    // timeout seconds or the exchange's time-out passed, or the set was closed.
    int WaitSocket(int timeout);
    // The body of the head in the receive message starts: its declared length
    // against the limit, and the decoder of its coding. 0, or -1.
    int StartBody();
    // Appends body bytes to the receive contents, decoding them when the answer is
    // encoded: 0, or -1.
    int TakeBody(const char* data, size_t length);
    int FinishBody();
    int Failed(int why) {
        m_nFailure = why;
        return -1;
    }

    int m_nFlag;
    Xe_HttpSend m_send;
    Xe_HttpRecv m_recv;
    Xe_ProxyHandler m_ownProxy;
    Xe_ProxyHandler* m_proxy;
    Xe_Socket m_socket;
    xeport::inet::Transfer m_transfer;
    xeport::inet::ConnectionCache* m_cache = nullptr;
    Xe_HttpCookieJar* m_jar = nullptr;
    std::atomic<bool> m_closed{false};
    Transport m_transport = T_NONE;
    int m_nFailure = FAIL_NONE;
    bool m_bDeadlineStarted = false;
    uint64_t m_nDeadline = 0; // tick of the layer's clock, 0: none
    int64_t m_nBodyLimit = 0;
    int64_t m_nBodyBytes = 0; // as sent
    int64_t m_nBodyKept = 0;  // as decoded
    std::string m_method;
    std::string m_proxyAuth;
    std::string m_sentHead;
    Xe_HttpBodyReader m_body;
    bool m_bodyStarted = false;
    std::unique_ptr<Xe_HttpDecoder> m_decoder;
    bool m_bodyFailed = false;
    Xe_WString m_strDefaultMethod;
    Xe_WString m_strProxyHost, m_strProxyAccount;
    int m_nProxyPort = 0;
    Xe_WString m_strFormText;
    Xe_HttpProgress* m_pProgress = nullptr;
};
