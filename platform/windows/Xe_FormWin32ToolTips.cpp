// The form's tool tips: one tool-tip window per form at run time, its tools registered
// by the components, its font taken from the container's font cache.
#include <xeport/commctrl.h>
#include <xeport/sysparams.h>

#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_Container.h"

namespace {

// A tool given by window and id: id 0 is the window itself, any other id a part of it.
TOOLINFOW ToolInfo(CWnd* tool, UINT id, const WCHAR* text) {
    // The control recognises a tool by its hwnd and uId together. Adding, deleting and updating
    // all build the pair here, so they address the same tool.
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    HWND hwnd = tool ? tool->GetSafeHwnd() : nullptr;
    if (id == 0) {
        info.uFlags = TTF_IDISHWND;
        // With TTF_IDISHWND the tool's window goes into uId, and hwnd names the parent that
        // receives the notifications.
        info.hwnd = hwnd ? ::GetParent(hwnd) : nullptr;
        info.uId = (UINT_PTR)hwnd;
    } else {
        info.hwnd = hwnd;
        info.uId = id;
    }
    info.lpszText = const_cast<WCHAR*>(text);
    return info;
}

} // namespace

void Xe_FormWin32::CreateToolTip() {
    // A second call keeps the existing tool-tip window, and forms at design time get none.
    if (m_hToolTip || !m_hWnd || (m_pForm && m_pForm->IsDesignTime())) return;
    InitCommonControls();
    m_hToolTip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, m_hWnd,
                                 nullptr, nullptr, nullptr);
    // The width limit of half the screen, 960 pixels on a screen 1920 wide, also makes the control
    // break long texts into several lines.
    if (!m_hToolTip) return;
    ::SendMessageW(m_hToolTip, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN) / 2);
    ::SendMessageW(m_hToolTip, TTM_UPDATE, 0, 0);
}

// Tool-tip work happens only at run time, on a tool-tip window that exists.
#define XE_TOOLTIP_READY()                                                                         \
    (m_hToolTip && IsWindow(m_hToolTip) && !(m_pForm && m_pForm->IsDesignTime()))

void Xe_FormWin32::AddToolTip(CWnd* tool, const WCHAR* text, UINT id) {
    if (!XE_TOOLTIP_READY() || !tool || !tool->GetSafeHwnd()) return;
    // An id of -1 stands for the form window's own control id. DeleteToolTip and UpdateToolTip
    // resolve it the same way; if they differed, a tool added by default could not be found again.
    if (id == (UINT)-1) id = (UINT)::GetDlgCtrlID(m_hWnd);
    TOOLINFOW info = ToolInfo(tool, id, text);
    // A part is given the whole client area of its window as its active area. A window tool needs
    // no rectangle, as the control uses the window itself.
    if (id != 0) ::GetClientRect(tool->GetSafeHwnd(), &info.rect);
    ::SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, (LPARAM)&info);
}

void Xe_FormWin32::DeleteToolTip(CWnd* tool, UINT id) {
    if (!XE_TOOLTIP_READY() || !tool) return;
    if (id == (UINT)-1) id = (UINT)::GetDlgCtrlID(m_hWnd);
    // No text is needed here, because removal goes by the tool's identity alone.
    TOOLINFOW info = ToolInfo(tool, id, nullptr);
    ::SendMessageW(m_hToolTip, TTM_DELTOOLW, 0, (LPARAM)&info);
}

void Xe_FormWin32::UpdateToolTip(CWnd* tool, const WCHAR* text, UINT id) {
    if (!XE_TOOLTIP_READY() || !tool) return;
    if (id == (UINT)-1) id = (UINT)::GetDlgCtrlID(m_hWnd);
    TOOLINFOW info = ToolInfo(tool, id, text);
    ::SendMessageW(m_hToolTip, TTM_UPDATETIPTEXTW, 0, (LPARAM)&info);
}

void Xe_FormWin32::OnLoadCompleted() {
    if (m_hToolTip && IsWindow(m_hToolTip) && !(m_pForm && m_pForm->IsDesignTime()))
        ::SendMessageW(m_hToolTip, TTM_ACTIVATE, TRUE, 0);
}

void Xe_FormWin32::SetToolTipFont(Xe_FontInfo* info) {
    if (!m_hToolTip || !IsWindow(m_hToolTip) || !info || !info->IsSetted() || !m_pForm) return;
    Xe_Container* cache = m_pForm->GetOwnerContainer();
    if (!cache) return;
    // The font belongs to the owner container's cache, so it is given back there and not deleted
    // directly.
    if (m_hToolTipFont) cache->DestroyFont(m_hToolTipFont);
    m_hToolTipFont = cache->CreateFontW(*info);
    ::SendMessageW(m_hToolTip, WM_SETFONT, (WPARAM)m_hToolTipFont, TRUE);
}

void Xe_FormWin32::DestroyToolTipFont() {
    if (!m_hToolTipFont) return;
    if (m_pForm && m_pForm->GetOwnerContainer())
        m_pForm->GetOwnerContainer()->DestroyFont(m_hToolTipFont);
    // Cleared even when no container is left to take the font back, so a repeated call does
    // nothing.
    m_hToolTipFont = nullptr;
}
