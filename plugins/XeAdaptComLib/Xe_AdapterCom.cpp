/*
 * Moves variables and datasets between two programs over one TCP peer socket, as requests and
 * answers or as raw packets. An outgoing call saves its lists to a byte buffer through
 * TransToNetwork, and SendPacket cuts that buffer into frames; an incoming one runs RecvPacket and
 * then TransToHost. A server calls OnLoadListen, takes a handle from WaitConnection and gives it
 * to SetPeerSocketHandle before it reads with RecvReq and replies with SendAns. A client uses a
 * SendReq that names a host, which leaves the peer open so that RecvAns can read the reply from
 * it.
 */
#include "plugins/XeAdaptComLib/Xe_AdapterCom.h"

#include <cstdlib>
#include <cstring>

#include "XeClassLib/Xe_ClassSettings.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// The layout of network data: the binary stream's second layout.
constexpr int kStreamVersion = 4000;

} // namespace

// ---------------------------------------------------------------------------
// Xe_AdapterCom

Xe_AdapterCom::Xe_AdapterCom() : m_strStreamType(u"BIN") {}

Xe_AdapterCom::~Xe_AdapterCom() = default;

void Xe_AdapterCom::SetStreamType(const WCHAR* type) {
    if (type && xe_stricmp2W(type, u"BIN") == 0) m_strStreamType = u"BIN";
}

// Having no bind information is a success with null data and length 0. When the copy cannot be
// allocated, length still holds the wanted size, so the result must be checked before data is
// used.
LONG Xe_AdapterCom::GetBindInfo(unsigned& type, void*& data, LONG& length) {
    type = m_nBindType;
    length = m_bindInfo.GetLength();
    data = nullptr;
    if (length <= 0) return 0;
    data = std::malloc((size_t)length);
    if (!data) return -1;
    std::memcpy(data, (const BYTE*)m_bindInfo, (size_t)length);
    return 0;
}

// Null data is accepted for length 0 alone. A rejected call leaves the stored type and bytes as
// they were.
LONG Xe_AdapterCom::SetBindInfo(unsigned type, const void* data, LONG length) {
    if (length < 0 || (length > 0 && !data)) return -1;
    m_nBindType = type;
    m_bindInfo.Set(static_cast<const BYTE*>(data), length);
    return 0;
}

// Frees with std::free, so it fits the malloc blocks from GetBindInfo and RecvBindInfo. The
// caller's pointer is set to null, which makes a second call harmless.
LONG Xe_AdapterCom::FreeBindInfo(void*& data) {
    std::free(data);
    data = nullptr;
    return 0;
}

LONG Xe_AdapterCom::SendBindInfo(void*, void* const, unsigned type, const void* data,
                                 LONG length) {
    if (length < 0 || (length > 0 && !data)) return -1;
    Xe_Buffer packet;
    // The type goes out high byte first, whatever the machine's own order: 0x01020304 is sent as
    // 01 02 03 04. RecvBindInfo puts it together the same way.
    const BYTE head[4] = {(BYTE)(type >> 24), (BYTE)(type >> 16), (BYTE)(type >> 8), (BYTE)type};
    packet.Set(head, 4);
    packet.Append(static_cast<const BYTE*>(data), length);
    return BindSocket().SendData(packet, 0, -1) == 0 ? 0 : -1;
}

