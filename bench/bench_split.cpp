// Dragging a splitter bar: 1,000 drag steps of a MoveOnDrag bar to which 40 edits are
// bound, 20 on each side and half of them kept at their size ("Move"), each step one
// mouse message to the bar's window that moves the bar and every edit by a pixel. The
// floor is the 40,000 MoveWindow calls of the same edit windows that the steps cause:
// what any splitter that moves windows pays. The edits are the library's own.
#include <benchmark/benchmark.h>
#include <xeport/mfc.h>
#include <xeport/user.h>
#include <xeport/userinput.h>
#include <xeport/winmsg.h>

#include <string>
#include <vector>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "xe_bin_dir.h"

namespace {

constexpr int kSteps = 1000;
constexpr int kEdits = 40;
constexpr int kBarLeft = 400;

std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// The bar, then 20 edits on its left and 20 on its right, a row each.
std::u16string Document() {
    std::string binds[2], edits;
    for (int i = 0; i < kEdits; ++i) {
        const bool left = i < kEdits / 2;
        const int row = i % (kEdits / 2);
        const std::string id = "e" + std::to_string(i);
        binds[left ? 0 : 1] +=
            "<Bind CompID='" + id + "'" + (row % 2 ? " BindType='Move'" : "") + "/>";
        const int x = left ? 10 : kBarLeft + 16;
        edits += "<XeEdit Id='" + id + "' Left='" + std::to_string(x) + "' Top='" +
                 std::to_string(row * 24) + "' Width='" + std::to_string(kBarLeft - 20) +
                 "' Height='20'/>";
    }
    const std::string bar = "<XeSplit Id='bar' Left='" + std::to_string(kBarLeft) +
                            "' Top='0' Width='6' Height='480' MoveOnDrag='TRUE'><Contents>"
                            "<LeftOrTop>" +
                            binds[0] + "</LeftOrTop><RightOrBottom>" + binds[1] +
                            "</RightOrBottom></Contents></XeSplit>";
    return U16("<Window><Form>" + bar + edits + "</Form></Window>");
}

// A running form on a plain window of its own.
class BenchForm : public Xe_Form {
public:
    explicit BenchForm(HWND window) : m_hWindow(window) {
        SetID(u"main");
        m_bEmbedded = 0;
        m_rect = RECT{0, 0, 1000, 500};
    }
    HWND GetHandle() override { return m_hWindow; }
    int IsSystemLogMode() override { return 0; }
    LONG OnMoveComponent(const Xe_WString&, int, int, int, int) override {
        ++moves;
        return 0;
    }
    long long moves = 0;
    // Builds the document and starts the form.
    void Build(const std::u16string& document) {
        m_formDocument.LoadXML(Xe_WString(document.c_str()));
        Xe_WString level;
        MakeInfo(level, Xe_WString(u"http://h/f.xml"), Xe_WString(u"http://h/"), 0);
        ReCalcCompRect();
        m_nLoadState = XE_CONTAINER_STARTED;
        FireStartEventForComponent(nullptr, nullptr);
    }

private:
    HWND m_hWindow;
};

struct Application {
    Xe_PlatformGlobal global;
    CWnd window;
    BenchForm* form = nullptr;
    HWND bar = nullptr;
    std::vector<HWND> edits;

    Application() {
        const std::u16string bin = XeBinDir();
        const std::u16string start =
            u"<Start><Container>"
            u"<Component Id='XeSplit' Name='XeSplit' Module='XeComctl330' Path='" +
            bin +
            u"'/>"
            u"<Component Id='XeEdit' Name='XeEdit' Module='XeComctl330' Path='" +
            bin + u"'/></Container></Start>";
        global.m_startDocument.LoadXML(Xe_WString(start.c_str()));
        global.m_pContainerSection = global.m_startDocument.FindTagRecurs(u"Container", 0);
        Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
        manager->LoadComponentDll(bin.c_str(), u"1000", u"", u"XeComctl330", u"XeComctl330");
        window.CreateEx(0, nullptr, u"form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 500,
                        nullptr, nullptr);
        form = new BenchForm(window.m_hWnd);
        form->InitContainer(Xe_WString(u"./"), nullptr);
        form->SetPlatformGlobal(&global);
        form->Build(Document());
        bar = Handle(u"bar");
        for (int i = 0; i < kEdits; ++i)
            edits.push_back(Handle(U16("e" + std::to_string(i)).c_str()));
    }
    HWND Handle(const char16_t* id) {
        Xe_ComponentWrapper* wrapper = form->FindComponent(Xe_WString(id));
        Xe_Component* part = wrapper ? wrapper->GetComponent() : nullptr;
        return part ? part->GetHandle() : nullptr;
    }
    bool Ready() const {
        if (!bar) return false;
        for (HWND h : edits)
            if (!h) return false;
        return true;
    }
};

Application& App() {
    static Application* app = new Application;
    return *app;
}

void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void BM_Split_DragSteps(benchmark::State& state) {
    Application& app = App();
    if (!app.Ready()) {
        state.SkipWithError("the form was not built");
        return;
    }
    const int spotX = 3, spotY = 100;
    for (auto _ : state) {
        app.form->moves = 0;
        SendMessageW(app.bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(spotX, spotY));
        // One pixel right, one back: the bar and its edits go to and fro.
        for (int i = 0; i < kSteps; ++i)
            SendMessageW(app.bar, WM_MOUSEMOVE, MK_LBUTTON,
                         MAKELPARAM(spotX + (i % 2 ? -1 : 1), spotY));
        state.PauseTiming();
        // The drag ends where it began: the cursor is put on the spot first.
        POINT spot{spotX, spotY};
        ClientToScreen(app.bar, &spot);
        SetCursorPos(spot.x, spot.y);
        SendMessageW(app.bar, WM_LBUTTONUP, 0, MAKELPARAM(spotX, spotY));
        Drain();
        // Each step moved the bar and every edit.
        if (app.form->moves != (long long)kSteps * (kEdits + 1))
            state.SkipWithError("a step did not move everything");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_Split_DragSteps)->Unit(benchmark::kMillisecond);

void BM_Split_MoveWindowFloor(benchmark::State& state) {
    Application& app = App();
    if (!app.Ready()) {
        state.SkipWithError("the form was not built");
        return;
    }
    std::vector<RECT> at(kEdits);
    for (int i = 0; i < kEdits; ++i) {
        GetWindowRect(app.edits[i], &at[i]);
        MapWindowPoints(nullptr, app.form->GetHandle(), (POINT*)&at[i], 2);
    }
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) {
            const int d = i % 2 ? 0 : 1;
            for (int e = 0; e < kEdits; ++e) {
                const RECT& r = at[e];
                // The edits beside the bar move; those kept at their size shift.
                ::MoveWindow(app.edits[e], r.left + (e % 2 ? d : 0), r.top,
                             r.right - r.left + (e % 2 ? 0 : d), r.bottom - r.top, TRUE);
            }
        }
        state.PauseTiming();
        Drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_Split_MoveWindowFloor)->Unit(benchmark::kMillisecond);

} // namespace
