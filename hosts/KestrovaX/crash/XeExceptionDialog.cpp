// The report dialog.
#include "hosts/KestrovaX/crash/XeExceptionDialog.h"

#include <xeport/locale.h>
#include <xeport/sysparams.h>
#include <xeport/wingdi.h>

#include "hosts/KestrovaX/KestrovaXResource.h"

namespace {

// STN_CLICKED of a static control with click notification.
constexpr WORD kStaticClicked = 0;
constexpr COLORREF kPale = RGB(229, 241, 251);

} // namespace

BEGIN_MESSAGE_MAP(Xe_ExceptionDialog, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

Xe_ExceptionDialog::Xe_ExceptionDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

Xe_ExceptionDialog::~Xe_ExceptionDialog() {
    // The brush is made on first need in OnCtlColor, so it is still null when no pale control was
    // ever painted. The dialog owns it: handing it out for painting does not pass it on.
    if (m_hPaleBrush) DeleteObject(m_hPaleBrush);
}

int Xe_ExceptionDialog::CollapsedHeight() {
    // This is the height of the whole window, as SetWindowPos takes it, so the caption is part of
    // it. A caption of 23 pixels gives 182 here and 328 when open.
    return GetSystemMetrics(SM_CYCAPTION) + 159;
}

int Xe_ExceptionDialog::OpenHeight() {
    return GetSystemMetrics(SM_CYCAPTION) + 305;
}

void Xe_ExceptionDialog::SetHeight(int height) {
    RECT r;
    GetWindowRect(&r);
    // Position and stacking order stay as they are, so the two zeros are ignored; the width is
    // passed back unchanged.
    SetWindowPos(nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL Xe_ExceptionDialog::OnInitDialog() {
    // The report box starts below what the dialog shows.
    SetHeight(CollapsedHeight());
    const BOOL focus = CDialog::OnInitDialog();
    // The text is copied into the control once, so m_strReport has to be filled before DoModal.
    SetDlgItemTextW(m_hWnd, IDC_REPORT_TEXT, m_strReport.c_str());
    return focus;
}

BOOL Xe_ExceptionDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A control's WM_COMMAND carries its id in the low word and the notification code in the high
    // word.
    if (LOWORD(wParam) == IDC_REPORT_MORE && HIWORD(wParam) == kStaticClicked) {
        RECT r;
        GetWindowRect(&r);
        // No flag records the state; the present height tells it. With a 23 pixel caption, 182 is
        // below 200 and opens, 328 is not and collapses. A change to either height must keep 200
        // between them.
        SetHeight(r.bottom - r.top >= 200 ? CollapsedHeight() : OpenHeight());
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

HBRUSH Xe_ExceptionDialog::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
    const int id = control ? ::GetDlgCtrlID(control) : 0;
    // The report box paints as a static control, read-only as it is.
    const bool white = ctlColor == CTLCOLOR_EDIT ||
                       (ctlColor == CTLCOLOR_STATIC && (id == IDC_REPORT_HEADING || id == IDC_REPORT_TEXT));
    if (white) {
        // The background behind the letters must match the brush returned, or the text stands in
        // boxes of another colour.
        SetBkColor(dc, RGB(255, 255, 255));
        return (HBRUSH)GetStockObject(WHITE_BRUSH);
    }
    if (ctlColor == CTLCOLOR_STATIC) {
        if (!m_hPaleBrush) m_hPaleBrush = CreateSolidBrush(kPale);
        SetBkColor(dc, kPale);
        return m_hPaleBrush;
    }
    return CWnd::OnCtlColor(dc, control, ctlColor);
}

// LOCALE_ILANGUAGE yields hexadecimal digits: "0412" is read as 0, 4, 65, 1042 and picks the
// Korean template. When the locale call fails, language stays 0 and the English one is used.
UINT XeExceptionDialogTemplate(LCID lcid) {
    WCHAR text[16] = {};
    LONG language = 0;
    if (GetLocaleInfoW(lcid, LOCALE_ILANGUAGE, text, 16) > 0)
        for (const WCHAR* p = text; *p; ++p) {
            const WCHAR c = *p;
            const int digit = c >= u'0' && c <= u'9' ? c - u'0'
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
            if (digit < 0) break;
            language = language * 16 + digit;
        }
    if (language == 1042) return IDD_REPORT_KO;
    if (language == 1041) return IDD_REPORT_JA;
    return IDD_REPORT_EN;
}
