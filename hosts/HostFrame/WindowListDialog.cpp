// The window list: every open child window's caption, the active one selected; the
// answer is the chosen window's command id, which the frame activates as a click
// on the window menu would.
#include <xeport/dialog.h>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/MainFrame.h"
#include "XeHostFrame/XeHostWindows.h"

namespace {

constexpr UINT kTemplate = 134;
constexpr int kList = 1003;
constexpr int kFirstWindowCommand = 0xFF00;

void RegisterTemplate() {
    static const bool registered = [] {
        xeport::DialogTemplateBuilder tpl(0x80c80040, 0, 0, 0, 235, 196, u"Windows", 8, u"Tahoma");
        tpl.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 63, 175, 50, 14, IDOK,
                    0x80, u"OK");
        tpl.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 123, 175, 50, 14,
                    IDCANCEL, 0x80, u"Cancel");
        tpl.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL |
                        LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                    WS_EX_CLIENTEDGE, 7, 7, 221, 161, kList, 0x83);
        xeport::RegisterDialogTemplate(MAKEINTRESOURCEW(kTemplate), tpl.Bytes());
        return true;
    }();
    (void)registered;
}

CKestrovaSView* ActiveView(CWnd* parent) {
    auto* frame = dynamic_cast<CFrameWnd*>(parent);
    return frame ? dynamic_cast<CKestrovaSView*>(frame->GetActiveView()) : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(Xe_SelectWindowDialog, CDialog)
ON_CONTROL(LBN_DBLCLK, kList, OnDblClkList)
END_MESSAGE_MAP()

Xe_SelectWindowDialog::Xe_SelectWindowDialog(CWnd* parent) : CDialog(kTemplate, parent) {
    RegisterTemplate();
}

Xe_SelectWindowDialog::~Xe_SelectWindowDialog() = default;

BOOL Xe_SelectWindowDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(kList, this);
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); main && main->m_bRTL)
        ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
    CKestrovaSView* view = ActiveView(m_pParentWnd);
    if (!view || !m_list.m_hWnd) return TRUE;
    HWND active = view->m_pActiveChild ? view->m_pActiveChild->GetSafeHwnd() : nullptr;
    for (int i = 0; i < view->m_children.Count(); ++i) {
        XeChild* entry = view->m_children.FindById(kFirstWindowCommand + i);
        if (!entry || !entry->m_pWnd || !::IsWindow(entry->m_pWnd->GetSafeHwnd())) continue;
        WCHAR caption[256] = {};
        entry->m_pWnd->GetWindowText(caption, 256);
        // An entry without a window adds no row, so rows and entries can part: each
        // row keeps the command id of the window it names, and the active one's row
        // is selected.
        const int row = m_list.AddString(caption);
        if (row < 0) continue;
        m_list.SetItemData(row, (DWORD_PTR)(kFirstWindowCommand + i));
        if (active && entry->m_pWnd->GetSafeHwnd() == active) m_list.SetCurSel(row);
    }
    return TRUE;
}

void Xe_SelectWindowDialog::OnOK() {
    const int row = m_list.m_hWnd ? m_list.GetCurSel() : LB_ERR;
    if (row < 0) return;
    CKestrovaSView* view = ActiveView(m_pParentWnd);
    if (!view) return;
    const int command = (int)m_list.GetItemData(row);
    XeChild* entry = view->m_children.FindById(command);
    if (entry && entry->m_pWnd && ::IsWindow(entry->m_pWnd->GetSafeHwnd())) EndDialog(command);
}

void Xe_SelectWindowDialog::OnDblClkList() {
    OnOK();
}
