// The form control's start: a container places the control, sets its start document and
// component folder and calls DoRun; timed up to the first form built from its document
// (its edit has a window), over loopback with the demo application served by the
// harness's folder server and a cold cache each time. The floor is the main-road
// harness starting the same platform as a bare single-form host up to the same point.
#include <benchmark/benchmark.h>

#include <xeport/clock.h>
#include <xeport/mfcctl.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>
#include <xeport/utf.h>

#include <memory>
#include <string>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "XePlatformLib/Xe_MainForm.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
#include "bench_demo_road.h"
#include "xe_main_road.h"

namespace {

using namespace xemainroad;
using namespace benchroad;

void BM_FormControl(benchmark::State& state) {
    CKestrovaXApp app;
    AfxEnableControlContainer();
    CKestrovaXCtrl::factory.Register();
    CWnd host;
    host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        auto env = std::make_unique<Environment>();
        auto pump = std::make_unique<Road>(*env);
        const std::u16string components = xeport::Utf8ToUtf16(env->ComponentFolder());
        const std::string program = xeport::ProgramPath();
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(program.substr(0, program.rfind('/'))).c_str());
        xeport::ComponentFolderAdd(components.c_str());
        {
            CRegistry key;
            const std::u16string path = std::u16string(KESTROVA_SETTINGS_KEY) + u"Settings";
            key.CreateKey(CRegistry::currentUser, path.c_str());
            key.SetValue(u"CacheDir", xeport::Utf8ToUtf16(env->CacheFolder()).c_str());
        }
        xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
        state.ResumeTiming();

        CWnd site;
        const char* why = nullptr;
        CKestrovaXCtrl* control =
            StartSingleFormControl<CKestrovaXCtrl>(site, host, CLSID_KestrovaX, *pump, env->ComponentFolder(), &why);
        if (!control) {
            state.SkipWithError(why);
            break;
        }

        state.PauseTiming();
        Xe_PlatformGlobal* global = control->GetPlatformGlobal();
        site.DestroyWindow();
        pump->RunFor(20);
        xeport::ClockUnpin();
        if (global) {
            global->SetEventHandler(nullptr);
            GetPlatformGlobalMng()->DestroyPlatformGlobal(global);
        }
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
        pump.reset();
        env.reset();
        state.ResumeTiming();
    }
    host.DestroyWindow();
    CKestrovaXCtrl::factory.Revoke();
}

void BM_Harness(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto env = std::make_unique<Environment>();
        state.ResumeTiming();
        Road road(*env);
        if (road.Start(DemoServer().Url("start.xml")) != 0 ||
            !road.RunUntil([&] { return Built(road.FormOf("")); }, 10000)) {
            state.SkipWithError("the first form was not built");
            break;
        }
        state.PauseTiming();
        road.Shutdown();
        env.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FormControl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Harness)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
