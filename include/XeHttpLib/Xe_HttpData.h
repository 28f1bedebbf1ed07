// The two messages of an HTTP exchange. Xe_HttpData holds what both have: header
// lines in order and the body bytes. Xe_HttpSend is the request: URL parts, method,
// headers, request cookies and body, and the one formatter of the request line and
// header block that every transport sends. Xe_HttpRecv is the answer: the status
// line and header parser, the answer's cookies, the body framing reader and the
// content decoder (gzip and deflate, within the class library's decompression limit).
//
// Texts travel as 8-bit bytes; WCHAR texts are converted in the message's code page
// (0: the locale code page). Header names must be tokens and values may not hold
// CR, LF or NUL: a line that would split the head is refused, not sent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_HttpData {
public:
    Xe_HttpData() = default;
    Xe_HttpData(const Xe_HttpData&) = default;
    Xe_HttpData& operator=(const Xe_HttpData&) = default;
    virtual ~Xe_HttpData();

    // Headers and body emptied.
    virtual void Clear();

    // Appends a header line (several with one name are all sent): its index, or -1
    // for a name that is no token or a value with CR, LF or NUL.
    int AddHeader(const char* name, const char* value);
    int AddHeader(const WCHAR* name, const WCHAR* value);
    // Replaces the first header of the name (adds it when absent): as AddHeader.
    int SetHeader(const char* name, const char* value);
    // Removes every header of the name: the count removed.
    int DelHeader(const char* name);
    int DelHeader(const WCHAR* name);
    // The first value of the name, without regard to case; empty when absent.
    std::string GetHeaderA(const char* name) const;
    Xe_WString GetHeaderValue(const WCHAR* name) const;
    int GetHeaderCount() const { return static_cast<int>(m_headers.size()); }
    const std::vector<std::pair<std::string, std::string>>& Headers() const { return m_headers; }

    void SetCodePage(unsigned codePage) { m_nCodePage = codePage; }
    unsigned GetCodePage() const { return m_nCodePage; }

    // ---- body
    void SetContents(const BYTE* data, LONG length);
    void SetContents(const Xe_Buffer& data) { m_contents = data; }
    void AddContents(const BYTE* data, LONG length) { m_contents.Append(data, length); }
    void ClearContents() { m_contents.Empty(); }
    const Xe_Buffer& GetContents() const { return m_contents; }
    Xe_Buffer& Contents() { return m_contents; }
    LONG GetContentsLength() const { return m_contents.GetLength(); }
    // Drops the first n bytes: the length left.
    LONG CutContents(LONG n);

    // 8-bit text of a WCHAR text in the message's code page.
    std::string Narrow(const WCHAR* text) const;
    Xe_WString Widen(const std::string& text) const;

    // Room for extra more bytes behind the contents of a buffer, growing it at least
    // twofold, so that a body appended piece by piece is not copied again each time.
    // Nothing happens when the length would pass the largest 32-bit length.
    static void Grow(Xe_Buffer& buffer, LONG extra);

    // 1 when name is an HTTP token; 1 when value may stand in a header line.
    static int IsToken(const std::string& name);
    static int IsFieldValue(const std::string& value);

protected:
    std::vector<std::pair<std::string, std::string>> m_headers;
    Xe_Buffer m_contents;
    unsigned m_nCodePage = 0;
};

class Xe_HttpSend : public Xe_HttpData {
public:
    Xe_HttpSend();
    void Clear() override;

