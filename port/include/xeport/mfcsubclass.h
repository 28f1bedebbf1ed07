// Window subclassing for objects that are not the window's own: a hook object sees
// every message of a window before the window does and passes it on with Default.
// Several hooks may sit on one window, the last hooked first; the window's own
// procedure comes last. A hook comes off by HookWindow(nullptr), and every hook of
// a window comes off by itself after the window's WM_NCDESTROY.
#pragma once

#include "xeport/mfc.h"

class XE_PORT_MFC_API CSubclassWnd : public CObject {
public:
    CSubclassWnd() = default;
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;
    ~CSubclassWnd() override; // unhooks

    // Hooks the window (null unhooks); FALSE for a window that is not one.
    virtual BOOL HookWindow(HWND hwnd);
    BOOL HookWindow(CWnd* wnd) { return HookWindow(wnd ? wnd->m_hWnd : nullptr); }
    BOOL IsHooked() const { return m_hWnd != nullptr; }
    HWND GetHookedWindow() const { return m_hWnd; }

protected:
    // The hook's handling of a message; the base passes it on.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Passes the message being handled to the next hook, or to the window.
    LRESULT Default();

    HWND m_hWnd = nullptr;

private:
    friend struct SubclassChain;
    CSubclassWnd* m_pNext = nullptr; // the hook called after this one
};
