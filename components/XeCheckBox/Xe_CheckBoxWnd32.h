// Xe_CheckBoxWnd32: the window of the check box, an owner-drawn "BUTTON" control that
// it subclasses. It keeps the check state itself, paints the label and the box, and
// turns the user's clicks (mouse or space bar) into value changes written to the
// binding and OnClick. Its focus rules are the push button window's, without the
// repaints. The object owns itself once its window exists: it is deleted after the
// window's final message; the check box clears its pointer (Orphan) before the
// window goes.
#pragma once

#include <xeport/atlctrls.h>
#include <xeport/atlwin.h>

#include "XeComCtl/Xe_ComWindow.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_CheckBox;

class Xe_CheckBoxWnd32
    : public ATL::CWindowImpl<Xe_CheckBoxWnd32, ATLControls::CButtonT<ATL::CWindow>>,
      public Xe_ComWndHandlers<Xe_CheckBoxWnd32> {
public:
    explicit Xe_CheckBoxWnd32(Xe_CheckBox* component);

    // Creates and subclasses the control; its handle, or null.
    HWND CreateControl(const RECT& rect, HWND parent, UINT id);
    DWORD ComputeStyle() const;
    // The label as the window text, every "&" doubled; painting draws the label itself.
    void SetCaption(const Xe_WString& text);
    void SetAlignStyle(int oldAlign, int newAlign);
    void SetAppearanceStyle(const Xe_WString& appearance);
    void EnableControl(BOOL enable);
    // 1 stays 1, anything else is 0; a change repaints the whole window.
    void SetCheckState(int state);
    int GetCheckState() const { return m_nCheck; }
    void PaintItem(HDC dc, const RECT& item);
    // Draws the label in the room and gives back the rectangle it took.
    RECT DrawLabel(HDC dc, const RECT& room);
    void DrawBox(HDC dc, RECT box);
    void Orphan() { m_pComponent = nullptr; }
    Xe_Component* SharedComponent() const;

    BEGIN_MSG_MAP(Xe_CheckBoxWnd32)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseNothing)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_KEYUP, OnSharedKeyUp)
    MESSAGE_HANDLER(WM_SYSKEYDOWN, OnSysKeyDown)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnSharedMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnSharedRButton)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnSharedRButton)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnSharedMouseLeave)
    MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
    REFLECTED_COMMAND_CODE_HANDLER(BN_CLICKED, OnClicked)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnGetDlgCode(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDrawItem(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnClicked(WORD code, WORD id, HWND control, BOOL& handled);

protected:
    // Tells the check box its window is gone, then deletes this object.
    void OnFinalMessage(HWND) override;

private:
    COLORREF Rgb(DWORD value) const;
    // The state toggled, the value following it.
    void Toggle();

    int m_nCheck = 0;
    Xe_CheckBox* m_pComponent;
};
