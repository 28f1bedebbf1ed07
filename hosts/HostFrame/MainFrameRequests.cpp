// The main frame's answers to what the application asks of it: dock-bar style
// texts, positions, platform information, arranging the child windows, the
// caption, the status text, the menu font and the busy indicator.
#include <xeport/menu.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "XeHostFrame/MainFrame.h"
#include "XeHostFrame/XeSizingControlBar.h"
#include "XeBaseLib/Xe_BaseUtil.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "hosts/HostFrame/XeWindowOptions.h"
#include "XeBaseLib/Xe_StrList.h"

namespace {

// The number is cut to int first. A window handle keeps its 32 significant bits that way, but may
// come out negative.
Xe_WString Decimal(long long n) {
    char text[24];
    std::snprintf(text, sizeof text, "%d", (int)n);
    return Xe_WString(text);
}

// The framework's window-menu arrange commands.
constexpr UINT kCascade = 57650, kTileHorz = 57651, kTileVert = 57652;

constexpr UINT_PTR kBusyTimer = 1;

} // namespace

// Breaks the text at spaces into name and value pairs for SetDockOption. Fields that the text does
// not name keep their values, and a null text names none.
void CMainFrame::ParseDockOptions(const WCHAR* text, XeDockBar& bar) {
    Xe_WStrList items;
    items.Parse(text ? text : u"", u" ", 0, 0, 1, 1, 1, 0);
    XeEachNameValue(items, [&](const Xe_WString& name, const Xe_WString& value) {
        SetDockOption(name, value, bar);
    });
}

// The table's last column chooses the conversion: true reads a number, false a yes-or-no option.
// Here "fixed" is read as such an option, without the "NewDocking" word that ReadDockInfo knows.
// Unknown names change nothing.
void CMainFrame::SetDockOption(const Xe_WString& name, const Xe_WString& value, XeDockBar& bar) {
    struct Field {
        const WCHAR* name;
        int XeDockBar::*field;
        bool number;
    };
    static const Field kFields[] = {
        {u"fixed", &XeDockBar::m_nFixed, false},
        {u"session", &XeDockBar::m_bSession, false},
        {u"scroll", &XeDockBar::m_bScroll, false},
        {u"xbutton", &XeDockBar::m_bXButton, false},
        {u"ledge", &XeDockBar::m_nLEdge, true},
        {u"tedge", &XeDockBar::m_nTEdge, true},
        {u"bedge", &XeDockBar::m_nBEdge, true},
        {u"redge", &XeDockBar::m_nREdge, true},
        {u"addmenu", &XeDockBar::m_bAddMenu, false},
        {u"visible", &XeDockBar::m_bVisible, false},
        {u"border", &XeDockBar::m_bBorder, false},
        {u"float", &XeDockBar::m_bFloat, false},
        {u"fixedsize", &XeDockBar::m_bFixedSize, false},
        {u"horzcx", &XeDockBar::m_nHorzCx, true},
        {u"horzcy", &XeDockBar::m_nHorzCy, true},
        {u"vertcx", &XeDockBar::m_nVertCx, true},
        {u"vertcy", &XeDockBar::m_nVertCy, true},
        {u"floatcx", &XeDockBar::m_nFloatCx, true},
        {u"floatcy", &XeDockBar::m_nFloatCy, true},
    };
    // The one text field is handled apart, because the table can point only to int members.
    if (name.CompareNoCase(u"text") == 0) {
        bar.m_strText = value;
        return;
    }
    for (const Field& f : kFields)
        if (name.CompareNoCase(f.name) == 0) {
            bar.*f.field = f.number ? value.ToInteger() : XeOptionBool(value);
            return;
        }
}

int CMainFrame::DockSideOf(const WCHAR* align) {
    const Xe_WString a(align ? align : u"");
    if (a.CompareNoCase(u"Left") == 0) return XE_DOCK_LEFT;
    if (a.CompareNoCase(u"Right") == 0) return XE_DOCK_RIGHT;
    if (a.CompareNoCase(u"Bottom") == 0) return XE_DOCK_BOTTOM;
    return XE_DOCK_TOP;
}

