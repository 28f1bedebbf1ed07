// Modeless dialogs on templates.
#include <xeport/hooks.h>
#include <xeport/mfc.h>
#include <xeport/module.h>
#include <xeport/resource.h>
#include <xeport/threadid.h>

#include <vector>

namespace {

// The modal dialogs running on this thread, the innermost last, and the hook that
// offers their messages to the framework's pre-translation.
thread_local std::vector<CDialog*> t_modal;
thread_local HHOOK t_modalHook = nullptr;

// A message taken off the queue for the innermost modal dialog or a window inside
// it goes through the objects from its window up to the dialog first, as the
// framework's own modal loop does; one they took becomes WM_NULL.
LRESULT CALLBACK ModalPreTranslate(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = (MSG*)lParam;
    if (code >= 0 && wParam == PM_REMOVE && msg && !t_modal.empty()) {
        CDialog* dialog = t_modal.back();
        const HWND root = dialog->m_hWnd;
        if (root && msg->hwnd && (msg->hwnd == root || ::IsChild(root, msg->hwnd)) &&
            CWnd::WalkPreTranslateTree(root, msg)) {
            msg->message = WM_NULL;
            msg->wParam = 0;
            msg->lParam = 0;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The object sees every message first through its window procedure; the
// dialog procedure beneath it has nothing left to do.
INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

} // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (templateId) m_nIDTemplate = templateId;
    if (parent) m_pParentWnd = parent;
    // The same templates a modal run finds: the resource module's, else registered ones.
    const HMODULE module = m_hResource ? m_hResource : GetModuleHandleW(nullptr);
    const DLGTEMPLATE* tpl = (const DLGTEMPLATE*)xeport::ResourceBytes(
        module, MAKEINTRESOURCEW(m_nIDTemplate), RT_DIALOG, nullptr);
    if (!tpl) tpl = xeport::FindDialogTemplate(MAKEINTRESOURCEW(m_nIDTemplate));
    return tpl ? CreateIndirect(tpl, m_pParentWnd) : FALSE;
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* tpl, CWnd* parent, void* initParam) {
    if (m_hWnd || !tpl) return FALSE;
    if (parent) m_pParentWnd = parent;
    const HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    const HWND h = CreateAttached([&] {
        return CreateDialogIndirectParamW(nullptr, tpl, owner, NoDialogProc, (LPARAM)initParam);
    });
    return h && m_hWnd == h;
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd) return -1;
    const HMODULE module = m_hResource ? m_hResource : GetModuleHandleW(nullptr);
    const DLGTEMPLATE* tpl = (const DLGTEMPLATE*)xeport::ResourceBytes(
        module, MAKEINTRESOURCEW(m_nIDTemplate), RT_DIALOG, nullptr);
    if (!tpl) tpl = xeport::FindDialogTemplate(MAKEINTRESOURCEW(m_nIDTemplate));
    if (!tpl) return -1;
    const HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    INT_PTR result = -1;
    if (t_modal.empty())
        t_modalHook =
            SetWindowsHookExW(WH_GETMESSAGE, ModalPreTranslate, nullptr, GetCurrentThreadId());
    t_modal.push_back(this);
    // The dialog's window is this object's from its first message; the loop runs
    // inside, and the window is gone when it returns.
    CreateAttached([&]() -> HWND {
        result = DialogBoxIndirectParamW(nullptr, tpl, owner, NoDialogProc, 0);
        return nullptr;
    });
    t_modal.pop_back();
    if (t_modal.empty() && t_modalHook) {
        UnhookWindowsHookEx(t_modalHook);
        t_modalHook = nullptr;
    }
    return result;
}

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

void CDialog::PreInitDialog() {}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result) {
    ::EndDialog(m_hWnd, result);
}

void CDialog::MapDialogRect(LPRECT rect) const {
    ::MapDialogRect(m_hWnd, rect);
}

void CDialog::NextDlgCtrl() const {
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const {
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control) ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, (WPARAM)control->m_hWnd, 1);
}

void CDialog::SetDefID(UINT id) {
    ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0);
}

DWORD CDialog::GetDefID() const {
    return (DWORD)::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hWnd || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    return ::IsDialogMessageW(m_hWnd, msg);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_INITDIALOG) {
        PreInitDialog();
        *result = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (nCode != BN_CLICKED) return FALSE;
    if (nID == IDOK) {
        OnOK();
        return TRUE;
    }
    if (nID == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}
