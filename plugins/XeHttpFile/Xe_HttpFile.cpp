/*
 * Gives scripts a non-visual component that moves files between local disk and http or https
 * servers. GetFile and PutFile run a whole transfer in one call, while OpenFile, ReadFile,
 * WriteFile and CloseFile let a script do it in steps; both ways go through Open, then Read or
 * Write, then Close. Open stores the session, connection, request and local file in members, so an
 * object holds one transfer at a time. Size queries and GetFileBuff work on a session of their own
 * instead, but they share the status fields with the transfer. Failures reach the script as -1 or
 * an empty text, with details in StatCode, StatText and, for some of them, ErrorMsg.
 */
#include "plugins/XeHttpFile/Xe_HttpFile.h"

#include <xeport/file.h>

#include "XeClassLib/Xe_ClassSettings.h"
#include "plugins/Common/Xe_FileTransferCommon.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"

using namespace xeport::inet;
using namespace xe_filetransfer;

namespace {

// The two values of m_nDirection. Open sets it, and Read, Write and Close compare against it, so a
// read on an upload or a write on a download is refused.
constexpr DWORD kRead = 0x80000000;
constexpr DWORD kWrite = 0x40000000;

using xe_text::W;

// The request a URL makes on a session: null for schemes other than http and
// https or without a server.
struct Target {
    // Members are destroyed in reverse order, so the request goes before the connection it was
    // opened on. Callers declare their session before the Target for the same reason: it has to
    // outlive both.
    std::unique_ptr<CHttpConnection> connection;
    std::unique_ptr<CHttpFile> request;
};

// Only prepares the request; nothing is sent until the caller does so. On false the target may
// already hold a connection, which its destructor frees.
bool OpenTarget(CInternetSession& session, const Xe_WString& url, const char16_t* verb,
                Target& target) {
    unsigned service = 0;
    std::u16string server, object, user, password;
    int port = 0;
    if (!AfxParseURLEx(W(url), service, server, object, port, user, password)) return false;
    if ((service != AFX_INET_SERVICE_HTTP && service != AFX_INET_SERVICE_HTTPS) || server.empty())
        return false;
    // The parsed service decides whether the connection uses TLS, while the port comes from the
    // URL parser.
    target.connection.reset(session.GetHttpConnection(server.c_str(), port, user.c_str(),
                                                      password.c_str(),
                                                      service == AFX_INET_SERVICE_HTTPS));
    if (!target.connection) return false;
    target.request.reset(target.connection->OpenRequest(verb, object.c_str(), 0));
    return target.request != nullptr;
}

#define G(x) XE_FT_G(x)
#define S(x) XE_FT_S(x)
#define ROW XE_FT_ROW
// Read-only rows still need a setter entry, so they share set_ReadOnly, which ignores the value.
#define RO(name, display) \
    ROW(#name, G(Xe_HttpFile::get_##name), S(Xe_HttpFile::set_ReadOnly), 1, "", 1, display)

_EXPR_OBJPROP_INFO s_props[] = {
    XE_FT_PLACEMENT_ROWS,
    RO(parseProtocol, "Protocol Property(Readonly)"),
    RO(parseIp, "Ip Property(Readonly)"),
    RO(parsePort, "Port Property(Readonly)"),
    RO(parseUser, "User Property(Readonly)"),
    RO(parsePass, "Pass Property(Readonly)"),
    RO(parseObject, "Object Property(Readonly)"),
    RO(StatCode, "StatCode Property(Readonly)"),
    RO(StatText, "StatText Property(Readonly)"),
    ROW("TimeOut", G(Xe_HttpFile::get_TimeOut), S(Xe_HttpFile::set_TimeOut), 0, "0", 1,
        "TimeOut Property : 0 = 무한대기, sec = 대기시간"),
    ROW("CookieParam", G(Xe_HttpFile::get_CookieParam), S(Xe_HttpFile::set_CookieParam), 1, "",
        1, "CookieParam Property"),
    ROW("SessionParam", G(Xe_HttpFile::get_SessionParam), S(Xe_HttpFile::set_SessionParam), 1,
        "", 1, "SessionParam Property"),
    ROW("SessionIDName", G(Xe_HttpFile::get_SessionIDName), S(Xe_HttpFile::set_SessionIDName), 1,
        "JSESSIONID", 1, "SessionIDName Property"),
    ROW("SessionID", G(Xe_HttpFile::get_SessionID), S(Xe_HttpFile::set_SessionID), 1, "", 1,
        "SessionID Property"),
    RO(ErrorMsg, "ErrorMsg Property(Readonly)"),
};
constexpr int kPropCount = (int)(sizeof s_props / sizeof s_props[0]);
// The table writes out 14 rows itself and XE_FT_PLACEMENT_ROWS supplies the other 7. Adding or
// dropping a property stops the build here until the number is changed with it.
static_assert(kPropCount == 21);

// Converts a pointer to a derived class's method to the base type that the table stores. Such an
// entry may only be called on an object that really has that class.
#define M(x) static_cast<Xe_Object::Xe_MethodFunc>(&x)
// The number after -1 agrees with the longest parameter list in the help text, so OpenFile has 5
// although two of them are optional. The methods still check the count they get themselves.
_EXPR_OBJMETHOD_INFO s_methods[] = {
    {u"IsComposite", M(Xe_Component::method_IsComposite), -1, 0, 1, u"IsComposite()"},
    {u"GetForm", M(Xe_Component::method_GetForm), -1, 0, 1, u"GetForm()"},
    {u"GetType", M(Xe_Component::method_GetType), -1, 0, 1, u"GetType()"},
    {u"GetFileSize", M(Xe_HttpFile::GetFileSize), -1, 1, 1, u"GetFileSize(strUrl)"},
    {u"ExistFile", M(Xe_HttpFile::ExistFile), -1, 1, 1, u"ExistFile(strUrl)"},
    {u"GetFile", M(Xe_HttpFile::GetFile), -1, 2, 1, u"GetFile(strUrl,strLocalFile)"},
    {u"PutFile", M(Xe_HttpFile::PutFile), -1, 2, 1, u"PutFile(strLocalFile,strUrl)"},
    {u"SetMode", M(Xe_HttpFile::SetMode), -1, 1, 1, u"SetMode(BI{NARY} or AS{CII})"},
    {u"GetFileBuff", M(Xe_HttpFile::GetFileBuff), -1, 2, 1, u"GetFileBuff(strUrl,nReadSize)"},
    {u"OpenFile", M(Xe_HttpFile::OpenFile), -1, 5, 1,
     u"OpenFile(strUrl,strLocalFile,strMode(GET or PUT)[,bAppendMode=false[,nAppendOffset=-1(File "
     u"End)]])"},
    {u"ReadFile", M(Xe_HttpFile::ReadFile), -1, 1, 1, u"ReadFile(nSize"},
    {u"WriteFile", M(Xe_HttpFile::WriteFile), -1, 1, 1, u"WriteFile(nSize)"},
    {u"CloseFile", M(Xe_HttpFile::CloseFile), -1, 0, 1, u"CloseFile()"},
    {u"ParseUrl", M(Xe_HttpFile::ParseUrl), -1, 1, 1, u"ParseUrl(strUrl)"},
    {u"GetFileSizeLocal", M(Xe_HttpFile::GetFileSizeLocal), -1, 1, 1,
     u"GetFileSizeLocal(strLocalFile)"},
    {u"ExistFileLocal", M(Xe_HttpFile::ExistFileLocal), -1, 1, 1, u"ExistFileLocal(strLocalFile)"},
};
constexpr int kMethodCount = (int)(sizeof s_methods / sizeof s_methods[0]);
static_assert(kMethodCount == 16);

// One table object serves all instances of the component. It takes the addresses of the two arrays
// above, so they must live as long as it does, which static storage gives them.
Xe_ExprTables s_tables(s_props, kPropCount, s_methods, kMethodCount);

// Stores the script result and also leaves the method, which is why methods can end in RESULT
// without a return, and why cleanup has to come before it.
#define RESULT(v) XE_FT_RESULT(v)

} // namespace

// The same default as in the property table. The name is used only once a SessionID has been set.
Xe_HttpFile::Xe_HttpFile() : m_strSessionIDName(u"JSESSIONID") {}

Xe_HttpFile::~Xe_HttpFile() {
    // An open transfer ends with the component.
    Close();
}

// No window is made: CreateComponent gets a null window, and the null returned here is the normal
// outcome rather than a failure.
CWnd* Xe_HttpFile::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    SetUseDefaultBind(0);
    SetComponentStyle(XE_COMSTYLE_NONVISUAL);
    CreateComponent(static_cast<CWnd*>(nullptr));
    return nullptr;
}

