/*
 * Speaks FTP synchronously: a connection logs in and keeps one control socket, while transfers run
 * over a separate data socket wrapped in a file object. Apart from ABOR, commands go through Ask,
 * which pairs Send with ReadReply, so replies stay matched to commands only while they are read in
 * order. OpenData stops at the 1xx reply of a transfer and leaves the final one to
 * CInternetFile::Close. An open file must therefore be closed before another command is asked, and
 * before its connection is destroyed, since it holds a plain pointer to it.
 */
#include "plugins/XeFtpEx/Xe_FtpInet.h"

#include <cstdio>
#include <cstring>

#include <xeport/file.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_File.h"

namespace xeftp {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Local paths as the file system names them: UTF-8, "\" read as "/".
std::string LocalPath(const WCHAR* path) {
    Xe_AString a;
    // A null conversion result becomes an empty path, which GetFile refuses and on which the fopen
    // in PutFile fails.
    a.Set(path, -1, 65001);
    const char* p = a;
    std::string native = p ? p : "";
    // Replacing byte by byte is sound because in UTF-8 the byte of a backslash never occurs inside
    // a longer character.
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

// 1 readable (or writable), 0 time-out, -1 failure.
int Wait(SOCKET s, int timeout, bool write) {
    WSAPOLLFD fd{s, (SHORT)(write ? POLLOUT : POLLIN), 0};
    // Seconds become milliseconds; a timeout of zero or less waits without limit.
    const int n = WSAPoll(&fd, 1, timeout > 0 ? timeout * 1000 : -1);
    // A hang-up or socket error also counts as ready, so the recv or send that follows is what
    // reports it.
    return n > 0 ? 1 : n == 0 ? 0 : -1;
}

// Lets XeFtpReadReply work without knowing about sockets. It holds only a reference, so it must
// not outlive the socket; ReadReply builds one for each reply.
class SocketLines : public Xe_FtpLineSource {
public:
    SocketLines(Xe_Socket& socket, int timeout) : m_socket(socket), m_timeout(timeout) {}
    int ReadLine(std::string& line, size_t max) override {
        Xe_Buffer got;
        const int n = m_socket.RecvLine(got, (int)max, m_timeout);
        if (n < 0) return -1;
        if (n == 0) return 0;
        line.assign((const char*)got, (size_t)got.GetLength());
        return 1;
    }

private:
    Xe_Socket& m_socket;
    int m_timeout;
};

} // namespace

// Collects lines until the reply is complete. The code stays 0 until then, so a reply cut short
// leaves its text for diagnosis but can't be taken for an answer.
int XeFtpReadReply(Xe_FtpLineSource& source, Xe_FtpReply& reply) {
    reply.code = 0;
    reply.text.clear();
    std::string line;
    int rc = source.ReadLine(line, XE_FTP_REPLY_LINE_MAX);
    if (rc <= 0) return -1;
    // The fourth character must be a space, a dash or a line end, so "2200 x" is rejected. A bare
    // "220" without a line end passes too.
    if (line.size() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2]) ||
        (line.size() > 3 && line[3] != ' ' && line[3] != '-' && line[3] != '\r' &&
         line[3] != '\n'))
        return -2;
    const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    reply.text = line;
    if (line.size() > 3 && line[3] == '-') {
        const std::string end = line.substr(0, 3);
        for (;;) {
            rc = source.ReadLine(line, XE_FTP_REPLY_LINE_MAX);
            if (rc <= 0) return -1;
            // Tested before appending, so a server that never sends the closing line can't grow
            // the text without bound.
            if (reply.text.size() + line.size() > XE_FTP_REPLY_MAX) return -3;
            reply.text += line;
            // Only the opening code followed by a space or line end closes the reply. After
            // "230-Hello", neither "230-more" nor "231 x" ends it, but "230 done" does. A line
            // shorter than three characters fails the compare, so line[3] is not reached.
            if (line.compare(0, 3, end) == 0 &&
                (line.size() == 3 || line[3] == ' ' || line[3] == '\r' || line[3] == '\n'))
                break;
        }
    }
    reply.code = code;
    return 0;
}

