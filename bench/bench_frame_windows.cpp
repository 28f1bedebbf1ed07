// The desktop frame's window requests: 50 NewWindow requests, each a child window
// in the frame's view whose form comes from an application served over loopback
// (from the cache after the first round), timed until every child has shown its
// form, then the children cascaded and tiled. The floor is the main-road harness
// opening the same 50 forms as top forms from a script's Open calls, up to the
// same point. The goal is the frame within one and a half times the floor.
#include <benchmark/benchmark.h>

#include <xeport/clock.h>
#include <xeport/dialog.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>
#include <xeport/utf.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "XeHostFrame/KestrovaSView.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeHostFrame/MainFrame.h"
#include "XePlatformLib/Xe_MainForm.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "served_start_document.h"
#include "window_only_frame.h"
#include "xe_class_registry.h"
#include "xe_main_road.h"
#include "xe_peer.h"

#if XE_BENCH_QT
#include "bench_qt_peer.h"
#endif

namespace {

using namespace xemainroad;

constexpr int kWindows = 50;

// The component types the forms use.
const char kComponents[] = R"(<Container URL="" Version="1000">
    <Component Id="XeEdit" Module="XeComCtl330" Name="XeEdit"/>
    <Component Id="XeStatic" Module="XeComCtl330" Name="XeStatic"/>
    <Component Id="XeButton" Module="XeComCtl330" Name="XeButton"/>
  </Container>)";

// The harness's first form opens the 50 top forms when its button is clicked.
const char kMain[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Variables>
    <Var Id="i" Type="Local" Value="0"/>
  </Variables>
  <Form Id="main" Title="Main" Width="300" Height="100">
    <XeButton Id="btnOpen" Left="10" Top="10" Width="120" Height="26" Text="Open"
        OnClick="btnOpen_OnClick"/>
  </Form>
  <Script><![CDATA[
function btnOpen_OnClick(obj) {
    for (i = 0; i < 50; i = i + 1) {
        Open("app::window.xml", "");
    }
}
]]></Script>
</Window>
)";

// The form of every window: a few components, and a mark once it has loaded.
const char kForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Variables>
    <Var Id="shown" Type="Local" Value="0"/>
  </Variables>
  <Form Id="f" Title="Orders" Width="300" Height="200" OnLoadCompleted="f_OnLoadCompleted">
    <XeEdit Id="edName" Left="10" Top="10" Width="200" Height="22"/>
    <XeStatic Id="stNote" Left="10" Top="40" Width="200" Height="22" Text="Note"/>
    <XeButton Id="btnOk" Left="10" Top="70" Width="80" Height="26" Text="OK"/>
  </Form>
  <Script><![CDATA[
function f_OnLoadCompleted(obj) { shown = "1"; }
]]></Script>
</Window>
)";

// The process's folders, the served application and the registered module, made once.
struct Served {
    Served() {
        std::filesystem::path folder = std::filesystem::path(env.Root()) / "windows";
        std::filesystem::create_directories(folder);
        // Documents kept for the session: every window after the first takes its
        // form from the cache.
        std::ofstream(folder / "start.xml") << ServedStartDocument("", kComponents, "session");
        // The harness runs an application of its own, beside the frame's.
        std::ofstream(folder / "road.xml") << ServedStartDocument("", kComponents, "session");
        std::ofstream(folder / "form.xml") << kMain;
        std::ofstream(folder / "window.xml") << kForm;
        server = std::make_unique<FolderServer>(folder.string());
        registered = env.Ok() && XeRunRegSvr(xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so")), false) == 0u;
        AfxEnableControlContainer();
        const std::string program = xeport::ProgramPath();
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(program.substr(0, program.rfind('/'))).c_str());
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(env.ComponentFolder()).c_str());
        xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
    }
    std::u16string Start() const { return xeport::Utf8ToUtf16(server->Url("start.xml")); }

    Environment env;
    std::unique_ptr<FolderServer> server;
    bool registered = false;
};

Served& Application() {
    static Served* served = new Served;
    return *served;
}

