// The form control as the platform's host event handler, and the events of the
// control that its form and the form window raise. Every event goes out by its
// dispatch identifier; those whose first parameter is the sender carry the control's
// own IDispatch there.
//
// Open and Dialog requests the host leaves alone get a platform dialog of the
// control's own: a popup, or a modal dialog run before the request returns.
#include "hosts/KestrovaX/KestrovaXCtrl.h"

#include <xeport/clock.h>
#include <xeport/msgbox.h>

#include <cstdio>
#include <string>

#include "hosts/KestrovaX/KestrovaXInterfaces.h"
#include "hosts/KestrovaX/KestrovaXText.h"
#include "hosts/KestrovaX/XeAxDom.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_Dir.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "XeClassLib/Xe_MessageList.h"
#include "hosts/KestrovaX/Xe_PlatformDialog.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

using kestrovax::Xe_PlatformDialog;

using kestrovax::W;
using namespace kestrovax::xevents;

namespace {

// While the control runs a modal dialog: the application's focus state, and the bit
// of its form's dialog state.
constexpr DWORD kFocusInDialog = 2;
constexpr int kDialogOpen = 2;

// The longest alert text shown whole.
constexpr int kAlertLimit = 4096;

// The host's answer to a request it may take over: 0 when it did (its result goes to
// the platform), -1 when it left it to the platform.
LONG HandledResult(BOOL handled, LONG hostResult, Xe_Variant& result) {
    // The host's value goes into the result even when the request was not handled; only the return
    // value tells the caller which of the two happened.
    result = hostResult;
    return handled ? 0 : -1;
}

// "\r\n" and lone "\n" both become "\r\n"; a lone "\r" stays.
Xe_WString WithCrLf(const Xe_WString& text) {
    // In a "\r\n" pair the "\r" is skipped and the "\n" that follows writes both characters, so
    // pairs are not doubled: "a\r\nb\nc\rd" becomes "a\r\nb\r\nc\rd".
    std::u16string out;
    const WCHAR* p = W(text);
    for (int i = 0, n = text.GetLength(); i < n; ++i) {
        if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n') continue;
        if (p[i] == u'\n') out += u'\r';
        out += p[i];
    }
    return Xe_WString(out.c_str());
}

} // namespace

// ---- events raised for the form and its window

void CKestrovaXCtrl::FireStatusTextChange(const Xe_WString& text) {
    FireEvent(kEvStatusTextChange, kEvStatusTextChangeVts, Self(), W(text));
}

void CKestrovaXCtrl::FireCurrentPoint(LONG x, LONG y) {
    FireEvent(kEvCurrentPoint, kEvCurrentPointVts, x, y);
}

void CKestrovaXCtrl::FireRButtonDown(LONG flags, LONG x, LONG y) {
    FireEvent(kEvRButtonDown, kEvRButtonDownVts, Self(), flags, x, y);
}

void CKestrovaXCtrl::FireRButtonUp(LONG flags, LONG x, LONG y) {
    FireEvent(kEvRButtonUp, kEvRButtonUpVts, Self(), flags, x, y);
}

void CKestrovaXCtrl::FireActivate() {
    FireEvent(kEvActivate, kEvActivateVts);
}

void CKestrovaXCtrl::FireVisible(BOOL show) {
    FireEvent(kEvVisible, kEvVisibleVts, show);
}

void CKestrovaXCtrl::FireLButtonDown(LONG flags, LONG x, LONG y) {
    FireEvent(kEvLButtonDown, kEvLButtonDownVts, Self(), flags, x, y);
}

void CKestrovaXCtrl::FireReservedEvent(LPCWSTR eventName, const VARIANT& args, VARIANT* result) {
    // A null name goes out as an empty string; the arguments travel by address and the host writes
    // its answer straight into the caller's result.
    FireEvent(kEvReservedEvent, kEvReservedEventVts, eventName ? eventName : u"", &args, result);
}

// ---- navigation and loading

void CKestrovaXCtrl::OnLoadCompleted(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) {
    // Only the load of the top form's own URL resizes it; other loads just pass through. The
    // sizing comes first, so the base class is notified when the form already has its place.
    if (kind.CompareNoCase(u"PellForm") == 0 && m_pForm && m_hWnd && url == m_pForm->GetFormURL())
        SizeTopForm();
    Xe_HostEventForwarder::OnLoadCompleted(kind, url, resolvedUrl);
}