// Null passes, because an absent user, password or argument is legal for the callers.
int XeFtpIsSafeText(const WCHAR* text) {
    for (const WCHAR* p = text; p && *p; ++p)
        if (*p == u'\r' || *p == u'\n') return 0;
    return 1;
}

CInternetSession::CInternetSession(const WCHAR* agent, DWORD) : m_strAgent(agent) {}

// ---------------------------------------------------------------------------
// Files over data connections

CInternetFile::CInternetFile(CFtpConnection* owner, SOCKET data, int reading)
    : m_pOwner(owner), m_bReading(reading) {
    // The file takes over the data socket here and closes it in Close.
    m_data.Attach(data);
}

// Deleting an open file runs the whole closing exchange, so it can wait for a server reply.
CInternetFile::~CInternetFile() {
    Close();
}

int CInternetFile::Read(void* buffer, int count) {
    if (m_bClosed || !m_bReading || count < 0) return -1;
    if (count == 0 || m_bEnded) return 0;
    const int timeout = m_pOwner ? m_pOwner->m_pSession->m_nTimeout : 30;
    if (Wait(m_data.GetHandle(), timeout, false) != 1) return -1;
    const int n = winsock::recv(m_data.GetHandle(), static_cast<char*>(buffer), count, 0);
    if (n < 0) return -1;
    // Close tells a finished download from an abandoned one by this flag. A caller has to read
    // until it gets 0; stopping after the last byte still leads to ABOR.
    if (n == 0) m_bEnded = 1;
    return n;
}

int CInternetFile::Write(const void* buffer, int count) {
    if (m_bClosed || m_bReading || count < 0) return 0;
    const char* p = static_cast<const char*>(buffer);
    const int timeout = m_pOwner ? m_pOwner->m_pSession->m_nTimeout : 30;
    // send may take only part of the buffer, so the rest is offered again after another wait.
    while (count > 0) {
        if (Wait(m_data.GetHandle(), timeout, true) != 1) return 0;
        const int n = winsock::send(m_data.GetHandle(), p, count, 0);
        if (n <= 0) return 0;
        p += n;
        count -= n;
    }
    return 1;
}

int CInternetFile::Close() {
    if (m_bClosed) return 1;
    // Set before any traffic, so later calls, the destructor's included, return at once and no
    // reply is read twice.
    m_bClosed = 1;
    const bool unfinished = m_bReading && !m_bEnded;
    // The end of the stream is how the server learns that an upload is complete.
    if (!m_bReading) winsock::shutdown(m_data.GetHandle(), SD_SEND);
    m_data.Close();
    if (!m_pOwner || !m_pOwner->m_control.IsOpen()) return 0;
    CFtpConnection& c = *m_pOwner;
    if (unfinished) {
        // A download left early: 426 (aborted) or 226 (it had all been sent)
        // for the transfer, then the answer to ABOR itself; 225 alone when the
        // server had no transfer left.
        if (!c.Send("ABOR\r\n")) return 0;
        // For example 426 then 226 gives 1, and a lone 225 gives 1 without waiting for a second
        // reply.
        const int first = c.ReadReply(5);
        if (first == 0 || first == 225) return first == 225;
        const int second = c.ReadReply(5);
        return second >= 200 && second < 300;
    }
    // Only the final reply is still due, since OpenData has already read the 1xx one.
    const int code = c.ReadReply();
    return code >= 200 && code < 300;
}

// ---------------------------------------------------------------------------
// The control connection

