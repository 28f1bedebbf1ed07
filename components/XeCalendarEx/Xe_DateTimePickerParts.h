// The date picker's two right-edge parts: the drop button, an owner-drawn "BUTTON"
// that opens the calendar, and the up-down control, a "msctls_updown32" without a
// buddy whose steps the picker turns into steps of the edit's field. Each object
// frees itself on its window's final message, and the picker forgets it then (the
// parts' windows go before the picker's when the form goes).
//
// Both pass their mouse moves and right buttons to the picker in its coordinates, so
// that the component sees one field; a right button released is recorded as "RUp"
// in the edit's coordinate space (the edit's width added to x).
#pragma once

#include <xeport/atlctrls.h>
#include <xeport/atlwin.h>

class Xe_DateTimePickerCtrl;

// What the two parts share: the mouse relay to the picker.
class Xe_DateTimePartRelay {
public:
    explicit Xe_DateTimePartRelay(Xe_DateTimePickerCtrl* owner) : owner(owner) {}
    Xe_DateTimePickerCtrl* owner; // not owned
    // The message with the point moved into the picker's client coordinates.
    void ToPicker(HWND self, UINT message, WPARAM wParam, LPARAM lParam);
    void RecordRUp(LPARAM lParam);
};

class Xe_DateTimeButton
    : public ATL::CWindowImpl<Xe_DateTimeButton, ATLControls::CButtonT<ATL::CWindow>>,
      public Xe_DateTimePartRelay {
public:
    explicit Xe_DateTimeButton(Xe_DateTimePickerCtrl* owner) : Xe_DateTimePartRelay(owner) {}
    HWND CreatePart(const RECT& rect, HWND parent, DWORD style, UINT id);
    void OnFinalMessage(HWND) override;

    BEGIN_MSG_MAP(Xe_DateTimeButton)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouse)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnMouse)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnMouse)
    MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnErase)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDrawItem(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnErase(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
};

class Xe_DateTimeSpin
    : public ATL::CWindowImpl<Xe_DateTimeSpin, ATLControls::CUpDownCtrlT<ATL::CWindow>>,
      public Xe_DateTimePartRelay {
public:
    explicit Xe_DateTimeSpin(Xe_DateTimePickerCtrl* owner) : Xe_DateTimePartRelay(owner) {}
    HWND CreatePart(const RECT& rect, HWND parent, DWORD style, UINT id);
    void OnFinalMessage(HWND) override;

    BEGIN_MSG_MAP(Xe_DateTimeSpin)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnErase)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouse)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnMouse)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnMouse)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnErase(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
};
