// Xe_GWHttpSet: the HTTP client set that sends its requests through a gateway
// server. A packet is a 20-digit prefix (host name length, rest length, port), the
// host name, then the request as it would go to the origin; the answer comes back
// as a plain HTTP/1.1 answer on the same connection.
#pragma once

#include "XeHttpLib/Xe_HttpSet.h"

class Xe_GWHttpSet : public Xe_HttpSet {
public:
    explicit Xe_GWHttpSet(int flag = 0) : Xe_HttpSet(flag) {}
    ~Xe_GWHttpSet() override;

    void AttachSocket(SOCKET handle) { m_socket.Attach(handle); }
    SOCKET DetachSocket() { return m_socket.Detach(); }

    // The packet of one request: 0 sent, -1 nothing to send, -2 the send failed
    // (the socket is then closed). Only method, header argument and post flag are
    // used.
    int SendGateway(const WCHAR* method, int timeOut, const WCHAR* header, const WCHAR* text,
                    int postFlag, int retry);
    // The answer: the last HttpRead result (0 complete), -1 an unreadable head, -2
    // the socket failed (then closed).
    int RecvGateway(int timeOut);
    int CallGateway(const WCHAR* method, int timeOut, const WCHAR* header, const WCHAR* text,
                    int postFlag, int retry);

    // The packet SendGateway would send, or an empty buffer with -1 as result.
    int BuildPacket(const WCHAR* method, const WCHAR* header, int postFlag, Xe_Buffer& packet);
};