// Decides whether an action is script and, if so, puts the code without its prefix into script.
// "script:f(1)" and "expr:f(1)" both give "f(1)". A prefix with nothing after it does not count,
// hence the lengths above 7 and 5. When the answer is FALSE, script is left untouched.
BOOL CMainFrame::ScriptOfAction(const Xe_WString& action, Xe_WString& script) {
    const int length = action.GetLength();
    if (length > 7 && action.Left(7).CompareNoCase(u"script:") == 0) {
        script = action.Mid(7);
        return TRUE;
    }
    if (length > 5 && action.Left(5).CompareNoCase(u"expr:") == 0) {
        script = action.Mid(5);
        return TRUE;
    }
    // A call such as "f(1)"; a text that opens with "(" is taken for a URL.
    if (length > 1 && action.Find(u'(', 1) > 0) {
        script = action;
        return TRUE;
    }
    return FALSE;
}

// Gives null both when there is no view and when the view is of another class, so callers have to
// test the result.
CKestrovaSView* CMainFrame::GetActiveSView() {
    CView* view = m_pView ? m_pView : GetActiveView();
    return dynamic_cast<CKestrovaSView*>(view);
}

Xe_ChildDialog* CMainFrame::GetActiveChild() {
    // The view answers only for a child that is still one of its windows: one
    // destroyed without telling it has deleted itself.
    CKestrovaSView* view = GetActiveSView();
    return view && ::IsWindow(view->m_hWnd) ? view->GetActiveChild() : nullptr;
}

// Counts the entries of the view's list, and gives 0 when the frame is not an MDI frame.
int CMainFrame::GetChildCount() {
    CKestrovaSView* view = GetActiveSView();
    return m_bMDI && view ? view->m_children.Count() : 0;
}

// Answers in text. An unknown type gives an empty text, while a known metric with an unsupported
// sub-type gives "-1"; the two cases can be told apart.
Xe_WString CMainFrame::GetPlatformInfo(const WCHAR* typeText, const WCHAR* subText) {
    const Xe_WString type(typeText ? typeText : u""), sub(subText ? subText : u"");
    // A pair of metrics by "cx" / "cy"; -1 for another sub-type.
    auto pair = [&](int cx, int cy) {
        if (sub.CompareNoCase(u"cx") == 0) return Decimal(GetSystemMetrics(cx));
        if (sub.CompareNoCase(u"cy") == 0) return Decimal(GetSystemMetrics(cy));
        return Decimal(-1);
    };
    auto onlyCy = [&](int cy) {
        return sub.CompareNoCase(u"cy") == 0 ? Decimal(GetSystemMetrics(cy)) : Decimal(-1);
    };
    if (type.CompareNoCase(u"WorkArea") == 0) {
        CKestrovaSView* view = GetActiveSView();
        RECT r{0, 0, 0, 0};
        // The work area is the rectangle of the view's window in screen coordinates, and is empty
        // text if there is no view. With left 100 and right 900, "Right" answers 900 and "Width"
        // 800.
        if (!view || !::GetWindowRect(view->m_hWnd, &r)) return Xe_WString();
        const struct {
            const WCHAR* name;
            long value;
        } sides[] = {{u"Left", r.left},
                     {u"Top", r.top},
                     {u"Right", r.right},
                     {u"Bottom", r.bottom},
                     {u"Width", r.right - r.left},
                     {u"Height", r.bottom - r.top}};
        for (const auto& s : sides)
            if (sub.CompareNoCase(s.name) == 0) return Decimal(s.value);
        return Xe_WString();
    }
    // Only a height is offered for captions and menus, so "cx" answers "-1" here.
    if (type.CompareNoCase(u"Title") == 0 || type.CompareNoCase(u"Caption") == 0)
        return onlyCy(SM_CYCAPTION);
    if (type.CompareNoCase(u"Menu") == 0) return onlyCy(SM_CYMENU);
    if (type.CompareNoCase(u"TopWindow") == 0) {
        Xe_ChildDialog* child = GetActiveChild();
        if (!child) return Xe_WString();
        return Decimal((long long)(INT_PTR)child->m_formControl.m_hWnd);
    }
    if (type.CompareNoCase(u"Border") == 0) return pair(SM_CXBORDER, SM_CYBORDER);
    // A fixed number, given whatever the sub-type says.
    if (type.CompareNoCase(u"statusbar") == 0) return Decimal(19);
    if (type.CompareNoCase(u"Frame") == 0) return pair(SM_CXFRAME, SM_CYFRAME);
    if (type.CompareNoCase(u"Edge") == 0) return pair(SM_CXEDGE, SM_CYEDGE);
    if (type.CompareNoCase(u"Handle") == 0) return Decimal((long long)(INT_PTR)m_hWnd);
    if (type.CompareNoCase(u"Version") == 0) return Xe_WString(u"3.30U");
    return Xe_WString();
}

