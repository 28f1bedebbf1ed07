// The tree view with its items kept by the parent, as the tree component keeps them:
// 100,000 items inserted with their texts and pictures by callback, then a 600-pixel
// viewport painted 1,000 times (lines, buttons and labels, each shown row's text asked
// for once per paint). The floor is the least any such view does: a std::vector of
// the same rows, the same rows of the viewport drawn by DrawTextW over a filled
// background in a window of the same size, the vector filled as the tree is.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

namespace {

constexpr int kItems = 100000;
constexpr int kRepaints = 1000;
constexpr int kWidth = 300, kHeight = 600;

const std::vector<std::u16string>& Texts() {
    static const std::vector<std::u16string> texts = [] {
        std::vector<std::u16string> t;
        t.reserve(kItems);
        for (int i = 0; i < kItems; ++i) {
            std::u16string s = u"Row ";
            for (char c : std::to_string(i)) s.push_back((char16_t)c);
            s += u" of the tree";
            t.push_back(std::move(s));
        }
        return t;
    }();
    return texts;
}

// The rows the floor draws, and the height of a row, as the tree draws them.
std::vector<std::u16string> g_rows;
int g_rowHeight = 18;

LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NOTIFY && ((NMHDR*)l)->code == TVN_GETDISPINFOW) {
        auto* di = (NMTVDISPINFOW*)l;
        const std::u16string& t = Texts()[(size_t)di->item.lParam];
        if (di->item.mask & TVIF_TEXT) {
            di->item.pszText = const_cast<LPWSTR>(t.c_str());
            di->item.cchTextMax = (int)t.size();
        }
        if (di->item.mask & TVIF_IMAGE) di->item.iImage = -1;
        if (di->item.mask & TVIF_SELECTEDIMAGE) di->item.iSelectedImage = -1;
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

LRESULT CALLBACK FloorProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_ERASEBKGND) return 1;
    if (msg != WM_PAINT) return DefWindowProcW(h, msg, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c{0, 0, kWidth, kHeight};
    HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &c, back);
    DeleteObject(back);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    for (int r = 0; r * g_rowHeight < kHeight && r < (int)g_rows.size(); ++r) {
        const std::u16string& t = g_rows[(size_t)r];
        RECT tr{21, r * g_rowHeight, kWidth, (r + 1) * g_rowHeight};
        DrawTextW(dc, t.c_str(), (int)t.size(), &tr,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    }
    EndPaint(h, &ps);
    return 0;
}

HWND Host() {
    static HWND h = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"XeBenchTreeHost";
        RegisterClassW(&wc);
        WNDCLASSW floor{};
        floor.lpfnWndProc = FloorProc;
        floor.lpszClassName = u"XeBenchTreeFloor";
        RegisterClassW(&floor);
        return CreateWindowExW(0, u"XeBenchTreeHost", u"", WS_POPUP | WS_VISIBLE, 0, 0,
                               2 * kWidth + 20, kHeight + 20, nullptr, nullptr, nullptr, nullptr);
    }();
    return h;
}

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

void Repaint(HWND h) {
    for (int i = 0; i < kRepaints; ++i)
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void BM_TreeInsertAndPaint(benchmark::State& state) {
    Texts();
    for (auto _ : state) {
        HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"",
                                    WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS |
                                        TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
                                    0, 0, kWidth, kHeight, Host(), (HMENU)1, nullptr, nullptr);
        TVINSERTSTRUCTW in{};
        in.hParent = TVI_ROOT;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        in.item.pszText = LPSTR_TEXTCALLBACKW;
        in.item.iImage = in.item.iSelectedImage = I_IMAGECALLBACK;
        for (int i = 0; i < kItems; ++i) {
            in.item.lParam = i;
            SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&in);
        }
        Pump();
        Repaint(tree);
        g_rowHeight = (int)SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0);
        state.PauseTiming();
        DestroyWindow(tree);
        state.ResumeTiming();
    }
    state.counters["paints"] = kRepaints;
}
BENCHMARK(BM_TreeInsertAndPaint)->Unit(benchmark::kMillisecond);

void BM_FloorVectorAndDrawText(benchmark::State& state) {
    const auto& texts = Texts();
    HWND floor = CreateWindowExW(0, u"XeBenchTreeFloor", u"", WS_CHILD | WS_VISIBLE, kWidth + 10, 0,
                                 kWidth, kHeight, Host(), (HMENU)2, nullptr, nullptr);
    for (auto _ : state) {
        g_rows.clear();
        g_rows.shrink_to_fit();
        for (int i = 0; i < kItems; ++i) g_rows.push_back(texts[(size_t)i]);
        Pump();
        Repaint(floor);
    }
    state.counters["paints"] = kRepaints;
    DestroyWindow(floor);
}
BENCHMARK(BM_FloorVectorAndDrawText)->Unit(benchmark::kMillisecond);

// The two halves apart: the inserts alone and the paints alone.
void BM_TreeInsertOnly(benchmark::State& state) {
    Texts();
    for (auto _ : state) {
        HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"",
                                    WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_LINESATROOT, 0, 0,
                                    kWidth, kHeight, Host(), (HMENU)1, nullptr, nullptr);
        TVINSERTSTRUCTW in{};
        in.hParent = TVI_ROOT;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT | TVIF_PARAM;
        in.item.pszText = LPSTR_TEXTCALLBACKW;
        for (int i = 0; i < kItems; ++i) {
            in.item.lParam = i;
            SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&in);
        }
        state.PauseTiming();
        DestroyWindow(tree);
        Pump();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeInsertOnly)->Unit(benchmark::kMillisecond);

} // namespace
