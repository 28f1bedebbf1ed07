// Building a form from its document: a form document of 1,000 components and 20
// datasets read from its bytes and built with MakeInfo, each component made by the form
// tests' component module through its start-document registration and given a hidden
// window of its own. The floor is libxml2 parsing the same bytes plus 1,000
// CreateWindowExW of the same kind of window: what any reader that makes windows pays.
// The datasets are parsed but not built into dataset components yet.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xeport/user.h>

#include <climits>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"

#if XE_BENCH_LIBXML2
#include <libxml/parser.h>
#endif

namespace {

// Sets the number of Part elements in the document, the component count MakeInfo must reach and
// the number of windows the floor creates.
constexpr int kComponents = 1000;
// Document binds component i to dataset i % 20, written as a literal; with fewer datasets some
// components would name one that is not in the document.
constexpr int kDatasets = 20;

// readlink writes no terminating zero, so the string is built from the returned length; a failure
// gives an empty path. "/opt/b/bench" becomes "/opt/b". Widening goes byte by byte, which suits
// ASCII paths.
std::u16string BinDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? (size_t)n : 0);
    p = p.substr(0, p.rfind('/'));
    return std::u16string(p.begin(), p.end());
}

// Builds the same text on each call, so both benchmarks read identical bytes. Each dataset has six
// text columns and five records.
std::string Document() {
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window><Form id=\"big\" "
                      "title=\"Bench\" Width=\"1024\" Height=\"768\">\n<Datasets>\n";
    for (int d = 0; d < kDatasets; ++d) {
        doc += "<Dataset Id=\"ds" + std::to_string(d) + "\"><Contents>";
        for (int c = 0; c < 6; ++c)
            doc += "<colinfo id=\"col" + std::to_string(c) + "\" type=\"STRING\" size=\"20\"/>";
        for (int r = 0; r < 5; ++r) {
            doc += "<record>";
            for (int c = 0; c < 6; ++c)
                doc += "<col" + std::to_string(c) + ">v" + std::to_string(r) + "</col" +
                       std::to_string(c) + ">";
            doc += "</record>";
        }
        doc += "</Contents></Dataset>\n";
    }
    doc += "</Datasets>\n";
    for (int i = 0; i < kComponents; ++i) {
        // Twenty components to a line, in steps of 50 by 24; at 48 by 22 they leave a gap of 2 and
        // do not overlap. Component 45 sits at x = 250, y = 48 and is bound to ds5, column col3.
        const int x = (i % 20) * 50, y = (i / 20) * 24;
        doc += "<Part Id=\"p" + std::to_string(i) + "\" Left=\"" + std::to_string(x) +
               "\" Top=\"" + std::to_string(y) + "\" Width=\"48\" Height=\"22\" Text=\"Item " +
               std::to_string(i) + "\" Window=\"1\" BindDataset=\"ds" + std::to_string(i % 20) +
               "\" Column=\"col" + std::to_string(i % 6) + "\"/>\n";
    }
    doc += "</Form></Window>\n";
    return doc;
}

class BenchForm : public Xe_Form {
public:
    BenchForm() {
        SetID(u"main");
        m_bEmbedded = 0;
    }
    int IsSystemLogMode() override { return 0; }
};

struct Application {
    Xe_PlatformGlobal global;
    Application() {
        const std::u16string bin = BinDir();
        // The component Id 'Part' is the element name Document writes, and the module name is the
        // one passed to LoadComponentDll below; these have to match.
        const std::u16string start = u"<Start><Container><Component Id='Part' Name='TestPart' "
                                     u"Module='XeTestParts' Path='" +
                                     bin + u"'/></Container></Start>";
        global.m_startDocument.LoadXML(Xe_WString(start.c_str()));
        // Looked up after LoadXML, as the section is part of the loaded document; both are held by
        // the same global.
        global.m_pContainerSection = global.m_startDocument.FindTagRecurs(u"Container", 0);
        GetPlatformGlobalMng()->LoadComponentDll(bin.c_str(), u"1000", u"", u"XeTestParts",
                                                 u"XeTestParts");
    }
};

void BM_FormBuild_MakeInfo(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the module is then loaded only once, outside the timing.
    static Application app;
    const std::string text = Document();
    const Xe_Buffer bytes(reinterpret_cast<const BYTE*>(text.data()), (LONG)text.size());
    BenchForm form;
    form.InitContainer(Xe_WString(u"./"), nullptr);
    form.SetPlatformGlobal(&app.global);
    for (auto _ : state) {
        // Reading the bytes and building the components are both inside the timed part.
        form.LoadFormDocument(bytes);
        Xe_WString cacheLevel;
        benchmark::DoNotOptimize(
            form.MakeInfo(cacheLevel, Xe_WString(u"http://h/f.xml"), Xe_WString(u"http://h/"), 0));
        if (form.GetComponentList().Count() != kComponents) state.SkipWithError("not built");
        // Clearing is not timed, but it has to happen: the count check expects exactly kComponents
        // on the next pass too.
        state.PauseTiming();
        form.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}

#if XE_BENCH_LIBXML2
// Leaves all messages to the default handling, so the floor holds no component work.
LRESULT CALLBACK PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void BM_FormBuild_Libxml2AndWindows(benchmark::State& state) {
    const std::string text = Document();
    WNDCLASSW wc{};
    wc.lpfnWndProc = PeerProc;
    wc.lpszClassName = u"XeBenchPeer";
    RegisterClassW(&wc);
    // Allocated before the loop; the handles are kept so that the windows can be destroyed while
    // the timer is paused.
    std::vector<HWND> windows(kComponents);
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), (int)text.size(), nullptr, nullptr, 0);
        benchmark::DoNotOptimize(doc);
        for (int i = 0; i < kComponents; ++i)
            windows[i] = CreateWindowExW(0, u"XeBenchPeer", u"", WS_POPUP, (i % 20) * 50,
                                         (i / 20) * 24, 48, 22, nullptr, nullptr, nullptr, nullptr);
        // Teardown is left out here as in the MakeInfo run, so both times cover only reading and
        // creating.
        state.PauseTiming();
        for (HWND hwnd : windows) DestroyWindow(hwnd);
        xmlFreeDoc(doc);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_FormBuild_Libxml2AndWindows)->Unit(benchmark::kMillisecond);
#endif

} // namespace

// Registered outside the libxml2 condition, so the form build is measured even where the floor is
// not compiled in.
BENCHMARK(BM_FormBuild_MakeInfo)->Unit(benchmark::kMillisecond);
