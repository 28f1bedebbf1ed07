// A top form for the edit's tests, fuzz target and benchmark: it has a window of its
// own inside a host window, is built from a document (datasets, variables, script,
// components), and runs its components' events itself, as the single-form hosts have
// them run. The thread's queue is run as a host's loop does, the form window
// pre-translating.
#pragma once

#include <xeport/gditools.h>
#include <xeport/user.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"

class EditHostForm : public Xe_Form {
public:
    EditHostForm(Xe_PlatformGlobal& global, HWND parent) : m_hParent(parent) {
        SetID(u"form");
        m_bEmbedded = 0;
        SetPlatformGlobal(&global);
        SetParentCtx(&global);
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_pContainer = this;
        SetLoginRequired(0);
        m_rect = RECT{0, 0, 600, 440};
    }
    ~EditHostForm() override {
        if (Kept() == this) Kept() = nullptr;
    }
    HWND GetParentWnd() override { return m_hParent; }
    LONG LoadScript(const Xe_WString&) override { return 0; }
    LONG FireEvent(XE_SENDMSG& message) override { return FireCallbackEvent(message); }
    using Xe_Form::FireEvent;

    // Makes the form's window; its handle or null.
    HWND Make() {
        CWnd* window = OnCreateComponent(nullptr, nullptr, 0);
        if (window) window->ShowWindow(SW_SHOW);
        return window ? window->GetSafeHwnd() : nullptr;
    }
    HWND Hwnd() const { return GetFormWnd() ? GetFormWnd()->GetSafeHwnd() : nullptr; }
    // A fresh form from a document: body, the children of its form element; head,
    // elements of the window before it. Started as a loaded form is.
    LONG Build(const std::u16string& body, const std::u16string& script = u"",
               const std::u16string& head = u"") {
        Clear();
        m_formDocument.Clear();
        std::u16string xml = u"<Window>" + head;
        if (!script.empty()) xml += u"<Script><![CDATA[" + script + u"]]></Script>";
        xml += u"<Form>" + body + u"</Form></Window>";
        if (!m_formDocument.LoadXML(Xe_WString(xml.c_str()))) return -1;
        Xe_WString level;
        const LONG result =
            MakeInfo(level, Xe_WString(u"http://h/f.xml"), Xe_WString(u"http://h/a"), 1);
        StartScriptService();
        return result;
    }
    // The form of a document built once and kept for every later call with the same
    // document: its datasets get back the rows they were built with. Fuzz targets
    // reset the form so between inputs instead of building one for each.
    LONG Reuse(const std::u16string& body, const std::u16string& script = u"",
               const std::u16string& head = u"") {
        const std::u16string key = head + u'\x1' + script + u'\x1' + body;
        Xe_DatasetCompList& datasets = GetDatasetList();
        if (key == m_strBuilt && m_nBuilt == 0 && datasets.Count() == m_initial.Count()) {
            for (int i = 0; i < datasets.Count(); ++i)
                if (Xe_DatasetComp* d = datasets.GetItem(i)) {
                    d->AppendMode = 0;
                    d->GetSafeDataset()->Assign(m_initial.GetItem(i));
                }
            return 0;
        }
        m_strBuilt = key;
        m_nBuilt = Build(body, script, head);
        // The kept form is emptied at exit, as a form built per input was after each.
        if (!Kept()) {
            Kept() = this;
            std::atexit([] {
                if (EditHostForm* form = Kept()) {
                    form->Clear();
                    form->m_initial.Clear();
                }
            });
        }
        m_initial.Clear();
        for (int i = 0; i < datasets.Count(); ++i)
            if (Xe_DatasetComp* d = datasets.GetItem(i))
                m_initial.AddDataset(Xe_WString::FromInteger(i), d->GetSafeDataset());
        return m_nBuilt;
    }
    Xe_Component* Part(const WCHAR* id) {
        Xe_ComponentWrapper* wrapper = FindComponent(Xe_WString(id));
        return wrapper ? wrapper->GetComponent() : nullptr;
    }
    HWND Wnd(const WCHAR* id) {
        Xe_Component* part = Part(id);
        return part ? part->GetHandle() : nullptr;
    }

private:
    static EditHostForm*& Kept() {
        static EditHostForm* kept = nullptr;
        return kept;
    }
    HWND m_hParent;
    std::u16string m_strBuilt; // the document Reuse built
    LONG m_nBuilt = -1;
    Xe_DatasetList m_initial{0}; // its datasets as built, in list order
};

// A form of the class on a host window of the calling thread; both go with it.
template <class Form> struct EditHostPlace {
    explicit EditHostPlace(Xe_PlatformGlobal& global) {
        host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                      nullptr, nullptr);
        form = std::make_unique<Form>(global, host.m_hWnd);
        form->Make();
    }
    ~EditHostPlace() {
        form.reset();
        host.DestroyWindow();
    }
    CWnd host;
    std::unique_ptr<Form> form;
};

// A platform global whose per-user settings answer from the caller's table first.
class EditHostGlobal : public Xe_PlatformGlobal {
public:
    std::map<std::u16string, std::u16string> settings;
    Xe_WString GetRegistryValue(const Xe_WString& name) override {
        const auto found = settings.find(std::u16string((const WCHAR*)name));
        if (found != settings.end()) return Xe_WString(found->second.c_str());
        return Xe_PlatformGlobal::GetRegistryValue(name);
    }
};

// A platform global of its own and a form on its host window, with the fixed-metric
// test font in place of every face.
struct EditHostStage {
    EditHostStage() : on(Ready(global)) {}
    static Xe_PlatformGlobal& Ready(Xe_PlatformGlobal& global) {
        xeport::SetFixedTestFont(true);
        global.SetInit(0);
        return global;
    }
    EditHostGlobal global;
    EditHostPlace<EditHostForm> on;
    EditHostForm* form = on.form.get();
};

inline void PumpEditHost() {
    MSG m;
    for (int i = 0; i < 100000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (CWnd::WalkPreTranslateTree(nullptr, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// The whole text of a window, however long.
inline Xe_WString EditHostWindowText(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    Xe_WString text;
    if (WCHAR* buf = text.GetSafeBuffer(n)) {
        GetWindowTextW(hwnd, buf, n + 1);
        text.FreeExtra(-1);
    }
    return text;
}