    // Default request headers: Accept "*/*" and Accept-Encoding "gzip, deflate".
    void SetDefault();
    void SetAgent(const WCHAR* agent);
    // A request cookie; refused (-1) for an id that is no cookie name. Values go out
    // as they are, except controls and ";" (which would split the line or the pair),
    // percent-encoded.
    int AddCookie(const WCHAR* id, const WCHAR* value);
    int AddCookieA(const std::string& id, const std::string& value);
    const std::vector<std::pair<std::string, std::string>>& Cookies() const { return m_cookies; }
    void SetContentsType(const WCHAR* type);
    // "gzip": the body is gzip-encoded when sent and named in Content-Encoding.
    void SetContentsEncodingType(const WCHAR* type);
    const std::string& GetContentsEncodingType() const { return m_encoding; }
    // 1: "Connection: keep-alive", else "Connection: close".
    void SetKeepAliveHeader(int keepAlive) { m_nKeepAlive = keepAlive ? 1 : 0; }
    int GetKeepAliveHeader() const { return m_nKeepAlive; }
    // 1: characters outside ASCII in the path are sent as UTF-8, percent-encoded;
    // 0: as the code page's bytes, percent-encoded. Controls and spaces are always
    // percent-encoded, so that no URL splits the request line.
    void SetUrlEncode(int on) { m_nUrlEncode = on ? 1 : 0; }

    // Takes protocol, host, port and path of an absolute URL ("http://h:p/x?y");
    // 0, or -1 for a URL without "://" or host, or with a port outside 1 to 65535.
    int ParseUrl(const WCHAR* url);
    int ParseUrlA(const std::string& url);
    Xe_WString GetHost() const { return Widen(m_host); }
    const std::string& HostA() const { return m_host; }
    int GetWebPort() const { return m_nPort; }
    Xe_WString GetProtocol() const { return Widen(m_protocol); }
    const std::string& ProtocolA() const { return m_protocol; }
    const std::string& PathA() const { return m_path; }
    // The URL to reach: protocol, host, the port when it is not the protocol's
    // default, and the path.
    std::string GetUrlA() const;

    // The proxy the request goes through (gateway mode passes it along); kept, never
    // written into the head: the gateway and the origin never see the account.
    void SetProxyInfo(const WCHAR* host, int port, const WCHAR* account);
    const std::string& ProxyHostA() const { return m_proxyHost; }
    int GetProxyPort() const { return m_nProxyPort; }

    // "METHOD path HTTP/1.1" with CR LF, kept in the message.
    Xe_WString GetHttpStr(const WCHAR* method);
    // The header block: Host, the headers in the order added, Cookie (the request
    // cookies, then extraCookies), Connection, Content-Length when there is a body
    // or the method is POST, then the empty line; extra (when not null) is inserted
    // before Connection as further header lines, each ending in CR LF. Kept in the
    // message.
    Xe_WString GetHeaderStr(const WCHAR* method, const WCHAR* extra);
    std::string BuildHttpStr(const std::string& method) const;
    std::string BuildHeaderStr(const std::string& method, const std::string& extra,
                               const std::string& extraCookies, LONG bodyLength) const;
    const std::string& HttpStrA() const { return m_httpStr; }
    const std::string& HeaderStrA() const { return m_headerStr; }

    // The body of a form: fields added by AddFormValue, URL-encoded, with the
    // content type "application/x-www-form-urlencoded". 0, or -1 when there are no
    // fields and no body.
    int AddFormValue(const WCHAR* name, const WCHAR* value);
    int CreatePostContents();

private:
    std::string EncodePath(const std::string& path) const;

    std::vector<std::pair<std::string, std::string>> m_cookies;
    std::vector<std::pair<std::string, std::string>> m_form;
    std::string m_encoding;
    int m_nKeepAlive = 0;
    int m_nUrlEncode = 0;
    std::string m_protocol, m_host, m_path;
    int m_nPort = -1;
    std::string m_proxyHost, m_proxyAccount;
    int m_nProxyPort = 0;
    std::string m_httpStr, m_headerStr;
};

// Takes the framing off an answer body as its bytes arrive: Content-Length,
// chunked or up to the end of the connection. Chunk-size lines and trailers are
// bounded, so no input makes it grow without limit.
class Xe_HttpBodyReader {
public:
    enum Framing { NONE, LENGTH, CHUNKED, UNTIL_CLOSE };
    enum { MAX_LINE = 1024, MAX_TRAILER = 16384 };

