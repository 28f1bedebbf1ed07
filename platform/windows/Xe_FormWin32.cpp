// The form window: creation on the form template, destruction, show, move, and the
// load message through which a form loads, clears or takes new contents on its own
// thread after the code that asked for it has returned.
#include "XePlatformLib/Xe_FormWin32.h"

#include <xeport/msgbox.h>
#include <xeport/wingdi.h>
#include <xeport/sysparams.h>

#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_MessageList.h"

namespace {

const char kSource[] = "windows\\Xe_FormWin32";

// The window styles of each border kind: 1 a thin border, 2 a modal frame, 3, 5 and 6 a
// client edge, anything else none. exStyle stays 0 when the template's is kept.
void BorderStyles(int border, DWORD& style, DWORD& exStyle) {
    switch (border) {
    case 1:
        style |= WS_BORDER;
        break;
    case 2:
        exStyle = WS_EX_DLGMODALFRAME;
        break;
    case 3:
    case 5:
    case 6:
        exStyle = WS_EX_CLIENTEDGE;
        break;
    default:
        break;
    }
}

} // namespace

// A message without an entry here goes to CDialog, so a new handler needs its line in this map as
// well as its declaration. XE_WM_FORM_LOAD covers loading, clearing and new contents; OnLoadForm
// tells them apart by wParam.
BEGIN_MESSAGE_MAP(Xe_FormWin32, CDialog)
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_MESSAGE(XE_WM_FORM_LOAD, OnLoadForm)
ON_MESSAGE(XE_WM_FORM_CLOSE, Xe_Close)
ON_WM_ACTIVATE()
ON_WM_COPYDATA()
ON_WM_GETDLGCODE()
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_PAINT()
ON_WM_SHOWWINDOW()
ON_WM_SYSCOMMAND()
ON_WM_ERASEBKGND()
ON_WM_NCPAINT()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

Xe_FormWin32::Xe_FormWin32(Xe_Form* form, CWnd* parent)
    : CDialog(XE_FORM_TEMPLATE, parent), m_nBkColor((DWORD)-1), m_brBackground(nullptr),
      m_hKeyTarget(nullptr), m_hFocusWnd(nullptr), m_rcWindow{0, 0, 0, 0}, m_pForm(form),
      m_bHScroll(FALSE), m_bVScroll(FALSE), m_bInResetScroll(FALSE), m_hToolTip(nullptr),
      m_hToolTipFont(nullptr) {}

// Derived windows set every field themselves; they start cleared so that nothing reads
// garbage before they do.
Xe_FormWin32::Xe_FormWin32()
    : m_nBkColor((DWORD)-1), m_brBackground(nullptr), m_hKeyTarget(nullptr),
      m_hFocusWnd(nullptr), m_rcWindow{0, 0, 0, 0}, m_pForm(nullptr), m_bHScroll(FALSE),
      m_bVScroll(FALSE), m_bInResetScroll(FALSE), m_hToolTip(nullptr), m_hToolTipFont(nullptr) {}

// The window owns its background brush. The tooltip and its font are not released here but in
// Destroy, which needs the form's container for the font.
Xe_FormWin32::~Xe_FormWin32() {
    if (m_brBackground) DeleteObject(m_brBackground);
    m_brBackground = nullptr;
}

// Returns null when the dialog cannot be made, after telling the user. The dialog takes its first
// styles from the template, so what depends on the form is added to the finished window.
HWND Xe_FormWin32::Create(const RECT& rect, HWND parent, UINT) {
    // Through the virtual: a derived window may bring a template of its own.
    if (!Create(XE_FORM_TEMPLATE, parent ? CWnd::FromHandle(parent) : nullptr)) {
        MessageBoxW(parent, u"Fail to Create Dialog!", nullptr, MB_OK);
        return nullptr;
    }
    const int design = m_pForm && m_pForm->IsDesignTime();
    DWORD style = GetStyle() | WS_CLIPSIBLINGS;
    // At design time the window paints beneath its children too, as they are not clipped out.
    if (!design) style |= WS_CLIPCHILDREN;
    if (m_pForm && m_pForm->GetTabStop() == 1) style |= WS_TABSTOP;
    if (m_pForm && m_pForm->GetEnable() == 0) style |= WS_DISABLED;
    DWORD exStyle = 0;
    // Without a form the border kind is 0, which adds no border style.
    BorderStyles(m_pForm ? m_pForm->GetBorder() : 0, style, exStyle);
    CreateToolTip();
    SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)style);
    if (exStyle) SetWindowLongW(m_hWnd, GWL_EXSTYLE, (LONG)exStyle);
    CWnd::MoveWindow(&rect, TRUE);
    m_rcWindow = rect;
    return m_hWnd;
}

