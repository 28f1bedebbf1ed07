// The desktop program's menus: building the menu of a 1,000-entry menu element, and
// a 40-entry owner-drawn popup opened, measured and painted through its menu object.
// The floor is the same 40 entries appended as plain strings and shown by the
// layer's own popup; the goal is the owner-drawn popup within twice the floor.
#include <benchmark/benchmark.h>

#include <string>

#include <xeport/menu.h>

#include "hosts/KestrovaX/XeAxDom.h"
#include "XeHostFrame/XeMenus.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// 40 popups of 24 commands and a separator: 1,000 entries.
std::u16string ThousandEntries() {
    std::u16string xml = u"<Menu>";
    for (int p = 0; p < 40; ++p) {
        xml += u"<Item Text='&amp;Popup " + std::u16string(1, (char16_t)(u'A' + p % 26)) + u"'>";
        for (int c = 0; c < 24; ++c)
            xml += u"<Item Text='Command " + std::u16string(1, (char16_t)(u'a' + c)) + u"\tCtrl+K' url='run()'/>";
        xml += u"<Item Text='-'/></Item>";
    }
    return xml + u"</Menu>";
}

void BM_BuildMenu1000(benchmark::State& state) {
    Xe_XmlDOM doc;
    doc.LoadXML(Xe_WString(ThousandEntries().c_str()));
    CXeAxDomDriver element(CXeAxDom::Create(doc.GetItem(u"Menu", 0))->GetDispatch(), TRUE);
    for (auto _ : state) {
        Xe_MenuHandler handler;
        Xe_Menu menu;
        menu.CreateMenu(nullptr);
        benchmark::DoNotOptimize(handler.LoadMenu(menu, element.m_lpDispatch));
        menu.DestroyMenu();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BuildMenu1000)->Unit(benchmark::kMicrosecond);

// An owner that closes the popup as soon as it is open and painted.
struct ClosingOwner : CWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ENTERIDLE) EndMenu();
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

std::u16string Caption(int i) {
    return u"&Entry " + std::u16string(1, (char16_t)(u'A' + i % 26)) + u"\tCtrl+" +
           std::u16string(1, (char16_t)(u'0' + i % 10));
}

void BM_OwnerDrawnPopup40(benchmark::State& state) {
    ClosingOwner owner;
    owner.CreateEx(0, u"STATIC", u"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
    CMenuEx menu;
    menu.CreatePopupMenu();
    for (int i = 0; i < 40; ++i)
        menu.AppendItem(i % 10 == 9 ? MF_GRAYED : 0, (UINT_PTR)(100 + i), Caption(i).c_str());
    for (auto _ : state)
        TrackPopupMenuEx(menu.m_hMenu, TPM_RETURNCMD, 10, 10, owner.m_hWnd, nullptr);
    owner.DestroyWindow();
}
BENCHMARK(BM_OwnerDrawnPopup40)->Unit(benchmark::kMicrosecond);

void BM_PlainPopup40Floor(benchmark::State& state) {
    ClosingOwner owner;
    owner.CreateEx(0, u"STATIC", u"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < 40; ++i)
        AppendMenuW(menu, MF_STRING | (i % 10 == 9 ? MF_GRAYED : 0), (UINT_PTR)(100 + i), Caption(i).c_str());
    for (auto _ : state)
        TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, owner.m_hWnd, nullptr);
    DestroyMenu(menu);
    owner.DestroyWindow();
}
BENCHMARK(BM_PlainPopup40Floor)->Unit(benchmark::kMicrosecond);

} // namespace
