// Window messages between the processes of the user (xeport/processmsg.h): the
// frames, the listeners and their service thread, delivery, and the senders.
#define XEPORT_NATIVE_SOCKET_NAMES
#include <xeport/processmsg.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <xeport/clipboard.h>
#include <xeport/file.h>
#include <xeport/lasterror.h>
#include <xeport/process.h>
#include <xeport/threadid.h>
#include <xeport/usersock.h>
#include <xeport/utf.h>

#include "port/user/state.h"

namespace xeport {

namespace {

// Put32 writes the low byte first, so 0x314D5758 travels as the bytes 58 57 4D 31, which read as
// the text beside it.
constexpr uint32_t kRequestMagic = 0x314D5758; // "XWM1"
constexpr uint32_t kAnswerMagic = 0x31415758;  // "XWA1"
// Offsets of the head, as EncodeProcessFrame writes and Feed reads them: magic 0, kind 4, zeros 5
// to 7, target 8, msg 12, wParam 16, lParam 24, data length 32, zeros 36 to 39. The data follows
// at 40.
constexpr size_t kHead = 40;
// Magic at 0, status at 4, result at 8: 4 + 4 + 8 = 16 bytes.
constexpr size_t kAnswer = 16;
// Counted in UTF-16 units without the NUL, so a broadcast frame carries at most 510 bytes of name.
constexpr uint32_t kMaxName = 255;
// These numbers travel in the answer, so both ends must agree on them. Denied comes from a
// broadcast query alone; what the receiver does not accept is Refused.
enum Status : uint32_t { Delivered = 0, Refused = 1, Denied = 2 };

// Shifting instead of copying memory fixes the byte order whatever the machine's own: 0x01020304
// becomes 04 03 02 01.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
uint64_t Get64(const uint8_t* p) {
    return Get32(p) | ((uint64_t)Get32(p + 4) << 32);
}

// Just a to z change. A letter such as é keeps its case, so two names that differ in the case of
// such a letter stay different names.
std::u16string UpperAscii(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = (char16_t)(c - 32);
    return s;
}

// The listener and the broadcaster both build their socket name through here. Upper-casing first
// makes "Foo" and "FOO" lead to the same one.
std::string NameKey(const std::u16string& name) {
    return UserObjectKey(Utf16ToUtf8(UpperAscii(name)));
}

// SendMessageTimeoutW takes this form apart again when it walks the socket folder, so the prefix
// and the decimal digits must stay in step with it.
std::string WindowSocketName(DWORD window) {
    return "hwnd-" + std::to_string(window);
}

// ---- the process's listeners ----------------------------------------------------

struct Listener {
    int fd = -1;
    std::string path;
    HWND hwnd = nullptr;  // an exposed window
    std::u16string name;  // or a registered message name (upper case)
    std::set<UINT> messages;
};

// mu guards the maps, closing, workers, settings and idle. It is not held while a message is
// delivered or an answer awaited, because a window procedure may call back into functions that
// take it.
struct Hub {
    std::mutex mu;
    std::map<HWND, Listener> windows;
    std::map<std::u16string, Listener> names;
    // The service thread may be inside poll on these descriptors. Closed elsewhere, a number could
    // be reused for another file while it is still being polled.
    std::vector<int> closing; // listeners the service thread closes when it wakes
    // wake[0] is polled beside the listeners and wake[1] is written by Wake. The pipe is made once
    // and kept.
    int wake[2] = {-1, -1};
    bool serving = false;
    bool cleanupSet = false;
    int workers = 0;
    ProcessMessageSettings settings;
    // Keyed by the target window, at most four for one window. A connection is taken out while it
    // is in use, so two threads do not mix their frames on it.
    std::multimap<DWORD, int> idle; // connections of this process's senders
};

// Outlives every static destructor: the service thread may still run at exit.
Hub& H() {
    static auto* h = new Hub;
    return *h;
}

// Follows the size of Hub::windows and is changed under the hub's lock. DropGoneExposedWindows
// reads it without the lock, to return at once when nothing is exposed.
std::atomic<int> g_exposed{0};

// One thread serves one connection. A connection accepted while 64 are being served is closed at
// once.
constexpr int kMaxWorkers = 64;
// A sender may keep its connection in Hub::idle for longer than this. It then finds it closed at
// its next message and connects again.
constexpr int kIdleMs = 30000;
constexpr int kAnswerWriteMs = 5000;

// Removes just the files. The descriptors are left to the end of the process, since the service
// thread may still be polling them.
void RemoveSocketFiles() {
    Hub& h = H();
    std::lock_guard<std::mutex> lock(h.mu);
    for (auto& [hwnd, l] : h.windows) unlink(l.path.c_str());
    for (auto& [name, l] : h.names) unlink(l.path.c_str());
}

// The byte has no meaning of its own. The write may fail when the pipe is full, which does no
// harm: a full pipe wakes the poll as well.
void Wake(Hub& h) {
    if (h.wake[1] >= 0) {
        const char c = 1;
        (void)!write(h.wake[1], &c, 1);
    }
}

void Serve(int fd, Listener who);
void ServiceLoop();

// Under the lock: the service thread runs, and the socket files go when the
// process ends.
bool StartServiceLocked(Hub& h) {
    // Set before the rest can fail, so that a later attempt does not register the clean-up twice.
    if (!h.cleanupSet) {
        h.cleanupSet = true;
        std::atexit(RemoveSocketFiles);
    }
    if (h.serving) return true;
    // A pipe left from an attempt whose thread did not start is used again. Non-blocking ends let
    // ServiceLoop drain the pipe without getting stuck in read.
    if (h.wake[0] < 0 && pipe2(h.wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    try {
        std::thread(ServiceLoop).detach();
    } catch (...) {
        // std::thread throws when the system cannot start one. serving stays false, so the next
        // listener tries again.
        return false;
    }
    h.serving = true;
    return true;
}

void ServiceLoop() {
    Hub& h = H();
    // polls and who run side by side: who[i] is the listener behind polls[i]. Both are copies, so
    // the maps may change while poll sleeps without the lock.
    std::vector<pollfd> polls;
    std::vector<Listener> who;
    for (;;) {
        polls.clear();
        who.clear();
        {
            std::lock_guard<std::mutex> lock(h.mu);
            // No poll is under way at this point, and the lists built next no longer hold these
            // listeners.
            for (int fd : h.closing) close(fd);
            h.closing.clear();
            polls.push_back(pollfd{h.wake[0], POLLIN, 0});
            // An empty entry for the wake pipe keeps the indexes of the two lists equal.
            who.emplace_back();
            for (auto& [hwnd, l] : h.windows) {
                polls.push_back(pollfd{l.fd, POLLIN, 0});
                who.push_back(l);
            }
            for (auto& [name, l] : h.names) {
                polls.push_back(pollfd{l.fd, POLLIN, 0});
                who.push_back(l);
            }
        }
        const int n = poll(polls.data(), polls.size(), -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (polls[0].revents) {
            char buf[64];
            // Drains what several Wake calls may have left; otherwise the next poll would return
            // at once for an old byte.
            while (read(h.wake[0], buf, sizeof buf) > 0) {
            }
            // The copied lists may hold a listener that now waits in closing. A connection waiting
            // on one that remains is not lost, as the next poll reports it again.
            continue; // the listeners changed: look again
        }
        for (size_t i = 1; i < polls.size(); ++i) {
            if (!(polls[i].revents & POLLIN)) continue;
            // A peer of another user is refused here, by its credentials.
            const int fd = UserSocketAccept(polls[i].fd, 0);
            if (fd < 0) continue;
            bool start = false;
            {
                std::lock_guard<std::mutex> lock(h.mu);
                if (h.workers < kMaxWorkers) {
                    // Counted before the thread exists, so that the limit holds while threads are
                    // still starting. Serve takes it back at its end, or the catch below when no
                    // thread was made.
                    ++h.workers;
                    start = true;
                }
            }
            if (start) {
                try {
                    std::thread(Serve, fd, who[i]).detach();
                } catch (...) {
                    std::lock_guard<std::mutex> lock(h.mu);
                    --h.workers;
                    start = false;
                }
            }
            if (!start) UserSocketClose(fd);
        }
    }
}

// A listening socket of the name (exclusive: another process's live one stays).
Listener MakeListener(const std::string& socketName) {
    // fd stays -1 when no socket could be made, which is what the callers test. They also fill in
    // hwnd or name, the part that tells Deliver which kind of listener it is.
    Listener l;
    std::string path;
    if (!UserSocketPath(socketName, path)) return l;
    l.fd = UserSocketListenExclusive(path);
    if (l.fd >= 0) {
        // The peer may have left between poll and accept. On a blocking socket that accept could
        // hold up the service thread and with it the other listeners.
        fcntl(l.fd, F_SETFL, fcntl(l.fd, F_GETFL) | O_NONBLOCK);
        l.path = path;
    }
    return l;
}

// ---- delivery -----------------------------------------------------------------

struct Answer {
    uint32_t status;
    // What the window procedure returned, widened to 64 bits; 0 for broadcasts and refusals.
    uint64_t result;
};

// The handles are gathered first and the messages sent afterwards, so window procedures do not run
// in the middle of the enumeration.
std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> tops;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            ((std::vector<HWND>*)p)->push_back(h);
            return TRUE;
        },
        (LPARAM)&tops);
    return tops;
}

// Sends or posts a broadcast to the process's own top-level windows; false when one
// of them denied a query.
bool BroadcastHere(DWORD flags, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Posting does not wait for answers, so a query that is posted cannot be denied here.
    if (flags & BSF_POSTMESSAGE) {
        PostMessageW(HWND_BROADCAST, msg, wParam, lParam);
        return true;
    }
    for (HWND top : TopLevelWindows()) {
        const LRESULT r = SendMessageW(top, msg, wParam, lParam);
        // The first denial ends the broadcast: the windows after it do not get the message.
        if ((flags & BSF_QUERY) && r == BROADCAST_QUERY_DENY) return false;
    }
    return true;
}

Answer Deliver(const Listener& who, const ProcessFrame& f) {
    const Answer refused{Refused, 0};
    if (f.kind == ProcessFrame::Window) {
        // A listener for a name has no hwnd, so a window frame sent to it is refused here. The
        // target must also equal the low 32 bits of the listener's own handle.
        if (!who.hwnd || f.target != (DWORD)(uintptr_t)who.hwnd) return refused;
        {
            Hub& h = H();
            std::lock_guard<std::mutex> lock(h.mu);
            // Asks the hub and not who, a copy made before the connection was accepted:
            // ExposeWindow may have replaced the message set since, or the window may be exposed
            // no longer. The lock ends before SendMessageW, because the window's thread may itself
            // wait for it.
            auto it = h.windows.find(who.hwnd);
            if (it == h.windows.end() || !it->second.messages.count(f.msg)) return refused;
        }
        // The parameter would be an address in the sender's memory. WM_COPYDATA is let through
        // because its bytes came along in the frame.
        if (f.msg != WM_COPYDATA && ui::MessageCarriesPointer(f.msg)) return refused;
        if (!IsWindow(who.hwnd)) return refused;
        LRESULT r;
        if (f.msg == WM_COPYDATA) {
            // dwData travelled in lParam. The structure and the bytes it points to live until
            // Deliver returns, so a window procedure must copy what it wants to keep.
            COPYDATASTRUCT cds{(ULONG_PTR)f.lParam, (DWORD)f.data.size(),
                               f.data.empty() ? nullptr : (PVOID)f.data.data()};
            r = SendMessageW(who.hwnd, WM_COPYDATA, (WPARAM)f.wParam, (LPARAM)&cds);
        } else {
            r = SendMessageW(who.hwnd, f.msg, (WPARAM)f.wParam, (LPARAM)f.lParam);
        }
        return Answer{Delivered, (uint64_t)r};
    }
    if (who.name.empty()) return refused;
    // In a broadcast frame msg is the length of the name, not a message number, and data holds the
    // name at two bytes a unit. The reader has already checked that the two agree.
    std::u16string name(f.data.size() / 2, u'\0');
    std::memcpy(name.data(), f.data.data(), name.size() * 2);
    if (UpperAscii(name) != who.name) return refused;
    // The number of a registered message may differ between processes, so the name is sent and
    // turned into this process's number here.
    const UINT local = RegisterWindowMessageW(name.c_str());
    if (!local) return refused;
    // For a broadcast, target carries the BSF flags of the sender. Denied can come back just when
    // BSF_QUERY is among them.
    return Answer{BroadcastHere(f.target, local, (WPARAM)f.wParam, (LPARAM)f.lParam) ? Delivered : Denied, 0};
}

bool WriteAnswer(int fd, const Answer& a) {
    uint8_t out[kAnswer];
    Put32(out, kAnswerMagic);
    Put32(out + 4, a.status);
    Put64(out + 8, a.result);
    return UserSocketWrite(fd, out, sizeof out, kAnswerWriteMs);
}

// One peer's connection: frames in, answers out, until it closes, idles too long
// or sends what the layout does not allow.
void Serve(int fd, Listener who) {
    Hub& h = H();
    size_t limit;
    {
        std::lock_guard<std::mutex> lock(h.mu);
        // Read once for the connection: a new limit applies to connections whose service starts
        // later.
        limit = h.settings.maxCopyData;
    }
    ProcessFrameReader reader(limit);
    std::vector<uint8_t> buf(64 * 1024);
    bool open = true;
    while (open) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, kIdleMs);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        size_t at = 0;
        // One recv may bring several frames or parts of them. Two window frames without data
        // arrive as 80 bytes: Feed uses 40, the frame is answered, then the other 40 are fed.
        while (open && at < (size_t)n) {
            size_t used = 0;
            const ProcessFrameReader::Result res = reader.Feed(buf.data() + at, (size_t)n - at, &used);
            at += used;
            if (res == ProcessFrameReader::Ready) {
                // Take resets the reader. Without it Feed would go on answering Ready and use no
                // bytes, and this loop would not end.
                open = WriteAnswer(fd, Deliver(who, reader.Take()));
            } else if (res == ProcessFrameReader::TooLarge) {
                // Sent as soon as the head is known, without waiting for the data. The connection
                // must then close, since the unread data would be taken for the next head.
                WriteAnswer(fd, Answer{Refused, 0});
                open = false;
            } else if (res == ProcessFrameReader::Bad) {
                open = false;
            }
        }
    }
    UserSocketClose(fd);
    std::lock_guard<std::mutex> lock(h.mu);
    --h.workers;
}

