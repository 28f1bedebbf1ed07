// 100,000 calls of a plug-in's scriptable object as page script makes them through
// our test browser (the object's class, the shell's identifier lookup and its
// instance found through the NPP), against the floor: the same handler called
// directly with the same prepared arguments. The handler takes a text and answers
// it in the browser's memory, as the editions' text methods do.
#include <benchmark/benchmark.h>

#include "tests/plugin_npshell/double/XeNpDouble.h"
#include "npbrowser.h"

namespace {

constexpr int kCalls = 100000;

struct Page {
    npbrowser::Browser browser;
    npbrowser::Instance* instance = nullptr;
    NPObject* object = nullptr;
    NPVariant arg{};

    Page() {
        browser.Use({NP_Initialize, NP_Shutdown, NP_GetEntryPoints, NP_GetMIMEDescription, NP_GetValue});
        browser.Initialize();
        instance = browser.New("application/x-kestrova-npshell-double", {});
        object = browser.Scriptable(instance);
        arg = browser.String("GlobalVariable");
    }
    ~Page() {
        browser.Release(&arg);
        browser.Release(object);
        browser.Shutdown();
    }
};

void BM_Invoke_Browser(benchmark::State& state) {
    Page page;
    NPObject* o = page.object;
    const NPIdentifier echo = page.browser.Id("Echo");
    NPVariant result;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            o->_class->invoke(o, echo, &page.arg, 1, &result);
            benchmark::DoNotOptimize(result);
            page.browser.Release(&result);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_Invoke_Direct(benchmark::State& state) {
    Page page;
    auto* instance = static_cast<XeNpDouble*>(page.instance->npp.pdata);
    NPVariant result;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            instance->EchoText(&page.arg, 1, &result);
            benchmark::DoNotOptimize(result);
            page.browser.Release(&result);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

BENCHMARK(BM_Invoke_Browser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invoke_Direct)->Unit(benchmark::kMillisecond);

} // namespace