LONG Xe_AdapterCom::RecvBindInfo(void* const, unsigned& type, void*& data, LONG& length) {
    data = nullptr;
    length = 0;
    Xe_Buffer packet;
    unsigned short flag = 0;
    // Fewer than four bytes cannot hold the type word, so a short packet fails just as a receive
    // error does.
    if (BindSocket().RecvData(packet, flag, 30) < 4) return -1;
    const BYTE* p = packet;
    // The casts come before the shifts because a BYTE is promoted to signed int, and a first byte
    // of 0x80 or more would be shifted into the sign bit.
    type = (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | p[3];
    // A packet of exactly four bytes is valid: it carries a type with no data, and data stays
    // null.
    length = packet.GetLength() - 4;
    if (length > 0) {
        data = std::malloc((size_t)length);
        if (!data) return -1;
        std::memcpy(data, p + 4, (size_t)length);
    }
    return 0;
}

int Xe_AdapterCom::IsSystemLogMode() {
    return 0;
}
int Xe_AdapterCom::IsDebugTraceMode() {
    return 0;
}
void Xe_AdapterCom::OnSystemError(const Xe_Result& result) {
    m_lastReport = result;
}
void Xe_AdapterCom::OnRunTimeError(const Xe_Result& result) {
    m_lastReport = result;
}
void Xe_AdapterCom::OnDebugTrace(const Xe_WString&) {}
void* Xe_AdapterCom::GetDebugLogger() const {
    return nullptr;
}
void* Xe_AdapterCom::GetErrorLogger() const {
    return nullptr;
}
void* Xe_AdapterCom::GetServiceLogger() const {
    return nullptr;
}

// ---------------------------------------------------------------------------
// Xe_TemplateComAdaptTcp

Xe_TemplateComAdaptTcp::Xe_TemplateComAdaptTcp() : m_nListenAddress(INADDR_LOOPBACK) {}

Xe_TemplateComAdaptTcp::~Xe_TemplateComAdaptTcp() {
    m_peer.Close();
    m_listen.Close();
}

void Xe_TemplateComAdaptTcp::SetListenAddress(DWORD address, int port) {
    m_nListenAddress = address;
    m_nListenPort = port;
}

// While listening, the port is asked of the socket itself, so a listener bound to port 0 shows the
// port the system chose. With no listener it is the configured number, and -1 means the query
// failed.
int Xe_TemplateComAdaptTcp::GetListenPort() const {
    if (!m_listen.IsOpen()) return m_nListenPort;
    SOCKADDR_IN at{};
    int length = sizeof at;
    if (winsock::getsockname(m_listen.GetHandle(), (SOCKADDR*)&at, &length) != 0) return -1;
    return winsock::ntohs(at.sin_port);
}

void Xe_TemplateComAdaptTcp::SetServer(const Xe_WString& host, int port) {
    m_strServer = host;
    m_nServerPort = port;
}

// The old listener is closed first, so a repeated call takes up a changed address or port.
LONG Xe_TemplateComAdaptTcp::OnLoadListen() {
    m_listen.Close();
    return m_listen.Create(m_nListenPort, m_nListenAddress, 0) == 0 ? 0 : -1;
}

LONG Xe_TemplateComAdaptTcp::OnUnloadListen() {
    m_listen.Close();
    return 0;
}

LONG Xe_TemplateComAdaptTcp::OnLoadCommunication() {
    return 0;
}

LONG Xe_TemplateComAdaptTcp::OnUnloadCommunication() {
    return DestroyConnection();
}

// Waits for one client and returns its handle without touching m_peer; the caller passes it on to
// SetPeerSocketHandle. On failure the handle is INVALID_SOCKET.
LONG Xe_TemplateComAdaptTcp::WaitConnection(unsigned& handle, Xe_WString& peer) {
    handle = (unsigned)INVALID_SOCKET;
    if (!m_listen.IsOpen()) return -1;
    WSAPOLLFD fd{m_listen.GetHandle(), (SHORT)POLLIN, 0};
    // The timeout is in seconds and poll wants milliseconds, so 30 becomes 30000; zero or less
    // waits without limit. A result other than 1 covers both a timeout and an error.
    if (WSAPoll(&fd, 1, m_nTimeout > 0 ? m_nTimeout * 1000 : -1) != 1) return -1;
    const SOCKET s = m_listen.Accept(peer);
    if (s == INVALID_SOCKET) return -1;
    // Accepted sockets inherit the listener's zero linger: a close would reset
    // the connection and drop an answer still on its way.
    const LINGER off{0, 0};
    winsock::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&off),
                        sizeof off);
    handle = (unsigned)s;
    return 0;
}