BOOL Xe_FormWin32::OnInitDialog() {
    CDialog::OnInitDialog();
    // A form without an owner container keeps the direction of the template. In both other cases
    // WS_EX_NOINHERITLAYOUT is set, so child windows do not take over a mirrored layout.
    if (m_pForm && m_pForm->GetOwnerContainer()) {
        if (m_pForm->GetOwnerContainer()->IsRtlLang(0))
            ModifyStyleEx(0, WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT);
        else
            ModifyStyleEx(WS_EX_LAYOUTRTL, WS_EX_NOINHERITLAYOUT);
    }
    // A top form lets the dialog give the focus; a form inside another form does not.
    return m_pForm && m_pForm->IsEmbedded() ? FALSE : TRUE;
}

// The tooltip goes before the window, and its font returns to the container. Handles are cleared
// at once, so a second call does not release them again. At design time the tooltip parts are left
// alone and just the window is destroyed.
void Xe_FormWin32::Destroy() {
    if (m_pForm && !m_pForm->IsDesignTime()) {
        if (m_hToolTip && IsWindow(m_hToolTip)) ::DestroyWindow(m_hToolTip);
        m_hToolTip = nullptr;
        if (m_hToolTipFont && m_pForm->GetOwnerContainer())
            m_pForm->GetOwnerContainer()->DestroyFont(m_hToolTipFont);
        m_hToolTipFont = nullptr;
    }
    if (m_hWnd) DestroyWindow();
}

