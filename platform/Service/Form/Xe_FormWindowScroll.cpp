// Scrolling, tab order and popup menus a form asks of its window; without a window the form
// answers as it always did.
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"

// Both the window object and its handle are needed, since the object can exist without a created
// window. Without either the answer is -2, while the two getters below use -1.
LONG Xe_Form::SetScroll(int x, int y) {
    if (!m_pFormWnd || !m_pFormWnd->GetSafeHwnd()) return -2;
    return m_pFormWnd->SetScroll(x, y);
}

// -1 means there is no window to ask, which keeps that case apart from a position of 0.
int Xe_Form::GetHScroll() {
    if (!m_pFormWnd || !m_pFormWnd->GetSafeHwnd()) return -1;
    return m_pFormWnd->GetHScroll();
}

int Xe_Form::GetVScroll() {
    if (!m_pFormWnd || !m_pFormWnd->GetSafeHwnd()) return -1;
    return m_pFormWnd->GetVScroll();
}

// Passes all arguments on unchanged; without a window object the call does nothing.
void Xe_Form::TrackPopupMenu(const Xe_WString& datasetId, const Xe_WString& levelColumn,
                             const Xe_WString& idColumn, const Xe_WString& textColumn,
                             const Xe_WString& statusColumn, const Xe_WString& imageColumn, int x,
                             int y, const Xe_WString& callback, const Xe_Variant& object, int row,
                             int cell) {
    if (m_pFormWnd)
        m_pFormWnd->TrackPopupMenu(datasetId, levelColumn, idColumn, textColumn, statusColumn,
                                   imageColumn, x, y, callback, object, row, cell);
}

// Unlike the scroll calls, this and the component lookups below test only the window object, not
// its handle. Null means there is no window or the window itself answered null, and callers cannot
// tell the two apart.
HWND Xe_Form::GetNextTabComponent(HWND from, int forward) {
    return m_pFormWnd ? m_pFormWnd->GetNextTabComponent(from, forward) : nullptr;
}

Xe_Component* Xe_Form::GetFirstComponent(int descend) {
    return m_pFormWnd ? m_pFormWnd->GetFirstComponent(descend) : nullptr;
}

Xe_Component* Xe_Form::GetLastComponent(int descend) {
    return m_pFormWnd ? m_pFormWnd->GetLastComponent(descend) : nullptr;
}

Xe_Component* Xe_Form::GetNextComponent(int descend) {
    return m_pFormWnd ? m_pFormWnd->GetNextComponent(descend) : nullptr;
}

Xe_Component* Xe_Form::GetPrevComponent(int descend) {
    return m_pFormWnd ? m_pFormWnd->GetPrevComponent(descend) : nullptr;
}

Xe_Component* Xe_Form::GetCurrentComponent(int descend) {
    return m_pFormWnd ? m_pFormWnd->GetCurrentComponent(descend) : nullptr;
}

void Xe_Form::ResizeScroll() {
    if (!m_pFormWnd) return;
    // Must come first: the extents passed on the next line are read from the members after this
    // recalculation.
    ReCalcCompRect();
    m_pFormWnd->ResetScrollPos(SIZE{m_nCompRight, m_nCompBottom});
}