// Returns FALSE for an unknown name and leaves value alone, which the event handler relies on.
// Positions are in screen coordinates.
BOOL CMainFrame::GetPosition(const WCHAR* idText, int& value) {
    const Xe_WString id(idText ? idText : u"");
    RECT r{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &r);
    if (id.CompareNoCase(u"ChildFormCount") == 0)
        value = GetChildCount();
    else if (id.CompareNoCase(u"Left") == 0)
        value = r.left;
    else if (id.CompareNoCase(u"Top") == 0)
        value = r.top;
    else if (id.CompareNoCase(u"Width") == 0)
        value = r.right - r.left;
    else if (id.CompareNoCase(u"Height") == 0)
        value = r.bottom - r.top;
    else if (id.CompareNoCase(u"Right") == 0)
        value = r.right;
    else if (id.CompareNoCase(u"Bottom") == 0)
        value = r.bottom;
    else if (id.CompareNoCase(u"AppStatus") == 0) {
        WINDOWPLACEMENT p{};
        // Windows requires the length to be filled in before the call.
        p.length = sizeof p;
        ::GetWindowPlacement(m_hWnd, &p);
        // 0 is minimised, 1 maximised and 2 anything else, the same codes SetPosition accepts.
        // IsIconic is asked as well, so the answer does not hang on the placement alone.
        value = p.showCmd == SW_SHOWMINIMIZED || p.showCmd == SW_MINIMIZE ||
                        p.showCmd == SW_SHOWMINNOACTIVE || ::IsIconic(m_hWnd)
                    ? 0
                : p.showCmd == SW_SHOWMAXIMIZED ? 1
                                                : 2;
    } else
        return FALSE;
    return TRUE;
}

