// Line scrolls of a form window 4,000 pixels high holding 500 child windows: the form
// window's own line step (the bar message, its position, the event check and moving
// the contents with the children, the component windows checked for see-through
// ones). The floor is ScrollWindowEx of that same window by
// the same 10 pixels, children moved, without the bar and the form.
#include <benchmark/benchmark.h>

#include <xeport/userpaint.h>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"

namespace {

// A component standing for one child window.
class ChildPart : public Xe_Component {
public:
    explicit ChildPart(HWND hwnd) : m_hOwn(hwnd) {}
    HWND GetHandle() override { return m_hOwn; }
    HWND m_hOwn;
};

class ScrollForm : public Xe_Form {
public:
    ScrollForm() {
        SetID(u"f");
        m_bEmbedded = 0;
        m_pContainer = this;
        m_bScroll = 1;
        SetInit(0);
        m_nLoadState = XE_CONTAINER_STARTED;
    }
    int IsSystemLogMode() override { return 0; }
    void Hold(HWND hwnd) {
        auto* wrapper = new Xe_ComponentWrapper;
        wrapper->SetComponent(new ChildPart(hwnd));
        m_components.Add(wrapper);
    }
};

struct Scene {
    ScrollForm form;
    HWND top = nullptr;
    Xe_FormWin32 window{&form, nullptr};
    Scene() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeBenchScroll";
        RegisterClassW(&wc);
        top = CreateWindowExW(0, u"XeBenchScroll", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              500, 500, nullptr, nullptr, nullptr, nullptr);
        window.Create(RECT{0, 0, 400, 400}, top, 0);
        for (int i = 0; i < 500; ++i)
            form.Hold(CreateWindowExW(0, u"XeBenchScroll", u"", WS_CHILD | WS_VISIBLE, (i % 5) * 70,
                                      i * 8, 60, 6, window.GetDefaultHandle(), nullptr, nullptr,
                                      nullptr));
        window.ResetScrollPos(SIZE{380, 4000});
    }
    ~Scene() {
        window.Destroy();
        DestroyWindow(top);
    }
};

Scene& TheScene() {
    static Scene* scene = new Scene;
    return *scene;
}

// 1,000 lines down, then back up, as one iteration pair.
void BM_FormLineScroll(benchmark::State& state) {
    Scene& scene = TheScene();
    HWND hwnd = scene.window.GetDefaultHandle();
    bool down = true;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            if (scene.window.GetVScroll() >= 3000) down = false;
            if (scene.window.GetVScroll() <= 0) down = true;
            SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(down ? SB_LINEDOWN : SB_LINEUP, 0), 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FormLineScroll);

void BM_ScrollWindowExFloor(benchmark::State& state) {
    Scene& scene = TheScene();
    HWND hwnd = scene.window.GetDefaultHandle();
    int at = 0;
    bool down = true;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            if (at >= 3000) down = false;
            if (at <= 0) down = true;
            at += down ? 10 : -10;
            ScrollWindowEx(hwnd, 0, down ? -10 : 10, nullptr, nullptr, nullptr, nullptr,
                           SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ScrollWindowExFloor);

} // namespace
