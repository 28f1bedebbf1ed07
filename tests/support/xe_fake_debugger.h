// The script debugger's side of the per-user socket of the debugger link, for tests that
// attach a link themselves: it listens under a name, accepts the link and reads and
// writes its framed messages. Every wait is bounded, so a test that goes wrong fails
// instead of hanging.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <xeport/usersock.h>
#include <xeport/utf.h>

#include "XeScriptLib/Xe_DebugContext.h"

namespace xetest {

struct DebugMsg {
    int code = -1, value = 0;
    std::string text;
};

class FakeDebugger {
public:
    static constexpr int kWaitMs = 5000;

    ~FakeDebugger() {
        Close();
        if (m_listen >= 0) close(m_listen);
    }
    bool Listen(const std::string& name) {
        std::string path;
        if (!xeport::UserSocketPath("debug-" + name, path)) return false;
        m_listen = xeport::UserSocketListen(path);
        return m_listen >= 0;
    }
    bool Accept() {
        m_fd = xeport::UserSocketAccept(m_listen, kWaitMs);
        return m_fd >= 0;
    }
    int Fd() const { return m_fd; }
    void Close() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }
    void Write(int code, int value = 0, const std::string& text = "") {
        Xe_DebugControlData d;
        d.nCommand = code;
        d.nValue = value;
        const std::u16string w(text.begin(), text.end());
        d.SetText(w.c_str(), (int)w.size());
        BYTE frame[Xe_DebugControlData::MAX_FRAME];
        const size_t n = d.Encode(frame);
        EXPECT_TRUE(m_fd >= 0 && xeport::UserSocketWrite(m_fd, frame, n, kWaitMs)) << code;
    }
    // The next message; code -1 on time-out or a broken frame, 0 when closed.
    DebugMsg Read() {
        DebugMsg m;
        BYTE frame[Xe_DebugControlData::MAX_FRAME + 4];
        if (m_fd < 0) return m;
        int r = xeport::UserSocketRead(m_fd, frame, 4, kWaitMs);
        if (r == 0) m.code = 0;
        if (r != 1) return m;
        const uint32_t body = frame[0] | frame[1] << 8 | frame[2] << 16 | (uint32_t)frame[3] << 24;
        if (body > Xe_DebugControlData::MAX_FRAME ||
            xeport::UserSocketRead(m_fd, frame + 4, body, kWaitMs) != 1)
            return m;
        Xe_DebugControlData d;
        size_t used = 0;
        if (d.Decode(frame, 4 + body, used) != 1) return m;
        m.code = d.nCommand;
        m.value = d.nValue;
        m.text = xeport::Utf16ToUtf8(std::u16string(d.szText, (size_t)d.TextLength()));
        return m;
    }
    DebugMsg Ask(int code, int value = 0, const std::string& text = "") {
        Write(code, value, text);
        return Read();
    }

private:
    int m_listen = -1;
    int m_fd = -1;
};

// A debugger attached to this process as a host attaches one: it lets every script run
// and keeps the trace texts (notice 200) the runtime sends until the link closes.
class TraceDebugger {
public:
    explicit TraceDebugger(const std::string& name) {
        if (!m_debugger.Listen(name)) return;
        m_thread = std::thread([this] {
            if (!m_debugger.Accept()) return;
            if (m_debugger.Read().code != 100) return;
            m_debugger.Write(600);
            for (;;) {
                const DebugMsg m = m_debugger.Read();
                if (m.code <= 0 || m.code == 900) return;
                if (m.code == 200) m_traces.push_back(m.text);
            }
        });
        const std::string text = name + ":1";
        m_attached = m_link.InitContext(std::u16string(text.begin(), text.end()).c_str()) == 0;
    }
    ~TraceDebugger() { Detach(); }
    bool Attached() const { return m_attached; }
    // Closes the link and gives the traces received.
    const std::vector<std::string>& Detach() {
        m_link.Clear();
        if (m_thread.joinable()) m_thread.join();
        return m_traces;
    }

private:
    FakeDebugger m_debugger;
    std::thread m_thread;
    std::vector<std::string> m_traces;
    Xe_DebugContext m_link;
    bool m_attached = false;
};

} // namespace xetest