    void Start(Framing framing, int64_t length = 0);
    // Appends the body bytes of data to out: the bytes of data used (the rest
    // belongs to the next answer), or -1 for broken framing.
    long Feed(const char* data, size_t length, std::string& out);
    // The connection ended: 0 when that ends the body properly, else -1.
    int Close();
    bool Done() const { return m_nState == DONE; }
    Framing GetFraming() const { return m_framing; }

private:
    enum State { DATA, SIZE, SIZE_EXT, DATA_CR, DATA_LF, TRAILER, DONE };
    Framing m_framing = NONE;
    State m_nState = DONE;
    int64_t m_nLeft = 0;
    std::string m_line;
    size_t m_nTrailer = 0;
};

// Decodes a gzip or deflate (zlib-wrapped or raw) body piece by piece, within the
// class library's decompression limit (and a lower limit of the caller's).
class Xe_HttpDecoder {
public:
    Xe_HttpDecoder();
    ~Xe_HttpDecoder();
    Xe_HttpDecoder(const Xe_HttpDecoder&) = delete;
    Xe_HttpDecoder& operator=(const Xe_HttpDecoder&) = delete;

    // "gzip", "x-gzip" or "deflate": 0; anything else -1.
    int Start(const std::string& coding);
    // After Start: the decoded bytes may not pass bytes either (0: none may come).
    void SetLimit(int64_t bytes);
    // The decoded bytes appended to out: 0, -1 for damaged data, -2 for output past
    // the limit.
    int Feed(const BYTE* data, size_t length, Xe_Buffer& out);
    // 0 when the stream ended properly (or nothing came), else -1.
    int Finish();
    bool Active() const { return m_pState != nullptr; }

private:
    struct State;
    State* m_pState;
};

class Xe_HttpRecv : public Xe_HttpData {
public:
    enum { MAX_HEAD = 65536, MAX_HEADERS = 256 };

    void Clear() override;

    // Reads the status line and headers at the start of the contents (CR LF or LF
    // line ends). The byte length of the head (up to and including the empty line);
    // -1 when it is malformed or larger than MAX_HEAD, -2 when it is not complete.
    // The contents are left as they are.
    int ParseHeader();
    // The same on a head given apart from the contents.
    int ParseHead(const char* data, size_t length);

    int GetReturnCode() const { return m_nStatus; }
    const std::string& StatusLineA() const { return m_statusLine; }
    // The status line and header lines as received (CR LF ends), then the empty line.
    const std::string& HeadA() const { return m_head; }

    int GetCookieCount() const { return static_cast<int>(m_cookieNames.size()); }
    Xe_WString GetCookieID(int index) const;
    Xe_WString GetCookieValue(int index) const;
    // The whole Set-Cookie value the cookie of that index came in (attributes included).
    std::string GetCookieLine(int index) const;
    // The Set-Cookie lines of the answer, as received.
    std::vector<std::string> SetCookieLines() const;

    // The body framing the head asks for (request method given: HEAD has none). A
    // Content-Length too large to hold reads as the largest length, never as none.
    Xe_HttpBodyReader::Framing BodyFraming(const std::string& method, int64_t& length) const;

    // 1 for a status that sends the document elsewhere (300 to 399 but 304): the
    // client follows no redirect, so such an answer is never the document.
    static int IsRedirect(int status) { return status >= 300 && status < 400 && status != 304; }

    // Decodes a gzip or deflate body in place by its Content-Encoding: 0 decoded, 1
    // nothing to decode (or decoded already), -1 damaged or past the limit (the
    // contents are then unchanged).
    int DecodeContents();
    void MarkDecoded() { m_nDecoded = 1; }

private:
    int m_nStatus = 0;
    std::string m_statusLine;
    std::string m_head;
    std::vector<std::string> m_cookieNames, m_cookieValues, m_cookieLines;
    int m_nDecoded = 0;
};