// ---- sending ------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds and gives 0 from the deadline on, so the results can serve
// directly as time-outs.
int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? (int)left : 0;
}

// Sends the frame on the connection and reads the answer: 1 answered, 0 the peer
// closed without answering, -1 failure or time-out.
int Exchange(int fd, const std::vector<uint8_t>& bytes, Clock::time_point deadline, Answer* a) {
    // Writing and reading share one deadline: with 5000 ms to go, a write that takes 300 leaves
    // 4700 for the answer.
    const bool written = UserSocketWrite(fd, bytes.data(), bytes.size(), MsLeft(deadline));
    // A refusal may stand ready although the rest of the frame was not taken.
    uint8_t in[kAnswer];
    const int r = UserSocketRead(fd, in, sizeof in, written ? MsLeft(deadline) : 0);
    // A failed write counts as a closed peer, so a kept connection gets its second try in
    // SendToProcessWindow. After a complete write, a read that fails or runs out of time gives -1,
    // and the message is not sent again.
    if (r != 1) return r == 0 || !written ? 0 : -1;
    if (Get32(in) != kAnswerMagic) return 0;
    a->status = Get32(in + 4);
    a->result = Get64(in + 8);
    return 1;
}

} // namespace

// ---- frames -------------------------------------------------------------------