// The count tells which handles are good. If the second wait fails, the result is -1 with count 1,
// and the first handle is still open and belongs to the caller. Each wait has the full timeout.
LONG Xe_TemplateComAdaptTcp::WaitConnectionDual(unsigned& first, unsigned& second,
                                                Xe_WString& firstPeer, Xe_WString& secondPeer,
                                                LONG& count) {
    count = 0;
    second = (unsigned)INVALID_SOCKET;
    if (WaitConnection(first, firstPeer) != 0) return -1;
    count = 1;
    if (WaitConnection(second, secondPeer) != 0) return -1;
    count = 2;
    return 0;
}

LONG Xe_TemplateComAdaptTcp::EstablishConnection() {
    if (m_strServer.IsEmpty() || m_nServerPort <= 0) return -1;
    return Connect(m_strServer, m_nServerPort, m_nTimeout);
}

// The old peer is closed before the arguments are checked, so a failed call never leaves the
// earlier connection in use.
LONG Xe_TemplateComAdaptTcp::Connect(const WCHAR* host, LONG port, LONG timeout) {
    m_peer.Close();
    if (!host || !*host || port <= 0 || port > 65535) return -1;
    return m_peer.Connect(host, (int)port, 1, (int)timeout) == 0 ? 0 : -1;
}

LONG Xe_TemplateComAdaptTcp::DestroyConnection() {
    m_peer.Close();
    return 0;
}

LONG Xe_TemplateComAdaptTcp::RecvPacket(Xe_Buffer& out, LONG timeout) {
    out.Empty();
    if (!m_peer.IsOpen()) return -1;
    return m_peer.RecvAllData(out, (int)timeout);
}

// Returns -5 for a message over the limit, before a byte is sent. A failure between frames returns
// -1 with part of the message already sent.
LONG Xe_TemplateComAdaptTcp::SendPacket(const Xe_Buffer& data) {
    if (!m_peer.IsOpen()) return -1;
    const LONG total = data.GetLength();
    if (total > Xe_ClassSettings::Get().GetMessageLimit()) return -5;
    // Frames below the frame limit; every frame but the last says more follow.
    const LONG piece = (LONG)Xe_Socket::FRAME_LIMIT;
    LONG at = 0;
    // The loop body runs at least once, so an empty packet still sends one frame of length 0. With
    // a piece of F bytes, 2F + 10 bytes go out as F, F and 10, with flags 1, 1 and 0.
    do {
        const LONG n = total - at < piece ? total - at : piece;
        const unsigned short more = at + n < total ? 1 : 0;
        if (m_peer.SendData(data.GetPtr(at) ? data.GetPtr(at) : (const BYTE*)"", more, n) != 0)
            return -1;
        at += n;
    } while (at < total);
    return 0;
}

LONG Xe_TemplateComAdaptTcp::TransToHost(const Xe_Buffer& network, Xe_Buffer& host) {
    host = network;
    return host.GetLength();
}

// Unlike the raw overload, which returns a length, this returns 0 on success; empty input is a
// failure.
LONG Xe_TemplateComAdaptTcp::TransToHost(const Xe_Buffer& network, Xe_VariableList& variables,
                                         Xe_DatasetList& datasets) {
    if (network.GetLength() <= 0) return -1;
    return XeBinStreamLoad(variables, datasets, network, 0) < 0 ? -1 : 0;
}

LONG Xe_TemplateComAdaptTcp::TransToNetwork(Xe_Buffer& host, Xe_Buffer& network) {
    network = host;
    return network.GetLength();
}

// Returns the saved length, or -1. The output buffer is emptied first, so nothing from an earlier
// message stays in front.
LONG Xe_TemplateComAdaptTcp::TransToNetwork(Xe_Buffer& network, Xe_VariableList& variables,
                                            Xe_DatasetList& datasets, int) {
    network.Empty();
    return XeBinStreamSave(variables, datasets, network, 0, kStreamVersion, 0) < 0
               ? -1
               : network.GetLength();
}

// Replaces the current peer with a new connection and leaves it open after sending, ready for
// RecvAns.
LONG Xe_TemplateComAdaptTcp::SendReq(Xe_Buffer& data, const WCHAR* host, LONG port, LONG tries,
                                     LONG timeout, int) {
    m_peer.Close();
    if (!host || !*host || port <= 0 || port > 65535) return -1;
    if (m_peer.Connect(host, (int)port, (int)tries, (int)timeout) != 0) return -1;
    return SendPacket(data);
}

