// Helpers of the splitter tests: a form with a window of its own, built from a document
// whose splitters and edits the library loaded by name makes; a host that records each
// script event the form raises, with its arguments, and answers what the test scripted;
// the mouse driven through the layer's injected input; and a pinned clock that the tests
// move.
#pragma once

#include <gtest/gtest.h>
#include <xeport/clock.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "components/XeSplit/Xe_Split.h"
#include "components/XeSplit/Xe_SplitJoint.h"
#include "comm_doubles.h"
#include "recording_host.h"
#include "table_fixtures.h"
#include "xe_bin_dir.h"

namespace splittest {

using xecomtest::U8;

// Each event the form hands to its host, as "function(arg,arg,...)" with the function
// named in the document; the answer scripted for the function, if any, is returned.
class EventHost : public RecordingHost {
public:
    LONG OnCallEvent(XE_SENDMSG& message, Xe_Container*) override {
        const std::string function = U8(message.strFunction);
        std::string line = function + "(";
        for (int i = 0; message.pArgs && i < message.pArgs->Count(); ++i)
            line += (i ? "," : "") + U8(message.pArgs->GetItem(i)->ToString());
        events.push_back(line + ")");
        auto answer = answers.find(function);
        if (answer != answers.end()) message.returnValue = Xe_Variant(answer->second.c_str());
        if (onEvent) onEvent(function);
        return 0;
    }
    // The events of one function, in order.
    std::vector<std::string> Of(const std::string& function) const {
        std::vector<std::string> found;
        for (const std::string& e : events)
            if (e.compare(0, function.size() + 1, function + "(") == 0) found.push_back(e);
        return found;
    }
    std::vector<std::string> events;
    std::map<std::string, std::u16string> answers;
    // Runs inside each event, after it was recorded: the test acting as the handler.
    std::function<void(const std::string&)> onEvent;
};

// One coded message a component reported, with its arguments.
struct Reported {
    int code;
    std::vector<std::string> args;
};

// A top form with a window of its own inside a host window, built from a document.
class SplitForm : public commtest::CommForm {
public:
    SplitForm(commtest::CommPlatformGlobal& global, HWND parent)
        : CommForm(global), m_hParent(parent) {
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_pContainer = this;
        SetLoginRequired(0);
        m_rect = RECT{0, 0, 600, 440};
    }
    HWND GetParentWnd() override { return m_hParent; }
    int IsSystemLogMode() override { return logging; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            splittest::Reported r{m->GetCode(), {}};
            for (int a = 0; a < m->GetArgCount(); ++a)
                r.args.push_back(m->GetArg(a) ? U8(*m->GetArg(a)) : std::string());
            reports.push_back(r);
        }
    }
    LONG LoadScript(const Xe_WString&) override { return 0; }
    LONG OnMoveComponent(const Xe_WString& id, int left, int top, int width, int height) override {
        if (onMove) onMove(U8(id), RECT{left, top, left + width, top + height});
        return 0;
    }
    HWND Make() {
        CWnd* window = OnCreateComponent(nullptr, nullptr, 0);
        return window ? window->GetSafeHwnd() : nullptr;
    }
    HWND Hwnd() const { return GetFormWnd() ? GetFormWnd()->GetSafeHwnd() : nullptr; }
    // Builds the children and starts the form, as a form whose document arrived does.
    LONG Build(const std::u16string& children) {
        DestroyComponentAll();
        m_formDocument.Clear();
        const std::u16string xml = u"<Window><Form>" + children + u"</Form></Window>";
        m_formDocument.LoadXML(Xe_WString(xml.c_str()));
        Xe_WString level;
        const LONG result =
            MakeInfo(level, Xe_WString(u"http://h/f.xml"), Xe_WString(u"http://h/a"), 1);
        // The extent the form's scroll range and the splitters' limits are made of.
        ReCalcCompRect();
        m_nLoadState = XE_CONTAINER_STARTED;
        FireStartEventForComponent(nullptr, nullptr);
        return result;
    }
    Xe_Component* Part(const char16_t* id) {
        Xe_ComponentWrapper* wrapper = FindComponent(Xe_WString(id));
        return wrapper ? wrapper->GetComponent() : nullptr;
    }
    int Count(int code) const {
        int n = 0;
        for (const splittest::Reported& r : reports) n += r.code == code;
        return n;
    }
    const splittest::Reported* First(int code) const {
        for (const splittest::Reported& r : reports)
            if (r.code == code) return &r;
        return nullptr;
    }
    using Xe_Container::m_nLoadState;
    using Xe_Container::m_rect;
    int logging = 1;
    std::vector<splittest::Reported> reports;
    std::function<void(const std::string&, const RECT&)> onMove;

private:
    HWND m_hParent;
};

