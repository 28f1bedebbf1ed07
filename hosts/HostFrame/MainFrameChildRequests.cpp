// The forms' requests for child windows: a description made from the request, a
// single-instance window brought back instead of a second one, and otherwise a
// list entry of its own for the view to open the window on.
#include <xeport/commctrl.h>
#include <xeport/userframe.h>

#include "XeHostFrame/MainFrame.h"
#include "hosts/HostFrame/XeEventArgs.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeClassLib/Xe_Variable.h"

namespace {

// The view's child window showing that window, if the view holds it.
Xe_ChildDialog* ChildOfView(CKestrovaSView& view, HWND hwnd) {
    for (int i = 0; i < view.m_children.Count(); ++i)
        if (XeChild* c = view.m_children.GetItem(i);
            c && c->m_pWnd && c->m_pWnd->m_hWnd == hwnd && ::IsWindow(hwnd))
            return c->m_pWnd;
    return nullptr;
}

} // namespace

// Splits the text at spaces and each piece at its equals sign, so "a=1 b" stores "1" under a and
// an empty value under b. A null text counts as empty.
void CMainFrame::ReadWindowArguments(const WCHAR* argument, Xe_VariableList& vars) {
    Xe_WStrList items;
    items.Parse(argument ? argument : u"", u" ", 0, 0, 1, 1, 1, 0);
    for (int i = 0; i < items.Count(); ++i) {
        Xe_WStrList parts;
        if (parts.Parse(items[i], u"=", 0, 0, 1, 1, 1, 0) < 1) continue;
        vars.AddStr(parts[0], parts.Count() > 1 ? parts[1] : Xe_WString());
    }
}

// The answer is what the view returns for the open message, or -1 when no new window was opened;
// the same holds for NewWindowEx.
int CMainFrame::NewWindow(const WCHAR* id, const WCHAR* url, const WCHAR* argument,
                          const WCHAR* openStyle, int left, int top, int width, int height) {
    return OpenChildWindow(FALSE, id, nullptr, nullptr, url, argument, openStyle, left, top, width,
                           height);
}

int CMainFrame::NewWindowEx(const WCHAR* id, const WCHAR* startXml, const WCHAR* sessionUrl,
                            const WCHAR* url, const WCHAR* argument, const WCHAR* openStyle,
                            int left, int top, int width, int height) {
    return OpenChildWindow(TRUE, id, startXml, sessionUrl, url, argument, openStyle, left, top,
                           width, height);
}

