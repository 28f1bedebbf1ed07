// The combo's search popup: a top-most tool window below an editable combo whose
// list shows the rows matching the typed text. The popup never takes the keyboard
// focus (the edit field keeps it and moves the hot row); the list holds the mouse
// capture, tracks the row under the pointer, runs its own scroll bar and closes the
// popup on a click.
#pragma once

#include <xeport/listctl.h>
#include <xeport/mfcctrl.h>

#include "XeBaseLib/Xe_WString.h"

class Xe_Combo;
class Xe_ComboWin32;
class Xe_ComboSearchWin32;

// Scroll bar parts of the list a press may start.
enum : int {
    XE_COMBOSCROLL_NONE = 0,
    XE_COMBOSCROLL_LINEUP = 1,
    XE_COMBOSCROLL_LINEDOWN = 2,
    XE_COMBOSCROLL_PAGEUP = 3,
    XE_COMBOSCROLL_PAGEDOWN = 4,
    XE_COMBOSCROLL_THUMB = 5,
};

class Xe_ComboSearchListWin32 : public CListBox {
    DECLARE_DYNAMIC(Xe_ComboSearchListWin32)

public:
    Xe_ComboSearchListWin32() = default;

    Xe_ComboWin32* m_pCombo = nullptr;
    Xe_ComboSearchWin32* m_pPopup = nullptr;
    int m_nHot = -1;
    int m_nScrollMode = XE_COMBOSCROLL_NONE;
    POINT m_press{0, 0};
    int m_nThumbStart = 0;

    // The scroll position a thumb drag gives for the pointer's y: the travel over the
    // track scaled to the range, in whole numbers so that a range wider than the track
    // still moves; an empty range or track keeps the thumb where it was.
    static int ThumbPosition(int pointerY, int pressY, int trackLength, int minimum, int maximum,
                             int thumbStart);

protected:
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnTimer(UINT_PTR id);
    void OnKillFocus(HWND next);
    BOOL OnEraseBkgnd(HDC dc);
    DECLARE_MESSAGE_MAP()

private:
    // The pointer (list client coordinates) inside the popup's window rectangle.
    bool InPopup(POINT point) const;
    // The scroll bar part under a point right of the client area.
    int PartAt(POINT point) const;
    void ScrollStep();
    void Drag(POINT point);
};

class Xe_ComboSearchWin32 : public CWnd {
    DECLARE_DYNAMIC(Xe_ComboSearchWin32)

public:
    Xe_ComboSearchWin32(Xe_Combo* component, Xe_ComboWin32* combo);
    ~Xe_ComboSearchWin32() override;

    BOOL CreateSearch();
    void ShowSearch(int x, int y, int width, int rows);
    int HideSearch();
    int FillSearch(const Xe_WString& typed, int narrow);
    int MoveHot(int direction);
    int GetChosenRow() const;
    void SizeSearch(int resizeList);
    int IsShown() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
    Xe_ComboSearchListWin32& List() { return m_list; }
    Xe_Combo* Component() const { return m_pComponent; }
    Xe_ComboWin32* Combo() const { return m_pCombo; }
    void Orphan() { m_pComponent = nullptr; }
    // The focus guard of the calling thread is installed.
    static int IsGuarding();

protected:
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL OnEraseBkgnd(HDC dc);
    void OnPaint();
    void OnSetFocus(HWND old);
    DECLARE_MESSAGE_MAP()
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SetHot(int row);
    void DrawRow(LPDRAWITEMSTRUCT item);
    HBRUSH ListBrush(HDC dc);

    Xe_ComboWin32* m_pCombo;
    Xe_Combo* m_pComponent;
    Xe_ComboSearchListWin32 m_list;
    DWORD m_bkColour = (DWORD)-1;
    HBRUSH m_hBkBrush = nullptr;
    int m_nRows = 20;
};