LONG Xe_HttpFile::OnDestroyComponent() {
    return 0;
}

LONG Xe_HttpFile::OnReqCache(Xe_NamedStrList&) {
    return 0;
}

XE_EXPR_PROP_TABLE(Xe_HttpFile, s_tables)
XE_EXPR_METHOD_TABLE(Xe_HttpFile, s_tables)

const char16_t* Xe_HttpFile::StatusText(int code) {
    static const struct {
        int code;
        const char16_t* text;
    } table[] = {
        {100, u"continue"},
        {101, u"Switching Protocols"},
        {200, u"OK"},
        {201, u"Created"},
        {202, u"Accepted"},
        {203, u"Non-Authoritative Information"},
        {204, u"No Content"},
        {205, u"Reset Content"},
        {206, u"Partial Content"},
        {300, u"Multiple Choices"},
        {301, u"Moved Permanently"},
        {302, u"Found"},
        {303, u"See Other"},
        {304, u"Not Modified"},
        {305, u"Use Proxy"},
        {306, u"(Unused)"},
        {307, u"Temporary Redirect"},
        {400, u"Bad Request"},
        {401, u"Unauthorized"},
        {402, u"Payment Required"},
        {403, u"Forbidden"},
        {404, u"Not Found"},
        {405, u"Method Not Allowed"},
        {406, u"Not Acceptable"},
        {407, u"Proxy Authentication Required"},
        {408, u"Request Timeout"},
        {410, u"Gone"},
        {411, u"Length Required"},
        {412, u"Precondition Failed"},
        {413, u"Request Entity Too Large"},
        {414, u"Request-URI Too Long"},
        {415, u"Unsupported Media Type"},
        {416, u"Requested Range Not Satisfiable"},
        {417, u"Expectation Failed"},
        {500, u"Internal Server Error"},
        {501, u"Not Implemented"},
        {502, u"Bad Gateway"},
        {503, u"Service Unavailable"},
        {504, u"Gateway Timeout"},
        {505, u"HTTP Version Not Supported"},
    };
    // A linear search by exact code; the order of the rows does not matter.
    for (const auto& row : table)
        if (row.code == code) return row.text;
    // Codes without a row end here, among them the 0 that is stored when a request could not be
    // sent.
    return u"Unknown Error";
}