void CMainFrame::SetPosition(const WCHAR* idText, int value) {
    const Xe_WString id(idText ? idText : u"");
    // Handled before the rectangle is read, since it changes the state and not the position.
    // Values other than 0 and 1 restore the window.
    if (id.CompareNoCase(u"AppStatus") == 0) {
        ::ShowWindow(m_hWnd, value == 1 ? SW_SHOWMAXIMIZED : value == 0 ? SW_MINIMIZE : SW_RESTORE);
        return;
    }
    RECT r{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &r);
    // Left and Top move the window and keep its size; the other names move one edge and keep the
    // top left corner. For a window from 100 to 500, Left 150 gives 150 to 550, while Right 450
    // gives 100 to 450. With an unknown name the window is put back where it is.
    if (id.CompareNoCase(u"Left") == 0)
        ::OffsetRect(&r, value - r.left, 0);
    else if (id.CompareNoCase(u"Top") == 0)
        ::OffsetRect(&r, 0, value - r.top);
    else if (id.CompareNoCase(u"Width") == 0)
        r.right = r.left + value;
    else if (id.CompareNoCase(u"Height") == 0)
        r.bottom = r.top + value;
    else if (id.CompareNoCase(u"Right") == 0)
        r.right = value;
    else if (id.CompareNoCase(u"Bottom") == 0)
        r.bottom = value;
    ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// The three names differ only in the command they lead to in ArrangeChildren; another text does
// nothing.
void CMainFrame::ArrangeWindow(const WCHAR* styleText) {
    const Xe_WString style(styleText ? styleText : u"");
    if (style.CompareNoCase(u"HTile") == 0)
        OnWindowTileHorz();
    else if (style.CompareNoCase(u"VTile") == 0)
        OnWindowTileVert();
    else if (style.CompareNoCase(u"Cascade") == 0)
        OnWindowCascade();
}

namespace {

// Captions for the children while they are arranged, so that a child without one
// can still be taken by its caption afterwards in the pile.
void ShowCaptions(const std::vector<HWND>& kids, bool show) {
    for (HWND w : kids) {
        const LONG style = ::GetWindowLongW(w, GWL_STYLE);
        const LONG want = show ? (style | WS_CAPTION) : (style & ~WS_CAPTION);
        // Windows that already have the wanted style are passed over. For the others the new style
        // shows only after the SetWindowPos with SWP_FRAMECHANGED below, which changes neither
        // place, size nor order.
        if (want == style) continue;
        ::SetWindowLongW(w, GWL_STYLE, want);
        ::SetWindowPos(w, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

} // namespace

// Arranges the view's living child windows. The active child decides for the whole group: without
// one nothing happens, and its form also settles whether captions are lent for the time of
// arranging.
void CMainFrame::ArrangeChildren(UINT command) {
    CKestrovaSView* view = GetActiveSView();
    Xe_ChildDialog* active = GetActiveChild();
    if (!view || !active) return;
    // A window made to fill the view is never arranged.
    if (active->m_form.m_nOpenStyle == 1 && active->m_form.m_bResize == 0) return;
    // A maximised or minimised child has to be brought back to normal size first. The message is
    // sent and not posted, so the child has been asked to restore before the arranging begins.
    if ((::IsWindowVisible(active->m_hWnd) && ::IsZoomed(active->m_hWnd)) ||
        ::IsIconic(active->m_hWnd))
        ::SendMessageW(active->m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    std::vector<HWND> kids;
    // An entry can outlast its window, so handles are collected only from windows that still
    // exist.
    for (int i = 0; i < view->m_children.Count(); ++i)
        if (XeChild* c = view->m_children.GetItem(i);
            c && c->m_pWnd && ::IsWindow(c->m_pWnd->m_hWnd))
            kids.push_back(c->m_pWnd->m_hWnd);
    const bool captions = active->m_form.m_bTitle == 0;
    if (captions) ShowCaptions(kids, true);
    // With no list of windows, the two calls below would arrange every child of the view, and an
    // empty vector may well give a null pointer.
    if (!kids.empty()) {
        if (command == kCascade)
            ::CascadeWindows(view->m_hWnd, MDITILE_SKIPDISABLED, nullptr, (UINT)kids.size(),
                             kids.data());
        else
            ::TileWindows(view->m_hWnd,
                          command == kTileHorz ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, nullptr,
                          (UINT)kids.size(), kids.data());
    }
    // Undoes the step above; both have to depend on the same flag.
    if (captions) ShowCaptions(kids, false);
}

void CMainFrame::OnWindowCascade() {
    ArrangeChildren(kCascade);
}
void CMainFrame::OnWindowTileHorz() {
    ArrangeChildren(kTileHorz);
}
void CMainFrame::OnWindowTileVert() {
    ArrangeChildren(kTileVert);
}

// With flag 1 the text is the application's title and the child's part is read from its window;
// otherwise the text is the child's and the stored title is the base. For the base "Orders" and
// the child "List" the caption is "Orders - [List]" if the child is maximised, "Orders - List" if
// m_bShowSubTitleText is set, and "Orders" in other cases.
void CMainFrame::ComposeTitle(const WCHAR* titleText, int flag) {
    if (!GetActiveSView()) return;
    const Xe_WString title(titleText ? titleText : u"");
    // An empty text holds no characters at all.
    auto text = [](const Xe_WString& s) -> const WCHAR* {
        const WCHAR* t = s;
        return t ? t : u"";
    };
    Xe_ChildDialog* child = GetActiveChild();
    // Without a child the text becomes the caption as it is, and m_strTitle is not changed here.
    if (!child) {
        SetWindowText(text(title));
        return;
    }
    Xe_WString base, childText;
    if (flag == 1) {
        base = title;
        const int length = ::GetWindowTextLengthW(child->m_hWnd);
        // One character more than the length, for the terminator that GetWindowTextW writes.
        std::u16string text((size_t)length + 1, u'\0');
        ::GetWindowTextW(child->m_hWnd, text.data(), length + 1);
        childText = Xe_WString(text.c_str());
    } else {
        base = Xe_WString(m_strTitle.c_str());
        childText = title;
    }
    const bool maximised = ::IsZoomed(child->m_hWnd) != 0;
    Xe_WString caption(base);
    if (m_bShowSubTitleText || maximised) {
        caption += u" - ";
        if (maximised) caption += u"[";
        caption += childText;
        if (maximised) caption += u"]";
    }
    // Only the base is remembered. If the whole caption were stored, the next call would add the
    // child's text to it a second time.
    m_strTitle = text(base);
    SetWindowText(text(caption));
}

// May be called before the status bar exists; the text is dropped then.
void CMainFrame::SetStatusText(const WCHAR* text) {
    if (::IsWindow(m_statusBar.m_hWnd)) m_statusBar.SetPaneText(0, text ? text : u"");
}

// Turns a font text into a LOGFONTW for the menu bar. An empty text keeps the current font. The
// text itself is stored too, because OnChangedGlobalInfo compares new requests with it.
void CMainFrame::ApplyFont(const WCHAR* text) {
    const Xe_WString fontText(text ? text : u"");
    if (fontText.IsEmpty()) return;
    m_strFont = fontText;
    Xe_FontInfo info;
    int changed = 0;
    info.SetStr(fontText, changed);
    const LOGFONTW before = m_logFont;
    // Cleared completely, so that fields not set below, and the rest of the face name, are zero.
    // The byte comparison at the end depends on that.
    m_logFont = LOGFONTW{};
    // A negative size is taken as a height in pixels already. Others are points: 9 points at 96
    // dots per inch give 9 * 96 / 72 = 12, stored as -12, since a negative lfHeight means the
    // height of the characters without internal leading.
    if (info.m_nSize < 0) {
        m_logFont.lfHeight = info.m_nSize;
    } else {
        HDC dc = ::GetDC(m_hWnd);
        m_logFont.lfHeight = -Xe_MulDiv(info.m_nSize, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
        ::ReleaseDC(m_hWnd, dc);
    }
    m_logFont.lfCharSet = XeGetlfCharSet();
    m_logFont.lfWeight = info.m_bBold ? 700 : 400;
    m_logFont.lfItalic = (BYTE)(info.m_bItalic ? 1 : 0);
    m_logFont.lfUnderline = (BYTE)(info.m_bUnderline ? 1 : 0);
    m_logFont.lfStrikeOut = (BYTE)(info.m_bStrikeOut ? 1 : 0);
    if (info.m_strFace.CompareNoCase(u"Default") != 0) {
        // A face name holds at most 31 characters here; the cleared last one ends it. For
        // "Default" the name stays empty and Windows chooses a face by the other fields.
        const int n = info.m_strFace.GetLength() < LF_FACESIZE - 1 ? info.m_strFace.GetLength()
                                                                   : LF_FACESIZE - 1;
        for (int i = 0; i < n; ++i) m_logFont.lfFaceName[i] = ((const WCHAR*)info.m_strFace)[i];
    }
    // Re-making the bar's fonts is visible; an equal font keeps the ones it has.
    if (std::memcmp(&before, &m_logFont, sizeof m_logFont) != 0) m_menuBar.SetMenuFont(m_logFont);
}

// Sorts the change by its type; unknown types are ignored. Fonts and status texts apply to any
// frame, the view's display only to an MDI frame with a view.
void CMainFrame::OnChangedGlobalInfo(const WCHAR* typeText, const WCHAR* valueText) {
    const Xe_WString type(typeText ? typeText : u""), value(valueText ? valueText : u"");
    if (type.CompareNoCase(u"FONT") == 0) {
        // The same font again is dropped early, which also spares the shortcuts a new setting.
        if (value.CompareNoCase(m_strFont) == 0) return;
        ApplyFont(value);
        // Shortcuts follow the application's font unless they have one of their own.
        if (CKestrovaSView* view = GetActiveSView(); view && m_strShortcutFont.IsEmpty())
            view->SetItemFont(value);
    } else if (type.CompareNoCase(u"STATUS") == 0) {
        SetStatusText(value);
    } else if (type.CompareNoCase(u"VIEWDISPLAY") == 0) {
        CKestrovaSView* view = GetActiveSView();
        if (!m_bMDI || !view) return;
        // Any value but "Icon" chooses the report display.
        if (value.CompareNoCase(u"Icon") == 0)
            view->SetIconMode(0);
        else
            view->SetReportMode(0);
    }
}

void CMainFrame::OnShowTitleBar(BOOL show) {
    // A first URL's window keeps the caption it was opened with.
    if (m_bInitURLMode) return;
    m_bTitleBar = show ? 1 : 0;
    // The first argument is the style to remove and the second the one to add. A non-zero third
    // argument makes the framework call SetWindowPos, so that the changed frame is drawn.
    ModifyStyle(show ? 0 : WS_CAPTION, show ? WS_CAPTION : 0, SWP_FRAMECHANGED);
}

// Records the wish without touching the bar itself. In the mode for a first URL the flag is 1
// whatever was asked.
void CMainFrame::OnShowStatusBar(BOOL show) {
    m_bStatusBar = m_bInitURLMode ? 1 : (show ? 1 : 0);
}

// A start resets the counters, shows or creates the progress window and sets a timer of 100
// milliseconds; the end stops that timer and fills the progress. Without a status bar neither
// happens.
void CMainFrame::OnCommunication(BOOL start) {
    if (!::IsWindow(m_statusBar.m_hWnd)) return;
    if (start) {
        // These two starting values give TickBusyIndicator its first step on the second tick.
        m_nTick = 0;
        m_nTicksPerStep = 1;
        if (::IsWindow(m_progress.m_hWnd))
            m_progress.SetPosVisible(0);
        else
            m_progress.Create(this, u"", 100, 100, TRUE, 1);
        ::SetTimer(m_hWnd, kBusyTimer, 100, nullptr);
    } else {
        ::KillTimer(m_hWnd, kBusyTimer);
        if (::IsWindow(m_progress.m_hWnd)) m_progress.SetPos(100);
        m_progress.StartTimer(20);
    }
}

// Counts one tick and returns TRUE when it made a step. From the start values 0 and 1 the steps
// fall on calls 2, 6 and 12, since the limit goes from 1 to 3 to 5 and the call that reaches it is
// counted as well.
BOOL CMainFrame::TickBusyIndicator() {
    // The steps slow down as the communication goes on: 2, 4, 6… ticks apart.
    if (m_nTick == m_nTicksPerStep) {
        m_nTicksPerStep += 2;
        m_nTick = 0;
        if (::IsWindow(m_progress.m_hWnd)) m_progress.StepIt();
        return TRUE;
    }
    ++m_nTick;
    return FALSE;
}

// The null start document and session URL leave those two fields as the constructor of XeDockBar
// set them.
int CMainFrame::AddFrame(const WCHAR* id, const WCHAR* initUrl, int left, int top, int width,
                         int height, const WCHAR* align, int index, int subIndex,
                         const WCHAR* style) {
    return AddFrameEx(id, nullptr, nullptr, initUrl, left, top, width, height, align, index,
                      subIndex, style);
}

// Makes a description from the arguments and has the frame build the bar through a sent message,
// whose result is returned cut to int. Size becomes position: left 10 and width 200 give a right
// side of 210.
int CMainFrame::AddFrameEx(const WCHAR* id, const WCHAR* startXml, const WCHAR* sessionUrl,
                           const WCHAR* initUrl, int left, int top, int width, int height,
                           const WCHAR* align, int index, int subIndex, const WCHAR* style) {
    auto* bar = new XeDockBar;
    bar->m_strId = id ? id : u"";
    bar->m_strInitURL = initUrl ? initUrl : u"";
    // Only the extended request names a start document and a session of its own.
    if (startXml) bar->m_strStartXML = startXml;
    if (sessionUrl) bar->m_strSessionURL = sessionUrl;
    bar->m_nLeft = left;
    bar->m_nTop = top;
    bar->m_nRight = left + width;
    bar->m_nBottom = top + height;
    bar->m_nAlign = DockSideOf(align);
    bar->m_nIndex = index;
    bar->m_nSubIndex = subIndex;
    ParseDockOptions(style, *bar);
    bar->m_pBar = nullptr;
    // The list owns the description from here on. It stays there even if no bar comes of it, so
    // nothing is deleted in this method.
    m_dockBars.Add(bar);
    return (int)::SendMessageW(m_hWnd, 0x410, (WPARAM)bar, 0);
}

// Gives the place for a bar that is not the first of its row: the window rectangle of the bar
// before it, moved on by that bar's described length. If that one spans 0 to 300 at the top and is
// described as 300 wide, the hint begins at 300. There is no hint while the earlier bar has no
// window, so bars of a row should be created in the order of their sub-index.
BOOL CMainFrame::GetDockPositionHint(const XeDockBar& bar, RECT& hint) {
    if (bar.m_nSubIndex == 0) return FALSE;
    const XeDockBar* before =
        m_dockBars.FindByPosition(bar.m_nAlign, bar.m_nIndex, bar.m_nSubIndex - 1);
    if (!before || !before->m_pBar || !::IsWindow(before->m_pBar->m_hWnd)) return FALSE;
    ::GetWindowRect(before->m_pBar->m_hWnd, &hint);
    // The next bar of a row follows the one before it along its side.
    if (bar.m_nAlign == XE_DOCK_LEFT || bar.m_nAlign == XE_DOCK_RIGHT)
        ::OffsetRect(&hint, 0, before->m_nBottom - before->m_nTop);
    else
        ::OffsetRect(&hint, before->m_nRight - before->m_nLeft, 0);
    return TRUE;
}

// Works out the sizes for the three states. A state without sizes of its own uses the described
// rectangle; one non-zero number is enough to count as given, so 200 and 0 stay 200 by 0. For a
// 200 by 100 area with edges of 3 on each side, a border gives 208 by 108, and a close button then
// makes it 220 wide lying and 120 high standing.
CMainFrame::DockBarSizes CMainFrame::GetDockBarSizes(const XeDockBar& d) {
    const SIZE area{d.m_nRight - d.m_nLeft, d.m_nBottom - d.m_nTop};
    DockBarSizes s{area, area, area};
    if (d.m_nHorzCx || d.m_nHorzCy) s.horizontal = SIZE{d.m_nHorzCx, d.m_nHorzCy};
    if (d.m_nVertCx || d.m_nVertCy) s.vertical = SIZE{d.m_nVertCx, d.m_nVertCy};
    if (d.m_nFloatCx || d.m_nFloatCy) s.floating = SIZE{d.m_nFloatCx, d.m_nFloatCy};
    if (d.m_bBorder) {
        // The bar's border and edges lie around the form.
        for (SIZE* z : {&s.horizontal, &s.vertical, &s.floating}) {
            z->cx += d.m_nLEdge + d.m_nREdge + 2;
            z->cy += d.m_nTEdge + d.m_nBEdge + 2;
        }
    }
    if (d.m_bXButton) {
        // Room for the close button across the bar's grip.
        s.horizontal.cx += 12;
        s.vertical.cy += 12;
    }
    return s;
}

// The message carries the description's address; a null one gives the same -1 as a bar that could
// not be created.
LRESULT CMainFrame::OnCreateDockFormBarMessage(WPARAM wParam, LPARAM) {
    auto* d = reinterpret_cast<XeDockBar*>(wParam);
    return d ? CreateDockFormBar(*d) : -1;
}

// Creates the bar's window, docks or floats it, adds its menu item and returns the handle of its
// form, or -1 if the window can't be made. Bar and description then point to each other, so
// neither may be deleted while the other still uses it.
int CMainFrame::CreateDockFormBar(XeDockBar& d) {
    auto* bar = new XeKestrovaXBar;
    bar->m_pFrame = this;
    bar->m_pDescription = &d;
    const DockBarSizes sizes = GetDockBarSizes(d);
    bar->m_szHorz = sizes.horizontal;
    bar->m_szVert = sizes.vertical;
    bar->m_szFloat = sizes.floating;
    bar->TakeDescriptionShape(d);
    const WCHAR* caption = d.m_strText;
    if (!bar->Create(caption ? caption : u"", this, 10000 + (UINT)m_nDockBarCount, 0x50002800)) {
        delete bar;
        // A null bar tells GetDockPositionHint that there is nothing here to line up with.
        d.m_pBar = nullptr;
        return -1;
    }
    bar->SetBarStyle(bar->GetBarStyle() | 0x34);
    EnableFlatDocking(CBRS_ALIGN_ANY);
    // The framework makes the frame of a floating bar from this class, so it has to be set before
    // a bar is floated below or dragged out by the user.
    m_pFloatingFrameClass = RUNTIME_CLASS(CSCBMiniDockFrameWnd);
    RECT hint{};
    const BOOL hinted = GetDockPositionHint(d, hint);
    const bool sideways = d.m_nAlign == XE_DOCK_LEFT || d.m_nAlign == XE_DOCK_RIGHT;
    // The two non-zero kinds are treated alike. m_bFloat is not looked at in this branch, so a
    // fixed bar starts docked even if its description asks for floating.
    if (d.m_nFixed) {
        // A fixed bar stays on its own axis.
        bar->EnableDocking(sideways ? (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
                                    : (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM));
        // The side is passed on as the dock bar's id, so the XE_DOCK values have to be ids that
        // DockControlBar accepts. A null rectangle leaves the place to the framework.
        DockControlBar(bar, (UINT)d.m_nAlign, hinted ? &hint : nullptr);
    } else {
        bar->EnableDocking(CBRS_ALIGN_ANY);
        if (d.m_bFloat)
            FloatControlBar(bar, POINT{d.m_nLeft, d.m_nTop});
        else
            DockControlBar(bar, (UINT)d.m_nAlign, hinted ? &hint : nullptr);
    }
    d.m_pBar = bar;
    // The same count gives the window id and the menu id: the first bar has 10000 and 512, the
    // second 10001 and 513. The count goes up only at the end, so a failed creation uses up no
    // number.
    d.m_nMenuID = 512 + m_nDockBarCount;
    // The check mark shows the bar's state at the start, and a bar without a text gets an item
    // without one.
    if (d.m_bAddMenu && m_dockBarPopup.GetHandle())
        m_dockBarPopup.AppendItem(d.m_bVisible ? MF_CHECKED : 0, (UINT_PTR)d.m_nMenuID,
                                  caption ? caption : u"");
    // Hidden only after it has been docked or floated, so that it already has a place when it is
    // shown later.
    if (!d.m_bVisible) ShowControlBar(bar, FALSE, TRUE);
    RecalcLayout();
    ++m_nDockBarCount;
    return (int)(INT_PTR)bar->m_formControl.m_hWnd;
}

// Builds a bar for each description read or added so far. The popup for the bars has to be made
// anew before the loop, because CreateDockFormBar adds the items to it. A bar that fails does not
// stop the others.
void CMainFrame::CreateDockBars() {
    m_dockContextMenu.DestroyMenu();
    m_dockContextMenu.CreatePopupMenu();
    if (CMenuEx* menu = m_dockContextMenu.GetMenu()) menu->m_pOwner = &m_menuBar;
    m_dockBarPopup.DestroyMenu();
    m_dockBarPopup.CreatePopupMenu();
    for (int i = 0; i < m_dockBars.Count(); ++i)
        if (XeDockBar* d = m_dockBars.GetItem(i)) CreateDockFormBar(*d);
    // The bars' popup, greyed while no bar asked for an item.
    const HMENU bars = m_dockBarPopup.GetHandle();
    // Counted after the loop, when the bars that want an item have added theirs.
    const bool items = bars && ::GetMenuItemCount(bars) > 0;
    if (HMENU context = m_dockContextMenu.GetHandle(); context && bars)
        ::AppendMenuW(context, MF_POPUP | (items ? 0 : MF_GRAYED), (UINT_PTR)bars, u"DockBar");
}
