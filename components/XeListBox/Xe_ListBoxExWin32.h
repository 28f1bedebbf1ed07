// Xe_ListBoxExWin32: the list box's window, the system "LISTBOX" class superclassed
// as an owner-drawn list with strings. It draws every item in the component's colours
// and font, maps the single and multiple selection variants of the list messages onto
// the one set of operations the component calls, keeps the horizontal scroll extent
// fitted to the widest item, hands the wheel to the form at the ends of the list, and
// turns the user's keys, clicks, focus changes and selections into the component's
// events. The object deletes itself after its window's final message.
#pragma once

#include <xeport/atlctrls.h>
#include <xeport/atlwin.h>
#include <xeport/wingdi.h>

#include "XeComCtl/Xe_ComWindow.h"
#include "components/XeListBox/Xe_ListBoxInterface.h"

class Xe_ListBoxExWin32
    : public ATL::CWindowImpl<Xe_ListBoxExWin32, ATLControls::CListBoxT<ATL::CWindow>>,
      public Xe_ComWndHandlers<Xe_ListBoxExWin32>,
      public Xe_ListBoxInterface {
public:
    explicit Xe_ListBoxExWin32(Xe_ListBox* owner);
    ~Xe_ListBoxExWin32() override;

    // ---- the component's operations
    HWND Create(const RECT& rect, HWND parent, UINT id) override;
    void Destroy() override;
    int GetCurSel() override;
    void SetCurSel(int index) override;
    void ResetContent() override;
    int AddString(const Xe_WString& text) override;
    void SetRedraw(int redraw) override;
    void SetBorder(int) override {}
    int GetCount() override;
    int GetSelCount() override;
    int Reserved11() override { return 0; }
    int Reserved12(int) override { return 0; }
    int GetSel(int index) override;
    int SetSel(int index, int select) override;
    int ItemFromPoint(int x, int y, int& outside) override;
    int IsAboveSel() override;
    int GetCaretIndex() override;
    int GetAnchorIndex() override;
    void SetCaretIndex(int index) override;
    void SetAnchorIndex(int index) override;
    int GetTopIndex() override;
    void SetTopIndex(int index) override;
    void SetMultiSelect(int multiple) override;

    // The styles the window is made with.
    DWORD ComputeStyle() const;
    DWORD ComputeExStyle() const;
    Xe_Component* SharedComponent() const;
    // A text's width for the horizontal extent: the window's font, every tab as eight
    // spaces, three pixels of room.
    int MeasureItem(const Xe_WString& text);

    BEGIN_MSG_MAP(Xe_ListBoxExWin32)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_NCPAINT, OnSharedNcPaint)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_SYSKEYDOWN, OnSysKeyDown)
    MESSAGE_HANDLER(LB_ADDSTRING, OnItemAdded)
    MESSAGE_HANDLER(LB_INSERTSTRING, OnItemAdded)
    MESSAGE_HANDLER(LB_DELETESTRING, OnItemDeleted)
    MESSAGE_HANDLER(LB_RESETCONTENT, OnItemsReset)
    MESSAGE_HANDLER(LB_SETHORIZONTALEXTENT, OnSetExtent)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnSharedMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonRecorded)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonRecorded)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButton)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnRButton)
    MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnSharedMouseLeave)
    MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(OCM__BASE + WM_CTLCOLORLISTBOX, OnCtlColor)
    REFLECTED_COMMAND_CODE_HANDLER(LBN_SELCHANGE, OnSelChange)
    REFLECTED_COMMAND_CODE_HANDLER(LBN_DBLCLK, OnDblClk)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnEraseBkgnd(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnGetDlgCode(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetFont(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnItemAdded(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnItemDeleted(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnItemsReset(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetExtent(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // The release and the double click: recorded, then the list's own handling.
    LRESULT OnLButtonRecorded(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnRButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCaptureChanged(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDrawItem(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCtlColor(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSelChange(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnDblClk(WORD code, WORD id, HWND control, BOOL& handled);

protected:
    // Tells the component its window is gone, then deletes this object.
    void OnFinalMessage(HWND) override;

private:
    bool Multiple() const;
    // The owner is there and out of its set-up.
    bool Live() const;
    COLORREF Rgb(DWORD value) const;
    // The list's background and text colours as the component's state gives them.
    COLORREF Background() const;
    COLORREF TextColor() const;
    bool Dimmed() const;
    // A recorded mouse action: button, point and the modifier word.
    void RecordMouse(const WCHAR* action, int button, LPARAM lParam);
    // OnChanged or OnDblClick with the code, the text, the old and the new index.
    void FireSelection(int event, int oldIndex);
    // The widest item's width, each text read whole.
    int WidestItem();

    COLORREF m_crBackground = (COLORREF)-1;
    HBRUSH m_hBackground = nullptr;
    HDC m_hMeasure = nullptr;
    // The font the list was last given, once it was given one: what WM_GETFONT answers.
    HFONT m_hFont = nullptr;
    bool m_bFontSet = false;
    // The horizontal extent the list answers, while it is known (-1: to be asked):
    // every change of it passes through the window, so an item added needs no
    // question.
    int m_nExtent = -1;
};