// Both requests share this path. With ex set, the active view is used instead of m_pView, the
// start XML and session URL are taken over, the argument becomes named variables, and the screen
// is not locked while a maximised window opens.
int CMainFrame::OpenChildWindow(BOOL ex, const WCHAR* idText, const WCHAR* startXml,
                                const WCHAR* sessionUrl, const WCHAR* url, const WCHAR* argument,
                                const WCHAR* openStyle, int left, int top, int width, int height) {
    if (!m_bMDI) {
        OnPlatformError(0, ex ? u"NewWindowEx() Api is not supported to MDI."
                              : u"NewWindow() Api is not supported to MDI.");
        return -1;
    }
    auto* view = dynamic_cast<CKestrovaSView*>(ex ? GetActiveView() : m_pView);
    if (!view || !::IsWindow(view->m_hWnd)) return -1;

    const Xe_WString id(idText ? idText : u"");
    XeForm form;
    // The request works on a local form that starts from the known description; an unknown id
    // starts from the frame's default open style instead.
    if (const XeForm* known = m_forms.FindById(id))
        form.Copy(*known);
    else
        form.m_nOpenStyle = m_nFormOpenStyle;
    form.m_strId = id;
    auto setIfGiven = [](Xe_WString& field, const WCHAR* text) {
        if (text && *text) field = text;
    };
    setIfGiven(form.m_strInitURL, url);
    if (ex) {
        setIfGiven(form.m_strStartXML, startXml);
        setIfGiven(form.m_strSessionURL, sessionUrl);
    }
    form.m_bAutoSize = 1;
    // The options are read after the description and before m_nOpenStyle and m_bSingleInstance are
    // tested, so what they set decides both the maximising and the reuse below.
    ParseWindowOptions(openStyle, form);
    const bool maximise = form.m_nOpenStyle == 1;

    if (form.m_bSingleInstance) {
        XeICon* shortcut = m_shortcuts.FindByForm(id);
        // Only a shortcut with a live window is reused; otherwise the request goes on and opens a
        // new window.
        if (shortcut && shortcut->m_hWnd && ::IsWindow(shortcut->m_hWnd)) {
            const HWND window = shortcut->m_hWnd;
            if (shortcut->m_nState == 2) {
                // Minimised to an item: the window comes back and the item goes.
                shortcut->m_nState = 0;
                ::ShowWindow(window, maximise ? SW_SHOWMAXIMIZED : SW_RESTORE);
                const int item = view->FindItemByData(shortcut);
                if (item >= 0) view->GetListCtrl().DeleteItem(item);
                view->InvalidateRect(nullptr, TRUE);
            } else if (maximise) {
                ::ShowWindow(window, SW_SHOWMAXIMIZED);
                if (!ex) ::UpdateWindow(window);
            }
            if (Xe_ChildDialog* child = ChildOfView(*view, window)) {
                child->UpdateWindowState();
                view->SetActiveChild(child);
            }
            view->ActivateChild(window);
            // -1 here is no failure: the existing window was brought back and no new one made.
            return -1;
        }
    }

    form.m_nLeft = left;
    form.m_nTop = top;
    // Callers give a size, the form keeps edges: left 10 and width 300 store a right edge of 310.
    form.m_nRight = left + width;
    form.m_nBottom = top + height;
    XeICon* entry = view->NewWindowEntry(nullptr);
    if (!entry) return -1;
    // A maximised window appears in one piece rather than growing on screen.
    const bool locked = !ex && maximise && ::LockWindowUpdate(m_hWnd);
    entry->m_strForm = id;
    if (ex)
        ReadWindowArguments(argument, entry->m_vars);
    else
        entry->m_vars.SetStr(argument ? argument : u"");
    view->SetItemImageFromForm(entry, id);
    // Sent, not posted: form is a local that must outlive the handling, and the result is needed
    // here.
    const int result =
        (int)view->SendMessage(XE_WM_OPENWINDOW, (WPARAM)entry, (LPARAM)&form);
    if (locked) ::LockWindowUpdate(nullptr);
    // An entry whose window never came would stand for nothing in the lists. A
    // window closed while it opened has taken its entry with it already.
    bool listed = false;
    for (int i = 0; i < m_shortcuts.Count() && !listed; ++i) listed = m_shortcuts.GetItem(i) == entry;
    // The listed test must come first: the search above compares the pointer without reading
    // through it, and a deleted entry may not be touched.
    if (listed && (!entry->m_hWnd || !::IsWindow(entry->m_hWnd)) && ::IsWindow(view->m_hWnd))
        view->DeleteWindowEntry(entry);
    return result;
}

void CMainFrame::NewWindowOfEvent(CMainFrame* frame, DISPPARAMS* params, BOOL ex) {
    const XeEventArgs a(params);
    // The last two arguments carry answers: 9 and 10 for the plain event, 11 and 12 for the
    // extended one. The first of them is set even without a frame; the result is then left alone.
    a.SetBool(ex ? 11 : 9, TRUE);
    if (!frame) return;
    // Any temporaries behind c_str live until the whole call expression ends, so the pointers stay
    // valid throughout.
    const int result =
        ex ? frame->NewWindowEx(a.Text(1).c_str(), a.Text(2).c_str(), a.Text(3).c_str(),
                                a.Text(4).c_str(), a.Text(5).c_str(), a.Text(6).c_str(), a.Int(7),
                                a.Int(8), a.Int(9), a.Int(10))
           : frame->NewWindow(a.Text(1).c_str(), a.Text(2).c_str(), a.Text(3).c_str(),
                              a.Text(4).c_str(), a.Int(5), a.Int(6), a.Int(7), a.Int(8));
    a.SetInt(ex ? 12 : 10, result);
}
