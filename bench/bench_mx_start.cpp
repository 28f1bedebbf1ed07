// The multi-window control's start: a container places the control, sets its Key,
// start document and component folder and calls DoRun; timed up to the first form
// of the frame's main window built from its document (its edit has a window), over
// loopback with the demo application served by the harness's folder server and a
// cold cache each time. The peer is the single-form control's DoRun on the same road
// up to the same point (the case of bench_form_control): what the edition adds is
// the frame (its document, view, menu bar, application control and start-up window)
// around the same form control.
#include <benchmark/benchmark.h>

#include <xeport/clock.h>
#include <xeport/dialog.h>
#include <xeport/mfcctl.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>
#include <xeport/utf.h>

#include <memory>
#include <string>

#include "XeHostFrame/MainFrame.h"
#include "XePlatformLib/Xe_ContainerList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
#include "hosts/KestrovaMX330/KestrovaMXApp.h"
#include "hosts/KestrovaMX330/KestrovaMXIds.h"
#include "hosts/KestrovaMX330/KestrovaSXCtrl.h"
#include "hosts/KestrovaX/KestrovaXControls.h"
#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "XePlatformLib/Xe_MainForm.h"
#include "bench_demo_road.h"
#include "xe_main_road.h"

namespace {

using namespace xemainroad;
using namespace benchroad;

CKestrovaSApp theApp;

// One cold run's private folders, cache setting and pinned clock.
struct Run {
    Run() {
        const std::string program = xeport::ProgramPath();
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(program.substr(0, program.rfind('/'))).c_str());
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(env->ComponentFolder()).c_str());
        CRegistry key;
        const std::u16string path = std::u16string(KESTROVA_SETTINGS_KEY) + u"Settings";
        key.CreateKey(CRegistry::currentUser, path.c_str());
        key.SetValue(u"CacheDir", xeport::Utf8ToUtf16(env->CacheFolder()).c_str());
        xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
    }
    ~Run() {
        pump->RunFor(20);
        xeport::ClockUnpin();
        GetPlatformGlobalMng()->Clear();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
    }
    std::unique_ptr<Environment> env = std::make_unique<Environment>();
    std::unique_ptr<Road> pump = std::make_unique<Road>(*env);
};

// The frame's start-up window runs until the start job ended it.
Road* g_pump = nullptr;
void RunModal(void*, HWND dialog) {
    if (g_pump) g_pump->RunUntil([&] { return !::IsWindowVisible(dialog); }, 20000);
    if (::IsWindowVisible(dialog)) ::EndDialog(dialog, -2);
}

struct Factories {
    Factories() {
        AfxEnableControlContainer();
        CKestrovaSXCtrl::factory.Register();
        CKestrovaXCtrl::factory.Register();
        CKestrovaPCtrl::factory.Register();
        theApp.Start();
        host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr);
    }
    ~Factories() {
        host.DestroyWindow();
        CKestrovaPCtrl::factory.Revoke();
        CKestrovaXCtrl::factory.Revoke();
        CKestrovaSXCtrl::factory.Revoke();
    }
    CWnd host;
};

void BM_MultiWindowControl(benchmark::State& state) {
    Factories factories;
    void* previousContext = nullptr;
    const xeport::DialogBoxService previous = xeport::SetDialogBoxService(&RunModal, nullptr, &previousContext);
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>();
        g_pump = run->pump.get();
        state.ResumeTiming();

        CWnd site;
        site.CreateControl(CLSID_KestrovaMX, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, &factories.host,
                           1);
        CKestrovaSXCtrl* control = ControlOf<CKestrovaSXCtrl>(site);
        IDispatch* d = control ? control->GetIDispatch(FALSE) : nullptr;
        if (!d) {
            state.SkipWithError("the control could not be made");
            break;
        }
        PutText(d, 1, "demo");
        PutText(d, 4, DemoServer().Url("start.xml"));
        PutText(d, 3, run->env->ComponentFolder());
        CallMethod(d, 17);
        auto first = [&]() -> Xe_Container* {
            CMainFrame* frame = control->GetMainFrame();
            Xe_ChildDialog* child = frame ? frame->GetActiveChild() : nullptr;
            const LONG number = child && ::IsWindow(child->m_formControl.m_hWnd) ? child->m_formControl.GetFormNo() : 0;
            return number ? XeContainerFromNumber(number) : nullptr;
        };
        if (!run->pump->RunUntil([&] { return Built(first()); }, 20000)) {
            state.SkipWithError("the main form was not built");
            break;
        }

        state.PauseTiming();
        site.DestroyWindow();
        g_pump = nullptr;
        run.reset();
        state.ResumeTiming();
    }
    xeport::SetDialogBoxService(previous, previousContext);
}

void BM_SingleFormControl(benchmark::State& state) {
    Factories factories;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>();
        state.ResumeTiming();

        CWnd site;
        const char* why = nullptr;
        CKestrovaXCtrl* control =
            StartSingleFormControl<CKestrovaXCtrl>(site, factories.host, CLSID_KestrovaX, *run->pump, run->env->ComponentFolder(), &why);
        if (!control) {
            state.SkipWithError(why);
            break;
        }

        state.PauseTiming();
        site.DestroyWindow();
        run.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_MultiWindowControl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SingleFormControl)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
