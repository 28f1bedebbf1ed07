/*
 * Sends an HTTP request through a gateway and reads the HTTP answer. BuildPacket puts a prefix of
 * lengths and port before the request, SendGateway writes that packet to m_socket, and RecvGateway
 * collects the head in m_recv and then reads the body. CallGateway runs both halves in order. A
 * result of -1 means a request that could not be built or a head that could not be parsed, -2 a
 * connection that failed while sending or reading the head.
 */
#include "plugins/XeHttpAdp/Xe_GWHttpSet.h"

#include <cstdio>

#include "XeBaseLib/Xe_StrFunc.h"

Xe_GWHttpSet::~Xe_GWHttpSet() {}

int Xe_GWHttpSet::BuildPacket(const WCHAR* method, const WCHAR* header, int postFlag,
                              Xe_Buffer& packet) {
    packet.Empty();
    Xe_WString verb = method && *method ? Xe_WString(method) : GetDefaultMethod();
    const WCHAR* v = verb;
    if (!v) return -1;
    const bool post = xe_stricmp2W(v, u"POST") == 0;
    // Only GET and POST pass; a null or empty method has already become the default one.
    if (!post && xe_stricmp2W(v, u"GET") != 0) return -1;
    verb = post ? u"POST" : u"GET";
    if (!GetProxyHost().IsEmpty()) SetProxyInfo(GetProxyHost(), GetProxyPort(), GetProxyAccount());
    if (m_send.HostA().empty() || GetWebPort() < 0) return -1;
    GetHttpStr(verb);
    GetHeaderStr(verb, header);
    if (post) {
        if (!GetFormText().IsEmpty()) {
            const std::string form = m_send.Narrow(GetFormText());
            m_send.SetContents(reinterpret_cast<const BYTE*>(form.data()), (LONG)form.size());
            m_send.SetContentsType(u"application/x-www-form-urlencoded");
            // Form text is used once: clearing it keeps a later request from sending it again. It
            // also takes precedence over CreatePostContents.
            SetFormText(Xe_WString());
        } else if (postFlag == 1 && CreatePostContents() != 0) {
            return -1;
        }
        // The head is built a second time because the body and its content type were set only
        // after the first pass.
        GetHeaderStr(verb, header);
    }
    const bool body = m_send.GetContentsLength() > 0;
    if (m_send.ProtocolA().empty()) return -1;
    m_method = post ? "POST" : "GET";
    // Lengths count the bytes that go out, so that the gateway never cuts a request
    // whose texts hold characters outside ASCII.
    const std::string& line = m_send.HttpStrA();
    const std::string& head = m_send.HeaderStrA();
    const std::string& host = m_send.HostA();
    const long long rest =
        (long long)line.size() + (long long)head.size() + (body ? m_send.GetContentsLength() : 0);
    // The widths in the format below are minimums, so a larger number would widen its field and
    // shift all that follows.
    if (host.size() > 99999 || rest > 9999999999LL) return -1;
    char prefix[32];
    // An 11-byte host, a 20-byte request line, a 100-byte head, no body and port 80 give "00011",
    // "0000000120" and "00080". The host's own length is not part of the second number.
    std::snprintf(prefix, sizeof prefix, "%05d%010lld%05d", (int)host.size(), rest,
                  GetWebPort());
    packet.AppendStr(prefix);
    packet.Append(reinterpret_cast<const BYTE*>(host.data()), (LONG)host.size());
    packet.Append(reinterpret_cast<const BYTE*>(line.data()), (LONG)line.size());
    packet.Append(reinterpret_cast<const BYTE*>(head.data()), (LONG)head.size());
    if (body) packet.Append(m_send.GetContents(), m_send.GetContentsLength());
    return 0;
}

int Xe_GWHttpSet::SendGateway(const WCHAR* method, int timeOut, const WCHAR* header, const WCHAR*,
                              int postFlag, int) {
    // The time-out bounds the whole exchange, the answer's head and body included.
    StartDeadline(timeOut);
    Xe_Buffer packet;
    if (BuildPacket(method, header, postFlag, packet) != 0) return -1;
    if (IsClosed() || m_socket.SendPacket(packet, -1) != 0) {
        m_socket.Close();
        return -2;
    }
    return 0;
}

// Starts no deadline of its own, so SendGateway has to run first.
int Xe_GWHttpSet::RecvGateway(int timeOut) {
    for (;;) {
        for (;;) {
            if (m_pProgress) m_pProgress->OnProgress(2, 0, -1);
            Xe_Buffer line;
            const int n = IsClosed() ? -1 : RecvHeadLine(line, 1024, timeOut);
            if (n < 0) {
                if (m_pProgress) m_pProgress->OnProgress(1, 0, 0);
                m_socket.Close();
                return -2;
            }
            if (m_pProgress) m_pProgress->OnProgress(2, n, -1);
            if (n == 0) break;
            // The line is stored before the blank-line test, so that ParseHeader also gets the
            // line that ends the head. The zero check above guarantees that line[0] exists.
            m_recv.AddContents(line, line.GetLength());
            if (line[0] == '\r' || line[0] == '\n') break;
            // A head past the parser's bound is never read on.
            if (m_recv.GetContentsLength() > Xe_HttpRecv::MAX_HEAD) break;
        }
        const int length = ParseHeader();
        if (length < 0) {
            if (m_pProgress) m_pProgress->OnProgress(1, 0, 0);
            m_socket.Close();
            return -1;
        }
        m_recv.CutContents(length);
        // Status 100 is only an interim answer; the real head follows, so m_recv is emptied and
        // reading starts over.
        if (m_recv.GetReturnCode() != 100) break;
        m_recv.Clear();
    }
    int rc;
    do {
        // A positive result means there is more to read; zero or a negative value ends the loop
        // and becomes the result.
        rc = HttpRead(timeOut);
    } while (rc > 0);
    return rc;
}

int Xe_GWHttpSet::CallGateway(const WCHAR* method, int timeOut, const WCHAR* header,
                              const WCHAR* text, int postFlag, int retry) {
    const int rc = SendGateway(method, timeOut, header, text, postFlag, retry);
    return rc != 0 ? rc : RecvGateway(timeOut);
}
