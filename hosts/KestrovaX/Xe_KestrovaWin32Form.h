// Xe_KestrovaWin32Form: the window of the single-form top form. Over the platform's
// form window it raises the host control's Activate and LButtonDown events, lets a
// captionless dialog be dragged by its form, gives scripts size events with the window
// state, counts the communication jobs of its form, and runs the form events a host
// asks for.
#pragma once

#include "XePlatformLib/Xe_FormWin32.h"

class Xe_KestrovaForm;

// The window object of a platform dialog of this edition, as the top form inside it
// sees it: whether a click on the form may drag the dialog (its "nomove" option).
class Xe_KestrovaDialogWindow {
public:
    virtual ~Xe_KestrovaDialogWindow() {}
    virtual int GetNoMove() const = 0;
};

// The window's private messages.
enum : UINT {
    XE_WM_KESTROVA_BUSY = WM_USER + 3,          // wParam 1 begin, 0 end, -1 reset; lParam the job
    XE_WM_KESTROVA_CONNECTOPTION = WM_USER + 6, // answers 0
    XE_WM_KESTROVA_HOSTEVENT = WM_USER + 30,    // wParam the event id, lParam the arguments
};
// The command the window posts itself to reset its scroll bars.
#define XE_ID_KESTROVA_SCROLLRESET 1025

class Xe_KestrovaWin32Form : public Xe_FormWin32 {
public:
    explicit Xe_KestrovaWin32Form(Xe_KestrovaForm* form);
    ~Xe_KestrovaWin32Form() override;

    Xe_KestrovaForm* GetKestrovaForm() const;

    // Jobs that began and have not ended on this window, and those of them that count
    // toward the communication events.
    int m_nJobCount = 0;
    int m_nCountedJobs = 0;
    // The form size the last OnSize script event carried (0 and 0 after a minimised one).
    int m_nLastWidth = 0;
    int m_nLastHeight = 0;

protected:
    void OnSetFocus(HWND old);
    void OnLButtonDown(UINT flags, POINT point);
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    LRESULT OnConnectOption(WPARAM wParam, LPARAM lParam);
    LRESULT OnBusy(WPARAM wParam, LPARAM lParam);
    LRESULT OnHostEvent(WPARAM wParam, LPARAM lParam);
    void OnScrollReset();

    DECLARE_MESSAGE_MAP()
};
