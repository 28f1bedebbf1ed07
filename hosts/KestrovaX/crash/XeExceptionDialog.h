// The report dialog of an unhandled exception: a notice in the user's language,
// and below it, opened by a click on "click here.", the report box.
#pragma once

#include <xeport/mfc.h>

#include <string>

class Xe_ExceptionDialog : public CDialog {
public:
    Xe_ExceptionDialog(UINT templateId, CWnd* parent);
    ~Xe_ExceptionDialog() override;

    // The report text, shown in control 207.
    std::u16string m_strReport;

    // The height shown at first (the caption and 159 pixels, the report box
    // below it) and open (the caption and 305 pixels).
    static int CollapsedHeight();
    static int OpenHeight();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    void SetHeight(int height);
    HBRUSH m_hPaleBrush = nullptr;
};

// The template for the user's language: 213 for Korean (1042), 3002 for Japanese
// (1041), 3003 for every other.
UINT XeExceptionDialogTemplate(LCID lcid);