// Code and text are set together so that StatCode and StatText agree; change the status through
// this method only.
void Xe_HttpFile::SetStatus(int code) {
    m_nStatCode = code;
    m_strStatText = StatusText(code);
}

// Keeps at most the first 255 bytes of the message, read as UTF-8. Successful calls do not clear
// it, so ErrorMsg shows the last recorded failure.
void Xe_HttpFile::Fail(const std::string& text) {
    m_strErrorMsg.Set(text.substr(0, 255).c_str(), -1, 65001);
}

// ---------------------------------------------------------------------------
// Transfers

void Xe_HttpFile::DropHandles() {
    // m_pTransfer only points at the object m_request owns, so it is cleared first. Then request,
    // connection and session are released in that order, each before the one it depends on. Null
    // members are skipped, so this works on a half-opened transfer too.
    m_pTransfer = nullptr;
    if (m_request) m_request->Close();
    m_request.reset();
    m_connection.reset();
    if (m_session) m_session->Close();
    m_session.reset();
}

// Sends a GET and takes the size from the answer's headers, then closes the request without
// reading the body. Returns -1 on failure. It leaves an open transfer alone but overwrites the
// status, which ExistFile reads afterwards.
double Xe_HttpFile::QueryFileSize(const Xe_WString& url) {
    CInternetSession session(u"getFileSize");
    // TimeOut is in seconds and the option in milliseconds: 30 becomes 30000. With 0 the option is
    // not set at all.
    if (m_nTimeOut > 0) session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, m_nTimeOut * 1000);
    SetStatus(200);
    Target target;
    if (!OpenTarget(session, url, u"GET", target)) return -1;
    if (!target.request->SendRequest()) {
        // The status query of a request that never reached the server reads 0.
        SetStatus(0);
        return -1;
    }
    unsigned status = 0;
    target.request->QueryInfoStatusCode(status);
    SetStatus((int)status);
    long long length = 0;
    const bool known = target.request->QueryContentLength(length);
    target.request->Close();
    if (status >= 400) return -1;
    // An answer that states no length gives 0, the same as an empty file, so callers can only take
    // a negative value as failure.
    return known ? (double)length : 0.0;
}