inline std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Runs the calling thread's messages until none is left.
inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Moves the pinned clock on while the action runs, as the time a user takes passes; for
// the pauses that wait on the clock.
template <class Action> void WithClockRunning(Action action) {
    std::atomic<bool> done{false};
    std::thread mover([&] {
        while (!done.load()) {
            xeport::ClockAdvance(1);
            std::this_thread::yield();
        }
    });
    action();
    done = true;
    mover.join();
}

class SplitOnForm : public testing::Test {
protected:
    void SetUp() override {
        xeport::ClockPin(1000000, 1700000000000);
        global = std::make_unique<commtest::CommPlatformGlobal>(handOver);
        global->SetInit(0);
        std::u16string start =
            u"<Start><Container>"
            u"<Component Id='XeSplit' Name='XeSplit' Module='XeComctl330' Path='BIN'/>"
            u"<Component Id='XeSplitJoint' Name='XeSplitJoint' Module='XeComctl330' Path='BIN'/>"
            u"<Component Id='XeEdit' Name='XeEdit' Module='XeComctl330' Path='BIN'/>"
            u"</Container></Start>";
        for (size_t at; (at = start.find(u"BIN")) != std::u16string::npos;)
            start.replace(at, 3, XeBinDir());
        ASSERT_NE(0, global->m_startDocument.LoadXML(Xe_WString(start.c_str())));
        global->m_pContainerSection = global->m_startDocument.FindTagRecurs(u"Container", 0);
        GetPlatformGlobalMng()->LoadDefaultComponentDll(Xe_WString(XeBinDir().c_str()),
                                                        Xe_WString(u"1000"), Xe_WString());
        ASSERT_NE(nullptr, GetPlatformGlobalMng()->GetLibItem(0));
        ASSERT_TRUE(hostWnd.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     640, 480, nullptr, nullptr));
        form = std::make_unique<SplitForm>(*global, hostWnd.m_hWnd);
        form->SetEventHandler(&host);
        ASSERT_NE(nullptr, form->Make());
        form->GetFormWnd()->ShowWindow(1);
    }
    void TearDown() override {
        if (GetCapture()) ReleaseCapture();
        Pump();
        // The objects go before the module whose code they run.
        form.reset();
        hostWnd.DestroyWindow();
        global.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ClockUnpin();
    }

    Xe_Split* Bar(const char16_t* id) { return dynamic_cast<Xe_Split*>(form->Part(id)); }
    Xe_SplitJoint* Joint(const char16_t* id) {
        return dynamic_cast<Xe_SplitJoint*>(form->Part(id));
    }
    RECT RectOf(const char16_t* id) {
        Xe_Component* part = form->Part(id);
        return part ? part->GetRect() : RECT{-1, -1, -1, -1};
    }
    // The screen point of a client point of a component's window.
    POINT Screen(Xe_Component* part, int x, int y) {
        POINT p{x, y};
        ClientToScreen(part->GetHandle(), &p);
        return p;
    }
    // A press at a client point of the component's window; each press comes well after
    // the last, so that two are never a double click.
    void Press(Xe_Component* part, int x, int y, int button = VK_LBUTTON) {
        xeport::ClockAdvance(1000);
        const POINT p = Screen(part, x, y);
        xeport::InputMouseMove(p.x, p.y);
        xeport::InputMouseButton(button, false);
        Pump();
    }
    // The mouse moved to a client point of the component's window as it stood at the
    // press (the window may follow the mouse).
    void MoveBy(const POINT& from, int dx, int dy) {
        xeport::InputMouseMove(from.x + dx, from.y + dy);
        Pump();
    }
    void Release(int button = VK_LBUTTON) {
        xeport::InputMouseButton(button, true);
        Pump();
    }
    // A whole drag of the component: press at (x, y), then each step in turn, release.
    void Drag(Xe_Component* part, int x, int y, const std::vector<POINT>& steps) {
        const POINT start = Screen(part, x, y);
        Press(part, x, y);
        for (const POINT& d : steps) MoveBy(start, d.x, d.y);
        Release();
    }
    Xe_WString Prop(Xe_Object* o, const char16_t* name) {
        Xe_Variant v;
        EXPECT_EQ(0, o->GetProperty(Xe_WString(name), nullptr, v)) << U8(name);
        return v.ToString();
    }
    LONG Put(Xe_Object* o, const char16_t* name, const char16_t* value) {
        return o->SetProperty(Xe_WString(name), nullptr, Xe_Variant(value));
    }

    commtest::HandOver handOver;
    CWnd hostWnd;
    std::unique_ptr<commtest::CommPlatformGlobal> global;
    std::unique_ptr<SplitForm> form;
    EventHost host;
};

} // namespace splittest
