// Xe_CalendarExWin32<T>: the calendar window interface over a window class T, an
// ATL-style window object that derives from CWindowImpl first and from this template
// second:
//
//     class Picker : public ATL::CWindowImpl<Picker>, public Xe_CalendarExWin32<Picker> {
//     public:
//         explicit Picker(Xe_CalendarEx* c) : Xe_CalendarExWin32<Picker>(c, this) {}
//         void OnFinalMessage(HWND) override { delete this; }
//         ...
//     };
//
// T hands its window part to the constructor, so the defaults below reach T's window
// handle without casting down to T (which would mean nothing once T's part is gone,
// in the destructor). T deletes itself on its final message (see the interface).
//
// The defaults: Create answers null; DestroyWindow and the destructor destroy the
// window when it exists; SetAlign and SetSpinStyle keep their state in the style
// bits the system's date picker uses (0x20 drop-down on the right, 0x01 up-down in
// place of the drop button), written only when they change; Refresh repaints the
// whole window; DropDown posts a left-button press where a picker shows its drop
// button, so the calendar opens after the caller has returned; Enable enables the
// window; GetText gives at most 254 characters of the window text; the getters of
// date parts give the empty text; the edit settings do nothing. EnableWindow,
// SetRect, MoveWindow, the selection operations, GetValue and SetDisplayDate are T's
// own.
#pragma once

#include <xeport/atlwin.h>
#include <xeport/sysparams.h>

#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "components/XeCalendarEx/Xe_CalendarExInterface.h"

// The style bits of the window that SetAlign and SetSpinStyle keep.
enum : DWORD {
    XE_CALENDAR_STYLE_UPDOWN = 0x01,
    XE_CALENDAR_STYLE_RIGHTALIGN = 0x20,
};

template <class T> class Xe_CalendarExWin32 : public Xe_CalendarExInterface {
public:
    // window: T's own window part.
    Xe_CalendarExWin32(Xe_CalendarEx* owner, ATL::CWindow* window)
        : component(owner), dayRules(owner ? &owner->GetDayRules() : nullptr), dropDown(0),
          m_pWindow(window) {}

    // The window may still exist when the object is deleted from outside; its
    // messages must not reach the parts of T already gone, so it is let go first.
    ~Xe_CalendarExWin32() override {
        HWND hwnd = Handle();
        if (!hwnd || !::IsWindow(hwnd)) return;
        xeport::atl::BindRoute(hwnd, nullptr);
        ::DestroyWindow(hwnd);
        m_pWindow->m_hWnd = nullptr;
    }

    HWND Create(const RECT*, HWND, UINT) override { return nullptr; }
    // The object may be gone when this returns (its final message deletes it).
    BOOL DestroyWindow() override {
        HWND hwnd = Handle();
        if (hwnd && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        return TRUE;
    }
    void SetValue(Xe_WString, BOOL) override {}
    void SetAlign(int oldAlign, int newAlign) override {
        DWORD style = Style();
        if (oldAlign == 2) style &= ~(DWORD)XE_CALENDAR_STYLE_RIGHTALIGN;
        if (newAlign == 2) style |= XE_CALENDAR_STYLE_RIGHTALIGN;
        WriteStyle(style);
    }
    void SetEditAlign(int, int) override {}
    void SetEditVAlign(int) override {}
    void SetEditMargins(const RECT*) override {}
    void SetSpinStyle(BOOL spin) override {
        const DWORD style = Style();
        WriteStyle(spin ? style | XE_CALENDAR_STYLE_UPDOWN
                        : style & ~(DWORD)XE_CALENDAR_STYLE_UPDOWN);
    }
    void SetDateFormat(Xe_WString) override {}
    void Refresh(BOOL) override {
        if (HWND hwnd = Handle()) ::InvalidateRect(hwnd, nullptr, TRUE);
    }
    void DropDown() override {
        HWND hwnd = Handle();
        if (!hwnd) return;
        RECT client{};
        ::GetClientRect(hwnd, &client);
        const int w = ::GetSystemMetrics(SM_CXVSCROLL);
        ::PostMessageW(hwnd, WM_LBUTTONDOWN, 0,
                       MAKELPARAM((WORD)(client.right - w / 2), (WORD)(w / 2)));
    }
    void Enable(BOOL enable) override {
        if (HWND hwnd = Handle()) ::EnableWindow(hwnd, enable);
    }
    void SetEditCursor(Xe_WString) override {}
    void SetInputPanel(BOOL) override {}
    Xe_WString GetYear() override { return Xe_WString(); }
    Xe_WString GetMonth() override { return Xe_WString(); }
    Xe_WString GetDay() override { return Xe_WString(); }
    Xe_WString GetStartOfWeek() override { return Xe_WString(); }
    Xe_WString GetEndOfWeek() override { return Xe_WString(); }
    Xe_WString GetText() override {
        WCHAR text[255] = {};
        if (HWND hwnd = Handle()) ::GetWindowTextW(hwnd, text, 255);
        return Xe_WString(text);
    }

    // The window side's own operation, after the interface's: the month calendar
    // recomputes its metrics.
    virtual void RecalcLayout() {}

    Xe_CalendarEx* component;      // not owned
    Xe_CalendarDayRules* dayRules; // the component's; read by the month calendar
    int dropDown;                  // 1 while serving as a picker's drop-down

protected:
    HWND Handle() const { return m_pWindow ? m_pWindow->m_hWnd : nullptr; }

private:
    DWORD Style() const {
        HWND hwnd = Handle();
        return hwnd ? (DWORD)::GetWindowLongW(hwnd, GWL_STYLE) : 0;
    }
    void WriteStyle(DWORD style) {
        HWND hwnd = Handle();
        if (hwnd && style != Style()) ::SetWindowLongW(hwnd, GWL_STYLE, (LONG)style);
    }

    ATL::CWindow* m_pWindow; // T's window part
};