CFtpConnection::CFtpConnection(CInternetSession* session, const WCHAR* server, const WCHAR* user,
                               const WCHAR* password, int port, int passive)
    : m_pSession(session), m_strServer(server), m_nPort(port), m_bPassive(passive) {
    // Checked before connecting, so bad credentials or an empty server name cause no network
    // traffic.
    if (!XeFtpIsSafeText(user) || !XeFtpIsSafeText(password) || !server || !*server) {
        Fail("refused");
        return;
    }
    if (m_control.Connect(server, port, 1, m_pSession->m_nTimeout) != 0) {
        Fail("cannot connect");
        return;
    }
    // A 1xx greeting only announces a delay, so reading goes on until the real one arrives.
    int code = ReadReply();
    while (code >= 100 && code < 200) code = ReadReply();
    if (code != 220) {
        Fail("no greeting");
        Close();
        return;
    }
    const WCHAR* name = user && *user ? user : u"anonymous";
    code = Ask("USER", name);
    // The password is sent only if the server asks for it; a 230 straight after USER is already a
    // login.
    if (code == 331 || code == 332) code = Ask("PASS", password ? password : u"");
    if (code != 230 && code != 202) {
        Fail("login refused");
        Close();
        return;
    }
    m_bValid = 1;
    // A refused TYPE doesn't undo the login: m_nType stays 0 and the next transfer asks again.
    SetType(FTP_TRANSFER_TYPE_BINARY);
}

CFtpConnection::~CFtpConnection() {
    Close();
}

void CFtpConnection::Close() {
    m_control.Close();
    m_bValid = 0;
}

// Returns 0 so callers can write "return Fail(...)". The latest text wins, so "CWD refused"
// replaces a "not connected" set deeper down.
int CFtpConnection::Fail(const char* what) {
    m_strError.Set(what, -1, 0);
    return 0;
}

std::string CFtpConnection::Narrow(const WCHAR* text) const {
    // The process code page, as listings are read: a name taken from a listing
    // goes back to the server as the same bytes.
    Xe_AString a;
    a.Set(text, -1, 0);
    const char* p = a;
    return p ? p : "";
}

int CFtpConnection::Send(const std::string& line) {
    if (!m_control.IsOpen()) return Fail("not connected");
    // Checks the narrowed bytes, after conversion. The first CR or LF must be the second last
    // byte: "PWD\r\n" has 5 bytes and its CR at 3, while a line with an earlier break is refused.
    if (line.find('\0') != std::string::npos ||
        line.find_first_of("\r\n") != line.size() - 2)
        return Fail("refused");
    Xe_Buffer out((const BYTE*)line.data(), (LONG)line.size());
    if (m_control.SendPacket(out, -1) != 0) {
        Close();
        return Fail("send failed");
    }
    return 1;
}

int CFtpConnection::ReadReply(int timeout) {
    SocketLines lines(m_control, timeout >= 0 ? timeout : m_pSession->m_nTimeout);
    Xe_FtpReply reply;
    if (XeFtpReadReply(lines, reply) != 0) {
        m_lastReply = reply;
        // After a broken or missing reply the next one could belong to the old command, so the
        // connection is given up rather than reused.
        Close();
        Fail("no reply");
        return 0;
    }
    m_lastReply = reply;
    return reply.code;
}

int CFtpConnection::Ask(const std::string& line) {
    if (!Send(line)) return 0;
    return ReadReply();
}

int CFtpConnection::Ask(const char* verb, const WCHAR* argument) {
    if (!XeFtpIsSafeText(argument)) return Fail("refused");
    std::string line = verb;
    // A null argument sends the verb alone; an empty one still adds the space, as in "PASS ".
    if (argument) line += " " + Narrow(argument);
    return Ask(line + "\r\n");
}

Xe_WString CFtpConnection::GetLastResponse() const {
    return Xe_WString(m_lastReply.text.c_str(), (int)m_lastReply.text.size(), 0);
}

