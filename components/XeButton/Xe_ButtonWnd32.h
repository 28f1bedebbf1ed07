// Xe_ButtonWnd32: the window of the push button, an owner-drawn "BUTTON" control that
// it subclasses and paints entirely itself (picture slice, 3D or flat edges, caption,
// focus rectangle). It turns the control's messages into the button's script events
// and the form's focus bookkeeping. The object owns itself once its window exists: it
// is deleted after the window's final message; the button clears its pointer (Orphan)
// before the window goes.
#pragma once

#include <xeport/atlctrls.h>
#include <xeport/atlwin.h>

#include "XeComCtl/Xe_ComWindow.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Button;

class Xe_ButtonWnd32 : public ATL::CWindowImpl<Xe_ButtonWnd32, ATLControls::CButtonT<ATL::CWindow>>,
                       public Xe_ComWndHandlers<Xe_ButtonWnd32> {
public:
    explicit Xe_ButtonWnd32(Xe_Button* component);
    ~Xe_ButtonWnd32() override;

    // Creates and subclasses the control; its handle, or null.
    HWND CreateControl(const RECT& rect, HWND parent, UINT id);
    // The shared system cursor of the name (any case); any other name: none of its own.
    void LoadNamedCursor(const Xe_WString& name);
    // Switches WS_EX_TRANSPARENT, hiding the window around the change.
    void SetTransparent(int on);
    // The region of the bitmap's pixels of the colour (0x00BBGGRR), or null.
    HRGN MakeColorRegion(HBITMAP bitmap, COLORREF colour);
    void ComputeStyle(DWORD& style, DWORD& exStyle) const;
    // The component is gone: the handlers only pass messages on from now.
    void Orphan() { m_pComponent = nullptr; }
    Xe_Component* SharedComponent() const;
    HCURSOR GetOwnCursor() const { return m_hCursor; }

    BEGIN_MSG_MAP(Xe_ButtonWnd32)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(OCM_CTLCOLORBTN, OnCtlColor)
    MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(WM_SYSKEYDOWN, OnSysKeyDown)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_KEYUP, OnSharedKeyUp)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnSharedMouseMove)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCPAINT, OnNcPaintNothing)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnSharedRButton)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnSharedRButton)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnSharedMouseLeave)
    REFLECTED_COMMAND_CODE_HANDLER(BN_CLICKED, OnClicked)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetCursor(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCtlColor(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDrawItem(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnEraseBkgnd(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnClicked(WORD code, WORD id, HWND control, BOOL& handled);

protected:
    // Tells the button its window is gone, then deletes this object.
    void OnFinalMessage(HWND) override;

private:
    // The caption into the rectangle, in the text colour over the background colour.
    void DrawCaption(HDC dc, RECT rect, DWORD textColor, DWORD bkColor, int buttonStyle);
    COLORREF Rgb(DWORD value) const;

    Xe_Button* m_pComponent;
    DWORD m_nBrushColor = (DWORD)-1;
    HCURSOR m_hCursor = nullptr;
    HBRUSH m_hBrush = nullptr;
    HRGN m_hRegion = nullptr;
    HBITMAP m_hRegionBitmap = nullptr;
};
