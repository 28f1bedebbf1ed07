// The description records and their look-ups.
#include "XeHostFrame/XeDescriptions.h"

// Copies description records field by field and searches the lists that hold them. The look-ups
// hand a predicate to FindIf and return a pointer to an entry rather than a copy, so a change made
// through it is seen by other users of the list. Both Copy methods name each field, so a new field
// has to be added there too or it is left behind.
void XeForm::Copy(const XeForm& o) {
    if (this == &o) return;
    m_strId = o.m_strId;
    m_strIconID = o.m_strIconID;
    m_strStartXML = o.m_strStartXML;
    m_strSessionURL = o.m_strSessionURL;
    m_strInitURL = o.m_strInitURL;
    m_nLeft = o.m_nLeft;
    m_nTop = o.m_nTop;
    m_nRight = o.m_nRight;
    m_nBottom = o.m_nBottom;
    m_nOpenStyle = o.m_nOpenStyle;
    m_bAutoStart = o.m_bAutoStart;
    m_bSession = o.m_bSession;
    m_bScroll = o.m_bScroll;
    m_bTitle = o.m_bTitle;
    m_bStatusBar = o.m_bStatusBar;
    m_nWinLevel = o.m_nWinLevel;
    m_bBorder = o.m_bBorder;
    m_bAutoSize = o.m_bAutoSize;
    m_bResize = o.m_bResize;
    m_bSingleInstance = o.m_bSingleInstance;
    m_bCloseFlag = o.m_bCloseFlag;
    m_bOverlapped = o.m_bOverlapped;
}

void XeICon::Copy(const XeICon& o) {
    // Needed for more than speed: copying onto itself would clear m_vars below and then find
    // nothing to copy back.
    if (this == &o) return;
    m_nNumber = o.m_nNumber;
    m_nImage = o.m_nImage;
    m_nState = o.m_nState;
    m_nX = o.m_nX;
    m_nY = o.m_nY;
    m_hWnd = o.m_hWnd;
    m_strText = o.m_strText;
    m_strImageID = o.m_strImageID;
    m_strForm = o.m_strForm;
    m_strFont = o.m_strFont;
    m_crText = o.m_crText;
    m_crBack = o.m_crBack;
    m_nInstance = o.m_nInstance;
    m_strDescription = o.m_strDescription;
    // The copy's own variables, not shared ones: the entries live apart.
    m_vars.Clear();
    for (int i = 0; i < o.m_vars.Count(); ++i)
        if (const Xe_Variable* v = o.m_vars.GetItem(i)) m_vars.Add(Xe_Variable(*v));
}

XeForm* XeFormList::FindById(const WCHAR* id) const {
    // Case is ignored, and a null id counts as empty text, so it matches an entry whose id is
    // empty.
    return FindIf([&](const XeForm& f) { return f.m_strId.CompareNoCase(id ? id : u"") == 0; });
}

XeICon* XeIConList::FindByForm(const WCHAR* form) const {
    return FindIf(
        [&](const XeICon& e) { return e.m_strForm.CompareNoCase(form ? form : u"") == 0; });
}

XeICon* XeIConList::FindByWindow(HWND hwnd) const {
    // A null hwnd matches an entry that has no window yet.
    return FindIf([&](const XeICon& e) { return e.m_hWnd == hwnd; });
}

int XeIConList::Remove(XeICon* entry) {
    const int i = m_list.IndexOf(entry);
    // An entry that is not in the list changes nothing and returns 0.
    if (i < 0) return 0;
    m_list.Delete(i, 1);
    return 1;
}

XeDockBar* XeDockBarList::FindByMenuID(int id) const {
    return FindIf([&](const XeDockBar& b) { return b.m_nMenuID == id; });
}

XeDockBar* XeDockBarList::FindByPosition(int align, int index, int subIndex) const {
    return FindIf([&](const XeDockBar& b) {
        return b.m_nAlign == align && b.m_nIndex == index && b.m_nSubIndex == subIndex;
    });
}

XeChild* XeChildList::FindByWindow(const Xe_ChildDialog* wnd) const {
    // Only the addresses are compared; wnd is not dereferenced.
    return FindIf([&](const XeChild& c) { return c.m_pWnd == wnd; });
}

XeChild* XeChildList::FindById(int commandId) const {
    return FindIf([&](const XeChild& c) { return c.m_nCommandID == commandId; });
}

int XeChildList::Remove(XeChild* entry) {
    const int i = m_list.IndexOf(entry);
    if (i < 0) return 0;
    m_list.Delete(i, 1);
    return 1;
}

void XeChildList::RemoveAll() {
    // The list owns its entries here: each is deleted, and the pointers left behind dangle until
    // Clear drops them.
    for (int i = m_list.Count() - 1; i >= 0; --i) delete GetItem(i);
    m_list.Clear();
}