int CFtpConnection::SetType(DWORD flags) {
    // Any flags value other than exactly the ASCII one, 0 included, means binary.
    const int type = flags == FTP_TRANSFER_TYPE_ASCII ? 1 : 2;
    // Saves a round trip when the server is already in this mode.
    if (type == m_nType) return 1;
    const int code = Ask(type == 1 ? "TYPE A\r\n" : "TYPE I\r\n");
    if (code != 200) return Fail("TYPE refused");
    m_nType = type;
    return 1;
}

int CFtpConnection::GetCurrentDirectory(Xe_WString& out) {
    if (Ask("PWD\r\n") != 257) return Fail("PWD refused");
    // 257 "dir" comment; a doubled quote stands for one.
    const std::string& t = m_lastReply.text;
    const size_t open = t.find('"');
    if (open == std::string::npos) return Fail("PWD answer");
    std::string dir;
    for (size_t i = open + 1; i < t.size(); ++i) {
        // The answer 257 "/a""b" gives /a"b: the pair adds one quote and the single quote after b
        // ends the name.
        if (t[i] == '"') {
            if (i + 1 < t.size() && t[i + 1] == '"') {
                dir += '"';
                ++i;
                continue;
            }
            break;
        }
        dir += t[i];
    }
    out.Set(dir.c_str(), (int)dir.size(), 0);
    return 1;
}

int CFtpConnection::SetCurrentDirectory(const WCHAR* path) {
    return Ask("CWD", path) == 250 ? 1 : Fail("CWD refused");
}

int CFtpConnection::CreateDirectory(const WCHAR* path) {
    return Ask("MKD", path) == 257 ? 1 : Fail("MKD refused");
}

int CFtpConnection::RemoveDirectory(const WCHAR* path) {
    return Ask("RMD", path) == 250 ? 1 : Fail("RMD refused");
}

int CFtpConnection::Remove(const WCHAR* name) {
    return Ask("DELE", name) == 250 ? 1 : Fail("DELE refused");
}

int CFtpConnection::Rename(const WCHAR* from, const WCHAR* to) {
    // Both names are checked first, so the server isn't left holding an RNFR whose RNTO is then
    // refused here.
    if (!XeFtpIsSafeText(from) || !XeFtpIsSafeText(to)) return Fail("refused");
    if (Ask("RNFR", from) != 350) return Fail("RNFR refused");
    return Ask("RNTO", to) == 250 ? 1 : Fail("RNTO refused");
}

// Returns a connected socket that the caller owns, or INVALID_SOCKET. Port 0 stands for "not
// found" throughout.
SOCKET CFtpConnection::ConnectPassive() {
    int port = 0;
    int code = Ask("EPSV\r\n");
    if (code == 229) {
        // "229 text (|||port|)"
        const std::string& t = m_lastReply.text;
        const size_t open = t.find('(');
        if (open != std::string::npos && open + 4 < t.size()) {
            const char d = t[open + 1];
            if (t[open + 2] == d && t[open + 3] == d) {
                size_t i = open + 4;
                while (i < t.size() && IsDigit(t[i]) && port < 65536) port = port * 10 + (t[i++] - '0');
                // The digits must be followed by the delimiter: "(|||50000|)" gives 50000,
                // "(|||50000)" gives 0 and falls back to PASV.
                if (i >= t.size() || t[i] != d) port = 0;
            }
        }
    }
    if (!port && m_control.IsOpen()) {
        if (Ask("PASV\r\n") != 227) return INVALID_SOCKET;
        // "227 text (h1,h2,h3,h4,p1,p2)": only the port is taken.
        const std::string& t = m_lastReply.text;
        // Starts past the "227 " so that the reply code isn't read as the first number.
        size_t i = 4;
        while (i < t.size() && !IsDigit(t[i])) ++i;
        int n[6] = {0}, k = 0;
        for (; k < 6 && i < t.size(); ++k) {
            if (!IsDigit(t[i])) break;
            while (i < t.size() && IsDigit(t[i]) && n[k] < 1000) n[k] = n[k] * 10 + (t[i++] - '0');
            if (k < 5 && (i >= t.size() || t[i++] != ',')) break;
        }
        // With "(10,0,0,5,195,80)" the port is 195 * 256 + 80 = 50000. All six numbers must be
        // present, though the first four are only stepped over.
        if (k == 6 && n[4] < 256 && n[5] < 256) port = n[4] * 256 + n[5];
    }
    if (port <= 0 || port > 65535) return INVALID_SOCKET;
    Xe_Socket data;
    if (data.Connect(m_strServer, port, 1, m_pSession->m_nTimeout) != 0) return INVALID_SOCKET;
    return data.Detach();
}