std::vector<uint8_t> EncodeProcessFrame(const ProcessFrame& f) {
    // Filled with zeros first: Feed rejects a head whose reserved bytes 5 to 7 and 36 to 39 are
    // not zero. Three bytes of data make a frame of 43.
    std::vector<uint8_t> out(kHead + f.data.size(), 0);
    Put32(&out[0], kRequestMagic);
    out[4] = f.kind;
    Put32(&out[8], f.target);
    Put32(&out[12], f.msg);
    Put64(&out[16], f.wParam);
    Put64(&out[24], f.lParam);
    Put32(&out[32], (uint32_t)f.data.size());
    if (!f.data.empty()) std::memcpy(&out[kHead], f.data.data(), f.data.size());
    return out;
}

// maxData limits copy data; the name in a broadcast is held to kMaxName instead.
ProcessFrameReader::ProcessFrameReader(size_t maxData) : m_max(maxData) {
    m_head.reserve(kHead);
}

// Takes a frame in pieces of whatever size, head first, then data. It stops at the end of one
// frame, so bytes may be left over: used tells how many were taken, and the caller feeds the rest
// after Take.
ProcessFrameReader::Result ProcessFrameReader::Feed(const uint8_t* data, size_t size, size_t* used) {
    *used = 0;
    // These two states are final. Nothing after a bad or oversized frame shows where the next one
    // starts.
    if (m_state == Bad || m_state == TooLarge) return m_state;
    if (m_state == Ready) return Ready; // Take first
    if (!m_haveHead) {
        // With pieces of 30 and 30 bytes, the first gives 30 and NeedMore; the second gives the
        // missing 10 and leaves 20 for the data.
        const size_t take = std::min(kHead - m_head.size(), size);
        m_head.insert(m_head.end(), data, data + take);
        *used += take;
        data += take;
        size -= take;
        if (m_head.size() < kHead) return NeedMore;
        const uint8_t* p = m_head.data();
        ProcessFrame f;
        f.kind = p[4];
        f.target = Get32(p + 8);
        f.msg = Get32(p + 12);
        f.wParam = Get64(p + 16);
        f.lParam = Get64(p + 24);
        m_dataBytes = Get32(p + 32);
        const bool reservedClear = p[5] == 0 && p[6] == 0 && p[7] == 0 && Get32(p + 36) == 0;
        bool ok = Get32(p) == kRequestMagic && reservedClear;
        if (ok && f.kind == ProcessFrame::Window) {
            // Only copy data carries bytes.
            if (f.msg != WM_COPYDATA && m_dataBytes != 0) ok = false;
            // Checked before the reserve below, so that a length named by the peer does not claim
            // memory beyond the limit.
            if (ok && m_dataBytes > m_max) return m_state = TooLarge;
        } else if (ok && f.kind == ProcessFrame::Broadcast) {
            // A name of 3 units must come with 6 bytes. An empty name is bad.
            ok = f.msg >= 1 && f.msg <= kMaxName && m_dataBytes == 2 * f.msg;
        } else {
            ok = false;
        }
        if (!ok) return m_state = Bad;
        m_frame = std::move(f);
        m_frame.data.reserve(m_dataBytes);
        m_haveHead = true;
    }
    // Without data this takes nothing and the frame is Ready in the call that completed its head.
    const size_t take = std::min((size_t)m_dataBytes - m_frame.data.size(), size);
    m_frame.data.insert(m_frame.data.end(), data, data + take);
    *used += take;
    if (m_frame.data.size() < m_dataBytes) return NeedMore;
    if (m_frame.kind == ProcessFrame::Broadcast) {
        // A name holds no NUL.
        for (size_t i = 0; i + 1 < m_frame.data.size(); i += 2)
            if (!m_frame.data[i] && !m_frame.data[i + 1]) return m_state = Bad;
    }
    return m_state = Ready;
}

