// Asynchronous properties: each transfer reads its path on a detached thread of its
// own and posts its end to a message window of the thread that opened it; that window
// hands the data to the property, unless the property stopped the transfer meanwhile.
// The thread shares only its transfer record with the property, never the property.
#include <xeport/mfcctl.h>
#include <xeport/thread.h>
#include <xeport/threadid.h>
#include <xeport/user.h>
#include <xeport/userclass.h>
#include <xeport/winmsg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// Open makes a transfer record, gives it a fresh serial and starts Run with it; Run reads the
// bytes, stores them under the record's lock and posts the serial to the window. XeDataPathWindow
// passes that serial to Finished, which moves the bytes into the property and calls the
// notification methods. Read and Seek then work on the stored bytes through one shared position.
// Finished runs only while the opening thread dispatches messages, so data never arrives inside
// Open itself.
constexpr UINT kFinished = WM_APP + 0x1D5;
// How long a property that goes waits for the thread of the transfer it stopped.
constexpr auto kEndWait = std::chrono::seconds(1);

// Open copies this into each transfer, so a new limit affects only transfers opened later.
std::atomic<size_t> g_limit{16u << 20};

} // namespace

// Shared ownership lets the record outlive whichever side lets go first. Path, limit, window and
// serial are set before the thread starts and only read afterwards; lock guards finished, result
// and bytes, while cancel is atomic because it is set without the lock.
struct CDataPathProperty::Transfer {
    std::u16string path;
    size_t limit = 0;
    HWND window = nullptr;
    ULONGLONG serial = 0;
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
    HRESULT result = E_PENDING;
    std::vector<BYTE> bytes;
};