// Passive mode connects before sending the command; active mode listens, announces the port, sends
// the command and only then accepts.
SOCKET CFtpConnection::OpenData(const std::string& command) {
    if (m_bPassive) {
        const SOCKET s = ConnectPassive();
        if (s == INVALID_SOCKET) {
            Fail("no passive data connection");
            return INVALID_SOCKET;
        }
        // Holds the socket while the command is asked; Detach passes it on only once the server
        // has answered 1xx.
        Xe_Socket data;
        data.Attach(s);
        const int code = Ask(command);
        if (code < 100 || code >= 200) {
            Fail("command refused");
            return INVALID_SOCKET;
        }
        return data.Detach();
    }
    // Active: listen on the control connection's local address.
    SOCKADDR_IN local{};
    int length = sizeof local;
    if (winsock::getsockname(m_control.GetHandle(), (SOCKADDR*)&local, &length) != 0) {
        Fail("no local address");
        return INVALID_SOCKET;
    }
    Xe_Socket listener;
    if (listener.Create(0, winsock::ntohl(local.sin_addr.s_addr), 0) != 0) {
        Fail("cannot listen");
        return INVALID_SOCKET;
    }
    SOCKADDR_IN bound{};
    length = sizeof bound;
    // The listener was created with port 0, so the port actually assigned has to be read back
    // before it can be announced.
    winsock::getsockname(listener.GetHandle(), (SOCKADDR*)&bound, &length);
    const unsigned port = winsock::ntohs(bound.sin_port);
    const ULONG a = winsock::ntohl(local.sin_addr.s_addr);
    char text[96];
    std::snprintf(text, sizeof text, "EPRT |1|%u.%u.%u.%u|%u|\r\n", (a >> 24) & 255,
                  (a >> 16) & 255, (a >> 8) & 255, a & 255, port);
    int code = Ask(text);
    if (code != 200 && m_control.IsOpen()) {
        // PORT splits the port into two bytes: 50000 becomes 195,80.
        std::snprintf(text, sizeof text, "PORT %u,%u,%u,%u,%u,%u\r\n", (a >> 24) & 255,
                      (a >> 16) & 255, (a >> 8) & 255, a & 255, port >> 8, port & 255);
        code = Ask(text);
    }
    if (code != 200) {
        Fail("no active data connection");
        return INVALID_SOCKET;
    }
    code = Ask(command);
    if (code < 100 || code >= 200) {
        Fail("command refused");
        return INVALID_SOCKET;
    }
    // Accept is called only once a connection is pending, so a server that never connects costs
    // one time-out.
    if (Wait(listener.GetHandle(), m_pSession->m_nTimeout, false) != 1) {
        Fail("no data connection");
        return INVALID_SOCKET;
    }
    Xe_WString peer;
    const SOCKET s = listener.Accept(peer);
    // The listener lingers 0 seconds, which accepted sockets inherit: a close
    // would then reset the connection and lose the end of an upload.
    const LINGER off{0, 0};
    if (s != INVALID_SOCKET)
        winsock::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&off),
                            sizeof off);
    return s;
}

