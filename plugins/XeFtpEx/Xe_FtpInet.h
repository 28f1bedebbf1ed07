// The FTP client under the FTP component, shaped as the internet calls the
// component makes: a session, a control connection with its last reply, files
// over data connections, and raw commands with or without data.
//
// Everything is synchronous on the calling thread over the class library's
// sockets (IPv4). Passive data connections ask EPSV first, then PASV, and always
// connect to the control connection's server (the address a PASV reply names is
// not used, so a reply cannot point the client elsewhere). Active ones offer
// EPRT, then PORT, on the control connection's local address. Commands holding
// CR, LF or NUL are refused before anything is sent. Names, replies and listings
// are in the process code page.
#pragma once

#include <cstdint>
#include <string>

#include "XeClassLib/Xe_Socket.h"
#include "XeBaseLib/Xe_WString.h"

namespace xeftp {

enum : DWORD {
    FTP_TRANSFER_TYPE_ASCII = 1,
    FTP_TRANSFER_TYPE_BINARY = 2,
    GENERIC_READ = 0x80000000,
    GENERIC_WRITE = 0x40000000,
    INTERNET_OPTION_CONNECTED_STATE = 50,
};

// Where the reply reader takes its lines from.
class Xe_FtpLineSource {
public:
    virtual ~Xe_FtpLineSource() = default;
    // One line with its line feed (the last may lack it): 1; 0 when the peer
    // closed before any byte; -1 on a failure or time-out.
    virtual int ReadLine(std::string& line, size_t max) = 0;
};

struct Xe_FtpReply {
    int code = 0;     // the three digits, 0 when none was read
    std::string text; // every line as received, line ends kept
};

enum : int {
    XE_FTP_REPLY_LINE_MAX = 8192,
    XE_FTP_REPLY_MAX = 65536,
};

// Reads one reply, single-line ("ddd text") or multi-line ("ddd-" up to the line
// that begins "ddd "): 0, or -1 when the source failed or closed, -2 for lines
// that are no reply, -3 for a reply above XE_FTP_REPLY_MAX bytes.
int XeFtpReadReply(Xe_FtpLineSource& source, Xe_FtpReply& reply);

// 1 when text can go on the control connection as part of a command.
int XeFtpIsSafeText(const WCHAR* text);

class CInternetSession {
public:
    CInternetSession(const WCHAR* agent, DWORD context = 0);
    void Close() {}
    const Xe_WString& GetAgent() const { return m_strAgent; }
    // Seconds a connect, a reply or a data wait may take.
    int m_nTimeout = 30;

private:
    Xe_WString m_strAgent;
};

class CFtpConnection;

// A file open over a data connection (OpenFile), or the data of a raw command.
class CInternetFile {
public:
    ~CInternetFile();
    // Up to count bytes: the count read, 0 at the end, -1 on failure.
    int Read(void* buffer, int count);
    // All count bytes: 1, or 0 on failure.
    int Write(const void* buffer, int count);
    // Ends the data connection and reads the transfer's final reply (an
    // unfinished download is aborted first): 1 when the server confirmed.
    int Close();

private:
    friend class CFtpConnection;
    CInternetFile(CFtpConnection* owner, SOCKET data, int reading);
    CFtpConnection* m_pOwner;
    Xe_Socket m_data;
    int m_bReading;
    int m_bEnded = 0;
    int m_bClosed = 0;
};

class CFtpConnection {
public:
    // Connects and logs in (anonymous with an empty user); IsValid tells.
    CFtpConnection(CInternetSession* session, const WCHAR* server, const WCHAR* user,
                   const WCHAR* password, int port, int passive);
    ~CFtpConnection();
    int IsValid() const { return m_bValid; }
    // The text of the failure that left it invalid, or of the last failed call.
    const Xe_WString& GetErrorText() const { return m_strError; }
    void Close();

    // INTERNET_OPTION_CONNECTED_STATE: 1 while the control connection is open.
    int IsConnected() const { return m_control.IsOpen(); }
    // The last reply with its line ends, as InternetGetLastResponseInfo gives it.
    Xe_WString GetLastResponse() const;
    int GetLastCode() const { return m_lastReply.code; }

    int GetCurrentDirectory(Xe_WString& out);
    int SetCurrentDirectory(const WCHAR* path);
    int CreateDirectory(const WCHAR* path);
    int RemoveDirectory(const WCHAR* path);
    int Remove(const WCHAR* name);
    int Rename(const WCHAR* from, const WCHAR* to);
    // The whole remote file into a temporary file beside local, renamed over it
    // when the transfer completed.
    int GetFile(const WCHAR* remote, const WCHAR* local, int failIfExists, DWORD flags);
    int PutFile(const WCHAR* local, const WCHAR* remote, DWORD flags);
    // A remote file for reading (GENERIC_READ, RETR) or writing (STOR); null on
    // failure. The caller deletes it after Close.
    CInternetFile* OpenFile(const WCHAR* remote, DWORD access, DWORD flags);
    // FtpCommandW: a raw command; with expectData, the data connection of its
    // answer in data. 1 when the server took it (1xx, 2xx or 3xx).
    int Command(int expectData, DWORD flags, const WCHAR* command, CInternetFile** data);

private:
    friend class CInternetFile;
    int Send(const std::string& line);
    // Sends and reads the reply: its code, 0 on failure.
    int Ask(const std::string& line);
    int Ask(const char* verb, const WCHAR* argument);
    int ReadReply(int timeout = -1);
    int SetType(DWORD flags);
    // A connected (or accepted) data socket after command was taken with 1xx.
    SOCKET OpenData(const std::string& command);
    SOCKET ConnectPassive();
    int Fail(const char* what);
    std::string Narrow(const WCHAR* text) const;

    CInternetSession* m_pSession;
    Xe_Socket m_control;
    Xe_WString m_strServer;
    int m_nPort;
    int m_bPassive;
    int m_bValid = 0;
    int m_nType = 0; // the TYPE last set, 0 none
    Xe_FtpReply m_lastReply;
    Xe_WString m_strError;
    std::string m_pending; // control bytes read past the last line
};

// The last reply of a connection (InternetGetLastResponseInfo), null-safe.
Xe_WString InternetGetLastResponseInfo(const CFtpConnection* connection);
// FtpCommandW over a connection.
int FtpCommandW(CFtpConnection* connection, int expectResponse, DWORD flags,
                const WCHAR* command, CInternetFile** data);

} // namespace xeftp
