// The framework's internet classes over the HTTP engine (inet.h): a session with
// its cookies and receive time-out, connections to one server, requests read
// piece by piece, and the URL splitter. Texts are UTF-16.
//
// Failures do not throw: each call answers FALSE (or -1) and leaves the reason in
// the object's error text, as the framework's exception would carry it. An
// upload's body is gathered by Write and sent whole by EndRequest, so the status
// of an upload is known after EndRequest.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "xeport/inet.h"

namespace xeport::inet {

enum : unsigned {
    AFX_INET_SERVICE_FTP = 1,
    AFX_INET_SERVICE_HTTP = 3,
    AFX_INET_SERVICE_HTTPS = 0x1008,
    AFX_INET_SERVICE_FILE = 0x1007,
    AFX_INET_SERVICE_UNK = 0x1000,
};
enum : unsigned {
    INTERNET_OPTION_RECEIVE_TIMEOUT = 6,
    INTERNET_FLAG_TRANSFER_ASCII = 0x00000001,
    INTERNET_FLAG_DONT_CACHE = 0x04000000,
    INTERNET_FLAG_EXISTING_CONNECT = 0x20000000,
    INTERNET_FLAG_RELOAD = 0x80000000,
};

// Splits scheme://user:password@server:port/object. The port is the URL's, else
// the scheme's (80, 443, 21). FALSE for a text without "://" or without a server.
XE_PORT_INET_API bool AfxParseURLEx(const char16_t* url, unsigned& service, std::u16string& server,
                   std::u16string& object, int& port, std::u16string& user,
                   std::u16string& password, unsigned flags = 0);

class CHttpConnection;

class XE_PORT_INET_API CInternetSession {
public:
    CInternetSession(const char16_t* agent, unsigned context = 0, unsigned access = 0,
                     const char16_t* proxy = nullptr, const char16_t* bypass = nullptr,
                     unsigned flags = 0);
    ~CInternetSession();
    // INTERNET_OPTION_RECEIVE_TIMEOUT in milliseconds (0: none): the longest wait
    // for the server, not a bound on the whole transfer.
    bool SetOption(unsigned option, unsigned value);
    // The most answer body bytes a request of the session may bring, declared or
    // sent (0: none); past it the request fails.
    void SetBodyLimit(long long bytes) { m_bodyLimit = bytes > 0 ? bytes : 0; }
    long long BodyLimit() const { return m_bodyLimit; }
    // A cookie for the URL's server; "name=value;expires=0" (or with an empty
    // value) as the data removes the cookie.
    bool SetCookie(const char16_t* url, const char16_t* name, const char16_t* data);
    bool SetCookie(const char16_t* url, const char16_t* text);
    // The value of the named cookie for the URL's server: FALSE when none.
    bool GetCookie(const char16_t* url, const char16_t* name, std::u16string& value) const;
    CHttpConnection* GetHttpConnection(const char16_t* server, int port, const char16_t* user,
                                       const char16_t* password, bool secure);
    void Close() {}

    const std::string& Agent() const { return m_agent; }
    int TimeoutSeconds() const { return m_timeoutSeconds; }
    // The Cookie line's value for a server, empty when none.
    std::string CookieHeader(const std::string& server) const;
    // Set-Cookie lines of an answer head stored for a server.
    void TakeCookies(const std::string& server, const std::string& head);

private:
    void Store(const std::string& server, const std::string& pair);
    std::string m_agent;
    int m_timeoutSeconds = 0;
    long long m_bodyLimit = 0;
    std::map<std::string, std::map<std::string, std::string>> m_cookies;
};

class CHttpFile;

class XE_PORT_INET_API CHttpConnection {
public:
    CHttpConnection(CInternetSession* session, const std::string& server, int port,
                    const std::string& user, const std::string& password, bool secure);
    CHttpFile* OpenRequest(const char16_t* verb, const char16_t* object, unsigned flags = 0);
    void Close() {}

private:
    friend class CHttpFile;
    CInternetSession* m_pSession;
    std::string m_server;
    int m_port;
    std::string m_user;
    std::string m_password;
    bool m_secure;
};

class XE_PORT_INET_API CHttpFile {
public:
    ~CHttpFile();
    // Sends the request and waits for the head; FALSE on a failure (not a status).
    bool SendRequest();
    // Starts an upload of total bytes; the body follows through Write.
    bool SendRequestEx(long long total);
    // Sends the gathered upload and waits for the head.
    bool EndRequest();
    // Up to count answer bytes: the count, 0 at the end, -1 on failure.
    int Read(void* buffer, int count);
    bool Write(const void* buffer, int count);
    bool QueryInfoStatusCode(unsigned& status) const;
    // The Content-Length of the answer: FALSE when the head has none.
    bool QueryContentLength(long long& length) const;
    void Close();
    const std::string& ErrorText() const { return m_error; }
    const std::string& Url() const { return m_url; }

private:
    friend class CHttpConnection;
    CHttpFile(CHttpConnection* connection, const std::string& verb, const std::string& url);
    bool Open();
    CHttpConnection* m_pConnection;
    std::string m_verb;
    std::string m_url;
    std::string m_body;
    std::string m_pending;
    std::unique_ptr<Transfer> m_transfer;
    bool m_open = false;
    bool m_ended = false;
    unsigned m_status = 0;
    std::string m_error;
};

} // namespace xeport::inet
