// A component module of the splitter tests: "XeTestEdit", a plain component with a
// child window of its own, placed and moved by the component base as an edit is. It
// stands in for the edit component on forms with splitters.
#include <xeport/mfc.h>
#include <xeport/user.h>

#include "Xe_Component.h"
#include "Xe_StrFunc.h"

namespace {

const WCHAR kClassName[] = u"XeTestEdit";

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The class names a procedure of this module, so it leaves with the module.
struct WindowClassLife {
    bool registered = false;
    ~WindowClassLife() {
        if (registered) UnregisterClassW(kClassName, nullptr);
    }
} g_windowClass;

const WCHAR* WindowClass() {
    if (!g_windowClass.registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = kClassName;
        g_windowClass.registered = RegisterClassW(&wc) != 0;
    }
    return g_windowClass.registered ? kClassName : nullptr;
}

class TestEdit : public Xe_Component {
public:
    TestEdit() { SetComponentStyle(XE_COMSTYLE_WINDOW); }
    ~TestEdit() override {
        if (m_wnd.GetSafeHwnd()) m_wnd.DestroyWindow();
    }
    CWnd* OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int controlId) override {
        const RECT r = GetRect();
        if (!m_wnd.GetSafeHwnd() && WindowClass())
            m_wnd.CreateEx(0, WindowClass(), u"", WS_CHILD | WS_VISIBLE, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, GetParentWnd(),
                           (HMENU)(INT_PTR)controlId);
        CreateComponent(m_wnd.GetSafeHwnd() ? &m_wnd : nullptr);
        return m_wnd.GetSafeHwnd() ? &m_wnd : nullptr;
    }
    LONG OnDestroyComponent() override {
        if (m_wnd.GetSafeHwnd()) m_wnd.DestroyWindow();
        return 0;
    }

private:
    CWnd m_wnd;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    if (kind && xe_stricmpW(kind, u"XeTestEdit") == 0)
        return static_cast<Xe_Component*>(new TestEdit);
    return nullptr;
}
}