// The top form takes the control's place: its own size when the control sizes itself
// to the form, the control's otherwise; a changed size reaches the form's script.
void CKestrovaXCtrl::SizeTopForm() {
    // Moving the window can run code that replaces or releases the form, so the pointer is kept to
    // be compared afterwards.
    Xe_KestrovaForm* form = m_pForm;
    const RECT before = form->GetRect();
    RECT window{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &window);
    // A form 400 wide in a control window 640 wide stays at 400 with AutoSize on and becomes 640
    // with it off. The position is the control window's in both cases, in screen coordinates.
    const int width = m_bAutoSize ? before.right - before.left : window.right - window.left;
    const int height = m_bAutoSize ? before.bottom - before.top : window.bottom - window.top;
    form->MoveWindow(window.left, window.top, width, height);
    // Only the pointers are compared here; the old form must not be touched once the member has
    // changed.
    if (m_pForm != form) return;
    form->FireSizeChange(before);
}

void CKestrovaXCtrl::OnNavigateComplete(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) {
    // Unlike OnLoadCompleted, other kinds stop here and do not reach the base class.
    if (kind.CompareNoCase(u"PellForm") != 0) return;
    // The control is activated before a component gets the focus. Activation calls into the
    // container, so m_pForm is tested after it, not before.
    OnActivateInPlace(TRUE, nullptr);
    if (m_pForm)
        if (Xe_Component* first = m_pForm->GetFirstComponent(1)) first->OnSetFocus();
    Xe_HostEventForwarder::OnNavigateComplete(kind, url, resolvedUrl);
}

void CKestrovaXCtrl::OnCommunication(int busy, int) {
    FireEvent(kEvCommunication, kEvCommunicationVts, Self(), (BOOL)busy);
    // Set after the event, so a host handler still finds the former value. Only 1 counts as busy;
    // any other number brings back the arrow.
    m_bBusy = busy == 1;
    ::SetCursor(::LoadCursorW(nullptr, busy == 1 ? IDC_WAIT : IDC_ARROW));
}

// ---- closing and the end of the application

void CKestrovaXCtrl::OnClose(Xe_Form*) {
    BOOL handled = TRUE;
    FireEvent(kEvClose, kEvCloseVts, Self(), &handled);
}

// The host may refuse by the by-reference flag or, from a page, by clearing
// IECloseFlag during the event.
int CKestrovaXCtrl::AskPermission(DISPID event) {
    // Set anew for each question, so that a refusal given to an earlier one does not count again.
    m_bIECloseFlag = TRUE;
    BOOL allow = TRUE;
    FireEvent(event, VTS_PBOOL, &allow);
    // Either way of refusing is enough: with the by-reference flag left TRUE but IECloseFlag
    // cleared during the event, the answer is 0. A host that does nothing allows the request.
    return m_bIECloseFlag && allow ? 1 : 0;
}

void CKestrovaXCtrl::OnClosing(int* flag) {
    // The host is asked even when the caller passes no place for the answer; OnBeforeClose and
    // OnBeforeExitApplication do the same.
    const int allow = AskPermission(kEvClosing);
    if (flag) *flag = allow;
}

void CKestrovaXCtrl::OnBeforeClose(int* flag) {
    const int allow = AskPermission(kEvBeforeClose);
    if (flag) *flag = allow;
}

void CKestrovaXCtrl::OnBeforeExitApplication(int* flag) {
    const int allow = AskPermission(kEvBeforeExitApplication);
    if (flag) *flag = allow;
}

void CKestrovaXCtrl::OnExitApplication() {
    if (m_pForm && m_pPlatformGlobal) {
        m_pPlatformGlobal->GetCacheMng()->Stop(nullptr, 1);
        m_pForm->Idle();
    }
    // Posted, not sent: the form's release waits until a message loop dispatches it, so it does
    // not happen inside this statement, under the platform code that is still calling.
    if (m_hWnd) ::PostMessageW(m_hWnd, XE_WM_KESTROVAX_RELEASEFORM, 0, 0);
    Xe_HostEventForwarder::OnExitApplication();
}

// ---- errors, logging, capture

