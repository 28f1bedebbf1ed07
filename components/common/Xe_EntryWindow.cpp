// The handlers and steps the edit's and the masked edit's windows share.
#include "XeComCtl/Xe_EntryWindow.h"

#include <xeport/assert.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>

#include <algorithm>

#include "XeComCtl/Xe_ComWindow.h"
#include "XeComCtl/Xe_EditWindowParts.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeScriptLib/Xe_ScriptDefs.h"

IMPLEMENT_DYNAMIC(Xe_EntryWindow, CWnd)

BEGIN_MESSAGE_MAP(Xe_EntryWindow, Xe_EditBase)
ON_WM_LBUTTONUP()
ON_WM_NCPAINT()
ON_WM_SETCURSOR()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

Xe_EntryWindow::Xe_EntryWindow(Xe_Component* component) : m_pEntry(component) {}

void Xe_EntryWindow::ScriptSetSel(int start, int end) {
    // Without the focus, the flag keeps the later focus gain from replacing this selection with a
    // select-all. With the focus and a mouse drag under way, the capture is released, so that
    // further mouse moves do not change what the script selected.
    if (::GetFocus() != m_hWnd)
        m_bNoAutoSelect = 1;
    else if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    ScriptSelects(start, end);
    SetSel(start, end);
}

int Xe_EntryWindow::GetCaretCharPos() {
    if (::GetFocus() != m_hWnd) return -1;
    POINT caret{0, 0};
    if (!::GetCaretPos(&caret)) return -1;
    // CharFromPos packs the character index into the low word and the line into the high word. The
    // index is then held to the text length, so a caret behind the last character answers that
    // length.
    const int at = (int)LOWORD((DWORD)CharFromPos(caret));
    return std::min(at, GetTextLength());
}

Xe_VariantList Xe_EntryWindow::GetSelPair() {
    int start = 0, end = 0;
    GetSel(start, end);
    Xe_VariantList pair;
    pair.Add(Xe_Variant((LONG)start));
    pair.Add(Xe_Variant((LONG)end));
    return pair;
}

void Xe_EntryWindow::SetReadOnlyState(int on) {
    SetReadOnly(on ? TRUE : FALSE);
    ModifyStyle(on ? 0 : ES_READONLY, on ? ES_READONLY : 0);
}

int Xe_EntryWindow::Press(UINT flags, POINT pt, int autoSelect, const std::weak_ptr<int>& alive,
                          bool* hadFocus) {
    Xe_Component* c = m_pEntry;
    // Orphaned windows get only default processing: no handler reaches here without
    // its component.
    XE_ASSERT(c);
    XeComRecord(c, u"LDown", {pt.x, pt.y});
    // An answer of 1 means the drag handler claimed the press. The point is kept so that
    // ReleaseClaimedPress can replay the press if the button comes up at the same place. The
    // handler may have destroyed the window, so members are touched only while the token lives.
    if (c->FireOnDragEvent(pt) == 1) {
        if (!alive.expired()) m_ptPress = pt;
        return 0;
    }
    if (!Alive(alive)) return 0;
    // No mouse position matches this point, so a release after an ordinary press is not taken for
    // a claimed one.
    m_ptPress = POINT{-99999, -99999};
    const bool focused = ::GetFocus() == m_hWnd;
    if (hadFocus) *hadFocus = focused;
    if (focused || (!autoSelect && !m_bNoAutoSelect))
        Xe_EditBase::OnLButtonDown(flags, pt);
    else
        SetFocus(); // the focus gain selects all, or keeps the script's selection
    return Alive(alive);
}

int Xe_EntryWindow::ReleaseClaimedPress(UINT flags, POINT pt, const std::weak_ptr<int>& alive) {
    // Answers 1 when there is no claimed press at this point, and the caller goes on with its
    // normal release. A press dragged even one pixel no longer matches.
    if (pt.x != m_ptPress.x || pt.y != m_ptPress.y) return 1;
    Xe_Component* c = m_pEntry;
    XE_ASSERT(c);
    m_ptPress = POINT{-99999, -99999};
    // The base window never saw the claimed press, so it gets down and up together here, which
    // places the caret before the click handler runs. That handler may destroy the window, hence
    // the check on return.
    Xe_EditBase::OnLButtonDown(flags, pt);
    Xe_EditBase::OnLButtonUp(flags, pt);
    c->FireEvent(XE_EVENT_ONCLICK, nullptr, nullptr);
    return Alive(alive);
}

void Xe_EntryWindow::OnLButtonUp(UINT flags, POINT pt) {
    XeComRecord(m_pEntry, u"LUp", {pt.x, pt.y});
    Xe_EditBase::OnLButtonUp(flags, pt);
}

void Xe_EntryWindow::OnNcPaint() {
    if (m_pEntry->GetBorder() != 1) {
        Xe_EditBase::OnNcPaint();
        return;
    }
    // Default painting comes first, because the flat border is drawn over the same non-client area
    // and would be covered otherwise.
    Default();
    xeedit::DrawFlatBorder(*this, m_pEntry);
}

BOOL Xe_EntryWindow::OnSetCursor(HWND, UINT, UINT) {
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return (BOOL)Default();
}

UINT Xe_EntryWindow::OnGetDlgCode() {
    // Asking for all keys keeps a dialog's keyboard handling from consuming Tab, Enter, Escape and
    // the arrows before this window sees them.
    return Xe_EditBase::OnGetDlgCode() | DLGC_WANTALLKEYS;
}
