// The thread object: main window, message pump with pre-translation, wait cursor.
#include <memory>

#include <xeport/mfc.h>
#include <xeport/winsock.h>

CWinThread::CWinThread() = default;
CWinThread::~CWinThread() = default;

// The application object is the thread object of the thread that made it.
thread_local CWinThread* t_appThread = nullptr;

// The pointer is kept, not owned: the application object must outlive its use on this thread.
// Passing null sends AfxGetThread back to the thread's own default object.
void XeSetAppThread(CWinThread* app) {
    t_appThread = app;
}

CWinThread* AfxGetThread() {
    if (t_appThread) return t_appThread;
    // A thread without an application object gets one on first use, destroyed when the thread
    // ends, so callers can use the result without a null test.
    thread_local std::unique_ptr<CWinThread> t = std::make_unique<CWinThread>();
    return t.get();
}

CWnd* AfxGetMainWnd() {
    return AfxGetThread()->m_pMainWnd;
}

BOOL AfxPreTranslateMessage(MSG* msg) {
    return AfxGetThread()->PreTranslateMessage(msg);
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    if (!msg) return FALSE;
    HWND root = msg->hwnd ? GetAncestor(msg->hwnd, GA_ROOT) : nullptr;
    if (msg->hwnd && CWnd::WalkPreTranslateTree(root, msg)) return TRUE;
    CWnd* main = m_pMainWnd;
    // The walk above ends at the root, so a main window that is the root has already been asked. A
    // main window elsewhere gets its turn here, as it does for thread messages, whose hwnd is
    // null.
    if (main && main->m_hWnd && main->m_hWnd != root && IsWindow(main->m_hWnd))
        return main->PreTranslateMessage(msg);
    return FALSE;
}

BOOL CWinThread::PumpMessage() {
    MSG msg{};
    // Both WM_QUIT (0) and an error (-1) end up as FALSE here; Run tells them apart.
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return FALSE;
    if (!PreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return TRUE;
}

int CWinThread::Run() {
    for (;;) {
        MSG msg{};
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) return (int)msg.wParam;
        if (got < 0) return -1;
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void CWinThread::DoWaitCursor(int code) {
    if (code > 0) {
        if (m_waitCount++ == 0) m_cursorBefore = GetCursor();
    } else if (code < 0) {
        // Calls nest: begin, begin, end, end counts 1, 2, 1, 0, and only the last end puts the
        // saved cursor back. An end without a begin leaves the count at 0.
        if (m_waitCount > 0 && --m_waitCount == 0) {
            SetCursor(m_cursorBefore ? m_cursorBefore : LoadCursorW(nullptr, IDC_ARROW));
            return;
        }
    }
    if (m_waitCount > 0) SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

CWaitCursor::CWaitCursor() {
    AfxGetThread()->DoWaitCursor(1);
}
CWaitCursor::~CWaitCursor() {
    AfxGetThread()->DoWaitCursor(-1);
}
void CWaitCursor::Restore() {
    AfxGetThread()->DoWaitCursor(0);
}

BOOL AfxSocketInit() {
    WSADATA data{};
    return WSAStartup(0x0202, &data) == 0 ? TRUE : FALSE;
}