void CKestrovaXCtrl::OnAddLog(Xe_WString text, int) {
    // The trace is written before the event, so the text is in the file even when the event fails
    // and the box below appears.
    if (IsInHtmlDocument()) WriteTrace(text);
    if (FAILED(FireEvent(kEvAddLogView, kEvAddLogViewVts, Self(), W(text))))
        MessageBoxW(m_hWnd, u"AddLog Fail: Invalid Parameters or Data is Too Big", nullptr, MB_OK);
}

// A page has no log window of its own: its trace goes to a file of the user's.
void CKestrovaXCtrl::WriteTrace(const Xe_WString& text) {
    Xe_WString folder;
    // The format puts no separator before "Pellmora", so the user folder's text has to end with
    // one.
    folder.Format(u"%sPellmora/%s/", Xe_GetUserApp(), u"Kestrova330U");
    Xe_Dir::MakeDir(W(folder), 1);
    const Xe_WString path = folder + u"TraceLog_Kestrova.txt";
    char name[4096];
    // One byte of the buffer is held back for the terminating NUL. A path that cannot be
    // converted, like a file that cannot be opened below, drops the entry without a message.
    if (XeToAscii(name, (int)sizeof name - 1, W(path), path.GetLength(), CP_UTF8) <= 0) return;
    // Binary mode matters: the text gets its "\r\n" from WithCrLf, and text mode would expand each
    // "\n" a second time. Appending keeps the earlier entries.
    FILE* file = std::fopen(name, "ab");
    if (!file) return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    char stamp[32];
    // The stamp takes 1 + 8 + 1 + 8 + 1 = 19 characters of the 32. The count returned is the
    // length wanted, not the length stored, so a longer format needs a larger array before n may
    // be used for writing.
    const int n = std::snprintf(stamp, sizeof stamp, "[%04d%02d%02d:%02d:%02d:%02d]", t.wYear, t.wMonth,
                                t.wDay, t.wHour, t.wMinute, t.wSecond);
    std::fwrite(stamp, 1, (size_t)n, file);
    const Xe_WString line = WithCrLf(text);
    if (!line.IsEmpty()) {
        // Four bytes are allowed for each character, and one more: 10 characters give 41 bytes, of
        // which 40 are offered to the conversion. The text is converted with code page 0, the
        // system's ANSI page, while the path above uses UTF-8.
        std::string bytes((size_t)line.GetLength() * 4 + 1, '\0');
        const int written = XeToAscii(bytes.data(), (int)bytes.size() - 1, W(line), line.GetLength(), 0);
        if (written > 0) std::fwrite(bytes.data(), 1, (size_t)written, file);
    }
    std::fclose(file);
}

LONG CKestrovaXCtrl::OnCapture(int on) {
    m_bCapture = on == 1;
    // Without a window the flag is still set but no capture is taken. Only 1 turns the capture on;
    // any other value releases it.
    if (m_bCapture && m_hWnd)
        ::SetCapture(m_hWnd);
    else if (!m_bCapture)
        ::ReleaseCapture();
    return 0;
}

// ---- bars, size, menus

void CKestrovaXCtrl::OnFormSize(Xe_Form*, int, int width, int height) {
    if (!m_bAutoSize) return;
    // A host that resizes the form from its FormSize handler can come back here. The inner call
    // finds the guard at 2, fires nothing and only resizes, which ends the recursion. A position
    // change being handled, guard 3, suppresses the event in the same way.
    if (m_nResizeGuard == 0) {
        m_nResizeGuard = 2;
        BOOL go = TRUE;
        FireEvent(kEvFormSize, kEvFormSizeVts, Self(), (LONG)width, (LONG)height, &go);
        m_nResizeGuard = 0;
        // The host refuses the new size by clearing the flag. The guard is already back at 0, so
        // the next size change is asked about again.
        if (!go) return;
    }
    // The container is told of the new extent first, then the window is moved to its parent's
    // origin, and the form reads its window rectangle last, when the window has been resized.
    const RECT rect{0, 0, width, height};
    SetRectInContainer(&rect);
    if (m_hWnd) ::MoveWindow(m_hWnd, 0, 0, width, height, TRUE);
    if (m_pForm) m_pForm->InitWindowRect();
}

void CKestrovaXCtrl::OnLoadMenu(const Xe_DOMElement* menu, Xe_WString, Xe_WString, Xe_WString) {
    FireElement(kEvLoadMenu, menu);
}

void CKestrovaXCtrl::OnFormMenu(const Xe_DOMElement* menu) {
    FireElement(kEvFormMenu, menu);
}