struct XeDataPathWindow {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kFinished) {
            if (auto* owner =
                    reinterpret_cast<CDataPathProperty*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
                owner->Finished((ULONGLONG)wParam);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

namespace {

// The context is a heap-allocated shared_ptr that this thread owns: it copies the pointer, then
// deletes the holder.
void Run(void* context) {
    auto* held = static_cast<std::shared_ptr<CDataPathProperty::Transfer>*>(context);
    const std::shared_ptr<CDataPathProperty::Transfer> t = *held;
    delete held;
    std::vector<BYTE> bytes;
    const HRESULT hr = xeport::ReadPathBytes(t->path.c_str(), bytes, t->limit, &t->cancel);
    {
        std::lock_guard<std::mutex> hold(t->lock);
        t->bytes.swap(bytes);
        t->result = hr;
        t->finished = true;
    }
    t->ended.notify_all();
    // A stop that comes after this check still lets the message through; the serial test in
    // Finished drops it.
    if (!t->cancel.load()) PostMessageW(t->window, kFinished, (WPARAM)t->serial, 0);
}

} // namespace

CDataPathProperty::CDataPathProperty(COleControl* control) : m_pControl(control) {}

CDataPathProperty::CDataPathProperty(LPCWSTR path, COleControl* control)
    : m_pControl(control), m_strPath(path ? path : u"") {}

CDataPathProperty::~CDataPathProperty() {
    // Stop resets m_transfer, so the record is kept here for the wait. Stop gets false because a
    // derived class's OnStopBinding can no longer be reached from this destructor.
    const std::shared_ptr<Transfer> t = m_transfer;
    Stop(false);
    if (t) {
        std::unique_lock<std::mutex> hold(t->lock);
        t->ended.wait_for(hold, kEndWait, [&] { return t->finished; });
    }
    if (m_hWnd && IsWindow(m_hWnd)) {
        // Cleared first, so that messages sent during destruction find no owner.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

size_t CDataPathProperty::Limit() {
    return g_limit.load();
}

void CDataPathProperty::SetLimit(size_t bytes) {
    g_limit.store(bytes);
}

BOOL CDataPathProperty::Open(COleControl* control) {
    if (control) m_pControl = control;
    return Open();
}

BOOL CDataPathProperty::Open(LPCWSTR path, COleControl* control) {
    SetPath(path);
    return Open(control);
}

BOOL CDataPathProperty::Open() {
    if (m_strPath.empty()) return FALSE;
    Stop(true);
    ResetData();
    // A window's messages are delivered only on the thread that created it, so another thread
    // needs a window of its own.
    if (m_hWnd &&
        (!IsWindow(m_hWnd) || GetWindowThreadProcessId(m_hWnd, nullptr) != GetCurrentThreadId())) {
        // The window of a thread that no longer opens transfers; its thread drops it.
        m_hWnd = nullptr;
    }
    if (!m_hWnd) {
        LPCWSTR cls = xeport::RegisterLayerClass(u"XeDataPathProperty", &XeDataPathWindow::Proc, 0);
        if (!cls) return FALSE;
        m_hWnd = CreateWindowExW(0, cls, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                 nullptr);
        if (!m_hWnd) return FALSE;
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, (LONG_PTR)this);
    }
    auto t = std::make_shared<Transfer>();
    t->path = m_strPath;
    t->limit = Limit();
    t->window = m_hWnd;
    t->serial = ++m_nSerial;
    auto* held = new std::shared_ptr<Transfer>(t);
    if (xeport::ThreadStartDetached(&Run, held) != 0) {
        // No thread took over the holder, so it is freed here.
        delete held;
        return FALSE;
    }
    // Setting this after the start loses nothing: the end message waits in this thread's own
    // queue.
    m_transfer = t;
    OnStartBinding();
    return TRUE;
}

void CDataPathProperty::Stop(bool notify) {
    if (!m_transfer) return;
    m_transfer->cancel.store(true);
    m_transfer.reset();
    // A message already posted now carries an old serial: stopping transfer 5 makes the number 6,
    // and the next Open uses 7.
    ++m_nSerial;
    if (notify) OnStopBinding(E_ABORT, nullptr);
}

void CDataPathProperty::Close() {
    Stop(true);
    ResetData();
}

BOOL CDataPathProperty::IsTransferring() const {
    return m_transfer ? TRUE : FALSE;
}

void CDataPathProperty::Finished(ULONGLONG serial) {
    if (!m_transfer || serial != m_nSerial) return;
    const std::shared_ptr<Transfer> t = m_transfer;
    // Reset before the notifications, so a handler sees no running transfer and may call Open
    // again.
    m_transfer.reset();
    HRESULT hr;
    {
        std::lock_guard<std::mutex> hold(t->lock);
        m_data.swap(t->bytes);
        hr = t->result;
    }
    m_nPosition = 0;
    if (SUCCEEDED(hr))
        OnDataAvailable((DWORD)m_data.size(), BSCF_FIRSTDATANOTIFICATION |
                                                  BSCF_LASTDATANOTIFICATION |
                                                  BSCF_DATAFULLYAVAILABLE);
    OnStopBinding(hr, nullptr);
}

UINT CDataPathProperty::Read(void* buffer, UINT count) {
    if (!buffer || m_nPosition >= m_data.size()) return 0;
    const size_t n = std::min((size_t)count, m_data.size() - m_nPosition);
    std::memcpy(buffer, m_data.data() + m_nPosition, n);
    m_nPosition += n;
    return (UINT)n;
}

ULONGLONG CDataPathProperty::GetLength() const {
    return m_data.size();
}

ULONGLONG CDataPathProperty::Seek(LONGLONG offset, UINT origin) {
    // Origin 1 counts from the position, 2 from the end, anything else from the start. The result
    // is clamped: with 10 bytes, origin 2 and offset -3 give 7, offset 5 gives 10.
    LONGLONG base = origin == 1 ? (LONGLONG)m_nPosition : origin == 2 ? (LONGLONG)m_data.size() : 0;
    LONGLONG at = base + offset;
    if (at < 0) at = 0;
    if (at > (LONGLONG)m_data.size()) at = (LONGLONG)m_data.size();
    m_nPosition = (size_t)at;
    return m_nPosition;
}

void CDataPathProperty::ResetData() {
    m_data.clear();
    m_data.shrink_to_fit();
    m_nPosition = 0;
}

void CDataPathProperty::OnStartBinding() {}

void CDataPathProperty::OnDataAvailable(DWORD, DWORD) {}

void CDataPathProperty::OnStopBinding(HRESULT, LPCWSTR) {}