CInternetFile* CFtpConnection::OpenFile(const WCHAR* remote, DWORD access, DWORD flags) {
    if (!remote || !*remote || !XeFtpIsSafeText(remote)) {
        Fail("refused");
        return nullptr;
    }
    // The type must be settled before OpenData, since no other command may come between the 1xx
    // reply and the end of the transfer.
    if (!SetType(flags)) return nullptr;
    // Any access value other than exactly GENERIC_READ uploads.
    const bool reading = access == GENERIC_READ;
    const SOCKET s = OpenData((reading ? "RETR " : "STOR ") + Narrow(remote) + "\r\n");
    if (s == INVALID_SOCKET) return nullptr;
    return new CInternetFile(this, s, reading);
}

int CFtpConnection::GetFile(const WCHAR* remote, const WCHAR* local, int failIfExists,
                            DWORD flags) {
    const std::string path = LocalPath(local);
    if (path.empty()) return Fail("no local file");
    xeport::FileStatus status;
    // Tested before the server is asked for anything.
    if (failIfExists && xeport::FileStatusOf(path.c_str(), status))
        return Fail("local file exists");
    CInternetFile* file = OpenFile(remote, GENERIC_READ, flags);
    if (!file) return 0;
    // A failed transfer must not leave half a file in place of the old one.
    Xe_FileReplace out;
    int ok = out.Begin(local) ? 1 : 0;
    char buffer[16384];
    while (ok) {
        const int n = file->Read(buffer, sizeof buffer);
        if (n < 0) ok = 0;
        if (n <= 0) break;
        if (!out.Write(buffer, (size_t)n)) ok = 0;
    }
    // Close runs even after a failure, to take the pending replies off the control connection.
    // Commit follows only if the server confirmed the transfer, as a dropped connection can look
    // like a normal end of data.
    if (!file->Close()) ok = 0;
    delete file;
    if (!ok || !out.Commit()) return Fail("transfer failed");
    return 1;
}

int CFtpConnection::PutFile(const WCHAR* local, const WCHAR* remote, DWORD flags) {
    // Opened before STOR is sent, so a missing local file leaves the remote one untouched.
    std::FILE* in = std::fopen(LocalPath(local).c_str(), "rb");
    if (!in) return Fail("no local file");
    CInternetFile* file = OpenFile(remote, GENERIC_WRITE, flags);
    if (!file) {
        std::fclose(in);
        return 0;
    }
    int ok = 1;
    char buffer[16384];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n == 0) {
            if (std::ferror(in)) ok = 0;
            break;
        }
        if (!file->Write(buffer, (int)n)) {
            ok = 0;
            break;
        }
    }
    std::fclose(in);
    if (!file->Close()) ok = 0;
    delete file;
    return ok ? 1 : Fail("transfer failed");
}

int CFtpConnection::Command(int expectData, DWORD flags, const WCHAR* command,
                            CInternetFile** data) {
    if (data) *data = nullptr;
    if (!command || !*command || !XeFtpIsSafeText(command)) return Fail("refused");
    const std::string line = Narrow(command) + "\r\n";
    if (!expectData) {
        const int code = Ask(line);
        // 3xx counts as success, since a raw RNFR, for instance, is answered with 350.
        return code >= 100 && code < 400 ? 1 : Fail("command refused");
    }
    // The type is sent only for commands that carry data. The file returned in data is read-only
    // and the caller deletes it.
    if (!data || !SetType(flags)) return 0;
    const SOCKET s = OpenData(line);
    if (s == INVALID_SOCKET) return 0;
    *data = new CInternetFile(this, s, 1);
    return 1;
}

Xe_WString InternetGetLastResponseInfo(const CFtpConnection* connection) {
    return connection ? connection->GetLastResponse() : Xe_WString();
}

int FtpCommandW(CFtpConnection* connection, int expectResponse, DWORD flags,
                const WCHAR* command, CInternetFile** data) {
    return connection ? connection->Command(expectResponse, flags, command, data) : 0;
}

} // namespace xeftp