void CKestrovaXCtrl::OnUnloadMenu() {
    FireEvent(kEvUnloadMenu, kEvUnloadMenuVts, Self());
}

// ---- windows the platform asks for

void CKestrovaXCtrl::SelectContext(Xe_Container* context) {
    if (m_pForm) m_pForm->m_pSelectedContext = context;
}

void CKestrovaXCtrl::BeforeHostRequest() {
    // Forwarded requests come without a container of their own, so the application's global is
    // selected in place of a form.
    SelectContext(m_pPlatformGlobal);
}

BOOL CKestrovaXCtrl::RaiseDialog(Xe_Container* context, const Xe_WString& url, const Xe_WString& argument,
                                 int width, int height, const Xe_WString& openStyle, int left, int top,
                                 VARIANT* answer) {
    // Selected before the event, so that a handler calling back into the control finds the
    // requesting container. The former selection is not brought back afterwards.
    SelectContext(context);
    BOOL handled = FALSE;
    // The event has the style and position before the size, unlike this method's parameters. The
    // casts keep the variable arguments in step with the event's parameter type list.
    FireEvent(kEvDialog, kEvDialogVts, Self(), W(url), W(argument), W(openStyle), (LONG)left,
              (LONG)top, (LONG)width, (LONG)height, answer, &handled);
    return handled;
}

BOOL CKestrovaXCtrl::RaiseOpen(Xe_Container* context, const Xe_WString& url, const Xe_WString& argument,
                               int width, int height, const Xe_WString& openStyle, int left, int top,
                               LONG* hostResult) {
    SelectContext(context);
    BOOL handled = FALSE;
    // Here the handled flag comes before the host's result; in the Dialog event the answer comes
    // before the flag.
    FireEvent(kEvOpen, kEvOpenVts, Self(), W(url), W(argument), W(openStyle), (LONG)left, (LONG)top,
              (LONG)width, (LONG)height, &handled, hostResult);
    return handled;
}

void CKestrovaXCtrl::ReadWindowIcons() {
    // Emptied first, so an instance without a "Resource" setting does not show the icons of an
    // earlier read.
    m_strMainIconPath.Empty();
    m_strSubIconPath.Empty();
    Xe_Variant value;
    // The setting is looked up under the instance name but the resource file is loaded by the bare
    // key: with site S and key K these are "S_K" and "K".
    if (!ReadSettingValue(InstanceName(), u"Resource", value)) return;
    m_strResourcePath = value.ToString();
    if (!m_strResourcePath.IsEmpty()) LoadResourceXml(m_strKey);
}