// The desktop frame with its view and its application control on the served
// application, as the program runs it; kept for the whole run.
struct Desktop {
    Desktop() {
        Served& served = Application();
        // The child window's template: a captioned, sizable child.
        xeport::DialogTemplateBuilder tpl(0x46cc0040, 0, 0, 0, 187, 95, u"", 10, u"System");
        xeport::RegisterDialogTemplate(MAKEINTRESOURCEW(130), tpl.Bytes());
        // The window alone: the application control is made below, on the served
        // application, as the frame's tests make it.
        frame = new WindowOnlyFrame;
        frame->m_bMainJobCompleted = 1;
        if (!frame->CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
                             nullptr))
            return;
        RECT client{};
        frame->GetClientRect(&client);
        view = new CKestrovaSView;
        if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, client, frame, AFX_IDW_PANE_FIRST))
            return;
        view->OnInitialUpdate();
        if (!frame->m_appControl.CreateControl(CLSID_KestrovaP, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, frame, 1001))
            return;
        frame->m_pPlatform = frame->m_appControl.GetPlatformOleControl();
        const std::u16string start = served.Start();
        frame->m_strCmdStartXML = start.c_str();
        frame->m_strStartXML = start.c_str();
        frame->m_strComponentPath = xeport::Utf8ToUtf16(served.env.ComponentFolder()).c_str();
        frame->m_strShortcutDescription = u"loaded";
        auto* form = new XeForm;
        form->m_strId = u"orders";
        frame->m_forms.Add(form);
        ready = frame->m_pPlatform != nullptr;
    }

    std::vector<Xe_ChildDialog*> Children() const {
        std::vector<Xe_ChildDialog*> out;
        for (int i = 0; i < view->m_children.Count(); ++i)
            if (XeChild* c = view->m_children.GetItem(i); c && c->m_pWnd && ::IsWindow(c->m_pWnd->m_hWnd))
                out.push_back(c->m_pWnd);
        return out;
    }
    // Every child's form has loaded: its entry then takes the frame's description.
    bool AllShown() const {
        int shown = 0;
        for (Xe_ChildDialog* c : Children())
            shown += c->GetShortcut() && !c->GetShortcut()->m_strDescription.IsEmpty() ? 1 : 0;
        return shown == kWindows;
    }
    // Closed as the user closes them: each asks its form and tells the view.
    void CloseAll() {
        for (Xe_ChildDialog* c : Children()) {
            const HWND hwnd = c->m_hWnd;
            ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
            if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        }
        pump.RunFor(20);
    }

    CMainFrame* frame = nullptr;
    CKestrovaSView* view = nullptr;
    Road pump{Application().env};
    bool ready = false;
};

void BM_FrameNewWindows(benchmark::State& state) {
    static Desktop* desktop = new Desktop;
    if (!Application().registered || !desktop->ready) {
        state.SkipWithError("the frame or its application control could not be made");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kWindows; ++i)
            if (desktop->frame->NewWindow(u"orders", u"app::window.xml", u"n=1", u"normal", 10 + i * 4, 10 + i * 3, 300,
                                          200) == -1) {
                state.SkipWithError("a window was refused");
                return;
            }
        if (!desktop->pump.RunUntil([&] { return desktop->AllShown(); }, 30000)) {
            state.SkipWithError("not every child showed its form");
            return;
        }
        desktop->frame->ArrangeWindow(u"Cascade");
        desktop->frame->ArrangeWindow(u"HTile");
        desktop->frame->ArrangeWindow(u"VTile");
        state.PauseTiming();
        desktop->CloseAll();
        state.ResumeTiming();
    }
    state.counters["windows"] = kWindows;
}

// The floor: the same forms as top forms of the bare single-form host.
void BM_HarnessTopForms(benchmark::State& state) {
    Served& served = Application();
    static Road* road = [&] {
        auto* r = new Road(served.env);
        if (r->Start(served.server->Url("road.xml")) != 0 ||
            !r->RunUntil([&] { return r->Called("OnNavigateComplete(PellForm,"); }, 10000)) {
            delete r;
            return (Road*)nullptr;
        }
        return r;
    }();
    if (!road) {
        state.SkipWithError("the harness did not start");
        return;
    }
    Xe_MainForm* main = road->FormOf("");
    auto opened = [&] {
        std::vector<Xe_MainForm*> out;
        for (Xe_MainForm* f : road->Forms())
            if (f != main) out.push_back(f);
        return out;
    };
    for (auto _ : state) {
        // The button's window may come a moment after the form navigated.
        if (!road->RunUntil([&] { return road->Click(main, "btnOpen"); }, 10000)) {
            state.SkipWithError("the button has no window");
            return;
        }
        const bool all = road->RunUntil(
            [&] {
                const std::vector<Xe_MainForm*> forms = opened();
                if ((int)forms.size() < kWindows) return false;
                for (Xe_MainForm* f : forms)
                    if (Road::Var(f, "shown") != "1") return false;
                return true;
            },
            30000);
        if (!all) {
            state.SkipWithError("not every top form loaded");
            return;
        }
        state.PauseTiming();
        for (Xe_MainForm* f : opened()) road->Close(f);
        road->RunFor(20);
        state.ResumeTiming();
    }
    state.counters["windows"] = kWindows;
}

#if XE_BENCH_QT
// The desktop toolkit's peer: as many subwindows of a QMdiArea, shown, cascaded and
// tiled (the closing untimed, as above).
void BM_QtMdiSubwindows(benchmark::State& state) {
    if (!qtpeer::Start()) {
        state.SkipWithError("no Qt application");
        return;
    }
    qtpeer::Mdi mdi;
    for (auto _ : state) {
        mdi.OpenAndArrange(kWindows);
        state.PauseTiming();
        if (mdi.Count() != kWindows) state.SkipWithError("not every subwindow opened");
        mdi.CloseAll();
        state.ResumeTiming();
    }
    state.counters["windows"] = kWindows;
}
#endif

} // namespace

BENCHMARK(BM_FrameNewWindows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HarnessTopForms)->Unit(benchmark::kMillisecond)->UseRealTime();
#if XE_BENCH_QT
BENCHMARK(BM_QtMdiSubwindows)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK_MAIN();
