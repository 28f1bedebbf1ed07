// The progress control shown in a pane of a status bar after the pane's text.
#pragma once

#include <xeport/mfcctrl.h>

#include "Xe_WString.h"

class CProgressBar : public CProgressCtrl {
public:
    CProgressBar() = default;
    ~CProgressBar() override;

    BOOL Create(LPCWSTR text, int share, int maxValue, BOOL smooth, int pane, CWnd* owner);
    void SetPosVisible(int position);
    int StepIt();
    void StartTimer();

    int m_nSize = 100; // the share of the pane, after the text, in percent
    int m_nPane = 0;
    Xe_WString m_strMessage;
    Xe_WString m_strPrevText;
    RECT m_rcLast{0, 0, 0, 0};
    CWnd* m_pOwner = nullptr;
};