// The host is asked first; only when it leaves the request alone does the control run its own
// modal dialog. Activate events are off and the application is locked for the whole time, and both
// are undone after the try block, which swallows exceptions so that this part is reached.
void CKestrovaXCtrl::OnDialog(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                              Xe_WString openStyle, int left, int top, Xe_Variant& result) {
    Xe_KestrovaForm* own = m_pForm;
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    int activate = 0;
    // The form may go while the dialog runs; it is then no longer this control's.
    auto live = [&] { return own && m_pForm == own && Xe_Object::IsValid(own); };
    try {
        // Cleared before the event, so that the return value a page set for an earlier dialog is
        // not taken for this one's.
        m_varIERetValue.Clear();
        // The former state is remembered, not assumed: in a nested dialog the events are already
        // off and must stay off when the inner one ends.
        activate = own ? own->IsActivateEventEnabled() : 0;
        if (own) own->EnableActivateEvent(0);
        if (global) global->OnLock(1);
        m_bIEHandleFlag = FALSE;
        VARIANT answer;
        VariantInit(&answer);
        const BOOL handled = RaiseDialog(form, url, argument, width, height, openStyle, left, top, &answer);
        // The by-reference answer wins; the page's IERetValue counts only when the page set
        // IEHandleFlag and left that answer empty. With neither, the result stays as the caller
        // passed it.
        if (handled || m_bIEHandleFlag) {
            if (V_VT(&answer) != VT_EMPTY)
                ComVariantToXeVariant(nullptr, nullptr, answer, result);
            else if (m_bIEHandleFlag && m_varIERetValue.vt != XE_VAR_NULL)
                result = m_varIERetValue;
        } else if (own) {
            const Xe_WString title = own->GetTitle();
            ReadWindowIcons();
            Xe_PlatformDialog dialog(this);
            dialog.Fill(this, form, url, argument, width, height, openStyle, left, top, m_strMainIconPath,
                        m_strSubIconPath);
            // Exact case: the host's session dialog asks for it so.
            const bool sessionOff = openStyle.Find(u"Session=false") >= 0;
            Xe_PlatformDialog::JoinLists(own, global, &dialog.m_form);
            const HWND focused = ::GetFocus();
            const DWORD focusState = global ? global->m_nFocusState : 0;
            if (global) global->m_nFocusState = kFocusInDialog;
            own->ChangeDialogState(kDialogOpen, 0);
            // The modal loop dispatches messages, so the form and the application may be gone when
            // it returns. From here on both are checked before use.
            dialog.DoModal();
            // A dialog opened with "Session=false" reports the text "True" whatever its form's
            // close result was.
            if (sessionOff)
                result = Xe_Variant(u"True");
            else
                result = dialog.m_form.m_closeResult;
            if (global && Xe_Object::IsValid(global)) global->m_nFocusState = focusState;
            if (live()) own->ChangeDialogState(0, kDialogOpen);
            // The focus goes back only outside an HTML page and to a window that still exists. A
            // living form whose dialog state is 1, with this dialog's bit already taken out, keeps
            // it from moving.
            if ((!live() || own->GetDialogState() != 1) && !IsInHtmlDocument() && focused && ::IsWindow(focused))
                ::SetFocus(focused);
            if (live()) {
                own->SetTitle(title);
                // The dialog's form lives inside the local dialog object, so its address has to
                // leave the lists before this block ends.
                own->GetWindowList().Delete(&dialog.m_form);
            }
            Xe_PlatformDialog::LeaveLists(nullptr, global, &dialog.m_form);
        }
        // The answer was converted into the result above, so what the host allocated for it can be
        // freed here.
        VariantClear(&answer);
    } catch (...) {
    }
    if (live()) own->EnableActivateEvent(activate);
    // The lock is taken off the application the form belongs to now. If the form is gone, the
    // manager's first application is unlocked instead, and with none left there is nothing to do.
    Xe_PlatformGlobal* unlock = live() ? own->GetPlatformGlobal() : nullptr;
    if (!unlock && GetPlatformGlobalMng()->Count() > 0) unlock = GetPlatformGlobalMng()->GetItem(0);
    if (unlock) unlock->OnLock(0);
}

// Same order as OnDialog, host first and own window second, but the popup is not modal: the lock
// covers only the opening. Returns 0 when the host or the popup took the request, -1 when no
// window could be opened.
LONG CKestrovaXCtrl::OnOpen(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                            Xe_WString openStyle, int left, int top, Xe_Variant& result) {
    m_bIEHandleFlag = FALSE;
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    if (global) global->OnLock(1);
    LONG hostResult = 0;
    const BOOL handled = RaiseOpen(form, url, argument, width, height, openStyle, left, top, &hostResult);
    result = hostResult;
    LONG answer = 0;
    if (!handled && !m_bIEHandleFlag) {
        ReadWindowIcons();
        Xe_PlatformDialog* popup =
            m_pForm ? Xe_PlatformDialog::OpenPopup(this, m_pForm, this, m_hWnd, form, url, argument, width, height,
                                                   openStyle, left, top, m_strMainIconPath, m_strSubIconPath)
                    : nullptr;
        if (popup)
            result = (LONG)(INT_PTR)popup->m_hWnd;
        else
            answer = -1;
    }
    // The host's handler may have ended the application, so the saved pointer is checked before
    // the unlock.
    if (global && Xe_Object::IsValid(global)) global->OnLock(0);
    return answer;
}

LONG CKestrovaXCtrl::RaiseNewWindow(Xe_Container* context, const Xe_WString& windowId, const Xe_WString& url,
                                    const Xe_WString& argument, int width, int height,
                                    const Xe_WString& openStyle, int left, int top, Xe_Variant& result) {
    SelectContext(context);
    BOOL handled = FALSE;
    LONG hostResult = 0;
    FireEvent(kEvNewWindow, kEvNewWindowVts, Self(), W(windowId), W(url), W(argument), W(openStyle),
              (LONG)left, (LONG)top, (LONG)width, (LONG)height, &handled, &hostResult);
    // There is no window of the control's own here: -1 hands the request back to the platform.
    return HandledResult(handled, hostResult, result);
}

