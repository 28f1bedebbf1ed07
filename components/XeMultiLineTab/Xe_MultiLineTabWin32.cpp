// The multi-line tab's window: the strip's side and switches as window styles, and the
// page area beside the strip.
#include "Xe_MultiLineTabWin32.h"

#include <xeport/sysparams.h>
#include <xeport/user.h>

#include "XeTabPage.h"
#include "Xe_MultiLineTab.h"

namespace {

const DWORD kStripBits = TCS_MULTILINE | TCS_VERTICAL | TCS_RIGHT | TCS_BOTTOM | TCS_FIXEDWIDTH;

} // namespace

Xe_MultiLineTabWin32::Xe_MultiLineTabWin32(Xe_MultiLineTab* owner) : Xe_TabWin32(owner) {}

DWORD Xe_MultiLineTabWin32::StyleFor(int side, int multiLine, int keepHoriz) {
    DWORD style = multiLine ? TCS_MULTILINE : 0;
    switch (side) {
    case XE_TAB_SIDE_LEFT: style |= TCS_VERTICAL; break;
    case XE_TAB_SIDE_RIGHT: style |= TCS_VERTICAL | TCS_RIGHT; break;
    case XE_TAB_SIDE_BOTTOM: style |= TCS_BOTTOM; break;
    default: break;
    }
    if ((side == XE_TAB_SIDE_LEFT || side == XE_TAB_SIDE_RIGHT) && keepHoriz) style |= TCS_FIXEDWIDTH;
    return style;
}

void Xe_MultiLineTabWin32::ApplyStyle() {
    Xe_Tab* tab = GetOwnerTab();
    if (!m_hWnd || !tab) return;
    auto* multi = static_cast<Xe_MultiLineTab*>(tab);
    ModifyStyle(kStripBits, StyleFor(multi->GetButtonSide(), multi->GetMultiLine(), multi->GetKeepHoriz()));
    // The control lays its rows out again once it is told its size.
    RECT r;
    GetClientRect(&r);
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    CalcPageRect(-1);
    Invalidate(TRUE);
}

void Xe_MultiLineTabWin32::PlacePage(int index) {
    CalcPageRect(index);
}

void Xe_MultiLineTabWin32::SetItemSize(int width, int height) {
    CTabCtrl::SetItemSize(SIZE{width, height});
    CalcPageRect(-1);
    if (Xe_Tab* tab = GetOwnerTab())
        if (XeTabPage* page = tab->GetPage(GetCurSel())) page->Redraw(1);
}

RECT Xe_MultiLineTabWin32::CalcPageRect(int index) {
    RECT area{};
    Xe_Tab* tab = GetOwnerTab();
    if (!m_hWnd || !tab) return area;
    const int b = tab->GetBorder() == 1 ? 1 : GetSystemMetrics(SM_CXEDGE);
    // Adjusting the display rectangle settles the control's rows around the selection.
    int c = GetCurSel();
    RECT display = tab->GetRect();
    SendMessage(TCM_ADJUSTRECT, FALSE, (LPARAM)&display);
    SetCurSel(c);
    if (!tab->GetMultiLine()) {
        int top = 0;
        for (int i = 0, n = GetItemCount(); i < n; ++i) {
            RECT r{};
            GetItemRect(i, &r);
            if (i == 0 || r.top < top) {
                top = r.top;
                c = i;
            }
        }
    }
    RECT button{};
    if (GetItemCount() > 0) GetItemRect(c < 0 ? 0 : c, &button);
    GetClientRect(&area);
    const RECT client = area;
    switch (tab->GetButtonSide()) {
    case XE_TAB_SIDE_LEFT:
        area = RECT{client.left + b + button.right, client.top + b, client.right - b, client.bottom - b};
        break;
    case XE_TAB_SIDE_RIGHT:
        area = RECT{client.left + b, client.top + b, client.left + button.left, client.bottom - b};
        break;
    case XE_TAB_SIDE_BOTTOM:
        area = RECT{client.left + b, client.top + b, client.right - b, client.top + button.top};
        break;
    default:
        area = RECT{client.left + b, client.top + b + button.bottom, client.right - b, client.bottom - b};
        break;
    }
    const int width = area.right - area.left, height = area.bottom - area.top;
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        if (index >= 0 && i != index) continue;
        XeTabPage* page = PageOf(i);
        if (!page) continue;
        const RECT old = page->GetRect();
        if (EqualRect(&old, &area)) continue;
        page->SetRect(area);
        if (!page->IsInit())
            if (HWND pageWnd = page->GetHandle()) ::MoveWindow(pageWnd, area.left, area.top, width, height, TRUE);
    }
    return area;
}
