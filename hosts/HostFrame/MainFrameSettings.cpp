// The frame's settings from the start document's connection group, and the
// status bar they decide on.
#include <xeport/menu.h>
#include <xeport/userframe.h>

#include "XeHostFrame/MainFrame.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

Xe_WString Attr(CXeAxDomDriver& e, const WCHAR* name) {
    const std::u16string v = e.GetNamedAttribute(name);
    return Xe_WString(v.c_str(), (int)v.size());
}
// An absent attribute reads as empty text, which is neither true here nor false in IsFalse, so
// callers can tell "not given" from an explicit choice.
bool IsTrue(const Xe_WString& v) {
    return v.CompareNoCase(u"TRUE") == 0 || v.Compare(u"1") == 0;
}
bool IsFalse(const Xe_WString& v) {
    return v.CompareNoCase(u"FALSE") == 0 || v.Compare(u"0") == 0;
}
// Empty text is not a number, and neither is a signed one: "1033" passes, "-1" does not.
bool AllDigits(const Xe_WString& v) {
    const WCHAR* p = v;
    if (!p || !*p) return false;
    for (; *p; ++p)
        if (*p < u'0' || *p > u'9') return false;
    return true;
}

// The system-menu commands of a frame that cannot be resized: size, maximise,
// restore, and the restore of a caption double click.
constexpr UINT kSizingCommands[] = {0xF000, 0xF030, 0xF120, 0xF122};

} // namespace

// The language text wins over the code page: "1033" is taken as the number 1033, while any other
// non-empty text is looked up as a language name. Only an empty language falls through to the code
// page.
unsigned int CMainFrame::LanguageOf(const WCHAR* languageText, const WCHAR* codePageText) {
    const Xe_WString language(languageText ? languageText : u"");
    if (!language.IsEmpty())
        return AllDigits(language) ? (unsigned int)language.ToInteger() : XeLangToLCID(language);
    unsigned int codePage = xe_findcodepageW(codePageText ? codePageText : u"");
    // Unicode code pages (1200 is UTF-16, 65001 is UTF-8) point to no language, so they give way
    // to the locale's code page, as 0 does.
    if (codePage == 0 || codePage == 1200 || codePage == 65001) codePage = XeGetLocaleCP();
    return XeCPtoLCID(codePage);
}

// HideFrame, FixedMenu, the reading direction and the Ctrl+Tab type are overwritten on each call,
// even when their attributes are absent. The other fields keep their value unless the group gives
// a usable one.
void CMainFrame::ReadFrameSettings(CXeAxDomDriver& group) {
    if (!group.m_lpDispatch) return;
    m_bHideFrame = IsTrue(Attr(group, u"HideFrame")) ? 1 : 0;
    m_bFixedMenu = IsTrue(Attr(group, u"FixedMenu")) ? 1 : 0;
    const Xe_WString back = Attr(group, u"BkColor");
    if (!back.IsEmpty()) m_crBack = (COLORREF)GetColorValue(back, 0, nullptr);
    if (IsFalse(Attr(group, u"Border"))) m_bBorder = 0;
    const Xe_WString session = Attr(group, u"SessionURL");
    if (!session.IsEmpty()) m_strSessionURL = session;
    // Text that is neither true nor false leaves the field as it was.
    auto flag = [&](const WCHAR* name, int& field) {
        const Xe_WString v = Attr(group, name);
        if (IsTrue(v)) field = 1;
        if (IsFalse(v)) field = 0;
    };
    flag(u"ShowSubTitleButton", m_bShowSubTitleButton);
    flag(u"ShowSubTitleText", m_bShowSubTitleText);
    if (IsTrue(Attr(group, u"DblSubTitleButton"))) m_bDblSubTitleButton = 1;
    m_bRTL = xe_isrtllang(LanguageOf(Attr(group, u"Language"), Attr(group, u"CodePage"))) ? 1 : 0;
    // Only "order", in any case, gives 0; a missing attribute gives 1.
    m_nCtrlTabKeyType = Attr(group, u"CtrlTabKeyType").CompareNoCase(u"order") == 0 ? 0 : 1;
    const Xe_WString title = Attr(group, u"Title");
    if (!title.IsEmpty()) {
        m_strTitle = (const WCHAR*)title;
        if (m_hWnd) SetWindowText(title);
    }
    if (IsFalse(Attr(group, u"ReSize"))) {
        m_bResize = 0;
        if (m_hWnd) {
            // SWP_FRAMECHANGED makes the system recalculate the frame, since a style change alone
            // leaves the old border in place.
            ModifyStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, 0, SWP_FRAMECHANGED);
            if (HMENU system = ::GetSystemMenu(m_hWnd, FALSE))
                for (UINT command : kSizingCommands) ::DeleteMenu(system, command, MF_BYCOMMAND);
        }
    }
    // In this mode the status bar is forced on and the Statusbar, about-box and ThickFrame
    // attributes below are not read.
    if (m_bInitURLMode) {
        m_bStatusBar = 1;
        return;
    }
    if (IsFalse(Attr(group, u"Statusbar"))) m_bStatusBar = 0;
    const Xe_WString aboutType = Attr(group, u"AboutDlgType");
    if (!aboutType.IsEmpty()) {
        m_strAboutDlgType = aboutType;
        // The about text counts only when a dialog type is given with it.
        const Xe_WString aboutText = Attr(group, u"AboutString");
        if (!aboutText.IsEmpty()) m_strAboutString = aboutText;
    }
    if (IsFalse(Attr(group, u"ThickFrame"))) m_bThickFrame = 0;
}

// An existing bar is destroyed first, so showing twice rebuilds it and hiding is just the
// destruction.
void CMainFrame::ShowStatusBar(BOOL show) {
    if (::IsWindow(m_statusBar.m_hWnd)) m_statusBar.DestroyWindow();
    if (!show) return;
    // A frame that may not be resized keeps no sizing border under the bar's grip.
    const bool dropBorder =
        !m_bResize && (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_THICKFRAME) != 0;
    if (dropBorder) ModifyStyle(WS_THICKFRAME, 0);
    if (m_statusBar.Create(this, 0x50008200, 59393)) {
        static const UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR};
        m_statusBar.SetIndicators(kIndicators, 2);
        m_statusBar.SetPaneInfo(1, 59139, SBPS_NORMAL, 250);
    }
    // The border returns even if the bar could not be created.
    if (dropBorder) ModifyStyle(0, WS_THICKFRAME);
    if (::IsWindow(m_statusBar.m_hWnd)) {
        ::SetWindowPos(m_statusBar.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_statusBar.ShowWindow(SW_SHOW);
        m_statusBar.UpdateWindow();
    }
}