LONG Xe_TemplateComAdaptTcp::SendReq(Xe_VariableList& variables, Xe_DatasetList& datasets,
                                     const WCHAR* host, LONG port, LONG tries, LONG timeout,
                                     int keep) {
    Xe_Buffer data;
    // Saving comes before connecting, so lists that cannot be saved leave the existing connection
    // untouched.
    if (TransToNetwork(data, variables, datasets, 0) < 0) return -1;
    return SendReq(data, host, port, tries, timeout, keep);
}

LONG Xe_TemplateComAdaptTcp::SendReq(Xe_Buffer& data) {
    return SendPacket(data);
}

LONG Xe_TemplateComAdaptTcp::SendReq(Xe_VariableList& variables, Xe_DatasetList& datasets,
                                     int mode) {
    Xe_Buffer data;
    if (TransToNetwork(data, variables, datasets, mode) < 0) return -1;
    return SendPacket(data);
}

// A result of -1 with errorCode 0 means that nothing usable arrived; a negative errorCode is the
// other side's own failure and is returned too. A code of 3 gives errorCode 3 and result 0, and a
// missing "ErrorCode" counts as 0.
LONG Xe_TemplateComAdaptTcp::RecvAns(Xe_VariableList& variables, Xe_DatasetList& datasets,
                                     LONG& errorCode, int& hasMessage, LONG timeout) {
    errorCode = 0;
    hasMessage = 0;
    Xe_Buffer data;
    if (RecvPacket(data, timeout) <= 0) return -1;
    if (TransToHost(data, variables, datasets) != 0) return -1;
    const Xe_Variable* code = variables.GetItem(u"ErrorCode");
    const Xe_Variable* message = variables.GetItem(u"ErrorMsg");
    if (code) errorCode = code->GetVar().ToInteger();
    hasMessage = message && !message->GetVar().ToString().IsEmpty();
    return errorCode < 0 ? errorCode : 0;
}

LONG Xe_TemplateComAdaptTcp::RecvReq(Xe_VariableList& variables, Xe_DatasetList& datasets) {
    Xe_Buffer data;
    if (RecvPacket(data, m_nTimeout) <= 0) return -1;
    return TransToHost(data, variables, datasets);
}

// Writes into the caller's own variable list. An "ErrorMsg" already there is kept; otherwise the
// sign of code picks FAIL or SUCC.
LONG Xe_TemplateComAdaptTcp::SendAns(Xe_VariableList& variables, Xe_DatasetList& datasets,
                                     LONG& code, int mode) {
    variables.AddVariable(Xe_WString(u"ErrorCode"), Xe_Variant((LONG)code));
    if (!variables.GetItem(u"ErrorMsg"))
        variables.AddVariable(Xe_WString(u"ErrorMsg"), Xe_Variant(code < 0 ? u"FAIL" : u"SUCC"));
    return SendReq(variables, datasets, mode);
}

// Builds an answer from fresh lists, so no half-filled result data goes out with the failure. The
// length in sent is set before sending; the return value tells whether the send worked.
LONG Xe_TemplateComAdaptTcp::SendFailAns(LONG code, const Xe_WString& message, LONG& sent) {
    Xe_VariableList variables;
    Xe_DatasetList datasets;
    variables.AddVariable(Xe_WString(u"ErrorCode"), Xe_Variant((LONG)code));
    variables.AddVariable(Xe_WString(u"ErrorMsg"), Xe_Variant(message));
    Xe_Buffer data;
    if (TransToNetwork(data, variables, datasets, 0) < 0) return -1;
    sent = data.GetLength();
    return SendPacket(data);
}

Xe_Socket& Xe_TemplateComAdaptTcp::GetPeerSocket() {
    return m_peer;
}

// Puts an accepted handle, such as one from WaitConnection, under m_peer, which the destructor
// closes.
void Xe_TemplateComAdaptTcp::SetPeerSocketHandle(unsigned handle) {
    m_peer.Attach((SOCKET)handle);
}