LONG CKestrovaXCtrl::OnNewWindow(Xe_Form*, Xe_WString windowId, Xe_WString url, Xe_WString argument,
                                 int width, int height, Xe_WString openStyle, int left, int top,
                                 Xe_Variant& result) {
    m_bIEHandleFlag = FALSE;
    return RaiseNewWindow(m_pPlatformGlobal, windowId, url, argument, width, height, openStyle, left, top, result);
}

void CKestrovaXCtrl::RaiseArrangeWindow(Xe_Container* context, const Xe_WString& arrangeStyle) {
    SelectContext(context);
    FireEvent(kEvArrangeWindow, kEvArrangeWindowVts, Self(), W(arrangeStyle));
}

void CKestrovaXCtrl::RaiseEnableMenuItem(Xe_Container* context, const Xe_WString& itemId, int enabled) {
    SelectContext(context);
    FireEvent(kEvEnableMenuItem, kEvEnableMenuItemVts, W(itemId), (BOOL)enabled);
}

// ---- positions, titles, platform information

namespace {
Xe_WString TextOf(const Xe_Variant& v) {
    // ChangeType converts in place, hence the copy. A value that does not convert gives an empty
    // string.
    Xe_Variant copy = v;
    const Xe_WString* s = copy.ChangeType(XE_VAR_STRING) == 0 ? copy.GetConstStr() : nullptr;
    return s ? *s : Xe_WString();
}
} // namespace

LONG CKestrovaXCtrl::OnGetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType, Xe_Variant& result) {
    BSTR answer = nullptr;
    // The texts are temporaries that live until the end of this statement; taking their pointers
    // in a separate statement first would leave them dangling during the event.
    FireEvent(kEvGetPlatformInfo, kEvGetPlatformInfoVts, W(TextOf(type)), W(TextOf(subType)),
              &answer);
    const WCHAR* text = answer ? (const WCHAR*)answer : u"";
    // A form opened as "dockbar" gets the answer as text, others as an integer: "12" arrives as
    // text in the first case and as 12 in the second. No answer counts as empty text.
    if (m_pForm && m_pForm->GetOpenTypeText().CompareNoCase(u"dockbar") == 0)
        result = text;
    else
        result.SetInteger(text);
    SysFreeString(answer);
    return 1;
}

LONG CKestrovaXCtrl::OnCallEvent(XE_SENDMSG& message, Xe_Container* container) {
    // The event is raised by the container itself, not by the control; without a container the
    // answer is -1.
    return container ? container->FireCallbackEvent(message) : -1;
}

// ---- message boxes

// The box with the form's activate events off and the focus brought back after.
int CKestrovaXCtrl::Box(const Xe_WString& text, UINT type) {
    Xe_KestrovaForm* form = m_pForm;
    const int activate = form ? form->IsActivateEventEnabled() : 0;
    if (form) form->EnableActivateEvent(0);
    const HWND remembered = ::GetFocus();
    const int answer = MessageBoxW(m_hWnd, W(text), nullptr, type);
    // The box runs a message loop, during which the form may be released; then only the answer is
    // returned and the old pointer is left alone.
    if (m_pForm != form || !form) return answer;
    // The focus returns while the activate events are still off, so this change raises none.
    form->RestoreFocus(remembered);
    form->EnableActivateEvent(activate);
    return answer;
}

Xe_WString CKestrovaXCtrl::AlertText(const Xe_WString& message) {
    // A text of 4096 characters is shown whole; one of 5000 is cut to 4096 and ends up 4099 long
    // with the dots.
    return message.GetLength() > kAlertLimit ? message.Left(kAlertLimit) + u"..." : message;
}

LONG CKestrovaXCtrl::OnAlert(Xe_WString, Xe_WString message) {
    Box(AlertText(message), MB_OK);
    return 0;
}

LONG CKestrovaXCtrl::OnConfirm(Xe_WString, Xe_WString message, Xe_Variant& result) {
    // Cancel, closing the box and a box that could not be shown all give 0. The choice travels in
    // the result; the return value is 0 either way. The text is not shortened as an alert's is.
    result = (LONG)(Box(message, MB_ICONINFORMATION | MB_OKCANCEL) == IDOK ? 1 : 0);
    return 0;
}