// Returns 0 with the transfer ready, or -1 with the handles dropped. The local path is the target
// of a GET and the source of a PUT. Steps run from local checks to the network and then to the
// local file, so a failure leaves as little behind as possible.
int Xe_HttpFile::Open(const Xe_WString& url, const Xe_WString& local, const Xe_WString& mode,
                      int append, double offset) {
    // One transfer at a time: an earlier one is ended rather than left open.
    if (m_request || m_pLocalFile) Close();
    const bool binary = m_nMode == 2;
    const char* localMode;
    const WCHAR* m = mode;
    double localSize = 0;
    if (m && xe_stricmp2W(m, u"GET") == 0) {
        m_nDirection = kRead;
        // Zero truncates the local file, any other value appends to it. Binary mode matters on
        // platforms where text mode converts line ends.
        localMode = append == 0 ? (binary ? "wb" : "w") : (binary ? "ab" : "a");
    } else if (m && xe_stricmp2W(m, u"PUT") == 0) {
        m_nDirection = kWrite;
        localMode = binary ? "rb" : "r";
        // The size is needed before sending, because SendRequestEx announces it. A source that
        // cannot be measured ends the call before any connection is made.
        localSize = LocalSize(local);
        if (localSize < 0) return -1;
    } else {
        return -1;
    }
    m_session = std::make_unique<CInternetSession>(u"XeHttpFile", 0, 0, nullptr, nullptr,
                                                   INTERNET_FLAG_DONT_CACHE);
    // The session gets the file transfer limit, whereas GetFileBuff bounds its in-memory read by
    // the HTTP body limit.
    m_session->SetBodyLimit(Xe_ClassSettings::Get().GetFileTransferLimit());
    if (m_nTimeOut > 0) m_session->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, m_nTimeOut * 1000);
    m_strCurrentURL = url;
    const char16_t* u = W(url);
    if (!m_strCookieParam.IsEmpty()) {
        // FileParam and SMSESSION are each set twice, first in a form with expires=0 and then with
        // the property's value. The value must come second, or the expiring form would be the last
        // one set. An empty property sets no cookie.
        m_session->SetCookie(u, u"FileParam=aa;expires=0");
        m_session->SetCookie(u, u"FileParam", W(m_strCookieParam));
    }
    if (!m_strSessionParam.IsEmpty()) {
        m_session->SetCookie(u, u"SMSESSION=;expires=0");
        m_session->SetCookie(u, u"SMSESSION", W(m_strSessionParam));
    }
    if (!m_strSessionID.IsEmpty())
        m_session->SetCookie(u, W(m_strSessionIDName), W(m_strSessionID));
    Target target;
    // An upload goes out as POST, although the script mode is called PUT.
    if (!OpenTarget(*m_session, url, m_nDirection == kRead ? u"GET" : u"POST", target)) {
        DropHandles();
        return -1;
    }
    // Ownership moves from the local Target to the members, so the handles outlive this call and
    // DropHandles or Close ends them.
    m_connection = std::move(target.connection);
    m_request = std::move(target.request);
    SetStatus(200);
    // A download sends its complete request here. An upload sends only the start with the
    // announced size; the body follows through Write, and EndRequest in Close finishes it.
    const bool sent = m_nDirection == kRead ? m_request->SendRequest()
                                            : m_request->SendRequestEx((long long)localSize);
    if (!sent) {
        Fail(m_request->ErrorText());
        SetStatus(0);
        DropHandles();
        return -1;
    }
    unsigned status = 0;
    m_request->QueryInfoStatusCode(status);
    SetStatus((int)status);
    if (status >= 400) {
        DropHandles();
        return -1;
    }
    // A whole download goes to the file that replaces the local one; other reads and
    // writes work on the local file itself.
    if (!m_pDownload) m_pLocalFile = std::fopen(LocalPath(local).c_str(), localMode);
    // The local file is opened only after the status check, so a GET refused with 404 does not
    // truncate an existing file. During GetFile there is no m_pLocalFile, as m_pDownload takes the
    // data.
    if (!m_pLocalFile && !m_pDownload) {
        DropHandles();
        return -1;
    }
    // Marks the transfer as usable. Read and Write refuse to work without it, and Close calls
    // EndRequest only when it is set.
    m_pTransfer = m_request.get();
    // Resuming a download skips what the local file holds; an upload has no
    // answer to skip yet.
    if (append == 1 && m_nDirection == kRead) {
        // A negative offset means the end of the local file, so its current length becomes the
        // number of bytes to skip.
        if (offset < 0) {
            std::fseek(m_pLocalFile, 0, SEEK_END);
            offset = (double)std::ftell(m_pLocalFile);
        }
        char piece[4096];
        // The request asks for the whole file, so the part already held is read and thrown away.
        // With 10000 bytes present the pieces are 4096, 4096 and 1808, and the next Read starts at
        // byte 10000 of the answer.
        while (offset > 0) {
            const int want = offset < (double)sizeof piece ? (int)offset : (int)sizeof piece;
            const int got = m_pTransfer->Read(piece, want);
            if (got < 0) {
                Fail(m_pTransfer->ErrorText());
                Close();
                return -1;
            }
            // The answer ended before the offset was reached, so there is nothing more to skip.
            if (got == 0) break;
            offset -= got;
        }
    }
    return 0;
}

