// Stand-in for the standard component module while it does not exist: it answers the
// type names "XeEdit", "XeStatic" and "XeButton" with plain components on Xe_Component,
// each with a child window of its own. The window shows the component's text (the
// default property "text", bound by default); a left click on the button raises its
// OnClick. Nothing else of the real components is imitated.
#include <xeport/mfc.h>
#include <xeport/user.h>
#include <xeport/winmsg.h>

#include "XePlatformLib/Xe_Component.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

const int kOnClick = 99907;

enum class Kind { Edit, Static, Button };

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const WCHAR kClassName[] = u"XeStandInComponent";

// The class names a procedure of this module, so it leaves with the module: the
// platform unloads and loads component modules again between runs.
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

class StandInComponent;

// The component's window; a press and release inside a button is its click.
class StandInWnd : public CWnd {
public:
    explicit StandInWnd(StandInComponent* owner) : m_pOwner(owner) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    StandInComponent* m_pOwner;
    bool m_bPressed = false;
};

class StandInComponent : public Xe_Component {
public:
    explicit StandInComponent(Kind kind) : m_kind(kind), m_wnd(this) {
        SetComponentStyle(XE_COMSTYLE_WINDOW);
        SetUseDefaultBind(1);
    }
    ~StandInComponent() override {
        if (m_wnd.GetSafeHwnd()) m_wnd.DestroyWindow();
    }
    CWnd* OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int controlId) override {
        const RECT r = GetRect();
        if (!m_wnd.GetSafeHwnd() && WindowClass())
            m_wnd.CreateEx(0, WindowClass(), m_strText, WS_CHILD | WS_VISIBLE, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, GetParentWnd(),
                           (HMENU)(INT_PTR)controlId);
        CreateComponent(m_wnd.GetSafeHwnd() ? &m_wnd : nullptr);
        return m_wnd.GetSafeHwnd() ? &m_wnd : nullptr;
    }
    LONG OnDestroyComponent() override {
        if (m_wnd.GetSafeHwnd()) m_wnd.DestroyWindow();
        return Xe_Component::OnDestroyComponent();
    }
    bool IsButton() const { return m_kind == Kind::Button; }
    void Click() { FireEvent(kOnClick, nullptr, nullptr); }

private:
    Kind m_kind;
    StandInWnd m_wnd;
};

LRESULT StandInWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pOwner->IsButton()) {
        if (message == WM_LBUTTONDOWN) {
            m_bPressed = true;
        } else if (message == WM_LBUTTONUP && m_bPressed) {
            m_bPressed = false;
            const int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            if (x >= client.left && x < client.right && y >= client.top && y < client.bottom) {
                // The click may close the form and this window with it.
                m_pOwner->Click();
                return 0;
            }
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

bool Named(const char16_t* kind, const char16_t* name) {
    return kind && xe_stricmpW(kind, name) == 0;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    if (Named(kind, u"XeButton")) return static_cast<Xe_Component*>(new StandInComponent(Kind::Button));
    if (Named(kind, u"XeStatic")) return static_cast<Xe_Component*>(new StandInComponent(Kind::Static));
    if (Named(kind, u"XeEdit")) return static_cast<Xe_Component*>(new StandInComponent(Kind::Edit));
    return nullptr;
}
}
