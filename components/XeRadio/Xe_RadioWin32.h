// Xe_RadioWin32: the window of one radio item, an owner-drawn "BUTTON" control that
// it subclasses. It keeps the checked state itself, draws its mark and text, and
// turns the user's clicks, keys and mouse moves into the group's selection and
// events, each event with the group's event depth raised. The object deletes itself
// after its window's final message; the group orphans it before it lets it go.
#pragma once

#include <xeport/atlctrls.h>
#include <xeport/atlwin.h>

#include <memory>

#include "XeComCtl/Xe_ComWindow.h"
#include "components/XeRadio/Xe_RadioInterface.h"

class Xe_RadioWin32 : public ATL::CWindowImpl<Xe_RadioWin32, ATLControls::CButtonT<ATL::CWindow>>,
                      public Xe_RadioInterface,
                      public Xe_ComWndHandlers<Xe_RadioWin32> {
public:
    explicit Xe_RadioWin32(Xe_Radio* radio) : Xe_RadioInterface(radio) {}
    ~Xe_RadioWin32() override;

    HWND Create(const RECT& rect, HWND parent, UINT id, int first) override;
    void Destroy() override;
    void SetAlign(int oldAlign, int newAlign) override;
    void SetAppearance(const Xe_WString& appearance) override;
    void SetText(const Xe_WString& text) override;
    void SetRedraw(int redraw) override;
    void SetFont(HFONT font) override;
    void Move(const RECT& rect) override;
    void Show(int show) override;
    void Enable(int enable) override;
    void Invalidate(int erase) override;
    void SetFocus() override;
    void SetCheck(int check) override;
    void InvalidateRect(HWND hwnd, const RECT& rect) override;
    void GetScreenRect(RECT& rect) override;
    HWND GetHwnd() override;

    DWORD ComputeStyle(int first) const;
    int GetCheck() const { return m_nCheck; }
    // Draws the item (mark, text, focus) into the item rectangle of the state.
    void PaintItem(HDC dc, RECT item, UINT state, UINT action);
    Xe_Component* SharedComponent() const;

    BEGIN_MSG_MAP(Xe_RadioWin32)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_SYSKEYDOWN, OnSysKeyDown)
    MESSAGE_HANDLER(OCM_CTLCOLORSTATIC, OnCtlColor)
    MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButton)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnRButton)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseNothing)
    REFLECTED_COMMAND_CODE_HANDLER(BN_CLICKED, OnClicked)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCtlColor(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDrawItem(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnGetDlgCode(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnRButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseLeave(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnClicked(WORD code, WORD id, HWND control, BOOL& handled);

protected:
    // Tells the group its item is gone, then deletes this object.
    void OnFinalMessage(HWND) override;

private:
    COLORREF Rgb(DWORD value) const;
    // "MouseDown" or "MouseUp" with the button, the point in the group's client
    // coordinates and the item's number.
    void RecordMouse(const WCHAR* action, int button, LPARAM lParam);

    DWORD m_lastBack = (DWORD)-1; // of the last colour request
    HBRUSH m_hBackBrush = nullptr;
    int m_nCheck = 0;
};

// The group's event depth raised while an item window fires an event; lowered after
// only while the group lives.
class Xe_RadioEventDepth {
public:
    explicit Xe_RadioEventDepth(Xe_Radio* radio);
    ~Xe_RadioEventDepth();
    Xe_RadioEventDepth(const Xe_RadioEventDepth&) = delete;
    Xe_RadioEventDepth& operator=(const Xe_RadioEventDepth&) = delete;

private:
    Xe_Radio* m_pRadio;
    std::weak_ptr<int> m_life;
};