// Moves the next piece of the answer to the local side. Returns the bytes moved, which may be
// fewer than asked, 0 at the end of the answer, or -1 on a network or disk failure or when no
// download is open.
long long Xe_HttpFile::Read(long long size) {
    if (!m_pTransfer || !(m_pLocalFile || m_pDownload) || m_nDirection != kRead || size < 0)
        return -1;
    if (size == 0) return 0;
    // One call moves at most 1073741824 bytes, so the count fits an int and a larger request takes
    // several calls.
    const int want = size > (1 << 30) ? (1 << 30) : (int)size;
    BYTE* buffer = m_buffer.GetSafeBuffer(want);
    if (!buffer) return -1;
    const int got = m_pTransfer->Read(buffer, want);
    long long result = got;
    if (got < 0) {
        Fail(m_pTransfer->ErrorText());
    } else if (got > 0 && !KeepLocal(buffer, (size_t)got)) {
        // The bytes have left the network stream but were not fully stored, so the piece counts as
        // failed.
        result = -1;
    }
    m_buffer.Empty();
    return result;
}

bool Xe_HttpFile::KeepLocal(const BYTE* data, size_t size) {
    // GetFile sets m_pDownload to collect the data in a replacement file; a stepwise download
    // writes to the file opened by Open. A short write counts as failure.
    if (m_pDownload) return m_pDownload->Write(data, size);
    return std::fwrite(data, 1, size, m_pLocalFile) == size;
}