void Xe_FormWin32::OnDestroy() {
    // What is still queued for the window runs while the window exists.
    MSG msg;
    // This matters for ownership too: a queued XE_WM_FORM_LOAD may carry a string on the heap,
    // which OnLoadForm deletes when it is dispatched and which would leak if the message were
    // dropped. The handle is tested again on each round because a dispatched message can end the
    // window.
    while (m_hWnd && IsWindow(m_hWnd) && PeekMessageW(&msg, m_hWnd, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    m_controlSites.clear();
    CWnd::OnDestroy();
}

// Only 1 shows the window; every other value hides it.
void Xe_FormWin32::ShowWindow(int show) {
    if (m_hWnd) ::ShowWindow(m_hWnd, show == 1 ? SW_SHOW : SW_HIDE);
}

void Xe_FormWin32::Invalidate() {
    if (m_hWnd) InvalidateRect(nullptr, TRUE);
}

// The position is in client coordinates of the parent, or of the screen when there is none. For an
// embedded form it is a place in the parent's scrolled contents: x 100 with the parent scrolled by
// 30 puts the window at 70.
void Xe_FormWin32::MoveWindow(int x, int y, int width, int height) {
    if (!m_hWnd) return;
    HWND parent = ::GetParent(m_hWnd);
    if (m_pForm && m_pForm->IsEmbedded() && parent && IsWindow(parent)) {
        x -= GetScrollPos(parent, SB_HORZ);
        y -= GetScrollPos(parent, SB_VERT);
    }
    RECT now;
    ::GetWindowRect(m_hWnd, &now);
    // The present rectangle is brought into the same coordinates as the request, so the two can be
    // compared. If they are equal, the move is left out, and with it a repaint.
    if (parent) MapWindowPoints(nullptr, parent, (LPPOINT)&now, 2);
    if (now.left != x || now.top != y || now.right - now.left != width ||
        now.bottom - now.top != height)
        CWnd::MoveWindow(x, y, width, height, TRUE);
}

// The URL travels in the form's queue and the message only says that there is work. An empty URL,
// or the word null in any case, asks for the form to be cleared. At design time clearing is sent
// rather than posted, so it is done when this returns.
void Xe_FormWin32::LoadForm() {
    if (!m_hWnd || !m_pForm) return;
    const Xe_WString url = m_pForm->m_strFormURL;
    if (!url.IsEmpty() && url.CompareNoCase(u"null") != 0) {
        m_pForm->m_urlQueue.Add(url);
        PostMessage(XE_WM_FORM_LOAD, 0, 0);
    } else if (m_pForm->IsDesignTime()) {
        SendMessage(XE_WM_FORM_LOAD, (WPARAM)-1, 0);
    } else {
        PostMessage(XE_WM_FORM_LOAD, (WPARAM)-1, 0);
    }
}

void Xe_FormWin32::PostSetContents(Xe_WString text) {
    if (!m_hWnd) return;
    // The string must outlive this call, so a copy on the heap goes with the message and
    // OnLoadForm deletes it. If posting fails nobody will receive it, and it is deleted here.
    auto* copy = new Xe_WString(text);
    if (!PostMessage(XE_WM_FORM_LOAD, 1, (LPARAM)copy)) delete copy;
}

// The kind is in wParam: 1 and 2 set the contents from the string in lParam, -1 clears the form,
// and anything else loads from the form. Kind 2 also moves a form that is still loading to the
// started state when the contents were taken.
LRESULT Xe_FormWin32::OnLoadForm(WPARAM wParam, LPARAM lParam) {
    Xe_WString* text = reinterpret_cast<Xe_WString*>(lParam);
    const int kind = (int)(INT_PTR)wParam;
    if (!m_pForm) {
        // The string belongs to this handler even when there is no form to give it to.
        if (kind == 1 || kind == 2) delete text;
        return 0;
    }
    Xe_Form* form = m_pForm;
    LONG result = 0;
    if (kind == 1 || kind == 2) {
        result = text ? form->SetContents(*text) : 0;
        delete text;
        if (kind == 2 && result == 0 && form->m_nLoadState == XE_CONTAINER_LOADING)
            form->m_nLoadState = XE_CONTAINER_STARTED;
    } else if (kind == -1) {
        const int design = form->IsDesignTime();
        const int child = form->IsEmbedded();
        // At design time only an embedded form with its design load flag set is cleared; others
        // ignore the message.
        if (design && (!child || !form->m_bDesignLoad)) return 0;
        if (!design) {
            // The first call can refuse with -1, and then the form keeps its contents. Script code
            // may also have ended the form, so it is checked before the second call touches it.
            if (form->EndScriptService(0) == -1 || !Xe_Object::IsValid(form)) return 0;
            form->EndScriptService(1);
            form->m_documentSource.Empty();
            // The form can itself be the platform global; then, or when the global is no longer
            // valid, there is no cache manager to ask.
            if (Xe_PlatformGlobal* global = form->GetPlatformGlobal();
                global && static_cast<Xe_Container*>(global) != form && Xe_Object::IsValid(global))
                global->GetCacheMng()->Stop(form, 0);
            form->m_urlQueue.Clear();
        }
        form->Clear();
        InitScroll(0);
        Invalidate();
    } else {
        result = form->LoadForm();
    }
    // A script may have ended the form, and with it this window, meanwhile.
    if (!Xe_Object::IsValid(form)) return 0;
    // A failure goes to the owner container as a message, or to a message box when there is none.
    // The handler answers 0 either way, so a sender cannot tell from the return value.
    if (result != 0) {
        if (Xe_Container* container = form->GetOwnerContainer()) {
            Xe_Result report;
            report.AddMsg((int)result, kSource, __LINE__, (const WCHAR*)nullptr);
            container->OnSystemError(report);
        } else {
            Xe_WString message;
            message.Format(u"Fail To LoadForm url=%s", (const WCHAR*)form->m_strFormURL);
            MessageBoxW(m_hWnd, message, nullptr, MB_OK);
        }
    }
    return 0;
}

// Empties the queue of the whole thread, not just this window's. A WM_QUIT taken out here is
// posted again, or the outer message loop would never end. Dispatched handlers may destroy this
// window, so no member is used in the loop.
void Xe_FormWin32::Idle() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);
            return;
        }
        DispatchMessageW(&msg);
    }
}