// Before Ready it gives an empty frame and leaves the partly read one alone. Otherwise it clears
// the reader for the next frame on the same connection.
ProcessFrame ProcessFrameReader::Take() {
    ProcessFrame f;
    if (m_state != Ready) return f;
    f = std::move(m_frame);
    m_frame = ProcessFrame{};
    m_head.clear();
    m_haveHead = false;
    m_dataBytes = 0;
    m_state = NeedMore;
    return f;
}

// ---- settings and exposure --------------------------------------------------------

ProcessMessageSettings GetProcessMessageSettings() {
    Hub& h = H();
    std::lock_guard<std::mutex> lock(h.mu);
    return h.settings;
}

void SetProcessMessageSettings(const ProcessMessageSettings& settings) {
    Hub& h = H();
    std::lock_guard<std::mutex> lock(h.mu);
    h.settings = settings;
}

// Exposing a window again keeps its socket and replaces its message set.
bool ExposeWindow(HWND hwnd, const UINT* messages, size_t count) {
    DWORD pid = 0;
    if (!IsWindow(hwnd) || (GetWindowThreadProcessId(hwnd, &pid), pid != GetCurrentProcessId())) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Hub& h = H();
    std::lock_guard<std::mutex> lock(h.mu);
    auto it = h.windows.find(hwnd);
    if (it == h.windows.end()) {
        Listener l = MakeListener(WindowSocketName((DWORD)(uintptr_t)hwnd));
        if (l.fd < 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        if (!StartServiceLocked(h)) {
            // The listener is not in the map yet, so the service thread has not seen it and it may
            // be closed right here.
            UserSocketClose(l.fd);
            unlink(l.path.c_str());
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        l.hwnd = hwnd;
        it = h.windows.emplace(hwnd, std::move(l)).first;
        ++g_exposed;
    }
    // Replaced, not merged: {A, B} followed by {C} leaves C alone. Open connections follow at
    // their next frame, as Deliver looks the set up each time.
    it->second.messages.clear();
    for (size_t i = 0; i < count; ++i) it->second.messages.insert(messages[i]);
    Wake(h);
    return true;
}

bool ExposeWindow(HWND hwnd, std::initializer_list<UINT> messages) {
    return ExposeWindow(hwnd, messages.begin(), messages.size());
}

bool UnexposeWindow(HWND hwnd) {
    Hub& h = H();
    std::lock_guard<std::mutex> lock(h.mu);
    auto it = h.windows.find(hwnd);
    if (it == h.windows.end()) return false;
    // The file goes first, so no new sender finds it. Connections already open stay, but Deliver
    // refuses their frames once the window is out of the map.
    unlink(it->second.path.c_str());
    h.closing.push_back(it->second.fd);
    h.windows.erase(it);
    --g_exposed;
    Wake(h);
    return true;
}

bool SendToProcessWindow(DWORD window, UINT msg, WPARAM wParam, LPARAM lParam, DWORD ms,
                         LRESULT* result) {
    if (result) *result = 0;
    ProcessFrame f;
    f.kind = ProcessFrame::Window;
    f.target = window;
    f.msg = msg;
    f.wParam = wParam;
    if (msg == WM_COPYDATA) {
        const auto* cds = (const COPYDATASTRUCT*)lParam;
        if (!cds || (cds->cbData && !cds->lpData)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        // The sender's structure means nothing in the other process, so dwData takes the place of
        // the pointer and the bytes go as data.
        f.lParam = cds->dwData;
        f.data.assign((const uint8_t*)cds->lpData, (const uint8_t*)cds->lpData + cds->cbData);
    } else if (ui::MessageCarriesPointer(msg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    } else {
        f.lParam = (uint64_t)lParam;
    }
    const std::vector<uint8_t> bytes = EncodeProcessFrame(f);
    // An ms of 0 means 5000 here. The deadline is set once and covers both attempts.
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms ? ms : 5000);
    std::string path;
    if (!UserSocketPath(WindowSocketName(window), path)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Hub& h = H();
    // A connection kept from an earlier message may have been closed by its peer
    // since: then once more on a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = -1;
        if (attempt == 0) {
            std::lock_guard<std::mutex> lock(h.mu);
            auto it = h.idle.find(window);
            if (it != h.idle.end()) {
                fd = it->second;
                h.idle.erase(it);
            }
        }
        const bool reused = fd >= 0;
        if (!reused) fd = UserSocketConnect(path);
        if (fd < 0) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        Answer a{};
        const int r = Exchange(fd, bytes, deadline, &a);
        // A kept connection found closed gets one more try. A new one closed without an answer is
        // a refusal, so the second attempt returns from the loop whatever happens.
        if (r == 0 && reused) {
            UserSocketClose(fd);
            continue;
        }
        if (r != 1) {
            UserSocketClose(fd);
            SetLastError(r == 0 ? ERROR_ACCESS_DENIED : ERROR_TIMEOUT);
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(h.mu);
            // Kept whatever the status. If the peer closes it after a refusal, the next message
            // finds that out and connects anew.
            if (h.idle.count(window) < 4)
                h.idle.emplace(window, fd);
            else
                UserSocketClose(fd);
        }
        if (a.status != Delivered) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        if (result) *result = (LRESULT)a.result;
        return true;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

namespace ui {

void DropGoneExposedWindows() {
    if (g_exposed.load() == 0) return;
    Hub& h = H();
    std::lock_guard<std::mutex> lock(h.mu);
    bool changed = false;
    for (auto it = h.windows.begin(); it != h.windows.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        unlink(it->second.path.c_str());
        h.closing.push_back(it->second.fd);
        // erase gives the entry that follows, so the loop goes on from there without stepping over
        // one.
        it = h.windows.erase(it);
        --g_exposed;
        changed = true;
    }
    if (changed) Wake(h);
}

void ListenForMessageName(LPCWSTR name16) {
    if (!name16 || !*name16) return;
    const std::u16string name = UpperAscii(name16);
    if (name.size() > kMaxName) return;
    Hub& h = H();
    std::lock_guard<std::mutex> lock(h.mu);
    if (h.names.count(name)) return;
    // The process id in the name lets several processes listen for the same message, each with its
    // own socket file.
    Listener l = MakeListener("msg-" + NameKey(name) + "-" + std::to_string(GetCurrentProcessId()));
    l.name = name;
    // A name the process cannot listen for is still registered; only other
    // processes' broadcasts of it do not arrive.
    if (l.fd < 0 || !StartServiceLocked(h)) {
        if (l.fd >= 0) {
            UserSocketClose(l.fd);
            unlink(l.path.c_str());
        }
        l.fd = -1;
    }
    if (l.fd >= 0) {
        h.names.emplace(name, std::move(l));
        Wake(h);
    }
}

} // namespace ui

} // namespace xeport

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT ms,
                            DWORD_PTR* result) {
    using namespace xeport;
    if (hwnd != HWND_BROADCAST) return ui::SendTimed(hwnd, msg, wParam, lParam, flags, ms, result);
    if (result) *result = 0;
    // The answers of the single windows are dropped: a broadcast leaves *result at 0 and returns 1
    // whatever they said.
    for (HWND top : TopLevelWindows()) ui::SendTimed(top, msg, wParam, lParam, flags, ms, nullptr);
    if (msg != WM_COPYDATA) return 1;
    std::string folder;
    std::vector<std::string> entries;
    if (!UserSocketFolder(folder) || !FolderNames(folder.c_str(), entries)) return 1;
    for (const std::string& entry : entries) {
        if (entry.compare(0, 5, "hwnd-") != 0) continue;
        const std::string digits = entry.substr(5);
        char* end = nullptr;
        const unsigned long window = std::strtoul(digits.c_str(), &end, 10);
        // "hwnd-123" gives 123. "hwnd-12x" stops at the x and is passed over, as are an empty
        // number and 0.
        if (digits.empty() || *end || window == 0 || window > 0xFFFFFFFFul) continue;
        // A window this process exposes is its own (handles repeat between processes,
        // exposure does not): its top-level windows had theirs above.
        {
            Hub& h = H();
            std::lock_guard<std::mutex> lock(h.mu);
            if (h.windows.count((HWND)(uintptr_t)window)) continue;
        }
        LRESULT answer = 0;
        // SendToProcessWindow would take 0 for its default of 5000 ms, so the shortest wait is
        // asked for instead. Windows that refuse or do not answer are passed over.
        SendToProcessWindow((DWORD)window, WM_COPYDATA, wParam, lParam, ms ? ms : 1, &answer);
    }
    return 1;
}

LONG BroadcastSystemMessageW(DWORD flags, LPDWORD recipients, UINT msg, WPARAM wParam, LPARAM lParam) {
    using namespace xeport;
    const DWORD known = BSF_QUERY | BSF_IGNORECURRENTTASK | BSF_FLUSHDISK | BSF_NOHANG | BSF_POSTMESSAGE |
                        BSF_FORCEIFHUNG | BSF_NOTIMEOUTIFNOTHUNG | BSF_ALLOWSFW | BSF_SENDNOTIFYMESSAGE;
    if (flags & ~known) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (ui::MessageCarriesPointer(msg)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return -1;
    }
    if (recipients) {
        const DWORD want = *recipients;
        *recipients = BSM_APPLICATIONS;
        // Applications are the one kind of recipient served. A call for others alone sends nothing
        // and still counts as done.
        if (want != BSM_ALLCOMPONENTS && !(want & BSM_APPLICATIONS)) return 1;
    }
    // This process is asked first. Its denial ends the call before other processes hear of the
    // message.
    if (!(flags & BSF_IGNORECURRENTTASK) && !BroadcastHere(flags, msg, wParam, lParam)) return 0;
    WCHAR name[kMaxName + 1];
    // Registered messages start at 0xC000, and their names are read back by number.
    const int length = msg >= 0xC000 ? GetClipboardFormatNameW(msg, name, kMaxName + 1) : 0;
    if (length <= 0) return 1; // only registered messages mean the same elsewhere
    std::string folder;
    std::vector<std::string> entries;
    if (!UserSocketFolder(folder) || !FolderNames(folder.c_str(), entries)) return 1;
    const std::string prefix = "msg-" + NameKey(std::u16string(name, (size_t)length)) + "-";
    ProcessFrame f;
    f.kind = ProcessFrame::Broadcast;
    // That flag concerned this process. Passed on, the others are part of what BroadcastHere reads
    // in the receiver.
    f.target = flags & ~(DWORD)BSF_IGNORECURRENTTASK;
    f.msg = (uint32_t)length;
    f.wParam = wParam;
    f.lParam = (uint64_t)lParam;
    f.data.resize((size_t)length * 2);
    for (int i = 0; i < length; ++i) {
        // Low byte first: u'A' becomes 41 00.
        f.data[(size_t)i * 2] = (uint8_t)(name[i] & 0xFF);
        f.data[(size_t)i * 2 + 1] = (uint8_t)(name[i] >> 8);
    }
    const std::vector<uint8_t> bytes = EncodeProcessFrame(f);
    DWORD waitMs = GetProcessMessageSettings().broadcastTimeoutMs;
    // The wait applies to one process at a time. With 1000 ms, three processes that do not answer
    // can take about three seconds.
    if ((flags & BSF_NOHANG) && waitMs > 1000) waitMs = 1000;
    const DWORD self = GetCurrentProcessId();
    for (const std::string& entry : entries) {
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = entry.substr(prefix.size());
        char* end = nullptr;
        const unsigned long pid = std::strtoul(digits.c_str(), &end, 10);
        // This process had its turn above, or was left out on request.
        if (digits.empty() || *end || pid == self) continue;
        const std::string path = folder + "/" + entry;
        const int fd = UserSocketConnect(path);
        if (fd < 0) {
            // What a process that ended without its clean-up left.
            if (ProcessIsGone((DWORD)pid)) unlink(path.c_str());
            continue;
        }
        Answer a{};
        const int r = Exchange(fd, bytes, Clock::now() + std::chrono::milliseconds(waitMs), &a);
        UserSocketClose(fd);
        // Silence and refusal do not count as a denial; an answer of Denied to a query does, and
        // the remaining processes are then not asked.
        if (r == 1 && a.status == Denied && (flags & BSF_QUERY)) return 0;
    }
    return 1;
}