// The counterpart of Read: takes the next piece from the local file and sends it. Returns the
// bytes sent, 0 at the end of the file, or -1 on failure or when no upload is open.
long long Xe_HttpFile::Write(long long size) {
    if (!m_pTransfer || !m_pLocalFile || m_nDirection != kWrite || size < 0) return -1;
    if (size == 0) return 0;
    const int want = size > (1 << 30) ? (1 << 30) : (int)size;
    BYTE* buffer = m_buffer.GetSafeBuffer(want);
    if (!buffer) return -1;
    const size_t got = std::fread(buffer, 1, (size_t)want, m_pLocalFile);
    long long result = (long long)got;
    // A short fread can mean end of file or an error, and only ferror tells them apart. At the end
    // of the file got is 0 and nothing is sent.
    if (std::ferror(m_pLocalFile) || (got > 0 && !m_pTransfer->Write(buffer, (int)got))) {
        Fail(m_pTransfer->ErrorText());
        result = -1;
    }
    m_buffer.Empty();
    return result;
}

// Ends a transfer in either direction and may be called again or with nothing open, since each
// step checks its member first.
void Xe_HttpFile::Close() {
    if (m_pLocalFile) {
        std::fclose(m_pLocalFile);
        m_pLocalFile = nullptr;
    }
    if (m_request) {
        if (m_nDirection == kWrite && m_pTransfer) {
            // The server answers an upload only after its body is complete, so the final status is
            // fetched here. PutFile depends on this and tests m_nStatCode after Close.
            if (m_request->EndRequest()) {
                unsigned status = 0;
                m_request->QueryInfoStatusCode(status);
                SetStatus((int)status);
            } else {
                Fail(m_request->ErrorText());
                SetStatus(0);
            }
        }
        m_request->Close();
    }
    // The cookie must be read while the session still exists, hence before DropHandles. A
    // FileParam value changed by the server thus becomes CookieParam and goes out with the next
    // Open; without such a cookie the property keeps its value.
    if (m_session && !m_strCurrentURL.IsEmpty()) {
        std::u16string value;
        if (m_session->GetCookie(W(m_strCurrentURL), u"FileParam", value))
            m_strCookieParam = Xe_WString(value.c_str(), (int)value.size());
    }
    DropHandles();
    m_buffer.Empty();
}

// ---------------------------------------------------------------------------
// Properties

LONG Xe_HttpFile::set_ReadOnly(const Xe_VariantList*, const Xe_Variant&) {
    // The value is dropped and 0 returned, so assigning to a read-only property changes nothing.
    return 0;
}

#define GETTER(name, member)                                                                       \
    LONG Xe_HttpFile::get_##name(const Xe_VariantList*, Xe_Variant& result) {                      \
        result = member;                                                                           \
        return 0;                                                                                  \
    }
// Setters store the value as text without checking it. Open reads these members when it sets the
// cookies, so a change during a transfer counts from the next Open.
#define SETTER(name, member)                                                                       \
    LONG Xe_HttpFile::set_##name(const Xe_VariantList*, const Xe_Variant& value) {                 \
        member = value.ToString();                                                                 \
        return 0;                                                                                  \
    }
GETTER(parseProtocol, m_parseProtocol)
GETTER(parseIp, m_parseIp)
GETTER(parsePort, m_parsePort)
GETTER(parseUser, m_parseUser)
GETTER(parsePass, m_parsePass)
GETTER(parseObject, m_parseObject)
GETTER(StatCode, (LONG)m_nStatCode)
GETTER(StatText, m_strStatText)
GETTER(TimeOut, (LONG)m_nTimeOut)
GETTER(CookieParam, m_strCookieParam)
GETTER(SessionParam, m_strSessionParam)
GETTER(SessionIDName, m_strSessionIDName)
GETTER(SessionID, m_strSessionID)
GETTER(ErrorMsg, m_strErrorMsg)
SETTER(CookieParam, m_strCookieParam)
SETTER(SessionParam, m_strSessionParam)
SETTER(SessionIDName, m_strSessionIDName)
SETTER(SessionID, m_strSessionID)

LONG Xe_HttpFile::set_TimeOut(const Xe_VariantList*, const Xe_Variant& value) {
    const LONG seconds = value.ToInteger();
    // Negative values become 0, so -5 also means that no receive timeout is set.
    m_nTimeOut = seconds < 0 ? 0 : seconds;
    return 0;
}

// ---------------------------------------------------------------------------
// Methods

