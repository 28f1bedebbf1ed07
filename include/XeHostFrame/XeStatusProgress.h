// The progress control shown in a pane of a status bar after the pane's text.
#pragma once

#include <xeport/mfcctrl.h>
#include <xeport/mfcframe.h>

#include "XeBaseLib/Xe_WString.h"

class CProgressBar : public CProgressCtrl {
public:
    CProgressBar() = default;
    ~CProgressBar() override;

    // A child of the owner's status bar over pane; FALSE without a status bar.
    BOOL Create(CWnd* owner, LPCWSTR text, int share, int maxValue, BOOL smooth, int pane);
    BOOL SetRange(int lower, int upper, int step);
    void SetPosVisible(int position);
    void SetStep(int step);
    int StepIt();
    // The control hides itself once the time has passed.
    void StartTimer(UINT milliseconds);
    // Moves the control to its share of the pane after the text.
    void Resize();
    CStatusBar* GetStatusBar() const;

    int m_nSize = 100; // the share of the pane, after the text, in percent
    int m_nPane = 0;
    Xe_WString m_strMessage;
    Xe_WString m_strPrevText;
    RECT m_rcLast{0, 0, 0, 0};
    CWnd* m_pOwner = nullptr;
    BOOL m_bResizing = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
    BOOL OnEraseBkgnd(HDC dc);
    void OnTimer(UINT_PTR id);
};

// One tick of a busy indicator's timer: the bar steps when the count reaches the
// ticks per step, which then grow by 2, so that the steps come ever further apart.
inline void XeBusyTick(CProgressBar& bar, int& tick, int& ticksPerStep) {
    if (tick != ticksPerStep) {
        ++tick;
        return;
    }
    ticksPerStep += 2;
    tick = 0;
    if (bar.m_hWnd) bar.StepIt();
}
