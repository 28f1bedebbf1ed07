// Doubles shared by the component tests: a form that records what its components
// report, and a component that records which of its hooks ran.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include <string>
#include <vector>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_MessageList.h"
#include <xeport/mfc.h>
#include <xeport/user.h>

// A form in system-log mode (unless told otherwise) that keeps each reported code
// with its message arguments.
class RecordingForm : public Xe_Form {
public:
    struct Report {
        int code;
        std::vector<std::u16string> args;
    };

    int IsSystemLogMode() override { return m_bLog; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            Report r{m->GetCode(), {}};
            for (int a = 0; a < m->GetArgCount(); ++a) {
                const Xe_WString* s = m->GetArg(a);
                r.args.push_back(s && !s->IsEmpty() ? std::u16string((const WCHAR*)*s)
                                                    : std::u16string());
            }
            m_reports.push_back(r);
        }
    }
    // Component wrappers given to the form for a test are handed back before it goes.
    ~RecordingForm() override {
        m_components.Clear();
        m_datasets.Clear();
    }

    int Reported(int code) const {
        int n = 0;
        for (const Report& r : m_reports) n += r.code == code;
        return n;
    }

    int m_bLog = 1;
    std::vector<Report> m_reports;
};

// A component that records its hooks and can pretend to have a window.
class HookComponent : public Xe_Component {
public:
    explicit HookComponent(XE_COMSTYLE style = XE_COMSTYLE_WINDOW) { SetComponentStyle(style); }

    CWnd* OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) override {
        ++m_nCreated;
        CreateComponent((CWnd*)nullptr);
        return nullptr;
    }
    LONG OnMoveWindow(const RECT& now, const RECT& before) override {
        ++m_nMoved;
        return m_bBase ? Xe_Component::OnMoveWindow(now, before) : 0;
    }
    LONG OnSetVisible(int visible) override {
        ++m_nShown;
        return m_bBase ? Xe_Component::OnSetVisible(visible) : 0;
    }
    LONG OnRedraw(int erase) override {
        ++m_nRedrawn;
        return m_bBase ? Xe_Component::OnRedraw(erase) : 0;
    }
    LONG OnAmbientPropertyChange(const Xe_WString& name, int, const Xe_VariantList*,
                                 const Xe_Variant&) override {
        m_ambient.push_back(std::u16string((const WCHAR*)name));
        return 0;
    }
    LONG FreeObject() override {
        if (m_pWatch) *m_pWatch |= 1;
        return Xe_Component::FreeObject();
    }
    ~HookComponent() override {
        if (m_pWatch) *m_pWatch |= 2;
    }
    HWND GetHandle() override { return m_hwnd; }

    // Reaches the protected state for checks.
    int ColorSet(int slot) const { return m_bColorSet[slot]; }
    Xe_Container* Container() const { return m_pContainer; }

    int m_nCreated = 0, m_nMoved = 0, m_nShown = 0, m_nRedrawn = 0;
    int m_bBase = 0; // the counted hooks go on to the base behaviour
    std::vector<std::u16string> m_ambient;
    int* m_pWatch = nullptr;
    HWND m_hwnd = nullptr;
};

// The folder of the running program, where the test modules are built.
inline std::u16string BinDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? (size_t)n : 0);
    p = p.substr(0, p.rfind('/'));
    return std::u16string(p.begin(), p.end());
}

inline std::u16string U(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s);
}

// For failure messages: the text with each unit cut to 8 bits.
inline std::string N(const Xe_WString& s) {
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) out += (char)s[i];
    return out;
}

inline Xe_WString Prop(Xe_Object& o, const WCHAR* name) {
    Xe_Variant v;
    o.GetProperty(name, nullptr, v);
    return v.ToString();
}

inline LONG Put(Xe_Object& o, const WCHAR* name, const Xe_Variant& value) {
    return o.SetProperty(name, nullptr, value);
}

// A plain window class of the layer, registered once.
inline LPCWSTR PlainClass() {
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeTestPlain";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    return u"XeTestPlain";
}

// A windowed component whose window is a child of a given parent.
class WindowComponent : public HookComponent {
public:
    explicit WindowComponent(HWND parent, XE_COMSTYLE style = XE_COMSTYLE_WINDOW)
        : HookComponent(style), m_parent(parent) {}
    ~WindowComponent() override { m_wnd.DestroyWindow(); }
    CWnd* OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int id) override {
        ++m_nCreated;
        m_wnd.CreateEx(0, PlainClass(), u"", WS_CHILD, 0, 0, 10, 10, m_parent, (HMENU)(INT_PTR)id);
        CreateComponent(&m_wnd);
        return &m_wnd;
    }
    HWND GetHandle() override { return Xe_Component::GetHandle(); }
    CWnd m_wnd;
    HWND m_parent;
};