LONG Xe_HttpFile::GetFileSize(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1 || Arg(args, 0).IsEmpty()) RESULT(-1);
    const double size = QueryFileSize(Arg(args, 0));
    // Sizes above the 32-bit signed range skip RESULT and are stored as a double, so 3000000000
    // reaches the script whole.
    if (size > 2147483647.0) {
        result = size;
        return 0;
    }
    RESULT(size);
}

LONG Xe_HttpFile::ExistFile(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1 || Arg(args, 0).IsEmpty()) RESULT(-1);
    // Success is 0 here, not 1. QueryFileSize has just set the status, so a 404 can be told apart
    // as -2 from other failures, which give -1.
    if (QueryFileSize(Arg(args, 0)) >= 0) RESULT(0);
    RESULT(m_nStatCode == 404 ? -2 : -1);
}

LONG Xe_HttpFile::GetFile(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) < 2) RESULT(-1);
    const Xe_WString url = Arg(args, 0), local = Arg(args, 1);
    if (url.IsEmpty() || local.IsEmpty()) RESULT(-1);
    // Makes a request of its own before the download, because the size found here bounds the loop
    // below.
    const double size = QueryFileSize(url);
    if (size < 0) RESULT(-1);
    // The download goes to a file of its own, put in place once it is whole.
    Xe_FileReplace download;
    if (!download.Begin(local)) RESULT(-1);
    // Points at a local object, so each way out from here on must reset it first; otherwise a
    // later Open or Read would use a destroyed object.
    m_pDownload = &download;
    if (Open(url, local, Xe_WString(u"GET"), 0, -1) != 0) {
        m_pDownload = nullptr;
        RESULT(-1);
    }
    double moved = 0;
    bool ok = true;
    // Read may deliver less than asked, so the rest is requested until size is reached. A negative
    // result marks the download as failed, and 0 ends the loop.
    while (moved < size) {
        const long long got = Read((long long)(size - moved));
        if (got < 0) ok = false;
        if (got <= 0) break;
        moved += (double)got;
    }
    Close();
    m_pDownload = nullptr;
    // Commit runs only if no Read failed, because && stops at a false ok. Close has already ended
    // the transfer by then.
    RESULT(ok && download.Commit() ? 0 : -1);
}

LONG Xe_HttpFile::PutFile(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) < 2) RESULT(-1);
    const Xe_WString local = Arg(args, 0), url = Arg(args, 1);
    if (url.IsEmpty() || local.IsEmpty()) RESULT(-1);
    const double size = LocalSize(local);
    if (size < 0) RESULT(-1);
    if (Open(url, local, Xe_WString(u"PUT"), 0, -1) != 0) RESULT(-1);
    long long moved = 0;
    bool ok = true;
    // Each pass asks for all that is left; Write caps it, so a 3 GiB file takes at least three
    // passes.
    while (moved < (long long)size) {
        const long long got = Write((long long)size - moved);
        if (got < 0) ok = false;
        if (got <= 0) break;
        moved += got;
    }
    Close();
    // Close has stored the server's final status by now. Sending all bytes is not enough: a 500,
    // or the 0 of a failed EndRequest, still gives -1.
    RESULT(ok && m_nStatCode > 0 && m_nStatCode < 400 ? 0 : -1);
}

LONG Xe_HttpFile::SetMode(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1) RESULT(-1);
    const int mode = ModeOf(Arg(args, 0));
    // Only a positive mode is stored. Zero leaves the mode as it was and still reports 0, while a
    // negative one reports -1.
    if (mode > 0) m_nMode = mode;
    RESULT(mode < 0 ? -1 : 0);
}

LONG Xe_HttpFile::GetFileBuff(const Xe_VariantList* args, Xe_Variant& result) {
    // The result starts as an empty text, so the early returns below all hand the script an empty
    // text rather than -1.
    result = Xe_WString();
    if (Count(args) < 2) return 0;
    const Xe_WString url = Arg(args, 0);
    LONG size = args->GetItemNN(1)->ToInteger();
    if (url.IsEmpty() || size < 0) return 0;
    // The text is held in memory: an answer's limit bounds what is read of it.
    if (size > Xe_ClassSettings::Get().GetHttpBodyLimit()) size = Xe_ClassSettings::Get().GetHttpBodyLimit();
    CInternetSession session(u"XeHttpFile");
    if (m_nTimeOut > 0) session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, m_nTimeOut * 1000);
    Target target;
    if (!OpenTarget(session, url, u"GET", target)) return 0;
    SetStatus(200);
    if (!target.request->SendRequest()) {
        Fail(target.request->ErrorText());
        return 0;
    }
    unsigned status = 0;
    target.request->QueryInfoStatusCode(status);
    SetStatus((int)status);
    if (status >= 400) return 0;
    // The buffer has the full requested size up front, and have counts what really arrived. Only
    // that many bytes are converted, so a short answer brings no zero padding into the text.
    std::string bytes((size_t)size, '\0');
    size_t have = 0;
    while (have < bytes.size()) {
        const int got = target.request->Read(bytes.data() + have, (int)(bytes.size() - have));
        if (got < 0) {
            Fail(target.request->ErrorText());
            return 0;
        }
        if (got == 0) break;
        have += (size_t)got;
    }
    result = Xe_WString(bytes.data(), (int)have, 0);
    return 0;
}

LONG Xe_HttpFile::OpenFile(const Xe_VariantList* args, Xe_Variant& result) {
    const int n = Count(args);
    if (n < 3) RESULT(-1);
    const Xe_WString url = Arg(args, 0), local = Arg(args, 1);
    if (url.IsEmpty() || local.IsEmpty()) RESULT(-1);
    // Without the optional arguments the local file is overwritten. The offset is read only when
    // exactly five arguments come in; otherwise -1 stands for the end of the local file.
    const int append = n >= 4 ? args->GetItemNN(3)->ToInteger() : 0;
    const double offset = n == 5 ? args->GetItemNN(4)->ToDouble() : -1;
    RESULT(Open(url, local, Arg(args, 2), append, offset));
}

LONG Xe_HttpFile::ReadFile(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) < 1) RESULT(-1);
    // Returns a byte count, not the data, which goes to the local file. A script repeats the call
    // until it gets 0 or less.
    RESULT(Read(args->GetItemNN(0)->ToInteger()));
}

LONG Xe_HttpFile::WriteFile(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1) RESULT(-1);
    // The argument is the number of bytes to take from the local file given to OpenFile, not the
    // data to send.
    RESULT(Write(args->GetItemNN(0)->ToInteger()));
}

LONG Xe_HttpFile::CloseFile(const Xe_VariantList*, Xe_Variant&) {
    // No result is set here; after an upload the script finds the outcome in StatCode.
    Close();
    return 0;
}

LONG Xe_HttpFile::ParseUrl(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1) RESULT(-1);
    unsigned service = 0;
    std::u16string server, object, user, password;
    int port = 0;
    // Works on the text alone and contacts no server. The parts go to members that scripts read
    // through the parse properties, where they stay until the next ParseUrl.
    AfxParseURLEx(W(Arg(args, 0)), service, server, object, port, user, password);
    // Services other than http and https give an empty protocol, though the other parts are still
    // stored.
    m_parseProtocol = service == AFX_INET_SERVICE_HTTP    ? u"http"
                      : service == AFX_INET_SERVICE_HTTPS ? u"https"
                                                          : u"";
    m_parseIp = Xe_WString(server.c_str(), (int)server.size());
    m_parseObject = Xe_WString(object.c_str(), (int)object.size());
    m_parseUser = Xe_WString(user.c_str(), (int)user.size());
    m_parsePass = Xe_WString(password.c_str(), (int)password.size());
    m_parsePort = Xe_WString::FromInteger(port);
    return 0;
}

LONG Xe_HttpFile::GetFileSizeLocal(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1) RESULT(-1);
    const double size = LocalSize(Arg(args, 0));
    // The same rule as in GetFileSize: a size beyond 2147483647 is passed on as a double, and a
    // negative one reports failure.
    if (size > 2147483647.0) {
        result = size;
        return 0;
    }
    RESULT(size);
}

LONG Xe_HttpFile::ExistFileLocal(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1) RESULT(-1);
    RESULT(LocalExists(Arg(args, 0)));
}
